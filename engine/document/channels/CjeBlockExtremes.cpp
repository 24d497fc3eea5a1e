#include "engine/document/channels/CjeBlockExtremes.h"

#include "core/CxxSentinel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

CjeValueSpan CjeValueSpan::Of(const double* values, std::size_t count) {
    // Most blocks hold no mark: their extremes are taken over four independent runs, and
    // a least value above both marks shows that none was among them.
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        // The four runs in two pairs, which the compiler keeps in packed registers: a
        // document's first drawing sums up every block of every channel.
        using Pair = double __attribute__((vector_size(2 * sizeof(double))));
        using Flags = long long __attribute__((vector_size(2 * sizeof(double))));
        Pair low01 = {inf, inf}, low23 = {inf, inf}, high01 = {-inf, -inf}, high23 = {-inf, -inf};
        Flags nan01 = {0, 0}, nan23 = {0, 0};
        std::size_t k = 0;
        for (; k + 4 <= count; k += 4) {
            Pair a, b;
            std::memcpy(&a, values + k, sizeof a);
            std::memcpy(&b, values + k + 2, sizeof b);
            // The running extremes first: the processor's own minimum and maximum then
            // take them in place, with no copy of the values. A NaN may enter them so, and
            // of two zeros the later is kept: a block with a NaN, or with a zero at either
            // end, is read again below, value by value, the first of equal values kept.
            low01 = low01 < a ? low01 : a;
            low23 = low23 < b ? low23 : b;
            high01 = high01 > a ? high01 : a;
            high23 = high23 > b ? high23 : b;
            nan01 |= a != a;
            nan23 |= b != b;
        }
        double lo[4] = {low01[0], low01[1], low23[0], low23[1]};
        double hi[4] = {high01[0], high01[1], high23[0], high23[1]};
        bool nan = (nan01[0] | nan01[1] | nan23[0] | nan23[1]) != 0;
        for (; k < count; ++k) {
            const double v = values[k];
            lo[0] = v < lo[0] ? v : lo[0];
            hi[0] = v > hi[0] ? v : hi[0];
            nan |= v != v;
        }
        const double low = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        const double high = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
        if (low > kMissingValue && low > kFailedValue && !nan && low != 0 && high != 0)
            return {low, high, false, false};
        // A block of one mark throughout, as a channel that recorded nothing holds.
        if (low == high && IsMissing(low) && !nan)
            return {inf, -inf, true, false, IsFailed(low)};
    }
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    bool sentinel = false;
    bool nan = false;
    bool failed = false;
    for (std::size_t k = 0; k < count; ++k) {
        const double v = values[k];
        if (IsMissing(v)) {
            sentinel = true;
            failed |= IsFailed(v);
            continue;
        }
        // NaN fails both comparisons and so leaves the span alone.
        low = v < low ? v : low;
        high = v > high ? v : high;
        nan |= v != v;
    }
    return {low, high, sentinel, nan, failed};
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

void CjeBlockExtremes::Take(const double* values, std::size_t count, std::size_t expected) {
    const std::size_t whole = count / kBlock;
    if (whole <= m_valid)
        return;
    // Room for all the blocks at the first piece, not grown piece by piece into fresh memory
    // each time; the spans past the valid ones are stale and are made again.
    m_spans.reserve((std::max(expected, count) + kBlock - 1) / kBlock);
    m_spans.resize(m_valid);
    for (std::size_t b = m_valid; b < whole; ++b)
        m_spans.push_back(CjeValueSpan::Of(values + b * kBlock, kBlock));
    m_valid = whole;
    // The store as far as the blocks reach: a size that differs later keeps them all.
    m_size = whole * kBlock;
}

void CjeBlockExtremes::TakeMissingEnd(const double* values, std::size_t count, std::size_t size) {
    Take(values, count);
    const std::size_t blocks = (size + kBlock - 1) / kBlock;
    if (m_valid != count / kBlock || blocks <= m_valid)
        return;
    m_spans.resize(blocks);
    std::size_t b = m_valid;
    if (count % kBlock != 0) {
        // The block where the values end and the missing ones begin.
        m_spans[b] = CjeValueSpan::Of(values + b * kBlock, std::min(kBlock, size - b * kBlock));
        ++b;
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (; b < blocks; ++b)
        m_spans[b] = CjeValueSpan{inf, -inf, true, false};
    m_valid = blocks;
    m_size = size;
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
