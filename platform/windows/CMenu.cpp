#include "platform/windows/CMenu.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/qt/GdiObjectData.h"
#include "platform/qt/QtDrawing.h"
#include "platform/qt/QtWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using namespace winqt;

namespace {

// Type bits of an item (the MF_ bits that describe what it is, not its state).
constexpr UINT kTypeBits = MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBARBREAK | MF_MENUBREAK |
                           MF_RIGHTJUSTIFY | MFT_RADIOCHECK | MF_POPUP;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE;

struct MenuItem {
    UINT type = 0;
    UINT state = 0;
    UINT_PTR id = 0;
    std::u16string text;
    HMENU popup = nullptr;
    ULONG_PTR data = 0;
};

} // namespace

struct HMENU__ {
    std::vector<MenuItem> items;
    bool popup = false;
    CMenu* object = nullptr;     // the object attached to it, if any
    std::unique_ptr<CMenu> kept; // the object FromHandle made for it
    QPointer<QMenu> shown;       // the toolkit menu showing it
    HWND shownOwner = nullptr;
};

struct MenuAccess {
    static void MarkKept(CMenu* m) { m->m_kept = true; }
};

namespace {

std::set<HMENU>& LiveMenus() {
    static auto* live = new std::set<HMENU>;
    return *live;
}

HMENU NewMenu(bool popup) {
    auto* m = new HMENU__;
    m->popup = popup;
    LiveMenus().insert(m);
    return m;
}

bool Live(HMENU m) {
    return m && LiveMenus().count(m);
}

// The menu and position of an item, also inside popups when searched by command.
bool FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner, std::size_t* pos) {
    if (!Live(menu))
        return false;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return false;
        *owner = menu;
        *pos = item;
        return true;
    }
    for (std::size_t k = 0; k < menu->items.size(); ++k) {
        const MenuItem& it = menu->items[k];
        if (!(it.type & MF_POPUP) && !(it.type & MF_SEPARATOR) && it.id == item) {
            *owner = menu;
            *pos = k;
            return true;
        }
    }
    for (const MenuItem& it : menu->items) {
        if ((it.type & MF_POPUP) && FindItem(it.popup, item, flags, owner, pos))
            return true;
    }
    return false;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, const char16_t* text) {
    MenuItem item;
    item.type = flags & kTypeBits;
    item.state = flags & kStateBits;
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(id);
        if (Live(item.popup))
            item.popup->popup = true;
        item.id = 0;
    } else {
        item.id = id;
    }
    // Owner-drawn and bitmap items carry a value where other items carry their text.
    if (flags & (MF_OWNERDRAW | MF_BITMAP))
        item.data = reinterpret_cast<ULONG_PTR>(text);
    else if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

void DestroyTree(HMENU m) {
    if (!Live(m))
        return;
    LiveMenus().erase(m);
    for (MenuItem& it : m->items)
        if (it.type & MF_POPUP)
            DestroyTree(it.popup);
    if (m->object)
        m->object->m_hMenu = nullptr;
    if (m->shown)
        m->shown->deleteLater();
    delete m;
}

// Rebuilds what shows a menu after a change, so that an open or visible menu is current.
void Refresh(HMENU m);

// One level of a menu template: its items up to the one marked as the level's last, each
// popup followed by its own level.
void ReadLevel(const ResMenu& res, std::size_t& k, HMENU into) {
    while (k < res.count) {
        const ResMenuItem& ri = res.items[k++];
        MenuItem item;
        item.type = ri.type & ~MF_POPUP;
        item.state = ri.state;
        item.text = ri.text && !(ri.type & MF_SEPARATOR) ? ri.text : u"";
        item.id = ri.id;
        if (ri.flags & ResMenuItem::kPopup) {
            item.type |= MF_POPUP;
            item.popup = NewMenu(true);
            item.id = 0;
            into->items.push_back(item);
            ReadLevel(res, k, item.popup);
        } else {
            into->items.push_back(item);
        }
        if (ri.flags & ResMenuItem::kEnd)
            return;
    }
}

HMENU BuildFromResource(const ResMenu& res) {
    HMENU root = NewMenu(false);
    std::size_t k = 0;
    ReadLevel(res, k, root);
    return root;
}

// A popup's loop that runs, with the windows asked to close while it ran. The owner's
// handler that opened the popup still stands on the stack beneath the loop: a close carried
// out then would free the window (and its document and views) under it. So the popup ends
// first, answering "nothing chosen", and the closes are asked for again once the popup has
// returned to its caller and the caller has gone on.
struct PopupTrack {
    QPointer<QMenu> menu;
    HWND owner = nullptr;
    std::vector<HWND> closes;
};

// Whether closing `hWnd` would take the popup's owner with it: the owner itself or a window
// it stands in. Other windows (a tip, another document's frame) close at once.
bool ClosingTakesOwner(HWND hWnd, HWND owner) {
    for (HWND h = owner; h; h = GetParent(h))
        if (h == hWnd)
            return true;
    return false;
}

// Innermost last. While any runs, a popup answers through TrackPopupMenu, not by a command.
std::vector<PopupTrack*> g_tracks;

// Ends every popup that shows (open sub-menus first, then the tracked menus themselves), so
// that each loop returns.
void EndPopups() {
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->close())
            break;
    }
    for (auto it = g_tracks.rbegin(); it != g_tracks.rend(); ++it)
        if ((*it)->menu && (*it)->menu->isVisible())
            (*it)->menu->close();
}

MenuTrackHook& TrackHook() {
    static MenuTrackHook hook;
    return hook;
}

} // namespace

// ---- Handles ---------------------------------------------------------------------------------

HMENU CreateMenu() {
    return NewMenu(false);
}

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

HMENU LoadMenu(HINSTANCE hInstance, const char16_t* lpMenuName) {
    if (!IS_INTRESOURCE(lpMenuName))
        return nullptr;
    const ResMenu* res = FindMenuResource(hInstance, RESOURCE_ID(lpMenuName));
    return res ? BuildFromResource(*res) : nullptr;
}

BOOL DestroyMenu(HMENU hMenu) {
    if (!Live(hMenu))
        return FALSE;
    DestroyTree(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    return Live(hMenu) ? TRUE : FALSE;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    if (!Live(hMenu) || nPos < 0 || static_cast<std::size_t>(nPos) >= hMenu->items.size())
        return nullptr;
    const MenuItem& it = hMenu->items[static_cast<std::size_t>(nPos)];
    return (it.type & MF_POPUP) ? it.popup : nullptr;
}

int GetMenuItemCount(HMENU hMenu) {
    return Live(hMenu) ? static_cast<int>(hMenu->items.size()) : -1;
}

MenuTrackHook SetMenuTrackHook(MenuTrackHook hook) {
    MenuTrackHook old = std::move(TrackHook());
    TrackHook() = std::move(hook);
    return old;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    // A menu runs a loop of its own on the user-interface thread only.
    if (!MayUseWindows() || !Live(hMenu) || !IsWindow(hWnd))
        return FALSE;
    CancelModes();
    // The owner prepares the menu (update handlers) before it shows.
    SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, 0));
    if (!Live(hMenu))
        return FALSE;
    UINT chosen = 0;
    PopupTrack track;
    track.owner = hWnd;
    {
        g_tracks.push_back(&track);
        struct Pop {
            ~Pop() { g_tracks.pop_back(); }
        } pop;
        if (TrackHook()) {
            chosen = TrackHook()(hMenu, uFlags, POINT{x, y}, hWnd);
        } else if (QMenu* menu = ToolkitMenu(hMenu, hWnd)) {
            track.menu = menu;
            QAction* action = menu->exec(QPoint(x, y));
            if (action)
                chosen = action->data().toUInt();
        }
    }
    if (!track.closes.empty()) {
        // Posted, not sent: the caller's handler finishes before any window goes.
        chosen = 0;
        for (HWND closing : track.closes)
            if (IsWindow(closing))
                PostMessage(closing, WM_CLOSE, 0, 0);
    }
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && IsWindow(hWnd))
        PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

// ---- The toolkit side ------------------------------------------------------------------------

namespace {

void Fill(QMenu* qmenu, HMENU m, HWND owner);

QString MenuText(const MenuItem& it) {
    return ToQString(it.text);
}

// ---- Picture items ----
//
// A bitmap item shows its bitmap, an owner-drawn item what its menu object draws. Both
// reach the toolkit menu as an action without text whose icon holds the picture at its own
// size (and, for an owner-drawn item, a second picture in the selected state); the menus'
// style measures and draws such actions at that size instead of as small icons.

// Space around a picture inside its line, so that a highlighted bitmap shows a frame.
constexpr int kPictureMargin = 2;

bool IsPictureOption(const QStyleOptionMenuItem& item) {
    return item.menuItemType == QStyleOptionMenuItem::Normal && item.text.isEmpty() && !item.icon.isNull();
}

QSize PictureSize(const QIcon& icon) {
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QSize() : sizes.front();
}

class PictureMenuStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                item && IsPictureOption(*item))
                return PictureSize(item->icon) + QSize(2 * kPictureMargin, 2 * kPictureMargin);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || !IsPictureOption(*item)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
        const QPalette& palette = item->palette;
        painter->fillRect(item->rect, selected ? palette.highlight() : palette.window());
        const QSize size = PictureSize(item->icon);
        const QIcon::Mode mode = !(item->state & State_Enabled) ? QIcon::Disabled
                                 : selected                     ? QIcon::Selected
                                                                : QIcon::Normal;
        const QPixmap picture = item->icon.pixmap(size, mode);
        const QPoint at(item->rect.left() + kPictureMargin,
                        item->rect.top() + (item->rect.height() - size.height()) / 2);
        painter->drawPixmap(QRect(at, size), picture);
        // An owner-drawn item draws its own check mark; a bitmap item's chosen picture stands
        // in a frame, as a pressed button does.
        const bool ownerDrawn = !item->icon.availableSizes(QIcon::Selected).isEmpty();
        if (item->checked && !ownerDrawn) {
            painter->setPen(palette.color(QPalette::Text));
            painter->drawRect(QRect(at - QPoint(1, 1), size + QSize(1, 1)));
        }
    }
};

QStyle* PictureStyle() {
    static PictureMenuStyle* style = new PictureMenuStyle;
    return style;
}

bool IsPictureItem(const MenuItem& it) {
    return (it.type & (MF_BITMAP | MF_OWNERDRAW)) && !(it.type & (MF_POPUP | MF_SEPARATOR));
}

QPixmap BitmapPicture(const MenuItem& it) {
    const auto bitmap = GdiLookupBitmap(reinterpret_cast<HGDIOBJ>(it.data));
    return bitmap && !bitmap->image.isNull() ? QPixmap::fromImage(bitmap->image) : QPixmap();
}

// What the menu object draws for the item, in the selected state or not.
QPixmap DrawnPicture(HMENU m, const MenuItem& it, const MEASUREITEMSTRUCT& measured, bool selected) {
    QImage image(static_cast<int>(measured.itemWidth), static_cast<int>(measured.itemHeight),
                 QImage::Format_RGB32);
    image.fill(ColorToRgb(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU), nullptr));
    HDC dc = CreateImageDC(&image);
    if (!dc)
        return QPixmap();
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = static_cast<UINT>(it.id);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (selected ? ODS_SELECTED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0) |
                     ((it.state & (MF_GRAYED | MF_DISABLED)) ? ODS_GRAYED : 0);
    draw.hwndItem = reinterpret_cast<HWND>(m);
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, image.width(), image.height()};
    draw.itemData = it.data;
    m->object->DrawItem(&draw);
    DeleteDC(dc);
    return QPixmap::fromImage(image);
}

QIcon PictureOf(HMENU m, const MenuItem& it) {
    if (it.type & MF_BITMAP) {
        const QPixmap picture = BitmapPicture(it);
        return picture.isNull() ? QIcon() : QIcon(picture);
    }
    if (!m->object)
        return QIcon();
    MEASUREITEMSTRUCT measured{};
    measured.CtlType = ODT_MENU;
    measured.itemID = static_cast<UINT>(it.id);
    measured.itemData = it.data;
    m->object->MeasureItem(&measured);
    if (measured.itemWidth == 0 || measured.itemHeight == 0 || measured.itemWidth > 4096 ||
        measured.itemHeight > 4096)
        return QIcon();
    QIcon icon;
    icon.addPixmap(DrawnPicture(m, it, measured, false), QIcon::Normal);
    icon.addPixmap(DrawnPicture(m, it, measured, true), QIcon::Selected);
    return icon;
}

void ApplyState(QAction* a, const MenuItem& it) {
    a->setText(MenuText(it));
    a->setEnabled(!(it.state & (MF_GRAYED | MF_DISABLED)));
    if (it.type & MF_POPUP)
        return;
    a->setData(static_cast<uint>(it.id));
    a->setCheckable((it.state & MF_CHECKED) || (it.type & MFT_RADIOCHECK));
    a->setChecked(it.state & MF_CHECKED);
    QFont f = a->font();
    f.setBold(it.state & MF_DEFAULT);
    a->setFont(f);
}

// Whether the toolkit menu still has the menu's shape (same kinds of items, same popups), so
// that its actions can be updated in place and stay the same objects.
bool SameShape(QMenu* qmenu, HMENU m) {
    const QList<QAction*> actions = qmenu->actions();
    if (static_cast<std::size_t>(actions.size()) != m->items.size())
        return false;
    for (std::size_t k = 0; k < m->items.size(); ++k) {
        const MenuItem& it = m->items[k];
        QAction* a = actions[static_cast<qsizetype>(k)];
        if (static_cast<bool>(it.type & MF_SEPARATOR) != a->isSeparator())
            return false;
        if (it.type & MF_POPUP) {
            if (!Live(it.popup) || !it.popup->shown || a->menu() != it.popup->shown)
                return false;
        } else if (a->menu()) {
            return false;
        }
    }
    return true;
}

void Fill(QMenu* qmenu, HMENU m, HWND owner) {
    m->shownOwner = owner;
    if (SameShape(qmenu, m)) {
        const QList<QAction*> actions = qmenu->actions();
        for (std::size_t k = 0; k < m->items.size(); ++k) {
            const MenuItem& it = m->items[k];
            if (it.type & MF_SEPARATOR)
                continue;
            if (it.type & MF_POPUP)
                ToolkitMenu(it.popup, owner);
            ApplyState(actions[static_cast<qsizetype>(k)], it);
            if (IsPictureItem(it))
                actions[static_cast<qsizetype>(k)]->setIcon(PictureOf(m, it));
        }
        return;
    }
    qmenu->clear();
    QActionGroup* radio = nullptr;
    for (std::size_t k = 0; k < m->items.size(); ++k) {
        const MenuItem& it = m->items[k];
        if (it.type & MF_SEPARATOR) {
            qmenu->addSeparator();
            radio = nullptr;
            continue;
        }
        if (it.type & MF_POPUP) {
            QMenu* sub = ToolkitMenu(it.popup, owner);
            if (!sub)
                continue;
            ApplyState(qmenu->addMenu(sub), it);
            continue;
        }
        QAction* a = qmenu->addAction(MenuText(it));
        ApplyState(a, it);
        if (IsPictureItem(it)) {
            a->setIcon(PictureOf(m, it));
            qmenu->setStyle(PictureStyle());
        }
        if (it.type & MFT_RADIOCHECK) {
            if (!radio)
                radio = new QActionGroup(qmenu);
            radio->addAction(a);
        } else {
            radio = nullptr;
        }
        // The id and the owner are read when the item is chosen: both may change meanwhile.
        QObject::connect(a, &QAction::hovered, a, [m, a] {
            if (!Live(m) || !IsWindow(m->shownOwner))
                return;
            SendMessage(m->shownOwner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(a->data().toUInt()), 0),
                        reinterpret_cast<LPARAM>(m));
        });
        QObject::connect(a, &QAction::triggered, a, [m, a] {
            if (!g_tracks.empty() || !Live(m))
                return;
            PostMessage(m->shownOwner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(a->data().toUInt()), 0), 0);
        });
    }
}

void Refresh(HMENU m) {
    if (!Live(m))
        return;
    if (m->shown && m->shown->isVisible())
        Fill(m->shown, m, m->shownOwner);
}

} // namespace

namespace winqt {

bool DeferCloseWhilePopupTracks(HWND hWnd) {
    if (std::none_of(g_tracks.begin(), g_tracks.end(),
                     [hWnd](const PopupTrack* t) { return ClosingTakesOwner(hWnd, t->owner); }))
        return false;
    std::vector<HWND>& closes = g_tracks.back()->closes;
    if (std::find(closes.begin(), closes.end(), hWnd) == closes.end())
        closes.push_back(hWnd);
    EndPopups();
    return true;
}

namespace {

// The toolkit's menu of a menu, made once and kept with it; its items are put in when it is
// about to show (after the owner's update handlers have run).
QMenu* ShownMenu(HMENU hMenu, HWND owner) {
    if (!Live(hMenu))
        return nullptr;
    if (!hMenu->shown) {
        auto* qmenu = new QMenu;
        hMenu->shown = qmenu;
        QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [hMenu, qmenu] {
            if (!Live(hMenu) || hMenu->shown != qmenu)
                return;
            HWND to = hMenu->shownOwner;
            // Update handlers of the popup's items run in the owner before it shows.
            if (IsWindow(to)) {
                SendMessage(to, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
            }
            if (Live(hMenu) && hMenu->shown == qmenu)
                Fill(qmenu, hMenu, to);
        });
        // A closed menu prompts nothing any more: the owner puts its idle prompt back.
        QObject::connect(qmenu, &QMenu::aboutToHide, qmenu, [hMenu, qmenu] {
            if (!Live(hMenu) || hMenu->shown != qmenu || !IsWindow(hMenu->shownOwner))
                return;
            SendMessage(hMenu->shownOwner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        });
    }
    hMenu->shownOwner = owner;
    return hMenu->shown;
}

} // namespace

QMenu* ToolkitMenu(HMENU hMenu, HWND owner) {
    QMenu* menu = ShownMenu(hMenu, owner);
    if (menu)
        Fill(menu, hMenu, owner);
    return menu;
}

void ApplyMenuBar(WindowRecord& record) {
    auto* main = qobject_cast<QMainWindow*>(record.widget.data());
    if (!main)
        return;
    HMENU m = record.menu;
    if (!Live(m)) {
        main->setMenuBar(nullptr);
        return;
    }
    QMenuBar* bar = main->menuBar();
    bar->clear();
    HWND owner = record.handle;
    for (const MenuItem& it : m->items) {
        if (it.type & MF_SEPARATOR)
            continue;
        if (it.type & MF_POPUP) {
            // Only the title shows until the menu is opened, which puts its items in: made
            // now, the items of every menu (owner-drawn pictures included) would be held from
            // the start for a menu the user may never open.
            QMenu* sub = ShownMenu(it.popup, owner);
            if (!sub)
                continue;
            sub->setTitle(MenuText(it));
            QAction* a = bar->addMenu(sub);
            a->setEnabled(!(it.state & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        QAction* a = bar->addAction(MenuText(it));
        a->setEnabled(!(it.state & (MF_GRAYED | MF_DISABLED)));
        UINT_PTR id = it.id;
        QObject::connect(a, &QAction::triggered, a, [id, owner] {
            PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
    }
    bar->setVisible(true);
}

} // namespace winqt

// ---- CMenu -----------------------------------------------------------------------------------

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

CMenu::~CMenu() {
    if (m_kept)
        return;
    if (Live(m_hMenu) && m_hMenu->object == this)
        DestroyTree(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    if (!Live(hMenu))
        return nullptr;
    if (hMenu->object)
        return hMenu->object;
    if (!hMenu->kept) {
        hMenu->kept = std::make_unique<CMenu>();
        MenuAccess::MarkKept(hMenu->kept.get());
        hMenu->kept->m_hMenu = hMenu;
    }
    return hMenu->kept.get();
}

BOOL CMenu::Attach(HMENU hMenu) {
    if (!Live(hMenu) || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    hMenu->object = this;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU m = m_hMenu;
    if (Live(m) && m->object == this)
        m->object = nullptr;
    m_hMenu = nullptr;
    return m;
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    return LoadMenu(MAKEINTRESOURCE(nIDResource));
}

BOOL CMenu::LoadMenu(const char16_t* lpszResourceName) {
    HMENU m = ::LoadMenu(nullptr, lpszResourceName);
    if (!m)
        return FALSE;
    if (!Attach(m)) {
        ::DestroyMenu(m);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    HMENU m = Detach();
    return ::DestroyMenu(m);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char16_t* lpszNewItem) {
    if (!Live(m_hMenu))
        return FALSE;
    m_hMenu->items.push_back(MakeItem(nFlags, nIDNewItem, lpszNewItem));
    Refresh(m_hMenu);
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char16_t* lpszNewItem) {
    if (!Live(m_hMenu))
        return FALSE;
    HMENU into = m_hMenu;
    std::size_t pos = 0;
    if (nFlags & MF_BYPOSITION) {
        pos = std::min<std::size_t>(nPosition, into->items.size()); // -1 appends
    } else if (!FindItem(m_hMenu, nPosition, MF_BYCOMMAND, &into, &pos)) {
        return FALSE;
    }
    into->items.insert(into->items.begin() + static_cast<std::ptrdiff_t>(pos),
                       MakeItem(nFlags & ~MF_BYPOSITION, nIDNewItem, lpszNewItem));
    Refresh(into);
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char16_t* lpszNewItem) {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nPosition, nFlags & MF_BYPOSITION, &into, &pos))
        return FALSE;
    MenuItem& it = into->items[pos];
    HMENU oldPopup = (it.type & MF_POPUP) ? it.popup : nullptr;
    it = MakeItem(nFlags & ~MF_BYPOSITION, nIDNewItem, lpszNewItem);
    // A popup replaced by something else is destroyed, as the platform does.
    if (oldPopup && it.popup != oldPopup)
        DestroyTree(oldPopup);
    Refresh(into);
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nPosition, nFlags & MF_BYPOSITION, &into, &pos))
        return FALSE;
    into->items.erase(into->items.begin() + static_cast<std::ptrdiff_t>(pos));
    Refresh(into);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nPosition, nFlags & MF_BYPOSITION, &into, &pos))
        return FALSE;
    HMENU popup = (into->items[pos].type & MF_POPUP) ? into->items[pos].popup : nullptr;
    into->items.erase(into->items.begin() + static_cast<std::ptrdiff_t>(pos));
    if (popup)
        DestroyTree(popup);
    Refresh(into);
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nIDEnableItem, nEnable & MF_BYPOSITION, &into, &pos))
        return static_cast<UINT>(-1);
    MenuItem& it = into->items[pos];
    UINT old = it.state & (MF_GRAYED | MF_DISABLED);
    it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    if (old != (it.state & (MF_GRAYED | MF_DISABLED)))
        Refresh(into);
    return old;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nIDCheckItem, nCheck & MF_BYPOSITION, &into, &pos))
        return static_cast<UINT>(-1);
    MenuItem& it = into->items[pos];
    UINT old = it.state & MF_CHECKED;
    it.state = (it.state & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    if (old != (it.state & MF_CHECKED))
        Refresh(into);
    return old;
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    if (!Live(m_hMenu))
        return FALSE;
    bool found = false;
    if (nFlags & MF_BYPOSITION) {
        for (UINT p = nIDFirst; p <= nIDLast && p < m_hMenu->items.size(); ++p) {
            MenuItem& it = m_hMenu->items[p];
            bool on = p == nIDItem;
            found |= on;
            it.type |= on ? MFT_RADIOCHECK : 0;
            it.state = on ? (it.state | MF_CHECKED) : (it.state & ~MF_CHECKED);
        }
        Refresh(m_hMenu);
        return found;
    }
    for (UINT id = nIDFirst; id <= nIDLast; ++id) {
        HMENU into = nullptr;
        std::size_t pos = 0;
        if (!FindItem(m_hMenu, id, MF_BYCOMMAND, &into, &pos))
            continue;
        MenuItem& it = into->items[pos];
        bool on = id == nIDItem;
        found |= on;
        if (on)
            it.type |= MFT_RADIOCHECK;
        it.state = on ? (it.state | MF_CHECKED) : (it.state & ~MF_CHECKED);
        Refresh(into);
    }
    return found;
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) {
    if (!Live(m_hMenu))
        return FALSE;
    for (MenuItem& it : m_hMenu->items)
        it.state &= ~MF_DEFAULT;
    if (uItem == static_cast<UINT>(-1))
        return TRUE;
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND, &into, &pos))
        return FALSE;
    into->items[pos].state |= MF_DEFAULT;
    Refresh(into);
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const {
    return Live(m_hMenu) ? static_cast<UINT>(m_hMenu->items.size()) : static_cast<UINT>(-1);
}

UINT CMenu::GetMenuItemID(int nPos) const {
    if (!Live(m_hMenu) || nPos < 0 || static_cast<std::size_t>(nPos) >= m_hMenu->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& it = m_hMenu->items[static_cast<std::size_t>(nPos)];
    if (it.type & MF_POPUP)
        return static_cast<UINT>(-1);
    return static_cast<UINT>(it.id);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nID, nFlags & MF_BYPOSITION, &into, &pos))
        return static_cast<UINT>(-1);
    const MenuItem& it = into->items[pos];
    UINT state = it.state | it.type;
    if (it.type & MF_POPUP)
        state |= static_cast<UINT>(Live(it.popup) ? it.popup->items.size() : 0) << 8;
    return state;
}

int CMenu::GetMenuString(UINT nIDItem, char16_t* lpString, int nMaxCount, UINT nFlags) const {
    std::u16string text = GetMenuString(nIDItem, nFlags);
    if (!lpString || nMaxCount <= 0)
        return static_cast<int>(text.size());
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), lpString);
    lpString[n] = 0;
    return static_cast<int>(n);
}

std::u16string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nIDItem, nFlags & MF_BYPOSITION, &into, &pos))
        return {};
    return into->items[pos].text;
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

ULONG_PTR CMenu::GetItemData(UINT nItem, BOOL fByPos) const {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND, &into, &pos))
        return 0;
    return into->items[pos].data;
}

BOOL CMenu::SetItemData(UINT nItem, ULONG_PTR data, BOOL fByPos) {
    HMENU into = nullptr;
    std::size_t pos = 0;
    if (!FindItem(m_hMenu, nItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND, &into, &pos))
        return FALSE;
    into->items[pos].data = data;
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

void CMenu::SetItemRadio(UINT nPos, BOOL bOn) {
    if (!Live(m_hMenu) || nPos >= m_hMenu->items.size())
        return;
    MenuItem& it = m_hMenu->items[nPos];
    it.type |= MFT_RADIOCHECK;
    it.state = bOn ? (it.state | MF_CHECKED) : (it.state & ~MF_CHECKED);
    Refresh(m_hMenu);
}

void CMenu::SetItemText(UINT nPos, const char16_t* text) {
    if (!Live(m_hMenu) || nPos >= m_hMenu->items.size())
        return;
    MenuItem& it = m_hMenu->items[nPos];
    std::u16string next = text ? text : u"";
    if (it.text == next)
        return;
    it.text = next;
    Refresh(m_hMenu);
}

// ---- Menus of windows ----------------------------------------------------------------------

CMenu* CWnd::GetMenu() const {
    WindowRecord* r = Record(m_hWnd);
    return r ? CMenu::FromHandle(r->menu) : nullptr;
}

BOOL CWnd::SetMenu(CMenu* pMenu) {
    WindowRecord* r = Record(m_hWnd);
    if (!r || r->IsChild())
        return FALSE;
    r->menu = pMenu ? pMenu->m_hMenu : nullptr;
    ApplyMenuBar(*r);
    return TRUE;
}

void CWnd::DrawMenuBar() {
    if (WindowRecord* r = Record(m_hWnd))
        ApplyMenuBar(*r);
}
