/*
 * Takes numbered commands from the host and turns them into calls on the driver or its open face.
 * The entry point switches in the library's resources, runs the one-time start-up, answers a few
 * commands itself and passes the rest to the dispatcher. The dispatcher lets one command through
 * at a time, looks up the driver and, for face commands, the face, then combines the operation's
 * true or false with the library's last result. Operations therefore report details through that
 * last result, not through their return value.
 */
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

// Clears the guard on every way out of the dispatcher, exceptions included; a guard left set would
// make later commands look busy for good. It is created only after the guard has been won, so a
// refused call cannot release another call's hold.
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

// The argument arrives pointer-sized, so on a 64-bit build the upper half is dropped. A value such
// as a port index or the -1 of GetFaceInfo comes through unchanged.
int AsInt(std::intptr_t v) {
    return static_cast<int>(v);
}

// Commands whose operation reads or fills the record p; without one they fail.
bool NeedsRecord(std::int32_t code) {
    switch (code) {
    case DriverCommand::kHandshake:
    case DriverCommand::kDescribeFace:
    case DriverCommand::kOpenFace:
    case DriverCommand::kPollLink:
    case DriverCommand::kStartLogging:
    case DriverCommand::kTimedStop:
    case DriverCommand::kTimedRead:
    case DriverCommand::kTimedBeginNow:
    case DriverCommand::kLiveStart:
    case DriverCommand::kLiveStop:
    case DriverCommand::kLiveRead:
    case DriverCommand::kSnapshotStart:
    case DriverCommand::kSnapshotStop:
    case DriverCommand::kSnapshotRead:
    case DriverCommand::kTimingStart:
    case DriverCommand::kScopeSettingsInternal:
    case DriverCommand::kTimingRead:
    case DriverCommand::kAutoIdentifyStart:
    case DriverCommand::kAutoIdentifyEnd:
    case DriverCommand::kAutoIdentifyPoll:
    case DriverCommand::kScopeBegin:
    case DriverCommand::kScopeRestart:
    case DriverCommand::kScopeStop:
        return true;
    // Codes not listed pass p on as it came, null included, so the called operation has to cope
    // with that. CjdxDriver::GetPort, for one, tests its info pointer itself.
    default:
        return false;
    }
}

// Commands that stop or start a worker handle the face lock themselves: it must not be held
// while a worker is being stopped, since the worker's last step needs it.
bool TakesOwnLock(std::int32_t code) {
    // The face lock is recursive, so a hold taken by the dispatcher would outlast any inner lock
    // and unlock. CjdWelcome::End would then wait for a thread that is itself waiting for the lock
    // to run WelcomeEnd. A new command that stops a worker belongs in this list.
    switch (code) {
    case DriverCommand::kAutoIdentifyStart:
    case DriverCommand::kAutoIdentifyEnd:
    case DriverCommand::kAutoIdentifyPoll:
    case DriverCommand::kScopeBegin:
    case DriverCommand::kScopeRestart:
    case DriverCommand::kScopeStop:
        return true;
    default:
        return false;
    }
}

// Runs a face command; `known` is cleared for a code that is not one.
bool RunFaceCommand(CjdFace& face, std::int32_t code, void* p, std::intptr_t a, std::intptr_t b,
                    bool& known) {
    // These are only views of the same raw arguments under different types; each case uses the one
    // that fits its command. Nothing is read through them here, so a null or unrelated pointer
    // does no harm until an operation uses it.
    auto* run = As<FaceSessionRecord>(p);
    auto* count = AsAddress<std::int32_t>(a);
    auto* sensors = As<SensorInfoRecord>(p);
    switch (code) {
    case DriverCommand::kCheckTimespan:
        return face.CheckInterval(As<std::int32_t>(p), AsInt(b));
    case DriverCommand::kListTimespans:
        return face.GetIntervalList(As<TimespanBlock>(p), count);
    case DriverCommand::kSensorInformation:
        // The command numbers sensors from one and the face from zero: b = 1 asks for index 0, and
        // b = 0 arrives as -1.
        return face.GetSensorInfoAt(p, count, AsInt(b) - 1);
    case DriverCommand::kReadInputSensors:
        return face.GetInputRecords(sensors, count);
    case DriverCommand::kSendInputSensors:
        return face.SetInputSensors(sensors, AsInt(b));
    case DriverCommand::kSendCalibrations:
        return face.UpdateInputSensors(sensors, AsInt(b));
    case DriverCommand::kRescanInputs:
        return face.IdentifyInputs(sensors, count, 1);
    case DriverCommand::kCompleteSensorInternal:
        return face.IdentifySensor(p);
    case DriverCommand::kPollLink:
        return face.Poll(run);
    case DriverCommand::kStartLogging:
        return face.Start(run);
    case DriverCommand::kTimedStop:
        return face.EndLogging(run);
    case DriverCommand::kTimedRead:
        return face.ReadLogged(run);
    case DriverCommand::kTimedBeginNow:
        return face.Trigger(run);
    case DriverCommand::kLiveStart:
        return face.StartLive(run);
    case DriverCommand::kLiveStop:
        return face.EndLive(run);
    case DriverCommand::kLiveRead:
        return face.ReadLive(run);
    case DriverCommand::kSnapshotStart:
        return face.StartSnapshot(run);
    case DriverCommand::kSnapshotStop:
        return face.EndSnapshot(run);
    case DriverCommand::kSnapshotRead:
        return face.ReadSnapshot(run);
    case DriverCommand::kTimingStart:
        // Here a goes on as a plain value, not as the address of a count.
        return face.StartTimingWith(run, a);
    case DriverCommand::kScopeSettingsInternal:
        return face.SetTiming(run);
    case DriverCommand::kTimingStop:
        return face.StopTiming();
    case DriverCommand::kTimingRead:
        return face.ReadTimerEvents(run);
    case DriverCommand::kOptionsDialog:
        return face.ShowOptions(p);
    case DriverCommand::kRemoteSetup:
        return face.SetupRemote(p);
    case DriverCommand::kReserved132:
        return face.TimerCommand(As<std::int32_t>(p));
    case DriverCommand::kReserved133:
        return face.Reserved49(p);
    case DriverCommand::kIdentifyInput:
        return face.ChooseSensor(p);
    case DriverCommand::kAutoIdentifyStart:
        return face.StartWelcome(As<InputSensorsRecord>(p));
    case DriverCommand::kAutoIdentifyEnd:
        return face.EndWelcome(As<InputSensorsRecord>(p));
    case DriverCommand::kAutoIdentifyPoll:
        return face.PollWelcome(As<InputSensorsRecord>(p));
    case DriverCommand::kScopeBegin:
        return face.StartStream(p);
    case DriverCommand::kScopeRestart:
        return face.RestartStream(p);
    case DriverCommand::kScopeStop:
        return face.StopStream(p);
    case DriverCommand::kScopePrepare:
        return face.PrepareStreamFor(p);
    case DriverCommand::kScopeReady:
        return face.SetScopeReady(p, AsInt(b));
    case DriverCommand::kScopeApply:
        return face.ApplyStream(p);
    case DriverCommand::kSensorsForSensing:
        return face.GetSensorSet0(p, count, AsInt(b));
    case DriverCommand::kSensorsForScope:
        return face.GetSensorSet1(p, count, AsInt(b));
    case DriverCommand::kSensorsForBlocks:
        return face.GetSensorSet2(p, count, AsInt(b));
    case DriverCommand::kInputsForSensing:
        return face.IdentifyInputsFor0(sensors, count, 1);
    case DriverCommand::kInputsForScope:
        return face.IdentifyInputsFor1(sensors, count, 1);
    case DriverCommand::kInputsForBlocks:
        return face.IdentifyInputsFor2(sensors, count, 1);
    case DriverCommand::kCompleteSensor:
        return face.IdentifySensorWith(p, AsInt(b));
    default:
        // Lets the dispatcher tell an unknown code, answered with kNotBound, from an operation
        // that ran and returned false.
        known = false;
        return false;
    }
}

bool IsForced(std::int32_t code) {
    // For these codes a false return is not shown to the host, which gets the bare last result.
    // The early returns of the dispatcher still apply to them, so a missing driver gives kNotBound
    // even for 134.
    return code == 110 || code == 117 || code == 121 || code == 124 || code == 134;
}

} // namespace

std::int32_t DispatchDriverCommand(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    // A second command is turned away at once instead of waiting. This also covers a command
    // issued from inside another on the same thread, where waiting would never end. Codes 115 and
    // 139 get success instead, so the host does not take a busy moment for an error.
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
    case DriverCommand::kHandshake:
    case DriverCommand::kDescribeFace:
    case DriverCommand::kDescribePort:
    case DriverCommand::kOpenFace:
    case DriverCommand::kShutDown:
    case DriverCommand::kCloseFace:
    case DriverCommand::kScanForFaces:
        // Breaking out with ok false still goes through the common ending, so a missing record is
        // reported as a failed operation and not as kNotBound.
        if (NeedsRecord(code) && !p) {
            ok = false;
            break;
        }
        switch (code) {
        case DriverCommand::kHandshake:
            ok = driver->Handshake(As<DriverHandshakeRecord>(p));
            break;
        case DriverCommand::kDescribeFace:
            ok = driver->GetFaceInfo(As<FaceInfoRecord>(p), AsInt(b));
            break;
        case DriverCommand::kDescribePort:
            ok = driver->GetPort(As<FaceInfoRecord>(p), AsAddress<PortRecord>(a), AsInt(b));
            break;
        case DriverCommand::kOpenFace:
            ok = driver->OpenFace(As<FaceInfoRecord>(p), AsAddress<PortRecord>(a));
            break;
        case DriverCommand::kShutDown:
            ok = driver->Shutdown();
            break;
        case DriverCommand::kCloseFace:
            ok = driver->CloseFace();
            break;
        // Only kScanForFaces can get here, since the outer cases admit no other remaining code.
        default:
            ok = driver->Identify(p);
            break;
        }
        break;
    default: {
        CjdFace* face = driver->GetOpenFace();
        if (!face)
            return DriverResult::kNotBound;
        // While the welcome worker is active this command succeeds without reaching the face or
        // taking its lock. The test comes before the record check, so a null p succeeds here too.
        if (code == 115 && face->IsWelcomeActive())
            return DriverResult::kSuccess;
        if (NeedsRecord(code) && !p) {
            ok = false;
            break;
        }
        bool known = true;
        // Commands in the list run unlocked and lock for themselves; the others hold the face lock
        // throughout, which keeps a worker's step from running in the middle of them.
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
    // The failure bit is added to the last result without replacing it: a last result of 5 with a
    // false return gives 0x8005, and with a true return 5. Success can therefore still carry a
    // nonzero code.
    return (ok || IsForced(code)) ? result : (result | DriverResult::kFailure);
}

std::int32_t wjdx_VexloraDriver(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    CjdxGlobal& global = CjdxGlobal::Get();
    // The library's texts and templates answer first for the length of the call, and the
    // caller's module is back whichever way the call ends.
    ResourceModuleScope resources(global.GetResources());
    try {
        // Start does its work on the first call and afterwards returns the remembered outcome. If
        // it throws, the call ends as kException and the next call tries again, because
        // std::call_once does not count a throwing run. A false outcome blocks only the dispatched
        // commands; the cases handled here are still answered.
        const bool started = global.Start();
        global.SetLastResult(0);
        switch (code) {
        case DriverCommand::kPreTranslate:
            // The library runs on the program's message loop and has no messages of its own.
            return 0;
        case DriverCommand::kIdle:
            return global.GetLastResult();
        case DriverCommand::kSetHostCallback:
            // The callback travels in the record argument. A null p removes it, after which
            // CallHost answers kNotBound.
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
