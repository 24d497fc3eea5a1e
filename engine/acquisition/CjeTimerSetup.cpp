/*
 * Holds a timing set-up and the raw result times of the items, and turns the times into readings
 * with the set-up. A datum keeps two results; CjeTimerValues computes a CjeTimerValue from each
 * and adds the time between them. Item values are worked out on request, so a changed unit or
 * parameter shows in stored items without rewriting them. Defaults come from TimingCatalogue. The
 * item data counts its items apart from the datums it holds, so empty items at the end cost no
 * memory. The order of the exchanges in each Serialize is the file format.
 */
#include "engine/acquisition/CjeTimerSetup.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "engine/acquisition/TimingCatalogue.h"

#include <cmath>

namespace {

// A divisor smaller than this is taken as no time at all.
constexpr double kThreshold = 1e-10;

// The size counts, not the sign. As a time in seconds, 50 picoseconds (5e-11) is refused and 200
// picoseconds (2e-10) accepted, which keeps near-zero intervals from giving huge speeds.
bool Usable(double divisor) {
    return std::fabs(divisor) >= kThreshold;
}

// A damaged unit without a time scale reads its intervals unscaled.
double TimeScale(const CjeTimerUnit& unit) {
    return unit.m_timeScale == 0 ? 1.0 : static_cast<double>(unit.m_timeScale);
}

// Both forms of the event list store a count, then each event in its own form.
template <class Vector>
void SerializeEvents(CxxArchive& ar, Vector& events) {
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(events.size()));
        for (CjdTimerEvent& event : events)
            event.Serialize(ar);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    // Each event holds its bits and a 64-bit time at least.
    ar.CheckCount(static_cast<std::uint64_t>(count), 12);
    // The events are read into a list of their own, after the count has been checked, and take the
    // old list's place only when the last one is in.
    Vector read;
    read.resize(static_cast<std::size_t>(count));
    for (CjdTimerEvent& event : read)
        event.Serialize(ar);
    events.swap(read);
}

} // namespace

// --- unit ----------------------------------------------------------------------------------------

CxxDynamic& CjeTimerUnit::Creator() {
    return CxxDynamicCreator<CjeTimerUnit>::Instance("CjeTimerUnit");
}

void CjeTimerUnit::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    ar.Exchange(m_text, m_factorNum, m_factorDen, m_timeScale);
    // Units stored before version 2 carry no limits, so 0 to 100 is filled in.
    if (version >= 2) {
        ar.Exchange(m_minimum, m_maximum);
    } else {
        m_minimum = 0.0;
        m_maximum = 100.0;
    }
}

// A unit that differs only in its limits counts as another one. A unit loaded from an old
// document, with limits 0 to 100, therefore matches a catalogue unit only if that has the same
// limits.
bool CjeTimerUnit::SameAs(const CjeTimerUnit& other) const {
    return m_text == other.m_text && m_factorNum == other.m_factorNum && m_factorDen == other.m_factorDen &&
           m_timeScale == other.m_timeScale && m_minimum == other.m_minimum && m_maximum == other.m_maximum;
}

// --- base ----------------------------------------------------------------------------------------

CxxDynamic& CjeTimerBase::Creator() {
    return CxxDynamicCreator<CjeTimerBase>::Instance("CjeTimerBase");
}

void CjeTimerBase::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_quantity, m_decimals, m_unit);
}

// An unknown quantity is still stored, but decimals and unit stay as they were. A default unit
// index outside the catalogue's list also leaves the unit alone, though the decimals have been set
// by then.
void CjeTimerBase::SelectQuantity(std::int32_t quantity) {
    m_quantity = quantity;
    const TimingCatalogue::Quantity* entry = TimingCatalogue::Get().Find(quantity);
    if (!entry)
        return;
    m_decimals = entry->decimals;
    if (entry->defaultUnit >= 0 && entry->defaultUnit < static_cast<int>(entry->units.size()))
        m_unit = entry->units[static_cast<std::size_t>(entry->defaultUnit)];
}

// Finds the unit by its content, since the base stores the unit itself and no index. The answer is
// -1 for a quantity the catalogue lacks and for a unit that equals none of its entries.
int CjeTimerBase::FindUnitIndex() const {
    const TimingCatalogue::Quantity* entry = TimingCatalogue::Get().Find(m_quantity);
    if (!entry)
        return -1;
    for (std::size_t i = 0; i < entry->units.size(); ++i) {
        if (entry->units[i].SameAs(m_unit))
            return static_cast<int>(i);
    }
    return -1;
}

// --- bases ---------------------------------------------------------------------------------------

CjeTimerBases::CjeTimerBases() {
    ResetDefaults();
}

CxxDynamic& CjeTimerBases::Creator() {
    return CxxDynamicCreator<CjeTimerBases>::Instance("CjeTimerBases");
}

void CjeTimerBases::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_bases);
    ar.Exchange(m_significantFigures);
}

void CjeTimerBases::ResetDefaults() {
    // Position q holds quantity q. Unit and CjeTimer::TimingEntry index the array by quantity and
    // rely on this order.
    for (std::size_t q = 0; q < m_bases.size(); ++q)
        m_bases[q].SelectQuantity(static_cast<std::int32_t>(q));
    m_significantFigures = TimingCatalogue::Get().m_defaultFigures;
}

// The fallback is one static default unit, so the returned reference stays valid and callers need
// no check of their own.
const CjeTimerUnit& CjeTimerBases::Unit(int quantity) const {
    static const CjeTimerUnit plain;
    if (quantity < 0 || quantity >= kTimingQuantities)
        return plain;
    return m_bases[static_cast<std::size_t>(quantity)].m_unit;
}

// --- parameters ----------------------------------------------------------------------------------

CxxDynamic& CjeTimerParam::Creator() {
    return CxxDynamicCreator<CjeTimerParam>::Instance("CjeTimerParam");
}

void CjeTimerParam::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // Lengths are kept in centimetres; CjeTimerValue::Compute multiplies the card length and the
    // gate distance by 0.01 to get metres.
    ar.Exchange(m_segmentCount, m_segmentLength, m_cardLength, m_distanceAB, m_massA, m_massB);
}

// --- set-up --------------------------------------------------------------------------------------

CjeTimerSetup::CjeTimerSetup() {
    ResetDefaults();
    m_paramsUnconfirmed = true;
}

CxxDynamic& CjeTimerSetup::Creator() {
    return CxxDynamicCreator<CjeTimerSetup>::Instance("CjeTimerSetup");
}

void CjeTimerSetup::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_bases, m_param, m_quantity, m_type);
    // The flag is not in the file. A loaded set-up counts as unconfirmed, so the next run asks for
    // the parameters again if it needs them.
    if (ar.IsLoading())
        m_paramsUnconfirmed = true;
}

// Sorts the set-up into three cases: 2 for a sequence, whatever the quantity, 1 for acceleration
// measured at a gate, 0 for the rest. The sequence must be tested first, or with acceleration it
// would answer 1 and BeginTiming would configure the processor for the wrong case.
int CjeTimerSetup::ResultKind() const {
    if (m_type == kTimingSequenceAtA)
        return 2;
    if (m_quantity == kTimingAcceleration && m_type != kTimingFromAToB)
        return 1;
    return 0;
}

int CjeTimerSetup::ResetDefaults() {
    const TimingCatalogue& catalogue = TimingCatalogue::Get();
    m_bases.ResetDefaults();
    m_quantity = catalogue.m_defaultQuantity;
    m_type = catalogue.m_defaultType;
    // Quantity and type must be set by now, because FillDefaultParams asks ResultKind, which reads
    // both.
    return FillDefaultParams(m_param);
}

int CjeTimerSetup::FillDefaultParams(CjeTimerParam& param) const {
    param = TimingCatalogue::Get().m_defaultParam;
    const int kind = ResultKind();
    // In a sequence each segment takes the place of the card. Speeds at a gate are computed from
    // the card length, so it has to equal the segment length.
    if (kind == 2)
        param.m_cardLength = param.m_segmentLength;
    return kind;
}

// --- result times --------------------------------------------------------------------------------

CxxDynamic& CjeTimerMuva::Creator() {
    return CxxDynamicCreator<CjeTimerMuva>::Instance("CjeTimerMuva");
}

void CjeTimerMuva::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_kind);
    // The kind has been exchanged first because it decides whether times follow. For kResultNone
    // the file holds none, so loading clears them; otherwise an object that is read into again
    // would keep its old times.
    if (m_kind != kResultNone)
        ar.Exchange(m_eventTime, m_interval, m_firstBlock, m_secondBlock, m_centreInterval);
    else if (ar.IsLoading())
        Init(kResultNone);
}

void CjeTimerMuva::Init(std::int32_t kind) {
    m_kind = kind;
    m_eventTime = m_interval = m_firstBlock = m_secondBlock = m_centreInterval = CjdTimerTime();
}

// --- values --------------------------------------------------------------------------------------

CxxDynamic& CjeTimerValue::Creator() {
    return CxxDynamicCreator<CjeTimerValue>::Instance("CjeTimerValue");
}

void CjeTimerValue::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // Cleared before the kind is read, since a value of kind kResultNone ends below and would
    // otherwise keep the numbers of an earlier result.
    if (ar.IsLoading())
        Clear();
    ar.Exchange(m_kind);
    if (m_kind == kResultNone)
        return;
    ar.Exchange(m_eventTime, m_speedInterval, m_velocityInterval, m_centreInterval, m_firstSpeed,
                m_secondSpeed, m_plainSpeed);
    ar.Exchange(m_values);
}

void CjeTimerValue::Clear() {
    *this = CjeTimerValue();
}

double CjeTimerValue::Indexed(int quantity) const {
    if (quantity < 0 || quantity >= kTimingQuantities)
        return kTimingMissing;
    return m_values[static_cast<std::size_t>(quantity)];
}

// Fills in what the times allow and leaves the rest as Clear set it: a reading whose divisor is
// too small is not computed.
void CjeTimerValue::Compute(const CjeTimerMuva& result, const CjeTimerSetup& setup) {
    Clear();
    const double t1 = result.m_eventTime.GetSeconds();
    const double t2 = result.m_interval.GetSeconds();
    const double t3 = result.m_firstBlock.GetSeconds();
    const double t4 = result.m_secondBlock.GetSeconds();
    const double t5 = result.m_centreInterval.GetSeconds();
    const CjeTimerBases& bases = setup.m_bases;
    const CjeTimerUnit& timeUnit = bases.Unit(kTimingTime);
    const CjeTimerUnit& speedUnit = bases.Unit(kTimingSpeed);
    const CjeTimerUnit& velocityUnit = bases.Unit(kTimingVelocity);
    const CjeTimerUnit& accelerationUnit = bases.Unit(kTimingAcceleration);
    const CjeTimerUnit& energyUnit = bases.Unit(kTimingKineticEnergy);

    const double cardM = setup.m_param.m_cardLength * 0.01;
    // A result from A to B covers the distance between the gates, another result the length of the
    // card: a 5 cm card gives 0.05.
    const double lengthM = result.m_kind == kResultAToB ? setup.m_param.m_distanceAB * 0.01 : cardM;
    const double mass = result.m_kind == kResultGateA ? setup.m_param.m_massA : setup.m_param.m_massB;

    m_kind = result.m_kind;
    m_eventTime = timeUnit.Scale(t1);
    m_values[kTimingTime] = timeUnit.Scale(t2);

    // The interval is first put into the unit's own time base. With a time scale of 60, 0.5 s
    // becomes 0.00833, and a 10 cm card gives 0.1 / 0.00833 = 12 metres a minute before Scale is
    // applied. The test for smallness is made on this scaled interval.
    m_speedInterval = t2 / TimeScale(speedUnit);
    m_velocityInterval = t2 / TimeScale(velocityUnit);
    if (Usable(m_speedInterval))
        m_values[kTimingSpeed] = speedUnit.Scale(lengthM / m_speedInterval);
    if (Usable(m_velocityInterval))
        m_values[kTimingVelocity] = velocityUnit.Scale(lengthM / m_velocityInterval);

    m_centreInterval = t5;
    // An unusable first block gives a first speed of 0, so the acceleration is reckoned from rest.
    // With a 5 cm card, blocks of 0.05 s and 0.025 s and a centre interval of 0.5 s, the speeds
    // are 1 and 2 m/s and the acceleration (2 - 1) / 0.5 = 2, for a unit that scales by one.
    m_firstSpeed = Usable(t3) ? accelerationUnit.Scale(cardM / t3) : 0.0;
    if (Usable(t5) && Usable(t4)) {
        m_secondSpeed = accelerationUnit.Scale(cardM / t4);
        m_values[kTimingAcceleration] = (m_secondSpeed - m_firstSpeed) / t5;
    }

    if (Usable(t2)) {
        // Energy and momentum use this speed in metres a second and not the scaled one, so a
        // change of speed unit cannot alter them. A length of 0.1 m in 0.025 s with a mass of 0.5
        // kg gives 4 m/s, hence 4 * (4 * 0.5) * 0.5 = 4 J before scaling, and 2 kg m/s.
        m_plainSpeed = lengthM / t2;
        m_values[kTimingKineticEnergy] = energyUnit.Scale(m_plainSpeed * (m_plainSpeed * mass) * 0.5);
        // Momentum has no unit of its own to scale by: it is always kg m/s.
        m_values[kTimingMomentum] = m_plainSpeed * mass;
    }
}

CxxDynamic& CjeTimerValues::Creator() {
    return CxxDynamicCreator<CjeTimerValues>::Instance("CjeTimerValues");
}

void CjeTimerValues::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_valuesA, m_valuesB, m_timeAToB);
}

void CjeTimerValues::Clear() {
    m_valuesA.Clear();
    m_valuesB.Clear();
    m_timeAToB = kTimingMissing;
}

void CjeTimerValues::Compute(const CjeTimerMuva& resultA, const CjeTimerMuva& resultB,
                             const CjeTimerSetup& setup) {
    m_valuesA.Compute(resultA, setup);
    m_valuesB.Compute(resultB, setup);
    // The subtraction is done unsigned because signed overflow would be undefined, as extreme
    // times could cause. Events at 1.00 s and 1.25 s give 0.25 s before scaling, and B before A
    // gives a negative time. It is computed even if a result is empty; GetScalar decides whether
    // it is used.
    const std::int64_t between =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(resultB.m_eventTime.m_picoseconds) -
                                  static_cast<std::uint64_t>(resultA.m_eventTime.m_picoseconds));
    m_timeAToB = setup.m_bases.Unit(kTimingTime).Scale(CjdTimerTime(between).GetSeconds());
}

// The kind picks the result, not its position. The first result is looked at first, so it wins if
// both have the kind asked for.
double CjeTimerValues::GetValue(int kind, int quantity) const {
    if (m_valuesA.m_kind == kind)
        return m_valuesA.Indexed(quantity);
    if (m_valuesB.m_kind == kind)
        return m_valuesB.Indexed(quantity);
    return kTimingMissing;
}

double CjeTimerValues::GetScalar(int kind) const {
    // This test must come first: with separate results at the two gates, neither has the kind
    // kResultAToB and the time between them is the answer. A single result that carries that kind
    // itself falls through to its own event time.
    if (kind == kResultAToB && m_valuesA.m_kind == kResultGateA && m_valuesB.m_kind == kResultGateB)
        return m_timeAToB;
    if (m_valuesA.m_kind == kind)
        return m_valuesA.m_eventTime;
    if (m_valuesB.m_kind == kind)
        return m_valuesB.m_eventTime;
    return kTimingMissing;
}

// --- datum ---------------------------------------------------------------------------------------

CxxDynamic& CjeTimerDatum::Creator() {
    return CxxDynamicCreator<CjeTimerDatum>::Instance("CjeTimerDatum");
}

void CjeTimerDatum::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_resultA, m_resultB);
}

void CjeTimerDatum::CopyGateEntries(const CjeTimerMuva& resultA, const CjeTimerMuva& resultB) {
    m_resultA = resultA;
    m_resultB = resultB;
}

void CjeTimerDatum::Clear() {
    m_resultA.Init(kResultNone);
    m_resultB.Init(kResultNone);
}

// Both results are computed anew on each call, whichever kind is asked for, so there is nothing
// cached to refresh when units, parameters or quantity change.
double CjeTimerDatum::GetValue(int kind, const CjeTimerSetup& setup) const {
    CjeTimerValues values;
    values.Compute(m_resultA, m_resultB, setup);
    return values.GetValue(kind, setup.m_quantity);
}

double CjeTimerDatum::GetScalar(int kind, const CjeTimerSetup& setup) const {
    CjeTimerValues values;
    values.Compute(m_resultA, m_resultB, setup);
    return values.GetScalar(kind);
}

// --- item data -----------------------------------------------------------------------------------

CxxDynamic& CjeTimerData::Creator() {
    return CxxDynamicCreator<CjeTimerData>::Instance("CjeTimerData");
}

void CjeTimerData::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        const std::int32_t count = static_cast<std::int32_t>(size());
        // The number is forced into the range 0 to count, because loading fails on a document
        // where it lies outside.
        const std::int32_t recorded = m_recordedCount < 0       ? 0
                                      : m_recordedCount > count ? count
                                                                : m_recordedCount;
        ar.WriteInt32(static_cast<std::int32_t>(capacity()));
        ar.WriteInt32(count);
        ar.WriteInt32(recorded);
        // Exactly as many datums follow as the number just written. A recorded item without a held
        // datum is written as an empty one, so the reader does not lose its place. Of 10 items
        // with 3 recorded, the file gets 3 datums.
        CjeTimerDatum empty;
        for (std::int32_t i = 0; i < recorded; ++i) {
            const auto at = static_cast<std::size_t>(i);
            (at < m_held.size() ? m_held[at] : empty).Serialize(ar);
        }
        return;
    }
    // A datum holds two result kinds at least.
    constexpr std::uint64_t kDatumBytes = 8;
    // The data is read into a separate object and moved over at the end, so the present items are
    // not mixed with half-read ones.
    CjeTimerData read;
    if (version >= 2) {
        // The stored capacity is only a hint of the old program's; nothing is reserved from it.
        ar.ReadInt32();
        const std::int32_t count = ar.ReadInt32();
        const std::int32_t recorded = ar.ReadInt32();
        if (count < 0 || recorded < 0 || recorded > count)
            ar.Fail(CxxArchive::kErrorFormat);
        ar.CheckCount(static_cast<std::uint64_t>(recorded), kDatumBytes);
        // The items after the recorded ones cost no bytes in the file, and no memory here:
        // they are empty until something is recorded into them.
        ar.ClaimUnbacked(static_cast<std::uint64_t>(count - recorded), 0);
        read.m_held.resize(static_cast<std::size_t>(recorded));
        for (CjeTimerDatum& datum : read.m_held)
            datum.Serialize(ar);
        read.m_count = static_cast<std::size_t>(count);
        read.m_recordedCount = recorded;
    } else {
        // The older form has no capacity and no recorded count: a datum follows for each item, and
        // all of them are taken as recorded.
        const std::int32_t count = ar.ReadInt32();
        if (count < 0)
            ar.Fail(CxxArchive::kErrorFormat);
        ar.CheckCount(static_cast<std::uint64_t>(count), kDatumBytes);
        read.m_held.resize(static_cast<std::size_t>(count));
        for (CjeTimerDatum& datum : read.m_held)
            datum.Serialize(ar);
        read.m_count = static_cast<std::size_t>(count);
        read.m_recordedCount = count;
    }
    // A vector of every item read this way would have had room for exactly them.
    read.m_room = read.m_count;
    *this = std::move(read);
}

// An item beyond the held datums reads as one shared empty datum. The reference is read-only;
// SetDatum does the writing and makes room first.
const CjeTimerDatum& CjeTimerData::operator[](std::size_t item) const {
    static const CjeTimerDatum s_empty;
    return item < m_held.size() ? m_held[item] : s_empty;
}

// Growth past the room gives twice the items present or the count asked for, whichever is more:
// from 4 items in a room of 4, asking for 5 makes the room 8, and asking for 20 makes it 20. Only
// the figures grow here. The held datums are cut when they exceed the count, so they do not
// outnumber the items.
void CjeTimerData::resize(std::size_t count) {
    // The room follows what a vector's resize would have given it: the stored documents
    // announce it.
    if (count > m_room)
        m_room = m_count + std::max(m_count, count - m_count);
    m_count = count;
    if (m_held.size() > count)
        m_held.resize(count);
}

// An item outside the range gives kTimingMissing; one inside it but not yet recorded is computed
// from an empty datum.
double CjeTimerData::GetValue(int item, int kind, const CjeTimerSetup& setup) const {
    if (item < 0 || item >= static_cast<int>(size()))
        return kTimingMissing;
    return (*this)[static_cast<std::size_t>(item)].GetValue(kind, setup);
}

double CjeTimerData::GetScalar(int item, int kind, const CjeTimerSetup& setup) const {
    if (item < 0 || item >= static_cast<int>(size()))
        return kTimingMissing;
    return (*this)[static_cast<std::size_t>(item)].GetScalar(kind, setup);
}

// Writing past the end extends the data, and the items skipped over are held as empty datums that
// count as recorded. With 2 items recorded, setting item 4 leaves 5 datums held and
// m_recordedCount at 5.
void CjeTimerData::SetDatum(int item, const CjeTimerDatum& datum) {
    if (item < 0)
        return;
    const auto at = static_cast<std::size_t>(item);
    if (at >= size())
        resize(at + 1);
    if (at >= m_held.size())
        m_held.resize(at + 1);
    m_held[at].Copy(datum);
    if (m_recordedCount < item + 1)
        m_recordedCount = item + 1;
}

// The number of items is untouched: clearing from item 3 of 10 leaves 10 items, of which at most
// the first 3 hold anything. A negative item clears them all.
void CjeTimerData::ClearFrom(int item) {
    if (item < 0)
        item = 0;
    // An empty datum is what a cleared one is: the held ones from there on just go.
    if (m_held.size() > static_cast<std::size_t>(item))
        m_held.resize(static_cast<std::size_t>(item));
    if (m_recordedCount > item)
        m_recordedCount = item;
}

// The item may lie beyond the held datums, and then only the count falls. With 10 items and 3
// recorded, deleting item 7 leaves 9 and 3, deleting item 1 leaves 9 and 2.
void CjeTimerData::DeleteAt(int item) {
    if (item < 0 || item >= static_cast<int>(size()))
        return;
    if (static_cast<std::size_t>(item) < m_held.size())
        m_held.erase(m_held.begin() + item);
    --m_count;
    if (item < m_recordedCount)
        --m_recordedCount;
}

void CjeTimerData::DeleteFront(int count) {
    if (count <= 0)
        return;
    // Items, held datums and recorded count each stop at their own limit. Removing 4 of 5 items
    // with 3 held and recorded empties m_held, leaves one item and sets m_recordedCount to 0.
    const std::size_t n = std::min(static_cast<std::size_t>(count), size());
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_held.size())));
    m_count -= n;
    m_recordedCount = m_recordedCount - count < 0 ? 0 : m_recordedCount - count;
}

void CjeTimerData::Resize(int count) {
    if (count < 0)
        count = 0;
    resize(static_cast<std::size_t>(count));
    // resize knows nothing of the recorded count, so a shorter data set has to cut it here; a
    // longer one gains only empty items.
    if (m_recordedCount > count)
        m_recordedCount = count;
}

// The room is kept, as a vector's clear keeps its capacity.
void CjeTimerData::Empty() {
    m_held.clear();
    m_count = 0;
    m_recordedCount = 0;
}

// --- the first documents' event list -------------------------------------------------------------

CxxDynamic& CjeTimerEventData::Creator() {
    return CxxDynamicCreator<CjeTimerEventData>::Instance("CjeTimerEventData");
}

void CjeTimerEventData::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // The class is itself the list of events and hands itself over. CjeTimer::Serialize reads it
    // only for versions below 2 and then empties it.
    SerializeEvents(ar, *this);
}
