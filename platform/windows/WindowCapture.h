// A picture of a window as the screen shows it, its child windows included: for pictures of
// the program's windows (tests look at them, the user may copy them).
#pragma once

#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

// Draws the window, children and all, into the device context at (0, 0) in its window
// size. Flag 1 (PW_CLIENTONLY) takes the client area only. FALSE without a window.
BOOL PrintWindow(HWND hWnd, HDC hdcBlt, UINT nFlags);
constexpr UINT PW_CLIENTONLY = 0x00000001;

// The popup menu open now (one being tracked), as the screen shows it: where it lies on the
// screen, and its picture drawn into the device context at (0, 0). FALSE with none open.
BOOL GetOpenMenuRect(RECT* lpRect);
BOOL PrintOpenMenu(HDC hdcBlt);
// Closes the open popup menu as Escape would, choosing nothing. FALSE with none open.
BOOL CloseOpenMenu();
