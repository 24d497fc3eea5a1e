#include "views/graph/CdwAxis.h"

#include "tests/views/graph/GraphFakes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

TEST(CdwAxisMaths, ValuesBecomeClampedPixelsAndNonValuesNone) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct {
        double value, min, max;
        int start, length, pixel;
    } cases[] = {
        {5, 0, 10, 100, -100, 50},
        {0, 0, 10, 100, -100, 100},
        {kMissingValue, 0, 10, 100, -100, -2147483647 - 1},
        {kFailedValue, 0, 10, 100, -100, -2147483647 - 1},
        {std::nan(""), 0, 10, 100, -100, -2147483647 - 1},
        {inf, 0, 10, 100, -100, -2147483647 - 1},
        {-inf, 0, 10, 100, -100, -2147483647 - 1},
        // Far outside: held at the device limits, so a line towards it stays drawable.
        {1e12, 0, 10, 100, -100, -32512},
        {-1e12, 0, 10, 100, -100, 32512},
        {1e300, 0, 10, 0, 1000, 32512},
        // A range of zero width maps everything to the start instead of dividing by zero.
        {3, 7, 7, 40, 200, 40},
        {7, 7, 7, 40, 200, 40},
        // A descending range runs the other way.
        {2, 10, 0, 0, 100, 80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CdwAxis::MapToPixel(c.value, c.min, c.max, c.start, c.length), c.pixel)
            << c.value << " in " << c.min << " ... " << c.max;
    }
    EXPECT_EQ(CdwAxis::TickPixel(5, 5, 5, 1, 30, 100), 30);
    EXPECT_EQ(CdwAxis::TickPixel(5, 0, 10, 1, 30, 100), 80);
    EXPECT_EQ(CdwAxis::ClampPixel(1e20), 32512);
    EXPECT_EQ(CdwAxis::ClampPixel(-1e20), -32512);
}

struct AxisBench : testing::Test {
    FakeChannel channel{u"Speed", u"m s-1", 0x020000FF};
    CdwAxis axis;
    void SetUp() override {
        channel.SetRange(0, 10);
        ComputeFakeTicks(channel.scale);
        axis.SetChannel(&channel);
    }
};

TEST_F(AxisBench, LayoutOfACoincidentStartAndEndHasLengthOne) {
    axis.Layout(nullptr, RECT{0, 0, 40, 200}, 120, 120, 39, 3);
    EXPECT_EQ(axis.GetLength(), 1);
    EXPECT_EQ(axis.GetAbsLength(), 1);
    for (int i = 0; i < channel.scale.tickCount; ++i)
        EXPECT_EQ(axis.GetTickPixel(i), 120 + static_cast<int>(channel.scale.ticks[i] / 10.0));
    axis.Layout(nullptr, RECT{0, 0, 40, 200}, 190, 10, 39, 3);
    EXPECT_EQ(axis.GetLength(), -180);
    EXPECT_EQ(axis.GetAbsLength(), 180);
    // Ticks every 0.5, labelled every 2: 0 is the first labelled tick.
    EXPECT_EQ(axis.GetTickPixel(0), 190);
    EXPECT_EQ(axis.GetTickPixel(20), 10);
    EXPECT_TRUE(axis.IsMajorTick(0));
    EXPECT_FALSE(axis.IsMajorTick(1));
    EXPECT_TRUE(axis.IsMajorTick(4));
    // Without a channel every tick sits at the start.
    CdwAxis empty;
    empty.Layout(nullptr, RECT{0, 0, 40, 200}, 190, 10, 39, 3);
    EXPECT_EQ(empty.GetTickPixel(30), 190);
}

TEST_F(AxisBench, ZeroPositionFollowsTheSideOfZero) {
    axis.Layout(nullptr, RECT{0, 0, 40, 200}, 190, 10, 39, 3);
    struct {
        double lo, hi;
        int at;
    } cases[] = {
        {-20, -5, 10},                             // wholly below 0: the crossing axis at the top end
        {5, 20, 190},                              // wholly above 0: at the bottom
        {-10, 10, 100},                            // through the middle
        {0, 10, 190},   {-10, 0, 10}, {3, 3, 190}, // zero width
        {10, -10, 100},                            // descending
        {20, 5, 10},                               // descending, wholly above
    };
    for (const auto& c : cases) {
        channel.SetRange(c.lo, c.hi);
        EXPECT_EQ(axis.ZeroPosition(), c.at) << c.lo << " ... " << c.hi;
    }
    CdwAxis x;
    x.SetKind(CdwAxis::kBottom);
    x.Layout(nullptr, RECT{40, 190, 400, 230}, 40, 400, 190, 3);
    channel.SetRange(-10, 10);
    x.MoveToZeroOf(axis);
    EXPECT_EQ(x.GetPosition(), 100);
    EXPECT_EQ(x.GetBand().top, 100);
    EXPECT_EQ(x.GetBand().bottom, 140);
}

TEST_F(AxisBench, HitZonesByDistanceFromTheLine) {
    // Left axis at x = 39 with ticks of 3: numbers beyond 6 pixels, title beyond 25.
    axis.Layout(nullptr, RECT{0, 0, 40, 200}, 190, 10, 39, 3);
    axis.SetLabelBand(25);
    double value = 0;
    EXPECT_EQ(axis.HitTest(38, 100, value), CdwAxis::kZoneNone);
    EXPECT_DOUBLE_EQ(value, 5.0);
    EXPECT_EQ(axis.HitTest(33, 100, value), CdwAxis::kZoneNone);
    EXPECT_EQ(axis.HitTest(32, 100, value), CdwAxis::kZoneNumbers);
    EXPECT_EQ(axis.HitTest(14, 100, value), CdwAxis::kZoneNumbers);
    EXPECT_EQ(axis.HitTest(13, 100, value), CdwAxis::kZoneTitle);
    EXPECT_EQ(axis.HitTest(45, 100, value), CdwAxis::kZoneNone); // outside the band
    EXPECT_DOUBLE_EQ(axis.ValueAtPixel(0, 10), 10.0);
}

TEST_F(AxisBench, StretchOriginByFormat) {
    CdwGraphParam param;
    axis.SetOwner(&param);
    channel.SetRange(-4, 12);
    param.format = ChartFormat::OneAxisFromZero;
    EXPECT_DOUBLE_EQ(axis.GetStretchOrigin(nullptr), 0.0);
    param.format = ChartFormat::OneAxis;
    EXPECT_DOUBLE_EQ(axis.GetStretchOrigin(nullptr), -4.0);
    channel.SetRange(2, 12);
    param.format = ChartFormat::OneAxisFromZero;
    EXPECT_DOUBLE_EQ(axis.GetStretchOrigin(nullptr), 2.0); // held inside the range
    EXPECT_TRUE(axis.IsBeyondOrigin(10, nullptr));
    EXPECT_FALSE(axis.IsBeyondOrigin(1, nullptr));
}

// Labels of a left and an x axis drawn on a surface: which parts show under the
// show-labels and show-scales flags.
TEST(CdwAxisDrawing, HiddenLabelsDropTheTitleHiddenScalesTheNumbersAndFactor) {
    FakeChannel channel{u"Voltage", u"V", 0x020000FF};
    channel.SetRange(0, 10000);
    channel.factorText = u"x1000";
    channel.scale.factor = 1000;
    ComputeFakeTicks(channel.scale);
    struct {
        bool labels, scales;
        bool title, numbers;
    } cases[] = {{true, true, true, true}, {false, true, false, true}, {true, false, true, false}};
    for (const auto& c : cases) {
        GraphSurface s(400, 300);
        CdwGraphDC gdc;
        gdc.CreateObjects(&s.dc, GraphFont());
        ASSERT_TRUE(gdc.Begin(&s.dc));
        CdwGraphParam param;
        param.showLabels = c.labels;
        param.showScales = c.scales;
        CdwAxis x;
        x.SetChannel(&channel);
        x.SetOwner(&param);
        x.SetKind(CdwAxis::kBottom);
        x.Layout(&gdc, RECT{0, 200, 400, 300}, 50, 350, 200, 3);
        x.DrawLabels(&gdc);
        gdc.End();
        // Numbers stand just under the axis, the title at the bottom of the band, the factor
        // text bottom-right.
        int numbers = 0, title = 0, factor = 0;
        for (int y = 200; y < 300; ++y)
            for (int xx = 0; xx < 400; ++xx) {
                if (!s.Ink(xx, y))
                    continue;
                if (y < 200 + 6 + gdc.GetDigitHeight() + 1)
                    ++numbers;
                else if (xx > 300)
                    ++factor;
                else
                    ++title;
            }
        EXPECT_EQ(numbers > 0, c.numbers) << c.labels << c.scales;
        EXPECT_EQ(factor > 0, c.numbers) << c.labels << c.scales;
        EXPECT_EQ(title > 0, c.title) << c.labels << c.scales;
    }
}

// The ink of one axis's numbers, drawn alone on a surface the size of a pane.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    void Add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

// The numbers of the right axis and of the x axis meet at the plot's bottom right corner:
// where the right axis's lowest number would stand beside the x axis's end number ("10" with
// "40" read as "1040"), it is left out; numbers clear of the x axis's stay.
TEST(CdwAxisDrawing, VerticalNumbersKeepClearOfTheXAxisNumbers) {
    struct {
        const char* what;
        int kind;
        double lo, hi;     // the vertical axis's range
        double xLo, xHi;   // the x axis's
        bool cornerNumber; // the vertical axis's lowest number still shows
    } const cases[] = {
        {"40..100 beside x ending at 10", CdwAxis::kRight, 40, 100, 0, 10, false},
        {"0..1 beside x ending at 1", CdwAxis::kRight, 0, 1, 0, 1, false},
        {"x axis ending between numbers", CdwAxis::kRight, 40, 100, 0, 9.5, true},
    };
    const RECT plot{60, 20, 340, 220};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeChannel time{u"Time", u"s", 0x02000000};
        time.SetRange(c.xLo, c.xHi);
        ComputeFakeTicks(time.scale);
        FakeChannel y{u"Temperature", u"C", 0x020000FF};
        y.SetRange(c.lo, c.hi);
        ComputeFakeTicks(y.scale);
        CdwGraphParam param;
        param.showLabels = false;
        const bool right = c.kind == CdwAxis::kRight;
        // Each axis's numbers drawn alone, the axes laid out as a pane lays them out.
        auto draw = [&](bool vertical, int& digitWidth, int& digitHeight) {
            auto s = std::make_unique<GraphSurface>(400, 300);
            CdwGraphDC gdc;
            gdc.CreateObjects(&s->dc, GraphFont());
            EXPECT_TRUE(gdc.Begin(&s->dc));
            const int tick = std::max(2, gdc.GetDigitHeight() / 4);
            CdwAxis v, x;
            v.SetChannel(&y);
            v.SetOwner(&param);
            v.SetKind(c.kind);
            v.Layout(&gdc, right ? RECT{plot.right, 0, 400, 300} : RECT{0, 0, plot.left + 1, 300},
                     plot.bottom, plot.top, right ? plot.right : plot.left, tick);
            x.SetChannel(&time);
            x.SetOwner(&param);
            x.SetKind(CdwAxis::kBottom);
            x.Layout(&gdc, RECT{0, plot.bottom, 400, 300}, plot.left, plot.right, plot.bottom, tick);
            if (vertical)
                v.DrawLabels(&gdc, &x);
            else
                x.DrawLabels(&gdc);
            digitWidth = gdc.GetDigitWidth();
            digitHeight = gdc.GetDigitHeight();
            gdc.End();
            return s;
        };
        int digitWidth = 0, digitHeight = 0;
        auto vertical = draw(true, digitWidth, digitHeight);
        auto across = draw(false, digitWidth, digitHeight);
        // The corner where the two axes' numbers meet, and the ink of each there.
        const int cornerX = right ? plot.right : plot.left;
        InkBox v, x;
        for (int yy = plot.bottom - 3 * digitHeight; yy < 300; ++yy)
            for (int xx = std::max(0, cornerX - 40); xx < std::min(400, cornerX + 40); ++xx) {
                if (vertical->Ink(xx, yy))
                    v.Add(xx, yy);
                if (across->Ink(xx, yy))
                    x.Add(xx, yy);
            }
        if (!c.cornerNumber) {
            ASSERT_FALSE(x.Empty()) << "the x axis shows a number at the corner";
        }
        if (!v.Empty() && !x.Empty()) {
            const int apartX = std::max(v.left - x.right, x.left - v.right) - 1;
            const int apartY = std::max(v.top - x.bottom, x.top - v.bottom) - 1;
            EXPECT_TRUE(apartX >= digitWidth / 2 || apartY >= digitHeight / 2)
                << "numbers " << apartX << " pixels apart across and " << apartY << " down read as one";
        }
        // The lowest number's rows: it stands on the bottom tick, half above it.
        bool lowest = false;
        for (int yy = plot.bottom - digitHeight / 2; yy < plot.bottom + digitHeight / 2; ++yy)
            for (int xx = 0; xx < 400; ++xx)
                lowest = lowest || vertical->Ink(xx, yy);
        EXPECT_EQ(lowest, c.cornerNumber);
        // The numbers higher up all stay.
        int rowsInked = 0;
        for (int yy = plot.top - digitHeight; yy < plot.bottom - digitHeight; ++yy) {
            bool any = false;
            for (int xx = 0; xx < 400; ++xx)
                any = any || vertical->Ink(xx, yy);
            rowsInked += any;
        }
        EXPECT_GT(rowsInked, 2 * digitHeight / 2) << "the other numbers were left out too";
    }
}

} // namespace
