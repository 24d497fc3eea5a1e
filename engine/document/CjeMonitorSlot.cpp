/*
 * Reads and writes a monitor slot and its values in current and older layouts. Fields an older
 * layout lacks get a value here, so a loaded object never keeps stale ones.
 */
#include "engine/document/CjeMonitorSlot.h"

#include "core/CxxArchive.h"

CxxDynamic& CjeMonitorValue::Creator() {
    return CxxDynamicCreator<CjeMonitorValue>::Instance("CjeMonitorValue");
}

void CjeMonitorValue::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    if (ar.IsStoring() || version >= 2) {
        ar.Exchange(changed, extraFlag, tag, value, textValid, text);
        return;
    }
    extraFlag = false;
    ar.Exchange(changed, tag, value, textValid, text);
}

CjeMonitorSlot::~CjeMonitorSlot() = default;

CxxDynamic& CjeMonitorSlot::Creator() {
    return CxxDynamicCreator<CjeMonitorSlot>::Instance("CjeMonitorSlot");
}

CjeMonitorSlot& CjeMonitorSlot::operator=(const CjeMonitorSlot& other) {
    // Copies the slot's own fields only; the CjeChRoot part of the target stays as it was.
    if (this == &other)
        return *this;
    shown = other.shown;
    rangeLow = other.rangeLow;
    rangeHigh = other.rangeHigh;
    lowText = other.lowText;
    highText = other.highText;
    slotTag = other.slotTag;
    firstValue = other.firstValue;
    reading = other.reading;
    thirdValue = other.thirdValue;
    fourthValue = other.fourthValue;
    return *this;
}

void CjeMonitorSlot::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    // The slot registers itself before its fields are exchanged; a refusal without a recorded
    // error is reported as a memory error.
    if (version >= 2 && !ArchiveRegisterObject(ar, this))
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
    CjeChRoot::Serialize(ar);
    if (version >= 3) {
        ar.Exchange(reading, firstValue, fourthValue, thirdValue, shown, rangeLow, rangeHigh, lowText,
                    highText, slotTag);
        return;
    }
    ar.Exchange(reading, firstValue, shown, rangeLow, rangeHigh, lowText, highText, slotTag);
    // Before version 3 only two values were stored, so the fourth starts as the reading and the
    // third as the first.
    fourthValue = reading;
    thirdValue = firstValue;
}
