// A channel's items sorted by its values, so that graphs, the Table, the cursors and the
// analysis can treat the channel as an x axis. An item indexes the channel's values; a
// position indexes the visible order (the sorted items without the rows the Table hides).
// The order is derived data: rebuilt on demand, kept up to date item by item while items
// are appended or changed, and only a reserved count is stored. An order whose items with a
// value stand in their own order, followed by the others in theirs, and none hidden (a time
// that only grows, perhaps with gaps where a logger dropped readings) is kept as a count and
// the runs of items without a value: the arrays are built the first time an item moves or a
// row is hidden.
#pragma once

#include "engine/document/parts/CjeDocRoot.h"

#include <cstdint>
#include <vector>

class CjeChannel;

// First and last visible positions; both -1 until set.
struct CjeOrderPositions {
    std::int32_t min = -1;
    std::int32_t max = -1;
};

class CjeOrder : public CjeChRoot {
public:
    CjeOrder() = default;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    // Sorts every item of the owner afresh; valid afterwards. Readers call it only when
    // the order is not valid.
    void Rebuild();
    void Invalidate() {
        SettlePositionRange();
        m_valid = false;
    }
    void Clear();
    void Reserve(int count);
    // One item's value was set or the item was appended: moves it to its place with a
    // binary search. When that cannot be done (hidden rows, items skipped) the order
    // becomes invalid and the next reader rebuilds it.
    void Refresh(int item);
    void RefreshPositionRange();

    bool IsValid() const { return m_valid; }
    bool IsAscending() const { return m_ascending; }
    // Position and item are one: the items stand in their own places and the Table hides
    // none of them. A hidden row moves every visible item after it to an earlier position.
    bool IsIdentity() const {
        return m_implicit ? GapsOnlyAtEnd() : m_identity && m_visibleItems.size() == m_sortedItems.size();
    }
    // True while the order is held as a count alone: every item in its own place.
    bool IsImplicit() const { return m_implicit && m_gaps.empty(); }
    // True while the order is held as a count and its gaps, without arrays.
    bool HoldsNoArrays() const { return m_implicit; }
    // The sorted order is the items whose value has a place (no mark, no NaN) in their own
    // order, followed by the others in theirs: a recorded time with gaps. Known from the
    // last rebuild; a step that moved items leaves it false until the next one.
    bool IsValuedInItemOrder() const { return m_valuedInItemOrder; }
    int GetVisibleCount() const { return m_implicit ? m_count : static_cast<int>(m_visibleItems.size()); }
    int GetSortedCount() const { return m_implicit ? m_count : static_cast<int>(m_sortedItems.size()); }
    // Copies, for checks and small orders; walks over many items go by ItemAtPosition.
    std::vector<std::int32_t> GetSortedItems() const;
    std::vector<std::int32_t> GetVisibleItems() const;
    // The visible items in place; null while the order is held without arrays.
    const std::int32_t* VisibleItemsData() const { return m_implicit ? nullptr : m_visibleItems.data(); }
    // Worked out when read after items were appended or moved: a recording appends far more
    // items than anything reads the range.
    const CjeOrderPositions& GetPositionRangeStored() const {
        SettlePositionRange();
        return m_positionRange;
    }
    // The visible position of an item, -1 when hidden or outside.
    int VisiblePositionOf(int item) const;

    int ItemAtPosition(int position) const;
    int SortedItemAt(int position) const;
    double ValueAt(int position, CjeChannel* channel) const;
    // ValueAt mapped to 0..1 through the channel's displayed range; sentinels pass, and a
    // range without width maps to its start.
    double NormalisedValueAt(int position, CjeChannel* channel) const;
    int FindPosition(double x) const;
    int FindNormalised(double fraction) const;
    int FindFirstAtOrAfter(double x) const;
    int FindLastAtOrBefore(double x) const;
    // The positions whose values lie in the range (minimum first in the order's
    // direction); without a range the whole visible order.
    CjeOrderPositions GetPositionRange(const double* minimum, const double* maximum) const;
    int UpdatePositionRange(const double* minimum, const double* maximum);
    // Narrows the two positions (starting hints) to the first and last positions whose
    // values lie between a and b; false, and both unchanged, when there are none.
    bool FindRange(double a, double b, int& first, int& last) const;
    // From the item, the nearest item in this order at which the channel has a real value;
    // the later position wins at equal distance.
    bool FindNearestValid(CjeChannel* channel, int& item, double& value) const;
    int ClampPosition(int position) const;

private:
    bool MoveItem(std::vector<std::int32_t>& order, std::vector<std::int32_t>& positionOf, int item);
    double OwnerValue(int item) const;
    // The first visible position whose owner value is real and not short of x in the
    // order's direction; the visible count when there is none.
    int FirstReaching(double x) const;
    bool IsHidden(int item) const;
    void UpdateOwnerPositionRange();
    // The range of the owner's displayed values, when an item refresh left it to be worked out.
    void SettlePositionRange() const;
    // Turns the order held without arrays into arrays, for the steps that move or hide items.
    void Materialize();
    // The order over count items held without arrays: the items with a value in their own
    // order, then those of the gaps (already in m_gaps) in theirs.
    void SetImplicit(int count);
    // The four arrays get the room last asked for (or give back what lies beyond it).
    void TakeRoom();
    // Refresh of an item while the order is held without arrays; false when the arrays are
    // needed.
    bool RefreshImplicit(int item, int count);

    // A run of items without a place by value (a mark or NaN) in an order held without
    // arrays: items start .. start + length - 1, after `before` such items of earlier runs.
    // Runs never touch, so every run but a first one at item 0 has a valued item before it.
    struct Gap {
        std::int32_t start;
        std::int32_t length;
        std::int32_t before;
    };
    int ValuedCount() const { return m_count - m_gapItems; }
    bool GapsOnlyAtEnd() const {
        return m_gaps.empty() || (m_gaps.size() == 1 && m_gaps[0].start + m_gaps[0].length == m_count);
    }
    void AddGapItem(int item);
    void DropGaps();
    // The last run whose key (rising from run to run) is at most x; -1 when there is none.
    // Walks over the positions one after another find it next to the last one found.
    template <class KeyOf>
    int LastGapAtOrBefore(int x, KeyOf key) const;
    int ImplicitItemAt(int position) const;
    int ImplicitPositionOf(int item) const;

    std::vector<std::int32_t> m_visibleItems;
    std::vector<std::int32_t> m_sortedItems;
    std::vector<std::int32_t> m_sortedPositionOf;
    std::vector<std::int32_t> m_visiblePositionOf;
    bool m_ascending = true;
    mutable CjeOrderPositions m_positionRange;
    mutable bool m_positionRangeStale = false;
    bool m_identity = false;
    bool m_valid = false;
    bool m_implicit = false;
    bool m_valuedInItemOrder = false;
    int m_count = 0; // items in the order held without arrays
    int m_room = 0;  // the last room asked for, stored while no arrays hold it
    std::vector<Gap> m_gaps;
    int m_gapItems = 0; // the items of m_gaps
    mutable int m_gapHint = 0;
};
