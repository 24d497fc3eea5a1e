/*
 * Decides whether a font can show script characters by asking first for its glyph indices and
 * then, for characters reported missing, comparing measured widths. The entry points taking a face
 * name or the status line's font put the font on a temporary screen context, and that context is
 * wrapped in an adapter so that one width and index rule serves them all. Failing to get a font or
 * context counts as no support.
 */
#include "app/dialogs/ScriptGlyphs.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/FontGlyphs.h"
#include "platform/gdi/GdiObjects.h"

#include <vector>

namespace {

// Paired by index with the plain characters below, so both arrays must keep the same order and
// length.
constexpr char16_t kScript[4] = {u'\u207B', u'\u00B9', u'\u2080', u'\u2092'};
constexpr char16_t kPlain[4] = {u'-', u'1', u'0', u'o'};
constexpr WORD kMissing = 0xFFFF;

// The character is a script character the font draws smaller than its plain counterpart.
bool ScriptCharacterFits(const ScriptGlyphFont& font, char16_t c) {
    for (int k = 0; k < 4; ++k) {
        if (c != kScript[k])
            continue;
        const int width = font.CharWidth(c);
        // A script one 4 wide against a plain one 7 wide passes; 7 against 7 fails, as does a
        // width of 0.
        return width > 0 && width < font.CharWidth(kPlain[k]);
    }
    return false;
}

class DCFont : public ScriptGlyphFont {
public:
    explicit DCFont(CDC* dc) : m_dc(dc) {}
    bool GlyphIndices(std::u16string_view text, WORD* indices) const override {
        const std::u16string copy(text);
        return GetGlyphIndicesW(m_dc->GetSafeHdc(), copy.c_str(), static_cast<int>(copy.size()), indices,
                                GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    }
    int CharWidth(char16_t c) const override { return m_dc->GetTextExtent(&c, 1).cx; }

private:
    CDC* m_dc;
};

// A screen-compatible context with a font selected for the life of the object.
bool TestWithFont(HGDIOBJ font, std::u16string_view text) {
    CDC dc;
    if (!font || !dc.CreateCompatibleDC(nullptr) || !dc.GetSafeHdc())
        return false;
    // The previous font goes back before the context ends, so the caller can delete its own font
    // while it is selected nowhere.
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font);
    const bool result = FontSupportsScriptGlyphs(&dc, text);
    ::SelectObject(dc.GetSafeHdc(), old);
    return result;
}

} // namespace

bool FontSupportsScriptGlyphs(const ScriptGlyphFont& font, std::u16string_view text) {
    std::vector<WORD> indices(text.size());
    // Empty text never queries the font and is supported.
    if (text.empty() || font.GlyphIndices(text, indices.data())) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (indices[i] == kMissing && !ScriptCharacterFits(font, text[i]))
                return false;
        return true;
    }
    for (char16_t c : text)
        if (!ScriptCharacterFits(font, c))
            return false;
    return true;
}

bool FontSupportsScriptGlyphs(CDC* pDC, std::u16string_view text) {
    if (!pDC || !pDC->GetSafeHdc())
        return false;
    return FontSupportsScriptGlyphs(DCFont(pDC), text);
}

bool FontNameSupportsScriptGlyphs(const std::u16string& face, std::u16string_view text) {
    LOGFONTW spec{};
    spec.lfCharSet = DEFAULT_CHARSET;
    // Leaves at least one zero at the end of the name, so longer names are cut.
    const std::size_t n = std::min<std::size_t>(face.size(), std::size(spec.lfFaceName) - 1);
    std::copy_n(face.begin(), n, spec.lfFaceName);
    CFont font;
    if (!font.CreateFontIndirect(&spec))
        return false;
    return TestWithFont(font.m_hObject, text);
}

bool StatusFontSupportsScriptGlyphs(std::u16string_view text) {
    // The status line draws with the platform's interface font.
    return TestWithFont(GetStockObject(DEFAULT_GUI_FONT), text);
}
