#include "app/CVexloraMissingDialogs.h"

#include "app/CVexloraDocDialogs.h"
#include "resources/resource.h"

bool CVexloraMissingFaceDialogs::RunFace(InterfaceChoiceRequest&) {
    CVexloraDocDialogs::TellMissing(IDS_DIALOG_NAME_INTERFACE);
    return false;
}

bool CVexloraMissingFaceDialogs::RunInputs(InputSensorsRequest&) {
    CVexloraDocDialogs::TellMissing(IDS_DIALOG_NAME_INPUTS);
    return false;
}

bool CVexloraMissingFaceDialogs::RunCalibration(CalibrationRequest&) {
    CVexloraDocDialogs::TellMissing(IDS_DIALOG_NAME_CALIBRATION);
    return false;
}
