// The calculated channel: its values come from the fitted function it carries. How the
// analysis tools choose the function for each of its kinds is theirs; the channel keeps
// and stores whatever function it is given.
#pragma once

#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeFunction.h"

class CjeChannelCalc : public CjeChannelReal {
public:
    CjeChannelCalc();
    ~CjeChannelCalc() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool AcceptsKind(CjeSOBKind kind) const override { return IsCalcKind(kind); }
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    // Made from other channels, which hold the readings if there are any.
    bool HoldsReadings() override { return false; }

    // The values again from the function over its x channel.
    void Refill();

    CjeFunction& GetFunction() { return m_function; }

private:
    CjeFunction m_function;
};
