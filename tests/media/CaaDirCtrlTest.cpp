#include "media/CaaDirCtrl.h"

#include "media/CaaDirObj.h"
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kGridId = 25122;

// The grid's parent: remembers the notifications it gets.
class GridHost : public CWnd {
public:
    std::vector<std::pair<UINT, WORD>> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
};

class ChooserGrid : public testing::Test {
protected:
    // `count` cells of 50 x 40 in a client area of 110 x 100: two cells a row, rows 44
    // pixels apart, two rows completely visible.
    void Build(int count) {
        for (int i = 0; i < count; ++i) {
            auto* entry = new CaaDirObj;
            entry->m_cell = {0, 0, 50, 40};
            entries.push_back(entry);
        }
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 300, 300, nullptr, 0));
        grid.SetEntries(&entries);
        ASSERT_TRUE(grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 110, 100), &host, kGridId));
        grid.EnsureScrollBar();
        // Whatever the scroll bar takes, the client area is 110 x 100.
        CRect client;
        grid.GetClientRect(&client);
        grid.MoveWindow(0, 0, 110 + (110 - client.Width()), 100 + (100 - client.Height()));
        grid.GetClientRect(&client);
        ASSERT_EQ(client.Width(), 110);
        ASSERT_EQ(client.Height(), 100);
        int moved = 0;
        grid.Relayout(moved);
        grid.ScrollToEntry(0);
    }
    void Scroll(UINT code) { grid.SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), 0), 0); }
    SCROLLINFO Info() {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        grid.GetScrollInfo(SB_VERT, &info);
        return info;
    }
    void TearDown() override {
        grid.DestroyWindow();
        host.DestroyWindow();
        entries.DeleteAll();
    }

    GridHost host;
    CaaDirCtrl grid;
    CaaDirObjV entries;
};

} // namespace

TEST_F(ChooserGrid, ScrollsByRowsAndPagesByTheCompletelyVisibleRows) {
    Build(12); // six rows
    EXPECT_EQ(entries[2]->m_cell.top, 46);
    EXPECT_EQ(grid.RowsAbove(100), 2);
    EXPECT_EQ(Info().nMax, 5);
    EXPECT_EQ(Info().nPage, 2u);

    struct Step {
        UINT code;
        int row;
        int topEntry;
    } steps[] = {
        {SB_PAGEDOWN, 2, 4}, {SB_LINEDOWN, 3, 6}, {SB_PAGEDOWN, 4, 8}, // the last two rows show
        {SB_PAGEDOWN, 4, 8}, {SB_LINEUP, 3, 6},   {SB_PAGEUP, 1, 2},    {SB_PAGEUP, 0, 0},
        {SB_BOTTOM, 4, 8},   {SB_TOP, 0, 0},      {SB_ENDSCROLL, 0, 0},
    };
    for (const Step& step : steps) {
        Scroll(step.code);
        EXPECT_EQ(grid.GetScrollPos(SB_VERT), step.row) << step.code;
        EXPECT_EQ(grid.GetTopEntry(), step.topEntry) << step.code;
    }
    EXPECT_TRUE(grid.ScrollToEntry(11));
    EXPECT_EQ(grid.GetTopEntry(), 8);
    EXPECT_EQ(grid.RowOffset(grid.GetScrollPos(SB_VERT)), 178 - 2);
}

TEST_F(ChooserGrid, RowsThatAllFitLeaveNothingToScroll) {
    Build(4);
    SCROLLINFO info = Info();
    EXPECT_GE(info.nPage, static_cast<UINT>(info.nMax - info.nMin + 1));
    EXPECT_EQ(grid.GetTopEntry(), 0);
    Scroll(SB_PAGEDOWN);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 0);
}

TEST_F(ChooserGrid, ClicksSelectAndNotifyTheParent) {
    Build(6);
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50)); // cell 3
    EXPECT_EQ(entries.GetSelection(), 3);
    grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(108, 50)); // beside every cell
    EXPECT_EQ(entries.GetSelection(), 3);
    grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10)); // cell 0
    EXPECT_EQ(entries.GetSelection(), 0);
    EXPECT_TRUE(entries[0]->m_selected);
    EXPECT_FALSE(entries[3]->m_selected);
    using Command = std::pair<UINT, WORD>;
    EXPECT_EQ(host.commands, (std::vector<Command>{{kGridId, 0}, {kGridId, 0}, {kGridId, 5}}));

    // A click after scrolling finds the cell under the pointer, not the one that was there.
    Scroll(SB_LINEDOWN);
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(entries.GetSelection(), 2);
}

TEST_F(ChooserGrid, FocusRingShowsForOneTickAndHidesForFour) {
    Build(2);
    entries.SetSelection(0);
    const UINT saved = GetCaretBlinkTime();
    SetCaretBlinkTime(500);
    grid.StartFocusTimer();
    std::string pattern;
    for (int tick = 0; tick < 11; ++tick) {
        grid.SendMessage(WM_TIMER, CaaDirCtrl::kFocusTimer, 0);
        pattern += entries.m_focusShown ? '#' : '.';
    }
    EXPECT_EQ(pattern, "...#....#..");

    // With blinking switched off the ring keeps its state (no timer is started).
    SetCaretBlinkTime(0);
    grid.StartFocusTimer();
    EXPECT_FALSE(grid.IsBlinking());

    // With no cell chosen there is no ring: no timer wakes the program until a cell is
    // chosen, and one that finds the choice gone stops.
    SetCaretBlinkTime(500);
    entries.SetSelection(-1);
    grid.StartFocusTimer();
    EXPECT_FALSE(grid.IsBlinking());
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ASSERT_EQ(entries.GetSelection(), 0);
    EXPECT_TRUE(grid.IsBlinking());
    entries.SetSelection(-1);
    grid.SendMessage(WM_TIMER, CaaDirCtrl::kFocusTimer, 0);
    EXPECT_FALSE(grid.IsBlinking());
    // A fresh list with a cell chosen blinks again.
    entries.SetSelection(1);
    grid.SetEntries(&entries);
    EXPECT_TRUE(grid.IsBlinking());
    SetCaretBlinkTime(saved);
}
