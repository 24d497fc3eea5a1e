// The Notes window over a real engine document: page captions, turning, adding, deleting
// and locking pages, what typing does to the document, links, and the frame's width.
#include "tests/views/window/GraphViewFixture.h"

#include "engine/document/parts/CjeNotes.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/windows/WindowCapture.h"
#include "tests/common/TestSupport.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "views/window/CvNotes.h"

#include <cstdlib>

namespace {

// Catches the answer of an update handler. Both values start at -1, which no handler here is
// expected to set, so a later EXPECT_FALSE on enabled holds only if a handler really called
// Enable(FALSE).
struct NotesCommandState : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    BOOL enabled = -1;
    int checked = -1;
};

// Builds a main frame, a document and one Notes view by hand, without a document template. Tests
// drive the view through the same command and notification routes as a running program, then look
// at the caption, the editor, the stored pages and the document's modified flag.
class NotesViewTest : public testing::Test {
protected:
    NotesViewTest() {
        // Message boxes are answered here instead of being shown, which would block the test. The
        // reply is read at the time of the call, so a test can change answer halfway. The lambda
        // holds this, so the destructor has to put the previous hook back before the fixture is
        // gone.
        m_previousBox = SetMessageBoxHook([this](const MessageBoxRequest& request) {
            questions.push_back(request.text);
            return answer;
        });
        // The text goes in before the view exists, so the first update already finds it and no
        // reload is needed.
        Notes().m_pages.SetPageFromPlainText(0, u"first page");
        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400));
        app.m_pMainWnd = &main;
        view = std::make_unique<CvNotes>();
        // The view joins the document before its window is created, so that its start-up code and
        // first update can already reach the notes.
        doc.AddView(view.get());
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &main,
                     AFX_IDW_PANE_FIRST);
        view->OnInitialUpdate();
        // Cleared last, so that a flag found set later comes from the test's own steps and not
        // from the set-up.
        doc.SetModifiedFlag(FALSE);
    }
    ~NotesViewTest() override {
        app.m_pMainWnd = nullptr;
        // The child window goes first, while its document and parent still exist. Then the
        // document drops its pointer, and only after that is the view object freed. Freeing it
        // earlier would leave the document with a dangling view.
        if (view->m_hWnd)
            view->DestroyWindow();
        doc.RemoveView(view.get());
        view.reset();
        main.DestroyWindow();
        SetMessageBoxHook(m_previousBox);
    }

    // A cast to a reference throws std::bad_cast if the engine's notes are of another type, so a
    // wrong set-up fails at once.
    CjeNotes& Notes() { return dynamic_cast<CjeNotes&>(doc.engine.GetNotes()); }
    CaaNotes& Pages() { return Notes().m_pages; }
    std::u16string Caption() { return main.GetWindowText(); }
    // The handler runs inside this call, so its effects can be checked on the next line.
    void Command(UINT id) { view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    NotesCommandState State(UINT id) {
        NotesCommandState ui;
        ui.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    }
    std::u16string EditorText() { return view->Editor().GetWindowText(); }
    // Typing into the editor as a user does: at the end of the page.
    void Type(const char16_t* text) {
        // An empty selection at the end makes ReplaceSel insert instead of overwrite. The queue is
        // then emptied, so that anything posted because of the change is handled before the test
        // looks.
        const long end = view->Editor().GetTextLength();
        view->Editor().SetSel(end, end);
        view->Editor().ReplaceSel(text, TRUE);
        AfxPumpWaitingMessages();
    }

    CWinApp app{u"notes view tests"};
    GraphTestDoc doc;
    CFrameWnd main;
    std::unique_ptr<CvNotes> view;
    int answer = IDYES;
    std::vector<std::u16string> questions;

private:
    MessageBoxHook m_previousBox;
};

// Page numbers in the caption count from 1, while m_currentPage counts from 0. A single page has
// no number in the caption and can't be deleted, which keeps at least one page in the notes.
TEST_F(NotesViewTest, CaptionAndPageCommandsFollowThePagesAddedAndDeleted) {
    EXPECT_EQ(Caption(), u"Notes");
    EXPECT_EQ(EditorText(), u"first page");
    EXPECT_FALSE(State(ID_NOTES_PAGE_DELETE).enabled);
    EXPECT_FALSE(State(ID_NOTES_PAGE_PREV).enabled);
    EXPECT_FALSE(State(ID_NOTES_PAGE_NEXT).enabled);
    EXPECT_TRUE(State(ID_NOTES_PAGE_ADD).enabled);

    Command(ID_NOTES_PAGE_ADD);
    EXPECT_EQ(Caption(), u"Notes page 2 of 2");
    EXPECT_EQ(Pages().m_currentPage, 1);
    EXPECT_EQ(EditorText(), u"");
    EXPECT_TRUE(State(ID_NOTES_PAGE_DELETE).enabled);
    EXPECT_TRUE(State(ID_NOTES_PAGE_PREV).enabled);
    EXPECT_FALSE(State(ID_NOTES_PAGE_NEXT).enabled);
    EXPECT_TRUE(doc.IsModified());

    // A page added in the middle goes right after the current one.
    Command(ID_NOTES_PAGE_PREV);
    EXPECT_EQ(Caption(), u"Notes page 1 of 2");
    // With index 0 current out of two pages, the new page takes index 1 and the old second page
    // moves to index 2, hence "2 of 3".
    Command(ID_NOTES_PAGE_ADD);
    EXPECT_EQ(Caption(), u"Notes page 2 of 3");
    ASSERT_EQ(Pages().PageCount(), 3);

    // Deleting the last of three leaves the new last page current.
    Command(ID_NOTES_PAGE_NEXT);
    EXPECT_EQ(Caption(), u"Notes page 3 of 3");
    // Index 2 is deleted, two pages remain, and the current index must drop to 1 to stay in range.
    Command(ID_NOTES_PAGE_DELETE);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], u"Are you sure you want to delete this page?");
    EXPECT_EQ(Pages().PageCount(), 2);
    EXPECT_EQ(Caption(), u"Notes page 2 of 2");

    // Declining the question changes nothing.
    answer = IDNO;
    // Turning back to index 0 first also shows that a refused deletion leaves both the current
    // page and its text as they were.
    Command(ID_NOTES_PAGE_PREV);
    Command(ID_NOTES_PAGE_DELETE);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(Pages().PageCount(), 2);
    EXPECT_EQ(Pages().m_currentPage, 0);
    EXPECT_EQ(EditorText(), u"first page");
    EXPECT_EQ(Caption(), u"Notes page 1 of 2");
}

// Two flags are followed: the document's, set as soon as something is typed, and the page's, which
// stays set until the editor's text has been stored in the page. Turning the page and the
// NotesStoring hint both store it.
TEST_F(NotesViewTest, TypingMarksTheDocumentAndTurningThePageStoresIt) {
    Command(ID_NOTES_PAGE_ADD);
    Command(ID_NOTES_PAGE_PREV);
    // Adding a page has already marked the document, so the flag is cleared to let the typing
    // below set it again.
    doc.SetModifiedFlag(FALSE);
    EXPECT_FALSE(view->IsPageModified());
    Type(u", more");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(view->IsPageModified());
    Command(ID_NOTES_PAGE_NEXT);
    EXPECT_FALSE(view->IsPageModified());
    EXPECT_EQ(EditorText(), u"");
    // The page reads back as it was typed.
    Command(ID_NOTES_PAGE_PREV);
    EXPECT_EQ(EditorText(), u"first page, more");
    EXPECT_TRUE(Pages().m_hasText);

    // Showing a page is no change of the document.
    doc.SetModifiedFlag(FALSE);
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(view->IsPageModified());

    // The document asks for the page before it stores the notes.
    Type(u"!");
    view->OnUpdate(nullptr, static_cast<LPARAM>(CjeHint::NotesStoring), nullptr);
    EXPECT_FALSE(view->IsPageModified());
    // Showing the page afresh proves that the "!" reached the stored page and was not merely still
    // in the editor.
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(EditorText(), u"first page, more!");
}

TEST_F(NotesViewTest, LockingMakesTheEditorReadOnlyAndGreysTheEditingCommands) {
    // Cut and Copy depend on a selection, so one is made before each round of checks. After
    // locking, Cut can then be grey only because of the lock, while Copy stays available.
    view->Editor().SetSel(0, 5);
    EXPECT_TRUE(State(ID_EDIT_CUT).enabled);
    EXPECT_TRUE(State(ID_TEXT_FONT).enabled);
    EXPECT_TRUE(State(ID_TEXT_ALIGN_CENTRE).enabled);
    EXPECT_FALSE(view->Editor().GetStyle() & ES_READONLY);

    Command(ID_VIEW_LOCK_ON);
    EXPECT_TRUE(Notes().m_locked);
    EXPECT_TRUE(view->Editor().GetStyle() & ES_READONLY);
    view->Editor().SetSel(0, 5);
    EXPECT_FALSE(State(ID_EDIT_CUT).enabled);
    EXPECT_TRUE(State(ID_EDIT_COPY).enabled);
    EXPECT_FALSE(State(ID_TEXT_FONT).enabled);
    for (UINT id : {ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_CENTRE, ID_TEXT_ALIGN_RIGHT})
        EXPECT_FALSE(State(id).enabled) << id;
    EXPECT_GT(doc.mainLayouts, 0) << "the tool bar follows the lock";

    // Either lock command toggles it back.
    Command(ID_VIEW_LOCK_OFF);
    EXPECT_FALSE(Notes().m_locked);
    EXPECT_FALSE(view->Editor().GetStyle() & ES_READONLY);
}

TEST_F(NotesViewTest, AlignmentChecksShowTheSelectionsAlignmentOrNeither) {
    // The \r is a paragraph break, so the page now has two paragraphs. Alignment belongs to a
    // whole paragraph, and a bare caret at 0 is enough to centre the first one alone.
    Type(u"\rsecond paragraph");
    view->Editor().SetSel(0, 0);
    Command(ID_TEXT_ALIGN_CENTRE);
    EXPECT_TRUE(view->IsPageModified());
    view->Editor().SetSel(0, 0);
    EXPECT_EQ(State(ID_TEXT_ALIGN_CENTRE).checked, 1);
    EXPECT_EQ(State(ID_TEXT_ALIGN_LEFT).checked, 0);
    // Over a centred and a left paragraph the check is indeterminate.
    view->Editor().SetSel(0, view->Editor().GetTextLength());
    // The check values are 0 for off, 1 for on and 2 for mixed. Both buttons must show 2 here, as
    // neither alignment holds for the entire selection.
    EXPECT_EQ(State(ID_TEXT_ALIGN_CENTRE).checked, 2);
    EXPECT_EQ(State(ID_TEXT_ALIGN_LEFT).checked, 2);
}

TEST_F(NotesViewTest, ALinkClickedHandsItsAddressToTheDocument) {
    view->Editor().SetWindowText(u"see https://example.org/notes today");
    ENLINK link{};
    link.nmhdr.hwndFrom = view->Editor().m_hWnd;
    link.nmhdr.idFrom = CvNotes::kEditId;
    link.nmhdr.code = EN_LINK;
    // The range is counted in characters with the end excluded: "see " takes 0 to 3 and the
    // address has 25 characters, so it runs from 4 up to 29. Changing the sentence means changing
    // these numbers.
    link.chrg = {4, 29};
    // Only the click's release opens it.
    link.msg = WM_LBUTTONDOWN;
    view->SendMessage(WM_NOTIFY, CvNotes::kEditId, reinterpret_cast<LPARAM>(&link));
    EXPECT_TRUE(doc.links.empty());
    link.msg = WM_LBUTTONUP;
    view->SendMessage(WM_NOTIFY, CvNotes::kEditId, reinterpret_cast<LPARAM>(&link));
    ASSERT_EQ(doc.links.size(), 1u);
    EXPECT_EQ(doc.links[0], u"https://example.org/notes");
}

// The Notes window as a user sees it: a title in bold red centred over a paragraph with a
// bold and a blue run, unlocked and locked. With UPEX_SCREENSHOT_DIR set each picture is
// written there as a PNG for a person to look at.
TEST_F(NotesViewTest, ScreenshotOfAFormattedPageUnlockedAndLocked) {
    CaaRichEditCtrl& editor = view->Editor();
    editor.SetWindowText(
        u"Pendulum run\rThe swing dies away within thirty seconds; the force sensor was zeroed first.");
    // The mask names both bold and colour, so both are set each time: effects of 0 actively turn
    // bold off. The end position is excluded, as in 0 to 12 for the twelve letters of the title,
    // and the paragraph break counts as one character, which puts "swing" at 17 to 22.
    auto format = [&](long from, long to, DWORD effects, COLORREF colour) {
        CHARFORMAT2 cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_BOLD | CFM_COLOR;
        cf.dwEffects = effects;
        cf.crTextColor = colour;
        editor.SetSel(from, to);
        editor.SetSelectionCharFormat(cf);
    };
    format(0, 12, CFE_BOLD, RGB(200, 0, 0));
    format(17, 22, CFE_BOLD, RGB(0, 0, 0));
    format(40, 54, 0, RGB(0, 0, 220));
    editor.SetSel(0, 0);
    view->OnCmdMsg(ID_TEXT_ALIGN_CENTRE, CN_COMMAND, nullptr, nullptr);
    editor.SetSel(0, 0);
    view->StorePage();
    CRect client;
    view->GetClientRect(&client);
    // Pending painting is finished before the capture, and only the client area is taken, so pixel
    // positions match the client rectangle. The returned bits are the captured ones; only the copy
    // for the PNG is altered.
    auto take = [&](const char* name) {
        view->UpdateWindow();
        editor.UpdateWindow();
        AfxPumpWaitingMessages();
        GraphSurface surface(client.Width(), client.Height());
        PrintWindow(view->m_hWnd, surface.dc.GetSafeHdc(), PW_CLIENTONLY);
        const std::vector<std::uint32_t> bits = surface.Bits();
        if (const char* dir = std::getenv("UPEX_SCREENSHOT_DIR")) {
            DibPixels image;
            image.width = client.Width();
            image.height = client.Height();
            image.pixels = bits;
            // GDI drawing generally leaves the alpha byte at zero, which a PNG viewer would show
            // as transparent, so each pixel is made opaque.
            for (auto& p : image.pixels)
                p |= 0xFF000000u;
            std::vector<unsigned char> png;
            EXPECT_TRUE(ImageCodecEncodePng(image, png));
            WriteBytes(std::string(dir) + "/notes-window-" + name + ".png", png);
        }
        return bits;
    };
    // The red title stands centred: its ink starts well off the left edge.
    auto redStart = [&](const std::vector<std::uint32_t>& bits) {
        // The client width serves as "no red found", which the first check on the result rules
        // out. Only the top third is searched, where the title stands. The limits accept the
        // title's full red, 200, 0, 0, but not an edge pixel half blended with white, about 227,
        // 127, 127.
        int first = client.Width();
        for (int y = 0; y < client.Height() / 3; ++y)
            for (int x = 0; x < client.Width(); ++x) {
                const std::uint32_t p = bits[static_cast<std::size_t>(y) * client.Width() + x];
                if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80)
                    first = std::min(first, x);
            }
        return first;
    };
    const auto unlocked = take("unlocked");
    const int start = redStart(unlocked);
    EXPECT_LT(start, client.Width()) << "the title is drawn in red";
    EXPECT_GT(start, client.Width() / 4) << "the title is centred";
    view->OnCmdMsg(ID_VIEW_LOCK_ON, CN_COMMAND, nullptr, nullptr);
    const auto locked = take("locked");
    EXPECT_EQ(redStart(locked), start) << "the locked page shows the same";
}

// For a client width of 1000 the limits are 200 to 300 with the flag set and 100 to 400 without
// it; a width of 0 gives 0 for both. Starting from -1 shows that both results are written even
// then. The inset grows with the resolution from 2 pixels at 96 dpi: 2 * 144 / 96 = 3.
TEST(NotesFrameWidth, LimitsAndInsetFollowTheClientAreaAndResolution) {
    struct Case {
        int client;
        bool own;
        int minimum, maximum;
    };
    for (const Case& c : {Case{1000, true, 200, 300}, Case{1000, false, 100, 400}, Case{0, true, 0, 0}}) {
        int minimum = -1, maximum = -1;
        CvNotes::FrameWidthLimits(c.client, c.own, minimum, maximum);
        EXPECT_EQ(minimum, c.minimum) << c.client << " " << c.own;
        EXPECT_EQ(maximum, c.maximum) << c.client << " " << c.own;
    }
    EXPECT_EQ(CvNotes::InsetForDpi(96), 2);
    EXPECT_EQ(CvNotes::InsetForDpi(144), 3);
    EXPECT_EQ(CvNotes::InsetForDpi(192), 4);
}

} // namespace

// A page as a document brings it, with a picture between two paragraphs: the window shows
// the picture where the text leaves room for it. With UPEX_SCREENSHOT_DIR set the picture is
// written there as a PNG for a person to look at.
TEST_F(NotesViewTest, ScreenshotOfAPageWithAPicture) {
    // A green picture of 24 x 16 pixels, shown 96 x 64 pixels large (1440 x 960 twips).
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}"
        "\\pard\\qc\\b\\cf1 Light gate run\\b0\\cf0\\par\\pard\\qc{\\pict\\pngblip\\picw24\\pich16"
        "\\picwgoal1440\\pichgoal960 "
        "89504e470d0a1a0a0000000d4948445200000018000000100802000000834628c20000001949444154789c63"
        "6058c0401d346ad0a841a3068d1a44190200a49df001132d1ba50000000049454e44ae426082}\\par"
        "\\pard The trolley passed both gates.\\par}";
    // The fixture's page is removed so that the new one is the only page, at index 0. The pages
    // are changed directly here, without a command, so the current index is set by hand and
    // ShowPage must follow to bring the text into the editor.
    Pages().DeleteAll();
    CaaNotesPage* page = Pages().GetPage(Pages().AddPage());
    ASSERT_NE(page, nullptr);
    page->Write(rtf.data(), static_cast<UINT>(rtf.size()));
    Pages().m_currentPage = 0;
    view->ShowPage();
    CRect client;
    view->GetClientRect(&client);
    view->UpdateWindow();
    view->Editor().UpdateWindow();
    AfxPumpWaitingMessages();
    GraphSurface surface(client.Width(), client.Height());
    PrintWindow(view->m_hWnd, surface.dc.GetSafeHdc(), PW_CLIENTONLY);
    const std::vector<std::uint32_t> bits = surface.Bits();
    if (const char* dir = std::getenv("UPEX_SCREENSHOT_DIR")) {
        DibPixels image;
        image.width = client.Width();
        image.height = client.Height();
        image.pixels = bits;
        for (auto& p : image.pixels)
            p |= 0xFF000000u;
        std::vector<unsigned char> png;
        EXPECT_TRUE(ImageCodecEncodePng(image, png));
        WriteBytes(std::string(dir) + "/notes-window-picture.png", png);
    }
    // Drawn at its raw 24 x 16 the picture would give only 384 green pixels, far below the 3072
    // asked for, so the count also proves the scaling. Centred in a client area 400 pixels wide,
    // it would start near (400 - 96) / 2 = 152, beyond the quarter mark at 100.
    int green = 0;
    int firstX = client.Width();
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            const std::uint32_t p = bits[static_cast<std::size_t>(y) * client.Width() + x];
            if (((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) > 120 && (p & 0xFF) < 60) {
                ++green;
                firstX = std::min(firstX, x);
            }
        }
    // Most of the 96 x 64 pixels, centred like its paragraph.
    EXPECT_GT(green, 96 * 64 / 2) << "the picture is drawn at its stored size";
    EXPECT_GT(firstX, client.Width() / 4) << "the picture stands centred";
}
