// The movie player: fitting the zoom, the extent from the backdrop or the objects, the
// update codes it reacts to, drawing the backdrop and the objects, and the wait cursor of a
// long redraw.
#include "tests/views/common/ViewsTestSupport.h"
#include "tests/views/movie/MovieFixture.h"

#include "core/CxxRuntime.h"
#include "views/movie/CjrvMovie.h"

namespace {

// A player over a movie of the test's, without a window.
class TestPlayer : public CjrvMoviePlay {
public:
    CjrMovie* GetMovie() override { return movie; }
    CjrMovie* movie = nullptr;
};

// An object whose drawing takes the time the test says.
class SlowObject : public CjrMovieVOB {
public:
    void Draw(CDC*) override { s_clock->Advance(ms); }
    DWORD ms = 0;
    static inline TestClock* s_clock = nullptr;
};

} // namespace

TEST(MoviePlayer, FitZoomStaysWithinItsLimits) {
    struct Case {
        int client, extent;
        double zoom;
    };
    const Case cases[] = {{0, 100, 0.125},   {100, 100, 1.0},  {50, 100, 0.5},
                          {10, 1000, 0.125}, {4000, 100, 4.0}, {200, 0, 4.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CjrvMovieRoot::FitZoom(96, 96, c.client, c.client, c.extent, c.extent), c.zoom)
            << c.client << " over " << c.extent;
    // The narrower side decides.
    EXPECT_DOUBLE_EQ(CjrvMovieRoot::FitZoom(96, 96, 100, 400, 100, 100), 1.0);
}

TEST(MoviePlayer, TheExtentIsTheBackdropOrElseTheObjects) {
    RegisterMovieClassesOnce();
    TestPlayer player;
    // Without a movie: nothing, and the scroll sizes stay one by one.
    EXPECT_EQ(player.GetExtentSize(true).cx, 0);
    player.UpdateScrollSizes();
    EXPECT_EQ(player.GetTotalSize().cx, 1);
    EXPECT_EQ(player.GetTotalSize().cy, 1);

    CjrMovie movie;
    player.movie = &movie;
    auto* near = new CjrMovieVOB;
    near->SetHomeRect(RECT{10, 20, 110, 70});
    auto* far = new CjrMovieVOB;
    far->SetHomeRect(RECT{500, 300, 600, 420});
    movie.AddObject(near);
    movie.AddObject(far);
    SIZE size = player.GetExtentSize(true);
    EXPECT_EQ(size.cx, 600);
    EXPECT_EQ(size.cy, 420);

    movie.m_backdrop.SetPicture(NewMoviePicture(320, 240));
    size = player.GetExtentSize(true);
    EXPECT_NEAR(size.cx, 320, 1);
    EXPECT_NEAR(size.cy, 240, 1);
    const RECT backdrop = player.GetBackdropRect();
    EXPECT_EQ(backdrop.left, 0);
    EXPECT_EQ(backdrop.right, size.cx);

    // Another picture going away leaves the backdrop's icon alone; the backdrop's own clears it.
    player.m_backdropIcon.SetSource(movie.m_backdrop.GetPicture());
    CaaPicDIB* other = NewMoviePicture(4, 4);
    player.OnMovieHint(CjeHint::MoviePictureGoing, other);
    EXPECT_EQ(player.m_backdropIcon.GetSource(), movie.m_backdrop.GetPicture());
    player.OnMovieHint(CjeHint::MoviePictureGoing, movie.m_backdrop.GetPicture());
    EXPECT_EQ(player.m_backdropIcon.GetSource(), nullptr);
    delete other;
}

TEST(MoviePlayer, DrawsTheBackdropAndTheVisibleObjects) {
    RegisterMovieClassesOnce();
    TestPlayer player;
    Surface surface(200, 160);
    player.DrawContents(&surface.dc); // no movie: nothing
    EXPECT_TRUE(surface.InkBox().IsRectEmpty());

    CjrMovie movie;
    player.movie = &movie;
    movie.m_backdrop.SetPicture(NewMoviePicture(120, 90, 0, 0, 255));
    auto* anim = NewRunner(RECT{10, 10, 40, 40}, 2, 0);
    anim->m_frames.m_media.m_media.assign({nullptr, nullptr, NewMoviePicture(8, 8, 255, 0, 0)});
    anim->m_frames.m_media.m_owned.assign({anim->m_frames.m_media.m_media[2]});
    movie.AddObject(anim);
    movie.Start();
    player.DrawContents(&surface.dc);
    EXPECT_EQ(surface.At(100, 80), RGB(0, 0, 255));      // the backdrop
    EXPECT_EQ(surface.At(25, 25), RGB(255, 0, 0));       // the object's frame over it
    EXPECT_EQ(surface.At(150, 120), RGB(255, 255, 255)); // clipped to the backdrop
    movie.Stop();
}

TEST(MoviePlayer, ALongRedrawShowsTheWaitCursorOnce) {
    RegisterMovieClassesOnce();
    TestClock clock;
    SlowObject::s_clock = &clock;
    TestPlayer player;
    CjrMovie movie;
    player.movie = &movie;
    for (int i = 0; i < 5; ++i) {
        auto* object = new SlowObject;
        object->ms = 400;
        object->SetHomeRect(RECT{10 * i, 0, 10 * i + 8, 8});
        movie.AddObject(object);
    }
    Surface surface(100, 20);
    player.DrawObjects(&surface.dc, false);
    EXPECT_EQ(player.m_waitCursorsBegun, 1);
    EXPECT_EQ(player.m_waitCursorsEnded, 1);
    // A quick redraw shows none.
    for (CjrMovieVOB* object : movie.m_objects)
        static_cast<SlowObject*>(object)->ms = 1;
    player.DrawObjects(&surface.dc, false);
    EXPECT_EQ(player.m_waitCursorsBegun, 1);
}
