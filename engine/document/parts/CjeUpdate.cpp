/*
 * Decides which update calls may lead to a repaint, times the work after them, and sorts out the
 * hints that call for a full rebuild. IsDue takes the time stamp from which Elapsed measures, so
 * it has to be called first.
 */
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

// With everyN 4, three streaming calls return false and the fourth returns true and restarts the
// count. The stamp is taken even when the call is not due.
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
    // Outside a stream the count restarts, so the next stream begins with a full batch.
    m_count = 0;
    return true;
}

std::uint32_t CjeUpdate::Elapsed() {
    const std::uint32_t elapsed = TickDifference(m_lastCallTick, timeGetTime());
    if (elapsed > m_maxElapsed)
        m_maxElapsed = elapsed;
    return elapsed;
}

bool IsRedrawHint(CjeHint hint) {
    // The hints after which a whole table, graph or chart must be rebuilt; every other
    // hint is handled by the views piecemeal or not at all.
    switch (hint) {
    case CjeHint::None:
    case CjeHint::NewDocument:
    case CjeHint::PathChanged:
    case CjeHint::RuleChanged:
    case CjeHint::ValueEdited:
    case CjeHint::TextChannelChanged:
    case CjeHint::AnalysisSettings:
    case CjeHint::AnalysisSettingsRates:
    case CjeHint::OptionsChanged:
        return true;
    default:
        // Both ends are included: 8 to 23, 29 to 36, 58 to 66, 74 to 80 and 82 to 84.
        return IsHintBetween(hint, CjeHint::ClearedForInterface, CjeHint::ObjectShown) ||
               IsHintBetween(hint, CjeHint::VariableEdited, CjeHint::RowsDeleted) ||
               IsHintBetween(hint, CjeHint::TimeUnitChanged, CjeHint::RuleEditorDeleted) ||
               IsHintBetween(hint, CjeHint::ChannelCreated, CjeHint::Reserved80) ||
               IsHintBetween(hint, CjeHint::ModellerChanged, CjeHint::RowAdded);
    }
}
