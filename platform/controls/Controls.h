// The control classes: thin objects over the standard and common controls. Each method
// sends the control its message, so a control made from a dialog template and subclassed
// into one of these (SubclassDlgItem) behaves the same as one made with Create. Owner-drawn
// buttons, statics, combo boxes and list boxes get DrawItem / MeasureItem when their parent
// leaves WM_DRAWITEM / WM_MEASUREITEM to them.
#pragma once

#include "platform/windows/CWnd.h"
#include "platform/base/WinCtrls.h"

#include <string>

class CButton : public CWnd {
public:
    BOOL Create(const char16_t* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON hIcon);
    void Click();
    // The size the button's text needs (BCM_GETIDEALSIZE): a multi-line button given a width
    // in cx answers the height of its text wrapped to that width.
    BOOL GetIdealSize(SIZE* pSize) const;
    // Owner-drawn buttons (BS_OWNERDRAW) draw themselves here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {
public:
    BOOL Create(const char16_t* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetLimitText(UINT nMax);
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
    UINT GetLimitText() const;
    // Scrolls the caret into view unless bNoScroll.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    DWORD GetSel() const;
    void ReplaceSel(const char16_t* lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    // The client position of a character's top left as the box is scrolled now; (-1, -1) for
    // an index at or past the end of the text.
    CPoint PosFromChar(UINT nChar) const;
    void ScrollCaret();
};

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int AddString(const char16_t* lpszString);
    int InsertString(int nIndex, const char16_t* lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int FindString(int nStartAfter, const char16_t* lpszString) const;
    int FindStringExact(int nIndexStart, const char16_t* lpszFind) const;
    int SelectString(int nStartAfter, const char16_t* lpszString);
    int GetLBText(int nIndex, char16_t* lpszText) const;
    void GetLBText(int nIndex, std::u16string& rString) const;
    int GetLBTextLen(int nIndex) const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    BOOL LimitText(int nMaxChars);
    DWORD GetEditSel() const;
    BOOL SetEditSel(int nStartChar, int nEndChar);
    void Clear();
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CListBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    int GetSelItems(int nMaxItems, int* rgIndex) const;
    int AddString(const char16_t* lpszItem);
    int InsertString(int nIndex, const char16_t* lpszItem);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int FindString(int nStartAfter, const char16_t* lpszItem) const;
    int FindStringExact(int nIndexStart, const char16_t* lpszFind) const;
    int GetText(int nIndex, char16_t* lpszBuffer) const;
    void GetText(int nIndex, std::u16string& rString) const;
    int GetTextLen(int nIndex) const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    int GetItemRect(int nIndex, RECT* lpRect) const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetScrollPos() const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL SetScrollInfo(const SCROLLINFO* lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* lpScrollInfo, UINT nMask = SIF_ALL) const;
};

class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetPos() const;
    void SetPos(int nPos);
    void GetRange(int& nMin, int& nMax) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    void SetTicFreq(int nFreq);
    int SetPageSize(int nSize);
    int GetPageSize() const;
    int SetLineSize(int nSize);
    int GetLineSize() const;
};

class CSpinButtonCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetPos() const; // LOWORD the position, HIWORD non-zero on error, as the platform answers
    int SetPos(int nPos);
    int GetPos32(BOOL* lpbError = nullptr) const;
    int SetPos32(int nPos);
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange32(int& lower, int& upper) const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
};

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int GetPos() const;
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
};

class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetItemCount() const;
    LONG InsertItem(int nItem, const char16_t* lpszItem);
    LONG InsertItem(int nItem, TCITEMW* pTabCtrlItem);
    BOOL GetItem(int nItem, TCITEMW* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEMW* pTabCtrlItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetCurSel() const;
    int SetCurSel(int nItem);
    BOOL GetItemRect(int nItem, RECT* lpRect) const;
    // The display area of a window rectangle (bLarger FALSE), or the other way round.
    void AdjustRect(BOOL bLarger, RECT* lpRect);
};

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetItemCount() const;
    int InsertColumn(int nCol, const char16_t* lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    int InsertItem(int nItem, const char16_t* lpszItem);
    int InsertItem(const LVITEMW* pItem);
    BOOL SetItemText(int nItem, int nSubItem, const char16_t* lpszText);
    std::u16string GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // The item's row in client coordinates; false for no such item.
    BOOL GetItemRect(int nItem, RECT* lpRect, UINT nCode) const;
};

// Tips shown over tools: windows (TTF_IDISHWND) or rectangles of a window.
class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, const char16_t* lpszText, const RECT* lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(const char16_t* lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void Activate(BOOL bActivate);
    int GetToolCount() const;
    // The text a tool shows now; empty when none (tests and the status line read it).
    std::u16string GetToolText(CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    void GetText(std::u16string& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;

    // A tool identified by its id over a rectangle of the window moves with the rectangle.
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, const RECT* lpRect);
    // The owner hands its mouse messages over; moving onto a tool starts the initial delay,
    // leaving every tool or pressing a button hides the tip.
    void RelayEvent(MSG* pMsg);
    // TTDT_AUTOMATIC sets the others from one time (initial, reshow a fifth of it, auto-pop
    // ten times it); a negative time restores the default.
    void SetDelayTime(UINT nDelay);
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    // Wider texts wrap at word breaks; -1 (the default) lets a tip be as wide as its text.
    int SetMaxTipWidth(int iWidth);
    int GetMaxTipWidth() const;
    // The tool whose tip shows or is about to show (its text left out); false when none.
    BOOL GetCurrentTool(TOOLINFOW* lpToolInfo) const;
    // Text rectangle to window rectangle (bLarger) or back, by the tip's margins and border.
    BOOL AdjustRect(RECT* lprc, BOOL bLarger = TRUE);
    // Hides a shown tip.
    void Pop();
    // Shows the tip of a tool now, as if the pointer had rested at the screen point; false
    // when there is no such tool, the tip is not active or its text is empty.
    BOOL ShowToolAt(CWnd* pWnd, UINT_PTR nIDTool, POINT ptScreen);
};

// The thread's tooltip: the main frame installs one, and the tips of the frame's bars show
// through it (without one, bars show the toolkit's own tips). Not owned: its owner clears
// the setting before the tip goes. Returns the previous one.
CToolTipCtrl* AfxGetThreadToolTip();
CToolTipCtrl* AfxSetThreadToolTip(CToolTipCtrl* pTip);
// Shows a bar's tip through the thread's tooltip: the tool (bar, id) over a rectangle of the
// bar's client area, with the text, as if the pointer rested at the screen point; the tooltip
// is activated for it. FALSE without a thread tooltip or with an empty text.
BOOL AfxShowThreadTip(HWND hBar, UINT_PTR nIDTool, const RECT& rect, const char16_t* text, POINT ptScreen);
// Hides the thread's tip when it shows a tool of the bar.
void AfxPopThreadTip(HWND hBar);

// Makes sure the standard control classes are registered (done by every Create and by the
// dialogs; a program making controls through CWnd::Create by class name calls it first).
void AfxRegisterStandardControls();
