/*
 * Turns method calls on the control classes into window messages and casts the answers back to the
 * types callers expect. Creation goes through one path that registers the control classes, makes
 * the window and then runs the finishing step; tooltips take a shorter path of their own. After
 * that the methods keep no copy of a control's state: the window behind m_hWnd holds it, so a call
 * made before creation gets a neutral answer. Owner-draw requests travel the other way, from the
 * parent through OnChildNotify into DrawItem and MeasureItem. Two free functions at the end let a
 * bar drive the thread's shared tooltip.
 */
#include "platform/controls/Controls.h"

#include "platform/qt/ControlSupport.h"

#include <algorithm>
#include <functional>

namespace {

// Without a window the answer is T{}, that is 0, FALSE or a null handle, and nothing is sent.
// Methods where 0 would pass for a real index, such as GetCurSel, test m_hWnd themselves and
// answer -1 or the control's error code instead. The pointer w is read unchecked, so it must not
// be null.
template <class T = LRESULT>
T Send(const CWnd* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    if (!w->m_hWnd)
        return T{};
    // SendMessage returns after the message has been handled, so pointers to locals and to the
    // caller's buffers may travel in the parameters. The cast narrows the LRESULT to T.
    return static_cast<T>(::SendMessage(w->m_hWnd, message, wParam, lParam));
}

// A null string is sent as an empty one, so a message handler that reads text gets a valid
// pointer. No copy is made here; the caller's string has to live until the send returns.
LPARAM Text(const char16_t* s) {
    return reinterpret_cast<LPARAM>(s ? s : u"");
}

// Shared body of the Create methods, tooltips excepted. On failure it returns FALSE before the
// finishing step, which needs the window's handle.
BOOL CreateControl(CWnd* w, const char16_t* cls, const char16_t* text, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id) {
    // The widget factories have to be registered before a window of one of these classes is made.
    // Repeated calls cost little, because the function returns at once after its first run.
    AfxRegisterStandardControls();
    // The qualified name calls the base class version directly, with no virtual dispatch, so a
    // Create in the derived class cannot be entered again from here.
    if (!w->CWnd::Create(cls, text, style, rect, parent, id))
        return FALSE;
    // No dialog template is involved, so the text id is 0 and flagged as absent. The step still
    // matters for controls that finish their set-up once the window exists, such as a spin finding
    // its automatic buddy.
    winqt::FinishTemplateControl(w->m_hWnd, cls, 0, false);
    return TRUE;
}

// The owner-draw requests the parent leaves to the control come here (reflection).
BOOL OwnerDrawNotify(UINT message, LPARAM lParam, const std::function<void(DRAWITEMSTRUCT*)>& draw,
                     const std::function<void(MEASUREITEMSTRUCT*)>& measure) {
    // TRUE tells the caller that the request is answered, whatever the callback did with it. An
    // empty callback counts as no handler, and the message then falls through to FALSE.
    if (message == WM_DRAWITEM && draw) {
        draw(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    // Buttons and statics pass no measure callback, so their WM_MEASUREITEM goes on to
    // CWnd::OnChildNotify; combo boxes and list boxes supply one.
    if (message == WM_MEASUREITEM && measure) {
        measure(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

// ---- CButton ---------------------------------------------------------------------------------

BOOL CButton::Create(const char16_t* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CreateControl(this, WC_BUTTONW, lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const {
    return Send<int>(this, BM_GETCHECK);
}
void CButton::SetCheck(int nCheck) {
    Send(this, BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
UINT CButton::GetState() const {
    return Send<UINT>(this, BM_GETSTATE);
}
void CButton::SetState(BOOL bHighlight) {
    Send(this, BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}
UINT CButton::GetButtonStyle() const {
    // The low 16 bits of a window style belong to the control class and the high ones to the
    // window in general. A style of 0x50000009 gives 9.
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    Send(this, BM_SETSTYLE, nStyle, bRedraw);
}
// By the platform's contract BM_SETIMAGE answers with the image set before, so the caller gets the
// old handle back and can decide what to do with it. Null removes the picture.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(
        Send(this, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CButton::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(Send(this, BM_GETIMAGE, IMAGE_BITMAP));
}
HICON CButton::SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(Send(this, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
}
void CButton::Click() {
    Send(this, BM_CLICK);
}
// A null pSize gives FALSE before anything is sent.
BOOL CButton::GetIdealSize(SIZE* pSize) const {
    return pSize && Send(this, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(pSize)) != 0;
}
// Draws nothing by itself; owner-drawn buttons do their painting in a derived class's version.
// OnChildNotify reports the request as handled even when this empty body ran.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
// Owner-draw requests end here with TRUE and leave *pResult untouched; other messages get the base
// class's treatment.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OwnerDrawNotify(
            message, lParam, [this](DRAWITEMSTRUCT* d) { DrawItem(d); }, nullptr))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CStatic ---------------------------------------------------------------------------------

BOOL CStatic::Create(const char16_t* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, WC_STATICW, lpszText, dwStyle, rect, pParentWnd, nID);
}
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(
        Send(this, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CStatic::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(Send(this, STM_GETIMAGE, IMAGE_BITMAP));
}
HICON CStatic::SetIcon(HICON hIcon) {
    // STM_SETICON carries the handle in wParam, unlike STM_SETIMAGE in SetBitmap, where wParam
    // holds the image type and lParam the handle.
    return reinterpret_cast<HICON>(Send(this, STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
}
HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(Send(this, STM_GETICON));
}
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OwnerDrawNotify(
            message, lParam, [this](DRAWITEMSTRUCT* d) { DrawItem(d); }, nullptr))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CEdit -----------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, WC_EDITW, nullptr, dwStyle, rect, pParentWnd, nID);
}
void CEdit::SetLimitText(UINT nMax) {
    Send(this, EM_LIMITTEXT, nMax);
}
UINT CEdit::GetLimitText() const {
    return Send<UINT>(this, EM_GETLIMITTEXT);
}
// By the platform's convention 0 and -1 select the whole text. The scroll is a second message sent
// after the selection, so that it follows the new caret position; bNoScroll leaves the view where
// it is.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    Send(this, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    if (!bNoScroll)
        ScrollCaret();
}
// The control writes both ends through the pointers, which keeps positions above 65535 intact. The
// locals start at 0, so without a window the caller reads an empty selection at the start.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0, end = 0;
    Send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}
// The packed form: start in the low word and end in the high word. Each has only 16 bits, so use
// the two-argument overload for long texts.
DWORD CEdit::GetSel() const {
    return Send<DWORD>(this, EM_GETSEL);
}
// A null text is sent as an empty string, which deletes the selected text.
void CEdit::ReplaceSel(const char16_t* lpszNewText, BOOL bCanUndo) {
    Send(this, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), Text(lpszNewText));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    return Send<BOOL>(this, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly));
}
int CEdit::GetLineCount() const {
    return Send<int>(this, EM_GETLINECOUNT);
}
BOOL CEdit::GetModify() const {
    return Send<BOOL>(this, EM_GETMODIFY);
}
void CEdit::SetModify(BOOL bModified) {
    Send(this, EM_SETMODIFY, static_cast<WPARAM>(bModified));
}
CPoint CEdit::PosFromChar(UINT nChar) const {
    const auto packed = static_cast<DWORD>(Send(this, EM_POSFROMCHAR, nChar));
    // The words are read as signed, because a character scrolled out to the left or above has
    // negative coordinates. A packed value of 0x0005FFF6 becomes x = -10, y = 5; without the SHORT
    // casts x would be 65526.
    return CPoint(static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed)));
}
void CEdit::ScrollCaret() {
    Send(this, EM_SCROLLCARET);
}

// ---- CComboBox -------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, WC_COMBOBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const {
    return Send<int>(this, CB_GETCOUNT);
}
int CComboBox::GetCurSel() const {
    // The window test is needed because Send would answer 0, which means the first item is
    // selected.
    return m_hWnd ? Send<int>(this, CB_GETCURSEL) : CB_ERR;
}
int CComboBox::SetCurSel(int nSelect) {
    return Send<int>(this, CB_SETCURSEL, static_cast<WPARAM>(nSelect));
}
int CComboBox::AddString(const char16_t* lpszString) {
    return Send<int>(this, CB_ADDSTRING, 0, Text(lpszString));
}
int CComboBox::InsertString(int nIndex, const char16_t* lpszString) {
    return Send<int>(this, CB_INSERTSTRING, static_cast<WPARAM>(nIndex), Text(lpszString));
}
int CComboBox::DeleteString(UINT nIndex) {
    return Send<int>(this, CB_DELETESTRING, nIndex);
}
void CComboBox::ResetContent() {
    Send(this, CB_RESETCONTENT);
}
// The search begins after nStartAfter, so -1 starts it at the first item. FindString matches a
// prefix, FindStringExact the whole text.
int CComboBox::FindString(int nStartAfter, const char16_t* lpszString) const {
    return Send<int>(this, CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), Text(lpszString));
}
int CComboBox::FindStringExact(int nIndexStart, const char16_t* lpszFind) const {
    return Send<int>(this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), Text(lpszFind));
}
int CComboBox::SelectString(int nStartAfter, const char16_t* lpszString) {
    return Send<int>(this, CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), Text(lpszString));
}
// The message carries no buffer size. The caller must provide room for GetLBTextLen(nIndex)
// characters plus the terminator.
int CComboBox::GetLBText(int nIndex, char16_t* lpszText) const {
    return Send<int>(this, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText));
}
// Asks for the length first, then lets the control write straight into the string. A negative
// length, from a bad index or a missing window, leaves rString empty.
void CComboBox::GetLBText(int nIndex, std::u16string& rString) const {
    int length = GetLBTextLen(nIndex);
    if (length < 0) {
        rString.clear();
        return;
    }
    // The extra character is room for the terminator the control writes. For "Red" the length is
    // 3, the buffer gets 4 characters, and the resize below cuts it back to 3 so that the
    // terminator is not counted as text.
    rString.assign(static_cast<std::size_t>(length) + 1, u'\0');
    // data() is a char16_t pointer, so this picks the raw overload and does not call itself again.
    GetLBText(nIndex, rString.data());
    rString.resize(static_cast<std::size_t>(length));
}
int CComboBox::GetLBTextLen(int nIndex) const {
    // CB_ERR is negative, which GetLBText relies on to tell a missing window from an item with
    // empty text, whose length is 0.
    return m_hWnd ? Send<int>(this, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)) : CB_ERR;
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return Send<DWORD_PTR>(this, CB_GETITEMDATA, static_cast<WPARAM>(nIndex));
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return Send<int>(this, CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
}
void CComboBox::ShowDropDown(BOOL bShowIt) {
    Send(this, CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt));
}
BOOL CComboBox::GetDroppedState() const {
    return Send<BOOL>(this, CB_GETDROPPEDSTATE);
}
// On the platform an index of -1 means the selection field rather than an item in the list.
int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    return Send<int>(this, CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), cyItemHeight);
}
int CComboBox::GetItemHeight(int nIndex) const {
    return Send<int>(this, CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex));
}
BOOL CComboBox::LimitText(int nMaxChars) {
    return Send<BOOL>(this, CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars));
}
// Start is in the low word and end in the high word, the same packing SetEditSel sends.
DWORD CComboBox::GetEditSel() const {
    return Send<DWORD>(this, CB_GETEDITSEL);
}
// Both positions are cut to 16 bits to share one parameter. 0 and -1 pack to 0xFFFF0000, which the
// platform reads as everything from the start to the end.
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
    return Send<BOOL>(this, CB_SETEDITSEL, 0,
                      MAKELPARAM(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar)));
}
void CComboBox::Clear() {
    Send(this, WM_CLEAR);
}
// Like MeasureItem below, an empty default for owner-drawn boxes; the derived class supplies the
// content. Without its own MeasureItem the request's fields stay as the sender filled them.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Both kinds of owner-draw request are taken here, since an owner-drawn list also has to say how
// tall its items are.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OwnerDrawNotify(
            message, lParam, [this](DRAWITEMSTRUCT* d) { DrawItem(d); },
            [this](MEASUREITEMSTRUCT* m) { MeasureItem(m); }))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CListBox --------------------------------------------------------------------------------

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, WC_LISTBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const {
    return Send<int>(this, LB_GETCOUNT);
}
int CListBox::GetCurSel() const {
    // LB_ERR rather than the 0 of Send, for the same reason as in the combo box: 0 is the first
    // item.
    return m_hWnd ? Send<int>(this, LB_GETCURSEL) : LB_ERR;
}
int CListBox::SetCurSel(int nSelect) {
    return Send<int>(this, LB_SETCURSEL, static_cast<WPARAM>(nSelect));
}
int CListBox::GetSel(int nIndex) const {
    return Send<int>(this, LB_GETSEL, static_cast<WPARAM>(nIndex));
}
int CListBox::SetSel(int nIndex, BOOL bSelect) {
    // LB_SETSEL takes the flag in wParam and the index in lParam, the reverse of the neighbouring
    // messages. An index of -1 applies the flag to all items of a multiple-selection list.
    return Send<int>(this, LB_SETSEL, static_cast<WPARAM>(bSelect), nIndex);
}
int CListBox::GetSelCount() const {
    return Send<int>(this, LB_GETSELCOUNT);
}
// rgIndex must have room for nMaxItems integers. The answer is how many were written, so only that
// many entries may be read.
int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const {
    return Send<int>(this, LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex));
}
int CListBox::AddString(const char16_t* lpszItem) {
    return Send<int>(this, LB_ADDSTRING, 0, Text(lpszItem));
}
int CListBox::InsertString(int nIndex, const char16_t* lpszItem) {
    return Send<int>(this, LB_INSERTSTRING, static_cast<WPARAM>(nIndex), Text(lpszItem));
}
int CListBox::DeleteString(UINT nIndex) {
    return Send<int>(this, LB_DELETESTRING, nIndex);
}
void CListBox::ResetContent() {
    Send(this, LB_RESETCONTENT);
}
int CListBox::FindString(int nStartAfter, const char16_t* lpszItem) const {
    return Send<int>(this, LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), Text(lpszItem));
}
int CListBox::FindStringExact(int nIndexStart, const char16_t* lpszFind) const {
    return Send<int>(this, LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), Text(lpszFind));
}
// As with the combo box, no buffer size is sent: the buffer needs GetTextLen(nIndex) + 1
// characters.
int CListBox::GetText(int nIndex, char16_t* lpszBuffer) const {
    return Send<int>(this, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer));
}
void CListBox::GetText(int nIndex, std::u16string& rString) const {
    int length = GetTextLen(nIndex);
    if (length < 0) {
        rString.clear();
        return;
    }
    // One character more than the text for the terminator, removed again by the resize after the
    // copy. An item of 5 characters uses a buffer of 6.
    rString.assign(static_cast<std::size_t>(length) + 1, u'\0');
    GetText(nIndex, rString.data());
    rString.resize(static_cast<std::size_t>(length));
}
int CListBox::GetTextLen(int nIndex) const {
    // The negative LB_ERR makes GetText clear its string when there is no window.
    return m_hWnd ? Send<int>(this, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)) : LB_ERR;
}
DWORD_PTR CListBox::GetItemData(int nIndex) const {
    return Send<DWORD_PTR>(this, LB_GETITEMDATA, static_cast<WPARAM>(nIndex));
}
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return Send<int>(this, LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
}
int CListBox::GetTopIndex() const {
    return Send<int>(this, LB_GETTOPINDEX);
}
int CListBox::SetTopIndex(int nIndex) {
    return Send<int>(this, LB_SETTOPINDEX, static_cast<WPARAM>(nIndex));
}
int CListBox::GetItemRect(int nIndex, RECT* lpRect) const {
    return Send<int>(this, LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}
int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    return Send<int>(this, LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), cyItemHeight);
}
int CListBox::GetItemHeight(int nIndex) const {
    return Send<int>(this, LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex));
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OwnerDrawNotify(
            message, lParam, [this](DRAWITEMSTRUCT* d) { DrawItem(d); },
            [this](MEASUREITEMSTRUCT* m) { MeasureItem(m); }))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CScrollBar ------------------------------------------------------------------------------

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, WC_SCROLLBARW, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const {
    return Send<int>(this, SBM_GETPOS);
}
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) {
    return Send<int>(this, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw);
}
// The pointers go to the control as they are, so without a window neither value is written.
void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const {
    Send(this, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
}
// The redraw argument has no name and no effect here; SBM_SETRANGE is sent in either case.
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) {
    Send(this, SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
}
// The message answers with the scroll position and not with success, so its answer is dropped and
// the method returns TRUE in every case.
BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* lpScrollInfo, BOOL bRedraw) {
    Send(this, SBM_SETSCROLLINFO, static_cast<WPARAM>(bRedraw), reinterpret_cast<LPARAM>(lpScrollInfo));
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* lpScrollInfo, UINT nMask) const {
    if (!lpScrollInfo)
        return FALSE;
    // nMask replaces whatever mask the caller left in the structure; it decides which fields the
    // control fills in.
    lpScrollInfo->fMask = nMask;
    return Send<BOOL>(this, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo));
}

// ---- CSliderCtrl -----------------------------------------------------------------------------

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, TRACKBAR_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CSliderCtrl::GetPos() const {
    return Send<int>(this, TBM_GETPOS);
}
void CSliderCtrl::SetPos(int nPos) {
    Send(this, TBM_SETPOS, TRUE, nPos);
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const {
    return Send<int>(this, TBM_GETRANGEMIN);
}
int CSliderCtrl::GetRangeMax() const {
    return Send<int>(this, TBM_GETRANGEMAX);
}
// Two messages set the two ends. The first is told not to redraw, so a repaint is asked for at
// most once, after both ends are in place.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) {
    Send(this, TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) {
    Send(this, TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
void CSliderCtrl::SetTicFreq(int nFreq) {
    Send(this, TBM_SETTICFREQ, static_cast<WPARAM>(nFreq));
}
int CSliderCtrl::SetPageSize(int nSize) {
    // The new size travels in lParam and the answer is the previous one, as it is for SetLineSize.
    return Send<int>(this, TBM_SETPAGESIZE, 0, nSize);
}
int CSliderCtrl::GetPageSize() const {
    return Send<int>(this, TBM_GETPAGESIZE);
}
int CSliderCtrl::SetLineSize(int nSize) {
    return Send<int>(this, TBM_SETLINESIZE, 0, nSize);
}
int CSliderCtrl::GetLineSize() const {
    return Send<int>(this, TBM_GETLINESIZE);
}

// ---- CSpinButtonCtrl -------------------------------------------------------------------------

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, UPDOWN_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CSpinButtonCtrl::GetPos() const {
    return Send<int>(this, UDM_GETPOS);
}
int CSpinButtonCtrl::SetPos(int nPos) {
    // Only the low 16 bits of the position are sent: 70000 would arrive as 4464. SetPos32 takes
    // the full range.
    return Send<int>(this, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(nPos), 0));
}
int CSpinButtonCtrl::GetPos32(BOOL* lpbError) const {
    return Send<int>(this, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError));
}
int CSpinButtonCtrl::SetPos32(int nPos) {
    return Send<int>(this, UDM_SETPOS32, 0, nPos);
}
void CSpinButtonCtrl::SetRange(short nLower, short nUpper) {
    // The up-down message wants the upper end in the low word and the lower end in the high word,
    // so 1 to 10 packs to 0x0001000A. CProgressCtrl::SetRange packs the other way round; do not
    // copy one to the other.
    Send(this, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
}
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    Send(this, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
// The references are filled by the control directly and keep their old values when there is no
// window.
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    Send(this, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
// A null pWndBuddy sends a null handle, which takes the buddy away. The result is the buddy the
// spin had before, wrapped from its handle.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    return FromHandle(reinterpret_cast<HWND>(
        Send(this, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
    return FromHandle(reinterpret_cast<HWND>(Send(this, UDM_GETBUDDY)));
}

// ---- CProgressCtrl ---------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, PROGRESS_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short nLower, short nUpper) {
    // Lower end in the low word, upper in the high word: 1 to 10 packs to 0x000A0001. Ends beyond
    // 16 bits need SetRange32.
    Send(this, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    Send(this, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    // The two integers stand in for the platform's range structure, low end first. They start at
    // 0, so without a window the range reads as 0 to 0.
    int range[2] = {0, 0};
    Send(this, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(range));
    nLower = range[0];
    nUpper = range[1];
}
int CProgressCtrl::GetPos() const {
    return Send<int>(this, PBM_GETPOS);
}
int CProgressCtrl::SetPos(int nPos) {
    return Send<int>(this, PBM_SETPOS, static_cast<WPARAM>(nPos));
}
// Moves the bar by nPos from where it stands, whereas SetPos sets the position itself and StepIt
// moves it by the amount given to SetStep.
int CProgressCtrl::OffsetPos(int nPos) {
    return Send<int>(this, PBM_DELTAPOS, static_cast<WPARAM>(nPos));
}
int CProgressCtrl::SetStep(int nStep) {
    return Send<int>(this, PBM_SETSTEP, static_cast<WPARAM>(nStep));
}
int CProgressCtrl::StepIt() {
    return Send<int>(this, PBM_STEPIT);
}

// ---- CTabCtrl --------------------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, WC_TABCONTROLW, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CTabCtrl::GetItemCount() const {
    return Send<int>(this, TCM_GETITEMCOUNT);
}
// Builds an item that carries text alone and passes it to the structure overload. The mask tells
// the control which fields to read; the cast is there because the structure's text pointer is not
// const.
LONG CTabCtrl::InsertItem(int nItem, const char16_t* lpszItem) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char16_t*>(lpszItem ? lpszItem : u"");
    return InsertItem(nItem, &item);
}
LONG CTabCtrl::InsertItem(int nItem, TCITEMW* pTabCtrlItem) {
    return static_cast<LONG>(
        Send(this, TCM_INSERTITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
}
BOOL CTabCtrl::GetItem(int nItem, TCITEMW* pTabCtrlItem) const {
    return Send<BOOL>(this, TCM_GETITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEMW* pTabCtrlItem) {
    return Send<BOOL>(this, TCM_SETITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem));
}
BOOL CTabCtrl::DeleteItem(int nItem) {
    return Send<BOOL>(this, TCM_DELETEITEM, static_cast<WPARAM>(nItem));
}
BOOL CTabCtrl::DeleteAllItems() {
    return Send<BOOL>(this, TCM_DELETEALLITEMS);
}
int CTabCtrl::GetCurSel() const {
    // -1 is also the platform's answer for no selected tab, so callers need a single test for both
    // cases.
    return m_hWnd ? Send<int>(this, TCM_GETCURSEL) : -1;
}
int CTabCtrl::SetCurSel(int nItem) {
    return Send<int>(this, TCM_SETCURSEL, static_cast<WPARAM>(nItem));
}
BOOL CTabCtrl::GetItemRect(int nItem, RECT* lpRect) const {
    return Send<BOOL>(this, TCM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect));
}
// Changes the rectangle in place. TRUE turns a page area into the control rectangle needed around
// it, FALSE turns the control's rectangle into the area left for the page.
void CTabCtrl::AdjustRect(BOOL bLarger, RECT* lpRect) {
    Send(this, TCM_ADJUSTRECT, static_cast<WPARAM>(bLarger), reinterpret_cast<LPARAM>(lpRect));
}

// ---- CListCtrl -------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListCtrl::GetItemCount() const {
    return Send<int>(this, LVM_GETITEMCOUNT);
}
int CListCtrl::InsertColumn(int nCol, const char16_t* lpszColumnHeading, int nFormat, int nWidth,
                            int nSubItem) {
    LVCOLUMNW column;
    // A negative nWidth leaves the width bit out, so the control ignores cx and uses its own
    // default. With 80 the bit is set and the column gets 80; a width of 0 also counts as given.
    column.mask = LVCF_TEXT | LVCF_FMT | (nWidth >= 0 ? LVCF_WIDTH : 0);
    column.fmt = nFormat;
    column.cx = nWidth;
    column.pszText = const_cast<char16_t*>(lpszColumnHeading ? lpszColumnHeading : u"");
    column.iSubItem = nSubItem;
    return Send<int>(this, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column));
}
BOOL CListCtrl::DeleteColumn(int nCol) {
    return Send<BOOL>(this, LVM_DELETECOLUMN, static_cast<WPARAM>(nCol));
}
int CListCtrl::GetColumnWidth(int nCol) const {
    return Send<int>(this, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol));
}
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    return Send<BOOL>(this, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx);
}
int CListCtrl::InsertItem(int nItem, const char16_t* lpszItem) {
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<char16_t*>(lpszItem ? lpszItem : u"");
    return InsertItem(&item);
}
int CListCtrl::InsertItem(const LVITEMW* pItem) {
    // -1 marks failure, since 0 is the index of a first item.
    return m_hWnd ? Send<int>(this, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem)) : -1;
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char16_t* lpszText) {
    LVITEMW item;
    // No mask is set: the message itself says that text is meant, with the row in wParam and the
    // column in iSubItem.
    item.iSubItem = nSubItem;
    item.pszText = const_cast<char16_t*>(lpszText ? lpszText : u"");
    return Send<BOOL>(this, LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
}
// Reads into a fixed buffer of 1024 characters, terminator included, so longer text comes back cut
// short. The message answers with the number of characters copied, which becomes the string's
// length.
std::u16string CListCtrl::GetItemText(int nItem, int nSubItem) const {
    std::u16string buffer(1024, u'\0');
    LVITEMW item;
    item.iSubItem = nSubItem;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    int n = Send<int>(this, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
    // A negative answer is raised to 0 first; cast straight to an unsigned size it would become a
    // huge length and resize would throw.
    buffer.resize(static_cast<std::size_t>(std::max(n, 0)));
    return buffer;
}
// The row goes in the structure's iItem and wParam stays 0, unlike SetItemText and SetItemState,
// which pass the row in wParam.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    LVITEMW item;
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return Send<BOOL>(this, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEMW item;
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // The value arrives in item.lParam, not in the message's answer, which is not looked at. If
    // the control writes nothing, the caller gets what lParam held when the item was made.
    Send(this, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<DWORD_PTR>(item.lParam);
}
// Only the bits in nMask change, to their values in nState. A state of 0 with LVIS_SELECTED as the
// mask deselects the row and leaves its focus alone.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEMW item;
    item.state = nState;
    item.stateMask = nMask;
    return Send<BOOL>(this, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
}
UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return Send<UINT>(this, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask);
}
BOOL CListCtrl::DeleteItem(int nItem) {
    return Send<BOOL>(this, LVM_DELETEITEM, static_cast<WPARAM>(nItem));
}
BOOL CListCtrl::DeleteAllItems() {
    return Send<BOOL>(this, LVM_DELETEALLITEMS);
}
// The search starts after nItem, so -1 includes the first row. To walk the selected rows, pass
// each answer back in as nItem until -1 comes out.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    return m_hWnd ? Send<int>(this, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), nFlags) : -1;
}
UINT CListCtrl::GetSelectedCount() const {
    return Send<UINT>(this, LVM_GETSELECTEDCOUNT);
}
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    return Send<BOOL>(this, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK);
}
// lpRect is both input and output: it carries nCode in and the measured rectangle out, so its
// earlier left value is lost even if the call fails.
BOOL CListCtrl::GetItemRect(int nItem, RECT* lpRect, UINT nCode) const {
    if (!lpRect)
        return FALSE;
    // The message takes the part of the item it measures in the rectangle's left.
    lpRect->left = static_cast<LONG>(nCode);
    return Send<BOOL>(this, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect));
}

// ---- CToolTipCtrl ----------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    // Tooltips do not go through CreateControl, so the registration has to be repeated here. The
    // window is a popup of zero size with pParentWnd as its owner, and no finishing step is run.
    AfxRegisterStandardControls();
    return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, 0);
}

namespace {
// Builds the key by which a tip finds a tool, the pair of window and id. An id of 0 makes the
// whole window the tool and uses its handle as the id; any other id names an area inside the
// window. Deleting or updating a tool must pass the same pWnd and nIDTool as AddTool did, or the
// key will not match.
TOOLINFOW ToolOf(CWnd* pWnd, UINT_PTR nIDTool, const char16_t* text) {
    TOOLINFOW ti;
    ti.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
    if (nIDTool == 0) {
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.uId = reinterpret_cast<UINT_PTR>(ti.hwnd);
    } else {
        // TTF_SUBCLASS, set in both branches, has the tip watch the window's mouse messages
        // itself, so that the program need not relay them.
        ti.uFlags = TTF_SUBCLASS;
        ti.uId = nIDTool;
    }
    ti.lpszText = const_cast<char16_t*>(text ? text : u"");
    return ti;
}
} // namespace

// The rectangle matters for a tool with an id, where it bounds the area in the window's client
// coordinates. A tool that is a whole window needs none.
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, const char16_t* lpszText, const RECT* lpRectTool, UINT_PTR nIDTool) {
    TOOLINFOW ti = ToolOf(pWnd, nIDTool, lpszText);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    return Send<BOOL>(this, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    // Only the window and id identify the tool to remove, so no text is given.
    TOOLINFOW ti = ToolOf(pWnd, nIDTool, nullptr);
    Send(this, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::UpdateTipText(const char16_t* lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFOW ti = ToolOf(pWnd, nIDTool, lpszText);
    Send(this, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::Activate(BOOL bActivate) {
    Send(this, TTM_ACTIVATE, static_cast<WPARAM>(bActivate));
}
int CToolTipCtrl::GetToolCount() const {
    return Send<int>(this, TTM_GETTOOLCOUNT);
}

void CToolTipCtrl::GetText(std::u16string& str, CWnd* pWnd, UINT_PTR nIDTool) const {
    str = GetToolText(pWnd, nIDTool);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, const RECT* lpRect) {
    TOOLINFOW ti = ToolOf(pWnd, nIDTool, nullptr);
    if (lpRect)
        ti.rect = *lpRect;
    Send(this, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::RelayEvent(MSG* pMsg) {
    Send(this, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
}

void CToolTipCtrl::SetDelayTime(UINT nDelay) {
    // TTDT_AUTOMATIC derives the initial, reshow and display times from this one value. The time
    // is kept to 16 bits, so the longest is 65535 milliseconds.
    Send(this, TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(nDelay & 0xFFFF));
}

// Despite its name, dwDuration chooses which delay to set, one of the TTDT_ values; iTime is the
// time in milliseconds, cut to 16 bits. The number of arguments selects between this and the
// overload above.
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
    Send(this, TTM_SETDELAYTIME, dwDuration, static_cast<LPARAM>(static_cast<WORD>(iTime)));
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
    return Send<int>(this, TTM_GETDELAYTIME, dwDuration);
}

// Answers with the previous width. On the platform, -1 removes the limit, and a set width is what
// lets long text break into several lines.
int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
    return Send<int>(this, TTM_SETMAXTIPWIDTH, 0, static_cast<LPARAM>(iWidth));
}

int CToolTipCtrl::GetMaxTipWidth() const {
    return Send<int>(this, TTM_GETMAXTIPWIDTH);
}

BOOL CToolTipCtrl::GetCurrentTool(TOOLINFOW* lpToolInfo) const {
    return Send<BOOL>(this, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
}

// Converts in place between a tip's text area and its window rectangle: bLarger TRUE goes from
// text to window, FALSE the other way.
BOOL CToolTipCtrl::AdjustRect(RECT* lprc, BOOL bLarger) {
    return Send<BOOL>(this, TTM_ADJUSTRECT, static_cast<WPARAM>(bLarger), reinterpret_cast<LPARAM>(lprc));
}

void CToolTipCtrl::Pop() {
    Send(this, TTM_POP);
}

// The tool is named by the same window and id as in AddTool, and the point is in screen
// coordinates. Both travel in one structure because the message has a single pointer to carry
// them.
BOOL CToolTipCtrl::ShowToolAt(CWnd* pWnd, UINT_PTR nIDTool, POINT ptScreen) {
    TTSHOWTOOLINFO at;
    at.tool = ToolOf(pWnd, nIDTool, nullptr);
    at.point = ptScreen;
    return Send<BOOL>(this, TTM_SHOWTOOLAT, 0, reinterpret_cast<LPARAM>(&at));
}

// Shows the shared tip for one item of a bar. It answers FALSE and changes nothing when the thread
// has no tip, the tip has no window, or the text is null or empty.
BOOL AfxShowThreadTip(HWND hBar, UINT_PTR nIDTool, const RECT& rect, const char16_t* text, POINT ptScreen) {
    CToolTipCtrl* tip = AfxGetThreadToolTip();
    if (!tip || !tip->GetSafeHwnd() || !text || !*text)
        return FALSE;
    TTSHOWTOOLINFO at;
    at.tool.hwnd = hBar;
    at.tool.uId = nIDTool;
    at.tool.rect = rect;
    // Neither a window tool (the toolkit would show its own tip too) nor subclassing: the
    // bar says when to show.
    at.tool.uFlags = 0;
    at.tool.lpszText = const_cast<char16_t*>(text);
    // The tool is added before it is shown, from the same structure the show request carries, so
    // both messages name the same window and id.
    Send(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&at.tool));
    // An inactive tip does not appear, so activation has to come before the request to show it.
    tip->Activate(TRUE);
    at.point = ptScreen;
    return Send<BOOL>(tip, TTM_SHOWTOOLAT, 0, reinterpret_cast<LPARAM>(&at));
}

// Hides the shared tip only while it is showing a tool of hBar, so one bar cannot take down a tip
// that another has put up.
void AfxPopThreadTip(HWND hBar) {
    CToolTipCtrl* tip = AfxGetThreadToolTip();
    // Filled by GetCurrentTool in the condition below. The order of the tests matters:
    // current.hwnd is compared only after that call has succeeded.
    TOOLINFOW current;
    if (tip && tip->GetSafeHwnd() && tip->GetCurrentTool(&current) && current.hwnd == hBar)
        tip->Pop();
}

// The buffer starts as zeros, so when there is no window or nothing is written the result is an
// empty string.
std::u16string CToolTipCtrl::GetToolText(CWnd* pWnd, UINT_PTR nIDTool) const {
    std::u16string buffer(1024, u'\0');
    TOOLINFOW ti = ToolOf(pWnd, nIDTool, nullptr);
    // Replaces the empty literal that ToolOf put there; the control writes through this pointer,
    // and its capacity of 1024 goes in wParam.
    ti.lpszText = buffer.data();
    Send(this, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&ti));
    // The text's length is found by looking for the terminator, not from the message's answer.
    // After "Open" is written the string shrinks from 1024 characters to 4.
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer;
}
