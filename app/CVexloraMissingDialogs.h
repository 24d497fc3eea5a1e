// Dialogs the program's commands ask through before the dialog is part of the program: each
// tells the user which dialog is missing and answers "cancelled", so that a command that
// cannot go on says why instead of doing nothing.
#pragma once

#include "engine/driver/CjeFace.h"

#include <cstdint>

// Shows that the dialog named by the string id is not part of this version.
void TellDialogMissing(std::uint32_t nameId);

// The interface face's dialogs: Interface, Input sensors and Sensor calibration.
class CVexloraMissingFaceDialogs : public CjeFaceDialogs {
public:
    bool RunFace(InterfaceChoiceRequest& request) override;
    bool RunInputs(InputSensorsRequest& request) override;
    bool RunCalibration(CalibrationRequest& request) override;
};
