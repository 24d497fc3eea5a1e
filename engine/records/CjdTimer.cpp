#include "engine/records/CjdTimer.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "engine/records/CjdRecords.h"

CxxDynamic& CjdTimerTime::Creator() {
    return CxxDynamicCreator<CjdTimerTime>::Instance("CjdTimerTime");
}

void CjdTimerTime::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // One 64-bit value, swapped as a whole when the archive swaps.
    if (ar.IsStoring())
        ar.WriteSwapped(&m_picoseconds, sizeof m_picoseconds, 1);
    else
        ar.ReadSwapped(&m_picoseconds, sizeof m_picoseconds, 1);
}

double CjdTimerTime::GetSeconds() const {
    return static_cast<double>(m_picoseconds % kPerSecond) / static_cast<double>(kPerSecond) +
           static_cast<double>(m_picoseconds / kPerSecond);
}

CxxDynamic& CjdTimerEvent::Creator() {
    return CxxDynamicCreator<CjdTimerEvent>::Instance("CjdTimerEvent");
}

void CjdTimerEvent::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_bits);
    m_time.Serialize(ar);
}

std::int32_t CjdTimerEvent::Accumulate(std::int32_t bits, std::int64_t delta) {
    const std::int32_t changed = m_bits ^ bits;
    m_bits = bits;
    // Added as unsigned 64-bit words: the carry out of the low half goes into the high half,
    // and a clock that runs past the end wraps instead of being undefined.
    m_time.m_picoseconds = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_time.m_picoseconds) +
                                                     static_cast<std::uint64_t>(delta));
    return changed;
}

std::int32_t CjdTimerEvent::Accumulate(const FaceSessionRecord& record) {
    return Accumulate(record.timerBits, record.timerDelta);
}

CxxDynamic& CjdTimerEventV::Creator() {
    return CxxDynamicCreator<CjdTimerEventV>::Instance("CjdTimerEventV");
}

void CjdTimerEventV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CjdTimerEvent& event : *this)
            event.Serialize(ar);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    // Each event takes its bits and a 64-bit time at least.
    ar.CheckCount(static_cast<std::uint64_t>(count), 12);
    CjdTimerEventV read;
    read.resize(static_cast<std::size_t>(count));
    for (CjdTimerEvent& event : read)
        event.Serialize(ar);
    swap(read);
}

CxxDynamic& CjdTimerSetup::Creator() {
    return CxxDynamicCreator<CjdTimerSetup>::Instance("CjdTimerSetup");
}

void CjdTimerSetup::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_words);
    ar.Exchange(m_values);
}
