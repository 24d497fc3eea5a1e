/*
 * Builds a docking bar from a dialog template and links its controls to a frame. CreateIndirect
 * measures the template, makes the bar window, then the font, then the controls, and the finished
 * bar is shown or hidden last. After that, what the controls report arrives in WindowProc, which
 * tries the bar before m_pDockSite, while OnUpdateCmdUI carries state the other way, from the
 * command route to the child windows. Tips take their own path, through an event filter on the
 * bar's widget that queries the docking frame.
 */
#include "platform/docview/CDialogBar.h"

#include "platform/controls/CDialog.h"
#include "platform/controls/Controls.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/ControlSupport.h"
#include "platform/qt/QtWindow.h"

#include <QDockWidget>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

using namespace winqt;

namespace {

// The commands a bar's controls send to their parent.
bool IsNotification(UINT message) {
    return message == WM_COMMAND || message == WM_NOTIFY || message == WM_DRAWITEM ||
           message == WM_MEASUREITEM || message == WM_CTLCOLORBTN || message == WM_CTLCOLOREDIT ||
           message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORLISTBOX || message == WM_HSCROLL ||
           message == WM_VSCROLL;
}

// A control's state as the command route sets it: enabled or not, checked or not.
class CDialogBarCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        // Set even when the control already has the wanted state: the flag records that a handler
        // decided, not that the window changed.
        m_bEnableChanged = TRUE;
        if (m_control && m_control->IsWindowEnabled() != bOn)
            m_control->EnableWindow(bOn);
    }
    void SetCheck(int nCheck) override {
        if (m_control)
            m_control->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
    void SetText(const char16_t* text) override {
        // Null text compares as empty. Comparing first means that an update which changes nothing
        // does not touch the window.
        if (m_control && m_control->GetWindowText() != (text ? text : u""))
            m_control->SetWindowText(text);
    }
    CWnd* m_control = nullptr;
};

// The tips of a bar's controls: the owner frame is asked for a control's tip (TTN_NEEDTEXTW
// with the control's window as the tool, TTF_IDISHWND) when the pointer rests on it, and the
// tip shows through the thread's tooltip, or the toolkit's without one.
class BarControlTips : public QObject {
public:
    BarControlTips(QObject* parent, HWND bar) : QObject(parent), m_bar(bar) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
            AfxPopThreadTip(m_bar);
            return false;
        case QEvent::ToolTip:
            // A tip request seen on another widget is left alone, because Show reads the position
            // as relative to the bar's own widget.
            return watched == WidgetOf(m_bar) && Show(static_cast<QHelpEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool Show(QHelpEvent* help) {
        WindowRecord* bar = Record(m_bar);
        auto* barWnd = dynamic_cast<CControlBar*>(CWnd::FromHandle(m_bar));
        CWnd* owner = barWnd ? static_cast<CWnd*>(barWnd->GetDockingFrame()) : nullptr;
        if (!bar || !owner)
            return false;
        // Both the pointer and the control rectangles below are shifted by the client origin. With
        // an origin of (2, 3), a pointer at (12, 23) becomes (10, 20).
        const QPoint client = help->pos() - bar->ClientOrigin();
        HWND control = nullptr;
        RECT rect{0, 0, 0, 0};
        for (HWND child : ChildrenOf(m_bar)) {
            WindowRecord* r = Record(child);
            if (!r || !r->widget || !r->widget->isVisible() || r->id == 0 || r->id == 0xFFFF)
                continue;
            const QRect g = r->widget->geometry().translated(-bar->ClientOrigin());
            if (g.contains(client)) {
                control = child;
                // QRect's right and bottom lie on the last pixel inside, RECT's one past it. A
                // control at left 10 and 20 wide has right() 29 and needs 30 here.
                rect = RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
                break;
            }
        }
        if (!control) {
            AfxPopThreadTip(m_bar);
            return false;
        }
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = m_bar;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(control);
        info.hdr.code = TTN_NEEDTEXTW;
        info.uFlags = TTF_IDISHWND;
        owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        // A non-null lpszText wins over the inline buffer szText.
        const char16_t* text = info.lpszText ? info.lpszText : info.szText;
        if (!text || !*text) {
            AfxPopThreadTip(m_bar);
            return false;
        }
        const POINT at{help->globalPos().x(), help->globalPos().y()};
        if (!AfxShowThreadTip(m_bar, info.hdr.idFrom, rect, text, at))
            QToolTip::showText(help->globalPos(), QString::fromStdU16String(text), WidgetOf(m_bar));
        help->accept();
        return true;
    }

    HWND m_bar;
};

} // namespace

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar() {
    // The window goes first, while m_items still holds the objects of its child windows. The font
    // goes last because the controls were handed its handle by WM_SETFONT, which does not pass
    // ownership.
    if (m_hWnd)
        DestroyWindow();
    m_items.clear();
    if (m_font)
        DeleteObject(m_font);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    // CreateIndirect returns FALSE for a null template, so the lookup is not checked here.
    return CreateIndirect(pParentWnd, FindDialogResource(nullptr, nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::CreateIndirect(CWnd* pParentWnd, const ResDialog* t, UINT nStyle, UINT nID) {
    if (!t)
        return FALSE;
    AfxRegisterStandardControls();
    const int pointSize = t->pointSize > 0 ? t->pointSize : 8;
    const char16_t* face = t->face && *t->face ? t->face : u"MS Shell Dlg";
    const SIZE units = DialogBaseUnitsOf(pointSize, face, t->weight, t->italic);
    auto toPixels = [&](RECT r) {
        // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
        // height. With a base of 6 by 13, a 50 by 14 box becomes 75 by 22 pixels, fractions
        // dropped.
        return RECT{r.left * units.cx / 4, r.top * units.cy / 8, r.right * units.cx / 4,
                    r.bottom * units.cy / 8};
    };
    const RECT box = toPixels(RECT{0, 0, t->cx, t->cy});
    m_sizeDefault = CSize(box.right, box.bottom);
    // WS_VISIBLE is held back so that the bar stays hidden until its controls exist; the end of
    // this function acts on the caller's wish.
    if (!CreateBar(pParentWnd, (nStyle | WS_CHILD) & ~WS_VISIBLE, nID, Kind::Docking, t->caption))
        return FALSE;
    // Win32 lets a system colour index plus one stand in for a background brush, so there is no
    // brush to delete.
    if (WindowRecord* r = Record(m_hWnd))
        r->background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));

    LOGFONTW lf{};
    // Negative means character height rather than cell height. Adding 36, half of 72, rounds to
    // the nearest pixel at 96 dpi: 8 points give 804 / 72, so -11.
    lf.lfHeight = -(pointSize * 96 + 36) / 72;
    lf.lfWeight = static_cast<LONG>(t->weight ? t->weight : FW_NORMAL);
    lf.lfItalic = t->italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Stopping one short of LF_FACESIZE keeps the terminating zero from the initialiser when the
    // name is too long.
    for (int k = 0; k < LF_FACESIZE - 1 && face[k]; ++k)
        lf.lfFaceName[k] = face[k];
    m_font = CreateFontIndirectW(&lf);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

    for (std::size_t k = 0; k < t->count; ++k) {
        const ResDialogItem& item = t->items[k];
        // Edges are converted, not sizes, so neighbours that share an edge still meet. With a base
        // width of 6, an item at 5 and 5 wide runs from 7 to 15 and the next one, at 10, starts at
        // 15; converting the width alone would give 7 and leave a gap.
        const RECT rc = toPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
        auto control = std::make_unique<CWnd>();
        if (!control->CreateEx(item.exStyle, item.className, item.text, (item.style | WS_CHILD) & ~WS_VISIBLE,
                               rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hWnd, item.id))
            continue; // a control of an unknown class is left out, as in dialogs
        ::SendMessage(control->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        FinishTemplateControl(control->m_hWnd, item.className ? item.className : u"", item.textId,
                              item.hasTextId);
        // The control is shown after it has its font and its template text. SW_SHOWNA does not
        // activate it.
        if (item.style & WS_VISIBLE)
            ::ShowWindow(control->m_hWnd, SW_SHOWNA);
        m_items.push_back(std::move(control));
    }
    SetDefaultSize(m_sizeDefault);
    if (QWidget* content = WidgetOf(m_hWnd); content && (nStyle & CBRS_TOOLTIPS)) {
        // The widget is the filter's QObject parent and deletes it, so the bar keeps no pointer.
        auto* tips = new BarControlTips(content, m_hWnd);
        content->installEventFilter(tips);
    }
    if (nStyle & WS_VISIBLE) {
        ShowWindow(SW_SHOW);
        if (m_pDockSite)
            m_pDockSite->ShowControlBar(this, TRUE, FALSE);
    } else if (m_pDockSite) {
        m_pDockSite->ShowControlBar(this, FALSE, FALSE);
    }
    return TRUE;
}

void CDialogBar::SetDefaultSize(CSize size) {
    m_sizeDefault = size;
    // The least size the bar takes: a bar laid out wider than that keeps its width.
    if (QWidget* content = WidgetOf(m_hWnd)) {
        content->setMinimumSize(size.cx, size.cy);
        // With a size of 200 by 40, a widget 300 wide becomes 300 by 40 and one 150 wide becomes
        // 200 by 40.
        content->resize(std::max(content->width(), static_cast<int>(size.cx)), size.cy);
    }
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget)
        return;
    // The bar's child windows, not the template's list: the program replaces template
    // controls with its own drawn buttons and adds controls in code, and those need their
    // state as much as the others.
    std::vector<CWnd*> children;
    // The list is complete before the first handler runs: m_nIndexMax needs the total, and a
    // handler that reorders the windows cannot upset the walk.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        children.push_back(child);
    const UINT count = static_cast<UINT>(children.size());
    for (UINT i = 0; i < count; ++i) {
        CWnd* control = children[i];
        const UINT id = static_cast<UINT>(control->GetDlgCtrlID());
        if (id == 0 || id == static_cast<UINT>(-1) || id == 0xFFFF)
            continue; // labels and frames
        CDialogBarCmdUI state;
        state.m_nID = id;
        state.m_nIndex = i;
        state.m_nIndexMax = count;
        state.m_pOther = control;
        state.m_control = control;
        // Only controls that are buttons are disabled for want of a handler.
        WindowRecord* r = Record(control->m_hWnd);
        // Win32 class names ignore case, so "BUTTON" counts too. Other controls, such as edit
        // boxes, keep their state when no handler exists.
        const bool button =
            r && QString::fromStdU16String(r->className).compare("Button", Qt::CaseInsensitive) == 0;
        state.DoUpdate(pTarget, bDisableIfNoHndler && button);
    }
}

LRESULT CDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsNotification(message) && m_pDockSite) {
        // The bar's own table first; the rest is the frame's, as if the controls were its.
        if (message == WM_COMMAND && CCmdTarget::OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr))
            return 0;
        if (message != WM_COMMAND) {
            LRESULT own = CControlBar::WindowProc(message, wParam, lParam);
            // A non-zero result, such as a brush for WM_CTLCOLOREDIT, is the bar's answer. Zero
            // counts as unhandled, so the frame is asked as well.
            if (own)
                return own;
        }
        return m_pDockSite->SendMessage(message, wParam, lParam);
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
