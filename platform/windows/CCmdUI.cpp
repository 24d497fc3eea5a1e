/*
 * Applies what update handlers decide to either a menu item, addressed by position, or a window.
 * DoUpdate drives it: it sends this object along the target's route, where handlers call Enable,
 * SetCheck and the rest, and then settles the enabled state if nobody did. Menu items that open a
 * popup are left unchanged.
 */
#include "platform/windows/CCmdUI.h"

#include "platform/windows/CMenu.h"
#include "platform/windows/CWnd.h"

void CCmdUI::Enable(BOOL bOn) {
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // The focus has to move before the window is disabled, or keyboard input would stay with a
        // control that cannot use it.
        if (!bOn && CWnd::GetFocus() == m_pOther) {
            // A control losing its enabled state gives the focus on, as the platform does.
            if (CWnd* parent = m_pOther->GetParent())
                parent->SetFocus();
        }
        m_pOther->EnableWindow(bOn);
    }
    // Set even when nothing on screen changed, because DoUpdate reads it as "a handler has
    // decided".
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        constexpr UINT BM_SETCHECK = 0x00F1;
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn) {
    if (m_pMenu && !m_pSubMenu) {
        m_pMenu->SetItemRadio(m_nIndex, bOn);
        return;
    }
    // Outside menus a radio mark is an ordinary check; for a popup item SetCheck does nothing.
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(const char16_t* text) {
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->SetItemText(m_nIndex, text ? text : u"");
    } else if (m_pOther) {
        m_pOther->SetWindowText(text ? text : u"");
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF || !pTarget)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL result = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // This also applies when a handler ran but only set a check or text.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        // Passing info makes the route look for a command handler without running it, so asking
        // has no side effects.
        AFX_CMDHANDLERINFO info;
        BOOL handler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(handler);
    }
    return result;
}
