// The host's time limit on the driver commands that may wait on an interface, met by the
// scripted driver hanging in each of them: the caller gets the interface error of a failed
// or lost link, the library is given up (named once, never called again), and what the
// caller's thread runs meanwhile gets the busy driver's answers at once.
#include "engine/records/CjdDriverEntry.h"

#include "platform/system/SharedLibrary.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/CWnd.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/drivers/example/ScriptedDriverProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The limits' clock: once a command is set to hang, every look moves it on by 250 ms, so that
// a limit passes after a few looks, whatever the machine's speed. Before that it stands still:
// on a busy machine the waiting thread may look many times before the library's thread is
// scheduled at all, and a command that does not hang (the open, the script) was given up.
std::uint64_t g_now = 0;
std::atomic<bool> g_clockRuns{false};
std::uint64_t SteppingClock() {
    if (!g_clockRuns.load())
        return g_now;
    return g_now += 250;
}

struct Notice {
    std::u16string library;
    std::int32_t code = 0;
    std::uint32_t limit = 0;
};
std::vector<Notice> g_notices;
void RecordNotice(const std::u16string& library, std::int32_t code, std::uint32_t limit) {
    g_notices.push_back({library, code, limit});
}

// What the waiting thread does: it sends the library commands of its own, as a timer would.
struct BusyAnswers : CjdDriverCallWaiter {
    std::uint32_t WhileWaiting(std::uint32_t) override {
        if (entry && poll == -1) {
            FaceSessionRecord session;
            InitFaceSessionRecord(&session);
            poll = entry->Call(DriverCommand::kPollLink, &session);
            other = entry->Call(DriverCommand::kLiveStop, &session);
            int message = 0;
            preTranslate = entry->Call(DriverCommand::kPreTranslate, &message);
            waiting = CjdDriverCallWaiting();
        }
        ++looks;
        return 0;
    }
    void Ended() override { ++ended; }
    const CjdDriverEntry* entry = nullptr;
    std::int32_t poll = -1;
    std::int32_t other = -1;
    std::int32_t preTranslate = -1;
    bool waiting = false;
    int looks = 0;
    int ended = 0;
};

// The releases of the hung commands: a driver thread still reads its flag after the test
// ended, so they live as long as the process.
std::int32_t g_releases[16];
int g_used = 0;

// A copy of the scripted driver under a name of its own: a library given up stays given up
// for the rest of the process, so each case loads one that no other case used.
class HangingDriver {
public:
    explicit HangingDriver(const std::string& name) : m_name(name + ".so") {
        g_clockRuns = false;
        std::filesystem::copy_file(UPEX_SCRIPTED_DRIVER_PATH, m_dir.file(m_name));
        EXPECT_TRUE(m_library.Open(m_dir.file(m_name))) << m_library.LastError();
        entry.Bind(reinterpret_cast<DriverEntryFunction>(m_library.Symbol(kDriverEntryName)));
        entry.SetLibraryName(std::u16string(m_name.begin(), m_name.end()));
        InitFaceInfoRecord(&face);
        InitPortRecord(&port);
        InitFaceSessionRecord(&session);
    }
    ~HangingDriver() {
        // The hung thread goes on inside the library: it is never unloaded.
        Release();
        m_library.Abandon();
    }
    // The next `code` hangs until the driver is destroyed.
    void HangAt(std::int32_t code) {
        DriverScript script;
        script.action = DriverScript::kHang;
        script.code = code;
        script.release = m_release;
        ASSERT_EQ(entry.Call(DriverCommand::kCompleteSensorInternal, &script), 0);
        g_clockRuns = true;
    }
    // What a scripted command that succeeds with 42 answers now.
    std::int32_t Answer42() {
        DriverScript script;
        script.action = DriverScript::kSucceedCode;
        script.code = 42;
        return entry.Call(DriverCommand::kCompleteSensorInternal, &script);
    }

    // Ends the command hung with HangAt.
    void Release() { __atomic_store_n(m_release, 1, __ATOMIC_RELEASE); }

    const std::string& Folder() const { return m_dir.path(); }

    CjdDriverEntry entry;
    FaceInfoRecord face;
    PortRecord port;
    FaceSessionRecord session;

private:
    std::string m_name;
    TempDir m_dir;
    SharedLibrary m_library;
    std::int32_t* m_release = &g_releases[g_used++];
};

class DriverTimeLimit : public testing::Test {
protected:
    void SetUp() override {
        g_now = 0;
        g_notices.clear();
        m_clock = SetDriverCallClock(&SteppingClock);
        m_notice = SetDriverAbandonNotice(&RecordNotice);
        m_waiter = SetDriverCallWaiter(&waiter);
    }
    void TearDown() override {
        SetDriverCallClock(m_clock);
        SetDriverAbandonNotice(m_notice);
        SetDriverCallWaiter(m_waiter);
    }

    BusyAnswers waiter;

private:
    DriverCallClock m_clock = nullptr;
    DriverAbandonNotice m_notice = nullptr;
    CjdDriverCallWaiter* m_waiter = nullptr;
};

} // namespace

// Each command that may wait on the interface, hung for good: the call comes back at its
// limit with the link's interface error, the user is told once with the library's name, and
// the driver is not reached again, not even after the hung command ended.
TEST_F(DriverTimeLimit, AHungCommandIsGivenUpAtItsLimitAndTheDriverIsNotCalledAgain) {
    const struct {
        std::int32_t code;
        std::uint32_t limit;
        std::int32_t result;
    } cases[] = {
        {DriverCommand::kHandshake, 5000, 0x8005}, {DriverCommand::kOpenFace, 5000, 0x8005},
        {DriverCommand::kPollLink, 1000, 0x8006},  {DriverCommand::kTimedRead, 1000, 0x8006},
        {DriverCommand::kShutDown, 2000, 0x8005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string name = "Hung" + std::to_string(c.code);
        HangingDriver driver(name);
        ASSERT_TRUE(driver.entry.Open(driver.face, driver.port));
        EXPECT_EQ(driver.Answer42(), 42);
        EXPECT_FALSE(driver.entry.IsAbandoned());
        driver.HangAt(c.code);
        g_notices.clear();
        waiter = BusyAnswers();
        g_now = 0;

        DriverHandshakeRecord handshake{};
        std::int32_t result = 0;
        switch (c.code) {
        case DriverCommand::kHandshake:
            result = driver.entry.Call(c.code, &handshake);
            break;
        case DriverCommand::kOpenFace:
            result = driver.entry.Call(c.code, &driver.face, reinterpret_cast<std::intptr_t>(&driver.port));
            break;
        case DriverCommand::kShutDown:
            result = driver.entry.Call(c.code);
            break;
        default:
            result = driver.entry.Call(c.code, &driver.session);
            break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_GE(g_now, c.limit) << "given up before its limit";
        EXPECT_LE(g_now, c.limit + 1000) << "waited on past its limit";
        EXPECT_TRUE(driver.entry.IsAbandoned());
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0].library, std::u16string(name.begin(), name.end()) + u".so");
        EXPECT_EQ(g_notices[0].code, c.code);
        EXPECT_EQ(g_notices[0].limit, c.limit);
        EXPECT_EQ(waiter.ended, 1);
        EXPECT_GT(waiter.looks, 1);

        // Never again: every command fails at once, as a failed link, and no second notice.
        // The message hook takes nothing: the program's queue goes on reaching its windows
        // (a close among them).
        EXPECT_EQ(driver.Answer42(), 0x8005);
        EXPECT_FALSE(driver.entry.PollLink(driver.session));
        EXPECT_EQ(driver.entry.Call(DriverCommand::kShutDown), 0x8005);
        int message = 0;
        EXPECT_EQ(driver.entry.Call(DriverCommand::kPreTranslate, &message), 0);
        EXPECT_EQ(g_notices.size(), 1u);
    }
}

// While the caller waits for the library, what its thread runs (a timer's link poll, any
// other command) is answered as the driver answers a nested command, at once; and a command
// that comes back in time gives its own answer and records.
TEST_F(DriverTimeLimit, CommandsSentWhileWaitingGetTheBusyDriversAnswer) {
    HangingDriver driver("Busy");
    waiter.entry = &driver.entry;
    ASSERT_TRUE(driver.entry.Open(driver.face, driver.port));
    EXPECT_EQ(driver.face.interfaceId, kScriptedInterfaceId) << "the open's record came back";
    EXPECT_EQ(RecordText(driver.face.name), u"Scripted");
    EXPECT_EQ(waiter.ended, 1);
    EXPECT_FALSE(CjdDriverCallWaiting());

    driver.HangAt(DriverCommand::kPollLink);
    waiter = BusyAnswers();
    waiter.entry = &driver.entry;
    EXPECT_FALSE(driver.entry.PollLink(driver.session));
    EXPECT_EQ(waiter.poll, 0) << "a nested link poll is answered with 0";
    EXPECT_EQ(waiter.other, 0x8001) << "any other nested command with 0x8001";
    EXPECT_EQ(waiter.preTranslate, 0) << "the message hook takes no message it cannot see";
    EXPECT_TRUE(waiter.waiting);
    EXPECT_FALSE(CjdDriverCallWaiting());
}

// A command queued behind another caller's that the library is still serving within its own
// limit (the interface dialog's scan opening an interface while the tick polls the link) has
// not met its limit yet: the limit counts from when the library's thread takes it. Counted
// from the queueing, the poll was given up and the driver with it while the driver was fine.
struct CountingLooks : CjdDriverCallWaiter {
    std::uint32_t WhileWaiting(std::uint32_t) override {
        if (std::this_thread::get_id() == counted.load())
            looks.fetch_add(1);
        return 0;
    }
    void Ended() override {}
    std::atomic<std::thread::id> counted;
    std::atomic<int> looks{0};
};

TEST_F(DriverTimeLimit, ACommandQueuedBehindAnotherCallersIsTimedFromItsOwnStart) {
    HangingDriver driver("Queued");
    ASSERT_TRUE(driver.entry.Open(driver.face, driver.port));
    TempDir marks;
    const std::string mark = marks.file("hang-begun");
    ASSERT_EQ(setenv(kScriptedHangMarkVariable, mark.c_str(), 1), 0);
    driver.HangAt(DriverCommand::kHandshake);
    g_clockRuns = false;
    CountingLooks looks;
    SetDriverCallWaiter(&looks);

    std::int32_t handshakeResult = -1;
    std::thread scan([&] {
        DriverHandshakeRecord handshake{};
        handshakeResult = driver.entry.Call(DriverCommand::kHandshake, &handshake);
    });
    while (!std::filesystem::exists(mark))
        std::this_thread::yield();

    std::atomic<int> pollResult{-1};
    std::thread tick([&] {
        looks.counted = std::this_thread::get_id();
        pollResult = driver.entry.PollLink(driver.session) ? 1 : 0;
    });
    // Three seconds pass while the poll waits its turn: past its own limit, short of the
    // handshake's. The poll looks at the clock a few times; then the handshake comes back.
    while (looks.looks.load() < 2 && pollResult.load() == -1)
        std::this_thread::yield();
    g_now += 3000;
    const int seen = looks.looks.load();
    while (looks.looks.load() < seen + 3 && pollResult.load() == -1)
        std::this_thread::yield();
    driver.Release();
    scan.join();
    tick.join();
    unsetenv(kScriptedHangMarkVariable);
    SetDriverCallWaiter(&waiter);

    EXPECT_EQ(pollResult.load(), 1) << "the queued poll was given up";
    EXPECT_EQ(handshakeResult & 0x8000, 0) << "the handshake was given up";
    EXPECT_FALSE(driver.entry.IsAbandoned());
    EXPECT_TRUE(g_notices.empty());
}

// A library given up may still have its thread inside it when the program ends. Ended the
// program's way, the process keeps the library's static objects alive under that thread and
// ends with the program's code; an ordinary exit destroys them (which the second case shows
// the driver telling).
TEST_F(DriverTimeLimit, TheProcessEndsWithoutDestroyingAGivenUpLibrarysStatics) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto giveUpThenEnd = [](bool programsWay) {
        ::setenv(kScriptedStaticsEndVariable, "1", 1);
        // Never destroyed: its thread does not leave the library.
        auto* driver = new HangingDriver("Ending");
        if (!driver->entry.Open(driver->face, driver->port))
            std::_Exit(8);
        driver->HangAt(DriverCommand::kPollLink);
        const bool answered = driver->entry.PollLink(driver->session);
        std::filesystem::remove_all(driver->Folder());
        if (answered || !driver->entry.IsAbandoned())
            std::_Exit(9);
        if (programsWay)
            CjdEndProcessIfDriverGivenUp(3);
        std::exit(3);
    };
    EXPECT_EXIT(giveUpThenEnd(true), testing::ExitedWithCode(3), "^$");
    EXPECT_EXIT(giveUpThenEnd(false), testing::ExitedWithCode(3), kScriptedStaticsEndText);
}

namespace {

// A window of the program's: it answers a WM_NULL that carries a number with twice the
// number, noting the thread each came on.
class ProgramWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NULL && wParam != 0) {
            numbers.push_back(wParam);
            threads.push_back(std::this_thread::get_id());
            return static_cast<LRESULT>(wParam * 2);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> numbers;
    std::vector<std::thread::id> threads;
};

// The program's waiter: the windows stay served while the library's thread works.
struct ServingWaiter : CjdDriverCallWaiter {
    std::uint32_t WhileWaiting(std::uint32_t elapsedMs) override { return AfxServeWhileWaiting(elapsedMs); }
    void Ended() override { AfxEndWaiting(); }
};

// A clock that never moves: a driver that waits for the user's answer is never given up here.
std::uint64_t StoppedClock() {
    return 0;
}

} // namespace

// A driver written for one thread runs the message loop, makes and touches windows, sets
// timers, posts, sends and quits from inside its link poll and its timed read, which run on
// the library's own thread: what belongs to the windows' thread is refused there (the loop
// does not run, no window or timer is made, the program's window is neither hidden nor
// destroyed, its timer stays, the program does not quit); the message it posts, the one it
// sends and the box it shows are handed to the windows' thread, which serves them while it
// waits for the driver's answer.
TEST_F(DriverTimeLimit, WindowServicesAskedOnTheLibrarysThreadAreRefusedOrHandedOver) {
    SetDriverCallClock(&StoppedClock);
    ServingWaiter serving;
    SetDriverCallWaiter(&serving);
    std::vector<std::thread::id> boxThreads;
    std::vector<std::u16string> boxTexts;
    MessageBoxHook previousHook = SetMessageBoxHook([&](const MessageBoxRequest& request) {
        boxThreads.push_back(std::this_thread::get_id());
        boxTexts.push_back(request.text);
        return IDOK;
    });
    const std::thread::id windowsThread = std::this_thread::get_id();

    for (const std::int32_t code : {DriverCommand::kPollLink, DriverCommand::kTimedRead}) {
        SCOPED_TRACE(code);
        boxThreads.clear();
        boxTexts.clear();
        ProgramWindow window;
        ASSERT_TRUE(window.CreateEx(0, nullptr, u"Program", WS_OVERLAPPED, 0, 0, 120, 80, nullptr, 0));
        window.ShowWindow(SW_SHOW);
        ASSERT_NE(window.SetTimer(1, 60000), 0u);

        HangingDriver driver("Windows" + std::to_string(code));
        ASSERT_TRUE(driver.entry.Open(driver.face, driver.port));
        WindowServiceAnswers answers;
        DriverScript script;
        script.action = DriverScript::kCallWindows;
        script.code = code;
        script.window = &window;
        script.answers = &answers;
        ASSERT_EQ(driver.entry.Call(DriverCommand::kCompleteSensorInternal, &script), 0);

        driver.entry.Call(code, &driver.session);
        ASSERT_EQ(__atomic_load_n(&answers.done, __ATOMIC_ACQUIRE), 1) << "the driver's command did not end";
        EXPECT_FALSE(driver.entry.IsAbandoned());

        EXPECT_EQ(answers.pumped, FALSE) << "the message loop ran on the library's thread";
        EXPECT_EQ(answers.looped, FALSE);
        EXPECT_EQ(answers.windowMade, FALSE);
        EXPECT_EQ(answers.dialog, -1);
        EXPECT_EQ(answers.shown, FALSE);
        EXPECT_EQ(answers.destroyed, FALSE);
        EXPECT_EQ(answers.timer, 0);
        EXPECT_EQ(answers.threadTimer, 0);
        EXPECT_EQ(answers.killed, FALSE);
        EXPECT_EQ(answers.quit, 1);
        EXPECT_EQ(answers.posted, TRUE);
        EXPECT_EQ(answers.sent, 6) << "the sent message was not answered by the window";
        EXPECT_EQ(answers.box, IDOK);
        EXPECT_EQ(answers.cursorKept, 1) << "the pointer's shape was set from the library's thread";

        // The window is as the program left it: there, shown, its timer 1 running and no
        // timer 2; the quit asked from the library's thread is not the program's.
        EXPECT_TRUE(IsWindow(window.m_hWnd));
        EXPECT_TRUE(window.IsWindowVisible());
        EXPECT_TRUE(window.KillTimer(1));
        EXPECT_FALSE(window.KillTimer(2));
        EXPECT_EQ(AfxPumpWaitingMessages(), TRUE);
        EXPECT_EQ(window.numbers, (std::vector<WPARAM>{1, 3}));
        EXPECT_EQ(window.threads, (std::vector<std::thread::id>{windowsThread, windowsThread}));
        EXPECT_EQ(boxTexts, (std::vector<std::u16string>{kScriptedBoxText}));
        EXPECT_EQ(boxThreads, (std::vector<std::thread::id>{windowsThread}));
        window.DestroyWindow();
    }
    SetMessageBoxHook(std::move(previousHook));
}
