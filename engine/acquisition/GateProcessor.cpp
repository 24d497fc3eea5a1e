/*
 * Turns the changes of two light gates into timed results. Each Feed passes one change to the step
 * for the configured mode, which hands its time to edge collectors; once a collector has the edges
 * it needs, it computes a result, and the step takes that into m_resultA or m_resultB and raises
 * flags. The flags describe the latest event alone, so they must be read before the next Feed.
 * Configure comes first: it sets the mode and the collectors' kinds, and makes the processor wait
 * for the change that starts a run.
 */
#include "engine/acquisition/GateProcessor.h"

#include <utility>

namespace {

constexpr std::int32_t kGateA = 1;
constexpr std::int32_t kGateB = 2;

// Sums and differences wrap instead of overflowing: a damaged clock gives a wrong time,
// never undefined behaviour.
std::int64_t Sum(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t Difference(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

} // namespace

// --- edge collector ------------------------------------------------------------------------------

void EdgeCollector::Init(std::int32_t kind) {
    m_kind = kind;
    for (CjdTimerTime& edge : m_edges)
        edge = CjdTimerTime();
    m_count = 0;
    m_swapped = false;
    // With none needed, AddEdge refuses every time until a step sets the size of the passage.
    m_needed = 0;
    m_result.m_kind = kResultNone;
}

bool EdgeCollector::AddEdge(CjdTimerTime time) {
    if (m_count >= m_needed || m_count < 0 || m_count >= 4)
        return false;
    m_edges[m_count] = time;
    ++m_count;
    if (m_count == m_needed) {
        Compute();
        for (CjdTimerTime& edge : m_edges)
            edge = CjdTimerTime();
        // m_needed keeps its value, so the next edge opens another passage of the same size; a
        // sequence relies on this.
        m_count = 0;
        m_swapped = false;
    }
    return true;
}

// Adds the edges after the first, which StepFromAToB gives to AddEdge itself. With four edges,
// m_count and m_swapped tell which gate must change next, and a change at the other gate is
// ignored.
bool EdgeCollector::AddPairEdge(CjdTimerTime time, bool aChanged, bool bChanged) {
    if (m_needed == 2)
        return bChanged && AddEdge(time);
    if (m_needed != 4)
        return false;
    switch (m_count) {
    case 1:
        // A is blocked: its clearing comes next, unless B is blocked first.
        if (aChanged) {
            // When both gates change at once, A's clearing and B's blocking get the same time, and
            // m_count goes from 1 to 3.
            bool added = AddEdge(time);
            if (bChanged)
                added = AddEdge(time) || added;
            return added;
        }
        if (bChanged) {
            m_swapped = true;
            return AddEdge(time);
        }
        return false;
    case 2:
        if (!m_swapped)
            return bChanged && AddEdge(time);
        return aChanged && AddEdge(time);
    case 3:
        return bChanged && AddEdge(time);
    default:
        return false;
    }
}

void EdgeCollector::Compute() {
    auto mid = [this](int p, int q) { return Sum(m_edges[p].m_picoseconds, m_edges[q].m_picoseconds) / 2; };
    auto diff = [this](int p, int q) {
        return Difference(m_edges[q].m_picoseconds, m_edges[p].m_picoseconds);
    };
    m_result.m_kind = m_kind;
    if (m_needed == 2) {
        m_result.m_eventTime = CjdTimerTime(mid(0, 1));
        m_result.m_interval = CjdTimerTime(diff(0, 1));
        m_result.m_firstBlock = m_result.m_secondBlock = m_result.m_centreInterval = CjdTimerTime();
        return;
    }
    // B blocked before A cleared: the edges came as A in, B in, A out, B out.
    if (m_swapped) {
        // Restores the order A in, A out, B in, B out before any time is worked out. Edges 0, 20,
        // 30, 50 become 0, 30, 20, 50: both blocks last 30 and the centres, 15 and 35, are 20
        // apart.
        std::swap(m_edges[1], m_edges[2]);
        m_swapped = false;
    }
    const std::int64_t first = diff(0, 1);
    const std::int64_t second = diff(2, 3);
    const std::int64_t centres = Difference(mid(2, 3), mid(0, 1));
    m_result.m_eventTime = CjdTimerTime(mid(0, 3));
    m_result.m_firstBlock = CjdTimerTime(first);
    m_result.m_secondBlock = CjdTimerTime(second);
    m_result.m_centreInterval = CjdTimerTime(centres);
    // From A to B the interval runs between the block centres, otherwise it is the mean block.
    // Edges 0, 10, 30, 36 give blocks of 10 and 6 and centres 5 and 33, so 28 or 8.
    m_result.m_interval =
        CjdTimerTime(m_kind == kResultAToB ? centres : Sum(first, Difference(second, first) / 2));
}

void EdgeCollector::TakeResult(CjeTimerMuva& result) {
    result = m_result;
    // Only the kind is reset, so that the same result is not taken twice; the times stay until the
    // next Compute.
    m_result.m_kind = kResultNone;
}

// --- processor -----------------------------------------------------------------------------------

void GateProcessor::Configure(std::int32_t mode, bool doubleCard, std::int32_t sequenceLength) {
    *this = GateProcessor();
    m_mode = mode;
    m_doubleCard = doubleCard;
    m_sequenceLength = sequenceLength;
    m_collectorA.Init(kResultGateA);
    m_collectorB.Init(kResultGateB);
    m_collectorAB.Init(kResultAToB);
    m_waiting = true;
}

void GateProcessor::SetWaiting(bool waiting) {
    m_waitingChanged = waiting != m_waiting;
    m_waiting = waiting;
}

bool GateProcessor::Feed(std::int32_t bits, std::int64_t delta) {
    m_changedBits = m_event.Accumulate(bits, delta);
    return Process();
}

bool GateProcessor::Process() {
    m_waitingChanged = m_newResult = m_recordReady = m_cycleDone = m_edgeTaken = false;
    switch (m_mode) {
    case kTimingAtA:
        StepAtA(false);
        break;
    case kTimingFromAToB:
        StepFromAToB();
        break;
    case kTimingAtAThenB:
        StepAtAThenB();
        break;
    case kTimingAtAOrB:
        StepAtAOrB();
        break;
    case kTimingSequenceAtA:
        StepAtA(true);
        break;
    default:
        break;
    }
    return m_newResult;
}

void GateProcessor::RestartPair() {
    // Once A has given its result its m_needed is 0, and only then can the pair be abandoned; a
    // passage still awaited at A is left alone.
    if (m_mode != kTimingAtAThenB || m_collectorA.m_needed > 0)
        return;
    m_collectorA.Init(kResultGateA);
    m_collectorB.Init(kResultGateB);
    SetWaiting(true);
}

void GateProcessor::StartClock() {
    SetWaiting(false);
    // Times count from the change that ended the wait.
    m_event.m_time = CjdTimerTime();
}

bool GateProcessor::Add(EdgeCollector& collector, CjdTimerTime time) {
    const bool added = collector.AddEdge(time);
    m_edgeTaken = m_edgeTaken || added;
    return added;
}

void GateProcessor::Finish(bool wait) {
    m_newResult = m_recordReady = m_cycleDone = true;
    if (wait)
        SetWaiting(true);
}

void GateProcessor::StepAtA(bool sequence) {
    if (!(m_changedBits & kGateA))
        return;
    if (m_waiting) {
        StartClock();
        if (sequence)
            m_sequenceCount = 0;
        // Must precede Add, since a collector that needs no edges refuses them.
        m_collectorA.m_needed = PassageSize();
        Add(m_collectorA, Now());
        return;
    }
    Add(m_collectorA, Now());
    if (!m_collectorA.IsComplete())
        return;
    m_collectorA.TakeResult(m_resultA);
    if (!sequence) {
        Finish(true);
        return;
    }
    // Every passage of a sequence is a record of its own, but the clock runs on until the last.
    // With a length of 3, the third record also ends the cycle.
    m_newResult = m_recordReady = true;
    // At or beyond: a sequence of no passages at all ends with every passage.
    if (++m_sequenceCount >= m_sequenceLength) {
        m_cycleDone = true;
        m_sequenceCount = 0;
        SetWaiting(true);
    }
}

void GateProcessor::StepFromAToB() {
    const bool a = m_changedBits & kGateA;
    const bool b = m_changedBits & kGateB;
    if (!a && !b)
        return;
    if (m_waiting) {
        // Only gate A starts a passage from A to B.
        if (!a)
            return;
        StartClock();
        m_collectorAB.m_needed = PassageSize();
        Add(m_collectorAB, Now());
        return;
    }
    const bool added = m_collectorAB.AddPairEdge(Now(), a, b);
    m_edgeTaken = m_edgeTaken || added;
    if (!m_collectorAB.IsComplete())
        return;
    // The single result of both gates goes into m_resultA, marked by its kind.
    m_collectorAB.TakeResult(m_resultA);
    Finish(true);
}

void GateProcessor::StepAtAOrB() {
    const bool a = m_changedBits & kGateA;
    const bool b = m_changedBits & kGateB;
    if (!a && !b)
        return;
    if (m_waiting) {
        StartClock();
        m_collectorA.m_needed = m_collectorB.m_needed = PassageSize();
        if (a)
            Add(m_collectorA, Now());
        if (b)
            Add(m_collectorB, Now());
        return;
    }
    if (a)
        Add(m_collectorA, Now());
    if (b)
        Add(m_collectorB, Now());
    // Both gates run on one clock: the processor waits again only once neither is in the
    // middle of a passage.
    if (m_collectorA.IsComplete()) {
        m_collectorA.TakeResult(m_resultA);
        // If A is blocked at 0, B at 5 and A clears at 8, A's result is recorded without waiting,
        // so B's clearing at 12 is still measured from the same zero.
        Finish(!m_collectorB.InPassage());
    } else if (m_collectorB.IsComplete()) {
        m_collectorB.TakeResult(m_resultA);
        Finish(!m_collectorA.InPassage());
    }
}

void GateProcessor::StepAtAThenB() {
    const bool a = m_changedBits & kGateA;
    const bool b = m_changedBits & kGateB;
    if (!a && !b)
        return;
    if (m_waiting) {
        if (!a)
            return;
        StartClock();
        m_collectorA.m_needed = PassageSize();
        Add(m_collectorA, Now());
        // B is armed together with A, because it may be blocked before A clears.
        m_collectorB.m_needed = PassageSize();
        if (b)
            Add(m_collectorB, Now());
        // Clears the previous pair, so that a half-finished one does not show an old result.
        m_resultA.Init(kResultNone);
        m_resultB.Init(kResultNone);
        return;
    }
    if (a)
        Add(m_collectorA, Now());
    if (b)
        Add(m_collectorB, Now());
    // The pair becomes an item once both gates have given their result, in either order.
    if (m_collectorA.IsComplete()) {
        m_collectorA.TakeResult(m_resultA);
        // Closes gate A for the rest of the pair: a second passage there is refused and cannot
        // replace the first.
        m_collectorA.m_needed = 0;
        // The first result of a pair is announced as new but not yet ready to record; Finish does
        // that with the second.
        m_newResult = true;
        if (m_collectorB.m_count >= m_collectorB.m_needed)
            Finish(true);
    }
    if (m_collectorB.IsComplete()) {
        m_collectorB.TakeResult(m_resultB);
        m_collectorB.m_needed = 0;
        m_newResult = true;
        // True once A has been taken, as its count and need are then both 0. If both gates
        // complete on one event, the pair finishes here, because B still needed edges at the check
        // above.
        if (m_collectorA.m_count >= m_collectorA.m_needed)
            Finish(true);
    }
}
