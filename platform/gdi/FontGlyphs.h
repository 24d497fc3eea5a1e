// What the font selected into a DC can really show: glyph indices from its character map,
// with characters it lacks marked, and the face the toolkit resolved the request to.
// GetTextFace answers the face the logical font asked for; a drawing that depends on a
// particular face (a symbol font's letters standing for other signs) must ask for the
// resolved one, since a substitute would draw plain letters instead.
#pragma once

#include "platform/gdi/CDC.h"

#include <string>

// Missing characters get the index 0xFFFF instead of the font's default glyph.
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;

// One index per UTF-16 code unit of `text` (both units of a surrogate pair get the pair's
// glyph); answers `count`, or GDI_ERROR for a bad DC or arguments. Only the font's own
// character map counts: no fallback font stands in for a missing character.
DWORD GetGlyphIndicesW(HDC dc, const char16_t* text, int count, WORD* indices, DWORD flags);

// The family the DC's current font was resolved to, as GetTextFaceW answers the requested
// face: characters copied (count includes the terminator), or the length needed with a
// null buffer.
int GetResolvedTextFace(HDC dc, int count, char16_t* face);
std::u16string GetResolvedTextFace(const CDC& dc);
