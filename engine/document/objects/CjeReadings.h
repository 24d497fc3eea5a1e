// The readings of one moment as the logger holds them: one value per input of the interface,
// in the interface's order. The logger hands the frame down with each sensing item and every
// sensor channel takes its own input's value from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

struct CjeReadings {
    std::vector<double> values;

    // False when the frame holds no reading of that input.
    bool ValueOf(int input, double& value) const {
        if (input < 0 || static_cast<std::size_t>(input) >= values.size())
            return false;
        value = values[static_cast<std::size_t>(input)];
        return true;
    }
};

// The frames of several moments, one after another: what one tick of a timed recording read
// from the driver, recorded as one block of items. Every frame of a block has the width of
// the first; the logger starts a new block when the interface's inputs change in number.
class CjeReadingsBlock {
public:
    int Count() const { return m_count; }
    int Width() const { return m_width; }
    bool Fits(const CjeReadings& frame) const {
        return m_count == 0 || frame.values.size() == static_cast<std::size_t>(m_width);
    }
    // False, appending nothing, for a frame of another width than the block's.
    bool Append(const CjeReadings& frame) {
        double* to = Fits(frame) ? AppendFrame(static_cast<int>(frame.values.size())) : nullptr;
        if (!to)
            return false;
        std::copy(frame.values.begin(), frame.values.end(), to);
        return true;
    }
    // Room for one more frame of `width` readings, for the caller to write every one of them;
    // null, appending nothing, for another width than the block's.
    double* AppendFrame(int width) {
        if (width < 0 || (m_count > 0 && width != m_width))
            return nullptr;
        m_width = width;
        const std::size_t at = m_used;
        m_used += static_cast<std::size_t>(width);
        // The room outlives Clear: a recording fills one block a tick, and its frames are
        // written where the last tick's were, with nothing written first.
        if (m_used > m_values.size())
            m_values.resize(std::max(m_used, 2 * m_values.size()));
        ++m_count;
        return m_values.data() + at;
    }
    void Clear() {
        m_used = 0;
        m_count = 0;
        m_width = 0;
    }
    // The frame's reading of that input; false where the frame holds none, as
    // CjeReadings::ValueOf.
    bool ValueOf(int frame, int input, double& value) const {
        if (frame < 0 || frame >= m_count || input < 0 || input >= m_width)
            return false;
        value = m_values[static_cast<std::size_t>(frame) * static_cast<std::size_t>(m_width) +
                         static_cast<std::size_t>(input)];
        return true;
    }
    // The readings of that input in the first `count` frames, into `out`: `missing` for a
    // frame the block lacks or an input it does not hold, as ValueOf's false.
    void InputColumn(int input, int count, double missing, double* out) const {
        int held = 0;
        if (input >= 0 && input < m_width) {
            held = std::clamp(count, 0, m_count);
            const double* from = m_values.data() + input;
            for (int f = 0; f < held; ++f, from += m_width)
                out[f] = *from;
        }
        std::fill(out + held, out + std::max(count, held), missing);
    }
    // One frame as its own readings, for the objects that take a block item by item.
    void FrameAt(int frame, CjeReadings& out) const {
        out.values.clear();
        if (frame < 0 || frame >= m_count)
            return;
        const auto begin = m_values.begin() + static_cast<std::ptrdiff_t>(frame) * m_width;
        out.values.assign(begin, begin + m_width);
    }

private:
    // The frames one after another in the first m_used values.
    std::vector<double> m_values;
    std::size_t m_used = 0;
    int m_count = 0;
    int m_width = 0;
};
