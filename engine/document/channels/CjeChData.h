// The value vectors of the channels, one element per item. Every kind has a missing value
// that fills new and cleared elements; reads outside the vector give it and writes outside
// change nothing. The archive forms leave out the missing elements at the end, and every
// count read from a file is checked against the bytes behind it before anything is
// allocated: a stored capacity is only a hint.
#pragma once

#include "core/CxxSentinel.h"
#include "core/CxxTString.h"
#include "engine/document/channels/CjeChVector.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

class CxxArchive;
class CxxDynamic;

// Room for n elements. Less room than the vector has gives the rest back (never below its
// size): the document shrinks its capacity, or undoes a grow that failed halfway, and the
// stores' stored room then reads as it did.
template <class Vector>
void CjeFitRoom(Vector& vector, std::size_t n) {
    if (n < vector.capacity()) {
        Vector smaller;
        smaller.reserve(n > vector.size() ? n : vector.size());
        smaller.assign(std::make_move_iterator(vector.begin()), std::make_move_iterator(vector.end()));
        vector.swap(smaller);
    }
    vector.reserve(n);
}

// The item operations every store shares, over the vector it derives from. `Derived`
// names the element's missing value as a static Missing().
template <class Derived, class Vector>
class CjeChDataOps : public Vector {
public:
    using Element = typename Vector::value_type;

    // Elements from max(index, 0) to the end become missing; the size stays.
    void ClearFrom(int index) {
        const std::size_t from = index < 0 ? 0 : static_cast<std::size_t>(index);
        for (std::size_t i = from; i < this->size(); ++i)
            (*this)[i] = Derived::Missing();
    }
    // Takes out one element; an index outside the vector does nothing.
    void RemoveAt(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= this->size())
            return;
        this->erase(this->begin() + index);
    }
    // Takes out the first n elements; n outside 0 .. size does nothing.
    void DropFirst(int n) {
        if (n < 0 || static_cast<std::size_t>(n) > this->size())
            return;
        this->erase(this->begin(), this->begin() + n);
    }
    // Keeps every second element in the first half; the second half becomes missing.
    void Compact() {
        const std::size_t n = this->size();
        for (std::size_t k = 1; 2 * k < n; ++k)
            (*this)[k] = std::move((*this)[2 * k]);
        ClearFrom(static_cast<int>((n + 1) / 2));
    }
    Element Get(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= this->size())
            return Derived::Missing();
        return (*this)[static_cast<std::size_t>(index)];
    }
    void Set(int index, const Element& value) {
        if (index >= 0 && static_cast<std::size_t>(index) < this->size())
            (*this)[static_cast<std::size_t>(index)] = value;
    }
    // Out of line: inlined into a store known to be empty, GCC 12 warns of the growth
    // branch of push_back that the room test rules out.
    [[gnu::noinline]] void Resize(int n, const Element& fill) {
        const std::size_t size = n < 0 ? 0 : static_cast<std::size_t>(n);
        // A recording grows every store by one item at a time, within the room the
        // document made.
        if (size == this->size() + 1 && this->size() < this->capacity())
            this->push_back(fill);
        else
            this->resize(size, fill);
    }
    void Reserve(int n) {
        if (n > 0)
            CjeFitRoom(static_cast<Vector&>(*this), static_cast<std::size_t>(n));
    }
};

// Doubles; -999999 is a missing value, -999999.9 a failed evaluation.
class CjeChDataReal : public CjeChDataOps<CjeChDataReal, CjeChVector<double>> {
public:
    static double Missing() { return kMissingValue; }

    // Told of the values read so far, all of them from `values` on, as a load goes, and of
    // how many the store holds in the file.
    using ReadPiece = std::function<void(const double* values, std::size_t count, std::size_t stored)>;

    virtual ~CjeChDataReal() = default;
    virtual void Serialize(CxxArchive& ar);
    // Loads as Serialize does, in pieces that stay in the cache while `piece` looks at them.
    void Load(CxxArchive& ar, const ReadPiece& piece);
    // Writes only the items the test accepts (the others as missing), up to the last
    // accepted item that holds a value; reads back with the ordinary reader.
    virtual void SerializeWithData(CxxArchive& ar, const std::function<bool(int item)>& isItemSaved);
    static CxxDynamic& Creator();
};

// Per-item flag bytes; 0 is missing.
class CjeChDataByte : public CjeChDataOps<CjeChDataByte, CjeChVector<std::uint8_t>> {
public:
    static std::uint8_t Missing() { return 0; }

    virtual ~CjeChDataByte() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// Item numbers; INT32_MIN is missing.
class CjeChDataItem : public CjeChDataOps<CjeChDataItem, CjeChVector<std::int32_t>> {
public:
    static std::int32_t Missing() { return INT32_MIN; }

    virtual ~CjeChDataItem() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// Clock ticks; INT32_MIN is missing.
class CjeChDataTick : public CjeChDataOps<CjeChDataTick, CjeChVector<std::int32_t>> {
public:
    static std::int32_t Missing() { return INT32_MIN; }

    virtual ~CjeChDataTick() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// Texts; the empty text is missing.
class CjeChDataString : public CjeChDataOps<CjeChDataString, CxxTStringVector> {
public:
    static CxxTString Missing() { return CxxTString(); }

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
};
