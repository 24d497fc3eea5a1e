// A timed recording as a user's runs: a driver library loaded and connected by the face as
// the program does, the run started by the document's Start, then the program's tick (the
// link poll, then the document's tick, whose poll reads every item the driver has waiting,
// one call of the driver's entry point each, and records them) until the run ends at its
// item count.
// What a user feels is the RecordingAtPace rows: ticks 5 ms apart on the real clock and a
// driver sampling 100,000 items a second on four channels, 500 items a tick for 2 s. Their
// goals: at least 99 % of the items kept, the main thread busy at most 10 % of the time, the
// longest tick within a frame at 60 per second (16.7 ms, the median over the repetitions),
// the second half's cost per item at most 1.2x the first half's, and the ticks' time at most
// 1.5x that of the driver called with its time limits alone at the same pace. DriverCrossing
// times one limited driver call (the link poll, onto the library's thread and back) against
// the least such a handoff costs, a job and its answer through atomic wait and notify.
// The rows without a goal are references: the recording against appending the same values
// to plain vectors at 10 k and 100 k items, with the ticks back to back.
// Four channels come from a driver that does nothing but hand over prepared readings,
// bound through a relay library, since the shipped example driver has two inputs in use;
// the example driver itself records two channels from its example "Charging a capacitor",
// its clock the benchmark's. Each tick moves that clock on by the items the driver is to
// have waiting, so the work per item is the program's and never a wait. A tick takes what
// the driver sampled since the last one: the shipped example driver records at 10 ms at the
// fastest and the program polls every 5 ms while it records, so one item per tick is the
// common case; 5 is a 1 ms driver's tick and 50 a tick half a second late.
// A recording must keep its pace however long it already is: the last tenth of a recording
// of 1 M items against its own first tenth. The RecordingDriverAlone rows time the prepared
// driver alone against the same peer: the floor of the prepared rows; the
// RecordingDriverWithLimits rows the same driver called with the time limits the program
// keeps on a driver (each tick's link poll and run of reads on the library's own thread):
// the floor of any recording that gives up a driver that hangs.
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeEngine.h"
#include "core/CxxFileSpec.h"
#include "core/CxxRuntime.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdSensor.h"
#include "engine/records/CjdTimespan.h"
#include "framework/CaaApp.h"
#include "framework/CaacStatusProgress.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/system/Clock.h"
#include "platform/system/SharedLibrary.h"
#include "tests/common/DocDouble.h"

#include "bench/BenchViewDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The peer's readings, and the prepared readings the driver double hands over: values that
// cost next to nothing to make, so that both sides measure the keeping.
double Reading(int channel, int item) {
    return (item % 1000) * 0.01 + channel;
}

// The status bar's progress control on a main window, as the program's logger host moves
// it for each item.
class ProgressHost : public CjeLoggerHost {
public:
    ProgressHost() {
        main.Create(nullptr, u"recording", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
        bar.Create(&main);
        const UINT panes[] = {ID_SEPARATOR};
        bar.SetIndicators(panes, 1);
        progress.m_pane = 0;
        progress.Create(&bar, u"Recording");
        progress.ShowBar(true);
    }
    ~ProgressHost() override {
        progress.DestroyWindow();
        bar.DestroyWindow();
        main.DestroyWindow();
    }
    void SetProgress(CjeDoc&, int pos, int low, int high) override {
        if (progress.m_low != low || progress.m_high != high) {
            progress.m_low = low;
            progress.m_high = high;
            if (progress.m_hWnd)
                progress.SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high);
        }
        progress.SetPosClamped(pos);
    }

    CaaApp app{u"recording bench"};
    CFrameWnd main;
    CStatusBar bar;
    CaacStatusProgress progress;
};

const CjeDocPartCreators& ProgramParts() {
    static const CjeDocPartCreators parts = [] {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        InstallAcquisitionParts(creators);
        return creators;
    }();
    return parts;
}

// The seconds taken by the first and the last tenth of one recording, and by all of it.
struct Tenths {
    double first = 0;
    double last = 0;
    double whole = 0;
};

// The face's host: nothing of the run is asked or shown.
class RecordingApp : public CjeFaceApp {
public:
    bool ConfirmDataLossInAllDocs() override { return true; }
    void NotifyAllDocsInterface() override {}
    void NotifyAllDocsInputs() override {}
    void NotifyAllDocsCalibration() override {}
};

bool ContinueDialog(CjeDataLossQuestion& question) {
    question.choice = 1;
    return true;
}

// The program's millisecond clock, in the benchmark's hand.
DWORD g_now = 1000;
DWORD BenchNow() {
    return g_now;
}

enum class Source { Prepared, Example };
constexpr int kPreparedChannels = 4;
constexpr int kExampleChannels = 2;

// The driver double behind the relay library: four inputs, and per timed read the next
// prepared frame while the clock has one sampled, else "nothing new" as a driver answers
// when its samples are all taken.
struct PreparedDriver {
    static inline int sampled = 0;
    static inline int handed = 0;

    static std::int32_t Answer(std::int32_t code, void* p, std::intptr_t a, std::intptr_t) {
        auto* run = static_cast<FaceSessionRecord*>(p);
        switch (code) {
        case DriverCommand::kHandshake:
            static_cast<DriverHandshakeRecord*>(p)->status = 0;
            return 0;
        case DriverCommand::kReadInputSensors: {
            auto* count = reinterpret_cast<std::int32_t*>(a);
            if (!p) {
                *count = kPreparedChannels;
                return 0;
            }
            auto* records = static_cast<SensorInfoRecord*>(p);
            for (std::int32_t i = 0; i < *count && i < kPreparedChannels; ++i) {
                SetRecordText(records[i].sensor.name, std::u16string(u"Voltage"));
                SetRecordText(records[i].sensor.classKeyword, std::u16string(u"VOLTAGE"));
                SetRecordText(records[i].sensor.unit, std::u16string(u"V"));
                records[i].sensor.code1 = 10 + i;
                records[i].input.number = i;
                records[i].input.selected = 1;
            }
            return 0;
        }
        case DriverCommand::kStartLogging:
            run->readingCount = kPreparedChannels;
            return 0;
        case DriverCommand::kTimedRead:
            if (handed == sampled)
                return 1;
            if (run->readingBuffer)
                for (int c = 0; c < kPreparedChannels && c < run->readingCount; ++c)
                    run->readingBuffer[c].value = Reading(c, handed);
            ++handed;
            return 0;
        default:
            return 0;
        }
    }
};

// What a recording is read back against: the prepared readings, or the example's rows (one
// column per input, the driver's readings within its raw step of them).
struct Expected {
    Source source = Source::Prepared;
    std::vector<std::vector<double>> rows;
    double resolution[kExampleChannels] = {};

    int Channels() const { return source == Source::Prepared ? kPreparedChannels : kExampleChannels; }
    bool Matches(double recorded, int channel, int item) const {
        if (source == Source::Prepared)
            return recorded == Reading(channel, item);
        const auto& row = rows[static_cast<std::size_t>(item) % rows.size()];
        return std::fabs(recorded - row[static_cast<std::size_t>(channel)]) <= resolution[channel];
    }
};

bool ConnectPrepared(CjeFace& face, SharedLibrary& relay) {
    using SetHandler = void (*)(DriverEntryFunction);
    if (!relay.Open(UPEX_BENCH_RELAY_DRIVER))
        return false;
    auto setHandler = reinterpret_cast<SetHandler>(relay.Symbol("RelaySetHandler"));
    if (!setHandler)
        return false;
    setHandler(&PreparedDriver::Answer);
    PreparedDriver::sampled = PreparedDriver::handed = 0;
    face.m_spec.m_driverFile = CxxFileSpec(CxxTString().AssignNarrow(UPEX_BENCH_RELAY_DRIVER));
    return face.Connect();
}

// The example driver found in the data folder and connected as the program does, on
// "Charging a capacitor": voltage on input 0, current on input 1.
bool ConnectExample(CjeInterface& layer, Expected& expected) {
    CjeFace& face = layer.m_face;
    if (!layer.m_drivers.Discover() || layer.m_drivers.GetFaceCount() < 1)
        return false;
    const char16_t* example = u"Charging a capacitor";
    const int ports = static_cast<int>(layer.m_drivers.GetFaceInfoAt(0).m_ports.Count());
    for (int port = 0; port < ports; ++port) {
        CjdPortVector* list = nullptr;
        if (layer.m_drivers.GetFaceSpecWithPort(face.m_spec, &list, 0, port, false) &&
            face.m_spec.GetPortName() == example)
            break;
    }
    if (face.m_spec.GetPortName() != example || !face.Connect())
        return false;
    CjdSenList sensors;
    if (!face.ReadSensorList(0, sensors, 0) ||
        face.m_inputs.size() < static_cast<std::size_t>(kExampleChannels))
        return false;
    const char16_t* names[kExampleChannels] = {u"Voltage", u"Current"};
    for (std::size_t i = 0; i < face.m_inputs.size(); ++i) {
        const bool used = i < static_cast<std::size_t>(kExampleChannels);
        face.m_inputs[i].SetSelected(used);
        if (!used)
            continue;
        const CjdSensor* sensor = nullptr;
        for (const CjdSensor& candidate : sensors)
            if (candidate.GetName() == names[i])
                sensor = &candidate;
        if (!sensor)
            return false;
        SensorBlock block;
        sensor->GetBlock(block);
        face.m_inputs[i].SetSensorBlock(block);
        SensorCalibration calibration;
        sensor->GetCalibration(calibration);
        expected.resolution[i] = (calibration.rangeMax - calibration.rangeMin) / 1e6;
    }
    if (!face.SendInputSensors(face.m_inputs))
        return false;
    std::ifstream in(std::string(UPEX_DATA_DIR) + "/Drivers/Krevane/NULDEX/Data/Capacitor.csv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<double> values;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            values.push_back(std::strtod(field.c_str(), nullptr));
        if (values.size() >= static_cast<std::size_t>(kExampleChannels))
            expected.rows.push_back(values);
    }
    return !expected.rows.empty();
}

// The clock and the data folder the program's run needs, put back after it.
class RunSurroundings {
public:
    RunSurroundings()
        : m_clock(SetMillisecondClock(&BenchNow)), m_folder(CxxFileSpec::GetProgramDataFolder()) {
        g_now = 1000;
        CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(std::string(UPEX_DATA_DIR) + "/"));
    }
    ~RunSurroundings() {
        SetMillisecondClock(m_clock);
        CxxFileSpec::SetProgramDataFolder(m_folder);
    }

private:
    MillisecondClock m_clock;
    CxxTString m_folder;
};

// A document connected to its driver and started on a timed recording of `items` items, one
// every `period` of `unit` (the timespan's units: -100 is a hundredth of a second), as the
// user's Start does; ready when Started() is true.
class StartedRecording {
public:
    StartedRecording(Source source, int items, std::int32_t unit, std::int32_t period) : m_items(items) {
        layer.SetApp(&app, nullptr);
        CjeFace& face = layer.m_face;
        expected.source = source;
        if (!(source == Source::Prepared ? ConnectPrepared(face, relay) : ConnectExample(layer, expected)))
            return;
        m_connected = true;
        seams.services.loggerHost = &host;
        seams.services.face = &face;
        seams.services.documentMode = CjeDocMode::Sensing;
        seams.dialogs.dataLoss = &ContinueDialog;
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        if (!doc->InitNewDocument())
            return;
        CjdTimespan timespan;
        timespan.SetByItemPeriod(unit, period, items);
        static_cast<CjeChannelTime*>(doc->GetSys()->GetTimeChannel())->ApplyTimespan(timespan, false);
        senser = &static_cast<CjeSenser&>(doc->GetSenser());
        doc->Start();
        if (senser->GetState() != CjeLoggerState::Running)
            return;
        for (int c = 0; c < expected.Channels(); ++c)
            channels.push_back(doc->GetSys()->FindAnalogByInput(c));
        m_started = std::find(channels.begin(), channels.end(), nullptr) == channels.end();
    }
    ~StartedRecording() {
        if (m_connected)
            layer.m_face.Disconnect();
    }

    bool Started() const { return m_started; }
    bool Running() const { return senser->GetState() != CjeLoggerState::Idle; }
    // The program's tick: the link poll, then the document's, which reads and records.
    void Tick() {
        global.Tick();
        doc->Tick();
    }
    // Every item recorded, with the driver's readings at its start, middle and end.
    bool RecordedAll() { return doc->GetItemCount() == m_items && Recorded(m_items); }
    // `items` recorded so far, with the driver's readings at their start, middle and end.
    bool Recorded(int items) {
        if (items < 2 || doc->GetItemsRecorded() != items)
            return false;
        for (const int item : {0, 1, items / 2, items - 1})
            for (int c = 0; c < expected.Channels(); ++c)
                if (!expected.Matches(channels[static_cast<std::size_t>(c)]->GetValue(item), c, item))
                    return false;
        return true;
    }

private:
    RunSurroundings surroundings;
    CjeEngineGlobal global;
    RecordingApp app;
    SharedLibrary relay;
    CjeInterface layer;
    Expected expected;
    ProgressHost host;
    DocDouble seams{ProgramParts()};

public:
    std::unique_ptr<CjeDoc> doc;
    CjeSenser* senser = nullptr;
    std::vector<CjeChannel*> channels;

private:
    int m_items;
    bool m_connected = false;
    bool m_started = false;
};

Tenths RecordOnce(Source source, int items, int blockItems) {
    // One item every 10 ms, the example driver's quickest.
    const DWORD periodMs = 10;
    StartedRecording run(source, items, -100, 1);
    if (!run.Started())
        return {};
    CjeDoc& doc = *run.doc;
    const int tenth = std::max(1, items / 10);
    Tenths t;
    const double start = upex_bench::WallSeconds();
    double mark = start;
    bool firstMarked = false;
    bool lastMarked = false;
    // The program's tick, each after the driver sampled blockItems more items.
    while (run.Running()) {
        const int done = doc.GetItemsRecorded();
        if (!firstMarked && done >= tenth) {
            t.first = upex_bench::WallSeconds() - mark;
            firstMarked = true;
        } else if (!lastMarked && done >= items - tenth) {
            mark = upex_bench::WallSeconds();
            lastMarked = true;
        }
        g_now += periodMs * static_cast<DWORD>(blockItems);
        PreparedDriver::sampled += blockItems;
        run.Tick();
    }
    const double end = upex_bench::WallSeconds();
    t.last = end - mark;
    t.whole = end - start;
    if (!run.RecordedAll())
        return {};
    return t;
}

// The whole recording against the peer.
void RecordingProject(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const int blockItems = static_cast<int>(state.range(1));
    const auto source = static_cast<Source>(state.range(3));
    for (auto _ : state) {
        const Tenths t = RecordOnce(source, items, blockItems);
        if (t.whole <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.whole);
        state.counters["ns_per_item"] = t.whole * 1e9 / items;
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The same values into as many plain vectors as the recording has channels.
void RecordingPeer(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(2));
    for (auto _ : state) {
        const double start = upex_bench::WallSeconds();
        std::vector<std::vector<double>> columns(static_cast<std::size_t>(channels));
        for (int item = 0; item < items; ++item)
            for (int c = 0; c < channels; ++c)
                columns[static_cast<std::size_t>(c)].push_back(Reading(c, item));
        benchmark::DoNotOptimize(columns.data());
        state.SetIterationTime(upex_bench::WallSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The relay library with the prepared driver behind it, for the floor rows: its entry point,
// the one the program binds, or null (the benchmark skipped) when it did not load.
struct PreparedRelay {
    SharedLibrary library;
    DriverEntryFunction entry = nullptr;

    explicit PreparedRelay(benchmark::State& state) {
        using SetHandler = void (*)(DriverEntryFunction);
        if (!library.Open(UPEX_BENCH_RELAY_DRIVER)) {
            state.SkipWithError("the relay library did not load");
            return;
        }
        auto setHandler = reinterpret_cast<SetHandler>(library.Symbol("RelaySetHandler"));
        entry = reinterpret_cast<DriverEntryFunction>(library.Symbol(kDriverEntryName));
        if (!setHandler || !entry) {
            entry = nullptr;
            state.SkipWithError("the relay library has no entry point");
            return;
        }
        setHandler(&PreparedDriver::Answer);
    }
};

// The program's timer: a tick every `pace` seconds from the first, on the steady clock; none
// waited for with no pace.
class Pacer {
public:
    explicit Pacer(double pace)
        : m_pace(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(pace))),
          m_due(std::chrono::steady_clock::now()) {}
    void Wait() {
        if (m_pace.count() <= 0)
            return;
        m_due += m_pace;
        std::this_thread::sleep_until(m_due);
    }

private:
    std::chrono::steady_clock::duration m_pace;
    std::chrono::steady_clock::time_point m_due;
};

// One floor row's run: the driver's run started through `start` into a record whose buffer
// holds its four readings, then `tick` once per tick's worth of items sampled, each item
// it reads pushed by `keep` (from the buffer, or from where a run of reads keeps them) into
// four vectors; timed from the start to the last item kept,
// and checked for every reading. With a `pace`, the ticks come that many seconds apart, as
// the program's timer gives them, and only the time inside them counts.
template <typename Start, typename Tick>
void TimeFloor(benchmark::State& state, Start start, Tick tick, double pace = 0) {
    const int items = static_cast<int>(state.range(0));
    const int blockItems = static_cast<int>(state.range(1));
    for (auto _ : state) {
        FaceSessionRecord session;
        InitFaceSessionRecord(&session);
        if (start(session) != 0 || session.readingCount != kPreparedChannels) {
            state.SkipWithError("the driver did not start");
            return;
        }
        InputReading buffer[kPreparedChannels];
        for (InputReading& reading : buffer)
            InitInputReading(&reading);
        session.readingBuffer = buffer;
        PreparedDriver::sampled = PreparedDriver::handed = 0;
        const double begin = upex_bench::WallSeconds();
        std::vector<std::vector<double>> columns(kPreparedChannels);
        // An item's readings are in the buffer, or where a run of reads keeps them.
        const auto keep = [&](const InputReading* readings) {
            for (int c = 0; c < kPreparedChannels; ++c)
                columns[static_cast<std::size_t>(c)].push_back(readings[c].value);
        };
        std::size_t kept = 0;
        double ticking = 0;
        Pacer pacer(pace);
        while (kept < static_cast<std::size_t>(items)) {
            pacer.Wait();
            PreparedDriver::sampled = std::min(PreparedDriver::sampled + blockItems, items);
            const double tickStart = upex_bench::WallSeconds();
            const bool going = tick(session, items - static_cast<int>(kept), keep);
            ticking += upex_bench::WallSeconds() - tickStart;
            if (!going)
                break;
            kept = columns[kPreparedChannels - 1].size();
        }
        benchmark::DoNotOptimize(columns.data());
        const double seconds = pace > 0 ? ticking : upex_bench::WallSeconds() - begin;
        if (columns[kPreparedChannels - 1].size() != static_cast<std::size_t>(items) ||
            columns[kPreparedChannels - 1].back() != Reading(kPreparedChannels - 1, items - 1)) {
            state.SkipWithError("the driver's readings were not all kept");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["ns_per_item"] = seconds * 1e9 / items;
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The floor no recording of the prepared driver can pass: the relay library's entry point
// called directly once per item in a plain loop (no program, no thread between) as a tick's
// items wait. The driver alone, against the same peer: what the program adds is the project
// row's time less this.
void DriverAlone(benchmark::State& state) {
    const PreparedRelay relay(state);
    if (!relay.entry)
        return;
    const DriverEntryFunction entry = relay.entry;
    TimeFloor(
        state,
        [&](FaceSessionRecord& session) { return entry(DriverCommand::kStartLogging, &session, 0, 0); },
        [&](FaceSessionRecord& session, int, const auto& keep) {
            while (entry(DriverCommand::kTimedRead, &session, 0, 0) == 0)
                keep(session.readingBuffer);
            return true;
        });
}

// The floor of the prepared rows with the driver's time limits kept: the same entry point
// called as the program's face calls it, through the host's end of the entry
// (CjdDriverEntry): each tick one link poll and one run of timed reads, each crossing to the
// library's own thread so that a driver which hangs is given up on, the run's items handed
// out one per read as the program's poll takes them. No document, no views: what the time
// limits cost on their own, against the same peer; with a `pace`, the ticks that far apart.
void DriverWithLimitsAt(benchmark::State& state, double pace) {
    const PreparedRelay relay(state);
    if (!relay.entry)
        return;
    if (DriverCallLimitMs(DriverCommand::kTimedRead) == 0 ||
        DriverCallLimitMs(DriverCommand::kPollLink) == 0) {
        state.SkipWithError("the link poll and the timed reads run without a limit");
        return;
    }
    const CjdDriverEntry entry(relay.entry);
    CjdTimedReadAhead readAhead;
    // The program's question between the reads of a run: is the poll's budget used up.
    const auto inBudget = [](std::uintptr_t start) {
        return TickDifference(static_cast<DWORD>(start), CoarseTickCount()) < 15;
    };
    TimeFloor(
        state, [&](FaceSessionRecord& session) { return entry.Call(DriverCommand::kStartLogging, &session); },
        [&](FaceSessionRecord& session, int left, const auto& keep) {
            if (!entry.PollLink(session))
                return false;
            for (;;) {
                CjdReadAheadBound bound;
                if (!readAhead.HasItems()) {
                    bound.items = std::min(left, 256);
                    bound.more = inBudget;
                    bound.context = CoarseTickCount();
                }
                if (readAhead.Read(entry, session, kPreparedChannels, bound) != 0)
                    return true;
                const std::span<const InputReading> handed = readAhead.HandedReadings();
                keep(handed.empty() ? session.readingBuffer : handed.data());
                --left;
            }
        },
        pace);
}

void DriverWithLimits(benchmark::State& state) {
    DriverWithLimitsAt(state, 0);
}

// ---- a recording at the program's pace --------------------------------------------------
// What a user feels: the program's timer ticks every 5 ms while it records, and a driver
// sampling 100,000 items a second on four channels has 500 items waiting at each tick; 2 s of
// that, 200,000 items. The ticks come 5 ms apart on the real clock; the program's own clock
// and the driver's samples move on by a tick's worth before each.
constexpr int kPacedItems = 200000;
constexpr int kPacedTickItems = 500;
constexpr double kPacedTickSeconds = 0.005;

struct PacedRun {
    bool ok = false;
    // The items recorded by the last tick, of those the driver sampled.
    double keptPercent = 0;
    // The main thread's processor time in the ticks, of the recording's wall time.
    double busyPercent = 0;
    // The longest tick, and all ticks' time together (wall clock).
    double worstTick = 0;
    double ticking = 0;
    // The main thread's processor seconds per item recorded in each half of the ticks.
    double perItem[2] = {};
};

PacedRun RecordAtPace() {
    // One item every 10 us: the timespan's unit -100000 is a hundred-thousandth of a second.
    StartedRecording run(Source::Prepared, kPacedItems, -100000, 1);
    if (!run.Started())
        return {};
    PacedRun r;
    const int ticks = kPacedItems / kPacedTickItems;
    double processor[2] = {};
    int items[2] = {};
    Pacer pacer(kPacedTickSeconds);
    const double begin = upex_bench::WallSeconds();
    for (int t = 0; t < ticks && run.Running(); ++t) {
        pacer.Wait();
        g_now += static_cast<DWORD>(kPacedTickSeconds * 1000);
        PreparedDriver::sampled += kPacedTickItems;
        const int before = run.doc->GetItemsRecorded();
        const double wall = upex_bench::WallSeconds();
        const double cpu = upex_bench::ThreadCpuSeconds();
        run.Tick();
        const double took = upex_bench::WallSeconds() - wall;
        const int half = t < ticks / 2 ? 0 : 1;
        processor[half] += upex_bench::ThreadCpuSeconds() - cpu;
        items[half] += run.doc->GetItemsRecorded() - before;
        r.worstTick = std::max(r.worstTick, took);
        r.ticking += took;
    }
    const double wall = upex_bench::WallSeconds() - begin;
    const int recorded = run.doc->GetItemsRecorded();
    if (items[0] <= 0 || items[1] <= 0 || !run.Recorded(recorded))
        return {};
    r.keptPercent = 100.0 * recorded / PreparedDriver::sampled;
    r.busyPercent = 100.0 * (processor[0] + processor[1]) / wall;
    for (int half = 0; half < 2; ++half)
        r.perItem[half] = processor[half] / items[half];
    r.ok = true;
    return r;
}

// The paced rows read their figures from the same recordings: the n-th call of each row
// takes the n-th recording, made by whichever row asks for it first, so that the figures of
// one repetition come from one recording.
const PacedRun& PacedRecording(std::size_t n) {
    static std::vector<PacedRun> recordings;
    while (recordings.size() <= n)
        recordings.push_back(RecordAtPace());
    return recordings[n];
}

// One paced row: the seconds it gives as its time, the share it gives (none: null), its goal
// (none: null) and the recording its next repetition takes.
struct PacedFigure {
    const char* name;
    double (*seconds)(const PacedRun&);
    double (*percent)(const PacedRun&);
    const char* goalKind;
    double goal;
    std::size_t next = 0;
};

void PacedRow(benchmark::State& state, PacedFigure* figure) {
    for (auto _ : state) {
        const PacedRun& r = PacedRecording(figure->next++);
        if (!r.ok) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(figure->seconds(r));
        if (figure->percent)
            state.counters["percent"] = figure->percent(r);
    }
    if (figure->goalKind)
        state.counters[figure->goalKind] = figure->goal;
}

// The floor of the paced recording: the driver with its time limits, no document, its ticks
// at the same pace.
void PacedDriverWithLimits(benchmark::State& state) {
    DriverWithLimitsAt(state, kPacedTickSeconds);
}

// ---- one crossing to a library's thread ---------------------------------------------------
// The link poll of the prepared driver, whose answer is at once, as the program's tick sends
// it: through the host's end of the entry, onto the library's own thread and back.
void CrossingProject(benchmark::State& state) {
    const PreparedRelay relay(state);
    if (!relay.entry)
        return;
    if (DriverCallLimitMs(DriverCommand::kPollLink) == 0) {
        state.SkipWithError("the link poll runs without a limit");
        return;
    }
    const CjdDriverEntry entry(relay.entry);
    FaceSessionRecord session;
    InitFaceSessionRecord(&session);
    InputReading buffer[kPreparedChannels];
    for (InputReading& reading : buffer)
        InitInputReading(&reading);
    session.readingBuffer = buffer;
    session.readingCount = kPreparedChannels;
    for (auto _ : state)
        if (!entry.PollLink(session)) {
            state.SkipWithError("the link poll failed");
            return;
        }
    state.counters["goal"] = 2.0;
}

// The least a crossing can cost: the same poll handed to a thread that waits for it and its
// answer handed back, each through an atomic's wait and notify_one, the thread started once
// as the library's is.
void CrossingPeer(benchmark::State& state) {
    const PreparedRelay relay(state);
    if (!relay.entry)
        return;
    const DriverEntryFunction entry = relay.entry;
    FaceSessionRecord session;
    InitFaceSessionRecord(&session);
    std::atomic<int> job{0};
    std::atomic<int> answer{0};
    std::int32_t result = -1;
    std::thread library([&] {
        for (;;) {
            job.wait(0, std::memory_order_acquire);
            if (job.exchange(0, std::memory_order_acquire) < 0)
                return;
            result = entry(DriverCommand::kPollLink, &session, 0, 0);
            answer.store(1, std::memory_order_release);
            answer.notify_one();
        }
    });
    for (auto _ : state) {
        job.store(1, std::memory_order_release);
        job.notify_one();
        answer.wait(0, std::memory_order_acquire);
        answer.store(0, std::memory_order_relaxed);
        if (result != 0) {
            state.SkipWithError("the link poll failed");
            break;
        }
    }
    job.store(-1, std::memory_order_release);
    job.notify_one();
    library.join();
}

// The last tenth of a long recording against its own first tenth: the peer of a long
// recording is the same recording while it was short.
void LastTenthProject(benchmark::State& state) {
    for (auto _ : state) {
        const Tenths t = RecordOnce(Source::Prepared, 1000000, 1);
        if (t.last <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.last);
    }
    state.counters["goal"] = 1.2;
}

void LastTenthPeer(benchmark::State& state) {
    for (auto _ : state) {
        const Tenths t = RecordOnce(Source::Prepared, 1000000, 1);
        if (t.first <= 0) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(t.first);
    }
}

} // namespace

// Project and peer side by side for each length and block, so that they run alternately.
void RegisterRecordings() {
    using Run = void (*)(benchmark::State&);
    struct Kind {
        const char* name;
        Source source;
        int channels;
        Run project;
        std::vector<int> blocks;
    };
    // The driver alone, and with its time limits, have no goal: the floors of the prepared rows.
    const Kind kinds[] = {
        {"Recording", Source::Prepared, kPreparedChannels, RecordingProject, {1, 5, 50}},
        {"RecordingExample", Source::Example, kExampleChannels, RecordingProject, {1, 5, 50}},
        {"RecordingDriverAlone", Source::Prepared, kPreparedChannels, DriverAlone, {1, 50}},
        {"RecordingDriverWithLimits", Source::Prepared, kPreparedChannels, DriverWithLimits, {1, 50}},
    };
    for (const Kind& kind : kinds) {
        for (const int items : {10000, 100000}) {
            for (const int blockItems : kind.blocks) {
                const std::string row = kind.name + std::to_string(items / 1000) + "kx" +
                                        std::to_string(kind.channels) + "/block" + std::to_string(blockItems);
                const std::vector<std::int64_t> args{items, blockItems, kind.channels,
                                                     static_cast<std::int64_t>(kind.source)};
                for (const auto& [side, run] : {std::pair<const char*, Run>{"/project", kind.project},
                                                std::pair<const char*, Run>{"/peer", RecordingPeer}})
                    benchmark::RegisterBenchmark((row + side).c_str(), run)
                        ->Args(args)
                        ->Unit(benchmark::kMillisecond)
                        ->UseManualTime();
            }
        }
    }
}

// The recording at the program's pace: its ticks' time against the floor's at the same
// pace, its second half's cost per item against its first's, and what it kept, how busy it
// kept the main thread and its longest tick against goals of their own.
void RegisterPacedRecording() {
    static PacedFigure figures[] = {
        {"RecordingAtPace200kx4/project", [](const PacedRun& r) { return r.ticking; }, nullptr, "goal", 1.5},
        {"RecordingAtPace200kx4Kept", [](const PacedRun& r) { return r.ticking; },
         [](const PacedRun& r) { return r.keptPercent; }, "goal_percent_at_least", 99},
        {"RecordingAtPace200kx4MainBusy", [](const PacedRun& r) { return r.ticking; },
         [](const PacedRun& r) { return r.busyPercent; }, "goal_percent", 10},
        // A frame at 60 per second.
        {"RecordingAtPace200kx4WorstTick", [](const PacedRun& r) { return r.worstTick; }, nullptr,
         "goal_seconds", 0.0167},
        {"RecordingAtPace200kx4SecondHalf/project", [](const PacedRun& r) { return r.perItem[1]; }, nullptr,
         "goal", 1.2},
        {"RecordingAtPace200kx4SecondHalf/peer", [](const PacedRun& r) { return r.perItem[0]; }, nullptr,
         nullptr, 0},
    };
    for (PacedFigure& figure : figures)
        benchmark::RegisterBenchmark(figure.name, PacedRow, &figure)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    // The floor reads its item count and tick from its arguments.
    benchmark::RegisterBenchmark("RecordingAtPace200kx4/peer", PacedDriverWithLimits)
        ->Args({kPacedItems, kPacedTickItems})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

BENCHMARK(CrossingProject)->Name("DriverCrossing/project")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CrossingPeer)->Name("DriverCrossing/peer")->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK(LastTenthProject)
    ->Name("RecordingLastTenth/project")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(LastTenthPeer)
    ->Name("RecordingLastTenth/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    RegisterRecordings();
    RegisterPacedRecording();
    return upex_bench::RunWindowBenchmarks(argc, argv, nullptr, &RegisterEngineAcquisitionClasses);
}
