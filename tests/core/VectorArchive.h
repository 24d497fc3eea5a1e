// An object archive over a byte vector, for tests that look at the exact bytes.
#pragma once

#include "core/CxxArchive.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Keeps an archive's bytes in a public vector, so a test can supply or compare them. Writes append
// at the end while reads copy from pos and move it on, so writing leaves the read position alone.
// A raw read reports a shortage as a smaller count, which ReadOrFail turns into a thrown
// ArchiveRaised.
struct ArchiveRaised {
    int code;
};

class VectorArchive : public CxxArchive {
public:
    explicit VectorArchive(bool storing) { m_storing = storing; }
    VectorArchive(std::vector<unsigned char> bytes) : bytes(std::move(bytes)) { m_storing = false; }

    std::size_t RawRead(void* buffer, std::size_t size, std::size_t count) override {
        // Counts whole elements: 7 bytes left with size 4 give 1, and 3 bytes stay unread. A size
        // of 0 is divided as 1.
        std::size_t avail = (bytes.size() - pos) / (size ? size : 1);
        std::size_t n = std::min(count, avail);
        if (n == 0)
            return 0;
        std::memcpy(buffer, bytes.data() + pos, n * size);
        pos += n * size;
        return n;
    }
    // Leaves pos unchanged, so the next read returns the same bytes again.
    std::size_t PeekRaw(void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, bytes.size() - pos);
        if (n)
            std::memcpy(buffer, bytes.data() + pos, n);
        return n;
    }
    std::size_t RawWrite(const void* buffer, std::size_t size, std::size_t count) override {
        const auto* p = static_cast<const unsigned char*>(buffer);
        bytes.insert(bytes.end(), p, p + size * count);
        return count;
    }
    void ReadOrFail(void* buffer, std::size_t size, std::size_t count) override {
        if (RawRead(buffer, size, count) != count)
            Raise(kErrorFormat);
    }
    void WriteOrFail(const void* buffer, std::size_t size, std::size_t count) override {
        RawWrite(buffer, size, count);
    }
    void Raise(int code) override { throw ArchiveRaised{code}; }
    std::uint64_t BytesLeft() const override { return bytes.size() - pos; }

    std::vector<unsigned char> bytes;
    std::size_t pos = 0;
};
