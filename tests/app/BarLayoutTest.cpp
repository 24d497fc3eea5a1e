// Where the main frame's bars stand, saved into a document's layout and brought back: through
// the frame's dock state, and through the placement records of layouts that carry none.
#include "tests/app/AppTestSupport.h"

#include "app/CbarStatus.h"
#include "app/bars/CbarBars.h"
#include "app/bars/CbarCtrl.h"
#include "app/bars/CbarDigits.h"
#include "app/bars/CbarKey.h"
#include "app/bars/CbarTool.h"
#include "framework/CaaWins.h"
#include "platform/docview/CDockState.h"

#include <cstdlib>

namespace {

// Puts the main frame's bars somewhere, takes a layout with Saved or fills one with Placement
// records, hands it to Restore and compares dock side, floating corner, size and visibility. A
// layout with a valid m_dockState is restored through that state and its sizing records; with the
// state marked invalid, those sizes are ignored. The fixture's references all reach into the one
// main frame, so a change made through the frame shows in them. Moves are followed by a message
// pump before rectangles are read, since a bar may settle only when waiting messages are handled.
bool Near(const RECT& a, const RECT& b, int pixels = 4) {
    // Each edge is judged alone and the tolerance is inclusive: with 4 pixels, a left edge of 100
    // matches 104 but not 105.
    return std::abs(a.left - b.left) <= pixels && std::abs(a.top - b.top) <= pixels &&
           std::abs(a.right - b.right) <= pixels && std::abs(a.bottom - b.bottom) <= pixels;
}

RECT FloatRect(const CControlBar& bar) {
    // Zeroed first, so the result is defined even if the bar leaves the rectangle untouched.
    RECT r{};
    bar.GetFloatingRect(&r);
    return r;
}

bool OnScreen(const CControlBar& bar) {
    // A docked bar counts as on screen without a look at its rectangle; only floating bars can
    // stray.
    if (!bar.IsFloating())
        return true;
    const RECT r = FloatRect(bar);
    // Only the top left corner is tested, so a bar may hang over the right or bottom edge. On a
    // screen 1920 wide a left of 1919 passes and 1920 fails.
    return r.left >= 0 && r.top >= 0 && r.left < GetScreenWidth() && r.top < GetScreenHeight();
}

class BarLayout : public AppTest {
protected:
    // The frame makes its bars docked around the client area, Key and spacer hidden.
    BarLayout()
        : main(*MakeMainFrame()), tool(main.m_wndToolBar), bars(main.m_wndBars), digits(main.m_wndDigits),
          panel(main.m_wndCtrlBar), key(main.m_wndKeyBar), spacer(main.m_wndUnder) {}
    // Starts from a fresh CaaWins each time, so nothing carries over from an earlier save and
    // tests may edit the result freely.
    CaaWins Saved() {
        CaaWins layout;
        frame->SaveBarLayout(layout);
        return layout;
    }
    void Restore(const CaaWins& layout) {
        frame->RestoreBarLayout(layout);
        // Lets the frame work off what the restore left in the queue, so that callers can check
        // positions right away.
        AfxPumpWaitingMessages();
    }
    // Builds a record by hand for layouts without a dock state. The tests tie side 1 to the left,
    // 3 to the right and 4 to the bottom, while 0 names no side. Visible is set to true here; a
    // test that needs a hidden record changes it afterwards.
    static CaaBar Placement(WindowKind kind, bool floating, int side, RECT dock, RECT floatAt) {
        CaaBar bar;
        bar.m_kind = kind;
        bar.m_visible = true;
        bar.m_floating = floating;
        bar.m_dockSide = side;
        bar.m_rectDock = dock;
        bar.m_rectFloat = floatAt;
        return bar;
    }

    // Must stay ahead of the other references: members are initialised in declaration order, and
    // the rest are bound through this one.
    CMainFrame& main;
    CbarTool& tool;
    CbarBars& bars;
    CbarDigits& digits;
    CbarCtrl& panel;
    CbarKey& key;
    CbarUnder& spacer;
};

TEST_F(BarLayout, SavingWritesTheDockStateBothSizesAndFourPlacementsInOrder) {
    // The three sizes share no figure, so a mix-up of horizontal, vertical and floating size would
    // show below.
    bars.m_szHorz = CSize(300, 90);
    bars.m_szVert = CSize(140, 500);
    bars.m_szFloat = CSize(260, 200);
    frame->FloatControlBar(&digits, CPoint(320, 240), CBRS_ALIGN_TOP);
    frame->ShowControlBar(&panel, FALSE, FALSE);
    AfxPumpWaitingMessages();

    const CaaWins layout = Saved();
    EXPECT_TRUE(layout.m_dockState.m_valid);
    EXPECT_FALSE(layout.m_dockState.m_bars.empty());
    ASSERT_TRUE(layout.m_barSizes.m_valid);
    // Only Bars and Digits have sizing records, against four placement records further down. The
    // size is asserted because the entries are then read by index.
    ASSERT_EQ(layout.m_barSizes.m_bars.size(), 2u);
    const CaaSCBBar& sizes = layout.m_barSizes.m_bars[0];
    EXPECT_EQ(sizes.m_kind, WindowKind::Bars);
    EXPECT_EQ(CSize(sizes.m_szHorz), CSize(300, 90));
    EXPECT_EQ(CSize(sizes.m_szVert), CSize(140, 500));
    EXPECT_EQ(CSize(sizes.m_szFloat), CSize(260, 200));
    EXPECT_EQ(layout.m_barSizes.m_bars[1].m_kind, WindowKind::Digits);

    ASSERT_EQ(layout.m_bars.size(), 4u);
    // The order is part of what is kept: the checks below, and the spacer test, pick records by
    // position.
    const WindowKind kinds[] = {WindowKind::ControlPanel, WindowKind::Bars, WindowKind::Digits,
                                WindowKind::Spacer};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layout.m_bars[i].m_kind, kinds[i]);
    const CaaBar& panelRecord = layout.m_bars[0];
    EXPECT_FALSE(panelRecord.m_visible);
    EXPECT_FALSE(panelRecord.m_floating);
    // Hiding the panel does not lose its side; the record still names the left.
    EXPECT_EQ(panelRecord.m_dockSide, 1);
    const CaaBar& barsRecord = layout.m_bars[1];
    EXPECT_TRUE(barsRecord.m_visible);
    EXPECT_EQ(barsRecord.m_dockSide, 3);
    const CaaBar& digitsRecord = layout.m_bars[2];
    EXPECT_TRUE(digitsRecord.m_floating);
    EXPECT_EQ(digitsRecord.m_dockSide, 4) << "where it was docked last";
    // No tolerance here: the bar has not moved since the save, so the record must match its live
    // rectangle exactly.
    EXPECT_TRUE(Near(digitsRecord.m_rectFloat, FloatRect(digits), 0));
    const CaaBar& spacerRecord = layout.m_bars[3];
    EXPECT_FALSE(spacerRecord.m_visible);
    EXPECT_EQ(spacerRecord.m_dockSide, 0) << "the spacer never docks";
    for (const CaaBar& record : layout.m_bars)
        for (int reserved : record.m_reserved)
            EXPECT_EQ(reserved, 0);

    EXPECT_EQ(layout.m_screenWidth, GetScreenWidth());
    EXPECT_EQ(layout.m_screenHeight, GetScreenHeight());
    EXPECT_EQ(layout.m_workWidth, GetFullScreenWidth());
    EXPECT_EQ(layout.m_workHeight, GetFullScreenHeight());
}

TEST_F(BarLayout, ADocumentReopensWithItsBarsWhereTheyWereSaved) {
    app.DocServices().SetDocumentMode(CjeDocMode::Sensing);
    app.OnFileNew();
    ASSERT_NE(GetCurrentDocument(), nullptr);

    bars.m_szVert = CSize(150, 420);
    digits.m_szFloat = CSize(330, 120);
    frame->DockControlBar(&bars, AFX_IDW_DOCKBAR_LEFT);
    frame->FloatControlBar(&digits, CPoint(400, 300), CBRS_ALIGN_TOP);
    frame->ShowControlBar(&panel, FALSE, FALSE);
    AfxPumpWaitingMessages();
    // Measured before the save, because the bar is docked elsewhere before the document is opened
    // again.
    const RECT digitsAt = FloatRect(digits);
    const std::u16string path = File("bars.jsm");
    ASSERT_TRUE(GetCurrentDocument()->OnSaveDocument(path.c_str()));

    // Everything elsewhere, then the document again.
    frame->DockControlBar(&bars, AFX_IDW_DOCKBAR_RIGHT);
    frame->DockControlBar(&digits, AFX_IDW_DOCKBAR_TOP);
    frame->ShowControlBar(&panel, TRUE, FALSE);
    // Differs from the saved 150 by 420 in both figures, so the final checks pass only if the open
    // brings the sizes back.
    bars.m_szVert = CSize(90, 90);
    digits.m_szFloat = CSize(90, 90);
    AfxPumpWaitingMessages();
    boxAnswers = {IDNO};
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    AfxPumpWaitingMessages();

    EXPECT_EQ(bars.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
    ASSERT_TRUE(digits.IsFloating());
    EXPECT_TRUE(Near(FloatRect(digits), digitsAt)) << FloatRect(digits).left << "," << FloatRect(digits).top;
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(bars.m_szVert, CSize(150, 420));
    EXPECT_EQ(digits.m_szFloat, CSize(330, 120));
    // The tool bar was never moved and serves as the control: restoring the others must not push
    // it off the top.
    EXPECT_EQ(tool.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);
}

TEST_F(BarLayout, PlacementRecordsMoveBarsButNeverShowOrHideThem) {
    frame->ShowControlBar(&panel, FALSE, FALSE);
    AfxPumpWaitingMessages();
    CaaWins layout;
    layout.m_bars = {
        Placement(WindowKind::ControlPanel, false, 3, RECT{}, RECT{}),            // hidden panel to the right
        Placement(WindowKind::Bars, true, 1, RECT{}, RECT{250, 180, 400, 300}),   // Bars floats at B's corner
        Placement(WindowKind::Digits, false, 0, RECT{}, RECT{}),                  // side 0: Digits stays
        Placement(WindowKind::Graph, true, 0, RECT{}, RECT{10, 10, 20, 20}),      // not a bar of ours
        Placement(WindowKind::Spacer, true, 0, RECT{}, RECT{600, 600, 700, 700}), // the spacer floats not
    };
    // Both records contradict the bars' present state: the panel is hidden but recorded as
    // visible, Bars is shown but recorded as hidden. A restore that obeyed the flag would fail on
    // either.
    layout.m_bars[0].m_visible = true;
    layout.m_bars[1].m_visible = false;
    Restore(layout);

    EXPECT_EQ(panel.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);
    EXPECT_FALSE(panel.IsVisible()) << "a hidden bar stays hidden";
    ASSERT_TRUE(bars.IsFloating());
    // Only the corner of the recorded rectangle, 250 and 180, is held to; its width and height are
    // not checked.
    EXPECT_EQ(FloatRect(bars).left, 250);
    EXPECT_EQ(FloatRect(bars).top, 180);
    EXPECT_TRUE(bars.IsVisible()) << "a shown bar stays shown";
    EXPECT_EQ(digits.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_TRUE(digits.IsVisible());
    // Its record says visible and floating, yet the spacer must stay as the frame made it.
    EXPECT_FALSE(spacer.IsVisible());
    EXPECT_FALSE(key.IsVisible());
    EXPECT_EQ(tool.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);
}

TEST_F(BarLayout, SizingRecordsApplyBeforeTheDockStateAndOnlyForBarsAndDigits) {
    // Taken from the live frame so that the dock state is valid; without one the sizing records
    // would not be applied.
    CaaWins layout = Saved();
    auto sized = [](WindowKind kind, SIZE horz, SIZE vert, SIZE floating) {
        CaaSCBBar record;
        record.m_kind = kind;
        record.m_szHorz = horz;
        record.m_szVert = vert;
        record.m_szFloat = floating;
        return record;
    };
    layout.m_barSizes.m_bars = {
        sized(WindowKind::Bars, {310, 80}, {120, 410}, {250, 150}),
        sized(WindowKind::Digits, {-5, 80}, {120, 410}, {250, 150}), // damaged: left as it is
        sized(WindowKind::Spacer, {1, 1}, {1, 1}, {1, 1})};
    // Read before the restore. A single negative width in the Digits record is enough to have it
    // refused, so this value must come through unchanged.
    const CSize digitsBefore = digits.m_szHorz;
    Restore(layout);
    EXPECT_EQ(bars.m_szHorz, CSize(310, 80));
    EXPECT_EQ(bars.m_szVert, CSize(120, 410));
    EXPECT_EQ(bars.m_szFloat, CSize(250, 150));
    EXPECT_EQ(digits.m_szHorz, digitsBefore);

    // Without a dock state the sizes are not the layout's to give.
    layout.m_dockState.m_valid = false;
    layout.m_barSizes.m_bars = {sized(WindowKind::Bars, {99, 99}, {99, 99}, {99, 99})};
    Restore(layout);
    // Still the 310 by 80 of the first restore, not the 99 by 99 just offered.
    EXPECT_EQ(bars.m_szHorz, CSize(310, 80));
}

TEST_F(BarLayout, TheSpacerKeepsItsVisibilityAndSizeEitherWay) {
    frame->ShowControlBar(&spacer, TRUE, FALSE);
    AfxPumpWaitingMessages();
    RECT before;
    spacer.GetWindowRect(&before);
    CaaWins withState = Saved();
    // A state in which the spacer was hidden, and records that say so.
    for (CaaMFCBar& record : withState.m_dockState.m_bars)
        if (record.m_barId == static_cast<int>(CbarUnder::kBarId))
            record.m_visible = false;
    // Index 3 is the spacer in the saved order of panel, Bars, Digits, spacer.
    withState.m_bars[3].m_visible = false;
    // Copied after the edits, so both layouts call the spacer hidden and differ only in whether
    // the dock state is valid. The loop thus takes each restore route once.
    CaaWins withoutState = withState;
    withoutState.m_dockState.m_valid = false;
    for (const CaaWins* layout : {&withState, &withoutState}) {
        Restore(*layout);
        EXPECT_TRUE(spacer.IsVisible());
        RECT after;
        spacer.GetWindowRect(&after);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    }
    // The opposite case: a spacer hidden by hand must not be brought up by a restore.
    frame->ShowControlBar(&spacer, FALSE, FALSE);
    Restore(withState);
    EXPECT_FALSE(spacer.IsVisible());
}

TEST_F(BarLayout, ALayoutFromAScreenOfHalfTheSizeFloatsBarsTwiceAsFarOut) {
    frame->FloatControlBar(&digits, CPoint(200, 150), CBRS_ALIGN_TOP);
    AfxPumpWaitingMessages();
    CaaWins layout = Saved();
    // As if taken on a screen half as wide and half as high, with the bar at (100, 75).
    layout.m_dockState.m_screen = SIZE{GetScreenWidth() / 2, GetScreenHeight() / 2};
    // Position scales by present screen over saved screen: at 1920 wide the saved width is 960, so
    // 100 becomes 100 * 1920 / 960 = 200, and 75 likewise becomes 150.
    for (CaaMFCBar& record : layout.m_dockState.m_bars)
        if (record.m_barId == static_cast<int>(CbarDigits::kBarId))
            record.m_pointPos = POINT{100, 75};
    // Docked first, so that a floating bar afterwards can only be the layout's doing.
    frame->DockControlBar(&digits, AFX_IDW_DOCKBAR_BOTTOM);
    Restore(layout);
    ASSERT_TRUE(digits.IsFloating());
    // Right and bottom are taken from the bar itself, which leaves only the corner under test. The
    // 2 pixels allow for rounding, as halving an odd screen size drops a remainder.
    EXPECT_TRUE(
        Near(FloatRect(digits), RECT{200, 150, FloatRect(digits).right, FloatRect(digits).bottom}, 2));
}

TEST_F(BarLayout, ADamagedLayoutLeavesEveryBarOnScreen) {
    // Its width would be 4000000000, beyond a signed 32-bit integer, so plain subtraction of the
    // edges would overflow.
    const RECT huge{-2000000000, -2000000000, 2000000000, 2000000000};
    CaaWins records;
    // Mixes unknown sides (77 and -3), a floating position far off the screen and stored kinds -1
    // and 1000.
    records.m_bars = {Placement(WindowKind::ControlPanel, false, 77, huge, huge),
                      Placement(WindowKind::Bars, true, -3, huge, huge),
                      Placement(WindowKind::Digits, true, 2, huge, RECT{90000, 90000, 90100, 90100}),
                      Placement(WindowKindOfStored(-1), true, 1, huge, huge),
                      Placement(WindowKindOfStored(1000), false, 2, huge, huge)};
    Restore(records);
    EXPECT_EQ(panel.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT) << "an unknown side leaves the bar";
    for (const CControlBar* bar : std::initializer_list<const CControlBar*>{&tool, &bars, &digits, &panel})
        EXPECT_TRUE(OnScreen(*bar)) << bar->GetDlgCtrlID() << " at " << FloatRect(*bar).left << ","
                                    << FloatRect(*bar).top;

    CaaWins state = Saved();
    // Now the same through the dock state: Bars is made to float at a point far to the left and
    // far below.
    for (CaaMFCBar& record : state.m_dockState.m_bars)
        if (record.m_barId == static_cast<int>(CbarBars::kBarId)) {
            record.m_floating = true;
            record.m_pointPos = POINT{-400000, 700000};
        }
    // The saved screen equals the present one, so scaling leaves the bad position as it is and the
    // restore itself must bring the bar back.
    state.m_dockState.m_screen = SIZE{GetScreenWidth(), GetScreenHeight()};
    Restore(state);
    // The bar must still float: docking it instead would satisfy OnScreen without testing the
    // position.
    ASSERT_TRUE(bars.IsFloating());
    EXPECT_TRUE(OnScreen(bars)) << FloatRect(bars).left << "," << FloatRect(bars).top;
}

} // namespace
