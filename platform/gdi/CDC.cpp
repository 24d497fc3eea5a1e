/*
 * Wraps device context handles in objects that hold two of them: m_hDC receives the drawing, and
 * m_hAttribDC answers most questions about state and text metrics. Both are the same after Attach,
 * but they can differ, so settings go to both and drawing that moves the current position moves it
 * in the attribute context as well. A registry guarded by a mutex leads from a handle to its
 * wrapper, and a destroy listener clears wrappers whose context has gone. Without a context, most
 * methods do nothing and return a failure value or zeros.
 */
#include "platform/gdi/CDC.h"

#include "platform/metafile/MetaFileDC.h"

#include <map>
#include <memory>
#include <mutex>

// Registry from handle to wrapper. The permanent map points to objects owned elsewhere, entered by
// Attach; the temporary map owns the wrappers FromHandle makes. The mutex guards both maps.
struct CDCMaps {
    std::mutex mutex;
    std::map<HDC, CDC*> permanent;
    std::map<HDC, std::unique_ptr<CDC>> temporary;

    static CDCMaps& Get() {
        // Allocated once and not freed, so wrappers destroyed late, at program exit, still find
        // the maps. Attach and FromHandle both come through here first, so the listener is in
        // place before any wrapper is registered.
        static CDCMaps* maps = [] {
            auto* m = new CDCMaps;
            DeviceContext::SetDestroyListener(&CDCMaps::ContextDestroyed);
            return m;
        }();
        return *maps;
    }

    // A context went away (DeleteDC from any path): no wrapper may use it again.
    static void ContextDestroyed(HDC dc) {
        // Declared outside the locked block so that a temporary wrapper is destroyed after the
        // mutex is released, not while it is held.
        std::unique_ptr<CDC> doomed;
        {
            CDCMaps& m = Get();
            std::lock_guard<std::mutex> lock(m.mutex);
            auto t = m.temporary.find(dc);
            if (t != m.temporary.end()) {
                doomed = std::move(t->second);
                m.temporary.erase(t);
            }
            auto p = m.permanent.find(dc);
            if (p != m.permanent.end()) {
                // The object belongs to someone else, so it is emptied, not deleted. With m_hDC
                // null, its destructor will not delete the context a second time.
                CDC* owner = p->second;
                if (owner->m_hAttribDC == dc)
                    owner->m_hAttribDC = nullptr;
                if (owner->m_hDC == dc)
                    owner->m_hDC = nullptr;
                m.permanent.erase(p);
            }
        }
        if (doomed) {
            doomed->m_hDC = nullptr;
            doomed->m_hAttribDC = nullptr;
        }
    }
};

// A temporary wrapper only borrows its context and leaves it alone. Another wrapper deletes the
// context it still holds; call Detach first to keep it.
CDC::~CDC() {
    if (!m_temporary && m_hDC)
        DeleteDC();
}

// Gives the same wrapper for the same handle on repeated calls. An attached object is preferred to
// a temporary one, so callers get back their own CDC. A temporary result is owned by the registry
// and ends with its context, so it must not be deleted or kept beyond that.
CDC* CDC::FromHandle(HDC dc) {
    if (!dc)
        return nullptr;
    CDCMaps& m = CDCMaps::Get();
    std::lock_guard<std::mutex> lock(m.mutex);
    auto p = m.permanent.find(dc);
    if (p != m.permanent.end())
        return p->second;
    auto t = m.temporary.find(dc);
    if (t != m.temporary.end())
        return t->second.get();
    auto wrapper = std::make_unique<CDC>();
    wrapper->m_temporary = true;
    wrapper->m_hDC = wrapper->m_hAttribDC = dc;
    // Copied when the wrapper is made and not asked again here.
    wrapper->m_bPrinting = dc->IsPrinting();
    CDC* raw = wrapper.get();
    m.temporary[dc] = std::move(wrapper);
    return raw;
}

// Takes over the context: the destructor will delete it. A null handle is refused, so the creating
// methods below can pass a failed result straight in and return FALSE. A wrapper that already
// holds a context is refused too, and its present handle stays untouched.
BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC)
        return FALSE;
    CDCMaps& m = CDCMaps::Get();
    std::lock_guard<std::mutex> lock(m.mutex);
    m_hDC = m_hAttribDC = dc;
    m_bPrinting = dc->IsPrinting();
    m.permanent[dc] = this;
    return TRUE;
}

// Gives the output handle back to the caller, who must delete it from then on. Both handles are
// cleared, and an empty wrapper returns null.
HDC CDC::Detach() {
    HDC dc = m_hDC;
    if (dc) {
        CDCMaps& m = CDCMaps::Get();
        std::lock_guard<std::mutex> lock(m.mutex);
        auto p = m.permanent.find(dc);
        // Attaching the same handle to a second wrapper replaces the entry, so it is erased only
        // while it still points to this object.
        if (p != m.permanent.end() && p->second == this)
            m.permanent.erase(p);
    }
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

// A null argument asks for a memory context that matches the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::CreateIC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData) {
    return Attach(::CreateICW(driver, device, output, initData));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    // Detach comes first: it drops the map entry and releases the mutex before the context is
    // deleted. The destroy listener locks the same mutex, which is not recursive, so deleting the
    // context under that lock would hang.
    return ::DeleteDC(Detach());
}

int CDC::GetDeviceCaps(int index) const {
    return m_hAttribDC ? m_hAttribDC->GetDeviceCaps(index) : 0;
}

// --- objects -----------------------------------------------------------------------------------

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    HGDIOBJ old = nullptr;
    // With one shared handle the object is selected just once. A second call would return the
    // object just selected as the old one, and the caller could no longer put the real one back.
    // With two handles, the attribute context's old object is the one returned.
    if (m_hDC && m_hDC != m_hAttribDC)
        old = m_hDC->SelectObject(object);
    if (m_hAttribDC)
        old = m_hAttribDC->SelectObject(object);
    return old;
}

// This and the typed overloads below rely on a GDI rule: selecting an object returns the previous
// one of the same kind, so the cast fits. A null argument is passed on as a null handle.
CPen* CDC::SelectObject(CPen* pen) {
    return static_cast<CPen*>(CGdiObject::FromHandle(SelectObject(pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return static_cast<CBrush*>(CGdiObject::FromHandle(SelectObject(brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font) {
    return static_cast<CFont*>(CGdiObject::FromHandle(SelectObject(font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return static_cast<CBitmap*>(CGdiObject::FromHandle(SelectObject(bitmap ? bitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    return CGdiObject::FromHandle(SelectObject(object ? object->m_hObject : nullptr));
}

// A region is not swapped like a pen: it is set as the clip region, and the result is a region
// code, not the old object.
int CDC::SelectObject(CRgn* region) {
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectStockObject(int index) {
    return CGdiObject::FromHandle(SelectObject(GetStockObject(index)));
}

// Palettes have a selecting call of their own, but follow the same scheme as SelectObject: once
// for a shared handle, and the attribute context's old palette wins.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
    HPALETTE h = palette ? static_cast<HPALETTE>(palette->m_hObject) : nullptr;
    HPALETTE old = nullptr;
    if (m_hDC && m_hDC != m_hAttribDC)
        old = m_hDC->SelectPalette(h, forceBackground);
    if (m_hAttribDC)
        old = m_hAttribDC->SelectPalette(h, forceBackground);
    return CPalette::FromHandle(old);
}

UINT CDC::RealizePalette() {
    return m_hDC ? m_hDC->RealizePalette() : 0;
}

// This and the getters below read the attribute context, the same one whose old object
// SelectObject returns, and wrap the handle found there. Null means there is no attribute context.
CPen* CDC::GetCurrentPen() const {
    return m_hAttribDC ? CPen::FromHandle(static_cast<HPEN>(m_hAttribDC->GetCurrentObject(OBJ_PEN)))
                       : nullptr;
}
CBrush* CDC::GetCurrentBrush() const {
    return m_hAttribDC ? CBrush::FromHandle(static_cast<HBRUSH>(m_hAttribDC->GetCurrentObject(OBJ_BRUSH)))
                       : nullptr;
}
CFont* CDC::GetCurrentFont() const {
    return m_hAttribDC ? CFont::FromHandle(static_cast<HFONT>(m_hAttribDC->GetCurrentObject(OBJ_FONT)))
                       : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const {
    return m_hAttribDC ? CBitmap::FromHandle(static_cast<HBITMAP>(m_hAttribDC->GetCurrentObject(OBJ_BITMAP)))
                       : nullptr;
}
CPalette* CDC::GetCurrentPalette() const {
    return m_hAttribDC ? CPalette::FromHandle(static_cast<HPALETTE>(m_hAttribDC->GetCurrentObject(OBJ_PAL)))
                       : nullptr;
}

// --- attributes: set on both contexts, read from the attribute context --------------------------

namespace {

// Applies f to both contexts and returns what the attribute context gave, as it runs last. A
// shared handle gets one call: changing red to blue twice would report blue as the old colour.
// With neither context, the result is fail, whose type also fixes the return type.
template <class R, class F>
R SetBoth(HDC out, HDC attrib, R fail, F&& f) {
    R old = fail;
    if (out && out != attrib)
        old = f(out);
    if (attrib)
        old = f(attrib);
    return old;
}

} // namespace

COLORREF CDC::SetTextColor(COLORREF color) {
    return SetBoth(m_hDC, m_hAttribDC, CLR_INVALID, [&](HDC dc) { return dc->SetTextColor(color); });
}
COLORREF CDC::SetBkColor(COLORREF color) {
    return SetBoth(m_hDC, m_hAttribDC, CLR_INVALID, [&](HDC dc) { return dc->SetBkColor(color); });
}
int CDC::SetBkMode(int mode) {
    return SetBoth(m_hDC, m_hAttribDC, 0, [&](HDC dc) { return dc->SetBkMode(mode); });
}
int CDC::SetROP2(int mode) {
    return SetBoth(m_hDC, m_hAttribDC, 0, [&](HDC dc) { return dc->SetROP2(mode); });
}
UINT CDC::SetTextAlign(UINT align) {
    // The failure value cannot be 0 here, since 0 is a valid alignment: left, top, position not
    // updated.
    return SetBoth(m_hDC, m_hAttribDC, GDI_ERROR, [&](HDC dc) { return dc->SetTextAlign(align); });
}
int CDC::SetStretchBltMode(int mode) {
    return SetBoth(m_hDC, m_hAttribDC, 0, [&](HDC dc) { return dc->SetStretchBltMode(mode); });
}
int CDC::SetPolyFillMode(int mode) {
    return SetBoth(m_hDC, m_hAttribDC, 0, [&](HDC dc) { return dc->SetPolyFillMode(mode); });
}
int CDC::SetTextCharacterExtra(int extra) {
    // 0 is also the normal spacing, so this result does not tell an empty wrapper from a default
    // one.
    return SetBoth(m_hDC, m_hAttribDC, 0, [&](HDC dc) { return dc->SetTextCharacterExtra(extra); });
}
CPoint CDC::SetBrushOrg(int x, int y) {
    POINT old{};
    // The brush origin matters where patterns are painted, so it is set on the output context
    // alone, and GetBrushOrg reads it back from there. Without a context the old origin reads as
    // (0, 0).
    if (m_hDC)
        m_hDC->SetBrushOrgEx(x, y, &old);
    return CPoint(old);
}
COLORREF CDC::GetTextColor() const {
    return m_hAttribDC ? m_hAttribDC->GetTextColor() : CLR_INVALID;
}
COLORREF CDC::GetBkColor() const {
    return m_hAttribDC ? m_hAttribDC->GetBkColor() : CLR_INVALID;
}
int CDC::GetBkMode() const {
    return m_hAttribDC ? m_hAttribDC->GetBkMode() : 0;
}
int CDC::GetROP2() const {
    return m_hAttribDC ? m_hAttribDC->GetROP2() : 0;
}
UINT CDC::GetTextAlign() const {
    return m_hAttribDC ? m_hAttribDC->GetTextAlign() : GDI_ERROR;
}
int CDC::GetStretchBltMode() const {
    return m_hAttribDC ? m_hAttribDC->GetStretchBltMode() : 0;
}
int CDC::GetPolyFillMode() const {
    return m_hAttribDC ? m_hAttribDC->GetPolyFillMode() : 0;
}
CPoint CDC::GetBrushOrg() const {
    POINT p{};
    if (m_hDC)
        m_hDC->GetBrushOrgEx(&p);
    return CPoint(p);
}

// --- mapping -----------------------------------------------------------------------------------

int CDC::SetMapMode(int mode) {
    // Mapping changes must reach both contexts: coordinates are converted by the attribute context
    // but drawn by the output context, and the two would drift apart if one were missed.
    return SetBoth(m_hDC, m_hAttribDC, 0, [&](HDC dc) { return dc->SetMapMode(mode); });
}
int CDC::GetMapMode() const {
    return m_hAttribDC ? m_hAttribDC->GetMapMode() : 0;
}
CPoint CDC::SetWindowOrg(int x, int y) {
    POINT old{};
    // Both calls write into the same variable. The attribute context runs last, so its old origin
    // is the one returned; the other mapping setters below work the same way.
    SetBoth(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return dc->SetWindowOrgEx(x, y, &old); });
    return CPoint(old);
}
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
    POINT old{};
    SetBoth(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return dc->OffsetWindowOrgEx(dx, dy, &old); });
    return CPoint(old);
}
CSize CDC::SetWindowExt(int x, int y) {
    SIZE old{};
    SetBoth(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return dc->SetWindowExtEx(x, y, &old); });
    return CSize(old);
}
CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old{};
    SetBoth(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return dc->SetViewportOrgEx(x, y, &old); });
    return CPoint(old);
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    POINT old{};
    SetBoth(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return dc->OffsetViewportOrgEx(dx, dy, &old); });
    return CPoint(old);
}
CSize CDC::SetViewportExt(int x, int y) {
    SIZE old{};
    SetBoth(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return dc->SetViewportExtEx(x, y, &old); });
    return CSize(old);
}
CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) {
    SIZE old{};
    // The present extent is multiplied first and then divided: 300 scaled by 1 over 2 becomes 150.
    SetBoth(m_hDC, m_hAttribDC, FALSE,
            [&](HDC dc) { return dc->ScaleViewportExtEx(xNum, xDenom, yNum, yDenom, &old); });
    return CSize(old);
}
CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) {
    SIZE old{};
    SetBoth(m_hDC, m_hAttribDC, FALSE,
            [&](HDC dc) { return dc->ScaleWindowExtEx(xNum, xDenom, yNum, yDenom, &old); });
    return CSize(old);
}
CPoint CDC::GetWindowOrg() const {
    POINT p{};
    if (m_hAttribDC)
        m_hAttribDC->GetWindowOrgEx(&p);
    return CPoint(p);
}
CSize CDC::GetWindowExt() const {
    SIZE s{};
    if (m_hAttribDC)
        m_hAttribDC->GetWindowExtEx(&s);
    return CSize(s);
}
CPoint CDC::GetViewportOrg() const {
    POINT p{};
    if (m_hAttribDC)
        m_hAttribDC->GetViewportOrgEx(&p);
    return CPoint(p);
}
CSize CDC::GetViewportExt() const {
    SIZE s{};
    if (m_hAttribDC)
        m_hAttribDC->GetViewportExtEx(&s);
    return CSize(s);
}
void CDC::LPtoDP(POINT* points, int count) const {
    if (m_hAttribDC)
        m_hAttribDC->LPtoDP(points, count);
}
void CDC::LPtoDP(RECT* rect) const {
    // A RECT is laid out as two points, left-top and right-bottom, and these are converted in
    // place. The result is not put in order: if the mapping flips an axis, top can end up greater
    // than bottom.
    LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}
void CDC::LPtoDP(SIZE* size) const {
    // A size is a difference of points, so origins drop out.
    POINT pts[2] = {{0, 0}, {size->cx, size->cy}};
    LPtoDP(pts, 2);
    // A mapping whose y axis points up makes the difference negative, so the sign is dropped. With
    // a scale of 2 and an origin of (10, 10), the size (5, 3) gives the points (10, 10) and (20,
    // 16), hence (10, 6).
    size->cx = std::abs(pts[1].x - pts[0].x);
    size->cy = std::abs(pts[1].y - pts[0].y);
}
void CDC::DPtoLP(POINT* points, int count) const {
    if (m_hAttribDC)
        m_hAttribDC->DPtoLP(points, count);
}
void CDC::DPtoLP(RECT* rect) const {
    // In a mapping with y pointing up, bottom comes out below top in value. Callers such as the
    // print loop get the rectangle that way.
    DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}
void CDC::DPtoLP(SIZE* size) const {
    POINT pts[2] = {{0, 0}, {size->cx, size->cy}};
    // Without an attribute context the points stay as they are, so a size that is not negative
    // comes back unchanged.
    DPtoLP(pts, 2);
    size->cx = std::abs(pts[1].x - pts[0].x);
    size->cy = std::abs(pts[1].y - pts[0].y);
}

// --- saved states and clipping --------------------------------------------------------------

int CDC::SaveDC() {
    int n = 0;
    if (m_hAttribDC)
        n = m_hAttribDC->SaveDC();
    // The output context goes last, so its number is returned. RestoreDC uses this one number for
    // both contexts, which works while their stacks of saved states stay equally deep: save and
    // restore through this class, not on one handle alone.
    if (m_hDC && m_hDC != m_hAttribDC)
        n = m_hDC->SaveDC();
    return n;
}

BOOL CDC::RestoreDC(int saved) {
    BOOL ok = TRUE;
    if (m_hDC && m_hDC != m_hAttribDC)
        ok = m_hDC->RestoreDC(saved);
    if (m_hAttribDC)
        ok = m_hAttribDC->RestoreDC(saved) && ok;
    return ok;
}

int CDC::SelectClipRgn(CRgn* region) {
    return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode) {
    // A null region together with RGN_COPY, as the overload above passes it, removes the clip
    // region.
    HRGN h = region ? static_cast<HRGN>(region->m_hObject) : nullptr;
    return SetBoth(m_hDC, m_hAttribDC, RGN_ERROR, [&](HDC dc) { return dc->SelectClipRgn(h, mode); });
}

// Clipping is narrowed on both contexts, and the region code returned is that of the attribute
// context. GetClipBox and the visibility tests below ask the output context, where the clipping
// takes effect.
int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    return SetBoth(m_hDC, m_hAttribDC, RGN_ERROR,
                   [&](HDC dc) { return dc->IntersectClipRect(left, top, right, bottom); });
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    return SetBoth(m_hDC, m_hAttribDC, RGN_ERROR,
                   [&](HDC dc) { return dc->ExcludeClipRect(left, top, right, bottom); });
}

int CDC::OffsetClipRgn(int dx, int dy) {
    return SetBoth(m_hDC, m_hAttribDC, RGN_ERROR, [&](HDC dc) { return dc->OffsetClipRgn(dx, dy); });
}

int CDC::GetClipBox(RECT* rect) const {
    return m_hDC ? m_hDC->GetClipBox(rect) : RGN_ERROR;
}

BOOL CDC::PtVisible(int x, int y) const {
    return m_hDC ? m_hDC->PtVisible(x, y) : FALSE;
}

BOOL CDC::RectVisible(const RECT* rect) const {
    return m_hDC ? m_hDC->RectVisible(rect) : FALSE;
}

// --- lines and shapes ----------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y) {
    POINT old{};
    // The position is moved in both contexts because LineTo draws from the output context's
    // position, while GetCurrentPosition reads the attribute context's.
    SetBoth(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return dc->MoveToEx(x, y, &old); });
    return CPoint(old);
}

CPoint CDC::GetCurrentPosition() const {
    POINT p{};
    if (m_hAttribDC)
        m_hAttribDC->GetCurrentPositionEx(&p);
    return CPoint(p);
}

BOOL CDC::LineTo(int x, int y) {
    // The attribute context draws nothing; it just moves to the end of the line, so
    // GetCurrentPosition stays right when the two handles differ.
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        m_hAttribDC->MoveToEx(x, y, nullptr);
    return m_hDC ? m_hDC->LineTo(x, y) : FALSE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
    return m_hDC ? m_hDC->Polyline(points, count) : FALSE;
}

BOOL CDC::PolylineTo(const POINT* points, int count) {
    // An empty list must be refused before points[count - 1] is read below. That last point
    // becomes the new current position of the attribute context.
    if (count <= 0 || !m_hDC)
        return FALSE;
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        m_hAttribDC->MoveToEx(points[count - 1].x, points[count - 1].y, nullptr);
    return m_hDC->PolylineTo(points, static_cast<DWORD>(count));
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines) {
    // The sign is checked before the cast, since -1 would turn into 4294967295 polylines.
    return m_hDC && polylines >= 0 ? m_hDC->PolyPolyline(points, counts, static_cast<DWORD>(polylines))
                                   : FALSE;
}

// Closed shapes neither use nor move the current position, so from here to Chord the output
// context alone is involved.
BOOL CDC::Polygon(const POINT* points, int count) {
    return m_hDC ? m_hDC->Polygon(points, count) : FALSE;
}

BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons) {
    return m_hDC ? m_hDC->PolyPolygon(points, counts, polygons) : FALSE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    return m_hDC ? m_hDC->Rectangle(left, top, right, bottom) : FALSE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    return m_hDC ? m_hDC->RoundRect(left, top, right, bottom, width, height) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    return m_hDC ? m_hDC->Ellipse(left, top, right, bottom) : FALSE;
}

BOOL CDC::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return m_hDC ? m_hDC->Arc(left, top, right, bottom, xs, ys, xe, ye) : FALSE;
}

BOOL CDC::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return m_hDC ? m_hDC->Pie(left, top, right, bottom, xs, ys, xe, ye) : FALSE;
}

BOOL CDC::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return m_hDC ? m_hDC->Chord(left, top, right, bottom, xs, ys, xe, ye) : FALSE;
}

// --- fills -----------------------------------------------------------------------------------

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    // A missing brush or context makes this a silent no-op, as there is no result to report it.
    // The region fills below return FALSE instead.
    if (m_hDC && brush)
        m_hDC->FillRect(rect, static_cast<HBRUSH>(brush->m_hObject));
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
    if (m_hDC && brush)
        m_hDC->FrameRect(rect, static_cast<HBRUSH>(brush->m_hObject));
}

void CDC::InvertRect(const RECT* rect) {
    if (m_hDC)
        m_hDC->InvertRect(rect);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
    return m_hDC && region && brush
               ? m_hDC->FillRgn(static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject))
               : FALSE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
    return m_hDC && region && brush ? m_hDC->FrameRgn(static_cast<HRGN>(region->m_hObject),
                                                      static_cast<HBRUSH>(brush->m_hObject), width, height)
                                    : FALSE;
}

BOOL CDC::InvertRgn(CRgn* region) {
    return m_hDC && region ? m_hDC->InvertRgn(static_cast<HRGN>(region->m_hObject)) : FALSE;
}

BOOL CDC::PaintRgn(CRgn* region) {
    return m_hDC && region ? m_hDC->PaintRgn(static_cast<HRGN>(region->m_hObject)) : FALSE;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    if (!m_hDC || !rect)
        return;
    // Drawing an opaque text rectangle with no characters fills it with the background colour, so
    // no brush has to be made. That colour stays set on the output context afterwards, so a caller
    // who needs the old one must restore it.
    m_hDC->SetBkColor(color);
    m_hDC->ExtTextOutW(0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    RECT r{x, y, x + width, y + height};
    FillSolidRect(&r, color);
}

// The rectangle must not be null: it is read at once, unlike in FillSolidRect.
void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left edges stop one pixel short, so the shared corners take the second colour.
    // For a 10 by 5 box at (0, 0), the top covers x 0 to 8 and the left y 0 to 3; the right column
    // x = 9 and the bottom row y = 4 run full length.
    FillSolidRect(x, y, width - 1, 1, topLeft);
    FillSolidRect(x, y, 1, height - 1, topLeft);
    FillSolidRect(x + width - 1, y, 1, height, bottomRight);
    FillSolidRect(x, y + height - 1, width, 1, bottomRight);
}

void CDC::DrawFocusRect(const RECT* rect) {
    if (!m_hDC || !rect)
        return;
    // Every other pixel of the outline inverted: drawn twice, it is gone.
    static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = ::CreatePatternBrush(pattern);
    // The context is used directly, not through the setters of this class, so a separate attribute
    // context is not disturbed.
    HGDIOBJ old = m_hDC->SelectObject(brush);
    // A pattern brush made from a one-bit bitmap takes its two colours from the text and
    // background colours. Under PATINVERT black leaves a pixel as it is and white inverts it, so
    // these exact colours are needed.
    COLORREF oldText = m_hDC->SetTextColor(RGB(0, 0, 0));
    COLORREF oldBack = m_hDC->SetBkColor(RGB(255, 255, 255));
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w > 0 && h > 0) {
        // The four strips must not overlap, because a pixel inverted twice is back where it began.
        // The sides therefore leave out the top and bottom rows: a 4 by 3 box gets 4 + 4 + 1 + 1 =
        // 10 pixels. A box one pixel high or wide gets a single strip in that direction.
        m_hDC->PatBlt(rect->left, rect->top, w, 1, PATINVERT);
        if (h > 1)
            m_hDC->PatBlt(rect->left, rect->bottom - 1, w, 1, PATINVERT);
        if (h > 2) {
            m_hDC->PatBlt(rect->left, rect->top + 1, 1, h - 2, PATINVERT);
            if (w > 1)
                m_hDC->PatBlt(rect->right - 1, rect->top + 1, 1, h - 2, PATINVERT);
        }
    }
    m_hDC->SetBkColor(oldBack);
    m_hDC->SetTextColor(oldText);
    // The old brush goes back in first, as GDI objects must not be deleted while they are
    // selected.
    m_hDC->SelectObject(old);
    ::DeleteObject(brush);
    ::DeleteObject(pattern);
}

// --- bits ------------------------------------------------------------------------------------

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return m_hDC ? m_hDC->PatBlt(x, y, width, height, rop) : FALSE;
}

// Pixels are read from the source's output context. A null source is passed on as a null handle,
// which suits raster operations that use no source.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
    return m_hDC ? m_hDC->BitBlt(x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop)
                 : FALSE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                     int heightSrc, DWORD rop) {
    return m_hDC ? m_hDC->StretchBlt(x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc,
                                     widthSrc, heightSrc, rop)
                 : FALSE;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                         int heightSrc, UINT transparent) {
    return m_hDC ? m_hDC->TransparentBlt(x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc,
                                         widthSrc, heightSrc, transparent)
                 : FALSE;
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                     int heightSrc, BLENDFUNCTION blend) {
    return m_hDC ? m_hDC->AlphaBlend(x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc,
                                     widthSrc, heightSrc, blend)
                 : FALSE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    return m_hDC ? m_hDC->SetPixel(x, y, color) : CLR_INVALID;
}

// The pixels come from memory described by info, not from another context. The result is a count
// of scan lines, so 0 stands for no context.
int CDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc, int heightSrc,
                       const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    return m_hDC ? m_hDC->StretchDIBits(x, y, width, height, xSrc, ySrc, widthSrc, heightSrc, bits, info,
                                        usage, rop)
                 : 0;
}

BOOL CDC::PlayMetaFile(HMETAFILE metafile) {
    // The handle goes to the free function as it is, null included, and the records are played on
    // the output context alone.
    return ::PlayMetaFile(m_hDC, metafile);
}

BOOL CDC::PlayMetaFile(HENHMETAFILE metafile, const RECT* bounds) {
    return ::PlayEnhMetaFile(m_hDC, metafile, bounds);
}

COLORREF CDC::GetPixel(int x, int y) const {
    // Pixels exist where the drawing went, so this reads the output context, unlike the getters
    // for colours and modes.
    return m_hDC ? m_hDC->GetPixel(x, y) : CLR_INVALID;
}

// --- text ------------------------------------------------------------------------------------

BOOL CDC::TextOut(int x, int y, const char16_t* text, int count) {
    if (!m_hDC)
        return FALSE;
    // Text moves the current position only under TA_UPDATECP. In other cases the attribute context
    // has nothing to follow, and the extra call is saved.
    if (m_hAttribDC && m_hAttribDC != m_hDC && (m_hAttribDC->GetTextAlign() & TA_UPDATECP))
        m_hAttribDC->TextOutW(x, y, text, count); // keeps the attribute context's position in step
    return m_hDC->TextOutW(x, y, text, count);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                     const INT* dx) {
    return m_hDC ? m_hDC->ExtTextOutW(x, y, options, rect, text, count, dx) : FALSE;
}

int CDC::DrawText(const char16_t* text, int count, RECT* rect, UINT format) {
    // Layout is done on the output context, so a rectangle measured with DT_CALCRECT follows its
    // font, whereas GetTextExtent answers from the attribute context.
    return m_hDC ? ::DrawTextW(m_hDC, text, count, rect, format) : 0;
}

CSize CDC::GetTextExtent(const char16_t* text, int count) const {
    SIZE s{};
    if (m_hAttribDC)
        m_hAttribDC->GetTextExtentPoint32W(text, count, &s);
    return CSize(s);
}

// Measures with the context that really draws. It differs from GetTextExtent when the two handles
// differ, for example when text is laid out for one device and shown on another.
CSize CDC::GetOutputTextExtent(const char16_t* text, int count) const {
    SIZE s{};
    if (m_hDC)
        m_hDC->GetTextExtentPoint32W(text, count, &s);
    return CSize(s);
}

BOOL CDC::GetTextExtentExPoint(const char16_t* text, int count, int maxExtent, int* fit, int* extents,
                               SIZE* size) const {
    return m_hAttribDC ? m_hAttribDC->GetTextExtentExPointW(text, count, maxExtent, fit, extents, size)
                       : FALSE;
}

BOOL CDC::GetTextMetrics(TEXTMETRICW* metrics) const {
    return m_hAttribDC ? m_hAttribDC->GetTextMetricsW(metrics) : FALSE;
}

BOOL CDC::GetOutputTextMetrics(TEXTMETRICW* metrics) const {
    return m_hDC ? m_hDC->GetTextMetricsW(metrics) : FALSE;
}

int CDC::GetTextFace(int count, char16_t* face) const {
    return m_hAttribDC ? m_hAttribDC->GetTextFaceW(count, face) : 0;
}

std::u16string CDC::GetTextFace() const {
    // The buffer starts zeroed, so without an attribute context the result is an empty string.
    char16_t face[LF_FACESIZE * 2] = {0};
    GetTextFace(LF_FACESIZE * 2, face);
    return std::u16string(face);
}

BOOL CDC::GetCharWidth(UINT first, UINT last, INT* widths) const {
    // Both ends of the range count, so widths needs last - first + 1 entries: 26 for 'a' to 'z'.
    return m_hAttribDC ? m_hAttribDC->GetCharWidth32W(first, last, widths) : FALSE;
}

// --- documents -------------------------------------------------------------------------------

int CDC::StartDoc(const char16_t* documentName) {
    // This and the calls below return -1 without a context, which fits callers that take a result
    // above 0 as success, as CView::PrintJob does. The order is StartDoc, then StartPage and
    // EndPage around each page, then EndDoc, or AbortDoc to drop the job.
    return m_hDC ? m_hDC->StartDocW(documentName) : -1;
}
int CDC::StartPage() {
    return m_hDC ? m_hDC->StartPage() : -1;
}
int CDC::EndPage() {
    return m_hDC ? m_hDC->EndPage() : -1;
}
int CDC::EndDoc() {
    return m_hDC ? m_hDC->EndDoc() : -1;
}
int CDC::AbortDoc() {
    return m_hDC ? m_hDC->AbortDoc() : -1;
}
