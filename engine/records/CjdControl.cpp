/*
 * Carries a control and its two conditions between live objects, the archive and the fixed blocks.
 * CjdControl handles its own fields and passes each nested block to the matching condition, so
 * FromBlock and ToBlock must stay mirror images. Values are copied unchecked.
 */
#include "engine/records/CjdControl.h"

#include "core/CxxArchive.h"

CjdCondition::CjdCondition(std::int32_t input) : m_input(input) {}

CjdCondition::~CjdCondition() = default;

CxxDynamic& CjdCondition::Creator() {
    return CxxDynamicCreator<CjdCondition>::Instance("CjdCondition");
}

void CjdCondition::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // The argument order is the stored order: swapping m_input and m_type, both 32-bit, would
    // still compile but misread existing data.
    ar.Exchange(m_input, m_type, m_level, m_reference, m_met);
}

void CjdCondition::FromBlock(const ConditionBlock& b) {
    m_input = b.input;
    m_type = b.type;
    m_level = b.level;
    m_reference = b.reference;
    // Any nonzero flag counts as met, and ToBlock writes it back as 1, so a 2 does not survive the
    // round trip.
    m_met = b.met != 0;
}

void CjdCondition::ToBlock(ConditionBlock& b) const {
    b.input = m_input;
    b.type = m_type;
    b.level = m_level;
    b.reference = m_reference;
    b.met = m_met ? 1 : 0;
}

CjdControl::CjdControl() = default;

CjdControl::~CjdControl() = default;

CxxDynamic& CjdControl::Creator() {
    return CxxDynamicCreator<CjdControl>::Instance("CjdControl");
}

void CjdControl::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_enabled, m_outputOn, m_seconds, m_combine, m_condition1, m_condition2);
}

void CjdControl::FromBlock(const ControlBlock& b) {
    m_enabled = b.enabled != 0;
    m_outputOn = b.outputOn != 0;
    m_seconds = b.seconds;
    m_combine = b.combine;
    m_condition1.FromBlock(b.condition1);
    m_condition2.FromBlock(b.condition2);
}

void CjdControl::ToBlock(ControlBlock& b) const {
    b.enabled = m_enabled ? 1 : 0;
    b.outputOn = m_outputOn ? 1 : 0;
    b.seconds = m_seconds;
    b.combine = m_combine;
    m_condition1.ToBlock(b.condition1);
    m_condition2.ToBlock(b.condition2);
}
