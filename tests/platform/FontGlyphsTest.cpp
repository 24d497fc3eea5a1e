#include "platform/gdi/FontGlyphs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct FontDC {
    CDC dc;
    CFont font;
    explicit FontDC(const char16_t* face) {
        dc.CreateCompatibleDC(nullptr);
        LOGFONTW lf{};
        lf.lfHeight = -16;
        std::copy(face, face + std::char_traits<char16_t>::length(face) + 1, lf.lfFaceName);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
    }
};

// A character the font lacks is marked, even though the toolkit would draw it from a
// fallback font; without the flag it gets the default glyph 0.
TEST(FontGlyphs, MissingCharactersAreMarked) {
    FontDC f(u"Liberation Sans");
    const char16_t text[] = u"A\u4E2D\U0001F600";
    const int n = static_cast<int>(std::char_traits<char16_t>::length(text));
    WORD marked[8]{}, plain[8]{};
    ASSERT_EQ(GetGlyphIndicesW(f.dc.m_hAttribDC, text, n, marked, GGI_MARK_NONEXISTING_GLYPHS), DWORD(n));
    EXPECT_NE(marked[0], 0xFFFF);
    EXPECT_NE(marked[0], 0);
    EXPECT_EQ(marked[1], 0xFFFF);
    EXPECT_EQ(marked[2], 0xFFFF); // both halves of the pair
    EXPECT_EQ(marked[3], 0xFFFF);
    ASSERT_EQ(GetGlyphIndicesW(f.dc.m_hAttribDC, text, n, plain, 0), DWORD(n));
    EXPECT_EQ(plain[1], 0);
    EXPECT_EQ(GetGlyphIndicesW(nullptr, text, n, plain, 0), GDI_ERROR);
}

// The requested face is what GetTextFace answers; the resolved one says what is drawn.
TEST(FontGlyphs, ResolvedFaceShowsASubstitute) {
    FontDC f(u"Symbol");
    EXPECT_EQ(f.dc.GetTextFace(), u"Symbol");
    const std::u16string resolved = GetResolvedTextFace(f.dc);
    EXPECT_FALSE(resolved.empty());
    EXPECT_NE(resolved, u"Symbol"); // no font of that name on the test machines
    FontDC real(u"Liberation Sans");
    EXPECT_EQ(GetResolvedTextFace(real.dc), u"Liberation Sans");
}

} // namespace
