/*
 * Keeps an axis's default, normal, zoom and shown ranges in step and derives the factor, the
 * ascending copy and the ticks from them. Setters such as SetRange compare the shown range with
 * the normal or zoom range before changing a field, since that equality is the scale's only record
 * of which view is on. They then store the new range, adjust its neighbours and end in Recompute.
 * Assignment and loading skip Recompute and take the derived fields as they come.
 */
#include "engine/document/CjeScale.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/CjeChannel.h"
#include "engine/document/CjeDocHooks.h"
#include "resources/resource.h"

#include <cmath>

namespace {

// The range with the bounds of `bounds` in the direction `direction` had.
CjeMinMaxReal InDirectionOf(const CjeMinMaxReal& bounds, const CjeMinMaxReal& direction) {
    // The ends are ordered first so that one swap settles the direction: bounds {0, 50} with
    // direction {100, 0} give {50, 0}. Equal ends in `direction` count as ascending.
    CjeMinMaxReal r = bounds.Ascending();
    if (direction.min > direction.max)
        r.Swap();
    return r;
}

} // namespace

CjeScale::CjeScale() = default;
CjeScale::~CjeScale() = default;

CxxDynamic& CjeScale::Creator() {
    return CxxDynamicCreator<CjeScale>::Instance("CjeScale");
}

CjeScale& CjeScale::operator=(const CjeScale& other) {
    if (this == &other)
        return *this;
    // Factor and ticks come over as computed with the other scale's decimals and stay so until the
    // next Recompute.
    m_factor = other.m_factor;
    m_default = other.m_default;
    m_normal = other.m_normal;
    m_zoom = other.m_zoom;
    m_shown = other.m_shown;
    m_ascendingShown = other.m_ascendingShown;
    m_limits = other.m_limits;
    m_itemRange = other.m_itemRange;
    m_hasItemRange = other.m_hasItemRange;
    m_ticks = other.m_ticks;
    return *this;
}

void CjeScale::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChRoot::Serialize(ar);
    ar.Exchange(m_ticks, m_factor, m_default, m_normal, m_zoom, m_shown, m_ascendingShown, m_limits,
                m_itemRange, m_hasItemRange);
}

int CjeScale::GetDecimals() const {
    return m_channel ? m_channel->m_decimals : 0;
}

void CjeScale::Recompute() {
    m_ascendingShown = m_shown.Ascending();
    UpdateFactor();
    ComputeTicks(m_ticks, m_shown, m_factor);
}

void CjeScale::UpdateFactor() {
    // Taken from the default range, not the shown one, so zooming leaves the factor unchanged.
    m_factor = m_default.GetFactor(GetDecimals());
}

void CjeScale::ComputeTicks(CjeScaleFigs& ticks, const CjeMinMaxReal& range, double factor) {
    ticks.Compute(range.min, range.max, factor);
}

void CjeScale::EnsureMinimumSpan(CjeMinMaxReal& range) {
    if (m_channel)
        range.EnsureMinimumSpan(m_channel->m_decimals);
}

void CjeScale::GetLabel(CxxTString& text, int) {
    text.clear();
    if (m_channel)
        CjeSOB::ComposeLabel(text, CxxTString(), m_channel->GetName(), m_channel->GetUnits(),
                             CjeLabelStyle());
}

void CjeScale::GetChannelText(CxxTString& text) {
    text = m_channel ? m_channel->GetName() : CxxTString();
}

void CjeScale::GetChannelUnits(CxxTString& text) {
    text = m_channel ? m_channel->GetUnits() : CxxTString();
}

// --- range setters ----------------------------------------------------------------------------

void CjeScale::SetDefaultRange(const CjeMinMaxReal& range) {
    // When normal and zoom coincide, both flags hold and the normal range, applied last, wins.
    // When neither holds, the shown range stays as it was.
    bool showedZoom = m_shown.Equals(m_zoom);
    bool showedNormal = m_shown.Equals(m_normal);
    m_default = range;
    m_normal.Follow(m_default);
    m_zoom.Follow(m_normal);
    if (showedZoom)
        m_shown = m_zoom;
    if (showedNormal)
        m_shown = m_normal;
    Recompute();
}

void CjeScale::SetNormalRange(const CjeMinMaxReal& range) {
    bool showedNormal = m_shown.Equals(m_normal);
    m_normal = range;
    m_zoom.Follow(m_normal);
    // A shown range that equalled neither view gives way to the zoom range.
    m_shown = showedNormal ? m_normal : m_zoom;
    Recompute();
}

void CjeScale::SetZoomRange(const CjeMinMaxReal& range) {
    bool showedNormal = m_shown.Equals(m_normal);
    m_zoom = range;
    m_zoom.Follow(m_normal);
    m_shown = showedNormal ? m_normal : m_zoom;
    Recompute();
}

void CjeScale::SetZoomRangeUnclamped(const CjeMinMaxReal& range) {
    bool showedNormal = m_shown.Equals(m_normal);
    m_zoom = range;
    m_zoom.FixDirection(m_normal.Span());
    m_shown = showedNormal ? m_normal : m_zoom;
    Recompute();
}

void CjeScale::SetRange(const CjeMinMaxReal& range) {
    bool zoomWasShown = m_zoom.Equals(m_shown);
    bool normalWasShown = m_shown.Equals(m_normal);
    m_shown = range;
    if (zoomWasShown) {
        m_zoom = range;
        m_normal.IncludeFollow(m_zoom);
    }
    if (normalWasShown) {
        // If both views matched, this runs after the zoom branch, and the normal range ends as
        // exactly the new one. The default range is left alone, and with it the basis of the
        // factor.
        m_normal = m_shown;
        m_zoom.Follow(m_normal);
    }
    Recompute();
}

void CjeScale::SetShownWidening(const CjeMinMaxReal& range) {
    // Ascending copies let the same comparisons serve reversed axes; the directions come back at
    // the end. In the zoom view, {20, 150} over normal and default {0, 100} makes the zoom {20,
    // 150} and both others {0, 150}.
    CjeMinMaxReal r = range.Ascending();
    CjeMinMaxReal d = m_default.Ascending();
    CjeMinMaxReal n = m_normal.Ascending();
    CjeMinMaxReal z = m_zoom.Ascending();
    bool zoomView = m_zoom.Equals(m_shown);
    if (zoomView) {
        z.max = r.max;
        if (n.max < r.max)
            n.max = r.max;
        z.min = r.min;
        if (n.min > r.min)
            n.min = r.min;
    } else {
        // Outside the zoom view the normal range takes the new bounds exactly, so it may also
        // narrow, while the zoom keeps its own.
        n.max = r.max;
        n.min = r.min;
    }
    if (d.max < r.max)
        d.max = r.max;
    if (d.min > r.min)
        d.min = r.min;
    m_default = InDirectionOf(d, m_default);
    m_normal = InDirectionOf(n, m_normal);
    m_zoom = InDirectionOf(z, m_zoom);
    m_shown = InDirectionOf(range, m_shown);
    Recompute();
}

void CjeScale::CopyRanges(const CjeScale& other) {
    if (&other == this)
        return;
    m_default = other.m_default;
    m_normal = other.m_normal;
    m_zoom = other.m_zoom;
    m_shown = other.m_shown;
    // Unlike assignment, this works out factor and ticks with this scale's own decimals.
    Recompute();
}

void CjeScale::ApplyRanges(bool zoomView) {
    m_shown = zoomView ? m_zoom : m_normal;
    Recompute();
}

void CjeScale::ScaleRanges(std::int32_t a, std::int32_t b) {
    m_default.ScaleBy(a, b);
    m_normal.ScaleBy(a, b);
    m_zoom.ScaleBy(a, b);
    m_shown.ScaleBy(a, b);
    m_limits.ScaleBy(a, b);
    Recompute();
}

// --- texts ------------------------------------------------------------------------------------

void CjeScale::FormatFactorText(CxxTString& text, double factor) {
    text.clear();
    if (std::fabs(factor - 1) < 0.1)
        return;
    // Zero, negative and non-finite factors match no branch and leave the text empty, as their
    // logarithm has no int value. A factor of 100 gives the exponent 2.
    CxxMsg& messages = CxxMessages();
    if (std::fabs(factor - 1000) < 0.1)
        text = messages.GetText(IDS_SCALE_FACTOR_THOUSAND);
    else if (std::fabs(factor - 0.001) < 0.0005)
        text = messages.GetText(IDS_SCALE_FACTOR_THOUSANDTH);
    else if (factor > 0 && std::isfinite(factor))
        text.Format(messages.GetText(IDS_SCALE_FACTOR_POWER).c_str(), static_cast<int>(std::log10(factor)));
}

void CjeScale::FormatNumber(CxxTString& text, double x) {
    if (std::fabs(x) < 1)
        FormatNumberG(text, x);
    else
        FormatNumberFigures(text, x, 6);
    if (text.size() > 20)
        text.resize(20);
}
