// Prompts and tips of a frame's commands: the status line prompts a hovered menu item or
// bar button through the frame's GetMessageString, the closing menu or the leaving pointer
// brings the idle prompt back, and a bar button's tip is asked of the frame when it shows.
#include "platform/qt/WindowTestSupport.h"

#include "platform/base/WinCtrls.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CMenu.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolTip>

#include <string>

namespace {

// Two commands with "prompt\ntip" texts in the string table.
constexpr UINT kStart = IDS_START_LOGGING_PROMPT;
constexpr UINT kStop = IDS_STOP_LOGGING_PROMPT;
// What the plain frame is expected to show when nothing is hovered; a frame with its own
// GetMessageString can replace it.
const std::u16string kIdle = u"For Help, press F1. To tidy windows, press Ctrl+T.";

// Decides its own prompts and tips, as the program's main frame does.
class DecidingFrame : public CFrameWnd {
public:
    // Built once, on first use, and chained to the base class's map, so a command with no entry
    // here still finds the handlers of CFrameWnd.
    static const CCommandMap& ClassCommandMap() {
        static const CCommandMap map = [] {
            CCommandMap m(&CFrameWnd::ClassCommandMap());
            // The range starts at 0, so OnTip is also called for a tool without an id and has to
            // turn that one down itself.
            m.OnNotifyRecord(0, 0xFFFF, static_cast<int>(TTN_NEEDTEXTW), &DecidingFrame::OnTip);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    // The last decimal digit of the id goes into the text, so each prompt shows which command was
    // asked about: an id ending in 3 gives "own prompt 3".
    void GetMessageString(UINT nID, std::u16string& rMessage) const override {
        rMessage =
            nID == AFX_IDS_IDLEMESSAGE ? u"idle here" : u"own prompt " + std::u16string(1, u'0' + nID % 10);
    }
    // The stop command gets no tip at all; the others say whose they are.
    void OnTip(NMHDR* header, LRESULT* result) {
        // The cast works because the notification header is the first member of the larger tip
        // structure. For a refused id the text is left as the sender prepared it, which reads as
        // no tip.
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        if (header->idFrom != 0 && header->idFrom != kStop) {
            const std::u16string tip = u"own tip";
            std::copy(tip.begin(), tip.end(), info->szText);
        }
        *result = 0;
    }
};

// Puts a status bar and a toolbar on a frame it only refers to. The frame must outlive this
// object, so the tests declare their frames first; the destructor takes the bars down before the
// frame.
struct FrameWithBars {
    CFrameWnd& frame;
    CStatusBar status;
    CToolBar tool;

    explicit FrameWithBars(CFrameWnd& f) : frame(f) {
        // Qt needs its application object before the first widget exists, so this comes ahead of
        // every Create.
        EnsureTestApplication();
        EXPECT_TRUE(frame.Create(nullptr, u"Prompts", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
        EXPECT_TRUE(status.Create(&frame));
        // A single pane, so index 0 is where both the prompts and the idle text are read.
        const UINT panes[] = {ID_SEPARATOR};
        EXPECT_TRUE(status.SetIndicators(panes, 1));
        EXPECT_TRUE(tool.Create(&frame));
        const UINT buttons[] = {kStart, ID_SEPARATOR, kStop};
        tool.SetButtons(buttons, 3);
        frame.ShowWindow(SW_SHOW);
    }
    ~FrameWithBars() {
        tool.DestroyWindow();
        status.DestroyWindow();
        frame.DestroyWindow();
    }

    // The index counts separators too: 0 is start, 1 the separator and 2 stop. It must be in
    // range; null comes back when the bar's widget is not a QToolBar.
    QWidget* Button(int index) {
        auto* bar = qobject_cast<QToolBar*>(winqt::WidgetOf(tool.m_hWnd));
        return bar ? bar->widgetForAction(bar->actions()[index]) : nullptr;
    }
    // Asks the frame for a tip directly, without a mouse or a tip window. An answer through
    // lpszText wins over one written into szText, and the text is copied out before the local
    // structure goes away.
    std::u16string Tip(UINT id) {
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = tool.m_hWnd;
        info.hdr.idFrom = id;
        info.hdr.code = TTN_NEEDTEXTW;
        frame.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
        return info.lpszText ? info.lpszText : info.szText;
    }
};

TEST(FramePrompts, HoveredMenuItemsPromptAndTheClosedMenuGoesIdle) {
    struct Case {
        const char* name;
        bool deciding;
        std::u16string hovered, closed;
    };
    // The stop command is the one hovered, and its id ends in 4, hence "own prompt 4".
    const Case cases[] = {
        {"string table", false, u"Stop logging", kIdle},
        {"the frame decides", true, u"own prompt 4", u"idle here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both frames are constructed in each round, but only the one handed to FrameWithBars gets
        // a window.
        CFrameWnd plain;
        DecidingFrame deciding;
        FrameWithBars f(c.deciding ? static_cast<CFrameWnd&>(deciding) : plain);
        CMenu popup;
        ASSERT_TRUE(popup.CreatePopupMenu());
        popup.AppendMenu(MF_STRING, kStart, u"Start");
        popup.AppendMenu(MF_STRING, kStop, u"Stop");
        QMenu* menu = winqt::ToolkitMenu(popup.m_hMenu, f.frame.m_hWnd);
        ASSERT_NE(menu, nullptr);
        // Item 1 is stop, the second one appended. Calling hover() raises the action's hovered
        // signal without a pointer or an open menu.
        menu->actions()[1]->hover();
        EXPECT_EQ(f.status.GetPaneText(0), c.hovered);
        // The menu was never shown, so hiding it would not announce anything; the signal is raised
        // by hand instead.
        emit menu->aboutToHide();
        EXPECT_EQ(f.status.GetPaneText(0), c.closed);
    }
}

TEST(FramePrompts, BarButtonsPromptWhileHoveredAndAskTheFrameForTheirTips) {
    struct Case {
        const char* name;
        bool deciding;
        std::u16string prompt, idle, startTip, stopTip;
    };
    // An empty stopTip means that no tip may appear, and the checks at the end of the loop branch
    // on it.
    const Case cases[] = {
        {"string table", false, u"Start logging", kIdle, u"Start logging", u"Stop logging"},
        // The frame's handler leaves the stop command without a tip: none shows.
        {"the frame decides", true, u"own prompt 3", u"idle here", u"own tip", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameWnd plain;
        DecidingFrame deciding;
        FrameWithBars f(c.deciding ? static_cast<CFrameWnd&>(deciding) : plain);
        QWidget* start = f.Button(0);
        ASSERT_NE(start, nullptr);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(start, &enter);
        EXPECT_EQ(f.status.GetPaneText(0), c.prompt);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(start, &leave);
        EXPECT_EQ(f.status.GetPaneText(0), c.idle);

        EXPECT_EQ(f.Tip(kStart), c.startTip);
        EXPECT_EQ(f.Tip(kStop), c.stopTip);
        EXPECT_EQ(f.Tip(0), u"") << "a tool without an id has no tip";

        // The tip the toolkit shows is the one the frame answers when it is asked.
        const QPoint centre = start->rect().center();
        // Unlike Tip(), this goes the whole way from the button's widget through the toolkit to
        // the frame and back into the tip window.
        QHelpEvent help(QEvent::ToolTip, centre, start->mapToGlobal(centre));
        QApplication::sendEvent(start, &help);
        EXPECT_EQ(QToolTip::text().toStdU16String(), c.startTip);
        QToolTip::hideText();
        QWidget* stop = f.Button(2);
        QHelpEvent second(QEvent::ToolTip, centre, stop->mapToGlobal(centre));
        QApplication::sendEvent(stop, &second);
        // A Qt event starts out accepted, so the case without a tip passes only if the event was
        // ignored on its way. The tip text is not compared then, since there is nothing it should
        // equal.
        EXPECT_EQ(second.isAccepted(), !c.stopTip.empty()) << "a tip shows only when there is one";
        if (!c.stopTip.empty()) {
            EXPECT_EQ(QToolTip::text().toStdU16String(), c.stopTip);
        }
        QToolTip::hideText();
    }
}

} // namespace
