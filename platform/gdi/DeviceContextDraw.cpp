// Drawing calls of DeviceContext: lines, closed shapes and fills, each turned into device
// points and handed to the raster code or the printer's page.
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/VerticalStrokes.h"
#include "platform/qt/DeviceContextPrivate.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

// --- lines -----------------------------------------------------------------------------------

namespace {

// A wide solid pen with round ends and joins copying onto a colour raster: every segment
// may be stroked on its own, straight onto the image, since the round caps make the round
// joins and copying makes the union.
bool StrokesSegmentsApart(const DeviceContextPrivate& d) {
    // The pen is dereferenced straight away, so both callers test PenIsNull before they ask.
    const bool roundEnds = (d.a.pen->style & PS_ENDCAP_MASK) == PS_ENDCAP_ROUND &&
                           (d.a.pen->style & PS_JOIN_MASK) == PS_JOIN_ROUND;
    // Copy mode matters because neighbouring segments overlap at their shared vertex: under XOR
    // the pixels there would be combined twice and flip back. Pen width is not tested here; the
    // callers send thin pens elsewhere first.
    return d.Raster() && d.a.rop2 == R2_COPYPEN && !d.Mono() && roundEnds && d.a.pen->LineStyle() == PS_SOLID;
}

// Appends to the vector, so several polylines can collect in one list. The half-pixel shift puts
// the ends on pixel centres: (0,0), (4,0), (4,3) closed gives three lines, the first from
// (0.5,0.5) to (4.5,0.5). Zero or one point adds nothing.
void AddSegments(std::vector<QLineF>& lines, const QPoint* pts, std::size_t count, bool closed) {
    for (std::size_t i = 1; i < count; ++i)
        lines.emplace_back(QPointF(pts[i - 1]) + QPointF(0.5, 0.5), QPointF(pts[i]) + QPointF(0.5, 0.5));
    if (closed && count > 1)
        lines.emplace_back(QPointF(pts[count - 1]) + QPointF(0.5, 0.5), QPointF(pts[0]) + QPointF(0.5, 0.5));
}

// Segment by segment through one painter: stroking short segments is far cheaper than
// stroking one long path, and vertical ones are cheaper still filled as the rectangles
// their strokes cover.
void StrokeSegmentsApart(DeviceContextPrivate& d, std::vector<QLineF>& lines) {
    QImage* img = d.Surface();
    // Keep this ahead of the reads of clipRects, clipBounds and effectiveClip below;
    // DrawShapeMasked follows the same order.
    d.EnsureClip();
    QPainter p(img);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A painter cannot leave its image anyway, so a clip that is one rectangle covering the whole
    // image needs no setting.
    if (!(d.clipRects.size() == 1 && d.clipBounds == img->rect()))
        p.setClipRegion(d.effectiveClip);
    const QPen pen = d.PagePen();
    // Has to run before drawLines, which strokes whatever the vector holds after this call.
    DrawVerticalStrokes(p, img->size(), pen, lines);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// Takes points already in device units and picks one of three routes: the thin-line code for a
// raster pen up to one pixel wide, separate segments where overlap does no harm, and otherwise one
// path, whose joins are then made by the stroker. A null pen or fewer than two points draws
// nothing.
void DrawDeviceLines(DeviceContextPrivate& d, const std::vector<QPoint>& pts, bool closed) {
    if (d.PenIsNull() || pts.size() < 2)
        return;
    if (d.Raster() && d.PenDeviceWidth() <= 1) {
        d.ThinPolyline(pts, closed);
        return;
    }
    if (!d.CanDraw())
        return;
    if (StrokesSegmentsApart(d)) {
        std::vector<QLineF> lines;
        lines.reserve(pts.size());
        AddSegments(lines, pts.data(), pts.size(), closed);
        StrokeSegmentsApart(d, lines);
        return;
    }
    if (d.Raster() || d.PagePainter()) {
        QPainterPath path;
        path.moveTo(pts[0]);
        for (std::size_t i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i]);
        if (closed)
            path.closeSubpath();
        // The path keeps whole-number coordinates, as do the other outlines handed to StrokePath.
        // The half-pixel shift is added here only where this code strokes through its own painter,
        // in AddSegments and DrawShapeMasked.
        d.StrokePath(path, closed);
    }
}

// Keeps order and count, so offsets into the logical array hold for the result as well. The caller
// vouches that `points` has `count` entries.
std::vector<QPoint> DevicePoints(const DeviceContextPrivate& d, const POINT* points, std::size_t count) {
    std::vector<QPoint> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(d.ToDevice(points[i].x, points[i].y));
    return out;
}

} // namespace

// The position is stored in logical units and converted when a line is drawn, so a mapping change
// between MoveToEx and LineTo also moves the line's start. The old position must be copied out
// before it is overwritten.
BOOL DeviceContext::MoveToEx(int x, int y, POINT* old) {
    if (old)
        *old = d->a.position;
    d->a.position = POINT{x, y};
    // LineTo and PolylineTo leave this counter alone, so what one segment leaves in it is there
    // for the next; a move starts afresh.
    d->styleCounter = 0;
    return TRUE;
}

BOOL DeviceContext::GetCurrentPositionEx(POINT* p) const {
    if (!p)
        return FALSE;
    *p = d->a.position;
    return TRUE;
}

BOOL DeviceContext::LineTo(int x, int y) {
    std::vector<QPoint> pts{d->ToDevice(d->a.position.x, d->a.position.y), d->ToDevice(x, y)};
    DrawDeviceLines(*d, pts, false);
    // The position advances even when a null pen drew nothing, so a chain of LineTo calls stays
    // connected.
    d->a.position = POINT{x, y};
    return TRUE;
}

BOOL DeviceContext::Polyline(const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    // A polyline starts from a zero counter and then puts the old value back, so it does not
    // disturb a running chain of LineTo calls. The current position is neither used nor changed.
    int saved = d->styleCounter;
    d->styleCounter = 0;
    DrawDeviceLines(*d, DevicePoints(*d, points, static_cast<std::size_t>(count)), false);
    d->styleCounter = saved;
    return TRUE;
}

// The current position becomes the first point, so a count of one is enough for a line, where
// Polyline needs two. The last point given becomes the new position, which is why a zero count has
// to be refused before `count - 1` is used as an index.
BOOL DeviceContext::PolylineTo(const POINT* points, DWORD count) {
    if (!points || count == 0)
        return FALSE;
    std::vector<QPoint> pts;
    pts.reserve(count + 1);
    pts.push_back(d->ToDevice(d->a.position.x, d->a.position.y));
    for (DWORD i = 0; i < count; ++i)
        pts.push_back(d->ToDevice(points[i].x, points[i].y));
    DrawDeviceLines(*d, pts, false);
    d->a.position = points[count - 1];
    return TRUE;
}

BOOL DeviceContext::PolyPolyline(const POINT* points, const DWORD* counts, DWORD polylines) {
    if (!points || !counts)
        return FALSE;
    // Where the segments are stroked apart anyway, all polylines share one painter.
    if (!d->PenIsNull() && d->PenDeviceWidth() > 1 && StrokesSegmentsApart(*d) &&
        std::all_of(counts, counts + polylines, [](DWORD n) { return n >= 2; })) {
        std::vector<QLineF> lines;
        std::size_t total = 0;
        for (DWORD i = 0; i < polylines; ++i)
            total += counts[i];
        // An upper bound: an open polyline of n points yields n - 1 segments.
        lines.reserve(total);
        const std::vector<QPoint> pts = DevicePoints(*d, points, total);
        std::size_t offset = 0;
        for (DWORD i = 0; i < polylines; ++i) {
            AddSegments(lines, pts.data() + offset, counts[i], false);
            // The polylines lie end to end in one array. With counts {3, 2} the second starts at
            // index 3, and adding them separately keeps points 2 and 3 from being joined.
            offset += counts[i];
        }
        StrokeSegmentsApart(*d, lines);
        return TRUE;
    }
    std::size_t offset = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        // Polylines before a short one are already drawn when this returns: counts {3, 1, 4} draw
        // the first and stop. The shared-painter branch above tests the counts beforehand, so such
        // input ends up here.
        if (counts[i] < 2)
            return FALSE;
        int saved = d->styleCounter;
        d->styleCounter = 0;
        DrawDeviceLines(*d, DevicePoints(*d, points + offset, counts[i]), false);
        d->styleCounter = saved;
        offset += counts[i];
    }
    return TRUE;
}

// --- shapes ----------------------------------------------------------------------------------

namespace {

// A mode other than WINDING, whatever its value, fills by the even-odd rule.
Qt::FillRule FillRuleOf(int mode) {
    return mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// A shape under a raster mode other than copy: every pixel is combined once, with the pen
// where the outline covers it and with the brush inside, so that XOR and NOT stay exact.
void DrawShapeMasked(DeviceContextPrivate& d, const QPainterPath& interior, const QPainterPath& outline,
                     Qt::FillRule rule) {
    // Interior and outline are first painted into two separate masks, then one loop over the
    // pixels decides which of them supplies the colour. Painting them one after the other onto the
    // image would combine the pixels they share twice.
    QImage* img = d.Surface();
    d.EnsureClip();
    const bool hasPen = !d.PenIsNull();
    QPen pen = d.PagePen();
    const QPainterPath stroke = outline.translated(0.5, 0.5);
    // The stroke reaches half the pen width beyond its path, so this leaves room to spare: a pen 5
    // wide reaches 2.5 and gets 7. Cutting the box to the clip bounds keeps the masks small.
    const double pad = pen.widthF() + 2;
    const QRect box = (interior.controlPointRect() | stroke.controlPointRect())
                          .adjusted(-pad, -pad, pad, pad)
                          .toAlignedRect() &
                      d.clipBounds;
    if (box.isEmpty())
        return;
    QImage fill(box.size(), QImage::Format_Alpha8), line(box.size(), QImage::Format_Alpha8);
    // QImage is null when its memory cannot be had; the shape is then skipped.
    if (fill.isNull() || line.isNull())
        return;
    // A new QImage holds undefined bytes, so both masks need clearing. With no pen the line mask
    // stays zero and the interior shows up to its edge.
    fill.fill(0);
    line.fill(0);
    {
        QPainter p(&fill);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Moves device coordinates to the mask's own origin; the loop below undoes this by
        // subtracting the box corner.
        p.translate(-box.left(), -box.top());
        QPainterPath filled = interior;
        filled.setFillRule(rule);
        p.fillPath(filled, QColor(255, 255, 255));
    }
    if (hasPen) {
        QPainter p(&line);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.left(), -box.top());
        pen.setColor(QColor(255, 255, 255));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(stroke);
    }
    const BrushSampler brush = d.SamplerFor(d.a.brush.get());
    const QRgb penColour = d.PenRgb();
    const int rop = d.a.rop2;
    // Combining a pixel once relies on these rectangles not overlapping. Where one misses the box,
    // the intersection is empty and the loops do not run.
    for (const QRect& c : d.clipRects) {
        const QRect r = c & box;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(y));
            const uchar* f = fill.constScanLine(y - box.top());
            const uchar* l = line.constScanLine(y - box.top());
            for (int x = r.left(); x <= r.right(); ++x) {
                const int i = x - box.left();
                QRgb colour;
                // The outline wins over the interior. Without antialiasing the masks hold 0 or
                // 255, so 128 simply separates the two. Where the brush gives no colour the pixel
                // keeps its old value.
                if (l[i] >= 128)
                    colour = penColour;
                else if (f[i] < 128 || !brush.At(x, y, colour))
                    continue;
                // The raster operation works on whole words, alpha included, so alpha is forced
                // back to opaque. R2_NOT on 0xFF00FF00 yields 0x00FF00FF, stored as 0xFFFF00FF.
                row[x] = 0xFF000000u | (ApplyRop2(rop, colour, row[x]) & 0x00FFFFFFu);
            }
        }
    }
}

// Interior then outline, as every closed shape is drawn.
void DrawShape(DeviceContextPrivate& d, const QPainterPath& interior, const QPainterPath& outline,
               Qt::FillRule rule) {
    if (!d.CanDraw())
        return;
    if (d.Raster() && d.a.rop2 != R2_COPYPEN) {
        if (d.a.rop2 != R2_NOP)
            DrawShapeMasked(d, interior, outline, rule);
        return;
    }
    BrushSampler brush = d.SamplerFor(d.a.brush.get());
    // A raster gets this far in copy mode only, so the test matters for the printer's page.
    if (d.a.rop2 != R2_NOP)
        d.FillPath(interior, rule, brush, d.a.rop2);
    d.StrokePath(outline, true);
}

} // namespace

BOOL DeviceContext::Polygon(const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    return PolyPolygon(points, &count, 1);
}

// The rings go into one path so that the fill rule sees them together: a square inside another
// leaves a hole under the even-odd rule. Counts are checked while the path is built, before
// drawing starts, so a ring of fewer than two points fails the call with nothing drawn.
BOOL DeviceContext::PolyPolygon(const POINT* points, const INT* counts, int polygons) {
    if (!points || !counts || polygons <= 0)
        return FALSE;
    QPainterPath interior;
    std::vector<std::vector<QPoint>> rings;
    std::size_t offset = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return FALSE;
        auto pts = DevicePoints(*d, points + offset, static_cast<std::size_t>(counts[i]));
        offset += static_cast<std::size_t>(counts[i]);
        QPolygonF poly;
        for (const QPoint& p : pts)
            poly << QPointF(p);
        interior.addPolygon(poly);
        // addPolygon leaves its subpath open, so it is closed before the next ring begins.
        interior.closeSubpath();
        rings.push_back(std::move(pts));
    }
    if (!d->CanDraw())
        return TRUE;
    BrushSampler brush = d->SamplerFor(d->a.brush.get());
    if (d->a.rop2 != R2_NOP)
        d->FillPath(interior, FillRuleOf(d->a.polyFillMode), brush, d->a.rop2);
    // Outlines follow the fill, since the fill would otherwise cover the inner half of the pen.
    for (const auto& ring : rings)
        DrawDeviceLines(*d, ring, true);
    return TRUE;
}

BOOL DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    QRect r = d->DeviceRect(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1 || !d->CanDraw())
        return TRUE;
    // rr and b lie one past the last pixel, whereas QRect's right() and bottom() are the last
    // pixel itself. A device rectangle at (10,10), 5 wide and 4 high, gives rr 15 and b 14: the
    // thin outline runs from (10,10) to (14,13) and the interior is 3 by 2 from (11,11).
    const int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
    const bool nullPen = d->PenIsNull();
    const int w = d->PenDeviceWidth();
    BrushSampler brush = d->SamplerFor(d->a.brush.get());
    if (d->Raster() && w <= 1) {
        // The interior stops where the outline starts, so raster modes touch each pixel
        // once; without a pen the shape is one pixel smaller, as the interface has it.
        QRect inner =
            nullPen ? QRect(l, t, rr - l - 1, b - t - 1) : QRect(l + 1, t + 1, rr - l - 2, b - t - 2);
        if (d->a.rop2 != R2_NOP)
            d->FillRectBrush(inner, brush, d->a.rop2);
        if (!nullPen)
            d->ThinPolyline({QPoint(l, t), QPoint(rr - 1, t), QPoint(rr - 1, b - 1), QPoint(l, b - 1)}, true);
        return TRUE;
    }
    QPainterPath interior;
    interior.addRect(QRectF(l, t, rr - l - 1, b - t - 1));
    QPainterPath outline;
    // An inside-frame pen must not spill over the rectangle, so its path moves in by half of the
    // width less one. With w 5 the inset is 2: for l = 0 the stroke is centred on 2.5 once shifted
    // to pixel centres and covers 0 to 5.
    double inset = 0;
    if (d->a.pen && d->a.pen->LineStyle() == PS_INSIDEFRAME && w > 1)
        inset = (w - 1) / 2.0;
    outline.addRect(QRectF(l + inset, t + inset, rr - l - 1 - 2 * inset, b - t - 1 - 2 * inset));
    DrawShape(*d, interior, outline, Qt::OddEvenFill);
    return TRUE;
}

BOOL DeviceContext::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    QRect r = d->DeviceRect(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    // The width and height given are those of the whole corner ellipse, hence the halving: 10
    // device pixels make a radius of 5.
    double rx = d->DeviceLength(width, false) / 2.0, ry = d->DeviceLength(height, true) / 2.0;
    QRectF box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    QPainterPath path;
    path.addRoundedRect(box, rx, ry);
    QPainterPath interior;
    // The fill is moved by half a pixel to lie concentric with the outline, which gets its own
    // half-pixel shift when it is stroked.
    interior.addRoundedRect(box.translated(0.5, 0.5), rx, ry);
    DrawShape(*d, interior, path, Qt::OddEvenFill);
    return TRUE;
}

BOOL DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    QRect r = d->DeviceRect(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    // One less than the pixel size, because the outline runs from the centre of the first pixel to
    // that of the last: 10 pixels span 9.
    QRectF box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    QPainterPath outline;
    outline.addEllipse(box);
    QPainterPath interior;
    interior.addEllipse(box.translated(0.5, 0.5));
    DrawShape(*d, interior, outline, Qt::OddEvenFill);
    return TRUE;
}

namespace {

enum class ArcKind { Arc, Pie, Chord };

BOOL DrawArcShape(DeviceContext& dc, DeviceContextPrivate& d, ArcKind kind, int left, int top, int right,
                  int bottom, int xs, int ys, int xe, int ye) {
    QRect r = d.DeviceRect(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    (void)dc;
    QRectF box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    QPointF c = box.center();
    // These points give directions from the centre and need not lie on the ellipse.
    QPointF ps = QPointF(d.ToDevice(xs, ys)), pe = QPointF(d.ToDevice(xe, ye));
    // Angles counter-clockwise on the screen (y grows downwards).
    double a1 = std::atan2(-(ps.y() - c.y()) * box.width(), (ps.x() - c.x()) * box.height()) * 180 / M_PI;
    // Both angles are scaled by the opposite side of the box because arcTo measures along a
    // stretched circle. In a 200 by 100 box, a point 100 right and 100 up gives atan2(2, 1), about
    // 63 degrees instead of 45, and the arc then ends on the true ray.
    double a2 = std::atan2(-(pe.y() - c.y()) * box.width(), (pe.x() - c.x()) * box.height()) * 180 / M_PI;
    double sweep = a2 - a1;
    // Keeps the arc counter-clockwise: from 90 to -90 the difference of -180 becomes 180. Equal
    // directions give 360, the full ellipse.
    if (sweep <= 0)
        sweep += 360;
    QPainterPath outline;
    // Starting at the centre makes arcTo add the first radius of the pie. The other kinds start on
    // the curve itself, so no stray line appears.
    if (kind == ArcKind::Pie)
        outline.moveTo(c);
    else
        outline.arcMoveTo(box, a1);
    outline.arcTo(box, a1, sweep);
    if (kind == ArcKind::Arc) {
        d.StrokePath(outline, false);
        return TRUE;
    }
    // Closing draws the second radius of a pie, or the straight edge of a chord.
    outline.closeSubpath();
    DrawShape(d, outline.translated(0.5, 0.5), outline, Qt::OddEvenFill);
    return TRUE;
}

} // namespace

BOOL DeviceContext::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    // An arc is stroked without passing through DrawShape, whose CanDraw test covers Pie and
    // Chord, so it is tested here.
    if (!d->CanDraw())
        return TRUE;
    return DrawArcShape(*this, *d, ArcKind::Arc, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL DeviceContext::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return DrawArcShape(*this, *d, ArcKind::Pie, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL DeviceContext::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return DrawArcShape(*this, *d, ArcKind::Chord, left, top, right, bottom, xs, ys, xe, ye);
}

// --- fills -----------------------------------------------------------------------------------

namespace {

void FillDeviceRegion(DeviceContextPrivate& d, const QRegion& region, const BrushSampler& brush, int rop2) {
    if (QPainter* page = d.PagePainter()) {
        QPainterPath path;
        // The rectangles of a QRegion do not overlap, so the even-odd rule fills them without
        // leaving holes.
        path.addRegion(region);
        d.FillPath(path, Qt::OddEvenFill, brush, rop2);
        (void)page;
        return;
    }
    d.FillRegionBrush(region, brush, rop2);
}

// Scales first, then shifts by where the logical origin lands. At scale 2 with the origin at
// (10,10), a 3 by 3 rectangle at (1,1) becomes 6 by 6 at (12,12).
QRegion DeviceRegion(const DeviceContextPrivate& d, const QRegion& logical) {
    QTransform t(d.ScaleX(), 0, 0, d.ScaleY(), 0, 0);
    QPoint o = d.ToDevice(0, 0);
    if (d.IdentityScale())
        return logical.translated(o);
    return t.map(logical).translated(o);
}

// FillRect and FrameRect: the part of a logical rectangle that `part` takes of its device
// rectangle, filled with the brush in copy mode.
template <class Part>
BOOL FillRectPart(DeviceContextPrivate& d, const RECT* rect, HBRUSH brushHandle, Part part) {
    auto brush = GdiLookupBrush(brushHandle);
    if (!rect || !brush)
        return FALSE;
    QRect r = d.DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    // An empty rectangle or a device that cannot draw counts as success; the FALSE above is for a
    // missing rectangle or brush.
    if (r.isEmpty() || !d.CanDraw())
        return TRUE;
    FillDeviceRegion(d, part(r), d.SamplerFor(brush.get()), R2_COPYPEN);
    return TRUE;
}

} // namespace

BOOL DeviceContext::FillRect(const RECT* rect, HBRUSH brushHandle) {
    return FillRectPart(*d, rect, brushHandle, [](const QRect& r) { return QRegion(r); });
}

BOOL DeviceContext::FrameRect(const RECT* rect, HBRUSH brushHandle) {
    return FillRectPart(*d, rect, brushHandle, [this](const QRect& r) {
        // The border is one logical unit thick but at least one device pixel, so it survives
        // scaling down. If the rectangle is too thin for two borders, as 10 by 2 is, the inner
        // part is empty and the whole rectangle is filled.
        int bw = std::max(1, d->DeviceLength(1, false)), bh = std::max(1, d->DeviceLength(1, true));
        return QRegion(r) - QRegion(r.adjusted(bw, bh, -bw, -bh));
    });
}

BOOL DeviceContext::InvertRect(const RECT* rect) {
    if (!rect)
        return FALSE;
    QRect r = d->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty() || !d->Raster())
        return TRUE; // a printer cannot read its page back: inverting draws nothing there
    // R2_NOT inverts the destination and ignores the source, so the sampler needs no colour.
    BrushSampler s;
    s.mode = BrushSampler::Solid;
    d->FillRectBrush(r, s, R2_NOT);
    return TRUE;
}

BOOL DeviceContext::FillRgn(HRGN region, HBRUSH brushHandle) {
    auto rgn = GdiLookupRegion(region);
    auto brush = GdiLookupBrush(brushHandle);
    if (!rgn || !brush)
        return FALSE;
    if (d->CanDraw())
        FillDeviceRegion(*d, DeviceRegion(*d, rgn->region), d->SamplerFor(brush.get()), R2_COPYPEN);
    return TRUE;
}

// Unlike FillRgn, which copies with the brush it is given, this uses the selected brush and the
// current raster mode.
BOOL DeviceContext::PaintRgn(HRGN region) {
    auto rgn = GdiLookupRegion(region);
    if (!rgn)
        return FALSE;
    if (d->CanDraw())
        FillDeviceRegion(*d, DeviceRegion(*d, rgn->region), d->SamplerFor(d->a.brush.get()), d->a.rop2);
    return TRUE;
}

BOOL DeviceContext::InvertRgn(HRGN region) {
    auto rgn = GdiLookupRegion(region);
    if (!rgn)
        return FALSE;
    if (d->Raster()) {
        BrushSampler s;
        s.mode = BrushSampler::Solid;
        d->FillRegionBrush(DeviceRegion(*d, rgn->region), s, R2_NOT);
    }
    return TRUE;
}

BOOL DeviceContext::FrameRgn(HRGN region, HBRUSH brushHandle, int width, int height) {
    auto rgn = GdiLookupRegion(region);
    auto brush = GdiLookupBrush(brushHandle);
    if (!rgn || !brush)
        return FALSE;
    QRegion r = DeviceRegion(*d, rgn->region);
    int w = std::max(1, d->DeviceLength(width, false)), h = std::max(1, d->DeviceLength(height, true));
    // A pixel is inner when its neighbours w to either side and h above and below are in the
    // region too; the rest is the frame, around holes as well. A 10 by 10 square with w 2 and h 1
    // keeps 6 by 8 inside, leaving 52 pixels to fill.
    QRegion inner = r & r.translated(w, 0) & r.translated(-w, 0) & r.translated(0, h) & r.translated(0, -h);
    if (d->CanDraw())
        FillDeviceRegion(*d, r - inner, d->SamplerFor(brush.get()), R2_COPYPEN);
    return TRUE;
}
