#include "engine/document/parts/CjeUpdate.h"

#include "core/CxxRuntime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocServices.h"
#include "platform/system/Clock.h"

void CjeUpdate::Init(std::int32_t period, std::int32_t everyN, bool force) {
    m_force = force;
    m_everyN = everyN;
    m_period = period;
    m_count = 0;
    m_totalCount = 0;
    m_maxElapsed = 0;
    m_lastCallTick = 0;
    m_active = true;
}

bool CjeUpdate::IsDue() {
    m_lastCallTick = timeGetTime();
    if (m_force)
        return true;
    if (m_doc && m_doc->Services().FaceIsStreaming()) {
        ++m_count;
        ++m_totalCount;
        if (m_count < m_everyN)
            return false;
        m_maxElapsed = 0;
        m_count = 0;
        return true;
    }
    m_count = 0;
    return true;
}

std::uint32_t CjeUpdate::Elapsed() {
    const std::uint32_t elapsed = TickDifference(m_lastCallTick, timeGetTime());
    if (elapsed > m_maxElapsed)
        m_maxElapsed = elapsed;
    return elapsed;
}

bool IsRedrawHint(int hint) {
    // The hints after which a whole table, graph or chart must be rebuilt; every other
    // hint is handled by the views piecemeal or not at all.
    if (hint == 0 || hint == 1 || hint == 3)
        return true;
    if ((hint >= 8 && hint <= 23) || (hint >= 29 && hint <= 36) || (hint >= 58 && hint <= 66))
        return true;
    if (hint == 71 || (hint >= 74 && hint <= 80) || (hint >= 82 && hint <= 84))
        return true;
    return hint == 98 || hint == 99 || hint == 108 || hint == 109 || hint == 112;
}
