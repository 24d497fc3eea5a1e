#include "engine/document/CjeChannelReal.h"

#include "core/CxxArchive.h"
#include "engine/document/CjeDoc.h"

#include <algorithm>
#include <stdexcept>

CjeChannelReal::~CjeChannelReal() = default;

CxxDynamic& CjeChannelReal::Creator() {
    return CxxDynamicCreator<CjeChannelReal>::Instance("CjeChannelReal");
}

void CjeChannelReal::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeChannel::Serialize(ar);
    m_values.Serialize(ar);
    if (!ar.IsLoading())
        return;
    // The first layout kept no item range: every stored value is an item.
    const int stored = static_cast<int>(m_values.size());
    if (version < 2)
        SetItemCount(stored);
    // The document sizes every store to its item count, so items beyond the store are
    // damage; they would only make the order sort items that hold nothing.
    if (m_itemCount > stored)
        m_itemCount = stored;
    if (m_firstItem > m_itemCount)
        m_firstItem = m_itemCount;
}

void CjeChannelReal::SerializeWithData(CxxArchive& ar, const std::function<bool(int item)>& isItemSaved) {
    if (ar.IsLoading()) {
        Serialize(ar);
        return;
    }
    ar.SerializeClass(Creator());
    CjeChannel::Serialize(ar);
    m_values.SerializeWithData(ar, isItemSaved);
}

void CjeChannelReal::SerializeForSave(CxxArchive& ar) {
    if (ar.IsStoring() && m_doc && m_doc->GetSave().IsSavingZoneOnly()) {
        const CjeSavePart& save = m_doc->GetSave();
        SerializeWithData(ar, [&save](int item) { return save.IsItemSaved(item); });
        return;
    }
    CjeChannelReal::Serialize(ar);
}

bool CjeChannelReal::PrepareReplay(int, int& length) {
    CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
    const bool armed = logger && logger->IsReplayArmed();
    if (!armed || m_replay.size() < m_values.size())
        m_replay.resize(m_values.size(), CjeChDataReal::Missing());
    for (int item = 0; item < GetItemCount() && static_cast<std::size_t>(item) < m_values.size() &&
                       static_cast<std::size_t>(item) < m_replay.size();
         ++item)
        m_replay[static_cast<std::size_t>(item)] = m_values[static_cast<std::size_t>(item)];
    // The shared length grows to one past the last real value of any channel. A replay
    // copy kept from an armed replay may be longer than the values: that is refused as
    // out of range, which the list turns into a failed preparation.
    for (long index = static_cast<long>(m_replay.size()) - 1; index >= length && index >= 0; --index) {
        if (static_cast<std::size_t>(index) >= m_values.size())
            throw std::out_of_range("replay copy beyond the values");
        if (!CjeChDataReal::IsSentinel(m_values[static_cast<std::size_t>(index)])) {
            length = static_cast<int>(index + 1);
            break;
        }
    }
    return true;
}

void CjeChannelReal::ReplayItem(int item) {
    SetLiveValue(GetStoredValue(item));
}

void CjeChannelReal::ClearItems() {
    m_values.clear();
    CjeChannel::ClearItems();
}

void CjeChannelReal::Reserve(int count) {
    m_values.Reserve(count);
    CjeChannel::Reserve(count);
}

void CjeChannelReal::AddItem(int item) {
    SetValue(item, GetLiveValue());
    CjeChannel::AddItem(item);
}

void CjeChannelReal::DeleteItem(int item) {
    m_values.RemoveAt(item);
    CjeChannel::DeleteItem(item);
}

void CjeChannelReal::Truncate(int count) {
    m_values.Resize(count, CjeChDataReal::Missing());
    CjeChannel::Truncate(count);
}

void CjeChannelReal::Compact() {
    m_values.Compact();
    CjeChannel::Compact();
}

void CjeChannelReal::DeleteFirst(int count) {
    // Beyond the stored values everything goes, as the item count does.
    if (count > 0)
        m_values.DropFirst(std::min(count, static_cast<int>(m_values.size())));
    CjeChannel::DeleteFirst(count);
}

bool CjeChannelReal::EraseFrom(int item) {
    m_values.ClearFrom(item);
    return CjeChannel::EraseFrom(item);
}

double CjeChannelReal::GetValue(int item) {
    return m_values.Get(item);
}

void CjeChannelReal::SetValue(int item, double value) {
    m_values.Set(item, value);
}

double CjeChannelReal::GetStoredValue(int index) {
    return m_replay.Get(index);
}

int CjeChannelReal::GetCapacity() {
    return static_cast<int>(m_values.capacity());
}
