// The scope's full-frame display on the program's main frame: the scope's start puts the
// Scope view with both scope bars in place of the document windows, its stop gives them
// back, and closing the main window while the display is up stops the scope instead.
#include "app/CMainFrame.h"
#include "app/CMainFrameScope.h"
#include "engine/acquisition/CjeScope.h"
#include "platform/windows/CMenu.h"
#include "tests/app/CommandTestSupport.h"
#include "tests/engine/acquisition/ScopeTestSupport.h"
#include "views/window/CvScope.h"

namespace {

class ScopeDisplay : public CommandTest {
protected:
    ScopeDisplay() : doc(NewDocument(0)) { app.scopeLink = &link; }
    ~ScopeDisplay() override {
        link.Join();
        app.scopeLink = nullptr;
    }
    CjeScope& Scope() { return dynamic_cast<CjeScope&>(doc->GetEngineDoc().GetScope()); }
    CMainFrameScope& Display() { return frame->GetScopeFrame(); }

    FakeScopeLink link;
    CVexloraDoc* doc;
};

TEST_F(ScopeDisplay, TheScopesStartTakesTheMainWindowOverAndItsStopGivesItBack) {
    ASSERT_TRUE(doc->ShowWindowKind(7, true, false));
    CView* before = frame->GetActiveFrame() ? frame->GetActiveFrame()->GetActiveView() : nullptr;
    ASSERT_NE(before, nullptr);
    CWnd* client = frame->GetMDIClient();
    ASSERT_TRUE(client->IsWindowVisible());

    Scope().Restart();
    ASSERT_EQ(Scope().m_state, kScopeReady);
    CvScope* view = Display().GetScopeView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->m_hWnd && view->IsWindowVisible());
    EXPECT_FALSE(client->IsWindowVisible()) << "the document windows wait behind the display";
    EXPECT_NE(Display().ScopeBar().m_hWnd, nullptr);
    EXPECT_NE(Display().WaveBar().m_hWnd, nullptr);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(Display().GetDocument(), doc);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_TRUE(frame->InPreview);
    EXPECT_TRUE(view->Timer().IsRunning());

    Scope().Stop();
    EXPECT_EQ(Display().GetView(), nullptr);
    EXPECT_FALSE(frame->InPreview);
    EXPECT_TRUE(client->IsWindowVisible());
    EXPECT_EQ(Display().ScopeBar().m_hWnd, nullptr);
    CFrameWnd* active = frame->GetActiveFrame();
    EXPECT_EQ(active ? active->GetActiveView() : nullptr, before);
    // The idle prompt of the windows shown again, no longer the scope's.
    const std::u16string prompt = frame->m_wndStatusBar.GetPaneText(0);
    EXPECT_NE(prompt.find(u"For Help"), std::u16string::npos);
    EXPECT_EQ(prompt.find(u"Right click for menu"), std::u16string::npos);

    // Started again, the display comes back.
    Scope().Restart();
    EXPECT_NE(Display().GetScopeView(), nullptr);
    Scope().Stop();
    EXPECT_EQ(Display().GetView(), nullptr);
}

TEST_F(ScopeDisplay, ClosingTheMainWindowWhileTheDisplayIsUpStopsTheScope) {
    Scope().Restart();
    ASSERT_NE(Display().GetScopeView(), nullptr);
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(frame->m_hWnd) << "the main window stays";
    EXPECT_FALSE(Scope().IsActive());
    EXPECT_EQ(Display().GetView(), nullptr);
}

TEST_F(ScopeDisplay, ClosingTheDocumentTakesTheDisplayDown) {
    Scope().Restart();
    ASSERT_NE(Display().GetScopeView(), nullptr);
    boxAnswers = {IDNO};
    doc->OnCloseDocument();
    EXPECT_EQ(Display().GetView(), nullptr);
    EXPECT_FALSE(frame->InPreview);
}

// The right-click menu of the Scope view: only while the scope is ready or capturing, six
// items in order, each handled by the document.
TEST_F(ScopeDisplay, TheScopeMenuIsOfferedOnlyWhileReadyOrCapturing) {
    Scope().Restart();
    ASSERT_NE(Display().GetScopeView(), nullptr);
    std::vector<std::vector<std::pair<UINT, std::u16string>>> shown;
    MenuTrackHook previous = SetMenuTrackHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        std::vector<std::pair<UINT, std::u16string>> items;
        CMenu* m = CMenu::FromHandle(menu);
        for (UINT i = 0; i < m->GetMenuItemCount(); ++i)
            items.emplace_back(m->GetMenuItemID(static_cast<int>(i)), m->GetMenuString(i, MF_BYPOSITION));
        shown.push_back(items);
        return 0;
    });
    for (int state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        shown.clear();
        Scope().m_state = state;
        doc->ShowScopeMenu(POINT{30, 40});
        EXPECT_EQ(shown.size(), state >= 2 ? 1u : 0u);
    }
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<std::pair<UINT, std::u16string>> expected{
        {35396, u"&Print...\tCtrl+P"},  {35397, u"Copy picture\tCtrl+C"},       {35401, u"Save picture"},
        {35399, u"Copy spectrum data"}, {35400, u"Save spectrum data\tCtrl+S"}, {35402, u"Save wave sound"}};
    EXPECT_EQ(shown[0], expected);
    SetMenuTrackHook(std::move(previous));
    Scope().m_state = kScopeReady;
}

} // namespace
