// Stored forms written out by hand for the channel and store tests, and the memory archive
// plumbing to read them.
#pragma once

#include "core/CxxArchiveMem.h"
#include "tests/common/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace channel_bytes {

using Bytes = std::vector<std::uint8_t>;

// The name is stored after its length and without a closing null.
inline void Header(Bytes& b, int version, const char* name) {
    Put16(b, static_cast<unsigned>(version));
    Put16(b, static_cast<unsigned>(std::strlen(name)));
    b.insert(b.end(), name, name + std::strlen(name));
}

// The low half goes first, which puts the eight bytes in little-endian order.
inline void PutDouble(Bytes& b, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Put32(b, static_cast<std::uint32_t>(bits));
    Put32(b, static_cast<std::uint32_t>(bits >> 32));
}

inline void PutText(Bytes& b, const std::u16string& text) {
    b.push_back(0xFF);
    Put16(b, 0xFFFE);
    // The length takes one byte and counts UTF-16 units, so a text must stay below 256 of them.
    b.push_back(static_cast<std::uint8_t>(text.size()));
    for (char16_t c : text)
        Put16(b, c);
}

inline void LoadInto(CxxArchiveMem& ar, const Bytes& bytes) {
    ar.m_storing = true;
    ar.RawWrite(bytes.data(), 1, bytes.size());
    ar.m_storing = false;
    // Writing leaves the position at the end, so the archive is wound back before it is read.
    ar.Seek(0);
}

inline Bytes Stored(const CxxArchiveMem& ar) {
    return Bytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

} // namespace channel_bytes
