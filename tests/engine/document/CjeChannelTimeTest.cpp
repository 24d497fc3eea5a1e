#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/objects/CjeReadings.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "platform/base/Exceptions.h"
#include "platform/windows/MessageBox.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace cje_channel_time_test {

namespace {

using namespace channel_bytes;

constexpr double m = -999999.0;

std::vector<double> Values(CjeChannelTime& channel) {
    return {channel.GetValues().begin(), channel.GetValues().end()};
}

CjdTimespan Timespan(std::int32_t itemUnit, std::int32_t period, std::int32_t items, std::int32_t axisUnit,
                     double axisMax) {
    CjdTimespan t;
    t.m_block.itemUnit = itemUnit;
    t.m_block.itemPeriod = period;
    t.m_block.items = items;
    t.m_block.duration = period * (items - 1);
    t.m_block.axisUnit = axisUnit;
    t.m_block.axisMax = axisMax;
    return t;
}

// A document with its item and time channels, the time channel on the given timespan
// with the given number of items recorded on its grid.
class TimeChannel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(doc.GetSys()->HasItemAndTime());
        time = static_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
        items = static_cast<CjeChannelItem*>(doc.GetSys()->GetItemChannel());
    }
    void Record(const CjdTimespan& timespan, int n) {
        time->ApplyTimespan(timespan, false);
        ASSERT_TRUE(doc.SetItemCount(n));
        time->RecomputeValues();
        time->SetItemCount(n);
        items->SetItemCount(n);
    }
    // Every item its own time, in seconds on a seconds axis.
    void RecordExplicit(const std::vector<std::int32_t>& ticks) {
        const int n = static_cast<int>(ticks.size());
        Record(Timespan(1, 1, 10, 1, 10), n);
        time->GetTimeBase().SetBase(1, 1, true);
        for (int i = 0; i < n; ++i)
            time->GetTimeBase().SetTick(i, ticks[static_cast<std::size_t>(i)]);
        time->RecomputeValues();
    }

    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelTime* time = nullptr;
    CjeChannelItem* items = nullptr;
};

TEST_F(TimeChannel, NewChannelsTakeTheirNamesAndTheTimespanReachesTheItemAxis) {
    EXPECT_EQ(time->GetName(), u"Time");
    EXPECT_EQ(time->GetSymbol(), u"t");
    EXPECT_EQ(time->GetKind(), CjeSOBKind::TimeChannel);
    EXPECT_EQ(items->GetName(), u"Item");
    EXPECT_EQ(items->GetSymbol(), u"n");
    // The default timespan's 60 s axis; the item channel, still empty and made before the
    // time channel was filed, keeps its own 0 to 10.
    EXPECT_EQ(time->GetScale().GetDefaultRange().max, 60);
    EXPECT_EQ(items->GetScale().GetDefaultRange().min, 0);
    EXPECT_EQ(items->GetScale().GetDefaultRange().max, 10);

    time->ApplyTimespan(Timespan(-1000, 250, 41, 60, 1), true);
    EXPECT_EQ(time->GetSpan().stepText, u"250");
    EXPECT_EQ(time->GetSpan().numerator, -1000);
    EXPECT_EQ(time->GetSpan().denominator, 60);
    EXPECT_EQ(time->GetSpan().itemCount, 41);
    EXPECT_EQ(time->GetUnits(), u"minutes");
    EXPECT_EQ(items->GetScale().GetDefaultRange().max, 41);
    EXPECT_EQ(time->GetTimeBase().m_period, 250);
    EXPECT_FALSE(time->GetTimeBase().m_explicit);

    // A period above the int32 range of "%ld" still prints as the stored word.
    CjdTimespan big = Timespan(-1000000000, INT32_MAX, 2, 1, 3);
    time->ApplyTimespan(big, false);
    EXPECT_EQ(time->GetSpan().stepText, u"2147483647");
}

TEST_F(TimeChannel, ScaleReachesTheAxisMaximumOrTheRecordedItemsWhicheverIsLonger) {
    struct Case {
        int n;
        double axisMax;
        double expected;
    };
    // One-second items: n items span n - 1 seconds, yet the rule counts n - 2 of them.
    const std::vector<Case> cases = {{1, 5, 5}, {2, 5, 5}, {2, 0, 1}, {9, 5, 7}, {9, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Record(Timespan(1, 1, 10, 1, c.axisMax), c.n);
        time->SetScaleFromTimespan(nullptr);
        EXPECT_EQ(time->GetScale().GetDefaultRange().min, 0);
        EXPECT_EQ(time->GetScale().GetDefaultRange().max, c.expected);
        EXPECT_EQ(time->GetScale().GetShownRange().max, c.expected);
    }
}

TEST_F(TimeChannel, CompactKeepsEverySecondItemAndDoublesTheTimespan) {
    Record(Timespan(-1000, 100, 4, 1, 1), 4);
    ASSERT_EQ(Values(*time), (std::vector<double>{0, 0.1, 0.2, 0.3}));
    ASSERT_TRUE(time->CanCompact());
    time->Compact();
    EXPECT_EQ(time->GetTimeBase().GetTime(0), 0);
    EXPECT_EQ(time->GetTimeBase().GetTime(1), 200);
    EXPECT_EQ(time->GetTimeBase().m_period, 200);
    EXPECT_EQ(time->GetValue(1), 0.2);
    EXPECT_EQ(time->GetItemCount(), 2);
    const TimespanBlock& b = time->GetTimespan().m_block;
    EXPECT_EQ(b.itemPeriod, 200);
    EXPECT_EQ(b.duration, 600);
    EXPECT_EQ(b.axisMax, 2);
    EXPECT_EQ(time->GetSpan().step, 200);
    EXPECT_EQ(time->GetSpan().stepText, u"200");

    // Explicit times cannot be halved on a grid.
    time->GetTimeBase().m_explicit = true;
    EXPECT_FALSE(time->CanCompact());
}

TEST_F(TimeChannel, DeleteFirstStartsTheRestAtZeroAndLeavesMissingTimesMissing) {
    RecordExplicit({0, 1, 2, 3});
    time->DeleteFirst(2);
    EXPECT_EQ(Values(*time), (std::vector<double>{0, 1}));
    EXPECT_EQ(time->GetItemCount(), 2);

    RecordExplicit({0, 1, INT32_MIN, 3, 4});
    time->DeleteFirst(2);
    EXPECT_EQ(Values(*time), (std::vector<double>{m, 0, 1}));
    EXPECT_EQ(time->GetTimeBase().GetTime(2), 1);
}

TEST_F(TimeChannel, DeletingOrClearingAnItemLeavesTheGrid) {
    Record(Timespan(-1000, 100, 10, 1, 1), 4);
    time->DeleteItem(1);
    EXPECT_TRUE(time->GetTimeBase().m_explicit);
    EXPECT_EQ(Values(*time), (std::vector<double>{0, 0.2, 0.3}));
    EXPECT_EQ(time->GetItemsState(), 1);

    time->ClearItemValue(2);
    EXPECT_EQ(time->GetItemCount(), 2);
    EXPECT_EQ(time->GetValue(2), m);
    EXPECT_EQ(time->GetTimeBase().GetTime(2), m);
}

TEST_F(TimeChannel, RunEventsTakeTheirTimesFromTheGridTheBaseOrTheLogger) {
    Record(Timespan(-1000, 500, 10, 1, 5), 0);
    time->BeginSensingTimed(0);
    time->SensingItemTimed(3, CjeReadings());
    EXPECT_EQ(time->m_liveTick, 1500);
    EXPECT_EQ(time->GetLiveValue(), 1.5);

    // Snapshots switch to explicit milliseconds.
    time->BeginSensingSnapshot(0);
    EXPECT_TRUE(time->GetTimeBase().m_explicit);
    EXPECT_EQ(time->GetTimeBase().m_unit, -1000);

    // The model steps along the grid unless every item has its own time.
    RecordExplicit({0, 4, 9});
    time->ModelItem(2);
    EXPECT_EQ(time->GetLiveValue(), 9);
    time->RecalculateItem(1);
    EXPECT_EQ(time->GetLiveValue(), 4);
    EXPECT_EQ(time->m_liveTick, 4);

    time->PrepareItem(1);
    EXPECT_EQ(time->GetLiveValue(), 0);
    EXPECT_EQ(time->GetReferenceValue(), 0);
    time->PrepareItem(2);
    EXPECT_EQ(time->GetLiveValue(), 4);
}

TEST_F(TimeChannel, ExportTextsAreInSecondsAndExplicitTimesHaveNoInterval) {
    Record(Timespan(-1000, 100, 10, 1, 1), 3);
    CxxTString text;
    EXPECT_EQ(time->GetExportUnits(text), u"seconds");
    time->UpdateTimeFigures();
    EXPECT_EQ(time->m_timeFigures, 1);
    EXPECT_EQ(time->GetExportInterval(text), u"0.1");
    EXPECT_EQ(time->GetExportValue(2, text), u"0.2");

    // Minutes on the axis still export in seconds.
    time->SetAxisUnit(60);
    EXPECT_EQ(time->GetUnits(), u"minutes");
    EXPECT_EQ(time->GetExportValue(2, text), u"0.2");

    RecordExplicit({0, 2, 7});
    time->UpdateTimeFigures();
    EXPECT_EQ(time->GetExportInterval(text), u"");
    EXPECT_EQ(time->SmallestTimeStep(), 2);
    EXPECT_FALSE(time->FormatValueFull(text, m));
    EXPECT_EQ(text, u"");
}

TEST_F(TimeChannel, RangeChecksRefuseAReversedOrNegativeRangeWithTheirOwnText) {
    std::vector<std::u16string> shown;
    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    struct Case {
        CjeChannel* channel;
        double low, high;
        bool accepted;
        const char16_t* text;
    };
    const std::vector<Case> cases = {
        {time, 0, 5, true, nullptr},
        {time, 5, 1, false, u"Time lower limit must be non-negative and less than the upper limit"},
        {time, -1, 5, false, u"Time lower limit must be non-negative and less than the upper limit"},
        {items, 3, 3, false, u"Item lower limit must be non-negative and less than the upper limit"},
        {items, 2, 9, true, nullptr},
    };
    for (const Case& c : cases) {
        shown.clear();
        CjeMinMaxReal range(c.low, c.high);
        EXPECT_EQ(c.channel->CheckRangeLimits(range), c.accepted);
        if (c.text) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.text);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    SetMessageBoxHook(previous);
}

TEST_F(TimeChannel, OnlyAnEmptyChannelOutsideSensingCanBeRemovedAndThenOnlyLeavesTheModel) {
    doc.m_mode = CjeDocMode::Modelling;
    time->m_isTimeVariable = true;
    time->Remove();
    EXPECT_FALSE(time->m_isTimeVariable);
    EXPECT_FALSE(time->m_inUse);
    EXPECT_EQ(doc.GetSys()->GetTimeChannel(), time);

    Record(Timespan(1, 1, 10, 1, 10), 2);
    EXPECT_FALSE(time->CanRemove());
    doc.m_mode = CjeDocMode::Sensing;
    Record(Timespan(1, 1, 10, 1, 10), 0);
    EXPECT_FALSE(time->CanRemove());
}

// The stored form with the version word changed; versions 3 and 2 share the layout but
// for the last byte, which version 2 lacks.
Bytes Stored(CjeDoc& doc, CjeChannelTime& channel, int version) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &doc);
    ArchiveRegisterObject(ar, &channel);
    channel.Serialize(ar);
    Bytes b = channel_bytes::Stored(ar);
    b[0] = static_cast<std::uint8_t>(version);
    if (version == 2)
        b.pop_back();
    return b;
}

void Read(CjeDoc& doc, const Bytes& bytes, CjeChannelTime& into) {
    CjeDoc::ReadingScope reading(&doc);
    CxxArchiveMem ar;
    LoadInto(ar, bytes);
    ArchiveRegisterObject(ar, &doc);
    ArchiveRegisterObject(ar, &into);
    into.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

TEST_F(TimeChannel, ArchiveKeepsTheTimesAndOldFilesEndBeforeARestartedTime) {
    RecordExplicit({0, 1, 2, 0});
    time->m_isTimeVariable = true;
    time->m_liveTick = 17;
    struct Case {
        int version;
        int items;
        bool timeVariable;
    };
    for (const Case& c : {Case{4, 4, true}, Case{3, 3, true}, Case{2, 3, false}}) {
        SCOPED_TRACE(c.version);
        CjeChannelTime back;
        Read(doc, Stored(doc, *time, c.version), back);
        EXPECT_EQ(back.GetItemCount(), c.items);
        EXPECT_EQ(back.m_isTimeVariable, c.timeVariable);
        EXPECT_EQ(back.m_liveTick, 17);
        EXPECT_TRUE(back.GetTimeBase().m_explicit);
        EXPECT_EQ(back.GetTimeBase().GetTime(2), 2);
        EXPECT_EQ(back.GetTimespan().m_block.axisMax, 10);
    }
}

// A time channel's three stores (its values, the ticks and the times of its base), each
// holding `missing` missing values and nothing else. Each store's heads are found by the
// count, which nothing else in the channel holds, and given the size and capacity asked.
class TimeChannelStores : public TimeChannel {
protected:
    static constexpr std::int32_t kMissing = 0x0BAD;
    Bytes StoredWithHeads(std::int32_t capacity, std::int32_t size) {
        time->GetValues().assign(kMissing, m);
        time->GetTimeBase().m_ticks.assign(kMissing, INT32_MIN);
        time->GetTimeBase().m_times.assign(kMissing, m);
        Bytes b = Stored(doc, *time, 4);
        int stores = 0;
        for (std::size_t at = 4; at + 8 <= b.size(); ++at)
            if (Get32(b, at) == kMissing && Get32(b, at + 4) == 0) {
                Set32(b, at - 4, capacity);
                Set32(b, at, size);
                ++stores;
            }
        EXPECT_EQ(stores, 3);
        return b;
    }
    static std::int32_t Get32(const Bytes& b, std::size_t at) {
        std::int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static void Set32(Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }
};

// Missing values at the end of a store cost the file nothing: a channel of 1.3 KB whose
// three stores each claimed 16 million of them took 320 MB. It is refused as damaged and
// leaves the channel read into as it was; a channel whose stores ask for what a document of
// its size may hold comes back whole.
TEST_F(TimeChannelStores, MissingValuesWithoutBytesAreRefusedBeyondWhatTheFileCanAfford) {
    const Bytes hostile = StoredWithHeads(1 << 24, 1 << 24);
    CjeChannelTime refused;
    EXPECT_THROW(Read(doc, hostile, refused), CFileException);
    EXPECT_TRUE(refused.GetValues().empty());
    EXPECT_EQ(refused.GetTimeBase().Count(), 0);

    const Bytes fair = StoredWithHeads(300000, 300000);
    CjeChannelTime back;
    Read(doc, fair, back);
    EXPECT_EQ(back.GetValues().size(), 300000u);
    EXPECT_EQ(back.GetTimeBase().m_ticks.size(), 300000u);
    EXPECT_EQ(back.GetTimeBase().m_times[299999], m);
}

// A stored capacity only asks for room: room beyond the file's budget is not made (three
// stores asked for a million spare values each), and the channel still reads.
TEST_F(TimeChannelStores, RoomAStoredCapacityAsksForComesFromTheSameBudget) {
    const Bytes asking = StoredWithHeads(kMissing + 1000000, kMissing);
    CjeChannelTime back;
    Read(doc, asking, back);
    EXPECT_EQ(back.GetValues().size(), static_cast<std::size_t>(kMissing));
    const std::size_t room = (back.GetValues().capacity() + back.GetTimeBase().m_times.capacity()) * 8 +
                             back.GetTimeBase().m_ticks.capacity() * 4;
    EXPECT_LE(room, CxxArchive::kUnbackedBudgetBase + asking.size() * CxxArchive::kUnbackedBudgetPerByte);
}

TEST_F(TimeChannel, NormaliseAfterLoadScalesATimespanLeftBehindByACompactedRecording) {
    auto prepare = [&](std::int32_t duration) {
        doc.m_mode = CjeDocMode::Sensing;
        CjdTimespan t = Timespan(-1000, 100, 10, 1, 3);
        t.m_block.duration = duration;
        t.m_block.noLimit = 1;
        Record(t, 3);
        // The recording was halved: its grid runs at twice the timespan's period.
        time->GetTimeBase().SetBase(-1000, 200, false);
        time->RecomputeValues();
    };
    prepare(900);
    time->NormaliseAfterLoad();
    const TimespanBlock& b = time->GetTimespan().m_block;
    EXPECT_EQ(b.itemPeriod, 200);
    EXPECT_EQ(b.duration, 1800);
    EXPECT_EQ(b.axisMax, 6);
    EXPECT_EQ(time->GetSpan().stepText, u"200");

    // A duration whose double leaves the int32 range changes nothing at all.
    prepare(0x40000000);
    time->NormaliseAfterLoad();
    EXPECT_EQ(b.itemPeriod, 100);
    EXPECT_EQ(b.duration, 0x40000000);
    EXPECT_EQ(b.axisMax, 3);

    // A value off the grid is a mismatch too.
    prepare(900);
    time->SetValue(1, 0.25);
    time->NormaliseAfterLoad();
    EXPECT_EQ(b.itemPeriod, 100);
}

TEST_F(TimeChannel, TheInterfacesNearestTimespanIsTakenWithTheChannelsNoLimitFlag) {
    static CjdTimespanList offered;
    offered.clear();
    offered.push_back(Timespan(-1000, 100, 11, 1, 1));
    offered.push_back(Timespan(-1000, 500, 21, 1, 10));
    seams.services.timespanList = [](CjdTimespanList& list) {
        list = offered;
        return true;
    };
    CjdTimespan own = Timespan(-1000, 500, 21, 1, 10);
    own.m_block.noLimit = 1;
    time->ApplyTimespan(own, false);
    EXPECT_TRUE(time->LoadDefaultTimespan());
    EXPECT_EQ(time->GetTimespan().m_block.itemPeriod, 500);
    EXPECT_EQ(time->GetTimespan().m_block.noLimit, 1);
    // Without a list from the interface the channel keeps what it has.
    seams.services.timespanList = nullptr;
    EXPECT_FALSE(time->LoadDefaultTimespan());
}

TEST(TimeChannelDefaults, ANewTimeChannelTakesTheNoLimitFlagOfItsDocumentsServices) {
    for (const int flag : {1, 0}) {
        DocDouble seams;
        seams.services.defaultNoLimit = flag;
        CjeDoc doc{seams.services, seams.dialogs};
        CjeChannelTime time;
        time.SetDoc(&doc);
        time.InitNew();
        EXPECT_EQ(time.GetTimespan().m_block.noLimit, flag);
    }
    CjeChannelTime time;
    time.InitNew();
    EXPECT_EQ(time.GetTimespan().m_block.noLimit, 0) << "the profile's default without a document";
}

} // namespace

} // namespace cje_channel_time_test
