/*
 * Takes the main frame over for one view with two control bars and hands it back afterwards.
 * CreateScopeView attaches the document to view and bars, then Enter switches the frame to preview
 * mode, makes the bars and the view's window and activates the view. Close runs the way back: the
 * bars go first, then Leave restores the frame and retires the view. While the display is up, the
 * frame's PreviewCloseProc reaches it through the process-wide g_currentModal and calls
 * CloseRequest, which stops a running scope or closes the display directly.
 */
#include "app/CMainFrameScope.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CWinApp.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvScope.h"

namespace {

// The one display the main frame's close asks, as the framework keeps one preview state.
CMainFrameModal* g_currentModal = nullptr;

} // namespace

// --- the modal display ---------------------------------------------------------------------------

CMainFrameModal::CMainFrameModal() {
    // The display constructed last wins: it replaces an earlier one without telling it.
    g_currentModal = this;
}

CMainFrameModal::~CMainFrameModal() {
    // An older display that goes after a newer one was made must not clear the newer one's entry.
    if (g_currentModal == this)
        g_currentModal = nullptr;
}

CMainFrameModal* CMainFrameModal::Current() {
    return g_currentModal;
}

CMainFrame* CMainFrameModal::GetFrame() const {
    if (m_frame)
        return m_frame;
    CVexloraApp* app = GetVexloraApp();
    return app ? app->GetMainFrame() : nullptr;
}

void CMainFrameModal::SetPreviewMode(CFrameWnd* frame, bool on) {
    if (frame)
        frame->OnSetPreviewMode(on ? TRUE : FALSE);
}

// Each failure after the switch turns preview mode off again. The early return comes before the
// switch, so it has nothing to undo.
bool CMainFrameModal::Enter() {
    CMainFrame* main = GetFrame();
    CView* view = GetView();
    if (!main || !main->m_hWnd || !view)
        return false;
    CFrameWnd* active = main->GetActiveFrame();
    // Noted before SetActiveView below puts the display's own view in its place; Leave needs it to
    // restore the activation.
    m_previousView = active ? active->GetActiveView() : nullptr;
    SetPreviewMode(main, true);
    // There are no in-place frames here: the bars always stand on the main frame.
    if (!CreateBars(main)) {
        SetPreviewMode(main, false);
        return false;
    }
    // The empty rectangle is enough, as the pane id lets the frame's RecalcLayout further down
    // give the view its size.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), main,
                      AFX_IDW_PANE_FIRST)) {
        SetPreviewMode(main, false);
        DestroyBars();
        return false;
    }
    // The old view is told it is losing to the new one: activate is FALSE, activated is the
    // display's view, deactivated the previous one.
    if (m_previousView)
        ActivateView(m_previousView, FALSE, view, m_previousView);
    main->SetActiveView(view);
    view->OnInitialUpdate();
    for (CControlBar* bar : {GetFirstBar(), GetSecondBar()})
        if (bar && bar->m_hWnd) {
            bar->SendMessage(WM_INITIALUPDATE);
            bar->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
            bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        }
    main->RecalcLayout();
    main->UpdateWindow();
    return true;
}

// Without a view it returns at once, so a second close does not switch the frame again.
void CMainFrameModal::Leave() {
    CView* view = GetView();
    if (!view)
        return;
    CMainFrame* main = GetFrame();
    if (main && main->m_hWnd) {
        SetPreviewMode(main, false);
        // The frame must let go of the view before its window is destroyed below, but a different
        // active view is left alone.
        if (main->GetActiveView() == view)
            main->SetActiveView(nullptr, FALSE);
        CView* previous = m_previousView;
        if (previous && previous->m_hWnd) {
            // A view sitting directly in the main frame is made active there; one inside a child
            // window gets its activation through ActivateView instead.
            if (previous->GetParent() == main)
                main->SetActiveView(previous);
            else
                ActivateView(previous, TRUE, previous, view);
        }
    }
    m_previousView = nullptr;
    // The window goes while the object still exists; DeleteView then takes the object away from
    // the display.
    if (view->m_hWnd)
        view->DestroyWindow();
    DeleteView();
    if (main && main->m_hWnd) {
        main->RecalcLayout();
        main->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
        main->UpdateWindow();
    }
}

// With the bars gone first, the layouts in Leave no longer reserve room for them.
void CMainFrameModal::Close() {
    DestroyBars();
    Leave();
}

// --- the scope's display -------------------------------------------------------------------------

CMainFrameScope::CMainFrameScope(CbarScopeSite& site) : m_bar(site) {
    // Done in the body because m_bar2 is declared after m_bar and is constructed only after it.
    m_bar.SetWavePanel(&m_bar2);
}

CMainFrameScope::~CMainFrameScope() {
    if (m_view && m_view->m_hWnd)
        m_view->DestroyWindow();
}

CView* CMainFrameScope::GetView() const {
    return m_view.get();
}

CDocument* CMainFrameScope::GetDocument() const {
    return m_doc;
}

// Takes ownership and deletes the view held before.
void CMainFrameScope::SetView(CView* view) {
    m_view.reset(dynamic_cast<CvScope*>(view));
}

bool CMainFrameScope::CreateBars(CFrameWnd* frame) {
    if (!frame)
        return false;
    // Bars whose windows exist are kept, and the second is tried only when the first stands.
    const bool made = (m_bar.m_hWnd || m_bar.Create(frame)) && (m_bar2.m_hWnd || m_bar2.Create(frame));
    if (made)
        frame->RecalcLayout();
    return made;
}

bool CMainFrameScope::BarsExist() const {
    return m_bar.m_hWnd != nullptr;
}

void CMainFrameScope::DestroyBars() {
    if (m_bar.m_hWnd)
        m_bar.DestroyWindow();
    if (m_bar2.m_hWnd)
        m_bar2.DestroyWindow();
}

// Parks the view in m_retired instead of deleting it; a view already parked there is deleted by
// the assignment.
void CMainFrameScope::DeleteView() {
    if (!m_view)
        return;
    // The view leaves the document now, so no hint or command finds it any more.
    m_view->SetDocument(nullptr);
    m_retired = std::move(m_view);
}

void CMainFrameScope::ActivateView(CView* view, BOOL activate, CView* activated, CView* deactivated) {
    PostToDocument(view, activate, activated, deactivated);
}

void CMainFrameScope::PostToDocument(CView* view, BOOL activate, CView* activated, CView* deactivated) {
    if (!m_doc)
        return;
    // The hint carries a pointer to this local, so a receiver that needs the values after
    // UpdateViews returns has to copy them.
    const CjeViewActivation activation{view, activate, activated, deactivated};
    m_doc->UpdateViews(CjeHintNote{CjeHint::ViewActivated, nullptr, &activation});
}

// The hold mode swaps the accelerator table as well. The close procedure captures nothing and asks
// Current() when it runs, so it holds no pointer to this display.
void CMainFrameScope::SetPreviewMode(CFrameWnd* frame, bool on) {
    auto* main = dynamic_cast<CMainFrame*>(frame);
    if (!main) {
        CMainFrameModal::SetPreviewMode(frame, on);
        return;
    }
    main->SetScopeHoldMode(on ? TRUE : FALSE);
    if (on) {
        main->PreviewCloseProc = [] {
            if (CMainFrameModal* modal = CMainFrameModal::Current())
                modal->CloseRequest();
            return false;
        };
    } else {
        main->PreviewCloseProc = nullptr;
    }
}

// If Stop already led to CloseScopeView, m_view is empty by the last check and Close is not run
// twice.
void CMainFrameScope::CloseRequest() {
    auto* scope = m_doc ? dynamic_cast<CjeScope*>(&m_doc->GetEngineDoc().GetScope()) : nullptr;
    if (scope && scope->IsActive())
        scope->Stop();
    // A scope that was not running leaves nothing to close the display: it closes itself.
    if (m_view)
        Close();
}

void CMainFrameScope::UpdateBars() {
    for (CControlBar* bar : {static_cast<CControlBar*>(&m_bar), static_cast<CControlBar*>(&m_bar2)})
        if (bar->m_hWnd)
            bar->PostMessage(WM_IDLEUPDATECMDUI, TRUE);
}

// --- the scope's screen --------------------------------------------------------------------------

bool CMainFrameScope::CreateScopeView(CjeDoc* doc) {
    // The engine document's owner must be a CVexloraDoc; a null document or another owner makes
    // the call fail before the display changes.
    auto* owner = doc ? dynamic_cast<CVexloraDoc*>(doc->GetOwner()) : nullptr;
    if (!owner)
        return false;
    // Asked again while the display is up: it stays.
    if (m_view && m_view->m_hWnd && m_doc == owner)
        return true;
    // Reached when the display belongs to another document or its view has no window; the old one
    // is closed before m_doc changes.
    if (m_view)
        Close();
    m_retired.reset();
    // A print preview holds the main window: taking it over would strand the preview, so
    // the scope shows in a Scope window of its own among the document's windows, there when
    // the preview closes.
    if (CMainFrame* main = GetFrame(); main && main->m_hWnd && main->InPreview)
        return owner->ShowWindowKind(WindowKind::Scope, true, false) &&
               owner->FindViewOfKind(WindowKind::Scope) != nullptr;
    std::unique_ptr<CObject> made(CvScope::RuntimeClass()->CreateObject());
    auto* view = dynamic_cast<CvScope*>(made.get());
    if (!view)
        return false;
    // Ownership moves only after the cast succeeded; until then the unique_ptr deletes an object
    // of the wrong class.
    made.release();
    m_view.reset(view);
    m_doc = owner;
    // View and bars need their document before Enter, which runs OnInitialUpdate and the bars'
    // first updates.
    m_view->SetDocument(owner);
    m_bar.SetDocument(doc);
    m_bar2.SetDocument(doc);
    // Enter has already given the frame back, so only the view is left to remove, and it is
    // deleted right away.
    if (!Enter()) {
        DeleteView();
        m_retired.reset();
        return false;
    }
    return true;
}

void CMainFrameScope::CloseScopeView(CjeDoc*) {
    Close();
}

void CMainFrameScope::RecalcLayout() {
    if (CMainFrame* main = GetFrame(); main && main->m_hWnd)
        main->RecalcLayout();
}

void CMainFrameScope::RedrawScopeView(CjeDoc* doc, bool whole) {
    auto* owner = doc ? dynamic_cast<CVexloraDoc*>(doc->GetOwner()) : nullptr;
    if (!owner)
        return;
    if (whole)
        owner->RedrawScopeView();
    else
        owner->RedrawScopeSecondPane();
}

void CMainFrameScope::ClearSensorCombos() {
    if (m_bar.m_hWnd)
        m_bar.ClearSensorCombos();
}

CWnd* CMainFrameScope::GetMainFrame() {
    CMainFrame* main = GetFrame();
    return main && main->m_hWnd ? main : nullptr;
}
