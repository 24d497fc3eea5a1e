// The start condition of a sensing recording (a threshold crossed on an input, a delay or a
// clock time). Its data is the 40-byte start block that travels to the drivers in the
// logging regime.
#pragma once

#include "engine/records/CjdRecords.h"

#include <cstdint>
#include <ctime>

class CxxArchive;
class CxxDynamic;

// 0 below the threshold, 1 above, 2 falls through, 3 rises through; 4 after a delay, 5 at a
// clock time.
enum StartMode : std::int32_t {
    kStartBelow = 0,
    kStartAbove = 1,
    kStartFalls = 2,
    kStartRises = 3,
    kStartDelay = 4,
    kStartClock = 5,
};

class CjdStart {
public:
    CjdStart();
    virtual ~CjdStart();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Modes 4 and 5.
    static bool IsDelayed(const StartBlock& block);
    // Whether an input going from previous to current meets the threshold condition; a
    // missing current value never does, a falling or rising crossing needs a previous value.
    bool IsTriggeredBy(double previous, double current) const;

    StartBlock m_block;
};

// The mode, taken unsigned, is a triggered one (below 4).
bool TimerModeBelow4(const StartBlock& block);
// Seconds from `now` (null: the local time now) until a delayed start is due: the delay of
// mode 4, or the next time the clock shows the hour and minute of mode 5 (the current minute
// counting as past); 0 for other modes. The time then goes to outTime when given.
int StartDelaySeconds(const StartBlock& block, const std::tm* now, std::tm* outTime);
