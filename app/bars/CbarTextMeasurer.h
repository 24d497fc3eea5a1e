// Text extents for the Digits bar's layout. A layout tries many font heights for every slot,
// so the measurer is its own object: tests give the bar one with fixed metrics, the program
// one that keeps a font per pixel height and the extents it has measured with it.
#pragma once

#include "core/CxxFontSpec.h"
#include "core/CxxTString.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "views/common/CdwDC.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

class CbarTextMeasurer {
public:
    // The height that stands for the font specification's own size.
    static constexpr int kOwnSize = -1;

    virtual ~CbarTextMeasurer() = default;
    // Makes the font of the height current for the measures that follow.
    virtual void SelectHeight(int height) = 0;
    virtual CSize Text(const CxxTString& text) = 0;
    // Units with raised exponent digits, as the unit-text drawer writes them.
    virtual CSize Units(const CxxTString& units) = 0;
    // A name and units in a label style, as axis labels are written.
    virtual CSize AxisLabel(const CxxTString& name, const CxxTString& units, int style) = 0;
    // The font of a height for drawing; null when there is none (the measurer draws nothing).
    virtual CFont* FontFor(int /*height*/) { return nullptr; }
    virtual void SetFontSpec(const CxxFontSpec& /*spec*/) {}
};

// Measures on a memory DC with fonts made from the font description; every height made once
// and every measured text remembered with its height, until the description changes.
class CbarDCTextMeasurer : public CbarTextMeasurer {
public:
    CbarDCTextMeasurer();
    ~CbarDCTextMeasurer() override;

    void SelectHeight(int height) override;
    CSize Text(const CxxTString& text) override;
    CSize Units(const CxxTString& units) override;
    CSize AxisLabel(const CxxTString& name, const CxxTString& units, int style) override;
    CFont* FontFor(int height) override;
    void SetFontSpec(const CxxFontSpec& spec) override;

private:
    CSize Cached(char kind, const CxxTString& text, int style,
                 CSize (CbarDCTextMeasurer::*measure)(const CxxTString&, int));
    CSize MeasureText(const CxxTString& text, int);
    CSize MeasureUnits(const CxxTString& text, int);

    CxxFontSpec m_spec;
    CDC m_dc;
    CdwDC m_drawer;
    CFont* m_original = nullptr;
    int m_height = 0;
    std::map<int, std::unique_ptr<CFont>> m_fonts;
    std::map<std::pair<int, std::u16string>, CSize> m_extents;
};
