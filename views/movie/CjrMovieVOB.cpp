/*
 * Gives a movie object its placement, outline, selection handles, dragging and hit testing, and
 * implements the containers that store, own or select such objects. m_homeRect is the placed
 * rectangle, m_rect the one drawn and hit. Interactive edits pass through SetTrackRect to
 * SetHomeRect, which sorts and limits the rectangle, and on to ApplyRect, which derives m_rect. A
 * drag begins with BeginTrack; MoveBy, SetHandle and MoveHandleBy then work from m_homeRect.
 * Handles are numbered 1 to 8 clockwise from the top left. The containers share one stored form: a
 * count, then the object references.
 */
#include "views/movie/CjrMovieVOB.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "framework/CaaPalette.h"
#include "platform/base/WinGdi.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "views/model/CvModelVOB.h"
#include "views/movie/CjrMovie.h"
#include "views/movie/CjrvMovie.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <limits>

namespace {

// Every object reference costs at least its two-byte tag.
constexpr std::uint64_t kMovieObjectBytes = 2;

// Saturates instead of wrapping. Callers add in 64 bits first, so 2147483640 + 20 ends at
// 2147483647 rather than at a negative coordinate.
LONG ClampToLong(std::int64_t v) {
    return static_cast<LONG>(
        std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Reads the count of a stored container. A negative count is a format error and has to be caught
// before the cast, which would turn it into a huge unsigned number. CheckCount gets the count with
// the least bytes an entry can take, before the caller's loop relies on it.
std::int32_t ReadMovieCount(CxxArchive& ar, std::uint64_t minBytes) {
    const std::int32_t n = ar.ReadInt32();
    if (n < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(n), minBytes);
    return n;
}

// A null mapping means world and device units are the same, so the point comes back unchanged;
// ToWorld follows the same rule.
POINT ToDevice(CDC* mapping, POINT p) {
    if (mapping)
        mapping->LPtoDP(&p);
    return p;
}

POINT ToWorld(CDC* mapping, POINT p) {
    if (mapping)
        mapping->DPtoLP(&p);
    return p;
}

} // namespace

// Sorts the edges so that left <= right and top <= bottom: {50, 0, 10, 20} becomes {10, 0, 50,
// 20}. Dragging a handle past the opposite edge produces such crossed rectangles.
RECT NormalizeMovieRect(const RECT& rect) {
    return RECT{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

// ---- the plain object ---------------------------------------------------------------------

CxxDynamic& CjrMovieVOB::Creator() {
    return CxxDynamicCreator<CjrMovieVOB>::Instance("CjrMovieVOB");
}

// The class record comes first, then m_rect and m_homeRect in that order; reading and writing
// share the line, so changing it changes the stored form. The drag and selection flags are not
// stored and start cleared after loading.
void CjrMovieVOB::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_rect, m_homeRect);
    if (ar.IsLoading()) {
        m_moved = 0;
        m_selected = 0;
        SetChanged(true);
    }
}

// Keeps the top left corner and moves the right and bottom edges. A dimension that is zero or
// negative counts as unknown and leaves its edge alone. It goes straight to SetHomeRect, so the
// movie is neither notified nor marked modified here.
void CjrMovieVOB::SetNaturalSize() {
    const SIZE size = GetNaturalSize(96);
    RECT r = m_homeRect;
    if (size.cx > 0)
        r.right = ClampToLong(std::int64_t(r.left) + size.cx);
    if (size.cy > 0)
        r.bottom = ClampToLong(std::int64_t(r.top) + size.cy);
    SetHomeRect(r);
}

void CjrMovieVOB::Draw(CDC* dc) {
    if (!dc || !IsVisible())
        return;
    // The mask clears the high byte of the colour, which GDI would otherwise read as a palette
    // selector instead of plain RGB.
    CPen pen(PS_INSIDEFRAME, 1, static_cast<COLORREF>(m_outlineColour) & 0x00FFFFFFu);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&m_rect);
    // The old objects go back before pen leaves scope, because GDI must not lose a pen that is
    // still selected into a dc.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Mode 0 draws the outline alone, modes 1 and 2 add the handles, and other modes draw nothing.
void CjrMovieVOB::DrawSelection(CDC* dc, int mode) {
    if (!dc || mode < 0 || mode > 2)
        return;
    // The qualified call bypasses overrides, so a derived object shows its plain outline here and
    // not its picture.
    CjrMovieVOB::Draw(dc);
    if (mode == 0)
        return;
    for (int h = 1; h <= GetHandleCount(); ++h) {
        // The square is laid out in device pixels and converted back, so it keeps its 7 pixel size
        // at any zoom. DSTINVERT inverts what is below, so drawing the same handle again restores
        // it.
        const POINT d = ToDevice(dc, GetHandlePoint(h));
        POINT corners[2] = {{d.x - 3, d.y - 3}, {d.x + 4, d.y + 4}};
        dc->DPtoLP(corners, 2);
        dc->PatBlt(corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y,
                   DSTINVERT);
    }
}

// Makes the rectangle now shown the base for the edits that follow. m_moved stays 0 until
// SetTrackRect receives a different rectangle, which tells a real drag from a mere click.
void CjrMovieVOB::BeginTrack() {
    m_homeRect = m_rect;
    m_moved = 0;
}

void CjrMovieVOB::SetTrackRect(const RECT& rect, CjrvMovieRoot* view, CjrMovie* movie) {
    // The comparison is with m_homeRect, so an unchanged rectangle causes no repaint and does not
    // mark the movie modified.
    if (rect.left == m_homeRect.left && rect.top == m_homeRect.top && rect.right == m_homeRect.right &&
        rect.bottom == m_homeRect.bottom)
        return;
    m_moved = 1;
    auto invalidate = [&] {
        if (view)
            view->InvalidateObject(this, false);
        else
            NotifyChanged(movie);
    };
    // Invalidation is needed on both sides of the change: the first call covers the area the
    // object leaves, the second the area it now takes. Without a view, the movie is told instead.
    invalidate();
    SetHomeRect(rect);
    invalidate();
    if (movie)
        movie->SetModified(true);
}

void CjrMovieVOB::MoveBy(SIZE offset, CjrvMovieRoot* view, CjrMovie* movie) {
    if (offset.cx == 0 && offset.cy == 0)
        return;
    RECT r = m_homeRect;
    r.left = ClampToLong(std::int64_t(r.left) + offset.cx);
    r.right = ClampToLong(std::int64_t(r.right) + offset.cx);
    r.top = ClampToLong(std::int64_t(r.top) + offset.cy);
    r.bottom = ClampToLong(std::int64_t(r.bottom) + offset.cy);
    SetTrackRect(r, view, movie);
}

// Puts the edges that belong to the handle at x, y. A middle handle ignores the other coordinate,
// and handle 1 shares the default with unknown numbers. Edges may cross here, since SetHomeRect
// sorts them.
void CjrMovieVOB::SetHandle(int handle, int x, int y, CjrvMovieRoot* view, CjrMovie* movie) {
    RECT r = m_homeRect;
    switch (handle) {
    case 2:
        r.top = y;
        break;
    case 3:
        r.right = x;
        r.top = y;
        break;
    case 4:
        r.right = x;
        break;
    case 5:
        r.right = x;
        r.bottom = y;
        break;
    case 6:
        r.bottom = y;
        break;
    case 7:
        r.left = x;
        r.bottom = y;
        break;
    case 8:
        r.left = x;
        break;
    default:
        r.left = x;
        r.top = y;
        break;
    }
    SetTrackRect(r, view, movie);
}

// The relative form of SetHandle, with the same handle numbers and default. Only the edges of the
// handle move, each saturating at the LONG range.
void CjrMovieVOB::MoveHandleBy(int handle, int dx, int dy, CjrvMovieRoot* view, CjrMovie* movie) {
    if (dx == 0 && dy == 0)
        return;
    RECT r = m_homeRect;
    auto move = [](LONG& edge, int d) { edge = ClampToLong(std::int64_t(edge) + d); };
    switch (handle) {
    case 2:
        move(r.top, dy);
        break;
    case 3:
        move(r.right, dx);
        move(r.top, dy);
        break;
    case 4:
        move(r.right, dx);
        break;
    case 5:
        move(r.right, dx);
        move(r.bottom, dy);
        break;
    case 6:
        move(r.bottom, dy);
        break;
    case 7:
        move(r.left, dx);
        move(r.bottom, dy);
        break;
    case 8:
        move(r.left, dx);
        break;
    default:
        move(r.left, dx);
        move(r.top, dy);
        break;
    }
    SetTrackRect(r, view, movie);
}

// Answers whether the point lies in m_rect. Handles reach 3 pixels beyond the edges, so *outHandle
// can be set while the answer is false, and a caller looking for handles must check it separately.
// Each out pointer may be null.
bool CjrMovieVOB::HitTest(int x, int y, CDC* mapping, bool wantHandle, CDC* dc, int* outHandle,
                          double* outDistance, bool* outOnInk) {
    if (outHandle) {
        *outHandle = 0;
        if (wantHandle) {
            const POINT p{x, y};
            // Counting down lets the highest number win where handles overlap on a small object,
            // so the bottom right (5) is preferred to the top left (1).
            for (int h = 8; h >= 1; --h) {
                const RECT hr = GetHandleRect(h, mapping);
                if (p.x >= hr.left && p.x < hr.right && p.y >= hr.top && p.y < hr.bottom) {
                    *outHandle = h;
                    break;
                }
            }
        }
    }
    const bool inside = ContainsPoint(POINT{x, y});
    if (!inside) {
        if (outDistance)
            *outDistance = DBL_MAX;
        if (outOnInk)
            *outOnInk = false;
        return false;
    }
    // The distance is the square of the distance to the centre, enough for comparing objects. For
    // a rectangle 0, 0, 101, 50 the centre is 50, 25, and the point 53, 29 gives 9 + 16 = 25.
    if (outDistance) {
        // The centre as the handles take it: integer halving.
        const POINT top = GetHandlePoint(2);
        const POINT side = GetHandlePoint(4);
        const double dx = double(x) - top.x;
        const double dy = double(y) - side.y;
        *outDistance = dx * dx + dy * dy;
    }
    // Finds out whether the object paints this pixel by drawing it into dc, which keeps the marks
    // of the test. Draw is virtual, so a derived object is tested with its own picture.
    if (outOnInk && dc) {
        dc->SetPixel(x, y, RGB(255, 255, 255));
        Draw(dc);
        COLORREF c = dc->GetPixel(x, y);
        bool ink = c != CLR_INVALID && (c & 0x00FFFFFFu) != RGB(255, 255, 255);
        // A pixel still white was either left alone or painted white. The second pass over black
        // separates the two: white paint now shows up as a change. CLR_INVALID, returned for a
        // pixel outside the clipping region, counts as no ink.
        if (!ink) {
            dc->SetPixel(x, y, RGB(0, 0, 0));
            Draw(dc);
            c = dc->GetPixel(x, y);
            ink = c != CLR_INVALID && (c & 0x00FFFFFFu) != RGB(0, 0, 0);
        }
        *outOnInk = ink;
    } else if (outOnInk) {
        *outOnInk = false;
    }
    return true;
}

void CjrMovieVOB::NotifyChanged(CjrMovie* movie) {
    if (movie)
        movie->ObjectChanged(this);
}

POINT CjrMovieVOB::GetHandlePoint(int handle) const {
    const RECT& r = m_rect;
    // The width is taken in 64 bits because right - left can exceed the LONG range when the edges
    // lie far apart on either side of zero.
    const LONG cx = ClampToLong(std::int64_t(r.left) + (std::int64_t(r.right) - r.left) / 2);
    const LONG cy = ClampToLong(std::int64_t(r.top) + (std::int64_t(r.bottom) - r.top) / 2);
    switch (handle) {
    case 2:
        return POINT{cx, r.top};
    case 3:
        return POINT{r.right, r.top};
    case 4:
        return POINT{r.right, cy};
    case 5:
        return POINT{r.right, r.bottom};
    case 6:
        return POINT{cx, r.bottom};
    case 7:
        return POINT{r.left, r.bottom};
    case 8:
        return POINT{r.left, cy};
    default:
        return POINT{r.left, r.top};
    }
}

// The hit area in world units: 3 device pixels to each side of the handle point, so a handle is
// equally easy to grab at any zoom.
RECT CjrMovieVOB::GetHandleRect(int handle, CDC* mapping) const {
    const POINT d = ToDevice(mapping, GetHandlePoint(handle));
    const POINT a = ToWorld(mapping, POINT{d.x - 3, d.y - 3});
    const POINT b = ToWorld(mapping, POINT{d.x + 3, d.y + 3});
    return RECT{a.x, a.y, b.x, b.y};
}

// Opposite handles share a cursor, as they resize along the same line. The values are the system's
// standard cursor ids. Unlike in SetHandle, an unknown number is not treated as handle 1 but gets
// the arrow.
int CjrMovieVOB::GetHandleCursor(int handle) const {
    switch (handle) {
    case 1:
    case 5:
        return 32642; // north-west / south-east
    case 2:
    case 6:
        return 32645; // north-south
    case 3:
    case 7:
        return 32643; // north-east / south-west
    case 4:
    case 8:
        return 32644; // west-east
    default:
        return 32512; // arrow
    }
}

// The comparisons are strict, so rectangles that only touch do not intersect: 0 to 10 and 10 to 20
// give 10 < 10, which is false.
bool CjrMovieVOB::Intersects(const RECT& rect) const {
    const RECT a = NormalizeMovieRect(m_rect);
    const RECT b = NormalizeMovieRect(rect);
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Shared edges count as inside, so a rectangle is inside itself.
bool CjrMovieVOB::IsInside(const RECT& rect) const {
    const RECT a = NormalizeMovieRect(m_rect);
    const RECT b = NormalizeMovieRect(rect);
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

// The left and top edges belong to the object, the right and bottom ones do not, so a point on the
// border between two adjoining objects hits just one of them.
bool CjrMovieVOB::ContainsPoint(POINT point) const {
    const RECT a = NormalizeMovieRect(m_rect);
    return point.x >= a.left && point.x < a.right && point.y >= a.top && point.y < a.bottom;
}

void CjrMovieVOB::CollectColours(CaaLogicalPalette& palette) {
    palette.AddColor(static_cast<COLORREF>(m_outlineColour), 1);
}

void CjrMovieVOB::SetHomeRect(const RECT& rect) {
    m_homeRect = ClampRectToWorld(NormalizeMovieRect(rect));
    ApplyRect(m_homeRect);
}

// Changes m_rect only and leaves m_homeRect alone. The result is at least one unit wide and high.
void CjrMovieVOB::ApplyRect(const RECT& rect) {
    const RECT n = NormalizeMovieRect(rect);
    std::int64_t left = n.left, top = n.top, right = n.right, bottom = n.bottom;
    // An empty width grows away from the edge that stayed put, judged by the previous m_rect. With
    // m_rect at 10 to 50, a new 10 to 10 becomes 10 to 11, while 50 to 50 becomes 49 to 50. The
    // height follows the same rule.
    if (right - left <= 0) {
        if (left == m_rect.left)
            right = left + 1;
        else
            left = right - 1;
    }
    if (bottom - top <= 0) {
        if (top == m_rect.top)
            bottom = top + 1;
        else
            top = bottom - 1;
    }
    // Shifts the span without resizing it until its high edge lies in 1 ... kMovieWorld. A span of
    // -30 to -20 moves by 21 to -9 to 1. The low edge may stay negative, so an object can hang
    // over the left or top border.
    auto keep = [](std::int64_t& low, std::int64_t& high) {
        if (high > kMovieWorld) {
            low -= high - kMovieWorld;
            high = kMovieWorld;
        }
        if (high < 1) {
            low += 1 - high;
            high = 1;
        }
    };
    keep(left, right);
    keep(top, bottom);
    m_rect = RECT{ClampToLong(left), ClampToLong(top), ClampToLong(right), ClampToLong(bottom)};
}

// ---- containers ---------------------------------------------------------------------------

CxxDynamic& CjrMovieVOBArray::Creator() {
    return CxxDynamicCreator<CjrMovieVOBArray>::Instance("CjrMovieVOBArray");
}

// Loading appends, so the array should be empty beforehand. OwnsObjects decides whether the
// entries are read as owned objects or as plain pointers.
void CjrMovieVOBArray::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CjrMovieVOB* object : *this)
            ArchiveWriteObjectPtr(ar, object);
        return;
    }
    const std::int32_t n = ReadMovieCount(ar, kMovieObjectBytes);
    for (std::int32_t i = 0; i < n; ++i) {
        if (OwnsObjects()) {
            // The unique_ptr holds the object until push_back has succeeded; if growing the array
            // throws, the object is still deleted. Releasing earlier would leak it.
            std::unique_ptr<CjrMovieVOB> object = ArchiveReadOwnedPtr<CjrMovieVOB>(ar);
            push_back(object.get());
            object.release();
        } else {
            CjrMovieVOB* object = nullptr;
            ArchiveReadObjectPtr(ar, object);
            push_back(object);
        }
    }
}

CjrMovieObjects::~CjrMovieObjects() {
    DeleteAll();
}

CxxDynamic& CjrMovieObjects::Creator() {
    return CxxDynamicCreator<CjrMovieObjects>::Instance("CjrMovieObjects");
}

// Writes its own class record and then that of the base, so two records precede the count. Both
// are part of the stored form; CjrMovieVOBSelection does the same.
void CjrMovieObjects::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjrMovieVOBArray::Serialize(ar);
}

// Works from the back so that no entries need shifting. The array must be the sole owner of its
// objects, as other pointers to them dangle afterwards.
void CjrMovieObjects::DeleteAll() {
    while (!empty()) {
        delete back();
        pop_back();
    }
}

CxxDynamic& CjrMovieVOBList::Creator() {
    return CxxDynamicCreator<CjrMovieVOBList>::Instance("CjrMovieVOBList");
}

// Stores the same form as the array but reads the entries as references, because the list does not
// own its objects.
void CjrMovieVOBList::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CjrMovieVOB* object : *this)
            ArchiveWriteObjectPtr(ar, object);
        return;
    }
    const std::int32_t n = ReadMovieCount(ar, kMovieObjectBytes);
    for (std::int32_t i = 0; i < n; ++i) {
        CjrMovieVOB* object = nullptr;
        ArchiveReadReference(ar, object);
        push_back(object);
    }
}

CxxDynamic& CjrMovieVOBSelection::Creator() {
    return CxxDynamicCreator<CjrMovieVOBSelection>::Instance("CjrMovieVOBSelection");
}

void CjrMovieVOBSelection::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjrMovieVOBList::Serialize(ar);
}

// There is no check for an object already in the list, so adding it twice lists it twice.
// SetChanged follows the flag so that the object is shown in its new state.
void CjrMovieVOBSelection::Add(CjrMovieVOB* object) {
    if (!object)
        return;
    push_back(object);
    object->m_selected = 1;
    object->SetChanged(true);
}

// Clears the flag even when the object is not in the list. The object itself is not deleted.
void CjrMovieVOBSelection::Remove(CjrMovieVOB* object) {
    if (!object)
        return;
    object->m_selected = 0;
    object->SetChanged(true);
    remove(object);
}

void CjrMovieVOBSelection::Clear() {
    while (!empty()) {
        CjrMovieVOB* object = front();
        pop_front();
        // Add refuses null, but Serialize appends whatever the archive yields, so entries are
        // checked here.
        if (object) {
            object->m_selected = 0;
            object->SetChanged(true);
        }
    }
}
