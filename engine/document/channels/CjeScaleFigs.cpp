#include "engine/document/channels/CjeScaleFigs.h"

#include "core/CxxArchive.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeMinMax.h"

#include <algorithm>
#include <cmath>

double CjeRoundTo6(double x) {
    const double figures = RoundNearestFigures(x, 6);
    // Six figures of a large number have no decimals left to round, and scaling it by a
    // million for them would overflow near the double's limit.
    if (std::fabs(figures) >= 1e15)
        return figures;
    return RoundDecimalsByMode(figures, 6, kRoundNearest);
}

CxxDynamic& CjeScaleFigs::Creator() {
    return CxxDynamicCreator<CjeScaleFigs>::Instance("CjeScaleFigs");
}

void CjeScaleFigs::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(count, firstLabel, ticksPerLabel);
    if (count < 0 || count > kCapacity)
        ar.Fail(CxxArchive::kErrorFormat);
    for (int i = 0; i < count; ++i)
        ar.Exchange(values[static_cast<std::size_t>(i)]);
    if (!ar.IsStoring()) {
        // A damaged label spacing must not make the axis divide by zero or label no tick.
        if (ticksPerLabel < 1)
            ticksPerLabel = 1;
        firstLabel = std::clamp(firstLabel, 0, std::max(count - 1, 0));
    }
}

void CjeScaleFigs::Compute(double rangeMin, double rangeMax, double factor) {
    if (factor == 0 || !std::isfinite(factor))
        factor = 1;
    double lo = CjeRoundTo6(rangeMin / factor);
    double hi = CjeRoundTo6(rangeMax / factor);
    double span = std::fabs(hi - lo);
    firstLabel = 0;
    ticksPerLabel = 1;
    count = 0;
    if (!std::isfinite(span)) {
        // Ends near the double's limits on either side of zero: their distance overflows,
        // yet the axis has numbers to show. The ticks of the half range, doubled, stand on
        // the whole one.
        if (std::isfinite(lo) && std::isfinite(hi)) {
            Compute(rangeMin / 2, rangeMax / 2, factor);
            for (int i = 0; i < count; ++i)
                values[static_cast<std::size_t>(i)] *= 2;
        }
        return;
    }
    if (span == 0) {
        values[0] = lo;
        count = 1;
        return;
    }
    if (span <= std::max(std::fabs(lo), std::fabs(hi)) / 10000) {
        values[0] = lo;
        values[1] = hi;
        count = 2;
        return;
    }
    double e = PowerOfTen(static_cast<int>(std::floor(std::log10(span)))) / 100;
    // The quotient of an exact step such as 1.21 by its unit may land a hair below the
    // whole number it stands for.
    double n = CjeTolerantFloor(span / e);
    double tickUnits = n < 121 ? 5 : (n < 300 ? 10 : (n < 600 ? 20 : 50));
    double labelUnits = n < 121 ? 20 : (n < 300 ? 50 : (n < 600 ? 100 : 200));
    double step = tickUnits * e;
    double labelStep = labelUnits * e;
    ticksPerLabel = static_cast<std::int32_t>(labelUnits / tickUnits);
    bool ascending = lo <= hi;
    auto firstOn = [&](double s) {
        double q = lo / s;
        if (q == std::floor(q))
            return lo;
        return CjeRoundTo6(s * (ascending ? CjeTolerantCeil(q) : CjeTolerantFloor(q)));
    };
    double first = firstOn(step);
    double firstLabelled = firstOn(labelStep);
    firstLabel = static_cast<std::int32_t>(CjeTolerantFloor(std::fabs(firstLabelled - first) / step));
    double direction = ascending ? 1 : -1;
    for (int i = 0; i < kCapacity; ++i) {
        double v = first + direction * i * step;
        if (ascending ? v > hi : v < hi)
            break;
        values[static_cast<std::size_t>(i)] = CjeRoundTo6(v);
        count = i + 1;
    }
}
