/*
 * Keeps the monitor's numbers for one channel together with the texts that show them, and reads
 * and writes both in archives. The setters store a number first and then have the channel word it;
 * without a channel the number stays and its text is emptied. A value's text may also be left
 * pending on a channel, and reading it through Text() settles it. Copying and archiving go through
 * Text() too, so neither passes on a pending text.
 */
#include "engine/document/channels/CjeMonitorSlot.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"

CxxDynamic& CjeMonitorValue::Creator() {
    return CxxDynamicCreator<CjeMonitorValue>::Instance("CjeMonitorValue");
}

// A copy takes the text made: the channel that would make it belongs to the original only.
CjeMonitorValue::CjeMonitorValue(const CjeMonitorValue& other)
    : tag(other.tag), value(other.value), textValid(other.textValid), changed(other.changed),
      extraFlag(other.extraFlag), m_text(other.Text()) {}

CjeMonitorValue& CjeMonitorValue::operator=(const CjeMonitorValue& other) {
    if (this == &other)
        return *this;
    tag = other.tag;
    value = other.value;
    textValid = other.textValid;
    changed = other.changed;
    extraFlag = other.extraFlag;
    SetText(other.Text());
    return *this;
}

const CxxTString& CjeMonitorValue::Text() const {
    if (m_textOf != nullptr) {
        CjeChannel* channel = m_textOf;
        // Cleared before the channel is called, so the text is made once and a nested Text() would
        // return instead of recursing.
        m_textOf = nullptr;
        channel->FormatValueAs(m_text, m_textNumber, true, m_textWording);
    }
    return m_text;
}

void CjeMonitorValue::SetText(const CxxTString& text) {
    // A pending text must be dropped here, or the next Text() would overwrite the one given.
    m_textOf = nullptr;
    m_text = text;
}

void CjeMonitorValue::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    // The exchange below uses m_text directly, so a pending text has to be made first. When
    // loading, this also ends the pending state, which would otherwise replace the loaded text at
    // its first reading.
    Text();
    if (ar.IsStoring() || version >= 2) {
        ar.Exchange(changed, extraFlag, tag, value, textValid, m_text);
        return;
    }
    extraFlag = false;
    ar.Exchange(changed, tag, value, textValid, m_text);
}

CjeMonitorSlot::~CjeMonitorSlot() = default;

CxxDynamic& CjeMonitorSlot::Creator() {
    return CxxDynamicCreator<CjeMonitorSlot>::Instance("CjeMonitorSlot");
}

CjeMonitorSlot& CjeMonitorSlot::operator=(const CjeMonitorSlot& other) {
    if (this == &other)
        return *this;
    shown = other.shown;
    rangeLow = other.rangeLow;
    rangeHigh = other.rangeHigh;
    lowText = other.lowText;
    highText = other.highText;
    slotTag = other.slotTag;
    firstValue = other.firstValue;
    reading = other.reading;
    thirdValue = other.thirdValue;
    fourthValue = other.fourthValue;
    return *this;
}

void CjeMonitorSlot::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    // An error the archive already holds is kept; the memory error stands in only when there is
    // none.
    if (version >= 2 && !ArchiveRegisterObject(ar, this))
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
    CjeChRoot::Serialize(ar);
    if (version >= 3) {
        // This sequence is the stored layout and differs from the order of declaration:
        // fourthValue comes before thirdValue.
        ar.Exchange(reading, firstValue, fourthValue, thirdValue, shown, rangeLow, rangeHigh, lowText,
                    highText, slotTag);
        return;
    }
    ar.Exchange(reading, firstValue, shown, rangeLow, rangeHigh, lowText, highText, slotTag);
    // Before version 3 only two values are stored, so fourthValue starts as the reading and
    // thirdValue as firstValue.
    fourthValue = reading;
    thirdValue = firstValue;
}

namespace {
// A new reading must reach the displays that draw the channel.
void MarkForRedraw(CjeChannel* channel) {
    if (channel)
        channel->m_changed = true;
}

void SetSlotValue(CjeMonitorSlot& slot, CjeChannel* channel, double value, bool scaled) {
    slot.reading.value = value;
    slot.reading.changed = true;
    MarkForRedraw(channel);
    if (!channel) {
        slot.reading.textValid = false;
        slot.reading.SetText({});
        return;
    }
    CxxTString text;
    // The channel's answer decides textValid, so a number worded as a mark is still stored but not
    // flagged as numeric text.
    slot.reading.textValid = channel->FormatValue(text, value, scaled);
    slot.reading.SetText(text);
}
} // namespace

void CjeMonitorSlot::ResetValue() {
    reading.value = kMissingValue;
    reading.SetText({});
    reading.textValid = false;
    reading.changed = true;
    MarkForRedraw(m_channel);
}

void CjeMonitorSlot::SetValue(double value) {
    SetSlotValue(*this, m_channel, value, true);
}

void CjeMonitorSlot::SetValueRaw(double value) {
    SetSlotValue(*this, m_channel, value, false);
}

// The bounds are taken in the order given, and neither the reading nor the channel's redraw mark
// is touched.
void CjeMonitorSlot::SetRange(double low, double high, bool scaled) {
    rangeLow = low;
    rangeHigh = high;
    if (!m_channel) {
        lowText.clear();
        highText.clear();
        return;
    }
    m_channel->FormatValue(lowText, low, scaled);
    m_channel->FormatValue(highText, high, scaled);
}

void CjeMonitorSlot::ClearRange() {
    SetRange(kMissingValue, kMissingValue, true);
}

void CjeMonitorSlot::SetShownRange() {
    if (!m_channel) {
        ClearRange();
        return;
    }
    const CjeMinMaxReal& shownRange = m_channel->GetScale().GetShownRange();
    SetRange(shownRange.min, shownRange.max, true);
}

void CjeMonitorSlot::SetSymmetricRange() {
    if (!m_channel) {
        ClearRange();
        return;
    }
    // Span() is max less min and keeps its sign: a shown range of 2 to 10 gives -8 to 8, and 10 to
    // 2 gives 8 to -8, still descending.
    const double width = m_channel->GetScale().GetShownRange().Span();
    SetRange(-width, width, true);
}

void CjeMonitorSlot::GetAnalysisRange(CjeAnalysisRecord& record) {
    // Without a channel the record keeps whatever the caller put in it.
    if (m_channel)
        m_channel->ComputeAnalysisRange(record);
}

CxxTString& CjeMonitorSlot::GetName(CxxTString& text) {
    if (!m_channel) {
        text.clear();
        return text;
    }
    return m_channel->GetMonitorLabel(text);
}

CxxTString& CjeMonitorSlot::GetUnits(CxxTString& text) {
    if (!m_channel) {
        text.clear();
        return text;
    }
    return m_channel->GetMonitorLabel2(text);
}
