// Document templates: a document kind opened new or from a file in its child frame and
// view, titles, the command route on to the template, stored and read back through the
// archive, a damaged file refused, and closing taking the windows along.
#include "platform/qt/WindowTestSupport.h"

#include "platform/system/CArchive.h"
#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/docview/CView.h"
#include "platform/base/Exceptions.h"
#include "platform/windows/MessageBox.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <fstream>

namespace {

// Number of CountedView objects alive: the constructor adds one, the destructor takes one off. It
// is shared by the whole test program and not reset between tests, so a test that left a view open
// would upset the exact counts expected in later ones.
int g_views = 0;

class NumberDoc : public CDocument {
public:
    // One function serves both directions. The value travels as the four bytes it has in memory,
    // with no version or length before it, so a shorter file is recognised by the read count
    // alone.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.Write(&m_value, 4);
        } else if (ar.Read(&m_value, 4) != 4) {
            // Thrown rather than returned, since Serialize has no result. A two-byte file gets
            // here, and OpenDocumentFile is then expected to give a null pointer and show one
            // message box.
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
    }
    // Puts the value back to that of a fresh document, so a number found after opening a file must
    // have come from that file.
    void DeleteContents() override { m_value = 0; }
    int m_value = 0;
};

class CountedView : public CView {
public:
    CountedView() { ++g_views; }
    ~CountedView() override { --g_views; }
    void OnInitialUpdate() override { m_initial = true; }
    // Stays false until OnInitialUpdate has run, which tells a view that was merely constructed
    // from one that was also given its initial update.
    bool m_initial = false;
};

// A template with one command of its own, which counts its calls. A test can so see whether a
// command sent to the main window gets as far as the template of the active document.
class TemplateCommands : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    static const CCommandMap& ClassCommandMap() {
        // Built once, on the first call, by the lambda called on the spot. Being static, it
        // outlives every template that hands out a reference to it. It is constructed with the
        // address of CCmdTarget's map, to which the one entry is added.
        static const CCommandMap map = [] {
            CCommandMap m(&CCmdTarget::ClassCommandMap());
            m.On(34001, &TemplateCommands::OnTemplateCommand);
            return m;
        }();
        return map;
    }
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    void OnTemplateCommand() { ++m_commands; }
    int m_commands = 0;
};

// Gives each test an application, a shown main window and a message box hook. Boxes are counted in
// boxes and answered with answer, so no test waits for a user.
struct DocTemplates : testing::Test {
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a main window.
        // FWS_ADDTOTITLE is what makes the caption take up the document's name, as in "Main -
        // Untitled1".
        ASSERT_TRUE(
            main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 800, 600)));
        app.m_pMainWnd = &main;
        main.ShowWindow(SW_SHOW);
        // The hook reads answer when a box comes up, not when it is installed, so a test can
        // change the reply between two closes.
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest&) {
            ++boxes;
            return answer;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it must be put back before the fixture is
        // destroyed. Otherwise a later message box would write to a dead object.
        SetMessageBoxHook(previousHook);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    CWinApp app;
    CMDIFrameWnd main;
    MessageBoxHook previousHook;
    int boxes = 0;
    int answer = IDOK;
};

TEST_F(DocTemplates, NewAndOpenedDocumentsGetTheirFrameAndViewAndCloseWithThem) {
    TemplateCommands tmpl(64990, AfxRuntimeClassOf<NumberDoc>("NumberDoc"),
                          AfxRuntimeClassOf<CMDIChildWnd>("CMDIChildWnd"),
                          AfxRuntimeClassOf<CountedView>("CountedView"));
    // A null path asks for a new, untitled document; a path asks for that file to be read.
    auto* first = dynamic_cast<NumberDoc*>(tmpl.OpenDocumentFile(nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDocTemplate(), &tmpl);
    EXPECT_EQ(first->GetTitle(), u"Untitled1");
    ASSERT_EQ(first->GetViews().size(), 1u);
    EXPECT_TRUE(static_cast<CountedView*>(first->GetViews()[0])->m_initial);
    // Activation may need some turns of the event loop. The result of the wait is not looked at;
    // the expectation after it repeats the condition, so running out of time shows up as a
    // failure.
    RunUntil([&] { return main.GetActiveDocument() == first; }, 2000);
    EXPECT_EQ(main.GetActiveDocument(), first);
    EXPECT_EQ(main.GetWindowText(), u"Main - Untitled1");
    EXPECT_EQ(first->GetViews()[0]->GetParentFrame()->GetWindowText(), u"Untitled1");
    main.SendMessage(WM_COMMAND, 34001);
    EXPECT_EQ(tmpl.m_commands, 1) << "the route goes view, document, template";

    TempDir dir;
    const std::u16string path = Utf8ToUtf16(dir.file("number.dat"));
    first->m_value = 4711;
    ASSERT_TRUE(first->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(first->IsModified());

    // A new NumberDoc holds 0, so 4711 in this second object shows that the value went through the
    // file. The first document stays open beside it.
    auto* second = dynamic_cast<NumberDoc*>(tmpl.OpenDocumentFile(path.c_str()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_value, 4711);
    EXPECT_EQ(second->GetTitle(), u"number.dat");
    EXPECT_EQ(tmpl.GetDocuments().size(), 2u);
    EXPECT_EQ(g_views, 2);
    EXPECT_EQ(main.GetMDIChildren().size(), 2u);
    RunUntil([&] { return main.GetWindowText() == u"Main - number.dat"; }, 2000);
    EXPECT_EQ(main.GetWindowText(), u"Main - number.dat") << "the active document's title";

    tmpl.CloseAllDocuments(FALSE);
    EXPECT_TRUE(tmpl.GetDocuments().empty());
    EXPECT_EQ(g_views, 0) << "frames and views went with their documents";
    EXPECT_TRUE(main.GetMDIChildren().empty());
    // The first document's value was changed without SetModifiedFlag, so closing has nothing to
    // ask about.
    EXPECT_EQ(boxes, 0);
}

TEST_F(DocTemplates, ARenamedDocumentIsNamedAtOnceInItsFrameAndTheMainCaption) {
    TemplateCommands tmpl(64990, AfxRuntimeClassOf<NumberDoc>("NumberDoc"),
                          AfxRuntimeClassOf<CMDIChildWnd>("CMDIChildWnd"),
                          AfxRuntimeClassOf<CountedView>("CountedView"));
    auto* doc = dynamic_cast<NumberDoc*>(tmpl.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    RunUntil([&] { return main.GetActiveDocument() == doc; }, 2000);
    ASSERT_EQ(main.GetWindowText(), u"Main - Untitled1");
    doc->SetTitle(u"saved.dat");
    // No event loop runs between SetTitle and these checks, so the new name has to reach both
    // captions within the call itself.
    EXPECT_EQ(doc->GetViews()[0]->GetParentFrame()->GetWindowText(), u"saved.dat");
    EXPECT_EQ(main.GetWindowText(), u"Main - saved.dat");
    tmpl.CloseAllDocuments(FALSE);
}

TEST_F(DocTemplates, DamagedOrMissingFilesOpenNothingAndSavingKeepsTheOldFile) {
    TemplateCommands tmpl(64990, AfxRuntimeClassOf<NumberDoc>("NumberDoc"),
                          AfxRuntimeClassOf<CMDIChildWnd>("CMDIChildWnd"),
                          AfxRuntimeClassOf<CountedView>("CountedView"));
    TempDir dir;
    const std::string shortFile = dir.file("short.dat");
    // Two bytes where Serialize reads four. The stream is a temporary, closed at the end of this
    // statement, so the bytes are in the file before the template opens it.
    std::ofstream(shortFile, std::ios::binary) << "ab";
    EXPECT_EQ(tmpl.OpenDocumentFile(Utf8ToUtf16(shortFile).c_str()), nullptr);
    EXPECT_EQ(tmpl.OpenDocumentFile(Utf8ToUtf16(dir.file("missing.dat")).c_str()), nullptr);
    EXPECT_EQ(boxes, 2) << "each failure told";
    EXPECT_TRUE(tmpl.GetDocuments().empty());
    EXPECT_EQ(g_views, 0);
    EXPECT_TRUE(main.GetMDIChildren().empty());

    // A save into a folder that is not there fails and leaves nothing behind.
    NumberDoc doc;
    // The document lives on the stack, so the framework must not delete it.
    doc.m_bAutoDelete = FALSE;
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.OnSaveDocument(Utf8ToUtf16(dir.file("no/such/folder.dat")).c_str()));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocTemplates, ClosingTheLastFrameAsksToSaveAModifiedDocument) {
    TemplateCommands tmpl(64990, AfxRuntimeClassOf<NumberDoc>("NumberDoc"),
                          AfxRuntimeClassOf<CMDIChildWnd>("CMDIChildWnd"),
                          AfxRuntimeClassOf<CountedView>("CountedView"));
    TempDir dir;
    const std::u16string path = Utf8ToUtf16(dir.file("kept.dat"));
    auto* doc = dynamic_cast<NumberDoc*>(tmpl.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    // With a path set, answering yes can save straight away instead of first asking for a file
    // name. FALSE keeps the path out of the recent file list.
    doc->SetPathName(path.c_str(), FALSE);
    doc->m_value = 17;
    doc->SetModifiedFlag(TRUE);
    // Still valid after the cancelled close, which is why the second WM_CLOSE can use it. After
    // that close the frame is gone.
    CFrameWnd* frame = doc->GetViews()[0]->GetParentFrame();

    answer = IDCANCEL;
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(tmpl.GetDocuments().size(), 1u) << "cancel keeps the document and its window";
    EXPECT_EQ(g_views, 1);

    answer = IDYES;
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(tmpl.GetDocuments().empty());
    EXPECT_EQ(g_views, 0);
    // Read with a plain stream instead of the archive, so the check does not rest on the code that
    // wrote the file. The value starts at 0, so a missing or empty file fails the comparison with
    // 17.
    std::ifstream saved(dir.file("kept.dat"), std::ios::binary);
    int value = 0;
    saved.read(reinterpret_cast<char*>(&value), 4);
    EXPECT_EQ(value, 17) << "saved before closing";

    // The main window asks for every document; one cancel keeps everything.
    auto* first = tmpl.OpenDocumentFile(nullptr);
    auto* second = tmpl.OpenDocumentFile(nullptr);
    ASSERT_TRUE(first && second);
    // One of the two documents is modified, so closing the main window should raise one question,
    // not two.
    first->SetModifiedFlag(TRUE);
    boxes = 0;
    answer = IDCANCEL;
    app.m_pMainWnd = nullptr; // closing the main window would end the test program's loop
    main.SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(IsWindow(main.m_hWnd));
    EXPECT_EQ(tmpl.GetDocuments().size(), 2u);
    answer = IDNO;
    main.SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(main.m_hWnd));
    EXPECT_TRUE(tmpl.GetDocuments().empty());
    EXPECT_EQ(g_views, 0);
}

// Where the toolkit draws a child frame's close box: the title-bar button as its style places it.
QPoint CloseBoxOf(QMdiSubWindow* sub) {
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState() | (sub->isActiveWindow() ? QStyle::State_Active : 0);
    // The flags and state are filled in first because a style may use them to work out the height.
    // The rectangle comes last as it needs that height, and the result is a point in the
    // subwindow's own coordinates.
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    option.rect = QRect(0, 0, sub->width(), height);
    return sub->style()
        ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub)
        .center();
}

// A user's click on it: the pointer comes to the box first, which the toolkit needs to know
// which of its title-bar buttons is pressed.
void ClickCloseBox(QMdiSubWindow* sub) {
    const QPoint at = CloseBoxOf(sub);
    QTest::mouseMove(sub, at);
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, at);
}

// The close box is the user's WM_CLOSE: it goes through the frame's close (asking to save the
// document of its last frame), not merely activating the frame.
TEST_F(DocTemplates, AChildFramesCloseBoxClosesItThroughTheFramesClose) {
    TemplateCommands tmpl(64990, AfxRuntimeClassOf<NumberDoc>("NumberDoc"),
                          AfxRuntimeClassOf<CMDIChildWnd>("CMDIChildWnd"),
                          AfxRuntimeClassOf<CountedView>("CountedView"));
    auto* doc = dynamic_cast<NumberDoc*>(tmpl.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    CFrameWnd* frame = doc->GetViews()[0]->GetParentFrame();
    auto* sub = qobject_cast<QMdiSubWindow*>(winqt::WidgetOf(frame->m_hWnd));
    ASSERT_NE(sub, nullptr);
    // The click goes to a place on the screen widget, so the frame has to be visible and active
    // before its close box is worked out.
    RunUntil([&] { return sub->isVisible() && main.MDIGetActive() == frame; }, 2000);
    doc->SetModifiedFlag(TRUE);

    answer = IDCANCEL;
    ClickCloseBox(sub);
    RunUntil([&] { return boxes > 0; }, 2000);
    EXPECT_EQ(boxes, 1) << "the save question of the document's last frame";
    ASSERT_EQ(tmpl.GetDocuments().size(), 1u) << "cancel keeps the document and its window";

    answer = IDNO;
    ClickCloseBox(sub);
    // The wait looks at the template's list and not at doc or sub, which may already be deleted
    // when the condition is tested.
    RunUntil([&] { return tmpl.GetDocuments().empty(); }, 2000);
    EXPECT_TRUE(tmpl.GetDocuments().empty());
    EXPECT_EQ(g_views, 0);
    EXPECT_TRUE(main.GetMDIChildren().empty());
}

// A frame that keeps its own title, as the data windows do.
class OwnTitleFrame : public CMDIChildWnd {
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        // Cleared before the base class sees the structure, so the window is created without the
        // style that adds the document's name.
        cs.style &= ~FWS_ADDTOTITLE;
        return CMDIChildWnd::PreCreateWindow(cs);
    }
};

struct NamedTemplate : TemplateCommands {
    NamedTemplate(CRuntimeClass* frameClass, const char16_t* strings)
        : TemplateCommands(64990, AfxRuntimeClassOf<NumberDoc>("NumberDoc"), frameClass,
                           AfxRuntimeClassOf<CountedView>("CountedView")) {
        // Set after the base constructor has run, so it replaces whatever text that left. Parts
        // are divided by line breaks: the window title first, then the document name.
        m_strDocStrings = strings;
    }
};

// Reads the title from the Qt widget, not from GetWindowText, so it checks what is on the title
// bar. A frame without a widget gives an empty string.
std::u16string ShownTitle(CWnd* frame) {
    QWidget* w = winqt::WidgetOf(frame->m_hWnd);
    return w ? w->windowTitle().toStdU16String() : u"";
}

// What the user reads on the title bars: a frame that adds the document's name shows it, one
// that keeps its own shows its template's window title, and both the main window and the
// frames follow a new document name at once.
TEST_F(DocTemplates, TitleBarsShowTheDocumentsNameAndFollowItAtOnce) {
    // The empty first part leaves this kind without a window title; the second part, "Number",
    // gives the new document its name, "Number1".
    NamedTemplate plain(AfxRuntimeClassOf<CMDIChildWnd>("CMDIChildWnd"), u"\nNumber\n");
    NamedTemplate kind(AfxRuntimeClassOf<OwnTitleFrame>("OwnTitleFrame"), u"Numbers\nNumber\n");
    auto* doc = dynamic_cast<NumberDoc*>(plain.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), u"Number1");
    CFrameWnd* own = doc->GetViews()[0]->GetParentFrame();
    EXPECT_EQ(ShownTitle(own), u"Number1");

    // A second window on the same document, made by another template. The document still belongs
    // to plain, so plain is the one told to close at the end.
    CFrameWnd* window = kind.CreateNewFrame(doc, nullptr);
    ASSERT_NE(window, nullptr);
    kind.InitialUpdateFrame(window, doc, TRUE);
    EXPECT_EQ(ShownTitle(window), u"Numbers") << "the window kind, without the document's name";
    EXPECT_EQ(main.GetWindowText(), u"Main - Number1");

    doc->SetTitle(u"saved.dat");
    EXPECT_EQ(main.GetWindowText(), u"Main - saved.dat") << "no other window needs activating first";
    EXPECT_EQ(ShownTitle(&main), u"Main - saved.dat");
    EXPECT_EQ(ShownTitle(own), u"saved.dat");
    EXPECT_EQ(ShownTitle(window), u"Numbers");
    plain.CloseAllDocuments(FALSE);
}

TEST(DocTemplateStrings, PartsOfTheTemplateTextByIndex) {
    struct Named : CMultiDocTemplate {
        Named() : CMultiDocTemplate(64990, nullptr, nullptr, nullptr) {
            // Five parts, counted from 0: an empty window title, "Graph", "Graph window", the
            // filter name and ".jsm". The file type id would be the sixth, so asking for it
            // returns FALSE.
            m_strDocStrings = u"\nGraph\nGraph window\nData files (*.jsm)\n.jsm";
        }
    } named;
    std::u16string s;
    EXPECT_TRUE(named.GetDocString(s, CDocTemplate::docName));
    EXPECT_EQ(s, u"Graph");
    EXPECT_TRUE(named.GetDocString(s, CDocTemplate::filterExt));
    EXPECT_EQ(s, u".jsm");
    // An empty part is still a part, so the call succeeds. The string holds ".jsm" from the call
    // before, so finding it empty shows that it was overwritten.
    EXPECT_TRUE(named.GetDocString(s, CDocTemplate::windowTitle));
    EXPECT_EQ(s, u"");
    EXPECT_FALSE(named.GetDocString(s, CDocTemplate::regFileTypeId));
    EXPECT_EQ(named.CreateNewDocument(), nullptr) << "no document class";
}

} // namespace
