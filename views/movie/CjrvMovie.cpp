/*
 * Shows a movie's objects in a scrolling window at a zoom, and prints them. OnPrepareDC maps world
 * units to device pixels; OnDraw then fills the background and calls DrawContents, which in
 * CjrvMoviePlay draws the backdrop and hands the objects to DrawObjects. The scroll range follows
 * m_zoom and the extent cached in m_extentWidth and m_extentHeight, so a change of zoom must be
 * followed by UpdateScrollSizes and a change of extent by the forced form. The selection belongs
 * to the movie; the view changes it and invalidates the objects concerned.
 */
#include "views/movie/CjrvMovie.h"

#include "core/CxxRuntime.h"
#include "engine/document/parts/CjeViewHint.h"
#include "framework/CaaApp.h"
#include "media/CaaPic.h"
#include "platform/base/WinGdi.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/system/Clock.h"
#include "platform/windows/CPaintDC.h"
#include "views/movie/CjrMovie.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Pixels of the device per world unit, times 96: the axis's viewport and window extents.
void AxisExtents(double c, int& viewport, int& window) {
    // The larger extent is held at 4096 so that rounding the other costs little. At c = 48 the
    // pair is 2048 pixels to 4096 units, half a pixel per unit; at c = 192 it is 4096 to 2048, two
    // pixels per unit. 393216 is 4096 * 96.
    if (c < 96) {
        window = 4096;
        viewport = static_cast<int>(std::floor(c * 4096 / 96 + 0.5));
    } else {
        viewport = 4096;
        window = static_cast<int>(std::floor(393216 / c + 0.5));
    }
    // A zero extent gives no usable scale, so both stay at 1 or more.
    viewport = std::max(viewport, 1);
    window = std::max(window, 1);
}

// Drops the top byte, which is not part of the RGB value: 0x02FFFFFF becomes white, 0x00FFFFFF.
COLORREF Colour(std::int32_t colour) {
    return static_cast<COLORREF>(colour) & 0x00FFFFFFu;
}

// An inverted rectangle counts as empty too, so normalise first where the corners may be swapped.
bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// ---- root ---------------------------------------------------------------------------------

int CjrvMovieRoot::ScreenDpi(bool horizontal) {
    if (!m_hWnd)
        return 96;
    CClientDC dc(this);
    const int dpi = dc.GetDeviceCaps(horizontal ? LOGPIXELSX : LOGPIXELSY);
    return dpi > 0 ? dpi : 96;
}

void CjrvMovieRoot::OnPaletteChanged() {
    if (CjrMovie* movie = GetMovie())
        movie->MovieChanged();
}

double CjrvMovieRoot::FitZoom(int dpiX, int dpiY, int clientWidth, int clientHeight, int extentWidth,
                              int extentHeight) {
    // An axis without extent or resolution answers 4.0, the upper limit, and so leaves the choice
    // to the other axis.
    auto axis = [](int client, int dpi, int extent) {
        const double denominator = double(dpi) * extent;
        return denominator > 0 ? double(client) * 96 / denominator : 4.0;
    };
    // The tighter axis decides. A client of 800 by 600 at 96 dpi and an extent of 1600 by 600 give
    // 0.5 and 1.0, so the zoom is 0.5.
    const double zoom =
        std::min(axis(clientWidth, dpiX, extentWidth), axis(clientHeight, dpiY, extentHeight));
    // At the lower limit a very large extent can still exceed the window.
    return std::clamp(zoom, 0.125, 4.0);
}

SIZE CjrvMovieRoot::GetExtentSize(bool force) {
    CjrMovie* movie = GetMovie();
    // An empty extent is never treated as cached, so it is measured again on each call until
    // something has a size.
    if (force || m_extentWidth < 1 || m_extentHeight < 1 || !movie || movie->IsExtentVolatile()) {
        RECT r{};
        if (!GetExtent(r))
            r = RECT{};
        // The right and bottom edges are kept, not the width and height: the size counts from the
        // world's origin. A single object from 100 to 300 gives 300, which leaves room for the gap
        // before it.
        m_extentWidth = r.right;
        m_extentHeight = r.bottom;
    }
    return SIZE{m_extentWidth, m_extentHeight};
}

bool CjrvMovieRoot::GetExtent(RECT& rect) {
    CjrMovie* movie = GetMovie();
    rect = RECT{};
    if (!movie)
        return false;
    // The first object sets the union. Starting from the zero rectangle instead would pull left
    // and top to 0. With no object counted the result is true and an empty rectangle.
    bool first = true;
    for (CjrMovieVOB* object : movie->m_objects) {
        if (!object || !movie->IsInExtent(object))
            continue;
        const RECT r = NormalizeMovieRect(object->m_rect);
        if (IsEmpty(r))
            continue;
        if (first) {
            rect = r;
            first = false;
        } else {
            rect.left = std::min(rect.left, r.left);
            rect.top = std::min(rect.top, r.top);
            rect.right = std::max(rect.right, r.right);
            rect.bottom = std::max(rect.bottom, r.bottom);
        }
    }
    return true;
}

SIZE CjrvMovieRoot::GetDeviceExtentSize(CDC* dc) {
    const SIZE extent = GetExtentSize(false);
    SIZE size{std::max<LONG>(extent.cx, 1), std::max<LONG>(extent.cy, 1)};
    if (dc)
        dc->LPtoDP(&size);
    return size;
}

void CjrvMovieRoot::UpdateScrollSizes() {
    const SIZE extent = GetExtentSize(false);
    const double scaleX = ScreenDpi(true) * m_zoom / 96;
    const double scaleY = ScreenDpi(false) * m_zoom / 96;
    // The scroll range is in pixels, because OnPrepareDC replaces the mapping only after the base
    // class has done its part. An extent of 1000 at 96 dpi and zoom 1.5 scrolls over 1500 pixels.
    const SIZE size{static_cast<LONG>(std::max<LONG>(extent.cx, 1) * scaleX),
                    static_cast<LONG>(std::max<LONG>(extent.cy, 1) * scaleY)};
    const CSize total = GetTotalSize();
    // Setting the sizes only when they differ spares the scroll bars needless work on frequent
    // updates.
    if (total.cx != size.cx || total.cy != size.cy)
        SetScrollSizes(MM_TEXT, size);
}

void CjrvMovieRoot::UpdateScrollSizesForced() {
    GetExtentSize(true);
    UpdateScrollSizes();
}

void CjrvMovieRoot::InvalidateChanged() {
    CjrMovie* movie = GetMovie();
    if (!movie || !m_hWnd || !IsWindowVisible())
        return;
    // The changed flags are only read here; they stay set after the objects are invalidated.
    for (CjrMovieVOB* object : movie->m_objects)
        if (object && object->IsChanged() && movie->IsInExtent(object))
            InvalidateObject(object, false);
}

void CjrvMovieRoot::InvalidateSelection(CjrMovieVOBList* list, bool deselect) {
    CjrMovie* movie = GetMovie();
    if (!list && !movie)
        return;
    // A copy: deselecting takes the objects out of the selection.
    const std::vector<CjrMovieVOB*> objects(list ? list->begin() : movie->m_selection.begin(),
                                            list ? list->end() : movie->m_selection.end());
    for (CjrMovieVOB* object : objects)
        InvalidateObject(object, deselect);
}

RECT CjrvMovieRoot::WorldToDevice(CDC* dc, const RECT& world) {
    RECT r = world;
    dc->LPtoDP(&r);
    return NormalizeMovieRect(r);
}

RECT CjrvMovieRoot::DeviceToWorld(CDC* dc, const RECT& device) const {
    // Works from m_zoom itself rather than the rounded extents of the context. Low edges round
    // down and high edges up, so the result covers the whole device rectangle: at 192 pixels per
    // 96 units, pixels 3 to 5 become units 1 to 3.
    const CPoint origin = dc->GetViewportOrg();
    const double cx = dc->GetDeviceCaps(LOGPIXELSX) * m_zoom;
    const double cy = dc->GetDeviceCaps(LOGPIXELSY) * m_zoom;
    const CPoint windowOrigin = dc->GetWindowOrg();
    auto low = [](double v, double c) { return static_cast<LONG>(std::floor(v * 96 / c)); };
    auto high = [](double v, double c) { return static_cast<LONG>(std::ceil(v * 96 / c)); };
    return RECT{low(double(device.left) - origin.x, cx) + windowOrigin.x,
                low(double(device.top) - origin.y, cy) + windowOrigin.y,
                high(double(device.right) - origin.x, cx) + windowOrigin.x,
                high(double(device.bottom) - origin.y, cy) + windowOrigin.y};
}

void CjrvMovieRoot::InvalidateObject(CjrMovieVOB* object, bool deselect) {
    if (!object)
        return;
    if (m_hWnd && IsWindowVisible()) {
        CClientDC dc(this);
        OnPrepareDC(&dc);
        RECT r = WorldToDevice(&dc, object->m_rect);
        // The handles reach beyond the rectangle, so a selected object in an active view needs a
        // wider margin. With the common pixel added below, device edges 100 to 200 become 95 to
        // 206 across and 94 to 205 down.
        if (m_activeState && object->m_selected) {
            r.left -= 4;
            r.top -= 5;
            r.right += 5;
            r.bottom += 4;
        }
        r.left -= 1;
        r.top -= 1;
        r.right += 1;
        r.bottom += 1;
        InvalidateRect(&r, FALSE);
        ObjectInvalidated(object);
    }
    // Removal comes last, so that the margin above is chosen by m_selected as it was on entry. It
    // happens even when the window is hidden.
    if (deselect)
        if (CjrMovie* movie = GetMovie())
            movie->m_selection.Remove(object);
}

void CjrvMovieRoot::ResetObjects() {
    if (m_hWnd)
        Invalidate(FALSE);
    UpdateScrollSizes();
    if (CjrMovie* movie = GetMovie())
        for (CjrMovieVOB* object : movie->m_objects)
            if (object)
                object->ResetCache();
}

void CjrvMovieRoot::Select(CjrMovieVOB* object, bool add) {
    CjrMovie* movie = GetMovie();
    if (!movie)
        return;
    if (!add) {
        // The root's OnUpdate invalidates the whole window, which also covers the objects about to
        // lose their selection. CjrvMoviePlay has no case for this hint and draws no selection.
        OnUpdate(this, HintNumber(CjeHint::MovieSelection), nullptr);
        movie->m_selection.Clear();
    }
    // The test keeps an object from entering the selection twice. A null object without add just
    // clears the selection.
    if (object && !object->m_selected) {
        movie->m_selection.Add(object);
        InvalidateObject(object, false);
    }
}

void CjrvMovieRoot::SelectInRect(const RECT& rect, bool add) {
    if (!add)
        SelectObject(nullptr, false);
    CjrMovie* movie = GetMovie();
    if (!movie)
        return;
    // The old selection is cleared once above; each hit is then added with add set, or every
    // Select would throw out the one before.
    for (CjrMovieVOB* object : movie->m_objects)
        if (object && movie->IsVisible(object) && object->Intersects(rect))
            Select(object, true);
}

void CjrvMovieRoot::DeselectAll(CjrMovieVOBList& list) {
    while (!list.empty()) {
        CjrMovieVOB* object = list.front();
        // Popping here makes the loop end even when the list is not the movie's selection, which
        // is the only one Deselect removes from.
        list.pop_front();
        Deselect(object);
    }
}

void CjrvMovieRoot::Deselect(CjrMovieVOB* object) {
    if (CjrMovie* movie = GetMovie())
        movie->m_selection.Remove(object);
    InvalidateObject(object, false);
}

void CjrvMovieRoot::MoveSelection(POINT newPoint, POINT oldPoint, int handle) {
    CjrMovie* movie = GetMovie();
    if (!movie)
        return;
    const int dx = newPoint.x - oldPoint.x;
    const int dy = newPoint.y - oldPoint.y;
    // A copy, so that the loop stays valid should a move alter the selection. Handle 0 moves whole
    // objects; another value drags that handle of each selected object by the same offset.
    const std::vector<CjrMovieVOB*> selected(movie->m_selection.begin(), movie->m_selection.end());
    for (CjrMovieVOB* object : selected) {
        if (!object)
            continue;
        if (handle)
            object->MoveHandleBy(handle, dx, dy, this, movie);
        else
            object->MoveBy(SIZE{dx, dy}, this, movie);
    }
}

void CjrvMovieRoot::FitToWindow() {
    // Changing the scroll bars can resize the client area and lead back here; the flag ends such a
    // nested call at once.
    if (m_fitting)
        return;
    m_fitting = true;
    const SIZE extent = GetExtentSize(false);
    RECT client{};
    if (m_hWnd) {
        // A fitted movie needs no scroll bars: the whole window is measured, not what bars
        // left by the size before the fit would leave.
        SetScrollSizes(MM_TEXT, SIZE{1, 1});
        GetClientRect(&client);
    }
    // Without a window the client is empty, the computed zoom is 0 and the clamp makes it 0.125.
    m_zoom = FitZoom(ScreenDpi(true), ScreenDpi(false), client.right - client.left,
                     client.bottom - client.top, std::max<LONG>(extent.cx, 1), std::max<LONG>(extent.cy, 1));
    UpdateScrollSizes();
    ResetObjects();
    m_fitting = false;
}

void CjrvMovieRoot::DrawObjects(CDC* dc, bool withSelection) {
    CjrMovie* movie = GetMovie();
    if (!dc || !movie)
        return;
    const DWORD start = timeGetTime();
    bool waiting = false;
    RECT clip{};
    // The clip box comes back in logical units, here world units, so it compares directly with the
    // objects' rectangles. Edges that merely touch do not count as meeting.
    dc->GetClipBox(&clip);
    for (CjrMovieVOB* object : movie->m_objects) {
        CallTimerHook();
        if (!object)
            continue;
        const RECT r = NormalizeMovieRect(object->m_rect);
        const bool meets = std::max(r.left, clip.left) < std::min(r.right, clip.right) &&
                           std::max(r.top, clip.top) < std::min(r.bottom, clip.bottom);
        if (!meets)
            continue;
        bool drawn = false;
        if (movie->IsVisible(object)) {
            object->Draw(dc);
            drawn = true;
        }
        // Objects that are not visible still get their outline in this mode.
        if (withSelection) {
            object->DrawSelection(dc, object->m_selected ? 1 : 0);
            drawn = true;
        }
        // The unsigned difference survives the timer's wrap: from 0xFFFFFF00 to 0x00000300 is 1024
        // ms. The waiting flag lets the cursor begin once, matching the single end after the loop.
        if (drawn && !waiting && std::uint32_t(timeGetTime() - start) >= 1000) {
            waiting = true;
            ++m_waitCursorsBegun;
            BeginWaitCursor();
        }
    }
    if (waiting) {
        ++m_waitCursorsEnded;
        EndWaitCursor();
    }
}

void CjrvMovieRoot::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    CScrollView::OnPrepareDC(pDC, pInfo);
    if (!pDC)
        return;
    // The mapping mode must come first, since GDI ignores extents set under MM_TEXT. The
    // resolution is that of the given context, so a printer keeps the same size in inches as the
    // screen.
    pDC->SetMapMode(MM_ANISOTROPIC);
    int vx = 1, wx = 1, vy = 1, wy = 1;
    AxisExtents(pDC->GetDeviceCaps(LOGPIXELSX) * m_zoom, vx, wx);
    AxisExtents(pDC->GetDeviceCaps(LOGPIXELSY) * m_zoom, vy, wy);
    pDC->SetWindowExt(wx, wy);
    pDC->SetViewportExt(vx, vy);
}

void CjrvMovieRoot::OnInitialUpdate() {
    m_zoom = 1.0;
    m_backgroundColour = 0x02FFFFFF;
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, SIZE{0, 0});
    UpdateScrollSizesForced();
    ResetObjects();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CjrvMovieRoot::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    if (bActivate == m_activeState)
        return;
    if (CjrMovie* movie = GetMovie(); movie && !movie->m_selection.empty())
        OnUpdate(this, HintNumber(CjeHint::MovieSelection), nullptr);
    m_activeState = bActivate;
}

void CjrvMovieRoot::OnUpdate(CView*, LPARAM, CObject*) {
    if (m_hWnd)
        Invalidate(FALSE);
    UpdateScrollSizes();
}

void CjrvMovieRoot::OnDraw(CDC* pDC) {
    RECT clip{};
    pDC->GetClipBox(&clip);
    if (IsEmpty(clip))
        return;
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    // A true answer means nothing is drawn in this pass: the palette is put back and the change is
    // reported through OnPaletteChanged, which calls the movie's MovieChanged.
    if (app && app->SelectPalette(pDC, previous)) {
        app->RestorePalette(pDC, previous);
        OnPaletteChanged();
        return;
    }
    // Painted straight into the target: the movie's world mapping is not the one the shared
    // back buffer prepares its memory context with.
    pDC->FillSolidRect(&clip, Colour(m_backgroundColour));
    DrawContents(pDC);
    if (app)
        app->RestorePalette(pDC, previous);
}

BOOL CjrvMovieRoot::OnPreparePrinting(CPrintInfo* pInfo) {
    if (CjrMovie* movie = GetMovie())
        movie->PreparePrint(nullptr, nullptr);
    pInfo->SetMaxPage(static_cast<UINT>(std::max(m_pages, 1)));
    return DoPreparePrinting(pInfo);
}

void CjrvMovieRoot::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    if (CjrMovie* movie = GetMovie())
        movie->PreparePrint(pDC, pInfo);
    pInfo->SetMaxPage(static_cast<UINT>(std::max(m_pages, 1)));
    const UINT asked = std::max(pInfo->GetFromPage(), pInfo->GetToPage());
    // Limits the job to the pages asked for, within 1 and m_pages: with 6 pages, a range of 2 to 4
    // gives 4 and a range up to 9 gives 6.
    pInfo->SetMaxPage(std::max(1u, std::min(static_cast<UINT>(std::max(m_pages, 1)), asked)));
    CScrollView::OnBeginPrinting(pDC, pInfo);
}

void CjrvMovieRoot::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    const int page = static_cast<int>(pInfo ? pInfo->m_nCurPage : 1);
    const int columns = std::max(m_columns, 1);
    // Pages run along a row, then down. With 3 columns, page 5 is column 1, row 1 counted from 0,
    // so its origin is one page width and one page height in. The origin must be set before OnDraw
    // reads the clip box.
    pDC->SetWindowOrg(((page - 1) % columns) * m_pageWidth, ((page - 1) / columns) * m_pageHeight);
    OnDraw(pDC);
}

// ---- play ---------------------------------------------------------------------------------

void CjrvMoviePlay::OnInitialUpdate() {
    CjrvMovieRoot::OnInitialUpdate();
    m_backdropIcon.ResetCache();
}

void CjrvMoviePlay::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    // The movie's object or picture travels as the note's untyped part.
    OnMovieHint(note.hint, note.ChangedPart());
}

void CjrvMoviePlay::OnMovieHint(CjeHint hint, const void* object) {
    switch (hint) {
    case CjeHint::MovieObjectChanged:
        // The cast is valid only if the sender stored the pointer as a CjrMovieVOB.
        InvalidateObject(static_cast<CjrMovieVOB*>(const_cast<void*>(object)), false);
        break;
    case CjeHint::MovieChanged:
        if (m_hWnd)
            Invalidate(FALSE);
        UpdateScrollSizesForced();
        break;
    case CjeHint::MoviePictureGoing:
        // Only the address is compared; the departing picture is not read.
        if (object && object == m_backdropIcon.GetSource())
            m_backdropIcon.SetSource(nullptr);
        break;
    default:
        break;
    }
}

RECT CjrvMoviePlay::GetBackdropRect() {
    CjrMovie* movie = GetMovie();
    CaaPic* picture = movie ? movie->m_backdrop.GetPicture() : nullptr;
    if (!picture)
        return RECT{};
    return RECT{0, 0, picture->GetScaledWidth(96), picture->GetScaledHeight(96)};
}

bool CjrvMoviePlay::GetExtent(RECT& rect) {
    const RECT backdrop = GetBackdropRect();
    // A backdrop alone fixes the extent: objects beyond it do not enlarge it, and DrawContents
    // clips them away. Unlike the root's version this answers true without a movie as well, with
    // an empty rectangle.
    if (GetMovie() && !IsEmpty(backdrop)) {
        rect = backdrop;
        return true;
    }
    CjrvMovieRoot::GetExtent(rect);
    return true;
}

void CjrvMoviePlay::ResetObjects() {
    CjrvMovieRoot::ResetObjects();
    m_backdropIcon.ResetCache();
}

void CjrvMoviePlay::DrawContents(CDC* dc) {
    CjrMovie* movie = GetMovie();
    if (!dc || !movie)
        return;
    const RECT backdrop = GetBackdropRect();
    // The saved state undoes the backdrop clip at the end, so the caller's context comes back
    // unchanged.
    const int saved = dc->SaveDC();
    if (!IsEmpty(backdrop))
        dc->IntersectClipRect(&backdrop);
    dc->MoveTo(kMovieWorld, 0);
    dc->LineTo(kMovieWorld, kMovieWorld);
    dc->LineTo(0, kMovieWorld);
    // The source is taken afresh from the movie on every draw, so a replaced backdrop needs no
    // separate notice here.
    m_backdropIcon.SetSource(movie->m_backdrop.GetPicture());
    if (!IsEmpty(backdrop))
        m_backdropIcon.DrawInRect(dc, backdrop, false, false, false);
    DrawObjects(dc, false);
    dc->RestoreDC(saved);
}
