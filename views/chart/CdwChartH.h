// The horizontal chart: every position of the item order is one row of a scrolling list,
// the text of the channel's value right-aligned in a label column and a bar whose length
// is the value's magnitude relative to the largest value. On screen the rows start at the
// chart part's scroll position; printed and in pictures the list is laid out whole and cut
// into pages of whole rows.
#pragma once

#include "views/chart/CdwChart.h"

class CjeCursorPosition;

// Where ScrollTarget would put the first row, and whether the row already shows.
struct CdwChartScroll {
    bool shown = false;
    int first = 0;
};

class CdwChartH : public CdwChart {
public:
    CdwChartH();
    ~CdwChartH() override;

    bool Layout(CDC* dc, const RECT& rect) override;
    void HitTest(POINT point, CdwChartHit& hit) override;
    bool Draw(CDC* dc, const RECT& client, const RECT& update) override;
    bool DrawItems(CDC* dc, int firstKey, int lastKey) override;
    RECT GetItemRect(int item) override;
    RECT GetPositionRect(int position) override;
    void ReleaseGdi() override { m_dc.ReleaseObjects(); }

    bool PositionFromRow(CjeCursorPosition& at, const CdwChartHit& hit) const;
    // Lays the whole list out for paper or a picture: row count, page count and extent.
    bool MeasureWhole(CDC* dc, const RECT& rect);
    // The rows of one page (-1: every row) in whole-list mode.
    bool DrawPage(CDC* dc, const RECT& rect, int page);
    // Measures positions first to end - 1; true when the widest text or largest value grew.
    bool CheckNewItems(CDC* dc, int first, int end);
    // The first row that shows a row: mode 0 at the top, 1 in the middle, 2 at the bottom,
    // 3 with one row of margin.
    CdwChartScroll ScrollTarget(int first, int row, int mode) const;

    int FirstRowOfPage(int page) const;
    int PageOfRow(int row) const;
    int RowAtPixel(int y) const;
    int PixelOfRow(int row) const;
    int ClampRow(int row) const;
    // Rows of a page: [first, end), page -1 for every counted row.
    void PageRows(int page, int& first, int& end) const;

    int GetPageCount() const { return m_pageCount; }
    int GetRowCount() const { return m_rowCount; }
    int GetRowsPerPage() const { return m_rowsPerPage; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetTopOfRows() const { return m_top; }
    RECT GetRowsRect() const { return m_rowsRect; }
    const RECT& GetPictureExtent() const { return m_extent; }
    double GetLargestValue() const { return m_largest; }
    int GetLongestBar() const { return m_longestBar; }
    int GetBarLeft() const { return m_barLeft; }
    // The first row shown on screen: the chart part's scroll position.
    int FirstShown() const;
    bool IsWholeList() const { return m_whole; }
    bool ShowMarker(CDC* dc);
    bool HideMarker(CDC* dc);
    // The length of a value's bar; a positive value above the largest asks for a new
    // measurement.
    int BarLength(double v, bool& remeasure) const;

    CdwChartDC& Context() { return m_dc; }

private:
    bool Measure(CDC* dc, const RECT& rect, bool whole);
    bool MeasureRows(int first, int end);
    void Arrange(const RECT& rect);
    void DrawRows(int firstShown, int from, int to, int firstKey, int lastKey);
    bool BeginDrawing(CDC* dc);

    CdwChartDC m_dc;
    bool m_marker = false;
    double m_largest = 0;
    int m_labelWidth = 0;
    bool m_whole = false;
    // The page drawn in whole-list mode; its first row stands at the top.
    int m_pageFirst = 0;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottomLimit = 0;
    int m_digitHeight = 0;
    int m_digitWidth = 0;
    int m_gap = 2;
    int m_barGap = 2;
    int m_textOffset = 0;
    int m_rowHeight = 1;
    int m_labelRight = 0;
    int m_barLeft = 0;
    int m_barLimit = 0;
    int m_longestBar = 0;
    int m_rowsBottom = 0;
    RECT m_rowsRect{};
    int m_available = 0;
    int m_rowCount = 0;
    int m_rowsPerPage = 0;
    int m_pageCount = 1;
    RECT m_extent{};
};
