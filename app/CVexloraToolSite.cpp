#include "app/CVexloraToolSite.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"

CjeDoc* CVexloraToolSite::CurrentDocument() {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc ? &doc->GetEngineDoc() : nullptr;
}

int CVexloraToolSite::ActiveWindowKind() {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc ? doc->GetActiveWindowKind() : 0;
}

bool CVexloraToolSite::HasWindowOfKind(int kind) {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc && doc->FindViewOfKind(kind) != nullptr;
}

bool CVexloraToolSite::IsWindowKindVisible(int kind) {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc && doc->IsKindVisible(kind);
}

bool CVexloraToolSite::NotesLocked() {
    // The Notes window has no lock of its own yet: the notes count as locked, which offers
    // the button that unlocks them.
    return true;
}
