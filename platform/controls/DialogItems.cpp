// Child controls addressed by id, and subclassing: the helpers every window has for the
// controls of its dialog template.
#include "platform/windows/CWnd.h"
#include "platform/base/WinCtrls.h"
#include "platform/qt/QtWindow.h"

#include <cstdio>
#include <map>

using namespace winqt;

namespace {

// The object a window had before it was subclassed, given back by UnsubclassWindow.
std::map<HWND, CWnd*>& Previous() {
    // The map is allocated once and never deleted, so it stays usable while other static objects
    // are being destroyed at exit.
    static auto* previous = new std::map<HWND, CWnd*>;
    return *previous;
}

// Gives null both for an id with no control and for a control object without a window, so callers
// need one test and then do nothing or return an empty result.
HWND ItemOf(const CWnd* wnd, int nID) {
    CWnd* item = wnd->GetDlgItem(nID);
    return item ? item->m_hWnd : nullptr;
}

} // namespace

void CWnd::SetDlgItemText(int nID, const char16_t* lpszString) {
    if (HWND h = ItemOf(this, nID))
        ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : u""));
}

int CWnd::GetDlgItemText(int nID, char16_t* lpStr, int nMaxCount) const {
    if (!lpStr || nMaxCount <= 0)
        return 0;
    HWND h = ItemOf(this, nID);
    if (!h) {
        // A missing control still leaves a terminated, empty string in the caller's buffer.
        lpStr[0] = 0;
        return 0;
    }
    return static_cast<int>(
        ::SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpStr)));
}

int CWnd::GetDlgItemText(int nID, std::u16string& rString) const {
    CWnd* item = GetDlgItem(nID);
    rString = item ? item->GetWindowText() : std::u16string();
    return static_cast<int>(rString.size());
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    // The longest text is "-2147483648", 11 characters and the terminator, so 16 is enough.
    char buffer[16];
    if (bSigned)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(nValue));
    else
        std::snprintf(buffer, sizeof buffer, "%u", nValue);
    std::u16string text(buffer, buffer + std::char_traits<char>::length(buffer));
    SetDlgItemText(nID, text.c_str());
}

// Leading blanks and a sign (when signed) are taken; anything after the digits makes it fail,
// as do an empty text and a value that does not fit.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    // Failure is reported up front, so every early return below needs only its 0. A caller that
    // passes no lpTrans can't tell a failure from a real 0.
    if (lpTrans)
        *lpTrans = FALSE;
    CWnd* item = GetDlgItem(nID);
    if (!item)
        return 0;
    std::u16string t = item->GetWindowText();
    std::size_t k = 0;
    while (k < t.size() && (t[k] == u' ' || t[k] == u'\t'))
        ++k;
    bool negative = false;
    // In unsigned mode a sign is not consumed, so "-5" fails at the digit test below.
    if (bSigned && k < t.size() && (t[k] == u'-' || t[k] == u'+'))
        negative = t[k++] == u'-';
    if (k >= t.size() || t[k] < u'0' || t[k] > u'9')
        return 0;
    unsigned long long value = 0;
    for (; k < t.size() && t[k] >= u'0' && t[k] <= u'9'; ++k) {
        value = value * 10 + static_cast<unsigned>(t[k] - u'0');
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit value can't overflow however long the text is.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    // Blanks after the number are accepted: "42 " gives 42, while "42x" stops at the x and fails.
    while (k < t.size() && (t[k] == u' ' || t[k] == u'\t'))
        ++k;
    if (k != t.size())
        return 0;
    // The negative range reaches one further: "-2147483648" is taken, "2147483648" is not.
    if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    // Negated in 64 bits and then narrowed, so "-5" returns 0xFFFFFFFB, which the caller casts
    // back to int.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (HWND h = ItemOf(this, nIDButton))
        ::SendMessage(h, BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    HWND h = ItemOf(this, nIDButton);
    return h ? static_cast<UINT>(::SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// Sets every button in the range, so the earlier choice is cleared too. An nIDCheckButton outside
// the range leaves them all unchecked.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND h = ItemOf(this, nID);
    return h ? ::SendMessage(h, message, wParam, lParam) : 0;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    std::vector<HWND> items = ChildrenOf(m_hWnd);
    if (items.empty())
        return nullptr;
    auto takesTab = [](HWND h) {
        WindowRecord* r = Record(h);
        return r && (r->style & WS_TABSTOP) && r->enabled && r->widget && !r->widget->isHidden();
    };
    std::size_t n = items.size();
    // Without a pWndCtl found among the children, the search starts one step outside the list:
    // forwards it tries item 0 first, backwards item n - 1.
    std::size_t start = n - 1;
    if (bPrevious)
        start = 0;
    for (std::size_t k = 0; pWndCtl && k < n; ++k)
        if (items[k] == pWndCtl->m_hWnd)
            start = k;
    for (std::size_t step = 1; step <= n; ++step) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n =
        // 4, start = 0 and step = 1, going back gives 3. The last step returns to start itself, so
        // a lone tab stop is its own neighbour.
        std::size_t k = bPrevious ? (start + n - step) % n : (start + step) % n;
        if (takesTab(items[k]))
            return FromHandle(items[k]);
    }
    return nullptr;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    if (!r || (m_hWnd && m_hWnd != hWnd))
        return FALSE;
    CWnd* old = r->wnd;
    // Already attached: succeeds without calling PreSubclassWindow again.
    if (old == this)
        return TRUE;
    if (old) {
        // Only one object holds the handle at a time; the displaced one is remembered for
        // UnsubclassWindow.
        old->m_hWnd = nullptr;
        Previous()[hWnd] = old;
    }
    r->wnd = this;
    m_hWnd = hWnd;
    // Called once both links are set, so an override can already use m_hWnd.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent)
        return FALSE;
    CWnd* item = pParent->GetDlgItem(static_cast<int>(nID));
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    HWND h = m_hWnd;
    WindowRecord* r = Record(h);
    if (!r || r->wnd != this)
        return nullptr;
    CWnd* old = nullptr;
    if (auto it = Previous().find(h); it != Previous().end()) {
        old = it->second;
        // The entry goes with the handover, so a later unsubclass of this handle can't bring back
        // a stale pointer.
        Previous().erase(it);
    }
    r->wnd = old;
    if (old)
        old->m_hWnd = h;
    m_hWnd = nullptr;
    return h;
}

void CWnd::PreSubclassWindow() {}
