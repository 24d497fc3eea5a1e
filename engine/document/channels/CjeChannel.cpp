#include "engine/document/channels/CjeChannel.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "media/CaaMedia.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

int g_readVersion = 10;

// Colours of the earlier palettes, by version: a stored colour equal to entry k becomes
// the current default colour k.
constexpr std::uint32_t kColours4[8] = {0x020000FF, 0x02FF0000, 0x02008000, 0x02FF00FF,
                                        0x02000080, 0x02808000, 0x0200FF00, 0x02FFFF00};
constexpr std::uint32_t kColours5[8] = {0x020000FF, 0x02FF0000, 0x02008000, 0x02FF00FF,
                                        0x02336699, 0x02808000, 0x0200BB00, 0x02CC9900};
constexpr std::uint32_t kColours6[8] = {0x020000FF, 0x02FF0000, 0x02008000, 0x02E700CE,
                                        0x02336699, 0x02808000, 0x0200BB00, 0x020084E7};

std::int32_t TranslateLegacyColour(std::int32_t colour, int version) {
    const std::uint32_t* table = version <= 4 ? kColours4 : version == 5 ? kColours5 : kColours6;
    for (int k = 0; k < 8; ++k)
        if (static_cast<std::uint32_t>(colour) == table[k])
            return static_cast<std::int32_t>(CjeSys::GetColour(k));
    return colour;
}

} // namespace

CxxTString CjeMonitorSlotText(CjeDoc* doc, int slot) {
    return doc ? doc->GetMonitor().SlotText(slot) : CxxTString();
}

// --- span ---

CxxDynamic& CjeSpan::Creator() {
    return CxxDynamicCreator<CjeSpan>::Instance("CjeSpan");
}

void CjeSpan::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(numerator, denominator, origin, originText, step, stepText, itemCount);
}

bool CjeSpan::operator==(const CjeSpan& other) const {
    return numerator == other.numerator && denominator == other.denominator && origin == other.origin &&
           step == other.step && itemCount == other.itemCount && originText == other.originText &&
           stepText == other.stepText;
}

double CjeSpan::ValueAt(int item) const {
    return origin + ScaleByRatio(item * step, numerator, denominator);
}

// --- construction ---

CjeChannel::CjeChannel() {
    m_monitor.SetChannel(this);
    m_scale.SetChannel(this);
    m_order.SetChannel(this);
    for (CjeLine& line : m_lines)
        line.SetChannel(this);
    m_sceneSource.SetChannel(this);
    m_tableColumn.SetChannel(this);
    SetLiveValue(kMissingValue);
    SetReferenceValue(kMissingValue);
    SaveMonitorValues();
    m_changed = false;
}

CjeChannel::~CjeChannel() = default;

CxxDynamic& CjeChannel::Creator() {
    return CxxDynamicCreator<CjeChannel>::Instance("CjeChannel");
}

int CjeChannel::GetReadVersion() {
    return g_readVersion;
}

bool CjeChannel::AcceptsKind(CjeSOBKind kind) const {
    return IsColumnKind(kind);
}

// --- archive ---

void CjeChannel::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsLoading()) {
        g_readVersion = version;
        m_storedVersion = version;
    }
    CjeSOB::Serialize(ar);
    m_monitor.Serialize(ar);
    m_scale.Serialize(ar);
    m_order.Serialize(ar);
    m_span.Serialize(ar);
    SerializeTableColumn(ar);

    if (ar.IsStoring() || version >= 9) {
        for (CjeLine& line : m_lines)
            line.Serialize(ar);
        if (ar.IsStoring() || version >= 10)
            SerializeSceneSource(ar);
        SerializeFields(ar, true, true);
    } else if (version >= 7) {
        const bool olderClass = GetVersionClass() == kOlderVersionClass;
        if (olderClass) {
            m_lines[1].Serialize(ar);
            CopySecondLineToThird();
            if (version == 8)
                SerializeSceneSource(ar);
        } else {
            for (CjeLine& line : m_lines)
                line.Serialize(ar);
        }
        SerializeFields(ar, true, olderClass);
    } else {
        m_lines[1].Serialize(ar);
        CopySecondLineToThird();
        SerializeFields(ar, false, false);
    }

    if (ar.IsLoading()) {
        for (CjeLine& line : m_lines)
            line.Invalidate();
        if (version <= 7)
            m_colour = TranslateLegacyColour(m_colour, version);
        m_sceneSource.SetChannel(this);
        // A channel stored in the middle of a state that only a run holds starts idle.
        if (m_state == 2)
            m_state = 0;
    }
}

void CjeChannel::SerializeFields(CxxArchive& ar, bool withMedia, bool withState) {
    CjeExchangeDocReference(ar, m_doc, m_doc ? m_doc : CjeDoc::BeingRead());
    ar.Exchange(m_shown, m_displayed, m_name, m_units, m_symbol, m_decimals, m_colour, m_style, m_firstItem,
                m_itemCount);
    if (ar.IsLoading()) {
        // Damage, not data: a count below zero or a first item beyond the count would send
        // every item loop out of the stores.
        if (m_itemCount < 0 || m_firstItem < 0)
            ar.Fail(CxxArchive::kErrorFormat);
        m_media = nullptr;
        m_comment.clear();
        m_state = 0;
    }
    if (!withMedia)
        return;
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_media);
    } else {
        ReadMedia(ar);
    }
    ar.Exchange(m_comment);
    if (withState)
        ar.Exchange(m_state);
}

void CjeChannel::ReadMedia(CxxArchive& ar) {
    // The media item belongs to the document's media list, read before the channels: a
    // channel only ever refers to it.
    CaaMedia* media = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, media, &isNew);
    if (media && isNew) {
        delete media;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    m_media = media;
}

void CjeChannel::SerializeLegacy(CxxArchive& ar, int subversion) {
    if (m_storedVersion >= 7 || ar.IsStoring())
        return;
    CjeSOB::SerializeLegacy(ar, subversion);
    ReadMedia(ar);
    if (subversion >= 2)
        ar.Exchange(m_comment);
    else
        m_comment.clear();
}

void CjeChannel::CopySecondLineToThird() {
    m_lines[2].function = m_lines[1].function;
    m_lines[2].preparedKind = m_lines[1].preparedKind;
    m_lines[2].points.clear();
    m_lines[2].valid = false;
}

// --- references and media ---

bool CjeChannel::UsesObject(CjeSOB* object) {
    for (CjeLine& line : m_lines)
        if (line.function.UsesChannel(object))
            return true;
    return CjeSOB::UsesObject(object);
}

void CjeChannel::DropReference(CjeSOB* object) {
    for (CjeLine& line : m_lines)
        line.function.ForgetChannel(object);
    CjeSOB::DropReference(object);
}

bool CjeChannel::UsesMedia(CaaMedia* media) {
    return m_media && (m_media == media || m_media->UsesMedia(media));
}

void CjeChannel::DropMedia(CaaMedia* media) {
    if (!m_media)
        return;
    if (m_media == media)
        m_media = nullptr;
    else
        m_media->ForgetMedia(media);
}

// --- labels and value texts ---

CxxTString& CjeChannel::GetValueLabel(CxxTString& text) {
    CxxTString value;
    GetLabelWithoutUnits(text);
    text += u" = " + GetValueText(value) + u" " + m_units;
    return text;
}

CxxTString& CjeChannel::GetValueText(CxxTString& text) {
    CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
    if (logger && logger->GetState() != CjeLoggerState::Idle) {
        text = m_monitor.reading.Text();
        CxxTString factor;
        m_scale.GetFactorText(factor);
        if (!factor.IsEmpty())
            text += u" " + factor;
    } else {
        text = m_span.originText;
    }
    return text;
}

CxxTString& CjeChannel::GetMonitorLabel(CxxTString& text) {
    CxxTString name = m_name;
    const CxxTString slot = CjeMonitorSlotText(m_doc, 1);
    if (!slot.IsEmpty())
        name += u" " + slot;
    ComposeLabel(text, m_symbol, name, m_units, GetLabelStyle());
    return text;
}

CxxTString& CjeChannel::GetMonitorLabel2(CxxTString& text) {
    CxxTString name = m_name;
    const CxxTString slot = CjeMonitorSlotText(m_doc, 2);
    if (!slot.IsEmpty())
        name += u" " + slot;
    ComposeLabel(text, m_symbol, name, m_units, GetLabelStyle());
    return text;
}

bool CjeChannel::GetAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units,
                               CxxTString& factorText) {
    GetLabels(label, labelWithoutUnits, units);
    factorText.clear();
    return true;
}

bool CjeChannel::GetMonitorAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units,
                                      CxxTString& factorText) {
    CxxTString name = m_name;
    const CxxTString slot = CjeMonitorSlotText(m_doc, 2);
    if (!slot.IsEmpty())
        name += u" " + slot;
    units = m_doc ? m_doc->GetMonitor().SlotUnits(this) : m_units;
    const int style = GetLabelStyle();
    ComposeLabel(label, m_symbol, name, units, style);
    ComposeLabel(labelWithoutUnits, m_symbol, name, CxxTString(), style);
    const bool factors = !m_doc || m_doc->GetMonitor().ShowsFactorTexts();
    if (factors)
        m_scale.GetFactorText(factorText);
    else
        factorText.clear();
    return true;
}

CxxTString& CjeChannel::GetFactorText(CxxTString& text) {
    m_scale.GetFactorText(text);
    return text;
}

CxxTString& CjeChannel::FormatScaled(CxxTString& text, double value) {
    const double factor = m_scale.GetFactor();
    CjeScale::FormatNumber(text, factor != 0 && !IsMissing(value) ? value / factor : value);
    return text;
}

CxxTString& CjeChannel::GetNameUnitsLabel(CxxTString& text) {
    ComposeLabel(text, CxxTString(), m_name, m_units, GetLabelStyle());
    return text;
}

CxxTString& CjeChannel::GetNameUnitsLabelStyle(CxxTString& text, bool parentheses) {
    ComposeLabel(text, CxxTString(), m_name, m_units, parentheses ? 1 : 0);
    return text;
}

// --- span and scale ---

void CjeChannel::SetSpan(const CjeSpan& span, bool apply) {
    const bool changed = !(m_span == span);
    m_span = span;
    // The modeller's stepping channel is the source; until the modeller holds one there
    // is nothing to take the item count from.
    if (changed && apply)
        SetScaleFromTimespan(nullptr);
}

void CjeChannel::SetScaleFromTimespan(CjeChannel* source) {
    if (!source)
        return;
    const double last = static_cast<double>(source->m_span.itemCount) - 1;
    CjeMinMaxReal range(m_span.origin, m_span.origin + ScaleByRatio(last * m_span.step, m_span.numerator,
                                                                    m_span.denominator));
    range.MakeAscending();
    m_scale.SetDefaultRange(range);
    m_scale.SetRange(range);
}

void CjeChannel::ApplyFiguresToScale(CjeScale& scale) {
    // The scale reads the decimals from its channel; recomputing gives it the current ones.
    scale.Recompute();
}

void CjeChannel::RefreshShownRange() {
    m_order.RefreshPositionRange();
}

void CjeChannel::GetDisplayedRange(double& minimum, double& maximum) {
    const CjeMinMaxReal& shown = m_scale.GetShownRange();
    minimum = shown.min;
    maximum = shown.max;
}

void CjeChannel::PrepareJoinLines(CjeChannel* xChannel1, CjeChannel* xChannel2, bool smooth) {
    m_lines[0].Invalidate();
    m_lines[1].Prepare(xChannel1, smooth);
    m_lines[2].Prepare(xChannel2, smooth);
}

void CjeChannel::ResetScaleToAutomatic() {
    // Normal view first, so that the shown range follows the user range it is given.
    m_scale.ApplyRanges(false);
    m_scale.SetNormalRange(m_scale.GetDefaultRange());
}

void CjeChannel::SetScaleLimitsFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA,
                                         int itemB, double valueB) {
    m_scale.SetLimitsFromItems(channelA, channelB, itemA, valueA, itemB, valueB);
}

CjeOrder& CjeChannel::GetValidOrder() {
    if (!m_order.IsValid())
        m_order.Rebuild();
    return m_order;
}

// --- new channels ---

void CjeChannel::InitNew() {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    CxxMsg& messages = CxxMessages();
    sys->GetAll().PickFreeSymbol(m_symbol, messages.GetText(IDS_CHANNEL_SYMBOLS));
    m_name = messages.GetText(IDS_NEW_CHANNEL_NAME);
    sys->GetAll().MakeUniqueName(m_name);
    m_colour = static_cast<std::int32_t>(sys->LeastUsedColour(this));
    Reserve(m_doc->GetCapacity());
    Truncate(m_doc->GetItemCount());
    InvalidateLines();
    // The graph part's choice of a fit for new channels comes with the graph; until then
    // the second and third lines fit nothing.
    m_lines[1].function.functionKind = 0;
    m_lines[2].function.functionKind = 0;
}

// --- item operations ---

void CjeChannel::InvalidateLines() {
    for (CjeLine& line : m_lines)
        line.Invalidate();
}

void CjeChannel::ResetOrder() {
    m_order.Invalidate();
    InvalidateDataLines();
}

void CjeChannel::ClearItems() {
    m_itemCount = 0;
    m_order.Clear();
    InvalidateDataLines();
}

void CjeChannel::Reserve(int count) {
    m_order.Reserve(count);
    InvalidateDataLines();
}

void CjeChannel::AddItem(int item) {
    if (IsLiveValid())
        ExtendTo(item);
    // The order is kept item by item only once something built it.
    if (m_order.IsValid())
        m_order.Refresh(item);
    InvalidateDataLines();
}

void CjeChannel::StoreBlock(int first, int end, const double* values) {
    if (end <= first)
        return;
    // Asked once: it cannot change while the block is stored, and each item extended asks.
    const int maxItems = GetMaxItems();
    // The monitor's live, reference and saved values after the block are those of its last
    // two items; what the items before the last leave there is overwritten unread, so they
    // only step the live value, count as changes and extend the items.
    const int quietEnd = end - 1;
    CjeMonitorSlot& monitor = m_monitor;
    if (quietEnd > first) {
        CjeMonitorValue& live = monitor.reading;
        const int rows = quietEnd - first;
        const auto valid = [](double v) { return !IsMissing(v); };
        // The order follows each stored item while it is valid (a recalculation invalidates
        // it first, so only for one made valid meanwhile), and an item beyond what the
        // channel can hold must not be taken in: both go item by item.
        if (m_order.IsValid() || quietEnd > maxItems) {
            for (int i = first; i < quietEnd; ++i) {
                SetValue(i, values[i - first]);
                if (valid(values[i - first]))
                    ExtendTo(i, maxItems);
                m_order.Refresh(i);
            }
        } else {
            StoreQuietValues(first, quietEnd, values);
            int low = 0;
            while (low < rows && !valid(values[low]))
                ++low;
            if (low < rows) {
                int high = rows - 1;
                while (!valid(values[high]))
                    --high;
                ExtendTo(first + high, maxItems);
                ExtendTo(first + low, maxItems);
            }
        }
        // Any item that differs from the one before is a change; once one was seen there
        // is nothing more to learn.
        if (!m_changed) {
            unsigned changes = values[0] != live.value;
            for (int r = 1; r < rows; ++r)
                changes |= values[r] != values[r - 1];
            m_changed = changes != 0;
        }
        // The item before the last leaves its reading live, with its text as SetLiveValue
        // would have left it, and saved: the last item's reference.
        const double last = values[rows - 1];
        live.changed = rows > 1 ? values[rows - 1] != values[rows - 2] : last != live.value;
        live.value = last;
        live.textValid = valid(last);
        WordLater(live, last);
        monitor.fourthValue.AssignWithinChannel(live);
    }
    // The last item as the item loop takes it.
    StepLiveValue(values[quietEnd - first]);
    SetValue(quietEnd, GetLiveValue());
    if (IsLiveValid())
        ExtendTo(quietEnd, maxItems);
    if (m_order.IsValid())
        m_order.Refresh(quietEnd);
    SaveMonitorValues();
    InvalidateDataLines();
}

void CjeChannel::AddItemAlways(int item) {
    ExtendTo(item);
    m_order.Refresh(item);
    InvalidateDataLines();
}

void CjeChannel::DeleteItem(int item) {
    if (item >= 0 && item < m_itemCount)
        --m_itemCount;
    m_order.Invalidate();
    InvalidateDataLines();
}

void CjeChannel::Truncate(int count) {
    // The document sizes every channel before each recorded item: only a cut changes the
    // order, and growing must not cost the incremental path its validity.
    if (count < m_itemCount) {
        m_itemCount = std::max(count, 0);
        m_order.Invalidate();
    }
}

void CjeChannel::Compact() {
    // The stores keep every second item, so the first item halves with them.
    m_itemCount = m_itemCount / 2 + m_itemCount % 2;
    m_firstItem = m_firstItem / 2 + m_firstItem % 2;
    m_order.Invalidate();
    InvalidateDataLines();
}

void CjeChannel::DeleteFirst(int count) {
    if (count > 0) {
        // The stores move the remaining items down, the first item with them.
        m_itemCount = std::max(m_itemCount - count, 0);
        m_firstItem = std::max(m_firstItem - count, 0);
    }
    m_order.Invalidate();
    InvalidateDataLines();
}

bool CjeChannel::EraseFrom(int item) {
    if (item < m_itemCount)
        m_itemCount = std::max(item, 0);
    m_order.Invalidate();
    InvalidateDataLines();
    return false;
}

double CjeChannel::ValueDifference(int a, int b) {
    const double va = GetValue(a);
    const double vb = GetValue(b);
    if (IsMissing(va) || IsMissing(vb))
        return kMissingValue;
    return vb - va;
}

// --- live values ---

bool CjeChannel::SetReferenceValue(double value) {
    CjeMonitorValue& reference = m_monitor.firstValue;
    reference.changed = value != reference.value;
    reference.value = value;
    reference.textValid = IsWordedAsNumber(value);
    WordLater(reference, value);
    return reference.changed;
}

double CjeChannel::GetLiveChange() {
    const double live = GetLiveValue();
    const double reference = GetReferenceValue();
    if (IsMissing(live))
        return live;
    if (IsMissing(reference))
        return reference;
    const double difference = live - reference;
    return std::isfinite(difference) ? difference : kFailedValue;
}

void CjeChannel::SetLiveAndReference(double live, double reference) {
    SetLiveValue(live);
    SetLiveFlag(false);
    SetReferenceValue(reference);
    SetReferenceFlag(false);
    SaveMonitorValues();
}

void CjeChannel::StepLiveValueFlagged(double value) {
    StepLiveValue(value);
    SetLiveFlag(true);
    m_changed = m_changed || m_monitor.reading.changed;
}

double CjeChannel::StepValue(int direction, int decimals, bool scaled) {
    const double r = RoundValue(GetLiveValue(), direction, decimals, scaled);
    SetLiveValue(r);
    SetLiveFlag(true);
    return r;
}

double CjeChannel::SetValueFromSlider(int position, int low, int high) {
    // A slider without travel maps to the start of the range, never to a division by 0.
    const CjeMinMaxReal slider(low, high);
    const double x = m_scale.GetDefaultRange().MapFrom(static_cast<double>(low) + high - position, slider);
    StepLiveValueFlagged(x);
    return x;
}

int CjeChannel::GetSliderRange(int& low, int& high, int& position) {
    low = 0;
    high = 100;
    const double mapped = CjeMinMaxReal(0, 100).MapFrom(GetLiveValue(), m_scale.GetDefaultRange());
    // Clamped before the conversion: a sentinel or a value far outside stays on the slider.
    const double clamped = std::isfinite(mapped) ? std::clamp(mapped, 0.0, 100.0) : 0.0;
    const int value = static_cast<int>(clamped);
    position = 100 - value;
    return value;
}

void CjeChannel::SetMonitorRange(CjeMonitorSlot& slot, double low, double high, bool scaled) {
    slot.rangeLow = low;
    slot.rangeHigh = high;
    FormatValue(slot.lowText, low, scaled);
    FormatValue(slot.highText, high, scaled);
}

void CjeChannel::SetMonitorRangeMissing(CjeMonitorSlot& slot, bool scaled) {
    SetMonitorRange(slot, kMissingValue, kMissingValue, scaled);
}

void CjeChannel::SetMonitorRangeSymmetric(CjeMonitorSlot& slot, bool scaled) {
    const double width = m_scale.GetShownRange().max - m_scale.GetShownRange().min;
    SetMonitorRange(slot, -width, width, scaled);
}

// --- run events ---

void CjeChannel::PrepareItem(int item) {
    SetLiveAndReference(GetValue(item - 1), GetValue(item - 2));
}

void CjeChannel::RestoreMonitorValues() {
    m_monitor.reading.AssignWithinChannel(m_monitor.fourthValue);
    m_monitor.firstValue.AssignWithinChannel(m_monitor.thirdValue);
}

void CjeChannel::BeginRecalculate(int) {
    m_order.Invalidate();
    InvalidateLines();
    PrepareItem(0);
}

void CjeChannel::BeginRun(int item) {
    const CjeMinMaxReal& shown = m_scale.GetShownRange();
    SetMonitorRange(m_monitor, shown.min, shown.max, true);
    PrepareItem(item);
    m_changed = true;
}

void CjeChannel::StepItem(int item) {
    StepLiveValue(GetValue(item));
}

// --- list order ---

int CjeChannel::DisplayGroup(CjeSOBKind kind) {
    switch (kind) {
    case CjeSOBKind::ItemChannel:
        return 0;
    case CjeSOBKind::TimeChannel:
    case CjeSOBKind::OldTimeChannel:
        return 1;
    case CjeSOBKind::AnalogChannel:
    case CjeSOBKind::TimingResult:
    case CjeSOBKind::TimingTime:
        return 2;
    case CjeSOBKind::CalcChannel:
    case CjeSOBKind::CalcChannel7:
    case CjeSOBKind::CalcChannel8:
    case CjeSOBKind::CalcChannel9:
    case CjeSOBKind::Variable:
    case CjeSOBKind::TextChannel:
    case CjeSOBKind::RangeMean:
    case CjeSOBKind::RangeTotal:
    case CjeSOBKind::Group:
    case CjeSOBKind::SteppedVariable:
    case CjeSOBKind::FormulaVariable:
    case CjeSOBKind::Rule:
        return 3;
    default:
        return 4;
    }
}

int CjeChannel::CompareOrder(CjeChannel* other) {
    if (other == this)
        return 0;
    const int difference = DisplayGroup(m_kind) - DisplayGroup(other->GetKind());
    if (difference != 0)
        return difference;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    return sys ? sys->GetAll().ComparePositions(this, other) : 0;
}

int CjeChannel::CompareEvaluationOrder(CjeChannel* other) {
    if (other == this)
        return 0;
    int flags = 0;
    if (References(other, 5, flags) != 0)
        return 1;
    flags = 0;
    if (other->References(this, 5, flags) != 0)
        return -1;
    return CompareOrder(other);
}

int CjeChannel::CompareListOrder(CjeChannel* other) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    return sys ? sys->GetChannels().ComparePositions(this, other) : 0;
}

CjeChannel* CjeReadChannelReference(CxxArchive& ar) {
    CjeChannel* channel = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, channel, &isNew);
    if (channel && isNew) {
        delete channel;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    return channel;
}

bool CjeChannel::Edit() {
    if (!m_doc)
        return false;
    CjeVariableEditRequest request;
    request.channel = this;
    request.kind = GetKind();
    request.page = m_doc->m_variableWizardPage;
    if (!m_doc->Dialogs().VariableEditor(request))
        return false;
    if (request.deleteVariable) {
        // Only a channel that may go is offered the choice; the views let go of it first.
        if (!CanRemove())
            return false;
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, CjeHint::VariableEdited, nullptr);
        Remove();
        return false;
    }
    m_doc->m_variableWizardPage = request.page;
    return true;
}
