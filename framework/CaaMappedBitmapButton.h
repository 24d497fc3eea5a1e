// Small picture buttons whose pictures follow the system colours, with an auto-repeat
// variant and a hot-tracking one (the Key bar scrolls its list with two of those: a press
// sends the command at once and again while the button stays pressed).
#pragma once

#include "framework/CwacBitmapButton.h"

// The auto-repeat state of a button.
class CaaComRpt {
public:
    virtual ~CaaComRpt() = default;

    void SendCommand(CWnd* button);
    void Start(CWnd* button);
    void Restart(CWnd* button, UINT interval);
    void Stop(CWnd* button);
    void OnTimer(CWnd* button);
    // The period of the running timer, 0 when stopped.
    UINT RunningInterval() const { return m_runningTimer ? m_runningInterval : 0; }

    UINT m_commandId = 0;
    UINT m_firstDelay = 500;
    UINT m_repeatInterval = 100;
    bool m_busy = false;
    bool m_toParent = false;
    bool m_ignoreCapture = false;
    UINT m_timerId = 1;
    UINT_PTR m_runningTimer = 0;

private:
    UINT m_runningInterval = 0;
};

class CaaMappedBitmapButton : public CaaBitmapButtonBase {
public:
    // Made without a caption and always owner-drawn.
    BOOL Create(const char16_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CaaBitmapButtonBase::Create;
    // The pictures with black, greys and white mapped to the system's button colours; the
    // normal one is required. True when every requested one loaded.
    bool LoadMappedBitmaps(UINT normal, UINT selected = 0, UINT focused = 0, UINT disabled = 0);
    // The window takes the normal picture's size plus a 2-pixel margin all round.
    void SizeToBitmap();
};

class CaaRepeaterMappedBitmapButton : public CaaMappedBitmapButton {
public:
    CaaComRpt m_repeat;

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
};

class CaaHotRepeatButton : public CaaRepeaterMappedBitmapButton {
public:
    bool m_hotFrame = false;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
};
