// The driver's prompt window, shown offscreen and closed by its own timer.
#include "drivers/example/CaadFlash.h"
#include "drivers/example/CjdxGlobal.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"

#include <gtest/gtest.h>

namespace {

// Runs the message loop until the condition holds or the time (real milliseconds) is up.
bool RunMessagesUntil(const std::function<bool()>& condition, DWORD limitMs) {
    const DWORD start = timeGetTime();
    // Wakes the loop now and then so that the bound is checked while nothing happens.
    const UINT_PTR tick = StartThreadTimer(10, [] {});
    bool met = false;
    AfxRunMessageLoop([&] {
        met = condition();
        return met || timeGetTime() - start > limitMs;
    });
    StopThreadTimer(tick);
    return met;
}

std::int32_t g_quietAnswer = 0x8000;
int g_quietAsked = 0;
std::int32_t QuietHost(std::int32_t service, void*, std::intptr_t, std::intptr_t) {
    if (service == HostService::kQuietStep)
        ++g_quietAsked;
    return g_quietAnswer;
}

class Prompt : public ::testing::Test {
protected:
    void SetUp() override {
        g_quietAsked = 0;
        g_quietAnswer = 0x8000;
        CjdxGlobal::Get().SetHostCallback(&QuietHost);
    }
    void TearDown() override {
        if (CaadFlash* flash = CaadFlash::Instance())
            flash->DestroyWindow();
        CjdxGlobal::Get().SetHostCallback(nullptr);
    }
};

} // namespace

TEST_F(Prompt, ASecondPromptReplacesTheTextAndRestartsTheTwoSeconds) {
    CjdxGlobal::Get().ShowPrompt(24110, -1.0f);
    CaadFlash* first = CaadFlash::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(g_quietAsked, 1);

    const DWORD start = timeGetTime();
    RunMessagesUntil([] { return false; }, 1000);
    ASSERT_EQ(CaadFlash::Instance(), first) << "still open after one second";
    CjdxGlobal::Get().ShowPrompt(24109, -1.0f);
    // The two seconds run from when the window armed its timer, which on a busy machine can be
    // well before showing and painting the window has returned.
    const DWORD second = first->shownAt;
    ASSERT_EQ(CaadFlash::Instance(), first) << "one window";
    EXPECT_EQ(first->text, u"The interface battery level is low.");
    CxxTString shown;
    CaaDialog::GetDlgItemText(first, CaadFlash::kTextId, shown);
    EXPECT_EQ(shown, u"The interface battery level is low.");

    ASSERT_TRUE(RunMessagesUntil([] { return CaadFlash::Instance() == nullptr; }, 5000));
    const DWORD closed = timeGetTime();
    // Window timers may fire a little early.
    EXPECT_GE(closed - second, 1900u);
    EXPECT_LT(closed - second, 3500u);
    EXPECT_GE(closed - start, 2900u);
}

TEST_F(Prompt, TheLevelBar) {
    struct Case {
        float level;
        bool bar;
        int position;
    } cases[] = {{0.25f, true, 25}, {1.7f, true, 100}, {0.0f, true, 0}, {-1.0f, false, 0}};
    for (const Case& c : cases) {
        DriverPromptRequest request;
        request.text = u"Level";
        request.level = c.level;
        CaadFlash* flash = ShowDriverPrompt(request);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->m_progress.IsWindowVisible() != FALSE, c.bar) << c.level;
        if (c.bar) {
            EXPECT_EQ(flash->m_progress.GetPos(), c.position) << c.level;
        } else {
            // Without the bar the text is centred in the window.
            RECT client{};
            flash->GetClientRect(&client);
            RECT text{};
            flash->GetDlgItem(CaadFlash::kTextId)->GetWindowRect(&text);
            flash->ScreenToClient(&text);
            EXPECT_NEAR((text.top + text.bottom) / 2.0, (client.top + client.bottom) / 2.0, 1.0);
        }
        flash->DestroyWindow();
        EXPECT_EQ(CaadFlash::Instance(), nullptr);
    }
}

TEST_F(Prompt, TheHostsQuietStepsSuppressIt) {
    g_quietAnswer = 0;
    CjdxGlobal::Get().ShowPrompt(24109, -1.0f);
    EXPECT_EQ(g_quietAsked, 1);
    EXPECT_EQ(CaadFlash::Instance(), nullptr);

    // Without a host callback the question answers 0x8001, and the prompt shows.
    CjdxGlobal::Get().SetHostCallback(nullptr);
    CjdxGlobal::Get().ShowPrompt(24109, -1.0f);
    EXPECT_NE(CaadFlash::Instance(), nullptr);
}
