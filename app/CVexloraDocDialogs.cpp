/*
 * Carries the engine's dialog requests over to the program's dialog functions, so that engine code
 * needs to know only the base interface. Most members hand their argument on by reference and
 * return the dialog's bool unchanged, so edits travel back in the caller's own object. A few do
 * some work first: they unpack a request, seed a choice, look up application state or find the
 * owning document. No state is kept here between calls.
 */
#include "app/CVexloraDocDialogs.h"

#include "app/CVexloraDoc.h"
#include "app/CVexloraApp.h"
#include "app/dialogs/CdgAnalysisDialogs.h"
#include "app/dialogs/CdgChannels.h"
#include "app/dialogs/CdgDocumentDialogs.h"
#include "app/dialogs/CdgMapWizard.h"
#include "app/dialogs/CdgNewChannel.h"
#include "app/dialogs/CdgRuleWizard.h"
#include "app/dialogs/CdgSetupDialogs.h"
#include "app/dialogs/CdgTimerParam.h"
#include "app/dialogs/CdgTimerUnits.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/language/CjeFormula.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

// Builds the message from two string resources: IDS_MISSING_DIALOG is the pattern and the text of
// nameId is its only argument, so the pattern's placeholders must agree with that single string.
// Nothing is returned, so the caller has to cancel its request itself.
void CVexloraDocDialogs::TellMissing(UINT nameId) {
    CxxMsg& texts = CxxMessages();
    const CxxTString text =
        CxxFormat(texts.GetText(IDS_MISSING_DIALOG).c_str(), texts.GetText(nameId).c_str());
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

bool CVexloraDocDialogs::DataLoss(CjeDataLossQuestion& question) {
    return CdgRunDataLoss(question);
}

// There is no result to test here: whatever the user decides comes back only through answers.
void CVexloraDocDialogs::Recalculation(CjeRecalcAnswers& answers) {
    CdgRunRecalculation(answers);
}

bool CVexloraDocDialogs::Constants(CjeSys& sys) {
    return CdgConstants::Run(sys);
}

bool CVexloraDocDialogs::Channels(CjeSys& sys) {
    return CdgChannels::Run(sys);
}

bool CVexloraDocDialogs::Caption(CjeCaptionEditRequest& request) {
    return CdgRunCaption(request);
}

bool CVexloraDocDialogs::Constant(CjeConstantEditRequest& request) {
    return CdgConstant::Run(request);
}

bool CVexloraDocDialogs::NewChannel(CjeNewChannelRequest& request) {
    return CdgNewChannel::Run(request);
}

bool CVexloraDocDialogs::Range(CjeRangeRequest& request) {
    return CdgRunRange(request);
}

bool CVexloraDocDialogs::VariableEditor(CjeVariableEditRequest& request) {
    return CdgMapWizard::RunEditor(request);
}

// Returns the picked channel without storing it in the formula; applying it is left to the caller.
// A null result means that Run returned false or that the choice held no channel, and the caller
// cannot tell these apart.
CjeChannelVariable* CVexloraDocDialogs::ChooseOutput(CjeFormula& formula) {
    CdgOutputChoice choice;
    // A formula that belongs to no document still gets a choice, with a null system.
    choice.system = formula.GetDoc() ? formula.GetDoc()->GetSys() : nullptr;
    // Seeds the choice with the present output, so a Run that succeeds without changing it gives
    // the same channel back.
    choice.channel = formula.GetOutput();
    return CdgGetCh::Run(choice) ? choice.channel : nullptr;
}

bool CVexloraDocDialogs::Rule(CjeRuleEditRequest& request) {
    return CdgRuleWizard::RunEditor(request);
}

bool CVexloraDocDialogs::Timespan(CjeTimespanRequest& request) {
    // The dialog takes a plain bool, so any nonzero flag counts as true: 2 and 1 have the same
    // effect.
    return CdgRunTimespan(request.face, request.timespan, request.flag != 0);
}

bool CVexloraDocDialogs::TimeOrigin(CjeTimeOriginRequest& request) {
    return CdgRunTimeOrigin(request);
}

bool CVexloraDocDialogs::Search(CxxTString& text) {
    return CdgRunSearch(text);
}

bool CVexloraDocDialogs::Sort(CjeSortRequest& request) {
    return CdgRunSort(request);
}

bool CVexloraDocDialogs::Duplicate(CjeDuplicateRequest& request) {
    return CdgRunDuplicate(request);
}

// Duplicate does not call this itself, so a caller that wants the answer beforehand must ask for
// it.
bool CVexloraDocDialogs::CanDuplicate(const CjeDuplicateRequest& request) {
    return CdgCanRunDuplicate(request);
}

bool CVexloraDocDialogs::Options(CjeOptionsRequest& request) {
    // While a logger is in state 1 its timespan's "no time limit" is not the user's to change.
    CVexloraApp* app = GetVexloraApp();
    // The second argument is true when the time limit may be changed. The null test comes first,
    // so without an application object the change is allowed and no call is made through a null
    // pointer.
    return CdgRunOptions(request, !app || app->NoDocumentInLoggerState1());
}

bool CVexloraDocDialogs::SaveAs(CjeSave& save) {
    return CdgRunSaveAs(save);
}

// Goes from the engine document back to the application document that owns it, since the prompt
// lives there. If the owner is null or of another type, the cast gives null and the result is
// false with file left untouched.
bool CVexloraDocDialogs::ExportFileName(CjeDoc& doc, int kind, CxxFileSpec& file) {
    auto* owner = dynamic_cast<CVexloraDoc*>(doc.GetOwner());
    return owner && owner->PromptExportFileName(file, kind);
}

bool CVexloraDocDialogs::GraphSettings(CjeGraphParam& params, CjeSys* sys) {
    return CdgRunGraphSettings(params, sys);
}

bool CVexloraDocDialogs::AnalysisSettings(CjeAnalysisSettings& settings) {
    return CdgRunAnalysisSettings(settings);
}

bool CVexloraDocDialogs::ReplayDuration(ReplayDurationRequest& request) {
    return CdgRunReplayDuration(request);
}

bool CVexloraDocDialogs::StartCondition(CjdStart& start, CjeInputs& inputs) {
    return CdgRunStartCondition(start, inputs);
}

bool CVexloraDocDialogs::Control(CjdControl& control, CjeInputs& inputs) {
    return CdgRunControl(control, inputs);
}

bool CVexloraDocDialogs::TimingUnits(CjeTimerBases& bases) {
    return CdgRunTimerUnits(bases);
}

bool CVexloraDocDialogs::TimingParameters(CjeTimerParam& params, const CjeTimerSetup& setup) {
    return CdgRunTimerParam(params, setup);
}

// Unlike the members that return a bool, this one hands over a window object. The caller owns it
// and must keep the pointer for as long as the tool is in use, because dropping it destroys the
// object.
std::unique_ptr<CjeChannelToolWindow> CVexloraDocDialogs::OpenTrialFit(CjeDialog& part,
                                                                       CjeChannelList& values,
                                                                       CjeChannel* channel,
                                                                       CjeGraphPart& graph) {
    return CdgOpenTrial(part, values, channel, graph);
}

// Has the same ownership and return type as OpenTrialFit, so a caller can hold either tool in one
// pointer.
std::unique_ptr<CjeChannelToolWindow> CVexloraDocDialogs::OpenSmoothing(CjeDialog& part,
                                                                        CjeChannelList& values,
                                                                        CjeChannel* channel,
                                                                        CjeGraphPart& graph) {
    return CdgOpenSmooth(part, values, channel, graph);
}

std::unique_ptr<CjeGroupWindow> CVexloraDocDialogs::OpenGroupEditor(CjeDialog& part, CjeSys& sys,
                                                                    CjeSOB* group) {
    return CdgOpenGroup(part, sys, group);
}

// The last parameter is unnamed because the override must match the base signature; its value is
// not passed on to CdgOpenValue.
std::unique_ptr<CjeValueWindow> CVexloraDocDialogs::OpenValueSetter(CjeDialog& part, CjeSOB* object,
                                                                    bool wholeNumbers, void* modelView,
                                                                    int extra, double) {
    return CdgOpenValue(part, object, wholeNumbers, modelView, extra);
}
