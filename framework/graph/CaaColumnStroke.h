// Line segments that stay on one pixel column, held back and drawn as at most three
// vertical strokes covering the same pixels, so that a million items across a thousand
// columns cost a few thousand lines. The graph library's plotter and the data windows'
// traces draw their dense lines through it.
//
// Item by item, the segments of a column cover every pixel between the lowest and highest
// point except, possibly, the last point itself: GDI leaves out the end pixel of a segment,
// and the last point stays uncovered exactly when it is a new extreme (or repeats an
// uncovered last point). The strokes are ordered to leave the same pixel out.
#pragma once

class CaaColumnStroke {
public:
    // A column is held from the point a line reached on it.
    void Open(int x, int y) {
        m_open = true;
        m_column = x;
        m_first = m_lo = m_hi = m_last = y;
        m_lastUncovered = true;
    }
    bool Holds(int x) const { return m_open && x == m_column; }
    // The next segment end on the held column.
    void Add(int y) {
        if (y > m_hi) {
            m_hi = y;
            m_lastUncovered = true;
        } else if (y < m_lo) {
            m_lo = y;
            m_lastUncovered = true;
        } else if (y != m_last) {
            m_lastUncovered = false;
        }
        m_last = y;
    }
    // Lets the column go: `to(x, y)` receives the ends of the strokes that replace its
    // segments, drawn on from the point the column was opened at.
    template <class To>
    void Close(To&& to) {
        if (!m_open)
            return;
        m_open = false;
        if (m_lo == m_hi)
            return;
        int at = m_first;
        auto stroke = [&](int y) {
            if (y != at) {
                to(m_column, y);
                at = y;
            }
        };
        if (m_lastUncovered) {
            stroke(m_last == m_hi ? m_lo : m_hi);
            stroke(m_last);
        } else if (m_last == m_hi) {
            stroke(m_hi);
            stroke(m_lo);
            stroke(m_hi);
        } else if (m_last == m_lo) {
            stroke(m_lo);
            stroke(m_hi);
            stroke(m_lo);
        } else {
            stroke(m_lo);
            stroke(m_hi);
            stroke(m_last);
        }
    }

private:
    bool m_open = false;
    int m_column = 0, m_first = 0, m_lo = 0, m_hi = 0, m_last = 0;
    bool m_lastUncovered = true;
};
