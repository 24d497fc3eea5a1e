// A long recording exported from a document as CSV: 8 channels of 1,250,000 items through
// the Save As export (CjeSave::WriteExportFile: value texts, the spreadsheet layout, UTF-8,
// written through a mebibyte at a time, the atomic replace), against plain C++ streaming
// the same bytes with std::to_chars through a buffer of the same size into a file beside
// the target, flushed to the disk and renamed as the export's is. The export writes the
// numbers of plain channels straight into the file's bytes, so the gap is the document's
// own work: the item selection, a value asked of each channel and the header.
//
// Files go to $UPEX_BENCH_DIR, else /dev/shm, else the temporary folder.
#include "core/CxxTextFile.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/parts/CjeSave.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/system/AtomicFile.h"
#include "tests/common/DocDouble.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kChannels = 8;
constexpr int kItems = 1250000;
constexpr int kDecimals = 3;

fs::path WorkFolder() {
    static const fs::path* path = [] {
        fs::path base;
        if (const char* env = std::getenv("UPEX_BENCH_DIR"); env && *env)
            base = env;
        else if (::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else
            base = fs::temp_directory_path();
        return new fs::path(base / ("upex-bench-export-" + std::to_string(::getpid())));
    }();
    // Made again when a repetition follows the peer, which removes it.
    fs::create_directories(*path);
    return *path;
}

class XGraph : public CjeGraphPart {
public:
    void GetAxes(CjeGraphAxes& axes) const override {
        if (x)
            axes.xChannels.push_back(x);
    }
    CjeChannel* x = nullptr;
};

// The document, made once: the channels hold values of a few figures as sensors give.
struct Recording {
    DocDouble seams;
    std::unique_ptr<CjeDoc> doc;
    std::vector<std::vector<double>> values;
    CjeSave* save = nullptr;

    // Kept to the end of the process: the document outlives the tables its destruction uses.
    static Recording& Get() {
        static Recording* r = new Recording;
        return *r;
    }

private:
    Recording() {
        RegisterEngineDocumentClasses();
        XGraph* graph = nullptr;
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        creators.graph = [&graph] {
            auto part = std::make_unique<XGraph>();
            graph = part.get();
            return part;
        };
        seams.services.parts = creators;
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        doc->SetItemCount(kItems);
        if (CjeChannel* time = doc->GetSys()->GetTimeChannel())
            time->m_inUse = false;
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> value(-50.0, 50.0);
        for (int c = 0; c < kChannels; ++c) {
            auto* channel = static_cast<CjeChannelReal*>(doc->GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
            channel->SetName(u"Channel " + CxxTString(1, static_cast<char16_t>(u'1' + c)));
            channel->SetUnits(u"V");
            channel->m_decimals = kDecimals;
            std::vector<double>& column = values.emplace_back(kItems);
            for (int i = 0; i < kItems; ++i) {
                column[static_cast<std::size_t>(i)] = value(random);
                channel->SetValue(i, column[static_cast<std::size_t>(i)]);
            }
            channel->SetItemCount(kItems);
            if (c == 0)
                graph->x = channel;
        }
        save = dynamic_cast<CjeSave*>(&doc->GetSave());
    }
};

bool ProjectExport(const fs::path& path) {
    return Recording::Get().save->WriteExportFile(CjeSave::kCsv, path.string());
}

// The same file through the writers' text (a wide stream of cells, then the conversion), as
// "Copy data" still builds its text: what the export cost before it wrote the bytes itself.
bool TextPathExport(const fs::path& path) {
    CxxTStringStream text;
    CxxStringStream bytes;
    if (!Recording::Get().save->WriteCSV(text) || !WideStreamToNarrowStream(bytes, text, CP_UTF8))
        return false;
    std::string out = bytes.str();
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return WriteFileAtomically(path.string(), out.data(), out.size());
}

// The plain writer's header and rows: the names and units quoted, the values with the
// channels' decimals.
void AppendPeerHead(std::string& out) {
    for (int c = 0; c < kChannels; ++c)
        out += std::string(c ? "," : "") + "\"Channel " + std::to_string(c + 1) + "\"";
    out += "\r\n";
    for (int c = 0; c < kChannels; ++c)
        out += c ? ",\"V\"" : "\"V\"";
    out += "\r\n";
}

void AppendPeerRow(std::string& out, int i) {
    const Recording& r = Recording::Get();
    char buffer[64];
    for (int c = 0; c < kChannels; ++c) {
        if (c)
            out += ',';
        auto res = std::to_chars(buffer, buffer + sizeof buffer,
                                 r.values[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)],
                                 std::chars_format::fixed, kDecimals);
        out.append(buffer, res.ptr);
    }
    out += "\r\n";
}

bool PeerExport(const fs::path& path) {
    std::string out;
    out.reserve(static_cast<std::size_t>(kItems) * kChannels * 10);
    AppendPeerHead(out);
    for (int i = 0; i < kItems; ++i) {
        AppendPeerRow(out, i);
    }
    return WriteFileAtomically(path.string(), out.data(), out.size());
}

// The same bytes streamed: a mebibyte is built and written at a time, then the file is
// flushed to the disk and takes the target's name, its folder flushed too.
bool StreamingPeerExport(const fs::path& path) {
    const fs::path temp = path.string() + ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::string out;
    out.reserve(kBlock + 256);
    bool ok = true;
    auto hand = [&] {
        std::size_t done = 0;
        while (ok && done < out.size()) {
            const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            ok = n > 0;
            done += ok ? static_cast<std::size_t>(n) : 0;
        }
        out.clear();
    };
    AppendPeerHead(out);
    for (int i = 0; i < kItems && ok; ++i) {
        AppendPeerRow(out, i);
        if (out.size() >= kBlock)
            hand();
    }
    hand();
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (ok) {
        const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return ok;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExportProject(benchmark::State& state) {
    const fs::path mine = WorkFolder() / "check-project.csv";
    const fs::path theirs = WorkFolder() / "check-peer.csv";
    const fs::path streamed = WorkFolder() / "check-streamed.csv";
    const bool same = ProjectExport(mine) && PeerExport(theirs) && StreamingPeerExport(streamed) &&
                      ReadAll(mine) == ReadAll(theirs) && ReadAll(streamed) == ReadAll(theirs);
    fs::remove(streamed);
    fs::remove(mine);
    fs::remove(theirs);
    if (!same) {
        state.SkipWithError("the export differs from the plain writer's");
        return;
    }
    const fs::path path = WorkFolder() / "export-project.csv";
    for (auto _ : state)
        if (!ProjectExport(path))
            state.SkipWithError("export failed");
    fs::remove(path);
    state.SetItemsProcessed(state.iterations() * kItems * kChannels);
    state.counters["goal"] = 4.0;
}

void ExportTextPath(benchmark::State& state) {
    Recording::Get();
    const fs::path path = WorkFolder() / "export-text.csv";
    for (auto _ : state)
        if (!TextPathExport(path))
            state.SkipWithError("export failed");
    fs::remove(path);
    state.SetItemsProcessed(state.iterations() * kItems * kChannels);
}

void ExportPeer(benchmark::State& state) {
    Recording::Get();
    const fs::path path = WorkFolder() / "export-peer.csv";
    for (auto _ : state)
        if (!StreamingPeerExport(path))
            state.SkipWithError("export failed");
    state.SetItemsProcessed(state.iterations() * kItems * kChannels);
    // The peer runs last: the folder goes with it.
    std::error_code ignored;
    fs::remove_all(WorkFolder(), ignored);
}

} // namespace

BENCHMARK(ExportProject)->Name("DocCsvExport10M/project")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportTextPath)->Name("DocCsvExport10M/text-path")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportPeer)->Name("DocCsvExport10M/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
