// The picture's layout: panes, margins, axis crossings, separators and the hit test.
#include "views/graph/CdwGraph.h"

#include "tests/views/graph/GraphFakes.h"

#include <gtest/gtest.h>

namespace {

// Three channels sit in slots 0 to 2. A test changes parameters or ranges, calls Draw, and only
// then reads panes, axes or hits, because drawing lays them out anew.
struct LayoutBench : testing::Test {
    GraphWorld w;
    FakeChannel* a = nullptr;
    FakeChannel* b = nullptr;
    FakeChannel* c = nullptr;
    void SetUp() override {
        w.SetTimes(11);
        a = &w.AddChannel(u"Voltage", u"V", 0x020000FF, 0, 10);
        b = &w.AddChannel(u"Current", u"mA", 0x0200A000, 0, 1);
        c = &w.AddChannel(u"Force", u"N", 0x02FF0000, 0, 1);
        w.part.param.slots[0] = a;
        w.part.param.slots[1] = b;
        w.part.param.slots[2] = c;
        w.Attach();
    }
    // gtest's ASSERT macros cannot stand in a function that returns a value, so a failed drawing
    // is recorded by EXPECT and the test runs on.
    std::vector<std::uint32_t> Draw(GraphSurface& s) {
        EXPECT_TRUE(w.graph.DrawAll(&s.dc, nullptr, RECT{0, 0, s.width, s.height}));
        return s.Bits();
    }
};

TEST_F(LayoutBench, PanesShareThePanesRectangleWithFivePixelGaps) {
    // In 305 rows, three stacked panes lose two gaps of 5, and 295 / 3 gives 98 each with one row
    // left over. Side by side, 600 - 5 = 595 halves to 297, so the second pane runs from 302 to
    // 599.
    struct {
        int layout, count;
        std::vector<RECT> panes;
    } cases[] = {
        {2, 3, {{0, 0, 600, 98}, {0, 103, 600, 201}, {0, 206, 600, 304}}},
        {1, 2, {{0, 0, 600, 150}, {0, 155, 600, 305}}},
        {3, 2, {{0, 0, 297, 305}, {302, 0, 599, 305}}},
        {0, 1, {{0, 0, 600, 305}}},
        {7, 1, {{0, 0, 600, 305}}}, // an unknown layout is one pane
    };
    for (const auto& k : cases) {
        w.part.param.layout = k.layout;
        GraphSurface s(600, 305);
        Draw(s);
        EXPECT_EQ(w.graph.GetPaneCount(), k.count) << k.layout;
        for (int i = 0; i < k.count; ++i) {
            const RECT& r = w.graph.Pane(i).PaneRect();
            EXPECT_TRUE(CRect(r) == CRect(k.panes[static_cast<std::size_t>(i)]))
                << "layout " << k.layout << " pane " << i << ": " << r.left << "," << r.top << "," << r.right
                << "," << r.bottom;
        }
    }
}

TEST_F(LayoutBench, MarginsAreUnifiedSoPlotAreasLineUp) {
    a->SetRange(0, 100000); // wide numbers in pane 0
    w.part.param.layout = 1;
    GraphSurface s(600, 400);
    Draw(s);
    const RECT& p0 = w.graph.Pane(0).PlotRect();
    const RECT& p1 = w.graph.Pane(1).PlotRect();
    EXPECT_EQ(p0.left, p1.left);
    EXPECT_EQ(p0.right, p1.right);
    // Equal edges would also hold if both panes took the narrow margin of the 0..1 channel; this
    // bound demands room for pane 0's wide numbers.
    EXPECT_GT(p0.left, 40);
    w.part.param.layout = 3;
    Draw(s);
    EXPECT_EQ(w.graph.Pane(0).PlotRect().top, w.graph.Pane(1).PlotRect().top);
    EXPECT_EQ(w.graph.Pane(0).PlotRect().bottom, w.graph.Pane(1).PlotRect().bottom);
}

TEST_F(LayoutBench, TheXAxisCrossesAtZeroByFormat) {
    // Format 0 keeps the x axis at the bottom even with 0 inside the range. Format 1 moves it to
    // zero, but for 10..20 zero lies below the range and the axis stays at the bottom.
    struct {
        int format;
        double lo, hi;
        bool atBottom;
    } cases[] = {
        {0, 10, 20, true}, {0, -10, 10, true}, {1, -10, 10, false}, {1, 10, 20, true}, {4, -10, 10, false}};
    for (const auto& k : cases) {
        w.part.param.format = ChartFormatOfStored(k.format);
        a->SetRange(k.lo, k.hi);
        GraphSurface s(500, 300);
        Draw(s);
        const CdwGraphPane& pane = w.graph.Pane(0);
        const RECT& plot = pane.PlotRect();
        if (k.atBottom) {
            EXPECT_EQ(pane.XAxis().GetPosition(), plot.bottom) << k.format;
        } else {
            // A range of -10..10 has its zero halfway up the plot; one pixel is allowed for
            // rounding.
            EXPECT_NEAR(pane.XAxis().GetPosition(), (plot.top + plot.bottom) / 2, 1) << k.format;
            // The axis line is drawn there, in black.
            EXPECT_EQ(s.At((plot.left + plot.right) / 2, pane.XAxis().GetPosition()), RGB(0, 0, 0));
        }
    }
    // Format 3 also moves the left axis to the x axis's zero.
    w.part.param.format = ChartFormat::BothFromZero;
    a->SetRange(-10, 10);
    // Zero now lies halfway across as well, so a left axis still at the plot's edge would fail.
    w.time.SetRange(-5, 5);
    GraphSurface s(500, 300);
    Draw(s);
    const RECT& plot = w.graph.Pane(0).PlotRect();
    EXPECT_NEAR(w.graph.Pane(0).LeftAxis().GetPosition(), (plot.left + plot.right) / 2, 1);
}

TEST_F(LayoutBench, SeparatorsAreLightDarkLightBesideEachPane) {
    for (int layout : {1, 3}) {
        w.part.param.layout = layout;
        GraphSurface s(600, 400);
        Draw(s);
        const RECT& r = w.graph.Pane(0).PaneRect();
        // The lines fill the middle three pixels of the 5-pixel gap. In layout 3 pane 0 ends at
        // 297, so they stand in columns 298, 299 and 300.
        const COLORREF want[3] = {RGB(0xE0, 0xE0, 0xE0), RGB(0x80, 0x80, 0x80), RGB(0xE0, 0xE0, 0xE0)};
        for (int k = 0; k < 3; ++k) {
            if (layout == 3)
                EXPECT_EQ(s.At(r.right + 1 + k, 200), want[k]) << k;
            else
                EXPECT_EQ(s.At(300, r.bottom + 1 + k), want[k]) << k;
        }
    }
}

TEST_F(LayoutBench, HitTestClassifiesBandsAxisZonesFooterAndCaptions) {
    w.part.param.format = ChartFormat::OneAxisFromZero;
    a->SetRange(-10, 10);
    FakeCaption note;
    note.text = u"Peak";
    note.place.cornerX = 0.5;
    note.place.cornerY = 0.9;
    note.place.sizeX = 0.2;
    note.place.sizeY = 0.1;
    w.doc.captions.push_back(&note);
    GraphSurface s(500, 300);
    Draw(s);
    const CdwGraphPane& pane = w.graph.Pane(0);
    const RECT& plot = pane.PlotRect();
    // Each probe starts from a fresh hit, so no code, axis or caption is carried over from the one
    // before.
    auto hit = [&](int x, int y) {
        CdwGraphHit h;
        h.point = POINT{x, y};
        w.graph.HitTest(h);
        return h;
    };
    // The x axis runs through the middle, so the footer lies outside every band.
    const RECT& footer = w.graph.GetFooterRect();
    EXPECT_EQ(hit((plot.left + plot.right) / 2, footer.bottom - 2).code, 1);
    // Beside the left axis line: its band; further out the numbers, then the title.
    const int line = pane.LeftAxis().GetPosition(), mid = plot.top + 5; // above the moved x band
    EXPECT_EQ(hit(line - 1, mid).code, 3);
    // Numbers begin more than two tick lengths from the line: with ticks of 3, a distance of 6 is
    // still no zone and 7 is. Two pixels extra land just inside.
    CdwGraphHit numbers = hit(line - 2 * pane.GetTickLength() - 2, mid);
    EXPECT_EQ(numbers.code, 6);
    EXPECT_EQ(numbers.subCode, 10);
    EXPECT_EQ(numbers.axis, &pane.LeftAxis());
    // The probe's x differs from the 0 passed here; on a vertical axis the value depends on y
    // alone.
    EXPECT_NEAR(numbers.value, pane.LeftAxis().ValueAtPixel(0, mid), 1e-9);
    CdwGraphHit title = hit(2, mid);
    EXPECT_EQ(title.code, 6);
    EXPECT_EQ(title.subCode, 9);
    // Under the moved x axis: its numbers.
    CdwGraphHit x =
        hit((plot.left + plot.right) / 2 + 7, pane.XAxis().GetPosition() + 2 * pane.GetTickLength() + 2);
    EXPECT_EQ(x.code, 8);
    EXPECT_EQ(x.subCode, 10);
    // Inside the caption's box, and just beside its centre for a box too small to hit.
    const int bx = pane.XAxis().GetStart() + static_cast<int>(0.6 * pane.XAxis().GetLength());
    const int by = pane.LeftAxis().GetStart() + static_cast<int>(0.9 * pane.LeftAxis().GetLength()) + 3;
    EXPECT_EQ(hit(bx, by).caption, &note);
    EXPECT_EQ(hit(plot.left + 3, plot.bottom - 3).caption, nullptr);
}

} // namespace
