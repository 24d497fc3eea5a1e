// A document with the real scope part, a fake interface that streams sweeps from its own
// thread, a recording scope screen and a recording message-box hook.
#pragma once

#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeScopeLink.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/windows/MessageBox.h"
#include "tests/core/MessageBoxRecorder.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A sweep of `count` points starting at `first` of a sweep of `length`, 20 µs apart, with
// input 0 at 1000 + index and input 1 at -index.
inline std::unique_ptr<ScopeFrameRecord> ScopeSweep(int first, int count, int length, int step = 20) {
    auto r = std::make_unique<ScopeFrameRecord>();
    std::memset(r.get(), 0, sizeof *r);
    InitScopeFrame(r.get());
    r->timeStep = step;
    r->inputCount = 2;
    r->firstIndex = first;
    r->count = count;
    r->sweepLength = length;
    for (int i = 0; i < count; ++i) {
        r->values0[i] = 1000 + first + i;
        r->values1[i] = -(first + i);
        r->times[i] = (first + i) * step;
    }
    return r;
}

// The interface as the scope sees it. Commands answer `result[code]` (0 by default) and set
// the globals' last result like the face does; sweeps go to the sink from the fake's own
// streaming thread.
class FakeScopeLink : public CjeScopeLink {
public:
    FakeScopeLink() {
        std::memset(&info, 0, sizeof info);
        InitFaceInfoRecord(&info);
        info.capabilities = CjeScope::kScopeCapability;
        info.scopeOptions = CjeScope::kSecondInputOption;
        info.scopeMinDuration = 100;
        info.scopeMaxDuration = 10000000;
        info.scopeDurationStep = 0;
        for (int n = 0; n < 3; ++n) {
            CjeInput input;
            input.SetNumber(n);
            input.SetSelected(n < 2);
            input.m_sensor.SetName(n == 0 ? u"Voltage" : n == 1 ? u"Current" : u"Light");
            input.m_sensor.SetOption2(1);
            SensorBlock block{};
            input.GetSensorBlock(block);
            block.rangeMin = -10;
            block.rangeMax = 10;
            input.SetSensorBlock(block);
            inputs.push_back(input);
        }
    }
    ~FakeScopeLink() override { Join(); }

    const FaceInfoRecord* GetFaceInfo() override { return connected ? &info : nullptr; }
    CjeInputs* GetInputs() override { return &inputs; }
    bool IsBusy() override { return busy; }
    bool ScopePrepare(ScopeSetupRecord& r) override { return Command(144, r); }
    bool ScopeSetReady(ScopeSetupRecord& r, std::int32_t ready) override {
        readyWords.push_back(ready);
        return Command(145, r);
    }
    bool ExchangeRecord(ScopeSetupRecord& r, ScopeFrameSink* s) override {
        sink = s;
        if (!Command(141, r))
            return false;
        busy = true;
        return true;
    }
    bool ScopeRestart(ScopeSetupRecord& r) override { return Command(142, r); }
    bool ScopeStop() override {
        busy = false;
        Join();
        sink = nullptr;
        calls.push_back(143);
        return Finish(143);
    }
    bool ScopeApply(ScopeSetupRecord& r) override { return Command(146, r); }
    bool PollLink() override {
        calls.push_back(115);
        return linkAlive;
    }
    bool ConfirmDataLossInAllDocs() override {
        calls.push_back(-1);
        return allowDataLoss;
    }
    bool MarkScopeInputs(int first, int second) override {
        marked = {first, second};
        if (onMark)
            onMark();
        return true;
    }
    bool SetScopeInputSensors(const CjeInputs&, int first, int second) override {
        marked = {first, second};
        return true;
    }
    bool RunInputsDialog(InputSensorsRequest&) override {
        calls.push_back(-2);
        return dialogAnswer;
    }

    // Sends the sweeps from the streaming thread; the test joins before it looks.
    void Stream(std::vector<std::unique_ptr<ScopeFrameRecord>> records) {
        Join();
        m_streaming = std::thread([this, records = std::move(records)] {
            for (const auto& r : records)
                accepted.push_back(sink && sink->OnFrame(*r));
        });
    }
    void Join() {
        if (m_streaming.joinable())
            m_streaming.join();
    }
    int Count(int code) const { return static_cast<int>(std::count(calls.begin(), calls.end(), code)); }

    FaceInfoRecord info;
    CjeInputs inputs;
    bool connected = true;
    bool busy = false;
    bool linkAlive = true;
    bool allowDataLoss = true;
    bool dialogAnswer = false;
    std::map<int, std::int32_t> result;
    std::vector<int> calls;
    std::vector<std::int32_t> readyWords;
    std::vector<bool> accepted;
    std::pair<int, int> marked{-9, -9};
    // What the application does when the face's inputs change: every document hears of it.
    std::function<void()> onMark;
    ScopeSetupRecord last{};
    ScopeFrameSink* sink = nullptr;
    // What the interface answers in the timespan of a prepared or started sweep.
    TimespanBlock* answer = nullptr;

private:
    bool Command(int code, ScopeSetupRecord& r) {
        calls.push_back(code);
        last = r;
        if (answer && Succeeds(code))
            r.timespan = *answer;
        return Finish(code);
    }
    bool Succeeds(int code) { return result[code] == 0; }
    bool Finish(int code) {
        const std::int32_t answerCode = result[code];
        if (CjdGlobal* global = CjdGlobal::Get())
            global->SetLastResult(answerCode);
        return answerCode == 0;
    }
    std::thread m_streaming;
};

class RecordingScopeScreen : public CjeScopeScreen {
public:
    bool CreateScopeView(CjeDoc*) override {
        events.push_back("create");
        return canCreate;
    }
    void CloseScopeView(CjeDoc*) override { events.push_back("close"); }
    void RecalcLayout() override { events.push_back("layout"); }
    void RedrawScopeView(CjeDoc*, bool whole) override { events.push_back(whole ? "redraw" : "spectrum"); }
    void ClearSensorCombos() override { events.push_back("combos"); }
    CWnd* GetMainFrame() override { return nullptr; }
    bool canCreate = true;
    std::vector<std::string> events;
};

using ScopeBoxes = MessageBoxRecorder;

inline CjeDocPartCreators ScopeCreators() {
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    InstallAcquisitionParts(creators);
    return creators;
}

class ScopeFixture : public testing::Test {
protected:
    ScopeFixture() {
        seams.services.scopeLink = &link;
        seams.services.scopeScreen = &screen;
    }
    ~ScopeFixture() override { link.Join(); }
    // An analog channel bound to the input, as the sensing logger makes them.
    CjeChannelAnalog* AnalogFor(int input, const char16_t* name) {
        auto* channel = static_cast<CjeChannelAnalog*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        CjeInputInfo info;
        info.number = input;
        info.selected = true;
        info.sensorName = name;
        channel->SetFromInput(input, info);
        return channel;
    }
    // Ready, then capturing, without the input check of the Start command.
    void Capture() {
        scope.Restart();
        ASSERT_EQ(scope.m_state, kScopeReady);
        ASSERT_TRUE(scope.BeginCapture());
        link.calls.clear();
    }
    bool Tick() {
        link.Join();
        return scope.OnTimer(first, last);
    }

    CjeEngineGlobal global;
    ScopeBoxes boxes;
    FakeScopeLink link;
    RecordingScopeScreen screen;
    DocDouble seams{ScopeCreators()};
    CjeDoc doc{seams.services, seams.dialogs};
    CjeScope& scope = static_cast<CjeScope&>(doc.GetScope());
    std::int32_t first = -1;
    std::int32_t last = -1;
};
