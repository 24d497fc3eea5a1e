/*
 * Exercises the item channel of a document built on test doubles: its default scale, its number
 * formatting, its table rows, its order and its archive layouts. The channel is fetched from the
 * document's system object, and the tests change the item count on the document before they change
 * it on the channel. Row flags are written straight into the channel's item data, and an order is
 * reset before it is read again. The archive test writes one channel and reads the bytes back into
 * a second one under two version numbers.
 */
#include "engine/document/channels/CjeChannelItem.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace channel_bytes;

class ItemChannel : public testing::Test {
protected:
    void SetUp() override {
        items = static_cast<CjeChannelItem*>(doc.GetSys()->CreateItemChannel());
        // A fatal failure here keeps the test body from running, so the tests use the pointer
        // unchecked.
        ASSERT_NE(items, nullptr);
    }
    // Declared before the document because its constructor is handed members of this object;
    // members are built in declaration order and destroyed in reverse.
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelItem* items = nullptr;
};

TEST_F(ItemChannel, AnEmptyChannelRunsFromZeroToTenAndFollowsTheTimespanOrItsItems) {
    EXPECT_EQ(items->GetScale().GetDefaultRange().min, 0);
    EXPECT_EQ(items->GetScale().GetDefaultRange().max, 10);
    EXPECT_EQ(items->GetScale().GetFactor(), 1);
    EXPECT_FALSE(items->CanRemove());
    EXPECT_EQ(items->GetItemsState(), 0);

    ASSERT_TRUE(doc.GetSys()->HasItemAndTime());
    auto* time = static_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
    CjdTimespan t;
    t.m_block.items = 31;
    t.m_block.noLimit = 0;
    time->ApplyTimespan(t, true);
    EXPECT_EQ(items->GetScale().GetDefaultRange().max, 31);
    // With no limit the no-limit count; more items than expected stretch the axis.
    t.m_block.noLimit = 1;
    t.m_block.noLimitItems = 61;
    time->ApplyTimespan(t, true);
    EXPECT_EQ(items->GetScale().GetShownRange().max, 61);
    ASSERT_TRUE(doc.SetItemCount(80));
    items->SetItemCount(80);
    // Called directly because the timespan is not applied again: 80 items exceed the 61 it
    // expects, so the axis ends at 80.
    items->SetScaleFromTimespan(time);
    EXPECT_EQ(items->GetScale().GetDefaultRange().max, 80);
    EXPECT_EQ(items->GetItemsState(), 2);
}

TEST_F(ItemChannel, ValuesPrintAsWholeItemNumbers) {
    CxxTString text;
    // The fraction is cut off, not rounded: 12.9 gives 12, where rounding would give 13.
    EXPECT_TRUE(items->FormatValue(text, 12.9, false));
    EXPECT_EQ(text, u"12");
    // A refused value must also empty the text, or the "12" of the previous call would remain.
    EXPECT_FALSE(items->FormatValue(text, -999999.0, false));
    EXPECT_EQ(text, u"");
    EXPECT_FALSE(items->FormatValueOrEmpty(text, -1, false));
    EXPECT_TRUE(items->FormatValueFull(text, 7.5));
    EXPECT_EQ(text, u"7");
    EXPECT_FALSE(items->FormatValueFull(text, -1));
}

TEST_F(ItemChannel, TheTableRowsFollowEveryChangeOfTheItems) {
    ASSERT_TRUE(doc.SetItemCount(5));
    EXPECT_EQ(items->GetItemData().GetItemCount(), 5);
    EXPECT_EQ(doc.GetTable().GetDoc(), &doc);
    items->GetItemData().items.items[3].Set(CjeTableItem::kMarked, true);
    // Setting the count it already has must keep the rows, including the mark on item 3.
    items->SetItemCount(5);
    // Deleting item 1 moves the marked row from 3 to 2; removing the first two then moves it to 0.
    items->DeleteItem(1);
    EXPECT_EQ(items->GetItemData().GetItemCount(), 4);
    EXPECT_TRUE(items->GetItemData().items.items[2].Has(CjeTableItem::kMarked));
    items->DeleteFirst(2);
    EXPECT_EQ(items->GetItemData().GetItemCount(), 2);
    EXPECT_TRUE(items->GetItemData().items.items[0].Has(CjeTableItem::kMarked));
    items->ClearItems();
    EXPECT_EQ(items->GetItemData().GetItemCount(), 0);
}

TEST_F(ItemChannel, WithARowHiddenAnAppendRebuildsTheOrderWithoutTheHiddenItems) {
    CjeSOBCreator previous;
    // Registered before the channel is created, so that the factory yields the real class the cast
    // below relies on. The former creator is put back at the end of the test.
    CjeRegisterSOBKind(
        CjeSOBKind::AnalogChannel, [] { return std::make_unique<CjeChannelReal>(); }, &previous);
    auto* data = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(doc.SetItemCount(4));
    const std::vector<double> values = {4, 1, 3, 2, 0};
    for (int i = 0; i < 4; ++i)
        data->SetValue(i, values[static_cast<std::size_t>(i)]);
    data->SetItemCount(4);
    items->SetItemCount(4);
    // Items by rising value: item 1 holds 1, item 3 holds 2, item 2 holds 3 and item 0 holds 4.
    EXPECT_EQ(data->GetValidOrder().GetVisibleItems(), (std::vector<std::int32_t>{1, 3, 2, 0}));

    items->GetItemData().items.items[2].Set(CjeTableItem::kHidden, true);
    data->ResetOrder();
    EXPECT_EQ(data->GetValidOrder().GetVisibleItems(), (std::vector<std::int32_t>{1, 3, 0}));

    // The append cannot place the new item among the visible ones: it waits for a rebuild.
    ASSERT_TRUE(doc.SetItemCount(5));
    // The live value 0 is below the others, so new item 4 comes first after the rebuild.
    data->SetLiveValue(0);
    data->AddItem(4);
    // GetOrder shows the state as the append left it, while GetValidOrder rebuilds first.
    EXPECT_FALSE(data->GetOrder().IsValid());
    EXPECT_EQ(data->GetValidOrder().GetVisibleItems(), (std::vector<std::int32_t>{4, 1, 3, 0}));
    // The sorted count still includes hidden item 2: five sorted, four visible.
    EXPECT_EQ(data->GetValidOrder().GetSortedCount(), 5);
    CjeRegisterSOBKind(CjeSOBKind::AnalogChannel, previous);
}

// The item channel's own order is its numbers, rising or falling with its shown range, and
// leaves out the rows the Table hides.
TEST_F(ItemChannel, ItsOrderFollowsTheShownDirectionAndTheHiddenRows) {
    ASSERT_TRUE(doc.SetItemCount(5));
    items->SetItemCount(5);
    struct Case {
        double from, to;
        // With -1 no row index matches, so nothing is hidden.
        int hidden;
        std::vector<std::int32_t> sorted, visible;
    } cases[] = {
        {0, 10, -1, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {10, 0, -1, {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
        {0, 10, 2, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        {10, 0, 4, {4, 3, 2, 1, 0}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to << " hiding " << c.hidden);
        // Writes the flag on all five rows, which also clears the one hidden by the case before.
        for (int i = 0; i < 5; ++i)
            items->GetItemData().items.items[static_cast<std::size_t>(i)].Set(CjeTableItem::kHidden,
                                                                              i == c.hidden);
        // A range from 10 down to 0 is what turns the order round.
        items->GetScale().SetRange(CjeMinMaxReal(c.from, c.to));
        items->ResetOrder();
        CjeOrder& order = items->GetValidOrder();
        EXPECT_EQ(order.GetSortedItems(), c.sorted);
        EXPECT_EQ(order.GetVisibleItems(), c.visible);
        // Position for item only where every item stands in its own place.
        const bool identity = c.visible == std::vector<std::int32_t>{0, 1, 2, 3, 4};
        // True for the first case only. Hiding item 2 puts item 3 at position 2, so position and
        // item number part.
        EXPECT_EQ(order.IsIdentity(), identity);
        for (int p = 0; p < order.GetVisibleCount(); ++p) {
            EXPECT_EQ(order.ItemAtPosition(p), c.visible[static_cast<std::size_t>(p)]) << p;
        }
    }
}

TEST_F(ItemChannel, TheArchiveKeepsTheRowsAndTheOlderLayoutHasNone) {
    ASSERT_TRUE(doc.SetItemCount(3));
    items->SetItemCount(3);
    // Differs from the natural 0, 1, 2, so a match after loading can only come from the archive.
    items->GetItemData().sortOrder.entries = {2, 0, 1};
    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, &doc);
    ArchiveRegisterObject(out, items);
    items->Serialize(out);
    const Bytes stored = Stored(out);

    struct Case {
        int version;
        std::vector<std::int32_t> order;
    };
    for (const Case& c : {Case{3, {2, 0, 1}}, Case{2, {}}}) {
        SCOPED_TRACE(c.version);
        Bytes b = stored;
        // The first byte carries the version. Only it changes, so both cases read the same
        // remaining bytes.
        b[0] = static_cast<std::uint8_t>(c.version);
        CjeChannelItem back;
        CjeDoc::ReadingScope reading(&doc);
        CxxArchiveMem in;
        LoadInto(in, b);
        // Registered in the same sequence as when writing, with the new channel in the place of
        // the stored one.
        ArchiveRegisterObject(in, &doc);
        ArchiveRegisterObject(in, &back);
        back.Serialize(in);
        // The older layout ends with the channel part: the rows are left unread.
        if (c.version == 3) {
            EXPECT_EQ(in.BytesLeft(), 0u);
        }
        // The count returns under both versions because it belongs to the channel part, ahead of
        // the rows.
        EXPECT_EQ(back.GetItemCount(), 3);
        EXPECT_EQ(back.GetItemData().sortOrder.entries, c.order);
    }
}

} // namespace
