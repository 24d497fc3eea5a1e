/*
 * Turns method calls on the control into window messages, and the control's notifications into
 * messages to its parent. Nearly every method packs its arguments into one call of Send; the
 * handler that the class's factory installs passes the message to the RichEditWidget, which does
 * the work and fills any structure passed by address. Nothing about text, selection or formats is
 * kept in this class. The widget factory has to be registered before a window of the class is
 * made, which Create sees to.
 */
#include "platform/richedit/CRichEditCtrl.h"

#include "platform/qt/QtWindow.h"
#include "platform/qt/RichEditEngine.h"

#include <QPointer>

using namespace winqt;

namespace {

// The control's notifications, sent to its parent as the platform sends them.
void NotifyParent(HWND control, const richedit::Notification& n) {
    // The record is looked up afresh for each notification, so one that arrives when the record or
    // its parent is gone is dropped.
    WindowRecord* r = Record(control);
    if (!r || !r->parent)
        return;
    // Both values are copied out before sending: the parent's handler may destroy the control, and
    // the record must not be read after that.
    const HWND parent = r->parent;
    const UINT id = r->id;
    switch (n.code) {
    // The id goes in the low word and the code in the high word, so only the low 16 bits of the id
    // reach the parent here; WM_NOTIFY below carries the id whole.
    case EN_CHANGE:
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE),
                      reinterpret_cast<LPARAM>(control));
        break;
    case EN_SELCHANGE: {
        // The structure lives on this stack frame. SendMessage returns only after the parent has
        // handled it, so a parent that wants the values later must copy them.
        SELCHANGE change;
        change.nmhdr = NMHDR{control, id, EN_SELCHANGE};
        change.chrg = n.range;
        change.seltyp = n.selectionType;
        ::SendMessage(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&change));
        break;
    }
    case EN_LINK: {
        ENLINK link;
        link.nmhdr = NMHDR{control, id, EN_LINK};
        link.msg = n.message;
        link.wParam = n.wParam;
        link.lParam = n.lParam;
        link.chrg = n.range;
        ::SendMessage(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&link));
        break;
    }
    default:
        break;
    }
}

void RegisterRichEditClass() {
    // The flag makes repeated calls harmless, so every Create can call this without registering
    // the factory twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterWidgetFactory(RICHEDIT_CLASSW, [](WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent) {
        auto* widget = new richedit::RichEditWidget(static_cast<DWORD>(cs.style), parent);
        r.native = true;
        r.selfPainting = true;
        // The handler is stored in the window record and can be called after Qt has deleted the
        // widget. The QPointer turns null then, and the message is reported as not handled.
        QPointer<richedit::RichEditWidget> guard(widget);
        r.nativeProc = [guard](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (!guard)
                return false;
            // The widget may outlive its window for a while; what it holds of its owner
            // goes with the window.
            if (message == WM_DESTROY) {
                // Returning false after Detach leaves WM_DESTROY unclaimed, so the window layer's
                // own handling of it is not cut short.
                guard->Detach();
                return false;
            }
            return guard->HandleMessage(message, wParam, lParam, result);
        };
        // The callback captures the handle by value and not the record, because the reference r is
        // only an argument of this call while the callback stays with the widget.
        const HWND handle = r.handle;
        widget->SetNotify([handle](const richedit::Notification& n) { NotifyParent(handle, n); });
        return static_cast<QWidget*>(widget);
    });
}

} // namespace

CRichEditCtrl::CRichEditCtrl() = default;

CRichEditCtrl::~CRichEditCtrl() {
    // The window is destroyed while this object is still a complete CRichEditCtrl; in the base
    // destructor, virtual calls would no longer reach this class.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    RegisterRichEditClass();
    return CWnd::Create(RICHEDIT_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::PreSubclassWindow() {}

LRESULT CRichEditCtrl::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    // A control without a window answers nothing, as a message to no window does.
    if (!m_hWnd)
        return 0;
    // SendMessage is not const, so the cast lets const getters and setters share this one path.
    return const_cast<CRichEditCtrl*>(this)->SendMessage(message, wParam, lParam);
}

long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(Send(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(Send(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

void CRichEditCtrl::GetSel(CHARRANGE& cr) const {
    // Cleared first because Send leaves the structure untouched when there is no window; the
    // caller then reads 0..0 and not stale values.
    cr = CHARRANGE{};
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
    CHARRANGE cr;
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(CHARRANGE& cr) {
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
    CHARRANGE cr{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
    SetSel(cr);
}

WORD CRichEditCtrl::GetSelectionType() const {
    return static_cast<WORD>(Send(EM_SELECTIONTYPE));
}

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) {
    const BOOL done = static_cast<BOOL>(Send(EM_SETREADONLY, bReadOnly ? 1 : 0));
    // The window's style tells callers whether the control takes typing, as the plain edit's does.
    if (done && m_hWnd)
        ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
    return done;
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& cf) const {
    return static_cast<DWORD>(Send(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& cf) {
    return static_cast<BOOL>(Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const {
    return static_cast<DWORD>(Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf) {
    return static_cast<BOOL>(Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT2& pf) const {
    return static_cast<DWORD>(Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT2& pf) {
    return static_cast<BOOL>(Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}

long CRichEditCtrl::GetTextLength() const {
    return static_cast<long>(Send(EM_GETTEXTLENGTHEX));
}

int CRichEditCtrl::GetTextRange(int nFirst, int nLast, std::u16string& text) const {
    const long length = GetTextLength();
    // A negative or too large end means the end of the text. With 10 characters, a request for
    // 4..-1 becomes 4..10.
    if (nLast < 0 || nLast > length)
        nLast = static_cast<int>(length);
    // A start beyond the end gives an empty range: 20..5 becomes 5..5. nLast is at least 0 by now,
    // also without a window, where the length is 0, so the bounds of the clamp are in order.
    nFirst = std::clamp(nFirst, 0, nLast);
    // One unit more than the range, for the terminating zero that the message writes: 4..10 needs
    // 7.
    text.assign(static_cast<std::size_t>(nLast - nFirst) + 1, u'\0');
    TEXTRANGEW tr;
    tr.chrg = CHARRANGE{nFirst, nLast};
    tr.lpstrText = text.data();
    const int n = static_cast<int>(Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)));
    // Cuts the text to the count reported, which also drops the extra unit. A negative count
    // leaves the text empty but is still returned as it came.
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return n;
}

DWORD CRichEditCtrl::GetEventMask() const {
    return static_cast<DWORD>(Send(EM_GETEVENTMASK));
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) {
    return static_cast<DWORD>(Send(EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask)));
}

BOOL CRichEditCtrl::SetTargetDevice(HDC hDC, long lLineWidth) {
    return static_cast<BOOL>(
        Send(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(hDC), static_cast<LPARAM>(lLineWidth)));
}

BOOL CRichEditCtrl::SetAutoURLDetect(BOOL bEnable) {
    // The message answers 0 for success, hence the comparison. The window is tested first because
    // Send also gives 0 without one, which would read as success.
    return m_hWnd && Send(EM_AUTOURLDETECT, bEnable ? 1 : 0) == 0;
}

void CRichEditCtrl::GetRect(RECT* lpRect) const {
    Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
}

void CRichEditCtrl::SetRect(const RECT& rect) {
    Send(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
}

BOOL CRichEditCtrl::GetModify() const {
    return static_cast<BOOL>(Send(EM_GETMODIFY));
}

void CRichEditCtrl::SetModify(BOOL bModified) {
    Send(EM_SETMODIFY, bModified ? 1 : 0);
}

BOOL CRichEditCtrl::CanUndo() const {
    return static_cast<BOOL>(Send(EM_CANUNDO));
}

BOOL CRichEditCtrl::CanRedo() const {
    return static_cast<BOOL>(Send(EM_CANREDO));
}

BOOL CRichEditCtrl::Undo() {
    return static_cast<BOOL>(Send(EM_UNDO));
}

BOOL CRichEditCtrl::Redo() {
    return static_cast<BOOL>(Send(EM_REDO));
}

void CRichEditCtrl::Cut() {
    Send(WM_CUT);
}

void CRichEditCtrl::Copy() {
    Send(WM_COPY);
}

void CRichEditCtrl::Paste() {
    Send(WM_PASTE);
}

void CRichEditCtrl::Clear() {
    Send(WM_CLEAR);
}

BOOL CRichEditCtrl::CanPaste(UINT nFormat) const {
    return static_cast<BOOL>(Send(EM_CANPASTE, nFormat));
}

void CRichEditCtrl::ReplaceSel(const char16_t* lpszNewText, BOOL bCanUndo) {
    Send(EM_REPLACESEL, bCanUndo ? 1 : 0, reinterpret_cast<LPARAM>(lpszNewText));
}

IRichEditOle* CRichEditCtrl::GetIRichEditOle() const {
    // Stays null if the message is not answered, so a caller can test the result. A pointer that
    // does come back must be released by the caller.
    IRichEditOle* ole = nullptr;
    Send(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
    return ole;
}

BOOL CRichEditCtrl::SetOLECallback(IRichEditOleCallback* pCallback) {
    return static_cast<BOOL>(Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(pCallback)));
}
