// DeviceContext's state: construction, surfaces, logical-to-device mapping, selected
// objects, attributes, saved states, clipping, print jobs and device capabilities, and the
// image contexts windows draw through. Drawing is in DeviceContextDraw.cpp over the pixel
// work of DeviceContextRaster.cpp; the handle calls are in DeviceContextHandles.cpp.
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtDrawing.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

namespace {

// Registry of the contexts now alive. The mutex guards both the set and the listener pointer. The
// constructors insert and the destructor erases, so a pointer found in the set while the lock is
// held belongs to a context whose private data still exists.
struct LiveContexts {
    std::mutex mutex;
    std::set<DeviceContext*> all;
    void (*destroyListener)(HDC) = nullptr;
};

// The registry is allocated once and not deleted, so a context destroyed late, during the teardown
// of other static objects, still finds its mutex and set.
LiveContexts& Live() {
    static LiveContexts* live = new LiveContexts;
    return *live;
}

// Stands for an edge beyond the reach of real coordinates, yet small enough that twice the value,
// 134217726, still fits an int. That keeps the width of a whole-plane rectangle from overflowing.
constexpr int kHuge = 0x3FFFFFF;

// Halves round upwards, so 2.5 gives 3 and -2.5 gives -2. The limits are tested before the cast
// because casting a double outside the range of int is undefined.
int RoundToInt(double v) {
    v = std::floor(v + 0.5);
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// Classes a region by its rectangles: none, exactly one, or several. The clip calls answer with
// this value.
int RegionKind(const QRegion& r) {
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// An unknown mode sets ok to false and hands back the current region, so the caller can refuse
// without having changed its clip. RGN_COPY ignores the current region altogether.
QRegion Combine(const QRegion& current, const QRegion& r, int mode, bool& ok) {
    ok = true;
    switch (mode) {
    case RGN_AND:
        return current & r;
    case RGN_OR:
        return current | r;
    case RGN_XOR:
        return current ^ r;
    case RGN_DIFF:
        return current - r;
    case RGN_COPY:
        return r;
    default:
        ok = false;
        return current;
    }
}

// The handle of a selected object, null when none is selected.
template <class T>
HGDIOBJ HandleOf(const std::shared_ptr<T>& object) {
    return object ? object->handle : nullptr;
}

} // namespace

// --- construction --------------------------------------------------------------------------

static void InitDefaults(DeviceContextPrivate& d) {
    // The casts are unchecked, so each stock identifier must name an object of the type it is cast
    // to. No bitmap is chosen here, because only memory contexts have one.
    d.a.pen = std::static_pointer_cast<GdiPenData>(GdiStock(BLACK_PEN));
    d.a.brush = std::static_pointer_cast<GdiBrushData>(GdiStock(WHITE_BRUSH));
    d.a.font = std::static_pointer_cast<GdiFontData>(GdiStock(SYSTEM_FONT));
    d.a.palette = std::static_pointer_cast<GdiPaletteData>(GdiStock(DEFAULT_PALETTE));
}

DeviceContext::DeviceContext() : DeviceContext(Kind::Information) {}

// Resolution and page metrics are copied from the reference context once; later changes to the
// reference do not reach this one. Without a usable reference, the defaults of
// DeviceContextPrivate stand.
DeviceContext::DeviceContext(Kind kind, HDC reference) : d(std::make_unique<DeviceContextPrivate>()) {
    d->q = this;
    d->kind = kind;
    InitDefaults(*d);
    if (DeviceContextPrivate* ref = DcData(reference)) {
        d->technology = kind == Kind::Metafile ? DT_METAFILE : ref->technology;
        d->dpiX = ref->dpiX;
        d->dpiY = ref->dpiY;
        d->horzRes = ref->horzRes;
        d->vertRes = ref->vertRes;
        d->physicalWidth = ref->physicalWidth;
        d->physicalHeight = ref->physicalHeight;
        d->physicalOffsetX = ref->physicalOffsetX;
        d->physicalOffsetY = ref->physicalOffsetY;
    } else if (kind == Kind::Metafile) {
        d->technology = DT_METAFILE;
    }
    if (kind == Kind::Memory) {
        // The starting bitmap is put in place directly and not through BitmapEnters, so this
        // context is not recorded as its holder.
        d->a.bitmap = GdiDefaultBitmap();
        // Memory contexts of a printer draw bitmaps for it: they are raster all the same.
        d->technology = DT_RASDISPLAY;
    }
    // Registration comes last, when the private data is complete, because FlushAllDibSections may
    // walk the set from another thread as soon as the lock is released.
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().all.insert(this);
}

// Takes ownership of data the caller has already filled in. InitDefaults touches just the pen,
// brush, font and palette, so the caller's kind, image and resolution survive.
DeviceContext::DeviceContext(std::unique_ptr<DeviceContextPrivate> data) : d(std::move(data)) {
    d->q = this;
    InitDefaults(*d);
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().all.insert(this);
}

// The listener is copied under the lock but called after it is released. The mutex is not
// recursive, so a listener that creates or destroys a context would otherwise deadlock. The
// private data is still whole when the listener runs.
DeviceContext::~DeviceContext() {
    void (*listener)(HDC) = nullptr;
    {
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().all.erase(this);
        listener = Live().destroyListener;
    }
    if (listener)
        listener(this);
    // A painter has to end before the device it paints on goes away, so this is done explicitly
    // and not left to the order in which the members are destroyed.
    if (d->printerPainter && d->printerPainter->isActive())
        d->printerPainter->end();
    // Pixels drawn on a DIB section are written back and the bitmap is released, so that another
    // memory context can select it.
    if (d->a.bitmap)
        d->BitmapLeaves(d->a.bitmap);
}

// There is one listener for all contexts; a new one replaces the old, and null turns the notice
// off.
void DeviceContext::SetDestroyListener(void (*listener)(HDC)) {
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().destroyListener = listener;
}

// Brings the bits of DIB sections up to date with what was drawn on them. The lock is held for the
// whole walk, so a context being destroyed on another thread waits at its erase and keeps its data
// until the walk is over.
void DeviceContext::FlushAllDibSections() {
    std::lock_guard<std::mutex> lock(Live().mutex);
    for (DeviceContext* dc : Live().all)
        dc->d->FlushDib();
}

DeviceContext::Kind DeviceContext::GetKind() const {
    return d->kind;
}

// Information, printer and image contexts all answer OBJ_DC; only memory and metafile contexts are
// told apart.
DWORD DeviceContext::GetObjectType() const {
    switch (d->kind) {
    case Kind::Memory:
        return OBJ_MEMDC;
    case Kind::Metafile:
        return OBJ_ENHMETADC;
    default:
        return OBJ_DC;
    }
}

bool DeviceContext::IsPrinting() const {
    return d->kind == Kind::Printer;
}

bool DeviceContext::HasMonochromeSurface() const {
    return d->Mono();
}

// --- surfaces --------------------------------------------------------------------------------

QImage* DeviceContextPrivate::Surface(bool forWrite) const {
    // The mark is sticky: one request for writing sets it, and later reads leave it set.
    // ImageDCWasWritten reports it.
    surfaceWritten = surfaceWritten || forWrite;
    if (kind == DeviceContext::Kind::Image)
        return image;
    if (kind == DeviceContext::Kind::Memory && a.bitmap) {
        GdiBitmapData* bm = a.bitmap.get();
        // A DIB section has two copies of its pixels: the bits the program can reach and the image
        // drawn on. While the image is clean, the bits are loaded again at each call, since the
        // program may have changed them. Once the image is dirty it is the newer copy, and loading
        // would wipe out the drawing until FlushDib or BitmapLeaves writes it back.
        if (bm->dibSection) {
            if (!bm->imageDirty)
                bm->DibToImage();
            if (forWrite)
                bm->imageDirty = true;
        }
        return &bm->image;
    }
    return nullptr;
}

bool DeviceContextPrivate::Mono() const {
    return kind == DeviceContext::Kind::Memory && a.bitmap && a.bitmap->mono;
}

// Null except between StartPage and EndPage, so drawing outside a page finds no painter.
QPainter* DeviceContextPrivate::PagePainter() const {
    if (kind == DeviceContext::Kind::Printer && pageStarted && printerPainter && printerPainter->isActive())
        return printerPainter.get();
    return nullptr;
}

QRect DeviceContextPrivate::SurfaceRect() const {
    if (kind == DeviceContext::Kind::Image)
        return image ? image->rect() : QRect();
    if (kind == DeviceContext::Kind::Memory)
        return a.bitmap ? a.bitmap->image.rect() : QRect();
    if (kind == DeviceContext::Kind::Printer)
        return QRect(0, 0, horzRes, vertRes);
    // Information and metafile contexts have no pixels to bound them, so they get a rectangle that
    // is endless in practice.
    return QRect(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge);
}

// The opposite direction to Surface: the image goes back into the bits. Clearing the dirty flag
// afterwards makes the next Surface call load from the bits again.
void DeviceContextPrivate::FlushDib() {
    if (kind == DeviceContext::Kind::Memory && a.bitmap && a.bitmap->dibSection && a.bitmap->imageDirty) {
        a.bitmap->ImageToDib();
        a.bitmap->imageDirty = false;
    }
}

void DeviceContextPrivate::BitmapLeaves(const std::shared_ptr<GdiBitmapData>& bm) {
    if (!bm)
        return;
    // The holder is cleared only when it is this context, so a bitmap held by another one keeps
    // its record.
    if (bm->selectedIn == q)
        bm->selectedIn = nullptr;
    // This is the last chance for this context to write the drawing back, as FlushDib looks only
    // at the bitmap selected at the time.
    if (bm->dibSection && bm->imageDirty) {
        bm->ImageToDib();
        bm->imageDirty = false;
    }
}

void DeviceContextPrivate::BitmapEnters(const std::shared_ptr<GdiBitmapData>& bm) {
    if (!bm)
        return;
    // Stock bitmaps record no holder, which lets several memory contexts have the same one
    // selected at once.
    if (!bm->stock)
        bm->selectedIn = q;
    // The effective clip starts from the bitmap's rectangle, so a new bitmap makes the cached clip
    // stale.
    clipValid = false;
}

// --- mapping ---------------------------------------------------------------------------------

bool DeviceContextPrivate::IdentityScale() const {
    // True when one logical unit is one device pixel on both axes, in the same direction. The
    // mapping then needs only the origins and can stay in whole numbers.
    return a.mapMode == MM_TEXT || (a.windowExt.cx == a.viewportExt.cx && a.windowExt.cy == a.viewportExt.cy);
}

// A zero window extent counts as scale 1 to avoid a division by zero. A negative result mirrors
// the axis.
double DeviceContextPrivate::ScaleX() const {
    if (a.mapMode == MM_TEXT || a.windowExt.cx == 0)
        return 1.0;
    return static_cast<double>(a.viewportExt.cx) / a.windowExt.cx;
}

double DeviceContextPrivate::ScaleY() const {
    if (a.mapMode == MM_TEXT || a.windowExt.cy == 0)
        return 1.0;
    return static_cast<double>(a.viewportExt.cy) / a.windowExt.cy;
}

QPoint DeviceContextPrivate::ToDevice(int x, int y) const {
    // Sums are made in 64 bits so that extreme coordinates cannot wrap, then held within kHuge.
    // The scaled path below goes through double and is limited by RoundToInt instead. With
    // MM_LOMETRIC at 96 dpi and both origins at zero, (127, 100) becomes (48, -38).
    if (IdentityScale()) {
        std::int64_t dx = std::int64_t(x) - a.windowOrg.x + a.viewportOrg.x;
        std::int64_t dy = std::int64_t(y) - a.windowOrg.y + a.viewportOrg.y;
        return QPoint(static_cast<int>(std::clamp<std::int64_t>(dx, -kHuge, kHuge)),
                      static_cast<int>(std::clamp<std::int64_t>(dy, -kHuge, kHuge)));
    }
    return QPoint(RoundToInt((double(x) - a.windowOrg.x) * ScaleX() + a.viewportOrg.x),
                  RoundToInt((double(y) - a.windowOrg.y) * ScaleY() + a.viewportOrg.y));
}

// Keeps the fractions for callers that need them, so unlike ToDevice it neither rounds nor limits
// the result.
QPointF DeviceContextPrivate::ToDeviceF(double x, double y) const {
    return QPointF((x - a.windowOrg.x) * ScaleX() + a.viewportOrg.x,
                   (y - a.windowOrg.y) * ScaleY() + a.viewportOrg.y);
}

// The inverse of ToDevice, but rounding means a round trip may not be exact. With MM_LOMETRIC at
// 96 dpi, logical x 100 maps to pixel 38, and pixel 38 maps back to 101.
QPoint DeviceContextPrivate::ToLogical(int x, int y) const {
    if (IdentityScale())
        return QPoint(x - a.viewportOrg.x + a.windowOrg.x, y - a.viewportOrg.y + a.windowOrg.y);
    return QPoint(RoundToInt((double(x) - a.viewportOrg.x) / ScaleX() + a.windowOrg.x),
                  RoundToInt((double(y) - a.viewportOrg.y) / ScaleY() + a.windowOrg.y));
}

// The corners are sorted because a mirrored axis swaps them. With MM_LOMETRIC at 96 dpi, (0, 0,
// 254, 254) maps to y values 0 and -96, giving a rectangle at (0, -96) of 96 by 96. Right and
// bottom are exclusive, so equal edges give an empty rectangle.
QRect DeviceContextPrivate::DeviceRect(int left, int top, int right, int bottom) const {
    QPoint p1 = ToDevice(left, top), p2 = ToDevice(right, bottom);
    int l = std::min(p1.x(), p2.x()), r = std::max(p1.x(), p2.x());
    int t = std::min(p1.y(), p2.y()), b = std::max(p1.y(), p2.y());
    return QRect(l, t, r - l, b - t);
}

// A length has no position, so the origins play no part, and the sign of a mirrored axis is
// dropped.
int DeviceContextPrivate::DeviceLength(int logical, bool vertical) const {
    return std::abs(RoundToInt(logical * (vertical ? ScaleY() : ScaleX())));
}

// Brings the extents into line with the mapping mode. The fixed modes overwrite both, MM_ISOTROPIC
// may shrink the viewport, and MM_ANISOTROPIC falls to the default case and keeps what was set.
void DeviceContextPrivate::RecomputeExtents() {
    int unitsPerInch = 0;
    bool flipY = true;
    switch (a.mapMode) {
    case MM_TEXT:
        a.windowExt = SIZE{1, 1};
        a.viewportExt = SIZE{1, 1};
        return;
    // The metric and English modes are described by how many logical units make an inch; a tenth
    // of a millimetre goes 254 times into 25.4 mm.
    case MM_LOMETRIC:
        unitsPerInch = 254;
        break;
    case MM_HIMETRIC:
        unitsPerInch = 2540;
        break;
    case MM_LOENGLISH:
        unitsPerInch = 100;
        break;
    case MM_HIENGLISH:
        unitsPerInch = 1000;
        break;
    case MM_TWIPS:
        unitsPerInch = 1440;
        break;
    case MM_ISOTROPIC: {
        // Keep the aspect ratio: the smaller of the two scales holds for both axes.
        if (a.windowExt.cx == 0 || a.windowExt.cy == 0)
            return;
        // With a window of 100 by 100 and a viewport of 200 by 50, the scales are 2 and 0.5, so
        // the viewport width shrinks to 50. The two sign factors together give the viewport extent
        // back the sign it had, so a mirrored axis stays mirrored. The shrunk viewport is stored,
        // and later calls start from it.
        double sx = std::abs(double(a.viewportExt.cx) / a.windowExt.cx);
        double sy = std::abs(double(a.viewportExt.cy) / a.windowExt.cy);
        if (sx > sy) {
            int sign = (a.viewportExt.cx < 0) != (a.windowExt.cx < 0) ? -1 : 1;
            a.viewportExt.cx =
                sign * RoundToInt(std::abs(a.windowExt.cx) * sy) * (a.windowExt.cx < 0 ? -1 : 1);
        } else if (sy > sx) {
            int sign = (a.viewportExt.cy < 0) != (a.windowExt.cy < 0) ? -1 : 1;
            a.viewportExt.cy =
                sign * RoundToInt(std::abs(a.windowExt.cy) * sx) * (a.windowExt.cy < 0 ? -1 : 1);
        }
        return;
    }
    default:
        return;
    }
    // One inch of logical units covers dpi pixels. The negative height makes y grow upwards, as
    // the fixed modes require: at 96 dpi MM_LOMETRIC has a window of 254 by 254 and a viewport of
    // 96 by -96.
    a.windowExt = SIZE{unitsPerInch, unitsPerInch};
    a.viewportExt = SIZE{dpiX, flipY ? -dpiY : dpiY};
}

int DeviceContext::SetMapMode(int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    // The mode must be stored before the extents are worked out, since RecomputeExtents switches
    // on it. The clip is kept in device coordinates, so a new mapping does not move it.
    const int old = std::exchange(d->a.mapMode, mode);
    d->RecomputeExtents();
    return old;
}

int DeviceContext::GetMapMode() const {
    return d->a.mapMode;
}

BOOL DeviceContext::SetWindowOrgEx(int x, int y, POINT* old) {
    if (old)
        *old = d->a.windowOrg;
    d->a.windowOrg = POINT{x, y};
    return TRUE;
}

BOOL DeviceContext::SetViewportOrgEx(int x, int y, POINT* old) {
    if (old)
        *old = d->a.viewportOrg;
    d->a.viewportOrg = POINT{x, y};
    return TRUE;
}

BOOL DeviceContext::OffsetWindowOrgEx(int dx, int dy, POINT* old) {
    return SetWindowOrgEx(d->a.windowOrg.x + dx, d->a.windowOrg.y + dy, old);
}

BOOL DeviceContext::OffsetViewportOrgEx(int dx, int dy, POINT* old) {
    return SetViewportOrgEx(d->a.viewportOrg.x + dx, d->a.viewportOrg.y + dy, old);
}

BOOL DeviceContext::SetWindowExtEx(int x, int y, SIZE* old) {
    if (old)
        *old = d->a.windowExt;
    if (d->a.mapMode != MM_ISOTROPIC && d->a.mapMode != MM_ANISOTROPIC)
        return TRUE; // fixed by the mapping mode
    // ScaleX and ScaleY divide by the window extent, so zero is refused. The old extent has been
    // handed out by then, even though the call fails.
    if (x == 0 || y == 0)
        return FALSE;
    d->a.windowExt = SIZE{x, y};
    d->RecomputeExtents();
    return TRUE;
}

// In MM_ISOTROPIC the stored extent can be smaller than the one asked for: with a window of 100 by
// 50, a viewport of 400 by 400 is stored as 400 by 200.
BOOL DeviceContext::SetViewportExtEx(int x, int y, SIZE* old) {
    if (old)
        *old = d->a.viewportExt;
    if (d->a.mapMode != MM_ISOTROPIC && d->a.mapMode != MM_ANISOTROPIC)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    d->a.viewportExt = SIZE{x, y};
    d->RecomputeExtents();
    return TRUE;
}

BOOL DeviceContext::ScaleViewportExtEx(int xNum, int xDenom, int yNum, int yDenom, SIZE* old) {
    if (xDenom == 0 || yDenom == 0)
        return FALSE;
    SIZE e = d->a.viewportExt;
    // Multiplying first keeps precision: 100 scaled by 1/3 gives 33, where dividing first would
    // give 0. A result that truncates to zero is refused by SetViewportExtEx in the modes whose
    // extents can be set.
    return SetViewportExtEx(e.cx * xNum / xDenom, e.cy * yNum / yDenom, old);
}

BOOL DeviceContext::ScaleWindowExtEx(int xNum, int xDenom, int yNum, int yDenom, SIZE* old) {
    if (xDenom == 0 || yDenom == 0)
        return FALSE;
    SIZE e = d->a.windowExt;
    return SetWindowExtEx(e.cx * xNum / xDenom, e.cy * yNum / yDenom, old);
}

BOOL DeviceContext::GetWindowOrgEx(POINT* p) const {
    if (!p)
        return FALSE;
    *p = d->a.windowOrg;
    return TRUE;
}

BOOL DeviceContext::GetWindowExtEx(SIZE* s) const {
    if (!s)
        return FALSE;
    *s = d->a.windowExt;
    return TRUE;
}

BOOL DeviceContext::GetViewportOrgEx(POINT* p) const {
    if (!p)
        return FALSE;
    *p = d->a.viewportOrg;
    return TRUE;
}

BOOL DeviceContext::GetViewportExtEx(SIZE* s) const {
    if (!s)
        return FALSE;
    *s = d->a.viewportExt;
    return TRUE;
}

BOOL DeviceContext::LPtoDP(POINT* points, int count) const {
    if (!points || count < 0)
        return FALSE;
    // The points are converted in place, and a count of zero succeeds without touching them.
    for (int i = 0; i < count; ++i) {
        QPoint p = d->ToDevice(points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

BOOL DeviceContext::DPtoLP(POINT* points, int count) const {
    if (!points || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = d->ToLogical(points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

// --- objects ---------------------------------------------------------------------------------

HGDIOBJ DeviceContext::SelectObject(HGDIOBJ handle) {
    // The context shares ownership of what it selects, so the object's data lives at least as long
    // as it stays selected. Success answers the handle of the object replaced; an unknown handle
    // answers null.
    auto object = GdiLookup(handle);
    if (!object)
        return nullptr;
    switch (object->type) {
    case OBJ_PEN:
        return HandleOf(std::exchange(d->a.pen, std::static_pointer_cast<GdiPenData>(object)));
    case OBJ_BRUSH:
        return HandleOf(std::exchange(d->a.brush, std::static_pointer_cast<GdiBrushData>(object)));
    case OBJ_FONT:
        return HandleOf(std::exchange(d->a.font, std::static_pointer_cast<GdiFontData>(object)));
    case OBJ_BITMAP: {
        if (d->kind != Kind::Memory)
            return nullptr;
        auto bm = std::static_pointer_cast<GdiBitmapData>(object);
        if (bm == d->a.bitmap)
            return handle;
        // A bitmap is drawn on by one memory context at a time.
        if (bm->selectedIn && bm->selectedIn != this)
            return nullptr;
        // The old handle is read first, then the old bitmap is written back and released before
        // the new one takes its place and is marked as held.
        HGDIOBJ old = HandleOf(d->a.bitmap);
        d->BitmapLeaves(d->a.bitmap);
        d->a.bitmap = bm;
        d->BitmapEnters(bm);
        return old;
    }
    // A region is combined into the clip and not held as an object. The answer is therefore a
    // region kind cast to a handle, and it must not be selected back or deleted.
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(
            static_cast<std::intptr_t>(SelectClipRgn(static_cast<HRGN>(handle))));
    default:
        return nullptr;
    }
}

HGDIOBJ DeviceContext::GetCurrentObject(UINT type) const {
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return HandleOf(d->a.pen);
    case OBJ_BRUSH:
        return HandleOf(d->a.brush);
    case OBJ_FONT:
        return HandleOf(d->a.font);
    case OBJ_PAL:
        return HandleOf(d->a.palette);
    case OBJ_BITMAP:
        return HandleOf(d->a.bitmap);
    default:
        return nullptr;
    }
}

// Palettes are exchanged only here, as SelectObject refuses them. The background flag is ignored.
HPALETTE DeviceContext::SelectPalette(HPALETTE palette, BOOL) {
    auto pal = GdiLookupPalette(palette);
    if (!pal)
        return nullptr;
    return static_cast<HPALETTE>(HandleOf(std::exchange(d->a.palette, pal)));
}

// No palette entries are remapped, which agrees with RASTERCAPS reporting no palette support.
UINT DeviceContext::RealizePalette() {
    return 0;
}

COLORREF DeviceContext::SetDCBrushColor(COLORREF color) {
    return std::exchange(d->a.dcBrushColor, color);
}

COLORREF DeviceContext::SetDCPenColor(COLORREF color) {
    return std::exchange(d->a.dcPenColor, color);
}

COLORREF DeviceContext::GetDCBrushColor() const {
    return d->a.dcBrushColor;
}

COLORREF DeviceContext::GetDCPenColor() const {
    return d->a.dcPenColor;
}

// --- attributes ------------------------------------------------------------------------------

COLORREF DeviceContext::SetTextColor(COLORREF color) {
    return std::exchange(d->a.textColor, color);
}

COLORREF DeviceContext::SetBkColor(COLORREF color) {
    return std::exchange(d->a.bkColor, color);
}

// An unknown mode changes nothing and answers 0, which is not one of the two modes, so callers can
// tell a refusal from an old value.
int DeviceContext::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(d->a.bkMode, mode);
}

int DeviceContext::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(d->a.rop2, mode);
}

UINT DeviceContext::SetTextAlign(UINT align) {
    // Bits outside the mask are dropped and not refused, so GetTextAlign may answer less than was
    // passed in.
    return std::exchange(d->a.textAlign, align & TA_MASK);
}

int DeviceContext::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(d->a.stretchMode, mode);
}

int DeviceContext::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(d->a.polyFillMode, mode);
}

int DeviceContext::SetTextCharacterExtra(int extra) {
    return std::exchange(d->a.charExtra, extra);
}

BOOL DeviceContext::SetBrushOrgEx(int x, int y, POINT* old) {
    if (old)
        *old = d->a.brushOrg;
    d->a.brushOrg = POINT{x, y};
    return TRUE;
}

COLORREF DeviceContext::GetTextColor() const {
    return d->a.textColor;
}
COLORREF DeviceContext::GetBkColor() const {
    return d->a.bkColor;
}
int DeviceContext::GetBkMode() const {
    return d->a.bkMode;
}
int DeviceContext::GetROP2() const {
    return d->a.rop2;
}
UINT DeviceContext::GetTextAlign() const {
    return d->a.textAlign;
}
int DeviceContext::GetStretchBltMode() const {
    return d->a.stretchMode;
}
int DeviceContext::GetPolyFillMode() const {
    return d->a.polyFillMode;
}
int DeviceContext::GetTextCharacterExtra() const {
    return d->a.charExtra;
}
BOOL DeviceContext::GetBrushOrgEx(POINT* org) const {
    if (!org)
        return FALSE;
    *org = d->a.brushOrg;
    return TRUE;
}

// --- saved states ----------------------------------------------------------------------------

int DeviceContext::SaveDC() {
    // The copy includes shared pointers, so objects selected at this moment stay alive while the
    // state is saved. The number answered is the new depth of the stack, counting from 1.
    d->saved.push_back(d->a);
    return static_cast<int>(d->saved.size());
}

BOOL DeviceContext::RestoreDC(int savedState) {
    int count = static_cast<int>(d->saved.size());
    // Positive numbers name a state as SaveDC numbered it, negative ones count back from the
    // latest. With three states saved, -1 gives index 2 and 1 gives index 0.
    int index = savedState < 0 ? count + savedState : savedState - 1;
    if (savedState == 0 || index < 0 || index >= count)
        return FALSE;
    // This reference keeps the outgoing bitmap alive once the attributes are overwritten, so that
    // its drawing can still be written back below.
    std::shared_ptr<GdiBitmapData> oldBitmap = d->a.bitmap;
    d->a = std::move(d->saved[static_cast<std::size_t>(index)]);
    // The restored state and those saved after it are dropped, so each can be restored once.
    d->saved.resize(static_cast<std::size_t>(index));
    if (oldBitmap != d->a.bitmap) {
        d->BitmapLeaves(oldBitmap);
        d->BitmapEnters(d->a.bitmap);
    }
    d->InvalidateClip();
    return TRUE;
}

// --- clipping --------------------------------------------------------------------------------

QRegion DeviceContextPrivate::WholeDevice() const {
    return QRegion(QRect(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge));
}

// Without a clip the whole plane stands in for it, so that intersecting gives just the new area
// and excluding gives everything but that area.
QRegion DeviceContextPrivate::CurrentClipOrWhole() const {
    return a.hasClip ? a.clip : WholeDevice();
}

// Caches the surface, the visible region and the program's clip intersected. Whatever changes one
// of the three must invalidate the cache, or drawing goes on with the old limits. The rectangles
// are also copied into a plain list for the per-pixel test in InClip.
void DeviceContextPrivate::EnsureClip() const {
    if (clipValid)
        return;
    QRegion r(SurfaceRect());
    if (visible)
        r &= *visible;
    if (a.hasClip)
        r &= a.clip;
    effectiveClip = r;
    clipRects.assign(r.begin(), r.end());
    clipBounds = r.boundingRect();
    clipValid = true;
}

bool DeviceContextPrivate::InClip(int x, int y) const {
    EnsureClip();
    if (!clipBounds.contains(x, y))
        return false;
    // A single rectangle is the same as its bounds, so the test above has already settled it. An
    // empty region fails that test, as its bounds contain no point.
    if (clipRects.size() == 1)
        return true;
    for (const QRect& r : clipRects)
        if (r.contains(x, y))
            return true;
    return false;
}

int DeviceContext::SelectClipRgn(HRGN region, int mode) {
    // A null region with RGN_COPY removes the clip; with any other mode there is nothing to
    // combine, and the call fails.
    if (!region) {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        d->a.hasClip = false;
        d->InvalidateClip();
        return SIMPLEREGION;
    }
    auto data = GdiLookupRegion(region);
    if (!data)
        return RGN_ERROR;
    bool ok;
    // The region is taken as device coordinates and combined unmapped, unlike the rectangles of
    // IntersectClipRect and ExcludeClipRect, which are logical.
    QRegion r = Combine(d->CurrentClipOrWhole(), data->region, mode, ok);
    if (!ok)
        return RGN_ERROR;
    d->a.clip = r;
    d->a.hasClip = true;
    d->InvalidateClip();
    d->EnsureClip();
    // The kind describes what can really be drawn on, after the surface and visible region are
    // applied. A clip lying wholly off the surface therefore answers NULLREGION.
    return RegionKind(d->effectiveClip);
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
    QRect r = d->DeviceRect(left, top, right, bottom);
    // An empty rectangle leaves nothing to draw on here, whereas in ExcludeClipRect it takes
    // nothing away.
    d->a.clip = d->CurrentClipOrWhole() & (r.isEmpty() ? QRegion() : QRegion(r));
    d->a.hasClip = true;
    d->InvalidateClip();
    d->EnsureClip();
    return RegionKind(d->effectiveClip);
}

int DeviceContext::ExcludeClipRect(int left, int top, int right, int bottom) {
    QRect r = d->DeviceRect(left, top, right, bottom);
    d->a.clip = d->CurrentClipOrWhole() - (r.isEmpty() ? QRegion() : QRegion(r));
    d->a.hasClip = true;
    d->InvalidateClip();
    d->EnsureClip();
    return RegionKind(d->effectiveClip);
}

int DeviceContext::OffsetClipRgn(int dx, int dy) {
    if (d->a.hasClip) {
        // The offset is a distance, so it is scaled without the origins. With MM_LOMETRIC at 96
        // dpi, a dy of 254 moves the clip by -96 pixels.
        d->a.clip.translate(RoundToInt(dx * d->ScaleX()), RoundToInt(dy * d->ScaleY()));
        d->InvalidateClip();
    }
    d->EnsureClip();
    return RegionKind(d->effectiveClip);
}

int DeviceContext::GetClipRgn(HRGN region) const {
    auto data = GdiLookupRegion(region);
    if (!data)
        return -1;
    // Answers 0 when the program has set no clip and leaves the caller's region as it was.
    // Otherwise the program's own clip is handed over in device coordinates, without the limits of
    // the surface or visible region.
    if (!d->a.hasClip)
        return 0;
    data->region = d->a.clip;
    return 1;
}

int DeviceContext::GetClipBox(RECT* rect) const {
    if (!rect)
        return RGN_ERROR;
    d->EnsureClip();
    if (d->effectiveClip.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QRect b = d->clipBounds;
    // QRect's right and bottom name the last pixel inside, so 1 is added for the exclusive edges
    // of RECT: a surface 100 wide has right() 99 and answers 100. The minimum and maximum below
    // put mirrored axes back in order.
    QPoint p1 = d->ToLogical(b.left(), b.top()), p2 = d->ToLogical(b.right() + 1, b.bottom() + 1);
    *rect = RECT{std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y()), std::max(p1.x(), p2.x()),
                 std::max(p1.y(), p2.y())};
    return RegionKind(d->effectiveClip);
}

BOOL DeviceContext::PtVisible(int x, int y) const {
    QPoint p = d->ToDevice(x, y);
    return d->InClip(p.x(), p.y()) ? TRUE : FALSE;
}

BOOL DeviceContext::RectVisible(const RECT* rect) const {
    if (!rect)
        return FALSE;
    QRect r = d->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return FALSE;
    d->EnsureClip();
    // The test is against the region itself and not its bounds, so a rectangle lying in a gap
    // between clip rectangles is not visible.
    return d->effectiveClip.intersects(r) ? TRUE : FALSE;
}

// --- documents -------------------------------------------------------------------------------

int DeviceContext::StartDocW(const char16_t*) {
    if (d->kind != Kind::Printer || !d->printer || d->docStarted)
        return -1;
    // The file is opened or the queue's job started here, so that a file that cannot be
    // written refuses the document, not its first page. Painting starts on the first page.
    if (!d->printerPainter)
        d->printerPainter = std::make_unique<QPainter>();
    // If the painter cannot begin, the document stays unstarted, so StartDocW can be tried again.
    if (!d->printerPainter->begin(d->printer.get()))
        return -1;
    d->docStarted = true;
    d->pageDrawnBefore = false;
    return 1;
}

int DeviceContext::StartPage() {
    if (d->kind != Kind::Printer || !d->docStarted || d->pageStarted)
        return -1;
    if (!d->printerPainter || !d->printerPainter->isActive())
        return -1;
    // Beginning the painter already opened the first page, so a new page is asked for only from
    // the second StartPage on. Asking at the first would leave a blank sheet in front.
    if (d->pageDrawnBefore && !d->printer->newPage())
        return -1;
    d->pageDrawnBefore = true;
    d->pageStarted = true;
    d->InvalidateClip();
    return 1;
}

int DeviceContext::EndPage() {
    if (!d->pageStarted)
        return -1;
    // Only the drawing is closed here. The printer moves on at the next StartPage or finishes in
    // EndDoc, so no empty page follows the last one.
    d->pageStarted = false;
    return 1;
}

int DeviceContext::EndDoc() {
    if (!d->docStarted)
        return -1;
    // The flags are cleared before the painter ends, so even when finishing fails and answers -1,
    // a new document can be started.
    d->pageStarted = false;
    d->docStarted = false;
    if (d->printerPainter && d->printerPainter->isActive())
        return d->printerPainter->end() ? 1 : -1;
    return 1;
}

int DeviceContext::AbortDoc() {
    if (!d->docStarted)
        return -1;
    // The abort has to come before the painter ends, because ending it would complete the job
    // normally.
    if (d->printer)
        d->printer->abort();
    if (d->printerPainter && d->printerPainter->isActive())
        d->printerPainter->end();
    d->pageStarted = false;
    d->docStarted = false;
    return 1;
}

// --- device ----------------------------------------------------------------------------------

int DeviceContext::GetDeviceCaps(int index) const {
    const bool printer = d->kind == Kind::Printer;
    const bool metafile = d->kind == Kind::Metafile;
    // Converts pixels to millimetres at 25.4 to the inch: 1920 pixels at 96 dpi give 508. A
    // resolution of zero gives 0 instead of a division by zero.
    auto mm = [](int pixels, int dpi) {
        return dpi > 0 ? static_cast<int>(std::lround(pixels * 25.4 / dpi)) : 0;
    };
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return d->technology;
    case HORZSIZE:
        return mm(d->horzRes, d->dpiX);
    case VERTSIZE:
        return mm(d->vertRes, d->dpiY);
    case HORZRES:
        return d->horzRes;
    case VERTRES:
        return d->vertRes;
    case LOGPIXELSX:
        return d->dpiX;
    case LOGPIXELSY:
        return d->dpiY;
    case BITSPIXEL:
        return d->Mono() ? 1 : 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
        return 0;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case ASPECTX:
    case ASPECTY:
        return 36;
    // The diagonal of the square pixel given by ASPECTX and ASPECTY: 36 times the square root of 2
    // is about 50.9, rounded to 51.
    case ASPECTXY:
        return 51;
    case CURVECAPS:
        return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED |
               CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS:
        return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
    case POLYGONALCAPS:
        return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED |
               PC_WIDESTYLED | PC_INTERIORS;
    case TEXTCAPS:
        return TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_CR_90 | TC_CR_ANY | TC_SF_X_YINDEP |
               TC_SA_DOUBLE | TC_SA_INTEGER | TC_SA_CONTIN | TC_EA_DOUBLE | TC_IA_ABLE | TC_UA_ABLE |
               TC_SO_ABLE | TC_RA_ABLE | TC_VA_ABLE;
    case CLIPCAPS:
        return CP_RECTANGLE | CP_REGION;
    // Flood fill must read pixels back. Printer and metafile contexts have no surface to read, so
    // they do not claim it.
    case RASTERCAPS:
        // True colour: no palette; every blit and stretch the interface names.
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_STRETCHDIB | (printer || metafile ? 0 : RC_FLOODFILL);
    // Paper metrics are reported for printers only. A memory context made from a printer copies
    // the values but still answers 0.
    case PHYSICALWIDTH:
        return printer ? d->physicalWidth : 0;
    case PHYSICALHEIGHT:
        return printer ? d->physicalHeight : 0;
    case PHYSICALOFFSETX:
        return printer ? d->physicalOffsetX : 0;
    case PHYSICALOFFSETY:
        return printer ? d->physicalOffsetY : 0;
    case SCALINGFACTORX:
    case SCALINGFACTORY:
        return 0;
    default:
        return 0;
    }
}

// --- the image contexts windows draw through ---------------------------------------------------

HDC CreateImageDC(QImage* image, int dpiX, int dpiY) {
    // The context borrows the image, which must outlive it; the caller owns the context that is
    // returned.
    if (!image || image->isNull())
        return nullptr;
    // The conversion changes the caller's own image in place, so pointers to its pixels taken
    // before this call may no longer hold.
    if (image->format() != QImage::Format_RGB32)
        image->convertTo(QImage::Format_RGB32);
    auto data = std::make_unique<DeviceContextPrivate>();
    data->kind = DeviceContext::Kind::Image;
    data->image = image;
    data->dpiX = dpiX > 0 ? dpiX : 96;
    data->dpiY = dpiY > 0 ? dpiY : 96;
    // Exists only to reach the base constructor that takes ready-made private data; it adds no
    // state.
    struct ImageContext : DeviceContext {
        explicit ImageContext(std::unique_ptr<DeviceContextPrivate> p) : DeviceContext(std::move(p)) {}
    };
    return new ImageContext(std::move(data));
}

void SetImageDCVisibleRegion(HDC dc, const QRegion* region) {
    DeviceContextPrivate* d = DcData(dc);
    if (!d)
        return;
    // This limit is kept apart from the program's clip, so SelectClipRgn and RestoreDC cannot
    // widen drawing beyond it. Null lifts the limit.
    if (region)
        d->visible = *region;
    else
        d->visible.reset();
    d->InvalidateClip();
}

void SetImageDCDeviceSize(HDC dc, int horzRes, int vertRes) {
    // Changes only the size GetDeviceCaps reports; drawing on an image context is still bounded by
    // the image's own rectangle.
    if (DeviceContextPrivate* d = DcData(dc)) {
        d->horzRes = horzRes;
        d->vertRes = vertRes;
    }
}

bool ImageDCWasWritten(HDC dc) {
    DeviceContextPrivate* d = DcData(dc);
    // An unknown handle counts as written, so a caller that cannot tell assumes the image has
    // changed.
    return !d || d->surfaceWritten;
}

QImage* GetImageDCTarget(HDC dc) {
    DeviceContextPrivate* d = DcData(dc);
    // Other kinds of context answer null, even a memory context that has a bitmap image of its
    // own.
    return d && d->kind == DeviceContext::Kind::Image ? d->image : nullptr;
}
