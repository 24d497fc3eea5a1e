// A channel's values as text, its item comparison, rounding and decimal steps.
#include "engine/document/channels/CjeChannelReal.h"

#include "core/CxxNumberFormat.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cje_channel_format_test {

namespace {

constexpr double m = -999999.0;
constexpr double f = -999999.9;

// Replaces whatever the channel held, item i taking values[i]; the count is set last, once all the
// values are in place.
void Fill(CjeChannelReal& channel, const std::vector<double>& values) {
    const int n = static_cast<int>(values.size());
    channel.ClearItems();
    channel.Truncate(n);
    for (int i = 0; i < n; ++i)
        channel.SetValue(i, values[static_cast<std::size_t>(i)]);
    channel.SetItemCount(n);
}

// All three formatters return false for both sentinels, but only FormatValue puts words in their
// place; the other two leave an empty text.
TEST(CjeChannelFormat, SentinelsGiveTheirTextsAndFalse) {
    CjeChannelReal c;
    struct Case {
        double value;
        const char16_t* text;
    } cases[] = {{m, u"no data"}, {f, u"invalid"}};
    for (const Case& k : cases) {
        // The text starts with old content, so a call that returned false without writing to it
        // would be caught.
        CxxTString text = u"old";
        EXPECT_FALSE(c.FormatValue(text, k.value, true));
        EXPECT_EQ(text, k.text);
        text = u"old";
        EXPECT_FALSE(c.FormatValueOrEmpty(text, k.value, true));
        EXPECT_EQ(text, u"");
        text = u"old";
        EXPECT_FALSE(c.FormatValueFull(text, k.value));
        EXPECT_EQ(text, u"");
    }
    // A value merely near a sentinel is a number.
    CxxTString text;
    EXPECT_TRUE(c.FormatValue(text, -999999.5, false));
    EXPECT_EQ(text, u"-999999.5");

    // This channel shows one decimal, so 1.26 reads 1.3, and the missing item 1 is empty or worded
    // depending on the call.
    Fill(c, {1.26, m});
    EXPECT_EQ(c.GetValueTextOrEmpty(1, text), u"");
    EXPECT_EQ(c.GetValueText(1, text), u"no data");
    EXPECT_EQ(c.GetValueText(0, text), u"1.3");
}

TEST(CjeChannelFormat, TheDisplayFactorScalesShownTextsButNotFileTexts) {
    CjeChannelReal c;
    c.m_decimals = 2;
    c.GetScale().SetDefaultRange(CjeMinMaxReal(0, 1e6));
    // The expected texts below rest on this factor: 12340 is shown as 12.34 only when divided by
    // 1000.
    ASSERT_EQ(c.GetScale().GetFactor(), 1000);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        LocaleGuard guard(locale);
        CxxTString text;
        EXPECT_TRUE(c.FormatValue(text, 12340, true));
        CxxTString expected = u"12.34";
        DecimalPointToLocale(expected);
        EXPECT_EQ(text, expected);
        // The full text takes neither the factor nor the locale: it stays 12340.00, with a point,
        // under the German locale too.
        EXPECT_TRUE(c.FormatValueFull(text, 12340));
        EXPECT_EQ(text, u"12340.00");
        EXPECT_EQ(c.MaxValueTextLength(12340, -123450, true), 7); // "12.34" against "-123.45"
        // Two decimals after dividing by 1000 make a step of 10 in the stored value, so 12345
        // (12.345 shown) goes to 12350.
        EXPECT_EQ(c.RoundValue(12345, 0, -1, true), 12350) << "two decimals of thousands";
    }
}

TEST(CjeChannelFormat, ItemsSortWithSentinelsLastInBothDirections) {
    CjeChannelReal c;
    Fill(c, {3, m, 1, 3});
    // Items 0 and 3 both hold 3 and keep their item order; the missing item 1 comes last although
    // its number is the lowest.
    EXPECT_EQ(c.GetValidOrder().GetSortedItems(), (std::vector<std::int32_t>{2, 0, 3, 1}));

    // A reversed displayed range turns the order round; the position range still covers
    // the values between the two bounds.
    c.GetScale().SetRange(CjeMinMaxReal(3.5, 0.5));
    ASSERT_GT(c.GetScale().GetShownRange().min, c.GetScale().GetShownRange().max);
    // Drops the order built for the ascending range, so that GetValidOrder builds one for the
    // reversed range.
    c.ResetOrder();
    CjeOrder& order = c.GetValidOrder();
    EXPECT_FALSE(order.IsAscending());
    // Only the values turn round: the equal items 0 and 3 still stand in item order and the
    // missing item 1 is still last.
    EXPECT_EQ(order.GetSortedItems(), (std::vector<std::int32_t>{0, 3, 2, 1}));
    EXPECT_EQ(order.GetPositionRangeStored().min, 0);
    // Positions 0 to 2 hold 3, 3 and 1, all between 3.5 and 0.5; position 3 is the missing value
    // and stays outside.
    EXPECT_EQ(order.GetPositionRangeStored().max, 2);
    // The value 2 lies midway between the 3 at position 1 and the 1 at position 2.
    EXPECT_EQ(order.FindPosition(2), 1) << "half-way goes to the earlier position";

    // Direction affects only real, differing values. Equal values go by item number both ways, and
    // a missing one comes after a real one both ways. Item 5 is past the four filled items and
    // counts as missing.
    struct Case {
        int a, b;
        bool ascending;
        int result;
    } cases[] = {
        {0, 2, true, 1},  {0, 2, false, -1}, {1, 0, true, 1},  {1, 0, false, 1}, {0, 1, false, -1},
        {0, 3, true, -1}, {3, 0, false, 1},  {1, 1, true, -1}, {5, 1, true, 1}, // both missing: by item
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.CompareItems(k.a, k.b, k.ascending), k.result) << k.a << " " << k.b << " " << k.ascending;
}

// Direction -1 steps up, 1 steps down and 0 only rounds. The step follows the digit's power of
// ten, so 10 goes down to 9 but 20 to 10. Results stay between 10^-decimals and 10^(10 -
// decimals): at two decimals 0 gives 0.01 and 5e12 gives 1e8. Negative values and NaN give the
// lower bound.
TEST(CjeChannelFormat, RoundToFiguresStepsThroughOneDigitValues) {
    CjeChannelReal c;
    struct Case {
        double value;
        int direction, decimals;
        double result;
    } cases[] = {
        {0.7, -1, 2, 0.8},
        {9, -1, 2, 10},
        {1, 1, 2, 0.9},
        {0, 0, 2, 0.01},
        {0.3, 0, 2, 0.3},
        {20, 1, 0, 10},
        {10, 1, 0, 9},
        {0.01, 1, 2, 0.01},
        {9e9, -1, 0, 1e10},
        {5e12, 0, 2, 1e8},
        {-4, -1, 1, 0.1},
        {HUGE_VAL, 1, 2, 1e8},
        {-HUGE_VAL, -1, 2, 0.01},
        {std::nan(""), 0, 2, 0.01},
    };
    for (const Case& k : cases) {
        const double r = c.RoundToFigures(k.value, k.direction, k.decimals);
        EXPECT_NEAR(r, k.result, std::fabs(k.result) * 1e-12)
            << k.value << " " << k.direction << " " << k.decimals;
        // The upper bound is checked without the tolerance allowed above, so a result may not
        // exceed it even by a rounding error.
        EXPECT_LE(r, std::pow(10.0, 10 - k.decimals));
    }
    EXPECT_DOUBLE_EQ(RoundForDisplay(m, -1, 1), 0.1);
    // Unlike RoundToFigures, this keeps more than one digit: 2.25 goes down to 2.2 at one decimal.
    EXPECT_DOUBLE_EQ(RoundForDisplay(2.25, 1, 1), 2.2);
}

// Keeps the object of each DisplayChanged note that arrives through UpdateViews; notes to
// UpdateAllViews are not recorded. The pointers are only compared, not owned.
class RecordingOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote&) override {}
    void UpdateViews(const CjeHintNote& note) override {
        if (note.hint == CjeHint::DisplayChanged)
            objects.push_back(note.Object());
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    std::vector<CjeSOB*> objects;
};

TEST(CjeChannelFormat, DecimalsCycleBothWaysExceptForItemAndTextChannels) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    RecordingOwner owner;
    doc.SetOwner(&owner);
    CjeChannelReal c;
    // The channel is not created by the document's system, so it is given the document here; the
    // notes and the modified flag checked below are the document's.
    c.SetDoc(&doc);
    c.SetKind(CjeSOBKind::AnalogChannel);
    c.m_decimals = 0;
    std::vector<int> down;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(c.StepDecimals(false));
        down.push_back(c.m_decimals);
    }
    // The decimals run from 0 to 4 and wrap: down from 0 leads to 4, up from 4 to 0. Five steps
    // either way therefore end at 0 again.
    EXPECT_EQ(down, (std::vector<int>{4, 3, 2, 1, 0}));
    std::vector<int> up;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(c.StepDecimals(true));
        up.push_back(c.m_decimals);
    }
    EXPECT_EQ(up, (std::vector<int>{1, 2, 3, 4, 0}));
    // Five steps down and five up, with one note for each.
    EXPECT_EQ(owner.objects.size(), 10u);
    EXPECT_EQ(owner.objects.front(), &c);
    EXPECT_TRUE(doc.IsModified());

    for (CjeSOBKind kind : {CjeSOBKind::ItemChannel, CjeSOBKind::TextChannel}) {
        c.SetKind(kind);
        EXPECT_FALSE(c.CanStepDecimals());
        EXPECT_FALSE(c.StepDecimals(true));
        EXPECT_EQ(c.m_decimals, 0);
    }
    // The owner is declared after the document and so destroyed before it; detaching it keeps the
    // document from holding a dangling pointer in its destructor.
    doc.SetOwner(nullptr);
}

TEST(CjeChannelFormat, DisplayOrderGoesByKindGroupWhateverTheListPosition) {
    FactoryDoubles factory;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    // Made in the reverse of their display order.
    auto* calculated = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::Variable));
    auto* sensor = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
    auto* time = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::TimeChannel));
    auto* item = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::ItemChannel));
    const std::vector<CjeChannel*> display = {item, time, sensor, calculated};
    for (std::size_t i = 0; i < display.size(); ++i)
        for (std::size_t j = 0; j < display.size(); ++j) {
            // Every pair is compared both ways round and each channel with itself, so the sign
            // must flip with the arguments and zero is left for the same channel. Only the sign
            // counts, not the size.
            const int r = display[i]->CompareOrder(display[j]);
            EXPECT_EQ(r < 0, i < j) << i << " " << j;
            EXPECT_EQ(r == 0, i == j) << i << " " << j;
        }
}

// The item channel's Table hides rows; the order leaves them out of its visible part.
class RowChannel : public TestChannel {
public:
    bool IsRowHidden(int item) override { return hidden.count(item) > 0; }
    std::set<int> hidden;
};

TEST(CjeChannelFormat, HiddenRowsLeaveTheVisibleOrderAndForceRebuilds) {
    FactoryDoubles factory;
    CjeSOBCreator previous;
    // From here the system creates a RowChannel as its item channel, which is what makes the cast
    // below valid; the former creator is kept for the end.
    CjeRegisterSOBKind(
        CjeSOBKind::ItemChannel, [] { return std::make_unique<RowChannel>(); }, &previous);
    {
        DocDouble seams;
        CjeDoc doc{seams.services, seams.dialogs};
        auto* rows = static_cast<RowChannel*>(doc.GetSys()->CreateItemChannel());
        ASSERT_NE(rows, nullptr);
        CjeChannelReal c;
        c.SetDoc(&doc);
        Fill(c, {4, 3, 2, 1});
        rows->hidden = {1};
        CjeOrder& order = c.GetValidOrder();
        EXPECT_EQ(order.GetSortedItems(), (std::vector<std::int32_t>{3, 2, 1, 0}));
        // Item 1 keeps its place among the sorted items but has no visible position, so looking it
        // up gives -1.
        EXPECT_EQ(order.GetVisibleItems(), (std::vector<std::int32_t>{3, 2, 0}));
        EXPECT_EQ(order.VisiblePositionOf(1), -1);
        int item = 1;
        double value = 0;
        ASSERT_TRUE(order.FindNearestValid(&c, item, value)) << "a hidden item starts at its value";
        // Hidden item 1 holds 3, and its visible neighbours 2 and 4 are equally far away; the
        // lower one is found.
        EXPECT_EQ(value, 2);

        c.Truncate(5);
        c.SetLive(0.5);
        c.AddItem(4);
        // Adding the live 0.5 as item 4 leaves the order invalid. GetOrder hands it out in that
        // state, while GetValidOrder rebuilds it, with item 4 first as the lowest value and item 1
        // still left out.
        EXPECT_FALSE(c.GetOrder().IsValid());
        EXPECT_EQ(c.GetValidOrder().GetVisibleItems(), (std::vector<std::int32_t>{4, 3, 2, 0}));
    }
    // The block above ends first, so the document and its RowChannel are gone before the former
    // creator returns.
    CjeRegisterSOBKind(CjeSOBKind::ItemChannel, previous);
}

} // namespace

} // namespace cje_channel_format_test
