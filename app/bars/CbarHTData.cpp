#include "app/bars/CbarHTData.h"

namespace {

template <class T>
bool Store(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void CbarHTData::Set(bool activeFlag, bool numericFlag, std::uint32_t colourValue, const CxxTString& head,
                     const CxxTString& value) {
    const bool look = Store(active, activeFlag);
    if (Store(colour, colourValue) || look)
        headDirty = valueDirty = true;
    const bool mode = Store(numeric, numericFlag);
    if (Store(valueText, value) || mode)
        valueDirty = true;
    if (Store(headText, head))
        headDirty = true;
}

void CbarHTData::SetFormat(std::int32_t decimalPlaces, const CxxTString& name, const CxxTString& units) {
    const bool places = Store(decimals, decimalPlaces);
    const bool named = Store(nameText, name);
    if (Store(unitsText, units) || places || named)
        valueDirty = true;
}

void CbarHTData::SetHeadText(const CxxTString& text) {
    if (Store(headText, text))
        headDirty = true;
}

void CbarHTData::SetValueText(const CxxTString& text) {
    if (Store(valueText, text))
        valueDirty = true;
}

void CbarHTData::SetShown(bool show) {
    if (Store(shown, show))
        shownDirty = true;
}
