// The sensing logger's start condition and control switch. Documents store them in the
// driver layer's own forms and under its class names, so no new class name reaches a file.
#pragma once

#include "engine/records/CjdControl.h"
#include "engine/records/CjdStart.h"

class CjeStart : public CjdStart {
public:
    // Modes 4 and 5 wait for a delay or a clock time; modes 0-3 for a condition on an input.
    bool IsWaitingForDelay() const { return m_block.enabled != 0 && IsDelayed(m_block); }
    bool IsWaitingForCondition() const { return m_block.enabled != 0 && TimerModeBelow4(m_block); }
};

class CjeControl : public CjdControl {
public:
    bool IsEnabled() const { return m_enabled; }
};
