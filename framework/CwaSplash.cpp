/*
 * Shows one picture in a popup window that removes itself after a timer tick. ShowSplash creates
 * the object on the heap and records it in s_current; from then on the window owns itself, and
 * PostNcDestroy deletes it. The destructor clears s_current, which lets a later call show a splash
 * again.
 */
#include "framework/CwaSplash.h"

#include "platform/gdi/ImageList.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"

bool CwaSplash::s_enabled = false;
UINT CwaSplash::s_bitmapId = 0;
CwaSplash* CwaSplash::s_current = nullptr;

CwaSplash::~CwaSplash() {
    if (s_current == this)
        s_current = nullptr;
}

void ShowSplash(CWnd* pParent) {
    if (!CwaSplash::s_enabled || CwaSplash::s_current)
        return;
    auto* splash = new CwaSplash;
    CwaSplash::s_current = splash;
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCE(CwaSplash::s_bitmapId));
    if (!bitmap) {
        // The destructor also resets s_current, set just above.
        delete splash;
        return;
    }
    splash->m_bitmap.Attach(bitmap);
    BITMAP info{};
    splash->m_bitmap.GetBitmap(&info);
    const char16_t* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    if (!splash->CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, info.bmWidth, info.bmHeight,
                          pParent ? pParent->m_hWnd : nullptr, 0)) {
        // A window that never came has no last message to delete its object.
        if (!splash->m_hWnd)
            delete splash;
        return;
    }
    splash->UpdateWindow();
}

int CwaSplash::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CenterWindow();
    SetTimer(1, kShowMs);
    return 0;
}

void CwaSplash::OnPaint() {
    CPaintDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    BITMAP info{};
    m_bitmap.GetBitmap(&info);
    CBitmap* old = memory.SelectObject(&m_bitmap);
    dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before that context goes, so that the next paint
    // can select it again.
    memory.SelectObject(old);
}

void CwaSplash::OnTimer(UINT_PTR) {
    // This ends in PostNcDestroy, which deletes the object, so nothing below may touch a member.
    DestroyWindow();
    CWinApp* app = AfxGetApp();
    if (CWnd* main = app ? app->GetMainWnd() : nullptr; main && main->m_hWnd)
        main->UpdateWindow();
}

void CwaSplash::PostNcDestroy() {
    delete this;
}
