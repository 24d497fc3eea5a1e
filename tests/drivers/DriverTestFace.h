// A face for the tests of the driver base: four inputs whose readings, identities and link
// the test sets, a clock the test moves, and message boxes that answer as the test says.
#pragma once

#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdInputArray.h"
#include "drivers/example/CjdSampling.h"
#include "drivers/example/CjdxGlobal.h"
#include "platform/system/Clock.h"
#include "platform/windows/MessageBox.h"
#include "tests/core/MessageBoxRecorder.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

// The millisecond clock, moved by hand.
struct ManualClock {
    static inline DWORD now = 1000;
    ManualClock() {
        m_previous = SetMillisecondClock([] { return now; });
    }
    ~ManualClock() { SetMillisecondClock(m_previous); }
    MillisecondClock m_previous;
};

class TestInput : public CjdxInput {
public:
    bool ReadSample(std::int32_t& raw) override {
        ++reads;
        raw = nextRaw;
        return readOk;
    }
    bool ReadIdentity(SensorCode& code) override {
        ++identityReads;
        code = identity;
        return identityOk;
    }
    CjdxInput* Clone() const override { return new TestInput(*this); }

    std::int32_t nextRaw = 100;
    bool readOk = true;
    SensorCode identity{5, 0, 0};
    bool identityOk = true;
    int reads = 0;
    int identityReads = 0;
};

class TestInputs : public CjdInputArray {
public:
    int Count() const override { return 4; }
    CjdxInput* InputAt(int index) override {
        return index >= 0 && index < 4 ? &inputs[static_cast<std::size_t>(index)] : nullptr;
    }
    std::array<TestInput, 4> inputs;
};

class TestFace : public CjdFace {
public:
    TestFace() { m_inputs.Reset(); }
    bool Describe(FaceInfoRecord* info) override {
        InitFaceInfoRecord(info);
        info->inputCount = 4;
        return true;
    }
    CjdInputArray* GetInputs() override { return &m_inputs; }
    CjdInputArray* GetInputs2() override { return &m_inputs; }
    bool OpenLink() override {
        ++linkOpens;
        batteryStatus = battery;
        return linkOk.load();
    }
    // A run samples every input into the ring on the engine's clock, as a face that reads
    // its inputs does; a failing read suspends sampling.
    bool BeginSampling(int period, int unit, bool) override {
        if (!AllocateSampleRing(4, 1001))
            return false;
        s_sampling = this;
        GetSampleEngine().sampleCallback = &SampleDue;
        StartClock(period, unit);
        return true;
    }
    bool EndSampling() override {
        StopClock();
        return true;
    }
    static bool SampleDue() {
        const int n = ClampToFreeSlots(DueSampleCount());
        for (int k = 0; k < n; ++k) {
            for (int i = 0; i < 4; ++i) {
                std::int32_t raw = -1;
                if (!s_sampling->Input(i).ReadSample(raw))
                    return SuspendSampling();
                SetCurrentRaw(i, raw);
            }
            TickSample();
        }
        return true;
    }
    bool SetOutput(int level) override {
        outputs.push_back(level);
        return true;
    }
    TestInput& Input(int i) { return m_inputs.inputs[static_cast<std::size_t>(i)]; }

    static inline TestFace* s_sampling = nullptr;
    int battery = 3;
    std::atomic<bool> linkOk{true};
    std::atomic<int> linkOpens{0};
    std::vector<int> outputs;
    TestInputs m_inputs;
};

// Answers every message box with one button and keeps the texts.
using AnsweringBoxes = MessageBoxRecorder;
