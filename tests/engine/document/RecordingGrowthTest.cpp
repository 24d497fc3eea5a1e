// A recording grows the document one item at a time. The regular time base then writes
// only the new items' ticks, and the table's rows gain only the new items: each must leave
// exactly what rebuilding everything would have left, however long the recording already
// is and wherever the document's room had to grow.
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

constexpr std::int32_t kMissingTick = INT32_MIN;

std::vector<std::int32_t> Ticks(const CjeTimeBase& base) {
    return {base.m_ticks.begin(), base.m_ticks.end()};
}

// The ticks a refill of the whole grid gives.
std::vector<std::int32_t> Refilled(const CjeTimeBase& base) {
    CjeTimeBase copy = base;
    copy.FillRegular();
    return Ticks(copy);
}

CjeChannelTime& TimeChannel(CjeDoc& doc) {
    auto* time = dynamic_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
    EXPECT_NE(time, nullptr);
    return *time;
}

TEST(RecordingGrowth, TheNewestTickIsTheOneTheFullRefillGives) {
    struct Case {
        const char* what;
        int items;
        std::int32_t period;
    };
    // 5000 ticks an item leave the tick range at item 429,497: the grid then has no tick.
    const Case cases[] = {
        {"one item", 1, 250},
        {"two items", 2, 250},
        {"a thousand", 1000, 250},
        {"a million", 1000000, 250},
        {"a million past the tick range", 1000000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocDouble seams;
        CjeDoc doc{seams.services, seams.dialogs};
        ASSERT_TRUE(doc.InitNewDocument());
        CjeTimeBase& base = TimeChannel(doc).GetTimeBase();
        base.SetBase(-1000, c.period, false);
        bool grew = true;
        for (int n = 1; n <= c.items && grew; ++n)
            grew = doc.SetItemCount(n);
        ASSERT_TRUE(grew);
        ASSERT_EQ(base.Count(), c.items);
        const std::vector<std::int32_t> refilled = Refilled(base);
        const std::int64_t newest = static_cast<std::int64_t>(c.items - 1) * c.period;
        EXPECT_EQ(base.m_ticks.back(), newest > INT32_MAX ? kMissingTick : newest);
        EXPECT_EQ(base.m_ticks.back(), refilled.back());
        EXPECT_EQ(Ticks(base), refilled);
    }
}

TEST(RecordingGrowth, ItemsRecordedAcrossARoomStepKeepTheGridAndTheRows) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.InitNewDocument());
    CjeChannelTime& time = TimeChannel(doc);
    CjeTimeBase& base = time.GetTimeBase();
    base.SetBase(-1000, 100, false);
    CjeSOBList& evaluation = doc.GetSys()->GetEvaluation();
    auto record = [&](int item) {
        evaluation.NotifySampleBegin();
        evaluation.NotifySensingItem(item, CjeReadings());
        evaluation.NotifySampleEnd();
        return doc.RecordItem(item);
    };
    int item = 0;
    ASSERT_TRUE(record(item++));
    const int room = doc.GetCapacity();
    ASSERT_GT(room, 1);
    // Up to the last item the room holds (one stays free), then the item that makes it grow.
    while (item < room - 1)
        ASSERT_TRUE(record(item++));
    EXPECT_EQ(doc.GetCapacity(), room);
    ASSERT_TRUE(record(item++));
    EXPECT_GT(doc.GetCapacity(), room);
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(record(item++));
    EXPECT_EQ(Ticks(base), Refilled(base));
    EXPECT_EQ(base.m_ticks.back(), (item - 1) * 100);

    // The rows of the table are every item in order, as a rebuild makes them.
    auto* items = dynamic_cast<CjeChannelItem*>(doc.GetSys()->GetItemChannel());
    ASSERT_NE(items, nullptr);
    CjeItemData& rows = items->GetItemData();
    const CjeTableOrder::Entries grown = rows.rowOrder.entries;
    rows.RebuildRows();
    EXPECT_EQ(grown, rows.rowOrder.entries);
    EXPECT_EQ(rows.RowCount(), item);
}

} // namespace
