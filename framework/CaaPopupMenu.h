// The base of every context and picker menu: loaded from a menu resource or built item by
// item, placed for an owner and tracked; the owner gets the chosen command as an ordinary
// command. Menus built from lists number their items from 57000 to 57499, and an owner
// handles that range only while its own menu is the one tracked last (another owner's list
// menu may have produced the command).
#pragma once

#include "platform/windows/CMenu.h"

class CBitmap;
class CDC;

class CaaPopupMenu : public CMenu {
public:
    // (context B, command id, item position, context A)
    using SelectCallback = void (*)(DWORD_PTR contextB, UINT id, int position, DWORD_PTR contextA);

    CaaPopupMenu() = default;
    ~CaaPopupMenu() override;

    // Destroys the menu handle; true when there was one.
    virtual BOOL Clear();
    // A new empty popup menu in place of the old one.
    virtual BOOL Create();
    // Calls the selection callback for the item of the id; false when the menu has no such item.
    virtual BOOL OnItemCommand(UINT id);

    // The first popup of a menu resource becomes this menu.
    BOOL LoadFromResource(UINT nIDResource);
    BOOL AppendItem(UINT id, const char16_t* text);
    BOOL AppendOwnerDrawItem(UINT id, DWORD_PTR itemData);
    BOOL AppendBitmapItem(UINT id, CBitmap* bitmap);
    BOOL AppendSeparator();
    // Breaks a list taller than the screen into columns of equal length; the lines of a
    // column come from the screen's height and the menu line height, or are given.
    void BreakIntoColumns();
    void BreakIntoColumns(int linesPerColumn);

    void SetScreenPosition(CWnd* owner, POINT screen);
    void SetPosition(CWnd* owner, POINT client);
    // Under the lower left corner of a dialog's control.
    void SetPositionAtItem(CWnd* dialog, int controlId);
    // Shows and tracks the menu; false for an empty menu or when tracking fails.
    BOOL Track();
    // The position of the first item with the id; -1 when there is none or no menu.
    int FindItem(UINT id) const;

    // The menu tracked last, or null.
    static CaaPopupMenu* GetTrackedMenu();
    BOOL IsTracked() const { return GetTrackedMenu() == this; }

    CWnd* m_pOwner = nullptr;
    UINT m_nTrackFlags = 0;
    int m_x = 0;
    int m_y = 0;
    SelectCallback m_pfnSelect = nullptr;
    DWORD_PTR m_contextA = 0;
    DWORD_PTR m_contextB = 0;
    int m_nFirstId = 57000;
    int m_nLastId = 57499;
};

// The menu check mark of owner-drawn menu items, vertically centred at the left of the rectangle.
void DrawMenuCheckMark(CDC* pDC, const RECT& rect);
