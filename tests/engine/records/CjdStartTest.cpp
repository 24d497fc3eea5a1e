/*
 * Checks when a recording starts, how control settings convert, and how dates are stored. Start
 * conditions are tested on pairs of readings and on fixed clock times, so those results don't
 * depend on when the test runs. Control, start and date objects each go through a memory archive,
 * written first and then rewound for reading. Only the out-of-range date relies on the real clock.
 */
#include "core/CxxArchiveMem.h"
#include "core/CxxDateText.h"
#include "engine/records/CjdControl.h"
#include "engine/records/CjdDate.h"
#include "engine/records/CjdStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
// Gives 10 June 2026, as tm counts months from 0 and years from 1900. A tm_isdst of -1 lets mktime
// work out daylight saving itself.
std::tm ClockAt(int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 10;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}
} // namespace

TEST(CjdStart, ThresholdConditions) {
    // Two markers for a missing reading. Both are far below any threshold here, so a plain
    // comparison would take them for low values.
    const double none = -999999, bad = -999999.9;
    struct Case {
        std::int32_t mode;
        double previous, current;
        bool triggered;
    } cases[] = {
        {0, none, 3, true}, {0, 5, 4, false}, {1, none, 5, true},  {1, 5, 4, false},   {2, none, 3, false},
        {2, bad, 3, false}, {2, 5, 3, true},  {2, 4, 3, true},     {2, 3.5, 3, false}, {2, 5, 4, false},
        {3, 3, 5, true},    {3, 4, 5, true},  {3, none, 5, false}, {3, 4.5, 5, false}, {0, 5, none, false},
        {1, 5, bad, false}, {4, 5, 3, false}, {-1, 5, 3, false},
    };
    CjdStart start;
    // Modes 0 and 1 look only at the current reading, strictly below or above 4. Modes 2 and 3
    // need a crossing: 4 to 3 counts as falling through, but 5 to 4 does not, and 3.5 to 3 started
    // below already. A missing reading never triggers where it is needed, and modes 4 and -1 never
    // trigger on readings.
    start.m_block.threshold = 4;
    for (const auto& c : cases) {
        start.m_block.mode = c.mode;
        EXPECT_EQ(start.IsTriggeredBy(c.previous, c.current), c.triggered)
            << "mode " << c.mode << ": " << c.previous << " -> " << c.current;
    }
    start.m_block.mode = -1;
    EXPECT_FALSE(TimerModeBelow4(start.m_block)); // taken unsigned
    start.m_block.mode = 3;
    EXPECT_TRUE(TimerModeBelow4(start.m_block));
    EXPECT_FALSE(CjdStart::IsDelayed(start.m_block));
    start.m_block.mode = 5;
    EXPECT_TRUE(CjdStart::IsDelayed(start.m_block));
}

TEST(CjdStart, DelaysUntilTheClockTime) {
    StartBlock b;
    InitStartBlock(&b);
    b.mode = kStartClock;
    b.clockHours = 10;
    b.clockMinutes = 30;
    std::tm now = ClockAt(10, 30, 20);
    std::tm due{};
    // 10:30:00 is 20 seconds gone, so the start moves to tomorrow: 86400 - 20 = 86380.
    EXPECT_EQ(StartDelaySeconds(b, &now, &due), 86380); // the current minute counts as past
    EXPECT_EQ(due.tm_mday, 11);
    EXPECT_EQ(due.tm_hour, 10);
    EXPECT_EQ(due.tm_min, 30);
    EXPECT_EQ(due.tm_sec, 0);
    now = ClockAt(10, 29, 50);
    EXPECT_EQ(StartDelaySeconds(b, &now, nullptr), 10);
    b.clockHours = 9;
    // The minutes are still 30, so 9:30 has passed and the wait from 10:29:50 runs to the next
    // day.
    EXPECT_EQ(StartDelaySeconds(b, &now, nullptr), 23 * 3600 + 10);

    b.mode = kStartDelay;
    b.delayHours = 2;
    b.delayMinutes = 5;
    EXPECT_EQ(StartDelaySeconds(b, &now, nullptr), 7500);
    b.delayHours = 2000000;
    // 2000000 hours are 7.2e9 seconds, more than 32 bits hold, so the result stops at the largest
    // int.
    EXPECT_EQ(StartDelaySeconds(b, &now, nullptr), 2147483647);
    b.mode = kStartAbove;
    // A mode that waits for a reading has no delay, and the due time becomes the given now, 10:29.
    EXPECT_EQ(StartDelaySeconds(b, &now, &due), 0);
    EXPECT_EQ(due.tm_min, 29);
}

TEST(CjdControl, NewBlocksAndTheirObjects) {
    ControlBlock block;
    // The filler makes a field that InitControlBlock forgets show up as garbage instead of a lucky
    // zero.
    std::memset(&block, 0xCC, sizeof block);
    InitControlBlock(&block);
    EXPECT_EQ(block.enabled, 0);
    EXPECT_EQ(block.outputOn, 1);
    EXPECT_EQ(block.seconds, 5.0);
    EXPECT_EQ(block.combine, 0);
    EXPECT_EQ(block.condition1.input, 0);
    EXPECT_EQ(block.condition2.input, 1);
    for (const ConditionBlock* c : {&block.condition1, &block.condition2}) {
        EXPECT_EQ(c->type, 0);
        EXPECT_EQ(c->level, 0);
        EXPECT_EQ(c->reference, -999999);
        EXPECT_EQ(c->met, 0);
    }

    // The object starts as the block does, and any non-zero block word reads as true.
    CjdControl control;
    ControlBlock fromObject;
    std::memset(&fromObject, 0, sizeof fromObject);
    control.ToBlock(fromObject);
    // Stops before the padding, which still holds 0xCC in one block and 0 in the other.
    EXPECT_EQ(std::memcmp(&fromObject.condition2, &block.condition2, offsetof(ConditionBlock, padding)), 0);
    EXPECT_EQ(fromObject.outputOn, 1);
    block.enabled = 7;
    block.condition2.met = -3;
    block.combine = 2;
    control.FromBlock(block);
    EXPECT_TRUE(control.m_enabled);
    EXPECT_TRUE(control.m_condition2.m_met);
    control.ToBlock(fromObject);
    // Flags come back normalised: 7 and -3 both went in as true and are written as 1.
    EXPECT_EQ(fromObject.enabled, 1);
    EXPECT_EQ(fromObject.condition2.met, 1);

    CxxArchiveMem ar;
    ar.m_storing = true;
    control.m_seconds = 2.5;
    control.m_condition1.m_level = 12.25;
    control.Serialize(ar);
    ar.m_storing = false;
    ar.Seek(0);
    CjdControl back;
    back.Serialize(ar);
    EXPECT_TRUE(back.m_enabled);
    EXPECT_EQ(back.m_seconds, 2.5);
    EXPECT_EQ(back.m_combine, 2);
    EXPECT_EQ(back.m_condition1.m_level, 12.25);
    EXPECT_TRUE(back.m_condition2.m_met);
    EXPECT_EQ(back.m_condition2.m_input, 1);

    CjdStart start;
    start.m_block.enabled = 1;
    start.m_block.mode = 3;
    start.m_block.threshold = -2.5;
    start.m_block.clockMinutes = 45;
    CxxArchiveMem startAr;
    startAr.m_storing = true;
    start.Serialize(startAr);
    startAr.m_storing = false;
    startAr.Seek(0);
    CjdStart startBack;
    startBack.Serialize(startAr);
    // Compares 24 bytes from the threshold onwards, so a change to the layout of StartBlock
    // changes which fields this covers.
    EXPECT_EQ(std::memcmp(&startBack.m_block.threshold, &start.m_block.threshold, 24), 0);
    EXPECT_EQ(startBack.m_block.mode, 3);
}

TEST(CjdDate, StoredDatesOutOfRangeReadAsTheTimeOfReading) {
    auto stored = [](int year, int month) {
        CxxArchiveMem ar;
        ar.m_storing = true;
        // The class header and numbers are written by hand so that a month no CjdDate would hold
        // can be stored. Months are stored from 1 and years in full: 2020 and 3 become 120 and 2.
        ar.SerializeClass(CjdDate::Creator());
        for (int v : {year, month, 15, 8, 7, 6, -1})
            ar.WriteInt32(v);
        ar.m_storing = false;
        ar.Seek(0);
        CjdDate d;
        d.m_time = std::tm{};
        d.Serialize(ar);
        return d.m_time;
    };
    std::tm good = stored(2020, 3);
    EXPECT_EQ(good.tm_year, 120);
    EXPECT_EQ(good.tm_mon, 2);
    EXPECT_EQ(good.tm_mday, 15);
    EXPECT_EQ(good.tm_hour, 8);
    EXPECT_EQ(good.tm_sec, 6);

    std::tm before{};
    GetLocalTimeNow(before);
    // Month 13 must not roll over into January 2021, as mktime would make it. The clock is read
    // before and after, and the result has to lie between the two.
    std::tm bad = stored(2020, 13);
    std::tm after{};
    GetLocalTimeNow(after);
    const std::time_t t = std::mktime(&bad);
    EXPECT_GE(t, std::mktime(&before));
    EXPECT_LE(t, std::mktime(&after));

    CjdDate date;
    date.m_time = good;
    CxxArchiveMem ar;
    ar.m_storing = true;
    date.Serialize(ar);
    ar.m_storing = false;
    ar.Seek(0);
    CjdDate back;
    back.Serialize(ar);
    // Compared as points in time, because mktime fills in derived fields such as the weekday.
    EXPECT_EQ(std::mktime(&back.m_time), std::mktime(&good));
}
