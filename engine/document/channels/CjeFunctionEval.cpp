// The value formulae of the function kinds and what the fit tools compute with them.
#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeFunction.h"
#include "core/CxxSentinel.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps a function kind and its coefficients to a plain function pointer, and uses the same input
// rules to fill a channel with a curve and to estimate a sinusoid. Inputs that are marks or NaN,
// and results that are not finite, become the missing mark, so callers need no error path. The
// sinusoid work walks both channels inside xRange and yRange, so those must be set first. The spin
// steps at the end all rest on one decimal exponent.
constexpr double kTwoPi = 6.283185307179586;
// Beyond this the sine of a double angle loses its digits; the angle is folded first.
constexpr double kFoldAngle = 263;

// fmod keeps the sign and leaves less than one turn: 300 loses 47 turns and becomes about 4.69. An
// infinite angle turns into NaN here, which Checked later makes a missing value.
double Fold(double angle) {
    return std::fabs(angle) >= kFoldAngle ? std::fmod(angle, kTwoPi) : angle;
}

bool IsInput(double x) {
    return !IsMissing(x) && !std::isnan(x);
}

// Results that are no number are no value either.
double Checked(double v) {
    return std::isfinite(v) ? v : kMissingValue;
}

double Linear(const CjeFunction& f, double x) {
    return Checked(f.a * (x - f.x0) + f.c);
}

double Square(const CjeFunction& f, double x) {
    const double u = x - f.x0;
    return Checked(f.a * u * u);
}

double Inverse(const CjeFunction& f, double x) {
    const double u = x - f.x0;
    return u == 0 ? kMissingValue : Checked(f.a / u);
}

double InverseSquare(const CjeFunction& f, double x) {
    const double u = x - f.x0;
    return u == 0 ? kMissingValue : Checked(f.a / (u * u));
}

double Power(const CjeFunction& f, double x) {
    const double u = x - f.x0;
    // pow(0, 0) would give 1, so a zero exponent at x0 has to be refused explicitly.
    if (u == 0 && f.b <= 0)
        return kMissingValue;
    // A negative base has a real power only for whole exponents: u = -2 works with b = 3 but not
    // with b = 0.5.
    if (u < 0 && f.b != std::floor(f.b))
        return kMissingValue;
    return Checked(f.a * std::pow(u, f.b) + f.c);
}

double Sine(const CjeFunction& f, double x) {
    return Checked(f.a * std::sin(Fold(f.b * (x - f.x0))) + f.c);
}

double Cosine(const CjeFunction& f, double x) {
    return Checked(f.a * std::cos(Fold(f.b * (x - f.x0))) + f.c);
}

double Logarithm(const CjeFunction& f, double x) {
    // Only the product must be positive, so a negative b draws the branch left of x0: b = -2 and x
    // - x0 = -3 take the logarithm of 6.
    const double bu = f.b * (x - f.x0);
    return bu <= 0 ? kMissingValue : Checked(f.a * std::log(bu) + f.c);
}

double Exponential(const CjeFunction& f, double x) {
    const double e = std::exp(f.b * (x - f.x0));
    return std::isinf(e) ? kMissingValue : Checked(f.a * e + f.c);
}

// Here b counts cycles per unit of x, so b = 0.5 repeats every 2 units; in Sine it is an angle per
// unit.
double SineOfCycles(const CjeFunction& f, double x) {
    return Checked(f.a * std::sin(Fold(kTwoPi * f.b * (x - f.x0))) + f.c);
}

double Nothing(const CjeFunction&, double) {
    return kMissingValue;
}

template <double (*Formula)(const CjeFunction&, double)>
double Guarded(const CjeFunction& f, double x) {
    return IsInput(x) ? Formula(f, x) : kMissingValue;
}

bool Inside(const CjeMinMaxReal& range, double v) {
    const double lo = std::min(range.min, range.max);
    const double hi = std::max(range.min, range.max);
    return v >= lo && v <= hi;
}

// The points the sinusoidal estimate works on, handed on as (theta, y).
template <class Visit>
void ForEachSinePoint(const CjeFunction& f, double omega, Visit visit) {
    if (!f.xChannel || !f.yChannel)
        return;
    // Both channels are read at the same item number, and wholeRange is not consulted: the two
    // ranges always limit the estimate.
    for (int i = f.xChannel->GetFirstItem(); i < f.xChannel->GetItemCount(); ++i) {
        const double x = f.xChannel->GetValue(i);
        const double y = f.yChannel->GetValue(i);
        if (!IsInput(x) || !IsInput(y) || !Inside(f.xRange, x) || !Inside(f.yRange, y))
            continue;
        visit(Fold(omega * x), y);
    }
}

double StepOfChannel(CjeChannel* channel) {
    if (!channel)
        return 1;
    const CjeMinMaxReal& shown = channel->GetScale().GetShownRange();
    const double width = std::fabs(shown.max - shown.min);
    // The logarithm of a zero width has no finite exponent to convert to int. Otherwise a width of
    // 250 has exponent 2 and gives a step of 1.
    if (width == 0 || !std::isfinite(width))
        return 1;
    return std::pow(10.0, CjeFunction::DecimalExponent(width) - 2);
}

} // namespace

CjeFunction::Evaluator CjeFunction::GetFunction() const {
    switch (functionKind) {
    case 0:
        return &Guarded<Linear>;
    case 1:
        return &Guarded<Square>;
    case 2:
        return &Guarded<Inverse>;
    case 3:
        return &Guarded<InverseSquare>;
    case 4:
        return &Guarded<Power>;
    case 5:
        return &Guarded<Sine>;
    case 6:
        return &Guarded<Cosine>;
    case 7:
        return &Guarded<Logarithm>;
    case 8:
        return &Guarded<Exponential>;
    case 9:
        return &Guarded<SineOfCycles>;
    default:
        return &Nothing;
    }
}

void CjeFunction::FillChannel(CjeChannel* target) const {
    if (!target || !xChannel)
        return;
    const Evaluator value = GetFunction();
    const double width = std::fabs(xRange.max - xRange.min);
    // A range of no width counts as no limit, so the curve then covers every item.
    const bool limited = !wholeRange && width > 0;
    const int end = xChannel->GetItemCount();
    for (int i = 0; i < end; ++i) {
        const double x = xChannel->GetValue(i);
        const bool outside = !IsInput(x) || (limited && !Inside(xRange, x));
        target->SetValue(i, outside ? kMissingValue : value(*this, x));
        target->AddItemAlways(i);
    }
    // The curve's values are the channel's data from now on, kept through recalculations.
    if (end > 0)
        target->SetUsesStoredValues(true);
}

bool CjeFunction::EstimateSine(CjeSineParameters& p) const {
    int n = 0;
    double sy = 0;
    double sc = 0;
    double ss = 0;
    ForEachSinePoint(*this, p.omega, [&](double theta, double y) {
        ++n;
        sy += y;
        sc += y * std::cos(theta);
        ss += y * std::sin(theta);
    });
    if (n == 0)
        return false;
    // These averages equal the least squares answer when the points spread evenly over whole
    // periods. For y = 3 cos(theta) the cosine sum is then 3n / 2, so a comes out as 3.
    p.c = sy / n;
    p.a = 2 * sc / n;
    p.b = 2 * ss / n;
    return true;
}

// Needs omega, a, b and c filled in already. With no usable points the residual is 0, which says
// nothing about the fit.
void CjeFunction::SineResidual(CjeSineParameters& p) const {
    double sum = 0;
    ForEachSinePoint(*this, p.omega, [&](double theta, double y) {
        const double r = p.a * std::cos(theta) + p.b * std::sin(theta) + p.c - y;
        sum += r * r;
    });
    p.residual = sum;
}

// Values a hair below a power of ten count as reaching it: 999.999 gives 3, while 999 gives 2.
// Callers must keep out zero and non-finite values.
int CjeFunction::DecimalExponent(double v) {
    const double e = std::log10(std::fabs(v));
    const double up = std::ceil(e);
    return static_cast<int>(up - e < 0.00001 ? up : std::floor(e));
}

double CjeFunction::YStep() const {
    return StepOfChannel(yChannel);
}

double CjeFunction::XStep() const {
    return StepOfChannel(xChannel);
}

// Steps the second significant figure, but never by less than 0.1: 2500 steps by 100, 0.05 by 0.1.
double CjeFunction::CoarseStep(double v) {
    if (v == 0 || !std::isfinite(v))
        return 0.1;
    return std::max(std::pow(10.0, DecimalExponent(v) - 1), 0.1);
}

double CjeFunction::FineStep(double v) {
    if (v == 0 || !std::isfinite(v))
        return 0.001;
    return std::max(std::pow(10.0, DecimalExponent(v) - 1), 0.001);
}
