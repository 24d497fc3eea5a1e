// A tool bar hears the left button on its buttons, as its window would: the press, the moves
// while it is held and the release. A bar that cancels the press (WM_CANCELMODE), as one does
// when a button is dragged out, keeps the button from sending its click.
#include "platform/qt/WindowTestSupport.h"

#include "platform/docview/CControlBar.h"
#include "platform/docview/CFrameWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QToolBar>

#include <vector>

namespace {

constexpr UINT kCommand = 40123;

class CommandFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Notes the three messages before the base class acts on them, so seen holds them in order of
// arrival even when the base answers by sending more messages.
class CancellingBar : public CToolBar {
public:
    std::vector<UINT> seen;
    bool cancelOnMove = false;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
            seen.push_back(message);
            // SendMessage returns only once WM_CANCELMODE is handled, so the press is already
            // cancelled when this move reaches the base class and when the release follows.
            if (message == WM_MOUSEMOVE && cancelOnMove)
                SendMessage(WM_CANCELMODE);
        }
        return CToolBar::WindowProc(message, wParam, lParam);
    }
};

void Send(QWidget* button, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    // Qt names no button as the cause of a move and gives the held ones apart. held is the state
    // after the event, so the caller passes Qt::NoButton with the release.
    const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(button->mapToGlobal(at)), which, held, Qt::NoModifier);
    QApplication::sendEvent(button, &event);
}

TEST(ToolButtonMouse, TheBarHearsTheLeftButtonAndACancelledPressSendsNoClick) {
    struct Case {
        const char* name;
        bool cancel;
        // The cancelled case expects no WM_LBUTTONUP: once the press is cancelled the bar does not
        // hear the release either.
        std::vector<UINT> seen;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"a click", false, {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}, {kCommand}},
        {"a press the bar cancels", true, {WM_LBUTTONDOWN, WM_MOUSEMOVE}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnsureTestApplication();
        CommandFrame frame;
        ASSERT_TRUE(frame.Create(nullptr, u"Bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 200)));
        CancellingBar bar;
        ASSERT_TRUE(bar.Create(&frame));
        const UINT buttons[] = {kCommand};
        bar.SetButtons(buttons, 1);
        bar.cancelOnMove = c.cancel;
        frame.ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();

        auto* toolBar = qobject_cast<QToolBar*>(winqt::WidgetOf(bar.m_hWnd));
        ASSERT_NE(toolBar, nullptr);
        QWidget* button = toolBar->widgetForAction(toolBar->actions()[0]);
        ASSERT_NE(button, nullptr);
        const QPoint centre = button->rect().center();
        Send(button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        // One pixel from the centre is still inside the button, so in the second case the lost
        // click can come only from the cancel, not from a release outside.
        Send(button, QEvent::MouseMove, centre + QPoint(1, 0), Qt::LeftButton);
        Send(button, QEvent::MouseButtonRelease, centre + QPoint(1, 0), Qt::NoButton);
        // Runs what the release queued, so that a command sent late would still be counted in both
        // cases.
        AfxPumpWaitingMessages();

        EXPECT_EQ(bar.seen, c.seen);
        EXPECT_EQ(frame.commands, c.commands);
        bar.DestroyWindow();
        frame.DestroyWindow();
        AfxPumpWaitingMessages();
    }
}

} // namespace
