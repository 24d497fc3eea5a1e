/*
 * Holds bytes in one heap block with a capacity, a used size and a position, and moves them
 * between memory, archives and disk files. Writes go through GrowFor, which picks a larger
 * capacity and lets Reserve replace the block; loading sets the size first and then fills the
 * block directly. Because the block can be replaced, a pointer taken from GetData is good only
 * until the next call that reallocates or clears.
 */
#include "core/CxxMemFile.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxFileSpec.h"
#include "core/CxxRuntime.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CFile.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {
constexpr std::size_t kMaxFileLength = std::numeric_limits<UINT>::max();
} // namespace

UINT CxxGrowCapacity(UINT capacity, std::size_t needed) {
    // Capacity 100 with 101 bytes needed grows to 150; with 400 needed, half as much again is too
    // little and it becomes 400.
    std::size_t grown = static_cast<std::size_t>(capacity) + capacity / 2;
    return static_cast<UINT>(std::min(std::max(grown, needed), kMaxFileLength));
}

CxxDynamic& CxxMemFile::Creator() {
    return CxxDynamicCreator<CxxMemFile>::Instance("CxxMemFile");
}

CxxMemFile::CxxMemFile(const CxxMemFile& other) {
    *this = other;
}

CxxMemFile& CxxMemFile::operator=(const CxxMemFile& other) {
    if (this == &other)
        return *this;
    if (other.m_size == 0) {
        Clear();
        return *this;
    }
    // The new block is obtained and filled before the old one is freed, so a failed allocation
    // throws with this object unchanged.
    BYTE* block = nullptr;
    if (!AllocateBlock(block, other.m_size))
        AfxThrowMemoryException();
    std::memcpy(block, other.m_block, other.m_size);
    FreeBlock(m_block);
    m_block = block;
    // Spare capacity of the source is not copied: the new block is exactly as large as its used
    // bytes.
    m_capacity = m_size = other.m_size;
    m_position = other.m_position;
    return *this;
}

CxxMemFile::CxxMemFile(CxxMemFile&& other) noexcept {
    *this = std::move(other);
}

CxxMemFile& CxxMemFile::operator=(CxxMemFile&& other) noexcept {
    if (this != &other) {
        FreeBlock(m_block);
        m_block = other.m_block;
        m_capacity = other.m_capacity;
        m_size = other.m_size;
        m_position = other.m_position;
        other.m_block = nullptr;
        other.m_capacity = other.m_size = other.m_position = 0;
    }
    return *this;
}

CxxMemFile::~CxxMemFile() {
    FreeBlock(m_block);
}

void CxxMemFile::Clear() {
    FreeBlock(m_block);
    m_capacity = m_size = m_position = 0;
}

bool CxxMemFile::Reserve(UINT n) {
    if (n == m_capacity)
        return true;
    BYTE* block = nullptr;
    if (!AllocateBlock(block, n))
        return false;
    // Only used bytes are carried over, and no more than fit: shrinking to 10 with a size of 25
    // copies 10, and size and position are cut to match.
    if (m_size && n)
        std::memcpy(block, m_block, std::min(m_size, n));
    FreeBlock(m_block);
    m_block = block;
    m_capacity = n;
    m_size = std::min(m_size, n);
    m_position = std::min(m_position, n);
    return true;
}

bool CxxMemFile::EnsureCapacity(UINT n) {
    return m_capacity >= n || Reserve(n);
}

bool CxxMemFile::GrowFor(std::size_t needed) {
    if (needed > kMaxFileLength)
        return false;
    if (needed <= m_capacity)
        return true;
    // Geometric first; when that much is not to be had, exactly what is needed.
    return Reserve(CxxGrowCapacity(m_capacity, needed)) || Reserve(static_cast<UINT>(needed));
}

bool CxxMemFile::SetSize(UINT n) {
    if (n == 0) {
        Clear();
        return true;
    }
    if (!EnsureCapacity(n))
        return false;
    m_size = n;
    m_position = std::min(m_position, n);
    return true;
}

UINT CxxMemFile::Write(const void* source, UINT n) {
    if (n == 0)
        return 0;
    if (!source || !GrowFor(static_cast<std::size_t>(m_position) + n))
        return 0;
    std::memcpy(m_block + m_position, source, n);
    m_position += n;
    // Overwriting inside the file leaves the size alone: with size 10 and position 4, writing 3
    // bytes ends at 7 and the size stays 10, while writing 8 ends at 12 and raises it to 12.
    m_size = std::max(m_size, m_position);
    return n;
}

UINT CxxMemFile::Read(void* destination, UINT n) {
    if (m_position >= m_size || !destination)
        return 0;
    // The check above keeps this unsigned difference from wrapping. With size 10 and position 8, a
    // request for 5 bytes copies 2.
    UINT count = std::min(n, m_size - m_position);
    std::memcpy(destination, m_block + m_position, count);
    m_position += count;
    return count;
}

void CxxMemFile::Seek(UINT position) {
    // Stopping at the size means a following Write starts at or before the end and cannot leave a
    // gap of unset bytes.
    m_position = std::min(position, m_size);
}

void CxxMemFile::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(m_size);
        if (m_size)
            ar.WriteOrFail(m_block, 1, m_size);
        return;
    }
    Clear();
    UINT size = ar.ReadUInt32();
    // Checked before the allocation, so a damaged size field cannot ask for a huge block.
    ar.CheckBytesLeft(size);
    if (size) {
        if (!SetSize(size))
            ar.Fail(CxxArchive::kErrorMemory);
        ar.ReadOrFail(m_block, 1, size);
    }
    m_position = 0;
}

bool CxxMemFile::SaveToFile(const CxxFileSpec& file) const {
    if (file.IsEmpty())
        return false;
    return WriteFileAtomically(file.GetNativePath(), m_block ? m_block : reinterpret_cast<const BYTE*>(""),
                               m_size);
}

bool CxxMemFile::LoadFile(const CxxFileSpec& file) {
    Clear();
    try {
        CFile in;
        if (file.IsEmpty() || !in.Open(file.GetPath(), CFile::modeRead | CFile::shareDenyNone))
            return false;
        ULONGLONG length = in.GetLength();
        // Compared while still 64 bits wide; a length of 4294967297 would otherwise be narrowed to
        // 1 and load a single byte.
        if (length > kMaxFileLength)
            return false;
        UINT n = static_cast<UINT>(length);
        if (n == 0)
            return true;
        if (!SetSize(n))
            return false;
        // A short read counts as failure, and the partly filled block is dropped.
        if (in.Read(m_block, n) != n) {
            Clear();
            return false;
        }
        m_position = 0;
        return true;
    } catch (const CException&) {
        Clear();
        return false;
    }
}
