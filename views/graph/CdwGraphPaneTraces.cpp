// The traces of a pane: marks, the data line and the channels' lines, walked over the
// positions of an order.
#include "framework/graph/CaaColumnStroke.h"
#include "framework/graph/CaaJoinStyle.h"
#include "views/common/CdwDC.h"
#include "views/graph/CdwGraphPane.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

bool CdwGraphPane::s_denseTraces = true;

namespace {

constexpr COLORREF kBlack = 0x02000000;

// What a channel that keeps summaries would answer for a block of these values.
CdwBlockSummary SummaryOf(const double* values, int count) {
    CdwBlockSummary s{HUGE_VAL, -HUGE_VAL, 0};
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        if (IsMissingOrNonFinite(v)) {
            ++s.invalid;
        } else {
            s.min = std::min(s.min, v);
            s.max = std::max(s.max, v);
        }
    }
    return s;
}

// Receives the moves, segments and dots of a line. Segments that stay on one pixel column
// are collapsed (CaaColumnStroke), and segments are handed to the DC as polylines, so that
// a million items across a thousand columns cost a few thousand points in one call.
class LineSink {
public:
    LineSink(CdwDC* dc, bool dense) : m_gdc(dc), m_dc(dc->GetDC()), m_dense(dense) {}
    ~LineSink() { Finish(); }
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    void MoveTo(int x, int y) {
        FlushColumn();
        FlushPolyline();
        m_points.push_back(POINT{x, y});
        Open(x, y);
    }
    void LineTo(int x, int y) {
        if (m_column.Holds(x)) {
            m_column.Add(y);
            return;
        }
        FlushColumn();
        m_points.push_back(POINT{x, y});
        if (!m_dense)
            FlushPolyline(), m_points.push_back(POINT{x, y});
        Open(x, y);
    }
    // A dot of one pixel in the background colour; what is held back is drawn first so that
    // the order of drawing (and so the colour where they meet) stays the walk's.
    void Dot(POINT p) {
        FlushColumn();
        const POINT at = m_points.empty() ? p : m_points.back();
        FlushPolyline();
        m_gdc->FillDot(p, m_gdc->GetWidth(0));
        m_points.push_back(at);
    }
    void Finish() {
        FlushColumn();
        FlushPolyline();
    }
    // The column being held: its lowest and highest point and where it ends.
    bool InColumn(int x) const { return m_column.Holds(x); }

private:
    void Open(int x, int y) {
        if (m_dense)
            m_column.Open(x, y);
    }
    void FlushColumn() {
        m_column.Close([this](int x, int y) { m_points.push_back(POINT{x, y}); });
    }
    void FlushPolyline() {
        if (m_points.size() >= 2)
            m_dc->Polyline(m_points.data(), static_cast<int>(m_points.size()));
        m_points.clear();
    }

    CdwDC* m_gdc;
    CDC* m_dc;
    bool m_dense;
    std::vector<POINT> m_points;
    CaaColumnStroke m_column;
};

// A value range as the inside test reads it, whichever way round the scale runs.
struct Span {
    double lo, hi;
    Span(double a, double b) : lo(std::min(a, b)), hi(std::max(a, b)) {}
    bool Contains(double v) const { return v >= lo && v <= hi; }
};

// One point of a walk: its item (for the requested range) and values; kNoPoint for a
// position the walk passes over as if it were not there.
struct WalkPoint {
    int item;
    double x, y;
};
constexpr int kNoPoint = std::numeric_limits<int>::min();

// The data-line rules over any source of points (positions from, ..., to - 1): missing
// values lift the pen leaving a dot at the run's end, a run starts with a dot, points
// outside the ranges are joined but get no starting dot, and only segments touching an item
// in [first, last] are drawn. `skip` may jump over a block of positions that all lie on the
// column the pen is on, handing its extremes to the sink; it answers the positions taken.
template <class Source, class Skip>
void WalkLine(LineSink& out, int from, int to, Source source, Skip skip, const CdwPixelMap& mx,
              const CdwPixelMap& my, const Span& xr, const Span& yr, int first, int last) {
    auto inRange = [&](int item) { return item >= first && item <= last; };
    bool down = false;
    POINT prev{};
    int prevItem = 0;
    for (int pos = from; pos < to; ++pos) {
        if (down) {
            if (int taken = skip(pos, prev, prevItem); taken > 0) {
                pos += taken - 1;
                continue;
            }
        }
        const WalkPoint p = source(pos);
        if (p.item == kNoPoint)
            continue;
        if (IsMissingOrNonFinite(p.x) || IsMissingOrNonFinite(p.y)) {
            if (down && inRange(prevItem))
                out.Dot(prev);
            down = false;
            continue;
        }
        const POINT pt{mx.MapValid(p.x), my.MapValid(p.y)};
        const bool inside = xr.Contains(p.x) && yr.Contains(p.y);
        if (!down) {
            if (inside && inRange(p.item))
                out.Dot(pt);
            out.MoveTo(pt.x, pt.y);
        } else if (inRange(p.item) || inRange(prevItem)) {
            out.LineTo(pt.x, pt.y);
        } else {
            out.MoveTo(pt.x, pt.y);
        }
        down = true;
        prev = pt;
        prevItem = p.item;
    }
    if (down && inRange(prevItem))
        out.Dot(prev);
    out.Finish();
}

auto NoSkip = [](int, POINT&, int&) { return 0; };

// A pen for one pass, with the background colour the dots take; both are put back after.
class PassPen {
public:
    PassPen(CDC* dc, CPen& pen, COLORREF background)
        : m_dc(dc), m_oldPen(dc->SelectObject(&pen)), m_oldBk(dc->SetBkColor(background)) {}
    ~PassPen() {
        m_dc->SelectObject(m_oldPen);
        m_dc->SetBkColor(m_oldBk);
    }
    PassPen(const PassPen&) = delete;
    PassPen& operator=(const PassPen&) = delete;

private:
    CDC* m_dc;
    CPen* m_oldPen;
    COLORREF m_oldBk;
};

// Positions of an order that take part in drawing items first ... last: in the order of
// recording only the items themselves and one on either side (earlier and later ones only
// move the pen, and never get a dot); in other orders all of them.
void PositionsFor(const CdwOrder* order, bool recording, int first, int last, int margin, int& from,
                  int& to) {
    const int n = order->GetSize();
    from = 0;
    to = n;
    if (!recording)
        return;
    from = static_cast<int>(std::clamp<long long>(static_cast<long long>(first) - margin, 0, n));
    to = static_cast<int>(std::clamp<long long>(static_cast<long long>(last) + margin + 1, 0, n));
    if (from > to)
        from = to;
}

// Whether one-pixel strokes land on the DC's own pixels as they are, each pixel set once
// to the pen's colour: a raster surface in device units, copying the pen. Then marks may
// be drawn as the runs of their union and give the same pixels.
bool DrawsThinLinesExactly(CDC* dc) {
    return !dc->IsPrinting() && dc->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY &&
           dc->GetMapMode() == MM_TEXT && dc->GetROP2() == R2_COPYPEN;
}

// The pixel positions of one pass's marks inside an area, a bit per column and row.
// With a half size, columns keep that many spare rows above and below so that the union of
// X marks of that half size can be built by shifting them.
class MarkField {
public:
    MarkField(const RECT& area, int half)
        : m_left(area.left), m_top(area.top), m_width(std::max<int>(0, area.right - area.left)),
          m_height(std::max<int>(0, area.bottom - area.top)), m_half(half),
          m_words((m_height + 2 * half + 63) / 64), m_bits(static_cast<std::size_t>(m_width) * m_words),
          m_used(static_cast<std::size_t>(m_width)), m_rows(static_cast<std::size_t>(m_height)) {}

    bool HasColumn(int x) const { return x >= m_left && x - m_left < m_width; }
    bool HasRows(int lo, int hi) const { return lo >= m_top && hi - m_top < m_height; }
    // Whether rows lo ... hi of column x all hold a mark already gathered, so that values
    // known to land among them add nothing: a dense trace fills its column's rows within a
    // block or two, and the blocks after need not be read.
    bool Covers(int x, int lo, int hi) const {
        if (m_pending < 0 || x - m_left != m_pending || !HasRows(lo, hi))
            return false;
        const std::uint8_t* rows = m_rows.data() + (lo - m_top);
        return std::memchr(rows, 0, static_cast<std::size_t>(hi - lo + 1)) == nullptr;
    }
    // Values of one column that the caller knows map into rows lo ... hi of the field
    // without being clamped: MapValid's arithmetic without its checks. They go to a byte per
    // row first, plain stores that do not wait on each other as setting bits in one word
    // would, and are packed into the column's bits when another column comes.
    void AddInRows(int x, const double* values, int count, const CdwPixelMap& map, int lo, int hi) {
        const int c = x - m_left;
        if (c != m_pending) {
            Flush();
            m_pending = c;
            m_pendingLo = lo - m_top;
            m_pendingHi = hi - m_top;
        } else {
            m_pendingLo = std::min(m_pendingLo, lo - m_top);
            m_pendingHi = std::max(m_pendingHi, hi - m_top);
        }
        // Two values at a time through the same arithmetic, in one register; the top is
        // held in a local, since a byte stored through the row pointer could otherwise be
        // the field's own and every value would read it again.
        using Pair = double __attribute__((vector_size(2 * sizeof(double))));
        using Rows = int __attribute__((vector_size(2 * sizeof(int))));
        const double at = map.start;
        const Pair min{map.min, map.min}, scale{map.scale, map.scale}, start{at, at};
        const int top = m_top;
        std::uint8_t* const rows = m_rows.data();
        int i = 0;
        for (; i + 2 <= count; i += 2) {
            Pair v;
            std::memcpy(&v, values + i, sizeof v);
            const Rows r = __builtin_convertvector((v - min) * scale + start, Rows);
            rows[r[0] - top] = 1;
            rows[r[1] - top] = 1;
        }
        for (; i < count; ++i)
            rows[static_cast<int>((values[i] - map.min) * map.scale + map.start) - top] = 1;
    }
    [[gnu::always_inline]] void Add(int x, int y) {
        const unsigned c = static_cast<unsigned>(x - m_left), r = static_cast<unsigned>(y - m_top);
        if (c >= static_cast<unsigned>(m_width) || r >= static_cast<unsigned>(m_height))
            return;
        const unsigned row = r + static_cast<unsigned>(m_half);
        m_bits[c * m_words + row / 64] |= std::uint64_t{1} << (row % 64);
        m_used[c] = 1;
    }
    // Every position once, column by column.
    template <class F>
    void ForEach(F f) {
        Flush();
        for (int c = 0; c < m_width; ++c) {
            if (!m_used[static_cast<std::size_t>(c)])
                continue;
            const std::uint64_t* col = &m_bits[static_cast<std::size_t>(c) * m_words];
            for (int w = 0; w < m_words; ++w)
                for (std::uint64_t v = col[w]; v; v &= v - 1) {
                    const int row = w * 64 + std::countr_zero(v);
                    f(POINT{m_left + c, m_top + row - m_half});
                }
        }
    }
    // The X marks of the field's half size at every position, as one set of vertical
    // runs. Column x + d of the X at (x, y) holds rows y - d and y + d, which is what the
    // DC's two diagonal strokes of CaaXMark put down for 45-degree lines.
    void DrawXUnion(CDC* dc) {
        Flush();
        const int h = m_half, columns = m_width + 2 * h;
        std::vector<std::uint64_t> uni(static_cast<std::size_t>(columns) * m_words);
        std::vector<char> touched(static_cast<std::size_t>(columns));
        for (int c = 0; c < m_width; ++c) {
            if (!m_used[static_cast<std::size_t>(c)])
                continue;
            const std::uint64_t* src = &m_bits[static_cast<std::size_t>(c) * m_words];
            for (int d = -h; d <= h; ++d) {
                const std::size_t u = static_cast<std::size_t>(c + h + d);
                std::uint64_t* dst = &uni[u * m_words];
                OrShifted(dst, src, d);
                if (d != 0)
                    OrShifted(dst, src, -d);
                touched[u] = 1;
            }
        }
        std::vector<POINT> points;
        std::vector<DWORD> counts;
        const int rows = m_words * 64;
        for (int u = 0; u < columns; ++u) {
            if (!touched[static_cast<std::size_t>(u)])
                continue;
            const std::uint64_t* col = &uni[static_cast<std::size_t>(u) * m_words];
            const int x = m_left - h + u;
            for (int r = NextBit(col, 0, true); r < rows; r = NextBit(col, r, true)) {
                const int end = NextBit(col, r, false);
                points.push_back(POINT{x, m_top - h + r});
                points.push_back(POINT{x, m_top - h + end});
                counts.push_back(2);
                r = end;
            }
        }
        if (!counts.empty())
            dc->PolyPolyline(points.data(), counts.data(), static_cast<int>(counts.size()));
    }

private:
    // The column gathered in bytes, into its bits; the bytes are left clear.
    void Flush() {
        if (m_pending < 0)
            return;
        std::uint64_t* col = &m_bits[static_cast<std::size_t>(m_pending) * m_words];
        for (int r = m_pendingLo; r <= m_pendingHi;) {
            const int word = (r + m_half) / 64;
            const int end = std::min(m_pendingHi, word * 64 + 63 - m_half);
            std::uint64_t bits = 0;
            for (int k = r; k <= end; ++k)
                bits |= std::uint64_t{m_rows[static_cast<std::size_t>(k)]} << ((k + m_half) % 64);
            col[word] |= bits;
            std::fill(m_rows.begin() + r, m_rows.begin() + end + 1, std::uint8_t{0});
            r = end + 1;
        }
        m_used[static_cast<std::size_t>(m_pending)] = 1;
        m_pending = -1;
    }
    // dst |= src moved by `shift` rows (downwards when positive).
    void OrShifted(std::uint64_t* dst, const std::uint64_t* src, int shift) const {
        const int n = m_words;
        const int q = std::abs(shift) / 64, r = std::abs(shift) % 64;
        if (shift >= 0) {
            for (int i = n - 1; i >= q; --i) {
                std::uint64_t v = src[i - q] << r;
                if (r && i - q - 1 >= 0)
                    v |= src[i - q - 1] >> (64 - r);
                dst[i] |= v;
            }
        } else {
            for (int i = 0; i + q < n; ++i) {
                std::uint64_t v = src[i + q] >> r;
                if (r && i + q + 1 < n)
                    v |= src[i + q + 1] << (64 - r);
                dst[i] |= v;
            }
        }
    }
    // The first row at or after `from` whose bit is `set`; the column's row count if none.
    int NextBit(const std::uint64_t* col, int from, bool set) const {
        const int rows = m_words * 64;
        if (from >= rows)
            return rows;
        int w = from / 64;
        std::uint64_t v = (set ? col[w] : ~col[w]) & (~std::uint64_t{0} << (from % 64));
        while (!v) {
            if (++w >= m_words)
                return rows;
            v = set ? col[w] : ~col[w];
        }
        return w * 64 + std::countr_zero(v);
    }

    int m_left, m_top, m_width, m_height, m_half, m_words;
    std::vector<std::uint64_t> m_bits;
    std::vector<char> m_used;
    // The column being gathered in bytes, and its rows so far.
    std::vector<std::uint8_t> m_rows;
    int m_pending = -1, m_pendingLo = 0, m_pendingHi = 0;
};

} // namespace

CdwLine* CdwGraphPane::PaneLine(CdwChannel* channel) const {
    // Panes 0 and 2 show a channel's second line object, pane 1 its third.
    return channel->GetLine(m_index == 1 ? 2 : 1);
}

CdwOrder* CdwGraphPane::TraceOrder(bool painting) const {
    if (!m_graphPart || !m_graphPart->doc)
        return nullptr;
    CdwChannel* itemChannel = m_graphPart->doc->GetItemChannel();
    CdwOrder* recording = itemChannel ? itemChannel->GetOrder() : nullptr;
    CdwChannel* x = GetXChannel();
    if (m_graphPart->param.joinByTime || !x || (painting && m_graphPart->IsItemMode()))
        return recording;
    return x->GetOrder();
}

std::vector<CdwChannel*> CdwGraphPane::DrawnChannels() const {
    std::vector<CdwChannel*> out;
    if (!m_graphPart)
        return out;
    const CdwGraphParam& p = m_graphPart->param;
    CdwChannel* x = GetXChannel();
    auto add = [&](CdwChannel* c) {
        if (c && c->IsShown() && c != x)
            out.push_back(c);
    };
    if (Layout() == 0) {
        // Every shown channel is drawn, on its own scale, whether an axis shows it or not; but
        // item numbers and times, which the slots keep off the y axes when they leave the x
        // axis, only from a y axis slot: elsewhere their rising line would read as a channel
        // of the axis beside it.
        CdwChannel* left = p.LeftChannel(m_index);
        CdwChannel* right = p.HasRightAxis() ? p.RightChannel(m_index) : nullptr;
        if (m_graphPart->doc)
            for (CdwChannel* c : m_graphPart->doc->GetChannels())
                if (c && (!c->IsItemOrTime() || c == left || c == right))
                    add(c);
    } else {
        add(p.LeftChannel(m_index));
        if (p.HasRightAxis())
            add(p.RightChannel(m_index));
    }
    return out;
}

void CdwGraphPane::DrawTraces(const RECT& clip, int first, int last, bool painting) {
    CdwOrder* order = TraceOrder(painting);
    if (!order || !GetXChannel())
        return;
    for (CdwChannel* c : DrawnChannels())
        DrawChannel(c, order, clip, first, last, painting);
}

void CdwGraphPane::DrawChannel(CdwChannel* channel, CdwOrder* order, const RECT& clip, int first, int last,
                               bool painting) {
    const CdwGraphParam& p = m_graphPart->param;
    const int t = std::clamp(p.pointSize, 0, 2);
    RECT marks = clip;
    const SIZE m = m_dc->GetMarkMargin(t + 1);
    marks.left -= m.cx;
    marks.top -= m.cy;
    marks.right += m.cx;
    marks.bottom += m.cy;
    const COLORREF c = channel->GetColour();
    if (!p.joinPoints) {
        DrawMarks(channel, order, marks, c, first, last);
        DrawChannelLine(channel, order, c, first, last, painting);
        return;
    }
    // The markers go under the line, except under a black line, which they stand on.
    const CaaJoinLook look = CaaJoinedLook(p.joinStyle);
    if (look.markers && !look.blackLine)
        DrawMarks(channel, order, marks, look.blackMarkers ? kBlack : c, first, last);
    if (look.line)
        DrawChannelLine(channel, order, look.blackLine ? kBlack : c, first, last, painting);
    if (look.markers && look.blackLine)
        DrawMarks(channel, order, marks, c, first, last);
}

void CdwGraphPane::DrawMarks(CdwChannel* channel, CdwOrder* order, const RECT& clip, COLORREF colour,
                             int first, int last) {
    CdwChannel* xc = GetXChannel();
    CDC* dc = m_dc->GetDC();
    CPen pen(PS_SOLID, 1, colour);
    const PassPen pass(dc, pen, channel->GetColour());
    const CdwScale &xs = xc->GetScale(), &ys = channel->GetScale();
    const Span xr(xs.shownMin, xs.shownMax), yr(ys.shownMin, ys.shownMax);
    const CdwPixelMap mx = m_xAxis.PixelMap(xs.shownMin, xs.shownMax);
    const CdwPixelMap my = m_leftAxis.PixelMap(ys.shownMin, ys.shownMax);
    const int index = std::clamp(m_graphPart->param.pointSize, 0, 2) + 1;
    // Past either channel's items no item has both values and so none makes a mark: a
    // channel that holds nothing yet costs nothing beside a long recording.
    last = std::min(last, std::min(channel->GetItemCount(), xc->GetItemCount()) - 1);
    int from, to;
    if (!s_denseTraces) {
        const bool recording = order->IsRecordingOrder();
        PositionsFor(order, recording, first, last, 0, from, to);
        for (int pos = from; pos < to; ++pos) {
            const int item = recording ? pos : order->ItemAtPosition(pos);
            if (item < first || item > last)
                continue;
            const double x = xc->GetValue(item), y = channel->GetValue(item);
            if (IsMissingOrNonFinite(x) || IsMissingOrNonFinite(y) || !xr.Contains(x) || !yr.Contains(y))
                continue;
            const POINT pt{mx.MapValid(x), my.MapValid(y)};
            if (pt.x < clip.left || pt.x >= clip.right || pt.y < clip.top || pt.y >= clip.bottom)
                continue;
            m_dc->DrawPointMark(pt, index);
        }
        return;
    }
    // A mark drawn again on the same pixel position changes nothing: the positions are
    // gathered first and each drawn once. So an order that holds every item (a time with
    // gaps, whose items without a time stand at its end) is walked as recorded, where the
    // blocks' extremes spare reading most items.
    const bool recording = order->HoldsEveryItem();
    PositionsFor(order, recording, first, last, 0, from, to);
    const SIZE half = m_dc->GetWidth(index);
    const bool asRuns = half.cx == half.cy && DrawsThinLinesExactly(dc);
    MarkField field(clip, asRuns ? half.cx : 0);
    constexpr int B = CdwChannel::kBlockItems;
    // Stores that hold every position's value are read where they lie, not copied a block
    // at a time.
    const double* const xKept = recording && to > from ? xc->ValuesInPlace(from, to - from) : nullptr;
    const double* const yKept = recording && to > from ? channel->ValuesInPlace(from, to - from) : nullptr;
    // Items of a block whose values are all graph values inside the ranges, their x values
    // within xSpan and their rows within lo ... hi: each run of one column goes to the field
    // whole, and a run whose rows are all marked already needs no y value, which `ys` reads
    // only when asked. False, with nothing added, when they cross too many columns for that
    // or lie near the device limits.
    auto addColumnRuns = [&](const double* xs, int n, const CdwBlockSummary& xSpan, int lo, int hi,
                             auto&& ys) {
        const int c0 = mx.MapValid(xSpan.min), c1 = mx.MapValid(xSpan.max);
        if (n <= 0 || mx.flat || !field.HasRows(lo, hi) || lo <= -kdwPixelLimit || hi >= kdwPixelLimit ||
            std::min(c0, c1) <= -kdwPixelLimit || std::max(c0, c1) >= kdwPixelLimit)
            return n == 0;
        // Inside the limits MapValid is its arithmetic alone.
        int column[CdwChannel::kBlockItems], runs[CdwChannel::kBlockItems + 1], run = 0;
        for (int i = 0; i < n; ++i)
            column[i] = static_cast<int>((xs[i] - mx.min) * mx.scale + mx.start);
        runs[run++] = 0;
        for (int i = 1; i < n && run < 8; ++i)
            if (column[i] != column[i - 1])
                runs[run++] = i;
        if (run >= 8)
            return false;
        runs[run] = n;
        const double* yv = nullptr;
        for (int r = 0; r < run; ++r) {
            const int col = column[runs[r]];
            if (!field.HasColumn(col) || field.Covers(col, lo, hi))
                continue;
            if (!yv)
                yv = ys();
            field.AddInRows(col, yv + runs[r], runs[r + 1] - runs[r], my, lo, hi);
        }
        return true;
    };
    for (int pos = from; pos < to; ++pos) {
        // In the order of recording a whole block without missing values and inside the
        // ranges makes a mark of every item, so it is read a block at a time; when its x
        // values fall on one column only its y values are mapped, and when those span at
        // most two rows it is not read at all (both extremes are items of it).
        if (recording && pos % B == 0 && pos + B <= to && pos >= first && pos + B - 1 <= last) {
            // Channels that keep no summaries are read a block at a time and summarised here,
            // which gives the same marks for far fewer calls.
            CdwBlockSummary bx, by;
            double xRoom[B], yRoom[B];
            const double* xv = xRoom;
            const double* yv = yRoom;
            auto readX = [&] {
                if (xKept)
                    xv = xKept + (pos - from);
                else
                    xc->GetValues(pos, B, xRoom);
            };
            auto readY = [&] {
                if (yKept)
                    yv = yKept + (pos - from);
                else
                    channel->GetValues(pos, B, yRoom);
            };
            const bool read = !xc->GetBlockSummary(pos / B, bx) || !channel->GetBlockSummary(pos / B, by);
            if (read) {
                readX();
                readY();
                bx = SummaryOf(xv, B);
                by = SummaryOf(yv, B);
            }
            if (bx.invalid == 0 && by.invalid == 0 && xr.Contains(bx.min) && xr.Contains(bx.max) &&
                yr.Contains(by.min) && yr.Contains(by.max)) {
                const int column = mx.MapValid(bx.min);
                if (mx.MapValid(bx.max) == column) {
                    if (field.HasColumn(column)) {
                        const int a = my.MapValid(by.min), b = my.MapValid(by.max);
                        const int lo = std::min(a, b), hi = std::max(a, b);
                        if (hi - lo <= 1) {
                            field.Add(column, a);
                            field.Add(column, b);
                        } else if (!field.Covers(column, lo, hi)) {
                            if (!read)
                                readY();
                            // Mapping is monotonic, so every value lands between the rows
                            // of the extremes; held off the device limits, none is clamped.
                            if (field.HasRows(lo, hi) && lo > -kdwPixelLimit && hi < kdwPixelLimit)
                                field.AddInRows(column, yv, B, my, lo, hi);
                            else
                                for (int i = 0; i < B; ++i)
                                    field.Add(column, my.MapValid(yv[i]));
                        }
                    }
                } else {
                    // Across columns: every item is a mark, read a block at a time. A block
                    // whose x values rise or fall steadily crosses a column or two: its
                    // runs of one column are gathered as whole blocks are, and a run whose
                    // rows are all marked already needs no y value read.
                    if (!read)
                        readX();
                    const int a = my.MapValid(by.min), b = my.MapValid(by.max);
                    if (!addColumnRuns(xv, B, bx, std::min(a, b), std::max(a, b), [&] {
                            if (!read)
                                readY();
                            return yv;
                        })) {
                        if (!read)
                            readY();
                        for (int i = 0; i < B; ++i)
                            field.Add(mx.MapValid(xv[i]), my.MapValid(yv[i]));
                    }
                }
                pos += B - 1;
                continue;
            }
            // A block with missing values (a gap in the time) or some outside the ranges:
            // its items one by one as below, but read a block at a time. When the values it
            // has all lie inside the ranges, its items with both values make a block of
            // their own, gathered as a block across columns is.
            const bool inside = bx.min <= bx.max && by.min <= by.max && xr.Contains(bx.min) &&
                                xr.Contains(bx.max) && yr.Contains(by.min) && yr.Contains(by.max);
            // Where neither mark lies between a block's extremes, a value between them is a
            // graph value and any other (a mark, a NaN) is not: one comparison with each
            // extreme tells them apart, and no item takes a branch.
            auto marksWithin = [](const CdwBlockSummary& s) {
                return s.min <= kMissingValue && kFailedValue <= s.max;
            };
            // On one column, with a graph value at every item of the channel, the marks are
            // the rows of the channel's values at the items whose x has a value: the runs
            // between the gaps of x go to the field whole, as a block without gaps does. None
            // adds anything when those rows are all marked already or the column lies off
            // the field, and then the block is not read.
            if (inside && by.invalid == 0 && !marksWithin(bx)) {
                const int column = mx.MapValid(bx.min);
                const int a = my.MapValid(by.min), b = my.MapValid(by.max);
                const int lo = std::min(a, b), hi = std::max(a, b);
                const bool onField = field.HasColumn(column);
                if (mx.MapValid(bx.max) == column &&
                    (!onField || (field.HasRows(lo, hi) && lo > -kdwPixelLimit && hi < kdwPixelLimit))) {
                    if (onField && !field.Covers(column, lo, hi)) {
                        if (!read) {
                            readX();
                            readY();
                        }
                        const auto valued = [&](int i) { return xv[i] >= bx.min && xv[i] <= bx.max; };
                        for (int i = 0; i < B;) {
                            while (i < B && !valued(i))
                                ++i;
                            const int start = i;
                            while (i < B && valued(i))
                                ++i;
                            if (i > start)
                                field.AddInRows(column, yv + start, i - start, my, lo, hi);
                        }
                    }
                    pos += B - 1;
                    continue;
                }
            }
            if (!read) {
                readX();
                readY();
            }
            double xs[B], ys[B];
            int n = 0;
            if (inside && !marksWithin(bx) && !marksWithin(by)) {
                for (int i = 0; i < B; ++i) {
                    const double x = xv[i], y = yv[i];
                    xs[n] = x;
                    ys[n] = y;
                    n += static_cast<int>((x >= bx.min) & (x <= bx.max) & (y >= by.min) & (y <= by.max));
                }
            } else {
                for (int i = 0; i < B; ++i) {
                    const double x = xv[i], y = yv[i];
                    if (IsMissingOrNonFinite(x) || IsMissingOrNonFinite(y) ||
                        (!inside && (!xr.Contains(x) || !yr.Contains(y))))
                        continue;
                    xs[n] = x;
                    ys[n] = y;
                    ++n;
                }
            }
            const int a = inside ? my.MapValid(by.min) : 0, b = inside ? my.MapValid(by.max) : 0;
            if (!inside || !addColumnRuns(xs, n, bx, std::min(a, b), std::max(a, b), [&] { return ys; }))
                for (int i = 0; i < n; ++i)
                    field.Add(mx.MapValid(xs[i]), my.MapValid(ys[i]));
            pos += B - 1;
            continue;
        }
        const int item = recording ? pos : order->ItemAtPosition(pos);
        if (item < first || item > last)
            continue;
        const double x = xc->GetValue(item), y = channel->GetValue(item);
        if (IsMissingOrNonFinite(x) || IsMissingOrNonFinite(y) || !xr.Contains(x) || !yr.Contains(y))
            continue;
        field.Add(mx.MapValid(x), my.MapValid(y));
    }
    if (asRuns)
        field.DrawXUnion(dc);
    else
        field.ForEach([&](POINT pt) { m_dc->DrawPointMark(pt, index); });
}

void CdwGraphPane::DrawDataLine(CdwChannel* channel, CdwOrder* order, COLORREF colour, int width, int first,
                                int last, const std::vector<double>* perPosition) {
    CdwChannel* xc = GetXChannel();
    CDC* dc = m_dc->GetDC();
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID, width, &brush);
    const PassPen pass(dc, pen, channel->GetColour());
    const CdwScale &xs = xc->GetScale(), &ys = channel->GetScale();
    const Span xr(xs.shownMin, xs.shownMax), yr(ys.shownMin, ys.shownMax);
    const CdwPixelMap mx = m_xAxis.PixelMap(xs.shownMin, xs.shownMax);
    const CdwPixelMap my = m_leftAxis.PixelMap(ys.shownMin, ys.shownMax);
    int from, to;
    const bool recording = order->IsRecordingOrder();
    PositionsFor(order, recording, first, last, 1, from, to);
    LineSink out(m_dc, s_denseTraces);
    if (perPosition) {
        // A line's value per order position, as many as both have.
        to = std::min<int>(to, static_cast<int>(perPosition->size()));
        WalkLine(
            out, from, to,
            [&](int pos) {
                const int item = recording ? pos : order->ItemAtPosition(pos);
                return WalkPoint{item, xc->GetValue(item), (*perPosition)[static_cast<std::size_t>(pos)]};
            },
            NoSkip, mx, my, xr, yr, first, last);
        return;
    }
    // A recorded time with gaps holds its items without a time at its end, where each only
    // lifts the pen, as the end of the walk does: the whole line is the walk in the order of
    // recording that passes over those items as if they were not there.
    const bool gapsLast = !recording && s_denseTraces && first <= 0 && last >= order->GetSize() - 1 &&
                          order->IsRecordingOrderWithGapsLast();
    // Walked as recorded, stores that hold every position's value are read where they lie.
    const bool asRecorded = (recording || gapsLast) && s_denseTraces && to > from;
    const double* const xKept = asRecorded ? xc->ValuesInPlace(from, to - from) : nullptr;
    const double* const yKept = asRecorded ? channel->ValuesInPlace(from, to - from) : nullptr;
    auto source = [&](int pos) {
        const int item = recording || gapsLast ? pos : order->ItemAtPosition(pos);
        const double x = xKept ? xKept[pos - from] : xc->GetValue(item);
        if (gapsLast && (IsMissing(x) || std::isnan(x)))
            return WalkPoint{kNoPoint, x, x};
        return WalkPoint{item, x, yKept ? yKept[pos - from] : channel->GetValue(item)};
    };
    if ((!recording && !gapsLast) || !s_denseTraces) {
        WalkLine(out, from, to, source, NoSkip, mx, my, xr, yr, first, last);
        return;
    }
    // In the order of recording a whole block of items whose x values all fall on the
    // column the pen stands on needs only its first and last point and its extremes: with
    // the pen down every one of its segments is drawn, and its last point is covered by the
    // segment or dot that follows (its item lies in the requested range).
    constexpr int B = CdwChannel::kBlockItems;
    auto skip = [&](int pos, POINT& prev, int& prevItem) -> int {
        if (pos % B != 0 || pos + B > to || pos < first || pos + B - 1 > last)
            return 0;
        CdwBlockSummary bx, by;
        if (!xc->GetBlockSummary(pos / B, bx) || !channel->GetBlockSummary(pos / B, by) || bx.invalid ||
            by.invalid)
            return 0;
        const int column = mx.MapValid(bx.min);
        if (column != prev.x || mx.MapValid(bx.max) != column)
            return 0;
        const int yFirst = my.MapValid(channel->GetValue(pos));
        const double lastValue = channel->GetValue(pos + B - 1);
        const int yLast = my.MapValid(lastValue);
        out.LineTo(column, yFirst);
        out.LineTo(column, my.MapValid(by.min));
        out.LineTo(column, my.MapValid(by.max));
        out.LineTo(column, yLast);
        prev = POINT{column, yLast};
        prevItem = pos + B - 1;
        return B;
    };
    WalkLine(out, from, to, source, skip, mx, my, xr, yr, first, last);
}

void CdwGraphPane::DrawChannelLine(CdwChannel* channel, CdwOrder* order, COLORREF lineColour, int first,
                                   int last, bool painting) {
    const CdwGraphParam& p = m_graphPart->param;
    const int t = std::clamp(p.pointSize, 0, 2);
    const int width = m_dc->GetLineWidthMax(t + 1);
    CdwChannel* xc = GetXChannel();
    CdwLine* line = painting && m_graphPart->IsItemMode() ? nullptr : PaneLine(channel);
    const int kind = line && line->Prepare(xc, p.lineFollow) ? line->GetKind() : 0;
    if (kind != 4 && p.joinPoints)
        DrawDataLine(channel, order, lineColour, width, first, last, nullptr);
    if (kind == 1 || kind == 2) {
        CdwLine* xLine = xc->GetLine(0);
        if (!xLine)
            return;
        const std::vector<double>& xs = xLine->GetSamples();
        const std::vector<double>& ys = line->GetSamples();
        const int n = static_cast<int>(std::min(xs.size(), ys.size()));
        CDC* dc = m_dc->GetDC();
        LOGBRUSH brush{BS_SOLID, channel->GetColour(), 0};
        CPen pen(PS_GEOMETRIC | PS_SOLID, m_dc->GetLineWidthMax(1), &brush);
        const PassPen pass(dc, pen, channel->GetColour());
        const CdwScale &xsc = xc->GetScale(), &ysc = channel->GetScale();
        LineSink out(m_dc, s_denseTraces);
        WalkLine(
            out, 0, n,
            [&](int i) {
                return WalkPoint{i, xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)]};
            },
            NoSkip, m_xAxis.PixelMap(xsc.shownMin, xsc.shownMax),
            m_leftAxis.PixelMap(ysc.shownMin, ysc.shownMax), Span(xsc.shownMin, xsc.shownMax),
            Span(ysc.shownMin, ysc.shownMax), 0, kdwAllItems);
    } else if (kind == 3) {
        DrawDataLine(channel, order, channel->GetColour(), m_dc->GetLineWidthMax(1), first, last,
                     &line->GetSamples());
    } else if (kind == 4 && p.joinPoints) {
        // The data points and the line's samples merged in ascending x into one polyline.
        CdwLine* xLine = xc->GetLine(0);
        const std::vector<double> empty;
        const std::vector<double>& sx = xLine ? xLine->GetSamples() : empty;
        const std::vector<double>& sy = line->GetSamples();
        const std::size_t ns = std::min(sx.size(), sy.size());
        const CdwScale &xsc = xc->GetScale(), &ysc = channel->GetScale();
        const Span xr(xsc.shownMin, xsc.shownMax);
        const CdwPixelMap mx = m_xAxis.PixelMap(xsc.shownMin, xsc.shownMax);
        const CdwPixelMap my = m_leftAxis.PixelMap(ysc.shownMin, ysc.shownMax);
        std::vector<POINT> pts;
        std::size_t s = 0;
        auto take = [&](double x, double y) {
            if (IsMissingOrNonFinite(y) || IsMissingOrNonFinite(x) || !xr.Contains(x))
                return;
            pts.push_back(POINT{mx.MapValid(x), my.MapValid(y)});
        };
        for (int pos = 0; pos < order->GetSize(); ++pos) {
            const int item = order->ItemAtPosition(pos);
            const double x = xc->GetValue(item);
            while (s < ns && !(x < sx[s]))
                take(sx[s], sy[s]), ++s;
            take(x, channel->GetValue(item));
        }
        while (s < ns)
            take(sx[s], sy[s]), ++s;
        if (pts.empty())
            return;
        CDC* dc = m_dc->GetDC();
        LOGBRUSH brush{BS_SOLID, lineColour, 0};
        CPen pen(PS_GEOMETRIC | PS_SOLID, width, &brush);
        const PassPen pass(dc, pen, channel->GetColour());
        if (pts.size() >= 2)
            dc->Polyline(pts.data(), static_cast<int>(pts.size()));
        m_dc->FillDot(pts.front(), m_dc->GetWidth(0));
        m_dc->FillDot(pts.back(), m_dc->GetWidth(0));
    }
}
