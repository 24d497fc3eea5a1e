// The face base's default operations, on a face whose link, inputs and clock the test sets.
#include "drivers/example/CaadFlash.h"
#include "tests/common/TestSupport.h"
#include "tests/drivers/DriverTestFace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks what a face does when its default operations are left in place: judging intervals,
// connecting with prompts, starting and triggering a run, reporting timer events and driving the
// control output. Each test sets the test face's link, battery, raw inputs or timing status, calls
// the operation and then looks at the state, the run record and the last driver result. That
// result, the global driver object, the prompt window and the sample ring outlive a test, so SetUp
// and TearDown reset them. Time stands still unless a test moves the manual clock.
class FaceBase : public ::testing::Test {
protected:
    void SetUp() override {
        SetDriverResult(DriverResult::kSuccess);
        CjdxGlobal::Get().SetHostCallback(nullptr);
    }
    void TearDown() override {
        if (CaadFlash* flash = CaadFlash::Instance())
            flash->DestroyWindow();
        ReleaseSampleRing();
        CjdxGlobal::Get().SetBaseFolder(u"");
    }
    ManualClock clock;
    TestFace face;
};

// A negative unit divides the second, so period 10 with unit -100 is 10/100 s, a sample every 100
// ms. The tests move the clock by amounts chosen against that period.
FaceSessionRecord MakeRun(int startEnabled, int startMode) {
    FaceSessionRecord run;
    InitFaceSessionRecord(&run);
    run.regime.start.enabled = startEnabled;
    run.regime.start.mode = startMode;
    run.regime.timespan.itemUnit = -100;
    run.regime.timespan.itemPeriod = 10;
    return run;
}

} // namespace

// Length is period times unit, with a negative unit as a fraction of a second. In mode 1, 5 x
// 1/1000 s is refused while 10 x 1/1000 s, exactly a hundredth, passes; 9999 millionths fall just
// short. Modes 0 and 2 accept even 5 ms and 1 ms.
TEST_F(FaceBase, CheckIntervalRefusesLessThanAHundredthOnlyInMode1) {
    struct Case {
        std::int32_t unit, period;
        int mode;
        bool accepted;
    } cases[] = {
        {-1000, 5, 1, false}, {-100, 1, 1, true},  {-1000, 10, 1, true}, {-1000000, 9999, 1, false},
        {1, 2, 1, true},      {-1000, 5, 0, true}, {-1000, 1, 2, true},
    };
    for (const Case& c : cases) {
        const std::int32_t interval[2] = {c.unit, c.period};
        EXPECT_EQ(face.CheckInterval(interval, c.mode), c.accepted)
            << c.period << " x " << c.unit << " mode " << c.mode;
    }
}

TEST_F(FaceBase, IntervalListFromTheLibrarysFolder) {
    TempDir dir;
    CjdxGlobal::Get().SetBaseFolder(CxxTString(CxxTString(dir.path().c_str())) + u"/");
    // Starting from -1 proves that the call itself wrote the zero.
    std::int32_t count = -1;
    EXPECT_TRUE(face.GetIntervalList(nullptr, &count)) << "a missing file offers no intervals";
    EXPECT_EQ(count, 0);
    TimespanBlock blocks[2];
    count = 2;
    // Asking for two blocks is different from asking for the count: with no file to fill them the
    // call fails with code 32.
    EXPECT_FALSE(face.GetIntervalList(blocks, &count));
    EXPECT_EQ(DriverLastResult(), 32);

    // The first line becomes period 10 in units of -100. The second, 2 minutes at 1 s, is 120
    // intervals and so 121 items, as the sample at the start counts too.
    const std::string text = "10, S, 0.1\n2, M, 1\n";
    WriteBytes(dir.file("timespan.csv"), std::vector<unsigned char>(text.begin(), text.end()));
    SetDriverResult(DriverResult::kSuccess);
    EXPECT_TRUE(face.GetIntervalList(nullptr, &count));
    ASSERT_EQ(count, 2);
    ASSERT_TRUE(face.GetIntervalList(blocks, &count));
    EXPECT_EQ(blocks[0].itemPeriod, 10);
    EXPECT_EQ(blocks[0].itemUnit, -100);
    EXPECT_EQ(blocks[1].items, 121);
    count = 3; // more than the list holds: refused, nothing written past the host's buffer
    EXPECT_THROW(face.GetIntervalList(blocks, &count), std::out_of_range);
}

TEST_F(FaceBase, ConnectPromptsForALowBatteryAndAsksAgainWhenTheLinkFails) {
    {
        AnsweringBoxes boxes(IDOK);
        // Level 3 connects without a prompt and level 2, further down, brings it up, so the limit
        // lies between these two values.
        face.battery = 3;
        ASSERT_TRUE(face.Connect());
        EXPECT_EQ(face.linkOpens, 1);
        EXPECT_EQ(CaadFlash::Instance(), nullptr);
        EXPECT_TRUE(boxes.texts.empty());
        face.Disconnect();
    }
    {
        // Low: the prompt, then the link opened a second time.
        face.battery = 2;
        face.linkOpens = 0;
        ASSERT_TRUE(face.Connect());
        EXPECT_EQ(face.linkOpens, 2);
        ASSERT_NE(CaadFlash::Instance(), nullptr);
        EXPECT_EQ(CaadFlash::Instance()->text, u"The interface battery level is low.");
        // A connection that is not fresh says nothing more.
        face.state = CjdFace::kConnected;
        // The earlier prompt is closed first; otherwise a window left from the fresh connection
        // would be taken for a new one.
        CaadFlash::Instance()->DestroyWindow();
        ASSERT_TRUE(face.Connect());
        EXPECT_EQ(CaadFlash::Instance(), nullptr);
        face.Disconnect();
    }
    {
        // The link fails: OK tries again, Cancel gives up with code 4.
        int answers = 0;
        AnsweringBoxes boxes(IDCANCEL);
        // This hook answers in place of the fixed Cancel: OK to the first box, Cancel to the
        // second. That gives the first attempt plus one retry, hence two link opens and two
        // recorded texts.
        SetMessageBoxHook([&](const MessageBoxRequest& r) {
            boxes.texts.push_back(r.text);
            return ++answers == 1 ? IDOK : IDCANCEL;
        });
        face.linkOk = false;
        face.linkOpens = 0;
        EXPECT_FALSE(face.Connect());
        EXPECT_EQ(face.linkOpens, 2);
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[0],
                  u"Please check that the interface is connected and not being used by another program.");
        EXPECT_EQ(DriverLastResult(), 4);
        EXPECT_EQ(face.state.load(), CjdFace::kClosed);
        // The failed attempt leaves -1 as the level, although the test face's own battery is still
        // set to 2.
        EXPECT_EQ(face.batteryLevel, -1.0f);
    }
}

TEST_F(FaceBase, AWaitingStartSamplesNothingUntilTriggered) {
    // An enabled start in mode 4 makes Start stop at kWaitingStart, and only Trigger moves the run
    // on to kLogging.
    FaceSessionRecord run = MakeRun(1, 4);
    ASSERT_TRUE(face.Start(&run));
    EXPECT_EQ(face.state.load(), CjdFace::kWaitingStart);
    EXPECT_EQ(run.readingCount, 4);
    // Five periods of 100 ms pass, so a run that was already sampling would have had samples to
    // make here.
    ManualClock::now += 500;
    EXPECT_TRUE(face.Poll(&run));
    EXPECT_EQ(WaitingSampleCount(), 0) << "no sample while waiting for the start";

    ASSERT_TRUE(face.Trigger(&run));
    EXPECT_EQ(face.state.load(), CjdFace::kLogging);
    // The clock has not moved since the trigger, so the one sample reported is the one a first
    // poll makes at once.
    EXPECT_TRUE(face.Poll(&run));
    EXPECT_EQ(run.streaming, 1);

    EXPECT_TRUE(face.Finish(&run));
    EXPECT_EQ(face.state.load(), CjdFace::kClosed);

    // Without an enabled start the run logs at once, and there is nothing to trigger.
    FaceSessionRecord plain = MakeRun(0, 4);
    ASSERT_TRUE(face.Start(&plain));
    EXPECT_EQ(face.state.load(), CjdFace::kLogging);
    EXPECT_FALSE(face.Trigger(&plain));
    // A triggered start (modes 0 to 3) is begun under its start settings.
    FaceSessionRecord threshold = MakeRun(1, 2);
    // The plain run was not finished; Start takes the new run all the same.
    ASSERT_TRUE(face.Start(&threshold));
    EXPECT_EQ(face.state.load(), CjdFace::kStarted);
    ASSERT_TRUE(face.Trigger(&threshold));
    EXPECT_EQ(face.state.load(), CjdFace::kLogging);
}

TEST_F(FaceBase, TimerEventsByQueueAndTimingStatus) {
    FaceSessionRecord run = MakeRun(0, 0);
    // An empty queue is a success with code 26. Asking twice, with the result reset in between,
    // shows that the answer is repeated.
    for (int i = 0; i < 2; ++i) {
        SetDriverResult(DriverResult::kSuccess);
        EXPECT_TRUE(face.ReadTimerEvents(&run));
        EXPECT_EQ(DriverLastResult(), 26);
        EXPECT_EQ(run.timerFailed, 0);
    }
    struct Case {
        int status;
        bool ok;
        std::int32_t code;
    } cases[] = {{1, false, 6}, {2, false, 25}, {3, false, 0}};
    for (const Case& c : cases) {
        face.timingStatus = c.status;
        SetDriverResult(DriverResult::kSuccess);
        EXPECT_EQ(face.ReadTimerEvents(&run), c.ok) << c.status;
        EXPECT_EQ(DriverLastResult(), c.code) << c.status;
        EXPECT_EQ(run.timerFailed, 1) << c.status;
    }
    // A queued event is delivered whatever the status; the queue keeps the newest 100.
    for (int i = 0; i < 101; ++i)
        face.QueueTimerEvent(TimerEventRecord{i, 0, 1000 * i});
    EXPECT_TRUE(face.ReadTimerEvents(&run));
    EXPECT_EQ(run.timerBits, 1);
    EXPECT_EQ(run.timerDelta, 1000);
    EXPECT_EQ(run.streaming, 99);
    EXPECT_EQ(run.timerFailed, 0);
}

TEST_F(FaceBase, TheControlOutputFollowsTheControllerDuringARun) {
    FaceSessionRecord run = MakeRun(0, 0);
    run.regime.control.enabled = 1;
    run.regime.control.outputOn = 1;
    run.regime.control.seconds = 1.0;
    run.regime.control.condition1.type = 0; // above
    run.regime.control.condition1.level = 50;
    std::vector<InputReading> readings(4);
    // The run only points at the vector's storage, so the vector must stay alive and unresized
    // while the face uses the run.
    run.readingBuffer = readings.data();
    for (int i = 0; i < 4; ++i) {
        face.Input(i).SetInUse(true);
        // Raw readings of 0 to 100 are values of 0 to 100.
        face.Input(i).m_sensor.SetFullScale(100);
        face.Input(i).m_sensor.SetCalibration(SensorCalibration{});
    }
    ASSERT_TRUE(face.Start(&run));
    EXPECT_EQ(face.outputs, std::vector<int>{0}) << "armed: resting off";

    face.Input(0).nextRaw = 10;
    face.Poll(&run);
    ASSERT_TRUE(face.ReadLogged(&run));
    EXPECT_EQ(face.outputs.size(), 1u);
    face.Input(0).nextRaw = 90;
    // One period makes the second sample due. It carries 90, above the level of 50, where the
    // first carried 10 and left the output alone.
    ManualClock::now += 100;
    face.Poll(&run);
    ASSERT_TRUE(face.ReadLogged(&run));
    EXPECT_EQ(face.outputs, (std::vector<int>{0, -1})) << "switched on";
    EXPECT_EQ(face.controlOutput, -1);
    // This matches the control's 1.0 seconds. No logged sample is read afterwards, so the poll
    // alone is what returns the output to 0.
    ManualClock::now += 1000;
    face.Poll(&run);
    EXPECT_EQ(face.outputs.back(), 0) << "re-armed after the duration";
    face.Finish(&run);
}
