#include "engine/acquisition/CjeModeller.h"

#include "engine/acquisition/CjeModelSteps.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxEval.h"
#include "core/CxxGlobal.h"
#include "core/CxxRuntime.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "engine/records/CjdTimespan.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <typeinfo>
#include <vector>

namespace {

// The unit of milliseconds among the time units.
constexpr std::int32_t kMilliseconds = -1000;
// The monitor's rate when it has no live rate to follow.
constexpr int kNoLiveRate = 99000;

void LoadModellerText(CxxTString& text, UINT id) {
    text = CxxMessages().GetText(id);
}

} // namespace

CjeModeller::CjeModeller() {
    CjeModeller::ResetState();
}

CjeModeller::~CjeModeller() = default;

CxxDynamic& CjeModeller::Creator() {
    return CxxDynamicCreator<CjeModeller>::Instance("CjeModeller");
}

bool CjeModeller::IsModellingMode() const {
    return m_doc && IsModellingDocMode(m_doc->GetMode());
}

int CjeModeller::ModelObjectItems() const {
    auto* channel = dynamic_cast<CjeChannel*>(m_modelObject);
    return channel ? channel->GetSpan().itemCount : kDefaultMaxItems;
}

void CjeModeller::TakeSpanFromModelObject() {
    m_maxItems = ModelObjectItems();
    m_spanSet = m_spanFlag = true;
}

// --- archive -------------------------------------------------------------------------------------

void CjeModeller::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeLogger::Serialize(ar);
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_modelObject);
        ar.Exchange(m_noModelObject, m_speed, m_stepA, m_stepB, m_stepC, m_runKind, m_maxItems);
        ar.Exchange(m_spanFlag, m_classFlag, m_spanSet);
        return;
    }

    CjeSOB* object = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, object, &isNew);
    // The model object belongs to the document's model and is stored there first; one that
    // only this reference brings along belongs to nobody and is dropped, with its place
    // among the objects read, so that no later reference can name it.
    if (isNew) {
        ar.DestroyLastCreated();
        object = nullptr;
    }
    m_modelObject = object;
    m_readVersion = version;
    const bool currentClass = GetVersionClass() == kCurrentVersionClass;

    if (version >= 7) {
        ar.Exchange(m_noModelObject, m_speed, m_stepA, m_stepB, m_stepC, m_runKind, m_maxItems);
        ar.Exchange(m_spanFlag, m_classFlag, m_spanSet);
        if (currentClass) {
            TakeSpanFromModelObject();
            m_classFlag = true;
        } else {
            m_runKind = !m_noModelObject;
        }
    } else if (version >= 4) {
        ar.Exchange(m_noModelObject, m_speed, m_stepA, m_stepB, m_stepC);
        if (currentClass) {
            ar.Exchange(m_runKind);
            m_maxItems = kDefaultMaxItems;
            m_spanFlag = m_spanSet = true;
            m_classFlag = false;
        } else {
            ar.Exchange(m_maxItems, m_spanFlag);
            if (version >= 5)
                ar.Exchange(m_classFlag);
            if (version >= 6)
                ar.Exchange(m_spanSet);
            m_runKind = !m_noModelObject;
        }
    } else {
        if (version <= 1) {
            // Three words of the first layout that nothing reads any more, after eight bytes.
            std::uint8_t skipped[8 + 12];
            ar.Exchange(skipped);
            ar.Exchange(m_noModelObject, m_speed);
        } else if (version == 2) {
            ResetState();
            ar.Exchange(m_noModelObject, m_speed);
        } else {
            ar.Exchange(m_noModelObject, m_speed, m_stepA, m_stepB, m_stepC);
            if (!m_modelObject)
                m_noModelObject = true;
        }
        TakeSpanFromModelObject();
        m_classFlag = !currentClass;
        m_runKind = m_modelObject && !m_noModelObject;
    }
    m_stepA = m_stepB = 1;
    m_stepC = 0;
    ResetState();
}

// --- hints ---------------------------------------------------------------------------------------

void CjeModeller::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    if (IsObjectGoneHint(hint)) {
        if (note.Object() && note.Object() == m_modelObject)
            SetModelObject(nullptr);
        return;
    }
    if (FollowDocumentHint(hint, IsModellingMode()))
        return;
    // A model object that can no longer be stepped along is let go.
    if (auto* channel = dynamic_cast<CjeChannel*>(m_modelObject); channel && !channel->CanBeSteppingChannel())
        SetModelObject(nullptr);
}

// --- the logger interface ------------------------------------------------------------------------

bool CjeModeller::PrepareForDocument() {
    ResetState();
    return true;
}

bool CjeModeller::IsChannelUsable(const CjeChannel* channel) const {
    // Sensor and timing channels stand idle in a model run unless they hold data or
    // something refers to them.
    return IsChannelUsableWithRecorded(
        channel, {CjeSOBKind::AnalogChannel, CjeSOBKind::TimingResult, CjeSOBKind::TimingTime});
}

int CjeModeller::GetStateText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayStateText(text);
    LoadModellerText(text, IDS_LOGGER_READY);
    return m_state == CjeLoggerState::Idle ? 1 : 0;
}

int CjeModeller::GetActivityText(CxxTString& text) {
    if (m_replayArmed)
        return GetReplayActivityText(text);
    LoadModellerText(text, m_state == CjeLoggerState::Testing || m_phase == 2 ? IDS_LOGGER_TESTING
                                                                              : IDS_LOGGER_RUNNING);
    return m_state != CjeLoggerState::Idle ? 2 : 0;
}

void CjeModeller::SetMonitorRate(bool flag) {
    if (!m_doc)
        return;
    int rate = kNoLiveRate;
    // A model that does not move has no rate to follow; nothing is divided by its speed.
    if (!flag && std::isfinite(m_speed) && m_speed > 0) {
        const double period = ItemPeriodMs() / m_speed;
        rate = period >= kNoLiveRate ? kNoLiveRate : static_cast<int>(period);
    }
    m_doc->GetMonitor().SetAnalysis(1, flag ? 1 : 0, rate);
}

bool CjeModeller::CanStart() const {
    return IsModellingMode() && AllLoggersIdle();
}

UINT CjeModeller::WhyNothingToRun() const {
    if (!m_doc || !m_doc->GetSys())
        return 0;
    if (IsPaced())
        return std::isfinite(m_speed) && m_speed > 0 && MaxRunItems() >= 1 ? 0 : IDS_MODEL_RUN_MAKES_NO_ITEMS;
    // A live display shows what the model calculates as it runs. The time and the item
    // number, the readings of sensors and light gates and the values a user typed in stand
    // still in it: with nothing else it would show nothing that moves.
    for (CjeSOB* object : m_doc->GetSys()->GetEvaluation()) {
        const std::type_info& type = typeid(*object);
        const CjeSOBKind kind = object->GetKind();
        if (type == typeid(CjeChannelTime) || type == typeid(CjeChannelItem) ||
            kind == CjeSOBKind::AnalogChannel || IsTimingKind(kind))
            continue;
        if (auto* variable = dynamic_cast<CjeChannelVariable*>(object); variable && variable->CanSetValue())
            continue;
        return 0;
    }
    return IDS_MODEL_NOTHING_TO_RUN;
}

void CjeModeller::Start() {
    if (!IsModellingMode() || m_state != CjeLoggerState::Idle || m_replayArmed)
        return;
    // A run that can never make an item nor show a value would hold the Stop button and
    // the fast tick until the user gave up on it: it does not start, and the user is told
    // why.
    if (const UINT why = WhyNothingToRun()) {
        CxxGlobal::ShowMessageBox(CxxMessages().GetText(why), MB_ICONINFORMATION | MB_OK);
        return;
    }
    BeginRun();
    m_phase = 0;
    m_flag16 = m_flag17 = false;
    m_stopEnabled = true;
    m_flag26 = false;
    m_flag27 = m_flag28 = false;
    m_flag29 = m_doc->m_pauseLogging;
    m_flag30 = m_doc->m_hideLogging;
    SetState(CjeLoggerState::Running);
    // The Digits and Bars displays and the panel's readings follow the monitor only while
    // it analyses a run, as they do for a recording.
    SetMonitorRate(m_doc->GetMonitor().GetFlag() != 0);
    NotifyStarted();
}

void CjeModeller::Stop() {
    if (m_state == CjeLoggerState::Running)
        StopModel();
}

void CjeModeller::Poll() {
    if (m_state == CjeLoggerState::Running)
        PollModel();
}

void CjeModeller::ResetState() {
    SetState(CjeLoggerState::Idle);
    m_phase = 0;
    m_flag16 = m_flag17 = false;
    m_stopEnabled = false;
    m_flag26 = true;
    m_flag27 = m_flag28 = false;
    m_flag29 = m_flag30 = false;
    m_replayArmed = false;
}

CjeChannel* CjeModeller::GetSteppingChannel() const {
    return dynamic_cast<CjeChannel*>(m_modelObject);
}

// --- the model object ----------------------------------------------------------------------------

void CjeModeller::SetModelObject(CjeSOB* object) {
    m_modelObject = object;
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, CjeHint::ModellerChanged, object);
}

void CjeModeller::SetModelSpan(int items) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    for (CjeChannel* channel : {sys->GetItemChannel(), sys->GetTimeChannel()}) {
        if (!channel)
            continue;
        CjeSpan span = channel->GetSpan();
        span.itemCount = items;
        channel->SetSpan(span, true);
        m_doc->UpdateAllViews(nullptr, CjeHint::DisplayChanged, channel);
    }
}

void CjeModeller::ReleaseModelObject() {
    if (!m_modelObject)
        return;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (sys && IsModellingMode()) {
        const int items = ModelObjectItems();
        for (CjeChannel* channel : {sys->GetItemChannel(), sys->GetTimeChannel()}) {
            if (!channel || channel == m_modelObject)
                continue;
            CjeSpan span = channel->GetSpan();
            span.itemCount = items;
            channel->SetSpan(span, true);
            m_doc->UpdateAllViews(nullptr, CjeHint::DisplayChanged, channel);
        }
    }
    if (auto* variable = dynamic_cast<CjeChannelVariable*>(m_modelObject);
        variable && variable->GetKind() != CjeSOBKind::Variable)
        variable->SetKind(CjeSOBKind::SteppedVariable);
    m_modelObject = nullptr;
}

void CjeModeller::FixAfterLoad() {
    CjeChannel* object = GetSteppingChannel();
    const int objectItems = object ? object->GetSpan().itemCount : kDefaultMaxItems;
    ReleaseModelObject();
    if (m_readVersion < 4 || m_readVersion > 6 || GetVersionClass() != kCurrentVersionClass)
        return;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    CjeChannel* time = sys ? sys->GetTimeChannel() : nullptr;
    m_maxItems = time ? time->GetSpan().itemCount : objectItems;
}

// --- a run ---------------------------------------------------------------------------------------

double CjeModeller::ItemPeriodMs() const {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    auto* time = sys ? dynamic_cast<CjeChannelTime*>(sys->GetTimeChannel()) : nullptr;
    if (!time)
        return 100.0;
    const TimespanBlock& block = time->GetTimespan().m_block;
    const double period = CjdTimespan::ConvertTime(block.itemUnit, block.itemPeriod, kMilliseconds);
    if (!std::isfinite(period) || period <= 0)
        return 100.0;
    return period;
}

int CjeModeller::MaxRunItems() const {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    CjeChannel* time = sys ? sys->GetTimeChannel() : nullptr;
    return time ? time->GetSpan().itemCount : m_maxItems;
}

std::uint32_t CjeModeller::RunTime() const {
    return static_cast<std::uint32_t>(m_tickOffset) + TickDifference(m_startTick, timeGetTime());
}

void CjeModeller::BeginRun() {
    m_itemsDone = 0;
    m_tickOffset = 0;
    m_startTick = timeGetTime();
    m_lastItemTick = 0;
    m_stepA = m_stepB = 1;
    m_stepC = 0;
    m_liveShown = false;
    m_compiledBlocks = 0;
    // The formulas' random numbers start afresh with every run.
    const std::int64_t now =
        m_doc ? m_doc->Services().CalendarNow() : static_cast<std::int64_t>(std::time(nullptr));
    CxxSRand(static_cast<unsigned>(static_cast<std::uint32_t>(now)));
    if (!m_doc)
        return;
    m_doc->GetSys()->GetEvaluation().NotifyModelStart(0);
    m_doc->ResetItemsRecorded();
}

void CjeModeller::PollModel() {
    if (IsPaced()) {
        RunPaced();
        return;
    }
    const std::uint32_t t = RunTime();
    if (TickDifference(m_lastItemTick, t) < kLiveRefreshMs)
        return;
    m_lastItemTick = t;
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    evaluation.NotifySampleBegin();
    evaluation.NotifyMonitorLive();
    evaluation.NotifyModelItem(m_itemsDone);
    evaluation.NotifySampleEnd();
    m_liveShown = true;
}

void CjeModeller::RunPaced() {
    // A run that can make no more items ends: a model that no longer moves (a zero speed
    // must not divide anything), or one whose length was cut to the items it has.
    const int itemsLeft = MaxRunItems() - m_itemsDone;
    if (!std::isfinite(m_speed) || m_speed <= 0 || itemsLeft <= 0) {
        StopModel();
        return;
    }
    const double rate = m_speed / ItemPeriodMs();
    const double elapsed = static_cast<double>(TickDifference(m_lastItemTick, RunTime()));
    // Never more than the run has left, so that a long stall cannot ask for more items than
    // an integer holds.
    const double left = static_cast<double>(itemsLeft);
    const double due = std::min(std::floor(elapsed * rate), left);
    if (!(due >= 1))
        return;
    if (AppendItems(static_cast<int>(due))) {
        if (m_state == CjeLoggerState::Running && m_itemsDone >= MaxRunItems())
            StopModel();
        return;
    }
    for (long long n = static_cast<long long>(due); n > 0; --n) {
        if (!AppendItem()) {
            CjeGlobal::ReportOutOfMemory();
            StopModel();
            return;
        }
        if (m_itemsDone >= MaxRunItems()) {
            StopModel();
            return;
        }
    }
}

bool CjeModeller::AppendItem() {
    m_lastItemTick = RunTime();
    CjeSOBList& evaluation = m_doc->GetSys()->GetEvaluation();
    evaluation.NotifySampleBegin();
    if (m_liveShown)
        evaluation.NotifyMonitorLive();
    evaluation.NotifyModelItem(m_itemsDone);
    evaluation.NotifySampleEnd();
    m_liveShown = true;
    if (!m_doc->RecordItem(m_itemsDone))
        return false;
    evaluation.NotifyMonitorStart();
    if (!m_doc->GetActiveLogger() || !m_doc->GetActiveLogger()->IsReplayArmed()) {
        m_doc->m_modified = true;
        m_doc->m_hasData = true;
    }
    ++m_itemsDone;
    m_liveShown = false;
    return true;
}

bool CjeModeller::AppendItems(int count) {
    // A live display shown since the last item puts the monitor's values back first: only
    // the item loop does that.
    if (!m_compiledSteps || m_liveShown || count < 1 || !m_doc)
        return false;
    const int first = m_itemsDone;
    const int end = first + count;
    if (!m_steps)
        m_steps = std::make_unique<CjeModelSteps>();
    if (!m_steps->Prepare(*m_doc, first, end))
        return false;
    m_lastItemTick = RunTime();
    bool ok = m_doc->BeginItemBlock(first, end);
    if (ok) {
        try {
            m_steps->Run(first, end);
        } catch (...) {
            ok = false;
        }
    }
    if (!ok) {
        CjeGlobal::ReportOutOfMemory();
        StopModel();
        return true;
    }
    m_doc->EndItemBlock(first, end);
    if (!m_doc->GetActiveLogger() || !m_doc->GetActiveLogger()->IsReplayArmed()) {
        m_doc->m_modified = true;
        m_doc->m_hasData = true;
    }
    m_itemsDone = end;
    m_liveShown = false;
    ++m_compiledBlocks;
    return true;
}

bool CjeModeller::RunStepsAsRecalculated() const {
    // A live run stores nothing: the recalculation at its end puts the live values back.
    if (!m_doc || !IsPaced() || m_itemsDone <= 0 || m_itemsDone != m_doc->GetItemsRecorded())
        return false;
    for (CjeSOB* object : m_doc->GetSys()->GetEvaluation()) {
        const std::type_info& type = typeid(*object);
        if (type == typeid(CjeChannelTime) || type == typeid(CjeChannelItem))
            continue;
        if (type != typeid(CjeChannelVariable) ||
            !static_cast<CjeChannelVariable*>(object)->StepsAsRecalculated())
            return false;
    }
    return true;
}

void CjeModeller::StopModel() {
    if (m_doc) {
        m_doc->m_recalcAsk = false;
        // The run's items are already what the recalculation its end asks for would make.
        m_doc->m_itemsAsRecalculated = RunStepsAsRecalculated();
    }
    ResetState();
    NotifyStopped();
    if (!m_doc)
        return;
    m_doc->m_itemsAsRecalculated = false;
    m_doc->GetSys()->GetEvaluation().NotifyLoggingEnd(m_doc->GetItemsRecorded());
    m_doc->m_recalcAsk = true;
}
