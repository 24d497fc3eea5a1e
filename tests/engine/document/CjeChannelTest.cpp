/*
 * Checks what channels share: the values with their item count, first item and sorted order, the
 * live and reference values with their texts, the slider mapping, and the stored layouts of
 * several versions. Fill gives a channel its items and Distinct sets its fields to recognisable
 * values. For the archive tests OldChannel writes an older layout field by field, and ReadChannel
 * loads those bytes into a fresh channel. Which layout is read also depends on a global version
 * class, so the tests that change it use a fixture that puts it back.
 */
#include "engine/document/channels/CjeChannel.h"

#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <limits>

namespace cje_channel_test {

namespace {

using namespace channel_bytes;

constexpr double m = -999999.0;
// Stands for a result that could not be worked out, such as a difference too large for a double.
// Like m it does not count as a live value, but where the two meet in a difference, f wins.
constexpr double f = -999999.9;

// A real channel with the given values as its items 0 .. n-1.
void Fill(CjeChannelReal& channel, const std::vector<double>& values) {
    const int n = static_cast<int>(values.size());
    channel.ClearItems();
    // Truncate also grows: it brings the channel to n values, the new ones missing. It has to come
    // before the loop, because SetValue ignores an item the channel does not hold. The item count
    // is kept apart from the values and is set last.
    channel.Truncate(n);
    for (int i = 0; i < n; ++i)
        channel.SetValue(i, values[static_cast<std::size_t>(i)]);
    channel.SetItemCount(n);
}

std::vector<double> Values(CjeChannelReal& channel) {
    return {channel.GetValues().begin(), channel.GetValues().end()};
}

// The parts of the layout that other classes write, reachable for the fixtures.
class FixtureChannel : public CjeChannelReal {
public:
    using CjeChannel::SerializeSceneSource;
    using CjeChannel::SerializeTableColumn;
};

TEST(CjeChannel, NewChannelsTakeTheNextSymbolAndNameAndTheDocumentsItems) {
    CjeSOBCreator previous;
    CjeRegisterSOBKind(
        CjeSOBKind::AnalogChannel, [] { return std::make_unique<CjeChannelReal>(); }, &previous);
    {
        // The inner scope destroys the document and its channels before the previous creator is
        // put back.
        DocDouble seams;
        CjeDoc doc{seams.services, seams.dialogs};
        ASSERT_TRUE(doc.SetItemCount(7));
        auto* a = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        auto* b = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->GetSymbol(), u"A");
        EXPECT_EQ(a->GetName(), u"Data");
        EXPECT_EQ(b->GetSymbol(), u"B");
        EXPECT_EQ(b->GetName(), u"Data2");
        // The channel has room for the document's seven items from the start, but its own count
        // stays 0 until something is recorded.
        EXPECT_EQ(a->GetValues().size(), 7u);
        EXPECT_GE(a->GetCapacity(), 7);
        EXPECT_EQ(a->GetItemCount(), 0);
    }
    CjeRegisterSOBKind(CjeSOBKind::AnalogChannel, previous);
}

TEST(CjeChannel, ItemOperationsKeepValuesCountAndFirstItemInStep) {
    // Compact keeps the even items, so 5 items become (5 + 1) / 2 = 3 and a first item of 2
    // becomes 1; the array keeps its length and is filled up with missing values. DeleteFirst
    // moves the first item down with the data but not below zero: deleting 2 takes it from 1 to 0,
    // deleting 3 from 4 to 1. EraseFrom blanks the tail and keeps the length, while Truncate
    // shortens the array.
    struct Case {
        const char* what;
        std::vector<double> values;
        int first;
        void (*operation)(CjeChannelReal&);
        std::vector<double> valuesAfter;
        int countAfter;
        int firstAfter;
    } cases[] = {
        {"compact of 5", {0, 1, 2, 3, 4}, 2, [](CjeChannelReal& c) { c.Compact(); }, {0, 2, 4, m, m}, 3, 1},
        {"compact of 4", {0, 1, 2, 3}, 0, [](CjeChannelReal& c) { c.Compact(); }, {0, 2, m, m}, 2, 0},
        {"compact of 1", {5}, 0, [](CjeChannelReal& c) { c.Compact(); }, {5}, 1, 0},
        {"compact of 0", {}, 0, [](CjeChannelReal& c) { c.Compact(); }, {}, 0, 0},
        {"delete first 2", {0, 1, 2, 3}, 1, [](CjeChannelReal& c) { c.DeleteFirst(2); }, {2, 3}, 2, 0},
        {"delete first 3 of 5",
         {0, 1, 2, 3, 4},
         4,
         [](CjeChannelReal& c) { c.DeleteFirst(3); },
         {3, 4},
         2,
         1},
        {"delete first beyond the data", {0, 1}, 0, [](CjeChannelReal& c) { c.DeleteFirst(9); }, {}, 0, 0},
        {"delete one item", {0, 1, 2}, 0, [](CjeChannelReal& c) { c.DeleteItem(1); }, {0, 2}, 2, 0},
        {"delete beyond the count", {0, 1}, 0, [](CjeChannelReal& c) { c.DeleteItem(5); }, {0, 1}, 2, 0},
        {"erase from 1", {0, 1, 2}, 0, [](CjeChannelReal& c) { c.EraseFrom(1); }, {0, m, m}, 1, 0},
        {"truncate to 1", {0, 1, 2}, 0, [](CjeChannelReal& c) { c.Truncate(1); }, {0}, 1, 0},
        {"truncate below zero", {0, 1}, 0, [](CjeChannelReal& c) { c.Truncate(-3); }, {}, 0, 0},
        {"cleared", {0, 1}, 0, [](CjeChannelReal& c) { c.ClearItems(); }, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CjeChannelReal channel;
        Fill(channel, c.values);
        channel.SetFirstItem(c.first);
        c.operation(channel);
        EXPECT_EQ(Values(channel), c.valuesAfter);
        EXPECT_EQ(channel.GetItemCount(), c.countAfter);
        EXPECT_EQ(channel.GetFirstItem(), c.firstAfter);
    }
}

TEST(CjeChannel, GrowingByOneItemAddsAMissingValueAndACutBelowTheCountStillCuts) {
    // Grown within its room one item at a time, as a recording grows it: a missing value
    // at the end, with the count and the built order as they were.
    CjeChannelReal channel;
    Fill(channel, {3, 1, 2});
    // Room for eight values, so the step to four below needs no new storage.
    channel.Reserve(8);
    // GetValidOrder builds the order if need be. GetOrder only hands out what is there, which is
    // why the later checks use it: they must not rebuild what they ask about.
    ASSERT_TRUE(channel.GetValidOrder().IsValid());
    channel.Truncate(4);
    EXPECT_EQ(Values(channel), (std::vector<double>{3, 1, 2, m}));
    EXPECT_EQ(channel.GetItemCount(), 3);
    EXPECT_TRUE(channel.GetOrder().IsValid());
    // The same one-item step on a channel counting more items than it holds is a cut.
    channel.SetItemCount(7);
    ASSERT_TRUE(channel.GetValidOrder().IsValid());
    channel.Truncate(5);
    EXPECT_EQ(Values(channel), (std::vector<double>{3, 1, 2, m, m}));
    EXPECT_EQ(channel.GetItemCount(), 5);
    EXPECT_FALSE(channel.GetOrder().IsValid());
}

TEST(CjeChannel, AnItemIsAddedOnlyForALiveValue) {
    struct Case {
        double live;
        int count;
    } cases[] = {{2.5, 8}, {m, 5}, {f, 5}};
    for (const Case& c : cases) {
        CjeChannelReal channel;
        Fill(channel, {0, 1, 2, 3, 4});
        // Makes room for items 5 to 9 while the count stays 5, so that AddItem(7) has a place to
        // write to.
        channel.Truncate(10);
        channel.SetLive(c.live);
        channel.AddItem(7);
        // A live 2.5 at item 7 raises the count to 7 + 1 = 8. A missing or failed value leaves it
        // at 5, although the value itself is still written to item 7.
        EXPECT_EQ(channel.GetItemCount(), c.count) << c.live;
        EXPECT_EQ(channel.GetValue(7), c.live);
        // The unconditional form takes the count to 8 + 1 = 9, whatever the live value is.
        channel.AddItemAlways(8);
        EXPECT_EQ(channel.GetItemCount(), 9);
    }
    // Counts at the limit neither overflow nor go negative.
    CjeChannel plain;
    // Halving rounds up, and adding 1 to 2147483647 first would overflow 32 bits; the result has
    // to be 1073741824. The first item is halved the same way.
    plain.SetItemCount(INT32_MAX);
    plain.SetFirstItem(INT32_MAX);
    plain.Compact();
    EXPECT_EQ(plain.GetItemCount(), 1073741824);
    EXPECT_EQ(plain.GetFirstItem(), 1073741824);
    plain.SetLive(1);
    // Holding this item would need a count of INT32_MAX + 1, which does not exist, so the count
    // stays as it was.
    plain.AddItem(INT32_MAX);
    EXPECT_EQ(plain.GetItemCount(), 1073741824);

    CjeChannelReal channel;
    Fill(channel, {1, 2});
    // Reading outside the held values gives a missing value, and writing there is ignored and does
    // not grow the channel.
    EXPECT_EQ(channel.GetValue(-1), m);
    EXPECT_EQ(channel.GetValue(2), m);
    channel.SetValue(2, 9);
    channel.SetValue(-1, 9);
    EXPECT_EQ(Values(channel), (std::vector<double>{1, 2}));
}

// The value text follows the live value only while the document's logger runs.
void CjeReplayCheck(CjeChannelReal& channel) {
    // The document lives only as long as this function, so the channel is detached from it at the
    // end; otherwise the caller would go on with a dangling pointer.
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    doc.SelectLogger();
    CjeLoggerPart* logger = doc.GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    channel.SetDoc(&doc);
    CjeSpan span = channel.GetSpan();
    // The text shown while no run is on. It differs from the live 31, so the checks can tell which
    // of the two was used.
    span.originText = u"7";
    channel.SetSpan(span, false);
    channel.SetLiveValue(31);
    CxxTString text;
    EXPECT_EQ(channel.GetValueText(text), u"7");
    logger->m_state = CjeLoggerState::Running;
    EXPECT_EQ(channel.GetValueText(text), u"31.0");
    channel.SetName(u"T");
    channel.SetUnits(u"K");
    EXPECT_EQ(channel.GetValueLabel(text), u"T = 31.0 K");
    logger->m_state = CjeLoggerState::Idle;
    channel.SetDoc(nullptr);
}

TEST(CjeChannel, LiveValuesFollowTheItemsOfARun) {
    // The change is live minus reference. A missing operand makes it missing and a failed one
    // makes it failed, even against a missing one. 1e308 - (-1e308) exceeds the range of a double
    // and is reported as failed, not as infinity.
    struct Case {
        double live, reference, change;
    } cases[] = {
        {5, 3, 2}, {5, m, m}, {m, 3, m}, {f, m, f}, {5, f, f}, {1e308, -1e308, f},
    };
    for (const Case& c : cases) {
        CjeChannelReal channel;
        channel.SetLiveAndReference(c.live, c.reference);
        EXPECT_EQ(channel.GetLiveChange(), c.change) << c.live << " " << c.reference;
    }

    CjeChannelReal channel;
    Fill(channel, {10, 20, 30, 40});
    // Cleared first, so that the flag found set below comes from BeginRun.
    channel.m_changed = false;
    // A run beginning at item 2 starts from the two items before it: item 1 is the live value, 20,
    // and item 0 the reference, 10. The following step to item 2 moves the 20 to the reference and
    // takes 30 as the live value.
    channel.BeginRun(2);
    EXPECT_EQ(channel.GetLiveValue(), 20);
    EXPECT_EQ(channel.GetReferenceValue(), 10);
    EXPECT_TRUE(channel.m_changed);
    channel.StepItem(2);
    EXPECT_EQ(channel.GetLiveValue(), 30);
    EXPECT_EQ(channel.GetReferenceValue(), 20) << "the saved live value becomes the reference";
    EXPECT_TRUE(channel.IsLiveValid());

    // EndSample tells whether the sample brought a new live value. Nothing is set in the first
    // pair, so it returns 0; in the second the value goes from 30 to 31 and it returns 1.
    channel.BeginSample();
    EXPECT_EQ(channel.EndSample(), 0);
    channel.BeginSample();
    channel.SetLiveValue(31);
    // SetLiveValue may have raised the flag already, so it is cleared here to show that EndSample
    // sets it.
    channel.m_changed = false;
    EXPECT_EQ(channel.EndSample(), 1);
    EXPECT_TRUE(channel.m_changed);

    channel.SaveMonitorValues();
    channel.SetLiveValue(m);
    EXPECT_FALSE(channel.IsLiveValid());
    channel.RestoreMonitorValues();
    EXPECT_EQ(channel.GetLiveValue(), 31);

    // The monitor's range texts, and the value text a running logger shows.
    channel.GetScale().SetRange(CjeMinMaxReal(2, 5));
    channel.SetMonitorRangeSymmetric(channel.GetMonitorSlot(), false);
    EXPECT_EQ(channel.GetMonitorSlot().rangeLow, -3);
    EXPECT_EQ(channel.GetMonitorSlot().highText, u"3.0");
    channel.SetMonitorRangeMissing(channel.GetMonitorSlot(), false);
    EXPECT_EQ(channel.GetMonitorSlot().lowText, u"no data");

    CjeReplayCheck(channel);

    CjeChannelReal replay;
    // The trailing missing value is not replayed, so the length is 2 although three items are
    // counted.
    Fill(replay, {4, 5, m});
    int length = 0;
    EXPECT_TRUE(replay.PrepareReplay(0, length));
    EXPECT_EQ(length, 2);
    replay.ReplayItem(1);
    EXPECT_EQ(replay.GetLiveValue(), 5);
}

// A live value's text is made only when something reads it; it must still be the text the
// channel gave the value when it was set, whatever changed since, and a copy must keep it.
TEST(CjeChannel, ALiveValuesTextIsTheOneItHadWhenSet) {
    CjeChannelReal real;
    CjeChannelItem items;
    for (CjeChannel* channel : {static_cast<CjeChannel*>(&real), static_cast<CjeChannel*>(&items)}) {
        for (double value : {2.345, -17.0, m, f}) {
            channel->m_decimals = 2;
            CxxTString expected;
            // Worked out with two decimals before the value is set, as the yardstick for the later
            // reads. The decimals then change to 5, so a text made from the current settings at
            // the time of reading would differ.
            const bool valid = channel->FormatValue(expected, value, true);
            channel->SetLiveValue(value);
            channel->SetReferenceValue(value);
            channel->m_decimals = 5;
            // The copy is taken before anything has read the text, so it has to carry all that is
            // needed to make the text later.
            const CjeMonitorValue copy = channel->GetMonitorSlot().reading;
            const CjeMonitorSlot& slot = channel->GetMonitorSlot();
            EXPECT_EQ(slot.reading.textValid, valid) << value;
            EXPECT_EQ(slot.reading.Text(), expected) << value;
            EXPECT_EQ(slot.firstValue.Text(), expected) << value;
            EXPECT_EQ(copy.Text(), expected) << value;
            // The value is the same as before, but setting it again has to renew the text: -17
            // goes from two decimals to five. A shortcut that skips equal values would keep the
            // old text.
            channel->SetLiveValue(value);
            if (valid && channel == &real) {
                EXPECT_NE(slot.reading.Text(), expected) << "set again, it takes today's decimals " << value;
            }
            // Set twice before anything reads it, the decimals changed in between: the
            // second set's decimals hold.
            channel->m_decimals = 2;
            channel->SetLiveValue(value);
            channel->m_decimals = 5;
            channel->SetLiveValue(value);
            CxxTString now;
            channel->FormatValue(now, value, true);
            EXPECT_EQ(slot.reading.Text(), now) << "set twice " << value;

            // Saved, stepped on and restored within the channel before anything reads it,
            // the text is still the one the value was set with.
            channel->m_decimals = 2;
            channel->SetLiveValue(value);
            channel->SetReferenceValue(value);
            // Saves a value whose text has not been read yet. StepLiveValue then moves the live
            // value to the reference, and both that move and the later restore have to keep the
            // two decimals of the set, not the five now in force.
            channel->SaveMonitorValues();
            channel->m_decimals = 5;
            channel->StepLiveValue(1.5);
            EXPECT_EQ(slot.firstValue.Text(), expected) << "stepped on " << value;
            EXPECT_EQ(slot.firstValue.textValid, valid) << value;
            channel->SetLiveValue(7.25);
            channel->SetReferenceValue(7.25);
            channel->RestoreMonitorValues();
            EXPECT_EQ(slot.reading.Text(), expected) << "restored " << value;
            EXPECT_EQ(slot.firstValue.Text(), expected) << "restored " << value;
            EXPECT_EQ(slot.reading.value, value);
        }
    }

    // Each thing a value's text depends on, changed between the set and the first read: the
    // text is the one worked out with the settings of the set, for the live value and for
    // the reference alike.
    using ChangeOf = void (*)(CjeChannel&);
    const ChangeOf toUnits = [](CjeChannel& c) { c.GetScale().SetDefaultRange(CjeMinMaxReal(0, 50)); };
    const ChangeOf toThousandths = [](CjeChannel& c) {
        c.GetScale().SetDefaultRange(CjeMinMaxReal(0, 0.01));
    };
    // Each case sets a value under one group of settings, applies change and expects the text of
    // the first group. With four decimals -1.2345 stays whole although the decimals drop to 0
    // afterwards. With the range 0 to 50 the value 0.0012345 reads 0.00 at two decimals, and a
    // display factor that arrives later must not turn it into 1.23.
    struct Change {
        const char* what;
        bool timeChannel;
        std::int32_t decimals;
        CjeMinMaxReal range; // the default range, which gives the display factor
        double value;
        ChangeOf change;
        const char16_t* text;
    } changes[] = {
        {"more decimals", false, 2, {0, 50}, 1.2345, [](CjeChannel& c) { c.m_decimals = 4; }, u"1.23"},
        {"fewer decimals", false, 4, {0, 50}, -1.2345, [](CjeChannel& c) { c.m_decimals = 0; }, u"-1.2345"},
        // 0 to 0.01 shows thousandths: 0.0012345 reads 1.23 (×10⁻³).
        {"factor gone", false, 2, {0, 0.01}, 0.0012345, toUnits, u"1.23"},
        {"factor come", false, 2, {0, 50}, 0.0012345, toThousandths, u"0.00"},
        {"time decimals", true, 3, {0, 50}, 2.5, [](CjeChannel& c) { c.m_decimals = 1; }, u"2.500"},
    };
    for (const Change& c : changes) {
        for (const bool reference : {false, true}) {
            CjeChannelReal real;
            CjeChannelTime time;
            CjeChannel& channel = c.timeChannel ? static_cast<CjeChannel&>(time) : real;
            channel.m_decimals = c.decimals;
            // Decimals and range have to be in place before the value is set, since the text
            // belongs to the settings of that moment.
            channel.GetScale().SetDefaultRange(c.range);
            if (reference)
                channel.SetReferenceValue(c.value);
            else
                channel.SetLiveValue(c.value);
            c.change(channel);
            const CjeMonitorSlot& slot = channel.GetMonitorSlot();
            EXPECT_EQ((reference ? slot.firstValue : slot.reading).Text(), c.text)
                << c.what << (reference ? " (reference)" : " (live)");
        }
    }
}

TEST(CjeChannel, SliderMapsTheAutomaticRangeAndNeverLeavesIt) {
    CjeChannelReal channel;
    channel.GetScale().SetDefaultRange(CjeMinMaxReal(0, 50));
    // The slider runs downwards, with position 0 at the top of the range: 25 of 100 leaves 75 % of
    // 0 to 50, which is 37.5. GetSliderRange goes the other way, returning 75 as the value and 100
    // - 75 = 25 as the position.
    EXPECT_EQ(channel.SetValueFromSlider(25, 0, 100), 37.5);
    EXPECT_TRUE(channel.GetLiveFlag());
    int low = -1, high = -1, position = -1;
    EXPECT_EQ(channel.GetSliderRange(low, high, position), 75);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(position, 25);

    // Live values far outside the range are held at its ends. Missing and NaN have no place on the
    // slider and go to its low end, value 0, which is position 100.
    struct Case {
        double live;
        int value;
    } cases[] = {{1e300, 100}, {-1e300, 0}, {m, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        channel.SetLiveValue(c.live);
        EXPECT_EQ(channel.GetSliderRange(low, high, position), c.value) << c.live;
        EXPECT_EQ(position, 100 - c.value);
    }

    // Ranges without width map to their start.
    EXPECT_EQ(channel.SetValueFromSlider(3, 5, 5), 0);
    channel.GetScale().SetDefaultRange(CjeMinMaxReal(7, 7));
    channel.SetLiveValue(9);
    EXPECT_EQ(channel.GetSliderRange(low, high, position), 0);
}

// --- archive -------------------------------------------------------------------------

// A channel whose fields all differ from their defaults, so that a field read into the
// wrong place shows.
void Distinct(CjeChannelReal& c) {
    c.SetKind(CjeSOBKind::AnalogChannel);
    c.SetName(u"Temp");
    c.SetUnits(u"K");
    c.SetSymbol(u"T");
    c.m_comment = u"probe";
    c.m_decimals = 3;
    c.m_colour = 0x02336699;
    c.m_style = 4;
    // State 2 would not do here, since it is read back as 0; 3 survives a round trip.
    c.m_state = 3;
    c.m_shown = false;
    // The lines get 10, 11 and 12, so a test can tell which stored line ended up in which place.
    for (int i = 0; i < 3; ++i)
        c.GetLine(i).function.a = 10 + i;
    Fill(c, {1, 2, 3});
    c.SetFirstItem(1);
}

// Names the optional parts of a stored form. OldChannel writes the flagged parts and the version
// but not versionClass: that is a setting of the reader, and the test has to make it before
// reading. The state lies behind the comment, so it is written only together with media.
struct Layout {
    int version;
    std::int32_t versionClass;
    bool threeLines;
    bool sceneSource;
    bool media;
    bool state;
};

// A channel's stored form of an older version, written field by field from the layout
// tables with the parts' own writers.
Bytes OldChannel(FixtureChannel& c, const Layout& layout, std::int32_t stateValue = 3) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &c);
    // Writes the class header with the current version. Its first byte is the version number,
    // which is overwritten at the end with the layout's own; the fields in between have no tags,
    // so their order and width must match the reader exactly.
    ar.SerializeClass(CjeChannel::Creator());
    const std::size_t versionAt = 0;
    c.CjeSOB::Serialize(ar);
    c.GetMonitorSlot().Serialize(ar);
    c.GetScale().Serialize(ar);
    c.GetOrder().Serialize(ar);
    CjeSpan span = c.GetSpan();
    span.Serialize(ar);
    c.SerializeTableColumn(ar);
    if (layout.threeLines) {
        for (int i = 0; i < 3; ++i)
            c.GetLine(i).Serialize(ar);
    } else {
        // Layouts with a single line store the middle one, index 1.
        c.GetLine(1).Serialize(ar);
    }
    if (layout.sceneSource)
        c.SerializeSceneSource(ar);
    CjeDoc* noDoc = nullptr;
    // A null reference still takes up its place in the stream; leaving it out would shift the
    // fields after it.
    CjeExchangeDocReference(ar, noDoc, nullptr);
    ar.WriteBool(c.m_shown);
    ar.WriteBool(c.m_displayed);
    ar.WriteTString(c.GetName());
    ar.WriteTString(c.GetUnits());
    ar.WriteTString(c.GetSymbol());
    ar.WriteInt32(c.m_decimals);
    ar.WriteInt32(c.m_colour);
    ar.WriteInt32(c.m_style);
    ar.WriteInt32(c.GetFirstItem());
    ar.WriteInt32(c.GetItemCount());
    if (layout.media) {
        ArchiveWriteObjectPtr(ar, static_cast<CaaMedia*>(nullptr));
        ar.WriteTString(c.m_comment);
        if (layout.state)
            ar.WriteInt32(stateValue);
    }
    Bytes b = Stored(ar);
    b[versionAt] = static_cast<std::uint8_t>(layout.version);
    return b;
}

void ReadChannel(const Bytes& bytes, CjeChannelReal& into) {
    CxxArchiveMem ar;
    LoadInto(ar, bytes);
    ArchiveRegisterObject(ar, &into);
    // The qualified call reads only the base class part. The bytes come from OldChannel, which
    // writes no item values, so the real channel's own Serialize would not match them.
    into.CjeChannel::Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

class ChannelArchive : public testing::Test {
protected:
    // The version class is global. Putting it back in the destructor also covers a test that stops
    // early, so later tests start from the current class.
    ~ChannelArchive() override { SetVersionClass(kCurrentVersionClass); }
};

TEST_F(ChannelArchive, TheCurrentLayoutRoundTripsByteForByte) {
    CjeChannelReal c;
    Distinct(c);
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &c);
    c.Serialize(ar);
    const Bytes first = Stored(ar);

    CjeChannelReal back;
    CxxArchiveMem in;
    LoadInto(in, first);
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.GetName(), u"Temp");
    EXPECT_EQ(back.m_comment, u"probe");
    EXPECT_EQ(back.m_state, 3);
    EXPECT_EQ(back.GetFirstItem(), 1);
    EXPECT_EQ(back.GetItemCount(), 3);
    EXPECT_EQ(back.GetLine(2).function.a, 12);
    EXPECT_EQ(Values(back), (std::vector<double>{1, 2, 3}));
    // The version last read is kept per class and not per channel, so it is asked for straight
    // after reading.
    EXPECT_EQ(CjeChannel::GetReadVersion(), 10);

    CxxArchiveMem again;
    again.m_storing = true;
    ArchiveRegisterObject(again, &back);
    back.Serialize(again);
    // Comparing the bytes of a second save also catches a field that was lost on reading but has
    // no check of its own above.
    EXPECT_EQ(Stored(again), first);
}

TEST_F(ChannelArchive, OlderVersionsReadTheirOwnLayouts) {
    const std::int32_t v1 = kCurrentVersionClass;
    const std::int32_t v9 = kOlderVersionClass;
    // The version number alone does not fix the layout: version 8 stores three lines and no state
    // under one version class, but one line, a scene source and a state under the other. Colours
    // depend on the version too: 0x02336699 is kept in versions 9 and 4, while version 5 turns it
    // into system colour 4. Where no state is stored, 0 is expected.
    struct Case {
        const char* what;
        Layout layout;
        std::int32_t storedColour;
        std::int32_t colour;
        int state;
        bool threeLinesRead;
        const char16_t* comment;
    } cases[] = {
        {"9: three lines, no scene source",
         {9, v1, true, false, true, true},
         0x02336699,
         0x02336699,
         3,
         true,
         u"probe"},
        {"8 under class 1: three lines, no state",
         {8, v1, true, false, true, false},
         1,
         1,
         0,
         true,
         u"probe"},
        {"8 under class 9: one line, scene source and state",
         {8, v9, false, true, true, true},
         1,
         1,
         3,
         false,
         u"probe"},
        {"7 under class 9: the version-6 colours",
         {7, v9, false, false, true, true},
         0x020084E7,
         static_cast<std::int32_t>(CjeSys::GetColour(7)),
         3,
         false,
         u"probe"},
        {"6: one line, no media, comment or state",
         {6, v1, false, false, false, false},
         0x02E700CE,
         static_cast<std::int32_t>(CjeSys::GetColour(3)),
         0,
         false,
         u""},
        {"5: its own colours",
         {5, v1, false, false, false, false},
         0x02336699,
         static_cast<std::int32_t>(CjeSys::GetColour(4)),
         0,
         false,
         u""},
        {"4 keeps a colour of the later palettes",
         {4, v1, false, false, false, false},
         0x02336699,
         0x02336699,
         0,
         false,
         u""},
        {"4 translates its own",
         {4, v1, false, false, false, false},
         0x02000080,
         static_cast<std::int32_t>(CjeSys::GetColour(4)),
         0,
         false,
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVersionClass(c.layout.versionClass);
        FixtureChannel proto;
        Distinct(proto);
        // Set after Distinct, which gives the channel a colour of its own.
        proto.m_colour = c.storedColour;
        const Bytes bytes = OldChannel(proto, c.layout);
        CjeChannelReal back;
        // Reading has to replace this even where the layout stores no comment; the version 6 and
        // older cases expect an empty one.
        back.m_comment = u"left over";
        ReadChannel(bytes, back);
        EXPECT_EQ(CjeChannel::GetReadVersion(), c.layout.version);
        EXPECT_EQ(back.m_colour, c.colour);
        EXPECT_EQ(back.m_state, c.state);
        EXPECT_EQ(back.m_comment, c.comment);
        EXPECT_EQ(back.GetName(), u"Temp");
        EXPECT_EQ(back.GetItemCount(), 3);
        EXPECT_EQ(back.GetLine(1).function.a, 11);
        // With one line stored, the first line keeps its default of 1, and the second line's 11
        // also serves as the third.
        EXPECT_EQ(back.GetLine(0).function.a, c.threeLinesRead ? 10 : 1);
        EXPECT_EQ(back.GetLine(2).function.a, c.threeLinesRead ? 12 : 11)
            << "the third line copies the second";
        EXPECT_FALSE(back.GetLine(2).valid);
    }
}

TEST_F(ChannelArchive, EarlyChannelsTakeMediaAndCommentFromTheLegacyTrailer) {
    FixtureChannel proto;
    Distinct(proto);
    CjeChannelReal back;
    // The trailer is read only by a channel that came from an early layout, so back has to be
    // loaded as version 6 first.
    ReadChannel(OldChannel(proto, {6, kCurrentVersionClass, false, false, false, false}), back);
    // Subversion 1 holds just the media reference, subversion 2 adds the comment. They run in this
    // order on the same channel, so the first pass is checked before a comment has been read.
    for (int subversion : {1, 2}) {
        Bytes trailer;
        Header(trailer, 3, "CjeSOB");
        Put16(trailer, 0); // no media item
        if (subversion >= 2)
            PutText(trailer, u"note");
        CxxArchiveMem ar;
        LoadInto(ar, trailer);
        back.SerializeLegacy(ar, subversion);
        EXPECT_EQ(ar.BytesLeft(), 0u);
        EXPECT_EQ(back.m_comment, subversion >= 2 ? u"note" : u"");
    }
    // A channel of the later layouts has nothing in the trailer.
    CjeChannelReal current;
    Distinct(current);
    // The archive has no bytes, so an attempt to read the trailer would find nothing; the comment
    // has to stay as it was.
    CxxArchiveMem empty;
    current.SerializeLegacy(empty, 2);
    EXPECT_EQ(current.m_comment, u"probe");
}

TEST_F(ChannelArchive, StateAndCountsAreCheckedOnReading) {
    FixtureChannel proto;
    Distinct(proto);
    const Layout current{10, kCurrentVersionClass, true, true, true, true};

    CjeChannelReal back;
    ReadChannel(OldChannel(proto, current, 2), back);
    EXPECT_EQ(back.m_state, 0) << "a stored state 2 starts idle";

    // A real channel claiming items beyond its stored values holds only those.
    CjeChannelReal claims;
    Distinct(claims);
    // Three values are stored, but the count claims a million and the first item lies beyond even
    // that. On reading, both are cut to 3, and the order is then built over three items.
    claims.SetItemCount(1000000);
    claims.SetFirstItem(2000000);
    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, &claims);
    claims.Serialize(out);
    CjeChannelReal repaired;
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    ArchiveRegisterObject(in, &repaired);
    repaired.Serialize(in);
    EXPECT_EQ(repaired.GetItemCount(), 3);
    EXPECT_EQ(repaired.GetFirstItem(), 3);
    EXPECT_EQ(repaired.GetValidOrder().GetSortedCount(), 3);

    // A negative count cannot be cut to something sensible, so reading has to throw. ReadChannel
    // is not used here because the exception has to reach the check itself.
    proto.SetItemCount(-4);
    CxxArchiveMem ar;
    LoadInto(ar, OldChannel(proto, current));
    CjeChannelReal refused;
    ArchiveRegisterObject(ar, &refused);
    EXPECT_ANY_THROW(refused.CjeChannel::Serialize(ar));
}

TEST_F(ChannelArchive, AFirstLayoutRealChannelCountsItsStoredValues) {
    CjeChannelReal c;
    Distinct(c);
    // The stored count of 1 disagrees with the three stored values. In the first layout the values
    // decide, so the channel comes back with 3 items.
    c.SetItemCount(1);
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &c);
    c.Serialize(ar);
    Bytes b = Stored(ar);
    b[0] = 1; // the real channel's own class version

    CjeChannelReal back;
    CxxArchiveMem in;
    LoadInto(in, b);
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(back.GetItemCount(), 3);
}

TEST(CjeChannel, SavingWithDataKeepsTheChannelAndOnlyTheSavedItems) {
    CjeChannelReal c;
    Distinct(c);
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &c);
    // The function is asked for an item and answers whether its value is saved. Items it refuses
    // are stored as missing and not left out, so the three items keep their places and the
    // channel's own fields are unaffected.
    c.SerializeWithData(ar, [](int) { return false; });
    CjeChannelReal back;
    CxxArchiveMem in;
    LoadInto(in, Stored(ar));
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(back.GetName(), u"Temp");
    EXPECT_EQ(Values(back), (std::vector<double>{m, m, m}));
}

} // namespace

} // namespace cje_channel_test
