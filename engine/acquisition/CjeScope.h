// The document's scope: the interface as a fast two-channel oscilloscope. It sets sweeps up
// on the interface, receives them from the driver's streaming thread into its frame ring,
// lets the Scope view take the newest one on its timer, and on "Store data" turns a shown
// sweep into ordinary recorded channels. Everything but the arrival of sweeps runs on the
// user-interface thread.
#pragma once

#include "core/CxxTString.h"
#include "engine/acquisition/CjeScopeGraph.h"
#include "engine/acquisition/CjeScopeHost.h"
#include "engine/acquisition/CjeScopeSG.h"
#include "engine/acquisition/CjeScopeSpectrum.h"
#include "engine/acquisition/CjeScopeUpdate.h"
#include "engine/acquisition/CjeScopeWAV.h"
#include "engine/acquisition/ScopeFrameRing.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/driver/CjeInput.h"
#include "engine/driver/ScopeFrameSink.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>
#include <functional>
#include <memory>

class CjeChannel;
class CjeScopeScreen;
class CxxArchive;
class CxxDynamic;

enum ScopeState : std::int32_t { kScopeIdle = 0, kScopeStopped = 1, kScopeReady = 2, kScopeCapturing = 3 };

enum TriggerMode : std::int32_t {
    kTriggerNone = 0,
    kTriggerAutoRising = 1,
    kTriggerAutoFalling = 2,
    kTriggerRepeatRising = 3,
    kTriggerRepeatFalling = 4,
    kTriggerSingleRising = 5,
    kTriggerSingleFalling = 6,
};

class CjeScope : public CjeScopePart, public ScopeFrameSink, public CjeScopeHost {
public:
    // The interface capability bit of the scope and the scope option bits.
    static constexpr std::int32_t kScopeCapability = 0x100;
    static constexpr std::int32_t kSecondInputOption = 1;
    static constexpr std::int32_t kRestrictedTriggerOption = 2;
    static constexpr std::int32_t kLinkFailedCode = 6;
    static constexpr std::int32_t kQuietPrepareCode = 36;

    CjeScope();
    ~CjeScope() override;

    static CxxDynamic& Creator();
    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    // The document's post-load step: a scope is never running in a document just opened.
    void AfterSerialize(CxxArchive& ar) override;
    // An old document that stored no scope forgets what the user chose for the inputs and
    // the duration, so the next capture asks again.
    void ClearRememberedChoices() override {
        m_inputsChosen = false;
        m_durationChecked = false;
    }
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }

    // --- the document's and the bars' commands ---
    int GetState() const override { return m_state; }
    void Restart();
    void Reset() override;
    void Stop();
    void StartFromStopped() override;
    void RestartCapture() override;
    void ToggleCapture();
    bool BeginCapture();
    bool StopCapture();
    bool PrepareCapture();
    bool StartCapture();
    void ApplySettings();
    bool SetReady(bool ready);
    void SetDuration(std::int32_t microseconds);
    void SetInput(int which, std::int32_t inputNumber);
    bool IdentifySensors(bool flag);
    void StoreData();
    bool OnTimer(std::int32_t& first, std::int32_t& last);
    void UpdateWaveOutput();
    // "Save wave sound": one second of the generator as a wave file the user chooses.
    bool SaveWaveSound();
    void SnapDuration(bool force);
    void SelectInputs(bool force);
    void ShutDown();
    // The generator's settings changed: its wave is stored again and its table rebuilt.
    void MarkGeneratorChanged();

    // --- queries ---
    bool InterfaceFlag() const;
    bool TakesMergedFrames() const;
    bool IsActive() const { return m_state == kScopeReady || m_state == kScopeCapturing; }
    bool HasScopeSupport() const;
    bool HasSecondInput() const;
    // The profile's points per sweep; fewer than 2 leave no sweep to time.
    std::int32_t GetMaxPoints() const;
    // The scope input shown on axis n (0 left, 1 right), or null when none is chosen.
    const CjeInput* GetAxisInput(int n) const;
    // The generator's wave as the Scope view draws it.
    bool IsGeneratorOn() const;
    bool IsGeneratorDrawn() const;
    double EvaluateGenerator(double seconds) const;

    // The set-up record of every scope command.
    void GetTimespanRecord(ScopeSetupRecord& record) const;
    // The timespan of a local completion: the largest n below the maximum points that
    // divides the duration exactly gives n + 1 items of duration / n.
    static void CompleteTimespan(CjdTimespan& timespan, std::int32_t duration, std::int32_t maxPoints);

    // The driver's streaming thread.
    bool OnFrame(const ScopeFrameRecord& record) override;

    // What the generator, its sound and the spectrum read of the scope.
    const ScopeFrameRecord& GetWorkingFrame() const override { return m_ring.GetWorking(); }
    const CjdTimespan& GetTimespan() const override { return m_timespan; }
    CjeScopeSG& GetGenerator() override { return m_generator; }
    std::int32_t GetInputColour(int which) const override { return m_inputColour[which & 1]; }
    CxxTString GetInputName(int which) const override { return m_inputName[which & 1]; }
    void RedrawSpectrum(bool wholeView) override;
    CWnd* GetMainFrame() const override;

    // --- the scope's data ---
    CjeScopeSG m_generator;
    CjeScopeWAV m_wave;
    CjeScopeGraph m_graph;
    std::int32_t m_duration = 20000;
    CjdTimespan m_timespan;
    std::int32_t m_triggerMode = kTriggerNone;
    std::int32_t m_triggerInput = 0;
    double m_triggerLevel = 50.0;
    std::int32_t m_triggerDelay = 0;
    std::int32_t m_inputIndex[2] = {0, 1};
    CjeInput m_input[2];
    std::int32_t m_inputColour[2] = {0, 0};
    CxxTString m_inputSymbol[2];
    CxxTString m_inputName[2];
    bool m_inputsChosen = false;
    bool m_durationChecked = false;
    CjeScopeUpdate m_update;
    ScopeFrameRing m_ring;
    std::int32_t m_storedCount = 0;
    bool m_busy = false;
    std::int32_t m_storedItems = 0;
    ZeroedRecordPtr<ScopeFrameRecord> m_storedFrame;
    CjdTimespan m_storedTimespan;
    CjeInput m_blankInput;
    CjeScopeSpectrum m_spectrum;

private:
    void ChooseDefaultInputs();
    void UpdateInputLabels();
    void FitAxisToInput(int which);
    void FitAxesToInputs();
    void FitTimeAxis();
    void UpdatePlotType();
    void CopyFaceInput(int which);
    bool SelectFaceInputs(int first, int second, bool& closed);
    bool SendScopeSensors(const CjeInputs& list, int first, int second, bool& closed);
    bool LeaveAndReturn(bool& closed, const std::function<bool()>& allowed);
    // Shows the Scope view on the screen; when there is none to show it on, says so.
    bool ShowScopeView(CjeScopeScreen& screen);
    bool InputsMatchChannels() const;
    bool EnsureInputsMatch();
    bool AdoptTimespan();
    void StoreFrameToChannels();
    void FinishStore();
    void StoreGeneratorWave();
    CjeChannel* CreateGeneratorChannel();
    void ReportFailure(bool quietFor36);
    void SetTimespanByDuration();
    void FillDurationTimespan(ScopeSetupRecord& record) const;
    void Redraw(bool whole);

    // The spectrum's steps; the spectrum pane follows the scope through them.
    void SpectrumNewData();
    void SpectrumIdle();
    void SpectrumAfterSettings();
    void SpectrumAfterRestart();
    void SpectrumClear();
    void SpectrumClearShown();
};
