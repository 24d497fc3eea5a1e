// The frame's keys: its own table, Space while a snapshot run takes its stores, the cursor
// keys while the cursor shows, and the Scope window's keys while that window holds the frame.
#include "app/CMainFrame.h"

#include "app/CVexloraApp.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/parts/CjeDoc.h"
#include "platform/windows/Accelerators.h"

#include <algorithm>

namespace {

bool CursorShows() {
    CjeDoc* doc = GetCurrentEngineDoc();
    auto* cursor = doc ? dynamic_cast<CjeCursor*>(&doc->GetCursor()) : nullptr;
    return cursor && cursor->shown;
}

// The arrow keys move the caret of a text field, not the cursor.
bool FocusInTextField() {
    CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return false;
    std::u16string name = focus->GetClassName();
    if (name.size() > 255)
        name.resize(255);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; });
    return name == u"EDIT";
}

// A run that takes stores one by one is on: a snapshot run, or a single timing run.
bool RunTakesStores() {
    CjeDoc* doc = GetCurrentEngineDoc();
    const CjeLoggerPart* logger = doc ? doc->GetActiveLogger() : nullptr;
    return logger && logger->GetState() != CjeLoggerState::Idle && !logger->IsReplayArmed() &&
           logger->CanStep();
}

} // namespace

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    if (CMDIFrameWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message < WM_KEYDOWN || pMsg->message > WM_UNICHAR)
        return FALSE;
    if (FocusInTextField())
        return FALSE;
    // Space stores the next reading while such a run is on.
    if (m_accelSpace && RunTakesStores() && TranslateAccelerator(m_hWnd, m_accelSpace, pMsg))
        return TRUE;
    if (!m_accelCursor || !CursorShows())
        return FALSE;
    return TranslateAccelerator(m_hWnd, m_accelCursor, pMsg) ? TRUE : FALSE;
}

void CMainFrame::SwitchPreview(bool on, HACCEL keys) {
    if (on) {
        // A second switch while one is on must not lose the frame's own table.
        if (!InPreview)
            m_accelHeld = m_hAccelTable;
        InPreview = true;
        CMDIFrameWnd::OnSetPreviewMode(TRUE);
        m_hAccelTable = keys;
        return;
    }
    if (InPreview)
        m_hAccelTable = m_accelHeld;
    m_accelHeld = nullptr;
    InPreview = false;
    CMDIFrameWnd::OnSetPreviewMode(FALSE);
    RecalcLayout(TRUE);
}

void CMainFrame::OnSetPreviewMode(BOOL bPreview) {
    SwitchPreview(bPreview != FALSE, nullptr);
}

void CMainFrame::SetScopeHoldMode(BOOL bHold) {
    SwitchPreview(bHold != FALSE, m_accelScope);
}
