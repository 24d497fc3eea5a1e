/*
 * Checks the document class against a set of part doubles that write what happens to them into one
 * shared event log. A test fills the services with part creators, builds a document from them,
 * clears the log, performs one operation and compares the lines that follow with an expected
 * order. Creation, attachment, hints, recalculation and destruction are therefore all judged as
 * sequences of text. Replaceable functions for the calendar, the clock and the dialogs supply
 * times and answers. The log outlives a single operation, so it has to be cleared right before the
 * step whose events are compared.
 */
#include "core/CxxEval.h"
#include "core/CxxGlobal.h"
#include "engine/document/parts/CjeDoc.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The order in which the parts are made and, read backwards, destroyed. The empty-slot report
// starts and ends with the same two names. Attachment and hints follow other orders, which the
// tests write out separately, so reordering this list affects creation, destruction and slot
// checks together.
const char* const kPartNames[] = {"media",     "face",   "timer", "senser",  "modeller", "sys",   "monitor",
                                  "cursor",    "graph",  "table", "chart",   "panel",    "bars",  "digits",
                                  "modeldata", "dialog", "save",  "options", "notes",    "movie", "scope"};

class TestSys : public LoggedPart<CjeSys> {
public:
    // The hint lines of this part, such as "sys 102", serve several tests as the marker for when a
    // hint goes round, so its hint logging is switched on from construction.
    TestSys() : LoggedPart("sys") { m_logHints = true; }
};

// Every slot gets a logging double.
CjeDocPartCreators LoggingCreators() {
    CjeDocPartCreators c = CjeDocPartCreators::StandIns();
    c.media = [] { return std::make_unique<TestMedia>(); };
    c.face = [] { return std::make_unique<LoggedPart<CjeDocRoot>>("face"); };
    c.timer = [] { return std::make_unique<TestLogger>("timer"); };
    c.senser = [] { return std::make_unique<TestLogger>("senser"); };
    c.modeller = [] { return std::make_unique<TestLogger>("modeller"); };
    c.sys = [] { return std::make_unique<TestSys>(); };
    c.monitor = [] { return std::make_unique<LoggedPart<CjeMonitorPart>>("monitor"); };
    c.cursor = [] { return std::make_unique<LoggedPart<CjeCursorPart>>("cursor"); };
    c.graph = [] { return std::make_unique<LoggedPart<CjeGraphPart>>("graph"); };
    c.table = [] { return std::make_unique<LoggedPart<CjeTablePart>>("table"); };
    c.chart = [] { return std::make_unique<LoggedPart<CjeChartPart>>("chart"); };
    c.panel = [] { return std::make_unique<LoggedPart<CjeDocRoot>>("panel"); };
    c.bars = [] { return std::make_unique<LoggedPart<CjeDocRoot>>("bars"); };
    c.digits = [] { return std::make_unique<LoggedPart<CjeDocRoot>>("digits"); };
    c.modelData = [] { return std::make_unique<LoggedPart<CjeModelDataPart>>("modeldata"); };
    c.dialog = [] { return std::make_unique<LoggedPart<CjeDialogPart>>("dialog"); };
    c.save = [] { return std::make_unique<LoggedPart<CjeSavePart>>("save"); };
    c.options = [] { return std::make_unique<LoggedPart<CjeDocRoot>>("options"); };
    c.notes = [] { return std::make_unique<LoggedPart<CjeDocRoot>>("notes"); };
    c.movie = [] { return std::make_unique<LoggedPart<CjeMoviePart>>("movie"); };
    c.scope = [] { return std::make_unique<LoggedPart<CjeScopePart>>("scope"); };
    return c;
}

// The names come in by value, so the caller's list stays as it was: "make" with "media" and "face"
// gives "make media" and "make face".
std::vector<std::string> Prefixed(const std::string& prefix, std::vector<std::string> names) {
    for (std::string& n : names)
        n = prefix + " " + n;
    return names;
}

// Picks the matching events in log order. The match is on leading text, not on whole words, so the
// prefix "sys 1" would also take "sys 102".
std::vector<std::string> Starting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : EventLog())
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    return out;
}

// Events that are hints (a part name, a blank and a number).
std::vector<std::string> HintsOf(CjeHint hint) {
    // Two conditions keep other lines out. The blank in the suffix stops hint 2 from matching "sys
    // 102". The first blank must also be the one that starts the suffix: "modeller datum 1" ends
    // in " 1", but its first blank is at 8 and the suffix starts at 14. Lines such as "owner 128"
    // have the same form and would be returned too.
    std::vector<std::string> out;
    const std::string suffix = " " + std::to_string(HintNumber(hint));
    for (const std::string& e : EventLog())
        if (e.size() > suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            e.find(' ') == e.size() - suffix.size())
            out.push_back(e.substr(0, e.find(' ')));
    return out;
}

// Stands in for the frame that owns the views. A hint sent through it is logged, handed back to
// the document for the parts, and logged again as it reaches the views, so the part lines fall
// between "owner N" and "views N". m_doc is used unchecked and must be set before the document
// sends its first hint through this owner.
class RecordingOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote& note) override {
        Log("owner " + std::to_string(HintNumber(note.hint)));
        m_doc->DispatchHint(note);
        Log("views " + std::to_string(HintNumber(note.hint)));
    }
    void UpdateViews(const CjeHintNote& note) override {
        Log("views " + std::to_string(HintNumber(note.hint)));
    }
    // The one save whose outcome a test can choose; the other two report failure, so a positive
    // answer after saving can come only from here.
    bool SaveCopyAs() override {
        Log("save copy");
        return m_saveResult;
    }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    CjeDoc* m_doc = nullptr;
    bool m_saveResult = true;
};

// Supplies creators that log in each slot and an empty log before and after each test. Documents
// are locals of the test bodies, so they are destroyed before the services and dialogs held here,
// which they were built from.
class DocTest : public testing::Test {
protected:
    void SetUp() override { EventLog().clear(); }
    void TearDown() override { EventLog().clear(); }
    // The cast is unchecked. It holds only for documents whose logger slots were filled with
    // TestLogger, as LoggingCreators does.
    TestLogger& Logger(CjeLoggerPart& part) { return static_cast<TestLogger&>(part); }
    FactoryDoubles m_factory;
    DocDouble seams{LoggingCreators()};
};

} // namespace

TEST_F(DocTest, PartsAreMadeAttachedAndDestroyedInTheirOrders) {
    {
        // The inner block ends the document's life before the end of the test, so that its
        // destruction can be read from the log afterwards.
        CjeDoc doc{seams.services, seams.dialogs};
        std::vector<std::string> names(std::begin(kPartNames), std::end(kPartNames));
        EXPECT_EQ(Starting("make"), Prefixed("make", names));
        // Attachment is not creation order: the face gives no attach line, the cursor comes after
        // the chart, and the model data waits until just before the scope.
        EXPECT_EQ(
            Starting("attach"),
            Prefixed("attach", {"media", "timer",   "senser", "modeller", "sys",       "monitor", "graph",
                                "table", "chart",   "cursor", "panel",    "bars",      "digits",  "dialog",
                                "save",  "options", "notes",  "movie",    "modeldata", "scope"}));
        EXPECT_EQ(doc.GetActiveLogger(), &doc.GetModeller()); // mode 2 after construction
        // Drops the construction lines; what the log holds after the block then comes from the
        // destructor alone.
        EventLog().clear();
    }
    std::vector<std::string> reversed(std::rbegin(kPartNames), std::rend(kPartNames));
    // The media list is emptied while all the parts still exist, and only then are they destroyed,
    // last made first.
    std::vector<std::string> expected = {"empty media"};
    for (const std::string& e : Prefixed("destroy", reversed))
        expected.push_back(e);
    EXPECT_EQ(EventLog(), expected);
}

// A slot the services leave empty, or a creator that makes nothing, is an error that names
// the slot: no document is made of parts nobody asked for.
TEST_F(DocTest, AnEmptySlotOrACreatorThatMakesNothingIsAnErrorNamingTheSlot) {
    EXPECT_TRUE(LoggingCreators().EmptySlots().empty());
    EXPECT_TRUE(CjeDocPartCreators::StandIns().EmptySlots().empty());
    // A default set of creators has no slot filled, so the result lists all the slots and shows
    // the order in which they are reported.
    const std::vector<std::string> all = CjeDocPartCreators().EmptySlots();
    ASSERT_EQ(all.size(), std::size(kPartNames));
    EXPECT_EQ(all.front(), "media");
    EXPECT_EQ(all.back(), "scope");
    // Builds a document from the given creators and returns the text of the error, or an empty
    // string when construction succeeds. Only logic errors are caught; another exception type
    // would leave the lambda and fail the test.
    const auto error = [](CjeDocPartCreators parts) {
        DocDouble made{std::move(parts)};
        try {
            CjeDoc doc{made.services, made.dialogs};
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Two slots are emptied to show that the check gathers all the gaps into one message, in slot
    // order, instead of stopping at the first.
    CjeDocPartCreators noGraph = LoggingCreators();
    noGraph.graph = nullptr;
    noGraph.scope = nullptr;
    EXPECT_EQ(error(noGraph), "The document's services give no creator for its parts: graph, scope");
    CjeDocPartCreators nothingMade = LoggingCreators();
    // This slot is filled, so it passes the check for empty slots; the failure shows only when the
    // creator is called and hands back a null pointer.
    nothingMade.chart = [] { return std::unique_ptr<CjeChartPart>(); };
    EXPECT_EQ(error(nothingMade), "A document part's creator made nothing: chart");
    EXPECT_EQ(error(CjeDocPartCreators())
                  .rfind("The document's services give no creator for its parts: media, ", 0),
              0u);
    EXPECT_EQ(error(LoggingCreators()), "");
}

// Every part that hears a hint, in the order the document tells them; the model data hears
// it twice.
const std::vector<std::string> kEveryPartInOrder = {
    "media", "timer", "senser", "modeller", "scope", "sys",  "movie",  "modeldata", "graph",
    "table", "chart", "cursor", "monitor",  "panel", "bars", "digits", "dialog",    "modeldata"};

TEST_F(DocTest, HintsReachThePartsInTheirOrderAndDeletionClearsTheContextChannel) {
    CjeDoc doc{seams.services, seams.dialogs};
    auto* channel = static_cast<CjeChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    ASSERT_NE(channel, nullptr);
    doc.SetContextChannel(channel);
    // Creating the channel and setting the context may log lines of their own, so the log is
    // cleared before the hint under test.
    EventLog().clear();
    doc.DispatchHint(nullptr, CjeHint::ScalesChanged, nullptr);
    EXPECT_EQ(HintsOf(CjeHint::ScalesChanged), kEveryPartInOrder);

    TestChannel other; // not in the document
    // These three hints can take the context channel away, but only if the object they name is
    // that channel. Passing an unrelated channel covers the case where it must survive.
    for (CjeHint hint : {CjeHint::ObjectDeleted, CjeHint::TimeChannelWithdrawn, CjeHint::ObjectRemoved}) {
        doc.SetContextChannel(channel);
        doc.DispatchHint(nullptr, hint, &other);
        EXPECT_EQ(doc.GetContextChannel(), channel)
            << "another object leaves the context channel, hint " << HintNumber(hint);
    }
    // The context channel is gone before the first part (the media list) hears of it.
    doc.SetContextChannel(channel);
    EventLog().clear();
    channel->Delete();
    EXPECT_EQ(Starting("context"), (std::vector<std::string>{"context cleared"}));
    EXPECT_EQ(doc.GetContextChannel(), nullptr);
    EXPECT_FALSE(doc.GetSys()->GetAll().Contains(channel));
}

TEST_F(DocTest, ItemHintsSkipThePartsThatDoNotActOnThemAndKeepTheOrder) {
    CjeDocPartCreators creators = LoggingCreators();
    // The false argument makes a double that does not act on item hints. Four parts are made so,
    // and as the model data would be told twice, 18 tellings drop to 13.
    creators.senser = [] { return std::make_unique<TestLogger>("senser", false); };
    creators.graph = [] { return std::make_unique<LoggedPart<CjeGraphPart>>("graph", false); };
    creators.monitor = [] { return std::make_unique<LoggedPart<CjeMonitorPart>>("monitor", false); };
    // The part heard twice is left out of both tellings.
    creators.modelData = [] { return std::make_unique<LoggedPart<CjeModelDataPart>>("modeldata", false); };
    DocDouble deafSeams{std::move(creators)};
    CjeDoc doc{deafSeams.services, deafSeams.dialogs};
    // Creates item 0 first, so that the second recording below is an overwrite and sends both item
    // hints.
    ASSERT_TRUE(doc.RecordItem(0));
    EventLog().clear();
    ASSERT_TRUE(doc.RecordItem(0));
    const std::vector<std::string> expected = {"media", "timer",  "modeller", "scope",  "sys",
                                               "movie", "table",  "chart",    "cursor", "panel",
                                               "bars",  "digits", "dialog"};
    EXPECT_EQ(HintsOf(CjeHint::ItemOverwrite), expected);
    EXPECT_EQ(HintsOf(CjeHint::ItemRecorded), expected);

    // Every other hint still reaches them all.
    EventLog().clear();
    doc.DispatchHint(nullptr, CjeHint::ScalesChanged, nullptr);
    EXPECT_EQ(HintsOf(CjeHint::ScalesChanged), kEveryPartInOrder);
}

TEST_F(DocTest, RecordingStampsTheStartAndAnnouncesOverwrites) {
    RecordingOwner owner;
    CjeDoc doc{seams.services, seams.dialogs};
    owner.m_doc = &doc;
    doc.SetOwner(&owner);
    // Static storage lets the calendar function read the value without capturing it.
    static std::int64_t s_now = 1'000'000'000;
    seams.services.calendar = [] { return s_now; };

    EventLog().clear();
    ASSERT_TRUE(doc.RecordItem(0));
    // The start date is held as broken-down local time, and mktime turns it back into seconds for
    // the comparison. The cast is needed because mktime takes a pointer it may write normalized
    // fields through.
    EXPECT_EQ(std::mktime(const_cast<std::tm*>(&doc.GetSys()->GetStartDate())), s_now);
    // Gives the position of the first event with exactly this text in the log as it stands at the
    // call, so the lambda can be used again after the log is cleared. A text that does not occur
    // gives the length of the log.
    auto at = [](const std::string& e) {
        auto it = std::find(EventLog().begin(), EventLog().end(), e);
        return it - EventLog().begin();
    };
    // Hint 128 has gone through the owner and reached the views before the system part hears hint
    // 102 for the recorded item.
    EXPECT_LT(at("owner 128"), at("views 128"));
    EXPECT_LT(at("views 128"), at("sys 102"));
    EXPECT_TRUE(HintsOf(CjeHint::ItemOverwrite).empty());
    EXPECT_EQ(doc.GetCapacity(), 100);
    EXPECT_EQ(doc.GetItemCount(), 1);
    EXPECT_TRUE(doc.HasData());
    EXPECT_TRUE(doc.IsModified());

    // Into a document of 3 items, item 5 makes 6 items and overwrites nothing.
    ASSERT_TRUE(doc.SetItemCount(3));
    EventLog().clear();
    ASSERT_TRUE(doc.RecordItem(5));
    EXPECT_EQ(doc.GetItemCount(), 6);
    EXPECT_EQ(doc.GetItemsRecorded(), 6);
    EXPECT_TRUE(HintsOf(CjeHint::ItemOverwrite).empty());

    // Recording item 1 again announces it before the logger's values are taken.
    EventLog().clear();
    ASSERT_TRUE(doc.RecordItem(1));
    // Overwriting has three steps in a fixed order: hint 101 while the old values still stand, the
    // modeller's datum, then hint 102.
    EXPECT_LT(at("sys 101"), at("modeller datum 1"));
    EXPECT_LT(at("modeller datum 1"), at("sys 102"));

    // The capacity keeps one free slot: item 99 grows it to 200.
    ASSERT_TRUE(doc.RecordItem(98));
    EXPECT_EQ(doc.GetCapacity(), 100);
    ASSERT_TRUE(doc.RecordItem(99));
    EXPECT_EQ(doc.GetCapacity(), 200);
}

TEST_F(DocTest, AFailingGrowRetriesDownToTheRequestAndShrinksClampTheCounts) {
    CjeDoc doc{seams.services, seams.dialogs};
    // The limit is put on the timer, which is not the active logger here; one logger that cannot
    // reserve more holds back the capacity of the whole document.
    Logger(doc.GetTimer()).m_reserveLimit = 150;
    ASSERT_TRUE(doc.SetItemCount(100)); // wants 200, settles on the 150 the logger allows
    EXPECT_EQ(doc.GetCapacity(), 150);
    // 150 items need 151 slots with the free one, one more than the limit. The failed call must
    // leave both the count and the capacity as they were.
    EXPECT_FALSE(doc.SetItemCount(150)); // 151 is beyond what can be had
    EXPECT_EQ(doc.GetItemCount(), 100);
    EXPECT_EQ(doc.GetCapacity(), 150);

    auto* channel = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    // Gives the channel data at the last item, so that the shrink below has something to cut there
    // as well as in the document's own counts.
    channel->AddItemAlways(99);
    ASSERT_TRUE(doc.RecordItem(99));
    EXPECT_EQ(doc.GetItemsRecorded(), 100);
    // Shrinking the capacity pulls the item count, the recorded count and the channel's items down
    // with it, here from 100 to 40. Lowering the item count afterwards takes the recorded count
    // along to 10.
    ASSERT_TRUE(doc.SetCapacity(40));
    EXPECT_EQ(doc.GetItemCount(), 40);
    EXPECT_EQ(doc.GetItemsRecorded(), 40);
    EXPECT_EQ(channel->GetItemCount(), 40);
    ASSERT_TRUE(doc.SetItemCount(10));
    EXPECT_EQ(doc.GetItemsRecorded(), 10);
}

TEST_F(DocTest, ReplayLeavesHasDataAndModifiedAlone) {
    CjeDoc doc{seams.services, seams.dialogs};
    // Modelling is the mode after construction, so this arms the replay on the logger that is
    // active.
    doc.GetModeller().m_replayArmed = true;
    struct Step {
        const char* name;
        std::function<void(CjeDoc&)> run;
    };
    // The steps run one after another on the same document, so each must work on whatever the step
    // before it left behind.
    const Step steps[] = {
        {"SetItemCount", [](CjeDoc& d) { d.SetItemCount(5); }},
        {"DeleteItem", [](CjeDoc& d) { d.DeleteItem(0); }},
        {"ClearData", [](CjeDoc& d) { d.ClearData(); }},
        {"RecordItem", [](CjeDoc& d) { d.RecordItem(0); }},
    };
    // Both starting values are needed: false shows up a step that sets the flags, true one that
    // clears them, as ClearData does outside a replay.
    for (bool before : {false, true})
        for (const Step& step : steps) {
            doc.m_hasData = before;
            doc.m_modified = before;
            // Adds three items so that the deleting and clearing steps have something to work on.
            // The flags are set again afterwards, which leaves the step itself as the one thing
            // that could change them.
            doc.SetItemCount(doc.GetItemCount() + 3);
            doc.m_hasData = before;
            doc.m_modified = before;
            step.run(doc);
            EXPECT_EQ(doc.HasData(), before) << step.name;
            EXPECT_EQ(doc.IsModified(), before) << step.name;
        }
}

TEST_F(DocTest, ModeChangesCanBeVetoedAndReachTheProfile) {
    CjeDoc doc{seams.services, seams.dialogs};
    // Answers a requested mode change by writing into the data the hint carries, which the
    // document reads once the parts have been told. The other mode hints are only logged.
    struct Vetoing : CjeDocRoot {
        bool veto = true;
        void OnUpdate(const CjeHintNote& note) override {
            Log("mode hint " + std::to_string(HintNumber(note.hint)));
            if (note.hint == CjeHint::ModeChangeRequested)
                note.ModeChange()->veto = veto;
        }
    };
    // The panel slot hears every hint; swap in one that vetoes.
    CjeDocPartCreators creators = LoggingCreators();
    // The raw pointer is kept so that the test can change the answer later, while the document
    // takes ownership through the creator. The creator must therefore run only once; a second call
    // would give the same object two owners.
    auto* vetoing = new Vetoing;
    creators.panel = [vetoing] { return std::unique_ptr<CjeDocRoot>(vetoing); };
    DocDouble vetoedSeams{std::move(creators)};
    CjeDoc vetoed{vetoedSeams.services, vetoedSeams.dialogs};
    // Set after construction, so the later comparisons show whether SetLoggerMode wrote the new
    // mode back to the services.
    vetoedSeams.services.documentMode = CjeDocMode::Modelling;
    EventLog().clear();
    EXPECT_FALSE(vetoed.SetLoggerMode(CjeDocMode::Sensing));
    EXPECT_EQ(vetoed.GetMode(), CjeDocMode::Modelling);
    EXPECT_EQ(vetoed.GetActiveLogger(), &vetoed.GetModeller());
    // A veto ends the change at the request: hints 26 and 27 are not sent, and mode, active logger
    // and stored setting stay as they were.
    EXPECT_EQ(Starting("mode hint"), (std::vector<std::string>{"mode hint 25"}));
    EXPECT_EQ(vetoedSeams.services.documentMode, CjeDocMode::Modelling);

    vetoing->veto = false;
    EventLog().clear();
    EXPECT_TRUE(vetoed.SetLoggerMode(CjeDocMode::Timing));
    EXPECT_EQ(Starting("mode hint"),
              (std::vector<std::string>{"mode hint 25", "mode hint 26", "mode hint 27"}));
    EXPECT_EQ(vetoed.GetActiveLogger(), &vetoed.GetTimer());
    EXPECT_TRUE(vetoed.IsModified());
    EXPECT_EQ(vetoedSeams.services.documentMode, CjeDocMode::Timing);
    // A number outside the known modes is refused, and the document keeps the mode from the last
    // successful change.
    EXPECT_FALSE(vetoed.SetLoggerMode(static_cast<CjeDocMode>(7))); // no logger for it
    EXPECT_EQ(vetoed.GetMode(), CjeDocMode::Timing);
}

namespace {
// The clock is a plain function, so its time lives in a global. It stands still unless a test
// moves it, which makes the elapsed milliseconds exact.
DWORD g_clock = 0;
DWORD StepClock() {
    return g_clock;
}
class CountingGlobal : public CxxGlobal {
public:
    void Tick() override { Log("global tick"); }
};
int g_recalcQuestions = 0;
} // namespace

TEST_F(DocTest, RecalculationRunsTheEvaluationListItemByItemAndYieldsAfterTenItems) {
    CountingGlobal global;
    // The clock is replaced for the whole program, not for this document, so the previous one is
    // kept and put back at the end.
    MillisecondClock previousClock = SetMillisecondClock(&StepClock);
    CjeDoc doc{seams.services, seams.dialogs};
    auto* channel = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    ASSERT_TRUE(doc.SetItemCount(2));
    ASSERT_TRUE(doc.RecordItem(1));
    channel->m_log = true;
    EventLog().clear();
    doc.Recalculate(false);
    // Keeps the lines of the evaluation run and leaves out hints and others. For two items each
    // item is recalculated, then added, then shown to the monitor before the next one begins, all
    // between "start 2" and "end 2".
    std::vector<std::string> run;
    for (const std::string& e : EventLog())
        if (e.rfind("start", 0) == 0 || e.rfind("item", 0) == 0 || e.rfind("add", 0) == 0 || e == "monitor" ||
            e.rfind("end", 0) == 0)
            run.push_back(e);
    EXPECT_EQ(run, (std::vector<std::string>{"start 2", "item 0", "add 0", "monitor", "item 1", "add 1",
                                             "monitor", "end 2"}));

    // 30 items: the global tick runs after items 9, 19 and 29 only when more than 8 ms passed.
    channel->m_log = false;
    ASSERT_TRUE(doc.SetItemCount(30));
    doc.RecordItem(29);
    // Moves the clock in the middle of chosen items. After item 9 there are 9 ms gone, so the tick
    // runs. After item 19 only 8 more have passed, which is not above 8. Item 25 adds another 9,
    // so the check after item 29 ticks again, two ticks in all.
    struct Clocked : TestChannel {
        void RecalculateItem(int item) override {
            if (item == 5 || item == 25)
                g_clock += 9;
            if (item == 15)
                g_clock += 8;
        }
    };
    EventLog().clear();
    auto ownedClocked = std::make_unique<Clocked>();
    // The pointer is taken before ownership moves to the system part, because the unique pointer
    // is empty after the move.
    auto* clocked = ownedClocked.get();
    clocked->SetKind(CjeSOBKind::AnalogChannel);
    doc.GetSys()->AddSOB(std::move(ownedClocked));
    // The new channel takes part in a run only through the evaluation lists, so they are rebuilt
    // before recalculating.
    doc.GetSys()->RebuildEvalLists();
    doc.Recalculate(false);
    EXPECT_EQ(Starting("global tick").size(), 2u);
    SetMillisecondClock(previousClock);
}

TEST_F(DocTest, OnlyModellingAsksTheRecalculationQuestion) {
    // Counts how often it is asked and declines. With dontAskAgain false, the answer does not
    // switch the question off.
    seams.dialogs.recalculation = [](CjeRecalcAnswers& a) {
        ++g_recalcQuestions;
        a.recalculate = false;
        a.dontAskAgain = false;
    };
    for (CjeDocMode mode : {CjeDocMode::Modelling, CjeDocMode::ModellingStored}) {
        CjeDoc doc{seams.services, seams.dialogs};
        // The mode is set directly, without the hints of a regular change, so SelectLogger has to
        // follow to bring the active logger into line.
        doc.m_mode = mode;
        doc.SelectLogger();
        EXPECT_EQ(doc.GetActiveLogger(), &doc.GetModeller());
        doc.m_recalcAsk = true;
        g_recalcQuestions = 0;
        EventLog().clear();
        doc.Recalculate(true);
        // Both modes use the modeller, yet only the first asks. Its run is also begun once
        // although the answer is no, while the stored mode neither asks nor begins a run.
        const bool asks = mode == CjeDocMode::Modelling;
        EXPECT_EQ(g_recalcQuestions, asks ? 1 : 0) << "mode " << DocModeNumber(mode);
        EXPECT_EQ(Starting("modeller begin run").size(), asks ? 1u : 0u);
    }
}

namespace {
CjeDataLossQuestion g_asked;
int g_choice = 0;
// Keeps a copy of the question for the test to inspect, then answers with the preset choice.
// Choice 0 stands for a cancelled dialog and makes the function return false.
bool AnswerLoss(CjeDataLossQuestion& q) {
    g_asked = q;
    q.choice = g_choice;
    return g_choice != 0;
}
} // namespace

TEST_F(DocTest, TheDataLossQuestionFollowsTheReason) {
    seams.dialogs.dataLoss = &AnswerLoss;
    RecordingOwner owner;
    CjeDoc doc{seams.services, seams.dialogs};
    owner.m_doc = &doc;
    doc.SetOwner(&owner);
    CxxMsg& m = CxxMessages();

    // Reason 2 is the one that speaks of leaving the program, which changes the statement, the
    // question and the second button together.
    g_choice = 1;
    EXPECT_TRUE(doc.ConfirmDataLoss(2));
    EXPECT_EQ(g_asked.statement, m.GetText(IDS_LOSS_ALL_DATA_EXIT));
    EXPECT_EQ(g_asked.question, u"Do you wish to save or exit?");
    EXPECT_EQ(g_asked.firstButton, u"Save");
    EXPECT_EQ(g_asked.secondButton, u"Exit");

    struct Case {
        int reason;
        const char16_t* statement;
    };
    // The reasons differ in their statement but share the wording for carrying on. Reason 9 gets
    // the same text as reason 0.
    for (const Case& c :
         {Case{0, u"All the current data will be deleted."}, Case{1, u"Selected rows will be deleted"},
          Case{3, u"Some of the current data will be deleted."},
          Case{6, u"All table columns will be deleted."},
          Case{7, u"All the calculated data will be deleted."},
          Case{9, u"All the current data will be deleted."}}) {
        doc.ConfirmDataLoss(c.reason);
        EXPECT_EQ(g_asked.statement, c.statement) << c.reason;
        EXPECT_EQ(g_asked.question, u"Do you wish to save or continue?");
        EXPECT_EQ(g_asked.secondButton, u"Continue");
    }

    // With choice 2 the answer depends on the save: a save that fails must block the loss of data,
    // one that succeeds allows it.
    g_choice = 2;
    owner.m_saveResult = false;
    EXPECT_FALSE(doc.ConfirmDataLoss(2));
    owner.m_saveResult = true;
    EXPECT_TRUE(doc.ConfirmDataLoss(2));
    g_choice = 0;
    EXPECT_FALSE(doc.ConfirmDataLoss(0));
    // The choice is still 0, which would refuse if the question were put. The document has no
    // data, so it agrees without asking.
    EXPECT_TRUE(doc.ConfirmDiscardData()); // nothing to lose
}

TEST_F(DocTest, TheTickSendsTheRunningOrIdleHintAndMarksOnlyIdleChanges) {
    CjeDoc doc{seams.services, seams.dialogs};
    auto* channel = doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel);
    struct Case {
        CjeLoggerState state;
        bool replay;
        CjeHint hint;
        bool marks;
    };
    // Three situations for one changed channel. A running logger gets the running hint and leaves
    // the document unmarked, an armed replay gets the idle hint and also leaves it unmarked, and a
    // plain idle change marks it as modified.
    for (const Case& c : {Case{CjeLoggerState::Running, false, CjeHint::RunningTick, false},
                          Case{CjeLoggerState::Idle, true, CjeHint::IdleTick, false},
                          Case{CjeLoggerState::Idle, false, CjeHint::IdleTick, true}}) {
        doc.GetModeller().m_state = c.state;
        doc.GetModeller().m_replayArmed = c.replay;
        doc.m_modified = false;
        // The channel's changed flag is what gives the tick something to do. The tick clears it,
        // so a second call finds nothing and returns false.
        channel->m_changed = true;
        EventLog().clear();
        EXPECT_TRUE(doc.Tick());
        // 18 is the length of kEveryPartInOrder, in which the model data counts twice.
        EXPECT_EQ(HintsOf(c.hint).size(), 18u);
        EXPECT_EQ(doc.IsModified(), c.marks);
        EXPECT_FALSE(channel->m_changed);
        EXPECT_FALSE(doc.Tick()); // nothing changed since
    }
}

TEST_F(DocTest, ItemOperationsKeepTheCountsConsistent) {
    CjeDoc doc{seams.services, seams.dialogs};
    auto* automatic = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    // An automatic channel is removed when the data are cleared, while the other one stays in the
    // document and merely loses its items.
    automatic->m_automatic = true;
    auto* kept = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    ASSERT_TRUE(doc.SetItemCount(10));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(doc.RecordItem(i));
    EXPECT_EQ(kept->GetItemCount(), 10);

    doc.DeleteItem(10); // beyond the items: ignored
    EXPECT_EQ(doc.GetItemCount(), 10);
    doc.DeleteItem(3);
    EXPECT_EQ(doc.GetItemCount(), 9);
    EXPECT_EQ(kept->GetItemCount(), 9);
    // Deleting from the front must leave at least one item, so 9 of 9 is refused, as is a negative
    // number. Taking 4 of 9 leaves 5.
    EXPECT_FALSE(doc.DeleteFirstItems(9));
    EXPECT_FALSE(doc.DeleteFirstItems(-1));
    EXPECT_TRUE(doc.DeleteFirstItems(4));
    EXPECT_EQ(doc.GetItemCount(), 5);
    EXPECT_EQ(doc.GetItemsRecorded(), 5);

    EventLog().clear();
    doc.CompactRecording();
    // Compacting takes the channel from 5 items to 3, and the parts hear one hint before and one
    // after it.
    EXPECT_EQ(kept->GetItemCount(), 3);
    EXPECT_EQ(HintsOf(CjeHint::CompactBegin).size(), 18u);
    EXPECT_EQ(HintsOf(CjeHint::CompactEnd).size(), 18u);

    // Clearing goes further than setting the count to zero: the capacity is given up and both the
    // data and the modified flag are reset.
    doc.ClearData();
    EXPECT_EQ(doc.GetItemCount(), 0);
    EXPECT_EQ(doc.GetCapacity(), 0);
    EXPECT_EQ(doc.GetItemsRecorded(), 0);
    EXPECT_FALSE(doc.HasData());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(kept->GetItemCount(), 0);
    EXPECT_FALSE(doc.GetSys()->GetAll().Contains(automatic));
    EXPECT_TRUE(doc.GetSys()->GetAll().Contains(kept));
}

TEST_F(DocTest, ANewDocumentHasItsItemAndTimeChannelsAndAResetEmptiesIt) {
    // The mode of a new document is taken from the services, so it is set before the document is
    // made.
    seams.services.documentMode = CjeDocMode::Sensing;
    CjeDoc doc{seams.services, seams.dialogs};
    EventLog().clear();
    ASSERT_TRUE(doc.InitNewDocument());
    EXPECT_EQ(doc.GetMode(), CjeDocMode::Sensing);
    EXPECT_EQ(doc.GetActiveLogger(), &doc.GetSenser());
    ASSERT_NE(doc.GetSys()->GetItemChannel(), nullptr);
    ASSERT_NE(doc.GetSys()->GetTimeChannel(), nullptr);
    EXPECT_EQ(HintsOf(CjeHint::NewDocument).size(), 18u);
    // Making the item and time channels and announcing the document do not count as changes by the
    // user.
    EXPECT_FALSE(doc.IsModified());

    // Put into the opposite state first, so the check below proves that the reset sets it.
    doc.m_recalcDone = false;
    EventLog().clear();
    doc.ResetContents();
    EXPECT_TRUE(doc.GetSys()->GetAll().IsEmpty());
    EXPECT_EQ(doc.GetSys()->GetItemChannel(), nullptr);
    EXPECT_TRUE(doc.m_recalcDone);
    EXPECT_FALSE(doc.m_recalcSuspended);
    // The reset is enclosed by two hints. Its first line is hint 6 at the first part in the
    // telling order, its last is hint 7 at the last part, so whatever else it logs lies between
    // them.
    EXPECT_EQ(EventLog().front(), "media 6");
    EXPECT_EQ(EventLog().back(), "modeldata 7");
}

TEST_F(DocTest, StartAndStopGoToTheScopeOrTheLoggerByState) {
    struct Scope : CjeScopePart {
        void StartFromStopped() override { Log("scope start stopped"); }
        void RestartCapture() override { Log("scope restart"); }
        void Reset() override { Log("scope reset"); }
    };
    struct Logger : CjeLoggerPart {
        void Start() override { Log("logger start"); }
        void Stop() override { Log("logger stop"); }
        bool StartReplay() override {
            Log("logger replay");
            return true;
        }
        void StopReplay() override { Log("logger stop replay"); }
    };
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    creators.scope = [] { return std::make_unique<Scope>(); };
    creators.modeller = [] { return std::make_unique<Logger>(); };
    DocDouble seams{std::move(creators)};
    CjeDoc doc{seams.services, seams.dialogs};
    struct Case {
        int scopeState;
        bool replay;
        const char* start;
        const char* stop;
    };
    // State 0 leaves the scope out and the logger is commanded. States 1 to 3 send both commands
    // to the scope, though in state 3 a start does nothing, which the null pointer expresses. An
    // armed replay comes before the scope: in state 2 both commands still go to the logger.
    for (const Case& c :
         {Case{0, false, "logger start", "logger stop"}, Case{1, false, "scope start stopped", "scope reset"},
          Case{2, false, "scope restart", "scope reset"}, Case{3, false, nullptr, "scope reset"},
          Case{2, true, "logger replay", "logger stop replay"}}) {
        doc.GetScope().m_state = c.scopeState;
        doc.GetModeller().m_replayArmed = c.replay;
        EventLog().clear();
        doc.Start();
        EXPECT_EQ(EventLog(), c.start ? std::vector<std::string>{c.start} : std::vector<std::string>{});
        EventLog().clear();
        doc.Stop();
        EXPECT_EQ(EventLog(), std::vector<std::string>{c.stop});
    }
}

namespace {

// A graph whose parameters hold two x channels for the join lines.
class JoinGraph : public LoggedPart<CjeGraphPart> {
public:
    JoinGraph() : LoggedPart("graph") {}
    // Hands out whatever the test has set; either pointer may be null, as the second one is in the
    // later half of the join line test.
    void GetJoinChannels(CjeChannel*& first, CjeChannel*& second, bool& smooth) const override {
        first = m_first;
        second = m_second;
        smooth = m_smooth;
    }
    CjeChannel* m_first = nullptr;
    CjeChannel* m_second = nullptr;
    bool m_smooth = false;
};

// The name is set because the expected scale lines begin with it, and the logging of scale calls
// is switched on for this channel. The cast relies on the system double making TestChannel
// objects.
TestChannel* ScaledChannel(CjeDoc& doc, CjeSOBKind kind, const char16_t* name) {
    auto* channel = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(kind));
    channel->SetName(name);
    channel->m_logScales = true;
    return channel;
}

} // namespace

TEST_F(DocTest, AnAxisChannelChangePreparesTheNumericChannelsJoinLinesBeforeThePartsHearIt) {
    CjeDocPartCreators creators = LoggingCreators();
    creators.graph = [] { return std::make_unique<JoinGraph>(); };
    DocDouble seams{std::move(creators)};
    CjeDoc doc{seams.services, seams.dialogs};
    TestChannel* time = ScaledChannel(doc, CjeSOBKind::TimeChannel, u"time");
    TestChannel* sensor = ScaledChannel(doc, CjeSOBKind::AnalogChannel, u"sensor");
    ScaledChannel(doc, CjeSOBKind::TextChannel, u"notes"); // text: not in the numeric list
    auto& graph = static_cast<JoinGraph&>(doc.GetGraph());
    graph.m_first = time;
    graph.m_second = sensor;
    graph.m_smooth = true;
    EventLog().clear();
    // No owner is set, so the document itself passes the hint on to its parts.
    doc.UpdateAllViews(nullptr, CjeHint::AxisChannelChanged, nullptr);
    // Stops the test here if the log is too short, because the next check reads three entries from
    // its start.
    ASSERT_GE(EventLog().size(), 3u);
    // Both numeric channels have their lines prepared before the media list, the first part told,
    // hears hint 57. The text channel gives no line.
    EXPECT_EQ(std::vector<std::string>(EventLog().begin(), EventLog().begin() + 3),
              (std::vector<std::string>{"time join time sensor smooth", "sensor join time sensor smooth",
                                        "media 57"}));

    // A missing second channel appears in the log as a dash and a line that is not smooth as
    // "simple".
    graph.m_second = nullptr;
    graph.m_smooth = false;
    EventLog().clear();
    doc.DispatchHint(nullptr, CjeHint::AxisChannelChanged, nullptr);
    EXPECT_EQ(EventLog().front(), "time join time - simple");
    // Other hints leave the lines alone.
    EventLog().clear();
    doc.DispatchHint(nullptr, CjeHint::AxisChannelsSet, nullptr);
    EXPECT_TRUE(Starting("time join").empty());
}

TEST_F(DocTest, NewSensorsReturnTheNumericChannelsToAutomaticRangesBetweenTheirHints) {
    CjeDoc doc{seams.services, seams.dialogs};
    ScaledChannel(doc, CjeSOBKind::TimeChannel, u"time");
    ScaledChannel(doc, CjeSOBKind::AnalogChannel, u"sensor");
    ScaledChannel(doc, CjeSOBKind::TextChannel, u"notes");
    EventLog().clear();
    doc.ClearForNewSensors();
    // The system part's lines mark the moments at which hints 9 and 124 go round. The ranges have
    // to become automatic between them, and the text channel must not appear at all.
    std::vector<std::string> seen;
    for (const std::string& e : EventLog())
        if (e == "sys 9" || e == "sys 124" || e.find("automatic") != std::string::npos)
            seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"sys 9", "time automatic", "sensor automatic", "sys 124"}));
}

TEST_F(DocTest, RecalculationAnnouncesRefittedScalesOnlyWhenOneWasFitted) {
    CjeDoc doc{seams.services, seams.dialogs};
    ScaledChannel(doc, CjeSOBKind::TimeChannel, u"time");
    TestChannel* first = ScaledChannel(doc, CjeSOBKind::AnalogChannel, u"first");
    TestChannel* second = ScaledChannel(doc, CjeSOBKind::Variable, u"second");
    ScaledChannel(doc, CjeSOBKind::TextChannel, u"notes");
    ASSERT_TRUE(doc.SetItemCount(2));
    // The last field counts how many times the hint goes round, not its lines; it is multiplied by
    // the 18 tellings below. Two fitted scales still cause a single round.
    struct Case {
        bool firstFlagged, secondFlagged;
        std::vector<std::string> fits;
        size_t hints;
    };
    // Every flagged scale is fitted, also after one reported a change.
    for (const Case& c : {Case{false, false, {"time no fit", "first no fit", "second no fit"}, 0},
                          Case{true, true, {"time no fit", "first fit", "second fit"}, 1},
                          Case{false, true, {"time no fit", "first no fit", "second fit"}, 1}}) {
        // Recalculate clears the flags, so they are set anew for each case. The time channel is
        // never flagged and reports no fit each time.
        first->m_refit = c.firstFlagged;
        second->m_refit = c.secondFlagged;
        EventLog().clear();
        doc.Recalculate(false);
        std::vector<std::string> fits;
        for (const std::string& e : EventLog())
            if (e.find("fit") != std::string::npos)
                fits.push_back(e);
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(HintsOf(CjeHint::ScalesChanged).size(), c.hints * 18u);
        EXPECT_FALSE(first->m_refit || second->m_refit);
    }
}
