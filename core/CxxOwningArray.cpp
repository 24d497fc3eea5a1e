#include "core/CxxOwningArray.h"

#include <algorithm>
#include <cstdint>

namespace {

// Every object reference costs at least its two-byte tag.
constexpr std::uint64_t kMinReferenceBytes = 2;

std::int32_t StoredCount(std::size_t n) {
    return static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
}

} // namespace

void CxxWriteArrayHeader(CxxArchive& ar, std::size_t capacity, std::size_t size, std::size_t objects) {
    ar.WriteInt32(StoredCount(capacity));
    ar.WriteInt32(StoredCount(size));
    ar.WriteInt32(StoredCount(objects));
}

CxxArrayHeader CxxReadArrayHeader(CxxArchive& ar) {
    const std::int32_t capacity = ar.ReadInt32();
    const std::int32_t size = ar.ReadInt32();
    const std::int32_t objects = ar.ReadInt32();
    if (capacity < 0 || size < 0 || objects < 0 || objects > size)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(objects), kMinReferenceBytes);
    // The null entries after the objects cost the file nothing, but a pointer each here.
    ar.ClaimUnbacked(static_cast<std::uint64_t>(size - objects), sizeof(void*));
    CxxArrayHeader header;
    header.capacity = static_cast<std::size_t>(std::min(capacity, size));
    header.size = static_cast<std::size_t>(size);
    header.objects = static_cast<std::size_t>(objects);
    return header;
}
