// What the loggers reach in the program: the main window's status-bar progress and mode
// pane, the control panel's status, the document's framework modified flag and the main
// window's command queue. The dialogs a run asks through are the program's document dialogs,
// which name a dialog that is not part of the program yet: the user learns why the command
// stopped.
#pragma once

#include "engine/acquisition/CjeLoggerHost.h"

class CVexloraApp;
class CaacStatusProgress;
class CbarStatus;

class CVexloraLoggerHost : public CjeLoggerHost {
public:
    explicit CVexloraLoggerHost(CVexloraApp& app) : m_app(app) {}

    void ShowProgress(CjeDoc& doc) override;
    void SetProgress(CjeDoc& doc, int pos, int low, int high) override;
    void HideProgress(CjeDoc& doc) override;
    void UpdateModePane(CjeDoc& doc) override;
    void RefreshPanelStatus(CjeDoc& doc) override;
    void ClearFrameworkModified(CjeDoc& doc) override;
    void PostCommand(int command) override;

    bool RunReplayDuration(ReplayDurationRequest& request) override;
    // On the timespans the interface offers, starting on one of them: the driver refused
    // the one the document has.
    bool RunTimespan(CjdTimespan& timespan) override;
    bool RunStartCondition(CjdStart& start, CjeInputs& inputs) override;
    bool RunControl(CjdControl& control, CjeInputs& inputs) override;

private:
    CbarStatus* StatusBar() const;
    CaacStatusProgress* Progress() const;

    CVexloraApp& m_app;
};
