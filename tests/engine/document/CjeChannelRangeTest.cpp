/*
 * Exercises range channels, which carry a mark for each item and work out a mean or a running
 * total of a source channel over the marked items. A fixture builds a document with one data
 * channel, and MakeRange adds a range channel fed from it. The tests then either compute values or
 * call EditAt, which asks a dialog function for a decision. That function and the test bodies talk
 * through one global answer, which the fixture resets for each test.
 */
#include "engine/document/channels/CjeChannelRange.h"

#include "core/CxxArchive.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace cje_channel_range_test {

namespace {

using namespace channel_bytes;

constexpr double m = -999999.0;

// The dialog double: records the request and answers as the test tells it.
struct RangeAnswer {
    bool ok = true;
    bool remove = false;
    int start = -1; // -1 keeps the proposed start
    CjeChannel* source = nullptr;
    CjeRangeRequest seen;
};
RangeAnswer g_answer;

// The request comes by reference, holding the proposal on the way in and the decision on the way
// out. The copy is taken first, so that seen keeps what was proposed.
bool AnswerRange(CjeRangeRequest& request) {
    g_answer.seen = request;
    if (g_answer.start >= 0)
        request.start = g_answer.start;
    if (g_answer.source)
        request.source = g_answer.source;
    // Unlike start and source, remove is overwritten in any case, so an offered removal goes ahead
    // only where the test asks for it.
    request.remove = g_answer.remove;
    return g_answer.ok;
}

// A document of eight items with a data channel and a range channel of the kind over it,
// the range marked over items 3 to 5.
class RangeChannel : public testing::Test {
protected:
    void SetUp() override {
        CjeRegisterSOBKind(
            CjeSOBKind::AnalogChannel, [] { return std::make_unique<CjeChannelReal>(); }, &m_previous);
        seams.dialogs.range = &AnswerRange;
        g_answer = RangeAnswer();
        // The item count comes before the channel is created: a new channel gets as many values as
        // the document has items, and SetValue ignores an item outside them.
        ASSERT_TRUE(doc.SetItemCount(8));
        data = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        ASSERT_NE(data, nullptr);
        SetData({0, 0, 0, 1, 2, 6, 0, 0});
    }
    void TearDown() override { CjeRegisterSOBKind(CjeSOBKind::AnalogChannel, m_previous); }
    void SetData(const std::vector<double>& values) {
        for (int i = 0; i < 8; ++i)
            data->SetValue(i, values[static_cast<std::size_t>(i)]);
        data->SetItemCount(8);
    }
    CjeChannelRange* MakeRange(CjeSOBKind kind) {
        auto* range = static_cast<CjeChannelRange*>(doc.GetSys()->CreateSOB(kind));
        EXPECT_NE(range, nullptr);
        range->SetSource(data);
        // A mark of 0 lies outside, 1 is inside a range and 3 is its last item, so 1, 1, 3 spans
        // items 3 to 5. Two ranges can touch, since the 3 tells where the first one ends.
        Mark(*range, {0, 0, 0, 1, 1, 3, 0, 0});
        return range;
    }
    static void Mark(CjeChannelRange& range, const std::vector<int>& marks) {
        for (int i = 0; i < static_cast<int>(marks.size()); ++i)
            range.SetRangeMark(i, marks[static_cast<std::size_t>(i)]);
    }
    static std::vector<int> Marks(CjeChannelRange& range) {
        return {range.GetMarks().begin(), range.GetMarks().end()};
    }
    static std::vector<double> Values(CjeChannelReal& channel) {
        return {channel.GetValues().begin(), channel.GetValues().end()};
    }

    // Declared before doc, which is built from its members and so has to be destroyed first.
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelReal* data = nullptr;

private:
    CjeSOBCreator m_previous;
};

TEST_F(RangeChannel, TheMeanFillsEveryItemOfItsRangeAndNothingOutside) {
    CjeChannelRange* range = MakeRange(CjeSOBKind::RangeMean);
    EXPECT_EQ(range->RangeStart(5), 3);
    EXPECT_EQ(range->RangeEnd(3), 5);
    range->EndLogging(8);
    // (1 + 2 + 6) / 3 = 3, written to items 3, 4 and 5 alike.
    EXPECT_EQ(Values(*range), (std::vector<double>{m, m, m, 3, 3, 3, m, m}));
    EXPECT_TRUE(doc.HasData());

    CxxTString text;
    // The number is shown at the range's last item, here item 5; item 4 before it gets a
    // placeholder letter.
    EXPECT_EQ(range->GetValueTextOrEmpty(4, text), u"a");
    EXPECT_EQ(range->GetValueTextOrEmpty(6, text), u"");
    EXPECT_NE(range->GetValueTextOrEmpty(5, text).find(u"3"), CxxTString::npos);

    // One missing value anywhere leaves the whole range without one.
    SetData({0, 0, 0, 1, m, 6, 0, 0});
    range->RecomputeAll(8);
    EXPECT_EQ(Values(*range), (std::vector<double>(8, m)));
}

TEST_F(RangeChannel, TheTotalRunsFromTheRangesFirstItemWhileRecording) {
    CjeChannelRange* range = MakeRange(CjeSOBKind::RangeTotal);
    const std::vector<double> source = {1, 2, 6};
    std::vector<double> live;
    for (int item = 3; item <= 5; ++item) {
        // The source's live value is set before the range channel steps, giving 1, then 1 + 2 = 3,
        // then 3 + 6 = 9.
        data->SetLiveValue(source[static_cast<std::size_t>(item - 3)]);
        range->StepItem(item);
        live.push_back(range->GetLiveValue());
    }
    EXPECT_EQ(live, (std::vector<double>{1, 3, 9}));
    // Item 6 carries no mark, so the live total goes missing instead of staying at 9.
    range->StepItem(6);
    EXPECT_EQ(range->GetLiveValue(), m);

    // Recomputed afterwards each item keeps its own running total.
    range->RecomputeAll(8);
    EXPECT_EQ(Values(*range), (std::vector<double>{m, m, m, 1, 3, 9, m, m}));
    CxxTString text;
    EXPECT_EQ(range->GetValueTextOrEmpty(3, text), u"+");
}

TEST_F(RangeChannel, SetRangeMarksTheChosenItemsOrTakesThemOut) {
    struct Case {
        const char* what;
        std::vector<int> before;
        int item;
        struct {
            bool ok, remove;
            int start;
        } answer;
        // The start the dialog is offered: the first item of the range the edited item lies in,
        // else the item after the previous range's end, else 0.
        int proposed;
        bool offersRemove;
        std::vector<int> after;
    };
    // In the third case the edit at item 5 is answered with start 2, inside the range 0 to 3:
    // items 2 to 5 get 1, 1, 1, 3 and item 1 turns into a 3, the new end of the earlier range.
    // Removal clears from the chosen start up to the edited item: with both at 4, item 3 becomes a
    // range of its own and item 5 stays one.
    const std::vector<Case> cases = {
        {"new range from a later start",
         {0, 0, 0, 0, 0, 0, 0, 0},
         4,
         {true, false, 2},
         0,
         false,
         {0, 0, 1, 1, 3, 0, 0, 0}},
        {"new range after an earlier one",
         {0, 1, 3, 0, 0, 0, 0, 0},
         5,
         {true, false, -1},
         3,
         false,
         {0, 1, 3, 1, 1, 3, 0, 0}},
        {"moving the start into the previous range ends it there",
         {1, 1, 1, 3, 0, 0, 0, 0},
         5,
         {true, false, 2},
         4,
         false,
         {1, 3, 1, 1, 1, 3, 0, 0}},
        {"remove from the middle item",
         {0, 0, 0, 1, 1, 3, 0, 0},
         4,
         {true, true, 4},
         3,
         true,
         {0, 0, 0, 3, 0, 3, 0, 0}},
        {"remove the whole start",
         {0, 0, 0, 1, 1, 3, 0, 0},
         5,
         {true, true, -1},
         3,
         true,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"cancel", {0, 0, 0, 1, 1, 3, 0, 0}, 4, {false, true, 4}, 3, true, {0, 0, 0, 1, 1, 3, 0, 0}},
        {"a start beyond the item is held at the item",
         {0, 0, 0, 0, 0, 0, 0, 0},
         2,
         {true, false, 6},
         0,
         false,
         {0, 0, 3, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CjeChannelRange* range = MakeRange(CjeSOBKind::RangeMean);
        Mark(*range, c.before);
        g_answer = RangeAnswer();
        g_answer.ok = c.answer.ok;
        g_answer.remove = c.answer.remove;
        g_answer.start = c.answer.start;
        // EditAt returns true for a cancelled dialog as well, so the marks are what tells whether
        // anything was done.
        EXPECT_TRUE(range->EditAt(c.item));
        EXPECT_EQ(g_answer.seen.start, c.proposed);
        EXPECT_EQ(g_answer.seen.remove, c.offersRemove);
        EXPECT_EQ(g_answer.seen.source, data);
        EXPECT_EQ(g_answer.seen.channels, &doc.GetSys()->GetNumeric());
        EXPECT_EQ(Marks(*range), c.after);
    }
}

TEST_F(RangeChannel, TheDialogsSourceBecomesTheChannelsAndReferencesFollowIt) {
    CjeChannelRange* range = MakeRange(CjeSOBKind::RangeMean);
    auto* other = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    g_answer.source = other;
    // Cleared so that IsModified below reports the edit and not the setup.
    doc.m_modified = false;
    EXPECT_TRUE(range->EditAt(4));
    EXPECT_EQ(range->GetSource(), other);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(range->UsesObject(other));
    EXPECT_FALSE(range->UsesObject(data));
    int flags = 0;
    EXPECT_EQ(range->References(other, 0, flags), 1);
    range->DropReference(other);
    EXPECT_EQ(range->GetSource(), nullptr);
    EXPECT_EQ(range->RangeValue(4, -1), m);
    // The dialog cannot make the channel its own source.
    g_answer.source = range;
    range->EditAt(4);
    EXPECT_EQ(range->GetSource(), nullptr);
}

TEST_F(RangeChannel, TheArchiveKeepsMarksSourceAndTheCircularFlag) {
    CjeChannelRange* range = MakeRange(CjeSOBKind::RangeTotal);
    range->m_circular = true;
    CxxArchiveMem out;
    out.m_storing = true;
    // Both archives register the document, the source and the range channel in this order, because
    // stored references are resolved against the registered objects.
    ArchiveRegisterObject(out, &doc);
    ArchiveRegisterObject(out, static_cast<CjeChannel*>(data));
    ArchiveRegisterObject(out, range);
    range->Serialize(out);

    CjeChannelRange back;
    CjeDoc::ReadingScope reading(&doc);
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    ArchiveRegisterObject(in, &doc);
    ArchiveRegisterObject(in, static_cast<CjeChannel*>(data));
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(Marks(back), Marks(*range));
    EXPECT_EQ(back.GetSource(), data);
    EXPECT_TRUE(back.m_circular);
}

} // namespace

} // namespace cje_channel_range_test
