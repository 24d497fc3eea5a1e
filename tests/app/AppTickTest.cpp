// The application tick with a clock the test moves: how often the documents get their idle
// step and the status its refresh, with and without the engine's fast flag, and that an
// idle program asks for no idle passes of its own.
#include "AppTestSupport.h"

#include "platform/system/Clock.h"

namespace app_tick_test {

namespace {

DWORD g_now = 0;
DWORD Now() {
    return g_now;
}

class AppTick : public AppTest {
protected:
    AppTick() {
        m_previousClock = SetMillisecondClock(&Now);
        g_now = 100000;
        app.LastTemplateIdle = app.LastStatusRefresh = g_now;
    }
    ~AppTick() override {
        app.m_engineGlobal.SetFast(false);
        SetMillisecondClock(m_previousClock);
    }
    // Moves the clock by `step` ms `count` times, calling `tick` after each move; answers
    // how many of the calls ran the template idle and how many refreshed the status.
    template <class Tick>
    std::pair<int, int> Run(int count, DWORD step, Tick tick) {
        int idles = 0, refreshes = 0;
        for (int i = 0; i < count; ++i) {
            g_now += step;
            const DWORD idleBefore = app.LastTemplateIdle, refreshBefore = app.LastStatusRefresh;
            tick();
            idles += app.LastTemplateIdle != idleBefore;
            refreshes += app.LastStatusRefresh != refreshBefore;
        }
        return {idles, refreshes};
    }

private:
    MillisecondClock m_previousClock = nullptr;
};

TEST_F(AppTick, WithoutTheFastFlagTheDocumentsIdleEveryHalfSecondAndTheStatusEverySecond) {
    // Every 100 ms for 3 s: six template idles and three refreshes whichever entry ticks.
    const struct {
        const char* entry;
        std::function<void(CVexloraApp&)> tick;
        int idles;
    } entries[] = {
        {"OnIdle", [](CVexloraApp& a) { a.OnIdle(1); }, 6},
        {"OnTimerIdle", [](CVexloraApp& a) { a.OnTimerIdle(); }, 6},
        {"OnEnterIdleWork", [](CVexloraApp& a) { a.OnEnterIdleWork(); }, 6},
        {"IsIdleMessage",
         [](CVexloraApp& a) {
             MSG msg{};
             msg.message = WM_TIMER;
             a.IsIdleMessage(&msg);
         },
         3},
    };
    for (const auto& e : entries) {
        app.LastTemplateIdle = app.LastStatusRefresh = g_now;
        const auto [idles, refreshes] = Run(30, 100, [&] { e.tick(app); });
        EXPECT_EQ(idles, e.idles) << e.entry;
        EXPECT_EQ(refreshes, 3) << e.entry;
    }
    // The first idle pass after a message leaves the documents alone.
    app.LastTemplateIdle = g_now - 5000;
    EXPECT_EQ(Run(1, 1, [&] { app.OnIdle(0); }).first, 0);
}

TEST_F(AppTick, WithTheFastFlagEveryTickReachesTheDocuments) {
    app.m_engineGlobal.SetFast(true);
    EXPECT_EQ(app.PollTimerPeriod(), 5u);
    EXPECT_EQ(Run(200, 5, [&] { app.OnTimerIdle(); }).first, 200);
    EXPECT_EQ(Run(20, 1, [&] { app.OnIdle(1); }).first, 20);
    // The status still refreshes once a second.
    EXPECT_EQ(Run(400, 5, [&] { app.OnTimerIdle(); }).second, 2);
    app.m_engineGlobal.SetFast(false);
    EXPECT_EQ(app.PollTimerPeriod(), 500u);
}

// The poll timer paces the tick; idle passes asked for back to back would keep a
// processor busy while nothing happens, fast flag or not.
TEST_F(AppTick, IdleProcessingEndsWhenTheFrameworkHasNothingLeft) {
    MakeMainFrame();
    for (bool fast : {false, true}) {
        app.m_engineGlobal.SetFast(fast);
        EXPECT_TRUE(app.OnIdle(0)) << "the framework's own second pass";
        EXPECT_FALSE(app.OnIdle(1)) << fast;
        EXPECT_FALSE(app.OnIdle(2)) << fast;
    }
    // Without the poll timer, idle passes are all that tick the program.
    frame->KillPollTimer();
    EXPECT_TRUE(app.OnIdle(2));
    frame->SetPollTimer();
    EXPECT_FALSE(app.OnIdle(2));
}

} // namespace

} // namespace app_tick_test
