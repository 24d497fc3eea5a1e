/*
 * Keeps the timing of a recording consistent: setting it by duration or by item period derives the
 * other values and picks a readable axis unit and maximum. Lengths are converted between units as
 * doubles, while the block itself holds int32 counts. A list of timespans is filled from
 * comma-separated text, where each line is fitted to a unit fine enough for its interval and then
 * added unless an equal entry exists. Equality in the list means Compare giving 0, which looks at
 * less than Equals does, so the two must not be exchanged.
 */
#include "engine/records/CjdTimespan.h"

#include "core/CxxArchive.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxTextFile.h"
#include "platform/system/Profile.h"
#include "resources/resource.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr std::int32_t kDay = 86400, kHour = 3600, kMinute = 60, kSecond = 1;
constexpr std::int32_t kMilli = -1000, kMicro = -1000000, kCenti = -100, kNano = -1000000000;

double RoundUp(double v) {
    return RoundDecimalsByMode(v, 0, kRoundUp);
}

bool FitsInt32(long long v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Chooses the axis unit by the duration each candidate unit would show.
template <class D>
std::int32_t AxisUnitFor(D duration, double secondsThreshold, bool inclusive) {
    // Larger units are tried first and need more than 2 of themselves, so exactly 2 hours are
    // shown as 120 minutes.
    if (duration(kDay) > 2)
        return kDay;
    if (duration(kHour) > 2)
        return kHour;
    if (duration(kMinute) > 2)
        return kMinute;
    const double s = duration(kSecond);
    // The two callers differ here: by duration, 10 seconds or more stay in seconds and 9 become
    // 9000 milliseconds; by items, anything above 0.5 seconds stays in seconds. Microseconds are
    // what remains when milliseconds fail the same threshold.
    if (inclusive ? s >= secondsThreshold : s > secondsThreshold)
        return kSecond;
    const double ms = duration(kMilli);
    if (inclusive ? ms >= secondsThreshold : ms > secondsThreshold)
        return kMilli;
    return kMicro;
}

CxxTString Message(UINT id) {
    return CxxMessages().GetText(id);
}
} // namespace

CjdTimespan::CjdTimespan() {
    // Clears the whole block first, so that bytes the initialisation may not set, such as padding,
    // have a defined value.
    std::memset(&m_block, 0, sizeof m_block);
    InitTimespanBlock(&m_block);
}

CjdTimespan::CjdTimespan(const TimespanBlock& block) {
    std::memcpy(&m_block, &block, sizeof m_block);
}

// Only the block is copied; the base part is constructed afresh.
CjdTimespan::CjdTimespan(const CjdTimespan& other) : CjdRoot() {
    std::memcpy(&m_block, &other.m_block, sizeof m_block);
}

CjdTimespan& CjdTimespan::operator=(const CjdTimespan& other) {
    std::memcpy(&m_block, &other.m_block, sizeof m_block);
    return *this;
}

CjdTimespan::~CjdTimespan() = default;

CxxDynamic& CjdTimespan::Creator() {
    return CxxDynamicCreator<CjdTimespan>::Instance("CjdTimespan");
}

void CjdTimespan::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    TimespanBlock& b = m_block;
    // The order of the fields is the archive layout, so changing it would make existing archives
    // unreadable.
    ar.Exchange(b.itemUnit, b.itemPeriod, b.duration, b.items, b.axisUnit, b.axisMax, b.noLimit,
                b.noLimitItems);
}

void CjdTimespan::SaveToProfile(std::u16string_view section) const {
    CProfile& p = AfxGetProfile();
    const TimespanBlock& b = m_block;
    p.WriteInt(section, u"ItemUnit", b.itemUnit);
    p.WriteInt(section, u"ItemPeriod", b.itemPeriod);
    p.WriteInt(section, u"Duration", b.duration);
    p.WriteInt(section, u"Items", b.items);
    p.WriteInt(section, u"AxisUnit", b.axisUnit);
    p.WriteInt(section, u"NoLimit", b.noLimit);
    p.WriteInt(section, u"NoLimitItems", b.noLimitItems);
    // The axis maximum can be fractional, so it goes out as text; %g keeps six significant digits.
    p.WriteString(section, u"AxisMax", CxxFormat(u"%g", b.axisMax));
}

void CjdTimespan::LoadFromProfile(std::u16string_view section) {
    CProfile& p = AfxGetProfile();
    TimespanBlock& b = m_block;
    auto read = [&](const char16_t* name, std::int32_t& v) {
        // The present value is handed over as the default, so an entry that is absent from the
        // profile leaves the field as it was. Call ResetBlock first if the defaults should apply
        // instead.
        v = static_cast<std::int32_t>(p.GetInt(section, name, v));
    };
    read(u"ItemUnit", b.itemUnit);
    read(u"ItemPeriod", b.itemPeriod);
    read(u"Duration", b.duration);
    read(u"Items", b.items);
    read(u"AxisUnit", b.axisUnit);
    read(u"NoLimit", b.noLimit);
    read(u"NoLimitItems", b.noLimitItems);
    b.axisMax = TextToDouble(p.GetString(section, u"AxisMax", CxxFormat(u"%g", b.axisMax)));
}

void CjdTimespan::ResetBlock() {
    InitTimespanBlock(&m_block);
}

void CjdTimespan::AxisFromItems() {
    TimespanBlock& b = m_block;
    // Reads unit, period and item count from the block, so a caller must store these before asking
    // for the axis.
    auto d = [&](std::int32_t u) { return DurationOfItems(b.itemUnit, b.itemPeriod, b.items, u); };
    b.axisUnit = AxisUnitFor(d, 0.5, false);
    b.axisMax = RoundUp(d(b.axisUnit));
}

void CjdTimespan::AxisFromDuration(std::int32_t unit, std::int32_t duration) {
    // Works from the arguments alone, unlike AxisFromItems, so it may run before the block is
    // filled.
    auto d = [&](std::int32_t u) { return ScaleByRatio(duration, unit, u); };
    m_block.axisUnit = AxisUnitFor(d, 10, true);
    m_block.axisMax = RoundUp(d(m_block.axisUnit));
}

void CjdTimespan::SetByDuration(std::int32_t unit, std::int32_t duration, std::int32_t items) {
    TimespanBlock& b = m_block;
    AxisFromDuration(unit, duration);
    b.items = items;
    b.itemUnit = unit;
    b.duration = duration;
    // n items enclose n - 1 intervals: 1000 ms with 101 items gives a period of 10. When the
    // division leaves a remainder, as with 301 items, or there are fewer than 2 items, the period
    // becomes 1. Testing the interval count first also keeps the remainder from dividing by zero.
    const long long intervals = static_cast<long long>(items) - 1;
    b.itemPeriod =
        intervals >= 1 && duration % intervals == 0 ? static_cast<std::int32_t>(duration / intervals) : 1;
    b.noLimit = 0;
    b.noLimitItems = items;
}

bool CjdTimespan::SetByItemPeriod(std::int32_t unit, std::int32_t period, std::int32_t items) {
    if (items < 2)
        items = 2;
    // Multiplied in 64 bits and checked before the first write to the block, which is what leaves
    // the timespan untouched on failure. For example, 101 items at 10 ms last 1000 ms.
    const long long duration = static_cast<long long>(period) * (static_cast<long long>(items) - 1);
    if (!FitsInt32(duration))
        return false;
    TimespanBlock& b = m_block;
    b.itemPeriod = period;
    b.itemUnit = unit;
    b.items = items;
    b.duration = static_cast<std::int32_t>(duration);
    AxisFromItems();
    b.noLimit = 0;
    b.noLimitItems = items;
    return true;
}

void CjdTimespan::SetAxisUnit(std::int32_t unit) {
    TimespanBlock& b = m_block;
    const double m = b.axisMax;
    const std::int32_t old = b.axisUnit;
    // Finds out which length the axis maximum was rounded up from, that of the items or the stored
    // duration, by how close it lies to each in the old unit.
    const double dI = std::fabs(m - RoundUp(DurationOfItems(b.itemUnit, b.itemPeriod, b.items, old)));
    const double dD = std::fabs(m - RoundUp(ConvertTime(b.itemUnit, b.duration, old)));
    // An axis more than 1 away from both lengths was chosen independently, so its own value is
    // converted. Otherwise the new maximum is derived afresh from the nearer length, the items
    // winning a tie, because converting the rounded value would enlarge it: 91 items at 1 second
    // show as 2 minutes, and switching to seconds gives 90, not 120.
    if (dI > 1 && dD > 1)
        b.axisMax = RoundUp(ConvertTime(old, m, unit));
    else if (dD >= dI)
        b.axisMax = RoundUp(DurationOfItems(b.itemUnit, b.itemPeriod, b.items, unit));
    else
        b.axisMax = RoundUp(ConvertTime(b.itemUnit, b.duration, unit));
    b.axisUnit = unit;
}

std::int32_t CjdTimespan::SetNoLimitItems(std::int32_t requested) {
    m_block.noLimitItems = ChooseNoLimitItems(m_block.items, m_block.itemPeriod, requested);
    return m_block.noLimitItems;
}

std::int32_t CjdTimespan::ChooseNoLimitItems(std::int32_t items, std::int32_t period,
                                             std::int32_t requested) {
    static const std::int32_t kFactors[] = {1, 2, 4, 5, 10, 20, 40, 50, 100};
    const long long intervals = static_cast<long long>(items) - 1;
    long long best = -1;
    for (std::int32_t k : kFactors) {
        // Stops before (items - 1) * k + 1 or period * k would leave the int32 range. The factors
        // rise, so the later ones would fail as well.
        if (2147483646 / k < intervals || 2147483647 / k < period)
            break;
        const long long candidate = intervals * k + 1;
        if (candidate > 2401)
            continue;
        // With 101 items and 1000 requested the candidates are 101, 201, 401, 501, 1001 and 2001,
        // and 1001 wins. On a tie the larger count is taken, since it comes later: a request of
        // 301 gives 401, not 201.
        if (best < 0 || std::llabs(candidate - requested) <= std::llabs(best - requested))
            best = candidate;
    }
    // More than 2401 items leave no candidate at all, and the request is then returned unchanged.
    return best < 0 ? requested : static_cast<std::int32_t>(best);
}

bool CjdTimespan::Equals(const CjdTimespan& other) const {
    const TimespanBlock& a = m_block;
    const TimespanBlock& b = other.m_block;
    // Compares the stored numbers as they are, so 1000 ms and 1 second differ here although they
    // mean the same time.
    return a.itemUnit == b.itemUnit && a.itemPeriod == b.itemPeriod && a.duration == b.duration &&
           a.items == b.items && a.axisUnit == b.axisUnit && a.axisMax == b.axisMax &&
           a.noLimit == b.noLimit && a.noLimitItems == b.noLimitItems;
}

int CjdTimespan::Compare(const TimespanBlock& o) const {
    const TimespanBlock& b = m_block;
    // The length is taken as items times period, in double so that the product cannot overflow an
    // int32. The stored duration and both no-limit fields take no part, so timespans that differ
    // only there compare as equal.
    if (int c = CompareScaled(static_cast<double>(b.items) * b.itemPeriod, b.itemUnit,
                              static_cast<double>(o.items) * o.itemPeriod, o.itemUnit))
        return c;
    if (int c = CompareScaled(b.itemPeriod, b.itemUnit, o.itemPeriod, o.itemUnit))
        return c;
    return CompareScaled(b.axisMax, b.axisUnit, o.axisMax, o.axisUnit);
}

int CjdTimespan::ComparePeriodWith(std::int32_t period, std::int32_t unit) const {
    return CompareScaled(m_block.itemPeriod, m_block.itemUnit, period, unit);
}

std::int32_t CjdTimespan::PeriodInMilliseconds() const {
    return ScaleIntByRatio(m_block.itemPeriod, m_block.itemUnit, kMilli);
}

double CjdTimespan::ItemRate(std::int32_t period, std::int32_t unit, std::int32_t perUnit) {
    const double p = ScaleByRatio(period, unit, perUnit);
    // A zero period yields a rate of 0 instead of an infinite one. A period of 10 ms gives 100 per
    // second or 6000 per minute.
    return p == 0 ? 0 : 1.0 / p;
}

double CjdTimespan::DurationOfItems(std::int32_t unit, std::int32_t period, std::int32_t items,
                                    std::int32_t toUnit) {
    // Converted to double before subtracting and multiplying, so large counts do not overflow. One
    // item lasts 0; 101 items of 10 ms last 1 second.
    return ScaleByRatio((static_cast<double>(items) - 1) * period, unit, toUnit);
}

double CjdTimespan::ConvertTime(std::int32_t unit, double value, std::int32_t toUnit) {
    return ScaleByRatio(value, unit, toUnit);
}

void CjdTimespan::DescribeTimeUnit(CxxTString& out, std::int32_t unit, bool plural, bool abbreviated) {
    struct Words {
        std::int32_t unit;
        UINT abbreviation, singular, pluralWord;
    };
    static const Words kWords[] = {
        {kSecond, IDS_DRV_SECOND_ABBR, IDS_DRV_SECOND, IDS_DRV_SECONDS},
        {kMinute, IDS_DRV_MINUTE_ABBR, IDS_DRV_MINUTE, IDS_DRV_MINUTES},
        {kHour, IDS_DRV_HOUR_ABBR, IDS_DRV_HOUR, IDS_DRV_HOURS},
        {kDay, IDS_DRV_DAY_ABBR, IDS_DRV_DAY, IDS_DRV_DAYS},
        {kNano, IDS_DRV_NANOSECOND_ABBR, IDS_DRV_NANOSECOND, IDS_DRV_NANOSECONDS},
        {kMicro, IDS_DRV_MICROSECOND_ABBR, IDS_DRV_MICROSECOND, IDS_DRV_MICROSECONDS},
        {kMilli, IDS_DRV_MILLISECOND_ABBR, IDS_DRV_MILLISECOND, IDS_DRV_MILLISECONDS},
        {kCenti, IDS_DRV_CENTISECOND_ABBR, IDS_DRV_CENTISECOND, IDS_DRV_CENTISECONDS},
    };
    // Starts with the error texts, which remain if the unit is not in the table.
    Words w{unit, IDS_DRV_UNIT_ERROR_ABBR, IDS_DRV_UNIT_ERROR, IDS_DRV_UNIT_ERROR};
    for (const Words& entry : kWords)
        if (entry.unit == unit)
            w = entry;
    // The abbreviation takes precedence, whatever plural says.
    out = Message(abbreviated ? w.abbreviation : plural ? w.pluralWord : w.singular);
}

void CjdTimespan::Describe(TimespanTexts& t) const {
    const TimespanBlock& b = m_block;
    FormatNumberFixed(t.durationText, 19, b.axisMax, 0);
    DescribeTimeUnit(t.durationUnit, b.axisUnit, b.axisMax > 1, false);

    const int d = DecimalPlacesForScaled(b.itemPeriod, b.itemUnit, false);
    // Rounding to the decimals of the period removes conversion noise, on which the comparisons
    // with 1 and 60 below would otherwise stumble.
    const double s = RoundDecimalsByMode(ScaleByRatio(b.itemPeriod, b.itemUnit, kSecond), d, kRoundNearest);
    auto show = [&](double value, int decimals, std::int32_t unit) {
        FormatNumberFixed(t.periodText, 19, value, decimals < 0 ? 0 : decimals);
        DescribeTimeUnit(t.periodUnit, unit, value != 1, false);
    };
    if (s < 0.001) {
        // Moving to microseconds shifts the decimal point by six places, so six fewer decimals are
        // needed; show turns a negative number of decimals into 0.
        show(s * 1e6, d - 6, kMicro);
    } else if (s < 1 && (d > 5 || b.axisUnit == kMilli)) {
        show(s * 1e3, d - 3, kMilli);
    } else if (s < 60) {
        // Also reached below 1 second if the axis is not in milliseconds and five decimals are
        // enough, so 10 ms on a seconds axis reads as 0.01 seconds.
        show(s, d, kSecond);
    } else if (std::fmod(s, 60.0) == 0) {
        // Only whole minutes are shown as minutes: 120 seconds become 2 minutes, while 90 seconds
        // stay in seconds.
        FormatNumberG(t.periodText, s / 60);
        DescribeTimeUnit(t.periodUnit, kMinute, s / 60 != 1, false);
    } else {
        show(s, d, kSecond);
    }

    // Axis units below a second are negative and have no rate text of their own, so their rate is
    // given per second.
    const std::int32_t rateUnit = b.axisUnit > 0 ? b.axisUnit : kSecond;
    FormatNumberFixed(t.rateText, 19, ItemRate(b.itemPeriod, b.itemUnit, rateUnit), 0);
    UINT rateWord = IDS_DRV_RATE_ERROR;
    switch (rateUnit) {
    case kSecond:
        rateWord = IDS_DRV_PER_SECOND;
        break;
    case kMinute:
        rateWord = IDS_DRV_PER_MINUTE;
        break;
    case kHour:
        rateWord = IDS_DRV_PER_HOUR;
        break;
    case kDay:
        rateWord = IDS_DRV_PER_DAY;
        break;
    default:
        break;
    }
    t.rateUnit = Message(rateWord);
    t.itemsText.Format(u"%d", b.items);
}

std::int32_t CjdTimespan::TimeUnitFactor(std::u16string_view letter) {
    const CxxTString l(letter);
    if (l.EqualsNoCase(u"u"))
        return kMicro;
    // Milliseconds go by "t" because "m" stands for minutes.
    if (l.EqualsNoCase(u"t"))
        return kMilli;
    if (l.EqualsNoCase(u"s"))
        return kSecond;
    if (l.EqualsNoCase(u"m"))
        return kMinute;
    if (l.EqualsNoCase(u"h"))
        return kHour;
    if (l.EqualsNoCase(u"d"))
        return kDay;
    return -1;
}

// --- the list ----------------------------------------------------------------------------------

bool CjdTimespanList::AddUnique(const CjdTimespan& timespan) {
    // A duplicate is left out but still reported as success, so the result does not tell whether
    // the list grew.
    for (const CjdTimespan& t : *this)
        if (t.Compare(timespan.m_block) == 0)
            return true;
    push_back(timespan);
    return true;
}

bool CjdTimespanList::AddBlock(const TimespanBlock& block) {
    return AddUnique(CjdTimespan(block));
}

int CjdTimespanList::FindMatch(const TimespanBlock& block) const {
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i].Compare(block) == 0)
            return static_cast<int>(i);
    // Without an equal entry, the first one that compares larger is taken. This is the next larger
    // timespan only if the list is in ascending order; if every entry is smaller the result is -1.
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i].Compare(block) == 1)
            return static_cast<int>(i);
    return -1;
}

int CjdTimespanList::FindNearest(const TimespanBlock& block) const {
    auto length = [](const TimespanBlock& b) {
        return CjdTimespan::DurationOfItems(b.itemUnit, b.itemPeriod, b.items, kSecond);
    };
    auto period = [](const TimespanBlock& b) { return ScaleByRatio(b.itemPeriod, b.itemUnit, kSecond); };
    int best = -1;
    double bestLength = 0, bestPeriod = 0;
    for (std::size_t i = 0; i < size(); ++i) {
        const TimespanBlock& b = (*this)[i].m_block;
        const double dl = std::fabs(length(b) - length(block));
        const double dp = std::fabs(period(b) - period(block));
        // The length decides, and the period matters only when two lengths are equally far off.
        // The strict comparisons keep the earlier entry on a full tie, and an empty list gives -1.
        if (best < 0 || dl < bestLength || (dl == bestLength && dp < bestPeriod)) {
            best = static_cast<int>(i);
            bestLength = dl;
            bestPeriod = dp;
        }
    }
    return best;
}

std::int32_t CjdTimespanList::SetNoLimitItemsAll(std::int32_t requested) {
    std::int32_t last = 0;
    // Each timespan picks a count that suits its own items, so the results may differ; the last
    // one is returned, or 0 for an empty list.
    for (CjdTimespan& t : *this)
        last = t.SetNoLimitItems(requested);
    return last;
}

std::int32_t CjdTimespanList::SetNoLimitAll(std::int32_t flag) {
    for (CjdTimespan& t : *this)
        t.m_block.noLimit = flag;
    return empty() ? 0 : flag;
}

bool CjdTimespanList::ReadText(CxxTStringStream& stream) {
    CxxTString line, field;
    while (ReadWideLine(stream, line)) {
        if (line.empty() || !line.GetTrimmedField(field, u',', 2))
            continue;
        line.GetTrimmedField(field, u',', 0);
        const double length = TextToDouble(field);
        line.GetTrimmedField(field, u',', 1);
        const std::int32_t axisUnit = CjdTimespan::TimeUnitFactor(field);
        line.GetTrimmedField(field, u',', 2);
        const double interval = TextToDouble(field);

        // A tenth of the longest time that int32 counts of the unit can hold, expressed in the
        // axis unit: about 214.7 seconds for microseconds and 214748 seconds for milliseconds.
        auto limit = [&](std::int32_t unit) { return ScaleByRatio(2147483647.0, unit, axisUnit) / 10; };
        const int places = DecimalPlacesForValue(interval, false);
        std::int32_t unit = kSecond;
        // More decimals in the interval call for a finer unit, but a length beyond that unit's
        // limit moves on to the next coarser one. The line "10,s,0.005" has three decimals and
        // gets milliseconds: period 5, duration 10000, 2001 items.
        if (places > 3 && length < limit(kMicro))
            unit = kMicro;
        else if (places > 2 && length < limit(kMilli))
            unit = kMilli;
        else if (places > 0 && length < limit(kCenti))
            unit = kCenti;
        // Both become whole counts of the chosen unit. The negated comparisons below also turn
        // away a value that is not a number.
        const double period = std::round(ScaleByRatio(interval, kSecond, unit));
        const double duration = std::round(ScaleByRatio(length, axisUnit, unit));
        // An interval that rounds to nothing in the chosen unit, or numbers the block cannot
        // hold, make no timespan.
        if (!(period >= 1) || !(duration >= 0) || period > 2147483647.0 || duration > 2147483647.0)
            continue;
        const long long p = static_cast<long long>(period);
        // The division drops an incomplete last interval: "1,s,0.3" gives period 30 and duration
        // 100 in hundredths, hence 3 intervals, a stored duration of 90 and 4 items. The axis
        // still shows the full length of 1.
        const long long n = static_cast<long long>(duration) / p;
        if (!FitsInt32(p * n) || !FitsInt32(n + 1))
            continue;
        TimespanBlock b;
        std::memset(&b, 0, sizeof b);
        b.itemUnit = unit;
        b.itemPeriod = static_cast<std::int32_t>(p);
        b.duration = static_cast<std::int32_t>(p * n);
        b.items = static_cast<std::int32_t>(n + 1);
        b.axisUnit = axisUnit;
        b.axisMax = length;
        b.noLimit = 0;
        b.noLimitItems = b.items;
        // Running out of memory ends the reading with false; entries added by earlier lines stay
        // in the list.
        try {
            if (!AddBlock(b))
                return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

bool CjdTimespanList::LoadFromFile(UINT messageId) {
    CxxFileSpec file;
    file.SetFromMessage(messageId);
    CxxTStringStream stream;
    // The list is not emptied first, so the entries of the file are added to those already
    // present.
    if (!ReadTextFileUtf8(stream, file))
        return false;
    return ReadText(stream);
}
