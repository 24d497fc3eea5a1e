/*
 * Lets a real-valued channel stand on the function it carries: usage queries and reference drops
 * go to the function as well as the base, and a refill has the function write the values into the
 * channel.
 */
#include "engine/document/channels/CjeChannelCalc.h"

#include "core/CxxArchive.h"

CjeChannelCalc::CjeChannelCalc() {
    m_kind = CjeSOBKind::CalcChannel;
}

CjeChannelCalc::~CjeChannelCalc() = default;

CxxDynamic& CjeChannelCalc::Creator() {
    return CxxDynamicCreator<CjeChannelCalc>::Instance("CjeChannelCalc");
}

void CjeChannelCalc::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChannelReal::Serialize(ar);
    m_function.Serialize(ar);
}

bool CjeChannelCalc::UsesObject(CjeSOB* object) {
    return m_function.UsesChannel(object) || CjeChannelReal::UsesObject(object);
}

void CjeChannelCalc::DropReference(CjeSOB* object) {
    m_function.ForgetChannel(object);
    CjeChannelReal::DropReference(object);
}

void CjeChannelCalc::Refill() {
    m_function.FillChannel(this);
    // Anything ordered by the old values is stale once the function has written new ones.
    m_order.Invalidate();
}
