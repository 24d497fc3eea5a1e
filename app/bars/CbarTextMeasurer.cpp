/*
 * Measures text with fonts it makes on demand, one per height, selected into a memory DC that the
 * drawer is bound to. SelectHeight must come before the measures, since the extents are cached
 * under the height it last set. A new font description drops fonts and extents together.
 */
#include "app/bars/CbarTextMeasurer.h"

namespace {

// Enough for every text a large bar shows at every height a layout tries.
constexpr std::size_t kMaxCachedExtents = 8192;

} // namespace

CbarDCTextMeasurer::CbarDCTextMeasurer() {
    m_dc.CreateCompatibleDC(nullptr);
    m_drawer.Bind(&m_dc);
}

CbarDCTextMeasurer::~CbarDCTextMeasurer() {
    // The DC's first font goes back before the members are destroyed: m_fonts goes before m_dc,
    // and a font still selected in a DC must not be deleted.
    if (m_original)
        m_dc.SelectObject(m_original);
    m_drawer.Bind(nullptr);
}

void CbarDCTextMeasurer::SetFontSpec(const CxxFontSpec& spec) {
    // Clearing m_original as well as the height makes the next SelectHeight select a font again,
    // even for the height used last.
    if (m_original) {
        m_dc.SelectObject(m_original);
        m_original = nullptr;
    }
    m_spec = spec;
    m_fonts.clear();
    m_extents.clear();
    m_height = 0;
}

CFont* CbarDCTextMeasurer::FontFor(int height) {
    auto found = m_fonts.find(height);
    // A font that could not be made stays in the map too, so a failed height gives null at once
    // and is not tried again.
    if (found != m_fonts.end())
        return found->second->GetSafeHandle() ? found->second.get() : nullptr;
    auto font = std::make_unique<CFont>();
    if (height == kOwnSize) {
        m_spec.CreateScaledFont(*font, nullptr, 1.0);
    } else {
        LOGFONTW logFont = m_spec.m_logFont;
        // A negative lfHeight asks for the character height without internal leading: height 20
        // gives -20. Width 0 lets GDI choose the width that suits it.
        logFont.lfHeight = -height;
        logFont.lfWidth = 0;
        font->CreateFontIndirect(&logFont);
    }
    CFont* made = font->GetSafeHandle() ? font.get() : nullptr;
    m_fonts.emplace(height, std::move(font));
    return made;
}

void CbarDCTextMeasurer::SelectHeight(int height) {
    if (height == m_height && m_original)
        return;
    m_height = height;
    // A font that cannot be made leaves the one selected before in use.
    if (CFont* font = FontFor(height)) {
        CFont* previous = m_dc.SelectObject(font);
        if (!m_original)
            m_original = previous;
    }
}

CSize CbarDCTextMeasurer::Cached(char kind, const CxxTString& text, int style,
                                 CSize (CbarDCTextMeasurer::*measure)(const CxxTString&, int)) {
    std::u16string key;
    key.reserve(text.size() + 2);
    // The kind keeps a plain text and the same text measured as units apart in the one map.
    key.push_back(static_cast<char16_t>(kind));
    key.push_back(static_cast<char16_t>(style + 1));
    key.append(text.begin(), text.end());
    auto found = m_extents.find({m_height, key});
    if (found != m_extents.end())
        return found->second;
    // A full cache is emptied whole; texts still in use are simply measured again.
    if (m_extents.size() >= kMaxCachedExtents)
        m_extents.clear();
    const CSize size = (this->*measure)(text, style);
    m_extents.emplace(std::make_pair(m_height, std::move(key)), size);
    return size;
}

CSize CbarDCTextMeasurer::MeasureText(const CxxTString& text, int) {
    return m_drawer.GetTextExtent(text);
}

CSize CbarDCTextMeasurer::MeasureUnits(const CxxTString& text, int) {
    return m_drawer.MeasureUnitText(text);
}

CSize CbarDCTextMeasurer::Text(const CxxTString& text) {
    return Cached('t', text, 0, &CbarDCTextMeasurer::MeasureText);
}

CSize CbarDCTextMeasurer::Units(const CxxTString& units) {
    return Cached('u', units, 0, &CbarDCTextMeasurer::MeasureUnits);
}

CSize CbarDCTextMeasurer::AxisLabel(const CxxTString& name, const CxxTString& units, int style) {
    // Few captions, measured once a layout: not worth a cache entry.
    return m_drawer.MeasureAxisLabel(name, units, style);
}
