/*
 * Works out the wave format and the layout of a ring of equal segments, and supplies noise or
 * zeros as default samples. Init keeps the owner and filler and passes on to SetFormat, whose
 * segment size Open uses for its buffer, so the format must be set before Open.
 */
#include "media/CaaWAVPlayer.h"

#include <cstdlib>
#include <new>

namespace {

// The generator of formula and noise values: 0 to 32767.
std::uint32_t g_noise = 1;
// Unsigned arithmetic wraps modulo 2^32. From the seed 1 the state becomes 2745024 and the first
// value is 41. The fillers share this state, and Rewind does not restart it.
int NextNoise() {
    g_noise = g_noise * 214013u + 2531011u;
    return static_cast<int>((g_noise >> 16) & 0x7FFF);
}

} // namespace

void CaaWAVFiller::Rewind() {
    m_samplePosition = 0;
}

void CaaWAVFiller::Fill16(CaaWAVPlayer*, std::int16_t* buffer, int count) {
    for (int i = 0; i < count; ++i)
        buffer[i] = static_cast<std::int16_t>(NextNoise());
}

void CaaWAVFiller::Fill8(CaaWAVPlayer*, BYTE* buffer, int count) {
    for (int i = 0; i < count; ++i)
        buffer[i] = 0;
}

// Written field by field, low byte first, because the struct in memory may be padded beyond 18
// bytes.
std::vector<BYTE> CaaWaveFormat::Bytes() const {
    std::vector<BYTE> out;
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<BYTE>(v));
        out.push_back(static_cast<BYTE>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(static_cast<std::uint16_t>(v));
        put16(static_cast<std::uint16_t>(v >> 16));
    };
    put16(formatTag);
    put16(channels);
    put32(samplesPerSec);
    put32(avgBytesPerSec);
    put16(blockAlign);
    put16(bitsPerSample);
    put16(extraSize);
    return out;
}

CaaWAVPlayer::~CaaWAVPlayer() {
    Close();
}

int CaaWAVPlayer::Init(HWND owner, CaaWAVFiller* filler, int channels, int sampleRate, int bits, int segments,
                       int samplesPerSegment) {
    m_owner = owner;
    m_filler = filler;
    return SetFormat(channels, sampleRate, bits, segments, samplesPerSegment);
}

int CaaWAVPlayer::SetFormat(int channels, int sampleRate, int bits, int segments, int samplesPerSegment) {
    // The notification table and the wait list hold at most 63 segments.
    if (segments < 1)
        segments = 1;
    if (segments > kMaxSegments)
        segments = kMaxSegments;
    m_segmentCount = segments;
    m_samplesPerSegment = samplesPerSegment;
    m_segmentMs = sampleRate > 0 ? samplesPerSegment * 1000.0 / sampleRate : 0;
    m_bytesPerSegment = samplesPerSegment * bits / 8;
    m_totalBytes = m_segmentCount * m_bytesPerSegment;
    m_format = CaaWaveFormat{};
    m_format.channels = static_cast<std::uint16_t>(channels);
    m_format.samplesPerSec = static_cast<std::uint32_t>(sampleRate);
    m_format.bitsPerSample = static_cast<std::uint16_t>(bits);
    m_format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    m_format.avgBytesPerSec = m_format.samplesPerSec * m_format.blockAlign;
    for (int i = 0; i < kMaxSegments; ++i)
        m_notifyOffsets[i] = 0;
    // Each offset lies a twentieth into its segment. One channel, 16 bits, 800 samples and 4
    // segments give 1600 bytes each, 6400 in all, and offsets 80, 1680, 3280 and 4880.
    for (int i = 0; i < m_segmentCount; ++i)
        m_notifyOffsets[i] = static_cast<std::uint32_t>(i * m_bytesPerSegment + m_bytesPerSegment / 20);
    return m_totalBytes;
}

bool CaaWAVPlayer::OpenOutputDevice() {
    return false;
}

bool CaaWAVPlayer::Open() {
    try {
        m_segment.assign(static_cast<std::size_t>(m_bytesPerSegment > 0 ? m_bytesPerSegment : 0), 0);
    } catch (const std::bad_alloc&) {
        Close();
        return false;
    }
    if (!OpenOutputDevice()) {
        // The buffer may already be allocated, and IsOpen would report true if it were left.
        Close();
        return false;
    }
    return true;
}

void CaaWAVPlayer::Close() {
    m_eventsMade = false;
    // Swapping with an empty vector gives the memory back, which clear would keep as capacity.
    std::vector<BYTE>().swap(m_segment);
}
