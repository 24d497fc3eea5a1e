#include "core/CxxArchiveMem.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxRuntime.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "tests/engine/acquisition/ScopeTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

namespace {

using Scope = ScopeFixture;

std::vector<std::unique_ptr<ScopeFrameRecord>> Records(std::unique_ptr<ScopeFrameRecord> a,
                                                       std::unique_ptr<ScopeFrameRecord> b = nullptr,
                                                       std::unique_ptr<ScopeFrameRecord> c = nullptr) {
    std::vector<std::unique_ptr<ScopeFrameRecord>> v;
    for (auto* r : {&a, &b, &c})
        if (*r)
            v.push_back(std::move(*r));
    return v;
}

TEST_F(Scope, ANewDocumentHoldsAnIdleScopeWithItsDefaults) {
    EXPECT_EQ(scope.m_state, kScopeIdle);
    EXPECT_EQ(scope.m_duration, 20000);
    const TimespanBlock& t = scope.m_timespan.m_block;
    EXPECT_EQ(t.itemUnit, -1000000);
    EXPECT_EQ(t.items, 1001);
    EXPECT_EQ(t.itemPeriod, 20);
    EXPECT_EQ(scope.m_triggerMode, kTriggerNone);
    EXPECT_EQ(scope.m_triggerLevel, 50.0);
    EXPECT_EQ(scope.m_inputIndex[0], 0);
    EXPECT_EQ(scope.m_inputIndex[1], 1);
    EXPECT_TRUE(scope.TakesMergedFrames());
    EXPECT_FALSE(scope.IsActive());
}

TEST_F(Scope, TheTimespanIsCompletedLocallyWhenTheInterfaceCannot) {
    struct Case {
        std::int32_t duration, maxPoints, items, period;
    } cases[] = {
        {20000, 1001, 1001, 20}, {7, 1001, 8, 1},          {10007, 1001, 2, 10007}, // a prime: one interval
        {20000, 2, 2, 20000},    {30000, 10001, 10001, 3},
    };
    for (const Case& c : cases) {
        CjdTimespan t;
        t.SetByDuration(-1000000, c.duration, c.duration + 1);
        CjeScope::CompleteTimespan(t, c.duration, c.maxPoints);
        EXPECT_EQ(t.m_block.items, c.items) << c.duration;
        EXPECT_EQ(t.m_block.itemPeriod, c.period) << c.duration;
    }

    // An interface without the scope: nothing is sent, the profile's sweep limit applies,
    // and one below 2 is taken as 2.
    link.info.capabilities = 0;
    global.GetProfile()->m_user.m_scopeMaxItems = 0;
    scope.m_duration = 500;
    EXPECT_FALSE(scope.PrepareCapture());
    EXPECT_EQ(link.Count(144), 0);
    EXPECT_EQ(scope.m_timespan.m_block.items, 2);
    EXPECT_EQ(scope.m_timespan.m_block.itemPeriod, 500);
    EXPECT_FALSE(scope.BeginCapture());
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(Scope, TheSetUpRecordCarriesTheTimespanTriggerAndInputs) {
    scope.m_triggerMode = kTriggerRepeatFalling;
    scope.m_triggerInput = 1;
    scope.m_triggerLevel = 2.5;
    scope.m_triggerDelay = 30;
    scope.Restart();
    ASSERT_GE(link.Count(144), 1);
    const ScopeSetupRecord& r = link.last;
    EXPECT_EQ(r.timespan.noLimitItems, 1001); // the points per sweep
    EXPECT_EQ(r.timespan.duration, 20000);
    EXPECT_EQ(r.triggerMode, kTriggerRepeatFalling);
    EXPECT_EQ(r.triggerInput, 1);
    EXPECT_EQ(r.triggerLevel, 2.5);
    EXPECT_EQ(r.triggerDelay, 30);
    EXPECT_EQ(r.inputNumber1, 0);
    EXPECT_EQ(r.inputNumber2, 1);
    EXPECT_EQ(RecordText(r.input1.sensor.name), u"Voltage");
    EXPECT_EQ(link.readyWords, std::vector<std::int32_t>{1});
}

TEST_F(Scope, OpeningReadyChoosesTheInputsInUseAndMovesTheDurationOntoTheSteps) {
    link.inputs[0].SetSelected(false);
    scope.m_duration = 12345;
    scope.Restart();
    EXPECT_EQ(scope.m_state, kScopeReady);
    EXPECT_EQ(scope.m_inputIndex[0], 1);
    EXPECT_EQ(scope.m_inputIndex[1], -1); // input 2 is not in use
    EXPECT_EQ(scope.m_duration, 13000);
    EXPECT_TRUE(scope.m_inputsChosen);
    EXPECT_TRUE(scope.m_durationChecked);
    EXPECT_EQ(scope.m_graph.m_leftAxis.GetVisibleRange(), CaaGraphScaleMinMax(-10, 10));
    EXPECT_EQ(scope.m_graph.m_param.m_plotType, 1);
    EXPECT_EQ(std::count(screen.events.begin(), screen.events.end(), "create"), 1);

    // A view that cannot be made leaves the scope as it was.
    CjeDoc other{seams.services, seams.dialogs};
    auto& idle = static_cast<CjeScope&>(other.GetScope());
    screen.canCreate = false;
    idle.Restart();
    EXPECT_EQ(idle.m_state, kScopeIdle);
}

// A document whose services give no scope screen (a program run without its main window)
// has nowhere to show the scope: starting it says so and leaves it idle, asking the
// interface for nothing.
TEST_F(Scope, WithoutAScreenTheScopeSaysItHasNoWindowAndStaysIdle) {
    seams.services.scopeScreen = nullptr;
    CjeDoc bare{seams.services, seams.dialogs};
    auto& idle = static_cast<CjeScope&>(bare.GetScope());
    link.calls.clear();
    boxes.texts.clear();
    idle.Restart();
    EXPECT_EQ(idle.m_state, kScopeIdle);
    idle.StartFromStopped();
    EXPECT_EQ(idle.m_state, kScopeIdle);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(boxes.texts, std::vector<std::u16string>(2, u"The scope has no window to show its sweeps in."));
    seams.services.scopeScreen = &screen;
}

TEST_F(Scope, WithoutTriggerTheMergedFrameIsShownElseTheNewest) {
    Capture();
    link.Stream(Records(ScopeSweep(0, 10, 10), ScopeSweep(0, 4, 10)));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(scope.m_graph.m_order.m_count, 10);
    EXPECT_EQ(scope.m_graph.m_leftAxis.GetValue(9), 1003.0); // the newest point at the right end
    EXPECT_EQ(scope.m_graph.m_leftAxis.GetValue(0), 1004.0);
    EXPECT_FALSE(Tick()); // nothing new

    // A triggered mode shows the partial newest sweep as it came.
    scope.StopCapture();
    scope.m_triggerMode = kTriggerRepeatRising;
    ASSERT_TRUE(scope.BeginCapture());
    link.Stream(Records(ScopeSweep(0, 10, 10), ScopeSweep(0, 4, 10), ScopeSweep(4, 2, 10)));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(scope.m_graph.m_leftAxis.GetValue(5), 1005.0);
    EXPECT_EQ(scope.m_graph.m_rightAxis.GetValue(5), -5.0);

    // So does an interface that never merges.
    scope.StopCapture();
    scope.m_triggerMode = kTriggerNone;
    link.info.scopeOptions |= CjeScope::kRestrictedTriggerOption;
    EXPECT_TRUE(scope.InterfaceFlag());
    EXPECT_FALSE(scope.TakesMergedFrames());
}

TEST_F(Scope, ASingleShotTakesOneSweepAndTheNextTimerStepStops) {
    scope.m_triggerMode = kTriggerSingleRising;
    Capture();
    EXPECT_EQ(scope.m_state, kScopeCapturing);
    link.Stream(Records(ScopeSweep(0, 6, 12), ScopeSweep(6, 6, 12), ScopeSweep(0, 12, 12)));
    link.Join();
    EXPECT_EQ(link.accepted, (std::vector<bool>{true, true, true}));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(last, 11);
    EXPECT_EQ(scope.m_state, kScopeReady);
    EXPECT_EQ(link.Count(143), 1);
    // The third record came after the shot: the shown sweep is the first one.
    EXPECT_EQ(scope.m_ring.GetHeldCount(), 1);
    EXPECT_EQ(scope.m_graph.m_leftAxis.GetValue(11), 1011.0);
}

TEST_F(Scope, ALostLinkStopsTheCaptureWithOneMessage) {
    Capture();
    link.linkAlive = false;
    EXPECT_FALSE(Tick());
    EXPECT_EQ(scope.m_state, kScopeReady);
    EXPECT_EQ(link.Count(143), 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"The link to the interface has been lost.");
    EXPECT_FALSE(Tick()); // ready: polled, but not reported again
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(Scope, CommandFailuresAreReportedByTheirCode) {
    scope.Restart();
    boxes.texts.clear();

    // Without memory for the ring nothing is sent.
    BlockAllocator previous = SetBlockAllocator({[](std::size_t) -> void* { return nullptr; }, [](void*) {}});
    const bool begun = scope.BeginCapture();
    SetBlockAllocator(previous);
    EXPECT_FALSE(begun);
    EXPECT_EQ(link.Count(141), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"Not enough memory");
    boxes.texts.clear();

    link.result[141] = 0x8000 | 6;
    EXPECT_FALSE(scope.BeginCapture());
    EXPECT_EQ(scope.m_state, kScopeReady);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"Sorry! Could not link to the interface.");

    // Code 36 is the prepare's quiet refusal; the timespan is then completed locally.
    boxes.texts.clear();
    link.result[144] = 0x8000 | 36;
    scope.m_duration = 7;
    EXPECT_FALSE(scope.PrepareCapture());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(scope.m_timespan.m_block.items, 8);

    // A failed restart of the capture leaves the scope ready.
    link.result.clear();
    ASSERT_TRUE(scope.BeginCapture());
    link.result[142] = 0x8000 | 6;
    EXPECT_FALSE(scope.StartCapture());
    EXPECT_EQ(scope.m_state, kScopeReady);
}

TEST_F(Scope, ANewDurationWhileCapturingRestartsWithIt) {
    Capture();
    scope.SetDuration(50000);
    EXPECT_EQ(link.Count(142), 1);
    EXPECT_EQ(scope.m_state, kScopeCapturing);
    EXPECT_EQ(link.last.timespan.duration, 50000);
    EXPECT_FALSE(scope.m_ring.IsPaused());
    EXPECT_EQ(scope.m_graph.m_timeAxis.GetVisibleRange().m_max, scope.m_timespan.m_block.axisMax);

    // While ready the ring keeps its pause.
    scope.StopCapture();
    scope.SetDuration(20000);
    EXPECT_TRUE(scope.m_ring.IsPaused());
    EXPECT_EQ(scope.m_state, kScopeReady);
}

TEST_F(Scope, StoreDataTurnsTheShownSweepIntoRecordedChannels) {
    doc.GetSys()->HasItemAndTime();
    CjeChannelAnalog* a = AnalogFor(0, u"Voltage");
    CjeChannelAnalog* b = AnalogFor(1, u"Current");

    // Nothing shown and no generator wave wanted: nothing happens.
    scope.StoreData();
    EXPECT_EQ(doc.GetItemCount(), 0);
    EXPECT_EQ(scope.m_storedCount, 0);

    struct Owner : CjeDocOwner {
        void UpdateAllViews(const CjeHintNote&) override {}
        void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
        bool SaveCopyAs() override { return false; }
        bool SaveAs() override { return false; }
        bool SaveSelectionAs() override { return false; }
        std::vector<CjeHint> hints;
    } owner;
    doc.SetOwner(&owner);
    Capture();
    link.Stream(Records(ScopeSweep(0, 1001, 1001)));
    ASSERT_TRUE(Tick());
    scope.StoreData();
    doc.SetOwner(nullptr);
    // The document takes the sweep's timespan, whose axis already fits the new data.
    EXPECT_EQ(std::find(owner.hints.begin(), owner.hints.end(), CjeHint::ScalesChanged), owner.hints.end());
    EXPECT_NE(std::find(owner.hints.begin(), owner.hints.end(), CjeHint::TimespanChanged), owner.hints.end());
    EXPECT_EQ(doc.GetItemCount(), 1001);
    EXPECT_EQ(scope.m_storedCount, 1);
    EXPECT_EQ(a->GetName().substr(0, 7), u"Voltage");
    EXPECT_EQ(b->GetName().substr(0, 7), u"Current");
    EXPECT_EQ(a->GetValue(1000), 2000.0);
    EXPECT_EQ(b->GetValue(3), -3.0);
    EXPECT_EQ(a->GetItemCount(), 1001);
    auto* time = dynamic_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetTimespan().m_block.itemPeriod, 20);
    EXPECT_EQ(time->GetTimespan().m_block.items, 1001);
    EXPECT_TRUE(doc.IsModified());

    // The same sweep is stored once.
    scope.StoreData();
    EXPECT_EQ(scope.m_storedCount, 1);

    // A second sweep of the same timespan keeps the first one as copies beside it (made as
    // the program's variables once they can be made new).
    struct Variables {
        CjeSOBCreator previous;
        Variables() {
            CjeRegisterSOBKind(
                CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &previous);
        }
        ~Variables() { CjeRegisterSOBKind(CjeSOBKind::Variable, previous); }
    } variables;
    auto next = ScopeSweep(0, 1001, 1001);
    next->values0[0] = 7;
    link.Stream([&] {
        std::vector<std::unique_ptr<ScopeFrameRecord>> v;
        v.push_back(std::move(next));
        return v;
    }());
    ASSERT_TRUE(Tick());
    scope.StoreData();
    EXPECT_EQ(scope.m_storedCount, 2);
    EXPECT_EQ(a->GetValue(0), 7.0);
    ASSERT_EQ(doc.GetSys()->GetVariables().Count(), 2);
    auto* copy = static_cast<CjeChannel*>(doc.GetSys()->GetVariables().GetAt(0));
    EXPECT_EQ(copy->GetValue(0), 1000.0);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Scope, StoringIntoADocumentWithOtherDataAsksFirst) {
    doc.GetSys()->HasItemAndTime();
    AnalogFor(0, u"Voltage");
    doc.SetItemCount(5);
    doc.m_hasData = true;
    Capture();
    link.Stream(Records(ScopeSweep(0, 1001, 1001)));
    ASSERT_TRUE(Tick());

    // The scope screen cannot come back after the question: the scope closes.
    screen.canCreate = false;
    scope.StoreData();
    EXPECT_EQ(scope.m_storedCount, 0);
    EXPECT_EQ(scope.m_state, kScopeIdle);
    EXPECT_EQ(doc.GetItemCount(), 5);
}

TEST_F(Scope, ADocumentSavedWhileCapturingOpensIdle) {
    scope.m_triggerMode = kTriggerAutoFalling;
    scope.m_triggerLevel = 1.25;
    Capture();
    scope.m_inputName[1] = u"Amps";
    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, &doc);
    scope.Serialize(out);
    const std::size_t size = out.GetSize();

    link.Join();
    CjeDoc other{seams.services, seams.dialogs};
    auto& back = static_cast<CjeScope&>(other.GetScope());
    CxxArchiveMem in;
    in.m_storing = true;
    in.RawWrite(out.GetData(), 1, size);
    in.m_storing = false;
    in.Seek(0);
    ArchiveRegisterObject(in, &other);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.m_state, kScopeCapturing); // as stored, until the post-load step
    back.AfterSerialize(in);
    EXPECT_EQ(back.m_state, kScopeIdle);
    EXPECT_EQ(back.m_triggerMode, kTriggerAutoFalling);
    EXPECT_EQ(back.m_triggerLevel, 1.25);
    EXPECT_EQ(back.m_inputName[1], u"Amps");
    EXPECT_EQ(back.m_duration, scope.m_duration);
}

TEST_F(Scope, InputChangesAndHints) {
    scope.Restart();
    link.calls.clear();

    // Hint 124 from another change makes the scope choose its inputs again (at once while
    // ready, at the next opening while idle); the one its own input change causes is ignored.
    scope.OnUpdate({CjeHint::ZoomReset});
    EXPECT_TRUE(scope.m_inputsChosen);
    CjeDoc idleDoc{seams.services, seams.dialogs};
    auto& idle = static_cast<CjeScope&>(idleDoc.GetScope());
    idle.m_inputsChosen = true;
    link.onMark = [&] { idleDoc.UpdateAllViews(nullptr, CjeHint::ZoomReset, nullptr); };
    idle.SetInput(1, 2);
    EXPECT_TRUE(idle.m_inputsChosen);
    EXPECT_EQ(idle.m_inputIndex[1], 2);
    idleDoc.UpdateAllViews(nullptr, CjeHint::ZoomReset, nullptr);
    EXPECT_FALSE(idle.m_inputsChosen);
    link.onMark = nullptr;

    // A new input for the right axis.
    scope.SetInput(1, 2);
    EXPECT_EQ(link.marked, (std::pair<int, int>(0, 2)));
    EXPECT_EQ(scope.m_inputIndex[1], 2);
    EXPECT_EQ(scope.m_input[1].GetSensorName(), u"Light");
    EXPECT_EQ(scope.m_inputName[1].substr(0, 5), u"Light");
    EXPECT_FALSE(scope.m_busy);

    // Refused while the face is busy.
    link.busy = true;
    scope.SetInput(1, 1);
    EXPECT_EQ(scope.m_inputIndex[1], 2);
    link.busy = false;

    // Declined loss of data: nothing changes.
    link.allowDataLoss = false;
    scope.SetInput(0, 2);
    EXPECT_EQ(scope.m_inputIndex[0], 0);

    // A document with data leaves the scope screen for the question; when the screen cannot
    // come back the scope shuts down and sends nothing more.
    link.allowDataLoss = true;
    doc.m_hasData = true;
    screen.canCreate = false;
    link.calls.clear();
    scope.SetInput(0, 1);
    EXPECT_EQ(scope.m_state, kScopeIdle);
    EXPECT_EQ(scope.m_inputIndex[0], 0);
    EXPECT_EQ(link.Count(144), 0);
    EXPECT_EQ(screen.events.back(), "layout");

    // The mode changing resets the scope.
    screen.canCreate = true;
    scope.Restart();
    ASSERT_EQ(scope.m_state, kScopeReady);
    scope.OnUpdate({CjeHint::ModeChanging});
    EXPECT_EQ(scope.m_state, kScopeIdle);
}

TEST_F(Scope, TheStartCommandChecksTheInputsAgainstTheDocumentsChannels) {
    scope.Restart();
    link.calls.clear();
    // No channels for the inputs: the input dialog is asked, and Cancel starts nothing.
    scope.RestartCapture();
    EXPECT_EQ(link.Count(-2), 1);
    EXPECT_EQ(link.Count(141), 0);
    EXPECT_EQ(scope.m_state, kScopeReady);

    // With matching channels the capture begins.
    AnalogFor(0, u"Voltage");
    AnalogFor(1, u"Current");
    scope.RestartCapture();
    EXPECT_EQ(scope.m_state, kScopeCapturing);
    EXPECT_EQ(link.Count(-2), 1);

    // Stop, then start from stopped.
    scope.Stop();
    EXPECT_EQ(scope.m_state, kScopeStopped);
    EXPECT_EQ(link.readyWords.back(), 0);
    doc.Start();
    EXPECT_EQ(scope.m_state, kScopeCapturing);
    doc.Stop();
    EXPECT_EQ(scope.m_state, kScopeIdle);
}

} // namespace

namespace {

TEST_F(Scope, TheGeneratorTravelsWithEveryCommandAndStoresItsWave) {
    CjeScopeSGFunction f = scope.m_generator.GetFunction();
    f.on = true;
    f.kind = CjeScopeSGFunction::kSquare;
    f.frequency = 100;
    f.periodMs = 10;
    f.amplitude = 2;
    f.offset = 0.5;
    f.volume = 80;
    f.sound = true;
    scope.m_generator.SetFunction(f);

    scope.Restart();
    const ScopeSetupRecord& r = link.last;
    EXPECT_EQ(r.generatorOn, 1);
    EXPECT_EQ(r.generatorKind, CjeScopeSGFunction::kSquare);
    EXPECT_EQ(r.frequency, 100.0);
    EXPECT_EQ(r.periodMs, 10.0);
    EXPECT_EQ(r.amplitude, 2.0);
    EXPECT_EQ(r.offset, 0.5);
    EXPECT_EQ(r.waveMax, 1.0);
    EXPECT_EQ(r.waveMin, -1.0);
    EXPECT_EQ(r.volume, 80);
    EXPECT_EQ(r.soundOn, 1);

    // The generator's axis draws the wave at the shown sweep's times.
    ASSERT_TRUE(scope.BeginCapture());
    link.Stream([] {
        std::vector<std::unique_ptr<ScopeFrameRecord>> v;
        v.push_back(ScopeSweep(0, 1001, 1001, 100));
        return v;
    }());
    ASSERT_TRUE(Tick());
    const CjeScopeScaleS& signal = scope.m_graph.m_signalAxis;
    EXPECT_TRUE(signal.IsAvailable());
    for (int k : {1, 30, 77})
        EXPECT_EQ(signal.GetValue(k), f.Evaluate(k * 100e-6)) << k;
    scope.StopCapture();
    scope.m_ring.ClearTaken();

    // With no sweep shown, Store data writes the wave as a channel of its own, once.
    doc.GetSys()->HasItemAndTime();
    struct Variables {
        CjeSOBCreator previous;
        Variables() {
            CjeRegisterSOBKind(
                CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &previous);
        }
        ~Variables() { CjeRegisterSOBKind(CjeSOBKind::Variable, previous); }
    } variables;
    ASSERT_TRUE(scope.m_generator.wavePending);
    scope.StoreData();
    EXPECT_FALSE(scope.m_generator.wavePending);
    EXPECT_EQ(scope.m_storedCount, 1);
    ASSERT_EQ(doc.GetSys()->GetVariables().Count(), 1);
    auto* wave = static_cast<CjeChannel*>(doc.GetSys()->GetVariables().GetAt(0));
    EXPECT_EQ(wave->GetName().substr(0, 4), u"Data");
    const int items = doc.GetItemCount();
    EXPECT_EQ(items, scope.m_timespan.m_block.items);
    CjeChannel* time = doc.GetSys()->GetTimeChannel();
    for (int i : {0, 3, items - 1}) {
        const double seconds = ScaleByRatio(time->GetValue(i), scope.m_timespan.m_block.axisUnit, 1);
        EXPECT_EQ(wave->GetValue(i), f.Evaluate(seconds)) << i;
    }
    scope.StoreData();
    EXPECT_EQ(scope.m_storedCount, 1);
}

TEST_F(Scope, TheGeneratorAndSpectrumAreStoredWithTheScope) {
    CjeScopeSGFunction f = scope.m_generator.GetFunction();
    f.on = true;
    f.kind = CjeScopeSGFunction::kTriangle;
    f.amplitude = 3;
    scope.m_generator.SetFunction(f);
    scope.m_spectrum.enabled = true;
    scope.m_spectrum.SetResolution(14);
    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, &doc);
    scope.Serialize(out);

    CjeDoc other{seams.services, seams.dialogs};
    auto& back = static_cast<CjeScope&>(other.GetScope());
    CxxArchiveMem in;
    in.m_storing = true;
    in.RawWrite(out.GetData(), 1, out.GetSize());
    in.m_storing = false;
    in.Seek(0);
    ArchiveRegisterObject(in, &other);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_TRUE(back.m_generator.Function().Equals(f));
    EXPECT_TRUE(back.m_wave.current.Equals(f)); // the sound is rebuilt from what was read
    EXPECT_TRUE(back.m_spectrum.enabled);
    EXPECT_EQ(back.m_spectrum.resolution, 14);
    back.m_spectrum.enabled = false;
}

} // namespace

namespace {

// A scope as the two older layouts stored it: version 1 without the generator and the
// input labels, version 2 without the spectrum.
std::vector<std::uint8_t> OlderScope(CjeScope& scope, CjeDoc& doc, int version) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    ArchiveRegisterObject(ar, &doc);
    const char name[] = "CjeScope";
    const std::uint16_t header[2] = {static_cast<std::uint16_t>(version), sizeof name - 1};
    ar.RawWrite(header, 2, 2);
    ar.RawWrite(name, 1, sizeof name - 1);
    scope.CjeDocRoot::Serialize(ar);
    scope.m_graph.Serialize(ar);
    scope.m_timespan.Serialize(ar);
    scope.m_input[0].Serialize(ar);
    scope.m_input[1].Serialize(ar);
    if (version >= 2)
        scope.m_generator.Serialize(ar);
    ar.Exchange(scope.m_inputsChosen, scope.m_durationChecked);
    ar.Exchange(scope.m_duration, scope.m_triggerMode, scope.m_triggerInput, scope.m_triggerLevel,
                scope.m_triggerDelay);
    for (int i = 0; i < 2; ++i) {
        ar.Exchange(scope.m_inputIndex[i]);
        if (version >= 2)
            ar.Exchange(scope.m_inputSymbol[i], scope.m_inputName[i], scope.m_inputColour[i]);
    }
    ar.Exchange(scope.m_state);
    return std::vector<std::uint8_t>(ar.GetData(), ar.GetData() + ar.GetSize());
}

TEST_F(Scope, OlderStoredScopesReadWithTheirDefaults) {
    scope.Restart();
    CjeScopeSGFunction f = scope.m_generator.GetFunction();
    f.on = true;
    f.kind = CjeScopeSGFunction::kSawtooth;
    scope.m_generator.SetFunction(f);
    scope.m_inputName[0] = u"Stored name";
    scope.m_duration = 30000;

    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> bytes = OlderScope(scope, doc, version);
        CjeDoc other{seams.services, seams.dialogs};
        auto& back = static_cast<CjeScope&>(other.GetScope());
        back.m_spectrum.resolution = 9;
        CxxArchiveMem in;
        in.m_storing = true;
        in.RawWrite(bytes.data(), 1, bytes.size());
        in.m_storing = false;
        in.Seek(0);
        ArchiveRegisterObject(in, &other);
        back.Serialize(in);
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(back.m_duration, 30000);
        EXPECT_EQ(back.m_spectrum.resolution, 9); // no spectrum before version 3
        if (version == 1) {
            // No generator stored: it stays off; the labels come from the inputs' sensors.
            EXPECT_FALSE(back.m_generator.Function().on);
            EXPECT_EQ(back.m_inputName[0].substr(0, 7), u"Voltage");
        } else {
            EXPECT_TRUE(back.m_generator.Function().Equals(f));
            EXPECT_EQ(back.m_inputName[0], u"Stored name");
        }
    }
}

} // namespace
