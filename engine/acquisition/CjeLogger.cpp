/*
 * Carries the state common to the loggers and runs a replay, which feeds the document's existing
 * items through the evaluation list again at a chosen pace. StartReplay prepares, asks its
 * questions, arms and begins the run. ReplayTick then works out how many items are due and passes
 * each to AppendReplayItem, until StopReplay returns the logger to the armed state or CancelReplay
 * disarms it. m_itemsDone is both the count of delivered items and the index of the next one.
 * Test, Start, Stop, Step and Pause2 only report that they are not implemented, so real logging
 * has to come from a derived class.
 */
#include "engine/acquisition/CjeLogger.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxRuntime.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/driver/CjeFace.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

// The main window's File New command, which a cancelled virtual-logging start falls back to.
constexpr int kFileNewCommand = 57600;

void LoadText(CxxTString& text, UINT id) {
    text = CxxMessages().GetText(id);
}

// What a channel's items say about the document's data: 0 none, 2 a grid the document
// rebuilds (the item channel, a regular time channel, a defined variable), 1 recorded.
int ItemsKind(CjeSOB* object) {
    // A null object fails the cast as well and so counts as having no items.
    auto* channel = dynamic_cast<CjeChannel*>(object);
    if (!channel || !channel->HasItems())
        return 0;
    const CjeSOBKind kind = channel->GetKind();
    if (kind == CjeSOBKind::ItemChannel || kind == CjeSOBKind::SteppedVariable ||
        kind == CjeSOBKind::FormulaVariable)
        return 2;
    if (auto* time = dynamic_cast<CjeChannelTime*>(channel))
        return time->GetItemsState() == 2 ? 2 : 1;
    return 1;
}

} // namespace

// Sorts the data at stake into a reason for ConfirmDataLoss: 0 when no channel holds recorded
// items, 4 when there are only recorded ones, 3 when grids exist beside them. A document with
// nothing but grids gives 0, since those can be rebuilt.
int CjeReplayLossReason(CjeDoc& doc) {
    CjeSys* sys = doc.GetSys();
    if (!sys)
        return 0;
    bool recorded = false;
    bool grid = false;
    for (CjeSOB* object : sys->GetChannels()) {
        const int kind = ItemsKind(object);
        recorded = recorded || kind == 1;
        grid = grid || kind == 2;
    }
    if (!recorded)
        return 0;
    return grid ? 3 : 4;
}

CjeLogger::CjeLogger() {
    m_startTick = timeGetTime();
    m_lastItemTick = m_startTick;
    // Not the virtual one: a derived logger's own reset runs in its own constructor.
    CjeLogger::ResetState();
}

CjeLogger::~CjeLogger() = default;

CxxDynamic& CjeLogger::Creator() {
    return CxxDynamicCreator<CjeLogger>::Instance("CjeLogger");
}

// The order of the exchanges is the file format, so a field must not be moved without a new
// version. Storing takes the first branch, the layout read for version 4 and up. Versions 2 and 3
// hold flags 18 and 19 ahead of 16 and 17, and older data has only 16 and 17, so the others are
// cleared.
void CjeLogger::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    std::int32_t state = static_cast<std::int32_t>(m_state);
    ar.Exchange(state);
    ar.Exchange(m_phase);
    if (ar.IsStoring() || version >= 4) {
        ar.Exchange(m_flag16);
        ar.Exchange(m_flag17);
        ar.Exchange(m_flag18);
        ar.Exchange(m_flag19);
        ar.Exchange(m_flag20);
        ar.Exchange(m_flag21);
        ar.Exchange(m_flag22);
        ar.Exchange(m_flag23);
        ar.Exchange(m_flag24);
    } else if (version >= 2) {
        ar.Exchange(m_flag18);
        ar.Exchange(m_flag19);
        ar.Exchange(m_flag16);
        ar.Exchange(m_flag17);
        ar.Exchange(m_flag20);
        ar.Exchange(m_flag21);
        ar.Exchange(m_flag22);
        ar.Exchange(m_flag23);
        ar.Exchange(m_flag24);
    } else {
        ar.Exchange(m_flag16);
        ar.Exchange(m_flag17);
        m_flag18 = m_flag19 = m_flag20 = m_flag21 = m_flag22 = m_flag23 = m_flag24 = false;
    }
    ar.Exchange(m_stopEnabled);
    ar.Exchange(m_flag26);
    // Flag 28 comes before flag 27 in the stream; putting them in numeric order would swap the two
    // when existing documents are read.
    ar.Exchange(m_flag28);
    ar.Exchange(m_flag27);
    ar.Exchange(m_flag29);
    ar.Exchange(m_flag30);
    std::int32_t itemsDone = m_itemsDone;
    ar.Exchange(itemsDone);
    ar.Exchange(m_tickOffset);
    ar.Exchange(m_startTick);
    ar.Exchange(m_lastItemTick);
    // The state and the count travel through 32-bit locals, so the members are written back only
    // when loading.
    if (ar.IsLoading()) {
        m_state = static_cast<CjeLoggerState>(state);
        m_itemsDone = itemsDone;
    }
}

// --- the virtual interface ----------------------------------------------------------------------

void CjeLogger::Test() {
    CxxGlobal::NotImplemented();
}

void CjeLogger::Stop() {
    CxxGlobal::NotImplemented();
}

void CjeLogger::Start() {
    CxxGlobal::NotImplemented();
}

void CjeLogger::Step() {
    CxxGlobal::NotImplemented();
}

void CjeLogger::Pause2() {
    CxxGlobal::NotImplemented();
}

bool CjeLogger::IsControlActive() {
    return m_replayArmed ? IsReplayControlActive() : false;
}

int CjeLogger::GetControlText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayControlText(text);
    LoadText(text, IDS_LOGGER_OUTPUT);
    return 0;
}

int CjeLogger::GetStateText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayStateText(text);
    LoadText(text, IDS_LOGGER_READY);
    return 1;
}

int CjeLogger::GetActivityText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayActivityText(text);
    LoadText(text, IDS_LOGGER_LOGGING);
    return 0;
}

int CjeLogger::GetReplayControlText(CxxTString& text) {
    LoadText(text, IDS_LOGGER_OUTPUT);
    return 0;
}

int CjeLogger::GetReplayStateText(CxxTString& text) {
    // A default text that GetWaitingText may replace; when it answers false it has left the text
    // alone.
    LoadText(text, IDS_LOGGER_READY);
    if (m_state == CjeLoggerState::Idle)
        return 1;
    // A range test, so it depends on the order of the enumerators from Running to Testing.
    if (m_state >= CjeLoggerState::Running && m_state <= CjeLoggerState::Testing)
        return GetWaitingText(text) ? 1 : 0;
    return 0;
}

int CjeLogger::GetReplayActivityText(CxxTString& text) {
    LoadText(text, IDS_LOGGER_REPLAY);
    return m_state != CjeLoggerState::Idle ? 2 : 0;
}

// The phase is taken from the document's active logger, which may be another one than this. Phase
// 2 gives the trigger text and phase 3 the delay text; in any other phase the caller's text is
// kept.
bool CjeLogger::GetWaitingText(CxxTString& text) const {
    if (!m_doc)
        return false;
    // Mostly asked of the active logger itself, at every tick of its run.
    const CjeLoggerPart* part = m_doc->GetActiveLogger();
    const auto* active = part == this ? this : dynamic_cast<const CjeLogger*>(part);
    if (!active)
        return false;
    if (active->m_phase == 2) {
        LoadText(text, IDS_LOGGER_TRIGGER);
        return true;
    }
    if (active->m_phase == 3) {
        LoadText(text, IDS_LOGGER_DELAY);
        return true;
    }
    return false;
}

bool CjeLogger::IsActiveLogger() const {
    return m_doc && m_doc->GetActiveLogger() == this;
}

// Only an item already delivered lowers the count. With 5 done, deleting index 2 leaves 4, while
// deleting index 5 leaves 5.
void CjeLogger::ItemDeleted(int index) {
    if (index < m_itemsDone)
        --m_itemsDone;
}

void CjeLogger::ItemDeletedAlt(int index) {
    if (index < m_itemsDone)
        --m_itemsDone;
}

void CjeLogger::ItemsRemoved(int count) {
    // Clamped because more items may be removed than were delivered: 3 done and 5 removed gives 0,
    // not -2.
    m_itemsDone = std::max(0, m_itemsDone - count);
}

void CjeLogger::ItemCountSet(int count) {
    m_itemsDone = std::min(m_itemsDone, count);
}

void CjeLogger::NotifyRunning() {
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, CjeHint::RunningTick, nullptr);
}

void CjeLogger::NotifyStopped() {
    if (!m_doc)
        return;
    // The monitor restarts before the views hear of the stop, so they refresh from the restarted
    // monitor.
    m_doc->GetMonitor().Restart();
    m_doc->UpdateAllViews(nullptr, CjeHint::LoggerStopped, nullptr);
    m_doc->UpdateAllViews(nullptr, CjeHint::LoggerStoppedMonitor, nullptr);
}

void CjeLogger::NotifyStarted() {
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, CjeHint::LoggerStarted, nullptr);
}

// Restarts the monitor in the middle of a run and announces it as a stop followed by a start. It
// acts only for the active logger and only while the monitor's source is 1.
void CjeLogger::RestartMonitor() {
    if (!IsActiveLogger())
        return;
    CjeMonitorPart& monitor = m_doc->GetMonitor();
    if (monitor.GetSource() != 1)
        return;
    // Read before the restart so that the same setting can be put back by SetMonitorRate
    // afterwards.
    const int flag = monitor.GetFlag();
    monitor.Restart();
    m_doc->UpdateAllViews(nullptr, CjeHint::LoggerStopped, nullptr);
    m_doc->UpdateAllViews(nullptr, CjeHint::LoggerStoppedMonitor, nullptr);
    SetMonitorRate(flag != 0);
    NotifyStarted();
}

// Answers whether the hint was dealt with, so a caller can go on to the hints of its own.
// ModeChanging counts as dealt with even when the logger is not in its own mode and nothing is
// stopped.
bool CjeLogger::FollowDocumentHint(CjeHint hint, bool inOwnMode) {
    switch (hint) {
    case CjeHint::ModeChanging:
        if (inOwnMode)
            Stop();
        return true;
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
        ResetState();
        return true;
    case CjeHint::AxisChannelChanged:
    case CjeHint::ZoomView:
    case CjeHint::AxisChannelsSet:
        RestartMonitor();
        return true;
    default:
        return false;
    }
}

void CjeLogger::SetMonitorRate(bool flag) {
    if (m_doc)
        m_doc->GetMonitor().SetAnalysis(1, flag ? 1 : 0, 99);
}

void CjeLogger::SetMonitoredInput(int value) {
    if (!m_doc)
        return;
    // The input changes between a stop and a start notice, so the views drop what belongs to the
    // old input before the new one begins.
    NotifyStopped();
    m_doc->GetCursor().SetMonitoredInput(value);
    SetMonitorRate(m_doc->GetMonitor().GetFlag() != 0);
    NotifyStarted();
}

// --- state --------------------------------------------------------------------------------------

void CjeLogger::SetState(CjeLoggerState state) {
    // Compared before the assignment, as the test below needs the old state. Running to Idle turns
    // the fast tick off, Idle to Idle does not touch it, and any other state turns it on.
    const bool changed = state != m_state;
    m_state = state;
    // An idle logger that is reset (a new or loaded document, a hint to an idle document)
    // leaves the flag alone: another document's run still needs the fast tick.
    if (state != CjeLoggerState::Idle || changed)
        if (CjeGlobal* global = CjeGlobal::Get())
            global->SetFast(state != CjeLoggerState::Idle);
}

// Back to the plain idle state, with replay disarmed. Flags 18 to 24 are not part of the reset and
// keep their values.
void CjeLogger::ResetState() {
    SetState(CjeLoggerState::Idle);
    m_phase = 0;
    m_flag16 = m_flag17 = false;
    m_stopEnabled = false;
    m_flag26 = m_flag27 = m_flag28 = true;
    m_flag29 = m_flag30 = false;
    m_replayArmed = false;
}

// The idle state between replay runs. It differs from ResetState in flags 27 and 28, which are off
// here, and in leaving the logger armed, which switches the text methods to their replay versions.
void CjeLogger::ArmReplay() {
    SetState(CjeLoggerState::Idle);
    m_phase = 0;
    m_flag16 = m_flag17 = false;
    m_stopEnabled = false;
    m_flag26 = true;
    m_flag27 = m_flag28 = false;
    m_flag29 = m_flag30 = false;
    m_replayArmed = true;
}

void CjeLogger::BeginReplayRun(int source) {
    SetState(CjeLoggerState::Running);
    // The source becomes the phase, so a run begun with 2 or 3 shows the trigger or delay text.
    // StartReplay passes 0, which also leaves flag 26 off.
    m_phase = source;
    m_flag16 = m_flag17 = false;
    m_stopEnabled = true;
    m_flag26 = source != 0;
    m_flag27 = m_flag28 = false;
    m_flag29 = true;
    m_flag30 = false;
    m_replayArmed = true;
}

// --- virtual logging ----------------------------------------------------------------------------

bool CjeLogger::StartReplay() {
    if (!m_doc || !m_doc->GetSys())
        return false;
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    std::int32_t total = 0;
    if (!evaluation.PrepareReplay(0, total)) {
        CjeGlobal::ReportOutOfMemory();
        return false;
    }
    m_replayTotal = total;
    // A replay writes the document's own items back, so only what is not saved yet could
    // be lost. Both questions come before anything changes: a refusal or a cancelled
    // duration leaves every reading where it was.
    const bool wasArmed = m_replayArmed;
    // Asked only on the first start. An armed logger has been through this question already and
    // goes straight to the duration.
    if (!wasArmed && m_doc->HasData() && m_doc->IsModified() &&
        !m_doc->ConfirmDataLoss(CjeReplayLossReason(*m_doc)))
        return false;
    if (!RunReplayDialog(wasArmed))
        return false;

    // From here on the document changes, so every way to refuse has to stay above this line.
    m_doc->GetCursor().Clear();
    m_itemsDone = 0;
    m_tickOffset = 0;
    m_startTick = timeGetTime();
    m_lastItemTick = 0;
    m_pausedTime = 0;

    // The document is recalculated before the evaluation list hears of the start, so the replay
    // begins from the rebuilt state.
    m_doc->Recalculate(false);
    evaluation.NotifyReplayStart(m_itemsDone);

    ArmReplay();
    CjeLoggerHost& host = CjeLoggerHostOf(m_doc);
    if (!wasArmed) {
        host.RefreshPanelStatus(*m_doc);
        host.UpdateModePane(*m_doc);
        host.ClearFrameworkModified(*m_doc);
    }

    BeginReplayRun(0);
    // Taken again because the recalculation and the host calls used up time. Counted as elapsed,
    // that time would make the first tick deliver a burst of items.
    m_startTick = timeGetTime();
    if (!m_doc->GetMonitor().SetAnalysis(1, 0, 100)) {
        CjeGlobal::ReportOutOfMemory();
        // Leaves the logger armed and idle and takes back the running state, so a failed start
        // does not go on ticking.
        StopReplay();
        return false;
    }
    NotifyStarted();
    host.ShowProgress(*m_doc);
    return true;
}

bool CjeLogger::RunReplayDialog(bool wasArmed) {
    ReplayDurationRequest request;
    request.wasArmed = wasArmed;
    // The last chosen duration is offered first; the dialog's answer comes back in the same
    // request and is stored only when it was accepted.
    request.durationMs = m_doc->Services().ReplayDuration();
    CjeLoggerHost& host = CjeLoggerHostOf(m_doc);
    if (!host.RunReplayDuration(request)) {
        // Nothing has changed yet: the logger stays as armed as it was.
        host.PostCommand(kFileNewCommand);
        return false;
    }
    m_doc->Services().SetReplayDuration(request.durationMs);
    return true;
}

// Delivers the items that should have appeared by now. The number is worked out afresh from the
// elapsed time at each call, so a late or shortened tick is made up by the next one. False means
// only that an item could not be appended.
bool CjeLogger::ReplayTick() {
    // Also ends a replay of zero items at the first tick.
    if (m_itemsDone >= m_replayTotal) {
        StopReplay();
        return true;
    }
    const DWORD now = timeGetTime();
    // Time spent paused is taken off, so a pause delays the items instead of releasing them all at
    // once.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(TickDifference(m_startTick, now)) -
                                  static_cast<std::uint32_t>(m_pausedTime);
    const std::int32_t duration = m_doc->Services().ReplayDuration();
    // A duration that cannot pace (none was ever chosen) delivers everything at once
    // rather than dividing by zero.
    std::int64_t due = m_replayTotal - m_itemsDone;
    if (duration > 0) {
        // The product is formed in double, where a long run with many items cannot overflow as it
        // could in 32 bits. With 200 items over 10000 ms, 2530 ms elapsed give a share of 50.6,
        // rounded up to 51; with 40 done, 11 are due.
        const float share = static_cast<float>(static_cast<double>(elapsed) * m_replayTotal / duration);
        const float ceiling = static_cast<float>(std::ceil(share));
        due = static_cast<std::int64_t>(ceiling) - m_itemsDone;
    }
    while (due >= 1) {
        // A tick starts no further item once 10 ms have passed, so the program stays responsive;
        // what is left over counts as due next time.
        if (TickDifference(now, timeGetTime()) >= 10)
            return true;
        if (!AppendReplayItem()) {
            StopReplay();
            CjeGlobal::ReportOutOfMemory();
            return false;
        }
        // Past the end of the duration the due count exceeds what exists: 12000 ms in the example
        // above give a share of 240 for 200 items. This check ends the run at the last real item.
        if (m_itemsDone >= m_replayTotal) {
            StopReplay();
            return true;
        }
        --due;
    }
    return true;
}

// Passes one item through the evaluation list and then into the document. The sample begin and end
// notices must enclose the replay item, and all steps use the same index.
bool CjeLogger::AppendReplayItem() {
    if (!m_doc || !m_doc->GetSys())
        return false;
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    m_lastItemTick = timeGetTime();
    evaluation.NotifySampleBegin();
    evaluation.NotifyReplayItem(m_itemsDone);
    evaluation.NotifySampleEnd();
    // Item indexes start at 0, so the upper bound is the total less one and the last item fills
    // the progress display.
    CjeLoggerHostOf(m_doc).SetProgress(*m_doc, m_itemsDone, 0, m_replayTotal - 1);
    if (!m_doc->RecordItem(m_itemsDone))
        return false;
    evaluation.NotifyMonitorStart();
    // Raised only after the document has recorded the item, so a failure leaves the count at what
    // was really delivered.
    ++m_itemsDone;
    return true;
}

void CjeLogger::StopReplay() {
    // Armed again rather than reset, so another run can start without the data question. It comes
    // before the notices, so that whoever reacts to them finds an idle logger.
    ArmReplay();
    NotifyStopped();
    if (!m_doc)
        return;
    // Told after the state has settled, with the document's own count of recorded items and not
    // the replay's.
    if (CjeSys* sys = m_doc->GetSys())
        sys->GetEvaluation().NotifyLoggingEnd(m_doc->GetItemsRecorded());
    CjeLoggerHostOf(m_doc).HideProgress(*m_doc);
}

// Leaves replay altogether, where StopReplay stays armed; the next StartReplay may therefore ask
// about unsaved data again. Answers false, with nothing changed, when replay was not armed.
bool CjeLogger::CancelReplay() {
    if (!m_replayArmed)
        return false;
    m_replayArmed = false;
    ResetState();
    NotifyStopped();
    if (m_doc)
        CjeLoggerHostOf(m_doc).HideProgress(*m_doc);
    return true;
}

// An armed replay counts as busy even while its state is idle, and this logger is checked along
// with the others. The scope must be in state 0 too, and without a document the answer is false.
bool CjeLogger::AllLoggersIdle() const {
    if (!m_doc)
        return false;
    for (CjeLoggerPart* logger : m_doc->Loggers())
        if (logger->GetState() != CjeLoggerState::Idle || logger->IsReplayArmed())
            return false;
    return m_doc->GetScope().GetState() == 0;
}

bool CjeLogger::ReadyToStartWithInterface() const {
    if (!AllLoggersIdle())
        return false;
    // The idle check above has already ruled out a missing document; a missing interface gives
    // false.
    const CjeFace* face = CjeFaceOf(m_doc);
    return face && face->IsConnected() && !face->IsBusy();
}

// No channel at all is usable. A time kind passes at once only when it is a time variable, and
// another kind only when it is not among the recorded kinds. What remains must either hold items
// already or have a reference target in the document.
bool CjeLogger::IsChannelUsableWithRecorded(const CjeChannel* channel,
                                            std::initializer_list<CjeSOBKind> recordedKinds) const {
    if (!channel)
        return true;
    auto* object = const_cast<CjeChannel*>(channel);
    const CjeSOBKind kind = object->GetKind();
    if (IsTimeKind(kind)) {
        if (auto* time = dynamic_cast<CjeChannelTime*>(object); time && time->m_isTimeVariable)
            return true;
    } else if (std::find(recordedKinds.begin(), recordedKinds.end(), kind) == recordedKinds.end()) {
        return true;
    }
    if (object->HasItems())
        return true;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    int flags = 0;
    return sys && sys->FindReferenceTarget(object, 0, flags) != 0;
}
