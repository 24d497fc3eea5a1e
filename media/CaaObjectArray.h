// The stored layout the media's pointer arrays share: the capacity, the size, the size
// again as the count of stored objects, then the objects by reference.
#pragma once

#include "core/CxxArchive.h"

#include <algorithm>
#include <cstdint>
#include <vector>

template <class T>
void CaaWriteObjectArray(CxxArchive& ar, const std::vector<T*>& items) {
    ar.WriteInt32(static_cast<std::int32_t>(items.capacity()));
    ar.WriteInt32(static_cast<std::int32_t>(items.size()));
    ar.WriteInt32(static_cast<std::int32_t>(items.size()));
    for (T* item : items)
        ArchiveWriteObjectPtr(ar, item);
}

// Replaces the entries by those read; what the old entries pointed to is the caller's.
// Counts that cannot be right fail the archive before anything is allocated: every object
// reference costs at least its two-byte tag, and the stored capacity is only a hint that
// is never reserved beyond what the data can fill.
template <class T>
void CaaReadObjectArray(CxxArchive& ar, std::vector<T*>& items) {
    const std::int32_t capacity = ar.ReadInt32();
    const std::int32_t n = ar.ReadInt32();
    const std::int32_t objects = ar.ReadInt32();
    if (capacity < 0 || n < 0 || objects < 0 || objects > n) {
        ar.SetError(CxxArchive::kErrorFormat);
        ar.Raise(CxxArchive::kErrorFormat);
        return;
    }
    ar.CheckCount(static_cast<std::uint64_t>(n), 0);
    ar.CheckCount(static_cast<std::uint64_t>(objects), 2);
    items.reserve(static_cast<std::size_t>(std::min(capacity, n)));
    items.clear();
    items.resize(static_cast<std::size_t>(n), nullptr);
    for (std::int32_t i = 0; i < objects; ++i)
        ArchiveReadObjectPtr(ar, items[static_cast<std::size_t>(i)]);
}
