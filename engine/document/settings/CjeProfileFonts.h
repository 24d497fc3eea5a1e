// The eight window fonts of the user's profile, one font per profile section under the
// value "Font5". The document options keep the same eight fonts (CjeOptionFonts), so both
// name them through the one list below.
#pragma once

#include "core/CxxFontSpec.h"

class CjeProfileFonts {
public:
    enum Font { kDigits, kGraph, kTable, kModel, kChart, kChartHeading, kNotes, kScript, kFontCount };
    // Tenths of a point: headings stand out from the body text of a chart.
    static constexpr int kChartHeadingSize = 120;

    CjeProfileFonts();
    CjeProfileFonts(const CjeProfileFonts&) = default;
    CjeProfileFonts& operator=(const CjeProfileFonts&) = default;
    virtual ~CjeProfileFonts();

    // Every font to the default font, the chart heading at its own size.
    void ResetDefaults();
    // Each font from, or to, the "Font5" value of its section; a missing or malformed value
    // leaves the font as it is.
    void Load();
    void Save() const;

    // "Digits", "Graph", "Table", "Model", "Chart", "ChartH", "Notes", "Script".
    static const char16_t* SectionName(int font);

    CxxFontSpec& GetFont(int font) { return m_fonts[font]; }
    const CxxFontSpec& GetFont(int font) const { return m_fonts[font]; }

    CxxFontSpec m_fonts[kFontCount];
};
