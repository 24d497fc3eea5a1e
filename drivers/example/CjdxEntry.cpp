#include "drivers/example/CjdxEntry.h"

#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdxDriver.h"
#include "drivers/example/CjdxGlobal.h"
#include "platform/system/Resources.h"

#include <atomic>
#include <exception>
#include <mutex>

namespace {

// Commands come from the host's user-interface thread and from its identification worker,
// so the guard is a test-and-set, not a plain byte.
std::atomic_flag g_dispatching = ATOMIC_FLAG_INIT;

struct GuardRelease {
    ~GuardRelease() { g_dispatching.clear(); }
};

template <class T>
T* As(void* p) {
    return static_cast<T*>(p);
}

template <class T>
T* AsAddress(std::intptr_t a) {
    return reinterpret_cast<T*>(a);
}

int AsInt(std::intptr_t v) {
    return static_cast<int>(v);
}

// Commands whose operation reads or fills the record p; without one they fail.
bool NeedsRecord(std::int32_t code) {
    switch (code) {
    case 103:
    case 104:
    case 106:
    case 115:
    case 116:
    case 117:
    case 118:
    case 119:
    case 120:
    case 121:
    case 122:
    case 123:
    case 124:
    case 125:
    case 126:
    case 127:
    case 129:
    case 137:
    case 138:
    case 139:
    case 141:
    case 142:
    case 143:
        return true;
    default:
        return false;
    }
}

// Commands that stop or start a worker handle the face lock themselves: it must not be held
// while a worker is being stopped, since the worker's last step needs it.
bool TakesOwnLock(std::int32_t code) {
    switch (code) {
    case 137:
    case 138:
    case 139:
    case 141:
    case 142:
    case 143:
        return true;
    default:
        return false;
    }
}

// Runs a face command; `known` is cleared for a code that is not one.
bool RunFaceCommand(CjdFace& face, std::int32_t code, void* p, std::intptr_t a, std::intptr_t b,
                    bool& known) {
    auto* run = As<FaceSessionRecord>(p);
    auto* count = AsAddress<std::int32_t>(a);
    auto* sensors = As<SensorInfoRecord>(p);
    switch (code) {
    case 107:
        return face.CheckInterval(As<std::int32_t>(p), AsInt(b));
    case 108:
        return face.GetIntervalList(As<TimespanBlock>(p), count);
    case 109:
        return face.GetSensorInfoAt(p, count, AsInt(b) - 1);
    case 110:
        return face.GetInputRecords(sensors, count);
    case 111:
        return face.SetInputSensors(sensors, AsInt(b));
    case 112:
        return face.UpdateInputSensors(sensors, AsInt(b));
    case 113:
        return face.IdentifyInputs(sensors, count, 1);
    case 114:
        return face.IdentifySensor(p);
    case 115:
        return face.Poll(run);
    case 116:
        return face.Start(run);
    case 117:
        return face.EndLogging(run);
    case 118:
        return face.ReadLogged(run);
    case 119:
        return face.Trigger(run);
    case 120:
        return face.StartLive(run);
    case 121:
        return face.EndLive(run);
    case 122:
        return face.ReadLive(run);
    case 123:
        return face.StartSnapshot(run);
    case 124:
        return face.EndSnapshot(run);
    case 125:
        return face.ReadSnapshot(run);
    case 126:
        return face.StartTimingWith(run, a);
    case 127:
        return face.SetTiming(run);
    case 128:
        return face.StopTiming();
    case 129:
        return face.ReadTimerEvents(run);
    case 130:
        return face.ShowOptions(p);
    case 131:
        return face.SetupRemote(p);
    case 132:
        return face.TimerCommand(As<std::int32_t>(p));
    case 133:
        return face.Reserved49(p);
    case 136:
        return face.ChooseSensor(p);
    case 137:
        return face.StartWelcome(As<InputSensorsRecord>(p));
    case 138:
        return face.EndWelcome(As<InputSensorsRecord>(p));
    case 139:
        return face.PollWelcome(As<InputSensorsRecord>(p));
    case 141:
        return face.StartStream(p);
    case 142:
        return face.RestartStream(p);
    case 143:
        return face.StopStream(p);
    case 144:
        return face.PrepareStreamFor(p);
    case 145:
        return face.SetScopeReady(p, AsInt(b));
    case 146:
        return face.ApplyStream(p);
    case 147:
        return face.GetSensorSet0(p, count, AsInt(b));
    case 148:
        return face.GetSensorSet1(p, count, AsInt(b));
    case 149:
        return face.GetSensorSet2(p, count, AsInt(b));
    case 150:
        return face.IdentifyInputsFor0(sensors, count, 1);
    case 151:
        return face.IdentifyInputsFor1(sensors, count, 1);
    case 152:
        return face.IdentifyInputsFor2(sensors, count, 1);
    case 153:
        return face.IdentifySensorWith(p, AsInt(b));
    default:
        known = false;
        return false;
    }
}

bool IsForced(std::int32_t code) {
    return code == 110 || code == 117 || code == 121 || code == 124 || code == 134;
}

} // namespace

std::int32_t DispatchDriverCommand(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    if (g_dispatching.test_and_set())
        return (code == 115 || code == 139) ? DriverResult::kSuccess : DriverResult::kNotBound;
    GuardRelease release;
    CjdxGlobal& global = CjdxGlobal::Get();
    global.SetLastResult(0);
    CjdxDriver* driver = global.GetDriver();
    if (!driver)
        return DriverResult::kNotBound;

    bool ok = false;
    switch (code) {
    case 103:
    case 104:
    case 105:
    case 106:
    case 134:
    case 135:
    case 140:
        if (NeedsRecord(code) && !p) {
            ok = false;
            break;
        }
        switch (code) {
        case 103:
            ok = driver->Handshake(As<DriverHandshakeRecord>(p));
            break;
        case 104:
            ok = driver->GetFaceInfo(As<FaceInfoRecord>(p), AsInt(b));
            break;
        case 105:
            ok = driver->GetPort(As<FaceInfoRecord>(p), AsAddress<PortRecord>(a), AsInt(b));
            break;
        case 106:
            ok = driver->OpenFace(As<FaceInfoRecord>(p), AsAddress<PortRecord>(a));
            break;
        case 134:
            ok = driver->Shutdown();
            break;
        case 135:
            ok = driver->CloseFace();
            break;
        default:
            ok = driver->Identify(p);
            break;
        }
        break;
    default: {
        CjdFace* face = driver->GetOpenFace();
        if (!face)
            return DriverResult::kNotBound;
        if (code == 115 && face->IsWelcomeActive())
            return DriverResult::kSuccess;
        if (NeedsRecord(code) && !p) {
            ok = false;
            break;
        }
        bool known = true;
        if (TakesOwnLock(code)) {
            ok = RunFaceCommand(*face, code, p, a, b, known);
        } else {
            std::lock_guard<std::recursive_mutex> lock(face->Lock());
            ok = RunFaceCommand(*face, code, p, a, b, known);
        }
        if (!known)
            return DriverResult::kNotBound;
        break;
    }
    }
    const std::int32_t result = global.GetLastResult();
    return (ok || IsForced(code)) ? result : (result | DriverResult::kFailure);
}

std::int32_t wjdx_VexloraDriver(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    CjdxGlobal& global = CjdxGlobal::Get();
    // The library's texts and templates answer first for the length of the call, and the
    // caller's module is back whichever way the call ends.
    ResourceModuleScope resources(global.GetResources());
    try {
        const bool started = global.Start();
        global.SetLastResult(0);
        switch (code) {
        case DriverCommand::kPreTranslate:
            // The library runs on the program's message loop and has no messages of its own.
            return 0;
        case DriverCommand::kIdle:
            return global.GetLastResult();
        case DriverCommand::kSetHostCallback:
            global.SetHostCallback(reinterpret_cast<DriverEntryFunction>(p));
            return 0;
        default:
            if (!started)
                return DriverResult::kNotBound;
            return DispatchDriverCommand(code, p, a, b);
        }
    } catch (...) {
        // Framework and standard exceptions alike end here; nothing leaves the library.
        return DriverResult::kException;
    }
}
