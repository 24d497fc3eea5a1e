#include "engine/document/channels/CjeTimeBase.h"

#include "core/CxxArchive.h"
#include "engine/records/CjdTimespan.h"
#include "tests/engine/document/ChannelArchiveBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace cje_time_base_test {

namespace {

using namespace channel_bytes;

constexpr std::int32_t kNone = INT32_MIN;

std::vector<std::int32_t> Ticks(const CjeTimeBase& base) {
    return {base.m_ticks.begin(), base.m_ticks.end()};
}

std::vector<double> Times(const CjeTimeBase& base) {
    std::vector<double> out;
    for (int i = 0; i < base.Count(); ++i)
        out.push_back(base.GetTime(i));
    return out;
}

// A regular base of n items in milliseconds at the period.
CjeTimeBase Regular(int n, std::int32_t period) {
    CjeTimeBase base;
    base.SetBase(-1000, period, false);
    base.Resize(n);
    return base;
}

TEST(CjeTimeBase, ExplicitTimesStartMissingAndARegularGridFillsMultiplesOfThePeriod) {
    CjeTimeBase base = Regular(4, 250);
    EXPECT_EQ(Ticks(base), (std::vector<std::int32_t>{0, 250, 500, 750}));

    EXPECT_TRUE(base.SetBase(-1000, 250, true));
    EXPECT_EQ(Ticks(base), (std::vector<std::int32_t>(4, kNone)));
    EXPECT_EQ(Times(base), (std::vector<double>(4, -999999.0)));

    // Setting the same base again is no change; growing a regular base extends the grid.
    EXPECT_TRUE(base.SetBase(-1000, 250, false));
    EXPECT_FALSE(base.SetBase(-1000, 250, false));
    base.Resize(6);
    EXPECT_EQ(base.GetTime(5), 1250);
}

// A recording grows the base by an item a tick in the room it made, or sets a tick's items
// at once: either way every item holds its grid point, missing past the tick range.
TEST(CjeTimeBase, ItemsGrownOrSetInBlocksHoldTheirGridPoints) {
    const std::int32_t period = 700000000; // item 4 lies past the tick range
    const auto point = [&](int item) {
        const long long tick = static_cast<long long>(item) * period;
        return tick > INT_MAX ? kNone : static_cast<std::int32_t>(tick);
    };
    CjeTimeBase grown;
    grown.SetBase(-1000, period, false);
    grown.Reserve(8);
    for (int n = 1; n <= 6; ++n)
        grown.Resize(n);
    CjeTimeBase blocks;
    blocks.SetBase(-1000, period, false);
    blocks.Reserve(8);
    blocks.SetGridItems(0, 1);
    blocks.SetGridItems(1, 4);
    blocks.Resize(5);
    blocks.SetGridItems(5, 6);
    blocks.SetGridItems(2, 3); // an item set again in place
    ASSERT_EQ(grown.Count(), 6);
    ASSERT_EQ(blocks.Count(), 6);
    for (int item = 0; item < 6; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(grown.m_ticks[static_cast<std::size_t>(item)], point(item));
        EXPECT_EQ(blocks.m_ticks[static_cast<std::size_t>(item)], point(item));
        EXPECT_EQ(grown.m_times[static_cast<std::size_t>(item)], -999999.0);
        // A set item keeps its time beside its tick; the one the sizing grew has none.
        const double time = item == 4 || point(item) == kNone ? -999999.0 : static_cast<double>(point(item));
        EXPECT_EQ(blocks.m_times[static_cast<std::size_t>(item)], time);
    }
    // Growing on goes on along the grid, whichever way the items came.
    grown.Resize(7);
    blocks.Resize(7);
    EXPECT_EQ(grown.m_ticks[6], point(6));
    EXPECT_EQ(blocks.m_ticks[6], point(6));
    EXPECT_EQ(grown.m_ticks.capacity(), 8u) << "grown within the room made";
}

TEST(CjeTimeBase, DeletingAnItemLeavesTheGridAndCompactKeepsEverySecondItem) {
    CjeTimeBase base = Regular(4, 100);
    base.DeleteAt(1);
    EXPECT_TRUE(base.m_explicit);
    EXPECT_EQ(Ticks(base), (std::vector<std::int32_t>{0, 200, 300}));

    CjeTimeBase compacted = Regular(4, 100);
    compacted.Compact();
    EXPECT_EQ(compacted.m_period, 200);
    EXPECT_EQ(compacted.GetTime(0), 0);
    EXPECT_EQ(compacted.GetTime(1), 200);
    EXPECT_EQ(compacted.GetTime(2), -999999.0);
}

TEST(CjeTimeBase, DropFirstRestartsAtTheFirstRealTimeAndKeepsMissingTimesMissing) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> ticks;
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        {"all real", {0, 1, 2, 3}, {0, 1}},
        {"first remaining missing", {0, 1, kNone, 3, 4}, {kNone, 0, 1}},
        {"none real", {0, 1, kNone, kNone}, {kNone, kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CjeTimeBase base;
        base.SetBase(1, 1, true);
        base.Resize(static_cast<int>(c.ticks.size()));
        for (int i = 0; i < base.Count(); ++i)
            base.SetTick(i, c.ticks[static_cast<std::size_t>(i)]);
        base.DropFirst(2);
        EXPECT_EQ(Ticks(base), c.expected);
    }

    // Outside tick mode the doubles rebase the same way.
    CjeTimeBase doubles;
    doubles.m_explicit = true;
    doubles.m_tickMode = false;
    doubles.m_times.assign({0.5, 1.5, -999999.0, 2.5, 4.0});
    doubles.m_ticks.assign(5, kNone);
    doubles.DropFirst(2);
    EXPECT_EQ(Times(doubles), (std::vector<double>{-999999.0, 0.0, 1.5}));

    // A regular base refills its grid from 0.
    CjeTimeBase regular = Regular(5, 10);
    regular.DropFirst(2);
    EXPECT_EQ(Ticks(regular), (std::vector<std::int32_t>{0, 10, 20}));
}

TEST(CjeTimeBase, OutsideTickModeTicksAreStoredAsTimes) {
    CjeTimeBase base;
    base.m_tickMode = false;
    base.Resize(2);
    base.SetTick(0, 40);
    base.SetTick(1, kNone);
    EXPECT_EQ(base.GetTime(0), 40.0);
    EXPECT_EQ(base.GetTime(1), -999999.0);
    EXPECT_EQ(Ticks(base), (std::vector<std::int32_t>{kNone, kNone}));
}

TEST(CjeTimeBase, RoundTripsAndReadsTheFirstLayoutWithItsTimespansUnitAndPeriod) {
    CjeTimeBase base;
    base.SetBase(-100, 7, true);
    base.Resize(3);
    base.SetAt(1, 14, 1.4);
    CxxArchiveMem out;
    out.m_storing = true;
    base.Serialize(out);
    CjeTimeBase back;
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.m_unit, -100);
    EXPECT_EQ(back.m_period, 7);
    EXPECT_TRUE(back.m_explicit);
    EXPECT_TRUE(back.m_tickMode);
    EXPECT_EQ(back.m_ticks.Get(1), 14);
    EXPECT_EQ(back.m_times.Get(1), 1.4);

    // Version 1: a timespan, the two flags, then the stores.
    CxxArchiveMem old;
    old.m_storing = true;
    Bytes b;
    Header(b, 1, "CjeTimeBase");
    old.RawWrite(b.data(), 1, b.size());
    CjdTimespan timespan;
    timespan.m_block.itemUnit = -1000;
    timespan.m_block.itemPeriod = 20;
    timespan.Serialize(old);
    old.WriteBool(false);
    old.WriteBool(true);
    CjeChDataTick ticks;
    ticks.assign({0, 20});
    ticks.Serialize(old);
    CjeChDataReal times;
    times.assign({-999999.0, -999999.0});
    times.Serialize(old);
    CjeTimeBase legacy;
    CxxArchiveMem oldIn;
    LoadInto(oldIn, Stored(old));
    legacy.Serialize(oldIn);
    EXPECT_EQ(oldIn.BytesLeft(), 0u);
    EXPECT_EQ(legacy.m_unit, -1000);
    EXPECT_EQ(legacy.m_period, 20);
    EXPECT_FALSE(legacy.m_explicit);
    EXPECT_EQ(legacy.GetTime(1), 20);
}

} // namespace

} // namespace cje_time_base_test
