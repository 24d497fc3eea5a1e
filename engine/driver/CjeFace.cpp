#include "engine/driver/CjeFace.h"

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeDrivers.h"
#include "engine/driver/ScopeFrameSink.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

CjeFace::CjeFace() {
    std::memset(&m_runRecord, 0, sizeof m_runRecord);
    std::memset(&m_inputSensors, 0, sizeof m_inputSensors);
    InitFaceSessionRecord(&m_runRecord);
    m_runRecord.readingCount = 0;
    m_runRecord.readingBuffer = nullptr;
    InitInputSensorsRecord(&m_inputSensors);
}

CjeFace::~CjeFace() {
    DropFrameSink();
    m_runRecord.readingBuffer = nullptr;
    m_readingBuffer.reset();
    m_inputs.clear();
    m_driver.Unload();
}

// --- connection ---------------------------------------------------------------------------------

namespace {

// The name of the interface a spec names, as the driver list knows it (the profile keeps
// only its number).
CxxTString InterfaceNameOf(const CjeFaceSpec& spec, CjeDrivers* drivers) {
    if (drivers) {
        const int index = drivers->FindFaceIndex(spec.m_faceInfo);
        if (index >= 0)
            return CxxTString(RecordText(drivers->GetFaceInfoAt(index).m_record.name));
    }
    return spec.GetInterfaceName();
}

// The interface a start asked for, as the user knows it: its name as the profile or the
// document kept it, else its number.
CxxTString AskedInterfaceName(const CjeFaceSpec& spec) {
    CxxTString name = spec.GetInterfaceName();
    if (!name.empty())
        return name;
    if (spec.IsNoneInterface())
        return u"None";
    return CxxFormat(CxxMessages().GetText(IDS_INTERFACE_NUMBERED).c_str(), spec.m_faceInfo.interfaceId);
}

} // namespace

bool CjeFace::ConnectAtStart(bool allowPrompt) {
    CjeFaceSpec spec = m_context.defaultSpec ? *m_context.defaultSpec : CjeFaceSpec();
    if (CjeFaceSpec::HasOpeningMark()) {
        // The last start ended inside the open of this interface: not again.
        CjeFaceSpec::SetOpeningMark(false);
        FallBackToNone(IDS_INTERFACE_STOPPED_LAST_START, spec);
        return true;
    }
    if (spec.IsNoInterface()) {
        m_spec = spec;
        m_inputsRead = false;
        m_connected = false;
        NotifyInterfaceChanged();
        return true;
    }
    bool prompt = allowPrompt && spec.m_prompt;
    const CxxTString asked = AskedInterfaceName(spec);
    bool selected = false;
    if (m_context.drivers)
        selected = m_context.drivers->SelectFaceSpec(spec);
    else
        InitFaceInfoRecord(&spec.m_faceInfo);
    if (!selected) {
        CjeGlobal::ReportDriverMissing(asked);
        spec = m_spec;
        prompt = true;
    }
    bool accepted = false;
    if (prompt)
        ChooseInterface(spec, accepted, false);
    if (accepted && m_context.defaultSpec)
        *m_context.defaultSpec = spec;
    m_spec = spec;
    m_inputsRead = false;
    m_connected = false;
    m_quietDriverFailure = true;
    ConnectMarked();
    m_quietDriverFailure = false;
    if (LastCallThrew()) {
        FallBackToNone(IDS_INTERFACE_FAILED_AT_START, spec);
        return true;
    }
    NotifyInterfaceChanged();
    return true;
}

void CjeFace::ConnectMarked() {
    CjeFaceSpec::SetOpeningMark(true);
    Connect();
    CjeFaceSpec::SetOpeningMark(false);
}

bool CjeFace::LastCallThrew() {
    const CjdGlobal* global = CjdGlobal::Get();
    return global && global->GetLastResult() == DriverResult::kException;
}

void CjeFace::FallBackToNone(UINT message, const CjeFaceSpec& failed) {
    // A driver that failed this way is in no state to be asked to close: it is let go.
    m_driver.Unload();
    m_inputsRead = false;
    m_connected = false;
    // The None interface, unless that is the one that failed or no driver offers it (the
    // list answers its first interface for a number it lacks).
    CjeFaceSpec none;
    none.m_faceInfo.interfaceId = CjeFaceSpec::kNoneInterfaceId;
    const bool useNone = !failed.IsNoneInterface() && m_context.drivers &&
                         m_context.drivers->SelectFaceSpec(none) && none.IsNoneInterface();
    m_spec = useNone ? none : CjeFaceSpec::NoInterface();
    if (m_context.defaultSpec) {
        *m_context.defaultSpec = m_spec;
        m_context.defaultSpec->WriteToProfile();
    }
    const CxxTString text =
        CxxFormat(CxxMessages().GetText(message).c_str(), InterfaceNameOf(failed, m_context.drivers)) + u" " +
        CxxMessages().GetText(useNone ? IDS_INTERFACE_NONE_INSTEAD : IDS_INTERFACE_NOTHING_INSTEAD);
    CxxGlobal::ShowMessageBox(text, MB_ICONERROR | MB_OK);
    if (useNone)
        ConnectMarked();
    NotifyInterfaceChanged();
}

void CjeFace::ChooseAndConnect() {
    if (m_busy)
        return;
    CjeGlobal::NoteUserCommand();
    CjeFaceSpec spec = m_spec;
    bool accepted = false;
    if (!ChooseInterface(spec, accepted, true) || !ConfirmDataLoss())
        return;
    if (accepted && m_context.defaultSpec)
        *m_context.defaultSpec = spec;
    m_spec = spec;
    m_inputsRead = false;
    m_connected = false;
    Connect();
    NotifyInterfaceChanged();
}

bool CjeFace::ChooseInterface(CjeFaceSpec& spec, bool& accepted, bool byUser) {
    if (!m_context.dialogs)
        return false;
    // The dialog edits a copy, so that a Cancel leaves the caller's specification as it was
    // whatever the dialog did to it meanwhile.
    CjeFaceSpec edited = spec;
    InterfaceChoiceRequest request;
    request.spec = &edited;
    request.byUser = byUser ? 1 : 0;
    request.prompt = spec.m_prompt ? 1 : 0;
    request.accepted = 0;
    if (!m_context.dialogs->RunFace(request))
        return false;
    spec = edited;
    spec.m_prompt = request.prompt != 0;
    accepted = request.accepted != 0;
    return true;
}

bool CjeFace::Connect() {
    m_inputsRead = false;
    SettleReadings();
    m_readAhead.Clear();
    if (m_spec.IsNoInterface()) {
        m_driver.Unload();
        m_connected = false;
        return false;
    }
    bool loaded = false;
    if (!m_driver.Connect(m_spec, &loaded)) {
        // Nothing is open, so there are no inputs to read: the old list stays. A driver that
        // refused the open says why; one that could not be loaded has no inputs to give.
        m_connected = false;
        if (m_quietDriverFailure && LastCallThrew())
            return false;
        const CjdGlobal* global = CjdGlobal::Get();
        if (loaded)
            CjeGlobal::ReportInterfaceError(global ? (global->GetLastResult() & DriverResult::kErrorMask)
                                                   : 0);
        else
            CjeGlobal::ReportInputsError();
        return false;
    }
    m_connected = true;
    return ReadInputSensors(m_inputs);
}

void CjeFace::Disconnect() {
    SettleReadings();
    m_readAhead.Clear();
    m_driver.Shutdown();
    m_driver.Unload();
    m_connected = false;
    m_inputsRead = false;
}

bool CjeFace::ConfirmDataLoss() {
    return !m_context.app || m_context.app->ConfirmDataLossInAllDocs();
}

void CjeFace::NotifyInterfaceChanged() {
    if (m_context.app)
        m_context.app->NotifyAllDocsInterface();
}

void CjeFace::SetBusy(bool busy, bool fast) {
    m_busy = busy;
    if (fast)
        if (CjeGlobal* global = CjeGlobal::Get())
            global->SetFast(true);
}

// --- run commands -------------------------------------------------------------------------------

void CjeFace::PointRecordAtBuffer() {
    SettleReadings();
    // The buffer's address is the face's own: whatever a driver left in the record, the
    // next command sees the buffer that the face owns, and no more readings than it holds
    // (a count raised past it would have the readings copied beyond its end).
    m_runRecord.readingBuffer = m_readingBuffer.get();
    if (m_readingBuffer && m_runRecord.readingCount > m_readingCapacity)
        m_runRecord.readingCount = m_readingCapacity;
}

bool CjeFace::SessionCommand(std::int32_t code) {
    PointRecordAtBuffer();
    return m_driver.Session(code, m_runRecord);
}

void CjeFace::SetReadingsFromBuffer() {
    if (!m_readingBuffer)
        return;
    const std::int32_t reported = m_runRecord.readingCount;
    const std::int32_t count = reported < m_readingCapacity ? reported : m_readingCapacity;
    m_inputs.SetReadings(m_readingBuffer.get(), count);
}

bool CjeFace::StartSensing(const CjdTimespan& timespan, std::int32_t mode) {
    TimespanBlock block;
    std::memcpy(&block, &timespan.m_block, sizeof block);
    return m_driver.CheckTimespan(block, mode);
}

bool CjeFace::StopSensing() {
    SetBusy(false, false);
    m_readAhead.Clear();
    return SessionCommand(DriverCommand::kTimedStop);
}

void CjeFace::SettleInputs() {
    if (m_inputsBehind)
        m_inputs.SetReadings(m_sensed.data(), static_cast<std::int32_t>(m_sensed.size()));
    m_inputsBehind = false;
}

void CjeFace::SettleReadings() {
    if (!m_bufferBehind.empty() && m_readingBuffer) {
        const std::size_t count =
            std::min(m_bufferBehind.size(), static_cast<std::size_t>(m_readingCapacity));
        std::copy_n(m_bufferBehind.data(), count, m_readingBuffer.get());
        // The run's store may be read into again from now on; the buffer holds the same.
        if (m_sensed.data() == m_bufferBehind.data())
            m_sensed = {m_readingBuffer.get(), std::min(m_sensed.size(), count)};
    }
    m_bufferBehind = {};
    SettleInputs();
}

bool CjeFace::ReadSensingData(const CjdReadAheadBound& ahead) {
    // A read that reaches the driver gives it the buffer with the last item's readings; an
    // item read ahead is handed out without the buffer.
    if (!m_readAhead.HasItems())
        PointRecordAtBuffer();
    const std::int32_t result = m_readAhead.Read(m_driver.Entry(), m_runRecord, m_readingCapacity, ahead);
    const std::span<const InputReading> handed = m_readAhead.HandedReadings();
    if (!handed.empty())
        m_bufferBehind = handed;
    if (result == DriverResult::kSuccess) {
        const std::span<const InputReading> readings =
            handed.empty() ? std::span<const InputReading>(m_readingBuffer.get(),
                                                           m_readingBuffer ? m_readingCapacity : 0)
                           : handed;
        const std::int32_t reported = std::max<std::int32_t>(m_runRecord.readingCount, 0);
        const std::size_t count = std::min(readings.size(), static_cast<std::size_t>(reported));
        // An input past this item's readings keeps the latest it was given: the inputs are
        // brought up to date before it is read from them.
        if (count < m_inputs.size())
            SettleInputs();
        m_sensed = readings.first(count);
        m_inputsBehind = true;
    }
    if (!m_readAhead.HasItems())
        SettleReadings();
    return result == DriverResult::kSuccess;
}

bool CjeFace::StartRecordingNow() {
    if (!m_busy)
        return false;
    return SessionCommand(DriverCommand::kTimedBeginNow);
}

bool CjeFace::StartLiveValues(const LoggingRegimeRecord& regime) {
    return StartRun(DriverCommand::kLiveStart, regime, &CjeFace::StopLiveValues);
}

bool CjeFace::StartTimedRecording(const LoggingRegimeRecord& regime) {
    return StartRun(DriverCommand::kStartLogging, regime, &CjeFace::StopSensing);
}

bool CjeFace::StartSnapshot(const LoggingRegimeRecord& regime) {
    // 123 is the driver's start of snapshot readings.
    return StartRun(DriverCommand::kSnapshotStart, regime, &CjeFace::StopSnapshot);
}

bool CjeFace::StartRun(std::int32_t command, const LoggingRegimeRecord& regime, bool (CjeFace::*stop)()) {
    if (m_busy)
        return false;
    m_readAhead.Clear();
    std::memcpy(&m_runRecord.regime, &regime, sizeof regime);
    m_runRecord.state = 0;
    if (!SessionCommand(command))
        return false;
    m_runRecord.readingBuffer = nullptr;
    m_readingBuffer.reset();
    m_readingCapacity = 0;
    const std::int32_t count = m_runRecord.readingCount;
    if (count >= 0 && count <= kMaxReadings) {
        try {
            m_readingBuffer.reset(new InputReading[static_cast<std::size_t>(count)]);
            for (std::int32_t i = 0; i < count; ++i)
                InitInputReading(&m_readingBuffer[static_cast<std::size_t>(i)]);
            m_readingCapacity = count;
        } catch (const std::bad_alloc&) {
            m_readingBuffer.reset();
        }
    }
    m_runRecord.readingBuffer = m_readingBuffer.get();
    if (!m_readingBuffer) {
        (this->*stop)();
        return false;
    }
    SetBusy(true, true);
    return true;
}

bool CjeFace::StopLiveValues() {
    SetBusy(false, false);
    return SessionCommand(DriverCommand::kLiveStop);
}

bool CjeFace::ReadLiveValues() {
    return ReadSessionReadings(DriverCommand::kLiveRead);
}

bool CjeFace::StopSnapshot() {
    SetBusy(false, false);
    return SessionCommand(DriverCommand::kSnapshotStop);
}

bool CjeFace::ReadSnapshot() {
    return ReadSessionReadings(DriverCommand::kSnapshotRead);
}

bool CjeFace::ReadSessionReadings(std::int32_t command) {
    if (!SessionCommand(command))
        return false;
    SetReadingsFromBuffer();
    return true;
}

bool CjeFace::StartTiming() {
    if (m_busy)
        return false;
    // A run starts from closed gates and no time: nothing of the last run's events is left
    // for the first read.
    m_runRecord.timerBits = 0;
    m_runRecord.timerDelta = 0;
    m_runRecord.timerFailed = 0;
    if (!SessionCommand(DriverCommand::kTimingStart))
        return false;
    SetBusy(true, false);
    return true;
}

bool CjeFace::StopTiming() {
    if (!m_driver.TimingStop())
        return false;
    SetBusy(false, false);
    return true;
}

bool CjeFace::ReadTimerEvents() {
    return SessionCommand(DriverCommand::kTimingRead);
}

bool CjeFace::SetUpRemoteLogging(RemoteRegimeRecord& record) {
    if (m_busy)
        return false;
    return m_driver.RemoteSetup(record);
}

bool CjeFace::PollLink() {
    // A driver given up at a time limit is never called again: the tick after it lets the
    // library go, and the interface is no longer connected, so that what needs one (Start)
    // is not offered and nothing fails against it box after box. The documents keep their
    // data, and the profile its interface: the next start tries it again. A run that was
    // going is ended by the failure it met first.
    if (m_connected && !m_busy && m_driver.IsAbandoned()) {
        m_driver.Unload();
        m_connected = false;
        m_inputsRead = false;
        return false;
    }
    PointRecordAtBuffer();
    return m_driver.PollLink(m_runRecord);
}

// --- scope stream -------------------------------------------------------------------------------

bool CjeFace::ScopeCommand(std::int32_t code, ScopeSetupRecord& record, bool copyBack) {
    std::memcpy(&m_runRecord.scope, &record, sizeof record);
    if (!SessionCommand(code))
        return false;
    if (copyBack)
        std::memcpy(&record, &m_runRecord.scope, sizeof record);
    return true;
}

bool CjeFace::ScopePrepare(ScopeSetupRecord& record) {
    if (m_busy)
        return false;
    return ScopeCommand(DriverCommand::kScopePrepare, record, true);
}

bool CjeFace::ScopeSetReady(ScopeSetupRecord& record, std::int32_t ready) {
    if (m_busy)
        return false;
    std::memcpy(&m_runRecord.scope, &record, sizeof record);
    PointRecordAtBuffer();
    if (!m_driver.ScopeReady(m_runRecord, ready))
        return false;
    std::memcpy(&record, &m_runRecord.scope, sizeof record);
    return true;
}

bool CjeFace::ExchangeRecord(ScopeSetupRecord& record, ScopeFrameSink* sink) {
    if (m_busy)
        return false;
    m_frameSink.store(sink);
    if (!ScopeCommand(DriverCommand::kScopeBegin, record, true))
        return false;
    SetBusy(true, true);
    return true;
}

bool CjeFace::ScopeRestart(ScopeSetupRecord& record) {
    if (ScopeCommand(DriverCommand::kScopeRestart, record, true))
        return true;
    SetBusy(false, false);
    return false;
}

bool CjeFace::ScopeStop() {
    SetBusy(false, false);
    DropFrameSink();
    return SessionCommand(DriverCommand::kScopeStop);
}

bool CjeFace::ScopeApply(ScopeSetupRecord& record) {
    return ScopeCommand(DriverCommand::kScopeApply, record, false);
}

void CjeFace::DropFrameSink() {
    m_frameSink.store(nullptr);
    // A frame that read the old sink before it was dropped may still be in its hands; the
    // scope may free the sink once this returns.
    while (m_forwarding.load() != 0)
        std::this_thread::yield();
}

bool CjeFace::ForwardScopeFrame(std::int32_t /*service*/, const void* record, std::intptr_t /*a*/,
                                std::intptr_t /*b*/) {
    // Counted before the sink is read, so that DropFrameSink either sees this frame on its
    // way or this frame sees no sink.
    struct Counted {
        std::atomic<int>& count;
        explicit Counted(std::atomic<int>& c) : count(c) { count.fetch_add(1); }
        ~Counted() { count.fetch_sub(1); }
    } counted(m_forwarding);
    ScopeFrameSink* sink = m_frameSink.load();
    if (!sink || !record)
        return false;
    return sink->OnFrame(*static_cast<const ScopeFrameRecord*>(record));
}

bool CjeFace::FrameReceiver::ForwardFrame(const void* frameRecord) {
    return m_face.ForwardScopeFrame(HostService::kScopeFrame, frameRecord, 0, 0);
}

CjeFace* CjeFaceOf(const CjeDoc* doc) {
    return doc ? doc->Services().Face() : nullptr;
}
