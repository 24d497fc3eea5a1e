// The set-up dialogs as the engine asks for them: the face's three (interface, input sensors,
// calibration) behind its dialog interface, and the sensing logger's three (timespan, start
// condition, control switch) as plain calls. The application installs them at start-up.
#pragma once

#include "app/dialogs/CdgFace.h"
#include "engine/driver/CjeFace.h"

class CjdControl;
class CjdStart;
class CjdTimespan;
class CjdTimespanList;
class CjeInputs;

class CdgFaceDialogs : public CjeFaceDialogs {
public:
    // The source of the logging set-up the interface's own options are shown with.
    explicit CdgFaceDialogs(CdgFace::RegimeSource regime = nullptr) : m_regime(std::move(regime)) {}
    bool RunFace(InterfaceChoiceRequest& request) override;
    bool RunInputs(InputSensorsRequest& request) override;
    bool RunCalibration(CalibrationRequest& request) override;

private:
    CdgFace::RegimeSource m_regime;
};

// The timespan dialog on the timespans the interface offers; snapped, it starts on
// one of them. True on OK with the timespan changed.
bool CdgRunTimespan(CjeFace* face, CjdTimespan& timespan, bool snapToList);
bool CdgRunStartCondition(CjdStart& start, CjeInputs& inputs);
bool CdgRunControl(CjdControl& control, CjeInputs& inputs);
// The timespans the interface offers (none without one); true when there are any.
bool CdgReadOfferedTimespans(CjeFace* face, CjdTimespanList& list);
