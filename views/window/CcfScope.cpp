/*
 * Ties the scope bar to a document and to the frame's life. The document is taken from the
 * creation context, first before the window is created and again in OnCreate if the bar still has
 * none. After that, idle updates show the bar while it has a document and hide it otherwise.
 */
#include "views/window/CcfScope.h"

#include "engine/acquisition/CjeScope.h"
#include "engine/document/parts/CjeDoc.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CView.h"
#include "views/window/CvDocSite.h"

CcfScope::CcfScope(std::unique_ptr<CcfScopeBar> bar) : m_bar(std::move(bar)) {}

CcfScope::~CcfScope() = default;

void CcfScope::AttachContextDocument(const void* createParams) {
    if (!m_bar || m_bar->GetDocument())
        return;
    const auto* context = static_cast<const CCreateContext*>(createParams);
    if (CvDocSite* site = context ? DocSiteOf(context->m_pCurrentDoc) : nullptr)
        m_bar->SetDocument(&site->GetEngineDoc());
}

BOOL CcfScope::PreCreateWindow(CREATESTRUCT& cs) {
    AttachContextDocument(cs.lpCreateParams);
    return CcfBase::PreCreateWindow(cs);
}

int CcfScope::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CcfBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_bar)
        return -1;
    // The view does not exist yet: the document comes with the creation context.
    AttachContextDocument(lpCreateStruct ? lpCreateStruct->lpCreateParams : nullptr);
    return m_bar->Create(this) ? 0 : -1;
}

// The base handler is not called, so the window survives and no tiling command is posted. The
// document comes from the frame, else from the view in the first pane, else from the bar.
void CcfScope::OnClose() {
    CDocument* document = GetActiveDocument();
    if (!document)
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            document = view->GetDocument();
    CjeDoc* doc = nullptr;
    if (CvDocSite* site = DocSiteOf(document))
        doc = &site->GetEngineDoc();
    else if (m_bar)
        doc = m_bar->GetDocument();
    if (auto* scope = doc ? dynamic_cast<CjeScope*>(&doc->GetScope()) : nullptr)
        scope->Stop();
}

LRESULT CcfScope::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CcfBase::WindowProc(message, wParam, lParam);
    if (message == WM_IDLEUPDATECMDUI && m_bar) {
        CControlBar& bar = m_bar->GetControlBar();
        const bool wanted = m_bar->GetDocument() != nullptr;
        // Layout is recalculated only when visibility differs from what is wanted, not at each
        // idle update.
        if (bar.m_hWnd && (bar.IsVisible() != FALSE) != wanted) {
            ShowControlBar(&bar, wanted ? TRUE : FALSE, FALSE);
            RecalcLayout();
        }
    }
    return result;
}
