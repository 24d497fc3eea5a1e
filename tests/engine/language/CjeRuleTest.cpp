// Rules and actions: when they fire at the items of a run and in a recalculation, the
// sounds an action plays, their texts, and their stored records.
#include "FormulaFixture.h"

#include "engine/language/CjeRule.h"
#include "media/CaaSound.h"
#include "tests/core/VectorArchive.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A player that attaches without a device and records what it is asked to do.
class RecordingPlayer : public CaaSoundPlayer {
public:
    // The log is held by reference and belongs to the sound, so a player has to be destroyed
    // before the sound that made it.
    explicit RecordingPlayer(std::vector<std::string>& log) : m_log(log) {}
    // Logging the destruction lets a test tell a player that was deleted from one that was merely
    // stopped. It writes through m_log, so the log must still exist at this moment.
    ~RecordingPlayer() override { m_log.push_back("deleted"); }
    bool Attach(CaaSound*, bool) override { return true; }
    void Detach() override {}
    bool Play(bool loop) override {
        m_log.push_back(loop ? "loop" : "once");
        return true;
    }
    void Stop() override { m_log.push_back("stop"); }
    // Fixed at false, so a test that finds an action playing is not just getting this answer back.
    bool IsPlaying() const override { return false; }

private:
    std::vector<std::string>& m_log;
};

// The log lives in the sound rather than in the player, so it can still be read after the player
// has been deleted.
class TestSound : public CaaSound {
public:
    // Hands out a fresh player on each call. With canPlay off it returns null, which stands for a
    // sound that cannot be played at all.
    CaaSoundPlayer* CreatePlayer() override { return canPlay ? new RecordingPlayer(log) : nullptr; }
    std::vector<std::string> log;
    bool canPlay = true;
};

// Gives the channels their stored value as the live value of each recalculated item, as
// sensed channels would have it.
class Feeder : public CjeSOB {
public:
    // Runs once per recalculated item and must come before any object that reads the channels. An
    // object evaluated earlier would still see the live value of the previous item.
    void RecalculateItem(int item) override {
        for (TestChannel* c : channels)
            c->SetLiveValue(c->GetValue(item));
    }
    std::vector<TestChannel*> channels;
};

// Shared ground for the tests: three variables, and helpers that build rules and actions inside
// the document. The tests mostly drive the condition through the live value of A and read the
// outcome from VA or from a sound's log.
class CjeRuleTest : public FormulaFixture {
protected:
    CjeRuleTest() {
        InstallRuleObjects();
        va = Variable(u"vee a", u"VA");
        vb = Variable(u"vee b", u"VB");
        vc = Variable(u"vee c", u"VC");
    }
    // The document outlives the test body, so its actions let go of the sounds first.
    ~CjeRuleTest() override {
        // This body runs before the sounds vector is destroyed, and the base fixture goes last.
        // Each action is told that its own current sound is gone, so no player is left to write
        // into the log of a destroyed sound.
        for (CjeAction* action : actions)
            action->MediaGone(action->GetSound());
    }
    // Each sound sits in its own allocation, so a returned reference stays valid when a later call
    // makes the vector grow.
    TestSound& NewSound() {
        sounds.push_back(std::make_unique<TestSound>());
        return *sounds.back();
    }
    // Gives the holder an evaluator with this formula. Calling it again on the same holder swaps
    // the formula, as some tests do midway. A failed ASSERT_TRUE leaves only this function, not
    // the test that called it.
    static void Parse(CjeEvalPtr& holder, const char16_t* text) {
        CjeEval* eval = holder.Attach(nullptr);
        eval->SetText(text);
        ASSERT_TRUE(eval->ParseText()) << Utf8Of(CxxTString(text));
    }
    // The target is kept in the holder of the action formula, not in the rule itself, so it is set
    // on m_action. A null target is allowed and makes a rule that sets nothing.
    CjeRule* Rule(const char16_t* condition, CjeChannelVariable* target, const char16_t* action) {
        auto* rule = static_cast<CjeRule*>(doc.GetSys()->CreateSOB(CjeSOBKind::Rule));
        rule->m_action.SetTarget(target);
        Parse(rule->m_condition, condition);
        if (action)
            Parse(rule->m_action, action);
        return rule;
    }
    // Besides building the action this notes it in the actions list. The fixture's destructor
    // relies on that list to detach sounds, so an action with a sound should be made here.
    CjeAction* Action(const char16_t* condition, CaaSound* sound) {
        auto* action = static_cast<CjeAction*>(doc.GetSys()->CreateSOB(CjeSOBKind::Action));
        Parse(action->m_condition, condition);
        action->SetSound(sound);
        actions.push_back(action);
        return action;
    }
    // The items at which the rule set its target, with A taking the given values.
    std::vector<int> Fired(CjeRule* rule, const std::vector<double>& values) {
        // An item counts as fired when VA no longer holds the mark -1.0. The action formula must
        // therefore never yield -1 itself, or a firing would go unnoticed.
        std::vector<int> fired;
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            a->SetLiveValue(values[i]);
            // The mark is set again for every item. Otherwise the value from one firing would make
            // all later items look fired too.
            va->SetLiveValue(-1.0);
            rule->Apply(i);
            if (va->GetLiveValue() != -1.0)
                fired.push_back(i);
        }
        return fired;
    }

    CjeChannelVariable* va = nullptr;
    CjeChannelVariable* vb = nullptr;
    CjeChannelVariable* vc = nullptr;
    std::vector<std::unique_ptr<TestSound>> sounds;
    std::vector<CjeAction*> actions;
};

// The condition is the bare value A, so any ordinary nonzero value counts as true. With 0, 9, 9,
// 0, 9, 9 an edge rule fires at item 1, stays quiet at 2 while the condition holds, is armed again
// by the 0 at item 3 and fires at 4.
TEST_F(CjeRuleTest, WhenARuleFires) {
    struct Case {
        const char* what;
        bool becomes;
        std::vector<double> values;
        std::vector<int> fired;
    } cases[] = {
        {"level, holding at 3 to 5", false, {0, 0, 0, 9, 9, 9, 0}, {3, 4, 5}},
        {"edge, holding at 3 to 5", true, {0, 0, 0, 9, 9, 9, 0}, {3}},
        {"edge, true again after false", true, {0, 9, 9, 0, 9, 9}, {1, 4}},
        {"failure marks count as false", false, {kMissingValue, 9, kFailedValue, 0, 9}, {1, 4}},
    };
    for (const Case& c : cases) {
        // Each case gets its own rule, so the condition state left by one case cannot hide or fake
        // an edge in the next. Earlier rules stay in the document but are not applied here.
        CjeRule* rule = Rule(u"A", va, u"A * 10");
        rule->m_becomes = c.becomes;
        EXPECT_EQ(Fired(rule, c.values), c.fired) << c.what;
    }

    // The value a firing rule sets is its action's, sentinels included.
    CjeRule* rule = Rule(u"A > 5", va, u"A * 10");
    a->SetLiveValue(7);
    rule->Apply(1);
    EXPECT_EQ(va->GetLiveValue(), 70.0);
    // A is still 7, so the condition holds while the action divides 1 by 0. The rule fires all the
    // same and writes the failure value instead of leaving the 70 in place.
    Parse(rule->m_action, u"1 / (A - 7)");
    rule->Apply(2);
    EXPECT_EQ(va->GetLiveValue(), kFailedValue);
}

TEST_F(CjeRuleTest, AnEdgeRuleTrueAtTheStartOfARunWaitsForTheNextCrossing) {
    CjeRule* rule = Rule(u"A > 5", va, u"1");
    rule->m_becomes = true;
    a->SetLiveValue(9);
    // BeginRun takes the condition's present truth as the starting state. Since A is already 9,
    // items 0 and 1 are no crossing; the 0 at item 2 clears the state, and only the 9 at item 3
    // fires.
    rule->BeginRun(0);
    EXPECT_TRUE(rule->m_state);
    EXPECT_EQ(Fired(rule, {9, 9, 0, 9}), (std::vector<int>{3}));
}

TEST_F(CjeRuleTest, ARuleWithoutTargetNeverLooksAtItsFormulae) {
    CjeRule* rule = Rule(u"A > 5", nullptr, u"2");
    a->SetLiveValue(9);
    rule->Apply(4);
    EXPECT_FALSE(rule->m_state);
    // The item number of an evaluator is still -1, which shows that neither formula was evaluated,
    // although A at 9 would have made the condition true.
    EXPECT_EQ(rule->m_action.GetEval()->m_item, -1);
    EXPECT_EQ(rule->m_condition.GetEval()->m_item, -1);
}

// Both conditions are constantly true, so only the order of evaluation decides the result. The
// rules must directly follow their target in the evaluation list, in the order they were made: the
// first writes 10, then the second overwrites it with 20.
TEST_F(CjeRuleTest, TheLaterOfTwoRulesOnOneVariableKeepsItsValue) {
    Rule(u"1", va, u"10");
    Rule(u"1", va, u"20");
    doc.GetSys()->RebuildEvalLists();
    const CjeSOBList& evaluation = doc.GetSys()->GetEvaluation();
    const int at = evaluation.IndexOf(va);
    ASSERT_GE(at, 0);
    // Both positions after the variable are read below, so the list must reach at least that far.
    ASSERT_LT(at + 2, evaluation.Count());
    EXPECT_TRUE(evaluation.GetAt(at + 1)->IsRule());
    EXPECT_TRUE(evaluation.GetAt(at + 2)->IsRule());
    // Only the rules are stepped. The variable itself is left out, so the value checked afterwards
    // can come from nothing but a rule.
    for (CjeSOB* object : evaluation)
        if (object->IsRule())
            object->StepItem(3);
    EXPECT_EQ(va->GetLiveValue(), 20.0);
}

// In change mode the formula's value is added to what the target holds instead of replacing it:
// 100 with A at 5 gives 105. At item 0 the target keeps its 100. A failure mark on either side is
// not treated as a number to add.
TEST_F(CjeRuleTest, ChangeModeAddsToTheTargetsValue) {
    CjeRule* rule = Rule(u"1", va, u"A");
    rule->m_action.GetEval()->m_changeMode = true;
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case {
        int item;
        double target, a, expected;
    } cases[] = {
        {0, 100, 5, 100},                       // the first item keeps its value
        {1, 100, 5, 105},                       //
        {2, -4, 1, -3},                         //
        {3, kMissingValue, 5, kMissingValue},   // a failed target stays failed
        {4, 100, kMissingValue, kMissingValue}, // so does a failed formula
        {5, kMax, kMax, kFailedValue},          // the sum overflows
        {6, -kMax, -kMax, kFailedValue},        //
    };
    for (const Case& c : cases) {
        // Target and A are set afresh for each case, so the sums do not build up from one case to
        // the next.
        va->SetLiveValue(c.target);
        a->SetLiveValue(c.a);
        rule->Apply(c.item);
        EXPECT_EQ(va->GetLiveValue(), c.expected) << "item " << c.item;
    }
}

// VC can be reached in two ways: directly from the action formula, at distance 1, or through the
// condition, which uses VB, whose own formula uses VC, at distance 2. The shorter way wins while
// both exist.
TEST_F(CjeRuleTest, ReferencesTakeTheNearerHolder) {
    FormulaFor(vb, u"VC * 2");
    CjeRule* rule = Rule(u"VB > 1", va, u"VC");
    int bits = 0;
    EXPECT_EQ(rule->References(vc, 1, bits), 1);
    // With the action reduced to a constant, only the way through VB is left, so the result rises
    // to 2.
    Parse(rule->m_action, u"5");
    // Cleared so that the check on bits below speaks for the second call alone.
    bits = 0;
    EXPECT_EQ(rule->References(vc, 1, bits), 2);
    EXPECT_NE(bits, 0);
    // The target counts as a used object just like the variables named in the formulae.
    EXPECT_TRUE(rule->UsesObject(va));
    EXPECT_TRUE(rule->UsesObject(vb));
    // Dropping the target clears the rule's pointer to it but leaves the rule itself in place.
    rule->DropReference(va);
    EXPECT_EQ(rule->GetRuleTarget(), nullptr);
}

TEST_F(CjeRuleTest, ARecalculationAppliesRulesButPlaysNoSound) {
    constexpr int kItems = 6;
    // A exceeds 5 at items 1, 2 and 4, where the rule must store 10 in VA. The last value is 0, so
    // the condition is false when the recalculation ends.
    const double values[kItems] = {0, 9, 9, 0, 9, 0};
    CjeRule* rule = Rule(u"A > 5", va, u"A + 1");
    TestSound& sound = NewSound();
    CjeAction* action = Action(u"A > 5", &sound);
    // Set by hand as a marker. Had the recalculation stepped the action, the closing 0 in A would
    // have made its condition false, so a state that is still true shows that the action was left
    // alone.
    action->m_state = true;
    doc.GetSys()->RebuildEvalLists();
    Feeder feeder;
    feeder.channels.push_back(a);
    // Placed at the very front, after the lists were rebuilt, so that A has its live value for the
    // item before the rule reads it.
    doc.GetSys()->GetEvaluation().Prepend(&feeder);
    ASSERT_TRUE(doc.SetItemCount(kItems));
    ASSERT_TRUE(doc.RecordItem(kItems - 1));
    for (int i = 0; i < kItems; ++i) {
        a->SetValue(i, values[i]);
        va->SetValue(i, -1.0);
    }
    doc.Recalculate(false);
    for (int i = 0; i < kItems; ++i) {
        // Only the items where the rule fires are checked; nothing is asserted about VA at the
        // others.
        if (values[i] > 5) {
            EXPECT_EQ(va->GetValue(i), values[i] + 1) << "item " << i;
        }
    }
    EXPECT_FALSE(rule->m_state);
    EXPECT_TRUE(action->m_state);
    EXPECT_TRUE(sound.log.empty());
    // The feeder is a local object while the document lives on after the test body, so its pointer
    // must leave the list first.
    doc.GetSys()->GetEvaluation().Remove(&feeder);
}

TEST_F(CjeRuleTest, ALevelActionLoopsItsSoundWhileItsConditionHolds) {
    TestSound& sound = NewSound();
    CjeAction* action = Action(u"A > 5", &sound);
    a->SetLiveValue(0);
    action->BeginRun(0);
    // Every step uses the same item number, so only the change of A matters. The first 9 starts
    // the loop, the second changes nothing, the 0 stops it and the last 9 starts it again.
    for (double v : {9.0, 9.0, 0.0, 9.0})
        a->SetLiveValue(v), action->StepItem(1);
    EXPECT_EQ(sound.log, (std::vector<std::string>{"loop", "stop", "loop"}));
    EXPECT_TRUE(action->IsPlaying());

    // A sound still looping from the last run is stopped when the next one starts.
    a->SetLiveValue(0);
    // A is set to 0 beforehand, so the new run has no reason to start the sound again and the last
    // log entry must be the stop.
    action->BeginRun(0);
    EXPECT_EQ(sound.log.back(), "stop");
    EXPECT_FALSE(action->IsPlaying());
}

TEST_F(CjeRuleTest, AnEdgeActionPlaysOncePerCrossingAndIsNeverStopped) {
    TestSound& sound = NewSound();
    CjeAction* action = Action(u"A > 5", &sound);
    action->m_becomes = true;
    a->SetLiveValue(0);
    action->BeginRun(0);
    // The sound plays once at each change from false to true, here at the first and the third 9.
    // The zeros only arm the action again and leave no stop in the log, unlike with a level
    // action.
    for (double v : {9.0, 9.0, 0.0, 9.0, 0.0})
        a->SetLiveValue(v), action->StepItem(1);
    EXPECT_EQ(sound.log, (std::vector<std::string>{"once", "once"}));
}

TEST_F(CjeRuleTest, ASoundThatGoesTakesItsPlayerAlong) {
    TestSound& sound = NewSound();
    CjeAction* action = Action(u"A > 5", &sound);
    a->SetLiveValue(9);
    // A level action whose condition already holds starts its sound in BeginRun, without waiting
    // for a step.
    action->BeginRun(0);
    ASSERT_EQ(sound.log, (std::vector<std::string>{"loop"}));
    TestSound& other = NewSound();
    EXPECT_FALSE(action->UsesMedia(&other));
    // News about a sound the action does not use must leave the running player untouched, so the
    // log still holds a single entry.
    action->MediaGone(&other);
    EXPECT_EQ(sound.log.size(), 1u);

    EXPECT_TRUE(action->UsesMedia(&sound));
    // The player is stopped before it is deleted, and the action forgets both sound and player.
    // Its wording then shows a question mark in place of the sound's name.
    action->MediaGone(&sound);
    EXPECT_EQ(sound.log, (std::vector<std::string>{"loop", "stop", "deleted"}));
    EXPECT_EQ(action->GetSound(), nullptr);
    EXPECT_FALSE(action->IsPlaying());
    CxxTString words;
    action->GetActionWords(words);
    EXPECT_EQ(Utf8Of(words), "play sound ? repeatedly");
    // The condition is still true here, so a leftover player or sound pointer would show up as a
    // further log entry.
    action->StepItem(2);
    EXPECT_EQ(sound.log.size(), 3u);
}

// Two ways to have no working player: a sound that returns none, and a wave sound with nothing
// loaded. The action still follows its condition in m_state but never reports that it is playing.
TEST_F(CjeRuleTest, AnActionWithoutAPlayerStaysSilent) {
    TestSound& refusing = NewSound();
    refusing.canPlay = false;
    CaaSoundWAV wave;
    for (CaaSound* sound : std::initializer_list<CaaSound*>{&refusing, &wave}) {
        CjeAction* action = Action(u"A > 5", sound);
        a->SetLiveValue(9);
        action->BeginRun(0);
        action->StepItem(1);
        EXPECT_TRUE(action->m_state);
        EXPECT_FALSE(action->IsPlaying());
        // The wave is a local object and is gone before the fixture's destructor asks the actions
        // for their sounds, so the action has to let go of it here.
        action->MediaGone(sound);
    }
    EXPECT_TRUE(refusing.log.empty());
}

// The rule editor's double: records the page it was opened on and answers as set.
struct EditorDouble {
    // The dialog is a static function without an object behind it, so its settings and its record
    // are static as well. They outlast a single test and have to be put back where another test
    // could depend on them.
    static inline bool ok = false;
    static inline bool remove = false;
    static inline int openedOn = -1;
    static bool Run(CjeRuleEditRequest& request) {
        openedOn = request.page;
        // A new page is always reported, even when the answer is a cancel. That lets the test see
        // whether the rule ignores the page of a cancelled dialog.
        request.page = 3;
        request.deleted = remove;
        return ok;
    }
};

TEST_F(CjeRuleTest, TheEditorKeepsItsPageAndMayRemoveTheRule) {
    seams.dialogs.rule = &EditorDouble::Run;
    CjeRule* rule = Rule(u"A > 5", va, u"1");
    doc.m_ruleEditorChoice = 2;
    // Clears what the set-up left behind, so that the hints and the modified mark checked below
    // can only come from Edit.
    Forget();
    EditorDouble::ok = false;
    // Edit tells whether the rule still exists, not whether it was changed, so a cancelled dialog
    // also gives true. The page stays at 2 although the double answered 3.
    EXPECT_TRUE(rule->Edit());
    EXPECT_EQ(EditorDouble::openedOn, 2);
    EXPECT_EQ(doc.m_ruleEditorChoice, 2);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(owner.hints.empty());

    EditorDouble::ok = true;
    EXPECT_TRUE(rule->Edit());
    EXPECT_EQ(doc.m_ruleEditorChoice, 3);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Sent(CjeHint::RuleEditorEdited));

    Forget();
    EditorDouble::remove = true;
    const int rules = doc.GetSys()->GetRules().Count();
    // False means the rule was removed, so the pointer must not be used from here on. The count
    // was taken beforehand for that comparison.
    EXPECT_FALSE(rule->Edit());
    EXPECT_TRUE(Sent(CjeHint::RuleEditorDeleted));
    EXPECT_EQ(doc.GetSys()->GetRules().Count(), rules - 1);
    EditorDouble::remove = false;
}

// Parts that are not set yet appear as question marks. The second argument of GetText picks the
// break between condition and action: 0 gives a space, 1 a carriage return with line feed, 2 a
// line feed alone. GetDescription gives the line feed form.
TEST_F(CjeRuleTest, Texts) {
    auto* rule = static_cast<CjeRule*>(doc.GetSys()->CreateSOB(CjeSOBKind::Rule));
    CxxTString text;
    rule->GetText(text, 0);
    EXPECT_EQ(Utf8Of(text), "If ? make ? = ?");
    rule->m_action.SetTarget(va);
    rule->GetText(text, 1);
    EXPECT_EQ(Utf8Of(text), "If ?\r\nmake VA = ?");
    rule->GetDescription(text);
    EXPECT_EQ(Utf8Of(text), "If ?\nmake VA = ?");

    CjeRule* full = Rule(u"A > 5", va, u"A + 1");
    full->GetText(text, 0);
    EXPECT_EQ(Utf8Of(text), "If A is greater than 5 make VA = A + 1");
    // Change mode shows up in the text as a leading # before the target's name.
    full->m_action.GetEval()->m_changeMode = true;
    full->GetActionText(text);
    EXPECT_EQ(Utf8Of(text), "#VA = A + 1");

    TestSound& sound = NewSound();
    CxxTString name;
    // The name is asked from the sound instead of being written out, so the expected words hold
    // whatever a new sound is called.
    sound.GetName(name);
    CjeAction* action = Action(u"A > 5", &sound);
    struct Case {
        int type;
        bool becomes;
        std::string words;
    } cases[] = {
        {0, false, "play sound " + Utf8Of(name) + " repeatedly"},
        {0, true, "play sound " + Utf8Of(name) + " once"},
        {1, false, "start"},
        {2, false, "step"},
        {3, false, "pause"},
        {4, false, "stop"},
        {5, false, "exit"},
        {6, false, "reset"},
        {7, false, ""},
    };
    // Only type 0 has its wording checked for both settings of m_becomes. Type 7 lies beyond the
    // known types and must give an empty text, replacing the words left by the case before.
    for (const Case& c : cases) {
        action->m_actionType = c.type;
        action->m_becomes = c.becomes;
        action->GetActionWords(text);
        EXPECT_EQ(Utf8Of(text), c.words) << c.type;
    }
    action->m_actionType = 2;
    action->m_becomes = false;
    action->GetText(text, 2);
    EXPECT_EQ(Utf8Of(text), "If A is greater than 5\nstep");
}

} // namespace

namespace {

// The objects a document has read or written before its rules.
template <class... Objects>
void Known(CxxArchive& ar, CjeDoc* doc, Objects*... objects) {
    // The order is part of the format: reader and writer must register the same objects in the
    // same sequence, or a stored reference would lead to a different object. The fold below keeps
    // the order of the arguments.
    ArchiveRegisterObject(ar, doc);
    (ArchiveRegisterObject(ar, objects), ...);
}

TEST_F(CjeRuleTest, StoredHolders) {
    CjeEvalPtr holder;
    holder.SetTarget(va);
    Parse(holder, u"A + 1");
    // Set away from its default so that the round trip can show that the mark is really stored.
    holder.m_edited = true;
    VectorArchive out(true);
    Known(out, &doc, va, a);
    holder.Serialize(out);

    CjeDoc::ReadingScope reading(&doc);
    {
        VectorArchive in(out.bytes);
        Known(in, &doc, va, a);
        CjeEvalPtr back;
        back.Serialize(in);
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_TRUE(back.m_edited);
        EXPECT_EQ(back.GetTarget(), va);
        ASSERT_NE(back.GetEval(), nullptr);
        EXPECT_EQ(JoinedText(*back.GetEval()), "A + 1");
        // The evaluator's owner comes back as the holder's target.
        EXPECT_EQ(back.GetEval()->m_owner, va);
    }
    // The first layout had no edited mark.
    std::vector<unsigned char> v1 = out.bytes;
    // The edited mark is the last byte of the record, and the layout number sits in the first two,
    // low byte first. Dropping the one and setting the other to 1 turns the current record into a
    // first-layout one.
    v1.pop_back();
    v1[0] = 1;
    v1[1] = 0;
    VectorArchive in(v1);
    Known(in, &doc, va, a);
    CjeEvalPtr back;
    // Starts out true, so a false afterwards proves that reading the old layout resets the mark
    // instead of leaving it alone.
    back.m_edited = true;
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_FALSE(back.m_edited);

    // An evaluator that something read before already holds would get a second owner.
    VectorArchive shared(true);
    Known(shared, &doc, va, a);
    // Writing the evaluator on its own first makes the holder's record refer back to an object the
    // archive already knows.
    ArchiveWriteObjectPtr(shared, holder.GetEval());
    holder.Serialize(shared);
    VectorArchive sharedIn(shared.bytes);
    Known(sharedIn, &doc, va, a);
    CjeEval* first = nullptr;
    ArchiveReadObjectPtr(sharedIn, first);
    // The evaluator read first gets its one owner here, which deletes it even if a later check
    // fails.
    std::unique_ptr<CjeEval> owned(first);
    CjeEvalPtr refused;
    try {
        refused.Serialize(sharedIn);
        ADD_FAILURE() << "a shared evaluator was accepted";
    } catch (const ArchiveRaised& raised) {
        EXPECT_EQ(raised.code, CxxArchive::kErrorFormat);
    }
    // The holder must end up empty. If it kept the pointer, the evaluator would be deleted by it
    // and again by the owner above.
    EXPECT_EQ(refused.GetEval(), nullptr);
}

TEST_F(CjeRuleTest, StoredRulesByLayout) {
    CjeRule* rule = Rule(u"A > 5", va, u"A + 1");
    rule->m_becomes = true;
    rule->m_state = true;
    rule->m_showLinks = true;
    VectorArchive out(true);
    Known(out, &doc, va, a);
    rule->Serialize(out);

    CjeDoc::ReadingScope reading(&doc);
    // Reads one record into the given rule, with the same objects registered as for writing, and
    // requires every byte to be used. A layout that reads too little is thus noticed even if its
    // fields look right.
    auto read = [&](const std::vector<unsigned char>& bytes, CjeRule& back) {
        VectorArchive in(bytes);
        Known(in, &doc, va, a);
        back.Serialize(in);
        EXPECT_EQ(in.BytesLeft(), 0u);
    };
    {
        // The current layout writes back byte for byte.
        CjeRule back;
        read(out.bytes, back);
        EXPECT_TRUE(back.m_becomes);
        EXPECT_TRUE(back.m_state);
        EXPECT_TRUE(back.m_showLinks);
        EXPECT_EQ(back.GetRuleTarget(), va);
        VectorArchive again(true);
        Known(again, &doc, va, a);
        back.Serialize(again);
        EXPECT_EQ(again.bytes, out.bytes);
    }
    {
        // The second layout leaves its formulae without document until they are attached.
        std::vector<unsigned char> v2 = out.bytes;
        // The number is the only byte changed, so the second layout has the same fields in the
        // same places as the current one.
        v2[0] = 2;
        CjeRule back;
        read(v2, back);
        EXPECT_TRUE(back.m_showLinks);
        ASSERT_NE(back.m_condition.GetEval(), nullptr);
        EXPECT_EQ(back.m_condition.GetEval()->GetDoc(), &doc);
        EXPECT_EQ(back.m_action.GetEval()->GetDoc(), &doc);
    }
    {
        std::vector<unsigned char> v1 = out.bytes;
        // The last byte is the show-links mark, which the first layout lacks. The rule read below
        // starts with it set, to show that it is cleared, while the state must still come through.
        v1.pop_back();
        v1[0] = 1;
        CjeRule back;
        back.m_showLinks = true;
        read(v1, back);
        EXPECT_FALSE(back.m_showLinks);
        EXPECT_TRUE(back.m_state);
    }
    std::vector<unsigned char> v3 = out.bytes;
    // Layout number 3 is refused with a format error, although 1 and 2 are still read.
    v3[0] = 3;
    VectorArchive in(v3);
    Known(in, &doc, va, a);
    CjeRule back;
    try {
        back.Serialize(in);
        ADD_FAILURE() << "a third-layout rule was read";
    } catch (const ArchiveRaised& raised) {
        EXPECT_EQ(raised.code, CxxArchive::kErrorFormat);
    }
}

TEST_F(CjeRuleTest, StoredActions) {
    TestSound& sound = NewSound();
    CjeAction* action = Action(u"A > 5", &sound);
    action->m_becomes = true;
    action->m_state = true;
    action->m_showLinks = true;
    // A value other than 0, so that a type which was not stored could not pass unnoticed.
    action->m_actionType = 4;
    VectorArchive out(true);
    // The sound is registered too, so the action stores a reference to it and gets the very same
    // object back. VA is left out because this action has no target.
    Known(out, &doc, a, &sound);
    action->Serialize(out);

    CjeDoc::ReadingScope reading(&doc);
    VectorArchive in(out.bytes);
    Known(in, &doc, a, &sound);
    CjeAction back;
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_TRUE(back.m_becomes);
    EXPECT_TRUE(back.m_state);
    EXPECT_TRUE(back.m_showLinks);
    EXPECT_EQ(back.m_actionType, 4);
    EXPECT_EQ(back.GetSound(), &sound);
    VectorArchive again(true);
    Known(again, &doc, a, &sound);
    // Writing the copy again compares everything the record holds, beyond the fields checked one
    // by one above.
    back.Serialize(again);
    EXPECT_EQ(again.bytes, out.bytes);
}

} // namespace
