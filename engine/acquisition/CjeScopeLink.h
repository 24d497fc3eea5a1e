// What the scope asks of the world above and beside the engine: the live interface (through
// the face, or a test's fake), and the main frame's scope screen with its view and bars.
// Both are small interfaces the document's services give; tests give doubles.
#pragma once

#include "engine/driver/CjeFace.h"

#include <cstdint>

class CWnd;
class CjeDoc;
class ScopeFrameSink;

// The interface as the scope uses it. Every operation but PollLink leaves the driver's
// result as the globals' last result.
class CjeScopeLink {
public:
    virtual ~CjeScopeLink() = default;
    // The connected interface's description; null without one.
    virtual const FaceInfoRecord* GetFaceInfo() = 0;
    // The face's inputs; null without a face.
    virtual CjeInputs* GetInputs() = 0;
    virtual bool IsBusy() = 0;
    virtual bool ScopePrepare(ScopeSetupRecord& record) = 0;
    virtual bool ScopeSetReady(ScopeSetupRecord& record, std::int32_t ready) = 0;
    virtual bool ExchangeRecord(ScopeSetupRecord& record, ScopeFrameSink* sink) = 0;
    virtual bool ScopeRestart(ScopeSetupRecord& record) = 0;
    virtual bool ScopeStop() = 0;
    virtual bool ScopeApply(ScopeSetupRecord& record) = 0;
    virtual bool PollLink() = 0;
    // Every open document may lose its data.
    virtual bool ConfirmDataLossInAllDocs() = 0;
    virtual bool MarkScopeInputs(int first, int second) = 0;
    virtual bool SetScopeInputSensors(const CjeInputs& inputs, int first, int second) = 0;
    // The input-sensors dialog; true on OK.
    virtual bool RunInputsDialog(InputSensorsRequest& request) = 0;
};

// The main frame's scope screen, the Scope view and the scope bar.
class CjeScopeScreen {
public:
    virtual ~CjeScopeScreen() = default;
    // Shows the scope screen with a Scope view of the document; false when it cannot.
    virtual bool CreateScopeView(CjeDoc* doc) = 0;
    // Leaves the scope screen.
    virtual void CloseScopeView(CjeDoc* doc) = 0;
    virtual void RecalcLayout() = 0;
    // Redraws the whole Scope view, or only its spectrum pane.
    virtual void RedrawScopeView(CjeDoc* doc, bool whole) = 0;
    virtual void ClearSensorCombos() = 0;
    // The owner of the wave output and of the scope's file dialogs; null without windows.
    virtual CWnd* GetMainFrame() = 0;
};

// The link and the screen the document's services give. Without a link the scope talks to
// the face the document's services hand out; without a screen (or without a document) the scope view cannot
// be made, and the other screen requests have no window to act on.
CjeScopeLink& CjeScopeLinkOf(const CjeDoc* doc);
CjeScopeScreen& CjeScopeScreenOf(const CjeDoc* doc);
