// The dock state of a frame: one record per control bar and per dock bar, saying where each
// bar stands, whether it floats or shows, and where it was last docked and floated. A frame
// hands its state out (CFrameWnd::GetDockState) and takes one back (SetDockState); documents
// keep a copy of it with their window layout.
//
// Positions are kept for the screen the state was taken on. A state read back on another
// screen scales them (ScalePoint, ScaleRectPos) so that bars land in the same proportion of
// the screen rather than off its edge.
#pragma once

#include "platform/base/WinDef.h"

#include <memory>
#include <vector>

class CControlBar;

// One bar, or one dock bar (m_bDockBar) with the ids of the bars it holds.
struct CControlBarInfo {
    UINT m_nBarID = 0;
    BOOL m_bVisible = FALSE;
    BOOL m_bFloating = FALSE;
    BOOL m_bHorz = FALSE;
    BOOL m_bDockBar = FALSE;
    POINT m_pointPos{-1, -1};
    int m_nMRUWidth = 32767;
    // The last docked and floating places; meaningful only when m_bDocking is set.
    BOOL m_bDocking = FALSE;
    UINT m_uMRUDockID = 0;
    RECT m_rectMRUDockPos{};
    DWORD m_dwMRUFloatStyle = 0;
    POINT m_ptMRUFloatPos{};
    // The bars a dock bar holds, in order; 0 ends a row.
    std::vector<int> m_arrBarID;
    // The live bar the record was taken from or applies to; not stored.
    CControlBar* m_pBar = nullptr;
};

class CDockState {
public:
    CDockState() = default;
    CDockState(const CDockState&) = delete;
    CDockState& operator=(const CDockState&) = delete;

    void Clear();
    // The screen the positions belong to; a new state belongs to the current screen.
    SIZE GetScreenSize() const;
    void SetScreenSize(const SIZE& size);
    // From the stored screen to the current one.
    void ScalePoint(POINT& pt) const;
    // Moves the rectangle to its scaled top-left corner; its size stays.
    void ScaleRectPos(RECT& rect) const;

    CControlBarInfo* Add();
    std::vector<std::unique_ptr<CControlBarInfo>> m_arrBarInfo;

private:
    SIZE m_screen{};
    bool m_screenSet = false;
};
