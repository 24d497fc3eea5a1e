#include "platform/windows/CWnd.h"

#include "platform/windows/CMenu.h"
#include "platform/windows/CPaintDC.h"
#include "platform/gdi/SysColors.h"
#include "platform/base/WinCtrls.h"
#include "platform/windows/CWinApp.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <map>

using namespace winqt;

const CWnd wndTop;
const CWnd wndBottom;
const CWnd wndTopMost;
const CWnd wndNoTopMost;

namespace {

struct WindowClass {
    UINT style = CS_DBLCLKS;
    HCURSOR cursor = nullptr;
    HBRUSH background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
};

std::u16string Upper(std::u16string s) {
    for (char16_t& c : s)
        if (c < 0x80)
            c = static_cast<char16_t>(std::toupper(c));
    return s;
}

std::map<std::u16string, WindowClass>& Classes() {
    static auto* classes = new std::map<std::u16string, WindowClass>;
    return *classes;
}

std::map<std::u16string, WidgetFactory>& Factories() {
    static auto* factories = new std::map<std::u16string, WidgetFactory>;
    return *factories;
}

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Children of a window in creation order.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    for (HWND h : AllHandles()) {
        WindowRecord* r = Record(h);
        if (r && r->IsChild() && r->parent == parent)
            children.push_back(h);
    }
    return children;
}

std::vector<HWND> OwnedBy(HWND owner) {
    std::vector<HWND> owned;
    for (HWND h : AllHandles()) {
        WindowRecord* r = Record(h);
        if (r && !r->IsChild() && r->owner == owner)
            owned.push_back(h);
    }
    return owned;
}

QRect ToQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

RECT ToRECT(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void SendDestroy(HWND h) {
    WindowRecord* r = Record(h);
    if (!r)
        return;
    Deliver(*r, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(h))
        SendDestroy(child);
}

void SendNcDestroy(HWND h) {
    for (HWND child : ChildrenOf(h))
        SendNcDestroy(child);
    WindowRecord* r = Record(h);
    if (!r)
        return;
    UnbindWidget(*r);
    if (r->widget) {
        QWidget* w = r->widget;
        if (r->ownsWidget) {
            w->hide();
            w->deleteLater();
        }
    }
    r->widget = nullptr;
    Deliver(*r, WM_NCDESTROY, 0, 0);
    // The object may be gone now (PostNcDestroy); the record tells.
    if ((r = Record(h)) && r->wnd && r->wnd->m_hWnd == h)
        r->wnd->m_hWnd = nullptr;
    DeleteRecord(h);
}

} // namespace

namespace winqt {

void RegisterWidgetFactory(const std::u16string& className, WidgetFactory factory) {
    Factories()[Upper(className)] = std::move(factory);
}

HWND AttachWidget(CWnd* wnd, QWidget* widget, DWORD style, UINT id, const std::u16string& className,
                  bool native, bool ownsWidget) {
    EnsureApplication();
    WindowRecord& r = NewRecord(wnd);
    wnd->m_hWnd = r.handle;
    r.style = style;
    r.id = id;
    r.className = className;
    r.native = native;
    r.selfPainting = native;
    r.ownsWidget = ownsWidget;
    r.classStyle = CS_DBLCLKS;
    r.background = nullptr;
    if (style & WS_CHILD) {
        if (WindowRecord* p = RecordOfWidget(widget->parentWidget()))
            r.parent = p->handle;
    }
    BindWidget(r, widget);
    InstallTranslator(widget);
    r.created = true;
    r.enabled = widget->isEnabled();
    if (!r.IsChild())
        RaiseTopLevel(r.handle);
    return r.handle;
}

} // namespace winqt

const char16_t* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON) {
    static std::map<std::u16string, std::u16string>* names = new std::map<std::u16string, std::u16string>;
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "Afx:%x:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground));
    std::u16string name(buffer, buffer + std::char_traits<char>::length(buffer));
    auto it = names->find(name);
    if (it == names->end()) {
        Classes()[Upper(name)] = WindowClass{nClassStyle, hCursor, hbrBackground};
        it = names->emplace(name, name).first;
    }
    return it->second.c_str();
}

// ---- Construction and destruction ------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (!m_hWnd || this == &wndTop || this == &wndBottom || this == &wndTopMost || this == &wndNoTopMost)
        return;
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return;
    if (r->destroying) {
        r->wnd = nullptr; // gone during its own destruction; nothing more is delivered
        return;
    }
    // Only this class's handlers run from here (the derived parts are gone already).
    CWnd::DestroyWindow();
    if ((r = Record(m_hWnd)))
        r->wnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    return r ? r->wnd : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::Create(const char16_t* lpszClassName, const char16_t* lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char16_t* lpszClassName, const char16_t* lpszWindowName,
                    DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char16_t* lpszClassName, const char16_t* lpszWindowName,
                    DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                    UINT_PTR nIDorHMenu, void* lpParam) {
    EnsureApplication();
    if (m_hWnd || !OnUserInterfaceThread())
        return FALSE;
    CREATESTRUCT cs;
    cs.lpCreateParams = lpParam;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    const DWORD style = static_cast<DWORD>(cs.style);
    WindowRecord* parent = Record(cs.hwndParent);
    if ((style & WS_CHILD) && (!parent || !parent->widget))
        return FALSE;

    WindowRecord& r = NewRecord(this);
    m_hWnd = r.handle;
    r.style = style & ~WS_VISIBLE;
    r.exStyle = cs.dwExStyle;
    r.text = cs.lpszName ? cs.lpszName : u"";
    std::u16string className = cs.lpszClass ? cs.lpszClass : u"";
    r.className = className.empty() ? u"AfxWnd" : className;
    if (style & WS_CHILD) {
        r.parent = parent->handle;
        r.id = static_cast<UINT>(cs.hMenu);
    } else if (parent) {
        // The owner of a top-level window is the top-level window above the given one.
        WindowRecord* top = parent;
        while (top->IsChild() && Record(top->parent))
            top = Record(top->parent);
        r.owner = top->handle;
    }
    WindowClass cls;
    if (auto it = Classes().find(Upper(className)); it != Classes().end())
        cls = it->second;
    r.classStyle = cls.style;
    r.classCursor = cls.cursor ? cls.cursor : LoadCursor(nullptr, IDC_ARROW);
    r.background = cls.background;

    QWidget* parentWidget = nullptr;
    if (style & WS_CHILD)
        parentWidget = parent->widget;
    else if (WindowRecord* o = Record(r.owner))
        parentWidget = o->widget;
    QWidget* widget = nullptr;
    if (auto f = Factories().find(Upper(className)); f != Factories().end()) {
        widget = f->second(r, cs, parentWidget);
    } else {
        Qt::WindowFlags flags;
        if (!(style & WS_CHILD)) {
            flags = Qt::Window;
            if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
                flags |= Qt::FramelessWindowHint;
            if (cs.dwExStyle & WS_EX_TOOLWINDOW)
                flags |= Qt::Tool;
            if (cs.dwExStyle & WS_EX_TOPMOST)
                flags |= Qt::WindowStaysOnTopHint;
        }
        widget = new PlatformWidget(parentWidget, flags);
    }
    if (!widget) {
        m_hWnd = nullptr;
        DeleteRecord(r.handle);
        return FALSE;
    }
    BindWidget(r, widget);
    InstallTranslator(widget);
    if (!r.IsChild()) {
        widget->setWindowTitle(ToQString(r.text));
        RaiseTopLevel(r.handle);
    }

    // Place it; the platform's "default" place is the top-left area of the screen.
    int px = cs.x == CW_USEDEFAULT ? 40 : cs.x;
    int py = cs.x == CW_USEDEFAULT ? 40 : cs.y;
    int pw = cs.cx == CW_USEDEFAULT ? 640 : std::max(cs.cx, 0);
    int ph = cs.cx == CW_USEDEFAULT ? 480 : std::max(cs.cy, 0);
    if (r.IsChild()) {
        widget->setGeometry(QRect(parent->ClientOrigin() + QPoint(px, py), QSize(pw, ph)));
        widget->setVisible(false);
    } else {
        widget->move(px, py);
        widget->resize(pw, ph);
    }
    LayoutNonClient(r);
    HWND handle = r.handle;

    LRESULT created = Deliver(r, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    WindowRecord* after = Record(handle);
    if (created == -1 || !after) {
        if (after)
            DestroyWindow();
        return FALSE;
    }
    after->created = true;
    ReportPlacement(*after);
    if ((after = Record(handle)) && (style & WS_DISABLED)) {
        after->style |= WS_DISABLED;
        EnableWindow(FALSE);
    }
    if ((after = Record(handle)) && !after->selfPainting) {
        after->invalid = QRegion(QRect(QPoint(0, 0), after->ClientRectInWidget().size()));
        after->eraseNeeded = true;
    }
    if (Record(handle) && (style & WS_VISIBLE))
        ShowWindow(style & WS_MAXIMIZE ? SW_SHOWMAXIMIZED : SW_SHOW);
    return Record(handle) != nullptr;
}

BOOL CWnd::DestroyWindow() {
    HWND h = m_hWnd;
    WindowRecord* r = Record(h);
    if (!r || r->destroying)
        return FALSE;
    r->destroying = 1;
    // Owned windows go first, as on the platform.
    for (HWND owned : OwnedBy(h))
        if (CWnd* w = FromHandle(owned))
            w->DestroyWindow();
    std::vector<HWND> tree{h};
    for (std::size_t k = 0; k < tree.size(); ++k) {
        for (HWND child : ChildrenOf(tree[k]))
            tree.push_back(child);
    }
    for (HWND node : tree) {
        if (WindowRecord* n = Record(node)) {
            n->destroying = 1;
            ForgetWindow(*n);
        }
    }
    if ((r = Record(h)) && r->widget && r->ownsWidget)
        r->widget->hide();
    SendDestroy(h);
    SendNcDestroy(h);
    return TRUE;
}

void CWnd::PostNcDestroy() {}

// ---- Messages -----------------------------------------------------------------------------

LRESULT CWnd::Default() {
    const MSG* m = GetCurrentMessage();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = OnWndMsg(message, wParam, lParam, &handled);
    if (!handled)
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

bool CWnd::IsNativeControl() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->native;
}

namespace {

// What the platform does with a message nobody handled.
LRESULT StandardDefault(WindowRecord& r, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = r.handle;
    switch (message) {
    case WM_CLOSE:
        if (CWnd* w = r.wnd)
            w->DestroyWindow();
        return 0;
    case WM_SETTEXT: {
        r.text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
        if (!r.IsChild() && r.widget)
            r.widget->setWindowTitle(ToQString(r.text));
        return TRUE;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(r.text.size());
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        auto max = static_cast<std::size_t>(wParam);
        if (!buffer || max == 0)
            return 0;
        std::size_t n = std::min(max - 1, r.text.size());
        std::copy(r.text.begin(), r.text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETCURSOR: {
        if (r.IsChild()) {
            if (WindowRecord* p = Record(r.parent); p && SendMessage(p->handle, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        if (WindowRecord* again = Record(h); again && LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT)
            SetCursor(again->classCursor);
        return FALSE;
    }
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        if (!r.background || !dc)
            return FALSE;
        RECT box;
        GetClipBox(dc, &box);
        HBRUSH brush = r.background;
        auto value = reinterpret_cast<std::uintptr_t>(brush);
        if (value <= COLOR_MENUBAR + 1)
            brush = GetSysColorBrush(static_cast<int>(value) - 1);
        FillRect(dc, &box, brush);
        return TRUE;
    }
    case WM_SETFONT:
        r.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<DWORD>(lParam)) && r.wnd)
            r.wnd->Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(r.font);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_RBUTTONUP: {
        QPoint global =
            r.widget
                ? r.widget->mapToGlobal(r.ClientOrigin() + QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
                : QPoint();
        SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h),
                    MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y())));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (r.IsChild())
            return SendMessage(r.parent, message, wParam, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        if (r.IsChild()) {
            LRESULT answer = SendMessage(r.parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (answer)
                return answer;
        }
        return MA_ACTIVATE;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp || !r.widget)
            return 0;
        QRect client = r.ClientRectInWidget();
        if (!(wp->flags & SWP_NOMOVE)) {
            QPoint origin = r.IsChild() ? QPoint(wp->x, wp->y) + client.topLeft()
                                        : r.widget->mapToGlobal(client.topLeft());
            SendMessage(h, WM_MOVE, 0,
                        MAKELPARAM(static_cast<WORD>(origin.x()), static_cast<WORD>(origin.y())));
        }
        if (!(wp->flags & SWP_NOSIZE) && Record(h)) {
            UINT kind = r.widget->isMaximized()   ? SIZE_MAXIMIZED
                        : r.widget->isMinimized() ? SIZE_MINIMIZED
                                                  : SIZE_RESTORED;
            SendMessage(h, WM_SIZE, kind,
                        MAKELPARAM(static_cast<WORD>(client.width()), static_cast<WORD>(client.height())));
            if (WindowRecord* again = Record(h); again && !again->selfPainting) {
                EnsureBackingImage(*again);
                again->invalid = QRegion(QRect(QPoint(0, 0), again->BackingSize()));
                again->eraseNeeded = true;
                SchedulePaint();
            }
        }
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && !r.IsChild())
            PostMessage(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == 0xF060)
            SendMessage(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_QUERYNEWPALETTE:
        return FALSE;
    default:
        return 0;
    }
}

} // namespace

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return 0;
    if (r->nativeProc) {
        LRESULT result = 0;
        if (r->nativeProc(message, wParam, lParam, &result))
            return result;
    }
    if (r->native && RequestToolkitDefault(m_hWnd))
        return 0;
    return StandardDefault(*r, message, wParam, lParam);
}

LRESULT CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    auto point = [lParam] { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); };
    const UINT rep = LOWORD(static_cast<DWORD>(lParam));
    const UINT keyFlags = HIWORD(static_cast<DWORD>(lParam));
    switch (message) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 1;
        *handled = false;
        return 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        *handled = false;
        return 0;
    }
    case WM_CREATE:
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)),
               HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(wParam ? CDC::FromHandle(reinterpret_cast<HDC>(wParam)) : nullptr);
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), point());
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point());
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), point());
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), point());
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), point());
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), point());
        return 0;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MBUTTONUP:
        OnMButtonUp(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MBUTTONDBLCLK:
        OnMButtonDblClk(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point());
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_MOUSEHOVER:
        OnMouseHover(static_cast<UINT>(wParam), point());
        return 0;
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), rep, keyFlags);
    case WM_SETCURSOR:
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), rep, keyFlags);
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SYSKEYUP:
        OnSysKeyUp(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SYSCHAR:
        OnSysChar(static_cast<UINT>(wParam), rep, keyFlags);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // A scroll bar control reports its own scrolling first (it may handle it itself).
        if (lParam) {
            CWnd* bar = FromHandle(reinterpret_cast<HWND>(lParam));
            LRESULT result = 0;
            if (bar && bar->OnChildNotify(message, wParam, lParam, &result))
                return 0;
        }
        auto* bar =
            lParam ? reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))) : nullptr;
        UINT code = LOWORD(static_cast<DWORD>(wParam));
        UINT pos = HIWORD(static_cast<DWORD>(wParam));
        if (message == WM_VSCROLL)
            OnVScroll(code, pos, bar);
        else
            OnHScroll(code, pos, bar);
        return 0;
    }
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(static_cast<DWORD>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)),
                   HIWORD(static_cast<DWORD>(wParam)));
        return 0;
    case WM_ACTIVATEAPP:
        OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        return 0;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point());
        return 0;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_INITMENU:
        OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                        LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_ENTERIDLE:
        OnEnterIdle(static_cast<UINT>(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_PALETTECHANGED:
        OnPaletteChanged(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_QUERYNEWPALETTE:
        return OnQueryNewPalette();
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return 0;
    case WM_CANCELMODE:
        OnCancelMode();
        return 0;
    case WM_DRAWITEM:
        OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        *handled = false;
        return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(static_cast<DWORD>(wParam));
    int nCode = HIWORD(static_cast<DWORD>(wParam));
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (!hWndCtrl) {
        if (nID == 0)
            return FALSE;
        // A menu item or accelerator whose update handler disables it does not run, even
        // when the key or item was taken before the menu showed its state.
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        nCode = CN_COMMAND;
    } else {
        CWnd* ctrl = FromHandle(hWndCtrl);
        LRESULT result = 0;
        if (ctrl && ctrl != this && ctrl->OnChildNotify(WM_COMMAND, wParam, lParam, &result))
            return TRUE;
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (CWnd* ctrl = FromHandle(header->hwndFrom); ctrl && ctrl != this) {
        if (ctrl->OnChildNotify(WM_NOTIFY, header->idFrom, lParam, pResult))
            return TRUE;
    }
    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = header;
    return OnCmdMsg(static_cast<UINT>(header->idFrom),
                    CCommandMap::kNotifyRecordBase + static_cast<int>(header->code), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = FromHandle(h); w && w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    for (HWND child : ChildrenOf(m_hWnd)) {
        ::SendMessage(child, message, wParam, lParam);
        if (bDeep)
            if (CWnd* w = FromHandle(child))
                w->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// ---- Showing and placing ----------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return FALSE;
    HWND h = m_hWnd;
    QWidget* w = r->widget;
    BOOL wasVisible = w->isVisible() || (r->IsChild() && !w->isHidden());
    bool show = nCmdShow != SW_HIDE;
    if (show != static_cast<bool>(wasVisible))
        Deliver(*r, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(r = Record(h)) || !(w = r->widget))
        return wasVisible;
    if (!show) {
        w->hide();
        r->style &= ~WS_VISIBLE;
        return wasVisible;
    }
    bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE;
    w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    switch (nCmdShow) {
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        w->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (w->isMaximized() || w->isMinimized())
            w->showNormal();
        else
            w->show();
        break;
    default:
        w->show();
        break;
    }
    if (!(r = Record(h)))
        return wasVisible;
    r->style |= WS_VISIBLE;
    if (!r->IsChild() && activate) {
        w->raise();
        w->activateWindow();
        RaiseTopLevel(h);
    }
    ReportPlacement(*r);
    if ((r = Record(h)) && !r->invalid.isEmpty())
        SchedulePaint();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->widget && r->widget->isVisible();
}

BOOL CWnd::IsIconic() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->widget && r->widget->isMinimized();
}

BOOL CWnd::IsZoomed() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->widget && r->widget->isMaximized();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    SetWindowPos(nullptr, x, y, nWidth, nHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return FALSE;
    HWND h = m_hWnd;
    WINDOWPOS wp;
    wp.hwnd = h;
    wp.x = x;
    wp.y = y;
    wp.cx = cx;
    wp.cy = cy;
    wp.flags = nFlags;
    if (!(nFlags & SWP_NOSENDCHANGING)) {
        Deliver(*r, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(r = Record(h)) || !r->widget)
            return FALSE;
    }
    QWidget* w = r->widget;
    if (!(wp.flags & SWP_NOSIZE) || !(wp.flags & SWP_NOMOVE)) {
        if (r->IsChild()) {
            QRect g = w->geometry();
            WindowRecord* p = Record(r->parent);
            QPoint origin = p ? p->ClientOrigin() : QPoint();
            if (!(wp.flags & SWP_NOMOVE))
                g.moveTopLeft(origin + QPoint(wp.x, wp.y));
            if (!(wp.flags & SWP_NOSIZE))
                g.setSize(QSize(std::max(wp.cx, 0), std::max(wp.cy, 0)));
            w->setGeometry(g);
        } else {
            if (!(wp.flags & SWP_NOMOVE))
                w->move(wp.x, wp.y);
            if (!(wp.flags & SWP_NOSIZE)) {
                QSize frameExtra = w->frameGeometry().size() - w->geometry().size();
                w->resize(std::max(wp.cx - frameExtra.width(), 0), std::max(wp.cy - frameExtra.height(), 0));
            }
        }
    }
    if (!(wp.flags & SWP_NOZORDER)) {
        HWND after = pWndInsertAfter == &wndBottom                   ? HWND_BOTTOM
                     : pWndInsertAfter == &wndTopMost                ? HWND_TOPMOST
                     : pWndInsertAfter == &wndNoTopMost              ? HWND_NOTOPMOST
                     : pWndInsertAfter && pWndInsertAfter != &wndTop ? pWndInsertAfter->m_hWnd
                                                                     : HWND_TOP;
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            bool top = after == HWND_TOPMOST;
            if (!r->IsChild() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != top) {
                bool visible = w->isVisible();
                w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (visible)
                    w->show();
            }
            r->exStyle = top ? (r->exStyle | WS_EX_TOPMOST) : (r->exStyle & ~WS_EX_TOPMOST);
            w->raise();
            if (!r->IsChild())
                RaiseTopLevel(h);
        } else if (after == HWND_BOTTOM) {
            w->lower();
            if (!r->IsChild())
                LowerTopLevel(h);
        } else if (after == HWND_TOP) {
            w->raise();
            if (!r->IsChild())
                RaiseTopLevel(h);
        } else if (QWidget* other = WidgetOf(after)) {
            w->stackUnder(other);
        }
    }
    if (wp.flags & SWP_SHOWWINDOW)
        ShowWindow((wp.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (wp.flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if ((r = Record(h))) {
        if (wp.flags & SWP_FRAMECHANGED)
            LayoutNonClient(*r);
        ReportPlacement(*r);
    }
    return TRUE;
}

void CWnd::GetWindowRect(RECT* rect) const {
    WindowRecord* r = Record(m_hWnd);
    if (!rect)
        return;
    if (!r || !r->widget) {
        *rect = RECT{};
        return;
    }
    QWidget* w = r->widget;
    if (r->IsChild())
        *rect = ToRECT(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    else
        *rect = ToRECT(w->frameGeometry());
}

void CWnd::GetClientRect(RECT* rect) const {
    WindowRecord* r = Record(m_hWnd);
    if (!rect)
        return;
    QSize size = r && r->widget ? r->ClientRectInWidget().size() : QSize();
    *rect = RECT{0, 0, size.width(), size.height()};
}

void CWnd::ClientToScreen(POINT* point) const {
    WindowRecord* r = Record(m_hWnd);
    if (!point || !r || !r->widget)
        return;
    QPoint p = r->widget->mapToGlobal(r->ClientOrigin() + QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(RECT* rect) const {
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(POINT* point) const {
    WindowRecord* r = Record(m_hWnd);
    if (!point || !r || !r->widget)
        return;
    QPoint p = r->widget->mapFromGlobal(QPoint(point->x, point->y)) - r->ClientOrigin();
    *point = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(RECT* rect) const {
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::MapWindowPoints(CWnd* pwndTo, POINT* points, UINT count) const {
    for (UINT k = 0; k < count; ++k) {
        ClientToScreen(&points[k]);
        if (pwndTo)
            pwndTo->ScreenToClient(&points[k]);
    }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, RECT* rect) const {
    POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    MapWindowPoints(pwndTo, p, 2);
    *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

void CWnd::BringWindowToTop() {
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return;
    CRect outer;
    CWnd* around = pAlternateOwner ? pAlternateOwner : (r->IsChild() ? GetParent() : GetOwner());
    if (r->IsChild() && around) {
        around->GetClientRect(&outer);
    } else if (around && around->IsWindowVisible() && !around->IsIconic()) {
        around->GetWindowRect(&outer);
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        outer = ToRECT(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    }
    CRect mine;
    GetWindowRect(&mine);
    int x = outer.left + (outer.Width() - mine.Width()) / 2;
    int y = outer.top + (outer.Height() - mine.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Family --------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return nullptr;
    CWnd* old = GetParent();
    WindowRecord* p = RecordOf(pWndNewParent);
    if (r->IsChild() && p && p->widget) {
        QPoint pos = r->widget->pos();
        bool visible = !r->widget->isHidden();
        r->widget->setParent(p->widget);
        r->widget->move(pos);
        r->widget->setVisible(visible);
        r->parent = p->handle;
    } else if (!r->IsChild()) {
        r->owner = p ? p->handle : nullptr;
    }
    return old;
}

CWnd* CWnd::GetOwner() const {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return nullptr;
    return FromHandle(r->IsChild() ? (r->owner ? r->owner : r->parent) : r->owner);
}

void CWnd::SetOwner(CWnd* pOwnerWnd) {
    if (WindowRecord* r = Record(m_hWnd))
        r->owner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return nullptr;
    for (;;) {
        WindowRecord* next = r->IsChild() ? Record(r->parent) : Record(r->owner);
        if (!next)
            return r->wnd;
        r = next;
    }
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

CWnd* CWnd::GetDlgItem(int nID) const {
    for (HWND child : ChildrenOf(m_hWnd)) {
        WindowRecord* r = Record(child);
        if (r && static_cast<int>(r->id) == nID)
            return r->wnd;
    }
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    WindowRecord* r = Record(m_hWnd);
    return r && r->IsChild() ? static_cast<int>(r->id) : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->IsChild())
        return 0;
    int old = static_cast<int>(r->id);
    r->id = static_cast<UINT>(nID);
    return old;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
    WindowRecord* r = RecordOf(pWnd);
    while (r && r->IsChild()) {
        if (r->parent == m_hWnd)
            return TRUE;
        r = Record(r->parent);
    }
    return FALSE;
}

// ---- State ---------------------------------------------------------------------------------

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetActiveWindow() {
    CWnd* old = GetActiveWindow();
    if (WindowRecord* r = Record(m_hWnd); r && r->widget) {
        r->widget->window()->activateWindow();
        if (!r->IsChild())
            RaiseTopLevel(m_hWnd);
    }
    return old;
}

CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow() {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return FALSE;
    r->widget->window()->raise();
    SetActiveWindow();
    return TRUE;
}

CWnd* CWnd::GetForegroundWindow() {
    return FromHandle(::GetForegroundWindow());
}

void CWnd::SetWindowText(const char16_t* lpszString) {
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : u""));
}

std::u16string CWnd::GetWindowText() const {
    LRESULT length = ::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    LRESULT n = ::SendMessage(m_hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    return text;
}

int CWnd::GetWindowText(char16_t* buffer, int maxCount) const {
    if (!buffer || maxCount <= 0)
        return 0;
    return static_cast<int>(
        ::SendMessage(m_hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

DWORD CWnd::GetStyle() const {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return 0;
    DWORD style = r->style & ~(WS_VISIBLE | WS_DISABLED);
    // A child keeps its own visible bit while its parent is hidden, as on the platform.
    if (r->widget && (r->IsChild() ? !r->widget->isHidden() : r->widget->isVisible()))
        style |= WS_VISIBLE;
    if (!r->enabled)
        style |= WS_DISABLED;
    return style;
}

DWORD CWnd::GetExStyle() const {
    WindowRecord* r = Record(m_hWnd);
    return r ? r->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return FALSE;
    DWORD before = GetStyle();
    DWORD after = (before & ~dwRemove) | dwAdd;
    if (after == before)
        return FALSE;
    r->style = (r->style & (WS_VISIBLE | WS_DISABLED)) | (after & ~(WS_VISIBLE | WS_DISABLED));
    if ((before ^ after) & WS_DISABLED)
        EnableWindow(!(after & WS_DISABLED));
    if ((before ^ after) & WS_VISIBLE)
        ShowWindow(after & WS_VISIBLE ? SW_SHOWNA : SW_HIDE);
    if ((r = Record(m_hWnd))) {
        LayoutNonClient(*r);
        if (nFlags)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return FALSE;
    DWORD after = (r->exStyle & ~dwRemove) | dwAdd;
    if (after == r->exStyle)
        return FALSE;
    r->exStyle = after;
    LayoutNonClient(*r);
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

std::u16string CWnd::GetClassName() const {
    WindowRecord* r = Record(m_hWnd);
    return r ? r->className : std::u16string();
}

// ---- Painting -------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL bErase) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return;
    if (r->selfPainting) {
        r->widget->update(rect ? ToQRect(*rect).translated(r->ClientOrigin()) : r->widget->rect());
        return;
    }
    QRect client(QPoint(0, 0), r->ClientRectInWidget().size());
    QRect area = rect ? ToQRect(*rect) & client : client;
    if (area.isEmpty())
        return;
    r->invalid += area;
    if (bErase)
        r->eraseNeeded = true;
    SchedulePaint();
}

void CWnd::ValidateRect(const RECT* rect) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return;
    if (!rect) {
        r->invalid = QRegion();
        r->eraseNeeded = false;
    } else {
        r->invalid -= ToQRect(*rect);
    }
}

void CWnd::UpdateWindow() {
    if (WindowRecord* r = Record(m_hWnd))
        PaintNow(*r);
}

BOOL CWnd::RedrawWindow(const RECT* rect, void*, UINT flags) {
    if (!Record(m_hWnd))
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        ValidateRect(rect);
    if (flags & RDW_ALLCHILDREN) {
        for (HWND child : ChildrenOf(m_hWnd))
            if (CWnd* w = FromHandle(child))
                w->RedrawWindow(nullptr, nullptr, flags);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow();
    return TRUE;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL) {
    WindowRecord* r = Record(m_hWnd);
    QRect area = r ? r->invalid.boundingRect() : QRect();
    if (rect)
        *rect = area.isEmpty() ? RECT{} : ToRECT(area);
    return !area.isEmpty();
}

void CWnd::SetRedraw(BOOL bRedraw) {
    if (WindowRecord* r = Record(m_hWnd)) {
        r->redrawOff = !bRedraw;
        if (r->widget)
            r->widget->setUpdatesEnabled(bRedraw);
    }
}

void CWnd::ScrollWindow(int xAmount, int yAmount, const RECT* lpRect, const RECT* lpClipRect) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget || (xAmount == 0 && yAmount == 0))
        return;
    if (!r->selfPainting) {
        EnsureBackingImage(*r);
        QRect client(QPoint(0, 0), r->BackingSize());
        QRect area = lpRect ? ToQRect(*lpRect) & client : client;
        QRect clip = lpClipRect ? ToQRect(*lpClipRect) & client : client;
        QRect moved = area.translated(xAmount, yAmount) & area & clip;
        if (!moved.isEmpty()) {
            QImage copy = r->backing->copy(moved.translated(-xAmount, -yAmount));
            QPainter p(r->backing.get());
            p.drawImage(moved.topLeft(), copy);
        }
        // The pending invalid area moves with the picture; what was uncovered is invalid.
        QRegion invalid = r->invalid.translated(xAmount, yAmount) & QRegion(clip);
        invalid += QRegion(area & clip).subtracted(QRegion(moved));
        r->invalid = (r->invalid.subtracted(QRegion(area & clip))) + invalid;
        r->eraseNeeded = true;
        ShowBackingArea(*r, area & clip);
        SchedulePaint();
    }
    if (!lpRect) {
        for (HWND child : ChildrenOf(m_hWnd)) {
            if (QWidget* w = WidgetOf(child))
                w->move(w->pos() + QPoint(xAmount, yAmount));
        }
    }
}

// ---- Capture and timers -----------------------------------------------------------------------

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

// ---- Scroll bars -------------------------------------------------------------------------------

BOOL CWnd::SetScrollInfo(int nBar, const SCROLLINFO* lpScrollInfo, BOOL bRedraw) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !lpScrollInfo || (nBar != SB_VERT && nBar != SB_HORZ))
        return FALSE;
    SetScrollInfoOf(*r, nBar == SB_VERT, *lpScrollInfo, bRedraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, UINT nMask) const {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !lpScrollInfo || (nBar != SB_VERT && nBar != SB_HORZ))
        return FALSE;
    const SCROLLINFO& i = ScrollState(*r, nBar == SB_VERT).info;
    lpScrollInfo->fMask = nMask;
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = i.nMin;
        lpScrollInfo->nMax = i.nMax;
    }
    if (nMask & SIF_PAGE)
        lpScrollInfo->nPage = i.nPage;
    if (nMask & SIF_POS)
        lpScrollInfo->nPos = i.nPos;
    if (nMask & SIF_TRACKPOS)
        lpScrollInfo->nTrackPos = ScrollState(*r, nBar == SB_VERT).tracking ? i.nTrackPos : i.nPos;
    return TRUE;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
    int old = GetScrollPos(nBar);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = nPos;
    SetScrollInfo(nBar, &info, bRedraw);
    return old;
}

int CWnd::GetScrollPos(int nBar) const {
    SCROLLINFO info;
    return GetScrollInfo(nBar, &info, SIF_POS) ? info.nPos : 0;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = nMinPos;
    info.nMax = nMaxPos;
    SetScrollInfo(nBar, &info, bRedraw);
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const {
    SCROLLINFO info;
    GetScrollInfo(nBar, &info, SIF_RANGE);
    if (lpMinPos)
        *lpMinPos = info.nMin;
    if (lpMaxPos)
        *lpMaxPos = info.nMax;
}

int CWnd::GetScrollLimit(int nBar) const {
    SCROLLINFO info;
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    return std::max(info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0), info.nMin);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
    DWORD bits = nBar == SB_VERT ? WS_VSCROLL : nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL;
    ModifyStyle(bShow ? 0 : bits, bShow ? bits : 0);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return FALSE;
    bool enable = nArrowFlags == ESB_ENABLE_BOTH;
    if (nSBFlags == SB_VERT || nSBFlags == SB_BOTH)
        r->vert.enabled = enable;
    if (nSBFlags == SB_HORZ || nSBFlags == SB_BOTH)
        r->horz.enabled = enable;
    LayoutNonClient(*r);
    return TRUE;
}

// ---- Default handlers -------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    // The main window going ends the program's message loop.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    Default();
    // Nothing more reaches this object through its window, which may now delete it.
    if (WindowRecord* r = Record(m_hWnd); r && r->wnd == this)
        r->wnd = nullptr;
    m_hWnd = nullptr;
    PostNcDestroy();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnMouseLeave() {
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}
void CWnd::OnInitMenu(CMenu*) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}
void CWnd::OnEnterIdle(UINT, CWnd*) {
    Default();
}
void CWnd::OnPaletteChanged(CWnd*) {
    Default();
}
BOOL CWnd::OnQueryNewPalette() {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSysColorChange() {
    Default();
}
void CWnd::OnCancelMode() {
    Default();
}

namespace {
// Offers an owner-draw request to the control it is about (MFC-style reflection), so that a
// control class draws its own items unless the parent does.
bool ReflectOwnerDraw(const CWnd* parent, UINT message, void* record) {
    if (!record)
        return false;
    CWnd* control = nullptr;
    if (message == WM_DRAWITEM)
        control = CWnd::FromHandle(static_cast<DRAWITEMSTRUCT*>(record)->hwndItem);
    else
        control = parent->GetDlgItem(static_cast<int>(static_cast<MEASUREITEMSTRUCT*>(record)->CtlID));
    LRESULT result = 0;
    return control && control != parent &&
           control->OnChildNotify(message, 0, reinterpret_cast<LPARAM>(record), &result);
}
} // namespace

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* lpDrawItemStruct) {
    if (!ReflectOwnerDraw(this, WM_DRAWITEM, lpDrawItemStruct))
        Default();
}

void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (!ReflectOwnerDraw(this, WM_MEASUREITEM, lpMeasureItemStruct))
        Default();
}

// ---- Free functions on handles -------------------------------------------------------------

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowRecord* r = Record(hWnd);
    if (!r)
        return FALSE;
    BOOL wasDisabled = r->enabled ? FALSE : TRUE;
    bool enable = bEnable != FALSE;
    if (r->enabled == enable)
        return wasDisabled;
    r->enabled = enable;
    if (enable)
        r->style &= ~WS_DISABLED;
    else
        r->style |= WS_DISABLED;
    // A child's look follows its state; a top-level window only stops taking input, so that
    // the windows it owns stay as they are.
    if (r->IsChild() && r->widget)
        r->widget->setEnabled(enable);
    if (!enable && GetCapture() == hWnd)
        ReleaseCapture();
    if ((r = Record(hWnd)))
        Deliver(*r, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    return r && r->enabled ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    return r && r->widget && r->widget->isVisible() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->ShowWindow(nCmdShow) : FALSE;
}

HWND GetParent(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    if (!r)
        return nullptr;
    if (r->IsChild())
        return r->parent;
    return (r->style & WS_POPUP) ? r->owner : nullptr;
}

HWND GetWindow(HWND hWnd, UINT nCmd) {
    WindowRecord* r = Record(hWnd);
    if (!r)
        return nullptr;
    switch (nCmd) {
    case GW_OWNER:
        return r->IsChild() ? nullptr : r->owner;
    case GW_CHILD: {
        std::vector<HWND> children = ChildrenOf(hWnd);
        return children.empty() ? nullptr : children.front();
    }
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        std::vector<HWND> siblings = r->IsChild() ? ChildrenOf(r->parent) : TopLevelZOrder();
        auto it = std::find(siblings.begin(), siblings.end(), hWnd);
        if (siblings.empty() || it == siblings.end())
            return nullptr;
        if (nCmd == GW_HWNDFIRST)
            return siblings.front();
        if (nCmd == GW_HWNDLAST)
            return siblings.back();
        if (nCmd == GW_HWNDNEXT)
            return it + 1 == siblings.end() ? nullptr : *(it + 1);
        return it == siblings.begin() ? nullptr : *(it - 1);
    }
    default:
        return nullptr;
    }
}

HWND GetDesktopWindow() {
    return nullptr;
}

int GetClassName(HWND hWnd, char16_t* buffer, int maxCount) {
    WindowRecord* r = Record(hWnd);
    if (!r || !buffer || maxCount <= 0)
        return 0;
    std::size_t n = std::min(static_cast<std::size_t>(maxCount - 1), r->className.size());
    std::copy(r->className.begin(), r->className.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !rect)
        return FALSE;
    w->GetClientRect(rect);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* rect) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !rect)
        return FALSE;
    w->GetWindowRect(rect);
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !point)
        return FALSE;
    w->ClientToScreen(point);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !point)
        return FALSE;
    w->ScreenToClient(point);
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
    if (!callback)
        return FALSE;
    for (HWND h : TopLevelZOrder()) {
        if (Record(h) && !callback(h, lParam))
            return FALSE;
    }
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y));
    WindowRecord* r = w ? RecordOfWidget(w) : nullptr;
    return r ? r->handle : nullptr;
}
