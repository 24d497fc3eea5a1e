#include "platform/docview/CDialogBar.h"

#include "platform/controls/CDialog.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/ControlSupport.h"
#include "platform/qt/QtWindow.h"

#include <QDockWidget>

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
        m_bEnableChanged = TRUE;
        if (m_control && m_control->IsWindowEnabled() != bOn)
            m_control->EnableWindow(bOn);
    }
    void SetCheck(int nCheck) override {
        if (m_control)
            m_control->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
    void SetText(const char16_t* text) override {
        if (m_control && m_control->GetWindowText() != (text ? text : u""))
            m_control->SetWindowText(text);
    }
    CWnd* m_control = nullptr;
};

} // namespace

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar() {
    if (m_hWnd)
        DestroyWindow();
    m_items.clear();
    if (m_font)
        DeleteObject(m_font);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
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
        return RECT{r.left * units.cx / 4, r.top * units.cy / 8, r.right * units.cx / 4,
                    r.bottom * units.cy / 8};
    };
    const RECT box = toPixels(RECT{0, 0, t->cx, t->cy});
    m_sizeDefault = CSize(box.right, box.bottom);
    if (!CreateBar(pParentWnd, (nStyle | WS_CHILD) & ~WS_VISIBLE, nID, Kind::Docking, t->caption))
        return FALSE;
    if (WindowRecord* r = Record(m_hWnd))
        r->background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));

    LOGFONTW lf{};
    lf.lfHeight = -(pointSize * 96 + 36) / 72;
    lf.lfWeight = static_cast<LONG>(t->weight ? t->weight : FW_NORMAL);
    lf.lfItalic = t->italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (int k = 0; k < LF_FACESIZE - 1 && face[k]; ++k)
        lf.lfFaceName[k] = face[k];
    m_font = CreateFontIndirectW(&lf);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

    for (std::size_t k = 0; k < t->count; ++k) {
        const ResDialogItem& item = t->items[k];
        const RECT rc = toPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
        auto control = std::make_unique<CWnd>();
        if (!control->CreateEx(item.exStyle, item.className, item.text, (item.style | WS_CHILD) & ~WS_VISIBLE,
                               rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hWnd, item.id))
            continue; // a control of an unknown class is left out, as in dialogs
        ::SendMessage(control->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        FinishTemplateControl(control->m_hWnd, item.className ? item.className : u"", item.textId,
                              item.hasTextId);
        if (item.style & WS_VISIBLE)
            ::ShowWindow(control->m_hWnd, SW_SHOWNA);
        m_items.push_back(std::move(control));
    }
    SetDefaultSize(m_sizeDefault);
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
    if (QWidget* content = WidgetOf(m_hWnd)) {
        content->setMinimumSize(size.cx, size.cy);
        content->resize(size.cx, size.cy);
    }
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget)
        return;
    // The bar's child windows, not the template's list: the program replaces template
    // controls with its own drawn buttons and adds controls in code, and those need their
    // state as much as the others.
    std::vector<CWnd*> children;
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
            if (own)
                return own;
        }
        return m_pDockSite->SendMessage(message, wParam, lParam);
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
