// Mouse, keyboard, capture, timers and the queue of the window layer under the offscreen
// platform, with input made the way the toolkit's own tests make it.
#include "platform/qt/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// The macros sign-extend, so a captured point left of or above the client area stays negative
// instead of becoming a large number.
CPoint PointOf(LPARAM lp) {
    return CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
}

} // namespace

TEST(WindowInput, DoubleClickArrivesAsDownUpDoubleClickUp) {
    RecordingWnd w;
    w.watch = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    ASSERT_TRUE(MakeTopLevel(w, 200, 150));
    // The window's default class takes double clicks, so the second press arrives as
    // WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
    QTest::mouseDClick(WindowOfWnd(w), Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
    ASSERT_TRUE(RunUntil([&] { return w.seen.size() >= 4; }));
    EXPECT_EQ(w.Messages(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    for (const Recorded& r : w.seen) {
        EXPECT_EQ(PointOf(r.lParam), CPoint(30, 40));
        EXPECT_TRUE(r.wParam & MK_CONTROL);
        EXPECT_FALSE(r.wParam & MK_SHIFT);
    }
    // The button is down in the down and double-click messages only.
    EXPECT_TRUE(w.seen[0].wParam & MK_LBUTTON);
    EXPECT_FALSE(w.seen[1].wParam & MK_LBUTTON);
    EXPECT_TRUE(w.seen[2].wParam & MK_LBUTTON);
    w.DestroyWindow();
}

TEST(WindowInput, WindowsWithoutDoubleClicksGetTwoDowns) {
    RecordingWnd w;
    w.watch = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    // Style 0 leaves out CS_DBLCLKS, without which a class gets no WM_LBUTTONDBLCLK. The message
    // is still watched, so that a stray one would fail the comparison.
    ASSERT_TRUE(MakeTopLevel(w, 100, 100, AfxRegisterWndClass(0)));
    QTest::mouseDClick(WindowOfWnd(w), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(RunUntil([&] { return w.seen.size() >= 2; }));
    EXPECT_EQ(w.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    w.DestroyWindow();
}

// A drag starts after the toolkit's own distance, the same both ways, and follows its setting.
TEST(WindowInput, DragDistanceIsTheToolkitsStartDragDistance) {
    const int saved = QApplication::startDragDistance();
    EXPECT_GT(GetSystemMetrics(SM_CXDRAG), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), saved);
    EXPECT_EQ(GetSystemMetrics(SM_CYDRAG), saved);
    // A value other than the saved one shows that the metric is read at the call and not kept. The
    // setting belongs to the whole application, so it is put back at the end.
    QApplication::setStartDragDistance(saved + 7);
    EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), saved + 7);
    EXPECT_EQ(GetSystemMetrics(SM_CYDRAG), saved + 7);
    QApplication::setStartDragDistance(saved);
}

TEST(WindowInput, CaptureKeepsMovesComingFromOutside) {
    CWnd top;
    ASSERT_TRUE(MakeTopLevel(top, 300, 200));
    RecordingWnd child;
    child.watch = {WM_MOUSEMOVE, WM_CAPTURECHANGED};
    ASSERT_TRUE(child.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 20, 60, 70), &top, 5));
    QWindow* window = WindowOfWnd(top);

    QTest::mouseMove(window, QPoint(20, 30)); // inside the child
    ASSERT_TRUE(RunUntil([&] { return child.Count(WM_MOUSEMOVE) == 1; }));
    // The child's corner is at (10, 20) in the window, so (20, 30) becomes (10, 10).
    EXPECT_EQ(PointOf(child.seen.back().lParam), CPoint(10, 10));
    QTest::mouseMove(window, QPoint(200, 150)); // outside: not the child's
    // A condition that is never true runs the queue for the full 50 ms, which gives an unwanted
    // move time to arrive before the count is checked.
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(child.Count(WM_MOUSEMOVE), 1);

    EXPECT_EQ(child.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &child);
    QTest::mouseMove(window, QPoint(250, 180));
    ASSERT_TRUE(RunUntil([&] { return child.Count(WM_MOUSEMOVE) == 2; }));
    // (250, 180) less the corner (10, 20): the point is not clipped to the 50 by 50 client area.
    EXPECT_EQ(PointOf(child.seen.back().lParam), CPoint(240, 160)); // client coordinates, outside

    // Another window taking the capture tells the one that loses it, naming the winner.
    RecordingWnd other;
    other.watch = {WM_CAPTURECHANGED};
    ASSERT_TRUE(other.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(100, 20, 150, 70), &top, 6));
    other.SetCapture();
    // The change is sent during SetCapture, so it is already recorded without running the queue.
    ASSERT_EQ(child.Count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(child.seen.back().lParam), other.m_hWnd);
    ReleaseCapture();
    ASSERT_EQ(other.Count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(other.seen.back().lParam, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // A captured window that goes away leaves no capture behind.
    child.SetCapture();
    // Destroying has to give up the capture, or GetCapture would go on naming a dead window.
    child.DestroyWindow();
    EXPECT_EQ(GetCapture(), nullptr);
    top.DestroyWindow();
}

TEST(WindowInput, MouseLeaveAfterTracking) {
    CWnd top;
    ASSERT_TRUE(MakeTopLevel(top, 300, 200));
    RecordingWnd hot;
    hot.watch = {WM_MOUSELEAVE};
    ASSERT_TRUE(hot.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &top, 1));
    QWindow* window = WindowOfWnd(top);
    // The pointer has to be over hot before tracking is asked for, since leaving means something
    // only for a window the pointer is in.
    QTest::mouseMove(window, QPoint(20, 20));
    RunUntil([] { return false; }, 20);
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = hot.m_hWnd;
    ASSERT_TRUE(TrackMouseEvent(&t));
    QTest::mouseMove(window, QPoint(150, 150));
    ASSERT_TRUE(RunUntil([&] { return hot.Count(WM_MOUSELEAVE) == 1; }));
    // Once: tracking ends with the message.
    QTest::mouseMove(window, QPoint(20, 20));
    QTest::mouseMove(window, QPoint(150, 150));
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(hot.Count(WM_MOUSELEAVE), 1);
    top.DestroyWindow();
}

TEST(WindowInput, KeysCarryVirtualKeyCodesAndCharacters) {
    RecordingWnd w;
    ASSERT_TRUE(MakeTopLevel(w, 100, 100));
    w.SetFocus();
    SHORT ctrlDuringKey = 0;
    std::vector<Recorded> keys; // without the modifier keys' own messages
    // Messages are filtered by wParam because a key sent with Ctrl, Shift or Alt brings messages
    // for the modifier too. The Ctrl state is read inside the handler, while the key is held;
    // after the release it would be up.
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_KEYDOWN && wp == VK_LEFT)
            ctrlDuringKey = GetKeyState(VK_CONTROL);
        if (wp != VK_SHIFT && wp != VK_CONTROL && wp != VK_MENU)
            keys.push_back(Recorded{m, wp, lp});
    };
    QWindow* window = WindowOfWnd(w);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        UINT down;
        UINT vk;
        // 0 marks a key that makes no character. Ctrl+C gives 3, which is 'C' & 0x1F = 0x43 &
        // 0x1F; with Alt the down and character messages are the WM_SYS ones.
        UINT charMessage;
        UINT ch;
    } cases[] = {
        {Qt::Key_Left, Qt::ControlModifier, WM_KEYDOWN, VK_LEFT, 0, 0},
        {Qt::Key_A, Qt::NoModifier, WM_KEYDOWN, 'A', WM_CHAR, 'a'},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, WM_KEYDOWN, '9', WM_CHAR, '('},
        {Qt::Key_C, Qt::ControlModifier, WM_KEYDOWN, 'C', WM_CHAR, 3},
        {Qt::Key_X, Qt::AltModifier, WM_SYSKEYDOWN, 'X', WM_SYSCHAR, 'x'},
        {Qt::Key_F1, Qt::NoModifier, WM_KEYDOWN, VK_F1, 0, 0},
        {Qt::Key_Return, Qt::NoModifier, WM_KEYDOWN, VK_RETURN, WM_CHAR, 13},
    };
    for (const Case& c : cases) {
        keys.clear();
        QString text;
        // Codes below 0x20 are sent without text, so the window layer has to work out 3 for Ctrl+C
        // and 13 for Return from the key itself.
        if (c.ch >= 0x20)
            text = QString(QChar(static_cast<char16_t>(c.ch)));
        QTest::sendKeyEvent(QTest::Press, window, c.key, text, c.mods);
        QTest::sendKeyEvent(QTest::Release, window, c.key, text, c.mods);
        // Down, character and up make three messages; without a character there are two. The up
        // message is therefore last, which keys.back() relies on.
        ASSERT_TRUE(RunUntil([&] { return keys.size() >= (c.charMessage ? 3u : 2u); })) << c.vk;
        EXPECT_EQ(keys[0].message, c.down) << c.vk;
        EXPECT_EQ(keys[0].wParam, c.vk);
        EXPECT_EQ(keys[0].lParam & 0xFFFF, 1);
        if (c.charMessage) {
            EXPECT_EQ(keys[1].message, c.charMessage) << c.vk;
            EXPECT_EQ(keys[1].wParam, c.ch) << c.vk;
        }
        EXPECT_TRUE(keys.back().lParam & KF_UP_BIT) << c.vk;
    }
    // GetKeyState sets the top bit of its SHORT while a key is down, which makes it negative.
    EXPECT_LT(ctrlDuringKey, 0);
    w.DestroyWindow();
}

TEST(WindowInput, TimerFiresWithItsIdUntilKilled) {
    RecordingWnd w;
    w.watch = {WM_TIMER};
    ASSERT_TRUE(MakeTopLevel(w, 50, 50));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(w.SetTimer(7, 50), 7u);
    ASSERT_TRUE(RunUntil([&] { return w.Count(WM_TIMER) >= 1; }));
    // Allows 5 ms for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_EQ(w.seen[0].wParam, 7u);
    ASSERT_TRUE(RunUntil([&] { return w.Count(WM_TIMER) >= 3; }));
    EXPECT_TRUE(w.KillTimer(7));
    EXPECT_FALSE(w.KillTimer(7));
    int count = w.Count(WM_TIMER);
    // 120 ms is more than two periods of 50, so a timer still alive would have fired.
    RunUntil([] { return false; }, 120);
    EXPECT_EQ(w.Count(WM_TIMER), count);

    // Setting an id again replaces its timer; a timer procedure gets the tick instead.
    static std::atomic<int> procCalls{0};
    w.SetTimer(8, 5000);
    // The procedure is a plain function pointer, so the lambda can capture nothing and counts in a
    // static.
    w.SetTimer(8, 10, [](HWND, UINT message, UINT_PTR id, DWORD) {
        if (message == WM_TIMER && id == 8)
            ++procCalls;
    });
    ASSERT_TRUE(RunUntil([&] { return procCalls >= 2; }));
    // The count from timer 7 has not grown, so ticks given to the procedure do not also arrive as
    // WM_TIMER.
    EXPECT_EQ(w.Count(WM_TIMER), count);
    w.DestroyWindow();
}

TEST(WindowInput, ScrollBarsReportRequestsAndKeepTheProgramsPosition) {
    RecordingWnd w;
    w.watch = {WM_VSCROLL};
    ASSERT_TRUE(MakeTopLevel(w, 200, 200));
    CRect before;
    w.GetClientRect(&before);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 5;
    ASSERT_TRUE(w.SetScrollInfo(SB_VERT, &info));
    EXPECT_TRUE(w.GetStyle() & WS_VSCROLL);
    CRect after;
    w.GetClientRect(&after);
    EXPECT_LT(after.Width(), before.Width());
    // With a page of 10 the last position is 99 - 10 + 1 = 90, where the page ends on nMax.
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 90);
    EXPECT_EQ(w.SetScrollPos(SB_VERT, 500), 5);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 90); // clamped to what can be scrolled

    w.SetScrollPos(SB_VERT, 40);
    QScrollBar* bar = WidgetOfWnd(w)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // triggerAction reports at once, with no queue to run. The window gets a request only: the bar
    // must fall back to 40 until the program sets a new position.
    ASSERT_EQ(w.Count(WM_VSCROLL), 1);
    EXPECT_EQ(LOWORD(w.seen[0].wParam), SB_PAGEDOWN);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 40); // the program moves it, not the bar
    EXPECT_EQ(bar->value(), 40);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(LOWORD(w.seen.back().wParam), SB_LINEUP);

    // Nothing to scroll: the bar goes, unless it is asked to stay (disabled).
    info.fMask = SIF_RANGE | SIF_PAGE;
    // The range 0 to 5 holds 6 steps, fewer than the page of 10, so all of it fits.
    info.nMax = 5;
    info.nPage = 10;
    w.SetScrollInfo(SB_VERT, &info);
    EXPECT_FALSE(w.GetStyle() & WS_VSCROLL);
    CRect wide;
    w.GetClientRect(&wide);
    EXPECT_EQ(wide.Width(), before.Width());
    info.fMask |= SIF_DISABLENOSCROLL;
    w.SetScrollInfo(SB_VERT, &info);
    EXPECT_TRUE(w.GetStyle() & WS_VSCROLL);
    EXPECT_FALSE(bar->isEnabled());
    w.DestroyWindow();
}
