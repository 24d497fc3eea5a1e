#include "views/window/CcfBase.h"

#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CView.h"
#include "platform/windows/CWinApp.h"
#include "views/window/CvDocSite.h"

namespace {

constexpr UINT kTileWindowsCommand = 33580;

} // namespace

CRuntimeClass* CcfBase::RuntimeClass() {
    return AfxRuntimeClassOf<CcfBase>("CcfBase");
}

BOOL CcfBase::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~FWS_ADDTOTITLE;
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CcfBase::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    CMDIChildWnd::OnGetMinMaxInfo(lpMMI);
    lpMMI->ptMinTrackSize.x = kMinTrackWidth;
    lpMMI->ptMinTrackSize.y = kMinTrackHeight;
    m_minMaxInfo = *lpMMI;
}

void CcfBase::OnClose() {
    // Read before closing: the frame and its view are gone afterwards, and the tiling must
    // run once they are, so that the remaining windows share the space.
    bool tiled = false;
    if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
        if (CvDocSite* site = DocSiteOf(view->GetDocument()))
            tiled = site->AreWindowsTiled();
    CWnd* main = AfxGetMainWnd();
    CMDIChildWnd::OnClose();
    if (tiled && main && main->m_hWnd)
        main->PostMessage(WM_COMMAND, kTileWindowsCommand, 0);
}

void CcfBase::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CMDIChildWnd::OnWindowPosChanged(lpwndpos);
    if (CvDocSite* site = DocSiteOf(GetActiveDocument()))
        site->OnWindowPosChange(this, lpwndpos);
}
