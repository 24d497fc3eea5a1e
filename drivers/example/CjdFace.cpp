/*
 * Runs the face commands as fixed sequences around virtual steps, whose defaults do nothing or
 * refuse, so a concrete face replaces just the steps its hardware needs. A run connects, begins
 * sampling, starts the controller and then sets the state, which decides what Poll does; ending it
 * goes back through Disconnect to kClosed. Readings pass from the input array into the host's run
 * record and on to the controller, whose level changes leave through SetControlOutput. The
 * identification and stream workers share the state, the link and the face lock with these
 * commands, so they have to be stopped while that lock is free.
 */
#include "drivers/example/CjdFace.h"

#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxTextFile.h"
#include "drivers/example/CjdInputArray.h"
#include "drivers/example/CjdLink.h"
#include "drivers/example/CjdSampling.h"
#include "drivers/example/CjdxGlobal.h"

#include <cstring>
#include <stdexcept>

CjdFace::CjdFace() : welcome(this), scope(this) {
    batteryStatus = 0;
    state = kClosed;
    controlOutput = 0;
}

// The derived part of the object is already gone when this body runs, so a worker still going
// would reach the base versions of the virtual steps. A face that overrides those steps has to
// call StopWorkers in its own destructor.
CjdFace::~CjdFace() {
    StopWorkers();
}

void CjdFace::StopWorkers() {
    if (welcome.HasThread())
        welcome.End(nullptr);
    if (scope.HasThread())
        scope.Stop();
}

void CjdFace::ApplyController(bool changed) {
    if (!changed)
        return;
    // Result() in the controller stays true while this mark stands, so it is cleared before
    // sending to keep one change from being sent twice.
    controller.changed = false;
    // The outcome of the send is dropped here: a failed output leaves kLinkLost as the driver
    // result, but the run operation that called goes on.
    SetControlOutput(controller.outputLevel);
}

// --- regime and inputs ------------------------------------------------------------------------

bool CjdFace::LoadRegime(FaceSessionRecord* run) {
    run->readingCount = GetInputCount();
    run->streaming = 0;
    // Init returns the switchOn setting, not success, which is why StartLogging and
    // StartReadingNow ignore what LoadRegime returns.
    const bool result = controller.Init(run->regime.control);
    timespan.m_block = run->regime.timespan;
    // Kept in the face because Start and Trigger decide by this block, and Trigger comes in a
    // later command than the one that loaded it.
    start.m_block = run->regime.start;
    return result;
}

bool CjdFace::ResetInputs() {
    CjdInputArray* inputs = GetInputs();
    return inputs ? inputs->Reset() : false;
}

// GetInputs may return null. Such a face counts as having no inputs, and the operations on its
// inputs return false.
int CjdFace::GetInputCount() {
    CjdInputArray* inputs = GetInputs();
    return inputs ? inputs->Count() : 0;
}

int CjdFace::GetInputCount2() {
    CjdInputArray* inputs = GetInputs2();
    return inputs ? inputs->Count() : 0;
}

// Follows GetInputCount2, so overriding that one changes both counts.
int CjdFace::GetInputCount3() {
    return GetInputCount2();
}

bool CjdFace::GetSensorInfo(void*, std::int32_t*) {
    return false;
}

bool CjdFace::GetSensorInfoAt(void* buffer, std::int32_t* count, int) {
    return GetSensorInfo(buffer, count);
}

// The three set queries pass through GetSensorInfoAt to GetSensorInfo, where the index is dropped.
// Overriding GetSensorInfo serves them all; a face whose answer depends on the index has to
// override GetSensorInfoAt.
bool CjdFace::GetSensorSet0(void* buffer, std::int32_t* count, int index) {
    return GetSensorInfoAt(buffer, count, index);
}

bool CjdFace::GetSensorSet1(void* buffer, std::int32_t* count, int index) {
    return GetSensorInfoAt(buffer, count, index);
}

bool CjdFace::GetSensorSet2(void* buffer, std::int32_t* count, int index) {
    return GetSensorInfoAt(buffer, count, index);
}

bool CjdFace::IdentifySensor(void*) {
    return false;
}

bool CjdFace::IdentifySensorWith(void* sensor, int) {
    return IdentifySensor(sensor);
}

bool CjdFace::GetInputRecords(SensorInfoRecord* buffer, std::int32_t* count) {
    CjdInputArray* inputs = GetInputs();
    return inputs && inputs->GetInputRecords(buffer, count);
}

bool CjdFace::SetInputSensors(const SensorInfoRecord* records, int count) {
    CjdInputArray* inputs = GetInputs();
    return inputs && inputs->ApplySensorRecords(records, count);
}

bool CjdFace::UpdateInputSensors(const SensorInfoRecord* records, int count) {
    CjdInputArray* inputs = GetInputs();
    return inputs && inputs->UpdateSensorRecords(records, count);
}

bool CjdFace::IdentifyInputs(SensorInfoRecord* buffer, std::int32_t* count, int) {
    CjdInputArray* inputs = GetInputs();
    if (!inputs)
        return false;
    // A null buffer with a count is a size query and is answered without opening the link.
    if (!buffer && count)
        return inputs->IdentifyInto(nullptr, count);
    // The link is opened for this call alone. Disconnect also puts the state back to kClosed, so a
    // run in progress does not survive a full identification.
    if (!Connect())
        return false;
    bool result = false;
    try {
        CjdxWaitCursor wait;
        result = inputs->IdentifyInto(buffer, count);
    } catch (...) {
        // Closes the link before the exception travels on, so a throw leaves the face closed just
        // as a normal return does.
        Disconnect();
        throw;
    }
    Disconnect();
    return result;
}

bool CjdFace::IdentifyInputsFor0(SensorInfoRecord* buffer, std::int32_t* count, int flag) {
    return IdentifyInputs(buffer, count, flag);
}

bool CjdFace::IdentifyInputsFor1(SensorInfoRecord* buffer, std::int32_t* count, int flag) {
    return IdentifyInputs(buffer, count, flag);
}

bool CjdFace::IdentifyInputsFor2(SensorInfoRecord* buffer, std::int32_t* count, int flag) {
    return IdentifyInputs(buffer, count, flag);
}

// --- runs -------------------------------------------------------------------------------------

bool CjdFace::Poll(FaceSessionRecord* run) {
    // States not listed here, kWaitingStart and kClosed among them, do nothing and report success.
    // A new state that samples needs its own case, or its samples are not pumped.
    switch (state.load()) {
    case kLogging:
    case kStarted:
    case kSnapshot:
    case kLive:
        PumpSampling(this);
        ApplyController(controller.Poll());
        run->streaming = WaitingSampleCount();
        return true;
    case kTiming:
        return TimingPoll(run);
    case kStream:
        return PollStream(run);
    default:
        return true;
    }
}

bool CjdFace::StartLogging(FaceSessionRecord* run) {
    // Must come before BeginRun, which starts the controller with the settings loaded here.
    LoadRegime(run);
    if (!BeginRun(run->regime.timespan.itemPeriod, run->regime.timespan.itemUnit,
                  run->regime.control.enabled != 0))
        return false;
    run->streaming = WaitingSampleCount();
    // Set only once sampling has begun. When BeginRun fails it has already disconnected, and the
    // state stays kClosed.
    state = kLogging;
    return true;
}

bool CjdFace::Start(FaceSessionRecord* run) {
    if (!StartLogging(run))
        return false;
    CjdxWaitCursor wait;
    if (start.m_block.enabled != 0) {
        // Sampling already runs at this point. A delayed start pauses it and waits in
        // kWaitingStart, where Poll does nothing; any other start condition keeps sampling in
        // kStarted; with no start condition the state remains kLogging.
        if (CjdStart::IsDelayed(start.m_block)) {
            PauseSampling();
            state = kWaitingStart;
        } else {
            state = kStarted;
        }
    }
    return true;
}

bool CjdFace::EndLogging(FaceSessionRecord* run) {
    return Finish(run);
}

bool CjdFace::ReadLogged(FaceSessionRecord* run) {
    // This field carries the output level, not the run state. It is filled before the new reading
    // is evaluated, so a switch caused by this reading shows in the next record.
    run->state = controlOutput;
    CjdInputArray* inputs = GetInputs();
    if (!inputs || !run->readingBuffer)
        return false;
    // The array is given no size, so the host's buffer must have room for one reading per input.
    const bool result = inputs->ReadLogged(run->readingBuffer);
    if (result)
        ApplyController(controller.Feed(run->readingBuffer, inputs->Count()));
    // Updated after a failed read too, so the host still learns how many samples wait.
    run->streaming = WaitingSampleCount();
    return result;
}

bool CjdFace::Trigger(FaceSessionRecord* run) {
    if (start.m_block.enabled == 0)
        return false;
    // After a delayed start the run is begun afresh. Connect is then entered in kWaitingStart, not
    // kClosed, so the battery prompt is not shown again. Otherwise sampling has gone on since
    // Start and only the state moves on.
    if (CjdStart::IsDelayed(start.m_block)) {
        if (!StartLogging(run))
            return false;
    } else {
        state = kLogging;
    }
    return true;
}

// Live values and snapshots sample every 10 ms, whatever the regime's period, so that a
// reading is never older than that.
bool CjdFace::StartReadingNow(FaceSessionRecord* run, int runState) {
    LoadRegime(run);
    if (!BeginRun(10, -100, run->regime.control.enabled != 0))
        return false;
    run->streaming = WaitingSampleCount();
    state = runState;
    return true;
}

bool CjdFace::StartLive(FaceSessionRecord* run) {
    return StartReadingNow(run, kLive);
}

bool CjdFace::EndLive(FaceSessionRecord* run) {
    return Finish(run);
}

bool CjdFace::ReadLive(FaceSessionRecord* run) {
    run->state = controlOutput;
    if (!run->readingBuffer)
        return false;
    // Reads the inputs directly instead of taking a waiting sample, so the record's streaming
    // count is left as it was.
    const bool result = ReadInputsNow(run->readingBuffer);
    if (result)
        ApplyController(controller.Feed(run->readingBuffer, GetInputCount()));
    return result;
}

bool CjdFace::StartSnapshot(FaceSessionRecord* run) {
    return StartReadingNow(run, kSnapshot);
}

bool CjdFace::EndSnapshot(FaceSessionRecord* run) {
    return Finish(run);
}

bool CjdFace::ReadSnapshot(FaceSessionRecord* run) {
    run->state = controlOutput;
    if (!run->readingBuffer)
        return false;
    ResumeSampling();
    // One failed read is answered by closing and reopening the link and reading once more; only a
    // second failure is reported as kLinkLost.
    if (!ReadInputsNow(run->readingBuffer)) {
        Disconnect();
        if (!Connect())
            return false;
        // Disconnect has set kClosed, and without this Poll would stop serving the snapshot run.
        state = kSnapshot;
        if (!ReadInputsNow(run->readingBuffer)) {
            SetDriverResult(DriverError::kLinkLost);
            return false;
        }
    }
    RestartKeepAlive();
    ApplyController(controller.Feed(run->readingBuffer, GetInputCount()));
    return true;
}

bool CjdFace::BeginRun(int period, int unit, bool control) {
    if (!Connect())
        return false;
    CjdxWaitCursor wait;
    if (!BeginSampling(period, unit, control)) {
        Disconnect();
        return false;
    }
    // The controller starts last because it may switch the output at once, and that level goes out
    // over the link just opened.
    ApplyController(controller.Start());
    return true;
}

bool CjdFace::Finish(FaceSessionRecord*) {
    CjdxWaitCursor wait;
    // The controller stops first, while the link is still open, so that a final level change can
    // be sent before Disconnect.
    ApplyController(controller.Stop());
    EndSampling();
    Disconnect();
    return true;
}

bool CjdFace::SetControlOutput(int level) {
    // Stored before sending, so run records show the level asked for even when the output could
    // not be set.
    controlOutput = level;
    if (!SetOutput(level)) {
        SetDriverResult(DriverError::kLinkLost);
        return false;
    }
    return true;
}

// This and the next three defaults succeed without doing anything, so a face with no such hardware
// still runs through the whole sequence.
bool CjdFace::PauseSampling() {
    return true;
}

bool CjdFace::EndSampling() {
    return true;
}

bool CjdFace::SetOutput(int) {
    return true;
}

bool CjdFace::BeginSampling(int, int, bool) {
    return true;
}

// --- link, intervals, connection ------------------------------------------------------------

bool CjdFace::CheckLink() {
    FaceInfoRecord info;
    InitFaceInfoRecord(&info);
    Describe(&info);
    // Only the two lowest bits count: a portKind of 4 gives 0 and needs no open link, while 5
    // gives 1 and does.
    const bool wantsLink = (info.portKind & 3) != 0;
    return !wantsLink || IsLinkOpen();
}

bool CjdFace::CheckInterval(const std::int32_t* interval, int mode) {
    // Only mode 1 has a lower limit; other modes, or a missing interval, are accepted.
    if (mode != 1 || !interval)
        return true;
    const std::int32_t unit = interval[0];
    const std::int32_t period = interval[1];
    // Shorter than one hundredth of a second is refused when logging to the host.
    return CompareScaled(period, unit, 1, -100) >= 0;
}

bool CjdFace::GetIntervalList(TimespanBlock* buffer, std::int32_t* count) {
    if (!count)
        return false;
    const CjdxGlobal& global = CjdxGlobal::Get();
    CxxFileSpec file(global.ResolveDataFile(global.GetText(24118)));
    CjdTimespanList list;
    CxxTStringStream stream;
    // The file is read on each call, so a count from a size query holds only while the file stays
    // unchanged.
    const bool read = ReadTextFileUtf8(stream, file) && list.ReadText(stream);
    if (!read) {
        // For a size query an unreadable list is simply empty; the error is reported only when
        // entries are asked for.
        if (!buffer) {
            *count = 0;
            return true;
        }
        SetDriverResult(DriverError::kTimespanListUnreadable);
        return false;
    }
    if (!buffer) {
        *count = static_cast<std::int32_t>(list.size());
        return true;
    }
    // The count is what the caller wants, and fewer than all is allowed. With 12 entries in the
    // list, 5 copies the first five, while 13 or -1 throws.
    if (*count < 0 || static_cast<std::size_t>(*count) > list.size())
        throw std::out_of_range("more timespans asked for than the list holds");
    for (std::int32_t i = 0; i < *count; ++i)
        buffer[i] = list[static_cast<std::size_t>(i)].m_block;
    return true;
}

bool CjdFace::SelectPort(const PortRecord* record) {
    if (!record)
        return false;
    // Only stores the port; a link that is already open is not reopened.
    port.m_record = *record;
    return true;
}

bool CjdFace::ApplyOptions() {
    return true;
}

bool CjdFace::ShowOptions(void*) {
    return ApplyOptions();
}

bool CjdFace::ChooseSensor(void*) {
    return false;
}

bool CjdFace::Connect() {
    // Taken once before the loop, so retries keep the same answer even if OpenLink changes the
    // state. Connect sets no open state itself; the callers that start a run do that.
    const bool fresh = state.load() == kClosed;
    int attempt = 0;
    int answer = 0;
    for (;;) {
        if (!OpenLinkWaiting()) {
            answer = AskRetry(attempt++);
            if (answer == 0)
                continue;
            break;
        }
        // On a fresh connection a battery status of 0 or 1 shows text 24110 and 2 shows 24109; -1
        // or 3 shows nothing and returns at once.
        if (!fresh || batteryStatus < 0 || batteryStatus > 2)
            return true;
        CjdxGlobal::Get().ShowPrompt(batteryStatus < 2 ? 24110 : 24109, batteryLevel);
        // Success here returns without looking at the battery again. The prompt comes back only if
        // this attempt fails and the user chooses to retry.
        if (OpenLinkWaiting())
            return true;
        answer = AskRetry(attempt++);
        if (answer != 0)
            break;
    }
    Disconnect();
    // Set after Disconnect, so that closing the link cannot replace the reason the user's answer
    // gave.
    SetDriverResult(answer);
    return false;
}

bool CjdFace::Disconnect() {
    CjdxWaitCursor wait;
    batteryLevel = -1.0f;
    batteryStatus = 0;
    state = kClosed;
    // Called last, when the state is already kClosed. Connect also comes here after a failed
    // opening, so an override of ReleaseLink has to cope with a link that is not open.
    ReleaseLink();
    return true;
}

bool CjdFace::CloseHook() {
    return true;
}

void CjdFace::ReleaseLink() {}

bool CjdFace::OpenLink() {
    return true;
}

bool CjdFace::OpenLinkWaiting() {
    // Lives only for this attempt, so the wait cursor is gone before Connect shows a message.
    CjdxWaitCursor wait;
    return OpenLink();
}

// Returns 0 to try again; any other value ends Connect and becomes the driver result.
int CjdFace::AskRetry(int) {
    const CxxTString text = CjdxGlobal::Get().GetText(24113);
    return CxxGlobal::ShowMessageBox(text, MB_ICONQUESTION | MB_OKCANCEL) == IDOK ? 0
                                                                                  : DriverError::kCancelled;
}

// --- light-gate timing ------------------------------------------------------------------------

bool CjdFace::StartTiming(FaceSessionRecord* run) {
    if (!Connect())
        return false;
    CjdxWaitCursor wait;
    if (TimingBegin(run)) {
        state = kTiming;
        return true;
    }
    Disconnect();
    SetDriverResult(DriverError::kLinkLost);
    return false;
}

bool CjdFace::StartTimingWith(FaceSessionRecord* run, std::intptr_t) {
    return StartTiming(run);
}

bool CjdFace::SetTiming(FaceSessionRecord* run) {
    CjdxWaitCursor wait;
    if (!TimingApply(run)) {
        SetDriverResult(DriverError::kLinkLost);
        return false;
    }
    return true;
}

bool CjdFace::StopTiming() {
    CjdxWaitCursor wait;
    // Comes before Disconnect, since ending the timing may still need the link.
    TimingEnd();
    Disconnect();
    return true;
}

bool CjdFace::ReadTimerEvents(FaceSessionRecord* run) {
    if (ReadTimerEvent(run)) {
        run->timerFailed = 0;
        return true;
    }
    bool result = false;
    switch (timingStatus) {
    // An empty queue while timing runs counts as success, so the host has to look for kNothingNew
    // to tell it from a real event.
    case 0:
        SetDriverResult(DriverError::kNothingNew);
        result = true;
        break;
    case 1:
        SetDriverResult(DriverError::kLinkLost);
        break;
    case 2:
        SetDriverResult(DriverError::kTimingFault);
        break;
    default:
        break;
    }
    run->timerFailed = result ? 0 : 1;
    return result;
}

bool CjdFace::SetupRemote(void*) {
    return false;
}

bool CjdFace::TimerCommand(const std::int32_t* request) {
    if (!request)
        return false;
    // The first number selects the operation, and the whole request is passed on with it. 2 is
    // refused like an unknown number.
    switch (request[0]) {
    case 0:
        return TimerOperation0(request);
    case 1:
        return TimerOperation1(request);
    case 3:
        return TimerOperation3(request);
    case 4:
        return TimerOperation4(request);
    default:
        return false;
    }
}

bool CjdFace::Reserved49(void*) {
    return false;
}

bool CjdFace::TimingBegin(FaceSessionRecord*) {
    return true;
}

bool CjdFace::TimingApply(FaceSessionRecord*) {
    return true;
}

void CjdFace::TimingEnd() {}

bool CjdFace::TimingPoll(FaceSessionRecord*) {
    return true;
}

void CjdFace::QueueTimerEvent(const TimerEventRecord& event) {
    // At 100 waiting events the oldest is dropped for the new one, so a slow reader loses the
    // earliest events. The queue has no lock of its own; the caller must hold the face lock.
    if (m_timerEvents.size() >= kTimerQueueSize)
        m_timerEvents.pop_front();
    m_timerEvents.push_back(event);
}

bool CjdFace::ReadTimerEvent(FaceSessionRecord* run) {
    if (m_timerEvents.empty())
        return false;
    const TimerEventRecord event = m_timerEvents.front();
    m_timerEvents.pop_front();
    run->timerBits = event.bits;
    run->timerDelta = event.delta;
    // Counts what is left after this event: with three queued, the first read reports 2. An empty
    // queue leaves the record untouched.
    run->streaming = static_cast<std::int32_t>(m_timerEvents.size());
    return true;
}

bool CjdFace::TimerOperation0(const std::int32_t*) {
    return false;
}

bool CjdFace::TimerOperation1(const std::int32_t*) {
    return false;
}

bool CjdFace::TimerOperation3(const std::int32_t*) {
    return false;
}

bool CjdFace::TimerOperation4(const std::int32_t*) {
    return false;
}

// --- identification worker --------------------------------------------------------------------

bool CjdFace::StartWelcome(InputSensorsRecord* record) {
    // Identification opens and closes the link on its own: it must not end a run whose
    // later polls would then report success with no data.
    const int s = state.load();
    // Relies on the order of the State enum: the values from 3 to 9 are runs, so a new run state
    // has to lie between kLogging and kStream.
    if (s >= kLogging && s <= kStream) {
        SetDriverResult(DriverError::kLinkLost);
        return false;
    }
    return welcome.Start(record);
}

bool CjdFace::EndWelcome(InputSensorsRecord* record) {
    return welcome.End(record);
}

bool CjdFace::PollWelcome(InputSensorsRecord* record) {
    return welcome.Poll(record);
}

bool CjdFace::WelcomeBegin(CjdWelcome* worker) {
    InputSensorsRecord& r = worker->record;
    std::uint8_t status;
    // Uses OpenLink and not Connect, so the worker raises no retry question or battery prompt.
    // Status 3 stands for an open link and 4 for none.
    if (worker->faceOpen)
        status = state.load() <= 1 ? 4 : 3;
    else
        status = OpenLink() ? 3 : 4;
    SetInterfaceStatus(r, status);
    // Identification goes on only if the state is above 1, so an OpenLink override has to set
    // kConnected itself. Returning true keeps the worker going, and the next step tries again.
    if (state.load() <= 1)
        return true;
    switch (r.mode) {
    case 0:
    case 3:
    case 6:
    case 7:
    case 9:
        // kLive marks a successful read. After a failure the state stays as it was, which makes
        // the next WelcomeStep restart.
        if (ReadInputIdentities(worker))
            state = kLive;
        break;
    case 8:
        if (WelcomeTimingBegin(worker))
            state = kTiming;
        break;
    default:
        break;
    }
    return true;
}

bool CjdFace::WelcomeStep(CjdWelcome* worker) {
    InputSensorsRecord& r = worker->record;
    // WelcomeEnd closes the link and WelcomeBegin opens it anew. The result can be ignored,
    // because a failed begin leaves a state that makes the next step restart again.
    auto restart = [&] {
        WelcomeEnd(worker);
        WelcomeBegin(worker);
    };
    switch (r.mode) {
    case 0:
    case 3:
    case 6:
    case 7:
    case 9:
        if (state.load() == kLive) {
            if (!ReadInputIdentities(worker)) {
                SetInterfaceStatus(r, 4);
                restart();
            }
        } else {
            restart();
        }
        return true;
    case 8:
        if (state.load() == kTiming) {
            if (WelcomeTimingStep(worker)) {
                const std::int32_t bits = worker->timingRun.timerBits;
                // 0 means the gate is not asked for, 1 that its bit is clear and 2 that it is set:
                // bits of 2 with both gates asked gives a = 1 and b = 2.
                const std::uint8_t a = !worker->gateAAsked ? 0 : ((bits & 1) ? 2 : 1);
                const std::uint8_t b = !worker->gateBAsked ? 0 : ((bits & 2) ? 2 : 1);
                // The low seven bits hold the gate state and 0x80 marks a change. Going from 1 to
                // 2 gives 0x82, and a further 2 keeps 0x82, because nothing here clears the mark.
                r.status2 =
                    static_cast<std::uint8_t>(a | ((r.status2 & 0x7f) != a ? 0x80 : (r.status2 & 0x80)));
                r.status3 =
                    static_cast<std::uint8_t>(b | ((r.status3 & 0x7f) != b ? 0x80 : (r.status3 & 0x80)));
            } else {
                // 127 lies outside the states 0 to 2, so the first good step after a failure
                // differs from it and is marked as a change.
                r.status2 = 127 | 0x80;
                r.status3 = 127 | 0x80;
                SetInterfaceStatus(r, 4);
                restart();
            }
        } else {
            restart();
        }
        return true;
    default:
        return true;
    }
}

bool CjdFace::WelcomeEnd(CjdWelcome* worker) {
    switch (worker->record.mode) {
    case 0:
    case 3:
    case 6:
    case 7:
    case 9:
        WelcomeStop(worker);
        break;
    case 8:
        WelcomeTimingEnd(worker);
        break;
    default:
        break;
    }
    // Must follow the stop above, because WelcomeTimingEnd tests for kTiming and Disconnect resets
    // the state.
    Disconnect();
    return true;
}

bool CjdFace::WelcomeTimingBegin(CjdWelcome* worker) {
    // Both gates are asked for by default; an override that clears one makes WelcomeStep report 0
    // for it.
    worker->gateAAsked = true;
    worker->gateBAsked = true;
    return TimingBegin(&worker->timingRun);
}

bool CjdFace::WelcomeTimingEnd(CjdWelcome*) {
    // WelcomeEnd also runs after a begin that failed, when there is no timing to end.
    if (state.load() == kTiming)
        TimingEnd();
    return true;
}

bool CjdFace::WelcomeTimingStep(CjdWelcome* worker) {
    FaceSessionRecord& run = worker->timingRun;
    if (!TimingPoll(&run))
        return false;
    // Copied because ReadTimerEvent overwrites streaming with the number left. With three events
    // waiting, a loop testing streaming itself would stop after two.
    const int waiting = run.streaming;
    for (int i = 0; i < waiting; ++i) {
        if (!ReadTimerEvent(&run)) {
            // Finding the queue empty sooner than announced is a failure only if the timing has
            // failed too.
            const bool ok = timingStatus == 0;
            run.timerFailed = ok ? 0 : 1;
            if (!ok)
                return false;
            break;
        }
    }
    return timingStatus == 0;
}

bool CjdFace::WelcomeRead1(CjdWelcome* worker) {
    return ReadInputIdentities(worker);
}

bool CjdFace::WelcomeStop(CjdWelcome*) {
    return true;
}

bool CjdFace::WelcomeRead3(CjdWelcome* worker) {
    return ReadInputIdentities(worker);
}

bool CjdFace::ReadInputIdentities(CjdWelcome* worker) {
    return ReadIdentitiesIntoRecord(worker);
}

bool CjdFace::ReadInputIdentities2(CjdWelcome* worker) {
    return ReadIdentitiesIntoRecord(worker);
}

bool CjdFace::ReadIdentitiesIntoRecord(CjdWelcome* worker) {
    CjdInputArray* inputs = GetInputs();
    int count = inputs ? inputs->Count() : 0;
    // The local array has room for kEntries, so inputs beyond that are not identified.
    if (count > InputSensorsRecord::kEntries)
        count = InputSensorsRecord::kEntries;
    SensorInfoRecord entries[InputSensorsRecord::kEntries];
    for (auto& e : entries)
        InitSensorInfoRecord(&e);
    std::int32_t n = count;
    bool ok = false;
    if (inputs) {
        // A standard exception becomes an ordinary failure, which lets WelcomeStep restart the
        // link.
        try {
            ok = inputs->IdentifyInto(entries, &n);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    // A failed read may have filled some entries, so all are reset and no partial identities reach
    // the host.
    if (!ok) {
        for (auto& e : entries)
            InitSensorInfoRecord(&e);
    }
    SetSensors(worker->record, ok ? 2 : 1, count, entries);
    return ok;
}

// --- scope stream -----------------------------------------------------------------------------

bool CjdFace::SetScopeReady(void*, int) {
    return true;
}

bool CjdFace::PrepareStream(void*) {
    return false;
}

bool CjdFace::PrepareStreamFor(void* run) {
    return PrepareStream(run);
}

namespace {

// The part of StartStream after the connection; false leaves the face disconnected.
bool BeginStreamWorker(CjdFace& face, void* run, std::unique_lock<std::recursive_mutex>& lock) {
    // The lock is held on entry and again on return, on each path. A failure leaves the face
    // disconnected, also when called from RestartStream.
    if (!face.PrepareStream(run)) {
        face.Disconnect();
        return false;
    }
    CjdxWaitCursor wait;
    // Set before the worker starts, so its steps find kStream from the beginning.
    face.state = CjdFace::kStream;
    if (face.scope.Start(static_cast<const FaceSessionRecord*>(run))) {
        if (face.BeginStream(run)) {
            face.scope.enabled = true;
            face.scope.running = true;
            return true;
        }
        // The mutex is recursive and this gives up one level only. A caller that already held the
        // lock would keep it, and the worker's last step could not finish.
        lock.unlock();
        face.scope.Stop();
        lock.lock();
    }
    face.Disconnect();
    return false;
}

} // namespace

// The stream commands take the face lock themselves: it must be free while the worker is
// being stopped, since the worker's last step needs it.
bool CjdFace::StartStream(void* run) {
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    if (!Connect())
        return false;
    return BeginStreamWorker(*this, run, lock);
}

bool CjdFace::RestartStream(void* run) {
    CjdxWaitCursor wait;
    // Stops the worker before taking the lock. The link stays open, so there is no Connect here.
    scope.Stop();
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    EndStream(run);
    return BeginStreamWorker(*this, run, lock);
}

bool CjdFace::StopStream(void* run) {
    CjdxWaitCursor wait;
    scope.Stop();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Runs after the worker has stopped and before Disconnect, so nothing else uses the stream
    // while it is ended over the open link.
    EndStream(run);
    Disconnect();
    return true;
}

bool CjdFace::PollStream(FaceSessionRecord*) {
    // Reads an atomic flag and leaves the record alone; false tells the host that the stream has
    // ended.
    return scope.running.load();
}

bool CjdFace::ApplyStream(void*) {
    return true;
}

bool CjdFace::Reserved72(void*) {
    return true;
}

// The stream steps refuse by default, so a face that streams has to override PrepareStream and
// BeginStream at least.
bool CjdFace::BeginStream(void*) {
    return false;
}

bool CjdFace::EndStream(void*) {
    return false;
}

bool CjdFace::StreamBegin(CjdScope*) {
    return false;
}

bool CjdFace::StreamEnd(CjdScope*) {
    return false;
}

bool CjdFace::StreamStep(CjdScope*) {
    return false;
}

// --- inputs -----------------------------------------------------------------------------------

CjdxInput* CjdFace::InputAt(int index) {
    CjdInputArray* inputs = GetInputs();
    return inputs ? inputs->InputAt(index) : nullptr;
}

bool CjdFace::ReadInputsNow(InputReading* buffer) {
    CjdInputArray* inputs = GetInputs();
    // ReadNow is given no size either: the buffer needs room for GetInputCount readings.
    return inputs && buffer && inputs->ReadNow(buffer);
}

bool CjdFace::Reserved103(int, int, int) {
    return false;
}
