#include "core/CxxArchive.h"

#include "core/CxxTString.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

namespace {

constexpr std::uint32_t kMaxIndexes = 0x3FFFFFFE;
constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kEscapeTag = 0x7FFF;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint32_t kClassBit = 0x80000000u;
constexpr std::uint32_t kMaxShortIndex = 0x7FFE;
constexpr std::size_t kMaxSeekName = 76;

} // namespace

CxxArchive::~CxxArchive() {
    // A read that failed leaves nobody to claim them.
    if (m_error != kErrorNone || std::uncaught_exceptions() > m_uncaughtAtStart)
        DestroyUnclaimed();
}

void CxxArchive::NoteUnclaimedObject() {
    if (!m_lastCreated.pointer)
        return;
    m_lastCreated.note = m_notes++;
    m_unclaimed.push_back(m_lastCreated);
    m_lastCreated = Created{};
}

void CxxArchive::DestroyLastCreated() {
    const Created last = m_lastCreated;
    m_lastCreated = Created{};
    if (!last.pointer)
        return;
    ForgetLoaded(last.pointer);
    last.creator->Destroy(last.pointer);
}

bool CxxArchive::ClaimObject(const void* object) {
    if (!object)
        return false;
    for (auto it = m_unclaimed.begin(); it != m_unclaimed.end(); ++it)
        if (it->pointer == object) {
            m_unclaimed.erase(it);
            return true;
        }
    return false;
}

bool CxxArchive::DestroyUnclaimedObject(const void* object) {
    for (auto it = m_unclaimed.begin(); it != m_unclaimed.end(); ++it)
        if (object && it->pointer == object) {
            const Created waiting = *it;
            m_unclaimed.erase(it);
            ForgetLoaded(waiting.pointer);
            waiting.creator->Destroy(waiting.pointer);
            return true;
        }
    return false;
}

void CxxArchive::DestroyUnclaimed() {
    std::vector<Created> unclaimed;
    unclaimed.swap(m_unclaimed);
    for (const Created& c : unclaimed) {
        ForgetLoaded(c.pointer);
        c.creator->Destroy(c.pointer);
    }
}

void CxxArchive::DestroyUnclaimedSince(std::uint64_t firstNote) {
    std::vector<Created> inside;
    std::erase_if(m_unclaimed, [&](const Created& c) {
        if (c.note < firstNote)
            return false;
        inside.push_back(c);
        return true;
    });
    // The last noted first: an object met later may refer to one met before it.
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        ForgetLoaded(it->pointer);
        it->creator->Destroy(it->pointer);
    }
}

void CxxArchive::DropUnclaimed() {
    if (m_unclaimed.empty())
        return;
    DestroyUnclaimed();
    Fail(kErrorFormat);
}

void CxxArchive::Reset() {
    m_load.reset();
    m_loadedClasses.reset();
    m_store.reset();
    m_versions.reset();
    m_error = 0;
    m_depth = 0;
    m_unbackedSet = false;
    m_unbackedLeft = 0;
}

std::size_t CxxArchive::RawRead(void*, std::size_t, std::size_t count) {
    return count;
}
std::size_t CxxArchive::RawWrite(const void*, std::size_t, std::size_t count) {
    return count;
}
void CxxArchive::ReadOrFail(void*, std::size_t, std::size_t) {}
void CxxArchive::WriteOrFail(const void*, std::size_t, std::size_t) {}
void CxxArchive::Raise(int code) {
    CxxThrowArchiveError(code);
}

void CxxArchive::Fail(int code) {
    m_error = code;
    Raise(code);
    // An override that returned would let the caller read on in a broken stream.
    CxxThrowArchiveError(code);
}

void CxxThrowArchiveError(int code, const std::u16string& fileName) {
    switch (code) {
    case CxxArchive::kErrorMemory:
        AfxThrowMemoryException();
    case CxxArchive::kErrorFormat:
        AfxThrowFileException(CFileException::genericException, -1, fileName);
    case CxxArchive::kErrorSchema:
        AfxThrowArchiveException(CArchiveException::badSchema, fileName);
    case CxxArchive::kErrorBadClass:
        AfxThrowArchiveException(CArchiveException::badClass, fileName);
    default:
        // Every reference that leads nowhere (codes 4 to 8) is a bad index.
        if (code >= CxxArchive::kErrorBadObject && code <= CxxArchive::kErrorNotClass)
            AfxThrowArchiveException(CArchiveException::badIndex, fileName);
        AfxThrowArchiveException(CArchiveException::genericException, fileName);
    }
}
std::uint64_t CxxArchive::BytesLeft() const {
    return UINT64_MAX;
}

// --- values ------------------------------------------------------------------------------

void CxxArchive::Reverse(void* p, std::size_t size) {
    auto* b = static_cast<unsigned char*>(p);
    std::reverse(b, b + size);
}

void CxxArchive::WriteReversed(const void* p, std::size_t size) {
    unsigned char tmp[16];
    std::memcpy(tmp, p, size);
    Reverse(tmp, size);
    WriteOrFail(tmp, size, 1);
}

bool CxxArchive::RawWriteValue(const void* p, std::size_t size) {
    unsigned char tmp[16];
    std::memcpy(tmp, p, size);
    if (m_swapBytes)
        Reverse(tmp, size);
    return RawWrite(tmp, size, 1) == 1;
}

bool CxxArchive::RawReadValue(void* p, std::size_t size) {
    std::memset(p, 0, size);
    if (RawRead(p, size, 1) != 1)
        return false;
    if (m_swapBytes)
        Reverse(p, size);
    return true;
}

void CxxArchive::WriteRect(const RECT& r) {
    WriteInt32(r.left);
    WriteInt32(r.top);
    WriteInt32(r.right);
    WriteInt32(r.bottom);
}

RECT CxxArchive::ReadRect() {
    RECT r;
    r.left = ReadInt32();
    r.top = ReadInt32();
    r.right = ReadInt32();
    r.bottom = ReadInt32();
    return r;
}

void CxxArchive::WriteTString(const CxxTString& s) {
    s.Write(*this);
}
void CxxArchive::ReadTString(CxxTString& s) {
    s.Read(*this);
}
void CxxArchive::Exchange(CxxTString& s) {
    m_storing ? s.Write(*this) : s.Read(*this);
}
CxxArchive& operator<<(CxxArchive& ar, const CxxTString& v) {
    v.Write(ar);
    return ar;
}
CxxArchive& operator>>(CxxArchive& ar, CxxTString& v) {
    v.Read(ar);
    return ar;
}

void CxxArchive::WriteSwapped(const void* buffer, std::size_t elementSize, std::size_t count) {
    // An empty series has no bytes, and often no buffer (an empty vector's data).
    if (count == 0)
        return;
    if (!m_swapBytes || elementSize <= 1) {
        WriteOrFail(buffer, elementSize, count);
        return;
    }
    // Swapped a block at a time rather than handed over value by value.
    const auto* p = static_cast<const unsigned char*>(buffer);
    unsigned char block[4096];
    const std::size_t perBlock = std::max<std::size_t>(1, sizeof block / elementSize);
    if (elementSize > sizeof block) {
        for (std::size_t i = 0; i < count; ++i)
            WriteValue(p + i * elementSize, elementSize);
        return;
    }
    for (std::size_t i = 0; i < count; i += perBlock) {
        const std::size_t n = std::min(perBlock, count - i);
        std::memcpy(block, p + i * elementSize, n * elementSize);
        for (std::size_t k = 0; k < n; ++k)
            Reverse(block + k * elementSize, elementSize);
        WriteOrFail(block, elementSize, n);
    }
}

void CxxArchive::ReadSwapped(void* buffer, std::size_t elementSize, std::size_t count) {
    if (count == 0)
        return;
    ReadOrFail(buffer, elementSize, count);
    if (m_swapBytes && elementSize > 1) {
        auto* p = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < count; ++i)
            Reverse(p + i * elementSize, elementSize);
    }
}

bool CxxArchive::ReadChars(char* buffer, std::size_t n) {
    std::size_t got = RawRead(buffer, 1, n);
    buffer[std::min(got, n)] = 0;
    return got >= n;
}

void CxxArchive::WriteStringLength(std::uint32_t length, bool utf16) {
    if (utf16) {
        WriteByte(0xFF);
        WriteUInt16(0xFFFE);
    }
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(static_cast<std::uint16_t>(length));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(length);
    }
}

std::uint32_t CxxArchive::ReadStringLength(bool& utf16) {
    utf16 = false;
    std::uint8_t b = ReadByte();
    if (b < 0xFF)
        return b;
    std::uint16_t w = ReadUInt16();
    if (w == 0xFFFE) {
        utf16 = true;
        b = ReadByte();
        if (b < 0xFF)
            return b;
        w = ReadUInt16();
    }
    if (w < 0xFFFF)
        return w;
    return ReadUInt32();
}

namespace {

// Room at the end of a string or of a unit block, left uninitialised where it can be.
char16_t* ExtendUnits(std::u16string& out, std::size_t count) {
    const std::size_t at = out.size();
    out.resize(at + count);
    return out.data() + at;
}

char16_t* ExtendUnits(CxxUnitBlock& out, std::size_t count) {
    return out.Extend(count);
}

void TruncateUnits(std::u16string& out, std::size_t size) {
    out.resize(size);
}

void TruncateUnits(CxxUnitBlock& out, std::size_t size) {
    out.truncate(size);
}

// A short text's bytes, copied by the library's memcpy. Where the compiler knows the
// length's small bound it copies with a string instruction whose start-up costs more than
// the copy of a text of a few dozen characters; read back through a volatile, the length
// has no bound it knows.
void CopyShort(void* to, const void* from, std::size_t bytes) {
    const volatile std::size_t unbounded = bytes;
    std::memcpy(to, from, unbounded);
}

} // namespace

template <class Units>
void CxxArchive::ReadStringUnitsInto(Units& out) {
    // Nearly every stored string is a UTF-16 one of fewer than 255 units: its prefix is
    // FF, the marker FFFE and the length byte. Lists of a million of them are read here
    // without a call into the transport each.
    if (m_cursor.position && !m_swapBytes && std::endian::native == std::endian::little) {
        const BYTE* at = m_cursor.buffer + *m_cursor.position;
        const std::size_t held = *m_cursor.limit - *m_cursor.position;
        if (held >= 4 && at[0] == 0xFF && at[1] == 0xFE && at[2] == 0xFF && at[3] < 0xFF &&
            held - 4 >= 2u * at[3]) {
            const std::size_t length = at[3];
            if (length)
                CopyShort(ExtendUnits(out, length), at + 4, 2 * length);
            *m_cursor.position += 4 + 2 * length;
            return;
        }
    }
    bool utf16 = false;
    const std::uint32_t length = ReadStringLength(utf16);
    const std::uint64_t bytes = static_cast<std::uint64_t>(length) * (utf16 ? 2 : 1);
    const std::uint64_t left = BytesLeft();
    if (bytes > left)
        Fail(kErrorFormat);
    if (length == 0)
        return;
    const std::size_t at = out.size();
    // When the transport knows its length the check above has vouched for the bytes, and
    // the text is read in one piece straight into its place.
    if (left != UINT64_MAX) {
        char16_t* units = ExtendUnits(out, length);
        if (utf16 && std::endian::native == std::endian::little) {
            ReadOrFail(units, 2, length);
            return;
        }
        if (!utf16) {
            // The 8-bit text goes into the upper half of the units and is widened from the
            // front, which never overtakes the bytes still to widen.
            auto* bytesAt = reinterpret_cast<unsigned char*>(units) + length;
            ReadOrFail(bytesAt, 1, length);
            for (std::size_t k = 0; k < length; ++k)
                units[k] = bytesAt[k];
            return;
        }
        TruncateUnits(out, at);
    }
    // Otherwise grown as the text arrives, so a damaged length cannot allocate more than
    // the data.
    static constexpr std::size_t kChunk = 4096;
    unsigned char buf[kChunk * 2];
    std::uint64_t remaining = length;
    while (remaining > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, remaining));
        ReadOrFail(buf, 1, utf16 ? n * 2 : n);
        char16_t* units = ExtendUnits(out, n);
        for (std::size_t k = 0; k < n; ++k)
            units[k] = utf16 ? static_cast<char16_t>(buf[2 * k] | (buf[2 * k + 1] << 8)) : buf[k];
        remaining -= n;
    }
}

void CxxArchive::ReadStringUnits(std::u16string& out) {
    ReadStringUnitsInto(out);
}

void CxxArchive::ReadStringUnits(CxxUnitBlock& out) {
    ReadStringUnitsInto(out);
}

void CxxArchive::CheckBytesLeft(std::uint64_t bytes) {
    if (IsLoading() && bytes > BytesLeft())
        Fail(kErrorFormat);
}

void CxxArchive::CheckCount(std::uint64_t count, std::uint64_t minBytes) {
    if (!IsLoading())
        return;
    if (minBytes == 0) {
        ClaimUnbacked(count, kEmptyEntryMemory);
        return;
    }
    if (count > UINT64_MAX / minBytes)
        Fail(kErrorFormat);
    CheckBytesLeft(count * minBytes);
}

void CxxArchive::ClaimUnbacked(std::uint64_t count, std::uint64_t memoryEach) {
    if (!IsLoading())
        return;
    // kMaxEmptyEntries also keeps the product below any overflow.
    if (count > kMaxEmptyEntries || memoryEach > UINT64_MAX / kMaxEmptyEntries ||
        !TakeUnbacked(count * memoryEach))
        Fail(kErrorFormat);
}

bool CxxArchive::TryClaimUnbacked(std::uint64_t bytes) {
    return !IsLoading() || TakeUnbacked(bytes);
}

bool CxxArchive::TakeUnbacked(std::uint64_t bytes) {
    if (!m_unbackedSet) {
        const std::uint64_t held = BytesLeft();
        m_unbackedLeft = held > (UINT64_MAX - kUnbackedBudgetBase) / kUnbackedBudgetPerByte
                             ? UINT64_MAX
                             : kUnbackedBudgetBase + held * kUnbackedBudgetPerByte;
        m_unbackedSet = true;
    }
    if (bytes > m_unbackedLeft)
        return false;
    m_unbackedLeft -= bytes;
    return true;
}

// --- tables ------------------------------------------------------------------------------

void CxxArchive::EnsureTables() {
    if (m_storing) {
        if (!m_store) {
            m_store = std::make_unique<std::map<const void*, std::uint32_t>>();
            m_store->emplace(nullptr, 0);
        }
    } else {
        if (!m_load) {
            // The budget follows what the archive holds as its read begins, before the
            // bytes it reads make the rest look small.
            TakeUnbacked(0);
            m_load = std::make_unique<std::vector<LoadEntry>>();
            m_load->reserve(m_growBy);
            m_load->push_back(LoadEntry{});
            m_loadedClasses = std::make_unique<std::unordered_map<const CxxDynamic*, std::uint32_t>>();
        }
    }
}

bool CxxArchive::AddStored(const void* key, std::uint32_t& index) {
    if (m_store->size() >= kMaxIndexes) {
        m_error = kErrorSchema;
        return false;
    }
    index = static_cast<std::uint32_t>(m_store->size());
    m_store->emplace(key, index);
    return true;
}

bool CxxArchive::AppendLoaded(const LoadEntry& entry) {
    if (m_load->size() >= kMaxIndexes) {
        m_error = kErrorSchema;
        return false;
    }
    if (m_load->size() == m_load->capacity())
        m_load->reserve(m_load->size() + m_growBy);
    m_load->push_back(entry);
    if (entry.isClass)
        m_loadedClasses->emplace(entry.creator, static_cast<std::uint32_t>(m_load->size() - 1));
    return true;
}

bool CxxArchive::RecordClassVersion(const CxxDynamic& creator, int version) {
    if (version == creator.GetCurrentVersion())
        return true;
    if (!creator.AcceptsOtherVersions()) {
        m_error = kErrorSchema;
        return false;
    }
    if (!m_versions)
        m_versions = std::make_unique<std::map<const CxxDynamic*, int>>();
    m_versions->emplace(&creator, version);
    return true;
}

int CxxArchive::RecordedVersion(const CxxDynamic& creator) const {
    if (m_versions) {
        auto it = m_versions->find(&creator);
        if (it != m_versions->end())
            return it->second;
    }
    return creator.GetCurrentVersion();
}

bool CxxArchive::WriteClassHeader(const CxxDynamic& creator) {
    const char* name = creator.GetClassName();
    std::size_t n = std::strlen(name);
    std::uint16_t version = static_cast<std::uint16_t>(creator.GetCurrentVersion());
    std::uint16_t length = static_cast<std::uint16_t>(n);
    return RawWriteValue(&version, 2) && RawWriteValue(&length, 2) && RawWrite(name, 1, n) == n;
}

bool CxxArchive::ReadClassHeader(CxxDynamic*& creator, int& version) {
    creator = nullptr;
    std::uint16_t v = 0, length = 0;
    if (!RawReadValue(&v, 2) || !RawReadValue(&length, 2)) {
        m_error = kErrorFormat;
        return false;
    }
    std::string name(length, '\0');
    if (length && RawRead(name.data(), 1, length) != length) {
        m_error = kErrorFormat;
        return false;
    }
    creator = CxxDynamic::FindByClassName(name.c_str());
    if (!creator || std::strlen(name.c_str()) != name.size()) {
        creator = nullptr;
        m_error = kErrorBadClass;
        return false;
    }
    version = v;
    return true;
}

bool CxxArchive::WriteIndexTag(std::uint32_t index, bool isClass) {
    if (index <= kMaxShortIndex) {
        std::uint16_t tag = static_cast<std::uint16_t>(isClass ? (0x8000u | index) : index);
        return RawWriteValue(&tag, 2);
    }
    std::uint16_t escape = kEscapeTag;
    std::uint32_t tag = isClass ? (index | kClassBit) : index;
    return RawWriteValue(&escape, 2) && RawWriteValue(&tag, 4);
}

// --- object graph ----------------------------------------------------------------------

std::size_t CxxArchive::PeekRaw(void*, std::size_t) {
    return 0;
}

bool CxxArchive::NextIsClass(const CxxDynamic& creator) {
    EnsureTables();
    if (m_storing)
        return false;
    if (m_loadedClasses->count(&creator))
        return true;
    const char* name = creator.GetClassName();
    const std::size_t n = std::strlen(name);
    std::string head(4 + n, '\0');
    if (PeekRaw(head.data(), head.size()) != head.size())
        return false;
    unsigned char length[2] = {static_cast<unsigned char>(head[2]), static_cast<unsigned char>(head[3])};
    if (m_swapBytes)
        Reverse(length, 2);
    return static_cast<std::size_t>(length[0] | (length[1] << 8)) == n && head.compare(4, n, name) == 0;
}

int CxxArchive::SerializeClass(CxxDynamic& creator) {
    EnsureTables();
    if (m_storing) {
        if (m_store->count(&creator) == 0) {
            std::uint32_t index;
            if (!WriteClassHeader(creator) || !AddStored(&creator, index))
                Fail(kErrorFormat);
        }
        return creator.GetCurrentVersion();
    }
    int version;
    if (m_loadedClasses->count(&creator)) {
        version = RecordedVersion(creator);
    } else {
        CxxDynamic* found = nullptr;
        if (!ReadClassHeader(found, version))
            Fail(m_error);
        if (found != &creator)
            Fail(kErrorFormat);
        if (!RecordClassVersion(creator, version) ||
            !AppendLoaded(LoadEntry{nullptr, &creator, nullptr, true}))
            Fail(m_error);
    }
    if (version < creator.GetLowestVersion() || version > creator.GetCurrentVersion())
        Fail(kErrorSchema);
    return version;
}

void CxxArchive::WriteObject(const void* object, const char* typeName) {
    if (!TryWriteObject(object, typeName))
        Fail(m_error != kErrorNone ? m_error : kErrorFormat);
}

void CxxArchive::ReadObject(void*& object, CxxReadObjectInfo* info, ClassFilter accepts) {
    if (!TryReadObject(object, info, accepts))
        Fail(m_error != kErrorNone ? m_error : kErrorFormat);
}

bool CxxArchive::TryWriteObject(const void* object, const char* typeName) {
    EnsureTables();
    if (!object) {
        std::uint16_t tag = kNullTag;
        if (!RawWriteValue(&tag, 2)) {
            m_error = kErrorFormat;
            return false;
        }
        return true;
    }
    if (auto it = m_store->find(object); it != m_store->end()) {
        if (!WriteIndexTag(it->second, false)) {
            m_error = kErrorFormat;
            return false;
        }
        return true;
    }
    CxxDynamic* creator = CxxDynamic::FindByTypeName(typeName);
    if (!creator) {
        m_error = kErrorBadClass;
        return false;
    }
    if (creator->GetCurrentVersion() == 0xFFFF) {
        m_error = kErrorSchema;
        return false;
    }
    if (auto it = m_store->find(creator); it != m_store->end()) {
        if (!WriteIndexTag(it->second, true)) {
            m_error = kErrorFormat;
            return false;
        }
    } else {
        std::uint16_t tag = kNewClassTag;
        std::uint32_t index;
        if (!RawWriteValue(&tag, 2) || !WriteClassHeader(*creator)) {
            m_error = kErrorFormat;
            return false;
        }
        if (!AddStored(creator, index))
            return false;
    }
    std::uint32_t index;
    if (!AddStored(object, index))
        return false;
    creator->Serialize(*this, const_cast<void*>(object));
    return true;
}

bool CxxArchive::TryReadObject(void*& object, CxxReadObjectInfo* info, ClassFilter accepts) {
    object = nullptr;
    if (info)
        *info = CxxReadObjectInfo{};
    EnsureTables();
    std::uint16_t shortTag = 0;
    std::uint32_t tag;
    bool newClass = false;
    if (!RawReadValue(&shortTag, 2)) {
        m_error = kErrorFormat;
        return false;
    }
    if (shortTag == kEscapeTag) {
        if (!RawReadValue(&tag, 4)) {
            m_error = kErrorFormat;
            return false;
        }
    } else {
        newClass = shortTag == kNewClassTag;
        tag = (shortTag & 0x7FFFu) | ((shortTag & 0x8000u) ? kClassBit : 0u);
    }

    if (!newClass && !(tag & kClassBit)) {
        std::uint32_t index = tag;
        if (index == 0)
            return true;
        if (index >= m_load->size()) {
            m_error = kErrorBadObject;
            return false;
        }
        const LoadEntry& e = (*m_load)[index];
        if (e.isClass || !e.pointer) {
            m_error = kErrorNotObject;
            return false;
        }
        if (accepts && e.creator && !accepts(*e.creator)) {
            m_error = kErrorBadClass;
            return false;
        }
        object = e.pointer;
        if (info) {
            info->creator = e.creator;
            info->thrower = e.thrower;
        }
        return true;
    }

    const CxxDynamic* creator = nullptr;
    if (newClass) {
        CxxDynamic* found = nullptr;
        int version = 0;
        if (!ReadClassHeader(found, version))
            return false;
        if (!RecordClassVersion(*found, version))
            return false;
        if (!AppendLoaded(LoadEntry{nullptr, found, nullptr, true}))
            return false;
        creator = found;
    } else {
        std::uint32_t index = tag & ~kClassBit;
        if (index == 0 || index >= m_load->size()) {
            m_error = kErrorBadClassRef;
            return false;
        }
        const LoadEntry& e = (*m_load)[index];
        if (!e.isClass || !e.creator) {
            m_error = kErrorNotClass;
            return false;
        }
        creator = e.creator;
    }

    // Refused on its header: nothing of another class is made, nor its data read.
    if (accepts && !accepts(*creator)) {
        m_error = kErrorBadClass;
        return false;
    }
    if (m_depth >= kMaxDepth) {
        m_error = kErrorTooDeep;
        return false;
    }
    if (!creator->IsMadeFromFiles()) {
        m_error = kErrorBadClass;
        return false;
    }
    CxxCreatedObject created = creator->CreateOwned();
    if (!created)
        return false;
    // In the table before its data, so that references inside its own data resolve.
    if (!AppendLoaded(LoadEntry{created.get(), creator, nullptr, false}))
        return false;
    ++m_depth;
    const std::uint64_t firstNote = m_notes;
    try {
        creator->Serialize(*this, created.get());
    } catch (...) {
        --m_depth;
        ForgetLoaded(created.get());
        // What its read met first at a reference, only it and what it owned pointed at:
        // the object goes, then what it met.
        created.reset();
        DestroyUnclaimedSince(firstNote);
        throw;
    }
    --m_depth;
    object = created.release();
    m_lastCreated = Created{object, creator};
    if (info) {
        info->creator = creator;
        info->isNew = true;
    }
    return true;
}

bool CxxArchive::RegisterObject(const void* object) {
    EnsureTables();
    if (m_storing) {
        if (!object)
            return true;
        std::uint32_t index;
        return AddStored(object, index);
    }
    if (!object)
        return true;
    return AppendLoaded(LoadEntry{const_cast<void*>(object), nullptr, nullptr, false});
}

bool CxxArchive::RegisterLoaded(void* pointer, void (*thrower)(void*)) {
    EnsureTables();
    if (!pointer)
        return true;
    return AppendLoaded(LoadEntry{pointer, nullptr, thrower, false});
}

void CxxArchive::ForgetLoaded(const void* pointer) {
    if (!m_load)
        return;
    for (auto it = m_load->rbegin(); it != m_load->rend(); ++it) {
        if (!it->isClass && it->pointer == pointer) {
            it->pointer = nullptr;
            break;
        }
    }
}

bool CxxArchive::SeekToClass(const char* className) {
    EnsureTables();
    std::size_t n = std::strlen(className);
    if (n > kMaxSeekName) {
        m_error = kErrorBadClass;
        return false;
    }
    if (CxxDynamic* c = CxxDynamic::FindByClassName(className); c && m_loadedClasses->count(c)) {
        m_error = kErrorBadClass;
        return false;
    }
    unsigned char window[80];
    std::size_t have = RawRead(window, 1, n + 4);
    if (have == 0) {
        m_error = kErrorBadClass;
        return false;
    }
    for (;;) {
        if (have == n + 4) {
            unsigned char head[4];
            std::memcpy(head, window, 4);
            if (m_swapBytes) {
                Reverse(head, 2);
                Reverse(head + 2, 2);
            }
            std::uint16_t version = static_cast<std::uint16_t>(head[0] | (head[1] << 8));
            std::uint16_t length = static_cast<std::uint16_t>(head[2] | (head[3] << 8));
            if (length == n && std::memcmp(window + 4, className, n) == 0) {
                CxxDynamic* creator = CxxDynamic::FindByClassName(className);
                if (!creator) {
                    m_error = kErrorBadClass;
                    return false;
                }
                if (!RecordClassVersion(*creator, version))
                    return false;
                return AppendLoaded(LoadEntry{nullptr, creator, nullptr, true});
            }
        }
        unsigned char next;
        if (RawRead(&next, 1, 1) != 1) {
            m_error = kErrorBadClass;
            return false;
        }
        if (have == n + 4) {
            std::memmove(window, window + 1, have - 1);
            window[have - 1] = next;
        } else {
            window[have++] = next;
        }
    }
}

// --- upcast cache ------------------------------------------------------------------------

namespace {
struct UpcastCache {
    std::mutex lock;
    std::map<std::pair<const void*, const std::type_info*>, std::pair<bool, std::ptrdiff_t>> map;
};
UpcastCache& TheUpcastCache() {
    static UpcastCache cache;
    return cache;
}
} // namespace

bool CxxLookupUpcast(const CxxUpcastKey& key, bool& isA, std::ptrdiff_t& offset) {
    UpcastCache& c = TheUpcastCache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.map.find({key.source, key.target});
    if (it == c.map.end())
        return false;
    isA = it->second.first;
    offset = it->second.second;
    return true;
}

void CxxStoreUpcast(const CxxUpcastKey& key, bool isA, std::ptrdiff_t offset) {
    UpcastCache& c = TheUpcastCache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.map[{key.source, key.target}] = {isA, offset};
}
