// The chooser's grid: shows a list of cells with a vertical scroll bar that moves by rows,
// marks the selected cell with an inverted frame and a blinking focus ring, and tells its
// parent about clicks and double clicks as a button would (BN_CLICKED, BN_DOUBLECLICKED).
//
// Rows are not stored: cells with the same top form a row (the list's layout fills rows
// left to right), and the scroll position is a row number.
#pragma once

#include "platform/windows/CWnd.h"

class CaaDirObjV;

class CaaDirCtrl : public CWnd {
public:
    static constexpr UINT_PTR kFocusTimer = 1;

    CaaDirCtrl() = default;
    ~CaaDirCtrl() override;

    // A list given with a selected cell sets the ring blinking again (StartFocusTimer).
    void SetEntries(CaaDirObjV* entries);
    CaaDirObjV* GetEntries() const { return m_entries; }

    bool MeasureEntries();
    void EnsureScrollBar();
    bool Relayout(int& firstMoved);
    bool UpdateScrollBar();
    bool ScrollToEntry(int index);
    void StartFocusTimer();
    void RedrawSelection(bool focusOnly, bool after);
    void SelectAt(CPoint point);

    int RowFirstIndex(int row) const;
    int RowOffset(int row) const;
    int RowsAbove(int y) const;
    int GetTopEntry() const { return m_topEntry; }
    bool IsBlinking() const { return m_focusTimer != 0; }

    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnPaint() override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    void Notify(WORD code);
    void StopFocusTimer();
    // The scroll position's row offset applied to a client DC, so cells draw where they show.
    void PrepareDC(CDC& dc);

    CaaDirObjV* m_entries = nullptr;
    int m_topEntry = 0;
    // The ring blinks only round a selected cell: without one the timer waits for one.
    void ResumeBlinking();
    UINT_PTR m_focusTimer = 0;
    UINT m_blinkPeriod = 0; // 0: not asked to blink, or blinking switched off
    int m_focusTicks = 0;
};
