// The sampling engine and the input array on a clock the test moves.
#include "tests/drivers/DriverTestFace.h"

#include <gtest/gtest.h>

namespace {

// Checks how samples are made and read back. A run starts with BeginSampling; each pump then reads
// the inputs for the ticks that are due and puts the samples in a ring, from which the input array
// or PopLoggedSample takes the oldest. The engine and its ring are shared by the process, so
// TearDown releases the ring. The unit of -1000 makes the period given to StartRun a count of
// milliseconds, and the clock moves only when a test moves it.
class Sampling : public ::testing::Test {
protected:
    void SetUp() override {
        SetDriverResult(DriverResult::kSuccess);
        ManualClock::now = 1000;
    }
    void TearDown() override { ReleaseSampleRing(); }

    // A run of `period` ms as the face starts one.
    void StartRun(int period) { ASSERT_TRUE(face.BeginSampling(period, -1000, false)); }
    void Poll() { PumpSampling(&face); }

    ManualClock clock;
    TestFace face;
};

} // namespace

TEST_F(Sampling, SamplesFallOnAFixedGridWhateverThePollTimes) {
    StartRun(100);
    ManualClock::now += 12345;
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 1) << "the first poll makes exactly one sample";
    // The first poll's time becomes the origin of the grid; the 12345 ms before it are not made up
    // for.
    const DWORD firstTick = GetSampleEngine().lastTick;
    EXPECT_EQ(firstTick, ManualClock::now);

    // Ticks at 100, 200 and 300 ms are due, which makes four samples with the first. The last tick
    // stays at 300 rather than 350, so lateness in polling does not shift later samples.
    ManualClock::now = firstTick + 350;
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 4);
    EXPECT_EQ(GetSampleEngine().lastTick, firstTick + 300);
    ManualClock::now += 49;
    EXPECT_EQ(DueSampleCount(), 0);
    ManualClock::now += 1;
    EXPECT_EQ(DueSampleCount(), 1) << "the next is due 50 ms after the late poll";
}

TEST_F(Sampling, TheMillisecondCounterMayWrap) {
    // This is 16 ms before the counter returns to 0. After 35 ms it reads 19, and only an unsigned
    // difference still gives the three ticks at 10, 20 and 30 ms.
    ManualClock::now = 0xFFFFFFF0u;
    StartRun(10);
    Poll();
    ManualClock::now += 35; // past the wrap
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 4);
    EXPECT_EQ(GetSampleEngine().lastTick, 0xFFFFFFF0u + 30u);
}

TEST_F(Sampling, AFullRingMakesNothingUntilTheHostReads) {
    StartRun(1);
    Poll();
    // Far more samples are due than fit: the count stops at 1001, first sample included.
    ManualClock::now += 5000;
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 1001);
    ManualClock::now += 10;
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 1001) << "nothing made while the ring is full";
    SampleEntry sample[4];
    ASSERT_TRUE(PopLoggedSample(sample));
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 1001) << "one read, one more sample";
}

TEST_F(Sampling, AFailingReadSuspendsSampling) {
    StartRun(10);
    Poll();
    // One failing input is enough: the sample in progress is not stored, so the count stays at 1,
    // and sampling is suspended.
    face.Input(2).readOk = false;
    ManualClock::now += 30;
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 1);
    EXPECT_TRUE(IsSamplingSuspended());
    EXPECT_EQ(DueSampleCount(), 0);
    face.Input(2).readOk = true;
    // The input works again and three periods pass, but nothing is made. Only ResumeSampling ends
    // the suspension, and until then the current sample cannot be read either.
    ManualClock::now += 30;
    Poll();
    EXPECT_EQ(WaitingSampleCount(), 1);
    SampleEntry sample[4];
    EXPECT_FALSE(ReadCurrentSample(sample));
    ResumeSampling();
    EXPECT_TRUE(ReadCurrentSample(sample));
}

TEST_F(Sampling, OutputQueueKeepsTheNewest256Bytes) {
    ASSERT_TRUE(AllocateSampleRing(1, 4));
    // Values 0 to 255 fill the queue. The last one, 256, is cut to the byte 0 and pushes out the 0
    // at the front, so reading starts at 1.
    for (int i = 0; i < 257; ++i)
        QueueOutputByte(static_cast<BYTE>(i));
    EXPECT_EQ(GetSampleEngine().outCount, 256);
    BYTE byte = 0;
    ASSERT_TRUE(TakeOutputByte(byte));
    EXPECT_EQ(byte, 1) << "the 257th byte dropped the oldest";
    // Starts at one for the byte taken above. The final failing call leaves the variable alone, so
    // it still holds the last byte taken.
    int taken = 1;
    while (TakeOutputByte(byte))
        ++taken;
    EXPECT_EQ(taken, 256);
    EXPECT_EQ(byte, 0) << "the last is the 257th (256 wrapped to 0)";
}

TEST_F(Sampling, PeriodsInWholeMilliseconds) {
    struct Case {
        int count, unit, ms;
    } cases[] = {{10, -100, 100}, {2, 1, 2000}, {1, -1000, 1}, {5, -1000000, 1}, {1, 60, 60000}};
    // A positive unit counts seconds, so 2 x 1 is 2000 ms; a negative one divides the second, so
    // 10 x 1/100 is 100 ms. Five millionths would round to no time at all and are raised to the
    // minimum of 1 ms.
    for (const Case& c : cases) {
        StartClock(c.count, c.unit);
        EXPECT_EQ(GetSampleEngine().period, c.ms) << c.count << " x " << c.unit;
    }
}

// --- the input array ----------------------------------------------------------------------------

// The sample a read takes is kept from read to read; a run on a ring of more (or fewer)
// channels than the last must still read every input it samples, and no more.
TEST_F(Sampling, ReadingsFollowTheRingWhenItsChannelsChange) {
    for (int i = 0; i < 4; ++i)
        face.Input(i).SetInUse(true);
    // Builds a ring with one channel per value and pushes a single sample into it, without going
    // through the face's inputs. The assertion leaves only the lambda when it fails, not the test.
    const auto sampleOf = [](std::initializer_list<std::int32_t> raws) {
        ASSERT_TRUE(AllocateSampleRing(static_cast<int>(raws.size()), 8));
        StartClock(10, -1000);
        int channel = 0;
        for (const std::int32_t raw : raws)
            SetCurrentRaw(channel++, raw);
        PushSample();
    };
    const auto raws = [](const InputReading(&readings)[4]) {
        return std::vector<std::int32_t>{readings[0].raw, readings[1].raw, readings[2].raw, readings[3].raw};
    };
    InputReading readings[4];
    sampleOf({5, 6});
    ASSERT_TRUE(face.m_inputs.ReadLogged(readings));
    // All four inputs are in use but the ring has two channels, so the other two report -1, the
    // raw value for no reading.
    EXPECT_EQ(raws(readings), (std::vector<std::int32_t>{5, 6, -1, -1}));

    sampleOf({1, 2, 3, 4});
    ASSERT_TRUE(face.m_inputs.ReadLogged(readings));
    EXPECT_EQ(raws(readings), (std::vector<std::int32_t>{1, 2, 3, 4})) << "a ring grown since the last read";
    // ReadLogged has already taken the only waiting sample; the current values remain and can
    // still be read.
    ASSERT_TRUE(face.m_inputs.ReadNow(readings));
    EXPECT_EQ(raws(readings), (std::vector<std::int32_t>{1, 2, 3, 4}))
        << "the current sample, as live values";

    sampleOf({9});
    ASSERT_TRUE(face.m_inputs.ReadLogged(readings));
    EXPECT_EQ(raws(readings), (std::vector<std::int32_t>{9, -1, -1, -1}))
        << "a ring shrunk since the last read";
}

TEST_F(Sampling, LoggedReadingsComeFromTheOldestSampleForTheInputsInUse) {
    face.Input(0).SetInUse(true);
    face.Input(1).SetInUse(true);
    StartRun(100);
    face.Input(0).nextRaw = 11;
    face.Input(1).nextRaw = 21;
    Poll();
    face.Input(0).nextRaw = 12;
    face.Input(1).nextRaw = 22;
    ManualClock::now += 100;
    Poll();
    ASSERT_EQ(WaitingSampleCount(), 2);

    InputReading readings[4];
    // Markers in the places of the two unused inputs reveal any write to them.
    readings[2].raw = 777;
    readings[3].raw = 888;
    ASSERT_TRUE(face.m_inputs.ReadLogged(readings));
    EXPECT_EQ(readings[0].raw, 11);
    EXPECT_EQ(readings[1].raw, 21);
    EXPECT_EQ(readings[2].raw, 777) << "inputs not in use leave their places";
    EXPECT_EQ(readings[3].raw, 888);
    EXPECT_EQ(DriverLastResult(), 0);
    ASSERT_TRUE(face.m_inputs.ReadLogged(readings));
    EXPECT_EQ(readings[0].raw, 12);

    // With the ring empty, the places of the inputs in use are overwritten with -1 and the missing
    // value, so the reading of 12 cannot be mistaken for a new one.
    ASSERT_TRUE(face.m_inputs.ReadLogged(readings)) << "no sample waiting is no failure";
    EXPECT_EQ(DriverLastResult(), 26);
    EXPECT_EQ(readings[0].raw, -1);
    EXPECT_EQ(readings[1].raw, -1);
    EXPECT_EQ(readings[0].value, kMissingValue);

    SetDriverResult(DriverResult::kSuccess);
    // Suspension is told apart from an empty ring: the read now fails, with code 6 instead of 26.
    SuspendSampling();
    EXPECT_FALSE(face.m_inputs.ReadLogged(readings));
    EXPECT_EQ(DriverLastResult(), 6);
}

TEST_F(Sampling, CurrentReadingsDirectlyWhileStoppedFromTheSampleWhileRunning) {
    face.Input(0).SetInUse(true);
    face.Input(3).SetInUse(true);
    face.Input(0).nextRaw = 40;
    face.Input(3).nextRaw = 43;
    InputReading readings[4];
    readings[1].raw = 555;
    ASSERT_TRUE(face.m_inputs.ReadNow(readings));
    EXPECT_EQ(face.Input(0).reads, 1);
    EXPECT_EQ(face.Input(1).reads, 0) << "inputs not in use are not read";
    EXPECT_EQ(readings[0].raw, 40);
    EXPECT_EQ(readings[3].raw, 43);
    EXPECT_EQ(readings[1].raw, 555);

    // A failing input still reports what it produced, and the read fails.
    face.Input(3).readOk = false;
    face.Input(3).nextRaw = 7;
    EXPECT_FALSE(face.m_inputs.ReadNow(readings));
    EXPECT_EQ(readings[3].raw, 7);
    face.Input(3).readOk = true;
    face.Input(3).nextRaw = 43;

    StartRun(100);
    face.Input(0).nextRaw = 60;
    face.Input(1).nextRaw = 61;
    Poll();
    // Taken after the poll, which reads the inputs itself, so that a difference could come only
    // from ReadNow.
    const int reads = face.Input(0).reads;
    ASSERT_TRUE(face.m_inputs.ReadNow(readings));
    EXPECT_EQ(face.Input(0).reads, reads) << "while running, no input is read";
    EXPECT_EQ(readings[0].raw, 60);
    // Input 1 has a raw value of 61 ready, yet the running sample holds none for it. The marker
    // 555 is overwritten here, unlike in the stopped read.
    EXPECT_EQ(readings[1].raw, -1) << "every place is written; an input not in use has no reading";
    EXPECT_EQ(readings[3].raw, 43);
}

TEST_F(Sampling, IdentificationWritesCopiesAndLeavesTheInputs) {
    std::int32_t count = -1;
    // A null record pointer asks only for the number of inputs.
    ASSERT_TRUE(face.m_inputs.IdentifyInto(nullptr, &count));
    EXPECT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(face.Input(i).identityReads, 0) << "a count query reads nothing";

    SensorInfoRecord records[4];
    count = 4;
    // The identity goes into the caller's record alone; identifying a sensor does not apply it to
    // the input.
    face.Input(2).identity = SensorCode{9, 1, 2};
    ASSERT_TRUE(face.m_inputs.IdentifyInto(records, &count));
    EXPECT_EQ(records[2].sensor.code1, 9);
    EXPECT_EQ(records[2].input.number, 2);
    EXPECT_EQ(face.Input(2).m_sensor.GetCode1(), 0) << "the input itself keeps its sensor";

    // An input without an identity: codes 23 (reading failed) and 7 (none applied).
    face.Input(1).identityOk = false;
    face.Input(1).identity = SensorCode{};
    SetDriverResult(DriverResult::kSuccess);
    EXPECT_FALSE(face.m_inputs.IdentifyInto(records, &count));
    EXPECT_EQ(DriverLastResult(), 23);
    face.Input(1).identityOk = true;
    SetDriverResult(DriverResult::kSuccess);
    EXPECT_TRUE(face.m_inputs.IdentifyInto(records, &count));
    EXPECT_EQ(DriverLastResult(), 7);

    // One more than the four inputs is refused with an exception, whereas InputAt answers a bad
    // index with null.
    count = 5;
    EXPECT_THROW(face.m_inputs.IdentifyInto(records, &count), std::out_of_range);
    EXPECT_EQ(face.m_inputs.InputAt(4), nullptr);
    EXPECT_EQ(face.m_inputs.InputAt(-1), nullptr);
}
