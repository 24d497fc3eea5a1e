// The child frame every data window lives in. The frame's title is the view's own, never
// composed from the document name; the frame keeps the last size limits it reported, and
// when the program had tiled the windows, closing one tiles the rest again.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CMDIFrameWnd.h"

class CcfBase : public CMDIChildWnd {
public:
    static CRuntimeClass* RuntimeClass();
    // Below this the tiling cannot give a window a usable share of the client area.
    static constexpr int kMinTrackWidth = 120;
    static constexpr int kMinTrackHeight = 90;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    const MINMAXINFO& GetMinMaxInfo() const { return m_minMaxInfo; }

protected:
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    void OnClose() override;
    // Moving or sizing the frame moves no view inside it, so the frame reports for itself.
    void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;

    MINMAXINFO m_minMaxInfo{};
};
