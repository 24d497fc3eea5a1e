// What the frame says about commands: status-line prompts, tooltips and the idle prompt
// that follows the active window; and what it opens for a command: help, the tool bar's
// drop-down menus and the palette.
#include "framework/graph/CaaToolMode.h"
#include "app/CMainFrame.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CcfBase.h"
#include "app/HelpPages.h"
#include "engine/document/parts/CjeDoc.h"
#include "framework/CaaPalette.h"
#include "platform/base/WinCtrls.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr UINT kFormulaDropDown = 33543;
constexpr UINT kDrawDropDown = 33632;
constexpr UINT kDrawNew = 33634;
constexpr int kVariableDrawing = 10;
// The two ranges touch: buttons take 35170 to 35189 and names 35190 to 35209. More than 20 slots
// would make button ids run into the name ids.
constexpr UINT kKeySlotButtons = 35170;
constexpr UINT kKeySlotNames = 35190;
constexpr int kKeySlots = 20;

// Returns false for a missing or empty string and then leaves text as it was. Strings longer than
// 1023 characters are cut, as the buffer also holds the terminator.
bool LoadTableText(UINT id, CxxTString& text) {
    char16_t buffer[1024];
    if (LoadStringW(nullptr, id, buffer, 1024) <= 0)
        return false;
    text.assign(buffer);
    return true;
}

// Text without a line break comes back whole, since substr takes npos as its length.
std::u16string FirstLine(const std::u16string& text) {
    return text.substr(0, text.find(u'\n'));
}

// Command texts hold the status prompt on the first line and the tooltip on the second: "Opens a
// file\nOpen" gives "Open". Without a line break the result is empty.
std::u16string SecondLine(const std::u16string& text) {
    const std::size_t nl = text.find(u'\n');
    return nl == std::u16string::npos ? std::u16string() : FirstLine(text.substr(nl + 1));
}

bool AnyOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The idle prompt's text id for the open document and the active data window.
UINT IdlePromptId(CVexloraDoc* doc, CMDIChildWnd* active) {
    // The order sets the priority: no document, then a scope state above 1, then the kind of the
    // active window, then whether the document has a graph frame at all.
    if (!doc)
        return AFX_IDS_IDLEMESSAGE;
    CjeDoc& engine = doc->GetEngineDoc();
    if (engine.GetScope().GetState() > 1)
        return IDS_PROMPT_SCOPE;
    if (dynamic_cast<CcfMovie*>(active))
        return IDS_PROMPT_MOVIE;
    if (dynamic_cast<CcfTable*>(active))
        return IDS_PROMPT_TABLE;
    if (!doc->FindFrameByClass(CvGraph::RuntimeClass()))
        return AFX_IDS_IDLEMESSAGE;
    // The cursor tool matters only with monitor source 2. A tool in neither list falls through to
    // the general graph prompt, as does any other source.
    if (engine.GetMonitor().GetSource() == 2) {
        const int tool = engine.GetCursor().GetToolMode();
        if (AnyOf(tool, {kToolCursor, kToolGradient, kToolEnd, kToolReadings}))
            return IDS_PROMPT_CURSOR_FREEZE;
        if (AnyOf(tool, {kToolInterval, kToolRatio, kToolRatio2, kToolArea, kToolArea2, kToolChange,
                         kToolChange2, kToolRate, kToolRate2, kToolAverage, kToolAverage2, kToolReadings2}))
            return IDS_PROMPT_CURSOR_STATIC;
    }
    return IDS_PROMPT_GRAPH;
}

} // namespace

// Built once, on the first call, and returned by reference, so an entry can be replaced or emptied
// at run time. That is why the callers here test an entry before they call it.
CMainFrameDocCalls& MainFrameDocCalls() {
    static CMainFrameDocCalls calls = [] {
        CMainFrameDocCalls c;
        c.commandPrompt = [](CVexloraDoc& doc, UINT id, CxxTString& text) {
            return doc.GetCommandPrompt(id, text);
        };
        c.formulaMenu = [](CVexloraDoc& doc, CWnd*, CPoint at) { doc.ShowFormulaMenu(at); };
        c.drawMenu = [](CVexloraDoc& doc, CWnd*, CPoint at) { doc.ShowDrawMenu(at); };
        c.keyBar = [](CVexloraDoc& doc, CWnd* frame, CPoint at) { doc.FloatKeyBar(frame, at); };
        c.drawNewMenu = [](CVexloraDoc& doc, CMenu& popup) { return doc.FillDrawNewMenu(popup); };
        return c;
    }();
    return calls;
}

// The slot is not checked: callers keep it within 0 to 19. Slot 3 gives 35193, which
// KeySlotNameIndex turns back into 3.
UINT KeySlotNameCommand(int slot) {
    return kKeySlotNames + static_cast<UINT>(slot);
}

int KeySlotButtonIndex(UINT command) {
    // 35175 gives 5, while 35190, the first name id, already gives -1.
    return command >= kKeySlotButtons && command < kKeySlotButtons + kKeySlots
               ? static_cast<int>(command - kKeySlotButtons)
               : -1;
}

int KeySlotNameIndex(UINT command) {
    // 35209 gives 19, the last slot; 35210 gives -1.
    return command >= kKeySlotNames && command < kKeySlotNames + kKeySlots
               ? static_cast<int>(command - kKeySlotNames)
               : -1;
}

// Asks the control bar, the key bar, the document and last the string table; the first text that
// is not empty wins. The result still holds all its lines: GetMessageString takes the first and
// OnToolTipText the second.
bool CMainFrame::GetCommandText(UINT id, CxxTString& text) const {
    text.clear();
    if (m_wndCtrlBar.m_hWnd && m_wndCtrlBar.GetControlText(id, text) && !text.empty())
        return true;
    if (m_wndKeyBar.m_hWnd && m_wndKeyBar.GetControlText(id, text) && !text.empty())
        return true;
    if (CVexloraDoc* doc = GetCurrentDocument(); doc && MainFrameDocCalls().commandPrompt) {
        if (MainFrameDocCalls().commandPrompt(*doc, id, text) && !text.empty())
            return true;
    }
    return LoadTableText(id, text) && !text.empty();
}

bool CMainFrame::GetIdlePrompt(CxxTString& text) const {
    // The active child is asked for only once the MDI client window exists; a null child just
    // skips the window tests in IdlePromptId.
    CMDIChildWnd* active = m_hWndMDIClient ? MDIGetActive() : nullptr;
    CxxTString full;
    if (!LoadTableText(IdlePromptId(GetCurrentDocument(), active), full)) {
        text.clear();
        return false;
    }
    text.assign(FirstLine(full));
    return true;
}

// Looks for the command's own text, then the base class's, then the idle prompt. A text such as
// "\nOpen" counts as found, so the base class is not asked, but its first line is empty and the
// idle prompt shows.
void CMainFrame::GetMessageString(UINT nID, std::u16string& rMessage) const {
    rMessage.clear();
    if (nID != AFX_IDS_IDLEMESSAGE) {
        CxxTString text;
        if (GetCommandText(nID, text))
            rMessage = FirstLine(text);
        else
            CMDIFrameWnd::GetMessageString(nID, rMessage);
    }
    if (rMessage.empty()) {
        CxxTString idle;
        // The result can be ignored: on failure GetIdlePrompt clears the text, and the message
        // stays empty.
        GetIdlePrompt(idle);
        rMessage = idle;
    }
}

BOOL CMainFrame::OnToolTipText(NMHDR* header, LRESULT* result) {
    if (header->code != TTN_NEEDTEXTW && header->code != TTN_NEEDTEXTA)
        return FALSE;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    UINT_PTR id = header->idFrom;
    // With this flag idFrom is the tool's window handle, not a command, so the control's id is
    // looked up. A handle with no window object gives 0.
    if (info->uFlags & TTF_IDISHWND) {
        CWnd* tool = CWnd::FromHandle(reinterpret_cast<HWND>(id));
        id = tool ? static_cast<UINT_PTR>(tool->GetDlgCtrlID()) : 0;
    }
    std::u16string tip;
    // Id 0 is answered with an empty tip and TRUE. A command without text or without a second line
    // returns FALSE instead, which leaves the request unanswered.
    if (id != 0) {
        CxxTString text;
        if (!GetCommandText(static_cast<UINT>(id), text))
            return FALSE;
        tip = SecondLine(text);
        if (tip.empty())
            return FALSE;
    }
    // One place in szText is kept for the terminator, and a longer tip is cut to fit.
    const std::size_t n = std::min<std::size_t>(tip.size(), std::size(info->szText) - 1);
    std::copy_n(tip.begin(), n, info->szText);
    info->szText[n] = 0;
    // Points at the structure's own buffer, because the local string is gone once this returns.
    info->lpszText = info->szText;
    if (result)
        *result = 0;
    return TRUE;
}

// A drop-down notification ends here only if OnDropDown knows the command; others go on to the
// base class. Tooltip requests get OnToolTipText's answer as it is, even when that is FALSE.
BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TBN_DROPDOWN &&
        OnDropDown(static_cast<UINT>(reinterpret_cast<NMTOOLBARW*>(header)->iItem))) {
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    if (header && (header->code == TTN_NEEDTEXTW || header->code == TTN_NEEDTEXTA))
        return OnToolTipText(header, pResult);
    return CMDIFrameWnd::OnNotify(wParam, lParam, pResult);
}

// Only the layout message is used up here. The others are merely observed and still reach the base
// class, which does their normal work.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLayoutMessage) {
        m_layoutPosted = false;
        LayOutIfRequested();
        return 0;
    }
    // The idle pass lays out first, so that the bars update the buttons they will show.
    if (message == WM_IDLEUPDATECMDUI)
        LayOutIfRequested();
    // Which prompt the status line shows, so that a layout change can renew the idle one.
    if (message == WM_SETMESSAGESTRING) {
        // A nonzero lParam means the message brings its own text, so no prompt id is on show and 0
        // is kept.
        m_shownPrompt = lParam ? 0 : static_cast<UINT>(wParam);
    } else if (message == WM_MENUSELECT) {
        const UINT item = LOWORD(wParam);
        const UINT flags = HIWORD(wParam);
        // Flags of 0xFFFF with no menu handle mean that the menu has closed, which brings the idle
        // prompt back.
        if (flags == 0xFFFF && !lParam)
            m_shownPrompt = AFX_IDS_IDLEMESSAGE;
        else if (item != 0 && !(flags & (MF_POPUP | MF_SEPARATOR)))
            m_shownPrompt = item;
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

// --- drop-down buttons ---------------------------------------------------------------------

CPoint CMainFrame::DropDownPoint(UINT command) {
    // Gives the lower left corner of the command's button in the frame's client coordinates.
    // Without a tool bar window, without such a button or with an empty rectangle, the mouse
    // position is used instead.
    const int index = m_wndToolBar.m_hWnd ? m_wndToolBar.CommandToIndex(command) : -1;
    if (index >= 0) {
        RECT r{};
        m_wndToolBar.GetItemRect(index, &r);
        if (r.right > r.left || r.bottom > r.top) {
            POINT p{r.left, r.bottom};
            // The two windows have different client origins, so the point goes through screen
            // coordinates.
            m_wndToolBar.ClientToScreen(&p);
            ScreenToClient(&p);
            return CPoint(p.x, p.y);
        }
    }
    POINT p{};
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    return CPoint(p.x, p.y);
}

// Returns true for its three commands even when there is no document or the call is empty, so
// OnNotify treats the notification as handled. False means only that the command is not one of
// them.
bool CMainFrame::OnDropDown(UINT command) {
    const CMainFrameDocCalls& calls = MainFrameDocCalls();
    const std::function<void(CVexloraDoc&, CWnd*, CPoint)>* call = nullptr;
    switch (command) {
    case kFormulaDropDown:
        call = &calls.formulaMenu;
        break;
    case kDrawDropDown:
        call = &calls.drawMenu;
        break;
    case ID_KEY_BUTTON:
        call = &calls.keyBar;
        break;
    default:
        return false;
    }
    CVexloraDoc* doc = GetCurrentDocument();
    // The pointer leads to a std::function that may itself be empty, hence the second test.
    if (doc && *call)
        (*call)(*doc, this, DropDownPoint(command));
    return true;
}

void CMainFrame::OnFormula() {
    CVexloraDoc* doc = GetCurrentDocument();
    const CjeLoggerPart* logger = doc ? doc->GetEngineDoc().GetActiveLogger() : nullptr;
    // No active logger counts as idle. OnUpdateFormula enables the command by the same document
    // and logger test, so the two conditions have to change together.
    if (doc && (!logger || logger->GetState() == CjeLoggerState::Idle) && MainFrameDocCalls().formulaMenu)
        MainFrameDocCalls().formulaMenu(*doc, this, DropDownPoint(ID_FORMULA));
}

void CMainFrame::OnUpdateFormula(CCmdUI* pCmdUI) {
    CVexloraDoc* doc = GetCurrentDocument();
    const CjeLoggerPart* logger = doc ? doc->GetEngineDoc().GetActiveLogger() : nullptr;
    pCmdUI->Enable(doc && (!logger || logger->GetState() == CjeLoggerState::Idle));
}

void CMainFrame::OnDrawMenu() {
    CVexloraDoc* doc = GetCurrentDocument();
    if (doc && MainFrameDocCalls().drawMenu)
        MainFrameDocCalls().drawMenu(*doc, this, DropDownPoint(ID_DRAW_MENU));
}

void CMainFrame::OnUpdateDrawMenu(CCmdUI* pCmdUI) {
    CVexloraDoc* doc = GetCurrentDocument();
    CjeDoc* engine = doc ? &doc->GetEngineDoc() : nullptr;
    // Disabled without a document, and with no items outside Sensing mode. In Sensing mode zero
    // items are enough; in other modes it takes at least one.
    pCmdUI->Enable(engine && !(engine->GetMode() != CjeDocMode::Sensing && engine->GetItemCount() <= 0));
    pCmdUI->SetCheck(engine && engine->GetCursor().GetToolMode() == kVariableDrawing ? 1 : 0);
}

void CMainFrame::OnKeyButton() {
    CVexloraDoc* doc = GetCurrentDocument();
    if (doc && MainFrameDocCalls().keyBar)
        MainFrameDocCalls().keyBar(*doc, this, DropDownPoint(ID_KEY_BUTTON));
}

// --- the "Draw New" entry of the menu bar --------------------------------------------------

namespace {

// The position of the top-level popup that holds the command, or -1.
int PopupHolding(CMenu& bar, UINT command) {
    // Looks exactly one level down: entries without a popup are skipped, and popups nested inside
    // a popup are not opened.
    const int count = static_cast<int>(bar.GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        CMenu* sub = bar.GetSubMenu(i);
        if (!sub)
            continue;
        const int items = static_cast<int>(sub->GetMenuItemCount());
        for (int k = 0; k < items; ++k)
            if (sub->GetMenuItemID(k) == command)
                return i;
    }
    return -1;
}

// Finds the command only as a plain entry of the bar itself. GetMenuItemID returns -1 for a popup,
// so a popup entry does not match.
int PositionOf(CMenu& bar, UINT command) {
    const int count = static_cast<int>(bar.GetMenuItemCount());
    for (int i = 0; i < count; ++i)
        if (bar.GetMenuItemID(i) == command)
            return i;
    return -1;
}

} // namespace

// Notes the captions in whichever form the entry has. As a popup, the bar caption and the text of
// the command inside it are both kept; as a plain entry there is only the caption.
void CMainFrame::FindDrawNewEntry() {
    CMenu* bar = CMenu::FromHandle(GetDefaultMenu());
    if (!bar)
        return;
    if (const int at = PopupHolding(*bar, kDrawNew); at >= 0) {
        m_drawNewCaption = bar->GetMenuString(static_cast<UINT>(at), MF_BYPOSITION);
        m_drawNewItem = bar->GetSubMenu(at)->GetMenuString(kDrawNew, MF_BYCOMMAND);
    } else if (const int plain = PositionOf(*bar, kDrawNew); plain >= 0) {
        m_drawNewCaption = bar->GetMenuString(static_cast<UINT>(plain), MF_BYPOSITION);
    }
}

// Switches the entry between two forms each time the menu opens. A popup holding the command is
// first taken off the bar and replaced by a plain command; then the document fills the popup, and
// it goes back on the bar only if it is worth opening. While detached, the popup belongs to
// m_drawNewMenu.
void CMainFrame::OnInitMenu(CMenu* pMenu) {
    CMDIFrameWnd::OnInitMenu(pMenu);
    // Only the frame's default menu is changed; other menus get the base handling alone.
    if (!pMenu || pMenu->m_hMenu != GetDefaultMenu())
        return;
    if (const int at = PopupHolding(*pMenu, kDrawNew); at >= 0) {
        // Caption and popup handle are read before the removal, after which this position no
        // longer leads to them.
        const std::u16string caption = pMenu->GetMenuString(static_cast<UINT>(at), MF_BYPOSITION);
        HMENU sub = pMenu->GetSubMenu(at)->m_hMenu;
        // RemoveMenu detaches the popup without destroying it, so the handle stays usable;
        // DeleteMenu would destroy it.
        pMenu->RemoveMenu(static_cast<UINT>(at), MF_BYPOSITION);
        pMenu->InsertMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_STRING, kDrawNew, caption.c_str());
        // A popup detached earlier hangs on no menu, so nothing else would free it when its place
        // is taken.
        if (m_drawNewMenu)
            ::DestroyMenu(m_drawNewMenu);
        m_drawNewMenu = sub;
        m_drawNewCaption = caption;
    }
    CVexloraDoc* doc = GetCurrentDocument();
    CMenu* popup = m_drawNewMenu ? CMenu::FromHandle(m_drawNewMenu) : nullptr;
    if (!doc || !popup || !MainFrameDocCalls().drawNewMenu)
        return;
    const bool drawing = MainFrameDocCalls().drawNewMenu(*doc, *popup);
    const int plain = PositionOf(*pMenu, kDrawNew);
    // Two entries leave the plain command in place; three or more bring the popup back, unless the
    // document's call returned true.
    if (popup->GetMenuItemCount() >= 3 && !drawing && plain >= 0) {
        pMenu->ModifyMenu(static_cast<UINT>(plain), MF_BYPOSITION | MF_POPUP,
                          reinterpret_cast<UINT_PTR>(m_drawNewMenu), m_drawNewCaption.c_str());
        // The bar owns the popup again. Keeping the handle would let a later pass destroy a menu
        // that is still attached.
        m_drawNewMenu = nullptr;
    }
}

// --- help ----------------------------------------------------------------------------------

void CMainFrame::WinHelp(DWORD_PTR, UINT) {
    // Open menus and mouse captures are cancelled before the help page opens: first in this frame,
    // then in a different top-level parent, last in the window that still holds the capture. Both
    // arguments are ignored, so the contents page opens for every request.
    SendMessage(WM_CANCELMODE);
    SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE);
    if (CWnd* top = GetTopLevelParent(); top && top != this) {
        top->SendMessage(WM_CANCELMODE);
        top->SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE);
    }
    if (CWnd* capture = CWnd::GetCapture())
        capture->SendMessage(WM_CANCELMODE);
    // The page is named outright: the program's path has no extension to replace.
    OpenHelpPage(HelpPage::Contents);
}

// --- palette -------------------------------------------------------------------------------

void CMainFrame::RealizeAppPalette(bool background) {
    CVexloraApp* app = GetVexloraApp();
    CaaPalette* palette = app ? app->GetPalette() : nullptr;
    if (!palette || !m_hWnd)
        return;
    // The old flags are saved and put back rather than cleared, so a call made inside another
    // leaves the outer one's values intact. They are also restored when no device context was
    // available.
    const bool broadcast = app->m_bPaletteBroadcast;
    const bool foreground = app->m_bPaletteForeground;
    app->m_bPaletteBroadcast = true;
    app->m_bPaletteForeground = !background;
    if (CDC* dc = GetDC()) {
        // The background argument goes to the palette as given, while the application's flag holds
        // its opposite.
        palette->RealizeIn(dc, background);
        ReleaseDC(dc);
    }
    app->m_bPaletteBroadcast = broadcast;
    app->m_bPaletteForeground = foreground;
}

BOOL CMainFrame::OnQueryNewPalette() {
    RealizeAppPalette(false);
    return TRUE;
}

void CMainFrame::OnPaletteChanged(CWnd* pFocusWnd) {
    // A change this frame caused itself is ignored; realizing again in answer to it could start an
    // endless round of messages.
    if (pFocusWnd == this)
        return;
    RealizeAppPalette(true);
    // Windows sends this message to top-level windows only, so the frame passes it down. The
    // window that caused the change goes along, or null if there is none.
    SendMessageToDescendants(WM_PALETTECHANGED,
                             reinterpret_cast<WPARAM>(pFocusWnd ? pFocusWnd->m_hWnd : nullptr), 0, TRUE);
}

void CMainFrame::OnSysColorChange() {
    CMDIFrameWnd::OnSysColorChange();
    // The palette made for the old colours is dropped before RealizeAppPalette asks the
    // application for one; if it gets none, nothing is realized.
    if (CVexloraApp* app = GetVexloraApp())
        app->DeletePalette();
    RealizeAppPalette(false);
}
