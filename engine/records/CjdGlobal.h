// The driver layer's global object. The program's engine globals and each driver
// library's global object derive from it, so both sides of the driver boundary reach the
// latest driver result through the one global object of the process.
#pragma once

#include "core/CxxGlobal.h"

#include <atomic>
#include <cstdint>

class CjdGlobal : public CxxGlobal {
public:
    CjdGlobal();
    ~CjdGlobal() override;

    // The core's initialisation, as a bool.
    bool Start() override;
    // A warning box with the message's text; a driver library puts its own prompt here.
    virtual void Warning(UINT messageId, int value = 0);

    // The nesting of the program's guided set-up steps, during which drivers must not prompt
    // the user (host service 8). The engine globals keep the count; elsewhere it is 0.
    virtual int32_t GetQuietDepth() const { return 0; }

    // The global object as the driver layer's, or null when there is none or it is
    // another kind of global object.
    static CjdGlobal* Get();

    // The result of the latest driver command or host service. Scope sweeps are delivered
    // on a driver's thread while the user-interface thread reads the result, so it is
    // atomic.
    int32_t GetLastResult() const { return m_lastResult.load(std::memory_order_relaxed); }
    void SetLastResult(int32_t result) { m_lastResult.store(result, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_lastResult{0};
};
