/*
 * Reads and edits one number of a channel, choosing which one by the source number of the
 * document's monitor: 2 means the stored item at the cursor, 1 the live value, anything else the
 * span origin of a variable channel. The getters and both ways of writing, stepping and setting,
 * switch on that same number, so they agree on the target. Edits of an item or of the origin end
 * in Changed, which marks the document and updates its views; live values are handed to the
 * channel alone. Without a channel, calls fall back to the base class or to neutral results.
 */
#include "engine/document/channels/CjeSceneSource.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"

CjeSceneSource::~CjeSceneSource() = default;

CxxDynamic& CjeSceneSource::Creator() {
    return CxxDynamicCreator<CjeSceneSource>::Instance("CjeSceneSource");
}

void CjeExchangeOwnerChannel(CxxArchive& ar, CjeChannel*& channel) {
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, channel);
        return;
    }
    CjeChannel* read = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, read, &isNew);
    // The reference must lead to a channel the archive already holds. An object first created here
    // would have no owner, so it is deleted and the load fails.
    if (read && isNew) {
        delete read;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    // A channel set beforehand must be the one read, and a null read counts as a mismatch; with
    // none set, whatever was read is taken.
    if (channel && read != channel)
        ar.Fail(CxxArchive::kErrorFormat);
    channel = read;
}

void CjeSceneSource::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    // Registration comes before the base part and the channel, so that references to this object
    // met from there on can be resolved.
    if (version >= 2 && !ArchiveRegisterObject(ar, this))
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
    CjrSceneSource::Serialize(ar);
    CjeExchangeOwnerChannel(ar, m_channel);
}

CjeDoc* CjeSceneSource::Doc() const {
    return m_channel ? m_channel->GetDoc() : nullptr;
}

// The fallback 0 leads into the default branch of the switches, the one for the origin.
int CjeSceneSource::GetMode() const {
    CjeDoc* doc = Doc();
    return doc ? doc->GetMonitor().GetSource() : 0;
}

int CjeSceneSource::CursorItem() const {
    CjeDoc* doc = Doc();
    return doc ? doc->GetCursor().GetCursorItem() : -1;
}

void CjeSceneSource::Changed(CjeHint hint, const void* sender, CjeSOB* object) {
    if (CjeDoc* doc = Doc()) {
        doc->SetModified();
        doc->UpdateAllViews(sender, hint, object);
    }
}

// Needs a channel; the callers check for it. Number and text are changed together in a copy of the
// span and then stored, so the two stay in step.
void CjeSceneSource::SetOrigin(double x) {
    CjeSpan span = m_channel->GetSpan();
    span.origin = x;
    m_channel->FormatValueOrEmpty(span.originText, x, false);
    m_channel->SetSpan(span, false);
    Changed(CjeHint::DisplayChanged, this, m_channel);
}

double CjeSceneSource::GetValue() {
    if (!m_channel)
        return CjrSceneSource::GetValue();
    double v = kMissingValue;
    switch (GetMode()) {
    case 2:
        v = m_channel->GetValue(CursorItem());
        break;
    case 1:
        v = m_channel->GetLiveValue();
        break;
    default:
        if (m_channel->IsVariable())
            v = m_channel->GetSpan().origin;
        break;
    }
    // Whatever counts as missing leaves as the one value kMissingValue.
    return IsMissing(v) ? kMissingValue : v;
}

double CjeSceneSource::GetUpper() {
    return m_channel ? m_channel->GetScale().GetDefaultRange().max : CjrSceneSource::GetUpper();
}

double CjeSceneSource::GetLower() {
    return m_channel ? m_channel->GetScale().GetDefaultRange().min : CjrSceneSource::GetLower();
}

std::int32_t CjeSceneSource::GetColour() {
    return m_channel ? m_channel->m_colour : kNoColour;
}

std::int32_t CjeSceneSource::GetDecimals() {
    return m_channel ? m_channel->m_decimals : 1;
}

void CjeSceneSource::GetName(CxxTString& text) {
    text = m_channel ? m_channel->GetName() : CxxTString();
}

void CjeSceneSource::GetUnits(CxxTString& text) {
    text = m_channel ? m_channel->GetUnits() : CxxTString();
}

// The bounds may be in descending order. With lower 100 and upper 0, an x of 120 is beyond the
// lower end and becomes 100 if atLower is set, while -5 becomes 0 if atUpper is set.
double CjeSceneSource::Clamp(double x, bool atUpper, bool atLower) {
    double upper = GetUpper();
    double lower = GetLower();
    if (lower <= upper) {
        if (atUpper && x > upper)
            x = upper;
        if (atLower && x < lower)
            x = lower;
    } else {
        if (atUpper && x < upper)
            x = upper;
        if (atLower && x > lower)
            x = lower;
    }
    return x;
}

// Returns the value it wrote, or kMissingValue when the channel refuses the edit. Clamping follows
// rounding: a step that rounds to 10.5 under an upper bound of 10 stores 10.
double CjeSceneSource::AdjustValue(int direction, int decimals, bool clampAtUpper, bool clampAtLower) {
    if (!m_channel)
        return CjrSceneSource::AdjustValue(direction, decimals, clampAtUpper, clampAtLower);
    switch (GetMode()) {
    case 2: {
        int item = CursorItem();
        // Without a placed cursor there is no item to write into.
        if (!m_channel->CanEditInPlace() || item < 0)
            return kMissingValue;
        double v = m_channel->RoundValue(m_channel->GetValue(item), direction, decimals, false);
        v = Clamp(v, clampAtUpper, clampAtLower);
        m_channel->SetValue(item, v);
        m_channel->AddItemAlways(item);
        m_channel->SetUsesStoredValues(true);
        // Sent last, so that views redrawing now find the finished edit.
        Changed(CjeHint::ValueEdited, this, m_channel);
        return v;
    }
    case 1: {
        if (!m_channel->CanSetValue())
            return kMissingValue;
        double v = m_channel->RoundValue(m_channel->GetLiveValue(), direction, decimals, false);
        v = Clamp(v, clampAtUpper, clampAtLower);
        m_channel->StepLiveValueFlagged(v);
        return v;
    }
    default: {
        if (!m_channel->IsVariable())
            return kMissingValue;
        double v = m_channel->RoundValue(m_channel->GetSpan().origin, direction, decimals, false);
        v = Clamp(v, clampAtUpper, clampAtLower);
        SetOrigin(v);
        return v;
    }
    }
}

// Differs from SetValueLive only for the live value, where the test is CanEditInPlace instead of
// CanSetValueGuarded. Neither rounds or clamps x.
void CjeSceneSource::SetValue(double x) {
    if (!m_channel)
        return;
    int mode = GetMode();
    if (mode == 1) {
        if (m_channel->CanEditInPlace())
            m_channel->StepLiveValueFlagged(x);
        return;
    }
    SetValueLive(x);
}

void CjeSceneSource::SetValueLive(double x) {
    if (!m_channel)
        return;
    switch (GetMode()) {
    case 2: {
        int item = CursorItem();
        if (!m_channel->CanEditInPlace() || item < 0)
            return;
        m_channel->SetValue(item, x);
        m_channel->AddItemAlways(item);
        m_channel->SetUsesStoredValues(true);
        Changed(CjeHint::ValueEdited, this, m_channel);
        return;
    }
    case 1:
        if (m_channel->CanSetValueGuarded())
            m_channel->StepLiveValueFlagged(x);
        return;
    default:
        if (m_channel->IsVariable())
            SetOrigin(x);
        return;
    }
}

// Without a channel both texts keep what the caller had in them, whereas GetName and GetUnits
// empty theirs.
void CjeSceneSource::GetTexts(CxxTString& valueText, CxxTString& unitsText) {
    if (!m_channel)
        return;
    switch (GetMode()) {
    case 1:
        valueText = m_channel->GetMonitorSlot().reading.Text();
        break;
    case 2:
        m_channel->GetValueText(CursorItem(), valueText);
        break;
    default:
        m_channel->FormatValue(valueText, m_channel->GetSpan().origin, true);
        break;
    }
    unitsText = m_channel->GetUnits();
}
