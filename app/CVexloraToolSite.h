// The program's document as its tool bars see it: the active document of the application.
#pragma once

#include "app/bars/CbarToolSite.h"

class CVexloraToolSite : public CbarToolSite {
public:
    CjeDoc* CurrentDocument() override;
    int ActiveWindowKind() override;
    bool HasWindowOfKind(int kind) override;
    bool IsWindowKindVisible(int kind) override;
    bool NotesLocked() override;
};
