/*
 * Turns the generator's function into 16-bit samples, either streamed block by block through the
 * player or collected into one second for a file. Both paths run through Fill16, which compares
 * the generator's settings with the ones last used and keeps a running sample position, so that
 * the wave's time continues from one block to the next until Rewind.
 */
#include "engine/acquisition/CjeScopeWAV.h"

#include "engine/acquisition/CjeScopeHost.h"
#include "framework/graph/CaaGraphScale.h"
#include "media/CaaSound.h"
#include "platform/windows/CWnd.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

void CjeScopeWAV::Rewind() {
    m_samplePosition = 0;
}

double CjeScopeWAV::SampleOf(const CjeScopeSGFunction& f, double t) {
    const double v = f.Evaluate(t);
    if (IsMissing(v))
        return 0;
    // Volume is a percentage of full scale: 50 gives floor(16383.5) = 16383, so waveMin..waveMax
    // lands on -16383..16383.
    const double level = std::clamp(std::floor(f.volume * 32767.0 / 100), 0.0, 32767.0);
    const double mapped =
        CaaGraphScaleMinMax(-level, level).MapFrom(v, CaaGraphScaleMinMax(f.waveMin, f.waveMax));
    return std::trunc(std::clamp(mapped, -32767.0, 32767.0));
}

void CjeScopeWAV::Fill16(CaaWAVPlayer* output, std::int16_t* buffer, int count) {
    const CaaWAVPlayer* format = output != nullptr ? output : &player;
    const double rate = format->m_format.samplesPerSec > 0 ? format->m_format.samplesPerSec : kSampleRate;
    int i = 0;
    if (scope != nullptr) {
        const CjeScopeSGFunction latest = scope->GetGenerator().GetFunction();
        if (!latest.Equals(current)) {
            // A settings change would click; the first 10 ms fade from the old wave into the
            // new one instead.
            const CjeScopeSGFunction old = current;
            current = latest;
            // At 44100 samples per second the fade is 441 samples; a smaller buffer shortens it,
            // so it always ends within this call.
            const int m = std::min(count, static_cast<int>(rate) / 100);
            for (; i < m; ++i) {
                const double t = m_samplePosition / rate;
                const double from = SampleOf(old, t);
                const double to = SampleOf(current, t);
                // A one-sample blend has no span to divide by: it is the new wave already.
                const double v = m > 1 ? ((m - 1 - i) * from + i * to) / (m - 1) : to;
                buffer[i] = static_cast<std::int16_t>(std::trunc(v));
                ++m_samplePosition;
            }
        }
    }
    for (; i < count; ++i) {
        buffer[i] = static_cast<std::int16_t>(SampleOf(current, m_samplePosition / rate));
        ++m_samplePosition;
    }
}

void CjeScopeWAV::SetFormat(HWND window) {
    player.Init(window, this, 1, kSampleRate, 16, kSegments, kSamplesPerSegment);
}

void CjeScopeWAV::LoadFunction(const CjeScopeSGFunction& settings) {
    const bool wasPlaying = player.IsPlaying();
    // Closed before the settings and format change, because the streaming thread reads both in
    // Fill16.
    if (wasPlaying)
        player.Close();
    current = settings;
    SetFormat(player.m_owner);
    if (wasPlaying)
        player.Open();
}

bool CjeScopeWAV::SetOutput(bool play, HWND window) {
    if (play) {
        if (player.IsPlaying())
            return true;
        // Taking the settings before opening lets the first block start on the current wave,
        // without a fade.
        if (scope != nullptr)
            current = scope->GetGenerator().GetFunction();
        SetFormat(window);
        return player.Open();
    }
    if (player.IsPlaying())
        player.Close();
    if (scope != nullptr)
        current = scope->GetGenerator().GetFunction();
    SetFormat(window);
    return true;
}

bool CjeScopeWAV::SaveWaveSound(CjeScopeHost& host) {
    Bind(&host);
    Rewind();
    CWnd* frame = host.GetMainFrame();
    SetFormat(frame != nullptr ? frame->GetSafeHwnd() : nullptr);
    std::unique_ptr<CaaSoundWAV> sound;
    std::vector<BYTE> data;
    try {
        sound = std::make_unique<CaaSoundWAV>();
        // 3 segments of 14700 samples at 2 bytes make 88200 bytes, exactly the 44100 samples
        // written below.
        data.resize(static_cast<std::size_t>(kSegments) * kSamplesPerSegment * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int samples = kSampleRate;
    std::vector<std::int16_t> block(samples);
    Fill16(&player, block.data(), samples);
    for (int i = 0; i < samples; ++i) {
        // Wave files store the low byte first; going through unsigned keeps the bit pattern, so -2
        // becomes 0xFFFE and is written as FE FF.
        const auto v = static_cast<std::uint16_t>(block[i]);
        data[2 * i] = static_cast<BYTE>(v & 0xFF);
        data[2 * i + 1] = static_cast<BYTE>(v >> 8);
    }
    if (!sound->SetWave(player.m_format.Bytes(), std::move(data)))
        return false;
    return sound->ExportToFile(frame);
}
