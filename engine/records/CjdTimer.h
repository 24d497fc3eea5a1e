// The light-gate timing records shared with the drivers: a time stamp in picoseconds, one
// event (the gate states and their time), a vector of events and the timer set-up that a
// remote recording carries.
#pragma once

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;
struct FaceSessionRecord;

// A signed count of picoseconds: a time, a difference, a midpoint or an interval.
class CjdTimerTime {
public:
    static constexpr std::int64_t kPerSecond = 1000000000000LL;

    CjdTimerTime() = default;
    explicit CjdTimerTime(std::int64_t picoseconds) : m_picoseconds(picoseconds) {}
    virtual ~CjdTimerTime() = default;
    CjdTimerTime(const CjdTimerTime&) = default;
    CjdTimerTime& operator=(const CjdTimerTime&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Whole seconds and the remainder are converted apart, so that long times keep their
    // sub-second digits.
    double GetSeconds() const;

    std::int64_t m_picoseconds = 0;
};

class CjdTimerEvent {
public:
    CjdTimerEvent() = default;
    virtual ~CjdTimerEvent() = default;
    CjdTimerEvent(const CjdTimerEvent&) = default;
    CjdTimerEvent& operator=(const CjdTimerEvent&) = default;

    // Bits, then the time in its own archive form.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Takes a raw event of the interface: its gate bits, and its time since the previous
    // raw event added to this event's time. Returns the gates whose state changed.
    std::int32_t Accumulate(std::int32_t bits, std::int64_t delta);
    // The raw event as command 129 leaves it in the session record.
    std::int32_t Accumulate(const FaceSessionRecord& record);

    CjdTimerTime m_time;
    std::int32_t m_bits = 0; // bit 0 gate A, bit 1 gate B
};

class CjdTimerEventV : public std::vector<CjdTimerEvent> {
public:
    virtual ~CjdTimerEventV() = default;
    // A count, then each event; a count that the bytes left cannot hold is damage.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// The driver's timer set-up; the program only stores it.
class CjdTimerSetup {
public:
    CjdTimerSetup() = default;
    virtual ~CjdTimerSetup() = default;
    CjdTimerSetup(const CjdTimerSetup&) = default;
    CjdTimerSetup& operator=(const CjdTimerSetup&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    std::int32_t m_words[3] = {6, 5, 0};
    double m_values[5] = {0, 0, 0, 0, 0};
};
