#include "views/window/CcfModel.h"

#include "platform/docview/CControlBar.h"
#include "views/window/CvDocSite.h"

namespace {

CcfModel::RunBarMaker g_runBarMaker = nullptr;

} // namespace

CcfModel::RunBarMaker CcfModel::SetRunBarMaker(RunBarMaker maker) {
    RunBarMaker previous = g_runBarMaker;
    g_runBarMaker = maker;
    return previous;
}

CRuntimeClass* CcfModel::RuntimeClass() {
    return AfxRuntimeClassOf<CcfModel>("CcfModel");
}

int CcfModel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CcfBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    std::unique_ptr<CcfModelRunBar> bar = g_runBarMaker ? g_runBarMaker() : nullptr;
    if (!bar || !bar->Create(this))
        return -1;
    // The view does not exist yet: the document comes with the creation context.
    const auto* context =
        lpCreateStruct ? static_cast<const CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (CvDocSite* site = context ? DocSiteOf(context->m_pCurrentDoc) : nullptr)
        bar->SetDocument(&site->GetEngineDoc());
    m_runBar = std::move(bar);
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
