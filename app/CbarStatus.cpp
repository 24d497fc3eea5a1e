/*
 * Fills the status bar's mode and cursor panes from a source object and keeps a progress bar
 * placed in the message pane. OnUpdateCmdUI refreshes both panes and writes only what differs,
 * while UpdateModePane and SetCursorText write and repaint at once. The progress bar is placed
 * again when the bar is resized or the cursor pane's width is set. CbarUnder is a separate dialog
 * bar at the top whose size its caller sets.
 */
#include "app/CbarStatus.h"

#include "platform/windows/CPaintDC.h"
#include "resources/resource.h"

namespace {

std::u16string LoadText(UINT id) {
    // Id 0 or a missing string gives an empty text; a longer string is cut to 511 characters and
    // the terminator.
    char16_t buffer[512];
    return id && LoadStringW(nullptr, id, buffer, 512) > 0 ? std::u16string(buffer) : std::u16string();
}

// What the progress bar is placed after in the message pane: the longest prompt there is.
constexpr UINT kReferencePrompt = IDS_PROMPT_TABLE;
constexpr UINT kProgressCursor = 20001;
constexpr UINT kProgressCommand = ID_PROGRESS_THUMB;

} // namespace

BOOL CbarStatus::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    if (!CStatusBar::Create(pParentWnd, dwStyle, nID))
        return FALSE;
    const UINT indicators[] = {ID_SEPARATOR, kCursorPane, kModePane};
    if (!SetIndicators(indicators, 3))
        return FALSE;
    std::u16string prompt = LoadText(kReferencePrompt);
    // Only the part before the first line break counts; without one, the whole text is kept.
    prompt = prompt.substr(0, prompt.find(u'\n'));
    m_progress.m_nCursorId = kProgressCursor;
    m_progress.m_nCommandId = kProgressCommand;
    m_progress.m_pane = 0;
    // A click or drag on the bar takes the cursor to that place in the data.
    m_progress.m_interactive = true;
    return m_progress.Create(this, prompt);
}

// Replaying wins over the logging mode. withScope matters in mode 0 alone: with a scope state
// above 0, true gives IDS_LOGGER_SCOPE and false IDS_MODE_SENSING. An answer of 0 becomes an empty
// text in LoadText.
UINT CbarStatus::ModeTextId(const CbarStatusSource* source, bool withScope) {
    if (!source || !source->HasDocument())
        return 0;
    if (source->IsReplaying())
        return IDS_MODE_VIRTUAL_LOGGING;
    switch (source->GetLoggingMode()) {
    case 0:
        return withScope && source->GetScopeState() > 0 ? IDS_LOGGER_SCOPE : IDS_MODE_SENSING;
    case 1:
        return IDS_MODE_TIMING;
    case 2:
        return IDS_MODE_MODELLING;
    case 3:
        return IDS_MODE_VIDEO;
    default:
        return 0;
    }
}

void CbarStatus::SetPane(UINT id, const std::u16string& text, bool enabled) {
    const int index = CommandToIndex(id);
    if (index < 0)
        return;
    if (GetPaneText(index) != text)
        SetPaneText(index, text.c_str());
    const UINT style = GetPaneStyle(index);
    const UINT wanted = enabled ? style & ~SBPS_DISABLED : style | SBPS_DISABLED;
    if (wanted != style)
        SetPaneStyle(index, wanted);
}

void CbarStatus::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CStatusBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    const bool document = m_pSource && m_pSource->HasDocument();
    SetPane(kModePane, LoadText(ModeTextId(m_pSource, true)), document);
    std::u16string cursor;
    // Testing document first also guarantees that m_pSource is not null.
    const bool shows = document && m_pSource->GetCursorPaneText(cursor);
    SetPane(kCursorPane, shows ? cursor : std::u16string(), shows);
}

void CbarStatus::UpdateModePane() {
    const int index = CommandToIndex(kModePane);
    if (index < 0)
        return;
    SetPaneText(index, LoadText(ModeTextId(m_pSource, false)).c_str(), TRUE);
    SetPaneStyle(index, GetPaneStyle(index) & ~SBPS_DISABLED);
    if (m_hWnd)
        UpdateWindow();
}

int CbarStatus::MeasureText(const std::u16string& text) {
    if (!m_hWnd)
        return 0;
    CClientDC dc(this);
    if (!dc.GetSafeHdc())
        return 0;
    // A new device context starts with the system font, so the bar's own font is selected for the
    // measurement and the old one put back before the context is released.
    auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
    const int width = dc.GetTextExtent(text).cx;
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
    return width;
}

void CbarStatus::SetCursorText(const std::u16string& text) {
    const int index = CommandToIndex(kCursorPane);
    if (index < 0)
        return;
    SetPaneText(index, text.c_str(), TRUE);
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    GetPaneInfo(index, id, style, width);
    // While the progress bar shows, a pane 80 wide stays so for a text of 60 and grows for one of
    // 95; while it is hidden, the pane shrinks to 60 too.
    const int wanted = MeasureText(text);
    // A narrower pane would move the progress bar under the user's pointer while it shows.
    if (width < wanted || !m_progress.m_shown) {
        SetPaneInfo(index, id, style, wanted);
        m_progress.UpdatePosition();
    }
    if (m_hWnd)
        UpdateWindow();
}

void CbarStatus::OnSize(UINT nType, int cx, int cy) {
    CStatusBar::OnSize(nType, cx, cy);
    // A size message can arrive while the bar is being created, before the progress bar has a
    // window.
    if (m_progress.m_hWnd)
        m_progress.UpdatePosition();
}

BOOL CbarUnder::Create(CWnd* pParentWnd) {
    return CDialogBar::Create(pParentWnd, IDD_SPACER_BAR, CBRS_ALIGN_TOP | CBRS_BORDER_ANY, kBarId);
}

void CbarUnder::SetSize(int cx, int cy) {
    SetDefaultSize(CSize(cx, cy));
}
