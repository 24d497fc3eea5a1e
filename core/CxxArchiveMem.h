// The object archive over a growable memory block: objects are serialised into memory (to
// copy them, keep a snapshot, or read a document header from downloaded bytes), and the
// block can be written to or read from a file as a whole.
//
// A new memory archive is empty and in reading mode; the owner sets m_storing before
// serialising into it and clears it before reading back.
#pragma once

#include "core/CxxArchive.h"

#include <functional>

class CxxFileSpec;

class CxxArchiveMem : public CxxArchive {
public:
    CxxArchiveMem() = default;
    ~CxxArchiveMem() override;

    // Frees the block, then resets the object tables.
    void Reset() override;
    std::size_t RawRead(void* buffer, std::size_t elementSize, std::size_t count) override;
    std::size_t PeekRaw(void* buffer, std::size_t count) override;
    std::size_t RawWrite(const void* buffer, std::size_t elementSize, std::size_t count) override;
    void ReadOrFail(void* buffer, std::size_t elementSize, std::size_t count) override;
    void WriteOrFail(const void* buffer, std::size_t elementSize, std::size_t count) override;
    std::uint64_t BytesLeft() const override;

    // Frees the block and zeroes capacity, size and position.
    void Clear();
    // Position = min(position, size); returns the size.
    UINT Seek(UINT position);

    // Writes the whole buffer to the file (the file is replaced only when complete);
    // direction and position are kept. True on success.
    bool SaveToFile(const CxxFileSpec& file);
    // The buffer handed to a sink (for instance a stream) in blocks of 1024 bytes, a last
    // shorter (possibly empty) one ending it; false when the sink refuses one.
    bool SaveTo(const std::function<bool(const void* bytes, std::size_t count)>& sink);
    // Puts the whole file into the buffer at position 0; direction and position are kept.
    bool LoadFromFile(const CxxFileSpec& file);

    const BYTE* GetData() const { return m_block; }
    UINT GetSize() const { return m_size; }
    UINT GetCapacity() const { return m_capacity; }
    UINT GetPosition() const { return m_position; }

private:
    bool GrowFor(std::size_t needed, bool exact);

    BYTE* m_block = nullptr;
    UINT m_capacity = 0;
    UINT m_size = 0;
    UINT m_position = 0;
};
