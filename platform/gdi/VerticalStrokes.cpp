#include "platform/gdi/VerticalStrokes.h"

#include <QImage>

#include <array>
#include <cmath>
#include <memory>

namespace {

// Wider pens stay with the painter: they are rare, and their shapes take longer to read.
constexpr int kWidestSplit = 16;
// Rows and columns read around a segment beyond the pen's half width, so that a stroke
// reaching further than expected shows on the scratch's border and is refused.
constexpr int kPad = 3;
// The painter strokes some sixty rows of a segment in the time it takes to begin one: a
// shorter segment costs less whole than as two pieces.
constexpr int kShortestWorthSplitting = 64;

using Rects = std::vector<QRect>;

// One pen width's long vertical strokes, read from the painter: the straight middle's
// columns, and how far from the ends its rows start. A long segment is drawn as two short
// segments at its ends, stroked by the painter (where it rounds a cap differently from one
// place to another), and the rectangle of its middle rows between them.
class PenShape {
public:
    explicit PenShape(int width)
        : m_width(width), m_reach(width + kPad), m_longest(4 * width + 16), m_middle(m_longest / 2) {
        m_usable = Read();
        m_scratch = QImage();
    }
    bool Usable() const { return m_usable; }

    // Splits `line` when it is a long vertical segment between pixel centres whose pixels
    // all lie within `surface`: its end pieces go to `pieces`, its middle to `rects`.
    bool Split(const QLineF& line, QSize surface, std::vector<QLineF>& pieces, Rects& rects) const {
        if (line.x1() != line.x2())
            return false;
        int x, y1, y2;
        if (!PixelCentre(line.x1(), x) || !PixelCentre(line.y1(), y1) || !PixelCentre(line.y2(), y2))
            return false;
        const int top = std::min(y1, y2), bottom = std::max(y1, y2);
        if (bottom - top < m_shortest || x - m_reach < 0 || x + m_reach >= surface.width() ||
            top - m_reach < 0 || bottom + m_reach >= surface.height())
            return false;
        const int step = y2 > y1 ? m_piece : -m_piece;
        pieces.emplace_back(line.p1(), QPointF(line.x1(), line.y1() + step));
        pieces.emplace_back(QPointF(line.x2(), line.y2() - step), line.p2());
        rects.emplace_back(QPoint(x + m_left, top + m_piece), QPoint(x + m_right, bottom - m_piece));
        return true;
    }

private:
    // The pixel whose centre `v` is: painter coordinates of integer device points.
    static bool PixelCentre(double v, int& pixel) {
        if (!(std::abs(v) < 1e6))
            return false;
        const double f = std::floor(v);
        pixel = static_cast<int>(f);
        return v - f == 0.5;
    }

    bool Read() {
        m_scratch = QImage(2 * m_reach + 1, 2 * kShortestWorthSplitting + 4 * m_longest + 2 * m_reach + 1,
                           QImage::Format_RGB32);
        if (m_scratch.isNull())
            return false;
        // The middle of the longest stroke, the same both ways.
        int first = 0, last = 0;
        for (bool down : {false, true}) {
            Rects drawn;
            if (!Render({{0, m_longest, down}}, drawn))
                return false;
            const QRect* middle = nullptr;
            for (const QRect& r : drawn)
                if (r.top() < m_middle && r.bottom() > m_middle)
                    middle = &r;
            if (!middle)
                return false;
            if (down) {
                if (middle->left() != m_left || middle->right() != m_right)
                    return false;
            } else {
                m_left = middle->left();
                m_right = middle->right();
            }
            first = std::max(first, middle->top());
            last = std::max(last, m_longest - middle->bottom());
        }
        // The end pieces reach into the middle rows, and their own inner ends keep well
        // inside them.
        m_piece = std::max({first, last, 1});
        m_shortest = std::max(2 * m_piece + m_width + 4, kShortestWorthSplitting);
        // Pieces and middle must make what the painter draws of the whole segment.
        for (int length : {m_shortest, m_shortest + 1, m_shortest + 5, m_shortest + 3 * m_longest})
            for (bool down : {false, true}) {
                Rects whole, split;
                if (!Render({{0, length, down}}, whole) ||
                    !Render({{0, m_piece, down}, {length - m_piece, length, down}}, split,
                            QRect(QPoint(m_left, m_piece), QPoint(m_right, length - m_piece))) ||
                    whole != split)
                    return false;
            }
        return true;
    }

    struct Segment {
        int from, to; // rows below the top
        bool down;
    };
    // What the painter draws of `segments` and `fill` (rows relative to the top), as
    // rectangles of rows of one span; false when a row has a gap or the stroke reaches the
    // scratch's border.
    bool Render(std::initializer_list<Segment> segments, Rects& out, QRect fill = QRect()) {
        out.clear();
        m_scratch.fill(Qt::white);
        {
            QPainter p(&m_scratch);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(Qt::black, m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const double x = m_reach + 0.5, top = m_reach + 0.5;
            for (const Segment& s : segments) {
                const QLineF line =
                    s.down ? QLineF(x, top + s.from, x, top + s.to) : QLineF(x, top + s.to, x, top + s.from);
                p.drawLines(&line, 1);
            }
            if (!fill.isNull())
                p.fillRect(fill.translated(m_reach, m_reach), Qt::black);
        }
        const int w = m_scratch.width(), h = m_scratch.height();
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(m_scratch.constScanLine(y));
            int first = -1, last = -1;
            for (int x = 0; x < w; ++x) {
                if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu)
                    continue;
                if (last >= 0 && last != x - 1)
                    return false;
                if (first < 0)
                    first = x;
                last = x;
            }
            if (first < 0)
                continue;
            if (first == 0 || last == w - 1 || y == 0 || y == h - 1)
                return false;
            const QRect r(first - m_reach, y - m_reach, last - first + 1, 1);
            if (!out.empty() && out.back().bottom() + 1 == r.top() && out.back().left() == r.left() &&
                out.back().right() == r.right())
                out.back().setBottom(r.bottom());
            else
                out.push_back(r);
        }
        return true;
    }

    int m_width, m_reach, m_longest, m_middle;
    bool m_usable = false;
    QImage m_scratch;
    int m_left = 0, m_right = 0; // the middle rows' columns, from the segment's
    int m_piece = 1;             // rows of an end piece
    int m_shortest = 0;          // rows of the shortest segment split
};

const PenShape* ShapeOf(int width) {
    // Read once per width and thread: painting on images may happen on any thread.
    thread_local std::array<std::unique_ptr<PenShape>, kWidestSplit + 1> shapes;
    auto& s = shapes[static_cast<std::size_t>(width)];
    if (!s)
        s = std::make_unique<PenShape>(width);
    return s->Usable() ? s.get() : nullptr;
}

} // namespace

void DrawVerticalStrokes(QPainter& painter, QSize surface, const QPen& pen, std::vector<QLineF>& lines) {
    const int width = pen.width();
    if (width < 2 || width > kWidestSplit || pen.widthF() != width || pen.isCosmetic() ||
        pen.style() != Qt::SolidLine || pen.capStyle() != Qt::RoundCap || pen.joinStyle() != Qt::RoundJoin ||
        pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
        return;
    const PenShape* shape = ShapeOf(width);
    if (!shape)
        return;
    Rects rects;
    std::vector<QLineF> kept;
    kept.reserve(lines.size() + lines.size() / 2);
    for (const QLineF& line : lines)
        if (!shape->Split(line, surface, kept, rects))
            kept.push_back(line);
    lines.swap(kept);
    const QColor colour = pen.color();
    for (const QRect& r : rects)
        painter.fillRect(r, colour);
}
