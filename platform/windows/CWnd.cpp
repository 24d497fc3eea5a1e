// Windows: their classes, creation and destruction, and their family (parent, owner,
// children and siblings). Messages, placement and painting have their own sources.
#include "platform/windows/CWnd.h"
#include "platform/windows/ControlStandIn.h"

#include "platform/gdi/SysColors.h"
#include "platform/qt/QtWindow.h"

#include <algorithm>
#include <cctype>
#include <map>

using namespace winqt;

// Keeps each window as a record found by its handle, tied to a CWnd object and a Qt widget.
// CreateEx lets PreCreateWindow adjust the request, makes the record, gets a widget from a
// registered factory or a PlatformWidget, places it, sends WM_CREATE and then shows it.
// DestroyWindow marks the whole tree first, then sends WM_DESTROY downwards and WM_NCDESTROY
// upwards, deleting records as it goes. Handlers run in between and may destroy windows, so
// records are looked up again by handle after messages. The family functions read the parent and
// owner links of those records.
const CWnd wndTop;
const CWnd wndBottom;
const CWnd wndTopMost;
const CWnd wndNoTopMost;

namespace {

// The initial values serve windows whose class name is not registered. The colour index is shifted
// by one so that index 0 cannot be mistaken for a null brush, which paints no background.
struct WindowClass {
    UINT style = CS_DBLCLKS;
    HCURSOR cursor = nullptr;
    HBRUSH background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
};

// Makes class names compare without regard to ASCII case: "Button" and "BUTTON" share one key.
// Characters from 0x80 up stay as they are.
std::u16string Upper(std::u16string s) {
    for (char16_t& c : s)
        if (c < 0x80)
            c = static_cast<char16_t>(std::toupper(c));
    return s;
}

std::map<std::u16string, WindowClass>& Classes() {
    // Allocated on first use and not deleted, so the table is usable while other static objects
    // are still being constructed or already being destroyed.
    static auto* classes = new std::map<std::u16string, WindowClass>;
    return *classes;
}

std::map<std::u16string, WidgetFactory>& Factories() {
    static auto* factories = new std::map<std::u16string, WidgetFactory>;
    return *factories;
}

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Parent before children, so a parent's WM_DESTROY handler still finds its child windows. The
// record check skips a window that a handler has removed meanwhile.
void SendDestroy(HWND h) {
    WindowRecord* r = Record(h);
    if (!r)
        return;
    Deliver(*r, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(h))
        SendDestroy(child);
}

// Children before parent, the reverse of SendDestroy: a parent's record outlives those of its
// children.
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
            // Deferred to the event loop, because this may run inside an event handler of the same
            // widget.
            w->deleteLater();
        }
    }
    r->widget = nullptr;
    // If the object deletes itself during this message, its destructor sees the destroying mark
    // and clears r->wnd, which the check below relies on.
    Deliver(*r, WM_NCDESTROY, 0, 0);
    // The object may be gone now (PostNcDestroy); the record tells.
    if ((r = Record(h)) && r->wnd && r->wnd->m_hWnd == h)
        r->wnd->m_hWnd = nullptr;
    DeleteRecord(h);
}

} // namespace

namespace winqt {

void RegisterWidgetFactory(const std::u16string& className, WidgetFactory factory) {
    // Registering a name again replaces the earlier factory; windows that exist already keep their
    // widgets.
    Factories()[Upper(className)] = std::move(factory);
}

// Gives an existing Qt widget a record without going through CreateEx, so neither PreCreateWindow
// nor WM_CREATE takes place here. The object must not have a window yet, since its handle is
// overwritten unchecked.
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
        // The parent comes from Qt's own widget tree; if that widget has no record, the child
        // stays unlinked.
        if (WindowRecord* p = RecordOfWidget(widget->parentWidget()))
            LinkParent(r, p->handle);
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

// The name is built from style, cursor and brush, so equal arguments find the same entry. The icon
// takes no part. The returned pointer stays valid because map nodes do not move and the map is not
// freed.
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
    // Normally the record is gone by now. One that remains must not keep pointing to a dead
    // object.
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

// Forces WS_CHILD, so creation fails without a parent unless PreCreateWindow removes the style.
// The rectangle becomes place and size: left 10 and right 110 give x 10 and width 100.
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
    // Checked before the application is made: another thread would make it its own.
    if (m_hWnd || !MayUseWindows())
        return FALSE;
    EnsureApplication();
    if (!OnUserInterfaceThread())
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
    // An override may change any field, so style, parent, class and place are read from cs from
    // here on. Refusing costs nothing, as no record exists yet.
    if (!PreCreateWindow(cs))
        return FALSE;
    const DWORD style = static_cast<DWORD>(cs.style);
    WindowRecord* parent = Record(cs.hwndParent);
    if ((style & WS_CHILD) && (!parent || !parent->widget))
        return FALSE;

    WindowRecord& r = NewRecord(this);
    m_hWnd = r.handle;
    // Visibility is held back until WM_CREATE has succeeded; ShowWindow at the end brings it.
    r.style = style & ~WS_VISIBLE;
    r.exStyle = cs.dwExStyle;
    r.text = cs.lpszName ? cs.lpszName : u"";
    std::u16string className = cs.lpszClass ? cs.lpszClass : u"";
    r.className = className.empty() ? u"AfxWnd" : className;
    if (style & WS_CHILD) {
        LinkParent(r, parent->handle);
        // For a child, hMenu carries the control id.
        r.id = static_cast<UINT>(cs.hMenu);
    } else if (parent) {
        // The owner of a top-level window is the top-level window above the given one.
        WindowRecord* top = parent;
        while (top->IsChild() && Record(top->parent))
            top = Record(top->parent);
        LinkOwner(r, top->handle);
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
            // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so both must be tested:
            // a popup with WS_BORDER alone is still frameless.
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
        // A factory may refuse. Clearing the handle lets the same object try creation again.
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
    // x alone decides for both coordinates: a default x with y = 200 gives (40, 40). Likewise a
    // default cx gives 640 by 480 whatever cy says; otherwise negative sizes become 0.
    int py = cs.x == CW_USEDEFAULT ? 40 : cs.y;
    int pw = cs.cx == CW_USEDEFAULT ? 640 : std::max(cs.cx, 0);
    int ph = cs.cx == CW_USEDEFAULT ? 480 : std::max(cs.cy, 0);
    if (r.IsChild()) {
        // Child coordinates count from the parent's client area, while Qt counts from the widget's
        // corner. With a client origin of (2, 22), a child at (10, 5) goes to (12, 27).
        widget->setGeometry(QRect(parent->ClientOrigin() + QPoint(px, py), QSize(pw, ph)));
        // Hidden explicitly, since Qt would otherwise show the child together with its parent.
        widget->setVisible(false);
    } else {
        widget->move(px, py);
        widget->resize(pw, ph);
    }
    LayoutNonClient(r);
    // Handlers run from here on and may destroy the window, so the handle is kept and r is not
    // used after WM_CREATE.
    HWND handle = r.handle;

    LRESULT created = Deliver(r, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    WindowRecord* after = Record(handle);
    if (created == -1 || !after) {
        // A refused window still goes through full destruction and so gets WM_DESTROY and
        // WM_NCDESTROY.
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
        // The whole client area awaits its first erase and paint; windows that paint themselves
        // are left out.
        after->invalid = QRegion(QRect(QPoint(0, 0), after->ClientRectInWidget().size()));
        after->eraseNeeded = true;
    }
    if (Record(handle) && (style & WS_VISIBLE))
        ShowWindow(style & WS_MAXIMIZE ? SW_SHOWMAXIMIZED : SW_SHOW);
    // FALSE when a handler destroyed the window while it was being enabled or shown.
    return Record(handle) != nullptr;
}

BOOL CWnd::DestroyWindow() {
    HWND h = m_hWnd;
    WindowRecord* r = Record(h);
    // A handler that calls this again during destruction gets FALSE instead of starting a second
    // round.
    if (!r || r->destroying)
        return FALSE;
    r->destroying = 1;
    // Owned windows go first, as on the platform.
    for (HWND owned : OwnedBy(h))
        if (CWnd* w = FromHandle(owned))
            w->DestroyWindow();
    std::vector<HWND> tree{h};
    // The list grows while it is walked, hence an index and not an iterator. A window h with
    // children A and B, and C inside A, gives h, A, B, C.
    for (std::size_t k = 0; k < tree.size(); ++k) {
        for (HWND child : ChildrenOf(tree[k]))
            tree.push_back(child);
    }
    for (HWND node : tree) {
        if (WindowRecord* n = Record(node)) {
            // The whole tree is marked before the first message, so a handler cannot start a
            // separate destruction of a child halfway through.
            n->destroying = 1;
            ForgetWindow(*n);
        }
    }
    if ((r = Record(h)) && r->widget && r->ownsWidget)
        r->widget->hide();
    SendDestroy(h);
    // The object may delete itself in here, so no member may be touched afterwards.
    SendNcDestroy(h);
    return TRUE;
}

void CWnd::PostNcDestroy() {}

// ---- Family --------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

// Moves a child to a new parent. A top-level window stays top-level and merely changes its owner;
// a child given no usable parent stays where it is. The former parent is returned in each of these
// cases.
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || !r->widget)
        return nullptr;
    CWnd* old = GetParent();
    WindowRecord* p = RecordOf(pWndNewParent);
    if (r->IsChild() && p && p->widget) {
        // Qt's setParent hides the widget and resets its position, so both are saved and restored.
        // isHidden tells the widget's own state even when an ancestor is hidden.
        QPoint pos = r->widget->pos();
        bool visible = !r->widget->isHidden();
        r->widget->setParent(p->widget);
        r->widget->move(pos);
        r->widget->setVisible(visible);
        LinkParent(*r, p->handle);
    } else if (!r->IsChild()) {
        LinkOwner(*r, p ? p->handle : nullptr);
    }
    return old;
}

CWnd* CWnd::GetOwner() const {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return nullptr;
    // A child answers the owner set through SetOwner, or its parent if none was set.
    return FromHandle(r->IsChild() ? (r->owner ? r->owner : r->parent) : r->owner);
}

void CWnd::SetOwner(CWnd* pOwnerWnd) {
    if (WindowRecord* r = Record(m_hWnd))
        LinkOwner(*r, pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr);
}

// Climbs through owners as well as parents: for a control in a dialog owned by a frame, the answer
// is the frame. A window with neither answers itself.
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
    return FromHandle(ChildWithId(m_hWnd, static_cast<UINT>(nID)));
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

// True at any depth below this window. The climb ends at a top-level window, so owned windows do
// not count, nor does the window itself.
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    WindowRecord* r = RecordOf(pWnd);
    while (r && r->IsChild()) {
        if (r->parent == m_hWnd)
            return TRUE;
        r = Record(r->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    if (!r)
        return nullptr;
    if (r->IsChild())
        return r->parent;
    // Just popups report their owner as parent; other top-level windows answer null even when
    // owned.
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
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
        if (r->IsChild())
            return NextChild(hWnd, nCmd == GW_HWNDNEXT);
        [[fallthrough]];
    case GW_HWNDFIRST:
    case GW_HWNDLAST: {
        // Siblings of a top-level window are all top-level windows in z-order. With A, B, C, the
        // next of A is B, and the previous of A is null.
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
    // One place is kept for the terminator: "AfxWnd" with maxCount 4 gives "Afx" and returns 3.
    // The check above keeps maxCount - 1 from turning negative and wrapping to a huge size.
    std::size_t n = std::min(static_cast<std::size_t>(maxCount - 1), r->className.size());
    std::copy(r->className.begin(), r->className.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Changes the recorded name alone; style, cursor, background and widget stay those of the class
// used at creation.
BOOL KeepClassNameOf(HWND hWnd, const char16_t* className) {
    WindowRecord* r = Record(hWnd);
    if (!r || !className || !*className)
        return FALSE;
    r->className = className;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
    if (!callback)
        return FALSE;
    for (HWND h : TopLevelZOrder()) {
        // An earlier callback may have destroyed a window later in the list, so each handle is
        // checked before use.
        if (Record(h) && !callback(h, lParam))
            return FALSE;
    }
    return TRUE;
}
