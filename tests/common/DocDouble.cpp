/*
 * Answers a document's calls to its services and dialogs in place of the real program, so a test
 * can steer and observe them. A typical member writes its name to the log, then answers from a
 * plain field or hands its arguments to a script; with no script it gives a fixed quiet answer and
 * notes that too. Services and dialogs each carry a log of their own, so the order of calls
 * between the two halves cannot be read from either. The closing helper is separate: it prepares a
 * document's time channel for a model run.
 */
#include "tests/common/DocDouble.h"

#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/records/CjdTimespan.h"

#include <algorithm>
#include <ctime>

// Compares whole names with case, so "Constant" does not count "Constants". With calls holding
// Sort, Search, Sort the answer for "Sort" is 2. A member that writes no record, such as Face,
// gives 0 however often it ran.
int DocDoubleLog::CallCount(std::string_view member) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), member));
}

// One unscripted call is enough, even if a script set later answered the following ones. Members
// that answer from a field, such as DocumentMode, are not entered here.
bool DocDoubleLog::WasDefaulted(std::string_view member) const {
    return std::find(defaulted.begin(), defaulted.end(), member) != defaulted.end();
}

// --- services ---

const CjeDocPartCreators& RecordingDocServices::PartCreators() {
    Called("PartCreators");
    // Handed out by reference, so parts replaced later show through a reference taken earlier.
    return parts;
}

int RecordingDocServices::LabelStyle() {
    // Asked for every label drawn: not worth a record.
    return labelStyle;
}

CjeDocMode RecordingDocServices::DocumentMode() {
    Called("DocumentMode");
    return documentMode;
}

void RecordingDocServices::SetDocumentMode(CjeDocMode mode) {
    Called("SetDocumentMode");
    // Kept so that the next DocumentMode call returns it. The log holds only the name; a test
    // reads the mode itself from documentMode.
    documentMode = mode;
}

int RecordingDocServices::DefaultNoLimit() {
    Called("DefaultNoLimit");
    return defaultNoLimit;
}

bool RecordingDocServices::FindInput(int index, CjeInputInfo& info) {
    // The info reaches the script by reference, so the script fills the caller's object. Without a
    // script it stays as the caller passed it, and the answer is false.
    return Run<bool>("FindInput", findInput, false, index, info);
}

bool RecordingDocServices::TimespanList(CjdTimespanList& list) {
    return Run<bool>("TimespanList", timespanList, false, list);
}

bool RecordingDocServices::FaceIsStreaming() {
    // Asked on every redraw: not recorded.
    return faceStreaming;
}

CjeFace* RecordingDocServices::Face() {
    // Asked at every poll of a recording: not recorded.
    return face;
}

std::int64_t RecordingDocServices::CalendarNow() {
    // The system clock is read as an argument, thus before Run looks for a script, and is dropped
    // when there is one. Without a script the answer changes from run to run, so a test that
    // compares times needs to set calendar.
    return Run<std::int64_t>("CalendarNow", calendar, static_cast<std::int64_t>(std::time(nullptr)));
}

bool RecordingDocServices::IsCtrlKeyDown() {
    Called("IsCtrlKeyDown");
    return ctrlKeyDown;
}

std::unique_ptr<CjeVariableTexts> RecordingDocServices::MakeVariableTexts() {
    // Ownership of the texts passes to the caller; the quiet answer is an empty pointer.
    return Run<std::unique_ptr<CjeVariableTexts>>("MakeVariableTexts", variableTexts, nullptr);
}

void RecordingDocServices::BeginRecalcPass(CjeDoc& doc, int count) {
    // Written out instead of using Run, whose quiet answer is a parameter and so cannot have type
    // void. The name is logged before the script runs, so calls the script makes back into this
    // half come after it in the log.
    Called("BeginRecalcPass");
    if (beginRecalcPass)
        beginRecalcPass(doc, count);
    else
        Defaulted("BeginRecalcPass");
}

void RecordingDocServices::EndRecalcPass(CjeDoc& doc) {
    Called("EndRecalcPass");
    // Judged apart from the beginning of the pass: with only beginRecalcPass scripted,
    // EndRecalcPass is still listed as defaulted.
    if (endRecalcPass)
        endRecalcPass(doc);
    else
        Defaulted("EndRecalcPass");
}

void RecordingDocServices::RelayoutBars() {
    Called("RelayoutBars");
    if (relayoutBars)
        relayoutBars();
    else
        Defaulted("RelayoutBars");
}

bool RecordingDocServices::PlaybackThumbPosition(double& fraction) {
    // The script writes the fraction through the reference; a quiet false leaves it alone.
    return Run<bool>("PlaybackThumbPosition", playbackThumb, false, fraction);
}

// This and the five getters after it return a plain pointer the test has set, with no log entry,
// so WasCalled stays false for them. The double does not own what they point to.
CjeLoggerHost* RecordingDocServices::LoggerHost() {
    return loggerHost;
}

CjeTimerHost* RecordingDocServices::TimerHost() {
    return timerHost;
}

CjeFrameBars* RecordingDocServices::FrameBars() {
    return frameBars;
}

CjeCursorStatus* RecordingDocServices::CursorStatus() {
    return cursorStatus;
}

CjeScopeLink* RecordingDocServices::ScopeLink() {
    return scopeLink;
}

CjeScopeScreen* RecordingDocServices::ScopeScreen() {
    return scopeScreen;
}

// Reading is not recorded, while setting is. The dialog member of the same name records into the
// other half's log.
std::int32_t RecordingDocServices::ReplayDuration() {
    return replayDuration;
}

void RecordingDocServices::SetReplayDuration(std::int32_t durationMs) {
    Called("SetReplayDuration");
    replayDuration = durationMs;
}

// --- dialogs ---

bool RecordingDocDialogs::DataLoss(CjeDataLossQuestion& question) {
    // The script has two jobs: to put its choice into the question and to return true. A quiet
    // false leaves the question unchanged.
    return Run<bool>("DataLoss", dataLoss, false, question);
}

// There is no result to return, so without a script the answers keep the values the caller put in.
void RecordingDocDialogs::Recalculation(CjeRecalcAnswers& answers) {
    Called("Recalculation");
    if (recalculation)
        recalculation(answers);
    else
        Defaulted("Recalculation");
}

bool RecordingDocDialogs::Constants(CjeSys& sys) {
    return Run<bool>("Constants", constants, false, sys);
}

bool RecordingDocDialogs::Channels(CjeSys& sys) {
    return Run<bool>("Channels", channels, false, sys);
}

bool RecordingDocDialogs::Caption(CjeCaptionEditRequest& request) {
    return Run<bool>("Caption", caption, false, request);
}

bool RecordingDocDialogs::Constant(CjeConstantEditRequest& request) {
    return Run<bool>("Constant", constant, false, request);
}

bool RecordingDocDialogs::NewChannel(CjeNewChannelRequest& request) {
    return Run<bool>("NewChannel", newChannel, false, request);
}

bool RecordingDocDialogs::Range(CjeRangeRequest& request) {
    return Run<bool>("Range", range, false, request);
}

bool RecordingDocDialogs::VariableEditor(CjeVariableEditRequest& request) {
    return Run<bool>("VariableEditor", variableEditor, false, request);
}

CjeChannelVariable* RecordingDocDialogs::ChooseOutput(CjeFormula& formula) {
    // Null is the quiet answer, meaning that no output was chosen.
    return Run<CjeChannelVariable*>("ChooseOutput", chooseOutput, nullptr, formula);
}

bool RecordingDocDialogs::Rule(CjeRuleEditRequest& request) {
    return Run<bool>("Rule", rule, false, request);
}

bool RecordingDocDialogs::Timespan(CjeTimespanRequest& request) {
    return Run<bool>("Timespan", timespan, false, request);
}

bool RecordingDocDialogs::TimeOrigin(CjeTimeOriginRequest& request) {
    return Run<bool>("TimeOrigin", timeOrigin, false, request);
}

bool RecordingDocDialogs::Search(CxxTString& text) {
    return Run<bool>("Search", search, false, text);
}

bool RecordingDocDialogs::Sort(CjeSortRequest& request) {
    return Run<bool>("Sort", sort, false, request);
}

bool RecordingDocDialogs::Duplicate(CjeDuplicateRequest& request) {
    return Run<bool>("Duplicate", duplicate, false, request);
}

bool RecordingDocDialogs::CanDuplicate(const CjeDuplicateRequest& request) {
    // Scripted separately from duplicate: a test that scripts only that one still gets false here.
    return Run<bool>("CanDuplicate", canDuplicate, false, request);
}

bool RecordingDocDialogs::Options(CjeOptionsRequest& request) {
    return Run<bool>("Options", options, false, request);
}

bool RecordingDocDialogs::SaveAs(CjeSave& save) {
    return Run<bool>("SaveAs", saveAs, false, save);
}

bool RecordingDocDialogs::ExportFileName(CjeDoc& doc, int kind, CxxFileSpec& file) {
    // The script receives the kind as a value and the file by reference, so the name it chooses
    // goes into the caller's file.
    return Run<bool>("ExportFileName", exportFileName, false, doc, kind, file);
}

bool RecordingDocDialogs::GraphSettings(CjeGraphParam& params, CjeSys* sys) {
    return Run<bool>("GraphSettings", graphSettings, false, params, sys);
}

bool RecordingDocDialogs::AnalysisSettings(CjeAnalysisSettings& settings) {
    return Run<bool>("AnalysisSettings", analysisSettings, false, settings);
}

bool RecordingDocDialogs::ReplayDuration(ReplayDurationRequest& request) {
    return Run<bool>("ReplayDuration", replayDuration, false, request);
}

bool RecordingDocDialogs::StartCondition(CjdStart& start, CjeInputs& inputs) {
    return Run<bool>("StartCondition", startCondition, false, start, inputs);
}

// The parameter is called controlRecord because one named control would hide the script member
// control, which the body passes to Run.
bool RecordingDocDialogs::Control(CjdControl& controlRecord, CjeInputs& inputs) {
    return Run<bool>("Control", control, false, controlRecord, inputs);
}

bool RecordingDocDialogs::TimingUnits(CjeTimerBases& bases) {
    return Run<bool>("TimingUnits", timingUnits, false, bases);
}

bool RecordingDocDialogs::TimingParameters(CjeTimerParam& params, const CjeTimerSetup& setup) {
    return Run<bool>("TimingParameters", timingParameters, false, params, setup);
}

std::unique_ptr<CjeChannelToolWindow> RecordingDocDialogs::OpenTrialFit(CjeDialog& part,
                                                                        CjeChannelList& values,
                                                                        CjeChannel* channel,
                                                                        CjeGraphPart& graph) {
    // The caller owns the window the script makes; an empty pointer says that none was opened. The
    // name given to Run is the member's, while the script field is called trialFit.
    return Run<std::unique_ptr<CjeChannelToolWindow>>("OpenTrialFit", trialFit, nullptr, part, values,
                                                      channel, graph);
}

std::unique_ptr<CjeChannelToolWindow> RecordingDocDialogs::OpenSmoothing(CjeDialog& part,
                                                                         CjeChannelList& values,
                                                                         CjeChannel* channel,
                                                                         CjeGraphPart& graph) {
    return Run<std::unique_ptr<CjeChannelToolWindow>>("OpenSmoothing", smoothing, nullptr, part, values,
                                                      channel, graph);
}

std::unique_ptr<CjeGroupWindow> RecordingDocDialogs::OpenGroupEditor(CjeDialog& part, CjeSys& sys,
                                                                     CjeSOB* group) {
    return Run<std::unique_ptr<CjeGroupWindow>>("OpenGroupEditor", groupEditor, nullptr, part, sys, group);
}

std::unique_ptr<CjeValueWindow> RecordingDocDialogs::OpenValueSetter(CjeDialog& part, CjeSOB* object,
                                                                     bool wholeNumbers, void* modelView,
                                                                     int extra, double value) {
    // The arguments go on in the order of the script's signature. The object and the model view
    // are passed as they come, without a test for null.
    return Run<std::unique_ptr<CjeValueWindow>>("OpenValueSetter", valueSetter, nullptr, part, object,
                                                wholeNumbers, modelView, extra, value);
}

CjeChannelTime* PaceModelTime(CjeDoc& doc, int items) {
    // Written straight into the document, so this line leaves no SetDocumentMode entry and does
    // not change the services' documentMode.
    doc.m_mode = CjeDocMode::Modelling;
    doc.SelectLogger();
    auto* time = dynamic_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
    // Reached both when there is no time channel and when the present one is of another type,
    // since the cast gives null in either case.
    if (!time)
        time = dynamic_cast<CjeChannelTime*>(doc.GetSys()->CreateTimeChannel());
    // On this way out the document is already in model mode with its logger selected; only the
    // pacing has not been done.
    if (!time)
        return nullptr;
    CjdTimespan timespan;
    // Unit and period together set the 100 ms pace; a change to one of them alone changes the
    // pace.
    timespan.m_block.itemUnit = -1000;
    timespan.m_block.itemPeriod = 100;
    timespan.m_block.items = items;
    time->ApplyTimespan(timespan, false);
    // The span is read back after the timespan was applied, and only its count is replaced, so the
    // other values in it are kept.
    CjeSpan span = time->GetSpan();
    span.itemCount = items;
    time->SetSpan(span, false);
    return time;
}
