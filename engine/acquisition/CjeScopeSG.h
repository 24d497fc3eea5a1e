// The scope's signal generator: a periodic waveform whose settings travel to the interface
// with every scope command, drawn over the sweep, analysed by the spectrum, stored as a
// channel and played or saved as wave sound.
//
// The sound output reads the settings from its own thread while the generator bar changes
// them: every change goes through CjeScopeSG::SetFunction and the sound takes a copy with
// GetFunction, both under the generator's lock.
#pragma once

#include <cstdint>
#include <mutex>

class CxxArchive;
class CxxDynamic;
class CjeScopeHost;

class CjeScopeSGFunction {
public:
    enum Kind : std::int32_t { kNone = 0, kSine = 1, kSquare = 2, kTriangle = 3, kSawtooth = 4 };

    CjeScopeSGFunction() = default;
    CjeScopeSGFunction(const CjeScopeSGFunction&) = default;
    CjeScopeSGFunction& operator=(const CjeScopeSGFunction&) = default;
    virtual ~CjeScopeSGFunction() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // The waveform at t seconds; -999999 when t is missing or the settings give no value.
    double Evaluate(double t) const;
    bool Equals(const CjeScopeSGFunction& other) const;

    // Angular frequency, from the frequency or else the period.
    bool AngularFrequency(double& omega) const;
    // Period in seconds, from the period or else the frequency.
    bool Period(double& T) const;
    // The phase as a time shift in seconds; 0 without a phase or a frequency.
    double PhaseTime() const;
    // Period and phase time taken from the same setting, as the square, triangle and
    // sawtooth need them.
    bool PeriodAndPhaseTime(double& T, double& s) const;

    bool on = false;
    std::int32_t kind = kSine;
    double periodMs = 1000.0 / 440.0;
    double frequency = 440.0;
    double phase = 0.0;
    double amplitude = 1.0;
    double offset = 0.0;
    // The values that map to full positive and full negative sound level.
    double waveMax = 1.0;
    double waveMin = -1.0;
    std::int32_t volume = 50;
    bool sound = false;
};

class CjeScopeSG {
public:
    static constexpr int kTableSize = 1001;

    CjeScopeSG();
    CjeScopeSG(const CjeScopeSG&) = delete;
    CjeScopeSG& operator=(const CjeScopeSG&) = delete;
    virtual ~CjeScopeSG() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Bind(CjeScopeHost* host) { scope = host; }

    // A consistent copy of the settings, safe from any thread.
    CjeScopeSGFunction GetFunction() const;
    // Replaces the settings; the drawing table follows at the next SetWave.
    void SetFunction(const CjeScopeSGFunction& settings);
    // The settings for reading on the user-interface thread, which is the only writer.
    const CjeScopeSGFunction& Function() const { return function; }
    // On and of a kind that draws.
    bool IsShown() const { return function.on && function.kind != CjeScopeSGFunction::kNone; }

    // Rebuilds the table for a drawn time range (in the time axis's units) and a pane width
    // in pixels; false when nothing changed.
    bool SetWave(double startTime, double endTime, std::int32_t paneWidth);
    void Rebuild();

    CjeScopeHost* scope = nullptr;
    std::int32_t samples = 1;
    std::int32_t width = 0;
    bool tableValid = false;
    double start = 0;
    double end = 0;
    std::int32_t tableCount = 0;
    double tableX[kTableSize];
    double tableY[kTableSize];
    bool wavePending = true;

private:
    void ClearTable();
    void SetEvenTable(const CjeScopeSGFunction& f, std::int32_t count, std::int32_t axisUnit);
    void SetSineTable(const CjeScopeSGFunction& f, std::int32_t axisUnit);
    void FillValues(const CjeScopeSGFunction& f, std::int32_t axisUnit);

    mutable std::mutex lock;
    CjeScopeSGFunction function;
};
