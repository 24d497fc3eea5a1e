#include "views/window/CcfModel.h"

#include "platform/docview/CControlBar.h"
#include "views/window/CvDocSite.h"

CcfModel::CcfModel(std::unique_ptr<CcfModelRunBar> runBar) : m_runBar(std::move(runBar)) {}

int CcfModel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CcfBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_runBar || !m_runBar->Create(this))
        return -1;
    // The view does not exist yet: the document comes with the creation context.
    const auto* context =
        lpCreateStruct ? static_cast<const CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (CvDocSite* site = context ? DocSiteOf(context->m_pCurrentDoc) : nullptr)
        m_runBar->SetDocument(&site->GetEngineDoc());
    return 0;
}

LRESULT CcfModel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CcfBase::WindowProc(message, wParam, lParam);
    // Whatever hid the run bar, the Model window always shows it again.
    if (message == WM_IDLEUPDATECMDUI && m_runBar) {
        CControlBar& bar = m_runBar->GetControlBar();
        if (bar.m_hWnd && !bar.IsVisible()) {
            ShowControlBar(&bar, TRUE, FALSE);
            RecalcLayout();
        }
    }
    return result;
}
