// The last ten scope sweeps. The driver adds sweeps, or parts of them, from its streaming
// thread; the Scope view's timer takes the newest one out on the user-interface thread into
// the working frame, which the scope's axes, its spectrum and "Store data" read. Every
// operation holds the one lock, the sweep copies included, so the working frame is only
// ever touched by the user-interface thread and the slots only under the lock.
#pragma once

#include "engine/records/CjdRecords.h"

#include <cstdint>
#include <mutex>

class ScopeFrameRing {
public:
    static constexpr int kSlots = 10;

    ScopeFrameRing();
    ScopeFrameRing(const ScopeFrameRing&) = delete;
    ScopeFrameRing& operator=(const ScopeFrameRing&) = delete;
    ~ScopeFrameRing();

    // The slots are made once, on first need, and kept: a capture start must not have to
    // find 2 MB again each time. False when they cannot be had.
    bool Allocate();
    // Forgets the held sweeps and empties the working frame. Pause, hold and the completion
    // mark stay as they are: a new duration or input does not restart a single shot.
    void Clear();
    // Answers the previous setting.
    bool SetPaused(bool paused);
    // Single-shot mode: the ring pauses itself once a sweep is complete.
    void SetHold(bool hold);
    // The driver's thread. False while paused or without slots; a record that is malformed
    // or does not continue the newest sweep is dropped (and answered true).
    bool AddFrame(const ScopeFrameRecord& record);
    // Copies the newest sweep into the working frame: merged, a partial sweep is completed
    // from the one before so that the newest point is at the right end; `first` is where
    // the new data start. False when nothing arrived since the last take-out.
    bool TakeLatest(bool merged, std::int32_t& first, bool& complete);
    // The n-th newest held sweep, whole (0 the newest).
    bool CopyHeld(int n, ScopeFrameRecord& out) const;

    // A sweep was taken out for display since the scope last stored one.
    bool IsTaken() const;
    void ClearTaken();
    bool IsPaused() const;
    bool IsHold() const;
    bool IsComplete() const;
    int GetHeldCount() const;
    bool HasSlots() const;

    // The user-interface thread's copy of the sweep last taken out.
    const ScopeFrameRecord& GetWorking() const { return *m_working; }
    ScopeFrameRecord& GetWorking() { return *m_working; }

    // What a record from the driver must be before anything of it is copied or indexed:
    // counts and lengths inside one sweep, one or two inputs.
    static bool IsWellFormed(const ScopeFrameRecord& record);

private:
    bool AllocateLocked();
    bool CopyHeldLocked(int n, ScopeFrameRecord& out) const;
    void MergeInto(ScopeFrameRecord& out) const;
    int NewestSlot() const { return (m_writeIndex + kSlots - 1) % kSlots; }

    std::int32_t m_writeIndex = 0;
    std::int32_t m_heldCount = 0;
    bool m_paused = true;
    bool m_hold = false;
    mutable std::mutex m_lock;
    ScopeFrameRecord* m_slots = nullptr;
    // Allocated with the ring: 200 kB is too much for the stack of whoever owns a scope.
    ZeroedRecordPtr<ScopeFrameRecord> m_working;
    bool m_complete = false;
    bool m_newData = false;
    bool m_taken = false;
    std::int32_t m_newFirst = 0;
};
