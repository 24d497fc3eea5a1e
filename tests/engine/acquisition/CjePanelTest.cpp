/*
 * Drives a CjePanel through gtest cases and checks what it leaves in the control bar, the frame,
 * the document and the channels. A typical case adds channels, sets the monitor's source through
 * Analyse or directly, calls one panel method or sends a hint, then compares slots, texts, lamps
 * or recorded hints. Some inputs are static or global, namely the StatusLogger activity, the clock
 * and the data-loss answer, so a test sets the ones it relies on before calling the panel. Where
 * the document mode decides which logger is active, the mode is written first and SelectLogger is
 * called after it.
 */
#include "engine/acquisition/CjePanel.h"

#include "engine/acquisition/CjeTimer.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "tests/engine/acquisition/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace cje_panel_test {

namespace {

using ControlPanel = DisplayDoc;

// With 12 entries the first slot stops at 4, so a full page is 8 slots. At step 4, slots 0 to 7
// are compared with channels 4 to 11, and 11 is the last valid index; a larger kSlots would need
// more channels here.
TEST_F(ControlPanel, ScrollsTheChannelListOneEntryAtATime) {
    AddChannels(12);
    Panel().FillFromChannels();
    EXPECT_EQ(Panel().GetEntryCount(), 12);
    EXPECT_EQ(Ctrl().m_heading, u"Channels");
    for (int step = 1; step <= 4; ++step) {
        Panel().Scroll(+1);
        ASSERT_EQ(Panel().GetFirstSlot(), step);
        for (int slot = 0; slot < CjePanel::kSlots; ++slot)
            EXPECT_EQ(SlotSymbol(slot), channels[static_cast<std::size_t>(step + slot)]->GetSymbol());
    }
    Panel().Scroll(+1);
    EXPECT_EQ(Panel().GetFirstSlot(), 4) << "never beyond the last full page";
    // A step far past the start is cut off at 0: from 4, a scroll of -10 does not leave a negative
    // first slot.
    Panel().Scroll(-10);
    EXPECT_EQ(Panel().GetFirstSlot(), 0);
    EXPECT_EQ(SlotSymbol(0), u"A0");
}

// The hint alone does not decide the outcome. RunningTick asks for one refill with source 0 and
// none with source 1, while ObjectShown asks for one with either.
TEST_F(ControlPanel, EveryFullRefreshAsksTheKeyBarToRefillButAValuesOnlyOneDoesNot) {
    AddChannels(3);
    struct Case {
        const char* what;
        int monitorKind;
        CjeHint hint;
        int refills;
    } cases[] = {
        {"channels added or removed", 0, CjeHint::ChannelsChanged, 1},
        {"a channel shown", 0, CjeHint::ObjectShown, 1},
        {"a running tick with the monitor idle", 0, CjeHint::RunningTick, 1},
        {"a full refresh from the monitor", 1, CjeHint::ObjectShown, 1},
        {"the monitor's values alone", 1, CjeHint::RunningTick, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Analyse(c.monitorKind);
        // Zeroed after Analyse, so that a refill caused by the setup is not counted and the number
        // belongs to this OnUpdate alone.
        frame.keyRefills = 0;
        Panel().OnUpdate({c.hint});
        EXPECT_EQ(frame.keyRefills, c.refills);
    }
}

// Scrolling has to move the monitor's slots as it does the channel list: after three steps, slot 0
// shows the fourth channel, A3, and is enabled.
TEST_F(ControlPanel, ScrollsTheMonitorSlotsWhileAnalysing) {
    AddChannels(12);
    Analyse(1);
    Panel().FillFromMonitor();
    Panel().Scroll(+3);
    EXPECT_EQ(Panel().GetFirstSlot(), 3);
    EXPECT_EQ(SlotSymbol(0), u"A3");
    EXPECT_TRUE(Ctrl().GetSlot(0).m_enabled);
}

TEST_F(ControlPanel, ShortListsStayPutAndClearTheSlotsBeyondThem) {
    // 5 leaves part of the page empty, and 8 fills it exactly. Neither has a further entry to
    // scroll to, so the first slot must stay 0 for both.
    for (int count : {5, 8}) {
        SCOPED_TRACE(count);
        // Stale contents go into every slot first, so a slot that the fill merely skips would
        // still hold the old symbol and value and fail the checks below.
        for (int slot = 0; slot < CjePanel::kSlots; ++slot)
            Ctrl().GetSlot(slot).SetAppearance(true, true, 1, u"old", u"old value");
        // The channels stay from one round to the next, so only the difference is added: 5 in the
        // first round, then 3 to reach 8.
        AddChannels(count - static_cast<int>(channels.size()));
        Panel().FillFromChannels();
        Panel().Scroll(+1);
        EXPECT_EQ(Panel().GetFirstSlot(), 0);
        for (int slot = 0; slot < CjePanel::kSlots; ++slot) {
            const CbarCtrlSlot& record = Ctrl().GetSlot(slot);
            if (slot < count) {
                EXPECT_EQ(record.m_value, channels[static_cast<std::size_t>(slot)]->GetName());
                continue;
            }
            EXPECT_FALSE(record.m_shown) << slot;
            EXPECT_TRUE(record.m_symbol.empty()) << slot;
            EXPECT_TRUE(record.m_value.empty()) << slot;
        }
    }
}

// One row of inputs and expected texts. The mode, scope state and monitor kind are written into
// the document and monitor before the command is looked up.
struct TextCase {
    CjeDocMode mode;
    int scopeState;
    int monitorKind;
    int command;
    const char16_t* prompt;
    const char16_t* tip;
};

// The rows pin down which input wins. Scope state 1 turns the start text into the Scope wording in
// Sensing mode, but Timing mode keeps its own wording with the same state. For command 21511 the
// keyboard hint appears with monitor kind 2 and is dropped with kind 1.
TEST_F(ControlPanel, ButtonTextsFollowTheModeAndScope) {
    const TextCase cases[] = {
        {CjeDocMode::Sensing, 0, 0, 32771, u"Click once to start logging", u"Start logging"},
        {CjeDocMode::Sensing, 0, 0, 32772, u"Click once to stop logging", u"Stop logging"},
        {CjeDocMode::Sensing, 1, 0, 32771, u"Click once to start Scope", u"Start Scope"},
        {CjeDocMode::Sensing, 2, 0, 32772, u"Click once to cancel Scope", u"Cancel Scope"},
        {CjeDocMode::Timing, 1, 0, 32771, u"Click once to start timing", u"Start timing"},
        {CjeDocMode::Timing, 0, 0, 32772, u"Click once to stop timing", u"Stop timing"},
        {CjeDocMode::Modelling, 0, 0, 32771, u"Click once to start running model", u"Start running"},
        {CjeDocMode::ModellingStored, 0, 0, 32772, u"Click once to stop running", u"Stop running"},
        {CjeDocMode::Sensing, 0, 0, 32869, u"Ready for logging", u"Ready for logging"},
        {CjeDocMode::Timing, 0, 0, 32870, u"Ready for timing", u"Ready for timing"},
        {CjeDocMode::ModellingStored, 0, 0, 32869, u"Ready for running", u"Ready for running"},
        {CjeDocMode::Sensing, 0, 0, 32818, u"Test the sensors and interface", u"Test sensors"},
        {CjeDocMode::Modelling, 0, 0, 32818, u"Frame's own", u""},
        {CjeDocMode::Sensing, 0, 0, 21510,
         u"Nudge cursor to the next data point on the left (or press keyboard left arrow).",
         u"Nudge cursor left"},
        {CjeDocMode::Sensing, 0, 2, 21511,
         u"Nudge cursor to the next data point on the right (or press keyboard right arrow).",
         u"Nudge cursor right"},
        {CjeDocMode::Sensing, 0, 1, 21511, u"Nudge cursor to the next data point on the right.",
         u"Nudge cursor right"},
        {CjeDocMode::Sensing, 0, 0, 32777, u"Left click: Hide cursors. Right click: Cancel locked cursors.",
         u"Hide cursors / Cancel lock"},
        {CjeDocMode::Sensing, 0, 1, 32787, u"Show/hide large digits.", u""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.command);
        SCOPED_TRACE(DocModeNumber(c.mode));
        // All rows run on the same document, so each one writes all three inputs; otherwise a
        // scope state or source left by the row before could choose the text.
        doc->m_mode = c.mode;
        doc->GetScope().m_state = c.scopeState;
        Monitor().source = c.monitorKind;
        CxxTString prompt;
        CxxTString tip;
        // The result is true even for rows whose tip is empty, so an empty tip does not mean that
        // the command has no texts.
        EXPECT_TRUE(Panel().GetButtonTexts(c.command, prompt, tip));
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(tip, c.tip);
    }
    // Both strings start out filled, which shows that a call returning false also clears them and
    // does not leave the previous button's texts behind.
    CxxTString prompt = u"x";
    CxxTString tip = u"x";
    for (int silent : {32795, 32797, 32798, 32801, 32871, 32872, 33613, 33620}) {
        EXPECT_FALSE(Panel().GetButtonTexts(silent, prompt, tip)) << silent;
        EXPECT_TRUE(prompt.empty() && tip.empty()) << silent;
    }
}

// The prompt is built from the channel in the slot. With two channels, command 32780 names A1, the
// second one; once the source is 2, command 32794 names A0 and offers the large digits in place of
// show/hide.
TEST_F(ControlPanel, SlotPromptsNameTheSlotChannel) {
    AddChannels(2);
    CxxTString prompt;
    CxxTString tip;
    ASSERT_TRUE(Panel().GetButtonTexts(32780, prompt, tip));
    EXPECT_EQ(prompt, u"Left click: Show/hide channel A1. Right click: Show menu for adjusting channel A1.");
    Analyse(2);
    ASSERT_TRUE(Panel().GetButtonTexts(32794, prompt, tip)); // "MON0"
    EXPECT_EQ(prompt,
              u"Left click: Show/hide large digits. Right click: Show menu for adjusting channel A0.");
}

// One row for the x reading. The kind, tool and fixed flag together select both the label and the
// tip, and the two can be empty independently of each other.
struct LabelCase {
    int monitorKind;
    int xKind; // the x channel's kind: 3 time, 2 item, 10 variable
    int tool;
    bool fixed;
    const char16_t* label;
    const char16_t* tip;
};

// With source 2 and a time channel, tool 48 gives an interval label that also depends on the fixed
// flag, tool 1 names the channel's kind at the cursor, and tool 4 blanks both texts. Sources 0 and
// 1 are checked with tool 0 and give the plain label.
TEST_F(ControlPanel, XReadingLabelFollowsTheChannelAndTheCursorTool) {
    CjeChannel* time = AddChannel(CjeSOBKind::TimeChannel);
    CjeChannel* item = AddChannel(CjeSOBKind::ItemChannel);
    CjeChannel* variable = AddChannel(CjeSOBKind::Variable);
    const LabelCase cases[] = {
        {0, 3, 0, false, u"Time", u""},
        {1, 2, 0, false, u"Item", u""},
        {0, 10, 0, false, u"X Reading", u""},
        {2, 3, 48, true, u"Fixed Interval", u"Click to adjust Interval"},
        {2, 3, 48, false, u"Interval", u"Click to fix interval"},
        {2, 3, 4, false, u"", u""},
        {2, 3, 1, false, u"Time at cursor", u""},
        {2, 2, 1, false, u"Item at cursor", u""},
        {2, 10, 64, false, u"X cursor position", u"Click to fix interval"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitorKind << " " << c.xKind << " " << c.tool);
        CjeChannel* x = c.xKind == 3 ? time : c.xKind == 2 ? item : variable;
        // The graph and the monitor get the same x channel, so the expected label holds whichever
        // of the two the panel reads for the current source.
        Graph().x[0] = x;
        Monitor().xSlot = &x->GetMonitorSlot();
        Monitor().source = c.monitorKind;
        Cursor().toolMode = c.tool;
        Cursor().intervalFixed = c.fixed;
        CxxTString label;
        CxxTString tip;
        Panel().GetXReadingLabel(label);
        Panel().GetXReadingTip(tip);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(tip, c.tip);
    }
    // The graph and monitor are pointed away from this test's channels again, so neither still
    // refers to one when the fixture is taken down.
    Graph().x[0] = nullptr;
    Monitor().xSlot = &Monitor().GetOwnX();
}

// Ctrl selects between two actions. Without it, a click toggles the Digits bar; with it, the click
// adds a decimal and the menu call removes one, except with source 1, where the Ctrl click does
// nothing.
TEST_F(ControlPanel, SlotButtonTogglesDigitsOrStepsDecimals) {
    CjeChannel* channel = AddChannel();
    channel->m_decimals = 1;
    Analyse(1);
    CtrlDown() = true;
    Panel().OnSlotButton(0);
    EXPECT_EQ(channel->m_decimals, 1) << "no decimals while the monitor runs live";
    EXPECT_FALSE(frame.IsBarVisible(CjeFrameBars::kDigitsBar));

    CtrlDown() = false;
    Panel().OnSlotButton(0);
    EXPECT_TRUE(frame.IsBarVisible(CjeFrameBars::kDigitsBar));
    Panel().OnSlotButton(0);
    EXPECT_FALSE(frame.IsBarVisible(CjeFrameBars::kDigitsBar));

    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        Analyse(kind);
        // Starting from 1, the button gives 2 and the two menu calls bring it down to 0. The value
        // is set again for each kind because the round before ended at 0.
        channel->m_decimals = 1;
        CtrlDown() = true;
        Panel().OnSlotButton(0);
        EXPECT_EQ(channel->m_decimals, 2);
        Panel().OnSlotMenu(nullptr, 0);
        Panel().OnSlotMenu(nullptr, 0);
        EXPECT_EQ(channel->m_decimals, 0);
        // Just one channel exists, so slot 5 is empty. The call has to return without touching a
        // channel, and the check after the loop shows that the Ctrl clicks left the Digits bar
        // hidden.
        Panel().OnSlotButton(5); // no channel there
    }
    EXPECT_FALSE(frame.IsBarVisible(CjeFrameBars::kDigitsBar));
}

TEST_F(ControlPanel, SlotClickTogglesTheChannelsShownFlags) {
    CjeChannel* channel = AddChannel();
    Panel().FillFromChannels();
    // Adding channels and filling the panel may send hints of their own; they are dropped here so
    // that Sent reports the click's hint.
    owner.hints.clear();
    Panel().OnSlotCommand(0);
    EXPECT_FALSE(channel->m_displayed);
    EXPECT_TRUE(owner.Sent(CjeHint::ObjectHidden));
    EXPECT_FALSE(Ctrl().GetSlot(0).m_shown) << "the slot follows";
    owner.hints.clear();
    Panel().OnSlotCommand(0);
    EXPECT_TRUE(channel->m_displayed);
    EXPECT_TRUE(owner.Sent(CjeHint::ObjectShown));
    owner.hints.clear();
    Panel().OnSlotCommand(3);
    EXPECT_TRUE(owner.hints.empty()) << "a slot without a channel";
}

// A plain click flips the flag and announces PanelChanged. With Ctrl held, the same button steps
// the decimals of the x channel, here from 1 to 2, and two menu calls take them down to 0.
TEST_F(ControlPanel, XReadingButtonSwitchesTheXReading) {
    const bool before = Monitor().xTailShown;
    owner.hints.clear();
    Panel().OnMonitorButton();
    EXPECT_NE(Monitor().xTailShown, before);
    EXPECT_TRUE(owner.Sent(CjeHint::PanelChanged));

    CjeChannel* x = AddChannel();
    x->m_decimals = 1;
    Monitor().xSlot = &x->GetMonitorSlot();
    Monitor().source = 2;
    CtrlDown() = true;
    Panel().OnMonitorButton();
    EXPECT_EQ(x->m_decimals, 2);
    Panel().OnMonitorButtonMenu();
    Panel().OnMonitorButtonMenu();
    EXPECT_EQ(x->m_decimals, 0);
    // The flag was flipped once by the plain click. A further flip by the Ctrl click would have
    // brought it back to its first value, so being still different shows it was not touched.
    EXPECT_NE(Monitor().xTailShown, before) << "Ctrl leaves the flag alone";
    Monitor().xSlot = &Monitor().GetOwnX();
}

TEST_F(ControlPanel, StatusLampBlinksAtMostEveryHalfSecond) {
    StatusLogger::activityCode = 2;
    // Counts the recorded changes of the state lamp and passes over those of other lamps, which
    // share the same list.
    auto stateLamp = [this] {
        int n = 0;
        for (auto [lamp, on] : frame.ctrl.lampChanges)
            n += lamp == CbarCtrl::kStateLamp;
        return n;
    };
    // A gap of exactly 500 is enough: 1500 and 2000 each add a change, while 1999, only 499 after
    // 1500, adds none. 2600 comes 600 after the last change and adds one, not more.
    const DWORD times[] = {1000, 1499, 1500, 1700, 1999, 2000, 2600};
    const int expected[] = {0, 0, 1, 1, 1, 2, 3};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        HandClock::now = times[i];
        Panel().RefreshStatusLine();
        EXPECT_EQ(stateLamp(), expected[i]) << times[i];
    }
    // Code 1 is passed at once, whatever the clock says.
    StatusLogger::activityCode = 0;
    Panel().RefreshStatusLine();
    EXPECT_FALSE(Ctrl().GetLampState(CbarCtrl::kStateLamp));
}

// The recorded writes are counted, not just the final text, because a repeated write of the same
// text would leave the same result. Two refreshes with "Logging" make one write, and "Waiting"
// makes the second.
TEST_F(ControlPanel, StatusTextIsWrittenOnlyWhenItDiffers) {
    StatusLogger::activityText = u"Logging";
    Panel().RefreshStatusLine();
    Panel().RefreshStatusLine();
    EXPECT_EQ(std::count(frame.ctrl.itemWrites.begin(), frame.ctrl.itemWrites.end(), CbarCtrl::kStateItem),
              1);
    EXPECT_EQ(Ctrl().GetItemText(CbarCtrl::kStateItem), u"Logging");
    StatusLogger::activityText = u"Waiting";
    Panel().RefreshStatusLine();
    EXPECT_EQ(std::count(frame.ctrl.itemWrites.begin(), frame.ctrl.itemWrites.end(), CbarCtrl::kStateItem),
              2);
    Panel().RefreshStatus();
    EXPECT_EQ(Ctrl().GetItemText(CbarCtrl::kSetupItem), u"state");
    EXPECT_TRUE(Ctrl().GetLampState(CbarCtrl::kSetupLamp));
}

// What a recording's running ticks show: every tick the reading of that tick, in the
// control bar and the Digits alike, worded with the decimals in force (a change of decimals
// alone is shown at the next tick), and the status texts of whichever logger is active now.
TEST_F(ControlPanel, RunningTicksShowEachTicksReadingsAndTheActiveLoggersTexts) {
    AddChannels(2);
    channels[0]->m_decimals = 2;
    channels[1]->m_decimals = 0;
    Analyse(1);
    Monitor().xTailShown = false;
    Panel().OnUpdate({CjeHint::LoggerStarted});
    Digits().Start();
    // The loop below reads Digits slots 0 and 1, so the test stops here unless both exist.
    ASSERT_EQ(DigitsBar().GetSlotCount(), 2);
    // The tick is sent through the document and not straight to the panel, so that the control bar
    // and the Digits both receive it. The live values must be set first, since the tick shows what
    // the channels hold at that moment.
    auto tick = [this](double first, double second) {
        channels[0]->SetLiveValue(first);
        channels[1]->SetLiveValue(second);
        doc->UpdateAllViews(nullptr, CjeHint::RunningTick, nullptr);
    };
    // Halves as printed: 1.005 and 1.015 lie a little below theirs, 2.5 and 3.5 are exact
    // and go to the even neighbour, 0.125 too.
    struct Case {
        double first;
        double second;
        const char16_t* firstText;
        const char16_t* secondText;
    } cases[] = {
        {1.005, 2.5, u"1.00", u"2"},     {1.015, 3.5, u"1.01", u"4"},       {0.125, 3.5, u"0.12", u"4"},
        {-0.004, -7.5, u"-0.00", u"-8"}, {999.996, 0.49, u"1000.00", u"0"},
    };
    // The first value is worded with two decimals and the second with none. Rounding may add a
    // digit, as 999.996 becomes 1000.00, and a negative value that rounds to zero keeps its sign,
    // as -0.004 becomes -0.00.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        tick(c.first, c.second);
        EXPECT_EQ(Ctrl().GetSlot(0).m_value, c.firstText);
        EXPECT_EQ(Ctrl().GetSlot(1).m_value, c.secondText);
        EXPECT_EQ(DigitsBar().GetSlot(0).m_texts.value, c.firstText);
        EXPECT_EQ(DigitsBar().GetSlot(1).m_texts.value, c.secondText);
    }
    channels[0]->m_decimals = 4;
    // The readings are the same as in the last row, so the longer text can only come from the new
    // number of decimals.
    tick(999.996, 0.49);
    EXPECT_EQ(Ctrl().GetSlot(0).m_value, u"999.9960");
    EXPECT_EQ(DigitsBar().GetSlot(0).m_texts.value, u"999.9960");

    EXPECT_EQ(Ctrl().GetItemText(CbarCtrl::kSetupItem), u"state");
    doc->m_mode = CjeDocMode::Timing;
    // Changing the mode is not relied on to switch loggers; SelectLogger has to follow it before
    // the next tick can show the timer's texts.
    doc->SelectLogger();
    auto& timer = static_cast<CjeLogger&>(doc->GetTimer());
    CxxTString timerText;
    timer.GetStateText(timerText);
    // If the timer's text were also "state", the comparison after the tick would pass without the
    // panel having changed loggers.
    ASSERT_NE(timerText, u"state");
    tick(1, 1);
    EXPECT_EQ(Ctrl().GetItemText(CbarCtrl::kSetupItem), timerText) << "the timer's, once it is active";
    doc->m_mode = CjeDocMode::Sensing;
    doc->SelectLogger();
    tick(2, 2);
    EXPECT_EQ(Ctrl().GetItemText(CbarCtrl::kSetupItem), u"state");
    // The four decimals set earlier are still in force after both logger changes, so 2 is worded
    // as 2.0000.
    EXPECT_EQ(Ctrl().GetSlot(0).m_value, u"2.0000");
}

// Two pairs of hints switch the throttle on and off: LoggerStarted with LoggerStoppedMonitor, and
// CursorMonitorSet with CursorEmptied. The recording pair also swaps the heading between the
// monitor's title and "Channels", and enables or disables the slots.
TEST_F(ControlPanel, RecordingHintsStartAndStopTheThrottle) {
    AddChannels(2);
    Analyse(1);
    Monitor().title = u"Readings now";
    Panel().OnUpdate({CjeHint::LoggerStarted});
    EXPECT_TRUE(Panel().m_update.m_active);
    EXPECT_EQ(Ctrl().m_heading, u"Readings now");
    EXPECT_TRUE(Ctrl().GetSlot(0).m_enabled);

    Panel().OnUpdate({CjeHint::LoggerStoppedMonitor});
    EXPECT_FALSE(Panel().m_update.m_active);
    EXPECT_EQ(Ctrl().m_heading, u"Channels");
    EXPECT_FALSE(Ctrl().GetSlot(0).m_enabled);

    Panel().OnUpdate({CjeHint::CursorMonitorSet});
    EXPECT_TRUE(Panel().m_update.m_active);
    Panel().OnUpdate({CjeHint::CursorEmptied});
    EXPECT_FALSE(Panel().m_update.m_active);
}

TEST_F(ControlPanel, IdleTickTouchesOnlyTheLampAndOnlyBetweenCursors) {
    StatusLogger::activityCode = 1;
    // The text is not empty, so an idle tick that wrote the status text would be caught below,
    // both in the item itself and in the list of writes.
    StatusLogger::activityText = u"ignored";
    for (int kind : {0, 1}) {
        Monitor().source = kind;
        Panel().OnUpdate({CjeHint::IdleTick});
        EXPECT_FALSE(Ctrl().GetLampState(CbarCtrl::kStateLamp)) << kind;
    }
    // Source 2 is the one case here in which the idle tick passes the activity code on, and code 1
    // lights the lamp. Sources 0 and 1 leave it dark with the same code.
    Monitor().source = 2;
    Panel().OnUpdate({CjeHint::IdleTick});
    EXPECT_TRUE(Ctrl().GetLampState(CbarCtrl::kStateLamp));
    EXPECT_TRUE(Ctrl().GetItemText(CbarCtrl::kStateItem).empty());
    EXPECT_TRUE(frame.ctrl.itemWrites.empty());
}

TEST_F(ControlPanel, ButtonStateCarriesTimingModeAndTheCursorKeyFlag) {
    CjePanel::ButtonState state;
    // Filled with a value that is not expected anywhere, so the comparison with an all-zero state
    // shows that GetButtonState writes every entry and keeps nothing from the caller.
    state.fill(7);
    Panel().GetButtonState(state);
    EXPECT_EQ(state, CjePanel::ButtonState{});
    doc->m_mode = CjeDocMode::Timing;
    Cursor().position.ctrlKey = true;
    Panel().GetButtonState(state);
    // Both inputs are set before the second call, so entries 0 and 10 must be 1 together and every
    // other entry must stay 0.
    CjePanel::ButtonState expected{};
    expected[0] = 1;
    expected[10] = 1;
    EXPECT_EQ(state, expected);
}

// --- the timing controls ----------------------------------------------------------------

bool g_acceptLoss = true;
// Shared by the tests of the timing fixture, whose constructor sets it back to 0. Within one test
// it keeps adding up.
int g_lossQuestions = 0;
// Answers the data-loss question without a dialog: it counts the call, always picks choice 1, and
// returns g_acceptLoss as the consent. A test must set g_acceptLoss itself, because the fixture
// does not reset it.
bool AnswerLoss(CjeDataLossQuestion& question) {
    ++g_lossQuestions;
    question.choice = 1;
    return g_acceptLoss;
}

// Puts the document into Timing mode with a prepared timer of type 0, so that choosing 1 on the
// second control is a real change. The order matters: the answer function is in place before any
// question can be asked, and the timer is selected before it is prepared.
class PanelTiming : public DisplayDoc {
protected:
    PanelTiming() {
        seams.dialogs.dataLoss = &AnswerLoss;
        g_lossQuestions = 0;
        doc->m_mode = CjeDocMode::Timing;
        doc->SelectLogger();
        EXPECT_TRUE(Timer().PrepareForDocument());
        Timer().m_setup.m_type = 0;
    }
    CjeTimer& Timer() { return static_cast<CjeTimer&>(doc->GetTimer()); }
    // Reads what the control displays, as opposed to the type stored in the timer's setup. The
    // tests compare both, because a refused choice must be undone on the control as well.
    int Sense() { return Ctrl().GetTimer().m_setting2; }
};

// While the timer runs, the choice is refused outright: the setup keeps type 0, the control goes
// back to 0, and the data-loss question is not asked.
TEST_F(PanelTiming, SecondControlIsPutBackWhileRecording) {
    Timer().m_state = CjeLoggerState::Running;
    Panel().OnTimingChoice2(1);
    EXPECT_EQ(Timer().m_setup.m_type, 0);
    EXPECT_EQ(Sense(), 0);
    EXPECT_EQ(g_lossQuestions, 0);
    // The running state was only set by hand, so it is put back before the fixture is taken down.
    Timer().m_state = CjeLoggerState::Idle;
}

// The same choice is made twice on a document that has data. Refusal keeps the data and the old
// type and sends no TimingSetupType hint; consent clears the data, stores type 1 and sends the
// hint.
TEST_F(PanelTiming, SecondControlAsksBeforeLosingData) {
    doc->m_hasData = true;
    g_acceptLoss = false;
    owner.hints.clear();
    Panel().OnTimingChoice2(1);
    EXPECT_EQ(g_lossQuestions, 1);
    EXPECT_EQ(Timer().m_setup.m_type, 0);
    EXPECT_EQ(Sense(), 0) << "the refused choice is taken back";
    EXPECT_TRUE(doc->HasData());
    EXPECT_FALSE(owner.Sent(CjeHint::TimingSetupType));

    g_acceptLoss = true;
    Panel().OnTimingChoice2(1);
    // The count includes the refused attempt, so 2 means that the second attempt asked exactly
    // once more and the earlier refusal was not remembered.
    EXPECT_EQ(g_lossQuestions, 2);
    EXPECT_EQ(Timer().m_setup.m_type, 1);
    EXPECT_EQ(Sense(), 1);
    EXPECT_FALSE(doc->HasData());
    EXPECT_TRUE(owner.Sent(CjeHint::TimingSetupType));
}

} // namespace

} // namespace cje_panel_test
