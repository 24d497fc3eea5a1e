// The Key bar: the legend of the document's channels, where a click hides or shows one.
#pragma once

#include "core/CxxTString.h"
#include "platform/docview/CControlBar.h"

class CbarKey : public CControlBar {
public:
    static constexpr UINT kBarId = 9;
    BOOL Create(CWnd* pParentWnd);
    // The prompt and tip of a slot's button or name, joined as "prompt\ntip"; false for any
    // other id.
    bool GetControlText(UINT id, CxxTString& text) const;
    // Rebuilds the slots from the document; true when a slot shows.
    bool Refill();
};
