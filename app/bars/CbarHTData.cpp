/*
 * Keeps a record's dirty marks honest: a setter compares before it stores, and marks head, value
 * or visibility only on a real difference. Nothing here clears a mark, so changes add up over
 * several calls until the owner clears them.
 */
#include "app/bars/CbarHTData.h"

namespace {

template <class T>
bool StoreIfChanged(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void CbarHTData::Set(bool activeFlag, bool numericFlag, std::uint32_t colourValue, const CxxTString& head,
                     const CxxTString& value) {
    const bool look = StoreIfChanged(active, activeFlag);
    // The store stands left of the || on purpose: with the flag first, a changed active state
    // would short-circuit and the new colour would be lost.
    if (StoreIfChanged(colour, colourValue) || look)
        headDirty = valueDirty = true;
    const bool mode = StoreIfChanged(numeric, numericFlag);
    if (StoreIfChanged(valueText, value) || mode)
        valueDirty = true;
    if (StoreIfChanged(headText, head))
        headDirty = true;
}

void CbarHTData::SetFormat(std::int32_t decimalPlaces, const CxxTString& name, const CxxTString& units) {
    const bool places = StoreIfChanged(decimals, decimalPlaces);
    const bool named = StoreIfChanged(nameText, name);
    if (StoreIfChanged(unitsText, units) || places || named)
        valueDirty = true;
}

void CbarHTData::SetHeadText(const CxxTString& text) {
    if (StoreIfChanged(headText, text))
        headDirty = true;
}

void CbarHTData::SetValueText(const CxxTString& text) {
    if (StoreIfChanged(valueText, text))
        valueDirty = true;
}

void CbarHTData::SetShown(bool show) {
    if (StoreIfChanged(shown, show))
        shownDirty = true;
}
