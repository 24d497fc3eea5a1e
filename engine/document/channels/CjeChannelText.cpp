/*
 * Holds a column of texts, one per item, beside the item bookkeeping of CjeChannel. During a run
 * the live text sits in the monitor's reading: PrepareItem seeds it from the item before, StepItem
 * replaces it with the stored text, and AddItem writes it back into the store. The operations that
 * add, cut or drop items change the texts first and the base channel second.
 */
#include "engine/document/channels/CjeChannelText.h"

#include "core/CxxArchive.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"

#include <algorithm>

CjeChannelText::CjeChannelText() {
    m_kind = CjeSOBKind::TextChannel;
}

CjeChannelText::~CjeChannelText() = default;

CxxDynamic& CjeChannelText::Creator() {
    return CxxDynamicCreator<CjeChannelText>::Instance("CjeChannelText");
}

void CjeChannelText::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChannel::Serialize(ar);
    m_texts.Serialize(ar);
    // Items beyond the stored texts would be rows without a text to show.
    if (ar.IsLoading() && m_itemCount > static_cast<int>(m_texts.size()))
        m_texts.Resize(m_itemCount, CxxTString());
}

// An index outside the store reads as an empty text, which lets PrepareItem ask for items -1 and
// -2 and the text getters pass their item on unchecked.
CxxTString CjeChannelText::GetText(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_texts.size())
        return EmptyText();
    return m_texts[static_cast<std::size_t>(item)];
}

bool CjeChannelText::HoldsReadings() {
    const int end = std::min(m_itemCount, static_cast<int>(m_texts.size()));
    for (int i = std::max(m_firstItem, 0); i < end; ++i)
        if (!m_texts[static_cast<std::size_t>(i)].IsEmpty())
            return true;
    return false;
}

void CjeChannelText::SetText(int item, const CxxTString& text) {
    m_texts.Set(item, text);
}

void CjeChannelText::SetLiveText(const CxxTString& text) {
    CjeMonitorValue& live = m_monitor.reading;
    // Compared before the text is overwritten; afterwards the old text is gone and no change could
    // be seen.
    live.changed = live.Text() != text;
    live.value = kMissingValue;
    live.SetText(text);
    live.textValid = true;
    // Raised here but not lowered, so a later unchanged text does not hide an earlier change.
    m_changed = m_changed || live.changed;
}

void CjeChannelText::SetReferenceText(const CxxTString& text) {
    CjeMonitorValue& reference = m_monitor.firstValue;
    reference.changed = reference.Text() != text;
    reference.value = kMissingValue;
    reference.SetText(text);
    reference.textValid = true;
}

void CjeChannelText::PrepareItem(int item) {
    SetLiveText(GetText(item - 1));
    SetLiveFlag(false);
    SetReferenceText(GetText(item - 2));
    SetReferenceFlag(false);
    SaveMonitorValues();
}

void CjeChannelText::StepItem(int item) {
    // Past the last item, or with the live flag set, the live text stays as it is.
    if (item >= m_itemCount || GetLiveFlag())
        return;
    if (m_doc && m_doc->GetDialog().IsValueSetterChannel(this))
        return;
    m_monitor.firstValue.AssignWithinChannel(m_monitor.fourthValue);
    SetLiveText(GetText(item));
}

void CjeChannelText::ClearItems() {
    m_texts.clear();
    CjeChannel::ClearItems();
}

void CjeChannelText::Reserve(int count) {
    m_texts.Reserve(count);
    CjeChannel::Reserve(count);
}

void CjeChannelText::AddItem(int item) {
    m_texts.Set(item, GetLiveText());
    CjeChannel::AddItem(item);
}

void CjeChannelText::DeleteItem(int item) {
    m_texts.RemoveAt(item);
    CjeChannel::DeleteItem(item);
}

void CjeChannelText::Truncate(int count) {
    m_texts.Resize(count, CxxTString());
    CjeChannel::Truncate(count);
}

void CjeChannelText::Compact() {
    m_texts.Compact();
    CjeChannel::Compact();
}

void CjeChannelText::DeleteFirst(int count) {
    // DropFirst gets at most the number of texts held, while the base channel is given the full
    // count.
    if (count > 0)
        m_texts.DropFirst(std::min(count, static_cast<int>(m_texts.size())));
    CjeChannel::DeleteFirst(count);
}

bool CjeChannelText::EraseFrom(int item) {
    m_texts.ClearFrom(item);
    return CjeChannel::EraseFrom(item);
}

CxxTString& CjeChannelText::GetValueText(int item, CxxTString& text) {
    return text = GetText(item);
}

CxxTString& CjeChannelText::GetValueTextOrEmpty(int item, CxxTString& text) {
    return text = GetText(item);
}

CxxTString& CjeChannelText::GetExportValue(int item, CxxTString& text) {
    return text = GetText(item);
}

// Descending order swaps the operands. Case is ignored, so "Note" and "note" compare as 0; "a"
// against "B" gives -1 ascending and 1 descending.
int CjeChannelText::CompareItems(int a, int b, bool ascending) {
    const int r = ascending ? GetText(a).CompareNoCase(GetText(b)) : GetText(b).CompareNoCase(GetText(a));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}
