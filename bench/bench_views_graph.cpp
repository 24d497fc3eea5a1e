// The Graph window's picture with a long recording: a million items drawn as a trace into
// a pane 1000 pixels wide (the complete redraw of a screen frame), the same with marks in a
// 1000 x 600 graph, and the new items of a live recording drawn at the end of a short and a
// long one, whose cost must not grow with the recording.
#include "core/CxxFontSpec.h"
#include "platform/gdi/CDC.h"
#include "views/graph/CdwGraph.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A channel over a table of values that keeps each block's extremes as items arrive.
class TableChannel : public CdwChannel {
public:
    TableChannel(COLORREF colour, double lo, double hi) : m_colour(colour) {
        m_scale.shownMin = lo;
        m_scale.shownMax = hi;
    }
    void Append(double v) {
        if (m_values.size() % kBlockItems == 0)
            m_blocks.push_back(CdwBlockSummary{HUGE_VAL, -HUGE_VAL, 0});
        m_values.push_back(v);
        CdwBlockSummary& b = m_blocks.back();
        if (IsMissingOrNonFinite(v)) {
            ++b.invalid;
        } else {
            b.min = std::min(b.min, v);
            b.max = std::max(b.max, v);
        }
        m_order.count = static_cast<int>(m_values.size());
    }
    double GetValue(int item) const override {
        return item >= 0 && item < static_cast<int>(m_values.size())
                   ? m_values[static_cast<std::size_t>(item)]
                   : kMissingValue;
    }
    void GetValues(int first, int count, double* out) const override {
        const long long n = static_cast<long long>(m_values.size());
        for (int i = 0; i < count; ++i) {
            const long long item = static_cast<long long>(first) + i;
            out[i] = item >= 0 && item < n ? m_values[static_cast<std::size_t>(item)] : kMissingValue;
        }
    }
    int GetItemCount() const override { return static_cast<int>(m_values.size()); }
    bool GetBlockSummary(int block, CdwBlockSummary& out) const override {
        if (block < 0 || (block + 1) * static_cast<std::size_t>(kBlockItems) > m_values.size())
            return false;
        out = m_blocks[static_cast<std::size_t>(block)];
        return true;
    }
    bool IsShown() const override { return true; }
    bool IsItemOrTime() const override { return false; }
    COLORREF GetColour() const override { return m_colour; }
    CxxTString GetName() const override { return u"Voltage"; }
    CxxTString GetUnits() const override { return u"V"; }
    CdwScale& GetScale() override { return m_scale; }
    CxxTString FormatTick(double tick) const override { return CxxFormat(u"%g", tick); }
    CxxTString GetFactorText() const override { return {}; }
    CdwOrder* GetOrder() override { return &m_order; }
    void SetRange(double lo, double hi) {
        m_scale.shownMin = lo;
        m_scale.shownMax = hi;
    }

private:
    struct Recording : CdwOrder {
        int count = 0;
        int GetSize() const override { return count; }
        int ItemAtPosition(int p) const override { return p >= 0 && p < count ? p : -1; }
        int PositionOfItem(int i) const override { return i >= 0 && i < count ? i : -1; }
        bool IsRecordingOrder() const override { return true; }
    };
    COLORREF m_colour;
    CdwScale m_scale;
    std::vector<double> m_values;
    std::vector<CdwBlockSummary> m_blocks;
    Recording m_order;
};

class Doc : public CdwGraphDoc {
public:
    std::vector<CdwChannel*> channels;
    CdwChannel* item = nullptr;
    CxxFontSpec font;
    const std::vector<CdwChannel*>& GetChannels() const override { return channels; }
    CdwChannel* GetItemChannel() const override { return item; }
    bool GetZoneFlag() const override { return false; }
    std::vector<CdwCaption*> GetCaptions() const override { return {}; }
    CxxTString GetFooterText() const override { return {}; }
    int GetUnitLabelStyle() const override { return 1; }
    const CxxFontSpec& GetGraphFont() const override { return font; }
};

// The graph library's benchmark series: a slow wave with fast noise, one item a millisecond.
double Value(int i) {
    return std::sin(i * 0.0007) * 4 + std::sin(i * 0.37) + 5;
}

struct Recording {
    TableChannel time{0x02000000, 0, 1};
    TableChannel volts{0x02C00000, 0, 10};
    Doc doc;
    CdwGraphPart part;
    CdwCursor cursor;
    CdwGraph graph;
    CDC dc;
    CBitmap bitmap;
    int width, height;

    Recording(int items, int w, int h, int joinStyle) : width(w), height(h) {
        for (int i = 0; i < items; ++i) {
            time.Append(i * 0.001);
            volts.Append(Value(i));
        }
        time.SetRange(0, (items - 1) * 0.001);
        doc.channels = {&volts};
        doc.item = &time;
        part.doc = &doc;
        part.param.format = ChartFormat::OneAxis;
        part.param.joinPoints = true;
        part.param.joinStyle = joinStyle;
        part.param.slots[0] = &volts;
        part.param.slots[6] = &time;
        graph.Attach(&part, &cursor);
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
    }
    bool Redraw() {
        dc.PatBlt(0, 0, width, height, WHITENESS);
        return graph.DrawAll(&dc, nullptr, RECT{0, 0, width, height});
    }
    int PlotWidth() const {
        const RECT& r = graph.Pane(0).PlotRect();
        return r.right - r.left;
    }
};

// The whole picture of a million items, the plot 1000 pixels wide.
void BM_RedrawMillionItemTrace(benchmark::State& state) {
    Recording r(1000000, 1100, 500, 0);
    r.Redraw();
    // Widen the picture until the plot itself is 1000 pixels wide.
    const int widen = 1000 - r.PlotWidth();
    Recording sized(1000000, 1100 + widen, 500, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(sized.Redraw());
    state.counters["plot_px"] = sized.PlotWidth();
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_RedrawMillionItemTrace)->Unit(benchmark::kMillisecond);

// The same drawn item by item, for the ratio.
void BM_RedrawMillionItemTraceItemByItem(benchmark::State& state) {
    Recording r(1000000, 1100, 500, 0);
    CdwGraphPane::s_denseTraces = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(r.Redraw());
    CdwGraphPane::s_denseTraces = true;
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_RedrawMillionItemTraceItemByItem)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1000 x 600 graph with marks on the line (join style 1).
void BM_RedrawMillionItemsWithMarks(benchmark::State& state) {
    Recording r(1000000, 1000, 600, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.Redraw());
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_RedrawMillionItemsWithMarks)->Unit(benchmark::kMillisecond);

// Live recording: the last ten items drawn onto what is there.
void BM_DrawTenNewItems(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Recording r(items, 1100, 500, 0);
    r.Redraw();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.graph.DrawItems(&r.dc, items - 10, items - 1));
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_DrawTenNewItems)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
