// What shows a command to the user (a menu item, a bar button, a control) as the update
// handlers of the command route see it: they enable, check or relabel it through a CCmdUI,
// and each kind of bar or menu supplies its own.
#pragma once

#include "platform/windows/CCmdTarget.h"

#include <string>

class CMenu;
class CWnd;

// What shows a command (a menu item, a bar button, a control): update handlers set its state
// through this object, and DoUpdate asks the route for one.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char16_t* text);
    void SetText(const std::u16string& text) { SetText(text.c_str()); }
    // The handler did not decide: the route goes on to the next target.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks the target's route for an update; without a handler the item is disabled when
    // bDisableIfNoHndler is set and nobody on the route handles the command itself.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;           // position in the menu or bar
    CMenu* m_pMenu = nullptr;    // the menu of a menu item
    CMenu* m_pSubMenu = nullptr; // the popup of a popup item
    CWnd* m_pOther = nullptr;    // the bar or control otherwise
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// Records what the update handlers decided without touching anything on screen; used before
// a command runs, to refuse a command whose handler disables it.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck = 1) override { m_nCheck = nCheck; }
    void SetRadio(BOOL bOn = TRUE) override { m_nCheck = bOn ? 1 : 0; }
    void SetText(const char16_t* text) override { m_text = text ? text : u""; }

    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;
    std::u16string m_text;
};
