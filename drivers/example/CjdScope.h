// The scope-stream worker of a face: once the face's StartStream has begun a stream it calls
// the face's stream step on its own thread, on a periodic timer when a period is set, until
// it is stopped.
#pragma once

#include "core/CxxThreadMFC.h"
#include "engine/records/CjdRecords.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CjdFace;

class CjdScope : public CxxThreadMFC {
public:
    explicit CjdScope(CjdFace* owner = nullptr);
    ~CjdScope() override;

    // Copies the run record's scope set-up and starts the thread (with its timer when
    // `period` is positive); the result is that of the thread start.
    bool Start(const FaceSessionRecord* run);
    bool Stop();
    int Run() override;

    bool HasTimer() const { return timerValid; }
    // Passes the body has made through its loop (tests).
    int PassCount() const { return m_passes.load(); }

    CjdFace* face = nullptr;
    std::atomic<bool> m_scopeActive{false};
    std::atomic<bool> enabled{false};
    ScopeSetupRecord setup;
    int period = 0; // milliseconds; 0: no timer
    bool timerValid = false;
    bool steps = false;
    std::atomic<bool> running{false};

protected:
    void OnStopRequested() override;

private:
    // Waits for the next timer tick (at most period + 1 ms), or briefly without a timer;
    // false once a stop is requested.
    bool WaitTimer();

    std::mutex m_timerLock;
    std::condition_variable m_timerWake;
    std::chrono::steady_clock::time_point m_nextTick;
    std::atomic<int> m_passes{0};
};
