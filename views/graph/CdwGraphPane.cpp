/*
 * Lays out one pane and draws its zone, grid, axes and captions, and works out which rectangle a
 * changed item disturbs. The layout runs in a fixed order: MeasureMargins, an optional SetMargins
 * by the owner to line panes up, SetRect, then PlaceAxes. Drawing, captions and item rectangles
 * all convert through the axes placed there, so they depend on that sequence. Text is measured and
 * drawn through the shared graph DC, whose pass the owner must have begun.
 */
#include "views/graph/CdwGraphPane.h"

#include "views/common/CdwDC.h"

#include <algorithm>
#include <cmath>

namespace {

// Measures the font selected in the DC at that moment, so the result depends on the pass in
// progress.
int PaneCharHeight(CDC* dc) {
    TEXTMETRICW tm{};
    dc->GetTextMetrics(&tm);
    return tm.tmHeight;
}

bool PaneMeets(const RECT& a, const RECT& b) {
    CRect r;
    return r.IntersectRect(a, b);
}

// A fraction of an axis as a pixel, held to the device limits.
int AlongAxis(const CdwAxis& axis, double fraction) {
    // Fraction 0 is the start of the axis and 1 its end: start 40, length 200 and fraction 0.25
    // give pixel 90.
    return CdwAxis::ClampPixel(axis.GetStart() + fraction * axis.GetLength());
}

} // namespace

struct CdwGraphPane::CaptionBox {
    POINT anchor;
    RECT box;
};

int CdwGraphPane::Layout() const {
    return m_graphPart ? m_graphPart->param.LayoutCode() : 0;
}

int CdwGraphPane::PaneCount() const {
    return m_graphPart ? m_graphPart->param.PaneCount() : 1;
}

// True for every layout code but 0, panes side by side included. It decides whether drawing is
// clipped to the pane's rectangle.
bool CdwGraphPane::IsStacked() const {
    return Layout() != 0;
}

void CdwGraphPane::Attach(CdwGraphPart* graphPart, CdwCursor* cursor) {
    m_graphPart = graphPart;
    m_cursor = cursor;
    RefreshAxes();
}

void CdwGraphPane::RefreshAxes() {
    const CdwGraphParam* param = m_graphPart ? &m_graphPart->param : nullptr;
    const int style = m_graphPart && m_graphPart->doc ? m_graphPart->doc->GetUnitLabelStyle() : 0;
    CdwAxis* axes[3] = {&m_leftAxis, &m_rightAxis, &m_xAxis};
    const int kinds[3] = {CdwAxis::kLeft, CdwAxis::kRight, CdwAxis::kBottom};
    for (int i = 0; i < 3; ++i) {
        CdwAxis& a = *axes[i];
        a.SetOwner(param);
        a.SetKind(kinds[i]);
        a.SetLabelStyle(style);
        // The slots are grouped by axis, three panes to a group: 0 to 2 left, 3 to 5 right, 6 to 8
        // x. The x channel of pane 1 is therefore slot 3 * 2 + 1 = 7. An empty slot leaves the
        // axis without a channel.
        CdwChannel* c = param ? param->slots[3 * i + m_index] : nullptr;
        a.SetChannel(c);
        if (c)
            c->UpdateScaleFigures();
    }
}

void CdwGraphPane::MeasureMargins() {
    // The axes take up the current channels and label style first, since the label widths measured
    // below depend on them.
    RefreshAxes();
    const int h = PaneCharHeight(m_dc->GetDC());
    // Set before the bands are measured, because their sizes include it. A character height of 16
    // gives ticks of 4 and a top margin of 8.
    m_tickLength = std::max(2, h / 4);
    // Half the widest x label is kept free on both sides of the plot, so a label at either end has
    // room to stick out.
    const int halfX = (m_xAxis.GetMaxLabelWidth(m_dc) + 1) / 2;
    m_margins.top = std::max(4, (h + 1) / 2);
    m_margins.left = std::max({m_leftAxis.GetVerticalBand(m_dc, m_tickLength), halfX, h});
    m_margins.bottom = std::max(m_xAxis.GetHorizontalBand(m_dc, m_tickLength), h);
    int right = halfX;
    if (m_graphPart && m_graphPart->param.HasRightAxis())
        right = std::max(m_rightAxis.GetVerticalBand(m_dc, m_tickLength), halfX);
    m_margins.right = std::max(right, h);
}

// Needs the final margins. A pane from 0 to 300 with margins of 40 and 20 gets a plot from 40 to
// 280. The left band reaches one pixel into the plot, to 41, and so takes in the column of the
// axis line. The bands overlap in the corners.
void CdwGraphPane::SetRect(const RECT& paneRect) {
    m_paneRect = paneRect;
    m_plotRect = RECT{paneRect.left + m_margins.left, paneRect.top + m_margins.top,
                      paneRect.right - m_margins.right, paneRect.bottom - m_margins.bottom};
    m_drawPlotRect = m_plotRect;
    m_leftBand = RECT{paneRect.left, paneRect.top, m_plotRect.left + 1, paneRect.bottom};
    m_xBand = RECT{paneRect.left, m_plotRect.bottom, paneRect.right, paneRect.bottom};
    m_rightBand = RECT{m_plotRect.right, paneRect.top, paneRect.right, paneRect.bottom};
}

void CdwGraphPane::PlaceAxes() {
    const RECT& p = m_plotRect;
    // The two vertical axes run from the plot's bottom to its top, so larger fractions lie higher
    // on screen although pixel numbers fall.
    m_leftAxis.Layout(m_dc, m_leftBand, p.bottom, p.top, p.left, m_tickLength);
    m_rightAxis.Layout(m_dc, m_rightBand, p.bottom, p.top, p.right, m_tickLength);
    m_xAxis.Layout(m_dc, m_xBand, p.left, p.right, p.bottom, m_tickLength);
    // The moves come after all three layouts, because each one looks up the zero of the other,
    // already placed axis.
    const ChartFormat format = m_graphPart ? m_graphPart->param.format : ChartFormat::OneAxis;
    if (ItemsFromZero(format))
        m_leftAxis.MoveToZeroOf(m_xAxis);
    if (ValuesFromZero(format))
        m_xAxis.MoveToZeroOf(m_leftAxis);
    // Read back since the axes may have moved; the right axis is not moved, so its band stands.
    m_leftBand = m_leftAxis.GetBand();
    m_xBand = m_xAxis.GetBand();
}

// --- drawing passes ---------------------------------------------------------------------------

void CdwGraphPane::DrawZone(const RECT* limit) {
    if (!m_graphPart || !m_graphPart->doc || !m_graphPart->doc->GetZoneFlag())
        return;
    // Starts as the whole plot and is narrowed per axis. An axis whose scale has no zone set
    // leaves its direction at full extent.
    RECT zone = m_plotRect;
    auto narrow = [](const CdwAxis& axis, const CdwScale& s, LONG& a, LONG& b) {
        const int p1 = axis.ValueToPixel(s.zoneMin, s.shownMin, s.shownMax);
        const int p2 = axis.ValueToPixel(s.zoneMax, s.shownMin, s.shownMax);
        if (p1 == kdwNoPixel || p2 == kdwNoPixel)
            return;
        // The smaller pixel is taken as the near side because y pixels fall as values rise. For a
        // plot from 40 to 240, zone ends at 140 and 90 give 90 to 140. An end without a pixel
        // leaves this direction as it was.
        a = std::max<LONG>(a, std::min(p1, p2));
        b = std::min<LONG>(b, std::max(p1, p2));
    };
    if (CdwChannel* x = GetXChannel(); x && x->GetScale().zoneSet)
        narrow(m_xAxis, x->GetScale(), zone.left, zone.right);
    if (CdwChannel* y = m_leftAxis.GetChannel(); y && y->GetScale().zoneSet)
        narrow(m_leftAxis, y->GetScale(), zone.top, zone.bottom);
    if (limit) {
        CRect clipped;
        if (!clipped.IntersectRect(zone, *limit))
            return;
        zone = clipped;
    }
    // A zone wholly outside the shown range ends up with its sides crossed and is not drawn.
    if (zone.right <= zone.left || zone.bottom <= zone.top)
        return;
    CDC* dc = m_dc->GetDC();
    const COLORREF bk = dc->GetBkColor();
    dc->FillSolidRect(&zone, m_dc->zoneColour);
    dc->SetBkColor(bk);
}

void CdwGraphPane::DrawGrid() {
    if (!m_graphPart || !m_graphPart->param.showGrid)
        return;
    CDC* dc = m_dc->GetDC();
    const bool right = m_graphPart->param.HasRightAxis();
    const int xLine = m_xAxis.GetPosition(), leftLine = m_leftAxis.GetPosition();
    // Without a right axis the left position is passed twice, so the grid calls need no special
    // case.
    const int rightLine = right ? m_rightAxis.GetPosition() : leftLine;
    CPen* old = dc->SelectObject(&m_dc->minorGridPen);
    m_leftAxis.DrawMinorGrid(m_dc, m_plotRect, xLine, xLine);
    m_xAxis.DrawMinorGrid(m_dc, m_plotRect, leftLine, rightLine);
    // The major lines go over the minor ones. The pen saved from the first selection is the one to
    // restore, so this call's result is not kept.
    dc->SelectObject(&m_dc->majorGridPen);
    m_leftAxis.DrawMajorGrid(m_dc, m_plotRect, xLine, xLine);
    m_xAxis.DrawMajorGrid(m_dc, m_plotRect, leftLine, rightLine);
    dc->SelectObject(old);
}

void CdwGraphPane::DrawAxes(const RECT* update) {
    CDC* dc = m_dc->GetDC();
    CPen* old = dc->SelectObject(&m_dc->axisPen);
    const bool right = m_graphPart && m_graphPart->param.HasRightAxis();
    const bool left = !update || PaneMeets(*update, m_leftAxis.GetBand());
    const bool x = !update || PaneMeets(*update, m_xAxis.GetBand());
    const bool r = right && (!update || PaneMeets(*update, m_rightAxis.GetBand()));
    // The lines come before the labels, so a label that touches another axis's line is drawn over
    // it. Without an update rectangle both steps run for each axis in use.
    if (left)
        m_leftAxis.DrawLine(m_dc);
    if (r)
        m_rightAxis.DrawLine(m_dc);
    if (x)
        m_xAxis.DrawLine(m_dc);
    if (left)
        m_leftAxis.DrawLabels(m_dc);
    if (r)
        m_rightAxis.DrawLabels(m_dc, &m_xAxis);
    if (x)
        m_xAxis.DrawLabels(m_dc);
    dc->SelectObject(old);
}

void CdwGraphPane::DrawAll() {
    if (!m_graphPart)
        return;
    CDC* dc = m_dc->GetDC();
    int saved = 0;
    if (IsStacked()) {
        saved = dc->SaveDC();
        dc->IntersectClipRect(&m_paneRect);
    }
    // The order matters: the zone is a solid fill that would cover whatever was drawn before it,
    // and the captions go last to lie over the traces.
    DrawZone(nullptr);
    DrawGrid();
    DrawAxes(nullptr);
    DrawTraces(m_plotRect, 0, kdwAllItems, false);
    DrawCaptions();
    // SaveDC returns 0 on failure, which here also stands for no clipping, so there is nothing to
    // restore in either case.
    if (saved)
        dc->RestoreDC(saved);
}

void CdwGraphPane::Paint(const RECT& update) {
    if (!m_graphPart)
        return;
    CDC* dc = m_dc->GetDC();
    int saved = 0;
    if (IsStacked()) {
        saved = dc->SaveDC();
        dc->IntersectClipRect(&m_paneRect);
    }
    DrawZone(&update);
    if (PaneMeets(update, m_plotRect))
        DrawGrid();
    DrawAxes(&update);
    // The update rectangle serves as the clip for the traces. The captions below are drawn without
    // such a test.
    if (PaneMeets(update, m_plotRect))
        DrawTraces(update, 0, kdwAllItems, true);
    DrawCaptions();
    if (saved)
        dc->RestoreDC(saved);
}

void CdwGraphPane::DrawItems(int first, int last) {
    if (!m_graphPart)
        return;
    CDC* dc = m_dc->GetDC();
    int saved = 0;
    if (IsStacked()) {
        saved = dc->SaveDC();
        dc->IntersectClipRect(&m_paneRect);
    }
    // Adds traces to the picture as it stands: zone, grid, axes and captions are not redrawn, so
    // the captions do not come back on top of new strokes.
    DrawTraces(m_plotRect, first, last, true);
    if (saved)
        dc->RestoreDC(saved);
}

// --- captions ---------------------------------------------------------------------------------

bool CdwGraphPane::PlaceCaption(const CdwCaption* caption, CaptionBox& out) const {
    // Reads the graph part without a check, so callers must have made sure of it. False means that
    // the caption is not a kind to draw or has no place in this pane.
    if (!IsCaptionKind(caption->GetKind()))
        return false;
    const CdwGraphParam& p = m_graphPart->param;
    CdwCaptionPlace place;
    if (!caption->PlaceInPane(PaneCount(), p.HasRightAxis(), m_index, m_leftAxis.GetChannel(),
                              m_rightAxis.GetChannel(), m_xAxis.GetChannel(), place))
        return false;
    out.anchor = POINT{AlongAxis(m_xAxis, place.anchorX), AlongAxis(m_leftAxis, place.anchorY)};
    const int left = AlongAxis(m_xAxis, place.cornerX), top = AlongAxis(m_leftAxis, place.cornerY);
    // The box grows downwards from its top while the left axis runs upwards, hence the absolute
    // length. A top at 50, a size of 0.25 and a length of 200 put the bottom at 100.
    out.box = RECT{left, top, CdwAxis::ClampPixel(left + place.sizeX * m_xAxis.GetLength()),
                   CdwAxis::ClampPixel(top + place.sizeY * m_leftAxis.GetAbsLength())};
    return true;
}

void CdwGraphPane::DrawCaptions() {
    if (!m_graphPart || !m_graphPart->doc)
        return;
    CDC* dc = m_dc->GetDC();
    const CdwCaption* placing = m_cursor ? m_cursor->GetPlacingCaption() : nullptr;
    for (CdwCaption* caption : m_graphPart->doc->GetCaptions()) {
        CaptionBox b;
        // The caption being placed with the cursor is left out here; the cursor's figure draws it.
        if (caption == placing || !PlaceCaption(caption, b))
            continue;
        const RECT& r = b.box;
        if (caption->HasPointer()) {
            const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            dc->MoveTo(b.anchor);
            // The pointer ends at the box corner on the anchor's side. For a box from 100 to 200,
            // an anchor at 50 leads to x = 100 and one at 180 to 199, the last column inside, as a
            // RECT's right and bottom are exclusive.
            dc->LineTo(b.anchor.x < cx ? r.left : r.right - 1, b.anchor.y < cy ? r.top : r.bottom - 1);
        }
        dc->Rectangle(&r);
        // A narrow box keeps what room it has for the text.
        SIZE device{r.right - r.left, r.bottom - r.top};
        dc->LPtoDP(&device);
        auto inset = [](LONG side) { return std::abs(side) <= 4 ? 0 : std::abs(side) <= 7 ? 1 : 2; };
        SIZE in{inset(device.cx), inset(device.cy)};
        dc->DPtoLP(&in);
        RECT text{r.left + in.cx, r.top + in.cy, r.right - in.cx, r.bottom - in.cy};
        const CxxTString words = caption->GetText();
        if (text.right > text.left && text.bottom > text.top && !words.empty()) {
            // The height goes into the drawing call and is then stored in the caption, so the next
            // drawing starts from it.
            int height = caption->GetFontHeight();
            m_dc->DrawTextInRect(dc, words, text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, 0, height, false);
            caption->SetFontHeight(height);
        }
    }
}

CdwCaption* CdwGraphPane::CaptionAt(POINT point) {
    if (!m_graphPart || !m_graphPart->doc)
        return nullptr;
    CdwCaption* nearest = nullptr;
    // Distances are compared squared, so 3 pixels become 9, and 10 lets a distance of exactly 9
    // through. Offsets of 2 and 2 give 8 and count; 3 and 1 give 10 and do not.
    long best = 10;
    for (CdwCaption* caption : m_graphPart->doc->GetCaptions()) {
        CaptionBox b;
        if (!PlaceCaption(caption, b))
            continue;
        // A box that holds the point wins at once, even over a nearer centre found earlier. Among
        // boxes that overlap, the first in the document's list is taken.
        if (CRect(b.box).PtInRect(point))
            return caption;
        const long dx = (b.box.left + b.box.right) / 2 - point.x,
                   dy = (b.box.top + b.box.bottom) / 2 - point.y;
        const long d = dx * dx + dy * dy;
        if (d <= 9 && d < best) {
            best = d;
            nearest = caption;
        }
    }
    return nearest;
}

// --- disturbed rectangles ---------------------------------------------------------------------

bool CdwGraphPane::GetChannelItemRect(CdwChannel* channel, int item, RECT& rect) {
    rect = RECT{};
    CdwChannel* xc = GetXChannel();
    if (!m_graphPart || !channel || !xc || !channel->IsShown() || channel == xc)
        return false;
    const double x = xc->GetValue(item), y = channel->GetValue(item);
    if (IsMissingOrNonFinite(x) || IsMissingOrNonFinite(y))
        return false;
    // Uses the painting order, the one DrawItems passes on, so the neighbours found here match the
    // strokes drawn.
    CdwOrder* order = TraceOrder(true);
    if (!order)
        return false;
    const CdwGraphParam& p = m_graphPart->param;
    const int t = std::clamp(p.pointSize, 0, 2);
    const CdwScale &xs = xc->GetScale(), &ys = channel->GetScale();
    const CdwPixelMap mx = m_xAxis.PixelMap(xs.shownMin, xs.shownMax);
    // The left axis serves for channels of the right axis too: both run between the same plot
    // edges, and each channel brings its own shown range.
    const CdwPixelMap my = m_leftAxis.PixelMap(ys.shownMin, ys.shownMax);
    const POINT pt{mx.MapValid(x), my.MapValid(y)};
    auto unite = [&](const RECT& r) {
        CRect u;
        // UnionRect ignores an empty rectangle, so the zeroed start does not stretch the result to
        // the origin.
        u.UnionRect(rect, r);
        rect = u;
    };
    // Taking the smaller and larger bound allows for reversed scales. It limits marks alone: a
    // line from a point outside the range can still cross the plot.
    const bool inside = x >= std::min(xs.shownMin, xs.shownMax) && x <= std::max(xs.shownMin, xs.shownMax) &&
                        y >= std::min(ys.shownMin, ys.shownMax) && y <= std::max(ys.shownMin, ys.shownMax);
    if ((!p.joinPoints || p.joinStyle != 0) && inside) {
        const SIZE m = m_dc->GetMarkMargin(t + 1);
        unite(RECT{pt.x - m.cx, pt.y - m.cy, pt.x + m.cx, pt.y + m.cy});
    }
    if (p.joinPoints) {
        const int w = m_dc->GetLineWidthMax(t + 1);
        const int pos = order->PositionOfItem(item);
        auto valid = [&](int position, POINT& out) {
            const int it = order->ItemAtPosition(position);
            if (it < 0)
                return false;
            const double vx = xc->GetValue(it), vy = channel->GetValue(it);
            if (IsMissingOrNonFinite(vx) || IsMissingOrNonFinite(vy))
                return false;
            out = POINT{mx.MapValid(vx), my.MapValid(vy)};
            return true;
        };
        if (pos >= 0 && p.lineFollow) {
            // A band over the plot's height between the nearest valid neighbours.
            int lo = pt.x, hi = pt.x;
            POINT q;
            // Looks up to four positions back and, below, four ahead, stopping at the first valid
            // item. With the item at x = 100, neighbours at 90 and 110 and w = 3, the band runs
            // from 87 to 113.
            for (int d = 1; d <= 4; ++d)
                if (valid(pos - d, q)) {
                    lo = std::min<int>(lo, q.x), hi = std::max<int>(hi, q.x);
                    break;
                }
            for (int d = 1; d <= 4; ++d)
                if (valid(pos + d, q)) {
                    lo = std::min<int>(lo, q.x), hi = std::max<int>(hi, q.x);
                    break;
                }
            unite(RECT{lo - w, m_plotRect.top - w, hi + w, m_plotRect.bottom + w});
        } else if (pos >= 0) {
            // Straight segments involve the direct neighbours alone, and a missing one adds
            // nothing. The margin w also keeps a level segment from giving an empty rectangle:
            // (100, 50) to (120, 50) with w = 2 covers 98 to 122 by 48 to 52.
            for (int n : {pos - 1, pos + 1}) {
                POINT q;
                if (!valid(n, q))
                    continue;
                unite(RECT{std::min(pt.x, q.x) - w, std::min(pt.y, q.y) - w, std::max(pt.x, q.x) + w,
                           std::max(pt.y, q.y) + w});
            }
        }
    }
    // Empty when the item has neither a mark in range nor a segment to a valid neighbour.
    return !CRect(rect).IsRectEmpty();
}

bool CdwGraphPane::GetItemRect(int item, RECT& rect) {
    rect = RECT{};
    // Channels that draw nothing for this item are skipped, so false means that no drawn channel
    // is disturbed.
    for (CdwChannel* c : DrawnChannels()) {
        RECT r;
        if (!GetChannelItemRect(c, item, r))
            continue;
        CRect u;
        u.UnionRect(rect, r);
        rect = u;
    }
    return !CRect(rect).IsRectEmpty();
}
