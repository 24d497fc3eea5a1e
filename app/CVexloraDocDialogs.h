// The program's questions and dialogs for its documents. Each member runs the program's own
// dialog; a dialog this version does not have yet tells the user which one it is and the
// command goes no further.
#pragma once

#include "engine/document/parts/CjeDocDialogs.h"

#include "platform/base/WinDef.h"

class CVexloraDocDialogs : public CjeDocDialogs {
public:
    // The message that names a dialog this version does not have; the request is then
    // cancelled.
    static void TellMissing(UINT nameId);

    bool DataLoss(CjeDataLossQuestion& question) override;
    void Recalculation(CjeRecalcAnswers& answers) override;
    bool Constants(CjeSys& sys) override;
    bool Channels(CjeSys& sys) override;
    bool Caption(CjeCaptionEditRequest& request) override;
    bool Constant(CjeConstantEditRequest& request) override;
    bool NewChannel(CjeNewChannelRequest& request) override;
    bool Range(CjeRangeRequest& request) override;
    bool VariableEditor(CjeVariableEditRequest& request) override;
    CjeChannelVariable* ChooseOutput(CjeFormula& formula) override;
    bool Rule(CjeRuleEditRequest& request) override;
    bool Timespan(CjeTimespanRequest& request) override;
    bool TimeOrigin(CjeTimeOriginRequest& request) override;
    bool Search(CxxTString& text) override;
    bool Sort(CjeSortRequest& request) override;
    bool Duplicate(CjeDuplicateRequest& request) override;
    bool CanDuplicate(const CjeDuplicateRequest& request) override;
    bool Options(CjeOptionsRequest& request) override;
    bool SaveAs(CjeSave& save) override;
    bool ExportFileName(CjeDoc& doc, int kind, CxxFileSpec& file) override;
    bool GraphSettings(CjeGraphParam& params, CjeSys* sys) override;
    bool AnalysisSettings(CjeAnalysisSettings& settings) override;
    bool ReplayDuration(ReplayDurationRequest& request) override;
    bool StartCondition(CjdStart& start, CjeInputs& inputs) override;
    bool Control(CjdControl& control, CjeInputs& inputs) override;
    bool TimingUnits(CjeTimerBases& bases) override;
    bool TimingParameters(CjeTimerParam& params, const CjeTimerSetup& setup) override;
    std::unique_ptr<CjeChannelToolWindow> OpenTrialFit(CjeDialog& part, CjeChannelList& values,
                                                       CjeChannel* channel, CjeGraphPart& graph) override;
    std::unique_ptr<CjeChannelToolWindow> OpenSmoothing(CjeDialog& part, CjeChannelList& values,
                                                        CjeChannel* channel, CjeGraphPart& graph) override;
    std::unique_ptr<CjeGroupWindow> OpenGroupEditor(CjeDialog& part, CjeSys& sys, CjeSOB* group) override;
    std::unique_ptr<CjeValueWindow> OpenValueSetter(CjeDialog& part, CjeSOB* object, bool wholeNumbers,
                                                    void* modelView, int extra, double value) override;
};
