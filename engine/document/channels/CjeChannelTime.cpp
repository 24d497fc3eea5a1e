/*
 * Keeps the time of each item twice: in the time base, as ticks and times in the item unit, and in
 * the real channel's store, converted to the axis unit. The time base is the origin, and the
 * stored values are computed again from it when a unit or period changes. In a run an event sets
 * the live tick, live time and live value together, and AddItem then stores all three. Operations
 * on items therefore change the time base first and the values after it. The timespan, the span
 * and the time base repeat the same period and units, and ApplyTimespan brings them into step.
 */
#include "engine/document/channels/CjeChannelTime.h"

#include "engine/document/objects/CjeReadings.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "resources/resource.h"

#include <emmintrin.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kTimeField = 10;
constexpr int kTimeFullField = 256;
// Unit factors are signed: a positive factor multiplies into the base unit, a negative one
// divides. A time of 1500 in kMilli is 1500 / 1000 = 1.5 in kSecond.
constexpr std::int32_t kSecond = 1;
constexpr std::int32_t kMilli = -1000;

// A unit factor of 0 is a unit not yet set; it converts as the base unit rather than
// dividing by zero.
LONG Factor(std::int32_t unit) {
    return unit == 0 ? 1 : unit;
}

double Convert(double value, std::int32_t from, std::int32_t to) {
    // The missing marker is itself a number, so scaling it would turn it into an ordinary time.
    if (IsMissing(value))
        return value;
    return ScaleByRatio(value, Factor(from), Factor(to));
}

// Convert for a whole block: the factors are read once and each value goes through the
// same two operations ScaleByRatio makes, in line, so that a block's times are those the
// item loop stores, bit for bit.
class BlockConversion {
public:
    // The signs are turned into directions once, leaving both factors positive. From -1000 to 60,
    // a time of 90000 is divided by 1000 to 90 and then by 60 to 1.5.
    BlockConversion(std::int32_t from, std::int32_t to) {
        const LONG a = Factor(from), b = Factor(to);
        m_intoDivides = a < 0;
        m_into = a < 0 ? -static_cast<double>(a) : static_cast<double>(a);
        m_outMultiplies = b < 0;
        m_out = b < 0 ? -static_cast<double>(b) : static_cast<double>(b);
        m_intoOne = m_into == 1;
        m_outOne = m_out == 1;
    }
    double operator()(double value) const {
        if (IsMissing(value))
            return value;
        // A factor of 1 leaves every value as it is, exactly: its division is skipped.
        const double v = m_intoOne ? value : m_intoDivides ? value / m_into : value * m_into;
        return m_outOne ? v : m_outMultiplies ? v * m_out : v / m_out;
    }

    // The times of a block's ticks; a tick of INT32_MIN has none.
    void Column(const std::int32_t* ticks, double* values, int n) const {
        int i = 0;
        // The paired loop makes one division and nothing else, so it serves only a unit that
        // divides on the way in and a factor of 1 on the way out. Other unit pairs go wholly
        // through the loop at the end.
        if (m_intoDivides && !m_intoOne && m_outOne) {
            // Two divisions an instruction, each rounded as the one at a time: the common
            // grid in milliseconds shown in seconds.
            const __m128d into = _mm_set1_pd(m_into);
            for (; i + 2 <= n; i += 2) {
                // One tick without a plain time sends both through the single conversion, since a
                // division would make a number of its marker.
                if (!Plain(ticks[i]) || !Plain(ticks[i + 1])) {
                    values[i] = One(ticks[i]);
                    values[i + 1] = One(ticks[i + 1]);
                    continue;
                }
                // Loads 8 bytes, just the two ticks of this pair, so the read stays within the
                // block.
                const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ticks + i));
                _mm_storeu_pd(values + i, _mm_div_pd(_mm_cvtepi32_pd(pair), into));
            }
        }
        // Takes the odd last tick after the pairs, or the whole block when the paired loop did not
        // run.
        for (; i < n; ++i)
            values[i] = One(ticks[i]);
    }

private:
    // A tick whose time converts as any number: it has one, and it is no missing marker.
    static bool Plain(std::int32_t tick) {
        return tick != INT32_MIN && !IsMissing(static_cast<double>(tick));
    }
    double One(std::int32_t tick) const {
        return tick == INT32_MIN ? kMissingValue : (*this)(static_cast<double>(tick));
    }

    double m_into = 1, m_out = 1;
    bool m_intoDivides = false, m_outMultiplies = false;
    bool m_intoOne = false, m_outOne = false;
};

} // namespace

CjeChannelTime::CjeChannelTime() {
    m_kind = CjeSOBKind::TimeChannel;
}

CjeChannelTime::~CjeChannelTime() = default;

CxxDynamic& CjeChannelTime::Creator() {
    return CxxDynamicCreator<CjeChannelTime>::Instance("CjeChannelTime");
}

void CjeChannelTime::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeChannelReal::Serialize(ar);
    m_timeBase.Serialize(ar);
    m_timespan.Serialize(ar);
    ar.Exchange(m_liveTick, m_liveTime);
    // Files before version 3 do not hold this flag, and reading it from them would take the bytes
    // that follow.
    if (ar.IsStoring() || version >= 3)
        ar.Exchange(m_isTimeVariable);
    else
        m_isTimeVariable = false;
    if (ar.IsStoring() || version >= 4)
        return;
    // Older files could hold a restarted or missing time after the recording proper;
    // they end before it.
    for (int item = 1; item < m_itemCount; ++item) {
        // Item 0 is not tested, as a recording may start at 0. The negated comparison also catches
        // a value that is not a number. Times 0, 1, 2, 0, 1 are cut from item 3 on, and one cut is
        // enough because it takes the rest with it.
        if (!(GetValue(item) > 0)) {
            EraseFrom(item);
            break;
        }
    }
}

bool CjeChannelTime::CanRemove() {
    return m_doc && m_doc->GetMode() != CjeDocMode::Sensing && !HasItems();
}

int CjeChannelTime::GetBitmapId() {
    return IDB_SOB_TIME;
}

int CjeChannelTime::GetBitmapIdFor(int variant) {
    switch (variant) {
    case 1:
        return IDB_SOB_TIME_1;
    case 2:
        return IDB_SOB_TIME_2;
    default:
        return IDB_SOB_TIME;
    }
}

// The channel object stays where it is: it is only marked as not in use, and the views are told to
// withdraw it.
void CjeChannelTime::Remove() {
    if (!CanRemove())
        return;
    m_isTimeVariable = false;
    m_inUse = false;
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, CjeHint::TimeChannelWithdrawn, this);
}

void CjeChannelTime::InitNew() {
    CjeChannelReal::InitNew();
    CxxMsg& messages = CxxMessages();
    m_name = messages.GetText(IDS_TIME_CHANNEL_NAME);
    m_symbol = messages.GetText(IDS_TIME_CHANNEL_SYMBOL);
    m_colour = 0x2000000;
    const CjeMinMaxReal range(0, 60);
    m_scale.SetDefaultRange(range);
    m_scale.SetRange(range);
    m_scale.UpdateFactor();
    // The time base must have a place for each stored value before ApplyTimespan recomputes the
    // values from it.
    m_timeBase.Resize(static_cast<int>(m_values.size()));
    CjdTimespan own = m_timespan;
    own.m_block.noLimit = m_doc ? m_doc->Services().DefaultNoLimit() : 0;
    // The document's no-limit setting goes in first because LoadDefaultTimespan carries it over
    // into the timespan it picks. With no list to pick from, this timespan is the one that stays.
    ApplyTimespan(own, true);
    LoadDefaultTimespan();
}

// --- run events ---

void CjeChannelTime::PrepareItem(int item) {
    // Before the first items there is no earlier time: the run starts from 0.
    const double live = item >= 1 ? GetValue(item - 1) : 0.0;
    // Item 1 has one earlier time but not two, so its live value is that of item 0 and its
    // reference is 0.
    const double reference = item >= 2 ? GetValue(item - 2) : 0.0;
    SetLiveAndReference(live, reference);
}

void CjeChannelTime::RecalculateItem(int item) {
    LiveFromTimeBase(item);
}

// A derived class may compute its items differently, so it does not qualify for the block path and
// is left to the item loop.
bool CjeChannelTime::CanRecalculateBlock() {
    return typeid(*this) == typeid(CjeChannelTime);
}

bool CjeChannelTime::PrepareRecalculateBlock(int, int) {
    return CanRecalculateBlock();
}

void CjeChannelTime::RecalculateBlock(int first, int end) {
    if (end <= first)
        return;
    // Storing an item writes back into the time base what the item read from it, which
    // leaves the time base as it was: only the values and the live time change.
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(end - first));
    for (int i = first; i < end; ++i)
        values.push_back(ToAxisUnit(m_timeBase.GetTime(i)));
    StoreBlock(first, end, values.data());
    // The live tick and time end at the last item of the block, where the item loop would have
    // left them.
    m_liveTick = m_timeBase.m_ticks.Get(end - 1);
    m_liveTime = m_timeBase.m_times.Get(end - 1);
}

void CjeChannelTime::TimingItem(int item) {
    LiveFromTimeBase(item);
}

void CjeChannelTime::BeginSensingTimed(int item) {
    const TimespanBlock& b = m_timespan.m_block;
    // Leaves the time base alone when it already is the grid the timespan describes. Otherwise the
    // items already stored get their times from the new base too, so the values are recomputed
    // before the run starts.
    if (m_timeBase.m_explicit || m_timeBase.m_period != b.itemPeriod || m_timeBase.m_unit != b.itemUnit) {
        m_timeBase.SetBase(b.itemUnit, b.itemPeriod, false);
        RecomputeValues();
    }
    BeginSensing(item);
}

void CjeChannelTime::BeginSensingSnapshot(int item) {
    // A snapshot takes its times from the logger's ticks, so the base must hold explicit times in
    // milliseconds. The period is passed through unchanged.
    if (!m_timeBase.m_explicit || m_timeBase.m_unit != kMilli) {
        m_timeBase.SetBase(kMilli, m_timeBase.m_period, true);
        RecomputeValues();
    }
    // What is stored from the starting item on goes before the run begins, in the time base and
    // the values alike.
    EraseFrom(item);
    BeginSensing(item);
}

void CjeChannelTime::SensingItemTimed(int item, const CjeReadings&) {
    // Multiplied in 64 bits so that the range test sees the true product. Item 3 with a period of
    // 500 gives tick 1500, which is 1.5 on an axis in seconds if the unit is kMilli.
    const std::int64_t tick = static_cast<std::int64_t>(item) * m_timeBase.m_period;
    // INT32_MIN itself is refused as well, because it marks a tick without a time.
    if (tick > INT32_MAX || tick <= INT32_MIN) {
        // A grid point beyond the tick range has no time.
        m_liveTick = INT32_MIN;
        m_liveTime = kMissingValue;
        StepLiveValue(kMissingValue);
        return;
    }
    m_liveTick = static_cast<std::int32_t>(tick);
    m_liveTime = static_cast<double>(tick);
    StepLiveValue(ToAxisUnit(m_liveTime));
}

bool CjeChannelTime::PrepareSenseBlock(int, int) {
    // Only the class whose timed item is the one above.
    return typeid(*this) == typeid(CjeChannelTime);
}

void CjeChannelTime::SenseBlock(int first, int end, const CjeReadingsBlock&) {
    if (end <= first)
        return;
    // What SensingItemTimed and AddItem do for each item, the time base first.
    m_timeBase.SetGridItems(first, end);
    m_liveTick = m_timeBase.m_ticks.Get(end - 1);
    m_liveTime = m_timeBase.m_times.Get(end - 1);
    // This may be the tail of the store itself, already grown, or a separate column.
    // StoreSensedColumn tells them apart by the address, so the same pointer must be handed on.
    double* values = SensedColumn(first, end);
    // Taken only after SetGridItems has written the block's ticks, which are read here in place of
    // computing them again.
    const std::int32_t* ticks = m_timeBase.m_ticks.data() + first;
    const BlockConversion convert(m_timeBase.m_unit, m_timespan.m_block.axisUnit);
    convert.Column(ticks, values, end - first);
    StoreSensedColumn(first, end, values);
    // Grown up to the block's end only when the time base is too.
    if (m_timeBase.Count() != end || m_timeBase.m_times.size() != static_cast<std::size_t>(end))
        m_sensedTo = -1;
}

void CjeChannelTime::SensingItemSnapshot(int, const CjeReadings&) {
    CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
    // Without an active logger the item is stamped with tick 0.
    m_liveTick = logger ? logger->GetLastItemTick() : 0;
    m_liveTime = static_cast<double>(m_liveTick);
    StepLiveValue(ToAxisUnit(m_liveTime));
}

// Explicit times exist only in the time base and have to be read from it. On a grid the time
// follows from the item number alone, so it is computed, and the empty readings passed along are
// ignored.
void CjeChannelTime::ModelItem(int item) {
    if (m_timeBase.m_explicit)
        LiveFromTimeBase(item);
    else
        SensingItemTimed(item, CjeReadings());
}

// The value comes from the replay copy through the base class, while tick and time are read from
// the time base.
void CjeChannelTime::ReplayItem(int item) {
    m_liveTick = m_timeBase.m_ticks.Get(item);
    m_liveTime = m_timeBase.m_times.Get(item);
    CjeChannelReal::ReplayItem(item);
}

// --- item operations: the time base first, then the values and the channel ---

void CjeChannelTime::ClearItems() {
    m_timeBase.Clear();
    CjeChannelReal::ClearItems();
}

void CjeChannelTime::Reserve(int count) {
    m_timeBase.Reserve(count);
    CjeChannelReal::Reserve(count);
}

// Writes whatever the last run event left live, so tick, time and live value must belong to this
// item by now.
void CjeChannelTime::AddItem(int item) {
    m_timeBase.SetAt(item, m_liveTick, m_liveTime);
    CjeChannelReal::AddItem(item);
}

void CjeChannelTime::DeleteItem(int item) {
    m_timeBase.DeleteAt(item);
    CjeChannelReal::DeleteItem(item);
}

void CjeChannelTime::ClearItemValue(int item) {
    m_timeBase.SetMissing(item);
    SetValue(item, kMissingValue);
    // Only clearing the last item shortens the channel. Of 5 items, clearing item 4 leaves a count
    // of 4, but clearing item 2 keeps the count at 5 with a missing value in the middle.
    if (item >= 0 && item == m_itemCount - 1)
        --m_itemCount;
    m_order.Invalidate();
    InvalidateDataLines();
}

void CjeChannelTime::Truncate(int count) {
    m_timeBase.Resize(count);
    CjeChannelReal::Truncate(count);
}

void CjeChannelTime::Compact() {
    m_timeBase.Compact();
    TimespanBlock& b = m_timespan.m_block;
    auto doubled = [](std::int32_t v) {
        // Widened before doubling, then held at INT32_MAX. The largest value CanCompact admits,
        // 0x3FFFFFFF, doubles to 2147483646 and still fits.
        const std::int64_t d = static_cast<std::int64_t>(v) * 2;
        return d > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(d);
    };
    b.itemPeriod = doubled(b.itemPeriod);
    b.duration = doubled(b.duration);
    b.axisMax *= 2;
    // The span's step must follow the doubled period, since CanCompact and NormaliseAfterLoad both
    // refuse when the two differ.
    SetStepText();
    CjeChannelReal::Compact();
}

void CjeChannelTime::DeleteFirst(int count) {
    m_timeBase.DropFirst(count);
    CjeChannelReal::DeleteFirst(count);
    // The values start at 0 again from the first real one; missing values stay missing.
    const auto first = std::find_if(m_values.begin(), m_values.end(), [](double v) { return !IsMissing(v); });
    // With nothing but missing values left there is no start to measure from.
    if (first == m_values.end())
        return;
    // A copy, because the loop overwrites the very element it came from. Remaining values 3, 4, 5
    // become 0, 1, 2.
    const double base = *first;
    for (double& v : m_values)
        if (!IsMissing(v))
            v -= base;
    // The loop wrote past SetValue, which would have marked the extremes as out of date.
    m_extremes.Invalidate(0);
}

bool CjeChannelTime::EraseFrom(int item) {
    m_timeBase.EraseFrom(item);
    return CjeChannelReal::EraseFrom(item);
}

// --- span, timespan and scale ---

void CjeChannelTime::SetStepText() {
    const TimespanBlock& b = m_timespan.m_block;
    m_span.step = b.itemPeriod;
    m_span.stepText = CxxFormat(u"%lu", static_cast<unsigned long>(static_cast<std::uint32_t>(b.itemPeriod)));
}

void CjeChannelTime::SetSpan(const CjeSpan& span, bool notify) {
    if (m_span == span)
        return;
    // Works on a copy of the current timespan, so that what a span does not carry, such as the
    // duration, the axis maximum and the no-limit setting, is kept.
    CjdTimespan timespan = m_timespan;
    TimespanBlock& b = timespan.m_block;
    b.itemUnit = span.numerator;
    // The step is a double; converting one outside the integer's range is undefined, so it is
    // clamped first. A fraction is cut off: 2.7 becomes 2.
    b.itemPeriod = static_cast<std::int32_t>(
        std::clamp(span.step, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    b.items = span.itemCount;
    b.axisUnit = span.denominator;
    ApplyTimespan(timespan, notify);
}

// Brings the time base, the timespan and the span to the same period and units. The values are
// recomputed only after both units are in place, as the conversion reads one from the time base
// and the other from the timespan. The time base becomes a grid here, even if it held explicit
// times before.
void CjeChannelTime::ApplyTimespan(const CjdTimespan& timespan, bool notify) {
    const TimespanBlock& given = timespan.m_block;
    m_timeBase.SetBase(given.itemUnit, given.itemPeriod, false);
    m_timespan.m_block = given;
    m_span.numerator = given.itemUnit;
    m_span.denominator = given.axisUnit;
    m_span.origin = 0;
    m_span.originText = u"0";
    SetStepText();
    m_span.itemCount = given.items;
    CjdTimespan::DescribeTimeUnit(m_units, given.axisUnit, true, false);
    // The quiet form leaves the scales of this channel and of the item channel untouched.
    if (!notify) {
        RecomputeValues();
        return;
    }
    SetScaleFromTimespan(this);
    RecomputeValues();
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (CjeChannel* items = sys ? sys->GetItemChannel() : nullptr)
        items->SetScaleFromTimespan(this);
}

bool CjeChannelTime::LoadDefaultTimespan() {
    CjdTimespanList list;
    if (!m_doc || !m_doc->Services().TimespanList(list) || list.empty())
        return false;
    // An exact match is preferred, then the nearest entry, and the first of the list if neither
    // gives a valid index.
    int index = list.FindMatch(m_timespan.m_block);
    if (index < 0)
        index = list.FindNearest(m_timespan.m_block);
    if (index < 0 || index >= static_cast<int>(list.size()))
        index = 0;
    CjdTimespan chosen = list[static_cast<std::size_t>(index)];
    // The no-limit choice belongs to the current setting and not to the list entry, so it survives
    // the change.
    chosen.m_block.noLimit = m_timespan.m_block.noLimit;
    ApplyTimespan(chosen, true);
    return true;
}

// Changes how times are shown, not the times: the time base stays as it is and the values are
// derived from it afresh, so switching units back and forth gathers no rounding errors.
void CjeChannelTime::SetAxisUnit(std::int32_t unit) {
    const std::int32_t old = m_timespan.m_block.axisUnit;
    m_timespan.SetAxisUnit(unit);
    m_span.denominator = m_timespan.m_block.axisUnit;
    CjdTimespan::DescribeTimeUnit(m_units, m_timespan.m_block.axisUnit, true, false);
    // The scale has no time base to be derived from, so its ranges are converted from the old
    // unit, which is why that was read before the change.
    m_scale.ScaleRanges(Factor(old), Factor(m_timespan.m_block.axisUnit));
    RecomputeValues();
}

int CjeChannelTime::GetTimespanItemCount() {
    const TimespanBlock& b = m_timespan.m_block;
    return b.noLimit ? b.noLimitItems : b.items;
}

// The axis runs from 0 to the larger of two lengths: the planned one and the one the present items
// need. Recorded items thus stay in view when they outgrow the plan.
void CjeChannelTime::SetScaleFromTimespan(CjeChannel* source) {
    const TimespanBlock& b = m_timespan.m_block;
    double a = b.axisMax;
    CjeChannel* stepping = m_doc ? m_doc->GetModeller().GetSteppingChannel() : nullptr;
    // When the call is for the channel the modeller steps, the planned length comes from that
    // channel's own item count and replaces the timespan's axis maximum.
    if (source && source == stepping)
        a = std::ceil(CjdTimespan::DurationOfItems(Factor(b.itemUnit), b.itemPeriod,
                                                   source->GetSpan().itemCount - 1, Factor(b.axisUnit)));
    // Items are fence posts: 11 items enclose 10 steps. An empty channel counts as 0 steps, not
    // -1.
    const int spans = std::max(m_itemCount - 1, 0);
    const double d =
        std::ceil(CjdTimespan::DurationOfItems(Factor(b.itemUnit), b.itemPeriod, spans, Factor(b.axisUnit)));
    double e = std::max(a, d);
    // An axis needs some length, so a zero, negative or undefined one becomes 0 to 1.
    if (!(e > 0))
        e = 1;
    const CjeMinMaxReal range(0, e);
    m_scale.SetDefaultRange(range);
    m_scale.SetRange(range);
}

void CjeChannelTime::ApplyModellerScale() {
    SetScaleFromTimespan(m_doc ? m_doc->GetModeller().GetSteppingChannel() : nullptr);
}

// --- values from the time base ---

double CjeChannelTime::ToAxisUnit(double time) const {
    return Convert(time, m_timeBase.m_unit, m_timespan.m_block.axisUnit);
}

// Tick and time are kept beside the converted value so that a following AddItem puts back into the
// time base exactly what was read from it.
void CjeChannelTime::LiveFromTimeBase(int item) {
    StepLiveValue(ToAxisUnit(m_timeBase.GetTime(item)));
    m_liveTick = m_timeBase.m_ticks.Get(item);
    m_liveTime = m_timeBase.m_times.Get(item);
}

void CjeChannelTime::RecomputeValues() {
    // Covers the whole store and not just the counted items. Going through SetValue also marks the
    // block extremes.
    const int n = static_cast<int>(m_values.size());
    for (int item = 0; item < n; ++item)
        SetValue(item, ToAxisUnit(m_timeBase.GetTime(item)));
}

// Looks at neighbouring times, skipping missing ones, and returns the smallest forward step in
// seconds. Times 0, 500 and 700 in milliseconds give about 0.2. With fewer than two times, or no
// step forward, the result is missing.
double CjeChannelTime::SmallestTimeStep() {
    double smallest = kMissingValue;
    bool havePrevious = false;
    double previous = 0;
    const int n = std::max(m_timeBase.Count(), static_cast<int>(m_timeBase.m_times.size()));
    for (int item = 0; item < n; ++item) {
        const double t = m_timeBase.GetTime(item);
        if (IsMissing(t))
            continue;
        const double seconds = Convert(t, m_timeBase.m_unit, kSecond);
        if (havePrevious) {
            const double step = seconds - previous;
            if (step > 0 && (smallest == kMissingValue || step < smallest))
                smallest = step;
        }
        // Moves on even after a step back or a repeat, so the next step is measured from the
        // latest time and not from the highest.
        previous = seconds;
        havePrevious = true;
    }
    return smallest;
}

// The limits are half the range of each field, because Compact doubles them. Explicit times have
// no period to double, and the three copies of the period must agree beforehand.
bool CjeChannelTime::CanCompact() {
    const TimespanBlock& b = m_timespan.m_block;
    return b.itemPeriod <= 0x3FFFFFFF && b.duration <= 0x3FFFFFFF && b.axisMax <= DBL_MAX / 2 &&
           !m_timeBase.m_explicit && m_timeBase.m_tickMode && m_span.step == b.itemPeriod &&
           m_timeBase.m_period == b.itemPeriod;
}

// Repairs a timespan whose period is a whole fraction of the one the time base uses. With a time
// base period of 2000 and a timespan period of 500, the factor is 4, and period, duration and axis
// maximum are multiplied by it. The checks all come before the first write, so a document that
// fails one is left unchanged.
void CjeChannelTime::NormaliseAfterLoad() {
    if (!m_doc || m_doc->GetMode() != CjeDocMode::Sensing || !m_inUse || m_timeBase.m_explicit ||
        !m_timeBase.m_tickMode)
        return;
    TimespanBlock& b = m_timespan.m_block;
    // The zero test also guards the remainder and the division below.
    if (b.itemPeriod == 0 || m_span.step != b.itemPeriod)
        return;
    if (m_timeBase.m_period % b.itemPeriod != 0)
        return;
    const std::int64_t c = m_timeBase.m_period / b.itemPeriod;
    // A factor of 1 means the two already agree, and one below that is no multiple to scale by.
    if (c < 2 || m_doc->GetItemCount() <= 0 || !b.noLimit)
        return;
    for (int item = 0; item < m_itemCount; ++item) {
        const std::int32_t tick = m_timeBase.m_ticks.Get(item);
        const double value = GetValue(item);
        // An item without a tick is accepted only if its value is missing too.
        if (tick == INT32_MIN) {
            if (value != kMissingValue)
                return;
            continue;
        }
        // Each tick must lie on the time base's own grid: with a period of 2000, item 3 has to
        // hold 6000. One item off the grid means the period does not describe the recording.
        if (static_cast<std::int64_t>(tick) != static_cast<std::int64_t>(m_timeBase.m_period) * item)
            return;
        // Exact equality is meant: a value made by the same conversion from the same tick comes
        // out identical.
        if (value != ToAxisUnit(tick))
            return;
    }
    // The products must fit their fields; a stored timespan that cannot be scaled stays as
    // it was, like any other mismatch.
    const std::int64_t period = b.itemPeriod * c;
    const std::int64_t duration = static_cast<std::int64_t>(b.duration) * c;
    const double axisMax = b.axisMax * static_cast<double>(c);
    if (period > INT32_MAX || period < INT32_MIN || duration > INT32_MAX || duration < INT32_MIN ||
        !std::isfinite(axisMax))
        return;
    b.itemPeriod = static_cast<std::int32_t>(period);
    b.duration = static_cast<std::int32_t>(duration);
    b.axisMax = axisMax;
    // Without this the span would still show the old step, and CanCompact would refuse from then
    // on.
    SetStepText();
}

// --- texts ---

bool CjeChannelTime::FormatValueAs(CxxTString& text, double value, bool scaled,
                                   const CjeValueWording& wording) {
    if (IsMissing(value)) {
        text.clear();
        return false;
    }
    // A factor of 0 stands for no scaling and must not become a divisor.
    if (scaled && wording.factor != 0)
        value /= wording.factor;
    FormatNumberFixed(text, kTimeField + 1, value, wording.decimals);
    return true;
}

bool CjeChannelTime::FormatValueOrEmpty(CxxTString& text, double value, bool scaled) {
    return FormatValue(text, value, scaled);
}

bool CjeChannelTime::FormatValueFull(CxxTString& text, double value) {
    if (IsMissing(value)) {
        text.clear();
        return false;
    }
    // Negative time figures mean that none are set, and the channel's ordinary decimals are used
    // instead.
    FormatNumberWidth(text, kTimeFullField, value, m_timeFigures >= 0 ? m_timeFigures : m_decimals);
    return true;
}

// Gives 0 without items, 1 for explicit times and 2 for a grid. HoldsReadings of the base class
// accepts only 1, so times that merely follow from a period do not count as readings.
int CjeChannelTime::GetItemsState() {
    if (m_itemCount <= 0)
        return 0;
    return m_timeBase.m_explicit ? 1 : 2;
}

bool CjeChannelTime::CheckRangeLimits(CjeMinMaxReal& range) {
    return CjeCheckAxisRange(range, IDS_TIME_RANGE_LIMITS);
}

CxxTString& CjeChannelTime::GetExportUnits(CxxTString& text) {
    CjdTimespan::DescribeTimeUnit(text, kSecond, true, false);
    return text;
}

CxxTString& CjeChannelTime::GetExportMaximum(CxxTString& text) {
    // Exported times are in seconds whatever the axis shows, to agree with GetExportUnits. A
    // maximum of 2 on an axis with a unit factor of 60 is written as 120.
    FormatValueFull(text, Convert(m_scale.GetAscendingShown().max, m_timespan.m_block.axisUnit, kSecond));
    return text;
}

CxxTString& CjeChannelTime::GetExportMinimum(CxxTString& text) {
    FormatValueFull(text, Convert(m_scale.GetAscendingShown().min, m_timespan.m_block.axisUnit, kSecond));
    return text;
}

CxxTString& CjeChannelTime::GetExportValue(int item, CxxTString& text) {
    FormatValueFull(text, Convert(GetValue(item), m_timespan.m_block.axisUnit, kSecond));
    return text;
}

// Explicit times need enough decimals for their smallest step, while a grid needs only those of
// its period. If no step can be found, 0 is used in its place.
void CjeChannelTime::UpdateTimeFigures() {
    if (m_timeBase.m_explicit) {
        const double step = SmallestTimeStep();
        m_timeFigures = DecimalPlacesForValue(IsMissing(step) ? 0.0 : step, false);
    } else {
        m_timeFigures = DecimalPlacesForScaled(m_timeBase.m_period, Factor(m_timeBase.m_unit), false);
    }
}

CxxTString& CjeChannelTime::GetExportInterval(CxxTString& text) {
    // Explicit times have no common interval, so the text is left empty.
    if (m_timeBase.m_explicit) {
        text.clear();
        return text;
    }
    // The period is in the time base's unit, unlike the exported values and limits, which start
    // from the axis unit.
    FormatValueFull(text, Convert(m_timeBase.m_period, m_timeBase.m_unit, kSecond));
    return text;
}
