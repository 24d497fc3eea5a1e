// Monitors and their work areas (the screen less the desktop's panels), for placing dialogs
// and windows where they can be seen whole.
#pragma once

#include "platform/base/WinDef.h"
#include "platform/base/WinUser.h"

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor{0, 0, 0, 0};
    RECT rcWork{0, 0, 0, 0};
    DWORD dwFlags = 0;
};

// The monitor holding most of the window (a hidden window's place counts), or by the flag.
HMONITOR MonitorFromWindow(HWND hWnd, DWORD dwFlags);
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromRect(const RECT* lprc, DWORD dwFlags);
BOOL GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* lpmi);
