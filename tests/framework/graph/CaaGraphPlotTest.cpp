#include "framework/graph/CaaGraphPlot.h"

#include "framework/CaaGraphDC.h"
#include "tests/framework/graph/GraphFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

constexpr COLORREF kRed = 0x020000FF;
constexpr COLORREF kRedPixel = RGB(255, 0, 0);
constexpr COLORREF kBlackPixel = RGB(0, 0, 0);

// Items 0 to n - 1 at x = item, plotted from pixel 10 with `step` pixels per item; values
// from 0 to 10 run from pixel 90 up to pixel 10.
struct PlotBench : testing::Test {
    GraphSurface surface{260, 100};
    CaaGraphParam params;
    VectorScale xs, ys;
    CaaGraphAxis left, bottom;
    CaaGraphItemOrder order;
    CaaGraphDC gdc;

    void Build(int n, int step) {
        xs.values.clear();
        for (int i = 0; i < n; ++i)
            xs.values.push_back(i);
        if (ys.values.empty())
            ys.values.assign(n, 5.0);
        xs.SetVisibleRangeValues(0, n - 1);
        ys.SetVisibleRangeValues(0, 10);
        ys.colour = kRed;
        order.m_count = n;
        left.SetScale(&ys);
        bottom.SetScale(&xs);
        left.SetOrientation(CaaGraphAxis::kLeft);
        bottom.SetOrientation(CaaGraphAxis::kBottom);
        left.LayoutWithExtent(RECT{0, 0, 10, 100}, 90, 10, 9, 2, 10);
        bottom.LayoutWithExtent(RECT{0, 90, 260, 100}, 10, 10 + step * (n - 1), 90, 2, 10);
        params.m_lineWidth = 1;
        gdc.CreateObjects(&surface.dc, GraphTestFont(), 1.0);
        ASSERT_TRUE(gdc.Begin(&surface.dc));
    }
    void TearDown() override {
        if (gdc.GetDC())
            gdc.End();
        CaaGraphPlotter::s_collapseColumns = true;
    }
    CaaGraphPlotter Plotter() { return CaaGraphPlotter(&gdc, &params, &left, &bottom); }
    RECT Visible() const { return RECT{0, 0, surface.width, surface.height}; }
    // The columns of row y that carry ink, as runs "a-b".
    std::string InkRuns(int y) const {
        std::string out;
        int start = -1;
        for (int x = 0; x <= surface.width; ++x) {
            bool ink = x < surface.width && surface.Ink(x, y);
            if (ink && start < 0)
                start = x;
            if (!ink && start >= 0) {
                out += (out.empty() ? "" : " ") + std::to_string(start) + "-" + std::to_string(x - 1);
                start = -1;
            }
        }
        return out;
    }
};

TEST_F(PlotBench, MissingValuesBreakTheLineAndRunEndsGetDots) {
    struct {
        std::vector<int> missing;
        const char* runs;
    } cases[] = {
        // Item 3 missing: 0-2 ends in a dot on pixel 30 (a line alone leaves its end pixel
        // out), the line starts again at item 4 and ends in a dot on item 10.
        {{3}, "10-30 50-110"},
        // A single item between two missing ones is one dot.
        {{6, 8}, "10-60 80-80 100-110"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
    };
    for (const auto& c : cases) {
        ys.values.assign(11, 5.0);
        for (int m : c.missing)
            ys.values[m] = kMissingValue;
        Build(11, 10);
        surface.Clear();
        Plotter().PlotLines(&ys, &order, Visible(), kRed, 0, kGraphAllItems);
        EXPECT_EQ(InkRuns(50), c.runs);
        EXPECT_EQ(InkRuns(49), "");
        EXPECT_EQ(InkRuns(51), "");
        gdc.End();
    }
}

TEST_F(PlotBench, PartialRangeDrawsOnlySegmentsTouchingIt) {
    Build(31, 4); // item i on pixel 10 + 4i
    Plotter().PlotLines(&ys, &order, Visible(), kRed, 10, 20);
    // 9 to 10 is drawn (this item inside), 8 to 9 is not (neither inside); 20 to 21 is
    // drawn, 21 to 22 is not. No dots: neither end item of the run lies in the range.
    EXPECT_EQ(InkRuns(50), "46-93");
}

TEST_F(PlotBench, PointsOutsideTheRangeAreJoinedWithoutDotOrMarker) {
    ys.values = {5, 5, 50, 5, 5};
    Build(5, 20);
    params.m_drawStyle = 1;
    Plotter().PlotScaleSeries(&ys, &order, Visible(), 0, kGraphAllItems);
    // The line climbs out of the pane toward the clamped pixel and comes back.
    EXPECT_EQ(InkRuns(20), "32-32 68-68");
    // Markers (half-size 2) stand on the items inside only.
    EXPECT_TRUE(surface.Ink(10 - 2, 50 - 2));
    EXPECT_TRUE(surface.Ink(30 - 2, 50 - 2));
    EXPECT_FALSE(surface.Ink(50 - 2, 0));
}

TEST_F(PlotBench, LineStylesChooseLineAndMarkerColours) {
    struct {
        int style;
        bool joined;
        COLORREF line, marker; // CLR_INVALID: none drawn
    } cases[] = {
        {0, true, kRedPixel, CLR_INVALID},   {1, true, kRedPixel, kRedPixel},
        {2, true, kBlackPixel, kRedPixel},   {3, true, kRedPixel, kBlackPixel},
        {5, true, CLR_INVALID, CLR_INVALID}, {2, false, CLR_INVALID, kRedPixel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Build(11, 20);
        surface.Clear();
        params.m_drawStyle = c.style;
        params.m_joinPoints = c.joined;
        Plotter().PlotScaleSeries(&ys, &order, Visible(), 0, kGraphAllItems);
        const COLORREF white = RGB(255, 255, 255);
        // Halfway between two items only the line can be; an arm of the X marker on item 2
        // only the marker.
        EXPECT_EQ(surface.At(60, 50), c.line == CLR_INVALID ? white : c.line);
        EXPECT_EQ(surface.At(50 - 2, 50 - 2), c.marker == CLR_INVALID ? white : c.marker);
        gdc.End();
    }
}

TEST_F(PlotBench, SpectrumValuesInOneColumnMakeOneBar) {
    Build(11, 10);
    const double x[] = {kMissingValue, 4.001, 4.002, 4.003, 4.004};
    const double y[] = {9, 2, 7, kMissingValue, 4};
    Plotter().PlotSpectrumBars(5, x, y, &ys, &order, Visible(), kRed, 0, kGraphAllItems);
    // One bar on the column of x = 4, from the largest value down to the zero line.
    const int top = left.ValueToPixel(7, ys.GetVisibleRange());
    const int zero = left.ValueToPixel(0, ys.GetVisibleRange());
    for (int yy = 0; yy < surface.height; ++yy)
        EXPECT_EQ(InkRuns(yy), yy >= top && yy <= zero ? "50-50" : "") << yy;

    // A bottom range of no width puts every bar on the pixel start.
    surface.Clear();
    xs.SetVisibleRangeValues(4, 4);
    const double at4[] = {4, 4};
    const double y2[] = {3, 6};
    Plotter().PlotSpectrumBars(2, at4, y2, &ys, &order, Visible(), kRed, 0, kGraphAllItems);
    EXPECT_EQ(InkRuns(zero - 1), "10-10");
}

TEST_F(PlotBench, ShortcutsDrawTheSamePixelsAsItemByItem) {
    std::mt19937 rng(3);
    std::normal_distribution<double> walk(0, 0.6);
    std::uniform_int_distribution<int> gap(0, 400);
    const int n = 20000;
    ys.values.resize(n);
    double v = 5;
    for (int i = 0; i < n; ++i) {
        v = std::clamp(v + walk(rng), -2.0, 12.0); // now and then beyond the visible range
        ys.values[i] = gap(rng) == 0 ? kMissingValue : std::round(v * 4) / 4; // repeats too
    }
    ys.values[7999] = kMissingValue; // just before a partial range
    ys.values[9001] = kMissingValue; // just after one
    struct {
        int width, first, last;
    } cases[] = {{1, 0, kGraphAllItems}, {2, 0, kGraphAllItems}, {3, 0, kGraphAllItems},
                 {1, 5000, 5400},        {2, 13333, 13333},      {1, n - 10, kGraphAllItems},
                 {1, 8000, 8100},        {1, 8500, 9000},        {1, 8000, 9001}};
    // The reference walks an order that is not the plain identity, item by item; the plain
    // identity order lets a partial plot start next to its range.
    DirectedOrder walked(n, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.first);
        Build(n, 1);
        bottom.LayoutWithExtent(RECT{0, 90, 260, 100}, 10, 250, 90, 2, 10);
        params.m_lineWidth = c.width;
        std::vector<COLORREF> images[2];
        for (int collapse = 0; collapse < 2; ++collapse) {
            CaaGraphPlotter::s_collapseColumns = collapse == 1;
            surface.Clear();
            Plotter().PlotLines(&ys, collapse ? static_cast<CaaGraphOrder*>(&order) : &walked, Visible(),
                                kRed, c.first, c.last);
            images[collapse] = surface.Pixels();
        }
        EXPECT_GT(std::count(images[0].begin(), images[0].end(), kRedPixel), 5);
        EXPECT_TRUE(images[0] == images[1]);
        gdc.End();
    }
}

// Dense drawing decides most points by comparing values with the values each pixel starts
// at; these cases put points on those starts, beyond the pane and the device's reach, around
// the missing-value marks, on axes running either way and on ranges of no width, and walk
// them in the identity order, in another order and from arrays.
TEST_F(PlotBench, DenseColumnsDrawTheSamePixelsAsItemByItem) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    using Fill = std::function<void(int i, std::mt19937& rng, double& x, double& y)>;
    std::uniform_real_distribution<double> unit(0, 1);
    struct Case {
        const char* name;
        Fill fill;
        double xMin, xMax, yMin, yMax;
        int bottomStart, bottomEnd, leftStart, leftEnd;
        int first = 0, last = kGraphAllItems;
    };
    const int n = 6000;
    const Case cases[] = {
        // Values on the pixels' edges, every 1/8 from 1/16 (80 rows for 10 units), and a
        // few representable values either side of them.
        {"edges",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = i;
             y = (1 + static_cast<int>(unit(rng) * 70)) / 8.0 + 1.0 / 16;
             for (int steps = static_cast<int>(rng() % 7) - 3; steps != 0; steps += steps < 0 ? 1 : -1)
                 y = std::nextafter(y, steps < 0 ? -kInf : kInf);
         },
         0, n - 1, 0, 10, 10, 250, 90, 10},
        // Far out of the pane, out of the device's reach, infinite, and on the margin of
        // the pixels kept around the pane.
        {"far",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = i;
             const double r = unit(rng);
             y = r < 0.05  ? (r < 0.02 ? kInf : -kInf)
                 : r < 0.1 ? (r < 0.07 ? 1e300 : -1e300)
                 : r < 0.3 ? -8 - 4 * unit(rng) * unit(rng)
                 : r < 0.4 ? 18 + unit(rng)
                           : 5 + 4 * std::sin(i * 0.01) + unit(rng);
         },
         0, n - 1, 0, 10, 10, 250, 90, 10},
        // Both axes reversed, a slow swing with a fast ripple.
        {"reversed",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = i;
             y = 5 + 4 * std::sin(i * 0.002) + std::sin(i * 0.37) + 0.1 * unit(rng);
         },
         0, n - 1, 10, 0, 250, 10, 10, 90},
        // The y range around the missing-value marks, with a mark closing every other
        // column, between values above and below it: the line breaks there.
        {"marks",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             const int column = i / 25, k = i % 25;
             x = column * (n - 1) / 240.0 + k * 1e-3;
             const double around[] = {-2, 2, -1, 1, 0.5, -0.5};
             if (column % 2 == 1)
                 y = -999998.2 + 0.05 * (k % 3);
             else if (k == 24)
                 y = column % 4 == 0 ? kMissingValue : kFailedValue;
             else
                 y = -999999.0 + 0.05 * around[k % 6] + 0.001 * unit(rng);
         },
         0, n - 1, -1000000, -999998, 10, 250, 90, 10},
        // Crowded columns three pixels apart, joined across the empty ones.
        {"spaced",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = (i / 75) * 3 * (n - 1) / 240.0;
             y = 5 + 3 * std::sin(i * 0.01) + 2 * unit(rng);
         },
         0, n - 1, 0, 10, 10, 250, 90, 10},
        // Columns five pixels apart, each broken by a missing value between rows 40 to 50
        // and rows 53 to 60: the two strokes stay apart.
        {"split",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             const int column = i / 25, k = i % 25;
             x = column * 5 * (n - 1) / 240.0;
             y = k < 12 ? 5 + 1.25 * unit(rng) : k == 12 ? kMissingValue : 3.75 + 0.875 * unit(rng);
         },
         0, n - 1, 0, 10, 10, 250, 90, 10},
        // Crowds of 600 items on one column each, 24 pixels apart: whole blocks of them
        // stay on a column, with a spike up and one down inside blocks, a block holding a
        // missing value and one holding an undefined one.
        {"crowded",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = (i / 600) * 600 + (i % 600) * 1e-3;
             y = 5 + 2 * std::sin(i * 0.01) + 0.5 * unit(rng);
             if (i % 256 == 100)
                 y += 1 + (i % 7) * 0.4;
             if (i % 256 == 170)
                 y -= 1 + (i % 5) * 0.5;
             if (i == 2700)
                 y = kMissingValue;
             if (i == 4000)
                 y = std::numeric_limits<double>::quiet_NaN();
         },
         0, n - 1, 0, 10, 10, 250, 90, 10},
        // x not in order, so columns change at almost every point.
        {"scattered",
         [&](int, std::mt19937& rng, double& x, double& y) {
             x = unit(rng) * (n - 1);
             y = unit(rng) * 10;
         },
         0, n - 1, 0, 10, 10, 250, 90, 10},
        // A range of no width puts every value on its axis's start.
        {"flat y",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = i;
             y = unit(rng) * 10;
         },
         0, n - 1, 3, 3, 10, 250, 90, 10},
        {"flat x",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = i;
             y = 5 + 4 * std::sin(i * 0.01) + unit(rng);
         },
         40, 40, 0, 10, 10, 250, 90, 10},
        // Large offsets leave few distinct values, many pixels apart.
        {"offset",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = 1e9 + i * 1e-6;
             y = 1e12 + std::round(unit(rng) * 1e4) * 1e-4;
         },
         1e9, 1e9 + (n - 1) * 1e-6, 1e12, 1e12 + 1, 10, 250, 90, 10},
        // Ranges of values near the largest doubles, and values of every size.
        {"huge",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = -1e305 + i * (2e305 / (n - 1));
             y = (unit(rng) < 0.5 ? -1 : 1) * std::ldexp(unit(rng), static_cast<int>(rng() % 1030));
         },
         -1e305, 1e305, -1e305, 1e305, 10, 250, 90, 10},
        // A partial range in the middle of crowded columns.
        {"partial",
         [&](int i, std::mt19937& rng, double& x, double& y) {
             x = i;
             y = 5 + 4 * std::sin(i * 0.003) + 2 * unit(rng);
         },
         0, n - 1, 0, 10, 10, 250, 90, 10, 3001, 7777},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(11);
        xs.values.resize(n);
        ys.values.resize(n);
        for (int i = 0; i < n; ++i)
            c.fill(i, rng, xs.values[i], ys.values[i]);
        DirectedOrder walked(n, 0);
        for (int width = 1; width <= 3; ++width) {
            SCOPED_TRACE(testing::Message() << c.name << ", width " << width);
            gdc.CreateObjects(&surface.dc, GraphTestFont(), 1.0);
            ASSERT_TRUE(gdc.Begin(&surface.dc));
            xs.SetVisibleRangeValues(c.xMin, c.xMax);
            ys.SetVisibleRangeValues(c.yMin, c.yMax);
            order.m_count = n;
            left.SetScale(&ys);
            bottom.SetScale(&xs);
            bottom.SetOrientation(CaaGraphAxis::kBottom);
            left.LayoutWithExtent(RECT{0, 0, 10, 100}, c.leftStart, c.leftEnd, 9, 2, 10);
            bottom.LayoutWithExtent(RECT{0, 90, 260, 100}, c.bottomStart, c.bottomEnd, 90, 2, 10);
            params.m_lineWidth = width;
            auto draw = [&](bool dense, auto plot) {
                CaaGraphPlotter::s_collapseColumns = dense;
                surface.Clear();
                plot();
                return surface.Pixels();
            };
            auto lines = [&](CaaGraphOrder* o, COLORREF colour = kRed) {
                return [&, o, colour] { Plotter().PlotLines(&ys, o, Visible(), colour, c.first, c.last); };
            };
            const std::vector<COLORREF> reference = draw(false, lines(&walked));
            EXPECT_GT(std::count(reference.begin(), reference.end(), kRedPixel), 20);
            EXPECT_TRUE(draw(true, lines(&order)) == reference) << "identity order";
            // Scales that keep their blocks' extremes, whose blocks on one column go unread.
            xs.keepsExtremes = ys.keepsExtremes = true;
            EXPECT_TRUE(draw(true, lines(&order)) == reference) << "identity order, kept extremes";
            xs.keepsExtremes = ys.keepsExtremes = false;
            EXPECT_TRUE(draw(true, lines(&walked)) == reference) << "another order";
            // A black line with the series' red dots: where they meet, the later one shows.
            EXPECT_TRUE(draw(true, lines(&order, 0x02000000)) == draw(false, lines(&walked, 0x02000000)))
                << "black line";
            if (c.first == 0) {
                auto arrays = [&] {
                    Plotter().PlotArrays(n, xs.values.data(), ys.values.data(), c.xMin, c.xMax, &ys,
                                         Visible(), kRed);
                };
                EXPECT_TRUE(draw(true, arrays) == draw(false, arrays)) << "arrays";
            }
            gdc.End();
        }
    }
}

// Where a crowded column ends at a break in the line and its last point gets no dot, its
// last pixel shows whether the column's strokes leave it out as item-by-item drawing does:
// that depends on every pixel visited since it became an extreme. The sequences run on rows
// near the pane, whose pixels' values are all known, and on rows far above it, whose are not.
TEST_F(PlotBench, ColumnsEndingAtABreakLeaveOutTheSamePixel) {
    const std::vector<int> sequences[] = {
        {50, 45, 50, 45},     {50, 45, 45},         {50, 45, 48, 45},     {50, 45, 55, 48, 55},
        {50, 55, 45, 50, 45}, {50, 45, 55, 45, 45}, {50, 44, 56, 50, 50}, {50, 45, 47, 46, 45},
        {50, 50, 45, 46, 45}, {50, 55, 54, 55},     {50, 45, 55, 50, 48}, {50, 46, 45, 46, 45},
        {50, 45, 45, 45},     {50, 55, 55, 55, 55},
    };
    // The value range 0 ... 10 takes rows 99 to 95, 0.4 rows a unit: row r holds values
    // from (98.5 - r) / 0.4 to (99.5 - r) / 0.4. A row's later visits land near its edges,
    // by turns, where only mapping tells their row.
    auto value = [](int row, double at = 0) { return (99 - row + at) / 0.4; };
    for (int shift : {0, -30}) {
        for (const auto& rows : sequences) {
            for (int width = 1; width <= 2; ++width) {
                SCOPED_TRACE(testing::Message() << "shift " << shift << ", width " << width << ", rows "
                                                << testing::PrintToString(rows));
                std::vector<double> x, y;
                int visits[100] = {};
                for (int r : rows) {
                    const double at[] = {0, 0.499, -0.499};
                    x.push_back(0);
                    y.push_back(value(r + shift, at[visits[r]++ % 3]));
                }
                // The break, and a point further on so that a line follows it.
                x.insert(x.end(), {0, 10, 11});
                y.insert(y.end(), {kMissingValue, value(40 + shift), value(40 + shift)});
                Build(2, 1);
                bottom.LayoutWithExtent(RECT{0, 90, 260, 100}, 10, 110, 90, 2, 10);
                left.LayoutWithExtent(RECT{0, 0, 10, 100}, 99, 95, 9, 2, 10);
                params.m_lineWidth = width;
                std::vector<COLORREF> images[2];
                for (int dense = 0; dense < 2; ++dense) {
                    CaaGraphPlotter::s_collapseColumns = dense == 1;
                    surface.Clear();
                    Plotter().PlotArrays(static_cast<int>(x.size()), x.data(), y.data(), 0, 10, &ys,
                                         Visible(), kRed);
                    images[dense] = surface.Pixels();
                }
                EXPECT_TRUE(images[0] == images[1]);
                gdc.End();
            }
        }
    }
}

// Series too short or ranges too odd to form a column draw as item by item does, and
// nothing when there is nothing to draw.
TEST_F(PlotBench, ShortSeriesAndOddRangesDrawAsItemByItem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        std::vector<double> values;
        int first, last;
        bool ink;
    } cases[] = {
        {{}, 0, kGraphAllItems, false},    {{5}, 0, kGraphAllItems, true},
        {{5, 5}, 0, kGraphAllItems, true}, {{nan, kMissingValue, kFailedValue}, 0, kGraphAllItems, false},
        {{1, 9, 2, 8}, 3, 1, false},       {{1, 9, 2, 8}, 7, kGraphAllItems, false},
        {{1, 9, 2, 8}, -5, -1, false},     {{1, 9, 2, 8}, 3, kGraphAllItems, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values) + " " + std::to_string(c.first));
        ys.values = c.values;
        Build(static_cast<int>(c.values.size()), 20);
        std::vector<COLORREF> images[2];
        for (int dense = 0; dense < 2; ++dense) {
            CaaGraphPlotter::s_collapseColumns = dense == 1;
            surface.Clear();
            Plotter().PlotLines(&ys, &order, Visible(), kRed, c.first, c.last);
            images[dense] = surface.Pixels();
        }
        EXPECT_TRUE(images[0] == images[1]);
        EXPECT_EQ(std::count(images[1].begin(), images[1].end(), kRedPixel) > 0, c.ink);
        gdc.End();
        ys.values.clear();
    }
}

} // namespace
