/*
 * Starts a date at the current local time and archives it as seven integers, in the same order
 * both ways.
 */
#include "engine/records/CjdDate.h"

#include "core/CxxArchive.h"
#include "core/CxxDateText.h"

CjdDate::CjdDate() {
    GetLocalTimeNow(m_time);
}

CjdDate::~CjdDate() = default;

CxxDynamic& CjdDate::Creator() {
    return CxxDynamicCreator<CjdDate>::Instance("CjdDate");
}

void CjdDate::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        // tm_year counts from 1900 and tm_mon from 0: 124 and 0 are stored as 2024 and 1.
        ar.WriteInt32(m_time.tm_year + 1900);
        ar.WriteInt32(m_time.tm_mon + 1);
        ar.WriteInt32(m_time.tm_mday);
        ar.WriteInt32(m_time.tm_hour);
        ar.WriteInt32(m_time.tm_min);
        ar.WriteInt32(m_time.tm_sec);
        ar.WriteInt32(m_time.tm_isdst);
        return;
    }
    // All seven are read before any is judged, so a bad date still leaves the archive just past
    // it.
    int fields[7];
    for (int& f : fields)
        f = ar.ReadInt32();
    MakeTimeValue(m_time, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
}
