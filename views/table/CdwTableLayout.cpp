/*
 * Computes where the headers, columns and rows of the table lie and turns points back into cells,
 * without drawing anything. Metrics, widths and the row count go in first; Arrange then fixes the
 * origin and rectangles for a mode, Paginate divides that arrangement into pages, and ArrangeCells
 * narrows it to the cells PageCells gives for one page. Lookups in both directions rest on running
 * column widths and on the first column and row, so a change to these needs a new arrangement
 * before the rectangles agree again. Column 0 is the row header and stays out of the running
 * widths.
 */
#include "views/table/CdwTableLayout.h"

#include <algorithm>

namespace {

// Pins a 64-bit extent to the limit on either side, because a plain cast of a very tall table's
// height could wrap to a negative coordinate.
int ToInt(std::int64_t v) {
    return static_cast<int>(std::clamp(v, -CdwTableLayout::kMaxExtent, CdwTableLayout::kMaxExtent));
}

// Right and bottom are exclusive, so a point on the edge between two adjoining areas falls in just
// one of them.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// Digits 8 wide and 16 high with text 16 high give gaps of 2, an inset of 4, rows of 16 + 2 * 2 =
// 20 and a header of 40. The minimum gaps keep the row height above zero even for empty metrics.
void CdwTableLayout::SetMetrics(const CdwTableFontMetrics& metrics) {
    m_metrics = metrics;
    m_hGap = std::max(metrics.digitWidth / 4, 2);
    m_vGap = std::max(metrics.digitHeight / 8, 2);
    m_inset = std::max(metrics.digitWidth / 2, m_hGap);
    m_rowHeight = std::max(metrics.textHeight, 0) + 2 * m_vGap;
    m_headerHeight = 2 * m_rowHeight;
}

void CdwTableLayout::SetColumnWidths(const std::vector<int>& widths) {
    m_widths = widths;
    for (int& w : m_widths)
        w = std::clamp(w, 0, kMaxColumnWidth);
    RebuildCumulative();
    // A shorter list can leave the first column beyond the end, so the scroll position is clamped
    // again.
    SetFirst(m_firstColumn, m_firstRow);
}

// The column count does not change here, so the scroll position still holds; the rectangles keep
// their old extent until the next arrangement.
void CdwTableLayout::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount())
        return;
    m_widths[static_cast<std::size_t>(column)] = std::clamp(width, 0, kMaxColumnWidth);
    RebuildCumulative();
}

void CdwTableLayout::SetRowCount(int rows) {
    m_rows = std::max(rows, 0);
    SetFirst(m_firstColumn, m_firstRow);
}

void CdwTableLayout::SetFirst(int column, int row) {
    ClampScroll(column, row);
    m_firstColumn = column;
    m_firstRow = row;
}

// Entry c is the right end of column c measured from the unscrolled body's left edge. Widths 30,
// 50, 40, 60 give 0, 50, 90, 150: the 30 of column 0 is left out.
void CdwTableLayout::RebuildCumulative() {
    m_cumulative.assign(std::max<std::size_t>(m_widths.size(), 1), 0);
    for (std::size_t c = 1; c < m_widths.size(); ++c)
        m_cumulative[c] = m_cumulative[c - 1] + m_widths[c];
}

std::int64_t CdwTableLayout::Cumulative(int column) const {
    if (column <= 0 || m_cumulative.empty())
        return 0;
    const int last = static_cast<int>(m_widths.size()) - 1;
    return m_cumulative[static_cast<std::size_t>(std::min(column, std::max(last, 0)))];
}

int CdwTableLayout::ColumnWidth(int column) const {
    if (column < 0 || column >= GetColumnCount())
        return 0;
    return m_widths[static_cast<std::size_t>(column)];
}

// Takes in `from` but not `to`. With the widths 30, 50, 40, 60, the range 2 to 4 gives 150 - 50 =
// 100.
std::int64_t CdwTableLayout::WidthOfColumns(int from, int to) const {
    from = std::max(from, 1);
    to = std::min(to, GetColumnCount());
    if (to <= from)
        return 0;
    return Cumulative(to - 1) - Cumulative(from - 1);
}

void CdwTableLayout::Arrange(int mode, const RECT& area) {
    m_mode = mode;
    m_area = area;
    const bool screen = mode == kScreen;
    m_tableLeft = area.left + (screen ? 0 : m_hGap);
    m_tableTop = area.top + (screen ? 0 : m_vGap);
    m_bodyLeft = m_tableLeft + ColumnWidth(0) + m_hGap;
    m_bodyTop = m_tableTop + m_headerHeight + m_vGap;
    const int count = GetColumnCount();
    // On screen the body begins at the scroll position; in the other modes it spans every body
    // column and row.
    m_bodyWidth = ToInt(screen ? WidthOfColumns(m_firstColumn, count) : WidthOfColumns(1, count));
    const std::int64_t rows = screen ? std::max(m_rows - m_firstRow, 0) : m_rows;
    m_bodyHeight = ToInt(rows * m_rowHeight);
    ArrangeRects();
    m_printedRows = m_rows;
    m_valid = true;
}

// Makes the page's first cell the scroll origin, so that ColumnX and RowY place it at the body's
// top left corner. The corner itself comes from an earlier Arrange, and the previous scroll
// position is overwritten.
void CdwTableLayout::ArrangeCells(const CdwTablePageCells& cells) {
    m_firstColumn = std::max(cells.firstColumn, 1);
    m_firstRow = std::max(cells.firstRow, 0);
    m_bodyWidth = ToInt(WidthOfColumns(cells.firstColumn, cells.lastColumn + 1));
    m_bodyHeight = ToInt(std::int64_t(std::max(cells.lastRow - cells.firstRow + 1, 0)) * m_rowHeight);
    ArrangeRects();
}

// The extra 1 takes in the closing edge. CellRect adds it too, so neighbouring cells overlap by
// one pixel.
void CdwTableLayout::ArrangeRects() {
    const int bodyRight = ToInt(std::int64_t(m_bodyLeft) + m_bodyWidth + 1);
    const int bodyBottom = ToInt(std::int64_t(m_bodyTop) + m_bodyHeight + 1);
    m_corner = RECT{m_tableLeft, m_tableTop, m_bodyLeft, m_bodyTop};
    m_columnHeaders = RECT{m_bodyLeft, m_tableTop, bodyRight, m_bodyTop};
    m_rowHeader = RECT{m_tableLeft, m_bodyTop, m_bodyLeft, bodyBottom};
    m_body = RECT{m_bodyLeft, m_bodyTop, bodyRight, bodyBottom};
    m_whole = RECT{m_area.left, m_area.top, bodyRight, bodyBottom};
}

void CdwTableLayout::Paginate(int printedRows) {
    m_printedRows = std::clamp(printedRows, 0, m_rows);
    const int count = GetColumnCount();
    const std::int64_t printedHeight = std::int64_t(m_printedRows) * m_rowHeight;
    m_bandStarts.clear();
    if (m_mode == kPicture) {
        m_pageWidth = m_bodyWidth;
        m_pageHeight = ToInt(printedHeight);
        if (count > 1)
            m_bandStarts.push_back(1);
        m_rowsPerPage = std::max(m_printedRows, 1);
        m_pagesAcross = 1;
        m_pagesDown = 1;
        m_fullExtent =
            RECT{m_area.left, m_area.top, ToInt(std::int64_t(m_bodyLeft) + m_hGap + m_bodyWidth + 1),
                 ToInt(m_bodyTop + m_vGap + printedHeight + 1)};
        return;
    }
    // m_bodyLeft and m_bodyTop already lie past the headers, so this is the room left for body
    // cells on a page that also carries both headers.
    m_pageWidth = m_area.right - m_hGap - m_bodyLeft;
    m_pageHeight = m_area.bottom - m_vGap - m_bodyTop;
    // Each band takes the columns that fit the page's width, but at least one: a column
    // wider than the page still gets printed, cut at the page's edge.
    for (int c = 1; c < count;) {
        // A page width of 100 and body columns of 50, 40 and 60 give bands starting at columns 1
        // and 3.
        m_bandStarts.push_back(c);
        std::int64_t used = ColumnWidth(c);
        ++c;
        while (c < count && used + ColumnWidth(c) <= m_pageWidth) {
            used += ColumnWidth(c);
            ++c;
        }
    }
    m_pagesAcross = std::max(static_cast<int>(m_bandStarts.size()), 1);
    m_rowsPerPage = m_rowHeight > 0 ? std::max(m_pageHeight / m_rowHeight, 1) : 1;
    // Rounds up: 45 rows at 20 a page give 44 / 20 + 1 = 3. A table without rows still gets one
    // page.
    m_pagesDown = std::max((m_printedRows - 1) / m_rowsPerPage + 1, 1);
    m_fullExtent = RECT{m_area.left, m_area.top, ToInt(m_bodyLeft + WidthOfColumns(1, count) + 1),
                        ToInt(m_bodyTop + printedHeight + 1)};
}

CdwTablePageCells CdwTableLayout::PageCells(int index) const {
    CdwTablePageCells cells;
    const int count = GetColumnCount();
    // A negative index stands for all printed cells at once.
    if (index < 0) {
        cells.firstColumn = 1;
        cells.lastColumn = count - 1;
        cells.firstRow = 0;
        cells.lastRow = m_printedRows - 1;
        return cells;
    }
    if (index >= GetPageCount())
        return cells;
    // With two bands, 20 rows a page and 45 printed rows, index 5 is band 1 and page row 2, so it
    // shows rows 40 to 44.
    const int across = index % m_pagesAcross;
    const int down = index / m_pagesAcross;
    if (across < static_cast<int>(m_bandStarts.size())) {
        cells.firstColumn = m_bandStarts[static_cast<std::size_t>(across)];
        cells.lastColumn = across + 1 < static_cast<int>(m_bandStarts.size())
                               ? m_bandStarts[static_cast<std::size_t>(across) + 1] - 1
                               : count - 1;
    }
    const std::int64_t first = std::int64_t(down) * m_rowsPerPage;
    cells.firstRow = ToInt(first);
    cells.lastRow = ToInt(std::min<std::int64_t>(first + m_rowsPerPage, m_printedRows) - 1);
    return cells;
}

// --- cells and points ------------------------------------------------------------------------

int CdwTableLayout::ColumnAtX(int x) const {
    // Converts x to a distance in the unscrolled body. When the table is scrolled, a point over
    // the row header therefore yields a column hidden to the left, not 0; HitTest and VisibleCells
    // correct for that.
    const std::int64_t at = Cumulative(m_firstColumn - 1) + x - m_bodyLeft;
    if (at < 0)
        return 0;
    const int count = GetColumnCount();
    if (count <= 1)
        return count;
    // The first body column whose right end lies beyond the point.
    const auto begin = m_cumulative.begin() + 1;
    const auto end = m_cumulative.begin() + count;
    // A point exactly on a boundary goes to the right-hand column, and columns of zero width are
    // passed over. Beyond the last column the answer is the column count.
    const auto found = std::upper_bound(begin, end, at);
    return found == end ? count : static_cast<int>(found - m_cumulative.begin());
}

int CdwTableLayout::ColumnX(int column) const {
    if (column <= 0)
        return m_tableLeft;
    return ToInt(m_bodyLeft + Cumulative(column - 1) - Cumulative(m_firstColumn - 1));
}

int CdwTableLayout::RowAtY(int y) const {
    if (m_rowHeight <= 0)
        return 0;
    // The result is not held to the existing rows; callers limit it at both ends.
    return ToInt((std::int64_t(m_firstRow) * m_rowHeight + y - m_bodyTop) / m_rowHeight);
}

int CdwTableLayout::RowY(int row) const {
    return ToInt(m_bodyTop + (std::int64_t(row) - m_firstRow) * m_rowHeight);
}

RECT CdwTableLayout::CellRect(int column, int row) const {
    const int left = ColumnX(column);
    const int top = RowY(row);
    return RECT{left, top, ToInt(std::int64_t(left) + ColumnWidth(column) + 1),
                ToInt(std::int64_t(top) + m_rowHeight + 1)};
}

RECT CdwTableLayout::ColumnRect(int column) const {
    if (column <= 0)
        return RECT{m_tableLeft, m_tableTop, m_bodyLeft, m_body.bottom};
    const int left = ColumnX(column);
    return RECT{left, m_tableTop, ToInt(std::int64_t(left) + ColumnWidth(column) + 1), m_body.bottom};
}

RECT CdwTableLayout::RowRect(int row) const {
    const int top = RowY(row);
    return RECT{m_tableLeft, top, m_body.right, ToInt(std::int64_t(top) + m_rowHeight + 1)};
}

CdwTablePageCells CdwTableLayout::VisibleCells(const RECT& clip) const {
    CdwTablePageCells cells;
    // The lower limits drop cells scrolled out of view. A last index below its first means there
    // is nothing to show, as in a table without rows, where lastRow is -1.
    cells.firstColumn = std::max(ColumnAtX(clip.left), m_firstColumn);
    cells.lastColumn = std::min(ColumnAtX(clip.right), GetColumnCount() - 1);
    cells.firstRow = std::max(RowAtY(clip.top), m_firstRow);
    cells.lastRow = std::min(RowAtY(clip.bottom), m_rows - 1);
    return cells;
}

CdwTableHit CdwTableLayout::HitTest(POINT point) const {
    CdwTableHit hit;
    if (!m_valid)
        return hit;
    if (Contains(m_corner, point)) {
        hit.area = 1;
        hit.column = 0;
        hit.row = m_firstRow;
    } else if (Contains(m_columnHeaders, point)) {
        hit.area = 2;
        hit.column = ColumnAtX(point.x);
        hit.row = m_firstRow;
    } else if (Contains(m_rowHeader, point)) {
        hit.area = 3;
        hit.column = 0;
        hit.row = RowAtY(point.y);
    } else if (Contains(m_body, point)) {
        hit.area = 4;
        hit.column = ColumnAtX(point.x);
        hit.row = RowAtY(point.y);
    } else {
        hit.area = 0;
        hit.column = std::max(ColumnAtX(point.x), m_firstColumn);
        hit.row = RowAtY(point.y);
    }
    hit.column = std::clamp(hit.column, 0, std::max(GetColumnCount() - 1, 0));
    // The outer max comes last, so an empty table answers m_firstRow instead of -1.
    hit.row = std::max(std::min(hit.row, m_rows - 1), m_firstRow);
    return hit;
}

int CdwTableLayout::WholeRowsInArea() const {
    if (m_rowHeight <= 0)
        return 1;
    return std::max((m_area.bottom - m_bodyTop) / m_rowHeight, 1);
}

// Rule 0 puts the row on top, rule 1 in the middle, rule 2 on the last whole row; rule 3
// moves only as far as needed to keep one row of margin above and below it.
CdwTableScroll CdwTableLayout::FirstRowToShow(int top, int row, int rule) const {
    const int v = WholeRowsInArea();
    // The smallest top row that still shows `row` whole. With 10 whole rows and row 25 it is 16,
    // and rules 0, 1 and 2 give tops 25, 20 and 16.
    const int d = row - v + 1;
    CdwTableScroll answer;
    switch (rule) {
    case 1:
        answer.visible = d <= top && top <= row;
        answer.top = row - v / 2;
        break;
    case 2:
        answer.visible = d <= top && top <= row;
        answer.top = d;
        break;
    case 3:
        answer.visible = d < top && top < row;
        // In the same case a top of 5 moves to 17, leaving row 26 below, and a top of 30 moves to
        // 24, leaving row 24 above.
        answer.top = top < row ? d + 1 : row - 1;
        break;
    default:
        answer.visible = d <= top && top <= row;
        answer.top = row;
        break;
    }
    answer.top = std::max(std::min(answer.top, m_rows - 1), 0);
    return answer;
}

void CdwTableLayout::ClampScroll(int& column, int& row) const {
    if (column > GetColumnCount() - 1)
        column = GetColumnCount() - 1;
    // The lower limit is applied after the upper one, so a table without body columns still gets
    // first column 1, and one without rows gets row 0.
    if (column < 1)
        column = 1;
    if (row > m_rows - 1)
        row = m_rows - 1;
    if (row < 0)
        row = 0;
}
