#include "framework/graph/CaaGraphAxis.h"

#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int CaaGraphAxis::RoundPixel(double pixel) {
    if (std::isnan(pixel))
        return 0;
    double p =
        std::clamp(pixel, -static_cast<double>(kGraphPixelLimit), static_cast<double>(kGraphPixelLimit));
    return static_cast<int>(std::floor(p + 0.5));
}

int CaaGraphAxis::MapToPixel(double value, double min, double max, int pixelStart, int signedLength) {
    if (IsGraphMissing(value) || std::isnan(value))
        return kGraphNoPixel;
    double width = max - min;
    if (width == 0.0 || !std::isfinite(width))
        return pixelStart;
    // Values far outside the range are first brought to the values at the device limits,
    // so that a line toward them keeps its direction inside the pane.
    double a = min + width * (-kGraphPixelLimit - pixelStart) / signedLength;
    double b = min + width * (kGraphPixelLimit - pixelStart) / signedLength;
    value = std::clamp(value, std::min(a, b), std::max(a, b));
    return RoundPixel((value - min) * signedLength / width + pixelStart);
}

double CaaGraphAxis::MapToValue(int pixel, double min, double max, int pixelStart, int signedLength) {
    return min + static_cast<double>(pixel - pixelStart) * (max - min) / signedLength;
}

int CaaGraphAxis::TickPixel(double tick, double min, double max, double factor, int pixelStart,
                            int signedLength) {
    double lo = min / factor, hi = max / factor;
    if (hi - lo == 0.0 || !std::isfinite(hi - lo))
        return pixelStart;
    return RoundPixel((tick - lo) * signedLength / (hi - lo) + pixelStart);
}

int CaaGraphAxis::ZoneAt(int distance, int tickLength, int extent) {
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
    std::fill(m_ticks + count, m_ticks + kMaxTicks, m_pixelStart);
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
    value = PixelToValue(x, y);
    if (x < m_area.left || x >= m_area.right || y < m_area.top || y >= m_area.bottom)
        return kZoneNone;
    int distance = std::abs((IsVertical() ? x : y) - m_linePosition);
    return ZoneAt(distance, m_tickLength, m_extent);
}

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
    return ValueToPixel(0.0, v);
}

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
        if (xAtZero && other.m_scale)
            value = v.MapFrom(0.0, other.m_scale->GetVisibleRange());
        break;
    default:
        if (yAtZero)
            value = 0.0;
        break;
    }
    return std::clamp(value, std::min(v.m_min, v.m_max), std::max(v.m_min, v.m_max));
}

bool CaaGraphAxis::IsTowardMaximum(double value, const CaaGraphAxis& other) const {
    if (!m_scale)
        return false;
    double max = m_scale->GetVisibleRange().m_max;
    return std::fabs(value - max) < std::fabs(CrossValue(other) - max);
}
