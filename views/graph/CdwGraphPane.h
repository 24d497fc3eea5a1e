// One pane of the Graph window's picture: three axes around a plot area, and inside it the
// zone band, the grid, the traces of the pane's channels in the graph's point and line
// style, the channels' fitted or smoothed lines and the captions. It also draws only a
// range of new items, and tells which rectangle a change of one item disturbs, which keeps
// live logging cheap.
#pragma once

#include "views/graph/CdwAxis.h"

class CdwGraphDC;

class CdwGraphPane {
public:
    CdwGraphPane() = default;
    virtual ~CdwGraphPane() = default;
    CdwGraphPane(const CdwGraphPane&) = delete;
    CdwGraphPane& operator=(const CdwGraphPane&) = delete;

    void SetDC(CdwGraphDC* dc) { m_dc = dc; }
    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    void Attach(CdwGraphPart* graphPart, CdwCursor* cursor);
    void RefreshAxes();

    // --- layout (DC begun) -------------------------------------------------------------------
    void MeasureMargins();
    RECT GetMargins() const { return m_margins; }
    void SetMargins(const RECT& margins) { m_margins = margins; }
    void SetRect(const RECT& paneRect);
    void PlaceAxes();

    // --- drawing (DC begun) ------------------------------------------------------------------
    // Everything, for printing and pictures.
    void DrawAll();
    // What meets the update rectangle, on screen.
    void Paint(const RECT& update);
    // The traces of items first ... last only.
    void DrawItems(int first, int last);
    // The rectangle a change of one item disturbs, over the channels the pane draws.
    bool GetItemRect(int item, RECT& rect);
    bool GetChannelItemRect(CdwChannel* channel, int item, RECT& rect);
    // The caption whose box holds the point, else the nearest whose box centre lies within
    // 3 pixels; null when none.
    CdwCaption* CaptionAt(POINT point);

    // --- the cursor's figure (DC begun) ------------------------------------------------------
    // The figure of the cursor's tool for one state of the cursor; with the XOR pen on
    // screen, in plain black when printing.
    void DrawOverlay(const CdwCursorPos& pos, bool whole);
    void ShowOverlay();
    void HideOverlay();
    void MoveOverlay(const CdwCursorPos& from, const CdwCursorPos& to);
    // After a paint, puts back the figure the screen had.
    void RedrawOverlay();
    void DrawOverlayForPrint();
    bool IsOverlayShown() const { return m_overlayShown; }
    // Forgets the figure without drawing (the window is repainted whole).
    void ForgetOverlay() { m_overlayShown = false; }
    bool TakesPart() const;
    // The strokes the last move drew by difference; -1 when it drew both figures whole.
    int GetLastMoveStrokes() const { return m_lastMoveStrokes; }

    // The channels whose traces the pane draws, in drawing order.
    std::vector<CdwChannel*> DrawnChannels() const;
    CdwChannel* GetXChannel() const { return m_xAxis.GetChannel(); }
    // The order the traces walk; painting (and partial drawing) follows the recording order
    // while a live update draws new items directly.
    CdwOrder* TraceOrder(bool painting) const;

    const CdwAxis& LeftAxis() const { return m_leftAxis; }
    const CdwAxis& RightAxis() const { return m_rightAxis; }
    const CdwAxis& XAxis() const { return m_xAxis; }
    CdwAxis& LeftAxis() { return m_leftAxis; }
    CdwAxis& XAxis() { return m_xAxis; }
    const RECT& PaneRect() const { return m_paneRect; }
    const RECT& PlotRect() const { return m_plotRect; }
    const RECT& LeftBand() const { return m_leftBand; }
    const RECT& XBand() const { return m_xBand; }
    const RECT& RightBand() const { return m_rightBand; }
    int GetTickLength() const { return m_tickLength; }

    // Many positions on one pixel column are drawn as one stroke per column, and a mark
    // once per pixel position; tests switch it off to compare with item-by-item drawing.
    static bool s_denseTraces;

private:
    struct CaptionBox;
    struct Figure;
    friend struct Figure;
    // One straight stroke of a figure: kind 0 vertical (x, y1, y2), 1 horizontal (x1, x2, y).
    struct OverlayStroke {
        int kind, a, b, c;
        bool operator<(const OverlayStroke& o) const {
            return kind != o.kind ? kind < o.kind : a != o.a ? a < o.a : b != o.b ? b < o.b : c < o.c;
        }
    };
    CdwChannel* PaneChannelFor(CdwChannel* start) const;
    void SetupFigure(Figure& f) const;
    template <class Fn>
    void OverlayClipped(Fn draw);
    void OverlayPass(const CdwCursorPos& pos);
    bool CollectStrokes(const CdwCursorPos& pos, std::vector<OverlayStroke>& out);
    bool MoveByDifference(const CdwCursorPos& from, const CdwCursorPos& to);
    void DrawGradient(const Figure& f, const CdwCursorPos& pos, int b, int yF);
    void DrawPlacingCaption(const Figure& f, const CdwCursorPos& pos);
    void DrawVariableStep(const Figure& f, const CdwCursorPos& pos);
    std::vector<int> HatchPositions(const Figure& f, int p1, int p2) const;
    void DrawHatch(const Figure& f, const CdwCursorPos& pos, bool whole);
    void DrawStaircase(const Figure& f, const CdwCursorPos& pos, bool whole);
    int PaneCount() const;
    int Layout() const;
    bool IsStacked() const;
    void DrawZone(const RECT* limit);
    void DrawGrid();
    void DrawAxes(const RECT* update);
    void DrawTraces(const RECT& clip, int first, int last, bool painting);
    void DrawChannel(CdwChannel* channel, CdwOrder* order, const RECT& clip, int first, int last,
                     bool painting);
    void DrawMarks(CdwChannel* channel, CdwOrder* order, const RECT& clip, COLORREF colour, int first,
                   int last);
    void DrawDataLine(CdwChannel* channel, CdwOrder* order, COLORREF colour, int width, int first, int last,
                      const std::vector<double>* perPosition);
    void DrawChannelLine(CdwChannel* channel, CdwOrder* order, COLORREF lineColour, int first, int last,
                         bool painting);
    void DrawCaptions();
    bool PlaceCaption(const CdwCaption* caption, CaptionBox& box) const;
    CdwLine* PaneLine(CdwChannel* channel) const;

    CdwGraphDC* m_dc = nullptr;
    CdwGraphPart* m_graphPart = nullptr;
    CdwCursor* m_cursor = nullptr;
    int m_index = 0;
    CdwAxis m_leftAxis, m_rightAxis, m_xAxis;
    RECT m_margins{};
    RECT m_paneRect{};
    RECT m_plotRect{};
    RECT m_drawPlotRect{};
    RECT m_leftBand{}, m_xBand{}, m_rightBand{};
    int m_tickLength = 2;
    bool m_overlayShown = false;
    CdwCursorPos m_overlayPos;
    std::vector<OverlayStroke>* m_collect = nullptr;
    bool m_collectFailed = false;
    int m_lastMoveStrokes = -1;
};
