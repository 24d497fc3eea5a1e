#include "app/CVexloraToolSite.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "engine/document/parts/CjeNotes.h"

CjeDoc* CVexloraToolSite::CurrentDocument() {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc ? &doc->GetEngineDoc() : nullptr;
}

WindowKind CVexloraToolSite::ActiveWindowKind() {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc ? doc->GetActiveWindowKind() : WindowKind::None;
}

bool CVexloraToolSite::HasWindowOfKind(WindowKind kind) {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc && doc->FindViewOfKind(kind) != nullptr;
}

bool CVexloraToolSite::IsWindowKindVisible(WindowKind kind) {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc && doc->IsKindVisible(kind);
}

bool CVexloraToolSite::NotesLocked() {
    // Without a document there are no notes to edit: they count as locked.
    CjeDoc* doc = CurrentDocument();
    auto* notes = doc ? dynamic_cast<CjeNotes*>(&doc->GetNotes()) : nullptr;
    return !notes || notes->m_locked;
}

void CVexloraToolSite::PostScopeInput(CjeDoc* doc, int slot, int value) {
    if (auto* owner = doc ? dynamic_cast<CVexloraDoc*>(doc->GetOwner()) : nullptr)
        owner->PostScopeSetInput(slot, value);
}
