// What the Model window's three layers and its geometry share, and no one outside this folder
// needs: the model's own pixel density, rectangle helpers, the profile's model font and the
// line between two related boxes. Not installed; included by the Model window's sources alone.
#pragma once

#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfileFonts.h"
#include "platform/gdi/CDC.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"

#include <algorithm>
#include <cstdint>

namespace cvmodel {

// The model plane's logical units: 1/96 inch at zoom 1.
constexpr int kModelDpi = 96;

inline bool IsEmptyModelRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline RECT UnionModelRect(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

inline bool ModelRectsMeet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline COLORREF ModelColour(std::int32_t colour) {
    return static_cast<COLORREF>(colour) & 0x00FFFFFFu;
}

// The model font of the user's profile, made for the context.
inline bool MakeModelFont(CFont& font, CDC* dc, double scale) {
    CxxFontSpec spec;
    if (CjeGlobal* global = CjeGlobal::Get())
        spec = global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kModel);
    return spec.CreateScaledFont(font, dc, scale);
}

// The line between two boxes with both heads, as the drawing takes it.
struct ModelLine {
    POINT from{}, to{};
    POINT outHead[3]{}, inHead[3]{};
};

// The line between two boxes, its out head at `self`'s end.
ModelLine LineBetween(CvModelData& data, CvModelVOB* a, CvModelVOB* b, CvModelVOB* self);
// What a line and its heads cover, a pixel wider all round.
RECT LineBounds(const ModelLine& line);

} // namespace cvmodel
