/*
 * Turns the results held by the document's timer into channel values, names, units and scales,
 * with one channel for the timed quantity and one for times. The timer holds the settings and
 * results; a channel stores its result kind and asks for the rest when needed, falling back to
 * defaults without a document. SetFromTimer sets a channel up afresh, while UpdateFromTimer
 * refreshes it. In a run, BeginTiming must come before TimingItem steps in live results;
 * recalculation goes through StoredResult instead.
 */
#include "engine/document/channels/CjeChannelTimerBase.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/parts/CjeDoc.h"
#include "resources/resource.h"

namespace {

constexpr int kTimerField = 10;
constexpr int kTimerFullField = 256;

CxxTString Text(UINT id) {
    return CxxMessages().GetText(id);
}

} // namespace

// --- the timing result channel ---

int CjeChannelTimerBase::SetupType() const {
    // Type 0, the answer without a document, matches neither axis wording test, so the labels fall
    // back to their general form.
    return m_doc ? m_doc->GetTimer().TimingSetupType() : 0;
}

int CjeChannelTimerBase::Figures() const {
    return m_doc ? m_doc->GetTimer().TimingFigures() : 9;
}

CjeChannelTimerBase::CjeChannelTimerBase() {
    m_kind = CjeSOBKind::TimingResult;
    m_wordsFigures = true;
}

CjeChannelTimerBase::~CjeChannelTimerBase() = default;

CxxDynamic& CjeChannelTimerBase::Creator() {
    return CxxDynamicCreator<CjeChannelTimerBase>::Instance("CjeChannelTimerBase");
}

void CjeChannelTimerBase::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChannelReal::Serialize(ar);
    // The result kind follows the base data; changing this order would break reading of documents
    // already stored.
    ar.Exchange(m_resultKind);
}

int CjeChannelTimerBase::Quantity() {
    return (m_doc ? m_doc->GetTimer().TimingQuantity() : 0);
}

CxxTString CjeChannelTimerBase::GateSuffix(int resultKind) {
    return Text(resultKind == 1 ? IDS_GATE_A : resultKind == 2 ? IDS_GATE_B : IDS_GATE_AB);
}

CxxTString CjeChannelTimerBase::QuantityName(int quantity) {
    // Indexed by the timer's quantity number, so the order is fixed: 0 is time, 3 acceleration, 5
    // momentum.
    static const UINT kNames[] = {IDS_TIMING_TIME,         IDS_TIMING_SPEED,          IDS_TIMING_VELOCITY,
                                  IDS_TIMING_ACCELERATION, IDS_TIMING_KINETIC_ENERGY, IDS_TIMING_MOMENTUM};
    // An unknown quantity yields an empty name, which SetFromTimer must test before taking its
    // first letter.
    if (quantity < 0 || quantity >= static_cast<int>(std::size(kNames)))
        return CxxTString();
    return Text(kNames[quantity]);
}

int CjeChannelTimerBase::GetBitmapId() {
    const int q = Quantity();
    if (q == 0)
        return IDB_TIMING_TIME;
    if (q == 1 || q == 2)
        return IDB_TIMING_SPEED;
    return 0;
}

double CjeChannelTimerBase::StoredResult(int item) {
    return (m_doc ? m_doc->GetTimer().TimingStoredResult(Quantity(), m_resultKind, item) : kMissingValue);
}

// Fills the values directly from the timer, so the cached order has to be invalidated once at the
// end.
void CjeChannelTimerBase::RecomputeAll(int count) {
    for (int i = 0; i < count; ++i)
        SetValue(i, StoredResult(i));
    m_order.Invalidate();
}

void CjeChannelTimerBase::RecalculateItem(int item) {
    StepLiveValue(StoredResult(item));
}

// Erases from the item on before the run begins, so results of an earlier run don't mix with the
// new ones.
void CjeChannelTimerBase::BeginTiming(int item) {
    EraseFrom(item);
    BeginRun(item);
}

// The item number is ignored: the timer picks the current result from the channel passed to it.
void CjeChannelTimerBase::TimingItem(int) {
    StepLiveValue((m_doc ? m_doc->GetTimer().TimingCurrentResult(this) : kMissingValue));
}

void CjeChannelTimerBase::ClearItemValue(int item) {
    CjeClearLoggedValue(*this, item);
}

bool CjeChannelTimerBase::FormatValueAs(CxxTString& text, double value, bool scaled,
                                        const CjeValueWording& wording) {
    if (IsMissing(value))
        return CjeChannelReal::FormatValueAs(text, value, scaled, wording);
    // A factor of 0 means no scaling and would otherwise divide by zero. With factor 1000, 2345.6
    // becomes 2.3456; 3 figures make it 2.35, and 3 decimals print 2.350.
    if (scaled && wording.factor != 0)
        value /= wording.factor;
    FormatNumberFixed(text, kTimerField + 1, RoundNearestFigures(value, wording.figures), wording.decimals);
    return true;
}

bool CjeChannelTimerBase::FormatValueOrEmpty(CxxTString& text, double value, bool scaled) {
    if (IsMissing(value)) {
        text.clear();
        return false;
    }
    return FormatValue(text, value, scaled);
}

bool CjeChannelTimerBase::FormatValueFull(CxxTString& text, double value) {
    if (IsMissing(value)) {
        text.clear();
        return false;
    }
    // Uses the timer's own figures and no scale factor, unlike FormatValueAs, which follows the
    // wording passed in.
    FormatNumberWidth(text, kTimerFullField, RoundNearestFigures(value, Figures()), m_decimals);
    return true;
}

CxxTString CjeChannelTimerBase::AxisText() {
    const CxxTString name = QuantityName(Quantity());
    // Setup type 1 times from one gate to the other, so its label carries no gate suffix.
    if (SetupType() == 1)
        return CxxFormat(Text(IDS_TIMING_FROM_A_TO_B).c_str(), name.c_str());
    return CxxFormat(Text(IDS_TIMING_PASSING).c_str(), name.c_str(), GateSuffix(m_resultKind).c_str());
}

bool CjeChannelTimerBase::GetAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units,
                                        CxxTString& factorText) {
    // The whole text goes into the label; the other outputs are cleared so that no caller's old
    // text remains.
    label = AxisText();
    labelWithoutUnits.clear();
    units.clear();
    factorText.clear();
    return true;
}

bool CjeChannelTimerBase::GetMonitorAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits,
                                               CxxTString& units, CxxTString& factorText) {
    GetAxisLabels(label, labelWithoutUnits, units, factorText);
    const CxxTString second = CjeMonitorSlotText(m_doc, 2);
    if (!second.empty())
        label += u" " + second;
    return true;
}

// Without a document or an entry for the quantity, units, decimals and scale keep their previous
// values. Otherwise all three ranges become low to high, replacing any zoom.
void CjeChannelTimerBase::TakeEntry(int quantity) {
    CjeTimingEntry entry;
    if (!m_doc || !m_doc->GetTimer().TimingEntry(quantity, entry))
        return;
    m_units = entry.units;
    m_decimals = entry.precision;
    const CjeMinMaxReal range(entry.low, entry.high);
    m_scale.SetDefaultRange(range);
    m_scale.SetNormalRange(range);
    m_scale.SetZoomRange(range);
}

void CjeChannelTimerBase::SetFromTimer(int resultKind) {
    m_resultKind = resultKind;
    const int q = Quantity();
    m_name = QuantityName(q);
    m_symbol = m_name.empty() ? CxxTString() : CxxTString(m_name.substr(0, 1));
    m_comment.clear();
    const CxxTString suffix = GateSuffix(resultKind);
    // With the texts "Speed" and "A", kind 1 gives the name "Speed A" and symbol "SA". Kind 3
    // extends only the name; other kinds add nothing.
    if (resultKind == 1 || resultKind == 2) {
        m_name += u" " + suffix;
        m_symbol += suffix;
    } else if (resultKind == 3) {
        m_name += u" " + suffix;
    }
    m_shown = true;
    m_displayed = true;
    m_monitor.shown = true;
    TakeEntry(q);
}

// An unchanged kind keeps name, symbol, comment and visibility, and only reloads the timer's
// entry.
void CjeChannelTimerBase::UpdateFromTimer(int resultKind) {
    if (resultKind != m_resultKind) {
        SetFromTimer(resultKind);
        return;
    }
    TakeEntry(Quantity());
}

// --- the timing time channel ---

CjeChannelTimerTime::CjeChannelTimerTime() {
    m_kind = CjeSOBKind::TimingTime;
}

CjeChannelTimerTime::~CjeChannelTimerTime() = default;

CxxDynamic& CjeChannelTimerTime::Creator() {
    return CxxDynamicCreator<CjeChannelTimerTime>::Instance("CjeChannelTimerTime");
}

void CjeChannelTimerTime::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChannelReal::Serialize(ar);
    ar.Exchange(m_resultKind);
}

int CjeChannelTimerTime::GetBitmapId() {
    return IDB_SOB_TIME;
}

double CjeChannelTimerTime::StoredResult(int item) {
    return (m_doc ? m_doc->GetTimer().TimingStoredTime(m_resultKind, item) : kMissingValue);
}

CxxTString CjeChannelTimerTime::AxisText() {
    return Text(SetupType() == 2 ? IDS_TIMING_TIME_A_TO_B : IDS_TIMING_ELAPSED);
}

void CjeChannelTimerTime::SetFromTimer(int resultKind) {
    m_resultKind = resultKind;
    // Quantity 0 is used whatever the timer measures, and no gate suffix is added.
    m_name = QuantityName(0);
    m_symbol = m_name.empty() ? CxxTString() : CxxTString(m_name.substr(0, 1));
    m_comment.clear();
    m_shown = true;
    m_displayed = true;
    TakeEntry(0);
}

void CjeChannelTimerTime::UpdateFromTimer(int resultKind) {
    if (resultKind != m_resultKind) {
        SetFromTimer(resultKind);
        return;
    }
    TakeEntry(0);
}
