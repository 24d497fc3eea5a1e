// The picker menus: which objects a channel menu lists and in what order its sections follow,
// how lookups count the same way, the sweep durations a scope menu offers, and builds that
// fail.
#include "app/bars/CcmChannel.h"
#include "engine/records/CjdRecords.h"
#include "platform/gdi/OwnerDraw.h"
#include "resources/resource.h"
#include "tests/app/bars/PanelDocFixture.h"

#include <algorithm>
#include <chrono>

namespace {

// Builds each picker menu from the fields a test sets, then reads item IDs, texts and check marks
// back. Listed entries are numbered from 57000 in the order they appear, while the sections use
// fixed commands of their own, so a plain list of IDs shows both content and order. A test that
// changes a setting builds the same menu again before it looks. The last test plays the system's
// part for owner-drawn entries and can save the result as a PNG.
std::vector<UINT> Ids(const CMenu& menu) {
    std::vector<UINT> ids;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
        ids.push_back(menu.GetMenuItemID(static_cast<int>(i)));
    return ids;
}

bool Checked(const CMenu& menu, UINT id) {
    const UINT state = menu.GetMenuState(id, MF_BYCOMMAND);
    // GetMenuState gives -1 for an ID the menu lacks, and that value has the checked bit set like
    // all the others. With it ruled out, a missing item reads as not checked, so a false answer
    // doesn't prove that the item is there.
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

class PickerMenus : public PanelDocFixture {
protected:
    CjeSOBList* Columns() { return &doc->GetSys()->GetColumns(); }
};

TEST_F(PickerMenus, HiddenAndExcludedChannelsTakeNoPosition) {
    AddChannels(5);
    channels[1]->m_displayed = false;
    CcmChannel menu;
    menu.m_objects = Columns();
    menu.m_visibleOnly = true;
    menu.m_excluded = channels[3];
    menu.m_checked = channels[3]; // excluded wins: never listed, never checked
    menu.m_textEntries = true;
    ASSERT_TRUE(menu.Build());
    // Channels 0, 2 and 4 are left and are numbered without gaps. An ID less 57000 is therefore a
    // position in the menu, not the channel's index: 57001 is channels[2].
    EXPECT_EQ(Ids(menu), (std::vector<UINT>{57000, 57001, 57002}));
    CjeSOB* object = nullptr;
    ASSERT_TRUE(menu.GetChannelAt(object, 1));
    EXPECT_EQ(object, channels[2]) << "the hidden channel is skipped by the lookup too";
    ASSERT_TRUE(menu.GetChannelAt(object, 2));
    EXPECT_EQ(object, channels[4]);
    // Cleared because it still holds channels[4], which would hide whether the failed lookup
    // writes anything.
    object = nullptr;
    EXPECT_FALSE(menu.GetChannelAt(object, 3));
    EXPECT_EQ(object, nullptr) << "past the end leaves the object alone";
    EXPECT_NE(menu.GetMenuString(57000, MF_BYCOMMAND).find(u"A0"), std::u16string::npos);

    menu.m_excluded = nullptr;
    menu.m_checked = channels[2];
    // Channel 1 is still hidden but channel 3 is back, so the new list is 0, 2, 3, 4 and
    // channels[2] keeps 57001.
    ASSERT_TRUE(menu.Build());
    EXPECT_TRUE(Checked(menu, 57001));
    EXPECT_FALSE(Checked(menu, 57000));
}

TEST_F(PickerMenus, SectionsFollowInTheirOrderWithSeparatorsOnlyAfterItems) {
    AddChannels(2);
    CcmChannel menu;
    menu.m_objects = Columns();
    menu.m_none = menu.m_editChannels = menu.m_timeUnits = menu.m_axis = menu.m_digits = true;
    ASSERT_TRUE(menu.Build());
    // A separator reads back as ID 0. The five flags bring seven groups after the channels, so one
    // flag can add more than one group.
    const std::vector<UINT> expected = {57000, 57001, 0,     35257, 0, 32840, 0,     33534, 33535,
                                        33536, 33537, 33538, 33539, 0, 33603, 33604, 33602, 0,
                                        33630, 33629, 0,     33628, 0, 33645, 33646, 33647};
    EXPECT_EQ(Ids(menu), expected);
    EXPECT_TRUE(Checked(menu, 33628)) << "no checked object: Multiple";
    EXPECT_EQ(menu.GetMenuString(35257, MF_BYCOMMAND), u"None");
    EXPECT_EQ(menu.GetMenuString(33629, MF_BYCOMMAND), u"Horizontal");

    // Without listed objects a section starts the menu, with no separator before it.
    CcmChannel digits;
    digits.m_digits = true;
    digits.m_checked = channels[0];
    ASSERT_TRUE(digits.Build());
    EXPECT_EQ(Ids(digits).front(), 33628u);
    EXPECT_FALSE(Checked(digits, 33628));

    CcmChannel empty;
    EXPECT_FALSE(empty.Build()) << "nothing to list and no section";
}

TEST_F(PickerMenus, ListsStopAtFiveHundredEntries) {
    AddChannels(600);
    CcmChannel menu;
    menu.m_objects = Columns();
    menu.m_textEntries = true;
    menu.m_editChannels = true;
    ASSERT_TRUE(menu.Build());
    // 500 channels, a separator at position 500 and the edit command at 501 make 502. The limit
    // cuts the channels only; the section after them is still added.
    EXPECT_EQ(menu.GetMenuItemCount(), 502u);
    EXPECT_EQ(menu.GetMenuItemID(499), 57499u);
    EXPECT_EQ(menu.GetMenuItemID(501), 32840u);
    CjeSOB* object = nullptr;
    EXPECT_TRUE(menu.GetChannelAt(object, 499));
    // channels[500] exists, but the lookup has to stop where the menu does, or a position could
    // name a channel that was never listed.
    EXPECT_FALSE(menu.GetChannelAt(object, 500));
}

TEST(PickerDurations, OnlyRoundDurationsInWholeUnitsAreListed) {
    struct Case {
        std::int32_t duration;
        const char16_t* text;
    };
    // An empty text means the duration isn't offered. 300 is whole but not 1, 2 or 5 times a power
    // of ten, while 1500 and 2500000 come to 1.5 milliseconds and 2.5 seconds. The number is
    // padded to three places, and 1 takes the singular.
    const Case cases[] = {{300, u""},
                          {200, u"200 microseconds"},
                          {1000, u"  1 millisecond"},
                          {5000, u"  5 milliseconds"},
                          {2500000, u""},
                          {1500, u""},
                          {1000000, u"  1 second"},
                          {20000000, u" 20 seconds"}};
    for (const Case& c : cases)
        EXPECT_EQ(CcmScopeDuration::EntryText(c.duration), CxxTString(c.text)) << c.duration;
}

TEST(PickerDurations, TheWalkListsInOrderAndEndsOnOddLimits) {
    FaceInfoRecord face{};
    face.scopeMinDuration = 100;
    face.scopeMaxDuration = 2000000;
    CcmScopeDuration menu;
    // The menu is given a pointer to the record, so the limits changed further down count at the
    // next Build without setting it again.
    menu.m_face = &face;
    ASSERT_TRUE(menu.Build());
    const std::vector<std::int32_t> listed = {100,   200,   500,    1000,   2000,   5000,    10000,
                                              20000, 50000, 100000, 200000, 500000, 1000000, 2000000};
    ASSERT_EQ(menu.GetMenuItemCount(), listed.size());
    for (std::size_t p = 0; p < listed.size(); ++p) {
        std::int32_t d = 0;
        ASSERT_TRUE(menu.DurationAt(d, static_cast<int>(p)));
        EXPECT_EQ(d, listed[p]) << p;
    }
    std::int32_t untouched = 7;
    EXPECT_FALSE(menu.DurationAt(untouched, static_cast<int>(listed.size())));
    EXPECT_EQ(untouched, 7);

    // A one-microsecond step over ten seconds would take ten million candidates.
    face.scopeMinDuration = 1;
    face.scopeMaxDuration = 10000000;
    face.scopeDurationStep = 1;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(menu.Build());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The nine are 1, 2, 5, 10, 20, 50, 100, 200 and 500. 1000 is just as round but missing, so
    // the walk gave up before it instead of running to the upper limit.
    EXPECT_EQ(menu.GetMenuItemCount(), 9u) << "1 to 500 microseconds";

    CcmScopeDuration without;
    EXPECT_FALSE(without.Build());
}

class BrokenPictures : public CcmPictureMenu<4> {
public:
    // Three of the four IDs belong to the join-style menu, which does build in the test below, so
    // the failure comes from the third one alone.
    BrokenPictures() : CcmPictureMenu<4>({IDB_JOIN_0, IDB_JOIN_1, 4242, IDB_JOIN_3}) {}
};

TEST_F(PickerMenus, PictureMenusMapCodesToPositionsAndNeedEveryPicture) {
    int item = -1;
    EXPECT_TRUE(CcmFormat::ItemFromFormat(item, 3));
    EXPECT_EQ(item, 3);
    // A code isn't always its own position: 7 is accepted and gives position 0, as join style 4
    // does.
    EXPECT_TRUE(CcmFormat::ItemFromFormat(item, 7));
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(CcmJoinStyle::ItemFromStyle(item, 4));
    EXPECT_EQ(item, 0);

    CcmFormat formats;
    ASSERT_TRUE(formats.Build());
    EXPECT_EQ(Ids(formats), (std::vector<UINT>{57000, 57001, 57002, 57003, 57004}));
    CcmPanes panes;
    EXPECT_TRUE(panes.Build());
    CcmJoinStyle joins;
    EXPECT_TRUE(joins.Build());
    BrokenPictures broken;
    EXPECT_FALSE(broken.Build()) << "a picture that does not load fails the build";

    CcmUnit units;
    ASSERT_TRUE(units.Build());
    EXPECT_EQ(Ids(units), (std::vector<UINT>{33534, 33535, 33536, 33537, 33538, 33539}));
    EXPECT_EQ(units.GetMenuString(33535, MF_BYCOMMAND), u"milliseconds");
}

} // namespace

namespace {

// The channel picker's entries as the menu draws them, and the picture menus' pictures.
TEST_F(PickerMenus, Screenshot) {
    AddChannel("Temperature");
    AddChannel("Pressure");
    AddChannel("Light level");
    channels[0]->SetUnits(u"°C");
    channels[1]->SetUnits(u"kN m-2");
    CcmChannel menu;
    menu.m_objects = Columns();
    menu.m_checked = channels[1];
    ASSERT_TRUE(menu.Build());

    BarCanvas canvas(260, 150, GetSysColor(COLOR_MENU));
    int top = 2;
    for (int i = 0; i < 3; ++i) {
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemID = 57000 + static_cast<UINT>(i);
        // No menu pops up here, so the test fills in what the system would send: first the measure
        // request, then a draw request with the same ID and item data, sized by the answer to the
        // first.
        measure.itemData = reinterpret_cast<ULONG_PTR>(channels[static_cast<std::size_t>(i)]);
        menu.OnMeasureItem(&measure);
        EXPECT_GT(measure.itemWidth, 40u);
        EXPECT_GT(measure.itemHeight, 8u);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = measure.itemID;
        draw.itemData = measure.itemData;
        draw.itemState = (i == 1 ? ODS_CHECKED : 0) | (i == 2 ? ODS_SELECTED : 0);
        draw.hDC = canvas.dc.GetSafeHdc();
        draw.rcItem =
            RECT{0, top, static_cast<LONG>(measure.itemWidth), top + static_cast<LONG>(measure.itemHeight)};
        menu.OnDrawItem(&draw);
        // The selected entry stands on the highlight colour. If every pixel of the item still had
        // its ground colour nothing was drawn, so the count must fall short of the area.
        const COLORREF ground = GetSysColor(i == 2 ? COLOR_HIGHLIGHT : COLOR_MENU) & 0xFFFFFF;
        const CRect item(draw.rcItem);
        EXPECT_LT(canvas.Count(item, ground), item.Width() * item.Height())
            << "entry " << i << " draws its label";
        top = draw.rcItem.bottom;
    }
    // The pictures of the format, join-style and pane menus in rows below.
    CcmFormat formats;
    CcmJoinStyle joins;
    CcmPanes panes;
    ASSERT_TRUE(formats.Build() && joins.Build() && panes.Build());
    int y = top + 6;
    for (const std::vector<UINT>& row :
         {std::vector<UINT>{IDB_FORMAT_0, IDB_FORMAT_1, IDB_FORMAT_2, IDB_FORMAT_3, IDB_FORMAT_4},
          std::vector<UINT>{IDB_JOIN_0, IDB_JOIN_1, IDB_JOIN_2, IDB_JOIN_3},
          std::vector<UINT>{IDB_PANES_0, IDB_PANES_1, IDB_PANES_2, IDB_PANES_3}}) {
        int x = 2;
        int height = 0;
        for (UINT id : row) {
            CxxBitmap picture;
            ASSERT_TRUE(picture.LoadDibResource(id));
            BITMAP info{};
            picture.GetBitmap(&info);
            CDC source;
            source.CreateCompatibleDC(&canvas.dc);
            CBitmap* old = source.SelectObject(&picture);
            canvas.dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
            // The picture has to leave the device context before it is destroyed, since GDI
            // doesn't delete a bitmap that is still selected.
            source.SelectObject(old);
            x += info.bmWidth + 4;
            height = std::max<int>(height, info.bmHeight);
        }
        y += height + 4;
    }
    if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR")) {
        DibPixels image;
        image.width = canvas.width;
        image.height = canvas.height;
        for (int py = 0; py < canvas.height; ++py)
            for (int px = 0; px < canvas.width; ++px) {
                const COLORREF c = canvas.At(px, py);
                // A COLORREF keeps red in its lowest byte, while the image takes alpha, red, green
                // and blue from the top down: pure red 0x0000FF becomes 0xFFFF0000.
                image.pixels.push_back(0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) |
                                       GetBValue(c));
            }
        std::vector<unsigned char> png;
        ASSERT_TRUE(ImageCodecEncodePng(image, png));
        std::ofstream(std::string(folder) + "/upex-pickers.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
}

} // namespace
