// The Digits bar with twenty read-outs in a 1600 x 300 bar: a whole layout (columns tried,
// fonts fitted, slots placed) with fonts not made yet and with fonts already made, and the
// refresh of twenty changed values between two paints. A layout runs on every resize and
// must stay well inside one 60 Hz frame; a refresh runs on every logging tick.
#include "app/bars/CbarDigits.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSlots = 20;
constexpr int kWidth = 1600;
constexpr int kHeight = 300;

std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The bars show no document here: only their layout and drawing are timed.
class NoDocument : public CbarDocumentSite {
public:
    CjeDoc* CurrentDocument() override { return nullptr; }
};

void Fill(CbarDigits& bar) {
    bar.SetSlots(kSlots, true, true, true);
    for (int i = 0; i < kSlots; ++i)
        bar.SetSlotTexts(i, 0x02000000, Ascii("Channel " + std::to_string(i)), u"mean", u"m/s^2", u"Speed",
                         u"m/s", u"", u"", Ascii(std::to_string(i * 13.7).substr(0, 5)));
}

void BM_DigitsLayoutFreshFonts(benchmark::State& state) {
    NoDocument site;
    CbarDigits bar{site};
    Fill(bar);
    const CxxFontSpec spec;
    for (auto _ : state) {
        bar.SetFontSpec(spec); // forgets every font and measured text
        bar.Layout(kWidth, kHeight);
    }
    state.counters["columns"] = bar.GetColumns();
    state.counters["digit_px"] = bar.GetValueHeight(0);
    state.counters["goal_seconds"] = 1.0 / 60;
}
BENCHMARK(BM_DigitsLayoutFreshFonts)->Name("DigitsLayout20FreshFonts/project")->Unit(benchmark::kMillisecond);

void BM_DigitsLayoutKnownFonts(benchmark::State& state) {
    NoDocument site;
    CbarDigits bar{site};
    Fill(bar);
    bar.Layout(kWidth, kHeight);
    for (auto _ : state)
        bar.Layout(kWidth, kHeight);
    state.counters["goal_seconds"] = 1.0 / 60;
}
BENCHMARK(BM_DigitsLayoutKnownFonts)->Name("DigitsLayout20KnownFonts/project")->Unit(benchmark::kMillisecond);

void BM_DigitsRefreshTwentyValues(benchmark::State& state) {
    NoDocument site;
    CbarDigits bar{site};
    Fill(bar);
    bar.Layout(kWidth, kHeight);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    bar.DrawAll(&dc);
    bar.m_refreshBudget = 1000; // all twenty in one refresh
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < kSlots; ++i)
            bar.SetSlotValue(i, Ascii(std::to_string((tick + i) % 1000) + ".5"));
        bar.RefreshValues(&dc);
    }
    dc.SelectObject(old);
    // The refresh's own time budget.
    state.counters["goal_seconds"] = 0.005;
}
BENCHMARK(BM_DigitsRefreshTwentyValues)->Name("DigitsRefresh20Values/project")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
