// A complete redraw of a million-item series into a pane 1000 pixels wide, by the graph
// library's plotter and by a plain min-max decimation drawn with QPainter on the same data,
// in one process. A redraw has to fit a 60 Hz frame: 16 ms on one core. The plotter's series
// keeps the extremes of its blocks, as a channel of the document does while it records; the
// peer, holding plain arrays, finds each column's extremes in one pass over them.
#include "core/CxxFontSpec.h"
#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphPlot.h"
#include "framework/graph/CaaGraphScale.h"
#include "platform/gdi/CDC.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kItems = 1000000;
constexpr int kWidth = 1100, kHeight = 500;
constexpr int kPaneLeft = 50, kPaneWidth = 1000, kPaneTop = 50, kPaneBottom = 450;

// The frame's 16 ms against the peer's 20 ms for the same work where this was first
// measured: the project is to take at most 0.8 of the peer's time.
constexpr double kGoalRatio = 0.8;

// A recording's time and a slow swing with a fast ripple on it, a thousand items to each
// pixel column and tens of pixels of ripple within a column.
struct Series {
    std::vector<double> x, y;
    Series() : x(kItems), y(kItems) {
        for (int i = 0; i < kItems; ++i) {
            x[static_cast<std::size_t>(i)] = i * 0.001;
            y[static_cast<std::size_t>(i)] = std::sin(i * 0.0007) * 4 + std::sin(i * 0.37) + 5;
        }
    }
};

const Series& Data() {
    static const Series series;
    return series;
}

// A channel's values with the extremes of each block beside them, as the document's store
// keeps them while it records (their upkeep is the recording's, not the drawing's).
class ArrayScale final : public CaaGraphScale {
public:
    explicit ArrayScale(const std::vector<double>& v) : values(v) {
        for (std::size_t first = 0; first + kBlockItems <= values.size(); first += kBlockItems) {
            const auto [low, high] =
                std::minmax_element(values.begin() + static_cast<std::ptrdiff_t>(first),
                                    values.begin() + static_cast<std::ptrdiff_t>(first) + kBlockItems);
            extremes.emplace_back(*low, *high);
        }
    }
    const std::vector<double>& values;
    std::vector<std::pair<double, double>> extremes;
    bool GetBlockExtremes(int block, double& low, double& high) const override {
        if (block < 0 || static_cast<std::size_t>(block) >= extremes.size())
            return false;
        std::tie(low, high) = extremes[static_cast<std::size_t>(block)];
        return true;
    }
    double GetValue(int i) const override {
        return i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)]
                                                             : kMissingValue;
    }
    void GetValues(int first, int count, double* out) const override {
        const int size = static_cast<int>(values.size());
        for (int i = 0; i < count; ++i, ++first)
            out[i] = first >= 0 && first < size ? values[static_cast<std::size_t>(first)] : kMissingValue;
    }
    int GetValueCount() const override { return static_cast<int>(values.size()); }
    COLORREF GetColour() const override { return 0x02C00000; }
};

// The plotter's default line: the second line width, two pixels at 96 dpi.
struct ProjectPane {
    CDC dc;
    CBitmap bitmap;
    ArrayScale x{Data().x}, y{Data().y};
    CaaGraphAxis left, bottom;
    CaaGraphItemOrder order;
    CaaGraphParam params;
    CaaGraphDC gdc;

    ProjectPane() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        x.SetVisibleRangeValues(0, (kItems - 1) * 0.001);
        y.SetVisibleRangeValues(0, 10);
        order.m_count = kItems;
        left.SetScale(&y);
        bottom.SetScale(&x);
        bottom.SetOrientation(CaaGraphAxis::kBottom);
        left.LayoutWithExtent(RECT{0, 0, kPaneLeft, kHeight}, kPaneBottom, kPaneTop, kPaneLeft, 3, 30);
        bottom.LayoutWithExtent(RECT{kPaneLeft, kPaneBottom, kPaneLeft + kPaneWidth, kHeight}, kPaneLeft,
                                kPaneLeft + kPaneWidth, kPaneBottom, 3, 20);
        CxxFontSpec font;
        gdc.CreateObjects(&dc, font, 1.0);
        gdc.Begin(&dc);
    }
    ~ProjectPane() { gdc.End(); }
};

void PlotRedraw1M_project(benchmark::State& state) {
    ProjectPane pane;
    CaaGraphPlotter plotter(&pane.gdc, &pane.params, &pane.left, &pane.bottom);
    const RECT visible{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        // Cleared as the graph's panes clear their area.
        pane.dc.FillSolidRect(0, 0, kWidth, kHeight, 0x02FFFFFF);
        plotter.PlotScaleSeries(&pane.y, &pane.order, visible, 0, kGraphAllItems);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["goal"] = kGoalRatio;
}

// The peer: each pixel column's first, lowest, highest and last value found in one pass
// with the pixel computed by a multiplication, then a vertical line per column and a line
// from each column's last value to the next one's first, all in one QPainter call with the
// same two-pixel round pen.
void PlotRedraw1M_peer(benchmark::State& state) {
    const Series& data = Data();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    struct Column {
        double first, lo, hi, last;
        bool used;
    };
    std::vector<Column> columns(kPaneWidth + 1);
    std::vector<QLineF> lines;
    lines.reserve(2 * columns.size());
    const double xMin = 0, xMax = (kItems - 1) * 0.001, yMin = 0, yMax = 10;
    const double toColumn = kPaneWidth / (xMax - xMin);
    const double toRow = (kPaneTop - kPaneBottom) / (yMax - yMin);
    auto row = [&](double v) { return std::floor((v - yMin) * toRow + kPaneBottom + 0.5) + 0.5; };
    QPen pen(QColor(0, 0, 0xC0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (auto _ : state) {
        image.fill(Qt::white);
        std::fill(columns.begin(), columns.end(), Column{0, 0, 0, 0, false});
        for (std::size_t i = 0; i < data.x.size(); ++i) {
            const double v = data.y[i];
            const auto c = static_cast<std::size_t>(
                std::clamp((data.x[i] - xMin) * toColumn + 0.5, 0.0, static_cast<double>(kPaneWidth)));
            Column& col = columns[c];
            if (!col.used) {
                col = Column{v, v, v, v, true};
                continue;
            }
            col.lo = std::min(col.lo, v);
            col.hi = std::max(col.hi, v);
            col.last = v;
        }
        lines.clear();
        const Column* previous = nullptr;
        double previousX = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& col = columns[c];
            if (!col.used)
                continue;
            const double px = kPaneLeft + static_cast<double>(c) + 0.5;
            if (previous)
                lines.emplace_back(previousX, row(previous->last), px, row(col.first));
            lines.emplace_back(px, row(col.lo), px, row(col.hi));
            previous = &col;
            previousX = px;
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(PlotRedraw1M_project)->Name("PlotRedraw1M/project")->Unit(benchmark::kMillisecond);
BENCHMARK(PlotRedraw1M_peer)->Name("PlotRedraw1M/peer")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
