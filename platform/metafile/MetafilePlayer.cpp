// Playback of metafile records into a device context. The player keeps the metafile's own
// coordinate state (mapping mode, window and viewport, world transform) and turns every
// coordinate into device pixels of the target itself, with the target switched to plain
// pixel mapping for the time of the playback. That composes the picture's placement, the
// metafile's mapping and its world transform exactly, whatever the target's own mapping,
// and it lets rotated or sheared pictures from other programs draw as polygons.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/metafile/MetafileSink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Device coordinates are kept well inside 32 bits, so no later sum can overflow.
constexpr double kCoordinateLimit = 1 << 26;

// Starts as the identity. Coordinates go through X and Y together, since each result may depend on
// both inputs.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0; // x' = a x + c y + e, y' = b x + d y + f
    double X(double x, double y) const { return a * x + c * y + e; }
    double Y(double x, double y) const { return b * x + d * y + f; }
    // Still true when an axis is flipped, but not for a quarter turn. Shapes given to the context
    // as upright boxes depend on this test.
    bool Axial() const { return b == 0 && c == 0; }
    // The length that one unit along x gets after mapping, so it is positive under flips and
    // unchanged by rotation: a = 3, b = 4 gives 5.
    double ScaleX() const { return std::hypot(a, b); }
    double ScaleY() const { return std::hypot(c, d); }
};

// first, then second
Affine Then(const Affine& first, const Affine& second) {
    // The order matters: doubling and then moving by 10 gives 2x + 10, while moving by 10 and then
    // doubling gives 2x + 20.
    Affine r;
    r.a = second.a * first.a + second.c * first.b;
    r.b = second.b * first.a + second.d * first.b;
    r.c = second.a * first.c + second.c * first.d;
    r.d = second.b * first.c + second.d * first.d;
    r.e = second.a * first.e + second.c * first.f + second.e;
    r.f = second.b * first.e + second.d * first.f + second.f;
    return r;
}

Affine FromTransform(const MfTransform& x) {
    Affine r;
    r.a = x.m11;
    r.b = x.m12;
    r.c = x.m21;
    r.d = x.m22;
    r.e = x.dx;
    r.f = x.dy;
    // A transform that is not finite, or flattens everything, is no transform at all.
    for (double v : {r.a, r.b, r.c, r.d, r.e, r.f})
        if (!std::isfinite(v))
            return Affine{};
    if (std::abs(r.a * r.d - r.b * r.c) < 1e-12)
        return Affine{};
    return r;
}

// A value that is not a number becomes 0. The limit is applied before rounding, because lround has
// no defined result for a value outside the range of long; infinities end at the limit.
LONG Clamp(double v) {
    if (!(v == v))
        return 0;
    return static_cast<LONG>(std::lround(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)));
}

// The metafile's page mapping: window and viewport, with the fixed modes turned into the
// extents they stand for on the metafile's reference device.
struct Page {
    int mode = MM_TEXT;
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;

    // The window extents are divisors and must not be zero, which is why the extent setters and
    // PlayMetaFile keep zeros out. With window origin 100 and extent 200 over viewport origin 0
    // and extent 400, the scale is 2 and the offset -200, so 100 lands on 0.
    Affine ToAffine() const {
        double sx = vex / wex, sy = vey / wey;
        // Both axes take the smaller of the two scales, each keeping its own sign: 2 and -3 become
        // 2 and -2.
        if (mode == MM_ISOTROPIC) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        Affine r;
        r.a = sx;
        r.d = sy;
        r.e = vox - wox * sx;
        r.f = voy - woy * sy;
        return r;
    }
};

// One run of a path, held in device pixels, so a mapping change later in the path does not move
// points already collected. A closed figure does not repeat its first point; DrawPath adds it when
// stroking.
struct Figure {
    std::vector<POINT> points;
    bool closed = false;
};

// Receives the decoded records as calls. Coordinates are turned into pixels through m_all, and the
// context must stay in plain pixel mapping meanwhile, so a PlaybackScope has to exist before the
// player and outlive it. The initial page and clip are set before decoding starts.
class Player : public MetafileSink {
public:
    // frame: the metafile's device space onto the target's device pixels. pxPerMm: the
    // reference device's pixels per millimetre, for the fixed mapping modes.
    Player(HDC dc, const Affine& frame, double pxPerMmX, double pxPerMmY, bool regionsLogical)
        : m_dc(dc), m_frame(frame), m_pxPerMmX(pxPerMmX), m_pxPerMmY(pxPerMmY),
          m_regionsLogical(regionsLogical) {
        // The members already hold their defaults here. Stock pen and font are in force, so this
        // computes m_all without creating an object.
        Update();
    }

    ~Player() override {
        for (HGDIOBJ h : m_created)
            ::DeleteObject(h);
    }

    void SetInitialPage(const Page& page) {
        m_page = page;
        Update();
    }
    // The region is borrowed: PlaybackScope owns it and has to stay alive while records are
    // played. Null means the context had no clip of its own.
    void SetInitialClip(HRGN clip) { m_initialClip = clip; }

    // --- objects ---------------------------------------------------------------------------
    void CreatePen(UINT slot, const MfPen& pen) override {
        // Only the description is stored. The pen itself is made on selection, because its width
        // in pixels depends on the mapping in force then. Resetting the slot first clears what an
        // earlier object left in it.
        Object& o = m_objects[slot];
        o = Object{};
        o.kind = Object::kPen;
        o.pen = pen;
    }
    void CreateBrush(UINT slot, const MfBrush& brush) override {
        Object& o = m_objects[slot];
        o = Object{};
        o.kind = Object::kBrush;
        // Unlike pens and fonts, a brush does not depend on the mapping, so its handle is made
        // once, right here.
        o.handle = MakeBrush(brush);
    }
    void CreateFont(UINT slot, const LOGFONTW& font) override {
        Object& o = m_objects[slot];
        o = Object{};
        o.kind = Object::kFont;
        o.font = font;
    }
    // Fills the slot with something that selecting ignores. Without it, a pen or brush made
    // earlier under the same number would still be found there.
    void CreateOther(UINT slot) override {
        m_objects[slot] = Object{};
        m_objects[slot].kind = Object::kOther;
    }
    // Only the slot is forgotten. The handle stays in m_created until the player ends, so a brush
    // that is still selected when its slot goes remains usable for the shapes that follow.
    void DeleteObject(UINT slot) override { m_objects.erase(slot); }
    void SelectObject(UINT slot) override {
        auto it = m_objects.find(slot);
        if (it == m_objects.end())
            return;
        const Object& o = it->second;
        switch (o.kind) {
        case Object::kPen:
            m_state.pen = o.pen;
            // -1 marks the pen as the metafile's own, which tells Update to make it again when the
            // scale changes.
            m_state.stockPen = -1;
            RealizePen();
            break;
        case Object::kFont:
            m_state.font = o.font;
            m_state.stockFont = -1;
            RealizeFont();
            break;
        case Object::kBrush:
            if (o.handle)
                m_dc->SelectObject(o.handle);
            break;
        default:
            break;
        }
    }
    void SelectStockObject(int stock) override {
        HGDIOBJ h = GetStockObject(stock);
        if (!h)
            return;
        m_dc->SelectObject(h);
        // Remembering the stock number stops Update from bringing back the metafile's earlier pen
        // or font on the next scale change. Stock brushes need no note, as brushes are not remade.
        // The palette is left out because its number lies among those of the fonts.
        if (stock == WHITE_PEN || stock == BLACK_PEN || stock == NULL_PEN || stock == DC_PEN)
            m_state.stockPen = stock;
        else if (stock >= OEM_FIXED_FONT && stock <= DEFAULT_GUI_FONT && stock != DEFAULT_PALETTE)
            m_state.stockFont = stock;
    }

    // --- coordinates -----------------------------------------------------------------------
    void SetMapMode(int mode) override {
        if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
            return;
        // The previous mode matters only for a switch from text to isotropic. Other switches to a
        // scalable mode keep the extents in force.
        const int previous = m_page.mode;
        m_page.mode = mode;
        if (mode == MM_TEXT) {
            m_page.wex = m_page.wey = m_page.vex = m_page.vey = 1;
        } else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
            // Logical units per millimetre, indexed by mode; the first two entries are not reached
            // here. The negative viewport extent below makes y grow upwards. At 4 pixels per
            // millimetre, 100 units of the first metric mode are 10 mm, or 40 pixels up the page.
            static const double kUnitsPerMm[] = {0, 0, 10, 100, 100 / 25.4, 1000 / 25.4, 1440 / 25.4};
            m_page.wex = kUnitsPerMm[mode];
            m_page.wey = kUnitsPerMm[mode];
            m_page.vex = m_pxPerMmX;
            m_page.vey = -m_pxPerMmY;
        } else if (previous == MM_TEXT && mode == MM_ISOTROPIC) {
            // Switching to isotropic from text mode starts from a metric square, as GDI does.
            m_page.wex = m_page.wey = 10;
            m_page.vex = m_pxPerMmX;
            m_page.vey = -m_pxPerMmY;
        }
        Update();
    }
    void SetWindowOrg(LONG x, LONG y) override {
        m_page.wox = x;
        m_page.woy = y;
        Update();
    }
    void SetViewportOrg(LONG x, LONG y) override {
        m_page.vox = x;
        m_page.voy = y;
        Update();
    }
    void OffsetWindowOrg(LONG dx, LONG dy) override {
        m_page.wox += dx;
        m_page.woy += dy;
        Update();
    }
    void OffsetViewportOrg(LONG dx, LONG dy) override {
        m_page.vox += dx;
        m_page.voy += dy;
        Update();
    }
    void SetWindowExt(LONG cx, LONG cy) override {
        // Extents have no effect in text mode and the fixed metric modes. A zero is refused
        // because ToAffine divides by the window extents.
        if (!Scalable() || cx == 0 || cy == 0)
            return;
        m_page.wex = cx;
        m_page.wey = cy;
        Update();
    }
    void SetViewportExt(LONG cx, LONG cy) override {
        if (!Scalable() || cx == 0 || cy == 0)
            return;
        m_page.vex = cx;
        m_page.vey = cy;
        Update();
    }
    void ScaleWindowExt(LONG xNum, LONG xDen, LONG yNum, LONG yDen) override {
        if (!Scalable() || !xNum || !xDen || !yNum || !yDen)
            return;
        // Extents are doubles, so repeated scaling keeps fractions: 3 scaled by 1/2 gives 1.5.
        m_page.wex = m_page.wex * xNum / xDen;
        m_page.wey = m_page.wey * yNum / yDen;
        Update();
    }
    void ScaleViewportExt(LONG xNum, LONG xDen, LONG yNum, LONG yDen) override {
        if (!Scalable() || !xNum || !xDen || !yNum || !yDen)
            return;
        m_page.vex = m_page.vex * xNum / xDen;
        m_page.vey = m_page.vey * yNum / yDen;
        Update();
    }
    void SetWorldTransform(const MfTransform& x) override {
        m_world = FromTransform(x);
        Update();
    }
    void ModifyWorldTransform(const MfTransform& x, DWORD mode) override {
        // Mode 1 resets and ignores x, mode 2 puts x before the world in force, mode 3 puts it
        // after, and mode 4 replaces the world. With a world that moves by 10 and an x that
        // doubles, the coordinate 5 becomes 20 in mode 2 and 30 in mode 3.
        switch (mode) {
        case 1:
            m_world = Affine{};
            break;
        case 2:
            m_world = Then(FromTransform(x), m_world);
            break;
        case 3:
            m_world = Then(m_world, FromTransform(x));
            break;
        case 4:
            m_world = FromTransform(x);
            break;
        default:
            return;
        }
        Update();
    }

    // --- attributes --------------------------------------------------------------------------
    void SetTextColor(COLORREF c) override { m_dc->SetTextColor(c); }
    void SetBkColor(COLORREF c) override { m_dc->SetBkColor(c); }
    void SetBkMode(int mode) override { m_dc->SetBkMode(mode); }
    void SetTextAlign(UINT align) override { m_dc->SetTextAlign(align); }
    void SetROP2(int rop) override { m_dc->SetROP2(rop); }
    void SetPolyFillMode(int mode) override { m_dc->SetPolyFillMode(mode); }
    void SetStretchBltMode(int mode) override { m_dc->SetStretchBltMode(mode); }
    // Kept in the player's state and not passed to the context; the arc methods read it and
    // compute clockwise arcs as points themselves.
    void SetArcDirection(int direction) override { m_state.clockwise = direction == 2; }
    void SetTextCharacterExtra(int extra) override {
        m_dc->SetTextCharacterExtra(Clamp(extra * m_all.ScaleX()));
    }
    void SetBrushOrg(LONG x, LONG y) override {
        // The origin is in the metafile's device units, so it skips the world and page mapping and
        // goes through the frame alone.
        m_dc->SetBrushOrgEx(Clamp(m_frame.X(x, y)), Clamp(m_frame.Y(x, y)), nullptr);
    }

    void SaveDC() override {
        // Past this depth a save is ignored on both sides. The context's stack and m_saved must
        // grow together, since RestoreDC uses one level count for both.
        if (m_saved.size() >= 10000)
            return;
        m_dc->SaveDC();
        m_saved.push_back(Saved{m_page, m_world, m_state});
    }
    void RestoreDC(int saved) override {
        // Negative: that many states back; positive: the state of that number, counted from
        // the start of the playback. Never below the playback's own state.
        std::size_t levels;
        // Both forms become a number of levels to drop. With three states saved, -1 drops one,
        // while 1 names the oldest and drops three. Widening before the negation keeps the
        // smallest int from overflowing.
        if (saved < 0)
            levels = static_cast<std::size_t>(-static_cast<long long>(saved));
        else if (saved > 0 && static_cast<std::size_t>(saved) <= m_saved.size())
            levels = m_saved.size() - static_cast<std::size_t>(saved) + 1;
        else
            return;
        // The save made by PlaybackScope lies beneath these levels, so asking for more than
        // m_saved holds must not reach the context.
        if (levels == 0 || levels > m_saved.size())
            return;
        m_dc->RestoreDC(-static_cast<int>(levels));
        // Copied out before the resize, which destroys the entry.
        const Saved s = m_saved[m_saved.size() - levels];
        m_saved.resize(m_saved.size() - levels);
        m_page = s.page;
        m_world = s.world;
        m_state = s.state;
        // The context has already brought back the pen and font that were selected at the save.
        // Update remakes them only if the scale or direction differs, and it needs the restored
        // m_state to pick the right ones.
        Update();
    }

    // --- clipping --------------------------------------------------------------------------
    void IntersectClipRect(const RECT& r) override {
        // A rotated rectangle is replaced by the upright box around it, with its corners in
        // ascending order.
        const RECT d = DeviceRect(r);
        m_dc->IntersectClipRect(d.left, d.top, d.right, d.bottom);
    }
    void ExcludeClipRect(const RECT& r) override {
        const RECT d = DeviceRect(r);
        m_dc->ExcludeClipRect(d.left, d.top, d.right, d.bottom);
    }
    void OffsetClipRgn(LONG dx, LONG dy) override {
        // A distance, not a point, so the translation part of the mapping is left out.
        m_dc->OffsetClipRgn(Clamp(dx * m_all.a + dy * m_all.c), Clamp(dx * m_all.b + dy * m_all.d));
    }
    void SelectClipRegion(const std::vector<RECT>* rects, int mode) override {
        if (!rects) {
            // Back to the clipping the picture was given.
            m_dc->SelectClipRgn(m_initialClip, RGN_COPY);
            return;
        }
        // Windows metafiles give region rectangles in logical units, so the full mapping applies;
        // for enhanced ones they are in device units and need the frame alone.
        HRGN region = RegionOf(*rects, m_regionsLogical ? m_all : m_frame);
        if (!region)
            return;
        // A plain copy would replace the clip the context came with and let the picture draw
        // outside it, so the region is first cut to that clip.
        if (mode == RGN_COPY && m_initialClip)
            CombineRgn(region, region, m_initialClip, RGN_AND);
        m_dc->SelectClipRgn(region, mode);
        ::DeleteObject(region);
    }

    // --- lines and shapes --------------------------------------------------------------------
    void MoveTo(LONG x, LONG y) override {
        // The position is kept in logical units and mapped when used, so after a mapping change
        // the next line starts where the new mapping puts it. The context's own position is moved
        // as well, since text may start from it.
        m_cp = {double(x), double(y)};
        if (m_inPath) {
            m_path.push_back(Figure{{Device(x, y)}, false});
            return;
        }
        m_dc->MoveToEx(Clamp(m_all.X(x, y)), Clamp(m_all.Y(x, y)), nullptr);
    }
    void LineTo(LONG x, LONG y) override { PolylineTo({POINT{x, y}}); }
    void PolylineTo(const std::vector<POINT>& points) override {
        if (points.empty())
            return;
        if (m_inPath) {
            Figure& f = CurrentFigure();
            for (const POINT& p : points)
                f.points.push_back(Device(p.x, p.y));
        } else {
            std::vector<POINT> d;
            d.reserve(points.size() + 1);
            // The starting point comes from m_cp, not from the context. Polyline leaves the
            // context's position alone, so it is moved to the last point afterwards to stay in
            // step.
            d.push_back(Device(m_cp.x, m_cp.y));
            for (const POINT& p : points)
                d.push_back(Device(p.x, p.y));
            m_dc->Polyline(d.data(), static_cast<int>(d.size()));
            m_dc->MoveToEx(d.back().x, d.back().y, nullptr);
        }
        m_cp = {double(points.back().x), double(points.back().y)};
    }
    // Neither uses nor moves the current position. Inside a path the points form an open figure of
    // their own, not joined to the one before.
    void Polyline(const std::vector<POINT>& points) override {
        if (points.size() < 2)
            return;
        if (m_inPath) {
            m_path.push_back(Figure{Devices(points), false});
            return;
        }
        const auto d = Devices(points);
        m_dc->Polyline(d.data(), static_cast<int>(d.size()));
    }
    void Polygon(const std::vector<POINT>& points) override {
        if (points.size() < 2)
            return;
        if (m_inPath) {
            m_path.push_back(Figure{Devices(points), true});
            return;
        }
        const auto d = Devices(points);
        m_dc->Polygon(d.data(), static_cast<int>(d.size()));
    }
    void PolyPolyline(const std::vector<POINT>& points, const std::vector<INT>& counts) override {
        std::size_t at = 0;
        for (INT n : counts) {
            // The counts must not be negative, and their sum must not exceed the number of points,
            // since the iterators are formed from them directly.
            Polyline(std::vector<POINT>(points.begin() + at, points.begin() + at + n));
            at += n;
        }
    }
    void PolyPolygon(const std::vector<POINT>& points, const std::vector<INT>& counts) override {
        if (m_inPath) {
            std::size_t at = 0;
            for (INT n : counts) {
                m_path.push_back(Figure{Devices({points.begin() + at, points.begin() + at + n}), true});
                at += n;
            }
            return;
        }
        std::vector<INT> kept;
        std::vector<POINT> d;
        std::size_t at = 0;
        for (INT n : counts) {
            // A polygon of fewer than two points is left out, but its points are still stepped
            // over. With counts 1 and 3, the kept polygon uses points 1 to 3, not 0 to 2.
            if (n >= 2) {
                kept.push_back(n);
                for (INT i = 0; i < n; ++i)
                    d.push_back(Device(points[at + i].x, points[at + i].y));
            }
            at += n;
        }
        if (!kept.empty())
            m_dc->PolyPolygon(d.data(), kept.data(), static_cast<int>(kept.size()));
    }
    void PolyBezier(const std::vector<POINT>& points) override {
        if (points.size() < 4)
            return;
        // FlattenBeziers leaves out the start, so it is put in here. Points that do not fill a
        // group of three after it are ignored: six points draw one segment.
        std::vector<POINT> flat = {Device(points[0].x, points[0].y)};
        FlattenBeziers(points, 0, flat);
        if (m_inPath)
            m_path.push_back(Figure{flat, false});
        else
            m_dc->Polyline(flat.data(), static_cast<int>(flat.size()));
    }
    void PolyBezierTo(const std::vector<POINT>& points) override {
        if (points.size() < 3)
            return;
        // The current position serves as the first control point, rounded to whole logical units.
        std::vector<POINT> all = {POINT{Clamp(m_cp.x), Clamp(m_cp.y)}};
        all.insert(all.end(), points.begin(), points.end());
        std::vector<POINT> flat;
        FlattenBeziers(all, 0, flat);
        AppendToCurrent(flat);
        // The end of the last whole segment, so leftover points do not move the position. For 7
        // points this is all[6], the end of the second segment.
        const POINT& last = all[1 + (points.size() / 3) * 3 - 1];
        m_cp = {double(last.x), double(last.y)};
    }
    void PolyDraw(const std::vector<POINT>& points, const std::vector<BYTE>& types) override {
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The lowest bit is the close flag and is masked off, leaving 6 for a move, 2 for a
            // line and 4 for a curve point.
            const BYTE t = types[i] & 0x06;
            if (t == 6) {
                MoveTo(points[i].x, points[i].y);
            } else if (t == 2) {
                LineTo(points[i].x, points[i].y);
            } else if (t == 4 && i + 2 < points.size()) {
                PolyBezierTo({points[i], points[i + 1], points[i + 2]});
                // Moves on to the curve's end point, so that the close flag is read from there and
                // the two control points are not taken again.
                i += 2;
            }
            if ((types[i] & 1) && m_inPath)
                CloseFigure();
        }
    }
    void Rectangle(const RECT& r) override {
        // The context's own call draws upright boxes and knows nothing of m_path. Rotated or
        // sheared boxes, and those in a path, go through Polygon, which handles both.
        if (m_all.Axial() && !m_inPath) {
            const RECT d = DeviceRect(r);
            m_dc->Rectangle(d.left, d.top, d.right, d.bottom);
            return;
        }
        Polygon(
            {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.right, r.bottom}, POINT{r.left, r.bottom}});
    }
    void RoundRect(const RECT& r, LONG cx, LONG cy) override {
        if (m_all.Axial() && !m_inPath) {
            const RECT d = DeviceRect(r);
            m_dc->RoundRect(d.left, d.top, d.right, d.bottom, Clamp(cx * m_all.ScaleX()),
                            Clamp(cy * m_all.ScaleY()));
            return;
        }
        Rectangle(r);
    }
    void Ellipse(const RECT& r) override {
        if (m_all.Axial() && !m_inPath) {
            const RECT d = DeviceRect(r);
            m_dc->Ellipse(d.left, d.top, d.right, d.bottom);
            return;
        }
        std::vector<POINT> pts = ArcPoints(r, 0, 2 * kPi);
        // A full turn ends on the point it started from, and a polygon closes itself.
        pts.pop_back();
        if (m_inPath)
            m_path.push_back(Figure{pts, true});
        else
            m_dc->Polygon(pts.data(), static_cast<int>(pts.size()));
    }
    void Arc(const RECT& r, POINT start, POINT end) override { ArcShape(r, start, end, 0); }
    void Chord(const RECT& r, POINT start, POINT end) override { ArcShape(r, start, end, 1); }
    void Pie(const RECT& r, POINT start, POINT end) override { ArcShape(r, start, end, 2); }
    void ArcTo(const RECT& r, POINT start, POINT end) override {
        double a0, a1;
        ArcAngles(r, start, end, a0, a1);
        const auto pts = ArcPoints(r, a0, a1);
        AppendToCurrent(pts);
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        // The position ends on the ellipse itself; `end` merely gives the direction of the radial.
        m_cp = {cx + (r.right - r.left) / 2.0 * std::cos(a1), cy - (r.bottom - r.top) / 2.0 * std::sin(a1)};
    }
    void AngleArc(LONG x, LONG y, DWORD radius, float start, float sweep) override {
        if (!std::isfinite(start) || !std::isfinite(sweep))
            return;
        const double rr = std::min<double>(radius, kCoordinateLimit);
        const RECT box{Clamp(x - rr), Clamp(y - rr), Clamp(x + rr), Clamp(y + rr)};
        // Degrees become radians, and the sweep is held to ten turns either way. A sweep of 90
        // from 0 ends straight above the centre, at y - rr. The sign of the sweep sets the
        // direction here, not the arc direction in m_state.
        const double a0 = start * kPi / 180, a1 = (start + std::clamp(sweep, -3600.0f, 3600.0f)) * kPi / 180;
        const auto pts = ArcPoints(box, a0, a1);
        AppendToCurrent(pts);
        m_cp = {x + rr * std::cos(a1), y - rr * std::sin(a1)};
    }
    void SetPixel(LONG x, LONG y, COLORREF color) override {
        const POINT p = Device(x, y);
        m_dc->SetPixel(p.x, p.y, color);
    }

    // --- regions ---------------------------------------------------------------------------
    void FillRegion(const std::vector<RECT>& rects, UINT brushSlot) override {
        auto it = m_objects.find(brushSlot);
        // Looked up with find, so an unknown slot is not created by asking for it. A slot that
        // holds something other than a brush draws nothing.
        if (it == m_objects.end() || it->second.kind != Object::kBrush || !it->second.handle)
            return;
        for (const RECT& r : rects) {
            const RECT d = DeviceRect(r);
            m_dc->FillRect(&d, static_cast<HBRUSH>(it->second.handle));
        }
    }
    void FrameRegion(const std::vector<RECT>& rects, UINT brushSlot, LONG, LONG) override {
        auto it = m_objects.find(brushSlot);
        if (it == m_objects.end() || it->second.kind != Object::kBrush || !it->second.handle)
            return;
        for (const RECT& r : rects) {
            const RECT d = DeviceRect(r);
            m_dc->FrameRect(&d, static_cast<HBRUSH>(it->second.handle));
        }
    }
    void InvertRegion(const std::vector<RECT>& rects) override {
        for (const RECT& r : rects) {
            const RECT d = DeviceRect(r);
            m_dc->InvertRect(&d);
        }
    }
    void PaintRegion(const std::vector<RECT>& rects) override {
        for (const RECT& r : rects) {
            const RECT d = DeviceRect(r);
            // Paints with the brush currently selected in the context, where FillRegion takes one
            // from a slot.
            m_dc->PatBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, PATCOPY);
        }
    }

    // --- text and bitmaps --------------------------------------------------------------------
    void ExtTextOut(const MfText& t) override {
        if (m_inPath)
            return;
        const POINT p = Device(t.reference.x, t.reference.y);
        RECT rect{};
        if (t.hasRect)
            rect = DeviceRect(t.rect);
        std::vector<INT> dx;
        // Spacing is used only when there is one advance for each character; otherwise the context
        // spaces the text itself.
        if (t.dx.size() == t.text.size()) {
            const double s = m_all.ScaleX();
            dx.reserve(t.dx.size());
            for (INT v : t.dx)
                dx.push_back(Clamp(v * s));
        }
        // Glyph indices belong to a font we do not have; only the opaque box is drawn then.
        const UINT count = (t.options & ETO_GLYPH_INDEX) ? 0 : static_cast<UINT>(t.text.size());
        m_dc->ExtTextOutW(p.x, p.y, t.options & (ETO_OPAQUE | ETO_CLIPPED), t.hasRect ? &rect : nullptr,
                          t.text.data(), count, dx.empty() || !count ? nullptr : dx.data());
        // The context has moved its own position past the text. It is mapped back to logical units
        // so that a following LineTo starts there.
        if (m_dc->GetTextAlign() & TA_UPDATECP) {
            POINT cp;
            m_dc->GetCurrentPositionEx(&cp);
            m_cp = Logical(cp);
        }
    }
    void Blt(const MfBlt& b) override {
        if (m_inPath)
            return;
        // Added as doubles, since origin plus extent may not fit in a LONG. Two opposite corners
        // are mapped, so a flipped axis gives a negative extent, which StretchDIBits takes as
        // mirroring; PatBlt gets an ordered box instead.
        const double x0 = b.xDest, y0 = b.yDest, x1 = double(b.xDest) + b.cxDest,
                     y1 = double(b.yDest) + b.cyDest;
        const LONG dx0 = Clamp(m_all.X(x0, y0)), dy0 = Clamp(m_all.Y(x0, y0));
        const LONG dx1 = Clamp(m_all.X(x1, y1)), dy1 = Clamp(m_all.Y(x1, y1));
        if (!b.source.present()) {
            const RECT d{std::min(dx0, dx1), std::min(dy0, dy1), std::max(dx0, dx1), std::max(dy0, dy1)};
            m_dc->PatBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, b.rop);
            return;
        }
        // The bitmap goes to the context in one form only, 32 bits from the top, made here
        // from whatever the record held; so the context never reads the record's bytes.
        DibPixels pixels;
        if (!DecodeDib(b.source.info, b.source.infoSize, b.source.bits, b.source.bitsSize, b.source.usage,
                       pixels))
            return;
        BITMAPINFO info{};
        info.bmiHeader.biWidth = pixels.width;
        // A negative height marks rows stored from the top down.
        info.bmiHeader.biHeight = -pixels.height;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Source rectangles are measured from the bitmap's top-left here, in 64 bits: a
        // record's offset and extent may each be anything. A source that misses the bitmap
        // draws nothing.
        std::int64_t ySrc = b.ySrc;
        // In a bottom-up bitmap the first stored row is the lowest, so an offset counted from it
        // is turned round. With height 100, offset 10 and extent 20, the source starts 70 rows
        // from the top.
        if (b.sourceFromFirstRow && !IsTopDown(b.source))
            ySrc = std::int64_t(pixels.height) - b.ySrc - b.cySrc;
        // Handles negative extents: xSrc 30 with cxSrc -10 covers columns 20 to 30. These ordered
        // values serve the overlap test alone; the signed extents are passed on to the context.
        const std::int64_t x0s = std::min<std::int64_t>(b.xSrc, std::int64_t(b.xSrc) + b.cxSrc),
                           y0s = std::min<std::int64_t>(ySrc, ySrc + b.cySrc);
        const std::int64_t x1s = x0s + std::abs(std::int64_t(b.cxSrc)),
                           y1s = y0s + std::abs(std::int64_t(b.cySrc));
        if (x1s <= 0 || y1s <= 0 || x0s >= pixels.width || y0s >= pixels.height || ySrc < INT32_MIN ||
            ySrc > INT32_MAX)
            return;
        m_dc->StretchDIBits(dx0, dy0, dx1 - dx0, dy1 - dy0, b.xSrc, static_cast<int>(ySrc), b.cxSrc, b.cySrc,
                            pixels.pixels.data(), &info, DIB_RGB_COLORS, b.rop);
    }

    // --- paths -----------------------------------------------------------------------------
    void BeginPath() override {
        m_inPath = true;
        m_path.clear();
    }
    // The figures stay in m_path for the fill, stroke or clip call that follows, and those calls
    // empty it.
    void EndPath() override { m_inPath = false; }
    void AbortPath() override {
        m_inPath = false;
        m_path.clear();
    }
    void CloseFigure() override {
        // Later points go into a new figure, because CurrentFigure does not extend a closed one.
        if (!m_path.empty())
            m_path.back().closed = true;
    }
    void FillPath() override { DrawPath(true, false); }
    void StrokePath() override { DrawPath(false, true); }
    void StrokeAndFillPath() override { DrawPath(true, true); }
    void SelectClipPath(int mode) override {
        HRGN region = nullptr;
        for (const Figure& f : m_path) {
            // Fewer than three points enclose no area.
            if (f.points.size() < 3)
                continue;
            HRGN piece = CreatePolygonRgn(f.points.data(), static_cast<int>(f.points.size()), ALTERNATE);
            if (!region) {
                region = piece;
            } else {
                // Combining by exclusive-or gives the alternate rule across figures: a figure
                // inside another cuts a hole, and one inside that hole is solid again.
                CombineRgn(region, region, piece, RGN_XOR);
                ::DeleteObject(piece);
            }
        }
        m_path.clear();
        if (!region)
            return;
        if (mode == RGN_COPY && m_initialClip)
            CombineRgn(region, region, m_initialClip, RGN_AND);
        m_dc->SelectClipRgn(region, mode);
        ::DeleteObject(region);
    }

private:
    // Pens and fonts keep their unscaled description and are realized when selected; a brush keeps
    // its finished handle.
    struct Object {
        enum Kind { kNone, kPen, kBrush, kFont, kOther } kind = kNone;
        MfPen pen;
        LOGFONTW font;
        HGDIOBJ handle = nullptr; // brushes
    };
    // What the context's own save cannot bring back: the pen and font as the metafile described
    // them, before scaling. A stock number of zero or more means that stock object is in force and
    // the description beside it is not used.
    struct State {
        MfPen pen;
        int stockPen = BLACK_PEN;
        LOGFONTW font;
        int stockFont = SYSTEM_FONT;
        bool clockwise = false;
    };
    struct Saved {
        Page page;
        Affine world;
        State state;
    };
    // Floating point, so the end of an arc is not rounded before the next line starts from it.
    struct PointD {
        double x = 0, y = 0;
    };

    bool Scalable() const { return m_page.mode == MM_ISOTROPIC || m_page.mode == MM_ANISOTROPIC; }

    // Must follow each change to m_page or m_world, because m_all is a stored product of the two
    // and the frame. A point passes through the world transform first, then the page mapping, then
    // the frame.
    void Update() {
        const Affine previous = m_all;
        m_all = Then(Then(m_world, m_page.ToAffine()), m_frame);
        // Moving the origin alone leaves pens and fonts as they are, which spares new objects on
        // each origin record. The tests of a and b catch rotations and flips, which keep the
        // lengths that ScaleX and ScaleY measure.
        if (std::abs(previous.ScaleX() - m_all.ScaleX()) > 1e-9 ||
            std::abs(previous.ScaleY() - m_all.ScaleY()) > 1e-9 || previous.b != m_all.b ||
            previous.a != m_all.a) {
            if (m_state.stockPen < 0)
                RealizePen();
            if (m_state.stockFont < 0)
                RealizeFont();
        }
    }

    POINT Device(double x, double y) const { return POINT{Clamp(m_all.X(x, y)), Clamp(m_all.Y(x, y))}; }
    std::vector<POINT> Devices(const std::vector<POINT>& points) const {
        std::vector<POINT> d;
        d.reserve(points.size());
        for (const POINT& p : points)
            d.push_back(Device(p.x, p.y));
        return d;
    }
    RECT DeviceRect(const RECT& r) const {
        // All four corners are needed, since after a rotation the extremes may come from different
        // ones. With x scaled by -1, the span 10 to 30 comes out ordered as -30 to -10.
        const double xs[4] = {m_all.X(r.left, r.top), m_all.X(r.right, r.top), m_all.X(r.left, r.bottom),
                              m_all.X(r.right, r.bottom)};
        const double ys[4] = {m_all.Y(r.left, r.top), m_all.Y(r.right, r.top), m_all.Y(r.left, r.bottom),
                              m_all.Y(r.right, r.bottom)};
        return RECT{Clamp(*std::min_element(xs, xs + 4)), Clamp(*std::min_element(ys, ys + 4)),
                    Clamp(*std::max_element(xs, xs + 4)), Clamp(*std::max_element(ys, ys + 4))};
    }
    PointD Logical(POINT device) const {
        const Affine& m = m_all;
        // Solves the mapping backwards: with a scale of 2 and an offset of 10, device 30 gives
        // logical 10. A mapping that flattens the plane has no inverse, and then the current
        // position stays as it was.
        const double det = m.a * m.d - m.b * m.c;
        if (std::abs(det) < 1e-12)
            return m_cp;
        const double x = device.x - m.e, y = device.y - m.f;
        return PointD{(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det};
    }

    HRGN RegionOf(const std::vector<RECT>& rects, const Affine& transform) const {
        // The caller owns the region and deletes it. It starts empty and each rectangle is added
        // to it, so an empty list gives an empty region, not a null one.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        if (!region)
            return nullptr;
        for (const RECT& r : rects) {
            const LONG x0 = Clamp(transform.X(r.left, r.top)), y0 = Clamp(transform.Y(r.left, r.top));
            const LONG x1 = Clamp(transform.X(r.right, r.bottom)), y1 = Clamp(transform.Y(r.right, r.bottom));
            HRGN piece =
                CreateRectRgn(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
            CombineRgn(region, region, piece, RGN_OR);
            ::DeleteObject(piece);
        }
        return region;
    }

    Figure& CurrentFigure() {
        // Drawing that continues without a preceding MoveTo, or after a closed figure, starts a
        // new figure at the current position. The returned reference holds only until m_path next
        // changes.
        if (m_path.empty() || m_path.back().closed)
            m_path.push_back(Figure{{Device(m_cp.x, m_cp.y)}, false});
        return m_path.back();
    }
    // Device points continuing from the current position: a line to the first, then the rest.
    void AppendToCurrent(const std::vector<POINT>& devicePoints) {
        if (devicePoints.empty())
            return;
        if (m_inPath) {
            Figure& f = CurrentFigure();
            f.points.insert(f.points.end(), devicePoints.begin(), devicePoints.end());
            return;
        }
        // Updates the context's position but not m_cp. The callers set that themselves, as they
        // know the exact logical end and not just the rounded pixel.
        std::vector<POINT> d = {Device(m_cp.x, m_cp.y)};
        d.insert(d.end(), devicePoints.begin(), devicePoints.end());
        m_dc->Polyline(d.data(), static_cast<int>(d.size()));
        m_dc->MoveToEx(d.back().x, d.back().y, nullptr);
    }

    // Cubic segments after points[first], flattened into device points (without the start).
    void FlattenBeziers(const std::vector<POINT>& points, std::size_t first, std::vector<POINT>& out) const {
        // Neighbouring segments share a point: the end of one is the start of the next, hence the
        // step of 3.
        for (std::size_t i = first; i + 3 < points.size(); i += 3) {
            const PointD p0{double(points[i].x), double(points[i].y)},
                p1{double(points[i + 1].x), double(points[i + 1].y)},
                p2{double(points[i + 2].x), double(points[i + 2].y)},
                p3{double(points[i + 3].x), double(points[i + 3].y)};
            // The control polygon is at least as long as the curve, so this is a generous estimate
            // in pixels. One step covers about 4 of them: 200 pixels give 50 steps.
            const double length =
                (std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                 std::hypot(p3.x - p2.x, p3.y - p2.y)) *
                std::max(m_all.ScaleX(), m_all.ScaleY());
            const int steps = std::clamp(static_cast<int>(length / 4), 4, 256);
            // Starts at 1 because the starting point is already with the caller; the last step has
            // t = 1 and lands exactly on p3.
            for (int s = 1; s <= steps; ++s) {
                const double t = double(s) / steps, u = 1 - t;
                const double x =
                    u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
                const double y =
                    u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
                out.push_back(Device(x, y));
            }
        }
    }

    // Angles (counter-clockwise, y up as on the page) of the radials through start and end.
    void ArcAngles(const RECT& r, POINT start, POINT end, double& a0, double& a1) const {
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        // The tiny minimum keeps an empty box from causing a division by zero.
        const double rx = std::max(std::abs(r.right - r.left) / 2.0, 1e-9),
                     ry = std::max(std::abs(r.bottom - r.top) / 2.0, 1e-9);
        // Dividing by the radii turns the ellipse into a unit circle, so these angles fit the
        // cosine and sine in ArcPoints. They are not the angles seen on a flattened ellipse.
        a0 = std::atan2(-(start.y - cy) / ry, (start.x - cx) / rx);
        a1 = std::atan2(-(end.y - cy) / ry, (end.x - cx) / rx);
        // The end is moved by whole turns until it lies past the start in the drawing direction,
        // so equal angles give a full ellipse. From 90 degrees to 0, the sweep is 90 clockwise and
        // 270 the other way.
        if (m_state.clockwise) {
            while (a1 >= a0)
                a1 -= 2 * kPi;
        } else {
            while (a1 <= a0)
                a1 += 2 * kPi;
        }
    }
    std::vector<POINT> ArcPoints(const RECT& r, double a0, double a1) const {
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        const double rx = std::abs(r.right - r.left) / 2.0, ry = std::abs(r.bottom - r.top) / 2.0;
        const double size = std::max(rx * m_all.ScaleX(), ry * m_all.ScaleY());
        // The gap between a chord and its arc shrinks with the square of the step, so the square
        // root of the radius is enough. A full circle of radius 100 pixels gets 125 steps.
        const int steps =
            std::clamp(static_cast<int>(std::abs(a1 - a0) * std::sqrt(std::max(size, 1.0)) * 2), 8, 2048);
        std::vector<POINT> pts;
        pts.reserve(steps + 1);
        for (int s = 0; s <= steps; ++s) {
            const double a = a0 + (a1 - a0) * s / steps;
            pts.push_back(Device(cx + rx * std::cos(a), cy - ry * std::sin(a)));
        }
        return pts;
    }
    // kind: 0 arc, 1 chord, 2 pie
    void ArcShape(const RECT& r, POINT start, POINT end, int kind) {
        // The context's calls are used just for upright, counter-clockwise arcs outside a path,
        // because SetArcDirection does not reach the context. The other cases are computed as
        // points below.
        if (m_all.Axial() && !m_inPath && !m_state.clockwise) {
            const RECT d = DeviceRect(r);
            const POINT s = Device(start.x, start.y), e = Device(end.x, end.y);
            // A flip of one axis turns the arc's direction round; swapping the radials keeps
            // the same piece of the ellipse.
            const bool flipped = (m_all.a < 0) != (m_all.d < 0);
            const POINT& ps = flipped ? e : s;
            const POINT& pe = flipped ? s : e;
            if (kind == 0)
                m_dc->Arc(d.left, d.top, d.right, d.bottom, ps.x, ps.y, pe.x, pe.y);
            else if (kind == 1)
                m_dc->Chord(d.left, d.top, d.right, d.bottom, ps.x, ps.y, pe.x, pe.y);
            else
                m_dc->Pie(d.left, d.top, d.right, d.bottom, ps.x, ps.y, pe.x, pe.y);
            return;
        }
        double a0, a1;
        ArcAngles(r, start, end, a0, a1);
        std::vector<POINT> pts = ArcPoints(r, a0, a1);
        // With the centre as last point, closing the outline draws both radials. A chord closes
        // straight from end to start, and an arc stays open.
        if (kind == 2)
            pts.push_back(Device((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0));
        if (m_inPath) {
            m_path.push_back(Figure{pts, kind != 0});
        } else if (kind == 0) {
            m_dc->Polyline(pts.data(), static_cast<int>(pts.size()));
        } else {
            m_dc->Polygon(pts.data(), static_cast<int>(pts.size()));
        }
    }

    void DrawPath(bool fill, bool stroke) {
        // A path still being collected cannot be drawn; the call is ignored and the figures stay.
        if (m_inPath)
            return;
        if (fill) {
            // The figures go to the context in one call, so that the fill mode works across them
            // and inner figures can become holes.
            std::vector<POINT> all;
            std::vector<INT> counts;
            for (const Figure& f : m_path)
                if (f.points.size() >= 3) {
                    all.insert(all.end(), f.points.begin(), f.points.end());
                    counts.push_back(static_cast<INT>(f.points.size()));
                }
            if (!counts.empty()) {
                // The null pen keeps the fill from drawing an outline, which StrokePath or the
                // stroke below adds when asked. The previous pen is put back before stroking needs
                // it.
                HGDIOBJ pen = m_dc->SelectObject(GetStockObject(NULL_PEN));
                m_dc->PolyPolygon(all.data(), counts.data(), static_cast<int>(counts.size()));
                m_dc->SelectObject(pen);
            }
        }
        // Comes after the fill, so the inner half of a wide outline is not painted over.
        if (stroke)
            for (const Figure& f : m_path) {
                std::vector<POINT> pts = f.points;
                // Polyline does not close by itself, so the first point is repeated.
                if (f.closed && pts.size() > 2)
                    pts.push_back(pts.front());
                if (pts.size() >= 2)
                    m_dc->Polyline(pts.data(), static_cast<int>(pts.size()));
            }
        m_path.clear();
    }

    bool IsTopDown(const MfDib& dib) const {
        // A header that cannot be parsed counts as bottom-up.
        DibLayout layout;
        return ParseDibHeader(dib.info, dib.infoSize, layout, true) && layout.topDown;
    }

    // Handles passed through here are deleted with the player, including pens and fonts that later
    // ones have replaced. Stock objects are returned without it, as they are not the player's to
    // delete.
    HGDIOBJ Keep(HGDIOBJ h) {
        if (h)
            m_created.push_back(h);
        return h;
    }

    HGDIOBJ MakeBrush(const MfBrush& brush) {
        switch (brush.style) {
        case BS_SOLID:
            return Keep(CreateSolidBrush(brush.color));
        case BS_HATCHED:
            return Keep(CreateHatchBrush(static_cast<int>(brush.hatch), brush.color));
        case BS_DIBPATTERNPT:
        case BS_DIBPATTERN: {
            DibPixels pixels;
            // A pattern that is absent or cannot be decoded gives the null brush, so shapes keep
            // their outline and are left unfilled.
            if (!brush.pattern.present() ||
                !DecodeDib(brush.pattern.info, brush.pattern.infoSize, brush.pattern.bits,
                           brush.pattern.bitsSize, brush.pattern.usage, pixels))
                return GetStockObject(NULL_BRUSH);
            HBITMAP bitmap = CreateBitmap(pixels.width, pixels.height, 1, 32, pixels.pixels.data());
            if (!bitmap)
                return GetStockObject(NULL_BRUSH);
            Keep(bitmap);
            return Keep(CreatePatternBrush(bitmap));
        }
        default:
            return GetStockObject(NULL_BRUSH);
        }
    }

    void RealizePen() {
        const MfPen& p = m_state.pen;
        const UINT style = p.style & PS_STYLE_MASK;
        // A pen has one width, so the two axis scales are averaged: scales 2 and 4 make a pen of
        // width 3 nine pixels wide.
        const double scale = (m_all.ScaleX() + m_all.ScaleY()) / 2;
        HPEN pen;
        if (style == PS_NULL) {
            pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
        } else if (p.extended && (p.style & PS_TYPE_MASK) == PS_GEOMETRIC) {
            LOGBRUSH lb;
            lb.lbStyle = BS_SOLID;
            lb.lbColor = p.color;
            const DWORD width = static_cast<DWORD>(std::max<LONG>(1, Clamp(p.width * scale)));
            // No dash array is passed on, so the user style bits are cleared, which leaves a solid
            // line.
            pen = ExtCreatePen(p.style & ~DWORD(PS_USERSTYLE == style ? PS_STYLE_MASK : 0), width, &lb, 0,
                               nullptr);
            Keep(pen);
        } else {
            // Width 0 and cosmetic pens stay one pixel wide; others follow the mapping.
            const int width = p.extended || p.width <= 0 ? 1 : std::max<LONG>(1, Clamp(p.width * scale));
            // These two styles belong to extended pens and are not available to CreatePen, so
            // solid stands in for them.
            pen = ::CreatePen(
                static_cast<int>(style == PS_USERSTYLE || style == PS_ALTERNATE ? PS_SOLID : style), width,
                p.color);
            Keep(pen);
        }
        if (pen)
            m_dc->SelectObject(pen);
    }

    void RealizeFont() {
        // Starts from the unscaled description each time; scaling the last realized font would add
        // up from one mapping change to the next.
        LOGFONTW f = m_state.font;
        const double sy = m_all.ScaleY(), sx = m_all.ScaleX();
        if (f.lfHeight != 0)
            f.lfHeight = std::clamp<LONG>(Clamp(f.lfHeight * sy), -100000, 100000);
        // Height 0 asks for a default size, so a small font must not be rounded into it. A height
        // of -12 at scale 0.02 rounds to 0 and is set to -1; the sign is kept because it tells
        // character height from cell height.
        if (f.lfHeight == 0 && m_state.font.lfHeight != 0)
            f.lfHeight = m_state.font.lfHeight < 0 ? -1 : 1;
        // Width 0 stays 0 and lets the font keep its own proportions.
        f.lfWidth = std::clamp<LONG>(Clamp(f.lfWidth * sx), 0, 100000);
        // A rotating world transform turns the text with it.
        const double turn = std::atan2(-m_world.b, m_world.a) * 1800 / kPi;
        // In tenths of a degree, counter-clockwise, as the font fields count: a world with a = 0
        // and b = -1 adds 900.
        const LONG extra = Clamp(turn);
        f.lfEscapement = (f.lfEscapement + extra) % 3600;
        f.lfOrientation = (f.lfOrientation + extra) % 3600;
        HFONT font = ::CreateFontIndirectW(&f);
        if (font) {
            Keep(font);
            m_dc->SelectObject(font);
        }
    }

    HDC m_dc;
    Affine m_frame;
    double m_pxPerMmX, m_pxPerMmY;
    bool m_regionsLogical;
    Page m_page;
    Affine m_world;
    // The product of world, page and frame, written by Update alone.
    Affine m_all;
    State m_state;
    // In logical units; the context keeps its own copy in pixels.
    PointD m_cp;
    std::vector<Saved> m_saved;
    std::unordered_map<UINT, Object> m_objects;
    std::vector<HGDIOBJ> m_created;
    HRGN m_initialClip = nullptr;
    bool m_inPath = false;
    std::vector<Figure> m_path;
};

// Saves the context, switches it to plain pixels with the defaults a playback starts from,
// and puts everything back when done.
class PlaybackScope {
public:
    explicit PlaybackScope(HDC dc) : m_dc(dc) {
        m_clip = CreateRectRgn(0, 0, 0, 0);
        // The result 1 means that a clip region exists. Otherwise the handle is dropped, and null
        // then stands for "no clip" in the player.
        if (m_clip && m_dc->GetClipRgn(m_clip) != 1) {
            ::DeleteObject(m_clip);
            m_clip = nullptr;
        }
        // Has to come before the settings below, so that RestoreDC takes them back as well.
        m_saved = m_dc->SaveDC();
        m_dc->SetMapMode(MM_TEXT);
        m_dc->SetWindowOrgEx(0, 0, nullptr);
        m_dc->SetViewportOrgEx(0, 0, nullptr);
        m_dc->SelectObject(GetStockObject(BLACK_PEN));
        m_dc->SelectObject(GetStockObject(WHITE_BRUSH));
        m_dc->SelectObject(GetStockObject(SYSTEM_FONT));
        m_dc->SetTextColor(RGB(0, 0, 0));
        m_dc->SetBkColor(RGB(255, 255, 255));
        m_dc->SetBkMode(OPAQUE);
        m_dc->SetTextAlign(TA_TOP | TA_LEFT);
        m_dc->SetROP2(R2_COPYPEN);
        m_dc->SetPolyFillMode(ALTERNATE);
        m_dc->MoveToEx(0, 0, nullptr);
    }
    ~PlaybackScope() {
        // Restores by number and not by one level, so saves that the metafile made and left open
        // are dropped too.
        m_dc->RestoreDC(m_saved);
        if (m_clip)
            ::DeleteObject(m_clip);
    }
    HRGN Clip() const { return m_clip; }

private:
    HDC m_dc;
    int m_saved = 0;
    HRGN m_clip = nullptr;
};

} // namespace

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE emf, const RECT* rect) {
    UINT size = 0;
    const BYTE* data = EnhMetaFileData(emf, &size);
    if (!dc || !data || !rect)
        return FALSE;
    ENHMETAHEADER header;
    // An old 88-byte header fills only part of the struct; the rest then reads as zero.
    std::memset(static_cast<void*>(&header), 0, sizeof header);
    GetEnhMetaFileHeader(emf, sizeof header, &header);

    // The frame (0.01 mm) in the reference device's pixels is what fills the rectangle.
    const double pxPerMmX = header.szlMillimeters.cx > 0 && header.szlDevice.cx > 0
                                ? double(header.szlDevice.cx) / header.szlMillimeters.cx
                                : 96 / 25.4;
    const double pxPerMmY = header.szlMillimeters.cy > 0 && header.szlDevice.cy > 0
                                ? double(header.szlDevice.cy) / header.szlMillimeters.cy
                                : 96 / 25.4;
    // Frame units are hundredths of a millimetre: at 4 pixels per millimetre, an edge at 10000
    // lies at 400 pixels.
    double fx0 = header.rclFrame.left * pxPerMmX / 100, fy0 = header.rclFrame.top * pxPerMmY / 100;
    double fx1 = header.rclFrame.right * pxPerMmX / 100, fy1 = header.rclFrame.bottom * pxPerMmY / 100;
    // A frame without area would lead to a division by zero, so the bounds are used. They include
    // their last pixel, hence the added 1: 0 to 99 is 100 pixels wide.
    if (std::abs(fx1 - fx0) < 1e-6 || std::abs(fy1 - fy0) < 1e-6) {
        fx0 = header.rclBounds.left;
        fy0 = header.rclBounds.top;
        fx1 = header.rclBounds.right + 1.0;
        fy1 = header.rclBounds.bottom + 1.0;
    }
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    // Must be done while the context still has the caller's mapping, before PlaybackScope resets
    // it.
    dc->LPtoDP(corners, 2);
    Affine frame;
    // Example: a frame from 0 to 400 onto pixels 50 to 250 gives a scale of 0.5 and an offset of
    // 50. A rectangle with swapped edges gives a negative scale and mirrors the picture.
    frame.a = (corners[1].x - corners[0].x) / (fx1 - fx0);
    frame.d = (corners[1].y - corners[0].y) / (fy1 - fy0);
    frame.e = corners[0].x - fx0 * frame.a;
    frame.f = corners[0].y - fy0 * frame.d;
    // Bounds whose right edge is one less than the left have no width after the added 1, and the
    // division above then has no finite result.
    if (!std::isfinite(frame.a) || !std::isfinite(frame.d))
        return FALSE;

    // Declared before the player so that it is destroyed after it: the player uses the scope's
    // clip region and pixel mapping until its own end.
    PlaybackScope scope(dc);
    Player player(dc, frame, pxPerMmX, pxPerMmY, false);
    player.SetInitialClip(scope.Clip());
    return DecodeEnhMetaFile(data, size, player) ? TRUE : FALSE;
}

BOOL PlayMetaFile(HDC dc, HMETAFILE mf) {
    UINT size = 0;
    const BYTE* data = MetaFileData(mf, &size);
    if (!dc || !data)
        return FALSE;
    // The metafile continues from the context's mapping; the player takes it over.
    Page page;
    // Mapping mode, origins and extents are read here, ahead of PlaybackScope, which resets the
    // mapping to plain pixels.
    page.mode = dc->GetMapMode();
    POINT wo{}, vo{};
    SIZE we{1, 1}, ve{1, 1};
    dc->GetWindowOrgEx(&wo);
    dc->GetViewportOrgEx(&vo);
    dc->GetWindowExtEx(&we);
    dc->GetViewportExtEx(&ve);
    // A fixed metric mode is carried over as its extents, which give the same scale. Being
    // scalable, it also lets the metafile's own extent records take effect.
    if (page.mode != MM_TEXT && page.mode != MM_ISOTROPIC)
        page.mode = MM_ANISOTROPIC;
    page.wox = wo.x;
    page.woy = wo.y;
    page.vox = vo.x;
    page.voy = vo.y;
    page.wex = we.cx ? we.cx : 1;
    page.wey = we.cy ? we.cy : 1;
    page.vex = ve.cx ? ve.cx : 1;
    page.vey = ve.cy ? ve.cy : 1;
    const double mmX = dc->GetDeviceCaps(HORZSIZE), mmY = dc->GetDeviceCaps(VERTSIZE);
    const double pxPerMmX = mmX > 0 ? dc->GetDeviceCaps(HORZRES) / mmX : 96 / 25.4;
    const double pxPerMmY = mmY > 0 ? dc->GetDeviceCaps(VERTRES) / mmY : 96 / 25.4;

    PlaybackScope scope(dc);
    // The frame is the identity because the page taken from the context already leads to its
    // pixels.
    Player player(dc, Affine{}, pxPerMmX, pxPerMmY, true);
    player.SetInitialPage(page);
    player.SetInitialClip(scope.Clip());
    return DecodeMetaFile(data, size, player) ? TRUE : FALSE;
}
