#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtDrawing.h"

#include <QPainterPath>
#include <QPrinter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace {

struct LiveContexts {
    std::mutex mutex;
    std::set<DeviceContext*> all;
    void (*destroyListener)(HDC) = nullptr;
};

LiveContexts& Live() {
    static LiveContexts* live = new LiveContexts;
    return *live;
}

constexpr int kHuge = 0x3FFFFFF;

int RoundToInt(double v) {
    v = std::floor(v + 0.5);
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

int RegionKind(const QRegion& r) {
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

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

} // namespace

// --- construction --------------------------------------------------------------------------

static void InitDefaults(DeviceContextPrivate& d) {
    d.a.pen = std::static_pointer_cast<GdiPenData>(GdiStock(BLACK_PEN));
    d.a.brush = std::static_pointer_cast<GdiBrushData>(GdiStock(WHITE_BRUSH));
    d.a.font = std::static_pointer_cast<GdiFontData>(GdiStock(SYSTEM_FONT));
    d.a.palette = std::static_pointer_cast<GdiPaletteData>(GdiStock(DEFAULT_PALETTE));
}

DeviceContext::DeviceContext() : DeviceContext(Kind::Information) {}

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
        d->a.bitmap = GdiDefaultBitmap();
        // Memory contexts of a printer draw bitmaps for it: they are raster all the same.
        d->technology = DT_RASDISPLAY;
    }
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().all.insert(this);
}

DeviceContext::DeviceContext(std::unique_ptr<DeviceContextPrivate> data) : d(std::move(data)) {
    d->q = this;
    InitDefaults(*d);
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().all.insert(this);
}

DeviceContext::~DeviceContext() {
    void (*listener)(HDC) = nullptr;
    {
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().all.erase(this);
        listener = Live().destroyListener;
    }
    if (listener)
        listener(this);
    if (d->printerPainter && d->printerPainter->isActive())
        d->printerPainter->end();
    if (d->a.bitmap)
        d->BitmapLeaves(d->a.bitmap);
}

void DeviceContext::SetDestroyListener(void (*listener)(HDC)) {
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().destroyListener = listener;
}

void DeviceContext::FlushAllDibSections() {
    std::lock_guard<std::mutex> lock(Live().mutex);
    for (DeviceContext* dc : Live().all)
        dc->d->FlushDib();
}

DeviceContext::Kind DeviceContext::GetKind() const {
    return d->kind;
}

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
    if (kind == DeviceContext::Kind::Image)
        return image;
    if (kind == DeviceContext::Kind::Memory && a.bitmap) {
        GdiBitmapData* bm = a.bitmap.get();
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
    return QRect(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge);
}

void DeviceContextPrivate::FlushDib() {
    if (kind == DeviceContext::Kind::Memory && a.bitmap && a.bitmap->dibSection && a.bitmap->imageDirty) {
        a.bitmap->ImageToDib();
        a.bitmap->imageDirty = false;
    }
}

void DeviceContextPrivate::BitmapLeaves(const std::shared_ptr<GdiBitmapData>& bm) {
    if (!bm)
        return;
    if (bm->selectedIn == q)
        bm->selectedIn = nullptr;
    if (bm->dibSection && bm->imageDirty) {
        bm->ImageToDib();
        bm->imageDirty = false;
    }
}

void DeviceContextPrivate::BitmapEnters(const std::shared_ptr<GdiBitmapData>& bm) {
    if (!bm)
        return;
    if (!bm->stock)
        bm->selectedIn = q;
    clipValid = false;
}

// --- mapping ---------------------------------------------------------------------------------

bool DeviceContextPrivate::IdentityScale() const {
    return a.mapMode == MM_TEXT || (a.windowExt.cx == a.viewportExt.cx && a.windowExt.cy == a.viewportExt.cy);
}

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
    if (IdentityScale()) {
        std::int64_t dx = std::int64_t(x) - a.windowOrg.x + a.viewportOrg.x;
        std::int64_t dy = std::int64_t(y) - a.windowOrg.y + a.viewportOrg.y;
        return QPoint(static_cast<int>(std::clamp<std::int64_t>(dx, -kHuge, kHuge)),
                      static_cast<int>(std::clamp<std::int64_t>(dy, -kHuge, kHuge)));
    }
    return QPoint(RoundToInt((double(x) - a.windowOrg.x) * ScaleX() + a.viewportOrg.x),
                  RoundToInt((double(y) - a.windowOrg.y) * ScaleY() + a.viewportOrg.y));
}

QPointF DeviceContextPrivate::ToDeviceF(double x, double y) const {
    return QPointF((x - a.windowOrg.x) * ScaleX() + a.viewportOrg.x,
                   (y - a.windowOrg.y) * ScaleY() + a.viewportOrg.y);
}

QPoint DeviceContextPrivate::ToLogical(int x, int y) const {
    if (IdentityScale())
        return QPoint(x - a.viewportOrg.x + a.windowOrg.x, y - a.viewportOrg.y + a.windowOrg.y);
    return QPoint(RoundToInt((double(x) - a.viewportOrg.x) / ScaleX() + a.windowOrg.x),
                  RoundToInt((double(y) - a.viewportOrg.y) / ScaleY() + a.windowOrg.y));
}

QRect DeviceContextPrivate::DeviceRect(int left, int top, int right, int bottom) const {
    QPoint p1 = ToDevice(left, top), p2 = ToDevice(right, bottom);
    int l = std::min(p1.x(), p2.x()), r = std::max(p1.x(), p2.x());
    int t = std::min(p1.y(), p2.y()), b = std::max(p1.y(), p2.y());
    return QRect(l, t, r - l, b - t);
}

int DeviceContextPrivate::DeviceLength(int logical, bool vertical) const {
    return std::abs(RoundToInt(logical * (vertical ? ScaleY() : ScaleX())));
}

void DeviceContextPrivate::RecomputeExtents() {
    int unitsPerInch = 0;
    bool flipY = true;
    switch (a.mapMode) {
    case MM_TEXT:
        a.windowExt = SIZE{1, 1};
        a.viewportExt = SIZE{1, 1};
        return;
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
    a.windowExt = SIZE{unitsPerInch, unitsPerInch};
    a.viewportExt = SIZE{dpiX, flipY ? -dpiY : dpiY};
}

int DeviceContext::SetMapMode(int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int old = d->a.mapMode;
    d->a.mapMode = mode;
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
    if (x == 0 || y == 0)
        return FALSE;
    d->a.windowExt = SIZE{x, y};
    d->RecomputeExtents();
    return TRUE;
}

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
    auto object = GdiLookup(handle);
    if (!object)
        return nullptr;
    switch (object->type) {
    case OBJ_PEN: {
        HGDIOBJ old = d->a.pen ? d->a.pen->handle : nullptr;
        d->a.pen = std::static_pointer_cast<GdiPenData>(object);
        return old;
    }
    case OBJ_BRUSH: {
        HGDIOBJ old = d->a.brush ? d->a.brush->handle : nullptr;
        d->a.brush = std::static_pointer_cast<GdiBrushData>(object);
        return old;
    }
    case OBJ_FONT: {
        HGDIOBJ old = d->a.font ? d->a.font->handle : nullptr;
        d->a.font = std::static_pointer_cast<GdiFontData>(object);
        return old;
    }
    case OBJ_BITMAP: {
        if (d->kind != Kind::Memory)
            return nullptr;
        auto bm = std::static_pointer_cast<GdiBitmapData>(object);
        if (bm == d->a.bitmap)
            return handle;
        // A bitmap is drawn on by one memory context at a time.
        if (bm->selectedIn && bm->selectedIn != this)
            return nullptr;
        HGDIOBJ old = d->a.bitmap ? d->a.bitmap->handle : nullptr;
        d->BitmapLeaves(d->a.bitmap);
        d->a.bitmap = bm;
        d->BitmapEnters(bm);
        return old;
    }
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
        return d->a.pen ? d->a.pen->handle : nullptr;
    case OBJ_BRUSH:
        return d->a.brush ? d->a.brush->handle : nullptr;
    case OBJ_FONT:
        return d->a.font ? d->a.font->handle : nullptr;
    case OBJ_PAL:
        return d->a.palette ? d->a.palette->handle : nullptr;
    case OBJ_BITMAP:
        return d->a.bitmap ? d->a.bitmap->handle : nullptr;
    default:
        return nullptr;
    }
}

HPALETTE DeviceContext::SelectPalette(HPALETTE palette, BOOL) {
    auto pal = GdiLookupPalette(palette);
    if (!pal)
        return nullptr;
    HPALETTE old = d->a.palette ? static_cast<HPALETTE>(d->a.palette->handle) : nullptr;
    d->a.palette = pal;
    return old;
}

UINT DeviceContext::RealizePalette() {
    return 0;
}

COLORREF DeviceContext::SetDCBrushColor(COLORREF color) {
    COLORREF old = d->a.dcBrushColor;
    d->a.dcBrushColor = color;
    return old;
}

COLORREF DeviceContext::SetDCPenColor(COLORREF color) {
    COLORREF old = d->a.dcPenColor;
    d->a.dcPenColor = color;
    return old;
}

COLORREF DeviceContext::GetDCBrushColor() const {
    return d->a.dcBrushColor;
}

COLORREF DeviceContext::GetDCPenColor() const {
    return d->a.dcPenColor;
}

// --- attributes ------------------------------------------------------------------------------

COLORREF DeviceContext::SetTextColor(COLORREF color) {
    COLORREF old = d->a.textColor;
    d->a.textColor = color;
    return old;
}

COLORREF DeviceContext::SetBkColor(COLORREF color) {
    COLORREF old = d->a.bkColor;
    d->a.bkColor = color;
    return old;
}

int DeviceContext::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int old = d->a.bkMode;
    d->a.bkMode = mode;
    return old;
}

int DeviceContext::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    int old = d->a.rop2;
    d->a.rop2 = mode;
    return old;
}

UINT DeviceContext::SetTextAlign(UINT align) {
    UINT old = d->a.textAlign;
    d->a.textAlign = align & TA_MASK;
    return old;
}

int DeviceContext::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = d->a.stretchMode;
    d->a.stretchMode = mode;
    return old;
}

int DeviceContext::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    int old = d->a.polyFillMode;
    d->a.polyFillMode = mode;
    return old;
}

int DeviceContext::SetTextCharacterExtra(int extra) {
    int old = d->a.charExtra;
    d->a.charExtra = extra;
    return old;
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
    d->saved.push_back(d->a);
    return static_cast<int>(d->saved.size());
}

BOOL DeviceContext::RestoreDC(int savedState) {
    int count = static_cast<int>(d->saved.size());
    int index = savedState < 0 ? count + savedState : savedState - 1;
    if (savedState == 0 || index < 0 || index >= count)
        return FALSE;
    std::shared_ptr<GdiBitmapData> oldBitmap = d->a.bitmap;
    d->a = std::move(d->saved[static_cast<std::size_t>(index)]);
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

QRegion DeviceContextPrivate::CurrentClipOrWhole() const {
    return a.hasClip ? a.clip : WholeDevice();
}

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
    if (clipRects.size() == 1)
        return true;
    for (const QRect& r : clipRects)
        if (r.contains(x, y))
            return true;
    return false;
}

int DeviceContext::SelectClipRgn(HRGN region, int mode) {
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
    QRegion r = Combine(d->CurrentClipOrWhole(), data->region, mode, ok);
    if (!ok)
        return RGN_ERROR;
    d->a.clip = r;
    d->a.hasClip = true;
    d->InvalidateClip();
    d->EnsureClip();
    return RegionKind(d->effectiveClip);
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
    QRect r = d->DeviceRect(left, top, right, bottom);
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
    return d->effectiveClip.intersects(r) ? TRUE : FALSE;
}

// --- colours, pens and brushes ----------------------------------------------------------------

QRgb DeviceContextPrivate::Rgb(COLORREF color) const {
    return ColorToRgb(color, a.palette.get());
}

QRgb DeviceContextPrivate::SurfaceRgb(COLORREF color) const {
    QRgb c = Rgb(color);
    return Mono() ? MonoOf(c) : c;
}

QRgb DeviceContextPrivate::PenRgb() const {
    if (!a.pen)
        return 0xFF000000u;
    return SurfaceRgb(a.pen->dcPen ? a.dcPenColor : a.pen->color);
}

bool DeviceContextPrivate::PenIsNull() const {
    return !a.pen || a.pen->LineStyle() == PS_NULL;
}

int DeviceContextPrivate::PenDeviceWidth() const {
    if (!a.pen)
        return 1;
    if (!a.pen->Geometric() && a.pen->extended)
        return 1;
    if (a.pen->width <= 1 && IdentityScale())
        return 1;
    return std::max(1, DeviceLength(a.pen->width, false));
}

bool BrushSampler::At(int x, int y, QRgb& out) const {
    switch (mode) {
    case None:
        return false;
    case Solid:
        out = color;
        return true;
    case Hatch: {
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
        if (!opaqueBack)
            return false;
        out = back;
        return true;
    }
    case Pattern: {
        int w = pattern.width(), h = pattern.height();
        int px = ((x - orgX) % w + w) % w, py = ((y - orgY) % h + h) % h;
        QRgb p = reinterpret_cast<const QRgb*>(pattern.constScanLine(py))[px];
        if (monoPattern)
            out = (p & 0xFFFFFF) ? back : fore;
        else
            out = p | 0xFF000000u;
        return true;
    }
    }
    return false;
}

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
        if (brush->pattern.isNull())
            break;
        s.mode = BrushSampler::Pattern;
        s.pattern = brush->pattern;
        s.monoPattern = brush->monoPattern;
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
    static const std::vector<int> solid;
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
    default:
        return solid;
    }
}

bool StyleOn(const std::vector<int>& pattern, int position) {
    if (pattern.empty())
        return true;
    int period = 0;
    for (int v : pattern)
        period += v;
    int p = position % period;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (p < pattern[i])
            return (i % 2) == 0;
        p -= pattern[i];
    }
    return true;
}

} // namespace

void DeviceContextPrivate::ThinSegment(QPoint from, QPoint to) {
    QImage* img = Surface();
    if (!img)
        return;
    EnsureClip();
    const std::int64_t dxAll = std::int64_t(to.x()) - from.x(), dyAll = std::int64_t(to.y()) - from.y();
    const std::int64_t adx = std::llabs(dxAll), ady = std::llabs(dyAll);
    const std::int64_t steps = std::max(adx, ady);
    if (steps == 0 || clipBounds.isEmpty())
        return;
    const bool xMajor = adx >= ady;
    const int sMajor = (xMajor ? dxAll : dyAll) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dyAll : dxAll) < 0 ? -1 : 1;
    const std::int64_t dMajor = steps, dMinor = xMajor ? ady : adx;
    const int major0 = xMajor ? from.x() : from.y();
    const int minor0 = xMajor ? from.y() : from.x();

    // Only the steps whose major coordinate can fall inside the clip bounds are walked,
    // so a line that runs far outside the surface costs what its visible part costs.
    const int lo = xMajor ? clipBounds.left() : clipBounds.top();
    const int hi = xMajor ? clipBounds.right() : clipBounds.bottom();
    std::int64_t iStart = 0, iEnd = steps - 1;
    if (sMajor > 0) {
        iStart = std::max<std::int64_t>(iStart, std::int64_t(lo) - major0);
        iEnd = std::min<std::int64_t>(iEnd, std::int64_t(hi) - major0);
    } else {
        iStart = std::max<std::int64_t>(iStart, std::int64_t(major0) - hi);
        iEnd = std::min<std::int64_t>(iEnd, std::int64_t(major0) - lo);
    }
    if (dMinor > 0) {
        // And those whose minor coordinate can: minor offset is about i * dMinor / dMajor.
        const int mlo = xMajor ? clipBounds.top() : clipBounds.left();
        const int mhi = xMajor ? clipBounds.bottom() : clipBounds.right();
        double a0, a1;
        if (sMinor > 0) {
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
    const int startStyle = styleCounter;
    styleCounter += static_cast<int>(steps % 1000000);
    if (iStart > iEnd)
        return;

    const QRgb pen = PenRgb();
    const QRgb back = SurfaceRgb(a.bkColor);
    const bool opaqueGaps = a.bkMode == OPAQUE;
    const int rop = a.rop2;
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    const bool simpleClip = clipRects.size() == 1;

    // Minor coordinate at step i: minor0 + sMinor * round(i * dMinor / dMajor), halves up.
    const std::int64_t twoMajor = 2 * dMajor;
    std::int64_t num = 2 * iStart * dMinor + dMajor;
    std::int64_t q = num / twoMajor, r = num % twoMajor;
    for (std::int64_t i = iStart; i <= iEnd; ++i) {
        int mj = major0 + static_cast<int>(sMajor * i);
        int mn = minor0 + static_cast<int>(sMinor * q);
        int x = xMajor ? mj : mn, y = xMajor ? mn : mj;
        bool inside = simpleClip ? clipBounds.contains(x, y) : InClip(x, y);
        if (inside) {
            bool on = StyleOn(pattern, startStyle + static_cast<int>(i % 1000000));
            if (on || opaqueGaps) {
                QRgb* px = reinterpret_cast<QRgb*>(bits + stride * y) + x;
                *px = 0xFF000000u | (ApplyRop2(rop, on ? pen : back, *px) & 0x00FFFFFFu);
            }
        }
        r += 2 * dMinor;
        if (r >= twoMajor) {
            r -= twoMajor;
            ++q;
        }
    }
}

void DeviceContextPrivate::ThinPolyline(const std::vector<QPoint>& points, bool closed) {
    for (std::size_t i = 1; i < points.size(); ++i)
        ThinSegment(points[i - 1], points[i]);
    if (closed && points.size() > 1)
        ThinSegment(points.back(), points.front());
}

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
            if (brush.mode == BrushSampler::Solid && rop2 == R2_COPYPEN) {
                std::fill(row + r.left(), row + r.right() + 1, brush.color | 0xFF000000u);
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

void DeviceContextPrivate::FillRegionBrush(const QRegion& region, const BrushSampler& brush, int rop2) {
    for (const QRect& r : region)
        FillRectBrush(r, brush, rop2);
}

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
    QRectF bounds = path.controlPointRect();
    if (pen)
        bounds =
            bounds.adjusted(-pen->widthF() - 2, -pen->widthF() - 2, pen->widthF() + 2, pen->widthF() + 2);
    QRect box = bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & limit;
    if (box.isEmpty())
        return false;
    mask = QImage(box.size(), QImage::Format_Alpha8);
    if (mask.isNull())
        return false;
    mask.fill(0);
    origin = box.topLeft();
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-origin.x(), -origin.y());
    if (pen) {
        p.setPen(*pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        QPainterPath filled = path;
        filled.setFillRule(rule);
        p.fillPath(filled, QColor(255, 255, 255));
    }
    return true;
}

} // namespace

void DeviceContextPrivate::FillPath(const QPainterPath& path, Qt::FillRule rule, const BrushSampler& brush,
                                    int rop2) {
    if (brush.mode == BrushSampler::None)
        return;
    if (QPainter* page = PagePainter()) {
        page->save();
        PreparePagePainter(*page);
        QPainterPath filled = path;
        filled.setFillRule(rule);
        QRgb c;
        if (brush.mode == BrushSampler::Hatch) {
            static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                    Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            if (brush.opaqueBack)
                page->fillPath(filled, QColor(brush.back));
            page->fillPath(filled, QBrush(QColor(brush.color), styles[std::clamp(brush.hatch, 0, 5)]));
        } else if (brush.At(0, 0, c)) {
            page->fillPath(filled, QColor(c));
        }
        page->restore();
        return;
    }
    QImage* img = Surface();
    if (!img)
        return;
    EnsureClip();
    if (brush.mode == BrushSampler::Solid && rop2 == R2_COPYPEN && !Mono()) {
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (!(clipRects.size() == 1 && clipBounds == img->rect()))
            p.setClipRegion(effectiveClip);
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

QPen DeviceContextPrivate::PagePen() const {
    QPen pen{QColor(PenRgb())};
    int w = PenDeviceWidth();
    pen.setWidth(w <= 1 ? 0 : w);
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
        p.setRenderHint(QPainter::Antialiasing, false);
        if (!(clipRects.size() == 1 && clipBounds == img->rect()))
            p.setClipRegion(effectiveClip);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shifted);
        return;
    }
    QImage mask;
    QPoint origin;
    if (PathMask(shifted, &pen, Qt::OddEvenFill, clipBounds, mask, origin)) {
        BrushSampler s;
        s.mode = BrushSampler::Solid;
        s.color = PenRgb();
        PaintMask(mask, origin, s, a.rop2);
    }
}

// --- lines -----------------------------------------------------------------------------------

namespace {

void DrawDeviceLines(DeviceContextPrivate& d, const std::vector<QPoint>& pts, bool closed) {
    if (d.PenIsNull() || pts.size() < 2)
        return;
    if (d.Raster() && d.PenDeviceWidth() <= 1) {
        d.ThinPolyline(pts, closed);
        return;
    }
    if (!d.CanDraw())
        return;
    const bool roundEnds = (d.a.pen->style & PS_ENDCAP_MASK) == PS_ENDCAP_ROUND &&
                           (d.a.pen->style & PS_JOIN_MASK) == PS_JOIN_ROUND;
    if (d.Raster() && d.a.rop2 == R2_COPYPEN && !d.Mono() && roundEnds && d.a.pen->LineStyle() == PS_SOLID) {
        // Copy mode needs no coverage mask: the painter strokes straight onto the image.
        QImage* img = d.Surface();
        d.EnsureClip();
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (!(d.clipRects.size() == 1 && d.clipBounds == img->rect()))
            p.setClipRegion(d.effectiveClip);
        p.setPen(d.PagePen());
        p.setBrush(Qt::NoBrush);
        // Segment by segment: the round caps make the round joins, and stroking short
        // segments is far cheaper than stroking one long path.
        std::vector<QLineF> lines;
        lines.reserve(pts.size());
        for (std::size_t i = 1; i < pts.size(); ++i)
            lines.emplace_back(QPointF(pts[i - 1]) + QPointF(0.5, 0.5), QPointF(pts[i]) + QPointF(0.5, 0.5));
        if (closed)
            lines.emplace_back(QPointF(pts.back()) + QPointF(0.5, 0.5),
                               QPointF(pts.front()) + QPointF(0.5, 0.5));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        return;
    }
    if (d.Raster() || d.PagePainter()) {
        QPainterPath path;
        path.moveTo(pts[0]);
        for (std::size_t i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i]);
        if (closed)
            path.closeSubpath();
        d.StrokePath(path, closed);
    }
}

std::vector<QPoint> DevicePoints(const DeviceContextPrivate& d, const POINT* points, std::size_t count) {
    std::vector<QPoint> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(d.ToDevice(points[i].x, points[i].y));
    return out;
}

} // namespace

BOOL DeviceContext::MoveToEx(int x, int y, POINT* old) {
    if (old)
        *old = d->a.position;
    d->a.position = POINT{x, y};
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
    d->a.position = POINT{x, y};
    return TRUE;
}

BOOL DeviceContext::Polyline(const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    int saved = d->styleCounter;
    d->styleCounter = 0;
    DrawDeviceLines(*d, DevicePoints(*d, points, static_cast<std::size_t>(count)), false);
    d->styleCounter = saved;
    return TRUE;
}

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
    std::size_t offset = 0;
    for (DWORD i = 0; i < polylines; ++i) {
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

Qt::FillRule FillRuleOf(int mode) {
    return mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// A shape under a raster mode other than copy: every pixel is combined once, with the pen
// where the outline covers it and with the brush inside, so that XOR and NOT stay exact.
void DrawShapeMasked(DeviceContextPrivate& d, const QPainterPath& interior, const QPainterPath& outline,
                     Qt::FillRule rule) {
    QImage* img = d.Surface();
    d.EnsureClip();
    const bool hasPen = !d.PenIsNull();
    QPen pen = d.PagePen();
    const QPainterPath stroke = outline.translated(0.5, 0.5);
    const double pad = pen.widthF() + 2;
    const QRect box = (interior.controlPointRect() | stroke.controlPointRect())
                          .adjusted(-pad, -pad, pad, pad)
                          .toAlignedRect() &
                      d.clipBounds;
    if (box.isEmpty())
        return;
    QImage fill(box.size(), QImage::Format_Alpha8), line(box.size(), QImage::Format_Alpha8);
    if (fill.isNull() || line.isNull())
        return;
    fill.fill(0);
    line.fill(0);
    {
        QPainter p(&fill);
        p.setRenderHint(QPainter::Antialiasing, false);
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
    for (const QRect& c : d.clipRects) {
        const QRect r = c & box;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(y));
            const uchar* f = fill.constScanLine(y - box.top());
            const uchar* l = line.constScanLine(y - box.top());
            for (int x = r.left(); x <= r.right(); ++x) {
                const int i = x - box.left();
                QRgb colour;
                if (l[i] >= 128)
                    colour = penColour;
                else if (f[i] < 128 || !brush.At(x, y, colour))
                    continue;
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
        interior.closeSubpath();
        rings.push_back(std::move(pts));
    }
    if (!d->CanDraw())
        return TRUE;
    BrushSampler brush = d->SamplerFor(d->a.brush.get());
    if (d->a.rop2 != R2_NOP)
        d->FillPath(interior, FillRuleOf(d->a.polyFillMode), brush, d->a.rop2);
    for (const auto& ring : rings)
        DrawDeviceLines(*d, ring, true);
    return TRUE;
}

BOOL DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    QRect r = d->DeviceRect(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1 || !d->CanDraw())
        return TRUE;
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
    double rx = d->DeviceLength(width, false) / 2.0, ry = d->DeviceLength(height, true) / 2.0;
    QRectF box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    QPainterPath path;
    path.addRoundedRect(box, rx, ry);
    QPainterPath interior;
    interior.addRoundedRect(box.translated(0.5, 0.5), rx, ry);
    DrawShape(*d, interior, path, Qt::OddEvenFill);
    return TRUE;
}

BOOL DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    QRect r = d->DeviceRect(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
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
    QPointF ps = QPointF(d.ToDevice(xs, ys)), pe = QPointF(d.ToDevice(xe, ye));
    // Angles counter-clockwise on the screen (y grows downwards).
    double a1 = std::atan2(-(ps.y() - c.y()) * box.width(), (ps.x() - c.x()) * box.height()) * 180 / M_PI;
    double a2 = std::atan2(-(pe.y() - c.y()) * box.width(), (pe.x() - c.x()) * box.height()) * 180 / M_PI;
    double sweep = a2 - a1;
    if (sweep <= 0)
        sweep += 360;
    QPainterPath outline;
    if (kind == ArcKind::Pie)
        outline.moveTo(c);
    else
        outline.arcMoveTo(box, a1);
    outline.arcTo(box, a1, sweep);
    if (kind == ArcKind::Arc) {
        d.StrokePath(outline, false);
        return TRUE;
    }
    outline.closeSubpath();
    DrawShape(d, outline.translated(0.5, 0.5), outline, Qt::OddEvenFill);
    return TRUE;
}

} // namespace

BOOL DeviceContext::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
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
        path.addRegion(region);
        d.FillPath(path, Qt::OddEvenFill, brush, rop2);
        (void)page;
        return;
    }
    d.FillRegionBrush(region, brush, rop2);
}

QRegion DeviceRegion(const DeviceContextPrivate& d, const QRegion& logical) {
    QTransform t(d.ScaleX(), 0, 0, d.ScaleY(), 0, 0);
    QPoint o = d.ToDevice(0, 0);
    if (d.IdentityScale())
        return logical.translated(o);
    return t.map(logical).translated(o);
}

} // namespace

BOOL DeviceContext::FillRect(const RECT* rect, HBRUSH brushHandle) {
    auto brush = GdiLookupBrush(brushHandle);
    if (!rect || !brush)
        return FALSE;
    QRect r = d->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty() || !d->CanDraw())
        return TRUE;
    FillDeviceRegion(*d, QRegion(r), d->SamplerFor(brush.get()), R2_COPYPEN);
    return TRUE;
}

BOOL DeviceContext::FrameRect(const RECT* rect, HBRUSH brushHandle) {
    auto brush = GdiLookupBrush(brushHandle);
    if (!rect || !brush)
        return FALSE;
    QRect r = d->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty() || !d->CanDraw())
        return TRUE;
    int bw = std::max(1, d->DeviceLength(1, false)), bh = std::max(1, d->DeviceLength(1, true));
    QRegion frame = QRegion(r) - QRegion(r.adjusted(bw, bh, -bw, -bh));
    FillDeviceRegion(*d, frame, d->SamplerFor(brush.get()), R2_COPYPEN);
    return TRUE;
}

BOOL DeviceContext::InvertRect(const RECT* rect) {
    if (!rect)
        return FALSE;
    QRect r = d->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty() || !d->Raster())
        return TRUE; // a printer cannot read its page back: inverting draws nothing there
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
    QRegion inner = r & r.translated(w, 0) & r.translated(-w, 0) & r.translated(0, h) & r.translated(0, -h);
    if (d->CanDraw())
        FillDeviceRegion(*d, r - inner, d->SamplerFor(brush.get()), R2_COPYPEN);
    return TRUE;
}

// --- documents -------------------------------------------------------------------------------

int DeviceContext::StartDocW(const char16_t*) {
    if (d->kind != Kind::Printer || !d->printer || d->docStarted)
        return -1;
    d->docStarted = true;
    return 1;
}

int DeviceContext::StartPage() {
    if (d->kind != Kind::Printer || !d->docStarted || d->pageStarted)
        return -1;
    if (!d->printerPainter)
        d->printerPainter = std::make_unique<QPainter>();
    if (!d->printerPainter->isActive()) {
        if (!d->printerPainter->begin(d->printer.get()))
            return -1;
    } else if (!d->printer->newPage()) {
        return -1;
    }
    d->pageStarted = true;
    d->InvalidateClip();
    return 1;
}

int DeviceContext::EndPage() {
    if (!d->pageStarted)
        return -1;
    d->pageStarted = false;
    return 1;
}

int DeviceContext::EndDoc() {
    if (!d->docStarted)
        return -1;
    d->pageStarted = false;
    d->docStarted = false;
    if (d->printerPainter && d->printerPainter->isActive())
        return d->printerPainter->end() ? 1 : -1;
    return 1;
}

int DeviceContext::AbortDoc() {
    if (!d->docStarted)
        return -1;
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
    case RASTERCAPS:
        // True colour: no palette; every blit and stretch the interface names.
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_STRETCHDIB | (printer || metafile ? 0 : RC_FLOODFILL);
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
    if (!image || image->isNull())
        return nullptr;
    if (image->format() != QImage::Format_RGB32)
        image->convertTo(QImage::Format_RGB32);
    auto data = std::make_unique<DeviceContextPrivate>();
    data->kind = DeviceContext::Kind::Image;
    data->image = image;
    data->dpiX = dpiX > 0 ? dpiX : 96;
    data->dpiY = dpiY > 0 ? dpiY : 96;
    struct ImageContext : DeviceContext {
        explicit ImageContext(std::unique_ptr<DeviceContextPrivate> p) : DeviceContext(std::move(p)) {}
    };
    return new ImageContext(std::move(data));
}

void SetImageDCVisibleRegion(HDC dc, const QRegion* region) {
    DeviceContextPrivate* d = DcData(dc);
    if (!d)
        return;
    if (region)
        d->visible = *region;
    else
        d->visible.reset();
    d->InvalidateClip();
}

void SetImageDCDeviceSize(HDC dc, int horzRes, int vertRes) {
    if (DeviceContextPrivate* d = DcData(dc)) {
        d->horzRes = horzRes;
        d->vertRes = vertRes;
    }
}

QImage* GetImageDCTarget(HDC dc) {
    DeviceContextPrivate* d = DcData(dc);
    return d && d->kind == DeviceContext::Kind::Image ? d->image : nullptr;
}

// --- by handle -------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
    return new DeviceContext(DeviceContext::Kind::Memory, dc);
}

HDC CreateICW(LPCWSTR, LPCWSTR, LPCWSTR, const void*) {
    return new DeviceContext(DeviceContext::Kind::Information);
}

BOOL DeleteDC(HDC dc) {
    if (!dc)
        return FALSE;
    delete dc;
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    return dc ? dc->GetDeviceCaps(index) : 0;
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    return dc ? dc->SelectObject(object) : nullptr;
}
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    return dc ? dc->GetCurrentObject(type) : nullptr;
}
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
    return dc ? dc->SelectPalette(palette, forceBackground) : nullptr;
}
UINT RealizePalette(HDC dc) {
    return dc ? dc->RealizePalette() : GDI_ERROR;
}
int SaveDC(HDC dc) {
    return dc ? dc->SaveDC() : 0;
}
BOOL RestoreDC(HDC dc, int saved) {
    return dc ? dc->RestoreDC(saved) : FALSE;
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return dc ? dc->SetTextColor(color) : CLR_INVALID;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return dc ? dc->SetBkColor(color) : CLR_INVALID;
}
int SetBkMode(HDC dc, int mode) {
    return dc ? dc->SetBkMode(mode) : 0;
}
int SetROP2(HDC dc, int mode) {
    return dc ? dc->SetROP2(mode) : 0;
}
UINT SetTextAlign(HDC dc, UINT align) {
    return dc ? dc->SetTextAlign(align) : GDI_ERROR;
}
int SetMapMode(HDC dc, int mode) {
    return dc ? dc->SetMapMode(mode) : 0;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
    return dc ? dc->SetWindowOrgEx(x, y, old) : FALSE;
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) {
    return dc ? dc->SetWindowExtEx(x, y, old) : FALSE;
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
    return dc ? dc->SetViewportOrgEx(x, y, old) : FALSE;
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) {
    return dc ? dc->SetViewportExtEx(x, y, old) : FALSE;
}
BOOL LPtoDP(HDC dc, POINT* points, int count) {
    return dc ? dc->LPtoDP(points, count) : FALSE;
}
BOOL DPtoLP(HDC dc, POINT* points, int count) {
    return dc ? dc->DPtoLP(points, count) : FALSE;
}
int SelectClipRgn(HDC dc, HRGN region) {
    return dc ? dc->SelectClipRgn(region, RGN_COPY) : RGN_ERROR;
}
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    return dc ? dc->SelectClipRgn(region, mode) : RGN_ERROR;
}
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->IntersectClipRect(left, top, right, bottom) : RGN_ERROR;
}
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->ExcludeClipRect(left, top, right, bottom) : RGN_ERROR;
}
int GetClipBox(HDC dc, RECT* rect) {
    return dc ? dc->GetClipBox(rect) : RGN_ERROR;
}
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
    return dc ? dc->MoveToEx(x, y, old) : FALSE;
}
BOOL LineTo(HDC dc, int x, int y) {
    return dc ? dc->LineTo(x, y) : FALSE;
}
BOOL Polyline(HDC dc, const POINT* points, int count) {
    return dc ? dc->Polyline(points, count) : FALSE;
}
BOOL Polygon(HDC dc, const POINT* points, int count) {
    return dc ? dc->Polygon(points, count) : FALSE;
}
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->Rectangle(left, top, right, bottom) : FALSE;
}
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->Ellipse(left, top, right, bottom) : FALSE;
}
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    return dc ? dc->FillRect(rect, brush) : 0;
}
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    return dc ? dc->FrameRect(rect, brush) : 0;
}
BOOL InvertRect(HDC dc, const RECT* rect) {
    return dc ? dc->InvertRect(rect) : FALSE;
}
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    return dc ? dc->PatBlt(x, y, width, height, rop) : FALSE;
}
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
    return dc ? dc->BitBlt(x, y, width, height, source, xSrc, ySrc, rop) : FALSE;
}
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop) {
    return dc ? dc->StretchBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, rop) : FALSE;
}
BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, UINT transparent) {
    return dc ? dc->TransparentBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, transparent)
              : FALSE;
}
BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                int heightSrc, BLENDFUNCTION blend) {
    return dc ? dc->AlphaBlend(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, blend) : FALSE;
}
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
                  int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    return dc ? dc->StretchDIBits(x, y, width, height, xSrc, ySrc, widthSrc, heightSrc, bits, info, usage,
                                  rop)
              : 0;
}
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    return dc ? dc->SetPixel(x, y, color) : CLR_INVALID;
}
COLORREF GetPixel(HDC dc, int x, int y) {
    return dc ? dc->GetPixel(x, y) : CLR_INVALID;
}
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                 const INT* dx) {
    return dc ? dc->ExtTextOutW(x, y, options, rect, text, count, dx) : FALSE;
}
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
    return dc ? dc->TextOutW(x, y, text, count) : FALSE;
}
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
    return dc ? dc->GetTextExtentPoint32W(text, count, size) : FALSE;
}
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    return dc ? dc->GetTextMetricsW(metrics) : FALSE;
}
