// The display record of one reading row, framed group or monitor slot: the owner writes it
// through setters that mark only what really changed, and the row repaints only what is
// marked when it flushes. The panel part writes every record on every pass, so unmarked
// writes are what keeps the bars from flickering.
#pragma once

#include "core/CxxTString.h"
#include "platform/base/WinDef.h"

#include <cstdint>

class CbarHTData {
public:
    // Colour and active mark head and value; the value's mode and text mark the value;
    // the head's text marks the head.
    void Set(bool active, bool numeric, std::uint32_t colour, const CxxTString& headText,
             const CxxTString& valueText);
    // Decimals and the two owner texts; any change marks the value.
    void SetFormat(std::int32_t decimals, const CxxTString& nameText, const CxxTString& unitsText);
    void SetHeadText(const CxxTString& text);
    void SetValueText(const CxxTString& text);
    void SetShown(bool shown);
    void ClearDirty() { headDirty = valueDirty = shownDirty = false; }
    bool IsDirty() const { return headDirty || valueDirty || shownDirty; }

    bool shown = true;
    bool active = false;
    bool numeric = false;
    std::int32_t decimals = 0;
    CxxTString nameText;
    CxxTString unitsText;
    std::uint32_t colour = 0;
    CxxTString headText;
    CxxTString valueText;
    bool headDirty = false;
    bool valueDirty = false;
    bool shownDirty = false;
};

// The plain RGB of a palette-relative colour (a true-colour screen maps nothing).
inline COLORREF PlainColour(std::uint32_t colour) {
    return static_cast<COLORREF>(colour & 0xFFFFFFu);
}
