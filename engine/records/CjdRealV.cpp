/*
 * Stores and loads vectors of numbers, and a vector of such vectors, through one Serialize for
 * both directions. Storing writes the counts and then the elements; loading checks the counts
 * before it allocates, reads into a local vector and swaps that in at the end. An exception while
 * reading therefore leaves the old contents in place. Values and ticks share a template that
 * leaves out missing elements at the end.
 */
#include "engine/records/CjdRealV.h"

#include "core/CxxArchive.h"
#include "engine/records/CjdRecords.h"

namespace {
// Capacity, size and the count of stored elements; the missing elements at the end cost no
// bytes, the stored ones `bytesEach`.
std::int32_t ReadCounts(CxxArchive& ar, std::uint64_t bytesEach, std::int32_t& size) {
    const std::int32_t capacity = ar.ReadInt32();
    size = ar.ReadInt32();
    const std::int32_t stored = ar.ReadInt32();
    if (capacity < 0 || size < 0 || stored < 0 || stored > size)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(stored), bytesEach);
    ar.CheckCount(static_cast<std::uint64_t>(size - stored), 0);
    return stored;
}

// For 1.5, missing, 2.0, missing, missing the size is 5 and the stored count 3, so the gap in the
// middle is written like a value. T comes from the missing marker and gives the bytes per element
// for the count check, so the marker must have the element's type.
template <class V, class T, class Missing>
void SerializeTrimmed(CxxArchive& ar, V& v, Missing isMissing, T missing) {
    if (ar.IsStoring()) {
        std::size_t stored = v.size();
        while (stored > 0 && isMissing(v[stored - 1]))
            --stored;
        ar.WriteInt32(static_cast<std::int32_t>(v.capacity()));
        ar.WriteInt32(static_cast<std::int32_t>(v.size()));
        ar.WriteInt32(static_cast<std::int32_t>(stored));
        for (std::size_t i = 0; i < stored; ++i)
            ar.Exchange(v[i]);
        return;
    }
    std::int32_t size = 0;
    const std::int32_t stored = ReadCounts(ar, sizeof(T), size);
    V read;
    read.reserve(static_cast<std::size_t>(size));
    // Filled with the marker first, so the places past the stored count are already right.
    read.resize(static_cast<std::size_t>(size), missing);
    for (std::int32_t i = 0; i < stored; ++i)
        ar.Exchange(read[i]);
    v.swap(read);
}
} // namespace

CxxDynamic& CjdItemV::Creator() {
    return CxxDynamicCreator<CjdItemV>::Instance("CjdItemV");
}

// Unlike the other vectors, item numbers have no stored capacity and no trimming: one count, then
// 4 bytes for each number.
void CjdItemV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (std::int32_t& v : *this)
            ar.Exchange(v);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(count), 4);
    CjdItemV read;
    read.resize(static_cast<std::size_t>(count));
    for (std::int32_t& v : read)
        ar.Exchange(v);
    swap(read);
}

CxxDynamic& CjdRealV::Creator() {
    return CxxDynamicCreator<CjdRealV>::Instance("CjdRealV");
}

void CjdRealV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeTrimmed(
        ar, *this, [](double v) { return IsMissing(v); }, kMissingValue);
}

CxxDynamic& CjdTickV::Creator() {
    return CxxDynamicCreator<CjdTickV>::Instance("CjdTickV");
}

void CjdTickV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeTrimmed(
        ar, *this, [](std::int32_t v) { return v == kMissing; }, kMissing);
}

CxxDynamic& CjdRealVV::Creator() {
    return CxxDynamicCreator<CjdRealVV>::Instance("CjdRealVV");
}

void CjdRealVV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(capacity()));
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        // Each row writes its own class entry and counts, so rows may differ in length.
        for (CjdRealV& v : *this)
            v.Serialize(ar);
        return;
    }
    const std::int32_t capacity = ar.ReadInt32();
    const std::int32_t count = ar.ReadInt32();
    if (capacity < 0 || count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    // Each element holds at least its three counts.
    ar.CheckCount(static_cast<std::uint64_t>(count), 12);
    CjdRealVV read;
    read.resize(static_cast<std::size_t>(count));
    for (CjdRealV& v : read)
        v.Serialize(ar);
    swap(read);
}
