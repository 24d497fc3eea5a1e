// An interface box scripted by the test: the face loads the relay driver, and every command
// the relay receives is answered here. Timed reads hand out queued readings, one row of
// input values per read; live and snapshot reads give the current row.
#pragma once

#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdRecords.h"
#include "platform/system/SharedLibrary.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class FakeInterface : public CjeFaceApp, public CjeFaceDialogs {
public:
    using Row = std::vector<double>;

    explicit FakeInterface(int inputCount = 2) : inputs(static_cast<std::size_t>(inputCount)) {
        for (int i = 0; i < inputCount; ++i) {
            inputs[static_cast<std::size_t>(i)].name = i == 0 ? u"Light" : u"Sound";
            inputs[static_cast<std::size_t>(i)].keyword = i == 0 ? u"LIGHT" : u"SOUND";
        }
        EXPECT_TRUE(m_library.Open(UPEX_RELAY_DRIVER)) << m_library.LastError();
        m_setHandler = reinterpret_cast<void (*)(DriverEntryFunction)>(m_library.Symbol("RelaySetHandler"));
        s_current = this;
        if (m_setHandler)
            m_setHandler(&Dispatch);
        layer.SetApp(this, this);
        face.m_spec.m_driverFile = CxxFileSpec(CxxTString().AssignNarrow(UPEX_RELAY_DRIVER));
    }
    ~FakeInterface() override {
        face.Disconnect();
        if (m_setHandler)
            m_setHandler(nullptr);
        s_current = nullptr;
    }

    bool Connect() { return face.Connect(); }
    int Count(std::int32_t code) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), code));
    }

    // --- the application and its dialogs ---
    bool ConfirmDataLossInAllDocs() override { return true; }
    void NotifyAllDocsInterface() override {}
    void NotifyAllDocsInputs() override {
        if (onInputsChanged)
            onInputsChanged();
    }
    void NotifyAllDocsCalibration() override {}
    bool RunFace(InterfaceChoiceRequest&) override { return false; }
    bool RunInputs(InputSensorsRequest& request) override {
        ++inputDialogs;
        if (editInputs && request.inputs)
            editInputs(*request.inputs);
        return inputsAnswer;
    }
    bool RunCalibration(CalibrationRequest&) override { return false; }

    struct Input {
        std::u16string name;
        std::u16string keyword;
        bool selected = true;
    };
    std::vector<Input> inputs;
    // Readings waiting for timed reads; an empty queue answers "nothing new".
    std::deque<Row> queued;
    // Set, every timed read answers with a reading (each input reads 7), however often it
    // is asked: a driver that does not read its interface.
    bool flood = false;
    // What live and snapshot reads give.
    Row current{0, 0};
    // The answer per command when set.
    std::map<std::int32_t, std::int32_t> results;
    // The commands at which the driver throws instead of answering.
    std::set<std::int32_t> throwsAt;
    // The reading count a start answers; negative: one per input.
    std::int32_t readingCount = -1;
    // Clock time each read of a reading costs.
    DWORD readCostMs = 0;
    std::vector<std::int32_t> calls;
    // Clock times of the live and snapshot reads.
    std::vector<DWORD> readTimes;
    int inputDialogs = 0;
    bool inputsAnswer = false;
    std::function<void(CjeInputs&)> editInputs;
    std::function<void()> onInputsChanged;
    RemoteRegimeRecord remote{};
    LoggingRegimeRecord startedRegime{};

    CjeInterface layer;
    CjeFace& face = layer.m_face;

private:
    static std::int32_t Dispatch(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
        return s_current ? s_current->Answer(code, p, a, b) : 0x8001;
    }

    void Fill(FaceSessionRecord& run, const Row& row) {
        if (!run.readingBuffer)
            return;
        for (std::int32_t i = 0; i < run.readingCount && static_cast<std::size_t>(i) < row.size(); ++i) {
            run.readingBuffer[i].value = row[static_cast<std::size_t>(i)];
            run.readingBuffer[i].raw = static_cast<std::int32_t>(row[static_cast<std::size_t>(i)]);
        }
    }

    std::int32_t Answer(std::int32_t code, void* p, std::intptr_t a, std::intptr_t) {
        calls.push_back(code);
        // Out through the relay library's frames, as a driver that lets its failure out.
        if (throwsAt.count(code))
            throw std::runtime_error("the interface box failed");
        if (auto it = results.find(code); it != results.end() && it->second != 0)
            return it->second;
        auto* run = static_cast<FaceSessionRecord*>(p);
        switch (code) {
        case DriverCommand::kHandshake:
            static_cast<DriverHandshakeRecord*>(p)->status = 0;
            return 0;
        case DriverCommand::kReadInputSensors: {
            auto* count = reinterpret_cast<std::int32_t*>(a);
            if (!p) {
                *count = static_cast<std::int32_t>(inputs.size());
                return 0;
            }
            auto* records = static_cast<SensorInfoRecord*>(p);
            for (std::int32_t i = 0; i < *count && static_cast<std::size_t>(i) < inputs.size(); ++i) {
                const Input& input = inputs[static_cast<std::size_t>(i)];
                SetRecordText(records[i].sensor.name, input.name);
                SetRecordText(records[i].sensor.classKeyword, input.keyword);
                SetRecordText(records[i].sensor.unit, std::u16string(u"%"));
                records[i].sensor.code1 = 10 + i;
                records[i].input.number = i;
                records[i].input.selected = input.selected ? 1 : 0;
            }
            return 0;
        }
        case DriverCommand::kStartLogging:
        case DriverCommand::kLiveStart:
        case DriverCommand::kSnapshotStart:
            startedRegime = run->regime;
            run->readingCount = readingCount >= 0 ? readingCount : static_cast<std::int32_t>(inputs.size());
            return 0;
        case DriverCommand::kTimedRead:
            if (flood) {
                Fill(*run, Row(inputs.size(), 7));
                return 0;
            }
            if (queued.empty())
                return 1;
            HandClock::now += readCostMs;
            Fill(*run, queued.front());
            queued.pop_front();
            return 0;
        case DriverCommand::kLiveRead:
        case DriverCommand::kSnapshotRead:
            readTimes.push_back(HandClock::now);
            Fill(*run, current);
            return 0;
        case DriverCommand::kRemoteSetup:
            remote = *static_cast<RemoteRegimeRecord*>(p);
            return 0;
        default:
            return 0;
        }
    }

    static inline FakeInterface* s_current = nullptr;
    SharedLibrary m_library;
    void (*m_setHandler)(DriverEntryFunction) = nullptr;
};
