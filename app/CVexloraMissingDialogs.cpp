/*
 * Answers each request for an interface dialog with a message naming that dialog, then returns
 * false without reading or changing the request.
 */
#include "app/CVexloraMissingDialogs.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "resources/resource.h"

// Takes the name as a string id, so callers need no text of their own.
void TellDialogMissing(std::uint32_t nameId) {
    CxxMsg& texts = CxxMessages();
    CxxGlobal::InfoBox(texts.GetText(IDS_MISSING_DIALOG).c_str(), texts.GetText(nameId));
}

bool CVexloraMissingFaceDialogs::RunFace(InterfaceChoiceRequest&) {
    TellDialogMissing(IDS_DIALOG_NAME_INTERFACE);
    return false;
}

bool CVexloraMissingFaceDialogs::RunInputs(InputSensorsRequest&) {
    TellDialogMissing(IDS_DIALOG_NAME_INPUTS);
    return false;
}

bool CVexloraMissingFaceDialogs::RunCalibration(CalibrationRequest&) {
    TellDialogMissing(IDS_DIALOG_NAME_CALIBRATION);
    return false;
}
