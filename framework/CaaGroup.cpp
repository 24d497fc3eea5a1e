/*
 * Shifts a block of dialog controls by one common offset and remembers where the block started.
 * Attach notes the rectangle and the first and last child window lying inside it; MoveTo walks the
 * sibling chain between those two, and MoveRelative works out a destination for MoveTo.
 * m_group.rect follows each move, so Attach has to come first.
 */
#include "framework/CaaGroup.h"

RECT CaaGroup::ChildRect(HWND child) const {
    RECT r{};
    CWnd* w = CWnd::FromHandle(child);
    if (!w || !m_pDialog)
        return r;
    w->GetWindowRect(&r);
    m_pDialog->ScreenToClient(&r);
    return r;
}

void CaaGroup::Attach(CWnd* pDialog, const RECT& rect) {
    m_pDialog = pDialog;
    m_group = Record{};
    m_group.dialog = pDialog ? pDialog->m_hWnd : nullptr;
    m_group.rect = rect;
    m_group.originX = m_group.targetX = rect.left;
    m_group.originY = m_group.targetY = rect.top;
    if (!m_group.dialog)
        return;
    for (HWND c = ::GetWindow(m_group.dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        RECT r = ChildRect(c);
        if (r.left >= rect.left && r.top >= rect.top && r.right <= rect.right && r.bottom <= rect.bottom) {
            if (!m_group.first)
                m_group.first = c;
            m_group.last = c;
        }
    }
}

void CaaGroup::MoveTo(const POINT* point) {
    m_group.targetX = point ? point->x : m_group.originX;
    m_group.targetY = point ? point->y : m_group.originY;
    RECT& g = m_group.rect;
    // The offset is measured from where the group is now, not from its origin: with left at 10, a
    // target of 300 gives 290, and the same call again gives 0 and returns.
    int dx = m_group.targetX - g.left, dy = m_group.targetY - g.top;
    if (dx == 0 && dy == 0)
        return;
    if (m_group.first) {
        for (HWND c = m_group.first; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            RECT r = ChildRect(c);
            // A control that encloses the group on every side (a frame behind it) stays.
            bool encloses = r.left < g.left && r.top < g.top && r.right > g.right && r.bottom > g.bottom;
            if (!encloses)
                if (CWnd* w = CWnd::FromHandle(c))
                    w->SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (c == m_group.last)
                break;
        }
    }
    g = RECT{g.left + dx, g.top + dy, g.right + dx, g.bottom + dy};
}

void CaaGroup::MoveRelative(int idA, int idB) {
    if (!idA || !idB || !m_pDialog) {
        MoveTo(nullptr);
        return;
    }
    auto corner = [this](int id) {
        if (id == -1)
            return POINT{0, 0};
        CWnd* item = m_pDialog->GetDlgItem(id);
        // A control that is not found counts as one at 0,0, just like -1.
        RECT r = item ? ChildRect(item->m_hWnd) : RECT{};
        return POINT{r.left, r.top};
    };
    POINT a = corner(idA), b = corner(idB);
    // With A at x 20, B at 220 and the group at 200, the target is 200 + (20 - 220) = 0, which
    // shifts B by -200 onto A.
    POINT to{m_group.rect.left + (a.x - b.x), m_group.rect.top + (a.y - b.y)};
    MoveTo(&to);
}
