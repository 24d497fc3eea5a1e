// What a function does for the drawing and the fit dialogs without fitting: coefficient
// texts and their spin steps, curve values, the working ranges and the smoothing.
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeFunction.h"
#include "core/CxxSentinel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

bool IsPresentValue(double v) {
    return !IsMissing(v) && !std::isnan(v);
}

// The range a fit or curve works in: the analysis span's values when the scale has one,
// else the range on the axis.
void RangeOfChannel(CjeChannel* channel, CjeMinMaxReal& range) {
    if (!channel)
        return;
    CjeScale& scale = channel->GetScale();
    range = scale.HasItemRange() ? scale.GetValueLimits() : scale.GetShownRange();
    range.MakeAscending();
}

// The running sum of a window's present values. Values leave the window by subtraction, so
// the sum keeps the rounding error of every step beside it (sum + carry is the window's sum
// to about twice a double's figures): what left leaves no trace however long the walk, and
// the mean needs nothing wider than a double. With `skipAbsent` the marks and NaNs are left
// out. Kept in locals by the loops: the compiler cannot tell an output row from a member.
struct WindowSum {
    double sum = 0;
    double carry = 0;
    int present = 0;

    template <bool skipAbsent>
    void Take(double value, bool enters) {
        if (skipAbsent && !IsPresentValue(value))
            return;
        const double v = enters ? value : -value;
        const double total = sum + v;
        const double part = total - sum;
        carry += (sum - (total - part)) + (v - part);
        sum = total;
        present += enters ? 1 : -1;
    }

    double Mean() {
        if (present == 0) {
            sum = 0;
            carry = 0;
        }
        return present > 0 ? (sum + carry) / present : kMissingValue;
    }
};

// Two doubles at once, which every processor the program runs on has registers for.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));
using PairBits = long long __attribute__((vector_size(2 * sizeof(double))));

Pair PairAbs(Pair v) {
    const PairBits sign = PairBits{} + static_cast<long long>(0x8000000000000000ULL);
    PairBits bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= ~sign;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

Pair PairLoad(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The tests of a pair of places give 1 where they hold and 0 where not; the least of them
// over a run is 1 only where all held. Comparisons turned into numbers so keep to packed
// registers, which a running mask of flags does not.
constexpr Pair kPairYes = {1, 1};

Pair PairMin(Pair a, Pair b) {
    return a < b ? a : b;
}

bool AllPairYes(Pair all) {
    return all[0] == 1 && all[1] == 1;
}

// The walk of a recording's usual stretch: five present values in every window from place
// `begin` to `end` (an even count of places), the sum and its carry those of the window
// before. The steps are those of WindowSum::Take for a value in and one out, on the same
// numbers; the value out is subtracted rather than its negative added, which rounds the
// same. The running sum goes from one place to the next in turn, but the rounding errors of
// two places depend only on the sums either side of them, so a pair of places finds its
// four errors two at a time. The walk tests on the way what it took for granted, that the
// search would have made each window five points wide and that no value is a mark or a
// NaN: it waits on its sums, which leaves the processor room for the tests. A value less
// than half a unit from either mark (a reading can be) fails the test too.
// Where the processor has them, the walk takes the 256-bit vector instructions' encoding,
// which spares the copies of registers the older one needs: on a loaded machine, where two
// threads share a core's issue, those copies cost a sixth of the walk. Both
// versions run the same operations in the same order (there is no product to contract), so
// they give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
bool WalkFivePresent(const double* x, const double* in, double* out, int begin, int end, double halfWidth,
                     double& runningSum, double& runningCarry) {
    constexpr double kBetweenMarks = (kMissingValue + kFailedValue) / 2;
    const Pair between = Pair{} + kBetweenMarks;
    const Pair nearMark = Pair{} + 0.5;
    const Pair half = Pair{} + halfWidth;
    const Pair five = Pair{} + 5;
    double sum = runningSum;
    double carry = runningCarry;
    Pair all = kPairYes;
    int i = begin;
    for (; i < end; i += 2) {
        // Values in at i + 2 and i + 3, out at i - 3 and i - 2.
        const Pair in2 = PairLoad(in + i + 2);
        const Pair out3 = PairLoad(in + i - 3);
        // The sums read their values on their own: taken from the pairs they would wait
        // on a round trip through memory.
        const double withFirst = sum + in[i + 2];
        const double first = withFirst - in[i - 3];
        const double withSecond = first + in[i + 3];
        const double second = withSecond - in[i - 2];
        // The error of a + b to c: (a - (c - part)) + (b - part) with part = c - a.
        const Pair before = {sum, first};
        const Pair with = {withFirst, withSecond};
        const Pair after = {first, second};
        const Pair part = with - before;
        const Pair entered = (before - (with - part)) + (in2 - part);
        const Pair gone = after - with;
        const Pair left = (with - (after - gone)) - (out3 + gone);
        const double carryFirst = (carry + entered[0]) + left[0];
        carry = (carryFirst + entered[1]) + left[1];
        sum = second;
        const Pair means = (after + Pair{carryFirst, carry}) / five;
        std::memcpy(out + i, &means, sizeof means);
        const Pair here = PairLoad(x + i);
        const Pair near = PairAbs(PairLoad(x + i + 2) - here);
        const Pair far = PairAbs(PairLoad(x + i + 3) - here);
        const auto holds = (near <= half) & (far > half) & (PairAbs(in2 - between) > nearMark);
        all = PairMin(all, holds ? kPairYes : Pair{});
    }
    runningSum = sum;
    runningCarry = carry;
    return AllPairYes(all);
}

// The mean of a sliding window: both ends only move forwards, so a pass costs one walk
// however wide the window is.
//
// Evenly spaced x (a timed recording) puts five points in every window, and finding them by
// x distance costs more than the sum. The walk goes in blocks: a block whose every window
// is shown, by the same comparisons the search makes, to be its point and two either side
// takes its values by index; any other block searches. Both take the same values in the
// same order, so the means are the same to the last bit whichever way a block went.
class SlidingWindow {
public:
    SlidingWindow(const double* x, const double* in, double* out, int count, double halfWidth)
        : m_x(x), m_in(in), m_out(out), m_count(count), m_half(halfWidth) {}

    void Run() {
        int i = 0;
        while (i < m_count) {
            // The fixed windows need three points either side of every place of the block.
            const int end = std::min(m_count - 3, i + kBlock);
            if (i >= 3 && end > i && m_left == i - 3 && m_right == i + 1) {
                if (FiveFull(i, end)) {
                    i = end;
                    continue;
                }
                if (FiveEach(i, end)) {
                    Five(i, end);
                    i = end;
                    continue;
                }
            }
            // The first three places and the last few search value by value: a test of the
            // whole pass for so few would cost more than it saves.
            const int stop = i < 3 ? std::min(3, m_count) : std::min(m_count, i + kBlock);
            if (stop - i == kBlock && SearchMaySkipTest())
                Search<false>(i, stop);
            else
                Search<true>(i, stop);
            i = stop;
        }
    }

private:
    static constexpr int kBlock = 256;
    // The window of place i is i - 2 .. i + 2 when the search, standing at i with the
    // window i - 3 .. i + 1 of the place before, takes in i + 2 and stops before i + 3, then
    // drops i - 3 and keeps i - 2. For a run of places from `begin` on that holds when
    // |x[j + 2] - x[j]| is within the half-width and |x[j + 3] - x[j]| beyond it for every j
    // from begin - 3 on: a difference rounds to the same magnitude either way round, so the
    // distances back from i are among those ahead of earlier places. The comparisons are
    // the search's own, so a NaN fails them as it stops the search.
    bool FiveAt(int j) const {
        return std::fabs(m_x[j + 2] - m_x[j]) <= m_half && std::fabs(m_x[j + 3] - m_x[j]) > m_half;
    }

    bool FiveEach(int begin, int end) const {
        const double* x = m_x;
        const Pair half = Pair{} + m_half;
        Pair all = kPairYes;
        int j = begin - 3;
        for (; j + 2 <= end; j += 2) {
            const Pair here = PairLoad(x + j);
            const Pair near = PairAbs(PairLoad(x + j + 2) - here);
            const Pair far = PairAbs(PairLoad(x + j + 3) - here);
            const auto fits = (near <= half) & (far > half);
            all = PairMin(all, fits ? kPairYes : Pair{});
        }
        bool five = AllPairYes(all);
        for (; j < end; ++j)
            five &= FiveAt(j);
        return five;
    }

    bool AllPresent(int begin, int end) const {
        const Pair missing = Pair{} + kMissingValue;
        const Pair failed = Pair{} + kFailedValue;
        Pair all = kPairYes;
        int k = begin;
        for (; k + 2 <= end; k += 2) {
            const Pair v = PairLoad(m_in + k);
            const auto given = (v != missing) & (v != failed) & (v == v);
            all = PairMin(all, given ? kPairYes : Pair{});
        }
        bool present = AllPairYes(all);
        for (; k < end; ++k)
            present &= IsPresentValue(m_in[k]);
        return present;
    }

    // The search reads values anywhere in the pass: the whole pass is tested once, and only
    // when a block needs the search.
    bool SearchMaySkipTest() {
        if (m_allPresent < 0)
            m_allPresent = AllPresent(0, m_count) ? 1 : 0;
        return m_allPresent == 1;
    }

    // A recording's usual block: five present values in every window. The block is walked
    // as if that held, testing it on the way, and false leaves the walk where it was for the
    // other ways to write the block again.
    bool FiveFull(int begin, int end) {
        const double* in = m_in;
        const double* x = m_x;
        double* out = m_out;
        bool holds = FiveAt(begin - 3) && FiveAt(begin - 2) && FiveAt(begin - 1);
        for (int k = begin - 3; k < begin + 2; ++k)
            holds &= IsPresentValue(in[k]);
        if (!holds)
            return false;
        double sum = m_window.sum;
        double carry = m_window.carry;
        int i = begin + (end - begin) / 2 * 2;
        holds = WalkFivePresent(x, in, out, begin, i, m_half, sum, carry);
        WindowSum window{sum, carry, 5};
        for (; i < end; ++i) {
            holds &= FiveAt(i) && IsPresentValue(in[i + 2]);
            window.Take<false>(in[i + 2], true);
            window.Take<false>(in[i - 3], false);
            out[i] = window.Mean();
        }
        if (!holds)
            return false;
        m_window = window;
        m_left = end - 3;
        m_right = end + 1;
        return true;
    }

    // Five values in every window, some of them marks.
    void Five(int begin, int end) {
        const double* in = m_in;
        double* out = m_out;
        WindowSum window = m_window;
        for (int i = begin; i < end; ++i) {
            window.Take<true>(in[i + 2], true);
            window.Take<true>(in[i - 3], false);
            out[i] = window.Mean();
        }
        m_window = window;
        m_left = end - 3;
        m_right = end + 1;
    }

    template <bool skipAbsent>
    void Search(int begin, int end) {
        const double* x = m_x;
        const double* in = m_in;
        double* out = m_out;
        const double h = m_half;
        WindowSum window = m_window;
        int left = m_left;
        int right = m_right;
        for (int i = begin; i < end; ++i) {
            const double xi = x[i];
            while (right + 1 < m_count && std::fabs(x[right + 1] - xi) <= h) {
                ++right;
                window.Take<skipAbsent>(in[right], true);
            }
            while (left <= right && std::fabs(x[left] - xi) > h) {
                window.Take<skipAbsent>(in[left], false);
                ++left;
            }
            out[i] = window.Mean();
        }
        m_window = window;
        m_left = left;
        m_right = right;
    }

    const double* m_x;
    const double* m_in;
    double* m_out;
    int m_count;
    double m_half;
    WindowSum m_window;
    int m_left = 0;
    int m_right = -1;
    int m_allPresent = -1;
};

} // namespace

CxxTString CjeFunction::FormatReal4(double v) {
    CxxTString text;
    FormatNumberFigures(text, v, 4);
    return text;
}

double CjeFunction::ParseCoefficient(const CxxTString& text) {
    return text.empty() ? 0.0 : ParseNumber(text);
}

void CjeFunction::WriteTexts() {
    aText = FormatReal4(a);
    bText = FormatReal4(b);
    cText = FormatReal4(c);
    x0Text = FormatReal4(x0);
}

void CjeFunction::StepA(bool up) {
    const double v = ParseCoefficient(aText);
    double step;
    switch (functionKind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
        step = FineStep(v);
        break;
    case 5:
    case 6:
    case 7:
    case 9:
        step = YStep();
        break;
    default:
        step = CoarseStep(v);
        break;
    }
    a = up ? v + step : v - step;
    aText = FormatReal4(a);
}

void CjeFunction::StepB(bool up) {
    const double v = ParseCoefficient(bText);
    const double step = functionKind >= 4 && functionKind <= 9 ? FineStep(v) : XStep();
    b = up ? v + step : v - step;
    bText = FormatReal4(b);
}

void CjeFunction::StepC(bool up) {
    const double v = ParseCoefficient(cText);
    const double step = YStep();
    c = up ? v + step : v - step;
    cText = FormatReal4(c);
}

void CjeFunction::StepX0(bool up) {
    const double v = ParseCoefficient(x0Text);
    const double step = XStep();
    x0 = up ? v + step : v - step;
    x0Text = FormatReal4(x0);
}

void CjeFunction::EvaluateValues(const std::vector<double>& xs, std::vector<double>& out) const {
    if (out.size() < xs.size())
        out.resize(xs.size());
    const Evaluator value = GetFunction();
    const double lo = std::min(xRange.min, xRange.max);
    const double hi = std::max(xRange.min, xRange.max);
    const bool limited = !wholeRange && hi - lo > 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double x = xs[i];
        if (!IsPresentValue(x) || (limited && (x < lo || x > hi)))
            out[i] = kMissingValue;
        else
            out[i] = value(*this, x);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(xs.size()), out.end(), kMissingValue);
}

void CjeFunction::PrepareRanges() {
    RangeOfChannel(xChannel, xRange);
    RangeOfChannel(yChannel, yRange);
}

void CjeFunction::MovingAverage(const double* x, const double* in, double* out, int count, double halfWidth) {
    SlidingWindow(x, in, out, count, halfWidth).Run();
}

bool CjeFunction::SmoothStretch(std::vector<double>& out, int& first, int& last, CjeSmoothingMemo* memo) {
    PrepareRanges();
    if (!xChannel || !yChannel) {
        out.clear();
        return false;
    }
    const CjeOrder& order = xChannel->GetValidOrder();
    const std::size_t count = static_cast<std::size_t>(order.GetVisibleCount());
    first = -1;
    last = -1;
    if (!order.FindRange(xRange.min, xRange.max, first, last) || last - first + 1 < 2) {
        out.assign(count, kMissingValue);
        return false;
    }
    // Only the places outside the stretch keep the mark: every pass writes the stretch.
    out.resize(count);
    std::fill(out.begin(), out.begin() + first, kMissingValue);
    std::fill(out.begin() + last + 1, out.end(), kMissingValue);
    const int passes = std::clamp(smoothingPasses, 0, kMaxSmoothingPasses);
    const CjeValueReader ys(yChannel);
    const CjeValueReader xValues(xChannel);
    const int span = last - first + 1;
    double* const stretch = out.data() + first;
    if (passes == 0) {
        for (int p = first; p <= last; ++p)
            stretch[p - first] = ys(order.ItemAtPosition(p));
        return true;
    }
    // Items in x order (a recording's usual order) are read in place from the stores;
    // otherwise the stretch's values and x are copied once for every pass to walk.
    const auto reach = static_cast<std::size_t>(last) + 1;
    const bool inPlace = order.IsImplicit() && ys.Store() && xValues.Store() && ys.StoreSize() >= reach &&
                         xValues.StoreSize() >= reach;
    std::vector<double> xCopy;
    std::vector<double> yCopy;
    const double* x = inPlace ? xValues.Store() + first : nullptr;
    const double* start = inPlace ? ys.Store() + first : nullptr;
    if (!inPlace) {
        xCopy.resize(static_cast<std::size_t>(span));
        yCopy.resize(static_cast<std::size_t>(span));
        for (int p = first; p <= last; ++p) {
            const int item = order.ItemAtPosition(p);
            xCopy[static_cast<std::size_t>(p - first)] = xValues(item);
            yCopy[static_cast<std::size_t>(p - first)] = ys(item);
        }
        x = xCopy.data();
        start = yCopy.data();
    }
    const double spacing = std::fabs(x[span - 1] - x[0]) / (last - first);
    const double halfWidth = 5 * spacing / 2;
    // One more press of Plot over the same values goes on from the passes already made.
    int done = 0;
    const double* from = start;
    const auto width = static_cast<std::size_t>(span);
    const bool sameValues = memo && memo->first == first && memo->last == last &&
                            memo->result.size() == out.size() &&
                            std::equal(x, x + span, memo->x.begin(), memo->x.end()) &&
                            std::equal(start, start + span, memo->y.begin(), memo->y.end());
    if (sameValues && memo->passes >= 1 && memo->passes <= passes) {
        done = memo->passes;
        from = memo->result.data() + first;
    }
    // The passes take turns between the result and a work row, so that the last one writes
    // the result.
    std::vector<double> work(passes - done > 1 ? width : 0);
    if (done == passes)
        std::copy(from, from + span, stretch);
    for (int pass = done; pass < passes; ++pass) {
        double* to = (passes - 1 - pass) % 2 == 0 ? stretch : work.data();
        MovingAverage(x, from, to, span, halfWidth);
        from = to;
    }
    if (memo) {
        memo->first = first;
        memo->last = last;
        memo->passes = passes;
        // What the memo read is kept once: the next press compares against it again.
        if (!sameValues) {
            memo->x.assign(x, x + span);
            memo->y.assign(start, start + span);
        }
        memo->result = out;
    }
    return true;
}

bool CjeFunction::Smooth(std::vector<double>& out, CjeSmoothingMemo* memo) {
    int first = -1;
    int last = -1;
    return SmoothStretch(out, first, last, memo);
}

void CjeFunction::SmoothIntoChannel(CjeChannel* target) {
    if (!target || !xChannel)
        return;
    try {
        std::vector<double> values;
        int first = -1;
        int last = -1;
        if (!SmoothStretch(values, first, last))
            return;
        const CjeOrder& order = xChannel->GetValidOrder();
        // The items are looked up before any is written: writing into the x channel
        // itself would reorder it under the walk.
        std::vector<int> items;
        items.reserve(static_cast<std::size_t>(last - first + 1));
        for (int p = first; p <= last; ++p)
            items.push_back(order.ItemAtPosition(p));
        for (int p = first; p <= last; ++p) {
            const int item = items[static_cast<std::size_t>(p - first)];
            target->SetValue(item, values[static_cast<std::size_t>(p)]);
            if (item >= 0)
                target->AddItemAlways(item);
        }
        // The smoothed values are the channel's data from now on: a free variable that
        // recalculated from its running value would put its start value over them.
        target->SetUsesStoredValues(true);
    } catch (const std::exception&) {
        // The smoothing window reports nothing; what was written stays.
    }
}
