// The shared persistent value vectors of item times and values. Counts read from an archive
// are checked against the bytes left before anything is allocated: a negative count, or more
// stored values than the vector holds, is a damaged archive.
#pragma once

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

// Item numbers.
class CjdItemV : public std::vector<std::int32_t> {
public:
    virtual ~CjdItemV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// Values; -999999 is a missing one, and missing values at the end are not stored.
class CjdRealV : public std::vector<double> {
public:
    virtual ~CjdRealV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// Ticks; 0x80000000 is a missing one, and missing ticks at the end are not stored.
class CjdTickV : public std::vector<std::int32_t> {
public:
    static constexpr std::int32_t kMissing = INT32_MIN;
    virtual ~CjdTickV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CjdRealVV : public std::vector<CjdRealV> {
public:
    virtual ~CjdRealVV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};
