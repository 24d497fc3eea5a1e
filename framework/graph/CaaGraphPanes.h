// A set of one to three graph panes sharing one drawing context, title, bottom text and
// parameters, stacked or side by side with aligned plot areas; and one pane: a plot area
// with a left, an optional right and a bottom axis in which series are plotted. Both are
// bases: a window derives its pane set and panes, embeds the axes, gives them scales and
// replaces the series plotting where it plots its own arrays.
#pragma once

#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaGraphPlot.h"

class CaaGraphAxis;
class CaaGraphOrder;
class CaaGraphParam;
class CaaGraphPanesCurData;
class CaaGraphPanesCurDataPosition;
class CaaGraphPanesCursor;
class CaaGraphPanesHit;
class CaaGraphScale;

class CaaGraphPane {
public:
    CaaGraphPane() = default;
    CaaGraphPane(const CaaGraphPane&) = delete;
    CaaGraphPane& operator=(const CaaGraphPane&) = delete;
    virtual ~CaaGraphPane() = default;

    // Plots the items in [first, last] of the pane's series; always true.
    virtual bool PlotRange(int first, int last);
    virtual void PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last);

    void Attach(CaaGraphParam* params, CaaGraphPanesCursor* cursor, CaaGraphPanesCurData* data,
                CaaGraphOrder* order, CaaGraphAxis* left, CaaGraphAxis* right, CaaGraphAxis* bottom);
    void Bind(int index, CaaGraphDC* dc) {
        m_index = index;
        m_dc = dc;
    }

    void ComputeMargins();
    void SetRect(const RECT& rect);
    void Draw();
    void DrawPart(const RECT& update);
    void DrawGrid();
    void HitTest(CaaGraphPanesHit& hit);
    void MoveCursorTo(CaaGraphPanesCurDataPosition& position, const CaaGraphPanesHit& hit);

    CaaGraphOrder* GetPlotOrder(bool useOwnOrder) const;
    // The right axis takes part when the second axis is on and its scale is shown.
    bool RightAxisShown() const;

    // --- plotting steps over this pane ---
    void PlotScaleSeries(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, int first,
                         int last);
    void PlotLines(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                   int first, int last);
    void PlotMarkers(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                     int first, int last);
    void PlotArrays(int count, const double* x, const double* y, double xMin, double xMax,
                    CaaGraphScale* series, const RECT& visible, COLORREF colour);
    void PlotSpectrumBars(int countLimit, const double* x, const double* y, CaaGraphScale* series,
                          CaaGraphOrder* order, const RECT& visible, COLORREF colour, int first, int last);

    CaaGraphAxis* GetLeftAxis() const { return m_left; }
    CaaGraphAxis* GetRightAxis() const { return m_right; }
    CaaGraphAxis* GetBottomAxis() const { return m_bottom; }
    CaaGraphOrder* GetOrder() const { return m_order; }
    CaaGraphParam* GetParams() const { return m_params; }
    CaaGraphPanesCursor* GetCursor() const { return m_cursor; }
    CaaGraphDC* GetGraphDC() const { return m_dc; }
    const RECT& GetPlotRect() const { return m_plot; }
    const RECT& GetPaneRect() const { return m_paneRect; }
    bool IsLaidOut() const { return m_laidOut; }

    RECT m_plot{};
    RECT m_leftArea{};
    RECT m_bottomArea{};
    RECT m_rightArea{};
    RECT m_gridBox{};
    int m_tickLength = 0;
    int m_leftWidth = 0;
    int m_titleHeight = 0;
    int m_rightMargin = 0;
    int m_bottomHeight = 0;
    int m_index = 0;
    CaaGraphDC* m_dc = nullptr;
    bool m_laidOut = false;
    RECT m_paneRect{};
    CaaGraphOrder* m_order = nullptr;
    CaaGraphAxis* m_left = nullptr;
    CaaGraphAxis* m_right = nullptr;
    CaaGraphAxis* m_bottom = nullptr;
    CaaGraphParam* m_params = nullptr;
    CaaGraphPanesCursor* m_cursor = nullptr;

private:
    CaaGraphPlotter Plotter() const { return CaaGraphPlotter(m_dc, m_params, m_left, m_bottom); }
    void DrawAxes(const RECT* update);
};

class CaaGraphPanes {
public:
    static constexpr int kMaxPanes = 3;
    static constexpr int kGap = 5;

    CaaGraphPanes() = default;
    CaaGraphPanes(const CaaGraphPanes&) = delete;
    CaaGraphPanes& operator=(const CaaGraphPanes&) = delete;
    virtual ~CaaGraphPanes() = default;

    void SetParams(CaaGraphParam* params) { m_params = params; }
    CaaGraphParam* GetParams() const { return m_params; }
    void BindPanes();
    void SetLaidOut(bool laidOut);
    bool IsLaidOut() const { return m_laidOut; }

    bool Draw(CDC* dc, void* unused, const RECT& outer);
    bool DrawPart(CDC* dc, const RECT& outer, const RECT& update);
    bool DrawRange(CDC* dc, int first, int last);
    bool Prepare(CDC* dc, const RECT& outer);
    int PaneAt(int x, int y) const;
    void HitTest(CaaGraphPanesHit& hit);

    void DrawTitle();
    void DrawBottomText();
    void DrawVerticalSeparator(int x);
    void DrawHorizontalSeparator(int y);
    // Margins, pane rectangles and axes from the drawing context's metrics (begun).
    void Layout();
    // The panes shown, as the parameters ask and the set can hold.
    int ShownCount() const;

    CaaGraphDC& GetGraphDC() { return m_dc; }
    CaaGraphPane* GetPane(int i) const { return i >= 0 && i < m_paneCount ? m_panes[i] : nullptr; }
    const RECT& GetOuterRect() const { return m_outer; }

    CaaGraphDC m_dc;
    bool m_laidOut = false;
    RECT m_outer{};
    RECT m_titleRect{};
    RECT m_bottomTextRect{};
    int m_areaLeft = 0, m_areaTop = 0, m_areaRight = 0, m_areaBottom = 0;
    int m_paneCount = 0;
    CaaGraphPane* m_panes[kMaxPanes] = {};
    CaaGraphParam* m_params = nullptr;

private:
    bool BeginDrawing(CDC* dc);
    void SetOuter(const RECT& outer);
    void DrawSeparators();
};
