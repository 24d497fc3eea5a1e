#include "framework/graph/CaaGraphPlot.h"

#include "core/CxxRuntime.h"
#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaColumnStroke.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"
#include "framework/graph/CaaJoinStyle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <vector>

bool CaaGraphPlotter::s_collapseColumns = true;

namespace {

constexpr COLORREF kBlack = 0x02000000;

struct PlotPoint {
    int item;
    double x, y;
};

// Points of positions pos ... pos + count - 1, read a block at a time.
constexpr int kBlockPoints = 512;
struct PointBlock {
    int item[kBlockPoints];
    double x[kBlockPoints], y[kBlockPoints];
};

// The sources of plotted points: the items of the identity order (item and position are
// one), the items of any other order, and two arrays.
class IdentitySource {
public:
    IdentitySource(const CaaGraphScale* x, const CaaGraphScale* y) : m_x(x), m_y(y) {}
    PlotPoint At(int pos) const { return PlotPoint{pos, m_x->GetValue(pos), m_y->GetValue(pos)}; }
    void Fill(int pos, int count, PointBlock& block) const {
        for (int i = 0; i < count; ++i)
            block.item[i] = pos + i;
        m_x->GetValues(pos, count, block.x);
        m_y->GetValues(pos, count, block.y);
    }
    static bool AllInRange(const PointBlock& block, int count, int first, int last) {
        return block.item[0] >= first && block.item[count - 1] <= last;
    }
    // Item and position are one, so a block of positions is a block of items, whose extremes
    // the scales are asked for block by block.
    static bool KeepsBlockExtremes() { return true; }
    bool BlockExtremes(int block, double& xLow, double& xHigh, double& yLow, double& yHigh) const {
        return m_x->GetBlockExtremes(block, xLow, xHigh) && m_y->GetBlockExtremes(block, yLow, yHigh);
    }

private:
    const CaaGraphScale *m_x, *m_y;
};

class OrderSource {
public:
    OrderSource(const CaaGraphOrder* order, const CaaGraphScale* x, const CaaGraphScale* y)
        : m_order(order), m_x(x), m_y(y) {}
    PlotPoint At(int pos) const {
        const int item = m_order->ItemAtPosition(pos);
        return PlotPoint{item, m_x->GetValue(item), m_y->GetValue(item)};
    }
    void Fill(int pos, int count, PointBlock& block) const {
        for (int i = 0; i < count; ++i) {
            const PlotPoint p = At(pos + i);
            block.item[i] = p.item;
            block.x[i] = p.x;
            block.y[i] = p.y;
        }
    }
    static bool AllInRange(const PointBlock& block, int count, int first, int last) {
        bool all = true;
        for (int i = 0; i < count; ++i)
            all &= block.item[i] >= first && block.item[i] <= last;
        return all;
    }
    static bool KeepsBlockExtremes() { return false; }
    static bool BlockExtremes(int, double&, double&, double&, double&) { return false; }

private:
    const CaaGraphOrder* m_order;
    const CaaGraphScale *m_x, *m_y;
};

class ArraySource {
public:
    ArraySource(const double* x, const double* y) : m_x(x), m_y(y) {}
    PlotPoint At(int i) const { return PlotPoint{i, m_x[i], m_y[i]}; }
    void Fill(int pos, int count, PointBlock& block) const {
        for (int i = 0; i < count; ++i)
            block.item[i] = pos + i;
        std::copy_n(m_x + pos, count, block.x);
        std::copy_n(m_y + pos, count, block.y);
    }
    static bool AllInRange(const PointBlock& block, int count, int first, int last) {
        return IdentitySource::AllInRange(block, count, first, last);
    }
    static bool KeepsBlockExtremes() { return false; }
    static bool BlockExtremes(int, double&, double&, double&, double&) { return false; }

private:
    const double *m_x, *m_y;
};

bool IsPlotted(double v) {
    return !IsMissing(v) && !std::isnan(v);
}

// The line rules over any source of points: runs are broken by missing values, a run's
// ends get a dot, points outside the ranges are joined but get no dot, and only segments
// touching an item in [first, last] are drawn. Every point goes through the pixel maps and
// every segment to the context on its own: the plain form the dense one must match.
template <class Source>
void RunLinesItemByItem(CaaGraphDC* gdc, int from, int to, const Source& source, const CaaGraphAxis& bottom,
                        const CaaGraphAxis& left, const CaaGraphScaleMinMax& xr,
                        const CaaGraphScaleMinMax& yr, int first, int last) {
    CDC* dc = gdc->GetDC();
    const SIZE dotSize = gdc->GetMarkerSize(0);
    auto inRange = [&](int item) { return item >= first && item <= last; };
    const CaaGraphPixelMap toX = bottom.PixelMapOf(xr), toY = left.PixelMapOf(yr);
    bool running = false, lastInside = false;
    POINT lastPoint{};
    int lastItem = 0;
    auto endRun = [&] {
        if (lastInside && inRange(lastItem))
            gdc->DrawDot(lastPoint, dotSize);
        dc->MoveTo(lastPoint.x, lastPoint.y);
        running = false;
    };
    for (int pos = from; pos < to; ++pos) {
        PlotPoint p = source.At(pos);
        if (!IsPlotted(p.x) || !IsPlotted(p.y)) {
            if (running)
                endRun();
            continue;
        }
        POINT pt{toX(p.x), toY(p.y)};
        const bool inside = xr.Contains(p.x) && yr.Contains(p.y);
        if (!running) {
            if (inside && inRange(p.item))
                gdc->DrawDot(pt, dotSize);
            dc->MoveTo(pt.x, pt.y);
        } else if (inRange(p.item) || inRange(lastItem)) {
            dc->LineTo(pt.x, pt.y);
        } else {
            dc->MoveTo(pt.x, pt.y);
        }
        running = true;
        lastInside = inside;
        lastPoint = pt;
        lastItem = p.item;
    }
    if (running)
        endRun();
}

// --- dense lines -----------------------------------------------------------------------------

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A closed interval of keys, empty while a > b; exact when it holds every key of its pixel.
struct KeyBand {
    double a = kInfinity, b = -kInfinity;
    bool exact = false;
    bool Holds(double k) const { return k >= a && k <= b; }
    void Extend(double k) {
        a = std::min(a, k);
        b = std::max(b, k);
    }
};

// Doubles as ordered integers, so that the keys between two keys can be halved.
std::int64_t OrderOf(double d) {
    const auto bits = std::bit_cast<std::int64_t>(d);
    return bits >= 0 ? bits : -(bits & std::numeric_limits<std::int64_t>::max());
}
double DoubleOf(std::int64_t order) {
    return order >= 0 ? std::bit_cast<double>(order)
                      : std::bit_cast<double>(-order | std::numeric_limits<std::int64_t>::min());
}
// The next key below and above a finite key.
double KeyBelow(double k) {
    return DoubleOf(OrderOf(k) - 1);
}
double KeyAbove(double k) {
    return DoubleOf(OrderOf(k) + 1);
}

// One axis's pixel map seen through keys: the value itself, or its negation where the
// pixels run against the values, so that a larger key never lands on a smaller pixel. The
// map is monotonic, so every key between two keys on one pixel lands on that pixel too:
// values are compared as keys, and only those no known pair encloses are mapped.
//
// Around the pane the map keeps, as they are asked for, the least key of each pixel: found
// by mapping, they give a pixel's keys exactly, and the pixel of a key near a known one
// by a few comparisons.
class KeyedPixels {
public:
    explicit KeyedPixels(const CaaGraphPixelMap& map)
        : m_map(map), m_flat(map.width == 0.0 || !std::isfinite(map.width)),
          m_sign(!m_flat && (map.length < 0) != (map.width < 0) ? -1.0 : 1.0),
          m_pixelAtLeast(map.MapPlotted(Key(-kInfinity))), m_pixelAtMost(map.MapPlotted(Key(kInfinity))) {
        if (m_flat)
            return;
        const int end = map.start + map.length;
        m_first = std::max(std::min(map.start, end) - kMargin, m_pixelAtLeast + 1);
        m_last = std::min(std::max(map.start, end) + kMargin, m_pixelAtMost);
        if (m_first <= m_last)
            m_least.assign(static_cast<std::size_t>(m_last - m_first + 1), kUnknown);
    }

    double Key(double value) const { return value * m_sign; }
    double Sign() const { return m_sign; }
    // The pixel of a value that is neither missing nor undefined.
    int Pixel(double value) const { return m_map.MapPlotted(value); }

    // The pixel of a key, looked for from pixel `near`; `value` is the key's value.
    int PixelFrom(int near, double key, double value) {
        if (!Known(near) || !Known(near + 1))
            return Pixel(value);
        int p = near;
        while (key >= Least(p + 1)) {
            if (!Known(++p + 1))
                return Pixel(value);
        }
        while (key < Least(p)) {
            if (!Known(--p))
                return Pixel(value);
        }
        return p;
    }

    // Keys that land on pixel p, from key k known to land there: all of them near the pane;
    // elsewhere nearly the whole pixel, the values just inside its edges mapped and kept if
    // they land on it, and a pixel at the end of the map's reach holds every key beyond.
    KeyBand BandOf(int p, double k) {
        KeyBand band;
        band.Extend(k);
        if (m_flat) {
            band.a = -kInfinity;
            band.b = kInfinity;
            band.exact = true;
            return band;
        }
        if (Known(p) && Known(p + 1)) {
            band.a = Least(p);
            band.b = KeyBelow(Least(p + 1));
            band.exact = true;
            return band;
        }
        for (double edge : {p - 0.5 + kEdge, p + 0.5 - kEdge}) {
            const double value = m_map.min + (edge - m_map.start) * m_map.width / m_map.length;
            if (!std::isnan(value) && Pixel(value) == p)
                band.Extend(Key(value));
        }
        if (p == m_pixelAtMost)
            band.b = kInfinity;
        if (p == m_pixelAtLeast)
            band.a = -kInfinity;
        return band;
    }

private:
    // How far inside a pixel's edges its band starts: keys closer to an edge than this are
    // mapped, whatever rounding the inverse has.
    static constexpr double kEdge = 1.0 / 256;
    // Pixels kept beyond the pane.
    static constexpr int kMargin = 64;
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

    bool Known(int p) const { return p >= m_first && p <= m_last; }
    // Steps through the ordered keys grow no further than their span needs.
    static std::int64_t Doubled(std::int64_t step) {
        return step < (std::int64_t{1} << 61) ? step * 2 : step;
    }
    [[gnu::always_inline]] double Least(int p) {
        double& least = m_least[static_cast<std::size_t>(p - m_first)];
        if (std::isnan(least)) [[unlikely]]
            least = FindLeast(p);
        return least;
    }
    // The least key whose pixel is p or beyond. Pixels past the least key's are reached by
    // some key (the table starts after it and ends at the greatest key's), so the search
    // brackets the edge from the key the inverse map gives, and halves the bracket.
    [[gnu::noinline]] double FindLeast(int p) const {
        auto reaches = [&](std::int64_t order) { return Pixel(Key(DoubleOf(order))) >= p; };
        const std::int64_t least = OrderOf(-kInfinity), most = OrderOf(kInfinity);
        const double guess = Key(m_map.min + (p - 0.5 - m_map.start) * m_map.width / m_map.length);
        const std::int64_t start = std::isnan(guess) ? 0 : OrderOf(guess);
        std::int64_t below, above; // below does not reach p, above does
        std::int64_t step = 1;
        if (reaches(start)) {
            above = start;
            for (;;) {
                below = above > least + step ? above - step : least;
                if (!reaches(below))
                    break;
                above = below;
                step = Doubled(step);
            }
        } else {
            below = start;
            for (;;) {
                above = below < most - step ? below + step : most;
                if (reaches(above))
                    break;
                below = above;
                step = Doubled(step);
            }
        }
        // The orders span more than an int64 holds: their gap is taken unsigned.
        for (;;) {
            const std::uint64_t gap = static_cast<std::uint64_t>(above) - static_cast<std::uint64_t>(below);
            if (gap <= 1)
                break;
            const auto middle = static_cast<std::int64_t>(static_cast<std::uint64_t>(below) + gap / 2);
            (reaches(middle) ? above : below) = middle;
        }
        return DoubleOf(above);
    }

    const CaaGraphPixelMap& m_map;
    bool m_flat;
    double m_sign;
    // The pixels of the least and the greatest key, where the map's reach ends.
    int m_pixelAtLeast, m_pixelAtMost;
    // The least key of each pixel m_first ... m_last, found when first asked for.
    int m_first = 0, m_last = -1;
    std::vector<double> m_least;
};

// The segment ends that stay on one pixel column, followed by their keys: a value is
// mapped only when the keys already known on the column leave its pixel open, and the
// column stroke (CaaColumnStroke) receives only the ends that change what it will draw.
//
// The stroke needs the lowest and highest pixel, whether the last end is one of them and,
// at the close, the last pixel. An end strictly between the two extremes is handed over as
// lo + 1, which changes the stroke the same way, and the last such end is mapped at the close.
class KeyedColumn {
public:
    explicit KeyedColumn(KeyedPixels& map) : m_map(map) {}

    void Open(int x, int y, double key) {
        m_open = true;
        m_stroke.Open(x, y);
        m_lo = m_hi = y;
        m_loKeys = m_hiKeys = m_map.BandOf(y, key);
        m_aboveLo = kInfinity;
        m_belowHi = -kInfinity;
        Tighten();
        m_last = kAtHi;
        m_pending = false;
    }
    bool IsOpen() const { return m_open; }
    int Lo() const { return m_lo; }
    int Hi() const { return m_hi; }

    [[gnu::always_inline]] void Add(double key, double value) {
        // Most ends of a crowded column fall strictly between its extremes.
        if (IsBetween(key))
            AddBetween(key, value);
        else
            AddAtEdge(key, value);
    }
    // Keys from AboveLo() to BelowHi() land strictly between the extremes.
    double AboveLo() const { return m_aboveLo; }
    double BelowHi() const { return m_belowHi; }
    bool IsBetween(double key) const { return key >= m_aboveLo && key <= m_belowHi; }
    // An end strictly between the extremes; of several in a row only the last one counts.
    void AddBetween(double key, double value) {
        if (m_last != kBetween) {
            m_stroke.Add(m_lo + 1);
            m_last = kBetween;
        }
        m_pending = true;
        m_pendingKey = key;
        m_pendingValue = value;
    }

    // The keys a run of ends may take without changing the extremes, and those of the last
    // end's pixel: such a run changes the stroke only by whether an end left that pixel
    // (then the last end so far is covered) and by where the run ends. Where the extremes'
    // keys are not all known, the run keeps strictly between them.
    void GetSpan(double& lo, double& hi, double& lastLo, double& lastHi) const {
        lastLo = kInfinity;
        lastHi = -kInfinity;
        if (!m_loKeys.exact || !m_hiKeys.exact) {
            lo = m_aboveLo;
            hi = m_belowHi;
            return;
        }
        lo = m_loKeys.a;
        hi = m_hiKeys.b;
        if (m_last != kBetween) {
            const KeyBand& at = m_last == kAtHi ? m_hiKeys : m_loKeys;
            lastLo = at.a;
            lastHi = at.b;
        }
    }
    void AddRun(bool strayed, double key, double value) {
        if (strayed && m_last != kBetween) {
            // A visit to the other extreme leaves the stroke as any other pixel would.
            const bool atHi = m_last == kAtHi;
            m_stroke.Add(atHi ? m_lo : m_hi);
            m_last = atHi ? kAtLo : kAtHi;
        }
        if (m_hiKeys.Holds(key) || m_loKeys.Holds(key)) {
            const Last at = m_hiKeys.Holds(key) ? kAtHi : kAtLo;
            if (m_last != at)
                m_stroke.Add(at == kAtHi ? m_hi : m_lo);
            m_last = at;
            m_pending = false;
            return;
        }
        AddBetween(key, value);
    }

    int LastPixel() {
        Settle();
        return m_last == kAtHi ? m_hi : m_last == kAtLo ? m_lo : m_lastPixel;
    }

    template <class To>
    void Close(To&& to) {
        Settle();
        m_stroke.Close(to);
        m_open = false;
    }

private:
    enum Last { kAtLo, kAtHi, kBetween };

    // An end on or beyond an extreme, or between keys not known yet.
    [[gnu::noinline]] void AddAtEdge(double key, double value) {
        if (m_last == kAtHi ? m_hiKeys.Holds(key) : m_last == kAtLo && m_loKeys.Holds(key))
            return; // the last pixel again
        if (m_hiKeys.Holds(key)) {
            m_stroke.Add(m_hi);
            m_last = kAtHi;
            m_pending = false;
            return;
        }
        if (m_loKeys.Holds(key)) {
            m_stroke.Add(m_lo);
            m_last = kAtLo;
            m_pending = false;
            return;
        }
        const int p = m_map.PixelFrom(key > m_hiKeys.b ? m_hi : m_lo, key, value);
        m_stroke.Add(p);
        m_pending = false;
        if (p > m_hi) {
            m_belowHi = std::max(m_belowHi, m_hiKeys.b);
            m_hi = p;
            m_hiKeys = m_map.BandOf(p, key);
        } else if (p < m_lo) {
            m_aboveLo = std::min(m_aboveLo, m_loKeys.a);
            m_lo = p;
            m_loKeys = m_map.BandOf(p, key);
        }
        if (p == m_hi)
            m_hiKeys.Extend(key);
        if (p == m_lo)
            m_loKeys.Extend(key);
        if (p > m_lo)
            m_aboveLo = std::min(m_aboveLo, key);
        if (p < m_hi)
            m_belowHi = std::max(m_belowHi, key);
        Tighten();
        m_last = p == m_hi ? kAtHi : p == m_lo ? kAtLo : kBetween;
        m_lastPixel = p;
    }

    // Every key below an exact band of the highest pixel lands below it, and every key above
    // one of the lowest lands above that.
    void Tighten() {
        if (m_hiKeys.exact && m_hiKeys.a > -kInfinity)
            m_belowHi = std::max(m_belowHi, KeyBelow(m_hiKeys.a));
        if (m_loKeys.exact && m_loKeys.b < kInfinity)
            m_aboveLo = std::min(m_aboveLo, KeyAbove(m_loKeys.b));
    }

    void Settle() {
        if (!m_pending)
            return;
        m_pending = false;
        m_lastPixel = m_map.PixelFrom(m_lo + 1, m_pendingKey, m_pendingValue);
        m_stroke.Add(m_lastPixel);
    }

    KeyedPixels& m_map;
    CaaColumnStroke m_stroke;
    int m_lo = 0, m_hi = 0, m_lastPixel = 0;
    // Keys known to land on the lowest and highest pixel; the least key known to land above
    // the lowest and the greatest known to land below the highest.
    KeyBand m_loKeys, m_hiKeys;
    double m_aboveLo = kInfinity, m_belowHi = -kInfinity;
    Last m_last = kAtHi;
    bool m_open = false, m_pending = false;
    double m_pendingKey = 0.0, m_pendingValue = 0.0;
};

// The values between two keys, lowest first.
void ValuesOf(const KeyedPixels& map, double a, double b, double& lo, double& hi) {
    lo = map.Key(map.Sign() > 0 ? a : b);
    hi = map.Key(map.Sign() > 0 ? b : a);
}

bool HoldsMissing(double lo, double hi) {
    return (kMissingValue >= lo && kMissingValue <= hi) || (kFailedValue >= lo && kFailedValue <= hi);
}

// Gathers the segments of a line and hands them to the context in one call, so that a pass
// costs one painter rather than one per segment.
//
// A pen of one pixel leaves out the end of each segment: a column is drawn as the strokes
// of CaaColumnStroke, and the line as polylines from one move to the next. A wider pen
// copying in device pixels covers both ends of a segment with a round cap, so the segments
// of one column make a single stroke from its lowest to its highest point, and every
// segment is handed over on its own. Under another raster operation, where overlapping
// segments would combine differently, the segments go one by one as before.
class SegmentSink {
public:
    SegmentSink(CDC* dc, KeyedPixels& toY, int penWidth, COLORREF colour)
        : m_dc(dc), m_colour(colour), m_copy(dc->GetROP2() == R2_COPYPEN),
          m_apart(m_copy && penWidth > 1 && dc->GetMapMode() == MM_TEXT), m_width(penWidth), m_column(toY) {
        m_points.reserve(4096);
    }
    SegmentSink(const SegmentSink&) = delete;
    SegmentSink& operator=(const SegmentSink&) = delete;

    void MoveTo(POINT p, double key) {
        CloseColumn();
        if (!m_apart) {
            Draw();
            m_points.assign(1, p);
        }
        m_at = p;
        m_column.Open(p.x, p.y, key);
    }
    void LineTo(POINT p, double key) {
        CloseColumn();
        if (m_apart) {
            m_entry = Entry{true, m_at, p, m_closedLo, m_closedHi};
        } else {
            m_points.push_back(p);
        }
        m_at = p;
        m_column.Open(p.x, p.y, key);
    }
    void AddOnColumn(double key, double value) { m_column.Add(key, value); }
    KeyedColumn& Column() { return m_column; }
    int LastY() { return m_column.LastPixel(); }
    // Whether each column is drawn as one stroke from its lowest to its highest row, so
    // that only those rows and the last one count, not the order of the points between.
    bool StrokesApart() const { return m_apart; }
    // Draws everything held, before something else is drawn over it.
    void Flush() {
        CloseColumn();
        Draw();
    }
    // A dot in the line's own colour may go before the segments held: copying one colour,
    // the order of drawing makes no difference.
    void BeforeDot(COLORREF dot) {
        if (!(m_copy && dot == m_colour))
            Flush();
    }

private:
    void CloseColumn() {
        if (!m_column.IsOpen())
            return;
        m_at.y = m_column.LastPixel();
        if (!m_apart) {
            m_column.Close([this](int x, int y) { m_points.push_back(POINT{x, y}); });
            return;
        }
        const int lo = m_column.Lo(), hi = m_column.Hi();
        if (m_entry.held && !IsCovered(m_entry, lo, hi)) {
            m_points.push_back(m_entry.from);
            m_points.push_back(m_entry.to);
        }
        m_entry.held = false;
        if (lo < hi)
            AddStroke(m_at.x, lo, hi);
        m_closedLo = lo;
        m_closedHi = hi;
        m_column.Close([](int, int) {});
    }
    // A column's stroke from row lo down to row hi. Runs broken by missing values put
    // strokes one after another on the same column: one that shares a row with the stroke
    // held last makes one stroke with it, as the segments of one column do.
    void AddStroke(int x, int lo, int hi) {
        const std::size_t n = m_points.size();
        if (n >= 2 && m_strokeEnd == n) {
            POINT &top = m_points[n - 2], &bottom = m_points[n - 1];
            if (top.x == x && lo <= bottom.y && hi >= top.y) {
                top.y = std::min(top.y, lo);
                bottom.y = std::max(bottom.y, hi);
                return;
            }
        }
        m_points.push_back(POINT{x, lo});
        m_points.push_back(POINT{x, hi});
        m_strokeEnd = m_points.size();
    }
    // The segment into a column from the one before, from the rows lo ... hi of that one.
    struct Entry {
        bool held;
        POINT from, to;
        int lo, hi;
    };
    // A segment between neighbouring columns whose ends both lie at least a pen's width
    // inside the rows both columns' strokes span lies within those two strokes.
    bool IsCovered(const Entry& e, int lo, int hi) const {
        const int top = std::max(e.lo, lo) + m_width, bottom = std::min(e.hi, hi) - m_width;
        return std::abs(e.to.x - e.from.x) == 1 && e.from.y >= top && e.from.y <= bottom && e.to.y >= top &&
               e.to.y <= bottom;
    }
    void Draw() {
        if (m_apart) {
            if (!m_points.empty()) {
                m_counts.assign(m_points.size() / 2, 2);
                m_dc->PolyPolyline(m_points.data(), m_counts.data(), static_cast<int>(m_counts.size()));
            }
            m_points.clear();
            m_strokeEnd = 0;
            m_dc->MoveTo(m_at);
            return;
        }
        if (m_points.empty())
            return;
        m_dc->MoveTo(m_points.front());
        const int rest = static_cast<int>(m_points.size()) - 1;
        if (rest > 0 && m_copy)
            m_dc->PolylineTo(m_points.data() + 1, rest);
        else
            for (int i = 1; i <= rest; ++i)
                m_dc->LineTo(m_points[static_cast<std::size_t>(i)]);
        m_points.assign(1, m_points.back());
    }

    CDC* m_dc;
    COLORREF m_colour;
    bool m_copy, m_apart;
    int m_width;
    Entry m_entry{};
    int m_closedLo = 0, m_closedHi = 0; // the rows of the column closed last
    std::size_t m_strokeEnd = 0;        // m_points' size when its last two were a stroke
    // The polyline being gathered, or the ends of the segments held apart.
    std::vector<POINT> m_points;
    std::vector<DWORD> m_counts;
    POINT m_at{}; // where the pen is
    KeyedColumn m_column;
};

// The same line rules, with the points that stay on the pixel column of the one before
// decimated in value space: their x values are compared with the keys known to land on
// the column, their y values go to the column (KeyedColumn), and only a point that opens
// a column or a run is mapped whole.
template <class Source>
void RunLinesDense(CaaGraphDC* gdc, int penWidth, COLORREF colour, int from, int to, const Source& source,
                   const CaaGraphAxis& bottom, const CaaGraphAxis& left, const CaaGraphScaleMinMax& xr,
                   const CaaGraphScaleMinMax& yr, int first, int last) {
    const SIZE dotSize = gdc->GetMarkerSize(0);
    const CaaGraphPixelMap mapX = bottom.PixelMapOf(xr), mapY = left.PixelMapOf(yr);
    KeyedPixels toX(mapX), toY(mapY);
    SegmentSink out(gdc->GetDC(), toY, penWidth, colour);
    const COLORREF dotColour = gdc->GetDC()->GetBkColor();
    auto inRange = [&](int item) { return item >= first && item <= last; };
    bool running = false;
    int lastItem = 0, column = 0;
    double lastX = 0.0, lastY = 0.0;
    KeyBand columnKeys; // x keys that land on `column`, the pixel column of the last point
    auto endRun = [&] {
        const POINT lastPoint{column, out.LastY()};
        if (xr.Contains(lastX) && yr.Contains(lastY) && inRange(lastItem)) {
            out.BeforeDot(dotColour);
            gdc->DrawDot(lastPoint, dotSize);
        }
        out.MoveTo(lastPoint, toY.Key(lastY));
        running = false;
    };
    // The points from i on that stay on the column within its extremes (KeyedColumn::GetSpan):
    // with the pen down their segments are all drawn, and they are passed over by comparing
    // values. A missing value's mark among those values (a column or a row of pixels around
    // -999999) leaves the points to the general steps.
    PointBlock block;
    auto alongColumn = [&](int i, int count) {
        double spanLo, spanHi, lastLo, lastHi;
        out.Column().GetSpan(spanLo, spanHi, lastLo, lastHi);
        double xa, xb, ya, yb, la, lb;
        ValuesOf(toX, columnKeys.a, columnKeys.b, xa, xb);
        ValuesOf(toY, spanLo, spanHi, ya, yb);
        ValuesOf(toY, lastLo, lastHi, la, lb);
        if (HoldsMissing(xa, xb) || HoldsMissing(ya, yb))
            return i;
        const double *xs = block.x, *ys = block.y;
        int j = i;
        bool strayed = false;
        for (; j < count && xs[j] >= xa && xs[j] <= xb && ys[j] >= ya && ys[j] <= yb; ++j)
            strayed |= !(ys[j] >= la && ys[j] <= lb);
        if (j > i)
            out.Column().AddRun(strayed, toY.Key(ys[j - 1]), ys[j - 1]);
        return j;
    };
    // Where a column is one stroke from its lowest to its highest row, a run of points from
    // i on that stays on the column the pen stands on, inside the ranges, counts only by its
    // first and last point and its extremes, which one pass over the values finds, however
    // far the run reaches beyond the column's rows so far. Runs too short to repay the
    // four ends are left to the steps above and below.
    constexpr int kShortestRun = 8;
    const bool runsWhole = out.StrokesApart();
    const double xShownLo = std::min(xr.m_min, xr.m_max), xShownHi = std::max(xr.m_min, xr.m_max);
    const double yShownLo = std::min(yr.m_min, yr.m_max), yShownHi = std::max(yr.m_min, yr.m_max);
    auto alongRun = [&](int i, int count) {
        double xa, xb;
        ValuesOf(toX, columnKeys.a, columnKeys.b, xa, xb);
        xa = std::max(xa, xShownLo);
        xb = std::min(xb, xShownHi);
        if (HoldsMissing(xa, xb) || HoldsMissing(yShownLo, yShownHi))
            return i;
        const double *xs = block.x, *ys = block.y;
        double lo = kInfinity, hi = -kInfinity;
        int j = i;
        for (; j < count && xs[j] >= xa && xs[j] <= xb && ys[j] >= yShownLo && ys[j] <= yShownHi; ++j) {
            lo = std::min(lo, ys[j]);
            hi = std::max(hi, ys[j]);
        }
        if (j - i < kShortestRun)
            return i;
        for (double y : {ys[i], lo, hi, ys[j - 1]})
            out.AddOnColumn(toY.Key(y), y);
        return j;
    };
    // Where the scales keep the extremes of their blocks, a whole block that stays on the
    // column the pen stands on, inside the ranges, is taken from its first and last point and
    // its extremes without reading it: with the pen down its segments are all drawn, and its
    // last point is covered by whatever follows (a segment from it, or its dot when the run
    // ends there, the point lying inside the ranges).
    constexpr int B = CaaGraphScale::kBlockItems;
    const bool keptExtremes = source.KeepsBlockExtremes();
    auto takeBlock = [&](int pos) {
        double xLow, xHigh, yLow, yHigh;
        if (!source.BlockExtremes(pos / B, xLow, xHigh, yLow, yHigh) || !columnKeys.Holds(toX.Key(xLow)) ||
            !columnKeys.Holds(toX.Key(xHigh)) || !xr.Contains(xLow) || !xr.Contains(xHigh) ||
            !yr.Contains(yLow) || !yr.Contains(yHigh))
            return false;
        const PlotPoint a = source.At(pos), b = source.At(pos + B - 1);
        out.AddOnColumn(toY.Key(a.y), a.y);
        out.AddOnColumn(toY.Key(yLow), yLow);
        out.AddOnColumn(toY.Key(yHigh), yHigh);
        out.AddOnColumn(toY.Key(b.y), b.y);
        lastItem = b.item;
        lastX = b.x;
        lastY = b.y;
        return true;
    };
    for (int start = from, count = 0; start < to; start += count) {
        count = std::min(kBlockPoints, to - start);
        if (keptExtremes) {
            if (running && start % B == 0 && to - start >= B && start >= first && start + B - 1 <= last &&
                takeBlock(start)) {
                count = B;
                continue;
            }
            // Read up to the next block's start, where a block may be taken whole again.
            count = std::min(count, B - start % B);
        }
        source.Fill(start, count, block);
        // Only a block whose items all lie in the range may take the shortcut.
        const bool inside = source.AllInRange(block, count, first, last);
        for (int i = 0; i < count; ++i) {
            if (inside && running) {
                int end = runsWhole ? alongRun(i, count) : i;
                if (end == i)
                    end = alongColumn(i, count);
                if (end > i) {
                    const int k = end - 1;
                    lastItem = block.item[k];
                    lastX = block.x[k];
                    lastY = block.y[k];
                    if ((i = end) == count)
                        break;
                }
            }
            const PlotPoint p{block.item[i], block.x[i], block.y[i]};
            const double kx = toX.Key(p.x);
            // The common case first: a point on the column of the one before.
            if (running && columnKeys.Holds(kx) && !IsMissing(p.x) && IsPlotted(p.y) &&
                (inRange(p.item) || inRange(lastItem))) {
                out.AddOnColumn(toY.Key(p.y), p.y);
                lastItem = p.item;
                lastX = p.x;
                lastY = p.y;
                continue;
            }
            if (!IsPlotted(p.x) || !IsPlotted(p.y)) {
                if (running)
                    endRun();
                continue;
            }
            if (running && (inRange(p.item) || inRange(lastItem))) {
                const int px = toX.PixelFrom(column, kx, p.x);
                if (px == column) {
                    columnKeys.Extend(kx);
                    out.AddOnColumn(toY.Key(p.y), p.y);
                } else {
                    out.LineTo(POINT{px, toY.Pixel(p.y)}, toY.Key(p.y));
                    column = px;
                    columnKeys = toX.BandOf(px, kx);
                }
            } else {
                const POINT pt{toX.Pixel(p.x), toY.Pixel(p.y)};
                if (!running && xr.Contains(p.x) && yr.Contains(p.y) && inRange(p.item)) {
                    out.BeforeDot(dotColour);
                    gdc->DrawDot(pt, dotSize);
                }
                out.MoveTo(pt, toY.Key(p.y));
                column = pt.x;
                columnKeys = toX.BandOf(pt.x, kx);
            }
            running = true;
            lastItem = p.item;
            lastX = p.x;
            lastY = p.y;
        }
    }
    if (running)
        endRun();
    out.Flush();
}

template <class Source>
void RunLines(CaaGraphDC* gdc, int penWidth, COLORREF colour, int from, int to, const Source& source,
              const CaaGraphAxis& bottom, const CaaGraphAxis& left, const CaaGraphScaleMinMax& xr,
              const CaaGraphScaleMinMax& yr, int first, int last) {
    if (CaaGraphPlotter::s_collapseColumns)
        RunLinesDense(gdc, penWidth, colour, from, to, source, bottom, left, xr, yr, first, last);
    else
        RunLinesItemByItem(gdc, from, to, source, bottom, left, xr, yr, first, last);
}

// The positions whose items can take part in plotting [first, last]. In the identity order
// item and position are one, so only the items next to the range need visiting: earlier
// and later ones only move the pen and never get a dot. Other orders are walked whole.
bool IsIdentityOrder(const CaaGraphOrder* order) {
    return typeid(*order) == typeid(CaaGraphItemOrder);
}

void PositionsFor(const CaaGraphOrder* order, int first, int last, int margin, int& from, int& to) {
    const int n = order->GetPositionCount();
    from = 0;
    to = n;
    if (!IsIdentityOrder(order))
        return;
    from = static_cast<int>(std::clamp<long long>(static_cast<long long>(first) - margin, 0, n));
    to = static_cast<int>(std::clamp<long long>(static_cast<long long>(last) + margin + 1, 0, n));
    if (from > to)
        from = to;
}

// Holds a plotting pass's pen and background on the context. Afterwards the context gets
// the graph's main pen when there is one, since the drawing after a pass expects it, else
// the pen it had; the pen must outlive the scope.
class PassPen {
public:
    PassPen(CaaGraphDC* gdc, CPen& pen, COLORREF background)
        : m_gdc(gdc), m_dc(gdc->GetDC()), m_oldPen(m_dc->SelectObject(&pen)),
          m_oldBk(m_dc->SetBkColor(background)) {}
    ~PassPen() {
        m_dc->SelectObject(m_gdc->m_mainPen.m_hObject ? &m_gdc->m_mainPen : m_oldPen);
        m_dc->SetBkColor(m_oldBk);
    }
    PassPen(const PassPen&) = delete;
    PassPen& operator=(const PassPen&) = delete;

private:
    CaaGraphDC* m_gdc;
    CDC* m_dc;
    CPen* m_oldPen;
    COLORREF m_oldBk;
};

} // namespace

CaaGraphOrder* CaaGraphPlotter::GetPlotOrder(CaaGraphOrder* ownOrder, bool useOwnOrder) const {
    if (useOwnOrder)
        return ownOrder;
    CaaGraphScale* bottom = m_bottom ? m_bottom->GetScale() : nullptr;
    if (bottom && bottom->HasItemOrder() && bottom->GetItemOrder())
        return bottom->GetItemOrder();
    return ownOrder;
}

int CaaGraphPlotter::PenWidth() const {
    int index = m_params ? m_params->m_lineWidth : 1;
    if (index < 1)
        return 1;
    return m_dc->GetLineWidth(std::min(index, CaaGraphDC::kSizeEntries) - 1);
}

int CaaGraphPlotter::MarkerIndex() const {
    int index = (m_params ? m_params->m_markerSize : 1) + 1;
    return std::clamp(index, 0, CaaGraphDC::kSizeEntries - 1);
}

void CaaGraphPlotter::PlotScaleSeries(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                      int first, int last) {
    if (!order || !series || !series->IsAvailable() || !m_params)
        return;
    CRect widened(visible);
    SIZE m = m_dc->GetMarkerSize(MarkerIndex());
    widened.InflateRect(m.cx, m.cy);
    const COLORREF colour = series->GetColour();
    if (!m_params->m_joinPoints) {
        PlotMarkers(series, order, widened, colour, first, last);
        return;
    }
    const CaaJoinLook look = CaaJoinedLook(m_params->m_drawStyle);
    if (look.line)
        PlotLines(series, order, widened, look.blackLine ? kBlack : colour, first, last);
    if (look.markers)
        PlotMarkers(series, order, widened, look.blackMarkers ? kBlack : colour, first, last);
}

void CaaGraphPlotter::PlotLinesIfJoined(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                        COLORREF colour, int first, int last) {
    if (m_params && m_params->m_joinPoints)
        PlotLines(series, order, visible, colour, first, last);
}

void CaaGraphPlotter::PlotLines(CaaGraphScale* series, CaaGraphOrder* order, const RECT&, COLORREF colour,
                                int first, int last) {
    CallTimerHook();
    CaaGraphScale* bottomScale = m_bottom ? m_bottom->GetScale() : nullptr;
    if (!bottomScale || !series || !order)
        return;
    const CaaGraphScaleMinMax xr = bottomScale->GetVisibleRange();
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    const int width = PenWidth();
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID, width, &brush);
    const PassPen pass(m_dc, pen, series->GetColour());
    int from, to;
    PositionsFor(order, first, last, 1, from, to);
    if (IsIdentityOrder(order))
        RunLines(m_dc, width, colour, from, to, IdentitySource(bottomScale, series), *m_bottom, *m_left, xr,
                 yr, first, last);
    else
        RunLines(m_dc, width, colour, from, to, OrderSource(order, bottomScale, series), *m_bottom, *m_left,
                 xr, yr, first, last);
}

void CaaGraphPlotter::PlotMarkers(CaaGraphScale* series, CaaGraphOrder* order, const RECT& visible,
                                  COLORREF colour, int first, int last) {
    CallTimerHook();
    CaaGraphScale* bottomScale = m_bottom ? m_bottom->GetScale() : nullptr;
    if (!bottomScale || !series || !order)
        return;
    const CaaGraphScaleMinMax xr = bottomScale->GetVisibleRange();
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    CPen pen(PS_SOLID, 1, colour);
    const PassPen pass(m_dc, pen, series->GetColour());
    const CRect box(visible);
    const int marker = MarkerIndex();
    int from, to;
    PositionsFor(order, first, last, 0, from, to);
    for (int pos = from; pos < to; ++pos) {
        int item = order->ItemAtPosition(pos);
        if (item < first || item > last)
            continue;
        double x = bottomScale->GetValue(item), y = series->GetValue(item);
        if (IsMissing(x) || IsMissing(y) || !xr.Contains(x) || !yr.Contains(y))
            continue;
        POINT pt{m_bottom->ValueToPixel(x, xr), m_left->ValueToPixel(y, yr)};
        if (box.PtInRect(pt))
            m_dc->DrawMarker(pt, marker);
    }
}

void CaaGraphPlotter::PlotArrays(int count, const double* x, const double* y, double xMin, double xMax,
                                 CaaGraphScale* series, const RECT&, COLORREF colour) {
    CallTimerHook();
    if (!series || !x || !y || count <= 0)
        return;
    const CaaGraphScaleMinMax xr(xMin, xMax);
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    const int width = PenWidth();
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID, width, &brush);
    const PassPen pass(m_dc, pen, colour);
    RunLines(m_dc, width, colour, 0, count, ArraySource(x, y), *m_bottom, *m_left, xr, yr, 0, kGraphAllItems);
}

void CaaGraphPlotter::PlotSpectrumBars(int countLimit, const double* x, const double* y,
                                       CaaGraphScale* series, CaaGraphOrder* order, const RECT&,
                                       COLORREF colour, int, int) {
    CallTimerHook();
    CaaGraphScale* bottomScale = m_bottom ? m_bottom->GetScale() : nullptr;
    if (!bottomScale || !series || !order || !x || !y)
        return;
    const int n = std::min(order->GetPositionCount(), countLimit);
    const CaaGraphScaleMinMax xr = bottomScale->GetVisibleRange();
    const CaaGraphScaleMinMax yr = series->GetVisibleRange();
    const int zero = m_left->ValueToPixel(0.0, yr);
    CDC* dc = m_dc->GetDC();
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID, PenWidth(), &brush);
    const PassPen pass(m_dc, pen, series->GetColour());

    auto present = [&](int i) {
        return !IsMissing(x[i]) && !IsMissing(y[i]) && !std::isnan(x[i]) && !std::isnan(y[i]);
    };
    const double width = xr.m_max - xr.m_min;
    const double perValue = width != 0.0 ? m_bottom->GetSignedLength() / width : 0.0;
    bool haveColumn = false;
    int column = 0, top = 0, bottom = 0;
    auto drawColumn = [&] {
        if (haveColumn) {
            dc->MoveTo(column, top);
            dc->LineTo(column, bottom + 1);
        }
    };
    int i = 0;
    while (i < n && !(present(i) && x[i] >= xr.m_min))
        ++i;
    for (; i < n; ++i) {
        if (!present(i))
            continue;
        if (x[i] > xr.m_max)
            break;
        // A zero-width bottom range puts every bar on the pixel start.
        int px = CaaGraphAxis::RoundPixel((x[i] - xr.m_min) * perValue + m_bottom->GetPixelStart());
        int py = m_left->ValueToPixel(y[i], yr);
        if (haveColumn && px == column) {
            top = std::min(top, py);
            bottom = std::max(bottom, py);
            continue;
        }
        drawColumn();
        haveColumn = true;
        column = px;
        top = std::min(py, zero);
        bottom = std::max(py, zero);
    }
    drawColumn();
}
