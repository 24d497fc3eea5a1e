/*
 * Archives a recording's item times with the settings that tell how to read them; Clear drops the
 * stored times but keeps those settings.
 */
#include "engine/records/CjdTimeBase.h"

#include "core/CxxArchive.h"

CxxDynamic& CjdTimeBase::Creator() {
    return CxxDynamicCreator<CjdTimeBase>::Instance("CjdTimeBase");
}

void CjdTimeBase::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_ticks, m_times, m_unit, m_period, m_explicit, m_tickMode);
}

void CjdTimeBase::Clear() {
    m_ticks.clear();
    m_times.clear();
}
