// A single graph that owns its drawing context and plots the series of two value scales
// against a bottom scale, as a pane does, into a rectangle its derived class lays out; and
// the standard graph, which owns everything a graph needs and binds it together. The scene
// graphs derive from the standard graph, give the axes their scales, lay the axes out and
// draw them.
#pragma once

#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphCursor.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphPlot.h"

class CaaGraph {
public:
    static constexpr int kRects = 8;

    CaaGraph() = default;
    CaaGraph(const CaaGraph&) = delete;
    CaaGraph& operator=(const CaaGraph&) = delete;
    virtual ~CaaGraph() = default;

    virtual bool Draw(CDC* dc, int first, int last);
    virtual void PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last);

    void Attach(CaaGraphParam* params, CaaGraphCursor* cursor, CaaGraphCurData* data, CaaGraphOrder* order,
                CaaGraphAxis* left, CaaGraphAxis* right, CaaGraphAxis* bottom);
    void SetScales(CaaGraphScale* left, CaaGraphScale* right, CaaGraphScale* bottom);
    CaaGraphOrder* GetPlotOrder(bool useOwnOrder) const;

    void PlotScaleSeries(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, int first,
                         int last);
    void PlotMarkers(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                     int first, int last);
    void PlotLines(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                   int first, int last);
    void PlotLinesIfJoined(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                           int first, int last);

    CaaGraphDC m_dc;
    bool m_flag = false;
    RECT m_rects[kRects] = {};
    CaaGraphOrder* m_order = nullptr;
    CaaGraphAxis* m_left = nullptr;
    CaaGraphAxis* m_right = nullptr;
    CaaGraphAxis* m_bottom = nullptr;
    CaaGraphParam* m_params = nullptr;
    CaaGraphCursor* m_cursor = nullptr;

private:
    CaaGraphPlotter Plotter() { return CaaGraphPlotter(&m_dc, m_params, m_left, m_bottom); }
};

class CaaGraphStd : public CaaGraph {
public:
    CaaGraphStd();
    ~CaaGraphStd() override = default;

    CaaGraphCursor m_stdCursor;
    CaaGraphCurData m_curData;
    CaaGraphItemOrder m_itemOrder;
    CaaGraphAxis m_leftAxis;
    CaaGraphAxis m_rightAxis;
    CaaGraphAxis m_bottomAxis;
    CaaGraphParam m_param;
};
