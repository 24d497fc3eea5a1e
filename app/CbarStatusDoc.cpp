/*
 * Answers the status bar's questions by looking the engine document up afresh on each call, so no
 * pointer to it is kept between calls. With no document open the answers fall back to false, -1, 0
 * or an empty text.
 */
#include "app/CbarStatusDoc.h"

#include "app/CVexloraApp.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/parts/CjeDoc.h"

bool CbarStatusDocSource::HasDocument() const {
    return GetCurrentEngineDoc() != nullptr;
}

int CbarStatusDocSource::GetLoggingMode() const {
    CjeDoc* doc = GetCurrentEngineDoc();
    return doc ? DocModeNumber(doc->GetMode()) : -1;
}

int CbarStatusDocSource::GetScopeState() const {
    CjeDoc* doc = GetCurrentEngineDoc();
    return doc ? doc->GetScope().GetState() : 0;
}

bool CbarStatusDocSource::IsReplaying() const {
    CjeDoc* doc = GetCurrentEngineDoc();
    const CjeLoggerPart* logger = doc ? doc->GetActiveLogger() : nullptr;
    return logger && logger->IsReplayArmed();
}

bool CbarStatusDocSource::GetCursorPaneText(std::u16string& text) const {
    text.clear();
    CjeDoc* doc = GetCurrentEngineDoc();
    // The Scope window's readings cursor keeps its readout there while it is up.
    if (auto* scope = doc ? dynamic_cast<CjeScope*>(&doc->GetScope()) : nullptr;
        scope && scope->IsActive() && !scope->m_spectrum.cursorText.empty()) {
        text = scope->m_spectrum.cursorText;
        return true;
    }
    auto* cursor = doc ? dynamic_cast<CjeCursor*>(&doc->GetCursor()) : nullptr;
    if (!cursor)
        return false;
    // The cursor fills a CxxTString, hence the local. Its text is handed on even when the answer
    // is false, so callers go by the return value and not by whether text is empty.
    CxxTString pane;
    const bool shows = cursor->GetCursorPaneText(pane);
    text = pane;
    return shows;
}
