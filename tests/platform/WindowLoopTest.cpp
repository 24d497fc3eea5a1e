// The message loop: idle processing, posted and sent messages across threads, painting and
// the order of destruction.
#include "platform/qt/WindowTestSupport.h"

#include <gtest/gtest.h>

#include "platform/windows/CPaintDC.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>

#include <string>
#include <thread>

namespace {

// An application object whose idle calls and messages go into one log.
class LoggingApp : public CWinApp {
public:
    std::vector<std::string> log;
    LONG stopAfter = 2; // OnIdle answers TRUE while the count is below this
    std::function<void(LONG)> onIdle;

    BOOL OnIdle(LONG count) override {
        log.push_back("idle" + std::to_string(count));
        if (onIdle)
            onIdle(count);
        return count < stopAfter;
    }
};

class UserMessageWnd : public CWnd {
public:
    LoggingApp* app = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 1) {
            app->log.push_back("user" + std::to_string(wParam));
            return static_cast<LRESULT>(wParam * 2);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(MessageLoop, IdleRunsWhenTheQueueIsEmptyAndStopsWhenOnIdleSaysSo) {
    EnsureTestApplication();
    LoggingApp app;
    UserMessageWnd w;
    w.app = &app;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    for (WPARAM k = 1; k <= 3; ++k)
        ASSERT_TRUE(w.PostMessage(WM_USER + 1, k));

    std::thread worker;
    app.onIdle = [&](LONG count) {
        if (count != app.stopAfter)
            return;
        if (!worker.joinable()) {
            // The loop now waits; a message from another thread wakes it and starts idle over.
            worker = std::thread([&] { ::PostMessage(w.m_hWnd, WM_USER + 1, 9, 0); });
        } else {
            PostQuitMessage(4);
        }
    };
    EXPECT_EQ(app.Run(), 4);
    worker.join();
    EXPECT_EQ(app.log, (std::vector<std::string>{"user1", "user2", "user3", "idle0", "idle1", "idle2",
                                                 "user9", "idle0", "idle1", "idle2"}));
    w.DestroyWindow();
}

TEST(MessageLoop, SendFromAnotherThreadWaitsForTheAnswer) {
    EnsureTestApplication();
    LoggingApp app;
    UserMessageWnd w;
    w.app = &app;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = ::SendMessage(w.m_hWnd, WM_USER + 1, 21, 0); });
    ASSERT_TRUE(RunUntil([&] { return answer.load() != -1; }));
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(app.log, (std::vector<std::string>{"user21"}));

    // Messages for a window that is gone are dropped, also those already waiting.
    HWND gone = w.m_hWnd;
    ASSERT_TRUE(::PostMessage(gone, WM_USER + 1, 5, 0));
    w.DestroyWindow();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(::PostMessage(gone, WM_USER + 1, 6, 0));
    EXPECT_EQ(::SendMessage(gone, WM_USER + 1, 7, 0), 0);
    AfxPumpWaitingMessages();
    EXPECT_EQ(app.log, (std::vector<std::string>{"user21"}));
}

namespace {

class LifeWnd : public CWnd {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool deleteSelf = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DESTROY)
            log->push_back(name + ":destroy");
        if (message == WM_NCDESTROY)
            log->push_back(name + ":ncdestroy");
        if (message == WM_CREATE)
            log->push_back(name + ":create");
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override {
        log->push_back(name + ":gone");
        if (deleteSelf)
            delete this;
    }
};

} // namespace

TEST(WindowLife, DestroyGoesParentFirstAndFinishesChildrenFirst) {
    EnsureTestApplication();
    std::vector<std::string> log;
    LifeWnd top;
    top.log = &log;
    top.name = "top";
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
    auto* child = new LifeWnd;
    child->log = &log;
    child->name = "child";
    child->deleteSelf = true;
    ASSERT_TRUE(child->Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &top, 3));
    LifeWnd owned;
    owned.log = &log;
    owned.name = "owned";
    ASSERT_TRUE(owned.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 10, 10, top.m_hWnd, 0));
    EXPECT_EQ(owned.GetOwner(), &top);
    EXPECT_EQ(owned.GetParent(), &top); // a popup's parent is its owner
    EXPECT_EQ(top.GetDlgItem(3), child);
    log.clear();

    ASSERT_TRUE(top.DestroyWindow());
    EXPECT_EQ(log, (std::vector<std::string>{"owned:destroy", "owned:ncdestroy", "owned:gone", "top:destroy",
                                             "child:destroy", "child:ncdestroy", "child:gone",
                                             "top:ncdestroy", "top:gone"}));
    EXPECT_EQ(top.m_hWnd, nullptr);
    EXPECT_EQ(owned.m_hWnd, nullptr);
}

TEST(WindowLife, CreateFailsWhenOnCreateRefuses) {
    EnsureTestApplication();
    class Refusing : public CWnd {
        int OnCreate(LPCREATESTRUCT) override { return -1; }
    } w;
    EXPECT_FALSE(w.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    EXPECT_EQ(w.m_hWnd, nullptr);
    CWnd child;
    EXPECT_FALSE(
        child.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 1, 1), nullptr, 1)); // a child needs a parent
}

TEST(WindowLife, ClosingTheMainWindowEndsTheLoop) {
    EnsureTestApplication();
    LoggingApp app;
    app.stopAfter = 0;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    app.m_pMainWnd = &main;
    main.PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(main.m_hWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

namespace {

class PaintCounter : public CWnd {
public:
    int paints = 0;
    void OnPaint() override {
        ++paints;
        CWnd::OnPaint();
    }
};

} // namespace

TEST(WindowPaint, InvalidationsPaintOnceWhenTheQueueIsEmptyAndUpdateWindowAtOnce) {
    PaintCounter w;
    ASSERT_TRUE(
        MakeTopLevel(w, 60, 40, AfxRegisterWndClass(CS_DBLCLKS, nullptr, CreateSolidBrush(RGB(200, 0, 0)))));
    ASSERT_TRUE(RunUntil([&] { return w.paints > 0; }));
    int first = w.paints;
    w.Invalidate();
    w.InvalidateRect(CRect(0, 0, 5, 5));
    EXPECT_EQ(w.paints, first); // nothing yet
    RunUntil([] { return false; }, 30);
    EXPECT_EQ(w.paints, first + 1);
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.paints, first + 2);
    w.UpdateWindow(); // nothing invalid: no paint
    EXPECT_EQ(w.paints, first + 2);

    // The default background is the class's, in the client area shown on screen.
    QImage shot = WidgetOfWnd(w)->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(30, 20)), QColor(200, 0, 0));
    w.DestroyWindow();
}

namespace {

// Paints a green square in WM_PAINT and, from a timer, draws a blue one through a client DC.
class DrawingWnd : public CWnd {
public:
    int paints = 0;
    bool eraseCalled = false;
    CRect paintArea;
    void OnPaint() override {
        CPaintDC dc(this);
        ++paints;
        paintArea = dc.m_ps.rcPaint;
        dc.FillSolidRect(0, 0, 20, 20, RGB(0, 160, 0));
    }
    void OnTimer(UINT_PTR) override {
        KillTimer(1);
        CClientDC dc(this);
        dc.FillSolidRect(30, 0, 10, 10, RGB(0, 0, 220));
    }
};

} // namespace

TEST(WindowPaint, PaintAndClientDCsDrawIntoTheWindowsPicture) {
    DrawingWnd w;
    ASSERT_TRUE(MakeTopLevel(w, 80, 50));
    ASSERT_TRUE(RunUntil([&] { return w.paints > 0; }));
    EXPECT_EQ(w.paintArea, CRect(0, 0, 80, 50));
    w.SetTimer(1, 1);
    QWidget* widget = WidgetOfWnd(w);
    ASSERT_TRUE(RunUntil([&] { return QColor(widget->grab().toImage().pixel(35, 5)) == QColor(0, 0, 220); }));
    QImage shot = widget->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(0, 160, 0));
    EXPECT_EQ(QColor(shot.pixel(60, 40)), QColor(Qt::white)); // the class background (COLOR_WINDOW)

    // A paint DC is limited to what was invalid: the rest of the picture stays.
    w.InvalidateRect(CRect(10, 10, 15, 15), FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paintArea, CRect(10, 10, 15, 15));
    shot = widget->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(35, 5)), QColor(0, 0, 220));
    w.DestroyWindow();
}

namespace {

// A window whose paint waits as for a driver's answer (long drawing ticks the engine, which
// polls the driver), with the serving of the wait in between.
class WaitingPaintWnd : public CWnd {
public:
    std::vector<std::string> log;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            log.push_back("paint");
            AfxServeWhileWaiting(500);
            AfxEndWaiting();
            log.push_back("painted");
            return 0;
        }
        if (message == WM_USER + 2) {
            log.push_back("posted");
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

// A wait inside a paint serves nothing: a message waiting meanwhile (or the toolkit's own
// paint and expose events) would run inside the paint, where a window covered by a modal one
// could give up the very surface being drawn into. It comes once the paint is over.
TEST(MessageLoop, AWaitInsideAPaintServesNothingUntilThePaintIsOver) {
    EnsureTestApplication();
    WaitingPaintWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 40, 30, nullptr, 0));
    w.ShowWindow(SW_SHOW);
    AfxPumpWaitingMessages();
    w.log.clear();
    ASSERT_TRUE(w.PostMessage(WM_USER + 2));
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.log, (std::vector<std::string>{"paint", "painted"}));
    AfxPumpWaitingMessages();
    EXPECT_EQ(w.log, (std::vector<std::string>{"paint", "painted", "posted"}));
    w.DestroyWindow();
}
