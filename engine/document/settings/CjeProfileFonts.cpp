/*
 * Keeps the window fonts in an array indexed by the Font list and moves each to or from its own
 * profile section. The section names follow the same order, so index 5 is both kChartHeading and
 * "ChartH"; reordering one list alone would give windows each other's fonts.
 */
#include "engine/document/settings/CjeProfileFonts.h"

namespace {
const char16_t* const kSections[CjeProfileFonts::kFontCount] = {u"Digits", u"Graph",  u"Table", u"Model",
                                                                u"Chart",  u"ChartH", u"Notes", u"Script"};
const char16_t kFontValue[] = u"Font5";
} // namespace

CjeProfileFonts::CjeProfileFonts() {
    ResetDefaults();
}

CjeProfileFonts::~CjeProfileFonts() = default;

void CjeProfileFonts::ResetDefaults() {
    for (CxxFontSpec& font : m_fonts)
        font.Reset();
    // Must follow the loop, which resets the heading along with the others.
    m_fonts[kChartHeading].m_size = kChartHeadingSize;
    m_fonts[kChartHeading].m_defaultSize = kChartHeadingSize;
}

void CjeProfileFonts::Load() {
    for (int i = 0; i < kFontCount; ++i)
        m_fonts[i].ReadProfile(kSections[i], kFontValue);
}

void CjeProfileFonts::Save() const {
    for (int i = 0; i < kFontCount; ++i)
        m_fonts[i].WriteProfile(kSections[i], kFontValue);
}

const char16_t* CjeProfileFonts::SectionName(int font) {
    // An index outside 0 to 7 gives an empty text instead of reading past the table.
    return font >= 0 && font < kFontCount ? kSections[font] : u"";
}
