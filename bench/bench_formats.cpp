// The core formats against plain C++ doing the same work in the same process: a table of
// value texts written as CSV (the scope spectrum's save), and documents of strings and of
// numbers loaded from an archive file. The document's own CSV export, through the Save As
// path, is bench_export's. Each row has a project and a peer benchmark over the same data;
// the project one carries the goal ratio (project time / peer time) for bench-table.py.
//
// Files go to $UPEX_BENCH_DIR, else /dev/shm, else the temporary folder: on a memory file
// system the final sync of a save costs nothing, so the figures show our own work rather
// than the disk's.
#include "core/CxxArchiveMFC.h"
#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "core/CxxSIDFile.h"
#include "core/CxxTString.h"
#include "core/CxxTextFile.h"
#include "platform/system/CArchive.h"
#include "platform/system/CFile.h"

#include "bench/BenchFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kColumns = 10;
constexpr std::size_t kRows = 1000000;
constexpr std::size_t kDoubles = 10000000;
constexpr std::size_t kStrings = 1000000;

const fs::path& WorkFolder() {
    return upex_bench::WorkFolder("formats");
}

using upex_bench::Wide;

// The whole file in one read, as cp would take it.
std::unique_ptr<char[]> ReadWhole(const fs::path& path, std::size_t& size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    ::fstat(fd, &st);
    size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> data(new char[size]);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data.get() + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    size = done;
    return data;
}

// --- tables ------------------------------------------------------------------------------

// Ten channels of a million readings: values of a few magnitudes, written with 17
// significant figures so that they read back exactly.
struct Recording {
    std::vector<std::vector<double>> columns;
    std::vector<CxxTString> names, units;

    Recording() {
        std::mt19937_64 random(49);
        std::normal_distribution<double> spread(0.0, 1.0);
        columns.assign(kColumns, std::vector<double>(kRows));
        for (std::size_t c = 0; c < kColumns; ++c) {
            const double scale = std::pow(10.0, static_cast<double>(c) - 4.0);
            for (double& v : columns[c])
                v = spread(random) * scale;
            names.push_back(CxxFormat(u"Channel %d", static_cast<int>(c + 1)));
            units.push_back(u"V");
        }
    }

    static const Recording& Get() {
        static const Recording r;
        return r;
    }
};

// The table of value texts: every value formatted into its own cell, as the program fills
// its tables, and the table's rows streamed to the file in blocks of bytes. With 17
// significant figures the values read back exactly; with 6 as a table shows them.
template <int figures>
bool TextsExport(const Recording& data, const fs::path& path) {
    CxxSID sid;
    sid.SetSize(static_cast<int>(kColumns), static_cast<int>(kRows));
    for (std::size_t c = 0; c < kColumns; ++c) {
        CxxSIDCol& column = sid.m_columns[c];
        column.m_name = data.names[c];
        column.m_units = data.units[c];
        for (std::size_t r = 0; r < kRows; ++r)
            column.m_values[r].Format(figures == 17 ? u"%.17g" : u"%.6g", data.columns[c][r]);
    }
    return WriteDelimitedFile(sid, CxxFileSpec(Wide(path)), CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true,
                              CP_ACP, true);
}

// A plain streaming writer: std::to_chars into one reused buffer of a mebibyte, written
// whenever it fills.
template <int figures>
bool PeerExport(const Recording& data, const fs::path& path) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::string out;
    out.reserve(kBlock + 1024);
    bool ok = true;
    const auto flush = [&] {
        ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
        out.clear();
    };
    for (const auto* line : {&data.names, &data.units}) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (c)
                out += ',';
            out += '"';
            for (char16_t ch : (*line)[c])
                out += static_cast<char>(ch);
            out += '"';
        }
        out += "\r\n";
    }
    char buf[64];
    for (std::size_t r = 0; r < kRows; ++r) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (c)
                out += ',';
            const double v = data.columns[c][r];
            auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, figures);
            out.append(buf, res.ptr);
        }
        out += "\r\n";
        if (out.size() >= kBlock)
            flush();
    }
    out += '\0';
    flush();
    return std::fclose(f) == 0 && ok;
}

using Writer = bool (*)(const Recording&, const fs::path&);

// Each writer gives the peer's bytes, or the comparison would mean nothing.
bool SameAsPeer(Writer write, Writer peer) {
    const fs::path mine = WorkFolder() / "export-check.csv";
    const fs::path theirs = WorkFolder() / "export-check-peer.csv";
    if (!write(Recording::Get(), mine) || !peer(Recording::Get(), theirs))
        return false;
    std::size_t a = 0, b = 0;
    auto x = ReadWhole(mine, a);
    auto y = ReadWhole(theirs, b);
    fs::remove(mine);
    fs::remove(theirs);
    return x && y && a == b && std::memcmp(x.get(), y.get(), a) == 0;
}

// The check runs once a writer, not before every repetition: it writes and reads back two
// whole files, and the memory it frees just before a timed round would be faulted in again
// by the project's round alone, which the peer's rounds never follow.
bool CheckedOnce(Writer write, Writer peer) {
    static std::vector<std::pair<Writer, bool>> checked;
    for (const auto& [w, same] : checked) {
        if (w == write)
            return same;
    }
    const bool same = SameAsPeer(write, peer);
    checked.emplace_back(write, same);
    return same;
}

void CsvExport(benchmark::State& state, Writer write, Writer peer) {
    const Recording& data = Recording::Get();
    if (!CheckedOnce(write, peer)) {
        state.SkipWithError("the project's CSV differs from the plain writer's");
        return;
    }
    const fs::path path = WorkFolder() / "export-project.csv";
    for (auto _ : state) {
        if (!write(data, path))
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kDoubles));
    state.counters["goal"] = 1.5;
}

void CsvExportPeer(benchmark::State& state, Writer peer) {
    const Recording& data = Recording::Get();
    const fs::path path = WorkFolder() / "export-peer.csv";
    for (auto _ : state) {
        if (!peer(data, path))
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kDoubles));
}

// --- archives ----------------------------------------------------------------------------

// A document of a million texts of 25 to 35 characters, as a list of strings.
const fs::path& StringsFile() {
    static const fs::path path = [] {
        fs::path p = WorkFolder() / "strings.arc";
        CxxTStringVector texts;
        texts.reserve(kStrings);
        std::mt19937 random(49);
        for (std::size_t i = 0; i < kStrings; ++i) {
            CxxTString s = CxxFormat(u"Reading %d of sensor ", static_cast<int>(i));
            while (s.size() < 25 + random() % 11)
                s.push_back(static_cast<char16_t>(u'A' + random() % 26));
            texts.push_back(std::move(s));
        }
        CFile file(Wide(p), CFile::modeCreate | CFile::modeWrite);
        CArchive car(&file, CArchive::store);
        CxxArchiveMFC ar(car);
        texts.Serialize(ar);
        car.Close();
        return p;
    }();
    return path;
}

// A document of ten million numbers written one by one.
const fs::path& DoublesFile() {
    static const fs::path path = [] {
        fs::path p = WorkFolder() / "doubles.arc";
        CFile file(Wide(p), CFile::modeCreate | CFile::modeWrite);
        CArchive car(&file, CArchive::store);
        CxxArchiveMFC ar(car);
        ar.WriteUInt32(static_cast<std::uint32_t>(kDoubles));
        for (std::size_t i = 0; i < kDoubles; ++i)
            ar.WriteDouble(static_cast<double>(i) * 0.001);
        car.Close();
        return p;
    }();
    return path;
}

void SetBytes(benchmark::State& state, const fs::path& path) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void PeerRead(benchmark::State& state, const fs::path& path) {
    for (auto _ : state) {
        std::size_t size = 0;
        auto data = ReadWhole(path, size);
        benchmark::DoNotOptimize(data.get());
    }
    SetBytes(state, path);
}

void ArchiveStringsProject(benchmark::State& state) {
    const fs::path& path = StringsFile();
    for (auto _ : state) {
        CxxTStringVector texts;
        CFile file(Wide(path), CFile::modeRead);
        CArchive car(&file, CArchive::load);
        CxxArchiveMFC ar(car);
        texts.Serialize(ar);
        if (texts.size() != kStrings)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(texts);
    }
    SetBytes(state, path);
    state.counters["goal"] = 2.0;
}

void ArchiveStringsPeer(benchmark::State& state) {
    PeerRead(state, StringsFile());
}

// How the numbers are taken: one call per value or one call for the array, into fresh
// storage as a loaded document has it, or into storage kept from the last round (which
// leaves out the cost of the fresh pages, and shows the archive's own cost alone).
enum class Take { OneByOne, Bulk, OneByOneWarm };

void ArchiveDoubles(benchmark::State& state, Take take) {
    const fs::path& path = DoublesFile();
    std::unique_ptr<double[]> kept(take == Take::OneByOneWarm ? new double[kDoubles] : nullptr);
    if (kept)
        std::fill_n(kept.get(), kDoubles, 0.0);
    for (auto _ : state) {
        CFile file(Wide(path), CFile::modeRead);
        CArchive car(&file, CArchive::load);
        CxxArchiveMFC ar(car);
        const std::uint32_t n = ar.ReadUInt32();
        ar.CheckCount(n, 8);
        // Fresh storage is left uninitialised, as the peer's buffer is: both pay for the
        // same new pages.
        std::unique_ptr<double[]> fresh(take == Take::OneByOneWarm ? nullptr : new double[n]);
        double* values = fresh ? fresh.get() : kept.get();
        if (take == Take::Bulk) {
            ar.ReadArray(values, n);
        } else {
            for (std::uint32_t i = 0; i < n; ++i)
                values[i] = ar.ReadDouble();
        }
        benchmark::DoNotOptimize(values);
    }
    SetBytes(state, path);
    state.counters["goal"] = 2.0;
}

void ArchiveDoublesPeer(benchmark::State& state) {
    PeerRead(state, DoublesFile());
}

// The peer of the warm round: the whole file read into a buffer kept from the last round.
void ArchiveDoublesWarmPeer(benchmark::State& state) {
    const fs::path& path = DoublesFile();
    const std::size_t size = fs::file_size(path);
    std::unique_ptr<char[]> kept(new char[size]);
    std::fill_n(kept.get(), size, '\0');
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::read(fd, kept.get() + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(kept.get());
    }
    SetBytes(state, path);
}

} // namespace

// A table of value texts written as CSV, as the scope's spectrum is saved.
BENCHMARK_CAPTURE(CsvExport, texts, TextsExport<17>, PeerExport<17>)
    ->Name("CsvExportTexts10M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CsvExportPeer, texts, PeerExport<17>)
    ->Name("CsvExportTexts10M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CsvExport, texts6, TextsExport<6>, PeerExport<6>)
    ->Name("CsvExportTexts6Figures10M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CsvExportPeer, texts6, PeerExport<6>)
    ->Name("CsvExportTexts6Figures10M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ArchiveStringsProject)
    ->Name("ArchiveLoadStrings1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ArchiveStringsPeer)
    ->Name("ArchiveLoadStrings1M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ArchiveDoubles, one, Take::OneByOne)
    ->Name("ArchiveLoadDoubles10M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ArchiveDoublesPeer)
    ->Name("ArchiveLoadDoubles10M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ArchiveDoubles, bulk, Take::Bulk)
    ->Name("ArchiveLoadDoublesBulk10M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ArchiveDoublesPeer)
    ->Name("ArchiveLoadDoublesBulk10M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ArchiveDoubles, warm, Take::OneByOneWarm)
    ->Name("ArchiveLoadDoublesWarm10M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ArchiveDoublesWarmPeer)
    ->Name("ArchiveLoadDoublesWarm10M/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
