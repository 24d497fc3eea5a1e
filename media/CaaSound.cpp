/*
 * Parses and builds RIFF wave files, keeps a sound as a format record and sample bytes, and tracks
 * the players attached to sounds. Wave files, memory files and resources go through CaaReadWave
 * into SetWave, and saving goes back through CaaWriteWave; documents store the two byte blocks
 * directly, without RIFF framing. The device's player list is shared state: a player enters it in
 * Attach and must leave it before its memory goes, which the destructors see to.
 */
#include "media/CaaSound.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxMemFile.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>

namespace {

// The type under which wave resources are kept in resource modules.
constexpr UINT kWaveResourceType = 0x5741;
constexpr std::size_t kFormatRecordBytes = 18;

// Each byte is made unsigned 32-bit before its shift; as a promoted int, a top byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t Get32(const BYTE* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint16_t Get16(const BYTE* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutWave32(std::vector<BYTE>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The chunk of that id in [begin, end): its contents' offset and size. A chunk whose
// size runs past the end ends the search: the file is damaged there.
bool FindChunk(const BYTE* bytes, std::size_t begin, std::size_t end, const char* id, std::size_t& at,
               std::size_t& size, bool clampLast) {
    std::size_t pos = begin;
    while (pos + 8 <= end) {
        const std::uint64_t chunk = Get32(bytes + pos + 4);
        const std::size_t left = end - pos - 8;
        const bool match = std::memcmp(bytes + pos, id, 4) == 0;
        if (chunk > left) {
            // Streaming writers leave the data size open; the samples are what is there.
            if (match && clampLast) {
                at = pos + 8;
                size = left;
                return true;
            }
            return false;
        }
        if (match) {
            at = pos + 8;
            size = static_cast<std::size_t>(chunk);
            return true;
        }
        // An odd size is followed by a pad byte that the size field leaves out: 5 content bytes
        // move pos by 8 + 5 + 1 = 14. If the pad is missing at the very end, pos lands one past
        // end and the loop stops.
        pos += 8 + static_cast<std::size_t>(chunk) + (chunk & 1);
    }
    return false;
}

void AppendChunk(std::vector<BYTE>& out, const char* id, const BYTE* bytes, std::size_t size) {
    out.insert(out.end(), id, id + 4);
    PutWave32(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), bytes, bytes + size);
    if (size & 1)
        out.push_back(0);
}

} // namespace

// Both outputs are cleared first and filled only after both chunks are found, so a false return
// leaves them empty. A data chunk of size 0 still succeeds.
bool CaaReadWave(const BYTE* bytes, std::size_t size, std::vector<BYTE>& format, std::vector<BYTE>& data) {
    format.clear();
    data.clear();
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    const std::uint64_t riff = Get32(bytes + 4);
    // Summed in 64 bits, so a RIFF size of 0xFFFFFFFF does not wrap to a small number; the buffer
    // size then bounds the search.
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(size, riff + 8));
    std::size_t at = 0, chunk = 0;
    if (!FindChunk(bytes, 12, end, "fmt ", at, chunk, false) || chunk < 16)
        return false;
    const std::uint16_t tag = Get16(bytes + at);
    std::size_t extra = 0;
    if (tag != 1) {
        // The extra bytes must lie inside the format chunk.
        if (chunk < kFormatRecordBytes)
            return false;
        extra = Get16(bytes + at + 16);
        if (extra > chunk - kFormatRecordBytes)
            return false;
    }
    // The record always gets its extra-size field: a 16-byte PCM chunk becomes 18 bytes with extra
    // 0, and a non-PCM chunk of 50 bytes with 32 extra gives 18 + 32 = 50. For tag 1, chunk bytes
    // after the first 16 are dropped.
    std::vector<BYTE> fmt(kFormatRecordBytes + extra, 0);
    std::memcpy(fmt.data(), bytes + at, 16);
    fmt[16] = static_cast<BYTE>(extra);
    fmt[17] = static_cast<BYTE>(extra >> 8);
    if (extra)
        std::memcpy(fmt.data() + kFormatRecordBytes, bytes + at + kFormatRecordBytes, extra);
    // The search restarts at the first chunk, so the data may stand before the format. Only this
    // call cuts an oversized chunk to the bytes present.
    if (!FindChunk(bytes, 12, end, "data", at, chunk, true))
        return false;
    format = std::move(fmt);
    data.assign(bytes + at, bytes + at + chunk);
    return true;
}

bool CaaWriteWave(const std::vector<BYTE>& format, const std::vector<BYTE>& data, std::uint32_t samples,
                  std::vector<BYTE>& out) {
    out.clear();
    if (format.size() < kFormatRecordBytes)
        return false;
    const bool pcm = Get16(format.data()) == 1;
    const std::size_t extra = Get16(format.data() + 16);
    // PCM is written without the extra-size field, which CaaReadWave puts back as 0. For other
    // tags the minimum keeps AppendChunk from reading past a record shorter than its own extra
    // size claims.
    const std::size_t fmtBytes = pcm ? 16 : std::min(format.size(), kFormatRecordBytes + extra);
    out.insert(out.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    AppendChunk(out, "fmt ", format.data(), fmtBytes);
    BYTE count[4];
    for (int i = 0; i < 4; ++i)
        count[i] = static_cast<BYTE>(samples >> (8 * i));
    AppendChunk(out, "fact", count, 4);
    AppendChunk(out, "data", data.data(), data.size());
    // Fills the four zero bytes left above, now that the length is known; pad bytes count. PCM
    // with 4 sample bytes makes 12 + 24 + 12 + 12 = 60 bytes, so 52 is stored.
    const std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return true;
}

// --- sound -----------------------------------------------------------------------------------

CxxDynamic& CaaSound::Creator() {
    return CxxDynamicCreator<CaaSound>::Instance("CaaSound");
}

void CaaSound::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaMedia::Serialize(ar);
}

void CaaSound::Play() {
    if (CaaSoundPlayer* player = CreateAttachedPlayer(true))
        player->Play(false);
    // Purge may delete the player just used, so it comes last and the pointer is not touched
    // again.
    CaaSoundDevice::Instance().Purge();
}

CaaSoundPlayer* CaaSound::CreatePlayer() {
    return new (std::nothrow) CaaSoundPlayer;
}

// Gives a player only when Attach succeeds; a failed allocation, a refused attach or an exception
// gives null. Deleting the refused player also takes it off the device's list.
CaaSoundPlayer* CaaSound::CreateAttachedPlayer(bool autoDelete) {
    CaaSoundPlayer* player = nullptr;
    try {
        player = CreatePlayer();
        if (player && player->Attach(this, autoDelete))
            return player;
    } catch (...) {
    }
    delete player;
    return nullptr;
}

CaaSoundWAV::CaaSoundWAV() {
    m_type = kMediaTagWAV;
}

CxxDynamic& CaaSoundWAV::Creator() {
    return CxxDynamicCreator<CaaSoundWAV>::Instance("CaaSoundWAV");
}

void CaaSoundWAV::Clear() {
    m_format.clear();
    m_data.clear();
}

// The old sound goes first, so a record under 18 bytes leaves an empty sound, not the previous
// one.
bool CaaSoundWAV::SetWave(std::vector<BYTE> format, std::vector<BYTE> data) {
    Clear();
    if (format.size() < kFormatRecordBytes)
        return false;
    m_format = std::move(format);
    m_data = std::move(data);
    return true;
}

bool CaaSoundWAV::IsEqual(const CaaMedia* other) const {
    // The exact type test makes the cast below valid and keeps a derived class from comparing
    // equal on its wave bytes alone.
    if (!other || other->m_type != kMediaTagWAV || typeid(*other) != typeid(CaaSoundWAV))
        return false;
    const auto* o = static_cast<const CaaSoundWAV*>(other);
    return m_format == o->m_format && m_data == o->m_data;
}

void CaaSoundWAV::GetImportFilter(CxxTString& out) const {
    out = u"Audio (*.wav)|*.wav|All Files (*.*)|*.*||";
}

void CaaSoundWAV::GetExportFilter(CxxTString& out) const {
    out = u"Audio (*.wav)|*.wav||";
}

// Parses in place from the current position. count may not exceed the bytes left there, and a
// false return leaves the sound empty.
bool CaaSoundWAV::LoadFromMemory(CxxMemFile& memFile, UINT count) {
    Clear();
    const UINT available = memFile.GetSize() - memFile.GetPosition();
    if (count > available || !memFile.GetData())
        return false;
    std::vector<BYTE> format, data;
    if (!CaaReadWave(memFile.GetData() + memFile.GetPosition(), count, format, data))
        return false;
    return SetWave(std::move(format), std::move(data));
}

bool CaaSoundWAV::LoadFromFile(const CxxFileSpec& spec, CxxMemFile*) {
    Clear();
    try {
        CxxMemFile file;
        if (CaaLoadMediaFile(spec, file) && LoadFromMemory(file, file.GetSize()))
            return true;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    Clear();
    return spec.ReportReadError();
}

bool CaaSoundWAV::SaveToMemFile(CxxMemFile& memFile) {
    std::vector<BYTE> bytes;
    return CaaWriteWave(m_format, m_data, 0, bytes) &&
           memFile.Write(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
}

bool CaaSoundWAV::SaveToFileWithSamples(const CxxFileSpec& spec, std::uint32_t samples) const {
    try {
        std::vector<BYTE> bytes;
        CxxMemFile file;
        if (CaaWriteWave(m_format, m_data, samples, bytes) &&
            file.Write(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size() &&
            file.SaveToFile(spec))
            return true;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    return spec.ReportWriteError();
}

bool CaaSoundWAV::SaveToFile(const CxxFileSpec& spec) {
    return SaveToFileWithSamples(spec, 0);
}

bool CaaSoundWAV::LoadWaveResource(HMODULE module, UINT id) {
    Clear();
    const ResFileEntry* entry = FindFileResource(module, kWaveResourceType, id);
    if (!entry || !entry->data)
        return false;
    std::vector<BYTE> format, data;
    if (!CaaReadWave(entry->data, entry->size, format, data))
        return false;
    return SetWave(std::move(format), std::move(data));
}

CaaSoundPlayer* CaaSoundWAV::CreatePlayer() {
    return new (std::nothrow) CaaSoundWAVPlayer;
}

// The class mark and the base part come first in both directions; a sound kept in the document
// then has both sizes, followed by both byte blocks. Storing and loading must keep the same order,
// or the archive is read out of step.
void CaaSoundWAV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaSound::Serialize(ar);
    if (ar.IsStoring()) {
        if (GetSaveKind() != kStorageInDocument)
            return;
        ar.WriteInt32(FormatSize());
        ar.WriteInt32(DataSize());
        if (!m_format.empty())
            ar.WriteOrFail(m_format.data(), 1, m_format.size());
        if (!m_data.empty())
            ar.WriteOrFail(m_data.data(), 1, m_data.size());
        return;
    }
    if (m_storage != kStorageInDocument) {
        // A sound whose file is gone stays silent; the document still loads.
        if (!Reload())
            Clear();
        return;
    }
    Clear();
    const std::int32_t formatSize = ar.ReadInt32();
    const std::int32_t dataSize = ar.ReadInt32();
    // A negative size would become huge once cast to size_t, and a record of 1 to 17 bytes breaks
    // the 18-byte rule that SetWave keeps. Zero stays valid, since an empty sound is stored that
    // way.
    if (formatSize < 0 || dataSize < 0 ||
        (formatSize > 0 && formatSize < static_cast<int>(kFormatRecordBytes))) {
        ar.Fail(CxxArchive::kErrorFormat);
    }
    // Summed in 64 bits because two sizes near 2147483647 would overflow a 32-bit int, and checked
    // before the vectors claim the memory.
    ar.CheckBytesLeft(std::uint64_t(formatSize) + std::uint64_t(dataSize));
    std::vector<BYTE> format(static_cast<std::size_t>(formatSize));
    std::vector<BYTE> data(static_cast<std::size_t>(dataSize));
    if (formatSize)
        ar.ReadOrFail(format.data(), 1, format.size());
    if (dataSize)
        ar.ReadOrFail(data.data(), 1, data.size());
    // Moved in only after both reads, so an exception from a read leaves the sound empty, not half
    // filled.
    m_format = std::move(format);
    m_data = std::move(data);
}

// --- players and the device ------------------------------------------------------------------

CaaSoundPlayer::~CaaSoundPlayer() {
    if (m_attached)
        CaaSoundDevice::Instance().RemovePlayer(this);
}

// A sound that is no CaaSoundWAV leaves m_sound null, yet attaching succeeds. m_attached is set
// after AddPlayer, so if the list cannot grow, the destructor does not try to remove a player that
// was never added.
bool CaaSoundPlayer::Attach(CaaSound* sound, bool autoDelete) {
    m_sound = dynamic_cast<CaaSoundWAV*>(sound);
    m_autoDelete = autoDelete;
    CaaSoundDevice::Instance().AddPlayer(this);
    m_attached = true;
    return true;
}

void CaaSoundPlayer::Detach() {
    if (m_attached)
        CaaSoundDevice::Instance().RemovePlayer(this);
    m_attached = false;
}

bool CaaSoundPlayer::Play(bool) {
    return false;
}

void CaaSoundPlayer::Stop() {}

bool CaaSoundPlayer::IsPlaying() const {
    return false;
}

CaaSoundWAVPlayer::~CaaSoundWAVPlayer() {
    Detach();
}

bool CaaSoundWAVPlayer::Attach(CaaSound* sound, bool autoDelete) {
    CaaSoundPlayer::Attach(sound, autoDelete);
    CaaSoundDevice& device = CaaSoundDevice::Instance();
    if (device.Open())
        return true;
    // Open counts a reference even though it fails, so it is given back here: 0 to 1 to 0. The
    // player itself stays listed until it is detached or deleted.
    device.Release();
    return false;
}

void CaaSoundWAVPlayer::Detach() {
    CaaSoundPlayer::Detach();
}

bool CaaSoundWAVPlayer::Play(bool) {
    return false;
}

void CaaSoundWAVPlayer::Stop() {}

bool CaaSoundWAVPlayer::IsPlaying() const {
    return false;
}

CaaSoundDevice& CaaSoundDevice::Instance() {
    static CaaSoundDevice device;
    return device;
}

CaaSoundDevice::~CaaSoundDevice() {
    // Players still listed are deleted whether auto-deleting or not, so nobody else may delete
    // them afterwards.
    while (!m_players.empty()) {
        CaaSoundPlayer* player = m_players.front();
        m_players.pop_front();
        // Cleared so that the player's destructor does not call back into the device being
        // destroyed.
        player->m_attached = false;
        delete player;
    }
    m_refCount = 0;
}

bool CaaSoundDevice::Open() {
    ++m_refCount;
    return false;
}

void CaaSoundDevice::Release() {
    if (m_refCount > 1)
        --m_refCount;
    else
        m_refCount = 0;
}

void CaaSoundDevice::AddPlayer(CaaSoundPlayer* player) {
    m_players.push_back(player);
}

void CaaSoundDevice::RemovePlayer(CaaSoundPlayer* player) {
    m_players.remove(player);
}

void CaaSoundDevice::Purge() {
    for (auto it = m_players.begin(); it != m_players.end();) {
        // Taken before the delete, because the player's destructor erases the node that it points
        // to.
        auto next = std::next(it);
        CaaSoundPlayer* player = *it;
        if (player->m_autoDelete && !player->IsPlaying())
            delete player; // removes itself from the list
        it = next;
    }
}
