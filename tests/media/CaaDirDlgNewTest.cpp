#include "media/CaaDirDlgNew.h"

#include "media/CaaOnlineDownloader.h"
#include "media/CaaPicHelpers.h"
#include "media/CaaPicJPG.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"
#include "platform/system/Utf.h"
#include "platform/windows/WindowCapture.h"
#include "tests/common/TestSupport.h"
#include "tests/core/TestHttpServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace caa_dir_dlg_new_test {

namespace fs = std::filesystem;

namespace {

// A window's picture as the screen shows it, frame and children included, one pixel
// a DWORD (red, green, blue in its low three bytes), rows top down; empty when the window
// cannot be drawn.
struct WindowPicture {
    int w = 0, h = 0;
    std::vector<DWORD> px;
};

WindowPicture PictureOf(CWnd& window) {
    RECT r;
    window.GetWindowRect(&r);
    WindowPicture picture;
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = mem.SelectObject(shot);
    if (PrintWindow(window.m_hWnd, mem.GetSafeHdc(), 0)) {
        GdiFlush();
        const auto* px = static_cast<const DWORD*>(bits);
        picture.w = w;
        picture.h = h;
        picture.px.assign(px, px + static_cast<std::size_t>(w) * h);
    }
    mem.SelectObject(old);
    DeleteObject(shot);
    return picture;
}

// A document's thumbnail: a band of the colour named by the file's first byte.
bool DrawBand(CWnd*, CDC* dc, int width, int height, void* data) {
    const COLORREF colour = *static_cast<COLORREF*>(data);
    dc->FillSolidRect(0, height / 4, width, height / 2, colour);
    return true;
}

bool ReadThumb(const CxxTString& path, CaaPic*& picture, bool) {
    std::vector<unsigned char> bytes = ReadBytes(Utf16ToUtf8(path));
    if (bytes.empty())
        return false;
    if (bytes[0] == 'N')
        return true; // a document without a thumbnail
    COLORREF colour = bytes[0] == 'R'   ? RGB(220, 30, 30)
                      : bytes[0] == 'G' ? RGB(30, 160, 60)
                                        : RGB(40, 70, 200);
    PictureRenderer renderer;
    CaaPicJPG* jpeg = nullptr;
    renderer.Render(jpeg, 96, 60, DrawBand, &colour, nullptr);
    picture = jpeg;
    return true;
}

class ChooserDialog : public testing::Test {
protected:
    void SetUp() override {
        root = dir.path();
        for (const char* folder : {"user", "New", "Samples/Data", "Samples/models", "Samples/Movies"})
            fs::create_directories(root + "/" + folder);
        const std::pair<const char*, char> files[] = {
            {"New/Motion.jsm", 'R'},        {"New/Heat.jsm", 'G'},          {"New/Sound.jsm", 'B'},
            {"New/Light.jsm", 'R'},         {"New/Pressure.jsm", 'G'},      {"New/Force and motion.jsm", 'B'},
            {"New/Waves.jsm", 'N'},         {"Samples/intro.jsm", 'R'},     {"Samples/Data/d1.jsm", 'G'},
            {"Samples/models/m1.jss", 'B'}, {"Samples/Movies/v1.jsm", 'R'}, {"user/my experiment.jsm", 'G'}};
        for (const auto& [name, colour] : files)
            WriteBytes(root + "/" + name, {static_cast<unsigned char>(colour)});
    }
    void Configure(CaaDirDlgNew& chooser, bool withFolders) {
        const bool options[7] = {true, false, true, true, true, false, true};
        std::copy(std::begin(options), std::end(options), chooser.m_options);
        chooser.m_foldersGiven = true;
        const std::string base = withFolders ? root : root + "/none";
        chooser.m_userFolder.SetPath(Utf8ToUtf16(base + "/user"));
        chooser.m_templateFolder.SetPath(Utf8ToUtf16(base + "/New"));
        chooser.m_sampleRoot.SetPath(Utf8ToUtf16(base + "/Samples"));
        for (CxxFileSpec* spec : {&chooser.m_userFolder, &chooser.m_templateFolder, &chooser.m_sampleRoot})
            spec->UpdateDisplayName();
        chooser.m_reader = ReadThumb;
        chooser.m_currentKind = CaaDirChooser::kNew;
    }

    TempDir dir;
    std::string root;
};

// Presses a button of the chooser as soon as it is up.
class PressingChooser : public CaaDirDlgNew {
public:
    UINT press = 0;
    BOOL OnInitDialog() override {
        BOOL result = CaaDirDlgNew::OnInitDialog();
        if (press)
            PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(press), 0), 0);
        return result;
    }
};

} // namespace

TEST_F(ChooserDialog, WithoutAnyFolderItEndsAtOnceWithABlankDocument) {
    CaaDirDlgNew chooser;
    Configure(chooser, false);
    EXPECT_EQ(chooser.DoModal(), IDOK);
    EXPECT_TRUE(chooser.m_resultPath.empty());
    EXPECT_FALSE(chooser.m_openAsTemplate);
}

TEST_F(ChooserDialog, BrowseEndsWithItsOwnCode) {
    PressingChooser chooser;
    Configure(chooser, true);
    chooser.press = 25137;
    EXPECT_EQ(chooser.DoModal(), 25137);
    EXPECT_TRUE(chooser.m_resultPath.empty());
    EXPECT_EQ(chooser.m_tabCount, 6); // user, New, Samples itself, Data, models, Movies
}

TEST_F(ChooserDialog, OkOpensTheSelectedTemplate) {
    PressingChooser chooser;
    Configure(chooser, true);
    chooser.press = IDOK;
    EXPECT_EQ(chooser.DoModal(), IDOK);
    // The first cell of the templates, in title order.
    EXPECT_EQ(Utf16ToUtf8(chooser.m_resultPath), root + "/New/Force and motion.jsm");
    EXPECT_TRUE(chooser.m_openAsTemplate);
}

// The Browse button and the grid are the program's own windows in the places of the
// template's buttons: they keep the dialog's font and answer as the buttons they replace;
// Browse has its picture.
TEST_F(ChooserDialog, BrowseAndTheGridKeepTheTemplatesFontAndClass) {
    CaaDirDlgNew chooser;
    Configure(chooser, true);
    ASSERT_TRUE(chooser.Create(CaaDirDlgNew::IDD, nullptr));
    const LRESULT dialogFont = chooser.SendMessage(WM_GETFONT, 0, 0);
    ASSERT_NE(dialogFont, 0);
    ASSERT_EQ(chooser.GetDlgItem(IDOK)->SendMessage(WM_GETFONT, 0, 0), dialogFont);
    for (int id : {25137, 25122}) {
        SCOPED_TRACE(id);
        CWnd* item = chooser.GetDlgItem(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->SendMessage(WM_GETFONT, 0, 0), dialogFont);
        // Class names are compared without regard to case, as the system does.
        std::u16string name = item->GetClassName();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; });
        EXPECT_EQ(name, u"BUTTON");
    }
    EXPECT_EQ(chooser.GetDlgItem(25137), &chooser.m_browse);
    // Browse shows its folder beside the text.
    ASSERT_NE(chooser.m_browse.m_list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(chooser.m_browse.m_list), 1);
    IMAGEINFO image;
    ASSERT_TRUE(ImageList_GetImageInfo(chooser.m_browse.m_list, chooser.m_browse.m_index, &image));
    EXPECT_EQ(image.rcImage.right - image.rcImage.left, 16);
    EXPECT_EQ(image.rcImage.bottom - image.rcImage.top, 16);
    EXPECT_EQ(chooser.GetDlgItem(25122), &chooser.m_list);
    // Enter in the grid still opens the selected document: an owner-drawn button is no push
    // button to the dialog's keys, so the default button takes it.
    chooser.m_list.SetFocus();
    MSG enter{};
    enter.hwnd = chooser.m_list.m_hWnd;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_TRUE(chooser.PreTranslateMessage(&enter));
    EXPECT_EQ(Utf16ToUtf8(chooser.m_resultPath), root + "/New/Force and motion.jsm");
    chooser.DestroyWindow();
}

// A chooser left open does no periodic work: its timer stops once the thumbnails are read,
// and a fresh list (another tab) starts it again for its own.
TEST_F(ChooserDialog, TheTimerRunsOnlyWhileThumbnailsAreToRead) {
    CaaDirDlgNew chooser;
    Configure(chooser, true);
    ASSERT_TRUE(chooser.Create(CaaDirDlgNew::IDD, nullptr));
    chooser.ShowWindow(SW_SHOW);
    EXPECT_TRUE(chooser.m_thumbnailsPending);
    EXPECT_TRUE(chooser.IsTimerRunning());
    for (int tick = 0; tick < 20 && chooser.IsTimerRunning(); ++tick)
        chooser.OnTimer(CaaDirDlgNew::kTimer);
    EXPECT_FALSE(chooser.m_thumbnailsPending);
    EXPECT_FALSE(chooser.IsTimerRunning());
    chooser.RefreshAll();
    EXPECT_TRUE(chooser.m_thumbnailsPending);
    EXPECT_TRUE(chooser.IsTimerRunning());
    chooser.DestroyWindow();
}

TEST_F(ChooserDialog, LooksRightWithThumbnails) {
    CaaDirDlgNew chooser;
    Configure(chooser, true);
    const CxxTString help = u"Select a template to start from.";
    const CaaDirTabText texts[] = {{CaaDirChooser::kNew, nullptr, nullptr, &help},
                                   {0, nullptr, nullptr, nullptr}};
    chooser.m_tabTexts = texts;
    ASSERT_TRUE(chooser.Create(CaaDirDlgNew::IDD, nullptr));
    chooser.MoveWindow(0, 0, 720, 520);
    chooser.ShowWindow(SW_SHOW);
    for (int tick = 0; tick < 20 && chooser.m_thumbnailsPending; ++tick)
        chooser.TimerStep();
    EXPECT_EQ(chooser.m_tab.GetItemCount(), 6);
    EXPECT_EQ(chooser.m_tab.GetCurSel(), 1);
    ASSERT_EQ(chooser.m_entries.size(), 7u);
    for (const CaaDirObj* entry : chooser.m_entries)
        EXPECT_TRUE(entry->HasPicture());
    // The document without a thumbnail keeps the program's document icon.
    EXPECT_EQ(chooser.m_entries[6]->m_caption, u"Waves.jsm");
    EXPECT_EQ(chooser.m_entries[6]->m_picture, &chooser.m_defaultIcon);
    EXPECT_NE(chooser.m_defaultIcon.GetIcon(), nullptr);
    chooser.UpdateWindow();
    chooser.m_list.UpdateWindow();

    RECT window;
    chooser.GetWindowRect(&window);
    const WindowPicture picture = PictureOf(chooser);
    ASSERT_FALSE(picture.px.empty());
    const int w = picture.w, h = picture.h;
    const DWORD* px = picture.px.data();
    // The picture is the whole window, frame included: no unpainted (black) strip at its
    // right and bottom edges.
    int unpaintedEdge = 0;
    for (int x = 0; x < w; ++x)
        unpaintedEdge += (px[(h - 1) * w + x] & 0xFFFFFF) == 0;
    for (int y = 0; y < h; ++y)
        unpaintedEdge += (px[y * w + w - 1] & 0xFFFFFF) == 0;
    EXPECT_EQ(unpaintedEdge, 0);
    // The thumbnails' colours are on screen.
    int red = 0, green = 0, blue = 0;
    for (int i = 0; i < w * h; ++i) {
        const DWORD p = px[i] & 0xFFFFFF;
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        red += r > 180 && g < 80 && b < 80;
        green += g > 120 && r < 80 && b < 100;
        blue += b > 160 && r < 80 && g < 110;
    }
    EXPECT_GT(red, 1000);
    EXPECT_GT(green, 1000);
    EXPECT_GT(blue, 1000);
    // The help text above the list, on the tooltip background.
    RECT helpRect;
    ASSERT_TRUE(CaaDialog::GetDlgItemRect(&chooser, 25138, &helpRect));
    ASSERT_TRUE(chooser.GetDlgItem(25138)->IsWindowVisible());
    POINT origin{0, 0};
    chooser.ClientToScreen(&origin);
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    const COLORREF tip = GetSysColor(COLOR_INFOBK);
    const DWORD tipPixel = (GetRValue(tip) << 16) | (GetGValue(tip) << 8) | GetBValue(tip);
    int tipPixels = 0;
    for (int y = helpRect.top + dy; y < helpRect.bottom + dy; ++y)
        for (int x = helpRect.left + dx; x < helpRect.right + dx; ++x)
            tipPixels += (px[y * w + x] & 0xFFFFFF) == tipPixel;
    EXPECT_GT(tipPixels, (helpRect.right - helpRect.left) * (helpRect.bottom - helpRect.top) / 2);
    // Kept for a person to look at when a folder for pictures is given.
    if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR")) {
        const std::string out = std::string(folder) + "/chooser-screenshot.bmp";
        std::vector<unsigned char> file(54 + static_cast<std::size_t>(w) * h * 4);
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int k = 0; k < 4; ++k)
                file[at + k] = static_cast<unsigned char>(v >> (8 * k));
        };
        file[0] = 'B';
        file[1] = 'M';
        put32(2, static_cast<std::uint32_t>(file.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<std::uint32_t>(w));
        put32(22, static_cast<std::uint32_t>(-h));
        file[26] = 1;
        file[28] = 32;
        std::memcpy(file.data() + 54, px, static_cast<std::size_t>(w) * h * 4);
        WriteBytes(out, file);
    }
    chooser.DestroyWindow();
}

namespace {

// Chooses the online sample at once; cancels its download once the server has the request,
// then closes.
class CancellingChooser : public CaaDirDlgNew {
public:
    TestHttpServer* server = nullptr;
    int step = 0;
    BOOL OnInitDialog() override {
        BOOL result = CaaDirDlgNew::OnInitDialog();
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return result;
    }
    void OnTimer(UINT_PTR id) override {
        CaaDirDlgNew::OnTimer(id);
        if (step == 0 && IsFetching() && server->WaitForRequest("/partial/", 0)) {
            step = 1;
            PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        } else if (step == 1 && !IsFetching()) {
            step = 2;
            EndDialog(555);
        }
    }

protected:
    void ReportFetchFailure(const CaaDirObj&) override { ++failures; }

public:
    int failures = 0;
};

} // namespace

TEST_F(ChooserDialog, AStalledOnlineSampleCostsACancelNotAFrozenWindow) {
    TempDir cache;
    SetOnlineCacheRoot(Utf8ToUtf16(cache.path()));
    TestHttpServer server;
    server.SetPage("/idx/index.txt",
                   "uPEXIndex\n1.01\nT\nbig.jsm," + Utf16ToUtf8(server.Url("/partial/100000")) + "\n");
    CaaOnlineDownloader downloader;
    downloader.m_autoDownload = false;
    std::atomic<bool> refresh{true};
    CaaOnlineIndex index;
    // The first look fetches the index into the cache; the chooser shows the cached copy.
    downloader.GetIndex(index, -1, server.Url("/idx/index.txt"), u"", u"upexs", u"index.txt", &refresh);

    CancellingChooser chooser;
    Configure(chooser, true);
    chooser.server = &server;
    chooser.m_onlineAllowed = true;
    chooser.m_downloader = &downloader;
    chooser.m_refresh = &refresh;
    chooser.m_firstAddress = server.Url("/idx/index.txt");
    chooser.m_subFolder = u"upexs";
    chooser.m_indexName = u"index.txt";
    chooser.m_currentKind = CaaDirChooser::kOnline;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(chooser.DoModal(), 555);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(chooser.step, 2);
    EXPECT_EQ(chooser.failures, 0); // the user cancelled: nothing to report
    EXPECT_TRUE(chooser.m_resultPath.empty());
    EXPECT_FALSE(fs::exists(cache.path() + "/Tallowmere/uPEXOnline/upexs/big.jsm"));
    SetOnlineCacheRoot(u"");
}

namespace {

// Opens on the Online tab while the web index stalls; cancels the wait once the server has
// the request, then closes. A wait that ended without a fetch the user could cancel (the
// window was frozen meanwhile) closes with another code.
class IndexCancellingChooser : public CaaDirDlgNew {
public:
    TestHttpServer* server = nullptr;
    int step = 0;
    void OnTimer(UINT_PTR id) override {
        CaaDirDlgNew::OnTimer(id);
        const bool asked = server->WaitForRequest("/hang", 0);
        if (step == 0 && asked && IsFetching()) {
            step = 1;
            PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        } else if (step == 1 && !IsFetching()) {
            step = 2;
            EndDialog(555);
        } else if (step == 0 && asked) {
            EndDialog(666);
        }
    }
};

} // namespace

TEST_F(ChooserDialog, AStalledOnlineIndexCostsACancelNotAFrozenWindow) {
    TempDir cache;
    SetOnlineCacheRoot(Utf8ToUtf16(cache.path()));
    TestHttpServer server;
    CaaOnlineDownloader downloader;
    downloader.m_autoDownload = false;
    std::atomic<bool> refresh{true};

    IndexCancellingChooser chooser;
    Configure(chooser, true);
    chooser.server = &server;
    chooser.m_onlineAllowed = true;
    chooser.m_downloader = &downloader;
    chooser.m_refresh = &refresh;
    chooser.m_firstAddress = server.Url("/hang");
    chooser.m_subFolder = u"upexs";
    chooser.m_indexName = u"index.txt";
    chooser.m_currentKind = CaaDirChooser::kOnline;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(chooser.DoModal(), 555);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(chooser.step, 2);
    EXPECT_TRUE(chooser.m_entries.empty());
    EXPECT_TRUE(chooser.m_resultPath.empty());
    SetOnlineCacheRoot(u"");
}

namespace {

// The lines of text a window shows: runs of rows holding dark pixels right of `fromX` (past a
// check box's mark), read from the window's own picture.
int TextLines(CWnd& window, int fromX) {
    const WindowPicture picture = PictureOf(window);
    if (picture.px.empty())
        return -1;
    const int w = picture.w, h = picture.h;
    const DWORD* px = picture.px.data();
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < h; ++y) {
        bool ink = false;
        for (int x = fromX; x < w && !ink; ++x) {
            const DWORD p = px[y * w + x];
            ink = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 110;
        }
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

} // namespace

// "Create folder in My Documents" is wider than the template's box in the dialog's font: the
// box takes the room its caption needs to stand on two lines at most, at the template's size
// and at the size of the main window the chooser takes, and it stays clear of the tabs and
// inside the dialog.
TEST_F(ChooserDialog, TheCreateFolderCaptionTakesAtMostTwoLines) {
    CaaDirDlgNew chooser;
    Configure(chooser, true);
    ASSERT_TRUE(chooser.Create(CaaDirDlgNew::IDD, nullptr));
    chooser.ShowWindow(SW_SHOW);
    CWnd* box = chooser.GetDlgItem(25136);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    RECT template0;
    chooser.GetWindowRect(&template0);
    for (const SIZE size :
         {SIZE{template0.right - template0.left, template0.bottom - template0.top}, SIZE{1280, 990}}) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        chooser.MoveWindow(0, 0, size.cx, size.cy);
        chooser.UpdateWindow();
        const int lines = TextLines(*box, 24);
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 2);
        RECT client, boxRect, tabs;
        chooser.GetClientRect(&client);
        ASSERT_TRUE(CaaDialog::GetDlgItemRect(&chooser, 25136, &boxRect));
        ASSERT_TRUE(CaaDialog::GetDlgItemRect(&chooser, 25121, &tabs));
        EXPECT_GT(boxRect.left, tabs.right);
        EXPECT_GE(boxRect.left, client.left);
        EXPECT_LE(boxRect.right, client.right);
        EXPECT_LE(boxRect.bottom, client.bottom);
    }
    chooser.DestroyWindow();
}

TEST_F(ChooserDialog, ChangingTabsSelectsTheFirstCellAndADoubleClickOpensIt) {
    CaaDirDlgNew chooser;
    Configure(chooser, true);
    ASSERT_TRUE(chooser.Create(CaaDirDlgNew::IDD, nullptr));
    chooser.m_entries.SetSelection(2);
    chooser.m_tab.SetCurSel(3); // "Data"
    NMHDR change{};
    change.hwndFrom = chooser.m_tab.m_hWnd;
    change.idFrom = 25121;
    change.code = TCN_SELCHANGE;
    chooser.SendMessage(WM_NOTIFY, 25121, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(chooser.m_currentTab, 3);
    ASSERT_EQ(chooser.m_entries.size(), 1u);
    EXPECT_EQ(chooser.m_entries.GetSelection(), 0);
    EXPECT_EQ(chooser.m_entries[0]->m_caption, u"d1.jsm");

    const RECT cell = chooser.m_entries[0]->m_cell;
    chooser.m_list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON,
                               MAKELPARAM(static_cast<WORD>(cell.left + 5), static_cast<WORD>(cell.top + 5)));
    EXPECT_EQ(Utf16ToUtf8(chooser.m_resultPath), root + "/Samples/Data/d1.jsm");
    EXPECT_TRUE(chooser.m_openAsTemplate);
    chooser.DestroyWindow();
}

TEST_F(ChooserDialog, OnlineFolderMenuChoosesTheFoldersShown) {
    TempDir cache;
    SetOnlineCacheRoot(Utf8ToUtf16(cache.path()));
    TestHttpServer server;
    server.SetPage("/idx/index.txt",
                   "uPEXIndex\n1.01\nT\nintro.jsm,@intro.jsm\n;FOLDER;Motion\nramp.jsm,@ramp.jsm\n"
                   ";FOLDER;Heat\ncup.jsm,@cup.jsm\n");
    CaaOnlineDownloader downloader;
    downloader.m_autoDownload = false;
    std::atomic<bool> refresh{true};
    CaaOnlineIndex index;
    downloader.GetIndex(index, -1, server.Url("/idx/index.txt"), u"", u"upexs", u"index.txt", &refresh);

    CaaDirDlgNew chooser;
    Configure(chooser, true);
    chooser.m_onlineAllowed = true;
    chooser.m_downloader = &downloader;
    chooser.m_refresh = &refresh;
    chooser.m_firstAddress = server.Url("/idx/index.txt");
    chooser.m_subFolder = u"upexs";
    chooser.m_indexName = u"index.txt";
    chooser.m_currentKind = CaaDirChooser::kOnline;
    ASSERT_TRUE(chooser.Create(CaaDirDlgNew::IDD, nullptr));
    ASSERT_EQ(chooser.m_menu.GetCount(), 3); // All files, Motion, Heat
    EXPECT_EQ(chooser.m_menu.GetMenuState(CaaDirMenu::kFirstId, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(chooser.m_entries.size(), 3u);

    // The user picks "Heat" from the menu.
    std::vector<HMENU> shown;
    MenuTrackHook previous = SetMenuTrackHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        shown.push_back(menu);
        return CaaDirMenu::kFirstId + 2;
    });
    chooser.SendMessage(WM_COMMAND, MAKEWPARAM(57500, 0), 0);
    SetMenuTrackHook(previous);
    ASSERT_EQ(shown.size(), 1u);
    // The choice comes back as a posted command.
    const auto start = std::chrono::steady_clock::now();
    AfxRunMessageLoop([&] {
        return chooser.m_entries.size() == 2 ||
               std::chrono::steady_clock::now() - start > std::chrono::seconds(5);
    });
    std::vector<std::u16string> captions;
    for (const CaaDirObj* entry : chooser.m_entries)
        captions.push_back(entry->m_caption);
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"cup.jsm", u"intro.jsm"}));
    EXPECT_EQ(chooser.m_menu.GetMenuState(CaaDirMenu::kFirstId + 2, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);

    // Once another list menu was tracked, a command of the range is that menu's choice.
    CaaPopupMenu other;
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.AppendItem(CaaDirMenu::kFirstId + 1, u"Other"));
    other.SetScreenPosition(&chooser, POINT{0, 0});
    previous = SetMenuTrackHook([](HMENU, UINT, POINT, HWND) -> UINT { return 0; });
    EXPECT_TRUE(other.Track());
    SetMenuTrackHook(previous);
    chooser.SendMessage(WM_COMMAND, MAKEWPARAM(CaaDirMenu::kFirstId + 1, 0), 0);
    EXPECT_EQ(chooser.m_entries.size(), 2u) << "still the Heat folder";
    EXPECT_EQ(chooser.m_menu.GetMenuState(CaaDirMenu::kFirstId + 2, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    chooser.DestroyWindow();
    SetOnlineCacheRoot(u"");
}

TEST_F(ChooserDialog, ANewOnlineIndexFromTheWorkerIsShownWithoutReopening) {
    TempDir cache;
    SetOnlineCacheRoot(Utf8ToUtf16(cache.path()));
    TestHttpServer server;
    server.SetPage("/idx/index.txt", "uPEXIndex\n1.01\nT\nintro.jsm,@intro.jsm\nramp.jsm,@ramp.jsm\n");
    server.SetPage("/idx/intro.jsm", "R");
    server.SetPage("/idx/ramp.jsm", "G");
    CaaOnlineDownloader downloader; // automatic download: the worker fetches everything
    downloader.m_pauseMs = 0;
    std::atomic<bool> refresh{true};

    CaaDirDlgNew chooser;
    Configure(chooser, true);
    chooser.m_onlineAllowed = true;
    chooser.m_downloader = &downloader;
    chooser.m_refresh = &refresh;
    chooser.m_firstAddress = server.Url("/idx/index.txt");
    chooser.m_subFolder = u"upexs";
    chooser.m_indexName = u"index.txt";
    chooser.m_currentKind = CaaDirChooser::kOnline;
    ASSERT_TRUE(chooser.Create(CaaDirDlgNew::IDD, nullptr));
    EXPECT_TRUE(chooser.m_entries.empty()); // nothing cached yet

    // The chooser's timer sees the worker's index, takes it and reads the thumbnails of the
    // samples as they arrive.
    const auto start = std::chrono::steady_clock::now();
    auto shown = [&] {
        int pictures = 0;
        for (const CaaDirObj* entry : chooser.m_entries)
            pictures += entry->HasPicture() && entry->m_picture != &chooser.m_defaultIcon;
        return pictures == 2;
    };
    AfxRunMessageLoop(
        [&] { return shown() || std::chrono::steady_clock::now() - start > std::chrono::seconds(10); });
    EXPECT_TRUE(shown());
    EXPECT_EQ(chooser.m_entries.size(), 2u);
    downloader.Stop();
    chooser.DestroyWindow();
    SetOnlineCacheRoot(u"");
}

} // namespace caa_dir_dlg_new_test
