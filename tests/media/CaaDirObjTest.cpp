/*
 * Exercises a list of chooser cells from filling to drawing, then the icon picture. Most tests put
 * entries into a list that frees them, by hand or from a folder or online index, run one step on
 * it and compare captions, rectangles or pixels. The steps share each entry's m_cell: MeasureAll
 * gives every cell one common size, Layout moves cells of that size into rows, and hit testing and
 * drawing use the placed rectangles. The layout and drawing tests therefore write m_cell
 * themselves instead of measuring first. Drawing is judged by reading pixels back from a white
 * canvas.
 */
#include "media/CaaDirObj.h"

#include "media/CaaDirICO.h"
#include "media/CaaPic.h"
#include "platform/windows/CWnd.h"
#include "platform/gdi/Icons.h"
#include "resources/resource.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/media/ChooserCanvas.h"
#include "tests/media/OnlineCacheFixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace caa_dir_obj_test {

namespace fs = std::filesystem;

namespace {

// Frees the cells when a test ends, as the chooser does.
struct Entries : CaaDirObjV {
    // Runs on every way out of a test, also when a failed ASSERT returns early, so the raw
    // pointers that AddNamed pushes are not leaked.
    ~Entries() override { DeleteAll(); }
};

// The list takes over the new entry. The returned pointer is for further set-up only and must not
// be used once the list has gone. The caption comes from the path, so /data/a.jsm is shown as
// a.jsm.
CaaDirObj* AddNamed(CaaDirObjV& list, const std::u16string& name, bool folder = false) {
    auto* entry = new CaaDirObj;
    entry->SetFileSpec(CxxFileSpec(u"/data/" + name));
    entry->m_folder = folder;
    entry->UpdateCaption();
    list.push_back(entry);
    return entry;
}

// Puts folders in brackets, so that one comparison of texts covers the order, the titles and the
// folder flags together.
std::vector<std::u16string> Captions(const CaaDirObjV& list) {
    std::vector<std::u16string> out;
    for (const CaaDirObj* entry : list)
        out.push_back(entry->m_folder ? u"[" + entry->m_caption + u"]" : std::u16string(entry->m_caption));
    return out;
}

// Sets nothing but the frame, which is enough for measuring: a frame of 48 by 40 leads to a cell
// of 52 by 44.
CaaPic* Picture(int width, int height) {
    auto* pic = new CaaPic;
    pic->m_frame = {0, 0, width, height};
    return pic;
}

// Gives paths relative to the root, sorted because a directory is read in no fixed order.
// fs::relative resolves symbolic links, so a file reached through a link appears under its real
// path.
std::vector<std::string> Names(const CaaDirObjV& list, const std::string& root) {
    std::vector<std::string> out;
    for (const CaaDirObj* entry : list)
        out.push_back(fs::relative(Utf16ToUtf8(entry->m_file.m_address), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ChooserEntries, SortPutsFoldersFirstThenTitlesWithoutRegardToCase) {
    Entries list;
    for (const char16_t* name : {u"beta.jsm", u"Alpha.jsm", u"zeta.jsm", u"Gamma.jsm"})
        AddNamed(list, name);
    AddNamed(list, u"models", true);
    AddNamed(list, u"Data", true);
    list.Sort();
    // Comparing raw character codes would put Gamma.jsm before beta.jsm, as capitals have the
    // lower codes. Folding case puts it after.
    EXPECT_EQ(Captions(list), (std::vector<std::u16string>{u"[Data]", u"[models]", u"Alpha.jsm", u"beta.jsm",
                                                           u"Gamma.jsm", u"zeta.jsm"}));

    // Every gap sequence start: counts at, around and between the gaps 1, 4, 13, 40.
    std::mt19937 random(7);
    // Each gap is three times the one before plus one, and the list must come out sorted just
    // below, at and just above the sizes where a larger gap comes in.
    for (int count : {0, 1, 2, 3, 4, 5, 12, 13, 14, 40, 41, 100}) {
        Entries many;
        std::vector<std::u16string> expected;
        for (int i = 0; i < count; ++i) {
            // 101 is prime, so the numbers differ for every i below 101; i = 3 gives 111 % 101,
            // hence f010. The alternating F and f make the result depend on folding case.
            std::u16string name = CxxFormat(u"%c%03d", i % 2 ? u'f' : u'F', (i * 37) % 101);
            AddNamed(many, name, i % 5 == 0);
            expected.push_back(i % 5 == 0 ? u"[" + name + u"]" : name);
        }
        // The generator has a fixed seed, so a failure comes back with the same order on the next
        // run.
        std::shuffle(many.begin(), many.end(), random);
        many.Sort();
        // The reference order is built on the bracketed texts. A bracket on one side only decides
        // at once; on both sides it cancels out and the names decide.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const std::u16string& a, const std::u16string& b) {
                             bool fa = a[0] == u'[', fb = b[0] == u'[';
                             if (fa != fb)
                                 return fa;
                             return CxxTString(a).CompareNoCase(b) < 0;
                         });
        auto got = Captions(many);
        // Equal titles (F/f with the same number) may come in either order.
        for (auto& text : got)
            std::transform(text.begin(), text.end(), text.begin(), CxxToLower);
        for (auto& text : expected)
            std::transform(text.begin(), text.end(), text.begin(), CxxToLower);
        EXPECT_EQ(got, expected) << count;
    }
}

TEST(ChooserEntries, EveryCellTakesTheLargestSize) {
    ChooserCanvas canvas(400, 300);
    Entries list;
    CaaDirObj* icon = AddNamed(list, u"");
    // The path is just /data/ here, so the caption is emptied by hand rather than left to what
    // UpdateCaption makes of such a path.
    icon->m_caption.clear();
    icon->SetIcon(Picture(48, 40), true);
    CaaDirObj* longText = AddNamed(list, u"A rather long caption for a document.jsm");
    CaaDirObj* shortText = AddNamed(list, u"a.jsm");

    // True here and false for the repeated call below, when the sizes are already in place.
    ASSERT_TRUE(list.MeasureAll(&canvas.dc));
    CSize text = canvas.dc.GetTextExtent(longText->m_caption);
    EXPECT_EQ(icon->m_cellWidth, 48 + 4);
    EXPECT_EQ(icon->m_cellHeight, 40 + 4); // an empty caption still adds 4 pixels
    EXPECT_EQ(longText->m_cellWidth, text.cx + 4);
    EXPECT_EQ(longText->m_cellHeight, text.cy + 5);
    // Width and height are maximised separately, so the common size may take its width from the
    // long caption and its height from the picture. The short caption cannot win either way: it is
    // narrower and no taller than the long one.
    const int w = std::max<int>(52, text.cx + 4), h = std::max<int>(44, text.cy + 5);
    for (const CaaDirObj* entry : list) {
        EXPECT_EQ(entry->m_cell.right - entry->m_cell.left, w);
        EXPECT_EQ(entry->m_cell.bottom - entry->m_cell.top, h);
    }
    EXPECT_FALSE(list.MeasureAll(&canvas.dc));
    (void)shortText;
}

TEST(ChooserEntries, LayoutFillsRowsAndStartsANewRowForEveryCellWhenNarrow) {
    Entries list;
    // Only the size of these rectangles matters, because Layout replaces the position.
    for (int i = 0; i < 5; ++i)
        AddNamed(list, CxxFormat(u"%d", i))->m_cell = {0, 0, 50, 30};
    int bottom = 0;
    // 2 + 50 + 4 + 50 = 106 fits in 110 - 2; the third cell does not.
    EXPECT_EQ(list.Layout(RECT{0, 0, 110, 500}, bottom), 0);
    // Columns advance by 50 + 4 and rows by 30 + 4, from a margin of 2: lefts are 2 and 56, tops
    // are 2, 36 and 70.
    std::vector<RECT> expected = {
        {2, 2, 52, 32}, {56, 2, 106, 32}, {2, 36, 52, 66}, {56, 36, 106, 66}, {2, 70, 52, 100}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->m_cell.left, expected[i].left) << i;
        EXPECT_EQ(list[i]->m_cell.top, expected[i].top) << i;
        EXPECT_EQ(list[i]->m_cell.right, expected[i].right) << i;
    }
    // The lower edge of the last row, 70 + 30, without a margin below it.
    EXPECT_EQ(bottom, 100);
    // The same rectangle again moves no cell, and the result is -1 instead of 0.
    EXPECT_EQ(list.Layout(RECT{0, 0, 110, 500}, bottom), -1);
    EXPECT_EQ(list.HitTest(POINT{60, 40}), 3);
    // x = 53 falls in the gap between the first column, which ends at 52, and the second, which
    // starts at 56. A gap belongs to no cell.
    EXPECT_EQ(list.HitTest(POINT{53, 40}), -1);

    // Narrower than one cell: every cell is a row of its own, the first 4 pixels down.
    EXPECT_EQ(list.Layout(RECT{0, 0, 40, 500}, bottom), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->m_cell.left, 2);
        EXPECT_EQ(list[i]->m_cell.top, 4 + 34 * static_cast<int>(i));
    }
}

TEST(ChooserEntries, SelectionMarksDrawnTwiceLeaveNoTrace) {
    ChooserCanvas canvas(120, 80);
    Entries list;
    AddNamed(list, u"x")->m_cell = {10, 10, 60, 50};
    list.SetSelection(0);
    list.m_focusShown = true;
    list.DrawAll(&canvas.dc, RECT{0, 0, 120, 80});
    // Takes the whole canvas, 120 * 80 = 9600 pixels, so that a mark left anywhere shows up, not
    // just one near the cell.
    auto pixels = [&] {
        std::vector<COLORREF> out;
        for (int y = 0; y < 80; y += 1)
            for (int x = 0; x < 120; x += 1)
                out.push_back(canvas.dc.GetPixel(x, y));
        return out;
    };
    // Taken after DrawAll, so whatever that painted is part of the state to which the marks must
    // return.
    const auto before = pixels();
    list.DrawSelection(&canvas.dc, true);
    // The thick frame lies around the cell, 2 pixels out, 3 wide; the cell inside is white.
    EXPECT_NE(canvas.dc.GetPixel(9, 30), RGB(255, 255, 255));
    // The cell starts at x = 10, so the band covers 8, 9 and 10: the pixel at 9 lies on it and the
    // one at 12 is past it.
    EXPECT_EQ(canvas.dc.GetPixel(12, 30), RGB(255, 255, 255));
    list.DrawSelection(&canvas.dc, false);
    EXPECT_EQ(pixels(), before);
    // DrawFocus has no flag for on or off: the same call draws the mark and takes it away, so
    // calls must come in pairs over unchanged pixels.
    list.DrawFocus(&canvas.dc);
    EXPECT_NE(canvas.dc.GetPixel(8, 30), RGB(255, 255, 255));
    list.DrawFocus(&canvas.dc);
    EXPECT_EQ(pixels(), before);

    // Passing -1 selects nothing and must also reset the flag in the entry that was selected.
    list.SetSelection(-1);
    EXPECT_FALSE(list[0]->m_selected);
    list.DrawSelection(&canvas.dc, true); // nothing selected: nothing drawn
    EXPECT_EQ(pixels(), before);
}

TEST(ChooserEntries, FolderWalkEndsAtLinksBackAndAtTheDepthCap) {
    TempDir dir;
    const std::string root = dir.path() + "/samples";
    fs::create_directories(root + "/Data/Heat");
    WriteBytes(root + "/top.jsm", {1});
    WriteBytes(root + "/Data/d.jsm", {1});
    WriteBytes(root + "/Data/Heat/h.jsm", {1});
    fs::create_directory_symlink(root, root + "/Data/back"); // a cycle
    std::string deep = root + "/deep";
    for (int level = 1; level <= CaaDirObjV::kMaxFolderDepth + 4; ++level) {
        deep += "/l";
        fs::create_directories(deep);
        // Every level gets a file of its own name, so the names found tell how deep the walk went.
        WriteBytes(deep + "/f" + std::to_string(level), {1});
    }

    Entries files;
    files.FillFromFolder(CxxFileSpec(Utf8ToUtf16(root)), false, true, true);
    auto names = Names(files, root);
    // Names resolves links, so a walk that followed Data/back would list top.jsm a second time. A
    // count of one rules that out.
    EXPECT_EQ(std::count(names.begin(), names.end(), "top.jsm"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Data/Heat/h.jsm"), 1);
    EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                             [](const std::string& n) { return n.find("back") != std::string::npos; }));
    // deep/l/f1 lies two levels below the root; the cap ends the descent before the end.
    const std::string shallow = "deep/l/f1";
    EXPECT_EQ(std::count(names.begin(), names.end(), shallow), 1);
    // A walk to the bottom would give at least one name for each of the kMaxFolderDepth + 4
    // levels, so a smaller count shows that it stopped early.
    EXPECT_LT(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("deep/", 0) == 0; }),
              CaaDirObjV::kMaxFolderDepth + 4);

    Entries top;
    // With these flags the folders are listed as entries and not entered, whereas the call above
    // went down into them.
    top.FillFromFolder(CxxFileSpec(Utf8ToUtf16(root)), true, true, false);
    EXPECT_EQ(Names(top, root), (std::vector<std::string>{"Data", "deep", "top.jsm"}));
    for (const CaaDirObj* entry : top)
        EXPECT_EQ(entry->m_folder, entry->m_caption != u"top.jsm");
}

class ChooserOnlineEntries : public OnlineCacheFixture {};

TEST_F(ChooserOnlineEntries, OnlineFilesAreAddedOnceAndTakeTheWorkersFlags) {
    CaaOnlineIndex index;
    // In the index r1 is file 0, a1 is 1, a2 is 2 and b1 is 3. r1 stands before the first folder
    // line and so belongs to no folder.
    CxxTStringStream text(u"uPEXIndex\n1.01\nT\nr1,http://h/r1\n;FOLDER;A\na1,http://h/a1\na2,http://h/a2\n"
                          u";FOLDER;B\nb1,http://h/b1\n");
    ASSERT_TRUE(index.Parse(text, nullptr, u"upexs"));
    Entries list;
    ASSERT_TRUE(list.AddOnlineFiles(index, 0, 2));
    // The end of the range is exclusive: 1 to 3 covers a1 and a2, and b1 stays out.
    ASSERT_TRUE(list.AddOnlineFiles(index, 1, 3)); // overlaps: only a2 is new
    EXPECT_EQ(Captions(list), (std::vector<std::u16string>{u"r1", u"a1", u"a2"}));
    EXPECT_TRUE(list.AddOnlineFiles(index, -5, 99)); // a range beyond the list is cut
    EXPECT_EQ(list.size(), 4u);

    Entries shown;
    // Folder 1 is B, counting from zero. The files ahead of the first folder are shown along with
    // those of the current one.
    index.m_currentFolder = 1;
    ASSERT_TRUE(shown.AddOnlineIndex(index));
    EXPECT_EQ(Captions(shown), (std::vector<std::u16string>{u"r1", u"b1"}));
    index.m_files[3].m_present = true;
    index.m_files[3].m_downloading = false;
    index.m_files[0].m_downloading = true;
    // b1 is entry 1 here but file 3 in the index, so the flags cannot be matched by position. They
    // are set in the index after the entries were made, and reach them only through this call.
    shown.SyncDownloadState(&index);
    EXPECT_TRUE(shown[1]->m_file.m_present.load());
    EXPECT_TRUE(shown[0]->m_file.m_downloading.load());
    // Without an index the call must simply return.
    shown.SyncDownloadState(nullptr);
}

namespace {

HICON ProgramIcon(int size) {
    return static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_DOCUMENT), IMAGE_ICON,
                                         size, size, LR_DEFAULTCOLOR));
}

// The box of the pixels that are not white.
RECT InkBox(CDC& dc, int width, int height) {
    // Starts inside out, so the first coloured pixel sets all four edges; a blank canvas returns
    // it unchanged. Right and bottom are exclusive: a single pixel at (5, 7) gives {5, 7, 6, 8}.
    RECT box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dc.GetPixel(x, y) != RGB(255, 255, 255)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

} // namespace

// Whatever the cell's size and the context's mapping, the icon keeps its own pixel size,
// centred in the cell's device rectangle, and the context comes back as it was.
TEST(ChooserIcon, DrawsTheIconAtItsPixelSizeCentredUnderAnyMapping) {
    HICON icon = ProgramIcon(48);
    ASSERT_NE(icon, nullptr);
    CaaDirICO pic;
    ASSERT_TRUE(pic.SetIcon(icon));
    EXPECT_EQ(pic.m_iconWidth, 48);
    EXPECT_EQ(pic.m_iconHeight, 48);
    EXPECT_EQ(pic.GetScaledWidth(96), 48);
    EXPECT_EQ(pic.GetScaledHeight(96), 48);
    EXPECT_GE(pic.m_resX, 96);

    ChooserCanvas drawn(200, 150), expected(200, 150);
    drawn.dc.SetMapMode(MM_ANISOTROPIC);
    drawn.dc.SetWindowExt(1, 1);
    drawn.dc.SetViewportExt(2, 2);
    drawn.dc.SetViewportOrg(10, 6);
    // Logical (0, 0, 80, 60) is device (10, 6, 170, 126): the square starts at (66, 42).
    const RECT cell{0, 0, 80, 60};
    // The device cell is 160 by 120 with its centre at (90, 66), and taking off half of 48 gives
    // (66, 42). An icon that followed the mapping would be 96 pixels wide.
    EXPECT_TRUE(pic.DrawInRect(&drawn.dc, cell, false, true));
    ASSERT_TRUE(DrawIconEx(expected.dc.GetSafeHdc(), 66, 42, icon, 48, 48, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(drawn.dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(drawn.dc.GetViewportOrg(), CPoint(10, 6));

    RECT frame;
    EXPECT_TRUE(pic.GetFrameRect(frame, &drawn.dc, cell, false, true));
    // The frame is in logical units: (66 - 10) / 2 = 28 and (42 - 6) / 2 = 18, and 48 device
    // pixels are 24 units.
    EXPECT_EQ(frame.left, 28);
    EXPECT_EQ(frame.top, 18);
    EXPECT_EQ(frame.right, 52);
    EXPECT_EQ(frame.bottom, 42);

    // Pixels are read in device units.
    drawn.dc.SetMapMode(MM_TEXT);
    drawn.dc.SetViewportOrg(0, 0);
    const RECT ink = InkBox(drawn.dc, 200, 150);
    const RECT want = InkBox(expected.dc, 200, 150);
    EXPECT_EQ(ink.left, want.left);
    EXPECT_EQ(ink.top, want.top);
    EXPECT_EQ(ink.right, want.right);
    EXPECT_EQ(ink.bottom, want.bottom);
    // Two blank canvases would pass the comparisons around this line, so the reference itself has
    // to show something.
    EXPECT_GT(want.right - want.left, 24) << "the icon has a picture";
    for (int y = 42; y < 90; y += 3)
        for (int x = 66; x < 114; x += 3)
            ASSERT_EQ(drawn.dc.GetPixel(x, y), expected.dc.GetPixel(x, y)) << x << "," << y;

    // The size comes from the icon's own bitmaps.
    ASSERT_TRUE(pic.SetIcon(ProgramIcon(32)));
    EXPECT_EQ(pic.m_iconWidth, 32);
    EXPECT_EQ(pic.m_frame.right, 32);
}

TEST(ChooserIcon, WithoutAnIconItFillsWithTheBrushAndAnUnreadableIconLeavesNoFrame) {
    CaaDirICO pic;
    ASSERT_TRUE(pic.SetIcon(ProgramIcon(48)));
    EXPECT_FALSE(pic.IsEqual(&pic)) << "icons are never taken for one another";
    pic.Clear();
    EXPECT_EQ(pic.GetIcon(), nullptr);
    EXPECT_EQ(pic.m_iconWidth, 0);
    EXPECT_EQ(pic.m_frame.right, 0);
    EXPECT_NE(ProgramIcon(48), nullptr) << "forgetting the icon does not destroy it";

    ChooserCanvas canvas(40, 40);
    CBrush red(RGB(255, 0, 0));
    CBrush* old = canvas.dc.SelectObject(&red);
    EXPECT_TRUE(pic.DrawInRect(&canvas.dc, RECT{5, 5, 15, 15}, false, true));
    // The brush must leave the context before it is destroyed at the end of the test.
    canvas.dc.SelectObject(old);
    EXPECT_EQ(canvas.dc.GetPixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(20, 20), RGB(255, 255, 255));

    // The system's pointer shapes cannot describe their bitmaps.
    EXPECT_FALSE(pic.SetIcon(LoadCursor(nullptr, IDC_ARROW)));
    // After a failed SetIcon the icon size reads 48 by 48, though Clear had set it to 0. Only the
    // result and the empty frame tell that there is no icon to show.
    EXPECT_EQ(pic.m_iconWidth, 48);
    EXPECT_EQ(pic.m_iconHeight, 48);
    EXPECT_EQ(pic.m_frame.right, 0);
    EXPECT_EQ(pic.m_frame.bottom, 0);
}

} // namespace caa_dir_obj_test
