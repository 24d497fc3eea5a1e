// Streaming PCM output through a ring of segments: CaaWAVFiller is the source of samples a
// generator derives from, CaaWAVPlayer holds the wave format and the segment layout and
// would refill each segment from the filler as the output passes it. No sound output
// device is bound in this program, so opening always fails and closes again; the format
// and sizes, which the signal generator's wave-file writer uses, work as described.
#pragma once

#include "platform/base/WinDef.h"
#include "platform/base/WinUser.h"

#include <cstdint>
#include <vector>

class CaaWAVPlayer;

class CaaWAVFiller {
public:
    CaaWAVFiller() = default;
    virtual ~CaaWAVFiller() = default;
    virtual void Rewind();
    // Noise: successive values of the 0..32767 generator.
    virtual void Fill16(CaaWAVPlayer* player, std::int16_t* buffer, int count);
    // Silence.
    virtual void Fill8(CaaWAVPlayer* player, BYTE* buffer, int count);

    std::int32_t m_samplePosition = 0;
};

// The 18-byte PCM format record.
struct CaaWaveFormat {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
    // The record as stored in wave files and sound media.
    std::vector<BYTE> Bytes() const;
};

class CaaWAVPlayer {
public:
    static constexpr int kMaxSegments = 63;

    CaaWAVPlayer() = default;
    CaaWAVPlayer(const CaaWAVPlayer&) = delete;
    CaaWAVPlayer& operator=(const CaaWAVPlayer&) = delete;
    virtual ~CaaWAVPlayer();

    int Init(HWND owner, CaaWAVFiller* filler, int channels, int sampleRate, int bits, int segments,
             int samplesPerSegment);
    // Fills the format and the sizes; returns the total bytes of the ring.
    int SetFormat(int channels, int sampleRate, int bits, int segments, int samplesPerSegment);
    // Fails here (there is no output device) and leaves nothing open.
    bool Open();
    void Close();
    bool IsPlaying() const { return false; }
    bool IsOpen() const { return !m_segment.empty() || m_eventsMade; }

    HWND m_owner = nullptr;
    CaaWAVFiller* m_filler = nullptr;
    std::vector<BYTE> m_segment;
    int m_segmentCount = 0;
    int m_samplesPerSegment = 0;
    double m_segmentMs = 0;
    int m_bytesPerSegment = 0;
    int m_totalBytes = 0;
    CaaWaveFormat m_format;
    std::uint32_t m_notifyOffsets[kMaxSegments] = {};

private:
    bool OpenOutputDevice();
    bool m_eventsMade = false;
};
