// Traces: runs, dots, styles, partial drawing, disturbed rectangles, and dense series drawn
// by pixel column giving the pixels of the item-by-item walk.
#include "views/graph/CdwGraph.h"

#include "tests/views/graph/GraphFakes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr COLORREF kRed = 0x020000FF;
constexpr COLORREF kRedPixel = RGB(255, 0, 0);

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Restores the dense drawing however a test ends.
struct DenseGuard {
    ~DenseGuard() { CdwGraphPane::s_denseTraces = true; }
};

struct TraceBench : testing::Test {
    GraphWorld w;
    FakeChannel* y = nullptr;
    DenseGuard guard;

    void Build(std::vector<double> values, double lo = 0, double hi = 10) {
        w.SetTimes(static_cast<int>(values.size()));
        y = &w.AddChannel(u"Voltage", u"V", kRed, lo, hi);
        y->SetValues(std::move(values));
        w.part.param.slots[0] = y;
        w.Attach();
    }
    std::vector<std::uint32_t> Draw(GraphSurface& s) {
        s.Clear();
        EXPECT_TRUE(w.graph.DrawAll(&s.dc, nullptr, RECT{0, 0, s.width, s.height}));
        return s.Bits();
    }
    const CdwGraphPane& Pane() const { return w.graph.Pane(0); }
    POINT At(int item) const {
        const CdwScale &xs = w.time.scale, &ys = y->scale;
        return POINT{Pane().XAxis().ValueToPixel(w.time.GetValue(item), xs.shownMin, xs.shownMax),
                     Pane().LeftAxis().ValueToPixel(y->GetValue(item), ys.shownMin, ys.shownMax)};
    }
};

TEST_F(TraceBench, ALonePointBetweenMissingValuesIsADot) {
    Build({5, 5, kMissingValue, 5, kMissingValue, 5, 5, 5, 5, 5, 5});
    w.part.param.format = ChartFormat::OneAxis;
    GraphSurface s(400, 300);
    Draw(s);
    const POINT p = At(3);
    EXPECT_EQ(s.At(p.x, p.y), kRedPixel);
    EXPECT_NE(s.At(p.x - 1, p.y), kRedPixel);
    EXPECT_NE(s.At(p.x + 1, p.y), kRedPixel);
    // The run 0-1 ends in a dot on item 1's pixel, which its segment leaves out.
    EXPECT_EQ(s.At(At(1).x, p.y), kRedPixel);
    EXPECT_NE(s.At(At(1).x + 1, p.y), kRedPixel);
}

TEST_F(TraceBench, AnAllMissingChannelDrawsAndDisturbsNothing) {
    Build(std::vector<double>(11, 5.0));
    FakeChannel& empty = w.AddChannel(u"Empty", u"", 0x0200FF00, 0, 10);
    empty.SetValues(std::vector<double>(11, kMissingValue));
    w.part.param.joinStyle = 1;
    GraphSurface s(400, 300);
    empty.shown = false;
    const auto without = Draw(s);
    empty.shown = true;
    const auto with = Draw(s);
    EXPECT_EQ(CountDifferences(without, with), 0);
    for (int item = 0; item < 11; ++item) {
        RECT r;
        EXPECT_FALSE(w.graph.Pane(0).GetChannelItemRect(&empty, item, r));
    }
}

TEST_F(TraceBench, AFarOffValueLeavesThePlotThroughItsEdge) {
    Build({5, 5, 5, 1e9, 5, 5});
    w.part.param.format = ChartFormat::OneAxis;
    GraphSurface s(400, 300);
    Draw(s);
    const RECT& plot = Pane().PlotRect();
    // The segment from item 2 climbs towards the clamped pixel and crosses the top edge
    // (and the strip above it) just right of item 2.
    for (int row : {static_cast<int>(plot.top), static_cast<int>(plot.top) - 2}) {
        int ink = 0;
        for (int x = At(2).x; x <= At(3).x; ++x)
            ink += s.At(x, row) == kRedPixel;
        EXPECT_GT(ink, 0) << row;
    }
}

TEST_F(TraceBench, DrawItemsFiveToFiveDrawsTheSegmentsTouchingItemFive) {
    Build(std::vector<double>(11, 5.0));
    w.part.param.format = ChartFormat::OneAxis;
    GraphSurface s(400, 300);
    y->shown = false;
    const auto before = Draw(s);
    y->shown = true;
    ASSERT_TRUE(w.graph.DrawItems(&s.dc, 5, 5));
    const auto after = s.Bits();
    const int row = At(5).y;
    for (int yy = 0; yy < s.height; ++yy)
        for (int xx = 0; xx < s.width; ++xx) {
            const std::size_t i = static_cast<std::size_t>(yy) * s.width + xx;
            const bool changed = before[i] != after[i];
            const bool expected = yy == row && xx >= At(4).x && xx < At(6).x;
            EXPECT_EQ(changed, expected) << xx << "," << yy;
        }
}

TEST_F(TraceBench, JoinStylesDrawBlackAndColouredPartsInOrder) {
    struct {
        int style;
        COLORREF centre, arm;
    } cases[] = {
        {1, kRedPixel, kRedPixel},
        {2, kRedPixel, kRedPixel},          // black line first, marks in colour over it
        {3, kRedPixel, RGB(0, 0, 0)},       // black marks first, the coloured line over them
        {0, kRedPixel, RGB(255, 255, 255)}, // a line only
    };
    Build(std::vector<double>(11, 5.0));
    w.part.param.format = ChartFormat::OneAxis;
    for (const auto& c : cases) {
        w.part.param.joinStyle = c.style;
        w.part.param.pointSize = 1; // marks of half size 2, line of 2 pixels
        GraphSurface s(400, 300);
        Draw(s);
        const POINT p = At(5);
        EXPECT_EQ(s.At(p.x, p.y), c.centre) << c.style;
        EXPECT_EQ(s.At(p.x - 2, p.y - 2), c.arm) << c.style;
        // Between the points the line is black in style 2 only.
        EXPECT_EQ(s.At((At(6).x + At(7).x) / 2, p.y), c.style == 2 ? RGB(0, 0, 0) : kRedPixel) << c.style;
    }
}

TEST_F(TraceBench, MarksOfPointSizeTwoAreSevenBySeven) {
    Build({kMissingValue, 5, kMissingValue});
    w.part.param.joinPoints = false;
    w.part.param.pointSize = 2;
    GraphSurface s(400, 300);
    Draw(s);
    const POINT p = At(1);
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int yy = p.y - 6; yy <= p.y + 6; ++yy)
        for (int xx = p.x - 6; xx <= p.x + 6; ++xx)
            if (s.At(xx, yy) == kRedPixel) {
                left = std::min(left, xx), right = std::max(right, xx);
                top = std::min(top, yy), bottom = std::max(bottom, yy);
            }
    EXPECT_EQ(right - left + 1, 7);
    EXPECT_EQ(bottom - top + 1, 7);
}

TEST_F(TraceBench, LayoutZeroDrawsShownChannelsOutsideTheSlots) {
    Build(std::vector<double>(11, 5.0));
    FakeChannel& loose = w.AddChannel(u"Loose", u"", 0x0200C000, 0, 10);
    loose.SetValues(std::vector<double>(11, 2.0));
    auto greens = [](const std::vector<std::uint32_t>& bits) {
        return std::count(bits.begin(), bits.end(), 0x00C000u);
    };
    for (int layout : {0, 1, 2, 3}) {
        w.part.param.layout = layout;
        GraphSurface s(500, 400);
        EXPECT_EQ(greens(Draw(s)) > 0, layout == 0) << layout;
    }
}

TEST_F(TraceBench, ItemRectanglesForMarksAndLines) {
    Build({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9});
    w.part.param.format = ChartFormat::OneAxis;
    GraphSurface s(400, 300);
    Draw(s);
    CdwGraphPane& pane = w.graph.Pane(0);
    const POINT p = At(5), before = At(4), after = At(6);
    RECT r;
    // Marks only: the point inflated by one step more than the mark (step 2 at 96 dpi).
    w.part.param.joinPoints = false;
    ASSERT_TRUE(pane.GetChannelItemRect(y, 5, r));
    EXPECT_TRUE(Same(r, RECT{p.x - 2, p.y - 2, p.x + 2, p.y + 2}));
    // A joined line: the neighbours' spans, inflated by the line width (1).
    w.part.param.joinPoints = true;
    w.part.param.joinStyle = 0;
    ASSERT_TRUE(pane.GetChannelItemRect(y, 5, r));
    EXPECT_TRUE(Same(r, RECT{before.x - 1, after.y - 1, after.x + 1, before.y + 1}));
    // Line-follow: a band over the plot's height.
    w.part.param.lineFollow = true;
    ASSERT_TRUE(pane.GetChannelItemRect(y, 5, r));
    const RECT& plot = pane.PlotRect();
    EXPECT_TRUE(Same(r, RECT{before.x - 1, plot.top - 1, after.x + 1, plot.bottom + 1}));
    // A missing value disturbs nothing; nor does the x channel itself.
    std::vector<double> v(11, 5.0);
    v[5] = kMissingValue;
    y->SetValues(v);
    EXPECT_FALSE(pane.GetChannelItemRect(y, 5, r));
    EXPECT_FALSE(pane.GetChannelItemRect(&w.time, 4, r));
}

// --- dense series ----------------------------------------------------------------------------

// A noisy series with runs of missing values, a few lone points and values off the scale.
std::vector<double> NoisySeries(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.6);
    std::uniform_int_distribution<int> gap(0, 4000);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = 5 + 3 * std::sin(i * 0.0004) + noise(random);
    for (int i = 0; i < n; ++i) {
        const int g = gap(random);
        if (g == 0) { // a run of missing values
            for (int k = 0; k < 300 && i + k < n; ++k)
                v[static_cast<std::size_t>(i + k)] = kMissingValue;
        } else if (g == 1) { // a lone point
            if (i > 0)
                v[static_cast<std::size_t>(i - 1)] = kFailedValue;
            if (i + 1 < n)
                v[static_cast<std::size_t>(i + 1)] = kMissingValue;
        } else if (g == 2) {
            v[static_cast<std::size_t>(i)] = 1e7; // far off the scale
        } else if (g == 3) {
            v[static_cast<std::size_t>(i)] = std::nan("");
        }
    }
    return v;
}

struct DenseCase {
    int pointSize, joinStyle;
    bool joined;
};

TEST_F(TraceBench, ADenseNoisySeriesDrawsTheSamePixelsByColumnAsItemByItem) {
    Build(NoisySeries(100000, 7), 0, 10);
    w.part.param.format = ChartFormat::OneAxis;
    const DenseCase cases[] = {{0, 0, true}, {1, 0, true}, {0, 1, true}, {1, 2, true},
                               {2, 1, true}, {2, 3, true}, {0, 0, false}};
    // Channels that keep block summaries and channels that keep none draw alike.
    for (const bool kept : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(kept ? "summaries kept" : "no summaries");
            y->useBlocks = kept;
            w.time.useBlocks = kept;
            w.part.param.pointSize = c.pointSize;
            w.part.param.joinStyle = c.joinStyle;
            w.part.param.joinPoints = c.joined;
            GraphSurface s(700, 400);
            CdwGraphPane::s_denseTraces = true;
            const auto dense = Draw(s);
            CdwGraphPane::s_denseTraces = false;
            const auto walk = Draw(s);
            EXPECT_EQ(CountDifferences(dense, walk), 0)
                << c.pointSize << " " << c.joinStyle << " " << c.joined;
            // Partial ranges, drawn onto the full picture, and their boundaries on missing runs.
            for (auto [a, b] : {std::pair{0, 99999}, std::pair{12345, 67890}, std::pair{50000, 50063},
                                std::pair{99990, 99999}, std::pair{64, 127}}) {
                CdwGraphPane::s_denseTraces = true;
                Draw(s);
                w.graph.DrawItems(&s.dc, a, b);
                const auto d = s.Bits();
                CdwGraphPane::s_denseTraces = false;
                Draw(s);
                w.graph.DrawItems(&s.dc, a, b);
                EXPECT_EQ(CountDifferences(d, s.Bits()), 0) << a << "-" << b;
            }
        }
}

// Flat stretches with a little noise, from a fraction of a row to a few rows wide, so that
// whole blocks stay within one, two or three rows; some stretches alternate between two
// values two rows apart, and now and then a step makes a block span many rows.
std::vector<double> SteppedSeries(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    const double widths[] = {0.004, 0.03, 0.07, 0.15};
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int stretch = i / 233;
        const double level = 1 + (i / 700) % 9 + (stretch % 2) * 0.4;
        v[static_cast<std::size_t>(i)] =
            stretch % 5 == 4 ? level + (i % 2) * 0.06 : level + widths[stretch % 4] * jitter(random);
    }
    return v;
}

// Noise around the bottom and top of the scale, crossing both now and then.
std::vector<double> EdgeSeries(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.15);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = ((i / 5000) % 2 ? 9.9 : 0.1) + noise(random);
    return v;
}

struct MarkCase {
    const char* name;
    std::vector<double> (*series)(int, unsigned);
    double lo, hi;     // the y scale
    double xFrom, xTo; // the shown part of the x range, as fractions of it
    // Items in bursts of 256 at one time, the bursts a few pixels apart: a column's marks
    // then show without their neighbours' covering them.
    bool bursts = false;
};

// Marks gathered per pixel column (blocks read whole, columns drawn as the runs of the
// union of their marks) give the pixels of one mark drawn per item, at every point size,
// with flat and noisy blocks, marks over the plot's edges, a reversed scale and a scrolled
// x range, for the whole picture and for new items drawn onto it; from values lent in place
// and from values copied.
TEST_F(TraceBench, MarksGatheredByColumnGiveThePixelsOfOneMarkPerItem) {
    constexpr int n = 60000;
    const MarkCase cases[] = {
        {"noisy", NoisySeries, 0, 10, 0, 1},          {"stepped", SteppedSeries, 0, 10, 0, 1},
        {"edges", EdgeSeries, 0, 10, 0, 1},           {"reversed", NoisySeries, 10, 0, 0, 1},
        {"scrolled", NoisySeries, 0, 10, 0.3, 0.55},  {"beyond the top", SteppedSeries, 0, 6, 0, 1},
        {"bursts", SteppedSeries, 0, 10, 0, 1, true},
    };
    for (const auto& c : cases) {
        GraphWorld g;
        g.SetTimes(n);
        if (c.bursts) {
            std::vector<double> t(n);
            for (int i = 0; i < n; ++i)
                t[static_cast<std::size_t>(i)] = i / 256;
            g.time.SetValues(std::move(t));
        }
        const double last = g.time.GetValue(n - 1);
        g.time.SetRange(c.xFrom * last, c.xTo * last);
        FakeChannel& ch = g.AddChannel(u"Voltage", u"V", kRed, c.lo, c.hi);
        ch.SetValues(c.series(n, 5));
        g.part.param.slots[0] = &ch;
        g.part.param.format = ChartFormat::OneAxis;
        g.part.param.joinPoints = false;
        g.Attach();
        GraphSurface s(700, 400);
        s.Clear();
        const auto blank = s.Bits();
        auto draw = [&](bool whole) {
            s.Clear();
            if (whole)
                EXPECT_TRUE(g.graph.DrawAll(&s.dc, nullptr, RECT{0, 0, s.width, s.height}));
            else
                g.graph.DrawItems(&s.dc, 20000, 40031);
            return s.Bits();
        };
        for (int size = 0; size <= 2; ++size) {
            g.part.param.pointSize = size;
            // The y values copied at one size; the x values, never lent by item numbers, at
            // another.
            ch.inPlace = size != 1;
            g.time.inPlace = size != 2;
            draw(true); // lays the picture out for DrawItems
            for (bool whole : {true, false}) {
                CdwGraphPane::s_denseTraces = true;
                const auto gathered = draw(whole);
                CdwGraphPane::s_denseTraces = false;
                const auto walk = draw(whole);
                EXPECT_EQ(CountDifferences(gathered, walk), 0) << c.name << " size " << size << " " << whole;
                EXPECT_NE(CountDifferences(blank, walk), 0) << c.name << " size " << size << " " << whole;
            }
        }
    }
}

// Where one-pixel strokes may not land as they are (here a mapping mode other than text,
// though of scale one), each gathered position gets its own mark, once.
TEST_F(TraceBench, MarksOnADCThatTakesNoRunsAreDrawnOncePerPosition) {
    Build(NoisySeries(30000, 9), 0, 10);
    w.part.param.format = ChartFormat::OneAxis;
    w.part.param.joinPoints = false;
    GraphSurface s(600, 350);
    s.dc.SetMapMode(MM_ANISOTROPIC);
    s.dc.SetWindowExt(1, 1);
    s.dc.SetViewportExt(1, 1);
    for (int size = 0; size <= 2; ++size) {
        w.part.param.pointSize = size;
        CdwGraphPane::s_denseTraces = true;
        const auto gathered = Draw(s);
        CdwGraphPane::s_denseTraces = false;
        EXPECT_EQ(CountDifferences(gathered, Draw(s)), 0) << "size " << size;
    }
    EXPECT_EQ(s.dc.GetMapMode(), MM_ANISOTROPIC);
}

// Drawing items a..b in the order of recording walks from one before a to one after b; the
// same items walked through the whole order must give the same pixels.
TEST_F(TraceBench, DrawItemsInRecordingOrderDrawsWhatTheWholeWalkDraws) {
    Build(NoisySeries(20000, 11), 0, 10);
    w.part.param.format = ChartFormat::OneAxis;
    w.part.param.joinStyle = 1;
    std::vector<int> identity(20000);
    std::iota(identity.begin(), identity.end(), 0);
    FakeOrder whole(identity); // the same positions, walked whole
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pick(0, 19999);
    for (int round = 0; round < 12; ++round) {
        int a = pick(random), b = std::min(19999, a + pick(random) % 50);
        if (round == 0)
            a = b = 0;
        if (round == 1)
            a = b = 19999;
        GraphSurface s(500, 300);
        w.time.order = nullptr;
        w.graph.DrawAll(&s.dc, nullptr, RECT{0, 0, 500, 300});
        s.Clear();
        w.graph.DrawItems(&s.dc, a, b);
        const auto partial = s.Bits();
        w.time.order = &whole;
        w.part.param.joinByTime = false;
        s.Clear();
        w.graph.DrawItems(&s.dc, a, b);
        EXPECT_EQ(CountDifferences(partial, s.Bits()), 0) << a << "-" << b;
        w.time.order = nullptr;
    }
}

// A recorded time with gaps (missing and NaN times: in runs across blocks' edges, a whole
// block, at the start and at the end) orders the items that have a time as recorded and the
// others after them. Drawn as recorded where the order says so, the marks and the line give
// the pixels of the walk through the order's positions, item by item or gathered by column,
// also where a column holds whole blocks, whose gaps leave marks already made to pass over.
TEST_F(TraceBench, ATimeWithGapsDrawsWhatTheWalkThroughItsOrderDraws) {
    for (const int n : {30000, 400000}) {
        SCOPED_TRACE(n);
        std::vector<double> values = NoisySeries(n, 5);
        for (int i = 0; i < n; i += 777)
            values[static_cast<std::size_t>(i)] = kMissingValue; // the channel's own gaps
        Build(std::move(values), 0, 10);
        std::vector<double> t(static_cast<std::size_t>(n));
        std::vector<int> timed, untimed;
        for (int i = 0; i < n; ++i) {
            const bool gap = i < 3 || i >= n - 2 || i % 1000 >= 990 || (i >= 5100 && i < 5400);
            t[static_cast<std::size_t>(i)] = !gap ? i * 0.01 : i % 2 ? kMissingValue : std::nan("");
            (gap ? untimed : timed).push_back(i);
        }
        w.time.SetValues(std::move(t));
        w.time.SetRange(0, (n - 1) * 0.01);
        std::vector<int> items = timed;
        items.insert(items.end(), untimed.begin(), untimed.end());
        FakeOrder order(items);
        w.time.order = &order;
        w.part.param.format = ChartFormat::OneAxis;
        GraphSurface s(700, 400);
        const auto blank = s.Bits();
        struct {
            bool join;
            int style, size;
        } looks[] = {{false, 0, 0}, {false, 0, 2}, {true, 0, 0}, {true, 1, 1}};
        // The whole time, and a part of it whose edges cut blocks with gaps.
        for (const auto& [from, to] : {std::pair{0.0, (n - 1) * 0.01}, std::pair{61.3, 142.7}})
            for (const auto& look : looks) {
                SCOPED_TRACE(from);
                w.time.SetRange(from, to);
                w.part.param.joinPoints = look.join;
                w.part.param.joinStyle = look.style;
                w.part.param.pointSize = look.size;
                order.holdsEveryItem = order.gapsLast = false;
                CdwGraphPane::s_denseTraces = false;
                const auto walked = Draw(s);
                CdwGraphPane::s_denseTraces = true;
                const auto gathered = Draw(s);
                order.holdsEveryItem = order.gapsLast = true;
                const auto asRecorded = Draw(s);
                EXPECT_EQ(CountDifferences(walked, gathered), 0) << look.join << look.style << look.size;
                EXPECT_EQ(CountDifferences(walked, asRecorded), 0) << look.join << look.style << look.size;
                EXPECT_GT(CountDifferences(blank, asRecorded), 1000) << look.join << look.style << look.size;
            }
        w.time.order = nullptr;
    }
}

// The benchmark's channel: a million items across a pane 1000 pixels wide.
TEST_F(TraceBench, TheBenchmarkChannelDrawsTheSamePixelsBothWays) {
    std::vector<double> v(1000000);
    for (int i = 0; i < 1000000; ++i)
        v[static_cast<std::size_t>(i)] = std::sin(i * 0.0007) * 4 + std::sin(i * 0.37) + 5;
    Build(std::move(v), 0, 10);
    w.part.param.format = ChartFormat::OneAxis;
    GraphSurface s(1100, 500);
    CdwGraphPane::s_denseTraces = true;
    const auto dense = Draw(s);
    CdwGraphPane::s_denseTraces = false;
    EXPECT_EQ(CountDifferences(dense, Draw(s)), 0);
    // And with marks on the line in a 1000 x 600 graph.
    w.part.param.joinStyle = 1;
    GraphSurface m(1000, 600);
    CdwGraphPane::s_denseTraces = true;
    const auto marked = Draw(m);
    CdwGraphPane::s_denseTraces = false;
    EXPECT_EQ(CountDifferences(marked, Draw(m)), 0);
}

} // namespace
