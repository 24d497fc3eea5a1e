// The application tick with a clock the test moves: how often the documents get their idle
// step and the status its refresh, with and without the engine's fast flag, and that an
// idle program asks for no idle passes of its own.
#include "AppTestSupport.h"
#include "CommandTestSupport.h"

#include "core/CxxFileSpec.h"
#include "tests/engine/acquisition/FakeInterface.h"

#include "platform/system/Clock.h"

namespace app_tick_test {

namespace {

DWORD g_now = 0;
DWORD Now() {
    return g_now;
}

// The test's clock in place of the system's for a fixture's life, the application's last
// template idle and status refresh set to its start.
class TestClock {
public:
    explicit TestClock(CVexloraApp& app) : m_previous(SetMillisecondClock(&Now)) {
        g_now = 100000;
        app.LastTemplateIdle = app.LastStatusRefresh = g_now;
    }
    ~TestClock() { SetMillisecondClock(m_previous); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

private:
    MillisecondClock m_previous;
};

class AppTick : public AppTest {
protected:
    ~AppTick() override { app.m_engineGlobal.SetFast(false); }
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
    TestClock m_clock{app};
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

// Drives the main frame's poll timer and the messages the application hears, with the
// test's clock: what a user's program meets between two of its ticks.
class PollTimerDriver {
public:
    explicit PollTimerDriver(CVexloraApp& app) : m_app(app) {}
    CMainFrame& Frame() const { return *m_app.GetMainFrame(); }
    // As the loop dispatches it: the frame's handler, then the application hears it.
    void Tick(DWORD after = 600) {
        g_now += after;
        Frame().SendMessage(WM_TIMER, CMainFrame::kPollTimer, 0);
        Message(WM_TIMER, CMainFrame::kPollTimer);
    }
    void Message(UINT id, WPARAM wParam = 0) {
        MSG msg{};
        msg.hwnd = Frame().m_hWnd;
        msg.message = id;
        msg.wParam = wParam;
        m_app.IsIdleMessage(&msg);
    }
    // Ticks until the timer rests; the ticks it took, or -1 after `most`.
    int TicksToRest(int most = 10) {
        for (int n = 1; n <= most; ++n) {
            Tick();
            if (Frame().IsPollTimerResting())
                return n;
        }
        return -1;
    }

private:
    CVexloraApp& m_app;
};

// At rest nothing wakes the program: once the documents had their idle step and the status
// its refresh after the last message, the poll timer stops at once, and idle processing does
// not take its place. A message (not the timer's own) sets it going again, for one tick when
// that tick brings both; the idle pass after the messages stops it without a tick when it
// could bring both itself. The fast flag keeps it going.
TEST_F(AppTick, AtRestThePollTimerStopsUntilAMessageComes) {
    MakeMainFrame();
    ASSERT_EQ(frame->GetPollPeriod(), 500u);
    PollTimerDriver timer(app);
    // The first tick gives the documents their step and the status its refresh: it is the
    // last.
    EXPECT_EQ(timer.TicksToRest(), 1);
    EXPECT_EQ(frame->GetPollPeriod(), 0u);
    EXPECT_FALSE(::KillTimer(frame->m_hWnd, CMainFrame::kPollTimer)) << "the window holds no timer";
    EXPECT_FALSE(app.OnIdle(2)) << "idle passes must not stand in for the timer at rest";

    // The timer's own message, queued before it stopped, is no news.
    timer.Message(WM_TIMER, CMainFrame::kPollTimer);
    EXPECT_TRUE(frame->IsPollTimerResting());
    // A key is, even one whose own pass ran the documents' step and the status refresh: what
    // the toolkit does with it comes later, so both must follow, in the next tick, and
    // nothing more.
    g_now += 5000;
    timer.Message(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(app.LastStatusRefresh, g_now) << "the message's own pass refreshed";
    EXPECT_EQ(frame->GetPollPeriod(), 500u);
    EXPECT_FALSE(frame->IsPollTimerResting());
    EXPECT_FALSE(app.OnIdle(1));
    EXPECT_FALSE(frame->IsPollTimerResting()) << "the idle pass cannot follow a step it just had";
    EXPECT_EQ(timer.TicksToRest(), 1);

    // A command a while after the last tick: the idle pass after it (once the toolkit had it)
    // gives the documents their step and the status its refresh, and no tick is needed.
    g_now += 700;
    timer.Message(WM_COMMAND);
    EXPECT_FALSE(frame->IsPollTimerResting());
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_FALSE(app.OnIdle(1));
    EXPECT_EQ(app.LastTemplateIdle, g_now);
    EXPECT_EQ(app.LastStatusRefresh, g_now);
    EXPECT_TRUE(frame->IsPollTimerResting());

    // While the engine asks for speed (a logger runs) the timer never rests, nor does an
    // idle pass stop it.
    app.m_engineGlobal.SetFast(true);
    timer.Message(WM_COMMAND);
    for (int i = 0; i < 5; ++i) {
        timer.Tick(5);
        app.OnIdle(1);
    }
    EXPECT_EQ(frame->GetPollPeriod(), 5u);
    // The flag cleared outside a step (no run ended in one): the tick that sees it settles.
    app.m_engineGlobal.SetFast(false);
    timer.Tick();
    EXPECT_TRUE(frame->IsPollTimerResting());
    // Killed for good (the frame's end), idle processing is all that ticks again.
    frame->KillPollTimer();
    EXPECT_FALSE(frame->IsPollTimerResting());
    EXPECT_TRUE(app.OnIdle(2));
    frame->SetPollTimer();
}

// The program's own parts: the engine tick polls the interface layer that is up.
class AppTickProgram : public CommandTest {
protected:
    ~AppTickProgram() override {
        boxAnswers = {IDNO, IDNO};
        app.CloseAllDocuments(true);
        app.m_engineGlobal.SetFast(false);
    }

private:
    TestClock m_clock{app};
};

// A model run that ends in a tick is shown as ended in that tick: the status (the control
// panel's Start button) is refreshed at once, where it used to wait up to a second for its
// refresh, which a resting timer might never bring. One tick more gives the documents their
// idle step after the end, and the status its refresh after that, before the timer rests.
TEST_F(AppTickProgram, AModelRunsEndIsShownInTheTickItEnds) {
    boxAnswers = {IDNO};
    auto* doc = dynamic_cast<CVexloraDoc*>(
        app.OpenDocumentFile((CxxFileSpec::GetProgramDataFolder() + u"New/Model.jsm").c_str()));
    boxAnswers.clear();
    ASSERT_NE(doc, nullptr);
    PollTimerDriver timer(app);
    ASSERT_GT(timer.TicksToRest(), 0);

    Command(32824); // Logging > Start
    timer.Message(WM_COMMAND, 32824);
    CjeLogger* logger = dynamic_cast<CjeLogger*>(doc->GetEngineDoc().GetActiveLogger());
    ASSERT_NE(logger, nullptr);
    ASSERT_NE(logger->GetState(), CjeLoggerState::Idle) << "the run did not start";
    EXPECT_EQ(frame->GetPollPeriod(), 5u) << "woken by the command, at speed";
    int ticks = 0;
    while (logger->GetState() != CjeLoggerState::Idle && ticks < 100000) {
        timer.Tick(5);
        ++ticks;
        if (logger->GetState() != CjeLoggerState::Idle) {
            ASSERT_FALSE(frame->IsPollTimerResting()) << "rested while the run went on";
        }
    }
    ASSERT_EQ(logger->GetState(), CjeLoggerState::Idle) << "the run did not end";
    EXPECT_EQ(app.LastStatusRefresh, g_now) << "the end was not shown in its tick";
    EXPECT_FALSE(frame->IsPollTimerResting()) << "the documents' step after the end is still to come";
    const DWORD endRefresh = app.LastStatusRefresh;
    EXPECT_EQ(timer.TicksToRest(), 1) << "one idle step follows the end";
    EXPECT_NE(app.LastStatusRefresh, endRefresh) << "the status follows the documents' step after the end";
}

// A box with a driver of its own is polled at rest too, so that one that stops answering or
// loses its link is found while nothing runs; the example data's and no interface are not.
TEST_F(AppTickProgram, TheTimerKeepsPollingTheLinkOfABoxOfItsOwn) {
    PollTimerDriver timer(app);
    FakeInterface box;
    ASSERT_TRUE(box.Connect());
    box.face.m_spec.m_faceInfo.interfaceId = 87;
    const int polls = box.Count(115);
    EXPECT_EQ(timer.TicksToRest(6), -1);
    EXPECT_EQ(frame->GetPollPeriod(), 500u);
    EXPECT_EQ(box.Count(115) - polls, 6) << "every tick polls the link, once";

    for (const std::int32_t id : {CjeFaceSpec::kNoneInterfaceId, CjeFaceSpec::kNoInterfaceId}) {
        box.face.m_spec.m_faceInfo.interfaceId = id;
        timer.Message(WM_COMMAND);
        EXPECT_GT(timer.TicksToRest(), 0) << id;
    }
    // Given up (or closed), the box is no reason to tick.
    box.face.m_spec.m_faceInfo.interfaceId = 87;
    box.face.Disconnect();
    timer.Message(WM_COMMAND);
    EXPECT_GT(timer.TicksToRest(), 0);
}

} // namespace

} // namespace app_tick_test
