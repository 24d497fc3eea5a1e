/*
 * Builds dialogs from templates, runs them modally or modeless, and moves values between controls
 * and program variables. CreateIndirect scales the template by its font, makes the controls and
 * sends WM_INITDIALOG; DoModal adds a message loop that runs until m_bModalDone is set or the
 * window is gone. Keys pass from PreTranslateMessage to HandleDialogKey, which turns Enter and
 * Escape into WM_COMMAND. UpdateData runs DoDataExchange in one direction: DDX functions move
 * values, DDV functions check them, and a rejected entry throws an exception that UpdateData turns
 * into FALSE.
 */
#include "platform/controls/CDialog.h"

#include "platform/windows/CWinApp.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/windows/ModalBracket.h"
#include "platform/qt/ControlSupport.h"
#include "platform/qt/QtDrawing.h"
#include "platform/qt/QtWindow.h"

#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace winqt;

namespace {

// a * b / c rounded half away from zero, as the platform's dialog units are computed.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // The product is taken in 64 bits, so it cannot overflow. Signs are set aside and half the
    // divisor is added before dividing: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 * 6 / 4 gives
    // -11.
    long long p = static_cast<long long>(a) * b;
    bool negative = (p < 0) != (c < 0);
    long long q = c < 0 ? -static_cast<long long>(c) : c;
    p = p < 0 ? -p : p;
    long long r = (p + q / 2) / q;
    return static_cast<int>(negative ? -r : r);
}

// Template fonts are given in points; the screen has 96 pixels per inch.
LOGFONTW TemplateFont(int pointSize, const char16_t* face, UINT weight, bool italic) {
    LOGFONTW lf{};
    // A negative height asks for the height of the characters rather than of the whole line cell.
    // 8 points give 8 * 96 / 72 = 10.67, so -11; a size of zero or less counts as 8 points.
    lf.lfHeight = -MulDiv(pointSize > 0 ? pointSize : 8, 96, 72);
    lf.lfWeight = static_cast<LONG>(weight ? weight : FW_NORMAL);
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t* name = face && *face ? face : u"MS Shell Dlg";
    // Stops one short of the array, so a longer name is cut and the zero from the initialization
    // still ends it.
    for (int k = 0; k < LF_FACESIZE - 1 && name[k]; ++k)
        lf.lfFaceName[k] = name[k];
    return lf;
}

// The small image only gives the device context something to stand on; nothing is drawn.
SIZE BaseUnitsOfFont(HFONT font) {
    QImage image(4, 4, QImage::Format_RGB32);
    HDC dc = CreateImageDC(&image);
    HGDIOBJ old = SelectObject(dc, font);
    static const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{0, 0};
    // All 52 letters are measured in one go. An extent of 312 gives 312 / 26 = 12 and (12 + 1) / 2
    // = 6 as the average width.
    GetTextExtentPoint32W(dc, letters, 52, &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The font must be out of the device context before the caller deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The average width of the letters, rounded to the nearest pixel.
    return SIZE{std::max<LONG>(1, (extent.cx / 26 + 1) / 2), std::max<LONG>(1, tm.tmHeight)};
}

// The low two bits are a number, not flags. The simple combo box (1) shows its list all the time
// and so keeps the template's full height.
bool IsComboDropping(DWORD style) {
    return (style & 3) == CBS_DROPDOWN || (style & 3) == CBS_DROPDOWNLIST;
}

bool SameClass(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
        // Only ASCII letters are folded; other characters have to match exactly, and std::toupper
        // gets no value outside its range.
        char16_t x = *a < 0x80 ? static_cast<char16_t>(std::toupper(*a)) : *a;
        char16_t y = *b < 0x80 ? static_cast<char16_t>(std::toupper(*b)) : *b;
        if (x != y)
            return false;
    }
    // True only if both strings end together, so "Edit" does not match "EditX".
    return *a == *b;
}

const char16_t* DialogClass() {
    // The class is registered at the first call and the name kept for later ones. A system colour
    // is given as a brush by its index plus one, since zero means no brush.
    static const char16_t* name =
        AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    return name;
}

} // namespace

// Gives the same units CreateIndirect uses, without a dialog: cx pixels for 4 horizontal units, cy
// for 8 vertical ones.
SIZE DialogBaseUnitsOf(int pointSize, const char16_t* face, UINT weight, bool italic) {
    EnsureApplication();
    LOGFONTW lf = TemplateFont(pointSize, face, weight, italic);
    HFONT font = CreateFontIndirectW(&lf);
    SIZE units = BaseUnitsOfFont(font);
    DeleteObject(font);
    return units;
}

// ---- CDialog ---------------------------------------------------------------------------------

CDialog::CDialog() = default;

// Only notes the template and parent; the resource is looked up when DoModal runs.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// The window goes before the font, because its controls were given that font by WM_SETFONT.
CDialog::~CDialog() {
    if (m_hWnd)
        CWnd::DestroyWindow();
    DeleteFont();
}

const CCommandMap& CDialog::ClassCommandMap() {
    // Built once and chained to the map of CWnd, so commands other than these two are looked up
    // there.
    static const CCommandMap map = [] {
        CCommandMap m(&CWnd::ClassCommandMap());
        m.On(IDOK, &CDialog::OnOK);
        m.On(IDCANCEL, &CDialog::OnCancel);
        return m;
    }();
    return map;
}

// Clearing the handle lets the destructor, PostNcDestroy and CreateIndirect each call this without
// deleting the font twice.
void CDialog::DeleteFont() {
    if (m_font) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
}

void CDialog::PostNcDestroy() {
    DeleteFont();
}

// Makes a modeless dialog: it returns once the window stands and runs no message loop. A null
// parent keeps the one given earlier.
BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    const ResDialog* t = FindDialogResource(nullptr, nIDTemplate);
    if (!t || !CreateIndirect(t, m_pParentWnd))
        return FALSE;
    // CreateIndirect leaves the window hidden whatever the template says, so it appears only after
    // its controls have been filled.
    if (t->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// Makes the window, then its controls, then sends WM_INITDIALOG, and leaves the showing to the
// caller. It refuses while a window exists. Handlers run along the way and may destroy the dialog,
// hence the repeated IsWindow checks on the handle saved in self.
BOOL CDialog::CreateIndirect(const ResDialog* t, CWnd* pParentWnd) {
    // A dialog is made on the user-interface thread only (see DoModal).
    if (!t || m_hWnd || !MayUseWindows())
        return FALSE;
    EnsureApplication();
    AfxRegisterStandardControls();
    // State of an earlier run is dropped, so one object can be created again after its window is
    // gone.
    m_items.clear();
    DeleteFont();
    m_bModalDone = false;
    m_escaped = nullptr;

    LOGFONTW lf = TemplateFont(t->pointSize, t->face, t->weight, t->italic);
    m_font = CreateFontIndirectW(&lf);
    SIZE units = BaseUnitsOfFont(m_font);
    // The base units must be set before the first MapDialogRect, which reads them.
    m_baseX = units.cx;
    m_baseY = units.cy;

    RECT box{t->x, t->y, t->x + t->cx, t->y + t->cy};
    MapDialogRect(&box);
    const bool child = (t->style & WS_CHILD) != 0;
    DWORD style = t->style & ~WS_VISIBLE;
    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    int x = box.left, y = box.top;
    if (!child && parent) {
        // A top-level dialog's template position counts from its owner's client area.
        POINT origin{0, 0};
        ::ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
    }
    const std::u16string caption = t->caption ? t->caption : u"";
    if (!CreateEx(t->exStyle, DialogClass(), caption.c_str(), style, x, y, box.right - box.left,
                  box.bottom - box.top, parent, 0))
        return FALSE;
    HWND self = m_hWnd;
    if (WindowRecord* r = Record(self); r && r->widget) {
        // The whole widget is the client area; the toolkit's window frame is the border.
        QPointer<QWidget> widget = r->widget;
        // The function stored in the record may be called after the widget is gone; the guarded
        // pointer then yields an empty rectangle.
        r->clientRect = [widget] { return widget ? widget->rect() : QRect(); };
        widget->resize(box.right - box.left, box.bottom - box.top);
        LayoutNonClient(*r);
        ReportPlacement(*r);
    }
    ::SendMessage(self, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    if (t->style & DS_CENTER)
        CenterWindow();

    // Controls are made hidden in a first pass, then finished and shown in a second one, in
    // template order.
    std::vector<std::pair<HWND, const ResDialogItem*>> made;
    for (std::size_t k = 0; k < t->count && IsWindow(self); ++k) {
        const ResDialogItem& item = t->items[k];
        // The edges are mapped, not the size, so controls that touch in the template touch on
        // screen. With a base width of 6, x = 1 and cx = 1 map to edges 2 and 3: one pixel wide,
        // though one unit alone rounds to 2.
        RECT rc{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(&rc);
        auto control = std::make_unique<CWnd>();
        if (!control->CreateEx(item.exStyle, item.className, item.text, (item.style | WS_CHILD) & ~WS_VISIBLE,
                               rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, self, item.id))
            continue; // a control of an unknown class is left out, as the platform does
        HWND h = control->m_hWnd;
        ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        if (SameClass(item.className, WC_COMBOBOXW) && IsComboDropping(item.style)) {
            // The template's height includes the drop-down list; the closed box is one line.
            if (QWidget* w = WidgetOf(h))
                control->MoveWindow(rc.left, rc.top, rc.right - rc.left, w->sizeHint().height(), FALSE);
        }
        made.emplace_back(h, &item);
        m_items.push_back(std::move(control));
    }
    for (auto& [h, item] : made) {
        FinishTemplateControl(h, item->className, item->textId, item->hasTextId);
        if ((item->style & WS_VISIBLE) && IsWindow(h))
            ::ShowWindow(h, SW_SHOWNA);
        // If several buttons have the default style, the last one in the template sets the id.
        if (SameClass(item->className, WC_BUTTONW) && (item->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_defId = item->id;
    }
    if (!IsWindow(self))
        return FALSE;

    CWnd* first = GetNextDlgTabItem(nullptr);
    LRESULT focus =
        ::SendMessage(self, WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->m_hWnd : nullptr), 0);
    if (!IsWindow(self))
        return FALSE;
    // A nonzero answer lets the dialog place the focus; zero means the handler has placed it
    // itself. The first control is looked up again because the handler may have disabled or hidden
    // the earlier one.
    if (focus && (first = GetNextDlgTabItem(nullptr)))
        GotoDlgCtrl(first);
    return TRUE;
}

namespace {
// The dialogs whose modal run is going on, innermost last.
std::vector<CDialog*>& RunningModalDialogs() {
    static std::vector<CDialog*> dialogs;
    return dialogs;
}
} // namespace

// Only marks the dialogs; each loop ends when it next tests its flag. A dialog already ended keeps
// its result but still counts in the number returned.
int CDialog::CancelAllModal() {
    for (CDialog* dialog : RunningModalDialogs())
        if (!dialog->m_bModalDone) {
            dialog->m_nModalResult = IDCANCEL;
            dialog->m_bModalDone = true;
        }
    return static_cast<int>(RunningModalDialogs().size());
}

CDialog* CDialog::GetInnermostModal() {
    auto& running = RunningModalDialogs();
    return running.empty() ? nullptr : running.back();
}

BOOL CDialog::OnModalIdle(LONG) {
    return FALSE;
}

// Returns the result given to EndDialog, or -1 if the dialog could not be made. Local guard
// objects undo the changes to the owner and the modal list, so these are put back even when an
// exception leaves.
INT_PTR CDialog::DoModal() {
    // Another thread (a driver's command on its library's thread) gets the answer of a
    // dialog that could not be made, before anything of the windows' is touched: the modal
    // list, the owner, the message loop all belong to the user-interface thread.
    if (!MayUseWindows())
        return -1;
    const ResDialog* t = FindDialogResource(nullptr, m_nIDTemplate);
    if (!t)
        return -1;
    CWnd* parent = m_pParentWnd;
    if (!parent)
        if (CWinApp* app = AfxGetApp())
            parent = app->GetMainWnd();
    // A parent object without a window counts as no parent.
    if (parent && !parent->m_hWnd)
        parent = nullptr;
    // The top-level window is taken because disabling just a child control would leave the rest of
    // its window open to input.
    HWND owner =
        parent ? parent->GetTopLevelParent() ? parent->GetTopLevelParent()->m_hWnd : parent->m_hWnd : nullptr;
    CancelModes();
    CModalBracket bracket;
    // The owner itself takes no input while its dialog runs; it gets it back before the
    // dialog goes, so that the activation returns to it.
    bool enableOwner = owner && ::IsWindowEnabled(owner);
    if (enableOwner)
        ::EnableWindow(owner, FALSE);
    // Covers the ways out by exception. The normal way enables the owner earlier and clears the
    // flag, so it is not done twice.
    struct OwnerBack {
        HWND owner;
        bool enable;
        ~OwnerBack() {
            if (enable && IsWindow(owner))
                ::EnableWindow(owner, TRUE);
        }
    } ownerBack{owner, enableOwner};

    // While this is set, WindowProc holds back exceptions from handlers, and EndDialog leaves the
    // hiding to this method.
    m_bInModal = true;
    m_nModalResult = -1;
    RunningModalDialogs().push_back(this);
    struct ModalFlag {
        CDialog* self;
        ~ModalFlag() {
            self->m_bInModal = false;
            auto& running = RunningModalDialogs();
            running.erase(std::remove(running.begin(), running.end(), self), running.end());
        }
    } modalFlag{this};
    PreInitDialog();
    BOOL made = FALSE;
    try {
        made = CreateIndirect(t, parent);
    } catch (...) {
        // A half-made window must not outlast the failed call; the guards restore the rest as the
        // exception passes.
        if (m_hWnd)
            DestroyWindow();
        throw;
    }
    if (made && m_hWnd && !(GetStyle() & WS_CHILD)) {
        // The bracket keeps the program's windows from taking messages; the toolkit must also
        // keep the owner's controls from handling input of their own (a list's item area).
        if (QWidget* w = WidgetOf(m_hWnd))
            w->setWindowModality(Qt::WindowModal);
    }
    // A dialog that was ended during its initialization is never shown.
    if (made && !m_bModalDone && m_hWnd) {
        ShowWindow(SW_SHOW);
        // A dialog as large as its owner (the chooser over the main window) leaves nothing of
        // the owner to show while it runs.
        if (owner && m_hWnd)
            GiveUpSurfaceUnderModal(WidgetOf(m_hWnd), WidgetOf(owner));
    }
    if (made && m_hWnd) {
        HWND self = m_hWnd;
        // A failure in any window's handler during the run (a control of the program's own
        // class, say) ends the run as one in the dialog's own handlers does.
        PushEscapeSink([this] {
            // The first failure is kept; later ones would often only follow from it.
            if (!m_escaped)
                m_escaped = std::current_exception();
            m_nModalResult = IDCANCEL;
            m_bModalDone = true;
            return true;
        });
        // Takes the sink off even if the loop throws, and before the window is destroyed below.
        struct PopSink {
            ~PopSink() { PopEscapeSink(); }
        } popSink;
        // The window handle is tested as well as the flag, since a handler may destroy the window
        // without calling EndDialog.
        AfxRunMessageLoop([this, self] { return m_bModalDone || !IsWindow(self); },
                          [this, self](LONG count) { return IsWindow(self) ? OnModalIdle(count) : FALSE; });
    }
    if (enableOwner && IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ownerBack.enable = false;
    }
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    if (m_escaped) {
        // The member is cleared first so the exception does not stay with the object. It is thrown
        // only now, when the owner is enabled again and the window gone.
        std::exception_ptr escaped = m_escaped;
        m_escaped = nullptr;
        std::rethrow_exception(escaped);
    }
    return made ? m_nModalResult : -1;
}

// Only records the result: the calling handler runs on with its window still there, and DoModal's
// loop stops afterwards. A modeless dialog is hidden, not destroyed. If called twice, the later
// result counts.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bModalDone = true;
    if (!m_bInModal && m_hWnd)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// An entry that fails its check keeps the dialog open.
void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// TRUE reads the controls into variables, FALSE fills the controls. The exchange stops at the
// first rejected entry, so variables handled before it already hold their new values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::MapDialogRect(RECT* r) const {
    if (!r)
        return;
    // Four horizontal units make one base width and eight vertical units one base height. With a 6
    // by 13 base, x = 200 gives 300 and y = 100 gives 162.5, rounded to 163.
    r->left = MulDiv(r->left, m_baseX, 4);
    r->right = MulDiv(r->right, m_baseX, 4);
    r->top = MulDiv(r->top, m_baseY, 8);
    r->bottom = MulDiv(r->bottom, m_baseY, 8);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl || !pWndCtrl->m_hWnd)
        return;
    pWndCtrl->SetFocus();
    // An edit box that gets the focus this way shows its whole text selected.
    if (WindowRecord* r = Record(pWndCtrl->m_hWnd); r && SameClass(r->className.c_str(), WC_EDITW))
        ::SendMessage(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() {
    GotoDlgCtrl(GetNextDlgTabItem(GetFocus(), FALSE));
}

void CDialog::PrevDlgCtrl() {
    GotoDlgCtrl(GetNextDlgTabItem(GetFocus(), TRUE));
}

void CDialog::SetDefID(UINT nID) {
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}

// The id is in the low word; the high word holds DC_HASDEFID, so the result does not equal the
// plain id.
DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case DM_GETDEFID:
        return MAKELONG(static_cast<WORD>(m_defId), DC_HASDEFID);
    case DM_SETDEFID: {
        // The default look moves with the default id.
        for (UINT id : {m_defId, static_cast<UINT>(wParam)}) {
            CWnd* button = GetDlgItem(static_cast<int>(id));
            WindowRecord* r = button ? Record(button->m_hWnd) : nullptr;
            if (!r || !SameClass(r->className.c_str(), WC_BUTTONW))
                continue;
            DWORD type = r->style & BS_TYPEMASK;
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
                ::SendMessage(button->m_hWnd, BM_SETSTYLE,
                              id == static_cast<UINT>(wParam) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        }
        m_defId = static_cast<UINT>(wParam);
        return TRUE;
    }
    // Closing is handed on as a Cancel command, so OnCancel decides what happens. A disabled
    // Cancel button blocks it; a missing one does not.
    case WM_CLOSE: {
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled())
            return 0;
        ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
        return 0;
    }
    default:
        break;
    }
    // Only handlers reached through CWnd are guarded during a modal run; the cases answered above
    // return before the try block.
    if (!m_bInModal)
        return CWnd::WindowProc(message, wParam, lParam);
    try {
        return CWnd::WindowProc(message, wParam, lParam);
    } catch (...) {
        // A failure in a handler ends the modal run; DoModal hands it on to its caller.
        if (!m_escaped)
            m_escaped = std::current_exception();
        m_nModalResult = IDCANCEL;
        m_bModalDone = true;
        return 0;
    }
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && (pMsg->hwnd == m_hWnd || IsChild(FromHandle(pMsg->hwnd))) && HandleDialogKey(*pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

namespace {
// The letter a control's text marks with '&' ("&&" is an ampersand), upper-cased; 0 for none.
char16_t MnemonicOf(const std::u16string& text) {
    // "Save && E&xit" gives 'X': the doubled sign is stepped over as a pair. A single '&' at the
    // very end marks nothing.
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
        if (text[k] != u'&')
            continue;
        if (text[k + 1] == u'&') {
            ++k;
            continue;
        }
        char16_t c = text[k + 1];
        return c < 0x80 ? static_cast<char16_t>(std::toupper(c)) : c;
    }
    return 0;
}
} // namespace

// Returns TRUE when the key is used up and FALSE when it should go its normal way.
BOOL CDialog::HandleDialogKey(const MSG& msg) {
    // Alt and a label's marked letter go to the control after the label (buttons answer
    // their own letters in the toolkit).
    if (msg.message == WM_SYSKEYDOWN && msg.wParam >= 'A' && msg.wParam <= 'Z') {
        // The key code of a letter is its capital, which is why MnemonicOf gives capitals. If no
        // usable control follows a matching label, the search goes on with the next label marked
        // with that letter.
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            WindowRecord* r = Record(h);
            if (!r || !SameClass(r->className.c_str(), WC_STATICW) || (r->style & SS_NOPREFIX) ||
                MnemonicOf(r->text) != static_cast<char16_t>(msg.wParam))
                continue;
            for (HWND next = ::GetWindow(h, GW_HWNDNEXT); next; next = ::GetWindow(next, GW_HWNDNEXT)) {
                WindowRecord* n = Record(next);
                if (n && (n->style & WS_TABSTOP) && n->enabled && n->widget && !n->widget->isHidden()) {
                    GotoDlgCtrl(FromHandle(next));
                    return TRUE;
                }
            }
        }
        return FALSE;
    }
    if (msg.message != WM_KEYDOWN)
        return FALSE;
    HWND focus = ::GetFocus();
    WindowRecord* f = Record(focus);
    if (msg.wParam == VK_ESCAPE) {
        // An open drop-down list closes first.
        if (f && SameClass(f->className.c_str(), WC_COMBOBOXW) &&
            ::SendMessage(focus, CB_GETDROPPEDSTATE, 0, 0))
            return FALSE;
        // A disabled Cancel button swallows Escape, as it blocks WM_CLOSE.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled())
            return TRUE;
        ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
        return TRUE;
    }
    if (msg.wParam != VK_RETURN)
        return FALSE;
    // Such an edit box takes Enter as a line break.
    if (f && SameClass(f->className.c_str(), WC_EDITW) && (f->style & ES_MULTILINE) &&
        (f->style & ES_WANTRETURN))
        return FALSE;
    if (f && SameClass(f->className.c_str(), WC_COMBOBOXW) && ::SendMessage(focus, CB_GETDROPPEDSTATE, 0, 0))
        return FALSE;
    // Starts from the default button; a focused push button replaces it below. With default id 1
    // and the focus on push button 1005, the command carries 1005.
    UINT id = m_defId;
    HWND button = nullptr;
    // A focused push button is the one Enter presses. An owner-drawn button is no push button
    // to the keys (the program draws lists and pictures that way): Enter there goes to the
    // default button.
    if (f && f->parent == m_hWnd && SameClass(f->className.c_str(), WC_BUTTONW)) {
        DWORD type = f->style & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            id = f->id;
            button = focus;
        }
    }
    // There may be no control with the default id. The command is then still sent, with a null
    // handle, so IDOK reaches OnOK without an OK button.
    if (!button)
        if (CWnd* def = GetDlgItem(static_cast<int>(id)))
            button = def->m_hWnd;
    if (button && !::IsWindowEnabled(button))
        return TRUE;
    ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                  reinterpret_cast<LPARAM>(button));
    return TRUE;
}

// ---- Data exchange ---------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// Notes the control so that Fail can put the focus there and DDV_MaxChars can find it. Gives null
// if the dialog has no such control.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    CWnd* item = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    return item ? item->m_hWnd : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    // Has to come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Leaves only by throwing. The focus goes to the last prepared control, and an edit box also gets
// its text selected for retyping.
void CDataExchange::Fail() {
    if (m_pDlgWnd && m_idLastControl) {
        if (CWnd* item = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            item->SetFocus();
            if (m_bEditLastControl)
                item->SendMessage(EM_SETSEL, 0, -1);
        }
    }
    throw CUserException();
}

namespace {

std::u16string TextOf(HWND h) {
    CWnd* w = CWnd::FromHandle(h);
    return w ? w->GetWindowText() : std::u16string();
}

void SetTextOf(HWND h, const std::u16string& text) {
    if (h)
        ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::u16string Widen(const std::string& s) {
    // Each char becomes one character, which is right for ASCII, such as the numbers and messages
    // built here.
    return std::u16string(s.begin(), s.end());
}

std::string Narrow(const std::u16string& s, bool* ok) {
    std::string out;
    *ok = true;
    for (char16_t c : s) {
        // One character outside ASCII rejects the whole text: the result is empty and *ok is
        // false.
        if (c >= 0x80) {
            *ok = false;
            return {};
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string Trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Does not return, because Fail throws; the callers rely on this to keep a bad value from being
// stored.
void Complain(CDataExchange* pDX, const std::u16string& text) {
    AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
    pDX->Fail();
}

template <class T>
bool ParseInteger(const std::u16string& text, T& out) {
    bool ascii = false;
    std::string s = Trimmed(Narrow(text, &ascii));
    if (!ascii || s.empty())
        return false;
    // std::from_chars takes a minus sign but no plus sign, so "+12" is read as "12".
    if (s.front() == '+')
        s.erase(0, 1);
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "12abc" is refused, not read as 12.
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    // For UINT this refuses both -1 and 4294967296, which the cast would otherwise wrap.
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(v);
    return true;
}

template <class T>
void IntegerText(CDataExchange* pDX, int nIDC, T& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Parsed into a local, so a refused entry leaves the caller's value as it was.
        T parsed{};
        if (!ParseInteger(TextOf(h), parsed))
            Complain(pDX, u"Please enter an integer.");
        value = parsed;
    } else {
        SetTextOf(h, Widen(std::to_string(value)));
    }
}

template <class T>
void RealText(CDataExchange* pDX, int nIDC, T& value, int digits) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        bool ascii = false;
        std::string s = Trimmed(Narrow(TextOf(h), &ascii));
        if (!s.empty() && s.front() == '+')
            s.erase(0, 1);
        double v = 0;
        // Independent of the locale: the decimal sign is a point.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (!ascii || s.empty() || ec != std::errc() || end != s.data() + s.size())
            Complain(pDX, u"Please enter a number.");
        value = static_cast<T>(v);
    } else {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                       std::chars_format::general, digits);
        SetTextOf(h, ec == std::errc() ? Widen(std::string(buffer, end)) : std::u16string());
    }
}

std::u16string FormatRange(const char* kind, const std::string& low, const std::string& high) {
    return Widen(std::string("Please enter ") + kind + " between " + low + " and " + high + ".");
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::u16string& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h);
    else
        SetTextOf(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    IntegerText(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    IntegerText(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    IntegerText(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    // 15 significant digits hide binary rounding: 0.30000000000000004 is shown as 0.3.
    RealText(pDX, nIDC, value, 15);
}
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
    // A float is widened to double before printing; at 6 digits 0.1f still shows as 0.1 rather
    // than 0.100000001490116.
    RealText(pDX, nIDC, value, 6);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // The value is the check state: 0 unchecked, 1 checked, 2 indeterminate. Larger values are
    // shown as 2 and negative ones as 0.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(std::clamp(value, 0, 2)), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // With no button checked the result stays -1, and showing -1 clears the whole group.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from this button to the next control that starts a group.
    int index = 0;
    // nIDC names the first button of the group. Other controls in between are passed over without
    // being counted, so the third radio button is 2 even with an edit box before it.
    for (HWND b = h; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
        WindowRecord* r = Record(b);
        if (!r || (b != h && (r->style & WS_GROUP)))
            break;
        if (!SameClass(r->className.c_str(), WC_BUTTONW))
            continue;
        DWORD type = r->style & BS_TYPEMASK;
        if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(b, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessage(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // No selection reads as -1, and setting -1 clears the selection.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, std::u16string& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(h);
        return;
    }
    // Showing selects the first entry that starts with the text, else shows the text itself.
    if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) ==
        CB_ERR)
        SetTextOf(h, value);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::u16string& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(h);
        return;
    }
    // Unlike DDX_CBString, the whole entry has to match, so "10" does not select "100". Starting
    // at -1 searches from the top.
    LRESULT k = ::SendMessage(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(value.c_str()));
    if (k != CB_ERR)
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
    else
        SetTextOf(h, value);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, std::u16string& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Cleared first, so a list without a selection gives an empty string.
        value.clear();
        LRESULT k = ::SendMessage(h, LB_GETCURSEL, 0, 0);
        if (k == LB_ERR)
            return;
        LRESULT n = ::SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(k), 0);
        // LB_GETTEXT also writes a terminating zero, so a text of 5 needs 6 characters; the resize
        // below takes the extra one off again.
        value.assign(static_cast<std::size_t>(std::max<LRESULT>(n, 0)) + 1, u'\0');
        ::SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(value.data()));
        value.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    } else {
        ::SendMessage(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
    else
        ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

// Attaches the object at the first exchange, in either direction; later exchanges find it attached
// and do nothing.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

// Must follow the DDX_Text call for the same control, as it works on the last one prepared. Saving
// checks the length in UTF-16 units; showing sets the limit in the edit box.
void DDV_MaxChars(CDataExchange* pDX, const std::u16string& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (static_cast<int>(value.size()) > nChars)
            Complain(pDX, Widen("Please enter no more than " + std::to_string(nChars) + " characters."));
    } else if (pDX->m_idLastControl && pDX->m_bEditLastControl && pDX->m_pDlgWnd) {
        pDX->m_pDlgWnd->SendDlgItemMessage(pDX->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars),
                                           0);
    }
}

// Both bounds are allowed values. It should follow the control's DDX call, so that a refusal puts
// the focus there.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        Complain(pDX, FormatRange("an integer", std::to_string(minVal), std::to_string(maxVal)));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        Complain(pDX, FormatRange("an integer", std::to_string(minVal), std::to_string(maxVal)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
    // Asking whether the value lies inside, rather than outside, also refuses a NaN, for which
    // every comparison is false.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    auto text = [](double v) {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    };
    Complain(pDX, FormatRange("a number", text(minVal), text(maxVal)));
}
