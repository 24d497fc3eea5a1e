/*
 * Drives the about box in its two forms: a modeless splash from ShowSplash and a modal box run by
 * DoModal. The splash tests show a splash, send it messages directly, and then pump the message
 * loop until SplashCount falls to zero. The fixture swaps the desktop-open hook for one that
 * records its arguments, so a link click is judged by what lands in `opened`. Colour checks read a
 * captured copy of the client area.
 */
#include "media/CaadAbout.h"

#include "platform/windows/CWinApp.h"
#include "platform/system/DesktopOpener.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/windows/WindowCapture.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// The link address carries an ampersand and double quotes, characters that could split or end an
// argument if passed on carelessly. Tests that need another address change the returned copy.
CaaAboutRequest Request() {
    CaaAboutRequest request;
    request.m_name = u"Vexlora Analysis";
    request.m_publisher = u"Tallowmere";
    request.m_version = u"6.03.00";
    request.m_rights = u"All rights reserved.";
    request.m_linkText = u"www.example.com";
    request.m_linkAddress = u"https://www.example.com/upex?a=1&b=\"2\"";
    return request;
}

// Runs the message loop until every splash is gone, at most `boundMs`; the time it took.
long RunUntilSplashesGone(int boundMs) {
    // The loop's predicate also ends it on timeout. With a bound of 2000 the elapsed time is then
    // over 2000 ms and truncates to at least 2000, so a caller's EXPECT_LT(..., 2000) fails
    // instead of hanging.
    const auto start = Clock::now();
    AfxRunMessageLoop([&] {
        return CaadAbout::SplashCount() == 0 || Clock::now() - start > std::chrono::milliseconds(boundMs);
    });
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class AboutBox : public testing::Test {
protected:
    void SetUp() override {
        // The hook captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        previous = SetDesktopOpenHook([this](const std::string& argument) {
            opened.push_back(argument);
            return true;
        });
    }
    void TearDown() override {
        SetDesktopOpenHook(previous);
        // A failed ASSERT leaves a test body early with its splash still up; pumping here keeps
        // that splash out of the next test's count.
        RunUntilSplashesGone(5000);
    }
    std::vector<std::string> opened;
    DesktopOpenHook previous;
};

} // namespace

TEST_F(AboutBox, SplashClosesAtOnceOnAClickOrKey) {
    // Each message gets a fresh splash, because the one before it has closed.
    for (UINT message :
         {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_NCLBUTTONDOWN, WM_KEYDOWN, WM_SYSKEYDOWN}) {
        CaadAbout* splash = CaadAbout::ShowSplash(Request(), nullptr);
        ASSERT_NE(splash, nullptr);
        ASSERT_EQ(CaadAbout::SplashCount(), 1);
        EXPECT_TRUE(splash->IsWindowVisible());
        MSG msg{};
        msg.hwnd = splash->m_hWnd;
        msg.message = message;
        // The message goes through pre-translation only and is never dispatched, so the closing
        // has to start there.
        AfxPreTranslateMessage(&msg);
        EXPECT_TRUE(splash->IsClosing()) << message;
        splash->BeginClose(); // a second request while closing changes nothing
        EXPECT_LT(RunUntilSplashesGone(2000), 2000) << message;
        EXPECT_EQ(CaadAbout::SplashCount(), 0);
    }
}

TEST_F(AboutBox, SplashClosesByItselfAfterThreeSeconds) {
    ASSERT_NE(CaadAbout::ShowSplash(Request(), nullptr), nullptr);
    // The bound leaves room beyond the accepted range, so a slow close shows up as a failed
    // comparison. If kSplashMs is 3000, the accepted times run from 2790 to 4999 ms.
    const long took = RunUntilSplashesGone(8000);
    EXPECT_EQ(CaadAbout::SplashCount(), 0);
    // Window timers may fire a few per cent early, as the toolkit's coarse timers do.
    EXPECT_GE(took, static_cast<long>(CaadAbout::kSplashMs) * 93 / 100);
    EXPECT_LT(took, static_cast<long>(CaadAbout::kSplashMs) + 2000);
}

namespace {

// The box's client area as the screen shows it.
std::vector<COLORREF> Shot(CWnd& box, int& width, int& height) {
    RECT client;
    box.GetClientRect(&client);
    width = client.right;
    height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so pixel (x, y) is found at y * width + x. At
    // 32 bits a pixel the rows have no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    HGDIOBJ old = memory.SelectObject(shot);
    EXPECT_TRUE(PrintWindow(box.m_hWnd, memory.GetSafeHdc(), PW_CLIENTONLY));
    // GDI may batch drawing calls; they must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    std::vector<COLORREF> pixels;
    const auto* px = static_cast<const DWORD*>(bits);
    // The bitmap holds red in the high colour byte while COLORREF holds it in the low one:
    // 0x00102030 becomes RGB(0x10, 0x20, 0x30), which is 0x00302010.
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
    // A bitmap still selected into a context can't be deleted, so the old one goes back first. The
    // pixels have been copied by now, since `bits` dies with the bitmap.
    memory.SelectObject(old);
    DeleteObject(shot);
    return pixels;
}

} // namespace

TEST_F(AboutBox, LinkLightsUpUnderThePointerInItsOwnColour) {
    CaadAbout* splash = CaadAbout::ShowSplash(Request(), nullptr);
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->GetDlgItem(IDOK)->IsWindowVisible()) << "the splash has no OK button";
    const RECT link = splash->LinkRect();
    ASSERT_LT(link.left, link.right);
    CWnd* control = splash->GetDlgItem(CaadAbout::kLinkId);
    ASSERT_NE(control, nullptr);
    // Moves the real pointer and then sends the WM_SETCURSOR that such a move would cause, without
    // waiting for the loop. The point is taken by value, so converting it to screen coordinates
    // leaves the caller's unchanged.
    auto hover = [&](POINT point) {
        splash->ClientToScreen(&point);
        SetCursorPos(point.x, point.y);
        return splash->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(control->m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    EXPECT_TRUE(hover(POINT{(link.left + link.right) / 2, (link.top + link.bottom) / 2}));
    EXPECT_TRUE(splash->LinkLit());
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    LOGFONTW lit{};
    GetObjectW(reinterpret_cast<HFONT>(control->SendMessage(WM_GETFONT)), sizeof lit, &lit);
    EXPECT_TRUE(lit.lfUnderline);
    // The message still names the link control; only the pointer's position differs, so the link
    // must go dark because of where the pointer is.
    hover(POINT{2, 2});
    EXPECT_FALSE(splash->LinkLit());

    // The link's text is in the link colour, and nothing else is.
    int w = 0, h = 0;
    const std::vector<COLORREF> pixels = Shot(*splash, w, h);
    int inLink = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The link colour, or its blend with the background at the letters' edges.
            const COLORREF p = pixels[static_cast<std::size_t>(y * w + x)];
            // Keeps strongly blue pixels with little red or green: RGB(0, 0, 255) passes, white
            // fails on its red and black on its blue.
            if (!(GetBValue(p) > 100 && GetRValue(p) < 60 && GetGValue(p) < 40))
                continue;
            (x >= link.left && x < link.right && y >= link.top && y < link.bottom ? inLink : outside)++;
        }
    EXPECT_GT(inLink, 10);
    EXPECT_EQ(outside, 0);

    splash->BeginClose();
    EXPECT_LT(RunUntilSplashesGone(2000), 2000);
}

TEST_F(AboutBox, LinkOpensTheAddressAsOneArgument) {
    struct Case {
        const char16_t* given;
        const char16_t* opened;
    } cases[] = {
        {u"https://www.example.com/upex?a=1&b=\"2\"", u"https://www.example.com/upex?a=1&b=\"2\""},
        {u"", u"https://www.example.com/"}, // the template's own address
    };
    for (const Case& c : cases) {
        // Emptied every round so that the size check below counts this case's openings alone.
        opened.clear();
        CaaAboutRequest request = Request();
        request.m_linkAddress = c.given;
        CaadAbout* splash = CaadAbout::ShowSplash(request, nullptr);
        ASSERT_NE(splash, nullptr);
        CWnd* control = splash->GetDlgItem(CaadAbout::kLinkId);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->GetStyle() & SS_NOTIFY) << "a click on the link reaches the box";
        // Sends the notification a static control with SS_NOTIFY gives its parent when clicked.
        splash->SendMessage(WM_COMMAND, MAKEWPARAM(CaadAbout::kLinkId, STN_CLICKED),
                            reinterpret_cast<LPARAM>(control->m_hWnd));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], DesktopOpenArgument(c.opened));
        splash->BeginClose();
        RunUntilSplashesGone(2000);
    }
    // `opened` still holds the last case, the empty address, so this checks that the fallback
    // argument starts with the plain address.
    EXPECT_EQ(opened[0].rfind("https://www.example.com/", 0), 0u);
}

namespace {

// Notes what the modal box shows and presses OK once it is up.
class PressingAbout : public CaadAbout {
public:
    using CaadAbout::CaadAbout;
    bool okShown = false;
    CxxTString caption;
    BOOL OnInitDialog() override {
        const BOOL result = CaadAbout::OnInitDialog();
        // The style bit is read because the dialog itself is not yet on screen during
        // OnInitDialog, when IsWindowVisible would report false for its children.
        okShown = GetDlgItem(IDOK) && (GetDlgItem(IDOK)->GetStyle() & WS_VISIBLE);
        caption = GetWindowText();
        // Posted, not sent, so that OK is handled by the modal loop after initialisation has
        // returned.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return result;
    }
};

} // namespace

TEST_F(AboutBox, ModalBoxShowsItsOkButtonAndEndsWithIt) {
    PressingAbout box(Request());
    // DoModal returns only once the posted OK has ended the box; the values noted in OnInitDialog
    // stay readable because `box` outlives its window.
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_TRUE(box.okShown);
    EXPECT_EQ(box.caption, u"About Vexlora Analysis");
    EXPECT_FALSE(box.IsSplash());
    EXPECT_EQ(CaadAbout::SplashCount(), 0);
}
