/*
 * Drives a CjeDoc in sensing mode against a scripted interface and a clock moved by hand, and
 * checks what its senser records. A test queues readings on the fake, starts a run through the
 * document and calls Tick, which pulls the readings in; it then looks at the items, the channel
 * values, the driver commands, the message boxes and the hints. No real time passes, so pacing and
 * time limits come out as exact numbers. The last part works on a senser without a document and
 * compares the bytes it stores and loads.
 */
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeSenser.h"

#include "core/CxxArchiveMem.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "tests/engine/acquisition/FakeInterface.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <set>

namespace cje_senser_test {

namespace {

// Stands in for the application that owns the document and keeps the hints it is sent.
// UpdateAllViews hands the note back to the document before recording it, so a hint sent while
// another is being handled is listed ahead of the outer one. The doc pointer is used unchecked, so
// it has to be set before the first hint arrives.
class HintOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote& note) override {
        doc->DispatchHint(note);
        hints.push_back(note.hint);
    }
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    CjeDoc* doc = nullptr;
    std::vector<CjeHint> hints;
};

// The data-loss question, answered with Continue.
int g_lossQuestions = 0;
bool ContinueDialog(CjeDataLossQuestion& question) {
    ++g_lossQuestions;
    question.choice = 1;
    return true;
}

CjeDocPartCreators SensingCreators() {
    CjeDocPartCreators c = CjeDocPartCreators::StandIns();
    c.senser = [] { return std::make_unique<CjeSenser>(); };
    c.monitor = [] { return std::make_unique<RecordingMonitor>(); };
    c.cursor = [] { return std::make_unique<RecordingCursor>(); };
    return c;
}

// A sensing document on the scripted interface, its time channel recording every 10 ms.
class Sensing : public testing::Test {
protected:
    // The member initialisers have already built doc when this body runs. The body then fills in
    // the host, the face, the dialog and the mode, and connects the fake, before InitNewDocument
    // is called.
    explicit Sensing(int inputCount = 2) : fake(inputCount) {
        seams.services.loggerHost = &host;
        seams.services.face = &fake.face;
        seams.dialogs.dataLoss = &ContinueDialog;
        g_lossQuestions = 0;
        seams.services.documentMode = CjeDocMode::Sensing;
        EXPECT_TRUE(fake.Connect());
        // Hooked up after Connect, so the first connection cannot clear a document that has not
        // been initialised yet.
        fake.onInputsChanged = [this] { doc.ClearForNewSensors(); };
        owner.doc = &doc;
        doc.SetOwner(&owner);
        EXPECT_TRUE(doc.InitNewDocument());
        // 101 items at 10 ms cover 1000 ms, as the first item stands at time 0: (101 - 1) * 10.
        SetTimespan(101, false, 0);
        // Drops what the set-up itself sent and showed, so that the counts and box lists in a test
        // begin at nothing.
        fake.calls.clear();
        boxes.texts.clear();
    }

    // The item period is fixed at 10 ms, the same as kPeriodMs, so that queued readings keep pace
    // with the clock. With noLimit set, noLimitItems becomes the count at which the recording is
    // thinned instead of stopped.
    void SetTimespan(int items, bool noLimit, int noLimitItems) {
        CjdTimespan timespan;
        timespan.SetByItemPeriod(-1000, 10, items);
        timespan.m_block.noLimit = noLimit ? 1 : 0;
        timespan.m_block.noLimitItems = noLimitItems;
        Time().ApplyTimespan(timespan, false);
    }
    CjeSenser& Senser() { return static_cast<CjeSenser&>(doc.GetSenser()); }
    CjeChannelTime& Time() { return *static_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel()); }
    CjeChannel& Analog(int index) {
        return *static_cast<CjeChannel*>(doc.GetSys()->GetAnalog().GetAt(index));
    }
    // Queues readings whose input 0 reads the given values and input 1 reads 0, each made
    // by the interface at its item period: the clock moves on by that.
    void Queue(std::initializer_list<double> values) {
        for (double v : values)
            QueueReading(v);
    }
    void QueueRange(int first, int count) {
        for (int i = 0; i < count; ++i)
            QueueReading(first + i);
    }
    void QueueReading(double value) {
        fake.queued.push_back({value, 0});
        // The senser ends a run whose readings come faster than the time since the start allows.
        // Queueing without moving the clock would make a long queue look like such a driver.
        HandClock::now += kPeriodMs;
    }
    static constexpr DWORD kPeriodMs = 10;
    // Shared check for the end of a run, whatever ended it: the senser is idle, the face is
    // released and the global no longer reports fast. A run that ends on an error has to meet it
    // just as a plain Stop does.
    void ExpectStoppedCleanly() {
        EXPECT_EQ(Senser().GetState(), CjeLoggerState::Idle);
        EXPECT_FALSE(fake.face.IsBusy());
        EXPECT_FALSE(global.IsFast());
    }

    // Members are built in this order and destroyed in reverse, so doc has to stay last: it goes
    // away while the seams, the owner, the fake and the host it works with still exist.
    CjeEngineGlobal global;
    HandClock clock;
    Boxes boxes;
    RecordingHost host;
    FakeInterface fake;
    HintOwner owner;
    DocDouble seams{SensingCreators()};
    CjeDoc doc{seams.services, seams.dialogs};

private:
};

TEST_F(Sensing, ARecordingWithoutItemLimitThinsItsReadingsAtEachLimit) {
    SetTimespan(101, true, 601);
    ASSERT_EQ(Senser().ItemLimit(), 601);
    doc.Start();
    ASSERT_EQ(Senser().GetState(), CjeLoggerState::Running);
    EXPECT_TRUE(fake.face.IsBusy());

    // Readings 0 to 600 fill items 0 to 600 and reach the limit. Only the factor changes at that
    // point; the items are halved later, when the next reading is to be stored, which is why the
    // count is still 601 and m_prevFactor still 1.
    QueueRange(0, 601);
    doc.Tick();
    EXPECT_EQ(Senser().m_itemsDone, 601);
    EXPECT_EQ(Senser().m_factor, 2);
    EXPECT_EQ(Senser().m_prevFactor, 1);
    EXPECT_EQ(Senser().m_skipCount, 0);

    Queue({1000});
    doc.Tick();
    EXPECT_EQ(Senser().m_itemsDone, 601) << "the next reading is skipped";
    Queue({2000});
    doc.Tick();
    // Halving 601 items keeps those at 0, 2, 4 up to 600, which makes 301. The reading 2000 then
    // goes to index 301 and the count becomes 302. Old item 600 now stands at 300, and old item
    // 300 at 150.
    EXPECT_EQ(Senser().m_itemsDone, 302) << "the items were halved and the reading stored at 301";
    EXPECT_EQ(doc.GetItemsRecorded(), 302);
    EXPECT_EQ(Analog(0).GetValue(300), 600);
    EXPECT_EQ(Analog(0).GetValue(301), 2000);
    EXPECT_EQ(Analog(0).GetValue(150), 300) << "every second item stays";
    EXPECT_EQ(Senser().m_prevFactor, 2);

    // From here every second reading is stored, up to the next limit.
    QueueRange(3000, 2 * (601 - 302));
    doc.Tick();
    EXPECT_EQ(Senser().m_itemsDone, 601);
    EXPECT_EQ(Analog(0).GetValue(302), 3001);
    EXPECT_EQ(Senser().m_factor, 4);
    EXPECT_EQ(Senser().m_prevFactor, 2);
    EXPECT_EQ(Senser().GetState(), CjeLoggerState::Running);
    doc.Stop();
    ExpectStoppedCleanly();
}

// Follows a rising trigger one reading per tick. Phase 2 is the wait for the trigger and phase 0
// the recording itself; m_prevTriggerValue holds the last real reading, against which the next one
// is compared.
TEST_F(Sensing, AStartConditionWaitsForItsCrossingAndStoresIt) {
    Senser().m_start.m_block.enabled = 1;
    Senser().m_start.m_block.mode = kStartRises;
    Senser().m_start.m_block.input = 0;
    Senser().m_start.m_block.threshold = 50;
    doc.Start();
    ASSERT_EQ(Senser().GetPhase(), 2);
    CxxTString text;
    EXPECT_EQ(Senser().GetStateText(text), 1);
    EXPECT_EQ(text, u"Trigger");

    struct Step {
        double reading;
        double prevAfter;
        int phaseAfter;
    };
    // The run triggers at the last step because the remembered 40 lies below 50 and 60 above it.
    // If a missing reading were remembered, -999999 followed by a first real 60 would pass for a
    // rise through 50. The value -999999.9 shows that missing is not tested by exact equality.
    const Step steps[] = {
        {10, 10, 2},        {-999999, 10, 2}, // a missing reading never triggers and is not remembered
        {-999999.9, 10, 2}, {40, 40, 2},      {60, 60, 0}, // rises through 50
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reading);
        Queue({step.reading});
        doc.Tick();
        EXPECT_EQ(Senser().m_prevTriggerValue, step.prevAfter);
        EXPECT_EQ(Senser().GetPhase(), step.phaseAfter);
    }
    EXPECT_EQ(fake.Count(DriverCommand::kTimedBeginNow), 1);
    EXPECT_EQ(Senser().m_itemsDone, 1);
    EXPECT_EQ(Analog(0).GetValue(0), 60) << "the crossing reading is the first item";
    Queue({70});
    doc.Tick();
    EXPECT_EQ(Analog(0).GetValue(1), 70);
    doc.Stop();
    ExpectStoppedCleanly();
}

// Readings waiting at a tick while a trigger is awaited: the start command goes to the driver
// right after the read that met it, and only then is the driver read on.
TEST_F(Sensing, TheStartCommandFollowsTheReadThatMetTheTrigger) {
    Senser().m_start.m_block.enabled = 1;
    Senser().m_start.m_block.mode = kStartRises;
    Senser().m_start.m_block.input = 0;
    Senser().m_start.m_block.threshold = 50;
    doc.Start();
    // Forgets the commands sent by Start, so that the sequence below holds those of the one tick
    // only.
    fake.calls.clear();
    Queue({40, 60, 70, 80});
    doc.Tick();
    std::vector<std::int32_t> runCalls;
    for (const std::int32_t code : fake.calls)
        if (code == DriverCommand::kTimedRead || code == DriverCommand::kTimedBeginNow)
            runCalls.push_back(code);
    const std::int32_t read = DriverCommand::kTimedRead;
    // The reads return 40 and then 60, which meets the trigger, so the begin command comes third.
    // The next two reads return 70 and 80, and the last finds nothing new and ends the poll. 40 is
    // not stored, which leaves three items: 60, 70 and 80.
    EXPECT_EQ(runCalls,
              (std::vector<std::int32_t>{read, read, DriverCommand::kTimedBeginNow, read, read, read}));
    EXPECT_EQ(Senser().m_itemsDone, 3);
    EXPECT_EQ(Analog(0).GetValue(0), 60);
    EXPECT_EQ(Analog(0).GetValue(2), 80);
    doc.Stop();
    ExpectStoppedCleanly();
}

TEST_F(Sensing, AMissingTriggerInputNeverTriggers) {
    Senser().m_start.m_block.enabled = 1;
    Senser().m_start.m_block.mode = kStartAbove;
    // Taken as a plain number, -999999 is above -1e12 and would trigger at once. The low threshold
    // therefore proves that a missing reading is ruled out before the comparison.
    Senser().m_start.m_block.threshold = -1e12;
    // Input 0 exists but gives only missing readings, while -1 and 7 lie outside the two inputs of
    // the fake. In all three cases the run goes on waiting in phase 2 until it is stopped.
    for (int input : {0, -1, 7}) {
        SCOPED_TRACE(input);
        Senser().m_start.m_block.input = input;
        doc.Start();
        Queue({-999999, -999999});
        doc.Tick();
        if (input == 0) {
            EXPECT_EQ(Senser().m_prevTriggerValue, -999999) << "kept from the start";
        }
        EXPECT_EQ(Senser().GetPhase(), 2);
        EXPECT_EQ(Senser().m_itemsDone, 0);
        doc.Stop();
        ExpectStoppedCleanly();
    }
}

// Phase 3 is the wait for a start delay. Even a delay of 0 ms goes through it: Start leaves the
// run in phase 3, and the begin command is sent by the first tick.
TEST_F(Sensing, AZeroDelayBeginsOnTheFirstPollAndARefusedBeginStopsTheRun) {
    Senser().m_start.m_block.enabled = 1;
    Senser().m_start.m_block.mode = kStartDelay;
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        fake.results[DriverCommand::kTimedBeginNow] = refused ? 0x8001 : 0;
        doc.Start();
        ASSERT_EQ(Senser().GetPhase(), 3);
        EXPECT_EQ(Senser().m_delayMs, 0);
        EXPECT_TRUE(fake.face.IsBusy()) << "119 is sent only while the face is busy";
        doc.Tick();
        // The recorded calls are not cleared between the two passes, so the refused pass counts
        // its own begin on top of the first one's.
        EXPECT_EQ(fake.Count(DriverCommand::kTimedBeginNow), refused ? 2 : 1);
        if (refused) {
            EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"Sorry! Could not link to the interface."});
            ExpectStoppedCleanly();
        } else {
            EXPECT_EQ(Senser().GetPhase(), 0);
            EXPECT_EQ(Senser().GetState(), CjeLoggerState::Running);
            doc.Stop();
            ExpectStoppedCleanly();
        }
    }
}

// Tells two ends of a poll apart. An empty queue just ends the reading for this tick and the run
// goes on; an error result from the driver ends the run, shows a box and still keeps the items
// stored so far.
TEST_F(Sensing, ReadsWithoutNewDataEndThePollQuietlyAndALostLinkKeepsTheItems) {
    doc.Start();
    Queue({1, 2, 3});
    doc.Tick();
    EXPECT_EQ(Senser().m_itemsDone, 3);
    doc.Tick();
    EXPECT_EQ(Senser().GetState(), CjeLoggerState::Running) << "nothing new is no failure";
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(doc.HasData());
    EXPECT_TRUE(doc.IsModified());

    fake.results[DriverCommand::kTimedRead] = 0x8006;
    doc.Tick();
    EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"The link to the interface has been lost."});
    ExpectStoppedCleanly();
    // The stop command is sent to the driver even though its link was reported lost, and once
    // only.
    EXPECT_EQ(fake.Count(DriverCommand::kTimedStop), 1);
    EXPECT_EQ(doc.GetItemsRecorded(), 3);
    EXPECT_EQ(Analog(0).GetValue(2), 3);
}

TEST_F(Sensing, ADriverThatThrowsAtEveryTimedReadEndsTheRunWithOneBox) {
    doc.Start();
    Queue({1, 2});
    doc.Tick();
    ASSERT_EQ(Senser().m_itemsDone, 2);
    fake.throwsAt = {DriverCommand::kTimedRead};
    // The first of these ticks ends the run, so the other 19 find an idle senser and read nothing.
    // Were the run kept alive after the exception, each tick would add a box.
    for (int tick = 0; tick < 20; ++tick)
        doc.Tick();
    EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"The link to the interface has been lost."});
    ExpectStoppedCleanly();
    EXPECT_EQ(doc.GetItemsRecorded(), 2);

    // A new Start that meets the same failure says so again.
    doc.Start();
    for (int tick = 0; tick < 20; ++tick)
        doc.Tick();
    // The boxes are not cleared before the second start, so two means one for each run.
    EXPECT_EQ(boxes.texts.size(), 2u);
    ExpectStoppedCleanly();
}

// A driver that has a reading ready at every read keeps one tick reading for one frame of
// the screen at most (15 ms), so that the windows paint and the user's input is taken in
// between; one slow read still counts, and what is left is read at the next ticks.
TEST_F(Sensing, APollYieldsWithinOneFrameAndTakesTheRestLater) {
    const struct {
        DWORD cost;
        int firstTick;
    } cases[] = {{1, 15}, {20, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cost);
        // 1001 items leave room for the 1000 readings, so the time limit and not the item limit
        // ends the first tick.
        SetTimespan(1001, false, 0);
        doc.Start();
        QueueRange(0, 1000);
        fake.readCostMs = c.cost;
        const DWORD begun = HandClock::now;
        doc.Tick();
        EXPECT_EQ(Senser().m_itemsDone, c.firstTick);
        // The time is checked between reads, so a tick may overrun by a read begun in the last
        // millisecond: at most 15 ms for a cost of 1, and 34 ms for a cost of 20.
        EXPECT_LE(HandClock::now - begun, 15 + c.cost - 1);
        fake.readCostMs = 0;
        doc.Tick();
        EXPECT_EQ(Senser().m_itemsDone, 1000) << "a poll of free reads takes all that is queued";
        EXPECT_EQ(Analog(0).GetValue(999), 999);
        doc.Stop();
        fake.queued.clear();
    }
}

// A driver that answers every timed read with a reading, however fast it is asked, would keep
// every tick reading for as long as it is let. A tick reads at most what the time since the
// start can have made at twice the item period, and 16 more; the reading after them ends the
// run as a lost link, keeping what came before. A driver that keeps pace, however late the
// tick that reads it, is read to its end.
TEST_F(Sensing, ADriverGivingMoreReadingsThanTheTimeMakesEndsTheRun) {
    struct Case {
        const char* name;
        DWORD afterStart; // clock milliseconds from the start to the first tick
        int triggerInput; // -1: no start condition
    };
    const Case cases[] = {
        {"at once", 0, -1}, {"after a second", 1000, -1}, {"while a trigger is awaited", 1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Far more items than the flood can deliver before the run is ended, so the item limit
        // cannot stop it first.
        SetTimespan(100000, false, 0);
        Senser().m_start.m_block.enabled = c.triggerInput >= 0 ? 1 : 0;
        Senser().m_start.m_block.mode = kStartAbove;
        Senser().m_start.m_block.input = c.triggerInput;
        Senser().m_start.m_block.threshold = 1000;
        boxes.texts.clear();
        fake.calls.clear();
        doc.Start();
        ASSERT_EQ(Senser().GetState(), CjeLoggerState::Running);
        fake.flood = true;
        HandClock::now += c.afterStart;
        doc.Tick();
        // At the start itself 16 readings are allowed; after 1000 ms it is 2 * 1000 / 10 + 16 =
        // 216. The read after these, the 17th or the 217th, ends the run and its reading is not
        // stored. Readings that only wait for a trigger count as well.
        const int possible = static_cast<int>(2 * c.afterStart / kPeriodMs) + 16;
        EXPECT_EQ(fake.Count(DriverCommand::kTimedRead), possible + 1);
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"The link to the interface has been lost."});
        ExpectStoppedCleanly();
        if (c.triggerInput >= 0)
            EXPECT_FALSE(doc.HasData()) << "nothing met the trigger";
        else
            EXPECT_EQ(doc.GetItemsRecorded(), possible);
        fake.flood = false;
    }

    // Ten seconds of readings at the item period, read by one late tick.
    Senser().m_start.m_block.enabled = 0;
    SetTimespan(2001, false, 0);
    boxes.texts.clear();
    doc.Start();
    // Queueing 1001 readings moves the clock by 10010 ms, which allows 2018, so one late tick
    // takes them all. They also stay under the 2001 items, so the run goes on.
    QueueRange(0, 1001);
    doc.Tick();
    EXPECT_EQ(doc.GetItemsRecorded(), 1001);
    EXPECT_EQ(Senser().GetState(), CjeLoggerState::Running);
    EXPECT_TRUE(boxes.texts.empty());
    doc.Stop();
}

TEST_F(Sensing, ARecordingWithAnItemLimitStopsAtItsCount) {
    doc.Start();
    // Items 0 to 100 are taken and the run ends within the tick, without a Stop. The driver is not
    // read past the limit: 120 - 101 = 19 readings stay queued.
    QueueRange(0, 120);
    doc.Tick();
    EXPECT_EQ(doc.GetItemsRecorded(), 101);
    ExpectStoppedCleanly();
    EXPECT_EQ(fake.queued.size(), 19u);
}

// Step and Test read the inputs at a fixed pace, every 100 ms and every 500 ms, only to show them.
// Nothing may reach the items or the progress, however irregular the ticks are.
TEST_F(Sensing, SnapshotsAndLiveReadingsKeepTheirPaceAndRecordNothing) {
    struct Case {
        const char* name;
        void (CjeDoc::*start)();
        DWORD period;
    };
    const Case cases[] = {{"snapshot", &CjeDoc::Step, 100}, {"live", &CjeDoc::Test, 500}};
    // Ticks of 5 ms, and ticks arriving up to 5 % early.
    const std::vector<DWORD> tickings[] = {{5}, {5, 4, 5, 5, 4}};
    for (const Case& c : cases)
        for (const std::vector<DWORD>& ticks : tickings) {
            doc.ClearData();
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(ticks.size());
            fake.readTimes.clear();
            (doc.*c.start)();
            ASSERT_NE(Senser().GetState(), CjeLoggerState::Idle);
            EXPECT_TRUE(fake.face.IsBusy());
            const DWORD begin = HandClock::now;
            for (std::size_t i = 0; HandClock::now - begin < 3000; ++i) {
                HandClock::now += ticks[i % ticks.size()];
                doc.Tick();
            }
            // The loop below would pass without checking a single gap if fewer than two reads had
            // been made, and front() needs at least one.
            ASSERT_GE(fake.readTimes.size(), 2u);
            EXPECT_GE(fake.readTimes.front() - begin, c.period);
            for (std::size_t i = 1; i < fake.readTimes.size(); ++i) {
                const DWORD gap = fake.readTimes[i] - fake.readTimes[i - 1];
                EXPECT_GE(gap, c.period);
                // A read is made at the first tick on or after its due time, and ticks are at most
                // 5 ms apart, so it is less than 5 ms late.
                EXPECT_LT(gap, c.period + 5);
            }
            EXPECT_EQ(doc.GetItemsRecorded(), 0);
            EXPECT_EQ(Senser().m_itemsDone, 0);
            EXPECT_EQ(host.lastPos, -1) << "no item went to the progress";
            doc.Stop();
            // A stopped sensing document shows its timespan's empty grid.
            EXPECT_EQ(Analog(0).GetValue(0), -999999);
            ExpectStoppedCleanly();
        }
}

// A test run or snapshots that store nothing leave the document as it was: closing it then
// asks no question. A stored snapshot, or readings a test run erased, are changes to keep.
TEST_F(Sensing, OnlyARunThatChangedTheDataMarksTheDocument) {
    struct Case {
        const char* name;
        bool withData;
        int stores;
        bool modified;
    };
    const Case cases[] = {{"test on an empty document", false, -1, false},
                          {"snapshots, none stored", false, 0, false},
                          {"snapshots, one stored", false, 1, true},
                          {"test over recorded readings", true, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ClearData();
        if (c.withData) {
            Queue({5, 6});
            doc.Start();
            // Two readings are far fewer than the 101 items of the timespan, so the recording
            // waits for more until Stop ends it. The bound of 100 ticks keeps the loop finite.
            for (int i = 0; i < 100 && Senser().GetState() != CjeLoggerState::Idle; ++i) {
                HandClock::now += 10;
                doc.Tick();
            }
            doc.Stop();
            ASSERT_TRUE(doc.HasData());
        }
        // Clears the mark left by ClearData and by the recording, so that what is checked at the
        // end comes from the run under test.
        doc.m_modified = false;
        if (c.stores < 0)
            doc.Test();
        else
            doc.Step();
        ASSERT_NE(Senser().GetState(), CjeLoggerState::Idle);
        // 2000 ms in steps of 100 give both kinds of run time for several reads, so a snapshot is
        // there to be stored when Step is called again.
        for (int i = 0; i < 20; ++i) {
            HandClock::now += 100;
            doc.Tick();
        }
        for (int i = 0; i < c.stores; ++i)
            doc.Step();
        doc.Stop();
        ExpectStoppedCleanly();
        // The idle pass after the stop takes in what the objects marked as changed.
        HandClock::now += 100;
        doc.Tick();
        EXPECT_EQ(doc.IsModified(), c.modified);
    }
}

// With items present, m_lastItemTick counts on the run's own scale: m_tickOffset plus the clock
// time since m_startTick. A reading made 300 ms after the start gets 5300 here. Comparing that
// with the bare clock would put the pace out by the offset.
TEST_F(Sensing, SnapshotsWithItemsArePacedOnTheRunsTimeScale) {
    doc.Step();
    // A run whose time scale is ahead of the clock, as after earlier snapshots.
    Senser().m_itemsDone = 1;
    Senser().m_tickOffset = 5000;
    const DWORD begin = HandClock::now;
    while (HandClock::now - begin < 1000) {
        HandClock::now += 5;
        doc.Tick();
    }
    // Ticks of 5 ms hit the 100 ms marks exactly, so the reads fall at 100, 200 and so on up to
    // 1000, which makes ten.
    ASSERT_EQ(fake.readTimes.size(), 10u);
    for (std::size_t i = 1; i < fake.readTimes.size(); ++i)
        EXPECT_EQ(fake.readTimes[i] - fake.readTimes[i - 1], 100u);
    EXPECT_EQ(Senser().m_lastItemTick, 5000u + (fake.readTimes.back() - Senser().m_startTick));
    doc.Stop();
}

TEST_F(Sensing, ALostLinkEndsSnapshotsAndLiveReadings) {
    for (auto start : {&CjeDoc::Step, &CjeDoc::Test}) {
        boxes.texts.clear();
        fake.results[DriverCommand::kSnapshotRead] = 0x8006;
        fake.results[DriverCommand::kLiveRead] = 0x8006;
        (doc.*start)();
        // Longer than both the 100 ms of snapshots and the 500 ms of live readings, so one tick is
        // enough to make either read and meet the error.
        HandClock::now += 600;
        doc.Tick();
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"The link to the interface has been lost."});
        ExpectStoppedCleanly();
    }
}

TEST_F(Sensing, RemoteSetUpTellsHowLoggingWillBegin) {
    struct Case {
        int startEnabled;
        std::int32_t result;
        std::u16string box;
    };
    const Case cases[] = {
        {0, 0, u"Logging will begin when you press the button on the logger."},
        {1, 0, u"Logging will begin when the start condition is satisfied."},
        {0, 0x8006, u"The link to the interface has been lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startEnabled);
        boxes.texts.clear();
        fake.results[DriverCommand::kRemoteSetup] = c.result;
        Senser().m_start.m_block.enabled = c.startEnabled;
        Senser().m_start.m_block.mode = kStartAbove;
        Senser().SetUpRemote();
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{c.box});
    }
    // Both texts are handed to the driver whichever way logging is set to begin, while the box
    // above shows the one that applies.
    EXPECT_EQ(RecordText(fake.remote.buttonStartText),
              u"Logging will begin when you press the button on the logger.");
    EXPECT_EQ(RecordText(fake.remote.conditionStartText),
              u"Logging will begin when the start condition is satisfied.");
    EXPECT_EQ(fake.remote.regime.timespan.itemPeriod, 10);
    // The 1 is what the second case set; the third set the condition back to 0, but its set-up was
    // refused.
    EXPECT_EQ(fake.remote.regime.start.enabled, 1);
    EXPECT_EQ(Senser().GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(fake.face.IsBusy());
}

// Separates two failures by how far the start got. A start command that the driver refuses began
// nothing, so no stop is sent; if the failure comes after the driver accepted, the stop command
// has to follow or the driver would run on.
TEST_F(Sensing, AStartTheInterfaceRefusesLeavesTheFaceIdle) {
    struct Case {
        const char* name;
        void (CjeDoc::*command)();
        std::int32_t start;
        std::int32_t stop;
    };
    const Case cases[] = {
        {"timed", &CjeDoc::Start, DriverCommand::kStartLogging, DriverCommand::kTimedStop},
        {"snapshot", &CjeDoc::Step, DriverCommand::kSnapshotStart, DriverCommand::kSnapshotStop},
        {"live", &CjeDoc::Test, DriverCommand::kLiveStart, DriverCommand::kLiveStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused by the driver: nothing runs, the driver's error is shown.
        boxes.texts.clear();
        fake.calls.clear();
        fake.results[c.start] = 0x8006;
        (doc.*c.command)();
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"The link to the interface has been lost."});
        EXPECT_EQ(fake.Count(c.stop), 0);
        ExpectStoppedCleanly();
        fake.results[c.start] = 0;

        // A reading count no buffer can be made for: the run the driver began is stopped.
        fake.calls.clear();
        boxes.texts.clear();
        // One more than the face accepts, so the start fails after the driver has already begun.
        // That is why one start and one stop are expected.
        fake.readingCount = CjeFace::kMaxReadings + 1;
        (doc.*c.command)();
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"Not enough memory"});
        EXPECT_EQ(fake.Count(c.start), 1);
        EXPECT_EQ(fake.Count(c.stop), 1);
        ExpectStoppedCleanly();
        fake.readingCount = -1;
    }
}

// A document reset arrives as a hint and not as a Stop command, and the senser has to end its run
// on the driver too. Clearing the calls in each pass lets the single stop be counted per hint.
TEST_F(Sensing, AResetOfTheDocumentEndsARunningRecordingOnTheFace) {
    for (CjeHint hint : {CjeHint::Modified, CjeHint::ModeChanged}) {
        SCOPED_TRACE(HintNumber(hint));
        fake.calls.clear();
        doc.Start();
        ASSERT_EQ(Senser().GetState(), CjeLoggerState::Running);
        doc.UpdateAllViews(nullptr, hint, nullptr);
        EXPECT_EQ(fake.Count(DriverCommand::kTimedStop), 1) << "the interface does not record on";
        ExpectStoppedCleanly();
    }
}

TEST_F(Sensing, StatusTextsTellTheStateThePhaseAndTheActivity) {
    using S = CjeLoggerState;
    struct Case {
        S state;
        int phase;
        bool overlay;
        int scope;
        std::u16string stateText;
        int stateLamp;
        std::u16string activity;
        int activityLamp;
    };
    // The waiting phases 2 and 3 replace the state text, and only the trigger wait turns the
    // activity to Testing. An overlay replaces Logging during a run, and an active scope is named
    // while the logger is idle.
    const Case cases[] = {
        {S::Idle, 0, false, 0, u"Ready", 1, u"Logging", 0},
        {S::Running, 0, false, 0, u"Ready", 0, u"Logging", 2},
        {S::Running, 2, false, 0, u"Trigger", 1, u"Testing", 2},
        {S::Running, 3, false, 0, u"Delay", 1, u"Logging", 2},
        {S::Stepping, 0, false, 0, u"Ready", 0, u"Logging", 2},
        {S::Testing, 0, false, 0, u"Ready", 1, u"Testing", 2},
        {S::Running, 0, true, 0, u"Ready", 0, u"Overlay", 2},
        {S::Idle, 0, false, 3, u"Ready", 1, u"Scope", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " " << c.phase);
        Senser().m_state = c.state;
        Senser().m_phase = c.phase;
        doc.m_overlay = c.overlay;
        doc.GetScope().m_state = c.scope;
        CxxTString text;
        EXPECT_EQ(Senser().GetStateText(text), c.stateLamp);
        EXPECT_EQ(text, c.stateText);
        EXPECT_EQ(Senser().GetActivityText(text), c.activityLamp);
        EXPECT_EQ(text, c.activity);
    }
    // The states were written straight into the fields without any run behind them. They are put
    // back so that the document is taken down as an idle one.
    Senser().m_state = CjeLoggerState::Idle;
    Senser().m_phase = 0;
    doc.m_overlay = false;
    doc.GetScope().m_state = 0;
}

TEST_F(Sensing, TheMonitorRestartsAtTheRecordingsRateWhenItFollowsTheLogger) {
    auto& monitor = static_cast<RecordingMonitor&>(doc.GetMonitor());
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        monitor.kind = kind;
        monitor.flag = 0;
        monitor.calls.clear();
        owner.hints.clear();
        doc.UpdateAllViews(nullptr, CjeHint::AxisChannelChanged, nullptr);
        if (kind == 0) {
            EXPECT_TRUE(monitor.calls.empty()) << "a monitor that follows the cursor is left alone";
            continue;
        }
        // In the recorded call, 0 is the flag set above and 10 the item period in milliseconds.
        EXPECT_EQ(monitor.calls, (std::vector<std::string>{"restart", "analysis 1 0 10"}))
            << "the flag is kept and the rate is the item period";
        EXPECT_EQ(std::count(owner.hints.begin(), owner.hints.end(), CjeHint::LoggerStarted), 1);
    }
}

// The host answers both dialogs with the same value. A cancelled dialog must neither mark the
// document nor send its hint; an accepted one sends each hint once.
TEST_F(Sensing, EditingTheStartConditionOrControlMarksTheDocumentOnOk) {
    for (bool ok : {false, true}) {
        host.dialogAnswer = ok;
        owner.hints.clear();
        doc.m_modified = false;
        Senser().EditStartCondition();
        Senser().EditControl();
        EXPECT_EQ(doc.IsModified(), ok);
        EXPECT_EQ(std::count(owner.hints.begin(), owner.hints.end(), CjeHint::StartEdited), ok ? 1 : 0);
        EXPECT_EQ(std::count(owner.hints.begin(), owner.hints.end(), CjeHint::ControlEdited), ok ? 1 : 0);
    }
}

// Sets up one obstacle after another: a running recording, an active scope, a missing connection
// and the wrong mode. Each is removed before the next, so a No has a single cause.
TEST_F(Sensing, TheStartQueriesAnswerNoWhileAnythingRuns) {
    // The command handlers ask the document's active logger.
    CjeLoggerPart& active = *doc.GetActiveLogger();
    EXPECT_TRUE(active.CanStart());
    doc.Start();
    EXPECT_FALSE(active.CanStart());
    EXPECT_FALSE(Senser().CanTest());
    doc.Test();
    EXPECT_EQ(fake.Count(DriverCommand::kLiveStart), 0) << "no second run while one goes";
    doc.Stop();
    EXPECT_TRUE(Senser().CanStep());
    doc.GetScope().m_state = 2;
    EXPECT_FALSE(Senser().CanStart());
    doc.GetScope().m_state = 0;
    fake.face.Disconnect();
    EXPECT_FALSE(Senser().CanStart());
    EXPECT_TRUE(fake.Connect());
    doc.SetLoggerMode(CjeDocMode::Timing);
    EXPECT_FALSE(Senser().CanStart()) << "sensing mode only";
}

// Four inputs, the first two selected, one channel each.
class Channels : public Sensing {
protected:
    Channels() : Sensing(4) {}
    // The pointers belong to the document's object list. A sync may delete channels, so the list
    // has to be fetched again after it.
    std::vector<CjeChannelAnalog*> AnalogChannels() {
        std::vector<CjeChannelAnalog*> out;
        for (CjeSOB* o : doc.GetSys()->GetAnalog())
            out.push_back(static_cast<CjeChannelAnalog*>(o));
        return out;
    }
};

TEST_F(Channels, SyncingKeepsBoundChannelsReusesSpareOnesAndDeletesTheRest) {
    CjeInputs& inputs = fake.face.m_inputs;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputs[i].SetSelected(i < 2);
    Senser().SyncChannelsToInputs(inputs);
    std::vector<CjeChannelAnalog*> before = AnalogChannels();
    ASSERT_EQ(before.size(), 2u);
    // Finds the two channels by their input, so the test does not depend on their order in the
    // list.
    CjeChannelAnalog* onInput1 = before[0]->m_input == 1 ? before[0] : before[1];
    CjeChannelAnalog* onInput0 = before[0]->m_input == 0 ? before[0] : before[1];

    // Input 0 deselected, 1 kept, 2 and 3 new.
    inputs[0].SetSelected(false);
    inputs[2].SetSelected(true);
    inputs[3].SetSelected(true);
    Senser().SyncChannelsToInputs(inputs);
    std::vector<CjeChannelAnalog*> after = AnalogChannels();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(onInput1->m_input, 1) << "a bound channel stays bound";
    // Input 0 lost its selection, so its channel is free and is given to input 2 instead of being
    // deleted. Input 3 finds no spare channel and gets a new one, which makes three.
    EXPECT_EQ(onInput0->m_input, 2) << "a spare channel takes the first new input";
    std::set<int> bound;
    std::set<std::u16string> symbols;
    for (CjeChannelAnalog* c : after) {
        bound.insert(c->m_input);
        symbols.insert(c->GetSymbol());
    }
    EXPECT_EQ(bound, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(symbols.size(), 3u) << "three sound sensors, three symbols";

    // Only input 3 left: the others go, announced as deleted.
    owner.hints.clear();
    inputs[1].SetSelected(false);
    inputs[2].SetSelected(false);
    Senser().SyncChannelsToInputs(inputs);
    after = AnalogChannels();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->m_input, 3);
    // The channels on inputs 1 and 2 have no new input to move to, so two deletions are announced
    // and the one on input 3 stays.
    EXPECT_EQ(std::count(owner.hints.begin(), owner.hints.end(), CjeHint::ObjectDeleted), 2);
}

TEST_F(Channels, StartingOffersTheInputDialogUntilTheChannelsMatch) {
    // A channel whose input lost its selection: the user fixes the inputs in the dialog.
    fake.face.m_inputs[1].SetSelected(false);
    fake.inputsAnswer = true;
    fake.editInputs = [](CjeInputs& inputs) { inputs[1].SetSelected(true); };
    doc.Start();
    EXPECT_EQ(fake.inputDialogs, 1);
    EXPECT_EQ(Senser().GetState(), CjeLoggerState::Running);
    doc.Stop();

    // Giving up ends the start.
    fake.face.m_inputs[1].SetSelected(false);
    fake.inputsAnswer = false;
    doc.Start();
    EXPECT_EQ(fake.inputDialogs, 2);
    EXPECT_EQ(Senser().GetState(), CjeLoggerState::Idle);
    // Both counts run over the two starts: the dialog was shown twice, but the driver was told to
    // start only the first time.
    EXPECT_EQ(fake.Count(DriverCommand::kStartLogging), 1);
}

// --- stored form ----------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

Bytes StoreSenser(CjeSenser& senser) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    senser.Serialize(ar);
    return Bytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

template <class T>
Bytes StoreValue(T& value) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    value.Serialize(ar);
    return Bytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

// Writes the bytes into a memory archive and then turns it round for loading. The Seek is needed
// because the position stands at the end after the write.
void LoadSenser(CjeSenser& senser, const Bytes& bytes) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ar.RawWrite(bytes.data(), 1, bytes.size());
    ar.m_storing = false;
    ar.Seek(0);
    senser.Serialize(ar);
}

TEST(SenserArchive, VersionsThreeTwoAndTheOldTimespanForm) {
    CjeEngineGlobal global;
    CjeSenser written;
    written.m_start.m_block.enabled = 1;
    written.m_start.m_block.threshold = 2.5;
    written.m_control.m_enabled = true;
    // These run values all differ from what a load of an older version gives (1, 1, 0, 0 and 0),
    // so a field that is not read back shows up.
    written.m_prevFactor = 2;
    written.m_factor = 4;
    written.m_skipCount = 3;
    written.m_delayMs = 60000;
    written.m_prevTriggerValue = 12.5;
    const Bytes v3 = StoreSenser(written);
    ASSERT_EQ(v3[0], 3) << "the stored form starts with its version";

    // Version 2 ends after the control; versions 0 and 1 put a timespan before the start.
    CjeLogger loggerPart;
    const std::size_t loggerSize = StoreValue(loggerPart).size();
    // The size of the part in front of the start condition, found by taking the known tail away.
    // The 24 bytes are the run values that version 3 adds: four 32-bit integers and a double, 4 *
    // 4 + 8.
    const std::size_t head =
        v3.size() - (StoreValue(written.m_start).size() + StoreValue(written.m_control).size() + 24);
    Bytes v2(v3.begin(), v3.end() - 24);
    v2[0] = 2;
    CjdTimespan old;
    old.m_block.items = 77;
    const Bytes timespan = StoreValue(old);
    // Builds the old order: head, timespan, start condition, control. If a load did not read past
    // the timespan, the start condition would be taken from the wrong bytes and the checks on its
    // enabled flag and threshold would catch it.
    Bytes v1(v2.begin(), v2.begin() + static_cast<std::ptrdiff_t>(head));
    v1[0] = 1;
    v1.insert(v1.end(), timespan.begin(), timespan.end());
    v1.insert(v1.end(), v2.begin() + static_cast<std::ptrdiff_t>(head), v2.end());
    ASSERT_GT(head, loggerSize);

    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t prevFactor, factor, skip, delay;
        double trigger;
    };
    const Case cases[] = {
        {"3", v3, 2, 4, 3, 60000, 12.5},
        {"2", v2, 1, 1, 0, 0, 0},
        {"1", v1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CjeSenser read;
        // Set to a running state beforehand, so that the Idle expected below must come from the
        // load and not from the constructor.
        read.m_state = CjeLoggerState::Stepping;
        LoadSenser(read, c.bytes);
        EXPECT_EQ(read.m_start.m_block.enabled, 1);
        EXPECT_EQ(read.m_start.m_block.threshold, 2.5);
        EXPECT_TRUE(read.m_control.m_enabled);
        EXPECT_EQ(read.m_prevFactor, c.prevFactor);
        EXPECT_EQ(read.m_factor, c.factor);
        EXPECT_EQ(read.m_skipCount, c.skip);
        EXPECT_EQ(read.m_delayMs, c.delay);
        EXPECT_EQ(read.m_prevTriggerValue, c.trigger);
        EXPECT_EQ(read.GetState(), CjeLoggerState::Idle) << "a stored run is not resumed";
        // Storing writes version 3, so only bytes of that version can come back unchanged.
        if (std::string(c.name) == "3") {
            EXPECT_EQ(StoreSenser(read), v3);
        }
    }
}

} // namespace

} // namespace cje_senser_test
