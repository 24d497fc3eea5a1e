// A progress bar inside one pane of the main window's status bar, right of the pane's label.
// An interactive bar reports where the user points (as a fraction of its width) to its frame
// with a command, so that the user can point at a place in a recording.
#pragma once

#include "platform/controls/Controls.h"

#include <string>

class CStatusBar;

class CaacStatusProgress : public CProgressCtrl {
public:
    // False when the control cannot be made; the owner shows it and calls UpdatePosition.
    BOOL Create(CStatusBar* pBar, const std::u16string& label);
    // The bar's place in the pane: right of the label, at least 50 pixels wide. The label
    // is measured on the first call with the bar made.
    BOOL ComputeRect(RECT* out);
    // Moves a shown bar to its place; a hidden one waits until ShowBar.
    void UpdatePosition();
    // The position clamped into the range (either bound may be the lower one); sent to the
    // control only when the bar would show it otherwise: at another pixel of its width, at
    // either end, or in a range the control was not told yet.
    void SetPosClamped(int pos);
    // The value's share of low to high (none when they are equal) placed between the bar's
    // bounds, rounded and clamped: the bar shows where the cursor stands in the data.
    void SetPosFromValue(double value, double low, double high);
    // Shown without taking the focus from the window the user works in.
    void ShowBar(bool show);
    int MeasureLabel(const std::u16string& text);

    CStatusBar* m_pStatusBar = nullptr;
    std::u16string m_label;
    int m_labelWidth = 0;
    bool m_labelMeasured = false;
    int m_pane = 0;
    UINT m_nControlId = 1;
    int m_low = 0;
    int m_high = 100;
    int m_step = 1;
    int m_pos = 1;
    bool m_interactive = false;
    bool m_shown = false;
    UINT m_nCursorId = 0;
    float m_pointed = 0.0f;
    UINT m_nCommandId = 0;
    RECT m_placement{0, 0, 0, 0};

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

private:
    void PointAt(int x);
    // Tells the control the position, and works out the positions it would draw alike.
    void SendPos(int pos);

    // What the control was last told: the position and the range it was in, and the
    // positions the bar draws as that one (none when it was at an end or not placed).
    int m_sentPos = 1;
    int m_sentLow = 0;
    int m_sentHigh = 100;
    long long m_holdFrom = 1;
    long long m_holdTo = 0;
};
