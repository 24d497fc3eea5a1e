/*
 * Keeps the newest sweeps in a circular array and hands out a copy of the latest. In AddFrame a
 * record with firstIndex 0 opens the next slot, and later parts are appended to that slot until
 * its count reaches sweepLength. AddFrame raises m_newData; TakeLatest lowers it once the working
 * frame is filled, either with the newest slot as it stands or with MergeInto's join of the two
 * newest. AllocateLocked, CopyHeldLocked and MergeInto take no lock and rely on a caller that
 * holds m_lock, as a std::mutex cannot be locked twice by one thread. A new ring is paused, so
 * SetPaused(false) must come before AddFrame stores a record.
 */
#include "engine/acquisition/ScopeFrameRing.h"

#include "core/CxxRuntime.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::int32_t kMaxPoints = ScopeFrameRecord::kPoints;

// The rebuilt time axis of a merged sweep: k steps from 0, kept inside 32 bits whatever
// step a driver reports.
std::int32_t StepTime(std::int64_t step, std::int64_t k) {
    // The product is formed in 64 bits and clamped before it is narrowed: a step of 1000000 at k =
    // 3000 gives 3000000000, which is stored as 2147483647 instead of wrapping to a negative time.
    const std::int64_t t = step * k;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void CopyPoints(ScopeFrameRecord& to, int at, const ScopeFrameRecord& from, int first, int n) {
    // A negative n would turn into a huge unsigned size in the memcpy calls below. The caller
    // checks that both ranges lie inside the arrays.
    if (n <= 0)
        return;
    std::memcpy(to.values0 + at, from.values0 + first, sizeof(double) * n);
    std::memcpy(to.values1 + at, from.values1 + first, sizeof(double) * n);
    std::memcpy(to.times + at, from.times + first, sizeof(std::int32_t) * n);
}

// Two sweeps can be joined point by point only if their inputs, length and time scale agree; the
// values themselves play no part.
bool SameShape(const ScopeFrameRecord& a, const ScopeFrameRecord& b) {
    return a.inputCount == b.inputCount && a.sweepLength == b.sweepLength && a.timeUnit == b.timeUnit &&
           a.timeStep == b.timeStep;
}

} // namespace

ScopeFrameRing::ScopeFrameRing() : m_working(MakeZeroedRecord<ScopeFrameRecord>()) {
    InitScopeFrame(m_working.get());
}

ScopeFrameRing::~ScopeFrameRing() {
    FreeBlock(m_slots);
}

bool ScopeFrameRing::IsWellFormed(const ScopeFrameRecord& r) {
    // count and sweepLength are each bounded on their own and not against each other, so a record
    // with more points than its sweep length passes; MergeInto allows for that.
    return r.count >= 1 && r.count <= kMaxPoints && r.sweepLength >= 1 && r.sweepLength <= kMaxPoints &&
           r.firstIndex >= 0 && r.firstIndex < kMaxPoints && (r.inputCount == 1 || r.inputCount == 2);
}

bool ScopeFrameRing::AllocateLocked() {
    if (m_slots)
        return true;
    ScopeFrameRecord* slots = nullptr;
    if (!AllocateBlock(slots, sizeof(ScopeFrameRecord) * kSlots) || !slots)
        return false;
    // The slots are cleared and initialised before m_slots is set, so a non-null m_slots means
    // that all ten are ready to use.
    for (int i = 0; i < kSlots; ++i) {
        std::memset(&slots[i], 0, sizeof slots[i]);
        InitScopeFrame(&slots[i]);
    }
    m_slots = slots;
    return true;
}

bool ScopeFrameRing::Allocate() {
    std::lock_guard<std::mutex> guard(m_lock);
    return AllocateLocked();
}

void ScopeFrameRing::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    // The slots keep their old bytes; with m_heldCount at 0 no reader reaches them, and a
    // continuing part is ignored until a record with firstIndex 0 arrives.
    m_writeIndex = 0;
    m_heldCount = 0;
    InitScopeFrame(m_working.get());
    m_newData = false;
    m_taken = false;
    m_newFirst = 0;
}

bool ScopeFrameRing::SetPaused(bool paused) {
    std::lock_guard<std::mutex> guard(m_lock);
    const bool previous = m_paused;
    m_paused = paused;
    return previous;
}

void ScopeFrameRing::SetHold(bool hold) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hold = hold;
    // This is the one place that resets the completion mark, so a sweep completed before the mode
    // was set does not count as the single shot.
    m_complete = false;
}

bool ScopeFrameRing::AddFrame(const ScopeFrameRecord& record) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_paused)
        return false;
    if (!AllocateLocked())
        return false;
    // Everything below indexes the arrays by the record's own counts.
    if (!IsWellFormed(record))
        return false;

    ScopeFrameRecord* slot = nullptr;
    if (record.firstIndex == 0) {
        slot = &m_slots[m_writeIndex];
        std::memcpy(slot, &record, sizeof record);
        // After the tenth slot the index returns to 0 and the oldest sweep is overwritten, while
        // m_heldCount stays at ten.
        m_writeIndex = (m_writeIndex + 1) % kSlots;
        m_heldCount = std::min(m_heldCount + 1, kSlots);
        m_newFirst = 0;
    } else {
        // A part without a held sweep has nothing to continue, for example when Clear ran in the
        // middle of a sweep.
        if (m_heldCount == 0)
            return true;
        slot = &m_slots[NewestSlot()];
        const std::int32_t f = record.firstIndex;
        const std::int32_t n = record.count;
        // Only a part that continues exactly where the newest sweep ends belongs to it; a
        // lost part would otherwise leave stale points in the middle of the sweep.
        if (slot->count == f && f + n <= kMaxPoints) {
            CopyPoints(*slot, f, record, 0, n);
            slot->count = std::max(slot->count, f + n);
            // With several parts between two take-outs the earliest start is kept: parts at 20 and
            // 30 leave m_newFirst at 20, so the reader learns of both.
            if (!m_newData)
                m_newFirst = f;
        }
    }
    if (slot->count == slot->sweepLength) {
        m_complete = true;
        // Pausing under the same lock makes the next AddFrame return at its first test, so the
        // finished single shot is not overwritten.
        if (m_hold)
            m_paused = true;
    }
    m_newData = true;
    return true;
}

bool ScopeFrameRing::CopyHeld(int n, ScopeFrameRecord& out) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return CopyHeldLocked(n, out);
}

bool ScopeFrameRing::CopyHeldLocked(int n, ScopeFrameRecord& out) const {
    if (!m_slots || n < 0 || n >= m_heldCount)
        return false;
    // kSlots is added because the left side may be negative and % would then give a negative
    // index. With m_writeIndex 2 and n = 3 the sum is 8, the fourth newest slot.
    const int index = (m_writeIndex - n - 1 + kSlots) % kSlots;
    std::memcpy(&out, &m_slots[index], sizeof out);
    return true;
}

void ScopeFrameRing::MergeInto(ScopeFrameRecord& out) const {
    const ScopeFrameRecord& newest = m_slots[NewestSlot()];
    const std::int32_t length = newest.sweepLength;
    const std::int32_t filled = newest.count;
    // A full sweep needs no completion and a lone one has no predecessor. A count above the length
    // is copied whole too, since length - filled would be a negative position below.
    if (filled == length || m_heldCount < 2 || filled > length) {
        std::memcpy(&out, &newest, sizeof out);
        return;
    }
    const ScopeFrameRecord& older = m_slots[(m_writeIndex - 2 + kSlots) % kSlots];
    // The older sweep must be complete, or its tail would hold points that were never measured.
    if (older.count != older.sweepLength || !SameShape(older, newest)) {
        std::memcpy(&out, &newest, sizeof out);
        return;
    }
    out.inputCount = newest.inputCount;
    out.timeUnit = newest.timeUnit;
    out.timeStep = newest.timeStep;
    out.sweepLength = length;
    out.count = length;
    out.firstIndex = 0;
    // With a length of 100 and 30 new points, points 30 to 99 of the older sweep move to 0 to 69
    // and the new ones follow at 70 to 99.
    CopyPoints(out, 0, older, filled, length - filled);
    CopyPoints(out, length - filled, newest, 0, filled);
    // The copied times come from two sweeps and would not run on across the seam, so the axis is
    // counted anew from 0.
    for (std::int32_t k = 0; k < length; ++k)
        out.times[k] = StepTime(newest.timeStep, k);
}

bool ScopeFrameRing::TakeLatest(bool merged, std::int32_t& first, bool& complete) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_newData)
        return false;
    bool copied = false;
    if (merged) {
        if (!m_slots || m_heldCount == 0) {
            InitScopeFrame(m_working.get());
        } else {
            MergeInto(*m_working);
            copied = true;
            // Merging shifts the older points with every part, so the whole frame counts as new
            // and not just its last stretch.
            first = 0;
        }
    } else if (CopyHeldLocked(0, *m_working)) {
        copied = true;
        first = m_newFirst;
    }
    // The flags change only after a copy was made; otherwise first and complete keep the values
    // the caller gave them.
    if (copied) {
        m_newData = false;
        m_taken = true;
        complete = m_complete;
    }
    return copied;
}

bool ScopeFrameRing::IsTaken() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_taken;
}

void ScopeFrameRing::ClearTaken() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_taken = false;
}

bool ScopeFrameRing::IsPaused() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_paused;
}

bool ScopeFrameRing::IsHold() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hold;
}

bool ScopeFrameRing::IsComplete() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_complete;
}

int ScopeFrameRing::GetHeldCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_heldCount;
}

bool ScopeFrameRing::HasSlots() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_slots != nullptr;
}
