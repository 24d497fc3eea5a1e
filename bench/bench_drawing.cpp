// Drawing costs that graph work is measured against: a 1000-point trace and axis texts on
// a 1000 x 600 screen image. A frame is 16.7 ms; a trace must cost a small part of it.
#include "core/CxxFontSpec.h"
#include "framework/CaaGraphDC.h"
#include "platform/gdi/CDC.h"
#include "platform/qt/QtDrawing.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <vector>

namespace {

// The DC draws into the image through a pointer, so image is declared before dc: members are built
// in order and destroyed in reverse, which keeps the pixels alive for as long as the DC.
struct Screen {
    QImage image{1000, 600, QImage::Format_RGB32};
    CDC dc;
    Screen() {
        image.fill(0xFFFFFFFF);
        dc.Attach(CreateImageDC(&image));
    }
};

// One point per pixel column. The product of sine and cosine stays within -1 to 1, so y stays
// within 50 to 550 and the trace never leaves the 600-pixel height; i = 0 gives (0, 300).
std::vector<POINT> Trace() {
    std::vector<POINT> pts(1000);
    for (int i = 0; i < 1000; ++i)
        pts[static_cast<std::size_t>(i)] =
            POINT{i, static_cast<LONG>(300 + 250 * std::sin(i * 0.05) * std::cos(i * 0.013))};
    return pts;
}

void PolylineWith(benchmark::State& state, int width, int rop) {
    Screen s;
    const auto pts = Trace();
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 200), 0};
    CPen pen(PS_SOLID | PS_GEOMETRIC, width, &lb);
    s.dc.SelectObject(&pen);
    // With R2_XORPEN each second pass takes off what the pass before it drew, while R2_COPYPEN
    // writes the same pixels again.
    s.dc.SetROP2(rop);
    for (auto _ : state)
        s.dc.Polyline(pts.data(), static_cast<int>(pts.size()));
    // Items are points, so this factor must match the size of Trace().
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_Polyline1000Thin(benchmark::State& state) {
    PolylineWith(state, 1, R2_COPYPEN);
}
BENCHMARK(BM_Polyline1000Thin)->Unit(benchmark::kMicrosecond);

void BM_Polyline1000ThinXor(benchmark::State& state) {
    PolylineWith(state, 1, R2_XORPEN);
}
BENCHMARK(BM_Polyline1000ThinXor)->Unit(benchmark::kMicrosecond);

void BM_Polyline1000Wide3(benchmark::State& state) {
    PolylineWith(state, 3, R2_COPYPEN);
}
BENCHMARK(BM_Polyline1000Wide3)->Unit(benchmark::kMicrosecond);

void BM_TextOutFigure(benchmark::State& state) {
    Screen s;
    CFont font;
    CxxFontSpec().CreateScaledFont(font, &s.dc, 1.0);
    s.dc.SelectObject(&font);
    s.dc.SetBkMode(TRANSPARENT);
    s.dc.SetTextAlign(TA_CENTER | TA_TOP);
    int i = 0;
    for (auto _ : state) {
        // The centre moves one pixel per pass from 100 to 899, then i = 800 starts again at 100,
        // which keeps the figure clear of the side edges.
        s.dc.TextOut(100 + (i % 800), 580, u"12.5", 4);
        ++i;
    }
}
BENCHMARK(BM_TextOutFigure)->Unit(benchmark::kMicrosecond);

void BM_GraphAxisLabelWithUnits(benchmark::State& state) {
    Screen s;
    CaaGraphDC gdc;
    gdc.CreateObjects(&s.dc, CxxFontSpec(), 1.0);
    gdc.Begin(&s.dc);
    for (auto _ : state) {
        // One iteration draws both labels, so the reported time is for the pair.
        gdc.DrawAxisLabel(400, 560, u"Acceleration", u"m s-2", 1);
        gdc.DrawAxisLabelVertical(4, 400, u"Velocity", u"m s-1", 1);
    }
    gdc.End();
}
BENCHMARK(BM_GraphAxisLabelWithUnits)->Unit(benchmark::kMicrosecond);

void BM_DrawTextWordBreak(benchmark::State& state) {
    Screen s;
    CFont font;
    CxxFontSpec().CreateScaledFont(font, &s.dc, 1.0);
    s.dc.SelectObject(&font);
    // The lines wrap within 200 pixels, 210 - 10.
    CRect r(10, 10, 210, 200);
    for (auto _ : state)
        s.dc.DrawText(u"The cart accelerates down the ramp while the light gates time each card.", &r,
                      DT_WORDBREAK | DT_CENTER);
}
BENCHMARK(BM_DrawTextWordBreak)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
