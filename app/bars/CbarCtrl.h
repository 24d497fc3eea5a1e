// The control panel at the left of the main frame: the readings of the chosen channels, the
// cursor buttons and read-outs, and the buttons that start and stop a recording.
#pragma once

#include "core/CxxTString.h"
#include "platform/docview/CDialogBar.h"

class CbarCtrl : public CDialogBar {
public:
    static constexpr UINT kBarId = 23;
    BOOL Create(CWnd* pParentWnd);
    // The prompt and tip of one of the panel's controls, joined as "prompt\ntip"; false when
    // the id is not one of the panel's.
    bool GetControlText(UINT id, CxxTString& text) const;
    // Brings the panel's controls in line with the document's panel part.
    void RefreshFromPanel();
};
