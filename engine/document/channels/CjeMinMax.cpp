/*
 * Keeps ranges of two ends, real or integer, that may run upwards or downwards, and does the axis
 * arithmetic on them: clamping, mapping, widening and rounding to neat limits. Operations that
 * need a lower and an upper end work on an ascending copy; some then give the range its direction
 * back, others leave it ascending. Growing an axis goes through including the other range, forcing
 * a minimum span and rounding both ends outwards. The tolerant floor and ceiling underlie that
 * rounding and the search for decimal exponents, so that floating-point noise does not shift a
 * result by a whole step.
 */
#include "engine/document/channels/CjeMinMax.h"

#include "core/CxxArchive.h"
#include "core/CxxNumberFormat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kTolerance = 0.00001;

// The ratio operation: a negative factor stands for its reciprocal, 0 for 1.
double MultiplyRatio(double v, std::int32_t factor) {
    if (factor > 0)
        return v * factor;
    // The factor is negated as a double because the lowest 32-bit integer has no positive
    // counterpart.
    if (factor < 0)
        return v / -static_cast<double>(factor);
    return v;
}

// The inverse of MultiplyRatio for the same factor: -4 turns 10 into 2.5 there and 2.5 into 10
// here.
double DivideRatio(double v, std::int32_t factor) {
    if (factor > 0)
        return v / factor;
    if (factor < 0)
        return v * -static_cast<double>(factor);
    return v;
}

// How far the value's digits overflow a field of nine characters less the decimals.
int Overflow(double v, int decimals) {
    if (v == 0 || !std::isfinite(v))
        return 0;
    // With decimals, one more place goes to the point: 2 decimals leave 6 places, which -12345
    // fills exactly with its sign.
    int width = decimals != 0 ? 9 - decimals - 1 : 9;
    return CjeDecimalExponent(v) + 1 + (v < 0 ? 1 : 0) - width;
}

// From 0.002 up to 2000000 the unit fits at least 2 and fewer than 20 times: 150 gives 10.
double NiceUnit(double magnitude) {
    if (magnitude >= 2) {
        if (magnitude < 20)
            return 1;
        if (magnitude < 200)
            return 10;
        if (magnitude < 2000)
            return 100;
        if (magnitude < 20000)
            return 1000;
        if (magnitude < 200000)
            return 10000;
        return 100000;
    }
    if (magnitude >= 0.2)
        return 0.1;
    if (magnitude >= 0.02)
        return 0.01;
    return 0.001;
}

// A value near zero or larger than the fallback takes the fallback's size, so 1003.2 on a span of
// 5 is rounded in steps of 1, not 100.
double NiceMagnitude(double x, double fallback) {
    double a = std::fabs(x);
    if (a < kTolerance || a > fallback)
        a = fallback;
    return a;
}

} // namespace

// A value just under an integer counts as that integer: 2.999995 gives 3, 2.9 gives 2.
double CjeTolerantFloor(double x) {
    double c = std::ceil(x);
    return c - x < kTolerance ? c : std::floor(x);
}

double CjeTolerantCeil(double x) {
    double f = std::floor(x);
    return x - f < kTolerance ? f : std::ceil(x);
}

int CjeDecimalExponent(double v) {
    if (v == 0 || !std::isfinite(v))
        return 0;
    return static_cast<int>(CjeTolerantFloor(std::log10(std::fabs(v))));
}

double CjeRoundDownNice(double x, double fallback) {
    double unit = NiceUnit(NiceMagnitude(x, fallback));
    return CjeTolerantFloor(x / unit) * unit;
}

double CjeRoundUpNice(double x, double fallback) {
    double unit = NiceUnit(NiceMagnitude(x, fallback));
    return CjeTolerantCeil(x / unit) * unit;
}

// --- CjeMinMaxReal --------------------------------------------------------------------------

CxxDynamic& CjeMinMaxReal::Creator() {
    return CxxDynamicCreator<CjeMinMaxReal>::Instance("CjeMinMaxReal");
}

void CjeMinMaxReal::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(min, max);
}

CjeMinMaxReal CjeMinMaxReal::Ascending() const {
    CjeMinMaxReal r(*this);
    r.MakeAscending();
    return r;
}

void CjeMinMaxReal::MakeAscending() {
    if (min > max)
        Swap();
}

void CjeMinMaxReal::Swap() {
    std::swap(min, max);
}

// A sign of 0 leaves the range as it is.
void CjeMinMaxReal::FixDirection(double sign) {
    if ((max - min) * sign < 0)
        Swap();
}

bool CjeMinMaxReal::Contains(double x) const {
    return min <= max ? (x >= min && x <= max) : (x >= max && x <= min);
}

double CjeMinMaxReal::Clamp(double x) const {
    if (IsMissing(x))
        return x;
    double lo = std::min(min, max);
    double hi = std::max(min, max);
    return x < lo ? lo : (x > hi ? hi : x);
}

double CjeMinMaxReal::MapFrom(double x, const CjeMinMaxReal& source) const {
    if (IsMissing(x))
        return x;
    // Values outside the source are extrapolated, not clamped; a source without span would divide
    // by zero, so it maps to min.
    double sourceSpan = source.max - source.min;
    if (sourceSpan == 0)
        return min;
    return min + (x - source.min) * (max - min) / sourceSpan;
}

void CjeMinMaxReal::ClampInto(const CjeMinMaxReal& other) {
    // std::clamp requires its lower bound first, hence the ascending copy.
    CjeMinMaxReal a = other.Ascending();
    min = std::clamp(min, a.min, a.max);
    max = std::clamp(max, a.min, a.max);
}

void CjeMinMaxReal::Follow(const CjeMinMaxReal& other) {
    ClampInto(other);
    // A range wholly outside the other collapses onto one end, as 12..15 does in 0..10, and then
    // takes the other range whole.
    if (min == max) {
        *this = other;
        return;
    }
    FixDirection(other.max - other.min);
}

void CjeMinMaxReal::Include(const CjeMinMaxReal& other) {
    CjeMinMaxReal a = other.Ascending();
    if (min <= max) {
        min = std::min(min, a.min);
        max = std::max(max, a.max);
    } else {
        // Here max is the lower end: 10..0 including 3..12 becomes 12..0.
        max = std::min(max, a.min);
        min = std::max(min, a.max);
    }
}

void CjeMinMaxReal::IncludeFollow(const CjeMinMaxReal& other) {
    Include(other);
    FixDirection(other.max - other.min);
}

bool CjeMinMaxReal::EnsureMinimumSpan(int decimals) {
    bool descending = min > max;
    CjeMinMaxReal a = Ascending();
    double m = PowerOfTen(-decimals);
    // Rounding the span first keeps 0.2..0.3 at one decimal, whose difference comes out slightly
    // below 0.1.
    if (RoundDecimalsByMode(a.max - a.min, 6, kRoundNearest) < m) {
        if (a.min != 0) {
            if (a.max == 0)
                a.Set(-m, 0);
            else
                a.Set(a.min - m, a.min + m);
        } else {
            a.Set(a.max == 0 ? -m : 0, m);
        }
    }
    *this = a;
    if (descending)
        Swap();
    return true;
}

bool CjeMinMaxReal::NormaliseItemAxis() {
    CjeMinMaxReal a = Ascending();
    a.EnsureMinimumSpan(0);
    if (a.min < -0.5)
        a.min = -0.5;
    if (a.max < 1)
        a.max = 1;
    if (a.Equals(*this))
        return false;
    *this = a;
    return true;
}

bool CjeMinMaxReal::NormaliseFromZero(int decimals) {
    CjeMinMaxReal a(*this);
    a.EnsureMinimumSpan(decimals);
    a.MakeAscending();
    if (a.min < 0) {
        // The range is shifted, not cut: -3..5 becomes 0..8. max must move first, while min still
        // holds the shift.
        a.max -= a.min;
        a.min = 0;
    }
    if (a.Equals(*this))
        return false;
    *this = a;
    return true;
}

void CjeMinMaxReal::ScaleBy(std::int32_t a, std::int32_t b) {
    min = DivideRatio(MultiplyRatio(min, a), b);
    max = DivideRatio(MultiplyRatio(max, a), b);
}

double CjeMinMaxReal::GetFactor(int decimals) const {
    // The span is passed as negative to reserve a place for a sign: 0..123456 at 2 decimals fits
    // by its ends, but the span overflows by 1 and the factor is 1000.
    int overflow = std::max(
        {Overflow(min, decimals), Overflow(max, decimals), Overflow(-std::fabs(max - min), decimals)});
    // Rounded up to a multiple of three: 1 to 3 give 3, 4 gives 6.
    if (overflow > 0)
        return PowerOfTen((overflow + 2) / 3 * 3);
    double span = std::fabs(max - min);
    if (span == 0 || !std::isfinite(span))
        return 1;
    int k = static_cast<int>(CjeTolerantCeil(std::log10(span)));
    if (k >= 0)
        return 1;
    // C++ keeps the remainder's sign with k, so -1 and -2 give -3, -4 and -5 give -6.
    if (k % 3 != 0)
        k = k - k % 3 - 3;
    return PowerOfTen(k);
}

bool CjeMinMaxReal::GrowNice(const CjeMinMaxReal& other, int decimals) {
    if (Contains(other.min) && Contains(other.max))
        return false;
    CjeMinMaxReal w = Ascending();
    w.Include(other);
    w.EnsureMinimumSpan(decimals);
    // Taken before either end is rounded, so both are judged against the same span.
    double fallback = w.max - w.min;
    w.max = CjeRoundUpNice(w.max, fallback);
    w.min = CjeRoundDownNice(w.min, fallback);
    if (min < 0 && max > 0) {
        // Zero keeps its proportional place on an axis across it.
        double top = max * w.min / min;
        if (w.max <= top)
            w.max = top;
        else
            w.min = min * w.max / max;
    }
    if (min > max)
        w.Swap();
    *this = w;
    return true;
}

bool IsOutsideMinMax(const CjeMinMaxReal& range, double x) {
    return !range.Contains(x);
}

// --- CjeMinMaxItem, CjeMinMaxNum ---------------------------------------------------------

CxxDynamic& CjeMinMaxItem::Creator() {
    return CxxDynamicCreator<CjeMinMaxItem>::Instance("CjeMinMaxItem");
}

void CjeMinMaxItem::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(first, last);
}

CxxDynamic& CjeMinMaxNum::Creator() {
    return CxxDynamicCreator<CjeMinMaxNum>::Instance("CjeMinMaxNum");
}

void CjeMinMaxNum::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(first, last);
}

void CjeMinMaxNum::MakeAscending() {
    if (last < first)
        std::swap(first, last);
}

// Both ends count and either direction works: 7..3 contains 3, 5 and 7.
bool CjeMinMaxNum::Contains(std::int32_t v) const {
    return first <= last ? (v >= first && v <= last) : (v >= last && v <= first);
}
