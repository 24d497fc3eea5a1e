// The Model window's mapping and geometry: the zoom's axes, the rectangles between the two
// spaces, fitting and tiling for print, and the lines between boxes with their heads.
#include "views/window/CvModel.h"

#include "views/window/CvModelShared.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Division rounding toward minus infinity, where C++ rounds toward zero: -7 / 2 gives -3 with a
// remainder, the signs differ, so the result becomes -4. Coordinates left of or above the origin
// then round the same way as the others. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Rounds up by negating twice around FloorDiv: 7 / 2 becomes -FloorDiv(-7, 2) = 4.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Saturates at the 32-bit limits instead of wrapping, so a huge coordinate keeps its sign.
LONG ToLong(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The ends of one axis: the first box's and the second box's coordinate and whether the
// boxes lie apart on it.
void AxisEnds(LONG fLow, LONG fHigh, LONG sLow, LONG sHigh, LONG& from, LONG& to, bool& apart) {
    apart = true;
    // Touching edges count as apart; the facing edges are then the ends, so 0..10 and 20..30 give
    // 10 and 20.
    if (fHigh <= sLow) {
        from = fHigh;
        to = sLow;
    } else if (fLow >= sHigh) {
        from = fLow;
        to = sHigh;
    } else {
        apart = false;
        // Overlapping boxes take both high edges or both low ones. With 5..20 against 0..10 the
        // ends are 20 and 10; with the boxes swapped they are 0 and 5, so the result depends on
        // which box is first.
        if (fLow >= sLow && sHigh < fHigh) {
            from = fHigh;
            to = sHigh;
        } else {
            from = fLow;
            to = sLow;
        }
    }
}

} // namespace

// One term of the ratio is held at 4096 and the other is at most about that, which keeps rounding
// errors small at any zoom. The enlarging branch uses 393216, which is 4096 times 96, so s = 192
// gives a window of 2048 and doubles the model.
CvModelAxis CvModelAxisOf(int pixelsPerInch, double zoom) {
    const double s = pixelsPerInch * CvModelClampZoom(zoom);
    CvModelAxis axis;
    if (s < cvmodel::kModelDpi) {
        axis.window = 4096;
        axis.viewport = static_cast<int>(std::lround(s * 4096 / cvmodel::kModelDpi));
    } else {
        axis.viewport = 4096;
        axis.window = static_cast<int>(std::lround(393216 / s));
    }
    // The mapping functions divide by both terms, so neither may round down to zero.
    axis.window = std::max(axis.window, 1);
    axis.viewport = std::max(axis.viewport, 1);
    return axis;
}

// Rounds outward, left and top down, right and bottom up, so the device rectangle covers the
// logical one. At half size 3..5 becomes 1..3. The products are formed in 64 bits before the
// division.
RECT CvModelToDevice(const RECT& r, const CvModelAxis& x, const CvModelAxis& y) {
    return RECT{ToLong(FloorDiv(std::int64_t{r.left} * x.viewport, x.window)),
                ToLong(FloorDiv(std::int64_t{r.top} * y.viewport, y.window)),
                ToLong(CeilDiv(std::int64_t{r.right} * x.viewport, x.window)),
                ToLong(CeilDiv(std::int64_t{r.bottom} * y.viewport, y.window))};
}

RECT CvModelToLogical(const RECT& r, const CvModelAxis& x, const CvModelAxis& y) {
    return RECT{ToLong(FloorDiv(std::int64_t{r.left} * x.window, x.viewport)),
                ToLong(FloorDiv(std::int64_t{r.top} * y.window, y.viewport)),
                ToLong(CeilDiv(std::int64_t{r.right} * x.window, x.viewport)),
                ToLong(CeilDiv(std::int64_t{r.bottom} * y.window, y.viewport))};
}

// Zero, negative and non-finite zooms mean actual size, not the smallest zoom. They are caught
// before the clamp, which would let a NaN through.
double CvModelClampZoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0)
        return 1.0;
    return std::clamp(zoom, CvModelData::kMinZoom, CvModelData::kMaxZoom);
}

// Returns 0 for an empty extent, which tells the caller to leave the zoom alone. Otherwise the
// tighter axis decides, with 12 units added to the model's size as a margin.
double CvModelFitZoom(SIZE client, int dpiX, int dpiY, SIZE extent) {
    if (extent.cx <= 0 || extent.cy <= 0)
        return 0;
    auto ratio = [](long long clientSize, long long dpi, long long size) {
        const double denominator = static_cast<double>(dpi) * static_cast<double>(size + 12);
        return denominator > 0 ? static_cast<double>(clientSize) * cvmodel::kModelDpi / denominator : 4.0;
    };
    const double zoom = std::min(ratio(client.cx, dpiX, extent.cx), ratio(client.cy, dpiY, extent.cy));
    return std::clamp(zoom, CvModelData::kMinZoom, CvModelData::kMaxZoom);
}

// The page size is first turned into model units, so a larger zoom gives smaller pages and more of
// them. The page count rounds up: an extent of 2100 on pages of 1000 needs 3. An empty extent or a
// page size of zero still counts as one page.
CvModelTiling CvModelTile(SIZE printer, int dpiX, int dpiY, double zoom, SIZE extent, bool fit) {
    CvModelTiling t;
    zoom = CvModelClampZoom(zoom);
    t.pageWidth = dpiX > 0 ? static_cast<int>(printer.cx * cvmodel::kModelDpi / (dpiX * zoom)) : 0;
    t.pageHeight = dpiY > 0 ? static_cast<int>(printer.cy * cvmodel::kModelDpi / (dpiY * zoom)) : 0;
    auto pages = [](long long size, long long page) {
        return page > 0 ? static_cast<int>(std::max<long long>(1, (size + page - 1) / page)) : 1;
    };
    t.across = pages(extent.cx, t.pageWidth);
    t.down = pages(extent.cy, t.pageHeight);
    t.count = fit ? 1 : t.across * t.down;
    return t;
}

void CvModelLineEnds(const RECT& f, const RECT& s, POINT& from, POINT& to) {
    bool apartX = true, apartY = true;
    AxisEnds(f.left, f.right, s.left, s.right, from.x, to.x, apartX);
    AxisEnds(f.top, f.bottom, s.top, s.bottom, from.y, to.y, apartY);
    // Boxes apart on one axis only are joined between their middles on the other. Boxes apart on
    // both keep the corners that face each other.
    if (apartX && !apartY) {
        from.y = (f.top + f.bottom) / 2;
        to.y = (s.top + s.bottom) / 2;
    } else if (apartY && !apartX) {
        from.x = (f.left + f.right) / 2;
        to.x = (s.left + s.right) / 2;
    }
}

void CvModelArrowHead(POINT start, POINT end, POINT corners[3]) {
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0) {
        corners[0] = corners[1] = corners[2] = start;
        return;
    }
    const double h = std::min(12.0, length / 4);
    const double ux = dx / length, uy = dy / length;
    // The back of the head lies a quarter of the way along the line and the tip lies beyond it. On
    // a line from (0,0) to (100,0), h is 12, the tip is at (35,0) and the back corners are at x =
    // 25, 6 units to each side. The tip stays short of the middle, so heads from both ends do not
    // meet.
    const double along = length / 4 + h * 0.8660254;
    const double tipX = start.x + ux * along, tipY = start.y + uy * along;
    // The two back corners: h back from the tip, 30 degrees to either side of the line.
    const double c = 0.8660254, sn = 0.5;
    const double ax = ux * c - uy * sn, ay = uy * c + ux * sn;
    const double bx = ux * c + uy * sn, by = uy * c - ux * sn;
    auto at = [](double x, double y) {
        return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    };
    corners[0] = at(tipX, tipY);
    corners[1] = at(tipX - h * ax, tipY - h * ay);
    corners[2] = at(tipX - h * bx, tipY - h * by);
}

namespace cvmodel {

ModelLine LineBetween(CvModelData& data, CvModelVOB* a, CvModelVOB* b, CvModelVOB* self) {
    ModelLine line;
    // The ends depend on the order of the boxes, so the model's order is used and both boxes get
    // the same line whichever of them asks.
    const bool aFirst = data.IndexOfVOB(a) <= data.IndexOfVOB(b);
    CvModelVOB* first = aFirst ? a : b;
    CvModelVOB* second = aFirst ? b : a;
    CvModelLineEnds(first->Rect(), second->Rect(), line.from, line.to);
    // The out head starts at this box's end, the in head at the other's.
    const POINT mine = first == self ? line.from : line.to;
    const POINT other = first == self ? line.to : line.from;
    CvModelArrowHead(mine, other, line.outHead);
    CvModelArrowHead(other, mine, line.inHead);
    return line;
}

RECT LineBounds(const ModelLine& line) {
    RECT r{std::min(line.from.x, line.to.x), std::min(line.from.y, line.to.y),
           std::max(line.from.x, line.to.x), std::max(line.from.y, line.to.y)};
    for (const POINT* head : {line.outHead, line.inHead})
        for (int i = 0; i < 3; ++i)
            r = UnionModelRect(r, RECT{head[i].x, head[i].y, head[i].x, head[i].y});
    // One unit more on each side leaves room for the pen and gives even a line of zero length an
    // area to repaint.
    return RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

} // namespace cvmodel
