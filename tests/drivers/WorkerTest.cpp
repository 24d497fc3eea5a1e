// The identification and stream workers on their own threads, against a test face.
#include "tests/drivers/DriverTestFace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits (yielding) until the condition holds or five seconds have passed.
bool WaitFor(const std::function<bool()>& condition) {
    // The limit is on the steady clock, which changes to the system time do not move. The
    // condition is tested before the limit and runs on the test's thread, so what it reads from a
    // worker must be atomic or locked.
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

InputSensorsRecord HostRecord(std::uint8_t kind) {
    InputSensorsRecord record;
    InitInputSensorsRecord(&record);
    record.mode = kind;
    return record;
}

// There is no manual clock here: the workers run on threads of their own and their pauses take
// real time, so tests wait for a visible effect instead of moving the time.
class Workers : public ::testing::Test {
protected:
    void SetUp() override { SetDriverResult(DriverResult::kSuccess); }
    TestFace face;
};

} // namespace

TEST_F(Workers, OnAClosedFaceOnlyTheLinkIsReported) {
    for (bool linkOk : {true, false}) {
        face.linkOk = linkOk;
        face.linkOpens = 0;
        InputSensorsRecord host = HostRecord(7);
        ASSERT_TRUE(face.StartWelcome(&host));
        // Without this wait the end could come before the worker had tried the link, and there
        // would be no status to check.
        ASSERT_TRUE(WaitFor([&] { return face.linkOpens.load() > 0; }));
        ASSERT_TRUE(face.EndWelcome(&host));
        // The low seven bits carry the status, 3 for a link that opens and 4 for one that does
        // not. The top bit is kept apart as the mark of a change.
        EXPECT_EQ(host.interfaceStatus & 0x7f, linkOk ? 3 : 4);
        EXPECT_EQ(host.interfaceStatus & 0x80, 0x80) << "a new status is marked changed";
        EXPECT_EQ(host.sensorsChanged, 0) << "no sensors part";
        EXPECT_EQ(host.count, 4);
        EXPECT_EQ(face.state.load(), CjdFace::kClosed);
        EXPECT_FALSE(face.IsWelcomeActive());
    }
}

TEST_F(Workers, AnOpenFaceReportsTheIdentifiedSensors) {
    // Setting the state directly skips Connect; the worker then finds an open face and goes on to
    // identify sensors.
    face.state = CjdFace::kConnected;
    face.Input(1).identity = SensorCode{12, 0, 3};
    InputSensorsRecord host = HostRecord(7);
    ASSERT_TRUE(face.StartWelcome(&host));
    EXPECT_TRUE(face.IsWelcomeActive());
    // The worker's move to kLive is the sign that the poll below can expect identified sensors.
    ASSERT_TRUE(WaitFor([&] { return face.state.load() == CjdFace::kLive; }));
    ASSERT_TRUE(face.PollWelcome(&host));
    EXPECT_EQ(host.sensorsChanged, 0x80 | 2);
    EXPECT_EQ(host.count, 4);
    EXPECT_EQ(GetSensorEntry(host, 1).sensor.code1, 12);
    EXPECT_EQ(GetSensorEntry(host, 1).sensor.code2, 3);

    // The host applies its own choice: the inputs take it, the host's record stays.
    InputSensorsRecord chosen = HostRecord(7);
    // This flag turns the poll round: the record's entries are applied to the inputs instead of
    // the worker's findings being copied out.
    chosen.applying = 1;
    chosen.count = 4;
    SensorInfoRecord entry;
    InitSensorInfoRecord(&entry);
    entry.sensor.code1 = 77;
    entry.input.selected = 1;
    for (int i = 0; i < 4; ++i)
        SetSensorEntry(chosen, i, entry);
    // The whole record is compared byte by byte afterwards, so even a changed status mark would be
    // noticed.
    const InputSensorsRecord before = chosen;
    ASSERT_TRUE(face.PollWelcome(&chosen));
    EXPECT_EQ(std::memcmp(&before, &chosen, sizeof chosen), 0);
    EXPECT_EQ(face.Input(3).m_sensor.GetCode1(), 77);
    EXPECT_TRUE(face.Input(3).IsInUse());

    // Polls while the worker keeps reading stay consistent.
    for (int i = 0; i < 200; ++i) {
        InputSensorsRecord polled = HostRecord(7);
        ASSERT_TRUE(face.PollWelcome(&polled));
        // Zero means that this poll brought no sensors, so there is nothing to compare. When it
        // does, input 1 still shows the identified 12 and not the applied 77: the two are kept
        // apart.
        if (polled.sensorsChanged != 0) {
            ASSERT_EQ(polled.count, 4);
            ASSERT_EQ(GetSensorEntry(polled, 1).sensor.code1, 12);
        }
    }

    ASSERT_TRUE(face.EndWelcome(&host));
    EXPECT_EQ(face.state.load(), CjdFace::kClosed);
}

TEST_F(Workers, IdentificationIsPacedAndStopsPromptly) {
    face.state = CjdFace::kConnected;
    InputSensorsRecord host = HostRecord(7);
    const auto started = Clock::now();
    ASSERT_TRUE(face.StartWelcome(&host));
    // Five steps have four pauses between them, which gives the lower bound checked next. A worker
    // that did not pause would get there much sooner.
    ASSERT_TRUE(WaitFor([&] { return face.welcome.StepCount() >= 5; }));
    const auto elapsed = Clock::now() - started;
    EXPECT_GE(elapsed, std::chrono::milliseconds(4 * CjdWelcome::kStepPauseMs))
        << "five steps take at least four pauses";
    const auto stopping = Clock::now();
    ASSERT_TRUE(face.EndWelcome(&host));
    EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(1)) << "the stop wakes the pause";
}

TEST_F(Workers, IdentificationDoesNotEndARun) {
    // A face that is logging refuses the worker with code 6, and both its state and the run stay
    // as they were.
    face.state = CjdFace::kLogging;
    InputSensorsRecord host = HostRecord(7);
    EXPECT_FALSE(face.StartWelcome(&host));
    EXPECT_EQ(DriverLastResult(), 6);
    EXPECT_EQ(face.state.load(), CjdFace::kLogging);
    EXPECT_FALSE(face.IsWelcomeActive());
}

namespace {

// Counts the steps that the scope's worker asks of the face. The counter is atomic because the
// worker raises it while the test's thread reads it.
class StreamingFace : public TestFace {
public:
    bool StreamStep(CjdScope*) override {
        ++streamSteps;
        return true;
    }
    std::atomic<int> streamSteps{0};
};

} // namespace

TEST(ScopeWorker, RunsWithOrWithoutATimer) {
    StreamingFace face;
    FaceSessionRecord run;
    InitFaceSessionRecord(&run);
    // Start copies the run's scope settings into the scope's own setup, which the check on 1.5
    // confirms.
    run.scope.triggerLevel = 1.5;

    face.scope.period = 0;
    ASSERT_TRUE(face.scope.Start(&run));
    EXPECT_FALSE(face.scope.HasTimer());
    EXPECT_EQ(face.scope.setup.triggerLevel, 1.5);
    // The scope is started here without the face's StartStream, so the test sets both flags itself
    // to let the steps run.
    face.scope.enabled = true;
    face.scope.running = true;
    ASSERT_TRUE(WaitFor([&] { return face.streamSteps.load() >= 3; }));
    ASSERT_TRUE(face.scope.Stop());
    EXPECT_FALSE(face.scope.enabled.load());
    EXPECT_TRUE(WorkerStoppedFlag().load());

    // The same scope object is started again after a stop, now with a period above zero and
    // therefore a timer. Stop cleared the enabled flag, so it has to be set once more.
    face.scope.period = 5;
    ASSERT_TRUE(face.scope.Start(&run));
    EXPECT_TRUE(face.scope.HasTimer());
    face.scope.enabled = true;
    face.scope.running = true;
    ASSERT_TRUE(WaitFor([&] { return face.streamSteps.load() >= 6; }));
    ASSERT_TRUE(face.scope.Stop());
}

TEST(ScopeWorker, TheDefaultFaceDoesNotStream) {
    TestFace face;
    FaceSessionRecord run;
    InitFaceSessionRecord(&run);
    // The refusal comes at the preparation, before a worker thread is created, so there is nothing
    // to stop and the state stays closed.
    EXPECT_FALSE(face.StartStream(&run)) << "no stream preparation in the base";
    EXPECT_EQ(face.state.load(), CjdFace::kClosed);
    EXPECT_FALSE(face.scope.HasThread());
}

namespace {

// Supplies the steps around a stream that the base does not offer and counts both kinds of ending.
// Clearing beginOk makes BeginStream fail after a successful preparation, which is the path where
// a worker has to be undone.
class StreamFace : public StreamingFace {
public:
    bool PrepareStream(void*) override { return true; }
    bool BeginStream(void*) override { return beginOk; }
    bool EndStream(void*) override {
        ++ends;
        return true;
    }
    bool StreamBegin(CjdScope*) override { return true; }
    bool StreamEnd(CjdScope*) override {
        ++streamEnds;
        return true;
    }
    bool beginOk = true;
    int ends = 0;
    std::atomic<int> streamEnds{0};
};

} // namespace

TEST(ScopeWorker, AStreamRunsFromStartToStop) {
    StreamFace face;
    face.scope.period = 2;
    face.scope.steps = true;
    FaceSessionRecord run;
    InitFaceSessionRecord(&run);
    ASSERT_TRUE(face.StartStream(&run));
    EXPECT_EQ(face.state.load(), CjdFace::kStream);
    ASSERT_TRUE(WaitFor([&] { return face.streamSteps.load() >= 3; }));
    EXPECT_TRUE(face.Poll(&run)) << "polls report the running stream";
    // A restart is a full end followed by a new beginning, so each ending is counted once while
    // the stream goes on. The stop below adds the second streamEnds.
    ASSERT_TRUE(face.RestartStream(&run));
    EXPECT_EQ(face.ends, 1);
    EXPECT_EQ(face.streamEnds.load(), 1);
    ASSERT_TRUE(face.StopStream(&run));
    EXPECT_EQ(face.state.load(), CjdFace::kClosed);
    EXPECT_EQ(face.streamEnds.load(), 2);

    // A stream that cannot begin stops its worker (which ends under the face lock) and
    // leaves the face closed.
    face.beginOk = false;
    EXPECT_FALSE(face.StartStream(&run));
    EXPECT_EQ(face.state.load(), CjdFace::kClosed);
    // The worker's own active flag must be down too; a closed face alone would not show that the
    // worker has ended.
    EXPECT_FALSE(face.scope.m_scopeActive.load());
}
