// The Movie window as a person sees it, still and while a movie plays: the backdrop of sky
// over grass, the red ball running along its path one station a tick, and the lamp, grey at
// rest, stepping through its yellow, orange and purple frames as the channel that drives it
// rises. Each picture must show what it is about; with UPEX_SCREENSHOT_DIR set it is written
// there as a PNG.
#include "tests/views/window/MovieViewFixture.h"

#include <algorithm>
#include <string>

namespace {

class MovieWindowScreenshot : public MovieViewFixture {};

} // namespace

TEST_F(MovieWindowScreenshot, ABallAlongItsPathAndALampFollowingAChannel) {
    const auto resting = Screen();
    SaveShot("resting", resting);
    EXPECT_EQ(At(resting, 10, 10), kSky);
    EXPECT_EQ(At(resting, 10, 230), kGrass);
    EXPECT_EQ(At(resting, 40, 170), kBall) << "the ball at home";
    EXPECT_EQ(At(resting, 265, 55), kLampOff);

    Monitor().source = 2;
    Hint(CjeHint::CursorShown);
    Part().StartPlaying();
    // Tick by tick the channel rises through a third of its range: the ball moves one
    // station to the right, the lamp shows its next frame.
    for (int tick = 0; tick < 3; ++tick) {
        Read(5 + 10 * tick);
        Tick();
        const auto shot = Screen();
        SaveShot("tick-" + std::to_string(tick + 1), shot);
        const int station = std::min(tick + 1, 2);
        EXPECT_EQ(At(shot, 40 + 100 * station, 170), kBall) << "tick " << tick + 1;
        EXPECT_EQ(At(shot, 40 + 100 * (station - 1), 170), kGrass) << "tick " << tick + 1;
        EXPECT_EQ(At(shot, 265, 55), kLampFrames[tick]) << "tick " << tick + 1;
        EXPECT_EQ(At(shot, 300, 20), kSky);
    }
}
