/*
 * Turns the engine's calls into runs of single dialogs, passing a request on as it is or building
 * one from the arguments. Requests built here hold only pointers to the caller's objects, so the
 * dialog works on those directly and nothing is copied back.
 */
#include "app/dialogs/CdgSetupDialogs.h"

#include "app/dialogs/CdgCalibration.h"
#include "app/dialogs/CdgControl.h"
#include "app/dialogs/CdgInputs.h"
#include "app/dialogs/CdgStart.h"
#include "app/dialogs/CdgTimespan.h"

bool CdgFaceDialogs::RunFace(InterfaceChoiceRequest& request) {
    return CdgFace::Run(request, m_regime);
}

bool CdgFaceDialogs::RunInputs(InputSensorsRequest& request) {
    return CdgInputs::Run(request);
}

bool CdgFaceDialogs::RunCalibration(CalibrationRequest& request) {
    return CdgCalibration::Run(request);
}

bool CdgRunTimespan(CjeFace* face, CjdTimespan& timespan, bool snapToList) {
    TimespanRequest request{&timespan, snapToList ? 1 : 0, face};
    return CdgTimespan::Run(request);
}

bool CdgRunStartCondition(CjdStart& start, CjeInputs& inputs) {
    StartConditionRequest request{&start, &inputs};
    return CdgStart::Run(request);
}

bool CdgRunControl(CjdControl& control, CjeInputs& inputs) {
    ControlSwitchRequest request{&control, &inputs};
    return CdgControl::Run(request);
}

// The answer comes from the list after the read, so an empty list gives false.
bool CdgReadOfferedTimespans(CjeFace* face, CjdTimespanList& list) {
    CdgTimespan::ReadOffered(face, list);
    return !list.empty();
}
