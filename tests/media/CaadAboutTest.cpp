#include "media/CaadAbout.h"

#include "platform/CWinApp.h"
#include "platform/DesktopOpener.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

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
        previous = SetDesktopOpenHook([this](const std::string& argument) {
            opened.push_back(argument);
            return true;
        });
    }
    void TearDown() override {
        SetDesktopOpenHook(previous);
        RunUntilSplashesGone(5000);
    }
    std::vector<std::string> opened;
    DesktopOpenHook previous;
};

} // namespace

TEST_F(AboutBox, SplashClosesAtOnceOnAClickOrKey) {
    for (UINT message :
         {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_NCLBUTTONDOWN, WM_KEYDOWN, WM_SYSKEYDOWN}) {
        CaadAbout* splash = CaadAbout::ShowSplash(Request(), nullptr);
        ASSERT_NE(splash, nullptr);
        ASSERT_EQ(CaadAbout::SplashCount(), 1);
        EXPECT_TRUE(splash->IsWindowVisible());
        MSG msg{};
        msg.hwnd = splash->m_hWnd;
        msg.message = message;
        AfxPreTranslateMessage(&msg);
        EXPECT_TRUE(splash->IsClosing()) << message;
        splash->BeginClose(); // a second request while closing changes nothing
        EXPECT_LT(RunUntilSplashesGone(2000), 2000) << message;
        EXPECT_EQ(CaadAbout::SplashCount(), 0);
    }
}

TEST_F(AboutBox, SplashClosesByItselfAfterThreeSeconds) {
    ASSERT_NE(CaadAbout::ShowSplash(Request(), nullptr), nullptr);
    const long took = RunUntilSplashesGone(8000);
    EXPECT_EQ(CaadAbout::SplashCount(), 0);
    // Window timers may fire a few per cent early, as the toolkit's coarse timers do.
    EXPECT_GE(took, static_cast<long>(CaadAbout::kSplashMs) * 93 / 100);
    EXPECT_LT(took, static_cast<long>(CaadAbout::kSplashMs) + 2000);
}

TEST_F(AboutBox, LinkLightsUpAndOpensTheAddressAsOneArgument) {
    CaadAbout* splash = CaadAbout::ShowSplash(Request(), nullptr);
    ASSERT_NE(splash, nullptr);
    const RECT link = splash->LinkRect();
    ASSERT_LT(link.left, link.right);
    const LPARAM on = MAKELPARAM(static_cast<WORD>((link.left + link.right) / 2),
                                 static_cast<WORD>((link.top + link.bottom) / 2));
    splash->SendMessage(WM_MOUSEMOVE, 0, on);
    EXPECT_TRUE(splash->LinkLit());
    splash->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_FALSE(splash->LinkLit());

    splash->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); // beside the link
    EXPECT_TRUE(opened.empty());
    splash->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, on);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], DesktopOpenArgument(u"https://www.example.com/upex?a=1&b=\"2\""));
    EXPECT_EQ(opened[0].rfind("https://www.example.com/upex?a=1&b=", 0), 0u);
    splash->BeginClose();
}
