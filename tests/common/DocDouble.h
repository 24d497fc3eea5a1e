// The one test double of a document's services and dialogs. Every call is recorded by the
// member's name; a test scripts the answers it needs, and every member it did not script
// answers quietly (no input, no list, Cancel) and is recorded as defaulted, so a test can
// see that a quiet answer was used where it expected a scripted one.
//
// One double serves every document of a test, as the program's one implementation serves
// every document it makes:
//     DocDouble seams;
//     CjeDoc doc(seams.services, seams.dialogs);
//     seams.dialogs.dataLoss = [](CjeDataLossQuestion& q) { q.choice = 1; return true; };
#pragma once

#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/records/CjdDriverEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CjeChannelTime;
class CjeDoc;
class CjeFace;

// What both halves record.
class DocDoubleLog {
public:
    // Every member called, in order.
    std::vector<std::string> calls;
    // The members that gave their quiet answer because nothing was scripted.
    std::vector<std::string> defaulted;

    int CallCount(std::string_view member) const;
    bool WasCalled(std::string_view member) const { return CallCount(member) > 0; }
    bool WasDefaulted(std::string_view member) const;

protected:
    void Called(const char* member) { calls.emplace_back(member); }
    void Defaulted(const char* member) { defaulted.emplace_back(member); }
    // Runs the script when there is one; otherwise records the quiet answer.
    template <class Answer, class Script, class... Args>
    Answer Run(const char* member, const Script& script, Answer quiet, Args&&... args) {
        Called(member);
        if (script)
            return script(std::forward<Args>(args)...);
        Defaulted(member);
        return quiet;
    }
};

class RecordingDocServices : public CjeDocServices, public DocDoubleLog {
public:
    // The parts a document made with the double is made of: the stand-ins unless a test
    // gives its own.
    CjeDocPartCreators parts = CjeDocPartCreators::StandIns();
    // The profile's values; SetDocumentMode writes documentMode.
    int labelStyle = kDefaultLabelStyle;
    CjeDocMode documentMode = kDefaultDocumentMode;
    int defaultNoLimit = 0;
    // Whether the interface streams, and whether Ctrl is held.
    bool faceStreaming = false;
    bool ctrlKeyDown = false;
    std::int32_t replayDuration = 5000;
    // The main window's pieces; null as in a program without a main window.
    CjeLoggerHost* loggerHost = nullptr;
    CjeTimerHost* timerHost = nullptr;
    CjeFrameBars* frameBars = nullptr;
    CjeCursorStatus* cursorStatus = nullptr;
    CjeScopeLink* scopeLink = nullptr;
    CjeScopeScreen* scopeScreen = nullptr;
    // The interface the loggers record from; null as in a program with none up.
    CjeFace* face = nullptr;

    // Scripts; quiet without one: no input, no timespan list, the system's clock, no
    // variable texts, no recalculation pass, no bars to lay out, no playback thumb.
    std::function<bool(int index, CjeInputInfo& info)> findInput;
    std::function<bool(CjdTimespanList& list)> timespanList;
    std::function<std::int64_t()> calendar;
    std::function<std::unique_ptr<CjeVariableTexts>()> variableTexts;
    std::function<void(CjeDoc& doc, int count)> beginRecalcPass;
    std::function<void(CjeDoc& doc)> endRecalcPass;
    std::function<void()> relayoutBars;
    std::function<bool(double& fraction)> playbackThumb;

    const CjeDocPartCreators& PartCreators() override;
    int LabelStyle() override;
    CjeDocMode DocumentMode() override;
    void SetDocumentMode(CjeDocMode mode) override;
    int DefaultNoLimit() override;
    bool FindInput(int index, CjeInputInfo& info) override;
    bool TimespanList(CjdTimespanList& list) override;
    bool FaceIsStreaming() override;
    CjeFace* Face() override;
    std::int64_t CalendarNow() override;
    bool IsCtrlKeyDown() override;
    std::unique_ptr<CjeVariableTexts> MakeVariableTexts() override;
    void BeginRecalcPass(CjeDoc& doc, int count) override;
    void EndRecalcPass(CjeDoc& doc) override;
    void RelayoutBars() override;
    bool PlaybackThumbPosition(double& fraction) override;
    CjeLoggerHost* LoggerHost() override;
    CjeTimerHost* TimerHost() override;
    CjeFrameBars* FrameBars() override;
    CjeCursorStatus* CursorStatus() override;
    CjeScopeLink* ScopeLink() override;
    CjeScopeScreen* ScopeScreen() override;
    std::int32_t ReplayDuration() override;
    void SetReplayDuration(std::int32_t durationMs) override;
};

class RecordingDocDialogs : public CjeDocDialogs, public DocDoubleLog {
public:
    // Scripts; without one a dialog is cancelled (and a value setter opens nothing).
    std::function<bool(CjeDataLossQuestion&)> dataLoss;
    std::function<void(CjeRecalcAnswers&)> recalculation;
    std::function<bool(CjeSys&)> constants;
    std::function<bool(CjeSys&)> channels;
    std::function<bool(CjeCaptionEditRequest&)> caption;
    std::function<bool(CjeConstantEditRequest&)> constant;
    std::function<bool(CjeNewChannelRequest&)> newChannel;
    std::function<bool(CjeRangeRequest&)> range;
    std::function<bool(CjeVariableEditRequest&)> variableEditor;
    std::function<CjeChannelVariable*(CjeFormula&)> chooseOutput;
    std::function<bool(CjeRuleEditRequest&)> rule;
    std::function<bool(CjeTimespanRequest&)> timespan;
    std::function<bool(CjeTimeOriginRequest&)> timeOrigin;
    std::function<bool(CxxTString&)> search;
    std::function<bool(CjeSortRequest&)> sort;
    std::function<bool(CjeDuplicateRequest&)> duplicate;
    std::function<bool(const CjeDuplicateRequest&)> canDuplicate;
    std::function<bool(CjeOptionsRequest&)> options;
    std::function<bool(CjeSave&)> saveAs;
    std::function<bool(CjeDoc&, int kind, CxxFileSpec&)> exportFileName;
    std::function<bool(CjeGraphParam&, CjeSys*)> graphSettings;
    std::function<bool(CjeAnalysisSettings&)> analysisSettings;
    std::function<bool(ReplayDurationRequest&)> replayDuration;
    std::function<bool(CjdStart&, CjeInputs&)> startCondition;
    std::function<bool(CjdControl&, CjeInputs&)> control;
    std::function<bool(CjeTimerBases&)> timingUnits;
    std::function<bool(CjeTimerParam&, const CjeTimerSetup&)> timingParameters;
    std::function<std::unique_ptr<CjeChannelToolWindow>(CjeDialog&, CjeChannelList&, CjeChannel*,
                                                        CjeGraphPart&)>
        trialFit;
    std::function<std::unique_ptr<CjeChannelToolWindow>(CjeDialog&, CjeChannelList&, CjeChannel*,
                                                        CjeGraphPart&)>
        smoothing;
    std::function<std::unique_ptr<CjeGroupWindow>(CjeDialog&, CjeSys&, CjeSOB*)> groupEditor;
    std::function<std::unique_ptr<CjeValueWindow>(CjeDialog&, CjeSOB*, bool, void*, int, double)> valueSetter;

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

// Both halves, for the documents of one test; the documents are made of the given parts.
struct DocDouble {
    DocDouble() = default;
    explicit DocDouble(CjeDocPartCreators parts) { services.parts = std::move(parts); }

    RecordingDocServices services;
    RecordingDocDialogs dialogs;
};

// The globals' parts of a test that stands below the libraries which answer them: no timing
// catalogue or formula texts to build, no interface layer to poll, search or record.
class StandInGlobalParts : public CjeGlobalParts {
public:
    bool BuildTimingCatalogue() override { return true; }
    void ReleaseTimingCatalogue() override {}
    bool LoadFormulaTexts() override { return true; }
    void PollLink() override {}
    void DiscoverDrivers() override {}
    void InterfaceProfile(bool) override {}
    CjdDriverCallWaiter& DriverCallWaiter() override { return m_wait; }

private:
    CjdPlainDriverWait m_wait;
};

// The engine globals made of the stand-in parts.
class StandInGlobal : private StandInGlobalParts, public CjeGlobal {
public:
    StandInGlobal() : CjeGlobal(static_cast<StandInGlobalParts&>(*this)) {}
};

// The document put in model mode with its time channel paced at 100 ms for `items` items, as
// a model run reads it; the time channel, or null when the document made none.
CjeChannelTime* PaceModelTime(CjeDoc& doc, int items);
