// A timed recording takes the items one tick read as one block. The block must leave the
// document exactly as the same readings recorded one item at a time did (the sample's
// broadcasts, RecordItem and the monitor's save for each item): the same saved document,
// channel values, monitor values and block extremes, and notes to the views that cover every
// recorded item once. With a formula channel, which takes its items one by one, the block
// must give the formula's item-by-item values too.
#include "core/CxxArchiveMem.h"
#include "core/CxxSentinel.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/driver/CjeInput.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"
#include "tests/engine/language/LanguageServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace block_recording_test {

namespace {

constexpr int kInputs = 3;
// More than two blocks of the channels' extremes (256 items each).
constexpr int kItems = 600;

// Readings with what a recording meets: missing readings on input 1, input 2 holding its
// value for four items at a time (a sample that changes nothing), input 0 moving every item.
double Reading(int input, int item) {
    if (input == 1 && item % 9 == 4)
        return kMissingValue;
    if (input == 2)
        return (item / 4) * 0.5;
    return std::sin(item * 0.3 + input) * 10;
}

CjeReadings Frame(int item) {
    CjeReadings frame;
    for (int input = 0; input < kInputs; ++input)
        frame.values.push_back(Reading(input, item));
    return frame;
}

// The notes the views hear of recorded items, as the items each covers.
class ItemNotes : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote& note) override {
        doc->DispatchHint(note);
        UpdateViews(note);
    }
    void UpdateViews(const CjeHintNote& note) override {
        if (note.hint == CjeHint::ItemRecorded)
            for (int item = note.FirstItem(); item <= note.Item(); ++item)
                ++recorded[static_cast<std::size_t>(item)];
        if (note.hint == CjeHint::ItemOverwrite)
            ++overwrites;
        if (note.hint == CjeHint::RecordingBegins)
            ++begins;
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }

    CjeDoc* doc = nullptr;
    std::vector<int> recorded = std::vector<int>(kItems, 0);
    int overwrites = 0;
    int begins = 0;
};

std::int64_t FixedCalendar() {
    return 1700000000;
}

CjeDocPartCreators SensingCreators() {
    CjeDocPartCreators c = CjeDocPartCreators::StandIns();
    c.senser = [] { return std::make_unique<CjeSenser>(); };
    c.monitor = [] { return std::make_unique<RecordingMonitor>(); };
    c.cursor = [] { return std::make_unique<RecordingCursor>(); };
    return c;
}

// A sensing document of three input channels on a 10 ms grid of kItems items, and with
// `formula` a variable computed from two of them.
struct Recording {
    explicit Recording(const char16_t* formula) {
        seams.services.calendar = &FixedCalendar;
        seams.services.loggerHost = &host;
        UseLanguage(seams.services);
        CjeEval::LoadKeywords();
        notes.doc = &doc;
        doc.SetOwner(&notes);
        EXPECT_TRUE(doc.InitNewDocument());
        CjdTimespan timespan;
        timespan.SetByItemPeriod(-100, 1, kItems);
        Time().ApplyTimespan(timespan, false);
        CjeSys& sys = *doc.GetSys();
        const char16_t* symbols[kInputs] = {u"L", u"M", u"N"};
        for (int input = 0; input < kInputs; ++input) {
            auto* channel = static_cast<CjeChannelAnalog*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
            channel->m_input = input;
            channel->SetSymbol(symbols[input]);
            inputs.push_back(channel);
        }
        // A text channel takes no readings: the document's sizing alone grows it.
        text = static_cast<CjeChannelText*>(sys.CreateSOB(CjeSOBKind::TextChannel));
        if (formula) {
            variable = static_cast<CjeChannelVariable*>(sys.CreateSOB(CjeSOBKind::Variable));
            variable->SetSymbol(u"V");
            auto* definition = static_cast<CjeFormula*>(sys.CreateSOB(CjeSOBKind::Formula));
            definition->SetOutput(variable);
            variable->AttachDefinition(definition);
            definition->GetEvaluator()->SetText(formula);
            EXPECT_TRUE(definition->GetEvaluator()->ParseText());
        }
        sys.RebuildEvalLists();
        Senser().BeginRecording(0);
        sys.GetEvaluation().NotifyPrepareItem(0);
        TakeChanges();
    }

    CjeSenser& Senser() { return static_cast<CjeSenser&>(doc.GetSenser()); }
    CjeChannelTime& Time() { return *static_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel()); }

    // The items one at a time, as the sensing logger recorded each before it took blocks.
    void RecordItemByItem() {
        CjeSOBList& evaluation = doc.GetSys()->GetEvaluation();
        const int limit = Senser().ItemLimit();
        ASSERT_TRUE(doc.Reserve(limit + 1, 1)) << "the room a run makes at its first item";
        for (int item = 0; item < kItems; ++item) {
            evaluation.NotifySensingSample(item, Frame(item));
            ASSERT_TRUE(doc.RecordItem(item));
            evaluation.NotifyMonitorStart();
            ++Senser().m_itemsDone;
            changedAt.push_back(TakeChanges());
        }
    }
    // Which channels changed since the last call, as the document's tick takes them.
    std::vector<bool> TakeChanges() {
        std::vector<bool> changed;
        for (CjeChannelReal* channel : Channels()) {
            changed.push_back(channel->m_changed);
            channel->m_changed = false;
        }
        return changed;
    }
    // The items in blocks of the sizes given in turn, the extremes read between blocks as a
    // graph painting between ticks reads them.
    // A channel counts as changed by a block when it changed at any of its items.
    void RecordInBlocks(const std::vector<int>& sizes, const std::vector<std::vector<bool>>& itemChanges) {
        TakeChanges();
        int item = 0;
        for (std::size_t turn = 0; item < kItems; ++turn) {
            const int first = item;
            const int end = std::min(kItems, item + sizes[turn % sizes.size()]);
            CjeReadingsBlock block;
            for (; item < end; ++item)
                ASSERT_TRUE(block.Append(Frame(item)));
            ASSERT_TRUE(Senser().AppendSensingItems(block));
            for (CjeChannelAnalog* channel : inputs)
                channel->GetBlockExtremes();
            const std::vector<bool> changed = TakeChanges();
            for (std::size_t k = 0; k < changed.size(); ++k) {
                bool expected = false;
                for (int i = first; i < end; ++i)
                    expected = expected || itemChanges[static_cast<std::size_t>(i)][k];
                ASSERT_EQ(changed[k], expected) << "channel " << k << ", block from item " << first;
            }
        }
    }

    std::vector<std::uint8_t> Saved() {
        // The framework writes its document around the engine document, not inside it.
        doc.SetOwner(nullptr);
        CxxArchiveMem ar;
        ar.m_storing = true;
        doc.Serialize(ar);
        return {ar.GetData(), ar.GetData() + ar.GetSize()};
    }

    std::vector<CjeChannelReal*> Channels() {
        std::vector<CjeChannelReal*> all{&Time()};
        all.insert(all.end(), inputs.begin(), inputs.end());
        if (variable)
            all.push_back(variable);
        return all;
    }

    CjeEngineGlobal global;
    HandClock clock;
    RecordingHost host;
    ItemNotes notes;
    DocDouble seams{SensingCreators()};
    CjeDoc doc{seams.services, seams.dialogs};
    std::vector<CjeChannelAnalog*> inputs;
    CjeChannelText* text = nullptr;
    CjeChannelVariable* variable = nullptr;
    std::vector<std::vector<bool>> changedAt;
};

bool SameValue(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

void ExpectSameSpans(const std::vector<CjeValueSpan>& got, const std::vector<CjeValueSpan>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].low, want[i].low) << "block " << i;
        EXPECT_EQ(got[i].high, want[i].high) << "block " << i;
        EXPECT_EQ(got[i].sentinel, want[i].sentinel) << "block " << i;
        EXPECT_EQ(got[i].nan, want[i].nan) << "block " << i;
    }
}

TEST(BlockRecording, ABlockLeavesTheDocumentAsItemByItemRecordingDid) {
    struct Case {
        const char* what;
        const char16_t* formula;
        std::vector<int> sizes;
    };
    // Blocks of one, of two (no item between the monitor's last two), and longer ones whose
    // ends fall anywhere in the extremes' blocks; a formula over a sensor and the change of
    // another, and one of the variable's own earlier value.
    const Case cases[] = {
        {"one item a tick", nullptr, {1}},
        {"mixed ticks", nullptr, {2, 1, 7, 50, 3, 256, 5}},
        {"one tick", nullptr, {kItems}},
        {"a last tick of two", nullptr, {kItems - 2, 2}},
        {"a formula of the readings", u"L * 2 + #N", {2, 1, 7, 50, 3, 256, 5}},
        {"a formula of its own value", u"V + M", {5, 40, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recording reference(c.formula);
        reference.RecordItemByItem();
        Recording blocks(c.formula);
        blocks.RecordInBlocks(c.sizes, reference.changedAt);

        ASSERT_EQ(blocks.doc.GetItemCount(), kItems);
        EXPECT_EQ(blocks.doc.GetItemsRecorded(), kItems);
        EXPECT_EQ(blocks.Senser().m_itemsDone, kItems);
        EXPECT_TRUE(blocks.doc.HasData());
        EXPECT_TRUE(blocks.doc.IsModified());
        EXPECT_EQ(blocks.host.lastPos, kItems - 1) << "the progress shows the last item";
        EXPECT_EQ(blocks.text->GetTexts().size(), static_cast<std::size_t>(kItems));

        const std::vector<CjeChannelReal*> want = reference.Channels();
        const std::vector<CjeChannelReal*> got = blocks.Channels();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            for (int item = 0; item < kItems; ++item)
                ASSERT_TRUE(SameValue(got[k]->GetValue(item), want[k]->GetValue(item)))
                    << "item " << item << ": " << got[k]->GetValue(item) << " against "
                    << want[k]->GetValue(item);
            EXPECT_EQ(got[k]->GetItemCount(), want[k]->GetItemCount());
            EXPECT_TRUE(SameValue(got[k]->GetLiveValue(), want[k]->GetLiveValue()));
            EXPECT_TRUE(SameValue(got[k]->GetReferenceValue(), want[k]->GetReferenceValue()));
            ExpectSameSpans(got[k]->GetBlockExtremes(), want[k]->GetBlockExtremes());
        }
        // The formula's values against arithmetic on the readings.
        if (c.formula && c.formula[0] == u'L') {
            for (int item = 1; item < kItems; ++item) {
                ASSERT_EQ(blocks.variable->GetValue(item),
                          Reading(0, item) * 2 + (Reading(2, item) - Reading(2, item - 1)))
                    << "item " << item;
            }
        }
        EXPECT_EQ(blocks.Saved(), reference.Saved()) << "the saved documents are the same";

        // Every recorded item was told to the views once, and the start once.
        for (int item = 0; item < kItems; ++item)
            ASSERT_EQ(blocks.notes.recorded[static_cast<std::size_t>(item)], 1) << "item " << item;
        EXPECT_EQ(blocks.notes.begins, 1);
        EXPECT_EQ(blocks.notes.overwrites, 0);
    }
}

// A block of frames that differ in width is refused whole; the sensing logger starts a new
// block there instead.
TEST(BlockRecording, AFrameOfAnotherWidthStartsAnotherBlock) {
    CjeReadingsBlock block;
    EXPECT_TRUE(block.Append(CjeReadings{{1, 2, 3}}));
    EXPECT_TRUE(block.Append(CjeReadings{{4, 5, 6}}));
    EXPECT_FALSE(block.Append(CjeReadings{{7, 8}}));
    EXPECT_EQ(block.Count(), 2);
    double value = 0;
    EXPECT_TRUE(block.ValueOf(1, 2, value));
    EXPECT_EQ(value, 6);
    EXPECT_FALSE(block.ValueOf(1, 3, value)) << "an input the frames do not hold";
    EXPECT_FALSE(block.ValueOf(2, 0, value)) << "a frame the block does not hold";
    CjeReadings frame;
    block.FrameAt(0, frame);
    EXPECT_EQ(frame.values, (std::vector<double>{1, 2, 3}));

    // The logger writes an item's readings into the block directly, one value per input
    // under the same rule: an input past the readings gives its own, a reading past the
    // inputs is left out.
    CjeInputs inputs;
    inputs.resize(3);
    for (std::size_t k = 0; k < inputs.size(); ++k)
        inputs[k].SetValueOnly(10.5 + static_cast<double>(k));
    InputReading readings[4] = {};
    for (int k = 0; k < 4; ++k)
        readings[k].value = -1.0 - k;
    const struct {
        std::size_t readings;
        std::vector<double> frame;
    } cases[] = {{0, {10.5, 11.5, 12.5}}, {2, {-1, -2, 12.5}}, {3, {-1, -2, -3}}, {4, {-1, -2, -3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readings);
        ASSERT_TRUE(
            CjeSenser::AppendFrame(std::span<const InputReading>(readings, c.readings), inputs, block));
        block.FrameAt(block.Count() - 1, frame);
        EXPECT_EQ(frame.values, c.frame);
    }
    inputs.resize(4);
    EXPECT_FALSE(CjeSenser::AppendFrame(readings, inputs, block));
    EXPECT_EQ(block.Count(), 6);
    block.Clear();
    EXPECT_TRUE(CjeSenser::AppendFrame(readings, inputs, block)) << "a new block takes any width";
    EXPECT_EQ(block.Width(), 4);
}

} // namespace

} // namespace block_recording_test
