/*
 * Keeps a document's list of views and each view's back pointer in step, passes commands on and
 * tells the views of changes. The document does not own its views: its destructor detaches them
 * without deleting them. Commands go to the document's own handlers first, then to the target that
 * GetRouteAfterDocument names.
 */
#include "platform/CDocument.h"

#include "platform/CView.h"
#include "platform/CWinApp.h"

#include <algorithm>

CDocument::~CDocument() {
    // Views outlive no document: they keep a pointer that must not dangle.
    for (CView* v : std::vector<CView*>(m_views))
        v->SetDocument(nullptr);
}

// Null and a view already listed are ignored, so a view is never notified twice. A view of another
// document leaves that one first, so that two lists never hold it.
void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    if (pView->m_pDocument && pView->m_pDocument != this)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
}

void CDocument::SetTitle(const char16_t* lpszTitle) {
    m_strTitle = lpszTitle ? lpszTitle : u"";
}

// Null counts as an empty path, and an empty path is not put in the recent file list.
void CDocument::SetPathName(const char16_t* lpszPathName, BOOL bAddToMRU) {
    m_strPathName = lpszPathName ? lpszPathName : u"";
    if (bAddToMRU && !m_strPathName.empty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName.c_str());
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CCmdTarget* next = GetRouteAfterDocument();
    return next && next->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A view may close others while it updates: walk a copy and skip the ones gone.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (view == pSender)
            continue;
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(pSender, lHint, pHint);
    }
}
