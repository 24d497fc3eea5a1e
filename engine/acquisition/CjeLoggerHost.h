// What the loggers reach above the engine: the main window's status-bar progress and mode
// pane, the control panel's status refresh, the framework document's modified flag, the
// command queue of the main window and the dialogs a run asks through. The program gives
// its own through the document's services; without one nothing is shown and every dialog is cancelled, so a
// logger never waits on a window that is not there.
#pragma once

#include <cstdint>

class CjdControl;
class CjdStart;
class CjdTimespan;
class CjeDoc;
class CjeInputs;

// The virtual-logging dialog's request: whether virtual logging was already armed, and the
// duration in milliseconds it edits.
struct ReplayDurationRequest {
    bool wasArmed = false;
    std::int32_t durationMs = 5000;
};

class CjeLoggerHost {
public:
    virtual ~CjeLoggerHost() = default;

    // --- the main window's status bar ---
    virtual void ShowProgress(CjeDoc&) {}
    // The position clamped into low ... high.
    virtual void SetProgress(CjeDoc&, int /*pos*/, int /*low*/, int /*high*/) {}
    // Back to its stored position, the shown mark cleared, hidden.
    virtual void HideProgress(CjeDoc&) {}
    virtual void UpdateModePane(CjeDoc&) {}

    // --- the document's windows ---
    virtual void RefreshPanelStatus(CjeDoc&) {}
    virtual void ClearFrameworkModified(CjeDoc&) {}
    // Posts a menu command to the main window (57600: File New).
    virtual void PostCommand(int /*command*/) {}

    // --- dialogs; each answers true on OK ---
    virtual bool RunReplayDuration(ReplayDurationRequest&) { return false; }
    // The timespan dialog on a copy of the time channel's timespan.
    virtual bool RunTimespan(CjdTimespan&) { return false; }
    virtual bool RunStartCondition(CjdStart&, CjeInputs&) { return false; }
    virtual bool RunControl(CjdControl&, CjeInputs&) { return false; }
};

// The host the document's services give; the quiet one without a document or a program.
CjeLoggerHost& CjeLoggerHostOf(CjeDoc* doc);
