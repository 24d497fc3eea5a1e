/*
 * Tiles the document's data windows over the MDI client area, sizes the frame to the screen, and
 * passes window moves and print commands to the open document. Both tiling entries end in
 * TileViewWindows, which collects the view frames, may set one held window aside at the top-left,
 * has TileRectangles arrange the rectangles of the others and then moves the frames to match. The
 * command map ties menu ids to these methods and to the bar, menu and help handlers.
 */
#include "app/CMainFrame.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CcfBase.h"
#include "core/CxxTiling.h"
#include "framework/CaaWins.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <algorithm>
#include <vector>

RECT MainFrameScreenRect() {
    // SM_CYFULLSCREEN is the client height of a maximised window and leaves out its caption, so
    // the caption is added back: 1000 and 23 give 1023.
    return RECT{0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION)};
}

namespace {

// What is left of the area when the window at its top-left corner is taken out, as long as
// the window spans a full side; otherwise the area itself.
RECT AreaLeftBeside(const RECT& area, const RECT& placed) {
    const bool fullWidth = placed.left <= area.left && placed.right >= area.right;
    const bool fullHeight = placed.top <= area.top && placed.bottom >= area.bottom;
    // For an area of 1000 by 700, a placed window of 1000 by 300 leaves (0, 300, 1000, 700). One
    // of 400 by 300 spans neither side and one of 1000 by 700 spans both, so each gives the area
    // back unchanged.
    if (fullWidth && !fullHeight)
        return RECT{area.left, std::min(placed.bottom, area.bottom), area.right, area.bottom};
    if (fullHeight && !fullWidth)
        return RECT{std::min(placed.right, area.right), area.top, area.right, area.bottom};
    return area;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    // A submenu taken out of the menu bar is no longer destroyed along with it, so the frame must
    // do it.
    if (m_drawNewMenu)
        ::DestroyMenu(m_drawNewMenu);
}

const CCommandMap& CMainFrame::ClassCommandMap() {
    static const CCommandMap map = [] {
        // Chained to the base frame's map, so that commands not listed here are still found there.
        CCommandMap m(&CMDIFrameWnd::ClassCommandMap());
        m.On(ID_WINDOW_TILE_DATA, &CMainFrame::OnTile);
        m.OnUpdate(ID_WINDOW_TILE_DATA, &CMainFrame::OnUpdateTile);
        m.On(ID_WINDOW_FILL_SCREEN, &CMainFrame::OnFillScreen);
        m.On(ID_VIEW_CONTROL_PANEL, &CMainFrame::OnToggleCtrlBar);
        m.On(ID_VIEW_DIGITS, &CMainFrame::OnToggleDigitsBar);
        m.On(ID_VIEW_BARS, &CMainFrame::OnToggleBarsBar);
        // One range serves all three bar switches, so the id of the digits switch has to lie
        // between these two.
        m.OnUpdateRange(ID_VIEW_BARS, ID_VIEW_CONTROL_PANEL, &CMainFrame::OnUpdateBarToggle);
        m.On(ID_FORMULA, &CMainFrame::OnFormula);
        m.OnUpdate(ID_FORMULA, &CMainFrame::OnUpdateFormula);
        m.On(ID_DRAW_MENU, &CMainFrame::OnDrawMenu);
        m.OnUpdate(ID_DRAW_MENU, &CMainFrame::OnUpdateDrawMenu);
        m.On(ID_KEY_BUTTON, &CMainFrame::OnKeyButton);
        // The picker menus' entries are the document's; here they only must not fall
        // through to the application.
        m.OnRange(57000, 57499, &CMainFrame::OnPopupCommand);
        for (UINT help : {ID_HELP_INDEX, ID_HELP_FINDER, ID_CONTEXT_HELP, ID_HELP, ID_DEFAULT_HELP})
            m.On(help, &CMainFrame::OnHelpCommand);
        return m;
    }();
    return map;
}

CMenu* CMainFrame::GetWindowMenuPopup() {
    if (!m_windowMenu.m_hMenu)
        m_windowMenu.CreatePopupMenu();
    return &m_windowMenu;
}

void CMainFrame::GetMDIClientRect(RECT* rect) {
    *rect = RECT{};
    if (m_hWndMDIClient)
        ::GetClientRect(m_hWndMDIClient, rect);
}

void CMainFrame::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
    // The document gets the proposed position before the base class does; in OnWindowPosChanged
    // the order is reversed.
    if (CVexloraDoc* doc = GetCurrentDocument())
        doc->OnWindowPosChange(this, lpwndpos);
    CMDIFrameWnd::OnWindowPosChanging(lpwndpos);
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CMDIFrameWnd::OnWindowPosChanged(lpwndpos);
    if (CVexloraDoc* doc = GetCurrentDocument())
        doc->OnWindowPosChange(this, lpwndpos);
}

void CMainFrame::TileUnlessZoomed() {
    BOOL maximised = FALSE;
    CMDIChildWnd* active = MDIGetActive(&maximised);
    // TileViewWindows restores each frame it finds, so going on would undo the maximised state.
    if (maximised)
        return;
    TileViewWindows(active);
}

void CMainFrame::OnTile() {
    TileViewWindows(nullptr);
}

void CMainFrame::OnFillScreen() {
    if (!IsWindowVisible())
        return;
    // Restored first, since SetWindowPos alone would resize the window and leave it marked as
    // maximised or minimised.
    if (IsZoomed() || IsIconic())
        ShowWindow(SW_SHOWNORMAL);
    const RECT r = MainFrameScreenRect();
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainFrame::TileViewWindows(CWnd* held) {
    CVexloraDoc* doc = GetCurrentDocument();
    if (!doc || !m_hWndMDIClient)
        return;
    RECT area{};
    GetMDIClientRect(&area);
    CWnd* client = GetMDIClient();
    std::vector<CWnd*> frames;
    std::vector<RECT> rects;
    int minWidth = 0;
    int minHeight = 0;
    for (CRuntimeClass* viewClass :
         {CvGraph::RuntimeClass(), CvTable::RuntimeClass(), CvChart::RuntimeClass(), CvModel::RuntimeClass(),
          CvNotes::RuntimeClass(), CvMovie::RuntimeClass()}) {
        // Each view class is looked up once, so at most one frame of each takes part; a missing or
        // windowless one is skipped.
        auto* frame = dynamic_cast<CcfBase*>(doc->FindFrameByClass(viewClass));
        if (!frame || !frame->m_hWnd)
            continue;
        // Must come before the rectangle is read, or a maximised or minimised size would be taken
        // for the normal one.
        frame->MDIRestore();
        RECT r{};
        frame->GetWindowRect(&r);
        // SetWindowPos takes a child window's position in its parent's client coordinates, not in
        // screen ones.
        client->ScreenToClient(&r);
        if (frame == held) {
            const int w = r.right - r.left;
            const int h = r.bottom - r.top;
            RECT placed{area.left, area.top, area.left + w, area.top + h};
            const RECT rest = AreaLeftBeside(area, placed);
            // An unchanged area means the held window spans no side or both, and it is then tiled
            // like the others. Otherwise it keeps its size, skips the minimum-size check below and
            // shrinks the area for the rest.
            if (!SameRect(rest, area)) {
                frame->SetWindowPos(nullptr, placed.left, placed.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
                area = rest;
                continue;
            }
        }
        // Zeroed so that a frame that fills in no minimum adds no demand; the largest minimum
        // found applies to all tiles.
        MINMAXINFO info{};
        frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        minWidth = std::max<int>(minWidth, info.ptMinTrackSize.x);
        minHeight = std::max<int>(minHeight, info.ptMinTrackSize.y);
        if (frames.size() < 15) {
            frames.push_back(frame);
            rects.push_back(r);
        }
    }
    if (frames.empty())
        return;
    {
        minWidth = std::max(minWidth, GetSystemMetrics(SM_CXVSCROLL));
        minHeight = std::max(minHeight, GetSystemMetrics(SM_CYHSCROLL));
        std::vector<RECT*> items;
        // The pointers are taken only after rects has stopped growing, because a push_back could
        // move its elements.
        for (RECT& r : rects)
            items.push_back(&r);
        // The routine may reorder the pointers; each still points at its own frame's entry.
        TileRectangles(area, items.data(), static_cast<int>(items.size()), minWidth, minHeight);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const RECT& r = rects[i];
            frames[i]->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                    SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Comes after the last move, so that the document captures the tiled positions.
    doc->CaptureLayoutAfterTile(held);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID == ID_FILE_PRINT || nID == ID_FILE_PRINT_PREVIEW)
        if (CMDIChildWnd* child = MDIGetActive())
            if (auto* doc = dynamic_cast<CVexloraDoc*>(child->GetActiveDocument());
                doc && doc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
    // Reached for all other commands, and for printing when there is no active document of this
    // type or it declines.
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
