// The example driver's sensor definitions (sensors.csv), read inside a driver command: each
// line is added to the list or put over the definition its code names. The peer reads the
// same lines into the same sensors and keeps every one of them, without looking for the
// definition a line replaces. The project keeps an index of the lines read so far by the four
// ways a code is sought, which costs less than reading them again, whatever the length of the
// file: the goal allows as much, where a walk over the earlier lines cost sixty times the
// peer at this length.
//
// The peer's own time depends on the heap the project leaves behind (a list of sixteen
// thousand large records is a fresh mapping or reused heap), so the rows swing with the
// order they run in; read them over several interleaved repetitions.
#include "core/CxxNumberFormat.h"
#include "core/CxxTString.h"
#include "drivers/example/none/CjdSensorInfo.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 16000;

// Lines of distinct codes, as a long list of sensors has; every tenth names the code of an
// earlier line again and so replaces it.
const std::u16string& Text() {
    static const std::u16string text = [] {
        std::u16string t;
        for (int i = 0; i < kLines; ++i) {
            const int code = i % 10 == 9 ? i / 2 + 1 : i + 1;
            const std::string line = "Sensor " + std::to_string(i) + "," + std::to_string(code) + "\\" +
                                     std::to_string(i % 7) + ",V,0,5,0,100,Y,voltage\n";
            t.append(line.begin(), line.end());
        }
        return t;
    }();
    return text;
}

void ReadDefinitions(benchmark::State& state) {
    for (auto _ : state) {
        CxxTStringStream stream;
        stream.str(Text());
        CjdSenList list;
        CjdSensorInfo::ReadNineFieldLines(stream, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["goal"] = 2.5;
}

void ReadAllLines(benchmark::State& state) {
    for (auto _ : state) {
        CxxTStringStream stream;
        stream.str(Text());
        CjdSenList list;
        CxxTString line;
        std::array<CxxTString, 9> f;
        while (ReadWideLine(stream, line)) {
            for (int i = 0; i < 9; ++i)
                line.GetTrimmedField(f[static_cast<std::size_t>(i)], u',', i);
            CjdSensor sensor;
            sensor.SetName(f[0]);
            sensor.SetCode(CjdSensor::ParseCodeText(f[1]));
            sensor.SetUnit(f[2]);
            SensorCalibration c;
            c.axis0 = TextToDouble(f[3]);
            c.axis1 = TextToDouble(f[4]);
            c.sig0 = TextToDouble(f[5]);
            c.sig1 = TextToDouble(f[6]);
            sensor.SetCalibration(c);
            sensor.SetLinear(f[7].EqualsNoCase(u"Y") ? 1 : 0);
            sensor.SetClassKeyword(f[8]);
            list.push_back(sensor);
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

BENCHMARK(ReadDefinitions)->Name("SensorsCsv16k/project")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadAllLines)->Name("SensorsCsv16k/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
