/*
 * Checks the integer geometry of a table and the choice of its cell colours, without a window or a
 * device. A layout is given its font metrics, column widths and row count, then the first visible
 * column and row; Arrange turns these into rectangles for the screen, paper or a picture. The
 * questions about points, cells and scrolling rest on that arrangement, and so does Paginate,
 * which splits the columns into bands and the rows into pages. Column 0 is the row header, so body
 * columns count from 1 while rows count from 0. The colours are tested apart from the layout, as a
 * plain mapping from a cell's state.
 */
#include "views/table/CdwTableColours.h"
#include "views/table/CdwTableLayout.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// RECT has no equality operator of its own, so the four edges are compared one by one.
bool SameTableRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult TableRectIs(const RECT& got, const RECT& want) {
    // Used inside EXPECT_TRUE, this puts both rectangles into the failure message, where a bare
    // bool would say only that they differ.
    if (SameTableRect(got, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got {" << got.left << ',' << got.top << ',' << got.right << ',' << got.bottom << "} want {"
           << want.left << ',' << want.top << ',' << want.right << ',' << want.bottom << '}';
}

// A font 16 pixels high with digits 8 wide and 12 high: gaps of 2, an inset of 4, rows of 20.
constexpr CdwTableFontMetrics kTableSmallFont{16, 7, 12, 8};
// A large font: gaps of 5, an inset of 10, rows of 40.
constexpr CdwTableFontMetrics kTableLargeFont{30, 15, 40, 20};

// Row header 50 wide, body columns 60, 70 and 80; 100 rows.
CdwTableLayout MakeTableLayout(const CdwTableFontMetrics& font = kTableSmallFont) {
    // The body columns add up to 210 pixels, a sum behind many of the expected edges below. The
    // layout comes back not yet arranged: a test sets the first cell if it needs one and then
    // calls Arrange.
    CdwTableLayout layout;
    layout.SetMetrics(font);
    layout.SetColumnWidths({50, 60, 70, 80});
    layout.SetRowCount(100);
    return layout;
}

} // namespace

TEST(TableLayoutTest, GapsAndHeightsFollowTheFont) {
    struct Case {
        CdwTableFontMetrics font;
        int hGap, vGap, inset, row, header;
    };
    // The expected row is the text height plus two vertical gaps: 16 + 2 x 2 = 20, and 30 + 2 x 5
    // = 40. The header is two rows high. The inset is half a digit's width, 8 / 2 = 4, until the
    // gap's minimum takes over for the tiny font.
    const Case cases[] = {
        {kTableSmallFont, 2, 2, 4, 20, 40},
        {kTableLargeFont, 5, 5, 10, 40, 80},
        // A tiny font still keeps gaps of 2 and an inset no narrower than the gap.
        {CdwTableFontMetrics{6, 3, 4, 3}, 2, 2, 2, 10, 20},
    };
    for (const Case& c : cases) {
        CdwTableLayout layout;
        layout.SetMetrics(c.font);
        EXPECT_EQ(layout.GetHorizontalGap(), c.hGap) << c.font.digitWidth;
        EXPECT_EQ(layout.GetVerticalGap(), c.vGap) << c.font.digitHeight;
        EXPECT_EQ(layout.GetInset(), c.inset) << c.font.digitWidth;
        EXPECT_EQ(layout.GetRowHeight(), c.row) << c.font.textHeight;
        EXPECT_EQ(layout.GetHeaderHeight(), c.header) << c.font.textHeight;
    }
}

TEST(TableLayoutTest, TheFiveRectanglesForScreenPrintAndPicture) {
    struct Case {
        const char* what;
        int mode;
        RECT area;
        int firstColumn, firstRow;
        RECT corner, headers, rowHeader, body, whole;
    };
    // The corner is the row header's width plus one gap, 50 + 2 = 52, by the header's height plus
    // one gap, 40 + 2 = 42. The far edges add one pixel: the body ends at 52 + 210 + 1 = 263 and
    // at 42 + 100 x 20 + 1 = 2043. Scrolled to column 2 and row 10, what is left is 150 wide and
    // 90 rows high, hence 203 and 1843. The print case is given the same scroll position and still
    // comes out at full size, since paper ignores it.
    const Case cases[] = {
        // On screen the table starts at the area's corner, and the body holds the columns and
        // rows from the first visible ones.
        {"screen",
         CdwTableLayout::kScreen,
         {0, 0, 400, 300},
         1,
         0,
         {0, 0, 52, 42},
         {52, 0, 263, 42},
         {0, 42, 52, 2043},
         {52, 42, 263, 2043},
         {0, 0, 263, 2043}},
        {"screen scrolled",
         CdwTableLayout::kScreen,
         {0, 0, 400, 300},
         2,
         10,
         {0, 0, 52, 42},
         {52, 0, 203, 42},
         {0, 42, 52, 1843},
         {52, 42, 203, 1843},
         {0, 0, 203, 1843}},
        // Paper and pictures keep a gap's margin and hold every column and row.
        {"print",
         CdwTableLayout::kPrint,
         {10, 20, 700, 900},
         2,
         10,
         {12, 22, 64, 64},
         {64, 22, 275, 64},
         {12, 64, 64, 2065},
         {64, 64, 275, 2065},
         {10, 20, 275, 2065}},
        {"picture",
         CdwTableLayout::kPicture,
         {0, 0, 0, 0},
         1,
         0,
         {2, 2, 54, 44},
         {54, 2, 265, 44},
         {2, 44, 54, 2045},
         {54, 44, 265, 2045},
         {0, 0, 265, 2045}},
    };
    for (const Case& c : cases) {
        CdwTableLayout layout = MakeTableLayout();
        // The first cell is set before Arrange, which works the scroll position into the
        // rectangles on screen.
        layout.SetFirst(c.firstColumn, c.firstRow);
        layout.Arrange(c.mode, c.area);
        EXPECT_TRUE(TableRectIs(layout.GetCornerRect(), c.corner)) << c.what;
        EXPECT_TRUE(TableRectIs(layout.GetColumnHeaderRect(), c.headers)) << c.what;
        EXPECT_TRUE(TableRectIs(layout.GetRowHeaderRect(), c.rowHeader)) << c.what;
        EXPECT_TRUE(TableRectIs(layout.GetBodyRect(), c.body)) << c.what;
        EXPECT_TRUE(TableRectIs(layout.GetWholeRect(), c.whole)) << c.what;
    }
}

TEST(TableLayoutTest, ATableOfTheRowHeaderAloneHasAnEmptyBody) {
    CdwTableLayout layout;
    layout.SetMetrics(kTableSmallFont);
    layout.SetColumnWidths({50});
    layout.SetRowCount(3);
    layout.Arrange(CdwTableLayout::kScreen, RECT{0, 0, 400, 300});
    // With no body columns the width is zero and not negative, while the row header still gets its
    // three rows: 42 + 3 x 20 + 1 = 103.
    EXPECT_EQ(layout.GetBodyWidth(), 0);
    EXPECT_TRUE(TableRectIs(layout.GetCornerRect(), RECT{0, 0, 52, 42}));
    EXPECT_TRUE(TableRectIs(layout.GetRowHeaderRect(), RECT{0, 42, 52, 103}));
    EXPECT_EQ(layout.ColumnAtX(100), 1) << "beyond the last column is the column count";
}

TEST(TableLayoutTest, PointsAndCellsWithAFirstVisibleColumnAndRow) {
    CdwTableLayout layout = MakeTableLayout();
    // Column 1 and rows 0 to 9 are scrolled out of sight; the points and cells below are all
    // measured from there.
    layout.SetFirst(2, 10);
    layout.Arrange(CdwTableLayout::kScreen, RECT{0, 0, 400, 300});
    // Body left 52, body top 42; column 2 starts at the body's left.
    const std::tuple<int, int> columnsAt[] = {{-100, 0}, {51, 1},  {52, 2},  {121, 2},
                                              {122, 3},  {201, 3}, {202, 4}, {5000, 4}};
    for (auto [x, column] : columnsAt)
        EXPECT_EQ(layout.ColumnAtX(x), column) << "x " << x;
    // Column 0 does not scroll and stays at 0. Column 1 is placed to the left of the body, at 52 -
    // 60 = -8, which is why x 51 above still falls in column 1: ColumnAtX goes by the columns'
    // places and takes no notice of the row header lying over them.
    const std::tuple<int, int> columnX[] = {{0, 0}, {1, -8}, {2, 52}, {3, 122}};
    for (auto [column, x] : columnX)
        EXPECT_EQ(layout.ColumnX(column), x) << "column " << column;
    // Row 10 covers y 42 to 61. For 282 the distance is 240 pixels, or 12 rows, which gives row
    // 22.
    const std::tuple<int, int> rowsAt[] = {{42, 10}, {61, 10}, {62, 11}, {282, 22}};
    for (auto [y, row] : rowsAt)
        EXPECT_EQ(layout.RowAtY(y), row) << "y " << y;
    EXPECT_EQ(layout.RowY(10), 42);
    EXPECT_EQ(layout.RowY(12), 82);
    EXPECT_EQ(layout.RowY(9), 22) << "rows above the first lie above the body";
    // A cell's right and bottom edges reach one pixel past its width and height: 122 + 80 + 1 =
    // 203 and 82 + 20 + 1 = 103. Whole columns include their header, and whole rows the row
    // header, so those rectangles start at 0.
    EXPECT_TRUE(TableRectIs(layout.CellRect(3, 12), RECT{122, 82, 203, 103}));
    EXPECT_TRUE(TableRectIs(layout.CellRect(0, 12), RECT{0, 82, 51, 103}));
    EXPECT_TRUE(TableRectIs(layout.ColumnRect(0), RECT{0, 0, 52, 1843}));
    EXPECT_TRUE(TableRectIs(layout.ColumnRect(3), RECT{122, 0, 203, 1843}));
    EXPECT_TRUE(TableRectIs(layout.RowRect(11), RECT{0, 62, 203, 83}));

    const CdwTablePageCells cells = layout.VisibleCells(RECT{0, 0, 400, 300});
    EXPECT_EQ(cells.firstColumn, 2);
    EXPECT_EQ(cells.lastColumn, 3);
    EXPECT_EQ(cells.firstRow, 10);
    // Row 22 starts at 282 and is cut off by the area's bottom at 300, yet it counts as visible
    // because part of it must be drawn.
    EXPECT_EQ(cells.lastRow, 22);
}

TEST(TableLayoutTest, HitAreasAndTheirClamping) {
    CdwTableLayout layout = MakeTableLayout();
    layout.SetFirst(2, 10);
    // Until Arrange has run there are no rectangles to test against, so the answer is area 0 with
    // column -1.
    EXPECT_EQ(layout.HitTest(POINT{10, 10}).area, 0) << "no hit before the layout is valid";
    EXPECT_EQ(layout.HitTest(POINT{10, 10}).column, -1);
    layout.Arrange(CdwTableLayout::kScreen, RECT{0, 0, 400, 300});
    struct Case {
        POINT point;
        int area, column, row;
    };
    // The area codes are 1 for the corner, 2 for the column header, 3 for the row header, 4 for
    // the body and 0 for outside. Even outside the table the column and row name a real cell: for
    // y 2000 the plain sum would be row 107, which is brought back to 99.
    const Case cases[] = {
        {{10, 10}, 1, 0, 10},   // corner: the first visible row
        {{130, 10}, 2, 3, 10},  // column header
        {{10, 70}, 3, 0, 11},   // row header
        {{60, 45}, 4, 2, 10},   // body
        {{300, 50}, 0, 3, 10},  // right of the table: the column clamped to the last
        {{60, 2000}, 0, 2, 99}, // below the rows: the row clamped to the last
        {{10, -5}, 0, 2, 10},   // above: at least the first visible column and row
    };
    for (const Case& c : cases) {
        const CdwTableHit hit = layout.HitTest(c.point);
        EXPECT_EQ(hit.area, c.area) << c.point.x << ',' << c.point.y;
        EXPECT_EQ(hit.column, c.column) << c.point.x << ',' << c.point.y;
        EXPECT_EQ(hit.row, c.row) << c.point.x << ',' << c.point.y;
    }
}

TEST(TableLayoutTest, FirstRowToShowRulesAndMargin) {
    CdwTableLayout layout = MakeTableLayout();
    layout.SetFirst(1, 10);
    // 12 whole rows fit below the body's top: rows 10 to 21 are in sight.
    layout.Arrange(CdwTableLayout::kScreen, RECT{0, 0, 400, 300});
    // 258 pixels below the body's top hold 12 rows of 20 with 18 pixels over; the cut-off
    // thirteenth row does not count here.
    ASSERT_EQ(layout.WholeRowsInArea(), 12);
    struct Case {
        int top, row, rule;
        bool visible;
        int newTop;
    };
    // Rule 0 puts the row at the top, rule 1 in the middle (30 - 12 / 2 = 24) and rule 2 at the
    // bottom (30 - 11 = 19). Rule 3 scrolls just far enough to leave one row beyond it: row 40
    // gives top 30, which shows rows 30 to 41. The new top stays within the table, so row 150
    // gives 99, and row 0 under rule 3 gives 0 although no margin is possible there.
    const Case cases[] = {
        {10, 15, 0, true, 15},
        {10, 30, 0, false, 30},
        {10, 5, 0, false, 5},
        {10, 21, 0, true, 21},
        {10, 30, 1, false, 24},
        {10, 15, 1, true, 9},
        {10, 30, 2, false, 19},
        {10, 21, 2, true, 10},
        // Rule 3 wants a row of margin: the first and last rows in sight are not enough.
        {10, 11, 3, true, 0},
        {10, 20, 3, true, 9},
        {10, 21, 3, false, 11},
        {10, 10, 3, false, 9},
        {10, 40, 3, false, 30},
        {0, 0, 3, false, 0},
        {10, 150, 0, false, 99},
    };
    for (const Case& c : cases) {
        const CdwTableScroll s = layout.FirstRowToShow(c.top, c.row, c.rule);
        EXPECT_EQ(s.visible, c.visible) << "top " << c.top << " row " << c.row << " rule " << c.rule;
        // Under rule 3 a row already in sight needs no scrolling, so the new top is not compared
        // and the numbers in those cases mean nothing.
        if (c.rule != 3 || !c.visible) {
            EXPECT_EQ(s.top, c.newTop) << "top " << c.top << " row " << c.row << " rule " << c.rule;
        }
    }
}

TEST(TableLayoutTest, HostileStoredValuesAreClamped) {
    CdwTableLayout layout;
    layout.SetMetrics(kTableSmallFont);
    layout.SetColumnWidths({50, -40, 1000000, 80});
    // A negative width becomes zero and an oversized one the maximum, so later sums need not check
    // the widths again.
    EXPECT_EQ(layout.ColumnWidth(1), 0);
    EXPECT_EQ(layout.ColumnWidth(2), CdwTableLayout::kMaxColumnWidth);
    layout.SetRowCount(5);
    struct Case {
        int column, row, wantColumn, wantRow;
    };
    // The first column is held to 1..3, since 0 is the row header and never scrolls, and the first
    // row to 0..4.
    const Case cases[] = {{0, 0, 1, 0}, {-7, -3, 1, 0}, {99, 99, 3, 4}, {2, 4, 2, 4}};
    for (const Case& c : cases) {
        layout.SetFirst(c.column, c.row);
        EXPECT_EQ(layout.GetFirstColumn(), c.wantColumn) << c.column;
        EXPECT_EQ(layout.GetFirstRow(), c.wantRow) << c.row;
    }
    // Widths at the limit in every column stay far from overflowing the device coordinates.
    layout.SetColumnWidths(std::vector<int>(70000, CdwTableLayout::kMaxColumnWidth));
    // The last case above left the table scrolled to column 2 and row 4; this takes it back to the
    // start.
    layout.SetFirst(1, 0);
    layout.Arrange(CdwTableLayout::kPicture, RECT{});
    EXPECT_LE(layout.GetBodyRect().right, CdwTableLayout::kMaxExtent + 1);
    // A sum that had wrapped round to a negative number would pass the upper limit, so the lower
    // one is checked as well.
    EXPECT_GT(layout.GetBodyRect().right, 0);
}

TEST(TableLayoutTest, PagesRunAcrossTheBandsFirstThenDown) {
    CdwTableLayout layout;
    layout.SetMetrics(kTableSmallFont);
    // Five body columns of 300 on a page 644 wide: bands of columns 1-2, 3-4 and 5.
    layout.SetColumnWidths({50, 300, 300, 300, 300, 300});
    layout.SetRowCount(250);
    // Body top 44 and a page bottom of 1246 leave 1200 pixels: 60 rows a page.
    layout.Arrange(CdwTableLayout::kPrint, RECT{0, 0, 700, 1246});
    // Paginate comes after Arrange because it needs the body's corner and the page's area. Two
    // columns take 600 of the 644 pixels and a third would not fit. 250 rows at 60 a page need 5
    // pages down, the last holding 10 rows, and 3 bands make 15 pages.
    layout.Paginate(250);
    ASSERT_EQ(layout.GetRowsPerPage(), 60);
    ASSERT_EQ(layout.GetPagesAcross(), 3);
    ASSERT_EQ(layout.GetPagesDown(), 5);
    ASSERT_EQ(layout.GetPageCount(), 15);
    struct Page {
        int index, firstColumn, lastColumn, firstRow, lastRow;
    };
    // The index is the page down times 3 plus the band: page 4 is the second page down and the
    // second band, so columns 3-4 and rows 60-119. Index -1 stands for the whole table.
    const Page pages[] = {{0, 1, 2, 0, 59},   {1, 3, 4, 0, 59},     {2, 5, 5, 0, 59},  {3, 1, 2, 60, 119},
                          {4, 3, 4, 60, 119}, {14, 5, 5, 240, 249}, {-1, 1, 5, 0, 249}};
    for (const Page& p : pages) {
        const CdwTablePageCells cells = layout.PageCells(p.index);
        EXPECT_EQ(cells.firstColumn, p.firstColumn) << "page " << p.index;
        EXPECT_EQ(cells.lastColumn, p.lastColumn) << "page " << p.index;
        EXPECT_EQ(cells.firstRow, p.firstRow) << "page " << p.index;
        EXPECT_EQ(cells.lastRow, p.lastRow) << "page " << p.index;
    }
    // Past the end the last row comes before the first, so a loop from first to last runs zero
    // times.
    EXPECT_LT(layout.PageCells(15).lastRow, layout.PageCells(15).firstRow) << "no cells beyond the last page";

    // Each page puts its first column at the body's left and its first row at the body's top.
    layout.ArrangeCells(layout.PageCells(4));
    EXPECT_EQ(layout.ColumnX(3), layout.GetBodyLeft());
    EXPECT_EQ(layout.RowY(60), layout.GetBodyTop());
    // Only columns 3 and 4 of the page are counted, 2 x 300 pixels, not the whole table.
    EXPECT_EQ(layout.GetBodyWidth(), 600);
}

TEST(TableLayoutTest, AColumnWiderThanThePageIsABandOfItsOwn) {
    CdwTableLayout layout;
    layout.SetMetrics(kTableSmallFont);
    layout.SetColumnWidths({50, 100, 1000, 100});
    layout.SetRowCount(10);
    layout.Arrange(CdwTableLayout::kPrint, RECT{0, 0, 700, 1246});
    layout.Paginate(10);
    // Column 2 cannot share the 644 pixels with a neighbour and does not even fit alone. It still
    // gets a band, so paging moves on past it. All ten rows fit on one page down, which leaves one
    // page for each band.
    EXPECT_EQ(layout.GetBandStarts(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(layout.GetPageCount(), 3);
}

TEST(TableLayoutTest, TrailingRowsLeftOutOfThePictureExtent) {
    CdwTableLayout layout = MakeTableLayout();
    layout.Arrange(CdwTableLayout::kPicture, RECT{});
    // The layout has 100 rows, but the extent is asked for 40 only; the rows after them add no
    // height to the picture.
    layout.Paginate(40);
    EXPECT_EQ(layout.GetPageCount(), 1);
    // Body left 54 + gap 2 + 210 + 1; body top 44 + gap 2 + 40 rows of 20 + 1.
    EXPECT_TRUE(TableRectIs(layout.GetFullExtent(), RECT{0, 0, 267, 847}));
    EXPECT_EQ(layout.PageCells(0).lastRow, 39);
}

TEST(TableColoursTest, FirstMatchingRuleWins) {
    const CdwTableColours c;
    const COLORREF channel = 0x020000FF;
    struct Case {
        const char* what;
        CdwTableCellState state;
        bool filled;
        COLORREF background, text;
    };
    // The first five flags are the cursor, the mark, the column selected, the item selected and
    // whether a column is selected at all. The first case sets them all and each later one drops
    // the winner, so the order of the rules shows. The channel's own colour is expected only where
    // the selected column and item cross. An item selected while another column is selected stays
    // plain, and unfilled means the cell needs no background of its own.
    const Case cases[] = {
        {"cursor over everything",
         {true, true, true, true, true, channel},
         true,
         c.cursorBackground,
         c.cursorText},
        {"marked", {false, true, true, true, true, channel}, true, c.markedBackground, c.markedText},
        {"column and item selected", {false, false, true, true, true, channel}, true, channel, c.crossText},
        {"column selected",
         {false, false, true, false, true, channel},
         true,
         c.selectedBackground,
         c.selectedText},
        {"item selected, no column",
         {false, false, false, true, false, channel},
         true,
         c.selectedBackground,
         c.selectedText},
        {"item selected, another column",
         {false, false, false, true, true, channel},
         false,
         c.cellBackground,
         c.cellText},
        {"plain", {}, false, c.cellBackground, c.cellText},
    };
    for (const Case& k : cases) {
        const CdwTableCellColours got = BodyCellColours(c, k.state);
        EXPECT_EQ(got.filled, k.filled) << k.what;
        EXPECT_EQ(got.background, k.background) << k.what;
        EXPECT_EQ(got.text, k.text) << k.what;
    }
    // The row header: marked, selected item, cursor, plain.
    EXPECT_EQ(RowHeaderColours(c, {true, true, false, true, false, channel}).background, c.markedBackground);
    EXPECT_EQ(RowHeaderColours(c, {true, false, false, true, false, channel}).background,
              c.selectedBackground);
    EXPECT_EQ(RowHeaderColours(c, {true, false, false, false, false, channel}).background,
              c.cursorBackground);
    EXPECT_FALSE(RowHeaderColours(c, {}).filled);
}
