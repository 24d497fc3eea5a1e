// The horizontal chart: bar lengths against the largest value, the rows that count for
// printing, the paging of rows and where a scroll puts the first row.
#include "tests/views/window/ChartViewFixture.h"

namespace {

class ChartHDrawing : public ChartViewFixture {
protected:
    // The base fixture is switched to the horizontal orientation before any test body runs, so H()
    // reads the chart that the view really lays out.
    ChartHDrawing() { SetVertical(false); }
    CdwChartH& H() { return view->Horizontal(); }
    // The horizontal chart measured whole in a rectangle `rows` rows tall.
    void MeasureForRows(CdwChartH& chart, int rows) {
        // The row height is known only after a measurement. A first pass in a rectangle 10 pixels
        // tall supplies it, and the second pass measures a rectangle of exactly `rows` times that
        // height.
        Surface s(kWidth, kHeight);
        chart.Bind(&Chart(), &Cursor(), &Rows());
        ASSERT_TRUE(chart.MeasureWhole(&s.dc, RECT{0, 0, kWidth, 10}));
        const int height = chart.GetRowHeight() * rows;
        ASSERT_TRUE(chart.MeasureWhole(&s.dc, RECT{0, 0, kWidth, height}));
    }
};

} // namespace

TEST_F(ChartHDrawing, BarLengthsFollowTheLargestValue) {
    for (int i = 0; i < 10; ++i)
        a->SetValue(i, 0);
    Reset();
    ASSERT_TRUE(view->EnsureLayout());
    // Starts as true, so that the false expected below shows that BarLength writes the flag and
    // does not just leave it alone.
    bool remeasure = true;
    EXPECT_EQ(H().GetLargestValue(), 0);
    EXPECT_EQ(H().BarLength(0, remeasure), 0);
    EXPECT_FALSE(remeasure);
    const int longest = H().GetLongestBar();
    ASSERT_GT(longest, 0);
    // With a largest value of 0 there is no ratio to scale by: a value above it gets the longest
    // bar and asks for a new measurement.
    EXPECT_EQ(H().BarLength(3, remeasure), longest) << "a first value above the zeros";
    EXPECT_TRUE(remeasure);

    a->SetValue(4, 8);
    Reset();
    ASSERT_TRUE(view->EnsureLayout());
    EXPECT_EQ(H().GetLargestValue(), 8);
    // The length is proportional to the largest value: 4 of 8 gives half the longest bar.
    EXPECT_EQ(H().BarLength(4, remeasure), longest / 2);
    EXPECT_FALSE(remeasure);
    EXPECT_EQ(H().BarLength(-4, remeasure), longest / 2) << "a negative value by its magnitude";
    EXPECT_EQ(H().BarLength(-20, remeasure), longest);
    EXPECT_FALSE(remeasure) << "a negative beyond the largest asks for no new measurement";
    EXPECT_EQ(H().BarLength(20, remeasure), longest);
    EXPECT_TRUE(remeasure);
}

TEST_F(ChartHDrawing, NegativeValuesAreDrawnLightGreyWithTheirLength) {
    a->SetValue(2, -5);
    const auto s = Shown();
    const RECT row = H().GetPositionRect(2);
    const int middle = (row.top + row.bottom) / 2;
    const int left = H().GetBarLeft();
    // The probes sit two pixels inside each end of the bar and two pixels past its end, which pins
    // the drawn length to BarLength without depending on the edge pixels.
    EXPECT_EQ(s->At(left + 2, middle), RGB(224, 224, 224));
    bool remeasure = false;
    const int length = H().BarLength(-5, remeasure);
    EXPECT_EQ(s->At(left + length - 2, middle), RGB(224, 224, 224));
    EXPECT_EQ(s->At(left + length + 2, middle), RGB(255, 255, 255));
    const RECT other = H().GetPositionRect(3);
    EXPECT_EQ(s->At(left + 2, (other.top + other.bottom) / 2), RGB(255, 0, 0));
}

TEST_F(ChartHDrawing, TrailingRowsWithoutValueDoNotCountAndPagesHoldWholeRows) {
    SetItems(120);
    // Rows 0 to 99 hold 1 to 100 and rows 100 to 119 hold nothing, so only the last 20 rows may
    // drop out of the count.
    for (int i = 0; i < 120; ++i)
        a->SetValue(i, i < 100 ? 1.0 + i : kMissingValue);
    CdwChartH whole;
    MeasureForRows(whole, 40);
    EXPECT_EQ(whole.GetRowCount(), 100);
    EXPECT_EQ(whole.GetRowsPerPage(), 40);
    // 100 rows at 40 a page fill pages of 40, 40 and 20. Page 2 therefore covers rows 80 up to,
    // but not including, 100.
    EXPECT_EQ(whole.GetPageCount(), 3);
    int first = 0, end = 0;
    whole.PageRows(2, first, end);
    EXPECT_EQ(first, 80);
    EXPECT_EQ(end, 100);
    // Page -1 stands for all counted rows at once.
    whole.PageRows(-1, first, end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 100);
    EXPECT_EQ(whole.PageOfRow(85), 2);
    EXPECT_EQ(whole.FirstRowOfPage(-3), 0);

    CdwChartH cramped;
    Surface s(kWidth, kHeight);
    cramped.Bind(&Chart(), &Cursor(), &Rows());
    ASSERT_TRUE(cramped.MeasureWhole(&s.dc, RECT{0, 0, kWidth, 1}));
    EXPECT_EQ(cramped.GetRowsPerPage(), 0);
    EXPECT_EQ(cramped.GetPageCount(), 1) << "a page too short for a row";
}

TEST_F(ChartHDrawing, ScrollTargetPutsTheRowWhereEachModeAsks) {
    SetItems(100);
    Reset();
    ASSERT_TRUE(view->EnsureLayout());
    RECT client{};
    view->GetClientRect(&client);
    // Whole rows that fit between the top of the rows and the last client pixel. The cases below
    // are written in terms of this number, since it depends on the row height.
    const int whole = (client.bottom - 1 - H().GetTopOfRows()) / H().GetRowHeight();
    ASSERT_GT(whole, 4);
    struct Case {
        int first, row, mode;
        bool shown;
        int target;
    };
    // With 10 whole rows, bringing row 50 into view from row 0 gives a first row of 50 in mode 0,
    // 45 in mode 1 and 41 in mode 2. Rows outside the 100 items are first limited to 0 or 99.
    const Case cases[] = {
        {0, 50, 0, false, 50},
        {50, 50, 0, true, 50},
        {0, 50, 1, false, 50 - whole / 2},
        {0, 50, 2, false, 50 - whole + 1},
        {50 - whole + 1, 50, 2, true, 50 - whole + 1},
        // Mode 3 keeps a row of margin: the last whole row is not inside.
        {50 - whole + 1, 50, 3, false, 50 - whole + 2},
        {50 - whole + 2, 50, 3, true, 50 - whole + 2},
        {50, 50, 3, false, 49},
        {0, 500, 0, false, 99},
        {0, -7, 0, true, 0},
    };
    for (const Case& c : cases) {
        const CdwChartScroll s = H().ScrollTarget(c.first, c.row, c.mode);
        EXPECT_EQ(s.shown, c.shown) << c.first << " " << c.row << " mode " << c.mode;
        EXPECT_EQ(s.first, c.target) << c.first << " " << c.row << " mode " << c.mode;
    }
}
