/*
 * Turns document hints into Start, Stop and Rebuild calls on the derived readout part, depending
 * on whether the monitor has a source. The typed monitor is looked up through a cached pair of
 * pointers, which a change of document empties.
 */
#include "engine/acquisition/CjeReadoutRoot.h"

#include "engine/document/parts/CjeDoc.h"
#include "engine/analysis/CjeMonitor.h"

void CjeReadoutRoot::SetDoc(CjeDoc* doc) {
    CjeDocRoot::SetDoc(doc);
    // Both pointers go together, so that Monitor() looks the monitor up afresh in the new
    // document.
    m_monitorPart = nullptr;
    m_monitor = nullptr;
}

CjeMonitor* CjeReadoutRoot::Monitor() const {
    return CjeMonitorOf(m_doc, m_monitorPart, m_monitor);
}

int CjeReadoutRoot::MonitorKind() const {
    return m_doc ? m_doc->GetMonitor().GetSource() : 0;
}

bool CjeReadoutRoot::FollowReadoutHint(CjeHint hint) {
    const bool analysing = MonitorKind() != 0;
    switch (hint) {
    case CjeHint::NewDocument:
    case CjeHint::DocumentLoaded:
        // The bar belongs to the main window and still shows the document before this new or
        // read one: it shows this document's readings, or none.
        if (analysing)
            Start();
        else
            Stop();
        return true;
    // While nothing is analysed these hints do nothing, yet still count as handled.
    case CjeHint::ObjectHidden:
    case CjeHint::ObjectShown:
    case CjeHint::CursorReset:
    case CjeHint::CursorAnchorMoved:
    case CjeHint::CursorIntervalFixed:
        if (analysing)
            Start();
        return true;
    case CjeHint::LoggerStarted:
    case CjeHint::CursorMonitorSet:
        Start();
        return true;
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::CursorEmptied:
        Stop();
        return true;
    case CjeHint::PanelChanged:
        if (analysing)
            Rebuild();
        return true;
    default:
        return false;
    }
}
