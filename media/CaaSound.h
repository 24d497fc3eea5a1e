// Sound media: CaaSound is the base, CaaSoundWAV one wave sound held as its format record
// and its sample bytes, read from and written to RIFF wave files, kept in documents either
// as a reference to its source or with its bytes. Players attach to a sound through the
// one sound device; this program binds no output device, so attaching a wave player fails
// and nothing is played, while loading, storing, comparing and saving work.
#pragma once

#include "media/CaaMedia.h"

#include <list>
#include <vector>

class CaaSoundPlayer;
class CaaSoundWAV;

class CaaSound : public CaaMedia {
public:
    ~CaaSound() override = default;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    // Plays once through an auto-deleting player (nothing happens without a device).
    void Play() override;
    virtual CaaSoundPlayer* CreatePlayer();
    virtual CaaSoundPlayer* CreateAttachedPlayer(bool autoDelete);
};

class CaaSoundWAV : public CaaSound {
public:
    CaaSoundWAV();
    ~CaaSoundWAV() override = default;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Clear() override;
    bool IsEqual(const CaaMedia* other) const override;
    void GetImportFilter(CxxTString& out) const override;
    void GetExportFilter(CxxTString& out) const override;
    // Writes the wave file with a sample count of 0 in its "fact" chunk.
    bool SaveToFile(const CxxFileSpec& spec) override;
    bool LoadFromFile(const CxxFileSpec& spec, CxxMemFile* memFile) override;
    bool LoadFromMemory(CxxMemFile& memFile, UINT count) override;
    bool SaveToMemFile(CxxMemFile& memFile) override;
    CaaSoundPlayer* CreatePlayer() override;
    // A wave resource of the module (the current resource module when none is given).
    virtual bool LoadWaveResource(HMODULE module, UINT id);
    bool LoadResourceData(HMODULE module, UINT id) override { return LoadWaveResource(module, id); }

    // The wave file with the given sample count in its "fact" chunk.
    bool SaveToFileWithSamples(const CxxFileSpec& spec, std::uint32_t samples) const;
    // Takes a format record (at least 18 bytes) and the sample bytes.
    bool SetWave(std::vector<BYTE> format, std::vector<BYTE> data);

    std::int32_t FormatSize() const { return static_cast<std::int32_t>(m_format.size()); }
    std::int32_t DataSize() const { return static_cast<std::int32_t>(m_data.size()); }

    // The format record (WAVEFORMATEX: 18 bytes, then the extra bytes) and the samples.
    std::vector<BYTE> m_format;
    std::vector<BYTE> m_data;
};

// A wave file's bytes: the format record (18 bytes and the extra bytes, whose size the
// record holds) and the data chunk. False for anything that is not RIFF/WAVE with "fmt "
// and "data" chunks inside their bounds.
bool CaaReadWave(const BYTE* bytes, std::size_t size, std::vector<BYTE>& format, std::vector<BYTE>& data);
// "RIFF"/"WAVE" with "fmt " (16 bytes for PCM, else the whole record), "fact" (the sample
// count) and "data" chunks, each padded to an even length.
bool CaaWriteWave(const std::vector<BYTE>& format, const std::vector<BYTE>& data, std::uint32_t samples,
                  std::vector<BYTE>& out);

// Plays one sound; the base plays nothing.
class CaaSoundPlayer {
public:
    CaaSoundPlayer() = default;
    CaaSoundPlayer(const CaaSoundPlayer&) = delete;
    CaaSoundPlayer& operator=(const CaaSoundPlayer&) = delete;
    virtual ~CaaSoundPlayer();

    virtual bool Attach(CaaSound* sound, bool autoDelete);
    virtual void Detach();
    virtual bool Play(bool loop);
    virtual void Stop();
    virtual bool IsPlaying() const;

    CaaSoundWAV* m_sound = nullptr;
    bool m_autoDelete = false;
    bool m_attached = false;
};

class CaaSoundWAVPlayer : public CaaSoundPlayer {
public:
    ~CaaSoundWAVPlayer() override;
    // Needs an output buffer from the device, which cannot be opened here: fails.
    bool Attach(CaaSound* sound, bool autoDelete) override;
    void Detach() override;
    bool Play(bool loop) override;
    void Stop() override;
    bool IsPlaying() const override;
};

// The one sound device of the process, with the players attached to it.
class CaaSoundDevice {
public:
    static CaaSoundDevice& Instance();
    virtual ~CaaSoundDevice();

    // Adds a reference; there is no output device, so it always reports failure.
    bool Open();
    void Release();
    void AddPlayer(CaaSoundPlayer* player);
    void RemovePlayer(CaaSoundPlayer* player);
    // Deletes the auto-deleting players that are not playing.
    void Purge();
    std::size_t PlayerCount() const { return m_players.size(); }
    std::int32_t RefCount() const { return m_refCount; }

private:
    CaaSoundDevice() = default;
    std::int32_t m_refCount = 0;
    std::list<CaaSoundPlayer*> m_players;
};
