// The status bar's Mode and Cursor panes as the document state changes, and the Cursor
// pane's width against the progress bar.
#include "app/CbarStatus.h"

#include "platform/docview/CFrameWnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stands in for the document behind the bar: a test writes the fields directly, and the next
// update of the bar reads them through the overrides.
struct FakeSource : CbarStatusSource {
    bool document = false;
    int mode = 0;
    int scope = 0;
    bool replay = false;
    bool cursorShows = false;
    std::u16string cursor;

    bool HasDocument() const override { return document; }
    int GetLoggingMode() const override { return mode; }
    int GetScopeState() const override { return scope; }
    bool IsReplaying() const override { return replay; }
    // The text is handed over even when the result is false, so the pane has to go by the result.
    // In the scope row below the source still gives "x: 2.0 s", yet the pane must be empty and
    // disabled.
    bool GetCursorPaneText(std::u16string& text) const override {
        text = cursor;
        return cursorShows;
    }
};

// The bar keeps a plain pointer to source, so both live in one fixture and the windows are
// destroyed while every member still exists.
struct StatusFrame {
    CFrameWnd frame;
    CbarStatus status;
    FakeSource source;

    // EXPECT is used because a gtest ASSERT returns from its function, which a constructor does
    // not allow. After a failed creation the test body therefore still runs.
    StatusFrame() {
        EXPECT_TRUE(frame.Create(nullptr, u"Status", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 300)));
        EXPECT_TRUE(status.Create(&frame));
        status.m_pSource = &source;
        frame.ShowWindow(SW_SHOW);
    }
    // The bar goes before the frame that is its parent.
    ~StatusFrame() {
        status.DestroyWindow();
        frame.DestroyWindow();
    }
    // Panes are looked up by command id, so only the first test depends on their order.
    std::u16string Text(UINT pane) const { return status.GetPaneText(status.CommandToIndex(pane)); }
    bool Disabled(UINT pane) const {
        return (status.GetPaneStyle(status.CommandToIndex(pane)) & SBPS_DISABLED) != 0;
    }
    int Width(UINT pane) const {
        UINT id = 0, style = 0;
        int width = 0;
        status.GetPaneInfo(status.CommandToIndex(pane), id, style, width);
        return width;
    }
};

TEST(StatusBar, PanesInOrderWithTheProgressBarInTheMessagePane) {
    StatusFrame f;
    // Fatal, so that the lookups by index below run only when all three panes exist.
    ASSERT_EQ(f.status.GetCount(), 3);
    EXPECT_EQ(f.status.GetItemID(0), ID_SEPARATOR);
    EXPECT_EQ(f.status.GetItemID(1), CbarStatus::kCursorPane);
    EXPECT_EQ(f.status.GetItemID(2), CbarStatus::kModePane);
    EXPECT_NE(f.status.m_progress.m_hWnd, nullptr);
    EXPECT_EQ(
        f.status.m_progress.m_label,
        u"For Help, press F1. To tidy windows, press Ctrl+T. Double click Table headings to adjust channel "
        u"properties.");
    EXPECT_EQ(f.status.m_progress.m_nCursorId, 20001u);
    EXPECT_EQ(f.status.m_progress.m_nCommandId, 35164u);
}

TEST(StatusBar, ModeAndCursorPanesFollowTheDocument) {
    struct Case {
        const char* name;
        bool document;
        int mode, scope;
        bool replay, cursorShows;
        std::u16string mode1, cursor; // what the idle update shows
        bool modeOff, cursorOff;      // panes disabled
        // Differs from mode1 only for sensing with scope state 2: the idle update shows "Scope",
        // the immediate one "Sensing".
        std::u16string immediate;     // what UpdateModePane shows
    };
    // The rows fix an order of precedence. Without a document the panes are empty whatever else is
    // set; a replay then outranks both mode and scope; the scope counts only in sensing, so mode 1
    // with scope 2 stays "Timing". Mode 7 gives no text but leaves the pane enabled.
    const Case cases[] = {
        {"no document", false, 1, 3, true, true, u"", u"", true, true, u""},
        {"sensing", true, 0, 0, false, true, u"Sensing", u"x: 2.0 s", false, false, u"Sensing"},
        {"sensing with the scope", true, 0, 2, false, false, u"Scope", u"", false, true, u"Sensing"},
        {"timing", true, 1, 2, false, true, u"Timing", u"x: 2.0 s", false, false, u"Timing"},
        {"modelling", true, 2, 0, false, true, u"Modelling", u"x: 2.0 s", false, false, u"Modelling"},
        {"video", true, 3, 0, false, true, u"Video", u"x: 2.0 s", false, false, u"Video"},
        {"an unknown mode", true, 7, 0, false, true, u"", u"x: 2.0 s", false, false, u""},
        // The replay flag outlives the replay: the text stays until the logger is reset.
        {"a replay in sensing", true, 0, 2, true, true, u"Virtual logging", u"x: 2.0 s", false, false,
         u"Virtual logging"},
        {"a replay in modelling", true, 2, 0, true, true, u"Virtual logging", u"x: 2.0 s", false, false,
         u"Virtual logging"},
    };
    // One bar serves all rows, so an update must also undo the row before: the cursor pane
    // disabled by the scope row has to be enabled again in the timing row.
    StatusFrame f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.source.document = c.document;
        f.source.mode = c.mode;
        f.source.scope = c.scope;
        f.source.replay = c.replay;
        f.source.cursorShows = c.cursorShows;
        f.source.cursor = u"x: 2.0 s";
        f.status.OnUpdateCmdUI(&f.frame, FALSE);
        EXPECT_EQ(f.Text(CbarStatus::kModePane), c.mode1);
        EXPECT_EQ(f.Disabled(CbarStatus::kModePane), c.modeOff);
        EXPECT_EQ(f.Text(CbarStatus::kCursorPane), c.cursor);
        EXPECT_EQ(f.Disabled(CbarStatus::kCursorPane), c.cursorOff);

        // Comes after the idle checks because it overwrites the same pane. In the first row it
        // enables the pane that the idle update has just disabled.
        f.status.UpdateModePane();
        EXPECT_EQ(f.Text(CbarStatus::kModePane), c.immediate);
        EXPECT_FALSE(f.Disabled(CbarStatus::kModePane)) << "the immediate update enables the pane";
    }
}

TEST(StatusBar, TheCursorPaneWidensButKeepsItsWidthWhileTheProgressBarShows) {
    StatusFrame f;
    const std::u16string longText = u"Gradient: 12.3456 V/s between 1.000 s and 2.500 s";
    f.status.SetCursorText(longText);
    EXPECT_EQ(f.Text(CbarStatus::kCursorPane), longText);
    const int wide = f.Width(CbarStatus::kCursorPane);
    EXPECT_GT(wide, 200) << "fitted to the long text";

    f.status.m_progress.ShowBar(true);
    f.status.SetCursorText(u"x: 1 s");
    EXPECT_EQ(f.Text(CbarStatus::kCursorPane), u"x: 1 s");
    EXPECT_EQ(f.Width(CbarStatus::kCursorPane), wide) << "the progress bar must not move under the pointer";

    f.status.m_progress.ShowBar(false);
    // The same text is set again on purpose: the width must be fitted anew even though the text
    // has not changed.
    f.status.SetCursorText(u"x: 1 s");
    EXPECT_LT(f.Width(CbarStatus::kCursorPane), wide / 3) << "without the progress bar it narrows";
}

TEST(StatusBar, TheSpacerBarIsAnEmptyBarOfSettableSize) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, u"Spacer", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    CbarUnder under;
    ASSERT_TRUE(under.Create(&frame));
    EXPECT_EQ(under.GetDlgCtrlID(), 21193);
    // Checked before SetSize, which overwrites this value.
    EXPECT_GT(under.m_sizeDefault.cx, 0) << "the template's size";
    under.SetSize(300, 40);
    EXPECT_EQ(under.m_sizeDefault, CSize(300, 40));
    under.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace
