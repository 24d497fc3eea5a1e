// Raster code of DeviceContext: colours, pens and brushes resolved to surface pixels, the
// cosmetic line walker, brush fills and coverage masks combined under the raster modes,
// and paths filled and stroked onto images or a printer's page.
#include "platform/gdi/DeviceContext.h"

#include "platform/qt/DeviceContextPrivate.h"

#include <QPainterPath>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// A row of one colour, four pixels a store: a plain loop stores one pixel at a time, and
// a full paint fills millions of them.
void FillRow(QRgb* row, int count, QRgb colour) {
    // One colour copied into four 32-bit lanes. The stores below are unaligned ones because
    // callers start at the left edge of a clipped rectangle, which can be any pixel of the row.
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    int x = 0;
    // The condition keeps a store from running past the end: with count 10, stores go out at x 0
    // and 4, and the loop after this one writes pixels 8 and 9 singly.
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
    for (; x < count; ++x)
        row[x] = colour;
}

} // namespace

// --- colours, pens and brushes ----------------------------------------------------------------

QRgb DeviceContextPrivate::Rgb(COLORREF color) const {
    return ColorToRgb(color, a.palette.get());
}

// On a mono surface the colour is reduced here, before a raster operation sees it, so the pixel
// loops combine values that already belong to the surface.
QRgb DeviceContextPrivate::SurfaceRgb(COLORREF color) const {
    QRgb c = Rgb(color);
    return Mono() ? MonoOf(c) : c;
}

// Without a pen the answer is opaque black. A pen marked dcPen carries no colour of its own: the
// context's dcPenColor is read at every call, so a change of it takes effect on the next line
// drawn.
QRgb DeviceContextPrivate::PenRgb() const {
    if (!a.pen)
        return 0xFF000000u;
    return SurfaceRgb(a.pen->dcPen ? a.dcPenColor : a.pen->color);
}

// A missing pen counts as null here, although PenRgb and PenDeviceWidth still answer black and 1
// for it. StrokePath asks this first; ThinSegment does not, and walks a PS_NULL pen as a solid
// one.
bool DeviceContextPrivate::PenIsNull() const {
    return !a.pen || a.pen->LineStyle() == PS_NULL;
}

// Width in device pixels, at least 1. An extended pen that is not geometric is cosmetic and stays
// one pixel wide at any scale; other pens go through DeviceLength unless they are thin and the
// scale is identity.
int DeviceContextPrivate::PenDeviceWidth() const {
    if (!a.pen)
        return 1;
    if (!a.pen->Geometric() && a.pen->extended)
        return 1;
    if (a.pen->width <= 1 && IdentityScale())
        return 1;
    return std::max(1, DeviceLength(a.pen->width, false));
}

// Colour of the brush at a surface pixel. False means the pixel has to stay as it is, and `out` is
// then not written, so callers must test the result before they use the colour.
bool BrushSampler::At(int x, int y, QRgb& out) const {
    switch (mode) {
    case None:
        return false;
    case Solid:
        out = color;
        return true;
    case Hatch: {
        // The hatch repeats every 8 pixels from the brush origin. Masking, unlike %, also works
        // left of and above the origin: an offset of -1 gives 7, so the tile continues without a
        // seam.
        int hx = (x - orgX) & 7, hy = (y - orgY) & 7;
        bool on = false;
        switch (hatch) {
        case HS_HORIZONTAL:
            on = hy == 7;
            break;
        case HS_VERTICAL:
            on = hx == 7;
            break;
        case HS_FDIAGONAL:
            on = hx == hy;
            break;
        case HS_BDIAGONAL:
            // The rising diagonal: hx 0 meets hy 7 at the bottom left of the tile, hx 7 meets hy 0
            // at the top right.
            on = hx + hy == 7;
            break;
        case HS_CROSS:
            on = hx == 7 || hy == 7;
            break;
        case HS_DIAGCROSS:
            on = hx == hy || hx + hy == 7;
            break;
        }
        if (on) {
            out = color;
            return true;
        }
        // Gaps between the hatch lines show the background colour in OPAQUE mode and otherwise
        // leave the surface alone.
        if (!opaqueBack)
            return false;
        out = back;
        return true;
    }
    case Pattern: {
        int w = pattern.width(), h = pattern.height();
        // The remainder is taken twice because % keeps the sign of a negative offset: with w 5 and
        // offset -2 it gives -2, adding 5 gives 3, and the second % leaves 3. Width and height
        // must not be zero.
        int px = ((x - orgX) % w + w) % w, py = ((y - orgY) % h + h) % h;
        // The cast reads whole 32-bit pixels, so the pattern image has to be in a 32-bit format.
        QRgb p = reinterpret_cast<const QRgb*>(pattern.constScanLine(py))[px];
        // A mono pattern holds a choice and not colours: black pixels take the text colour and
        // others the background colour, both as they stood when the sampler was made.
        if (monoPattern)
            out = (p & 0xFFFFFF) ? back : fore;
        else
            out = p | 0xFF000000u;
        return true;
    }
    }
    return false;
}

// Takes a snapshot of the brush and of the context's colours, origin and background mode, all
// resolved for the surface. Later changes to the context do not reach a sampler already made, so
// build one for each drawing call.
BrushSampler DeviceContextPrivate::SamplerFor(const GdiBrushData* brush) const {
    BrushSampler s;
    if (!brush)
        return s;
    QPoint org = QPoint(a.brushOrg.x, a.brushOrg.y);
    s.orgX = org.x();
    s.orgY = org.y();
    s.back = SurfaceRgb(a.bkColor);
    s.fore = SurfaceRgb(a.textColor);
    s.opaqueBack = a.bkMode == OPAQUE;
    switch (brush->style) {
    case BS_SOLID:
        s.mode = BrushSampler::Solid;
        s.color = SurfaceRgb(brush->dcBrush ? a.dcBrushColor : brush->color);
        break;
    case BS_HATCHED:
        s.mode = BrushSampler::Hatch;
        s.hatch = brush->hatch;
        s.color = SurfaceRgb(brush->color);
        break;
    case BS_PATTERN:
        // Leaving before Pattern mode is set keeps a null image, whose width and height are 0,
        // away from the divisions in At.
        if (brush->pattern.isNull())
            break;
        s.mode = BrushSampler::Pattern;
        s.pattern = brush->pattern;
        s.monoPattern = brush->monoPattern;
        // A colour pattern is reduced once here instead of at every pixel painted. The copy keeps
        // the brush's own image in colour for other surfaces; a mono pattern needs no pass, as
        // fore and back are already reduced.
        if (Mono() && !s.monoPattern) {
            s.pattern = brush->pattern.copy();
            for (int y = 0; y < s.pattern.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(s.pattern.scanLine(y));
                for (int x = 0; x < s.pattern.width(); ++x)
                    row[x] = MonoOf(row[x]);
            }
        }
        break;
    default:
        break;
    }
    return s;
}

// --- raster primitives -----------------------------------------------------------------------

namespace {

// Cosmetic line styles: runs of pixels on and off along the line's major axis.
const std::vector<int>& StylePattern(UINT style) {
    // An empty list means no gaps: ThinSegment then finds a period of 0 and takes its solid loop.
    static const std::vector<int> solid;
    // Even entries are lengths drawn, odd entries lengths skipped. The sum of a list is its
    // period, 24 for this one, and must not exceed the 64 entries of the table in ThinSegment.
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    static const std::vector<int> alternate{1, 1};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    case PS_ALTERNATE:
        return alternate;
    // PS_SOLID, PS_NULL and unknown styles end up here.
    default:
        return solid;
    }
}

} // namespace

// Draws a one-pixel line that includes `from` and leaves out `to`: (0,0) to (3,0) paints x 0, 1
// and 2. Joined segments therefore paint a shared corner once, which matters under R2_XORPEN,
// where a second pass would undo the first.
void DeviceContextPrivate::ThinSegment(QPoint from, QPoint to) {
    QImage* img = Surface();
    if (!img)
        return;
    EnsureClip();
    // Widened before subtracting, since the difference of two int coordinates can exceed the range
    // of int.
    const std::int64_t dxAll = std::int64_t(to.x()) - from.x(), dyAll = std::int64_t(to.y()) - from.y();
    const std::int64_t adx = std::llabs(dxAll), ady = std::llabs(dyAll);
    const std::int64_t steps = std::max(adx, ady);
    if (steps == 0 || clipBounds.isEmpty())
        return;
    // One pixel is painted per step of the longer axis, so the line has no holes. At exactly 45
    // degrees x is taken as the major axis.
    const bool xMajor = adx >= ady;
    const int sMajor = (xMajor ? dxAll : dyAll) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dyAll : dxAll) < 0 ? -1 : 1;
    const std::int64_t dMajor = steps, dMinor = xMajor ? ady : adx;
    const int major0 = xMajor ? from.x() : from.y();
    const int minor0 = xMajor ? from.y() : from.x();

    // Only the steps whose major coordinate can fall inside the clip bounds are walked,
    // so a line that runs far outside the surface costs what its visible part costs.
    const int lo = xMajor ? clipBounds.left() : clipBounds.top();
    // QRect's right and bottom are inclusive, and so are the step limits derived from them.
    const int hi = xMajor ? clipBounds.right() : clipBounds.bottom();
    std::int64_t iStart = 0, iEnd = steps - 1;
    if (sMajor > 0) {
        iStart = std::max<std::int64_t>(iStart, std::int64_t(lo) - major0);
        iEnd = std::min<std::int64_t>(iEnd, std::int64_t(hi) - major0);
    } else {
        // Going backwards the coordinate at step i is major0 - i, so the far edge gives the first
        // step: from 10 with a clip of 0 to 4, steps 6 to 10 qualify.
        iStart = std::max<std::int64_t>(iStart, std::int64_t(major0) - hi);
        iEnd = std::min<std::int64_t>(iEnd, std::int64_t(major0) - lo);
    }
    // A line without minor movement is skipped, as the formulas divide by dMinor. Its minor
    // coordinate is left to the bounds test in the walk.
    if (dMinor > 0) {
        // And those whose minor coordinate can: minor offset is about i * dMinor / dMajor.
        const int mlo = xMajor ? clipBounds.top() : clipBounds.left();
        const int mhi = xMajor ? clipBounds.bottom() : clipBounds.right();
        double a0, a1;
        if (sMinor > 0) {
            // The limits are loosened by a pixel on both sides, because the true minor offset is
            // rounded and this estimate is not. Too many steps cost a little time; too few would
            // lose visible pixels.
            a0 = (double(mlo) - minor0 - 1) * dMajor / dMinor;
            a1 = (double(mhi) - minor0 + 1) * dMajor / dMinor;
        } else {
            a0 = (double(minor0) - mhi - 1) * dMajor / dMinor;
            a1 = (double(minor0) - mlo + 1) * dMajor / dMinor;
        }
        iStart = std::max<std::int64_t>(iStart, static_cast<std::int64_t>(std::floor(a0)));
        iEnd = std::min<std::int64_t>(iEnd, static_cast<std::int64_t>(std::ceil(a1)));
    }
    const UINT style = a.pen ? a.pen->LineStyle() : PS_SOLID;
    const auto& pattern = StylePattern(style);
    // The phase is saved and the counter moved on by the whole segment before the early return
    // below, so dashes run on round a corner and do not shift with how much of the line is
    // visible.
    const int startStyle = styleCounter;
    styleCounter += static_cast<int>(steps % 1000000);
    if (iStart > iEnd)
        return;

    const QRgb pen = PenRgb();
    const QRgb back = SurfaceRgb(a.bkColor);
    const bool opaqueGaps = a.bkMode == OPAQUE;
    const int rop = a.rop2;
    // bits() can detach an image that shares its data, so it is called once and before any pixel
    // address is formed.
    QRgb* const base = reinterpret_cast<QRgb*>(img->bits());
    const qsizetype strideWords = img->bytesPerLine() / qsizetype(sizeof(QRgb));
    // With a single clip rectangle the bounds are the clip itself. A clip of several rectangles
    // has holes within its bounds, and each pixel must also pass InClip.
    const bool simpleClip = clipRects.size() == 1;
    const int clipL = clipBounds.left(), clipT = clipBounds.top();
    const int clipR = clipBounds.right(), clipB = clipBounds.bottom();

    // Style runs as a table over one period, so a dashed pen costs a lookup per pixel.
    int period = 0;
    // For the dot style {3, 3} the table reads on, on, on, off, off, off and the period is 6.
    bool onTable[64] = {};
    for (std::size_t k = 0, at = 0; k < pattern.size(); ++k)
        for (int n = 0; n < pattern[k]; ++n, ++at, ++period)
            onTable[at] = (k % 2) == 0;

    // Minor coordinate at step i: minor0 + sMinor * round(i * dMinor / dMajor), halves up.
    const std::int64_t twoMajor = 2 * dMajor, twoMinor = 2 * dMinor;
    // Starts the error term at iStart as if every earlier step had been walked, so clipping does
    // not move the line by a pixel. With dMajor 4, dMinor 2 and iStart 1, num is 8: quotient 1,
    // remainder 0, so the half has been rounded up to 1.
    const std::int64_t num = 2 * iStart * dMinor + dMajor;
    const std::int64_t q0 = num / twoMajor, r0 = num % twoMajor;
    const int mj0 = major0 + static_cast<int>(sMajor * iStart);
    const int mn0 = minor0 + static_cast<int>(sMinor * q0);
    const int x0 = xMajor ? mj0 : mn0, y0 = xMajor ? mn0 : mj0;
    // Steps along the major axis and on a minor carry, in coordinates and in pixel offsets.
    const int majX = xMajor ? sMajor : 0, majY = xMajor ? 0 : sMajor;
    const int minX = xMajor ? 0 : sMinor, minY = xMajor ? sMinor : 0;
    // Offsets count pixels and not bytes, hence the stride divided by the pixel size; going up a
    // row gives a negative offset.
    const qsizetype majOff = majX + qsizetype(majY) * strideWords;
    const qsizetype minOff = minX + qsizetype(minY) * strideWords;

    // One loop per pen kind, clip kind and common raster operation, so the per-pixel work
    // is a bounds test and a store.
    auto walk = [&](auto solidTag, auto simpleTag, auto ropTag) {
        constexpr bool solid = decltype(solidTag)::value;
        constexpr bool simple = decltype(simpleTag)::value;
        constexpr int fixedRop = decltype(ropTag)::value;
        const QRgb penBits = pen & 0x00FFFFFFu, backBits = back & 0x00FFFFFFu;
        int x = x0, y = y0;
        qsizetype off = qsizetype(y0) * strideWords + x0;
        std::int64_t r = r0;
        for (std::int64_t i = iStart; i <= iEnd; ++i) {
            // Still needed after the step range was trimmed, as that range is approximate on the
            // minor axis. `off` may point outside the image on such steps and is dereferenced only
            // when this test passes.
            bool inside = x >= clipL && x <= clipR && y >= clipT && y <= clipB;
            if constexpr (!simple)
                inside = inside && InClip(x, y);
            if (inside) {
                bool on = true;
                if constexpr (!solid) {
                    // The remainder is negative if the starting phase is; the next line treats
                    // that as drawn and so does not index before the table.
                    const int p = (startStyle + static_cast<int>(i % 1000000)) % period;
                    on = p < 0 || onTable[p];
                }
                // A gap in a dashed line is painted in the background colour under OPAQUE mode,
                // with the same raster operation as the dashes.
                if (solid || on || opaqueGaps) {
                    QRgb& px = base[off];
                    const QRgb c = on ? penBits : backBits;
                    if constexpr (fixedRop == R2_COPYPEN)
                        px = 0xFF000000u | c;
                    else if constexpr (fixedRop == R2_XORPEN)
                        px = 0xFF000000u | ((c ^ px) & 0x00FFFFFFu);
                    else
                        px = 0xFF000000u | (ApplyRop2(rop, on ? pen : back, px) & 0x00FFFFFFu);
                }
            }
            x += majX;
            y += majY;
            off += majOff;
            r += twoMinor;
            // One subtraction is enough, because dMinor is at most dMajor and a step can thus
            // carry at most one minor pixel.
            if (r >= twoMajor) {
                r -= twoMajor;
                x += minX;
                y += minY;
                off += minOff;
            }
        }
    };
    // The raster mode is tested once per segment. The tag -1 matches neither named mode, so it
    // selects the general branch that calls ApplyRop2 with the mode held in `rop`.
    auto withRop = [&](auto solidTag, auto simpleTag) {
        if (rop == R2_COPYPEN)
            walk(solidTag, simpleTag, std::integral_constant<int, R2_COPYPEN>{});
        else if (rop == R2_XORPEN)
            walk(solidTag, simpleTag, std::integral_constant<int, R2_XORPEN>{});
        else
            walk(solidTag, simpleTag, std::integral_constant<int, -1>{});
    };
    auto withClip = [&](auto solidTag) {
        if (simpleClip)
            withRop(solidTag, std::true_type{});
        else
            withRop(solidTag, std::false_type{});
    };
    if (period == 0)
        withClip(std::true_type{});
    else
        withClip(std::false_type{});
}

// Each segment omits its end point, so inner corners are painted once and the last point of an
// open polyline is not painted. Closing adds the segment from last to first, which paints the last
// point and stops short of the first.
void DeviceContextPrivate::ThinPolyline(const std::vector<QPoint>& points, bool closed) {
    for (std::size_t i = 1; i < points.size(); ++i)
        ThinSegment(points[i - 1], points[i]);
    if (closed && points.size() > 1)
        ThinSegment(points.back(), points.front());
}

// Fills the part of the rectangle that lies inside the clip. A null surface, an empty rectangle or
// a None brush does nothing.
void DeviceContextPrivate::FillRectBrush(const QRect& rect, const BrushSampler& brush, int rop2) {
    QImage* img = Surface();
    if (!img || rect.isEmpty() || brush.mode == BrushSampler::None)
        return;
    EnsureClip();
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    for (const QRect& c : clipRects) {
        QRect r = c & rect;
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + stride * y);
            // The common case needs neither the old pixel nor the sampler, so whole rows go to
            // FillRow. Other combinations read, combine and store pixel by pixel below.
            if (brush.mode == BrushSampler::Solid && rop2 == R2_COPYPEN) {
                FillRow(row + r.left(), r.width(), brush.color | 0xFF000000u);
                continue;
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                QRgb c2;
                if (brush.At(x, y, c2))
                    row[x] = 0xFF000000u | (ApplyRop2(rop2, c2, row[x]) & 0x00FFFFFFu);
            }
        }
    }
}

// The rectangles of a QRegion do not overlap, so a pixel is combined once even in modes where
// painting twice would change the result.
void DeviceContextPrivate::FillRegionBrush(const QRegion& region, const BrushSampler& brush, int rop2) {
    for (const QRect& r : region)
        FillRectBrush(r, brush, rop2);
}

// Applies the brush wherever the mask is set. `origin` is the surface position of the mask's first
// pixel, and the mask must hold one byte per pixel. Since the shape is flattened into the mask
// first, parts that overlap themselves still meet the raster operation once.
void DeviceContextPrivate::PaintMask(const QImage& mask, QPoint origin, const BrushSampler& brush, int rop2) {
    QImage* img = Surface();
    if (!img || brush.mode == BrushSampler::None)
        return;
    EnsureClip();
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    const QRect maskRect(origin, mask.size());
    for (const QRect& c : clipRects) {
        QRect r = c & maskRect;
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* m = mask.constScanLine(y - origin.y());
            QRgb* row = reinterpret_cast<QRgb*>(bits + stride * y);
            for (int x = r.left(); x <= r.right(); ++x) {
                // Half coverage is the limit between in and out; a pixel is painted in full or not
                // at all.
                if (m[x - origin.x()] < 128)
                    continue;
                QRgb c2;
                if (brush.At(x, y, c2))
                    row[x] = 0xFF000000u | (ApplyRop2(rop2, c2, row[x]) & 0x00FFFFFFu);
            }
        }
    }
}

namespace {

// Coverage of a path as an 8-bit mask over its bounding box (clipped to `limit`).
bool PathMask(const QPainterPath& path, const QPen* pen, Qt::FillRule rule, const QRect& limit, QImage& mask,
              QPoint& origin) {
    // The box of the control points encloses the curve and is cheaper to find than the exact
    // bounds; it may be larger than needed, which only enlarges the mask.
    QRectF bounds = path.controlPointRect();
    if (pen)
        bounds =
            bounds.adjusted(-pen->widthF() - 2, -pen->widthF() - 2, pen->widthF() + 2, pen->widthF() + 2);
    // Rounded outwards, given a pixel to spare, then cut to the limit, so a huge path costs a mask
    // no larger than the visible area. False tells the caller there is nothing to paint.
    QRect box = bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & limit;
    if (box.isEmpty())
        return false;
    mask = QImage(box.size(), QImage::Format_Alpha8);
    if (mask.isNull())
        return false;
    // A new QImage holds uninitialised memory, which would otherwise show up as coverage.
    mask.fill(0);
    origin = box.topLeft();
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Moves the path so that its surface coordinates land in the mask; PaintMask adds the same
    // origin back.
    p.translate(-origin.x(), -origin.y());
    if (pen) {
        p.setPen(*pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        // The fill rule is part of the path, so it is set on a copy and the caller's path stays as
        // it was.
        QPainterPath filled = path;
        filled.setFillRule(rule);
        p.fillPath(filled, QColor(255, 255, 255));
    }
    return true;
}

// Copy-mode fills and strokes go straight onto the image through the painter, which needs
// the clip only when it is less than the whole image.
void ClipToSurface(QPainter& p, const DeviceContextPrivate& d, const QImage& img) {
    // Reads clipRects, clipBounds and effectiveClip as they are, so EnsureClip must have run
    // before.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!(d.clipRects.size() == 1 && d.clipBounds == img.rect()))
        p.setClipRegion(d.effectiveClip);
}

} // namespace

void DeviceContextPrivate::FillPath(const QPainterPath& path, Qt::FillRule rule, const BrushSampler& brush,
                                    int rop2) {
    if (brush.mode == BrushSampler::None)
        return;
    // A printer's page is drawn with the painter's own shapes and brushes, since there are no
    // surface pixels to combine. save and restore keep the clip and hints from leaking into later
    // drawing.
    if (QPainter* page = PagePainter()) {
        page->save();
        PreparePagePainter(*page);
        QPainterPath filled = path;
        filled.setFillRule(rule);
        QRgb c;
        if (brush.mode == BrushSampler::Hatch) {
            // Indexed by the HS_ values 0 to 5, so the order matters: HS_CROSS is 4 and picks
            // Qt::CrossPattern.
            static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                    Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            // The background goes first, because a Qt pattern brush paints its lines and leaves
            // the gaps open.
            if (brush.opaqueBack)
                page->fillPath(filled, QColor(brush.back));
            page->fillPath(filled, QBrush(QColor(brush.color), styles[std::clamp(brush.hatch, 0, 5)]));
        } else if (brush.At(0, 0, c)) {
            // A solid brush gives its colour here. A pattern brush gives that of its pixel at
            // device position (0, 0), and the page is filled with this single colour.
            page->fillPath(filled, QColor(c));
        }
        page->restore();
        return;
    }
    QImage* img = Surface();
    if (!img)
        return;
    EnsureClip();
    // A plain copy needs no old pixels and can go through the painter directly. Other brushes,
    // modes and mono surfaces take the mask route below, limited to the clip bounds.
    if (brush.mode == BrushSampler::Solid && rop2 == R2_COPYPEN && !Mono()) {
        QPainter p(img);
        ClipToSurface(p, *this, *img);
        QPainterPath filled = path;
        filled.setFillRule(rule);
        p.fillPath(filled, QColor(brush.color));
        return;
    }
    QImage mask;
    QPoint origin;
    if (PathMask(path, nullptr, rule, clipBounds, mask, origin))
        PaintMask(mask, origin, brush, rop2);
}

// The pen as a QPen, used for the page and, in StrokePath, for images as well.
QPen DeviceContextPrivate::PagePen() const {
    QPen pen{QColor(PenRgb())};
    int w = PenDeviceWidth();
    // Width 0 makes a cosmetic pen in Qt, one pixel wide under any transform.
    pen.setWidth(w <= 1 ? 0 : w);
    // Caps and joins matter for wide pens alone. Round is the result for any cap or join not named
    // here.
    if (a.pen && w > 1) {
        DWORD cap = a.pen->style & PS_ENDCAP_MASK, join = a.pen->style & PS_JOIN_MASK;
        pen.setCapStyle(cap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                        : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                  : Qt::RoundCap);
        pen.setJoinStyle(join == PS_JOIN_MITER   ? Qt::MiterJoin
                         : join == PS_JOIN_BEVEL ? Qt::BevelJoin
                                                 : Qt::RoundJoin);
    }
    if (a.pen) {
        switch (a.pen->LineStyle()) {
        case PS_DASH:
            pen.setStyle(Qt::DashLine);
            break;
        // Qt has no style for alternating pixels, so PS_ALTERNATE is drawn with dots.
        case PS_DOT:
        case PS_ALTERNATE:
            pen.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            pen.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
    }
    return pen;
}

// Replaces the painter's clip, so callers save the painter first and restore it afterwards.
void DeviceContextPrivate::PreparePagePainter(QPainter& p) const {
    EnsureClip();
    p.setClipRegion(effectiveClip);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void DeviceContextPrivate::StrokePath(const QPainterPath& path, bool) {
    if (PenIsNull())
        return;
    // Integer coordinates are pixel centres for the graphics interface and pixel corners
    // for the painter: strokes move by half a pixel.
    QPainterPath shifted = path.translated(0.5, 0.5);
    if (QPainter* page = PagePainter()) {
        // On the page R2_NOP is the one mode told apart, and draws nothing; in other modes the
        // pen's colour is painted as it is.
        if (a.rop2 == R2_NOP)
            return;
        page->save();
        PreparePagePainter(*page);
        page->setBrush(Qt::NoBrush);
        page->setPen(PagePen());
        page->drawPath(shifted);
        page->restore();
        return;
    }
    QImage* img = Surface();
    if (!img)
        return;
    EnsureClip();
    QPen pen = PagePen();
    pen.setColor(QColor(PenRgb()));
    if (a.rop2 == R2_COPYPEN && !Mono()) {
        QPainter p(img);
        ClipToSurface(p, *this, *img);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shifted);
        return;
    }
    QImage mask;
    QPoint origin;
    // The stroke becomes a mask and the pen a solid brush, so PaintMask can combine both under the
    // current mode. The fill rule passed here has no effect when a pen is given.
    if (PathMask(shifted, &pen, Qt::OddEvenFill, clipBounds, mask, origin)) {
        BrushSampler s;
        s.mode = BrushSampler::Solid;
        s.color = PenRgb();
        PaintMask(mask, origin, s, a.rop2);
    }
}
