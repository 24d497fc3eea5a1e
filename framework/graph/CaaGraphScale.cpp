/*
 * Works out what an axis shows from its value ranges: the label factor, the tick values and which
 * ticks are labelled. A change to a range goes through a setter, which carries it to the ranges
 * tied to it and ends in Recalc. Recalc takes the factor from the full range first and the ticks
 * from the visible range second, because ticks are held in units already divided by the factor.
 * The visible range is tied to range 2 or range 3 simply by having equal bounds, so the setters
 * compare before they assign. Ranges may run downwards, and most helpers keep or copy that
 * direction.
 */
#include "framework/graph/CaaGraphScale.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "resources/resource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// An absolute slack, not a relative one: it serves the whole-number tests and is also the size
// below which a range end counts as zero.
constexpr double kTolerance = 0.00001;

// Stand-ins for the core's rounding and number texts, which are on their way; they follow
// the same rules (rounding modes 3 up, 4 down, others nearest) so the results will not move.
long double ScaledPower(int n) {
    long double r = 1.0L;
    for (; n > 0; --n)
        r *= 10.0L;
    for (; n < 0; ++n)
        r /= 10.0L;
    return r;
}

// The directed modes forgive an excess below 1e-6, so 5.0000001 rounded up stays 5 instead of
// becoming 6.
long double RoundByMode(long double m, int mode) {
    switch (mode) {
    case 3:
        return m - std::floor(m) < 1e-6L ? std::floor(m) : std::ceil(m);
    case 4:
        return std::ceil(m) - m < 1e-6L ? std::ceil(m) : std::floor(m);
    default:
        return std::floor(m + 0.5L);
    }
}

// Scales the magnitude until it has the wanted number of digits before the point, rounds there and
// scales back. For 0.0123456789 and six figures, m becomes 123456.789 with k = -7, rounds to
// 123457 and returns 0.0123457. Magnitudes below 1e-10 become 0; infinities and NaN come back
// unchanged, which also keeps them out of the scaling loops.
double GraphRoundFigures(double x, int figures, int mode) {
    long double m = std::fabs(x);
    if (m < 1e-10L || !std::isfinite(x))
        return m < 1e-10L ? 0.0 : x;
    int k = 0;
    long double lower = ScaledPower(figures - 1), upper = ScaledPower(figures);
    while (m < lower) {
        m *= 10;
        --k;
    }
    while (m > upper) {
        m /= 10;
        ++k;
    }
    long double signedM = x < 0 ? -m : m;
    // Up and down depend on the sign, so modes 3 and 4 round the signed value; nearest rounds the
    // magnitude and restores the sign, which sends halves away from zero on both sides.
    long double r = (mode == 3 || mode == 4) ? RoundByMode(signedM, mode) : RoundByMode(m, mode);
    if (!(mode == 3 || mode == 4) && x < 0)
        r = -r;
    return static_cast<double>(r * ScaledPower(k));
}

// Same sign rules as GraphRoundFigures, but with a fixed number of decimals: 12.34 to one decimal
// in mode 3 is 123.4, then 124, then 12.4.
double GraphRoundDecimals(double x, int decimals, int mode) {
    long double m = std::fabs(x);
    if (m < 1e-10L || !std::isfinite(x))
        return m < 1e-10L ? 0.0 : x;
    long double scaled = (x < 0 ? -m : m) * ScaledPower(decimals);
    long double r =
        (mode == 3 || mode == 4) ? RoundByMode(scaled, mode) : RoundByMode(std::fabs(scaled), mode);
    if (!(mode == 3 || mode == 4) && x < 0)
        r = -r;
    return static_cast<double>(r * ScaledPower(-decimals));
}

void GraphFormatG(CxxTString& text, double value) {
    text.Format(u"%g", value);
}

void GraphFormatFigures(CxxTString& text, double value, int figures) {
    text.Format(u"%.*g", figures, value);
}

// Every tick value and range end is kept to this many significant figures, so that
// steps added up many times still print as the round numbers they stand for.
double Round6(double x) {
    return GraphRoundFigures(x, 6, 0);
}

// The one step from 1, 10, ..., 100000 that suits a range end of magnitude a.
double NiceStep(double a) {
    // For a = 150 the step 1 fails (150 is not below 20) and 10 passes (150 is below 200), so an
    // end is rounded to tens.
    double step = 1.0;
    while (step < 100000.0 && !(a < 20.0 * step))
        step *= 10.0;
    return step;
}

// The magnitude that picks the rounding step: the end's own size, unless it is near zero or larger
// than the range is wide. For 1003 in a range 5 wide this gives 5, so the end is rounded to whole
// units and not to hundreds.
double NiceMagnitude(double value, double width) {
    double a = std::fabs(value);
    if (a < kTolerance || a > width)
        a = width;
    return a;
}

} // namespace

double FloorTolerant(double x) {
    double c = std::ceil(x);
    return c - x < kTolerance ? c : std::floor(x);
}

double CeilTolerant(double x) {
    double f = std::floor(x);
    return x - f < kTolerance ? f : std::ceil(x);
}

// x must not be zero, since the logarithm would be minus infinity, which has no int value;
// DigitsBeyond tests for that first. The tolerant floor keeps a logarithm a hair under 3 from
// reading as 2.
int DecimalExponent(double x) {
    return static_cast<int>(FloorTolerant(std::log10(std::fabs(x))));
}

// How many digits before the point do not fit the label width; zero or less means they fit. One
// place goes to the point when there are decimals and one to a minus sign. With width 9 and one
// decimal, 12345678 has 8 digits for 7 places and gives 1.
int DigitsBeyond(double x, int figureWidth, int decimals) {
    if (x == 0.0)
        return 0;
    int c = decimals != 0 ? figureWidth - decimals - 1 : figureWidth;
    if (x < 0)
        --c;
    return DecimalExponent(x) - c + 1;
}

// Negative powers divide by exact powers of ten instead of multiplying by 0.1, which has no exact
// binary form.
double Pow10(int n) {
    double r = 1.0;
    if (n >= 0) {
        for (; n >= 8; n -= 8)
            r *= 1e8;
        for (; n > 0; --n)
            r *= 10.0;
    } else {
        for (; n <= -8; n += 8)
            r /= 1e8;
        for (; n < 0; ++n)
            r /= 10.0;
    }
    return r;
}

// The branch depends on the chosen magnitude, not on the value: 137 in a range 150 wide goes up to
// 140 in steps of 10, while 1.23 in a range 1.5 wide goes to 1.3.
void RoundUpNice(double& value, double width) {
    double a = NiceMagnitude(value, width);
    if (a >= 2.0) {
        double step = NiceStep(a);
        value = CeilTolerant(value / step) * step;
    } else {
        value = CeilTolerant(value * 10.0) / 10.0;
    }
}

// Below 2 this rounds to tenths; the analysis models' own rounding of range ends is a
// different function and does not share this rule.
void RoundDownNice(double& value, double width) {
    // Flooring the signed quotient moves a negative end outward too: -137 in a range 150 wide
    // becomes -140.
    double a = NiceMagnitude(value, width);
    if (a >= 2.0) {
        double step = NiceStep(a);
        value = FloorTolerant(value / step) * step;
    } else {
        value = FloorTolerant(value * 10.0) / 10.0;
    }
}

// --- CaaGraphScaleMinMax ------------------------------------------------------------------

CxxDynamic& CaaGraphScaleMinMax::Creator() {
    return CxxDynamicCreator<CaaGraphScaleMinMax>::Instance("CaaGraphScaleMinMax");
}

void CaaGraphScaleMinMax::Serialize(CxxArchive& ar) {
    // The class record and then the two bounds in this order are the stored format; both branches
    // must change together.
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteDouble(m_min);
        ar.WriteDouble(m_max);
    } else {
        m_min = ar.ReadDouble();
        m_max = ar.ReadDouble();
    }
}

// Goes through the virtual GetValue for each item, so a scale that overrides only that one still
// answers runs. The caller provides room for count values.
void CaaGraphScale::GetValues(int first, int count, double* out) const {
    for (int i = 0; i < count; ++i)
        out[i] = GetValue(first + i);
}

// Both ends belong to the range, whichever way it runs; NaN is in no range.
bool CaaGraphScaleMinMax::Contains(double x) const {
    return m_min <= m_max ? (x >= m_min && x <= m_max) : (x >= m_max && x <= m_min);
}

void CaaGraphScaleMinMax::MakeAscending() {
    if (m_min > m_max)
        std::swap(m_min, m_max);
}

// x is a signed width whose direction this range takes on. A zero on either side leaves the bounds
// as they are.
void CaaGraphScaleMinMax::FixDirection(double x) {
    if ((m_max - m_min) * x < 0)
        std::swap(m_min, m_max);
}

// Each bound is clamped by itself, so a range wholly outside collapses onto the nearer end: 200 to
// 300 clamped into 0 to 100 becomes 100 to 100. ClampFollow relies on that.
void CaaGraphScaleMinMax::ClampInto(const CaaGraphScaleMinMax& other) {
    double lo = std::min(other.m_min, other.m_max);
    double hi = std::max(other.m_min, other.m_max);
    auto clamp = [&](double& v) {
        if (v < lo)
            v = lo;
        if (v > hi)
            v = hi;
    };
    clamp(m_min);
    clamp(m_max);
}

void CaaGraphScaleMinMax::ClampFollow(const CaaGraphScaleMinMax& other) {
    ClampInto(other);
    // Zero width here usually means there was no overlap, so the whole of the other range is taken
    // rather than a single point.
    if (m_min == m_max)
        *this = other;
    else
        FixDirection(other.m_max - other.m_min);
}

// Grows to cover the other range but keeps this range's own direction; ExtendFollow then takes the
// other's direction.
void CaaGraphScaleMinMax::Extend(const CaaGraphScaleMinMax& other) {
    double lo = std::min(other.m_min, other.m_max);
    double hi = std::max(other.m_min, other.m_max);
    if (m_min <= m_max) {
        m_min = std::min(m_min, lo);
        m_max = std::max(m_max, hi);
    } else {
        m_max = std::min(m_max, lo);
        m_min = std::max(m_min, hi);
    }
}

void CaaGraphScaleMinMax::ExtendFollow(const CaaGraphScaleMinMax& other) {
    Extend(other);
    FixDirection(other.m_max - other.m_min);
}

// Linear mapping between the ranges, in either direction: 25 in 0 to 100 lands on 2.5 in 0 to 10.
// Missing values pass through unmapped, and a source of no width maps to the lower-index bound
// m_min instead of dividing by zero.
double CaaGraphScaleMinMax::MapFrom(double x, const CaaGraphScaleMinMax& source) const {
    if (IsMissing(x))
        return x;
    double w = source.m_max - source.m_min;
    if (w == 0.0)
        return m_min;
    return m_min + (x - source.m_min) * (m_max - m_min) / w;
}

// Stretches both bounds about a, which stays put, so that the value c moves to b. With a = 0, b =
// 50 and c = 25 every bound doubles.
bool CaaGraphScaleMinMax::ScaleAbout(double a, double b, double c) {
    if (b - a == 0.0 || c - a == 0.0)
        return false;
    auto move = [&](double& v) {
        double r = a + (v - a) * (b - a) / (c - a);
        // Written as a negated comparison so that NaN is refused along with infinity.
        if (!(std::fabs(r) <= DBL_MAX))
            return false;
        v = r;
        return true;
    };
    // The upper bound may already have moved when the lower one is refused, so callers should work
    // on a copy, as Zoom does.
    return move(m_max) && move(m_min);
}

double CaaGraphScaleMinMax::GetTolerance() const {
    return std::max(std::fabs(m_max) / 10000.0, std::fabs(m_min) / 10000.0);
}

// The power of 1000 that makes both ends and the width fit the label. The width is passed as
// negative to reserve a place for a sign. For 0 to 1234567 with width 9 and one decimal, the ends
// fit but the width is one digit over; 1 is raised to 3 and the factor is 1000.
double CaaGraphScaleMinMax::GetFactor(int figureWidth, int decimals) const {
    int d1 = DigitsBeyond(m_min, figureWidth, decimals);
    int d2 = DigitsBeyond(m_max, figureWidth, decimals);
    int d3 = DigitsBeyond(-std::fabs(m_max - m_min), figureWidth, decimals);
    int d = std::max({d1, d2, d3});
    if (d <= 0)
        return 1.0;
    if (d % 3 != 0)
        d += 3 - d % 3;
    return Pow10(d);
}

// Widens a range narrower than one unit of the last decimal, keeping its direction; the result is
// true whether or not it was widened. At one decimal, 5 to 5 becomes 4.9 to 5.1. An end at zero
// stays at zero if the other end is not, so 0 to 0.01 becomes 0 to 0.1.
bool CaaGraphScaleMinMax::EnsureMinimumWidth(int decimals) {
    double lo = std::min(m_min, m_max);
    double hi = std::max(m_min, m_max);
    double d = Pow10(-decimals);
    if (GraphRoundDecimals(hi - lo, 6, 0) < d) {
        if (lo != 0 && hi != 0) {
            hi = lo + d;
            lo = lo - d;
        } else if (lo != 0) {
            lo = -d;
        } else if (hi == 0) {
            lo = -d;
            hi = d;
        } else {
            hi = d;
        }
    }
    // The direction must be read from the members before they are overwritten, as lo and hi no
    // longer carry it.
    bool descending = m_max < m_min;
    m_min = descending ? hi : lo;
    m_max = descending ? lo : hi;
    return true;
}

// Shifts a range that starts below zero up to zero and keeps its width: -5 to 20 becomes 0 to 25.
// The result is ascending, so turning a descending range round also counts as a change.
bool CaaGraphScaleMinMax::FitNonNegative(int decimals) {
    CaaGraphScaleMinMax p = *this;
    p.EnsureMinimumWidth(decimals);
    p.MakeAscending();
    if (p.m_min < 0)
        p = CaaGraphScaleMinMax(0.0, p.m_max - p.m_min);
    if (p == *this)
        return false;
    *this = p;
    return true;
}

// Leaves a range that already holds the other one untouched; otherwise grows it to rounded ends. 0
// to 100 fitted around 0 to 137 becomes 0 to 140.
bool CaaGraphScaleMinMax::FitAround(const CaaGraphScaleMinMax& other, int decimals) {
    if (Contains(other.m_min) && Contains(other.m_max))
        return false;
    CaaGraphScaleMinMax p = *this;
    p.MakeAscending();
    p.Extend(other);
    p.EnsureMinimumWidth(decimals);
    double w = p.m_max - p.m_min;
    RoundUpNice(p.m_max, w);
    RoundDownNice(p.m_min, w);
    if (m_min < 0 && m_max > 0) {
        // Keep zero where it was in proportion, so a bipolar signal stays centred alike.
        double e = m_max * p.m_min / m_min;
        // Whichever end grew more in proportion decides and the other follows. -100 to 100 fitted
        // around -100 to 137 is first rounded to -100 to 140; e is 100, so the lower end is moved
        // to -140.
        if (p.m_max <= e)
            p.m_max = e;
        else
            p.m_min = m_min * p.m_max / m_max;
    }
    // The work was done on an ascending copy, so the original direction is put back here.
    if (m_max < m_min)
        std::swap(p.m_min, p.m_max);
    *this = p;
    return true;
}

// --- CaaGraphScaleFigs --------------------------------------------------------------------

CxxDynamic& CaaGraphScaleFigs::Creator() {
    return CxxDynamicCreator<CaaGraphScaleFigs>::Instance("CaaGraphScaleFigs");
}

void CaaGraphScaleFigs::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(m_count);
        ar.WriteInt32(m_labelOffset);
        ar.WriteInt32(m_ticksPerLabel);
        for (int i = 0; i < m_count; ++i)
            ar.WriteDouble(m_ticks[i]);
        return;
    }
    int count = ar.ReadInt32();
    int offset = ar.ReadInt32();
    int perLabel = ar.ReadInt32();
    // The tick array has a fixed size: a larger count can only come from a damaged file.
    if (count < 0 || count > kMaxTicks) {
        ar.SetError(CxxArchive::kErrorFormat);
        ar.Raise(CxxArchive::kErrorFormat);
        return;
    }
    // Values are read into locals and the members assigned at the end, so a refused count leaves
    // the object as it was. Slots past the count become zero.
    double ticks[kMaxTicks] = {};
    for (int i = 0; i < count; ++i)
        ticks[i] = ar.ReadDouble();
    m_count = count;
    m_labelOffset = offset;
    m_ticksPerLabel = perLabel;
    std::copy(ticks, ticks + kMaxTicks, m_ticks);
}

bool CaaGraphScaleFigs::IsLabelled(int i) const {
    // A stored document can hold zero or less here; counting it as 1 keeps the remainder defined.
    int step = m_ticksPerLabel > 0 ? m_ticksPerLabel : 1;
    int d = i - m_labelOffset;
    return d >= 0 && d % step == 0;
}

// Picks a step from the leading digits of the width, puts the first tick on a multiple of it
// inside the range and counts on from there. Ticks run in the range's direction and are in label
// units, that is, divided by the factor. 0 to 100 gives a step of 5 with a label every 20, so 21
// ticks.
void CaaGraphScaleFigs::CalcStep(const CaaGraphScaleMinMax& range, double factor) {
    double lo = GraphRoundDecimals(Round6(range.m_min / factor), 6, 0);
    double hi = GraphRoundDecimals(Round6(range.m_max / factor), 6, 0);
    double w = std::fabs(hi - lo);
    m_labelOffset = 0;
    m_ticksPerLabel = 1;
    if (w == 0.0) {
        m_count = 1;
        m_ticks[0] = lo;
        return;
    }
    // A range this narrow beside its own values gets its two ends as ticks, both labelled: for
    // 50000 to 50004, 5 is not less than the width 4.
    if (std::max(std::fabs(lo), std::fabs(hi)) / 10000.0 >= w) {
        m_count = 2;
        m_ticks[0] = lo;
        m_ticks[1] = hi;
        return;
    }
    // 10^k is the largest power of ten not above w; t holds the first three digits of w.
    int k = 0;
    double p = 1.0;
    if (w >= 1.0) {
        while (p * 10.0 <= w) {
            p *= 10.0;
            ++k;
        }
    } else {
        while (p > w) {
            p /= 10.0;
            --k;
        }
    }
    // r turns the three-digit number back into label units. A width of 0.3 gives k = -1, r = 0.001
    // and t = 300, hence ticks every 0.02 and labels every 0.1.
    double r = Pow10(k - 2);
    // Multiplying by an exact power of ten keeps 0.3 from reading as 299.99.
    double scaled = k - 2 < 0 ? w * Pow10(2 - k) : w / r;
    // A width that is not a number (a damaged document's range) takes the finest steps.
    int t = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0, 1000.0));
    // Each branch keeps the count within kMaxTicks: the densest, just under 600 in steps of 20,
    // has about thirty ticks. In each, label is s times m_ticksPerLabel, and the three must be
    // changed together.
    double s, label;
    if (t >= 600) {
        s = 50 * r;
        label = 200 * r;
        m_ticksPerLabel = 4;
    } else if (t >= 300) {
        s = 20 * r;
        label = 100 * r;
        m_ticksPerLabel = 5;
    } else if (t >= 121) {
        s = 10 * r;
        label = 50 * r;
        m_ticksPerLabel = 5;
    } else {
        s = 5 * r;
        label = 20 * r;
        m_ticksPerLabel = 4;
    }
    bool ascending = lo <= hi;
    // Six figures clean the sums of their last bits; on a narrow range far from zero
    // (100000 to 100011 in steps of 0.5) they would pull ticks onto each other, so a
    // rounding that moves a tick by a visible part of the step is not taken.
    auto clean = [&](double v) {
        double r = Round6(v);
        return std::fabs(r - v) <= s * 1e-6 ? r : v;
    };
    // The first multiple of step met when going from lo into the range; a lo that is itself a
    // multiple is used unrounded.
    auto first = [&](double step) {
        double q = lo / step;
        if (q == std::floor(q))
            return lo;
        return clean((ascending ? CeilTolerant(q) : FloorTolerant(q)) * step);
    };
    double f = first(s);
    double firstLabel = first(label);
    // For 3 to 103 the first tick is 5 and the first label 20, so the offset is 3: tick 3 carries
    // the first label.
    m_labelOffset = static_cast<int>(FloorTolerant(std::fabs(firstLabel - f) / s));
    // A sliver of the step absorbs the last bit of rounding in the sum.
    double slack = s * 1e-9;
    m_count = 0;
    for (int i = 0; i < kMaxTicks; ++i) {
        // Each tick is computed from the first one, not from its neighbour, so rounding errors do
        // not build up along the axis.
        double tick = clean(ascending ? f + i * s : f - i * s);
        if (ascending ? tick > hi + slack : tick < hi - slack)
            break;
        m_ticks[m_count++] = tick;
    }
}

// --- CaaGraphScale ------------------------------------------------------------------------

CxxDynamic& CaaGraphScale::Creator() {
    return CxxDynamicCreator<CaaGraphScale>::Instance("CaaGraphScale");
}

// There are no ticks until the first Recalc, which the constructor leaves to its callers.
CaaGraphScale::CaaGraphScale()
    : m_full(0, 100), m_range2(0, 100), m_range3(0, 100), m_visible(0, 100), m_display(0, 100) {}

// Ticks and factor are stored beside the ranges, so a scale that was read back shows them without
// a Recalc. The order is the stored format.
void CaaGraphScale::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_figs.Serialize(ar);
    if (ar.IsStoring())
        ar.WriteDouble(m_factor);
    else
        m_factor = ar.ReadDouble();
    m_full.Serialize(ar);
    m_range2.Serialize(ar);
    m_range3.Serialize(ar);
    m_visible.Serialize(ar);
    m_display.Serialize(ar);
}

// The display range is the visible one made ascending, while the ticks follow the visible range's
// own direction. CalcFactor must come before CalcStep, which divides by its result.
void CaaGraphScale::Recalc() {
    m_display = m_visible;
    m_display.MakeAscending();
    CalcFactor();
    m_figs.CalcStep(m_visible, m_factor);
}

void CaaGraphScale::CalcFactor() {
    // Using the full range, not the visible one, keeps the label unit steady while the user pans
    // and zooms.
    m_factor = m_full.GetFactor(GetFigureWidth(), GetDecimals());
}

// Empty for a factor of 1, so that an undivided axis has no caption. Other powers pass their
// exponent to the text as one integer, 6 for a factor of 1000000.
void CaaGraphScale::GetFactorCaption(CxxTString& text) const {
    text.clear();
    if (std::fabs(m_factor - 1.0) < 0.1)
        return;
    if (std::fabs(m_factor - 1000.0) < 0.1) {
        text.LoadResourceText(IDS_GRAPH_FACTOR_1000);
    } else if (std::fabs(m_factor - 0.001) < 0.0005) {
        text.LoadResourceText(IDS_GRAPH_FACTOR_MILLI);
    } else {
        CxxTString format;
        format.LoadResourceText(IDS_GRAPH_FACTOR_POWER);
        text.Format(format.c_str(), static_cast<int>(std::log10(m_factor)));
    }
}

void CaaGraphScale::FormatValue(CxxTString& text, double value) const {
    if (std::fabs(value) < 1.0)
        GraphFormatG(text, value);
    else
        GraphFormatFigures(text, value, 6);
}

bool CaaGraphScale::EnsureMinimumWidth(CaaGraphScaleMinMax& range) const {
    range.EnsureMinimumWidth(GetDecimals());
    return true;
}

// Rounds the ends of an ascending full range outward (mode 4 down, 3 up) and grows the other
// ranges around the result where they do not hold it already. The full range itself is not
// changed.
void CaaGraphScale::FitToFullRange() {
    int decimals = GetDecimals();
    CaaGraphScaleMinMax full = m_full;
    full.m_min = GraphRoundDecimals(full.m_min, decimals, 4);
    full.m_max = GraphRoundDecimals(full.m_max, decimals, 3);
    m_range2.FitAround(full, decimals);
    m_range3.FitAround(full, decimals);
    m_visible.FitAround(full, decimals);
    Recalc();
}

void CaaGraphScale::ResetVisible() {
    CaaGraphScaleMinMax p = m_full;
    EnsureMinimumWidth(p);
    SetVisibleRange(p);
}

// Keeps range 2 inside the full range and range 3 inside range 2, in that order, since range 3 is
// clamped to the new range 2. A visible range equal to one of them moves with it; if it equalled
// both, range 2 wins by being assigned last.
void CaaGraphScale::SetFullRange(const CaaGraphScaleMinMax& p) {
    bool thirdWasVisible = m_range3 == m_visible;
    bool secondWasVisible = m_range2 == m_visible;
    m_full = p;
    m_range2.ClampFollow(m_full);
    m_range3.ClampFollow(m_range2);
    if (thirdWasVisible)
        m_visible = m_range3;
    if (secondWasVisible)
        m_visible = m_range2;
    Recalc();
}

void CaaGraphScale::SetRange2(const CaaGraphScaleMinMax& p) {
    bool secondWasVisible = m_range2 == m_visible;
    m_range2 = p;
    m_range3.ClampFollow(m_range2);
    // Unless range 2 was on show, the visible range becomes range 3, even if it matched neither
    // before.
    m_visible = secondWasVisible ? m_range2 : m_range3;
    Recalc();
}

void CaaGraphScale::SetRange3(const CaaGraphScaleMinMax& p) {
    bool secondWasVisible = m_range2 == m_visible;
    m_range3 = p;
    m_range3.ClampFollow(m_range2);
    m_visible = secondWasVisible ? m_range2 : m_range3;
    Recalc();
}

// A visible range tied to range 3 takes range 3 along and widens range 2 to hold it; one tied to
// range 2 sets range 2 and clamps range 3 into it. If tied to both, all three end up equal. The
// full range is not consulted, so the view may reach beyond it.
void CaaGraphScale::SetVisibleRange(const CaaGraphScaleMinMax& p) {
    bool thirdWasVisible = m_range3 == m_visible;
    bool secondWasVisible = m_range2 == m_visible;
    m_visible = p;
    if (thirdWasVisible) {
        m_range3 = p;
        m_range2.ExtendFollow(m_range3);
    }
    if (secondWasVisible) {
        m_range2 = m_visible;
        m_range3.ClampFollow(m_range2);
    }
    Recalc();
}

// Shifts the view so that a sits where b was: Pan(30, 10) moves 0 to 100 on to 20 to 120. Equal
// points change nothing and return false.
bool CaaGraphScale::Pan(double a, double b) {
    if (a == b)
        return false;
    CaaGraphScaleMinMax p = m_visible;
    double width = p.m_max - p.m_min;
    p.m_min += a - b;
    p.m_max = p.m_min + width;
    EnsureMinimumWidth(p);
    SetVisibleRange(p);
    return true;
}

// Stretches the view about a so that b sits where c was. The copy is needed because a refused
// ScaleAbout may leave one bound moved.
bool CaaGraphScale::Zoom(double a, double b, double c) {
    if (b == c)
        return false;
    CaaGraphScaleMinMax p = m_visible;
    if (!p.ScaleAbout(a, b, c))
        return false;
    EnsureMinimumWidth(p);
    SetVisibleRange(p);
    return true;
}
