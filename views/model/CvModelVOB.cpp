/*
 * Keeps a model object's box on the plane, answers hit tests for it and draws it with text fitted
 * to its size. Moves and handle drags work on m_requested, the rectangle asked for, and go through
 * SetRect to SetRectNormalized, which derives m_rect, the box that is drawn and hit. Drawing
 * splits m_rect into a value area and a name band; value texts and painters are then fitted to the
 * room left over. Both kinds of fit share m_fontHeight as the height to start from, and each
 * remembers the inputs of its last search so that an unchanged repaint measures nothing twice.
 */
#include "views/model/CvModelVOB.h"

#include "core/CxxArchive.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/parts/CjeDoc.h"
#include "framework/CaaTextRuns.h"
#include "views/common/CdwDC.h"
#include "views/common/FormulaStyle.h"
#include "views/model/CvModelData.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::int64_t kWorldSpan = 2 * static_cast<std::int64_t>(kModelWorld);

// Saturates instead of wrapping: with a 32-bit LONG, 2147483647 plus 10 summed in 64 bits comes
// back as 2147483647. Callers must do the sum in 64 bits before calling.
LONG ToLong(std::int64_t v) {
    return static_cast<LONG>(
        std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// A rectangle's text block, measured with the DC's font at the rectangle's width.
int MeasuredTextHeight(CDC* dc, const CxxTString& text, const RECT& rect, UINT format) {
    // Only the width matters here: DT_CALCRECT draws nothing and moves the bottom down to the
    // height the broken lines need. The vertical alignment flags are taken out because they apply
    // to single lines.
    RECT r{0, 0, rect.right - rect.left, 0};
    dc->DrawText(text, &r, (format & ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    return r.bottom - r.top;
}

// Draws text as the format asks, centring a word-broken block vertically itself: the
// drawing layer honours vertical centring on single lines only.
void DrawTextCentred(CDC* dc, const CxxTString& text, RECT rect, UINT format) {
    if (format & DT_VCENTER) {
        // A block 40 high in a rectangle 100 high leaves 60 of room, so the top moves down by 30.
        // A block taller than the rectangle leaves negative room: it starts at the unchanged top
        // and the bottom is moved down to hold it, so it runs past the rectangle given.
        const int height = MeasuredTextHeight(dc, text, rect, format);
        const int room = (rect.bottom - rect.top) - height;
        if (room > 0)
            rect.top += room / 2;
        rect.bottom = rect.top + std::max(height, 0) + 1;
        format &= ~static_cast<UINT>(DT_VCENTER);
    }
    dc->DrawText(text, &rect, format);
}

// A font like the DC's current one at the given character height.
bool MakeFittedFont(CDC* dc, CFont& font, int height) {
    LOGFONTW lf{};
    if (CFont* current = CaaCurrentFont(*dc))
        current->GetLogFont(&lf);
    // A negative lfHeight asks for the height of the characters rather than of the line cell, and
    // a zero width lets the mapper keep the face's own proportions at the new height. With no
    // current font the other fields stay zero, which gives a default face.
    lf.lfHeight = -height;
    lf.lfWidth = 0;
    return font.CreateFontIndirect(&lf) != FALSE;
}

int CurrentFontHeight(CDC* dc) {
    LOGFONTW lf{};
    if (CFont* current = CaaCurrentFont(*dc))
        current->GetLogFont(&lf);
    // lfHeight may carry either sign, so the magnitude is taken. A DC without a font, or a font of
    // height 0, counts as 13, which keeps a search from starting at zero.
    const int h = std::abs(static_cast<int>(lf.lfHeight));
    return h > 0 ? h : 13;
}

} // namespace

RECT ClampRectToWorld(const RECT& rect) {
    std::int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    // A stored rectangle may be anything: one larger than the world is cut to it.
    right = std::min(right, left + kWorldSpan);
    bottom = std::min(bottom, top + kWorldSpan);
    // The span is at most 8192 by now, so pushing it off one limit cannot carry it past the other
    // and one pass is enough. An edge pair of 4000 and 4200 becomes 3896 and 4096, still 200
    // apart; 0 and 10000 is first cut to 0 and 8192 and ends as -4096 and 4096.
    auto shift = [](std::int64_t& low, std::int64_t& high) {
        if (low < -kModelWorld) {
            high += -kModelWorld - low;
            low = -kModelWorld;
        }
        if (high > kModelWorld) {
            low -= high - kModelWorld;
            high = kModelWorld;
        }
    };
    shift(left, right);
    shift(top, bottom);
    return RECT{ToLong(left), ToLong(top), ToLong(right), ToLong(bottom)};
}

// ---- life ---------------------------------------------------------------------------------

CvModelVOB::CvModelVOB() = default;

CvModelVOB::~CvModelVOB() {
    if (m_part)
        m_part->Forget(this);
}

CxxDynamic& CvModelVOB::Creator() {
    return CxxDynamicCreator<CvModelVOB>::Instance("CvModelVOB");
}

CjeDoc* CvModelVOB::Doc() const {
    return m_object ? m_object->GetDoc() : nullptr;
}

// A box without an object, an object without a document and a document without an active logger
// all count as not running. Any logger state other than Idle counts as running.
bool CvModelVOB::IsRunning() const {
    CjeDoc* doc = Doc();
    return doc && doc->GetActiveLogger() && doc->GetActiveLogger()->GetState() != CjeLoggerState::Idle;
}

SIZE CvModelVOB::Pixels(CDC* dc, int n) {
    if (!dc)
        return SIZE{n, n};
    // A distance is wanted, not a position, so two points are converted and subtracted, which
    // cancels the DC's origin. The absolute value covers an axis that runs the other way. When one
    // unit spans several pixels a small n can come out as 0, so callers that need something
    // visible must set their own minimum.
    POINT points[2] = {{0, 0}, {n, n}};
    dc->DPtoLP(points, 2);
    return SIZE{std::abs(points[1].x - points[0].x), std::abs(points[1].y - points[0].y)};
}

// ---- archive ------------------------------------------------------------------------------

void CvModelVOB::Serialize(CxxArchive& ar) {
    SerializeBase(ar);
}

// Reading must take the fields in the order writing puts them: the class, the object, then eight
// 32-bit edges, the drawn box before the requested one. Colours and marks are not among them.
void CvModelVOB::SerializeBase(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_object);
        for (const RECT* r : {&m_rect, &m_requested}) {
            ar.WriteInt32(r->left);
            ar.WriteInt32(r->top);
            ar.WriteInt32(r->right);
            ar.WriteInt32(r->bottom);
        }
        return;
    }
    // The owner is being read around its box; the data part binds the two again once the
    // whole model is in, so the reference is only read here.
    CjeSOB* object = nullptr;
    ArchiveReadReference(ar, object);
    // Set directly and not through the virtual SetObject, so no override runs while the object is
    // still being read.
    m_object = object;
    RECT read[2]{};
    for (RECT& r : read) {
        r.left = ar.ReadInt32();
        r.top = ar.ReadInt32();
        r.right = ar.ReadInt32();
        r.bottom = ar.ReadInt32();
    }
    // Stored rectangles are kept in the plane as any other.
    SetRects(read[0], read[1]);
    // None of this state is stored. A box that has been read is visible, unmoved and unselected,
    // and the zero height makes its next draw fit the text afresh.
    m_fontHeight = 0;
    m_moved = 0;
    m_selected = 0;
    m_changed = false;
    m_visible = true;
}

bool CvModelVOB::GetRects(RECT& rect, RECT& requested) const {
    rect = m_rect;
    requested = m_requested;
    return true;
}

// The request goes first, so that both rectangles are valid whatever the stored box holds. The
// stored box is still worth keeping, because SetRectNormalized resolves an empty request by
// looking at the previous m_rect and might not arrive at the same box again.
void CvModelVOB::SetRects(const RECT& rect, const RECT& requested) {
    SetRectNormalized(requested);
    // The box as stored when it is a sound box of the plane; else the one made from the
    // request.
    const RECT r = ClampRectToWorld(rect);
    // The box must be non-empty, have its right and bottom edges within 1 to 4096 and pass the
    // clamp unchanged. A stored left of 4090 with a right of 4200 would be shifted to 3986 and
    // 4096, so it is refused and the box made from the request stays.
    if (r.left < r.right && r.top < r.bottom && r.right >= 1 && r.right <= kModelWorld && r.bottom >= 1 &&
        r.bottom <= kModelWorld && r.left == rect.left && r.top == rect.top && r.right == rect.right &&
        r.bottom == rect.bottom)
        m_rect = r;
}

// ---- geometry -----------------------------------------------------------------------------

void CvModelVOB::SetRectNormalized(const RECT& rect) {
    // A handle dragged past the opposite edge gives swapped edges, so they are put in order before
    // ClampRectToWorld, which expects left before right and top before bottom.
    RECT n{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
           std::max(rect.top, rect.bottom)};
    m_requested = ClampRectToWorld(n);
    std::int64_t left = m_requested.left, top = m_requested.top, right = m_requested.right,
                 bottom = m_requested.bottom;
    // An empty side grows to one unit away from the edge that stayed put, which the previous box
    // tells. With a box from 100 to 164, dragging the right edge to 100 gives 100 to 101, while
    // dragging the left edge to 164 gives 163 to 164.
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
    // The right and bottom edges must end within 1 to 4096, so at least a strip of the box stays
    // on the positive side of the plane. A span from -100 to -20 moves by 21 to become -79 to 1,
    // its size kept. The upper test is for an empty span at 4096 that was just grown to 4097. Only
    // m_rect is shifted; m_requested still holds what was asked.
    auto keep = [](std::int64_t& low, std::int64_t& high) {
        if (high <= 0) {
            low += 1 - high;
            high = 1;
        } else if (high > kModelWorld) {
            low -= high - kModelWorld;
            high = kModelWorld;
        }
    };
    keep(left, right);
    keep(top, bottom);
    m_rect = RECT{ToLong(left), ToLong(top), ToLong(right), ToLong(bottom)};
}

// The top-left corner of the request stays, and a side given as zero or less keeps its present
// extent. Unlike SetRect, this neither repaints nor marks the document as modified.
void CvModelVOB::SetSize(int width, int height) {
    RECT r = m_requested;
    if (width > 0)
        r.right = ToLong(static_cast<std::int64_t>(r.left) + width);
    if (height > 0)
        r.bottom = ToLong(static_cast<std::int64_t>(r.top) + height);
    SetRectNormalized(r);
}

// The factor is a whole number: a resolution of 96 gives 64 by 48 and 192 gives 128 by 96. An item
// channel's box is half as wide, and a box without an object takes the wider size.
SIZE CvModelVOB::GetDefaultSize(int resolution) {
    const int factor = resolution / 96;
    const int width = m_object && m_object->GetKind() == CjeSOBKind::ItemChannel ? 32 : 64;
    return SIZE{width * factor, 48 * factor};
}

void CvModelVOB::SetDefaultSize() {
    const SIZE size = GetDefaultSize(96);
    SetSize(size.cx, size.cy);
}

void CvModelVOB::SetRect(const RECT& rect, CvModelViewSite* view, CjeDoc* doc) {
    // Compared with the request rather than the drawn box, since the two differ while a box is
    // held at the border. An equal request leaves the document unmodified and repaints nothing.
    if (rect.left == m_requested.left && rect.top == m_requested.top && rect.right == m_requested.right &&
        rect.bottom == m_requested.bottom)
        return;
    m_moved = 1;
    if (view) {
        // Repaint is asked for on both sides of the change: the first call covers the place the
        // box leaves and must come while m_rect still holds it, the second covers the place it
        // takes. Without the first, the old picture would remain.
        view->InvalidateBoxAndLines(this);
        SetRectNormalized(rect);
        view->InvalidateBoxAndLines(this);
    } else {
        Invalidate(doc);
        SetRectNormalized(rect);
        Invalidate(doc);
    }
    if (doc)
        doc->m_modified = true;
}

// During a drag the request may lie beyond where the box is allowed to be, say -100 to -20 with
// the box at -79 to 1. Taking the box as the new request drops that overshoot, so the next move
// starts from what is seen on screen.
void CvModelVOB::EndMove(CvModelViewSite*, CjeDoc*) {
    m_requested = m_rect;
    m_moved = 0;
}

void CvModelVOB::Offset(int dx, int dy, CvModelViewSite* view, CjeDoc* doc) {
    if (dx == 0 && dy == 0)
        return;
    // Working from the request lets a box come back from the border exactly. A box from 0 to 64
    // moved by -100 is held at -63 to 1 while its request is -100 to -36; moving it by 100 then
    // restores 0 to 64.
    RECT r = m_requested;
    r.left = ToLong(static_cast<std::int64_t>(r.left) + dx);
    r.right = ToLong(static_cast<std::int64_t>(r.right) + dx);
    r.top = ToLong(static_cast<std::int64_t>(r.top) + dy);
    r.bottom = ToLong(static_cast<std::int64_t>(r.bottom) + dy);
    SetRect(r, view, doc);
}

namespace {

// The edges a handle moves: left, top, right, bottom.
struct HandleEdges {
    bool left, top, right, bottom;
};

// Handles are numbered clockwise from 1 at the top-left corner, so even numbers are edge middles
// and move one edge while odd ones are corners and move two. GetHandlePoint uses the same
// numbering, and in both an unknown number acts as handle 1.
HandleEdges EdgesOfHandle(int handle) {
    switch (handle) {
    case 2:
        return {false, true, false, false};
    case 3:
        return {false, true, true, false};
    case 4:
        return {false, false, true, false};
    case 5:
        return {false, false, true, true};
    case 6:
        return {false, false, false, true};
    case 7:
        return {true, false, false, true};
    case 8:
        return {true, false, false, false};
    default:
        return {true, true, false, false};
    }
}

} // namespace

// Places the handle's edges at an absolute position on the plane. The edges may cross here, as
// SetRect puts them in order: with a box from 100 to 164, handle 4 taken to x = 80 gives 80 to
// 100.
void CvModelVOB::MoveHandleTo(int handle, int x, int y, CvModelViewSite* view, CjeDoc* doc) {
    const HandleEdges e = EdgesOfHandle(handle);
    RECT r = m_requested;
    if (e.left)
        r.left = x;
    if (e.right)
        r.right = x;
    if (e.top)
        r.top = y;
    if (e.bottom)
        r.bottom = y;
    SetRect(r, view, doc);
}

void CvModelVOB::MoveHandleBy(int handle, int dx, int dy, CvModelViewSite* view, CjeDoc* doc) {
    if (dx == 0 && dy == 0)
        return;
    const HandleEdges e = EdgesOfHandle(handle);
    RECT r = m_requested;
    // The sum is made in 64 bits and saturated, so a huge step cannot wrap an edge round to the
    // other side of the plane.
    auto add = [](LONG v, int d) { return ToLong(static_cast<std::int64_t>(v) + d); };
    if (e.left)
        r.left = add(r.left, dx);
    if (e.right)
        r.right = add(r.right, dx);
    if (e.top)
        r.top = add(r.top, dy);
    if (e.bottom)
        r.bottom = add(r.bottom, dy);
    SetRect(r, view, doc);
}

// Points come from the drawn box, not the request, so handles sit where the box is seen. Those on
// the right and bottom lie on edges ContainsPoint leaves out, which is one reason HitTest looks at
// handles separately from the box.
POINT CvModelVOB::GetHandlePoint(int handle) const {
    const LONG cx = m_rect.left + (m_rect.right - m_rect.left) / 2;
    const LONG cy = m_rect.top + (m_rect.bottom - m_rect.top) / 2;
    switch (handle) {
    case 2:
        return {cx, m_rect.top};
    case 3:
        return {m_rect.right, m_rect.top};
    case 4:
        return {m_rect.right, cy};
    case 5:
        return {m_rect.right, m_rect.bottom};
    case 6:
        return {cx, m_rect.bottom};
    case 7:
        return {m_rect.left, m_rect.bottom};
    case 8:
        return {m_rect.left, cy};
    default:
        return {m_rect.left, m_rect.top};
    }
}

RECT CvModelVOB::GetHandleRect(int handle, const CvModelViewSite* view) const {
    const POINT p = GetHandlePoint(handle);
    if (!view)
        return RECT{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
    // The three-pixel margin is added in device units, so a handle covers the same few pixels at
    // every zoom. The corners are sorted afterwards because the conversion may turn an axis round.
    // Without a view the margin is three logical units.
    const POINT d = view->LogicalToDevice(p);
    const POINT a = view->DeviceToLogical(POINT{d.x - 3, d.y - 3});
    const POINT b = view->DeviceToLogical(POINT{d.x + 3, d.y + 3});
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Opposite handles share a cursor because they resize along the same line. A number outside 1 to 8
// gives the arrow here, though the geometry methods treat it as handle 1.
int CvModelVOB::GetHandleCursor(int handle) const {
    switch (handle) {
    case 1:
    case 5:
        return 32642; // north-west / south-east
    case 2:
    case 6:
        return 32645; // north / south
    case 3:
    case 7:
        return 32643; // north-east / south-west
    case 4:
    case 8:
        return 32644; // west / east
    default:
        return 32512; // the arrow
    }
}

// The corners may come in any order, as from a selection dragged up and to the left. Rectangles
// that only touch do not intersect, but an empty one strictly inside the box does: at x = 50 in a
// box from 0 to 64, both 50 < 64 and 0 < 50 hold.
bool CvModelVOB::Intersects(const RECT& rect) const {
    const LONG l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
    const LONG t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
    return l < m_rect.right && m_rect.left < r && t < m_rect.bottom && m_rect.top < b;
}

// Edges are inclusive, so a rectangle equal to the box counts as contained.
bool CvModelVOB::Contains(const RECT& rect) const {
    const LONG l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
    const LONG t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
    return l >= m_rect.left && r <= m_rect.right && t >= m_rect.top && b <= m_rect.bottom;
}

// The right and bottom edges are left out, so a point on the border shared by two adjoining boxes
// belongs to one of them only.
bool CvModelVOB::ContainsPoint(POINT p) const {
    return p.x >= m_rect.left && p.x < m_rect.right && p.y >= m_rect.top && p.y < m_rect.bottom;
}

bool CvModelVOB::HitTest(POINT p, const CvModelViewSite* view, bool withHandles, CDC* dc, int* handle,
                         double* distance, bool* painted) {
    if (handle && withHandles) {
        *handle = 0;
        // Handles of a small box can overlap, and counting down makes the highest number win:
        // where the top-left and bottom-right ones meet, the resizing one is 5.
        for (int h = GetHandleCount(); h >= 1; --h) {
            const RECT r = GetHandleRect(h, view);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                *handle = h;
                break;
            }
        }
    }
    // A handle reaches beyond the box, so a point outside can still be a hit. It then reports the
    // largest distance and not painted, which ranks it behind any box that really holds the point.
    if (!ContainsPoint(p)) {
        if (distance)
            *distance = std::numeric_limits<double>::max();
        if (painted)
            *painted = false;
        return handle && withHandles && *handle != 0;
    }
    if (distance) {
        const double dx = std::abs(p.x - (m_rect.left + (m_rect.right - m_rect.left) / 2));
        const double dy = std::abs(p.y - (m_rect.top + (m_rect.bottom - m_rect.top) / 2));
        *distance = dx * dx + dy * dy;
    }
    if (painted && dc) {
        // The pixel under the point, drawn once on white and once on black: the box paints
        // there when either pixel changed.
        const int saved = dc->SaveDC();
        // The point's device position is found before the origin moves. Shifting the viewport by
        // it brings the point to device pixel (0, 0), the only one a one-pixel surface has,
        // whatever the DC's mapping.
        POINT d = p;
        dc->LPtoDP(&d, 1);
        dc->OffsetViewportOrg(-d.x, -d.y);
        bool hit = false;
        for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
            dc->SetPixel(p.x, p.y, ground);
            Draw(dc);
            const COLORREF now = dc->GetPixel(p.x, p.y);
            // GetPixel gives CLR_INVALID for a point that cannot be read, and that counts as
            // unchanged. The mask leaves just the three colour bytes to compare with the ground.
            if (now != CLR_INVALID && (now & 0xFFFFFF) != ground) {
                hit = true;
                break;
            }
        }
        // Undoes the viewport shift, which would otherwise pile up from one tested box to the next
        // on the same DC.
        dc->RestoreDC(saved);
        *painted = hit;
    } else if (painted) {
        *painted = false;
    }
    return true;
}

// ---- state --------------------------------------------------------------------------------

bool CvModelVOB::IsInOpenGroups() const {
    int depth = 0;
    // The walk goes outward from the innermost group, and the first closed one hides the box. A
    // box without an object, or an object in no group, passes. A chain deeper than 4096 counts as
    // hidden, which ends the walk on a circular one.
    for (CjeSOB* group = m_object ? m_object->GetGroup() : nullptr; group; group = group->GetGroup()) {
        if (!group->IsOpenGroup())
            return false;
        // A stored chain of groups could run in a circle.
        if (++depth > 4096)
            return false;
    }
    return true;
}

bool CvModelVOB::IsShown() {
    return m_visible && IsInOpenGroups();
}

// A hidden box asks for nothing, so a caller about to hide one must call this while it is still
// shown. With a document every view of its owner is told; without one, the object's own document
// passes the request to its model view.
void CvModelVOB::Invalidate(CjeDoc* doc) {
    if (!IsShown())
        return;
    if (doc) {
        if (CjeDocOwner* owner = doc->GetOwner())
            owner->UpdateAllViews(this, CjeHint::OpenModelObject, m_object);
        return;
    }
    CjeDoc* own = Doc();
    if (own && own->GetOwner())
        own->GetOwner()->PassToModelView(this);
}

// Zeroing the results is enough: the remembered inputs are consulted only when a result is
// present. With m_fontHeight at 0 the next fit starts again from the DC's font instead of the last
// fitted height.
void CvModelVOB::DropFont() {
    m_fontHeight = 0;
    m_fittedText.clear();
    m_fitFound = 0;
    m_paintFound = 0;
    m_nameMeasured = false;
}

namespace {

// Two descriptions of the same font: field by field, and the face name only up to its end,
// since a font made from a caller's structure keeps whatever bytes lay after the name.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
    if (a.lfHeight != b.lfHeight || a.lfWidth != b.lfWidth || a.lfEscapement != b.lfEscapement ||
        a.lfOrientation != b.lfOrientation || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
        a.lfUnderline != b.lfUnderline || a.lfStrikeOut != b.lfStrikeOut || a.lfCharSet != b.lfCharSet ||
        a.lfOutPrecision != b.lfOutPrecision || a.lfClipPrecision != b.lfClipPrecision ||
        a.lfQuality != b.lfQuality || a.lfPitchAndFamily != b.lfPitchAndFamily)
        return false;
    for (int i = 0; i < LF_FACESIZE; ++i) {
        if (a.lfFaceName[i] != b.lfFaceName[i])
            return false;
        if (a.lfFaceName[i] == 0)
            break;
    }
    return true;
}

} // namespace

// The start height is part of the question because the search may depend on where it begins. The
// text is compared last, so cheap differences in size or scale settle the matter before a long
// string is walked.
bool CvModelVOB::FitInputs::Same(const FitInputs& other) const {
    return start == other.start && format == other.format && width == other.width && height == other.height &&
           digits == other.digits && scale.cx == other.scale.cx && scale.cy == other.scale.cy &&
           bits == other.bits && dpi == other.dpi && SameFont(font, other.font) && text == other.text;
}

void CvModelVOB::FitInputs::ReadDC(CDC* dc) {
    // A DC without a font of its own reads as no font, never as a font read before.
    font = LOGFONTW{};
    if (CFont* current = CaaCurrentFont(*dc))
        current->GetLogFont(&font);
    // A thousand pixels are converted rather than one so that fractional scales stay apart: at
    // three pixels to two units this gives 667, where a single pixel would round to 1 and look
    // like no zoom at all.
    scale = Pixels(dc, 1000);
    bits = dc->GetDeviceCaps(BITSPIXEL);
    dpi = dc->GetDeviceCaps(LOGPIXELSY);
}

// The getters are asked besides the members because a derived box may compute its body and title
// colours. Where it does not, those two colours go into the palette twice.
void CvModelVOB::AddColours(std::vector<std::int32_t>& palette) {
    for (std::int32_t c : {m_backColour, m_textColour, m_frameColour, m_bodyColour, m_titleColour,
                           GetBodyColour(), GetTitleColour()})
        palette.push_back(c);
}

CxxTString CvModelVOB::GetName() {
    return m_object ? m_object->GetName() : CxxTString();
}

// ---- drawing ------------------------------------------------------------------------------

void CvModelVOB::FillArea(CDC* dc, const RECT& rect, std::int32_t colour) {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    dc->FillSolidRect(&rect, CvModelColour(colour));
}

void CvModelVOB::DrawFrame(CDC* dc, const RECT& rect, int width, std::int32_t colour) {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top || width <= 0)
        return;
    // An inside frame: bands of the width along each edge, never outside the rectangle.
    const LONG w = std::min<LONG>(width, std::min(rect.right - rect.left, rect.bottom - rect.top));
    const COLORREF c = CvModelColour(colour);
    dc->FillSolidRect(rect.left, rect.top, rect.right - rect.left, w, c);
    dc->FillSolidRect(rect.left, rect.bottom - w, rect.right - rect.left, w, c);
    dc->FillSolidRect(rect.left, rect.top, w, rect.bottom - rect.top, c);
    dc->FillSolidRect(rect.right - w, rect.top, w, rect.bottom - rect.top, c);
}

void CvModelVOB::Draw(CDC* dc) {
    if (IsShown())
        DrawStandardBox(dc, GetName(), CxxTString(), 0x805, 1, 1);
}

// In modes 1 and 2 the squares are inverted, so drawing them a second time at the same place takes
// them away again. The number of draws must therefore stay paired with the box's position: handles
// are to be removed before it moves. Modes outside 1 to 3 draw nothing.
void CvModelVOB::DrawHandles(CDC* dc, int mode, const CvModelViewSite*) {
    if (!dc || mode < 1 || mode > 3)
        return;
    const SIZE half = Pixels(dc, 3);
    for (int h = 1; h <= GetHandleCount(); ++h) {
        const POINT p = GetHandlePoint(h);
        const RECT r{p.x - std::max<LONG>(half.cx, 1), p.y - std::max<LONG>(half.cy, 1),
                     p.x + std::max<LONG>(half.cx, 1), p.y + std::max<LONG>(half.cy, 1)};
        // A picture's readers render no inversion: there the handles are black squares.
        if (mode == 3)
            dc->FillSolidRect(&r, RGB(0, 0, 0));
        else
            dc->InvertRect(&r);
    }
}

// Works from the bottom up: the name is measured first because its height decides where the value
// area ends. The frame is drawn last, over the edges of both fills.
void CvModelVOB::DrawStandardBox(CDC* dc, const CxxTString& name, const CxxTString& value, UINT format,
                                 int digits, int frameWidth, bool fillValueArea) {
    if (!dc)
        return;
    const RECT box = m_rect;
    const SIZE px = Pixels(dc, 1);
    const int fw = std::max(frameWidth, 0);
    const UINT nameFormat = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX;

    // The name band: the name's measured height plus the frame, at the bottom of the box.
    RECT title{box.left + fw + px.cx, box.top, box.right - fw - px.cx, box.bottom - fw};
    const int available = std::max<LONG>(title.right - title.left, 0);
    RECT measured{0, 0, available, 0};
    if (!name.empty()) {
        FitInputs asked;
        asked.text = name;
        asked.width = available;
        asked.format = nameFormat | DT_CALCRECT;
        asked.ReadDC(dc);
        // The name is measured again only when its text, the width or the DC's font or scale
        // differs from the last time, which spares most repaints a layout.
        if (!(m_nameMeasured && m_nameAsked.Same(asked))) {
            dc->DrawText(name, &measured, asked.format);
            m_nameAsked = std::move(asked);
            m_nameFound = measured;
            m_nameMeasured = true;
        }
        measured = m_nameFound;
    }
    // Word breaking cannot split a single long word, so DT_CALCRECT reports a block wider than
    // allowed. Such a name is drawn from the left, since centring it would cut off its beginning
    // as well as its end.
    const bool titleFits = measured.right - measured.left <= available;
    // For a box from 0 to 48 with a name 16 high and a frame of 1, the band is 17 high and begins
    // at 31, which leaves 0 to 31 for the value. An empty name leaves a band only as thick as the
    // frame, and a name taller than the box takes all of it, so no value is drawn.
    const int bandHeight = (name.empty() ? 0 : measured.bottom - measured.top) + fw;
    RECT band{box.left, std::max<LONG>(box.bottom - bandHeight, box.top), box.right, box.bottom};
    const RECT valueArea{box.left, box.top, box.right, band.top};

    if (valueArea.bottom > valueArea.top) {
        if (fillValueArea)
            FillArea(dc, valueArea, GetBodyColour());
        const RECT textRect{valueArea.left + fw + px.cx, valueArea.top + fw + px.cy,
                            valueArea.right - fw - px.cx, valueArea.bottom - px.cy + px.cy};
        // Must leave the DC's font as it found it: the name below is drawn with the same font it
        // was measured in.
        DrawValueText(dc, value, textRect, format, digits);
    }
    FillArea(dc, band, GetTitleColour());
    if (!name.empty()) {
        RECT nameRect{band.left + fw + px.cx, band.top, band.right - fw - px.cx, band.bottom - fw};
        const COLORREF oldText = dc->SetTextColor(CvModelColour(m_textColour));
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->DrawText(name, &nameRect, DT_WORDBREAK | DT_NOPREFIX | (titleFits ? DT_CENTER : DT_LEFT));
        dc->SetBkMode(oldMode);
        dc->SetTextColor(oldText);
    }
    DrawFrame(dc, box, fw, m_frameColour);
}

void CvModelVOB::DrawValueText(CDC* dc, const CxxTString& text, const RECT& rect, UINT format, int digits) {
    if (!dc || text.empty() || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    bool reuse = false;
    // In a run the last height is kept as long as the new text fits, even if a larger one would
    // fit too, so the digits do not change size with each value. Only a text that has outgrown the
    // area leads to a new search.
    if (m_fontHeight > 0 && IsRunning()) {
        CFont font;
        if (MakeFittedFont(dc, font, m_fontHeight)) {
            CFont* previous = dc->SelectObject(&font);
            RECT r{0, 0, width, 0};
            dc->DrawText(text, &r, (format & ~static_cast<UINT>(DT_VCENTER)) | DT_CALCRECT);
            reuse = r.right - r.left <= width && r.bottom - r.top <= height;
            // The font is local and dies at the end of this block, so the DC must let go of it
            // first.
            dc->SelectObject(previous);
        }
    }
    if (!reuse) {
        FitInputs asked;
        asked.text = text;
        asked.start = m_fontHeight > 0 ? m_fontHeight : CurrentFontHeight(dc);
        asked.format = format & ~static_cast<UINT>(DT_VCENTER);
        asked.width = width;
        asked.height = height;
        asked.digits = digits;
        asked.ReadDC(dc);
        // The start height is one of the compared inputs, and it becomes the found height after
        // the first fit. A start of 13 that finds 20 is thus asked again from 20 on the next
        // paint, and later paints reuse the answer once it has settled.
        if (!(m_fitFound > 0 && m_fitAsked.Same(asked))) {
            m_fitFound = FitFontHeight(dc, text, rect, asked.format, std::max(digits, 1),
                                       std::clamp(asked.start, 1, kMaxFontHeight));
            m_fitAsked = std::move(asked);
        }
        m_fontHeight = m_fitFound;
        m_fittedText = text;
    }
    CFont font;
    // If no font can be made the text is still drawn, in whatever font the DC already has.
    CFont* previous = MakeFittedFont(dc, font, m_fontHeight) ? dc->SelectObject(&font) : nullptr;
    const COLORREF oldText = dc->SetTextColor(CvModelColour(m_textColour));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    DrawTextCentred(dc, text, rect, format);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    if (previous)
        dc->SelectObject(previous);
}

void CvAddPaintedContent(CxxTString& content, const FormulaEvaluator* eval) {
    // Every part ends in a separator no token's text holds, so that parts that join to the
    // same text ("1" "23" and "12" "3") stay apart.
    constexpr char16_t kEnd = u'\x1f';
    // A lone separator stands for no evaluator. One without tokens still writes its four flag
    // characters first, so the two never give the same content.
    if (!eval) {
        content += kEnd;
        return;
    }
    BYTE prefix = 0, becomes = 0, suffix = 0;
    eval->GetFlags(prefix, becomes, suffix);
    content += static_cast<char16_t>(eval->IsChangeFormula() ? u'1' : u'0');
    content += static_cast<char16_t>(prefix);
    content += static_cast<char16_t>(becomes);
    content += static_cast<char16_t>(suffix);
    for (const CxxEvalToken& token : eval->GetTokens()) {
        content += static_cast<char16_t>(token.kind);
        content += token.text;
        content += kEnd;
        // A reference may show its object's name rather than its own text.
        if (token.kind >= kEvalFirstDerived) {
            content += eval->GetNameText(token, nullptr);
            content += kEnd;
        }
    }
    content += kEnd;
}

void CvModelVOB::DrawFormulaText(CDC* dc, const RECT& rect, const FormulaObject& formula) {
    FormulaStyle style;
    // The content serves only to recognise a repeated question; what appears comes from the
    // painter below. The name is closed with the same separator as the tokens, so its end cannot
    // be mistaken for the start of the formula.
    CxxTString content = formula.name;
    content += u'\x1f';
    CvAddPaintedContent(content, formula.eval);
    DrawPainted(dc, rect, content,
                [&](CDC* on, RECT& r, bool draw) { style.DrawObjectFormula(on, r, draw, formula, nullptr); });
}

namespace {

// The area a painter covers at a font height, laid out from the top-left of a rectangle of
// the given size.
RECT MeasurePainted(CDC* dc, int width, int height, int fontHeight, const CvModelPainter& paint) {
    CFont font;
    CFont* previous = MakeFittedFont(dc, font, fontHeight) ? dc->SelectObject(&font) : nullptr;
    // The painter receives the full size as its limit and overwrites the rectangle with the area
    // it used. Passing false makes it lay out without drawing.
    RECT out{0, 0, width, height};
    paint(dc, out, false);
    if (previous)
        dc->SelectObject(previous);
    return out;
}

} // namespace

int CvFitPaintedHeight(CDC* dc, const RECT& rect, int start, const CvModelPainter& paint) {
    // Each height tried costs a full layout by the painter, and for that reason DrawPainted
    // remembers the answer. A height fits when the covered area exceeds neither the width nor the
    // height.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The same search as the value text's.
    return SearchFittedHeight(start, [&](int h) {
        const RECT r = MeasurePainted(dc, width, height, h, paint);
        return r.right - r.left <= width && r.bottom - r.top <= height;
    });
}

void CvModelVOB::DrawPainted(CDC* dc, const RECT& rect, const CxxTString& content,
                             const CvModelPainter& paint) {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    RECT covered{};
    bool kept = false;
    // A run keeps the height while the layout still fits it.
    if (m_fontHeight > 0 && IsRunning()) {
        covered = MeasurePainted(dc, width, height, m_fontHeight, paint);
        kept = covered.right - covered.left <= width && covered.bottom - covered.top <= height;
    }
    if (!kept) {
        FitInputs asked;
        asked.text = content;
        asked.start = m_fontHeight > 0 ? m_fontHeight : CurrentFontHeight(dc);
        asked.width = width;
        asked.height = height;
        asked.ReadDC(dc);
        if (!(m_paintFound > 0 && m_paintAsked.Same(asked))) {
            m_paintFound = CvFitPaintedHeight(dc, rect, asked.start, paint);
            // The search returns only a height, so the layout is measured once more at that height
            // for the area it covers, which the centring below needs.
            m_paintCovered = MeasurePainted(dc, width, height, m_paintFound, paint);
            m_paintAsked = std::move(asked);
        }
        m_fontHeight = m_paintFound;
        covered = m_paintCovered;
    }
    // Capping the covered size at the rectangle keeps the offsets from going negative. A layout 60
    // wide in a rectangle 100 wide starts 20 in; one 130 wide starts at the left edge and is
    // clipped on the right.
    const int w = std::min<int>(covered.right - covered.left, width);
    const int hgt = std::min<int>(covered.bottom - covered.top, height);
    // Centred where it is smaller than the rectangle, clipped to it where not.
    RECT place{rect.left + (width - w) / 2, rect.top + (height - hgt) / 2, 0, 0};
    // The painter is given the whole width and height again, not the covered size, so it breaks
    // lines exactly as when measured. The shifted rectangle may reach past the original one, where
    // the clip region stops it.
    place.right = place.left + width;
    place.bottom = place.top + height;
    CFont font;
    CFont* previous = MakeFittedFont(dc, font, m_fontHeight) ? dc->SelectObject(&font) : nullptr;
    // Saved after the fitted font is selected, so RestoreDC lifts the clip but brings that font
    // back. The previous font must therefore be selected after the restore, not before it.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    const COLORREF oldText = dc->SetTextColor(CvModelColour(m_textColour));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    paint(dc, place, true);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->RestoreDC(saved);
    if (previous)
        dc->SelectObject(previous);
}

void CvModelVOB::DrawFormulaBox(CDC* dc, const CxxTString& name, const FormulaObject& formula,
                                int frameWidth) {
    if (!dc)
        return;
    // The standard layout with an empty value, then the formula over the value area.
    DrawStandardBox(dc, name, CxxTString(), 0x805, 1, frameWidth);
    const SIZE px = Pixels(dc, 1);
    // DrawStandardBox does not hand back where its name band begins, so it is worked out again
    // with the same width, flags and font. A change to the band's layout there must be repeated
    // here, or the formula would overlap the name or leave a gap.
    RECT measured{0, 0, std::max<LONG>(m_rect.right - m_rect.left - 2 * frameWidth - 2 * px.cx, 0), 0};
    if (!name.empty())
        dc->DrawText(name, &measured, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_CALCRECT);
    const LONG bandTop =
        std::max<LONG>(m_rect.bottom - (measured.bottom - measured.top) - frameWidth, m_rect.top);
    // A name that fills the box leaves this area empty or inverted, and DrawPainted then returns
    // without drawing the formula.
    const RECT area{m_rect.left + frameWidth + px.cx, m_rect.top + frameWidth + px.cy,
                    m_rect.right - frameWidth - px.cx, bandTop};
    DrawFormulaText(dc, area, formula);
}
