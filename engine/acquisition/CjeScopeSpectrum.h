// The frequency spectrum in the Scope window's second pane: the amplitudes of the newest
// sweep of scope input 0, or of one sweep of the signal generator's wave. The transform
// runs on a worker thread; the Scope view's timer polls it and the result is published
// into the two axes only then, so the drawing never sees a half-computed spectrum.
#pragma once

#include "core/CxxTString.h"
#include "engine/driver/CjdDFT.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphScale.h"

#include <cstdint>

class CxxArchive;
class CxxDynamic;
class CxxSID;
class CjeScopeHost;
class CjeScopeSpectrum;

// Sets the full, second, third and shown ranges and recalculates factor and ticks.
void SetAllRanges(CaaGraphScale& axis, double minimum, double maximum);

// The magnitudes, against the left side of the pane.
class CjeScopeSpectrumY : public CaaGraphScale {
public:
    static constexpr std::int32_t kNoColour = 0x2000000;

    CjeScopeSpectrumY();
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;

    bool IsAvailable() const override { return true; }
    int GetDecimals() const override;
    bool EnsureMinimumWidth(CaaGraphScaleMinMax& range) const override;
    COLORREF GetColour() const override;
    double GetValue(int i) const override;
    int GetValueCount() const override { return count; }
    void GetName(CxxTString& text) const override;
    void GetUnits(CxxTString& text) const override { text.clear(); }

    CjeScopeSpectrum* spectrum = nullptr;
    std::int32_t inputNumber = 0;
    // Kept only so that stored documents read back as they were written.
    std::int32_t storedWord = kNoColour;
    std::int32_t count = 0;
    const double* values = nullptr;
};

// The frequencies in hertz.
class CjeScopeSpectrumX : public CaaGraphScale {
public:
    CjeScopeSpectrumX();
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;

    bool IsAvailable() const override { return true; }
    int GetDecimals() const override;
    void CalcFactor() override { m_factor = 1.0; }
    bool EnsureMinimumWidth(CaaGraphScaleMinMax& range) const override;
    COLORREF GetColour() const override { return CjeScopeSpectrumY::kNoColour; }
    double GetValue(int i) const override;
    int GetValueCount() const override { return count; }
    void GetName(CxxTString& text) const override { text = name; }
    void GetUnits(CxxTString& text) const override { text = units; }

    std::int32_t count = 0;
    const double* values = nullptr;
    CxxTString name;
    CxxTString units;
    std::int32_t figures = 2;
};

// The pane's right side, which the spectrum never shows.
class CjeScopeSpectrumR : public CaaGraphScale {
public:
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;

    bool IsAvailable() const override { return false; }
    int GetDecimals() const override { return 2; }
    COLORREF GetColour() const override { return CjeScopeSpectrumY::kNoColour; }
    double GetValue(int) const override { return kMissingValue; }
};

class CjeScopeSpectrum {
public:
    static constexpr std::int32_t kMinResolution = 5;
    static constexpr std::int32_t kMaxResolution = 20;

    CjeScopeSpectrum();
    CjeScopeSpectrum(const CjeScopeSpectrum&) = delete;
    CjeScopeSpectrum& operator=(const CjeScopeSpectrum&) = delete;
    virtual ~CjeScopeSpectrum();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Bind(CjeScopeHost* host) { scope = host; }

    // The generator's wave is analysed: "Wave" is chosen and the generator is on.
    bool IsShown() const;

    // The timer took a sweep.
    void OnNewData();
    // A timer step without a sweep: a recalculation that had to wait starts now.
    void OnIdle();
    // The generator's settings changed.
    void Refresh();
    // The generator or "Wave" was switched: a running result no longer applies.
    void RequestReset();
    // The duration or an input changed.
    void AfterSettings();
    // The scope screen opened ready.
    void AfterRestart();
    void SetEnabled(bool on);
    // The scope stopped or shut down.
    void Clear();
    // The screen opened ready: nothing published is shown any more.
    void ClearShown();
    // The "Copy spectrum data" and "Save spectrum data" table: frequency and amplitude.
    void FillSID(CxxSID& table) const;
    // The transform length to use from now on, as a power of two (clamped to 5..20).
    void SetResolution(std::int32_t power);

    // Polls the worker and publishes a finished result; true while it still runs.
    bool Update();

    bool enabled = false;
    std::int32_t resolution = 11;
    bool ofGenerator = false;
    CjeScopeHost* scope = nullptr;
    CjeScopeSpectrumY magnitudeAxis;
    CjeScopeSpectrumR rightAxis;
    CjeScopeSpectrumX frequencyAxis;
    CaaGraphItemOrder order;
    double* shownMagnitudes = nullptr;
    double* shownFrequencies = nullptr;
    CxxTString title;
    // The readings cursor's readout while the Scope window shows it; empty otherwise. The
    // status bar shows it at every idle update.
    CxxTString cursorText;
    std::int32_t sampleCount = 0;
    std::int32_t decimation = 1;
    double sampleInterval = 0;
    std::int32_t length = 0;
    std::int32_t bins = 0;
    CjdDFT transform;
    double* workMagnitudes = nullptr;
    double* workFrequencies = nullptr;
    bool pendingInput = false;
    bool pendingGenerator = false;
    bool resetPending = false;
    bool fitFrequency = true;
    bool expandFrequency = false;
    bool fitMagnitude = true;
    bool expandMagnitude = false;
    bool requestFitFrequency = true;
    bool requestExpandFrequency = false;
    bool requestFitMagnitude = true;
    bool requestExpandMagnitude = false;

private:
    // What a frequency buffer holds: the frequencies of `length` bins `interval` apart in
    // time. They follow their buffer from work to shown and back, so that sweeps of the
    // same length and sampling divide nothing again.
    struct FrequencyStamp {
        const double* buffer = nullptr;
        double interval = 0;
        std::int32_t length = 0;
    };
    FrequencyStamp workStamp;
    FrequencyStamp shownStamp;

    bool EnsureBuffers();
    bool Recalculate();
    bool RecalculateLong();
    bool Kick();
    void TakeRequests();
    void FillFrequencies();
    void FreeWork();
    void FreeShown();
    void DropTransform();
    // Waits for the worker and lets go of every result.
    void StopAndFree();
    // Fits or widens an axis to its data maximum; true when its range changed.
    static bool Rescale(CaaGraphScale& axis, double dataMax, double fitMax, bool fit, bool expand);
};
