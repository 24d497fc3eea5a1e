// The state and raster machinery behind DeviceContext, shared by its source files.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/qt/GdiObjectData.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

class QPrinter;

// What SaveDC keeps.
struct DcAttributes {
    std::shared_ptr<GdiPenData> pen;
    std::shared_ptr<GdiBrushData> brush;
    std::shared_ptr<GdiFontData> font;
    std::shared_ptr<GdiPaletteData> palette;
    std::shared_ptr<GdiBitmapData> bitmap; // memory contexts
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int charExtra = 0;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    POINT brushOrg{0, 0};
    POINT position{0, 0};
    bool hasClip = false;
    QRegion clip; // device units
};

// A font made real for one device scale.
struct RealizedFont {
    const GdiFontData* source = nullptr;
    LOGFONTW logFont;
    double scale = 0;
    bool aliased = false;
    QFont font;
    TEXTMETRICW metrics; // device units
    int emPixels = 0;
    int dpi = 0;
    // Texts already measured in this font, in device units before any character extra;
    // shared by every copy of the realized font, as shaping a text again is the dear part of
    // drawing it.
    std::shared_ptr<QHash<QString, int>> widths;
};

// How a brush paints one pixel.
struct BrushSampler {
    enum Mode { None, Solid, Hatch, Pattern } mode = None;
    QRgb color = 0xFF000000u;
    QRgb back = 0xFFFFFFFFu;
    bool opaqueBack = true;
    int hatch = 0;
    QImage pattern;
    bool monoPattern = false;
    QRgb fore = 0xFF000000u;
    int orgX = 0;
    int orgY = 0;
    // False when the pixel is left alone (a hatch gap on a transparent background).
    bool At(int x, int y, QRgb& out) const;
};

struct DeviceContextPrivate {
    DeviceContext* q = nullptr;
    DeviceContext::Kind kind = DeviceContext::Kind::Information;
    DcAttributes a;
    std::vector<DcAttributes> saved;

    // Surfaces.
    QImage* image = nullptr; // image contexts: not owned
    // Whether the surface was asked for to be written: a window DC that only measured
    // leaves the window's picture as it was, and need not show it again.
    mutable bool surfaceWritten = false;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> printerPainter;
    bool docStarted = false;
    bool pageStarted = false;
    bool pageDrawnBefore = false; // a page of this document was started: the next is a new sheet

    // Device description.
    int technology = DT_RASDISPLAY;
    int dpiX = 96;
    int dpiY = 96;
    int horzRes = 1920;
    int vertRes = 1080;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;

    // The region outside which nothing is drawn whatever the clip region says (the part
    // of a window that needs painting); none means the whole surface.
    std::optional<QRegion> visible;

    // Derived, rebuilt on demand.
    mutable bool clipValid = false;
    mutable QRegion effectiveClip;
    mutable std::vector<QRect> clipRects;
    mutable QRect clipBounds;
    mutable RealizedFont fontCache;
    int styleCounter = 0;

    // --- surfaces ---
    // The raster image drawn on, or null (printers, information and metafile contexts).
    // forWrite marks a DIB section's copy as newer than its memory.
    QImage* Surface(bool forWrite = true) const;
    bool Raster() const { return Surface(false) != nullptr; }
    bool Mono() const;
    // The painter of the open printer page, or null.
    QPainter* PagePainter() const;
    bool CanDraw() const { return Raster() || PagePainter(); }
    QRect SurfaceRect() const;
    void BitmapLeaves(const std::shared_ptr<GdiBitmapData>& bitmap);
    void BitmapEnters(const std::shared_ptr<GdiBitmapData>& bitmap);

    // --- mapping ---
    bool IdentityScale() const;
    double ScaleX() const;
    double ScaleY() const;
    QPoint ToDevice(int x, int y) const;
    QPointF ToDeviceF(double x, double y) const;
    QPoint ToLogical(int x, int y) const;
    // Device rectangle of two logical corners, normalised, right and bottom exclusive.
    QRect DeviceRect(int left, int top, int right, int bottom) const;
    int DeviceLength(int logical, bool vertical) const;
    void RecomputeExtents();

    // --- clipping ---
    void InvalidateClip() { clipValid = false; }
    void EnsureClip() const;
    bool InClip(int x, int y) const;
    QRegion WholeDevice() const;
    QRegion CurrentClipOrWhole() const;

    // --- colours and objects ---
    QRgb Rgb(COLORREF color) const;
    QRgb SurfaceRgb(COLORREF color) const; // mapped to black/white on monochrome surfaces
    QRgb PenRgb() const;
    BrushSampler SamplerFor(const GdiBrushData* brush) const;
    bool PenIsNull() const;
    int PenDeviceWidth() const; // 0 or 1: a thin line

    // --- raster primitives (device units, clipped, with ROP2) ---
    void ThinPolyline(const std::vector<QPoint>& points, bool closed);
    void ThinSegment(QPoint from, QPoint to);
    void FillRectBrush(const QRect& rect, const BrushSampler& brush, int rop2);
    void FillRegionBrush(const QRegion& region, const BrushSampler& brush, int rop2);
    // Fills the pixels a painter path covers (aliased) with a brush or colour.
    void FillPath(const QPainterPath& path, Qt::FillRule rule, const BrushSampler& brush, int rop2);
    void StrokePath(const QPainterPath& path, bool closedShape);
    void PaintMask(const QImage& mask, QPoint origin, const BrushSampler& brush, int rop2);
    void PreparePagePainter(QPainter& p) const;
    QPen PagePen() const;

    // --- fonts and text (DeviceContextText.cpp) ---
    const RealizedFont& Font() const;
    static RealizedFont Realize(const LOGFONTW& font, double scale, bool aliased, int dpiY);
    int TextWidth(const RealizedFont& f, const QString& text) const;

    // --- the DIB section and others that need flushing on request ---
    void FlushDib();
};

// Truth tables of the raster operations, on 24-bit colours.
inline quint32 ApplyRop2(int rop, quint32 pen, quint32 dst) {
    switch (rop) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(pen | dst);
    case R2_MASKNOTPEN:
        return ~pen & dst;
    case R2_NOTCOPYPEN:
        return ~pen;
    case R2_MASKPENNOT:
        return pen & ~dst;
    case R2_NOT:
        return ~dst;
    case R2_XORPEN:
        return pen ^ dst;
    case R2_NOTMASKPEN:
        return ~(pen & dst);
    case R2_MASKPEN:
        return pen & dst;
    case R2_NOTXORPEN:
        return ~(pen ^ dst);
    case R2_NOP:
        return dst;
    case R2_MERGENOTPEN:
        return ~pen | dst;
    case R2_COPYPEN:
        return pen;
    case R2_MERGEPENNOT:
        return pen | ~dst;
    case R2_MERGEPEN:
        return pen | dst;
    case R2_WHITE:
        return 0xFFFFFFFFu;
    default:
        return pen;
    }
}

inline quint32 ApplyRop3(unsigned code, quint32 p, quint32 s, quint32 d) {
    switch (code) {
    case 0xCC:
        return s;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x55:
        return ~d;
    case 0xF0:
        return p;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFFu;
    case 0x33:
        return ~s;
    case 0x5A:
        return p ^ d;
    case 0xB8:
        return ((d ^ p) & s) ^ p;
    case 0xFA:
        return d | p;
    default: {
        quint32 r = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if (code & (1u << i))
                r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
        return r;
    }
    }
}

inline bool RopUsesSource(unsigned code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}
inline bool RopUsesPattern(unsigned code) {
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}
inline bool RopUsesDest(unsigned code) {
    return ((code >> 1) & 0x55) != (code & 0x55);
}

// The context behind a handle, or null.
inline DeviceContextPrivate* DcData(HDC dc) {
    return dc ? dc->Private() : nullptr;
}

// Face names the program asks for, mapped onto the installed families.
QString ResolveFontFamily(const char16_t* face, BYTE pitchAndFamily);
