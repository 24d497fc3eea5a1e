// Writes the document fuzzer's seed corpus: the sample documents and the New templates the
// program ships, and documents as the program saves them (a new sensing document, a new model, a Table with a
// text column and a data column that sorts by a later column, so that a reference meets its
// channel before the list that owns it):
//   document_seeds <folder> [<reproducers>]
// makes <folder>/document_fuzzer/<seed>; with a second folder also the damaged documents of
// known faults that can be made from sound ones (saved under tests/fuzz/reproducers).
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "platform/system/Utf.h"
#include "tests/fuzz/DocumentFuzz.h"
#include "views/model/CvModelBoxes.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelKinds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int g_written = 0;

bool Save(CVexloraDoc& doc, const fs::path& path) {
    fs::create_directories(path.parent_path());
    const bool saved = doc.OnSaveDocument(Utf8ToUtf16(path.string()).c_str()) != FALSE;
    if (saved)
        ++g_written;
    else
        std::fprintf(stderr, "document_seeds: %s was not saved\n", path.string().c_str());
    return saved;
}

// A new document in the mode, changed by `change` before it is saved.
bool SaveNew(int mode, const fs::path& path, const std::function<void(CjeDoc&)>& change = {}) {
    if (auto* app = dynamic_cast<CVexloraApp*>(AfxGetApp()))
        app->DocServices().SetDocumentMode(mode);
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    if (!doc.OnNewDocument())
        return false;
    if (change)
        change(doc.GetEngineDoc());
    const bool saved = Save(doc, path);
    doc.DeleteContents();
    return saved;
}

CjeItemData& ItemRows(CjeDoc& engine) {
    return dynamic_cast<CjeItemDataOwner&>(*engine.GetSys()->GetItemChannel()).GetItemData();
}

// Three typed rows, a text column and a data column; the Table sorts by the data column.
void TypedTable(CjeDoc& engine) {
    engine.SetItemCount(3);
    CjeChannel* text = engine.AddColumn(11);
    CjeChannel* data = engine.AddColumn(10);
    if (!text || !data)
        return;
    for (int i = 0; i < 3; ++i) {
        text->SetText(i, CxxTString(u"row ") + CxxTString().AssignNarrow(std::to_string(i)));
        data->SetValue(i, 3.5 - i);
    }
    ItemRows(engine).sortChannel = data;
}

// A model with a box of every kind the Model window keeps: channels, a variable, a
// constant, a formula, a range, a caption, an open and a closed group, a rule, an action,
// a bar and a graph bound to a channel.
void EveryBox(CjeDoc& engine) {
    CjeSys* sys = engine.GetSys();
    CjeChannel* shown = nullptr;
    for (int kind : {6, 10, 14, 15, 16, 18, 20, 20, 23}) {
        CjeSOB* object = sys->CreateSOB(kind, true);
        if (auto* channel = dynamic_cast<CjeChannel*>(object); channel && !shown)
            shown = channel;
    }
    auto attach = [&](int kind, CvModelVOB* box) {
        CjeSOB* object = sys->CreateSOB(kind, true);
        if (!object) {
            delete box;
            return box = nullptr;
        }
        box->SetObject(object);
        object->SetVisual(std::unique_ptr<CjeVisualObject>(box));
        if (auto* data = dynamic_cast<CvModelData*>(&engine.GetModelData())) {
            data->Append(object);
            data->AddObject(object, -1);
        }
        return box;
    };
    attach(26, new CvModelAction());
    if (auto* bar = dynamic_cast<CvModelBar*>(attach(25, new CvModelBar())); bar && shown)
        bar->m_variable.SetSource(&shown->GetSceneSource());
    if (auto* graph = dynamic_cast<CvModelGraph*>(attach(24, new CvModelGraph())); graph && shown)
        graph->m_variable1.SetSource(&shown->GetSceneSource());
}

bool CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    ++g_written;
    return true;
}

std::vector<char> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAll(const fs::path& file, const std::vector<char>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ++g_written;
    return static_cast<bool>(out);
}

// The damaged documents of known faults.
bool Reproducers(const fs::path& folder) {
    bool ok = true;
    // The Table's sort reference holds a channel that no list of the document owns: it
    // was made and owned by nobody.
    ok = SaveNew(0, folder / "sort-channel-of-no-list",
                 [](CjeDoc& engine) {
                     TypedTable(engine);
                     static CjeChannelText stray;
                     stray.SetDoc(&engine);
                     ItemRows(engine).sortChannel = &stray;
                 }) &&
         ok;
    // The timing data of a sample claims 16 million items after none recorded: 4 bytes asked
    // for 3.2 GB.
    std::vector<char> sample = ReadAll(fs::path(UPEX_SAMPLES_FOLDER) / "Charging a capacitor.jsm");
    const std::string name = "CjeTimerData";
    const auto at = std::search(sample.begin(), sample.end(), name.begin(), name.end());
    if (at == sample.end() || static_cast<std::size_t>(sample.end() - at) < name.size() + 8) {
        std::fprintf(stderr, "document_seeds: no timing data in the sample\n");
        return false;
    }
    const std::int32_t items = 16000000;
    std::memcpy(&*(at + static_cast<std::ptrdiff_t>(name.size()) + 4), &items, sizeof items);
    return WriteAll(folder / "timer-data-16m-items", sample) && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: document_seeds <folder> [<reproducers>]\n");
        return 2;
    }
    DocumentFuzzStartOnce();
    const fs::path corpus = fs::path(argv[1]) / "document_fuzzer";
    bool ok = true;
    for (const char* folder : {UPEX_SAMPLES_FOLDER, UPEX_TEMPLATES_FOLDER})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".jsm")
                ok = CopyFile(entry.path(), corpus / entry.path().filename()) && ok;
    ok = SaveNew(0, corpus / "new-sensing.jsm") && ok;
    ok = SaveNew(2, corpus / "new-model.jsm") && ok;
    ok = SaveNew(0, corpus / "typed-table-sorted.jsm", &TypedTable) && ok;
    ok = SaveNew(2, corpus / "model-boxes.jsm", &EveryBox) && ok;
    if (argc >= 3)
        ok = Reproducers(fs::path(argv[2])) && ok;
    std::printf("document_seeds: %d files\n", g_written);
    return ok ? 0 : 1;
}
