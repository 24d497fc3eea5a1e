// A driver library made from the driver base for the tests: one interface type with four
// inputs on a face that does what the tests' script (command 114) tells it.
#include "drivers/example/CaadFlash.h"
#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdInputArray.h"
#include "drivers/example/CjdxDriver.h"
#include "drivers/example/CjdxGlobal.h"
#include "platform/controls/CDialog.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "tests/drivers/example/ScriptedDriverProbe.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

bool g_refuseInput = false;

// Tells the tests when the library's static objects go, so that they can see whether a
// host let that happen while a thread of its was still inside.
struct StaticsEnd {
    ~StaticsEnd() {
        if (std::getenv(kScriptedStaticsEndVariable))
            std::fprintf(stderr, "%s\n", kScriptedStaticsEndText);
    }
} g_staticsEnd;

// The command to hang in, and how: until the release is set (forever without one), or for
// a number of milliseconds. Set by the script, or from the environment at loading.
struct Hang {
    std::int32_t code = 0;
    std::int32_t milliseconds = 0;
    const std::int32_t* release = nullptr;
};
Hang g_hang = [] {
    Hang hang;
    if (const char* text = std::getenv(kScriptedHangVariable)) {
        char* end = nullptr;
        hang.code = static_cast<std::int32_t>(std::strtol(text, &end, 10));
        if (end && *end == ':')
            hang.milliseconds = static_cast<std::int32_t>(std::strtol(end + 1, nullptr, 10));
    }
    return hang;
}();

// The commands the driver answers with success at every call, from the environment at
// loading: 104 describes its one type at every index, 105 a new port at every index, 118
// gives a full reading at every timed read.
struct Flood {
    bool types = false;
    bool ports = false;
    bool reads = false;
};
const Flood g_flood = [] {
    Flood flood;
    const char* text = std::getenv(kScriptedFloodVariable);
    while (text && *text) {
        char* end = nullptr;
        const long code = std::strtol(text, &end, 10);
        if (end == text)
            break;
        flood.types = flood.types || code == DriverCommand::kDescribeFace;
        flood.ports = flood.ports || code == DriverCommand::kDescribePort;
        flood.reads = flood.reads || code == DriverCommand::kTimedRead;
        text = *end == ',' ? end + 1 : end;
    }
    return flood;
}();

// Called first by every command that can hang. A hang set by the script is used once; one
// from the environment holds for the library's life.
void HangIfAsked(std::int32_t code) {
    if (g_hang.code != code)
        return;
    const Hang hang = g_hang;
    if (hang.release)
        g_hang = Hang();
    // Whoever waits outside learns that the hang has begun.
    if (const char* mark = std::getenv(kScriptedHangMarkVariable))
        if (std::FILE* f = std::fopen(mark, "w"))
            std::fclose(f);
    if (hang.milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(hang.milliseconds));
        return;
    }
    while (!hang.release || __atomic_load_n(hang.release, __ATOMIC_ACQUIRE) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The command in which to call the program's window services, the window to call them on
// and where their answers go. Set by the script; used once.
struct WindowCalls {
    std::int32_t code = 0;
    CWnd* window = nullptr;
    WindowServiceAnswers* answers = nullptr;
};
WindowCalls g_windowCalls;

// What a driver written for one thread does in its own wait loop or dialog: it runs the
// message loop, makes windows, hides, destroys and times the program's window, posts and
// sends it messages, quits, and asks the user.
void CallWindowsIfAsked(std::int32_t code) {
    if (g_windowCalls.code != code || !g_windowCalls.answers)
        return;
    const WindowCalls calls = g_windowCalls;
    g_windowCalls = WindowCalls();
    WindowServiceAnswers& a = *calls.answers;
    CWnd* window = calls.window;

    a.pumped = AfxPumpWaitingMessages();
    int passes = 0;
    a.looped = AfxRunMessageLoop([&passes] { return passes++ > 0; });
    CWnd made;
    a.windowMade = made.CreateEx(0, u"", u"Scripted", WS_POPUP, 0, 0, 40, 30, nullptr, 0, nullptr);
    if (made.m_hWnd)
        made.DestroyWindow();
    CDialog dialog(CaadFlash::kTemplate);
    a.dialog = static_cast<std::int32_t>(dialog.DoModal());
    if (window) {
        a.shown = window->ShowWindow(SW_HIDE);
        a.destroyed = window->DestroyWindow();
        a.timer = window->SetTimer(2, 10) != 0;
        a.killed = window->KillTimer(1);
    }
    const HCURSOR shape = ::GetCursor();
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    a.cursorKept = ::GetCursor() == shape;
    const UINT_PTR threadTimer = ::SetTimer(nullptr, 0, 10, nullptr);
    a.threadTimer = threadTimer != 0;
    if (threadTimer)
        ::KillTimer(nullptr, threadTimer);
    PostQuitMessage(3);
    a.quit = 1;
    if (window) {
        a.posted = window->PostMessage(WM_NULL, 1, 2);
        a.sent = static_cast<std::int32_t>(window->SendMessage(WM_NULL, 3, 4));
    }
    a.box = MessageBoxW(nullptr, kScriptedBoxText, u"", MB_OKCANCEL | MB_ICONQUESTION);
    __atomic_store_n(&a.done, 1, __ATOMIC_RELEASE);
}

class ScriptedInput : public CjdxInput {
public:
    bool ReadSensorRecord(const SensorInfoRecord& record) override {
        if (g_refuseInput && GetIndex() == 2)
            return false;
        return CjdxInput::ReadSensorRecord(record);
    }
    // Every input finds a temperature probe, so that a program using the driver can enter
    // Sensing mode and record (and meet a hang in the recording's reads).
    bool ReadIdentity(SensorCode& code) override {
        code = SensorCode{2, 1, 1};
        return true;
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
        // Apart from the program's example interface (7), so that a program can have both.
        info->interfaceId = kScriptedInterfaceId;
        SetRecordText(info->name, u"Scripted");
        // One port, so that a program can choose the interface.
        info->portKind = 2;
        info->inputCount = 4;
        return true;
    }
    CjdInputArray* GetInputs() override { return &m_inputs; }
    CjdInputArray* GetInputs2() override { return &m_inputs; }

    bool Poll(FaceSessionRecord* run) override {
        HangIfAsked(DriverCommand::kPollLink);
        CallWindowsIfAsked(DriverCommand::kPollLink);
        return CjdFace::Poll(run);
    }
    bool ReadLogged(FaceSessionRecord* run) override {
        HangIfAsked(DriverCommand::kTimedRead);
        CallWindowsIfAsked(DriverCommand::kTimedRead);
        if (!g_flood.reads || !run->readingBuffer)
            return CjdFace::ReadLogged(run);
        for (std::int32_t i = 0; i < run->readingCount; ++i) {
            InputReading& reading = run->readingBuffer[i];
            reading.raw = 2048 + i;
            reading.fraction = 0.5;
            reading.value = 20.0 + i;
        }
        SetDriverResult(DriverResult::kSuccess);
        return true;
    }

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
        case DriverScript::kHang:
            g_hang.code = script->code;
            g_hang.milliseconds = script->milliseconds;
            // A scripted hang ends with its release; without one it would outlive the test.
            g_hang.release = script->release;
            return true;
        case DriverScript::kCallWindows:
            g_windowCalls.code = script->code;
            g_windowCalls.window = static_cast<CWnd*>(script->window);
            g_windowCalls.answers = script->answers;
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
    bool Handshake(DriverHandshakeRecord* record) override {
        HangIfAsked(DriverCommand::kHandshake);
        return CjdxDriver::Handshake(record);
    }
    bool Shutdown() override {
        HangIfAsked(DriverCommand::kShutDown);
        return CjdxDriver::Shutdown();
    }
    bool GetFaceInfo(FaceInfoRecord* info, int type) override {
        if (type != 0 && type != -1 && !g_flood.types)
            return false;
        return m_face.Describe(info);
    }
    bool GetPort(const FaceInfoRecord* info, PortRecord* port, int index) override {
        if (!g_flood.ports || !port || index < 0)
            return CjdxDriver::GetPort(info, port, index);
        InitPortRecord(port);
        const std::string digits = std::to_string(index + 1);
        SetRecordText(port->name, u"Port " + std::u16string(digits.begin(), digits.end()));
        port->kind = 2;
        port->number = index;
        return true;
    }
    bool OpenFace(FaceInfoRecord* info, PortRecord* port) override {
        HangIfAsked(DriverCommand::kOpenFace);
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
