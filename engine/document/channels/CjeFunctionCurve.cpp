// What a function does for the drawing and the fit dialogs without fitting: coefficient
// texts and their spin steps, curve values, the working ranges and the smoothing.
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeFunction.h"
#include "core/CxxSentinel.h"

#include <algorithm>
#include <cmath>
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

// The mean of a sliding window: both ends only move forwards, so a pass costs one walk
// however wide the window is. Values leave the window by subtraction, so the sum keeps the
// rounding error of every step beside it (sum + carry is the window's sum to about twice a
// double's figures): what left leaves no trace however long the walk, and the mean needs
// nothing wider than a double. With `skipAbsent` the marks and NaNs are left out.
template <bool skipAbsent>
void SlideWindow(const double* x, const double* in, double* out, int count, double halfWidth) {
    double sum = 0;
    double carry = 0;
    int present = 0;
    const auto take = [&sum, &carry, &present](double value, bool enters) {
        if (skipAbsent && !IsPresentValue(value))
            return;
        const double v = enters ? value : -value;
        const double total = sum + v;
        const double part = total - sum;
        carry += (sum - (total - part)) + (v - part);
        sum = total;
        present += enters ? 1 : -1;
    };
    int left = 0;
    int right = -1;
    for (int i = 0; i < count; ++i) {
        const double xi = x[i];
        while (right + 1 < count && std::fabs(x[right + 1] - xi) <= halfWidth) {
            ++right;
            take(in[right], true);
        }
        while (left <= right && std::fabs(x[left] - xi) > halfWidth) {
            take(in[left], false);
            ++left;
        }
        if (present == 0) {
            sum = 0;
            carry = 0;
        }
        out[i] = present > 0 ? (sum + carry) / present : kMissingValue;
    }
}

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
    // Values without gaps (a recording's usual stretch) skip the test of each value as it
    // enters and leaves the window.
    if (std::all_of(in, in + count, [](double v) { return IsPresentValue(v); }))
        SlideWindow<false>(x, in, out, count, halfWidth);
    else
        SlideWindow<true>(x, in, out, count, halfWidth);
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
    if (memo && memo->first == first && memo->last == last && memo->passes >= 1 && memo->passes <= passes &&
        memo->result.size() == out.size() && std::equal(x, x + span, memo->x.begin(), memo->x.end()) &&
        std::equal(start, start + span, memo->y.begin(), memo->y.end())) {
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
        memo->x.assign(x, x + span);
        memo->y.assign(start, start + span);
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
