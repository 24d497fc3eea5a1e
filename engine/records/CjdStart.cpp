/*
 * Keeps a recording's start condition in one block and answers two kinds of question about it.
 * Threshold modes are judged reading by reading in IsTriggeredBy, while the two timed modes are
 * turned by StartDelaySeconds into a wait in seconds and a due time. The block is archived field
 * by field, after the class entry.
 */
#include "engine/records/CjdStart.h"

#include "core/CxxArchive.h"
#include "core/CxxDateText.h"

#include <cstring>
#include <limits>

CjdStart::CjdStart() {
    std::memset(&m_block, 0, sizeof m_block);
    InitStartBlock(&m_block);
}

CjdStart::~CjdStart() = default;

CxxDynamic& CjdStart::Creator() {
    return CxxDynamicCreator<CjdStart>::Instance("CjdStart");
}

void CjdStart::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    StartBlock& b = m_block;
    ar.Exchange(b.enabled, b.mode, b.input, b.threshold, b.delayHours, b.delayMinutes, b.clockHours,
                b.clockMinutes);
}

bool CjdStart::IsDelayed(const StartBlock& block) {
    return block.mode == kStartDelay || block.mode == kStartClock;
}

bool CjdStart::IsTriggeredBy(double previous, double current) const {
    if (IsMissing(current))
        return false;
    const double level = m_block.threshold;
    switch (m_block.mode) {
    case kStartBelow:
        return current < level;
    case kStartAbove:
        return current > level;
    case kStartFalls:
        // A previous value exactly at the level still counts as not yet below: with level 5, going
        // from 6 to 5 does not trigger, but 5 to 4 does.
        return current < level && !IsMissing(previous) && previous >= level;
    case kStartRises:
        return current > level && !IsMissing(previous) && previous <= level;
    default:
        return false;
    }
}

bool TimerModeBelow4(const StartBlock& block) {
    // A negative mode becomes a large unsigned value and so fails the test.
    return static_cast<std::uint32_t>(block.mode) < 4;
}

int StartDelaySeconds(const StartBlock& block, const std::tm* now, std::tm* outTime) {
    std::tm at{};
    if (now)
        at = *now;
    else
        GetLocalTimeNow(at);
    long long s = 0;
    if (block.mode == kStartDelay) {
        s = static_cast<long long>(block.delayHours) * 3600 + static_cast<long long>(block.delayMinutes) * 60;
    } else if (block.mode == kStartClock) {
        long long h = block.clockHours;
        // At 10:15:30, a clock time of 10:16 is due in 30 seconds, while 10:15 counts as past,
        // becomes hour 34 and gives 86370.
        if (h < at.tm_hour || (h == at.tm_hour && at.tm_min >= block.clockMinutes))
            h += 24;
        s = ((h - at.tm_hour) * 60 + block.clockMinutes - at.tm_min) * 60 - at.tm_sec;
    }
    // Hours typed into the dialog are not bounded there; a delay beyond the int range waits
    // as long as it can rather than wrapping into the past.
    if (s > std::numeric_limits<std::int32_t>::max())
        s = std::numeric_limits<std::int32_t>::max();
    if (s < std::numeric_limits<std::int32_t>::min())
        s = std::numeric_limits<std::int32_t>::min();
    // Added after the clamping, so that the time given out agrees with the seconds returned.
    if (outTime) {
        *outTime = at;
        AddSecondsToTime(*outTime, static_cast<std::int32_t>(s));
    }
    return static_cast<int>(s);
}
