// The main frame's creation, its bars and the switches that show and hide them.
#include "app/CMainFrame.h"

#include "app/CbarStatusDoc.h"
#include "engine/analysis/CjeCursor.h"
#include "platform/windows/Accelerators.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

namespace {

constexpr UINT kScopeKeys = 159;
constexpr UINT kSpaceKeys = 157;
constexpr UINT kCursorKeys = 158;

// The frame as the document's parts see it: the panel part writes into the control panel's
// records, and bar visibility is the frame's own.
class EngineFrameBars : public CjeFrameBars {
public:
    explicit EngineFrameBars(CMainFrame& frame) : m_frame(frame) {}
    bool IsBarVisible(int id) override { return m_frame.IsBarVisible(static_cast<UINT>(id)); }
    void ShowBar(int id, bool show) override { m_frame.ShowBar(static_cast<UINT>(id), show); }
    cjebars::CbarCtrl& GetCtrlBar() override { return m_frame.m_wndCtrlBar.PanelRecords(); }
    cjebars::CbarBars& GetBarsBar() override { return m_frame.m_wndBars.Records(); }
    cjebars::CbarDigits& GetDigitsBar() override { return m_frame.m_wndDigits.Records(); }
    void SetMainTipTexts(const CxxTString& caption, const CxxTString& name, const CxxTString& units,
                         const CxxTString& extra) override {
        ::SetMainTipTexts(&caption, &name, &units, &extra);
    }
    void RefillKeyBar() override { m_frame.m_wndKeyBar.Refill(); }

private:
    CMainFrame& m_frame;
};

// The status bar as the cursor drives it: the progress bar shows where the cursor stands in
// the data, within the bar's own range, and the Cursor pane its read-out.
class FrameCursorStatus : public CjeCursorStatus {
public:
    explicit FrameCursorStatus(CMainFrame& frame) : m_frame(frame) {}
    void SetProgress(double value, double low, double high) override {
        m_frame.m_wndStatusBar.m_progress.SetPosFromValue(value, low, high);
    }
    void ShowProgress(bool show) override { m_frame.m_wndStatusBar.m_progress.ShowBar(show); }
    void SetCursorText(const CxxTString& text) override { m_frame.m_wndStatusBar.SetCursorText(text); }
    void RecalcLayout() override { m_frame.RequestLayout(); }

private:
    CMainFrame& m_frame;
};

} // namespace

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT r = MainFrameScreenRect();
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!CreateBars())
        return -1;
    m_engineBars = std::make_unique<EngineFrameBars>(*this);
    m_cursorStatus = std::make_unique<FrameCursorStatus>(*this);
    // The scope's full-frame display is this frame's while it lives.
    m_scopeScreenLive = true;
    FindDrawNewEntry();
    m_accelScope = LoadAccelerators(nullptr, MAKEINTRESOURCE(kScopeKeys));
    m_accelSpace = LoadAccelerators(nullptr, MAKEINTRESOURCE(kSpaceKeys));
    m_accelCursor = LoadAccelerators(nullptr, MAKEINTRESOURCE(kCursorKeys));
    SetPollTimer();
    if (!CreateMainTip())
        return -1;
    return 0;
}

// A tooltip that this frame's window already owns stays; otherwise the frame makes its own
// and every tip of the frame and its bars shows through it from now on. It starts inactive:
// the bars activate it when they show a tip.
bool CMainFrame::CreateMainTip() {
    if (CToolTipCtrl* current = AfxGetThreadToolTip();
        current && current->GetSafeHwnd() && current->GetOwner() == this)
        return true;
    auto tip = std::make_unique<CMainTT>();
    if (!tip->Create(this, TTS_ALWAYSTIP))
        return false;
    tip->Activate(FALSE);
    m_mainTip = std::move(tip);
    AfxSetThreadToolTip(m_mainTip.get());
    return true;
}

bool CMainFrame::CreateBars() {
    if (!m_wndToolBar.Create(this))
        return false;
    if (!m_statusSource)
        m_statusSource = std::make_unique<CbarStatusDocSource>();
    m_wndStatusBar.m_pSource = m_statusSource.get();
    if (!m_wndStatusBar.Create(this))
        return false;
    if (!m_wndBars.Create(this) || !m_wndDigits.Create(this) || !m_wndCtrlBar.Create(this) ||
        !m_wndKeyBar.Create(this))
        return false;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndBars.EnableDocking(CBRS_ALIGN_ANY);
    m_wndDigits.EnableDocking(CBRS_ALIGN_ANY);
    m_wndCtrlBar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    // The order in which the sides are enabled decides which bars take the corners.
    EnableDocking(CBRS_ALIGN_TOP);
    EnableDocking(CBRS_ALIGN_LEFT);
    EnableDocking(CBRS_ALIGN_BOTTOM);
    EnableDocking(CBRS_ALIGN_RIGHT);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&m_wndBars, AFX_IDW_DOCKBAR_RIGHT);
    DockControlBar(&m_wndDigits, AFX_IDW_DOCKBAR_BOTTOM);
    DockControlBar(&m_wndCtrlBar, AFX_IDW_DOCKBAR_LEFT);
    ShowControlBar(&m_wndKeyBar, FALSE, FALSE);
    if (!m_wndUnder.Create(this))
        return false;
    ShowControlBar(&m_wndUnder, FALSE, FALSE);
    return true;
}

bool CMainFrame::IsBarVisible(UINT id) const {
    for (CControlBar* bar : m_listControlBars)
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == id)
            return bar->IsVisible() != FALSE;
    return false;
}

void CMainFrame::ShowBar(UINT id, bool show) {
    CControlBar* bar = GetControlBar(id);
    if (bar && (bar->IsVisible() != FALSE) != show)
        ShowControlBar(bar, show, FALSE);
    // The Key bar ignores refills while hidden: it fills itself from the document once up.
    if (show && bar == &m_wndKeyBar)
        m_wndKeyBar.Refill();
}

void CMainFrame::ToggleBar(UINT id) {
    if (CControlBar* bar = GetControlBar(id))
        ShowControlBar(bar, !bar->IsVisible(), FALSE);
}

void CMainFrame::OnUpdateBarToggle(CCmdUI* pCmdUI) {
    UINT bar = 0;
    switch (pCmdUI->m_nID) {
    case ID_VIEW_CONTROL_PANEL:
        bar = kCtrlBar;
        break;
    case ID_VIEW_DIGITS:
        bar = kDigitsBar;
        break;
    case ID_VIEW_BARS:
        bar = kBarsBar;
        break;
    default:
        break;
    }
    pCmdUI->SetCheck(IsBarVisible(bar) ? 1 : 0);
}

void CMainFrame::OnUpdateTile(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

void CMainFrame::KeepBarsUpdated() {
    LayOutIfRequested();
    if (m_wndToolBar.m_hWnd)
        m_wndToolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    if (m_wndStatusBar.m_hWnd)
        m_wndStatusBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
    // This pass is the one asked for.
    m_layoutRequested = false;
    // The tool bar's buttons follow the open windows: it lays itself out first.
    if (!InPreview && m_wndToolBar.CanLayout())
        m_wndToolBar.Relayout();
    // The idle prompt depends on the active window, so it is asked for again.
    if (m_shownPrompt == AFX_IDS_IDLEMESSAGE && m_wndStatusBar.m_hWnd)
        SetMessageText(AFX_IDS_IDLEMESSAGE, 0);
    CMDIFrameWnd::RecalcLayout(bNotify);
}

void CMainFrame::RequestLayout() {
    m_layoutRequested = true;
    if (!m_layoutPosted && m_hWnd)
        m_layoutPosted = PostMessage(kLayoutMessage, 0, 0) != FALSE;
}

void CMainFrame::LayOutIfRequested() {
    if (m_layoutRequested && m_hWnd)
        RecalcLayout(TRUE);
}

void CMainFrame::ActivateFrame(int nCmdShow) {
    CMDIFrameWnd::ActivateFrame(nCmdShow);
    RecalcLayout(TRUE);
}

CjeScopeScreen* CMainFrame::GetScopeScreen() {
    return m_scopeScreenLive ? &m_scopeFrame : nullptr;
}

void CMainFrame::OnDestroy() {
    KillPollTimer();
    // The queue of a window that goes loses its messages: a frame made again asks afresh.
    m_layoutRequested = false;
    m_layoutPosted = false;
    // A scope display still up goes before the frame's windows do.
    if (m_scopeFrame.GetView())
        m_scopeFrame.Close();
    m_scopeFrame.DestroyBars();
    m_scopeScreenLive = false;
    if (m_mainTip && AfxGetThreadToolTip() == m_mainTip.get())
        AfxSetThreadToolTip(nullptr);
    m_engineBars.reset();
    m_cursorStatus.reset();
    if (HMENU menu = GetDefaultMenu(); menu && GetMenu() && GetMenu()->m_hMenu != menu)
        MDISetMenu(nullptr);
    CMDIFrameWnd::OnDestroy();
}

void CMainFrame::OnClose() {
    if (InPreview && PreviewCloseProc && !PreviewCloseProc())
        return;
    CMDIFrameWnd::OnClose();
}
