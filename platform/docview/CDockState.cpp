/*
 * Holds the bar records of a dock state and maps stored positions to the current screen by the
 * ratio of the two sizes. Until SetScreenSize is called, both sizes are the current one, so
 * scaling changes nothing.
 */
#include "platform/docview/CDockState.h"

#include "platform/windows/CWnd.h"

namespace {

SIZE CurrentScreen() {
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// A size of zero or less leaves the value alone. The product is widened first: x 960 from a
// 1920-wide screen becomes 640 on a 1280-wide one.
LONG Scale(LONG v, LONG to, LONG from) {
    if (from <= 0 || to <= 0 || from == to)
        return v;
    return static_cast<LONG>(static_cast<long long>(v) * to / from);
}

} // namespace

void CDockState::Clear() {
    m_arrBarInfo.clear();
    m_screenSet = false;
}

SIZE CDockState::GetScreenSize() const {
    return m_screenSet ? m_screen : CurrentScreen();
}

void CDockState::SetScreenSize(const SIZE& size) {
    m_screen = size;
    m_screenSet = true;
}

void CDockState::ScalePoint(POINT& pt) const {
    const SIZE now = CurrentScreen();
    const SIZE stored = GetScreenSize();
    pt.x = Scale(pt.x, now.cx, stored.cx);
    pt.y = Scale(pt.y, now.cy, stored.cy);
}

void CDockState::ScaleRectPos(RECT& rect) const {
    POINT corner{rect.left, rect.top};
    ScalePoint(corner);
    rect.right += corner.x - rect.left;
    rect.bottom += corner.y - rect.top;
    rect.left = corner.x;
    rect.top = corner.y;
}

CControlBarInfo* CDockState::Add() {
    m_arrBarInfo.push_back(std::make_unique<CControlBarInfo>());
    return m_arrBarInfo.back().get();
}
