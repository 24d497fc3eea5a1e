// Menus: a menu bar of a top-level window or a popup menu, made item by item or loaded from
// the resource script. Items carry command numbers; choosing one sends WM_COMMAND to the
// owner window, and before a popup opens its owner gets WM_INITMENUPOPUP, where the frames
// run the update handlers of the items.
#pragma once

#include "platform/windows/CWnd.h"
#include "platform/system/Resources.h"
#include "platform/base/WinCtrls.h"
#include "platform/base/WinUser.h"

#include <functional>
#include <string>

class CMenu {
public:
    CMenu() = default;
    // A menu still attached is destroyed with its object.
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The object of a menu handle: its own object, or one kept with the menu.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(const char16_t* lpszResourceName);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    // Items: by position (MF_BYPOSITION) or by command, also inside popups (MF_BYCOMMAND).
    // With MF_POPUP the id is the HMENU of the popup, as on the platform.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char16_t* lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    const char16_t* lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    const char16_t* lpszNewItem = nullptr);
    // Takes an item out; a popup is kept (RemoveMenu) or destroyed (DeleteMenu).
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    // The previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED, MF_CHECKED) or (UINT)-1 for none.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetMenuItemCount() const;
    // The id of an item; (UINT)-1 for a popup, 0 for a separator.
    UINT GetMenuItemID(int nPos) const;
    // The state and type bits (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, ...); (UINT)-1 for none.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, char16_t* lpString, int nMaxCount, UINT nFlags) const;
    std::u16string GetMenuString(UINT nIDItem, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    ULONG_PTR GetItemData(UINT nItem, BOOL fByPos) const;
    BOOL SetItemData(UINT nItem, ULONG_PTR data, BOOL fByPos);

    // Shows a popup at a screen point for the owner. With TPM_RETURNCMD the chosen id is the
    // answer (0 for none) and nothing is sent; otherwise WM_COMMAND goes to the owner.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect = nullptr);

    // For update handlers (CCmdUI): the radio mark and the text of an item by position.
    void SetItemRadio(UINT nPos, BOOL bOn);
    void SetItemText(UINT nPos, const char16_t* text);

    // Owner-drawn items (MF_OWNERDRAW) of a menu with an object are measured and drawn by the
    // object as the menu shows: the record's CtlType is ODT_MENU, itemID the command and
    // itemData the item's value. Both draw nothing here, which shows an empty line.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

private:
    bool m_kept = false; // kept by its menu for FromHandle: never destroys the menu
    friend struct MenuAccess;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// A new menu tree from a menu resource (a null module searches the current resource module
// first, then the program's own).
HMENU LoadMenu(HINSTANCE hInstance, const char16_t* lpMenuName);
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuItemCount(HMENU hMenu);
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);

// Tests (and scripted runs) answer popup menus without showing them: the hook gets the menu,
// its flags, the place and the owner, and answers the id chosen (0 for none).
using MenuTrackHook = std::function<UINT(HMENU, UINT flags, POINT where, HWND owner)>;
MenuTrackHook SetMenuTrackHook(MenuTrackHook hook);
