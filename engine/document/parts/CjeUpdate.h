// The redraw throttle of the parts and views that follow a live stream: while the
// interface streams, only one call in everyN is due, so a fast stream cannot drown the
// user-interface thread in repaints.
#pragma once

#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/parts/CjeUpdateHint.h"

#include <cstdint>

class CjeUpdate : public CjeDocRoot {
public:
    CjeUpdate() = default;

    // Every caller passes period 100 and everyN 4; force is the monitor's every-item flag.
    void Init(std::int32_t period, std::int32_t everyN, bool force);
    bool IsDue();
    // Milliseconds since the last IsDue; remembers the largest since the last due call.
    std::uint32_t Elapsed();
    void ClearActive() { m_active = false; }

    std::int32_t m_everyN = 0;
    bool m_force = false;
    std::int32_t m_count = 0;
    std::int32_t m_totalCount = 0;
    std::uint32_t m_maxElapsed = 0;
    std::uint32_t m_lastCallTick = 0;
    std::int32_t m_ownerValue = 0;
    bool m_active = false;
    std::int32_t m_spare = 0;
    std::int32_t m_period = 0;
};
