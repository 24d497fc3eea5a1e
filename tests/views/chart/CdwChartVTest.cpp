// The vertical chart's drawing: where bars, axes, the zone band and captions land, which
// colour a bar takes, what a point hits, and that degenerate scales and values draw
// nothing rather than fault.
#include "tests/views/window/ChartViewFixture.h"

#include "engine/document/objects/CjeCaption.h"

#include <cmath>
#include <limits>

namespace {

constexpr COLORREF kChartYellow = RGB(255, 255, 0);
constexpr COLORREF kChartGrey = RGB(128, 128, 128);
constexpr COLORREF kChartRed = RGB(255, 0, 0);

class ChartVDrawing : public ChartViewFixture {
protected:
    CdwChartV& V() { return view->Vertical(); }
    // Fill colour in the middle of a position's bar.
    COLORREF BarColour(const Surface& s, int position) {
        const POINT c = CentreOf(position);
        return s.At(c.x, c.y);
    }
    // Sets the range of the value scale that the bars are measured on. The layout has to be
    // ensured again before positions are read from the chart.
    void SetValueRange(double low, double high) {
        Params().scaleA.SetRange(CjeMinMaxReal(low, high));
        Reset();
    }
    void SetItemRange(double low, double high) {
        Params().itemScale.SetRange(CjeMinMaxReal(low, high));
        Reset();
    }
    CjeCaption* AddCaption(double x, double y, double w, double h, const char16_t* text, bool pointer) {
        auto* caption = dynamic_cast<CjeCaption*>(engine().GetSys()->CreateSOB(CjeSOBKind::ChartCaption));
        EXPECT_NE(caption, nullptr);
        caption->m_text = text;
        caption->m_option = pointer;
        caption->m_box = {x, y};
        caption->m_size = {w, h};
        // The anchor lies 0.1 lower in x and 0.3 lower in y than the box position, so a caption at
        // 0.1, 0.9 points to 0, 0.6.
        caption->m_anchor = {x - 0.1, y - 0.3};
        return caption;
    }
};

} // namespace

TEST(ChartConversions, DegenerateRangesAndHugeValuesStayOnTheSafePixels) {
    struct Case {
        double value, minimum, maximum;
        int start, length, pixel;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The pixel is the start plus the value's share of the range times the length. For 5 on 0 to
    // 10 with start 100 and length -100 that is 100 - 50 = 50. Results too large for a pixel stop
    // at 32512 on either side.
    const Case cases[] = {
        {5, 0, 10, 100, -100, 50},      // half-way up an axis running upwards
        {5, 5, 5, 100, -100, 100},      // no width: the start pixel, no division by zero
        {1e300, 0, 1, 0, 100, 32512},   // clamped before the conversion to int
        {-1e300, 0, 1, 0, 100, -32512}, //
        {nan, 0, 10, 7, 100, 7},        // NaN: the start pixel
        {3, 0, inf, 7, 100, 7},         // an infinite range maps to the start too
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartValueToPixel(c.value, c.minimum, c.maximum, c.start, c.length), c.pixel)
            << c.value << " on " << c.minimum << " ... " << c.maximum;
    // The way back has the same weak spot: an axis of length 0 cannot be divided by, so the
    // minimum of the range, 2, is returned.
    EXPECT_EQ(ChartPixelToValue(40, 2, 7, 40, 0), 2);
    EXPECT_EQ(ChartPixel(nan), 0);
}

TEST_F(ChartVDrawing, OneItemBarSpansPositionZeroToThreeQuarters) {
    SetItems(1);
    a->SetValue(0, 4);
    // The range is one unit wide, so position 0 lies a quarter along the axis and the bar's right
    // edge at 0.75 falls on its end.
    SetItemRange(-0.25, 0.75);
    ASSERT_TRUE(view->EnsureLayout());
    const RECT bar = V().GetPositionRect(0);
    const CdwChartAxis& item = V().ItemAxis();
    EXPECT_EQ(bar.left, item.ValueToPixel(0));
    EXPECT_NEAR(bar.right, item.ValueToPixel(0.75), 1);
    EXPECT_EQ(bar.bottom, V().BaseLine());
    // Pixel rows grow downwards, so a bar for a positive value has its top at a smaller y than the
    // base line.
    EXPECT_LT(bar.top, bar.bottom);
}

TEST_F(ChartVDrawing, ItemAxisStandsAtZeroInTheFormatsFromZero) {
    a->SetValue(3, -5);
    a->SetValue(4, 5);
    struct Case {
        ChartFormat format;
        bool fromZero;
    };
    for (const Case& c : {Case{ChartFormat::OneAxis, false}, Case{ChartFormat::OneAxisFromZero, true},
                          Case{ChartFormat::TwoAxes, false}, Case{ChartFormat::BothFromZero, true},
                          Case{ChartFormat::TwoAxesFromZero, true}}) {
        // The stored number is used only as the message that tells which format failed.
        const std::int32_t format = StoredChartFormat(c.format);
        const bool fromZero = c.fromZero;
        Params().format = c.format;
        SetValueRange(-5, 5);
        ASSERT_TRUE(view->EnsureLayout());
        const RECT& plot = V().PlotRect();
        const CdwChartAxis& item = V().ItemAxis();
        // In the formats from zero the item axis follows the pixel of value 0 on the left axis. In
        // the others it stays on the lower edge of the plot.
        const int expected = fromZero ? V().LeftAxis().ValueToPixel(0) : plot.bottom;
        EXPECT_EQ(item.GetLine(), expected) << format;
        EXPECT_EQ(item.GetRect().bottom - item.GetRect().top, V().BottomBand().bottom - V().BottomBand().top)
            << format;
        // The axis rectangle keeps the height of the bottom band and moves by the same distance as
        // its line, so numbers and title travel with the axis instead of being stretched.
        EXPECT_EQ(item.GetRect().top - V().BottomBand().top, expected - plot.bottom) << format;
        if (fromZero) {
            // On a range of -5 to 5 the value 0 lies half-way up the plot; one pixel is left for
            // rounding.
            EXPECT_NEAR(item.GetLine(), (plot.top + plot.bottom) / 2, 1) << format;
        }
    }
}

TEST_F(ChartVDrawing, BarsTakeTheCursorsTheTablesOrTheirChannelsColour) {
    Params().format = ChartFormat::OneAxis;
    // Ten units wide, starting a quarter before position 0, so that the bars of positions 0 to 9
    // all lie inside the plot.
    SetItemRange(-0.25, 9.75);
    Rows().items.items[5].Set(CjeTableItem::kMarked, true);
    // Item 2 is marked and also carries the cursor below, which makes it the item that decides
    // which colour has priority. Item 5 is only marked and item 7 is neither.
    Rows().items.items[2].Set(CjeTableItem::kMarked, true);
    CjeCursor& cursor = Cursor();
    cursor.toolMode = kToolCursor;
    cursor.shown = true;
    // The cursor has to name the item together with both channels and the x value, so that it
    // stands on item 2 of the very channel whose bars are drawn.
    cursor.position.item = 2;
    cursor.position.xChannel = Time();
    cursor.position.readChannel = a;
    cursor.position.x = Time()->GetValue(2);
    const auto s = Shown();
    EXPECT_EQ(BarColour(*s, 2), kChartYellow) << "the cursor wins over the Table's selection";
    EXPECT_EQ(BarColour(*s, 5), kChartGrey);
    EXPECT_EQ(BarColour(*s, 7), kChartRed);
}

TEST_F(ChartVDrawing, ZoneBandNarrowsToTheBandRangeOfTheValueScale) {
    Params().format = ChartFormat::OneAxis;
    // Grid lines could cross one of the probed pixels and change its colour.
    Params().grid = false;
    SetValueRange(0, 20);
    engine().GetSys()->m_zoneActive = true;
    {
        const auto s = Shown();
        const RECT& plot = V().PlotRect();
        // This probe lies in the upper right corner, close to the value 20. Grey there means that
        // the band reaches the top of the range while no item range is set.
        EXPECT_EQ(s->At(plot.right - 3, plot.top + 3), RGB(192, 192, 192)) << "the whole plot without a band";
    }
    Params().scaleA.SetLimitsFromItems(Time(), a, 0, 5, 1, 10);
    ASSERT_TRUE(Params().scaleA.HasItemRange());
    const auto s = Shown();
    const RECT& plot = V().PlotRect();
    const CdwChartAxis& left = V().LeftAxis();
    // The three probes share one pixel column and differ only in value: 7.5 lies in the band, 15
    // above it and 2 below it. The corner that was grey before has therefore been cut off.
    EXPECT_EQ(s->At(plot.right - 3, left.ValueToPixel(7.5)), RGB(192, 192, 192));
    EXPECT_EQ(s->At(plot.right - 3, left.ValueToPixel(15)), RGB(255, 255, 255));
    EXPECT_EQ(s->At(plot.right - 3, left.ValueToPixel(2)), RGB(255, 255, 255));
}

TEST(ChartCaptionInset, TwoOneOrNoPixelsBySideLength) {
    struct Case {
        int width, height;
        RECT inset;
    };
    // Width and height choose their inset separately. A side of 8 or more loses 2 pixels at each
    // end, one of 5 to 7 loses 1, and one of 4 or less loses none. The 4x9 case mixes them: x
    // stays 0 to 4 while y shrinks to 2 to 7.
    const Case cases[] = {
        {20, 8, {2, 2, 18, 6}},
        {7, 5, {1, 1, 6, 4}},
        {4, 9, {0, 2, 4, 7}},
        {2, 2, {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        const RECT r = CdwChartV::CaptionTextRect(RECT{0, 0, c.width, c.height});
        EXPECT_EQ(r.left, c.inset.left) << c.width << "x" << c.height;
        EXPECT_EQ(r.top, c.inset.top) << c.width << "x" << c.height;
        EXPECT_EQ(r.right, c.inset.right) << c.width << "x" << c.height;
        EXPECT_EQ(r.bottom, c.inset.bottom) << c.width << "x" << c.height;
    }
}

TEST_F(ChartVDrawing, CaptionsDrawTheirFrameAndTextAndAreFoundNearTheirCentre) {
    Params().grid = false;
    CjeCaption* wide = AddCaption(0.1, 0.9, 0.4, 0.2, u"Wide caption", true);
    CjeCaption* tiny = AddCaption(0.8, 0.5, 0.1, 0.1, u"Hidden text", false);
    // The axis lengths used for the size of the tiny caption exist only after the layout.
    ASSERT_TRUE(view->EnsureLayout());
    // Three pixels a side: too small for any inset, and for its text to show.
    tiny->m_size = {3.0 / std::abs(V().ItemAxis().GetLength()), 3.0 / std::abs(V().LeftAxis().GetLength())};
    const auto s = Shown();
    RECT box{};
    POINT anchor{};
    ASSERT_TRUE(V().CaptionBox(*wide, box, anchor));
    EXPECT_EQ(s->At(box.left, (box.top + box.bottom) / 2), RGB(0, 0, 0)) << "the frame";
    // The searched area is set in by 3 pixels on each side to leave the frame out, so any ink
    // found there comes from the text.
    EXPECT_FALSE(
        s->InkBox(RGB(255, 255, 255), CRect(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3))
            .IsRectEmpty())
        << "the text";
    RECT small{};
    ASSERT_TRUE(V().CaptionBox(*tiny, small, anchor));
    const CRect around(small.left - 1, small.top - 1, small.right + 1, small.bottom + 1);
    EXPECT_FALSE(s->InkBox(RGB(255, 255, 255), around).IsRectEmpty()) << "its frame is drawn";
    // Starts two pixels to the right of the small box, so the frame itself cannot count as spilled
    // text.
    const CRect beside(small.right + 2, small.top - 10, small.right + 40, small.bottom + 10);
    EXPECT_TRUE(s->InkBox(RGB(255, 255, 255), beside).IsRectEmpty()) << "but no text spills out";

    // The box is only three pixels wide, so a point 3 pixels from the centre is already outside
    // it. It still hits, while 4 pixels away misses: small captions stay clickable through this
    // reach.
    const POINT centre{(small.left + small.right) / 2, (small.top + small.bottom) / 2};
    EXPECT_EQ(V().CaptionAt(POINT{centre.x + 3, centre.y}), tiny);
    EXPECT_EQ(V().CaptionAt(POINT{centre.x, centre.y - 3}), tiny);
    EXPECT_EQ(V().CaptionAt(POINT{centre.x + 4, centre.y}), nullptr);
    EXPECT_EQ(V().CaptionAt(POINT{box.left + 2, box.top + 2}), wide) << "inside the box, however far";
}

TEST_F(ChartVDrawing, HitTestNamesTheRegionsAndTheAxisZones) {
    Params().format = ChartFormat::TwoAxes;
    Reset();
    ASSERT_TRUE(view->EnsureLayout());
    const CdwChartAxis& left = V().LeftAxis();
    const CdwChartAxis& right = V().RightAxis();
    const RECT& plot = V().PlotRect();
    const int middle = (plot.top + plot.bottom) / 2;
    struct Case {
        POINT point;
        int region, answer;
    };
    // The region tells which part of the window was hit. The answer tells the axis zones apart: 10
    // on the line and its numbers, 9 on the title, and 0 where no axis was hit.
    const Case cases[] = {
        {{left.GetLine() - 2, middle}, 6, 10},                                 // on the left axis's numbers
        {{V().LeftColumn().left + 1, middle}, 6, 9},                           // its title
        {{right.GetLine() + 2, middle}, 7, 10},                                // the right axis
        {{(plot.left + plot.right) / 2, V().ItemAxis().GetLine() + 1}, 8, 10}, // the item axis
        {{(plot.left + plot.right) / 2, 1}, 1, 0},                             // the top strip
        {{(plot.left + plot.right) / 2, middle}, 0, 0},                        // the plot
    };
    for (const Case& c : cases) {
        // A new hit for each point, so that nothing found for the previous case can carry over.
        CdwChartHit hit;
        V().HitTest(c.point, hit);
        EXPECT_EQ(hit.region, c.region) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.axisAnswer, c.answer) << c.point.x << "," << c.point.y;
    }
    // Columns and the band outside the axes' rectangles keep their own regions.
    Params().format = ChartFormat::OneAxis;
    Reset();
    ASSERT_TRUE(view->EnsureLayout());
    CdwChartHit hit;
    // This format has no right axis, so a point that would answer region 7 with two axes falls
    // back to the column itself.
    V().HitTest(POINT{V().RightColumn().right - 2, middle}, hit);
    EXPECT_EQ(hit.region, 4) << "the right column without its axis";
    V().HitTest(POINT{(plot.left + plot.right) / 2, plot.top + (plot.bottom - plot.top) / 3}, hit);
    EXPECT_GE(hit.itemPosition, 0);
    // The position along the axis and the index of the item agree here.
    EXPECT_EQ(hit.itemIndex, hit.itemPosition);
}

// With the item axis lifted to the value 0 (bars from 0, values below and above 0) the band under
// the plot has no axis in it: a point there answers region 5 and no axis. The left column is
// the left axis's own rectangle, so its points always answer the axis (region 6), never 3.
TEST_F(ChartVDrawing, TheBandUnderALiftedItemAxisAnswersItsOwnRegion) {
    Params().format = ChartFormat::OneAxisFromZero;
    SetValueRange(-5, 5);
    ASSERT_TRUE(view->EnsureLayout());
    const RECT& band = V().BottomBand();
    const RECT& plot = V().PlotRect();
    // If the axis still stood at the lower edge, its rectangle would cover the band and the cases
    // below would test something else.
    ASSERT_LT(V().ItemAxis().GetRect().bottom, band.top) << "the item axis stands half-way up";
    struct Case {
        POINT point;
        int region, answer;
    };
    // The first and third points have the same height but lie in different columns: the band
    // answers region 5, while the left column still answers its axis title.
    const Case cases[] = {
        {{(plot.left + plot.right) / 2, band.bottom - 2}, 5, 0},
        {{plot.left + 2, band.top + 1}, 5, 0},
        {{V().LeftColumn().left + 1, band.bottom - 2}, 6, 9},
        {{(plot.left + plot.right) / 2, V().ItemAxis().GetLine()}, 8, 10},
    };
    for (const Case& c : cases) {
        CdwChartHit hit;
        V().HitTest(c.point, hit);
        EXPECT_EQ(hit.region, c.region) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.axisAnswer, c.answer) << c.point.x << "," << c.point.y;
        // The axis pointer is null exactly when no axis zone is answered, so a caller may test
        // either one.
        EXPECT_EQ(hit.axis == nullptr, c.answer == 0);
    }
}

TEST_F(ChartVDrawing, BadValuesAndScalesDrawNoBarsAndNoFault) {
    // Three kinds of value without a usable height: not a number, infinite, and the mark of a
    // failed calculation.
    a->SetValue(1, std::numeric_limits<double>::quiet_NaN());
    a->SetValue(2, std::numeric_limits<double>::infinity());
    a->SetValue(3, kFailedValue);
    Chart().SetRow(5000);
    const auto s = Shown();
    // Position 0 keeps its ordinary value and serves as the control: one bad value must not stop
    // the other bars from being drawn.
    EXPECT_EQ(BarColour(*s, 0), kChartRed);
    for (int position : {1, 2, 3}) {
        const RECT bar = V().GetPositionRect(position);
        // A position without a bar may have an empty rectangle, whose middle says nothing about a
        // colour. Either an empty rectangle or a middle that is not red is accepted.
        EXPECT_TRUE(bar.right <= bar.left || BarColour(*s, position) != kChartRed) << position;
    }
    // An item scale or value scale without width: no bars, the axes still drawn.
    Params().itemScale.SetRange(CjeMinMaxReal(3, 3));
    Params().scaleA.SetRange(CjeMinMaxReal(2, 2));
    view->ResetAll();
    Repaint();
    const auto after = Screen();
    EXPECT_EQ(after->Count(kChartRed), 0);
    // Without this check a blank window would also pass the count of red pixels.
    EXPECT_GT(after->Count(RGB(0, 0, 0)), 0);
}
