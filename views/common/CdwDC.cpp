/*
 * Draws marks, arrows, lines and text on a borrowed DC, and wraps the Graph window's passes in
 * setup and restore steps. A pass runs from Begin, which binds the DC, refills the width table and
 * selects the font, pen and colours, through the drawing calls to End, which restores what Begin
 * replaced. Most drawing methods do nothing while no DC is bound; the fitted and inverted text
 * methods take their DC as an argument instead. Inverted text keeps its last picture in a bitmap,
 * so a repeat with the same rectangle and text is only a blit.
 */
#include "views/common/CdwDC.h"

#include "core/CxxFontSpec.h"
#include "framework/CaaGraphDC.h"
#include "framework/CaaPalette.h"
#include "framework/CaaTextRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The width steps in twips (1440 per inch): 15 twips is one pixel on a 96-dpi screen.
constexpr int kStepTwips[CdwDC::kWidthSteps] = {0, 15, 30, 45, 60, 75, 90, 105, 120, 135};

// Fonts beyond this height are never chosen for fitted text.
constexpr int kMaxFittedHeight = 340;

// Rounds to the nearest pixel by adding one half and taking the floor. 15 twips at 96 dpi give 1
// pixel; at 600 dpi they are 6.25 and give 6.
int TwipsToDevice(int dpi, int twips) {
    // The inch fraction in single precision, as the stored layouts were computed.
    const float inches = static_cast<float>(twips / 1440.0);
    const double pixels = std::floor(static_cast<double>(dpi) * inches + 0.5);
    // The clamp comes before the cast, so an extreme result stays far inside the range of an int
    // and coordinates built from it have room left.
    return static_cast<int>(std::clamp(pixels, -32512.0, 32512.0));
}

// The hook's answer counts only as zero or not zero, and the same test serves drawing and
// measuring, so a unit's measured size matches what is drawn.
bool RaiseExponents(const CxxTString& unit) {
    return !GraphUnitFormatHook || GraphUnitFormatHook(unit.c_str(), nullptr) != 0;
}

// Metafile recordings are pictures for other programs: an XOR into them means nothing.
bool DrawsPlainly(CDC& dc) {
    return dc.IsPrinting() || dc.GetDeviceCaps(TECHNOLOGY) == DT_METAFILE;
}

} // namespace

CdwDC::CdwDC() = default;

CdwDC::~CdwDC() {
    DeleteBitmap();
}

// --- widths -------------------------------------------------------------------------------------

void CdwDC::ScaleLineWidths() {
    // The two directions are converted separately because a printer may have different resolutions
    // across and down. Without a DC the screen's 96 dpi is assumed. Until this has run, each width
    // in the table is 0.
    const int dpiX = m_dc ? m_dc->GetDeviceCaps(LOGPIXELSX) : 96;
    const int dpiY = m_dc ? m_dc->GetDeviceCaps(LOGPIXELSY) : 96;
    for (int i = 0; i < kWidthSteps; ++i)
        m_widthTable[i] = SIZE{TwipsToDevice(dpiX, kStepTwips[i]), TwipsToDevice(dpiY, kStepTwips[i])};
}

SIZE CdwDC::GetWidth(int step) const {
    return m_widthTable[std::clamp(step, 0, kWidthSteps - 1)];
}

SIZE CdwDC::GetMarkMargin(int i) const {
    // For i = 9 the step asked for is 10, which GetWidth clamps to 9, so the largest mark gets a
    // margin equal to its own half size.
    return i <= 0 ? GetWidth(0) : GetWidth(i + 1);
}

int CdwDC::GetLineWidthMax(int i) const {
    // A line is at least one pixel here, although step 0 of the table is 0.
    if (i < 1)
        return 1;
    const SIZE w = GetWidth(i);
    return std::max(w.cx, w.cy);
}

// --- marks, arrows, lines -----------------------------------------------------------------------

void CdwDC::FillDot(POINT p, SIZE half) {
    if (!m_dc)
        return;
    // The fill leaves out the right and bottom edges, hence the + 1. A half size of 1 around x =
    // 10 gives 9 to 12, which fills columns 9, 10 and 11; a half size of 0 still fills one pixel.
    const RECT r{p.x - half.cx, p.y - half.cy, p.x + half.cx + 1, p.y + half.cy + 1};
    m_dc->ExtTextOut(p.x, p.y, ETO_OPAQUE, &r, u"", 0);
}

void CdwDC::DrawPointMark(POINT p, int index) {
    if (!m_dc)
        return;
    if (index <= 0)
        FillDot(p, GetWidth(0));
    else
        CaaXMark(*m_dc, p, GetWidth(index), m_pointBuffer, m_countBuffer);
}

// The head is two strokes that start size.cx behind the tip and size.cy to either side of it.
void CdwDC::DrawArrowH(int fromX, int toX, int y, bool withShaft, SIZE size) {
    if (!m_dc)
        return;
    const int dir = toX >= fromX ? 1 : -1;
    if (withShaft) {
        m_dc->MoveTo(fromX, y);
        // LineTo leaves out its end point, so the shaft aims one pixel past the tip. From 10 to 20
        // it aims at 21 and covers 10 to 20. The head strokes stop short of 20, so with an XOR pen
        // they do not invert the tip a second time.
        m_dc->LineTo(toX + dir, y);
    }
    m_dc->MoveTo(toX - dir * size.cx, y - size.cy);
    m_dc->LineTo(toX, y);
    m_dc->MoveTo(toX - dir * size.cx, y + size.cy);
    m_dc->LineTo(toX, y);
}

void CdwDC::DrawArrowV(int fromY, int toY, int x, bool withShaft, SIZE size) {
    if (!m_dc)
        return;
    const int dir = toY >= fromY ? 1 : -1;
    if (withShaft) {
        m_dc->MoveTo(x, fromY);
        m_dc->LineTo(x, toY + dir);
    }
    // The size keeps its meaning when the arrow is vertical: cx still runs along the arrow and cy
    // across it. With a tip at y = 50 coming from 100 and a size of (6, 3), the strokes start at y
    // = 56, 3 pixels left and right.
    m_dc->MoveTo(x - size.cy, toY - dir * size.cx);
    m_dc->LineTo(x, toY);
    m_dc->MoveTo(x + size.cy, toY - dir * size.cx);
    m_dc->LineTo(x, toY);
}

void CdwDC::DrawDoubleArrowH(int x1, int x2, int y, bool withShaft, SIZE size) {
    if (!m_dc)
        return;
    // Sorting the ends lets the shaft reach its last pixel with a plain + 1, and it then covers
    // both tips. The heads are drawn without shafts, since a second XOR stroke over the same
    // pixels would erase the first.
    if (x1 > x2)
        std::swap(x1, x2);
    if (withShaft) {
        m_dc->MoveTo(x1, y);
        m_dc->LineTo(x2 + 1, y);
    }
    DrawArrowH(x2, x1, y, false, size);
    DrawArrowH(x1, x2, y, false, size);
}

void CdwDC::DrawVLineOutsideAxes(int x, int y1, int y2, int axisX1, int axisX2, int axisTop, int axisBottom) {
    if (!m_dc || y1 == y2)
        return;
    // Away from both axis columns nothing can overlap, so the stroke is drawn whole, in the
    // direction given and without its end point.
    if (x != axisX1 && x != axisX2) {
        m_dc->MoveTo(x, y1);
        m_dc->LineTo(x, y2);
        return;
    }
    // The pixels the stroke would cover (it leaves out its end), minus those of the axis.
    const int first = y1 < y2 ? y1 : y2 + 1;
    // Both directions are turned into an inclusive range: 10 to 50 covers 10 to 49, while 50 to 10
    // covers 11 to 50.
    const int last = y1 < y2 ? y2 - 1 : y1;
    const int top = std::min(axisTop, axisBottom), bottom = std::max(axisTop, axisBottom);
    auto span = [&](int a, int b) {
        if (a > b)
            return;
        m_dc->MoveTo(x, a);
        m_dc->LineTo(x, b + 1);
    };
    // What remains is the part above the axis and the part below it. With pixels 10 to 49 and an
    // axis from 20 to 40, the two spans are 10 to 19 and 41 to 49. A span whose start lies past
    // its end is empty and draws nothing.
    span(first, std::min(last, top - 1));
    span(std::max(first, bottom + 1), last);
}

void CdwDC::DrawThickArrowV(int k, int baseY, int tipY, int x, int axisX1, int axisX2, int axisTop,
                            int axisBottom, SIZE size) {
    if (!m_dc)
        return;
    DrawVLineOutsideAxes(x, baseY, tipY, axisX1, axisX2, axisTop, axisBottom);
    // The count is for one side, so the shaft is 2n + 1 strokes wide: k = 2 with a 1-pixel step
    // gives 5.
    const int n = k * GetWidth(1).cx;
    const int back = baseY > tipY ? 1 : -1; // from the tip towards the base
    for (int i = 1; i <= n; ++i) {
        // Each pair of strokes further out ends one pixel earlier, which tapers the shaft towards
        // the tip. With the base at 100 and the tip at 50, the pair at distance 2 ends at 52. Each
        // stroke goes through the axis test on its own, because a side stroke can fall on an axis
        // even when the middle one does not.
        DrawVLineOutsideAxes(x - i, baseY, tipY + back * i, axisX1, axisX2, axisTop, axisBottom);
        DrawVLineOutsideAxes(x + i, baseY, tipY + back * i, axisX1, axisX2, axisTop, axisBottom);
    }
    DrawArrowV(baseY, tipY, x, false, size);
}

void CdwDC::DrawThickLine(int x1, int y1, int x2, int y2, int k) {
    if (!m_dc || (x1 == x2 && y1 == y2))
        return;
    auto line = [&](int dx, int dy) {
        m_dc->MoveTo(x1 + dx, y1 + dy);
        m_dc->LineTo(x2 + dx, y2 + dy);
    };
    line(0, 0);
    // The copies are shifted across the line's main direction: sideways for a steep line, up and
    // down for a flat one. Shifting along it would mostly redraw the same pixels. A line at
    // exactly 45 degrees counts as flat.
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    const int n = k * (steep ? GetWidth(1).cx : GetWidth(1).cy);
    for (int i = 1; i <= n; ++i) {
        if (steep) {
            line(-i, 0);
            line(i, 0);
        } else {
            line(0, -i);
            line(0, i);
        }
    }
}

// --- text ---------------------------------------------------------------------------------------

void CdwDC::DrawOpaqueTextBox(int x, int y, SIZE size) {
    if (!m_dc)
        return;
    const RECT r{x, y, x + size.cx, y + size.cy};
    m_dc->ExtTextOut(x, y, ETO_OPAQUE, &r, u"", 0);
}

void CdwDC::DrawOpaqueTextBoxAbove(int x, int y, SIZE size) {
    if (!m_dc)
        return;
    // The size is (along, across), as GetRotatedTextExtent gives it, so cx becomes the height. A
    // size of (40, 12) at (100, 200) fills x from 100 to 112 and y from 160 to 200.
    const RECT r{x, y - size.cx, x + size.cy, y};
    m_dc->ExtTextOut(x, y, ETO_OPAQUE, &r, u"", 0);
}

BOOL CdwDC::DrawTString(int x, int y, const CxxTString& text) {
    return m_dc ? m_dc->TextOut(x, y, text) : FALSE;
}

CSize CdwDC::GetTextExtent(const CxxTString& text) const {
    return m_dc ? m_dc->GetTextExtent(text) : CSize();
}

bool CdwDC::CanRotateText() const {
    return m_dc && CaaCanRotateText(*m_dc);
}

BOOL CdwDC::DrawStackedText(int x, int y, const CxxTString& text) {
    return m_dc ? CaaStackedText(*m_dc, true, x, y, text, nullptr) : FALSE;
}

CSize CdwDC::GetStackedTextExtent(const CxxTString& text) const {
    CSize e;
    if (m_dc)
        CaaStackedText(*m_dc, false, 0, 0, text, &e);
    return e;
}

BOOL CdwDC::DrawRotatedText(int x, int y, const CxxTString& text) {
    return m_dc ? CaaRotatedText(*m_dc, true, x, y, text, nullptr) : FALSE;
}

CSize CdwDC::GetRotatedTextExtent(const CxxTString& text) const {
    CSize e;
    if (m_dc)
        CaaRotatedText(*m_dc, false, 0, 0, text, &e);
    return e;
}

BOOL CdwDC::DrawUnitText(int x, int y, const CxxTString& unit, SIZE* size, bool draw) {
    if (!m_dc)
        return FALSE;
    CSize e;
    // The first flag selects rotated output and the second whether anything is drawn. A call with
    // draw off runs the same layout and only yields the size.
    const BOOL ok = CaaUnitText(*m_dc, false, draw, RaiseExponents(unit), x, y, unit, &e);
    if (size)
        *size = e;
    return ok;
}

CSize CdwDC::MeasureUnitText(const CxxTString& unit) const {
    CSize e;
    if (m_dc)
        CaaUnitText(*m_dc, false, false, RaiseExponents(unit), 0, 0, unit, &e);
    return e;
}

BOOL CdwDC::DrawUnitTextAt(int x, int y, const CxxTString& unit) {
    return DrawUnitText(x, y, unit, nullptr, true);
}

BOOL CdwDC::DrawUnitTextRotated(int x, int y, const CxxTString& unit, SIZE* size, bool draw) {
    if (!m_dc)
        return FALSE;
    CSize e;
    const BOOL ok = CaaUnitText(*m_dc, true, draw, RaiseExponents(unit), x, y, unit, &e);
    if (size)
        *size = e;
    return ok;
}

BOOL CdwDC::DrawUnitTextRotatedAt(int x, int y, const CxxTString& unit) {
    return DrawUnitTextRotated(x, y, unit, nullptr, true);
}

BOOL CdwDC::DrawAxisLabel(int x, int y, const CxxTString& name, const CxxTString& unit, int style) {
    return m_dc ? CaaAxisLabel(*m_dc, false, true, RaiseExponents(unit), x, y, name, unit, style, nullptr)
                : FALSE;
}

CSize CdwDC::MeasureAxisLabel(const CxxTString& name, const CxxTString& unit, int style) const {
    CSize e;
    if (m_dc)
        CaaAxisLabel(*m_dc, false, false, RaiseExponents(unit), 0, 0, name, unit, style, &e);
    return e;
}

BOOL CdwDC::DrawAxisLabelVertical(int x, int y, const CxxTString& name, const CxxTString& unit, int style) {
    return m_dc ? CaaAxisLabel(*m_dc, true, true, RaiseExponents(unit), x, y, name, unit, style, nullptr)
                : FALSE;
}

CSize CdwDC::MeasureAxisLabelVertical(const CxxTString& name, const CxxTString& unit, int style) const {
    CSize e;
    if (m_dc)
        CaaAxisLabel(*m_dc, true, false, RaiseExponents(unit), 0, 0, name, unit, style, &e);
    return e;
}

int CdwDC::GetDigitHeight() const {
    return GetTextExtent(u"0123456789").cy;
}

int CdwDC::GetDigitWidth() const {
    // An average over the ten digits, rounded down: a total of 75 gives 7.
    return GetTextExtent(u"0123456789").cx / 10;
}

// --- fitted and inverted text -------------------------------------------------------------------

int FitFontHeight(CDC* dc, const CxxTString& text, const RECT& rect, UINT format, int minChars, int height) {
    const int width = rect.right - rect.left, boxHeight = rect.bottom - rect.top;
    if (!dc || width <= 0 || boxHeight <= 0 || text.empty())
        return height;
    // Every digit a 9 and at least minChars characters, so the size stays put while the
    // numbers shown change.
    minChars = std::max(minChars, 1);
    // Only digits are replaced, so signs and decimal points keep their own widths. "12.5" with
    // minChars 6 becomes "99.9" and is then padded to "99.999".
    CxxTString probe = text;
    for (char16_t& c : probe)
        if (c >= u'0' && c <= u'9')
            c = u'9';
    if (static_cast<int>(probe.size()) < minChars)
        probe.append(static_cast<std::size_t>(minChars) - probe.size(), u'9');

    LOGFONTW lf{};
    if (CFont* current = CaaCurrentFont(*dc))
        current->GetLogFont(&lf);
    // Tries one height with a temporary font. If that font cannot be made, the text is measured in
    // the font already selected.
    auto fits = [&](int h) {
        // A negative height asks for the character height without internal leading, and width 0
        // lets Windows choose the width that suits the height. DrawTextInRect sets both the same
        // way, so the text is drawn as it was measured.
        lf.lfHeight = -h;
        lf.lfWidth = 0;
        CFont font;
        CFont* previous = font.CreateFontIndirect(&lf) ? dc->SelectObject(&font) : nullptr;
        RECT r{0, 0, width, 0};
        dc->DrawText(probe, &r, format | DT_CALCRECT);
        // The temporary font must leave the DC before it goes out of scope, because GDI does not
        // delete a font that is still selected.
        if (previous)
            dc->SelectObject(previous);
        return r.right - r.left <= width && r.bottom - r.top <= boxHeight;
    };
    return SearchFittedHeight(height >= 1 ? height : boxHeight, fits);
}

int SearchFittedHeight(int start, const std::function<bool(int height)>& fits) {
    int h = std::clamp(start, 1, kMaxFittedHeight);
    // The first test fixes the direction for the whole search. Growing from 40 tries 45, then 50,
    // and returns 45 if 50 is too large; shrinking from 40 tries 35, then 31, and stops at the
    // first that fits.
    const bool grow = fits(h);
    int lastFit = h;
    for (;;) {
        // Below 16 the eighth is at most 1, so the search moves by single units and cannot stall
        // at a step of 0.
        const int step = std::max(h / 8, 1);
        const int next = grow ? h + step : h - step;
        // Growing stops when the next step would pass the limit, even if the limit itself was not
        // tried: from 320 the next step is 360, so 320 is returned. Shrinking gets here only at 1,
        // which is returned although it did not fit.
        if (next < 1 || next > kMaxFittedHeight)
            return grow ? lastFit : h;
        h = next;
        const bool ok = fits(h);
        if (grow && !ok)
            return lastFit;
        if (!grow && ok)
            return h;
        lastFit = ok ? h : lastFit;
    }
}

void CdwDC::DrawTextInRect(CDC* dc, const CxxTString& text, const RECT& rect, UINT format, int minChars,
                           int& height, bool inverted) {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top || text.empty())
        return;
    // The height is both input and result, so a caller that keeps it starts the next search from
    // the size last used.
    height = FitFontHeight(dc, text, rect, format, minChars, height);
    LOGFONTW lf{};
    if (CFont* current = CaaCurrentFont(*dc))
        current->GetLogFont(&lf);
    lf.lfHeight = -height;
    lf.lfWidth = 0;
    CFont font;
    CFont* previous = font.CreateFontIndirect(&lf) ? dc->SelectObject(&font) : nullptr;
    if (inverted) {
        DrawInvertedText(dc, text, rect, format);
    } else {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        RECT r = rect;
        dc->DrawText(text, &r, format);
        dc->SetBkMode(oldMode);
    }
    if (previous)
        dc->SelectObject(previous);
}

void CdwDC::DrawInvertedText(CDC* dc, const CxxTString& text, const RECT& rect, UINT format) {
    if (!dc)
        return;
    if (DrawsPlainly(*dc)) {
        RECT r = rect;
        dc->DrawText(text, &r, format);
        return;
    }
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    // The second inversion must hit exactly the same pixels to remove the first, and the kept
    // bitmap guarantees that. Only rectangle and text are compared; a new font or format alone
    // does not renew the picture, and DeleteBitmap is the way to force it.
    const bool cached = m_invertCacheValid && m_invertCacheRect.left == rect.left &&
                        m_invertCacheRect.top == rect.top && m_invertCacheRect.right == rect.right &&
                        m_invertCacheRect.bottom == rect.bottom && m_invertCacheText == text;
    if (!cached) {
        // This also marks the cache invalid, so if the new bitmap cannot be made, the next call
        // starts afresh.
        DeleteBitmap();
        // The bitmap is made to match the target DC, not the memory DC, which starts with a
        // monochrome bitmap and would give only two colours.
        if (!m_invertCacheBitmap.CreateCompatibleBitmap(dc, width, height))
            return;
    }
    CBitmap* previousBitmap = memory.SelectObject(&m_invertCacheBitmap);
    if (!cached) {
        m_invertCacheRect = rect;
        m_invertCacheText = text;
        m_invertCacheValid = true;
        CFont* previousFont = nullptr;
        if (CFont* font = CaaCurrentFont(*dc))
            previousFont = memory.SelectObject(font);
        // XOR with black leaves a screen pixel alone and XOR with white inverts it, so white text
        // on black inverts just the letters.
        memory.FillSolidRect(0, 0, width, height, 0x02000000);
        memory.SetTextColor(0x02FFFFFF);
        memory.SetBkMode(TRANSPARENT);
        memory.SetTextAlign(TA_LEFT | TA_TOP);
        RECT r{0, 0, width, height};
        memory.DrawText(text, &r, format & ~DT_NOCLIP);
        if (previousFont)
            memory.SelectObject(previousFont);
    }
    // The rectangle is taken as device pixels from the DC's top left corner. Mapping mode and
    // origins are reset for the blit so that the bitmap is neither scaled nor moved, and RestoreDC
    // brings the caller's settings back.
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    dc->BitBlt(rect.left, rect.top, width, height, &memory, 0, 0, SRCINVERT);
    dc->RestoreDC(saved);
    // The cached bitmap must be released from the memory DC, since a bitmap can be selected into
    // only one DC at a time and could not be deleted while selected.
    memory.SelectObject(previousBitmap);
}

void CdwDC::DeleteBitmap() {
    m_invertCacheValid = false;
    m_invertCacheBitmap.DeleteObject();
}

// --- graph context ------------------------------------------------------------------------------

CdwGraphDC::~CdwGraphDC() {
    DeleteObjects();
}

// Objects that exist are kept, so a changed colour or font specification takes effect only after
// DeleteObjects has run.
void CdwGraphDC::CreateObjects(CDC* dc, const CxxFontSpec& fontSpec) {
    if (!font.m_hObject)
        fontSpec.CreateScaledFont(font, dc, 1.0);
    struct PenColour {
        CPen& pen;
        COLORREF colour;
    } pens[] = {{axisPen, textColour},
                {greyPen, greyColour},
                {minorGridPen, minorGridColour},
                {majorGridPen, majorGridColour},
                {xorPen, xorColour}};
    for (PenColour& p : pens)
        if (!p.pen.m_hObject)
            p.pen.CreatePen(PS_SOLID, 1, p.colour);
}

// Call this outside a pass: GDI does not delete a pen or font that is still selected, and End is
// what takes them out of the DC.
void CdwGraphDC::DeleteObjects() {
    for (CGdiObject* o :
         std::initializer_list<CGdiObject*>{&font, &axisPen, &greyPen, &minorGridPen, &majorGridPen, &xorPen})
        o->DeleteObject();
}

// Colours need a marker of their own because 0 is black, a colour that may well have been saved.
void CdwGraphDC::ClearSaved() {
    m_savedFont = nullptr;
    m_savedPen = nullptr;
    m_savedPalette = nullptr;
    m_savedBackground = kNotSaved;
    m_savedText = kNotSaved;
    m_spare = kNotSaved;
}

bool CdwGraphDC::Begin(CDC* dc) {
    // A null DC is bound as well, which turns later drawing calls on the bound DC into no-ops
    // instead of letting them reach the previous one.
    Bind(dc);
    if (!dc)
        return false;
    ScaleLineWidths();
    // The old values are cleared before anything is selected, so after an early return End finds
    // no font, pen or colours from an earlier pass to put back.
    ClearSaved();
    if (CaaSelectAppPalette(dc, m_savedPalette))
        return false; // the colours were remapped: the application repaints everything
    if (font.m_hObject)
        m_savedFont = dc->SelectObject(&font);
    if (axisPen.m_hObject)
        m_savedPen = dc->SelectObject(&axisPen);
    m_savedBackground = dc->SetBkColor(backgroundColour);
    m_savedText = dc->SetTextColor(textColour);
    return true;
}

// The DC stays bound afterwards, until the next Begin or Bind. Clearing the saved values makes a
// second End leave font, pen and colours alone.
void CdwGraphDC::End() {
    if (CDC* dc = m_dc) {
        if (m_savedPen)
            dc->SelectObject(m_savedPen);
        if (m_savedFont)
            dc->SelectObject(m_savedFont);
        CaaRestoreAppPalette(dc, m_savedPalette);
        if (m_savedBackground != kNotSaved)
            dc->SetBkColor(m_savedBackground);
        if (m_savedText != kNotSaved)
            dc->SetTextColor(m_savedText);
    }
    ClearSaved();
}

bool CdwGraphDC::DrawsFigurePlainly() const {
    return m_dc && DrawsPlainly(*m_dc);
}

void CdwGraphDC::XorOn() {
    if (!m_dc)
        return;
    // On paper and in pictures the figure is what the white XOR pen shows on the white
    // page: black strokes, drawn plainly.
    if (DrawsPlainly(*m_dc)) {
        if (axisPen.m_hObject)
            m_dc->SelectObject(&axisPen);
        m_dc->SetROP2(R2_COPYPEN);
        return;
    }
    if (xorPen.m_hObject)
        m_dc->SelectObject(&xorPen);
    m_dc->SetROP2(R2_XORPEN);
}

// Returns to the axis pen and plain drawing that a pass starts with, not to whatever was selected
// before XorOn. Calls are not counted, so one XorOff ends several XorOn calls.
void CdwGraphDC::XorOff() {
    if (!m_dc)
        return;
    m_dc->SetROP2(R2_COPYPEN);
    if (axisPen.m_hObject)
        m_dc->SelectObject(&axisPen);
}
