// The device contexts of windows. Every window keeps a picture of its client area; a paint
// DC (inside WM_PAINT) draws into it within the invalid area, a client DC (at any time: from
// a timer, a mouse handler) anywhere in it, and the window shows what was drawn when the DC
// is released.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/windows/CWnd.h"

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE; // TRUE when the background still wants erasing
    RECT rcPaint;        // the area to paint, in client coordinates
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

// Begins painting: erases (WM_ERASEBKGND) when the invalidation asked for it, marks the
// area valid and answers a DC limited to it.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A DC on the window's client area; a null window gives a DC for measuring on the screen.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
// Whether a DC draws into a window's picture, which reaches the screen only when the DC is
// released: such a DC is already off-screen, and a second buffer in front of it would only
// copy the same pixels once more.
bool IsWindowPictureDC(HDC hDC);

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
