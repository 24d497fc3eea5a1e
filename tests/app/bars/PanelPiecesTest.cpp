// The dialog-bar base: changes reach a control only when its state differs, a bar's
// visibility relays out the frame, framed groups place and paint their parts, the spin draws
// its arrows, and the idle pass reaches controls the program put in place of template ones.
#include "app/bars/CbarPanel.h"
#include "app/bars/CbarPlinth.h"
#include "app/bars/CbarSpin.h"
#include "framework/CaaOwnerDrawButton.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/bars/BarTestSupport.h"

namespace panel_pieces_test {

namespace {

// Builds a dialog bar from a template in memory, puts it on a frame that counts its layouts, and
// checks the bar's pieces against real child windows. Tests bind or replace the template's items
// by id, then change text, state or a record and look at messages, rectangles, update regions and
// styles. A record's setters mark what changed, and a plinth's FlushUpdates applies the marks and
// clears them. The record and the spin are tested without the bar, the spin's arrows by reading
// pixels from a canvas.
constexpr UINT kButton = 100;
constexpr UINT kHead = 201;
constexpr UINT kTail = 202;
constexpr UINT kLoneHead = 203;
constexpr UINT kUnboundTail = 204;

class PanelPieces : public AppTest {
protected:
    PanelPieces() : tmpl(200, 120) {
        tmpl.Add(u"BUTTON", u"Go", kButton, 4, 4, 40, 14);
        tmpl.Add(u"BUTTON", u"", kHead, 4, 30, 80, 12);
        tmpl.Add(u"BUTTON", u"", kTail, 4, 42, 80, 12);
        // The second column has its own head and tail items, so a plinth bound to the head alone
        // can be checked against a tail item that nobody binds.
        tmpl.Add(u"BUTTON", u"", kLoneHead, 100, 30, 80, 12);
        tmpl.Add(u"BUTTON", u"", kUnboundTail, 100, 42, 80, 12);
        app.m_pMainWnd = &frame;
        EXPECT_TRUE(bar.CreateIndirect(&frame, tmpl.Get(), WS_CHILD | WS_VISIBLE | CBRS_LEFT, 23));
        frame.ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
    }
    ~PanelPieces() override {
        // The application must not keep a pointer to the frame, which is destroyed with the
        // fixture's members.
        app.m_pMainWnd = nullptr;
        bar.DestroyWindow();
    }
    TemplateInCode tmpl;
    CountingFrame frame;
    CbarPanel bar;
};

TEST_F(PanelPieces, ControlsHearOnlyOfRealChanges) {
    SpyWnd spy;
    ASSERT_TRUE(ReplaceDlgItem(spy, kButton, &bar));
    // Drops whatever the replacement itself sent, so the counts below cover only the calls under
    // test.
    spy.Reset();

    // "Go" is the text the template gave this button, so nothing differs.
    bar.SyncItemText(kButton, u"Go");
    CbarPanel::ShowEnable(&spy, true, true);
    bar.ShowEnableItem(kButton, true, true);
    EXPECT_EQ(spy.Changes(), 0) << "the same text and state send nothing";

    bar.SyncItemText(kButton, u"Stop");
    EXPECT_EQ(spy.Count(WM_SETTEXT), 1);
    EXPECT_EQ(spy.GetWindowText(), u"Stop");
    bar.SyncItemText(4242, u"nobody"); // no such item: nothing happens
    // A null window is accepted, just as an id without a control is.
    CbarPanel::ShowEnable(nullptr, true, true);

    // Hidden and disabled, then asked to show and enable: shown without the focus.
    CbarPanel::ShowEnable(&spy, false, false);
    EXPECT_FALSE(spy.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(spy.IsWindowEnabled());
    CWnd* focus = CWnd::GetFocus();
    CbarPanel::ShowEnable(&spy, true, true);
    EXPECT_TRUE(spy.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(spy.IsWindowEnabled());
    EXPECT_EQ(CWnd::GetFocus(), focus);
}

TEST_F(PanelPieces, ShowingOrHidingTheBarRelaysOutTheFrameAndMovingDoesNot) {
    // Showing the frame in the fixture may already have caused layouts, so counting restarts here.
    // Hiding gives 1 and showing gives 2; the repeated ShowBar and the move must leave it at 2.
    frame.layouts = 0;
    bar.ShowWindow(SW_HIDE);
    EXPECT_EQ(frame.layouts, 1);
    bar.ShowBar();
    EXPECT_EQ(frame.layouts, 2);
    bar.ShowBar(); // already shown
    bar.MoveWindow(5, 5, 300, 200);
    EXPECT_EQ(frame.layouts, 2);
}

TEST_F(PanelPieces, PlinthsStackHeadAndTailAsWideAsTheBand) {
    const CRect headTemplate = bar.GetItemRect(kHead);
    const CRect tailTemplate = bar.GetItemRect(kTail);
    CbarPlinth both;
    both.Bind(&bar, kHead, kTail);
    CRect inner = headTemplate;
    inner.DeflateRect(2, 2);
    EXPECT_EQ(ChildRect(bar, both.Head()), inner) << "2 pixels inside the template's rectangle";
    inner = tailTemplate;
    inner.DeflateRect(2, 2);
    EXPECT_EQ(ChildRect(bar, both.Tail()), inner);

    // The band starts empty, with top and bottom both 100. Left and right set the width, while
    // PlaceBelow moves bottom down past what it placed, so the same band can be passed on to the
    // next group.
    RECT band{10, 100, 150, 100};
    both.PlaceBelow(band);
    const CRect head = both.HeadOuter();
    const CRect tail = both.TailOuter();
    EXPECT_EQ(head, CRect(10, 100, 150, 100 + headTemplate.Height()));
    EXPECT_EQ(tail, CRect(10, head.bottom, 150, head.bottom + tailTemplate.Height())) << "no gap";
    EXPECT_EQ(band.bottom, tail.bottom);
    // The control sits 2 pixels inside its frame on each side: 10 to 150 outside becomes 12 to 148
    // inside.
    EXPECT_EQ(ChildRect(bar, both.Head()), CRect(12, 102, 148, head.bottom - 2));
    EXPECT_EQ(ChildRect(bar, both.Tail()), CRect(12, head.bottom + 2, 148, tail.bottom - 2));

    // The inset keeps the frame and narrows the head inside it.
    both.SetHeadInset(20);
    EXPECT_EQ(both.HeadOuter(), head);
    // The inset comes off the right edge only: 148 less 20 is 128.
    EXPECT_EQ(ChildRect(bar, both.Head()).right, 128);

    // Without a tail only the head is placed and painted; the tail's item stays as it was.
    CbarPlinth lone;
    const CRect untouched = bar.GetItemRect(kUnboundTail);
    // A tail id of -1 binds no tail.
    lone.Bind(&bar, kLoneHead, -1);
    RECT second{10, 200, 150, 200};
    lone.PlaceBelow(second);
    EXPECT_EQ(second.bottom, lone.HeadOuter().bottom);
    EXPECT_EQ(bar.GetItemRect(kUnboundTail), untouched);
    EXPECT_FALSE(lone.HasTail());

    BarCanvas canvas(300, 300);
    lone.PaintFrames(&canvas.dc);
    const CRect outer = lone.HeadOuter();
    // The frame is a black line with a white one just inside it. Right and bottom of a RECT are
    // exclusive, so the last frame pixel is at minus one.
    EXPECT_EQ(canvas.At(outer.left, outer.top), kPanelBlack);
    EXPECT_EQ(canvas.At(outer.left + 1, outer.top + 1), kPanelWhite);
    EXPECT_EQ(canvas.At(outer.right - 1, outer.bottom - 1), kPanelBlack);
    EXPECT_EQ(canvas.Count(CRect(0, outer.bottom, 300, 300), kPanelBlack), 0) << "no tail frame";

    // There is no flush here: PaintFrames looks at the record itself, so the frame disappears even
    // before the windows are updated.
    lone.m_data.SetShown(false);
    BarCanvas hidden(300, 300);
    lone.PaintFrames(&hidden.dc);
    EXPECT_EQ(hidden.Count(CRect(0, 0, 300, 300), kPanelBlack), 0) << "a hidden group paints no frame";
}

TEST_F(PanelPieces, PlinthFlushAppliesWhatIsMarkedAndClearsIt) {
    CbarPlinth both;
    both.Bind(&bar, kHead, kTail);
    // Pending paints are pumped and the rest validated, so the update regions checked below come
    // from the flush alone.
    AfxPumpWaitingMessages();
    both.Head().ValidateRect(nullptr);
    both.Tail().ValidateRect(nullptr);

    // The value text belongs to the tail only, so the head must not be repainted.
    both.m_data.SetValueText(u"12.5");
    both.FlushUpdates();
    EXPECT_FALSE(both.Head().GetUpdateRect(nullptr));
    EXPECT_TRUE(both.Tail().GetUpdateRect(nullptr));
    EXPECT_FALSE(both.m_data.IsDirty());

    both.m_data.SetShown(false);
    both.FlushUpdates();
    EXPECT_FALSE(both.Head().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(both.Tail().IsWindowEnabled());
    EXPECT_FALSE(both.m_data.IsDirty());
}

TEST_F(PanelPieces, IdlePassReachesATemplateButtonReplacedByADrawnOne) {
    CaaOwnerDrawButton drawn;
    // Subclassing attaches the drawn button to the window the template created, keeping its id, so
    // the idle pass has to find it under that id.
    ASSERT_TRUE(drawn.SubclassDlgItem(kButton, &bar));
    ASSERT_TRUE(drawn.IsWindowEnabled());
    // TRUE asks for controls without a command handler to be disabled.
    bar.OnUpdateCmdUI(&frame, TRUE); // nobody handles the button's command
    EXPECT_FALSE(drawn.IsWindowEnabled());
}

TEST(PanelRecord, SettersMarkOnlyWhatChanged) {
    struct Case {
        const char* what;
        void (*change)(CbarHTData&);
        // The dirty flags expected after the change.
        bool head, value, shown;
    };
    // Each case but the first departs in one property from the baseline set in the loop. Colour
    // and active state mark head and value together, while a text marks only its own part, and
    // visibility has a flag of its own.
    const Case cases[] = {
        {"nothing", [](CbarHTData& d) { d.Set(false, false, 0, u"A", u"1"); }, false, false, false},
        {"colour", [](CbarHTData& d) { d.Set(false, false, 0xFF, u"A", u"1"); }, true, true, false},
        {"active", [](CbarHTData& d) { d.Set(true, false, 0, u"A", u"1"); }, true, true, false},
        {"value text", [](CbarHTData& d) { d.Set(false, false, 0, u"A", u"2"); }, false, true, false},
        {"numeric", [](CbarHTData& d) { d.Set(false, true, 0, u"A", u"1"); }, false, true, false},
        {"decimals", [](CbarHTData& d) { d.SetFormat(3, u"", u""); }, false, true, false},
        {"name", [](CbarHTData& d) { d.SetFormat(0, u"Volts", u""); }, false, true, false},
        {"units", [](CbarHTData& d) { d.SetFormat(0, u"", u"V"); }, false, true, false},
        {"head text", [](CbarHTData& d) { d.Set(false, false, 0, u"B", u"1"); }, true, false, false},
        {"head alone", [](CbarHTData& d) { d.SetHeadText(u"B"); }, true, false, false},
        {"value alone", [](CbarHTData& d) { d.SetValueText(u"2"); }, false, true, false},
        {"shown", [](CbarHTData& d) { d.SetShown(false); }, false, false, true},
    };
    for (const Case& c : cases) {
        CbarHTData data;
        data.Set(false, false, 0, u"A", u"1");
        // The baseline Set leaves marks of its own; without clearing them the "nothing" case could
        // not be told from a change.
        data.ClearDirty();
        c.change(data);
        EXPECT_EQ(data.headDirty, c.head) << c.what;
        EXPECT_EQ(data.valueDirty, c.value) << c.what;
        EXPECT_EQ(data.shownDirty, c.shown) << c.what;
    }
}

// The black rows of one triangle, top to bottom, as (first x, width).
std::vector<std::pair<int, int>> Rows(const BarCanvas& canvas, const RECT& area) {
    std::vector<std::pair<int, int>> rows;
    for (int y = area.top; y < area.bottom; ++y) {
        int first = -1, width = 0;
        for (int x = area.left; x < area.right; ++x)
            if (canvas.At(x, y) == kPanelBlack) {
                if (first < 0)
                    first = x;
                ++width;
            }
        // Rows without black are left out, so indexes count the arrow's rows and not canvas rows.
        // The vertical position is lost, which is why the pressed arrow's shift down is measured
        // separately.
        if (width)
            rows.emplace_back(first, width);
    }
    return rows;
}

TEST(PanelSpin, ArrowsNarrowTowardsTheirTipsAndMoveWhenPressed) {
    const RECT client{0, 0, 15, 24};
    const RECT upper{0, 0, 15, 12};
    const RECT lower{0, 12, 15, 24};
    BarCanvas rest(15, 24);
    CbarSpin::Paint(&rest.dc, client, false, false);
    EXPECT_EQ(rest.At(0, 0), kPanelDarkFace);
    const auto up = Rows(rest, upper);
    const auto down = Rows(rest, lower);
    // With fewer rows the loop below would compare almost nothing and still pass.
    ASSERT_GE(up.size(), 3u);
    ASSERT_EQ(up.size(), down.size());
    for (std::size_t k = 1; k < up.size(); ++k) {
        // The upper arrow's base is its last row, the lower one's its first.
        EXPECT_EQ(up[k - 1].second, up[k].second - 2) << "row " << k;
        EXPECT_EQ(up[k - 1].first, up[k].first + 1);
        EXPECT_EQ(down[k].second, down[k - 1].second - 2);
    }
    EXPECT_EQ(up.back().second % 2, 1) << "an odd base has a one-pixel tip";

    // A step up (negative) presses the upper arrow: one pixel right and lower.
    CbarSpin spin;
    NMUPDOWN step{};
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = -1;
    LRESULT result = 0;
    // MFC reflects a control's notification back to it through OnChildNotify, so calling it
    // directly stands for a click without a parent window. Returning FALSE leaves the notification
    // for the parent to handle as well.
    EXPECT_FALSE(spin.OnChildNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step), &result));
    EXPECT_TRUE(spin.m_upperPressed);
    EXPECT_FALSE(spin.m_lowerPressed);
    BarCanvas pressed(15, 24);
    CbarSpin::Paint(&pressed.dc, client, spin.m_upperPressed, spin.m_lowerPressed);
    const auto moved = Rows(pressed, upper);
    ASSERT_EQ(moved.size(), up.size());
    EXPECT_EQ(moved.front().first, up.front().first + 1);
    int firstRow = -1, movedRow = -1;
    // Finds the topmost black row of the upper half in both pictures and stops once both are
    // known.
    for (int y = 0; y < 12 && (firstRow < 0 || movedRow < 0); ++y) {
        for (int x = 0; x < 15; ++x) {
            if (firstRow < 0 && rest.At(x, y) == kPanelBlack)
                firstRow = y;
            if (movedRow < 0 && pressed.At(x, y) == kPanelBlack)
                movedRow = y;
        }
    }
    EXPECT_EQ(movedRow, firstRow + 1);
    EXPECT_EQ(Rows(pressed, lower), down) << "the other arrow stays";

    // A step of zero releases both arrows.
    step.iDelta = 0;
    spin.OnChildNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step), &result);
    EXPECT_FALSE(spin.m_upperPressed || spin.m_lowerPressed);

    BarCanvas erased(15, 24);
    // Returning TRUE tells Windows the background is done. The canvas must stay white in all 15 *
    // 24 = 360 pixels, since Paint fills the face itself.
    EXPECT_TRUE(spin.OnEraseBkgnd(&erased.dc));
    EXPECT_EQ(erased.Count(client, RGB(255, 255, 255)), 15 * 24) << "erasing draws nothing";
}

} // namespace

} // namespace panel_pieces_test
