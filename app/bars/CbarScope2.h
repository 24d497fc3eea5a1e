// The Scope window's second panel: the signal generator (waveform, period or frequency,
// phase, amplitude, offset, its sound and one second of it saved as a wave file) and the
// spectrum's resolution. It is shown only while the generator is on or the spectrum is
// shown, and like the Scope panel keeps no settings of its own.
#pragma once

#include "app/bars/CbarPanel.h"
#include "core/CxxSentinel.h"
#include "core/CxxTString.h"
#include "framework/CaaEdit.h"
#include "framework/CwactButton.h"

#include <cstdint>

class CjeDoc;
class CjeScope;
class CjeScopeSGFunction;

class CbarScope2 : public CbarPanel {
public:
    static constexpr UINT kBarId = 21264;
    static constexpr double kNoValue = kMissingValue;

    BOOL Create(CWnd* pParentWnd);
    void SetDocument(CjeDoc* doc) { m_doc = doc; }
    CjeDoc* GetDocument() const { return m_doc; }

    // Shown exactly while the generator is on or the spectrum is shown; true when that
    // changed the panel's visibility.
    bool ShowIfNeeded();
    // One idle pass: every control from the scope part.
    void UpdateControls();
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What a field shows: "?" for no value, else "%g" with the shown decimal separator.
    static CxxTString FieldText(double value);
    // "?" is no value; anything else is read as a number (0 when it is none).
    static double ParseField(const CxxTString& text);
    // Whether a field showing `shown` must be rewritten for `value`: at six significant
    // figures they differ by 1e-6 or more, or exactly one of them is no value.
    static bool FieldDiffers(double shown, double value);

    // One spin step (up increases); a missing value steps from 0.
    static double StepPeriod(double periodMs, bool up);
    static double StepFrequency(double hertz, bool up);
    static double StepPhase(double degrees, bool up);
    // The amplitude's and offset's step: two decades below the generator's output range.
    static double AmplitudeStep(double low, double high);
    static std::int32_t StepSamples(std::int32_t samples, bool up);

    CaaEdit m_samples;
    CaaEdit m_period;
    CaaEdit m_frequency;
    CaaEdit m_phase;
    CaaEdit m_amplitude;
    CaaEdit m_offset;
    CwactButtonBMP m_save;

private:
    CjeScope* Scope() const;
    void UpdateField(UINT id, bool enable, double value);
    void WriteField(UINT id, double value);
    void OnFieldTyped(UINT id);
    bool OnSpin(UINT id, int delta);
    void OnWaveform();
    void OnSound();
    void OnVolume(UINT code, int position);
    void OnResolution();
    void OnSpectrumOfWave();
    // The generator takes the settings: the wave and its table are made again, and the
    // interface hears of it.
    void StoreSettings(CjeScope& scope, const CjeScopeSGFunction& settings);
    // After a generator change: the spectrum of the wave and the sweep pane follow.
    void RefreshViews(CjeScope& scope);

    // The field the panel itself is writing; its change notification is not the user's.
    int m_guardedId = -1;
    CjeDoc* m_doc = nullptr;
};
