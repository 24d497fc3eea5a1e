/*
 * Brackets a drawing on a borrowed DC: CreateObjects fills in missing pens and the font, Begin
 * computes the pixel tables, selects palette, font and pen and remembers what they replaced, and
 * End puts those back. The drawing calls in between work on m_pDC and do nothing without one.
 * Rotated, stacked, unit and label text goes to shared helpers, where a draw flag switches between
 * drawing and measuring.
 */
#include "framework/CaaGraphDC.h"

#include "core/CxxFontSpec.h"
#include "framework/CaaPalette.h"
#include "framework/CaaTextRuns.h"

#include <algorithm>
#include <cmath>

GraphUnitFormatFn GraphUnitFormatHook = nullptr;

namespace {

// Line widths and marker half-sizes in twips (1440 per inch).
constexpr int LineTwips(int i) {
    return 15 * (i + 1);
}
// Entry 0 is 0 twips, which makes the dot of DrawMarker a single pixel; line widths start at 15
// instead.
constexpr int MarkerTwips(int i) {
    return 15 * i;
}

int TwipsToPixels(int dpi, int twips) {
    // Single precision, as the stored layouts were computed.
    const float product = static_cast<float>(dpi) * static_cast<float>(twips);
    // Rounds to the nearest pixel, halves upwards: at 120 dpi 15 twips are 1.25 and give 1, 30
    // twips are 2.5 and give 3.
    return static_cast<int>(std::floor(product / 1440.0f + 0.5f));
}

} // namespace

CaaGraphDC::CaaGraphDC() {
    ComputeDeviceSizes();
}

CaaGraphDC::~CaaGraphDC() {
    DeleteGdiObjects();
}

// --- set-up and bracketing -------------------------------------------------------------------

void CaaGraphDC::CreateObjects(CDC* dc, const CxxFontSpec& font, double sizeFactor) {
    struct PenColour {
        CPen& pen;
        COLORREF colour;
    } pens[] = {{m_mainPen, m_foregroundColour},
                {m_secondPen, m_secondColour},
                {m_minorGridPen, m_minorGridColour},
                {m_majorGridPen, m_majorGridColour},
                {m_cursorPen, m_cursorColour}};
    // Objects that exist are kept, so a changed colour, font spec or size factor takes effect only
    // after DeleteGdiObjects and another CreateObjects.
    for (PenColour& p : pens)
        if (!p.pen.m_hObject)
            p.pen.CreatePen(PS_SOLID, 1, p.colour);
    if (!m_font.m_hObject)
        font.CreateScaledFont(m_font, dc, sizeFactor);
}

void CaaGraphDC::ComputeDeviceSizes() {
    // Without a DC, as in the constructor, 96 dpi stands in, so the tables hold usable sizes
    // before the first Begin.
    const int dpiX = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 96;
    const int dpiY = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    for (int i = 0; i < kSizeEntries; ++i) {
        // A line has one width for both directions, so the finer axis decides: at 600 by 300 dpi
        // entry 0 gives 6 and 3 pixels and 6 is kept. Markers keep a size per axis and so look
        // equally large both ways.
        m_lineWidths[i] = std::max(TwipsToPixels(dpiX, LineTwips(i)), TwipsToPixels(dpiY, LineTwips(i)));
        m_markerSizes[i] = SIZE{TwipsToPixels(dpiX, MarkerTwips(i)), TwipsToPixels(dpiY, MarkerTwips(i))};
    }
}

void CaaGraphDC::ClearSaved() {
    m_pOldFont = nullptr;
    m_pOldPen = nullptr;
    m_pOldPalette = nullptr;
    // Colour 0 is black and a valid old colour, so a value above the colour range marks "nothing
    // saved".
    m_oldBkColour = kNotSaved;
    m_oldTextColour = kNotSaved;
    m_oldSpare = kNotSaved;
}

bool CaaGraphDC::Begin(CDC* dc) {
    m_pDC = dc;
    if (!dc)
        return false;
    ComputeDeviceSizes();
    // Must come before the first selection, so that End never puts back an object or colour left
    // from an earlier drawing.
    ClearSaved();
    if (CaaSelectAppPalette(dc, m_pOldPalette))
        return false; // the palette broadcast repaints; the application put the old one back
    if (m_font.m_hObject)
        m_pOldFont = dc->SelectObject(&m_font);
    if (m_mainPen.m_hObject)
        m_pOldPen = dc->SelectObject(&m_mainPen);
    m_oldBkColour = dc->SetBkColor(m_backgroundColour);
    m_oldTextColour = dc->SetTextColor(m_foregroundColour);
    // Measured only after the font is selected, since both results describe the font in the DC;
    // GetFigureHeight relies on m_tm from here.
    dc->GetTextMetrics(&m_tm);
    m_digitExtent = dc->GetTextExtent(u"0123456789");
    return true;
}

// Taking the pen and font out of the DC is what allows them to be deleted later, because GDI does
// not delete a pen that is still selected. The saved values are cleared at the end, so a second
// call puts back no pen, font or colour.
void CaaGraphDC::End() {
    if (CDC* dc = m_pDC) {
        if (m_pOldPen)
            dc->SelectObject(m_pOldPen);
        if (m_pOldFont)
            dc->SelectObject(m_pOldFont);
        CaaRestoreAppPalette(dc, m_pOldPalette);
        if (m_oldBkColour != kNotSaved)
            dc->SetBkColor(m_oldBkColour);
        if (m_oldTextColour != kNotSaved)
            dc->SetTextColor(m_oldTextColour);
    }
    ClearSaved();
}

void CaaGraphDC::DeleteGdiObjects() {
    for (CGdiObject* o : std::initializer_list<CGdiObject*>{&m_mainPen, &m_secondPen, &m_minorGridPen,
                                                            &m_majorGridPen, &m_cursorPen, &m_font})
        o->DeleteObject();
}

int CaaGraphDC::SaveClip(const RECT& rect) {
    if (!m_pDC)
        return 0;
    // The returned level belongs to RestoreClip. Restoring it undoes everything changed in the DC
    // since, including selected pens, colours and drawing mode, not just the clipping.
    int saved = m_pDC->SaveDC();
    m_pDC->IntersectClipRect(&rect);
    return saved;
}

void CaaGraphDC::RestoreClip(int saved) {
    if (m_pDC)
        m_pDC->RestoreDC(saved);
}

void CaaGraphDC::BeginXor() {
    if (!m_pDC)
        return;
    if (m_cursorPen.m_hObject)
        m_pDC->SelectObject(&m_cursorPen);
    // In this mode drawing the same line a second time restores the pixels below it, so a cursor
    // can be removed without repainting the graph.
    m_pDC->SetROP2(R2_XORPEN);
}

void CaaGraphDC::EndXor() {
    if (!m_pDC)
        return;
    m_pDC->SetROP2(R2_COPYPEN);
    // Selects the main pen, not the one in use before BeginXor; code drawing with another pen has
    // to select it again.
    if (m_mainPen.m_hObject)
        m_pDC->SelectObject(&m_mainPen);
}

// --- measures --------------------------------------------------------------------------------

int CaaGraphDC::GetFigureHeight() const {
    const int leading = m_tm.tmInternalLeading;
    // Takes off the larger half of the internal leading, and nothing when it is below 2. With
    // height 16, descent 3 and leading 3, raised is 2 and the figure height 11.
    const int raised = leading >= 2 ? leading - leading / 2 : 0;
    return m_tm.tmHeight - m_tm.tmDescent - raised;
}

bool CaaGraphDC::CanRotateText() const {
    return m_pDC && CaaCanRotateText(*m_pDC);
}

SIZE CaaGraphDC::GetMarkerSize(int index) const {
    // An index outside the table takes the nearest entry: -1 gives entry 0 and 20 gives entry 11.
    return m_markerSizes[std::clamp(index, 0, kSizeEntries - 1)];
}

int CaaGraphDC::GetLineWidth(int index) const {
    return m_lineWidths[std::clamp(index, 0, kSizeEntries - 1)];
}

// --- text ------------------------------------------------------------------------------------

CFont* CaaGraphDC::CurrentFont() const {
    return CaaCurrentFont(*m_pDC);
}

BOOL CaaGraphDC::DrawPlainText(int x, int y, const CxxTString& text) {
    return m_pDC ? m_pDC->TextOut(x, y, text) : FALSE;
}

CSize CaaGraphDC::MeasurePlainText(const CxxTString& text) const {
    return m_pDC ? m_pDC->GetTextExtent(text) : CSize();
}

// Uses m_pDC unchecked, like Rotated and CurrentFont, so a caller tests it first, as the public
// text methods do.
BOOL CaaGraphDC::Stacked(bool draw, int x, int y, const CxxTString& text, CSize* extent) const {
    return CaaStackedText(*m_pDC, draw, x, y, text, extent);
}

BOOL CaaGraphDC::DrawStackedText(int x, int y, const CxxTString& text) {
    return m_pDC ? Stacked(true, x, y, text, nullptr) : FALSE;
}

CSize CaaGraphDC::MeasureStackedText(const CxxTString& text) const {
    CSize e;
    if (m_pDC)
        Stacked(false, 0, 0, text, &e);
    return e;
}

BOOL CaaGraphDC::Rotated(bool draw, int x, int y, const CxxTString& text, CSize* extent) const {
    return CaaRotatedText(*m_pDC, draw, x, y, text, extent);
}

BOOL CaaGraphDC::DrawVerticalText(int x, int y, const CxxTString& text) {
    return m_pDC ? Rotated(true, x, y, text, nullptr) : FALSE;
}

CSize CaaGraphDC::MeasureVerticalText(const CxxTString& text) const {
    CSize e;
    if (m_pDC)
        Rotated(false, 0, 0, text, &e);
    return e;
}

// Raised exponents unless the engine's unit check says the text is no unit of its table.
static bool RaiseExponents(const CxxTString& text) {
    return !GraphUnitFormatHook || GraphUnitFormatHook(text.c_str(), nullptr) != 0;
}

BOOL CaaGraphDC::UnitText(bool vertical, int x, int y, const CxxTString& text, SIZE* extent,
                          bool draw) const {
    if (!m_pDC)
        return FALSE;
    // Collected locally because callers may pass a null extent when they only want to draw.
    CSize e;
    BOOL ok = CaaUnitText(*m_pDC, vertical, draw, RaiseExponents(text), x, y, text, &e);
    if (extent)
        *extent = e;
    return ok;
}

BOOL CaaGraphDC::DrawUnitText(int x, int y, const CxxTString& text, SIZE* extent, bool draw) {
    return UnitText(false, x, y, text, extent, draw);
}

BOOL CaaGraphDC::DrawUnitTextVertical(int x, int y, const CxxTString& text, SIZE* extent, bool draw) {
    return UnitText(true, x, y, text, extent, draw);
}

BOOL CaaGraphDC::Label(bool vertical, bool draw, int x, int y, const CxxTString& name,
                       const CxxTString& units, int style, CSize* extent) const {
    if (!m_pDC)
        return FALSE;
    // Only the units decide about raised exponents; the name has no say in it.
    return CaaAxisLabel(*m_pDC, vertical, draw, RaiseExponents(units), x, y, name, units, style, extent);
}

BOOL CaaGraphDC::DrawAxisLabel(int x, int y, const CxxTString& name, const CxxTString& units, int style) {
    return Label(false, true, x, y, name, units, style, nullptr);
}

CSize CaaGraphDC::MeasureAxisLabel(const CxxTString& name, const CxxTString& units, int style) const {
    CSize e;
    Label(false, false, 0, 0, name, units, style, &e);
    return e;
}

BOOL CaaGraphDC::DrawAxisLabelVertical(int x, int y, const CxxTString& name, const CxxTString& units,
                                       int style) {
    return Label(true, true, x, y, name, units, style, nullptr);
}

CSize CaaGraphDC::MeasureAxisLabelVertical(const CxxTString& name, const CxxTString& units, int style) const {
    CSize e;
    Label(true, false, 0, 0, name, units, style, &e);
    return e;
}

void CaaGraphDC::FillTextBox(int x, int y, SIZE extent) {
    if (!m_pDC)
        return;
    RECT r{x, y, x + extent.cx, y + extent.cy};
    // An empty opaque text paints just the rectangle, in the DC's background colour, without
    // needing a brush.
    m_pDC->ExtTextOut(x, y, ETO_OPAQUE, &r, u"", 0);
}

void CaaGraphDC::FillVerticalTextBox(int x, int y, SIZE extent) {
    if (!m_pDC)
        return;
    // The text runs upwards from (x, y), so its length extent.cx goes up and its thickness
    // extent.cy to the right: (10, 100) with extent (40, 12) blanks x 10 to 22 and y 60 to 100.
    RECT r{x, y - extent.cx, x + extent.cy, y};
    m_pDC->ExtTextOut(x, y, ETO_OPAQUE, &r, u"", 0);
}

// --- markers ---------------------------------------------------------------------------------

void CaaGraphDC::DrawDot(POINT p, SIZE half) {
    if (!m_pDC)
        return;
    // The right and bottom edges are not painted, hence the + 1: a half-size of 0 gives one pixel,
    // 1 gives 3 by 3. The fill is the DC's background colour, not the pen's, and Begin sets that
    // to m_backgroundColour, so the caller chooses the dot's colour with SetBkColor.
    RECT r{p.x - half.cx, p.y - half.cy, p.x + half.cx + 1, p.y + half.cy + 1};
    m_pDC->ExtTextOut(p.x, p.y, ETO_OPAQUE, &r, u"", 0);
}

void CaaGraphDC::DrawMarker(POINT p, int index) {
    if (!m_pDC)
        return;
    // Negative indices also draw the dot; indices past the table draw the largest X through the
    // clamp in GetMarkerSize.
    if (index <= 0) {
        DrawDot(p, m_markerSizes[0]);
        return;
    }
    CaaXMark(*m_pDC, p, GetMarkerSize(index), m_cross, m_crossCounts);
}
