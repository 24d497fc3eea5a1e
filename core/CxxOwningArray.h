// Arrays of object pointers in the stored form the document's containers share: the
// capacity (a hint), the size, the count of leading entries stored as object references,
// then those references; the entries after them are null.
//
// CxxOwningArray owns its objects, so that an object made by `new` or read from an
// archive has exactly one owner from the moment it exists. The plain helpers are for
// arrays that only refer to objects owned elsewhere.
#pragma once

#include "core/CxxArchive.h"

#include <cstddef>
#include <memory>
#include <vector>

struct CxxArrayHeader {
    std::size_t capacity = 0; // never more than size: a stored capacity is only a hint
    std::size_t size = 0;
    std::size_t objects = 0;
};

void CxxWriteArrayHeader(CxxArchive& ar, std::size_t capacity, std::size_t size, std::size_t objects);
// Refuses, with a format error and before anything is allocated, counts that are negative,
// more objects than entries, and counts the data left cannot hold (every reference costs
// at least its two-byte tag).
CxxArrayHeader CxxReadArrayHeader(CxxArchive& ar);
// The entries up to the last that is not null: those after it are written as the size alone,
// so that an array read back writes no more than the bytes it was read from.
template <class Entries>
std::size_t CxxStoredObjects(const Entries& entries) {
    std::size_t objects = entries.size();
    while (objects > 0 && !entries[objects - 1])
        --objects;
    return objects;
}

template <class T>
void CxxWriteObjectArray(CxxArchive& ar, const std::vector<T*>& items) {
    const std::size_t objects = CxxStoredObjects(items);
    CxxWriteArrayHeader(ar, items.capacity(), items.size(), objects);
    for (std::size_t i = 0; i < objects; ++i)
        ArchiveWriteObjectPtr(ar, items[i]);
}

// Replaces the entries by those read; what the old entries pointed to is the caller's.
template <class T>
void CxxReadObjectArray(CxxArchive& ar, std::vector<T*>& items) {
    const CxxArrayHeader header = CxxReadArrayHeader(ar);
    items.reserve(header.capacity);
    items.clear();
    items.resize(header.size, nullptr);
    for (std::size_t i = 0; i < header.objects; ++i)
        ArchiveReadObjectPtr(ar, items[i]);
}

template <class T>
class CxxOwningArray : public std::vector<std::unique_ptr<T>> {
public:
    using Base = std::vector<std::unique_ptr<T>>;
    using Base::Base;
    using Base::push_back;

    // Takes the object; should the array fail to grow, the object is deleted with it.
    void push_back(T* item) {
        std::unique_ptr<T> owned(item);
        Base::push_back(std::move(owned));
    }

    void WriteTo(CxxArchive& ar) const {
        const std::size_t objects = CxxStoredObjects(*this);
        CxxWriteArrayHeader(ar, this->capacity(), this->size(), objects);
        for (std::size_t i = 0; i < objects; ++i)
            ArchiveWriteObjectPtr(ar, (*this)[i].get());
    }

    // Deletes the entries, then reads the stored ones. Each must be an object new to the
    // stream: a reference to one read before would give it a second owner, and is refused
    // as a damaged stream.
    void ReadFrom(CxxArchive& ar) {
        this->clear();
        const CxxArrayHeader header = CxxReadArrayHeader(ar);
        this->reserve(header.capacity);
        this->resize(header.size);
        for (std::size_t i = 0; i < header.objects; ++i)
            (*this)[i] = ArchiveReadOwnedPtr<T>(ar);
    }
};
