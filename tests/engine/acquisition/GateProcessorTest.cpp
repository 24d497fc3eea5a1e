/*
 * Feeds scripted gate events to a GateProcessor and checks the results and flags it leaves after
 * each one. The event sequences form a table: RunCase turns absolute times in seconds into
 * picosecond steps, calls Feed once per event and matches each new result against the next
 * expected outcome, in order. Two further tests call Feed by hand to follow the waiting flags and
 * to drop a half-finished pair. Configure comes before the first Feed, and results are read
 * straight after the Feed that gave them.
 */
#include "engine/acquisition/GateProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace gate_processor_test {

namespace {

constexpr std::int64_t kPs = 1000000000000LL;

// Adding 0.5 before the cast rounds to the nearest picosecond instead of truncating, so 0.1 s
// gives exactly 100000000000. This holds for times of zero or more, which is what the tests use.
std::int64_t Ps(double seconds) {
    return static_cast<std::int64_t>(seconds * static_cast<double>(kPs) + 0.5);
}

// One gate event: the gate states after it (bit 0 A, bit 1 B) at a time since the first.
struct Edge {
    int bits;
    double at;
};

// What the processor said about one event that gave a new result.
struct Outcome {
    int event; // index of the event
    // A new result need not complete a record: in the pair mode, A's passage alone gives a result
    // with both of these false.
    bool record, cycle;
    int kindA;
    double eventA, intervalA;
    // Zero means that nothing is checked for gate B at this event.
    int kindB = 0;
    double eventB = 0, intervalB = 0;
    // These are compared for every outcome, so the zero defaults assert that a single card leaves
    // the block times and the centre interval at zero.
    double firstBlock = 0, secondBlock = 0, centres = 0;
};

struct Case {
    const char* what;
    int mode;
    bool doubleCard;
    std::vector<Edge> edges;
    std::vector<Outcome> outcomes;
    int sequenceLength = 10;
};

// Plays one case through a fresh processor, so no state carries over from one case to the next.
void RunCase(const Case& c) {
    SCOPED_TRACE(c.what);
    GateProcessor processor;
    processor.Configure(c.mode, c.doubleCard, c.sequenceLength);
    std::size_t next = 0;
    std::int64_t last = 0;
    for (std::size_t i = 0; i < c.edges.size(); ++i) {
        const std::int64_t at = Ps(c.edges[i].at);
        // Feed wants the time since the previous event. Subtracting rounded absolute times keeps
        // rounding errors from adding up over a long sequence.
        const bool fresh = processor.Feed(c.edges[i].bits, at - last);
        last = at;
        if (!fresh) {
            EXPECT_FALSE(processor.m_recordReady) << "event " << i;
            continue;
        }
        // Guards the index below. On failure it leaves only this function, so the caller's loop
        // still runs the remaining cases.
        ASSERT_LT(next, c.outcomes.size()) << "unexpected result at event " << i;
        const Outcome& o = c.outcomes[next++];
        EXPECT_EQ(static_cast<int>(i), o.event);
        EXPECT_EQ(processor.m_recordReady, o.record) << "event " << i;
        EXPECT_EQ(processor.m_cycleDone, o.cycle) << "event " << i;
        EXPECT_EQ(processor.m_resultA.m_kind, o.kindA) << "event " << i;
        EXPECT_NEAR(processor.m_resultA.m_eventTime.GetSeconds(), o.eventA, 1e-12) << "event " << i;
        EXPECT_NEAR(processor.m_resultA.m_interval.GetSeconds(), o.intervalA, 1e-12) << "event " << i;
        EXPECT_NEAR(processor.m_resultA.m_firstBlock.GetSeconds(), o.firstBlock, 1e-12) << "event " << i;
        EXPECT_NEAR(processor.m_resultA.m_secondBlock.GetSeconds(), o.secondBlock, 1e-12) << "event " << i;
        EXPECT_NEAR(processor.m_resultA.m_centreInterval.GetSeconds(), o.centres, 1e-12) << "event " << i;
        if (o.kindB) {
            EXPECT_EQ(processor.m_resultB.m_kind, o.kindB) << "event " << i;
            EXPECT_NEAR(processor.m_resultB.m_eventTime.GetSeconds(), o.eventB, 1e-12) << "event " << i;
            EXPECT_NEAR(processor.m_resultB.m_interval.GetSeconds(), o.intervalB, 1e-12) << "event " << i;
        }
    }
    // Catches expected outcomes that never came, which the loop alone would pass over.
    EXPECT_EQ(next, c.outcomes.size());
}

// Passage i blocks gate A from 0.1 * i to 0.1 * i + 0.02, so its two events have the indexes 2 * i
// and 2 * i + 1.
std::vector<Edge> TenPassages() {
    std::vector<Edge> edges;
    for (int i = 0; i < 10; ++i) {
        edges.push_back({1, 0.1 * i});
        edges.push_back({0, 0.1 * i + 0.02});
    }
    return edges;
}

// Each result comes with the clearing edge. For i = 3 that is event 7: blocked from 0.30 to 0.32,
// so the event time is 0.31 and the interval 0.02. The times keep growing because one clock spans
// the whole sequence.
std::vector<Outcome> TenResults() {
    std::vector<Outcome> outcomes;
    for (int i = 0; i < 10; ++i)
        outcomes.push_back({2 * i + 1, true, i == 9, kResultGateA, 0.1 * i + 0.01, 0.02});
    return outcomes;
}

} // namespace

TEST(GateProcessor, EventSequences) {
    // Event times count from the edge that started the clock, and lie midway between the first and
    // last edge used. In the first case the gate is blocked from 0 to 0.05, giving 0.025 and 0.05;
    // the second passage, 1.0 to 1.03, gives 0.015, not 1.015. The double card at A has blocks of
    // 0.02 and 0.01, so the interval is their mean, 0.015; the centres at 0.01 and 0.105 are 0.095
    // apart, and the event time is half of 0.11.
    const Case cases[] = {
        {"at A, single card: an event that changes no gate adds no edge, and the next passage "
         "starts the clock at 0 again",
         kTimingAtA,
         false,
         {{1, 0.0}, {1, 0.02}, {0, 0.05}, {1, 1.0}, {0, 1.03}},
         {{2, true, true, kResultGateA, 0.025, 0.05}, {4, true, true, kResultGateA, 0.015, 0.03}}},
        {"at A, changes of gate B alone count for nothing",
         kTimingAtA,
         false,
         {{2, 0.0}, {0, 0.1}, {1, 0.2}, {3, 0.21}, {2, 0.25}},
         {{4, true, true, kResultGateA, 0.025, 0.05}}},
        {"at A, double card",
         kTimingAtA,
         true,
         {{1, 0.0}, {0, 0.02}, {1, 0.10}, {0, 0.11}},
         {{3, true, true, kResultGateA, 0.055, 0.015, 0, 0, 0, 0.02, 0.01, 0.095}}},
        {"from A to B: changes of A before B are ignored, B alone does not start",
         kTimingFromAToB,
         false,
         {{2, 0.0}, {0, 0.1}, {1, 1.0}, {0, 1.05}, {1, 1.1}, {3, 1.4}},
         {{5, true, true, kResultAToB, 0.2, 0.4}}},
        {"from A to B, double gates: B blocked while A still is puts A's clearing before B's blocking",
         kTimingFromAToB,
         true,
         {{1, 0.0}, {3, 0.05}, {2, 0.1}, {0, 0.15}},
         {{3, true, true, kResultAToB, 0.075, 0.05, 0, 0, 0, 0.1, 0.1, 0.05}}},
        {"sequence at A: ten passages on one clock, only the tenth ends the cycle", kTimingSequenceAtA, false,
         TenPassages(), TenResults()},
        {"at A then B: B finishing before A records once, when A finishes",
         kTimingAtAThenB,
         false,
         {{2, 0.0}, {0, 0.05}, {1, 1.0}, {3, 1.3}, {1, 1.35}, {0, 1.5}},
         {{4, false, false, kResultNone, 0, 0},
          {5, true, true, kResultGateA, 0.25, 0.5, kResultGateB, 0.325, 0.05}}},
        {"at A then B, in order",
         kTimingAtAThenB,
         false,
         {{1, 0.0}, {0, 0.1}, {2, 0.4}, {0, 0.5}},
         {{1, false, false, kResultGateA, 0.05, 0.1},
          {3, true, true, kResultGateA, 0.05, 0.1, kResultGateB, 0.45, 0.1}}},
        {"at A or B: both gates on one clock",
         kTimingAtAOrB,
         false,
         {{1, 0.0}, {3, 0.1}, {2, 0.2}, {0, 0.5}, {2, 2.0}, {0, 2.2}},
         {{2, true, true, kResultGateA, 0.1, 0.2},
          {3, true, true, kResultGateB, 0.3, 0.4},
          {5, true, true, kResultGateB, 0.1, 0.2}}},
    };
    for (const Case& c : cases)
        RunCase(c);
}

TEST(GateProcessor, WaitingFlagsFollowThePassages) {
    GateProcessor processor;
    processor.Configure(kTimingAtAOrB, false, 10);
    // Configure alone leaves the processor waiting, before any event is fed.
    EXPECT_TRUE(processor.m_waiting);
    processor.Feed(1, 0);
    EXPECT_FALSE(processor.m_waiting);
    EXPECT_TRUE(processor.m_waitingChanged);
    EXPECT_TRUE(processor.m_edgeTaken);
    // A finishes while B is half way through: the clock keeps running for B.
    processor.Feed(3, Ps(0.1));
    EXPECT_FALSE(processor.m_waitingChanged);
    processor.Feed(2, Ps(0.1));
    EXPECT_TRUE(processor.m_cycleDone);
    EXPECT_FALSE(processor.m_waiting);
    // B clears and no gate is half way through any more, so the processor goes back to waiting.
    processor.Feed(0, Ps(0.1));
    EXPECT_TRUE(processor.m_waiting);
    EXPECT_TRUE(processor.m_waitingChanged);

    // An event that changes no gate touches no flag and no edge.
    processor.Feed(0, Ps(0.1));
    EXPECT_FALSE(processor.m_waitingChanged);
    EXPECT_FALSE(processor.m_edgeTaken);
    EXPECT_FALSE(processor.m_newResult);

    // A sequence of no passages ends with every passage instead of never.
    processor.Configure(kTimingSequenceAtA, false, 0);
    processor.Feed(1, 0);
    processor.Feed(0, Ps(0.1));
    EXPECT_TRUE(processor.m_cycleDone);
    EXPECT_TRUE(processor.m_waiting);
}

TEST(GateProcessor, RestartPairDropsAHalfFinishedPair) {
    GateProcessor processor;
    processor.Configure(kTimingAtAThenB, false, 10);
    processor.Feed(1, 0);
    processor.Feed(0, Ps(0.1));
    // Zero edges needed means A's half of the pair is complete; without this the restart below
    // would not be tested on a half-finished pair.
    ASSERT_EQ(processor.m_collectorA.m_needed, 0);
    processor.RestartPair();
    EXPECT_TRUE(processor.m_waiting);
    // B's passage now belongs to no pair; the next A starts one.
    processor.Feed(2, Ps(0.1));
    processor.Feed(0, Ps(0.1));
    EXPECT_FALSE(processor.m_newResult);
    processor.Feed(1, Ps(1.0));
    processor.Feed(0, Ps(0.2));
    processor.Feed(2, Ps(0.1));
    EXPECT_TRUE(processor.Feed(0, Ps(0.1)));
    EXPECT_TRUE(processor.m_recordReady);
    // The clock starts at the new A, not the dropped one: A is blocked from 0 to 0.2 and B from
    // 0.3 to 0.4, so B's middle is 0.35.
    EXPECT_NEAR(processor.m_resultB.m_eventTime.GetSeconds(), 0.35, 1e-12);
}

} // namespace gate_processor_test
