/*
 * Checks the stored form of a window layout: which bytes the records read and write, what older
 * schemas make up for, and how damage is refused. Most data goes through VectorArchive, where a
 * layout is stored, read into a fresh object and compared by field or byte for byte. The damage
 * cases use CxxArchiveMem instead, which has to be filled in storing mode and rewound before
 * LoadOrKeep reads it. One fixture serves as the reference for the newest layout, and older ones
 * are put together by hand. The last test leaves the archives aside and converts between the
 * records and the framework's CDockState.
 */
#include "framework/CaaWins.h"

#include "core/CxxArchiveMem.h"
#include "platform/docview/CDockState.h"
#include "platform/windows/CWnd.h"
#include "tests/common/LittleEndian.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Opened as binary so that no byte is translated. A missing file gives an empty vector, which a
// caller notices by its size.
std::vector<unsigned char> ReadFixture(const char* name) {
    std::ifstream in(std::string(UPEX_TEST_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Store(CaaWins& wins) {
    VectorArchive ar(true);
    wins.Serialize(ar);
    return ar.bytes;
}

// A record header is a 16-bit schema, a 16-bit name length and the name without its terminator.
// "CaaWins" therefore takes 2 + 2 + 7 = 11 bytes.
void PutHeader(std::vector<std::uint8_t>& b, const char* name, unsigned schema = 1) {
    Put16(b, schema);
    Put16(b, static_cast<unsigned>(std::strlen(name)));
    b.insert(b.end(), name, name + std::strlen(name));
}

// A layout of an older schema with empty lists: the dock state and bar sizes, then what
// that schema kept of the sizes.
std::vector<std::uint8_t> OldLayout(unsigned schema, int screenWidth, int screenHeight) {
    std::vector<std::uint8_t> b;
    PutHeader(b, "CaaWins", schema);
    PutHeader(b, "CaaMFCBars");
    // The valid flag as one byte, then the screen width, screen height and entry count, each 32
    // bits and zero.
    b.push_back(0);
    Put32(b, 0), Put32(b, 0), Put32(b, 0);
    PutHeader(b, "CaaSCBBars");
    // The bar sizes have no screen size of their own: a valid flag and a count are enough for an
    // empty list.
    b.push_back(0);
    Put32(b, 0);
    Put32(b, screenWidth), Put32(b, screenHeight);
    // Schema 2 has the work size here. A schema 1 layout goes straight on to the lists, so the
    // reader must work the size out.
    if (schema == 2)
        Put32(b, 1000), Put32(b, 700);
    Put32(b, 0), Put32(b, 0); // no bar records, no window records
    return b;
}

void ExpectRect(const RECT& r, LONG l, LONG t, LONG rt, LONG b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

// The memory archive raises the framework's exceptions, as the document's archive does.
void FillForReading(CxxArchiveMem& ar, const std::vector<std::uint8_t>& bytes) {
    // The archive is filled by writing to it, so it has to be storing first. After the rewind the
    // switch to reading lets the caller start at byte 0.
    ar.m_storing = true;
    ar.WriteOrFail(bytes.data(), 1, bytes.size());
    ar.Seek(0);
    ar.m_storing = false;
}

TEST(LayoutRecords, HandWrittenLayoutReadsIntoItsFieldsAndIsWrittenBackIdentically) {
    const auto golden = ReadFixture("layout-v3.bin");
    // Pins the fixture's length, which also catches a file that was not found. The damage test
    // relies on fixed offsets into the same file.
    ASSERT_EQ(golden.size(), 470u);
    VectorArchive in(golden);
    CaaWins wins;
    wins.Serialize(in);
    // The reader must use up exactly the bytes there are; a field skipped or read twice would
    // leave the position elsewhere.
    EXPECT_EQ(in.pos, golden.size());

    const CaaMFCBars& dock = wins.m_dockState;
    EXPECT_TRUE(dock.m_valid);
    EXPECT_EQ(dock.m_screen.cx, 1280);
    EXPECT_EQ(dock.m_screen.cy, 1024);
    ASSERT_EQ(dock.m_bars.size(), 2u);
    const CaaMFCBar& dockBar = dock.m_bars[0];
    EXPECT_EQ(dockBar.m_barId, 59420);
    EXPECT_TRUE(dockBar.m_visible);
    EXPECT_FALSE(dockBar.m_floating);
    EXPECT_TRUE(dockBar.m_horz);
    EXPECT_EQ(dockBar.m_pointPos.x, -1);
    EXPECT_FALSE(dockBar.m_docking);
    // The zero is part of the list and must survive, since it separates rows of docked bars.
    EXPECT_EQ(dockBar.m_barIds, (std::vector<int>{23, 0, 8}));
    const CaaMFCBar& floating = dock.m_bars[1];
    EXPECT_EQ(floating.m_barId, 7);
    EXPECT_TRUE(floating.m_floating);
    EXPECT_EQ(floating.m_pointPos.x, 812);
    EXPECT_EQ(floating.m_pointPos.y, 304);
    EXPECT_EQ(floating.m_mruWidth, 150);
    EXPECT_TRUE(floating.m_docking);
    EXPECT_EQ(floating.m_mruDockId, 59421);
    ExpectRect(floating.m_rectMRUDockPos, 1000, 80, 1200, 700);
    EXPECT_EQ(floating.m_mruFloatStyle, 0x2000);
    EXPECT_EQ(floating.m_ptMRUFloatPos.y, 304);
    EXPECT_TRUE(floating.m_barIds.empty());

    ASSERT_TRUE(wins.m_barSizes.m_valid);
    ASSERT_EQ(wins.m_barSizes.m_bars.size(), 2u);
    const CaaSCBBar& digits = wins.m_barSizes.m_bars[1];
    EXPECT_EQ(digits.m_kind, WindowKind::Digits);
    EXPECT_EQ(digits.m_szHorz.cx, 640);
    EXPECT_EQ(digits.m_szVert.cy, 480);
    EXPECT_EQ(digits.m_szFloat.cx, 300);
    EXPECT_EQ(digits.m_szFloat.cy, 160);

    EXPECT_TRUE(wins.m_tiled);
    EXPECT_EQ(wins.m_tiledKind, WindowKind::Graph);
    // The two resolutions differ, so exchanging them would be noticed.
    EXPECT_EQ(wins.m_dpiX, 120) << "the resolutions come before the sizes";
    EXPECT_EQ(wins.m_dpiY, 96);
    EXPECT_EQ(wins.m_screenWidth, 1280);
    EXPECT_EQ(wins.m_workHeight, 996);

    ASSERT_EQ(wins.m_bars.size(), 1u);
    EXPECT_EQ(wins.m_bars[0].m_kind, WindowKind::ControlPanel);
    EXPECT_FALSE(wins.m_bars[0].m_floating);
    EXPECT_EQ(wins.m_bars[0].m_dockSide, 1);
    ExpectRect(wins.m_bars[0].m_rectDock, 0, 60, 180, 900);
    ExpectRect(wins.m_bars[0].m_rectFloat, 30, 40, 210, 880);

    ASSERT_EQ(wins.m_wins.size(), 2u);
    EXPECT_TRUE(wins.m_wins[0].m_placed);
    ExpectRect(wins.m_wins[0].m_rectClient, 204, 96, 896, 596);
    EXPECT_EQ(wins.m_wins[1].m_kind, WindowKind::Table);
    EXPECT_TRUE(wins.m_wins[1].m_maximised);
    EXPECT_EQ(wins.FindById(WindowKind::Table), 1);
    // A kind without a record gives -1, while a found one gives its index in m_wins.
    EXPECT_EQ(wins.FindById(WindowKind::Model), -1);

    // Writing back also covers the fields not checked one by one above, as a lost or altered value
    // would change the bytes.
    EXPECT_EQ(Store(wins), golden);
}

// A file may name a kind this program does not have (a later program's window, damage): the
// record keeps its number through a read and a write, and names none of the known kinds.
TEST(LayoutRecords, AKindNumberNoKindNamesIsKeptAsItStands) {
    CaaWins wins;
    // A mix of numbers: 7 and 16 belong to known kinds, while 13, -7 and the largest 32-bit value
    // do not. The negative and the largest one also show that the full signed width is kept.
    for (std::int32_t stored : {7, 16, 13, -7, 0x7fffffff}) {
        CaaWin win;
        win.m_kind = WindowKindOfStored(stored);
        wins.m_wins.push_back(win);
    }
    // Kinds are held in three more places, the bar records, the bar sizes and the tiled kind. Each
    // gets a number of its own so that a mix-up between them shows.
    wins.m_bars.resize(1);
    wins.m_bars[0].m_kind = WindowKindOfStored(99);
    wins.m_barSizes.m_valid = true;
    wins.m_barSizes.m_bars.resize(1);
    wins.m_barSizes.m_bars[0].m_kind = WindowKindOfStored(-1);
    wins.m_tiledKind = WindowKindOfStored(14);
    const auto bytes = Store(wins);

    VectorArchive in(bytes);
    CaaWins back;
    back.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    std::vector<std::int32_t> kinds;
    for (const CaaWin& win : back.m_wins)
        kinds.push_back(StoredWindowKind(win.m_kind));
    // The comparison is made on stored numbers because several of these values equal no named
    // kind.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{7, 16, 13, -7, 0x7fffffff}));
    EXPECT_EQ(back.m_wins[0].m_kind, WindowKind::Graph);
    EXPECT_EQ(back.m_wins[1].m_kind, WindowKind::Scope);
    EXPECT_EQ(StoredWindowKind(back.m_bars.at(0).m_kind), 99);
    EXPECT_EQ(StoredWindowKind(back.m_barSizes.m_bars.at(0).m_kind), -1);
    EXPECT_EQ(StoredWindowKind(back.m_tiledKind), 14);
    // An unknown kind can still be looked up by its number; 13 was the third value added, so its
    // index is 2.
    EXPECT_EQ(back.FindById(WindowKindOfStored(13)), 2);
    // No unknown number is taken for a known kind on reading, so Table is not found.
    EXPECT_EQ(back.FindById(WindowKind::Table), -1);
    EXPECT_EQ(Store(back), bytes);
}

TEST(LayoutRecords, DockingFalseStoresNoRecentPlacesAndDockBarFlagIsNotStored) {
    CaaWins wins;
    wins.m_dockState.m_valid = true;
    CaaMFCBar bar;
    bar.m_barId = 59419;
    // Set so that the check after reading can show that the flag does not come back.
    bar.m_dockBar = true;
    bar.m_docking = false;
    bar.m_mruDockId = 59420; // working values that must not reach the file
    bar.m_rectMRUDockPos = RECT{1, 2, 3, 4};
    bar.m_mruFloatStyle = 9;
    bar.m_ptMRUFloatPos = POINT{5, 6};
    wins.m_dockState.m_bars = {bar};
    // Differs from bar in the docking flag alone, so the difference in stored size comes from what
    // that flag lets through.
    CaaMFCBar docking = bar;
    docking.m_docking = true;
    CaaWins withDocking;
    withDocking.m_dockState.m_bars = {docking};

    const auto bytes = Store(wins);
    // One dock id, four rectangle edges, one float style and two point coordinates make eight
    // values of 4 bytes, 32 in all. The second layout leaves m_valid unset and still stores its
    // bar, so that flag does not hold back the list.
    EXPECT_EQ(Store(withDocking).size() - bytes.size(), 8u * 4) << "eight values only with docking";

    VectorArchive in(bytes);
    CaaWins back;
    back.Serialize(in);
    ASSERT_EQ(back.m_dockState.m_bars.size(), 1u);
    const CaaMFCBar& read = back.m_dockState.m_bars[0];
    // The values set before storing, such as dock id 59420, must not show up here: the reader
    // leaves zeros where docking is false.
    EXPECT_FALSE(read.m_dockBar);
    EXPECT_EQ(read.m_mruDockId, 0);
    ExpectRect(read.m_rectMRUDockPos, 0, 0, 0, 0);
    EXPECT_EQ(read.m_mruFloatStyle, 0);
    EXPECT_EQ(read.m_ptMRUFloatPos.x, 0);
    EXPECT_EQ(read.m_ptMRUFloatPos.y, 0);
}

TEST(LayoutRecords, OlderSchemasDeriveWhatTheyDidNotKeep) {
    struct Case {
        // The screen is 1024 wide in these cases. Schema 1 takes that as the work width and
        // derives the height, for example 768 - 28 = 740 or 1200 - 28 = 1172, while 700 stays 700.
        unsigned schema;
        int screenHeight;
        int workWidth;
        int workHeight;
    } cases[] = {
        {1, 768, 1024, 740}, // a known screen height lost a task bar's 28 pixels
        {1, 1200, 1024, 1172},
        {1, 700, 1024, 700}, // any other height is taken as the work height
        {2, 768, 1000, 700}, // schema 2 kept the work size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "schema " << c.schema << " height " << c.screenHeight);
        VectorArchive in(OldLayout(c.schema, 1024, c.screenHeight));
        CaaWins wins;
        // Values an old layout cannot supply are set to something else first. Reading has to reset
        // them, or a layout loaded over another would keep the previous tiling and resolution.
        wins.m_tiled = true;
        wins.m_tiledKind = WindowKind::Table;
        wins.m_dpiX = wins.m_dpiY = 144;
        wins.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(wins.m_screenHeight, c.screenHeight);
        EXPECT_EQ(wins.m_workWidth, c.workWidth);
        EXPECT_EQ(wins.m_workHeight, c.workHeight);
        EXPECT_FALSE(wins.m_tiled);
        EXPECT_EQ(wins.m_tiledKind, WindowKind::None);
        EXPECT_EQ(wins.m_dpiX, 96);
        EXPECT_EQ(wins.m_dpiY, 96);
    }
}

TEST(LayoutRecords, EmptyLayoutAndRemoveAllRoundTrip) {
    CaaWins wins;
    wins.m_dockState.m_valid = true;
    wins.m_dockState.m_bars.resize(2);
    wins.m_barSizes.m_valid = true;
    wins.m_bars.resize(4);
    wins.m_wins.resize(3);
    wins.m_screenWidth = 1920;
    wins.m_tiled = true;
    // Clears the window and bar lists and the two valid flags. The tiling flag and the screen
    // width stay, as the checks after the round trip show.
    wins.RemoveAll();
    EXPECT_TRUE(wins.m_bars.empty());
    EXPECT_TRUE(wins.m_wins.empty());
    EXPECT_EQ(wins.m_dockState.m_bars.size(), 2u) << "the lists of the dock state stay";

    VectorArchive in(Store(wins));
    CaaWins back;
    back.Serialize(in);
    EXPECT_FALSE(back.m_dockState.m_valid);
    EXPECT_FALSE(back.m_barSizes.m_valid);
    EXPECT_TRUE(back.m_bars.empty());
    EXPECT_TRUE(back.m_wins.empty());
    EXPECT_TRUE(back.m_tiled);
    EXPECT_EQ(back.m_screenWidth, 1920);
}

TEST(LayoutRecords, DamagedLayoutIsRefusedAndTheCurrentOneKept) {
    const auto golden = ReadFixture("layout-v3.bin");
    // Offsets of counts in the fixture: the dock-state entry count, the contained ids of the
    // first entry, and the window record count near the end.
    struct Case {
        // The entry count at 0x22, byte 34, follows 11 bytes of layout header, 14 of dock-state
        // header, a one-byte flag and two 4-byte screen sizes.
        const char* what;
        std::size_t offset; // where a count is overwritten; SIZE_MAX: cut the file
        std::uint32_t value;
        std::size_t cutTo;
    } cases[] = {
        {"huge entry count", 0x22, 0x7FFFFFFF, 0},
        {"negative entry count", 0x22, 0xFFFFFFFF, 0},
        {"ids beyond the end", 0x47, 100000, 0},
        {"short file", SIZE_MAX, 0, 300},
        {"schema 4", 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes(golden.begin(), golden.end());
        // Offset SIZE_MAX cuts the file short, offset 0 changes the schema, and other offsets
        // overwrite a 32-bit count.
        if (c.offset == SIZE_MAX) {
            bytes.resize(c.cutTo);
        } else if (c.offset == 0) {
            // The schema is stored low byte first, so this byte is enough to turn 3 into 4.
            bytes[0] = static_cast<std::uint8_t>(c.value);
        } else {
            // Low byte first, as the archive stores it: 100000 becomes A0 86 01 00.
            for (int i = 0; i < 4; ++i)
                bytes[c.offset + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        }
        CxxArchiveMem ar;
        FillForReading(ar, bytes);
        CaaWins current;
        // Stands for the layout in use. A failed load must leave its one Notes window and its
        // width of 640 as they are.
        current.m_wins.resize(1);
        current.m_wins[0].m_kind = WindowKind::Notes;
        current.m_screenWidth = 640;
        EXPECT_FALSE(current.LoadOrKeep(ar));
        ASSERT_EQ(current.m_wins.size(), 1u);
        EXPECT_EQ(current.m_wins[0].m_kind, WindowKind::Notes);
        EXPECT_EQ(current.m_screenWidth, 640);
    }

    // The undamaged bytes take the same path and load, so the refusals above come from the damage
    // and not from how the archive was filled.
    CxxArchiveMem ar;
    FillForReading(ar, std::vector<std::uint8_t>(golden.begin(), golden.end()));
    CaaWins current;
    EXPECT_TRUE(current.LoadOrKeep(ar));
    EXPECT_EQ(current.m_wins.size(), 2u);
}

TEST(LayoutRecords, DockStateConvertsBothWaysAndScalesToTheCurrentScreen) {
    // The saved state claims a screen half this size, which makes the scale about 2. Halving an
    // odd size rounds down, so a width of 801 gives 801 / 400 and positions can be slightly off;
    // hence the tolerance of one below.
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(cx, 0);
    CDockState state;
    state.SetScreenSize(SIZE{cx / 2, cy / 2});
    CControlBarInfo* dockBar = state.Add();
    dockBar->m_nBarID = 59419;
    dockBar->m_bDockBar = TRUE;
    dockBar->m_bVisible = 7; // any true value comes out as true
    dockBar->m_arrBarID = {0, 23, 0};
    // Add hands back a pointer to an entry that the state keeps, so there is nothing to free here.
    CControlBarInfo* bar = state.Add();
    bar->m_nBarID = 8;
    bar->m_bFloating = TRUE;
    bar->m_pointPos = POINT{100, 50};
    bar->m_nMRUWidth = 77;
    bar->m_bDocking = TRUE;
    bar->m_uMRUDockID = 59422;
    bar->m_rectMRUDockPos = RECT{10, 20, 110, 70};
    bar->m_dwMRUFloatStyle = 0x1000;
    bar->m_ptMRUFloatPos = POINT{30, 40};
    CControlBarInfo* plain = state.Add();
    plain->m_nBarID = 7;
    plain->m_uMRUDockID = 59420; // without docking: not carried over
    plain->m_pointPos = POINT{4, 6};

    CaaMFCBars bars;
    bars.FromDockState(state);
    EXPECT_TRUE(bars.m_valid);
    EXPECT_EQ(bars.m_screen.cx, cx / 2);
    ASSERT_EQ(bars.m_bars.size(), 3u);
    EXPECT_TRUE(bars.m_bars[0].m_dockBar);
    EXPECT_TRUE(bars.m_bars[0].m_visible);
    EXPECT_EQ(bars.m_bars[0].m_barIds, (std::vector<int>{0, 23, 0}));
    EXPECT_EQ(bars.m_bars[2].m_mruDockId, 59420) << "captured whatever docking says";

    CDockState rebuilt;
    // An entry already present must be replaced and not added to, so three entries are expected
    // afterwards and not four.
    rebuilt.Add();
    bars.MakeDockState(rebuilt);
    ASSERT_EQ(rebuilt.m_arrBarInfo.size(), 3u);
    // The rebuilt state still names the screen the layout was taken on, although its positions
    // have been scaled.
    EXPECT_EQ(rebuilt.GetScreenSize().cx, cx / 2);
    const CControlBarInfo& back = *rebuilt.m_arrBarInfo[1];
    EXPECT_EQ(back.m_nBarID, 8u);
    EXPECT_EQ(back.m_nMRUWidth, 77);
    // Positions double from the half-size screen they were taken on.
    EXPECT_NEAR(back.m_pointPos.x, 200, 1);
    EXPECT_NEAR(back.m_pointPos.y, 100, 1);
    EXPECT_NEAR(back.m_rectMRUDockPos.left, 20, 1);
    // Just the position is scaled: the rectangle from 10 to 110 moves to about 20 and stays 100
    // wide, so it ends near 120.
    EXPECT_EQ(back.m_rectMRUDockPos.right - back.m_rectMRUDockPos.left, 100) << "the size stays";
    EXPECT_NEAR(back.m_ptMRUFloatPos.y, 80, 1);
    EXPECT_EQ(back.m_uMRUDockID, 59422u);
    // Capturing kept 59420 for this bar, but going back drops it because the bar's docking flag is
    // false.
    EXPECT_EQ(rebuilt.m_arrBarInfo[2]->m_uMRUDockID, 0u);
    EXPECT_TRUE(rebuilt.m_arrBarInfo[0]->m_bDockBar);
}

} // namespace
