#include "engine/acquisition/CjeSenser.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxRuntime.h"
#include "core/CxxSentinel.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/driver/CjeFace.h"
#include "engine/records/CjdGlobal.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <climits>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A timed-recording poll works at most this long, taking every reading queued meanwhile:
// within one frame of the screen, so that a driver that always has readings ready cannot keep
// the windows from painting or the user's input from being taken. What is left waits for
// the next tick.
constexpr DWORD kPollBudgetMs = 15;
// The items a poll may have the driver read in one go (each still one read of its own).
constexpr int kReadAheadItems = 256;
// A timed run's driver gives at most twice the readings its item period makes in the time
// since the start, and this many more: room for a driver's clock or period that is not
// quite the program's. One that gives more answers every read whatever the time, and would
// keep the tick reading for as long as it is let.
constexpr std::int64_t kReadingsBeyondPace = 16;
constexpr DWORD kSnapshotPeriodMs = 100;
constexpr DWORD kLivePeriodMs = 500;
// The interface's capability bit of fast block sensing.
constexpr std::int32_t kFastBlockSensing = 0x20;

std::int32_t LastResult() {
    const CjdGlobal* global = CjdGlobal::Get();
    return global ? global->GetLastResult() : 0;
}

CjeInputInfo InfoOf(const CjeInput& input) {
    CjeInputInfo info;
    info.number = input.GetNumber();
    info.selected = input.IsSelected();
    info.sensorName = input.GetSensorName();
    info.units = input.GetSensorUnit();
    info.sensorClass = input.GetSensorClassKeyword();
    info.decimals = input.m_sensor.GetDecimals();
    input.m_sensor.GetValueRange(info.low, info.high);
    return info;
}

// A start the driver refused shows its error; one it accepted whose reading buffer could not
// be made was stopped again with a success and is reported as the memory it lacked.
void ReportStartFailure() {
    const std::int32_t code = LastResult() & DriverResult::kErrorMask;
    if (code != 0)
        CjeGlobal::ReportInterfaceError(code);
    else
        CjeGlobal::ReportOutOfMemory();
}

std::vector<CjeChannelAnalog*> AnalogChannels(CjeSys& sys) {
    std::vector<CjeChannelAnalog*> out;
    for (CjeSOB* object : sys.GetAnalog())
        if (auto* analog = dynamic_cast<CjeChannelAnalog*>(object))
            out.push_back(analog);
    return out;
}

CjeChannelTime* TimeChannelOf(CjeDoc* doc) {
    CjeChannel* channel = doc && doc->GetSys() ? doc->GetSys()->GetTimeChannel() : nullptr;
    // Asked at every tick of a recording: the class itself is told by its type alone, the
    // search through the hierarchy kept for anything else.
    if (channel && typeid(*channel) == typeid(CjeChannelTime))
        return static_cast<CjeChannelTime*>(channel);
    return dynamic_cast<CjeChannelTime*>(channel);
}

bool InputIndexValid(const CjeInputs& inputs, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < inputs.size();
}

} // namespace

bool CjeFaceInputInfo(const CjeFace* face, int index, CjeInputInfo& info) {
    if (!face || index < 0 || static_cast<std::size_t>(index) >= face->m_inputs.size())
        return false;
    info = InfoOf(face->m_inputs[static_cast<std::size_t>(index)]);
    return true;
}

const CjeReadings& CjeSenser::ReadFace() {
    // Refilled in place: a recording asks for one frame per item.
    m_readings.values.clear();
    if (const CjeFace* face = CjeFaceOf(m_doc))
        for (const CjeInput& input : face->m_inputs)
            m_readings.values.push_back(input.GetValue());
    return m_readings;
}

CjeSenser::CjeSenser() {
    ResetState();
}

CjeSenser::~CjeSenser() = default;

CxxDynamic& CjeSenser::Creator() {
    return CxxDynamicCreator<CjeSenser>::Instance("CjeSenser");
}

void CjeSenser::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeLogger::Serialize(ar);
    if (ar.IsStoring() || version >= 3) {
        m_start.Serialize(ar);
        m_control.Serialize(ar);
        ar.Exchange(m_prevFactor);
        ar.Exchange(m_factor);
        ar.Exchange(m_skipCount);
        ar.Exchange(m_delayMs);
        ar.Exchange(m_prevTriggerValue);
    } else {
        if (version <= 1) {
            // The timespan moved to the time channel; the old copy is read past.
            CjdTimespan dropped;
            dropped.Serialize(ar);
        }
        m_start.Serialize(ar);
        m_control.Serialize(ar);
        m_prevTriggerValue = 0;
        m_delayMs = 0;
        m_factor = 1;
        m_prevFactor = 1;
        m_skipCount = 0;
    }
    if (ar.IsLoading())
        ResetState();
}

bool CjeSenser::IsSensingMode() const {
    return m_doc && m_doc->GetMode() == CjeDocMode::Sensing;
}

void CjeSenser::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    CjeLogger::OnUpdate(note);
    CjeFace* face = CjeFaceOf(m_doc);
    switch (hint) {
    case CjeHint::ClearedForInterface:
        if (IsSensingMode() && face)
            face->EnsureInputsRead(false);
        if (face)
            SyncChannelsToInputs(face->m_inputs);
        break;
    case CjeHint::ClearedForSensors:
    case CjeHint::ClearedForCalibration:
        if (face)
            SyncChannelsToInputs(face->m_inputs);
        break;
    case CjeHint::ModeChanging:
        if (IsSensingMode())
            Stop();
        break;
    case CjeHint::ModeChanged:
        if (IsSensingMode() && face) {
            face->EnsureInputsRead(false);
            SyncChannelsToInputs(face->m_inputs);
        }
        // A run is ended through the face, so the interface does not go on recording and
        // the face is not left busy.
        if (m_state != CjeLoggerState::Idle && !m_replayArmed)
            Stop();
        ResetState();
        break;
    case CjeHint::Modified:
        if (m_state != CjeLoggerState::Idle && !m_replayArmed)
            Stop();
        ResetState();
        break;
    case CjeHint::AxisChannelChanged:
    case CjeHint::ZoomView:
    case CjeHint::AxisChannelsSet:
        RestartMonitor();
        break;
    default:
        break;
    }
}

// --- the logger interface ---------------------------------------------------------------------

bool CjeSenser::PrepareForDocument() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (IsSensingMode() && face)
        face->EnsureInputsRead(true);
    if (!CreateChannelsForInputs())
        return false;
    MakeSymbolsUnique();
    ResetState();
    return true;
}

bool CjeSenser::IsChannelUsable(const CjeChannel* channel) const {
    if (!channel)
        return true;
    const CjeSOBKind kind = channel->GetKind();
    if (kind != CjeSOBKind::TimingResult && kind != CjeSOBKind::TimingTime)
        return true;
    auto* object = const_cast<CjeChannel*>(channel);
    if (object->HasItems())
        return true;
    if (!m_doc || !m_doc->GetSys())
        return false;
    int flags = 0;
    return m_doc->GetSys()->FindReferenceTarget(object, 0, flags) > 0;
}

bool CjeSenser::IsControlActive() {
    if (m_replayArmed)
        return IsReplayControlActive();
    return m_state >= CjeLoggerState::Running && m_state <= CjeLoggerState::Testing && m_control.IsEnabled();
}

int CjeSenser::GetControlText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayControlText(text);
    text = CxxMessages().GetText(IDS_LOGGER_OUTPUT);
    CjeFace* face = CjeFaceOf(m_doc);
    return m_state != CjeLoggerState::Idle && m_control.IsEnabled() && face && face->m_runRecord.state != 0
               ? 1
               : 0;
}

int CjeSenser::GetStateText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayStateText(text);
    text = CxxMessages().GetText(IDS_LOGGER_READY);
    if (GetWaitingText(text))
        return 1;
    return m_state == CjeLoggerState::Idle || m_state == CjeLoggerState::Testing ? 1 : 0;
}

int CjeSenser::GetActivityText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayActivityText(text);
    if (m_doc && m_doc->GetScope().GetState() > 0) {
        text = CxxMessages().GetText(IDS_LOGGER_SCOPE);
        return 1;
    }
    UINT id = IDS_LOGGER_LOGGING;
    if (m_state == CjeLoggerState::Testing || m_phase == 2)
        id = IDS_LOGGER_TESTING;
    if (m_doc && m_doc->m_overlay)
        id = IDS_LOGGER_OVERLAY;
    text = CxxMessages().GetText(id);
    return m_state != CjeLoggerState::Idle ? 2 : 0;
}

void CjeSenser::SetMonitorRate(bool flag) {
    if (!m_doc)
        return;
    int rate = 99000;
    if (!flag)
        if (CjeChannelTime* time = TimeChannelOf(m_doc))
            rate = time->GetTimespan().PeriodInMilliseconds();
    m_doc->GetMonitor().SetAnalysis(1, flag ? 1 : 0, rate);
}

void CjeSenser::Stop() {
    switch (m_state) {
    case CjeLoggerState::Running:
        StopTimed();
        break;
    case CjeLoggerState::Stepping:
        StopSnapshotReadings();
        break;
    case CjeLoggerState::Testing:
        StopLiveReadings();
        break;
    default:
        break;
    }
}

void CjeSenser::Poll() {
    switch (m_state) {
    case CjeLoggerState::Running:
        PollTimed();
        break;
    case CjeLoggerState::Stepping:
        PollSnapshot();
        break;
    case CjeLoggerState::Testing:
        PollLive();
        break;
    default:
        break;
    }
}

void CjeSenser::Start() {
    StartTimed();
}

void CjeSenser::Step() {
    // The first press begins the snapshot readings; each press while they run stores one.
    if (m_state == CjeLoggerState::Stepping)
        StoreSnapshot();
    else
        StartSnapshotReadings();
}

void CjeSenser::Test() {
    StartLiveReadings();
}

// --- starts -------------------------------------------------------------------------------------

bool CjeSenser::CanStart() const {
    return IsSensingMode() && ReadyToStartWithInterface();
}

bool CjeSenser::CanStep() const {
    return CanStart() || (IsSensingMode() && m_state == CjeLoggerState::Stepping && !m_replayArmed);
}

void CjeSenser::ResetRunMarks() {
    m_itemsDone = 0;
    m_tickOffset = 0;
    m_startTick = timeGetTime();
    m_lastItemTick = 0;
}

void CjeSenser::MakeRegime(LoggingRegimeRecord& regime) {
    std::memset(&regime, 0, sizeof regime);
    InitLoggingRegime(&regime);
    FillRemoteRecord(regime);
}

void CjeSenser::SendBeginEvent(int state) {
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    // Copied first: a member's begin event may change the list.
    const std::vector<CjeSOB*> members(evaluation.begin(), evaluation.end());
    for (CjeSOB* member : members) {
        if (state == 1)
            member->BeginSensingTimed(m_itemsDone);
        else if (state == 2)
            member->BeginSensingSnapshot(m_itemsDone);
        else
            member->BeginSensingLive(m_itemsDone);
    }
}

bool CjeSenser::StartTimed() {
    if (!CanStart() || !m_doc->GetSys())
        return false;
    CjeFace* face = CjeFaceOf(m_doc);
    if (m_doc->HasData() && !m_doc->ConfirmDataLoss(0))
        return false;
    // A new recording fills the channels from the first item; what an older one left
    // beyond the new one's end must not stay behind it.
    m_doc->ClearData();
    if (!PrepareInputs(1) || !StartWithRetry(1))
        return false;
    LoggingRegimeRecord regime;
    MakeRegime(regime);
    // Taken before the start goes to the driver: it can make no reading before then.
    m_readingsTaken = 0;
    m_readingsSince = timeGetTime();
    m_readingPeriodMs = CjdTimespan::ConvertTime(regime.timespan.itemUnit, regime.timespan.itemPeriod,
                                                 -1000 /* milliseconds */);
    if (!std::isfinite(m_readingPeriodMs) || m_readingPeriodMs <= 0)
        m_readingPeriodMs = 0;
    if (!face->StartTimedRecording(regime)) {
        ReportStartFailure();
        return false;
    }
    m_factor = 1;
    m_prevFactor = 1;
    m_skipCount = 0;
    m_prevTriggerValue = kMissingValue;
    m_delayMs = 0;
    int phase = 0;
    if (m_start.IsWaitingForDelay()) {
        const std::tm now = CjeLocalTime(m_doc->Services().CalendarNow());
        const long long ms = static_cast<long long>(StartDelaySeconds(m_start.m_block, &now, nullptr)) * 1000;
        m_delayMs =
            static_cast<std::int32_t>(std::clamp<long long>(ms, 0, std::numeric_limits<std::int32_t>::max()));
        phase = 3;
    } else if (m_start.IsWaitingForCondition()) {
        phase = 2;
    }
    ResetRunMarks();
    BeginRecording(phase);
    SendBeginEvent(1);
    SetMonitorRate(m_doc->GetMonitor().GetFlag() != 0);
    NotifyStarted();
    CjeLoggerHostOf(m_doc).ShowProgress(*m_doc);
    return true;
}

bool CjeSenser::StartSnapshotReadings() {
    if (!CanStart() || !m_doc->GetSys())
        return false;
    // The sensor channels start again from the first item (CjeChannelAnalog::BeginSensing
    // erases them): what they hold goes only with the user's consent.
    if (m_doc->HasData() && !m_doc->ConfirmDataLoss(0))
        return false;
    // The snapshots fill the document from its first item: what an older recording left
    // beyond them must not stay behind them.
    m_doc->ClearData();
    CjeFace* face = CjeFaceOf(m_doc);
    LoggingRegimeRecord regime;
    MakeRegime(regime);
    if (!face->StartSnapshot(regime)) {
        ReportStartFailure();
        return false;
    }
    ResetRunMarks();
    BeginRecording(0);
    SetState(CjeLoggerState::Stepping);
    SendBeginEvent(2);
    // The panel, the Digits and the Bars show the readings only while the monitor follows
    // the run, as it does a recording.
    SetMonitorRate(m_doc->GetMonitor().GetFlag() != 0);
    NotifyStarted();
    return true;
}

bool CjeSenser::StartLiveReadings() {
    if (!CanStart() || !m_doc->GetSys())
        return false;
    // The sensor channels start again from the first item (CjeChannelAnalog::BeginSensing
    // erases them): what they hold goes only with the user's consent.
    if (m_doc->HasData() && !m_doc->ConfirmDataLoss(0))
        return false;
    CjeFace* face = CjeFaceOf(m_doc);
    LoggingRegimeRecord regime;
    MakeRegime(regime);
    if (!face->StartLiveValues(regime)) {
        ReportStartFailure();
        return false;
    }
    ResetRunMarks();
    m_lastItemTick = timeGetTime();
    BeginRecording(0);
    SetState(CjeLoggerState::Testing);
    SendBeginEvent(3);
    SetMonitorRate(m_doc->GetMonitor().GetFlag() != 0);
    NotifyStarted();
    return true;
}

// --- channels and inputs ------------------------------------------------------------------------

int CjeSenser::ItemLimit() const {
    const CjeChannelTime* time = TimeChannelOf(m_doc);
    if (!time)
        return 0;
    const TimespanBlock& block = time->GetTimespan().m_block;
    return block.noLimit ? block.noLimitItems : block.items;
}

void CjeSenser::SyncChannelsToInputs(CjeInputs& inputs) {
    if (!m_doc || !m_doc->GetSys())
        return;
    CjeSys& sys = *m_doc->GetSys();
    std::vector<int> selected;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].IsSelected())
            selected.push_back(static_cast<int>(i));
    std::vector<CjeChannelAnalog*> spare;
    for (CjeChannelAnalog* channel : AnalogChannels(sys)) {
        const int index = channel->m_input;
        auto wanted = std::find(selected.begin(), selected.end(), index);
        if (InputIndexValid(inputs, index) && wanted != selected.end()) {
            channel->SetFromInput(index, InfoOf(inputs[static_cast<std::size_t>(index)]));
            selected.erase(wanted);
        } else {
            spare.push_back(channel);
        }
    }
    for (int index : selected) {
        CjeChannelAnalog* channel = nullptr;
        if (!spare.empty()) {
            channel = spare.front();
            spare.erase(spare.begin());
        } else {
            channel = dynamic_cast<CjeChannelAnalog*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
        }
        if (channel)
            channel->SetFromInput(index, InfoOf(inputs[static_cast<std::size_t>(index)]));
    }
    for (CjeChannelAnalog* channel : spare)
        channel->Delete();
    MakeSymbolsUnique();
    sys.SetEvalMode(sys.m_useNames);
}

bool CjeSenser::CreateChannelsForInputs() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face || !m_doc || !m_doc->GetSys())
        return true;
    bool ok = true;
    for (std::size_t i = 0; i < face->m_inputs.size(); ++i) {
        if (!face->m_inputs[i].IsSelected())
            continue;
        auto* channel =
            dynamic_cast<CjeChannelAnalog*>(m_doc->GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        if (!channel) {
            ok = false;
            continue;
        }
        channel->SetFromInput(static_cast<int>(i), InfoOf(face->m_inputs[i]));
    }
    return ok;
}

void CjeSenser::MakeSymbolsUnique() {
    if (!m_doc || !m_doc->GetSys())
        return;
    CjeSys& sys = *m_doc->GetSys();
    const CjeSOBList& all = sys.GetAll();
    // The first free symbol made of the channel's symbol and a number.
    auto renew = [&all](CjeChannelAnalog* channel) {
        const CxxTString base = channel->GetSymbol();
        for (int n = 1;; ++n) {
            CxxTString candidate = base + CxxFormat(u"%d", n);
            CjeSOB* found = nullptr;
            if (!all.FindBySymbol(candidate, found)) {
                channel->SetSymbol(candidate);
                return;
            }
        }
    };
    const std::vector<CjeChannelAnalog*> channels = AnalogChannels(sys);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        bool clashed = false;
        for (std::size_t j = i + 1; j < channels.size(); ++j) {
            if (channels[j]->GetSymbol() == channels[i]->GetSymbol()) {
                renew(channels[j]);
                clashed = true;
            }
        }
        if (clashed)
            renew(channels[i]);
    }
}

void CjeSenser::FillLabelsFromInputs() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face || !m_doc || !m_doc->GetSys())
        return;
    for (CjeChannelAnalog* channel : AnalogChannels(*m_doc->GetSys())) {
        if (!InputIndexValid(face->m_inputs, channel->m_input))
            continue;
        const CjeInput& input = face->m_inputs[static_cast<std::size_t>(channel->m_input)];
        if (channel->m_comment.empty() && channel->GetName() == input.GetSensorName() &&
            channel->GetUnits() == input.GetSensorUnit())
            channel->m_comment = input.GetSensorClassKeyword();
    }
}

bool CjeSenser::InputsMatchChannels(int mode) {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face || !m_doc || !m_doc->GetSys())
        return false;
    const bool fast = mode == 1 && NeedsFastSensing();
    const CjeInputs& inputs = face->m_inputs;
    const std::vector<CjeChannelAnalog*> channels = AnalogChannels(*m_doc->GetSys());
    for (CjeChannelAnalog* channel : channels) {
        if (!InputIndexValid(inputs, channel->m_input))
            return false;
        const CjeInput& input = inputs[static_cast<std::size_t>(channel->m_input)];
        // The channel keeps the sensor class it was bound with as its fourth text.
        if (!input.IsSelected() || !channel->m_comment.EqualsNoCase(input.GetSensorClassKeyword()))
            return false;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].IsSelected())
            continue;
        const bool bound = std::any_of(channels.begin(), channels.end(), [i](const CjeChannelAnalog* c) {
            return c->m_input == static_cast<int>(i);
        });
        if (!bound)
            return false;
    }
    for (CjeChannelAnalog* channel : channels) {
        const CjeInput& input = inputs[static_cast<std::size_t>(channel->m_input)];
        if (!(fast ? input.m_sensor.GetOption3() : input.m_sensor.GetOption1()))
            return false;
    }
    return true;
}

bool CjeSenser::PrepareInputs(int mode) {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face)
        return false;
    while (!InputsMatchChannels(mode)) {
        const int kind = mode == 1 && NeedsFastSensing() ? 2 : 0;
        if (!face->ChangeInputSensor(0, kind))
            return false;
    }
    return true;
}

void CjeSenser::GetFastestPeriod(std::int32_t& period, std::int32_t& unit) const {
    const CjeFace* face = CjeFaceOf(m_doc);
    std::int32_t micro = face ? face->m_spec.m_faceInfo.fastestInterval : 0;
    if (micro == 0)
        micro = 10000;
    if (micro % 10000 == 0) {
        period = micro / 10000;
        unit = -100;
    } else if (micro % 1000 == 0) {
        period = micro / 1000;
        unit = -1000;
    } else {
        period = micro;
        unit = -1000000;
    }
}

bool CjeSenser::NeedsFastSensing() {
    const CjeFace* face = CjeFaceOf(m_doc);
    const CjeChannelTime* time = TimeChannelOf(m_doc);
    if (!face || !time)
        return false;
    std::int32_t period = 0;
    std::int32_t unit = 0;
    GetFastestPeriod(period, unit);
    return time->GetTimespan().ComparePeriodWith(period, unit) < 0 &&
           (face->m_spec.m_faceInfo.capabilities & kFastBlockSensing) != 0;
}

// --- runs ---------------------------------------------------------------------------------------

bool CjeSenser::SendStart(int mode) {
    CjeFace* face = CjeFaceOf(m_doc);
    const CjeChannelTime* time = TimeChannelOf(m_doc);
    if (!face || !time)
        return false;
    const CjdTimespan timespan = time->GetTimespan();
    if (mode == 1 && NeedsFastSensing())
        mode = 5;
    return face->StartSensing(timespan, mode);
}

bool CjeSenser::StartWithRetry(int mode) {
    while (!SendStart(mode)) {
        CjeChannelTime* time = TimeChannelOf(m_doc);
        if (!time)
            return false;
        CjdTimespan edited = time->GetTimespan();
        if (!CjeLoggerHostOf(m_doc).RunTimespan(edited))
            return false;
        if (m_doc->HasData() && !m_doc->ConfirmDataLoss(0))
            return false;
        m_doc->ClearData();
        time->ApplyTimespan(edited, true);
        m_doc->m_modified = true;
        m_doc->UpdateAllViews(nullptr, CjeHint::TimespanChanged, nullptr);
    }
    return true;
}

void CjeSenser::FillRemoteRecord(LoggingRegimeRecord& record) {
    record.start = m_start.m_block;
    if (const CjeChannelTime* time = TimeChannelOf(m_doc))
        record.timespan = time->GetTimespan().m_block;
    m_control.ToBlock(record.control);
    if (m_doc)
        m_doc->GetCursor().GetRegimeSettings(record.cursorMode, record.cursorFactor);
}

void CjeSenser::SetUpRemote() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face || !PrepareInputs(4) || !StartWithRetry(4))
        return;
    RemoteRegimeRecord record;
    std::memset(&record, 0, sizeof record);
    InitRemoteRegimeRecord(&record);
    FillRemoteRecord(record.regime);
    const CxxTString button = CxxMessages().GetText(IDS_REMOTE_BUTTON_START);
    const CxxTString condition = CxxMessages().GetText(IDS_REMOTE_CONDITION_START);
    SetRecordText(record.buttonStartText, button);
    SetRecordText(record.conditionStartText, condition);
    if (face->SetUpRemoteLogging(record))
        CxxGlobal::ShowMessageBox(record.regime.start.enabled != 0 ? condition : button,
                                  MB_ICONINFORMATION | MB_OK);
    else
        CjeGlobal::ReportInterfaceError(LastResult() & DriverResult::kErrorMask);
}

void CjeSenser::BeginRecording(int source) {
    SetState(CjeLoggerState::Running);
    m_phase = source;
    m_flag16 = m_flag17 = false;
    m_stopEnabled = true;
    m_flag26 = source != 0;
    m_flag27 = m_flag28 = false;
    m_flag29 = m_doc && m_doc->m_pauseLogging;
    m_flag30 = m_doc && m_doc->m_hideLogging;
}

bool CjeSenser::BeginRecordingChecked() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (face && face->StartRecordingNow()) {
        BeginRecording(0);
        return true;
    }
    StopTimed();
    CjeGlobal::ReportLinkFailed();
    return false;
}

bool CjeSenser::AppendSensingItem() {
    CjeReadingsBlock one;
    one.Append(ReadFace());
    return AppendSensingItems(one);
}

bool CjeSenser::AppendFrame(std::span<const InputReading> readings, const CjeInputs& inputs,
                            CjeReadingsBlock& block) {
    double* frame = block.AppendFrame(static_cast<int>(inputs.size()));
    if (!frame)
        return false;
    // Straight from where the driver's answer is kept into the block: the inputs take the
    // readings only once a run of them is handed out.
    const std::size_t given = std::min(readings.size(), inputs.size());
    for (std::size_t i = 0; i < given; ++i)
        *frame++ = readings[i].value;
    // The list holds inputs of its own class by value, never a driver's kind, so the reading
    // is the one that class answers: read with a direct call, not one through the table.
    for (std::size_t i = given; i < inputs.size(); ++i)
        *frame++ = inputs[i].CjeInput::GetValue();
    return true;
}

bool CjeSenser::AppendSensingItems(const CjeReadingsBlock& frames) {
    if (!m_doc || !m_doc->GetSys())
        return false;
    const int count = frames.Count();
    if (count == 0)
        return true;
    // The time of the tick's last item, kept with the logger: a recording stores a block
    // every tick, and nothing measures from this mark to an earlier reading.
    m_lastItemTick = CoarseTickCount();
    const int limit = ItemLimit();
    // A run knows how many items it can hold: the room for them is made at its first item,
    // not grown and moved as it goes. Where that much cannot be had, it grows as it goes.
    // (The document keeps room for one item more than it holds.)
    if (m_itemsDone == 0 && limit > 0 && limit < INT_MAX)
        m_doc->Reserve(limit + 1, 1);
    CjeLoggerHostOf(m_doc).SetProgress(*m_doc, m_itemsDone + count - 1, 0, limit - 1);
    if (!m_doc->RecordSensedItems(m_itemsDone, frames))
        return false;
    const CjeLoggerPart* active = m_doc->GetActiveLogger();
    if (!active || !active->IsReplayArmed()) {
        m_doc->m_modified = true;
        m_doc->m_hasData = true;
    }
    m_itemsDone += count;
    return true;
}

bool CjeSenser::FlushPending() {
    if (m_pending.Count() == 0)
        return true;
    const bool ok = AppendSensingItems(m_pending);
    m_pending.Clear();
    if (!ok) {
        CjeGlobal::ReportOutOfMemory();
        StopTimed();
    }
    return ok;
}

void CjeSenser::ShowPreTriggerReading() {
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    m_lastItemTick = timeGetTime();
    evaluation.NotifySensingSample(m_itemsDone, ReadFace());
    evaluation.NotifyMonitorStart();
}

int CjeSenser::ReadsAhead() const {
    // While a trigger is awaited, the start command follows the item that met it at once.
    if (m_phase == 2)
        return 1;
    // No further than the run can go before it may end by its count: the driver is not read
    // past the recording's last item. (Without a limit every item kept takes a read at least.)
    int left = kReadAheadItems;
    if (const CjeChannelTime* time = TimeChannelOf(m_doc)) {
        const TimespanBlock& block = time->GetTimespan().m_block;
        left = (block.noLimit ? block.noLimitItems : block.items) - (m_itemsDone + m_pending.Count());
    }
    return std::clamp(left, 1, kReadAheadItems);
}

std::int64_t CjeSenser::ReadingsPossibleBy(DWORD now) const {
    if (m_readingPeriodMs <= 0)
        return std::numeric_limits<std::int64_t>::max();
    // The clock wraps after 49 days; so does this bound, to a tighter one, never a looser.
    const double made = static_cast<double>(TickDifference(m_readingsSince, now)) / m_readingPeriodMs;
    return static_cast<std::int64_t>(std::min(2 * made, 1e15)) + kReadingsBeyondPace;
}

bool CjeSenser::PollTimed() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face || !m_doc || !m_doc->GetSys()) {
        StopTimed();
        return false;
    }
    const DWORD t0 = timeGetTime();
    if (m_phase == 3) {
        if (TickDifference(m_startTick, t0) >= static_cast<DWORD>(m_delayMs))
            return BeginRecordingChecked();
        return true;
    }
    // The items this poll reads go down as one block when it ends, or before anything that
    // needs them in the document: the parts and views then hear of them once.
    m_pending.Clear();
    // The budget is measured on the cheap clock, read once for every item the poll reads,
    // from a start read on that clock too.
    const DWORD budgetStart = CoarseTickCount();
    // The driver's reads in one go stop where this loop would: at its budget, asked before
    // each read. What they gave is taken in this poll, before anything else reaches the
    // driver (the link poll, a stop), as when each item was read on its own.
    const auto inBudget = [](std::uintptr_t start) {
        return TickDifference(static_cast<DWORD>(start), CoarseTickCount()) < kPollBudgetMs;
    };
    // A driver that gives more readings than the time since the start can have made is not
    // reading its interface: its run ends as a lost link would, at the first reading too
    // many, and this poll never reads more than one beyond what was possible.
    const std::int64_t possible = ReadingsPossibleBy(timeGetTime());
    while (face->HasSensingReadAhead() || inBudget(budgetStart)) {
        CjdReadAheadBound ahead;
        if (!face->HasSensingReadAhead()) {
            const std::int64_t upTo = std::max<std::int64_t>(possible - m_readingsTaken, 0) + 1;
            ahead.items = static_cast<int>(std::min<std::int64_t>(ReadsAhead(), upTo));
            ahead.more = inBudget;
            ahead.context = budgetStart;
        }
        if (!face->ReadSensingData(ahead)) {
            const bool failed = (LastResult() & DriverResult::kFailure) != 0;
            if (!FlushPending())
                return false;
            if (!failed)
                return true;
            StopTimed();
            CjeGlobal::ReportLinkLost();
            return false;
        }
        if (++m_readingsTaken > possible) {
            if (!FlushPending())
                return false;
            StopTimed();
            CjeGlobal::ReportLinkLost();
            return false;
        }
        if (m_phase == 2) {
            const int input = m_start.m_block.input;
            const double current = InputIndexValid(face->m_inputs, input)
                                       ? face->m_inputs[static_cast<std::size_t>(input)].GetValue()
                                       : kMissingValue;
            const double previous = m_prevTriggerValue;
            if (!IsMissing(current))
                m_prevTriggerValue = current;
            if (!m_start.IsTriggeredBy(previous, current)) {
                ShowPreTriggerReading();
                continue;
            }
            if (!BeginRecordingChecked())
                return false;
        }
        const TimespanBlock* block = nullptr;
        if (const CjeChannelTime* time = TimeChannelOf(m_doc))
            block = &time->GetTimespan().m_block;
        const bool noLimit = block && block->noLimit != 0;
        if (noLimit) {
            ++m_skipCount;
            if (m_skipCount < m_factor)
                continue;
            m_skipCount = 0;
            if (m_itemsDone + m_pending.Count() == ItemLimit()) {
                if (!FlushPending())
                    return false;
                m_doc->CompactRecording();
                m_itemsDone = (m_itemsDone + 1) / 2;
                m_prevFactor = m_factor;
                // The channels now hold half the items; the document's count follows them,
                // so that a run stopped before the next limit ends where its items end.
                m_doc->SetItemCount(m_itemsDone);
            }
        }
        // One frame per item read, from the readings where the face has them.
        if (!AppendFrame(face->SensedReadings(), face->m_inputs, m_pending) &&
            (!FlushPending() || !AppendFrame(face->SensedReadings(), face->m_inputs, m_pending)))
            return false;
        const int done = m_itemsDone + m_pending.Count();
        if (noLimit) {
            if (done == ItemLimit()) {
                if (!FlushPending())
                    return false;
                CjeChannelTime* time = TimeChannelOf(m_doc);
                if (!time || !time->CanCompact()) {
                    StopTimed();
                    return true;
                }
                const std::int32_t f = m_factor;
                m_factor = 2 * f;
                m_prevFactor = f;
                m_skipCount =
                    static_cast<std::int32_t>((static_cast<long long>(ItemLimit() - 1) * f) % (2LL * f));
            }
        } else if (block && done == block->items) {
            if (!FlushPending())
                return false;
            StopTimed();
            return true;
        }
    }
    return FlushPending();
}

bool CjeSenser::PollSnapshot() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face || !m_doc || !m_doc->GetSys()) {
        StopSnapshotReadings();
        return false;
    }
    const DWORD now = timeGetTime();
    const DWORD runTime = static_cast<DWORD>(m_tickOffset) + TickDifference(m_startTick, now);
    if (m_itemsDone == 0) {
        if (TickDifference(m_startTick, now) < kSnapshotPeriodMs)
            return true;
    } else if (TickDifference(m_lastItemTick, runTime) < kSnapshotPeriodMs) {
        // Both sides on the run's time scale: the last reading's time is stored on it.
        return true;
    }
    if (!face->ReadSnapshot()) {
        StopSnapshotReadings();
        CjeGlobal::ReportLinkLost();
        return false;
    }
    if (m_itemsDone > 0) {
        m_lastItemTick = runTime;
    } else {
        m_startTick = now;
        m_lastItemTick = 0;
    }
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    evaluation.NotifySampleBegin();
    evaluation.NotifyMonitorLive();
    evaluation.NotifySnapshotItem(m_itemsDone, ReadFace());
    evaluation.NotifySampleEnd();
    return true;
}

bool CjeSenser::StoreSnapshot() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (m_state != CjeLoggerState::Stepping || !face || !m_doc || !m_doc->GetSys())
        return false;
    if (!face->ReadSnapshot()) {
        StopSnapshotReadings();
        CjeGlobal::ReportLinkLost();
        return false;
    }
    // The first store starts the run's time scale; each later one is stored at its time on it.
    const DWORD now = timeGetTime();
    if (m_itemsDone > 0) {
        m_lastItemTick = static_cast<DWORD>(m_tickOffset) + TickDifference(m_startTick, now);
    } else {
        m_startTick = now;
        m_lastItemTick = 0;
    }
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    evaluation.NotifySampleBegin();
    evaluation.NotifySnapshotItem(m_itemsDone, ReadFace());
    evaluation.NotifySampleEnd();
    if (!m_doc->RecordItem(m_itemsDone)) {
        CjeGlobal::ReportOutOfMemory();
        StopSnapshotReadings();
        return false;
    }
    evaluation.NotifyMonitorStart();
    m_doc->m_modified = true;
    m_doc->m_hasData = true;
    ++m_itemsDone;
    return true;
}

bool CjeSenser::PollLive() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!face || !m_doc || !m_doc->GetSys()) {
        StopLiveReadings();
        return false;
    }
    const DWORD now = timeGetTime();
    if (TickDifference(m_lastItemTick, now) < kLivePeriodMs)
        return true;
    if (!face->ReadLiveValues()) {
        StopLiveReadings();
        CjeGlobal::ReportLinkLost();
        return false;
    }
    m_lastItemTick = now;
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    evaluation.NotifySampleBegin();
    evaluation.NotifyLiveItem(m_itemsDone, ReadFace());
    evaluation.NotifySampleEnd();
    evaluation.NotifyMonitorStart();
    return true;
}

void CjeSenser::EndRun() {
    // A test or snapshots none of which was stored leave no readings: what the run marked on
    // its channels (new values for the displays) is nothing the document must keep, so the
    // idle pass after the stop must not take it in as a change.
    const bool unchanged = m_doc && !m_doc->IsModified() && !m_doc->HasData();
    ResetState();
    NotifyStopped();
    if (m_doc && m_doc->GetSys())
        m_doc->GetSys()->GetEvaluation().NotifyLoggingEnd(m_doc->GetItemsRecorded());
    if (unchanged && m_doc->GetSys() && !m_doc->HasData()) {
        m_doc->GetSys()->GetAll().SetChanged(false);
        m_doc->m_modified = false;
    }
}

void CjeSenser::StopTimed() {
    if (CjeFace* face = CjeFaceOf(m_doc))
        face->StopSensing();
    EndRun();
    if (m_doc)
        CjeLoggerHostOf(m_doc).HideProgress(*m_doc);
}

void CjeSenser::StopSnapshotReadings() {
    if (CjeFace* face = CjeFaceOf(m_doc))
        face->StopSnapshot();
    EndRun();
}

void CjeSenser::StopLiveReadings() {
    if (CjeFace* face = CjeFaceOf(m_doc))
        face->StopLiveValues();
    EndRun();
}

void CjeSenser::EditStartCondition() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!m_doc || !face || !CjeLoggerHostOf(m_doc).RunStartCondition(m_start, face->m_inputs))
        return;
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::StartEdited, nullptr);
}

void CjeSenser::EditControl() {
    CjeFace* face = CjeFaceOf(m_doc);
    if (!m_doc || !face || !CjeLoggerHostOf(m_doc).RunControl(m_control, face->m_inputs))
        return;
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::ControlEdited, nullptr);
}
