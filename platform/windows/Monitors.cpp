/*
 * Finds the screen for a window, point or rectangle and reports its bounds. The lookups all end in
 * one rectangle search, which takes the screen with the largest overlap and turns to the caller's
 * flag when nothing overlaps. A handle holds a list position, not a pointer, so one kept while
 * screens come or go may name another screen or none.
 */
#include "platform/windows/Monitors.h"

#include "platform/windows/CWnd.h"
#include "platform/qt/QtWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

using namespace winqt;

namespace {

// A monitor's handle is its position in the toolkit's list of screens, plus one.
HMONITOR HandleOf(int index) {
    // The added one keeps the first screen's handle (1) apart from null.
    return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(index + 1));
}

QScreen* ScreenOf(HMONITOR monitor) {
    auto index = reinterpret_cast<std::intptr_t>(monitor) - 1;
    const auto screens = QGuiApplication::screens();
    return index >= 0 && index < screens.size() ? screens[static_cast<int>(index)] : nullptr;
}

int PrimaryIndex() {
    const auto screens = QGuiApplication::screens();
    int k = static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
    return k >= 0 ? k : (screens.isEmpty() ? -1 : 0);
}

HMONITOR FromRect(const QRect& area, DWORD flags) {
    EnsureApplication();
    const auto screens = QGuiApplication::screens();
    int best = -1;
    long long bestArea = 0;
    for (int k = 0; k < screens.size(); ++k) {
        QRect common = screens[k]->geometry().intersected(area);
        long long a = static_cast<long long>(common.width()) * common.height();
        // Strictly greater, so of equal overlaps the earlier screen wins.
        if (!common.isEmpty() && a > bestArea) {
            best = k;
            bestArea = a;
        }
    }
    if (best >= 0)
        return HandleOf(best);
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return HandleOf(PrimaryIndex());
    long long nearest = std::numeric_limits<long long>::max();
    QPoint centre = area.center();
    for (int k = 0; k < screens.size(); ++k) {
        QRect g = screens[k]->geometry();
        // Distance from the centre to the screen's nearest edge, 0 within its span: with g
        // spanning 0 to 1919, a centre at 2000 gives 81.
        long long dx = std::max({g.left() - centre.x(), 0, centre.x() - g.right()});
        long long dy = std::max({g.top() - centre.y(), 0, centre.y() - g.bottom()});
        if (dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            best = k;
        }
    }
    // Still -1 without screens, which gives null.
    return HandleOf(best);
}

} // namespace

HMONITOR MonitorFromWindow(HWND hWnd, DWORD dwFlags) {
    RECT r{};
    // The empty rectangle overlaps nothing, so even MONITOR_DEFAULTTONEAREST gets the primary
    // screen here.
    if (!::GetWindowRect(hWnd, &r))
        return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : FromRect(QRect(), MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromRect(&r, dwFlags);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags) {
    return FromRect(QRect(pt.x, pt.y, 1, 1), dwFlags);
}

HMONITOR MonitorFromRect(const RECT* lprc, DWORD dwFlags) {
    if (!lprc)
        return nullptr;
    // RECT's right and bottom are exclusive, QRect's corners inclusive: 0 to 1920 becomes 0 to
    // 1919, width 1920.
    QRect area(QPoint(lprc->left, lprc->top), QPoint(lprc->right - 1, lprc->bottom - 1));
    if (area.isEmpty())
        area = QRect(lprc->left, lprc->top, 1, 1);
    return FromRect(area, dwFlags);
}

BOOL GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* lpmi) {
    EnsureApplication();
    QScreen* screen = ScreenOf(hMonitor);
    if (!screen || !lpmi)
        return FALSE;
    lpmi->rcMonitor = ToRECT(screen->geometry());
    lpmi->rcWork = ToRECT(screen->availableGeometry());
    lpmi->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
