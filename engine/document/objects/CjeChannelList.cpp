#include "engine/document/objects/CjeChannelList.h"

#include "core/CxxArchive.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::vector<CjeChannel*> Channels(const CjeChannelList& list) {
    std::vector<CjeChannel*> out;
    out.reserve(static_cast<std::size_t>(list.Count()));
    for (CjeSOB* object : list)
        out.push_back(static_cast<CjeChannel*>(object));
    return out;
}

bool IsRealReading(double v) {
    return !IsMissing(v);
}

bool IsYChannelWithData(const CjeGraphAxes& graph, CjeChannel* c) {
    return !graph.IsXChannel(c) && c->m_displayed && !c->IsItemOrTimeChannel();
}

// A range on the channel's axis in the reference's units, each bound to 6 decimal places.
CjeMinMaxReal MapInto(CjeChannel* reference, CjeChannel* channel, const CjeMinMaxReal& range) {
    if (channel == reference)
        return range;
    const CjeMinMaxReal& to = reference->GetScale().GetShownRange();
    const CjeMinMaxReal& from = channel->GetScale().GetShownRange();
    return CjeMinMaxReal(RoundDecimalsByMode(to.MapFrom(range.min, from), 6, kRoundNearest),
                         RoundDecimalsByMode(to.MapFrom(range.max, from), 6, kRoundNearest));
}

// Ascending and rounded outward to the reference's decimal places.
CjeMinMaxReal RangeRoundedOutward(CjeMinMaxReal range, int decimals) {
    range.MakeAscending();
    return CjeMinMaxReal(RoundDecimalsByMode(range.min, decimals, kRoundFloor),
                         RoundDecimalsByMode(range.max, decimals, kRoundCeiling));
}

// The smallest and largest real value over the items; false when there is none.
bool ItemsMinMax(CjeChannel* c, int firstItem, int lastItem, double& low, double& high) {
    bool any = false;
    for (int item = std::max(firstItem, c->GetFirstItem()); item <= lastItem && item < c->GetItemCount();
         ++item) {
        const double v = c->GetValue(item);
        if (!IsRealReading(v) || !std::isfinite(v))
            continue;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    return any;
}

} // namespace

bool CjeGraphAxes::IsXChannel(const CjeChannel* channel) const {
    return channel && std::find(xChannels.begin(), xChannels.end(), channel) != xChannels.end();
}

CjeChannelList::~CjeChannelList() = default;

CxxDynamic& CjeChannelList::Creator() {
    return CxxDynamicCreator<CjeChannelList>::Instance("CjeChannelList");
}

void CjeChannelList::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeSOBList::Serialize(ar);
}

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
    // Room and counts change no list: the channels are walked in place, with no copy of
    // the list for each recorded item.
    for (CjeSOB* object : *this)
        static_cast<CjeChannel*>(object)->Reserve(count);
}

void CjeChannelList::DeleteItemAll(int item) {
    for (CjeChannel* c : Channels(*this))
        c->DeleteItem(item);
}

void CjeChannelList::TruncateAll(int count) {
    for (CjeSOB* object : *this)
        static_cast<CjeChannel*>(object)->Truncate(count);
}

void CjeChannelList::SizeAfterSensedBlock(int count, bool grow) {
    for (CjeSOB* object : *this) {
        auto* channel = static_cast<CjeChannel*>(object);
        if (channel->TakeSensedTo() != count && grow)
            channel->Truncate(count);
    }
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
        items.swap(buffer);
    }
    RemoveAll();
    for (CjeChannel* c : items)
        Append(c);
}

CjeGraphAxes CjeChannelList::DocumentAxes() const {
    CjeGraphAxes axes;
    CjeDoc* doc = GetDoc();
    for (CjeSOB* object : *this)
        if (!doc)
            doc = object->GetDoc();
    if (doc)
        doc->GetGraph().GetAxes(axes);
    return axes;
}

// --- hit tests --------------------------------------------------------------------------------

namespace {

// The stretch is searched a block of positions at a time. For each block a bound on every
// candidate's distance, computed without divisions and two values at a time, rules out
// most channels, and only a channel that may hold a nearer point there is judged exactly.
// The point found is the first in the order of channels, then positions, with the least
// distance: the point the search one channel after another finds.
constexpr int kSearchBlock = 256;
// The bound's allowance for its rounding: its fractions differ from the exact ones by a
// few units in the last place, far less than this.
constexpr double kBoundSlack = 1e-13;
constexpr double kBoundFloor = 1e-290;
constexpr double kLimitSlack = 1e-12;

using Lanes = double __attribute__((vector_size(16)));
using LaneMask = std::int64_t __attribute__((vector_size(16)));
constexpr int kLanes = 2;

Lanes Splat(double v) {
    return Lanes{v, v};
}
Lanes Load(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void Store(double* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}
Lanes Abs(Lanes v) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & INT64_MAX);
}
Lanes Select(LaneMask which, Lanes a, Lanes b) {
    return reinterpret_cast<Lanes>((which & reinterpret_cast<LaneMask>(a)) |
                                   (~which & reinterpret_cast<LaneMask>(b)));
}

struct Fractions {
    double low = 0;
    double span = 0;
    double inverse = 0;
    bool flat = true;
    explicit Fractions(CjeChannel* c) {
        double high = kMissingValue;
        low = kMissingValue;
        c->GetDisplayedRange(low, high);
        span = high - low;
        flat = span == 0 || !std::isfinite(span);
        inverse = flat ? 0.0 : 1 / span;
    }
    double Exact(double v) const { return flat ? 0.0 : (v - low) / span; }
    // As NormalisedValueAt gives it: a missing or failed value stays itself.
    double ExactOrSentinel(double v) const { return IsMissing(v) ? v : Exact(v); }
};

// The values of a channel at the positions of one block: in place when the order's items
// there run on one by one inside the store, else gathered.
const double* BlockValues(const CjeValueReader& reader, const std::int32_t* items, int count,
                          bool consecutive, double* gathered) {
    if (consecutive) {
        const double* store = reader.Store();
        if (store && items[0] >= 0 &&
            static_cast<std::size_t>(items[0]) + static_cast<std::size_t>(count) <= reader.StoreSize())
            return store + items[0];
    }
    for (int k = 0; k < count; ++k)
        gathered[k] = reader(items[k]);
    return gathered;
}

double BoundOf(double distance, double fraction) {
    return distance - kBoundSlack * (distance + std::fabs(fraction)) - kBoundFloor;
}

// The x side of the bound for each position of a block.
void XBounds(const double* values, int count, const Fractions& f, double xFraction, double* out) {
    const Lanes low = Splat(f.low);
    const Lanes inverse = Splat(f.flat ? 0.0 : f.inverse);
    const Lanes at = Splat(xFraction);
    const Lanes slack = Splat(kBoundSlack);
    const Lanes floor = Splat(kBoundFloor);
    int k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        const Lanes v = Load(values + k);
        const LaneMask sentinel = (v == Splat(kMissingValue)) | (v == Splat(kFailedValue));
        const Lanes xf = Select(sentinel, v, f.flat ? Splat(0.0) : (v - low) * inverse);
        const Lanes dx = Abs(at - xf);
        Store(out + k, dx - slack * (dx + Abs(xf)) - floor);
    }
    for (; k < count; ++k) {
        const double v = values[k];
        const double xf = IsMissing(v) ? v : f.flat ? 0.0 : (v - f.low) * f.inverse;
        out[k] = BoundOf(std::fabs(xFraction - xf), xf);
    }
}

// Whether some value of the block may lie no farther than `best`. Missing and failed
// values are not told apart here: they only make the answer yes more often, and the exact
// judgement passes over them.
bool BlockMayHold(const double* values, const double* xBounds, int count, const Fractions& f,
                  double yFraction, double best) {
    // The approximate distances may fall short of the exact ones by their rounding, a
    // few units in the last place of the distance and of the point's fraction, which the
    // limit allows for many times over.
    const double limit = best + kLimitSlack * (2 * std::fabs(best) + std::fabs(yFraction) + 1);
    const Lanes low = Splat(f.low);
    const Lanes inverse = Splat(f.inverse);
    const Lanes at = Splat(yFraction);
    const Lanes within = Splat(limit);
    LaneMask any = {};
    int k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        const Lanes cf = (Load(values + k) - low) * inverse;
        any |= Abs(at - cf) + Load(xBounds + k) <= within;
    }
    bool hit = (any[0] | any[1]) != 0;
    for (; k < count && !hit; ++k)
        hit = std::fabs(yFraction - (values[k] - f.low) * f.inverse) + xBounds[k] <= limit;
    return hit;
}

// The least distance from `at` to the fractions of the values from `low` to `high`
// (low <= high), lowered by the rounding of the approximate fractions as BoundOf lowers it.
double SpanBound(double low, double high, const Fractions& f, double at) {
    if (f.flat)
        return BoundOf(std::fabs(at), 0.0);
    const double a = (low - f.low) * f.inverse;
    const double b = (high - f.low) * f.inverse;
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double distance = std::max({0.0, lo - at, at - hi});
    return BoundOf(distance, std::max(std::fabs(lo), std::fabs(hi)));
}

// A bound on the x distance of every point of a block: a missing or failed x value keeps
// its own value as its fraction, as NormalisedValueAt gives it, and such a point can still
// be the nearest when nothing else is.
double XSpanBound(const CjeValueSpan& span, const Fractions& f, double xFraction) {
    double bound = span.HasReal() ? SpanBound(span.low, span.high, f, xFraction) : DBL_MAX;
    if (span.sentinel)
        for (const double s : {kMissingValue, kFailedValue})
            bound = std::min(bound, BoundOf(std::fabs(xFraction - s), s));
    return bound;
}

// The kept extremes of a real channel's store blocks; null for other channels.
const std::vector<CjeValueSpan>* KeptSpans(CjeChannel* c) {
    auto* real = dynamic_cast<CjeChannelReal*>(c);
    return real ? &real->GetBlockExtremes() : nullptr;
}

CjeValueSpan SpanOfBlock(const std::vector<CjeValueSpan>& spans, std::size_t block) {
    // Beyond the store every item is missing.
    if (block >= spans.size())
        return {DBL_MAX, -DBL_MAX, true};
    return spans[block];
}

// The nearest search over the positions first..last of the x axis: lowers best, found
// and position where a point lies nearer.
//
// Where the stretch's items run on one by one, its blocks follow the stores' blocks, and a
// real channel whose kept extremes there lie too far from the point is passed over without
// reading its values.
void SearchStretch(CjeOrder& order, const std::vector<CjeChannel*>& channels, int first, int last,
                   double xFraction, double yFraction, double& best, CjeChannel*& found, int& position) {
    static_assert(kSearchBlock == static_cast<int>(CjeBlockExtremes::kBlock));
    CjeChannel* x = order.GetChannel();
    const int count = last - first + 1;
    // An order held without arrays has its items made for the stretch only.
    std::vector<std::int32_t> made;
    const std::int32_t* at = order.VisibleItemsData();
    if (at) {
        at += first;
    } else {
        made.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (int k = 0; k < count; ++k)
            made[static_cast<std::size_t>(k)] = order.ItemAtPosition(first + k);
        at = made.data();
    }
    bool consecutive = true;
    for (int k = 1; k < count; ++k)
        consecutive &= at[k] == at[0] + k;
    const bool byStoreBlock = count > 0 && consecutive && at[0] >= 0;

    struct Candidate {
        CjeChannel* channel;
        CjeValueReader values;
        Fractions range;
        const std::vector<CjeValueSpan>* spans;
    };
    std::vector<Candidate> candidates;
    for (CjeChannel* c : channels)
        if (c != x && c->m_displayed)
            candidates.push_back({c, CjeValueReader(c), Fractions(c), byStoreBlock ? KeptSpans(c) : nullptr});
    std::size_t foundIndex = 0;

    const CjeValueReader xs(x);
    const Fractions xRange(x);
    const std::vector<CjeValueSpan>* xSpans = byStoreBlock ? KeptSpans(x) : nullptr;
    for (int start = 0; start < count;) {
        int n = std::min(kSearchBlock, count - start);
        std::size_t block = 0;
        if (byStoreBlock) {
            const int item = at[0] + start;
            n = std::min(kSearchBlock - item % kSearchBlock, count - start);
            block = static_cast<std::size_t>(item / kSearchBlock);
        }
        double gathered[kSearchBlock];
        const double* xValues = nullptr;
        const auto xBlock = [&] {
            if (!xValues)
                xValues = BlockValues(xs, at + start, n, consecutive, gathered);
            return xValues;
        };
        double xSpan = 0;
        if (byStoreBlock)
            xSpan = XSpanBound(xSpans ? SpanOfBlock(*xSpans, block)
                                      : CjeValueSpan::Of(xBlock(), static_cast<std::size_t>(n)),
                               xRange, xFraction);
        double xBounds[kSearchBlock];
        bool xBoundsReady = false;
        double xExact[kSearchBlock];
        bool xExactReady = false;
        for (std::size_t ci = 0; ci < candidates.size(); ++ci) {
            const Candidate& c = candidates[ci];
            if (c.spans) {
                const CjeValueSpan span = SpanOfBlock(*c.spans, block);
                if (!span.HasReal())
                    continue; // nothing there a candidate could be
                if (SpanBound(span.low, span.high, c.range, yFraction) + xSpan >
                    best + kLimitSlack * (2 * std::fabs(best) + std::fabs(yFraction) + 1))
                    continue;
            }
            double gatheredY[kSearchBlock];
            const double* values = BlockValues(c.values, at + start, n, consecutive, gatheredY);
            if (!c.range.flat) {
                if (!xBoundsReady) {
                    XBounds(xBlock(), n, xRange, xFraction, xBounds);
                    xBoundsReady = true;
                }
                if (!BlockMayHold(values, xBounds, n, c.range, yFraction, best))
                    continue;
            }
            if (!xExactReady) {
                for (int k = 0; k < n; ++k)
                    xExact[k] = std::fabs(xFraction - xRange.ExactOrSentinel(xBlock()[k]));
                xExactReady = true;
            }
            for (int k = 0; k < n; ++k) {
                const double v = values[k];
                // A candidate without a value there is no candidate: its distance would only
                // be large, and a channel without any data would be found.
                if (!IsRealReading(v))
                    continue;
                const double d = std::fabs(yFraction - c.range.Exact(v)) + xExact[k];
                const int p = first + start + k;
                // Blocks come before channels here: of equal distances the earlier channel
                // wins, then the earlier position, as in a search channel by channel.
                if (d < best ||
                    (d == best && found && (ci < foundIndex || (ci == foundIndex && p < position)))) {
                    best = d;
                    found = c.channel;
                    foundIndex = ci;
                    position = p;
                }
            }
        }
        start += n;
    }
}

} // namespace

CjeChannel* CjeChannelList::FindNearestChannel(CjeOrder& order, double xFraction, double yFraction, int* item,
                                               bool atPointOnly) {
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
            if (!IsRealReading(xf) || !IsRealReading(cf))
                continue;
            const double d = std::fabs(yFraction - cf) + std::fabs(xFraction - xf);
            if (d < best) {
                best = d;
                found = c;
            }
        }
    }
    if (!found) {
        const CjeOrderPositions stretch = order.GetPositionRangeStored();
        const int first = std::max(stretch.min, 0);
        const int last = std::min(stretch.max, order.GetVisibleCount() - 1);
        if (first <= last)
            SearchStretch(order, channels, first, last, xFraction, yFraction, best, found, p);
    }
    if (!found) {
        found = DocumentAxes().firstY;
        if (!found || !found->m_displayed)
            for (CjeChannel* c : channels)
                if (c != x && c->m_displayed) {
                    found = c;
                    break;
                }
    }
    if (item)
        *item = order.ItemAtPosition(p);
    return found;
}

CjeChannel* CjeChannelList::FindNearestChannelAround(CjeOrder& order, double xFraction, double yFraction) {
    CjeChannel* x = order.GetChannel();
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
            if (!IsRealReading(cf))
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
    return scale.Shift(from, to) || changed;
}

bool CjeChannelList::ZoomAll(CjeScale& scale, double a, double b, double c) {
    const CjeGraphAxes axes = DocumentAxes();
    bool changed = false;
    for (CjeChannel* channel : Channels(*this))
        if (&channel->GetScale() != &scale && !axes.IsXChannel(channel))
            changed = channel->GetScale().ZoomBetween(scale, a, b, c) || changed;
    return scale.Zoom(a, b, c) || changed;
}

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
        if (!reference) {
            reference = c;
            joined = data;
        } else {
            joined.Include(MapInto(reference, c, data));
        }
    }
    if (!reference && graph.referenceY) {
        reference = graph.referenceY;
        joined = reference->GetScale().GetShownRange();
    }
    if (reference) {
        joined = RangeRoundedOutward(joined, reference->m_decimals);
        CjeChannel* xChannel = graph.xChannels.empty() ? nullptr : graph.xChannels.front();
        bool referenceInList = false;
        for (CjeChannel* c : channels) {
            if (graph.IsXChannel(c))
                continue;
            if (c == reference) {
                referenceInList = true;
                continue;
            }
            c->GetScale().SetZoomFromItems(xChannel, reference, -1, joined.min, -1, joined.max);
        }
        if (referenceInList)
            reference->GetScale().SetZoomFromItems(xChannel, reference, -1, joined.min, -1, joined.max);
    }

    for (CjeChannel* x : channels) {
        if (!graph.IsXChannel(x))
            continue;
        CjeOrder& order = x->GetValidOrder();
        const int count = order.GetVisibleCount();
        auto hasData = [&](int position) {
            const int item = order.ItemAtPosition(position);
            for (CjeChannel* c : channels)
                if (c != x && !c->IsItemOrTimeChannel() && IsRealReading(c->GetValue(item)))
                    return true;
            return false;
        };
        int first = 0;
        while (first < count && !hasData(first))
            ++first;
        int last = count - 1;
        while (last >= first && !hasData(last))
            --last;
        while (first <= last && !IsRealReading(order.ValueAt(first, x)))
            ++first;
        while (last >= first && !IsRealReading(order.ValueAt(last, x)))
            --last;
        if (first > last)
            continue;
        if (keepItemAxes && x->IsItemOrTimeChannel()) {
            // A running recording keeps its time axis while the data stay in view.
            const CjeMinMaxReal& shown = x->GetScale().GetShownRange();
            if (!IsOutsideMinMax(shown, order.ValueAt(first, x)) &&
                !IsOutsideMinMax(shown, order.ValueAt(last, x)))
                continue;
        }
        x->GetScale().SetZoomFromItems(x, x, order.ItemAtPosition(first), kMissingValue,
                                       order.ItemAtPosition(last), kMissingValue);
    }
}

bool CjeChannelList::ExtendScalesToItems(const CjeGraphAxes& graph, int firstItem, int lastItem) {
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
    if (widened && reference) {
        joined = RangeRoundedOutward(joined, reference->m_decimals);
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
        if (referenceInList)
            reference->GetScale().ApplyRangeFrom(reference, joined);
    }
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
    for (CjeChannel* c : Channels(*this))
        if (c != channelA && c != channelB && c != channelC)
            c->GetScale().SetZoomRangeUnclamped(c->GetScale().GetShownRange());
    for (CjeChannel* c : {channelC, channelB, channelA})
        if (c)
            c->GetScale().SetRangeFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

void CjeChannelList::SetLimitsFromItems3(CjeChannel* channelA, CjeChannel* channelB, CjeChannel* channelC,
                                         int itemA, double valueA, int itemB, double valueB) {
    for (CjeChannel* c : {channelC, channelB, channelA})
        if (c)
            c->SetScaleLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

// --- join lines and flags ---------------------------------------------------------------------

void CjeChannelList::SetSimpleJoin() {
    for (CjeChannel* c : Channels(*this))
        for (int line : {1, 2}) {
            c->GetLine(line).function.lineKind = 0;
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
        bool& target = toSecond ? c->m_displayed : c->m_shown;
        target = toSecond ? c->m_shown : c->m_displayed;
        c->GetMonitorSlot().shown = target;
    }
}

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

bool CjeChannelList::HoldsReadings() {
    for (CjeChannel* c : Channels(*this))
        if (c->HoldsReadings())
            return true;
    return false;
}

bool CjeChannelList::AnyUsesRateOfChange() {
    for (CjeChannel* c : Channels(*this)) {
        if (!IsVariableKind(c->GetKind()))
            continue;
        auto* variable = dynamic_cast<CjeChannelVariable*>(c);
        auto* formula = variable ? dynamic_cast<CjeDefinition*>(variable->GetDefinition()) : nullptr;
        if (formula && variable->HasEvalTokens() && formula->TakesRateOfChange())
            return true;
    }
    return false;
}
