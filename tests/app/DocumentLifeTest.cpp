// Documents through the application: new and opened documents with their data windows, the
// hidden document frame, the save question, the path rule, the save commands and the mode
// commands.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraPlate.h"
#include "app/CVexloraWindows.h"
#include "app/CcfBase.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "framework/CaaUtilities.h"
#include "resources/resource.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

class DocumentLife : public AppTest {
protected:
    DocumentLife() { MakeMainFrame(); }
    // A new document in the mode; the one open goes without being saved.
    CVexloraDoc* NewDocument(CjeDocMode mode) {
        app.DocServices().SetDocumentMode(mode);
        boxAnswers = {IDNO};
        app.OnFileNew();
        boxAnswers.clear();
        messages.clear();
        return GetCurrentDocument();
    }
    // The kinds of the data windows the document shows, in the order of the kinds.
    std::vector<WindowKind> OpenKinds(CVexloraDoc* doc) {
        std::vector<WindowKind> kinds;
        for (const DataWindowRow& row : DataWindowRows())
            if (row.HasLayoutRecord() && doc->FindFrameOfKind(row.kind))
                kinds.push_back(row.kind);
        return kinds;
    }
    CFrameWnd* HiddenFrame(CVexloraDoc* doc) { return doc->FindFrameByClass(CvJSM::RuntimeClass()); }
    std::u16string Saved(const std::string& name) {
        const std::u16string path = File(name);
        EXPECT_TRUE(GetCurrentDocument()->OnSaveDocument(path.c_str()));
        return path;
    }
};

TEST_F(DocumentLife, ANewDocumentOpensTheWindowsOfItsModeTiled) {
    struct Case {
        CjeDocMode mode;
        std::vector<WindowKind> kinds;
    };
    for (const Case& c :
         {Case{CjeDocMode::Sensing, {WindowKind::Graph}}, Case{CjeDocMode::Timing, {WindowKind::Table}},
          Case{CjeDocMode::Modelling, {WindowKind::Table, WindowKind::Chart}},
          Case{CjeDocMode::ModellingStored, {WindowKind::Graph}}}) {
        SCOPED_TRACE(DocModeNumber(c.mode));
        CVexloraDoc* doc = NewDocument(c.mode);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetEngineDoc().GetMode(), c.mode);
        EXPECT_EQ(OpenKinds(doc), c.kinds);
        EXPECT_TRUE(doc->m_currentLayout.m_tiled);
        EXPECT_FALSE(doc->GetPathName().size());
        EXPECT_EQ(doc->GetEngineDoc().GetItemCount(), 11);
        if (c.mode == CjeDocMode::Modelling) {
            EXPECT_EQ(doc->GetActiveWindowKind(), WindowKind::Table)
                << "the Chart opens first and the Table over it";
        }
    }
}

// The user chose to open a file, not to close the document: a file that is no document, or
// cannot be read, is refused before the open document is asked to close, and that document
// stays as it was, with its changes and without a question about saving them.
TEST_F(DocumentLife, AFileThatIsNoDocumentLeavesTheOpenDocumentAsItWas) {
    // A picture of one pixel, named as a document.
    const Bytes png = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 'I',  'H',
                       'D',  'R',  0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                       0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 'I',  'D',  'A',  'T',  0x78,
                       0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                       0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82};
    WriteBytes(dir.file("picture.jsm"), png);
    WriteBytes(dir.file("empty.jsm"), {});
    struct Case {
        const char* name;
        std::string said;
    } cases[] = {
        {"picture.jsm", "\"" + dir.file("picture.jsm") + "\" has an unexpected format."},
        {"empty.jsm", "\"" + dir.file("empty.jsm") + "\" has an unexpected format."},
        {"missing.jsm", "\"" + dir.file("missing.jsm") + "\" was not found."},
    };

    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument(File("kept.jsm").c_str()));
    boxAnswers = {IDNO};
    doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(File("kept.jsm").c_str()));
    ASSERT_NE(doc, nullptr);
    doc->GetEngineDoc().AddRow();
    doc->SetModifiedFlag(TRUE);
    const std::u16string title = doc->GetTitle();
    const int items = doc->GetEngineDoc().GetItemCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        boxAnswers = {IDNO};
        EXPECT_EQ(app.OpenDocumentFile(File(c.name).c_str()), nullptr);
        ASSERT_EQ(messages.size(), 1u) << "one word, and no question about saving";
        EXPECT_EQ(Utf16ToUtf8(messages[0]), c.said);
        ASSERT_EQ(GetCurrentDocument(), doc);
        EXPECT_EQ(doc->GetPathName(), File("kept.jsm"));
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetEngineDoc().GetItemCount(), items);
        EXPECT_EQ(OpenKinds(doc), std::vector<WindowKind>{WindowKind::Graph});
    }

    // Reached by the template itself, an empty file is no new document either.
    boxAnswers = {IDNO};
    ASSERT_TRUE(app.CloseAllDocuments(false));
    messages.clear();
    CDocTemplate* plate = app.GetMainTemplate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->OpenDocumentFile(File("empty.jsm").c_str(), TRUE), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(messages[0]), cases[1].said);
    EXPECT_EQ(GetCurrentDocument(), nullptr);
}

TEST_F(DocumentLife, TheHiddenFrameStaysMinimisedAndKeepsTheDocumentOpen) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Modelling);
    ASSERT_NE(doc, nullptr);
    auto* hidden = dynamic_cast<CcfJSM*>(HiddenFrame(doc));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsWindowVisible()) << "hidden while data windows are shown";
    for (int show : {SW_SHOWNORMAL, SW_SHOWMAXIMIZED}) {
        hidden->ActivateFrame(show);
        EXPECT_TRUE(hidden->IsIconic()) << show;
    }
    doc->GetEngineDoc().SetModified();
    ASSERT_TRUE(doc->IsModified()) << "the engine's byte alone counts";
    // The user closes every data window: no question, the document stays.
    for (WindowKind kind : {WindowKind::Table, WindowKind::Chart}) {
        CFrameWnd* frame = doc->FindFrameOfKind(kind);
        ASSERT_NE(frame, nullptr);
        frame->SendMessage(WM_CLOSE);
        AfxPumpWaitingMessages();
    }
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(GetCurrentDocument(), doc);
    EXPECT_TRUE(OpenKinds(doc).empty());
    ASSERT_EQ(HiddenFrame(doc), hidden);
    EXPECT_TRUE(hidden->IsWindowVisible());
    EXPECT_TRUE(hidden->IsIconic());

    // Closing the document asks; Cancel keeps it, No lets it go.
    boxAnswers = {IDCANCEL};
    EXPECT_FALSE(app.CloseAllDocuments(false));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(GetCurrentDocument(), doc);
    boxAnswers = {IDNO};
    EXPECT_TRUE(app.CloseAllDocuments(false));
    EXPECT_EQ(GetCurrentDocument(), nullptr);
}

// A user who closes every window of a document with its close box: the data windows go
// without a question, and the document's own frame, the last one, asks to save first.
TEST_F(DocumentLife, ClosingTheDocumentsLastFrameAsksToSaveAndClosesIt) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    doc->GetEngineDoc().SetModified();
    CFrameWnd* graph = doc->FindFrameOfKind(WindowKind::Graph);
    ASSERT_NE(graph, nullptr);
    graph->SendMessage(WM_CLOSE);
    AfxPumpWaitingMessages();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(OpenKinds(doc).empty());
    CFrameWnd* hidden = HiddenFrame(doc);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->IsWindowVisible()) << "the document's own frame stands in for its windows";

    boxAnswers = {IDCANCEL};
    hidden->SendMessage(WM_CLOSE);
    AfxPumpWaitingMessages();
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_EQ(GetCurrentDocument(), doc) << "cancel keeps the document";
    EXPECT_EQ(HiddenFrame(doc), hidden);

    boxAnswers = {IDNO};
    hidden->SendMessage(WM_CLOSE);
    AfxPumpWaitingMessages();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(GetCurrentDocument(), nullptr);
    EXPECT_TRUE(frame->GetMDIChildren().empty());
}

TEST_F(DocumentLife, ModeCommandsAskToSaveAndCancelKeepsModeAndDocument) {
    // The application's own handlers: routed commands reach the open document first.
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    doc->GetEngineDoc().SetModified();
    boxAnswers = {IDCANCEL};
    app.OnModeTiming();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(app.DocServices().DocumentMode(), CjeDocMode::Sensing);
    EXPECT_EQ(GetCurrentDocument(), doc);

    boxAnswers = {IDNO};
    app.OnModeTiming();
    EXPECT_EQ(app.DocServices().DocumentMode(), CjeDocMode::Timing);
    CVexloraDoc* timing = GetCurrentDocument();
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->GetEngineDoc().GetMode(), CjeDocMode::Timing);
    EXPECT_EQ(OpenKinds(timing), std::vector<WindowKind>{WindowKind::Table});
}

TEST_F(DocumentLife, AnUntouchedDocumentClosesWithoutAskingAChangedOneAsksOnce) {
    // New in each mode, and opened from a file: the idle ticks that follow the making or
    // reading leave it untouched, and replacing it asks nothing.
    for (CjeDocMode mode : {CjeDocMode::Sensing, CjeDocMode::Timing, CjeDocMode::Modelling}) {
        SCOPED_TRACE(DocModeNumber(mode));
        CVexloraDoc* doc = NewDocument(mode);
        ASSERT_NE(doc, nullptr);
        doc->OnIdle();
        doc->OnIdle();
        EXPECT_FALSE(doc->IsModified());
        messages.clear();
        app.OnFileNew();
        EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.empty() ? u"" : messages.front());
    }
    const std::u16string path = Saved("untouched.jsm");
    GetCurrentDocument()->SetModifiedFlag(FALSE);
    app.OpenDocumentFile(path.c_str());
    CVexloraDoc* opened = GetCurrentDocument();
    ASSERT_NE(opened, nullptr);
    opened->OnIdle();
    EXPECT_FALSE(opened->IsModified());
    messages.clear();
    app.OnFileNew();
    EXPECT_TRUE(messages.empty());

    // A change is the user's: the question comes once, and No replaces the document.
    CVexloraDoc* changed = GetCurrentDocument();
    changed->GetEngineDoc().AddRow();
    messages.clear();
    boxAnswers = {IDNO};
    app.OnFileNew();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_NE(GetCurrentDocument(), nullptr);
}

TEST_F(DocumentLife, OnlyTheUsersOwnFilesKeepTheirPathAndEnterTheRecentList) {
    // A file in the program's data folder, one picked in the chooser, one of the older
    // generation, and three of the user's own.
    const std::string dataFolder = dir.file("share/");
    std::filesystem::create_directories(dataFolder);
    const CxxTString previousData = CxxFileSpec::GetProgramDataFolder();
    CxxFileSpec::SetProgramDataFolder(Utf8ToUtf16(dataFolder));
    app.LoadStdProfileSettings(4);

    NewDocument(CjeDocMode::Sensing);
    const Bytes stored = [&] {
        Saved("stored.jsm");
        return ReadBytes(dir.file("stored.jsm"));
    }();
    WriteBytes(dataFolder + "sample.jsm", stored);
    for (const char* name : {"mine1.jsm", "mine2.jsm", "mine3.jsm", "mine4.jsm", "chosen.jsm"})
        WriteBytes(dir.file(name), stored);

    struct Case {
        std::string path;
        bool fromChooser;
        std::int32_t versionClass; // what the file leaves; 0: as stored
        bool keepsPath;
    };
    const Case cases[] = {
        {dataFolder + "sample.jsm", false, 0, false},
        {dir.file("chosen.jsm"), true, 0, false},
        {dir.file("mine1.jsm"), false, kOlderVersionClass, false},
        {dir.file("mine2.jsm"), false, 0, true},
        {dir.file("mine3.jsm"), false, 0, true},
        {dir.file("mine4.jsm"), false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        app.OpeningFromChooser = c.fromChooser;
        CVexloraDoc* doc = nullptr;
        if (c.versionClass) {
            // A document of the older generation is named when the file was read.
            doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(Utf8ToUtf16(c.path).c_str()));
            ASSERT_NE(doc, nullptr);
            SetVersionClass(c.versionClass);
            doc->SetPathName(Utf8ToUtf16(c.path).c_str());
            SetVersionClass(kCurrentVersionClass);
        } else {
            doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(Utf8ToUtf16(c.path).c_str()));
            ASSERT_NE(doc, nullptr);
        }
        app.OpeningFromChooser = false;
        EXPECT_EQ(doc->GetPathName().empty(), !c.keepsPath);
        EXPECT_EQ(doc->GetTitle(), Utf8ToUtf16(std::filesystem::path(c.path).filename().string()));
        // Save asks for a name exactly when there is none.
        dialogs.clear();
        dialogAnswers = {File("saved.jsm")};
        doc->GetEngineDoc().SetModified();
        EXPECT_TRUE(doc->DoFileSave());
        EXPECT_EQ(dialogs.size(), c.keepsPath ? 0u : 1u);
        dialogAnswers.clear();
    }
    std::vector<std::u16string> mine;
    for (const std::u16string& recent : app.GetRecentFiles())
        if (recent.find(u"mine") != std::u16string::npos || recent.find(u"sample") != std::u16string::npos ||
            recent.find(u"chosen") != std::u16string::npos)
            mine.push_back(recent);
    EXPECT_EQ(mine, (std::vector<std::u16string>{File("mine4.jsm"), File("mine3.jsm"), File("mine2.jsm")}));
    EXPECT_TRUE(messages.empty());
    CxxFileSpec::SetProgramDataFolder(previousData);
}

TEST_F(DocumentLife, SaveSelectionAsAndSaveCopyAsLeaveThePathAndTheModifiedState) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    const std::u16string path = Saved("own.jsm");
    doc->SetPathName(path.c_str());
    doc->GetEngineDoc().SetModified();

    dialogAnswers = {File("part.jsm")};
    EXPECT_TRUE(doc->SaveSelectionAs());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].fileName, u"Selection.jsm");
    EXPECT_EQ(dialogs[0].title, u"Save Selection As");
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(ReadBytes(dir.file("part.jsm")).empty());

    dialogAnswers = {File("copy.jsm")};
    EXPECT_TRUE(doc->SaveCopyAs());
    EXPECT_EQ(dialogs.back().title, u"Save Copy As");
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), u"own.jsm");
    EXPECT_TRUE(doc->IsModified()) << "the document's own file still lacks the changes";
    boxAnswers = {IDCANCEL};
    EXPECT_FALSE(app.CloseAllDocuments(false));
    EXPECT_EQ(messages.size(), 1u) << "closing still asks";
}

TEST_F(DocumentLife, ChangesNoIdlePassTookInYetAreSavedAndNotFoundAgainAfterTheSave) {
    // An edit flags the channels its recalculation touches; the idle pass turns the flags
    // into the modified state. A save that comes before that pass writes the change all the
    // same: the pass after it must not call the saved document modified.
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    CjeChannel* column = doc->GetEngineDoc().AddColumn(CjeSOBKind::Variable);
    ASSERT_NE(column, nullptr);
    doc->OnIdle();
    Saved("settled.jsm");
    column->SetLiveAndReference(4.5, 4.5);
    doc->GetEngineDoc().SetModified();
    Saved("settled.jsm");
    doc->OnIdle();
    EXPECT_FALSE(doc->IsModified()) << "the saved change came back as a new one";

    // A copy leaves the document modified when a change was only flagged so far: its own
    // file lacks it.
    column->SetLiveAndReference(6.5, 6.5);
    ASSERT_FALSE(doc->IsModified());
    dialogAnswers = {File("copy.jsm")};
    EXPECT_TRUE(doc->SaveCopyAs());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentLife, ReadOnlyFilesAreNeverWrittenOver) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    const std::u16string path = Saved("locked.jsm");
    doc->SetPathName(path.c_str());
    const Bytes before = ReadBytes(dir.file("locked.jsm"));
    ::chmod(dir.file("locked.jsm").c_str(), 0444);

    // Save of a file made read-only meanwhile asks for a name, starting from the old one.
    dialogAnswers = {u""};
    doc->GetEngineDoc().SetModified();
    EXPECT_FALSE(doc->DoFileSave());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].fileName, path);

    // A read-only target chosen in the dialog is refused with a message, nothing written.
    dialogAnswers = {path};
    EXPECT_FALSE(doc->SaveAs());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(path), std::u16string::npos);
    EXPECT_EQ(ReadBytes(dir.file("locked.jsm")), before);
    EXPECT_TRUE(doc->IsModified());
}

// A document whose writing fails after most of the file went out.
class FailingDoc : public CVexloraDoc {
public:
    void SerializeDocument(CxxArchive& ar) override {
        CVexloraDoc::SerializeDocument(ar);
        if (ar.IsStoring() && fail)
            ar.Fail(CxxArchive::kErrorFormat);
    }
    bool fail = false;
};

TEST_F(DocumentLife, AFailedSaveLeavesTheOldFileAsItWasAndNothingElse) {
    FailingDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::u16string path = File("kept.jsm");
    ASSERT_TRUE(doc.WriteToFile(path));
    const Bytes before = ReadBytes(dir.file("kept.jsm"));
    doc.GetEngineDoc().AddColumn(CjeSOBKind::Variable);
    doc.fail = true;
    dialogAnswers = {path};
    EXPECT_FALSE(doc.SaveAs());
    EXPECT_EQ(messages.size(), 1u) << "the failure is told";
    EXPECT_EQ(ReadBytes(dir.file("kept.jsm")), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"kept.jsm"}) << "no temporary file is left";
}

// Two programs with one file open: the later save finds the file changed since it read it
// and asks first. No leaves the other program's save as it is (the document stays
// modified); Yes replaces it. A file nobody else touched is saved without a question, also
// after a save of its own.
TEST_F(DocumentLife, ASaveOverAFileAnotherProgramChangedAsksFirst) {
    const std::u16string path = File("shared.jsm");
    {
        CVexloraDoc first;
        first.m_bAutoDelete = FALSE;
        ASSERT_TRUE(first.OnNewDocument());
        ASSERT_TRUE(first.WriteToFile(path));
    }
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        CVexloraDoc mine;
        CVexloraDoc theirs;
        for (CVexloraDoc* doc : {&mine, &theirs}) {
            doc->m_bAutoDelete = FALSE;
            ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
            doc->SetPathName(path.c_str(), FALSE);
        }
        messages.clear();
        mine.GetEngineDoc().AddColumn(CjeSOBKind::Variable);
        mine.GetEngineDoc().SetModified();
        ASSERT_TRUE(mine.DoFileSave());
        EXPECT_TRUE(messages.empty()) << "the file was as this program read it";
        const Bytes mineSaved = ReadBytes(dir.file("shared.jsm"));

        theirs.GetEngineDoc().AddColumn(CjeSOBKind::Variable);
        theirs.GetEngineDoc().AddColumn(CjeSOBKind::TextChannel);
        theirs.GetEngineDoc().SetModified();
        boxAnswers = {answer};
        EXPECT_EQ(theirs.DoFileSave() != FALSE, answer == IDYES);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(path), std::u16string::npos);
        EXPECT_NE(messages[0].find(u"changed by another program"), std::u16string::npos);
        if (answer == IDNO) {
            EXPECT_EQ(ReadBytes(dir.file("shared.jsm")), mineSaved);
            EXPECT_TRUE(theirs.IsModified());
            continue;
        }
        EXPECT_NE(ReadBytes(dir.file("shared.jsm")), mineSaved);
        EXPECT_FALSE(theirs.IsModified());
        // What the other program's document holds now is what the file holds.
        const std::u16string copy = File("theirs.jsm");
        ASSERT_TRUE(theirs.WriteToFile(copy));
        EXPECT_EQ(ReadBytes(dir.file("shared.jsm")), ReadBytes(dir.file("theirs.jsm")));
        theirs.GetEngineDoc().SetModified();
        messages.clear();
        EXPECT_TRUE(theirs.DoFileSave());
        EXPECT_TRUE(messages.empty()) << "its own save is no other program's";
    }
}

// A view without a window that notes the hints it gets; on the idle hint it asks for the
// document's idle step again, as a view that pumps messages would.
class RecordingView : public CView {
public:
    void OnUpdate(CView*, LPARAM hint, CObject* object) override {
        const CjeHintNote note = CjeViewHint::NoteOf(hint, object);
        hints.push_back(note.hint);
        auto* doc = static_cast<CVexloraDoc*>(GetDocument());
        contextWhenTold.push_back(doc->GetEngineDoc().GetContextChannel() != nullptr);
        if (note.hint == CjeHint::IdleTick)
            static_cast<CVexloraDoc*>(GetDocument())->OnIdle();
    }
    std::vector<CjeHint> hints;
    std::vector<bool> contextWhenTold;
};

TEST_F(DocumentLife, HintsReachEveryViewTheSendersIncludedAndIdleDoesNotNest) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Modelling);
    RecordingView sender;
    RecordingView other;
    doc->AddView(&sender);
    doc->AddView(&other);
    doc->UpdateAllViews(&sender, CjeHint::Modified);
    EXPECT_EQ(sender.hints, std::vector<CjeHint>{CjeHint::Modified});
    EXPECT_EQ(other.hints, std::vector<CjeHint>{CjeHint::Modified});

    // The engine's parts hear of a removed channel before any view: the document no longer
    // points at it when the views are told.
    CjeChannel* channel = doc->GetEngineDoc().AddColumn(CjeSOBKind::Variable);
    ASSERT_NE(channel, nullptr);
    doc->GetEngineDoc().SetContextChannel(channel);
    other.hints.clear();
    other.contextWhenTold.clear();
    doc->UpdateAllViews(nullptr, CjeHint::ObjectRemoved, channel);
    ASSERT_EQ(other.hints, std::vector<CjeHint>{CjeHint::ObjectRemoved});
    EXPECT_EQ(other.contextWhenTold, std::vector<bool>{false});

    sender.hints.clear();
    app.LastTemplateIdle = 0;
    doc->OnIdle();
    EXPECT_EQ(std::count(sender.hints.begin(), sender.hints.end(), CjeHint::IdleTick), 1)
        << "the nested idle step returned at once";
    EXPECT_NE(app.LastTemplateIdle, 0u);
    doc->RemoveView(&sender);
    doc->RemoveView(&other);
}

TEST_F(DocumentLife, OpenTakesQuotedNamesAndLinksAndRefusesPathsTooLongToHold) {
    NewDocument(CjeDocMode::Sensing);
    Saved("real name.jsm");
    std::filesystem::create_symlink(dir.file("real name.jsm"), dir.file("link.jsm"));
    struct Case {
        std::u16string argument;
        std::u16string opened;
    };
    const Case cases[] = {
        {u"\"" + File("real name.jsm") + u"\" -extra", File("real name.jsm")},
        {File("link.jsm"), File("real name.jsm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.argument));
        boxAnswers = {IDNO};
        auto* doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(c.argument.c_str()));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetPathName(), c.opened);
    }
    // A name with a quote inside that does not start with one is taken as it stands.
    const std::string quoted = dir.file("a\"b.jsm");
    std::filesystem::copy_file(dir.file("real name.jsm"), quoted);
    boxAnswers = {IDNO};
    auto* doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(Utf8ToUtf16(quoted).c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), Utf8ToUtf16(quoted));

    // Cut, a path would name another file: it is refused and the open document stays.
    messages.clear();
    const std::u16string tooLong = File(std::string(1100, 'x') + ".jsm");
    EXPECT_EQ(app.OpenDocumentFile(tooLong.c_str()), nullptr);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(GetCurrentDocument(), doc);
    messages.clear();
    doc->GetEngineDoc().SetModified();
    dialogAnswers = {tooLong};
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentLife, AnExportNameLosesOnlyTheFilesExtension) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    std::filesystem::create_directories(dir.file("my.runs"));
    struct Case {
        std::string path;
        int kind;
        std::string proposed;
    };
    const Case cases[] = {
        {"my.runs/run1", 5, "my.runs/run1.csv"},
        {"my.runs/run1.jsm", 4, "my.runs/run1.sid"},
        {"my.runs/run1.jsm", 6, "my.runs/run1.tsv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WriteBytes(dir.file(c.path), {1});
        doc->SetPathName(File(c.path).c_str(), FALSE);
        dialogs.clear();
        dialogAnswers = {File("out.csv")};
        CxxFileSpec file;
        EXPECT_TRUE(doc->PromptExportFileName(file, c.kind));
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].fileName, File(c.proposed));
        EXPECT_EQ(std::u16string(file.GetPath()), File("out.csv"));
    }
}

TEST_F(DocumentLife, TheSaveCommandsReachTheDocumentFromTheMainFrame) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    doc->GetEngineDoc().SetModified();
    // An untitled document: Save asks for a name and takes it.
    dialogAnswers = {File("first.jsm")};
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, u"Save As");
    EXPECT_EQ(doc->GetPathName(), File("first.jsm"));
    EXPECT_FALSE(doc->IsModified());
    // Now Save writes without a question; Save As always asks.
    doc->GetEngineDoc().SetModified();
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(doc->IsModified());
    dialogAnswers = {File("second.jsm")};
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(doc->GetPathName(), File("second.jsm"));
    EXPECT_TRUE(messages.empty());
}

} // namespace

namespace {

// What the title bars say: the main window names the program and the document, the data
// windows name their kind, the document's own frame names the document; after Save As every
// one of them follows the new name at once.
TEST_F(DocumentLife, TitleBarsNameTheDocumentAndTheWindowKindAndFollowSaveAs) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Modelling);
    ASSERT_NE(doc, nullptr);
    const std::u16string untitled = doc->GetTitle();
    EXPECT_EQ(untitled.rfind(u"uMerova", 0), 0u) << "the main template's document name";
    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Graph, true, false));
    AfxPumpWaitingMessages();
    for (auto [kind, title] : {std::pair{WindowKind::Graph, u"Graph"},
                               {WindowKind::Table, u"Table"},
                               {WindowKind::Chart, u"Chart"}}) {
        CFrameWnd* window = doc->FindFrameOfKind(kind);
        ASSERT_NE(window, nullptr) << StoredWindowKind(kind);
        EXPECT_EQ(window->GetWindowText(), title);
    }
    EXPECT_EQ(HiddenFrame(doc)->GetWindowText(), untitled);
    EXPECT_EQ(frame->GetWindowText(), u"Vexlora Analysis - " + untitled);

    dialogAnswers = {File("Cooling run.jsm")};
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    ASSERT_EQ(doc->GetPathName(), File("Cooling run.jsm"));
    EXPECT_EQ(frame->GetWindowText(), u"Vexlora Analysis - " + doc->GetTitle());
    EXPECT_NE(doc->GetTitle(), untitled);
    EXPECT_NE(doc->GetTitle().find(u"Cooling run"), std::u16string::npos);
    EXPECT_EQ(HiddenFrame(doc)->GetWindowText(), doc->GetTitle());
    EXPECT_EQ(doc->FindFrameOfKind(WindowKind::Graph)->GetWindowText(), u"Graph");
}

} // namespace
