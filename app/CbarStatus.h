// The main frame's status bar: the stretching message pane with the progress bar the
// cursor and the loggers use, the Cursor pane with the cursor's read-out, which widens to
// fit it, and the Mode pane with the document's logging mode.
//
// What it shows comes through CbarStatusSource, so the bar needs neither the application
// nor a document to be tested.
#pragma once

#include "framework/CaacStatusProgress.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CDialogBar.h"

#include <string>

class CbarStatusSource {
public:
    virtual ~CbarStatusSource() = default;
    // There is a current engine document; the rest is asked only then.
    virtual bool HasDocument() const = 0;
    virtual int GetLoggingMode() const = 0;
    // The scope part's state value.
    virtual int GetScopeState() const = 0;
    // The active logger's replay flag: set when virtual logging starts and kept after the
    // replay ended, until the logger is reset.
    virtual bool IsReplaying() const = 0;
    // The cursor's read-out; false when the pane has nothing to show.
    virtual bool GetCursorPaneText(std::u16string& text) const = 0;
};

class CbarStatus : public CStatusBar {
public:
    // Pane ids, in order after the message pane.
    static constexpr UINT kCursorPane = 33636;
    static constexpr UINT kModePane = 33545;

    // The bar at the frame's bottom with its three panes, then the progress bar in the first
    // pane; false when any step fails.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // Writes the Mode pane now, enabled (at start-up and when a replay starts).
    void UpdateModePane();
    // Writes the Cursor pane and fits the pane to the text: it widens for a longer text and
    // narrows for a shorter one, except while the progress bar shows, which would move.
    void SetCursorText(const std::u16string& text);

    // The Mode and Cursor panes from the source at every idle update.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void OnSize(UINT nType, int cx, int cy) override;

    // The string id of the mode text (0: empty text). Only the idle update asks about the
    // scope (withScope): the immediate update always says "Sensing" in mode 0.
    static UINT ModeTextId(const CbarStatusSource* source, bool withScope);

    CbarStatusSource* m_pSource = nullptr;
    CaacStatusProgress m_progress;

private:
    void SetPane(UINT id, const std::u16string& text, bool enabled);
    int MeasureText(const std::u16string& text);
};

// An empty bar of settable size at the top of the frame's client area: not dockable, hidden,
// kept by the bar layout only for its visibility and size.
class CbarUnder : public CDialogBar {
public:
    static constexpr UINT kBarId = 21193;
    BOOL Create(CWnd* pParentWnd);
    void SetSize(int cx, int cy);
};
