#include "engine/document/channels/CjeChannelAnalog.h"

#include "core/CxxArchive.h"
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/objects/CjeSOBList.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace channel_bytes;

TEST(CjeChannelAnalog, TheSensorClassOrElseTheInputChoosesThePicture) {
    struct Case {
        const char16_t* sensorClass;
        int input;
        int bitmap;
    };
    // A known sensor class wins over the input, as with pH on input 0. An unknown or empty class
    // falls back on the input, so Fizz on input 3 still gets a picture, and without a usable
    // input, -1 or 10 here, the result is 0.
    const std::vector<Case> cases = {
        {u"temperature", 3, 21224}, {u"TIME", -1, 21309}, {u"pH", 0, 21217}, {u"Fizz", 3, 21207},
        {u"Fizz", -1, 0},           {u"", 8, 21229},      {u"", 9, 21230},   {u"", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sensorClass));
        CjeChannelAnalog channel;
        // The channel keeps its sensor class in the comment text, so this is the field the picture
        // is chosen by.
        channel.m_comment = c.sensorClass;
        channel.m_input = c.input;
        EXPECT_EQ(channel.GetBitmapId(), c.bitmap);
    }
}

TEST(CjeChannelAnalog, ChannelsSortByInputAndThoseWithoutOneLast) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto make = [&](int input) {
        auto* channel = static_cast<CjeChannelAnalog*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        channel->m_input = input;
        return channel;
    };
    CjeChannelAnalog* none = make(-1);
    CjeChannelAnalog* two = make(2);
    CjeChannelAnalog* zero = make(0);
    // The channel without an input starts in front, where its -1 would also put it in a plain
    // numeric sort, so CompareOrder has to treat it as a case of its own.
    std::vector<CjeChannel*> order = {none, two, zero};
    std::sort(order.begin(), order.end(),
              [](CjeChannel* a, CjeChannel* b) { return a->CompareOrder(b) < 0; });
    EXPECT_EQ(order, (std::vector<CjeChannel*>{zero, two, none}));
    CxxTString symbol;
    // Inputs count from 0 but are shown from 1, so input 2 reads as 3.
    EXPECT_EQ(two->CopySymbol(symbol), u"3");
}

// The interface's inputs as the document's services list them: inputs 0 and 1.
bool FindInput(int index, CjeInputInfo& info) {
    // An unknown index returns false and leaves info untouched, so callers must check the result
    // before using it.
    if (index < 0 || index > 1)
        return false;
    info.number = index;
    info.selected = index == 1;
    info.sensorName = u"Light";
    info.units = u"lux";
    info.sensorClass = u"LIGHT";
    info.decimals = 2;
    info.low = 0;
    info.high = 1000;
    return true;
}

TEST(CjeChannelAnalog, InputsGiveTheChannelItsSensorAndItsReadings) {
    DocDouble seams;
    seams.services.findInput = &FindInput;
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.SetItemCount(3));
    auto* channel = static_cast<CjeChannelAnalog*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    CjeInputInfo info;
    ASSERT_TRUE(FindInput(1, info));
    // The single call carries over name, units, sensor class and range. The symbol L is the first
    // letter of Light, and the zoom maximum of 1000 is the high limit of the input.
    channel->SetFromInput(1, info);
    EXPECT_EQ(channel->GetName(), u"Light");
    EXPECT_EQ(channel->GetSymbol(), u"L");
    EXPECT_EQ(channel->GetUnits(), u"lux");
    EXPECT_EQ(channel->GetFourthText(), u"LIGHT");
    EXPECT_EQ(channel->GetScale().GetZoomRange().max, 1000);
    EXPECT_TRUE(channel->m_shown);
    channel->AppendInputNumber();
    EXPECT_EQ(channel->GetName(), u"Light2");

    // Starting to sense takes the sensor class from the input again, so a text changed in the
    // meantime does not last.
    channel->m_comment = u"changed";
    channel->BeginSensing(0);
    EXPECT_EQ(channel->GetFourthText(), u"LIGHT");
    // The frame the logger hands down: input 1 reads 2.5, input 0 none beyond the frame.
    CjeReadings frame;
    frame.values = {7.0, 2.5};
    channel->SensingItem(0, frame);
    EXPECT_EQ(channel->GetLiveValue(), 2.5);
    // The frame now has no place 1, so the channel on input 1 must become missing and not keep its
    // earlier 2.5.
    frame.values = {7.0};
    channel->SensingItem(1, frame);
    EXPECT_EQ(channel->GetLiveValue(), -999999.0);
    // The same frame does hold a value for input 0, which shows that the channel looks its place
    // up at each reading. It stays on input 0 from here to the end of the test.
    channel->m_input = 0;
    channel->SensingItem(1, frame);
    EXPECT_EQ(channel->GetLiveValue(), 7.0);
    // Timed, snapshot and live logging hand the frame down alike, and so does a whole sample
    // (which the channel takes in one call); the reference steps on from the saved reading
    // each time, and a new value marks the channel changed.
    using Broadcast = void (CjeSOBList::*)(int, const CjeReadings&);
    // Pointers to member functions let one loop body put all four broadcasts through the same
    // checks.
    for (Broadcast broadcast : {&CjeSOBList::NotifySensingItem, &CjeSOBList::NotifySnapshotItem,
                                &CjeSOBList::NotifyLiveItem, &CjeSOBList::NotifySensingSample}) {
        // Saving right after setting the live value makes 1 the saved reading, which the reference
        // must equal once 3.25 arrives. The changed flag is cleared last, so that only the
        // broadcast can set it.
        channel->SetLiveValue(1);
        channel->SaveMonitorValues();
        channel->m_changed = false;
        frame.values = {3.25, 2.5};
        (doc.GetSys()->GetEvaluation().*broadcast)(1, frame);
        EXPECT_EQ(channel->GetLiveValue(), 3.25);
        EXPECT_EQ(channel->GetReferenceValue(), 1);
        EXPECT_TRUE(channel->m_changed);
        // An empty frame reaches the channel too, and replaces 3.25 with the missing value.
        frame.values = {};
        (doc.GetSys()->GetEvaluation().*broadcast)(1, frame);
        EXPECT_EQ(channel->GetLiveValue(), -999999.0);
    }

    // Clearing the last value takes the item away.
    channel->SetValue(2, 4);
    // With a count of 3, item 2 is the last one, so clearing it lowers the count to 2. Item 0 is
    // not the last, and clearing it leaves the count alone.
    channel->SetItemCount(3);
    channel->ClearItemValue(2);
    EXPECT_EQ(channel->GetItemCount(), 2);
    EXPECT_EQ(channel->GetValue(2), -999999.0);
    channel->ClearItemValue(0);
    EXPECT_EQ(channel->GetItemCount(), 2);

    CxxArchiveMem out;
    out.m_storing = true;
    // Document and channel are registered in the same order here and on the loading side, so that
    // references between them resolve to the matching objects.
    ArchiveRegisterObject(out, &doc);
    ArchiveRegisterObject(out, channel);
    channel->Serialize(out);
    CjeChannelAnalog back;
    // Opened before the channel is loaded and kept until the test ends, so the whole read takes
    // place with this document as its target.
    CjeDoc::ReadingScope reading(&doc);
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    ArchiveRegisterObject(in, &doc);
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.GetInputIndex(), 0);
}

// A Save Selection As restricted to the zone keeps items 1 and 3 of the channel it is asked
// about, and notes which channel that was.
class ZoneSave : public CjeSavePart {
public:
    bool IsSavingZoneOnly() const override { return true; }
    bool IsItemSaved(CjeChannel* channel, int item) const override {
        asked = channel;
        return item == 1 || item == 3;
    }
    // Mutable because IsItemSaved is const and still has to note its caller.
    mutable CjeChannel* asked = nullptr;
};

TEST(CjeChannelAnalog, AZoneOnlySaveWritesOnlyTheSavedItemsOfRecordedChannels) {
    // Recorded readings must stay out of a zone-only file, and a plain save keeps them all.
    for (const bool zoneOnly : {true, false}) {
        {
            SCOPED_TRACE(zoneOnly ? "zone" : "all");
            CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
            // The factory must be replaced before creators is moved into the document's services,
            // as the document makes its save part from them.
            if (zoneOnly)
                creators.save = [] { return std::make_unique<ZoneSave>(); };
            DocDouble seams{std::move(creators)};
            CjeDoc doc{seams.services, seams.dialogs};
            ASSERT_TRUE(doc.SetItemCount(5));
            auto* channel = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
            ASSERT_NE(channel, nullptr);
            // The values run from 10 to 14, so none can be mistaken for the missing value.
            for (int item = 0; item < 5; ++item)
                channel->SetValue(item, 10.0 + item);

            CxxArchiveMem out;
            out.m_storing = true;
            ArchiveRegisterObject(out, &doc);
            ArchiveWriteObjectPtr(out, channel);
            if (zoneOnly) {
                // The cast holds only in this branch, where the factory above made the save part a
                // ZoneSave.
                EXPECT_EQ(static_cast<ZoneSave&>(doc.GetSave()).asked, channel)
                    << "the written channel is asked";
            }
            CjeDoc::ReadingScope reading(&doc);
            CxxArchiveMem in;
            LoadInto(in, Stored(out));
            ArchiveRegisterObject(in, &doc);
            CjeChannelAnalog* loaded = nullptr;
            ArchiveReadObjectPtr(in, loaded);
            // Reading through a pointer creates a new channel that belongs to the caller, so it is
            // put under a unique_ptr at once.
            std::unique_ptr<CjeChannelAnalog> back(loaded);
            ASSERT_NE(back, nullptr);
            for (int item = 0; item < 5; ++item) {
                // Items left out become missing and the others keep their index: the zone file
                // gives missing, 11, missing, 13, missing, and the plain one 10 to 14.
                const bool kept = !zoneOnly || item == 1 || item == 3;
                EXPECT_EQ(back->GetValue(item), kept ? 10.0 + item : -999999.0) << item;
            }
        }
    }
}

} // namespace
