/*
 * Saves and restores a recording whose inputs each carry their own sensor. CjdRemote passes the
 * archive to its members in a fixed order and the input list does the same for its elements, so
 * any change of order changes the archive form.
 */
#include "engine/records/CjdRemote.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"

#include <new>

CjdRemoteInput& CjdRemoteInput::operator=(const CjdRemoteInput& other) {
    Assign(other);
    return *this;
}

void CjdRemoteInput::Assign(const CjdInput& input) {
    if (this == &input)
        return;
    CjdInput::Assign(input);
    // When the source has no sensor, the one already held here stays.
    if (const CjdSensor* sensor = input.GetSensorForReading())
        m_sensor.Assign(*sensor);
}

// The caller owns the copy and must test for null, since an exception while copying ends here.
CjdInput* CjdRemoteInput::Clone() const {
    try {
        return new CjdRemoteInput(*this);
    } catch (...) {
        return nullptr;
    }
}

CxxDynamic& CjdRemoteInputs::Creator() {
    return CxxDynamicCreator<CjdRemoteInputs>::Instance("CjdRemoteInputs");
}

void CjdRemoteInputs::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CjdRemoteInput& input : *this)
            input.Serialize(ar);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(count), CjdInput::kMinArchiveBytes);
    // Filled apart and swapped in at the end, so the present inputs are replaced only after the
    // last one has been read.
    CjdRemoteInputs read;
    read.resize(static_cast<std::size_t>(count));
    for (CjdRemoteInput& input : read)
        input.Serialize(ar);
    swap(read);
}

CxxDynamic& CjdRemote::Creator() {
    return CxxDynamicCreator<CjdRemote>::Instance("CjdRemote");
}

CjdRemote::CjdRemote() = default;

CjdRemote::~CjdRemote() = default;

void CjdRemote::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    m_date.Serialize(ar);
    m_timespan.Serialize(ar);
    m_timeBase.Serialize(ar);
    m_inputs.Serialize(ar);
    m_values.Serialize(ar);
    m_items.Serialize(ar);
    m_sid.Serialize(ar);
    if (ar.IsStoring() || version >= 2) {
        m_events.Serialize(ar);
        m_timerSetup.Serialize(ar);
        ar.Exchange(m_count);
        ar.Exchange(m_flags);
        return;
    }
    // Version 1 goes from the SID document straight to the count and six flags, so the last two
    // flags are turned off and events from earlier use are dropped.
    ar.Exchange(m_count);
    for (int i = 0; i < 6; ++i)
        ar.Exchange(m_flags[i]);
    m_flags[6] = false;
    m_flags[7] = false;
    m_events.clear();
}
