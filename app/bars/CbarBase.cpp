/*
 * Tells a click on a tool bar button from a drag. The press arms the button's drag command, a move
 * past the system's distance uses it up and sends it to the owner, and a release disarms it. The
 * pictures are attached when the bar is made and taken off while its window still exists.
 */
#include "app/bars/CbarBase.h"

#include "platform/windows/CWinApp.h"

#include <cstdlib>

CbarBase::CbarBase() = default;

CbarBase::~CbarBase() = default;

// The base bar has no drags; a derived bar overrides this to offer them.
UINT CbarBase::GetDragCommand(UINT) const {
    return 0;
}

bool CbarBase::CreateBar(CWnd* parent, UINT id, UINT resource, UINT normalBitmap, UINT disabledBitmap) {
    constexpr int kImageWidth = 24;
    if (!CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                  CRect(0, 0, 0, 0), id))
        return false;
    if (!LoadToolBar(resource))
        return false;
    // Both strips must load before either is attached, so a failure leaves the bar without
    // pictures rather than with half of them.
    if (!m_images.LoadBitmap(ToolbarImages::kNormal, kImageWidth, ILC_COLOR24, normalBitmap, kMaskColour) ||
        !m_images.LoadBitmap(ToolbarImages::kDisabled, kImageWidth, ILC_COLOR24, disabledBitmap, kMaskColour))
        return false;
    m_images.Attach(ToolbarImages::kNormal, this);
    m_images.Attach(ToolbarImages::kDisabled, this);
    return true;
}

UINT CbarBase::CommandAt(CPoint point) const {
    const int index = HitTest(point);
    if (index < 0 || (GetButtonStyle(index) & TBBS_SEPARATOR))
        return 0;
    return GetItemID(index);
}

void CbarBase::OnLButtonDown(UINT nFlags, CPoint point) {
    const UINT command = CommandAt(point);
    // A press beside the buttons or on one without a drag command also disarms whatever was armed
    // before.
    m_dragCommand = command ? GetDragCommand(command) : 0;
    m_dragStart = point;
    CToolBar::OnLButtonDown(nFlags, point);
}

void CbarBase::OnMouseMove(UINT nFlags, CPoint point) {
    CToolBar::OnMouseMove(nFlags, point);
    if (!m_dragCommand)
        return;
    // The press stays a click until the mouse leaves the drag rectangle.
    if (std::abs(point.x - m_dragStart.x) > GetSystemMetrics(SM_CXDRAG) ||
        std::abs(point.y - m_dragStart.y) > GetSystemMetrics(SM_CYDRAG)) {
        // Disarmed before sending, so that a mouse move handled during the sending cannot send the
        // command twice.
        const UINT command = m_dragCommand;
        m_dragCommand = 0;
        CancelModesAndSend(command);
    }
}

void CbarBase::OnLButtonUp(UINT nFlags, CPoint point) {
    m_dragCommand = 0;
    CToolBar::OnLButtonUp(nFlags, point);
}

void CbarBase::CancelModesAndSend(UINT command) {
    // Every window that may be tracking the mouse lets go, so that the drag the owner starts
    // has the mouse to itself and the pressed button sends no click.
    SendMessage(WM_CANCELMODE);
    SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE);
    if (CWnd* top = GetTopLevelParent(); top && top != this) {
        top->SendMessage(WM_CANCELMODE);
        top->SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE);
    }
    // The capture may belong to a window outside the top-level parent's tree, which the messages
    // above do not reach.
    if (CWnd* capture = CWnd::GetCapture(); capture && capture != this)
        capture->SendMessage(WM_CANCELMODE);
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_COMMAND, command, 0);
}

void CbarBase::DeleteImages() {
    for (int list : {ToolbarImages::kNormal, ToolbarImages::kDisabled, ToolbarImages::kHot}) {
        // Detached before it is deleted, so the bar never refers to a deleted list.
        m_images.Detach(list, this);
        m_images.Delete(list);
    }
}

void CbarBase::OnDestroy() {
    DeleteImages();
    CToolBar::OnDestroy();
}
