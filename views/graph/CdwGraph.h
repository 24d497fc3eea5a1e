// The whole picture of the Graph window: a title line, one to three panes arranged by the
// graph's layout code, thin separators between the panes and a footer line. The view embeds
// one for the screen; printing and pictures make one for a single pass.
#pragma once

#include "views/common/CdwDC.h"
#include "views/graph/CdwGraphPane.h"

class CPrintInfo;

// What a point of the picture is over: the codes of CdwGraph::HitTest.
struct CdwGraphHit {
    POINT point{};
    int code = 0;
    int subCode = 0;
    double value = kMissingValue;
    int pane = -1;
    const CdwAxis* axis = nullptr;
    CdwCaption* caption = nullptr;
};

class CdwGraph {
public:
    CdwGraph();
    virtual ~CdwGraph() = default;
    CdwGraph(const CdwGraph&) = delete;
    CdwGraph& operator=(const CdwGraph&) = delete;

    void Attach(CdwGraphPart* graphPart, CdwCursor* cursor);
    int GetPaneCount() const;
    bool NeedsLayout(const RECT& rect);
    // With the DC begun.
    bool Layout(const RECT& rect);
    bool LayoutWithDC(CDC* dc, const RECT& rect);
    bool Paint(CDC* dc, const RECT& clientRect, const RECT& updateRect);
    // Printing and pictures: lays out for the rectangle and draws everything once.
    bool DrawAll(CDC* dc, CPrintInfo* printInfo, const RECT& rect);
    // The traces of items first ... last in every used pane.
    bool DrawItems(CDC* dc, int firstItem, int lastItem);
    bool GetItemRect(int pane, RECT& rect, int item);

    // --- the cursor's figure on screen, drawn by XOR outside painting ------------------------
    void ShowOverlay(CDC* dc);
    void HideOverlay(CDC* dc);
    void MoveOverlay(CDC* dc, const CdwCursorPos& from, const CdwCursorPos& to);
    // After a paint: the figure again where the screen had it.
    void RedrawOverlay(CDC* dc);
    // Takes the figure away and puts it back around a drawing of new items, which must not
    // cross it.
    void HideOverlayQuiet(CDC* dc);
    void RestoreOverlayQuiet(CDC* dc);
    bool IsOverlayShown() const;
    const RECT& GetFooterRect() const { return m_footerRect; }
    const RECT& GetTitleRect() const { return m_titleRect; }
    const RECT& GetPanesRect() const { return m_panesRect; }
    int PaneAt(int x, int y) const;
    void HitTest(CdwGraphHit& hit);
    double RelativeY(int x, int y) const;
    double RelativeX(int x, int y) const;
    bool IsThrottled() const;
    void InvalidateLayout() { m_layoutValid = false; }

    CdwGraphPane& Pane(int i) { return m_panes[i]; }
    const CdwGraphPane& Pane(int i) const { return m_panes[i]; }
    CdwGraphDC& GraphDC() { return m_graphDC; }

private:
    int LayoutCode() const;
    void LayoutPanes();
    bool BeginPass(CDC* dc);
    void DrawFooterAndTitle(const RECT* update);
    void DrawSeparators();
    template <class Fn>
    void OverlayPasses(CDC* dc, Fn fn);
    bool m_liftedOverlay[3] = {};

    CdwGraphDC m_graphDC;
    CdwGraphPart* m_graphPart = nullptr;
    CdwCursor* m_cursor = nullptr;
    bool m_layoutValid = false;
    RECT m_clientRect{};
    RECT m_titleRect{};
    RECT m_footerRect{};
    RECT m_panesRect{};
    CdwGraphPane m_panes[3];
};
