#include "engine/document/channels/CjeBlockExtremes.h"

#include "core/CxxSentinel.h"

#include <algorithm>
#include <limits>

CjeValueSpan CjeValueSpan::Of(const double* values, std::size_t count) {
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
