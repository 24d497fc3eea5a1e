// The picture shown centred for three seconds at start when the application asks for it.
#pragma once

#include "platform/gdi/CGdiObject.h"
#include "platform/windows/CWnd.h"

class CwaSplash : public CWnd {
public:
    ~CwaSplash() override;

    // The switch and the picture's bitmap id; off and 0 until the application sets them.
    static bool s_enabled;
    static UINT s_bitmapId;
    // The splash on screen, or null.
    static CwaSplash* s_current;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;

    CBitmap m_bitmap;
    static constexpr UINT kShowMs = 3000;

protected:
    void PostNcDestroy() override;
};

// Shows the splash owned by the parent, unless it is switched off or already showing.
void ShowSplash(CWnd* pParent);
