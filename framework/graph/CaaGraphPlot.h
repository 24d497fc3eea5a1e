// The plotting steps shared by graph panes and standard graphs: series as lines, markers
// and dots, arrays of samples as a polyline, and spectrum bars. A plotter is a view over its
// owner's axes, parameters and drawing context, made for one drawing; the drawing context is
// already begun.
#pragma once

#include "platform/base/AfxTypes.h"

class CaaGraphAxis;
class CaaGraphDC;
class CaaGraphOrder;
class CaaGraphParam;
class CaaGraphScale;

// The whole item range: every item is drawn.
inline constexpr int kGraphAllItems = 0x7FFFFFFF;

class CaaGraphPlotter {
public:
    CaaGraphPlotter(CaaGraphDC* dc, CaaGraphParam* params, CaaGraphAxis* left, CaaGraphAxis* bottom)
        : m_dc(dc), m_params(params), m_left(left), m_bottom(bottom) {}

    // The pane's own order when the parameters ask for it, else the bottom scale's order
    // when it has one, else the pane's own.
    CaaGraphOrder* GetPlotOrder(CaaGraphOrder* ownOrder, bool useOwnOrder) const;

    void PlotScaleSeries(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, int first,
                         int last);
    void PlotLines(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                   int first, int last);
    void PlotLinesIfJoined(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                           int first, int last);
    void PlotMarkers(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible, COLORREF colour,
                     int first, int last);
    void PlotArrays(int count, const double* x, const double* y, double xMin, double xMax,
                    CaaGraphScale* series, const RECT& visible, COLORREF colour);
    void PlotSpectrumBars(int countLimit, const double* x, const double* y, CaaGraphScale* series,
                          CaaGraphOrder* order, const RECT& visible, COLORREF colour, int first, int last);

    // Many items on one pixel column are drawn as the few segments that cover the same
    // pixels; tests switch it off to compare against item-by-item drawing.
    static bool s_collapseColumns;

private:
    int PenWidth() const;
    int MarkerIndex() const;

    CaaGraphDC* m_dc;
    CaaGraphParam* m_params;
    CaaGraphAxis* m_left;
    CaaGraphAxis* m_bottom;
};
