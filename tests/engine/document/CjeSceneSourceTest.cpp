/*
 * Checks an object that reads and changes one channel's value in one of three ways, chosen by the
 * document's monitor part. Mode 0 works on the origin of a variable's span, mode 1 on the live
 * value and mode 2 on the stored value at the cursor's item. The fixture plugs in a monitor and a
 * cursor that answer from one shared context, so a test picks its case by setting that context and
 * the channel's flags. Edits sent to the document come back as hints in a recording owner.
 */
#include "engine/document/channels/CjeSceneSource.h"

#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The value source mode and the cursor's item, as the monitor and the cursor will give them.
struct Context {
    int mode = 0;
    int cursorItem = -1;
};
// Shared state, because the creators build the parts without arguments and the tests never hold
// the parts themselves. It outlives each test, which is why the fixture resets it on the way in
// and on the way out.
Context& Current() {
    static Context context;
    return context;
}

class ModeMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return Current().mode; }
};

class ItemCursor : public CjeCursorPart {
public:
    int GetCursorItem() override { return Current().cursorItem; }
};

class HintViews : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote&) override {}
    // The Modified hint is left out, so the tests count only hints that name a particular change.
    // The sender is kept as a bare address to compare with.
    void UpdateViews(const CjeHintNote& note) override {
        if (note.hint != CjeHint::Modified)
            hints.push_back({note.sender, note.hint});
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    struct Sent {
        const void* sender;
        CjeHint hint;
    };
    std::vector<Sent> hints;
};

// A channel whose predicates the test sets: typed values, live setting, variable.
class SourceChannel : public TestChannel {
public:
    bool CanEditInPlace() override { return m_typed; }
    bool CanSetValue() override { return m_settable; }
    bool CanSetValueGuarded() override { return m_guarded; }
    bool IsVariable() override { return m_variable; }
    void SetUsesStoredValues(bool flag) override { m_usesStored = flag; }
    bool m_typed = false;
    bool m_settable = false;
    bool m_guarded = false;
    bool m_variable = false;
    bool m_usesStored = false;
};

class SceneSourceTest : public testing::Test {
protected:
    SceneSourceTest()
        : m_seams([] {
              CjeDocPartCreators c = CjeDocPartCreators::StandIns();
              c.monitor = [] { return std::make_unique<ModeMonitor>(); };
              c.cursor = [] { return std::make_unique<ItemCursor>(); };
              return c;
          }()) {
        Current() = Context();
        m_doc.SetOwner(&m_views);
        m_channel.SetDoc(&m_doc);
        m_channel.m_decimals = 1;
        m_source.SetChannel(&m_channel);
    }
    ~SceneSourceTest() override { Current() = Context(); }

    DocDouble m_seams;
    CjeDoc m_doc{m_seams.services, m_seams.dialogs};
    HintViews m_views;
    SourceChannel m_channel;
    CjeSceneSource m_source;
};

} // namespace

TEST(CjeSceneSource, UnboundAnswersForAnAbsentSource) {
    CjeSceneSource source;
    EXPECT_EQ(source.GetValue(), -999999);
    EXPECT_EQ(source.GetLower(), 0);
    EXPECT_EQ(source.GetUpper(), 100);
    EXPECT_EQ(source.GetColour(), 0x2000000);
    EXPECT_EQ(source.GetDecimals(), 1);
    CxxTString name = u"x", units = u"y", value = u"v";
    source.GetName(name);
    source.GetUnits(units);
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(units.empty());
    EXPECT_EQ(source.AdjustValue(1, 1, true, true), -999999);
    source.SetValue(5);
    source.GetTexts(value, units);
    EXPECT_EQ(value, u"v");
}

TEST_F(SceneSourceTest, ModeZeroGivesOnlyAVariablesInitialValue) {
    m_channel.m_values[0] = 4;
    m_channel.m_typed = m_channel.m_settable = true;
    // The channel holds 4 at item 0 and accepts typing and live setting, yet mode 0 looks at
    // neither: until the channel is a variable there is no value to read or step, and a write is
    // ignored.
    EXPECT_EQ(m_source.GetValue(), -999999);
    EXPECT_EQ(m_source.AdjustValue(-1, 1, false, false), -999999);
    m_source.SetValue(12);
    EXPECT_EQ(m_channel.GetSpan().origin, 0);
    EXPECT_TRUE(m_views.hints.empty());

    m_channel.m_variable = true;
    m_source.SetValue(12.5);
    EXPECT_EQ(m_source.GetValue(), 12.5);
    EXPECT_EQ(m_channel.GetSpan().originText, u"12.5");
    ASSERT_EQ(m_views.hints.size(), 1u);
    EXPECT_EQ(m_views.hints[0].hint, CjeHint::DisplayChanged);
    // A step up by one unit of the last decimal.
    EXPECT_EQ(m_source.AdjustValue(-1, 1, false, false), 12.6);
    EXPECT_EQ(m_channel.GetSpan().origin, 12.6);
}

TEST_F(SceneSourceTest, DragsClampAtTheAutomaticRangeInItsDirection) {
    m_channel.m_variable = true;
    m_channel.GetScale().SetDefaultRange(CjeMinMaxReal(0, 10));
    m_source.SetValue(10);
    EXPECT_EQ(m_source.AdjustValue(-1, 1, true, true), 10);
    EXPECT_EQ(m_channel.GetSpan().origin, 10);
    // Without the clamp the step goes beyond.
    EXPECT_NEAR(m_source.AdjustValue(-1, 1, false, false), 10.1, 1e-12);

    // A reversed range (maximum 0 drawn below minimum 10) clamps the other way: beyond the
    // maximum lies below it.
    m_channel.GetScale().SetDefaultRange(CjeMinMaxReal(10, 0));
    // The first flag holds the value at the range's max and the second at its min, whichever of
    // the two is larger. Here max is 0, so -3 comes back as 0, while 12 is left alone until the
    // second flag stops it at 10.
    EXPECT_EQ(m_source.Clamp(-3, true, false), 0);
    EXPECT_EQ(m_source.Clamp(12, true, false), 12);
    EXPECT_EQ(m_source.Clamp(-3, false, true), -3);
    EXPECT_EQ(m_source.Clamp(12, false, true), 10);
}

TEST_F(SceneSourceTest, LiveModeStepsTheLiveValueWhenTheChannelTakesOne) {
    Current().mode = 1;
    m_channel.SetLiveValue(3);
    EXPECT_EQ(m_source.GetValue(), 3);
    EXPECT_EQ(m_source.AdjustValue(-1, 0, false, false), -999999);
    m_channel.m_settable = true;
    EXPECT_EQ(m_source.AdjustValue(-1, 0, false, false), 4);
    EXPECT_EQ(m_channel.GetLiveValue(), 4);
    // Setting a live value asks the typing predicate, the guarded form its own.
    m_source.SetValue(7);
    EXPECT_EQ(m_channel.GetLiveValue(), 4);
    m_channel.m_guarded = true;
    m_source.SetValueLive(7);
    EXPECT_EQ(m_channel.GetLiveValue(), 7);
    CxxTString value, units;
    m_channel.SetUnits(u"V");
    m_source.GetTexts(value, units);
    EXPECT_EQ(units, u"V");
    EXPECT_NE(value.find(u"7.0"), CxxTString::npos);
    EXPECT_TRUE(m_views.hints.empty());
}

TEST_F(SceneSourceTest, CursorModeStoresAtTheCursorsItemAndSendsTheEdit) {
    Current().mode = 2;
    Current().cursorItem = 3;
    m_channel.m_values[3] = 2.25;
    EXPECT_EQ(m_source.GetValue(), 2.25);
    m_source.SetValue(5);
    EXPECT_EQ(m_channel.m_values[3], 2.25);

    m_channel.m_typed = true;
    m_source.SetValue(5);
    EXPECT_EQ(m_channel.m_values[3], 5);
    EXPECT_TRUE(m_channel.m_usesStored);
    EXPECT_EQ(m_channel.GetItemCount(), 4);
    ASSERT_EQ(m_views.hints.size(), 1u);
    EXPECT_EQ(m_views.hints[0].hint, CjeHint::ValueEdited);
    EXPECT_EQ(m_views.hints[0].sender, &m_source);
    EXPECT_EQ(m_source.AdjustValue(1, 0, false, false), 4);
    EXPECT_EQ(m_channel.m_values[3], 4);

    // With no cursor placed there is nowhere to write.
    Current().cursorItem = -1;
    m_views.hints.clear();
    // Item -1 is refused before the channel is touched: its first item is still 0 and no hint goes
    // out.
    EXPECT_EQ(m_source.AdjustValue(1, 0, false, false), -999999);
    m_source.SetValue(9);
    EXPECT_TRUE(m_views.hints.empty());
    EXPECT_EQ(m_channel.GetFirstItem(), 0);
}

TEST_F(SceneSourceTest, SentinelsReadAsNoValue) {
    Current().mode = 2;
    Current().cursorItem = 0;
    // The number is not exactly the answer for no value but lies close enough to count as one, so
    // a test for equality would miss it.
    m_channel.m_values[0] = -999999.9;
    EXPECT_EQ(m_source.GetValue(), -999999);
}

TEST(CjeSceneSource, ArchiveRegistersTheSourceForLaterReferences) {
    TestChannel channel;
    CjeSceneSource source;
    source.SetChannel(&channel);
    VectorArchive out(true);
    // Both archives register the channel first, so references to it resolve. Serialize registers
    // the source itself, and the pointer written afterwards is therefore a reference back to it:
    // reading it must give the same object and not a second one.
    ArchiveRegisterObject(out, &channel);
    source.Serialize(out);
    ArchiveWriteObjectPtr(out, static_cast<CjrSceneSource*>(&source));

    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &channel);
    CjeSceneSource read;
    read.Serialize(in);
    CjrSceneSource* reference = nullptr;
    ArchiveReadObjectPtr(in, reference);
    EXPECT_EQ(reference, &read);
    EXPECT_EQ(read.GetChannel(), &channel);
    // Every byte is used up, so reader and writer agree on the layout.
    EXPECT_EQ(in.pos, in.bytes.size());
}
