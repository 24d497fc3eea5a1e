// The generator's wave as 16-bit PCM sound: the samples the streaming output asks for from
// its own thread, and "Save wave sound", one second of it written as a wave file.
#pragma once

#include "engine/acquisition/CjeScopeSG.h"
#include "media/CaaWAVPlayer.h"

#include <cstdint>

class CjeScopeHost;

class CjeScopeWAV : public CaaWAVFiller {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kSegments = 3;
    static constexpr int kSamplesPerSegment = 14700;

    CjeScopeWAV() = default;
    CjeScopeWAV(const CjeScopeWAV&) = delete;
    CjeScopeWAV& operator=(const CjeScopeWAV&) = delete;
    ~CjeScopeWAV() override = default;

    void Bind(CjeScopeHost* host) { scope = host; }

    void Rewind() override;
    void Fill16(CaaWAVPlayer* player, std::int16_t* buffer, int count) override;

    // Takes new settings, reopening the output when it was playing.
    void LoadFunction(const CjeScopeSGFunction& settings);
    // Starts or ends the sound output; false when it should play and cannot.
    bool SetOutput(bool play, HWND window);
    // The format of the output: mono, 44100 samples per second, 16 bits, three segments of
    // a third of a second.
    void SetFormat(HWND window);
    // One second of the scope's generator, blended in from the default settings, saved to
    // a file the user chooses. Call on a fresh object; false when nothing was saved.
    bool SaveWaveSound(CjeScopeHost& host);

    // One sample of the settings: the value mapped from waveMin..waveMax onto the volume's
    // range, 0 for a missing value.
    static double SampleOf(const CjeScopeSGFunction& settings, double t);

    CaaWAVPlayer player;
    CjeScopeHost* scope = nullptr;
    // The settings the sound was last produced with; a difference is blended over 10 ms.
    CjeScopeSGFunction current;
};
