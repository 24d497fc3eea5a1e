// The control panel on a frame with a document of a few channels: its layout, the rows'
// decimal alignment, the texts it gives the frame, right clicks, the cursor and recording
// buttons, and refreshes that change nothing touching nothing.
#include "app/bars/CbarCtrl.h"
#include "framework/CaaSharedFont.h"
#include "platform/windows/CMenu.h"
#include "platform/windows/CPaintDC.h"
#include "resources/resource.h"
#include "tests/app/bars/PanelDocFixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Puts the bar on the frame with three channels, so rows 0 to 2 are filled and the other five are
// empty. The order of setup counts: the panel part is refreshed from the document first, and the
// bar then copies its texts and states from that part. Tests repeat this pattern, changing the
// document or logger and then refreshing, because a changed field doesn't reach the controls by
// itself.
class ControlPanel : public PanelDocFixture {
protected:
    ControlPanel() : link(bar, seams.services) {
        AddChannels(3);
        EXPECT_TRUE(bar.Create(&frame));
        frame.ShowWindow(SW_SHOW);
        Panel().RefreshAll();
        bar.RefreshFromPanel();
        AfxPumpWaitingMessages();
    }
    // Destroys the bar's window here, while the frame in the base fixture still exists.
    ~ControlPanel() override { bar.DestroyWindow(); }
    CRect Item(UINT id) { return bar.GetItemRect(id); }
    // Reads the control's own style bit, so a hidden parent makes no difference. A missing control
    // also gives false, which is why the visibility test checks separately that hidden ones exist.
    bool Shown(UINT id) {
        CWnd* item = bar.GetDlgItem(static_cast<int>(id));
        return item && (item->GetStyle() & WS_VISIBLE);
    }

    // Has to stand before link, which is built from it: members are constructed in the order of
    // their declaration.
    CbarCtrl bar{site};
    PanelFrameBars<CbarCtrl> link;
};

TEST_F(ControlPanel, RowsStackUnderTheHeaderWithTheGroupsBelowAndTheBarFitsThem) {
    const CRect header = bar.GetHeader().HeadOuter();
    EXPECT_EQ(header.left, 4);
    // Each row starts where the one above ends, the first at the header's bottom edge. The value
    // begins 2 to the right of its button and ends 2 short of the header's right edge. The last
    // row's value is also 2 shorter than its button.
    for (int row = 0; row < CbarCtrl::kRows; ++row) {
        const CRect button = ChildRect(bar, bar.GetRow(row).m_button);
        const CRect value = ChildRect(bar, bar.GetRow(row).m_text);
        EXPECT_EQ(button.left, 4) << row;
        EXPECT_EQ(value.left, button.right + 2) << row;
        EXPECT_EQ(value.top, button.top) << row;
        EXPECT_EQ(button.top, row == 0 ? header.bottom : ChildRect(bar, bar.GetRow(row - 1).m_button).bottom);
        EXPECT_EQ(value.bottom, button.bottom - (row == CbarCtrl::kRows - 1 ? 2 : 0)) << row;
        EXPECT_EQ(header.right, value.right + 2) << row;
    }
    const CRect lastButton = ChildRect(bar, bar.GetRow(7).m_button);
    const CRect y = bar.GetYGroup().HeadOuter();
    const CRect x = bar.GetXGroup().HeadOuter();
    EXPECT_EQ(y.top, lastButton.bottom + 3);
    EXPECT_EQ(x.top, bar.GetYGroup().TailOuter().bottom + 3);
    // The points just pair the left and right edges, so one comparison covers both.
    EXPECT_EQ(CPoint(x.left, x.right), CPoint(header.left, header.right));

    // The spin inside the header's right end, the head's text area narrowed by it.
    const CRect spin = Item(IDC_PANEL_SPIN);
    EXPECT_EQ(spin.right, header.right - 2);
    EXPECT_EQ(spin.top, header.top + 2);
    EXPECT_EQ(ChildRect(bar, bar.GetHeader().Head()).right, spin.left);

    // Cursor row: nudges at both ends, hide and show on one spot between them.
    EXPECT_EQ(Item(IDC_PANEL_NUDGE_LEFT).left, 4);
    EXPECT_EQ(Item(IDC_PANEL_NUDGE_RIGHT).right, header.right);
    EXPECT_EQ(Item(IDC_PANEL_HIDE_CURSOR), Item(IDC_PANEL_SHOW_CURSOR));
    EXPECT_LT(Item(IDC_PANEL_NUDGE_LEFT).right, Item(IDC_PANEL_SHOW_CURSOR).left);

    // The bar ends where the X tail and Quick help end, plus the tail's left offset: the size
    // the frame docks it at.
    const CRect tail = ChildRect(bar, bar.GetXGroup().Tail());
    // The tail's left offset is used again as the margin on the right and at the bottom. A tail
    // from 6 to 150 would give a width of 156.
    EXPECT_EQ(bar.m_sizeDefault.cx, tail.right + tail.left);
    EXPECT_EQ(bar.m_sizeDefault.cy, Item(IDC_PANEL_QUICK_HELP).bottom + tail.left);
    EXPECT_GT(Item(IDC_PANEL_QUICK_HELP).top, x.bottom);
}

TEST_F(ControlPanel, OnlyTheControlsMeantForUsersShow) {
    for (UINT id : {IDC_PANEL_NUDGE_LEFT, IDC_PANEL_NUDGE_RIGHT, IDC_PANEL_SHOW_CURSOR, IDC_PANEL_SPIN,
                    IDC_PANEL_ANALYSIS_HEAD, IDC_PANEL_ROW0_BUTTON, IDC_PANEL_ROW7_VALUE, IDC_PANEL_Y_HEAD,
                    IDC_PANEL_X_TAIL, IDC_PANEL_QUICK_HELP})
        EXPECT_TRUE(Shown(id)) << id;
    for (UINT id :
         {IDC_PANEL_HIDE_CURSOR, IDC_PANEL_START, IDC_PANEL_STOP, IDC_PANEL_TEST, IDC_PANEL_STORE,
          IDC_PANEL_PAUSE, IDC_PANEL_MOVE, IDC_PANEL_HIDE, IDC_PANEL_SHOW, IDC_PANEL_READY,
          IDC_PANEL_READY_LABEL, IDC_PANEL_READY_LAMP, IDC_PANEL_LOGGING_LABEL, IDC_PANEL_LOGGING_LAMP,
          IDC_PANEL_SIGNAL_LABEL, IDC_PANEL_SIGNAL_BASE, IDC_PANEL_SIGNAL_SENSE, IDC_PANEL_WELCOME}) {
        // These controls are hidden, not left out, so code that looks one up by its id still finds
        // it.
        EXPECT_NE(bar.GetDlgItem(static_cast<int>(id)), nullptr) << id << " keeps its id";
        EXPECT_FALSE(Shown(id)) << id;
    }
    // The channels' rows carry their symbols and names; rows past the last channel are empty.
    EXPECT_EQ(bar.GetRow(0).m_data.headText, u"A0");
    EXPECT_EQ(bar.GetRow(2).m_data.valueText, u"v2");
    // Three channels fill rows 0 to 2, so row 5 must have no symbol.
    EXPECT_TRUE(bar.GetRow(5).m_data.headText.empty());
}

TEST_F(ControlPanel, CursorsShownSwapTheShowButtonForTheHideButtonOnOneSpot) {
    // The flag is set straight in the cursor's position, and the buttons swap at the refresh that
    // follows, not at the assignment.
    Cursor().position.ctrlKey = true;
    bar.RefreshFromPanel();
    EXPECT_TRUE(Shown(IDC_PANEL_HIDE_CURSOR));
    EXPECT_FALSE(Shown(IDC_PANEL_SHOW_CURSOR));
    Cursor().position.ctrlKey = false;
    bar.RefreshFromPanel();
    EXPECT_FALSE(Shown(IDC_PANEL_HIDE_CURSOR));
    EXPECT_TRUE(Shown(IDC_PANEL_SHOW_CURSOR));
}

TEST_F(ControlPanel, RecordingButtonsShowWhileTheLoggerCanUseThem) {
    // The QueryLogger flags are static, while stop is read from the logger object itself. Both are
    // picked up by the next RefreshFromPanel.
    QueryLogger::canStart = true;
    bar.RefreshFromPanel();
    EXPECT_TRUE(Shown(IDC_PANEL_START));
    EXPECT_TRUE(bar.GetDlgItem(IDC_PANEL_START)->IsWindowEnabled());
    EXPECT_FALSE(Shown(IDC_PANEL_TEST) || Shown(IDC_PANEL_STORE) || Shown(IDC_PANEL_STOP));

    QueryLogger::canStart = false;
    QueryLogger::canTest = QueryLogger::canStep = true;
    Logger().m_stopEnabled = true;
    bar.RefreshFromPanel();
    EXPECT_FALSE(Shown(IDC_PANEL_START));
    EXPECT_TRUE(Shown(IDC_PANEL_TEST) && Shown(IDC_PANEL_STORE) && Shown(IDC_PANEL_STOP));
    // These stay hidden even while test, store and stop are available together.
    for (UINT id : {IDC_PANEL_PAUSE, IDC_PANEL_MOVE, IDC_PANEL_HIDE, IDC_PANEL_SHOW, IDC_PANEL_READY})
        EXPECT_FALSE(Shown(id)) << id;

    // The row of recording buttons stands between the cursor groups and Quick help.
    EXPECT_GT(Item(IDC_PANEL_START).top, bar.GetXGroup().TailOuter().bottom);
    EXPECT_LT(Item(IDC_PANEL_STORE).bottom, Item(IDC_PANEL_QUICK_HELP).top);
}

// However many recording buttons show, each stands whole inside the bar beside the others,
// none a sliver at its edge: an idle sensing document shows three.
TEST_F(ControlPanel, EveryShownRecordingButtonStandsWholeInsideTheBar) {
    CRect client;
    // Taken once, before the buttons change, so each set must fit the width the bar already has.
    bar.GetClientRect(&client);
    const struct {
        bool start, test, store, stop;
    } cases[] = {{true, true, true, false}, {false, true, true, true}, {true, false, false, false}};
    for (const auto& c : cases) {
        QueryLogger::canStart = c.start;
        QueryLogger::canTest = c.test;
        QueryLogger::canStep = c.store;
        Logger().m_stopEnabled = c.stop;
        bar.RefreshFromPanel();
        std::vector<CRect> shown;
        // The ids are listed in the order in which the buttons stand from left to right. The
        // overlap check compares neighbours in this list and depends on that order.
        for (UINT id : {IDC_PANEL_START, IDC_PANEL_STOP, IDC_PANEL_TEST, IDC_PANEL_STORE})
            if (Shown(id))
                shown.push_back(Item(id));
        // The flags add up as numbers: the first case gives 1 + 1 + 1 + 0 = 3 buttons.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.start + c.test + c.store + c.stop));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(shown[i].left, client.left);
            EXPECT_LE(shown[i].right, client.right);
            EXPECT_GE(shown[i].Width(), 16) << "no sliver";
            if (i > 0) {
                EXPECT_GE(shown[i].left, shown[i - 1].right) << "the buttons do not overlap";
            }
        }
    }
}

TEST_F(ControlPanel, DecimalsLineUpOnTheUnitsDigitOfTheMostPreciseRow) {
    struct Row {
        int decimals;
        const char16_t* text;
    };
    const Row rows[] = {{0, u"12"}, {3, u"1.234"}, {1, u"5.6"}, {0, u"Overrange"},
                        {0, u""},   {0, u""},      {0, u""},    {0, u""}};
    for (int r = 0; r < CbarCtrl::kRows; ++r) {
        bar.GetRow(r).m_data.SetFormat(rows[r].decimals, u"", u"");
        bar.GetRow(r).m_data.Set(true, true, RGB(0, 0, 200), u"A", rows[r].text);
    }
    bar.AlignDecimals();
    // The offset is the row's decimals less the most precise row's: 0 - 3 = -3 here and 1 - 3 = -2
    // for row 2.
    EXPECT_EQ(bar.GetRow(0).m_text.m_decimalOffset, -3);
    EXPECT_EQ(bar.GetRow(2).m_text.m_decimalOffset, -2);

    CClientDC dc(&bar);
    // The widths must be measured in the font the values are drawn with, or the expected edges
    // would be off by a few pixels.
    CFont* old = dc.SelectObject(&CbarCtrlSlot::ValueBoldFont());
    const RECT field = ChildRect(bar, bar.GetRow(0).m_text);
    auto width = [&](const char16_t* text) { return dc.GetTextExtent(std::u16string(text)).cx; };
    const int right = field.right - 1;
    // Row 0 has no decimal point, so it leaves room for the point and three digits. Row 2 has its
    // own point and one digit and leaves room for two digits. Row 1 is the most precise and stays
    // flush right.
    EXPECT_EQ(bar.GetRow(0).m_text.ValueRight(&dc, field), right - width(u".000"));
    EXPECT_EQ(bar.GetRow(2).m_text.ValueRight(&dc, field), right - width(u"00"));
    EXPECT_EQ(bar.GetRow(1).m_text.ValueRight(&dc, field), right);
    EXPECT_EQ(bar.GetRow(3).m_text.ValueRight(&dc, field), right) << "a text with letters is flush right";

    // An empty row still takes part: its decimals set the most precise figure.
    bar.GetRow(6).m_data.SetFormat(4, u"", u"");
    bar.AlignDecimals();
    // Row 6 now asks for four decimals, so row 1 with its three gets 3 - 4 = -1, although row 6
    // shows no text.
    EXPECT_EQ(bar.GetRow(1).m_text.m_decimalOffset, -1);
    // The font must be out of the DC before the DC goes, so the old one is selected back.
    dc.SelectObject(old);
}

TEST_F(ControlPanel, TextsComeFromThePanelPartForItsOwnIdsOnly) {
    // Builds the form the bar must answer in: the prompt, then a line break and the tip. With an
    // empty tip the line break is left out too.
    auto expected = [&](UINT id) {
        CxxTString prompt, tip, text;
        Panel().GetButtonTexts(static_cast<int>(id), prompt, tip);
        text = prompt;
        if (!tip.empty())
            text += u"\n" + tip;
        return text;
    };
    struct Case {
        UINT id;
        bool answers;
    };
    const Case cases[] = {{21510, true},  {21511, true},  {32777, true},  {32779, true},  {32794, true},
                          {32787, true},  {32799, true},  {32771, true},  {32818, true},  {32869, true},
                          {32801, false}, {32795, false}, {32797, false}, {33620, false}, {4242, false}};
    for (const Case& c : cases) {
        CxxTString text;
        EXPECT_EQ(bar.GetControlText(c.id, text), c.answers) << c.id;
        if (c.answers) {
            EXPECT_EQ(text, expected(c.id)) << c.id;
        }
    }
    CxxTString text;
    ASSERT_TRUE(bar.GetControlText(21510, text));
    // Two empty texts would also be equal in the loop above, so one is checked to hold something.
    EXPECT_FALSE(text.empty());

    // Without a document even the ids that answered before must give nothing.
    site.doc = nullptr;
    for (const Case& c : cases)
        EXPECT_FALSE(bar.GetControlText(c.id, text)) << c.id << " without a document";
}

TEST_F(ControlPanel, AChannelSlotsTipNamesItsChannelForTheMainTooltip) {
    channels[0]->SetName(u"Temperature");
    channels[0]->m_comment = u"North wall";
    // Asking for a slot's text also fills the main tooltip. The record is emptied first, so that
    // the count of one below belongs to this single question.
    link.mainTips.clear();
    CxxTString text;
    ASSERT_TRUE(bar.GetControlText(32779, text));
    CxxTString label;
    channels[0]->GetNameUnitsLabel(label);
    const std::size_t cut = text.find(u'\n');
    ASSERT_NE(cut, CxxTString::npos) << "the slot has a tip line";
    EXPECT_EQ(text.substr(cut + 1), label);
    ASSERT_EQ(link.mainTips.size(), 1u);
    const auto& tip = link.mainTips.back();
    EXPECT_EQ(tip[0], label) << "the caption is the slot's tip";
    EXPECT_EQ(tip[1], u"Temperature");
    EXPECT_EQ(tip[2], channels[0]->GetUnits());
    EXPECT_EQ(tip[3], u"North wall");

    // A row without a channel has no tip and leaves the main tooltip's texts alone.
    ASSERT_TRUE(bar.GetControlText(32779 + 5, text));
    EXPECT_EQ(text.find(u'\n'), CxxTString::npos);
    EXPECT_EQ(link.mainTips.size(), 1u);
}

TEST_F(ControlPanel, RightClicksGoToTheirActions) {
    // For the nudges and the X head the control decides what happens, so the point can be
    // anything.
    CPoint nowhere(0, 0);
    frame.commands.clear();
    bar.OnContextMenu(bar.GetDlgItem(IDC_PANEL_NUDGE_LEFT), nowhere);
    bar.OnContextMenu(bar.GetDlgItem(IDC_PANEL_NUDGE_RIGHT), nowhere);
    EXPECT_EQ(frame.commands, (std::vector<UINT>{33625, 33626})) << "each nudge the other way";

    // The X head turns the cursor's fixed interval over, which the cursor announces.
    owner.hints.clear();
    bar.OnContextMenu(bar.GetDlgItem(IDC_PANEL_X_HEAD), nowhere);
    EXPECT_NE(std::find(owner.hints.begin(), owner.hints.end(), CjeHint::CursorIntervalFixed),
              owner.hints.end());

    // A row's value field opens the row menu at its top-right corner (asked at the bar itself).
    CRect value = ChildRect(bar, bar.GetRow(1).m_text);
    CPoint inside = value.CenterPoint();
    bar.ClientToScreen(&inside);
    // The bar itself is passed as the clicked window, so the row has to be found from the screen
    // point. The menu's position is in screen coordinates too, which is why the corner is
    // converted before comparing.
    bar.OnContextMenu(&bar, inside);
    CPoint corner(value.right, value.top);
    bar.ClientToScreen(&corner);
    EXPECT_EQ(CPoint(bar.GetRowMenu().m_x, bar.GetRowMenu().m_y), corner);
}

TEST_F(ControlPanel, FloatingRelaysOutAndRefitsTheBar) {
    // Kept from the docked state, to show that floating comes back to the same fitted size.
    const CSize fitted = bar.m_sizeDefault;
    bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    frame.FloatControlBar(&bar, CPoint(200, 200), CBRS_ALIGN_LEFT);
    ASSERT_TRUE(bar.IsFloating());
    // Floating the bar can lay the frame out by itself. Resetting the count here leaves just the
    // layouts that the refresh causes.
    frame.layouts = 0;
    bar.RefreshFromPanel();
    EXPECT_GE(frame.layouts, 1);
    EXPECT_EQ(bar.m_sizeDefault, fitted);
    frame.layouts = 0;
    bar.RefreshFromPanel();
    EXPECT_EQ(frame.layouts, 0) << "nothing changed: no new layout";

    // The nudges repeat their cursor steps while held.
    EXPECT_EQ(bar.m_nudgeLeft.m_commandId, 32776u);
    EXPECT_EQ(bar.m_nudgeRight.m_commandId, 32778u);
    EXPECT_EQ(bar.m_nudgeLeft.RepeatInterval(), 15u);
}

TEST_F(ControlPanel, TheSpinScrollsTheRowsThroughThePanelPart) {
    // Twelve channels are more than the eight rows, so there is something to scroll to.
    AddChannels(9); // twelve in all
    Panel().RefreshAll();
    // The notification is filled in and handed to OnNotify directly, as the spin would send it, so
    // no mouse input is needed.
    NMUPDOWN step{};
    step.hdr.hwndFrom = bar.m_spin.m_hWnd;
    step.hdr.idFrom = IDC_PANEL_SPIN;
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = 1;
    // Starts at -1, so the 0 expected below must have been written by the handler. For
    // UDN_DELTAPOS a zero result lets the control's change go ahead.
    LRESULT result = -1;
    EXPECT_TRUE(bar.OnNotify(IDC_PANEL_SPIN, reinterpret_cast<LPARAM>(&step), &result));
    EXPECT_EQ(result, 0);
    // One step down moves the first slot from 0 to 1, so row 0 shows the second channel, A1. The
    // opposite step brings A0 back.
    EXPECT_EQ(Panel().GetFirstSlot(), 1);
    EXPECT_EQ(bar.GetRow(0).m_data.headText, u"A1");
    EXPECT_TRUE(bar.m_spin.m_lowerPressed);
    step.iDelta = -1;
    bar.OnNotify(IDC_PANEL_SPIN, reinterpret_cast<LPARAM>(&step), &result);
    EXPECT_EQ(bar.GetRow(0).m_data.headText, u"A0");

    site.doc = nullptr; // without a document the spin does nothing
    step.iDelta = 1;
    bar.OnNotify(IDC_PANEL_SPIN, reinterpret_cast<LPARAM>(&step), &result);
    // The slot stays at 0, where the step back left it. With a document the same step moved it to
    // 1.
    EXPECT_EQ(Panel().GetFirstSlot(), 0);
}

TEST_F(ControlPanel, ARefreshThatChangesNothingTouchesNoControl) {
    // Lets paints that are still waiting from the setup finish before the controls are watched.
    AfxPumpWaitingMessages();
    std::vector<CWnd*> children;
    for (CWnd* child = bar.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        children.push_back(child);
    // Validates each child so that it has no update region. Whatever region is found afterwards
    // was caused by the calls in between.
    auto settle = [&] {
        for (CWnd* child : children)
            child->ValidateRect(nullptr);
    };
    // Lists the ids of children that are waiting for a repaint, so a failure names them. No
    // messages may be pumped between settle and this, since painting would clear the regions.
    auto touched = [&] {
        std::string which;
        for (CWnd* child : children)
            if (child->GetUpdateRect(nullptr))
                which += std::to_string(child->GetDlgCtrlID()) + " ";
        return which;
    };
    settle();
    Panel().RefreshAll();
    bar.RefreshFromPanel();
    EXPECT_EQ(touched(), "");

    // A real change touches only its row's controls.
    channels[1]->SetName(u"Pressure");
    Panel().RefreshAll();
    // Only the name changed and not the symbol, so the row's button isn't repainted. RefreshAll
    // alone is enough for this: the panel part passes the changed row on to the bar.
    EXPECT_EQ(touched(), std::to_string(IDC_PANEL_ROW1_VALUE) + " ");
}

} // namespace

namespace {

// Names wider than the value field lose their middle: their starts and ends stay, so two
// probes of one kind stay apart.
TEST(PanelNames, ANameTooWideLosesItsMiddleAndKeepsItsEnd) {
    // Each character counts as 7 wide, which makes the cases independent of fonts.
    auto measure = [](const CxxTString& t) { return 7 * static_cast<int>(t.size()); };
    struct Case {
        const char16_t* text;
        int width;
        const char16_t* shown;
    };
    // A width of 70 holds ten characters. The ellipsis takes one, and the nine left are split into
    // five from the start and four from the end. A width of 20 holds two, and the single one
    // beside the ellipsis comes from the start. At 6 the ellipsis, 7 wide, has no room, so the
    // result is empty.
    const Case cases[] = {
        {u"Time", 70, u"Time"},                          // fits: as it is
        {u"Temperature", 77, u"Temperature"},            // exactly fits
        {u"Temperature probe1", 70, u"Tempe\u2026obe1"}, // room for ten characters
        {u"Temperature probe2", 70, u"Tempe\u2026obe2"},
        {u"Temperature probe1", 20, u"T\u2026"},
        {u"Temperature probe1", 6, u""}, // not even the ellipsis fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)) + " in " + std::to_string(c.width));
        const CxxTString shown = CbarCtrlSlotText::FitText(c.text, c.width, measure);
        EXPECT_EQ(shown, CxxTString(c.shown));
        EXPECT_LE(measure(shown), c.width);
    }
}

TEST_F(ControlPanel, TwoNamesThatDifferAtTheirEndsAreDrawnApart) {
    channels[1]->SetName(u"Temperature probe1");
    channels[2]->SetName(u"Temperature probe2");
    Panel().RefreshAll();
    AfxPumpWaitingMessages();
    CbarCtrlSlot* rows[2] = {nullptr, nullptr};
    // Finds the rows by the channel's name, so the test doesn't depend on which row shows which
    // channel.
    for (int r = 0; r < CbarCtrl::kRows; ++r)
        for (int k = 0; k < 2; ++k)
            if (bar.GetRow(r).m_data.valueText == channels[1 + k]->GetName())
                rows[k] = &bar.GetRow(r);
    ASSERT_NE(rows[0], nullptr);
    ASSERT_NE(rows[1], nullptr);
    const CRect field = ChildRect(bar, rows[0]->m_text);
    // Fields of different sizes would give pictures that differ whatever the names, so equal sizes
    // are required first.
    ASSERT_EQ(field.Size(), ChildRect(bar, rows[1]->m_text).Size());
    // Each field drawn alone, in the same colour: the pictures differ where the names do.
    std::vector<COLORREF> pictures[2];
    for (int k = 0; k < 2; ++k) {
        // Both rows get the same flags, colour and symbol, and each is drawn on a new canvas of
        // one fill colour. The name is then the one thing that can make the pixels differ.
        rows[k]->m_data.Set(true, false, RGB(0, 0, 200), u"T", channels[1 + k]->GetName());
        BarCanvas canvas(field.Width(), field.Height());
        rows[k]->m_text.DrawNow(&canvas.dc);
        for (int y = 0; y < field.Height(); ++y)
            for (int x = 0; x < field.Width(); ++x)
                pictures[k].push_back(canvas.At(x, y));
    }
    EXPECT_NE(pictures[0], pictures[1]) << "the two names look the same in the panel";
}

TEST_F(ControlPanel, Screenshot) {
    channels[0]->SetName(u"Temperature");
    // Has one channel that isn't displayed in the picture beside the displayed ones.
    channels[1]->m_displayed = false;
    Panel().RefreshAll();
    bar.GetXGroup().m_data.Set(true, true, RGB(0, 0, 200), u"X cursor", u"12.5 s");
    // Brings the new data to the group's controls now, so that the pump after it paints them
    // before the picture is taken.
    bar.GetXGroup().FlushUpdates();
    AfxPumpWaitingMessages();
    SaveBarScreenshot(bar, "upex-control-panel");
    // The one check that holds without the screenshot folder being set, as no picture is written
    // then.
    EXPECT_TRUE(bar.IsWindowVisible());
}

} // namespace
