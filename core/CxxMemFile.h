// A growable block of bytes with a size and a read/write position: downloads land in it,
// rich-text pages stream into it, pictures and sounds keep their file bytes in it.
//
// Sizes and positions are 32-bit, as in the stored form; any request that would pass
// 4 GiB fails instead of wrapping. Blocks come from AllocateBlock (the reserve-aware
// allocation), and growth by writes is geometric so that many small writes stay linear;
// the size and position are exactly what the writes made them.
#pragma once

#include "platform/base/WinDef.h"

#include <cstddef>

class CxxArchive;
class CxxDynamic;
class CxxFileSpec;

class CxxMemFile {
public:
    CxxMemFile() = default;
    // Copies throw CMemoryException when the block cannot be had.
    CxxMemFile(const CxxMemFile& other);
    CxxMemFile& operator=(const CxxMemFile& other);
    CxxMemFile(CxxMemFile&& other) noexcept;
    CxxMemFile& operator=(CxxMemFile&& other) noexcept;
    virtual ~CxxMemFile();

    // Class header, the size as a 32-bit integer, then the raw bytes. Loading empties the
    // file first, refuses a size larger than the data left, and leaves the position at 0.
    virtual void Serialize(CxxArchive& ar);
    // Frees the block; capacity, size and position become 0.
    virtual void Clear();
    static CxxDynamic& Creator();

    // Makes the block hold at least n bytes (exactly n when it grows).
    bool EnsureCapacity(UINT n);
    // Reallocates the block to exactly n bytes, clamping size and position.
    bool Reserve(UINT n);
    // n = 0 clears; else the size becomes n (new bytes are not cleared) and the position
    // is clamped. False when memory fails, and nothing changed.
    bool SetSize(UINT n);
    // Copies n bytes at the position, advancing it and raising the size past it; returns
    // n, or 0 when the block cannot grow (nothing written).
    UINT Write(const void* source, UINT n);
    // Copies up to n bytes from the position and advances it; returns the count copied.
    UINT Read(void* destination, UINT n);
    // Position = min(position, size).
    void Seek(UINT position);

    // Writes the size bytes to the file (a new file replaces the old one only when whole).
    bool SaveToFile(const CxxFileSpec& file) const;
    // Replaces the contents by the whole file; position 0. On failure the memory file is
    // left empty and the result is false.
    bool LoadFile(const CxxFileSpec& file);

    BYTE* GetData() { return m_block; }
    const BYTE* GetData() const { return m_block; }
    UINT GetSize() const { return m_size; }
    UINT GetCapacity() const { return m_capacity; }
    UINT GetPosition() const { return m_position; }

protected:
    BYTE* m_block = nullptr;
    UINT m_capacity = 0;
    UINT m_size = 0;
    UINT m_position = 0;

private:
    bool GrowFor(std::size_t needed);
};

// The capacity a buffer grows to when `needed` bytes no longer fit in `capacity`: at least
// what is needed, and half as much again as before, within 32 bits.
UINT CxxGrowCapacity(UINT capacity, std::size_t needed);
