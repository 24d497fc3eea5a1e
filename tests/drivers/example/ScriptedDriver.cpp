// A driver library made from the driver base for the tests: one interface type with four
// inputs on a face that does what the tests' script (command 114) tells it.
#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdInputArray.h"
#include "drivers/example/CjdxDriver.h"
#include "drivers/example/CjdxGlobal.h"
#include "tests/drivers/example/ScriptedDriverProbe.h"

#include <array>
#include <stdexcept>

namespace {

bool g_refuseInput = false;

class ScriptedInput : public CjdxInput {
public:
    bool ReadSensorRecord(const SensorInfoRecord& record) override {
        if (g_refuseInput && GetIndex() == 2)
            return false;
        return CjdxInput::ReadSensorRecord(record);
    }
    CjdxInput* Clone() const override { return new ScriptedInput(*this); }
};

class ScriptedInputs : public CjdInputArray {
public:
    int Count() const override { return 4; }
    CjdxInput* InputAt(int index) override {
        return index >= 0 && index < 4 ? &m_inputs[static_cast<std::size_t>(index)] : nullptr;
    }

private:
    std::array<ScriptedInput, 4> m_inputs;
};

class ScriptedFace : public CjdFace {
public:
    bool Describe(FaceInfoRecord* info) override {
        InitFaceInfoRecord(info);
        info->inputCount = 4;
        return true;
    }
    CjdInputArray* GetInputs() override { return &m_inputs; }
    CjdInputArray* GetInputs2() override { return &m_inputs; }

    bool IdentifySensor(void* p) override {
        auto* script = static_cast<DriverScript*>(p);
        if (!script)
            return false;
        switch (script->action) {
        case DriverScript::kCallHost:
            script->hostAnswer = CjdxGlobal::Get().CallHost(9, 0, 0, 0);
            return true;
        case DriverScript::kThrow:
            throw std::runtime_error("scripted failure");
        case DriverScript::kFail:
            SetDriverResult(script->code);
            return false;
        case DriverScript::kSucceedCode:
            SetDriverResult(script->code);
            return true;
        case DriverScript::kRefuseInput:
            g_refuseInput = script->code != 0;
            return true;
        default:
            return true;
        }
    }

private:
    ScriptedInputs m_inputs;
};

class ScriptedDriver : public CjdxDriver {
public:
    bool GetFaceInfo(FaceInfoRecord* info, int type) override {
        if (type != 0 && type != -1)
            return false;
        return m_face.Describe(info);
    }
    bool OpenFace(FaceInfoRecord* info, PortRecord* port) override {
        SetOpenFace(&m_face);
        m_face.ResetInputs();
        if (port)
            m_face.SelectPort(port);
        return m_face.Describe(info);
    }

private:
    ScriptedFace m_face;
};

ScriptedDriver g_driver;

} // namespace
