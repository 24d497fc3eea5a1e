// The program's document as its bars see it: the active document of the application. It
// keeps no state, so any number of them may serve the bars.
#pragma once

#include "app/bars/CbarScope.h"
#include "app/bars/CbarToolSite.h"

class CVexloraToolSite : public CbarToolSite, public CbarScopeSite {
public:
    CjeDoc* CurrentDocument() override;
    WindowKind ActiveWindowKind() override;
    std::vector<int> WindowButtonImages() override;
    std::vector<WindowKind> OpenWindowKinds() override;
    bool IsWindowKindVisible(WindowKind kind) override;
    bool NotesLocked() override;
    // The Scope panel's axis-input choice goes through the document that owns the engine
    // document, which applies it from a posted command.
    void PostScopeInput(CjeDoc* doc, int slot, int value) override;
};
