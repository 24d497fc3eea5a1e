/*
 * Turns values into pixels and back along one axis, and measures, hit-tests and draws that axis
 * with its ticks, grid, figures and caption. Layout stores the geometry, measures the figure zone
 * and fills m_ticks from the scale; the grid, line and label routines only read those positions,
 * so layout must precede drawing and ticks must be placed again after the scale's range or figures
 * change. Measuring and drawing use the same visibility rules, so reserved space and drawn text
 * agree. Lengths are signed: an axis whose pixels decrease from start to end has a negative one.
 */
#include "framework/graph/CaaGraphAxis.h"

#include "core/CxxRuntime.h"
#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int CaaGraphAxis::RoundPixel(double pixel) {
    if (std::isnan(pixel))
        return 0;
    // Clamping before the cast keeps huge or infinite values within what an int can hold.
    double p =
        std::clamp(pixel, -static_cast<double>(kGraphPixelLimit), static_cast<double>(kGraphPixelLimit));
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, so the rounding does not
    // change direction at pixel 0.
    return static_cast<int>(std::floor(p + 0.5));
}

CaaGraphPixelMap::CaaGraphPixelMap(double min_, double max_, int pixelStart, int signedLength)
    : min(min_), width(max_ - min_), lo(0), hi(0), start(pixelStart), length(signedLength) {
    // Values far outside the range are first brought to the values at the device limits,
    // so that a line toward them keeps its direction inside the pane.
    double a = min + width * (-kGraphPixelLimit - pixelStart) / signedLength;
    double b = min + width * (kGraphPixelLimit - pixelStart) / signedLength;
    lo = std::min(a, b);
    hi = std::max(a, b);
}

// Missing values and NaN give the marker kGraphNoPixel, which callers must test for before using
// the result as a coordinate.
int CaaGraphPixelMap::operator()(double value) const {
    if (IsMissing(value) || std::isnan(value))
        return kGraphNoPixel;
    return MapPlotted(value);
}

// For values already known to be present: a NaN would come out as pixel 0 here, not as
// kGraphNoPixel. With range 0 to 100, start 200 and length -200, the value 25 gives 25 * -200 /
// 100 + 200 = 150.
int CaaGraphPixelMap::MapPlotted(double value) const {
    // An empty or non-finite range has no direction to map along, so everything falls on the
    // start; this also avoids dividing by zero.
    if (width == 0.0 || !std::isfinite(width))
        return start;
    value = std::clamp(value, lo, hi);
    return CaaGraphAxis::RoundPixel((value - min) * length / width + start);
}

// Builds a whole map for one value. For a run of values on the same range, take the map from
// PixelMapOf once and reuse it.
int CaaGraphAxis::MapToPixel(double value, double min, double max, int pixelStart, int signedLength) {
    return CaaGraphPixelMap(min, max, pixelStart, signedLength)(value);
}

// The inverse of MapToPixel, without rounding or clamping, so pixels beyond the axis give values
// beyond the range. With range 0 to 100, start 200 and length -200, pixel 150 gives 0 + -50 * 100
// / -200 = 25.
double CaaGraphAxis::MapToValue(int pixel, double min, double max, int pixelStart, int signedLength) {
    return min + static_cast<double>(pixel - pixelStart) * (max - min) / signedLength;
}

// Ticks are counted in the figures shown, that is in values divided by the factor, so the range is
// divided too. For range 0 to 5000, factor 1000, start 0 and length 200, tick 2 lands at 2 * 200 /
// 5 = 80.
int CaaGraphAxis::TickPixel(double tick, double min, double max, double factor, int pixelStart,
                            int signedLength) {
    double lo = min / factor, hi = max / factor;
    // A zero factor also ends here, since the divided limits are then not finite.
    if (hi - lo == 0.0 || !std::isfinite(hi - lo))
        return pixelStart;
    return RoundPixel((tick - lo) * signedLength / (hi - lo) + pixelStart);
}

int CaaGraphAxis::ZoneAt(int distance, int tickLength, int extent) {
    // The outer zone is tested first. With tick length 4 and extent 30, distances up to 8 are no
    // zone, 9 to 30 are figures and 31 onward is the caption; an extent of 8 leaves no figures
    // zone at all.
    if (distance > extent)
        return kZoneCaption;
    if (distance > 2 * tickLength)
        return kZoneFigures;
    return kZoneNone;
}

void CaaGraphAxis::LayoutWithExtent(const RECT& area, int pixelStart, int pixelEnd, int linePosition,
                                    int tickLength, int extent) {
    m_area = area;
    m_pixelStart = pixelStart;
    m_pixelEnd = pixelEnd;
    m_linePosition = linePosition;
    m_tickLength = tickLength;
    m_signedLength = SignedLengthOf(pixelStart, pixelEnd);
    m_length = std::abs(m_signedLength);
    m_extent = extent;
    // Has to come last, as it reads the start and signed length stored above.
    PlaceTicks();
}

void CaaGraphAxis::PlaceTicks() {
    if (!m_scale) {
        std::fill(m_ticks, m_ticks + kMaxTicks, m_pixelStart);
        return;
    }
    const CaaGraphScaleMinMax& v = m_scale->GetVisibleRange();
    const CaaGraphScaleFigs& figs = m_scale->GetFigs();
    int count = std::min(figs.GetCount(), kMaxTicks);
    for (int i = 0; i < count; ++i)
        m_ticks[i] =
            TickPixel(figs.GetTick(i), v.m_min, v.m_max, m_scale->GetFactor(), m_pixelStart, m_signedLength);
    // Unused entries are filled too, so m_ticks never holds positions from an earlier layout with
    // more ticks.
    std::fill(m_ticks + count, m_ticks + kMaxTicks, m_pixelStart);
}

CaaGraphPixelMap CaaGraphAxis::PixelMapOf(const CaaGraphScaleMinMax& range) const {
    return CaaGraphPixelMap(range.m_min, range.m_max, m_pixelStart, m_signedLength);
}

int CaaGraphAxis::ValueToPixel(double value, const CaaGraphScaleMinMax& range) const {
    return MapToPixel(value, range.m_min, range.m_max, m_pixelStart, m_signedLength);
}

double CaaGraphAxis::PixelToValue(int x, int y) const {
    if (!m_scale)
        return 0.0;
    const CaaGraphScaleMinMax& v = m_scale->GetVisibleRange();
    return MapToValue(IsVertical() ? y : x, v.m_min, v.m_max, m_pixelStart, m_signedLength);
}

int CaaGraphAxis::HitTest(int x, int y, double& value) const {
    // The value is set before the area is tested, so the caller gets one even when the answer is
    // kZoneNone. It is 0 when the axis has no scale.
    value = PixelToValue(x, y);
    if (x < m_area.left || x >= m_area.right || y < m_area.top || y >= m_area.bottom)
        return kZoneNone;
    // The distance is measured across the axis and without sign, so both sides of the line count
    // alike.
    int distance = std::abs((IsVertical() ? x : y) - m_linePosition);
    return ZoneAt(distance, m_tickLength, m_extent);
}

// Finds where zero lies on this axis, or the end nearest to it when the range does not reach zero.
// A range of 20 to 100 answers the start; the reversed range 10 to 2 answers the end, since 2 is
// nearer zero.
int CaaGraphAxis::ZeroPixel() const {
    if (!m_scale)
        return m_pixelStart;
    const CaaGraphScaleMinMax& v = m_scale->GetVisibleRange();
    double width = v.m_max - v.m_min;
    if (width > 0) {
        if (v.m_min >= 0)
            return m_pixelStart;
        if (v.m_max <= 0)
            return m_pixelEnd;
    } else if (width < 0) {
        if (v.m_min <= 0)
            return m_pixelStart;
        if (v.m_max >= 0)
            return m_pixelEnd;
    } else {
        return m_pixelStart;
    }
    // Zero lies strictly inside the range here: for -50 to 150 with start 300 and length -200 the
    // answer is 50 * -200 / 200 + 300 = 250.
    return ValueToPixel(0.0, v);
}

// Moves the axis sideways onto the other axis's zero. Area and line shift together, so the
// distances HitTest and the captions rely on stay the same; the ticks run along the axis and need
// no change. The other axis must be laid out first.
void CaaGraphAxis::MoveToCross(const CaaGraphAxis& other) {
    int line = other.ZeroPixel();
    int shift = line - m_linePosition;
    if (IsVertical()) {
        m_area.left += shift;
        m_area.right += shift;
    } else {
        m_area.top += shift;
        m_area.bottom += shift;
    }
    m_linePosition = line;
}

// The value on this axis at which the crossing axis stands: the range's first end unless the
// parameters ask for zero. Null parameters count as not asking.
double CaaGraphAxis::CrossValue(const CaaGraphAxis& other) const {
    if (!m_scale)
        return 0.0;
    const CaaGraphScaleMinMax& v = m_scale->GetVisibleRange();
    double value = v.m_min;
    bool xAtZero = m_params && m_params->m_xAxisAtZero;
    bool yAtZero = m_params && m_params->m_yAxisAtZero;
    switch (m_orientation) {
    case kLeft:
        if (xAtZero)
            value = 0.0;
        break;
    case kRight:
        // On the right axis the crossing follows the zero of the other axis's range, carried over
        // into this range, and not this scale's own zero.
        if (xAtZero && other.m_scale)
            value = v.MapFrom(0.0, other.m_scale->GetVisibleRange());
        break;
    default:
        if (yAtZero)
            value = 0.0;
        break;
    }
    // A range may be reversed while clamp needs ordered limits, hence the sorting. A zero outside
    // the range ends at its nearest end.
    return std::clamp(value, std::min(v.m_min, v.m_max), std::max(v.m_min, v.m_max));
}

// True when the value is nearer the maximum than the crossing is. For range -50 to 100 crossed at
// 0, 20 qualifies (80 < 100) and -10 does not (110); the crossing value itself does not either.
bool CaaGraphAxis::IsTowardMaximum(double value, const CaaGraphAxis& other) const {
    if (!m_scale)
        return false;
    double max = m_scale->GetVisibleRange().m_max;
    return std::fabs(value - max) < std::fabs(CrossValue(other) - max);
}

// --- sizes -----------------------------------------------------------------------------------

namespace {

// The part of the internal leading above the figures that the axes leave out of a text's
// height, so that figures centre on their ticks.
int LeadingAbove(const TEXTMETRICW& tm) {
    // An odd leading gives the larger half: 5 leaves out 3 and 4 leaves out 2, while 0 or 1 leaves
    // out nothing.
    return tm.tmInternalLeading >= 2 ? tm.tmInternalLeading - tm.tmInternalLeading / 2 : 0;
}

// An axis without parameters shows its figures and caption.
bool ShowFigures(const CaaGraphParam* p) {
    return !p || p->m_showFigures;
}
bool ShowCaption(const CaaGraphParam* p) {
    return !p || p->m_showCaption;
}

} // namespace

void CaaGraphAxis::Layout(CaaGraphDC* dc, const RECT& area, int pixelStart, int pixelEnd, int linePosition,
                          int tickLength) {
    // Without a device context no text can be measured, so the zone shrinks to the length of a
    // labelled tick and hit testing finds no figures zone.
    LayoutWithExtent(area, pixelStart, pixelEnd, linePosition, tickLength,
                     dc && dc->GetDC() ? GetFigureZone(dc, tickLength) : 2 * tickLength);
}

int CaaGraphAxis::GetFigureZone(CaaGraphDC* dc, int tickLength) const {
    if (!ShowFigures(m_params))
        return 2 * tickLength;
    // Figures start where the labelled ticks end, two tick lengths from the line. Along the bottom
    // they need only their height; elsewhere the widest one counts.
    if (m_orientation == kBottom)
        return dc->GetFigureHeight() + 2 * tickLength;
    return GetMaxFigureWidth(dc) + 2 * tickLength;
}

int CaaGraphAxis::GetMaxFigureWidth(CaaGraphDC* dc) const {
    if (!m_scale)
        return dc->GetFigureHeight();
    const CaaGraphScaleFigs& figs = m_scale->GetFigs();
    int widest = 0;
    CxxTString text;
    for (int i = 0; i < std::min(figs.GetCount(), kMaxTicks); ++i) {
        // Only figures that are drawn may widen the zone. The width depends on the font in the
        // context, so that must be the one used for drawing.
        if (!figs.IsLabelled(i))
            continue;
        m_scale->FormatValue(text, figs.GetTick(i));
        widest = std::max(widest, static_cast<int>(dc->MeasurePlainText(text).cx));
    }
    return widest;
}

int CaaGraphAxis::VerticalCaptionStyle(CaaGraphDC* dc) const {
    int style = m_params ? m_params->m_captionStyle : 1;
    // Style 1 needs rotated text; a context that cannot rotate gets style 0. Measuring and drawing
    // both ask here, so they agree on the style.
    return style == 1 && !dc->CanRotateText() ? 0 : style;
}

int CaaGraphAxis::GetCaptionThickness(CaaGraphDC* dc) const {
    if (!m_scale)
        return 0;
    CxxTString factor, name, units;
    m_scale->GetFactorCaption(factor);
    // A hidden caption still needs room when figures are shown with a factor, because the factor
    // is drawn in the same band.
    if (!ShowCaption(m_params) && (!ShowFigures(m_params) || factor.empty()))
        return 0;
    m_scale->GetName(name);
    m_scale->GetUnits(units);
    if (m_orientation == kBottom) {
        int factorHeight = factor.empty() ? 0 : static_cast<int>(dc->MeasurePlainText(factor).cy);
        int style = m_params ? m_params->m_captionStyle : 1;
        int labelHeight = static_cast<int>(dc->MeasureAxisLabel(name, units, style).cy);
        return std::max(std::max(factorHeight, 0), labelHeight);
    }
    // For vertical text cx runs along the axis and cy across it, so cy is the thickness. Factor
    // and label share one band, so the larger counts, not the sum.
    int factorThickness = factor.empty() ? 0 : static_cast<int>(dc->MeasureVerticalText(factor).cy);
    int labelThickness =
        static_cast<int>(dc->MeasureAxisLabelVertical(name, units, VerticalCaptionStyle(dc)).cy);
    return std::max(factorThickness, labelThickness);
}

// Pass the same tick length here as to Layout, otherwise the reserved area does not match the
// figure zone measured there.
int CaaGraphAxis::GetTotalHeight(CaaGraphDC* dc, int tickLength) const {
    return GetFigureZone(dc, tickLength) + GetCaptionThickness(dc);
}

int CaaGraphAxis::GetTotalWidth(CaaGraphDC* dc, int tickLength) const {
    return GetFigureZone(dc, tickLength) + GetCaptionThickness(dc) + 1;
}

// --- drawing ---------------------------------------------------------------------------------

void CaaGraphAxis::DrawGridMinor(CaaGraphDC* dc, const RECT& box, int skip1, int skip2) const {
    DrawGrid(dc, box, skip1, skip2, false);
}

void CaaGraphAxis::DrawGridMajor(CaaGraphDC* dc, const RECT& box, int skip1, int skip2) const {
    DrawGrid(dc, box, skip1, skip2, true);
}

// Draws with the pen already selected in the context. LineTo leaves out its end pixel, so a line
// stops just short of the far edge of the box.
void CaaGraphAxis::DrawGrid(CaaGraphDC* gdc, const RECT& box, int skip1, int skip2, bool labelled) const {
    CallTimerHook();
    if (!m_scale)
        return;
    const CaaGraphScaleFigs& figs = m_scale->GetFigs();
    int count = std::min(figs.GetCount(), kMaxTicks);
    if (count <= 0)
        return;
    CDC* dc = gdc->GetDC();
    for (int i = 0; i < count; ++i) {
        if (figs.IsLabelled(i) != labelled)
            continue;
        int p = m_ticks[i];
        // The skips are pixel positions, not tick indexes: a grid line falling exactly on one of
        // them is left out.
        if (p == skip1 || p == skip2)
            continue;
        if (m_orientation == kBottom || m_orientation == kHorizontal) {
            dc->MoveTo(p, box.top);
            dc->LineTo(p, box.bottom);
        } else {
            dc->MoveTo(box.left, p);
            dc->LineTo(box.right, p);
        }
    }
}

void CaaGraphAxis::DrawLine(CaaGraphDC* gdc) const {
    CallTimerHook();
    // This orientation has only grid lines; neither a line, ticks nor labels are drawn for it.
    if (m_orientation == kHorizontal)
        return;
    CDC* dc = gdc->GetDC();
    const bool line = !m_params || m_params->m_showAxisLine;
    const CaaGraphScaleFigs* figs = m_scale ? &m_scale->GetFigs() : nullptr;
    const int count = figs ? std::min(figs->GetCount(), kMaxTicks) : 0;
    const int L = m_linePosition;
    if (m_orientation == kBottom) {
        if (line) {
            dc->MoveTo(m_pixelStart, L);
            dc->LineTo(m_pixelEnd, L);
        }
        for (int i = 0; i < count; ++i) {
            // Labelled ticks are twice as long, which is the distance at which the figures begin.
            // Ticks are drawn even when the axis line is hidden.
            int len = figs->IsLabelled(i) ? 2 * m_tickLength : m_tickLength;
            dc->MoveTo(m_ticks[i], L);
            dc->LineTo(m_ticks[i], L + len);
        }
        return;
    }
    if (line) {
        dc->MoveTo(L, m_pixelStart);
        dc->LineTo(L, m_pixelEnd);
    }
    // Ticks point away from the plot: to the left on the left axis, to the right otherwise.
    const int direction = m_orientation == kLeft ? -1 : 1;
    for (int i = 0; i < count; ++i) {
        int len = figs->IsLabelled(i) ? 2 * m_tickLength : m_tickLength;
        dc->MoveTo(L, m_ticks[i]);
        dc->LineTo(L + direction * len, m_ticks[i]);
    }
}

void CaaGraphAxis::DrawLabels(CaaGraphDC* gdc) const {
    CallTimerHook();
    if (!m_scale || m_orientation == kHorizontal)
        return;
    if (m_orientation != kBottom) {
        DrawValueAxisLabels(gdc, m_orientation == kRight);
        return;
    }
    CDC* dc = gdc->GetDC();
    const int t = m_tickLength, L = m_linePosition;
    const int a = LeadingAbove(gdc->GetTextMetrics());
    const CaaGraphScaleFigs& figs = m_scale->GetFigs();
    const int count = std::min(figs.GetCount(), kMaxTicks);
    // A step below 1 would never end the loop below. Offset 1 with 5 ticks per label writes
    // figures at ticks 1, 6, 11 and so on.
    const int step = std::max(figs.GetTicksPerLabel(), 1);
    CxxTString text;
    int w = 0;
    if (ShowFigures(m_params)) {
        dc->SetTextAlign(TA_CENTER | TA_TOP);
        for (int i = std::max(figs.GetLabelOffset(), 0); i < count; i += step) {
            m_scale->FormatValue(text, figs.GetTick(i));
            // Raised by the leading left out, so the visible top of the figures, not their text
            // box, meets the end of the labelled tick.
            gdc->DrawPlainText(m_ticks[i], L + 2 * t - a, text);
        }
        m_scale->GetFactorCaption(text);
        if (!text.empty()) {
            dc->SetTextAlign(TA_BOTTOM | TA_RIGHT);
            gdc->DrawPlainText(m_pixelEnd, m_area.bottom, text);
            // The factor takes the right end of the caption band; its width is kept so that the
            // caption can stay clear of it.
            w = static_cast<int>(gdc->MeasurePlainText(text).cx);
        }
    }
    if (ShowCaption(m_params)) {
        CxxTString name, units;
        m_scale->GetName(name);
        m_scale->GetUnits(units);
        const int style = m_params ? m_params->m_captionStyle : 1;
        CSize extent = gdc->MeasureAxisLabel(name, units, style);
        // The caption is centred only if a text height plus the factor's width stays free on both
        // sides. With cx 100, cy 16 and w 40 that takes more than 212 pixels: a length of 300
        // starts it 100 after the axis start, while a length of 200 puts it 156 before the end,
        // clear of the factor.
        int x = m_length > extent.cx + 2 * (extent.cy + w) ? m_pixelStart + m_signedLength / 2 - extent.cx / 2
                                                           : m_pixelEnd - extent.cy - extent.cx - w;
        int y = m_area.bottom - extent.cy;
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        // The box is filled before the label is drawn; the other way round it would cover the
        // text.
        if (dc->GetBkMode() == OPAQUE)
            gdc->FillTextBox(x, y, extent);
        gdc->DrawAxisLabel(x, y, name, units, style);
    }
    // The alignment belongs to the context, so it goes back to left and top for whatever draws
    // next.
    dc->SetTextAlign(TA_LEFT | TA_TOP);
}

// Needs a scale, which DrawLabels has checked. The placing below takes m_pixelEnd as the upper end
// of the axis.
void CaaGraphAxis::DrawValueAxisLabels(CaaGraphDC* gdc, bool right) const {
    CDC* dc = gdc->GetDC();
    const TEXTMETRICW& tm = gdc->GetTextMetrics();
    const int t = m_tickLength, L = m_linePosition;
    const int a = LeadingAbove(tm);
    const int h = gdc->GetFigureHeight();
    const CaaGraphScaleFigs& figs = m_scale->GetFigs();
    const int count = std::min(figs.GetCount(), kMaxTicks);
    const int step = std::max(figs.GetTicksPerLabel(), 1);
    CxxTString text;
    int w = 0;
    if (ShowFigures(m_params)) {
        dc->SetTextAlign((right ? TA_LEFT : TA_RIGHT) | TA_TOP);
        for (int i = std::max(figs.GetLabelOffset(), 0); i < count; i += step) {
            m_scale->FormatValue(text, figs.GetTick(i));
            // Centres each figure on its tick: with a 3, h 10 and a tick at 100 the text starts at
            // 92, the leading ends at 95 and the figure reaches to 105.
            gdc->DrawPlainText(right ? L + 2 * t : L - 2 * t, m_ticks[i] - (a + h / 2), text);
        }
        m_scale->GetFactorCaption(text);
        if (!text.empty()) {
            CSize extent = gdc->MeasureVerticalText(text);
            dc->SetTextAlign(TA_RIGHT | TA_TOP);
            gdc->DrawVerticalText(right ? m_area.right - extent.cy : m_area.left, m_pixelEnd, text);
            // Kept as the length along the axis, since that is what the caption must avoid.
            w = extent.cx;
        }
    }
    // Returning here also leaves out the colour key, which is placed from the caption's position.
    if (!ShowCaption(m_params)) {
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        return;
    }
    CxxTString name, units;
    m_scale->GetName(name);
    m_scale->GetUnits(units);
    const int style = VerticalCaptionStyle(gdc);
    CSize extent = gdc->MeasureAxisLabelVertical(name, units, style);
    // The label runs upward from y, so y is its lower end. With m_pixelEnd 20, length 300 and cx
    // 100 it is 20 + 150 + 50 = 220 and the label covers 120 to 220. When too little room is left,
    // it moves up close below the factor instead.
    const int y = m_length > extent.cx + 2 * (extent.cy + w) ? m_pixelEnd + m_length / 2 + extent.cx / 2
                                                             : m_pixelEnd + extent.cy + extent.cx + w;
    const int x = right ? m_area.right - extent.cy : m_area.left;
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    if (dc->GetBkMode() == OPAQUE)
        gdc->FillVerticalTextBox(x, y, extent);
    gdc->DrawAxisLabelVertical(x, y, name, units, style);
    if (m_params && m_params->m_showKey) {
        // The key is at least 4 pixels wide, so a tiny font still leaves an inside to colour.
        const int box = std::max<int>(tm.tmHeight / 2, 4);
        const int gap = std::max<int>(gdc->GetDigitExtent().cx / 10, 4);
        // Centres the key across the caption's line of text, half a text height in from the outer
        // edge of the area.
        const int bx =
            right ? m_area.right - tm.tmHeight / 2 - box / 2 : m_area.left + tm.tmHeight / 2 - box / 2;
        const int by = y + gap + 1;
        // FillSolidRect changes the context's background colour, which opaque text drawn later
        // would pick up, so it is saved and put back.
        COLORREF saved = dc->GetBkColor();
        dc->FillSolidRect(bx, by, box, box, 0x02808080);
        // One pixel smaller on each side, so the first square remains as a frame: a box of 8 holds
        // a coloured 6 by 6.
        dc->FillSolidRect(bx + 1, by + 1, box - 2, box - 2, m_scale->GetColour());
        dc->SetBkColor(saved);
    }
}
