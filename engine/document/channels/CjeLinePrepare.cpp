// Computing a line's points: the grid of an x channel, function curves on it, smoothed
// data and the natural cubic spline through the data.
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeLine.h"
#include "core/CxxSentinel.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

bool IsPresent(double v) {
    return !IsMissing(v) && !std::isnan(v);
}

// Below this (the single-precision epsilon) a knot interval counts as a single x.
constexpr double kTinyInterval = 1.1920929e-7;

double LineSlope(double dy, double dx) {
    return dx == 0 ? 0.0 : dy / dx;
}

// The x channel's grid, built when it is not valid. A first line that was prepared as a
// line of kind 0 counts as valid without holding a grid, so the count is checked too.
bool EnsureGrid(CjeLine& grid) {
    if (grid.valid && grid.points.size() == static_cast<std::size_t>(kCjeGridPoints))
        return true;
    return grid.BuildGrid();
}

} // namespace

namespace {

// The knots as the pairs collected from the channels.
struct PairKnots {
    const std::vector<CjeLine::Pair>& pairs;
    std::size_t size() const { return pairs.size(); }
    double x(std::size_t i) const { return pairs[i].first; }
    double y(std::size_t i) const { return pairs[i].second; }
};

// The knots read in place from two stores, for an order whose items run on one by one and
// all hold both values: a recording of a million items is then not copied first.
struct StoreKnots {
    const double* xs;
    const double* ys;
    std::size_t n;
    std::size_t size() const { return n; }
    double x(std::size_t i) const { return xs[i]; }
    double y(std::size_t i) const { return ys[i]; }
};

template <class Knots>
void SecondDerivatives(const Knots& knots, std::vector<double>& y2) {
    const std::size_t n = knots.size();
    y2.assign(n, 0.0);
    if (n < 3)
        return;
    // The tridiagonal system of the natural spline, solved forwards and back substituted;
    // both ends keep a second derivative of 0.
    std::vector<double> u(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double xl = knots.x(i - 1);
        const double x = knots.x(i);
        const double xr = knots.x(i + 1);
        const double span = xr - xl;
        const double sig = span == 0 ? 0.0 : (x - xl) / span;
        const double p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        const double jump =
            LineSlope(knots.y(i + 1) - knots.y(i), xr - x) - LineSlope(knots.y(i) - knots.y(i - 1), x - xl);
        u[i] = (LineSlope(6 * jump, span) - sig * u[i - 1]) / p;
    }
    y2[n - 1] = 0;
    for (std::size_t k = n - 1; k-- > 0;)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

template <class Knots>
void Evaluate(const Knots& knots, const std::vector<double>& y2, const std::vector<double>& grid,
              std::vector<double>& out) {
    out.assign(grid.size(), kMissingValue);
    const std::size_t n = knots.size();
    if (n == 0)
        return;
    const double first = knots.x(0);
    const double last = knots.x(n - 1);
    if (n == 1) {
        for (std::size_t g = 0; g < grid.size(); ++g)
            if (grid[g] == first)
                out[g] = knots.y(0);
        return;
    }
    for (std::size_t g = 0; g < grid.size(); ++g) {
        const double x = grid[g];
        if (!(x >= first && x <= last))
            continue;
        // The knot interval holding x: the last knot at or below it, kept off the end.
        std::size_t lo = 0;
        std::size_t count = n;
        while (count > 0) {
            const std::size_t half = count / 2;
            if (x < knots.x(lo + half)) {
                count = half;
            } else {
                lo += half + 1;
                count -= half + 1;
            }
        }
        std::size_t i = lo;
        i = std::min(i == 0 ? 0 : i - 1, n - 2);
        const double h = knots.x(i + 1) - knots.x(i);
        const double t = std::fabs(h) < kTinyInterval ? 0.0 : (x - knots.x(i)) / h;
        const double s = 1 - t;
        out[g] = s * knots.y(i) + t * knots.y(i + 1) +
                 ((s * s * s - s) * y2[i] + (t * t * t - t) * y2[i + 1]) * h * h / 6;
    }
}

// The stores' knots when the visible items run on one by one inside both stores, every
// one holds both values and x rises: what CollectPairs would give, without the copy.
bool FindStoreKnots(const CjeOrder& order, CjeChannel* xChannel, CjeChannel* yChannel, StoreKnots& knots) {
    const int count = order.GetVisibleCount();
    const CjeValueReader xs(xChannel);
    const CjeValueReader ys(yChannel);
    if (count < 2 || !xs.Store() || !ys.Store() || order.ItemAtPosition(0) < 0)
        return false;
    const std::int32_t front = order.ItemAtPosition(0);
    const std::size_t start = static_cast<std::size_t>(front);
    const std::size_t n = static_cast<std::size_t>(count);
    if (start + n > xs.StoreSize() || start + n > ys.StoreSize())
        return false;
    const double* x = xs.Store() + start;
    const double* y = ys.Store() + start;
    bool usable = x[0] < x[n - 1];
    for (std::size_t k = 0; k < n && usable; ++k)
        usable = order.ItemAtPosition(static_cast<int>(k)) == front + static_cast<std::int32_t>(k) &&
                 IsPresent(x[k]) && IsPresent(y[k]);
    if (!usable)
        return false;
    knots = StoreKnots{x, y, n};
    return true;
}

} // namespace

int CjeLine::KindToPrepare(CjeChannel* graphX, bool splineAllowed) const {
    const int kind = function.lineKind;
    if (kind >= 1 && kind <= 3 && graphX != function.xChannel)
        return splineAllowed ? 4 : 0;
    return kind;
}

bool CjeLine::EnsurePrepared(CjeChannel* graphX, bool splineAllowed) {
    if (valid && preparedKind == KindToPrepare(graphX, splineAllowed))
        return true;
    return Prepare(graphX, splineAllowed);
}

bool CjeLine::Prepare(CjeChannel* graphX, bool splineAllowed, CjeSmoothingMemo* memo) {
    valid = false;
    preparedKind = function.lineKind;
    const int kind = function.lineKind;
    try {
        if (kind < 0 || kind > 4)
            return false;
        if (kind == 0) {
            valid = true;
            return true;
        }
        if (!graphX)
            return false;
        if (kind == 4)
            return BuildSpline(graphX->GetValidOrder(), graphX, GetChannel());
        if (graphX == function.xChannel)
            return kind == 3 ? BuildSmoothed(memo) : BuildFunctionCurve();
        if (splineAllowed) {
            preparedKind = 4;
            return BuildSpline(graphX->GetValidOrder(), graphX, GetChannel());
        }
        preparedKind = 0;
        valid = true;
        return true;
    } catch (const std::exception&) {
        points.clear();
        valid = false;
        return false;
    }
}

bool CjeLine::BuildGrid() {
    valid = false;
    CjeChannel* owner = GetChannel();
    if (!owner)
        return false;
    const CjeMinMaxReal& shown = owner->GetScale().GetShownRange();
    if (!IsPresent(shown.min) || !IsPresent(shown.max))
        return false;
    try {
        points.resize(kCjeGridPoints);
        const double step = (shown.max - shown.min) / (kCjeGridPoints - 1);
        for (int k = 0; k < kCjeGridPoints - 1; ++k)
            points[static_cast<std::size_t>(k)] = shown.min + k * step;
        points.back() = shown.max;
    } catch (const std::exception&) {
        points.clear();
        return false;
    }
    valid = true;
    return true;
}

bool CjeLine::BuildSmoothed(CjeSmoothingMemo* memo) {
    valid = function.Smooth(points, memo);
    return valid;
}

bool CjeLine::BuildFunctionCurve() {
    CjeChannel* x = function.xChannel;
    if (!x)
        return false;
    CjeLine& grid = x->GetLine(0);
    // The grid line holds x values, never a curve of its own on them.
    if (&grid == this)
        return false;
    if (!EnsureGrid(grid))
        return false;
    function.EvaluateValues(grid.points, points);
    points.resize(grid.points.size());
    valid = true;
    return true;
}

bool CjeLine::BuildSpline(const CjeOrder& order, CjeChannel* xChannel, CjeChannel* yChannel) {
    valid = false;
    if (!xChannel || !yChannel)
        return false;
    try {
        CjeLine& grid = xChannel->GetLine(0);
        if (&grid == this)
            return false;
        if (!EnsureGrid(grid))
            return false;
        std::vector<double> y2;
        StoreKnots inPlace{};
        if (FindStoreKnots(order, xChannel, yChannel, inPlace)) {
            SecondDerivatives(inPlace, y2);
            Evaluate(inPlace, y2, grid.points, points);
            valid = true;
            return true;
        }
        std::vector<Pair> knots;
        CollectPairs(order, xChannel, yChannel, knots);
        if (knots.size() < 2) {
            points.clear();
            return false;
        }
        // An order that runs downwards gives the knots from the largest x.
        if (knots.front().first > knots.back().first)
            std::reverse(knots.begin(), knots.end());
        SplineSecondDerivatives(knots, y2);
        EvaluateSpline(knots, y2, grid.points, points);
    } catch (const std::exception&) {
        points.clear();
        return false;
    }
    valid = true;
    return true;
}

void CjeLine::CollectPairs(const CjeOrder& order, CjeChannel* xChannel, CjeChannel* yChannel,
                           std::vector<Pair>& pairs) {
    pairs.clear();
    const int count = order.GetVisibleCount();
    pairs.reserve(static_cast<std::size_t>(count));
    const CjeValueReader xs(xChannel);
    const CjeValueReader ys(yChannel);
    for (int position = 0; position < count; ++position) {
        const std::int32_t item = order.ItemAtPosition(position);
        const double x = xs(item);
        const double y = ys(item);
        if (IsPresent(x) && IsPresent(y))
            pairs.emplace_back(x, y);
    }
}

void CjeLine::SplineSecondDerivatives(const std::vector<Pair>& knots, std::vector<double>& y2) {
    SecondDerivatives(PairKnots{knots}, y2);
}

void CjeLine::EvaluateSpline(const std::vector<Pair>& knots, const std::vector<double>& y2,
                             const std::vector<double>& grid, std::vector<double>& out) {
    Evaluate(PairKnots{knots}, y2, grid, out);
}
