// CPoint, CSize and CRect: the framework's value types over POINT, SIZE and RECT, with the
// arithmetic the drawing and layout code relies on. Rectangles are half-open: right and
// bottom are outside, so a rectangle (0, 0, 10, 10) covers pixels 0 to 9.
#pragma once

#include "platform/base/WinDef.h"

#include <algorithm>

// Adds no data to SIZE, so the two convert freely; the second constructor argument, y, lands in
// cy.
class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(LONG x, LONG y) : SIZE{x, y} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    constexpr CSize operator+(const CSize& o) const { return CSize(cx + o.cx, cy + o.cy); }
    constexpr CSize operator-(const CSize& o) const { return CSize(cx - o.cx, cy - o.cy); }
    constexpr CSize operator-() const { return CSize(-cx, -cy); }
};

// The operators keep positions and distances apart: a point plus or minus a size is a point, while
// the difference of two points is a size. (10, 10) - (4, 3) gives CSize(6, 7).
class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(LONG x0, LONG y0) : POINT{x0, y0} {}
    constexpr CPoint(const POINT& p) : POINT(p) {}
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr CPoint operator+(const CSize& s) const { return CPoint(x + s.cx, y + s.cy); }
    constexpr CPoint operator-(const CSize& s) const { return CPoint(x - s.cx, y - s.cy); }
    constexpr CSize operator-(const CPoint& p) const { return CSize(x - p.x, y - p.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    void Offset(LONG dx, LONG dy) {
        x += dx;
        y += dy;
    }
    CPoint& operator+=(const CSize& s) {
        x += s.cx;
        y += s.cy;
        return *this;
    }
    CPoint& operator-=(const CSize& s) {
        x -= s.cx;
        y -= s.cy;
        return *this;
    }
};

// The constructors store the edges as given, even with left beyond right. Such a rectangle has a
// negative width, counts as empty and contains no point until NormalizeRect swaps its edges.
class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    constexpr CRect(const POINT& topLeft, const POINT& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Passed where the platform takes a rectangle pointer, as the framework's rectangle is.
    operator RECT*() { return this; }
    // Points at this object itself, not at a copy, so it is valid only while the rectangle lives.
    operator const RECT*() const { return this; }

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Empty: no area (width or height not positive).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(const POINT& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    // Two rectangles of this class compare through one symmetric candidate: the member alone
    // gives two equally good ones for a != b (itself and its reversed form).
    friend constexpr bool operator==(const CRect& a, const CRect& b) {
        // Naming the member function keeps this operator from choosing itself again.
        return a.operator==(static_cast<const RECT&>(b));
    }

    void SetRect(LONG l, LONG t, LONG r, LONG b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(LONG dx, LONG dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    void OffsetRect(const SIZE& s) { OffsetRect(s.cx, s.cy); }
    // Moves both opposite edges, so the width grows by twice dx: (10, 10, 20, 20) inflated by (3,
    // 2) becomes (7, 8, 23, 22), 16 wide and 14 high.
    void InflateRect(LONG dx, LONG dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    // Each amount moves its own edge outwards when positive, so the width grows by l + r.
    void InflateRect(LONG l, LONG t, LONG r, LONG b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the edges from crossing: a width of 10 deflated by 6 becomes -2, which
    // IsRectEmpty reports as empty.
    void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
    void DeflateRect(LONG l, LONG t, LONG r, LONG b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Both intersection and union treat empty rectangles as nothing, as the platform does.
    bool IntersectRect(const RECT& a, const RECT& b) {
        // Takes the inner edge on each side: (0, 0, 10, 10) and (5, 5, 20, 20) share (5, 5, 10,
        // 10). Rectangles that only touch, as at x = 10, give left == right and so no
        // intersection. The result is built in a local because a or b may be this very object, as
        // in operator&=.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }
    bool UnionRect(const RECT& a, const RECT& b) {
        // Empty inputs are sorted out first, or their edges would stretch the result: (0, 0, 0, 0)
        // joined with (5, 5, 10, 10) stays (5, 5, 10, 10) instead of reaching back to 0. The
        // copies also keep the inputs intact when one of them is this object.
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        if (ra.IsRectEmpty()) {
            *this = rb;
            return true;
        }
        if (rb.IsRectEmpty()) {
            *this = ra;
            return true;
        }
        // All four values are computed before SetRect writes an edge, so a or b may be this
        // object.
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
        return true;
    }
    CRect& operator&=(const RECT& o) {
        IntersectRect(*this, o);
        return *this;
    }
    CRect& operator|=(const RECT& o) {
        UnionRect(*this, o);
        return *this;
    }
};
