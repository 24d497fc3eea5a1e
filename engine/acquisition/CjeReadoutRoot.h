// What the parts behind the monitor's readout bars (the Bars and the Digits) share: the
// analysis monitor they read, and how they follow the hints that start, stop and rebuild
// their readouts. Both act only while the monitor analyses (its kind is not 0).
#pragma once

#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/parts/CjeUpdateHint.h"

class CjeMonitor;
class CjeMonitorPart;

class CjeReadoutRoot : public CjeDocRoot {
public:
    void SetDoc(CjeDoc* doc) override;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The readouts made again for the monitor's shown readings.
    virtual void Rebuild() = 0;

protected:
    CjeMonitor* Monitor() const;
    // The monitor's source: 0 while it does not analyse.
    int MonitorKind() const;
    // Starts, stops or rebuilds the readouts for the hints that do so; false for any other
    // hint, which the part handles itself.
    bool FollowReadoutHint(CjeHint hint);

private:
    // The monitor as a monitor, cast once per part: a document's parts live as long as the
    // document, and the part is told of a document change.
    mutable const CjeMonitorPart* m_monitorPart = nullptr;
    mutable CjeMonitor* m_monitor = nullptr;
};
