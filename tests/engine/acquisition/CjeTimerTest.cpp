/*
 * Plays scripted gate events through a real CjeTimer inside a document and checks channels,
 * recorded items, run states and the archive. A test sets quantity and type, starts a run through
 * the document, queues gate changes in FakeFace and calls Tick, on which the timer reads the queue
 * and turns complete cycles into items. The channels then show values worked out from the stored
 * times. Events must be queued before the Tick meant to read them, and their times must not go
 * backwards within a test.
 */
#include "engine/acquisition/CjeTimer.h"

#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/TimingCatalogue.h"
#include "engine/document/channels/CjeChannelTimerBase.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "tests/engine/acquisition/ArchiveBytes.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace cje_timer_test {

namespace {

constexpr std::int64_t kPs = 1000000000000LL;

// The face's gate events as the interface queues them, the control panel's lamps and the
// two dialogs.
class FakeFace : public CjeTimerHost {
public:
    // Queues a change of the gates to `bits` at `seconds` after the first queued event.
    void Gate(int bits, double seconds) {
        // Seconds become whole picoseconds, rounded to the nearest, before the subtraction, so
        // rounding errors do not add up over a long queue.
        const auto at = static_cast<std::int64_t>(seconds * static_cast<double>(kPs) + 0.5);
        // The interface reports the time since the previous event, not a clock time: a change at
        // 2.0 s after one at 0.45 s is queued as 1.55 s. Bit 1 is gate A, bit 2 is gate B, and 3
        // means both are covered.
        events.push_back({bits, at - m_last});
        m_last = at;
    }
    // One passage of a single card through the gates in `bits`.
    void Pass(int bits, double from, double to) {
        Gate(bits, from);
        Gate(0, to);
    }

    bool StartEvents(CjeDoc&) override {
        // Counted before the answer, so a refused start shows up in starts as well.
        ++starts;
        return startAnswer;
    }
    bool ReadEvent(CjeDoc&, std::int32_t& bits, std::int64_t& delta) override {
        if (events.empty()) {
            // A read fails both when no event waits and when the link is gone. The caller tells
            // the two apart by LastResult, so the result has to be set before false is returned.
            lastResult = endResult;
            return false;
        }
        bits = events.front().first;
        delta = events.front().second;
        events.pop_front();
        lastResult = 0;
        return true;
    }
    std::int32_t LastResult() override { return lastResult; }
    bool StopEvents(CjeDoc&) override {
        ++stops;
        return true;
    }
    // Both lamp calls write into one list, so a test can look at the latest state whichever call
    // made it: a swap gives first or second, a plain setting gives some or none.
    void SwapLamps(CjeDoc&, bool waiting) override { lamps.push_back(waiting ? "first" : "second"); }
    void SetLamps(CjeDoc&, bool first, bool second) override {
        lamps.push_back(first || second ? "some" : "none");
    }
    // Edits the parameters if a test supplied some and then gives the prepared answer. The two are
    // independent, so a cancelled dialog can be played with or without edits.
    bool RunParameters(CjeTimerParam& param, const CjeTimerSetup&) override {
        ++parameterDialogs;
        if (editParam)
            param = *editParam;
        return parameterAnswer;
    }

    std::deque<std::pair<std::int32_t, std::int64_t>> events;
    // What a read answers once the queue is empty: 26, no event.
    std::int32_t endResult = 26;
    std::int32_t lastResult = 0;
    int starts = 0, stops = 0, parameterDialogs = 0;
    bool startAnswer = true;
    bool parameterAnswer = true;
    // Borrowed from the test, which must keep the object alive while a run may still open the
    // dialog.
    const CjeTimerParam* editParam = nullptr;
    std::vector<std::string> lamps;

private:
    // Carries on across runs, so times in a second run continue those of the first.
    std::int64_t m_last = 0;
};

// The question is installed as a plain function, which has no object to keep its answer in, so
// answer and counter are globals. The fixture resets both for every test.
bool g_loseData = true;
int g_lossQuestions = 0;
bool ContinueWithoutSaving(CjeDataLossQuestion& question) {
    ++g_lossQuestions;
    question.choice = 1;
    return g_loseData;
}

CjeDocPartCreators TimingCreators() {
    CjeDocPartCreators c = CjeDocPartCreators::StandIns();
    InstallAcquisitionParts(c);
    // Assigned last, so the recording monitor and cursor take effect whatever was installed
    // before.
    c.monitor = [] { return std::make_unique<RecordingMonitor>(); };
    c.cursor = [] { return std::make_unique<RecordingCursor>(); };
    return c;
}

class Timing : public testing::Test {
protected:
    Timing() {
        // The hosts and the timing mode are put in place before the logger is selected and
        // prepared, so that those steps already find them.
        seams.services.loggerHost = &host;
        seams.dialogs.dataLoss = &ContinueWithoutSaving;
        seams.services.timerHost = &face;
        g_loseData = true;
        g_lossQuestions = 0;
        doc.m_mode = CjeDocMode::Timing;
        doc.SelectLogger();
        // EXPECT and not ASSERT, since a constructor cannot use the early return of a fatal
        // assertion.
        EXPECT_TRUE(Timer().PrepareForDocument());
    }
    // An unchecked cast: it holds because the fixture selects the logger in timing mode, and it
    // would be undefined behaviour with any other logger.
    CjeTimer& Timer() { return static_cast<CjeTimer&>(doc.GetTimer()); }
    // The timing channels: result channels by their result kind, the time channel apart.
    std::vector<CjeChannelTimerBase*> Results() {
        // The channels belong to the document and an arrangement change can remove them, so fetch
        // them again after such a change instead of keeping the pointers.
        std::vector<CjeChannelTimerBase*> found;
        for (CjeSOB* object : doc.GetSys()->GetTiming())
            if (!dynamic_cast<CjeChannelTimerTime*>(object))
                found.push_back(dynamic_cast<CjeChannelTimerBase*>(object));
        return found;
    }
    CjeChannelTimerTime* TimeChannel() {
        for (CjeSOB* object : doc.GetSys()->GetTiming())
            if (auto* time = dynamic_cast<CjeChannelTimerTime*>(object))
                return time;
        return nullptr;
    }
    // Takes arguments, so it does not override the SetUp of the test framework; tests call it
    // themselves. Marking the parameters as confirmed keeps a later start from opening the dialog.
    void SetUp(int quantity, int type) {
        CjeTimer& timer = Timer();
        timer.m_setup.m_quantity = quantity;
        timer.m_setup.m_type = type;
        timer.m_setup.m_paramsUnconfirmed = false;
        ASSERT_TRUE(timer.ConfigureChannels(false));
    }
    // Moves the clock on by hand before the document's tick, so no test waits for real time. One
    // call reads everything queued, for example all six gate changes of the run from A to B.
    void Tick() {
        HandClock::now += 5;
        doc.Tick();
    }

    CjeEngineGlobal global;
    HandClock clock;
    Boxes boxes;
    RecordingHost host;
    FakeFace face;
    // Declared before the document, which is built from its services and dialogs. Members are
    // destroyed in reverse order, so the document goes first while hosts, clock and seams still
    // exist.
    DocDouble seams{TimingCreators()};
    CjeDoc doc{seams.services, seams.dialogs};
};

} // namespace

TEST_F(Timing, ChannelsFollowTheGateArrangement) {
    struct Case {
        int type;
        std::vector<int> resultKinds;
        const char16_t* timeLabel; // null: no time channel
    };
    // One document through every arrangement: channels no longer needed go, new ones come.
    for (const Case& c : {Case{kTimingAtAThenB, {1, 2}, u"Time from A to B"},
                          Case{kTimingSequenceAtA, {1}, u"Elapsed time"}, Case{kTimingAtA, {1}, nullptr},
                          Case{kTimingFromAToB, {3}, nullptr}, Case{kTimingAtAOrB, {1, 2}, nullptr}}) {
        SCOPED_TRACE(c.type);
        SetUp(kTimingSpeed, c.type);
        std::vector<int> kinds;
        for (CjeChannelTimerBase* channel : Results())
            kinds.push_back(channel->m_resultKind);
        // Compares the order as well as the kinds, since tests pick channels by position.
        EXPECT_EQ(kinds, c.resultKinds);
        CjeChannelTimerTime* time = TimeChannel();
        // Stops the test if a time channel exists where none is expected, because the label
        // comparison further down would then be given a null pointer.
        ASSERT_EQ(time != nullptr, c.timeLabel != nullptr);
        if (!time)
            continue;
        CxxTString label, without, units, factor;
        time->GetAxisLabels(label, without, units, factor);
        EXPECT_EQ(label, c.timeLabel);
    }
}

TEST_F(Timing, ARunRecordsEveryPassageAndSetUpChangesRecomputeTheStoredTimes) {
    SetUp(kTimingSpeed, kTimingFromAToB);
    // With 10 cm between the gates, 0.4 s gives 0.1 / 0.4 = 0.25 m/s and 0.2 s gives 0.5 m/s. The
    // mass of 2 kg at B later turns these into momenta of 0.5 and 1.
    Timer().m_setup.m_param.m_distanceAB = 10.0;
    Timer().m_setup.m_param.m_massB = 2.0;
    doc.Start();
    ASSERT_EQ(Timer().GetState(), CjeLoggerState::Running);
    EXPECT_TRUE(global.IsFast());
    EXPECT_EQ(face.starts, 1);
    // A then B 0.4 s apart, twice; the gate changes between count for nothing.
    face.Gate(1, 0.0);
    face.Gate(0, 0.05);
    face.Gate(2, 0.4);
    face.Gate(0, 0.45);
    face.Gate(1, 2.0);
    // B is covered while A still is. The new bit alone ends the cycle; A does not have to clear
    // first.
    face.Gate(3, 2.2);
    Tick();
    EXPECT_EQ(doc.GetItemsRecorded(), 2);
    CjeChannelTimerBase* speed = Results().at(0);
    EXPECT_EQ(speed->GetName(), u"Speed AB");
    EXPECT_NEAR(speed->GetValue(0), 0.25, 1e-12);
    EXPECT_NEAR(speed->GetValue(1), 0.5, 1e-12);
    doc.Stop();
    EXPECT_EQ(Timer().GetState(), CjeLoggerState::Idle);
    EXPECT_EQ(face.stops, 1);
    EXPECT_FALSE(global.IsFast());

    // The quantity changes: every item stays and shows the new quantity of its stored times.
    Timer().ChangeSetting(kTimingMomentum);
    EXPECT_EQ(doc.GetItemsRecorded(), 2);
    EXPECT_EQ(speed->GetName(), u"Momentum AB");
    EXPECT_NEAR(speed->GetValue(0), 0.5, 1e-12);
    EXPECT_NEAR(speed->GetValue(1), 1.0, 1e-12);

    // Units alone: the same channel keeps its kind and shows the new unit.
    Timer().ChangeSetting(kTimingSpeed);
    // Edits a copy and hands it to EditUnits, so that the timer itself passes the new unit on to
    // its channels.
    CjeTimerBases bases = Timer().m_setup.m_bases;
    bases.m_bases[kTimingSpeed].m_unit = TimingCatalogue::Get().Find(kTimingSpeed)->units[0];
    EXPECT_TRUE(Timer().EditUnits(&bases));
    ASSERT_EQ(Results().size(), 1u);
    // Same pointer as before the run: a change of quantity or unit keeps the channel object, so
    // whatever refers to it stays valid.
    EXPECT_EQ(Results()[0], speed);
    EXPECT_EQ(speed->m_resultKind, kResultAToB);
    EXPECT_EQ(speed->GetUnits(), u"cm/s");
    EXPECT_NEAR(speed->GetValue(0), 25.0, 1e-9);
}

TEST_F(Timing, ASingleRunRecordsOneCycleUntilStepArmsItAgain) {
    SetUp(kTimingTime, kTimingAtA);
    doc.Step();
    ASSERT_EQ(Timer().GetState(), CjeLoggerState::Stepping);
    face.Pass(1, 0.0, 0.1);
    // Queued together with the first passage, but the first one disarms recording, so this one
    // leaves no item even though both are read in the same tick.
    face.Pass(1, 1.0, 1.2);
    Tick();
    EXPECT_EQ(doc.GetItemsRecorded(), 1);
    EXPECT_FALSE(Timer().m_recordArmed);
    EXPECT_EQ(face.lamps.back(), "none");
    // The run is still in its stepping state. Another step may arm it again, but a continuous
    // start is not allowed from here.
    EXPECT_TRUE(Timer().CanStep());
    EXPECT_FALSE(Timer().CanStart());

    doc.Step();
    EXPECT_EQ(Timer().GetState(), CjeLoggerState::Stepping);
    // After the second step this passage becomes item 1, 2.3 - 2.0 = 0.3 s, and the one following
    // it is ignored again.
    face.Pass(1, 2.0, 2.3);
    face.Pass(1, 3.0, 3.4);
    Tick();
    EXPECT_EQ(doc.GetItemsRecorded(), 2);
    EXPECT_NEAR(Results().at(0)->GetValue(1), 0.3, 1e-12);

    // Test shows values and records nothing.
    doc.Stop();
    doc.Test();
    ASSERT_EQ(Timer().GetState(), CjeLoggerState::Testing);
    face.Pass(1, 5.0, 5.1);
    Tick();
    // The two items of the single run are no longer counted either, while the current values still
    // follow the passage: 5.1 - 5.0 = 0.1 s.
    EXPECT_EQ(doc.GetItemsRecorded(), 0);
    EXPECT_NEAR(Timer().m_values.GetValue(kResultGateA, kTimingTime), 0.1, 1e-12);
}

TEST_F(Timing, AnArrangementChangeAsksBeforeTheDataGoes) {
    SetUp(kTimingTime, kTimingAtA);
    doc.Start();
    face.Pass(1, 0.0, 0.1);
    Tick();
    doc.Stop();
    ASSERT_EQ(doc.GetItemsRecorded(), 1);

    // A refusal must leave type, items and channels exactly as they were, so the question has to
    // come before any of them is touched.
    g_loseData = false;
    Timer().SetSetupType(kTimingAtAThenB);
    EXPECT_EQ(g_lossQuestions, 1);
    EXPECT_EQ(Timer().m_setup.m_type, kTimingAtA);
    EXPECT_EQ(doc.GetItemsRecorded(), 1);
    EXPECT_EQ(Results().size(), 1u);

    g_loseData = true;
    Timer().SetSetupType(kTimingAtAThenB);
    EXPECT_EQ(Timer().m_setup.m_type, kTimingAtAThenB);
    EXPECT_EQ(doc.GetItemsRecorded(), 0);
    EXPECT_EQ(Results().size(), 2u);
    EXPECT_NE(TimeChannel(), nullptr);

    // Outside timing mode the arrangement stays.
    doc.m_mode = CjeDocMode::Modelling;
    Timer().SetSetupType(kTimingAtA);
    EXPECT_EQ(Timer().m_setup.m_type, kTimingAtAThenB);
}

TEST_F(Timing, ParametersAreAskedForOnlyWhenTheMeasurementNeedsThem) {
    Timer().m_setup.m_paramsUnconfirmed = true;
    // The quantity is still time, which needs no card length or mass. The call therefore succeeds
    // without a dialog although the parameters are unconfirmed.
    EXPECT_TRUE(Timer().ApplyParameters());
    EXPECT_EQ(face.parameterDialogs, 0);

    Timer().ChangeSetting(kTimingSpeed);
    face.parameterAnswer = false;
    doc.Start();
    EXPECT_EQ(face.parameterDialogs, 1);
    EXPECT_EQ(Timer().GetState(), CjeLoggerState::Idle);
    // The dialog comes before the interface is started, so cancelling it leaves nothing to stop.
    EXPECT_EQ(face.starts, 0);

    CjeTimerParam card;
    card.m_cardLength = 2.0;
    face.editParam = &card;
    face.parameterAnswer = true;
    doc.Start();
    EXPECT_EQ(Timer().GetState(), CjeLoggerState::Running);
    EXPECT_FALSE(Timer().m_setup.m_paramsUnconfirmed);
    EXPECT_EQ(Timer().m_setup.m_param.m_cardLength, 2.0);
    doc.Stop();
}

TEST_F(Timing, DeletingAnItemDuringAnAThenBRunStartsThePairAgain) {
    SetUp(kTimingTime, kTimingAtAThenB);
    doc.Start();
    face.Pass(1, 0.0, 0.1);
    face.Pass(2, 0.5, 0.6);
    // The next pair has had its A passage when the first item goes.
    face.Pass(1, 1.0, 1.1);
    Tick();
    ASSERT_EQ(doc.GetItemsRecorded(), 1);
    doc.DeleteItem(0);
    // Deleting drops the half-finished pair along with the item. Otherwise the A passage at 1.0 s
    // would be joined to the B passage at 1.5 s.
    EXPECT_TRUE(Timer().m_processor.m_waiting);
    // B alone no longer completes a pair; the next A starts a new one.
    face.Pass(2, 1.5, 1.6);
    face.Pass(1, 2.0, 2.2);
    face.Pass(2, 3.0, 3.1);
    Tick();
    ASSERT_EQ(doc.GetItemsRecorded(), 1);
    EXPECT_NEAR(Timer().GetResultValue(kResultGateA, 0), 0.2, 1e-12);
    // The time between gates runs from the middle of one passage to the middle of the other: 3.05
    // - 2.1 = 0.95 s. The value at gate A is the length of its own passage, 2.2 - 2.0 = 0.2 s.
    EXPECT_NEAR(Timer().GetResultTime(kResultAToB, 0), 0.95, 1e-12);
    EXPECT_NEAR(TimeChannel()->GetValue(0), 0.95, 1e-12);
    doc.Stop();
}

// A run ends through the interface when its own mode is about to be left and when the mode or
// the document changed (reset alone, the interface went on reporting gate events nobody read),
// and goes on through another mode's change and any other hint.
TEST_F(Timing, ModeAndDocumentHintsEndARunOrLeaveItGoing) {
    SetUp(kTimingTime, kTimingAtA);
    struct Case {
        const char* what;
        CjeHint hint;
        CjeDocMode modeWhenHeard;
        bool running;
        int faceStops;
    };
    for (const Case& c : {Case{"another mode changing", CjeHint::ModeChanging, CjeDocMode::Sensing, true, 0},
                          Case{"its own mode changing", CjeHint::ModeChanging, CjeDocMode::Timing, false, 1},
                          Case{"the mode changed", CjeHint::ModeChanged, CjeDocMode::Timing, false, 1},
                          Case{"the document modified", CjeHint::Modified, CjeDocMode::Timing, false, 1},
                          Case{"an idle tick", CjeHint::IdleTick, CjeDocMode::Timing, true, 0}}) {
        SCOPED_TRACE(c.what);
        doc.m_mode = CjeDocMode::Timing;
        // A case that leaves the run going hands it to the next one; a new start is needed only
        // after a case that ended it.
        if (Timer().GetState() == CjeLoggerState::Idle)
            doc.Start();
        ASSERT_EQ(Timer().GetState(), CjeLoggerState::Running);
        // The stop counter grows over the whole table, so each case compares against its own
        // starting point.
        const int stopsBefore = face.stops;
        // The timer compares its own mode with the document's mode at the moment it hears the
        // hint, so this must be set before OnUpdate.
        doc.m_mode = c.modeWhenHeard;
        Timer().OnUpdate({c.hint});
        EXPECT_EQ(Timer().GetState() == CjeLoggerState::Running, c.running);
        EXPECT_EQ(face.stops - stopsBefore, c.faceStops);
    }
    doc.m_mode = CjeDocMode::Timing;
    doc.Stop();
}

TEST_F(Timing, ALostLinkStopsTheRunAndKeepsTheItems) {
    SetUp(kTimingTime, kTimingAtA);
    doc.Start();
    face.Pass(1, 0.0, 0.1);
    // The queue is emptied before this result is seen, so the passage ahead of it is still
    // recorded. Unlike 26, which just means that no event waits, it ends the run.
    face.endResult = 0x8000 | 6;
    Tick();
    EXPECT_EQ(Timer().GetState(), CjeLoggerState::Idle);
    // The interface is told to stop even though the link is gone.
    EXPECT_EQ(face.stops, 1);
    EXPECT_EQ(doc.GetItemsRecorded(), 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"The link to the interface has been lost.");

    // A start the interface refuses leaves the logger idle.
    face.startAnswer = false;
    // The earlier run left its link error here; clearing it makes the refused start the only thing
    // that goes wrong.
    face.lastResult = 0;
    doc.Start();
    EXPECT_EQ(Timer().GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(global.IsFast());
}

TEST(TimerArchive, CurrentAndFirstVersionsRead) {
    CjeEngineGlobal global;
    CjeTimer stored;
    stored.m_setup.m_quantity = kTimingSpeed;
    CjeTimerDatum datum;
    datum.m_resultA.Init(kResultGateA);
    stored.m_data.SetDatum(0, datum);
    stored.m_recordArmed = true;
    CjeTimer back;
    RoundTrip([&](CxxArchive& ar) { stored.Serialize(ar); }, [&](CxxArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_setup.m_quantity, kTimingSpeed);
    EXPECT_EQ(back.m_data.m_recordedCount, 1);
    EXPECT_TRUE(back.m_recordArmed);
    EXPECT_EQ(back.GetState(), CjeLoggerState::Idle);

    // The first version kept the raw events between the data and the current datum.
    CjeTimer first;
    RoundTrip(
        [&](CxxArchive& ar) {
            WriteClassHeader(ar, "CjeTimer", 1);
            // Calls the base class version by name, since a plain Serialize would write the whole
            // timer in its current layout.
            stored.CjeLogger::Serialize(ar);
            stored.m_setup.Serialize(ar);
            stored.m_data.Serialize(ar);
            CjeTimerEventData events;
            // Three events and not none, so the reader has to step over real bytes to reach the
            // datum, the values and the flag behind them. The events themselves are dropped after
            // reading.
            events.resize(3);
            events.Serialize(ar);
            stored.m_datum.Serialize(ar);
            stored.m_values.Serialize(ar);
            ar.WriteBool(true);
        },
        [&](CxxArchive& ar) { first.Serialize(ar); });
    EXPECT_TRUE(first.m_eventData.empty());
    EXPECT_EQ(first.m_data.size(), 1u);
    EXPECT_TRUE(first.m_recordArmed);
}

} // namespace cje_timer_test
