// The Scope window's mouse tools: the graph library's axis tool, which drags and stretches
// the axes, and the readings cursor of the spectrum pane, whose frequency and magnitude go
// to the status bar. The axis tool is asked first; clicks it leaves go to the cursor.
#pragma once

#include "core/CxxTString.h"
#include "framework/graph/CaaGraphPanesTool.h"

class CdwScope;
class CdwScopePane;
class CWnd;

// What the cursor tool asks of the view it serves.
class CtScopeHost {
public:
    virtual ~CtScopeHost() = default;
    // The window the panes are drawn in; null while there is none.
    virtual CWnd* GetScopeWindow() = 0;
    // The readout in the status bar's Cursor pane (an empty text blanks it).
    virtual void ShowCursorText(const CxxTString& text) = 0;
};

class CtScopeCursor : public CaaGraphPanesToolCursor {
public:
    void SetHost(CtScopeHost* host) { m_host = host; }

    bool OnLButtonDown() override;
    bool OnMouseMove() override;
    // Follows the pointer: when forced or while the cursor shows, the cursor moves to the
    // point under the hit and the readout follows.
    virtual void Track(const CaaGraphPanesHit& hit, bool forced);

    // Composes the readout at the cursor's point and hands it to the scope and the status bar.
    void UpdateReadout();
    // Hides the cursor (erasing it when a window is given) and blanks the readout.
    void Remove(CWnd* wnd);

    // The spectrum pane under the hit when the cursor may act there, else null.
    CdwScopePane* SpectrumPaneOf(const CaaGraphPanesHit& hit) const;
    bool IsShown() const;
    const CaaGraphPanesHit& GetLastHit() const { return m_lastHit; }

private:
    CdwScopePane* SpectrumPane() const;
    void SetReadout(const CxxTString& text);

    CtScopeHost* m_host = nullptr;
    CaaGraphPanesHit m_lastHit;
};

class CtScope : public CaaGraphPanesTool {
public:
    explicit CtScope(CdwScope* panes = nullptr);
    CtScope(const CtScope&) = delete;
    CtScope& operator=(const CtScope&) = delete;

    void SetPanes(CdwScope* panes);
    CdwScope* GetScopePanes() const { return m_scopePanes; }
    CaaGraphPanesToolAxis& AxisTool() { return m_axis; }
    CtScopeCursor& CursorTool() { return m_cursor; }

private:
    CaaGraphPanesToolAxis m_axis;
    CtScopeCursor m_cursor;
    CdwScope* m_scopePanes = nullptr;
};
