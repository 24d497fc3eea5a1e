/*
 * Puts the calls of a rich edit control in front of a Qt widget. The editing calls are packed into
 * window messages and go through SendMessage to the widget's HandleMessage, which fills in the
 * result. Without a widget SendMessage answers 0, so calls before Create or after DestroyWindow
 * have no effect on any text. Notifications travel the other way: a callback given to the widget
 * copies each into a RichEditNotify and hands it to the sink.
 */
#include "platform/CRichEditCtrl.h"

#include "platform/qt/QtApplication.h"
#include "platform/qt/RichEditEngine.h"

#include <QApplication>

namespace {

constexpr DWORD kVisible = 0x10000000;       // WS_VISIBLE
constexpr UINT kWantArrowsAndChars = 0x0081; // DLGC_WANTARROWS | DLGC_WANTCHARS
constexpr UINT kUndo = 0x0304;
constexpr UINT kCut = 0x0300;
constexpr UINT kCopy = 0x0301;
constexpr UINT kPaste = 0x0302;
constexpr UINT kClear = 0x0303;

} // namespace

CRichEditCtrl::CRichEditCtrl() = default;

CRichEditCtrl::~CRichEditCtrl() {
    // Destroyed here, while the other members still exist, because the widget's callback holds
    // this object and reads m_sink.
    m_widget.reset();
}

// The widget is made without a parent and belongs to this object alone. A second call fails while
// a widget exists; after DestroyWindow a new one can be made.
BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd*, UINT nID) {
    if (m_widget)
        return FALSE;
    EnsureQtApplication();
    // Qt widgets need a QApplication; a plain QCoreApplication is not enough.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE; // an application object without windows
    m_widget = std::make_unique<richedit::RichEditWidget>(dwStyle);
    // Right and bottom are exclusive, so left 10 and right 110 give a width of 100. An empty or
    // inverted rectangle is raised to one pixel.
    m_widget->setGeometry(rect.left, rect.top, std::max<LONG>(1, rect.right - rect.left),
                          std::max<LONG>(1, rect.bottom - rect.top));
    // The callback captures this object's address, so the object must stay in place while the
    // widget lives. It reads m_sink at each notification, so a sink can be set or changed after
    // Create.
    m_widget->SetNotify([this](const richedit::Notification& n) {
        if (!m_sink)
            return;
        RichEditNotify out;
        out.code = n.code;
        out.msg = n.message;
        out.wParam = n.wParam;
        out.lParam = n.lParam;
        out.chrg = n.range;
        out.seltyp = n.selectionType;
        m_sink(out);
    });
    m_id = nID;
    // The widget is already in place, so an override of OnCreate can send it messages. An answer
    // of -1 drops the widget and makes Create fail.
    if (OnCreate() == -1) {
        m_widget.reset();
        return FALSE;
    }
    // Comes last, so a control whose OnCreate refused is never shown.
    if (dwStyle & kVisible)
        m_widget->show();
    return TRUE;
}

BOOL CRichEditCtrl::DestroyWindow() {
    if (!m_widget)
        return FALSE;
    m_widget.reset();
    return TRUE;
}

bool CRichEditCtrl::HasWindow() const {
    return m_widget != nullptr;
}

int CRichEditCtrl::OnCreate() {
    return 0;
}

void CRichEditCtrl::PreSubclassWindow() {}

UINT CRichEditCtrl::OnGetDlgCode() {
    return kWantArrowsAndChars;
}

// The result starts at 0 and keeps that value for a message that the widget leaves without an
// answer. Callers therefore can't tell such a 0 from that of a missing widget.
LRESULT CRichEditCtrl::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_widget)
        return 0;
    LRESULT result = 0;
    m_widget->HandleMessage(message, wParam, lParam, &result);
    return result;
}

long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(
        SendMessage(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(
        SendMessage(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

void CRichEditCtrl::GetSel(CHARRANGE& cr) const {
    // Cleared first, so without a widget the caller gets 0 and 0 and not leftover values.
    cr = CHARRANGE{};
    // SendMessage is not const, as it also carries changes; the const queries in this class cast
    // that away to reach it.
    const_cast<CRichEditCtrl*>(this)->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
    CHARRANGE cr;
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(CHARRANGE& cr) {
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
    // LONG has 32 bits, so these casts narrow on platforms where long is wider.
    CHARRANGE cr{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
    SetSel(cr);
}

WORD CRichEditCtrl::GetSelectionType() const {
    return static_cast<WORD>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_SELECTIONTYPE));
}

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly ? 1 : 0));
}

// SCF_DEFAULT addresses the format for new text, SCF_SELECTION in the calls below that of the
// selected text. The structure is passed on as it comes: cbSize, which the Win32 message requires,
// is not filled in here and is up to the caller.
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& cf) const {
    return static_cast<DWORD>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT,
                                                                            reinterpret_cast<LPARAM>(&cf)));
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& cf) {
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const {
    return static_cast<DWORD>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETCHARFORMAT, SCF_SELECTION,
                                                                            reinterpret_cast<LPARAM>(&cf)));
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf) {
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT2& pf) const {
    return static_cast<DWORD>(
        const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT2& pf) {
    return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}

long CRichEditCtrl::GetTextLength() const {
    return static_cast<long>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETTEXTLENGTHEX));
}

// A negative or too large nLast means the end of the text, and it is settled first because it is
// the upper bound for nFirst. With a length of 10, the range 4 to -1 becomes 4 to 10 and the
// buffer gets 7 units: six characters and the terminator.
int CRichEditCtrl::GetTextRange(int nFirst, int nLast, std::u16string& text) const {
    const long length = GetTextLength();
    if (nLast < 0 || nLast > length)
        nLast = static_cast<int>(length);
    nFirst = std::clamp(nFirst, 0, nLast);
    text.assign(static_cast<std::size_t>(nLast - nFirst) + 1, u'\0');
    TEXTRANGEW tr;
    tr.chrg = CHARRANGE{nFirst, nLast};
    tr.lpstrText = text.data();
    const int n = static_cast<int>(
        const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)));
    // Cuts the text to the count reported, which also drops the terminator; a negative count gives
    // an empty text but is still returned.
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return n;
}

DWORD CRichEditCtrl::GetEventMask() const {
    return static_cast<DWORD>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETEVENTMASK));
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) {
    return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask)));
}

BOOL CRichEditCtrl::SetTargetDevice(HANDLE hDC, long lLineWidth) {
    return static_cast<BOOL>(
        SendMessage(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(hDC), static_cast<LPARAM>(lLineWidth)));
}

BOOL CRichEditCtrl::SetAutoURLDetect(BOOL bEnable) {
    // EM_AUTOURLDETECT answers 0 for success, and SendMessage also answers 0 without a widget, so
    // HasWindow has to be asked first.
    return HasWindow() && SendMessage(EM_AUTOURLDETECT, bEnable ? 1 : 0) == 0;
}

void CRichEditCtrl::GetRect(RECT* lpRect) const {
    // Unlike GetSel, this clears nothing beforehand: without a widget the caller's rectangle keeps
    // its old values.
    const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
}

void CRichEditCtrl::SetRect(const RECT& rect) {
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
}

BOOL CRichEditCtrl::GetModify() const {
    return static_cast<BOOL>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETMODIFY));
}

void CRichEditCtrl::SetModify(BOOL bModified) {
    SendMessage(EM_SETMODIFY, bModified ? 1 : 0);
}

BOOL CRichEditCtrl::CanUndo() const {
    return static_cast<BOOL>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_CANUNDO));
}

BOOL CRichEditCtrl::CanRedo() const {
    return static_cast<BOOL>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_CANREDO));
}

BOOL CRichEditCtrl::Undo() {
    return static_cast<BOOL>(SendMessage(kUndo));
}

BOOL CRichEditCtrl::Redo() {
    return static_cast<BOOL>(SendMessage(EM_REDO));
}

void CRichEditCtrl::Cut() {
    SendMessage(kCut);
}

void CRichEditCtrl::Copy() {
    SendMessage(kCopy);
}

void CRichEditCtrl::Paste() {
    SendMessage(kPaste);
}

void CRichEditCtrl::Clear() {
    SendMessage(kClear);
}

BOOL CRichEditCtrl::CanPaste(UINT nFormat) const {
    return static_cast<BOOL>(const_cast<CRichEditCtrl*>(this)->SendMessage(EM_CANPASTE, nFormat));
}

void CRichEditCtrl::ReplaceSel(const char16_t* lpszNewText, BOOL bCanUndo) {
    SendMessage(EM_REPLACESEL, bCanUndo ? 1 : 0, reinterpret_cast<LPARAM>(lpszNewText));
}

IRichEditOle* CRichEditCtrl::GetIRichEditOle() const {
    // Stays null when there is no widget to fill it in.
    IRichEditOle* ole = nullptr;
    const_cast<CRichEditCtrl*>(this)->SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
    return ole;
}

BOOL CRichEditCtrl::SetOLECallback(IRichEditOleCallback* pCallback) {
    return static_cast<BOOL>(SendMessage(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(pCallback)));
}

// Replaces the former sink, and an empty function silences the notifications. The sink outlasts
// DestroyWindow and serves the next widget too.
void CRichEditCtrl::SetNotifySink(std::function<void(const RichEditNotify&)> sink) {
    m_sink = std::move(sink);
}
