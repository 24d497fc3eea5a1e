// The test drivers, reached by path, a recording message-box hook, and doubles of the
// application and the dialogs that the face asks.
#pragma once

#include "core/CxxFileSpec.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "platform/system/SharedLibrary.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/core/MessageBoxRecorder.h"
#include "tests/engine/driver/fixture/FakeDriverState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline std::string FakeDriverPath(const std::string& name) {
    return std::string(UPEX_FAKE_DRIVERS) + "/" + name + ".so";
}

inline CxxFileSpec FakeDriverFile(const std::string& name) {
    return CxxFileSpec(CxxTString().AssignNarrow(FakeDriverPath(name)));
}

// Holds a test driver open for the test, so that its state outlives the program's own
// loading and unloading, and starts that state afresh.
class FakeDriver {
public:
    explicit FakeDriver(const std::string& name) : FakeDriver(name, FakeDriverPath(name)) {}
    // A copy of its own in the folder given: a library that the program gave up stays given
    // up for the rest of the process, so a test that hangs a driver loads one nobody else does.
    FakeDriver(const std::string& name, const TempDir& folder)
        : FakeDriver(name, CopiedTo(FakeDriverPath(name), folder.file(name + ".so"))) {}
    FakeDriver(const std::string&, const std::string& path) : m_path(path) {
        EXPECT_TRUE(m_library.Open(m_path)) << m_library.LastError();
        auto stateOf = reinterpret_cast<FakeDriverStateFunction>(m_library.Symbol("FakeDriverStateOf"));
        EXPECT_NE(stateOf, nullptr);
        m_state = stateOf ? stateOf() : nullptr;
        if (m_state) {
            m_initial = *m_state;
            m_state->callCount = 0;
        }
    }
    ~FakeDriver() {
        if (m_state)
            *m_state = m_initial;
    }
    FakeDriverState& operator*() { return *m_state; }
    FakeDriverState* operator->() { return m_state; }
    CxxFileSpec File() const { return CxxFileSpec(CxxTString().AssignNarrow(m_path)); }
    std::int32_t DeliverFrame() {
        auto deliver = reinterpret_cast<FakeDeliverFrameFunction>(m_library.Symbol("FakeDeliverFrame"));
        return deliver ? deliver() : -1;
    }
    // How many times the driver received that code.
    int Count(std::int32_t code) const {
        return static_cast<int>(std::count(m_state->calls, m_state->calls + m_state->callCount, code));
    }
    std::vector<std::int32_t> Calls() const { return {m_state->calls, m_state->calls + m_state->callCount}; }
    void ForgetCalls() { m_state->callCount = 0; }

private:
    static std::string CopiedTo(const std::string& from, const std::string& to) {
        std::filesystem::copy_file(from, to);
        return to;
    }

    std::string m_path;
    SharedLibrary m_library;
    FakeDriverState* m_state = nullptr;
    FakeDriverState m_initial{};
};

// The engine globals of the interface layer's tests: the layer's own link poll, driver list
// and profile entries; the timing catalogue and formula texts of the libraries above it
// have nothing to build here.
class DriverLayerParts : public CjeInterfaceParts {
public:
    bool BuildTimingCatalogue() override { return true; }
    void ReleaseTimingCatalogue() override {}
    bool LoadFormulaTexts() override { return true; }
    CjdDriverCallWaiter& DriverCallWaiter() override { return m_wait; }

private:
    CjdPlainDriverWait m_wait;
};
class DriverLayerGlobal : private DriverLayerParts, public CjeGlobal {
public:
    DriverLayerGlobal() : CjeGlobal(static_cast<DriverLayerParts&>(*this)) {}
};

// Every box the engine shows, answered with OK.
using BoxRecorder = MessageBoxRecorder;

// The application and the dialogs: what they were asked, and the answers the test sets.
class FaceHostDouble : public CjeFaceApp, public CjeFaceDialogs {
public:
    bool ConfirmDataLossInAllDocs() override {
        events.push_back("confirm");
        return confirm;
    }
    void NotifyAllDocsInterface() override { events.push_back("interface"); }
    void NotifyAllDocsInputs() override {
        events.push_back("inputs");
        if (onInputs)
            onInputs();
    }
    void NotifyAllDocsCalibration() override { events.push_back("calibration"); }
    bool RunFace(InterfaceChoiceRequest& request) override {
        events.push_back("face dialog");
        faceRequests.push_back(request);
        if (!faceAnswer)
            return false;
        if (chosen)
            *request.spec = *chosen;
        request.accepted = 1;
        return true;
    }
    bool RunInputs(InputSensorsRequest& request) override {
        events.push_back("inputs dialog");
        if (editInputs && request.inputs)
            editInputs(*request.inputs);
        return inputsAnswer;
    }
    bool RunCalibration(CalibrationRequest& request) override {
        events.push_back("calibration dialog");
        if (editCalibration && request.face)
            editCalibration(request.face->m_inputs);
        return calibrationAnswer;
    }

    std::vector<std::string> events;
    std::vector<InterfaceChoiceRequest> faceRequests;
    bool confirm = true;
    bool faceAnswer = false;
    const CjeFaceSpec* chosen = nullptr;
    bool inputsAnswer = false;
    bool calibrationAnswer = false;
    std::function<void(CjeInputs&)> editInputs;
    // The calibration dialog's OK writes into the face's own inputs.
    std::function<void(CjeInputs&)> editCalibration;
    std::function<void()> onInputs;
};

// A face connected through the test driver "Face", with the application and dialogs doubled.
class FaceFixture : public testing::Test {
protected:
    FaceFixture() {
        layer.SetApp(&host, &host);
        face.m_spec.m_driverFile = fake.File();
        SetRecordText(face.m_spec.m_port.name, std::u16string(u"P0"));
    }
    void ConnectFresh() {
        EXPECT_TRUE(face.Connect());
        fake.ForgetCalls();
        boxes.texts.clear();
    }

    DriverLayerGlobal global;
    BoxRecorder boxes;
    FakeDriver fake{"Face"};
    CjeInterface layer;
    CjeFace& face = layer.m_face;
    FaceHostDouble host;
};
