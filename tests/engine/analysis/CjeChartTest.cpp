/*
 * Checks how the chart fits its axes to channel data, which channels and format it picks, and how
 * it is stored. The scale tests work on bare channels without a document. The ChartDoc tests run
 * the real chart part inside a document, with a cursor double, and look at the parameters, the
 * modified flag and the hints sent to the views. The storage test writes a chart, reads it back,
 * then turns the same bytes into the oldest layout by hand and reads that.
 */
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeChart.h"

#include "tests/core/VectorArchive.h"
#include "tests/engine/analysis/AnalysisDocFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void ExpectRange(const CjeMinMaxReal& r, double lo, double hi, const char* what) {
    EXPECT_DOUBLE_EQ(r.min, lo) << what;
    EXPECT_DOUBLE_EQ(r.max, hi) << what;
}

// An item channel of n rows whose key at row i is 100 + i.
void MakeItems(TestChannel& items, int n) {
    // The keys differ from the row numbers on purpose, so a test can tell a lookup by key from one
    // by row: key 105 is row 5.
    items.SetKind(CjeSOBKind::ItemChannel);
    for (int i = 0; i < n; ++i)
        items.SetValue(i, 100 + i);
    items.SetFirstItem(0);
    items.SetItemCount(n);
}

} // namespace

TEST(CjeChartScale, TheItemAxisFitsItsRows) {
    TestChannel items;
    MakeItems(items, 12);
    CjeChartScaleX axis;
    axis.SetChannel(&items);
    axis.FitItems();
    // The axis starts a quarter row before row 0 and ends one past the last row, so rows 0 to 11
    // give -0.25 to 12. With no rows, or with a channel of another kind, it still keeps the width
    // of one row.
    ExpectRange(axis.GetShownRange(), -0.25, 12, "twelve rows");
    items.SetItemCount(0);
    axis.FitItems();
    ExpectRange(axis.GetShownRange(), -0.25, 1, "no rows");
    TestChannel values;
    axis.SetChannel(&values);
    axis.FitItems();
    ExpectRange(axis.GetShownRange(), -0.25, 1, "not the item channel");

    // Only the rows where either channel holds a value.
    MakeItems(items, 10);
    axis.SetChannel(&items);
    TestChannel a, b;
    for (int i = 0; i < 10; ++i) {
        // Missing and failed values both count as no value. Channel a fills rows 3 to 5 and b only
        // row 7, so the axis runs from 3 - 0.25 = 2.75 to 7 + 1 = 8. The empty row 6 stays inside
        // because the range has no gaps.
        a.SetValue(i, i >= 3 && i <= 5 ? 1.0 : kMissingValue);
        b.SetValue(i, i == 7 ? 2.0 : kFailedValue);
    }
    axis.FitItemsWithData(&a, &b);
    ExpectRange(axis.GetShownRange(), 2.75, 8, "rows 3 to 7");
    axis.FitItemsWithData(nullptr, nullptr);
    ExpectRange(axis.GetShownRange(), -0.25, 1, "no channels");

    CxxTString label;
    axis.GetLabel(label, 0);
    EXPECT_EQ(label, u"Row");
}

TEST(CjeChartScale, ValueScalesFitFromZero) {
    struct Case {
        std::vector<double> values;
        double lo, hi;
    };
    // With one decimal the far end is rounded outward, -3.14 to -3.2 and 7.26 to 7.3, and the end
    // on the other side is held at 0. Values on both sides of 0 keep their own ends, as -2 and 5
    // do.
    const Case cases[] = {{{-3.14, -1.2}, -3.2, 0}, {{2, 7.26}, 0, 7.3}, {{-2, 5}, -2, 5}};
    for (const Case& c : cases) {
        TestChannel channel;
        channel.m_decimals = 1;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            channel.SetValue(static_cast<int>(i), c.values[i]);
        channel.SetFirstItem(0);
        channel.SetItemCount(static_cast<int>(c.values.size()));
        CjeChartScale scale;
        scale.SetChannel(&channel);
        scale.FitData();
        ExpectRange(scale.GetShownRange(), c.lo, c.hi, "fit");
    }
    // The chart's copy leaves the channel's own order alone.
    struct Counting : TestChannel {
        // Counts the calls that would reach the channel itself; setting a range on the chart's
        // scale must cause none.
        void RefreshShownRange() override { ++refreshes; }
        int refreshes = 0;
    } channel;
    CjeChartScale scale;
    scale.SetChannel(&channel);
    scale.SetRange(CjeMinMaxReal(0, 10));
    EXPECT_EQ(channel.refreshes, 0);

    // The fraction is the distance from the low end over the width: 2.5 / 10 = 0.25. A failed
    // value comes back as it is, and a range of no width gives a missing value instead of a
    // division by zero.
    EXPECT_DOUBLE_EQ(scale.ValueToFraction(2.5), 0.25);
    EXPECT_EQ(scale.ValueToFraction(kFailedValue), kFailedValue);
    scale.SetRange(CjeMinMaxReal(4, 4));
    EXPECT_EQ(scale.ValueToFraction(4), kMissingValue) << "no width, no place";
}

TEST(CjeChartScale, TheItemAxisGrowsToWholeRowsWhileLogging) {
    CjeChartScaleX axis;
    axis.SetRange(CjeMinMaxReal(-0.25, 1));
    // The result tells whether the range changed. 0.5 already lies between -0.25 and 1, and a
    // missing value has no place on the axis, so neither moves it.
    EXPECT_FALSE(axis.ExtendItemAxis(0.5));
    EXPECT_FALSE(axis.ExtendItemAxis(kMissingValue));
    EXPECT_TRUE(axis.ExtendItemAxis(3.2));
    ExpectRange(axis.GetShownRange(), -0.25, 4, "ceiling");
    // A plain ceiling would give 6 here; the tolerance keeps a rounding error in the value from
    // adding an empty row.
    EXPECT_TRUE(axis.ExtendItemAxis(5.000001));
    ExpectRange(axis.GetShownRange(), -0.25, 5, "within the tolerance above a whole row");
    // The low end lands on a whole row less a quarter: 1.75 is 2 - 0.25, and -0.25 is 0 - 0.25,
    // the lowest start the axis takes.
    axis.SetRange(CjeMinMaxReal(2.75, 5));
    EXPECT_TRUE(axis.ExtendItemAxis(1.5));
    ExpectRange(axis.GetShownRange(), 1.75, 5, "a quarter row in front");
    EXPECT_TRUE(axis.ExtendItemAxis(-0.2));
    ExpectRange(axis.GetShownRange(), -0.25, 5, "not below -0.25");
}

namespace {

// Stands in for the cursor part: the test sets whether a caption is being placed and counts how
// often the chart clears the cursor.
struct CaptionCursor : CjeCursorPart {
    bool IsChartCaptionMode() override { return captionMode; }
    void Clear() override { ++clears; }
    bool captionMode = false;
    int clears = 0;
};

CjeDocPartCreators ChartCreators() {
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    InstallAnalysisParts(creators);
    // Set after InstallAnalysisParts, so that the double replaces whatever cursor creator is there
    // by then.
    creators.cursor = [] { return std::make_unique<CaptionCursor>(); };
    return creators;
}

class ChartDoc : public AnalysisDocFixture {
protected:
    ChartDoc() : AnalysisDocFixture(ChartCreators()) {}
    // A cast to a reference throws if the document holds another type, so a wrong part fails the
    // test here and not through a bad pointer.
    CjeChart& Chart() { return dynamic_cast<CjeChart&>(doc.GetChart()); }
    CaptionCursor& Cursor() { return dynamic_cast<CaptionCursor&>(doc.GetCursor()); }
};

} // namespace

TEST_F(ChartDoc, ChoosesValueChannelsAgainstTheItemRows) {
    TestChannel* items = Channel(CjeSOBKind::ItemChannel, u"Item");
    MakeItems(*items, 10);
    TestChannel* a = Channel(CjeSOBKind::AnalogChannel, u"A");
    TestChannel* b = Channel(CjeSOBKind::AnalogChannel, u"B");
    Chart().ChooseDefaults();
    CjeChartParam& p = Chart().GetParams();
    EXPECT_EQ(p.GetChannelA(), a);
    EXPECT_EQ(p.GetChannelB(), b);
    EXPECT_EQ(p.GetItemChannel(), items);
    EXPECT_EQ(p.format, ChartFormat::OneAxisFromZero);

    // Picking the B channel first swaps the two.
    Forget();
    // B is already the second channel. A therefore moves into B's place, and the chart never shows
    // one channel twice.
    Chart().SetFirstChannel(b);
    EXPECT_EQ(p.GetChannelA(), b);
    EXPECT_EQ(p.GetChannelB(), a);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Sent(CjeHint::ChartParameters));

    // The keys come in falling order and are sorted by row: 102 is row 2 and 105 is row 5, and the
    // end is one past the last row, so 2 to 6.
    Chart().SetItemRange(105, 102);
    ExpectRange(p.itemScale.GetShownRange(), 2, 6, "keys at rows 5 and 2");
    Chart().SetItemRange(105, 999);
    ExpectRange(p.itemScale.GetShownRange(), 2, 6, "an unknown key changes nothing");

    // A channel that goes gives its scale to the item channel.
    const CjeChannel* gone = a;
    // After the swap this channel sits in the second place. From here on its old address is only
    // compared, never followed.
    a->Delete();
    EXPECT_NE(p.GetChannelA(), gone);
    EXPECT_NE(p.GetChannelB(), gone);
}

// The channel choice keeps whether the bars start at 0 and drops the second axis; a stored
// number no format names becomes the plain format, with the second axis only when two
// channels of different quantities are shown.
TEST_F(ChartDoc, TheChannelChoiceSettlesTheFormat) {
    TestChannel* items = Channel(CjeSOBKind::ItemChannel, u"Item");
    MakeItems(*items, 10);
    Channel(CjeSOBKind::AnalogChannel, u"A");
    TestChannel* b = Channel(CjeSOBKind::AnalogChannel, u"B");
    struct Case {
        std::int32_t stored;
        ChartFormat withTwo;
        ChartFormat withOne;
    };
    // Formats 0, 1 and 3 survive the choice, while 2 and 4 fall back to the one-axis formats. 5
    // and -1 are named by no format, and only for them does the number of shown channels make a
    // difference.
    const Case cases[] = {
        {0, ChartFormat::OneAxis, ChartFormat::OneAxis},
        {1, ChartFormat::OneAxisFromZero, ChartFormat::OneAxisFromZero},
        {2, ChartFormat::OneAxis, ChartFormat::OneAxis},
        {3, ChartFormat::BothFromZero, ChartFormat::BothFromZero},
        {4, ChartFormat::OneAxisFromZero, ChartFormat::OneAxisFromZero},
        {5, ChartFormat::TwoAxes, ChartFormat::OneAxis},
        {-1, ChartFormat::TwoAxes, ChartFormat::OneAxis},
    };
    for (const Case& c : cases) {
        for (bool two : {true, false}) {
            SCOPED_TRACE(testing::Message() << "stored " << c.stored << (two ? ", two channels" : ", one"));
            // Hiding B leaves AutoChoose with A alone. The format is set again in each round
            // because AutoChoose overwrites it.
            b->m_shown = two;
            Chart().GetParams().format = ChartFormatOfStored(c.stored);
            Chart().AutoChoose();
            EXPECT_EQ(Chart().GetParams().format, two ? c.withTwo : c.withOne);
        }
    }
}

TEST_F(ChartDoc, OrientationGridAndRow) {
    TestChannel* items = Channel(CjeSOBKind::ItemChannel, u"Item");
    MakeItems(*items, 10);
    Chart().ChooseDefaults();
    // ChooseDefaults may itself mark the document and send hints; without this the check that
    // SetVertical does nothing would prove nothing.
    Forget();
    Chart().SetVertical();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(owner.hints.empty()) << "already vertical";

    Cursor().captionMode = true;
    Chart().SetHorizontal();
    EXPECT_FALSE(Chart().GetParams().vertical);
    EXPECT_EQ(Cursor().clears, 1) << "caption mode ends first";
    EXPECT_TRUE(Sent(CjeHint::ChartParameters));
    Forget();
    Chart().ToggleGrid();
    EXPECT_FALSE(Chart().GetParams().grid);
    EXPECT_TRUE(doc.IsModified());

    Chart().SetRow(4);
    // ClampIndex reports whether it had to move the row. Row 4 fits into ten rows and stays; row
    // 40 is brought back to 9, the last one.
    EXPECT_FALSE(Chart().ClampIndex());
    doc.UpdateAllViews(nullptr, CjeHint::TableRows, nullptr);
    EXPECT_EQ(Chart().GetRow(), 0) << "hint 83 resets a valid row";
    Chart().SetRow(40);
    EXPECT_TRUE(Chart().ClampIndex());
    EXPECT_EQ(Chart().GetRow(), 9);
}

namespace {

// Gives the size of the bytes when the text is not found, so the caller has to check the result
// before using it as an index.
std::size_t Find(const std::vector<std::uint8_t>& bytes, const char* text) {
    auto it = std::search(bytes.begin(), bytes.end(), text, text + std::strlen(text));
    return static_cast<std::size_t>(it - bytes.begin());
}

} // namespace

TEST(CjeChart, StoresVersionTwoAndReadsTheOldestLayoutWithItsTail) {
    TestChannel items;
    MakeItems(items, 10);
    CjeChart chart;
    chart.GetParams().SetItemChannel(&items);
    chart.GetParams().vertical = false;
    chart.GetParams().format = ChartFormat::TwoAxes;
    chart.SetRow(3);

    VectorArchive out(true);
    // The item channel is stored as a reference into the archive's object table, so the reader
    // must register the same channel before it reads.
    ArchiveRegisterObject(out, static_cast<CjeChannel*>(&items));
    chart.Serialize(out);
    {
        VectorArchive in(out.bytes);
        ArchiveRegisterObject(in, static_cast<CjeChannel*>(&items));
        CjeChart read;
        read.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(read.GetRow(), 3);
        EXPECT_FALSE(read.GetParams().vertical);
        EXPECT_EQ(read.GetParams().GetItemChannel(), &items);
        VectorArchive again(true);
        ArchiveRegisterObject(again, static_cast<CjeChannel*>(&items));
        // Writing the read chart again and comparing the bytes also covers the fields that are not
        // checked by name.
        read.Serialize(again);
        EXPECT_EQ(again.bytes, out.bytes);
    }
    // A format number no format names reads back as it stands and is stored back unchanged.
    {
        CjeChart odd;
        odd.GetParams().format = ChartFormatOfStored(9);
        VectorArchive oddOut(true);
        odd.Serialize(oddOut);
        VectorArchive in(oddOut.bytes);
        CjeChart read;
        read.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(StoredChartFormat(read.GetParams().format), 9);
        VectorArchive again(true);
        read.Serialize(again);
        EXPECT_EQ(again.bytes, oddOut.bytes);
    }

    // The oldest layout: both versions 1, no orientation and no row in place; they follow
    // the document's other parts.
    std::vector<std::uint8_t> old = out.bytes;
    // The low byte of a version comes first. In front of a class name stand two bytes of version
    // and two of name length, which puts the parameters' version four bytes before the name.
    ASSERT_EQ(old[0], 2);
    old[0] = 1;
    std::size_t param = Find(old, "CjeChartParam");
    ASSERT_LT(param, old.size());
    ASSERT_EQ(old[param - 4], 2);
    old[param - 4] = 1;
    // Cuts off the orientation, one byte, and the row, four bytes, which close the current layout.
    old.resize(old.size() - 5);
    std::size_t body = old.size();
    VectorArchive tail(true);
    tail.WriteBool(false);
    tail.WriteInt32(3);
    old.insert(old.end(), tail.bytes.begin(), tail.bytes.end());

    for (bool readTail : {false, true}) {
        VectorArchive in(old);
        ArchiveRegisterObject(in, static_cast<CjeChannel*>(&items));
        CjeChart read;
        // Row 7 is set beforehand, so the 0 found later shows that reading resets the row.
        read.SetRow(7);
        read.Serialize(in);
        // Serialize must stop at the end of the chart's own body and leave the five trailing bytes
        // for LoadTrailer.
        EXPECT_EQ(in.pos, body);
        EXPECT_EQ(read.GetRow(), 0);
        EXPECT_TRUE(read.GetParams().vertical);
        if (readTail) {
            // The document reads the trailer through its parts' common base.
            static_cast<CjeDocRoot&>(read).LoadTrailer(in, 1);
            EXPECT_EQ(in.pos, in.bytes.size());
            EXPECT_EQ(read.GetRow(), 3);
            EXPECT_FALSE(read.GetParams().vertical);
        }
    }
}
