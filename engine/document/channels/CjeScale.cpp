/*
 * Keeps the default, normal, zoom and shown ranges of a channel's axis, and moves them for typed
 * ranges, drags, cursors and new data. No flag says whether the zoom or the normal range is on
 * view: the setters compare them with the shown range, so this must happen before any of them is
 * overwritten. Drag and cursor methods work out a candidate range, refuse missing or non-finite
 * numbers, widen it to the minimum span and pass it to a setter. Setters end in Recompute, which
 * brings the factor, the ticks and the channel into line with the new ranges.
 */
#include "engine/document/channels/CjeScale.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "resources/resource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// The range with the bounds of `bounds` in the direction `direction` had.
CjeMinMaxReal InDirectionOf(const CjeMinMaxReal& bounds, const CjeMinMaxReal& direction) {
    CjeMinMaxReal r = bounds.Ascending();
    // Bounds 2..8 with a direction of 10..0 give 8..2; a direction without width counts as
    // ascending.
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

// Derived members are copied along with the ranges, so no Recompute is needed. The link to the
// channel is not copied: the target keeps its own, and that channel is not told of the new shown
// range.
CjeScale& CjeScale::operator=(const CjeScale& other) {
    if (this == &other)
        return *this;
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
    // The ticks, the factor and the ascending copy are stored with the ranges, so nothing is
    // recomputed after loading.
    ar.Exchange(m_ticks, m_factor, m_default, m_normal, m_zoom, m_shown, m_ascendingShown, m_limits,
                m_itemRange, m_hasItemRange);
}

int CjeScale::GetDecimals() const {
    return m_channel ? m_channel->m_decimals : 0;
}

// The order matters: the ticks need the new factor, and the channel is told last, when everything
// derived from the shown range is up to date.
void CjeScale::Recompute() {
    m_ascendingShown = m_shown.Ascending();
    UpdateFactor();
    ComputeTicks(m_ticks, m_shown, m_factor);
    // The channel's order follows the direction of the shown range.
    if (m_channel)
        m_channel->RefreshShownRange();
}

void CjeScale::UpdateFactor() {
    // Taken from the default range and not the shown one, so zooming alone does not change the
    // factor.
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
                             m_channel->GetLabelStyle());
}

void CjeScale::GetChannelText(CxxTString& text) {
    text = m_channel ? m_channel->GetName() : CxxTString();
}

void CjeScale::GetChannelUnits(CxxTString& text) {
    text = m_channel ? m_channel->GetUnits() : CxxTString();
}

// --- range setters ----------------------------------------------------------------------------

void CjeScale::SetDefaultRange(const CjeMinMaxReal& range) {
    // Both comparisons come before the first assignment, because Follow may change the normal and
    // zoom ranges. A shown range that equals neither of them stays as it is.
    bool showedZoom = m_shown.Equals(m_zoom);
    bool showedNormal = m_shown.Equals(m_normal);
    m_default = range;
    m_normal.Follow(m_default);
    m_zoom.Follow(m_normal);
    if (showedZoom)
        m_shown = m_zoom;
    // Tested second, so the normal range wins when the shown range equalled both.
    if (showedNormal)
        m_shown = m_normal;
    Recompute();
}

void CjeScale::SetNormalRange(const CjeMinMaxReal& range) {
    bool showedNormal = m_shown.Equals(m_normal);
    m_normal = range;
    m_zoom.Follow(m_normal);
    // A shown range that did not equal the old normal range is replaced by the zoom range, even if
    // it did not equal that either.
    m_shown = showedNormal ? m_normal : m_zoom;
    Recompute();
}

void CjeScale::SetZoomRange(const CjeMinMaxReal& range) {
    bool showedNormal = m_shown.Equals(m_normal);
    m_zoom = range;
    m_zoom.Follow(m_normal);
    // When zoom and normal were equal, the view counts as normal: the new zoom is stored but does
    // not show until ApplyRanges(true).
    m_shown = showedNormal ? m_normal : m_zoom;
    Recompute();
}

void CjeScale::SetZoomRangeUnclamped(const CjeMinMaxReal& range) {
    bool showedNormal = m_shown.Equals(m_normal);
    m_zoom = range;
    // Only the direction is matched to the normal range here; Follow, which SetZoomRange uses, is
    // left out.
    m_zoom.FixDirection(m_normal.Span());
    m_shown = showedNormal ? m_normal : m_zoom;
    Recompute();
}

// Stores the range in whichever of zoom and normal was on view. If both equalled the shown range,
// both blocks run and the second has the last word on the normal range. If neither did, only the
// shown range changes. The default range is not touched.
void CjeScale::SetRange(const CjeMinMaxReal& range) {
    bool zoomWasShown = m_zoom.Equals(m_shown);
    bool normalWasShown = m_shown.Equals(m_normal);
    m_shown = range;
    if (zoomWasShown) {
        m_zoom = range;
        m_normal.IncludeFollow(m_zoom);
    }
    if (normalWasShown) {
        m_normal = m_shown;
        m_zoom.Follow(m_normal);
    }
    Recompute();
}

// Like SetRange, but widens the default range as well. The work is done on ascending copies, so
// that the comparisons also hold for reversed axes.
void CjeScale::SetShownWidening(const CjeMinMaxReal& range) {
    CjeMinMaxReal r = range.Ascending();
    CjeMinMaxReal d = m_default.Ascending();
    CjeMinMaxReal n = m_normal.Ascending();
    CjeMinMaxReal z = m_zoom.Ascending();
    bool zoomView = m_zoom.Equals(m_shown);
    if (zoomView) {
        // The zoom takes the new bounds exactly, while the normal range only widens. With normal
        // 0..10, zoom 2..5 and a new range 4..12, the zoom becomes 4..12 and the normal range
        // 0..12.
        z.max = r.max;
        if (n.max < r.max)
            n.max = r.max;
        z.min = r.min;
        if (n.min > r.min)
            n.min = r.min;
    } else {
        // In the normal view the normal range takes the bounds even when they are narrower, and
        // the zoom is left alone.
        n.max = r.max;
        n.min = r.min;
    }
    if (d.max < r.max)
        d.max = r.max;
    if (d.min > r.min)
        d.min = r.min;
    // Each range gets back the direction it had, read from the member just before it is
    // overwritten. The shown range also keeps its own direction, whatever the direction of the
    // range passed in.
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
    // The factor and ticks are worked out afresh instead of copied, since this scale's channel may
    // have other decimals. The limits are not part of the copy.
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
    // The limits are values like the ranges and must scale with them; m_itemRange holds item
    // numbers and stays.
    m_limits.ScaleBy(a, b);
    Recompute();
}

// --- texts ------------------------------------------------------------------------------------

void CjeScale::FormatFactorText(CxxTString& text, double factor) {
    text.clear();
    // A factor near 1 needs no text. Zero, negative and non-finite factors also leave the text
    // empty, because they fail the tests below.
    if (std::fabs(factor - 1) < 0.1)
        return;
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
    // A hard cut at 20 characters, whatever they are.
    if (text.size() > 20)
        text.resize(20);
}

// --- tools ------------------------------------------------------------------------------------

namespace {

bool IsUsableValue(double x) {
    return std::isfinite(x) && !IsMissing(x);
}

// The bound moved from `from` by whole spans in the direction (+1 or -1) until it reaches
// the target. Worked out in one step, so a far value costs no more than a near one; the
// bound stays where it is when the span cannot carry it there.
double AddWholeSpans(double from, double target, double span, int direction) {
    // Written as a negation so that NaN is refused along with zero and negative spans.
    if (!(span > 0) || !std::isfinite(span))
        return from;
    // Multiplying by the direction makes the distance positive whenever the target lies ahead, so
    // one set of tests serves both ways.
    double distance = (target - from) * direction;
    if (!(distance > 0))
        return from;
    // From 10 to a target of 27 in spans of 5, the distance 17 gives 3.4, rounded up to 4 spans,
    // and the bound lands on 30.
    double k = std::ceil(distance / span);
    // The division may round up past the whole number of spans that already reaches.
    if (k > 1 && (from + direction * (k - 1) * span - target) * direction >= 0)
        k -= 1;
    double reached = from + direction * k * span;
    // Rounding may also leave the result just short of the target; one more span makes up for it.
    if ((reached - target) * direction < 0)
        reached = from + direction * (k + 1) * span;
    return std::isfinite(reached) ? reached : from;
}

} // namespace

// The next multiple of a round step, sized to the span. A span of 50 gives a step of 5, so 12 goes
// up to 15 and -12 goes down to -15.
double NextNiceValue(double x, double span, bool up, int decimals) {
    double m = PowerOfTen(-decimals);
    // Neither the span nor the step falls below one unit of the last decimal, so a zero span still
    // yields a usable step.
    double s = std::max(std::fabs(span), m);
    int p = CjeDecimalExponent(s);
    double f = CjeTolerantFloor(s / PowerOfTen(p));
    // The leading digit picks the step: spans from 10 to under 20 step by 1, those under 40 by 2,
    // those under 100 by 5.
    double multiplier = f >= 4 ? 5 : (f >= 2 ? 2 : 1);
    double step = std::max(PowerOfTen(p - 1) * multiplier, m);
    double q = x / step;
    // Rounded towards zero, so that negative values mirror positive ones.
    double n = q >= 0 ? CjeTolerantFloor(q) : CjeTolerantCeil(q);
    double result = up ? (n + 1) * step : (n - 1) * step;
    // A result within half a unit of the last decimal would look like no move, so one more step is
    // taken. With no decimals and a step of 5, 14.9 goes up to 20, not 15.
    if (std::fabs(result - x) < m / 2)
        result = up ? (n + 2) * step : (n - 2) * step;
    return result;
}

bool CjeScale::Shift(double a, double b) {
    if (a == b || !IsUsableValue(a) || !IsUsableValue(b))
        return false;
    // Moves the range so that value a appears where b stood. With 0..10 shown, a = 4 and b = 6
    // give -2..8, and 4 now lies at six tenths of the axis, where 6 was.
    CjeMinMaxReal range(m_shown.min + (a - b), m_shown.max + (a - b));
    // Two usable values far apart can still overflow; the scale is then left unchanged.
    if (!std::isfinite(range.min) || !std::isfinite(range.max))
        return false;
    EnsureMinimumSpan(range);
    SetRange(range);
    return true;
}

bool CjeScale::Zoom(double a, double b, double c) {
    // c equal to a would divide by zero, b equal to a would collapse the range onto a, and b equal
    // to c changes nothing.
    if (b == c || b == a || c == a || !IsUsableValue(a) || !IsUsableValue(b) || !IsUsableValue(c))
        return false;
    // Holds a in place and puts value b where c stood. With 0..10 shown, a = 0, b = 4 and c = 8
    // give 0..5, where 4 lies at eight tenths, as 8 did before.
    auto scaled = [&](double v) { return v == a ? v : a + (v - a) * (b - a) / (c - a); };
    CjeMinMaxReal range = m_shown;
    range.max = scaled(range.max);
    range.min = scaled(range.min);
    if (!std::isfinite(range.min) || !std::isfinite(range.max))
        return false;
    EnsureMinimumSpan(range);
    SetRange(range);
    return true;
}

// Here a and b are values on the other scale; they are carried over through both shown ranges, and
// Shift then does its own checks.
bool CjeScale::ShiftBetween(const CjeScale& other, double a, double b) {
    if (a == b)
        return false;
    const CjeMinMaxReal& from = other.GetShownRange();
    return Shift(m_shown.MapFrom(a, from), m_shown.MapFrom(b, from));
}

bool CjeScale::ZoomBetween(const CjeScale& other, double a, double b, double c) {
    if (b == c)
        return false;
    const CjeMinMaxReal& from = other.GetShownRange();
    return Zoom(m_shown.MapFrom(a, from), m_shown.MapFrom(b, from), m_shown.MapFrom(c, from));
}

// The first case that fits decides: this channel's values at the two items, the cursor values
// themselves, the cursor values mapped from the value channel's shown range, or again this
// channel's values at the items.
bool CjeScale::RangeFromItems(CjeMinMaxReal& range, CjeChannel* itemChannel, CjeChannel* valueChannel,
                              int itemA, double valueA, int itemB, double valueB, bool* onItemChannel) {
    if (onItemChannel)
        *onItemChannel = false;
    // Collected in a local, so that a false return leaves the caller's range alone. Callers that
    // ignore the result depend on this.
    CjeMinMaxReal r;
    if (m_channel && m_channel == itemChannel) {
        if (onItemChannel)
            *onItemChannel = true;
        r.Set(m_channel->GetValue(itemA), m_channel->GetValue(itemB));
    } else if (m_channel && m_channel == valueChannel) {
        r.Set(valueA, valueB);
    } else if (m_channel && valueChannel && !m_channel->IsItemOrTimeChannel()) {
        // Item and time channels are kept out of this mapping; they can only take their bounds
        // from the items, in the next case.
        const CjeMinMaxReal& from = valueChannel->GetScale().GetShownRange();
        r.Set(m_shown.MapFrom(valueA, from), m_shown.MapFrom(valueB, from));
    } else if (m_channel && itemChannel && itemChannel->IsItemOrTimeChannel()) {
        r.Set(m_channel->GetValue(itemA), m_channel->GetValue(itemB));
    } else {
        return false;
    }
    // A cursor on a missing value gives no range: -999999 is no bound to zoom to.
    if (!IsUsableValue(r.min) || !IsUsableValue(r.max))
        return false;
    range = r;
    return true;
}

void CjeScale::SetRangeFromItems(CjeChannel* itemChannel, CjeChannel* valueChannel, int itemA, double valueA,
                                 int itemB, double valueB) {
    // Starts from the current zoom, which is what gets stored again when the items give no range.
    CjeMinMaxReal range = m_zoom;
    RangeFromItems(range, itemChannel, valueChannel, itemA, valueA, itemB, valueB, nullptr);
    EnsureMinimumSpan(range);
    SetZoomRange(range);
}

void CjeScale::SetZoomFromItemsUnclamped(CjeChannel* itemChannel, CjeChannel* valueChannel, int itemA,
                                         double valueA, int itemB, double valueB) {
    CjeMinMaxReal range = m_zoom;
    RangeFromItems(range, itemChannel, valueChannel, itemA, valueA, itemB, valueB, nullptr);
    EnsureMinimumSpan(range);
    SetZoomRangeUnclamped(range);
}

// Unlike the two methods above, this one leaves the scale untouched, without a Recompute, when no
// usable range comes out.
void CjeScale::SetZoomFromItems(CjeChannel* xChannel, CjeChannel* reference, int firstItem, double minimum,
                                int lastItem, double maximum) {
    CjeMinMaxReal range = m_zoom;
    if (m_channel && m_channel == xChannel) {
        const double a = m_channel->GetValue(firstItem);
        const double b = m_channel->GetValue(lastItem);
        if (!IsUsableValue(a) || !IsUsableValue(b))
            return;
        range.Set(a, b);
    } else if (m_channel && m_channel == reference) {
        range.Set(minimum, maximum);
    } else if (m_channel && m_channel->IsItemOrTimeChannel()) {
        // An item or time axis other than the x channel keeps its zoom, since a range of values
        // says nothing about it.
        return;
    } else if (reference) {
        const CjeMinMaxReal& from = reference->GetScale().GetShownRange();
        range.Set(m_shown.MapFrom(minimum, from), m_shown.MapFrom(maximum, from));
    } else {
        return;
    }
    // Covers the passed and mapped bounds too, not just those read from items.
    if (!IsUsableValue(range.min) || !IsUsableValue(range.max))
        return;
    EnsureMinimumSpan(range);
    SetZoomRangeUnclamped(range);
}

void CjeScale::ClearLimits() {
    m_hasItemRange = false;
    // Symmetric bounds, so either one can be negated without overflow.
    m_itemRange = CjeMinMaxNum(-2147483647, 2147483647);
    m_limits.Set(-DBL_MAX, DBL_MAX);
}

void CjeScale::SetLimitsFromItems(CjeChannel* itemChannel, CjeChannel* valueChannel, int itemA, double valueA,
                                  int itemB, double valueB) {
    // Opened first, so that items which give no range leave no limits rather than the earlier
    // ones.
    ClearLimits();
    CjeMinMaxReal limits;
    bool onItemChannel = false;
    if (RangeFromItems(limits, itemChannel, valueChannel, itemA, valueA, itemB, valueB, &onItemChannel)) {
        // Set whenever a range was found, but the item numbers are narrowed only if this is the
        // item channel; otherwise m_itemRange stays wide open.
        m_hasItemRange = true;
        m_limits = limits;
        if (onItemChannel)
            m_itemRange = CjeMinMaxNum(itemA, itemB);
    }
    // The two items may come in either order, so both ranges are turned ascending.
    m_limits.MakeAscending();
    m_itemRange.MakeAscending();
}

// --- ranges from the data ---------------------------------------------------------------------

CjeMinMaxReal CjeScale::ChannelDataRange(CjeChannel& channel) {
    const int first = std::max(channel.GetFirstItem(), 0);
    if (auto* real = dynamic_cast<CjeChannelReal*>(&channel)) {
        // The store's kept block extremes answer most of a long recording; values beyond the
        // store are missing and count for nothing.
        const std::size_t size = std::as_const(*real).GetValues().size();
        // Stops at the item count or the end of the store, whichever comes first; a negative count
        // is taken as zero.
        const std::size_t end =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(channel.GetItemCount(), 0)), size);
        double low = 0, high = 0;
        if (static_cast<std::size_t>(first) < end &&
            CjeFiniteRange(real->GetBlockExtremes(), std::as_const(*real).GetValues().data(),
                           static_cast<std::size_t>(first), end, low, high))
            return CjeMinMaxReal(low, high);
        // Without a single finite value the default range stands in, turned ascending because
        // callers round the minimum down and the maximum up.
        return channel.GetScale().GetDefaultRange().Ascending();
    }
    CjeMinMaxReal range;
    bool any = false;
    for (int item = first; item < channel.GetItemCount(); ++item) {
        double v = channel.GetValue(item);
        if (!IsUsableValue(v))
            continue;
        if (!any) {
            // The first usable value seeds both bounds, so no starting value can leak into the
            // result.
            range.Set(v, v);
            any = true;
        } else {
            range.min = std::min(range.min, v);
            range.max = std::max(range.max, v);
        }
    }
    return any ? range : channel.GetScale().GetDefaultRange().Ascending();
}

namespace {

// Rounds away from the data so that no value falls outside: 1.234..5.671 with two decimals becomes
// 1.23..5.68. The range must be ascending.
CjeMinMaxReal RoundedOutward(const CjeMinMaxReal& range, int decimals) {
    return CjeMinMaxReal(RoundDecimalsByMode(range.min, decimals, kRoundFloor),
                         RoundDecimalsByMode(range.max, decimals, kRoundCeiling));
}

} // namespace

void CjeScale::GetDataRange(CjeMinMaxReal& range) {
    if (!m_channel) {
        range = m_default;
        return;
    }
    range = RoundedOutward(ChannelDataRange(*m_channel), GetDecimals());
    EnsureMinimumSpan(range);
}

// Always six decimals, whatever the channel displays, and no minimum span is applied.
void CjeScale::GetDataRange6(CjeMinMaxReal& range) {
    range = m_channel ? RoundedOutward(ChannelDataRange(*m_channel), 6) : m_default;
}

void CjeScale::ShowDataRange() {
    if (!m_channel)
        return;
    CjeMinMaxReal range;
    GetDataRange(range);
    SetRange(range);
}

bool CjeScale::FollowData() {
    if (!m_channel)
        return false;
    CjeMinMaxReal data;
    GetDataRange(data);
    // Refits when the data leaves the shown range, or when its maximum is below half of the upper
    // bound. With 0..100 shown, data up to 60 changes nothing, while data up to 40 refits. Spare
    // room at the bottom alone does not count.
    if (m_shown.Contains(data.min) && m_shown.Contains(data.max) && !(m_shown.Ascending().max / 2 > data.max))
        return false;
    SetRange(data);
    return true;
}

void CjeScale::ShowDataFromZero() {
    if (!m_channel)
        return;
    CjeMinMaxReal data = ChannelDataRange(*m_channel);
    if (data.min >= 0)
        data.min = 0;
    else if (data.max > 0) {
        // Data on both sides of zero keeps only its larger side: -8..3 becomes -8..0 and -3..8
        // becomes 0..8. Equal sides keep the upper one.
        if (-data.min > data.max)
            data.max = 0;
        else
            data.min = 0;
    } else {
        data.max = 0;
    }
    SetRange(RoundedOutward(data, GetDecimals()));
}

void CjeScale::ShowDefaultRange() {
    // The minimum span is applied to a copy; the default range itself stays as it was.
    CjeMinMaxReal range = m_default;
    range.EnsureMinimumSpan(GetDecimals());
    SetRange(range);
}

void CjeScale::GrowToData() {
    if (!m_channel)
        return;
    int decimals = GetDecimals();
    GrowToInclude(RoundedOutward(ChannelDataRange(*m_channel), decimals), decimals);
}

// Each range grows by itself with the same rule, so a shown range equal to the zoom or normal
// range still equals it afterwards. The default range does not grow.
void CjeScale::GrowToInclude(const CjeMinMaxReal& range, int decimals) {
    m_normal.GrowNice(range, decimals);
    m_zoom.GrowNice(range, decimals);
    m_shown.GrowNice(range, decimals);
    Recompute();
}

bool CjeScale::ExtendToValue(double value, double lowest, double highest) {
    if (!IsUsableValue(value) || m_shown.Contains(value))
        return false;
    CjeMinMaxReal s = m_shown.Ascending();
    double span = s.max - s.min;
    if (value > s.max) {
        // Grows by whole multiples of the shown span: 0..10 and a value of 23 give a top of 30.
        double top = AddWholeSpans(s.max, value, span, 1);
        // An unusable limit means no limit. A usable one may stop the bound short of the value:
        // with a highest of 25, the top above is 25.
        if (IsUsableValue(highest) && highest < top)
            top = highest;
        return StoreExtension(true, top);
    }
    double bottom = AddWholeSpans(s.min, value, span, -1);
    if (IsUsableValue(lowest) && lowest > bottom)
        bottom = lowest;
    return StoreExtension(false, bottom);
}

// Stores one moved bound in the range on view and widens the default to hold it. In the zoom view
// the normal range widens as well; in the normal view the zoom stays. The bound is the larger or
// smaller value, whatever the direction of the axis.
bool CjeScale::StoreExtension(bool top, double bound) {
    CjeMinMaxReal d = m_default.Ascending();
    CjeMinMaxReal n = m_normal.Ascending();
    CjeMinMaxReal z = m_zoom.Ascending();
    CjeMinMaxReal s = m_shown.Ascending();
    bool zoomView = m_zoom.Equals(m_shown);
    if (top) {
        if (zoomView) {
            z.max = bound;
            n.max = std::max(n.max, bound);
        } else {
            n.max = bound;
        }
        s.max = bound;
        d.max = std::max(d.max, bound);
    } else {
        if (zoomView) {
            z.min = bound;
            n.min = std::min(n.min, bound);
        } else {
            n.min = bound;
        }
        s.min = bound;
        d.min = std::min(d.min, bound);
    }
    d = InDirectionOf(d, m_default);
    n = InDirectionOf(n, m_normal);
    z = InDirectionOf(z, m_zoom);
    s = InDirectionOf(s, m_shown);
    // A limit can leave the bound where it was; false then spares the caller a redraw and skips
    // Recompute.
    bool changed = !d.Equals(m_default) || !n.Equals(m_normal) || !z.Equals(m_zoom) || !s.Equals(m_shown);
    if (!changed)
        return false;
    m_default = d;
    m_normal = n;
    m_zoom = z;
    m_shown = s;
    Recompute();
    return true;
}

namespace {

// Nice steps from the bound towards the target; the steps of one span are all multiples of
// one step, so past a few hundred of them the rest is one jump to the multiple that reaches.
double StepNice(double bound, double target, double span, int direction, int decimals) {
    bool up = direction > 0;
    for (int i = 0; i < 512; ++i) {
        if ((bound - target) * direction >= 0)
            return bound;
        double next = NextNiceValue(bound, span, up, decimals);
        // A step that is lost in rounding or overflows would never reach the target, so whole
        // spans take over.
        if (!std::isfinite(next) || (next - bound) * direction <= 0)
            return AddWholeSpans(bound, target, span, direction);
        double step = std::fabs(next - bound);
        bound = next;
        // On the last pass the bound is already a multiple of the step, so jumping by that step,
        // not by the span, keeps it on round values.
        if (i == 511)
            return AddWholeSpans(bound, target, step, direction);
    }
    return bound;
}

} // namespace

void CjeScale::ExtendTopNice(CjeMinMaxReal& range, double value, double highest, bool nice) {
    // The range must be ascending, as ProposeExtension makes it: a negative span would not move
    // the bound.
    double span = range.max - range.min;
    double top =
        nice ? StepNice(range.max, value, span, 1, GetDecimals()) : AddWholeSpans(range.max, value, span, 1);
    // Applied after the stepping, so a capped top is the limit itself and need not be a round
    // value.
    if (IsUsableValue(highest) && highest < top)
        top = highest;
    range.max = top;
}

void CjeScale::ExtendBottomNice(CjeMinMaxReal& range, double value, double lowest, bool nice) {
    double span = range.max - range.min;
    double bottom = nice ? StepNice(range.min, value, span, -1, GetDecimals())
                         : AddWholeSpans(range.min, value, span, -1);
    if (IsUsableValue(lowest) && lowest > bottom)
        bottom = lowest;
    range.min = bottom;
}

// Only proposes: the scale is not changed. The range comes back ascending, and on false it holds
// the shown range, either because the value needs no extension or because a limit allowed none.
bool CjeScale::ProposeExtension(CjeMinMaxReal& range, double value, double lowest, double highest,
                                bool nice) {
    range = m_shown.Ascending();
    if (!IsUsableValue(value) || range.Contains(value))
        return false;
    CjeMinMaxReal before = range;
    if (value > range.max)
        ExtendTopNice(range, value, highest, nice);
    else
        ExtendBottomNice(range, value, lowest, nice);
    return !range.Equals(before);
}

void CjeScale::SetShownFromScale(CjeChannel* channel, const CjeMinMaxReal& range) {
    CjeMinMaxReal r = range;
    // A range from this scale's own channel is used as it is. One from another channel is mapped
    // through both shown ranges, and without a channel there is nothing to map from.
    if (channel != m_channel) {
        if (!channel)
            return;
        const CjeMinMaxReal& from = channel->GetScale().GetShownRange();
        // Six decimals remove the noise the mapping leaves in the last digits.
        r.Set(RoundDecimalsByMode(m_shown.MapFrom(range.min, from), 6, kRoundNearest),
              RoundDecimalsByMode(m_shown.MapFrom(range.max, from), 6, kRoundNearest));
    }
    EnsureMinimumSpan(r);
    SetShownWidening(r);
}
