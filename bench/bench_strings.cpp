// Formatting and archiving of strings: every document load and every number on screen
// passes through them.
#include "core/CxxArchive.h"
#include "core/CxxTString.h"

#include <benchmark/benchmark.h>

static void BM_FormatNumberText(benchmark::State& state) {
    for (auto _ : state) {
        CxxTString s;
        s.Format(u"%s: %.3f %s (%d)", u"Temperature", 23.4567, u"\u00B0C", 42);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FormatNumberText);

static void BM_SplitFields(benchmark::State& state) {
    CxxTString line(u"1.5,\"text, quoted\",3,4,5,6,7,8");
    for (auto _ : state) {
        CxxTString field;
        for (int i = 0; i < 8; ++i)
            line.GetTrimmedField(field, u',', i);
        benchmark::DoNotOptimize(field);
    }
}
BENCHMARK(BM_SplitFields);

BENCHMARK_MAIN();
