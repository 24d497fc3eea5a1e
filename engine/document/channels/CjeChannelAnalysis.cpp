// The analysis read-outs every channel answers: built only on GetValue and the x channel's
// item order, so that every channel kind inherits them unchanged.
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

bool IsReal(double v) {
    return !IsMissing(v);
}

// The cursor's defaults answer for a channel outside a document.
CjeCursorPart& CursorOf(CjeDoc* doc) {
    static CjeCursorPart standIn;
    return doc ? doc->GetCursor() : standIn;
}

// The lower limit of 1 keeps at least one neighbour on each side of an item in the window. With 0
// both ends would fall on the same item and no slope could be formed.
int GradientSpan(CjeDoc* doc) {
    return std::clamp(CursorOf(doc).GetGradientSpan(), 1, 500);
}

// Tests against the visible count, not the sorted count, so a position that is sorted but not
// visible is refused. Callers must have checked the order for null.
bool InOrder(const CjeOrder& order, int position) {
    return position >= 0 && position < order.GetVisibleCount();
}

// Regularly spaced x values: the gradient window counts items instead of x units.
bool HasRegularSpacing(CjeChannel* x) {
    return x->IsItemChannel() || (x->IsTimeChannel() && !x->HasIrregularTimes());
}

// The smallest and largest real value seen, or 0 .. 0 when none was.
class RealSpan {
public:
    // Missing and infinite values are skipped, so one failed computation cannot stretch the range
    // without limit. The first accepted value sets both ends; starting from 0 instead would pull 0
    // into a range such as 5 to 9.
    void Add(double v) {
        if (!IsReal(v) || !std::isfinite(v))
            return;
        if (!m_any) {
            m_low = m_high = v;
            m_any = true;
            return;
        }
        m_low = std::min(m_low, v);
        m_high = std::max(m_high, v);
    }
    // Widens a span that already holds something. An empty one stays empty, and StoreIn then gives
    // 0 to 0 in any case.
    void IncludeZero() {
        if (m_any)
            Add(0.0);
    }
    bool Any() const { return m_any; }
    void StoreIn(CjeAnalysisRange& range) const {
        range.low = m_any ? m_low : 0.0;
        range.high = m_any ? m_high : 0.0;
    }

private:
    bool m_any = false;
    double m_low = 0.0;
    double m_high = 0.0;
};

// The trapezoid between two points, each end's half counted only when its y is real. A
// point without a real x gives no width to measure, so it adds nothing.
double Trapezoid(double x1, double y1, double x2, double y2, bool absoluteWidth) {
    // From x 0 to 2 with y 3 and 5 the halves are 3 and 5, together 8; with the second y missing,
    // only the 3 remains. Unless absoluteWidth is set, a falling x makes the area negative.
    if (!IsReal(x1) || !IsReal(x2))
        return 0.0;
    double width = x2 - x1;
    if (absoluteWidth)
        width = std::fabs(width);
    double area = 0.0;
    if (IsReal(y1))
        area += width * y1 / 2;
    if (IsReal(y2))
        area += width * y2 / 2;
    return area;
}

// The order of the tests decides the answer: two equal x values give kFailedValue even when a y is
// missing, while a missing x gives kMissingValue before the two are compared.
double Slope(double y1, double y2, double x1, double x2) {
    if (!IsReal(x1) || !IsReal(x2))
        return kMissingValue;
    if (x1 == x2)
        return kFailedValue;
    if (!IsReal(y1) || !IsReal(y2))
        return kMissingValue;
    return (y2 - y1) / (x2 - x1);
}

} // namespace

// --- values and differences -------------------------------------------------------------------

double CjeChannel::GetValueAt(int item) {
    // This is the bounds check for the read-outs here that take an item. Anything before
    // m_firstItem or from m_itemCount on reads as missing, so GetValue is not asked for it.
    if (item < m_firstItem || item >= m_itemCount)
        return kMissingValue;
    return GetValue(item);
}

double CjeChannel::GetValueAtPosition(CjeOrder& order, int position) {
    return GetValueAt(order.ItemAtPosition(position));
}

double CjeChannel::GetSecondValue(const CjeCursorPair& pair) {
    return GetValueAt(pair.secondItem);
}

// The result is the second value minus the first, so swapping the items flips the sign: 3 then 5
// gives 2, and 5 then 3 gives -2.
double CjeChannel::GetChange(int a, int b) {
    const double va = GetValueAt(a);
    const double vb = GetValueAt(b);
    if (!IsReal(va) || !IsReal(vb))
        return kMissingValue;
    return vb - va;
}

double CjeChannel::GetChangeByPosition(CjeOrder& order, int p, int q) {
    return GetChange(order.ItemAtPosition(p), order.ItemAtPosition(q));
}

double CjeChannel::GetChangeOfPair(const CjeCursorPair& pair) {
    return GetChange(pair.firstItem, pair.secondItem);
}

double CjeChannel::GetRatio(int a, int b) {
    const double va = GetValueAt(a);
    const double vb = GetValueAt(b);
    if (!IsReal(va) || !IsReal(vb))
        return kMissingValue;
    // Equality is tested before the zero divisor, so 0 against 0 counts as unchanged and gives 1.
    // Only a change away from 0 gives kFailedValue.
    if (va == vb)
        return 1.0;
    if (va == 0)
        return kFailedValue;
    return vb / va;
}

double CjeChannel::GetRatioByPosition(CjeOrder& order, int p, int q) {
    return GetRatio(order.ItemAtPosition(p), order.ItemAtPosition(q));
}

double CjeChannel::GetRatioOfPair(const CjeCursorPair& pair) {
    return GetRatio(pair.firstItem, pair.secondItem);
}

double CjeChannel::GetGradient(int a, int b, CjeChannel* xChannel) {
    if (!xChannel)
        return kMissingValue;
    const double dy = GetChange(a, b);
    const double dx = xChannel->ValueDifference(a, b);
    // Here a missing y outranks equal x values, the reverse of Slope. The zero test must come
    // after this one, so that dx is known to be a real number.
    if (!IsReal(dy) || !IsReal(dx))
        return kMissingValue;
    if (dx == 0)
        return kFailedValue;
    return dy / dx;
}

double CjeChannel::GetGradientByPosition(CjeOrder& order, int p, int q) {
    // Both positions must be visible before they are turned into items. The x channel is the one
    // the order belongs to, and GetGradient answers missing if there is none.
    if (!InOrder(order, p) || !InOrder(order, q))
        return kMissingValue;
    return GetGradient(order.ItemAtPosition(p), order.ItemAtPosition(q), order.GetChannel());
}

double CjeChannel::GetGradientOfPair(const CjeCursorPair& pair) {
    // The positions are only tested here; the gradient uses the pair's own items. A pair must
    // therefore keep its items and positions in step.
    if (!pair.order || !InOrder(*pair.order, pair.firstPosition) ||
        !InOrder(*pair.order, pair.secondPosition))
        return kMissingValue;
    return GetGradient(pair.firstItem, pair.secondItem, pair.order->GetChannel());
}

// Takes the slope between the two ends of a window around the position, not a fit through the
// points inside it. The window is counted in positions when x is evenly spaced and measured in x
// units otherwise.
double CjeChannel::GetLocalGradientAtPosition(CjeOrder& order, int position) {
    CjeChannel* x = order.GetChannel();
    if (!x || !InOrder(order, position))
        return kMissingValue;
    const double xValue = order.ValueAt(position, x);
    if (!IsReal(xValue))
        return kMissingValue;
    int lo = position;
    int hi = position;
    if (HasRegularSpacing(x)) {
        const int n = GradientSpan(m_doc);
        // The window is cut off at the ends, not shifted: with a span of 3, position 1 of 10 uses
        // positions 0 to 4. A lone visible position is both ends at once, and its equal x values
        // make Slope return kFailedValue.
        lo = std::max(position - n, 0);
        hi = std::min(position + n, order.GetVisibleCount() - 1);
    } else {
        // The distance is the full width of the window, so half of it goes to each side: an x of
        // 10 with a distance of 4 covers 8 to 12.
        const double w = CursorOf(m_doc).GetSnapDistance(x);
        if (!order.FindRange(xValue - w / 2, xValue + w / 2, lo, hi))
            return kMissingValue;
    }
    return Slope(GetValueAtPosition(order, lo), GetValueAtPosition(order, hi), order.ValueAt(lo, x),
                 order.ValueAt(hi, x));
}

double CjeChannel::GetLocalGradientOfPair(const CjeCursorPair& pair) {
    if (!pair.order)
        return kMissingValue;
    return GetLocalGradientAtPosition(*pair.order, pair.secondPosition);
}

// --- areas, averages and steps ----------------------------------------------------------------

double CjeChannel::GetAreaByPosition(CjeOrder& order, int p, int q) {
    if (!InOrder(order, p) || !InOrder(order, q))
        return kMissingValue;
    if (p == q)
        return 0.0;
    CjeChannel* x = order.GetChannel();
    if (!x)
        return kMissingValue;
    double area = 0.0;
    // The walk goes from the lower position to the higher, so swapping p and q does not change the
    // result. The sign comes from y and from the direction of x. With y values 2, missing and 4 at
    // x 0, 1 and 2, the trapezoids add 1 and 2, giving 3.
    double previousX = order.ValueAt(std::min(p, q), x);
    double previousY = GetValueAtPosition(order, std::min(p, q));
    for (int i = std::min(p, q) + 1; i <= std::max(p, q); ++i) {
        const double xi = order.ValueAt(i, x);
        const double yi = GetValueAtPosition(order, i);
        area += Trapezoid(previousX, previousY, xi, yi, false);
        previousX = xi;
        previousY = yi;
    }
    return area;
}

double CjeChannel::GetAreaOfPair(const CjeCursorPair& pair) {
    if (!pair.order)
        return kMissingValue;
    return GetAreaByPosition(*pair.order, pair.firstPosition, pair.secondPosition);
}

double CjeChannel::GetAverageByPosition(CjeOrder& order, int p, int q) {
    // Positions outside the order are clamped here, where the area and step read-outs refuse them.
    // If both end up on the same position, the result is that single value, which may itself be
    // missing.
    p = order.ClampPosition(p);
    q = order.ClampPosition(q);
    const int lo = std::min(p, q);
    const int hi = std::max(p, q);
    if (lo >= hi)
        return GetValueAtPosition(order, p);
    double sum = 0.0;
    int count = 0;
    for (int i = lo; i <= hi; ++i) {
        const double v = GetValueAtPosition(order, i);
        // Gaps count in neither the sum nor the divisor: 2, missing and 4 average to 3.
        if (IsReal(v)) {
            sum += v;
            ++count;
        }
    }
    return count > 0 ? sum / count : kMissingValue;
}

double CjeChannel::GetAverageOfPair(const CjeCursorPair& pair) {
    if (!pair.order)
        return kMissingValue;
    return GetAverageByPosition(*pair.order, pair.firstPosition, pair.secondPosition);
}

double CjeChannel::GetStepsByPosition(CjeOrder& order, int p, int q) {
    if (!InOrder(order, p) || !InOrder(order, q))
        return kMissingValue;
    if (p == q)
        return 0.0;
    const int s = std::max(CursorOf(m_doc).GetStepsDistance(), 1);
    const int direction = q > p ? 1 : -1;
    double base = GetValueAtPosition(order, p);
    // Until the first full step is reached, the result is the starting value itself, not a
    // difference.
    double result = IsReal(base) ? base : kMissingValue;
    int mark = p;
    // Stopping at q + direction makes the walk include q whichever way it runs. With a distance of
    // 3 and values 10, 16 and 15 at positions 0, 3 and 6, the result becomes 6 at position 3 and
    // -1 at position 6; positions between leave it as it was.
    for (int i = p + direction; i != q + direction; i += direction) {
        const double v = GetValueAtPosition(order, i);
        // A gap leaves the step's base where it was: the difference to a missing value
        // would be a number that means nothing.
        if (!IsReal(v)) {
            // The base and its mark survive the gap, but the result stays missing until the next
            // full step is complete.
            result = kMissingValue;
        } else if (!IsReal(base)) {
            base = v;
            mark = i;
            result = kMissingValue;
        } else if (std::abs(i - mark) >= s) {
            result = v - base;
            base = v;
            mark = i;
        }
    }
    return result;
}

double CjeChannel::GetStepsOfPair(const CjeCursorPair& pair) {
    if (!pair.order)
        return kMissingValue;
    return GetStepsByPosition(*pair.order, pair.firstPosition, pair.secondPosition);
}

double CjeChannel::GetRunningArea(CjeChannel* xChannel, int item) {
    if (!xChannel)
        return kMissingValue;
    CjeOrder& order = xChannel->GetValidOrder();
    const double liveX = xChannel->GetLiveValue();
    const double liveY = GetLiveValue();
    const unsigned pass = CjeDoc::RunningRecalcPass();
    if (pass != 0) {
        // During a recalculation pass the area over the earlier items is kept on the channel, so
        // calls with rising items add only the new trapezoids instead of walking everything again.
        // The carry covers the items below carry.item. It starts afresh when the pass or the x
        // channel changes, or when an earlier item is asked for.
        RunningAreaCarry& carry = m_runningArea;
        if (carry.pass != pass || carry.xChannel != xChannel || carry.item > item)
            carry = RunningAreaCarry{pass, xChannel};
        const int sorted = order.GetSortedCount();
        while (carry.inOrder && carry.item < item) {
            // Earlier items must fill the first places of the x order in their own order.
            const double x = carry.item < sorted && order.SortedItemAt(carry.item) == carry.item
                                 ? xChannel->GetValue(carry.item)
                                 : std::numeric_limits<double>::quiet_NaN();
            // The carried sum is valid only while x does not fall from item to item. The negated
            // comparison also catches the NaN that marks an item out of its place; for the very
            // first item, which has no lastX yet, the x != x test below does that. Once inOrder is
            // cleared, the rest of the pass uses the full walk.
            if (!(x >= carry.lastX) && carry.any) {
                carry.inOrder = false;
                break;
            }
            if (x != x) {
                carry.inOrder = false;
                break;
            }
            const double y = GetValue(carry.item);
            if (carry.any)
                carry.area += Trapezoid(carry.lastX, carry.lastY, x, y, true);
            carry.any = true;
            carry.lastX = x;
            carry.lastY = y;
            ++carry.item;
        }
        if (carry.inOrder && carry.item == item) {
            if (!carry.any)
                return 0.0;
            // The walk puts the live point last when it lies beyond every earlier x.
            if (liveX > carry.lastX)
                return carry.area + Trapezoid(carry.lastX, carry.lastY, liveX, liveY, true);
        }
    }
    // The full walk visits the earlier items in x order and slips the live point in where its x
    // belongs. With earlier x values 1, 2 and 4 and a live x of 3, the points are taken as 1, 2,
    // 3, 4. It also serves calls outside a pass.
    double area = 0.0;
    bool any = false;
    bool liveDone = false;
    double lastX = 0.0;
    double lastY = 0.0;
    auto step = [&](double x, double y) {
        if (any)
            area += Trapezoid(lastX, lastY, x, y, true);
        any = true;
        lastX = x;
        lastY = y;
    };
    bool recorded = false;
    const int count = order.GetSortedCount();
    for (int position = 0; position < count; ++position) {
        const int it = order.SortedItemAt(position);
        // Items from the one being computed onward are left out: the live point stands in for this
        // one, and later ones do not belong to a running area.
        if (it >= item)
            continue;
        const double x = xChannel->GetValue(it);
        // At equal x the live point goes before the recorded one. That is why the shortcut above
        // asks for a live x strictly greater than lastX and leaves ties to this walk.
        if (!liveDone && !(x < liveX)) {
            step(liveX, liveY);
            liveDone = true;
        }
        step(x, GetValue(it));
        recorded = true;
    }
    // The live point alone encloses nothing, so the first item has an area of 0, just as in the
    // carried path.
    if (!recorded)
        return 0.0;
    if (!liveDone)
        step(liveX, liveY);
    return area;
}

// --- slopes and rates -------------------------------------------------------------------------

double CjeChannel::GetSlopePerItem(int item) {
    const int n = GradientSpan(m_doc);
    // The window shrinks at the ends of the data, so the division uses its actual width: with a
    // span of 2, item 1 of 0 to 9 uses items 0 to 3 and divides by 3. A channel with a single item
    // gives missing.
    const int lo = std::max(item - n, m_firstItem);
    const int hi = std::min(item + n, m_itemCount - 1);
    if (lo >= hi)
        return kMissingValue;
    const double a = GetValueAt(lo);
    const double b = GetValueAt(hi);
    if (!IsReal(a) || !IsReal(b))
        return kMissingValue;
    return (b - a) / (hi - lo);
}

namespace {

// A missing document, system or time channel, or one not in use, gives null, which the rate
// methods turn into a missing value.
CjeChannel* TimeChannelInUse(CjeDoc* doc) {
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    CjeChannel* time = sys ? sys->GetTimeChannel() : nullptr;
    return time && time->m_inUse ? time : nullptr;
}

// The rate by a window of items; y gives the channel's value at an item, the live values
// standing in at the item being computed (which may lie one past the recorded ones).
template <class Value>
double RateByItems(CjeChannel& channel, CjeChannel& time, int item, int n, Value y) {
    const int f = std::max(time.GetFirstItem(), channel.GetFirstItem());
    const int h = std::min(time.GetItemCount(), channel.GetItemCount());
    const int lo = std::max(item - n, f);
    // The upper end stops at the last item both channels have, except when the item being computed
    // lies just past it. With 10 recorded items and a span of 2, item 10 uses 8 to 10, where 10
    // comes from the live values.
    const int hi = std::min(item + n, item == h ? h : h - 1);
    if (lo >= hi)
        return kMissingValue;
    auto t = [&](int i) { return i == item ? time.GetLiveValue() : time.GetValue(i); };
    const double t1 = t(lo);
    const double t2 = t(hi);
    const double y1 = y(lo);
    const double y2 = y(hi);
    // Equal times give a missing value here, whereas RateByTime gets kFailedValue for them from
    // Slope.
    if (!IsReal(t1) || !IsReal(t2) || !IsReal(y1) || !IsReal(y2) || t1 == t2)
        return kMissingValue;
    return (y2 - y1) / (t2 - t1);
}

// The rate over a window of time centred on the item's own time, for times that are not evenly
// spaced. Unlike RateByItems, it needs an item the channel has already recorded and does not reach
// one past the end.
template <class Value>
double RateByTime(CjeChannel& channel, CjeChannel& time, CjeCursorPart& cursor, int item, Value y) {
    if (item < channel.GetFirstItem() || item >= channel.GetItemCount())
        return kMissingValue;
    const double t = time.GetValue(item);
    if (!IsReal(t))
        return kMissingValue;
    const double w = cursor.GetSnapDistance(&time);
    // Both ends start at the item itself because FindItemRange searches outward from the values
    // passed in.
    int lo = item;
    int hi = item;
    if (!time.FindItemRange(t - w / 2, t + w / 2, lo, hi))
        return kMissingValue;
    auto timeAt = [&](int i) { return i == item ? time.GetLiveValue() : time.GetValue(i); };
    return Slope(y(lo), y(hi), timeAt(lo), timeAt(hi));
}

} // namespace

double CjeChannel::GetRateByItems(int item) {
    CjeChannel* time = TimeChannelInUse(m_doc);
    if (!time)
        return kMissingValue;
    return RateByItems(*this, *time, item, GradientSpan(m_doc),
                       [&](int i) { return i == item ? GetLiveValue() : GetValue(i); });
}

double CjeChannel::GetRateByTime(int item) {
    CjeChannel* time = TimeChannelInUse(m_doc);
    if (!time)
        return kMissingValue;
    return RateByTime(*this, *time, CursorOf(m_doc), item,
                      [&](int i) { return i == item ? GetLiveValue() : GetValue(i); });
}

double CjeChannel::GetTimeRate(int item) {
    CjeChannel* time = TimeChannelInUse(m_doc);
    if (!time)
        return kMissingValue;
    // Counting items is a fair measure of time only when the times are evenly spaced, so irregular
    // times use the window measured in time units.
    return time->HasIrregularTimes() ? GetRateByTime(item) : GetRateByItems(item);
}

double CjeChannel::GetSecondRateByItems(int item) {
    CjeChannel* time = TimeChannelInUse(m_doc);
    if (!time)
        return kMissingValue;
    // The rates at the two ends of the window take the place of values, and each has a window of
    // its own. With a span of 2, item 10 compares the rates at 8 and 12, which together reach from
    // item 6 to 14.
    return RateByItems(*this, *time, item, GradientSpan(m_doc), [&](int i) { return GetRateByItems(i); });
}

double CjeChannel::GetSecondRateByTime(int item) {
    CjeChannel* time = TimeChannelInUse(m_doc);
    if (!time)
        return kMissingValue;
    return RateByTime(*this, *time, CursorOf(m_doc), item, [&](int i) { return GetRateByTime(i); });
}

double CjeChannel::GetSecondTimeRate(int item) {
    CjeChannel* time = TimeChannelInUse(m_doc);
    if (!time)
        return kMissingValue;
    return time->HasIrregularTimes() ? GetSecondRateByTime(item) : GetSecondRateByItems(item);
}

// Finds the first and last items whose values lie between the limits, starting from the lo and hi
// passed in. It expects values that rise with the item number. Both may be changed even when the
// result is false, though an empty channel leaves them alone.
bool CjeChannel::FindItemRange(double low, double high, int& lo, int& hi) {
    if (m_itemCount <= m_firstItem)
        return false;
    const double f = std::min(low, high);
    const double g = std::max(low, high);
    const int first = m_firstItem;
    const int last = m_itemCount - 1;
    if (lo < first || lo > last)
        lo = first;
    if (hi < first || hi > last)
        hi = last;
    auto value = [&](int i) { return GetValue(i); };
    // Each end first walks outward past its limit and then back inside, so it settles on the same
    // item from either side. With values 0, 2, 4, 6, limits 3 to 5 and a start at item 2, lo goes
    // to 1 and back to 2, and hi to 3 and back to 2.
    while (lo > first && (!IsReal(value(lo)) || value(lo) > f))
        --lo;
    while (lo < last && (!IsReal(value(lo)) || value(lo) < f))
        ++lo;
    while (hi < last && (!IsReal(value(hi)) || value(hi) < g))
        ++hi;
    while (hi > first && (!IsReal(value(hi)) || value(hi) > g))
        --hi;
    auto inside = [&](int i) {
        const double v = value(i);
        return IsReal(v) && v >= f && v <= g;
    };
    // The walks also stop at the ends of the channel or cross when nothing lies between the
    // limits, so both results must be checked. With values 2 and 4 and limits 2.5 to 3.5, lo lands
    // on the 4 and hi on the 2, and the answer is false.
    return inside(lo) && inside(hi);
}

// Appends one entry per position, missing ones included, and does not clear the vector first.
void CjeChannel::FillLocalGradients(const CjeAnalysisRange& range, std::vector<double>& values) {
    if (!range.order)
        return;
    for (int p = range.first; p < range.end; ++p)
        values.push_back(GetLocalGradientAtPosition(*range.order, p));
}

// --- ranges -----------------------------------------------------------------------------------

void CjeChannel::GetMinMax(CjeAnalysisRange& range) {
    // Looks at the whole channel, not at the positions in the range. Without a single finite value
    // it falls back to the scale's default range, where GetValueRange would give 0 to 0.
    RealSpan span;
    for (int item = std::max(m_firstItem, 0); item < m_itemCount; ++item)
        span.Add(GetValue(item));
    if (span.Any()) {
        span.StoreIn(range);
        return;
    }
    const CjeMinMaxReal automatic = m_scale.GetDefaultRange().Ascending();
    range.low = automatic.min;
    range.high = automatic.max;
}

void CjeChannel::GetValueRange(CjeAnalysisRange& range) {
    RealSpan span;
    if (range.order)
        for (int p = range.first; p < range.end; ++p)
            span.Add(range.order->ValueAt(p, this));
    span.StoreIn(range);
}

void CjeChannel::GetChangeRange(CjeAnalysisRange& range) {
    GetValueRange(range);
    // Two values can differ by at most the width of their range, in either direction: values from
    // 2 to 7 give changes from -5 to 5.
    const double d = range.high - range.low;
    range.low = -d;
    range.high = d;
}

void CjeChannel::GetLocalGradientRange(CjeAnalysisRange& range) {
    RealSpan span;
    // The test for a non-empty range also protects the reserve below, where a negative difference
    // would become a huge unsigned size.
    if (range.order && range.end > range.first) {
        std::vector<double> values;
        bool filled = false;
        try {
            values.reserve(static_cast<std::size_t>(range.end - range.first));
            FillLocalGradients(range, values);
            filled = true;
        } catch (const std::bad_alloc&) {
            // If memory runs out, a partly filled vector is ignored and the gradients are computed
            // again one by one, which needs no storage.
            filled = false;
        }
        if (filled) {
            for (double v : values)
                span.Add(v);
        } else {
            for (int p = range.first; p < range.end; ++p)
                span.Add(GetLocalGradientAtPosition(*range.order, p));
        }
    }
    span.StoreIn(range);
}

// Works out the extreme ratios from four values instead of trying every pair. For 2, 8, -1 and -3
// the highest is 8 / 2 = 4, since the negatives reach only 3, and the lowest is 8 / -1 = -8, since
// -3 / 2 is only -1.5.
void CjeChannel::GetRatioRange(CjeAnalysisRange& range) {
    // Largest and smallest positive, most negative and the negative nearest 0.
    double bigPositive = 0, smallPositive = 0, bigNegative = 0, smallNegative = 0;
    bool positive = false, negative = false, zero = false;
    if (range.order) {
        for (int p = range.first; p < range.end; ++p) {
            const double v = range.order->ValueAt(p, this);
            if (!IsReal(v) || !std::isfinite(v))
                continue;
            if (v > 0) {
                bigPositive = positive ? std::max(bigPositive, v) : v;
                smallPositive = positive ? std::min(smallPositive, v) : v;
                positive = true;
            } else if (v < 0) {
                bigNegative = negative ? std::min(bigNegative, v) : v;
                smallNegative = negative ? std::max(smallNegative, v) : v;
                negative = true;
            } else {
                zero = true;
            }
        }
    }
    // With nothing but zeros or gaps there is no usable divisor, so the range is 0 to 0. Past this
    // point at least one sign is present, and high is sure to be replaced by a ratio of 1 or more.
    if (!positive && !negative) {
        range.low = range.high = 0.0;
        return;
    }
    double high = -std::numeric_limits<double>::max();
    if (positive)
        high = std::max(high, bigPositive / smallPositive);
    if (negative)
        high = std::max(high, bigNegative / smallNegative);
    double low;
    // With one sign only, every ratio is positive and the smallest is the value nearest 0 over the
    // one furthest from it. With both signs, the lowest ratio pairs a large value of one sign with
    // a small one of the other.
    if (!positive)
        low = smallNegative / bigNegative;
    else if (!negative)
        low = smallPositive / bigPositive;
    else
        low = std::min(bigPositive / smallNegative, bigNegative / smallPositive);
    // A zero compared with a non-zero value gives a ratio of 0, so the range must reach it.
    if (zero) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    range.low = low;
    range.high = high;
}

void CjeChannel::GetAreaRange(CjeAnalysisRange& range) {
    RealSpan span;
    CjeOrder* order = range.order;
    CjeChannel* x = order ? order->GetChannel() : nullptr;
    const int r = range.reference;
    // The area from the reference to every position, summed outward from the reference one
    // trapezoid at a time: asking for each area anew would walk the data once per position.
    auto inRange = [&range](int p) { return p >= range.first && p < range.end; };
    if (x && InOrder(*order, r)) {
        if (inRange(r))
            span.Add(0.0);
        // The reference may lie outside the range. The walk still starts there, because each area
        // includes the stretch between, but only positions in the range count. With reference 5
        // and a range of 10 to 20, the walk to the right adds up from 6 and records 10 to 19,
        // while the walk to the left ends at once.
        for (int direction : {1, -1}) {
            double area = 0.0;
            double previousX = order->ValueAt(r, x);
            double previousY = GetValueAtPosition(*order, r);
            // Past the reference, the walk ends where the range ends.
            const int last =
                direction > 0 ? std::min(range.end, order->GetVisibleCount()) - 1 : std::max(range.first, 0);
            for (int p = r + direction; direction > 0 ? p <= last : p >= last; p += direction) {
                const double xp = order->ValueAt(p, x);
                const double yp = GetValueAtPosition(*order, p);
                // The sign follows the order of the positions, whichever end comes first.
                area += direction > 0 ? Trapezoid(previousX, previousY, xp, yp, false)
                                      : Trapezoid(xp, yp, previousX, previousY, false);
                if (inRange(p))
                    span.Add(area);
                previousX = xp;
                previousY = yp;
            }
        }
    }
    span.IncludeZero();
    span.StoreIn(range);
}

// Splits the range into lobes, runs of values with one sign, and finds the extremes among the
// areas of single lobes and of neighbouring lobes taken together.
void CjeChannel::GetLobeAreaRange(CjeAnalysisRange& range) {
    constexpr std::size_t kMaxLobes = 100;
    std::vector<double> lobes;
    if (range.order) {
        CjeOrder& order = *range.order;
        int p = range.first;
        while (p < range.end) {
            const double v = order.ValueAt(p, this);
            if (!IsReal(v) || v == 0) {
                ++p;
                continue;
            }
            const bool up = v > 0;
            int last = p;
            int next = p + 1;
            for (; next < range.end; ++next) {
                const double w = order.ValueAt(next, this);
                // A gap does not end a lobe, but last stays on the latest real value, so gaps at
                // the end of a lobe are left out of its area.
                if (!IsReal(w))
                    continue;
                if (w == 0 || (w > 0) != up)
                    break;
                last = next;
            }
            // Past 100 lobes the areas from the reference are used instead. The limit bounds the
            // double loop below, which forms at most 5050 sums.
            if (lobes.size() == kMaxLobes) {
                GetAreaRange(range);
                return;
            }
            lobes.push_back(GetAreaByPosition(order, p, last));
            p = last + 1;
        }
    }
    RealSpan span;
    // Every run of consecutive lobes is summed. Areas 3, -5 and 2 give 3, -2, 0, then -5, -3, then
    // 2, so the range is -5 to 3. A missing area ends the runs that would cross it.
    for (std::size_t i = 0; i < lobes.size(); ++i) {
        double sum = 0.0;
        for (std::size_t j = i; j < lobes.size(); ++j) {
            if (!IsReal(lobes[j]))
                break;
            sum += lobes[j];
            span.Add(sum);
        }
    }
    span.IncludeZero();
    span.StoreIn(range);
}

void CjeChannel::GetGradientRange(CjeAnalysisRange& range) {
    RealSpan span;
    if (range.order)
        for (int p = range.first; p < range.end; ++p)
            span.Add(GetGradientByPosition(*range.order, range.reference, p));
    span.IncludeZero();
    span.StoreIn(range);
}

void CjeChannel::GetValueRange2(CjeAnalysisRange& range) {
    GetValueRange(range);
}

void CjeChannel::GetChangeRange2(CjeAnalysisRange& range) {
    GetChangeRange(range);
}
