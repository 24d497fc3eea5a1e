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
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/settings/CjeOption.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

thread_local CjeDoc* t_beingRead = nullptr;
thread_local unsigned t_recalcPass = 0;

// Items a recalculation computes between two polls of the interface link when it goes by
// blocks: a few milliseconds of work at most, and enough for the per-block costs to vanish.
constexpr int kRecalcBlockItems = 4096;

// A slot's neutral stand-in: the slot's class as it is, whose OnUpdate acts on no hint, so
// the hints of every recorded item need not reach it.
template <class T>
class NeutralPart final : public T {
public:
    bool HearsItemHints() const override { return false; }
};

// The installed creator's part; a creator that made nothing is an error of whoever made the
// document's services, as an empty slot is.
template <class T, class Make>
std::unique_ptr<T> MakePart(const Make& make, const char* slot) {
    std::unique_ptr<T> part = make();
    if (!part)
        throw std::logic_error(std::string("A document part's creator made nothing: ") + slot);
    return part;
}

template <class T, class Part = NeutralPart<T>>
CjeDocPartCreators::Make<T> StandIn() {
    return [] { return std::unique_ptr<T>(std::make_unique<Part>()); };
}

} // namespace

CjeDocPartCreators CjeDocPartCreators::StandIns() {
    CjeDocPartCreators c;
    c.media = StandIn<CjeMediaPart>();
    c.face = StandIn<CjeDocRoot>();
    c.timer = StandIn<CjeLoggerPart>();
    c.senser = StandIn<CjeLoggerPart>();
    c.modeller = StandIn<CjeLoggerPart>();
    c.sys = StandIn<CjeSys, CjeSys>();
    c.monitor = StandIn<CjeMonitorPart>();
    c.cursor = StandIn<CjeCursorPart>();
    c.graph = StandIn<CjeGraphPart>();
    c.table = StandIn<CjeTablePart>();
    c.chart = StandIn<CjeChartPart>();
    c.panel = StandIn<CjeDocRoot>();
    c.bars = StandIn<CjeDocRoot>();
    c.digits = StandIn<CjeDocRoot>();
    c.modelData = StandIn<CjeModelDataPart>();
    c.dialog = StandIn<CjeDialogPart, CjeDialog>();
    c.save = StandIn<CjeSavePart, CjeSave>();
    c.options = StandIn<CjeDocRoot, CjeOption>();
    c.notes = StandIn<CjeDocRoot, CjeNotes>();
    c.movie = StandIn<CjeMoviePart>();
    c.scope = StandIn<CjeScopePart>();
    return c;
}

std::vector<std::string> CjeDocPartCreators::EmptySlots() const {
    std::vector<std::string> empty;
    const auto check = [&empty](const auto& make, const char* slot) {
        if (!make)
            empty.emplace_back(slot);
    };
    check(media, "media");
    check(face, "face");
    check(timer, "timer");
    check(senser, "senser");
    check(modeller, "modeller");
    check(sys, "sys");
    check(monitor, "monitor");
    check(cursor, "cursor");
    check(graph, "graph");
    check(table, "table");
    check(chart, "chart");
    check(panel, "panel");
    check(bars, "bars");
    check(digits, "digits");
    check(modelData, "modelData");
    check(dialog, "dialog");
    check(save, "save");
    check(options, "options");
    check(notes, "notes");
    check(movie, "movie");
    check(scope, "scope");
    return empty;
}

namespace {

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
    if (const std::vector<std::string> empty = make.EmptySlots(); !empty.empty()) {
        std::string names;
        for (const std::string& slot : empty)
            names += (names.empty() ? "" : ", ") + slot;
        throw std::logic_error("The document's services give no creator for its parts: " + names);
    }
    m_media = MakePart<CjeMediaPart>(make.media, "media");
    m_face = MakePart<CjeDocRoot>(make.face, "face");
    m_timer = MakePart<CjeLoggerPart>(make.timer, "timer");
    m_senser = MakePart<CjeLoggerPart>(make.senser, "senser");
    m_modeller = MakePart<CjeLoggerPart>(make.modeller, "modeller");
    m_sys = MakePart<CjeSys>(make.sys, "sys");
    m_monitor = MakePart<CjeMonitorPart>(make.monitor, "monitor");
    m_cursor = MakePart<CjeCursorPart>(make.cursor, "cursor");
    m_graph = MakePart<CjeGraphPart>(make.graph, "graph");
    m_table = MakePart<CjeTablePart>(make.table, "table");
    m_chart = MakePart<CjeChartPart>(make.chart, "chart");
    m_panel = MakePart<CjeDocRoot>(make.panel, "panel");
    m_bars = MakePart<CjeDocRoot>(make.bars, "bars");
    m_digits = MakePart<CjeDocRoot>(make.digits, "digits");
    m_modelData = MakePart<CjeModelDataPart>(make.modelData, "modelData");
    m_dialog = MakePart<CjeDialogPart>(make.dialog, "dialog");
    m_save = MakePart<CjeSavePart>(make.save, "save");
    m_options = MakePart<CjeDocRoot>(make.options, "options");
    m_notes = MakePart<CjeDocRoot>(make.notes, "notes");
    m_movie = MakePart<CjeMoviePart>(make.movie, "movie");
    m_scope = MakePart<CjeScopePart>(make.scope, "scope");

    m_partOf = {m_sys.get(),     m_monitor.get(),   m_cursor.get(), m_graph.get(),
                m_table.get(),   m_chart.get(),     m_panel.get(),  m_bars.get(),
                m_digits.get(),  m_modelData.get(), m_dialog.get(), m_save.get(),
                m_options.get(), m_notes.get(),     m_movie.get(),  m_scope.get()};

    m_media->SetDoc(this);
    for (CjeLoggerPart* logger : Loggers())
        logger->SetDoc(this);
    ForEachPart(PartSet::Attached, [this](CjeDocRoot& part) { part.SetDoc(this); });

    m_mediaHearsItemHints = m_media->HearsItemHints();
    for (CjeLoggerPart* logger : Loggers())
        if (logger->HearsItemHints())
            m_itemHintReceivers.push_back(logger);
    ForEachPart(PartSet::Hinted, [this](CjeDocRoot& part) {
        if (part.HearsItemHints())
            m_itemHintReceivers.push_back(&part);
    });

    SelectLogger();
    s_modelScratch = 0;
}

CjeDoc::~CjeDoc() {
    // Media items may be used by the parts; none may outlive the list. The parts go with
    // their members, the last made first.
    m_media->Empty();
}

std::span<const CjeDoc::PartId> CjeDoc::PartsOf(PartSet set) {
    using enum PartId;
    static constexpr PartId kAttached[] = {Sys,    Monitor, Graph, Table,   Chart, Cursor, Panel,     Bars,
                                           Digits, Dialog,  Save,  Options, Notes, Movie,  ModelData, Scope};
    // The model-view data hears each hint twice, once among the data parts and once more
    // last, after every other part has acted on it. The double visit is kept on purpose:
    // it is the order the document has always kept and its tests pin. The program's
    // model-view data is still the neutral stand-in, which ignores hints, so neither visit
    // changes anything today; a real one must bear being told twice.
    static constexpr PartId kHinted[] = {Scope,  Sys,     Movie, ModelData, Graph,  Table,  Chart,
                                         Cursor, Monitor, Panel, Bars,      Digits, Dialog, ModelData};
    static constexpr PartId kAnalysis[] = {Monitor, Cursor, Graph, Table, Chart};
    static constexpr PartId kWindows[] = {Panel, Bars, Digits, ModelData, Dialog, Save};
    static constexpr PartId kWithTrailer[] = {Options, Sys, Chart, Digits, Cursor};
    switch (set) {
    case PartSet::Attached:
        return kAttached;
    case PartSet::Hinted:
        return kHinted;
    case PartSet::Analysis:
        return kAnalysis;
    case PartSet::Windows:
        return kWindows;
    case PartSet::WithTrailer:
        return kWithTrailer;
    }
    return {};
}

CjeDocRoot& CjeDoc::Part(PartId id) {
    return *m_partOf[static_cast<std::size_t>(id)];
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
    return SizeItems(n, false);
}

bool CjeDoc::SizeItems(int n, bool afterSensedBlock) {
    if (n < 0)
        return false;
    // Room grows by half at least, so that a recording moves its items a number of times
    // that grows with the logarithm of its length, never once every hundred items.
    if (m_capacity < n + 1 && !Reserve(n + 1, std::max(100, m_capacity / 2)))
        return false;
    try {
        for (CjeLoggerPart* logger : Loggers())
            logger->ItemCountSet(n);
        if (afterSensedBlock)
            m_sys->GetChannels().SizeAfterSensedBlock(n, true);
        else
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
        for (CjeLoggerPart* logger : Loggers())
            logger->Reserve(n);
    } catch (...) {
        ok = false;
    }
    if (n <= m_capacity) {
        m_capacity = n;
        if (m_itemCount > n) {
            // The channels and loggers follow, as when the item count is set.
            try {
                for (CjeLoggerPart* logger : Loggers())
                    logger->ItemCountSet(n);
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
    for (CjeLoggerPart* logger : Loggers())
        logger->ItemDeleted(index);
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
    for (CjeLoggerPart* logger : Loggers())
        logger->ItemsRemoved(n);
    m_itemCount -= n;
    m_itemsRecorded = std::min(m_itemsRecorded, m_itemCount);
    MarkChangedUnlessReplaying();
    return true;
}

void CjeDoc::ClearData() {
    m_cursor->Clear();
    m_sys->GetChannels().ClearAllItems();
    m_sys->GetChannels().DeleteAutomatic();
    for (CjeLoggerPart* logger : Loggers())
        logger->ClearItems();
    m_itemCount = 0;
    m_capacity = 0;
    m_itemsRecorded = 0;
    if (!IsReplaying()) {
        m_hasData = false;
        m_modified = false;
    }
}

// --- recording ---

void CjeDoc::BeginRecording() {
    m_sys->SetStartDateNow();
    // Through the framework document, so the views hear it after the parts.
    if (m_owner)
        m_owner->UpdateAllViews(nullptr, CjeHint::RecordingBegins, nullptr);
    else
        DispatchHint(nullptr, CjeHint::RecordingBegins, nullptr);
}

bool CjeDoc::RecordItem(int n) {
    if (n < 0)
        return false;
    if (n == 0)
        BeginRecording();
    // The notes are made in place, not from a payload passed on by value: this runs for
    // every item of a recording.
    if (n < m_itemCount)
        UpdateAllViews(CjeHintNote{CjeHint::ItemOverwrite, this, CjeHintItem{n}});
    if (!EnsureItemCount(n + 1))
        return false;
    bool ok = true;
    try {
        m_activeLogger->GetDatum(n);
        m_sys->GetEvaluation().AddItemAll(n);
        m_itemsRecorded = std::max(m_itemsRecorded, n + 1);
        // A recorded reading is data and a change, unless a replay plays it back.
        if (!IsReplaying()) {
            m_hasData = true;
            m_modified = true;
        }
    } catch (...) {
        ok = false;
    }
    UpdateAllViews(CjeHintNote{CjeHint::ItemRecorded, this, CjeHintItem{n}});
    return ok;
}

bool CjeDoc::RecordSensedItems(int first, const CjeReadingsBlock& readings) {
    const int count = readings.Count();
    if (first < 0 || count > INT_MAX - first)
        return false;
    if (count == 0)
        return true;
    const int end = first + count;
    if (first == 0)
        BeginRecording();
    if (first < m_itemCount)
        UpdateAllViews(
            CjeHintNote{CjeHint::ItemOverwrite, this, CjeHintItem{std::min(end, m_itemCount) - 1, first}});
    CjeSOBList& evaluation = m_sys->GetEvaluation();
    // The members as one block kept by the list between changes: a recording asks for them
    // every tick.
    const CjeSOBMembers::View objects(evaluation.GetMembers());
    bool whole = true;
    for (std::size_t k = 0; k < objects.size() && whole; ++k)
        whole = objects[k]->PrepareSenseBlock(first, end);
    int recorded = first;
    bool ok = true;
    if (whole) {
        // The objects store the block themselves, appending it to their stores; only then
        // does the document size every channel, which leaves the ones that took the block
        // as they are and grows the others. The room comes first, as the item channel
        // takes in only what its room holds.
        ok = m_capacity >= end + 1 || Reserve(end + 1, std::max(100, m_capacity / 2));
        if (ok) {
            try {
                for (std::size_t k = 0; k < objects.size(); ++k)
                    objects[k]->SenseBlock(first, end, readings);
            } catch (...) {
                ok = false;
            }
            // Sized whether or not the block went in whole, so no channel is left shorter.
            const bool grow = m_itemCount < end;
            if (grow)
                ok = SizeItems(end, true) && ok;
            // What the channels took is forgotten whatever happened: no later sizing may
            // mistake it for its own block.
            if (!grow || !ok)
                m_sys->GetChannels().SizeAfterSensedBlock(end, false);
            try {
                for (int i = first; i < end && ok; ++i)
                    m_activeLogger->GetDatum(i);
                if (ok)
                    recorded = end;
            } catch (...) {
                ok = false;
            }
        }
    } else {
        CjeReadings frame;
        for (int i = first; i < end && ok; ++i) {
            readings.FrameAt(i - first, frame);
            evaluation.NotifySensingSample(i, frame);
            ok = EnsureItemCount(i + 1);
            if (!ok)
                break;
            try {
                m_activeLogger->GetDatum(i);
                evaluation.AddItemAll(i);
                recorded = i + 1;
            } catch (...) {
                ok = false;
            }
            evaluation.NotifyMonitorStart();
        }
    }
    if (recorded > first) {
        m_itemsRecorded = std::max(m_itemsRecorded, recorded);
        // A recorded reading is data and a change, unless a replay plays it back.
        if (!IsReplaying()) {
            m_hasData = true;
            m_modified = true;
        }
        UpdateAllViews(CjeHintNote{CjeHint::ItemRecorded, this, CjeHintItem{recorded - 1, first}});
    }
    return ok;
}

bool CjeDoc::BeginItemBlock(int first, int end) {
    if (first < 0 || end <= first)
        return false;
    if (first == 0)
        BeginRecording();
    if (first < m_itemCount)
        UpdateAllViews(
            CjeHintNote{CjeHint::ItemOverwrite, this, CjeHintItem{std::min(end, m_itemCount) - 1, first}});
    return EnsureItemCount(end);
}

void CjeDoc::EndItemBlock(int first, int end) {
    if (end <= first)
        return;
    m_itemsRecorded = std::max(m_itemsRecorded, end);
    // A recorded item is data and a change, unless a replay plays it back.
    if (!IsReplaying()) {
        m_hasData = true;
        m_modified = true;
    }
    UpdateAllViews(CjeHintNote{CjeHint::ItemRecorded, this, CjeHintItem{end - 1, first}});
}

unsigned CjeDoc::RunningRecalcPass() {
    return t_recalcPass;
}

void CjeDoc::Recalculate(bool askToRun) {
    if (m_recalcSuspended)
        return;
    if (m_mode == CjeDocMode::Modelling && m_activeLogger->GetState() == CjeLoggerState::Idle) {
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
    if (m_mode == CjeDocMode::Sensing) {
        CjeChannel* time = m_sys->GetTimeChannel();
        if (m_itemCount == 0 && time)
            SetItemCount(time->GetTimespanItemCount());
        m_itemsRecorded = m_itemCount;
    }
    const int count = m_itemsRecorded;
    CxxSRand(static_cast<unsigned>(static_cast<std::uint32_t>(m_services.CalendarNow())));

    CjeSOBList& evaluation = m_sys->GetEvaluation();
    const bool itemsCurrent = m_itemsAsRecalculated;
    m_itemsAsRecalculated = false;
    if (!itemsCurrent) {
        evaluation.NotifyRecalculateStart(count);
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
        UpdateAllViews(nullptr, CjeHint::ScalesChanged, nullptr);
    MarkChangedUnlessReplaying();
    if (m_activeLogger->GetState() != CjeLoggerState::Idle)
        evaluation.NotifyPrepareItem(m_activeLogger->GetItemsDone());
}

void CjeDoc::CompactRecording() {
    UpdateAllViews(this, CjeHint::CompactBegin, nullptr);
    m_sys->GetEvaluation().CompactAll();
    m_activeLogger->ReservedEmpty33();
    MarkChangedUnlessReplaying();
    UpdateAllViews(this, CjeHint::CompactEnd, nullptr);
}

// --- mode and loggers ---

void CjeDoc::SelectLogger() {
    switch (m_mode) {
    case CjeDocMode::Sensing:
        m_activeLogger = m_senser.get();
        break;
    case CjeDocMode::Timing:
        m_activeLogger = m_timer.get();
        break;
    case CjeDocMode::Modelling:
    case CjeDocMode::ModellingStored:
        m_activeLogger = m_modeller.get();
        break;
    default:
        break;
    }
    if (!m_activeLogger)
        m_activeLogger = m_modeller.get();
}

bool CjeDoc::SetLoggerMode(CjeDocMode newMode) {
    // A mode without a logger would leave the active logger and the mode disagreeing.
    CjeDocMode known;
    if (!DocModeFromNumber(DocModeNumber(newMode), known))
        return false;
    StopLoggers();
    CjeModeChange change{m_mode, newMode, false};
    UpdateAllViews(nullptr, CjeHint::ModeChangeRequested, &change);
    if (change.veto)
        return false;
    UpdateAllViews(nullptr, CjeHint::ModeChanging, &change);
    m_mode = newMode;
    SelectLogger();
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::ModeChanged, &change);
    m_services.SetDocumentMode(m_mode);
    return true;
}

bool CjeDoc::PrepareLoggers() {
    return m_modeller->PrepareForDocument() && m_senser->PrepareForDocument() &&
           m_timer->PrepareForDocument();
}

void CjeDoc::ForwardHintToLoggers(const CjeHintNote& note) {
    for (CjeLoggerPart* logger : Loggers())
        logger->OnUpdate(note);
}

void CjeDoc::StopLoggers() {
    if (m_activeLogger->IsReplayArmed())
        m_activeLogger->CancelReplay();
    for (CjeLoggerPart* logger : Loggers())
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
    if (m_activeLogger->GetState() != CjeLoggerState::Idle) {
        if (m_activeLogger->IsReplayArmed())
            m_activeLogger->ReplayTick();
        else
            m_activeLogger->Poll();
    }
    CjeSOBList& all = m_sys->GetAll();
    if (m_activeLogger->GetState() != CjeLoggerState::Idle) {
        UpdateAllViews(nullptr, CjeHint::RunningTick, nullptr);
        return all.SetChanged(false);
    }
    if (m_activeLogger->IsReplayArmed()) {
        UpdateAllViews(nullptr, CjeHint::IdleTick, nullptr);
        return all.SetChanged(false);
    }
    return SettleChanges();
}

bool CjeDoc::SettleChanges() {
    if (m_activeLogger->GetState() != CjeLoggerState::Idle || m_activeLogger->IsReplayArmed())
        return false;
    UpdateAllViews(nullptr, CjeHint::IdleTick, nullptr);
    const bool changed = m_sys->GetAll().SetChanged(false);
    if (changed)
        m_modified = true;
    return changed;
}

void CjeDoc::UpdateAllViews(const CjeHintNote& note) {
    DispatchHint(note);
    if (m_owner)
        m_owner->UpdateViews(note);
}

void CjeDoc::DispatchHint(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    if (hint == CjeHint::ItemOverwrite || hint == CjeHint::ItemRecorded) {
        // Every recorded item sends these: they go to the parts that act on them only, in
        // the order all hints keep.
        if (m_mediaHearsItemHints)
            m_media->OnUpdate(note);
        for (CjeDocRoot* part : m_itemHintReceivers)
            part->OnUpdate(note);
        return;
    }
    if (IsObjectGoneHint(hint) && note.Object() && note.Object() == static_cast<CjeSOB*>(m_contextChannel))
        m_contextChannel = nullptr;
    if (hint == CjeHint::AxisChannelChanged) {
        CjeChannel* first = nullptr;
        CjeChannel* second = nullptr;
        bool smooth = false;
        m_graph->GetJoinChannels(first, second, smooth);
        m_sys->GetNumeric().PrepareJoinLines(first, second, smooth);
    }
    m_media->OnUpdate(note);
    ForwardHintToLoggers(note);
    ForEachPart(PartSet::Hinted, [&note](CjeDocRoot& part) { part.OnUpdate(note); });
}

void CjeDoc::SetModified() {
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::Modified, nullptr);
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
    UpdateAllViews(nullptr, CjeHint::ClearedForInterface, nullptr);
}

void CjeDoc::ClearForNewSensors() {
    StopLoggers();
    ClearData();
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::ClearedForSensors, nullptr);
    m_sys->GetNumeric().ResetToAutomatic();
    m_graph->ClearZoomFlag();
    m_graph->ValidateParams();
    UpdateAllViews(nullptr, CjeHint::ZoomReset, nullptr);
}

void CjeDoc::ClearForCalibrationChange() {
    StopLoggers();
    ClearData();
    m_modified = true;
    UpdateAllViews(nullptr, CjeHint::ClearedForCalibration, nullptr);
}

bool CjeDoc::InitNewDocument() {
    m_mode = m_services.DocumentMode();
    SelectLogger();
    if (!m_sys->HasItemAndTime() || !PrepareLoggers())
        return false;
    m_sys->Refile();
    if (!m_graph->InitNewDocument() || !m_table->InitNewDocument() || !m_chart->InitNewDocument() ||
        !m_monitor->ResetRate() || !m_movie->InitNewDocument())
        return false;
    m_sys->UpdateItemChannel();
    UpdateAllViews(nullptr, CjeHint::NewDocument, nullptr);
    m_sys->GetAll().SetChanged(false);
    m_modified = false;
    return true;
}

void CjeDoc::AfterOpen() {
    m_sys->UpdateItemChannel();
    UpdateAllViews(nullptr, CjeHint::DocumentLoaded, nullptr);
}

void CjeDoc::AfterPathChange() {
    UpdateAllViews(nullptr, CjeHint::PathChanged, nullptr);
}

void CjeDoc::ResetContents() {
    UpdateAllViews(nullptr, CjeHint::ResetBegin, nullptr);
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
    UpdateAllViews(nullptr, CjeHint::ResetEnd, nullptr);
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
