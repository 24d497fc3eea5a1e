// The Scope panel on a frame with a document's real scope part and a fake interface: the
// duration, delay and trigger controls, the sensor lists, the buttons by state and the lamps'
// blinking against a fake millisecond clock.
#include "platform/system/Clock.h"
#include "platform/windows/CMenu.h"
#include "resources/resource.h"
#include "tests/app/bars/ScopePanelFixture.h"

#include <tuple>

namespace {

// Checks the Scope panel in both directions: what its controls show for a given scope and
// interface, and what a click, choice, spin or typed text does to the scope. The first two tests
// need no window and run tables through static functions. The others set option bits and scope
// fields, make the panel and act on it. A direct change to the scope shows only after
// UpdateControls, so a test calls that before it reads the controls. The lamp test puts a clock of
// its own in place of the real one, and the last test needs both panels.
class ScopePanel : public ScopePanelFixture {};

TEST(ScopePanelText, DurationsReadInTheLargestUnitThatKeepsThemShort) {
    // The cases lie on both sides of each change of unit: 999 stays in microseconds and 1000
    // becomes 1 ms, 999000 stays in milliseconds and 1000000 becomes 1 s.
    const std::pair<std::int32_t, std::u16string> cases[] = {
        {1500000, u"1.5 s"}, {1000000, u"1 s"}, {999000, u"999 ms"}, {20000, u"20 ms"},
        {1000, u"1 ms"},     {999, u"999 µs"},  {500, u"500 µs"},
    };
    for (const auto& [duration, text] : cases)
        EXPECT_EQ(CbarScope::DurationText(duration), text) << duration;
}

TEST(ScopePanelText, DelayStepsFollowTheInterfaceDelayFlags) {
    struct Case {
        std::int32_t options;
        std::int32_t from;
        bool up;
        std::int32_t to;
    };
    // In quarters, -30 counts as -25 before the step: up gives 0 and down gives -50. The ends hold
    // at 100 and -100. With 0x80 the top is 0, and that still holds when 0x100 is set too. With
    // 0x40 the ends are 99 and -99.
    const Case cases[] = {
        // Both ways in quarters.
        {0x100, -30, true, 0},
        {0x100, -30, false, -50},
        {0x100, 100, true, 100},
        {0x100, -100, false, -100},
        {0x100, 0, true, 25},
        // Only before the trigger.
        {0x80, 0, true, 0},
        {0x80, -75, false, -100},
        {0x80, -100, false, -100},
        {0x180, 0, true, 0},
        // Plain steps of one.
        {0x40, 99, true, 99},
        {0x40, -99, false, -99},
        {0, 5, true, 6},
        {0, 5, false, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CbarScope::StepDelay(c.from, c.options, c.up), c.to)
            << std::hex << c.options << std::dec << " from " << c.from << (c.up ? " up" : " down");
}

TEST_F(ScopePanel, TheBarFitsItsControlsAndReadsTheTriggerNames) {
    MakeScopePanel();
    const CRect combo = bar.GetItemRect(IDC_SCOPE_LEFT_SENSOR);
    const CRect spin = bar.GetItemRect(IDC_SCOPE_DELAY_SPIN);
    // The size the frame docks it at: the controls plus their left margin on the right and
    // below the lowest shown one, the spectrum box under the delay row.
    const CRect spectrum = bar.GetItemRect(IDC_SCOPE_SPECTRUM);
    EXPECT_GT(spectrum.bottom, spin.bottom);
    EXPECT_EQ(bar.m_sizeDefault, CSize(combo.right + combo.left, spectrum.bottom + combo.left));
    EXPECT_GT(combo.left, 0);
    EXPECT_EQ(bar.TriggerNames()[0], u"None");
    EXPECT_EQ(bar.TriggerNames()[6], u"Single - Falling");
    for (UINT hidden :
         {IDC_SCOPE_XY, IDC_SCOPE_NONE_TEXT, IDC_SCOPE_MIDPOINT_TEXT, IDC_SCOPE_TRIGGER_NAMES}) {
        EXPECT_FALSE(Shown(bar, hidden)) << hidden;
        EXPECT_FALSE(Enabled(bar, hidden)) << hidden;
    }
}

TEST_F(ScopePanel, DurationSpinWalksTheDecadeStepsAndHandsTheDurationToTheScope) {
    MakeScopePanel();
    // 25 ms lies between two steps on purpose. In this decade a step is 10 ms and lands on a round
    // multiple, so up gives 30 ms and down 20 ms, not 35 and 15.
    Scope().m_duration = 25000;
    bar.UpdateControls();
    EXPECT_EQ(Text(bar, IDC_SCOPE_DURATION), u"25 ms");

    EXPECT_EQ(Spin(bar, IDC_SCOPE_DURATION_SPIN, -1), 0);
    EXPECT_EQ(Scope().m_duration, 30000);
    EXPECT_EQ(Text(bar, IDC_SCOPE_DURATION), u"30 ms");

    Scope().m_duration = 25000;
    Spin(bar, IDC_SCOPE_DURATION_SPIN, 1);
    EXPECT_EQ(Scope().m_duration, 20000);
    EXPECT_EQ(bar.GetDuration(), 20000);
}

TEST_F(ScopePanel, TheDurationMenuListsRoundDurationsAndAChoiceIsHandedToTheScope) {
    link.info.scopeMinDuration = 1000;
    link.info.scopeMaxDuration = 5000000;
    MakeScopePanel();
    std::vector<std::u16string> shown;
    // The hook stands in for the popup: it reads the entries while the menu exists and answers
    // with a command as if the user had picked it. Entries run 1, 2, 5, 10 milliseconds, so 57000
    // + 3 is 10 ms.
    const MenuTrackHook previous = SetMenuTrackHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        CMenu* listed = CMenu::FromHandle(menu);
        for (UINT i = 0; i < listed->GetMenuItemCount(); ++i)
            shown.push_back(listed->GetMenuString(i, MF_BYPOSITION));
        return 57000 + 3;
    });
    Click(bar, IDC_SCOPE_DURATION_MENU);
    // Delivers whatever the choice left in the message queue before the scope is checked.
    AfxPumpWaitingMessages();
    // The hook refers to the local list of texts, so it must not stay installed after this test.
    SetMenuTrackHook(previous);
    ASSERT_GT(shown.size(), 4u);
    EXPECT_EQ(shown.front(), u"  1 millisecond");
    EXPECT_EQ(shown[3], u" 10 milliseconds");
    EXPECT_EQ(Scope().m_duration, 10000);
    EXPECT_EQ(Text(bar, IDC_SCOPE_DURATION), u"10 ms");

    // A listed command while another owner's menu was tracked last is not the panel's.
    Scope().m_duration = 20000;
    CaaPopupMenu other;
    other.Create();
    other.AppendItem(57000, u"other");
    other.m_pOwner = &frame;
    const MenuTrackHook none = SetMenuTrackHook([](HMENU, UINT, POINT, HWND) -> UINT { return 0; });
    // Tracking with an answer of 0 chooses nothing but makes this the menu tracked last. Popup
    // menus share the numbers from 57000, so the panel has to tell by the owner whether 57003 is
    // meant for it.
    other.Track();
    SetMenuTrackHook(none);
    bar.SendMessage(WM_COMMAND, 57000 + 3, 0);
    EXPECT_EQ(Scope().m_duration, 20000);
}

TEST_F(ScopePanel, WithoutADocumentTheDurationReadsTwentyMillisecondsAndNothingIsSet) {
    // MakeScopePanel isn't used because it would set the document. Each handler below then has to
    // cope with having none.
    ASSERT_TRUE(bar.Create(&frame));
    bar.UpdateControls();
    EXPECT_EQ(Text(bar, IDC_SCOPE_DURATION), u"20 ms");
    Spin(bar, IDC_SCOPE_DURATION_SPIN, -1);
    Spin(bar, IDC_SCOPE_DELAY_SPIN, -1);
    Click(bar, IDC_SCOPE_START);
    Click(bar, IDC_SCOPE_WAVE_GENERATOR);
    EXPECT_EQ(bar.GetDuration(), 20000);
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(ScopePanel, DelaySpinStoresTheStepAndShowsItAsPercent) {
    link.info.scopeOptions = 0x100;
    Scope().m_triggerMode = kTriggerRepeatRising;
    Scope().m_triggerDelay = -30;
    MakeScopePanel();
    EXPECT_TRUE(Enabled(bar, IDC_SCOPE_DELAY));
    EXPECT_EQ(Text(bar, IDC_SCOPE_DELAY), u"-30%");
    // The interface steps in quarters, so one step up from -30 goes to 0 and not to -29.
    Spin(bar, IDC_SCOPE_DELAY_SPIN, -1);
    EXPECT_EQ(Scope().m_triggerDelay, 0);
    EXPECT_EQ(Text(bar, IDC_SCOPE_DELAY), u"0%");
    // 144 is the code the link double logs for ScopePrepare. A count of exactly one also shows
    // that making and updating the panel prepared nothing.
    EXPECT_EQ(link.Count(144), 1) << "the next capture is prepared with the new delay";

    // Merged frames (no trigger) have no delay.
    Scope().m_triggerMode = kTriggerNone;
    bar.UpdateControls();
    EXPECT_FALSE(Enabled(bar, IDC_SCOPE_DELAY_SPIN));
}

TEST_F(ScopePanel, MidpointTriggeringOffersTwoModesAndFixesTheLevel) {
    link.info.scopeOptions = 0x2 | 0x20 | 0x10;
    // A level the panel would not produce itself, so that any overwriting shows up in the check
    // further down.
    Scope().m_triggerLevel = 1.25;
    MakeScopePanel();
    const CWnd* level = Item(bar, IDC_SCOPE_TRIGGER_LEVEL);
    EXPECT_EQ(Entries(bar, IDC_SCOPE_TRIGGER_MODE),
              (std::vector<std::u16string>{u"Repeat - Rising", u"Single - Rising"}));
    EXPECT_EQ(Selection(bar, IDC_SCOPE_TRIGGER_MODE), 0);

    // In the short list an index is not a mode: entry 1 is Single - Rising. The panel has to
    // translate both ways, when it shows the mode and when it stores a choice.
    Choose(bar, IDC_SCOPE_TRIGGER_MODE, 1);
    EXPECT_EQ(Scope().m_triggerMode, kTriggerSingleRising);
    bar.UpdateControls();
    EXPECT_EQ(Selection(bar, IDC_SCOPE_TRIGGER_MODE), 1);
    // Putting this word into the edit control raises the same change notification as typing, so
    // the panel has to tell its own writing from the user's or the stored level would be lost.
    EXPECT_EQ(Text(bar, IDC_SCOPE_TRIGGER_LEVEL), u"midpoint");
    EXPECT_FALSE(level->IsWindowEnabled());
    EXPECT_FALSE(Enabled(bar, IDC_SCOPE_TRIGGER_SOURCE)) << "the source is the left-axis input";
    // The panel's own "midpoint" is no level the user typed.
    EXPECT_EQ(Scope().m_triggerLevel, 1.25);

    // A single falling mode shows as the single entry; the interface then takes rising.
    Scope().m_triggerMode = kTriggerSingleFalling;
    // Showing the falling mode as entry 1 must not need a rewrite of the mode; the mode changes
    // when the user chooses.
    bar.UpdateControls();
    EXPECT_EQ(Selection(bar, IDC_SCOPE_TRIGGER_MODE), 1);
    Choose(bar, IDC_SCOPE_TRIGGER_MODE, 0);
    EXPECT_EQ(Scope().m_triggerMode, kTriggerRepeatRising);

    // An interface without it lists all seven again.
    link.info.scopeOptions = 0x20 | 0x10 | 0x8;
    bar.UpdateControls();
    EXPECT_EQ(Entries(bar, IDC_SCOPE_TRIGGER_MODE).size(), 7u);
    // In the full list the index is the mode's own number, so no translation is needed.
    EXPECT_EQ(Selection(bar, IDC_SCOPE_TRIGGER_MODE), kTriggerRepeatRising);
}

TEST_F(ScopePanel, TriggerLevelShowsTheSensorsDecimalsAndTakesTypingAndSpins) {
    link.info.scopeOptions = 0x20 | 0x10 | 0x8;
    Scope().m_triggerMode = kTriggerAutoRising;
    Scope().m_triggerInput = 1; // a sensor of range -1..1: 3 decimal places
    Scope().m_triggerLevel = 0.5;
    MakeScopePanel();
    EXPECT_TRUE(Enabled(bar, IDC_SCOPE_TRIGGER_LEVEL));
    EXPECT_EQ(Text(bar, IDC_SCOPE_TRIGGER_LEVEL), u"0.500");
    // Taken once the panel is up, so that calls made while setting it up don't enter the
    // comparison below.
    const int applied = link.Count(144);
    EXPECT_EQ(Scope().m_triggerLevel, 0.5) << "writing the text is not typing it";

    Spin(bar, IDC_SCOPE_TRIGGER_LEVEL_SPIN, -1);
    // A spin moves the last decimal shown: with three places, 0.500 goes to 0.501. The comparison
    // allows for rounding, as 0.001 has no exact binary form.
    EXPECT_DOUBLE_EQ(Scope().m_triggerLevel, 0.501);
    Type(bar, IDC_SCOPE_TRIGGER_LEVEL, u"0.25");
    EXPECT_EQ(Scope().m_triggerLevel, 0.25);
    // One call for the spin and one for the typing. The panel's own rewriting of the text after a
    // spin must not add a third.
    EXPECT_EQ(link.Count(144), applied + 2);

    // Without a trigger mode the level means nothing.
    Scope().m_triggerMode = kTriggerNone;
    bar.UpdateControls();
    EXPECT_FALSE(Enabled(bar, IDC_SCOPE_TRIGGER_LEVEL));
}

TEST_F(ScopePanel, SensorCombosListTheInputsWithSensorsAndNameClashesByNumber) {
    link.AddInput(u"Light", 0, 100, false); // no sensor chosen: not listed
    MakeScopePanel();
    EXPECT_EQ(Entries(bar, IDC_SCOPE_LEFT_SENSOR),
              (std::vector<std::u16string>{u"None", u"Voltage", u"Current"}));
    // None takes entry 0, so an axis list shows input n at entry n + 1 here, and input -1 at entry
    // 0.
    EXPECT_EQ(Selection(bar, IDC_SCOPE_LEFT_SENSOR), 1);
    EXPECT_EQ(Selection(bar, IDC_SCOPE_RIGHT_SENSOR), 2);
    Scope().m_inputIndex[1] = -1;
    bar.UpdateControls();
    EXPECT_EQ(Selection(bar, IDC_SCOPE_RIGHT_SENSOR), 0);

    // Identify empties all three lists; the next pass fills them from the new sensors.
    link.inputs[1].m_sensor.SetName(u"Voltage");
    // The dialog double returns false, and the lists are emptied all the same.
    Click(bar, IDC_SCOPE_IDENTIFY);
    EXPECT_EQ(link.Count(-2), 1) << "the inputs dialog ran";
    for (UINT id : {IDC_SCOPE_LEFT_SENSOR, IDC_SCOPE_RIGHT_SENSOR, IDC_SCOPE_TRIGGER_SOURCE})
        EXPECT_TRUE(Entries(bar, id).empty()) << id;
    bar.UpdateControls();
    // Two sensors now share a name, so both get a number in front. It counts from 1, while the
    // input indices count from 0.
    EXPECT_EQ(Entries(bar, IDC_SCOPE_LEFT_SENSOR),
              (std::vector<std::u16string>{u"None", u"1: Voltage", u"2: Voltage"}));
    // The trigger list has no None entry, so its positions start with the first input.
    EXPECT_EQ(Entries(bar, IDC_SCOPE_TRIGGER_SOURCE),
              (std::vector<std::u16string>{u"1: Voltage", u"2: Voltage"}));
}

TEST_F(ScopePanel, AnAxisChoiceGoesToTheDocumentsCommandAndATriggerSourceIsStored) {
    link.info.scopeOptions = 0x1 | 0x10 | 0x8;
    link.AddInput(u"Light", 0, 100);
    Scope().m_triggerMode = kTriggerAutoRising;
    MakeScopePanel();
    // Entry 3 less one for None is input 2, and entry 0 on the right axis becomes -1. These are
    // the values expected in the posts.
    Choose(bar, IDC_SCOPE_LEFT_SENSOR, 3);
    Choose(bar, IDC_SCOPE_RIGHT_SENSOR, 0);
    Choose(bar, IDC_SCOPE_RIGHT_SENSOR, 2); // what it is already: nothing to post
    ASSERT_EQ(PostedInputs().size(), 2u);
    EXPECT_EQ(std::make_tuple(PostedInputs()[0].doc, PostedInputs()[0].slot, PostedInputs()[0].value),
              std::make_tuple(doc.get(), 0, 2));
    EXPECT_EQ(std::make_tuple(PostedInputs()[1].slot, PostedInputs()[1].value), std::make_tuple(1, -1));
    EXPECT_EQ(Scope().m_inputIndex[0], 0) << "the document applies it from its command";

    EXPECT_TRUE(Enabled(bar, IDC_SCOPE_TRIGGER_SOURCE));
    // Without a None entry no offset applies: entry 2 is input 2. Unlike an axis choice, it is
    // stored in the scope at once and not posted.
    Choose(bar, IDC_SCOPE_TRIGGER_SOURCE, 2);
    EXPECT_EQ(Scope().m_triggerInput, 2);
}

TEST_F(ScopePanel, ButtonsShowAndEnableByTheScopesState) {
    MakeScopePanel();
    struct Case {
        int state;
        int stored;
        bool support;
        bool start, startOn, stop, close, analyse;
    };
    // Start gives way to Stop while capturing, and Close gives way to Analyse as soon as a frame
    // is stored. The row without support shows that Start stays visible but can't be pressed when
    // the interface has no scope.
    const Case cases[] = {
        {kScopeIdle, 0, true, true, true, false, true, false},
        {kScopeReady, 0, true, true, true, false, true, false},
        {kScopeReady, 0, false, true, false, false, true, false},
        {kScopeCapturing, 0, true, false, false, true, true, false},
        {kScopeCapturing, 2, true, false, false, true, false, true},
        {kScopeReady, 1, true, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        Scope().m_state = c.state;
        Scope().m_storedCount = c.stored;
        link.info.capabilities = c.support ? CjeScope::kScopeCapability : 0;
        bar.UpdateControls();
        const std::string at = "state " + std::to_string(c.state) + " stored " + std::to_string(c.stored);
        EXPECT_EQ(Shown(bar, IDC_SCOPE_START), c.start) << at;
        EXPECT_EQ(Enabled(bar, IDC_SCOPE_START), c.startOn) << at;
        EXPECT_EQ(Shown(bar, IDC_SCOPE_STOP), c.stop) << at;
        EXPECT_EQ(Enabled(bar, IDC_SCOPE_STOP), c.stop) << at;
        EXPECT_EQ(Shown(bar, IDC_SCOPE_CLOSE) && Enabled(bar, IDC_SCOPE_CLOSE), c.close) << at;
        EXPECT_EQ(Shown(bar, IDC_SCOPE_ANALYSE) && Enabled(bar, IDC_SCOPE_ANALYSE), c.analyse) << at;
        EXPECT_EQ(Enabled(bar, IDC_SCOPE_IDENTIFY), c.support) << at;
        // Builds the expected text from one digit, which is enough for stored counts up to 9.
        EXPECT_EQ(Text(bar, IDC_SCOPE_STORED_COUNT),
                  std::u16string(1, static_cast<char16_t>(u'0' + c.stored)))
            << at;
    }

    // Store: a generator wave waiting to be stored is enough.
    Scope().m_state = kScopeReady;
    Scope().m_generator.wavePending = false;
    bar.UpdateControls();
    EXPECT_FALSE(Enabled(bar, IDC_SCOPE_STORE));
    // The function is fetched as a copy, so the change takes effect only when it is handed back.
    // Store becomes available once the generator is on and a wave is pending.
    CjeScopeSGFunction f = Scope().m_generator.GetFunction();
    f.on = true;
    Scope().m_generator.SetFunction(f);
    Scope().m_generator.wavePending = true;
    bar.UpdateControls();
    EXPECT_TRUE(Shown(bar, IDC_SCOPE_STORE) && Enabled(bar, IDC_SCOPE_STORE));
}

TEST_F(ScopePanel, StatusLabelsFollowTheTriggerAndAreSetOnlyWhenTheyChange) {
    link.info.scopeOptions = 0;
    MakeScopePanel();
    EXPECT_EQ(Text(bar, IDC_SCOPE_READY_LABEL), u"Ready");
    EXPECT_EQ(Text(bar, IDC_SCOPE_LOGGING_LABEL), u"Logging");
    // With no trigger set and nothing being captured, the Ready lamp is lit and the Logging lamp
    // is dark.
    EXPECT_EQ(bar.GetLampState(CbarScope::kReadyLamp), 1);
    EXPECT_EQ(bar.GetLampState(CbarScope::kLoggingLamp), 0);

    Scope().m_triggerMode = kTriggerAutoRising;
    Scope().m_state = kScopeCapturing;
    bar.UpdateControls();
    EXPECT_EQ(Text(bar, IDC_SCOPE_READY_LABEL), u"Trigger");
    EXPECT_EQ(Text(bar, IDC_SCOPE_LOGGING_LABEL), u"Testing");

    // Capturing merged frames: nothing to wait for, so the Ready lamp goes out.
    Scope().m_triggerMode = kTriggerNone;
    bar.UpdateControls();
    EXPECT_EQ(Text(bar, IDC_SCOPE_READY_LABEL), u"Ready");
    EXPECT_EQ(bar.GetLampState(CbarScope::kReadyLamp), 0);

    // A label the panel set once is not set again while its text stays.
    SpyWnd spy;
    // The spy goes on after the label has its text, so any WM_SETTEXT it counts would be a
    // needless repeat, which makes a label flicker.
    ASSERT_TRUE(spy.SubclassWindow(Item(bar, IDC_SCOPE_READY_LABEL)->m_hWnd));
    bar.UpdateControls();
    bar.UpdateControls();
    EXPECT_EQ(spy.Count(WM_SETTEXT), 0);
    // The spy is gone before the panel's window is, so the label must get its own window procedure
    // back first.
    spy.UnsubclassWindow();
}

// Puts a settable clock in place for as long as the object lives and then restores the previous
// one, even when an assertion ends the test early.
class LampClock {
public:
    LampClock() {
        m_previous = SetMillisecondClock([] { return Now(); });
    }
    ~LampClock() { SetMillisecondClock(m_previous); }
    static DWORD& Now() {
        // Static so that the clock callback needs no captured state. The value survives from one
        // use to the next, so a test has to set its own start.
        static DWORD now = 0;
        return now;
    }

private:
    MillisecondClock m_previous;
};

TEST_F(ScopePanel, TheLoggingLampBlinksNoFasterThanHalfASecondAcrossTheClocksWrap) {
    LampClock clock;
    // 256 ms before the counter wraps to 0, which falls between the second and third steps.
    LampClock::Now() = 0xFFFFFF00u;
    MakeScopePanel();
    Scope().m_state = kScopeCapturing;

    struct Step {
        DWORD advance;
        int lamp;
    };
    // The first blink turns it on at once; later ones wait 500 ms from the last flip, even
    // where the count runs past 0xFFFFFFFF.
    const Step steps[] = {{0, 1}, {100, 1}, {399, 1}, {1, 0}, {499, 0}, {1, 1}, {700, 0}, {200, 0}, {300, 1}};
    for (const Step& s : steps) {
        LampClock::Now() += s.advance;
        bar.UpdateControls();
        EXPECT_EQ(bar.GetLampState(CbarScope::kLoggingLamp), s.lamp) << std::hex << LampClock::Now();
    }
    EXPECT_LT(LampClock::Now(), 0x1000u) << "the steps crossed the wrap";

    // A steady request sets the lamp at once and leaves it.
    Scope().m_state = kScopeReady;
    bar.UpdateControls();
    EXPECT_EQ(bar.GetLampState(CbarScope::kLoggingLamp), 0);
}

TEST_F(ScopePanel, TheGeneratorAndSpectrumBoxesSwitchTheScopeAndTheWavePanel) {
    MakeBothPanels();
    EXPECT_FALSE(wave.IsWindowVisible()) << "hidden while neither is on";
    // Taken after both panels are up, so that only layouts caused by the clicks are counted.
    const int layouts = frame.layouts;

    Click(bar, IDC_SCOPE_WAVE_GENERATOR);
    EXPECT_TRUE(Scope().IsGeneratorOn());
    EXPECT_TRUE(wave.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(frame.layouts, layouts + 1) << "one change, one layout";
    bar.UpdateControls();
    EXPECT_EQ(Item(bar, IDC_SCOPE_WAVE_GENERATOR)->SendMessage(BM_GETCHECK), BST_CHECKED);

    Click(bar, IDC_SCOPE_SPECTRUM);
    EXPECT_TRUE(Scope().m_spectrum.enabled);
    // The spectrum takes a second pane in the scope's graph, which goes again when the box is
    // cleared.
    EXPECT_EQ(Scope().m_graph.m_param.m_paneCount, 2);
    EXPECT_EQ(frame.layouts, layouts + 1) << "the panel stays shown";

    Click(bar, IDC_SCOPE_WAVE_GENERATOR);
    EXPECT_TRUE(wave.GetStyle() & WS_VISIBLE) << "the spectrum keeps it";
    Click(bar, IDC_SCOPE_SPECTRUM);
    EXPECT_EQ(Scope().m_graph.m_param.m_paneCount, 1);
    EXPECT_FALSE(wave.GetStyle() & WS_VISIBLE);
    // Four clicks but two layouts: one when the wave panel appears and one when it goes. The two
    // clicks between them leave it shown and need none.
    EXPECT_EQ(frame.layouts, layouts + 2);
    // At least one redraw for each of the four clicks.
    EXPECT_GE(screen.redraws, 4);
}

} // namespace
