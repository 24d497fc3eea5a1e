// The least and greatest value of each block of a channel's items, kept beside its store so
// that a search over a whole recording (the nearest curve under the mouse) can rule out a
// block from two numbers instead of reading every value in it. The blocks are brought up to
// date when asked for: a change marks the blocks from the first item it touched, and only
// those are read again, so a recording that grows at its end re-reads only its last block.
#pragma once

#include <cstddef>
#include <vector>

struct CjeValueSpan {
    // Over the values that are neither missing, failed nor NaN; low > high when there are
    // none.
    double low;
    double high;
    // Whether a missing or failed value is among them.
    bool sentinel;
    // Whether a NaN is among them, which the span leaves out as it does the sentinels.
    bool nan = false;
    // Whether a failed value is among the sentinels: without one, a block of sentinels only
    // is missing throughout, which a column's width learns without reading it.
    bool failed = false;

    bool HasReal() const { return low <= high; }
    // Of `count` values.
    static CjeValueSpan Of(const double* values, std::size_t count);
};

class CjeBlockExtremes {
public:
    static constexpr std::size_t kBlock = 256;

    // The values from `item` on may have changed.
    void Invalidate(std::size_t item) {
        const std::size_t block = item / kBlock;
        if (block < m_valid)
            m_valid = block;
    }
    // One span per block of the store, block k covering items k * kBlock up to the next
    // block or the store's end. The store's size is remembered, so a store that grew or
    // shrank needs no mark of its own.
    const std::vector<CjeValueSpan>& Update(const double* values, std::size_t size);
    // The spans of the whole blocks among the first `count` values of a store still being
    // filled, taken while those values are fresh; Update later reads only what follows them.
    // `expected`, the values the store will hold, sizes the spans once.
    void Take(const double* values, std::size_t count, std::size_t expected = 0);
    // Ends a store taken up to `count` whose values from there to `size` are all missing,
    // as a store read with its empty end left out: those blocks need no reading.
    void TakeMissingEnd(const double* values, std::size_t count, std::size_t size);

private:
    std::vector<CjeValueSpan> m_spans;
    std::size_t m_size = 0;
    std::size_t m_valid = 0; // blocks whose span is current
};

// The least and greatest finite value that is no mark among values [first, end) of a store
// whose block spans are `spans` (current, as Update answers them): a block whose extremes
// are finite answers from its span, any other block in part is read. False when there is
// none.
bool CjeFiniteRange(const std::vector<CjeValueSpan>& spans, const double* values, std::size_t first,
                    std::size_t end, double& low, double& high);
