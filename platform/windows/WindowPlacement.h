// Where a window stands when it is neither maximised nor minimised, and how it is shown:
// what a stored layout keeps of a frame. Top-level windows count in screen coordinates,
// child windows (document windows in the MDI area) in their parent's client coordinates.
#pragma once

#include "platform/base/WinUser.h"

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 1; // SW_SHOWNORMAL
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition{};
};

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
// Moves the window to its normal rectangle, then shows it as showCmd says.
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
