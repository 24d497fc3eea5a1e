// Every question and dialog a document asks of its user. Each member runs on its request
// record and answers as the dialog closed: true for OK (the request then holds what the user
// chose), false for Cancel.
//
// The program implements every member and hands the implementation to each document it makes;
// a dialog the program does not have yet says so to the user rather than answering "no" in
// silence. Tests give one recording double with scripted answers. A member the program
// forgets is a compile error.
//
// Requests of the engine's higher layers (analysis, language, acquisition) are only named
// here; their headers stay above this one.
#pragma once

#include <memory>

class CjdControl;
class CjdStart;
struct CjeAnalysisSettings;
struct CjeCaptionEditRequest;
class CjeChannel;
class CjeChannelList;
class CjeChannelToolWindow;
class CjeChannelVariable;
struct CjeConstantEditRequest;
struct CjeDataLossQuestion;
class CjeDialog;
class CjeDoc;
struct CjeDuplicateRequest;
class CjeFormula;
class CjeGraphParam;
class CjeGraphPart;
class CjeGroupWindow;
class CjeInputs;
struct CjeNewChannelRequest;
struct CjeOptionsRequest;
struct CjeRangeRequest;
struct CjeRecalcAnswers;
struct CjeRuleEditRequest;
class CjeSave;
class CjeSOB;
struct CjeSortRequest;
class CjeSys;
class CjeTimerBases;
class CjeTimerParam;
class CjeTimerSetup;
struct CjeTimeOriginRequest;
struct CjeTimespanRequest;
class CjeValueWindow;
struct CjeVariableEditRequest;
class CxxFileSpec;
class CxxTString;
struct ReplayDurationRequest;

class CjeDocDialogs {
public:
    virtual ~CjeDocDialogs() = default;

    // --- the document's questions ---
    // Data would be lost: true with the choice 1 (continue) or 2 (save first).
    virtual bool DataLoss(CjeDataLossQuestion& question) = 0;
    // "Re-calculation": whether to recalculate, and not to ask again; edited in place.
    virtual void Recalculation(CjeRecalcAnswers& answers) = 0;

    // --- the model's lists and objects ---
    virtual bool Constants(CjeSys& sys) = 0;
    virtual bool Channels(CjeSys& sys) = 0;
    virtual bool Caption(CjeCaptionEditRequest& request) = 0;
    virtual bool Constant(CjeConstantEditRequest& request) = 0;
    // "New column" (a data or formula column).
    virtual bool NewChannel(CjeNewChannelRequest& request) = 0;
    // The range channel's source and start.
    virtual bool Range(CjeRangeRequest& request) = 0;
    // The variable editor (formula pages) or the model-variable wizard; false when it
    // cannot take up the request.
    virtual bool VariableEditor(CjeVariableEditRequest& request) = 0;
    // "Choose output variable": the variable chosen, or null when cancelled.
    virtual CjeChannelVariable* ChooseOutput(CjeFormula& formula) = 0;
    // The rule editor; true when it ends with a change.
    virtual bool Rule(CjeRuleEditRequest& request) = 0;

    // --- the document's commands ---
    // The timespan, run on a copy of the time channel's timespan.
    virtual bool Timespan(CjeTimespanRequest& request) = 0;
    virtual bool TimeOrigin(CjeTimeOriginRequest& request) = 0;
    // The Table's "Search" on the text to look for.
    virtual bool Search(CxxTString& text) = 0;
    virtual bool Sort(CjeSortRequest& request) = 0;
    // "Duplicate data", and whether the list has a channel to offer it.
    virtual bool Duplicate(CjeDuplicateRequest& request) = 0;
    virtual bool CanDuplicate(const CjeDuplicateRequest& request) = 0;
    // "Options...": the user's settings, edited in place.
    virtual bool Options(CjeOptionsRequest& request) = 0;
    // "Save as" with its options on the document's save part.
    virtual bool SaveAs(CjeSave& save) = 0;
    // The file name of an export of the kind (4 SID, 5 CSV, 6 TSV) of the document.
    virtual bool ExportFileName(CjeDoc& doc, int kind, CxxFileSpec& file) = 0;

    // --- the Graph and its analysis ---
    // The Graph settings, run on a copy of the parameters.
    virtual bool GraphSettings(CjeGraphParam& params, CjeSys* sys) = 0;
    virtual bool AnalysisSettings(CjeAnalysisSettings& settings) = 0;

    // --- logging ---
    // "Virtual logging": the replay duration.
    virtual bool ReplayDuration(ReplayDurationRequest& request) = 0;
    virtual bool StartCondition(CjdStart& start, CjeInputs& inputs) = 0;
    virtual bool Control(CjdControl& control, CjeInputs& inputs) = 0;
    // The light-gate timing's units and parameters.
    virtual bool TimingUnits(CjeTimerBases& bases) = 0;
    virtual bool TimingParameters(CjeTimerParam& params, const CjeTimerSetup& setup) = 0;

    // --- tool windows ---
    // The four modeless windows the document's dialog part owns; null opens nothing (the
    // program then has told the user why).
    virtual std::unique_ptr<CjeChannelToolWindow> OpenTrialFit(CjeDialog& part, CjeChannelList& values,
                                                               CjeChannel* channel, CjeGraphPart& graph) = 0;
    virtual std::unique_ptr<CjeChannelToolWindow> OpenSmoothing(CjeDialog& part, CjeChannelList& values,
                                                                CjeChannel* channel, CjeGraphPart& graph) = 0;
    virtual std::unique_ptr<CjeGroupWindow> OpenGroupEditor(CjeDialog& part, CjeSys& sys, CjeSOB* group) = 0;
    virtual std::unique_ptr<CjeValueWindow> OpenValueSetter(CjeDialog& part, CjeSOB* object,
                                                            bool wholeNumbers, void* modelView, int extra,
                                                            double value) = 0;
};
