// The sensor icons and the small controls of the dialogs: the value button, the channel
// combo box and the hot list, each on a small host window.
#include "views/common/CcbInputsGeneric.h"
#include "views/common/CcbtnValue.h"
#include "views/common/CccChannel.h"
#include "views/common/CclHotListCtrl.h"
#include "views/common/SensorIcons.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBList.h"
#include "platform/controls/CDialog.h"
#include "platform/gdi/SysColors.h"
#include "platform/windows/CWinApp.h"
#include "tests/views/common/ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <vector>

namespace {

// Parent for the controls under test. A test declares it before its controls, so they are
// destroyed first, while their parent window still exists. The constructor uses EXPECT because
// GoogleTest's ASSERT macros cannot be used in a constructor.
struct HostWindow : CWnd {
    HostWindow() {
        EXPECT_TRUE(CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, 0));
    }
    ~HostWindow() override { DestroyWindow(); }
};

// ---- sensor icons -----------------------------------------------------------------------------

TEST(SensorIcons, KeywordsFindTheirIconInAnyCaseAndUnknownOnesFallBack) {
    // The fallback is the icon for an unknown keyword, but it is range-checked as well: with
    // "Unknown", 7 comes back as 7, while 12 and -1 both become 0. An empty keyword counts as
    // unknown, so fallback 9 gives 9.
    struct Case {
        int fallback;
        const char16_t* keyword;
        int icon;
    };
    for (const Case& c : {
             Case{7, u"TeMpErAtUrE", 23},
             Case{0, u"temperature", 23},
             Case{3, u"ANGLE", 10},
             Case{3, u"ph", 17},
             Case{9, u"Oxygen", 16},
             Case{0, u"TIME", 25},
             Case{7, u"Unknown", 7},
             Case{12, u"Unknown", 0},
             Case{-1, u"Unknown", 0},
             Case{9, u"", 9},
             Case{4, u"TEMPERATURE ", 4}, // a keyword is the whole text
             Case{4, u"TEMP", 4},
         })
        EXPECT_EQ(SensorIconFromQuantity(c.fallback, c.keyword), c.icon) << std::u16string(c.keyword).size();
}

TEST(SensorIcons, IndexesOutsideTheTableDrawNothing) {
    Surface s(40, 40, RGB(0, 0, 0));
    // 26 is the first index past the table. The last value is the smallest int, written as a
    // subtraction because 2147483648 does not fit an int and the list's elements must all have one
    // type.
    for (int index : {26, -1, 1000, -2147483647 - 1}) {
        EXPECT_FALSE(DrawSensorIcon(&s.dc, RECT{0, 0, 40, 40}, index)) << index;
        EXPECT_FALSE(DrawSensorIconEx(&s.dc, RECT{0, 0, 40, 40}, index)) << index;
    }
    // The surface started black and went through all eight calls, so 1600 black pixels mean that
    // none of them drew anything.
    EXPECT_EQ(s.Count(RGB(0, 0, 0)), 40 * 40);
    // Index 3 is a valid icon, so here it is the null device context that makes the call return
    // false.
    EXPECT_FALSE(DrawSensorIcon(nullptr, RECT{0, 0, 40, 40}, 3));
}

TEST(SensorIcons, EveryIconLoadsAsItsOwnPictureAtTwentyPixels) {
    EXPECT_EQ(GetSensorIconSize(), CSize(20, 20));
    std::set<std::vector<unsigned char>> seen;
    for (int i = 0; i < kSensorIconCount; ++i) {
        // A fresh black surface for each icon keeps the bytes free of the previous picture;
        // otherwise the comparison through the set would mean nothing.
        Surface s(20, 20, RGB(0, 0, 0));
        ASSERT_TRUE(DrawSensorIcon(&s.dc, RECT{0, 0, 20, 20}, i)) << i;
        EXPECT_GT(20 * 20 - s.Count(RGB(0, 0, 0)), 20) << "icon " << i << " shows something";
        // insert() reports false in second when an equal byte vector is already in the set, so two
        // icons with the same pixels are caught at the later index.
        EXPECT_TRUE(seen.insert(s.Bytes()).second) << "icon " << i << " is no copy of another";
    }
}

TEST(SensorIcons, AnIconIsCentredAtItsOwnSizeAndTheExFormIsTinted) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    Surface plain(60, 40, RGB(0, 0, 0)), tinted(60, 40, RGB(0, 0, 0));
    const RECT area{10, 4, 50, 36}; // 40 x 32: the icon goes to (20, 10)
    ASSERT_TRUE(DrawSensorIcon(&plain.dc, area, 23));
    ASSERT_TRUE(DrawSensorIconEx(&tinted.dc, area, 23));
    // Both forms must use the same place. A 20 pixel icon in the 40 x 32 area starts at 10 + (40 -
    // 20) / 2 = 20 across and 4 + (32 - 20) / 2 = 10 down, so its ink ends by 40 and 30.
    for (Surface* s : {&plain, &tinted}) {
        const CRect ink = s->InkBox(RGB(0, 0, 0));
        EXPECT_GE(ink.left, 20);
        EXPECT_GE(ink.top, 10);
        EXPECT_LE(ink.right, 40);
        EXPECT_LE(ink.bottom, 30);
        EXPECT_GT(ink.Width(), 10);
    }
    // The shape's solid parts are white as drawn, and the shadow colour once tinted.
    int whites = 0, shadows = 0;
    // The loops cover exactly the icon's 20 x 20 place. Untouched pixels stay black in both
    // surfaces and so pass the upper bounds below.
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x) {
            whites += plain.At(x, y) == RGB(255, 255, 255);
            shadows += tinted.At(x, y) == (shadow & 0xFFFFFF);
            const COLORREF t = tinted.At(x, y);
            // The shadow colour is a ceiling: tinting may leave a pixel darker than it, but not
            // brighter in red or blue.
            EXPECT_LE(GetRValue(t), GetRValue(shadow));
            EXPECT_LE(GetBValue(t), GetBValue(shadow));
        }
    // Without this lower bound the next check would also hold for 0 white and 0 shadow pixels.
    EXPECT_GT(whites, 10);
    EXPECT_EQ(shadows, whites);
}

TEST(SensorIcons, ContactSheet) {
    const char* folder = std::getenv("UPEX_SCREENSHOT_DIR");
    if (!folder)
        GTEST_SKIP() << "UPEX_SCREENSHOT_DIR not set";
    // Two rows of 13: each icon tinted on the button face, then plain on a dark ground, and
    // the same enlarged four times below so that the shapes can be judged.
    constexpr int cell = 28, scale = 4;
    // Four rows of 28 pixel cells make a sheet of 364 x 112: rows 0 and 1 for the tinted icons,
    // rows 2 and 3 for the plain ones.
    const int width = 13 * cell, height = 4 * cell;
    Surface small(width, height, GetSysColor(COLOR_BTNFACE));
    small.dc.FillSolidRect(0, 2 * cell, width, 2 * cell, RGB(40, 40, 48));
    for (int i = 0; i < kSensorIconCount; ++i) {
        // Icon 15, for example, falls in column 2 of row 1, at (56, 28); its plain copy goes two
        // rows lower, to y = 84.
        const int x = (i % 13) * cell, y = (i / 13) * cell;
        EXPECT_TRUE(DrawSensorIconEx(&small.dc, RECT{x, y, x + cell, y + cell}, i));
        EXPECT_TRUE(DrawSensorIcon(&small.dc, RECT{x, y + 2 * cell, x + cell, y + 3 * cell}, i));
    }
    // The height holds the 112 pixels at natural size plus 448 enlarged ones, hence scale + 1.
    Surface sheet(width * scale, height * (scale + 1), RGB(255, 255, 255));
    sheet.dc.BitBlt(0, 0, width, height, &small.dc, 0, 0, SRCCOPY);
    sheet.dc.StretchBlt(0, height, width * scale, height * scale, &small.dc, 0, 0, width, height, SRCCOPY);
    const std::vector<unsigned char> png = sheet.Png();
    // Binary mode keeps the PNG bytes from being changed by newline translation.
    std::ofstream(std::string(folder) + "/sensor-icons.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST(SensorIcons, TheIconButtonRepaintsOnlyOnAChange) {
    HostWindow host;
    CcbInputsGeneric button;
    ASSERT_TRUE(button.Create(u"G", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 30, 30}, &host, 1460));
    button.SetIcon(23, 0x02000000);
    EXPECT_EQ(button.GetIconIndex(), 23);
    EXPECT_EQ(button.GetSecondIndex(), 0x02000000);

    // The draw request is filled in by hand and passed straight to DrawItem, so the button paints
    // into a memory surface whose pixels can be read.
    Surface s(30, 30, RGB(255, 255, 255));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hDC = s.dc.GetSafeHdc();
    item.rcItem = RECT{0, 0, 30, 30};
    button.DrawItem(&item);
    const CRect ink = s.InkBox();
    EXPECT_FALSE(ink.IsRectEmpty());
    // A 20 pixel icon in a 30 pixel button leaves (30 - 20) / 2 = 5 on each side, so its ink lies
    // between 5 and 25.
    EXPECT_TRUE(CRect(5, 5, 25, 25).PtInRect(ink.TopLeft())) << "centred at the icon's own size";
    EXPECT_LE(ink.right, 25);
    EXPECT_LE(ink.bottom, 25);
    button.SetIcon(26, 0); // nothing to draw, and no crash
    // The surface still holds the first icon, so it must be wiped before an empty ink box can show
    // that index 26 draws nothing.
    s.Fill(RGB(255, 255, 255));
    button.DrawItem(&item);
    EXPECT_TRUE(s.InkBox().IsRectEmpty());
}

// ---- the value button -------------------------------------------------------------------------

class SwitchObject : public CjeSOB {
public:
    // The ends 10 and 90 differ from the current position 50, so a recorded value shows which end
    // the button chose.
    int GetSliderRange(int& low, int& high, int& position) override {
        low = 10;
        high = 90;
        position = 50;
        return 0;
    }
    // Each call is recorded, so the test can check the order of the values and also that no extra
    // call was made.
    double SetValueFromSlider(int position, int, int) override {
        positions.push_back(position);
        return position;
    }
    std::vector<int> positions;
};

TEST(ValueButton, HeldTheObjectSitsAtTheFirstEndAndLetGoAtTheSecond) {
    HostWindow host;
    SwitchObject object;
    CcbtnValue button;
    ASSERT_TRUE(button.Create(u"Switch", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 40}, &host, 1450));
    button.SetObject(&object);
    // The button shows pushed while held over it, as the toolkit draws it.
    auto mouse = [&](UINT message, bool pushedLook, CPoint at) {
        // The pushed look is set before the message goes out, so that the button's handler finds
        // the state that belongs to this pointer position.
        button.SetState(pushedLook);
        // A release carries no MK_LBUTTON, because the key state in the message is the one after
        // the button went up.
        button.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
        AfxPumpWaitingMessages();
    };
    mouse(WM_LBUTTONDOWN, true, {20, 10});
    mouse(WM_MOUSEMOVE, false, {200, 10}); // dragged off
    mouse(WM_MOUSEMOVE, true, {20, 10});   // and back on
    mouse(WM_LBUTTONUP, false, {20, 10});
    // Press gives 10, dragging off 90, coming back 10 and release 90.
    EXPECT_EQ(object.positions, (std::vector<int>{10, 90, 10, 90}));
    // Moving over it without holding it works nothing.
    mouse(WM_MOUSEMOVE, false, {20, 10});
    // The count stays at 4 although this move also carries MK_LBUTTON, which the lambda sends with
    // everything but a release.
    EXPECT_EQ(object.positions.size(), 4u);

    // With no object set, a press and a release must have no effect; the four earlier entries
    // remain.
    button.SetObject(nullptr);
    mouse(WM_LBUTTONDOWN, true, {20, 10});
    mouse(WM_LBUTTONUP, false, {20, 10});
    EXPECT_EQ(object.positions.size(), 4u);
}

// ---- the channel combo box --------------------------------------------------------------------

struct ChannelSet {
    // Builds six channels whose indexes the tests use as expected values. The two arrays run in
    // parallel, and each entry pairs an index with its channel.
    ChannelSet() {
        const char16_t* names[] = {u"Time", u"Voltage", u"Hidden", u"Rate", u"Bound", u"Option"};
        const CjeSOBKind kinds[] = {CjeSOBKind::TimeChannel,     CjeSOBKind::AnalogChannel,
                                    CjeSOBKind::AnalogChannel,   CjeSOBKind::Variable,
                                    CjeSOBKind::SteppedVariable, CjeSOBKind::Variable};
        for (int i = 0; i < 6; ++i) {
            CjeChannel* c = IsVariableKind(kinds[i]) ? new CjeChannelVariable : new CjeChannel;
            c->SetKind(kinds[i]);
            c->SetName(names[i]);
            channels.push_back(c);
            entries.push_back(CccChannelEntry{i, c});
        }
        channels[2]->m_displayed = false;
        // The cast relies on index 5 having a variable kind, for which the loop creates a
        // CjeChannelVariable.
        static_cast<CjeChannelVariable*>(channels[5])->m_wizardOption = true;
    }
    // The set owns the channels. Its entries, and any combo or list a test builds on them, must
    // not be used after this point.
    ~ChannelSet() {
        for (CjeChannel* c : channels)
            delete c;
    }
    std::vector<CjeChannel*> channels;
    std::vector<CccChannelEntry> entries;
};

TEST(ChannelCombo, FiltersDecideWhichChannelsAreListed) {
    ChannelSet set;
    struct Case {
        const char* name;
        // A plain function pointer is enough for lambdas without captures, which is why the set is
        // passed in as a parameter.
        void (*filter)(CccChannel&, ChannelSet&);
        std::vector<int> listed;
    };
    // The lists hold indexes into the set. Index 2 is the hidden channel, 4 the stepped variable
    // and 5 the wizard option, so those filters each drop a different one; no channel is given a
    // formula, so the last filter drops none.
    const std::vector<Case> cases = {
        {"none", [](CccChannel&, ChannelSet&) {}, {0, 1, 2, 3, 4, 5}},
        {"visible only", [](CccChannel& c, ChannelSet&) { c.m_visibleOnly = true; }, {0, 1, 3, 4, 5}},
        {"item and time only", [](CccChannel& c, ChannelSet&) { c.m_itemOrTimeOnly = true; }, {0}},
        {"excluded", [](CccChannel& c, ChannelSet& s) { c.m_excluded = s.channels[1]; }, {0, 2, 3, 4, 5}},
        {"no bound variables",
         [](CccChannel& c, ChannelSet&) { c.m_noBoundVariables = true; },
         {0, 1, 2, 3, 5}},
        {"no option variables",
         [](CccChannel& c, ChannelSet&) { c.m_noOptionVariables = true; },
         {0, 1, 2, 3, 4}},
        {"no formula variables",
         [](CccChannel& c, ChannelSet&) { c.m_noFormulaVariables = true; },
         {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // A new combo for each case keeps the filters from adding up. It needs no window, as
        // ObjectAt and IndexOf work from the entries.
        CccChannel combo;
        combo.m_entries = &set.entries;
        c.filter(combo, set);
        std::vector<int> listed;
        // Positions count the listed channels, not the set's. With "visible only", position 2 is
        // channel 3, and IndexOf must lead back to 2. The null after the last one ends the loop.
        for (int p = 0; CjeSOB* object = combo.ObjectAt(p); ++p) {
            listed.push_back(static_cast<int>(std::find(set.channels.begin(), set.channels.end(), object) -
                                              set.channels.begin()));
            EXPECT_EQ(combo.IndexOf(object), p) << c.name;
        }
        EXPECT_EQ(listed, c.listed) << c.name;
        EXPECT_EQ(combo.ObjectAt(-1), nullptr);
        EXPECT_EQ(combo.IndexOf(nullptr), -1);
    }
}

TEST(ChannelCombo, FillChannelsExchangesTheSelectedChannel) {
    ChannelSet set;
    CjeSOBList list;
    // The list takes the channels in the set's order, so a place in the list equals an index into
    // the set.
    for (CjeChannel* c : set.channels)
        list.Append(c);
    HostWindow host;
    CccChannel combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             RECT{0, 0, 200, 200}, &host, 1372));
    combo.m_objects = &list;
    combo.m_visibleOnly = true;
    // The load exchange fills the combo and selects the channel; the save exchange reads the
    // selection back into the pointer.
    CDataExchange load(&host, FALSE), save(&host, TRUE);

    CjeSOB* selected = set.channels[3];
    combo.FillChannels(&load, selected);
    ASSERT_EQ(combo.GetCount(), 5);
    std::u16string text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, u"Voltage");
    EXPECT_EQ(combo.GetItemData(2), 3u) << "an entry's data is its place in the list";
    // Channel 2 is hidden, so the rows hold channels 0, 1, 3, 4 and 5, and channel 3 is found at
    // row 2 while its item data stays 3.
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(selected, set.channels[3]);

    // A selected channel that is filtered out: no selection, and the choice stays as it was.
    selected = set.channels[2];
    combo.FillChannels(&load, selected);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(selected, set.channels[2]);
    combo.FillChannels(&save, selected);
    EXPECT_EQ(selected, set.channels[2]);

    // Row 4 is the last of the five, and its item data leads to channel 5 rather than channel 4.
    combo.SetCurSel(4);
    combo.FillChannels(&save, selected);
    EXPECT_EQ(selected, set.channels[5]);
    // The channels belong to the set, whose destructor deletes them, so the list lets go of them
    // first.
    list.RemoveAll();
}

TEST(ChannelCombo, ItemsAreMeasuredAndDrawnAsAxisLabels) {
    ChannelSet set;
    set.channels[1]->SetSymbol(u"U");
    set.channels[1]->SetUnits(u"V");
    CccChannel combo;
    combo.m_entries = &set.entries;
    // itemID is a position in the combo. No filter is set, so 1 is channel 1, the one given a
    // symbol and units.
    MEASUREITEMSTRUCT measure{};
    measure.itemID = 1;
    combo.MeasureItem(&measure);
    EXPECT_GE(static_cast<int>(measure.itemHeight),
              GetSystemMetrics(SM_CYMENUCHECK) + 2 * GetSystemMetrics(SM_CYBORDER));
    EXPECT_GT(static_cast<int>(measure.itemWidth), 4 * GetSystemMetrics(SM_CXBORDER) + 20);

    Surface s(200, 24);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = 1;
    item.itemState = ODS_SELECTED;
    item.hDC = s.dc.GetSafeHdc();
    item.rcItem = RECT{0, 0, 200, 24};
    combo.DrawItem(&item);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
    EXPECT_EQ(s.At(1, 1), highlight);
    // Taking the highlight colour as background leaves the label as the ink, so the box shows
    // where the text begins.
    const CRect ink = s.InkBox(highlight);
    EXPECT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.left, 2 * GetSystemMetrics(SM_CXBORDER)) << "left-aligned past the border";
    EXPECT_GT(s.Count(GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
}

// ---- the hot list -----------------------------------------------------------------------------

TEST(HotList, TheItemUnderThePointerIsSelectedAndFocusedAndTheOthersCleared) {
    HostWindow host;
    CclHotListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 200, 160}, &host, 1332));
    list.InsertColumn(0, u"Symbol", LVCFMT_LEFT, 150);
    for (const char16_t* word : {u"a", u"b", u"c"})
        list.InsertItem(list.GetItemCount(), word);
    // Item 0 starts out selected and focused, so the first move also shows that an old selection
    // is cleared.
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    auto stateOf = [&](int i) { return list.GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED); };
    auto moveTo = [&](int i) {
        RECT r{};
        ASSERT_TRUE(list.GetItemRect(i, &r, LVIR_BOUNDS));
        // The pointer is put at the middle of the item, in the list's client coordinates and with
        // no button down, so hovering alone must do the selecting.
        list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    moveTo(1);
    EXPECT_EQ(stateOf(0), 0u);
    EXPECT_EQ(stateOf(1), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(stateOf(2), 0u);
    moveTo(2);
    EXPECT_EQ(stateOf(1), 0u);
    EXPECT_EQ(stateOf(2), LVIS_SELECTED | LVIS_FOCUSED);
    // Below the last item nothing is under the pointer.
    list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 155));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stateOf(i), 0u) << i;
}

} // namespace
