// What the main frame's status bar shows, read from the open engine document.
#pragma once

#include "app/CbarStatus.h"

class CbarStatusDocSource : public CbarStatusSource {
public:
    bool HasDocument() const override;
    int GetLoggingMode() const override;
    int GetScopeState() const override;
    bool IsReplaying() const override;
    bool GetCursorPaneText(std::u16string& text) const override;
};
