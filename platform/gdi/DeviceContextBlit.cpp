// Bit transfers of DeviceContext: pattern fills, blits and stretches with ternary raster
// operations, monochrome/colour conversion by the text and background colours,
// transparent and alpha blits, DIB bits drawn to a device, and single pixels.
#include "platform/gdi/DeviceContext.h"
#include "platform/qt/DeviceContextPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct DestArea {
    QRect rect;
    bool flipX = false;
    bool flipY = false;
};

// A corner's coordinate plus an extent, kept in the range of int (the device then clamps it).
int FarCorner(int at, int extent) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(at) + extent, INT32_MIN, INT32_MAX));
}

bool MapArea(const DeviceContextPrivate& d, int x, int y, int w, int h, DestArea& out) {
    QPoint p1 = d.ToDevice(x, y), p2 = d.ToDevice(FarCorner(x, w), FarCorner(y, h));
    // A negative extent runs from the given pixel backwards: (3, -4) covers pixels 3 to 0,
    // mirrored, as the interface has it.
    out.flipX = p2.x() < p1.x();
    out.flipY = p2.y() < p1.y();
    int l = out.flipX ? p2.x() + 1 : p1.x(), r = out.flipX ? p1.x() + 1 : p2.x();
    int t = out.flipY ? p2.y() + 1 : p1.y(), b = out.flipY ? p1.y() + 1 : p2.y();
    out.rect = QRect(l, t, r - l, b - t);
    return !out.rect.isEmpty();
}

unsigned RopCode(DWORD rop) {
    return (rop >> 16) & 0xFF;
}

// Monochrome to colour: white takes the background colour and black the text colour of the
// destination. Colour to monochrome: the source's background colour becomes white, everything
// else black.
void ConvertForDestination(const DeviceContextPrivate& dst, const DeviceContextPrivate& src, QImage& part) {
    if (src.Mono() == dst.Mono())
        return;
    const QRgb back = dst.SurfaceRgb(dst.a.bkColor), fore = dst.SurfaceRgb(dst.a.textColor);
    const QRgb key = src.Rgb(src.a.bkColor) & 0xFFFFFF;
    for (int y = 0; y < part.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (src.Mono())
                row[x] = (row[x] & 0xFFFFFF) ? back : fore;
            else
                row[x] = ((row[x] & 0xFFFFFF) == key) ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
}

// A source rectangle of an image, in 64 bits: callers' offsets plus extents may pass the
// range of int.
struct SourceArea {
    std::int64_t left = 0, top = 0, width = 0, height = 0;
    bool flipX = false, flipY = false;
};

// The destination pixels of one axis that are both visible and fed by a pixel inside the
// image, and the image pixel of each (nearest to the destination pixel's centre). The fed
// pixels are one run, as the mapping is monotonic.
struct AxisMap {
    int first = 0;
    std::vector<int> source;
};

AxisMap MapAxis(int dstStart, int dstLength, std::int64_t srcStart, std::int64_t srcLength, bool flip,
                int imageLength, int visibleStart, int visibleEnd) {
    AxisMap map;
    if (dstLength <= 0 || srcLength <= 0)
        return map;
    const double step = static_cast<double>(srcLength) / dstLength;
    for (int i = visibleStart; i < visibleEnd; ++i) {
        const std::int64_t k = static_cast<std::int64_t>(i) - dstStart;
        std::int64_t u = static_cast<std::int64_t>(std::floor((static_cast<double>(k) + 0.5) * step));
        u = std::clamp<std::int64_t>(u, 0, srcLength - 1);
        if (flip)
            u = srcLength - 1 - u;
        const std::int64_t at = srcStart + u;
        if (at < 0 || at >= imageLength) {
            if (!map.source.empty())
                break;
            continue;
        }
        if (map.source.empty())
            map.first = i;
        map.source.push_back(static_cast<int>(at));
    }
    return map;
}

// The part of `image` that a stretch from `src` to `dst` puts on the visible pixels of the
// destination: the source is cut to the image and the destination to `visible` before any
// pixel is copied, so the work and memory follow what is drawn, never what was asked for.
// `drawn` is where the part goes; false when nothing is drawn or no image could be made.
// `pixels` says how the image's 32-bit pixels are read (and the part is made in it): with
// their fourth byte as alpha for alpha blends.
bool SampleSource(const QImage& image, const SourceArea& src, const QRect& dst, bool dstFlipX, bool dstFlipY,
                  const QRect& visible, bool smooth, QRect& drawn, QImage& out,
                  QImage::Format pixels = QImage::Format_RGB32) {
    const QRect area = dst & visible;
    if (area.isEmpty() || image.isNull() || src.width <= 0 || src.height <= 0)
        return false;
    const bool flipX = src.flipX != dstFlipX, flipY = src.flipY != dstFlipY;
    const AxisMap cols = MapAxis(dst.left(), dst.width(), src.left, src.width, flipX, image.width(),
                                 area.left(), area.left() + area.width());
    const AxisMap rows = MapAxis(dst.top(), dst.height(), src.top, src.height, flipY, image.height(),
                                 area.top(), area.top() + area.height());
    if (cols.source.empty() || rows.source.empty())
        return false;
    drawn = QRect(cols.first, rows.first, static_cast<int>(cols.source.size()),
                  static_cast<int>(rows.source.size()));
    QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                     ? image
                     : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.format() != pixels)
        rgb = QImage(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), pixels);
    if (smooth) {
        // Filtered from the source pixels the drawn part covers.
        const auto [x0, x1] = std::minmax_element(cols.source.begin(), cols.source.end());
        const auto [y0, y1] = std::minmax_element(rows.source.begin(), rows.source.end());
        QImage part = rgb.copy(QRect(QPoint(*x0, *y0), QPoint(*x1, *y1)));
        if (part.isNull())
            return false;
        part =
            part.mirrored(flipX, flipY).scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        out = part.convertToFormat(pixels);
        return !out.isNull() && out.size() == drawn.size();
    }
    out = QImage(drawn.size(), pixels);
    if (out.isNull())
        return false;
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* from =
            reinterpret_cast<const QRgb*>(rgb.constScanLine(rows.source[static_cast<std::size_t>(y)]));
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            to[x] = from[cols.source[static_cast<std::size_t>(x)]];
    }
    return true;
}

SourceArea WholeSource(const DestArea& area) {
    SourceArea s;
    s.left = area.rect.left();
    s.top = area.rect.top();
    s.width = area.rect.width();
    s.height = area.rect.height();
    s.flipX = area.flipX;
    s.flipY = area.flipY;
    return s;
}

// Source pixels in the destination's colours, mirrored and stretched to the visible part of
// the destination (`drawn`).
bool PrepareSource(const DeviceContextPrivate& dst, const DeviceContextPrivate& src, const DestArea& srcArea,
                   const DestArea& dstArea, QRect& drawn, QImage& out) {
    QImage* image = src.Surface(false);
    if (!image)
        return false;
    const SourceArea area = WholeSource(srcArea);
    dst.EnsureClip();
    const bool smooth = dst.a.stretchMode == HALFTONE && !dst.Mono() && !src.Mono();
    QImage part;
    if (!SampleSource(*image, area, dstArea.rect, dstArea.flipX, dstArea.flipY, dst.clipBounds, smooth, drawn,
                      part))
        return false;
    ConvertForDestination(dst, src, part);
    out = part;
    return true;
}

// Combines source (sized to `dest`, or null) and the destination's brush into the surface.
void RasterBlit(DeviceContextPrivate& d, const QRect& dest, const QImage* src, unsigned code) {
    QImage* img = d.Surface();
    if (!img)
        return;
    d.EnsureClip();
    BrushSampler pattern;
    if (RopUsesPattern(code)) {
        pattern = d.SamplerFor(d.a.brush.get());
        pattern.opaqueBack = true;
    }
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    for (const QRect& c : d.clipRects) {
        QRect r = c & dest;
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + stride * y);
            const QRgb* srow =
                src ? reinterpret_cast<const QRgb*>(src->constScanLine(y - dest.top())) - dest.left()
                    : nullptr;
            if (code == 0xCC && srow) {
                for (int x = r.left(); x <= r.right(); ++x)
                    row[x] = srow[x] | 0xFF000000u;
                continue;
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                QRgb p = 0;
                if (pattern.mode != BrushSampler::None)
                    pattern.At(x, y, p);
                QRgb s = srow ? srow[x] : 0;
                row[x] = 0xFF000000u | (ApplyRop3(code, p, s, row[x]) & 0x00FFFFFFu);
            }
        }
    }
}

QImage WithTransparent(const QImage& src, QRgb key) {
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) ? 0u : (row[x] | 0xFF000000u);
    }
    return out;
}

// A printer cannot read its page back: raster operations become the drawing that gives the
// same page on white paper for the masking idioms the program uses.
void PageBlit(DeviceContextPrivate& d, QPainter& p, const QRect& dest, const QImage* src, unsigned code) {
    p.save();
    d.PreparePagePainter(p);
    BrushSampler pattern = d.SamplerFor(d.a.brush.get());
    QRgb pc = 0xFF000000u;
    pattern.At(0, 0, pc);
    switch (code) {
    case 0x00:
        p.fillRect(dest, Qt::black);
        break;
    case 0xFF:
        p.fillRect(dest, Qt::white);
        break;
    case 0xF0:
        p.fillRect(dest, QColor(pc));
        break;
    case 0x88: // AND: white source leaves the page alone
        if (src)
            p.drawImage(dest, WithTransparent(*src, 0xFFFFFF));
        break;
    case 0xEE: // OR, XOR: black source leaves the page alone
    case 0x66:
        if (src)
            p.drawImage(dest, WithTransparent(*src, 0x000000));
        break;
    case 0x33:
        if (src) {
            QImage inv = *src;
            inv.invertPixels();
            p.drawImage(dest, inv);
        }
        break;
    case 0xB8: // the pattern where the source is black
        if (src) {
            QImage m = src->convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < m.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(m.scanLine(y));
                for (int x = 0; x < m.width(); ++x)
                    row[x] = (row[x] & 0xFFFFFF) ? 0u : (pc | 0xFF000000u);
            }
            p.drawImage(dest, m);
        }
        break;
    case 0x55:
    case 0x5A:
    case 0xFA:
        break;
    default:
        if (src && RopUsesSource(code))
            p.drawImage(dest, *src);
        else if (RopUsesPattern(code))
            p.fillRect(dest, QColor(pc));
        break;
    }
    p.restore();
}

void Blit(DeviceContextPrivate& d, const QRect& dest, const QImage* src, unsigned code) {
    if (src && (src->isNull() || src->size() != dest.size()))
        return; // no image could be made for it
    if (d.Raster())
        RasterBlit(d, dest, src, code);
    else if (QPainter* page = d.PagePainter())
        PageBlit(d, *page, dest, src, code);
}

} // namespace

BOOL DeviceContext::PatBlt(int x, int y, int width, int height, DWORD rop) {
    const unsigned code = RopCode(rop);
    if (RopUsesSource(code))
        return FALSE;
    DestArea area;
    if (!MapArea(*d, x, y, width, height, area) || !d->CanDraw())
        return TRUE;
    Blit(*d, area.rect, nullptr, code);
    return TRUE;
}

BOOL DeviceContext::BitBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
    const unsigned code = RopCode(rop);
    if (!RopUsesSource(code))
        return PatBlt(x, y, width, height, rop);
    DeviceContextPrivate* s = DcData(source);
    if (!s)
        return FALSE;
    // The source extent is the destination's, in the source's own logical units.
    return StretchBlt(x, y, width, height, source, xSrc, ySrc,
                      static_cast<int>(std::lround(width * d->ScaleX() / s->ScaleX())),
                      static_cast<int>(std::lround(height * d->ScaleY() / s->ScaleY())), rop);
}

BOOL DeviceContext::StretchBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                               int widthSrc, int heightSrc, DWORD rop) {
    const unsigned code = RopCode(rop);
    if (!RopUsesSource(code))
        return PatBlt(x, y, width, height, rop);
    DeviceContextPrivate* s = DcData(source);
    if (!s || !s->Raster())
        return FALSE;
    DestArea dst, src;
    if (!MapArea(*d, x, y, width, height, dst) || !MapArea(*s, xSrc, ySrc, widthSrc, heightSrc, src))
        return TRUE;
    if (!d->CanDraw())
        return TRUE;
    QImage prepared;
    QRect drawn;
    if (PrepareSource(*d, *s, src, dst, drawn, prepared))
        Blit(*d, drawn, &prepared, code);
    return TRUE;
}

BOOL DeviceContext::TransparentBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                                   int widthSrc, int heightSrc, UINT transparent) {
    DeviceContextPrivate* s = DcData(source);
    if (!s || !s->Raster() || width < 0 || height < 0 || widthSrc < 0 || heightSrc < 0)
        return FALSE;
    DestArea dst, src;
    if (!MapArea(*d, x, y, width, height, dst) || !MapArea(*s, xSrc, ySrc, widthSrc, heightSrc, src))
        return TRUE;
    if (!d->CanDraw())
        return TRUE;
    d->EnsureClip();
    QRect drawn;
    QImage part;
    if (!SampleSource(*s->Surface(false), WholeSource(src), dst.rect, dst.flipX, dst.flipY, d->clipBounds,
                      false, drawn, part))
        return TRUE;
    const QRgb key = s->Rgb(transparent) & 0xFFFFFF;
    // The key is compared in the source's colours; what stays is converted as any blit.
    QImage converted = part;
    ConvertForDestination(*d, *s, converted);
    if (QPainter* page = d->PagePainter()) {
        QImage masked = converted.convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < masked.height(); ++yy) {
            QRgb* row = reinterpret_cast<QRgb*>(masked.scanLine(yy));
            const QRgb* keyRow = reinterpret_cast<const QRgb*>(part.constScanLine(yy));
            for (int xx = 0; xx < masked.width(); ++xx)
                row[xx] = ((keyRow[xx] & 0xFFFFFF) == key) ? 0u : (row[xx] | 0xFF000000u);
        }
        page->save();
        d->PreparePagePainter(*page);
        page->drawImage(drawn, masked);
        page->restore();
        return TRUE;
    }
    QImage* img = d->Surface();
    for (const QRect& c : d->clipRects) {
        QRect r = c & drawn;
        for (int yy = r.top(); yy <= r.bottom(); ++yy) {
            QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(yy));
            const QRgb* keyRow = reinterpret_cast<const QRgb*>(part.constScanLine(yy - drawn.top()));
            const QRgb* srcRow = reinterpret_cast<const QRgb*>(converted.constScanLine(yy - drawn.top()));
            for (int xx = r.left(); xx <= r.right(); ++xx) {
                int sx = xx - drawn.left();
                if ((keyRow[sx] & 0xFFFFFF) != key)
                    row[xx] = srcRow[sx] | 0xFF000000u;
            }
        }
    }
    return TRUE;
}

BOOL DeviceContext::AlphaBlend(int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                               int widthSrc, int heightSrc, BLENDFUNCTION blend) {
    DeviceContextPrivate* s = DcData(source);
    if (!s || !s->Raster() || width < 0 || height < 0 || widthSrc < 0 || heightSrc < 0 ||
        blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    DestArea dst, src;
    if (!MapArea(*d, x, y, width, height, dst) || !MapArea(*s, xSrc, ySrc, widthSrc, heightSrc, src))
        return TRUE;
    if (!d->CanDraw())
        return TRUE;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    // The source's fourth byte is its alpha (premultiplied), as a 32-bit DIB section holds it.
    d->EnsureClip();
    QRect drawn;
    QImage premul;
    if (!SampleSource(*s->Surface(false), WholeSource(src), dst.rect, dst.flipX, dst.flipY, d->clipBounds,
                      true, drawn, premul,
                      perPixel ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32))
        return TRUE;
    if (premul.format() != QImage::Format_ARGB32_Premultiplied)
        premul = premul.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const unsigned sca = blend.SourceConstantAlpha;
    if (QPainter* page = d->PagePainter()) {
        page->save();
        d->PreparePagePainter(*page);
        page->setOpacity(sca / 255.0);
        page->drawImage(drawn, premul);
        page->restore();
        return TRUE;
    }
    QImage* img = d->Surface();
    d->EnsureClip();
    for (const QRect& c : d->clipRects) {
        QRect r = c & drawn;
        for (int yy = r.top(); yy <= r.bottom(); ++yy) {
            QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(yy));
            const QRgb* srow = reinterpret_cast<const QRgb*>(premul.constScanLine(yy - drawn.top()));
            for (int xx = r.left(); xx <= r.right(); ++xx) {
                QRgb sp = srow[xx - drawn.left()], dp = row[xx];
                unsigned sa = perPixel ? qAlpha(sp) : 255u;
                unsigned fa = sa * sca / 255u; // effective source alpha
                auto ch = [&](unsigned sc, unsigned dc) {
                    unsigned v = (sc * sca + 127) / 255 + (dc * (255 - fa) + 127) / 255;
                    return std::min(v, 255u);
                };
                if (d->Mono()) {
                    QRgb mixed =
                        qRgb(ch(qRed(sp), qRed(dp)), ch(qGreen(sp), qGreen(dp)), ch(qBlue(sp), qBlue(dp)));
                    row[xx] = MonoOf(mixed);
                } else {
                    row[xx] =
                        qRgb(ch(qRed(sp), qRed(dp)), ch(qGreen(sp), qGreen(dp)), ch(qBlue(sp), qBlue(dp)));
                }
            }
        }
    }
    return TRUE;
}

int DeviceContext::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
                                 int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage,
                                 DWORD rop) {
    if (!info || !bits)
        return 0;
    QImage decoded;
    if (!DecodeDib(info, usage, bits, static_cast<std::size_t>(-1), decoded, d->a.palette.get()))
        return 0;
    const std::int64_t dibHeight = decoded.height();
    // Source rectangles of bottom-up DIBs count from the bottom row.
    const std::int64_t top = info->bmiHeader.biHeight > 0
                                 ? dibHeight - ySrc - static_cast<std::int64_t>(heightSrc)
                                 : static_cast<std::int64_t>(ySrc);
    SourceArea src;
    src.left = std::min<std::int64_t>(xSrc, static_cast<std::int64_t>(xSrc) + widthSrc);
    src.top = std::min<std::int64_t>(top, top + heightSrc);
    src.width = std::abs(static_cast<std::int64_t>(widthSrc));
    src.height = std::abs(static_cast<std::int64_t>(heightSrc));
    src.flipX = widthSrc < 0;
    src.flipY = heightSrc < 0;
    DestArea dst;
    if (!MapArea(*d, x, y, width, height, dst) || src.width == 0 || src.height == 0)
        return 0;
    if (!d->CanDraw())
        return std::abs(heightSrc);
    d->EnsureClip();
    const bool smooth = d->a.stretchMode == HALFTONE && !d->Mono();
    QRect drawn;
    QImage part;
    if (!SampleSource(decoded, src, dst.rect, dst.flipX, dst.flipY, d->clipBounds, smooth, drawn, part))
        return std::abs(heightSrc);
    if (d->Mono()) {
        for (int yy = 0; yy < part.height(); ++yy) {
            QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(yy));
            for (int xx = 0; xx < part.width(); ++xx)
                row[xx] = MonoOf(row[xx]);
        }
    }
    Blit(*d, drawn, &part, RopCode(rop));
    return std::abs(heightSrc);
}

COLORREF DeviceContext::SetPixel(int x, int y, COLORREF color) {
    QPoint p = d->ToDevice(x, y);
    const QRgb c = d->SurfaceRgb(color);
    if (QImage* img = d->Surface()) {
        if (!d->InClip(p.x(), p.y()))
            return CLR_INVALID;
        reinterpret_cast<QRgb*>(img->scanLine(p.y()))[p.x()] = c | 0xFF000000u;
    } else if (QPainter* page = d->PagePainter()) {
        page->save();
        d->PreparePagePainter(*page);
        page->fillRect(QRect(p, QSize(1, 1)), QColor(c));
        page->restore();
    }
    return RgbToColor(c);
}

COLORREF DeviceContext::GetPixel(int x, int y) const {
    QImage* img = d->Surface(false);
    if (!img)
        return CLR_INVALID;
    QPoint p = d->ToDevice(x, y);
    if (!d->InClip(p.x(), p.y()))
        return CLR_INVALID;
    return RgbToColor(reinterpret_cast<const QRgb*>(img->constScanLine(p.y()))[p.x()]);
}
