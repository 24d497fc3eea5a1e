// The driver's prompt window: a small modeless window that shows a driver's message on top
// of everything for two seconds, optionally with a level bar, and then closes itself. There
// is at most one; a new prompt replaces the text of the one showing and starts its two
// seconds again.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaDialog.h"
#include "platform/controls/Controls.h"

struct DriverPromptRequest {
    CxxTString text;
    float level = -1.0f; // negative: no bar; 0.0 to 1.0 shown as 0 to 100
};

class CaadFlash : public CaaDialog {
public:
    static constexpr UINT kTemplate = 25143;
    static constexpr UINT kTextId = 25144;
    static constexpr UINT kBarId = 25112;

    CaadFlash();
    ~CaadFlash() override;

    // Shows the request, creating the window when needed; false when it cannot be made.
    bool Show(const DriverPromptRequest& request);

    // The one prompt object, or null.
    static CaadFlash* Instance();

    CProgressCtrl m_progress;
    UINT_PTR timerId = 0;
    DWORD shownAt = 0;
    int displayTime = 2000;
    CxxTString text;
    float level = -1.0f;

protected:
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
};

// Shows a prompt in the one prompt window; null when no window could be shown.
CaadFlash* ShowDriverPrompt(const DriverPromptRequest& request);
