// A document whose evaluation list holds only stored channels and formula columns
// recalculates a block of items at a time; it must store what the item loop stores and
// leave every channel as the item loop leaves it.
#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "platform/system/Clock.h"
#include "tests/engine/analysis/AnalysisDocFixture.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/language/LanguageServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace cje_recalc_blocks_test {

namespace {

// Every poll of the clock finds more than 8 ms gone, so every poll of the interface link
// ticks: the ticks count the polls.
DWORD g_now = 0;
DWORD SteppingClock() {
    return g_now += 9;
}
class CountingGlobal : public CxxGlobal {
public:
    void Tick() override { ++ticks; }
    int ticks = 0;
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string BlockUtf8(const CxxTString& text) {
    return std::string(text.begin(), text.end());
}

// Missing and failed values, zero divisors (Y = X at some items, Y = 0 at others), values
// whose products overflow, and negative arguments of roots and logarithms.
double XAt(int i) {
    return i % 9 == 4    ? kMissingValue
           : i % 23 == 6 ? kFailedValue
           : i % 31 == 8 ? 1e308
                         : 0.21 * (i % 1000) - 30.0;
}
double YAt(int i) {
    return i % 11 == 2 ? kMissingValue : i % 7 == 0 ? XAt(i) : i % 13 == 3 ? 0.0 : 3.0 - 0.05 * (i % 800);
}

class RecalcBlocksTest : public testing::Test {
protected:
    RecalcBlocksTest() {
        UseLanguage(seams.services);
        CjeEval::LoadKeywords();
        // Other tests of this program make their own doubles for these kinds.
        CjeRegisterSOBKind(
            CjeSOBKind::ItemChannel, [] { return std::make_unique<CjeChannelItem>(); }, &m_previous[0]);
        CjeRegisterSOBKind(
            CjeSOBKind::TimeChannel, [] { return std::make_unique<CjeChannelTime>(); }, &m_previous[1]);
        CjeRegisterSOBKind(
            CjeSOBKind::AnalogChannel, [] { return std::make_unique<CjeChannelAnalog>(); }, &m_previous[2]);
        doc.SetOwner(&owner);
    }
    ~RecalcBlocksTest() override {
        SetMillisecondClock(m_previousClock);
        CjeRegisterSOBKind(CjeSOBKind::ItemChannel, m_previous[0]);
        CjeRegisterSOBKind(CjeSOBKind::TimeChannel, m_previous[1]);
        CjeRegisterSOBKind(CjeSOBKind::AnalogChannel, m_previous[2]);
    }

    CjeChannelReal* Data(const char16_t* symbol) {
        auto* c = dynamic_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        EXPECT_TRUE(c && typeid(*c) == typeid(CjeChannelAnalog));
        c->SetName(symbol);
        c->SetSymbol(symbol);
        data.push_back(c);
        return c;
    }
    CjeChannelVariable* Computed(const char16_t* symbol, const char16_t* text) {
        auto* v = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
        v->SetName(symbol);
        v->SetSymbol(symbol);
        auto* f = static_cast<CjeFormula*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
        f->SetOutput(v);
        v->AttachDefinition(f);
        f->GetEvaluator()->SetText(text);
        EXPECT_TRUE(f->GetEvaluator()->ParseText()) << BlockUtf8(CxxTString(text));
        variables.push_back(v);
        return v;
    }
    // The item and time axes, X and Y over `items` items, and formulas over them, one
    // reading another.
    void Build(int items) {
        ASSERT_TRUE(doc.GetSys()->HasItemAndTime());
        time = dynamic_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
        ASSERT_TRUE(time);
        CjeChannelReal* x = Data(u"X");
        CjeChannelReal* y = Data(u"Y");
        Computed(u"P", u"X * 2 + Y");
        Computed(u"Q", u"P / (X - Y)");
        Computed(u"R", u"sqrt Q - P mod 3 + log Y");
        Computed(u"S", u"X*sin(Y)+Y^2/(1+X)");
        Computed(u"E", u"exp(X) - X*X*Y + (X > Y AND Y < 2*3)");
        doc.GetSys()->RebuildEvalLists();
        ASSERT_TRUE(doc.SetItemCount(items));
        ASSERT_TRUE(doc.RecordItem(items - 1));
        // A regular grid of 10 ms with one time missing.
        time->GetTimeBase().SetBase(time->GetTimeBase().m_unit, 10, false);
        time->GetTimeBase().FillRegular();
        time->GetTimeBase().SetMissing(items / 2);
        for (int i = 0; i < items; ++i) {
            x->SetValue(i, XAt(i));
            y->SetValue(i, YAt(i));
        }
        m_items = items;
    }
    // Without the column pass no formula can go by blocks, so the whole recalculation
    // goes item by item.
    void Recalculate(bool blocks) {
        for (CjeChannelVariable* v : variables)
            for (int i = 0; i < m_items; ++i)
                v->SetValue(i, 12345.0);
        for (CjeChannel* c : Channels())
            c->m_changed = false;
        doc.m_modified = false;
        owner.hints.clear();
        global.ticks = 0;
        UseLanguage(seams.services, blocks);
        doc.Recalculate(false);
        UseLanguage(seams.services);
    }
    std::vector<CjeChannel*> Channels() {
        std::vector<CjeChannel*> all{doc.GetSys()->GetItemChannel(), time};
        all.insert(all.end(), data.begin(), data.end());
        all.insert(all.end(), variables.begin(), variables.end());
        return all;
    }
    std::vector<std::vector<double>> Stored() const {
        std::vector<std::vector<double>> values;
        for (CjeChannelVariable* v : variables) {
            values.emplace_back();
            for (int i = 0; i < m_items; ++i)
                values.back().push_back(v->GetValue(i));
        }
        return values;
    }

    RecordingOwner owner;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CountingGlobal global;
    CjeChannelTime* time = nullptr;
    std::vector<CjeChannelReal*> data;
    std::vector<CjeChannelVariable*> variables;
    int m_items = 0;

private:
    MillisecondClock m_previousClock = SetMillisecondClock(&SteppingClock);
    CjeSOBCreator m_previous[3];
};

// The first stored value that differs, or nothing.
std::string FirstDifference(const std::vector<CjeChannelVariable*>& variables,
                            const std::vector<std::vector<double>>& a,
                            const std::vector<std::vector<double>>& b) {
    for (std::size_t v = 0; v < a.size(); ++v)
        for (std::size_t i = 0; i < a[v].size(); ++i)
            if (!SameBits(a[v][i], b[v][i]))
                return BlockUtf8(variables[v]->GetSymbol()) + " item " + std::to_string(i) + ": " +
                       std::to_string(a[v][i]) + " vs " + std::to_string(b[v][i]);
    return {};
}

TEST_F(RecalcBlocksTest, BlocksStoreTheItemByItemValues) {
    // Two whole blocks and a part of a third.
    Build(9000);
    Recalculate(false);
    const auto byItem = Stored();
    const int itemTicks = global.ticks;
    Recalculate(true);
    const auto byBlock = Stored();
    // One poll per block instead of one per ten items: the blocks were taken.
    EXPECT_EQ(itemTicks, 900);
    EXPECT_EQ(global.ticks, 3);
    EXPECT_EQ(FirstDifference(variables, byItem, byBlock), "");
    // Every formula meets both markers somewhere: the fixture reaches the error paths.
    for (std::size_t v = 0; v < variables.size(); ++v) {
        int missing = 0, failed = 0;
        for (double value : byBlock[v]) {
            missing += value == kMissingValue;
            failed += value == kFailedValue;
        }
        EXPECT_GT(missing, 0) << BlockUtf8(variables[v]->GetSymbol());
        EXPECT_GT(failed, 0) << BlockUtf8(variables[v]->GetSymbol());
    }
}

TEST_F(RecalcBlocksTest, AnObjectThatCannotGoByBlocksKeepsTheWholeListItemByItem) {
    Build(5000);
    // "#" reads the value before the recalculation's first item: no column gives it.
    Computed(u"H", u"#X + P");
    doc.GetSys()->RebuildEvalLists();
    Recalculate(false);
    const auto byItem = Stored();
    Recalculate(true);
    EXPECT_EQ(global.ticks, 500);
    EXPECT_EQ(FirstDifference(variables, byItem, Stored()), "");
}

// What a channel shows after a recalculation: its live and reference values with their
// texts and the monitor's saved copies, whether it changed, and its range of items.
struct Shown {
    std::vector<double> values;
    std::vector<std::string> texts;
    std::vector<bool> flags;
    std::vector<int> items;
};
Shown ShownBy(CjeChannel& c) {
    Shown s;
    CjeMonitorSlot& slot = c.GetMonitorSlot();
    for (const CjeMonitorValue* m : {&slot.reading, &slot.firstValue, &slot.thirdValue, &slot.fourthValue}) {
        s.values.push_back(m->value);
        s.texts.push_back(BlockUtf8(m->Text()));
        s.flags.insert(s.flags.end(), {m->textValid, m->changed, m->extraFlag});
    }
    s.flags.push_back(c.IsLiveValid());
    s.flags.push_back(c.m_changed);
    s.flags.push_back(c.GetUsesStoredValues());
    s.items = {c.GetFirstItem(), c.GetItemCount()};
    // The stored values about the first block's end.
    for (int item = 4090; item < c.GetItemCount() && item < 4100; ++item)
        s.values.push_back(c.GetValue(item));
    return s;
}

class RecalcBlockEndsTest : public RecalcBlocksTest, public testing::WithParamInterface<int> {};

TEST_P(RecalcBlockEndsTest, ChannelsEndAsTheItemLoopLeavesThem) {
    const int items = GetParam();
    Build(items);
    Recalculate(false);
    std::vector<Shown> byItem;
    for (CjeChannel* c : Channels())
        byItem.push_back(ShownBy(*c));
    const auto hints = owner.hints;
    const bool modified = doc.m_modified;
    Recalculate(true);
    EXPECT_EQ(global.ticks, (items + 4095) / 4096);
    const auto channels = Channels();
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const Shown now = ShownBy(*channels[k]);
        const std::string name = BlockUtf8(channels[k]->GetSymbol());
        for (std::size_t m = 0; m < now.values.size(); ++m)
            EXPECT_TRUE(SameBits(now.values[m], byItem[k].values[m]))
                << name << " value " << m << ": " << now.values[m] << " vs " << byItem[k].values[m];
        EXPECT_EQ(now.texts, byItem[k].texts) << name;
        EXPECT_EQ(now.flags, byItem[k].flags) << name;
        EXPECT_EQ(now.items, byItem[k].items) << name;
    }
    EXPECT_EQ(owner.hints, hints);
    EXPECT_EQ(doc.m_modified, modified);
    EXPECT_TRUE(modified);
}

// A block boundary at the last items or just before them; a last block of one, two or
// three items; the values at the end are numbers, markers or repeats.
INSTANTIATE_TEST_SUITE_P(Sizes, RecalcBlockEndsTest,
                         testing::Values(4097, 4098, 4099, 4100, 8192, 8201, 8203));

} // namespace

} // namespace cje_recalc_blocks_test
