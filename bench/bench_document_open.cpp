// Opening a long recording: a document of 8 channels of a million readings each, read from
// its file into a fresh document as the program opens it (the document archive over the
// framework's file archive), against copying the same file (what `cp` does: one read and
// one write of every byte) and against reading just its numbers with fread into eight
// columns. A document should open at the speed of the disk, not of its own bookkeeping.
//
// Files go to $UPEX_BENCH_DIR, else /dev/shm, else the temporary folder.
#include "core/CxxArchiveMFC.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "tests/common/DocDouble.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeEngine.h"
#include "platform/system/CArchive.h"
#include "platform/system/CFile.h"

#include "bench/BenchFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kChannels = 8;
constexpr int kItems = 1000000;

const fs::path& WorkFolder() {
    return upex_bench::WorkFolder("open");
}

using upex_bench::Wide;

// The program's document parts, as the program gives them to its documents once started.
const CjeDocPartCreators& ProgramParts() {
    static const CjeDocPartCreators parts = [] {
        RegisterEngineDocumentClasses();
        RegisterEngineAnalysisClasses();
        RegisterEngineAcquisitionClasses();
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        InstallAcquisitionParts(creators);
        return creators;
    }();
    return parts;
}

double Reading(int channel, int item) {
    return (item % 977) * 0.125 + channel;
}

// The document file, written once: a sensing recording of eight sensor channels.
const fs::path& DocumentFile() {
    static const fs::path path = [] {
        fs::path p = WorkFolder() / "recording.doc";
        DocDouble seams{ProgramParts()};
        CjeDoc doc{seams.services, seams.dialogs};
        doc.InitNewDocument();
        doc.SetItemCount(kItems);
        for (int c = 0; c < kChannels; ++c) {
            auto* channel = static_cast<CjeChannelAnalog*>(doc.GetSys()->CreateSOB(5, true));
            for (int i = 0; i < kItems; ++i)
                channel->SetValue(i, Reading(c, i));
            channel->SetItemCount(kItems);
        }
        CFile file(Wide(p), CFile::modeCreate | CFile::modeWrite);
        CArchive car(&file, CArchive::store);
        CxxArchiveMFC ar(car);
        doc.Serialize(ar);
        car.Close();
        return p;
    }();
    return path;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(DocumentFile())));
}

void OpenProject(benchmark::State& state) {
    const fs::path& path = DocumentFile();
    for (auto _ : state) {
        DocDouble seams{ProgramParts()};
        CjeDoc doc{seams.services, seams.dialogs};
        CFile file(Wide(path), CFile::modeRead);
        CArchive car(&file, CArchive::load);
        CxxArchiveMFC ar(car);
        doc.Serialize(ar);
        if (doc.GetItemCount() != kItems)
            state.SkipWithError("the document did not read back");
        benchmark::DoNotOptimize(doc.GetSys());
    }
    SetBytes(state);
    // Half of cp's throughput at least.
    state.counters["goal"] = 2.0;
}

// cp: every byte read and written again, through one reused buffer.
void CopyPeer(benchmark::State& state) {
    const fs::path& path = DocumentFile();
    const fs::path copy = WorkFolder() / "copy.doc";
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ssize_t n = 0;
        while ((n = ::read(in, buffer.data(), buffer.size())) > 0)
            if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n)
                state.SkipWithError("copy failed");
        ::close(in);
        ::close(out);
    }
    fs::remove(copy);
    SetBytes(state);
}

// Only the numbers: eight columns read with fread from where the file holds them, into
// fresh columns as a loaded document has them.
void FreadProject(benchmark::State& state) {
    OpenProject(state);
    state.counters["goal"] = 2.0;
}

void FreadPeer(benchmark::State& state) {
    const fs::path& path = DocumentFile();
    const auto size = static_cast<long>(fs::file_size(path));
    const long numbers = static_cast<long>(sizeof(double)) * kChannels * kItems;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // The numbers stand near the end of the file, after the few heads of each store.
        std::fseek(f, std::max(0L, size - numbers), SEEK_SET);
        // Columns taken without filling them first, as a reader that overwrites them would.
        std::vector<std::unique_ptr<double[]>> columns(kChannels);
        for (auto& column : columns) {
            column = std::make_unique_for_overwrite<double[]>(kItems);
            if (std::fread(column.get(), sizeof(double), kItems, f) != static_cast<std::size_t>(kItems))
                state.SkipWithError("short read");
        }
        std::fclose(f);
        benchmark::DoNotOptimize(columns.data());
    }
    SetBytes(state);
}

} // namespace

BENCHMARK(OpenProject)->Name("DocumentOpen8x1M/project")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyPeer)->Name("DocumentOpen8x1M/peer")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FreadProject)
    ->Name("DocumentOpenVsFread8x1M/project")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FreadPeer)->Name("DocumentOpenVsFread8x1M/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
