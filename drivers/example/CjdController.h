// The switched output of a logging run: the control settings the host hands over, evaluated
// against every sample the host is given. The controller tells its face when the output
// level must change; the face then sends the level to its output.
#pragma once

#include "engine/records/CjdControl.h"
#include "engine/records/CjdRecords.h"
#include "platform/base/WinDef.h"

// A condition as the driver evaluates it (the shared class carries only its settings).
namespace CjdConditionEval {
// Takes the settings and the latched mark of a block; returns whether it is latched.
bool Init(CjdCondition& condition, const ConditionBlock& block);
void Reset(CjdCondition& condition);
// Whether the condition holds for a new value; a latched condition holds until reset, a
// missing value changes nothing.
bool Test(CjdCondition& condition, double value);
} // namespace CjdConditionEval

class CjdController : public CjdControl {
public:
    enum Mode { kIdle = 0, kArmed = 1, kSwitched = 2 };

    // Both conditions and the switch settings of a control block; returns switchOn.
    bool Init(const ControlBlock& block);
    // Both conditions are always tested; then combined by `combine`.
    bool Evaluate(double value0, double value1);

    // Each returns whether the output level changed (never when disabled).
    bool Start();
    // The host's reading buffer, one reading per input (inputs 0 and 1 are read).
    bool Feed(const InputReading* readings, int count);
    bool Poll();
    bool Stop();

    int mode = kIdle;
    DWORD switchedAt = 0;
    bool pending = false;
    double value0 = kMissingValue;
    double value1 = kMissingValue;
    bool changed = false;
    int outputLevel = 0; // 0, or -1 for on
    bool timing = false;

private:
    void Arm();
    void Switch();
    void Idle();
    void Check();
    bool Result() const { return m_enabled && changed; }
};
