// The pairs of bounds that scales, fits, cursors and captions keep: a value range that may
// run either way (a descending range is drawn reversed), an item range and a plain pair of
// integers. Operations that take a value in let the missing and failed marks through.
#pragma once

#include "core/CxxSentinel.h"

#include <cstdint>

class CxxArchive;
class CxxDynamic;

// Floor and ceiling that forgive the last digits of a computed quotient: the floor takes
// the ceiling when x lies within 0.00001 below it, the ceiling the floor when x lies within
// 0.00001 above it.
double CjeTolerantFloor(double x);
double CjeTolerantCeil(double x);
// The decimal exponent of |v| (its tolerant floor of log10); 0 for 0 and non-finite values.
int CjeDecimalExponent(double v);
// Rounded outward to a nice unit of the magnitude (see CjeMinMaxReal::GrowNice); the
// fallback stands in for magnitudes that are tiny or larger than it.
double CjeRoundDownNice(double x, double fallback);
double CjeRoundUpNice(double x, double fallback);

class CjeMinMaxReal {
public:
    CjeMinMaxReal() = default;
    CjeMinMaxReal(double lo, double hi) : min(lo), max(hi) {}
    virtual ~CjeMinMaxReal() = default;
    CjeMinMaxReal(const CjeMinMaxReal&) = default;
    CjeMinMaxReal& operator=(const CjeMinMaxReal&) = default;

    virtual void Serialize(CxxArchive& ar);

    void Set(double lo, double hi) {
        min = lo;
        max = hi;
    }
    double Span() const { return max - min; }
    bool IsAscending() const { return min <= max; }
    CjeMinMaxReal Ascending() const;

    void MakeAscending();
    void Swap();
    // Swaps the bounds when the range runs against the sign (0 changes nothing).
    void FixDirection(double sign);
    bool Contains(double x) const;
    double Clamp(double x) const;
    // x carried from the source range into this one; a zero-width source maps to min.
    double MapFrom(double x, const CjeMinMaxReal& source) const;
    void ClampInto(const CjeMinMaxReal& other);
    // Keeps this range inside the one above it, in that range's direction.
    void Follow(const CjeMinMaxReal& other);
    void Include(const CjeMinMaxReal& other);
    void IncludeFollow(const CjeMinMaxReal& other);
    bool EnsureMinimumSpan(int decimals);
    bool NormaliseItemAxis();
    bool NormaliseFromZero(int decimals);
    // Each bound times a, divided by b; a negative factor stands for its reciprocal.
    void ScaleBy(std::int32_t a, std::int32_t b);
    bool Equals(const CjeMinMaxReal& other) const { return min == other.min && max == other.max; }
    // The display factor of an axis showing this range with the decimals: a power of ten
    // with an exponent that is a multiple of 3.
    double GetFactor(int decimals) const;
    bool GrowNice(const CjeMinMaxReal& other, int decimals);

    static CxxDynamic& Creator();

    double min = kMissingValue;
    double max = kMissingValue;
};

// True when x lies outside the closed interval between the bounds, in either order.
bool IsOutsideMinMax(const CjeMinMaxReal& range, double x);

class CjeMinMaxItem {
public:
    CjeMinMaxItem() = default;
    CjeMinMaxItem(std::int32_t a, std::int32_t b) : first(a), last(b) {}
    virtual ~CjeMinMaxItem() = default;
    CjeMinMaxItem(const CjeMinMaxItem&) = default;
    CjeMinMaxItem& operator=(const CjeMinMaxItem&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    std::int32_t first = -1;
    std::int32_t last = -1;
};

class CjeMinMaxNum {
public:
    CjeMinMaxNum() = default;
    CjeMinMaxNum(std::int32_t a, std::int32_t b) : first(a), last(b) {}
    virtual ~CjeMinMaxNum() = default;
    CjeMinMaxNum(const CjeMinMaxNum&) = default;
    CjeMinMaxNum& operator=(const CjeMinMaxNum&) = default;

    virtual void Serialize(CxxArchive& ar);
    void MakeAscending();
    bool Contains(std::int32_t v) const;
    static CxxDynamic& Creator();

    std::int32_t first = -1;
    std::int32_t last = -1;
};
