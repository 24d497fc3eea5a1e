/*
 * Builds a popup menu from a resource or item by item, shows it at a stored place and maps a
 * command id back to its item. The placing methods only store owner, flags and screen coordinates
 * for Track, so they have to run before it. A successful Track records the menu in g_tracked,
 * where it stays after closing, until another menu is tracked or this one is destroyed; a command
 * that arrives later can thus still be matched to its menu.
 */
#include "framework/CaaPopupMenu.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"

#include <algorithm>

namespace {
CaaPopupMenu* g_tracked = nullptr;
}

CaaPopupMenu* CaaPopupMenu::GetTrackedMenu() {
    return g_tracked;
}

CaaPopupMenu::~CaaPopupMenu() {
    // Cleared only when it points here, so that destroying one menu does not forget another that
    // was tracked since.
    if (g_tracked == this)
        g_tracked = nullptr;
    Clear();
}

BOOL CaaPopupMenu::Clear() {
    if (!m_hMenu)
        return FALSE;
    return DestroyMenu();
}

BOOL CaaPopupMenu::Create() {
    Clear();
    return CreatePopupMenu();
}

BOOL CaaPopupMenu::LoadFromResource(UINT nIDResource) {
    Clear();
    // This temporary destroys whatever it still contains when it goes out of scope, so the popup
    // has to leave it first.
    CMenu whole;
    if (!whole.LoadMenu(nIDResource))
        return FALSE;
    HMENU first = ::GetSubMenu(whole.m_hMenu, 0);
    // Taking the popup out by position detaches it without destroying it.
    if (!first || !whole.RemoveMenu(0, MF_BYPOSITION))
        return FALSE;
    BOOL attached = Attach(first);
    // By now no other menu contains the popup, so after a failed attach it must be destroyed by
    // hand.
    if (!attached)
        ::DestroyMenu(first);
    return attached;
}

BOOL CaaPopupMenu::AppendItem(UINT id, const char16_t* text) {
    return m_hMenu && AppendMenu(MF_STRING, id, text ? text : u"");
}

BOOL CaaPopupMenu::AppendOwnerDrawItem(UINT id, DWORD_PTR itemData) {
    if (!m_hMenu || !AppendMenu(MF_OWNERDRAW, id, nullptr))
        return FALSE;
    // The new item is the last one, and TRUE makes the first argument a position, so the data
    // reaches the right item even when ids repeat.
    return SetItemData(GetMenuItemCount() - 1, itemData, TRUE);
}

BOOL CaaPopupMenu::AppendBitmapItem(UINT id, CBitmap* bitmap) {
    // The platform passes a bitmap item's handle where a text item has its text.
    HBITMAP handle = bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr;
    return m_hMenu && AppendMenu(MF_BITMAP, id, reinterpret_cast<const char16_t*>(handle));
}

BOOL CaaPopupMenu::AppendSeparator() {
    return m_hMenu && AppendMenu(MF_SEPARATOR, 0, nullptr);
}

void CaaPopupMenu::BreakIntoColumns() {
    int line = GetSystemMetrics(SM_CYMENU);
    // A line height of zero gives 0 lines, which the other overload takes as no breaking, and
    // avoids the division.
    BreakIntoColumns(line > 0 ? GetSystemMetrics(SM_CYFULLSCREEN) / line : 0);
}

void CaaPopupMenu::BreakIntoColumns(int perColumn) {
    if (!m_hMenu || perColumn <= 0)
        return;
    int count = static_cast<int>(GetMenuItemCount());
    // Both divisions round up. With 50 items and 20 to a column this gives 3 columns and a step of
    // 17, so breaks fall at positions 17 and 34 and the columns hold 17, 17 and 16.
    int columns = (perColumn + count - 1) / perColumn;
    if (columns <= 1)
        return;
    int step = (columns + count - 1) / columns;
    for (int position = step; position < count; position += step) {
        auto pos = static_cast<UINT>(position);
        // Everything needed to rebuild the item is read before it is removed. A submenu has no
        // usable command id, so its handle takes the id's place.
        CMenu* sub = GetSubMenu(position);
        HMENU popup = sub ? sub->m_hMenu : nullptr;
        UINT id = GetMenuItemID(position);
        UINT state = GetMenuState(pos, MF_BYPOSITION);
        if (state == static_cast<UINT>(-1))
            continue;
        char16_t text[1025] = {};
        GetMenuString(pos, text, 1024, MF_BYPOSITION);
        // A popup's state carries its item count in the high byte.
        UINT flags = (popup ? (state & 0xFF) : state) | MF_MENUBARBREAK | (popup ? MF_POPUP : 0);
        UINT_PTR what = popup ? reinterpret_cast<UINT_PTR>(popup) : id;
        // Taken out without destroying a popup, then put back with the break.
        RemoveMenu(pos, MF_BYPOSITION);
        // Once the last item is out, its position no longer exists to insert before, so it is
        // appended instead.
        if (position + 1 == count)
            AppendMenu(flags & ~MF_BYPOSITION, what, text);
        else
            InsertMenu(pos, flags | MF_BYPOSITION, what, text);
    }
}

void CaaPopupMenu::SetScreenPosition(CWnd* owner, POINT screen) {
    m_pOwner = owner;
    m_nTrackFlags = 0;
    m_x = screen.x;
    m_y = screen.y;
}

void CaaPopupMenu::SetPosition(CWnd* owner, POINT client) {
    // Without an owner the point is taken as screen coordinates already.
    if (owner)
        owner->ClientToScreen(&client);
    m_pOwner = owner;
    // Lets the right button choose an item as well as the left.
    m_nTrackFlags = TPM_RIGHTBUTTON;
    m_x = client.x;
    m_y = client.y;
}

void CaaPopupMenu::SetPositionAtItem(CWnd* dialog, int controlId) {
    m_pOwner = dialog;
    m_nTrackFlags = 0;
    CWnd* item = dialog ? dialog->GetDlgItem(controlId) : nullptr;
    // Without the control the earlier coordinates stay, though owner and flags are already the new
    // ones.
    if (!item)
        return;
    RECT r;
    item->GetWindowRect(&r);
    m_x = r.left;
    m_y = r.bottom;
}

BOOL CaaPopupMenu::Track() {
    if (!m_hMenu || GetMenuItemCount() == 0)
        return FALSE;
    // A failed attempt leaves g_tracked at the menu tracked before.
    if (!TrackPopupMenu(m_nTrackFlags, m_x, m_y, m_pOwner, nullptr))
        return FALSE;
    g_tracked = this;
    return TRUE;
}

int CaaPopupMenu::FindItem(UINT id) const {
    if (!m_hMenu)
        return -1;
    int count = static_cast<int>(GetMenuItemCount());
    for (int k = 0; k < count; ++k)
        if (GetMenuItemID(k) == id)
            return k;
    return -1;
}

BOOL CaaPopupMenu::OnItemCommand(UINT id) {
    int position = FindItem(id);
    if (position < 0)
        return FALSE;
    // The result says only that the id belongs to this menu; it is TRUE without a callback too.
    if (m_pfnSelect)
        m_pfnSelect(m_contextB, id, position, m_contextA);
    return TRUE;
}

void DrawMenuCheckMark(CDC* pDC, const RECT& rect) {
    if (!pDC)
        return;
    int w = GetSystemMetrics(SM_CXMENUCHECK), h = GetSystemMetrics(SM_CYMENUCHECK);
    // A rectangle lower than the mark gives 0, so the mark starts at the top edge instead of above
    // it.
    int dy = std::max(0, ((rect.bottom - rect.top) - h) / 2);
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    CBitmap mark;
    if (!mark.CreateBitmap(w, h, 1, 1, nullptr))
        return;
    CBitmap* old = memory.SelectObject(&mark);
    // The mark: black strokes on white, so that the copy takes the target's text and
    // background colours as a monochrome source does.
    memory.PatBlt(0, 0, w, h, WHITENESS);
    CPen pen(PS_SOLID, std::max(1, w / 7), RGB(0, 0, 0));
    CPen* oldPen = memory.SelectObject(&pen);
    // For a mark of 15 by 15 the strokes run from (3,7) down to (6,11) and up to (12,3), with a
    // pen 2 wide.
    memory.MoveTo(w / 5, h / 2);
    memory.LineTo(w * 2 / 5, h * 3 / 4);
    memory.LineTo(w * 4 / 5, h / 4);
    // Pen and bitmap are each deselected before their destructors run, since GDI does not delete
    // an object properly while it is selected.
    memory.SelectObject(oldPen);
    pDC->BitBlt(rect.left, rect.top + dy, w, h, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}
