#include "framework/CaaGraphDC.h"

#include "core/CxxFontSpec.h"
#include "framework/CaaPalette.h"

#include <algorithm>
#include <cmath>
#include <vector>

GraphUnitFormatFn GraphUnitFormatHook = nullptr;

namespace {

// Line widths and marker half-sizes in twips (1440 per inch).
constexpr int LineTwips(int i) {
    return 15 * (i + 1);
}
constexpr int MarkerTwips(int i) {
    return 15 * i;
}

int TwipsToPixels(int dpi, int twips) {
    // Single precision, as the stored layouts were computed.
    const float product = static_cast<float>(dpi) * static_cast<float>(twips);
    return static_cast<int>(std::floor(product / 1440.0f + 0.5f));
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Where the run starting at `from` ends: a normal run stops before a digit or a minus
// that a digit follows; an exponent run takes the digits and such minus signs.
std::size_t RunEnd(const CxxTString& s, std::size_t from, bool exponent) {
    std::size_t i = from;
    auto startsExponent = [&](std::size_t k) {
        return IsDigit(s[k]) || (s[k] == u'-' && k + 1 < s.size() && IsDigit(s[k + 1]));
    };
    while (i < s.size() && startsExponent(i) == exponent)
        ++i;
    return i;
}

// A character at a time, surrogate pairs kept together.
std::vector<CxxTString> Characters(const CxxTString& text) {
    std::vector<CxxTString> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        out.emplace_back(text.substr(i, n));
        i += n - 1;
    }
    return out;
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
    for (PenColour& p : pens)
        if (!p.pen.m_hObject)
            p.pen.CreatePen(PS_SOLID, 1, p.colour);
    if (!m_font.m_hObject)
        font.CreateScaledFont(m_font, dc, sizeFactor);
}

void CaaGraphDC::ComputeDeviceSizes() {
    const int dpiX = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 96;
    const int dpiY = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    for (int i = 0; i < kSizeEntries; ++i) {
        m_lineWidths[i] = std::max(TwipsToPixels(dpiX, LineTwips(i)), TwipsToPixels(dpiY, LineTwips(i)));
        m_markerSizes[i] = SIZE{TwipsToPixels(dpiX, MarkerTwips(i)), TwipsToPixels(dpiY, MarkerTwips(i))};
    }
}

void CaaGraphDC::ClearSaved() {
    m_pOldFont = nullptr;
    m_pOldPen = nullptr;
    m_pOldPalette = nullptr;
    m_oldBkColour = kNotSaved;
    m_oldTextColour = kNotSaved;
    m_oldSpare = kNotSaved;
}

bool CaaGraphDC::Begin(CDC* dc) {
    m_pDC = dc;
    if (!dc)
        return false;
    ComputeDeviceSizes();
    ClearSaved();
    if (CaaSelectAppPalette(dc, m_pOldPalette))
        return false; // the palette broadcast repaints; the application put the old one back
    if (m_font.m_hObject)
        m_pOldFont = dc->SelectObject(&m_font);
    if (m_mainPen.m_hObject)
        m_pOldPen = dc->SelectObject(&m_mainPen);
    m_oldBkColour = dc->SetBkColor(m_backgroundColour);
    m_oldTextColour = dc->SetTextColor(m_foregroundColour);
    dc->GetTextMetrics(&m_tm);
    m_digitExtent = dc->GetTextExtent(u"0123456789");
    return true;
}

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
    m_pDC->SetROP2(R2_XORPEN);
}

void CaaGraphDC::EndXor() {
    if (!m_pDC)
        return;
    m_pDC->SetROP2(R2_COPYPEN);
    if (m_mainPen.m_hObject)
        m_pDC->SelectObject(&m_mainPen);
}

// --- measures --------------------------------------------------------------------------------

int CaaGraphDC::GetFigureHeight() const {
    const int leading = m_tm.tmInternalLeading;
    const int raised = leading >= 2 ? leading - leading / 2 : 0;
    return m_tm.tmHeight - m_tm.tmDescent - raised;
}

bool CaaGraphDC::CanRotateText() const {
    if (!m_pDC)
        return false;
    TEXTMETRICW tm;
    m_pDC->GetTextMetrics(&tm);
    if (tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR))
        return true;
    return (m_pDC->GetDeviceCaps(TEXTCAPS) & TC_OP_CHARACTER) != 0;
}

SIZE CaaGraphDC::GetMarkerSize(int index) const {
    return m_markerSizes[std::clamp(index, 0, kSizeEntries - 1)];
}

int CaaGraphDC::GetLineWidth(int index) const {
    return m_lineWidths[std::clamp(index, 0, kSizeEntries - 1)];
}

// --- text ------------------------------------------------------------------------------------

CFont* CaaGraphDC::CurrentFont() const {
    // Selecting a stock font hands back the one in use; it goes straight back in.
    CGdiObject* current = m_pDC->SelectStockObject(DEVICE_DEFAULT_FONT);
    m_pDC->SelectObject(current);
    return static_cast<CFont*>(current);
}

BOOL CaaGraphDC::DrawPlainText(int x, int y, const CxxTString& text) {
    return m_pDC ? m_pDC->TextOut(x, y, text) : FALSE;
}

CSize CaaGraphDC::MeasurePlainText(const CxxTString& text) const {
    return m_pDC ? m_pDC->GetTextExtent(text) : CSize();
}

BOOL CaaGraphDC::Stacked(bool draw, int x, int y, const CxxTString& text, CSize* extent) const {
    BOOL ok = TRUE;
    CSize total;
    const bool upwards = (m_pDC->GetTextAlign() & TA_BOTTOM) != 0;
    for (const CxxTString& c : Characters(text)) {
        CSize e = m_pDC->GetTextExtent(c);
        if (draw && !m_pDC->TextOut(x, y, c))
            ok = FALSE;
        y += upwards ? -e.cy : e.cy;
        total.cx = std::max(total.cx, e.cx);
        total.cy += e.cy;
    }
    if (extent)
        *extent = total;
    return ok;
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
    if (!CanRotateText())
        return Stacked(draw, x, y, text, extent);
    LOGFONTW lf{};
    CFont* current = CurrentFont();
    if (current)
        current->GetLogFont(&lf);
    lf.lfEscapement = 900;
    lf.lfOrientation = 900;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfClipPrecision |= CLIP_LH_ANGLES;
    CFont rotated;
    CFont* previous = nullptr;
    if (rotated.CreateFontIndirect(&lf))
        previous = m_pDC->SelectObject(&rotated);
    BOOL ok = TRUE;
    if (draw)
        ok = m_pDC->TextOut(x, y, text);
    if (extent)
        *extent = m_pDC->GetTextExtent(text);
    if (previous)
        m_pDC->SelectObject(previous);
    return ok;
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

BOOL CaaGraphDC::UnitText(bool vertical, int x, int y, const CxxTString& text, SIZE* extent,
                          bool draw) const {
    if (!m_pDC)
        return FALSE;
    const int oldMode = draw ? m_pDC->SetBkMode(TRANSPARENT) : 0;
    BOOL ok = TRUE;
    CSize total;
    auto piece = [&](int px, int py, const CxxTString& s, CSize& e) -> BOOL {
        if (vertical)
            return Rotated(draw, px, py, s, &e);
        e = m_pDC->GetTextExtent(s);
        return draw ? m_pDC->TextOut(px, py, s) : TRUE;
    };
    if (GraphUnitFormatHook && GraphUnitFormatHook(text.c_str(), nullptr) == 0) {
        ok = piece(x, y, text, total);
    } else {
        LOGFONTW lf{};
        if (CFont* current = CurrentFont())
            current->GetLogFont(&lf);
        lf.lfHeight = lf.lfHeight * 3 / 4;
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        CFont small;
        const bool haveSmall = small.CreateFontIndirect(&lf) != FALSE;
        bool exponent = false;
        for (std::size_t at = 0; at < text.size(); exponent = !exponent) {
            const std::size_t end = RunEnd(text, at, exponent);
            if (end > at) {
                const CxxTString run = text.substr(at, end - at);
                CFont* previous = nullptr;
                if (exponent && haveSmall)
                    previous = m_pDC->SelectObject(&small);
                CSize e;
                if (!piece(x, y, run, e))
                    ok = FALSE;
                if (previous)
                    m_pDC->SelectObject(previous);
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
        m_pDC->SetBkMode(oldMode);
    if (extent)
        *extent = total;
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
    const int oldMode = draw ? m_pDC->SetBkMode(TRANSPARENT) : 0;
    BOOL ok = TRUE;
    CSize total;
    auto add = [&](const CSize& e) {
        total.cx += e.cx;
        total.cy = std::max<LONG>(total.cy, e.cy < 1 ? 0 : e.cy);
        if (vertical)
            y -= e.cx;
        else
            x += e.cx;
    };
    auto plain = [&](const CxxTString& s) {
        CSize e;
        if (vertical) {
            if (!Rotated(draw, x, y, s, &e))
                ok = FALSE;
        } else {
            e = m_pDC->GetTextExtent(s);
            if (draw && !m_pDC->TextOut(x, y, s))
                ok = FALSE;
        }
        add(e);
    };
    auto unit = [&]() {
        SIZE e{};
        if (!UnitText(vertical, x, y, units, &e, draw))
            ok = FALSE;
        add(CSize(e));
    };
    if (name.empty()) {
        unit();
    } else if (units.empty()) {
        plain(name);
    } else if (style == 1) {
        plain(CxxFormat(u"%s (", name));
        unit();
        plain(u")");
    } else if (style == 2) {
        plain(CxxFormat(u"%s / ", name));
        unit();
    } else {
        plain(name);
        plain(vertical ? u"  " : u" ");
        unit();
    }
    if (draw)
        m_pDC->SetBkMode(oldMode);
    if (extent)
        *extent = total;
    return ok;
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
    m_pDC->ExtTextOut(x, y, ETO_OPAQUE, &r, u"", 0);
}

void CaaGraphDC::FillVerticalTextBox(int x, int y, SIZE extent) {
    if (!m_pDC)
        return;
    RECT r{x, y - extent.cx, x + extent.cy, y};
    m_pDC->ExtTextOut(x, y, ETO_OPAQUE, &r, u"", 0);
}

// --- markers ---------------------------------------------------------------------------------

void CaaGraphDC::DrawDot(POINT p, SIZE half) {
    if (!m_pDC)
        return;
    RECT r{p.x - half.cx, p.y - half.cy, p.x + half.cx + 1, p.y + half.cy + 1};
    m_pDC->ExtTextOut(p.x, p.y, ETO_OPAQUE, &r, u"", 0);
}

void CaaGraphDC::DrawMarker(POINT p, int index) {
    if (!m_pDC)
        return;
    if (index <= 0) {
        DrawDot(p, m_markerSizes[0]);
        return;
    }
    const SIZE h = GetMarkerSize(index);
    m_cross[0] = POINT{p.x - h.cx, p.y - h.cy};
    m_cross[1] = POINT{p.x + h.cx + 1, p.y + h.cy + 1};
    m_cross[2] = POINT{p.x - h.cx, p.y + h.cy};
    m_cross[3] = POINT{p.x + h.cx + 1, p.y - h.cy - 1};
    m_pDC->PolyPolyline(m_cross, m_crossCounts, 2);
}
