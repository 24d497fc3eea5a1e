// The document's commands that belong to its views: the Notes page keys go to the Notes
// view, a model object's box goes to the Model view, and the thumbnail command runs the
// thumbnail dialog. The views are stand-ins that note what reached them; the dialog's
// answers are scripted.
#include "app/CcfBase.h"
#include "engine/document/parts/CjeNotes.h"
#include "media/CaaPic.h"
#include "platform/system/DesktopOpener.h"
#include "platform/windows/CWinApp.h"
#include "tests/app/CommandTestSupport.h"
#include "views/window/CvModelViewInput.h"

#include <memory>

namespace {

std::vector<UINT> g_notesCommands;
std::vector<CjeVisualObject*> g_received;

class RecordingNotes : public CvNotes {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        g_notesCommands.push_back(LOWORD(wParam));
        return CvNotes::OnCommand(wParam, lParam);
    }
};

class ReceivingModel : public CvModel {
public:
    void ReceiveVisual(CjeVisualObject* visual) override { g_received.push_back(visual); }
};

class Box : public CjeVisualObject {
public:
    void Serialize(CxxArchive&) override {}
};

// The stand-in views are made in place of the program's for the life of the object.
class ViewMaker {
public:
    ViewMaker(CRuntimeClass* rc, CObject* (*make)()) : m_rc(rc), m_previous(rc->m_pfnCreateObject) {
        rc->m_pfnCreateObject = make;
    }
    ~ViewMaker() { m_rc->m_pfnCreateObject = m_previous; }
    ViewMaker(const ViewMaker&) = delete;
    ViewMaker& operator=(const ViewMaker&) = delete;

private:
    CRuntimeClass* m_rc;
    CObject* (*m_previous)();
};

class DocumentViewCommands : public CommandTest {
protected:
    DocumentViewCommands()
        : m_notes(CvNotes::RuntimeClass(), [] { return static_cast<CObject*>(new RecordingNotes); }),
          m_model(CvModel::RuntimeClass(), [] { return static_cast<CObject*>(new ReceivingModel); }) {
        g_notesCommands.clear();
        g_received.clear();
        doc = NewDocument(CjeDocMode::Sensing);
    }
    CjeNotes& Notes() { return dynamic_cast<CjeNotes&>(doc->GetEngineDoc().GetNotes()); }

    CVexloraDoc* doc = nullptr;

private:
    ViewMaker m_notes;
    ViewMaker m_model;
};

TEST_F(DocumentViewCommands, PageKeysFollowTheNotesPageAndReachTheNotesView) {
    struct Case {
        int pages;
        int current;
        bool previous;
        bool next;
    } cases[] = {
        {0, 0, false, false}, {1, 0, false, false}, {3, 0, false, true},
        {3, 1, true, true},   {3, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, on " << c.current);
        Notes().m_pages.DeleteAll();
        for (int i = 0; i < c.pages; ++i)
            Notes().m_pages.AddPage();
        Notes().m_pages.m_currentPage = c.current;
        EXPECT_EQ(Shown(35234).enabled, c.previous);
        EXPECT_EQ(Shown(35235).enabled, c.next);
    }

    // Without a Notes window the keys do nothing.
    doc->OnHubCommand(35235);
    EXPECT_TRUE(g_notesCommands.empty());

    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Notes, true, false));
    ASSERT_NE(dynamic_cast<RecordingNotes*>(doc->FindViewOfKind(WindowKind::Notes)), nullptr);
    // The view takes the keys itself; the document must not pass them on again.
    doc->OnHubCommand(35235);
    doc->OnHubCommand(35234);
    EXPECT_EQ(g_notesCommands, (std::vector<UINT>{35235, 35234}));
}

// View > Notes opens the Notes window as a column at the left of the main window's client
// area, full height, its width a share of the client area's.
TEST_F(DocumentViewCommands, ViewNotesOpensANotesColumnAtTheLeft) {
    Command(ID_VIEW_NOTES);
    auto* view = dynamic_cast<CvNotes*>(doc->FindViewOfKind(WindowKind::Notes));
    ASSERT_NE(view, nullptr);
    CFrameWnd* notesFrame = view->GetParentFrame();
    ASSERT_NE(notesFrame, nullptr);
    CWnd* client = frame->GetMDIClient();
    CRect area, placed;
    client->GetClientRect(&area);
    notesFrame->GetWindowRect(&placed);
    client->ScreenToClient(&placed);
    ASSERT_GT(area.Width(), 0);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.Height(), area.Height());
    EXPECT_GE(placed.Width(), area.Width() / 10);
    EXPECT_LE(placed.Width(), area.Width() * 4 / 10);
    EXPECT_EQ(frame->GetActiveFrame()->GetActiveView(), view);
}

// View > Table sizes the Table window to its table: a narrow table gets the width it needs,
// a very wide one half of the main window's client area, and either the full height.
TEST_F(DocumentViewCommands, ViewTableFitsTheWindowToTheTableWithinHalfTheClientArea) {
    CWnd* client = frame->GetMDIClient();
    CRect area;
    client->GetClientRect(&area);
    ASSERT_GT(area.Width(), 0);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        if (wide)
            for (int i = 0; i < 30; ++i)
                if (CjeChannel* column = doc->GetEngineDoc().AddColumn(CjeSOBKind::Variable))
                    column->SetName(u"A column with a long name");
        Command(ID_VIEW_TABLE);
        auto* view = dynamic_cast<CvTable*>(doc->FindViewOfKind(WindowKind::Table));
        ASSERT_NE(view, nullptr);
        CFrameWnd* tableFrame = view->GetParentFrame();
        ASSERT_NE(tableFrame, nullptr);
        CRect placed;
        tableFrame->GetWindowRect(&placed);
        EXPECT_EQ(placed.Height(), area.Height());
        if (wide) {
            EXPECT_EQ(placed.Width(), area.Width() / 2);
        } else {
            EXPECT_LT(placed.Width(), area.Width() / 2);
            CRect inside;
            view->GetClientRect(&inside);
            EXPECT_GE(inside.Width(), view->Drawing().Layout().GetBodyRect().right)
                << "the whole table shows";
        }
    }
}

// Notes come from documents others wrote: a link clicked there goes through the main
// window's launcher, which opens web and mail addresses only.
TEST_F(DocumentViewCommands, ALinkInTheNotesOpensOnlyWebAndMailAddresses) {
    std::vector<std::string> opened;
    DesktopOpenHook previous = SetDesktopOpenHook([&](const std::string& argument) {
        opened.push_back(argument);
        return true;
    });
    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Notes, true, false));
    auto* view = dynamic_cast<CvNotes*>(doc->FindViewOfKind(WindowKind::Notes));
    ASSERT_NE(view, nullptr);
    const std::pair<std::u16string, bool> cases[] = {
        {u"https://example.org/run", true}, {u"mailto:lab@example.org", true},
        {u"javascript:alert(1)", false},    {u"/usr/bin/xterm", false},
        {u"file:///etc/passwd", false},
    };
    for (const auto& [address, opens] : cases) {
        SCOPED_TRACE(std::string(address.begin(), address.end()));
        opened.clear();
        view->Editor().SetWindowText((u"see " + address + u" now").c_str());
        ENLINK link{};
        link.nmhdr.hwndFrom = view->Editor().m_hWnd;
        link.nmhdr.idFrom = CvNotes::kEditId;
        link.nmhdr.code = EN_LINK;
        link.msg = WM_LBUTTONUP;
        link.chrg = {4, static_cast<LONG>(4 + address.size())};
        view->SendMessage(WM_NOTIFY, CvNotes::kEditId, reinterpret_cast<LPARAM>(&link));
        AfxPumpWaitingMessages();
        EXPECT_EQ(GetVexloraApp()->ApplicationUrl, address);
        EXPECT_EQ(opened.size(), opens ? 1u : 0u);
        if (opens && !opened.empty()) {
            EXPECT_EQ(opened[0], std::string(address.begin(), address.end()));
        }
    }
    SetDesktopOpenHook(std::move(previous));
}

TEST_F(DocumentViewCommands, AModelObjectsBoxGoesToTheModelViewWhenThereIsOne) {
    Box box;
    CjeDocOwner* owner = doc->GetEngineDoc().GetOwner();
    ASSERT_EQ(owner, static_cast<CjeDocOwner*>(doc));
    EXPECT_FALSE(owner->PassToModelView(&box));
    EXPECT_TRUE(g_received.empty());

    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Model, true, false));
    EXPECT_FALSE(owner->PassToModelView(nullptr));
    EXPECT_TRUE(owner->PassToModelView(&box));
    EXPECT_EQ(g_received, std::vector<CjeVisualObject*>{&box});

    ASSERT_TRUE(doc->ShowWindowKind(WindowKind::Model, false, false));
    EXPECT_FALSE(owner->PassToModelView(&box));
    EXPECT_EQ(g_received.size(), 1u);
}

// What the scripted thumbnail dialog was given and answers.
struct ThumbScript {
    int runs = 0;
    const CaaPic* offered = nullptr;
    bool userSetWhenOffered = true;
    bool drawGiven = false;
    bool answer = false;
};
ThumbScript g_thumb;

bool ScriptedThumbnailDialog(CaaThumb& thumb, CaaMediaManager*, PictureDrawFunction draw) {
    ++g_thumb.runs;
    g_thumb.offered = thumb.m_picture;
    g_thumb.userSetWhenOffered = thumb.m_userSet;
    g_thumb.drawGiven = draw != nullptr;
    if (g_thumb.answer)
        thumb.m_userSet = true;
    return g_thumb.answer;
}

class ThumbnailCommand : public DocumentViewCommands {
protected:
    ThumbnailCommand() {
        g_thumb = ThumbScript();
        app.thumbnailDialog = &ScriptedThumbnailDialog;
    }
};

TEST_F(ThumbnailCommand, TheDialogGetsAFreshPictureOfTheMainWindow) {
    EXPECT_TRUE(Shown(33666).enabled);
    doc->SetModifiedFlag(FALSE);
    Command(33666);
    EXPECT_EQ(g_thumb.runs, 1);
    EXPECT_NE(g_thumb.offered, nullptr);
    EXPECT_FALSE(g_thumb.userSetWhenOffered);
    EXPECT_TRUE(g_thumb.drawGiven);
    // Cancelled: nothing the user must save.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->m_thumb.m_userSet);
}

TEST_F(ThumbnailCommand, AChosenPictureIsKeptAndMustBeSaved) {
    doc->SetModifiedFlag(FALSE);
    g_thumb.answer = true;
    Command(33666);
    EXPECT_TRUE(doc->m_thumb.m_userSet);
    EXPECT_TRUE(doc->IsModified());
    const CaaPic* chosen = doc->m_thumb.m_picture;
    ASSERT_NE(chosen, nullptr);

    // The next time the dialog starts from the user's picture, not a new one.
    g_thumb.answer = false;
    Command(33666);
    EXPECT_EQ(g_thumb.offered, chosen);
    EXPECT_TRUE(g_thumb.userSetWhenOffered);
}

} // namespace
