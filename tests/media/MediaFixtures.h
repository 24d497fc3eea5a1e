// Small picture and sound files built byte by byte for the media tests, and the archive
// round trips they share.
#pragma once

#include "core/CxxArchiveMem.h"
#include "core/CxxMemFile.h"
#include "tests/common/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A placeable Windows metafile with the given box and units per inch, holding only the
// end record.
inline Bytes PlaceableWmf(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                          std::uint16_t unitsPerInch) {
    Bytes b;
    Put32(b, 0x9AC6CDD7);
    Put16(b, 0);
    Put16(b, static_cast<std::uint16_t>(left));
    Put16(b, static_cast<std::uint16_t>(top));
    Put16(b, static_cast<std::uint16_t>(right));
    Put16(b, static_cast<std::uint16_t>(bottom));
    Put16(b, unitsPerInch);
    Put32(b, 0);
    std::uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    Put16(b, checksum);
    // Windows metafile header: type 1, 9 words, version 0x300, size in words, 0 objects,
    // largest record 3 words, no parameters.
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x300);
    Put32(b, 9 + 3);
    Put16(b, 0);
    Put32(b, 3);
    Put16(b, 0);
    Put32(b, 3); // end record
    Put16(b, 0);
    return b;
}

// A 24-bit BMP file of one colour (r, g, b), rows bottom-up.
inline Bytes SolidBmp(int width, int height, std::int32_t pixelsPerMetre, std::uint8_t r = 255,
                      std::uint8_t g = 0, std::uint8_t bl = 0) {
    const std::uint32_t stride = ((width * 24 + 31) / 32) * 4;
    const std::uint32_t image = stride * static_cast<std::uint32_t>(height);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 14 + 40 + image);
    Put32(b, 0);
    Put32(b, 14 + 40);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, image);
    Put32(b, static_cast<std::uint32_t>(pixelsPerMetre));
    Put32(b, static_cast<std::uint32_t>(pixelsPerMetre));
    Put32(b, 0);
    Put32(b, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            b.push_back(bl);
            b.push_back(g);
            b.push_back(r);
        }
        for (std::uint32_t p = width * 3; p < stride; ++p)
            b.push_back(0);
    }
    return b;
}

// Draw-file objects.
inline void PutBox(Bytes& b, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    Put32(b, static_cast<std::uint32_t>(x0));
    Put32(b, static_cast<std::uint32_t>(y0));
    Put32(b, static_cast<std::uint32_t>(x1));
    Put32(b, static_cast<std::uint32_t>(y1));
}

inline Bytes DrawHeader() {
    Bytes b = {'D', 'r', 'a', 'w'};
    b.resize(24, 0);
    PutBox(b, 0, 0, 0, 0);
    return b;
}

// A path with its box and its fill and outline colours (-1: transparent), 40 bytes.
inline Bytes DrawPath(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t fill,
                      std::int32_t outline) {
    Bytes b;
    Put32(b, 2);
    Put32(b, 40);
    PutBox(b, x0, y0, x1, y1);
    Put32(b, static_cast<std::uint32_t>(fill));
    Put32(b, static_cast<std::uint32_t>(outline));
    Put32(b, 0);
    Put32(b, 0);
    return b;
}

inline Bytes DrawGroup(const Bytes& contents) {
    Bytes b;
    Put32(b, 6);
    Put32(b, static_cast<std::uint32_t>(36 + contents.size()));
    PutBox(b, 0, 0, 0, 0);
    b.resize(b.size() + 12, ' ');
    b.insert(b.end(), contents.begin(), contents.end());
    return b;
}

inline Bytes DrawTagged(const Bytes& object) {
    Bytes b;
    Put32(b, 7);
    Put32(b, static_cast<std::uint32_t>(28 + object.size() + 4));
    PutBox(b, 0, 0, 0, 0);
    Put32(b, 99); // tag
    b.insert(b.end(), object.begin(), object.end());
    Put32(b, 0); // trailing data
    return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::int32_t Get32At(const Bytes& b, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Loads a media item from the bytes as a file of them would be read.
template <class T>
bool LoadBytes(T& item, const Bytes& bytes) {
    CxxMemFile mem;
    mem.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    mem.Seek(0);
    return item.LoadFromMemFile(mem);
}

// Storing into memory and reading back.
template <class T>
Bytes StoreObject(T& object) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    object.Serialize(ar);
    return Bytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

template <class T>
void LoadObject(const Bytes& bytes, T& object) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ar.RawWrite(bytes.data(), 1, bytes.size());
    ar.Seek(0);
    ar.m_storing = false;
    object.Serialize(ar);
}

// The offset just past a class name in a class header (version, length, name).
inline std::size_t AfterClassName(const Bytes& bytes, const std::string& name) {
    Bytes pattern = {static_cast<std::uint8_t>(name.size()), 0};
    pattern.insert(pattern.end(), name.begin(), name.end());
    for (std::size_t at = 0; at + pattern.size() <= bytes.size(); ++at)
        if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
            return at + pattern.size();
    return std::string::npos;
}
