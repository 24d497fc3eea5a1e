// The program's main window as an MDI frame: the client area that holds the data windows
// and their tiling, the docking bars and the status bar, the poll timer that drives the
// application's tick, the cursor and Scope keys, the prompts and tips of every command, and
// the forwarding of its own moves to the document so the layout record follows the screen.
#pragma once

#include "app/CMainFrameScope.h"
#include "app/CMainTT.h"
#include "app/CbarStatus.h"
#include "app/bars/CbarBars.h"
#include "app/bars/CbarCtrl.h"
#include "app/bars/CbarDigits.h"
#include "app/bars/CbarKey.h"
#include "app/CVexloraToolSite.h"
#include "app/bars/CbarTool.h"
#include "core/CxxTString.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/windows/CMenu.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CVexloraDoc;
class CjeCursorStatus;

// What the frame asks of the open document. Each starts as the document's own function;
// tests put recorders in their place. An empty one makes its step do nothing, as without a
// document.
struct CMainFrameDocCalls {
    // The document's mode-dependent "prompt\ntip" of a command; false when it has none.
    std::function<bool(CVexloraDoc&, UINT id, CxxTString& text)> commandPrompt;
    // The formula, drawing and Key drop-downs, at a point in the frame's client coordinates.
    std::function<void(CVexloraDoc&, CWnd* frame, CPoint at)> formulaMenu;
    std::function<void(CVexloraDoc&, CWnd* frame, CPoint at)> drawMenu;
    std::function<void(CVexloraDoc&, CWnd* frame, CPoint at)> keyBar;
    // Fills the popup with the document's drawing menu and answers whether the cursor is
    // in the variable-drawing mode.
    std::function<bool(CVexloraDoc&, CMenu& popup)> drawNewMenu;
};
CMainFrameDocCalls& MainFrameDocCalls();

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Bar ids.
    static constexpr UINT kCtrlBar = CbarCtrl::kBarId;
    static constexpr UINT kBarsBar = CbarBars::kBarId;
    static constexpr UINT kDigitsBar = CbarDigits::kBarId;
    static constexpr UINT kKeyBar = CbarKey::kBarId;
    static constexpr UINT kSpacerBar = CbarUnder::kBarId;
    // The poll timer: its id, and its periods in milliseconds at rest and while the
    // engine's fast flag is set.
    static constexpr UINT_PTR kPollTimer = 1;
    static constexpr UINT kPollPeriod = 500;
    static constexpr UINT kFastPollPeriod = 5;

    // Arranges the data windows over the client area; a held window that spans a full side
    // keeps its size at the top-left and the others share the rest. Nothing moves without
    // a data window.
    void TileViewWindows(CWnd* held);
    // The re-tiling after a window opened: nothing while the active window is maximised.
    void TileUnlessZoomed();
    // The client rectangle of the MDI client window.
    void GetMDIClientRect(RECT* rect);
    // The menu that takes the list of child windows; it is never shown.
    CMenu* GetWindowMenuPopup();
    void OnTile();
    void OnFillScreen();
    // Where the bars stand, kept with the document's window layout and applied from it.
    void SaveBarLayout(class CaaWins& layout);
    void RestoreBarLayout(const class CaaWins& layout);
    bool IsBarVisible(UINT id) const;
    // Changes the bar only when its visibility differs, at once.
    void ShowBar(UINT id, bool show);
    // Gives the tool bar and the status bar their command states now (a modal loop that
    // runs no idle time calls it).
    void KeepBarsUpdated();

    // The application's tick, run by the poll timer, and its work while a menu or a modal
    // dialog holds the message loop; when empty, the application's own functions run.
    std::function<void()> TimerIdle;
    std::function<void()> EnterIdleWork;
    void SetPollTimer();
    void KillPollTimer();
    void RearmPollTimerIfSpeedChanged();
    // The period the running poll timer was set with; 0 while none runs.
    UINT GetPollPeriod() const { return PollTimerId ? m_pollPeriod : 0; }
    // At rest (the application says so after a tick, or after the idle pass that followed
    // the last message) the poll timer stops, so that nothing wakes the program; any message
    // the application hears sets it going again.
    bool IsPollTimerResting() const { return m_pollResting; }
    void WakePollTimer();
    void RestPollTimerIfAtRest();

    // The prompt and tip of a command in one text, the prompt on the first line: from the
    // control panel, the Key bar, the document, then the string table.
    bool GetCommandText(UINT id, CxxTString& text) const;
    // The status-line prompt when nothing is selected; it follows the active window.
    bool GetIdlePrompt(CxxTString& text) const;
    bool GetIdlePromptRecord(CxxTString& text) const { return GetIdlePrompt(text); }
    void GetMessageString(UINT nID, std::u16string& rMessage) const override;
    // The tip of a bar's tool; not handled (no tip) when the command's text has no second
    // line.
    BOOL OnToolTipText(NMHDR* header, LRESULT* result);

    // The frame's own preview switches: the framework's print preview, and the Scope window
    // taking over the frame, which then answers to the Scope window's keys.
    void OnSetPreviewMode(BOOL bPreview) override;
    void SetScopeHoldMode(BOOL bHold);
    bool InPreview = false;
    // Asked first when the frame closes during a preview: false keeps the frame open.
    std::function<bool()> PreviewCloseProc;

    // Opens the help contents, whatever was asked for; 61703 when nothing opens.
    void WinHelp(DWORD_PTR dwData = 0, UINT nCmd = 0);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // File > Print and Print Preview go to the active document before its window, which
    // would print itself at once: the document first asks which of its windows to print.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    // The layout at the next message pass, or in an idle pass before it: once, however often
    // it was asked for meanwhile, and not at all when a layout ran in between. The cursor asks
    // at every hint that clears it, and a close sends one for each object it deletes; every
    // layout makes the tool bar and its tips again.
    void RequestLayout();
    bool IsLayoutRequested() const { return m_layoutRequested; }
    static constexpr UINT kLayoutMessage = WM_APP + 0x3B1;
    void ActivateFrame(int nCmdShow = -1) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitMenu(CMenu* pMenu) override;
    void OnPaletteChanged(CWnd* pFocusWnd) override;
    BOOL OnQueryNewPalette() override;
    void OnSysColorChange() override;
    void RealizeAppPalette(bool background);

    void OnToggleCtrlBar() { ToggleBar(kCtrlBar); }
    void OnToggleDigitsBar() { ToggleBar(kDigitsBar); }
    void OnToggleBarsBar() { ToggleBar(kBarsBar); }
    void OnUpdateBarToggle(CCmdUI* pCmdUI);
    void OnUpdateTile(CCmdUI* pCmdUI);
    void OnFormula();
    void OnUpdateFormula(CCmdUI* pCmdUI);
    void OnDrawMenu();
    void OnUpdateDrawMenu(CCmdUI* pCmdUI);
    void OnKeyButton();
    void OnPopupCommand(UINT) {}
    void OnHelpCommand() { WinHelp(); }

    // What the status bar shows; it outlives the bar that reads it.
    std::unique_ptr<CbarStatusSource> m_statusSource;
    // The bars, in the order they are made and go.
    CbarStatus m_wndStatusBar;
    // The document the tool bar shows the buttons of.
    CVexloraToolSite m_toolSite;
    CbarTool m_wndToolBar{m_toolSite};
    CbarCtrl m_wndCtrlBar{m_toolSite};
    CbarUnder m_wndUnder;
    CbarBars m_wndBars;
    CbarDigits m_wndDigits{m_toolSite};
    CbarKey m_wndKeyBar{m_toolSite};

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnEnterIdle(UINT nWhy, CWnd* pWho) override;
    void OnWindowPosChanging(WINDOWPOS* lpwndpos) override;
    void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;
    bool CreateBars();

private:
    void ToggleBar(UINT id);
    void SwitchPreview(bool on, HACCEL keys);
    // Where a drop-down opens: below the tool-bar button of the command, else at the mouse.
    CPoint DropDownPoint(UINT command);
    bool OnDropDown(UINT command);
    void FindDrawNewEntry();

    CMenu m_windowMenu;
    // The "Draw New" entry of the menu bar: its caption, its item's text, and its submenu
    // while that is taken out of the menu bar.
    std::u16string m_drawNewCaption;
    std::u16string m_drawNewItem;
    HMENU m_drawNewMenu = nullptr;
    HACCEL m_accelScope = nullptr;
    HACCEL m_accelSpace = nullptr;
    HACCEL m_accelCursor = nullptr;
    // The frame's own keys while a preview switch has set them aside.
    HACCEL m_accelHeld = nullptr;
    UINT_PTR PollTimerId = 0;
    bool PollTimerFast = false;
    UINT m_pollPeriod = 0;
    bool m_pollResting = false;
    // What the status line shows now, when it is a command's prompt (0 otherwise).
    UINT m_shownPrompt = 0;
    // A layout asked for and not run yet, and whether its message waits in the queue.
    bool m_layoutRequested = false;
    bool m_layoutPosted = false;
    void LayOutIfRequested();
    // How the document's parts reach these bars, through their services while the frame
    // lives.
    std::unique_ptr<CjeFrameBars> m_engineBars;
    std::unique_ptr<CjeCursorStatus> m_cursorStatus;

public:
    // The bars as the document's parts fill them; null before the frame is created.
    CjeFrameBars* GetEngineBars() const { return m_engineBars.get(); }
    // The status bar as the document's cursor drives it: the progress bar at the cursor's
    // item, the Cursor pane's text and the layout; null before the frame is created.
    CjeCursorStatus* GetCursorStatus() const { return m_cursorStatus.get(); }
    // The key tables the frame applies besides its own: the cursor keys while the cursor
    // shows, the Scope window's while it holds the frame, and the snapshot's Space.
    std::vector<HACCEL> GetKeyTables() const { return {m_accelCursor, m_accelScope, m_accelSpace}; }
    // The scope's full-frame display with its view and bars.
    CMainFrameScope& GetScopeFrame() { return m_scopeFrame; }
    // The scope screen the documents reach: this frame's while its windows live, else null.
    CjeScopeScreen* GetScopeScreen();

private:
    CMainFrameScope m_scopeFrame{m_toolSite};
    bool m_scopeScreenLive = false;

public:
private:
    // The thread's tooltip while this frame installed it.
    std::unique_ptr<CMainTT> m_mainTip;
    bool CreateMainTip();
    bool m_inTick = false;
};

// The Key bar's command ranges: the slots' buttons 35170-35189 and names 35190-35209.
UINT KeySlotNameCommand(int slot);
int KeySlotButtonIndex(UINT command);
int KeySlotNameIndex(UINT command);

// The full-screen placement of the main frame: (0, 0), the full-screen width, and the
// full-screen height plus a caption.
RECT MainFrameScreenRect();
