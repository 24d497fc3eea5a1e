/*
 * Checks the names, labels, number texts and recalculated values of timing channels against a
 * logger whose answers are fixed by simple rules. The document builds that logger through its part
 * creators, and the channels reach it through the document. Two file-level variables steer its
 * set-up type and significant figures, so a test can change them while the channels exist.
 */
#include "engine/document/channels/CjeChannelTimerBase.h"

#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Read afresh at every logger call; SetUp restores both before each test, so a value left by one
// test can't reach the next.
int g_setupType = 0;
int g_figures = 4;

// The document's timing logger as the timing channels ask it: speed chosen, each stored
// result a number made of quantity, kind and item, and the set-up type and significant
// figures the test chooses (four unless it says).
class TimingLogger : public CjeLoggerPart {
public:
    int TimingQuantity() const override { return 1; }
    // Quantity 1, kind 2, item 0 gives 120; each part keeps its own digit while kind and item stay
    // below ten.
    double TimingStoredResult(int quantity, int resultKind, int item) const override {
        return quantity * 100 + resultKind * 10 + item;
    }
    int TimingSetupType() const override { return g_setupType; }
    bool TimingEntry(int quantity, CjeTimingEntry& entry) const override {
        entry.units = quantity == 0 ? u"s" : u"m/s";
        entry.precision = 3;
        entry.low = 0;
        entry.high = quantity == 0 ? 5 : 2;
        return true;
    }
    int TimingFigures() const override { return g_figures; }
};

CjeDocPartCreators TimingParts() {
    CjeDocPartCreators parts = CjeDocPartCreators::StandIns();
    parts.timer = [] { return std::make_unique<TimingLogger>(); };
    return parts;
}

class TimingChannels : public testing::Test {
protected:
    void SetUp() override {
        g_setupType = 0;
        g_figures = 4;
    }
    // Must be declared before doc, which is constructed from its services and dialogs and
    // destroyed before it.
    DocDouble seams{TimingParts()};
    CjeDoc doc{seams.services, seams.dialogs};
};

TEST_F(TimingChannels, ASpeedChannelIsNamedAfterItsGateAndLabelledByTheSetUp) {
    auto* speed = static_cast<CjeChannelTimerBase*>(doc.GetSys()->CreateSOB(CjeSOBKind::TimingResult));
    ASSERT_NE(speed, nullptr);
    speed->SetFromTimer(1);
    EXPECT_EQ(speed->GetName(), u"Speed A");
    EXPECT_EQ(speed->GetSymbol(), u"SA");
    EXPECT_EQ(speed->GetUnits(), u"m/s");
    // The upper limit 2 and the unit m/s come from TimingEntry for quantity 1.
    EXPECT_EQ(speed->GetScale().GetDefaultRange().max, 2);
    EXPECT_EQ(speed->GetBitmapId(), 21232);
    CxxTString label, without, units, factor;
    speed->GetAxisLabels(label, without, units, factor);
    EXPECT_EQ(label, u"Speed passing through A");
    // No new SetFromTimer is needed: the axis label follows the set-up type at the time of the
    // call.
    g_setupType = 1;
    speed->GetAxisLabels(label, without, units, factor);
    EXPECT_EQ(label, u"Speed from A to B");

    // From A to B names the gates but keeps the plain symbol.
    speed->SetFromTimer(3);
    EXPECT_EQ(speed->GetName(), u"Speed AB");
    EXPECT_EQ(speed->GetSymbol(), u"S");

    auto* time = static_cast<CjeChannelTimerTime*>(doc.GetSys()->CreateSOB(CjeSOBKind::TimingTime));
    time->SetFromTimer(2);
    EXPECT_EQ(time->GetName(), u"Time");
    EXPECT_EQ(time->GetUnits(), u"s");
    g_setupType = 2;
    time->GetAxisLabels(label, without, units, factor);
    EXPECT_EQ(label, u"Time from A to B");
    g_setupType = 0;
    time->GetAxisLabels(label, without, units, factor);
    EXPECT_EQ(label, u"Elapsed time");
}

TEST_F(TimingChannels, SentinelsPrintTheirWordsAndValuesTheTimingFigures) {
    auto* speed = static_cast<CjeChannelTimerBase*>(doc.GetSys()->CreateSOB(CjeSOBKind::TimingResult));
    speed->m_decimals = 4;
    CxxTString text;
    // The two sentinels differ by only 0.9, so they must be told apart exactly. False marks a text
    // that is no number, even though words were written.
    EXPECT_FALSE(speed->FormatValue(text, -999999.9, false));
    EXPECT_EQ(text, u"invalid");
    EXPECT_FALSE(speed->FormatValue(text, -999999.0, false));
    EXPECT_EQ(text, u"no data");
    EXPECT_FALSE(speed->FormatValueOrEmpty(text, -999999.0, false));
    EXPECT_EQ(text, u"");
    // Four significant figures, shown with four decimals.
    EXPECT_TRUE(speed->FormatValueFull(text, 1.23456));
    // Rounding to four figures gives 1.235, then the fourth decimal is filled with a zero.
    EXPECT_EQ(text, u"1.2350");

    // A live value's text keeps the figures of its set when the set-up's change before the
    // first read.
    speed->SetLiveValue(1.23456);
    g_figures = 2;
    EXPECT_EQ(speed->GetMonitorSlot().reading.Text(), u"1.2350");
    // Setting the value again takes up the two figures: 1.23456 becomes 1.2, shown as 1.2000.
    speed->SetLiveValue(1.23456);
    EXPECT_EQ(speed->GetMonitorSlot().reading.Text(), u"1.2000");
}

TEST_F(TimingChannels, RecalculationGivesEveryItemTheStoredResult) {
    ASSERT_TRUE(doc.SetItemCount(3));
    auto* speed = static_cast<CjeChannelTimerBase*>(doc.GetSys()->CreateSOB(CjeSOBKind::TimingResult));
    speed->SetFromTimer(2);
    std::vector<double> live;
    for (int item = 0; item < 3; ++item) {
        speed->RecalculateItem(item);
        live.push_back(speed->GetLiveValue());
    }
    // Quantity 1 and kind 2 make 120, plus the item index.
    EXPECT_EQ(live, (std::vector<double>{120, 121, 122}));
    speed->RecomputeAll(3);
    // Reads the stored value of item 2, where the loop above looked at the live value.
    EXPECT_EQ(speed->GetValue(2), 122);
}

} // namespace
