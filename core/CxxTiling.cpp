#include "core/CxxTiling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Shares are kept between a third and two thirds, so no window is squeezed to a sliver.
constexpr float kShareLow = 0.333f;
constexpr float kShareHigh = 0.666f;

float ClampShare(float s) {
    return s < kShareLow ? kShareLow : s > kShareHigh ? kShareHigh : s;
}

// A minimised window has no size; it counts as one pixel so that no ratio divides by zero.
float Width(const RECT& r) {
    std::int64_t w = static_cast<std::int64_t>(r.right) - r.left;
    return w < 1 ? 1.0f : static_cast<float>(w);
}

float Height(const RECT& r) {
    std::int64_t h = static_cast<std::int64_t>(r.bottom) - r.top;
    return h < 1 ? 1.0f : static_cast<float>(h);
}

float Aspect(const RECT& r) {
    return Width(r) / Height(r);
}

float Area(const RECT& r) {
    return Width(r) * Height(r);
}

LONG TilingToLong(double v) {
    if (!(v > INT32_MIN))
        return INT32_MIN;
    if (v > INT32_MAX)
        return INT32_MAX;
    return static_cast<LONG>(v);
}

// A part's size comes from a single-precision share, which can leave a size of whole pixels
// a hair below them: cut off there, an arrangement tiled again would lose a pixel at every
// tiling. A size that close to whole pixels is taken as them; any other drops its fraction.
constexpr double kWholePixelSlack = 1e-3;

LONG Offset(LONG base, double delta) {
    const double whole = std::round(delta);
    const double size = std::fabs(delta - whole) < kWholePixelSlack ? whole : std::trunc(delta);
    return TilingToLong(static_cast<double>(base) + size);
}

enum class Orientation { Open, SideBySide, Stacked };

struct Shares {
    float width = -1.0f; // negative: the group's area share
    float height = -1.0f;
};

// The width share and height share of the first of two items.
Shares PairShares(const RECT& a, const RECT& b) {
    const float aa = Aspect(a), ab = Aspect(b);
    const float areaShare = Area(a) / (Area(a) + Area(b));
    return Shares{ClampShare((aa / (aa + ab) + areaShare) / 2.0f),
                  ClampShare((ab / (aa + ab) + areaShare) / 2.0f)};
}

// The size of the group's part along one axis.
double PartSize(double whole, float share, int minimum) {
    if (minimum > whole)
        return minimum;
    double g = std::min(whole * static_cast<double>(share), whole - minimum);
    return g < minimum ? minimum : g;
}

// Cuts one axis from low to high: the group's part of the given size at the low edge or at
// the high edge, the rest beside it.
void Cut(LONG low, LONG high, double size, bool groupAtLow, LONG& firstLow, LONG& firstHigh, LONG& secondLow,
         LONG& secondHigh) {
    if (groupAtLow) {
        firstHigh = Offset(low, size);
        secondLow = firstHigh;
    } else {
        firstLow = Offset(high, -size);
        secondHigh = firstLow;
    }
}

// Cuts the area in two: the first part for the first k items, the second for the others.
void Split(const RECT& r, RECT** items, int n, int k, Orientation orientation, Shares shares, int mw, int mh,
           RECT& first, RECT& second) {
    double groupAspect = 0, restAspect = 0, groupArea = 0, allArea = 0;
    double groupX = 0, restX = 0, groupY = 0, restY = 0;
    for (int i = 0; i < n; ++i) {
        const RECT& q = *items[i];
        const double x = static_cast<double>(q.left) + q.right;
        const double y = static_cast<double>(q.top) + q.bottom;
        allArea += Area(q);
        if (i < k) {
            groupAspect += Aspect(q);
            groupArea += Area(q);
            groupX += x;
            groupY += y;
        } else {
            restAspect += Aspect(q);
            restX += x;
            restY += y;
        }
    }
    const int rest = n - k;
    if (orientation == Orientation::Open) {
        const float ar = Aspect(r);
        const float product = static_cast<float>(groupAspect / k) * static_cast<float>(restAspect / rest);
        orientation = product < ar * ar * ar ? Orientation::SideBySide : Orientation::Stacked;
    }
    if (shares.width < 0) {
        const float share = static_cast<float>(groupArea / allArea);
        shares = Shares{share, share};
    }
    first = r;
    second = r;
    if (orientation == Orientation::SideBySide) {
        const double g = PartSize(static_cast<double>(r.right) - r.left, shares.width, mw);
        Cut(r.left, r.right, g, restX / rest > groupX / k, first.left, first.right, second.left,
            second.right);
    } else {
        const double l = PartSize(static_cast<double>(r.bottom) - r.top, shares.height, mh);
        Cut(r.top, r.bottom, l, restY / rest > groupY / k, first.top, first.bottom, second.top,
            second.bottom);
    }
}

// An item that spans nearly the whole height (or width) near one edge: it takes a strip of
// its own. The pick is moved to the front.
bool FindLoneItem(const RECT& r, RECT** items, int n) {
    const float ar = Aspect(r);
    const float containerWidth =
        static_cast<float>(std::max<std::int64_t>(1, std::abs(static_cast<std::int64_t>(r.right) - r.left)));
    const float containerHeight =
        static_cast<float>(std::max<std::int64_t>(1, std::abs(static_cast<std::int64_t>(r.bottom) - r.top)));
    float best = 1.0f;
    int pick = -1;
    for (int i = 0; i < n; ++i) {
        const RECT& q = *items[i];
        const float aq = Aspect(q);
        const float s = aq / (ar + aq);
        float score;
        if (s < 0.5f) {
            if (!(Height(q) > 0.75f * Height(r)))
                continue;
            const std::int64_t c =
                static_cast<std::int64_t>(q.left) + (static_cast<std::int64_t>(q.right) - q.left) / 2;
            const float dl = static_cast<float>(std::abs(c - r.left)) / containerWidth;
            const float dr = static_cast<float>(std::abs(c - r.right)) / containerWidth;
            score = s * (dr > dl ? dl : best);
        } else {
            if (!(Width(q) > 0.75f * Width(r)))
                continue;
            const std::int64_t c =
                static_cast<std::int64_t>(q.top) + (static_cast<std::int64_t>(q.bottom) - q.top) / 2;
            const float dt = static_cast<float>(std::abs(c - r.top)) / containerHeight;
            const float db = static_cast<float>(std::abs(c - r.bottom)) / containerHeight;
            score = (ar / (ar + aq)) * (db > dt ? dt : best);
        }
        if (score < best) {
            best = score;
            pick = i;
        }
    }
    if (pick < 0)
        return false;
    std::swap(items[0], items[pick]);
    return true;
}

// The two items whose shares of a pair split come closest to halves; moved to the front.
void PickPair(RECT** items, int n) {
    float best = FLT_MAX;
    int bu = 0, bv = 1;
    for (int u = 0; u < n; ++u) {
        for (int v = 0; v < n; ++v) {
            if (u == v)
                continue;
            const Shares s = PairShares(*items[u], *items[v]);
            const float score = std::fabs(s.width - 0.5f) + std::fabs(s.height - 0.5f);
            if (score < best) {
                best = score;
                bu = u;
                bv = v;
            }
        }
    }
    std::swap(items[0], items[bu]);
    const int v = bv == 0 ? bu : bv;
    std::swap(items[1], items[v]);
}

} // namespace

void TileRectangles(const RECT& area, RECT** items, int n, int minWidth, int minHeight) {
    if (!items || n <= 0)
        return;
    if (n == 1) {
        *items[0] = area;
        return;
    }
    RECT first, second;
    if (n == 2) {
        const RECT& a = *items[0];
        const RECT& b = *items[1];
        const float ar = Aspect(area);
        const Orientation o =
            Aspect(a) * Aspect(b) < ar * ar * ar ? Orientation::SideBySide : Orientation::Stacked;
        Split(area, items, 2, 1, o, PairShares(a, b), minWidth, minHeight, first, second);
        *items[0] = first;
        *items[1] = second;
        return;
    }
    if (FindLoneItem(area, items, n)) {
        const RECT& lone = *items[0];
        const float aq = Aspect(lone);
        const float ar = Aspect(area);
        const Orientation o = aq / (ar + aq) < 0.5f ? Orientation::SideBySide : Orientation::Stacked;
        Split(area, items, n, 1, o, Shares{}, minWidth, minHeight, first, second);
        *items[0] = first;
        TileRectangles(second, items + 1, n - 1, minWidth, minHeight);
        return;
    }
    PickPair(items, n);
    Split(area, items, n, 2, Orientation::Open, Shares{}, minWidth, minHeight, first, second);
    TileRectangles(first, items, 2, minWidth, minHeight);
    TileRectangles(second, items + 2, n - 2, minWidth, minHeight);
}
