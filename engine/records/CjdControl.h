// The control switch of a sensing recording: an interface output switched on or off for a
// while when one or both of two conditions on the inputs are met. Its data is the 88-byte
// control block with two 32-byte condition blocks, travelling in the logging regime.
#pragma once

#include "engine/records/CjdRecords.h"

#include <cstdint>

class CxxArchive;
class CxxDynamic;

// 0 is above, 1 is below, 2 goes above, 3 goes below, 4 rises by, 5 falls by.
class CjdCondition {
public:
    explicit CjdCondition(std::int32_t input = 0);
    virtual ~CjdCondition();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void FromBlock(const ConditionBlock& block);
    void ToBlock(ConditionBlock& block) const;

    std::int32_t m_input = 0;
    std::int32_t m_type = 0;
    double m_level = 0;
    double m_reference = kMissingValue; // remembered while a recording runs
    bool m_met = false;
};

class CjdControl {
public:
    CjdControl();
    virtual ~CjdControl();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void FromBlock(const ControlBlock& block);
    void ToBlock(ControlBlock& block) const;

    bool m_enabled = false;
    bool m_outputOn = true;
    double m_seconds = 5.0;
    std::int32_t m_combine = 0; // 0 condition 1 only, 1 both, 2 either
    CjdCondition m_condition1{0};
    CjdCondition m_condition2{1};
};
