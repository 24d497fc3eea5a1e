// The Table window's geometry as plain numbers: gaps, row and header heights, the five
// rectangles, conversions between device points and cells, the hit areas, the scroll rule
// and the pages of a printout. Nothing here draws or reads the document: the drawing object
// fills in the font's metrics, the column widths and the row count, and asks.
#pragma once

#include "platform/base/WinDef.h"

#include <cstdint>
#include <vector>

// What the layout needs of the table font, in device units.
struct CdwTableFontMetrics {
    int textHeight = 0;
    int averageCharWidth = 0;
    int digitHeight = 0;
    int digitWidth = 0;
};

// A point's place in the table: 0 outside, 1 corner, 2 column header, 3 row header, 4 body;
// the row's item is the drawing object's answer (-1 for none).
struct CdwTableHit {
    int area = 0;
    int column = -1;
    int row = -1;
    int item = -1;
};

// The answer of the scroll rule: whether the row was in sight, and the top row that brings
// it there.
struct CdwTableScroll {
    bool visible = false;
    int top = 0;
};

// The cells of one printed page (or of the whole table): columns first..last and rows
// first..last, both inclusive; an empty range has last below first.
struct CdwTablePageCells {
    int firstColumn = 1;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = -1;
};

class CdwTableLayout {
public:
    enum Mode { kScreen = 0, kPrint = 1, kPicture = 2 };
    // Wider than this no column is taken, whatever a file says.
    static constexpr int kMaxColumnWidth = 32767;
    // Far beyond any screen or page, and far from overflowing on the way there.
    static constexpr std::int64_t kMaxExtent = std::int64_t(1) << 30;

    // --- inputs ------------------------------------------------------------------------
    // Gaps, inset, row and header heights from the font.
    void SetMetrics(const CdwTableFontMetrics& metrics);
    // Column 0 is the row header; widths are kept within 0 .. kMaxColumnWidth.
    void SetColumnWidths(const std::vector<int>& widths);
    void SetColumnWidth(int column, int width);
    void SetRowCount(int rows);
    // The first visible body column and row, kept inside the table (see ClampScroll).
    void SetFirst(int column, int row);
    // Places the table in the area for the mode and works out the five rectangles; in print
    // and picture modes every body column counts, on screen those from the first visible.
    void Arrange(int mode, const RECT& area);
    // Print and picture: the pages of `printedRows` rows (trailing empty rows left out).
    void Paginate(int printedRows);
    // One page (or the whole table): its first column at the body's left, its first row at
    // the body's top, the rectangles around its cells only.
    void ArrangeCells(const CdwTablePageCells& cells);

    // --- metrics -----------------------------------------------------------------------
    int GetMode() const { return m_mode; }
    const RECT& GetArea() const { return m_area; }
    int GetHorizontalGap() const { return m_hGap; }
    int GetVerticalGap() const { return m_vGap; }
    int GetInset() const { return m_inset; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetHeaderHeight() const { return m_headerHeight; }
    int GetTableLeft() const { return m_tableLeft; }
    int GetTableTop() const { return m_tableTop; }
    int GetRowHeaderWidth() const { return ColumnWidth(0); }
    int GetBodyLeft() const { return m_bodyLeft; }
    int GetBodyTop() const { return m_bodyTop; }
    int GetBodyWidth() const { return m_bodyWidth; }
    int GetBodyHeight() const { return m_bodyHeight; }
    const RECT& GetCornerRect() const { return m_corner; }
    const RECT& GetColumnHeaderRect() const { return m_columnHeaders; }
    const RECT& GetRowHeaderRect() const { return m_rowHeader; }
    const RECT& GetBodyRect() const { return m_body; }
    const RECT& GetWholeRect() const { return m_whole; }

    int GetColumnCount() const { return static_cast<int>(m_widths.size()); }
    int GetRowCount() const { return m_rows; }
    int GetFirstColumn() const { return m_firstColumn; }
    int GetFirstRow() const { return m_firstRow; }
    int ColumnWidth(int column) const;
    // Sum of the widths of body columns from..to-1.
    std::int64_t WidthOfColumns(int from, int to) const;

    // --- cells and points --------------------------------------------------------------
    // The body column under x (the column count beyond the last, 0 left of column 1).
    int ColumnAtX(int x) const;
    int ColumnX(int column) const;
    int RowAtY(int y) const;
    int RowY(int row) const;
    RECT CellRect(int column, int row) const;
    // Column 0: the row-header strip; another column: its strip; both over the table's
    // height.
    RECT ColumnRect(int column) const;
    // From the table's left to the right end of the last column.
    RECT RowRect(int row) const;
    // The columns and rows a clip box shows, within the first visible ones and the counts.
    CdwTablePageCells VisibleCells(const RECT& clip) const;
    CdwTableHit HitTest(POINT point) const;
    // Rules 0 to 3 (see the .cpp); rule 3 keeps a row of margin on both sides.
    CdwTableScroll FirstRowToShow(int top, int row, int rule) const;
    // Whole rows that fit between the body's top and the area's bottom, at least one.
    int WholeRowsInArea() const;
    // A first column within 1 .. count - 1 and a first row within 0 .. rows - 1.
    void ClampScroll(int& column, int& row) const;

    // --- pages (print and picture) -----------------------------------------------------
    int GetPrintedRows() const { return m_printedRows; }
    int GetPageWidth() const { return m_pageWidth; }
    int GetPageHeight() const { return m_pageHeight; }
    int GetRowsPerPage() const { return m_rowsPerPage; }
    int GetPagesAcross() const { return m_pagesAcross; }
    int GetPagesDown() const { return m_pagesDown; }
    int GetPageCount() const { return m_pagesAcross * m_pagesDown; }
    const RECT& GetFullExtent() const { return m_fullExtent; }
    // The first body column of each band across.
    const std::vector<int>& GetBandStarts() const { return m_bandStarts; }
    // Page index (from 0) to its cells: bands across first, then down; -1 is the whole table.
    CdwTablePageCells PageCells(int index) const;

    bool IsValid() const { return m_valid; }
    void Invalidate() { m_valid = false; }

private:
    // Cumulative widths: m_cumulative[c] is the sum of body columns 1..c (0 for c = 0).
    void RebuildCumulative();
    std::int64_t Cumulative(int column) const;
    void ArrangeRects();

    int m_mode = kScreen;
    RECT m_area{};
    CdwTableFontMetrics m_metrics{};
    int m_hGap = 2;
    int m_vGap = 2;
    int m_inset = 2;
    int m_rowHeight = 4;
    int m_headerHeight = 8;
    int m_tableLeft = 0;
    int m_tableTop = 0;
    int m_bodyLeft = 0;
    int m_bodyTop = 0;
    int m_bodyWidth = 0;
    int m_bodyHeight = 0;
    RECT m_corner{};
    RECT m_columnHeaders{};
    RECT m_rowHeader{};
    RECT m_body{};
    RECT m_whole{};

    std::vector<int> m_widths;
    std::vector<std::int64_t> m_cumulative;
    int m_rows = 0;
    int m_firstColumn = 1;
    int m_firstRow = 0;

    int m_printedRows = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_rowsPerPage = 1;
    int m_pagesAcross = 1;
    int m_pagesDown = 1;
    RECT m_fullExtent{};
    std::vector<int> m_bandStarts;
    bool m_valid = false;
};
