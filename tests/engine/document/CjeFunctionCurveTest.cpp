#include "engine/document/channels/CjeFunction.h"

#include "tests/common/CommaSeparator.h"
#include "tests/engine/document/RealChannel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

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
