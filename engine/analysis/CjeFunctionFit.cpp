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
#include <cstring>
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

// Whether a point is present and inside the bounds, tested without a branch; a NaN fails
// the bounds.
inline bool PointInside(double u, double v, double xLow, double xHigh, double yLow, double yHigh) {
    return (!IsMissing(u) & !IsMissing(v) & (u >= xLow) & (u <= xHigh) & (v >= yLow) & (v <= yHigh)) != 0;
}

// Two doubles worked on at once, as every x86-64 processor can.
using Pair = double __attribute__((vector_size(16)));
using PairMask = long long __attribute__((vector_size(16)));

// Whether every (x, y) of the run is present and inside the bounds, tested two at a time
// with no branch; a NaN fails the bounds.
bool AllInside(const double* x, const double* y, int count, double xLow, double xHigh, double yLow,
               double yHigh) {
    const Pair none{};
    const Pair xl = none + xLow;
    const Pair xh = none + xHigh;
    const Pair yl = none + yLow;
    const Pair yh = none + yHigh;
    const Pair missing = none + kMissingValue;
    const Pair failed = none + kFailedValue;
    PairMask ok = ~PairMask{};
    int k = 0;
    for (; k + 2 <= count; k += 2) {
        Pair a;
        Pair b;
        std::memcpy(&a, x + k, sizeof a);
        std::memcpy(&b, y + k, sizeof b);
        ok &= (a >= xl) & (a <= xh) & (b >= yl) & (b <= yh) & (a != missing) & (a != failed) &
              (b != missing) & (b != failed);
    }
    bool all = (ok[0] & ok[1]) != 0;
    for (; k < count; ++k)
        all = all && PointInside(x[k], y[k], xLow, xHigh, yLow, yHigh);
    return all;
}

class LeastSquaresSums {
public:
    // The points taken about their own means at a time.
    static constexpr int kBlock = 512;

    void Add(double u, double v) {
        m_u[m_blockCount] = u;
        m_v[m_blockCount] = v;
        if (++m_blockCount == kBlock)
            Flush();
    }
    // The points (x - x0, y) of two stores from begin to end whose x and y are present and
    // inside the bounds. A run of a block's length that is wholly inside (the common case)
    // is summed where it lies; another has its points gathered, each slot written and the
    // count moved by the test, with no branch per point.
    void AddInside(const double* x, const double* y, int begin, int end, double x0, double xLow, double xHigh,
                   double yLow, double yHigh) {
        for (int i = begin; i < end;) {
            const int count = std::min(kBlock, end - i);
            if (AllInside(x + i, y + i, count, xLow, xHigh, yLow, yHigh)) {
                Flush();
                Merge(x + i, y + i, count, x0);
                i += count;
                continue;
            }
            int n = m_blockCount;
            for (const int stop = i + count; i < stop; ++i) {
                const double u = x[i];
                const double v = y[i];
                m_u[n] = u - x0;
                m_v[n] = v;
                n += PointInside(u, v, xLow, xHigh, yLow, yHigh);
                if (n == kBlock) {
                    m_blockCount = n;
                    Flush();
                    n = 0;
                }
            }
            m_blockCount = n;
        }
    }
    // False with no point or when every u is the same.
    bool Line(double& slope, double& intercept) {
        Flush();
        if (m_count == 0 || !m_spread || !(m_suu > 0))
            return false;
        slope = m_suv / m_suu;
        intercept = m_mv - slope * m_mu;
        return std::isfinite(slope) && std::isfinite(intercept);
    }

private:
    // The gathered points into the sums.
    void Flush() {
        const int m = m_blockCount;
        m_blockCount = 0;
        Merge(m_u, m_v, m, 0);
    }

    // m points (u[i] - shift, v[i]) into the sums.
    void Merge(const double* u, const double* v, int m, double shift) {
        if (m == 0)
            return;
        if (m_count == 0)
            m_firstU = u[0] - shift;
        // Four sums of every kind, one a lane, added in one fixed order at the end.
        constexpr int kWays = 4;
        const int whole = m - m % kWays;
        double su[kWays] = {};
        double sv[kWays] = {};
        for (int i = 0; i < whole; i += kWays)
#pragma GCC unroll 4
            for (int j = 0; j < kWays; ++j) {
                su[j] += u[i + j] - shift;
                sv[j] += v[i + j];
            }
        double sumU = (su[0] + su[1]) + (su[2] + su[3]);
        double sumV = (sv[0] + sv[1]) + (sv[2] + sv[3]);
        for (int i = whole; i < m; ++i) {
            sumU += u[i] - shift;
            sumV += v[i];
        }
        const double mu = sumU / m;
        const double mv = sumV / m;
        double du[kWays] = {};
        double dv[kWays] = {};
        double uu[kWays] = {};
        double uv[kWays] = {};
        bool apart[kWays] = {};
        for (int i = 0; i < whole; i += kWays)
#pragma GCC unroll 4
            for (int j = 0; j < kWays; ++j) {
                const double uj = u[i + j] - shift;
                const double a = uj - mu;
                const double b = v[i + j] - mv;
                du[j] += a;
                dv[j] += b;
                uu[j] += a * a;
                uv[j] += a * b;
                apart[j] = apart[j] | (uj != m_firstU);
            }
        double sumDu = (du[0] + du[1]) + (du[2] + du[3]);
        double sumDv = (dv[0] + dv[1]) + (dv[2] + dv[3]);
        double suu = (uu[0] + uu[1]) + (uu[2] + uu[3]);
        double suv = (uv[0] + uv[1]) + (uv[2] + uv[3]);
        bool spread = apart[0] | apart[1] | apart[2] | apart[3];
        for (int i = whole; i < m; ++i) {
            const double ui = u[i] - shift;
            const double a = ui - mu;
            const double b = v[i] - mv;
            sumDu += a;
            sumDv += b;
            suu += a * a;
            suv += a * b;
            spread = spread || ui != m_firstU;
        }
        m_spread = m_spread || spread;
        // The corrected two-pass sums: the block's means refined by what their rounding left.
        suu -= sumDu * sumDu / m;
        suv -= sumDu * sumDv / m;
        const double blockU = mu + sumDu / m;
        const double blockV = mv + sumDv / m;
        const double before = static_cast<double>(m_count);
        const double total = before + m;
        const double shiftU = blockU - m_mu;
        const double shiftV = blockV - m_mv;
        const double weight = before * m / total;
        m_suu += suu + shiftU * shiftU * weight;
        m_suv += suv + shiftU * shiftV * weight;
        m_mu += shiftU * m / total;
        m_mv += shiftV * m / total;
        m_count += m;
    }

    double m_u[kBlock];
    double m_v[kBlock];
    int m_blockCount = 0;
    long long m_count = 0;
    double m_firstU = 0;
    bool m_spread = false;
    double m_mu = 0;
    double m_mv = 0;
    double m_suu = 0;
    double m_suv = 0;
};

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

// The points of the sinusoidal estimate, read once for the whole refinement: in place in
// the channels' stores when every item is a point, else copied.
struct SinePoints {
    const double* x = nullptr;
    const double* y = nullptr;
    std::size_t count = 0;
    std::vector<double> xCopy;
    std::vector<double> yCopy;
    double mean = 0;
    // The sum of the squares of y about the mean.
    double sumSquares = 0;
    double step = 0;
};

// The fit points, as the estimate of the function takes them (every item of the x channel
// inside both ranges); false without one.
bool GatherSinePoints(const CjeFunction& f, SinePoints& points) {
    if (!f.xChannel || !f.yChannel)
        return false;
    const CjeValueReader xs(f.xChannel);
    const CjeValueReader ys(f.yChannel);
    const int begin = std::max(f.xChannel->GetFirstItem(), 0);
    const int end = f.xChannel->GetItemCount();
    if (end <= begin)
        return false;
    auto isPoint = [&f](double x, double y) {
        return IsPresent(x) && IsPresent(y) && Inside(f.xRange, x) && Inside(f.yRange, y);
    };
    const auto reach = static_cast<std::size_t>(end);
    bool inPlace = xs.Store() && ys.Store() && xs.StoreSize() >= reach && ys.StoreSize() >= reach;
    for (int i = begin; i < end && inPlace; ++i)
        inPlace = isPoint(xs.Store()[i], ys.Store()[i]);
    if (inPlace) {
        points.x = xs.Store() + begin;
        points.y = ys.Store() + begin;
        points.count = static_cast<std::size_t>(end - begin);
    } else {
        for (int i = begin; i < end; ++i) {
            const double x = xs(i);
            const double y = ys(i);
            if (!isPoint(x, y))
                continue;
            points.xCopy.push_back(x);
            points.yCopy.push_back(y);
        }
        points.x = points.xCopy.data();
        points.y = points.yCopy.data();
        points.count = points.xCopy.size();
    }
    const std::size_t n = points.count;
    if (n == 0)
        return false;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += points.y[i];
    points.mean = sum / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double d = points.y[i] - points.mean;
        points.sumSquares += d * d;
    }
    points.step = n > 1 ? (points.x[n - 1] - points.x[0]) / static_cast<double>(n - 1) : 0;
    return true;
}

// Four doubles worked on at once; where the processor has no such registers the compiler
// splits them into pairs.
using Lanes = double __attribute__((vector_size(32)));
using LaneMask = long long __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;

// The four doubles from p on, which need not be aligned.
#define UPEX_LOAD_LANES(name, p)                                                                             \
    Lanes name;                                                                                              \
    std::memcpy(&name, p, sizeof name)

// The least-squares sums of the points so far, about their own means: a block of points is
// taken about its means (corrected two-pass) and merged into the whole by the pairwise
// update, so that x values far from 0 keep their digits (the one-pass sums lose the slope
// entirely for x near 1e9) while every point is read, and its logarithms taken, once. A
// block's sums are taken four ways, a point to each in turn, which keeps the additions
// from waiting on each other.
// The cosines and sines of a run of points are those of its first point turned through
// whole steps (kRun of them, the table made once per frequency), corrected for where each
// point lies off its step; a point too far off (a gap, uneven spacing) takes its own.
constexpr std::size_t kRun = 64;
constexpr double kFarOff = 1e-4;

struct StepTable {
    double angle[kRun];
    double cos[kRun];
    double sin[kRun];
};

// What the estimate and its residual need of the points: sums of y (about its mean) times
// the cosines and sines, and of the cosines and sines and their products.
struct SineSums {
    Lanes yc{};
    Lanes ys{};
    Lanes c{};
    Lanes s{};
    Lanes cc{};
    Lanes ss{};
    Lanes cs{};
};

// The run of `count` points from x and y, whose first point is its base.
__attribute__((target_clones("avx2", "default"))) void AddSineRun(const double* x, const double* y,
                                                                  std::size_t count, double omega,
                                                                  double mean, const StepTable& table,
                                                                  SineSums& sums) {
    const double base = x[0];
    // A scalar beside a vector stands for itself in every lane.
    const Lanes none{};
    const Lanes baseCos = none + std::cos(omega * base);
    const Lanes baseSin = none + std::sin(omega * base);
    const Lanes far = none + kFarOff;
    std::size_t k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        UPEX_LOAD_LANES(xs, x + k);
        UPEX_LOAD_LANES(yRaw, y + k);
        UPEX_LOAD_LANES(angle, table.angle + k);
        UPEX_LOAD_LANES(stepCos, table.cos + k);
        UPEX_LOAD_LANES(stepSin, table.sin + k);
        const Lanes ys = yRaw - mean;
        const Lanes off = omega * (xs - base) - angle;
        const Lanes onC = baseCos * stepCos - baseSin * stepSin;
        const Lanes onS = baseSin * stepCos + baseCos * stepSin;
        const Lanes off2 = off * off;
        const Lanes offC = 1 - off2 * 0.5;
        const Lanes offS = off * (1 - off2 * (1.0 / 6));
        Lanes c = onC * offC - onS * offS;
        Lanes s = onS * offC + onC * offS;
        const LaneMask out = (off > far) | (off < -far);
        if (out[0] | out[1] | out[2] | out[3]) {
            for (std::size_t j = 0; j < kLanes; ++j) {
                if (out[j]) {
                    c[j] = std::cos(omega * xs[j]);
                    s[j] = std::sin(omega * xs[j]);
                }
            }
        }
        sums.yc += ys * c;
        sums.ys += ys * s;
        sums.c += c;
        sums.s += s;
        sums.cc += c * c;
        sums.ss += s * s;
        sums.cs += c * s;
    }
    for (; k < count; ++k) {
        const double yk = y[k] - mean;
        const double c = std::cos(omega * x[k]);
        const double s = std::sin(omega * x[k]);
        sums.yc[0] += yk * c;
        sums.ys[0] += yk * s;
        sums.c[0] += c;
        sums.s[0] += s;
        sums.cc[0] += c * c;
        sums.ss[0] += s * s;
        sums.cs[0] += c * s;
    }
}

#undef UPEX_LOAD_LANES

// The least-squares a, b and c of a cos(wx) + b sin(wx) + c and their residual sum of
// squares, from the sums of one walk: the residual expanded in the sums about the mean of
// y, so that no second walk is needed.
void MeasureSine(const SinePoints& points, CjeSineParameters& p) {
    const double omega = p.omega;
    const double turn = omega * points.step;
    StepTable table;
    for (std::size_t k = 0; k < kRun; ++k) {
        table.angle[k] = static_cast<double>(k) * turn;
        table.cos[k] = std::cos(table.angle[k]);
        table.sin[k] = std::sin(table.angle[k]);
    }
    const std::size_t n = points.count;
    SineSums sums;
    for (std::size_t start = 0; start < n; start += kRun)
        AddSineRun(points.x + start, points.y + start, std::min(kRun, n - start), omega, points.mean, table,
                   sums);
    auto total = [](const Lanes& v) { return (v[0] + v[1]) + (v[2] + v[3]); };
    const double syc = total(sums.yc);
    const double sys = total(sums.ys);
    const double count = static_cast<double>(n);
    p.c = points.mean;
    // About the mean, a's and b's sums lack the mean times the sums of the cosines and sines.
    p.a = 2 * (syc + points.mean * total(sums.c)) / count;
    p.b = 2 * (sys + points.mean * total(sums.s)) / count;
    // The sum of (a cos + b sin - (y - mean))^2, the mean's own term being 0.
    p.residual = p.a * p.a * total(sums.cc) + p.b * p.b * total(sums.ss) + 2 * p.a * p.b * total(sums.cs) -
                 2 * p.a * syc - 2 * p.b * sys + points.sumSquares;
}

bool SameToSixFigures(double a, double b) {
    return std::fabs(RoundNearestFigures(a, 6) - RoundNearestFigures(b, 6)) < 0.0000001;
}

} // namespace

bool CjeLinearisedFit(const CjeFunction& f, double& slope, double& intercept) {
    if (!f.xChannel || !f.yChannel || (f.functionKind != 0 && f.functionKind != 4 && f.functionKind != 8))
        return false;
    LeastSquaresSums sums;
    const int end = f.xChannel->GetItemCount();
    const CjeValueReader xs(f.xChannel);
    const CjeValueReader ys(f.yChannel);
    const double xLow = std::min(f.xRange.min, f.xRange.max);
    const double xHigh = std::max(f.xRange.min, f.xRange.max);
    const double yLow = std::min(f.yRange.min, f.yRange.max);
    const double yHigh = std::max(f.yRange.min, f.yRange.max);
    const int begin = f.xChannel->GetFirstItem();
    // A straight line takes its points a block at a time, from two stores read in place or
    // from values asked for a block at a time, in the same blocks, so that both give the
    // same sums to the last bit.
    if (f.functionKind == 0) {
        if (xs.Store() && ys.Store() && begin >= 0 &&
            static_cast<std::size_t>(end) <= std::min(xs.StoreSize(), ys.StoreSize())) {
            sums.AddInside(xs.Store(), ys.Store(), begin, end, f.x0, xLow, xHigh, yLow, yHigh);
        } else {
            std::vector<double> x(LeastSquaresSums::kBlock);
            std::vector<double> y(LeastSquaresSums::kBlock);
            for (int i = begin; i < end; i += LeastSquaresSums::kBlock) {
                const int count = std::min(LeastSquaresSums::kBlock, end - i);
                for (int k = 0; k < count; ++k) {
                    x[static_cast<std::size_t>(k)] = xs(i + k);
                    y[static_cast<std::size_t>(k)] = ys(i + k);
                }
                sums.AddInside(x.data(), y.data(), 0, count, f.x0, xLow, xHigh, yLow, yHigh);
            }
        }
        return sums.Line(slope, intercept);
    }
    for (int i = begin; i < end; ++i) {
        // The test of IsFitPoint, with the ranges' bounds taken once.
        const double x = xs(i);
        const double y = ys(i);
        if (!(IsPresent(x) && IsPresent(y) && x >= xLow && x <= xHigh && y >= yLow && y <= yHigh))
            continue;
        const double u = x - f.x0;
        if (f.functionKind == 8 && y > f.c)
            sums.Add(u, std::log(y - f.c));
        else if (f.functionKind == 4 && u > 0 && y > f.c)
            sums.Add(std::log(u), std::log(y - f.c));
    }
    return sums.Line(slope, intercept);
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
    SinePoints points;
    if (!GatherSinePoints(*this, points))
        return false;
    MeasureSine(points, low);
    MeasureSine(points, peak);
    MeasureSine(points, high);
    for (int round = 0; round < kMaxRefineRounds; ++round) {
        const double width = std::fabs(high.omega - low.omega);
        CjeSineParameters m;
        m.omega = (low.omega + peak.omega) / 2;
        MeasureSine(points, m);
        if (m.residual < peak.residual) {
            high = peak;
            peak = m;
        } else {
            low = m;
        }
        m.omega = (peak.omega + high.omega) / 2;
        MeasureSine(points, m);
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
    // Real channels: their stores are read in place when they hold the whole stretch.
    const CjeValueReader xValues(xChannel);
    const CjeValueReader yValues(yChannel);
    const auto n = static_cast<std::int32_t>(last - first + 1);
    const double* xs = xValues.Store();
    const double* ys = yValues.Store();
    std::vector<double> xCopy;
    std::vector<double> yCopy;
    const auto reach = static_cast<std::size_t>(last) + 1;
    if (!xs || !ys || xValues.StoreSize() < reach || yValues.StoreSize() < reach) {
        xCopy.resize(static_cast<std::size_t>(n));
        yCopy.resize(static_cast<std::size_t>(n));
        for (int i = first; i <= last; ++i) {
            xCopy[static_cast<std::size_t>(i - first)] = xValues(i);
            yCopy[static_cast<std::size_t>(i - first)] = yValues(i);
        }
        xs = xCopy.data();
        ys = yCopy.data();
    } else {
        xs += first;
        ys += first;
    }
    double delta = 0;
    if (!CjdDFT::EvenSpacing(0, n, xs, n, delta) || delta == 0 || !std::isfinite(delta))
        return;

    CjdDFT dft;
    double amplitude;
    double phase;
    double frequency;
    double mean;
    double lower;
    double upper;
    if (!dft.EstimateSine(0, n, ys, n, amplitude, phase, frequency, mean, lower, upper))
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
