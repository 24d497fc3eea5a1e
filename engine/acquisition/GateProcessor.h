// Turns the light-gate events of a timing run into timing results. The interface reports
// every change of gate A or B with the time since the change before; edge collectors gather
// the edges of one passage (an object, or the card it carries, blocking a gate and clearing
// it again) and compute the passage's times once they have them all. The timing logger
// feeds one event at a time and reads the flags to learn whether a result is new, whether
// it may become an item and whether the processor waits for a new passage.
#pragma once

#include "engine/acquisition/CjeTimerSetup.h"
#include "engine/records/CjdTimer.h"

#include <cstdint>

class EdgeCollector {
public:
    void Init(std::int32_t kind);
    bool AddEdge(CjdTimerTime time);
    // The from-A-to-B collector: which gate's change is an edge depends on how far the
    // passage has got.
    bool AddPairEdge(CjdTimerTime time, bool aChanged, bool bChanged);
    void TakeResult(CjeTimerMuva& result);

    bool IsComplete() const { return m_result.m_kind != kResultNone; }
    // Between the first and the last edge of a passage.
    bool InPassage() const { return m_count > 0 && m_count < m_needed; }

    std::int32_t m_kind = kResultNone;
    CjdTimerTime m_edges[4];
    std::int32_t m_count = 0;
    // Edges that complete a passage: 2, or 4 for a card with two segments; 0 takes none.
    std::int32_t m_needed = 0;
    // Gate B was blocked before gate A cleared.
    bool m_swapped = false;
    CjeTimerMuva m_result;

private:
    void Compute();
};

class GateProcessor {
public:
    // Ready for a run: the mode, whether a passage has four edges, the passages of one
    // sequence; waiting for the first edge, with the running event cleared.
    void Configure(std::int32_t mode, bool doubleCard, std::int32_t sequenceLength);
    void SetWaiting(bool waiting);
    // Takes one raw event of the interface into the running event and processes it;
    // returns whether a new result came of it.
    bool Feed(std::int32_t bits, std::int64_t delta);
    bool Process();
    // Deleted items in the middle of an at-A-then-B pair leave it without its first half,
    // so the pair starts again.
    void RestartPair();

    std::int32_t m_mode = kTimingAtA;
    bool m_doubleCard = false;
    std::int32_t m_sequenceLength = 10;
    bool m_waiting = false;
    bool m_waitingChanged = false;
    std::int32_t m_sequenceCount = 0;
    CjdTimerEvent m_event;
    std::int32_t m_changedBits = 0;
    EdgeCollector m_collectorA;
    EdgeCollector m_collectorB;
    EdgeCollector m_collectorAB;
    bool m_newResult = false;
    bool m_recordReady = false;
    bool m_cycleDone = false;
    bool m_edgeTaken = false;
    CjeTimerMuva m_resultA;
    CjeTimerMuva m_resultB;

private:
    std::int32_t PassageSize() const { return m_doubleCard ? 4 : 2; }
    CjdTimerTime Now() const { return m_event.m_time; }
    void StartClock();
    bool Add(EdgeCollector& collector, CjdTimerTime time);
    // A finished passage, sequence or pair.
    void Finish(bool wait);
    void StepAtA(bool sequence);
    void StepFromAToB();
    void StepAtAOrB();
    void StepAtAThenB();
};
