/*
 * Applies document-wide operations to an ordered list of channels: item upkeep, sorting, finding
 * the channel nearest a point on the graph, and fitting or moving the scales together. The methods
 * work on a copy of the list's pointers and leave the work on one channel to that channel, its
 * scale or its lines. Scale changes that span several channels share one pattern: ranges are
 * joined in the units of a reference channel, the other channels are set from it, and the
 * reference itself is changed last. Which channels are x axes and which is the y reference comes
 * from CjeGraphAxes, either passed in or fetched from the document.
 */
#include "engine/document/CjeChannelList.h"

#include "core/CxxArchive.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/CjeChannel.h"
#include "engine/document/CjeChannelVariable.h"
#include "engine/document/CjeDoc.h"
#include "engine/document/CjeDocParts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Returns a copy of the pointers, so a caller can change the list while it walks the result, as
// SortByDisplayList and InsertSorted do. The unchecked cast relies on the list holding only what
// Accepts lets through.
std::vector<CjeChannel*> Channels(const CjeChannelList& list) {
    std::vector<CjeChannel*> out;
    for (CjeSOB* object : list)
        out.push_back(static_cast<CjeChannel*>(object));
    return out;
}

// NaN and infinities count as real here, so ItemsMinMax adds its own test for finite values.
bool IsReal(double v) {
    return !CjeIsSentinel(v);
}

// Goes by role and visibility alone and reads no values. A caller that needs data at certain items
// must look for them, as ExtendScalesToItems does through ItemsMinMax.
bool IsYChannelWithData(const CjeGraphAxes& graph, CjeChannel* c) {
    return !graph.IsXChannel(c) && c->m_displayed && !c->IsItemOrTimeChannel();
}

// A range on the channel's axis in the reference's units, each bound to 6 decimal places.
CjeMinMaxReal MapInto(CjeChannel* reference, CjeChannel* channel, const CjeMinMaxReal& range) {
    // The reference's own range comes back as it is, without the rounding to 6 places.
    if (channel == reference)
        return range;
    const CjeMinMaxReal& to = reference->GetScale().GetShownRange();
    const CjeMinMaxReal& from = channel->GetScale().GetShownRange();
    return CjeMinMaxReal(RoundDecimalsByMode(to.MapFrom(range.min, from), 6, kRoundNearest),
                         RoundDecimalsByMode(to.MapFrom(range.max, from), 6, kRoundNearest));
}

// Ascending and rounded outward to the reference's decimal places.
CjeMinMaxReal RoundedOutward(CjeMinMaxReal range, int decimals) {
    // Must come before the rounding: on a reversed range the floor would fall on the larger bound
    // and the ceiling on the smaller, and the range would shrink. With 1 decimal, 4.56 to 1.23
    // becomes 1.2 to 4.6.
    range.MakeAscending();
    return CjeMinMaxReal(RoundDecimalsByMode(range.min, decimals, kRoundFloor),
                         RoundDecimalsByMode(range.max, decimals, kRoundCeiling));
}

// The smallest and largest real value over the items; false when there is none.
bool ItemsMinMax(CjeChannel* c, int firstItem, int lastItem, double& low, double& high) {
    bool any = false;
    // The request is cut to the channel's own span. With a first item of 3 and a count of 8,
    // asking for 0 to 10 reads items 3 to 7.
    for (int item = std::max(firstItem, c->GetFirstItem()); item <= lastItem && item < c->GetItemCount();
         ++item) {
        const double v = c->GetValue(item);
        if (!IsReal(v) || !std::isfinite(v))
            continue;
        // The first usable value replaces whatever the caller had in low and high. If none is
        // found, both stay untouched, so they mean something only after a true result.
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    return any;
}

// One slot for the whole process, handed out by reference so that CjeSetRateOfChangeQuery can
// replace what AnyUsesRateOfChange reads. It starts out null.
CjeRateOfChangeQuery& RateOfChangeQuery() {
    static CjeRateOfChangeQuery query = nullptr;
    return query;
}

} // namespace

// A null channel is not an x channel, so callers need no check of their own.
bool CjeGraphAxes::IsXChannel(const CjeChannel* channel) const {
    return channel && std::find(xChannels.begin(), xChannels.end(), channel) != xChannels.end();
}

// Hands back the previous query so that the caller can restore it later. Setting null makes
// AnyUsesRateOfChange answer false.
CjeRateOfChangeQuery CjeSetRateOfChangeQuery(CjeRateOfChangeQuery query) {
    return std::exchange(RateOfChangeQuery(), query);
}

CjeChannelList::~CjeChannelList() = default;

CxxDynamic& CjeChannelList::Creator() {
    return CxxDynamicCreator<CjeChannelList>::Instance("CjeChannelList");
}

void CjeChannelList::Serialize(CxxArchive& ar) {
    // The class record goes ahead of the base list's data. Swapping the two calls would change the
    // archive layout.
    ar.SerializeClass(Creator());
    CjeSOBList::Serialize(ar);
}

// The static casts in Channels and ChannelAt depend on this test. Loosening it would let them
// treat other objects as channels.
bool CjeChannelList::Accepts(const CjeSOB* object) const {
    return dynamic_cast<const CjeChannel*>(object) != nullptr;
}

CjeChannel* CjeChannelList::ChannelAt(int position) const {
    return static_cast<CjeChannel*>(GetAt(position));
}

void CjeChannelList::ClearAllItems() {
    for (CjeChannel* c : Channels(*this))
        c->ClearItems();
}

void CjeChannelList::ReserveAll(int count) {
    for (CjeChannel* c : Channels(*this))
        c->Reserve(count);
}

void CjeChannelList::DeleteItemAll(int item) {
    for (CjeChannel* c : Channels(*this))
        c->DeleteItem(item);
}

void CjeChannelList::TruncateAll(int count) {
    for (CjeChannel* c : Channels(*this))
        c->Truncate(count);
}

void CjeChannelList::PrepareJoinLines(CjeChannel* xChannel1, CjeChannel* xChannel2, bool smooth) {
    for (CjeChannel* c : Channels(*this))
        c->PrepareJoinLines(xChannel1, xChannel2, smooth);
}

void CjeChannelList::ResetToAutomatic() {
    for (CjeChannel* c : Channels(*this))
        c->ResetScaleToAutomatic();
}

void CjeChannelList::SetLimitsFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA,
                                        int itemB, double valueB) {
    // The other channels are handed channelA and channelB, so they are done while those two still
    // have their old limits. channelB follows and channelA comes last; when both are the same
    // channel it is done once.
    for (CjeChannel* c : Channels(*this))
        if (c != channelA && c != channelB)
            c->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
    if (channelB)
        channelB->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
    if (channelA && channelA != channelB)
        channelA->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

bool CjeChannelList::FitFlaggedScales() {
    bool fitted = false;
    for (CjeChannel* c : Channels(*this))
        fitted = c->FitScaleIfFlagged() || fitted;
    return fitted;
}

// Expects a list already in CompareOrder order and goes in before the first channel that ranks
// higher. Among kinds 2, 3 and 16, a new kind 5 lands before the 16, as its group 2 lies between 1
// and 3. Channels that compare equal keep their place ahead of the newcomer. Null and channels
// already listed are ignored.
void CjeChannelList::InsertSorted(CjeChannel* channel) {
    if (!channel || Contains(channel))
        return;
    for (CjeChannel* c : Channels(*this))
        if (c->CompareOrder(channel) > 0) {
            InsertBefore(channel, c);
            return;
        }
    Append(channel);
}

void CjeChannelList::SortByDisplayList() {
    // A merge sort that only ever moves an element when the comparison says so, so equal
    // channels (and those outside the display list) keep their relative order.
    std::vector<CjeChannel*> items = Channels(*this);
    std::vector<CjeChannel*> buffer(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
            // Both ends are capped for a short last run. With 5 channels and a width of 2, the
            // pass at lo 4 has mid and hi at 5, so the single channel left over is copied across
            // unchanged.
            const std::size_t mid = std::min(lo + width, items.size());
            const std::size_t hi = std::min(lo + 2 * width, items.size());
            std::size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                buffer[out++] = (items[b]->CompareListOrder(items[a]) < 0) ? items[b++] : items[a++];
            while (a < mid)
                buffer[out++] = items[a++];
            while (b < hi)
                buffer[out++] = items[b++];
        }
        // The merged pass becomes the input of the next one, and after the last pass items holds
        // the result.
        items.swap(buffer);
    }
    // From here until the appends are done, the order exists only in items.
    RemoveAll();
    for (CjeChannel* c : items)
        Append(c);
}

CjeGraphAxes CjeChannelList::DocumentAxes() const {
    CjeGraphAxes axes;
    CjeDoc* doc = GetDoc();
    // When the list has no document of its own, the first channel that has one supplies it.
    // Without any document the axes are returned as constructed.
    for (CjeSOB* object : *this)
        if (!doc)
            doc = object->GetDoc();
    if (doc)
        doc->GetGraph().GetAxes(axes);
    return axes;
}

// --- hit tests --------------------------------------------------------------------------------

CjeChannel* CjeChannelList::FindNearestChannel(CjeOrder& order, double xFraction, double yFraction, int* item,
                                               bool atPointOnly) {
    // The search has up to three stages: the position under xFraction if atPointOnly is set, then
    // the whole stored stretch of positions, then a fallback that ignores distance. A later stage
    // runs only if nothing has been found so far.
    CjeChannel* x = order.GetChannel();
    int p = order.FindNormalised(xFraction);
    double best = DBL_MAX;
    CjeChannel* found = nullptr;
    const std::vector<CjeChannel*> channels = Channels(*this);
    if (atPointOnly) {
        const double xf = order.NormalisedValueAt(p, x);
        for (CjeChannel* c : channels) {
            if (c == x || !c->m_displayed)
                continue;
            const double cf = order.NormalisedValueAt(p, c);
            if (!IsReal(xf) || !IsReal(cf))
                continue;
            // Distance is the sum of the two offsets as fractions of the axes, so channels with
            // different units can be compared. A click at 0.50, 0.40 and a point at 0.52, 0.45 lie
            // 0.02 + 0.05 = 0.07 apart. The strict comparison below lets the earlier channel in
            // the list win a tie.
            const double d = std::fabs(yFraction - cf) + std::fabs(xFraction - xf);
            if (d < best) {
                best = d;
                found = c;
            }
        }
    }
    if (!found) {
        const CjeOrderPositions stretch = order.GetPositionRangeStored();
        // The stored stretch is cut to the positions that exist in the visible items, since it is
        // used to index them below.
        const int first = std::max(stretch.min, 0);
        const int last = std::min(stretch.max, order.GetVisibleCount() - 1);
        // The x fractions are the same for every candidate: worked out once.
        std::vector<double> xf;
        // Guards the reserve: for an empty stretch the negative size would turn into a huge
        // unsigned one.
        if (first <= last) {
            xf.reserve(static_cast<std::size_t>(last - first + 1));
            for (int i = first; i <= last; ++i)
                xf.push_back(order.NormalisedValueAt(i, x));
        }
        for (CjeChannel* c : channels) {
            if (c == x || !c->m_displayed)
                continue;
            double low = kCjeMissing;
            double high = kCjeMissing;
            c->GetDisplayedRange(low, high);
            const double span = high - low;
            // Maps a position in the sorted order to an item number; GetValue needs the item, not
            // the position.
            const std::vector<std::int32_t>& items = order.GetVisibleItems();
            for (int i = first; i <= last; ++i) {
                const double v = c->GetValue(items[static_cast<std::size_t>(i)]);
                // A candidate without a value there is no candidate: its distance would only
                // be large, and a channel without any data would be found.
                if (!IsReal(v))
                    continue;
                const double cf = (span == 0 || !std::isfinite(span)) ? 0.0 : (v - low) / span;
                const double d = std::fabs(yFraction - cf) +
                                 std::fabs(xFraction - xf[static_cast<std::size_t>(i - first)]);
                if (d < best) {
                    best = d;
                    found = c;
                    // The position moves along with the best match, so the item reported is the
                    // one where the chosen channel came closest.
                    p = i;
                }
            }
        }
    }
    if (!found) {
        // The first y channel is taken if displayed, otherwise the first displayed channel other
        // than x. If there is none of those either, the result is the hidden y channel or null, so
        // callers must allow for null.
        found = DocumentAxes().firstY;
        if (!found || !found->m_displayed)
            for (CjeChannel* c : channels)
                if (c != x && c->m_displayed) {
                    found = c;
                    break;
                }
    }
    // The item is optional. After the fallback, p is still the position found from xFraction.
    if (item)
        *item = order.ItemAtPosition(p);
    return found;
}

CjeChannel* CjeChannelList::FindNearestChannelAround(CjeOrder& order, double xFraction, double yFraction) {
    CjeChannel* x = order.GetChannel();
    // Looks only at this position and its two neighbours within the stored stretch. Unlike
    // FindNearestChannel it has no fallback, so the result is null when no displayed channel has a
    // value there.
    const int p = order.FindNormalised(xFraction);
    const CjeOrderPositions stretch = order.GetPositionRangeStored();
    double best = DBL_MAX;
    CjeChannel* found = nullptr;
    for (CjeChannel* c : Channels(*this)) {
        if (c == x || !c->m_displayed)
            continue;
        for (int i = p - 1; i <= p + 1; ++i) {
            if (i < stretch.min || i > stretch.max)
                continue;
            const double cf = order.NormalisedValueAt(i, c);
            if (!IsReal(cf))
                continue;
            const double d = std::fabs(yFraction - cf) + std::fabs(xFraction - order.NormalisedValueAt(i, x));
            if (d < best) {
                best = d;
                found = c;
            }
        }
    }
    return found;
}

// --- scales -----------------------------------------------------------------------------------

bool CjeChannelList::ShiftAll(CjeScale& scale, double from, double to) {
    const CjeGraphAxes axes = DocumentAxes();
    bool changed = false;
    for (CjeChannel* c : Channels(*this))
        if (&c->GetScale() != &scale && !axes.IsXChannel(c))
            changed = c->GetScale().ShiftBetween(scale, from, to) || changed;
    // The shift must stand before the ||, or it would be skipped whenever another scale had
    // already changed.
    return scale.Shift(from, to) || changed;
}

// Follows the same order as ShiftAll: the other y scales are derived from the given scale first,
// and the scale itself is zoomed last.
bool CjeChannelList::ZoomAll(CjeScale& scale, double a, double b, double c) {
    const CjeGraphAxes axes = DocumentAxes();
    bool changed = false;
    for (CjeChannel* channel : Channels(*this))
        if (&channel->GetScale() != &scale && !axes.IsXChannel(channel))
            changed = channel->GetScale().ZoomBetween(scale, a, b, c) || changed;
    return scale.Zoom(a, b, c) || changed;
}

// Works in two halves. The displayed y channels are joined into one range in the reference's
// units, which is then passed to the channels that are not x channels. After that, each x channel
// is zoomed to the stretch of its order where data exist.
void CjeChannelList::ScaleToFit(const CjeGraphAxes& graph, bool keepItemAxes) {
    const std::vector<CjeChannel*> channels = Channels(*this);
    CjeChannel* reference = nullptr;
    CjeMinMaxReal joined;
    if (graph.referenceY && graph.referenceY->m_displayed) {
        reference = graph.referenceY;
        reference->GetScale().GetDataRange6(joined);
    }
    for (CjeChannel* c : channels) {
        if (!IsYChannelWithData(graph, c) || c == reference)
            continue;
        CjeMinMaxReal data;
        c->GetScale().GetDataRange6(data);
        // Without a displayed y reference the first channel that qualifies takes that role, and
        // its data range starts the join in its own units.
        if (!reference) {
            reference = c;
            joined = data;
        } else {
            joined.Include(MapInto(reference, c, data));
        }
    }
    // No displayed y channel contributed a range, so the range the hidden reference already shows
    // is used.
    if (!reference && graph.referenceY) {
        reference = graph.referenceY;
        joined = reference->GetScale().GetShownRange();
    }
    if (reference) {
        joined = RoundedOutward(joined, reference->m_decimals);
        CjeChannel* xChannel = graph.xChannels.empty() ? nullptr : graph.xChannels.front();
        bool referenceInList = false;
        for (CjeChannel* c : channels) {
            if (graph.IsXChannel(c))
                continue;
            // The reference is put off until after the loop. The others are set against it, and
            // changing it midway would give the later ones a different basis from the earlier
            // ones.
            if (c == reference) {
                referenceInList = true;
                continue;
            }
            // The bounds are passed as values with item -1. The x channels further down do the
            // reverse, passing items with kCjeMissing as the values.
            c->GetScale().SetZoomFromItems(xChannel, reference, -1, joined.min, -1, joined.max);
        }
        if (referenceInList)
            reference->GetScale().SetZoomFromItems(xChannel, reference, -1, joined.min, -1, joined.max);
    }

    for (CjeChannel* x : channels) {
        if (!graph.IsXChannel(x))
            continue;
        // Positions are used below, so the order must be up to date before the visible count is
        // read.
        CjeOrder& order = x->GetValidOrder();
        const int count = order.GetVisibleCount();
        // A position counts when some channel other than x, apart from item and time channels, has
        // a real value at its item. Hidden channels count as well.
        auto hasData = [&](int position) {
            const int item = order.ItemAtPosition(position);
            for (CjeChannel* c : channels)
                if (c != x && !c->IsItemOrTimeChannel() && IsReal(c->GetValue(item)))
                    return true;
            return false;
        };
        // Both ends are trimmed twice, first to where data exist and then to where x itself has a
        // value. With data at positions 2 to 7 and no x value at 2, the stretch ends up as 3 to 7.
        // If nothing remains, this x axis is left alone.
        int first = 0;
        while (first < count && !hasData(first))
            ++first;
        int last = count - 1;
        while (last >= first && !hasData(last))
            --last;
        while (first <= last && !IsReal(order.ValueAt(first, x)))
            ++first;
        while (last >= first && !IsReal(order.ValueAt(last, x)))
            --last;
        if (first > last)
            continue;
        if (keepItemAxes && x->IsItemOrTimeChannel()) {
            // A running recording keeps its time axis while the data stay in view.
            const CjeMinMaxReal& shown = x->GetScale().GetShownRange();
            // Both ends must lie inside the shown range for the axis to stay. As soon as either
            // falls outside, the axis is fitted like the others.
            if (!IsOutsideMinMax(shown, order.ValueAt(first, x)) &&
                !IsOutsideMinMax(shown, order.ValueAt(last, x)))
                continue;
        }
        x->GetScale().SetZoomFromItems(x, x, order.ItemAtPosition(first), kCjeMissing,
                                       order.ItemAtPosition(last), kCjeMissing);
    }
}

bool CjeChannelList::ExtendScalesToItems(const CjeGraphAxes& graph, int firstItem, int lastItem) {
    // Widens scales just enough to take in the given items, and gives the y channels one joined
    // range as ScaleToFit does. The result tells whether a scale had to grow.
    const std::vector<CjeChannel*> channels = Channels(*this);
    CjeChannel* reference = nullptr;
    CjeMinMaxReal joined;
    if (graph.referenceY && graph.referenceY->m_displayed) {
        reference = graph.referenceY;
        joined = reference->GetScale().GetShownRange().Ascending();
    }
    bool widened = false;
    for (CjeChannel* c : channels) {
        if (!IsYChannelWithData(graph, c))
            continue;
        double low = 0.0;
        double high = 0.0;
        if (!ItemsMinMax(c, firstItem, lastItem, low, high))
            continue;
        // Both extremes are tested against the scale as it stands, because y scales are not
        // changed until the joined range is complete.
        for (double value : {low, high}) {
            CjeMinMaxReal range;
            if (!c->GetScale().ExtendToInclude(range, value))
                continue;
            widened = true;
            if (reference) {
                joined.Include(MapInto(reference, c, range));
            } else {
                // The channel's own widening counts too, not only the range it showed.
                reference = c;
                joined = range;
            }
        }
    }
    if (!reference && graph.referenceY) {
        reference = graph.referenceY;
        joined = reference->GetScale().GetShownRange();
    }
    // If the values already fit, the y scales are left alone and not even rounded.
    if (widened && reference) {
        joined = RoundedOutward(joined, reference->m_decimals);
        bool referenceInList = false;
        for (CjeChannel* c : channels) {
            if (graph.IsXChannel(c) || c->IsItemOrTimeChannel())
                continue;
            if (c == reference) {
                referenceInList = true;
                continue;
            }
            c->GetScale().ApplyRangeFrom(reference, joined);
        }
        // The reference goes last here too, since the others take their range from it.
        if (referenceInList)
            reference->GetScale().ApplyRangeFrom(reference, joined);
    }
    // X channels that are neither item nor time channels are widened one by one, with no joined
    // range and no rounding to decimals.
    for (CjeChannel* x : channels) {
        if (!graph.IsXChannel(x) || x->IsItemOrTimeChannel())
            continue;
        double low = 0.0;
        double high = 0.0;
        if (!ItemsMinMax(x, firstItem, lastItem, low, high))
            continue;
        for (double value : {low, high}) {
            CjeMinMaxReal range;
            if (x->GetScale().ExtendToInclude(range, value)) {
                // Applied at once, so the high value is tested against a scale that already
                // includes the low one.
                x->GetScale().ApplyRangeFrom(x, range);
                widened = true;
            }
        }
    }
    return widened;
}

void CjeChannelList::ApplyRanges(bool zoomView) {
    for (CjeChannel* c : Channels(*this))
        c->GetScale().ApplyRanges(zoomView);
}

void CjeChannelList::SetRangesFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA,
                                        int itemB, double valueB) {
    // Uses the order of SetLimitsFromItems for the same reason: channelA and channelB are inputs
    // for the others and change last.
    for (CjeChannel* c : Channels(*this))
        if (c != channelA && c != channelB)
            c->GetScale().SetRangeFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
    if (channelB)
        channelB->GetScale().SetRangeFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
    if (channelA && channelA != channelB)
        channelA->GetScale().SetRangeFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

void CjeChannelList::ZoomToItems(CjeChannel* channelA, CjeChannel* channelB, CjeChannel* channelC, int itemA,
                                 double valueA, int itemB, double valueB) {
    // Channels outside the three named ones get the range they already show as their zoom range.
    // The named ones then take theirs from the two items, channelA last; null entries are skipped.
    for (CjeChannel* c : Channels(*this))
        if (c != channelA && c != channelB && c != channelC)
            c->GetScale().SetZoomRangeUnclamped(c->GetScale().GetShownRange());
    for (CjeChannel* c : {channelC, channelB, channelA})
        if (c)
            c->GetScale().SetRangeFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

void CjeChannelList::SetLimitsFromItems3(CjeChannel* channelA, CjeChannel* channelB, CjeChannel* channelC,
                                         int itemA, double valueA, int itemB, double valueB) {
    // Touches only the three named channels, whereas SetLimitsFromItems goes through the whole
    // list.
    for (CjeChannel* c : {channelC, channelB, channelA})
        if (c)
            c->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

// --- join lines and flags ---------------------------------------------------------------------

void CjeChannelList::SetSimpleJoin() {
    for (CjeChannel* c : Channels(*this))
        for (int line : {1, 2}) {
            c->GetLine(line).function.lineKind = 0;
            // Invalidate follows the change of kind, so that what the line worked out for the old
            // kind is not used on.
            c->GetLine(line).Invalidate();
        }
}

void CjeChannelList::SetSmoothJoin() {
    for (CjeChannel* c : Channels(*this))
        for (int line : {1, 2}) {
            c->GetLine(line).function.lineKind = 4;
            c->GetLine(line).Invalidate();
        }
}

void CjeChannelList::SaveOrRestoreShown(bool toSecond) {
    for (CjeChannel* c : Channels(*this)) {
        // The target is a reference, so the next line writes straight into the channel. Afterwards
        // both flags are equal, the old value of the target is lost, and the monitor slot carries
        // the same state.
        bool& target = toSecond ? c->m_displayed : c->m_shown;
        target = toSecond ? c->m_shown : c->m_displayed;
        c->GetMonitorSlot().shown = target;
    }
}

// The answer is 0 unless some channel has state 1. With state 1 present it is 3 if another channel
// has state 2, and 4 if none has. State 2 alone still gives 0.
int CjeChannelList::GetReplayKind() {
    bool stored = false;
    bool remade = false;
    for (CjeChannel* c : Channels(*this)) {
        const int state = c->GetItemsState();
        stored = stored || state == 1;
        remade = remade || state == 2;
    }
    if (!stored)
        return 0;
    return remade ? 3 : 4;
}

bool CjeChannelList::AnyUsesRateOfChange() {
    CjeRateOfChangeQuery query = RateOfChangeQuery();
    if (!query)
        return false;
    for (CjeChannel* c : Channels(*this)) {
        const int kind = c->GetKind();
        // Only these kinds go on to the cast and the query.
        if (kind != 10 && kind != 21 && kind != 22)
            continue;
        // The query is called only with a definition that is not null and only for a variable with
        // evaluation tokens. The first positive answer ends the search.
        auto* variable = dynamic_cast<CjeChannelVariable*>(c);
        if (variable && variable->GetDefinition() && variable->HasEvalTokens() &&
            query(variable->GetDefinition()))
            return true;
    }
    return false;
}
