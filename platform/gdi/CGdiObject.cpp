/*
 * Ties GDI handles to C++ wrapper objects and keeps process-wide maps from handle to wrapper. A
 * Create method makes a new handle and passes it through Take to Attach, which drops what the
 * wrapper held and enters the pair in the permanent map. FromHandle looks in that map, then in the
 * temporary one, and otherwise builds a wrapper that fits the object type. When a handle is
 * deleted, a listener registered with the handle table removes its entries, so lookups don't
 * answer a wrapper for a dead handle.
 */
#include "platform/gdi/CGdiObject.h"

#include "platform/gdi/CDC.h"
#include "platform/qt/GdiObjectData.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The permanent map points at wrappers that own their handle; the temporary map owns its wrappers,
// which don't own theirs. One non-recursive mutex guards both, so a GDI object must not be
// deleted, attached or detached while it is held.
struct CGdiObjectMaps {
    std::mutex mutex;
    std::map<HGDIOBJ, CGdiObject*> permanent;
    std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporary;

    static CGdiObjectMaps& Get() {
        // Allocated once and never freed, so wrappers with static lifetime can still reach the
        // maps from their destructors at program exit.
        static CGdiObjectMaps* maps = [] {
            auto* m = new CGdiObjectMaps;
            GdiSetDeleteListener(&CGdiObjectMaps::HandleDeleted);
            return m;
        }();
        return *maps;
    }

    // A handle left the table: its temporary wrapper goes with it.
    static void HandleDeleted(HGDIOBJ handle) {
        std::unique_ptr<CGdiObject> doomed;
        {
            CGdiObjectMaps& m = Get();
            std::lock_guard<std::mutex> lock(m.mutex);
            auto it = m.temporary.find(handle);
            if (it != m.temporary.end()) {
                doomed = std::move(it->second);
                m.temporary.erase(it);
            }
            auto p = m.permanent.find(handle);
            if (p != m.permanent.end()) {
                // The owning wrapper outlives its handle here; with a null handle its destructor
                // has nothing left to delete a second time.
                p->second->m_hObject = nullptr;
                m.permanent.erase(p);
            }
        }
        if (doomed)
            doomed->m_hObject = nullptr;
    }

    static void MakeTemporary(CGdiObject* object) { object->m_temporary = true; }
};

CGdiObject::~CGdiObject() {
    if (!m_temporary)
        DeleteObject();
}

// A null handle from a failed creation returns before Attach, so the wrapper keeps the object it
// had. The old object is deleted only once the new one exists.
BOOL CGdiObject::Take(HGDIOBJ object) {
    if (!object)
        return FALSE;
    return Attach(object);
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object)
        return FALSE;
    // This has to come before the lock: DeleteObject goes through Detach, which takes the same
    // mutex, and so does the delete listener.
    if (m_hObject)
        DeleteObject();
    CGdiObjectMaps& m = CGdiObjectMaps::Get();
    std::lock_guard<std::mutex> lock(m.mutex);
    m_hObject = object;
    m.permanent[object] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h) {
        CGdiObjectMaps& m = CGdiObjectMaps::Get();
        std::lock_guard<std::mutex> lock(m.mutex);
        auto it = m.permanent.find(h);
        // Another wrapper may have attached the same handle since, for example a shared stock
        // object; its entry must stay.
        if (it != m.permanent.end() && it->second == this)
            m.permanent.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detaching first removes the map entry before the listener runs. The wrapper is empty
    // afterwards even if the GDI call answers FALSE.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int size, void* buffer) const {
    return GetObjectW(m_hObject, size, buffer);
}

UINT CGdiObject::GetObjectType() const {
    return ::GetObjectType(m_hObject);
}

BOOL CGdiObject::CreateStockObject(int index) {
    return Take(GetStockObject(index));
}

// The caller must not delete the wrapper it gets. A temporary one is answered again by later calls
// until its handle is deleted.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
    if (!object)
        return nullptr;
    CGdiObjectMaps& m = CGdiObjectMaps::Get();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        auto p = m.permanent.find(object);
        if (p != m.permanent.end())
            return p->second;
        auto t = m.temporary.find(object);
        if (t != m.temporary.end())
            return t->second.get();
    }
    std::unique_ptr<CGdiObject> wrapper;
    // The class must match the object type, because the typed FromHandle methods cast the result
    // without a check. Extended pens share CPen with plain ones.
    switch (::GetObjectType(object)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        wrapper = std::make_unique<CPen>();
        break;
    case OBJ_BRUSH:
        wrapper = std::make_unique<CBrush>();
        break;
    case OBJ_FONT:
        wrapper = std::make_unique<CFont>();
        break;
    case OBJ_BITMAP:
        wrapper = std::make_unique<CBitmap>();
        break;
    case OBJ_REGION:
        wrapper = std::make_unique<CRgn>();
        break;
    case OBJ_PAL:
        wrapper = std::make_unique<CPalette>();
        break;
    default:
        return nullptr; // not a live object
    }
    // Marked before it receives the handle, so its destructor can't delete the object even if the
    // map insertion below throws.
    CGdiObjectMaps::MakeTemporary(wrapper.get());
    wrapper->m_hObject = object;
    std::lock_guard<std::mutex> lock(m.mutex);
    CGdiObject* raw = wrapper.get();
    m.temporary[object] = std::move(wrapper);
    return raw;
}

// --- pens --------------------------------------------------------------------------------------

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Take(::CreatePen(style, width, color));
}

// Negative widths and style counts are raised to 0, because the unsigned conversion would turn -1
// into 4294967295.
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
    return Take(::ExtCreatePen(static_cast<DWORD>(style), static_cast<DWORD>(std::max(0, width)), brush,
                               static_cast<DWORD>(std::max(0, styleCount)), styles));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
    return Take(::CreatePenIndirect(pen));
}

int CPen::GetLogPen(LOGPEN* pen) const {
    return GetObject(sizeof(LOGPEN), pen);
}

int CPen::GetExtLogPen(EXTLOGPEN* pen) const {
    return GetObject(sizeof(EXTLOGPEN), pen);
}

// --- brushes -----------------------------------------------------------------------------------

CBrush::CBrush(CBitmap* bitmap) {
    CreatePatternBrush(bitmap);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Take(::CreateSolidBrush(color));
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    return Take(::CreateHatchBrush(hatch, color));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    return bitmap ? Take(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject))) : FALSE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
    return Take(::CreateBrushIndirect(brush));
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const {
    return GetObject(sizeof(LOGBRUSH), brush);
}

// --- fonts -------------------------------------------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) {
    return Take(::CreateFontIndirectW(font));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCWSTR faceName) {
    return Take(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                              charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc) {
    LOGFONTW lf;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (faceName) {
        int i = 0;
        // Stops after LF_FACESIZE - 1 characters to leave room for the terminating null; a longer
        // name is cut.
        for (; i < LF_FACESIZE - 1 && faceName[i]; ++i)
            lf.lfFaceName[i] = faceName[i];
        lf.lfFaceName[i] = 0;
    }
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* font, CDC* dc) {
    if (!font)
        return FALSE;
    LOGFONTW lf = *font;
    // The attribute context supplies resolution and mapping. A CDC without one is treated like a
    // null CDC: a screen information context is created and deleted again below.
    HDC hdc = dc && dc->m_hAttribDC ? dc->m_hAttribDC : nullptr;
    HDC screen = nullptr;
    if (!hdc)
        hdc = screen = CreateICW(nullptr, nullptr, nullptr, nullptr);
    // Tenths of a point to device pixels (rounded as a multiply-divide rounds), then to
    // logical units; the result is a character height.
    const int dpi = hdc->GetDeviceCaps(LOGPIXELSY);
    // An inch has 72 points, hence 720 tenths, and adding 360 rounds to nearest. At 96 dpi a size
    // of 110 gives 10560, then 10920, and 15 after the division (14.67 exactly). Negative products
    // are negated first because integer division truncates towards zero.
    const long long product = static_cast<long long>(dpi) * lf.lfHeight;
    const long long rounded = product >= 0 ? (product + 360) / 720 : -((-product + 360) / 720);
    POINT pt{0, static_cast<LONG>(rounded)};
    // The origin is converted too, so that the subtraction cancels any window or viewport origin
    // and leaves only the scale. In pixel units with a window origin of y = 100, 15 becomes 115
    // and 0 becomes 100, which gives 15 again.
    POINT org{0, 0};
    hdc->DPtoLP(&pt, 1);
    hdc->DPtoLP(&org, 1);
    // A negative lfHeight asks for character height, not cell height; the absolute value keeps
    // that sign when the y axis points up.
    lf.lfHeight = -std::abs(pt.y - org.y);
    if (screen)
        DeleteDC(screen);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTW* font) const {
    return GetObject(sizeof(LOGFONTW), font);
}

// --- bitmaps -----------------------------------------------------------------------------------

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Take(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bitmap) {
    return Take(::CreateBitmapIndirect(bitmap));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Take(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
    return GetObject(sizeof(BITMAP), bitmap);
}

DWORD CBitmap::GetBitmapBits(DWORD bytes, void* bits) const {
    return static_cast<DWORD>(
        ::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(bytes), bits));
}

DWORD CBitmap::SetBitmapBits(DWORD bytes, const void* bits) {
    return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), bytes, bits));
}

// --- regions -----------------------------------------------------------------------------------

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Take(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
    return Take(::CreateRectRgnIndirect(rect));
}
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    return Take(::CreateEllipticRgn(left, top, right, bottom));
}
BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect) {
    return Take(::CreateEllipticRgnIndirect(rect));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    return Take(::CreatePolygonRgn(points, count, fillMode));
}
BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    return Take(::CreateRoundRectRgn(left, top, right, bottom, width, height));
}
// Writes the result into the region this object already holds, so its handle and map entry stay
// the same.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr,
                        mode);
}
int CRgn::CopyRgn(const CRgn* source) {
    return ::CombineRgn(*this, source ? static_cast<HRGN>(*source) : nullptr, nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* other) const {
    return other ? ::EqualRgn(*this, *other) : FALSE;
}
int CRgn::OffsetRgn(int dx, int dy) {
    return ::OffsetRgn(*this, dx, dy);
}
int CRgn::GetRgnBox(RECT* rect) const {
    return ::GetRgnBox(*this, rect);
}
BOOL CRgn::PtInRegion(int x, int y) const {
    return ::PtInRegion(*this, x, y);
}
BOOL CRgn::RectInRegion(const RECT* rect) const {
    return ::RectInRegion(*this, rect);
}
void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    ::SetRectRgn(*this, left, top, right, bottom);
}

// --- palettes ----------------------------------------------------------------------------------

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) {
    return Take(::CreatePalette(palette));
}

BOOL CPalette::CreateHalftonePalette(CDC*) {
    // The device context is ignored. LOGPALETTE already contains one entry, so the buffer has room
    // for one more than the 256 used.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    PALETTEENTRY* e = lp->palPalEntry;
    int n = 0;
    // Six levels per channel in steps of 51 give 216 colours at index r * 36 + g * 6 + b. For r 1,
    // g 2, b 3 that is entry 51, coloured 51, 102, 153.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                e[n++] = PALETTEENTRY{static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                      static_cast<BYTE>(b * 51), 0};
    // Fills the remaining 40 entries, 216 to 255, with a grey ramp: i = 0 gives 0, i = 1 gives 6
    // and i = 39 gives 255.
    for (int i = 0; n < 256; ++i, ++n) {
        BYTE v = static_cast<BYTE>(i * 255 / 39);
        e[n] = PALETTEENTRY{v, v, v, 0};
    }
    return CreatePalette(lp);
}

int CPalette::GetEntryCount() const {
    WORD n = 0;
    // For a palette, GetObject delivers a 16-bit entry count, so a WORD is the whole buffer. A
    // failed query answers 0.
    return GetObject(sizeof n, &n) ? n : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    return ::GetPaletteEntries(*this, start, count, entries);
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
    return ::SetPaletteEntries(*this, start, count, entries);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
    return ::GetNearestPaletteIndex(*this, color);
}

BOOL CPalette::ResizePalette(UINT count) {
    return ::ResizePalette(*this, count);
}
