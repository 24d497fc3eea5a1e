/*
 * Binds a graph's parameters, order, cursor and axes together and plots the series of its left and
 * right scales into its first rectangle. Attach has to come before SetScales, because a scale is
 * kept only by an axis already attached. Draw then prepares m_dc, picks the plot order and sends
 * the left and right series through short-lived plotters that share m_dc, the parameters and the
 * left and bottom axes.
 */
#include "framework/graph/CaaGraph.h"

// Nothing passed here becomes owned, and any pointer may be null. The cursor and its data keep a
// pointer back to this graph, so they must not follow it once the graph is gone.
void CaaGraph::Attach(CaaGraphParam* params, CaaGraphCursor* cursor, CaaGraphCurData* data,
                      CaaGraphOrder* order, CaaGraphAxis* left, CaaGraphAxis* right, CaaGraphAxis* bottom) {
    m_params = params;
    m_cursor = cursor;
    m_order = order;
    m_left = left;
    m_right = right;
    m_bottom = bottom;
    if (data)
        data->m_graph = this;
    if (cursor) {
        cursor->m_graph = this;
        cursor->m_data = data;
    }
    const int orientations[] = {CaaGraphAxis::kLeft, CaaGraphAxis::kRight, CaaGraphAxis::kBottom};
    CaaGraphAxis* axes[] = {left, right, bottom};
    for (int i = 0; i < 3; ++i)
        if (axes[i]) {
            axes[i]->SetParams(params);
            axes[i]->SetOrientation(orientations[i]);
        }
}

void CaaGraph::SetScales(CaaGraphScale* left, CaaGraphScale* right, CaaGraphScale* bottom) {
    if (m_left)
        m_left->SetScale(left);
    if (m_right)
        m_right->SetScale(right);
    if (m_bottom)
        m_bottom->SetScale(bottom);
}

CaaGraphOrder* CaaGraph::GetPlotOrder(bool useOwnOrder) const {
    // Choosing an order draws nothing, so this plotter gets no context.
    return CaaGraphPlotter(nullptr, m_params, m_left, m_bottom).GetPlotOrder(m_order, useOwnOrder);
}

bool CaaGraph::Draw(CDC* dc, int first, int last) {
    if (!m_params)
        return false;
    // Unlike the panes, the graph's font follows the parameters' size factor.
    m_dc.CreateObjects(dc, m_params->m_font, m_params->m_fontSizeFactor);
    // End is called only after a Begin that succeeded.
    if (!m_dc.Begin(dc))
        return false;
    PlotSeries(GetPlotOrder(m_params->m_ownOrder), m_rects[0], first, last);
    m_dc.End();
    return true;
}

void CaaGraph::PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last) {
    if (m_left)
        PlotScaleSeries(m_left->GetScale(), order, visible, first, last);
    // Plotted second, so these series lie over the left ones. The plotter still works with m_left;
    // only the scale differs.
    if (m_right)
        PlotScaleSeries(m_right->GetScale(), order, visible, first, last);
}

void CaaGraph::PlotScaleSeries(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, int first,
                               int last) {
    Plotter().PlotScaleSeries(series, order, visible, first, last);
}
void CaaGraph::PlotMarkers(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                           int first, int last) {
    Plotter().PlotMarkers(series, order, visible, colour, first, last);
}
void CaaGraph::PlotLines(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                         int first, int last) {
    Plotter().PlotLines(series, order, visible, colour, first, last);
}
void CaaGraph::PlotLinesIfJoined(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                 COLORREF colour, int first, int last) {
    Plotter().PlotLinesIfJoined(series, order, visible, colour, first, last);
}

CaaGraphStd::CaaGraphStd() {
    // The members are already constructed when this body runs, so their addresses can be handed to
    // the base.
    Attach(&m_param, &m_stdCursor, &m_curData, &m_itemOrder, &m_leftAxis, &m_rightAxis, &m_bottomAxis);
}
