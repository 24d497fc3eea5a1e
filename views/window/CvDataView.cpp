/*
 * Carries out the paint preamble and the shared commands of the plain data windows. A view makes a
 * Paint on its stack, stops if it is not Ready, draws into the context Begin returns, and lets the
 * destructor copy the buffer and restore the palette. Commands reach the handlers through static
 * maps chained to the base view's map, and go on to the document when no tool takes them.
 */
#include "views/window/CvDataView.h"

#include "engine/document/parts/CjeDoc.h"
#include "framework/CaaApp.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/windows/MessageBox.h"

namespace {

// The commands every data window takes.
constexpr UINT kFirstPopupEntry = 57000;
constexpr UINT kLastPopupEntry = 57499;
constexpr UINT kPrintDirect = 57608;

} // namespace

CjeDoc* CvEngineDocOf(CvDocSite* site) {
    return site ? &site->GetEngineDoc() : nullptr;
}

// Each logger state except Idle counts as running; a missing document or logger counts as not
// running.
bool CvIsLoggerRunning(CjeDoc* doc) {
    return doc && doc->GetActiveLogger() && doc->GetActiveLogger()->GetState() != CjeLoggerState::Idle;
}

void CvBroadcast(CjeDoc* doc, CView* sender, CjeHint hint, CjeHintPayload payload) {
    if (doc)
        doc->UpdateAllViews(sender, hint, payload);
}

void CvOpenPreview(CView& view, CPreviewView* preview) {
    if (!view.DoPrintPreview(preview))
        AfxMessageBox(AFX_IDP_COMMAND_FAILURE, MB_ICONERROR | MB_OK);
}

// --- painting ------------------------------------------------------------------------------------

CvDataView::Paint::Paint(CvDataView& view, CDC* target, Target kind)
    : m_view(view), m_target(target), m_app(CaaGetApp()) {
    if (!target)
        return;
    // A printed page skips the clip box, so its m_clip stays zero.
    if (kind == Target::Window) {
        target->GetClipBox(&m_clip);
        if (m_clip.right <= m_clip.left || m_clip.bottom <= m_clip.top)
            return;
    }
    // Set before SelectPalette is called, so that the destructor restores the palette even when
    // the constructor returns early below.
    m_selected = m_app != nullptr;
    if (m_app && m_app->SelectPalette(target, m_previous)) {
        view.Broadcast(CjeHint::ViewDisplay);
        return;
    }
    m_ready = true;
}

CvDataView::Paint::~Paint() {
    // The buffer is copied while the program's palette is still selected; restoring first would
    // copy the picture under the wrong palette.
    if (m_buffered)
        m_app->m_backBuffer.End(m_target, m_memory, m_clip);
    if (m_selected)
        m_app->RestorePalette(m_target, m_previous);
}

CDC* CvDataView::Paint::Begin(COLORREF buffer, COLORREF direct) {
    CDC* dc = m_target;
    if (m_app && !m_target->IsPrinting())
        dc = m_app->m_backBuffer.Begin(&m_view, buffer, m_memory, m_target, m_clip, m_clip);
    // Getting the target back means there is no buffer, so the background is filled here and the
    // destructor copies nothing.
    if (dc == m_target) {
        CBrush brush(direct);
        m_target->FillRect(&m_clip, &brush);
    } else {
        m_buffered = dc;
    }
    return dc;
}

// --- commands ------------------------------------------------------------------------------------

const CCommandMap& CvDataView::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CView::ClassCommandMap());
        m.OnRangeEx(kFirstPopupEntry, kLastPopupEntry, &CvDataView::OnPopupMenuCommand);
        m.On(kPrintDirect, &CvDataView::OnPrintDirect);
        return m;
    }();
    return map;
}

const CCommandMap& CvDataView::CursorStepCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&ClassCommandMap());
        m.OnRange(33593, 33596, &CvDataView::OnCursorStep);
        // Single ids are mapped as ranges of one because OnCursorStep needs the id as its
        // argument.
        m.OnRange(32776, 32776, &CvDataView::OnCursorStep);
        m.OnRange(32778, 32778, &CvDataView::OnCursorStep);
        m.OnRange(33625, 33626, &CvDataView::OnCursorStep);
        return m;
    }();
    return map;
}

BOOL CvDataView::OnPopupMenuCommand(UINT id) {
    if (OnToolMenuCommand(id))
        return TRUE;
    if (CvDocSite* site = GetSite()) {
        site->OnPopupMenuCommand(id);
        return TRUE;
    }
    return FALSE;
}

void CvDataView::OnCursorStep(UINT id) {
    if (CjeDoc* doc = GetEngineDoc())
        doc->OnCursorKey(static_cast<int>(id));
}
