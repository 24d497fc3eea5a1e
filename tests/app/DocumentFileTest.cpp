// The document file: the bytes a save writes, and files of every schema written by hand
// from the format's tables (the engine document's record inside them is the engine's own).
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraPlate.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/driver/CjeDocFace.h"
#include "engine/driver/CjeDriverRegister.h"
#include "engine/driver/CjeInterface.h"
#include "media/CaaMedia.h"
#include "media/CaaPic.h"
#include "media/CaaPicHelpers.h"
#include "media/CaaPicJPG.h"
#include "platform/gdi/CDC.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

bool DrawBlueSquare(CWnd*, CDC* dc, int width, int height, void*) {
    CBrush brush(RGB(0, 0, 255));
    RECT r{width / 4, height / 4, width * 3 / 4, height * 3 / 4};
    dc->FillRect(&r, &brush);
    return true;
}

// A small user-chosen picture for the thumbnail.
CaaPic* MakePicture() {
    PictureRenderer renderer;
    CaaPicJPG* made = nullptr;
    if (!renderer.Render(made, 40, 30, &DrawBlueSquare, nullptr, nullptr))
        return nullptr;
    return made;
}

// A media item of a class nobody registered: the archive has no name to store it by.
class UnregisteredMedia : public CaaMedia {};

// A registered item whose data throws what the standard library throws.
class ThrowingMedia : public CaaMedia {
public:
    void Serialize(CxxArchive&) override { throw std::length_error("too long"); }
    static void Register() { static CxxDynamicCreator<ThrowingMedia> creator("ThrowingMedia", 1, 1); }
};

class DocumentFile : public AppTest {
protected:
    // The engine document's record of a new document as it stands in a file after the
    // given thumbnail (none for the schemas without one): its references to the document
    // count the classes and objects before it.
    Bytes EngineRecord(CaaThumb* thumbnail) {
        CVexloraDoc source;
        source.m_bAutoDelete = FALSE;
        EXPECT_TRUE(source.OnNewDocument());
        source.GetEngineDoc().AddColumn(CjeSOBKind::Variable);
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.SerializeClass(CVexloraDoc::Creator());
        if (thumbnail)
            thumbnail->Serialize(ar);
        ArchiveRegisterObject(ar, &source);
        const std::size_t start = ar.GetSize();
        source.GetEngineDoc().Serialize(ar);
        return Bytes(ar.GetData() + start, ar.GetData() + ar.GetSize());
    }
    Bytes EngineRecord(bool afterThumbnail) {
        CaaThumb empty;
        return EngineRecord(afterThumbnail ? &empty : nullptr);
    }
    Bytes LayoutRecord(CaaWins& layout) { return Stored(layout); }
    // A default layout with one window record of each data kind, on a screen of 800 x 600.
    CaaWins SampleLayout(int windows) {
        CaaWins layout;
        layout.m_workWidth = 800;
        layout.m_workHeight = 600;
        const WindowKind kinds[] = {WindowKind::MainFrame, WindowKind::MdiClient, WindowKind::Graph,
                                    WindowKind::Table,     WindowKind::Model,     WindowKind::Chart,
                                    WindowKind::Notes,     WindowKind::Movie};
        for (int i = 0; i < windows; ++i) {
            CaaWin win;
            win.m_kind = kinds[i % 8];
            win.m_placed = true;
            win.m_visible = true;
            win.m_rectWindow = RECT{10, 10, 200, 150};
            win.m_rectClient = RECT{12, 30, 198, 148};
            layout.m_wins.push_back(win);
        }
        return layout;
    }
    Bytes DocumentHeader(std::uint16_t schema) { return ClassHeader(schema, "CVexloraDoc"); }
    Bytes EmptyThumbnail(std::uint8_t userSet = 0) {
        Bytes b = ClassHeader(2, "CaaThumb");
        b.push_back(userSet);
        Put32(b, 0);
        return b;
    }
    // Opens the bytes as a document file through the main template.
    CVexloraDoc* Open(const Bytes& bytes, const std::string& name = "doc.jsm") {
        WriteBytes(dir.file(name), bytes);
        return dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(File(name).c_str()));
    }
};

TEST_F(DocumentFile, ANewDocumentIsStoredAsHeaderThumbnailEngineAndLayout) {
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(File("new.jsm").c_str()));
    const Bytes bytes = ReadBytes(dir.file("new.jsm"));

    Bytes head = DocumentHeader(4);
    Append(head, EmptyThumbnail());
    Append(head, ClassHeader(14, "CjeDoc"));
    ASSERT_TRUE(HasAt(bytes, 0, head)) << "no main window: no thumbnail picture; " << Hex(bytes);

    const std::size_t layoutAt = Find(bytes, ClassHeader(3, "CaaWins"));
    ASSERT_NE(layoutAt, std::string::npos);
    const Bytes layout = LayoutRecord(doc.m_currentLayout);
    EXPECT_EQ(bytes.size(), layoutAt + layout.size()) << "nothing follows the layout";
    EXPECT_TRUE(HasAt(bytes, layoutAt, layout));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentFile, StoreLoadStoreGivesTheSameBytesAndKeepsAChosenThumbnail) {
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.GetEngineDoc().AddColumn(CjeSOBKind::Variable);
    doc.m_thumb.SetPicture(MakePicture());
    ASSERT_NE(doc.m_thumb.m_picture, nullptr);
    doc.m_thumb.m_userSet = true;
    ASSERT_TRUE(doc.OnSaveDocument(File("a.jsm").c_str()));

    CVexloraDoc again;
    again.m_bAutoDelete = FALSE;
    ASSERT_TRUE(again.OnOpenDocument(File("a.jsm").c_str()));
    EXPECT_FALSE(again.ContentNotRead);
    ASSERT_NE(again.m_thumb.m_picture, nullptr);
    EXPECT_TRUE(again.m_thumb.m_userSet);
    ASSERT_TRUE(again.OnSaveDocument(File("b.jsm").c_str()));
    EXPECT_EQ(ReadBytes(dir.file("a.jsm")), ReadBytes(dir.file("b.jsm")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentFile, AnObjectThatCannotBeStoredFailsTheSaveWhichSaysSoAndKeepsTheOldFile) {
    ThrowingMedia::Register();
    const struct {
        const char* name;
        std::function<CaaMedia*()> make;
    } cases[] = {
        {"a class nobody registered", [] { return new UnregisteredMedia; }},
        {"data that throw", [] { return new ThrowingMedia; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVexloraDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(File("kept.jsm").c_str()));
        const Bytes saved = ReadBytes(dir.file("kept.jsm"));

        doc.GetEngineDoc().GetMedia().m_list.push_back(c.make());
        doc.SetModifiedFlag(TRUE);
        messages.clear();
        EXPECT_FALSE(doc.OnSaveDocument(File("kept.jsm").c_str()));
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ReadBytes(dir.file("kept.jsm")), saved);
        doc.GetEngineDoc().GetMedia().Empty();
    }
}

TEST_F(DocumentFile, HandWrittenFilesOfEverySchemaOpen) {
    MakeMainFrame();
    const Bytes withThumbnail = EngineRecord(true);
    const Bytes withoutThumbnail = EngineRecord(false);
    struct Case {
        const char* what;
        std::uint16_t schema;
        bool thumbnail;
        Bytes junk;
        int windows;       // layout records; -1 writes no layout
        bool expectLoaded; // the stored layout (not the default one) comes back
    };
    const Case cases[] = {
        {"schema 4", 4, true, {}, 8, true},
        {"schema 4 with junk before the layout", 4, true, {1, 2, 3, 'C', 'a', 'a', 0, 9}, 8, true},
        {"schema 3", 3, true, {}, 8, true},
        {"schema 2 with 7 window records", 2, false, {}, 7, true},
        {"schema 2 with 6 window records", 2, false, {}, 6, false},
        {"schema 1 holding a layout", 1, false, {}, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = DocumentHeader(c.schema);
        if (c.thumbnail)
            Append(file, EmptyThumbnail());
        Append(file, c.thumbnail ? withThumbnail : withoutThumbnail);
        Append(file, c.junk);
        CaaWins layout = SampleLayout(c.windows);
        if (c.schema == 2) {
            // A layout of that generation has four bar records.
            layout.m_bars.resize(4);
        }
        Append(file, LayoutRecord(layout));
        CVexloraDoc* doc = Open(file);
        ASSERT_NE(doc, nullptr) << (messages.empty() ? std::string() : Utf16ToUtf8(messages.back()));
        EXPECT_FALSE(doc->ContentNotRead);
        EXPECT_EQ(doc->m_loadedLayout.m_wins.size(), c.expectLoaded ? std::size_t(c.windows) : 0u);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(app.CloseAllDocuments(false));
    }
}

TEST_F(DocumentFile, DamagedFilesAreRefusedWithAMessageAndOpenNothing) {
    MakeMainFrame();
    const Bytes engine = EngineRecord(true);
    CaaWins sample = SampleLayout(8);
    const Bytes layout = LayoutRecord(sample);
    auto file = [&](Bytes header, std::size_t engineBytes) {
        Append(header, EmptyThumbnail());
        header.insert(header.end(), engine.begin(), engine.begin() + std::min(engineBytes, engine.size()));
        if (engineBytes >= engine.size())
            Append(header, layout);
        return header;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"schema 0", file(DocumentHeader(0), engine.size())},
        {"schema 5", file(DocumentHeader(5), engine.size())},
        {"unknown class", file(ClassHeader(4, "CVexloraDox"), engine.size())},
        {"cut inside the engine record", file(DocumentHeader(4), engine.size() / 2)},
        {"no layout after the engine record", file(DocumentHeader(4), engine.size() - 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.bytes;
        if (std::string(c.what) == "no layout after the engine record")
            bytes.resize(bytes.size() - layout.size());
        messages.clear();
        EXPECT_EQ(Open(bytes), nullptr);
        EXPECT_EQ(messages.size(), 1u) << "one clear message";
        EXPECT_EQ(GetCurrentDocument(), nullptr);
    }
}

// A document whose read fails after a variable met its formula first (the file holds the
// formula inside the variable's record, and ends before the master list names it): the
// open refuses it with one message, and the half-read document it resets holds nothing
// freed. Made from a saved document by the program's own writer, cut short; the document
// fuzzer replays the same file under the sanitizers.
TEST_F(DocumentFile, ADocumentCutAfterAVariableMetItsFormulaIsRefusedCleanly) {
    const Bytes bytes = ReadBytes(std::string(UPEX_SOURCE_DIR) +
                                  "/tests/fuzz/reproducers/document_fuzzer/variable-formula-met-first-cut");
    const int live = CjeSOB::LiveCount();
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    WriteBytes(dir.file("cut.jsm"), bytes);
    EXPECT_FALSE(doc.OnOpenDocument(File("cut.jsm").c_str()));
    EXPECT_EQ(messages.size(), 1u) << "one clear message";
    EXPECT_EQ(doc.GetEngineDoc().GetSys()->GetAll().Count(), 0);
    EXPECT_EQ(CjeSOB::LiveCount(), live);
}

TEST_F(DocumentFile, AFileThatEndsRightAfterTheLayoutLoads) {
    Bytes file = DocumentHeader(4);
    Append(file, EmptyThumbnail());
    Append(file, EngineRecord(true));
    CaaWins layout = SampleLayout(8);
    Append(file, LayoutRecord(layout));
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    WriteBytes(dir.file("end.jsm"), file);
    EXPECT_TRUE(doc.OnOpenDocument(File("end.jsm").c_str()))
        << (messages.empty() ? "" : Utf16ToUtf8(messages[0]));
    EXPECT_EQ(doc.m_loadedLayout.m_wins.size(), 8u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentFile, TheChoosersThumbnailComesFromSchemaFourOnly) {
    // Schema 3 holds a thumbnail the chooser does not show, yet opening the file reads it.
    CaaThumb thumb;
    thumb.SetPicture(MakePicture());
    thumb.m_userSet = true;
    const Bytes picture = Stored(thumb);
    const Bytes engine = EngineRecord(&thumb);
    CaaWins sample = SampleLayout(8);
    const Bytes layout = LayoutRecord(sample);
    for (std::uint16_t schema : {3, 4}) {
        SCOPED_TRACE(schema);
        Bytes file = DocumentHeader(schema);
        Append(file, picture);
        Append(file, engine);
        Append(file, layout);
        const std::string name = "thumb" + std::to_string(schema) + ".jsm";
        WriteBytes(dir.file(name), file);
        CaaPic* shown = nullptr;
        EXPECT_TRUE(CVexloraDoc::ReadThumbnailFromFile(File(name), shown, false));
        EXPECT_EQ(shown != nullptr, schema == 4);
        delete shown;

        CVexloraDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnOpenDocument(File(name).c_str()));
        EXPECT_NE(doc.m_thumb.m_picture, nullptr);
    }
    // A damaged head, an empty file and a missing one give no thumbnail and raise nothing.
    Bytes damaged = DocumentHeader(4);
    Append(damaged, ClassHeader(2, "CaaThumb"));
    damaged.push_back(1);
    Put32(damaged, 0x2E4A5047);
    damaged.push_back(7);
    WriteBytes(dir.file("damaged.jsm"), damaged);
    WriteBytes(dir.file("empty.jsm"), {});
    for (const char* name : {"damaged.jsm", "empty.jsm", "missing.jsm"}) {
        SCOPED_TRACE(name);
        CaaPic* shown = nullptr;
        EXPECT_FALSE(CVexloraDoc::ReadThumbnailFromFile(File(name), shown, false));
        EXPECT_EQ(shown, nullptr);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentFile, AnUnchosenThumbnailIsAFreshPictureOfTheMainWindowAtEverySave) {
    MakeMainFrame();
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    // A picture the user did not choose is no reason to keep it.
    doc.m_thumb.SetPicture(MakePicture());
    const Bytes unchosen = Stored(doc.m_thumb);
    for (const char* name : {"one.jsm", "two.jsm"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(doc.OnSaveDocument(File(name).c_str()));
        ASSERT_NE(doc.m_thumb.m_picture, nullptr);
        EXPECT_FALSE(doc.m_thumb.m_userSet);
        const Bytes bytes = ReadBytes(dir.file(name));
        Bytes thumb = ClassHeader(2, "CaaThumb");
        thumb.push_back(0);
        Put32(thumb, 0x2E4A5047); // ".JPG"
        EXPECT_TRUE(HasAt(bytes, 15, thumb)) << Hex(bytes);
        EXPECT_FALSE(HasAt(bytes, 15, unchosen));
    }
}

} // namespace

// A document stores the interface it was recorded with and keeps it across save and open.
// Files written while the program made no interface part hold the stand-in's record in its
// place; they open, and the part then holds the interface of the moment.
TEST_F(DocumentFile, ADocumentKeepsItsInterfaceAndOlderFilesOpenWithTheFacesOwn) {
    CjeInterface layer;
    CjeFace& face = layer.m_face;
    SetRecordText(face.m_spec.m_port.name, std::u16string(u"Alpha"));
    face.m_inputs.resize(2);
    {
        CVexloraDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(File("stand-in.jsm").c_str()));
    }
    const CjeDocPartCreators previous = app.m_docServices.PartCreators();
    CjeDocPartCreators parts = previous;
    InstallDriverParts(parts);
    app.m_docServices.SetPartCreators(parts);
    {
        CVexloraDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(File("with-face.jsm").c_str()));
    }
    SetRecordText(face.m_spec.m_port.name, std::u16string(u"Beta"));
    face.m_inputs.resize(1);
    // The face here has no driver to list its timespans, so each new document warned that
    // the standard list stood in; opening the files must add nothing.
    messages.clear();
    struct Case {
        const char* file;
        std::u16string port;
        std::size_t inputs;
    } cases[] = {{"with-face.jsm", u"Alpha", 2}, {"stand-in.jsm", u"Beta", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CVexloraDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnOpenDocument(File(c.file).c_str()));
        auto* part = dynamic_cast<CjeDocFacePart*>(&doc.GetEngineDoc().GetFace());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->m_face.m_spec.GetPortName(), c.port);
        EXPECT_EQ(part->m_face.m_inputs.size(), c.inputs);
        // The rest of the document read on from where the part ended.
        EXPECT_FALSE(doc.ContentNotRead);
    }
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    app.m_docServices.SetPartCreators(previous);
}
