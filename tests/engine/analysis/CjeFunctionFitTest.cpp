/*
 * Fits lines, power laws, exponentials and sines to known points and compares the coefficients
 * with exact values, published statistics, Python references or stored figures. Fit runs the whole
 * path: it prepares the working ranges, solves, rounds where the kind calls for it and writes the
 * texts. CjeLinearisedFit gives the bare slope and intercept instead, and the tests that call it
 * run PrepareRanges first because it works within those ranges. In the curves, a scales, b is the
 * exponent, rate or frequency, c is the offset and x0 the shift along x. The noise is seeded, so
 * the stored figures can be repeated.
 */
#include "engine/analysis/CjeFunctionFit.h"
#include "engine/document/channels/CjeFunction.h"
#include "core/CxxNumberFormat.h"

#include "tests/common/CommaSeparator.h"
#include "tests/engine/document/PythonReference.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/engine/document/RealChannel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace {

constexpr double kPi = std::numbers::pi;

// Two channels of points and a function of the kind between them; the axes show every
// point unless a case narrows them.
struct Fitted {
    // The channels take the points, and the function only points at them. A copied Fitted would
    // leave its function aimed at the channels of the original, so the tests build each one in
    // place.
    Fitted(const std::vector<double>& xs, const std::vector<double>& ys, int kind) : x(xs), y(ys) {
        x.Show(-1e12, 1e12);
        y.Show(-1e12, 1e12);
        f.functionKind = kind;
        f.xChannel = &x;
        f.yChannel = &y;
    }
    // The channels are declared before the function that refers to them, so they are destroyed
    // after it.
    RealChannel x, y;
    CjeFunction f;
};

// Small noise, the same on every run.
std::vector<double> Noise(std::size_t n, double size, unsigned seed) {
    // The output of mt19937 for a given seed is laid down by the C++ standard, whereas the
    // standard distributions may differ between libraries. That is why the scaling is done by
    // hand: dividing by 2^32 gives 0 up to but not including 1, so a size of 0.01 yields noise
    // from -0.005 to just under 0.005.
    std::mt19937 random(seed);
    std::vector<double> out(n);
    for (double& v : out)
        v = size * (static_cast<double>(random()) / 4294967296.0 - 0.5);
    return out;
}

// The Norris calibration set of the NIST statistical reference data (y, x).
const double kNorris[36][2] = {
    {0.1, 0.2},     {338.8, 337.4}, {118.1, 118.2}, {888.0, 884.6}, {9.2, 10.1},    {228.1, 226.5},
    {668.5, 666.3}, {998.5, 996.3}, {449.1, 448.6}, {778.9, 777.0}, {559.2, 558.2}, {0.3, 0.4},
    {0.1, 0.6},     {778.1, 775.5}, {668.8, 666.9}, {339.3, 338.0}, {448.9, 447.5}, {10.8, 11.6},
    {557.7, 556.0}, {228.3, 228.1}, {998.0, 995.8}, {888.8, 887.6}, {119.6, 120.2}, {0.3, 0.3},
    {0.6, 0.3},     {557.6, 556.8}, {339.3, 339.1}, {888.0, 887.2}, {998.5, 999.0}, {778.9, 779.0},
    {10.2, 11.1},   {117.6, 118.3}, {228.9, 229.2}, {668.4, 669.1}, {449.2, 448.9}, {0.2, 0.5},
};

} // namespace

TEST(CjeFunctionFit, LeastSquaresCasesAndTheirFallbacks) {
    const double e = std::exp(1.0);
    struct Case {
        const char* what;
        int kind;
        std::vector<double> xs, ys;
        // These two go in before the fit. A line keeps x0 and replaces c, as in the second case,
        // where 9 becomes 1. Power laws and exponentials keep both and solve for a and b only.
        double x0, c;
        // When no curve can be found, the coefficients fall back to fixed values and x0 returns to
        // 0: 1, 0, 0 for a line and 1, 1, 0 for an exponential. Equal x values such as 0.1 have no
        // exact binary form, so their mean may differ from them in the last bit; the fit must
        // still see that they have no spread.
        double a, b, expectedC, expectedX0;
    } cases[] = {
        {"line", 0, {0, 1, 2}, {1, 3, 5}, 0, 0, 2, 0, 1, 0},
        {"line about x0", 0, {3, 4, 5}, {1, 3, 5}, 3, 9, 2, 0, 1, 3},
        {"one x at 0.1", 0, {0.1, 0.1, 0.1}, {1, 3, 5}, 0, 0, 1, 0, 0, 0},
        {"one x at 0.7", 0, {0.7, 0.7, 0.7}, {1, 3, 5}, 0, 0, 1, 0, 0, 0},
        {"one x at 100000.1", 0, {100000.1, 100000.1}, {1, 3}, 2, 0, 1, 0, 0, 0},
        {"no point", 0, {}, {}, 5, 0, 1, 0, 0, 0},
        {"exponential",
         8,
         {0, 1, 2, 3},
         {3, 2 * std::sqrt(e) + 1, 2 * e + 1, 2 * std::pow(e, 1.5) + 1},
         0,
         1,
         2,
         0.5,
         1,
         0},
        {"exponential with c above every y", 8, {0, 1, 2}, {1, 2, 3}, 0.5, 3, 1, 1, 0, 0},
        {"power law ignores x <= x0", 4, {0, 1, 2, 3, 5}, {100, -100, 3, 12, 48}, 1, 0, 3, 2, 0, 1},
        {"power law with c",
         4,
         {1, 2, 4},
         {0.5 + 2, 0.5 + 2 * std::sqrt(2.0), 0.5 + 4},
         0,
         0.5,
         2,
         0.5,
         0.5,
         0},
    };
    for (Case& c : cases) {
        Fitted t(c.xs, c.ys, c.kind);
        // For a power law with x0 = 1, the points at x = 0 and x = 1 have no logarithm of x - x0
        // and are left out. The others give 3 at distance 1, 12 at 2 and 48 at 4, which is 3 times
        // the distance squared.
        t.f.x0 = c.x0;
        t.f.c = c.c;
        t.f.Fit();
        EXPECT_NEAR(t.f.a, c.a, 1e-12) << c.what;
        EXPECT_NEAR(t.f.b, c.b, 1e-12) << c.what;
        EXPECT_NEAR(t.f.c, c.expectedC, 1e-12) << c.what;
        EXPECT_EQ(t.f.x0, c.expectedX0) << c.what;
    }
    // Kinds without a fit of their own take 1, 1, 0, 0; kinds beyond the table keep theirs.
    for (int kind : {1, 2, 3, 5, 6, 7, 12}) {
        Fitted t({0, 1, 2}, {1, 3, 5}, kind);
        // The coefficients start from values that differ from the fallback, so that a reset can be
        // told apart from being left alone.
        t.f.a = 4;
        t.f.b = 5;
        t.f.c = 6;
        t.f.x0 = 7;
        t.f.Fit();
        const bool fitted = kind != 12;
        EXPECT_EQ(t.f.a, fitted ? 1 : 4) << kind;
        EXPECT_EQ(t.f.b, fitted ? 1 : 5) << kind;
        EXPECT_EQ(t.f.c, fitted ? 0 : 6) << kind;
        EXPECT_EQ(t.f.x0, fitted ? 0 : 7) << kind;
    }
}

TEST(CjeFunctionFit, OnlyPointsInsideTheWorkingRangesCount) {
    // The line y = 2x + 1 with one point beyond the y axis and one beyond the x axis.
    Fitted t({0, 1, 2, 3, 9}, {1, 3, 5, 1000, 0}, 0);
    // Point (9, 0) lies beyond x = 5 and point (3, 1000) beyond y = 10. The three left lie exactly
    // on the line.
    t.x.Show(0, 5);
    t.y.Show(10, -10); // either direction
    t.f.Fit();
    EXPECT_NEAR(t.f.a, 2, 1e-12);
    EXPECT_NEAR(t.f.c, 1, 1e-12);
    EXPECT_TRUE(t.f.yRange.Equals(CjeMinMaxReal(-10, 10)));

    // The analysis span's value limits take the place of the shown range.
    Fitted s({0, 1, 2, 3, 4}, {1, 3, 5, 0, 0}, 0);
    s.x.Show(0, 5);
    // The limits come from items 0 to 2 and so are 0 to 2. The points at x = 3 and x = 4 are still
    // on the shown axis, and taking either would pull the slope away from 2.
    s.x.GetScale().SetLimitsFromItems(nullptr, &s.x, 0, 2, 0, 0);
    s.f.Fit();
    EXPECT_TRUE(s.f.xRange.Equals(CjeMinMaxReal(0, 2)));
    EXPECT_NEAR(s.f.a, 2, 1e-12);
    EXPECT_NEAR(s.f.c, 1, 1e-12);
}

TEST(CjeFunctionFit, CoefficientsAreRoundedAndTheirTextsCarryFourFigures) {
    // The exact slope is 2.234567789 - 1.000000123 = 1.234567666. Six figures make the stored
    // value 1.23457, and four figures make the text 1.235. The intercept 1.000000123 rounds to 1.
    Fitted t({0, 1}, {1.000000123, 2.234567789}, 0);
    t.f.Fit();
    EXPECT_EQ(t.f.a, 1.23457);
    EXPECT_EQ(t.f.c, 1);
    EXPECT_EQ(t.f.aText, u"1.235");
    EXPECT_EQ(t.f.bText, u"0");
    EXPECT_EQ(t.f.cText, u"1");
    // While this object lives the decimal separator is a comma. The fit has to be run again,
    // because the texts are written during the fit.
    CommaSeparator comma;
    t.f.Fit();
    EXPECT_EQ(t.f.aText, u"1,235");
}

TEST(CjeFunctionFit, TheNorrisCertifiedValues) {
    std::vector<double> xs, ys;
    for (const auto& row : kNorris) {
        ys.push_back(row[0]);
        xs.push_back(row[1]);
    }
    Fitted t(xs, ys, 0);
    // The ranges have to be ready before the direct call below. That call returns the coefficients
    // unrounded, which lets them be compared to ten figures; Fit would already have cut them to
    // six.
    t.f.PrepareRanges();
    double slope = 0, intercept = 0;
    ASSERT_TRUE(CjeLinearisedFit(t.f, slope, intercept));
    EXPECT_NEAR(slope, 1.00211681802045, 1e-10 * 1.00211681802045);
    EXPECT_NEAR(intercept, -0.262323073774029, 1e-10 * 0.262323073774029);
    t.f.Fit();
    EXPECT_EQ(t.f.a, 1.00212);
    EXPECT_EQ(t.f.b, 0);
    EXPECT_EQ(t.f.c, -0.262323);
}

TEST(CjeFunctionFit, FarFromZeroTheSlopeMatchesExactRationalArithmetic) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    std::vector<double> xs, ys;
    const std::vector<double> noise = Noise(100, 0.01, 7);
    for (int k = 0; k < 100; ++k) {
        // Near 1e9 the square of x is about 1e18, beyond the 2^53 up to which a double holds whole
        // numbers exactly, while the x values span only 99. Sums of raw squares would lose that
        // spread, so the fit has to work with distances from a centre.
        xs.push_back(1e9 + k);
        ys.push_back(2.5 * k + 1 + noise[static_cast<std::size_t>(k)]);
    }
    Fitted t(xs, ys, 0);
    t.f.PrepareRanges();
    double slope = 0, intercept = 0;
    ASSERT_TRUE(CjeLinearisedFit(t.f, slope, intercept));

    // The exact slope of the very doubles we fitted, and numpy's for comparison.
    const std::string script =
        "import sys\n"
        "from fractions import Fraction as F\n"
        "import numpy\n"
        "xs = [float(v) for v in sys.argv[1].split(',')]\n"
        "ys = [float(v) for v in sys.argv[2].split(',')]\n"
        "X = [F(v) for v in xs]; Y = [F(v) for v in ys]; n = len(X)\n"
        "mx = sum(X) / n; my = sum(Y) / n\n"
        "s = sum((x - mx) * (y - my) for x, y in zip(X, Y)) / sum((x - mx) ** 2 for x in X)\n"
        "print(repr(float(s)))\n"
        "print(repr(float(numpy.polyfit(numpy.array(xs), numpy.array(ys), 1)[0])))\n";
    std::vector<double> reference;
    // The points travel to Python as text, so the reference is exact for our doubles only if that
    // text restores the same bits.
    ASSERT_TRUE(RunPythonNumbers(python, script, {NumbersArg(xs), NumbersArg(ys)}, reference));
    ASSERT_EQ(reference.size(), 2u);
    const double exact = reference[0];
    EXPECT_NEAR(slope, exact, 1e-12 * std::fabs(exact));
    // The figure from numpy is printed for comparison and decides nothing; only the exact slope is
    // tested.
    std::cout << "slope relative error: ours " << std::fabs(slope - exact) / exact << ", numpy polyfit "
              << std::fabs(reference[1] - exact) / exact << "\n";
}

TEST(CjeFunctionFit, PowerAndExponentialFitsMatchNumpysLinearisedFit) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    struct Case {
        int kind;
        double x0, c;
    } cases[] = {{8, 0, 0}, {8, 1.5, -2}, {4, 0, 0}, {4, 0.25, 1}};
    for (const Case& k : cases) {
        std::vector<double> xs, ys;
        // The seed depends on the kind, so both exponential cases share one noise and both power
        // cases share another.
        const std::vector<double> noise = Noise(200, 0.04, 11 + k.kind);
        for (int i = 0; i < 200; ++i) {
            const double x = 0.3 + 0.05 * i;
            const double u = x - k.x0;
            // The absolute value keeps the power real if x lies below x0. With these cases the
            // smallest distance for kind 4 is 0.3 - 0.25 = 0.05, so its points stay usable.
            const double clean = k.kind == 8 ? 1.7 * std::exp(-0.8 * u) : 2.3 * std::pow(std::fabs(u), 1.6);
            xs.push_back(x);
            // The noise multiplies the curve by 0.98 to 1.02 and is not added to it, so y stays
            // above c and no point drops out when the logarithm of y - c is taken.
            ys.push_back(k.c + clean * (1 + noise[static_cast<std::size_t>(i)]));
        }
        Fitted t(xs, ys, k.kind);
        t.f.x0 = k.x0;
        t.f.c = k.c;
        t.f.PrepareRanges();
        double slope = 0, intercept = 0;
        ASSERT_TRUE(CjeLinearisedFit(t.f, slope, intercept));

        // The reference applies the same selection as the fit, y above c and for kind 4 also x
        // above x0, and then fits a straight line to the logarithms. If the two selections
        // differed, the slopes would not agree.
        const std::string script = "import sys, numpy\n"
                                   "kind, x0, c = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])\n"
                                   "x = numpy.array([float(v) for v in sys.argv[4].split(',')])\n"
                                   "y = numpy.array([float(v) for v in sys.argv[5].split(',')])\n"
                                   "u = x - x0\n"
                                   "keep = (y > c) & ((u > 0) if kind == 4 else True)\n"
                                   "t = numpy.log(u[keep]) if kind == 4 else u[keep]\n"
                                   "s, i = numpy.polyfit(t, numpy.log(y[keep] - c), 1)\n"
                                   "print(repr(float(s))); print(repr(float(i)))\n";
        std::vector<double> reference;
        ASSERT_TRUE(RunPythonNumbers(
            python, script,
            {std::to_string(k.kind), NumberArg(k.x0), NumberArg(k.c), NumbersArg(xs), NumbersArg(ys)},
            reference));
        ASSERT_EQ(reference.size(), 2u);
        EXPECT_NEAR(slope, reference[0], 1e-10 * std::fabs(reference[0])) << k.kind << " " << k.x0;
        EXPECT_NEAR(intercept, reference[1], 1e-10 * std::fabs(reference[1])) << k.kind << " " << k.x0;
        // What the user sees is the same fit, rounded.
        t.f.Fit();
        // Rounding to six figures changes a value by at most 5 parts in a million, so 1e-5 leaves
        // room for it. The intercept belongs to the logarithm of a, hence the exponential on the
        // next line.
        EXPECT_NEAR(t.f.b, slope, 1e-5 * std::fabs(slope));
        EXPECT_NEAR(t.f.a, std::exp(intercept), 1e-5 * std::exp(intercept));
        EXPECT_EQ(t.f.c, k.c);
    }
}

TEST(CjeFunctionFit, ASineOverWholePeriodsWhereverItStarts) {
    // 2 sin x + cos x = sqrt(5) sin(x + atan(1/2)): 20 periods in 1000 samples.
    const double delta = 20 * 2 * kPi / 1000;
    for (double start : {0.0, 1.3, -7.9, 250.0}) {
        std::vector<double> xs, ys;
        for (int k = 0; k < 1000; ++k) {
            const double x = start + k * delta;
            xs.push_back(x);
            ys.push_back(2 * std::sin(x) + std::cos(x));
        }
        Fitted t(xs, ys, 9);
        t.f.Fit();
        EXPECT_NEAR(t.f.a, std::sqrt(5.0), 1e-4) << start;
        // The coefficient b counts periods per unit of x, so a plain sin x, with a period of 2 pi,
        // gives 1 / (2 pi).
        EXPECT_NEAR(t.f.b, 1 / (2 * kPi), 1e-7) << start;
        // The comparison is exact: the trace that rounding leaves in the mean of whole periods
        // must not show up as an offset.
        EXPECT_EQ(t.f.c, 0) << start;
        // The shift is reported in the period next to 0 and not near the data: samples starting at
        // 250 give the same -0.4636 as samples starting at 0.
        EXPECT_NEAR(t.f.x0, -std::atan(0.5), 1e-4) << start;
        EXPECT_EQ(t.f.aText, u"2.236") << start;
        EXPECT_EQ(t.f.x0Text, u"-0.4636") << start;
    }
}

TEST(CjeFunctionFit, ASineFitThatCannotProceedKeepsItsStartValues) {
    // A missing x gets a plain y of 0, so that only the x channel has the gap and the sine is not
    // taken of the marker value.
    auto sine = [](const std::vector<double>& xs) {
        std::vector<double> ys;
        for (double x : xs)
            ys.push_back(x == kMissingValue ? 0 : std::sin(x));
        return ys;
    };
    std::vector<double> even;
    for (int k = 0; k < 64; ++k)
        even.push_back(0.25 * k);
    std::vector<double> gap = even;
    gap[30] = kMissingValue;
    std::vector<double> uneven = even;
    // The spacing is 0.25, so a shift of 0.01 is 4 percent of a step, already too much for the
    // sine fit, which needs even samples.
    uneven[30] += 0.01;
    struct Case {
        const char* what;
        std::vector<double> xs;
    } cases[] = {{"missing x", gap}, {"uneven", uneven}, {"one point", {1}}, {"no point", {}}};
    for (const Case& c : cases) {
        Fitted t(c.xs, sine(c.xs), 9);
        // These must be overwritten: the start values of the sine fit are 10, 0.1, 0 and 0,
        // whatever the function held before.
        t.f.c = 3;
        t.f.x0 = 4;
        t.f.Fit();
        EXPECT_EQ(t.f.a, 10) << c.what;
        EXPECT_EQ(t.f.b, 0.1) << c.what;
        EXPECT_EQ(t.f.c, 0) << c.what;
        EXPECT_EQ(t.f.x0, 0) << c.what;
        EXPECT_EQ(t.f.bText, u"0.1") << c.what;
        EXPECT_EQ(t.f.x0Text, u"0") << c.what;
    }
    // Channels that hold no real values are not fitted.
    TestChannel items;
    Fitted t(even, sine(even), 9);
    t.f.xChannel = &items;
    t.f.Fit();
    EXPECT_EQ(t.f.a, 10);
    // Points outside the ranges do not break the spacing: the stretch lies between them.
    Fitted r(even, sine(even), 9);
    // The samples run from 0 to 15.75. The axis keeps those from 1 to 14, an unbroken and even
    // stretch of 53 points, so the fit can go ahead.
    r.x.Show(1, 14);
    r.f.Fit();
    // An amplitude of 10 is the start value and would mean that no fit took place.
    EXPECT_NE(r.f.a, 10);
}

TEST(CjeFunctionFit, ANoisySineAgreesWithScipysCurveFit) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    // 22 whole periods of 3.2 sin(2 pi 0.44 (x - 0.55)) + 1.5 with 3 % noise.
    std::vector<double> xs, ys;
    // The range of 0.06 times the amplitude lies around 0, which makes the noise at most 3 percent
    // of 3.2, or 0.096, either way.
    const std::vector<double> noise = Noise(1000, 0.06 * 3.2, 5);
    for (int k = 0; k < 1000; ++k) {
        const double x = 0.05 * k;
        xs.push_back(x);
        ys.push_back(3.2 * std::sin(2 * kPi * 0.44 * (x - 0.55)) + 1.5 + noise[static_cast<std::size_t>(k)]);
    }
    Fitted t(xs, ys, 9);
    t.f.Fit();
    ASSERT_NE(t.f.a, 10);
    // The reference search starts from our own coefficients, so it settles in the same minimum.
    // The test then shows how far our result was from the least squares optimum.
    const std::string script = "import sys, numpy\n"
                               "from scipy.optimize import curve_fit\n"
                               "x = numpy.array([float(v) for v in sys.argv[1].split(',')])\n"
                               "y = numpy.array([float(v) for v in sys.argv[2].split(',')])\n"
                               "p0 = [float(v) for v in sys.argv[3].split(',')]\n"
                               "f = lambda x, a, b, c, x0: a * numpy.sin(2 * numpy.pi * b * (x - x0)) + c\n"
                               "p, _ = curve_fit(f, x, y, p0=p0)\n"
                               "[print(repr(float(v))) for v in p]\n";
    std::vector<double> p;
    ASSERT_TRUE(RunPythonNumbers(
        python, script, {NumbersArg(xs), NumbersArg(ys), NumbersArg({t.f.a, t.f.b, t.f.c, t.f.x0})}, p));
    ASSERT_EQ(p.size(), 4u);
    const double period = 1 / p[1];
    // x0 is the same phase whichever whole period it was placed in.
    const double shift = std::remainder(t.f.x0 - p[3], period);
    EXPECT_NEAR(t.f.b, p[1], 1e-6 * p[1]);
    EXPECT_NEAR(t.f.a, p[0], 1e-3 * p[0]);
    // The tolerance follows the amplitude and not the offset, since the noise that blurs the
    // offset scales with the amplitude.
    EXPECT_NEAR(t.f.c, p[2], 1e-3 * p[0]);
    EXPECT_NEAR(shift, 0, 1e-3 * period);
    std::cout << "against curve_fit: b " << std::fabs(t.f.b - p[1]) / p[1] << " relative, a "
              << std::fabs(t.f.a - p[0]) / p[0] << " relative, c " << std::fabs(t.f.c - p[2]) / p[0]
              << " of the amplitude, x0 " << std::fabs(shift) / period << " of the period\n";
}

// A long line is summed a block at a time where a whole block is usable: one unusable
// point in a block, on either side of a pair of points tested together, must still be
// left out, at the start, in the middle or in the last short block.
TEST(CjeFunctionFit, OneUnusablePointInALongLineIsLeftOutWhereverItLies) {
    struct Bad {
        const char* what;
        bool inX;
        double value;
    };
    const Bad bads[] = {
        {"missing x", true, kMissingValue},  {"failed x", true, kFailedValue},
        {"NaN x", true, std::nan("")},       {"x beyond the axis", true, 5e4},
        {"missing y", false, kMissingValue}, {"failed y", false, kFailedValue},
        {"NaN y", false, std::nan("")},      {"y beyond the axis", false, 5e5},
    };
    constexpr std::size_t kCount = 2100;
    for (const Bad& bad : bads) {
        // Items 0 and 1 are the two sides of the first pair, 700 and 701 the two sides of a pair
        // further in, and 2099 is the last item of the line.
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{1}, std::size_t{700}, std::size_t{701}, std::size_t{2099}}) {
            std::vector<double> xs(kCount), ys(kCount);
            for (std::size_t i = 0; i < kCount; ++i) {
                xs[i] = 0.5 * static_cast<double>(i);
                ys[i] = 2 * xs[i] + 1;
            }
            // Off the line, so that the point would move the fit if it were taken.
            if (bad.inX)
                xs[at] = bad.value;
            else
                ys[at] = bad.value;
            // A plain number such as x = 5e4 could enter the sums if the axis were ignored, so its
            // y is set to -7, far from the line, where it would drag the slope visibly away from
            // 2.
            if (bad.inX && !std::isnan(bad.value) && !IsMissing(bad.value))
                ys[at] = -7;
            Fitted t(xs, ys, 0);
            // The good points reach x = 1049.5 and y = 2100, well inside these ranges, so only the
            // bad values of 5e4 and 5e5 fall outside.
            t.x.Show(-1, 1e4);
            t.y.Show(-1e5, 1e5);
            t.f.PrepareRanges();
            double slope = 0, intercept = 0;
            ASSERT_TRUE(CjeLinearisedFit(t.f, slope, intercept)) << bad.what << " at " << at;
            EXPECT_NEAR(slope, 2, 1e-12) << bad.what << " at " << at;
            EXPECT_NEAR(intercept, 1, 1e-9) << bad.what << " at " << at;
        }
    }
}

// Real channels are read straight from their stores; any other channel through its values
// one by one. Both must give the same sums to the last bit, gaps, failed values, NaN and
// points outside the working ranges included.
TEST(CjeFunctionFit, AStoreReadInPlaceFitsBitForBitAsValuesAskedOneByOne) {
    // The lengths match those of the channels below, and five items are then spoilt in different
    // ways, one after another, so that usable and unusable points meet inside one stretch.
    std::vector<double> xs(5000), ys(5000);
    const std::vector<double> noise = Noise(xs.size(), 0.2, 49);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = 1e6 + 0.25 * static_cast<double>(i);
        ys[i] = 3 + 0.5 * std::exp(0.0005 * static_cast<double>(i)) + noise[i];
    }
    ys[10] = kMissingValue;
    ys[11] = kFailedValue;
    ys[12] = std::nan("");
    ys[13] = 1e9; // beyond the y axis
    xs[14] = kMissingValue;
    for (const int kind : {0, 4, 8}) {
        Fitted real(xs, ys, kind);
        real.y.Show(-1e6, 1e6);
        // The shift keeps the logarithms usable: for kind 4 the distances from 999000 start at
        // 1000 and stay above 0, and for kind 8 starting at 1000000 keeps the exponents small.
        real.f.x0 = kind == 4 ? 999000 : 1000000;
        // The y values stay above 3, so subtracting 2 leaves something positive to take the
        // logarithm of.
        real.f.c = kind == 0 ? 0 : 2;
        real.f.PrepareRanges();

        TestChannel asked;
        asked.SetItemCount(static_cast<int>(ys.size()));
        for (std::size_t i = 0; i < ys.size(); ++i)
            asked.SetValue(static_cast<int>(i), ys[i]);
        // The copy shares the x channel and the ranges already prepared; only the y channel is
        // exchanged. A difference in the results can therefore come only from how y is read.
        CjeFunction generic = real.f;
        generic.yChannel = &asked;

        // The two pairs start from different values, so a result that was not written would show
        // up as a mismatch.
        double slope = 0, intercept = 0, genericSlope = 1, genericIntercept = 1;
        ASSERT_TRUE(CjeLinearisedFit(real.f, slope, intercept)) << kind;
        ASSERT_TRUE(CjeLinearisedFit(generic, genericSlope, genericIntercept)) << kind;
        // Comparing the bits is stricter than comparing the numbers: it would tell 0 from -0,
        // which compare equal as doubles.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(slope), std::bit_cast<std::uint64_t>(genericSlope)) << kind;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(intercept), std::bit_cast<std::uint64_t>(genericIntercept))
            << kind;
    }
}

namespace fit_digits {

// One set of points with the settings its fit starts from. The order of the sets matters, because
// the test pairs them with the expected figures by index.
struct Data {
    const char* what;
    int kind;
    std::vector<double> xs, ys;
    // The offset to subtract before taking logarithms; it counts for the exponential and power law
    // kinds, while a line replaces it.
    double c = 0;
    // These limits narrow the x axis alone; the y axis keeps the wide range that Fitted gives it.
    double showLow = -1e12, showHigh = 1e12;
};

std::vector<Data> Cases() {
    std::vector<Data> out;
    {
        Data d{"noisy line far from 0", 0, {}, {}};
        const std::vector<double> noise = Noise(20000, 0.6, 11);
        for (int i = 0; i < 20000; ++i) {
            d.xs.push_back(1e6 + 0.01 * i);
            d.ys.push_back(3.7 - 0.25 * 0.01 * i + noise[static_cast<std::size_t>(i)]);
        }
        out.push_back(d);
    }
    {
        // The samples run from 0 to 199.9, and only those between 50 and 150 may take part, about
        // half of them.
        Data d{"line inside a narrowed axis", 0, {}, {}, 0, 50, 150};
        const std::vector<double> noise = Noise(2000, 1.0, 12);
        for (int i = 0; i < 2000; ++i) {
            d.xs.push_back(0.1 * i);
            d.ys.push_back(0.5 * 0.1 * i + 2 + noise[static_cast<std::size_t>(i)]);
        }
        out.push_back(d);
    }
    {
        Data d{"decay above c", 8, {}, {}, 0.5};
        const std::vector<double> noise = Noise(5000, 0.02, 13);
        for (int i = 0; i < 5000; ++i) {
            d.xs.push_back(0.001 * i);
            // At the far end the curve is only about 0.006 above 0.5 while the noise reaches 0.01,
            // so points there can fall to c or below and have to be left out of the logarithms.
            d.ys.push_back(0.5 + 4 * std::exp(-1.3 * 0.001 * i) + noise[static_cast<std::size_t>(i)]);
        }
        out.push_back(d);
    }
    {
        Data d{"power law", 4, {}, {}};
        const std::vector<double> noise = Noise(3000, 0.1, 14);
        for (int i = 0; i < 3000; ++i) {
            // Counting from 1 keeps x above 0, where the logarithm exists.
            const double x = 0.01 * (i + 1);
            d.xs.push_back(x);
            // The extra 0.2 is not covered by c, which stays 0. The best power law is therefore
            // not 2 times x to the 1.5 but about 2.545 times x to the 1.409, as the expected
            // figures show.
            d.ys.push_back(2 * std::pow(x, 1.5) + 0.2 + noise[static_cast<std::size_t>(i)]);
        }
        out.push_back(d);
    }
    {
        Data d{"long noisy sine", 9, {}, {}};
        const std::vector<double> noise = Noise(200000, 0.05, 3);
        for (int i = 0; i < 200000; ++i) {
            const double x = 0.01 * i;
            d.xs.push_back(x);
            // The data span 2000 in x, which at a frequency of 0.05 makes 100 whole periods.
            d.ys.push_back(2 * std::sin(2 * kPi * 0.05 * (x - 1)) + 0.5 + noise[static_cast<std::size_t>(i)]);
        }
        out.push_back(d);
    }
    {
        Data d{"short noisy sine", 9, {}, {}};
        const std::vector<double> noise = Noise(1000, 0.06 * 3.2, 5);
        for (int i = 0; i < 1000; ++i) {
            const double x = 0.05 * i;
            d.xs.push_back(x);
            d.ys.push_back(3.2 * std::sin(2 * kPi * 0.44 * (x - 0.55)) + 1.5 +
                           noise[static_cast<std::size_t>(i)]);
        }
        out.push_back(d);
    }
    {
        Data d{"cosine far from 0, not whole periods", 9, {}, {}};
        const std::vector<double> noise = Noise(4000, 0.1, 15);
        for (int i = 0; i < 4000; ++i) {
            const double x = 250 + 0.003 * i;
            d.xs.push_back(x);
            // The data span 12 in x, which at 3.3 periods per unit makes 39.6 periods, so the last
            // one is cut short. A cosine is a sine that starts a quarter period earlier, here 1 /
            // 13.2 = 0.076, close to the expected shift of -0.079.
            d.ys.push_back(1.2 * std::cos(2 * kPi * 3.3 * x) - 0.7 + noise[static_cast<std::size_t>(i)]);
        }
        out.push_back(d);
    }
    return out;
}

} // namespace fit_digits

// The coefficients the fits gave before they were made faster, to the figures the fit
// dialogs show (six) and as their texts: a faster fit must find the same curve.
TEST(CjeFunctionFit, FasterFitsGiveTheCoefficientsTheyGaveBefore) {
    // The figures belong to these exact points: changing a seed, a length or the order in which
    // noise is drawn changes them. For the line far from 0 the intercept is read a million units
    // away from the data, so a slope off by 0.000025 moves it by 25, from about 250004 to 250029.
    struct Expected {
        const char* what;
        double a, b, c, x0;
        const char16_t *aText, *bText, *cText, *x0Text;
    } expected[] = {
        {"noisy line far from 0", -0.250025, 0, 250029, 0, u"-0.25", u"0", u"2.5e+05", u"0"},
        {"line inside a narrowed axis", 0.500216, 0, 1.9817, 0, u"0.5002", u"0", u"1.982", u"0"},
        {"decay above c", 4.13276, -1.32283, 0.5, 0, u"4.133", u"-1.323", u"0.5", u"0"},
        {"power law", 2.54534, 1.40942, 0, 0, u"2.545", u"1.409", u"0", u"0"},
        {"long noisy sine", 1.9999620859221794, 0.049999996554106467, 0.50004575392148432, 0.9998669294997401,
         u"2", u"0.05", u"0.5", u"0.9999"},
        {"short noisy sine", 3.2044766534552145, 0.43998297303915024, 1.5008519402499945, 0.54932887858206958,
         u"3.204", u"0.44", u"1.501", u"0.5493"},
        {"cosine far from 0, not whole periods", 1.2055181296281712, 3.299957762161887, -0.70231916221746937,
         -0.079368813784913506, u"1.206", u"3.3", u"-0.7023", u"-0.07937"},
    };
    const std::vector<fit_digits::Data> cases = fit_digits::Cases();
    // The sets are matched by position, so a set added on one side only must stop the test before
    // the wrong pairs are compared.
    ASSERT_EQ(cases.size(), std::size(expected));
    // Both sides are rounded because the sine fit keeps more than six figures. A faster way of
    // summing may change the last digits, but not the figures a user reads.
    auto six = [](double v) { return RoundNearestFigures(v, 6); };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const fit_digits::Data& d = cases[k];
        const Expected& e = expected[k];
        Fitted t(d.xs, d.ys, d.kind);
        t.x.Show(d.showLow, d.showHigh);
        // The offset has to be set before the fit, as the exponential kind takes it as given. The
        // shift x0 is left at its initial value.
        t.f.c = d.c;
        t.f.Fit();
        EXPECT_EQ(six(t.f.a), six(e.a)) << e.what;
        EXPECT_EQ(six(t.f.b), six(e.b)) << e.what;
        EXPECT_EQ(six(t.f.c), six(e.c)) << e.what;
        EXPECT_EQ(six(t.f.x0), six(e.x0)) << e.what;
        // The texts are compared separately, since they carry four figures and their own notation:
        // 250029 is shown as 2.5e+05.
        EXPECT_EQ(t.f.aText, e.aText) << e.what;
        EXPECT_EQ(t.f.bText, e.bText) << e.what;
        EXPECT_EQ(t.f.cText, e.cText) << e.what;
        EXPECT_EQ(t.f.x0Text, e.x0Text) << e.what;
    }
}
