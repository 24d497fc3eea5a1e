// The document part behind the Bars bar: one bar per shown reading of the analysis monitor
// (and one for the x reading when the monitor shows it), each between the reading's range
// bounds, refreshed at a throttled rate while data is recorded. It acts only while the
// monitor analyses (its kind is not 0) and stores nothing but its class version.
#pragma once

#include "engine/acquisition/CjeReadoutRoot.h"
#include "engine/document/parts/CjeUpdate.h"

namespace cjebars {
class CbarBarsSlot;
}
class CjeMonitor;
class CjeMonitorSlot;
class CxxTString;

class CjeBars : public CjeReadoutRoot {
public:
    CjeBars() = default;

    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    static CxxDynamic& Creator();

    void Build();
    void RefreshValues();
    void Start() override;
    void Stop() override;
    void Rebuild() override { Build(); }

    CjeUpdate m_update;

private:
    void FillBar(cjebars::CbarBarsSlot& bar, CjeMonitorSlot& slot, const CxxTString& analysis, bool xReading);
};
