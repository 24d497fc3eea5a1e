#include "app/dialogs/CdgToolWindow.h"

#include "engine/document/parts/CjeDialog.h"

CdgToolWindow::CdgToolWindow(UINT templateId, CjeDialog* owner) : CaaDialog(templateId), m_owner(owner) {}

CdgToolWindow::~CdgToolWindow() {
    Detach();
}

void CdgToolWindow::Detach() {
    m_owner = nullptr;
    if (m_hWnd)
        DestroyWindow();
}

bool CdgToolWindow::CreateAndShow(CWnd* parent) {
    try {
        if (!Create(m_nIDTemplate, parent) || !m_hWnd) {
            Detach();
            return false;
        }
        ShowWindow(SW_SHOWNORMAL);
        return m_hWnd != nullptr && IsWindowVisible();
    } catch (...) {
        // A window half made is no window: it goes, and the caller sees the failure.
        Detach();
        return false;
    }
}

void CdgToolWindow::DestroyNow() {
    if (m_hWnd) {
        DestroyWindow();
        return;
    }
    if (m_owner)
        m_owner->OnWindowClosed(Face());
}

void CdgToolWindow::EndSoon() {
    if (m_ending || !m_hWnd)
        return;
    m_ending = true;
    ShowWindow(SW_HIDE);
    PostMessage(kEndMessage);
}

void CdgToolWindow::PostNcDestroy() {
    CaaDialog::PostNcDestroy();
    // The last act: the owner may delete this object now.
    if (CjeDialog* owner = m_owner) {
        m_owner = nullptr;
        owner->OnWindowClosed(Face());
    }
}

LRESULT CdgToolWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kEndMessage) {
        // From the message loop, no handler of this window below: the object may be gone
        // when DestroyWindow returns, so nothing follows it.
        DestroyWindow();
        return 0;
    }
    return CaaDialog::WindowProc(message, wParam, lParam);
}

void CdgToolWindow::FollowDocument(const CjeHintNote& note) {
    if (Ending())
        return;
    if (EndsEveryToolWindow(note.hint)) {
        EndSoon();
        return;
    }
    if (IsObjectGoneHint(note.hint)) {
        OnObjectGone(note.Object());
        return;
    }
    switch (note.hint) {
    case CjeHint::AxisChannelChanged:
    case CjeHint::AxisChannelsSet:
        OnAxisChannels(note.hint);
        return;
    default:
        return;
    }
}
