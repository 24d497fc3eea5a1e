/*
 * Runs a frame window on a Qt main window, from creation through menus, commands, titles and
 * layout to closing. LoadFrame gathers title, menu and accelerators by one resource id and leaves
 * the window itself to Create. The active view ties the rest together: commands go to it first,
 * and the document for titles and closing is found through it. Prompts for menu items and tool
 * tips come from the same string resources, split at the line break.
 */
#include "platform/docview/CFrameWnd.h"

#include "platform/windows/Accelerators.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CView.h"
#include "platform/windows/CWinApp.h"
#include "platform/qt/QtWindow.h"
#include "platform/base/WinCtrls.h"

#include <QMainWindow>
#include <QMenuBar>

#include <algorithm>
#include <iterator>

using namespace winqt;

namespace {

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
const char16_t kFrameClass[] = u"UpexFrame";

// Frames live on the toolkit's main window, which keeps the menu bar (outside the client
// area, as on the platform) and lays out the view.
void RegisterFrameClass() {
    // The factory is registered once per process; every later Create returns from here at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterWidgetFactory(kFrameClass,
                          [](WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent) -> QWidget* {
                              Qt::WindowFlags flags = (cs.style & WS_CHILD) ? Qt::Widget : Qt::Window;
                              if (cs.dwExStyle & WS_EX_TOPMOST)
                                  flags |= Qt::WindowStaysOnTopHint;
                              auto* main = new QMainWindow(parent, flags);
                              r.selfPainting = true;
                              r.passAll = true;
                              r.classStyle = CS_DBLCLKS;
                              // The client-area function is kept in the window record and may be
                              // called after the widget is gone. The guarded pointer turns null
                              // then, and an empty rectangle is returned.
                              QPointer<QMainWindow> guard(main);
                              r.clientRect = [guard] {
                                  if (!guard)
                                      return QRect();
                                  QRect area = guard->rect();
                                  QWidget* bar = guard->menuWidget();
                                  // isVisibleTo counts the bar even while the frame itself is not
                                  // shown yet, so the client area is right before the first show.
                                  // QRect::bottom is the last row inside: a bar 24 high at the top
                                  // ends at row 23, and the client area starts at 24.
                                  if (bar && bar->isVisibleTo(guard))
                                      area.setTop(bar->geometry().bottom() + 1);
                                  return area;
                              };
                              return main;
                          });
}

} // namespace

// Zero right and bottom belong to the marker: Create compares all four values before it lets the
// system place the frame.
const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CFrameWnd::~CFrameWnd() {
    if (m_hWnd)
        CWnd::DestroyWindow();
}

BOOL CFrameWnd::Create(const char16_t* lpszClassName, const char16_t* lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, const char16_t* lpszMenuName, DWORD dwExStyle,
                       void* pContext) {
    RegisterFrameClass();
    // A menu that is already loaded is kept. A named menu that cannot be loaded fails the call
    // before any window exists.
    if (lpszMenuName && !m_menu.m_hMenu && !m_menu.LoadMenu(lpszMenuName))
        return FALSE;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    bool byDefault =
        rect.left == rectDefault.left && rect.top == rectDefault.top && rect.right == 0 && rect.bottom == 0;
    // An explicit rectangle is turned into position and size: {100, 50, 500, 350} gives a 400 by
    // 300 window at 100, 50.
    if (!byDefault) {
        x = rect.left;
        y = rect.top;
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    const char16_t* cls = lpszClassName ? lpszClassName : kFrameClass;
    // WS_VISIBLE is held back here and acted on at the end, so the frame first appears with its
    // menu bar already in place.
    if (!CreateEx(dwExStyle, cls, lpszWindowName, dwStyle & ~WS_VISIBLE, x, y, cx, cy,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, 0, pContext))
        return FALSE;
    if (m_menu.m_hMenu)
        SetMenu(&m_menu);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext) {
    m_nIDHelp = nIDResource;
    char16_t text[512];
    std::u16string title;
    if (LoadStringW(nullptr, nIDResource, text, 512) > 0) {
        title = text;
        // Only the first part of the resource string is the title; without a line break find gives
        // npos and the whole string is taken.
        title = title.substr(0, title.find(u'\n'));
    }
    // The menu is looked up first because Create fails on a named menu it cannot load; a resource
    // id without one passes null and still gets a frame.
    const char16_t* menu = FindMenuResource(nullptr, nIDResource) ? MAKEINTRESOURCE(nIDResource) : nullptr;
    if (!Create(nullptr, title.c_str(), dwDefaultStyle, rectDefault, pParentWnd, menu, 0, pContext))
        return FALSE;
    // The result is not checked: a frame without an accelerator table still counts as loaded.
    LoadAccelTable(MAKEINTRESOURCE(nIDResource));
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(const char16_t* lpszResourceName) {
    // A table that is already set is never replaced; the call answers FALSE and the old one stays
    // in use.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = LoadAccelerators(nullptr, lpszResourceName);
    return m_hAccelTable != nullptr;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    // The new view is stored before either view is told, so a handler that asks the frame already
    // finds it. The old view hears of its loss before the new one hears of its gain.
    m_pViewActive = pViewNew;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
    RecalcLayout();
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL) {
    WindowRecord* r = Record(m_hWnd);
    auto* main = r ? qobject_cast<QMainWindow*>(r->widget.data()) : nullptr;
    if (!main)
        return;
    CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
    QWidget* view = pane ? WidgetOf(pane->m_hWnd) : nullptr;
    // OnSize comes here on each resize, so the view is handed over only when it is not the central
    // widget yet. Handing it over can change whether it shows, so its own hidden flag is read
    // before and put back after.
    if (view && main->centralWidget() != view) {
        bool visible = !view->isHidden();
        main->setCentralWidget(view);
        view->setVisible(visible);
    }
}

// The order sets precedence: the active view's route can take a command before the frame's own
// handlers see it. A child frame ends its route here, and other frames pass what is left to the
// application.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (IsChildFrame())
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Accelerators are tried only for keyboard messages the base class did not take; without a
    // table the message goes on untranslated.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL accel = GetDefaultAccelerator();
        return accel && TranslateAccelerator(m_hWnd, accel, pMsg);
    }
    return FALSE;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HELPPROMPTADDR:
        return reinterpret_cast<LRESULT>(&m_dwPromptContext);
    case WM_IDLEUPDATECMDUI:
        return 0;
    case WM_SETMESSAGESTRING:
        SetMessageText(wParam, lParam);
        return 0;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// Each item asks the route for its state; a popup item asks for the state of its first item.
void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu || !pMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Id 0 marks a separator, which has no state to ask for.
        if (state.m_nID == 0)
            continue;
        // An id of -1 marks a popup item. It borrows the id of its submenu's first item, and is
        // skipped when that is a separator or another popup.
        if (state.m_nID == static_cast<UINT>(-1)) {
            state.m_pSubMenu = pMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            if (!state.m_pSubMenu || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
                state.m_nID == static_cast<UINT>(-1))
                continue;
            state.DoUpdate(this, TRUE);
        } else {
            state.m_pSubMenu = nullptr;
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // An update handler may have taken items out or put some in.
        UINT count = pMenu->GetMenuItemCount();
        // Stepping back by the number of items removed keeps the scan from missing any. With 8
        // items and one removed at index 3, the index drops to 2 and the loop's increment returns
        // to 3, where the next item now stands. At index 0 the unsigned value wraps and the
        // increment brings it back to 0.
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count &&
                   pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CFrameWnd::OnClose() {
    // The last frame of a document closes the document (asking to save it first); other
    // frames just go.
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->GetDocTemplate())
        doc = nullptr; // documents the program keeps itself are its own business
    // The user is asked only when no other frame shows the document; Cancel or a failed save
    // leaves the frame open.
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc && doc->m_bAutoDelete) {
        bool other = false;
        // Several views inside this frame do not count as another frame; only a view with a
        // different parent frame keeps the document open.
        for (CView* view : doc->GetViews())
            other = other || view->GetParentFrame() != this;
        if (!other) {
            // This destroys the document's frames, this one included, and may delete the document.
            // Neither may be touched afterwards, hence the immediate return.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!m_hWnd)
        return;
    // The frame's own title is taken from the window once and kept, so later updates build on it
    // and not on a caption that already holds a document name.
    if (m_strTitle.empty())
        m_strTitle = GetWindowText();
    std::u16string title = m_strTitle;
    CDocument* doc = GetActiveDocument();
    // A frame made without FWS_ADDTOTITLE keeps its own title whatever it is asked.
    if ((GetStyle() & FWS_ADDTOTITLE) == 0)
        bAddToTitle = FALSE;
    // With frame title "Editor" and document "Plan", a child frame shows "Plan" and other frames
    // show "Editor - Plan".
    if (bAddToTitle && doc && !doc->GetTitle().empty())
        title = IsChildFrame() ? doc->GetTitle() : m_strTitle + u" - " + doc->GetTitle();
    if (GetWindowText() != title)
        SetWindowText(title.c_str());
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // The default of -1 restores a minimized frame and shows any other as it stands.
    if (nCmdShow == -1)
        nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    BringWindowToTop();
}

// With m_bAutoDelete set the frame must have been made with new, and nothing may use it once its
// window is destroyed.
void CFrameWnd::PostNcDestroy() {
    if (m_bAutoDelete)
        delete this;
}

void CFrameWnd::OnDestroy() {
    // Dropped before the base class goes on, so that commands or title updates during the teardown
    // do not reach a view that is going too.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Takes the part before the line break as the prompt; OnNotify takes the part after it as the tip.
// "Open a file\nOpen" prompts "Open a file" and tips "Open". An id without a string gives an empty
// message.
void CFrameWnd::GetMessageString(UINT nID, std::u16string& rMessage) const {
    rMessage.clear();
    char16_t buffer[512];
    if (LoadStringW(nullptr, nID, buffer, 512) > 0)
        rMessage = buffer;
    rMessage = rMessage.substr(0, rMessage.find(u'\n'));
}

void CFrameWnd::SetMessageText(WPARAM wParam, LPARAM lParam) {
    auto* status = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
    // A document window has no status line of its own: the main frame's shows its texts,
    // and the main frame decides what a command prompts.
    if (!status && IsChildFrame()) {
        if (auto* top = dynamic_cast<CFrameWnd*>(GetTopLevelParent()); top && top != this)
            top->SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
        return;
    }
    // A text pointer in lParam wins over a string id in wParam; with both zero the text stays
    // empty and clears the pane.
    std::u16string text;
    if (lParam)
        text = reinterpret_cast<const char16_t*>(lParam);
    else if (wParam)
        GetMessageString(static_cast<UINT>(wParam), text);
    if (status)
        status->SetPaneText(0, text.c_str());
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    // Flags of 0xFFFF with no menu handle mean the menu has closed, so the idle message comes
    // back.
    if (nFlags == 0xFFFF && !hSysMenu) {
        SetMessageText(AFX_IDS_IDLEMESSAGE, 0);
        return;
    }
    // Popups and separators have no prompt of their own; the last one shown stays.
    if (nItemID == 0 || (nFlags & (MF_POPUP | MF_SEPARATOR)))
        return;
    SetMessageText(nItemID, 0);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || (header->code != TTN_NEEDTEXTW && header->code != TTN_NEEDTEXTA))
        return CWnd::OnNotify(wParam, lParam, pResult);
    // Only the frame's own table: a tip belongs to the frame's bars, not to whichever view
    // is active.
    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = header;
    if (CWnd::OnCmdMsg(static_cast<UINT>(header->idFrom),
                       CCommandMap::kNotifyRecordBase + static_cast<int>(header->code), &notify, nullptr))
        return TRUE;
    // The code below fills the wide-character structure, so the narrow request goes no further
    // than the frame's handlers.
    if (header->code != TTN_NEEDTEXTW)
        return FALSE;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    std::u16string tip;
    char16_t buffer[512];
    if (header->idFrom != 0 && LoadStringW(nullptr, static_cast<UINT>(header->idFrom), buffer, 512) > 0) {
        tip = buffer;
        const std::size_t nl = tip.find(u'\n');
        // A string without a line break is a prompt only and gives an empty tip, not the whole
        // prompt.
        tip = nl == std::u16string::npos ? std::u16string() : tip.substr(nl + 1);
    }
    // A longer tip is cut to leave room for the terminating zero. The text is copied into the
    // structure's own buffer because the local string is gone once this returns.
    const std::size_t n = std::min<std::size_t>(tip.size(), std::size(info->szText) - 1);
    std::copy_n(tip.begin(), n, info->szText);
    info->szText[n] = 0;
    info->lpszText = info->szText;
    if (pResult)
        *pResult = 0;
    return TRUE;
}
