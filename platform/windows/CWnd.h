// Windows: a CWnd is the program's object for one window on screen. Messages reach it
// through WindowProc, which calls the handler of each standard message (OnLButtonDown,
// OnTimer, OnPaint, ...); a class overrides the handlers it needs, or WindowProc for
// messages of its own. Commands (WM_COMMAND) go through the command tables of CCmdTarget.
//
// Coordinates follow the platform: client coordinates start at the top-left corner of the
// client area (inside borders and scroll bars), child windows are placed in their parent's
// client coordinates and top-level windows on the screen. Mouse messages carry client
// coordinates in lParam and MK_ key flags in wParam; a double click arrives as its own
// message between the second button-down's place (down, up, double click, up).
#pragma once

#include "platform/base/AfxTypes.h"
#include "platform/windows/CCmdTarget.h"
#include "platform/system/Resources.h"
#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

#include <string>
#include <vector>

class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
struct PAINTSTRUCT;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

class CWnd : public CCmdTarget {
public:
    CWnd();
    // A window still on screen when its object goes is destroyed with it.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object of a live window (every window of this program has one), or null.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

    // Creation. A null class name makes a plain window with double clicks and the arrow
    // pointer; other names are those of AfxRegisterWndClass or of the standard controls.
    virtual BOOL Create(const char16_t* lpszClassName, const char16_t* lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, const char16_t* lpszClassName, const char16_t* lpszWindowName,
                          DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                          UINT_PTR nIDorHMenu, void* lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, const char16_t* lpszClassName, const char16_t* lpszWindowName,
                  DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after the last message; frames and views delete themselves here.
    virtual void PostNcDestroy();

    // Messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offered to a control by its parent before the parent handles the control's message.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    // Offers a message to this window and its parents up to (not including) hWndStop.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // Showing, placing, sizing.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void MapWindowPoints(CWnd* pwndTo, POINT* points, UINT count) const;
    void MapWindowPoints(CWnd* pwndTo, RECT* rect) const;
    void BringWindowToTop();
    void CenterWindow(CWnd* pAlternateOwner = nullptr);

    // Family.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);

    // Child controls by id (DialogItems.cpp). A missing control makes these do nothing.
    void SetDlgItemText(int nID, const char16_t* lpszString);
    int GetDlgItemText(int nID, char16_t* lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, std::u16string& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // The next control that takes the tab key (or the previous one), wrapping around.
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    // Subclassing: this object takes over an existing window (a template's control), whose
    // messages reach this object's handlers from then on.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    virtual void PreSubclassWindow();
    BOOL IsChild(const CWnd* pWnd) const;

    // State.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    void SetWindowText(const char16_t* lpszString);
    void SetWindowText(const std::u16string& text) { SetWindowText(text.c_str()); }
    std::u16string GetWindowText() const;
    int GetWindowText(char16_t* buffer, int maxCount) const;
    int GetWindowTextLength() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    std::u16string GetClassName() const;

    // Painting. Invalidating marks an area; the window paints it (WM_ERASEBKGND when asked,
    // then WM_PAINT) into its backing image before the message queue waits again, or at once
    // through UpdateWindow.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL bErase = TRUE);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(RECT* rect, BOOL bErase = FALSE);
    // The invalid area itself, copied into a region made already; NULLREGION when nothing
    // waits, RGN_ERROR without a window or region.
    int GetUpdateRgn(CRgn* region, BOOL bErase = FALSE);
    void SetRedraw(BOOL bRedraw = TRUE);
    // Device contexts of the client area (CPaintDC.h has the classes over them). A DC from
    // GetDC goes back through ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    CDC* BeginPaint(PAINTSTRUCT* lpPaint);
    void EndPaint(PAINTSTRUCT* lpPaint);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    // Moves the client area's picture (and child windows) by dx, dy and invalidates what is
    // uncovered.
    void ScrollWindow(int xAmount, int yAmount, const RECT* lpRect = nullptr,
                      const RECT* lpClipRect = nullptr);

    // Mouse and keyboard.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // The window's own scroll bars (WS_VSCROLL, WS_HSCROLL).
    BOOL SetScrollInfo(int nBar, const SCROLLINFO* lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, UINT nMask = SIF_ALL) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
    int GetScrollLimit(int nBar) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);

    // Menus of top-level windows.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();

    // Handlers of the standard messages. Each default passes the message to Default().
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMButtonUp(UINT nFlags, CPoint point);
    virtual void OnMButtonDblClk(UINT nFlags, CPoint point);
    // Wheel: the point is in screen coordinates.
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual void OnMouseLeave();
    virtual void OnMouseHover(UINT nFlags, CPoint point);
    virtual int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    virtual void OnCaptureChanged(CWnd* pWnd);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    virtual void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    virtual void OnEnable(BOOL bEnable);
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
    virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    virtual void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    virtual void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    virtual void OnInitMenu(CMenu* pMenu);
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    virtual void OnEnterIdle(UINT nWhy, CWnd* pWho);
    virtual void OnPaletteChanged(CWnd* pFocusWnd);
    virtual BOOL OnQueryNewPalette();
    virtual void OnSysColorChange();
    virtual void OnCancelMode();
    // Owner drawing: the defaults leave the item to the control that asks (its DrawItem).
    virtual void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
    virtual void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);

    // The message being handled (valid inside WindowProc and the handlers).
    static const MSG* GetCurrentMessage();

protected:
    // Registered control kinds (issue-specific classes) may keep the native behaviour of
    // their toolkit widget; this tells whether the window is such a control.
    bool IsNativeControl() const;

private:
    LRESULT OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
    friend struct WndAccess;
};

// The "insert after" values of SetWindowPos.
extern const CWnd wndTop;
extern const CWnd wndBottom;
extern const CWnd wndTopMost;
extern const CWnd wndNoTopMost;

// Window classes: the class style, the pointer shape and the background brush of plain
// windows ((HBRUSH)(COLOR_x + 1) names a system colour; null paints no background). The name
// returned is stable for the same arguments.
const char16_t* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                    HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

// Messages between windows and threads. Posting is safe from any thread: the message waits
// in the user-interface thread's queue and is dropped when its window is gone by then.
// Sending from another thread waits until the user-interface thread has handled it.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
BOOL IsWindow(HWND hWnd);
// The message loop: dispatching of one message as the loop does it (pre-translation by the
// application and the window's parents, then the window).
BOOL AfxPreTranslateMessage(MSG* pMsg);
LRESULT DispatchMessage(const MSG* pMsg);

// Mouse capture: the captured window gets every mouse message, also outside its area, until
// it releases it or another window takes it (WM_CAPTURECHANGED tells the loser).
HWND SetCapture(HWND hWnd);
HWND GetCapture();
BOOL ReleaseCapture();
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT nCmd);
HWND GetDesktopWindow();
int GetClassName(HWND hWnd, char16_t* buffer, int maxCount);
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL ClientToScreen(HWND hWnd, POINT* point);
BOOL ScreenToClient(HWND hWnd, POINT* point);
// Top-level windows, the most recently activated first; the callback answers FALSE to stop.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
HWND WindowFromPoint(POINT point);

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
// The timers armed now on the user-interface thread: each window's, the window-less ones and
// the thread timers (no window), so that a test can see that a program at rest keeps none.
struct ArmedTimer {
    HWND window = nullptr;
    UINT_PTR id = 0;
};
std::vector<ArmedTimer> ArmedTimers();

// Keys: the high bit (a negative answer) tells the key is down, bit 0 that a toggle key is on.
SHORT GetKeyState(int nVirtKey);
// Sets what GetKeyState answers from 256 entries (high bit: down) until the next input event.
BOOL SetKeyboardState(const BYTE* lpKeyState);
SHORT GetAsyncKeyState(int vKey);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* lpEventTrack);
DWORD GetMessageTime();
DWORD GetMessagePos();
UINT GetDoubleClickTime();
// The caret blink time in ms; tests and settings may change it (0 or INFINITE: no blinking).
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT uMSeconds);
constexpr UINT INFINITE_BLINK = 0xFFFFFFFF;

// Pointer shapes: the standard shapes (a null module with IDC_*) and the program's cursor
// resources (CURSOR statements of the resource script).
HCURSOR LoadCursor(HINSTANCE hInstance, const char16_t* lpCursorName);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR hCursor);
// The hot spot and size of a cursor, for tests and drawing.
BOOL GetCursorHotSpot(HCURSOR hCursor, POINT* hotSpot, SIZE* size);

int GetSystemMetrics(int nIndex);
// The fonts of the window parts (SPI_GETNONCLIENTMETRICS, pvParam one of these): the
// desktop's user-interface font for each.
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
struct NONCLIENTMETRICSW {
    UINT cbSize = sizeof(NONCLIENTMETRICSW);
    LOGFONTW lfCaptionFont;
    LOGFONTW lfSmCaptionFont;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
};
// The drag distances can be set (uiParam pixels) and the part fonts read; FALSE for any
// other action.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
BOOL MessageBeep(UINT uType);
