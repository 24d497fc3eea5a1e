// The interface's dialogs (Interface, Input sensors and Sensor calibration) before they are
// part of the program: each tells the user which dialog is missing and answers "cancelled",
// so that a command that cannot go on says why instead of doing nothing.
#pragma once

#include "engine/driver/CjeFace.h"

class CVexloraMissingFaceDialogs : public CjeFaceDialogs {
public:
    bool RunFace(InterfaceChoiceRequest& request) override;
    bool RunInputs(InputSensorsRequest& request) override;
    bool RunCalibration(CalibrationRequest& request) override;
};
