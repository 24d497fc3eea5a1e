#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/channels/CjeOrder.h"
#include "core/CxxSentinel.h"
#include "framework/CaaPopupMenu.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cje_doc_commands_test {

namespace {

// Records the hints that reach the views.
class HintOwner : public CjeDocOwner {
public:
    // Hints sent this way are dropped, so Heard answers for UpdateViews alone.
    void UpdateAllViews(const CjeHintNote&) override {}
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    // The list is not cleared between steps, so a hint counts from its first arrival to the end of
    // the test. A check that a hint has not been sent must therefore stand before the step that
    // sends it.
    bool Heard(CjeHint hint) const { return std::find(hints.begin(), hints.end(), hint) != hints.end(); }
    // The framework document's channel menu: one item, or nothing when it cannot load.
    bool LoadChannelMenu(CaaPopupMenu& menu) override {
        // Counted before the outcome is known, so a load that fails counts too, and a count of 0
        // proves that the owner was not reached.
        ++menusAsked;
        return menuLoads && menu.Create() && menu.AppendItem(32836, u"Edit...");
    }
    std::vector<CjeHint> hints;
    int menusAsked = 0;
    bool menuLoads = true;
};

// Turns each nudge into one log entry that holds direction, zone and step size, so a test can
// compare a whole key press with one string, such as "zone left large".
class KeyCursor : public CjeCursorPart {
public:
    void NudgeLeft(bool large) override { Log(std::string("left") + (large ? " large" : "")); }
    void NudgeRight(bool large) override { Log(std::string("right") + (large ? " large" : "")); }
    void NudgeLeftInZone(bool large) override { Log(std::string("zone left") + (large ? " large" : "")); }
    void NudgeRightInZone(bool large) override { Log(std::string("zone right") + (large ? " large" : "")); }
};

// Both dialog answers are globals because the dialogs are plain functions without access to the
// fixture. The constructor does not reset them, so a test sets them before it relies on them.
bool g_timespanAccepted = false;
bool TimespanDialog(CjeTimespanRequest&) {
    Log("timespan dialog");
    return g_timespanAccepted;
}

bool g_lossAnswer = true;
bool LossDialog(CjeDataLossQuestion& question) {
    Log("data loss question");
    // The choice and the return value come from the same flag and so cannot contradict each other.
    question.choice = g_lossAnswer ? 1 : 0;
    return g_lossAnswer;
}

class Commands : public ::testing::Test {
protected:
    Commands() {
        EventLog().clear();
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        // The key-logging cursor has to be among the creators before the CjeDoc is constructed
        // with these services.
        creators.cursor = [] { return std::make_unique<KeyCursor>(); };
        m_seams.services.parts = std::move(creators);
        m_doc = std::make_unique<CjeDoc>(m_seams.services, m_seams.dialogs);
        m_doc->SetOwner(&m_owner);
        EXPECT_TRUE(m_doc->InitNewDocument());
        // Boxes are answered with OK and their texts kept in order. The function holds this, so it
        // must not stay installed longer than the fixture lives.
        m_previousBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            m_shown.push_back(r.text);
            return IDOK;
        });
        m_seams.dialogs.timespan = &TimespanDialog;
        m_seams.dialogs.dataLoss = &LossDialog;
        // The last argument receives the creator registered so far, which the destructor registers
        // again.
        CjeRegisterSOBKind(
            CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &m_previousVariable);
    }
    ~Commands() override {
        SetMessageBoxHook(m_previousBox);
        // The document is destroyed here, before the creator is put back and while m_owner and
        // m_seams still exist.
        m_doc.reset();
        CjeRegisterSOBKind(CjeSOBKind::Variable, m_previousVariable);
    }

    CjeChannel* Time() { return m_doc->GetSys()->GetTimeChannel(); }
    // Items 0..n-1 at the time channel's regular times (one second apart).
    void Items(int n) {
        auto* time = static_cast<CjeChannelTime*>(Time());
        // A failed ASSERT leaves this helper but not the calling test. The time and item channels
        // are given the count separately, after the document has accepted it.
        ASSERT_TRUE(m_doc->SetItemCount(n));
        time->RecomputeValues();
        time->SetItemCount(n);
        m_doc->GetSys()->GetItemChannel()->SetItemCount(n);
    }
    CjeSOB* FindByName(const char16_t* name) {
        // Starts as null, so a search that sets nothing gives the caller a null to assert on.
        CjeSOB* found = nullptr;
        m_doc->GetSys()->GetAll().FindByName(name, found);
        return found;
    }

    HintOwner m_owner;
    DocDouble m_seams;
    std::unique_ptr<CjeDoc> m_doc;
    std::vector<std::u16string> m_shown;
    MessageBoxHook m_previousBox;
    CjeSOBCreator m_previousVariable;
};

} // namespace

TEST_F(Commands, DeleteLastItemClearsTheRunningLoggersItemOrRemovesTheLastOne) {
    Items(3);
    CjeLoggerPart& logger = *m_doc->GetActiveLogger();
    // The running logger gets three finished items to take one from. The document's own count
    // stays at 3 in this state; with the logger idle the same command lowers it to 2.
    logger.m_state = CjeLoggerState::Running;
    logger.m_itemsDone = 3;
    m_doc->DeleteLastItemAny();
    EXPECT_EQ(m_doc->GetItemCount(), 3);
    EXPECT_TRUE(m_owner.Heard(CjeHint::LastLoggerItemDeleted));

    logger.m_state = CjeLoggerState::Idle;
    m_doc->DeleteLastItemAny();
    EXPECT_EQ(m_doc->GetItemCount(), 2);
    EXPECT_TRUE(m_owner.Heard(CjeHint::LastItemDeleted));
}

TEST_F(Commands, TimeOriginBeyondEveryTimeIsRefusedAndKeepsTheItems) {
    Items(5);
    const int unit = Time()->GetTimeUnit();
    EXPECT_FALSE(m_doc->CutBeforeTimeOrigin(1000.0, unit));
    EXPECT_FALSE(m_doc->ShiftTimeOrigin(1000.0, unit));
    EXPECT_EQ(m_doc->GetItemCount(), 5);
    // Both refused calls show their own box, hence the same text twice.
    EXPECT_EQ(m_shown, (std::vector<std::u16string>{u"Time is out of range", u"Time is out of range"}));

    // An origin inside the times cuts the items before it.
    EXPECT_TRUE(m_doc->CutBeforeTimeOrigin(Time()->GetValue(2), unit));
    // Item 2 lies on the origin and stays, while items 0 and 1 go: 5 - 2 = 3.
    EXPECT_EQ(m_doc->GetItemCount(), 3);
}

TEST_F(Commands, ShiftingTheTimeOriginMakesAShiftedCopyNamedAfterTheTimeChannel) {
    Items(4);
    CjeChannel* time = Time();
    time->SetName(u"Time");
    time->SetSymbol(u"t");
    const double origin = time->GetValue(1);
    ASSERT_TRUE(m_doc->ShiftTimeOrigin(origin, time->GetTimeUnit()));
    auto* shifted = dynamic_cast<CjeChannel*>(FindByName(u"Time2"));
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(shifted->GetSymbol(), u"t2");
    // Item 0 lies before the origin and has no shifted time. Item 1 is the origin itself and
    // becomes 0, and the later ones keep their distance from it.
    EXPECT_EQ(shifted->GetValue(0), kMissingValue);
    for (int item = 1; item < 4; ++item)
        EXPECT_DOUBLE_EQ(shifted->GetValue(item), time->GetValue(item) - origin);

    // Symbol and name look for their numbers independently.
    shifted->SetName(u"Other");
    ASSERT_TRUE(m_doc->ShiftTimeOrigin(origin, time->GetTimeUnit()));
    auto* again = dynamic_cast<CjeChannel*>(FindByName(u"Time2"));
    ASSERT_NE(again, nullptr);
    // The rename freed "Time2" for the new copy, but the renamed channel still holds the symbol
    // t2, so the symbol moves on to t3 while the name does not.
    EXPECT_EQ(again->GetSymbol(), u"t3");
}

TEST_F(Commands, AddColumnGivesTheKindsNameAndTheNextFreeLetter) {
    CjeChannel* text = m_doc->AddColumn(CjeSOBKind::TextChannel);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), u"Text");
    CjeChannel* data = m_doc->AddColumn(CjeSOBKind::Variable);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetName(), u"Data");
    EXPECT_FALSE(text->GetSymbol().empty());
    // The letters themselves are left open; what counts is that both columns have one and that
    // they differ.
    EXPECT_NE(text->GetSymbol(), data->GetSymbol());
    EXPECT_TRUE(m_owner.Heard(CjeHint::ChannelCreated));
}

TEST_F(Commands, EditTimespanAsksBeforeClearingData) {
    Items(3);
    // The items were recorded: the empty grid alone would be no data.
    EXPECT_FALSE(m_doc->HasData());
    // Set by hand, because Items fills just the grid, and without data there would be nothing to
    // ask about. Three passes follow: dialog cancelled, loss declined, both accepted. The first
    // two must keep the items.
    m_doc->m_hasData = true;
    g_timespanAccepted = false;
    EXPECT_FALSE(m_doc->EditTimespan(0));
    EXPECT_EQ(m_doc->GetItemCount(), 3);
    EXPECT_FALSE(m_owner.Heard(CjeHint::TimespanChanged));

    g_timespanAccepted = true;
    g_lossAnswer = false;
    EXPECT_FALSE(m_doc->EditTimespan(0));
    EXPECT_EQ(m_doc->GetItemCount(), 3);

    EventLog().clear();
    g_lossAnswer = true;
    EXPECT_TRUE(m_doc->EditTimespan(0));
    // The order matters: the question about losing data comes after the timespan has been
    // accepted, so cancelling the dialog never raises it.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"timespan dialog", "data loss question"}));
    EXPECT_EQ(m_doc->GetItemCount(), 0);
    EXPECT_TRUE(m_owner.Heard(CjeHint::TimespanChanged));
}

TEST_F(Commands, GraphDisplayCommandsSendTheirHints) {
    m_doc->JoinPoints();
    EXPECT_TRUE(m_owner.Heard(CjeHint::SimpleJoins));
    EXPECT_FALSE(m_doc->GetGraph().GetSmoothFlag());
    m_doc->BestLine();
    EXPECT_TRUE(m_owner.Heard(CjeHint::SmoothJoins));
    EXPECT_TRUE(m_doc->GetGraph().GetSmoothFlag());
    // Read beforehand, so the test holds whichever way the flag starts.
    const bool zoom = m_doc->GetGraph().GetZoomFlag();
    m_doc->ToggleZoomView();
    EXPECT_TRUE(m_owner.Heard(CjeHint::ZoomView));
    EXPECT_NE(m_doc->GetGraph().GetZoomFlag(), zoom);
}

TEST_F(Commands, TheContextMenuIsRefusedWhileALoggerRuns) {
    CjeChannel* time = Time();
    CaaPopupMenu menu;
    // Stepping blocks the menu just as a full run would, and the refusal comes before the context
    // channel is set or the owner asked.
    m_doc->GetActiveLogger()->m_state = CjeLoggerState::Stepping;
    EXPECT_FALSE(m_doc->ShowObjectMenu(&menu, time));
    EXPECT_EQ(m_doc->GetContextChannel(), nullptr);
    EXPECT_EQ(m_owner.menusAsked, 0);
    m_doc->GetActiveLogger()->m_state = CjeLoggerState::Idle;
    EXPECT_FALSE(m_doc->ShowObjectMenu(&menu, nullptr));
    EXPECT_EQ(m_owner.menusAsked, 0);
    // Without a menu to fill, the call still succeeds and makes the channel the context channel.
    EXPECT_TRUE(m_doc->ShowObjectMenu(nullptr, time));
    EXPECT_EQ(m_doc->GetContextChannel(), time);
}

TEST_F(Commands, TheContextMenuIsShownOnlyWhenTheOwnerFillsIt) {
    CjeChannel* time = Time();
    CaaPopupMenu menu;
    menu.Create();
    ASSERT_TRUE(m_doc->ShowObjectMenu(&menu, time));
    EXPECT_EQ(m_owner.menusAsked, 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuItemID(0), 32836u);

    m_owner.menuLoads = false;
    EXPECT_FALSE(m_doc->ShowObjectMenu(&menu, time)) << "a menu that could not be filled is not shown";
    // The channel stays selected even though its menu was refused.
    EXPECT_EQ(m_doc->GetContextChannel(), time);

    m_doc->SetOwner(nullptr);
    EXPECT_FALSE(m_doc->ShowObjectMenu(&menu, time)) << "without a framework document there is no menu";
    m_doc->SetOwner(&m_owner);
}

TEST_F(Commands, CursorKeysTakeTheLargeStepWithCtrlHeld) {
    struct Case {
        int command;
        bool ctrl;
        const char* expected;
    };
    // For 32776 and 32778 Ctrl decides the step. The four zone commands carry their size
    // themselves: 33593 stays small with Ctrl held, and 33594 is large without it.
    const Case cases[] = {
        {32776, false, "left"},
        {32776, true, "left large"},
        {33626, true, "left large"},
        {32778, false, "right"},
        {33625, true, "right large"},
        {33593, true, "zone left"},
        {33594, false, "zone left large"},
        {33595, false, "zone right"},
        {33596, false, "zone right large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EventLog().clear();
        m_seams.services.ctrlKeyDown = c.ctrl;
        m_doc->OnCursorKey(c.command);
        // The log was emptied for this case, so one entry also proves that the key caused exactly
        // one nudge.
        EXPECT_EQ(EventLog(), (std::vector<std::string>{c.expected}));
    }
}

TEST_F(Commands, PauseAndHideExcludeEachOtherAndRunOnlyWhileSensingIdles) {
    // Modelling: refused.
    ASSERT_TRUE(m_doc->SetLoggerMode(CjeDocMode::Modelling));
    EXPECT_FALSE(m_doc->CanToggleLoggingFlags());
    m_doc->TogglePauseLogging();
    EXPECT_FALSE(m_doc->m_pauseLogging);

    ASSERT_TRUE(m_doc->SetLoggerMode(CjeDocMode::Sensing));
    EXPECT_TRUE(m_doc->CanToggleLoggingFlags());
    m_doc->TogglePauseLogging();
    EXPECT_TRUE(m_doc->m_pauseLogging);
    m_doc->ToggleHideLogging();
    EXPECT_TRUE(m_doc->m_hideLogging);
    EXPECT_FALSE(m_doc->m_pauseLogging);

    m_doc->GetActiveLogger()->m_state = CjeLoggerState::Running;
    EXPECT_FALSE(m_doc->CanToggleLoggingFlags());
    m_doc->ToggleHideLogging();
    // A toggle that got through would have switched the flag off, so a flag still set shows that
    // the running logger blocked it.
    EXPECT_TRUE(m_doc->m_hideLogging);
    m_doc->GetActiveLogger()->m_state = CjeLoggerState::Idle;
}

TEST_F(Commands, StartStopAndAxesTextsFollowTheMode) {
    CxxTString text;
    ASSERT_TRUE(m_doc->SetLoggerMode(CjeDocMode::Modelling));
    EXPECT_TRUE(m_doc->GetCommandText(32824, text));
    // The part before the line break is the long text, the part after it the short one.
    EXPECT_EQ(text, u"Start running the model\nStart running");
    EXPECT_TRUE(m_doc->GetCommandText(33627, text));
    EXPECT_EQ(text, u"Change graph axes\nAxes");
    ASSERT_TRUE(m_doc->SetLoggerMode(CjeDocMode::Sensing));
    EXPECT_TRUE(m_doc->GetCommandText(32824, text));
    EXPECT_EQ(text, u"Start logging\nStart logging");
    EXPECT_TRUE(m_doc->GetCommandText(32825, text));
    EXPECT_EQ(text, u"Stop logging\nStop logging");
    EXPECT_TRUE(m_doc->GetCommandText(33627, text));
    EXPECT_EQ(text, u"Left click: Adjust graph settings. Right click: Adjust timespan.\nAxes");
    ASSERT_TRUE(m_doc->SetLoggerMode(CjeDocMode::Timing));
    EXPECT_TRUE(m_doc->GetCommandText(32824, text));
    EXPECT_EQ(text, u"Start timing\nStart timing");
    EXPECT_FALSE(m_doc->GetCommandText(32771, text));
}

TEST_F(Commands, DrawingAVariableAdjustsItUntilTheNextDrawCommand) {
    m_doc->DrawNewVariable();
    CjeChannel* drawn = m_doc->GetCursor().GetAdjustedVariable();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(m_doc->GetCursor().GetToolMode(), 10);
    EXPECT_TRUE(m_owner.Heard(CjeHint::NewVariableDrawn));
    // Taken after the first command, so it includes the drawn variable, which must outlive the end
    // of its adjustment.
    const int count = m_doc->GetSys()->GetAll().Count();
    // The second command ends the adjustment and makes nothing new.
    m_doc->DrawNewVariable();
    EXPECT_EQ(m_doc->GetCursor().GetToolMode(), 0);
    EXPECT_EQ(m_doc->GetCursor().GetAdjustedVariable(), nullptr);
    EXPECT_EQ(m_doc->GetSys()->GetAll().Count(), count);
}

} // namespace cje_doc_commands_test
