// What a light-gate timing run reaches in the program: the gates' events come from the
// interface as the engine reads them, the control panel's lamps show whether a passage is
// awaited or under way, and the units and parameters dialogs are the program's document
// dialogs, so that a start that needs one not built yet says why it stops.
#pragma once

#include "engine/acquisition/CjeTimer.h"

class CVexloraApp;

class CVexloraTimerHost : public CjeTimerHost {
public:
    explicit CVexloraTimerHost(CVexloraApp& app) : m_app(app) {}

    void SwapLamps(CjeDoc& doc, bool waiting) override;
    void SetLamps(CjeDoc& doc, bool first, bool second) override;

    bool RunUnits(CjeTimerBases& bases) override;
    bool RunParameters(CjeTimerParam& param, const CjeTimerSetup& setup) override;

private:
    CVexloraApp& m_app;
};
