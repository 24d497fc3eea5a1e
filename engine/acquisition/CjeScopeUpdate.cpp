/*
 * Sweeps widen a waiting range through NoteFrame, IsRedrawDue weighs that against the measured
 * drawing times, and MarkRedrawn empties the range for the next sweep.
 */
#include "engine/acquisition/CjeScopeUpdate.h"

#include "platform/system/Clock.h"

#include <algorithm>

void CjeScopeUpdate::Reset() {
    m_drawStart = m_drawEnd = m_lastRedraw = 0;
    m_drawCount = 0;
    m_drawAverage = 0;
    m_dataWaiting = false;
    m_fullRedraw = false;
    m_rangeFirst = m_rangeLast = 0;
}

void CjeScopeUpdate::MarkDrawStart() {
    m_drawStart = timeGetTime();
}

void CjeScopeUpdate::MarkDrawEnd() {
    m_drawEnd = timeGetTime();
    // Unsigned, so a drawing across the clock's wrap still measures right.
    const std::uint32_t d = m_drawEnd - m_drawStart;
    if (m_drawCount > 1000000)
        m_drawCount = 1;
    // Running mean: an average of 10 ms over 3 drawings and a new one of 18 ms give (30 + 18) / 4
    // = 12.
    m_drawAverage = (m_drawAverage * m_drawCount + d) / (m_drawCount + 1);
    m_drawCount += 1;
}

void CjeScopeUpdate::NoteFrame(bool complete, std::int32_t first, std::int32_t last) {
    if (m_dataWaiting) {
        // Sweeps not yet drawn merge: 10..20 followed by 5..15 leaves 5..20 to redraw.
        m_rangeFirst = std::min(m_rangeFirst, first);
        m_rangeLast = std::max(m_rangeLast, last);
    } else {
        m_rangeFirst = first;
        m_rangeLast = last;
    }
    if (complete)
        m_fullRedraw = true;
    m_dataWaiting = true;
}

bool CjeScopeUpdate::IsRedrawDue() const {
    if (!m_dataWaiting)
        return false;
    const std::uint32_t now = timeGetTime();
    // Caps the wait for slow drawings: at a 2000 ms average the test below would hold back 1000
    // ms.
    if (now - m_lastRedraw >= static_cast<std::uint32_t>(m_maxInterval))
        return true;
    return static_cast<double>(now - m_drawEnd) >= m_drawAverage / 2;
}

void CjeScopeUpdate::MarkRedrawn() {
    m_lastRedraw = timeGetTime();
    m_dataWaiting = false;
    m_fullRedraw = false;
    m_rangeFirst = m_rangeLast = 0;
}
