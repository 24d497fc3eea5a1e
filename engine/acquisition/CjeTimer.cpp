/*
 * Runs light-gate timing for a document, from the start of a run to the recorded items.
 * BeginTiming settles parameters, old data and channels and then starts the interface. On each
 * Poll, PollEvents reads queued events and hands them to ProcessEvent, which feeds the gate
 * processor, computes the current values, tells the evaluation list and records items. StopTiming
 * ends the run. The run, the set-up commands and the channels' questions share the set-up, the
 * item data and the current result. Interface, lamps and dialogs are reached through a host.
 */
#include "engine/acquisition/CjeTimer.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxRuntime.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelTimerBase.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/driver/CjeFace.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <exception>
#include <vector>

namespace {

// Bit 15 of a driver result: the interface failed, the link is gone.
constexpr std::int32_t kResultFailed = 0x8000;
// One poll reads events for at most this long, so that a flood of them cannot hold the
// user-interface thread; the rest stay queued for the next tick.
constexpr DWORD kTimerPollBudgetMs = 50;

CjeTimerHost& QuietHost() {
    static CjeTimerHost host;
    return host;
}

// The program's face and control panel, as the document's services give them; the quiet one
// where there is no document or no program behind it.
CjeTimerHost& HostOf(CjeDoc* doc) {
    // A document's services may have no host to give, so null is possible even with a document.
    // Callers get a reference they need not check.
    CjeTimerHost* host = doc ? doc->Services().TimerHost() : nullptr;
    return host ? *host : QuietHost();
}

// The channels each gate arrangement needs, as result kinds (0 none): the first result
// channel, the second and the time channel.
struct ChannelKinds {
    int first, second, time;
};
// The kinds decide what ConfigureChannels keeps, makes or deletes. For kTimingAtAThenB that is a
// result channel for each gate and a time channel for the stretch between them; kTimingAtAOrB has
// no such stretch, so its time kind is 0.
ChannelKinds RequiredChannels(int type) {
    switch (type) {
    case kTimingFromAToB:
        return {kResultAToB, 0, 0};
    case kTimingAtAThenB:
        return {kResultGateA, kResultGateB, kResultAToB};
    case kTimingAtAOrB:
        return {kResultGateA, kResultGateB, 0};
    case kTimingSequenceAtA:
        return {kResultGateA, 0, kResultGateA};
    default:
        return {kResultGateA, 0, 0};
    }
}

void LoadTimerText(CxxTString& text, UINT id) {
    text = CxxMessages().GetText(id);
}

} // namespace

// --- the quiet host reads the program's face -----------------------------------------------------

bool CjeTimerHost::StartEvents(CjeDoc& doc) {
    CjeFace* face = CjeFaceOf(&doc);
    return face && face->StartTiming();
}

bool CjeTimerHost::ReadEvent(CjeDoc& doc, std::int32_t& bits, std::int64_t& delta) {
    CjeFace* face = CjeFaceOf(&doc);
    // The run record is read only after ReadTimerEvents succeeds; otherwise bits and delta keep
    // what the caller put in them.
    if (!face || !face->ReadTimerEvents())
        return false;
    bits = face->m_runRecord.timerBits;
    delta = face->m_runRecord.timerDelta;
    return true;
}

std::int32_t CjeTimerHost::LastResult() {
    CjeGlobal* global = CjeGlobal::Get();
    // Without the global object 0 is answered, which PollEvents takes for an empty queue and not
    // for a lost link.
    return global ? global->GetLastResult() : 0;
}

bool CjeTimerHost::StopEvents(CjeDoc& doc) {
    CjeFace* face = CjeFaceOf(&doc);
    return face && face->StopTiming();
}

// --- the part ------------------------------------------------------------------------------------

CjeTimer::CjeTimer() {
    ResetState();
    m_recordArmed = false;
}

CjeTimer::~CjeTimer() = default;

CxxDynamic& CjeTimer::Creator() {
    return CxxDynamicCreator<CjeTimer>::Instance("CjeTimer");
}

void CjeTimer::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeLogger::Serialize(ar);
    // The order of the exchanges is the file layout: set-up, item data, the old event list where
    // there is one, then the current result and the arming flag. Another order would make stored
    // documents unreadable.
    ar.Exchange(m_setup, m_data);
    if (ar.IsLoading() && version < 2) {
        // The first timing documents kept the raw events as well; the items' times are all
        // that is needed of them.
        m_eventData.Serialize(ar);
        m_eventData.clear();
    }
    ar.Exchange(m_datum, m_values, m_recordArmed);
    if (ar.IsLoading())
        ResetState();
}

void CjeTimer::OnUpdate(const CjeHintNote& note) {
    // A run is ended through the interface before the reset that a changed mode or document
    // brings: reset alone, the interface would go on reporting gate events that nothing reads
    // any more, and the next Start would find it still timing.
    if ((note.hint == CjeHint::ModeChanged || note.hint == CjeHint::Modified) && !m_replayArmed)
        Stop();
    FollowDocumentHint(note.hint, IsTimingMode());
}

bool CjeTimer::IsTimingMode() const {
    // False without a document, so callers may use m_doc once this has answered true.
    return m_doc && m_doc->GetMode() == CjeDocMode::Timing;
}

CjeTimer* CjeGetTimer(CjeDoc* doc) {
    return doc ? dynamic_cast<CjeTimer*>(&doc->GetTimer()) : nullptr;
}

// --- the logger interface ------------------------------------------------------------------------

bool CjeTimer::PrepareForDocument() {
    // The defaults come first because ConfigureChannels reads the set-up type to decide which
    // channels the document needs.
    m_setup.ResetDefaults();
    ClearItems();
    if (!ConfigureChannels(false))
        return false;
    ResetState();
    return true;
}

bool CjeTimer::IsChannelUsable(const CjeChannel* channel) const {
    // Sensor channels stand idle in a timing run unless they hold data or something
    // refers to them.
    return IsChannelUsableWithRecorded(channel, {CjeSOBKind::AnalogChannel});
}

int CjeTimer::GetStateText(CxxTString& text) {
    // A replay has its own texts. Otherwise the text is loaded when idle too, and only the return
    // value tells the two cases apart.
    if (m_replayArmed)
        return GetReplayStateText(text);
    LoadTimerText(text, IDS_LOGGER_READY);
    return m_state != CjeLoggerState::Idle ? 3 : 0;
}

int CjeTimer::GetActivityText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayActivityText(text);
    LoadTimerText(text, IDS_LOGGER_TIMING);
    return m_state != CjeLoggerState::Idle ? 3 : 0;
}

void CjeTimer::ClearItems() {
    m_data.Empty();
    // When idle the processor is left alone, since BeginTiming configures it afresh. With
    // m_itemsDone back at 0 the next recorded result goes to item 0.
    if (m_state != CjeLoggerState::Idle)
        m_processor.RestartPair();
    m_itemsDone = 0;
}

void CjeTimer::Reserve(int count) {
    if (count <= 0)
        return;
    // Only announced: the data holds the datums recorded, never room for every item.
    m_data.reserve(static_cast<std::size_t>(count));
}

void CjeTimer::ItemAt(int item) {
    // Clears the given item and those after it; the number of items stays as it is.
    m_data.ClearFrom(item);
}

void CjeTimer::GetDatum(int item) {
    // The copy goes into the data, not out of it: the current result in m_datum is stored under
    // this item.
    m_data.SetDatum(item, m_datum);
}

void CjeTimer::ItemDeleted(int item) {
    m_data.DeleteAt(item);
    if (m_state != CjeLoggerState::Idle)
        m_processor.RestartPair();
    // Later items move down, so the next index to record moves with them. With 5 done, deleting
    // item 2 leaves 4, while deleting item 5 or a later one changes nothing here.
    if (item < m_itemsDone)
        --m_itemsDone;
}

void CjeTimer::ItemDeletedAlt(int item) {
    m_data.ClearFrom(item);
    if (m_state != CjeLoggerState::Idle)
        m_processor.RestartPair();
    if (item < m_itemsDone)
        --m_itemsDone;
}

void CjeTimer::ItemsRemoved(int count) {
    m_data.DeleteFront(count);
    if (m_state != CjeLoggerState::Idle)
        m_processor.RestartPair();
    // The index follows the items that moved to the front and stops at 0: 7 done and 3 removed
    // gives 4, 2 done and 3 removed gives 0.
    m_itemsDone = m_itemsDone - count < 0 ? 0 : m_itemsDone - count;
}

void CjeTimer::ItemCountSet(int count) {
    m_data.Resize(count);
}

void CjeTimer::Start() {
    BeginTiming(CjeLoggerState::Running);
}

// From idle a Step begins a single run. During one it only re-arms recording, and while recording
// is still armed it does nothing, so repeated Steps do not queue up cycles.
void CjeTimer::Step() {
    if (m_state == CjeLoggerState::Idle) {
        BeginTiming(CjeLoggerState::Stepping);
        return;
    }
    // A single run that finished its cycle records the next one too.
    if (m_state == CjeLoggerState::Stepping && !m_recordArmed) {
        m_recordArmed = true;
        // Events were still processed while recording was disarmed, so a passage may already be
        // under way. The flag and the lamps take the processor's present state instead of assuming
        // that it waits.
        m_flag27 = !m_processor.m_waiting;
        if (m_doc)
            HostOf(m_doc).SwapLamps(*m_doc, m_processor.m_waiting);
    }
}

void CjeTimer::Test() {
    BeginTiming(CjeLoggerState::Testing);
}

// The test relies on the order of the CjeLoggerState values from Running to Testing. Outside that
// range nothing happens, so OnUpdate can call this without asking whether a run is on.
void CjeTimer::Stop() {
    if (m_state >= CjeLoggerState::Running && m_state <= CjeLoggerState::Testing)
        StopTiming();
}

void CjeTimer::Poll() {
    if (m_state >= CjeLoggerState::Running && m_state <= CjeLoggerState::Testing)
        PollEvents();
}

// --- start queries -----------------------------------------------------------------------------

bool CjeTimer::CanStart() const {
    return IsTimingMode() && ReadyToStartWithInterface();
}

// A single run that finished its cycle is still in the Stepping state, which CanStart does not
// accept; the second half lets the command through while recording is disarmed.
bool CjeTimer::CanStep() const {
    return CanStart() || (IsTimingMode() && m_state == CjeLoggerState::Stepping && !m_recordArmed);
}

// --- the channels' questions ---------------------------------------------------------------------

double CjeTimer::GetResultValue(int kind, int item) const {
    // Both arguments are integers and their order turns round here: callers give the kind first,
    // the data takes the item first. A swap would compile and read the wrong item.
    return m_data.GetValue(item, kind, m_setup);
}

double CjeTimer::GetResultTime(int kind, int item) const {
    return m_data.GetScalar(item, kind, m_setup);
}

// Reads m_values, which ProcessEvent refreshes before it tells the evaluation list, so a channel
// asked during that notice sees the new result. A time channel gets a time, other timing channels
// the quantity now set, and a channel of another sort gets kTimingMissing.
double CjeTimer::GetCurrentValue(const CjeChannel* channel) const {
    auto* timing = dynamic_cast<const CjeChannelTimerBase*>(channel);
    if (!timing)
        return kTimingMissing;
    if (dynamic_cast<const CjeChannelTimerTime*>(channel))
        return m_values.GetScalar(timing->m_resultKind);
    return m_values.GetValue(timing->m_resultKind, m_setup.m_quantity);
}

// --- set-up commands -----------------------------------------------------------------------------

void CjeTimer::ChangeSetting(int quantity) {
    // The items hold times and not values, so another quantity needs only a recalculation. Marking
    // the parameters unconfirmed makes ApplyParameters ask for them before the next run if the new
    // quantity needs them.
    m_setup.m_quantity = quantity;
    m_setup.m_paramsUnconfirmed = true;
    ConfigureChannels(false);
    if (!m_doc)
        return;
    m_doc->Recalculate(true);
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::TimingSetting, nullptr);
}

void CjeTimer::SetSetupType(int type) {
    if (!IsTimingMode() || type == m_setup.m_type)
        return;
    // Consent is asked before anything changes, so a refusal leaves type, data and channels as
    // they were. The stored results carry the kinds of the old arrangement, which the new channels
    // may not ask for.
    if (m_doc->HasData() && !m_doc->ConfirmDataLoss(0))
        return;
    m_doc->ClearData();
    m_setup.m_type = type;
    m_setup.m_paramsUnconfirmed = true;
    ConfigureChannels(false);
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::TimingSetupType, nullptr);
}

bool CjeTimer::EditUnits(const CjeTimerBases* bases) {
    if (bases) {
        ApplyUnits(*bases);
        return true;
    }
    CjeTimerBases edited = m_setup.m_bases;
    if (!HostOf(m_doc).RunUnits(edited))
        return false;
    ApplyUnits(edited);
    return true;
}

void CjeTimer::ApplyUnits(const CjeTimerBases& bases) {
    m_setup.m_bases = bases;
    // With true, existing channels get UpdateFromTimer instead of SetFromTimer; a channel that is
    // absent is still created and set in full.
    ConfigureChannels(true);
    if (!m_doc)
        return;
    m_doc->Recalculate(true);
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::TimingUnits, nullptr);
}

bool CjeTimer::EditParameters(const CjeTimerParam* param) {
    if (param) {
        StoreParameters(*param);
        return true;
    }
    CjeTimerParam edited = m_setup.m_param;
    if (!HostOf(m_doc).RunParameters(edited, m_setup))
        return false;
    // Only an OK in the dialog confirms the parameters. Values passed in by a caller are stored
    // without touching the flag.
    m_setup.m_paramsUnconfirmed = false;
    StoreParameters(edited);
    return true;
}

void CjeTimer::StoreParameters(const CjeTimerParam& param) {
    m_setup.m_param = param;
    if (!m_doc)
        return;
    m_doc->Recalculate(true);
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::TimingParameters, nullptr);
}

bool CjeTimer::ApplyParameters() {
    if (!m_setup.m_paramsUnconfirmed)
        return true;
    // A plain time needs no length or mass. A sequence is asked about even then, because
    // BeginTiming hands its m_segmentCount to the processor.
    if (m_setup.m_quantity == kTimingTime && m_setup.m_type != kTimingSequenceAtA)
        return true;
    return EditParameters(nullptr);
}

bool CjeTimer::ConfigureChannels(bool unitsOnly) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return false;
    CjeChannelTimerBase* first = nullptr;
    CjeChannelTimerBase* second = nullptr;
    CjeChannelTimerBase* time = nullptr;
    for (CjeSOB* object : sys->GetTiming()) {
        // The time channel is tested first because it is a CjeChannelTimerBase too: under
        // kTimingSequenceAtA its kind is kResultGateA, and it would be taken for the first result
        // channel.
        if (auto* t = dynamic_cast<CjeChannelTimerTime*>(object)) {
            if (!time)
                time = t;
        } else if (auto* r = dynamic_cast<CjeChannelTimerBase*>(object)) {
            // Channels for gate A and for A to B share one place, so a change between those types
            // converts the channel instead of deleting it and making another.
            if ((r->m_resultKind == kResultGateA || r->m_resultKind == kResultAToB) && !first)
                first = r;
            else if (r->m_resultKind == kResultGateB && !second)
                second = r;
        }
    }
    // Deleting and creating wait until the walk over the list is finished. Going from
    // kTimingFromAToB to kTimingAtAThenB, the first channel is turned to kResultGateA, and a
    // second and a time channel are made.
    const ChannelKinds kinds = RequiredChannels(m_setup.m_type);
    bool ok = true;
    auto make = [&](CjeChannelTimerBase* existing, int kind, CjeSOBKind sobKind) {
        if (kind == 0) {
            if (existing)
                existing->Delete();
            return;
        }
        if (existing) {
            unitsOnly ? existing->UpdateFromTimer(kind) : existing->SetFromTimer(kind);
            return;
        }
        auto* made = dynamic_cast<CjeChannelTimerBase*>(sys->CreateSOB(sobKind));
        if (!made) {
            // A failed creation does not end the work: the remaining channels are still set, and
            // the caller learns of it from the result.
            ok = false;
            return;
        }
        made->SetFromTimer(kind);
    };
    make(first, kinds.first, CjeSOBKind::TimingResult);
    make(second, kinds.second, CjeSOBKind::TimingResult);
    make(time, kinds.time, CjeSOBKind::TimingTime);
    sys->SetEvalMode(sys->m_useNames);
    return ok;
}

// --- a run ---------------------------------------------------------------------------------------

bool CjeTimer::BeginTiming(CjeLoggerState state) {
    if (!m_doc || m_state != CjeLoggerState::Idle || m_replayArmed)
        return false;
    // Parameters are settled before the old data is given up, so a Cancel here costs the user
    // nothing.
    if (!ApplyParameters())
        return false;
    // A run fills the items from the first on: what the document holds goes only with
    // the user's consent.
    if (m_doc->HasData()) {
        if (!m_doc->ConfirmDataLoss(0))
            return false;
        m_doc->ClearData();
    }
    if (!ConfigureChannels(false)) {
        CjeGlobal::ReportOutOfMemory();
        return false;
    }
    m_processor.Configure(m_setup.m_type, m_setup.ResultKind() == 1, m_setup.m_param.m_segmentCount);
    m_data.Empty();
    m_datum.Clear();
    m_values.Clear();
    m_itemsDone = 0;
    // Recording starts armed. ProcessEvent disarms it only in a single run, which is how Step is
    // held to one cycle.
    m_recordArmed = true;
    m_tickOffset = 0;
    m_startTick = timeGetTime();
    m_lastItemTick = 0;
    // No broadcast begins a timing run, so each member hears it in list order.
    std::vector<CjeSOB*> members(m_doc->GetSys()->GetEvaluation().begin(),
                                 m_doc->GetSys()->GetEvaluation().end());
    // The loop walks a copy, so a member that changes the evaluation list in its BeginTiming does
    // not upset the iteration.
    for (CjeSOB* member : members)
        member->BeginTiming(0);

    CjeTimerHost& host = HostOf(m_doc);
    // The state is still idle here, so a failure can return without StopTiming. Bit 15 is masked
    // off to find the message: 0x8005 looks up 5. A code without a message of its own is reported
    // as a failed link.
    if (!host.StartEvents(*m_doc)) {
        const std::int32_t code = host.LastResult();
        if (CjeGlobal::InterfaceErrorMessage(code & 0x7FFF) != 0)
            CjeGlobal::ReportInterfaceError(code & 0x7FFF);
        else
            CjeGlobal::ReportLinkFailed();
        return false;
    }
    m_phase = 0;
    m_flag16 = m_flag17 = false;
    m_stopEnabled = true;
    m_flag26 = false;
    m_flag27 = m_flag28 = false;
    m_flag29 = m_doc->m_pauseLogging;
    m_flag30 = m_doc->m_hideLogging;
    // Only from here do Poll and Stop act on the run, with the interface started and the flags
    // above in place.
    SetState(state);
    host.SwapLamps(*m_doc, true);
    NotifyStarted();
    return true;
}

// Returns false only when an item could not be recorded, which PollEvents answers by ending the
// run.
bool CjeTimer::ProcessEvent(std::int32_t bits, std::int64_t delta) {
    CjeTimerHost& host = HostOf(m_doc);
    const std::int32_t changed = m_processor.m_event.Accumulate(bits, delta);
    m_processor.m_changedBits = changed;
    // Bit 0 is gate A and bit 1 gate B, so a state of 2 shows B alone. An event that changes no
    // gate skips the display but is still processed.
    if (changed != 0)
        host.ShowGates(*m_doc, (m_processor.m_event.m_bits & 1) != 0, (m_processor.m_event.m_bits & 2) != 0);
    m_processor.Process();
    // A single run is left out because its lamps also depend on whether recording is armed; that
    // is settled at the end.
    if ((m_state == CjeLoggerState::Running || m_state == CjeLoggerState::Testing) &&
        m_processor.m_waitingChanged)
        host.SwapLamps(*m_doc, m_processor.m_waiting);

    if (m_processor.m_newResult) {
        // Datum and values are filled before the notices go out, because GetCurrentValue reads
        // m_values and GetDatum stores m_datum.
        m_datum.CopyGateEntries(m_processor.m_resultA, m_processor.m_resultB);
        m_values.Compute(m_datum.m_resultA, m_datum.m_resultB, m_setup);
        CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
        evaluation.NotifySampleBegin();
        if (m_state == CjeLoggerState::Stepping)
            evaluation.NotifyMonitorLive();
        evaluation.NotifyTimingItem(m_itemsDone);
        evaluation.NotifySampleEnd();
        if (m_state == CjeLoggerState::Running || m_state == CjeLoggerState::Stepping) {
            // A new result refreshes the current values in any case, but becomes an item only when
            // the processor calls it ready and recording is armed. m_itemsDone moves on after
            // RecordItem succeeds, so a failed item does not use up an index.
            if (m_processor.m_recordReady && m_recordArmed) {
                if (!m_doc->RecordItem(m_itemsDone))
                    return false;
                evaluation.NotifyMonitorStart();
                m_lastItemTick = timeGetTime();
                ++m_itemsDone;
            }
        } else {
            evaluation.NotifyMonitorStart();
        }
    }

    if (m_state == CjeLoggerState::Stepping) {
        // The end of a cycle disarms recording and puts both lamps out, but the run stays in
        // Stepping and goes on reading events until Step arms it again or Stop ends it.
        if (m_processor.m_cycleDone) {
            m_recordArmed = false;
            m_flag27 = true;
            host.SetLamps(*m_doc, false, false);
        } else if (m_processor.m_waitingChanged && m_recordArmed) {
            host.SwapLamps(*m_doc, m_processor.m_waiting);
            m_flag27 = !m_processor.m_waiting;
        }
    }
    return true;
}

void CjeTimer::PollEvents() {
    if (!m_doc)
        return;
    CjeTimerHost& host = HostOf(m_doc);
    const DWORD begun = timeGetTime();
    std::int32_t bits = 0;
    std::int64_t delta = 0;
    bool read = false;
    // The read stands last in the condition, so it is not tried once the run has ended or the time
    // is used up, and no event is taken from the queue without being processed.
    while (m_state != CjeLoggerState::Idle && TickDifference(begun, timeGetTime()) < kTimerPollBudgetMs &&
           (read = host.ReadEvent(*m_doc, bits, delta))) {
        if (!ProcessEvent(bits, delta)) {
            CjeGlobal::ReportOutOfMemory();
            StopTiming();
            return;
        }
    }
    // A false read may mean just an empty queue; bit 15 of the last result tells a lost link from
    // that. If time ran out after an event, read is still true and the question waits for a later
    // poll.
    if (m_state != CjeLoggerState::Idle && !read && (host.LastResult() & kResultFailed)) {
        StopTiming();
        CjeGlobal::ReportLinkLost();
    }
}

// The interface stops first, then the state is reset, and only then do the listeners and the
// evaluation list hear of the end. The answer of StopEvents is not used, so a lost link does not
// hold up the rest.
void CjeTimer::StopTiming() {
    if (m_doc)
        HostOf(m_doc).StopEvents(*m_doc);
    ResetState();
    NotifyStopped();
    if (m_doc)
        m_doc->GetSys()->GetEvaluation().NotifyLoggingEnd(m_doc->GetItemsRecorded());
}

// --- what the timing channels ask ----------------------------------------------------------------

bool CjeTimer::TimingEntry(int quantity, CjeTimingEntry& entry) const {
    // The quantity indexes the bases directly, so it is checked first; outside the range, entry is
    // left as it was.
    if (quantity < 0 || quantity >= kTimingQuantities)
        return false;
    const CjeTimerBase& base = m_setup.m_bases.m_bases[static_cast<std::size_t>(quantity)];
    entry.units = base.m_unit.m_text;
    entry.precision = base.m_decimals;
    entry.low = base.m_unit.m_minimum;
    entry.high = base.m_unit.m_maximum;
    return true;
}
