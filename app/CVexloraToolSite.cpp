/*
 * Answers the bars' questions from the application's current document, looked up anew on each
 * call, and from the table of data windows. Without a document the answers are neutral: null,
 * None, an empty list or not visible.
 */
#include "app/CVexloraToolSite.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraWindows.h"
#include "engine/document/parts/CjeNotes.h"

CjeDoc* CVexloraToolSite::CurrentDocument() {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc ? &doc->GetEngineDoc() : nullptr;
}

WindowKind CVexloraToolSite::ActiveWindowKind() {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc ? doc->GetActiveWindowKind() : WindowKind::None;
}

std::vector<int> CVexloraToolSite::WindowButtonImages() {
    std::vector<int> images;
    for (const DataWindowRow& row : DataWindowRows())
        if (row.toolImage >= 0)
            images.push_back(row.toolImage);
    return images;
}

std::vector<WindowKind> CVexloraToolSite::OpenWindowKinds() {
    std::vector<WindowKind> kinds;
    if (CVexloraDoc* doc = GetCurrentDocument())
        for (const DataWindowRow& row : DataWindowRows())
            if (doc->FindViewOfKind(row.kind))
                kinds.push_back(row.kind);
    return kinds;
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
    // The owner comes from the engine document passed in, not from the current one; a null
    // document or an owner of another class drops the input.
    if (auto* owner = doc ? dynamic_cast<CVexloraDoc*>(doc->GetOwner()) : nullptr)
        owner->PostScopeSetInput(slot, value);
}
