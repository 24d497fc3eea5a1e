/*
 * Replays stored items through the logger against a clock moved by hand, and checks the logger's
 * stored form in four versions. StartReplay asks the members of the evaluation list how many items
 * they hold, and each document tick then replays the items due by the clock. In the fixture 100
 * items last 5000 ms, so one item takes 50 ms. Doubles for the host, the monitor and the dialogs
 * record what the logger asks of them or refuse it. The archive test builds its streams byte by
 * byte from the head of a freshly stored logger.
 */
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLogger.h"

#include "core/CxxArchiveMem.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace cje_logger_test {

namespace {

// A member of the evaluation list with a chosen number of stored items; each replayed item
// may cost clock time.
class StoredData : public TestSOB {
public:
    bool PrepareReplay(int, int& length) override {
        // A refusal here makes StartReplay fail and leaves nothing armed.
        if (!answer)
            return false;
        // The length only ever grows, so with several members in the list the one with the most
        // items decides how long the replay is.
        length = std::max(length, items);
        return true;
    }
    void ReplayItem(int item) override {
        replayed.push_back(item);
        // The work itself moves the clock on, which lets a test see a tick run into its time
        // limit.
        HandClock::now += costMs;
    }
    int items = 100;
    DWORD costMs = 0;
    bool answer = true;
    std::vector<int> replayed;
};

// The logger is the real one, while the monitor and the cursor are recording doubles. The casts in
// the fixture rely on exactly these types.
CjeDocPartCreators ReplayCreators() {
    CjeDocPartCreators c = CjeDocPartCreators::StandIns();
    c.senser = [] { return std::make_unique<CjeLogger>(); };
    c.monitor = [] { return std::make_unique<RecordingMonitor>(); };
    c.cursor = [] { return std::make_unique<RecordingCursor>(); };
    return c;
}

int g_lossQuestions = 0;
// Agrees to losing the data and counts how often it was asked. The count is global because the
// dialog is a plain function, so the fixture resets it for each test.
bool LossDialog(CjeDataLossQuestion& question) {
    ++g_lossQuestions;
    question.choice = 1;
    return true;
}

class Replay : public testing::Test {
protected:
    Replay() {
        seams.services.loggerHost = &host;
        // The mode comes before SelectLogger because it decides which logger becomes the active
        // one; the cast in Logger() is right only for the sensing mode.
        doc.m_mode = CjeDocMode::Sensing;
        doc.SelectLogger();
        doc.GetSys()->GetEvaluation().Append(&data);
        seams.dialogs.dataLoss = &LossDialog;
        g_lossQuestions = 0;
    }
    // The evaluation list refers to a member of this fixture, so it is taken out while both still
    // exist.
    ~Replay() override { doc.GetSys()->GetEvaluation().Remove(&data); }
    CjeLogger& Logger() { return static_cast<CjeLogger&>(*doc.GetActiveLogger()); }
    RecordingMonitor& Monitor() { return static_cast<RecordingMonitor&>(doc.GetMonitor()); }
    // Ticks the document at each of the clock times.
    void TickAt(std::initializer_list<DWORD> times) {
        for (DWORD t : times) {
            HandClock::now = start + t;
            doc.Tick();
        }
    }
    // Items the clock says are due t ms after the start of a 5000 ms replay of 100 items.
    static int DueAt(DWORD t) { return std::min(100, static_cast<int>(std::ceil(t / 50.0))); }

    CjeEngineGlobal global;
    HandClock clock;
    Boxes boxes;
    RecordingHost host;
    FactoryDoubles factory;
    StoredData data;
    DocDouble seams{ReplayCreators()};
    // The document is built from references into seams, so seams has to be declared before it;
    // members are built in the order of their declaration.
    CjeDoc doc{seams.services, seams.dialogs};
    DWORD start = 1000;
};

TEST_F(Replay, ItemsFollowTheClockWhateverTheTicks) {
    struct Case {
        const char* name;
        std::vector<DWORD> ticks; // ms after the start
    };
    std::vector<Case> cases = {
        {"5 ms", {}}, {"100 ms", {}}, {"irregular", {3, 17, 18, 260, 261, 640, 999, 1000}}};
    for (DWORD t = 5; t <= 1000; t += 5)
        cases[0].ticks.push_back(t);
    for (DWORD t = 100; t <= 1000; t += 100)
        cases[1].ticks.push_back(t);
    // Timer ticks 5 % early: every 95 ms, then the tick at one second.
    Case early{"5 % early", {}};
    for (DWORD t = 95; t < 1000; t += 95)
        early.ticks.push_back(t);
    early.ticks.push_back(1000);
    cases.push_back(early);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has left the clock a second further on, so each case sets it back before
        // its replay starts.
        HandClock::now = start;
        ASSERT_TRUE(Logger().StartReplay());
        EXPECT_EQ(Logger().m_replayTotal, 100);
        EXPECT_TRUE(global.IsFast());
        for (DWORD t : c.ticks) {
            HandClock::now = start + t;
            doc.Tick();
            // Checked after each tick and not just at the end. The count due is rounded up: at 3
            // ms the first item is already due, at 260 ms 260 / 50 = 5.2 makes 6, and at 1000 ms
            // it is 20.
            ASSERT_EQ(Logger().m_itemsDone, DueAt(t)) << "at " << t << " ms";
        }
        EXPECT_EQ(Logger().m_itemsDone, 20);
        doc.Stop();
        EXPECT_EQ(Logger().GetState(), CjeLoggerState::Idle);
        EXPECT_FALSE(global.IsFast());
    }
}

TEST_F(Replay, AnotherDocumentMadeDuringARunKeepsTheFastTick) {
    ASSERT_TRUE(Logger().StartReplay());
    ASSERT_TRUE(global.IsFast());
    {
        // The other document lives in a scope of its own, so both its making and its end have
        // passed before the fast tick is checked again.
        CjeDoc other{seams.services, seams.dialogs};
        other.UpdateAllViews(nullptr, CjeHint::Modified, nullptr);
    }
    EXPECT_TRUE(global.IsFast());
    doc.Stop();
    EXPECT_FALSE(global.IsFast());
}

TEST_F(Replay, ALateTickCatchesUpButWorksAtMostTenMilliseconds) {
    HandClock::now = start;
    ASSERT_TRUE(Logger().StartReplay());
    data.costMs = 1;
    TickAt({800});
    EXPECT_EQ(Logger().m_itemsDone, 10) << "16 were due, the tick stopped after 10 ms";
    // Ten items at 1 ms each carried the clock from 800 to 810 ms, where the tick gave up the
    // rest.
    EXPECT_EQ(HandClock::now, start + 810);
    // The following ticks take up the rest, again 10 ms at most each.
    TickAt({815});
    // At 815 ms, 815 / 50 = 16.3 makes 17 items due. Seven are left to do, and they fit within the
    // 10 ms.
    EXPECT_EQ(Logger().m_itemsDone, 17);
    data.costMs = 0;
    TickAt({1000});
    EXPECT_EQ(Logger().m_itemsDone, 20);
    EXPECT_EQ(data.replayed.front(), 0);
    EXPECT_EQ(data.replayed.back(), 19);
}

TEST_F(Replay, NothingStoredStopsAtTheFirstTickAndStartReplaysAgainWithoutTheQuestion) {
    // A replay of no items still starts and is ended by its first tick. It stays armed, so the
    // next Start goes straight to a replay.
    data.items = 0;
    doc.m_hasData = true;
    doc.m_modified = true;
    HandClock::now = start;
    ASSERT_TRUE(Logger().StartReplay());
    EXPECT_EQ(g_lossQuestions, 1) << "the document held unsaved data and nothing was armed";
    EXPECT_TRUE(Logger().IsStopEnabled());
    TickAt({5});
    EXPECT_EQ(Logger().GetState(), CjeLoggerState::Idle);
    EXPECT_TRUE(Logger().IsReplayArmed()) << "the next Start replays again";
    EXPECT_FALSE(Logger().IsStopEnabled());
    EXPECT_FALSE(host.shown);

    data.items = 30;
    HandClock::now = start + 100;
    doc.Start();
    EXPECT_EQ(g_lossQuestions, 1);
    EXPECT_EQ(host.events[host.events.size() - 2], "duration armed");
    // The second run began at 100 ms, so its 5000 ms end here. The items cost no time, and one
    // tick can therefore replay all 30.
    TickAt({100 + 5000});
    EXPECT_EQ(Logger().m_itemsDone, 30);
    EXPECT_EQ(Logger().GetState(), CjeLoggerState::Idle);
    doc.Start();
    TickAt({100 + 5000 + 5000});
    // Two runs of 30 items each; index 30 is the first item of the second run.
    EXPECT_EQ(data.replayed.size(), 60u);
    EXPECT_EQ(data.replayed[30], 0) << "the second run starts again at the first item";
    EXPECT_EQ(g_lossQuestions, 1);
}

TEST_F(Replay, CancellingTheDurationStartsANewDocumentAndTheStartFails) {
    host.durationAnswer = false;
    EXPECT_FALSE(Logger().StartReplay());
    // Cancelling does not act at once: it posts one command to the host, and the start reports
    // failure.
    EXPECT_EQ(host.posted, std::vector<int>{57600});
    EXPECT_EQ(Logger().GetState(), CjeLoggerState::Idle);
    EXPECT_FALSE(Logger().IsStopEnabled());
    EXPECT_FALSE(global.IsFast());
}

TEST_F(Replay, RefusalsAndFailuresStopWithNotEnoughMemory) {
    data.answer = false;
    EXPECT_FALSE(Logger().StartReplay());
    EXPECT_FALSE(Logger().IsReplayArmed());
    data.answer = true;
    // The members now agree, so this second failure comes from the monitor. Each of the two
    // failures shows its own message box.
    Monitor().refuse = true;
    EXPECT_FALSE(Logger().StartReplay());
    EXPECT_EQ(Logger().GetState(), CjeLoggerState::Idle);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Not enough memory", u"Not enough memory"}));

    // A document whose data the user keeps is not replayed into.
    Monitor().refuse = false;
    // An armed replay starts without the question about unsaved data. It is cancelled first so
    // that the question is asked and can be refused.
    Logger().CancelReplay();
    doc.m_hasData = true;
    seams.dialogs.dataLoss = [](CjeDataLossQuestion&) { return false; };
    EXPECT_FALSE(Logger().StartReplay());
    EXPECT_FALSE(Logger().IsReplayArmed());
}

TEST_F(Replay, StopIsEnabledExactlyWhileRunningAndReplayLeavesTheDocumentFlagsAlone) {
    EXPECT_FALSE(Logger().IsStopEnabled());
    HandClock::now = start;
    ASSERT_TRUE(Logger().StartReplay());
    EXPECT_TRUE(Logger().IsStopEnabled());
    // The flags are cleared after the start, so that if they were set later it could only be the
    // ticks that did it.
    doc.m_hasData = false;
    doc.m_modified = false;
    EXPECT_TRUE(host.shown);
    EXPECT_EQ(Monitor().calls.back(), "analysis 1 0 100");
    TickAt({2500});
    // 2500 / 50 makes 50 items. The host is given indices, so the position is 49 and the upper end
    // 99 for 100 items.
    EXPECT_EQ(Logger().m_itemsDone, 50);
    EXPECT_EQ(host.lastPos, 49);
    EXPECT_EQ(host.lastHigh, 99);
    EXPECT_FALSE(doc.HasData());
    EXPECT_FALSE(doc.IsModified());
    doc.Stop();
    EXPECT_FALSE(Logger().IsStopEnabled());
    EXPECT_FALSE(host.shown);
    EXPECT_TRUE(Logger().CancelReplay());
    EXPECT_FALSE(Logger().CancelReplay()) << "nothing armed any more";
    EXPECT_FALSE(Logger().IsReplayArmed());
}

TEST_F(Replay, StatusTextsFollowTheReplay) {
    CxxTString text;
    EXPECT_EQ(Logger().GetStateText(text), 1);
    EXPECT_EQ(text, u"Ready");
    EXPECT_EQ(Logger().GetActivityText(text), 0);
    EXPECT_EQ(text, u"Logging");
    EXPECT_EQ(Logger().GetControlText(text), 0);
    EXPECT_EQ(text, u"Output");
    ASSERT_TRUE(Logger().StartReplay());
    EXPECT_EQ(Logger().GetActivityText(text), 2);
    EXPECT_EQ(text, u"V. Logging");
    EXPECT_EQ(Logger().GetStateText(text), 0);
    // The phase is set by hand because this replay does not enter the delay by itself. It goes
    // back to 0 before Stop, so that the run ends from its usual state.
    Logger().m_phase = 3;
    EXPECT_EQ(Logger().GetStateText(text), 1);
    EXPECT_EQ(text, u"Delay");
    Logger().m_phase = 0;
    doc.Stop();
    EXPECT_EQ(Logger().GetActivityText(text), 0);
    EXPECT_EQ(Logger().GetStateText(text), 1);
    EXPECT_EQ(text, u"Ready");
}

// --- stored form ----------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

Bytes Store(CjeLogger& logger) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    logger.Serialize(ar);
    return Bytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

void Load(CjeLogger& logger, const Bytes& bytes) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ar.RawWrite(bytes.data(), 1, bytes.size());
    ar.m_storing = false;
    ar.Seek(0);
    logger.Serialize(ar);
}

// Writes the low byte first, so 7 becomes the bytes 7, 0, 0, 0.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(LoggerArchive, VersionsReadTheirFlagOrders) {
    CjeEngineGlobal global;
    CjeLogger blank;
    // A blank logger supplies everything that comes before the logger's own fields. Cutting 8 + 15
    // + 16 = 39 bytes leaves just that head for the streams below.
    Bytes head = Store(blank);
    // The fields of version 4 end the stored form: 2 ints, 15 flags, 4 ints.
    head.resize(head.size() - (8 + 15 + 16));
    ASSERT_EQ(head[0], 4) << "the stored form starts with its version";

    auto stream = [&](int version, std::initializer_list<std::uint8_t> flags) {
        Bytes b = head;
        b[0] = static_cast<std::uint8_t>(version);
        // The two ints are the state, where 1 reads back as running, and the phase. After the
        // flags come 7, 8, 9 and 10 for the items done, the tick offset, the start tick and the
        // last item's tick, all different so that a swap would show.
        Put32(b, 1);
        Put32(b, 3);
        b.insert(b.end(), flags);
        for (std::uint32_t v : {7u, 8u, 9u, 10u})
            Put32(b, v);
        return b;
    };
    // Flags named in the order of the fields: 16 17 18 ... 24, stop, 26, 27, 28, 29, 30.
    using Flags = std::vector<bool>;
    struct Case {
        int version;
        Bytes bytes;
        Flags expected;
    };
    // The bytes are in stored order and the expected flags in field order. In version 3 the stored
    // 1, 0, 0, 1 stand for 18, 19, 16, 17 and so read as 0, 1, 1, 0. Flags 28 and 27 are stored
    // the other way round in each version.
    const Case cases[] = {
        // 16 17 18 19 20 21 22 23 24 stop 26 28 27 29 30 as stored
        {4, stream(4, {1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0}),
         Flags{1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0}},
        // 18 19 16 17 20 21 22 23 24 stop 26 28 27 29 30 as stored
        {3, stream(3, {1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1}),
         Flags{0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1}},
        {2, stream(2, {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         Flags{1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 16 17 stop 26 28 27 29 30 as stored; 18-24 cleared
        {1, stream(1, {1, 1, 0, 1, 1, 0, 0, 1}), Flags{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CjeLogger logger;
        // Version 1 stores neither of these two flags, so they are set beforehand to show that
        // loading clears them and does not just leave them alone.
        logger.m_flag20 = logger.m_flag22 = true; // whatever a version does not store is cleared
        Load(logger, c.bytes);
        const Flags read{logger.m_flag16, logger.m_flag17,      logger.m_flag18, logger.m_flag19,
                         logger.m_flag20, logger.m_flag21,      logger.m_flag22, logger.m_flag23,
                         logger.m_flag24, logger.m_stopEnabled, logger.m_flag26, logger.m_flag27,
                         logger.m_flag28, logger.m_flag29,      logger.m_flag30};
        EXPECT_EQ(read, c.expected);
        EXPECT_EQ(logger.GetState(), CjeLoggerState::Running);
        EXPECT_EQ(logger.m_phase, 3);
        EXPECT_EQ(logger.m_itemsDone, 7);
        EXPECT_EQ(logger.m_tickOffset, 8);
        EXPECT_EQ(logger.m_startTick, 9u);
        EXPECT_EQ(logger.m_lastItemTick, 10u);
        // Storing writes version 4 whatever was read, so only that stream can come back byte for
        // byte.
        if (c.version == 4) {
            EXPECT_EQ(Store(logger), c.bytes) << "version 4 is written as it is read";
        }
    }
}

} // namespace

} // namespace cje_logger_test
