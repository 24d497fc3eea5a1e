/*
 * Checks how a scope's timespan steps up and down and what the axes of its graph answer. The axis
 * tests stream one sweep into a scope and let a tick process it; the axes then answer by point
 * index from the scope's current inputs and timespan. Restart and BeginCapture come before the
 * sweep there. The archive test needs no sweep: it saves one graph to memory and loads the bytes
 * into another.
 */
#include "core/CxxArchiveMem.h"
#include "core/CxxNumberFormat.h"
#include "tests/engine/acquisition/ScopeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

FaceInfoRecord Limits(std::int32_t minimum, std::int32_t maximum, std::int32_t step) {
    FaceInfoRecord face{};
    face.scopeMinDuration = minimum;
    face.scopeMaxDuration = maximum;
    face.scopeDurationStep = step;
    return face;
}

// With step 0 the stride follows the leading digits: 19999 goes up to 20000, the next step up is
// 30000, but the step down from 20000 is 19000, because the finer stride applies below it. A
// nonzero step is a fixed stride. Input outside the limits is clamped before stepping, so 80000
// with a maximum of 50000 steps down to 40000, and 3 with a minimum of 100 steps up to 110.
TEST(ScopeDuration, StepsUpAndDownWalkTheSameSequence) {
    const FaceInfoRecord decades = Limits(10, 10000000, 0);
    const FaceInfoRecord stepped = Limits(5000, 100000, 5000);
    const FaceInfoRecord narrow = Limits(100, 50000, 0);
    struct Case {
        const FaceInfoRecord* face;
        std::int32_t from, up, down;
    } cases[] = {
        {&decades, 19999, 20000, 19000}, {&decades, 20000, 30000, 19000},
        {&decades, 30000, 40000, 20000}, {&decades, 200, 300, 190},
        {&decades, 19, 20, 18},          {&decades, 10, 11, 10}, // the minimum holds
        {&decades, 15500, 16000, 15000}, {&stepped, 20000, 25000, 15000},
        {&stepped, 5000, 10000, 5000},   {&narrow, 80000, 50000, 40000}, // above the maximum
        {&narrow, 50000, 50000, 40000},  {&narrow, 3, 110, 100},         // below the minimum
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTimespanStep(c.from, *c.face), c.up) << c.from;
        EXPECT_EQ(RoundTimespanStepDown(c.from, *c.face), c.down) << c.from;
    }
}

class ScopeAxes : public ScopeFixture {
protected:
    void Show(std::unique_ptr<ScopeFrameRecord> sweep) {
        link.Stream(Records(std::move(sweep)));
        ASSERT_TRUE(Tick());
    }
    // The vector is filled with push_back because an initializer list would have to copy the
    // move-only pointer.
    static std::vector<std::unique_ptr<ScopeFrameRecord>> Records(std::unique_ptr<ScopeFrameRecord> r) {
        std::vector<std::unique_ptr<ScopeFrameRecord>> v;
        v.push_back(std::move(r));
        return v;
    }
};

TEST_F(ScopeAxes, AValueAxisWithoutInputAnswersNeutrally) {
    scope.Restart();
    scope.BeginCapture();
    Show(ScopeSweep(0, 5, 5));
    CjeScopeScaleY& right = scope.m_graph.m_rightAxis;
    EXPECT_EQ(right.GetValue(2), -2.0);
    // Index -1 leaves the right axis without an input; FitToInput then makes the axis take that
    // up.
    scope.m_inputIndex[1] = -1;
    right.FitToInput();
    EXPECT_FALSE(right.IsAvailable());
    for (int i : {-1, 0, 2, 4, 5})
        EXPECT_EQ(right.GetValue(i), -999999.0) << i;
    EXPECT_EQ(right.GetColour(), 0x2000000u);
    EXPECT_EQ(right.GetDecimals(), 2);
    EXPECT_EQ(right.GetVisibleRange(), CaaGraphScaleMinMax(0, 100));
    EXPECT_EQ(right.GetFullRange(), CaaGraphScaleMinMax(0, 100));
    // The preset text shows that GetName leaves its argument alone when there is no input.
    CxxTString name = u"kept";
    right.GetName(name);
    EXPECT_EQ(name, u"kept");

    // The left axis shows its input: its sensor's range, decimals, name and colour.
    CjeScopeScaleY& left = scope.m_graph.m_leftAxis;
    EXPECT_TRUE(left.IsAvailable());
    EXPECT_EQ(left.GetVisibleRange(), CaaGraphScaleMinMax(-10, 10));
    EXPECT_EQ(left.GetDecimals(), 2); // a range of 20
    left.GetName(name);
    EXPECT_EQ(name, scope.m_inputName[0]);
    EXPECT_EQ(left.GetColour(), static_cast<COLORREF>(scope.m_inputColour[0]));
    EXPECT_EQ(left.GetValue(4), 1004.0);
    EXPECT_EQ(left.GetValue(5), -999999.0);
}

TEST_F(ScopeAxes, TheTimeAxisShowsPointTimesInItsAxisUnit) {
    scope.Restart();
    scope.BeginCapture();
    Show(ScopeSweep(0, 1001, 1001));
    CjeScopeScaleT& time = scope.m_graph.m_timeAxis;
    ASSERT_EQ(scope.m_timespan.m_block.axisUnit, -1000);
    for (int k : {0, 1, 500, 1000})
        EXPECT_NEAR(time.GetValue(k), 0.02 * k, 1e-12) << k;
    // One index past the last point gives the lowest 32-bit integer put through the unit
    // conversion, not the -999999 of the value axes.
    EXPECT_EQ(time.GetValue(1001), ScaleByRatio(-2147483648.0, -1000000, -1000));
    CxxTString units;
    time.GetUnits(units);
    EXPECT_EQ(units, u"milliseconds");
    EXPECT_EQ(time.GetVisibleRange().m_max, scope.m_timespan.m_block.axisMax);

    // Requested ranges are rounded, ascending and never start below zero.
    struct Case {
        // The first case moves the range and keeps its width: -5 to 10 becomes 0 to 15. The second
        // swaps its ends, and the third rounds to three decimals.
        double min, max, wantMin, wantMax;
    } cases[] = {{-5, 10, 0, 15}, {12, 2, 2, 12}, {1.23456, 7.65432, 1.235, 7.654}};
    for (const Case& c : cases) {
        CaaGraphScaleMinMax r(c.min, c.max);
        time.EnsureMinimumWidth(r);
        EXPECT_DOUBLE_EQ(r.m_min, c.wantMin);
        EXPECT_DOUBLE_EQ(r.m_max, c.wantMax);
    }
}

TEST_F(ScopeAxes, TheAxesAndParametersRoundTripThroughTheArchive) {
    global.GetProfile()->m_user.m_label = 2;
    scope.OnUpdate({CjeHint::OptionsChanged});
    EXPECT_EQ(scope.m_graph.m_param.m_captionStyle, 2);
    scope.m_graph.m_leftAxis.SetRanges(-3, 3);
    scope.m_graph.m_leftAxis.m_storedWord = 0x1234;
    CxxArchiveMem out;
    out.m_storing = true;
    scope.m_graph.Serialize(out);

    CjeScopeGraph back;
    CxxArchiveMem in;
    in.m_storing = true;
    // The saved bytes are copied in while the archive is storing; it is then switched to loading
    // and rewound. No bytes left afterwards means the load read exactly what the save wrote.
    in.RawWrite(out.GetData(), 1, out.GetSize());
    in.m_storing = false;
    in.Seek(0);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.m_leftAxis.GetVisibleRange(), CaaGraphScaleMinMax(-3, 3));
    EXPECT_EQ(back.m_leftAxis.m_storedWord, 0x1234);
    EXPECT_EQ(back.m_param.m_captionStyle, 2);
    EXPECT_EQ(back.m_param.m_plotType, scope.m_graph.m_param.m_plotType);

    // The generator's axis and the plain axis are never drawn as data.
    EXPECT_FALSE(scope.m_graph.m_signalAxis.IsAvailable());
    EXPECT_FALSE(scope.m_graph.m_plainAxis.IsAvailable());
    EXPECT_EQ(scope.m_graph.m_plainAxis.GetValue(0), -999999.0);
}

} // namespace
