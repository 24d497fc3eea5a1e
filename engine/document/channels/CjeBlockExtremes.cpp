#include "engine/document/channels/CjeBlockExtremes.h"

#include "core/CxxSentinel.h"

#include <algorithm>
#include <cmath>
#include <limits>

CjeValueSpan CjeValueSpan::Of(const double* values, std::size_t count) {
    // Most blocks hold no mark: their extremes are taken over four independent runs, and
    // a least value above both marks shows that none was among them. NaN fails the
    // comparisons here too.
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        double lo[4] = {inf, inf, inf, inf}, hi[4] = {-inf, -inf, -inf, -inf};
        bool nan = false;
        std::size_t k = 0;
        for (; k + 4 <= count; k += 4)
            for (std::size_t j = 0; j < 4; ++j) {
                const double v = values[k + j];
                lo[j] = v < lo[j] ? v : lo[j];
                hi[j] = v > hi[j] ? v : hi[j];
                nan |= v != v;
            }
        for (; k < count; ++k) {
            const double v = values[k];
            lo[0] = v < lo[0] ? v : lo[0];
            hi[0] = v > hi[0] ? v : hi[0];
            nan |= v != v;
        }
        const double low = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        const double high = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
        if (low > kMissingValue && low > kFailedValue)
            return {low, high, false, nan};
    }
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    bool sentinel = false;
    bool nan = false;
    for (std::size_t k = 0; k < count; ++k) {
        const double v = values[k];
        if (IsMissing(v)) {
            sentinel = true;
            continue;
        }
        // NaN fails both comparisons and so leaves the span alone.
        low = v < low ? v : low;
        high = v > high ? v : high;
        nan |= v != v;
    }
    return {low, high, sentinel, nan};
}

const std::vector<CjeValueSpan>& CjeBlockExtremes::Update(const double* values, std::size_t size) {
    if (size != m_size) {
        // The last block, partial before, takes in or gives up items.
        Invalidate(std::min(size, m_size));
        m_size = size;
    }
    const std::size_t blocks = (size + kBlock - 1) / kBlock;
    m_valid = std::min(m_valid, blocks);
    m_spans.resize(blocks);
    for (std::size_t b = m_valid; b < blocks; ++b) {
        const std::size_t first = b * kBlock;
        m_spans[b] = CjeValueSpan::Of(values + first, std::min(kBlock, size - first));
    }
    m_valid = blocks;
    return m_spans;
}

bool CjeFiniteRange(const std::vector<CjeValueSpan>& spans, const double* values, std::size_t first,
                    std::size_t end, double& low, double& high) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    double lo = inf, hi = -inf;
    auto read = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const double v = values[k];
            if (std::isfinite(v) && !IsMissing(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    };
    constexpr std::size_t B = CjeBlockExtremes::kBlock;
    std::size_t k = first;
    while (k < end) {
        const std::size_t block = k / B;
        const std::size_t blockEnd = std::min((block + 1) * B, end);
        if (k % B != 0 || blockEnd - k != B || block >= spans.size()) {
            read(k, blockEnd);
        } else {
            // The span leaves out the marks and NaNs already; only infinities make it read.
            const CjeValueSpan& span = spans[block];
            if (std::isfinite(span.low) && std::isfinite(span.high)) {
                lo = std::min(lo, span.low);
                hi = std::max(hi, span.high);
            } else if (span.HasReal()) {
                read(k, blockEnd);
            }
        }
        k = blockEnd;
    }
    if (!(lo <= hi))
        return false;
    low = lo;
    high = hi;
    return true;
}
