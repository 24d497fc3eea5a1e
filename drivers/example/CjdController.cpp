/*
 * Switches an output when conditions on two input values hold, keeps it switched for a set time
 * and then arms again. Feed stores new values and tests them at once, but while the output is
 * switched it only marks them as pending. Poll ends the hold and then tests pending values, so it
 * has to be called repeatedly. Each condition latches once met and stays met until it is reset.
 */
#include "drivers/example/CjdController.h"

#include "platform/system/Clock.h"

namespace CjdConditionEval {

bool Init(CjdCondition& c, const ConditionBlock& block) {
    c.m_input = block.input;
    c.m_type = block.type;
    c.m_level = block.level;
    c.m_reference = block.reference;
    c.m_met = block.met != 0;
    return c.m_met;
}

void Reset(CjdCondition& c) {
    c.m_met = false;
    c.m_reference = kMissingValue;
}

bool Test(CjdCondition& c, double value) {
    if (c.m_met)
        return true;
    if (IsMissing(value))
        return false;
    const bool noPrevious = c.m_reference == kMissingValue;
    switch (c.m_type) {
    case 0:
        c.m_met = value > c.m_level;
        return c.m_met;
    case 1:
        c.m_met = value < c.m_level;
        return c.m_met;
    case 2: {
        // A crossing needs a previous value at or below the level and a new one above it. At level
        // 5, going from 5 to 6 meets it, but 6 to 7 does not.
        const bool holds = !noPrevious && c.m_reference <= c.m_level && c.m_level < value;
        c.m_reference = value;
        c.m_met = holds;
        return holds;
    }
    case 3: {
        const bool holds = !noPrevious && value < c.m_level && c.m_level <= c.m_reference;
        c.m_reference = value;
        c.m_met = holds;
        return holds;
    }
    case 4:
        // The reference keeps the lowest value seen.
        if (noPrevious || value < c.m_reference) {
            c.m_reference = value;
            return false;
        }
        // Measures the rise from the lowest value: at level 2, the readings 10, 8, 9, 10 are met
        // at the last one, 10 - 8 = 2. Case 5 mirrors this with the fall from the highest.
        c.m_met = value - c.m_reference >= c.m_level;
        return c.m_met;
    case 5:
        if (noPrevious || value > c.m_reference) {
            c.m_reference = value;
            return false;
        }
        c.m_met = c.m_reference - value >= c.m_level;
        return c.m_met;
    default:
        return false;
    }
}

} // namespace CjdConditionEval

bool CjdController::Init(const ControlBlock& block) {
    CjdConditionEval::Init(m_condition1, block.condition1);
    CjdConditionEval::Init(m_condition2, block.condition2);
    m_enabled = block.enabled != 0;
    m_outputOn = block.outputOn != 0;
    m_seconds = block.seconds;
    m_combine = block.combine;
    return m_outputOn;
}

bool CjdController::Evaluate(double v0, double v1) {
    const bool first = CjdConditionEval::Test(m_condition1, v0);
    // Both tests run before they are combined, so the second condition keeps its reference and
    // latch up to date even when the first fails. The two may therefore be met by different
    // readings.
    const bool second = CjdConditionEval::Test(m_condition2, v1);
    switch (m_combine) {
    case 0:
        return first;
    case 1:
        return first && second;
    case 2:
        return first || second;
    default:
        return false;
    }
}

void CjdController::Arm() {
    mode = kArmed;
    timing = false;
    // m_outputOn picks the polarity: when set, armed is 0 and switched is -1; when clear, the
    // other way round.
    outputLevel = m_outputOn ? 0 : -1;
    changed = true;
}

void CjdController::Switch() {
    mode = kSwitched;
    outputLevel = m_outputOn ? -1 : 0;
    switchedAt = timeGetTime();
    timing = true;
    changed = true;
}

void CjdController::Idle() {
    mode = kIdle;
    outputLevel = 0;
    timing = false;
    changed = true;
}

void CjdController::Check() {
    if (m_enabled && Evaluate(value0, value1))
        Switch();
    pending = false;
}

bool CjdController::Start() {
    Arm();
    CjdConditionEval::Reset(m_condition1);
    CjdConditionEval::Reset(m_condition2);
    pending = false;
    return Result();
}

bool CjdController::Feed(const InputReading* readings, int count) {
    if (readings && count > 0)
        value0 = readings[0].value;
    if (readings && count > 1)
        value1 = readings[1].value;
    if (mode == kSwitched)
        pending = true;
    else
        Check();
    return Result();
}

bool CjdController::Poll() {
    if (timing) {
        // Whole seconds only: 2.5 s keeps the output switched for 2000 ms.
        double seconds = m_seconds;
        if (!(seconds > 0))
            seconds = 0;
        // The cap keeps the product within 32 bits: 4294967 * 1000 = 4294967000.
        if (seconds > 4294967.0)
            seconds = 4294967.0;
        const DWORD hold = static_cast<DWORD>(seconds) * 1000u;
        // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF00 to
        // 0x100 is 512 ms.
        if (timeGetTime() - switchedAt >= hold) {
            const bool wasPending = pending;
            Arm();
            CjdConditionEval::Reset(m_condition1);
            CjdConditionEval::Reset(m_condition2);
            // Only the latest values fed during the hold are tested. The references were just
            // cleared, so types 2 to 5 merely take a new reference here, while types 0 and 1 can
            // switch again at once.
            if (wasPending)
                Check();
        }
    }
    return Result();
}

bool CjdController::Stop() {
    pending = false;
    Idle();
    return Result();
}
