// The Table window's drawing object: it lays out and paints the grid of a document's table
// part (a header of two text rows, the row-header column, one body column per channel and
// one row per item) on screen, on printed pages and into pictures, and answers where cells
// lie. It reads everything it shows from the document's table part, the item channel's
// rows, the columns and the cursor; it owns only colours, GDI objects and derived metrics.
//
// Column widths follow their contents: every full layout fits each column to its channel's
// name, its units and the text of every row. The widths of the value texts are kept per
// channel, so a later layout on the same font measures only rows it has not seen; the view
// forgets them whenever the document's values may have changed.
#pragma once

#include "core/CxxTString.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "views/common/CdwDC.h"
#include "views/table/CdwTableColours.h"
#include "views/table/CdwTableLayout.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class CjeChannel;
class CjeCursor;
class CjeCursorPosition;
class CjeItemData;
class CjeTable;
class CjeTableColumn;
class CjeTableColumns;
class CxxFontSpec;

// How the layout measures texts. The program measures with the table font on the drawing's
// DC; tests give fixed figures.
class CdwTableMeasurer {
public:
    virtual ~CdwTableMeasurer() = default;
    virtual CdwTableFontMetrics Metrics() = 0;
    // Names and the like, measured exactly.
    virtual int TextWidth(const CxxTString& text) = 0;
    // Units with raised exponents.
    virtual int UnitWidth(const CxxTString& units) = 0;
    // Value texts, of which a table has very many: summed from the characters' advances.
    virtual int ValueWidth(const CxxTString& text) = 0;
};

// The measurer over a DC with the table font selected. Character advances are asked of the
// DC once each and kept.
class CdwTableDCMeasurer : public CdwTableMeasurer {
public:
    explicit CdwTableDCMeasurer(CdwDC& dc) : m_dc(dc) {}
    CdwTableFontMetrics Metrics() override;
    int TextWidth(const CxxTString& text) override;
    int UnitWidth(const CxxTString& units) override;
    int ValueWidth(const CxxTString& text) override;

private:
    int Advance(char16_t c);

    CdwDC& m_dc;
    std::array<int, 256> m_latin{};
    std::array<bool, 256> m_latinKnown{};
    std::unordered_map<char16_t, int> m_others;
};

class CdwTable {
public:
    CdwTable();
    CdwTable(const CdwTable&) = delete;
    CdwTable& operator=(const CdwTable&) = delete;
    ~CdwTable();

    // The four inputs; drawing does nothing while table, rows or columns are missing.
    void Bind(CjeTable* table, CjeItemData* rows, CjeTableColumns* columns, CjeCursor* cursor);
    bool IsBound() const { return m_table && m_rows && m_columns; }
    CjeTable* GetTable() const { return m_table; }
    CjeItemData* GetRows() const { return m_rows; }
    CjeTableColumns* GetColumns() const { return m_columns; }
    CjeCursor* GetCursor() const { return m_cursor; }

    // --- screen ------------------------------------------------------------------------
    // Paints the cells the clip box meets; false (after filling the area white) when the
    // inputs are missing.
    bool Draw(CDC* dc, const RECT& area, const RECT& clip);
    // Valid screen metrics without painting; false when the inputs are missing.
    bool MeasureOnScreen(CDC* dc, const RECT& area);
    // The same for a screen layout that stands (widths measured for this area), which needs
    // no DC; false when it does not stand and MeasureOnScreen has to measure.
    bool RefreshScreenLayout(const RECT& area);
    bool HasValidMetrics() const { return m_layout.IsValid(); }
    void InvalidateMetrics() { m_layout.Invalidate(); }
    // Font and pen go; the next drawing makes them again (after a change of DC or font).
    void ReleaseGdi();

    // --- print and picture -------------------------------------------------------------
    bool MeasureForPrint(CDC* dc, const RECT& page);
    // Page index from 0: bands across first, then down.
    bool DrawPage(CDC* dc, const RECT& page, int index);
    bool MeasureForPicture(CDC* dc);
    bool DrawPicture(CDC* dc);

    // --- questions ---------------------------------------------------------------------
    // Area, column, row and item at the point; area 0 and no cell without valid metrics.
    CdwTableHit HitTest(POINT point) const;
    RECT CellRect(int column, int row) const { return m_layout.CellRect(column, row); }
    RECT ColumnRect(int column) const { return m_layout.ColumnRect(column); }
    RECT RowRect(int row) const { return m_layout.RowRect(row); }
    CdwTablePageCells VisibleCells(const RECT& clip) const { return m_layout.VisibleCells(clip); }
    int ColumnAtX(int x) const { return m_layout.ColumnAtX(x); }
    int ColumnX(int column) const { return m_layout.ColumnX(column); }
    int RowAtY(int y) const { return m_layout.RowAtY(y); }
    int RowY(int row) const { return m_layout.RowY(row); }
    CdwTableScroll FirstRowToShow(int top, int row, int rule) const {
        return m_layout.FirstRowToShow(top, row, rule);
    }
    void ClampScroll(int& column, int& row) const;
    // Widens the columns for the items from..to-1 just recorded; true when a column grew,
    // with the first that did.
    bool AddItems(CDC* dc, int from, int to, int& firstWidened);
    int ItemIndexAtRow(int row) const;
    // The row of an item, -1 when it has none (hidden, or beyond the rows).
    int RowOfItem(int item) const;
    int GetRowCount() const;
    int GetColumnCount() const;
    CjeTableColumn* ColumnAt(int column) const;
    CjeChannel* ChannelOfColumn(int column) const;
    CjeChannel* ChannelAtCell(int column, int row) const {
        return row >= 0 ? ChannelOfColumn(column) : nullptr;
    }
    // The cursor's position at a cell; false when the cursor, the row's item or its place in
    // the cursor's axis order is missing.
    bool CellToCursorPosition(CjeCursorPosition& position, int column, int row) const;
    // Rows whose item lies at the cursor (on or between the neighbours of its position).
    bool IsItemAtCursor(int item) const;
    // The visible positions in the cursor's axis order a position highlights; false when it
    // highlights none.
    bool CursorPositionRange(const CjeCursorPosition& position, int& low, int& high) const;

    const CdwTableLayout& Layout() const { return m_layout; }
    CdwTableLayout& Layout() { return m_layout; }

    // --- measuring ---------------------------------------------------------------------
    // Replaces the measurer (tests); null goes back to the DC's.
    void SetMeasurer(CdwTableMeasurer* measurer) { m_fixedMeasurer = measurer; }
    // The value widths kept for later layouts: forgotten for every channel, or for one.
    void ForgetMeasuredWidths();
    void ForgetMeasuredWidths(const CjeChannel* channel);
    // How many cells the last layout fitted its columns to (the rest came from earlier
    // layouts), and how many value texts it wrote to do so.
    long long GetMeasuredCells() const { return m_measuredCells; }
    long long GetWordedTexts() const { return m_wordedTexts; }
    // The rows printed or pictured: the trailing rows in which every body column except
    // the time channels is empty are left out.
    int CountPrintedRows() const;

    CdwTableColours colours;

private:
    // The font and pen for the DC; false when the font cannot be made.
    bool MakeGdi(CDC* dc);
    const CxxFontSpec& FontSpec() const;
    CdwTableMeasurer& Measurer();
    // Fits every column and arranges the table for the mode.
    bool FullLayout(CDC* dc, int mode, const RECT& area);
    void FitColumns(CdwTableMeasurer& measurer, int inset);
    int FitColumn(CdwTableMeasurer& measurer, int column, int inset);
    void RefreshScreenBody(const RECT& area);
    int MeasureCell(CdwTableMeasurer& measurer, const CjeTableColumn& column, int row, CxxTString& text);
    // The widest value text of the column's rows from..to-1: for channels whose texts grow
    // with their values, from the values of greatest magnitude on each side of zero and the
    // values that word themselves alone; otherwise, or beyond the plain form, cell by cell.
    int WidestValueText(CdwTableMeasurer& measurer, const CjeTableColumn& column, int from, int to);
    // Widens `width` to the texts of the values of one side of zero nearest to and farthest
    // from it, their digits as the widest digit; false when the texts on that side need not
    // grow with the values.
    bool WidestSideText(CdwTableMeasurer& measurer, CjeChannel& channel, double nearest, double farthest,
                        int& width);
    int WidenedValueWidth(CdwTableMeasurer& measurer, CxxTString text) const;
    void StoreWidth(int column, int width);

    // --- painting ----------------------------------------------------------------------
    struct Pass;
    void PaintCells(CDC* dc, const CdwTablePageCells& cells, const RECT& clip);
    void PaintCorner(Pass& pass);
    void PaintColumnHeaders(Pass& pass);
    void PaintRowHeader(Pass& pass);
    void PaintBody(Pass& pass);
    bool IsItemSelected(int item) const;
    bool IsMarked(const CjeChannel* channel, int item) const;

    CjeTable* m_table = nullptr;
    CjeItemData* m_rows = nullptr;
    CjeTableColumns* m_columns = nullptr;
    CjeCursor* m_cursor = nullptr;

    CFont m_font;
    CPen m_gridPen;
    CdwDC m_dc;
    CdwTableLayout m_layout;
    std::unique_ptr<CdwTableDCMeasurer> m_dcMeasurer;
    CdwTableMeasurer* m_fixedMeasurer = nullptr;
    // What the kept widths were measured with: the device's resolution and the font.
    CxxTString m_measuredWith;
    struct MeasuredWidth {
        int rows = 0;
        int width = 0;
    };
    std::unordered_map<const CjeChannel*, MeasuredWidth> m_measured;
    long long m_measuredCells = 0;
    long long m_wordedTexts = 0;
    char16_t m_widestDigit = u'0';
};
