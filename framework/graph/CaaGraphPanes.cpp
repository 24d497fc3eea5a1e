/*
 * Lays out and paints a row or column of graph panes inside one outer rectangle and reports what
 * lies under a point. The set opens its drawing context, lets the panes measure their margins,
 * evens these out and hands out rectangles, from which each pane places its plot area and axes.
 * Painting then runs pane by pane through grid, axes, series and cursor. A laid-out flag, mirrored
 * into the panes, tells whether the rectangles still hold, and hit tests are refused without it.
 * BindPanes and Attach come first, because layout uses the context and the left and bottom axes
 * unchecked.
 */
#include "framework/graph/CaaGraphPanes.h"

#include "core/CxxRuntime.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphCursor.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphPanesTool.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Rectangles that only touch, or are empty, do not meet, so a title row of height 0 is never
// redrawn.
bool Meets(const RECT& a, const RECT& b) {
    CRect r;
    return r.IntersectRect(a, b);
}

// The right and bottom edges lie outside, so a point on a shared border belongs to the rectangle
// that starts there.
bool Contains(const RECT& r, POINT p) {
    return CRect(r).PtInRect(p);
}

// The larger half of the internal leading: 3 gives 3 - 1 = 2, while a leading of 0 or 1 counts as
// none.
int PaneLeadingAbove(const TEXTMETRICW& tm) {
    return tm.tmInternalLeading >= 2 ? tm.tmInternalLeading - tm.tmInternalLeading / 2 : 0;
}

} // namespace

// --- pane --------------------------------------------------------------------------------------

void CaaGraphPane::Attach(CaaGraphParam* params, CaaGraphPanesCursor* cursor, CaaGraphPanesCurData* data,
                          CaaGraphOrder* order, CaaGraphAxis* left, CaaGraphAxis* right,
                          CaaGraphAxis* bottom) {
    // The pane only borrows these objects and never deletes them, so they must outlive its use of
    // them. Cursor, cursor data and each axis may be null here.
    m_params = params;
    m_cursor = cursor;
    m_order = order;
    m_left = left;
    m_right = right;
    m_bottom = bottom;
    if (cursor)
        cursor->Bind(this, data);
    if (data)
        data->SetPane(this);
    const int orientations[] = {CaaGraphAxis::kLeft, CaaGraphAxis::kRight, CaaGraphAxis::kBottom};
    CaaGraphAxis* axes[] = {left, right, bottom};
    for (int i = 0; i < 3; ++i)
        if (axes[i]) {
            axes[i]->SetParams(params);
            axes[i]->SetOrientation(orientations[i]);
        }
}

bool CaaGraphPane::RightAxisShown() const {
    return m_params && m_params->m_secondAxis && m_right && m_right->GetScale() &&
           m_right->GetScale()->IsAvailable();
}

// Needs a begun drawing context, since the widths come from its current font. The results are this
// pane's own wishes; Layout may widen them before SetRect turns them into a plot area.
void CaaGraphPane::ComputeMargins() {
    const TEXTMETRICW& tm = m_dc->GetTextMetrics();
    // Height of a figure without the space below and above it: height 16, descent 3 and leading 3
    // give 16 - 3 - 2 = 11, hence a tick of 11 / 4 = 2 pixels.
    const int figure = tm.tmHeight - tm.tmDescent - PaneLeadingAbove(tm);
    m_tickLength = std::max(figure / 4, 2);
    if (m_params && !m_params->m_title.empty())
        m_titleHeight = m_dc->MeasurePlainText(m_params->m_title).cy;
    else
        m_titleHeight = figure / 2;
    m_leftWidth = m_left->GetTotalWidth(m_dc, m_tickLength);
    m_bottomHeight = m_bottom->GetTotalHeight(m_dc, m_tickLength);
    m_rightMargin =
        RightAxisShown() ? m_right->GetTotalWidth(m_dc, m_tickLength) : m_bottom->GetMaxFigureWidth(m_dc) / 2;
}

// Reads the margins as they stand, so any evening out between panes has to be done before this
// call.
void CaaGraphPane::SetRect(const RECT& rect) {
    m_paneRect = rect;
    m_plot = RECT{rect.left + m_leftWidth, rect.top + m_titleHeight, rect.right - m_rightMargin,
                  rect.bottom - m_bottomHeight};
    // With the bottom axis crossing at zero, the plot area reaches down so that zero falls
    // where the plot bottom was. A range whose maximum is not above zero has no such place.
    CaaGraphScale* leftScale = m_left->GetScale();
    if (m_params && m_params->m_xAxisAtZero && leftScale) {
        const CaaGraphScaleMinMax& v = leftScale->GetVisibleRange();
        if (v.m_min < 0 && v.m_max > 0) {
            // Solves for the bottom that puts zero on the old plot bottom. With a range of -5 to
            // 10, top 20 and bottom 220 it is (15 * 220 - 5 * 20) / 10 = 320; zero then lies a
            // third of the way up the 300 pixels, at 220 again.
            double stretched = ((v.m_max - v.m_min) * m_plot.bottom + v.m_min * m_plot.top) / v.m_max;
            // The stretched plot stops half a figure height above the pane's lower edge. When this
            // limit takes hold, zero lands higher than the old plot bottom.
            int lowest = rect.bottom - (m_dc ? m_dc->GetFigureHeight() / 2 : 0);
            // A maximum just above zero makes the quotient huge, and converting a double beyond
            // the range of int is undefined, so it is limited before the cast.
            stretched = std::clamp(stretched, -static_cast<double>(kGraphPixelLimit),
                                   static_cast<double>(kGraphPixelLimit));
            m_plot.bottom = std::min(static_cast<int>(stretched), lowest);
        }
    }
    m_gridBox = m_plot;
    // The extra pixel takes in the column at m_plot.left, where the axis line is laid out, because
    // the right edge of a RECT is exclusive.
    m_leftArea = RECT{m_plot.left + 1 - m_leftWidth, rect.top, m_plot.left + 1, rect.bottom};
    m_rightArea = RECT{m_plot.right, rect.top, rect.right, rect.bottom};
    m_bottomArea = RECT{rect.left, m_plot.bottom, rect.right, m_plot.bottom + m_bottomHeight};
    m_left->Layout(m_dc, m_leftArea, m_plot.bottom, m_plot.top, m_plot.left, m_tickLength);
    // A right axis is laid out even while it is hidden; RightAxisShown decides later whether it is
    // drawn or hit.
    if (m_right)
        m_right->Layout(m_dc, m_rightArea, m_plot.bottom, m_plot.top, m_plot.right, m_tickLength);
    m_bottom->Layout(m_dc, m_bottomArea, m_plot.left, m_plot.right, m_plot.bottom, m_tickLength);
    // Both axes have their positions by now; each crossing is worked out from the other axis, so
    // these moves must stay behind the Layout calls.
    if (m_params && m_params->m_yAxisAtZero)
        m_left->MoveToCross(*m_bottom);
    if (m_params && m_params->m_xAxisAtZero)
        m_bottom->MoveToCross(*m_left);
}

CaaGraphOrder* CaaGraphPane::GetPlotOrder(bool useOwnOrder) const {
    return Plotter().GetPlotOrder(m_order, useOwnOrder);
}

void CaaGraphPane::DrawGrid() {
    CDC* dc = m_dc->GetDC();
    const int leftLine = m_left->GetLinePosition();
    const int other = RightAxisShown() ? m_right->GetLinePosition() : leftLine;
    const int bottomLine = m_bottom->GetLinePosition();
    // Minor lines go first so that major lines paint over them where they coincide. The main pen
    // is selected again at the end, which leaves neither grid pen in the context.
    dc->SelectObject(&m_dc->m_minorGridPen);
    m_left->DrawGridMinor(m_dc, m_gridBox, bottomLine, bottomLine);
    m_bottom->DrawGridMinor(m_dc, m_gridBox, leftLine, other);
    dc->SelectObject(&m_dc->m_majorGridPen);
    m_left->DrawGridMajor(m_dc, m_gridBox, bottomLine, bottomLine);
    m_bottom->DrawGridMajor(m_dc, m_gridBox, leftLine, other);
    dc->SelectObject(&m_dc->m_mainPen);
}

// A null update draws each axis that takes part; otherwise only those whose area meets the update
// rectangle.
void CaaGraphPane::DrawAxes(const RECT* update) {
    CDC* dc = m_dc->GetDC();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->SelectObject(&m_dc->m_mainPen);
    CaaGraphAxis* axes[3] = {m_left, RightAxisShown() ? m_right : nullptr, m_bottom};
    const RECT* areas[3] = {&m_leftArea, &m_rightArea, &m_bottomArea};
    bool drawn[3] = {};
    for (int i = 0; i < 3; ++i)
        if (axes[i] && (!update || Meets(*areas[i], *update))) {
            axes[i]->DrawLine(m_dc);
            drawn[i] = true;
        }
    // Labels wait for a second pass so that no axis line is drawn across the label of another
    // axis.
    for (int i = 0; i < 3; ++i)
        if (drawn[i])
            axes[i]->DrawLabels(m_dc);
    dc->SetBkMode(oldMode);
}

bool CaaGraphPane::PlotRange(int first, int last) {
    // Either of the two own-order flags is enough to ask the plotter for the series' own order.
    PlotSeries(GetPlotOrder(m_params && (m_params->m_ownOrder || m_params->m_ownOrder2)), m_paneRect, first,
               last);
    return true;
}

void CaaGraphPane::Draw() {
    if (m_params && m_params->m_showGrid)
        DrawGrid();
    DrawAxes(nullptr);
    PlotRange(0, kGraphAllItems);
    if (m_cursor)
        m_cursor->Redraw();
}

// Keeps the painting order of Draw but skips grid and series when the update misses the plot area.
// The series are limited to the update rectangle instead of the whole pane.
void CaaGraphPane::DrawPart(const RECT& update) {
    if (m_params && m_params->m_showGrid && Meets(m_gridBox, update))
        DrawGrid();
    DrawAxes(&update);
    if (Meets(m_gridBox, update))
        PlotSeries(GetPlotOrder(m_params && (m_params->m_ownOrder || m_params->m_ownOrder2)), update, 0,
                   kGraphAllItems);
    if (m_cursor)
        m_cursor->RedrawIfShown();
}

void CaaGraphPane::PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last) {
    // The left scale's series are plotted first, so those of the right scale lie on top where they
    // overlap.
    if (m_left)
        PlotScaleSeries(m_left->GetScale(), order, visible, first, last);
    if (m_right)
        PlotScaleSeries(m_right->GetScale(), order, visible, first, last);
}

// The tests run from coarse to fine and a later match replaces an earlier one. A point in the
// lower right corner lies in both the right and the bottom area and ends as kBottomArea, unless an
// axis claims it.
void CaaGraphPane::HitTest(CaaGraphPanesHit& hit) {
    hit.m_pane = this;
    const POINT p = hit.m_point;
    if (Contains(m_plot, p))
        hit.m_type = CaaGraphPanesHit::kPlot;
    if (Contains(m_rightArea, p))
        hit.m_type = CaaGraphPanesHit::kRightArea;
    if (Contains(m_bottomArea, p))
        hit.m_type = CaaGraphPanesHit::kBottomArea;
    auto test = [&](CaaGraphAxis* axis, double& value, int type) {
        // The axis writes its value straight into the hit's field for that side; type, zone,
        // common value and axis change only when a zone was hit. The bottom axis is tested last
        // and so wins a tie.
        int zone = axis->HitTest(p.x, p.y, value);
        if (zone != CaaGraphAxis::kZoneNone) {
            hit.m_type = type;
            hit.m_zone = zone;
            hit.m_value = value;
            hit.m_axis = axis;
        }
    };
    test(m_left, hit.m_leftValue, CaaGraphPanesHit::kLeftAxis);
    if (RightAxisShown())
        test(m_right, hit.m_rightValue, CaaGraphPanesHit::kRightAxis);
    test(m_bottom, hit.m_bottomValue, CaaGraphPanesHit::kBottomAxis);
}

void CaaGraphPane::MoveCursorTo(CaaGraphPanesCurDataPosition& position, const CaaGraphPanesHit& hit) {
    if (m_cursor)
        m_cursor->PositionFromHit(position, hit);
}

void CaaGraphPane::PlotScaleSeries(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                   int first, int last) {
    // This and the wrappers below build a new plotter for each call from the pane's current
    // context, parameters, left and bottom axes, so nothing has to be refreshed when one of them
    // is replaced.
    Plotter().PlotScaleSeries(series, order, visible, first, last);
}
void CaaGraphPane::PlotLines(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                             COLORREF colour, int first, int last) {
    Plotter().PlotLines(series, order, visible, colour, first, last);
}
void CaaGraphPane::PlotMarkers(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                               COLORREF colour, int first, int last) {
    Plotter().PlotMarkers(series, order, visible, colour, first, last);
}
void CaaGraphPane::PlotArrays(int count, const double* x, const double* y, double xMin, double xMax,
                              CaaGraphScale* series, const RECT& visible, COLORREF colour) {
    Plotter().PlotArrays(count, x, y, xMin, xMax, series, visible, colour);
}
void CaaGraphPane::PlotSpectrumBars(int countLimit, const double* x, const double* y, CaaGraphScale* series,
                                    CaaGraphOrder* order, const RECT& visible, COLORREF colour, int first,
                                    int last) {
    Plotter().PlotSpectrumBars(countLimit, x, y, series, order, visible, colour, first, last);
}

// --- pane set ----------------------------------------------------------------------------------

void CaaGraphPanes::BindPanes() {
    // The panes keep a pointer to the set's own context, which stays valid because the set cannot
    // be copied. Call this again after filling m_panes or changing m_paneCount.
    for (int i = 0; i < m_paneCount; ++i)
        if (m_panes[i])
            m_panes[i]->Bind(i, &m_dc);
}

void CaaGraphPanes::SetLaidOut(bool laidOut) {
    m_laidOut = laidOut;
    for (int i = 0; i < m_paneCount; ++i)
        if (m_panes[i])
            m_panes[i]->m_laidOut = laidOut;
}

int CaaGraphPanes::ShownCount() const {
    // Without parameters at most one pane is shown. The clamp keeps the result usable as a bound
    // for m_panes whatever the parameters ask.
    int n = m_params ? m_params->GetShownPaneCount(m_paneCount) : std::min(m_paneCount, 1);
    return std::clamp(n, 0, m_paneCount);
}

void CaaGraphPanes::SetOuter(const RECT& outer) {
    // Only a real change of the rectangle drops the layout, so repeated partial drawing in the
    // same place keeps it. Call this before testing m_laidOut.
    if (outer.left != m_outer.left || outer.top != m_outer.top || outer.right != m_outer.right ||
        outer.bottom != m_outer.bottom)
        SetLaidOut(false);
    m_outer = outer;
}

// Measures text, so it must run between BeginDrawing and End. It needs a pane in each of the first
// m_paneCount slots.
void CaaGraphPanes::Layout() {
    const int n = ShownCount();
    for (int i = 0; i < m_paneCount; ++i)
        m_panes[i]->ComputeMargins();
    int leftWidth = 0, rightMargin = 0, titleHeight = 0, bottomHeight = 0;
    // Hidden panes are measured as well but do not take part in the maxima, so they cannot widen
    // the margins of the shown ones.
    for (int i = 0; i < n; ++i) {
        leftWidth = std::max(leftWidth, m_panes[i]->m_leftWidth);
        rightMargin = std::max(rightMargin, m_panes[i]->m_rightMargin);
        titleHeight = std::max(titleHeight, m_panes[i]->m_titleHeight);
        bottomHeight = std::max(bottomHeight, m_panes[i]->m_bottomHeight);
    }
    const int titleRow = m_params && !m_params->m_title.empty()
                             ? static_cast<int>(m_dc.MeasurePlainText(m_params->m_title).cy)
                             : 0;
    m_titleRect = RECT{m_outer.left, m_outer.top, m_outer.right, m_outer.top + titleRow};
    m_areaLeft = m_outer.left;
    m_areaTop = m_outer.top + titleRow;
    m_areaRight = m_outer.right;
    m_areaBottom = m_outer.bottom;
    m_bottomTextRect =
        RECT{m_outer.left, m_outer.bottom - m_dc.GetTextMetrics().tmHeight, m_outer.right, m_outer.bottom};
    const bool sideBySide = m_params && m_params->m_sideBySide;
    // Keeps the divisions below from dividing by zero when no pane is shown.
    const int shown = std::max(n, 1);
    for (int i = 0; i < m_paneCount; ++i) {
        CaaGraphPane* pane = m_panes[i];
        RECT r;
        if (sideBySide) {
            // Panes in a row share title and bottom heights, so their plot areas start level;
            // stacked panes share the left and right margins instead.
            pane->m_titleHeight = titleHeight;
            pane->m_bottomHeight = bottomHeight;
            // There is one gap fewer than panes: a width of 310 with two shown gives (310 - 10 +
            // 5) / 2 = 152, so the panes span 0 to 152 and 157 to 309, and the odd pixel stays
            // free. Panes past the shown count are placed beyond the area.
            int w = (m_areaRight - m_areaLeft - kGap * shown + kGap) / shown;
            r = RECT{m_areaLeft + i * (w + kGap), m_areaTop, m_areaLeft + i * (w + kGap) + w, m_areaBottom};
        } else {
            pane->m_leftWidth = leftWidth;
            pane->m_rightMargin = rightMargin;
            int h = (m_areaBottom - m_areaTop - kGap * shown + kGap) / shown;
            r = RECT{m_areaLeft, m_areaTop + i * (h + kGap), m_areaRight, m_areaTop + i * (h + kGap) + h};
        }
        pane->SetRect(r);
    }
}

// After true the caller must call m_dc.End(); after false it must not go on drawing.
bool CaaGraphPanes::BeginDrawing(CDC* dc) {
    if (!m_params)
        return false;
    m_dc.CreateObjects(dc, m_params->m_font, 1.0);
    return m_dc.Begin(dc);
}

void CaaGraphPanes::DrawTitle() {
    if (!m_params || m_params->m_title.empty())
        return;
    CDC* dc = m_dc.GetDC();
    dc->SetTextAlign(TA_CENTER | TA_TOP);
    m_dc.DrawPlainText((m_titleRect.left + m_titleRect.right) / 2, m_titleRect.top, m_params->m_title);
    // Later text output counts on left and top alignment, so it is put back after the centred
    // title.
    dc->SetTextAlign(TA_LEFT | TA_TOP);
}

void CaaGraphPanes::DrawBottomText() {
    if (!m_params || m_params->m_bottomText.empty())
        return;
    CDC* dc = m_dc.GetDC();
    dc->SetTextAlign(TA_BOTTOM | TA_LEFT);
    m_dc.DrawPlainText(m_bottomTextRect.left, m_bottomTextRect.bottom, m_params->m_bottomText);
    dc->SetTextAlign(TA_LEFT | TA_TOP);
}

namespace {

// Draws three lines in the gap after edge e. With a pane ending at 152 and the next starting at
// 157, they fall on 153, 154 and 155, leaving a free pixel on either side.
void SeparatorLines(CDC* dc, int e, bool vertical, int from, int to) {
    const COLORREF colours[3] = {0x02E0E0E0, 0x02808080, 0x02E0E0E0};
    for (int k = 0; k < 3; ++k) {
        CPen pen(PS_SOLID, 1, colours[k]);
        CPen* old = dc->SelectObject(&pen);
        if (vertical) {
            dc->MoveTo(e + 1 + k, from);
            dc->LineTo(e + 1 + k, to);
        } else {
            dc->MoveTo(from, e + 1 + k);
            dc->LineTo(to, e + 1 + k);
        }
        // The pen must leave the context before it is destroyed at the end of this pass.
        dc->SelectObject(old);
    }
}

} // namespace

void CaaGraphPanes::DrawVerticalSeparator(int x) {
    SeparatorLines(m_dc.GetDC(), x, true, m_areaTop, m_areaBottom);
}

void CaaGraphPanes::DrawHorizontalSeparator(int y) {
    SeparatorLines(m_dc.GetDC(), y, false, m_areaLeft, m_areaRight);
}

void CaaGraphPanes::DrawSeparators() {
    const int n = ShownCount();
    const bool sideBySide = m_params && m_params->m_sideBySide;
    for (int i = 0; i + 1 < n; ++i) {
        if (sideBySide)
            DrawVerticalSeparator(m_panes[i]->m_paneRect.right);
        else
            DrawHorizontalSeparator(m_panes[i]->m_paneRect.bottom);
    }
}

bool CaaGraphPanes::Draw(CDC* dc, void*, const RECT& outer) {
    if (!BeginDrawing(dc))
        return false;
    SetOuter(outer);
    // A full draw lays out again even for an unchanged rectangle, so new parameters, fonts or
    // scale ranges take effect here.
    Layout();
    SetLaidOut(true);
    DrawBottomText();
    DrawTitle();
    const int n = ShownCount();
    if (n == 1) {
        m_panes[0]->Draw();
    } else {
        for (int i = 0; i < n; ++i) {
            // With several panes each is clipped to its own rectangle, so that nothing it draws
            // spills into a neighbour. A single pane has no neighbour and goes without.
            int saved = m_dc.SaveClip(m_panes[i]->m_paneRect);
            m_panes[i]->Draw();
            m_dc.RestoreClip(saved);
        }
        DrawSeparators();
    }
    m_dc.End();
    return true;
}

bool CaaGraphPanes::DrawPart(CDC* dc, const RECT& outer, const RECT& update) {
    // With no parameters there is nothing to draw, so the whole rectangle is cleared and any
    // earlier layout is dropped, which also turns off hit tests.
    if (!m_params) {
        SetLaidOut(false);
        dc->FillSolidRect(&outer, 0x02FFFFFF);
        return false;
    }
    if (!BeginDrawing(dc))
        return false;
    SetOuter(outer);
    if (!m_laidOut) {
        Layout();
        SetLaidOut(true);
    }
    if (Meets(m_bottomTextRect, update))
        DrawBottomText();
    if (Meets(m_titleRect, update))
        DrawTitle();
    const int n = ShownCount();
    if (n == 1) {
        m_panes[0]->DrawPart(update);
    } else {
        for (int i = 0; i < n; ++i) {
            int saved = m_dc.SaveClip(m_panes[i]->m_paneRect);
            m_panes[i]->DrawPart(update);
            m_dc.RestoreClip(saved);
        }
        DrawSeparators();
    }
    m_dc.End();
    return true;
}

// Plots further items over what is already on screen, without grid, axes or cursor. It neither
// takes a rectangle nor lays out, so an earlier Draw, DrawPart or Prepare must have done so.
bool CaaGraphPanes::DrawRange(CDC* dc, int first, int last) {
    if (!BeginDrawing(dc))
        return false;
    const int n = ShownCount();
    if (n == 1) {
        m_panes[0]->PlotRange(first, last);
    } else {
        for (int i = 0; i < n; ++i) {
            int saved = m_dc.SaveClip(m_panes[i]->m_paneRect);
            m_panes[i]->PlotRange(first, last);
            m_dc.RestoreClip(saved);
        }
    }
    m_dc.End();
    return true;
}

// Gets the layout ready without painting, so that HitTest can work before the first draw.
bool CaaGraphPanes::Prepare(CDC* dc, const RECT& outer) {
    if (!BeginDrawing(dc)) {
        SetLaidOut(false);
        return false;
    }
    SetOuter(outer);
    if (!m_laidOut) {
        Layout();
        SetLaidOut(true);
    }
    m_dc.End();
    return true;
}

int CaaGraphPanes::PaneAt(int x, int y) const {
    const bool sideBySide = m_params && m_params->m_sideBySide;
    // Goes back from the last shown pane to the first one starting at or before the point. A point
    // in a gap thus belongs to the pane before it, and one ahead of all panes to pane 0.
    for (int i = ShownCount() - 1; i >= 1; --i) {
        const RECT& r = m_panes[i]->m_paneRect;
        if (sideBySide ? r.left <= x : r.top <= y)
            return i;
    }
    return 0;
}

void CaaGraphPanes::HitTest(CaaGraphPanesHit& hit) {
    hit.m_panes = this;
    // Until a layout exists only m_panes is filled in. Afterwards the outer type is set first, and
    // the pane replaces it with anything more exact.
    if (!m_params || !m_laidOut || m_paneCount <= 0)
        return;
    if (Contains(m_outer, hit.m_point))
        hit.m_type = CaaGraphPanesHit::kOuter;
    m_panes[PaneAt(hit.m_point.x, hit.m_point.y)]->HitTest(hit);
}
