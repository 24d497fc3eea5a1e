#include "drivers/example/CaadFlash.h"

#include "drivers/example/CjdxGlobal.h"
#include "platform/system/Clock.h"
#include "platform/system/Resources.h"

namespace {
CaadFlash* g_flash = nullptr;

// The window's code goes with the library: a prompt still showing when the library is
// unloaded is closed first.
struct FlashAtUnload {
    ~FlashAtUnload() {
        if (!g_flash)
            return;
        if (g_flash->m_hWnd)
            g_flash->DestroyWindow();
        else
            delete g_flash;
    }
} g_flashAtUnload;
} // namespace

CaadFlash::CaadFlash() = default;

CaadFlash::~CaadFlash() {
    if (g_flash == this)
        g_flash = nullptr;
}

CaadFlash* CaadFlash::Instance() {
    return g_flash;
}

bool CaadFlash::Show(const DriverPromptRequest& request) {
    if (timerId && m_hWnd)
        KillTimer(timerId);
    timerId = 0;
    level = request.level;
    text = request.text;
    if (!m_hWnd) {
        // The driver's own template when it has one, else the base's.
        HINSTANCE module = CjdxGlobal::Get().GetResources();
        if (!FindDialogResource(module, kTemplate))
            module = DriverBaseResources();
        ResourceModuleScope resources(module);
        if (!Create(kTemplate, nullptr))
            return false;
    }
    if (!m_progress.m_hWnd)
        m_progress.SubclassDlgItem(kBarId, this);

    SetWindowText(CjdxGlobal::Get().GetAppName());
    SetDlgItemText(this, kTextId, text);
    CWnd* label = GetDlgItem(kTextId);
    if (level < 0) {
        if (m_progress.m_hWnd)
            m_progress.ShowWindow(SW_HIDE);
        if (label) {
            // Without the bar the text sits in the middle of the window.
            RECT client{};
            GetClientRect(&client);
            RECT box{};
            label->GetWindowRect(&box);
            ScreenToClient(&box);
            const int height = box.bottom - box.top;
            const int top = (client.bottom - client.top - height) / 2;
            label->MoveWindow(box.left, top, box.right - box.left, height);
        }
    } else if (m_progress.m_hWnd) {
        m_progress.ShowWindow(SW_SHOW);
        m_progress.SetRange32(0, 100);
        const int percent = static_cast<int>(level * 100.0f);
        m_progress.SetPos(percent > 100 ? 100 : percent);
    }
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    UpdateWindow();
    shownAt = timeGetTime();
    timerId = SetTimer(1, static_cast<UINT>(displayTime));
    return true;
}

void CaadFlash::OnTimer(UINT_PTR nIDEvent) {
    CaaDialog::OnTimer(nIDEvent);
    if (!m_hWnd || !IsWindowEnabled())
        return;
    KillTimer(timerId ? timerId : 1);
    timerId = 0;
    DestroyWindow();
}

void CaadFlash::OnKillFocus(CWnd* pNewWnd) {
    CaaDialog::OnKillFocus(pNewWnd);
}

void CaadFlash::OnDestroy() {
    if (timerId)
        KillTimer(timerId);
    timerId = 0;
    CaaDialog::OnDestroy();
}

void CaadFlash::PostNcDestroy() {
    // The object lives exactly as long as its window.
    CaaDialog::PostNcDestroy();
    if (g_flash == this)
        g_flash = nullptr;
    delete this;
}

CaadFlash* ShowDriverPrompt(const DriverPromptRequest& request) {
    try {
        if (!g_flash)
            g_flash = new CaadFlash;
        g_flash->Show(request);
    } catch (...) {
    }
    if (g_flash && g_flash->m_hWnd && !g_flash->IsWindowVisible())
        g_flash->DestroyWindow();
    if (g_flash && g_flash->m_hWnd)
        return g_flash;
    // A window that never came has no last message to delete its object.
    delete g_flash;
    g_flash = nullptr;
    return nullptr;
}
