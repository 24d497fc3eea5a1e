// How a recording is timed: the interval between items, the length, the number of items, the
// time axis it is shown on and how a recording without an item limit behaves. Its data is
// the 40-byte timespan block that crosses the driver boundary. Periods and durations are
// int32 counts of a TimeUnit: n > 0 is n seconds, -n one n-th of a second.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdRoot.h"
#include "platform/base/WinDef.h"

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

// The texts that CjdTimespan::Describe fills.
struct TimespanTexts {
    CxxTString durationText;
    CxxTString durationUnit;
    CxxTString periodText;
    CxxTString periodUnit;
    CxxTString rateText;
    CxxTString rateUnit;
    CxxTString itemsText;
};

class CjdTimespan : public CjdRoot {
public:
    CjdTimespan();
    explicit CjdTimespan(const TimespanBlock& block);
    CjdTimespan(const CjdTimespan& other);
    CjdTimespan& operator=(const CjdTimespan& other);
    ~CjdTimespan() override;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // The eight profile values in the caller's section; "AxisMax" as a "%g" text.
    void SaveToProfile(std::u16string_view section) const;
    void LoadFromProfile(std::u16string_view section);
    void ResetBlock();

    // The timespan of a duration cut into items - 1 intervals.
    void SetByDuration(std::int32_t unit, std::int32_t duration, std::int32_t items);
    // The timespan of items (at least 2) at a period; false, and nothing changed, when the
    // duration does not fit an int32.
    bool SetByItemPeriod(std::int32_t unit, std::int32_t period, std::int32_t items);
    void SetAxisUnit(std::int32_t unit);
    std::int32_t SetNoLimitItems(std::int32_t requested);

    bool Equals(const CjdTimespan& other) const;
    // Recording length, then period, then axis: 0 equal, -1 when the other's is larger.
    int Compare(const TimespanBlock& other) const;
    int ComparePeriodWith(std::int32_t period, std::int32_t unit) const;
    std::int32_t PeriodInMilliseconds() const;
    void Describe(TimespanTexts& texts) const;

    static double ItemRate(std::int32_t period, std::int32_t unit, std::int32_t perUnit);
    static double DurationOfItems(std::int32_t unit, std::int32_t period, std::int32_t items,
                                  std::int32_t toUnit);
    static double ConvertTime(std::int32_t unit, double value, std::int32_t toUnit);
    static void DescribeTimeUnit(CxxTString& out, std::int32_t unit, bool plural, bool abbreviated);
    // The no-limit item count nearest to requested among (items - 1) * k + 1 up to 2401.
    static std::int32_t ChooseNoLimitItems(std::int32_t items, std::int32_t period, std::int32_t requested);
    // "u", "t", "s", "m", "h", "d" in any case; -1 for anything else.
    static std::int32_t TimeUnitFactor(std::u16string_view letter);

    TimespanBlock m_block;

private:
    void AxisFromItems();
    void AxisFromDuration(std::int32_t unit, std::int32_t duration);
};

class CjdTimespanList : public std::vector<CjdTimespan> {
public:
    bool AddUnique(const CjdTimespan& timespan);
    bool AddBlock(const TimespanBlock& block);
    int FindMatch(const TimespanBlock& block) const;
    int FindNearest(const TimespanBlock& block) const;
    std::int32_t SetNoLimitItemsAll(std::int32_t requested);
    std::int32_t SetNoLimitAll(std::int32_t flag);
    // The "timespan.csv" lines: duration, unit letter, interval in seconds. Lines that are
    // short, or whose interval or length does not fit the block, are skipped.
    bool ReadText(CxxTStringStream& stream);
    // The file named by a message text, beside the running module.
    bool LoadFromFile(UINT messageId);
};
