// Doubles for the logger tests: a millisecond clock moved by hand, the document's monitor
// and cursors, the windows and dialogs a run reaches through the logger host, and a
// recording message-box hook.
#pragma once

#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/document/parts/CjeDocParts.h"
#include "platform/system/Clock.h"
#include "platform/windows/MessageBox.h"
#include "tests/core/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The millisecond clock, moved by hand.
class HandClock {
public:
    // Static because the clock hook is a plain function pointer: the lambda that reads it can
    // capture nothing. Tests and other doubles advance it directly.
    static inline DWORD now = 1000;
    HandClock() {
        // The value outlives each instance, so it is set back here to keep one test's elapsed time
        // out of the next.
        now = 1000;
        m_previous = SetMillisecondClock([] { return now; });
    }
    // Puts back whichever clock was installed before, so instances must end in the reverse order
    // of their creation.
    ~HandClock() { SetMillisecondClock(m_previous); }

private:
    MillisecondClock m_previous;
};

// Every box, answered with OK.
using Boxes = MessageBoxRecorder;

// Logs each analysis change and restart as text, so a test can check their order as well as the
// final state.
class RecordingMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return kind; }
    int GetFlag() override { return flag; }
    bool SetAnalysis(int k, int f, int r) override {
        // Logged before the refusal is tested, so a refused request still shows in the calls while
        // kind, flag and rate stay as they were.
        calls.push_back("analysis " + std::to_string(k) + " " + std::to_string(f) + " " + std::to_string(r));
        if (refuse)
            return false;
        kind = k;
        flag = f;
        rate = r;
        return true;
    }
    void Restart() override {
        calls.push_back("restart");
        // The same values as the initial ones below; keep the two in step, or a restarted monitor
        // will differ from a new one.
        kind = 0;
        flag = 1;
        rate = 99000;
    }
    std::vector<std::string> calls;
    int kind = 0;
    int flag = 1;
    int rate = 99000;
    bool refuse = false;
};

class RecordingCursor : public CjeCursorPart {
public:
    void Clear() override { ++clears; }
    void SetMonitoredInput(int input) override { monitoredInput = input; }
    void GetRegimeSettings(std::int32_t& m, double& f) override {
        m = mode;
        f = factor;
    }
    int clears = 0;
    // Stays -1 until an input is set, which tells "never called" from input 0.
    int monitoredInput = -1;
    std::int32_t mode = 0;
    double factor = 0;
};

// The windows and dialogs; the duration dialog answers as the test says.
class RecordingHost : public CjeLoggerHost {
public:
    void ShowProgress(CjeDoc&) override {
        events.push_back("show progress");
        shown = true;
    }
    void SetProgress(CjeDoc&, int pos, int low, int high) override {
        // Only the latest position is kept and no event is added, so frequent progress updates do
        // not clutter the order checked in events.
        lastPos = pos;
        lastLow = low;
        lastHigh = high;
    }
    void HideProgress(CjeDoc&) override {
        events.push_back("hide progress");
        shown = false;
    }
    void UpdateModePane(CjeDoc&) override { events.push_back("mode pane"); }
    void RefreshPanelStatus(CjeDoc&) override { events.push_back("panel status"); }
    void ClearFrameworkModified(CjeDoc&) override { events.push_back("framework unmodified"); }
    void PostCommand(int command) override { posted.push_back(command); }
    bool RunReplayDuration(ReplayDurationRequest& request) override {
        // The event text carries the incoming wasArmed flag, so a test can tell the two ways of
        // asking apart.
        events.push_back(request.wasArmed ? "duration armed" : "duration");
        // A cancelled dialog leaves the request's duration untouched.
        if (!durationAnswer)
            return false;
        request.durationMs = durationMs;
        return true;
    }
    bool RunStartCondition(CjdStart&, CjeInputs&) override {
        events.push_back("start dialog");
        return dialogAnswer;
    }
    bool RunControl(CjdControl&, CjeInputs&) override {
        events.push_back("control dialog");
        return dialogAnswer;
    }

    std::vector<std::string> events;
    std::vector<int> posted;
    bool shown = false;
    int lastPos = -1, lastLow = 0, lastHigh = 0;
    bool durationAnswer = true;
    std::int32_t durationMs = 5000;
    // Shared by the start and control dialogs. Both count as cancelled unless a test sets this,
    // whereas the duration dialog is accepted by default.
    bool dialogAnswer = false;
};
