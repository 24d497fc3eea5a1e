/*
 * Checks the arithmetic behind a graph scale, from tick placement up to a whole scale with its
 * nested ranges. Fixed tables pin down exact results, and seeded random runs check rules that must
 * hold for arbitrary input. The range pair tests come down to direction, since min may exceed max
 * and each operation either keeps its own order or takes the other pair's. The scale tests then
 * set ranges, pan and zoom, and read back the ranges and ticks that follow. Archive tests write to
 * a byte vector and read the same bytes into a fresh object.
 */
#include "framework/graph/CaaGraphScale.h"

#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// step is signed. labelOffset is the index of the first labelled tick: for 1..11 with step 0.5,
// offset 2 gives 1 + 2 * 0.5 = 2, and 4 ticks per label puts the next label at 4.
struct StepCase {
    double min, max, factor;
    int count;
    double first, step;
    int labelOffset, ticksPerLabel;
};

TEST(CaaGraphScaleFigs, TickValuesAndLabelSpacing) {
    const StepCase cases[] = {
        {0, 10, 1, 21, 0, 0.5, 0, 4},               // step 0.5, a label every 2
        {0, 1000, 1, 21, 0, 50, 0, 4},              // step 50, labels every 200
        {1, 11, 1, 21, 1, 0.5, 2, 4},               // first label at 2, two ticks in
        {0, 0.3, 1, 16, 0, 0.02, 0, 5},             // 0.3 must read as 300 hundredths, not 299
        {10, 0, 1, 21, 10, -0.5, 0, 4},             // descending ranges step downward
        {0, 2e6, 1000, 21, 0, 100, 0, 5},           // ticks are in factor units
        {-3.7, 42, 1, 23, -2, 2, 1, 5},             // t = 457: step 20r, label 100r
        {3, 3, 1, 1, 3, 0, 0, 1},                   // zero width: a single tick
        {1000, 1000.05, 1, 2, 1000, 0.05, 0, 1},    // narrower than 1/10000 of the values
        {100000, 100011, 1, 23, 100000, 0.5, 0, 4}, // steps finer than six figures
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        CaaGraphScaleFigs f;
        // The range goes in unscaled and the ticks come out divided by the factor: 0..2e6 with
        // factor 1000 gives ticks 0, 100 up to 2000.
        f.CalcStep(CaaGraphScaleMinMax(c.min, c.max), c.factor);
        ASSERT_EQ(f.GetCount(), c.count);
        EXPECT_DOUBLE_EQ(f.GetTick(0), c.first);
        // A single tick has no neighbour to measure a step from.
        if (c.count > 1) {
            // Subtracting neighbouring ticks leaves rounding error, as 1000.05 - 1000 is not
            // exactly 0.05, hence the tolerance.
            EXPECT_NEAR(f.GetTick(1) - f.GetTick(0), c.step, 1e-12);
        }
        EXPECT_EQ(f.GetLabelOffset(), c.labelOffset);
        EXPECT_EQ(f.GetTicksPerLabel(), c.ticksPerLabel);
    }
}

TEST(CaaGraphScaleFigs, AnyRangeGivesEvenTicksInsideIt) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-4, 9);
    for (int n = 0; n < 20000; ++n) {
        double a = mantissa(rng) * std::pow(10.0, exponent(rng));
        // The offset has its own exponent and sign, so widths run from far below the size of the
        // values to far above it, and about half the ranges descend.
        double b = a + mantissa(rng) * std::pow(10.0, exponent(rng));
        CaaGraphScaleFigs f;
        f.CalcStep(CaaGraphScaleMinMax(a, b), 1.0);
        ASSERT_GE(f.GetCount(), 1);
        ASSERT_LE(f.GetCount(), CaaGraphScaleFigs::kMaxTicks);
        // Ranges very narrow for their size may hold only one or two ticks, too few for the
        // spacing and coverage checks below.
        if (f.GetCount() <= 2)
            continue;
        double lo = std::min(a, b), hi = std::max(a, b);
        double step = f.GetTick(1) - f.GetTick(0);
        // Range ends are taken to six figures and six decimals before the ticks are placed.
        double slack = std::fabs(step) * 1e-3 + std::max(std::fabs(lo), std::fabs(hi)) * 5e-6 + 1e-6;
        // For 0..10 with step 0.5 the slack is 0.0005 + 0.00005 + 0.000001 = 0.000551, far less
        // than one step, so a misplaced tick still fails.
        for (int i = 0; i < f.GetCount(); ++i) {
            ASSERT_GE(f.GetTick(i), lo - slack) << a << " " << b;
            ASSERT_LE(f.GetTick(i), hi + slack) << a << " " << b;
            if (i > 0) {
                ASSERT_NEAR(f.GetTick(i) - f.GetTick(i - 1), step, slack);
            }
        }
        // Enough ticks to cover most of the range: the step is at most a twentieth of it.
        ASSERT_GE(f.GetCount(), 5) << a << " " << b;
        // A first label a full interval or more into the ticks would mean that an earlier tick had
        // missed its label.
        ASSERT_LT(f.GetLabelOffset(), f.GetTicksPerLabel());
    }
}

TEST(CaaGraphScaleFigs, StoredCountBeyondTheArrayIsAFormatError) {
    VectorArchive out(true);
    CaaGraphScaleFigs f;
    f.CalcStep(CaaGraphScaleMinMax(0, 10), 1);
    f.Serialize(out);
    std::vector<unsigned char> bytes = out.bytes;
    // The count follows the class header; make it 32 and append enough doubles for it.
    std::size_t header = bytes.size() - 12 - 21 * 8;
    // 0..10 gives 21 ticks, so 168 bytes of doubles and 12 other bytes are counted back from the
    // end. Both 21 and 32 fit in one byte, so changing that byte is enough.
    bytes.at(header) = 32;
    // 32 - 21 = 11 more doubles keep the data long enough, so the error has to come from the count
    // and not from running out of bytes.
    bytes.resize(bytes.size() + 11 * 8);
    VectorArchive in(bytes);
    CaaGraphScaleFigs g;
    try {
        g.Serialize(in);
        FAIL() << "count 32 was accepted";
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
    }
    // A refused count must not stay in the object, or a later loop up to GetCount() would run past
    // the tick array.
    EXPECT_EQ(g.GetCount(), 0);
}

// The end with the larger magnitude decides, whatever its sign: 500000 keeps factor 1, -1e6
// already takes 1000 and -2e9 takes 1e6.
TEST(CaaGraphScale, FactorAndCaption) {
    struct {
        double min, max, factor;
        const char16_t* caption;
    } cases[] = {
        {0, 2e6, 1000, u"x1000"}, {0, 500000, 1, u""},       {-2e9, 0, 1e6, u"x10^6"},
        {0, 1e7, 1000, u"x1000"}, {-1e6, 0, 1000, u"x1000"}, {0, 3e10, 1e6, u"x10^6"},
    };
    for (const auto& c : cases) {
        CaaGraphScale s;
        s.SetFullRangeValues(c.min, c.max);
        EXPECT_EQ(s.GetFactor(), c.factor) << c.min << ".." << c.max;
        CxxTString caption;
        s.GetFactorCaption(caption);
        EXPECT_EQ(caption, c.caption);
    }
}

TEST(CaaGraphScaleMinMax, EnsureMinimumWidth) {
    struct {
        double min, max, wantMin, wantMax;
    } cases[] = {
        {0, 0, -0.1, 0.1}, {5, 5, 4.9, 5.1},      {-0.05, 0, -0.1, 0},
        {0, 0.05, 0, 0.1}, {5, 4.95, 5.05, 4.85}, // keeps a descending pair descending
        {2, 7, 2, 7},
    };
    for (const auto& c : cases) {
        CaaGraphScaleMinMax p(c.min, c.max);
        // The result is true even for 2..7, which stays as it is, so it does not tell whether the
        // pair changed. An end at zero stays put when the other end is not zero: -0.05..0 becomes
        // -0.1..0.
        EXPECT_TRUE(p.EnsureMinimumWidth(1));
        EXPECT_NEAR(p.m_min, c.wantMin, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(p.m_max, c.wantMax, 1e-12) << c.min << ".." << c.max;
    }
    CaaGraphScaleMinMax p(-3, -1);
    // The pair is shifted by 3 with its width of 2 kept, not cut off at zero. The second call
    // finds nothing to move and returns false.
    EXPECT_TRUE(p.FitNonNegative(1));
    EXPECT_EQ(p, CaaGraphScaleMinMax(0, 2));
    EXPECT_FALSE(p.FitNonNegative(1));
}

TEST(CaaGraphScaleMinMax, PairOperations) {
    CaaGraphScaleMinMax down(10, 0);
    EXPECT_TRUE(down.Contains(0) && down.Contains(10) && !down.Contains(10.5));

    // Clamping into a narrower range, then following its direction.
    CaaGraphScaleMinMax p(-5, 20);
    // -5..20 is first cut to 0..10, then turned round because the other pair descends.
    p.ClampFollow(down);
    EXPECT_EQ(p, CaaGraphScaleMinMax(10, 0));
    // A pair that collapses while being clamped becomes a copy of the other.
    CaaGraphScaleMinMax q(20, 30);
    // Both 20 and 30 clamp to 10, which would leave a pair of zero width.
    q.ClampFollow(CaaGraphScaleMinMax(0, 10));
    EXPECT_EQ(q, CaaGraphScaleMinMax(0, 10));

    CaaGraphScaleMinMax e(8, 2);
    // Extend keeps the pair's own direction: the union of 2..8 and 5..12 is 2..12, held as 12..2.
    // ExtendFollow below takes the argument's direction instead.
    e.Extend(CaaGraphScaleMinMax(12, 5));
    EXPECT_EQ(e, CaaGraphScaleMinMax(12, 2));
    e.ExtendFollow(CaaGraphScaleMinMax(0, 1));
    EXPECT_EQ(e, CaaGraphScaleMinMax(0, 12));

    CaaGraphScaleMinMax target(100, 200);
    EXPECT_EQ(target.MapFrom(5, CaaGraphScaleMinMax(0, 10)), 150);
    // A source of zero width would mean dividing by zero, so the result is the target's m_min.
    EXPECT_EQ(target.MapFrom(5, CaaGraphScaleMinMax(3, 3)), 100);
    // The marker values pass through unmapped, so that callers can still recognise them
    // afterwards.
    EXPECT_EQ(target.MapFrom(kMissingValue, CaaGraphScaleMinMax(0, 10)), kMissingValue);
    EXPECT_EQ(target.MapFrom(kFailedValue, CaaGraphScaleMinMax(0, 10)), kFailedValue);

    CaaGraphScaleMinMax z(0, 10);
    EXPECT_TRUE(z.ScaleAbout(0, 5, 10)); // what was at 10 now shows 5
    EXPECT_EQ(z, CaaGraphScaleMinMax(0, 5));
    // The ratio is (second - first) / (third - first). Here it is 0 / 2, which would collapse the
    // range; the next call would divide 2 by 0.
    EXPECT_FALSE(z.ScaleAbout(1, 1, 3));
    EXPECT_FALSE(z.ScaleAbout(1, 3, 1));
    CaaGraphScaleMinMax huge(-1e300, 1e300);
    // The ratio of 1e300 to 1e-300 is beyond what a double can hold, so the call must refuse.
    EXPECT_FALSE(huge.ScaleAbout(0, 1e300, 1e-300));
}

// Up and down mean towards larger and smaller values, not away from zero: -1.23 gives -1.2 and
// -1.3. A value within rounding error of a round one, such as 3.00000001, goes to 3 both ways.
TEST(CaaGraphScale, RoundNice) {
    struct {
        double value, width, up, down;
    } cases[] = {
        {47, 47, 50, 40},         {0, 47, 0, 0},        {1.23, 1.23, 1.3, 1.2}, {-1.23, 2.5, -1.2, -1.3},
        {1234, 5000, 1300, 1200}, {2e6, 3e6, 2e6, 2e6}, {3.00000001, 10, 3, 3}, {-47, 100, -40, -50},
    };
    for (const auto& c : cases) {
        double up = c.value, down = c.value;
        RoundUpNice(up, c.width);
        RoundDownNice(down, c.width);
        EXPECT_NEAR(up, c.up, 1e-9) << c.value;
        EXPECT_NEAR(down, c.down, 1e-9) << c.value;
    }
    // Quotients often land just short of a whole number, as 0.3 / 0.1 does in doubles, and a plain
    // floor would then lose a whole unit.
    EXPECT_EQ(FloorTolerant(2.999999), 3);
    EXPECT_EQ(FloorTolerant(2.99), 2);
    EXPECT_EQ(CeilTolerant(3.000001), 3);
    EXPECT_EQ(CeilTolerant(3.01), 4);
    EXPECT_EQ(Pow10(-3), 0.001);
    EXPECT_EQ(Pow10(20), 1e20);
}

TEST(CaaGraphScaleMinMax, FitAroundKeepsZeroInProportion) {
    CaaGraphScaleMinMax p(-1, 2);
    // Reaching -2.5 takes the larger growth, and rounding it outward gives -3. The upper end
    // follows at twice that distance, 6, although 3.5 would have fitted in less.
    EXPECT_TRUE(p.FitAround(CaaGraphScaleMinMax(-2.5, 3.5), 1));
    EXPECT_NEAR(p.m_min, -3, 1e-12);
    EXPECT_NEAR(p.m_max, 6, 1e-12); // zero stays a third of the way up
    // -1..1 already lies inside -3..6, so nothing changes and the result is false.
    EXPECT_FALSE(p.FitAround(CaaGraphScaleMinMax(-1, 1), 1));

    CaaGraphScaleMinMax down(10, 0);
    // 47 rounds out to 50 and the zero end stays. The direction comes from the pair itself, not
    // from the ascending argument.
    EXPECT_TRUE(down.FitAround(CaaGraphScaleMinMax(0, 47), 1));
    EXPECT_EQ(down, CaaGraphScaleMinMax(50, 0));
}

TEST(CaaGraphScale, NestedRangesFollowTheVisibleRange) {
    CaaGraphScale s;
    // The second range equalled the visible one: both shrink into the new full range.
    s.SetFullRangeValues(0, 50);
    EXPECT_EQ(s.GetRange2(), CaaGraphScaleMinMax(0, 50));
    EXPECT_EQ(s.GetRange3(), CaaGraphScaleMinMax(0, 50));
    EXPECT_EQ(s.GetVisibleRange(), CaaGraphScaleMinMax(0, 50));

    // The third range lies inside the second, which the visible range moves with.
    s.SetRange3Values(10, 20);
    EXPECT_EQ(s.GetVisibleRange(), CaaGraphScaleMinMax(0, 50));
    // Equal arguments mean a move of zero, reported as no change.
    EXPECT_FALSE(s.Pan(5, 5));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> move(-30, 30);
    for (int i = 0; i < 200; ++i) {
        double a = move(rng), b = move(rng);
        // Results are ignored because some random moves may be refused; the rules below must hold
        // either way.
        if (i % 2)
            s.Pan(a, b);
        else
            s.Zoom(15, a, b);
        const auto& v = s.GetVisibleRange();
        const auto& r3 = s.GetRange3();
        ASSERT_EQ(s.GetRange2(), v);
        ASSERT_TRUE(v.Contains(r3.m_min) && v.Contains(r3.m_max));
        // Without a least width, repeated zooming in could shrink the range towards nothing.
        ASSERT_GE(std::fabs(v.Width()), 0.1 - 1e-9);
    }

    // Descending stays descending; the display range is always ascending.
    CaaGraphScale d;
    d.SetVisibleRangeValues(10, 0);
    // The value 1 moves to where 3 was, so both ends shift by 1 - 3 = -2.
    EXPECT_TRUE(d.Pan(1, 3));
    EXPECT_EQ(d.GetVisibleRange(), CaaGraphScaleMinMax(8, -2));
    EXPECT_EQ(d.GetDisplayRange(), CaaGraphScaleMinMax(-2, 8));
    // Ticks start at the visible range's first end, 8, not at the low end of the display range.
    EXPECT_EQ(d.GetFigs().GetTick(0), 8);
}

TEST(CaaGraphScale, ZoomThatCannotScaleLeavesTheScale) {
    CaaGraphScale s;
    s.SetVisibleRangeValues(0, 10);
    // Equal second and third arguments give a ratio of 1, which changes nothing; the next call
    // gives 0 / 4, which would collapse the range.
    EXPECT_FALSE(s.Zoom(0, 4, 4));
    EXPECT_FALSE(s.Zoom(4, 4, 8));
    EXPECT_EQ(s.GetVisibleRange(), CaaGraphScaleMinMax(0, 10));
    EXPECT_TRUE(s.Zoom(0, 5, 10));
    EXPECT_EQ(s.GetVisibleRange(), CaaGraphScaleMinMax(0, 5));
    s.SetFullRangeValues(7, 7);
    // The full range has no width here, so the visible range is widened by 0.1 on either side of
    // 7.
    s.ResetVisible();
    EXPECT_NEAR(s.GetVisibleRange().m_min, 6.9, 1e-12);
    EXPECT_NEAR(s.GetVisibleRange().m_max, 7.1, 1e-12);
}

TEST(CaaGraphScale, FitToFullRangeRoundsOutward) {
    CaaGraphScale s;
    s.SetFullRangeValues(0.04, 47.01);
    s.SetVisibleRangeValues(10, 20);
    s.FitToFullRange();
    EXPECT_EQ(s.GetVisibleRange(), CaaGraphScaleMinMax(0, 50));
}

TEST(CaaGraphScale, ArchiveRoundTripIsByteExact) {
    CaaGraphScale s;
    s.SetFullRangeValues(-2e6, 3e6);
    s.SetRange2Values(-1e6, 2e6);
    // A descending visible range differs from the ascending display range, so mixing up the two
    // when loading would show.
    s.SetVisibleRangeValues(2e6, -0.5e6);
    VectorArchive out(true);
    s.Serialize(out);

    VectorArchive in(out.bytes);
    CaaGraphScale t;
    t.Serialize(in);
    // Bytes left over would be taken for the start of whatever is stored next.
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(t.GetFactor(), s.GetFactor());
    EXPECT_EQ(t.GetVisibleRange(), s.GetVisibleRange());
    EXPECT_EQ(t.GetDisplayRange(), s.GetDisplayRange());
    EXPECT_EQ(t.GetFigs().GetCount(), s.GetFigs().GetCount());

    VectorArchive again(true);
    t.Serialize(again);
    // Comparing the bytes also covers stored state that the getters above do not check, such as
    // the second range.
    EXPECT_EQ(again.bytes, out.bytes);
}

TEST(CaaGraphScale, FormatsValuesInSixFigures) {
    CaaGraphScale s;
    CxxTString t;
    s.FormatValue(t, 0.125);
    EXPECT_EQ(t, u"0.125");
    // Seven digits are one too many for six figures, so the value is rounded and switches to an
    // exponent.
    s.FormatValue(t, 1234567.0);
    EXPECT_EQ(t, u"1.23457e+06");
    s.FormatValue(t, -12.5);
    EXPECT_EQ(t, u"-12.5");
}

} // namespace
