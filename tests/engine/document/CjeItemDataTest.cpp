/*
 * Checks CjeItemData, which holds flags for each item, a sort order over all items and a row order
 * of the visible ones. The row order follows the sort order and leaves out what the row filter or
 * a hidden flag excludes. Tests that write flags directly therefore call SetRowFilter or
 * RebuildRows before they look at the rows. Orders are compared as lists of item numbers counted
 * from 0, both after normal edits and after loading damaged archives.
 */
#include "engine/document/channels/CjeItemData.h"

#include "engine/document/parts/CjeTableColumn.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>

namespace cje_item_data_test {

namespace {

using Items = std::vector<std::int32_t>;

// A channel whose values are given by item; `m` is the missing value.
constexpr double m = -999999.0;
// A second mark, which sorts to the end together with `m`. The two differ by only 0.9.
constexpr double f = -999999.9;

void Fill(TestChannel& channel, std::initializer_list<double> values) {
    int item = 0;
    for (double v : values)
        channel.m_values[item++] = v;
}

// Returns the same object, so that a call to Sort can follow in one expression.
CjeItemData& WithItems(CjeItemData& data, int n) {
    data.SetItemCount(n);
    return data;
}

// Two 16-bit numbers and the name without its closing zero: "CjeTableOrder" in version 1 starts
// with 1 and 13.
void WriteHeader(CxxArchive& ar, const char* name, int version) {
    ar.WriteUInt16(static_cast<std::uint16_t>(version));
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.WriteOrFail(name, 1, std::strlen(name));
}

} // namespace

TEST(CjeItemData, SortingPutsMissingValuesLastBothWaysWithTiesByItem) {
    TestChannel channel;
    Fill(channel, {3, m, 1, 3, f, 1});
    CjeItemData data;
    WithItems(data, 6).Sort(&channel, true);
    // The ones are items 2 and 5, the threes items 0 and 3, the marks items 1 and 4. Turning the
    // direction swaps only the two value groups: ties still run by rising item number, and the
    // marks stay last.
    EXPECT_EQ(data.sortOrder.entries, Items({2, 5, 0, 3, 1, 4}));
    EXPECT_EQ(data.rowOrder.entries, data.sortOrder.entries);
    data.Sort(&channel, false);
    EXPECT_EQ(data.sortOrder.entries, Items({0, 3, 2, 5, 1, 4}));
    EXPECT_EQ(data.sortChannel, &channel);
    EXPECT_FALSE(data.ascending);
    EXPECT_TRUE(data.UsesChannel(&channel));
    data.ForgetChannel(&channel);
    EXPECT_EQ(data.sortChannel, nullptr);
}

TEST(CjeItemData, SortingManyItemsGivesTheOneTotalOrder) {
    // Any sort must give what the comparison's total order says; a sort handed the raw
    // comparison could also meet an item against itself, which this would expose. NaNs go
    // with the marks: compared as ties with every value they would leave no order to sort by.
    TestChannel channel;
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        // About a fifth of the items become marks and a tenth NaN. The remaining 1400 or so share
        // 50 values, which makes ties frequent.
        const unsigned r = random() % 10;
        channel.m_values[i] = r < 2 ? m : r == 2 ? std::nan("") : static_cast<double>(random() % 50);
    }
    CjeItemData data;
    WithItems(data, n).Sort(&channel, true);
    // ASSERT, because the loop below reads n entries and uses them as item numbers.
    ASSERT_TRUE(data.sortOrder.IsPermutation(n));
    // The comparison has to be strictly below 0 for each pair of neighbours. A 0 would mean a tie
    // that the item number did not settle.
    for (int i = 1; i < n; ++i)
        EXPECT_LT(channel.CompareItems(data.sortOrder.entries[i - 1], data.sortOrder.entries[i], true), 0)
            << i;
    // ... which is the values rising, ties by item, and then the marks and NaNs by item.
    Items want(static_cast<std::size_t>(n));
    // Starting from the item order matters: stable_sort keeps equal elements in place, which
    // yields ties and marks by item.
    std::iota(want.begin(), want.end(), 0);
    const auto last = [&](int item) {
        return channel.m_values[item] == m || std::isnan(channel.m_values[item]);
    };
    std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
        // An item that goes last comes after one that does not, and two such items count as equal.
        // Comparing a NaN with < would not give a consistent order.
        if (last(a) || last(b))
            return !last(a) && last(b);
        return channel.m_values[a] < channel.m_values[b];
    });
    EXPECT_EQ(data.sortOrder.entries, want);
}

TEST(CjeItemData, RowFiltersFollowTheMarks) {
    CjeItemData data;
    WithItems(data, 4);
    // Filter 1 shows the marked rows, 2 the unmarked ones and 0 all of them.
    data.SetRowFilter(1);
    EXPECT_EQ(data.RowCount(), 0) << "only marked rows, and none is marked";
    data.items.items[1].Set(CjeTableItem::kMarked, true);
    data.items.items[3].Set(CjeTableItem::kMarked, true);
    // The marks were written straight into the items, so the filter is set again to rebuild the
    // rows.
    data.SetRowFilter(1);
    EXPECT_EQ(data.rowOrder.entries, Items({1, 3}));
    data.SetRowFilter(2);
    EXPECT_EQ(data.rowOrder.entries, Items({0, 2}));
    EXPECT_EQ(data.items.FindLastMarked(), 3);
    data.SetRowFilter(0);
    EXPECT_EQ(data.RowCount(), 4);
    // A filter the Table does not know changes no flag.
    data.SetRowFilter(2);
    // The number 7 is remembered, but the rows stay as filter 2 left them, items 0 and 2.
    data.SetRowFilter(7);
    EXPECT_EQ(data.RowCount(), 2);
    EXPECT_EQ(data.rowFilter, 7);
}

TEST(CjeItemData, RemovingItemsKeepsTheRowsRelativeOrder) {
    TestChannel channel;
    Fill(channel, {5, 1, 4, 2, 3});
    CjeItemData data;
    WithItems(data, 5).Sort(&channel, true); // 1, 3, 4, 2, 0
    data.items.items[4].Set(CjeTableItem::kHidden, true);
    data.RebuildRows();
    data.RemoveFirst(2); // items 2, 3, 4 become 0, 1, 2
    // The order 1, 3, 4, 2, 0 loses items 0 and 1, which leaves 3, 4, 2. Each number then drops by
    // 2.
    EXPECT_EQ(data.sortOrder.entries, Items({1, 2, 0}));
    EXPECT_EQ(data.rowOrder.entries, Items({1, 0})) << "the hidden item moved down with its flags";
    data.RemoveItem(1);
    // Without item 1 the order 1, 2, 0 becomes 2, 0, and the item above the gap moves down by one.
    EXPECT_EQ(data.sortOrder.entries, Items({1, 0}));
    EXPECT_EQ(data.GetItemCount(), 2);
    // Out of range: nothing happens.
    data.RemoveFirst(3);
    data.RemoveFirst(-1);
    data.RemoveItem(2);
    EXPECT_EQ(data.sortOrder.entries, Items({1, 0}));
}

TEST(CjeItemData, TheItemCountCutsAndRegrowsTheOrder) {
    TestChannel channel;
    Fill(channel, {5, 1, 4, 2, 3});
    CjeItemData data;
    WithItems(data, 5).Sort(&channel, true); // 1, 3, 4, 2, 0
    data.items.items[4].Set(CjeTableItem::kMarked, true);
    data.SetItemCount(3);
    // Cutting to three items strikes 3 and 4 out of 1, 3, 4, 2, 0 and keeps the rest in sequence.
    EXPECT_EQ(data.sortOrder.entries, Items({1, 2, 0}));
    data.SetItemCount(5);
    // Regrown items go to the end by number. They are not sorted in by value until the next Sort.
    EXPECT_EQ(data.sortOrder.entries, Items({1, 2, 0, 3, 4}));
    EXPECT_EQ(data.items.FindLastMarked(), -1) << "a regrown item starts without flags";
    data.Sort(&channel, true);
    data.items.items[4].Set(CjeTableItem::kHidden, true);
    data.ClearFrom(3);
    // ClearFrom keeps the count at five. Items 3 and 4 lose their sorted places and move to the
    // end, and item 4 also loses its hidden flag, so all five rows show.
    EXPECT_EQ(data.sortOrder.entries, Items({1, 2, 0, 3, 4}));
    EXPECT_EQ(data.RowCount(), 5);
    data.Clear();
    EXPECT_EQ(data.GetItemCount(), 0);
    EXPECT_EQ(data.RowCount(), 0);
}

TEST(CjeItemData, SearchFindsTextInTheSelectedColumns) {
    FactoryDoubles factory;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto* a = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    auto* b = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    // Without decimals the cells read as whole numbers, and the search works on that text.
    a->m_decimals = b->m_decimals = 0;
    Fill(*a, {10, 25, m});
    Fill(*b, {7, 8, 125});
    a->SetItemCount(3);
    b->SetItemCount(3);
    CjeTableColumns columns;
    columns.Rebuild(doc.GetSys()->GetChannels());
    ASSERT_EQ(columns.Count(), 2);
    CjeItemData data;
    WithItems(data, 3);
    // Item 1 matches through the 25 in the first channel, item 2 through the 125 in the second, so
    // a part of a cell is enough.
    EXPECT_TRUE(data.Find(columns, u"25"));
    EXPECT_EQ(data.searchText, u"25");
    EXPECT_TRUE(data.items.items[1].Has(CjeTableItem::kFound));
    EXPECT_TRUE(data.items.items[2].Has(CjeTableItem::kFound));
    // With a column selected only that column counts.
    b->GetTableColumn().SetSelected(true);
    EXPECT_EQ(columns.CountSelected(), 1);
    EXPECT_EQ(columns.FindFirstFlagged(), 1);
    // Only the 125 of item 2 is left to match. The found flag of item 1 must go, so a search also
    // clears the results of the one before.
    EXPECT_TRUE(data.Find(columns, u"25"));
    EXPECT_FALSE(data.items.items[1].Has(CjeTableItem::kFound));
    // A missing value shows as an empty cell: "no data" is not searched.
    b->GetTableColumn().SetSelected(false);
    EXPECT_FALSE(data.Find(columns, u"no"));
    // The empty text is in every cell.
    EXPECT_TRUE(data.Find(columns, u""));
    data.items.MarkFound();
    // The empty search found all three items, and MarkFound turned the found flags into marks.
    EXPECT_EQ(data.items.FindLastMarked(), 2);
    data.SetRowFilter(1);
    EXPECT_EQ(data.RowCount(), 3);
    CjeTableColumns none;
    // Without columns there is no cell at all, so not even the empty text is found.
    EXPECT_FALSE(data.Find(none, u""));
}

TEST(CjeItemData, ALoadedTableKeepsNoMarksAndRepairsItsOrder) {
    CjeItemData data;
    WithItems(data, 3);
    TestChannel channel;
    Fill(channel, {3, 2, 1});
    data.Sort(&channel, true);
    // Item 0 is hidden when the table is stored, so its rows are shorter than its sort order.
    // After loading, the flags are gone and all three rows have to be back.
    data.items.items[0].flags = CjeTableItem::kMarked | CjeTableItem::kHidden | CjeTableItem::kFound;
    data.RebuildRows();
    data.searchText = u"x";
    // With no sort channel set, the archives need no channel registered.
    data.sortChannel = nullptr;
    VectorArchive out(true);
    data.Serialize(out);
    VectorArchive in(out.bytes);
    CjeItemData read;
    read.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(read.items.items[0].flags, 0);
    EXPECT_EQ(read.sortOrder.entries, Items({2, 1, 0}));
    EXPECT_EQ(read.rowOrder.entries, Items({2, 1, 0}));
    EXPECT_EQ(read.searchText, u"x");
}

TEST(CjeItemData, HostileCountsAndOrdersAreRefusedOrRepaired) {
    // A sort order naming item 99 of 3, or one item twice, becomes the identity.
    for (Items stored : {Items{0, 99, 2}, Items{1, 1, 0}, Items{0, 1}}) {
        VectorArchive out(true);
        CjeItemData data;
        WithItems(data, 3);
        // Written past Sort, straight into the entries. The third list is valid in itself but has
        // two entries for three items, which also counts as damaged.
        data.sortOrder.entries.assign(stored.begin(), stored.end());
        data.rowOrder.entries.assign(stored.begin(), stored.end());
        data.Serialize(out);
        VectorArchive in(out.bytes);
        CjeItemData read;
        read.Serialize(in);
        EXPECT_EQ(read.sortOrder.entries, Items({0, 1, 2}));
        EXPECT_EQ(read.rowOrder.entries, Items({0, 1, 2}));
    }
    // Counts that are negative or beyond the bytes left fail before anything is allocated;
    // a capacity is only a hint.
    struct Case {
        std::int32_t capacity, count;
        bool ok;
    };
    // Two numbers follow the counts, so a count of 2 fits, while 3 would need 12 bytes where 8 are
    // left. With the count at 2, even the extreme capacities load the order 1, 0.
    const Case cases[] = {
        {INT_MIN, 2, true}, {INT_MAX, 2, true}, {2, -1, false}, {2, INT_MAX, false}, {2, 3, false}};
    for (const Case& c : cases) {
        VectorArchive out(true);
        WriteHeader(out, "CjeTableOrder", 1);
        out.WriteInt32(c.capacity);
        out.WriteInt32(c.count);
        out.WriteInt32(1);
        out.WriteInt32(0);
        VectorArchive in(out.bytes);
        CjeTableOrder order;
        if (c.ok) {
            order.Serialize(in);
            EXPECT_EQ(order.entries, Items({1, 0}));
        } else {
            EXPECT_THROW(order.Serialize(in), ArchiveRaised) << c.count;
        }
    }
    VectorArchive out(true);
    WriteHeader(out, "CjeTableItems", 1);
    out.WriteInt32(INT_MIN);
    out.WriteInt32(INT_MAX);
    VectorArchive in(out.bytes);
    CjeTableItems items;
    // The item list needs the same guard: its count is INT_MAX, and no bytes follow it.
    EXPECT_THROW(items.Serialize(in), ArchiveRaised);
}

TEST(CjeItemData, StepFromKeepsTheCursorWithinTheVisiblePositions) {
    TestChannel channel;
    // Each value equals its item number, so in the rising order position and item number coincide.
    Fill(channel, {0, 1, 2, 3, 4, 5});
    channel.SetItemCount(6);
    CjeOrder& order = channel.GetValidOrder();
    CjeItemData data;
    WithItems(data, 6);
    // The arguments are the current item, the order, the first and last visible position and the
    // step. Both bounds are inclusive: with 0 to 2, item 4 ends at position 2. Item 9 is not among
    // the six rows and comes back unchanged, while bounds 7 to 9 lie beyond positions 0 to 5 and
    // give -1.
    EXPECT_EQ(data.StepFrom(3, order, 0, 5, 1), 3);
    EXPECT_EQ(data.StepFrom(4, order, 0, 2, 1), 2) << "clamped into the bounds";
    EXPECT_EQ(data.StepFrom(0, order, 2, 5, 1), 0) << "the first row gives the item itself";
    EXPECT_EQ(data.StepFrom(9, order, 0, 5, 1), 9) << "not a row";
    EXPECT_EQ(data.StepFrom(4, order, 7, 9, -1), -1) << "bounds beyond the order";
}

} // namespace cje_item_data_test
