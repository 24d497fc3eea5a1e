#include "engine/document/channels/CjeChData.h"

#include "core/CxxArchive.h"

#include <algorithm>
#include <type_traits>

namespace {

// Room beyond its size that a stored capacity may ask of a store: the document keeps no
// more than this spare, and a damaged capacity must not claim the memory.
constexpr std::int32_t kMaxSpareRoom = 1000000;

// The heads of the trimmed form: capacity, size and the count of stored elements. The
// stored elements cost at least `bytesEach` in the file; the missing ones at the end cost
// none, but `memoryEach` each here, so they are taken from the read's budget (one channel
// holds several stores, and each could otherwise claim millions of them from a few bytes).
struct TrimmedHeads {
    std::int32_t capacity = 0;
    std::int32_t size = 0;
    std::int32_t stored = 0;
};

TrimmedHeads ReadTrimmedHeads(CxxArchive& ar, std::uint64_t bytesEach, std::uint64_t memoryEach) {
    TrimmedHeads heads;
    heads.capacity = ar.ReadInt32();
    heads.size = ar.ReadInt32();
    heads.stored = ar.ReadInt32();
    if (heads.capacity < 0 || heads.size < 0 || heads.stored < 0 || heads.stored > heads.size)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(heads.stored), bytesEach);
    ar.ClaimUnbacked(static_cast<std::uint64_t>(heads.size - heads.stored), memoryEach);
    return heads;
}

// The capacity is only a hint: it is answered as the room to make when it leaves a sane
// spare that the read's budget can spare too, else as the size.
std::int32_t RoomAsked(CxxArchive& ar, const TrimmedHeads& heads, std::uint64_t memoryEach) {
    const std::int32_t spare = heads.capacity - heads.size;
    const bool sane = spare >= 0 && spare <= kMaxSpareRoom;
    return sane && ar.TryClaimUnbacked(static_cast<std::uint64_t>(spare) * memoryEach) ? heads.capacity
                                                                                       : heads.size;
}

// The size of the untrimmed first form, every element stored.
std::int32_t ReadFullSize(CxxArchive& ar, std::uint64_t bytesEach) {
    const std::int32_t size = ar.ReadInt32();
    if (size < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(size), bytesEach);
    return size;
}

void WriteHeads(CxxArchive& ar, std::size_t capacity, std::size_t size, std::int32_t stored) {
    ar.WriteInt32(static_cast<std::int32_t>(capacity));
    ar.WriteInt32(static_cast<std::int32_t>(size));
    ar.WriteInt32(stored);
}

// Scalars move as one block, byte-swapped when the archive asks for it.
template <class V>
void WriteBlock(CxxArchive& ar, const V& v, std::int32_t count) {
    if (count > 0)
        ar.WriteSwapped(v.data(), sizeof(typename V::value_type), static_cast<std::size_t>(count));
}

template <class V>
void ReadBlock(CxxArchive& ar, V& v, std::int32_t count) {
    if (count > 0)
        ar.ReadSwapped(v.data(), sizeof(typename V::value_type), static_cast<std::size_t>(count));
}

// Room for a store about to be read. A large one is taken in huge pages by the store's own
// block (CjeChVector): advice given here on part of it would split its mapping, which could
// then no longer grow by moving its pages.
template <class V>
void Reserve(V& store, std::size_t size) {
    store.reserve(size);
}

// The stored elements read straight into the vector's end in one transfer: the memory is
// written once, by the read, rather than first filled with values the file replaces.
template <class V>
void ReadStored(CxxArchive& ar, V& v, std::int32_t count) {
    if (count <= 0)
        return;
    const auto n = static_cast<std::size_t>(count);
    ar.ReadSwapped(v.GrowForOverwrite(n), sizeof(typename V::value_type), n);
}

// As above, told of each piece once it is read: a piece fits the cache, so that what is
// worked out from the values on load costs no second trip through memory.
constexpr std::size_t kReadPiece = std::size_t{1} << 15;

void ReadStored(CxxArchive& ar, CjeChDataReal& v, std::int32_t count, const CjeChDataReal::ReadPiece& piece) {
    if (!piece) {
        ReadStored(ar, v, count);
        return;
    }
    if (count <= 0)
        return;
    const auto n = static_cast<std::size_t>(count);
    double* const first = v.GrowForOverwrite(n);
    for (std::size_t done = 0; done < n;) {
        std::size_t part = std::min(kReadPiece, n - done);
        // A piece that ran a little past the archive's read-ahead would leave a short rest,
        // which the archive fetches by reading ahead again: every piece after it would then
        // come through the read-ahead, a copy more each. So a piece ends where it ends.
        const std::size_t ahead = ar.BytesReadAhead() / sizeof(double);
        if (ahead > 0 && ahead < part)
            part = ahead;
        ar.ReadSwapped(first + done, sizeof(double), part);
        done += part;
        piece(first, done, n);
    }
}

// Reads the trimmed form into a fresh vector, so that a damaged archive leaves the store as
// it was. The room is the one the file announces where it is sane: the document asks for
// that room after reading, and a store read with it is never moved again.
template <class V, class... Piece>
void ReadTrimmed(CxxArchive& ar, V& store, const Piece&... piece) {
    constexpr std::uint64_t kEach = sizeof(typename V::value_type);
    const TrimmedHeads heads = ReadTrimmedHeads(ar, kEach, kEach);
    V read;
    Reserve(read, static_cast<std::size_t>(RoomAsked(ar, heads, kEach)));
    ReadStored(ar, read, heads.stored, piece...);
    read.resize(static_cast<std::size_t>(heads.size), V::Missing());
    store.swap(read);
}

template <class V, class... Piece>
void ReadFull(CxxArchive& ar, V& store, const Piece&... piece) {
    const std::int32_t size = ReadFullSize(ar, sizeof(typename V::value_type));
    V read;
    Reserve(read, static_cast<std::size_t>(size));
    ReadStored(ar, read, size, piece...);
    store.swap(read);
}

// The stores kept whole: the size, then every value.
template <class V>
void SerializeFull(CxxArchive& ar, V& store, CxxDynamic& creator) {
    ar.SerializeClass(creator);
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(store.size()));
        WriteBlock(ar, store, static_cast<std::int32_t>(store.size()));
        return;
    }
    ReadFull(ar, store);
}

std::int32_t StoredReals(const CjeChDataReal& v) {
    std::size_t n = v.size();
    while (n > 0 && IsMissing(v[n - 1]))
        --n;
    return static_cast<std::int32_t>(n);
}

} // namespace

// --- reals ---

CxxDynamic& CjeChDataReal::Creator() {
    return CxxDynamicCreator<CjeChDataReal>::Instance("CjeChDataReal");
}

void CjeChDataReal::Serialize(CxxArchive& ar) {
    if (ar.IsStoring()) {
        ar.SerializeClass(Creator());
        const std::int32_t stored = StoredReals(*this);
        WriteHeads(ar, capacity(), size(), stored);
        WriteBlock(ar, *this, stored);
        return;
    }
    Load(ar, {});
}

void CjeChDataReal::Load(CxxArchive& ar, const ReadPiece& piece) {
    const int version = ar.SerializeClass(Creator());
    if (version >= 2) {
        // A failed evaluation at the end was not written and comes back as missing.
        ReadTrimmed(ar, *this, piece);
        return;
    }
    ReadFull(ar, *this, piece);
}

void CjeChDataReal::SerializeWithData(CxxArchive& ar, const std::function<bool(int item)>& isItemSaved) {
    if (ar.IsLoading()) {
        Serialize(ar);
        return;
    }
    ar.SerializeClass(Creator());
    auto saved = [&](int item) { return !isItemSaved || isItemSaved(item); };
    std::int32_t stored = static_cast<std::int32_t>(size());
    while (stored > 0 && (IsMissing((*this)[static_cast<std::size_t>(stored - 1)]) || !saved(stored - 1)))
        --stored;
    WriteHeads(ar, capacity(), size(), stored);
    for (std::int32_t i = 0; i < stored; ++i) {
        const double v = saved(i) ? (*this)[static_cast<std::size_t>(i)] : Missing();
        ar.WriteSwapped(&v, sizeof v, 1);
    }
}

// --- bytes ---

CxxDynamic& CjeChDataByte::Creator() {
    return CxxDynamicCreator<CjeChDataByte>::Instance("CjeChDataByte");
}

void CjeChDataByte::Serialize(CxxArchive& ar) {
    SerializeFull(ar, *this, Creator());
}

// --- item numbers ---

CxxDynamic& CjeChDataItem::Creator() {
    return CxxDynamicCreator<CjeChDataItem>::Instance("CjeChDataItem");
}

void CjeChDataItem::Serialize(CxxArchive& ar) {
    SerializeFull(ar, *this, Creator());
}

// --- ticks ---

CxxDynamic& CjeChDataTick::Creator() {
    return CxxDynamicCreator<CjeChDataTick>::Instance("CjeChDataTick");
}

void CjeChDataTick::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        std::size_t n = size();
        while (n > 0 && (*this)[n - 1] == Missing())
            --n;
        WriteHeads(ar, capacity(), size(), static_cast<std::int32_t>(n));
        WriteBlock(ar, *this, static_cast<std::int32_t>(n));
        return;
    }
    if (version >= 2)
        ReadTrimmed(ar, *this);
    else
        ReadFull(ar, *this);
}

// --- texts ---

CxxDynamic& CjeChDataString::Creator() {
    return CxxDynamicCreator<CjeChDataString>::Instance("CjeChDataString");
}

void CjeChDataString::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        std::size_t n = size();
        while (n > 0 && (*this)[n - 1].empty())
            --n;
        WriteHeads(ar, capacity(), size(), static_cast<std::int32_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            CxxTString::WriteText(ar, (*this)[i]);
        return;
    }
    std::int32_t size = 0;
    std::int32_t stored = 0;
    if (version >= 2) {
        // The shortest stored text is its one length byte; the capacity is not asked for.
        const TrimmedHeads heads = ReadTrimmedHeads(ar, 1, CxxArchive::kEmptyEntryMemory);
        size = heads.size;
        stored = heads.stored;
    } else {
        size = ReadFullSize(ar, 1);
        stored = size;
    }
    CjeChDataString read;
    read.reserve(static_cast<std::size_t>(stored));
    for (std::int32_t i = 0; i < stored; ++i)
        read.ReadBack(ar);
    read.resize(static_cast<std::size_t>(size));
    swap(read);
}
