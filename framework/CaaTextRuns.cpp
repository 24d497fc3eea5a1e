/*
 * Measures and draws text in pieces on a device context: rotated or stacked text, units with small
 * exponents, axis labels, and an X mark. An axis label passes its name and unit on to smaller
 * pieces, each of which reports its extent so that the next one starts where it ended. With `draw`
 * false the same path only measures, so both uses give the same extent. Fonts and background modes
 * selected on the way are put back before returning.
 */
#include "framework/CaaTextRuns.h"

#include "platform/gdi/FontGlyphs.h"

#include <algorithm>
#include <vector>

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A minus counts only when a digit follows it: in "m-2" the minus belongs to the exponent, in
// "m-s" it is ordinary text. The length test keeps a minus at the very end from reading past the
// text.
bool StartsExponent(const CxxTString& s, std::size_t k) {
    return IsDigit(s[k]) || (s[k] == u'-' && k + 1 < s.size() && IsDigit(s[k + 1]));
}

// Where the run starting at `from` ends: an ordinary run stops before a digit or a minus
// that a digit follows; an exponent run takes the digits and such minus signs.
std::size_t RunEnd(const CxxTString& s, std::size_t from, bool exponent) {
    std::size_t i = from;
    while (i < s.size() && StartsExponent(s, i) == exponent)
        ++i;
    return i;
}

// A character at a time, surrogate pairs kept together.
std::vector<CxxTString> Characters(const CxxTString& text) {
    std::vector<CxxTString> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A high surrogate takes the next unit with it, because half a pair draws as no character.
        // One that ends the text stays a single unit.
        std::size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        out.emplace_back(text.substr(i, n));
        i += n - 1;
    }
    return out;
}

LOGFONTW CurrentLogFont(CDC& dc) {
    LOGFONTW lf{};
    if (CFont* current = CaaCurrentFont(dc))
        current->GetLogFont(&lf);
    return lf;
}

} // namespace

CFont* CaaCurrentFont(CDC& dc) {
    // Selecting a stock font hands back the one in use; it goes straight back in.
    CGdiObject* current = dc.SelectStockObject(DEVICE_DEFAULT_FONT);
    dc.SelectObject(current);
    return static_cast<CFont*>(current);
}

bool CaaCanRotateText(CDC& dc) {
    // Zeroed, so that when the metrics cannot be read the device capability alone decides.
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    if (tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR))
        return true;
    return (dc.GetDeviceCaps(TEXTCAPS) & TC_OP_CHARACTER) != 0;
}

BOOL CaaStackedText(CDC& dc, bool draw, int x, int y, const CxxTString& text, CSize* extent) {
    BOOL ok = TRUE;
    CSize total;
    const bool upwards = (dc.GetTextAlign() & TA_BOTTOM) != 0;
    for (const CxxTString& c : Characters(text)) {
        CSize e = dc.GetTextExtent(c);
        if (draw && !dc.TextOut(x, y, c))
            ok = FALSE;
        // The first character stands at y itself and the step follows it: with heights of 16 and y
        // at 100, the next ones go to 84 and 68 upwards, or 116 and 132 downwards.
        y += upwards ? -e.cy : e.cy;
        total.cx = std::max(total.cx, e.cx);
        total.cy += e.cy;
    }
    if (extent)
        *extent = total;
    return ok;
}

BOOL CaaRotatedText(CDC& dc, bool draw, int x, int y, const CxxTString& text, CSize* extent) {
    if (!CaaCanRotateText(dc))
        return CaaStackedText(dc, draw, x, y, text, extent);
    LOGFONTW lf = CurrentLogFont(dc);
    // Both angles are in tenths of a degree, so 900 is a quarter turn counterclockwise.
    lf.lfEscapement = 900;
    lf.lfOrientation = 900;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfClipPrecision |= CLIP_LH_ANGLES;
    CFont rotated;
    CFont* previous = nullptr;
    if (rotated.CreateFontIndirect(&lf))
        previous = dc.SelectObject(&rotated);
    BOOL ok = TRUE;
    if (draw)
        ok = dc.TextOut(x, y, text);
    // Measured while the rotated font is still selected, since its widths may differ from those of
    // the current font.
    if (extent)
        *extent = dc.GetTextExtent(text);
    // The old font must go back before `rotated` is destroyed at the end of the function; GDI does
    // not delete a font that is selected in a DC.
    if (previous)
        dc.SelectObject(previous);
    return ok;
}

namespace {

BOOL Piece(CDC& dc, bool vertical, bool draw, int x, int y, const CxxTString& s, CSize& e) {
    if (vertical)
        return CaaRotatedText(dc, draw, x, y, s, &e);
    e = dc.GetTextExtent(s);
    return draw ? dc.TextOut(x, y, s) : TRUE;
}

} // namespace

BOOL CaaUnitText(CDC& dc, bool vertical, bool draw, bool raise, int x, int y, const CxxTString& unit,
                 CSize* extent) {
    // The background mode is touched only when drawing; a measuring call leaves it alone.
    const int oldMode = draw ? dc.SetBkMode(TRANSPARENT) : 0;
    BOOL ok = TRUE;
    CSize total;
    if (!raise) {
        ok = Piece(dc, vertical, draw, x, y, unit, total);
    } else {
        LOGFONTW lf = CurrentLogFont(dc);
        // Multiplied before dividing to keep the precision, and the sign survives: a height of -16
        // becomes -12, and -15 becomes -11.
        lf.lfHeight = lf.lfHeight * 3 / 4;
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        CFont small;
        const bool haveSmall = small.CreateFontIndirect(&lf) != FALSE;
        bool exponent = false;
        // Ordinary and exponent runs alternate, ordinary first: "m-2s3" splits into "m", "-2", "s"
        // and "3". A unit that begins with a digit has an empty first run, which draws nothing and
        // only flips the kind. Later runs hold at least one character, so the loop moves on and
        // ends.
        for (std::size_t at = 0; at < unit.size(); exponent = !exponent) {
            const std::size_t end = RunEnd(unit, at, exponent);
            if (end > at) {
                const CxxTString run = unit.substr(at, end - at);
                CFont* previous = nullptr;
                if (exponent && haveSmall)
                    previous = dc.SelectObject(&small);
                CSize e;
                if (!Piece(dc, vertical, draw, x, y, run, e))
                    ok = FALSE;
                if (previous)
                    dc.SelectObject(previous);
                // The total and the position grow by the same step: runs 10 and 6 wide give 11 + 7
                // = 18.
                total.cx += e.cx + 1;
                total.cy = std::max(total.cy, e.cy);
                if (vertical)
                    y -= e.cx + 1;
                else
                    x += e.cx + 1;
            }
            at = end;
        }
    }
    if (draw)
        dc.SetBkMode(oldMode);
    if (extent)
        *extent = total;
    return ok;
}

BOOL CaaAxisLabel(CDC& dc, bool vertical, bool draw, bool raise, int x, int y, const CxxTString& name,
                  const CxxTString& unit, int style, CSize* extent) {
    const int oldMode = draw ? dc.SetBkMode(TRANSPARENT) : 0;
    BOOL ok = TRUE;
    CSize total;
    auto add = [&](const CSize& e) {
        total.cx += e.cx;
        // A height below 1 counts as 0, so an empty piece does not disturb the maximum.
        total.cy = std::max<LONG>(total.cy, e.cy < 1 ? 0 : e.cy);
        if (vertical)
            y -= e.cx;
        else
            x += e.cx;
    };
    auto plain = [&](const CxxTString& s) {
        CSize e;
        if (!Piece(dc, vertical, draw, x, y, s, e))
            ok = FALSE;
        add(e);
    };
    // CaaUnitText sets and restores the background mode itself; it finds the transparent mode set
    // above and leaves that in place for the pieces that follow.
    auto units = [&]() {
        CSize e;
        if (!CaaUnitText(dc, vertical, draw, raise, x, y, unit, &e))
            ok = FALSE;
        add(e);
    };
    if (name.empty()) {
        units();
    } else if (unit.empty()) {
        plain(name);
    } else if (style == 1) {
        plain(CxxFormat(u"%s (", name));
        units();
        plain(u")");
    } else if (style == 2) {
        plain(CxxFormat(u"%s / ", name));
        units();
    } else {
        plain(name);
        plain(vertical ? u"  " : u" ");
        units();
    }
    if (draw)
        dc.SetBkMode(oldMode);
    if (extent)
        *extent = total;
    return ok;
}

// GDI leaves out the last pixel of a line, so each stroke ends one unit beyond the corner. For p
// (10, 10) and h (3, 3) the strokes run from (7, 7) to (14, 14) and from (7, 13) to (14, 6), which
// covers 7 to 13 both ways.
void CaaXMark(CDC& dc, POINT p, SIZE h, POINT* points, DWORD* counts) {
    points[0] = POINT{p.x - h.cx, p.y - h.cy};
    points[1] = POINT{p.x + h.cx + 1, p.y + h.cy + 1};
    points[2] = POINT{p.x - h.cx, p.y + h.cy};
    points[3] = POINT{p.x + h.cx + 1, p.y - h.cy - 1};
    counts[0] = 2;
    counts[1] = 2;
    dc.PolyPolyline(points, counts, 2);
}

bool FontHasGlyphs(CDC* dc, const CxxTString& text) {
    if (!dc)
        return false;
    if (text.empty())
        return true;
    // One index for each UTF-16 unit; the flag makes GDI mark a missing glyph with 0xFFFF instead
    // of the font's default glyph.
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc->m_hAttribDC, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    return std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; });
}
