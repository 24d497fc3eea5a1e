/*
 * Checks curve evaluation, filling a channel from a curve, fitting a sine to points, and the sizes
 * of the coefficient steps. Function sets up a curve from its kind and coefficients, and Fill
 * loads a channel that the test then hands to the curve by pointer. The channels are locals of
 * each test, so they must outlive the calls made through those pointers. Expected values are
 * worked out by hand or from the formula the points were made with.
 */
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace cje_function_eval_test {

namespace {

// m serves as an input and as the expected result where a formula has no value. f is an input
// only, and it too must come out as m.
constexpr double m = -999999.0;
constexpr double f = -999999.9;
constexpr double kTwoPi = 6.283185307179586;

CjeFunction Function(int kind, double a, double b, double c, double x0 = 0) {
    CjeFunction fn;
    fn.functionKind = kind;
    fn.a = a;
    fn.b = b;
    fn.c = c;
    fn.x0 = x0;
    return fn;
}

// A real channel holding the values as items 0 .. n-1.
void Fill(CjeChannelReal& channel, const std::vector<double>& values) {
    // Missing marks count as items, so they keep their position in the channel.
    const int n = static_cast<int>(values.size());
    channel.Truncate(n);
    for (int i = 0; i < n; ++i)
        channel.SetValue(i, values[static_cast<std::size_t>(i)]);
    channel.SetItemCount(n);
}

TEST(CjeFunctionEval, EachKindFollowsItsFormulaAndIsMissingWhereItHasNoValue) {
    struct Case {
        const char* what;
        int kind;
        double a, b, c, x0, x;
        double expected;
    };
    const double huge = std::numeric_limits<double>::max();
    // The curves work on u = x - x0. For example, "linear" gives 2 * (4 - 1) + 1 = 7 with b
    // unused, and "cycles" gives 2 * sin(2 pi * 0.25 * 1) + 1 = 3. Kind 10 is one past the last
    // kind with a formula here.
    const std::vector<Case> cases = {
        {"linear", 0, 2, 9, 1, 1, 4, 7},
        {"square ignores c", 1, 3, 9, 5, 0, -2, 12},
        {"inverse", 2, 6, 0, 5, 1, 4, 2},
        {"inverse at 0", 2, 6, 0, 5, 1, 1, m},
        {"inverse square", 3, 8, 0, 5, 0, -2, 2},
        {"inverse square at 0", 3, 8, 0, 5, 0, 0, m},
        {"power, whole exponent of a negative u", 4, 2, 2, 1, 0, -3, 19},
        {"power, root of a negative u", 4, 2, 0.5, 1, 0, -3, m},
        {"power, root", 4, 2, 0.5, 1, 0, 9, 7},
        {"power, 0 to a negative exponent", 4, 2, -1, 1, 3, 3, m},
        {"power, 0 to the 0", 4, 2, 0, 1, 3, 3, m},
        {"sine", 5, 2, 0.5, 1, 0, kTwoPi / 2, 3},
        {"cosine", 6, 2, 1, 1, 0, kTwoPi / 2, -1},
        {"logarithm", 7, 2, 1, 1, 0, std::exp(3.0), 7},
        {"logarithm of 0", 7, 2, 0, 1, 0, 5, m},
        {"logarithm of a negative", 7, 2, 1, 1, 0, -5, m},
        {"exponential", 8, 2, 1, 1, 0, 0, 3},
        {"exponential overflow", 8, 2, 1, 1, 0, 1000, m},
        {"exponential times a huge a", 8, huge, 1, 0, 0, 10, m},
        {"cycles", 9, 2, 0.25, 1, 0, 1, 3},
        {"unknown kind", 10, 1, 1, 1, 0, 1, m},
        {"missing input", 0, 1, 1, 1, 0, m, m},
        {"failed input", 0, 1, 1, 1, 0, f, m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CjeFunction fn = Function(c.kind, c.a, c.b, c.c, c.x0);
        EXPECT_NEAR(fn.Evaluate(c.x), c.expected, 1e-9);
    }
}

TEST(CjeFunctionEval, LargeAnglesAreFoldedIntoOneTurnFirst) {
    const CjeFunction sine = Function(5, 1, 1, 0);
    // Compared exactly, because folding 47 turns of the rounded kTwoPi shifts the sine only in its
    // last digits, which a tolerance would hide. The angle 200 below is expected unfolded.
    EXPECT_EQ(sine.Evaluate(300), std::sin(std::fmod(300.0, kTwoPi)));
    EXPECT_EQ(sine.Evaluate(200), std::sin(200.0));
    EXPECT_EQ(sine.Evaluate(-300), std::sin(std::fmod(-300.0, kTwoPi)));
    const CjeFunction cosine = Function(6, 1, 1, 0);
    EXPECT_EQ(cosine.Evaluate(263), std::cos(std::fmod(263.0, kTwoPi)));
}

TEST(CjeFunctionEval, FillChannelLimitsToTheXRangeInEitherDirection) {
    CjeChannelReal x;
    CjeChannelReal target;
    Fill(x, {0, 1, 3, m, 5, 6});
    target.Truncate(6);
    CjeFunction fn = Function(0, 1, 1, 10);
    fn.xChannel = &x;
    // The limits are given high end first and both count as inside: x = 1 and x = 5 give 11 and
    // 15, while 0 and 6 become missing.
    fn.xRange.Set(5, 1);
    fn.FillChannel(&target);
    EXPECT_EQ(target.GetValues(), (std::vector<double>{m, 11, 13, m, 15, m}));
    EXPECT_EQ(target.GetItemCount(), 6);

    // The whole range, or an empty x range, fills every real x.
    struct Limit {
        bool whole;
        double low, high;
    };
    // Neither case limits anything: the first range is overridden by the whole flag, the second
    // has no width. Items 0 and 5, missing after the fill above, now get 10 and 16.
    for (const Limit& l : {Limit{true, 1, 2}, Limit{false, 2, 2}}) {
        fn.wholeRange = l.whole;
        fn.xRange.Set(l.low, l.high);
        fn.FillChannel(&target);
        EXPECT_EQ(target.GetValues(), (std::vector<double>{10, 11, 13, m, 15, 16}));
    }

    // Without items in the x channel the target is left alone.
    CjeChannelReal empty;
    fn.xChannel = &empty;
    target.SetValue(0, 42);
    fn.FillChannel(&target);
    EXPECT_EQ(target.GetValue(0), 42);
}

TEST(CjeFunctionEval, SineEstimateRecoversTheCoefficientsOverWholePeriods) {
    const double a = 1.5, b = -0.75, c = 2.25, omega = 2;
    std::vector<double> xs, ys;
    const int n = 64;
    // There are 32 even steps to a period and no point at i = n, which would repeat the phase of i
    // = 0. The cosine, the sine and their product therefore each sum to zero, which keeps the
    // three coefficients apart.
    for (int i = 0; i < n; ++i) {
        const double x = (kTwoPi / omega) * i / n * 2; // two whole periods
        xs.push_back(x);
        ys.push_back(a * std::cos(omega * x) + b * std::sin(omega * x) + c);
    }
    // A missing point and one outside the y range are left out.
    xs.push_back(1);
    ys.push_back(m);
    xs.push_back(2);
    ys.push_back(100);
    CjeChannelReal x;
    CjeChannelReal y;
    Fill(x, xs);
    Fill(y, ys);
    CjeFunction fn;
    fn.xChannel = &x;
    fn.yChannel = &y;
    fn.xRange.Set(0, 100);
    // The curve stays between about 0.6 and 3.9, so this range keeps all 64 points. Letting in y =
    // 100 would raise the mean by about 1.5.
    fn.yRange.Set(-10, 10);
    CjeSineParameters p;
    // The frequency is an input: the estimate finds a, b and c for the omega already set.
    p.omega = omega;
    ASSERT_TRUE(fn.EstimateSine(p));
    EXPECT_NEAR(p.a, a, 1e-9);
    EXPECT_NEAR(p.b, b, 1e-9);
    EXPECT_NEAR(p.c, c, 1e-9);
    // Runs after the estimate because it measures the coefficients held in p.
    fn.SineResidual(p);
    EXPECT_NEAR(p.residual, 0, 1e-15);

    // No point inside the ranges: false and nothing changed.
    fn.yRange.Set(500, 600);
    CjeSineParameters none;
    none.a = 7;
    EXPECT_FALSE(fn.EstimateSine(none));
    EXPECT_EQ(none.a, 7);
    fn.SineResidual(none);
    EXPECT_EQ(none.residual, 0);
}

TEST(CjeFunctionEval, StepsArePowersOfTenOfTheRangeOrTheValue) {
    EXPECT_DOUBLE_EQ(CjeFunction::CoarseStep(0.05), 0.1);
    EXPECT_DOUBLE_EQ(CjeFunction::CoarseStep(0), 0.1);
    // 350 has the power of ten 100, and a tenth of that is 10; the sign does not matter.
    EXPECT_DOUBLE_EQ(CjeFunction::CoarseStep(-350), 10);
    EXPECT_DOUBLE_EQ(CjeFunction::FineStep(50), 1);
    EXPECT_DOUBLE_EQ(CjeFunction::FineStep(0.05), 0.001);
    EXPECT_DOUBLE_EQ(CjeFunction::FineStep(0), 0.001);
    // Just below a power of ten counts as that power.
    EXPECT_EQ(CjeFunction::DecimalExponent(999.9999999), 3);
    EXPECT_EQ(CjeFunction::DecimalExponent(999), 2);
    EXPECT_EQ(CjeFunction::DecimalExponent(0.01), -2);

    CjeFunction fn;
    EXPECT_EQ(fn.YStep(), 1);
    EXPECT_EQ(fn.XStep(), 1);
    CjeChannelReal y;
    y.GetScale().SetRange(CjeMinMaxReal(-20, 30));
    fn.yChannel = &y;
    // The width 50 has the power of ten 10, and the step is a hundredth of that. A range without
    // width falls back to 1, as does a missing channel.
    EXPECT_DOUBLE_EQ(fn.YStep(), 0.1);
    y.GetScale().SetRange(CjeMinMaxReal(4, 4));
    EXPECT_EQ(fn.YStep(), 1);
}

} // namespace

} // namespace cje_function_eval_test
