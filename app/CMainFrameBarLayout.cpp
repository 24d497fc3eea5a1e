// Where the main frame's bars stand, kept with each document's window layout: the frame's
// dock state, the sizes of the two resizable display bars, and a placement record for each
// of the four bars that layouts without a dock state are restored from.
#include "app/CMainFrame.h"

#include "app/CbarStatus.h"
#include "framework/CaaWins.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CDockState.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr UINT kControlPanelId = 23;
constexpr UINT kBarsId = 7;
constexpr UINT kDigitsId = 8;
constexpr UINT kSpacerId = 21193;

// A stored size beyond this is damage, not a bar.
constexpr int kMaxBarExtent = 16384;
// A floating bar brought back from off the screen keeps this much of itself on it.
constexpr int kOnScreenMargin = 32;

UINT BarIdOfKind(WindowKind kind) {
    switch (kind) {
    case WindowKind::ControlPanel:
        return kControlPanelId;
    case WindowKind::Bars:
        return kBarsId;
    case WindowKind::Digits:
        return kDigitsId;
    case WindowKind::Spacer:
        return kSpacerId;
    default:
        return 0;
    }
}

// Sides as the layout records number them: 1 left, 2 top, 3 right, 4 bottom.
int SideOfDockBar(UINT dockBarId) {
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_LEFT:
        return 1;
    case AFX_IDW_DOCKBAR_TOP:
        return 2;
    case AFX_IDW_DOCKBAR_RIGHT:
        return 3;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return 4;
    default:
        return 0;
    }
}

UINT DockBarOfSide(int side) {
    switch (side) {
    case 1:
        return AFX_IDW_DOCKBAR_LEFT;
    case 2:
        return AFX_IDW_DOCKBAR_TOP;
    case 3:
        return AFX_IDW_DOCKBAR_RIGHT;
    case 4:
        return AFX_IDW_DOCKBAR_BOTTOM;
    default:
        return 0;
    }
}

RECT Moved(const RECT& r, POINT to) {
    const std::int64_t w = std::int64_t(r.right) - r.left;
    const std::int64_t h = std::int64_t(r.bottom) - r.top;
    return RECT{to.x, to.y, static_cast<LONG>(to.x + w), static_cast<LONG>(to.y + h)};
}

// The nearest point that leaves a floating bar reachable on this screen.
POINT OnScreen(POINT p) {
    const int right = std::max(0, GetScreenWidth() - kOnScreenMargin);
    const int bottom = std::max(0, GetScreenHeight() - kOnScreenMargin);
    return POINT{std::clamp<LONG>(p.x, 0, right), std::clamp<LONG>(p.y, 0, bottom)};
}

bool UsableSize(const SIZE& s) {
    return s.cx >= 0 && s.cy >= 0 && s.cx <= kMaxBarExtent && s.cy <= kMaxBarExtent;
}

CaaSCBBar MakeBarStateRecord(WindowKind kind, const CSizingControlBar* bar) {
    CaaSCBBar record;
    record.m_kind = kind;
    if (bar) {
        record.m_szHorz = bar->m_szHorz;
        record.m_szVert = bar->m_szVert;
        record.m_szFloat = bar->m_szFloat;
    }
    return record;
}

void CaptureBarState(CaaBar& record, WindowKind kind, CControlBar* bar, CFrameWnd* frame) {
    record = CaaBar{};
    record.m_kind = kind;
    record.m_dockSide = 0;
    if (!bar || !bar->m_hWnd)
        return;
    record.m_visible = bar->IsVisible() != FALSE;
    record.m_floating = bar->IsFloating() != FALSE;
    RECT around{};
    if (!record.m_floating || !bar->GetFloatingRect(&around))
        frame->GetWindowRect(&around);
    record.m_rectDock = around;
    record.m_rectFloat = around;
    // The spacer bar is not dockable and has no remembered places.
    if (!bar->GetDockBarID() || !bar->m_pDockContext)
        return;
    const CControlBar::DockContext& context = *bar->m_pDockContext;
    record.m_dockSide = SideOfDockBar(context.m_uMRUDockID);
    if (record.m_floating) {
        // The remembered docked place is kept in the frame's client coordinates.
        RECT docked = context.m_rectMRUDockPos;
        frame->ClientToScreen(&docked);
        record.m_rectDock = docked;
    } else {
        record.m_rectFloat = Moved(record.m_rectFloat, context.m_ptMRUFloatPos);
    }
}

void ApplySizingBarState(CFrameWnd* frame, const CaaSCBBar& record) {
    if (record.m_kind != WindowKind::Bars && record.m_kind != WindowKind::Digits)
        return;
    auto* bar = dynamic_cast<CSizingControlBar*>(frame->GetControlBar(BarIdOfKind(record.m_kind)));
    if (!bar || !UsableSize(record.m_szHorz) || !UsableSize(record.m_szVert) || !UsableSize(record.m_szFloat))
        return;
    bar->m_szHorz = CSize(record.m_szHorz.cx, record.m_szHorz.cy);
    bar->m_szVert = CSize(record.m_szVert.cx, record.m_szVert.cy);
    bar->m_szFloat = CSize(record.m_szFloat.cx, record.m_szFloat.cy);
}

void ShowBarIfDifferent(CFrameWnd* frame, CControlBar* bar, bool show) {
    if ((bar->IsVisible() != FALSE) != show)
        frame->ShowControlBar(bar, show, FALSE);
}

void ApplyBarState(CFrameWnd* frame, const CaaBar& record) {
    CControlBar* bar = frame->GetControlBar(BarIdOfKind(record.m_kind));
    if (!bar || !bar->m_hWnd)
        return;
    // Placement records move a bar but never show or hide it.
    const bool visible = bar->IsVisible() != FALSE;
    if (record.m_floating) {
        const POINT corner = OnScreen(POINT{record.m_rectFloat.left, record.m_rectFloat.top});
        frame->FloatControlBar(bar, CPoint(corner.x, corner.y), CBRS_ALIGN_TOP);
        ShowBarIfDifferent(frame, bar, visible);
        return;
    }
    if (const UINT dockBar = DockBarOfSide(record.m_dockSide)) {
        RECT hint = record.m_rectDock;
        frame->DockControlBar(bar, dockBar, &hint);
    }
    ShowBarIfDifferent(frame, bar, visible);
}

// A dock state read from a file may float a bar off this screen.
void KeepFloatingBarsOnScreen(CDockState& state) {
    for (auto& info : state.m_arrBarInfo)
        if (info->m_bFloating && !info->m_bDockBar)
            info->m_pointPos = OnScreen(info->m_pointPos);
}

} // namespace

void CMainFrame::SaveBarLayout(CaaWins& layout) {
    CDockState state;
    GetDockState(state);
    layout.m_dockState.FromDockState(state);

    layout.m_barSizes.m_valid = true;
    layout.m_barSizes.m_bars = {
        MakeBarStateRecord(WindowKind::Bars, dynamic_cast<CSizingControlBar*>(GetControlBar(kBarsId))),
        MakeBarStateRecord(WindowKind::Digits, dynamic_cast<CSizingControlBar*>(GetControlBar(kDigitsId)))};

    layout.m_bars.assign(4, CaaBar{});
    const WindowKind kinds[] = {WindowKind::ControlPanel, WindowKind::Bars, WindowKind::Digits,
                                WindowKind::Spacer};
    for (std::size_t i = 0; i < layout.m_bars.size(); ++i)
        CaptureBarState(layout.m_bars[i], kinds[i], GetControlBar(BarIdOfKind(kinds[i])), this);

    layout.m_screenWidth = GetScreenWidth();
    layout.m_screenHeight = GetScreenHeight();
    layout.m_workWidth = GetFullScreenWidth();
    layout.m_workHeight = GetFullScreenHeight();
}

void CMainFrame::RestoreBarLayout(const CaaWins& layout) {
    CControlBar* spacer = GetControlBar(kSpacerId);
    const bool spacerShown = spacer && spacer->m_hWnd && spacer->IsVisible();
    RECT spacerRect{};
    if (spacerShown)
        spacer->GetWindowRect(&spacerRect);

    if (layout.m_dockState.m_valid) {
        CDockState state;
        layout.m_dockState.MakeDockState(state);
        KeepFloatingBarsOnScreen(state);
        if (layout.m_barSizes.m_valid)
            for (const CaaSCBBar& record : layout.m_barSizes.m_bars)
                ApplySizingBarState(this, record);
        SetDockState(state);
    } else {
        for (const CaaBar& record : layout.m_bars)
            ApplyBarState(this, record);
    }

    if (spacer && spacer->m_hWnd) {
        ShowBarIfDifferent(this, spacer, spacerShown);
        if (auto* under = dynamic_cast<CbarUnder*>(spacer); under && spacerShown)
            under->SetSize(spacerRect.right - spacerRect.left, spacerRect.bottom - spacerRect.top);
    }
    RecalcLayout(TRUE);
}
