// The figure each analysis tool draws over a pane's traces. Every element is drawn with the
// XOR pen on screen, so drawing the same figure twice leaves the picture as it was: hence
// the care below never to stroke a pixel twice within one element, and never over an axis
// line, which a second stroke would not give back.
#include "framework/graph/CaaToolMode.h"
#include "views/graph/CdwGraphPane.h"

#include "views/common/CdwDC.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

constexpr int kNo = kdwNoPixel;

int OverlayAlongAxis(const CdwAxis& axis, double fraction) {
    return CdwAxis::ClampPixel(axis.GetStart() + fraction * axis.GetLength());
}

} // namespace

// What one pass of a figure needs, worked out once.
struct CdwGraphPane::Figure {
    CdwGraphPane& pane;
    CdwDC& dc;
    CDC* cdc;
    CdwChannel* x = nullptr;
    CdwChannel* overlay = nullptr;
    CdwChannel* data = nullptr;
    bool dataVisible = false;
    int yTop = 0, yBottom = 0; // the left axis's extent, top < bottom
    int xLeft = 0, xRight = 0; // the x axis's extent
    int xAxisLine = kNo;       // the row of the x axis's line
    int yAxisLine1 = kNo, yAxisLine2 = kNo;
    SIZE head{};

    Figure(CdwGraphPane& p, CdwDC& d) : pane(p), dc(d), cdc(d.GetDC()) {}

    int X(int item) const {
        if (!x || item < 0)
            return kNo;
        const double v = x->GetValue(item);
        if (IsMissingOrNonFinite(v))
            return kNo;
        const CdwScale& s = x->GetScale();
        return pane.m_xAxis.ValueToPixelIn(v, s.shownMin, s.shownMax);
    }
    int XOf(double v) const {
        if (!x || IsMissingOrNonFinite(v))
            return kNo;
        const CdwScale& s = x->GetScale();
        return pane.m_xAxis.ValueToPixelIn(v, s.shownMin, s.shownMax);
    }
    int Y(double v) const { return YOn(overlay, v); }
    int YOn(CdwChannel* channel, double v) const {
        if (!channel || IsMissingOrNonFinite(v))
            return kNo;
        const CdwScale& s = channel->GetScale();
        return pane.m_leftAxis.ValueToPixelIn(v, s.shownMin, s.shownMax);
    }
    double DataValue(int item) const { return data && item >= 0 ? data->GetValue(item) : kMissingValue; }

    // --- elements ---
    // The pixels a stroke covers leave out the axis lines it crosses: a second XOR pass
    // would give them back, but the figure must not show holes in the axes meanwhile.
    // While a move is worked out the strokes are collected, not drawn; an element that
    // cannot be collected makes the move draw the two figures whole.
    bool Collecting() const { return pane.m_collect != nullptr; }
    bool Refuse() const {
        if (pane.m_collect)
            pane.m_collectFailed = true;
        return pane.m_collect != nullptr;
    }
    void VSeg(int px, int y1, int y2) const {
        if (px == kNo || y1 == kNo || y2 == kNo || y1 == y2)
            return;
        if (Collecting()) {
            pane.m_collect->push_back(OverlayStroke{0, px, y1, y2});
            return;
        }
        if (px == yAxisLine1 || px == yAxisLine2) {
            dc.DrawVLineOutsideAxes(px, y1, y2, yAxisLine1, yAxisLine2, yTop, yBottom + 1);
            return;
        }
        // Pixels first ... last, the end left out as GDI does.
        const int first = y1 < y2 ? y1 : y2 + 1;
        const int last = y1 < y2 ? y2 - 1 : y1;
        const bool crosses = px >= xLeft && px <= xRight && xAxisLine >= first && xAxisLine <= last;
        auto span = [&](int a, int b) {
            if (a > b)
                return;
            cdc->MoveTo(px, a);
            cdc->LineTo(px, b + 1);
        };
        if (crosses) {
            span(first, xAxisLine - 1);
            span(xAxisLine + 1, last);
        } else {
            span(first, last);
        }
    }
    void VLine(int px) const { VSeg(px, yTop, yBottom + 1); }
    // Pixels x1 ... x2 of a row.
    void HSeg(int x1, int x2, int py) const {
        if (x1 == kNo || x2 == kNo || py == kNo || py == xAxisLine)
            return;
        if (x1 > x2)
            std::swap(x1, x2);
        if (Collecting()) {
            pane.m_collect->push_back(OverlayStroke{1, x1, x2, py});
            return;
        }
        int from = x1;
        const bool onAxes = py >= yTop && py <= yBottom;
        for (int cut : {std::min(yAxisLine1, yAxisLine2), std::max(yAxisLine1, yAxisLine2)}) {
            if (!onAxes || cut < from || cut > x2)
                continue;
            if (cut > from) {
                cdc->MoveTo(from, py);
                cdc->LineTo(cut, py);
            }
            from = cut + 1;
        }
        if (from <= x2) {
            cdc->MoveTo(from, py);
            cdc->LineTo(x2 + 1, py);
        }
    }
    void HLine(int py) const { HSeg(xLeft, xRight, py); }
    void ArrowH(int x1, int x2, int py) const {
        if (Refuse())
            return;
        if (x1 == kNo || x2 == kNo || py == kNo)
            return;
        dc.DrawArrowH(x1, x2, py, py != xAxisLine, head);
    }
    void DArrowH(int x1, int x2, int py) const {
        if (Refuse())
            return;
        if (x1 == kNo || x2 == kNo || py == kNo)
            return;
        dc.DrawDoubleArrowH(x1, x2, py, py != xAxisLine, head);
    }
    void ArrowV(int y1, int y2, int px) const {
        if (Refuse())
            return;
        if (y1 == kNo || y2 == kNo || px == kNo)
            return;
        // The shaft stays off the y axis lines; the head is drawn either way.
        if (px == yAxisLine1 || px == yAxisLine2)
            dc.DrawArrowV(y1, y2, px, false, head);
        else
            dc.DrawArrowV(y1, y2, px, true, head);
    }
    int Clamp(int py) const { return py == kNo ? kNo : std::clamp(py, yTop, yBottom); }
    // The zero line as an arrow's base: one pixel off the x axis's line when it is that line.
    int Base(int towards) const {
        const int z = Clamp(Y(0.0));
        if (z == kNo || towards == kNo || z != xAxisLine || towards == z)
            return z;
        return towards < z ? z - 1 : z + 1;
    }
    void ZArrow(int px, int py) const { ArrowV(Base(Clamp(py)), Clamp(py), px); }
    void ThickArrow(int px, int py) const {
        const int z = Base(Clamp(py));
        if (px == kNo || py == kNo || z == kNo)
            return;
        if (Refuse())
            return;
        dc.DrawThickArrowV(1, z, Clamp(py), px, yAxisLine1, yAxisLine2, yTop, yBottom + 1, head);
    }
    void ThickArrowPlus(int px, int py) const {
        ThickArrow(px, py);
        const int z = Base(Clamp(py));
        const int tip = Clamp(py);
        if (px == kNo || z == kNo || tip == kNo)
            return;
        const int low = std::min(z, tip), high = std::max(z, tip);
        VSeg(px, yTop, low);
        VSeg(px, high + 1, yBottom + 1);
    }
    void ThickLine(int x1, int y1, int x2, int y2, int k) const {
        if (Refuse())
            return;
        if (x1 == kNo || y1 == kNo || x2 == kNo || y2 == kNo)
            return;
        dc.DrawThickLine(x1, y1, x2, y2, k);
    }
};

void CdwGraphPane::SetupFigure(Figure& f) const {
    f.yTop = std::min(m_leftAxis.GetStart(), m_leftAxis.GetEnd());
    f.yBottom = std::max(m_leftAxis.GetStart(), m_leftAxis.GetEnd());
    f.xLeft = std::min(m_xAxis.GetStart(), m_xAxis.GetEnd());
    f.xRight = std::max(m_xAxis.GetStart(), m_xAxis.GetEnd());
    f.xAxisLine = m_xAxis.GetPosition();
    f.yAxisLine1 = m_leftAxis.GetPosition();
    // The right edge carries a line whether or not a right axis is shown.
    f.yAxisLine2 = m_rightAxis.GetPosition();
    const SIZE step = m_dc->GetWidth(5);
    f.head = SIZE{std::max<LONG>(step.cx, 2), std::max<LONG>(step.cy / 2, 1)};
}

bool CdwGraphPane::TakesPart() const {
    if (!m_graphPart)
        return false;
    const CdwGraphParam& p = m_graphPart->param;
    if (p.LayoutCode() == 0)
        return true;
    auto shownY = [&](int pane) {
        const CdwChannel* left = p.LeftChannel(pane);
        const CdwChannel* right = p.HasRightAxis() ? p.RightChannel(pane) : nullptr;
        return (left && left->IsShown()) || (right && right->IsShown());
    };
    if (shownY(m_index))
        return true;
    if (m_index != 0)
        return false;
    for (int i = 1; i < p.PaneCount(); ++i)
        if (shownY(i))
            return false;
    return true;
}

// The channel a figure reads in this pane, chosen from a starting channel.
CdwChannel* CdwGraphPane::PaneChannelFor(CdwChannel* start) const {
    const CdwGraphParam& p = m_graphPart->param;
    if (p.LayoutCode() == 0)
        return start;
    CdwChannel* left = p.LeftChannel(m_index);
    CdwChannel* right = p.HasRightAxis() ? p.RightChannel(m_index) : nullptr;
    const bool leftShown = left && left->IsShown();
    const bool rightShown = right && right->IsShown();
    if (right && ((start == right && (rightShown || !leftShown)) || (rightShown && !leftShown)))
        return right;
    return left;
}

void CdwGraphPane::DrawOverlay(const CdwCursorPos& pos, bool whole) {
    if (!m_graphPart || !m_cursor || !m_dc || !m_dc->GetDC() || !TakesPart())
        return;
    const CdwGraphParam& p = m_graphPart->param;
    const int layout = p.LayoutCode();
    CdwChannel* own = m_cursor->GetOwnChannel();
    CdwChannel* reference = m_cursor->GetReferenceChannel();

    Figure f(*this, *m_dc);
    f.x = m_xAxis.GetChannel();
    f.overlay = layout == 0 ? reference : PaneChannelFor(own ? own : reference);
    f.data = own ? PaneChannelFor(own) : nullptr;
    f.dataVisible = own && (layout == 0 || (f.data && f.data->IsShown()));
    if (!f.overlay || !f.x)
        return;
    SetupFigure(f);

    const int mode = m_cursor->GetToolMode();
    // Only the hatch and the staircase are made of strokes a move can compare.
    if (m_collect && !(f.dataVisible && (mode == kToolArea || mode == kToolArea2 || mode == kToolSteps ||
                                         mode == kToolSteps2))) {
        m_collectFailed = true;
        return;
    }
    const int a = f.X(pos.secondItem);
    const int b = f.X(pos.firstItem);
    const double firstY = f.dataVisible && layout != 0 ? f.DataValue(pos.firstItem) : pos.y;
    const int yF = f.Y(firstY);
    const bool differ = a != b;
    const int thick = p.pointSize + 2;
    const bool inPosPane = pos.pane < 0 || pos.pane == m_index;
    auto plainTwoEnds = [&](bool doubleArrow, int arrowY) {
        if (differ)
            f.VLine(a);
        f.VLine(b);
        if (doubleArrow)
            f.DArrowH(a, b, arrowY);
        else
            f.ArrowH(a, b, arrowY);
    };

    switch (mode) {
    case kToolCursor:
    case kToolEnd:
    case kToolReadings: {
        f.VLine(b);
        const CdwScale& s = f.overlay->GetScale();
        const double lo = std::min(s.shownMin, s.shownMax), hi = std::max(s.shownMin, s.shownMax);
        if (!IsMissingOrNonFinite(firstY) && firstY >= lo && firstY <= hi)
            f.HLine(yF);
        break;
    }
    case kToolGradient:
        DrawGradient(f, pos, b, yF);
        break;
    case kToolZoom:
    case kToolZone: {
        if (!inPosPane)
            break;
        const int yPlace = f.Y(pos.placingY);
        if (!pos.secondCorner) {
            f.VLine(b);
            f.HLine(yPlace);
        } else {
            const int y2 = f.Y(pos.secondY);
            if (a == kNo || b == kNo || yPlace == kNo || y2 == kNo)
                break;
            // The outline as four strokes that share no pixel.
            const int left = std::min(a, b), right = std::max(a, b);
            const int top = std::min(yPlace, y2), bottom = std::max(yPlace, y2);
            f.HSeg(left, right, top);
            if (bottom != top)
                f.HSeg(left, right, bottom);
            if (bottom - top > 1) {
                f.VSeg(left, top + 1, bottom);
                if (right != left)
                    f.VSeg(right, top + 1, bottom);
            }
        }
        break;
    }
    case kToolXReading:
        f.VLine(f.XOf(pos.x));
        break;
    case kToolXYReading:
        f.VLine(f.XOf(pos.x));
        f.HLine(f.Y(pos.placingY));
        break;
    case kToolFree:
        if (inPosPane)
            DrawPlacingCaption(f, pos);
        break;
    case kToolVariable:
        DrawVariableStep(f, pos);
        break;
    case kToolInterval:
    case kToolReadings2:
        plainTwoEnds(false, yF);
        break;
    case kToolRatio:
    case kToolRatio2:
        if (f.dataVisible) {
            if (differ)
                f.ThickArrow(a, f.Y(f.DataValue(pos.secondItem)));
            f.ThickArrowPlus(b, yF);
            if (mode == kToolRatio2)
                f.ArrowH(a, b, f.Y(pos.placingY));
        } else {
            plainTwoEnds(false, yF);
        }
        break;
    case kToolArea:
    case kToolArea2:
        if (f.dataVisible)
            DrawHatch(f, pos, whole);
        else
            plainTwoEnds(true, yF);
        break;
    case kToolChange:
    case kToolChange2:
        if (f.dataVisible) {
            f.ArrowV(f.Y(f.DataValue(pos.secondItem)), yF, a);
            f.VLine(b);
            if (mode == kToolChange)
                f.HSeg(a, b, yF);
            else
                f.ArrowH(a, b, yF);
        } else {
            plainTwoEnds(false, yF);
        }
        break;
    case kToolRate:
    case kToolRate2:
        if (f.dataVisible) {
            f.VLine(a);
            if (differ) {
                f.ThickLine(a, f.Y(f.DataValue(pos.secondItem)), b, yF, thick);
                f.VLine(b);
            }
            if (mode == kToolRate2)
                f.ArrowH(a, b, f.Y(pos.placingY));
        } else {
            plainTwoEnds(false, yF);
        }
        break;
    case kToolAverage:
    case kToolAverage2:
        if (f.dataVisible) {
            CdwOrder* order = f.x->GetOrder();
            const int p1 = order ? order->PositionOfItem(pos.secondItem) : -1;
            const int p2 = order ? order->PositionOfItem(pos.firstItem) : -1;
            const int m = f.Y(m_cursor->GetAverageBetween(f.data, f.x, p1, p2));
            if (differ) {
                f.ZArrow(a, m);
                f.HSeg(a, b, m);
            }
            f.ZArrow(b, m);
            if (mode == kToolAverage2)
                f.ArrowH(a, b, f.Y(pos.placingY));
        } else {
            plainTwoEnds(false, yF);
        }
        break;
    case kToolDifference:
    case kToolDifference2: {
        if (!pos.referenceValid)
            break;
        const int r = f.Y(pos.secondY);
        const int d = f.Y(pos.y);
        f.ArrowV(r, d, a);
        if (differ) {
            f.VLine(b);
            if (mode == kToolDifference2)
                f.ArrowH(a, b, d);
            else
                f.HSeg(a, b, d);
        }
        break;
    }
    case kToolSteps:
    case kToolSteps2:
        if (f.dataVisible)
            DrawStaircase(f, pos, whole);
        else
            plainTwoEnds(true, f.Y(pos.y));
        break;
    default:
        break;
    }
}

void CdwGraphPane::DrawGradient(const Figure& f, const CdwCursorPos& pos, int b, int yF) {
    const int item = pos.firstItem;
    CdwOrder* order = f.x->GetOrder();
    const int position = order ? order->PositionOfItem(item) : -1;
    int x1 = kNo, x2 = kNo;
    if (m_cursor->IsItemBased(f.x)) {
        if (order && position >= 0) {
            const int n = m_cursor->GetGradientHalfWidth();
            const int last = order->GetSize() - 1;
            x1 = f.X(order->ItemAtPosition(std::clamp(position - n, 0, last)));
            x2 = f.X(order->ItemAtPosition(std::clamp(position + n, 0, last)));
        }
    } else {
        const double xv = item >= 0 ? f.x->GetValue(item) : kMissingValue;
        const double s = m_cursor->GetSnapDistance(f.x);
        if (!IsMissingOrNonFinite(xv)) {
            x1 = f.XOf(xv - s / 2);
            x2 = f.XOf(xv + s / 2);
        }
    }
    // The tangent touches the curve at the item: its middle is the data's value there, also
    // when the cursor's own height is the mouse's (an unlocked cursor in one pane), or it
    // would hang in the air or, as the values rarely match, not be drawn at all.
    const int yT = f.dataVisible ? f.Y(f.DataValue(item)) : kNo;
    if (yT != kNo && b != kNo && position >= 0) {
        const double g = m_cursor->GetGradientAt(f.data, f.x, position);
        const CdwScale& ys = f.overlay->GetScale();
        const CdwScale& xs = f.x->GetScale();
        const double py = m_leftAxis.GetLength() / (ys.shownMax - ys.shownMin);
        const double ux = (xs.shownMax - xs.shownMin) / m_xAxis.GetLength();
        const double c = std::sqrt(std::pow(g * ux * py, 2) + 1);
        // Both halves are cut to pixels only at the end: cutting the run first would leave a
        // steep tangent with no run and so no rise at all.
        const double run = 0.048 * (m_xAxis.GetAbsLength() + m_leftAxis.GetAbsLength()) / c;
        const double v = std::trunc(run);
        const double e = std::trunc(g * py * ux * run);
        // A slope the data cannot give (an infinity, a mark) draws no tangent.
        if (!IsMissingOrNonFinite(g) && std::isfinite(v) && std::isfinite(e))
            f.ThickLine(b - static_cast<int>(v), yT - static_cast<int>(e), b + static_cast<int>(v),
                        yT + static_cast<int>(e), m_graphPart->param.pointSize + 2);
    }
    f.VLine(b);
    if (!f.dataVisible)
        f.HLine(yF);
    if (yF != kNo && x1 != kNo && x2 != kNo) {
        if (yF != f.yBottom)
            f.HSeg(x1, x2, f.yBottom);
        if (yF != f.yTop)
            f.HSeg(x1, x2, f.yTop);
    }
}

void CdwGraphPane::DrawPlacingCaption(const Figure& f, const CdwCursorPos& pos) {
    const CdwCaption* caption = m_cursor->GetPlacingCaption();
    if (!caption || caption->GetKind() != CjeSOBKind::GraphCaption)
        return;
    CDC* dc = f.cdc;
    const POINT anchor{OverlayAlongAxis(m_xAxis, pos.caption[0]),
                       OverlayAlongAxis(m_leftAxis, pos.caption[1])};
    int left = OverlayAlongAxis(m_xAxis, pos.caption[2]), right = OverlayAlongAxis(m_xAxis, pos.caption[4]);
    int top = OverlayAlongAxis(m_leftAxis, pos.caption[3]),
        bottom = OverlayAlongAxis(m_leftAxis, pos.caption[5]);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 2 || bottom - top < 2)
        return;
    if (caption->HasPointer()) {
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        dc->MoveTo(anchor);
        dc->LineTo(anchor.x < cx ? left : right - 1, anchor.y < cy ? top : bottom - 1);
    }
    // The outline as four strokes that share no corner pixel.
    dc->MoveTo(left, top);
    dc->LineTo(right, top);
    dc->MoveTo(right - 1, top + 1);
    dc->LineTo(right - 1, bottom);
    dc->MoveTo(right - 2, bottom - 1);
    dc->LineTo(left - 1, bottom - 1);
    dc->MoveTo(left, bottom - 2);
    dc->LineTo(left, top);
    const CxxTString text = caption->GetText();
    const RECT inside{left + 2, top + 2, right - 2, bottom - 2};
    if (!text.empty() && inside.right > inside.left && inside.bottom > inside.top) {
        int height = 0;
        m_dc->DrawTextInRect(dc, text, inside, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, 0, height, true);
        const_cast<CdwCaption*>(caption)->SetFontHeight(height);
    }
}

void CdwGraphPane::DrawVariableStep(const Figure& f, const CdwCursorPos& pos) {
    CdwChannel* variable = m_cursor->GetVariableChannel();
    if (!variable || pos.firstItem < 0)
        return;
    const CdwGraphParam& p = m_graphPart->param;
    if (p.LayoutCode() != 0 && variable != p.LeftChannel(m_index) &&
        !(p.HasRightAxis() && variable == p.RightChannel(m_index)))
        return;
    CdwChannel* read = pos.readChannel ? pos.readChannel : m_cursor->GetReferenceChannel();
    double carried = pos.y;
    if (read && read != variable && !IsMissingOrNonFinite(pos.y)) {
        const CdwScale& from = read->GetScale();
        const CdwScale& to = variable->GetScale();
        if (from.shownMax != from.shownMin)
            carried = to.shownMin +
                      (pos.y - from.shownMin) * (to.shownMax - to.shownMin) / (from.shownMax - from.shownMin);
    }
    if (!pos.ctrl && pos.stepCount > 0 && pos.secondItem >= 0 && pos.secondItem != pos.firstItem) {
        const int a = f.X(pos.secondItem), b = f.X(pos.firstItem);
        const int ya = f.YOn(variable, variable->GetValue(pos.secondItem));
        const int yb = f.YOn(variable, carried);
        if (a != kNo && b != kNo && ya != kNo && yb != kNo) {
            f.cdc->MoveTo(a, ya);
            f.cdc->LineTo(b, yb);
        }
    }
}

// The hatch lines of the area tool between two order positions, every line once.
std::vector<int> CdwGraphPane::HatchPositions(const Figure& f, int p1, int p2) const {
    std::vector<int> out;
    CdwOrder* order = f.x->GetOrder();
    if (!order || p1 < 0 || p2 < 0)
        return out;
    const int lo = std::min(p1, p2), hi = std::max(p1, p2);
    // The order positions inside the x scale's shown range, for the spacing.
    const CdwScale& xs = f.x->GetScale();
    const double xmin = std::min(xs.shownMin, xs.shownMax), xmax = std::max(xs.shownMin, xs.shownMax);
    int first = -1, last = -1;
    for (int q = 0; q < order->GetSize(); ++q) {
        const double v = f.x->GetValue(order->ItemAtPosition(q));
        if (!IsMissingOrNonFinite(v) && v >= xmin && v <= xmax) {
            if (first < 0)
                first = q;
            last = q;
        }
    }
    const bool every = first == last || (last > first && m_xAxis.GetAbsLength() / (last - first) > 2);
    out.push_back(lo);
    int lastX = f.X(order->ItemAtPosition(lo));
    const int farX = f.X(order->ItemAtPosition(hi));
    for (int q = lo + 1; q < hi; ++q) {
        const int item = order->ItemAtPosition(q);
        if (IsMissingOrNonFinite(f.DataValue(item)))
            continue;
        const int px = f.X(item);
        if (px == kNo || px == farX)
            continue;
        if (!every && lastX != kNo && std::abs(px - lastX) < 4)
            continue;
        out.push_back(q);
        lastX = px;
    }
    if (hi != lo)
        out.push_back(hi);
    return out;
}

void CdwGraphPane::DrawHatch(const Figure& f, const CdwCursorPos& pos, bool) {
    CdwOrder* order = f.x->GetOrder();
    if (!order)
        return;
    const int z = f.Y(0.0);
    std::vector<int> drawnX;
    for (int q :
         HatchPositions(f, order->PositionOfItem(pos.secondItem), order->PositionOfItem(pos.firstItem))) {
        const int item = order->ItemAtPosition(q);
        const int px = f.X(item);
        // One stroke per column: two on one column would cancel.
        if (px == kNo || std::find(drawnX.begin(), drawnX.end(), px) != drawnX.end())
            continue;
        drawnX.push_back(px);
        f.VSeg(px, z, f.Y(f.DataValue(item)));
    }
}

void CdwGraphPane::DrawStaircase(const Figure& f, const CdwCursorPos& pos, bool whole) {
    CdwOrder* order = f.x->GetOrder();
    if (!order)
        return;
    int p1 = order->PositionOfItem(pos.secondItem), p2 = order->PositionOfItem(pos.firstItem);
    if (p1 < 0 || p2 < 0)
        return;
    if (p1 > p2)
        std::swap(p1, p2);
    const int d = std::max(1, m_cursor->GetStepsDistance());
    const int z = f.Y(0.0);
    int lastPos = p1;
    int oldX = f.X(order->ItemAtPosition(p1));
    int oldY = f.Y(f.DataValue(order->ItemAtPosition(p1)));
    if (oldX == kNo || oldY == kNo)
        return;
    // Vertical strokes are collected per column and drawn once each, so that two strokes
    // on one column never meet.
    struct Stroke {
        int x, y1, y2;
    };
    std::vector<Stroke> verticals;
    auto vertical = [&](int px, int from, int to) {
        if (from == to)
            return;
        if (!verticals.empty() && verticals.back().x == px && verticals.back().y2 == from) {
            verticals.back().y2 = to;
            return;
        }
        verticals.push_back(Stroke{px, from, to});
    };
    if (whole)
        vertical(oldX, z, oldY);
    for (int q = p1 + 1; q <= p2; ++q) {
        const int item = order->ItemAtPosition(q);
        const double v = f.DataValue(item);
        if (IsMissingOrNonFinite(v) || q - lastPos < d)
            continue;
        const int nx = f.X(item), ny = f.Y(v);
        if (nx == kNo || ny == kNo)
            continue;
        if (ny < oldY) { // rises on screen
            f.HSeg(oldX, nx - 1, oldY);
            vertical(nx, oldY, ny);
        } else if (ny > oldY) {
            vertical(oldX, oldY, ny);
            f.HSeg(oldX + 1, nx, ny);
        } else {
            f.HSeg(oldX + 1, nx, ny);
        }
        oldX = nx;
        oldY = ny;
        lastPos = q;
    }
    for (const Stroke& s : verticals)
        f.VSeg(s.x, s.y1, s.y2);
}

// --- passes ----------------------------------------------------------------------------------

template <class Fn>
void CdwGraphPane::OverlayClipped(Fn draw) {
    CDC* dc = m_dc->GetDC();
    const int saved = dc->SaveDC();
    if (IsStacked())
        dc->IntersectClipRect(&m_paneRect);
    // An end outside the shown x range (after a zoom, or a range wider than the view) has its
    // pixel beyond the axes, where a line would stand over the axis numbers. Only the caption
    // being placed may reach out of the plot: its box may lie anywhere in the window.
    if (!m_cursor || m_cursor->GetToolMode() != kToolFree) {
        const int top = std::min(m_leftAxis.GetStart(), m_leftAxis.GetEnd());
        const int bottom = std::max(m_leftAxis.GetStart(), m_leftAxis.GetEnd());
        const int left = std::min(m_xAxis.GetStart(), m_xAxis.GetEnd());
        const int right = std::max(m_xAxis.GetStart(), m_xAxis.GetEnd());
        dc->IntersectClipRect(left, top, right + 1, bottom + 1);
    }
    // Slanted strokes (tangents, thick lines, arrow heads) may cross an axis line too: on
    // screen the axis lines are kept out of the inverting figure's reach altogether. On paper
    // and in pictures the figure is black over black axis lines, which changes nothing, and
    // some readers of pictures take an excluded rectangle for the clip itself.
    if (!m_dc->DrawsFigurePlainly()) {
        const int yTop = std::min(m_leftAxis.GetStart(), m_leftAxis.GetEnd());
        const int yBottom = std::max(m_leftAxis.GetStart(), m_leftAxis.GetEnd());
        const int xLeft = std::min(m_xAxis.GetStart(), m_xAxis.GetEnd());
        const int xRight = std::max(m_xAxis.GetStart(), m_xAxis.GetEnd());
        for (int x : {m_leftAxis.GetPosition(), m_rightAxis.GetPosition()})
            dc->ExcludeClipRect(x, yTop, x + 1, yBottom + 1);
        dc->ExcludeClipRect(xLeft, m_xAxis.GetPosition(), xRight + 1, m_xAxis.GetPosition() + 1);
    }
    m_dc->XorOn();
    draw();
    m_dc->XorOff();
    if (saved)
        dc->RestoreDC(saved);
}

void CdwGraphPane::OverlayPass(const CdwCursorPos& pos) {
    OverlayClipped([&] { DrawOverlay(pos, true); });
}

bool CdwGraphPane::CollectStrokes(const CdwCursorPos& pos, std::vector<OverlayStroke>& out) {
    out.clear();
    m_collect = &out;
    m_collectFailed = false;
    DrawOverlay(pos, true);
    m_collect = nullptr;
    return !m_collectFailed;
}

// The hatch and the staircase move by their difference: strokes both figures share would
// be drawn twice and cancel, so only the others are drawn. The screen ends as erasing the
// old figure and drawing the new one leaves it, without the flicker.
bool CdwGraphPane::MoveByDifference(const CdwCursorPos& from, const CdwCursorPos& to) {
    std::vector<OverlayStroke> before, after;
    if (!CollectStrokes(from, before) || !CollectStrokes(to, after))
        return false;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<OverlayStroke> changed;
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(changed));
    m_lastMoveStrokes = static_cast<int>(changed.size());
    Figure f(*this, *m_dc);
    SetupFigure(f);
    OverlayClipped([&] {
        for (const OverlayStroke& s : changed) {
            if (s.kind == 0)
                f.VSeg(s.a, s.b, s.c);
            else
                f.HSeg(s.a, s.b, s.c);
        }
    });
    return true;
}

void CdwGraphPane::ShowOverlay() {
    if (!m_cursor)
        return;
    OverlayPass(m_cursor->GetPosition());
    m_overlayShown = true;
    m_overlayPos = m_cursor->GetPosition();
}

void CdwGraphPane::HideOverlay() {
    if (m_overlayShown)
        OverlayPass(m_overlayPos);
    m_overlayShown = false;
}

void CdwGraphPane::MoveOverlay(const CdwCursorPos&, const CdwCursorPos& to) {
    m_lastMoveStrokes = -1;
    // The figure on screen is the one drawn last, whatever the cursor says it was.
    if (!(m_overlayShown && MoveByDifference(m_overlayPos, to))) {
        if (m_overlayShown)
            OverlayPass(m_overlayPos);
        OverlayPass(to);
    }
    m_overlayShown = true;
    m_overlayPos = to;
}

void CdwGraphPane::RedrawOverlay() {
    if (m_overlayShown)
        OverlayPass(m_overlayPos);
}

void CdwGraphPane::DrawOverlayForPrint() {
    if (m_cursor && m_cursor->IsShown())
        OverlayPass(m_cursor->GetPosition());
}
