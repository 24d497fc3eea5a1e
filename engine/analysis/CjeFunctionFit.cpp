// The fits of a function to a channel's data: least squares for the straight line, the
// power law and the exponential, and the sinusoid, whose first guess comes from the
// Fourier transform of the driver layer (which is why the fits live here and not with the
// function itself).
#include "engine/analysis/CjeFunctionFit.h"

#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeFunction.h"
#include "engine/document/channels/CjeScaleFigs.h"
#include "core/CxxSentinel.h"
#include "engine/driver/CjdDFT.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The bisection of the sine frequency ends long before this; the bound only guards
// against a bracket that stops shrinking in the last bits.
constexpr int kMaxRefineRounds = 100;

bool IsPresent(double v) {
    return !IsMissing(v) && !std::isnan(v);
}

bool Inside(const CjeMinMaxReal& range, double v) {
    return v >= std::min(range.min, range.max) && v <= std::max(range.min, range.max);
}

// An item whose x and y are both present and inside the working ranges.
bool IsFitPoint(const CjeFunction& f, int item, double& x, double& y) {
    x = f.xChannel->GetValue(item);
    y = f.yChannel->GetValue(item);
    return IsPresent(x) && IsPresent(y) && Inside(f.xRange, x) && Inside(f.yRange, y);
}

struct Point {
    double u;
    double v;
};

// The straight line through the points by least squares. The sums are taken about the
// means (refined once), so that x values far from 0 keep their digits: the one-pass sums
// lose the slope entirely for x near 1e9. False with no point or when every u is the same.
bool LeastSquares(const std::vector<Point>& points, double& slope, double& intercept) {
    if (points.empty())
        return false;
    const Point& first = points.front();
    const double n = static_cast<double>(points.size());
    double su = 0;
    double sv = 0;
    bool spread = false;
    for (const Point& p : points) {
        spread = spread || p.u != first.u;
        su += p.u - first.u;
        sv += p.v - first.v;
    }
    if (!spread)
        return false;
    double mu = first.u + su / n;
    double mv = first.v + sv / n;
    su = 0;
    sv = 0;
    for (const Point& p : points) {
        su += p.u - mu;
        sv += p.v - mv;
    }
    mu += su / n;
    mv += sv / n;
    double suu = 0;
    double suv = 0;
    for (const Point& p : points) {
        const double du = p.u - mu;
        suu += du * du;
        suv += du * (p.v - mv);
    }
    if (!(suu > 0))
        return false;
    slope = suv / suu;
    intercept = mv - slope * mu;
    return std::isfinite(slope) && std::isfinite(intercept);
}

void FitLeastSquares(CjeFunction& f) {
    double slope = 0;
    double intercept = 0;
    if (!CjeLinearisedFit(f, slope, intercept)) {
        f.a = 1;
        f.b = f.functionKind == 0 ? 0 : 1;
        f.c = 0;
        f.x0 = 0;
        return;
    }
    if (f.functionKind == 0) {
        f.a = slope;
        f.b = 0;
        f.c = intercept;
    } else {
        const double scale = std::exp(intercept);
        f.a = std::isfinite(scale) ? scale : 1;
        f.b = slope;
    }
    f.a = CjeRoundTo6(f.a);
    f.b = CjeRoundTo6(f.b);
    f.c = CjeRoundTo6(f.c);
}

bool ProjectAndMeasure(const CjeFunction& f, CjeSineParameters& p) {
    if (!f.EstimateSine(p))
        return false;
    f.SineResidual(p);
    return true;
}

bool SameToSixFigures(double a, double b) {
    return std::fabs(RoundNearestFigures(a, 6) - RoundNearestFigures(b, 6)) < 0.0000001;
}

} // namespace

bool CjeLinearisedFit(const CjeFunction& f, double& slope, double& intercept) {
    if (!f.xChannel || !f.yChannel || (f.functionKind != 0 && f.functionKind != 4 && f.functionKind != 8))
        return false;
    std::vector<Point> points;
    const int end = f.xChannel->GetItemCount();
    points.reserve(static_cast<std::size_t>(std::max(end, 0)));
    const CjeValueReader xs(f.xChannel);
    const CjeValueReader ys(f.yChannel);
    const double xLow = std::min(f.xRange.min, f.xRange.max);
    const double xHigh = std::max(f.xRange.min, f.xRange.max);
    const double yLow = std::min(f.yRange.min, f.yRange.max);
    const double yHigh = std::max(f.yRange.min, f.yRange.max);
    for (int i = f.xChannel->GetFirstItem(); i < end; ++i) {
        // The test of IsFitPoint, with the ranges' bounds taken once.
        const double x = xs(i);
        const double y = ys(i);
        if (!(IsPresent(x) && IsPresent(y) && x >= xLow && x <= xHigh && y >= yLow && y <= yHigh))
            continue;
        const double u = x - f.x0;
        if (f.functionKind == 0)
            points.push_back({u, y});
        else if (f.functionKind == 8 && y > f.c)
            points.push_back({u, std::log(y - f.c)});
        else if (f.functionKind == 4 && u > 0 && y > f.c)
            points.push_back({std::log(u), std::log(y - f.c)});
    }
    return LeastSquares(points, slope, intercept);
}

void CjeFunction::Fit() {
    PrepareRanges();
    switch (functionKind) {
    case 0:
    case 4:
    case 8:
        FitLeastSquares(*this);
        break;
    case 9:
        FitSine();
        return;
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
        a = 1;
        b = 1;
        c = 0;
        x0 = 0;
        break;
    default:
        // No formula to fit: the coefficients stay as the user left them.
        return;
    }
    WriteTexts();
}

bool CjeFunction::RefineFrequency(CjeSineParameters& low, CjeSineParameters& peak,
                                  CjeSineParameters& high) const {
    if (!ProjectAndMeasure(*this, low) || !ProjectAndMeasure(*this, peak) || !ProjectAndMeasure(*this, high))
        return false;
    for (int round = 0; round < kMaxRefineRounds; ++round) {
        const double width = std::fabs(high.omega - low.omega);
        CjeSineParameters m;
        m.omega = (low.omega + peak.omega) / 2;
        if (!ProjectAndMeasure(*this, m))
            return false;
        if (m.residual < peak.residual) {
            high = peak;
            peak = m;
        } else {
            low = m;
        }
        m.omega = (peak.omega + high.omega) / 2;
        if (!ProjectAndMeasure(*this, m))
            return false;
        if (m.residual < peak.residual) {
            low = peak;
            peak = m;
        } else {
            high = m;
        }
        // The peak only ever moves to a smaller residual, so stopping early keeps the best.
        if (SameToSixFigures(low.omega, high.omega) || !(std::fabs(high.omega - low.omega) < width))
            break;
    }
    return true;
}

void CjeFunction::FitSine() {
    a = 10;
    b = 0.1;
    c = 0;
    x0 = 0;
    WriteTexts();
    if (!dynamic_cast<CjeChannelReal*>(xChannel) || !dynamic_cast<CjeChannelReal*>(yChannel))
        return;

    // The stretch: from the first to the last item that is a usable point.
    const int end = xChannel->GetItemCount();
    double x;
    double y;
    int first = xChannel->GetFirstItem();
    while (first < end && !IsFitPoint(*this, first, x, y))
        ++first;
    if (first >= end)
        return;
    int last = end - 1;
    while (last > first && !IsFitPoint(*this, last, x, y))
        --last;
    std::vector<double> xs;
    std::vector<double> ys;
    xs.reserve(static_cast<std::size_t>(last - first + 1));
    ys.reserve(static_cast<std::size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) {
        xs.push_back(xChannel->GetValue(i));
        ys.push_back(yChannel->GetValue(i));
    }
    const auto n = static_cast<std::int32_t>(xs.size());
    double delta = 0;
    if (!CjdDFT::EvenSpacing(0, n, xs, delta) || delta == 0 || !std::isfinite(delta))
        return;

    CjdDFT dft;
    double amplitude;
    double phase;
    double frequency;
    double mean;
    double lower;
    double upper;
    if (!dft.EstimateSine(0, n, ys, amplitude, phase, frequency, mean, lower, upper))
        return;
    const double perSample = kTwoPi / delta;
    CjeSineParameters low;
    CjeSineParameters peak;
    CjeSineParameters high;
    low.omega = lower * perSample;
    peak.omega = frequency * perSample;
    high.omega = upper * perSample;
    if (!RefineFrequency(low, peak, high))
        return;

    // c + A cos(wx) + B sin(wx) written as c + R cos(wx + phi). The amplitude is taken as
    // the length of (A, B) and the angle from atan2 for every A: taking phi as 0 when A is
    // 0 would give a pure sine an amplitude of 0.
    const double phi = std::atan2(-peak.b, peak.a);
    a = std::hypot(peak.a, peak.b);
    b = peak.omega / kTwoPi;
    c = peak.c;
    x0 = b != 0 ? -(phi + std::numbers::pi / 2) / (kTwoPi * b) : 0;
    if (std::fabs(c) < 0.0001)
        c = 0;
    if (std::fabs(x0) < 0.0001)
        x0 = 0;
    WriteTexts();
}
