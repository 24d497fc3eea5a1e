// What a light-gate timing run measures and what it keeps of each item. The set-up chooses
// the quantity, the gate arrangement, the units and the experiment parameters; an item keeps
// only the raw times of its passages, and its values are computed from them with whatever
// set-up is current, so that changing units, parameters or quantity changes every stored
// item at once.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdTimer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

// Quantities (the set-up's quantity and the index of a value).
inline constexpr std::int32_t kTimingTime = 0;
inline constexpr std::int32_t kTimingSpeed = 1;
inline constexpr std::int32_t kTimingVelocity = 2;
inline constexpr std::int32_t kTimingAcceleration = 3;
inline constexpr std::int32_t kTimingKineticEnergy = 4;
inline constexpr std::int32_t kTimingMomentum = 5;
inline constexpr std::int32_t kTimingQuantities = 6;

// Gate arrangements (the set-up's type and the gate processor's mode).
inline constexpr std::int32_t kTimingAtA = 0;
inline constexpr std::int32_t kTimingFromAToB = 1;
inline constexpr std::int32_t kTimingAtAThenB = 2;
inline constexpr std::int32_t kTimingAtAOrB = 3;
inline constexpr std::int32_t kTimingSequenceAtA = 4;
inline constexpr std::int32_t kTimingTypes = 5;

// Which collector produced a result.
inline constexpr std::int32_t kResultNone = 0;
inline constexpr std::int32_t kResultGateA = 1;
inline constexpr std::int32_t kResultGateB = 2;
inline constexpr std::int32_t kResultAToB = 3;

// What a value is when it cannot be computed.
inline constexpr double kTimingMissing = -999999.0;

struct CjeTimerRoot {};
struct CjeTimerType {};

class CjeTimerUnit {
public:
    CjeTimerUnit() = default;
    CjeTimerUnit(const char16_t* text, std::int32_t num, std::int32_t den, std::int32_t timeScale,
                 double maximum)
        : m_text(text), m_factorNum(num), m_factorDen(den), m_timeScale(timeScale), m_maximum(maximum) {}
    virtual ~CjeTimerUnit() = default;
    CjeTimerUnit(const CjeTimerUnit&) = default;
    CjeTimerUnit& operator=(const CjeTimerUnit&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // An SI value shown in this unit; a damaged unit without a divisor shows nothing.
    double Scale(double value) const {
        if (m_factorDen == 0)
            return kTimingMissing;
        return value * static_cast<double>(m_factorNum) / static_cast<double>(m_factorDen);
    }
    bool SameAs(const CjeTimerUnit& other) const;

    CxxTString m_text;
    std::int32_t m_factorNum = 1;
    std::int32_t m_factorDen = 1;
    // Speeds divide the interval by this first: 3600 turns seconds into hours.
    std::int32_t m_timeScale = 1;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
};

// One measured quantity as the user shows it.
class CjeTimerBase : public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimerBase() = default;
    virtual ~CjeTimerBase() = default;
    CjeTimerBase(const CjeTimerBase&) = default;
    CjeTimerBase& operator=(const CjeTimerBase&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Takes the quantity with the catalogue's default decimals and unit.
    void SelectQuantity(std::int32_t quantity);
    // The unit's place in its quantity's catalogue list; -1 when it is not there.
    int FindUnitIndex() const;

    std::int32_t m_quantity = 6;
    std::int32_t m_decimals = 1;
    CjeTimerUnit m_unit;
};

class CjeTimerBases : public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimerBases();
    virtual ~CjeTimerBases() = default;
    CjeTimerBases(const CjeTimerBases&) = default;
    CjeTimerBases& operator=(const CjeTimerBases&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void ResetDefaults();
    // The unit of a quantity; a quantity outside the list has the plain SI unit.
    const CjeTimerUnit& Unit(int quantity) const;

    std::array<CjeTimerBase, kTimingQuantities> m_bases;
    std::int32_t m_significantFigures = 3;
};

class CjeTimerParam : public CjeTimerType {
public:
    CjeTimerParam() = default;
    virtual ~CjeTimerParam() = default;
    CjeTimerParam(const CjeTimerParam&) = default;
    CjeTimerParam& operator=(const CjeTimerParam&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    std::int32_t m_segmentCount = 10;
    double m_segmentLength = 1.0; // cm
    double m_cardLength = 5.0;    // cm
    double m_distanceAB = 10.0;   // cm
    double m_massA = 1.0;         // kg
    double m_massB = 1.0;         // kg
};

class CjeTimerSetup : public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimerSetup();
    virtual ~CjeTimerSetup() = default;
    CjeTimerSetup(const CjeTimerSetup&) = default;
    CjeTimerSetup& operator=(const CjeTimerSetup&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // 2 for a sequence, 1 for an acceleration measured at one gate (a card with two
    // segments), else 0.
    int ResultKind() const;
    int ResetDefaults();
    int FillDefaultParams(CjeTimerParam& param) const;

    CjeTimerBases m_bases;
    CjeTimerParam m_param;
    std::int32_t m_quantity = 0;
    std::int32_t m_type = 0;
    // The parameters must be confirmed before a run.
    bool m_paramsUnconfirmed = true;
};

// The times of one result.
class CjeTimerMuva : public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimerMuva() = default;
    virtual ~CjeTimerMuva() = default;
    CjeTimerMuva(const CjeTimerMuva&) = default;
    CjeTimerMuva& operator=(const CjeTimerMuva&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Init(std::int32_t kind);

    std::int32_t m_kind = kResultNone;
    CjdTimerTime m_eventTime;
    CjdTimerTime m_interval;
    CjdTimerTime m_firstBlock;
    CjdTimerTime m_secondBlock;
    CjdTimerTime m_centreInterval;
};

// The values of one result in the set-up's units.
class CjeTimerValue : public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimerValue() = default;
    virtual ~CjeTimerValue() = default;
    CjeTimerValue(const CjeTimerValue&) = default;
    CjeTimerValue& operator=(const CjeTimerValue&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Clear();
    void Compute(const CjeTimerMuva& result, const CjeTimerSetup& setup);
    // The value of a quantity; missing for an index outside the list.
    double Indexed(int quantity) const;

    std::int32_t m_kind = kResultNone;
    double m_eventTime = kTimingMissing;
    // Indexed by quantity: interval, speed, velocity, acceleration, kinetic energy, momentum.
    std::array<double, kTimingQuantities> m_values{kTimingMissing, kTimingMissing, kTimingMissing,
                                                   kTimingMissing, kTimingMissing, kTimingMissing};
    double m_speedInterval = kTimingMissing;
    double m_velocityInterval = kTimingMissing;
    double m_centreInterval = kTimingMissing;
    double m_firstSpeed = kTimingMissing;
    double m_secondSpeed = kTimingMissing;
    double m_plainSpeed = kTimingMissing;
};

class CjeTimerValues : public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimerValues() = default;
    virtual ~CjeTimerValues() = default;
    CjeTimerValues(const CjeTimerValues&) = default;
    CjeTimerValues& operator=(const CjeTimerValues&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Clear();
    void Compute(const CjeTimerMuva& resultA, const CjeTimerMuva& resultB, const CjeTimerSetup& setup);
    double GetValue(int kind, int quantity) const;
    double GetScalar(int kind) const;

    CjeTimerValue m_valuesA;
    CjeTimerValue m_valuesB;
    double m_timeAToB = kTimingMissing;
};

// The raw result of one item.
class CjeTimerDatum : public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimerDatum() = default;
    virtual ~CjeTimerDatum() = default;
    CjeTimerDatum(const CjeTimerDatum&) = default;
    CjeTimerDatum& operator=(const CjeTimerDatum&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void CopyGateEntries(const CjeTimerMuva& resultA, const CjeTimerMuva& resultB);
    void Copy(const CjeTimerDatum& datum) { *this = datum; }
    void Clear();
    double GetValue(int kind, const CjeTimerSetup& setup) const;
    double GetScalar(int kind, const CjeTimerSetup& setup) const;

    CjeTimerMuva m_resultA;
    CjeTimerMuva m_resultB;
};

// One datum per item of the document. Only the datums up to the last one set are held:
// the items after them are empty, and a sensing or modelling document, whose timer never
// records, holds none at all however many items it has. The room it announces in a stored
// document is what a vector of every item would have had, so that files stay as they were.
class CjeTimerData {
public:
    CjeTimerData() = default;
    CjeTimerData(const CjeTimerData&) = default;
    CjeTimerData& operator=(const CjeTimerData&) = default;
    virtual ~CjeTimerData() = default;

    // Only the datums recorded are stored; the rest of the items come back empty.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    double GetValue(int item, int kind, const CjeTimerSetup& setup) const;
    double GetScalar(int item, int kind, const CjeTimerSetup& setup) const;
    void SetDatum(int item, const CjeTimerDatum& datum);
    void ClearFrom(int item);
    void DeleteAt(int item);
    void DeleteFront(int count);
    void Resize(int count);
    void Empty();

    // The items as a vector of them would show them; an item beyond those held is empty.
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::size_t capacity() const { return m_room; }
    const CjeTimerDatum& operator[](std::size_t item) const;
    void resize(std::size_t count);
    // Only the announced room grows: nothing is allocated for items not yet set.
    void reserve(std::size_t count) { m_room = std::max(m_room, count); }
    // The datums actually held (for tests: what an item count costs in memory).
    std::size_t HeldCount() const { return m_held.size(); }

    std::int32_t m_recordedCount = 0;

private:
    std::vector<CjeTimerDatum> m_held;
    std::size_t m_count = 0;
    std::size_t m_room = 0;
};

// The events that the first timing documents kept; read and dropped.
class CjeTimerEventData : public std::vector<CjdTimerEvent> {
public:
    virtual ~CjeTimerEventData() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};
