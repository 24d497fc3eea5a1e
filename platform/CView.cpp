/*
 * Ties a view window to its document and to the frame above it. Commands try the window first and
 * then the document. SetDocument never writes m_pDocument itself: it relies on the document's
 * AddView and RemoveView, so the pointer and the list of views change together.
 */
#include "platform/CView.h"

#include "platform/CDocument.h"
#include "platform/CFrameWnd.h"

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::SetDocument(CDocument* pDocument) {
    if (m_pDocument == pDocument)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (pDocument)
        pDocument->AddView(this);
}

CFrameWnd* CView::GetParentFrame() const {
    for (CWnd* w = GetParent(); w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    }
    return nullptr;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (bActivate && pActivateView == this)
        SetFocus();
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    return result;
}

void CView::OnDestroy() {
    // Runs before the base class ends the window, while the parent chain can still be walked, so
    // the frame does not keep a destroyed window as its active view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// Deletes nothing: the object outlives its window until its owner destroys it.
void CView::PostNcDestroy() {}
