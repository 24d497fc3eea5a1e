// Text drawing shared by the graph library's drawing context and the data windows' one:
// rotated text with a stacked fallback, units with raised exponents, axis labels and the
// X mark. Each context keeps its own size tables and hooks and calls these with its DC;
// all work in the DC's logical units with its current font, alignment and pen.
#pragma once

#include "core/CxxTString.h"
#include "platform/gdi/CDC.h"

// The font selected in the DC, as the DC hands it back.
CFont* CaaCurrentFont(CDC& dc);

// True when the current font is TrueType or vector, or the device rotates characters.
bool CaaCanRotateText(CDC& dc);

// One character under the other: upwards from y when the alignment has TA_BOTTOM, else
// downwards. The extent is the widest character by the sum of the heights.
BOOL CaaStackedText(CDC& dc, bool draw, int x, int y, const CxxTString& text, CSize* extent);

// Reading upwards at 90 degrees in a font made from the current one; stacked when the font
// cannot rotate. The extent is that of the rotated font (along the text, across it).
BOOL CaaRotatedText(CDC& dc, bool draw, int x, int y, const CxxTString& text, CSize* extent);

// A unit with raised exponents: runs of digits (with a minus that a digit follows) in a
// font three quarters high, top-aligned with the rest so they stand raised. Each run
// advances by its width plus one (upwards when vertical). `raise` false draws the text
// plainly. The background is transparent while drawing.
BOOL CaaUnitText(CDC& dc, bool vertical, bool draw, bool raise, int x, int y, const CxxTString& unit,
                 CSize* extent);

// Name and unit in a unit-label style: 1 "name (unit)", 2 "name / unit", else the name, one
// space (two when vertical) and the unit; the unit alone when the name is empty, the name
// alone when the unit is. `raise` as for CaaUnitText.
BOOL CaaAxisLabel(CDC& dc, bool vertical, bool draw, bool raise, int x, int y, const CxxTString& name,
                  const CxxTString& unit, int style, CSize* extent);

// An X of two diagonal strokes with the given half size, one multi-polyline call; the
// caller lends the scratch points (4) and counts (2).
void CaaXMark(CDC& dc, POINT point, SIZE half, POINT* points, DWORD* counts);

// True when every character of the text has a glyph in the DC's font itself (no fallback
// font counts); an empty text is shown trivially.
bool FontHasGlyphs(CDC* dc, const CxxTString& text);
