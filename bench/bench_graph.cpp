// A million-item series plotted into a pane 1000 pixels wide: the cost of a complete repaint
// of a long recording. Crowded pixel columns are drawn as one or two vertical segments each;
// the item-by-item variant shows what that saves.
#include "core/CxxFontSpec.h"
#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphPlot.h"
#include "framework/graph/CaaGraphScale.h"
#include "platform/gdi/CDC.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Plots a synthetic series through CaaGraphPlotter into an in-memory bitmap, with no window
// involved. MillionPoints holds the values, axes and drawing context that the plotter is given
// pointers to, so it is declared before the plotter and outlives it. Each benchmark builds its own
// set outside the timed loop. Plot() sets a static switch that all plotters share and puts it back
// to true afterwards, so later benchmarks run with collapsing on.
class ArrayScale final : public CaaGraphScale {
public:
    std::vector<double> values;
    double GetValue(int i) const override {
        return i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)]
                                                             : kMissingValue;
    }
    // Gives the same results as GetValue for a whole run: first = -1 with count = 3 yields
    // kMissingValue, values[0], values[1].
    void GetValues(int first, int count, double* out) const override {
        const int size = static_cast<int>(values.size());
        for (int i = 0; i < count; ++i, ++first)
            out[i] = first >= 0 && first < size ? values[static_cast<std::size_t>(first)] : kMissingValue;
    }
    int GetValueCount() const override { return static_cast<int>(values.size()); }
    COLORREF GetColour() const override { return 0x02C00000; }
};

struct MillionPoints {
    static constexpr int kItems = 1000000;
    CDC dc;
    CBitmap bitmap;
    ArrayScale x, y;
    CaaGraphAxis left, bottom;
    CaaGraphItemOrder order;
    CaaGraphParam params;
    CaaGraphDC gdc;

    MillionPoints() {
        // A new memory DC has only a 1 x 1 bitmap, so the full-size one must be selected before
        // drawing.
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(1100, 500, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        x.values.resize(kItems);
        y.values.resize(kItems);
        for (int i = 0; i < kItems; ++i) {
            x.values[static_cast<std::size_t>(i)] = i * 0.001;
            // The two sines add at most 4 + 1 around 5, so y stays within the visible range 0 to
            // 10. The fast one repeats about every 17 items.
            y.values[static_cast<std::size_t>(i)] = std::sin(i * 0.0007) * 4 + std::sin(i * 0.37) + 5;
        }
        x.SetVisibleRangeValues(0, (kItems - 1) * 0.001);
        y.SetVisibleRangeValues(0, 10);
        order.m_count = kItems;
        left.SetScale(&y);
        bottom.SetScale(&x);
        bottom.SetOrientation(CaaGraphAxis::kBottom);
        left.LayoutWithExtent(RECT{0, 0, 50, 500}, 450, 50, 50, 3, 30);
        // The axis runs from pixel 50 to 1050, so about 1000 items fall on each pixel column.
        bottom.LayoutWithExtent(RECT{50, 450, 1050, 500}, 50, 1050, 450, 3, 20);
        CxxFontSpec font;
        gdc.CreateObjects(&dc, font, 1.0);
        gdc.Begin(&dc);
    }
    // Pairs with Begin in the constructor, and runs while dc and bitmap still exist.
    ~MillionPoints() { gdc.End(); }
};

void Plot(benchmark::State& state, bool collapse) {
    MillionPoints m;
    CaaGraphPlotter::s_collapseColumns = collapse;
    CaaGraphPlotter plotter(&m.gdc, &m.params, &m.left, &m.bottom);
    const RECT visible{0, 0, 1100, 500};
    for (auto _ : state) {
        // Blanking the bitmap is inside the timed loop, as part of a complete repaint.
        m.dc.PatBlt(0, 0, 1100, 500, WHITENESS);
        plotter.PlotScaleSeries(&m.y, &m.order, visible, 0, kGraphAllItems);
    }
    CaaGraphPlotter::s_collapseColumns = true;
    state.SetItemsProcessed(state.iterations() * MillionPoints::kItems);
}

void BM_PlotMillionPointsCollapsed(benchmark::State& state) {
    Plot(state, true);
}
BENCHMARK(BM_PlotMillionPointsCollapsed)->Unit(benchmark::kMillisecond);

void BM_PlotMillionPointsItemByItem(benchmark::State& state) {
    Plot(state, false);
}
BENCHMARK(BM_PlotMillionPointsItemByItem)->Unit(benchmark::kMillisecond)->Iterations(3);

// Live data: the last thousand items of the million joined to what is already drawn.
void BM_PlotThousandNewItems(benchmark::State& state) {
    // The bitmap is not cleared between passes; each one draws items 999000 to 999999 again, about
    // one pixel column wide.
    MillionPoints m;
    CaaGraphPlotter plotter(&m.gdc, &m.params, &m.left, &m.bottom);
    const RECT visible{0, 0, 1100, 500};
    for (auto _ : state)
        plotter.PlotScaleSeries(&m.y, &m.order, visible, MillionPoints::kItems - 1000, kGraphAllItems);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlotThousandNewItems)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
