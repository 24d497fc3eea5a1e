// The library's sampling engine: a millisecond clock that says how many samples are due, a
// ring that keeps finished samples until the host collects them, the sample being filled, a
// queue of output bytes and the callbacks a face installs. It has no thread: it advances only
// when the host polls the face, and then makes every sample that fell due since the last poll
// on a fixed time grid. One engine per library, used on the host's user-interface thread.
#pragma once

#include "platform/base/WinDef.h"

#include <cstdint>

class CjdFace;

// One channel of a sample; `raw` is the input's reading, -1 for none.
struct SampleEntry {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t raw = -1;
    std::int32_t d = 0;
};
static_assert(sizeof(SampleEntry) == 16);

struct SampleRing {
    int capacity = 0;
    int channels = 0;
    int writeIndex = 0;
    int readIndex = 0;
    int filled = 0;
    SampleEntry* current = nullptr; // the sample being filled
    SampleEntry* base = nullptr;    // the first ring slot
};

using SampleCallback = bool (*)();
using LinkCallback = bool (*)(CjdFace* face);

struct SampleEngine {
    SampleRing ring;
    int running = 0;
    int suspendFlags = 0;
    int valueMode = 0;
    int firstPending = 1;
    int period = 10;
    int periodCount = 0;
    int periodUnit = 0;
    DWORD startTime = 0;
    DWORD lastTick = 0;
    DWORD lastTickMade = 0;
    BYTE outBytes[256] = {};
    int outWrite = 0;
    int outRead = 0;
    int outCount = 0;
    SampleCallback sampleCallback = nullptr;
    SampleCallback outputCallback = nullptr;
    LinkCallback linkCallback = nullptr;
    int outputBusy = 0;
    int keepAliveOn = 0;
    int keepAlivePeriod = 1000;
    DWORD keepAliveStart = 0;
    SampleCallback keepAliveCallback = nullptr;
    bool pumping = false;
};

// The engine (read it in tests; change it through the functions below).
SampleEngine& GetSampleEngine();

bool AllocateSampleRing(int channels, int capacity);
void ReleaseSampleRing();
void StartClock(int periodCount, int periodUnit);
void StopClock();
bool IsClockRunning();
// Sets the suspension; returns false so that a failing read can end with it.
bool SuspendSampling();
void ResumeSampling();
bool IsSamplingSuspended();
int DueSampleCount();
int ClampToFreeSlots(int n);
int WaitingSampleCount();
// Writes one channel of the sample being filled; false for a channel outside the sample.
bool SetCurrentRaw(int channel, std::int32_t raw);
void TickSample();
void PushSample();
bool PopSample(SampleEntry* destination);
bool PopLoggedSample(SampleEntry* destination);
bool ReadCurrentSample(SampleEntry* destination);
void QueueOutputByte(BYTE byte);
bool TakeOutputByte(BYTE& byte);
void RunSampleCallbacks(CjdFace* face);
void PumpSampling(CjdFace* face);
void KeepAliveTick();
void RestartKeepAlive();
bool WaitAndDrain(CjdFace* face, DWORD ms);
