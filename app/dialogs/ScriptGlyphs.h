// Whether a font draws the superscript and subscript characters that labels use for units
// (s⁻¹, m², x₀): a font that lacks them, or shows them no smaller than plain characters,
// makes the labels fall back to raised and lowered plain digits.
#pragma once

#include "platform/base/AfxTypes.h"

#include <string>
#include <string_view>

class CDC;

// What the test asks of a font; the screen's fonts answer through a device context.
class ScriptGlyphFont {
public:
    virtual ~ScriptGlyphFont() = default;
    // One index per character, 0xFFFF for a character the font lacks; false when the font
    // cannot say.
    virtual bool GlyphIndices(std::u16string_view text, WORD* indices) const = 0;
    virtual int CharWidth(char16_t c) const = 0;
};

// True when every character of `text` that the font lacks is one of the four script
// characters (superscript minus and one, subscript zero and o) and the font still gives it
// a width above zero and below that of its plain counterpart ('-', '1', '0', 'o'). Without
// glyph indices every character of the text must pass that width test.
bool FontSupportsScriptGlyphs(const ScriptGlyphFont& font, std::u16string_view text);
// The same for the font selected into the device context.
bool FontSupportsScriptGlyphs(CDC* pDC, std::u16string_view text);
// For a face name at the default height on a screen context; false when no context or font.
bool FontNameSupportsScriptGlyphs(const std::u16string& face, std::u16string_view text);
// For the status line's font.
bool StatusFontSupportsScriptGlyphs(std::u16string_view text);
