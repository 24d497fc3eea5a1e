// Writes the document fuzzer's seed corpus: the sample documents and the New templates the
// program ships, and documents as the program saves them (a new sensing document, a new model, a Table with a
// text column and a data column that sorts by a later column, so that a reference meets its
// channel before the list that owns it; a Table scrolled, with a selected column, selected
// rows and marked cells; three formatted notes pages, one with a picture; a sample whose Chart
// lists its readings as rows):
//   document_seeds <folder> [<reproducers>]
// makes <folder>/document_fuzzer/<seed>; with a second folder also the damaged documents of
// known faults that can be made from sound ones (saved under tests/fuzz/reproducers).
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "engine/analysis/CjeChart.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/document/parts/CjeTable.h"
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
bool SaveNew(CjeDocMode mode, const fs::path& path, const std::function<void(CjeDoc&)>& change = {}) {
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
    CjeChannel* text = engine.AddColumn(CjeSOBKind::TextChannel);
    CjeChannel* data = engine.AddColumn(CjeSOBKind::Variable);
    if (!text || !data)
        return;
    for (int i = 0; i < 3; ++i) {
        text->SetText(i, CxxTString(u"row ") + CxxTString().AssignNarrow(std::to_string(i)));
        data->SetValue(i, 3.5 - i);
    }
    ItemRows(engine).sortChannel = data;
}

// A longer Table as a user leaves it: scrolled down and across, a column selected, rows
// selected and cells marked.
void MarkedTable(CjeDoc& engine) {
    engine.SetItemCount(40);
    CjeChannel* first = engine.AddColumn(CjeSOBKind::Variable);
    CjeChannel* second = engine.AddColumn(CjeSOBKind::Variable);
    if (!first || !second)
        return;
    for (int i = 0; i < 40; ++i) {
        first->SetValue(i, i * 0.25);
        second->SetValue(i, 100.0 / (i + 1));
    }
    auto* table = dynamic_cast<CjeTable*>(&engine.GetTable());
    if (!table)
        return;
    CjeItemData& rows = ItemRows(engine);
    for (int item : {3, 4, 5, 17})
        if (item < rows.items.Count())
            rows.items.items[static_cast<std::size_t>(item)].Set(CjeTableItem::kMarked, true);
    for (int item : {6, 7, 8})
        table->AddPair(second, item);
    const int column = table->GetColumns().IndexOfColumn(second);
    if (column >= 0 && table->GetColumns().At(column))
        table->GetColumns().At(column)->SetSelected(true);
    table->m_currentColumn = 2;
    table->m_currentRow = 12;
}

// Three notes pages as the rich-text control writes them: bold and coloured runs, a
// centred paragraph, italic and underlined text, and a small picture.
void FormattedNotes(CjeDoc& engine) {
    auto* notes = dynamic_cast<CjeNotes*>(&engine.GetNotes());
    if (!notes)
        return;
    const std::string pages[] = {
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red200\\green0\\blue0;"
        "\\red0\\green0\\blue220;}\\pard\\qc\\b\\cf1\\fs28 Pendulum run\\b0\\cf0\\fs20\\par\\pard "
        "The swing dies away within \\cf2 thirty seconds\\cf0 ; the force sensor was zeroed first.\\par}",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\qr\\i Second page\\i0\\par"
        "\\pard\\ul underlined\\ulnone  and plain\\par}",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard A picture:\\par\\pard\\qc{\\pict\\pngblip"
        "\\picw4\\pich4\\picwgoal600\\pichgoal600 "
        "89504e470d0a1a0a0000000d4948445200000004000000040802000000269309290000001049444154789c63f8cfc000"
        "470cc47100ae930ff1d05f239e0000000049454e44ae426082}\\par}",
    };
    notes->m_pages.DeleteAll();
    for (const std::string& rtf : pages) {
        const int at = notes->m_pages.AddPage();
        if (CaaNotesPage* page = notes->m_pages.GetPage(at))
            page->Write(rtf.data(), static_cast<UINT>(rtf.size()));
    }
    notes->m_pages.m_currentPage = 1;
    notes->m_pages.m_hasText = true;
}

// A sample whose Chart lists its pH readings as rows, scrolled part of the way down.
bool SaveHorizontalChart(const fs::path& path) {
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    const fs::path sample = fs::path(UPEX_SAMPLES_FOLDER) / "Acid-base titration.jsm";
    if (!doc.OnOpenDocument(Utf8ToUtf16(sample.string()).c_str()))
        return false;
    CjeDoc& engine = doc.GetEngineDoc();
    auto* chart = dynamic_cast<CjeChart*>(&engine.GetChart());
    CjeChannel* shown = nullptr;
    for (CjeSOB* object : engine.GetSys()->GetChannels())
        if (auto* channel = dynamic_cast<CjeChannel*>(object); channel && channel->GetName() == u"pH")
            shown = channel;
    if (!chart || !shown) {
        std::fprintf(stderr, "document_seeds: no chart or no pH in the sample\n");
        return false;
    }
    chart->SetFirstChannel(shown);
    chart->SetHorizontal();
    chart->SetRow(40);
    const bool saved = Save(doc, path);
    doc.DeleteContents();
    return saved;
}

// A model with a box of every kind the Model window keeps: channels, a variable, a
// constant, a formula, a range, a caption, an open and a closed group, a rule, an action,
// a bar and a graph bound to a channel.
void EveryBox(CjeDoc& engine) {
    CjeSys* sys = engine.GetSys();
    CjeChannel* shown = nullptr;
    for (CjeSOBKind kind : {CjeSOBKind::CalcChannel, CjeSOBKind::Variable, CjeSOBKind::Constant,
                            CjeSOBKind::Formula, CjeSOBKind::RangeMean, CjeSOBKind::ModelCaption,
                            CjeSOBKind::Group, CjeSOBKind::Group, CjeSOBKind::Rule}) {
        CjeSOB* object = sys->CreateSOB(kind);
        if (auto* channel = dynamic_cast<CjeChannel*>(object); channel && !shown)
            shown = channel;
    }
    auto attach = [&](CjeSOBKind kind, CvModelVOB* box) {
        CjeSOB* object = sys->CreateSOB(kind);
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
    attach(CjeSOBKind::Action, new CvModelAction());
    if (auto* bar = dynamic_cast<CvModelBar*>(attach(CjeSOBKind::ModelBar, new CvModelBar())); bar && shown)
        bar->m_variable.SetSource(&shown->GetSceneSource());
    if (auto* graph = dynamic_cast<CvModelGraph*>(attach(CjeSOBKind::ModelGraph, new CvModelGraph()));
        graph && shown)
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
    ok = SaveNew(CjeDocMode::Sensing, folder / "sort-channel-of-no-list",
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
    for (const char* folder :
         {UPEX_SAMPLES_FOLDER, UPEX_TEMPLATES_FOLDER, UPEX_MODELS_FOLDER, UPEX_MOVIES_FOLDER})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".jsm")
                ok = CopyFile(entry.path(), corpus / entry.path().filename()) && ok;
    ok = SaveNew(CjeDocMode::Sensing, corpus / "new-sensing.jsm") && ok;
    ok = SaveNew(CjeDocMode::Modelling, corpus / "new-model.jsm") && ok;
    ok = SaveNew(CjeDocMode::Sensing, corpus / "typed-table-sorted.jsm", &TypedTable) && ok;
    ok = SaveNew(CjeDocMode::Sensing, corpus / "table-marked-scrolled.jsm", &MarkedTable) && ok;
    ok = SaveNew(CjeDocMode::Sensing, corpus / "notes-three-formatted-pages.jsm", &FormattedNotes) && ok;
    ok = SaveHorizontalChart(corpus / "chart-horizontal.jsm") && ok;
    ok = SaveNew(CjeDocMode::Modelling, corpus / "model-boxes.jsm", &EveryBox) && ok;
    if (argc >= 3)
        ok = Reproducers(fs::path(argv[2])) && ok;
    std::printf("document_seeds: %d files\n", g_written);
    return ok ? 0 : 1;
}
