/*
 * Converts between a channel's values and pixels along one edge of a graph, and draws that edge's
 * line, ticks, numbers, title and grid lines. Channel and kind have to be set before Layout, which
 * stores the geometry and caches one pixel per tick; the drawing routines read that cache, so a
 * changed scale needs a new Layout. Lengths are signed, so an axis whose end lies above its start
 * needs no separate arithmetic. Without a channel the line is still drawn, but no ticks, numbers
 * or title.
 */
#include "views/graph/CdwAxis.h"

#include "views/common/CdwDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr COLORREF kKeyFrame = 0x02808080;

int CharHeight(CDC* dc) {
    TEXTMETRICW tm{};
    dc->GetTextMetrics(&tm);
    return tm.tmHeight;
}

} // namespace

// --- arithmetic -------------------------------------------------------------------------------

CdwPixelMap::CdwPixelMap(double min_, double max_, int start_, int length)
    : min(min_), scale(0), start(start_) {
    const double width = max_ - min_;
    // A zero, overflowing or NaN width gives no usable scale, so the map turns flat and MapValid
    // answers the start. Otherwise 0 to 10 on start 300 and length -200 gives -20 pixels per unit,
    // and 2.5 lands on 250.
    flat = width == 0.0 || !std::isfinite(width) || !std::isfinite(min_);
    if (!flat)
        scale = length / width;
}

int CdwPixelMap::operator()(double value) const {
    if (IsMissingOrNonFinite(value))
        return kdwNoPixel;
    return MapValid(value);
}

int CdwAxis::MapToPixel(double value, double min, double max, int start, int length) {
    return CdwPixelMap(min, max, start, length)(value);
}

// Ticks are stored already divided by the factor while min and max are not, so the range is
// divided here to match. With 0 to 5000, factor 1000, start 100 and length 400, tick 2 lies at 2 *
// 400 / 5 + 100 = 260.
int CdwAxis::TickPixel(double tick, double min, double max, double factor, int start, int length) {
    if (factor == 0.0 || !std::isfinite(factor))
        factor = 1.0;
    const double lo = min / factor, hi = max / factor;
    // An unusable range or tick gives the start instead of the no-pixel mark, because the loops
    // that draw ticks and grid lines do not test for that mark.
    if (hi - lo == 0.0 || !std::isfinite(hi - lo) || !std::isfinite(tick))
        return start;
    return ClampPixel((tick - lo) * length / (hi - lo) + start);
}

// --- geometry ---------------------------------------------------------------------------------

const CdwScale* CdwAxis::Scale() const {
    return m_channel ? &m_channel->GetScale() : nullptr;
}

// Counts from the first labelled tick in both directions: with firstLabelled 2 and labelStep 2,
// tick 0 is major too, though it carries no number. A step below 1 is refused first, since a
// remainder by zero is undefined.
bool CdwAxis::IsMajorTick(int i) const {
    const CdwScale* s = Scale();
    if (!s || s->labelStep < 1)
        return false;
    const int d = i - s->firstLabelled;
    return d % s->labelStep == 0;
}

void CdwAxis::Layout(CdwGraphDC* dc, const RECT& band, int start, int end, int position, int tickLength) {
    m_band = band;
    m_start = start;
    m_end = end;
    m_position = position;
    m_tickLength = tickLength;
    // LengthOf turns an empty span into 1, which keeps the division in ValueAtPixel valid.
    m_length = LengthOf(start, end);
    m_absLength = std::abs(m_length);
    PlaceTicks();
    if (dc)
        m_labelBand = IsVertical() ? GetBandWidth(dc, tickLength) : GetBandHeight(dc, tickLength);
}

void CdwAxis::PlaceTicks() {
    const CdwScale* s = Scale();
    const int count = s ? std::clamp(s->tickCount, 0, CdwScale::kMaxTicks) : 0;
    for (int i = 0; i < count; ++i)
        m_tickPixels[i] = TickPixel(s->ticks[i], s->shownMin, s->shownMax, s->factor, m_start, m_length);
    // Unused entries get the start, so no pixel of an earlier, longer tick list remains.
    std::fill(m_tickPixels + count, m_tickPixels + CdwScale::kMaxTicks, m_start);
}

int CdwAxis::ValueToPixel(double value, double min, double max) const {
    return MapToPixel(value, min, max, m_start, m_length);
}

int CdwAxis::ValueToPixelIn(double value, double min, double max) const {
    // The mended mapping already answers the start for a range of zero width.
    return MapToPixel(value, min, max, m_start, m_length);
}

// The inverse mapping uses only the coordinate along the axis and is not held to the shown range,
// so a point past either end extrapolates.
double CdwAxis::ValueAtPixel(int x, int y) const {
    const CdwScale* s = Scale();
    if (!s)
        return 0.0;
    const int along = IsVertical() ? y : x;
    return s->shownMin + static_cast<double>(along - m_start) * (s->shownMax - s->shownMin) / m_length;
}

// The value is written before the band test, so the caller gets it even when the zone is none.
// Zones run outwards from the line: with tick length 4 and label band 30, distances up to 8 are
// none, 9 to 30 numbers, and 31 or more the title.
int CdwAxis::HitTest(int x, int y, double& value) const {
    value = ValueAtPixel(x, y);
    if (x < m_band.left || x >= m_band.right || y < m_band.top || y >= m_band.bottom)
        return kZoneNone;
    const int distance = std::abs((IsVertical() ? x : y) - m_position);
    if (distance > m_labelBand)
        return kZoneTitle;
    if (distance > 2 * m_tickLength)
        return kZoneNumbers;
    return kZoneNone;
}

// When zero is off the scale, the answer is the end nearest to it, also on reversed scales: 2 to
// 10 gives the start, 10 to 2 the end, and -10 to -2 the end.
int CdwAxis::ZeroPosition() const {
    const CdwScale* s = Scale();
    if (!s)
        return m_start;
    const double a = s->shownMin, b = s->shownMax;
    if (a == b || !std::isfinite(b - a))
        return m_start;
    const double lo = std::min(a, b), hi = std::max(a, b);
    const bool ascending = a < b;
    if (lo >= 0)
        return ascending ? m_start : m_end;
    if (hi <= 0)
        return ascending ? m_end : m_start;
    return ValueToPixel(0.0, a, b);
}

// The other axis has to be perpendicular, since a pixel along it becomes this line's position
// across. The band moves by the same amount to keep its distance from the line, and the tick
// pixels stay valid because they run along the axis.
void CdwAxis::MoveToZeroOf(const CdwAxis& other) {
    const int to = other.ZeroPosition();
    const int delta = to - m_position;
    m_position = to;
    if (IsVertical()) {
        m_band.left += delta;
        m_band.right += delta;
    } else {
        m_band.top += delta;
        m_band.bottom += delta;
    }
}

double CdwAxis::GetStretchOrigin(CdwChannel* leftChannel) const {
    const CdwScale* s = Scale();
    if (!s)
        return 0.0;
    const ChartFormat format = m_owner ? m_owner->format : ChartFormat::OneAxis;
    const bool crossing = ValuesFromZero(format);
    double origin = s->shownMin;
    if (m_kind == kLeft && crossing) {
        origin = 0.0;
    } else if (m_kind == kRight && crossing && leftChannel) {
        // The value of this scale level with the left scale's zero.
        const CdwScale& l = leftChannel->GetScale();
        // f is the fraction of the left scale at which its zero lies. On a left scale of -5 to 15
        // it is 0.25, so a right scale of 0 to 100 gives 25. An unusable left scale gives 0 and so
        // the right minimum.
        const double lw = l.shownMax - l.shownMin;
        const double f = lw != 0.0 && std::isfinite(lw) ? (0.0 - l.shownMin) / lw : 0.0;
        origin = s->shownMin + f * (s->shownMax - s->shownMin);
    } else if (m_kind == kBottom && ItemsFromZero(format)) {
        origin = 0.0;
    }
    // Zero may lie outside the shown range, so the origin is held to the nearer end. The bounds
    // are ordered first because std::clamp needs low before high and a scale may be reversed.
    const double lo = std::min(s->shownMin, s->shownMax), hi = std::max(s->shownMin, s->shownMax);
    return std::clamp(origin, lo, hi);
}

bool CdwAxis::IsBeyondOrigin(double value, CdwChannel* leftChannel) const {
    const CdwScale* s = Scale();
    if (!s)
        return false;
    const double origin = GetStretchOrigin(leftChannel);
    // Comparing distances to the shown maximum works for reversed scales as well. With origin 0
    // and maximum 10, value 3 is beyond (7 < 10), while -3 (13) and 0 itself (10) are not.
    return std::fabs(value - s->shownMax) < std::fabs(origin - s->shownMax);
}

// --- measures ---------------------------------------------------------------------------------

CxxTString CdwAxis::FactorText() const {
    return m_channel ? m_channel->GetFactorText() : CxxTString();
}

int CdwAxis::GetMaxLabelWidth(CdwGraphDC* dc) const {
    const CdwScale* s = Scale();
    int widest = 0;
    if (!s || s->labelStep < 1)
        return 0;
    for (int i = std::max(0, s->firstLabelled); i < std::min(s->tickCount, CdwScale::kMaxTicks);
         i += s->labelStep)
        widest = std::max<int>(widest, dc->GetTextExtent(m_channel->FormatTick(s->ticks[i])).cx);
    return widest;
}

// Without a usable scale this returns the height of a digit, so the band keeps room for a line of
// numbers; the width version gives 0 there.
int CdwAxis::GetMaxLabelHeight(CdwGraphDC* dc) const {
    const CdwScale* s = Scale();
    if (!s || s->labelStep < 1)
        return dc->GetDigitHeight();
    int tallest = 0;
    for (int i = std::max(0, s->firstLabelled); i < std::min(s->tickCount, CdwScale::kMaxTicks);
         i += s->labelStep)
        tallest = std::max<int>(tallest, dc->GetTextExtent(m_channel->FormatTick(s->ticks[i])).cy);
    return tallest;
}

int CdwAxis::GetBandWidth(CdwGraphDC* dc, int tickLength) const {
    return GetMaxLabelWidth(dc) + 2 * tickLength;
}

int CdwAxis::GetBandHeight(CdwGraphDC* dc, int tickLength) const {
    return GetMaxLabelHeight(dc) + 2 * tickLength;
}

int CdwAxis::TitleStyle(CdwGraphDC* dc, bool vertical) const {
    // Parentheses stacked character by character would read badly.
    if (vertical && m_labelStyle == 1 && !dc->CanRotateText())
        return 0;
    return m_labelStyle;
}

// Factor and title share the outer strip, so the larger of the two is added, not their sum. The
// factor is drawn rotated, so its text height is what takes up width.
int CdwAxis::GetVerticalBand(CdwGraphDC* dc, int tickLength) const {
    const CxxTString factor = FactorText();
    const int factorHeight = factor.empty() ? 0 : dc->GetTextExtent(factor).cy;
    const int title = m_channel ? dc->MeasureAxisLabelVertical(m_channel->GetName(), m_channel->GetUnits(),
                                                               TitleStyle(dc, true))
                                      .cy
                                : CharHeight(dc->GetDC());
    return GetBandWidth(dc, tickLength) + std::max(factorHeight, title) + 1;
}

int CdwAxis::GetHorizontalBand(CdwGraphDC* dc, int tickLength) const {
    const CxxTString factor = FactorText();
    const int factorHeight = factor.empty() ? 0 : dc->GetTextExtent(factor).cy;
    const int title = m_channel
                          ? dc->MeasureAxisLabel(m_channel->GetName(), m_channel->GetUnits(), m_labelStyle).cy
                          : CharHeight(dc->GetDC());
    return GetBandHeight(dc, tickLength) + std::max(factorHeight, title);
}

// --- drawing ----------------------------------------------------------------------------------

void CdwAxis::DrawLine(CdwGraphDC* dc) const {
    CDC* cdc = dc->GetDC();
    const CdwScale* s = Scale();
    const int count = s ? std::clamp(s->tickCount, 0, CdwScale::kMaxTicks) : 0;
    if (IsVertical()) {
        cdc->MoveTo(m_position, m_start);
        cdc->LineTo(m_position, m_end);
        const int dir = m_kind == kRight ? 1 : -1;
        for (int i = 0; i < count; ++i) {
            const int len = IsMajorTick(i) ? 2 * m_tickLength : m_tickLength;
            cdc->MoveTo(m_position, m_tickPixels[i]);
            cdc->LineTo(m_position + dir * len, m_tickPixels[i]);
        }
    } else {
        cdc->MoveTo(m_start, m_position);
        cdc->LineTo(m_end, m_position);
        for (int i = 0; i < count; ++i) {
            const int len = IsMajorTick(i) ? 2 * m_tickLength : m_tickLength;
            cdc->MoveTo(m_tickPixels[i], m_position);
            cdc->LineTo(m_tickPixels[i], m_position + len);
        }
    }
}

bool CdwAxis::ShowsNumbers() const {
    const CdwScale* s = Scale();
    return (!m_owner || m_owner->showScales) && s && s->labelStep >= 1;
}

// Has to repeat the positions used when the numbers are drawn, or the overlap test would judge the
// wrong area. Adding the full width to the left edge keeps odd sizes exact: width 15 at pixel 100
// spans 93 to 108.
RECT CdwAxis::NumberBox(CdwGraphDC* dc, int tick, const CxxTString& text) const {
    const CSize size = dc->GetTextExtent(text);
    const int w = size.cx, h = size.cy;
    const int at = m_tickPixels[tick];
    if (!IsVertical()) {
        const int top = m_position + 2 * m_tickLength;
        return RECT{at - w / 2, top, at - w / 2 + w, top + h};
    }
    const int top = at - dc->GetDigitHeight() / 2;
    if (m_kind == kRight) {
        const int left = m_position + 2 * m_tickLength + 1;
        return RECT{left, top, left + w, top + h};
    }
    const int right = m_position - 2 * m_tickLength;
    return RECT{right - w, top, right, top + h};
}

std::vector<RECT> CdwAxis::NumberBoxes(CdwGraphDC* dc) const {
    std::vector<RECT> boxes;
    if (!ShowsNumbers())
        return boxes;
    const CdwScale* s = Scale();
    for (int i = std::max(0, s->firstLabelled); i < std::min(s->tickCount, CdwScale::kMaxTicks);
         i += s->labelStep)
        boxes.push_back(NumberBox(dc, i, m_channel->FormatTick(s->ticks[i])));
    return boxes;
}

void CdwAxis::DrawLabels(CdwGraphDC* dc, const CdwAxis* xAxis) const {
    if (IsVertical()) {
        DrawVerticalLabels(dc, m_kind == kRight, xAxis);
        return;
    }
    CDC* cdc = dc->GetDC();
    const CdwScale* s = Scale();
    const bool scales = !m_owner || m_owner->showScales;
    const bool labels = !m_owner || m_owner->showLabels;
    const CxxTString factor = FactorText();
    const UINT oldAlign = cdc->GetTextAlign();
    if (scales && s && s->labelStep >= 1) {
        cdc->SetTextAlign(TA_CENTER | TA_TOP);
        for (int i = std::max(0, s->firstLabelled); i < std::min(s->tickCount, CdwScale::kMaxTicks);
             i += s->labelStep)
            dc->DrawTString(m_tickPixels[i], m_position + 2 * m_tickLength,
                            m_channel->FormatTick(s->ticks[i]));
        if (!factor.empty()) {
            cdc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
            dc->DrawTString(m_end, m_band.bottom, factor);
        }
    }
    if (labels && m_channel) {
        const CxxTString name = m_channel->GetName(), unit = m_channel->GetUnits();
        const CSize size = dc->MeasureAxisLabel(name, unit, m_labelStyle);
        const int w = size.cx, h = size.cy;
        const int f = factor.empty() ? 0 : dc->GetTextExtent(factor).cx;
        // The title is centred if each side keeps room for the factor text and a gap of one text
        // height; otherwise it stops that far short of the end. With w 80, h 12 and f 30 the need
        // is 164 pixels, so a 300-pixel axis centres it.
        const int x = w + 2 * h + 2 * f < m_absLength ? m_start + m_length / 2 - w / 2 : m_end - h - w - f;
        const int y = m_band.bottom - h;
        cdc->SetTextAlign(TA_LEFT | TA_TOP);
        if (cdc->GetBkMode() == OPAQUE)
            dc->DrawOpaqueTextBox(x, y, size);
        dc->DrawAxisLabel(x, y, name, unit, m_labelStyle);
    }
    cdc->SetTextAlign(oldAlign);
}

void CdwAxis::DrawVerticalLabels(CdwGraphDC* dc, bool right, const CdwAxis* xAxis) const {
    CDC* cdc = dc->GetDC();
    const CdwScale* s = Scale();
    const bool scales = !m_owner || m_owner->showScales;
    const bool labels = !m_owner || m_owner->showLabels;
    const CxxTString factor = FactorText();
    const UINT oldAlign = cdc->GetTextAlign();
    if (scales && s && s->labelStep >= 1) {
        const int half = dc->GetDigitHeight() / 2;
        cdc->SetTextAlign((right ? TA_LEFT : TA_RIGHT) | TA_TOP);
        const int x = right ? m_position + 2 * m_tickLength + 1 : m_position - 2 * m_tickLength;
        // Two numbers read as one unless a digit's width or height stands between them.
        std::vector<RECT> others = xAxis ? xAxis->NumberBoxes(dc) : std::vector<RECT>();
        for (RECT& box : others) {
            CRect wider(box);
            wider.InflateRect(dc->GetDigitWidth(), dc->GetDigitHeight());
            box = wider;
        }
        auto clear = [&others](const RECT& box) {
            return std::none_of(others.begin(), others.end(),
                                [&](const RECT& other) { return CRect().IntersectRect(box, other); });
        };
        for (int i = std::max(0, s->firstLabelled); i < std::min(s->tickCount, CdwScale::kMaxTicks);
             i += s->labelStep) {
            const CxxTString text = m_channel->FormatTick(s->ticks[i]);
            if (clear(NumberBox(dc, i, text)))
                dc->DrawTString(x, m_tickPixels[i] - half, text);
        }
        if (!factor.empty()) {
            if (right) {
                cdc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
                dc->DrawRotatedText(m_band.right, m_end, factor);
            } else {
                cdc->SetTextAlign(TA_RIGHT | TA_TOP);
                dc->DrawRotatedText(m_band.left, m_end, factor);
            }
        }
    }
    // Leaving here also skips the colour key, which takes its place from the title and its colour
    // from the channel.
    if (!labels || !m_channel) {
        cdc->SetTextAlign(oldAlign);
        return;
    }
    const CxxTString name = m_channel->GetName(), unit = m_channel->GetUnits();
    const int style = TitleStyle(dc, true);
    const CSize size = dc->MeasureAxisLabelVertical(name, unit, style);
    const int w = size.cx, h = size.cy;
    const int f = factor.empty() ? 0 : dc->GetTextExtent(factor).cx;
    // The title runs upwards from y, and m_end is taken as the upper end. With end 20, length 200
    // and w 60, y is 150 and the text spans 150 to 90, around the middle at 120. A title too long
    // to centre stops h + f below the end.
    const int y = w + 2 * h + 2 * f >= m_absLength ? m_end + w + h + f : m_end + m_absLength / 2 + w / 2;
    const int x = right ? m_band.right - h : m_band.left;
    cdc->SetTextAlign(TA_LEFT | TA_TOP);
    if (cdc->GetBkMode() == OPAQUE)
        dc->DrawOpaqueTextBoxAbove(x, y, size);
    dc->DrawAxisLabelVertical(x, y, name, unit, style);
    cdc->SetTextAlign(oldAlign);
    if (!m_owner) {
        // A key in the channel's colour tells which trace the axis belongs to.
        const int charHeight = CharHeight(cdc);
        // The square is centred half a character height inside the outer band edge. At height 16
        // its side is 8, and on the right it runs from 12 to 4 pixels inside that edge.
        const int side = std::max(4, charHeight / 2);
        const int kx =
            right ? m_band.right - charHeight / 2 - side / 2 : m_band.left + charHeight / 2 - side / 2;
        const int ky = y + std::max(4, dc->GetDigitWidth()) + 1;
        cdc->FillSolidRect(kx, ky, side, side, kKeyFrame);
        cdc->FillSolidRect(kx + 1, ky + 1, side - 2, side - 2, m_channel->GetColour());
    }
}

// Major and minor lines come from separate calls, so the caller can change the pen between them. A
// line on pixel skip1 or skip2 is left out; kdwNoPixel lies outside the range tick pixels are held
// to, so passing it leaves out nothing.
void CdwAxis::DrawGrid(CdwGraphDC* dc, const RECT& plot, int skip1, int skip2, bool major) const {
    CDC* cdc = dc->GetDC();
    const CdwScale* s = Scale();
    const int count = s ? std::clamp(s->tickCount, 0, CdwScale::kMaxTicks) : 0;
    for (int i = 0; i < count; ++i) {
        if (IsMajorTick(i) != major)
            continue;
        const int p = m_tickPixels[i];
        if (p == skip1 || p == skip2)
            continue;
        if (IsVertical()) {
            cdc->MoveTo(plot.left, p);
            cdc->LineTo(plot.right, p);
        } else {
            cdc->MoveTo(p, plot.top);
            cdc->LineTo(p, plot.bottom);
        }
    }
}

void CdwAxis::DrawMinorGrid(CdwGraphDC* dc, const RECT& plot, int skip1, int skip2) const {
    DrawGrid(dc, plot, skip1, skip2, false);
}

void CdwAxis::DrawMajorGrid(CdwGraphDC* dc, const RECT& plot, int skip1, int skip2) const {
    DrawGrid(dc, plot, skip1, skip2, true);
}
