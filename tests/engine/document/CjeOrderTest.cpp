#include "engine/document/channels/CjeOrder.h"

#include "engine/document/channels/CjeChannelReal.h"
#include "tests/engine/document/ChannelArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace cje_order_test {

namespace {

constexpr double m = -999999.0;
constexpr double f = -999999.9;

// A real channel whose items hold the values.
void Fill(CjeChannelReal& channel, const std::vector<double>& values) {
    const int n = static_cast<int>(values.size());
    channel.ClearItems();
    channel.Truncate(n);
    for (int i = 0; i < n; ++i)
        channel.SetValue(i, values[static_cast<std::size_t>(i)]);
    channel.SetItemCount(n);
    channel.ResetOrder();
}

TEST(CjeOrder, AnEmptyChannelAnswersEveryLookUp) {
    CjeChannelReal channel;
    CjeOrder& order = channel.GetValidOrder();
    EXPECT_TRUE(order.IsValid());
    EXPECT_EQ(order.FindPosition(3), 0);
    EXPECT_EQ(order.FindFirstAtOrAfter(3), 0);
    EXPECT_EQ(order.FindLastAtOrBefore(3), -1);
    int first = 4, last = 5;
    EXPECT_FALSE(order.FindRange(0, 10, first, last));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 5);
    int item = 2;
    double value = 1;
    EXPECT_FALSE(order.FindNearestValid(&channel, item, value));
    EXPECT_EQ(order.ClampPosition(7), 0);
    EXPECT_EQ(order.ItemAtPosition(0), -1);
    EXPECT_EQ(order.ValueAt(0, &channel), m);
}

TEST(CjeOrder, SortsByValueWithSentinelsLastAndTiesByItem) {
    CjeChannelReal channel;
    Fill(channel, {3, m, 1, 3, f, 2, m});
    CjeOrder& order = channel.GetValidOrder();
    EXPECT_EQ(order.GetSortedItems(), (std::vector<std::int32_t>{2, 5, 0, 3, 1, 4, 6}));
    EXPECT_EQ(order.GetVisibleItems(), order.GetSortedItems());
    EXPECT_FALSE(order.IsIdentity());
    EXPECT_EQ(order.VisiblePositionOf(3), 3);
    EXPECT_EQ(order.SortedItemAt(6), 6);
    EXPECT_EQ(order.SortedItemAt(7), -1);

    Fill(channel, {1, 2, 2, m});
    EXPECT_TRUE(channel.GetValidOrder().IsIdentity());
}

// Values already in order are taken as they stand; the order is the one a sort by value,
// marks and NaNs last and ties by item, gives, whether the values rise, fall, tie, or end in
// a mark or hold a NaN.
TEST(CjeOrder, ValuesAlreadyInOrderGiveTheSortedOrder) {
    const std::vector<std::vector<double>> cases = {{1, 2, 2, 5}, {5, 3, 3, 1}, {1, 2, m},
                                                    {2, 1, 3},    {1, 1, 1},    {1, 2, std::nan(""), 4},
                                                    {7},          {4, 4, 2, 9}};
    for (const auto& values : cases) {
        CjeChannelReal channel;
        Fill(channel, values);
        CjeOrder& order = channel.GetValidOrder();
        // Worked out here: the direction from the displayed range, then a stable sort.
        double lo = 0, hi = 0;
        channel.GetDisplayedRange(lo, hi);
        const bool ascending = hi - lo >= 0;
        std::vector<std::int32_t> want(values.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            want[i] = static_cast<std::int32_t>(i);
        std::stable_sort(want.begin(), want.end(), [&](std::int32_t a, std::int32_t b) {
            const double va = values[static_cast<std::size_t>(a)], vb = values[static_cast<std::size_t>(b)];
            const bool sa = va == m || va == f || std::isnan(va), sb = vb == m || vb == f || std::isnan(vb);
            if (sa != sb)
                return sb;
            return !sa && (ascending ? va < vb : va > vb);
        });
        EXPECT_EQ(order.GetSortedItems(), want) << values.size() << " first " << values[0];
    }
}

// The order by value worked out here: values with a place by value in the direction, ties
// by item, then the marks and NaNs by item.
std::vector<std::int32_t> SortedByHand(const std::vector<double>& values, bool ascending) {
    std::vector<std::int32_t> items(values.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = static_cast<std::int32_t>(i);
    const auto unordered = [](double v) { return v == m || v == f || v != v; };
    std::stable_sort(items.begin(), items.end(), [&](std::int32_t a, std::int32_t b) {
        const double va = values[static_cast<std::size_t>(a)], vb = values[static_cast<std::size_t>(b)];
        if (unordered(va) || unordered(vb))
            return !unordered(va) && unordered(vb);
        return ascending ? va < vb : va > vb;
    });
    return items;
}

// Whatever the values hold (marks, NaNs, infinities, ties, a time with gaps, values out of
// order in either direction, a million items whose time has gaps), the order is the one a
// sort by value gives, and it tells whether that is the items with a value as they stand
// followed by the others. Worked out by a sort that meets NaNs, these orders used to depend
// on where the NaNs stood.
TEST(CjeOrder, TheOrderIsTheSortByValueWhateverTheValuesHold) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    std::vector<std::vector<double>> cases = {
        {1, nan, 2, m, 3, f},   {3, nan, 1, m, 2},          {nan, 5, 4, nan, 4, f, 9}, {inf, 1, -inf, nan, 1},
        {m, 1, 2, 2, nan},      {5, m, 3, nan, 3, 1},       {nan, nan, 2, 1},          {m, f, nan},
        {-0.0, 0.0, nan, -0.0}, {inf, inf, nan, -inf, -inf}};
    std::mt19937 random(23);
    std::vector<double> mixed(5000);
    for (double& v : mixed) {
        const unsigned r = random() % 20;
        v = r == 0 ? nan : r == 1 ? m : r == 2 ? inf : static_cast<double>(random() % 40);
    }
    cases.push_back(mixed);
    // A recorded time with runs of missing times, as long as a recording gets.
    std::vector<double> gapped(1000000);
    for (std::size_t i = 0; i < gapped.size(); ++i)
        gapped[i] = i % 1000 >= 990 ? (i % 2 ? m : nan) : static_cast<double>(i) * 0.001;
    cases.push_back(gapped);
    for (const auto& values : cases) {
        CjeChannelReal channel;
        Fill(channel, values);
        const CjeOrder& order = channel.GetValidOrder();
        double lo = 0, hi = 0;
        channel.GetDisplayedRange(lo, hi);
        const std::vector<std::int32_t> want = SortedByHand(values, hi - lo >= 0);
        ASSERT_EQ(order.GetSortedItems(), want) << values.size() << " first " << values[0];
        // As they stand: the items with a value in their own order, then the others in theirs.
        std::vector<std::int32_t> valued, others;
        for (std::int32_t item : want) {
            const double v = values[static_cast<std::size_t>(item)];
            (v == m || v == f || std::isnan(v) ? others : valued).push_back(item);
        }
        EXPECT_EQ(order.IsValuedInItemOrder(), std::is_sorted(valued.begin(), valued.end()) &&
                                                   std::is_sorted(others.begin(), others.end()))
            << values.size() << " first " << values[0];
        // The Table sorts by the same comparison.
        if (values.size() > 5000)
            continue;
        for (std::size_t i = 1; i < want.size(); ++i)
            EXPECT_LT(channel.CompareItems(want[i - 1], want[i], hi - lo >= 0), 0) << i;
    }
}

// A time whose valued items stand in their own order, with gaps of items without a value,
// is held without arrays; every look-up answers as the same order held in arrays does (made
// so by a refresh of an item of a gap), and its items and positions are those of a sort by
// hand. The long recording's gaps straddle the store's blocks, which the searches pass over.
TEST(CjeOrder, AnOrderWithGapsAnswersAsItsArraysDo) {
    const double nan = std::nan("");
    std::vector<double> recording(3000);
    for (std::size_t i = 0; i < recording.size(); ++i)
        recording[i] = i < 10 || (i % 300 >= 250 && i % 300 < 263) || i > 2990 ? (i % 3 ? m : nan) : i * 0.5;
    const struct Case {
        const char* what;
        std::vector<double> values;
        bool falling = false; // drawn from high to low
    } cases[] = {
        {"gap at the start", {m, m, 1, 2, 3}},
        {"gap at the end", {1, 2, 3, m, f}},
        {"gaps in runs, ties", {1, m, m, 2, 2, nan, m, 4, 4, m}},
        {"no item with a value", {m, nan, f, m}},
        {"falling between gaps", {9, m, 7, 7, nan, 1}, true},
        {"long recording", recording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.values.size());
        CjeChannelReal channel, slow;
        for (CjeChannelReal* each : {&channel, &slow}) {
            if (c.falling)
                each->GetScale().SetRange(CjeMinMaxReal(10, 0));
            Fill(*each, c.values);
        }
        const CjeOrder& order = channel.GetValidOrder();
        ASSERT_TRUE(order.HoldsNoArrays());
        const auto gap = std::find_if(c.values.begin(), c.values.end(),
                                      [](double v) { return v == m || v == f || v != v; });
        slow.GetValidOrder().Refresh(static_cast<int>(gap - c.values.begin()));
        const CjeOrder& arrays = slow.GetValidOrder();
        ASSERT_FALSE(arrays.HoldsNoArrays());

        double lo = 0, hi = 0;
        channel.GetDisplayedRange(lo, hi);
        const std::vector<std::int32_t> want = SortedByHand(c.values, hi - lo >= 0);
        EXPECT_EQ(order.GetSortedItems(), want);
        EXPECT_EQ(order.GetVisibleItems(), want);
        EXPECT_EQ(arrays.GetSortedItems(), want);
        EXPECT_TRUE(order.IsValuedInItemOrder());
        EXPECT_EQ(order.IsIdentity(), arrays.IsIdentity());
        // Walked both ways, and jumping, so that no look-up leans on the one before.
        std::vector<int> positions;
        for (int p = -1; p <= n; ++p)
            positions.push_back(p);
        for (int p = n; p >= -1; --p)
            positions.push_back(p);
        for (int k = 0; k <= n; ++k)
            positions.push_back(static_cast<int>((k * 7919L) % (n + 1)));
        for (int p : positions) {
            const bool in = p >= 0 && p < n;
            ASSERT_EQ(order.ItemAtPosition(p), in ? want[static_cast<std::size_t>(p)] : -1) << p;
            ASSERT_EQ(order.SortedItemAt(p), order.ItemAtPosition(p)) << p;
            ASSERT_EQ(order.VisiblePositionOf(p), arrays.VisiblePositionOf(p)) << p;
        }
        // Every value, the points between them and beyond both ends.
        std::vector<double> probes = {-1e9, 1e9, m};
        for (double v : c.values)
            if (v == v && v != m && v != f)
                probes.insert(probes.end(), {v, v - 0.25, v + 0.25});
        for (double x : probes) {
            ASSERT_EQ(order.FindPosition(x), arrays.FindPosition(x)) << x;
            ASSERT_EQ(order.FindFirstAtOrAfter(x), arrays.FindFirstAtOrAfter(x)) << x;
            ASSERT_EQ(order.FindLastAtOrBefore(x), arrays.FindLastAtOrBefore(x)) << x;
            int first = -1, last = -1, firstArrays = -1, lastArrays = -1;
            ASSERT_EQ(order.FindRange(x, x + 3, first, last),
                      arrays.FindRange(x, x + 3, firstArrays, lastArrays));
            ASSERT_EQ(first, firstArrays) << x;
            ASSERT_EQ(last, lastArrays) << x;
        }
        EXPECT_EQ(order.GetPositionRangeStored().min, arrays.GetPositionRangeStored().min);
        EXPECT_EQ(order.GetPositionRangeStored().max, arrays.GetPositionRangeStored().max);
        for (int item = 0; item < n; item += std::max(1, n / 50)) {
            int a = item, b = item;
            double va = 0, vb = 0;
            ASSERT_EQ(order.FindNearestValid(&channel, a, va), arrays.FindNearestValid(&channel, b, vb));
            EXPECT_EQ(a, b);
            EXPECT_EQ(va, vb);
        }
    }
}

TEST(CjeOrder, FindPositionTakesTheNearestAndTheEarlierOnATie) {
    CjeChannelReal channel;
    Fill(channel, {20, 0, 10, m});
    CjeOrder& order = channel.GetValidOrder();
    struct Case {
        double x;
        int position;
    } cases[] = {{5, 0},
                 {6, 1},
                 {15, 1},
                 {-5, 0},
                 {10, 1},
                 {m, 0},
                 // beyond every value: the last position, sentinels included
                 {25, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(order.FindPosition(c.x), c.position) << c.x;
}

TEST(CjeOrder, NormalisedValuesFollowTheDisplayedRange) {
    CjeChannelReal channel;
    Fill(channel, {20, 0, 10, m});
    CjeOrder& order = channel.GetValidOrder();
    channel.GetScale().SetRange(CjeMinMaxReal(0, 40));
    EXPECT_EQ(order.NormalisedValueAt(1, &channel), 0.25);
    EXPECT_EQ(order.NormalisedValueAt(3, &channel), m) << "a sentinel passes";
    EXPECT_EQ(order.NormalisedValueAt(9, &channel), m) << "outside the order";
    EXPECT_EQ(order.FindNormalised(0.3), 1) << "12 is nearest to 10";
    EXPECT_EQ(order.FindNormalised(m), 0);
    channel.GetScale().SetRange(CjeMinMaxReal(5, 5));
    EXPECT_EQ(order.NormalisedValueAt(2, &channel), 0) << "a range without width maps to its start";
}

// The binary searches against a plain scan, over every kind of position the values give. A
// NaN has no place among the values, as a mark has none: the last position at or before a
// value used to be a NaN's at the order's end.
TEST(CjeOrder, StretchEndsMatchAPlainScan) {
    std::vector<double> pairs;
    for (int i = 0; i < 37; ++i)
        pairs.push_back((i * 7) % 37 / 2); // pairs of equal values
    pairs.insert(pairs.end(), {m, f, std::nan("")});
    for (const std::vector<double>& values : {pairs, {0.0, 1.0, std::nan("")}, {std::nan(""), m}}) {
        CjeChannelReal channel;
        Fill(channel, values);
        CjeOrder& order = channel.GetValidOrder();
        const int count = order.GetVisibleCount();
        const auto placed = [&](int p) {
            const double v = order.ValueAt(p, &channel);
            return v != m && v != f && v == v;
        };
        for (double x = -2; x <= 20; x += 0.5) {
            int first = 0;
            while (first < count && placed(first) && order.ValueAt(first, &channel) < x)
                ++first;
            int last = count - 1;
            while (last >= 0 && (!placed(last) || order.ValueAt(last, &channel) > x))
                --last;
            EXPECT_EQ(order.FindFirstAtOrAfter(x), first) << count << " items, " << x;
            EXPECT_EQ(order.FindLastAtOrBefore(x), last) << count << " items, " << x;
        }
    }
}

TEST(CjeOrder, FindRangeNarrowsFromItsHints) {
    CjeChannelReal channel;
    Fill(channel, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, m});
    CjeOrder& order = channel.GetValidOrder();
    struct Case {
        const char* what;
        double a, b;
        int first, last; // hints in, positions out
        bool found;
        int wantFirst, wantLast;
    } cases[] = {
        {"no hints", 2.5, 6.5, -1, -1, true, 3, 6},
        {"bounds either way round", 6.5, 2.5, -1, 99, true, 3, 6},
        {"hints beyond the answer", 2, 6, 9, 0, true, 2, 6},
        {"exact single value", 4, 4, 0, 10, true, 4, 4},
        {"nothing inside", 20, 30, 1, 2, false, 1, 2},
        {"between two values", 4.2, 4.8, 1, 2, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int first = c.first, last = c.last;
        EXPECT_EQ(order.FindRange(c.a, c.b, first, last), c.found);
        EXPECT_EQ(first, c.wantFirst);
        EXPECT_EQ(last, c.wantLast);
    }
}

TEST(CjeOrder, NearestValidLooksForwardBeforeBackward) {
    CjeChannelReal x;
    Fill(x, {0, 1, 2, 3, 4});
    CjeChannelReal y;
    Fill(y, {4, m, 6, m, m});
    CjeOrder& order = x.GetValidOrder();

    int item = 1;
    double value = 0;
    ASSERT_TRUE(order.FindNearestValid(&y, item, value));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(value, 6);

    item = 4;
    ASSERT_TRUE(order.FindNearestValid(&y, item, value));
    EXPECT_EQ(item, 2);

    // A NaN is no value to stop at: the search went no further than the item itself.
    CjeChannelReal nans;
    Fill(nans, {4, std::nan(""), 6, m, m});
    item = 1;
    ASSERT_TRUE(order.FindNearestValid(&nans, item, value));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(value, 6);

    // An item outside the order starts at the position of its value.
    item = -1;
    ASSERT_TRUE(order.FindNearestValid(&y, item, value));
    EXPECT_EQ(item, 0);

    CjeChannelReal none;
    Fill(none, {m, m, m, m, m});
    item = 3;
    EXPECT_FALSE(order.FindNearestValid(&none, item, value));
    EXPECT_EQ(item, 3);
}

// The incrementally kept order must always be the one a rebuild would give.
TEST(CjeOrder, IncrementalStepsMatchAFreshRebuild) {
    std::mt19937 random(19);
    for (int round = 0; round < 4; ++round) {
        CjeChannelReal channel;
        channel.Reserve(100);
        channel.GetValidOrder();
        for (int step = 0; step < 600; ++step) {
            const int count = channel.GetItemCount();
            const int what = static_cast<int>(random() % 10);
            double v = static_cast<double>(random() % 12); // many equal values
            if (random() % 9 == 0)
                v = (random() % 2) ? m : f;
            else if (random() % 17 == 0)
                v = std::nan("");
            // Mostly appends, some changes of earlier values; appends of a missing value
            // through the tested path leave the item out.
            int item =
                (what < 6 || count == 0) ? count : static_cast<int>(random() % static_cast<unsigned>(count));
            channel.Truncate(std::max(count, item + 1));
            channel.SetLive(v);
            if (what == 9) {
                channel.SetValue(item, v);
                channel.AddItemAlways(item);
            } else {
                channel.AddItem(item);
            }
            ASSERT_TRUE(channel.GetOrder().IsValid()) << "step " << step;
            // Now and then the channel's own order is built afresh, as a document read from a
            // file has it, and the steps after go on from there.
            if (step % 97 == 0)
                channel.GetOrder().Rebuild();

            CjeOrder fresh;
            fresh.SetChannel(&channel);
            fresh.Rebuild();
            ASSERT_EQ(channel.GetOrder().GetSortedItems(), fresh.GetSortedItems()) << "step " << step;
            ASSERT_EQ(channel.GetOrder().GetVisibleItems(), fresh.GetVisibleItems()) << "step " << step;
            for (int i = 0; i < channel.GetItemCount(); ++i)
                ASSERT_EQ(channel.GetOrder().VisiblePositionOf(i), fresh.VisiblePositionOf(i));
            ASSERT_EQ(channel.GetOrder().GetPositionRangeStored().min, fresh.GetPositionRangeStored().min);
            ASSERT_EQ(channel.GetOrder().GetPositionRangeStored().max, fresh.GetPositionRangeStored().max);
        }
        EXPECT_GT(channel.GetItemCount(), 100);
    }
}

// Appends leave the positions of the displayed range to be worked out when read: read after
// many appends, after the range moved, or after the order was let go, they are those of the
// values at the last append, counted by hand.
TEST(CjeOrder, DisplayedPositionsReadAfterAppendsCountTheAppendedValues) {
    CjeChannelReal channel;
    channel.GetScale().SetRange(CjeMinMaxReal(10, 19.5));
    channel.Reserve(100);
    channel.GetValidOrder();
    const auto append = [&](int item) {
        channel.Truncate(item + 1);
        channel.SetLive(item * 0.5); // 0, 0.5, ... rising: positions are items
        channel.AddItem(item);
    };
    for (int i = 0; i < 40; ++i)
        append(i);
    ASSERT_TRUE(channel.GetOrder().IsValid());
    EXPECT_EQ(channel.GetOrder().GetPositionRangeStored().min, 20); // 10 is item 20
    EXPECT_EQ(channel.GetOrder().GetPositionRangeStored().max, 39);
    channel.GetScale().SetRange(CjeMinMaxReal(2, 3));
    channel.RefreshShownRange();
    EXPECT_EQ(channel.GetOrder().GetPositionRangeStored().min, 4);
    EXPECT_EQ(channel.GetOrder().GetPositionRangeStored().max, 6);
    for (int i = 40; i < 44; ++i)
        append(i);
    channel.GetOrder().Invalidate();
    EXPECT_EQ(channel.GetOrder().GetPositionRangeStored().min, 4);
    EXPECT_EQ(channel.GetOrder().GetPositionRangeStored().max, 6);
}

TEST(CjeOrder, WholesaleChangesLeaveTheOrderToBeRebuilt) {
    CjeChannelReal channel;
    Fill(channel, {5, 4, 3, 2});
    struct Case {
        const char* what;
        void (*change)(CjeChannelReal&);
        bool stillValid;
    } cases[] = {
        {"cut", [](CjeChannelReal& c) { c.Truncate(2); }, false},
        {"grown store", [](CjeChannelReal& c) { c.Truncate(9); }, true},
        {"room", [](CjeChannelReal& c) { c.Reserve(500); }, true},
        {"deleted item", [](CjeChannelReal& c) { c.DeleteItem(1); }, false},
        {"compacted", [](CjeChannelReal& c) { c.Compact(); }, false},
        {"first items gone", [](CjeChannelReal& c) { c.DeleteFirst(1); }, false},
        {"erased", [](CjeChannelReal& c) { c.EraseFrom(1); }, false},
        {"an item skipped", [](CjeChannelReal& c) { c.SetLive(1), c.Truncate(8), c.AddItem(6); }, false},
        {"cleared", [](CjeChannelReal& c) { c.ClearItems(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(channel, {5, 4, 3, 2});
        channel.GetValidOrder();
        c.change(channel);
        EXPECT_EQ(channel.GetOrder().IsValid(), c.stillValid);
        // Whatever happened, the next reader sees the order of the values as they are now.
        CjeOrder& order = channel.GetValidOrder();
        EXPECT_EQ(order.GetSortedCount(), channel.GetItemCount());
        for (int p = 1; p < order.GetSortedCount(); ++p)
            EXPECT_LT(channel.CompareItems(order.SortedItemAt(p - 1), order.SortedItemAt(p), true), 0);
    }
}

// Only the reserved count is stored, and it is never allocated on reading.
TEST(CjeOrder, TheStoredCountIsAHintAndTheContentsAreRebuilt) {
    using namespace channel_bytes;
    CjeChannelReal channel;
    Fill(channel, {3, 1, 2});
    channel.Reserve(40);
    channel.GetValidOrder();
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &channel);
    channel.GetOrder().Serialize(ar);
    Bytes bytes = Stored(ar);
    ASSERT_GE(bytes.size(), 4u);
    const std::size_t countAt = bytes.size() - 4;
    EXPECT_GE(bytes[countAt], 40);
    // Room asked for an order still to be built is saved as well, though no array holds it.
    {
        CjeChannelReal waiting;
        Fill(waiting, {3, 1, 2});
        waiting.Reserve(40);
        ASSERT_FALSE(waiting.GetOrder().IsValid());
        CxxArchiveMem saved;
        saved.m_storing = true;
        ArchiveRegisterObject(saved, &waiting);
        waiting.GetOrder().Serialize(saved);
        const Bytes waitingBytes = Stored(saved);
        ASSERT_EQ(waitingBytes.size(), bytes.size());
        EXPECT_GE(waitingBytes[countAt], 40);
    }

    struct Case {
        std::uint32_t count;
        bool refused;
    } cases[] = {{0x7FFFFFFFu, false}, {0x80000000u, true}, {0u, false}};
    for (const Case& c : cases) {
        Bytes b(bytes.begin(), bytes.begin() + static_cast<long>(countAt));
        Put32(b, c.count);
        CjeChannelReal back;
        Fill(back, {3, 1, 2});
        back.GetValidOrder();
        CxxArchiveMem in;
        LoadInto(in, b);
        ArchiveRegisterObject(in, &back);
        if (c.refused) {
            EXPECT_ANY_THROW(back.GetOrder().Serialize(in)) << c.count;
            continue;
        }
        back.GetOrder().Serialize(in);
        EXPECT_FALSE(back.GetOrder().IsValid());
        EXPECT_LT(back.GetOrder().GetSortedItems().capacity(), 1000u);
        EXPECT_EQ(back.GetValidOrder().GetSortedItems(), (std::vector<std::int32_t>{1, 2, 0}));
    }
}

} // namespace

} // namespace cje_order_test
