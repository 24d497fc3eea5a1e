// Monitor slots: the cell a text needs, the column they form in their parent, which slot a
// click belongs to, and which child a change repaints.
#include "app/bars/CcbMonSlot.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/bars/BarTestSupport.h"

namespace {

// Drives a real column of slots inside a child window and reads back window rectangles, control
// ids, update regions and styles. The fixture creates three slots, fills each record, applies it
// and only then lays the column out, so tests start from settled geometry. Later tests change a
// record and call ApplyChanges, or call Create and Layout again, and compare what the windows
// show. Ids are a base plus the slot index; the bases lie 20 apart, so the four slots used at most
// never collide.
constexpr UINT kFirstButton = 35170;
constexpr UINT kFirstText = 35190;

TEST(MonitorSlotCell, MarginIsHalfTheHeightButNeverBelowFourAndCellsAreAtLeastSquare) {
    struct Case {
        CSize extent, cell;
    };
    const Case cases[] = {
        {{20, 7}, {24, 11}},  // low text: 4 pixels
        {{20, 8}, {24, 12}},  // half of 8 is 4
        {{20, 12}, {26, 18}}, // half of 12
        {{3, 12}, {18, 18}},  // narrow text: a square cell
    };
    for (const Case& c : cases) {
        // The margin is added once per axis. For 3x12 it is 6, giving 9x18, and the width is then
        // raised to the height: 18x18. For 20x7, half the height would be 3, so 4 is used: 24x11.
        const CSize cell = CcbMonSlotV::CellSize(c.extent);
        EXPECT_EQ(cell.cx, c.cell.cx) << c.extent.cx << "x" << c.extent.cy;
        EXPECT_EQ(cell.cy, c.cell.cy) << c.extent.cx << "x" << c.extent.cy;
    }
}

class MonitorSlots : public AppTest {
protected:
    MonitorSlots() {
        // A constructor cannot use ASSERT macros, which return from the function, so failures here
        // are reported but the set-up goes on.
        EXPECT_TRUE(host.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 400), &frame, 77));
        frame.ShowWindow(SW_SHOW);
        EXPECT_TRUE(slots.Create(3, &host, kFirstButton, kFirstText));
        const char16_t* symbols[] = {u"A", u"Bwide", u"C"};
        const char16_t* names[] = {u"Pressure", u"T", u"Light level"};
        for (int i = 0; i < 3; ++i) {
            // Set only changes the record; ApplyChanges carries it to the two windows. Both must
            // precede Layout, whose widths depend on the texts.
            slots.GetSlot(i).m_data.Set(true, false, RGB(200, 0, 0), symbols[i], names[i]);
            slots.GetSlot(i).ApplyChanges();
        }
        slots.Layout(&host, 2, 4);
        AfxPumpWaitingMessages();
    }
    ~MonitorSlots() override {
        // The slots' windows are children of the host, so they go first, while their parent still
        // exists.
        slots.DestroyAll();
        host.DestroyWindow();
    }
    CRect Button(int i) { return ChildRect(host, slots.GetSlot(i).m_button); }
    CRect Text(int i) { return ChildRect(host, slots.GetSlot(i).m_text); }

    CountingFrame frame;
    CWnd host;
    CcbMonSlotV slots;
};

TEST_F(MonitorSlots, ColumnSharesOneButtonWidthAndRowHeight) {
    EXPECT_EQ(Button(0).TopLeft(), CPoint(2, 4));
    EXPECT_EQ(slots.GetSlot(0).m_button.GetDlgCtrlID(), static_cast<int>(kFirstButton));
    EXPECT_EQ(slots.GetSlot(2).m_text.GetDlgCtrlID(), static_cast<int>(kFirstText + 2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Button(i).Width(), Button(0).Width()) << i;
        EXPECT_EQ(Button(i).Height(), Button(0).Height()) << i;
        EXPECT_EQ(Text(i).left, Button(i).right + 2) << i;
        EXPECT_EQ(Text(i).top, Button(i).top);
        EXPECT_EQ(Text(i).bottom, Button(i).bottom);
        EXPECT_EQ(Text(i).right, Text(0).right);
        if (i > 0) {
            EXPECT_EQ(Button(i).top, Button(i - 1).bottom + 2) << i;
        }
    }
    // A narrow symbol alone gets a square cell, so slot 0 with "A" is wider than tall only because
    // it takes the width of "Bwide".
    EXPECT_GT(Button(0).Width(), Button(0).Height()) << "the widest symbol sets every button's width";
    EXPECT_GT(Text(0).Width(), Button(0).Width()) << "the longest name sets the text width";

    // Laying out again with the same origin must give the same rectangles, so nothing may
    // accumulate between calls.
    const CRect before[] = {Button(0), Button(1), Button(2)};
    slots.Layout(&host, 2, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Button(i), before[i]);
}

TEST_F(MonitorSlots, HitTestFindsTheSlotOfAChildAndNothingInEmptySpace) {
    UINT id = 0;
    // Starts at a value no slot has, so the -1 below proves that a miss writes the index too.
    int index = 5;
    bool isButton = false;
    CPoint empty(300, 350);
    host.ClientToScreen(&empty);
    EXPECT_FALSE(slots.HitTest(&host, empty.x, empty.y, id, index, isButton));
    EXPECT_EQ(index, -1);

    CPoint onText = Text(1).CenterPoint();
    host.ClientToScreen(&onText);
    ASSERT_TRUE(slots.HitTest(&host, onText.x, onText.y, id, index, isButton));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(isButton);
    EXPECT_EQ(id, kFirstText + 1);

    // When the window passed is itself a slot's child, it identifies the slot, and the point need
    // not lie inside it.
    ASSERT_TRUE(slots.HitTest(&slots.GetSlot(2).m_button, 0, 0, id, index, isButton));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(isButton);
    EXPECT_FALSE(slots.HitTest(&frame, 0, 0, id, index, isButton)) << "a window no slot owns";

    POINT menu{};
    ASSERT_TRUE(slots.MenuPoint(&host, 1, menu));
    // The point is the top right corner of the slot's text in the host's client coordinates, not
    // on the screen. Index 3 is one past the last slot and is refused.
    EXPECT_EQ(CPoint(menu), CPoint(Text(1).right, Text(1).top));
    EXPECT_FALSE(slots.MenuPoint(&host, 3, menu));
}

TEST_F(MonitorSlots, AChangeRepaintsOnlyTheChildrenItTouches) {
    CcbMonSlot& slot = slots.GetSlot(0);
    // Validating empties both update regions, so a later GetUpdateRect reports only what the next
    // change invalidated.
    auto settle = [&] {
        slot.m_button.ValidateRect(nullptr);
        slot.m_text.ValidateRect(nullptr);
    };
    settle();
    // Only the colour differs from what the fixture set.
    slot.m_data.Set(true, false, RGB(0, 0, 200), u"A", u"Pressure");
    slot.ApplyChanges();
    EXPECT_TRUE(slot.m_button.GetUpdateRect(nullptr)) << "a colour change repaints the button";
    EXPECT_TRUE(slot.m_text.GetUpdateRect(nullptr)) << "and the text";

    settle();
    slot.m_data.Set(true, false, RGB(0, 0, 200), u"A", u"Force");
    slot.ApplyChanges();
    EXPECT_FALSE(slot.m_button.GetUpdateRect(nullptr));
    EXPECT_TRUE(slot.m_text.GetUpdateRect(nullptr));

    settle();
    slot.m_data.Set(true, false, RGB(0, 0, 200), u"A", u"Force");
    slot.ApplyChanges();
    EXPECT_FALSE(slot.m_button.GetUpdateRect(nullptr) || slot.m_text.GetUpdateRect(nullptr));

    slot.m_data.SetShown(false);
    slot.ApplyChanges();
    // The style bit is read because IsWindowVisible would also depend on the parents.
    EXPECT_FALSE(slot.m_button.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(slot.m_text.IsWindowEnabled());
}

TEST_F(MonitorSlots, CreatingAgainWithFewerKeepsTheFirstSlotsWindows) {
    const HWND first = slots.GetSlot(0).m_button.m_hWnd;
    // Raw handles are kept because the slot object is gone after shrinking, while IsWindow can
    // still be asked about the old handle.
    const HWND dropped = slots.GetSlot(2).m_text.m_hWnd;
    ASSERT_TRUE(slots.Create(2, &host, kFirstButton, kFirstText));
    EXPECT_EQ(slots.GetCount(), 2);
    EXPECT_EQ(slots.GetSlot(0).m_button.m_hWnd, first);
    EXPECT_FALSE(::IsWindow(dropped));
    ASSERT_TRUE(slots.Create(4, &host, kFirstButton, kFirstText));
    EXPECT_EQ(slots.GetSlot(0).m_button.m_hWnd, first);
    EXPECT_EQ(slots.GetSlot(3).m_button.GetDlgCtrlID(), static_cast<int>(kFirstButton + 3));

    CcbMonSlotV orphan;
    EXPECT_FALSE(orphan.Create(2, nullptr, kFirstButton, kFirstText));
    EXPECT_EQ(orphan.GetCount(), 0) << "a failed creation leaves no slots";
}

} // namespace
