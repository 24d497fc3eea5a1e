/*
 * Keeps one engine, g_engine, that all functions here share. The sample being filled is updated
 * channel by channel with SetCurrentRaw; TickSample moves the time grid on and PushSample copies
 * that sample into the ring, from which PopSample takes the oldest. PumpSampling runs the
 * installed callbacks while the clock runs and the keep-alive while it is stopped.
 * AllocateSampleRing resets the whole engine, so it has to come before callbacks are installed and
 * the clock is started.
 */
#include "drivers/example/CjdSampling.h"

#include "core/CxxNumberFormat.h"
#include "platform/system/Clock.h"

#include <new>

namespace {

SampleEngine g_engine;

int SampleSize() {
    return g_engine.ring.channels;
}

void CopySample(SampleEntry* to, const SampleEntry* from) {
    for (int i = 0; i < SampleSize(); ++i)
        to[i] = from[i];
}

SampleEntry* Slot(int index) {
    return g_engine.ring.base + static_cast<std::size_t>(index) * static_cast<std::size_t>(SampleSize());
}

void FreeBlock() {
    // current is the start of the allocation and base points into the same block, so only current
    // is deleted. Resetting the ring nulls both, which makes a second call harmless.
    delete[] g_engine.ring.current;
    g_engine.ring = SampleRing{};
}

} // namespace

SampleEngine& GetSampleEngine() {
    return g_engine;
}

bool AllocateSampleRing(int channels, int capacity) {
    const DWORD now = timeGetTime();
    // The old block must go first, because the assignment below overwrites the only pointer to it.
    FreeBlock();
    SampleEngine fresh;
    fresh.startTime = fresh.lastTick = fresh.lastTickMade = fresh.keepAliveStart = now;
    g_engine = fresh;
    if (channels < 0 || capacity < 1)
        return false;
    // One block holds the current sample followed by the slots. With 4 channels and capacity 10
    // that is 44 entries: 0 to 3 are the current sample, and slot 9 covers 40 to 43.
    const std::size_t count = (static_cast<std::size_t>(capacity) + 1) * static_cast<std::size_t>(channels);
    // With 0 channels one entry is still allocated, so current is not null and the ring counts as
    // present.
    SampleEntry* block = new (std::nothrow) SampleEntry[count > 0 ? count : 1];
    if (!block)
        return false;
    g_engine.ring.capacity = capacity;
    g_engine.ring.channels = channels;
    g_engine.ring.current = block;
    g_engine.ring.base = block + channels;
    for (int i = 0; i < channels; ++i)
        block[i].raw = -1;
    return true;
}

void ReleaseSampleRing() {
    FreeBlock();
    g_engine.running = 0;
}

void StartClock(int periodCount, int periodUnit) {
    g_engine.running = 1;
    g_engine.periodCount = periodCount;
    g_engine.periodUnit = periodUnit;
    // A negative unit is one over its magnitude: (10, -100) is 100 ms, (2, 1) 2000 ms.
    const LONG ms = ScaleIntByRatio(periodCount, periodUnit, -1000);
    // At least 1 ms, because DueSampleCount divides by the period.
    g_engine.period = ms > 0 ? static_cast<int>(ms) : 1;
    const DWORD now = timeGetTime();
    g_engine.startTime = g_engine.lastTick = g_engine.lastTickMade = now;
    // Makes the first sample due at once instead of one period after the start. Samples already in
    // the ring are left there.
    g_engine.firstPending = 1;
}

void StopClock() {
    g_engine.running = 0;
}

bool IsClockRunning() {
    return g_engine.running != 0;
}

bool SuspendSampling() {
    g_engine.suspendFlags |= 1;
    return false;
}

void ResumeSampling() {
    g_engine.suspendFlags &= ~1;
}

bool IsSamplingSuspended() {
    return (g_engine.suspendFlags & 1) != 0;
}

int DueSampleCount() {
    if (!g_engine.running || IsSamplingSuspended())
        return 0;
    if (g_engine.firstPending)
        return 1;
    // Unsigned 32-bit difference: a wrap of the millisecond counter is harmless.
    const DWORD elapsed = timeGetTime() - g_engine.lastTick;
    // With a period of 100, lastTick 1000 and the clock at 1350, 3 samples are due. Three calls of
    // TickSample bring lastTick to 1300, and the remaining 50 ms count towards the next one.
    return static_cast<int>(elapsed / static_cast<DWORD>(g_engine.period));
}

int ClampToFreeSlots(int n) {
    // With capacity 10 and 8 filled, a request for 5 becomes 2; a full ring gives 0.
    const int free = g_engine.ring.capacity - g_engine.ring.filled;
    return n < free ? n : free;
}

int WaitingSampleCount() {
    return g_engine.ring.filled;
}

bool SetCurrentRaw(int channel, std::int32_t raw) {
    if (!g_engine.ring.current || channel < 0 || channel >= g_engine.ring.channels)
        return false;
    g_engine.ring.current[channel].raw = raw;
    return true;
}

void TickSample() {
    if (!g_engine.running)
        return;
    const DWORD now = timeGetTime();
    if (g_engine.firstPending) {
        g_engine.firstPending = 0;
        // The grid begins at the first sample actually made, not at the call of StartClock.
        g_engine.lastTick = g_engine.startTime = now;
    } else {
        // The grid stays fixed however late the poll came.
        g_engine.lastTick += static_cast<DWORD>(g_engine.period);
    }
    // The real time of the sample, whereas lastTick holds its place on the grid.
    g_engine.lastTickMade = now;
    PushSample();
}

void PushSample() {
    SampleRing& r = g_engine.ring;
    if (!r.base || r.capacity < 1)
        return;
    // The current sample is copied, not cleared, so a channel not set again repeats its last value
    // in the next sample.
    CopySample(Slot(r.writeIndex), r.current);
    if (++r.writeIndex >= r.capacity)
        r.writeIndex = 0;
    if (r.filled < r.capacity) {
        ++r.filled;
    } else if (++r.readIndex >= r.capacity) {
        r.readIndex = 0;
    }
}

bool PopSample(SampleEntry* destination) {
    SampleRing& r = g_engine.ring;
    if (r.filled == 0 || !r.base)
        return false;
    // A null destination drops the oldest sample without copying it.
    if (destination)
        CopySample(destination, Slot(r.readIndex));
    --r.filled;
    if (++r.readIndex >= r.capacity)
        r.readIndex = 0;
    return true;
}

bool PopLoggedSample(SampleEntry* destination) {
    // While the clock is stopped nothing is popped, so waiting samples stay in the ring.
    return g_engine.running && PopSample(destination);
}

bool ReadCurrentSample(SampleEntry* destination) {
    if (IsSamplingSuspended() || !g_engine.ring.current)
        return false;
    CopySample(destination, g_engine.ring.current);
    return true;
}

void QueueOutputByte(BYTE byte) {
    g_engine.outBytes[g_engine.outWrite] = byte;
    g_engine.outWrite = (g_engine.outWrite + 1) % 256;
    if (g_engine.outCount < 256)
        ++g_engine.outCount;
    else
        g_engine.outRead = (g_engine.outRead + 1) % 256;
}

bool TakeOutputByte(BYTE& byte) {
    if (g_engine.outCount == 0)
        return false;
    byte = g_engine.outBytes[g_engine.outRead];
    g_engine.outRead = (g_engine.outRead + 1) % 256;
    --g_engine.outCount;
    return true;
}

void RunSampleCallbacks(CjdFace* face) {
    if (IsSamplingSuspended())
        return;
    if (g_engine.linkCallback) {
        g_engine.linkCallback(face);
        // A link callback still installed after its call holds back the output and sample
        // callbacks; they run only once it has been removed.
        if (IsSamplingSuspended() || g_engine.linkCallback)
            return;
    }
    if (g_engine.outputCallback && g_engine.outCount > 0 && !g_engine.outputBusy) {
        g_engine.outputBusy = 1;
        g_engine.outputCallback();
        g_engine.outputBusy = 0;
        // The output callback may have suspended sampling or installed a link callback; the sample
        // callback then waits for a later round.
        if (IsSamplingSuspended() || g_engine.linkCallback)
            return;
    }
    g_engine.outputBusy = 0;
    if (g_engine.sampleCallback)
        g_engine.sampleCallback();
}

void PumpSampling(CjdFace* face) {
    // A callback that polls the face again returns here, so the callbacks do not nest through this
    // function.
    if (g_engine.pumping)
        return;
    g_engine.pumping = true;
    if (g_engine.running)
        RunSampleCallbacks(face);
    else if (g_engine.keepAliveOn)
        KeepAliveTick();
    g_engine.pumping = false;
}

void KeepAliveTick() {
    const DWORD now = timeGetTime();
    if (now - g_engine.keepAliveStart >= static_cast<DWORD>(g_engine.keepAlivePeriod)) {
        // Restarted from now, and before the callback, so a late poll leads to one call and not to
        // several catching up.
        g_engine.keepAliveStart = now;
        if (g_engine.keepAliveCallback)
            g_engine.keepAliveCallback();
    }
}

void RestartKeepAlive() {
    g_engine.keepAliveStart = timeGetTime();
}

namespace {

void RunLinkFor(CjdFace* face, DWORD start, DWORD ms) {
    // Each round of the link callback is one read with the link's byte time-out, so the
    // loop is paced by the link, not by spinning.
    while (g_engine.linkCallback && !IsSamplingSuspended() && timeGetTime() - start < ms)
        g_engine.linkCallback(face);
}

} // namespace

bool WaitAndDrain(CjdFace* face, DWORD ms) {
    const DWORD start = timeGetTime();
    RunLinkFor(face, start, ms);
    if (g_engine.outputCallback && g_engine.outCount > 0) {
        // Only the newest output level still matters.
        while (g_engine.outCount > 1) {
            BYTE dropped = 0;
            TakeOutputByte(dropped);
        }
        g_engine.outputBusy = 1;
        g_engine.outputCallback();
        g_engine.outputBusy = 0;
    }
    // Same start and ms as the first call, so both share one time budget. This gives a link
    // callback that is installed after the output whatever time is left.
    RunLinkFor(face, start, ms);
    return !IsSamplingSuspended();
}
