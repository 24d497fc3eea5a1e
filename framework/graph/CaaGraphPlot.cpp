#include "framework/graph/CaaGraphPlot.h"

#include "core/CxxRuntime.h"
#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaColumnStroke.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

bool CaaGraphPlotter::s_collapseColumns = true;

namespace {

constexpr COLORREF kBlack = 0x02000000;

// Issues the moves and line segments of a plotted line, collapsing the segments that stay
// on one pixel column (CaaColumnStroke).
class LineEmitter {
public:
    LineEmitter(CDC* dc, bool collapse) : m_dc(dc), m_collapse(collapse) {}
    ~LineEmitter() { Flush(); }

    void MoveTo(int x, int y) {
        Flush();
        m_dc->MoveTo(x, y);
        Open(x, y);
    }
    void LineTo(int x, int y) {
        if (m_column.Holds(x)) {
            m_column.Add(y);
            return;
        }
        Flush();
        m_dc->LineTo(x, y);
        Open(x, y);
    }
    void Flush() {
        m_column.Close([this](int x, int y) { m_dc->LineTo(x, y); });
    }

private:
    void Open(int x, int y) {
        if (m_collapse)
            m_column.Open(x, y);
    }

    CDC* m_dc;
    bool m_collapse;
    CaaColumnStroke m_column;
};

struct PlotPoint {
    int item;
    double x, y;
};

// The line rules over any source of points: runs are broken by missing values, a run's
// ends get a dot, points outside the ranges are joined but get no dot, and only segments
// touching an item in [first, last] are drawn.
template <class Source>
void RunLines(CaaGraphDC* gdc, int from, int to, Source source, const CaaGraphAxis& bottom,
              const CaaGraphAxis& left, const CaaGraphScaleMinMax& xr, const CaaGraphScaleMinMax& yr,
              int first, int last) {
    CDC* dc = gdc->GetDC();
    const SIZE dotSize = gdc->GetMarkerSize(0);
    LineEmitter out(dc, CaaGraphPlotter::s_collapseColumns);
    auto inRange = [&](int item) { return item >= first && item <= last; };
    const CaaGraphPixelMap toX = bottom.PixelMapOf(xr), toY = left.PixelMapOf(yr);
    bool running = false, lastInside = false;
    POINT lastPoint{};
    int lastItem = 0;
    auto endRun = [&] {
        if (lastInside && inRange(lastItem)) {
            out.Flush();
            gdc->DrawDot(lastPoint, dotSize);
        }
        out.MoveTo(lastPoint.x, lastPoint.y);
        running = false;
    };
    for (int pos = from; pos < to; ++pos) {
        PlotPoint p = source(pos);
        if (IsGraphMissing(p.x) || IsGraphMissing(p.y) || std::isnan(p.x) || std::isnan(p.y)) {
            if (running)
                endRun();
            continue;
        }
        POINT pt{toX(p.x), toY(p.y)};
        const bool inside = xr.Contains(p.x) && yr.Contains(p.y);
        if (!running) {
            if (inside && inRange(p.item)) {
                out.Flush();
                gdc->DrawDot(pt, dotSize);
            }
            out.MoveTo(pt.x, pt.y);
        } else if (inRange(p.item) || inRange(lastItem)) {
            out.LineTo(pt.x, pt.y);
        } else {
            out.MoveTo(pt.x, pt.y);
        }
        running = true;
        lastInside = inside;
        lastPoint = pt;
        lastItem = p.item;
    }
    if (running)
        endRun();
    out.Flush();
}

// The positions whose items can take part in plotting [first, last]. In the identity order
// item and position are one, so only the items next to the range need visiting: earlier
// and later ones only move the pen and never get a dot. Other orders are walked whole.
void PositionsFor(const CaaGraphOrder* order, int first, int last, int margin, int& from, int& to) {
    const int n = order->GetPositionCount();
    from = 0;
    to = n;
    if (typeid(*order) != typeid(CaaGraphItemOrder))
        return;
    from = static_cast<int>(std::clamp<long long>(static_cast<long long>(first) - margin, 0, n));
    to = static_cast<int>(std::clamp<long long>(static_cast<long long>(last) + margin + 1, 0, n));
    if (from > to)
        from = to;
}

// Holds a plotting pass's pen and background on the context. Afterwards the context gets
// the graph's main pen when there is one, since the drawing after a pass expects it, else
// the pen it had; the pen must outlive the scope.
class PassPen {
public:
    PassPen(CaaGraphDC* gdc, CPen& pen, COLORREF background)
        : m_gdc(gdc), m_dc(gdc->GetDC()), m_oldPen(m_dc->SelectObject(&pen)),
          m_oldBk(m_dc->SetBkColor(background)) {}
    ~PassPen() {
        m_dc->SelectObject(m_gdc->m_mainPen.m_hObject ? &m_gdc->m_mainPen : m_oldPen);
        m_dc->SetBkColor(m_oldBk);
    }
    PassPen(const PassPen&) = delete;
    PassPen& operator=(const PassPen&) = delete;

private:
    CaaGraphDC* m_gdc;
    CDC* m_dc;
    CPen* m_oldPen;
    COLORREF m_oldBk;
};

} // namespace

CaaGraphOrder* CaaGraphPlotter::GetPlotOrder(CaaGraphOrder* ownOrder, bool useOwnOrder) const {
    if (useOwnOrder)
        return ownOrder;
    CaaGraphScale* bottom = m_bottom ? m_bottom->GetScale() : nullptr;
    if (bottom && bottom->HasItemOrder() && bottom->GetItemOrder())
        return bottom->GetItemOrder();
    return ownOrder;
}

int CaaGraphPlotter::PenWidth() const {
    int index = m_params ? m_params->m_lineWidth : 1;
    if (index < 1)
        return 1;
    return m_dc->GetLineWidth(std::min(index, CaaGraphDC::kSizeEntries) - 1);
}

int CaaGraphPlotter::MarkerIndex() const {
    int index = (m_params ? m_params->m_markerSize : 1) + 1;
    return std::clamp(index, 0, CaaGraphDC::kSizeEntries - 1);
}

void CaaGraphPlotter::PlotScaleSeries(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                      int first, int last) {
    if (!order || !series || !series->IsAvailable() || !m_params)
        return;
    CRect widened(visible);
    SIZE m = m_dc->GetMarkerSize(MarkerIndex());
    widened.InflateRect(m.cx, m.cy);
    const COLORREF colour = series->GetColour();
    if (!m_params->m_joinPoints) {
        PlotMarkers(series, order, widened, colour, first, last);
        return;
    }
    switch (m_params->m_drawStyle) {
    case 0:
        PlotLines(series, order, widened, colour, first, last);
        break;
    case 1:
        PlotLines(series, order, widened, colour, first, last);
        PlotMarkers(series, order, widened, colour, first, last);
        break;
    case 2:
        PlotLines(series, order, widened, kBlack, first, last);
        PlotMarkers(series, order, widened, colour, first, last);
        break;
    case 3:
        PlotLines(series, order, widened, colour, first, last);
        PlotMarkers(series, order, widened, kBlack, first, last);
        break;
    default:
        break;
    }
}

void CaaGraphPlotter::PlotLinesIfJoined(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                        COLORREF colour, int first, int last) {
    if (m_params && m_params->m_joinPoints)
        PlotLines(series, order, visible, colour, first, last);
}

void CaaGraphPlotter::PlotLines(CaaGraphScale* series, CaaGraphOrder* order, const RECT&, COLORREF colour,
                                int first, int last) {
    CallTimerHook();
    CaaGraphScale* bottomScale = m_bottom ? m_bottom->GetScale() : nullptr;
    if (!bottomScale || !series || !order)
        return;
    const CaaGraphScaleMinMax xr = bottomScale->GetVisibleRange();
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID, PenWidth(), &brush);
    const PassPen pass(m_dc, pen, series->GetColour());
    int from, to;
    PositionsFor(order, first, last, 1, from, to);
    RunLines(
        m_dc, from, to,
        [&](int pos) {
            int item = order->ItemAtPosition(pos);
            return PlotPoint{item, bottomScale->GetValue(item), series->GetValue(item)};
        },
        *m_bottom, *m_left, xr, yr, first, last);
}

void CaaGraphPlotter::PlotMarkers(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                  COLORREF colour, int first, int last) {
    CallTimerHook();
    CaaGraphScale* bottomScale = m_bottom ? m_bottom->GetScale() : nullptr;
    if (!bottomScale || !series || !order)
        return;
    const CaaGraphScaleMinMax xr = bottomScale->GetVisibleRange();
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    CPen pen(PS_SOLID, 1, colour);
    const PassPen pass(m_dc, pen, series->GetColour());
    const CRect box(visible);
    const int marker = MarkerIndex();
    int from, to;
    PositionsFor(order, first, last, 0, from, to);
    for (int pos = from; pos < to; ++pos) {
        int item = order->ItemAtPosition(pos);
        if (item < first || item > last)
            continue;
        double x = bottomScale->GetValue(item), y = series->GetValue(item);
        if (IsGraphMissing(x) || IsGraphMissing(y) || !xr.Contains(x) || !yr.Contains(y))
            continue;
        POINT pt{m_bottom->ValueToPixel(x, xr), m_left->ValueToPixel(y, yr)};
        if (box.PtInRect(pt))
            m_dc->DrawMarker(pt, marker);
    }
}

void CaaGraphPlotter::PlotArrays(int count, const double* x, const double* y, double xMin, double xMax,
                                 CaaGraphScale* series, const RECT&, COLORREF colour) {
    CallTimerHook();
    if (!series || !x || !y || count <= 0)
        return;
    const CaaGraphScaleMinMax xr(xMin, xMax);
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID, PenWidth(), &brush);
    const PassPen pass(m_dc, pen, colour);
    RunLines(
        m_dc, 0, count,
        [&](int i) {
            return PlotPoint{i, x[i], y[i]};
        },
        *m_bottom, *m_left, xr, yr, 0, kGraphAllItems);
}

void CaaGraphPlotter::PlotSpectrumBars(int countLimit, const double* x, const double* y,
                                       CaaGraphScale* series, CaaGraphOrder* order, const RECT&,
                                       COLORREF colour, int, int) {
    CallTimerHook();
    CaaGraphScale* bottomScale = m_bottom ? m_bottom->GetScale() : nullptr;
    if (!bottomScale || !series || !order || !x || !y)
        return;
    const int n = std::min(order->GetPositionCount(), countLimit);
    const CaaGraphScaleMinMax xr = bottomScale->GetVisibleRange();
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    const int zero = m_left->ValueToPixel(0.0, yr);
    CDC* dc = m_dc->GetDC();
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID, PenWidth(), &brush);
    const PassPen pass(m_dc, pen, series->GetColour());

    auto present = [&](int i) {
        return !IsGraphMissing(x[i]) && !IsGraphMissing(y[i]) && !std::isnan(x[i]) && !std::isnan(y[i]);
    };
    const double width = xr.m_max - xr.m_min;
    const double perValue = width != 0.0 ? m_bottom->GetSignedLength() / width : 0.0;
    bool haveColumn = false;
    int column = 0, top = 0, bottom = 0;
    auto drawColumn = [&] {
        if (haveColumn) {
            dc->MoveTo(column, top);
            dc->LineTo(column, bottom + 1);
        }
    };
    int i = 0;
    while (i < n && !(present(i) && x[i] >= xr.m_min))
        ++i;
    for (; i < n; ++i) {
        if (!present(i))
            continue;
        if (x[i] > xr.m_max)
            break;
        // A zero-width bottom range puts every bar on the pixel start.
        int px = CaaGraphAxis::RoundPixel((x[i] - xr.m_min) * perValue + m_bottom->GetPixelStart());
        int py = m_left->ValueToPixel(y[i], yr);
        if (haveColumn && px == column) {
            top = std::min(top, py);
            bottom = std::max(bottom, py);
            continue;
        }
        drawColumn();
        haveColumn = true;
        column = px;
        top = std::min(py, zero);
        bottom = std::max(py, zero);
    }
    drawColumn();
}
