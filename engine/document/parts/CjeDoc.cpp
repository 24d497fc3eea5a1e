#include "engine/document/parts/CjeDoc.h"

#include "core/CxxArchive.h"
#include "core/CxxEval.h"
#include "core/CxxGlobal.h"
#include "core/CxxRuntime.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/document/parts/CjeSave.h"
#include "engine/document/settings/CjeOption.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

thread_local CjeDoc* t_beingRead = nullptr;
thread_local unsigned t_recalcPass = 0;

// Items a recalculation computes between two polls of the interface link when it goes by
// blocks: a few milliseconds of work at most, and enough for the per-block costs to vanish.
constexpr int kRecalcBlockItems = 4096;

// The installed creator's part, or the neutral stand-in when there is none.
template <class T, class Default = T, class Make>
std::unique_ptr<T> MakePart(const Make& make) {
    std::unique_ptr<T> part;
    if (make)
        part = make();
    if (!part)
        part = std::make_unique<Default>();
    return part;
}

// Begins the language's recalculation pass when made and ends it when destroyed, also when
// the item loop throws.
class RecalcPassScope {
public:
    RecalcPassScope(CjeDoc& doc, int count) : m_doc(doc) { doc.Services().BeginRecalcPass(doc, count); }
    ~RecalcPassScope() { m_doc.Services().EndRecalcPass(m_doc); }
    RecalcPassScope(const RecalcPassScope&) = delete;
    RecalcPassScope& operator=(const RecalcPassScope&) = delete;

private:
    CjeDoc& m_doc;
};

} // namespace

int CjeDoc::s_modelScratch = 0;

CjeDoc::CjeDoc(CjeDocServices& services, CjeDocDialogs& dialogs) : m_services(services), m_dialogs(dialogs) {
    const CjeDocPartCreators& make = services.PartCreators();
    m_media = MakePart<CjeMediaPart>(make.media);
    m_face = MakePart<CjeDocRoot>(make.face);
    m_timer = MakePart<CjeLoggerPart>(make.timer);
    m_senser = MakePart<CjeLoggerPart>(make.senser);
    m_modeller = MakePart<CjeLoggerPart>(make.modeller);
    m_sys = MakePart<CjeSys>(make.sys);
    m_monitor = MakePart<CjeMonitorPart>(make.monitor);
    m_cursor = MakePart<CjeCursorPart>(make.cursor);
    m_graph = MakePart<CjeGraphPart>(make.graph);
    m_table = MakePart<CjeTablePart>(make.table);
    m_chart = MakePart<CjeChartPart>(make.chart);
    m_panel = MakePart<CjeDocRoot>(make.panel);
    m_bars = MakePart<CjeDocRoot>(make.bars);
    m_digits = MakePart<CjeDocRoot>(make.digits);
    m_modelData = MakePart<CjeModelDataPart>(make.modelData);
    m_dialog = MakePart<CjeDialogPart, CjeDialog>(make.dialog);
    m_save = MakePart<CjeSavePart, CjeSave>(make.save);
    m_options = MakePart<CjeDocRoot, CjeOption>(make.options);
    m_notes = MakePart<CjeDocRoot, CjeNotes>(make.notes);
    m_movie = MakePart<CjeMoviePart>(make.movie);
    m_scope = MakePart<CjeScopePart>(make.scope);

    m_media->SetDoc(this);
    m_timer->SetDoc(this);
    m_senser->SetDoc(this);
    m_modeller->SetDoc(this);
    for (CjeDocRoot* part :
         {static_cast<CjeDocRoot*>(m_sys.get()), static_cast<CjeDocRoot*>(m_monitor.get()),
          static_cast<CjeDocRoot*>(m_graph.get()), static_cast<CjeDocRoot*>(m_table.get()),
          static_cast<CjeDocRoot*>(m_chart.get()), static_cast<CjeDocRoot*>(m_cursor.get()), m_panel.get(),
          m_bars.get(), m_digits.get(), static_cast<CjeDocRoot*>(m_dialog.get()),
          static_cast<CjeDocRoot*>(m_save.get()), m_options.get(), m_notes.get(),
          static_cast<CjeDocRoot*>(m_movie.get()), static_cast<CjeDocRoot*>(m_modelData.get()),
          static_cast<CjeDocRoot*>(m_scope.get())})
        part->SetDoc(this);

    SelectLogger();
    s_modelScratch = 0;
}

CjeDoc::~CjeDoc() {
    // Media items may be used by the parts below; none may outlive the list.
    m_media->Empty();
    m_scope.reset();
    m_movie.reset();
    m_notes.reset();
    m_options.reset();
    m_save.reset();
    m_dialog.reset();
    m_modelData.reset();
    m_digits.reset();
    m_bars.reset();
    m_panel.reset();
    m_chart.reset();
    m_table.reset();
    m_graph.reset();
    m_cursor.reset();
    m_monitor.reset();
    m_sys.reset();
    m_modeller.reset();
    m_senser.reset();
    m_timer.reset();
    m_face.reset();
    m_media.reset();
}

CjeDoc* CjeDoc::BeingRead() {
    return t_beingRead;
}

CjeDoc::ReadingScope::ReadingScope(CjeDoc* doc) : m_previous(t_beingRead) {
    t_beingRead = doc;
}

CjeDoc::ReadingScope::~ReadingScope() {
    t_beingRead = m_previous;
}

CjeSOBList* CjeMasterList(CjeDoc* doc) {
    return doc && doc->GetSys() ? &doc->GetSys()->GetAll() : nullptr;
}

bool CjeDoc::IsReplaying() const {
    return m_activeLogger && m_activeLogger->IsReplayArmed();
}

void CjeDoc::MarkChangedUnlessReplaying() {
    // Growing, shrinking or recomputing the items makes no reading: whether the document
    // holds data is the readings' to say (HasData), so only a recorded item raises the
    // flag (RecordItem).
    if (!IsReplaying())
        m_modified = true;
}

bool CjeDoc::HasData() const {
    return m_hasData || (m_sys && m_sys->GetChannels().HoldsReadings());
}

// --- items and capacity ---

bool CjeDoc::SetItemCount(int n) {
    if (n < 0)
        return false;
    // Room grows by half at least, so that a recording moves its items a number of times
    // that grows with the logarithm of its length, never once every hundred items.
    if (m_capacity < n + 1 && !Reserve(n + 1, std::max(100, m_capacity / 2)))
        return false;
    try {
        m_timer->ItemCountSet(n);
        m_senser->ItemCountSet(n);
        m_modeller->ItemCountSet(n);
        m_sys->GetChannels().TruncateAll(n);
    } catch (...) {
        return false;
    }
    m_itemCount = n;
    m_itemsRecorded = std::min(m_itemsRecorded, m_itemCount);
    MarkChangedUnlessReplaying();
    return true;
}

bool CjeDoc::EnsureItemCount(int n) {
    return m_itemCount >= n || SetItemCount(n);
}

bool CjeDoc::Reserve(int n, int step) {
    if (n <= m_capacity)
        return true;
    if (step < 1)
        step = 1;
    const long long missing = static_cast<long long>(n) - m_capacity;
    long long target = m_capacity + step * ((missing + step - 1) / step);
    target = std::min<long long>(target, 2147483647LL);
    // A grow that cannot be had asks for half the surplus each time, down to the request:
    // a few tries even when the step was a large one.
    bool ok = SetCapacity(static_cast<int>(target));
    while (!ok && target > n) {
        target = n + (target - n) / 2;
        ok = SetCapacity(static_cast<int>(target));
    }
    return ok;
}

bool CjeDoc::SetCapacity(int n) {
    if (n < 0)
        return false;
    bool ok = true;
    try {
        m_sys->GetChannels().ReserveAll(n);
        m_timer->Reserve(n);
        m_senser->Reserve(n);
        m_modeller->Reserve(n);
    } catch (...) {
        ok = false;
    }
    if (n <= m_capacity) {
        m_capacity = n;
        if (m_itemCount > n) {
            // The channels and loggers follow, as when the item count is set.
            try {
                m_timer->ItemCountSet(n);
                m_senser->ItemCountSet(n);
                m_modeller->ItemCountSet(n);
                m_sys->GetChannels().TruncateAll(n);
            } catch (...) {
                ok = false;
            }
            m_itemCount = n;
            m_itemsRecorded = std::min(m_itemsRecorded, m_itemCount);
            MarkChangedUnlessReplaying();
        }
    } else if (ok) {
        m_capacity = n;
    }
    return ok;
}

void CjeDoc::DeleteItem(int index) {
    if (index < 0 || index >= m_itemCount)
        return;
    m_sys->GetColumns().DeleteItemAll(index);
    m_timer->ItemDeleted(index);
    m_senser->ItemDeleted(index);
    m_modeller->ItemDeleted(index);
    --m_itemCount;
    m_itemsRecorded = std::min(m_itemsRecorded, m_itemCount);
    MarkChangedUnlessReplaying();
}

void CjeDoc::ClearItemValues(int index) {
    if (index < 0 || index >= m_itemCount)
        return;
    m_sys->GetEvaluation().ClearItemValueAll(index);
    m_activeLogger->ItemDeletedAlt(index);
    MarkChangedUnlessReplaying();
}

bool CjeDoc::DeleteFirstItems(int n) {
    if (n < 0 || n >= m_itemCount)
        return false;
    m_sys->GetChannels().DeleteFirstAll(n);
    m_timer->ItemsRemoved(n);
    m_senser->ItemsRemoved(n);
    m_modeller->ItemsRemoved(n);
    m_itemCount -= n;
    m_itemsRecorded = std::min(m_itemsRecorded, m_itemCount);
    MarkChangedUnlessReplaying();
    return true;
}

void CjeDoc::ClearData() {
    m_cursor->Clear();
    m_sys->GetChannels().ClearAllItems();
    m_sys->GetChannels().DeleteAutomatic();
    m_timer->ClearItems();
    m_senser->ClearItems();
    m_modeller->ClearItems();
    m_itemCount = 0;
    m_capacity = 0;
    m_itemsRecorded = 0;
    if (!IsReplaying()) {
        m_hasData = false;
        m_modified = false;
    }
}

// --- recording ---

bool CjeDoc::RecordItem(int n) {
    if (n < 0)
        return false;
    if (n == 0) {
        m_sys->SetStartDateNow();
        // Through the framework document, so the views hear it after the parts.
        if (m_owner)
            m_owner->UpdateAllViews(nullptr, kHintRecordingBegins, nullptr);
        else
            DispatchHint(nullptr, kHintRecordingBegins, nullptr);
    }
    if (n < m_itemCount)
        UpdateAllViews(this, kHintItemOverwrite, &n);
    if (!EnsureItemCount(n + 1))
        return false;
    bool ok = true;
    try {
        m_activeLogger->GetDatum(n);
        m_sys->GetEvaluation().AddItemAll(n);
        m_itemsRecorded = std::max(m_itemsRecorded, n + 1);
        if (!IsReplaying())
            m_hasData = true;
        MarkChangedUnlessReplaying();
    } catch (...) {
        ok = false;
    }
    UpdateAllViews(this, kHintItemRecorded, &n);
    return ok;
}

unsigned CjeDoc::RunningRecalcPass() {
    return t_recalcPass;
}

void CjeDoc::Recalculate(bool askToRun) {
    if (m_recalcSuspended)
        return;
    if (m_mode == 2 && m_activeLogger->GetState() == 0) {
        if (m_recalcAsk && !m_recalcDontAsk) {
            m_recalcAsk = false;
            CjeRecalcAnswers answers;
            answers.recalculate = m_recalcDone;
            answers.dontAskAgain = m_recalcDontAsk;
            m_dialogs.Recalculation(answers);
            m_recalcDone = answers.recalculate;
            m_recalcDontAsk = answers.dontAskAgain;
        }
        m_recalcAsk = false;
        if (askToRun && !m_recalcDone) {
            m_modeller->BeginRun();
            return;
        }
    }
    if (m_mode == 0) {
        CjeChannel* time = m_sys->GetTimeChannel();
        if (m_itemCount == 0 && time)
            SetItemCount(time->GetTimespanItemCount());
        m_itemsRecorded = m_itemCount;
    }
    const int count = m_itemsRecorded;
    CxxSRand(static_cast<unsigned>(static_cast<std::uint32_t>(m_services.CalendarNow())));

    CjeSOBList& evaluation = m_sys->GetEvaluation();
    evaluation.NotifyRecalculateStart(count);
    {
        const RecalcPassScope pass(*this, count);
        static unsigned s_passes = 0;
        if (++s_passes == 0)
            ++s_passes;
        struct PassMark {
            unsigned outer;
            ~PassMark() { t_recalcPass = outer; }
        } mark{t_recalcPass};
        t_recalcPass = s_passes;
        DWORD lastYield = timeGetTime();
        // A long recalculation still lets the interface link be polled.
        const auto poll = [&lastYield] {
            if (TickDifference(lastYield, timeGetTime()) > 8) {
                if (CxxGlobal* global = CxxGlobal::Get())
                    global->Tick();
                lastYield = timeGetTime();
            }
        };
        std::vector<CjeSOB*> objects;
        for (int first = 0; first < count;) {
            const int end = std::min(count, first + kRecalcBlockItems);
            // The list is taken again for every block: the poll may have changed it.
            objects.assign(evaluation.begin(), evaluation.end());
            const auto can = [](CjeSOB* o) { return o->CanRecalculateBlock(); };
            const auto prepare = [&](CjeSOB* o) { return o->PrepareRecalculateBlock(first, end); };
            if (std::all_of(objects.begin(), objects.end(), can) &&
                std::all_of(objects.begin(), objects.end(), prepare)) {
                for (CjeSOB* o : objects)
                    o->RecalculateBlock(first, end);
                first = end;
                poll();
                continue;
            }
            for (int i = first; i < end; ++i) {
                evaluation.NotifyRecalculateItem(i);
                evaluation.AddItemAll(i);
                evaluation.NotifyMonitorStart();
                if (i % 10 == 9)
                    poll();
            }
            first = end;
        }
    }
    evaluation.NotifyLoggingEnd(count);
    if (m_sys->GetNumeric().FitFlaggedScales())
        UpdateAllViews(nullptr, kHintScalesChanged, nullptr);
    MarkChangedUnlessReplaying();
    if (m_activeLogger->GetState() != 0)
        evaluation.NotifyPrepareItem(m_activeLogger->GetItemsDone());
}

void CjeDoc::CompactRecording() {
    UpdateAllViews(this, kHintCompactBegin, nullptr);
    m_sys->GetEvaluation().CompactAll();
    m_activeLogger->ReservedEmpty33();
    MarkChangedUnlessReplaying();
    UpdateAllViews(this, kHintCompactEnd, nullptr);
}

// --- mode and loggers ---

void CjeDoc::SelectLogger() {
    switch (m_mode) {
    case 0:
        m_activeLogger = m_senser.get();
        break;
    case 1:
        m_activeLogger = m_timer.get();
        break;
    case 2:
    case 3:
        m_activeLogger = m_modeller.get();
        break;
    default:
        break;
    }
    if (!m_activeLogger)
        m_activeLogger = m_modeller.get();
}

bool CjeDoc::SetLoggerMode(int newMode) {
    // A mode without a logger would leave the active logger and the mode disagreeing.
    if (newMode < 0 || newMode > 3)
        return false;
    StopLoggers();
    CjeModeChange change{m_mode, newMode, false};
    UpdateAllViews(nullptr, kHintModeChangeRequested, &change);
    if (change.veto)
        return false;
    UpdateAllViews(nullptr, kHintModeChanging, &change);
    m_mode = newMode;
    SelectLogger();
    m_modified = true;
    UpdateAllViews(nullptr, kHintModeChanged, &change);
    m_services.SetDocumentMode(m_mode);
    return true;
}

bool CjeDoc::PrepareLoggers() {
    return m_modeller->PrepareForDocument() && m_senser->PrepareForDocument() &&
           m_timer->PrepareForDocument();
}

void CjeDoc::ForwardHintToLoggers(const void* sender, int hint, void* object) {
    m_timer->OnUpdate(sender, hint, object);
    m_senser->OnUpdate(sender, hint, object);
    m_modeller->OnUpdate(sender, hint, object);
}

void CjeDoc::StopLoggers() {
    if (m_activeLogger->IsReplayArmed())
        m_activeLogger->CancelReplay();
    for (CjeLoggerPart* logger : {m_timer.get(), m_senser.get(), m_modeller.get()})
        if (logger->IsReplayArmed())
            logger->CancelReplay();
}

void CjeDoc::Start() {
    if (m_activeLogger->IsReplayArmed()) {
        m_activeLogger->StartReplay();
        return;
    }
    switch (m_scope->GetState()) {
    case 0:
        m_activeLogger->Start();
        break;
    case 1:
        m_scope->StartFromStopped();
        break;
    case 2:
        m_scope->RestartCapture();
        break;
    default:
        break;
    }
}

void CjeDoc::Stop() {
    if (m_activeLogger->IsReplayArmed())
        m_activeLogger->StopReplay();
    else if (m_scope->GetState() >= 1)
        m_scope->Reset();
    else
        m_activeLogger->Stop();
}

void CjeDoc::Test() {
    m_scope->Reset();
    m_activeLogger->Test();
}

void CjeDoc::Step() {
    m_scope->Reset();
    m_activeLogger->Step();
}

void CjeDoc::Pause() {
    if (!m_activeLogger->IsReplayArmed())
        m_activeLogger->Pause();
}

void CjeDoc::Pause2() {
    if (!m_activeLogger->IsReplayArmed())
        m_activeLogger->Pause2();
}

// --- ticks and notification ---

bool CjeDoc::Tick() {
    if (m_activeLogger->GetState() != 0) {
        if (m_activeLogger->IsReplayArmed())
            m_activeLogger->ReplayTick();
        else
            m_activeLogger->Poll();
    }
    CjeSOBList& all = m_sys->GetAll();
    if (m_activeLogger->GetState() != 0) {
        UpdateAllViews(nullptr, kHintRunningTick, nullptr);
        return all.SetChanged(false);
    }
    if (m_activeLogger->IsReplayArmed()) {
        UpdateAllViews(nullptr, kHintIdleTick, nullptr);
        return all.SetChanged(false);
    }
    UpdateAllViews(nullptr, kHintIdleTick, nullptr);
    const bool changed = all.SetChanged(false);
    if (changed)
        m_modified = true;
    return changed;
}

void CjeDoc::UpdateAllViews(const void* sender, int hint, void* object) {
    DispatchHint(sender, hint, object);
    if (m_owner)
        m_owner->UpdateViews(sender, hint, object);
}

void CjeDoc::DispatchHint(const void* sender, int hint, void* object) {
    if ((hint == kHintObjectDeleted || hint == kHintTimeChannelWithdrawn || hint == kHintObjectRemoved) &&
        object && object == static_cast<CjeSOB*>(m_contextChannel))
        m_contextChannel = nullptr;
    if (hint == kHintAxisChannelChanged) {
        CjeChannel* first = nullptr;
        CjeChannel* second = nullptr;
        bool smooth = false;
        m_graph->GetJoinChannels(first, second, smooth);
        m_sys->GetNumeric().PrepareJoinLines(first, second, smooth);
    }
    m_media->OnUpdate(sender, hint, object);
    ForwardHintToLoggers(sender, hint, object);
    for (CjeDocRoot* part :
         {static_cast<CjeDocRoot*>(m_scope.get()), static_cast<CjeDocRoot*>(m_sys.get()),
          static_cast<CjeDocRoot*>(m_movie.get()), static_cast<CjeDocRoot*>(m_modelData.get()),
          static_cast<CjeDocRoot*>(m_graph.get()), static_cast<CjeDocRoot*>(m_table.get()),
          static_cast<CjeDocRoot*>(m_chart.get()), static_cast<CjeDocRoot*>(m_cursor.get()),
          static_cast<CjeDocRoot*>(m_monitor.get()), m_panel.get(), m_bars.get(), m_digits.get(),
          static_cast<CjeDocRoot*>(m_dialog.get()), static_cast<CjeDocRoot*>(m_modelData.get())})
        part->OnUpdate(sender, hint, object);
}

void CjeDoc::SetModified() {
    m_modified = true;
    UpdateAllViews(nullptr, kHintModified, nullptr);
}

// --- questions ---

bool CjeDoc::ConfirmDataLoss(int reason) {
    CxxMsg& messages = CxxMessages();
    CjeDataLossQuestion question;
    question.statement = messages.GetText(IDS_LOSS_ALL_DATA);
    question.question = messages.GetText(IDS_LOSS_SAVE_OR_CONTINUE);
    question.firstButton = messages.GetText(IDS_LOSS_SAVE);
    question.secondButton = messages.GetText(IDS_LOSS_CONTINUE);
    switch (reason) {
    case 1:
        question.statement = messages.GetText(IDS_LOSS_SELECTED_ROWS);
        break;
    case 2:
        question.statement = messages.GetText(IDS_LOSS_ALL_DATA_EXIT);
        question.question = messages.GetText(IDS_LOSS_SAVE_OR_EXIT);
        question.secondButton = messages.GetText(IDS_LOSS_EXIT);
        break;
    case 3:
    case 5:
        question.statement = messages.GetText(IDS_LOSS_SOME_DATA);
        break;
    case 6:
        question.statement = messages.GetText(IDS_LOSS_TABLE_COLUMNS);
        break;
    case 7:
        question.statement = messages.GetText(IDS_LOSS_CALCULATED_DATA);
        break;
    default:
        break;
    }
    question.choice = 0;
    if (!m_dialogs.DataLoss(question))
        return false;
    if (question.choice == 1)
        return true;
    if (question.choice == 2)
        return m_owner && m_owner->SaveCopyAs();
    return false;
}

bool CjeDoc::ConfirmDiscardData() {
    return !HasData() || ConfirmDataLoss(0);
}

// --- interface changes and document life ---

void CjeDoc::ClearForInterfaceChange() {
    StopLoggers();
    ClearData();
    if (CjeChannel* time = m_sys->GetTimeChannel())
        time->LoadDefaultTimespan();
    m_modified = true;
    UpdateAllViews(nullptr, kHintClearedForInterface, nullptr);
}

void CjeDoc::ClearForNewSensors() {
    StopLoggers();
    ClearData();
    m_modified = true;
    UpdateAllViews(nullptr, kHintClearedForSensors, nullptr);
    m_sys->GetNumeric().ResetToAutomatic();
    m_graph->ClearZoomFlag();
    m_graph->ValidateParams();
    UpdateAllViews(nullptr, kHintZoomReset, nullptr);
}

void CjeDoc::ClearForCalibrationChange() {
    StopLoggers();
    ClearData();
    m_modified = true;
    UpdateAllViews(nullptr, kHintClearedForCalibration, nullptr);
}

bool CjeDoc::InitNewDocument() {
    m_mode = m_services.DocumentMode();
    if (m_mode < 0 || m_mode > 3)
        m_mode = 2;
    SelectLogger();
    if (!m_sys->HasItemAndTime() || !PrepareLoggers())
        return false;
    m_sys->Refile();
    if (!m_graph->InitNewDocument() || !m_table->InitNewDocument() || !m_chart->InitNewDocument() ||
        !m_monitor->ResetRate() || !m_movie->InitNewDocument())
        return false;
    m_sys->UpdateItemChannel();
    UpdateAllViews(nullptr, kHintNewDocument, nullptr);
    m_sys->GetAll().SetChanged(false);
    m_modified = false;
    return true;
}

void CjeDoc::AfterOpen() {
    m_sys->UpdateItemChannel();
    UpdateAllViews(nullptr, kHintDocumentLoaded, nullptr);
}

void CjeDoc::AfterPathChange() {
    UpdateAllViews(nullptr, kHintPathChanged, nullptr);
}

void CjeDoc::ResetContents() {
    UpdateAllViews(nullptr, kHintResetBegin, nullptr);
    m_recalcSuspended = true;
    m_cursor->Clear();
    m_activeLogger->Stop();
    m_scope->Reset();
    m_sys->DeleteAllObjects();
    m_table->Reset();
    m_dialog->CloseWindows();
    m_movie->Reset();
    m_media->Empty();
    m_recalcSuspended = false;
    m_recalcAsk = false;
    m_recalcDontAsk = false;
    m_recalcDone = true;
    UpdateAllViews(nullptr, kHintResetEnd, nullptr);
}

void CjeDoc::SetPauseLogging(bool on) {
    m_pauseLogging = on;
    if (on)
        m_hideLogging = false;
}

void CjeDoc::SetHideLogging(bool on) {
    m_hideLogging = on;
    if (on)
        m_pauseLogging = false;
}
