/*
 * Time spans are built by their setters, a text table, the profile and an archive, and the
 * resulting blocks are compared with worked values. Units are signed: a positive one is a number
 * of seconds (60 is a minute), a negative one a fraction of a second (-1000 is a millisecond). The
 * second half stores value vectors and time bases, then feeds the loaders counts that contradict
 * each other or the bytes present.
 */
#include "core/CxxArchiveMem.h"
#include "engine/records/CjdRealV.h"
#include "engine/records/CjdTimeBase.h"
#include "engine/records/CjdTimespan.h"
#include "platform/base/WinUser.h"
#include "platform/system/Profile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace cjd_timespan_test {

namespace {
// Period and duration count in itemUnit, axisMax in axisUnit. Items include both ends: 60000 / 100
// + 1 = 601.
struct Expected {
    std::int32_t itemUnit, itemPeriod, duration, items, axisUnit;
    double axisMax;
};

// `what` names the block in a failure, since the reported line is the one in here, whichever call
// failed.
void ExpectBlock(const TimespanBlock& b, const Expected& e, const char* what) {
    EXPECT_EQ(b.itemUnit, e.itemUnit) << what;
    EXPECT_EQ(b.itemPeriod, e.itemPeriod) << what;
    EXPECT_EQ(b.duration, e.duration) << what;
    EXPECT_EQ(b.items, e.items) << what;
    EXPECT_EQ(b.axisUnit, e.axisUnit) << what;
    EXPECT_EQ(b.axisMax, e.axisMax) << what;
}

// Stores with `write`, then reads the bytes back into `read`.
void RoundTrip(const std::function<void(CxxArchive&)>& write, const std::function<void(CxxArchive&)>& read) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    write(ar);
    ar.m_storing = false;
    ar.Seek(0);
    read(ar);
}

// A CjdRealV archive with the given counts and no values behind them.
std::vector<BYTE> RealVBytes(std::int32_t capacity, std::int32_t size, std::int32_t stored) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ar.SerializeClass(CjdRealV::Creator());
    ar.WriteInt32(capacity);
    ar.WriteInt32(size);
    ar.WriteInt32(stored);
    return std::vector<BYTE>(ar.GetData(), ar.GetData() + ar.GetSize());
}
} // namespace

TEST(CjdTimespan, SettersChooseItemsPeriodsAndAxes) {
    CjdTimespan t;
    ExpectBlock(t.m_block, {-1000, 100, 60000, 601, 1, 60.0}, "initial");
    EXPECT_EQ(t.m_block.noLimitItems, 601);

    // Eleven items leave ten gaps, so the period is 10 / 10 = 1. The axis stays in seconds at 10
    // s, but the 9 s span below goes to milliseconds, 9 * 1000 = 9000.
    t.SetByDuration(1, 10, 11);
    ExpectBlock(t.m_block, {1, 1, 10, 11, 1, 10.0}, "10 s");
    t.SetByDuration(1, 9, 10);
    ExpectBlock(t.m_block, {1, 1, 9, 10, -1000, 9000.0}, "9 s");
    // Four items leave three gaps; the period becomes 1, not the 3 that a cut-off division would
    // give.
    t.SetByDuration(1, 10, 4); // 10 / 3 is not exact
    EXPECT_EQ(t.m_block.itemPeriod, 1);

    // One item spans no time, so the count is raised to two and the duration is one period, 100
    // ms.
    ASSERT_TRUE(t.SetByItemPeriod(-1000, 100, 1));
    ExpectBlock(t.m_block, {-1000, 100, 100, 2, -1000, 100.0}, "two items");
    EXPECT_EQ(t.m_block.noLimitItems, 2);
    ASSERT_TRUE(t.SetByItemPeriod(60, 10, 7));
    ExpectBlock(t.m_block, {60, 10, 60, 7, 60, 60.0}, "an hour");
    // A duration beyond the block's int32 is refused and changes nothing.
    EXPECT_FALSE(t.SetByItemPeriod(-1000, 1000000, 100000));
    ExpectBlock(t.m_block, {60, 10, 60, 7, 60, 60.0}, "unchanged");

    // The 600 gaps are multiplied until the count reaches the third argument: 3 * 600 + 1 = 1801
    // is short of 2000, so 4 * 600 + 1 = 2401 is taken. For 1000, 2 * 600 + 1 = 1201 is enough.
    // When nothing fits, the third argument itself comes back.
    EXPECT_EQ(CjdTimespan::ChooseNoLimitItems(601, 100, 2000), 2401);
    EXPECT_EQ(CjdTimespan::ChooseNoLimitItems(601, 100, 1000), 1201);
    EXPECT_EQ(CjdTimespan::ChooseNoLimitItems(3000, 100, 1000), 1000); // no candidate fits
    EXPECT_EQ(CjdTimespan::ChooseNoLimitItems(2147483647, 1, 5), 5);

    CjdTimespan def;
    def.SetAxisUnit(-1000);
    EXPECT_EQ(def.m_block.axisMax, 60000);
    EXPECT_EQ(def.PeriodInMilliseconds(), 100);
    // One tenth of a second equals the default 100 ms, so periods compare equal across different
    // units.
    EXPECT_EQ(def.ComparePeriodWith(1, -10), 0);
    TimespanTexts texts;
    CjdTimespan().Describe(texts);
    EXPECT_EQ(texts.durationText, u"60");
    EXPECT_EQ(texts.durationUnit, u"seconds");
    EXPECT_EQ(texts.periodText, u"0.1");
    EXPECT_EQ(texts.periodUnit, u"seconds");
    EXPECT_EQ(texts.rateText, u"10");
    EXPECT_EQ(texts.rateUnit, u"samples/second");
    EXPECT_EQ(texts.itemsText, u"601");
}

TEST(CjdTimespan, TimespanTableLines) {
    // Each line gives duration, unit and interval in seconds. Unusable lines are skipped without
    // failing the read, the unit letter may be in either case, and a span already listed is not
    // added again; two of the seven lines remain.
    CxxTStringStream text(u"10, s, 0.1\n"
                          u"\n"
                          u"1, s\n"            // too short
                          u"1, s, 0.0000001\n" // the interval is nothing in microseconds
                          u"1e12, d, 1\n"      // far beyond the block
                          u"2, m, 1\r\n"       // two minutes of seconds
                          u"10, S, 0.1\n");    // the same as the first
    CjdTimespanList list;
    ASSERT_TRUE(list.ReadText(text));
    ASSERT_EQ(list.size(), 2u);
    // The 0.1 s interval is held as 10 hundredths, which makes 10 s into 1000 hundredths and 1000
    // / 10 + 1 = 101 items.
    ExpectBlock(list[0].m_block, {-100, 10, 1000, 101, 1, 10.0}, "10 s at 0.1");
    EXPECT_EQ(list[0].m_block.noLimitItems, 101);
    ExpectBlock(list[1].m_block, {1, 1, 120, 121, 60, 2.0}, "2 min at 1");

    EXPECT_EQ(list.FindMatch(list[1].m_block), 1);
    TimespanBlock longer = list[1].m_block;
    longer.items = 1000;
    // A match needs an entry with at least the items asked for: 1000 exceeds the entry's 121,
    // while 50 fits within 101. FindNearest accepts the longer block all the same, and answers -1
    // only for the empty list here.
    EXPECT_EQ(list.FindMatch(longer), -1);
    TimespanBlock shorter = list[0].m_block;
    shorter.items = 50;
    EXPECT_EQ(list.FindMatch(shorter), 0);
    EXPECT_EQ(list.FindNearest(longer), 1);
    EXPECT_EQ(CjdTimespanList().FindNearest(longer), -1);
    EXPECT_EQ(list.SetNoLimitAll(1), 1);
    EXPECT_EQ(list[1].m_block.noLimit, 1);
    EXPECT_EQ(CjdTimespan::TimeUnitFactor(u"T"), -1000);
    EXPECT_EQ(CjdTimespan::TimeUnitFactor(u"x"), -1);
}

TEST(CjdTimespan, ProfileAndArchiveKeepTheBlock) {
    GetSysColor(COLOR_WINDOW); // the toolkit's application object sets the locale when made
    // German writes a decimal comma. The profile must still hold "0.5" with a point, and read it
    // back, whatever the locale.
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh makes it)";
    TempDir dir;
    CProfile& profile = AfxGetProfile();
    // The profile object is shared beyond this test, so its path is kept and put back below.
    const std::string oldPath = profile.GetPath();
    profile.SetPath(dir.file("profile.ini"));
    CjdTimespan t;
    ASSERT_TRUE(t.SetByItemPeriod(-1000, 50, 11));
    t.m_block.axisMax = 0.5;
    t.SaveToProfile(u"Timespan");
    EXPECT_EQ(profile.GetString(u"Timespan", u"AxisMax"), u"0.5");
    CjdTimespan back;
    back.LoadFromProfile(u"Timespan");
    EXPECT_TRUE(back.Equals(t));
    CjdTimespan missing;
    missing.LoadFromProfile(u"Nothing");
    EXPECT_TRUE(missing.Equals(CjdTimespan()));
    profile.SetPath(oldPath);

    CjdTimespan read;
    RoundTrip([&](CxxArchive& ar) { t.Serialize(ar); }, [&](CxxArchive& ar) { read.Serialize(ar); });
    EXPECT_TRUE(read.Equals(t));
}

TEST(CjdValueVectors, TrailingMissingValuesAreNotStored) {
    CjdRealV values;
    // -999999 marks a missing value, and -999999.9 counts as missing too, so it returns as plain
    // -999999. Only the 5 is stored; the size restores the two others.
    values.assign({5, -999999, -999999.9});
    CxxArchiveMem ar;
    ar.m_storing = true;
    values.Serialize(ar);
    // Three int32 counts take 12 bytes and the single stored double 8; what is left is the class
    // header.
    const UINT header = ar.GetSize() - 12 - 8;
    ar.m_storing = false;
    ar.Seek(0);
    CjdRealV back;
    back.Serialize(ar);
    EXPECT_EQ(back, (std::vector<double>{5, -999999, -999999}));
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_GT(header, 0u);

    CjdTickV ticks;
    ticks.assign({7, CjdTickV::kMissing});
    CjdTickV ticksBack;
    RoundTrip([&](CxxArchive& a) { ticks.Serialize(a); }, [&](CxxArchive& a) { ticksBack.Serialize(a); });
    EXPECT_EQ(ticksBack, ticks);

    CjdTimeBase base;
    base.m_explicit = true;
    base.m_unit = -1000;
    base.m_period = 20;
    // Two times against three ticks: different lengths would expose vectors loaded in the wrong
    // order.
    base.m_times.assign({0.5, 1.5});
    base.m_ticks.assign({1, 2, 3});
    CjdTimeBase baseBack;
    RoundTrip([&](CxxArchive& a) { base.Serialize(a); }, [&](CxxArchive& a) { baseBack.Serialize(a); });
    EXPECT_TRUE(baseBack.m_explicit);
    EXPECT_TRUE(baseBack.m_tickMode);
    EXPECT_EQ(baseBack.m_period, 20);
    EXPECT_EQ(baseBack.m_times, base.m_times);
    EXPECT_EQ(baseBack.m_ticks, base.m_ticks);

    CjdRealVV table;
    table.resize(2);
    table[1].assign({1, 2});
    CjdRealVV tableBack;
    RoundTrip([&](CxxArchive& a) { table.Serialize(a); }, [&](CxxArchive& a) { tableBack.Serialize(a); });
    ASSERT_EQ(tableBack.size(), 2u);
    EXPECT_EQ(tableBack[1], table[1]);
}

TEST(CjdValueVectors, DamagedCountsAreFormatErrors) {
    struct Case {
        const char* what;
        std::int32_t capacity, size, stored;
    } cases[] = {
        {"more stored than the size", 4, 2, 3},
        {"negative size", 4, -1, 0},
        {"negative stored count", 4, 2, -2},
        {"stored values with no bytes behind them", 100, 100, 100},
        {"a missing tail too long for any archive", 2147483647, 2147483647, 0},
    };
    for (const auto& c : cases) {
        const std::vector<BYTE> bytes = RealVBytes(c.capacity, c.size, c.stored);
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.WriteOrFail(bytes.data(), 1, bytes.size());
        ar.m_storing = false;
        ar.Seek(0);
        CjdRealV v;
        // The old contents must survive a refused load, so the counts have to be checked before
        // the vector is changed.
        v.assign({1, 2});
        EXPECT_ANY_THROW(v.Serialize(ar)) << c.what;
        EXPECT_EQ(ar.GetError(), CxxArchive::kErrorFormat) << c.what;
        EXPECT_EQ(v, (std::vector<double>{1, 2})) << c.what;
    }

    CxxArchiveMem ar;
    ar.m_storing = true;
    ar.SerializeClass(CjdItemV::Creator());
    ar.WriteInt32(-3);
    ar.m_storing = false;
    ar.Seek(0);
    CjdItemV items;
    EXPECT_ANY_THROW(items.Serialize(ar));
}

} // namespace cjd_timespan_test
