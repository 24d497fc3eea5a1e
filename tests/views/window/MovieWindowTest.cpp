// The Movie window: its timer and the repaint rule the hints and the monitor decide, what a
// tick repaints, a click, a changed movie, the timer message itself, and the movie printed
// into a PDF file.
#include "tests/views/window/MovieViewFixture.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/system/Utf.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

class MovieWindow : public MovieViewFixture {};

// The bounds of what is marked for painting, as left, top, right, bottom.
std::array<LONG, 4> UpdateRect(CvMovie& view) {
    RECT r{};
    if (!view.GetUpdateRect(&r))
        r = RECT{};
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

TEST_F(MovieWindow, OnlyARunningTimerLetsHintsRepaintAndARestartLeavesOneTimer) {
    Monitor().source = 2; // the cursor: paint at once
    // No timer yet: hints 24 and 38 leave what is invalid unpainted.
    for (CjeHint hint : {CjeHint::IdleTick, CjeHint::RunningTick, CjeHint::CursorRecalculated}) {
        view->Invalidate(FALSE);
        Hint(hint);
        EXPECT_TRUE(HasInvalidArea()) << HintNumber(hint);
    }
    EXPECT_EQ(view->m_repaints, 0);
    Repaint();

    // Started twice: the window holds one timer, id 1, and the whole area is to be painted.
    Hint(CjeHint::CursorShown);
    Hint(CjeHint::CursorShown);
    EXPECT_TRUE(view->IsTimerRunning());
    EXPECT_TRUE(HasInvalidArea());
    EXPECT_TRUE(::KillTimer(view->m_hWnd, CvMovie::kTimerId));
    EXPECT_FALSE(::KillTimer(view->m_hWnd, CvMovie::kTimerId));
    Hint(CjeHint::LoggerStarted);
    EXPECT_TRUE(view->IsTimerRunning());

    // Running, with the monitor on the cursor: a hint paints what is invalid at once.
    view->Invalidate(FALSE);
    Hint(CjeHint::IdleTick);
    EXPECT_FALSE(HasInvalidArea());
    // With the monitor idle it waits for the next paint.
    Monitor().source = 0;
    view->Invalidate(FALSE);
    Hint(CjeHint::RunningTick);
    EXPECT_TRUE(HasInvalidArea());

    // Stopped: no timer is left in the window, and hints no longer paint.
    Monitor().source = 2;
    Hint(CjeHint::CursorCleared);
    EXPECT_FALSE(view->IsTimerRunning());
    EXPECT_FALSE(::KillTimer(view->m_hWnd, CvMovie::kTimerId));
    Repaint();
    view->Invalidate(FALSE);
    Hint(CjeHint::RunningTick);
    EXPECT_TRUE(HasInvalidArea());

    // Destroying the window stops a running timer.
    Hint(CjeHint::CursorShown);
    view->DestroyWindow();
    EXPECT_FALSE(view->IsTimerRunning());
}

TEST_F(MovieWindow, ATimerMessageStepsTheMovieAndRepaintsOnlyWhatMoved) {
    ASSERT_DOUBLE_EQ(view->m_zoom, 1.0); // the window is the backdrop's size
    // The document's start goes to the movie part and to the window, which starts its timer.
    doc->UpdateAllViews(CjeHintNote{CjeHint::LoggerStarted});
    ASSERT_TRUE(item->m_movie.m_running);
    ASSERT_TRUE(view->IsTimerRunning());
    Repaint();

    // The first tick takes the lamp from its still frame to its first running one.
    Monitor().source = 0;
    Tick();
    EXPECT_EQ(ball->m_movement.m_index, 1);
    Repaint();

    // Another timer's message does not step the movie.
    clock.Advance(100);
    view->SendMessage(WM_TIMER, CvMovie::kTimerId + 1, 0);
    EXPECT_EQ(ball->m_movement.m_index, 1);
    EXPECT_FALSE(HasInvalidArea());

    // The window's own with the monitor idle: the ball's old and new places are marked and
    // nothing else, and nothing is painted yet.
    view->SendMessage(WM_TIMER, CvMovie::kTimerId, 0);
    EXPECT_EQ(ball->m_movement.m_index, 2);
    EXPECT_EQ(UpdateRect(*view), (std::array<LONG, 4>{kBallHome.left + 99, kBallHome.top - 1,
                                                      kBallHome.right + 201, kBallHome.bottom + 1}));
    Repaint();

    // With the monitor on the cursor the step is painted at once, the lamp's new frame too.
    Monitor().source = 2;
    Read(15); // half of 0 ... 30: input 50, the second frame
    clock.Advance(100);
    view->SendMessage(WM_TIMER, CvMovie::kTimerId, 0);
    EXPECT_EQ(ball->m_movement.m_index, 2); // at the end of its path
    EXPECT_EQ(lamp->m_frames.m_frame, 3);
    EXPECT_FALSE(HasInvalidArea());
    const auto shot = Screen();
    EXPECT_EQ(At(shot, 240, 170), kBall);
    EXPECT_EQ(At(shot, 40, 170), kGrass);
    EXPECT_EQ(At(shot, 265, 55), kLampFrames[1]);
}

// The cursor shown, the movie plays but wakes the program only while something in it moves:
// a tick that feeds it what the last one did and changes nothing lets the timer rest, and a
// hint of the document (the cursor moved) wakes it. A movement driven by the clock alone
// stands still with the cursor. While logging runs the timer never rests: the readings come
// without a hint of their own.
TEST_F(MovieWindow, TheTimerRestsWhileNothingMovesAndWakesWhenTheCursorMoves) {
    Monitor().source = 2;
    Read(15); // input 50: the lamp's second frame
    Part().StartPlaying();
    doc->UpdateAllViews(CjeHintNote{CjeHint::CursorShown});
    ASSERT_TRUE(view->IsTimerRunning());

    // The ball runs along its path at a station a tick, then stays at its end.
    int ticks = 0;
    int lastIndex = ball->m_movement.m_index;
    while (view->IsTimerRunning() && ticks < 10) {
        Tick();
        ++ticks;
        if (ball->m_movement.m_index != lastIndex) {
            EXPECT_TRUE(view->IsTimerRunning()) << "rested while the ball moved, tick " << ticks;
            lastIndex = ball->m_movement.m_index;
        }
    }
    EXPECT_FALSE(view->IsTimerRunning()) << "the timer still runs after " << ticks << " ticks";
    EXPECT_EQ(ball->m_movement.m_index, 2);
    EXPECT_TRUE(view->IsPlaying());
    EXPECT_FALSE(::KillTimer(view->m_hWnd, CvMovie::kTimerId)) << "no timer is left in the window";
    const auto still = Screen();
    EXPECT_EQ(At(still, 240, 170), kBall);
    EXPECT_EQ(At(still, 265, 55), kLampFrames[1]);

    // The application's idle tick is no news: the timer goes on resting.
    Hint(CjeHint::IdleTick);
    EXPECT_FALSE(view->IsTimerRunning());

    // The cursor moves to a reading of 25 (input 83): the lamp shows its third frame at once
    // and the timer runs again, to rest at the first tick that finds nothing new.
    Read(25);
    doc->UpdateAllViews(CjeHintNote{CjeHint::CursorMoved});
    EXPECT_TRUE(view->IsTimerRunning());
    EXPECT_EQ(At(Screen(), 265, 55), kLampFrames[2]);
    Tick(1);
    EXPECT_FALSE(view->IsTimerRunning());

    // A ball that runs round its path by the clock stands with the cursor: the timer rests at
    // the first tick before its next step is due.
    ball->m_movement.m_change.m_endBehaviour = 2;
    doc->UpdateAllViews(CjeHintNote{CjeHint::CursorMoved});
    Tick(100);
    const int moved = ball->m_movement.m_index;
    EXPECT_TRUE(view->IsTimerRunning());
    Tick(1);
    EXPECT_FALSE(view->IsTimerRunning());
    EXPECT_EQ(ball->m_movement.m_index, moved);

    // Logging: ticks that change nothing keep the timer going, until the logger stops.
    doc->UpdateAllViews(CjeHintNote{CjeHint::LoggerStarted});
    for (int i = 0; i < 3; ++i)
        Tick(1);
    EXPECT_TRUE(view->IsTimerRunning());
    doc->UpdateAllViews(CjeHintNote{CjeHint::LoggerStoppedMonitor});
    EXPECT_FALSE(view->IsTimerRunning());
    EXPECT_FALSE(view->IsPlaying());
    // Stopped, no hint wakes it.
    doc->UpdateAllViews(CjeHintNote{CjeHint::CursorMoved});
    EXPECT_FALSE(view->IsTimerRunning());
}

TEST_F(MovieWindow, AnObjectHintMarksOnlyThatObjectAndAClickChangesNothing) {
    Repaint();
    ASSERT_FALSE(HasInvalidArea());
    Hint(CjeHint::MovieObjectChanged, CjeChangedPart{lamp});
    EXPECT_EQ(UpdateRect(*view), (std::array<LONG, 4>{kLampRect.left - 1, kLampRect.top - 1,
                                                      kLampRect.right + 1, kLampRect.bottom + 1}));
    Repaint();

    const auto before = Screen();
    const RECT ballRect = ball->m_rect;
    doc->hints.clear();
    engine().m_modified = false;
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP})
        view->SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(40, 170));
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(40, 170));
    EXPECT_FALSE(HasInvalidArea());
    EXPECT_TRUE(item->m_movie.m_selection.empty());
    EXPECT_EQ(ball->m_rect.left, ballRect.left);
    EXPECT_TRUE(doc->hints.empty());
    EXPECT_TRUE(main.commands.empty());
    EXPECT_FALSE(engine().m_modified);
    EXPECT_EQ(Screen(), before);
}

TEST_F(MovieWindow, AChangedMovieFitsAgainAndAGoneBackdropLeavesTheIcon) {
    // The backdrop doubled: the extent follows and the window fits it at half size.
    CaaPic* old = item->m_movie.m_backdrop.GetPicture();
    CaaPicDIB* larger = NewBandedPicture(2 * kWidth, 2 * kHeight, 280, kSky, kGrass);
    item->m_movieMedia.Add(larger);
    item->m_movie.m_backdrop.SetPicture(larger);
    Hint(CjeHint::MovieChanged);
    EXPECT_EQ(view->m_extentWidth, 2 * kWidth);
    EXPECT_DOUBLE_EQ(view->m_zoom, 0.5);
    EXPECT_TRUE(HasInvalidArea());
    Repaint();
    EXPECT_EQ(view->m_backdropIcon.GetSource(), larger);

    // Another picture going away leaves the icon alone; the backdrop's own clears it.
    Hint(CjeHint::MoviePictureGoing, CjeChangedPart{old});
    EXPECT_EQ(view->m_backdropIcon.GetSource(), larger);
    Hint(CjeHint::MoviePictureGoing, CjeChangedPart{larger});
    EXPECT_EQ(view->m_backdropIcon.GetSource(), nullptr);
}

TEST_F(MovieWindow, APrintedMovieShowsTheBackdropAndTheObjectsWhereTheScreenDoes) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    Part().StartPlaying();
    Read(25);
    Tick(); // the lamp leaves its still frame
    Tick();
    const auto screen = Screen();
    ASSERT_EQ(At(screen, 240, 170), kBall);

    TempDir dir;
    CPrintInfo info;
    info.m_bDirect = TRUE;
    info.m_printer.outputFile = Utf8ToUtf16(dir.file("movie.pdf"));
    info.m_printer.resolution = 300;
    const int broadcasts = doc->printerBroadcasts;
    ASSERT_TRUE(view->PrintJob(info));
    // The document heard of the printer and of the job's end.
    EXPECT_GE(doc->printerBroadcasts, broadcasts + 2);

    std::string out;
    ASSERT_EQ(RunProgram({pdfinfo, dir.file("movie.pdf")}, &out), 0);
    EXPECT_NE(out.find("Pages:           1\n"), std::string::npos) << out;
    // Rendered at the screen's resolution, the movie keeps its size in inches: one page pixel
    // per screen pixel.
    ASSERT_EQ(RunProgram({pdftoppm, "-r", "96", "-png", "-singlefile", "-f", "1", "-l", "1",
                          dir.file("movie.pdf"), dir.file("page")}),
              0);
    const auto bytes = ReadBytes(dir.file("page.png"));
    DibPixels page;
    ASSERT_TRUE(ImageCodecDecode(bytes.data(), bytes.size(), page));
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
        WriteBytes(std::string(keep) + "/movie-window-printed.png", bytes);

    auto near = [](std::uint32_t p, COLORREF c) {
        return std::abs(int((p >> 16) & 0xFF) - GetRValue(c)) < 24 &&
               std::abs(int((p >> 8) & 0xFF) - GetGValue(c)) < 24 &&
               std::abs(int(p & 0xFF) - GetBValue(c)) < 24;
    };
    // The backdrop's corner: the first sky pixel, row by row.
    int left = -1, top = -1;
    for (int y = 0; y < page.height && top < 0; ++y)
        for (int x = 0; x < page.width; ++x)
            if (near(page.pixels[static_cast<std::size_t>(y) * page.width + x], kSky)) {
                left = x;
                top = y;
                break;
            }
    ASSERT_GE(top, 0) << "no backdrop on the page";
    auto pageAt = [&](int x, int y) {
        const int px = left + x, py = top + y;
        if (px < 0 || py < 0 || px >= page.width || py >= page.height)
            return std::uint32_t(0);
        return page.pixels[static_cast<std::size_t>(py) * page.width + px];
    };
    struct Probe {
        const char* what;
        int x, y;
    };
    const Probe probes[] = {{"sky", 10, 10},       {"grass", 300, 230}, {"ball", 240, 170},
                            {"no ball", 140, 170}, {"lamp", 265, 55},   {"sky right", 310, 10},
                            {"sky left", 5, 100}};
    for (const Probe& p : probes)
        EXPECT_TRUE(near(pageAt(p.x, p.y), At(screen, p.x, p.y))) << p.what;
    EXPECT_EQ(At(screen, 265, 55), kLampFrames[2]);
    // Nothing of the movie beyond the backdrop.
    EXPECT_FALSE(near(pageAt(330, 120), kSky));
    EXPECT_FALSE(near(pageAt(160, 250), kGrass));
}
