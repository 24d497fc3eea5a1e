// The document's output commands: pictures of the data windows on the clipboard and in
// files, the data as text on the clipboard, printing one chosen window, and merging another
// document file in. The views' pictures and printing come from scripted stand-ins; the
// window choice is the program's dialog, answered as a user would.
#include "app/CVexloraWindows.h"
#include "app/dialogs/CdgPrint.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/richedit/Ole.h"
#include "platform/system/GlobalMemory.h"
#include "platform/windows/Clipboard.h"
#include "resources/resource.h"
#include "tests/app/CommandTestSupport.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include <filesystem>
#include <fstream>

namespace {

// What the views answer, and what was asked of them.
struct Script {
    bool makePicture = true;
    bool decline = false;
    int pictures = 0;
    std::vector<std::pair<CView*, bool>> printed;
};
Script g_script;

class ScriptedOutput : public CVexloraViewOutput {
public:
    explicit ScriptedOutput(CView* view) : m_view(view) {}
    HENHMETAFILE CreatePicture(bool& declined) override {
        ++g_script.pictures;
        declined = g_script.decline;
        if (declined || !g_script.makePicture)
            return nullptr;
        CMetaFileDC dc;
        if (!dc.CreateEnhanced(nullptr, nullptr, nullptr, nullptr))
            return nullptr;
        dc.Rectangle(10, 10, 120, 80);
        return dc.CloseEnhanced();
    }
    void PrintView(bool preview) override { g_script.printed.emplace_back(m_view, preview); }

private:
    CView* m_view;
};

std::vector<std::unique_ptr<ScriptedOutput>> g_outputs;

CVexloraViewOutput* Scripted(CView* view) {
    g_outputs.push_back(std::make_unique<ScriptedOutput>(view));
    return g_outputs.back().get();
}

// What the window choice offered each time it showed, and how the user answers it.
std::vector<PrintViewChoice> g_choices;
bool g_chooseOk = true;

class DocumentOutput : public CommandTest {
protected:
    DocumentOutput() {
        g_script = Script();
        g_choices.clear();
        g_chooseOk = true;
        app.viewOutput = &Scripted;
        doc = NewDocument(CjeDocMode::Sensing);
    }
    ~DocumentOutput() override {
        app.CloseAllDocuments(true);
        g_outputs.clear();
    }
    bool ClipboardHas(UINT format) {
        if (!OpenClipboard(nullptr))
            return false;
        const bool has = IsClipboardFormatAvailable(format) != FALSE;
        CloseClipboard();
        return has;
    }
    void ClearClipboard() {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    CVexloraDoc* doc;
};

// Acts with the window choice answered: what it offers is kept, then OK or Cancel.
void AnsweringTheChoice(const std::function<void()>& act) {
    ModalScript script({[](CDialog& d) {
        auto* choice = dynamic_cast<CdgPrint*>(&d);
        if (!choice)
            return false;
        g_choices.push_back(choice->m_choice);
        d.EndDialog(g_chooseOk ? IDOK : IDCANCEL);
        return true;
    }});
    act();
}

TEST_F(DocumentOutput, PictureNamesComeFromTheFileNameAndTheWindow) {
    EXPECT_EQ(doc->DefaultPictureName(IDS_PICTURE_GRAPH_TEMPLATE),
              CxxTString(doc->GetTitle()).c_str() + std::u16string(u" Graph.emf"));
    doc->SetTitle(u"run2.old");
    EXPECT_EQ(doc->DefaultPictureName(IDS_PICTURE_CHART_TEMPLATE), u"run2 Chart.emf");
    doc->CDocument::SetPathName(u"/data/run1.jsm", FALSE);
    EXPECT_EQ(doc->DefaultPictureName(IDS_PICTURE_GRAPH_TEMPLATE), u"/data/run1 Graph.emf");
    // A full stop in a folder's name is not an extension.
    doc->CDocument::SetPathName(u"/data/my.runs/run1", FALSE);
    EXPECT_EQ(doc->DefaultPictureName(IDS_PICTURE_TABLE_TEMPLATE), u"/data/my.runs/run1 Table.emf");
}

TEST_F(DocumentOutput, SavePictureWritesTheViewsMetafileOrNothing) {
    ASSERT_NE(doc->FindViewOfKind(WindowKind::Graph), nullptr);
    const std::u16string target = File("graph.emf");

    dialogAnswers = {u""};
    Command(33589);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("graph.emf")));

    dialogAnswers = {target};
    Command(33589);
    ASSERT_TRUE(std::filesystem::exists(dir.file("graph.emf")));
    EXPECT_TRUE(messages.empty());
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    if (!emf2svg.empty()) {
        EXPECT_EQ(RunProgram({emf2svg, "-i", dir.file("graph.emf"), "-o", dir.file("graph.svg")}), 0);
    }

    // A view that gives no picture: said so, and no dialog.
    g_script.makePicture = false;
    Command(33589);
    EXPECT_EQ(dialogs.size(), 2u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], CxxMessages().GetText(IDS_PICTURE_FAILED).c_str());

    // A declined picture is no failure: nothing is said.
    g_script.decline = true;
    Command(33589);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(DocumentOutput, PictureCommandsNeedTheirViews) {
    EXPECT_TRUE(Shown(33584).enabled);
    EXPECT_TRUE(Shown(33589).enabled);
    EXPECT_FALSE(Shown(33585).enabled);
    EXPECT_FALSE(Shown(33586).enabled);
    EXPECT_FALSE(Shown(33592).enabled);
    Command(33585);
    Command(33590);
    EXPECT_EQ(g_script.pictures, 0);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(DocumentOutput, CopyPictureGivesTheClipboardAMetafileAndAPng) {
    ClearClipboard();
    Command(33584);
    EXPECT_TRUE(ClipboardHas(CF_ENHMETAFILE));
    EXPECT_TRUE(ClipboardHas(RegisterClipboardFormatW(u"PNG")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentOutput, CopyDataIsGreyWithoutItemsAndReadsBackAsATable) {
    doc->GetEngineDoc().SetItemCount(0);
    EXPECT_FALSE(Shown(33583).enabled);

    CjeDoc& engine = doc->GetEngineDoc();
    ASSERT_TRUE(engine.SetItemCount(3));
    CjeChannel* time = engine.GetSys()->GetTimeChannel();
    ASSERT_NE(time, nullptr);
    for (int i = 0; i < 3; ++i)
        time->SetValue(i, 0.5 * i);
    EXPECT_TRUE(Shown(33583).enabled);
    ClearClipboard();
    Command(33583);
    const std::u16string text = ClipboardText();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(ClipboardHas(CF_TEXT));

    UPEX_REQUIRE_PROGRAM(python, "python3");
    if (python.empty())
        return;
    const std::string path = dir.file("copied.tsv");
    std::ofstream(path, std::ios::binary) << Utf16ToUtf8(text);
    std::string out;
    ASSERT_EQ(
        RunProgram(
            {python, "-c",
             "import csv,sys\n"
             "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),dialect='excel-tab'))\n"
             "print(len(rows));print(rows[-1][0] if rows else '')",
             path},
            &out),
        0);
    // Names and units, then one row per item; the last row's time.
    EXPECT_EQ(out.substr(0, out.find('\n')), "5");
    EXPECT_NE(out.find("1"), std::string::npos);
}

TEST_F(DocumentOutput, FilePrintWithTheGraphActiveAsksWhichWindowToPrint) {
    // Through the main window, as the menu sends them: the active Graph does not print
    // itself before the document has asked.
    ASSERT_NE(doc->FindViewOfKind(WindowKind::Graph), nullptr);
    AnsweringTheChoice([&] { Command(57607); });
    ASSERT_EQ(g_choices.size(), 1u);
    EXPECT_FALSE(g_choices[0].preview);
    EXPECT_EQ(g_choices[0].kind, WindowKind::Graph);
    AnsweringTheChoice([&] { Command(57609); });
    ASSERT_EQ(g_choices.size(), 2u);
    EXPECT_TRUE(g_choices[1].preview);
    EXPECT_EQ(g_script.printed.size(), 2u);
}

// With a window active that the choice has no button for (Notes, the Movie, the Scope), the
// choice ticks the first open window it offers, and OK prints that window.
TEST_F(DocumentOutput, PrintWithAWindowItHasNoButtonForTicksAnOpenOne) {
    for (const WindowKind active : {WindowKind::Notes, WindowKind::Movie}) {
        SCOPED_TRACE(static_cast<int>(active));
        ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(active)));
        ASSERT_EQ(doc->GetActiveWindowKind(), active);
        std::vector<int> ticked;
        ModalScript script({[&ticked](CDialog& d) {
            auto* choice = dynamic_cast<CdgPrint*>(&d);
            if (!choice)
                return false;
            for (const PrintViewChoice::Window& w : choice->m_choice.windows)
                if (d.IsDlgButtonChecked(w.button) == BST_CHECKED)
                    ticked.push_back(w.button);
            d.EndDialog(IDOK);
            return true;
        }});
        const std::size_t printedBefore = g_script.printed.size();
        Command(57607);
        ASSERT_EQ(ticked.size(), 1u);
        EXPECT_EQ(ticked[0], 1391) << "the Graph's button";
        ASSERT_EQ(g_script.printed.size(), printedBefore + 1);
        EXPECT_EQ(g_script.printed.back().first, doc->FindViewOfKind(WindowKind::Graph));
        doc->CloseWindowOfKind(active);
    }
}

TEST_F(DocumentOutput, PrintOffersTheViewsThereAreAndPrintsTheChosenOne) {
    // Straight to the document.
    const auto Command = [this](UINT id) {
        AnsweringTheChoice([&] { doc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); });
    };
    // Only the Graph is open: the choice offers it alone, and it prints.
    Command(57607);
    ASSERT_EQ(g_choices.size(), 1u);
    EXPECT_TRUE(g_choices[0].IsOpen(WindowKind::Graph));
    EXPECT_FALSE(g_choices[0].IsOpen(WindowKind::Table) || g_choices[0].IsOpen(WindowKind::Chart) ||
                 g_choices[0].IsOpen(WindowKind::Model));
    EXPECT_FALSE(g_choices[0].preview);
    ASSERT_EQ(g_script.printed.size(), 1u);
    EXPECT_EQ(g_script.printed[0].first, doc->FindViewOfKind(WindowKind::Graph));

    Command(57609);
    ASSERT_EQ(g_script.printed.size(), 2u);
    EXPECT_TRUE(g_script.printed[1].second);

    // Cancelled: nothing prints.
    g_chooseOk = false;
    Command(57607);
    EXPECT_EQ(g_script.printed.size(), 2u);

    // Grey during a run.
    ActiveLogger()->SetState(CjeLoggerState::Running);
    EXPECT_FALSE(Shown(57607).enabled);
    EXPECT_FALSE(Shown(57609).enabled);
    ActiveLogger()->SetState(CjeLoggerState::Idle);

    // With none of the four windows nothing happens at all.
    g_chooseOk = true;
    doc->CloseWindowOfKind(WindowKind::Graph);
    EXPECT_FALSE(Shown(57607).enabled);
    AnsweringTheChoice([&] { doc->OnPrint(false); });
    EXPECT_EQ(g_choices.size(), 3u);

    // Only the Model: only the Model is offered.
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Model)));
    AnsweringTheChoice([&] { doc->OnPrint(false); });
    ASSERT_EQ(g_choices.size(), 4u);
    EXPECT_TRUE(g_choices[3].IsOpen(WindowKind::Model));
    EXPECT_FALSE(g_choices[3].IsOpen(WindowKind::Graph) || g_choices[3].IsOpen(WindowKind::Table) ||
                 g_choices[3].IsOpen(WindowKind::Chart));
}

TEST_F(DocumentOutput, MergeAddsTheFilesDataAndLeavesTheScreenAlone) {
    // The file to merge: a document with a variable of its own.
    doc->GetEngineDoc().OnCommand(33562);
    const int theirs = doc->GetEngineDoc().GetSys()->GetAll().Count();
    const std::u16string path = File("other.jsm");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));

    CVexloraDoc* mine = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(mine, nullptr);
    const int before = mine->GetEngineDoc().GetSys()->GetAll().Count();
    ASSERT_LT(before, theirs);
    const auto recent = app.GetRecentFiles();
    const CaaWins layout = mine->m_currentLayout;
    RECT frameBefore{};
    frame->GetWindowRect(&frameBefore);

    dialogAnswers = {path};
    Command(32848);
    EXPECT_GT(mine->GetEngineDoc().GetSys()->GetAll().Count(), before);
    EXPECT_EQ(GetCurrentDocument(), mine);
    EXPECT_EQ(app.GetRecentFiles(), recent);
    EXPECT_EQ(mine->m_currentLayout.m_wins.size(), layout.m_wins.size());
    RECT frameAfter{};
    frame->GetWindowRect(&frameAfter);
    EXPECT_EQ(frameAfter, frameBefore);
    EXPECT_FALSE(mine->FindViewOfKind(WindowKind::Table));

    // A file that is no document: said so, and nothing changes.
    const int merged = mine->GetEngineDoc().GetSys()->GetAll().Count();
    WriteBytes(dir.file("junk.jsm"), {1, 2, 3, 4, 5, 6, 7, 8});
    messages.clear();
    EXPECT_FALSE(mine->MergeFile(File("junk.jsm")));
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(mine->GetEngineDoc().GetSys()->GetAll().Count(), merged);
}

} // namespace
