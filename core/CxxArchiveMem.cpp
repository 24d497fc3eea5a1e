#include "core/CxxArchiveMem.h"

#include "core/CxxFileSpec.h"
#include "core/CxxMemFile.h"
#include "core/CxxRuntime.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CFile.h"
#include "platform/system/LargeMemory.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr std::size_t kMax = std::numeric_limits<UINT>::max();
constexpr std::size_t kBlock = 1024;
// From this size on a block is worth huge pages (see AdviseLargeBlock).
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

// Restores the direction and position of the archive on every way out.
class KeepPlace {
public:
    KeepPlace(CxxArchiveMem& ar, bool& storing, bool storingNow)
        : m_ar(ar), m_storing(storing), m_wasStoring(storing), m_position(ar.GetPosition()) {
        m_ar.Seek(0);
        m_storing = storingNow;
    }
    ~KeepPlace() {
        m_storing = m_wasStoring;
        m_ar.Seek(m_position);
    }

private:
    CxxArchiveMem& m_ar;
    bool& m_storing;
    bool m_wasStoring;
    UINT m_position;
};
} // namespace

CxxArchiveMem::~CxxArchiveMem() {
    FreeBlock(m_block);
}

void CxxArchiveMem::Reset() {
    Clear();
    CxxArchive::Reset();
}

void CxxArchiveMem::Clear() {
    FreeBlock(m_block);
    m_capacity = m_size = m_position = 0;
}

UINT CxxArchiveMem::Seek(UINT position) {
    m_position = std::min(position, m_size);
    return m_size;
}

bool CxxArchiveMem::GrowFor(std::size_t needed, bool exact) {
    if (needed > kMax)
        return false;
    if (needed <= m_capacity)
        return true;
    auto reserve = [this](UINT n) {
        if (n >= kLargeBlock) {
            // A large block is taken afresh in huge pages and what it holds copied: filling
            // it costs a few faults instead of one per page, far more than the copy saves.
            BYTE* grown = nullptr;
            if (!AllocateBlock(grown, n))
                return false;
            AdviseLargeBlock(grown, n);
            if (m_size)
                std::memcpy(grown, m_block, m_size);
            FreeBlock(m_block);
            m_block = grown;
            m_capacity = n;
            return true;
        }
        // Grown in place where the allocator can, without a copy.
        if (!GrowBlock(m_block, n, m_size))
            return false;
        m_capacity = n;
        return true;
    };
    if (!exact && reserve(CxxGrowCapacity(m_capacity, needed)))
        return true;
    return reserve(static_cast<UINT>(needed));
}

std::size_t CxxArchiveMem::RawWrite(const void* buffer, std::size_t elementSize, std::size_t count) {
    if (elementSize == 0 || count == 0)
        return count;
    if (count > kMax / elementSize)
        return 0;
    std::size_t bytes = elementSize * count;
    if (!buffer || !GrowFor(static_cast<std::size_t>(m_position) + bytes, false))
        return 0;
    std::memcpy(m_block + m_position, buffer, bytes);
    m_position += static_cast<UINT>(bytes);
    m_size = std::max(m_size, m_position);
    return count;
}

std::size_t CxxArchiveMem::RawRead(void* buffer, std::size_t elementSize, std::size_t count) {
    if (elementSize == 0)
        return count;
    std::size_t left = m_size - m_position;
    std::size_t whole = std::min(count, left / elementSize);
    if (whole == 0 || !buffer)
        return 0;
    std::memcpy(buffer, m_block + m_position, whole * elementSize);
    m_position += static_cast<UINT>(whole * elementSize);
    return whole;
}

std::size_t CxxArchiveMem::PeekRaw(void* buffer, std::size_t count) {
    const std::size_t n = std::min<std::size_t>(count, m_size - m_position);
    if (!buffer || n == 0)
        return 0;
    std::memcpy(buffer, m_block + m_position, n);
    return n;
}

void CxxArchiveMem::ReadOrFail(void* buffer, std::size_t elementSize, std::size_t count) {
    // Data that ends early is a damaged stream, reported as such rather than as a lack of
    // memory.
    if (RawRead(buffer, elementSize, count) != count)
        Fail(kErrorFormat);
}

void CxxArchiveMem::WriteOrFail(const void* buffer, std::size_t elementSize, std::size_t count) {
    if (RawWrite(buffer, elementSize, count) != count)
        Fail(kErrorMemory);
}

std::uint64_t CxxArchiveMem::BytesLeft() const {
    return m_size - m_position;
}

bool CxxArchiveMem::SaveTo(const std::function<bool(const void*, std::size_t)>& sink) {
    KeepPlace keep(*this, m_storing, false);
    BYTE buffer[kBlock];
    for (;;) {
        std::size_t n = RawRead(buffer, 1, kBlock);
        if (!sink(buffer, n))
            return false;
        if (n < kBlock)
            return true;
    }
}

bool CxxArchiveMem::SaveToFile(const CxxFileSpec& file) {
    if (file.IsEmpty())
        return false;
    AtomicFileWriter writer;
    if (!writer.Open(file.GetNativePath()))
        return false;
    // The block goes out in one write, and the file is synced once, by the commit.
    return (m_size == 0 || writer.Write(m_block, m_size)) && writer.Commit();
}

bool CxxArchiveMem::LoadFromFile(const CxxFileSpec& file) {
    KeepPlace keep(*this, m_storing, true);
    try {
        CFile in;
        if (file.IsEmpty() || !in.Open(file.GetPath(), CFile::modeRead | CFile::shareDenyNone))
            return false;
        ULONGLONG length = in.GetLength();
        if (length > kMax - m_position || !GrowFor(m_position + static_cast<std::size_t>(length), true))
            return false;
        UINT got = in.Read(m_block + m_position, static_cast<UINT>(length));
        m_position += got;
        m_size = std::max(m_size, m_position);
        return got == length;
    } catch (const CException&) {
        return false;
    }
}
