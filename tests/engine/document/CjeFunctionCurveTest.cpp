#include "engine/document/channels/CjeFunction.h"

#include "tests/common/CommaSeparator.h"
#include "tests/engine/document/RealChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The windowed mean written out plainly: for each x of the stretch, the present values of
// every point whose x lies within half the window of it.
std::vector<double> WindowedMean(const std::vector<double>& xs, const std::vector<double>& ys, double half) {
    std::vector<double> out(xs.size(), kMissingValue);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double sum = 0;
        int n = 0;
        for (std::size_t j = 0; j < xs.size(); ++j) {
            if (std::fabs(xs[j] - xs[i]) <= half && ys[j] != kMissingValue) {
                sum += ys[j];
                ++n;
            }
        }
        if (n > 0)
            out[i] = sum / n;
    }
    return out;
}

// Points stored out of x order with uneven spacing, a run of missing y wider than the
// window (so that some windows hold nothing) and points outside the x range.
struct SmoothingData : testing::Test {
    SmoothingData() {
        x.Fill({3, 0.5, 1, 2.2, 2.5, 4, 5.5, 6, 6.1, 7.3, 9, 12, -1, 8.2, 10, 11, 13, 14});
        y.Fill({5, 1, 2, kMissingValue, kMissingValue, kMissingValue, kMissingValue, kMissingValue,
                kMissingValue, kMissingValue, 100, 3, 50, 9, -4, 6, 1, 2});
        x.Show(0, 12);
        y.Show(-10, 110);
        f.xChannel = &x;
        f.yChannel = &y;
    }
    // The stretch in x order as the order sees it: x in 0.5 .. 12.
    void Stretch(std::vector<double>& xs, std::vector<double>& ys) {
        xs = {0.5, 1, 2.2, 2.5, 3, 4, 5.5, 6, 6.1, 7.3, 8.2, 9, 10, 11, 12};
        ys = {1,
              2,
              kMissingValue,
              kMissingValue,
              5,
              kMissingValue,
              kMissingValue,
              kMissingValue,
              kMissingValue,
              kMissingValue,
              9,
              100,
              -4,
              6,
              3};
    }
    RealChannel x, y;
    CjeFunction f;
};

} // namespace

TEST_F(SmoothingData, EachPassIsTheWindowedMeanOfThePreviousOne) {
    std::vector<double> xs, ys;
    Stretch(xs, ys);
    const double half = 5 * (12 - 0.5) / (xs.size() - 1) / 2;
    std::vector<double> expected = ys;
    for (int passes = 0; passes <= 3; ++passes) {
        if (passes > 0)
            expected = WindowedMean(xs, expected, half);
        f.smoothingPasses = passes;
        std::vector<double> out;
        ASSERT_TRUE(f.Smooth(out)) << passes;
        // One value per order position: the points outside the range (x = -1, 13, 14) and
        // the missing x are left missing at both ends.
        ASSERT_EQ(out.size(), 18u);
        EXPECT_EQ(out[0], kMissingValue);
        EXPECT_EQ(out[16], kMissingValue);
        EXPECT_EQ(out[17], kMissingValue);
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(out[i + 1], expected[i], 1e-12 * 100) << "pass " << passes << " x " << xs[i];
    }
    // The window about x = 5.5 holds no present value.
    f.smoothingPasses = 1;
    std::vector<double> out;
    ASSERT_TRUE(f.Smooth(out));
    EXPECT_EQ(out[7], kMissingValue);
}

// The Smooth window's presses: each goes on from the memo of the one before when only the
// passes grew, and starts again when a value changed or the passes went down.
TEST_F(SmoothingData, AMemoGoesOnFromThePassesBeforeOnlyWhileTheValuesStayTheSame) {
    std::vector<double> xs, ys;
    Stretch(xs, ys);
    const double half = 5 * (12 - 0.5) / (xs.size() - 1) / 2;
    const struct {
        int passes;
        double newValueAtNine; // the value at x = 9 (stored item 10, stretch place 11); 0 keeps it
    } presses[] = {{1, 0}, {2, 0}, {4, 0}, {4, 0}, {5, 50}, {2, 0}, {3, 0}};
    CjeSmoothingMemo memo;
    for (const auto& press : presses) {
        if (press.newValueAtNine != 0) {
            y.SetValue(10, press.newValueAtNine);
            ys[11] = press.newValueAtNine;
        }
        std::vector<double> expected = ys;
        for (int pass = 0; pass < press.passes; ++pass)
            expected = WindowedMean(xs, expected, half);
        f.smoothingPasses = press.passes;
        std::vector<double> out;
        ASSERT_TRUE(f.Smooth(out, &memo));
        EXPECT_EQ(memo.passes, press.passes);
        ASSERT_EQ(out.size(), 18u);
        EXPECT_EQ(out[0], kMissingValue);
        EXPECT_EQ(out[17], kMissingValue);
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(out[i + 1], expected[i], 1e-10) << press.passes << " passes, x " << xs[i];
    }
}

TEST_F(SmoothingData, SmoothingNeedsTwoPositionsAndBoundsItsPasses) {
    std::vector<double> out;
    f.yChannel = nullptr;
    EXPECT_FALSE(f.Smooth(out));
    f.yChannel = &y;
    x.Show(3.2, 3.9);
    EXPECT_FALSE(f.Smooth(out));
    x.Show(2.9, 4.1);
    EXPECT_TRUE(f.Smooth(out));

    // A count set from outside the dialog runs no more than the bound allows.
    x.Show(0, 12);
    std::vector<double> bounded;
    f.smoothingPasses = CjeFunction::kMaxSmoothingPasses;
    ASSERT_TRUE(f.Smooth(bounded));
    f.smoothingPasses = INT_MAX;
    ASSERT_TRUE(f.Smooth(out));
    EXPECT_EQ(out, bounded);
    f.smoothingPasses = -5;
    ASSERT_TRUE(f.Smooth(out));
    EXPECT_EQ(out[1], 1);
}

TEST_F(SmoothingData, SmoothingIntoAChannelWritesTheStretchAtItsItems) {
    RealChannel target(std::vector<double>(18, 77.0));
    f.smoothingPasses = 1;
    std::vector<double> out;
    ASSERT_TRUE(f.Smooth(out));
    f.SmoothIntoChannel(&target);
    // Item 1 holds x = 0.5, the first position of the stretch; item 12 (x = -1) lies outside.
    EXPECT_EQ(target.GetValue(1), out[1]);
    EXPECT_EQ(target.GetValue(0), out[5]);
    EXPECT_EQ(target.GetValue(12), 77.0);
    EXPECT_EQ(target.GetValue(16), 77.0);
}

TEST(CjeFunctionSteps, EachCoefficientMovesByTheStepOfItsKindAndTheTextFollows) {
    RealChannel x({0}), y({0});
    x.Show(0, 1000); // x step 10
    y.Show(0, 20);   // y step 0.1
    struct Case {
        int kind;
        char coefficient;
        const char16_t* text;
        bool up;
        double expected;
        const char16_t* expectedText;
    } cases[] = {
        {0, 'a', u"0.05", true, 0.15, u"0.15"},   // coarse: at least 0.1
        {0, 'a', u"250", false, 240, u"240"},     // coarse: a tenth of the power of ten
        {1, 'a', u"0.05", true, 0.051, u"0.051"}, // fine
        {8, 'a', u"50", true, 51, u"51"},         {5, 'a', u"3", true, 3.1, u"3.1"},     // the y step
        {9, 'a', u"3", false, 2.9, u"2.9"},       {4, 'b', u"0", true, 0.001, u"0.001"}, // fine at 0
        {9, 'b', u"0.25", true, 0.26, u"0.26"},   {0, 'b', u"1", true, 11, u"11"},       // the x step
        {3, 'b', u"", false, -10, u"-10"},        {7, 'c', u"1", true, 1.1, u"1.1"},
        {0, 'x', u"-2", false, -12, u"-12"},
    };
    for (const Case& c : cases) {
        CjeFunction f;
        f.functionKind = c.kind;
        f.xChannel = &x;
        f.yChannel = &y;
        CxxTString* text = c.coefficient == 'a'   ? &f.aText
                           : c.coefficient == 'b' ? &f.bText
                           : c.coefficient == 'c' ? &f.cText
                                                  : &f.x0Text;
        *text = c.text;
        double* value = c.coefficient == 'a'   ? &f.a
                        : c.coefficient == 'b' ? &f.b
                        : c.coefficient == 'c' ? &f.c
                                               : &f.x0;
        switch (c.coefficient) {
        case 'a':
            f.StepA(c.up);
            break;
        case 'b':
            f.StepB(c.up);
            break;
        case 'c':
            f.StepC(c.up);
            break;
        default:
            f.StepX0(c.up);
            break;
        }
        EXPECT_NEAR(*value, c.expected, 1e-12) << c.kind << c.coefficient;
        EXPECT_EQ(*text, c.expectedText) << c.kind << c.coefficient;
    }
    // The texts read and write the shown separator.
    CommaSeparator comma;
    CjeFunction f;
    f.aText = u"0,05";
    f.StepA(true);
    EXPECT_NEAR(f.a, 0.15, 1e-12);
    EXPECT_EQ(f.aText, u"0,15");
}

namespace smooth_digits {

// A long noisy recording with uneven steps, gaps in y and a stretch narrowed by the axis.
struct Long {
    RealChannel x, y;
    CjeFunction f;
    Long() {
        std::vector<double> xs, ys;
        unsigned state = 17;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return static_cast<double>((state >> 8) & 0xffff) / 65536.0;
        };
        double x = 100;
        for (int i = 0; i < 3000; ++i) {
            x += 0.01 + 0.004 * next();
            xs.push_back(x);
            ys.push_back(i % 97 == 5 ? kMissingValue : 20 * std::sin(x) + 3 * next() + 1e4);
        }
        this->x.Fill(xs);
        y.Fill(ys);
        this->x.Show(101, 130);
        y.Show(-1e6, 1e6);
        f.xChannel = &this->x;
        f.yChannel = &y;
    }
};

} // namespace smooth_digits

// The values the smoothing gave before it was made faster, at positions spread over the
// stretch (the first and last lie outside it): far more figures than a table shows.
TEST(SmoothingDigits, FasterPassesGiveTheValuesTheyGaveBefore) {
    smooth_digits::Long d;
    const std::size_t positions[] = {0, 100, 101, 102, 500, 1402, 2222, 2999};
    struct Expected {
        int passes;
        double values[8];
    } expected[] = {
        {1,
         {-999999, 10014.01786990917, 10014.365540010482, 10014.609038354303, 9987.3143827205458,
          9990.8627665874392, 10019.660997423187, -999999}},
        {2,
         {-999999, 10013.97462120413, 10014.31767409621, 10014.5481381871, 9987.4691168289319,
          9990.6447113184295, 10019.45183575038, -999999}},
        {5,
         {-999999, 10013.967268456488, 10014.178708421181, 10014.375679491275, 9987.4050452560368,
          9990.5406332203929, 10019.229218879391, -999999}},
    };
    for (const Expected& e : expected) {
        d.f.smoothingPasses = e.passes;
        std::vector<double> out;
        ASSERT_TRUE(d.f.Smooth(out));
        for (std::size_t k = 0; k < std::size(positions); ++k)
            EXPECT_NEAR(out[positions[k]], e.values[k], 1e-9) << e.passes << " passes at " << positions[k];
    }
}

// A value far larger than the rest (a spike of a faulty reading) leaves the sum by
// subtraction: the windows after it hold the plain mean of their own values, to the last
// figures, however many places the walk goes on.
TEST(SmoothingDigits, ASpikeLeavesNoTraceOnceOutOfTheWindow) {
    std::vector<double> xs, ys;
    for (int i = 0; i < 400; ++i) {
        xs.push_back(i);
        ys.push_back(i == 5 ? 1e17 : 0.1 * (i % 7) + 0.3);
    }
    RealChannel x, y;
    x.Fill(xs);
    y.Fill(ys);
    x.Show(0, 399);
    y.Show(-1e18, 1e18);
    CjeFunction f;
    f.xChannel = &x;
    f.yChannel = &y;
    f.smoothingPasses = 1;
    std::vector<double> out;
    ASSERT_TRUE(f.Smooth(out));
    const std::vector<double> expected = WindowedMean(xs, ys, 2.5);
    for (std::size_t i = 8; i < xs.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-13) << "at " << i;
    EXPECT_NEAR(out[5], 1e17 / 5, 1e2);
}

namespace window_ways {

// The window found by x distance for every place, walked as the smoothing always walked it:
// the right end moves on while the next x is within the half-width, the left end while its
// x is beyond it, and the sum keeps its rounding error beside it. The faster ways must give
// these means to the last bit.
std::vector<double> SearchedMeans(const std::vector<double>& x, const std::vector<double>& in, double half) {
    const int n = static_cast<int>(x.size());
    std::vector<double> out(x.size());
    double sum = 0;
    double carry = 0;
    int present = 0;
    const auto take = [&](double value, bool enters) {
        if (value == kMissingValue || value == kFailedValue || std::isnan(value))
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
    for (int i = 0; i < n; ++i) {
        while (right + 1 < n && std::fabs(x[right + 1] - x[i]) <= half)
            take(in[++right], true);
        for (; left <= right && std::fabs(x[left] - x[i]) > half; ++left)
            take(in[left], false);
        if (present == 0)
            sum = carry = 0;
        out[i] = present > 0 ? (sum + carry) / present : kMissingValue;
    }
    return out;
}

bool SameBits(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

struct Recording {
    const char* what;
    std::vector<double> x;
    std::vector<double> y;
    double half;
};

// A long noisy recording at even steps, then changed at places spread over it.
Recording Timed(const char* what, int n, double start, double step) {
    Recording r{what, {}, {}, 0};
    unsigned state = 7;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        r.x.push_back(start + i * step);
        r.y.push_back(3 * std::sin(0.01 * i) + 0.2 + static_cast<double>((state >> 8) & 0xfff) / 4096.0);
    }
    r.half = 5 * std::fabs(r.x.back() - r.x.front()) / (n - 1) / 2;
    return r;
}

std::vector<Recording> Recordings() {
    std::vector<Recording> all;
    all.push_back(Timed("even steps", 3000, 0, 0.01));
    all.push_back(Timed("even steps far from zero, rounded", 3000, 1e6 + 0.3, 0.001));
    {
        // A clock with jitter: steps a little uneven, most windows still five points.
        Recording r = Timed("steps with rounding noise", 3000, 100, 0.1);
        for (std::size_t i = 0; i < r.x.size(); ++i)
            r.x[i] += 1e-9 * static_cast<double>((i * 7919) % 13);
        all.push_back(r);
    }
    {
        // Pauses in the recording: x jumps on at a few places, and at one a point is late.
        Recording r = Timed("gaps in x", 3000, 0, 0.5);
        for (std::size_t at : {400u, 401u, 1750u, 2990u})
            for (std::size_t i = at; i < r.x.size(); ++i)
                r.x[i] += 3;
        r.x[1200] += 0.3;
        all.push_back(r);
    }
    {
        Recording r = Timed("marks and NaNs among the values", 3000, 0, 0.01);
        for (std::size_t at : {0u, 5u, 600u, 601u, 602u, 603u, 604u, 605u, 1401u, 2997u, 2999u})
            r.y[at] = kMissingValue;
        r.y[900] = kFailedValue;
        r.y[1800] = std::nan("");
        // A reading next to the marks is a value like any other.
        r.y[2100] = -999999.3;
        r.y[2400] = -999998.6;
        all.push_back(r);
    }
    {
        Recording r = Timed("a spike of a faulty reading", 3000, 0, 0.01);
        r.y[1000] = 1e17;
        r.y[2000] = -1e300;
        all.push_back(r);
    }
    {
        // Whole steps with a half-width of two: every window edge lands exactly on a point.
        Recording r = Timed("window edge on a point", 3000, 0, 1);
        r.half = 2;
        all.push_back(r);
    }
    {
        // A half-width of three puts seven points in a window.
        Recording r = Timed("edge on a point, wider window", 3000, 0, 1);
        r.half = 3;
        all.push_back(r);
    }
    {
        Recording r = Timed("half-width a hair above two steps", 3000, 0, 1);
        r.half = std::nextafter(2.0, 3.0);
        all.push_back(r);
        r.what = "half-width a hair below three steps";
        r.half = std::nextafter(3.0, 2.0);
        all.push_back(r);
        r.what = "half-width a hair below two steps";
        r.half = std::nextafter(2.0, 1.0);
        all.push_back(r);
    }
    {
        Recording r = Timed("x out of order and not a number", 3000, 0, 0.01);
        std::swap(r.x[700], r.x[703]);
        r.x[1500] = std::nan("");
        r.x[2500] = -r.x[2500];
        all.push_back(r);
    }
    for (int n = 1; n <= 9; ++n)
        all.push_back(Timed("a few points", n, 0, 0.01));
    return all;
}

// The means of one recording against those of the searched windows, bit for bit.
void ExpectSearchedMeans(const Recording& r) {
    const std::vector<double> expected = SearchedMeans(r.x, r.y, r.half);
    std::vector<double> out(r.x.size(), 12345);
    CjeFunction::MovingAverage(r.x.data(), r.y.data(), out.data(), static_cast<int>(r.x.size()), r.half);
    int wrong = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!SameBits(out[i], expected[i]) && ++wrong <= 3)
            ADD_FAILURE() << r.what << " (" << r.x.size() << " points) at " << i << ": " << out[i]
                          << " against " << expected[i];
    }
}

} // namespace window_ways

TEST(SmoothingWindow, EveryWayThroughAPassGivesTheMeansOfTheSearchedWindows) {
    for (const window_ways::Recording& r : window_ways::Recordings())
        window_ways::ExpectSearchedMeans(r);
    // One point half a step early or late, at every place in turn, with and without a mark
    // beside it: the window edges of the places around it land exactly on points.
    const window_ways::Recording steps = window_ways::Timed("one point off its step", 700, 0, 1);
    for (std::size_t at = 0; at < steps.x.size(); ++at) {
        for (const double off : {-0.5, 0.5}) {
            window_ways::Recording r = steps;
            r.half = 2.5;
            r.x[at] += off;
            window_ways::ExpectSearchedMeans(r);
            r.what = "one point off its step, a mark beside it";
            r.y[std::min(at + 1, r.y.size() - 1)] = kMissingValue;
            window_ways::ExpectSearchedMeans(r);
        }
        if (testing::Test::HasFailure())
            break;
    }
}

// A timed channel read in place: every pass over it, and a Plot that goes on from the memo,
// gives the searched means of the pass before.
TEST(SmoothingWindow, PassesOverATimedChannelGiveTheSearchedMeans) {
    window_ways::Recording r = window_ways::Timed("timed", 5000, 0, 0.02);
    r.y[3100] = kMissingValue;
    RealChannel x(r.x), y(r.y);
    x.Show(1, 90); // positions 50 .. 4500
    y.Show(-10, 10);
    CjeFunction f;
    f.xChannel = &x;
    f.yChannel = &y;
    const std::vector<double> xs(r.x.begin() + 50, r.x.begin() + 4501);
    const double half = 5 * (xs.back() - xs.front()) / (xs.size() - 1) / 2;
    std::vector<double> expected(r.y.begin() + 50, r.y.begin() + 4501);
    CjeSmoothingMemo memo;
    for (int passes = 1; passes <= 3; ++passes) {
        expected = window_ways::SearchedMeans(xs, expected, half);
        f.smoothingPasses = passes;
        std::vector<double> out;
        ASSERT_TRUE(f.Smooth(out, &memo));
        ASSERT_EQ(out.size(), r.x.size());
        EXPECT_EQ(out[49], kMissingValue);
        EXPECT_EQ(out[4501], kMissingValue);
        for (std::size_t i = 0; i < xs.size(); ++i)
            ASSERT_TRUE(window_ways::SameBits(out[i + 50], expected[i]))
                << passes << " passes at " << i + 50 << ": " << out[i + 50] << " against " << expected[i];
    }
}
