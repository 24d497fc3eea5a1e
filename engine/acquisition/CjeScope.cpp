/*
 * Runs an oscilloscope for a document: it picks up to two interface inputs, agrees a timespan with
 * the scope link, captures sweeps and stores them, or the generator's wave, in the document's
 * channels. Settings travel to the link in a ScopeSetupRecord, and the timespan it hands back
 * replaces m_timespan. Frames enter m_ring through OnFrame, and OnTimer takes the latest one for
 * the graph and the spectrum. m_state tells whether the scope is idle, stopped, ready or
 * capturing. Starting needs a fixed order: inputs, duration, view, the ready signal, then
 * preparation or capture.
 */
#include "engine/acquisition/CjeScope.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeScopeLink.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/records/CjdGlobal.h"
#include "platform/windows/CWnd.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The unit m_duration is counted in, in the signed form that SetByDuration and ScaleByRatio take.
constexpr std::int32_t kMicroseconds = -1000000;
constexpr int kTimespanBytes = 40;
// Timespan blocks are copied by memcpy between setup records and timespans, so this length has to
// cover the whole struct.
static_assert(sizeof(TimespanBlock) == kTimespanBytes);

bool IsSingleShot(std::int32_t mode) {
    return mode == kTriggerSingleRising || mode == kTriggerSingleFalling;
}

void ClearFastFlag() {
    if (CjeGlobal* global = CjeGlobal::Get())
        global->SetFast(false);
}

// Keeps the low 15 bits of the last result, so 0x8024 reads as 36. Without a global object the
// code is 0.
std::int32_t LastResultCode() {
    CjdGlobal* global = CjdGlobal::Get();
    return global ? (global->GetLastResult() & 0x7FFF) : 0;
}

// The result points into the given list, so it is good only as long as that list is unchanged;
// CopyFaceInput copies the input at once.
const CjeInput* FindFaceInput(const CjeInputs* inputs, std::int32_t number) {
    if (!inputs || number < 0)
        return nullptr;
    for (const CjeInput& input : *inputs)
        if (input.GetNumber() == number)
            return &input;
    return nullptr;
}

// The two inputs the scope takes by default: the first two in use whose sensor can be
// scoped.
void DefaultPair(const CjeInputs* inputs, bool secondInput, std::int32_t pair[2]) {
    pair[0] = pair[1] = -1;
    if (!inputs)
        return;
    int found = 0;
    for (const CjeInput& input : *inputs) {
        if (found == 2)
            break;
        // found is both the count and the next free place. With inputs 0, 1 and 3 in use and input
        // 1 lacking the sensor option, the pair becomes 0 and 3; with one suitable input the
        // second place stays -1.
        if (input.IsSelected() && input.GetSensorOption2())
            pair[found++] = input.GetNumber();
    }
    if (!secondInput)
        pair[1] = -1;
}

// Grows a channel so that the item exists and never shortens it: item 9 needs a count of 10, and a
// channel of 50 items stays as it is.
void Widen(CjeChannel* channel, int item) {
    if (channel && channel->GetItemCount() < item + 1)
        channel->SetItemCount(item + 1);
}

} // namespace

CjeScope::CjeScope() : m_storedFrame(MakeZeroedRecord<ScopeFrameRecord>()) {
    InitScopeFrame(m_storedFrame.get());
    // 1001 items bound 1000 steps, the same one-more-than-the-steps count that CompleteTimespan
    // uses.
    m_timespan.SetByDuration(kMicroseconds, m_duration, 1001);

    // An unchosen input still gives its axis a sensible symmetric range.
    SensorBlock block{};
    m_blankInput.GetSensorBlock(block);
    block.axis0 = -1;
    block.axis1 = 1;
    block.rangeMin = -1;
    block.rangeMax = 1;
    m_blankInput.SetSensorBlock(block);
    m_input[0] = m_blankInput;
    m_input[1] = m_blankInput;

    // The generator is rebuilt before the wave loads its function. The graph is given addresses of
    // the ring's working frame and of m_timespan, not copies, so both members have to stay in
    // place as long as the graph is bound.
    m_generator.Bind(this);
    m_generator.tableCount = CjeScopeSG::kTableSize;
    m_generator.Rebuild();
    m_wave.Bind(this);
    m_wave.LoadFunction(m_generator.GetFunction());
    m_graph.Bind(this, &m_ring.GetWorking(), &m_timespan);
    m_spectrum.Bind(this);
}

CjeScope::~CjeScope() {
    // The driver's thread must be done with the ring before it goes.
    if (m_state == kScopeCapturing)
        CjeScopeLinkOf(m_doc).ScopeStop();
}

CxxDynamic& CjeScope::Creator() {
    return CxxDynamicCreator<CjeScope>::Instance("CjeScope");
}

void CjeScope::SetDoc(CjeDoc* doc) {
    CjeDocRoot::SetDoc(doc);
}

// --- archive ------------------------------------------------------------------------------------

void CjeScope::Serialize(CxxArchive& ar) {
    // The order of the exchanges is the archive's layout and has to stay as it is for older
    // documents. The generator and the input labels exist from version 2, the spectrum from
    // version 3; anything new needs a higher version and its own test.
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    m_graph.Serialize(ar);
    m_timespan.Serialize(ar);
    m_input[0].Serialize(ar);
    m_input[1].Serialize(ar);
    if (version >= 2)
        m_generator.Serialize(ar);
    if (version >= 3)
        m_spectrum.Serialize(ar);
    ar.Exchange(m_inputsChosen, m_durationChecked);
    ar.Exchange(m_duration, m_triggerMode, m_triggerInput, m_triggerLevel, m_triggerDelay);
    ar.Exchange(m_inputIndex[0]);
    if (version >= 2)
        ar.Exchange(m_inputSymbol[0], m_inputName[0], m_inputColour[0]);
    ar.Exchange(m_inputIndex[1]);
    if (version >= 2)
        ar.Exchange(m_inputSymbol[1], m_inputName[1], m_inputColour[1]);
    ar.Exchange(m_state);
    // After reading, the wave needs the generator function just loaded. Archives of version 1 hold
    // no labels, so these are made from the inputs, which have been read by now.
    if (!ar.IsStoring()) {
        m_wave.LoadFunction(m_generator.GetFunction());
        m_graph.Bind(this, &m_ring.GetWorking(), &m_timespan);
        if (version < 2)
            UpdateInputLabels();
    }
}

void CjeScope::AfterSerialize(CxxArchive&) {
    // The state read from the archive is not kept: a document just read has no capture running,
    // whatever was going on when it was stored.
    m_state = kScopeIdle;
}

// --- queries ------------------------------------------------------------------------------------

bool CjeScope::HasScopeSupport() const {
    const FaceInfoRecord* info = CjeScopeLinkOf(m_doc).GetFaceInfo();
    return info && (info->capabilities & kScopeCapability) != 0;
}

bool CjeScope::InterfaceFlag() const {
    const FaceInfoRecord* info = CjeScopeLinkOf(m_doc).GetFaceInfo();
    return info && (info->scopeOptions & kRestrictedTriggerOption) != 0;
}

bool CjeScope::HasSecondInput() const {
    const FaceInfoRecord* info = CjeScopeLinkOf(m_doc).GetFaceInfo();
    return info && (info->scopeOptions & kSecondInputOption) != 0;
}

// Sweeps may be merged only when no trigger is set and the interface lacks the restricted trigger
// option. OnTimer passes the answer to the ring each time, so a changed trigger mode takes effect
// at the next step.
bool CjeScope::TakesMergedFrames() const {
    return !InterfaceFlag() && m_triggerMode == kTriggerNone;
}

std::int32_t CjeScope::GetMaxPoints() const {
    CjeGlobal* global = CjeGlobal::Get();
    const std::int32_t stored =
        global ? global->GetProfile()->m_user.m_scopeMaxItems : CjeProfileUser::kDefaultScopeMaxItems;
    // The lower bound of 2 leaves at least one step between points, which CompleteTimespan relies
    // on; the upper one is the capacity of a frame. A stored 0 therefore gives 2.
    return std::clamp(stored, 2, ScopeFrameRecord::kPoints);
}

// An unchosen input yields null here although m_input[n] then holds the blank input.
const CjeInput* CjeScope::GetAxisInput(int n) const {
    if (n < 0 || n > 1 || m_inputIndex[n] < 0)
        return nullptr;
    return &m_input[n];
}

bool CjeScope::IsGeneratorOn() const {
    return m_generator.Function().on;
}

bool CjeScope::IsGeneratorDrawn() const {
    return m_generator.IsShown();
}

double CjeScope::EvaluateGenerator(double seconds) const {
    return m_generator.Function().Evaluate(seconds);
}

void CjeScope::RedrawSpectrum(bool wholeView) {
    Redraw(wholeView);
}

CWnd* CjeScope::GetMainFrame() const {
    return CjeScopeScreenOf(m_doc).GetMainFrame();
}

// --- set-up records -----------------------------------------------------------------------------

void CjeScope::GetTimespanRecord(ScopeSetupRecord& r) const {
    std::memset(&r, 0, sizeof r);
    InitScopeSetupRecord(&r);
    std::memcpy(&r.timespan, &m_timespan.m_block, kTimespanBytes);
    // The copied block brings its own limit along, so the limit is set after the memcpy. In the
    // same way the input numbers below can be read only once FillSensorInfo has filled the
    // records.
    r.timespan.noLimitItems = GetMaxPoints();
    r.triggerMode = m_triggerMode;
    r.triggerInput = m_triggerInput;
    r.triggerLevel = m_triggerLevel;
    r.triggerDelay = m_triggerDelay;
    m_input[0].FillSensorInfo(r.input1);
    m_input[1].FillSensorInfo(r.input2);
    r.inputNumber1 = r.input1.input.number;
    r.inputNumber2 = r.input2.input.number;
    const CjeScopeSGFunction& f = m_generator.Function();
    r.generatorOn = f.on ? 1 : 0;
    r.generatorKind = f.kind;
    r.periodMs = f.periodMs;
    r.frequency = f.frequency;
    r.phase = f.phase;
    r.amplitude = f.amplitude;
    r.offset = f.offset;
    r.waveMax = f.waveMax;
    r.waveMin = f.waveMin;
    r.volume = f.volume;
    r.soundOn = f.sound ? 1 : 0;
}

// Replaces the record's timespan by one that covers m_duration with an item for every microsecond
// and one for the end: 2000 microseconds ask for 2001 items. It has to follow GetTimespanRecord,
// which would overwrite it.
void CjeScope::FillDurationTimespan(ScopeSetupRecord& r) const {
    CjdTimespan byDuration;
    byDuration.SetByDuration(kMicroseconds, m_duration, m_duration + 1);
    std::memcpy(&r.timespan, &byDuration.m_block, kTimespanBytes);
    r.timespan.noLimitItems = GetMaxPoints();
}

void CjeScope::CompleteTimespan(CjdTimespan& timespan, std::int32_t duration, std::int32_t maxPoints) {
    const std::int32_t d = std::max(duration, 1);
    std::int32_t n = std::max(maxPoints - 1, 1);
    // Looks for the largest number of steps that divides the duration evenly, so that the item
    // period is a whole number. For a duration of 1000 and 401 points, n falls from 400 to 250,
    // giving a period of 4 and 251 items. The search ends at 1 at the latest, which leaves two
    // items.
    while (n > 1 && d % n != 0)
        --n;
    timespan.SetByItemPeriod(timespan.m_block.itemUnit, d / n, n + 1);
}

void CjeScope::SetTimespanByDuration() {
    m_timespan.SetByDuration(kMicroseconds, m_duration, m_duration + 1);
}

// With quietFor36 set, kQuietPrepareCode passes without a message. Only PrepareCapture asks for
// this, as it goes on to work out a timespan itself; a failed start is reported in full.
void CjeScope::ReportFailure(bool quietFor36) {
    const std::int32_t code = LastResultCode();
    if (code == kLinkFailedCode)
        CjeGlobal::ReportLinkFailed();
    else if (!(quietFor36 && code == kQuietPrepareCode))
        CjeGlobal::ReportInterfaceError(code);
}

// --- capture ------------------------------------------------------------------------------------

bool CjeScope::PrepareCapture() {
    if (HasScopeSupport()) {
        ScopeSetupRecord r;
        GetTimespanRecord(r);
        FillDurationTimespan(r);
        if (CjeScopeLinkOf(m_doc).ScopePrepare(r)) {
            std::memcpy(&m_timespan.m_block, &r.timespan, kTimespanBytes);
            return true;
        }
        ReportFailure(true);
    }
    // Reached without scope support or after a refusal: the timespan is worked out here from the
    // duration converted to the item unit. A false result therefore still leaves a timespan the
    // graph and the generator can use.
    const std::int32_t unit = m_timespan.m_block.itemUnit;
    const double d = ScaleByRatio(m_duration, kMicroseconds, unit);
    CompleteTimespan(m_timespan, static_cast<std::int32_t>(std::llround(d)), GetMaxPoints());
    return false;
}

bool CjeScope::BeginCapture() {
    if (!HasScopeSupport())
        return false;
    // The link is handed this object as the receiver of frames, so the ring must have its memory
    // before ExchangeRecord.
    if (!m_ring.Allocate()) {
        CjeGlobal::ReportOutOfMemory();
        return false;
    }
    ScopeSetupRecord r;
    GetTimespanRecord(r);
    // Hold and pause are set before the link starts, since frames may arrive as soon as it does.
    m_ring.SetHold(IsSingleShot(m_triggerMode));
    m_ring.SetPaused(false);
    if (CjeScopeLinkOf(m_doc).ExchangeRecord(r, this)) {
        // The link may have changed the timespan in the record; the copy keeps the axis and the
        // stored times in line with what is really captured.
        std::memcpy(&m_timespan.m_block, &r.timespan, kTimespanBytes);
        m_update.Reset();
        ClearFastFlag();
        m_state = kScopeCapturing;
        return true;
    }
    ClearFastFlag();
    ReportFailure(false);
    return false;
}

// Restarts a capture that is already running, with new settings. Unlike BeginCapture it allocates
// no ring and names no receiver, so it relies on an earlier BeginCapture; SetDuration calls it
// only while capturing.
bool CjeScope::StartCapture() {
    ScopeSetupRecord r;
    GetTimespanRecord(r);
    m_ring.SetHold(IsSingleShot(m_triggerMode));
    m_ring.SetPaused(false);
    if (CjeScopeLinkOf(m_doc).ScopeRestart(r)) {
        std::memcpy(&m_timespan.m_block, &r.timespan, kTimespanBytes);
        ClearFastFlag();
        m_update.Reset();
        m_state = kScopeCapturing;
        return true;
    }
    ClearFastFlag();
    // The old capture is given up when the restart fails, so the state must not stay at capturing.
    m_state = kScopeReady;
    ReportFailure(false);
    return false;
}

bool CjeScope::StopCapture() {
    if (m_state != kScopeCapturing)
        return false;
    ClearFastFlag();
    // The ring is paused before the link is told to stop, so that a late frame does not replace
    // the last sweep shown. The state becomes ready even when ScopeStop fails; only the result
    // tells of it.
    m_ring.SetPaused(true);
    const bool ok = CjeScopeLinkOf(m_doc).ScopeStop();
    m_state = kScopeReady;
    return ok;
}

void CjeScope::ToggleCapture() {
    if (m_state == kScopeCapturing)
        StopCapture();
    else
        BeginCapture();
}

bool CjeScope::SetReady(bool ready) {
    if (!HasScopeSupport())
        return false;
    ScopeSetupRecord r;
    GetTimespanRecord(r);
    FillDurationTimespan(r);
    return CjeScopeLinkOf(m_doc).ScopeSetReady(r, ready ? 1 : 0);
}

void CjeScope::ApplySettings() {
    ScopeSetupRecord r;
    GetTimespanRecord(r);
    CjeScopeLinkOf(m_doc).ScopeApply(r);
}

void CjeScope::UpdateWaveOutput() {
    const CjeScopeSGFunction& f = m_generator.Function();
    CWnd* frame = GetMainFrame();
    // Sound needs an active scope, a generator that is on and its sound switch; when one of them
    // is missing the output is switched off. The start and stop methods call this once m_state is
    // settled.
    m_wave.SetOutput(IsActive() && f.on && f.sound, frame ? frame->GetSafeHwnd() : nullptr);
}

bool CjeScope::SaveWaveSound() {
    // A source of its own, so that the live sound's counter and blend stay untouched.
    CjeScopeWAV wave;
    return wave.SaveWaveSound(*this);
}

bool CjeScope::OnFrame(const ScopeFrameRecord& record) {
    // Only files the frame in the ring. Drawing, the spectrum and the single-shot stop wait for
    // OnTimer, which keeps this call short for the driver.
    m_ring.AddFrame(record);
    return true;
}

bool CjeScope::OnTimer(std::int32_t& first, std::int32_t& last) {
    bool complete = false;
    first = 0;
    // A true result means a new frame is in the working buffer and first to last are the items to
    // draw; with 500 items last is 499. On false, last is left untouched.
    if (m_ring.TakeLatest(TakesMergedFrames(), first, complete)) {
        const ScopeFrameRecord& working = m_ring.GetWorking();
        last = working.count - 1;
        m_graph.m_order.m_count = working.count;
        // A single-shot trigger ends the capture only with a complete sweep; a partial one is
        // shown and the capture goes on.
        if (IsSingleShot(m_triggerMode) && complete)
            StopCapture();
        SpectrumNewData();
        return true;
    }
    // Only a running capture has a link to lose; a ready scope polls quietly, so that a
    // lost link is reported once and not on every timer step.
    if (!CjeScopeLinkOf(m_doc).PollLink() && m_state == kScopeCapturing) {
        StopCapture();
        CjeGlobal::ReportLinkLost();
    }
    SpectrumIdle();
    return false;
}

// --- duration -----------------------------------------------------------------------------------

void CjeScope::FitTimeAxis() {
    m_graph.m_timeAxis.FitToTimespan();
}

void CjeScope::SnapDuration(bool force) {
    // Without force the duration is fitted once and then kept, until ClearedForInterface drops the
    // flag.
    if (!force && m_durationChecked)
        return;
    if (const FaceInfoRecord* info = CjeScopeLinkOf(m_doc).GetFaceInfo()) {
        std::int32_t b = info->scopeMinDuration;
        if (b <= info->scopeMaxDuration) {
            // Climbs from the shortest duration, step by step, to the first one not below
            // m_duration, or to the last within reach. If the steps ran 100, 200, 500, a duration
            // of 300 would become 500, and 50 would become 100.
            while (b < m_duration && b < info->scopeMaxDuration) {
                const std::int32_t next = RoundTimespanStep(b, *info);
                // A step that does not grow would keep the loop running for ever.
                if (next <= b)
                    break;
                b = next;
            }
        }
        if (b != m_duration)
            m_duration = b;
    }
    SetTimespanByDuration();
    m_ring.Clear();
    FitTimeAxis();
    m_durationChecked = true;
}

void CjeScope::SetDuration(std::int32_t microseconds) {
    // Keeps frames of the old duration out of the ring while timespan and axis change.
    // StartCapture lifts the pause itself; without a capture the earlier pause state is put back
    // below.
    const bool wasPaused = m_ring.SetPaused(true);
    m_duration = microseconds;
    SetTimespanByDuration();
    m_ring.Clear();
    FitTimeAxis();
    Redraw(true);
    if (m_state == kScopeCapturing) {
        StartCapture();
    } else {
        PrepareCapture();
        m_ring.SetPaused(wasPaused);
    }
    ApplySettings();
    MarkGeneratorChanged();
    SpectrumAfterSettings();
}

// --- inputs -------------------------------------------------------------------------------------

void CjeScope::CopyFaceInput(int which) {
    const CjeInput* input = FindFaceInput(CjeScopeLinkOf(m_doc).GetInputs(), m_inputIndex[which]);
    // The input is copied, so the scope's own one does not follow later changes in the interface's
    // list. A number of -1 or one not in the list gives the blank input with its range of -1 to 1.
    m_input[which] = input ? *input : m_blankInput;
}

void CjeScope::ChooseDefaultInputs() {
    m_inputIndex[0] = m_inputIndex[1] = -1;
    if (HasScopeSupport())
        DefaultPair(CjeScopeLinkOf(m_doc).GetInputs(), HasSecondInput(), m_inputIndex);
    CopyFaceInput(0);
    CopyFaceInput(1);
}

void CjeScope::UpdatePlotType() {
    // Merely having a second input is not enough: it must also be chosen and in use, or the graph
    // falls back to the plot type for one input.
    const bool second = HasSecondInput() && m_inputIndex[1] >= 0 && m_input[1].IsSelected();
    m_graph.m_param.SetPlotType(second ? 4 : 1);
}

void CjeScope::FitAxisToInput(int which) {
    (which == 0 ? m_graph.m_leftAxis : m_graph.m_rightAxis).FitToInput();
    UpdatePlotType();
}

void CjeScope::FitAxesToInputs() {
    m_graph.m_leftAxis.FitToInput();
    m_graph.m_rightAxis.FitToInput();
    UpdatePlotType();
}

void CjeScope::SelectInputs(bool force) {
    if (!force && m_inputsChosen)
        return;
    // Labels and axes are derived from the chosen inputs, so both come after the choice. The ring
    // is emptied first because its sweep belongs to the old inputs.
    m_ring.Clear();
    ChooseDefaultInputs();
    UpdateInputLabels();
    FitAxesToInputs();
    m_inputsChosen = true;
}

void CjeScope::UpdateInputLabels() {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    CjeChannel* channel[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        channel[i] = sys ? sys->FindAnalogByInput(m_inputIndex[i]) : nullptr;
        // A channel without items is the one the next sweep will fill, so its colour is kept.
        // Otherwise the least used colour is taken, and for a second input that has a channel one
        // that differs from the first input's.
        const bool emptyChannel = channel[i] && channel[i]->GetItemCount() == 0;
        if (emptyChannel)
            m_inputColour[i] = channel[i]->m_colour;
        else if (sys && i == 1 && channel[i])
            m_inputColour[i] = static_cast<std::int32_t>(
                sys->LeastUsedColourExcept(nullptr, static_cast<std::uint32_t>(m_inputColour[0])));
        else if (sys)
            m_inputColour[i] = static_cast<std::int32_t>(sys->LeastUsedColour(nullptr));
        m_inputName[i] = m_input[i].GetSensorName();
        m_inputSymbol[i] = m_inputName[i].IsEmpty() ? CxxTString() : CxxTString(m_inputName[i].substr(0, 1));
    }
    if (!sys)
        return;
    // An empty channel is left out of the search for name clashes; otherwise the label would be
    // made different from the very channel it is going to name.
    auto ignored = [&](int i) -> const CjeSOB* {
        return channel[i] && channel[i]->GetItemCount() == 0 ? channel[i] : nullptr;
    };
    sys->GetAll().MakeUniqueNameAndSymbol(m_inputSymbol[0], m_inputName[0], ignored(0));
    // The first input's label may not be in the document yet, so it is passed along: two sensors
    // both called Voltage must not end up with the same name and symbol.
    sys->GetAll().MakeUniqueNameAndSymbolFor(m_inputSymbol[1], m_inputName[1], ignored(1), m_inputSymbol[0],
                                             m_inputName[0]);
}

// Closes the scope view while the user is asked about losing data, runs the action only on
// consent, and shows the view again either way. When closed comes back true the scope has been
// shut down, and the caller must not start or prepare it again.
bool CjeScope::LeaveAndReturn(bool& closed, const std::function<bool()>& allowed) {
    closed = false;
    CjeScopeLink& link = CjeScopeLinkOf(m_doc);
    if (link.IsBusy())
        return false;
    CjeScopeScreen& screen = CjeScopeScreenOf(m_doc);
    // Noted before the question, because the answer may empty the document; the view must be
    // reopened exactly when it was closed here.
    const bool hadData = m_doc && m_doc->HasData();
    if (hadData)
        screen.CloseScopeView(m_doc);
    const bool ok = link.ConfirmDataLossInAllDocs() && allowed();
    if (hadData) {
        if (!ShowScopeView(screen)) {
            ShutDown();
            closed = true;
        } else {
            screen.RecalcLayout();
        }
    }
    return ok;
}

bool CjeScope::ShowScopeView(CjeScopeScreen& screen) {
    if (screen.CreateScopeView(m_doc))
        return true;
    CxxGlobal::ErrorBoxById(IDS_SCOPE_NO_WINDOW);
    return false;
}

bool CjeScope::SelectFaceInputs(int first, int second, bool& closed) {
    return LeaveAndReturn(closed, [&] {
        CjeScopeLinkOf(m_doc).MarkScopeInputs(first, second);
        return true;
    });
}

bool CjeScope::SendScopeSensors(const CjeInputs& list, int first, int second, bool& closed) {
    return LeaveAndReturn(closed, [&] {
        CjeScopeLinkOf(m_doc).SetScopeInputSensors(list, first, second);
        return true;
    });
}

void CjeScope::SetInput(int which, std::int32_t inputNumber) {
    if (which < 0 || which > 1)
        return;
    const bool wasCapturing = m_state == kScopeCapturing;
    if (wasCapturing)
        StopCapture();
    std::int32_t pair[2] = {m_inputIndex[0], m_inputIndex[1]};
    pair[which] = inputNumber;
    // Changing the interface's inputs sends a ZoomReset hint, whose handling would put the default
    // inputs back over the choice being made here.
    m_busy = true;
    bool closed = false;
    // The new number is taken over only after consent. On a refusal the old input stays, and the
    // capture is simply resumed below.
    if (SelectFaceInputs(pair[0], pair[1], closed) && !closed) {
        m_inputIndex[which] = inputNumber;
        CopyFaceInput(which);
        m_ring.Clear();
        UpdateInputLabels();
        FitAxisToInput(which);
        Redraw(true);
    }
    m_busy = false;
    // ShutDown has left the scope idle by now; starting or preparing it would bring back a scope
    // without a view.
    if (closed)
        return;
    if (wasCapturing)
        BeginCapture();
    else
        PrepareCapture();
    SpectrumAfterSettings();
}

bool CjeScope::IdentifySensors(bool flag) {
    const bool wasCapturing = m_state == kScopeCapturing;
    if (wasCapturing)
        StopCapture();
    CjeScopeLink& link = CjeScopeLinkOf(m_doc);
    // The dialog works on a copy, so cancelling it leaves the interface's inputs as they were.
    CjeInputs list;
    if (const CjeInputs* inputs = link.GetInputs())
        list = *inputs;
    InputSensorsRequest request;
    request.caller = flag ? 1 : 0;
    request.kind = 1;
    request.inputs = &list;
    if (!link.RunInputsDialog(request)) {
        if (wasCapturing)
            BeginCapture();
        return false;
    }
    std::int32_t pair[2];
    // The pair comes from the edited list, because the interface does not have the new sensors
    // until SendScopeSensors has run.
    DefaultPair(&list, HasSecondInput(), pair);
    m_busy = true;
    bool closed = false;
    if (SendScopeSensors(list, pair[0], pair[1], closed) && !closed) {
        SelectInputs(true);
        Redraw(true);
    }
    m_busy = false;
    if (!closed) {
        if (wasCapturing)
            BeginCapture();
        else
            PrepareCapture();
    }
    // True tells that the dialog was confirmed, not that the sensors were sent; the user may have
    // refused to lose data afterwards.
    return true;
}

// Each chosen input found in the list must be in use, have a sensor that can be scoped, and own a
// channel whose m_comment equals the sensor's class text, upper and lower case aside. With no
// input chosen there is no match; without an input list there is nothing to compare, which counts
// as one.
bool CjeScope::InputsMatchChannels() const {
    if (m_inputIndex[0] < 0 && m_inputIndex[1] < 0)
        return false;
    const CjeInputs* inputs = CjeScopeLinkOf(m_doc).GetInputs();
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!inputs)
        return true;
    for (const CjeInput& input : *inputs) {
        const std::int32_t number = input.GetNumber();
        if (number != m_inputIndex[0] && number != m_inputIndex[1])
            continue;
        if (!input.IsSelected() || !input.GetSensorOption2())
            return false;
        CjeChannel* channel = sys ? sys->FindAnalogByInput(number) : nullptr;
        if (!channel)
            return false;
        CxxTString classText;
        input.m_sensor.GetClassText(classText, input.GetSensorClassKeyword());
        if (channel->m_comment.CompareNoCase(classText) != 0)
            return false;
    }
    return true;
}

bool CjeScope::EnsureInputsMatch() {
    if (!HasScopeSupport())
        return true;
    // Asks again until the inputs match; the only way out without a match is to cancel the dialog.
    while (!InputsMatchChannels()) {
        if (!IdentifySensors(true))
            return false;
        CjeScopeScreenOf(m_doc).ClearSensorCombos();
    }
    return true;
}

// --- screen -------------------------------------------------------------------------------------

void CjeScope::Redraw(bool whole) {
    CjeScopeScreenOf(m_doc).RedrawScopeView(m_doc, whole);
}

void CjeScope::MarkGeneratorChanged() {
    // wavePending lets StoreData store the wave once more, and clearing tableValid marks the
    // generator's table as out of date.
    m_generator.wavePending = true;
    m_generator.tableValid = false;
}

void CjeScope::Restart() {
    // Coming from a stopped scope the number of stored sweeps is kept; from an idle one it starts
    // again at 0.
    if (m_state < kScopeStopped)
        m_storedCount = 0;
    m_ring.Clear();
    SpectrumClearShown();
    // Neither call is forced, so inputs and duration chosen earlier survive a stop and a new
    // start.
    SelectInputs(false);
    SnapDuration(false);
    Redraw(true);
    // Without a view nothing has been asked of the interface yet, so leaving here needs no
    // clean-up.
    if (!ShowScopeView(CjeScopeScreenOf(m_doc)))
        return;
    SetReady(true);
    PrepareCapture();
    m_state = kScopeReady;
    CjeScopeScreenOf(m_doc).RecalcLayout();
    UpdateWaveOutput();
    ApplySettings();
    MarkGeneratorChanged();
    SpectrumAfterRestart();
}

// Opens the scope as Restart does, but goes straight into a capture when the interface supports it
// and the inputs match. Without support, or when the sensor dialog is cancelled, it ends up ready
// instead.
void CjeScope::StartFromStopped() {
    if (m_state < kScopeStopped)
        m_storedCount = 0;
    m_ring.Clear();
    SelectInputs(false);
    SnapDuration(false);
    Redraw(true);
    CjeScopeScreen& screen = CjeScopeScreenOf(m_doc);
    if (!ShowScopeView(screen))
        return;
    SetReady(true);
    if (HasScopeSupport() && EnsureInputsMatch()) {
        // A failed start takes back what was done so far: the ready signal is withdrawn and the
        // view closed.
        if (!BeginCapture()) {
            SetReady(false);
            UpdateWaveOutput();
            ApplySettings();
            screen.CloseScopeView(m_doc);
        }
        screen.RecalcLayout();
        UpdateWaveOutput();
        ApplySettings();
        return;
    }
    PrepareCapture();
    m_state = kScopeReady;
    screen.RecalcLayout();
    UpdateWaveOutput();
    ApplySettings();
    MarkGeneratorChanged();
    SpectrumAfterRestart();
}

void CjeScope::RestartCapture() {
    if (m_state == kScopeCapturing)
        StopCapture();
    if (HasScopeSupport() && EnsureInputsMatch())
        BeginCapture();
}

void CjeScope::Stop() {
    if (!IsActive())
        return;
    if (m_state == kScopeCapturing)
        StopCapture();
    SetReady(false);
    CjeScopeScreenOf(m_doc).CloseScopeView(m_doc);
    m_ring.Clear();
    // Set before the layout and the wave output are renewed, as both are meant for the stopped
    // scope. Reset goes one step further to idle, so that the next start counts stored sweeps from
    // 0.
    m_state = kScopeStopped;
    CjeScopeScreenOf(m_doc).RecalcLayout();
    UpdateWaveOutput();
    ApplySettings();
    SpectrumClear();
}

void CjeScope::Reset() {
    Stop();
    m_state = kScopeIdle;
    if (m_doc)
        m_doc->UpdateAllViews(this, CjeHint::RunningTick, nullptr);
}

// Takes the place of Stop when the view could not be shown again: it closes no view, does not ask
// whether the scope is active, and goes directly to idle.
void CjeScope::ShutDown() {
    if (m_state == kScopeCapturing)
        StopCapture();
    SetReady(false);
    m_ring.Clear();
    m_state = kScopeIdle;
    CjeScopeScreenOf(m_doc).RecalcLayout();
    UpdateWaveOutput();
    ApplySettings();
    SpectrumClear();
    if (m_doc)
        m_doc->UpdateAllViews(this, CjeHint::RunningTick, nullptr);
}

// --- hints --------------------------------------------------------------------------------------

void CjeScope::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    // ZoomReset follows every change of the inputs' sensors; the scope's own input change
    // causes one and must not undo itself.
    switch (hint) {
    case CjeHint::ClearedForInterface:
        // Dropping the flags is enough for a scope that is not active, since its next start
        // chooses and fits again. An active one has to do so now.
        m_inputsChosen = false;
        m_durationChecked = false;
        if (IsActive()) {
            SelectInputs(true);
            SnapDuration(true);
        }
        break;
    case CjeHint::ModeChanging:
        Reset();
        break;
    case CjeHint::OptionsChanged:
        m_graph.m_param.CopyLabelStyle();
        break;
    case CjeHint::ZoomReset:
        if (m_busy)
            break;
        m_inputsChosen = false;
        if (IsActive())
            SelectInputs(true);
        break;
    default:
        break;
    }
}

// --- store data ---------------------------------------------------------------------------------

void CjeScope::StoreData() {
    if (!m_doc || !m_doc->GetSys())
        return;
    // A frame counts as taken until StoreFrameToChannels clears the mark, so storing twice without
    // a new sweep or a changed generator does nothing the second time.
    const bool shown = m_ring.IsTaken();
    const bool waveWanted = m_generator.wavePending && IsGeneratorOn();
    if (!shown && !waveWanted)
        return;
    if (shown) {
        const ScopeFrameRecord& working = m_ring.GetWorking();
        // The frame is copied before AdoptTimespan, which may ask the user and close the view; the
        // channels are filled from this copy, not from the ring.
        std::memcpy(m_storedFrame.get(), &working, sizeof working);
        // The grid follows the length of a full sweep, not the items received: a sweep of 1000
        // with 400 items gives a grid of 1000 and 400 stored items.
        const std::int32_t length = std::max(working.sweepLength, 2);
        m_storedTimespan.SetByItemPeriod(working.timeUnit, working.timeStep, length);
        m_storedTimespan.m_block.noLimitItems = GetMaxPoints();
        m_storedItems = working.count;
    } else {
        InitScopeFrame(m_storedFrame.get());
        std::memcpy(&m_storedTimespan.m_block, &m_timespan.m_block, kTimespanBytes);
        m_storedItems = m_timespan.m_block.items;
    }
    if (!AdoptTimespan())
        return;
    // What the channels showed stays visible beside the new sweep.
    if (shown && !m_doc->GetSys()->DuplicateChannels(m_doc->GetSys()->GetAnalog(), true, false, true))
        CxxGlobal::ErrorBoxById(IDS_OVERLAY_COPY_FAILED);
    m_doc->SetModified();
    // The document only grows: storing 400 items in a document of 1000 leaves it at 1000.
    if (m_doc->GetItemCount() < m_storedItems) {
        m_doc->SetItemCount(m_storedItems);
        Widen(m_doc->GetSys()->GetItemChannel(), m_storedItems - 1);
        Widen(m_doc->GetSys()->GetTimeChannel(), m_storedItems - 1);
        // The new items take their times from the timespan's grid at once: the generator's
        // wave is computed at them before the model is recalculated.
        auto* time = dynamic_cast<CjeChannelTime*>(m_doc->GetSys()->GetTimeChannel());
        if (time && !time->GetTimeBase().m_explicit)
            time->ApplyTimespan(time->GetTimespan(), false);
    }
    if (shown)
        StoreFrameToChannels();
    // The model is recalculated before the wave's channel is made, so that the wave is computed
    // from settled times, and once more afterwards to take in the new channel.
    if (waveWanted) {
        FinishStore();
        StoreGeneratorWave();
    }
    FinishStore();
}

bool CjeScope::AdoptTimespan() {
    CjeSys* sys = m_doc->GetSys();
    auto* time = dynamic_cast<CjeChannelTime*>(sys->GetTimeChannel());
    // With an equal timespan the sweep joins the data already there and nobody is asked. Any other
    // timespan means clearing the document first, after consent when it holds data.
    if (time && time->GetTimespan().Equals(m_storedTimespan))
        return true;
    if (m_doc->HasData()) {
        CjeScopeScreen& screen = CjeScopeScreenOf(m_doc);
        screen.CloseScopeView(m_doc);
        const bool allowed = m_doc->ConfirmDataLoss(0);
        // The view comes back before the answer is looked at, so a refusal also returns the user
        // to the scope.
        if (!ShowScopeView(screen)) {
            ShutDown();
            return false;
        }
        if (!allowed)
            return false;
        screen.RecalcLayout();
    }
    // Loggers are stopped before the data they write to is cleared, and the new timespan is
    // applied only to the emptied document.
    m_doc->StopLoggers();
    m_doc->ClearData();
    if (time)
        time->ApplyTimespan(m_storedTimespan, true);
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::TimespanChanged, nullptr);
    return true;
}

void CjeScope::StoreFrameToChannels() {
    CjeSys* sys = m_doc->GetSys();
    const ScopeFrameRecord& frame = *m_storedFrame;
    // Keeps the loop inside the frame's value arrays, whatever count the frame reports.
    const int count = std::clamp(frame.count, 0, static_cast<int>(ScopeFrameRecord::kPoints));
    for (int i = 0; i < 2 && i < frame.inputCount; ++i) {
        if (m_inputIndex[i] < 0)
            continue;
        CjeChannel* channel = sys->FindAnalogByInput(m_inputIndex[i]);
        if (!channel)
            continue;
        channel->SetName(m_inputName[i]);
        channel->SetSymbol(m_inputSymbol[i]);
        channel->m_colour = m_inputColour[i];
        const double* values = i == 0 ? frame.values0 : frame.values1;
        for (int k = 0; k < count; ++k)
            channel->SetValue(k, values[k]);
        if (count > 0)
            Widen(channel, count - 1);
    }
    ++m_storedCount;
    // Marks the sweep as stored. The channels now have items, so the labels are worked out again
    // to give the next sweep names and colours of its own.
    m_ring.ClearTaken();
    UpdateInputLabels();
}

void CjeScope::FinishStore() {
    m_doc->SetModified();
    m_doc->Recalculate(false);
    m_doc->GetGraph().ValidateParams();
    CjeSys* sys = m_doc->GetSys();
    bool changed = false;
    // Both axes must be asked, as FollowData also adjusts the scale; one hint then covers either
    // change, and none is sent when neither moved.
    for (CjeChannel* axis : {sys->GetTimeChannel(), sys->GetItemChannel()})
        if (axis && axis->GetScale().FollowData())
            changed = true;
    if (changed)
        m_doc->UpdateAllViews(this, CjeHint::ScalesChanged, nullptr);
    Redraw(true);
}

CjeChannel* CjeScope::CreateGeneratorChannel() {
    CjeSys* sys = m_doc->GetSys();
    auto* channel = dynamic_cast<CjeChannel*>(sys->CreateSOB(CjeSOBKind::Variable));
    if (!channel)
        return nullptr;
    CxxTString name;
    name.LoadResourceText(IDS_NEW_CHANNEL_NAME);
    sys->GetAll().MakeUniqueName(name);
    CxxTString letters;
    letters.LoadResourceText(IDS_CHANNEL_SYMBOLS);
    CxxTString symbol;
    sys->GetAll().PickFreeSymbol(symbol, letters);
    channel->SetName(name);
    channel->SetSymbol(symbol);
    channel->SetUnits(CxxTString());
    channel->m_decimals = 1;
    // The wave is drawn against the left axis, so its channel starts with that axis's ranges.
    const CjeScopeScaleY& left = m_graph.m_leftAxis;
    channel->GetScale().SetDefaultRange(CjeMinMaxReal(left.GetFullRange().m_min, left.GetFullRange().m_max));
    channel->GetScale().SetNormalRange(CjeMinMaxReal(left.GetRange2().m_min, left.GetRange2().m_max));
    channel->GetScale().SetZoomRange(
        CjeMinMaxReal(left.GetVisibleRange().m_min, left.GetVisibleRange().m_max));
    // Announced only when name, symbol and ranges are set, so that the views do not meet a
    // half-made channel.
    m_doc->UpdateAllViews(nullptr, CjeHint::ChannelCreated, channel);
    return channel;
}

void CjeScope::StoreGeneratorWave() {
    CjeSys* sys = m_doc->GetSys();
    CjeChannel* time = sys->GetTimeChannel();
    if (!time)
        return;
    CjeChannel* channel = CreateGeneratorChannel();
    if (!channel) {
        CjeGlobal::ReportOutOfMemory();
        return;
    }
    const int items = m_doc->GetItemCount();
    for (int i = 0; i < items; ++i) {
        const double t = time->GetValue(i);
        // Times are converted from the axis unit to seconds: if that unit is the millisecond, a
        // time of 250 is evaluated at 0.25. An item without a time gets a missing value and so
        // keeps its place.
        const double v =
            IsMissing(t) ? kMissingValue : EvaluateGenerator(ScaleByRatio(t, m_timespan.m_block.axisUnit, 1));
        channel->SetValue(i, v);
        Widen(channel, i);
    }
    // The values were computed here and have no formula behind them, so the channel has to rely on
    // what is stored.
    channel->SetUsesStoredValues(true);
    ++m_storedCount;
    // Cleared only after success, so a failed channel leaves the wave waiting for the next
    // StoreData.
    m_generator.wavePending = false;
}

// --- spectrum -----------------------------------------------------------------------------------

void CjeScope::SpectrumNewData() {
    m_spectrum.OnNewData();
}
void CjeScope::SpectrumIdle() {
    m_spectrum.OnIdle();
}
void CjeScope::SpectrumAfterSettings() {
    // Follows a change of duration or of an input, when earlier spectrum results no longer fit the
    // settings.
    m_spectrum.AfterSettings();
}
void CjeScope::SpectrumAfterRestart() {
    m_spectrum.AfterRestart();
}
void CjeScope::SpectrumClear() {
    m_spectrum.Clear();
}
void CjeScope::SpectrumClearShown() {
    // Restart uses this call before a new session, while Stop and ShutDown use SpectrumClear.
    m_spectrum.ClearShown();
}
