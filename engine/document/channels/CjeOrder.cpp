#include "engine/document/channels/CjeOrder.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChData.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"

#include <algorithm>
#include <cmath>

namespace {

// A value with no place among the others: a mark or NaN, which an order puts after every
// value that has one.
bool IsUnordered(double v) {
    return IsMissing(v) || std::isnan(v);
}

// A value the searches may stop at. A NaN is none: it stands among the marks at the order's
// end, and a search that took it found a position with no value there.
bool IsOrderedValue(double v) {
    return !IsUnordered(v);
}

// One item's sort key for channels that order by value: values with a place first, then the
// marks and NaNs, equal keys by item number.
struct Key {
    double value;
    std::int32_t item;
    bool unordered;
};

// A merge sort that stays inside its buffers whatever the comparison answers, for owners
// whose comparison is their own.
void MergeSort(std::vector<std::int32_t>& items, CjeChannel& owner, bool ascending) {
    std::vector<std::int32_t> buffer(items.size());
    const std::size_t n = items.size();
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                buffer[out++] =
                    owner.CompareItems(items[a], items[b], ascending) > 0 ? items[b++] : items[a++];
            while (a < mid)
                buffer[out++] = items[a++];
            while (b < hi)
                buffer[out++] = items[b++];
        }
        items.swap(buffer);
    }
}

} // namespace

CxxDynamic& CjeOrder::Creator() {
    return CxxDynamicCreator<CjeOrder>::Instance("CjeOrder");
}

void CjeOrder::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChRoot::Serialize(ar);
    if (ar.IsStoring()) {
        // An order still to be built holds its room as a number alone.
        const std::size_t room = m_implicit
                                     ? static_cast<std::size_t>(std::max(m_room, m_count))
                                     : std::max(m_sortedItems.capacity(),
                                                static_cast<std::size_t>(m_valid ? 0 : std::max(m_room, 0)));
        ar.WriteInt32(static_cast<std::int32_t>(room));
        return;
    }
    // The stored count is only a hint of the room once needed: the contents are rebuilt
    // from the values on first use, and nothing is allocated for a number from the file.
    if (ar.ReadInt32() < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    m_visibleItems.clear();
    m_sortedItems.clear();
    m_sortedPositionOf.clear();
    m_visiblePositionOf.clear();
    m_valid = false;
    m_implicit = false;
    m_valuedInItemOrder = false;
    m_count = 0;
    DropGaps();
}

double CjeOrder::OwnerValue(int item) const {
    return m_channel ? m_channel->GetValue(item) : kMissingValue;
}

bool CjeOrder::IsHidden(int item) const {
    CjeDoc* doc = m_channel ? m_channel->GetDoc() : nullptr;
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    CjeChannel* rows = sys ? sys->GetItemChannel() : nullptr;
    return rows && rows->IsRowHidden(item);
}

void CjeOrder::Clear() {
    SettlePositionRange();
    m_visibleItems.clear();
    m_sortedItems.clear();
    m_sortedPositionOf.clear();
    m_visiblePositionOf.clear();
    m_valid = false;
    m_implicit = false;
    m_valuedInItemOrder = false;
    m_count = 0;
    DropGaps();
}

void CjeOrder::Reserve(int count) {
    if (count > 0)
        m_room = count;
    // A count-only order needs no room, nor does one still to be built (every channel's
    // after a document is read, most of which turn out count-only): the arrays take it when
    // they are built.
    if (count > 0 && !m_implicit && m_valid)
        TakeRoom();
    // Room changes nothing in the contents: a valid order stays valid, so that the
    // document's reserving in steps while recording keeps the incremental path.
}

namespace {

bool AnyHidden(CjeChannel* channel, int count) {
    CjeDoc* doc = channel ? channel->GetDoc() : nullptr;
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    CjeChannel* rows = sys ? sys->GetItemChannel() : nullptr;
    if (!rows)
        return false;
    // The item channel's flags are read straight: a long recording asks a million times.
    if (auto* items = dynamic_cast<CjeChannelItem*>(rows)) {
        const CjeChVector<CjeTableItem>& flags = items->GetItemData().items.items;
        const auto n = std::min(static_cast<std::size_t>(std::max(count, 0)), flags.size());
        std::uint8_t any = 0;
        for (std::size_t i = 0; i < n; ++i)
            any |= flags[i].flags;
        return (any & CjeTableItem::kHidden) != 0;
    }
    for (int i = 0; i < count; ++i)
        if (rows->IsRowHidden(i))
            return true;
    return false;
}

} // namespace

void CjeOrder::DropGaps() {
    std::vector<Gap>().swap(m_gaps);
    m_gapItems = 0;
    m_gapHint = 0;
}

void CjeOrder::AddGapItem(int item) {
    if (!m_gaps.empty() && m_gaps.back().start + m_gaps.back().length == item)
        ++m_gaps.back().length;
    else
        m_gaps.push_back(Gap{item, 1, m_gapItems});
    ++m_gapItems;
}

template <class KeyOf>
int CjeOrder::LastGapAtOrBefore(int x, KeyOf key) const {
    const int n = static_cast<int>(m_gaps.size());
    if (n == 0 || x < key(m_gaps[0]))
        return -1;
    const auto holds = [&](int k) { return key(m_gaps[k]) <= x && (k + 1 == n || x < key(m_gaps[k + 1])); };
    const int hint = std::clamp(m_gapHint, 0, n - 1);
    if (holds(hint))
        return hint;
    if (hint + 1 < n && holds(hint + 1))
        return m_gapHint = hint + 1;
    const auto after = std::upper_bound(m_gaps.begin(), m_gaps.end(), x,
                                        [&](int value, const Gap& gap) { return value < key(gap); });
    return m_gapHint = static_cast<int>(after - m_gaps.begin()) - 1;
}

int CjeOrder::ImplicitItemAt(int position) const {
    if (m_gaps.empty())
        return position;
    const int valued = ValuedCount();
    if (position < valued) {
        // The valued items before a run are its start less the run's items before it.
        const int k = LastGapAtOrBefore(position, [](const Gap& g) { return g.start - g.before; });
        return k < 0 ? position
                     : position + m_gaps[static_cast<std::size_t>(k)].before +
                           m_gaps[static_cast<std::size_t>(k)].length;
    }
    const int rank = position - valued;
    const Gap& gap =
        m_gaps[static_cast<std::size_t>(LastGapAtOrBefore(rank, [](const Gap& g) { return g.before; }))];
    return gap.start + (rank - gap.before);
}

int CjeOrder::ImplicitPositionOf(int item) const {
    const int k = LastGapAtOrBefore(item, [](const Gap& g) { return g.start; });
    if (k < 0)
        return item;
    const Gap& gap = m_gaps[static_cast<std::size_t>(k)];
    if (item < gap.start + gap.length)
        return ValuedCount() + gap.before + (item - gap.start);
    return item - gap.before - gap.length;
}

void CjeOrder::TakeRoom() {
    if (m_room <= 0)
        return;
    const auto room = static_cast<std::size_t>(m_room);
    for (std::vector<std::int32_t>* items :
         {&m_visibleItems, &m_sortedItems, &m_sortedPositionOf, &m_visiblePositionOf})
        CjeFitRoom(*items, std::max(room, items->size()));
}

void CjeOrder::SetImplicit(int count) {
    // The arrays of an earlier order give back their memory: a long recording's four
    // arrays are most of what an order costs.
    for (std::vector<std::int32_t>* items :
         {&m_visibleItems, &m_sortedItems, &m_sortedPositionOf, &m_visiblePositionOf})
        std::vector<std::int32_t>().swap(*items);
    m_implicit = true;
    m_valuedInItemOrder = true;
    m_count = count;
    m_identity = true;
    UpdateOwnerPositionRange();
    m_valid = true;
}

void CjeOrder::Materialize() {
    if (!m_implicit)
        return;
    const auto n = static_cast<std::size_t>(m_count);
    const std::size_t room = std::max(n, static_cast<std::size_t>(std::max(m_room, 0)));
    // With no hidden rows the visible items are the sorted ones and share their positions,
    // as a rebuild leaves them.
    for (std::vector<std::int32_t>* items : {&m_visibleItems, &m_sortedItems, &m_sortedPositionOf}) {
        items->clear();
        items->reserve(room);
    }
    m_visiblePositionOf.clear();
    m_sortedItems.resize(n);
    for (std::size_t p = 0; p < n; ++p)
        m_sortedItems[p] = ImplicitItemAt(static_cast<int>(p));
    m_sortedPositionOf.resize(n);
    for (std::size_t p = 0; p < n; ++p)
        m_sortedPositionOf[static_cast<std::size_t>(m_sortedItems[p])] = static_cast<std::int32_t>(p);
    m_visibleItems.assign(m_sortedItems.begin(), m_sortedItems.end());
    m_identity = GapsOnlyAtEnd();
    m_implicit = false;
    DropGaps();
}

std::vector<std::int32_t> CjeOrder::GetSortedItems() const {
    if (!m_implicit)
        return m_sortedItems;
    std::vector<std::int32_t> items(static_cast<std::size_t>(m_count));
    for (int p = 0; p < m_count; ++p)
        items[static_cast<std::size_t>(p)] = ImplicitItemAt(p);
    return items;
}

std::vector<std::int32_t> CjeOrder::GetVisibleItems() const {
    return m_implicit ? GetSortedItems() : m_visibleItems;
}

void CjeOrder::Rebuild() {
    double minimum = kMissingValue;
    double maximum = kMissingValue;
    if (m_channel)
        m_channel->GetDisplayedRange(minimum, maximum);
    m_ascending = !m_channel || maximum - minimum >= 0;

    const int count = m_channel ? std::max(m_channel->GetItemCount(), 0) : 0;
    DropGaps();
    const bool byValue = m_channel && m_channel->OrdersByValue();
    if (count < 2 && !byValue && !AnyHidden(m_channel, count)) {
        SetImplicit(count);
        return;
    }
    // The identity is made only once it is known to be needed: a recording in order keeps
    // none.
    const auto identity = [this, count] {
        m_implicit = false;
        m_sortedItems.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            m_sortedItems[static_cast<std::size_t>(i)] = i;
    };

    m_valuedInItemOrder = true;
    if (count < 2 && !byValue)
        identity();
    if (count >= 2 || byValue) {
        bool sorted = false;
        if (byValue) {
            // A recording's time comes in order, perhaps with items whose time is missing: one
            // look at the values tells, before keys for a million items are made and sorted.
            // When the values never fall back against the direction the order is the items
            // with a value as they stand, then those without, as they stand too: held as the
            // runs of items without a value, with no array of a million items to fill.
            const bool ascending = m_ascending;
            const double* column = m_channel->GetValueColumn(0, count);
            const auto valueOf = [this, column](int i) {
                return column ? column[i] : m_channel->GetValue(i);
            };
            // Item numbers rise from 0: in order exactly when the order rises.
            const bool numbers = m_channel->ValuesAreItemNumbers();
            bool inOrder = !numbers || ascending;
            int unordered = 0;
            bool havePrevious = false;
            double previous = 0.0;
            for (int i = 0; i < count && inOrder && !numbers; ++i) {
                const double v = valueOf(i);
                if (IsUnordered(v)) {
                    AddGapItem(i);
                    ++unordered;
                    continue;
                }
                inOrder = !havePrevious || (ascending ? previous <= v : previous >= v);
                previous = v;
                havePrevious = true;
            }
            if (inOrder && !AnyHidden(m_channel, count)) {
                SetImplicit(count);
                return;
            }
            DropGaps();
            m_implicit = false;
            m_sortedItems.resize(static_cast<std::size_t>(count));
            if (inOrder) {
                std::size_t real = 0, tail = static_cast<std::size_t>(count - unordered);
                for (int i = 0; i < count; ++i)
                    m_sortedItems[IsUnordered(valueOf(i)) ? tail++ : real++] = i;
            } else {
                std::vector<Key> keys(static_cast<std::size_t>(count));
                for (int i = 0; i < count; ++i) {
                    const double v = valueOf(i);
                    keys[static_cast<std::size_t>(i)] = Key{v, i, IsUnordered(v)};
                }
                // Every key differs by its item, so the comparison is a total order whatever
                // the values hold.
                std::sort(keys.begin(), keys.end(), [ascending](const Key& a, const Key& b) {
                    if (a.unordered != b.unordered)
                        return b.unordered;
                    if (!a.unordered && a.value != b.value)
                        return ascending ? a.value < b.value : a.value > b.value;
                    return a.item < b.item;
                });
                for (int i = 0; i < count; ++i)
                    m_sortedItems[static_cast<std::size_t>(i)] = keys[static_cast<std::size_t>(i)].item;
            }
            m_valuedInItemOrder = inOrder;
            sorted = true;
        }
        if (!sorted) {
            identity();
            MergeSort(m_sortedItems, *m_channel, m_ascending);
            m_valuedInItemOrder = false;
        }
    }

    m_sortedPositionOf.resize(static_cast<std::size_t>(count));
    m_identity = true;
    for (int i = 0; i < count; ++i) {
        const std::int32_t item = m_sortedItems[static_cast<std::size_t>(i)];
        m_sortedPositionOf[static_cast<std::size_t>(item)] = i;
        if (item != i)
            m_identity = false;
    }

    // The rows the Table hides are looked up once for the pass, not once per item. With
    // none hidden the visible order is the sorted one and its positions are the sorted
    // positions, kept once: a long recording's arrays are fresh memory, which costs more
    // than filling it.
    if (!AnyHidden(m_channel, count)) {
        m_visibleItems = m_sortedItems;
        std::vector<std::int32_t>().swap(m_visiblePositionOf);
    } else {
        CjeDoc* doc = m_channel ? m_channel->GetDoc() : nullptr;
        CjeSys* sys = doc ? doc->GetSys() : nullptr;
        CjeChannel* rows = sys ? sys->GetItemChannel() : nullptr;
        m_visibleItems.clear();
        m_visibleItems.reserve(static_cast<std::size_t>(count));
        for (std::int32_t item : m_sortedItems)
            if (!rows || !rows->IsRowHidden(item))
                m_visibleItems.push_back(item);
        m_visiblePositionOf.assign(static_cast<std::size_t>(count), -1);
        for (std::size_t k = 0; k < m_visibleItems.size(); ++k)
            m_visiblePositionOf[static_cast<std::size_t>(m_visibleItems[k])] = static_cast<std::int32_t>(k);
    }

    // The arrays take the room the document asked for while the order waited to be built.
    TakeRoom();
    UpdateOwnerPositionRange();
    m_valid = true;
}

void CjeOrder::UpdateOwnerPositionRange() {
    m_positionRangeStale = true;
    SettlePositionRange();
}

void CjeOrder::SettlePositionRange() const {
    if (!m_positionRangeStale)
        return;
    m_positionRangeStale = false;
    if (!m_channel) {
        m_positionRange = GetPositionRange(nullptr, nullptr);
        return;
    }
    double minimum = kMissingValue;
    double maximum = kMissingValue;
    m_channel->GetDisplayedRange(minimum, maximum);
    m_positionRange = GetPositionRange(&minimum, &maximum);
}

bool CjeOrder::RefreshImplicit(int item, int count) {
    const bool append = item == m_count && count == m_count + 1;
    if (item < 0 || (!append && (item >= m_count || count != m_count)))
        return false;
    if (append && IsHidden(item))
        return false;
    // An item without a place by value goes after every other such item when it is the
    // last one; one that lost its value elsewhere moves among them.
    if (m_channel->OrdersByValue() && IsUnordered(OwnerValue(item))) {
        if (!append)
            return false;
        AddGapItem(item);
        m_count = count;
        m_positionRangeStale = true;
        return true;
    }
    // The item stays in its place among the valued items when it sorts after the one before
    // and not after the one behind it, by the same comparison a rebuild uses.
    const int valued = ValuedCount();
    const int position = append ? valued : ImplicitPositionOf(item);
    if (position >= valued && !append)
        return false;
    if (position > 0 && m_channel->CompareItems(ImplicitItemAt(position - 1), item, m_ascending) >= 0)
        return false;
    if (position + 1 < valued && m_channel->CompareItems(ImplicitItemAt(position + 1), item, m_ascending) < 0)
        return false;
    m_count = count;
    m_positionRangeStale = true;
    return true;
}

void CjeOrder::Refresh(int item) {
    if (!m_valid)
        return;
    const int count = m_channel ? m_channel->GetItemCount() : 0;
    if (m_implicit) {
        if (item < 0 || item >= count) {
            if (m_count != count)
                m_valid = false;
            return;
        }
        if (RefreshImplicit(item, count))
            return;
        Materialize();
    }
    // A step on the arrays may move an item among the others: only a rebuild tells again.
    m_valuedInItemOrder = false;
    if (item < 0 || item >= count) {
        // An item the channel does not hold (an append refused for a missing live value)
        // has no place in the order; only a count that moved on needs a rebuild.
        if (static_cast<int>(m_sortedItems.size()) != count)
            m_valid = false;
        return;
    }
    // An appended row the Table already hides has no visible place to be moved to.
    if (item >= static_cast<int>(m_sortedItems.size()) && IsHidden(item)) {
        m_valid = false;
        return;
    }
    // The visible items that are the sorted ones take the sorted pair's move: the entries
    // from the item's old place to its new one.
    const bool shared = (m_visiblePositionOf.empty() && m_visibleItems.size() == m_sortedItems.size());
    const auto index = static_cast<std::size_t>(item);
    const int from = index < m_sortedPositionOf.size() ? m_sortedPositionOf[index]
                                                       : static_cast<int>(m_sortedItems.size());
    if (!MoveItem(m_sortedItems, m_sortedPositionOf, item) ||
        (!shared && !MoveItem(m_visibleItems, m_visiblePositionOf, item))) {
        m_valid = false;
        return;
    }
    if (shared) {
        const int to = m_sortedPositionOf[index];
        const auto first = static_cast<std::ptrdiff_t>(std::max(0, std::min(from, to)));
        const auto last = static_cast<std::ptrdiff_t>(std::max(from, to));
        m_visibleItems.resize(m_sortedItems.size());
        if (last >= static_cast<std::ptrdiff_t>(m_sortedItems.size())) {
            m_valid = false;
            return;
        }
        std::copy(m_sortedItems.begin() + first, m_sortedItems.begin() + last + 1,
                  m_visibleItems.begin() + first);
    }
    if (static_cast<int>(m_sortedItems.size()) != count) {
        m_valid = false;
        return;
    }
    // Whatever moved an item away from its own position ends the identity; a move that
    // restores it is left to the next rebuild to notice.
    if (m_identity && m_sortedPositionOf[static_cast<std::size_t>(item)] != item)
        m_identity = false;
    m_positionRangeStale = true;
}

bool CjeOrder::MoveItem(std::vector<std::int32_t>& order, std::vector<std::int32_t>& positionOf, int item) {
    // Any hidden row leaves the visible pair of different sizes: rebuild instead.
    if (order.size() != positionOf.size())
        return false;
    const auto size = static_cast<int>(order.size());
    if (item < 0 || item > size)
        return false;
    if (item == size) {
        order.push_back(item);
        positionOf.push_back(size);
    }
    const int n = static_cast<int>(order.size());
    const int i = positionOf[static_cast<std::size_t>(item)];
    if (i < 0 || i >= n || order[static_cast<std::size_t>(i)] != item)
        return false;

    const bool ascending = m_ascending;
    // Most steps leave the item where it is (a recording appends in time order): its
    // neighbours tell without a search.
    auto before = [&](int p) {
        return m_channel->CompareItems(order[static_cast<std::size_t>(p)], item, ascending) < 0;
    };
    if ((i == 0 || before(i - 1)) && (i == n - 1 || !before(i + 1)))
        return true;

    // The place among the other n - 1 entries: the first that sorts after the item by
    // the same comparison as a rebuild, so that both give the same order.
    auto at = [&](int j) { return order[static_cast<std::size_t>(j < i ? j : j + 1)]; };
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (m_channel->CompareItems(at(mid), item, ascending) > 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    const int h = lo;
    if (h > i) {
        for (int k = i; k < h; ++k) {
            order[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(k + 1)];
            positionOf[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
        }
    } else if (h < i) {
        for (int k = i; k > h; --k) {
            order[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(k - 1)];
            positionOf[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
        }
    }
    order[static_cast<std::size_t>(h)] = item;
    positionOf[static_cast<std::size_t>(item)] = h;
    return true;
}

void CjeOrder::RefreshPositionRange() {
    if (m_valid)
        UpdateOwnerPositionRange();
}

int CjeOrder::VisiblePositionOf(int item) const {
    if (m_implicit)
        return item >= 0 && item < m_count ? ImplicitPositionOf(item) : -1;
    const std::vector<std::int32_t>& positions =
        (m_visiblePositionOf.empty() && m_visibleItems.size() == m_sortedItems.size()) ? m_sortedPositionOf
                                                                                       : m_visiblePositionOf;
    if (item < 0 || static_cast<std::size_t>(item) >= positions.size())
        return -1;
    return positions[static_cast<std::size_t>(item)];
}

int CjeOrder::ItemAtPosition(int position) const {
    if (position < 0 || position >= GetVisibleCount())
        return -1;
    if (m_implicit)
        return ImplicitItemAt(position);
    return m_visibleItems[static_cast<std::size_t>(position)];
}

int CjeOrder::SortedItemAt(int position) const {
    if (position < 0 || position >= GetSortedCount())
        return -1;
    if (m_implicit)
        return ImplicitItemAt(position);
    return m_sortedItems[static_cast<std::size_t>(position)];
}

double CjeOrder::ValueAt(int position, CjeChannel* channel) const {
    if (!channel)
        return kMissingValue;
    return channel->GetValue(ItemAtPosition(position));
}

double CjeOrder::NormalisedValueAt(int position, CjeChannel* channel) const {
    const double v = ValueAt(position, channel);
    if (!channel || IsMissing(v))
        return v;
    double minimum = kMissingValue;
    double maximum = kMissingValue;
    channel->GetDisplayedRange(minimum, maximum);
    const double span = maximum - minimum;
    if (span == 0 || !std::isfinite(span))
        return 0.0;
    return (v - minimum) / span;
}

int CjeOrder::FirstReaching(double x) const {
    const int count = GetVisibleCount();
    if (!m_channel)
        return count;
    const bool ascending = m_ascending;
    const auto reaches = [x, ascending](double v) {
        return IsOrderedValue(v) && (ascending ? x <= v : x >= v);
    };
    const CjeValueReader values(m_channel);
    const std::int32_t* items = m_visibleItems.data();
    auto* real = dynamic_cast<CjeChannelReal*>(m_channel);
    // Every item with a value in its own order: a block of the store whose values all fall
    // short of x (or that holds none) has no position to stop at, and the first item that
    // reaches x has the first such position (an item without a value reaches nothing).
    if (real && count > 0 && (m_implicit || IsIdentity())) {
        constexpr int kBlock = static_cast<int>(CjeBlockExtremes::kBlock);
        const std::vector<CjeValueSpan>& spans = real->GetBlockExtremes();
        for (int start = 0; start < count; start += kBlock) {
            const std::size_t block = static_cast<std::size_t>(start / kBlock);
            if (block >= spans.size())
                break; // beyond the store every value is missing
            const CjeValueSpan& span = spans[block];
            if (!span.HasReal() || (ascending ? span.high < x : span.low > x))
                continue;
            const int end = std::min(start + kBlock, count);
            for (int i = start; i < end; ++i)
                if (reaches(values(i)))
                    return m_implicit ? ImplicitPositionOf(i) : i;
        }
        return count;
    }
    for (int i = 0; i < count; ++i)
        if (reaches(values(m_implicit ? ImplicitItemAt(i) : items[i])))
            return i;
    return count;
}

int CjeOrder::FindPosition(double x) const {
    const int count = GetVisibleCount();
    if (count == 0)
        return 0;
    CjeChannel* owner = m_channel;
    const int i = FirstReaching(x);
    if (i == count)
        return std::max(count - 1, 0);
    const double v = ValueAt(i, owner);
    if (i > 0) {
        const double u = ValueAt(i - 1, owner);
        if (IsOrderedValue(u) && std::fabs(u - x) <= std::fabs(v - x))
            return i - 1;
    }
    return i;
}

int CjeOrder::FindNormalised(double fraction) const {
    if (IsMissing(fraction))
        return FindPosition(fraction);
    double minimum = kMissingValue;
    double maximum = kMissingValue;
    if (m_channel)
        m_channel->GetDisplayedRange(minimum, maximum);
    return FindPosition(minimum + fraction * (maximum - minimum));
}

int CjeOrder::FindFirstAtOrAfter(double x) const {
    CjeChannel* owner = m_channel;
    const int count = GetVisibleCount();
    int lo = 0;
    int hi = count - 1;
    while (lo < hi - 2) {
        const int mid = lo + (hi - lo) / 2;
        const double c = ValueAt(mid, owner);
        const bool before = IsOrderedValue(c) && (m_ascending ? x > c : x < c);
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    while (lo < count) {
        const double v = ValueAt(lo, owner);
        if (!IsOrderedValue(v) || !(m_ascending ? x > v : x < v))
            break;
        ++lo;
    }
    return lo;
}

int CjeOrder::FindLastAtOrBefore(double x) const {
    CjeChannel* owner = m_channel;
    const int count = GetVisibleCount();
    int lo = 0;
    int hi = count - 1;
    while (lo < hi - 2) {
        const int mid = lo + (hi - lo) / 2;
        const double b = ValueAt(mid, owner);
        const bool within = IsOrderedValue(b) && (m_ascending ? x >= b : x <= b);
        if (within)
            lo = mid;
        else
            hi = mid - 1;
    }
    while (hi >= 0) {
        const double v = ValueAt(hi, owner);
        if (IsOrderedValue(v) && !(m_ascending ? x < v : x > v))
            break;
        --hi;
    }
    return hi;
}

CjeOrderPositions CjeOrder::GetPositionRange(const double* minimum, const double* maximum) const {
    CjeOrderPositions range;
    if (minimum && maximum) {
        range.min = FindFirstAtOrAfter(*minimum);
        range.max = FindLastAtOrBefore(*maximum);
    } else {
        range.min = 0;
        range.max = GetVisibleCount() - 1;
    }
    return range;
}

int CjeOrder::UpdatePositionRange(const double* minimum, const double* maximum) {
    m_positionRangeStale = false;
    m_positionRange = GetPositionRange(minimum, maximum);
    return m_positionRange.max;
}

bool CjeOrder::FindRange(double a, double b, int& first, int& last) const {
    const int count = GetVisibleCount();
    if (count == 0)
        return false;
    CjeChannel* owner = m_channel;
    int f = (first < 0 || first >= count) ? 0 : first;
    int l = (last < 0 || last >= count) ? count - 1 : last;
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    auto value = [&](int p) { return ValueAt(p, owner); };
    auto realAnd = [&](int p, auto test) {
        const double v = value(p);
        return IsOrderedValue(v) && test(v);
    };
    auto atMost = [](double bound) { return [bound](double v) { return v <= bound; }; };
    auto atLeast = [](double bound) { return [bound](double v) { return v >= bound; }; };
    if (m_ascending) {
        while (f > 0 && !realAnd(f, atMost(lo)))
            --f;
        while (f < count - 1 && !realAnd(f, atLeast(lo)))
            ++f;
        while (l < count - 1 && !realAnd(l, atLeast(hi)))
            ++l;
        while (l > 0 && !realAnd(l, atMost(hi)))
            --l;
    } else {
        while (f > 0 && !realAnd(f, atLeast(hi)))
            --f;
        while (f < count - 1 && !realAnd(f, atMost(hi)))
            ++f;
        while (l < count - 1 && !realAnd(l, atMost(lo)))
            ++l;
        while (l > 0 && !realAnd(l, atLeast(lo)))
            --l;
    }
    auto inside = [&](int p) {
        const double v = value(p);
        return IsOrderedValue(v) && v >= lo && v <= hi;
    };
    if (!inside(f) || !inside(l))
        return false;
    first = f;
    last = l;
    return true;
}

bool CjeOrder::FindNearestValid(CjeChannel* channel, int& item, double& value) const {
    const int count = GetVisibleCount();
    int p = VisiblePositionOf(item);
    if (p < 0) {
        p = FindPosition(OwnerValue(item));
        item = ItemAtPosition(p);
    }
    if (!channel)
        return false;
    for (int d = 0; d < count; ++d) {
        for (int position : {p + d, p - d}) {
            if (position < 0 || position >= count)
                continue;
            const double v = ValueAt(position, channel);
            if (IsOrderedValue(v)) {
                value = v;
                item = ItemAtPosition(position);
                return true;
            }
        }
    }
    return false;
}

int CjeOrder::ClampPosition(int position) const {
    const int count = GetVisibleCount();
    if (count == 0)
        return 0;
    return std::clamp(position, 0, count - 1);
}
