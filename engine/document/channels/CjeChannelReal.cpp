#include "engine/document/channels/CjeChannelReal.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelCalc.h"
#include "engine/document/parts/CjeDoc.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <vector>

CjeChannelReal::~CjeChannelReal() = default;

CxxDynamic& CjeChannelReal::Creator() {
    return CxxDynamicCreator<CjeChannelReal>::Instance("CjeChannelReal");
}

void CjeChannelReal::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeChannel::Serialize(ar);
    if (!ar.IsLoading()) {
        m_values.Serialize(ar);
        return;
    }
    // The block extremes every first drawing asks for are taken as the values arrive,
    // while they are still in the cache; a load that fails leaves the old ones.
    CjeBlockExtremes extremes;
    std::size_t read = 0;
    m_values.Load(ar, [&extremes, &read](const double* values, std::size_t count, std::size_t stored) {
        extremes.Take(values, count, stored);
        read = count;
    });
    // What the file left out at the end comes back missing.
    extremes.TakeMissingEnd(m_values.data(), read, m_values.size());
    m_extremes = std::move(extremes);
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
        SerializeWithData(ar, [&save, this](int item) { return save.IsItemSaved(this, item); });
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
        if (!IsMissing(m_values[static_cast<std::size_t>(index)])) {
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
    m_extremes.Invalidate(0);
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
    m_extremes.Invalidate(static_cast<std::size_t>(std::max(item, 0)));
    CjeChannel::DeleteItem(item);
}

void CjeChannelReal::Truncate(int count) {
    // The document grows every channel by one item before each recorded item, within the
    // room it made: that is one missing value appended, and the channel keeps its count and
    // order, which only a cut below the count changes.
    const std::size_t size = m_values.size();
    // A recorded block's channels store their items themselves before the document sizes
    // every channel: nothing is left to do for them.
    if (count >= GetItemCount() && static_cast<std::size_t>(count) == size)
        return;
    if (count >= GetItemCount() && static_cast<std::size_t>(count) == size + 1 &&
        size < m_values.capacity()) {
        m_values.push_back(CjeChDataReal::Missing());
        return;
    }
    m_values.Resize(count, CjeChDataReal::Missing());
    // A store cut and grown back to its old size before the extremes were asked for again
    // would look unchanged by its size alone.
    if (static_cast<std::size_t>(std::max(count, 0)) < size)
        m_extremes.Invalidate(static_cast<std::size_t>(std::max(count, 0)));
    CjeChannel::Truncate(count);
}

void CjeChannelReal::Compact() {
    m_values.Compact();
    m_extremes.Invalidate(0);
    CjeChannel::Compact();
}

void CjeChannelReal::DeleteFirst(int count) {
    // Beyond the stored values everything goes, as the item count does.
    if (count > 0)
        m_values.DropFirst(std::min(count, static_cast<int>(m_values.size())));
    m_extremes.Invalidate(0);
    CjeChannel::DeleteFirst(count);
}

bool CjeChannelReal::EraseFrom(int item) {
    m_values.ClearFrom(item);
    m_extremes.Invalidate(static_cast<std::size_t>(std::max(item, 0)));
    return CjeChannel::EraseFrom(item);
}

double CjeChannelReal::GetValue(int item) {
    return m_values.Get(item);
}

void CjeChannelReal::SetValue(int item, double value) {
    m_values.Set(item, value);
    if (item >= 0)
        m_extremes.Invalidate(static_cast<std::size_t>(item));
}

const double* CjeChannelReal::GetValueColumn(int first, int end) {
    if (first < 0 || first > end || static_cast<std::size_t>(end) > m_values.size())
        return nullptr;
    return m_values.data() + first;
}

bool CjeChannelReal::HoldsReadings() {
    if (GetItemsState() != 1)
        return false;
    const int first = std::max(m_firstItem, 0);
    const int end = std::min(m_itemCount, static_cast<int>(m_values.size()));
    if (first >= end)
        return false;
    const double* values = m_values.data();
    return std::any_of(values + first, values + end, [](double v) { return !IsMissing(v); });
}

bool CjeChannelReal::CanRecalculateBlock() {
    // Only the classes whose recalculation is the plain one: step the live value to the
    // stored value, store it back. The others compute their values there.
    const std::type_info& type = typeid(*this);
    return type == typeid(CjeChannelReal) || type == typeid(CjeChannelAnalog) ||
           type == typeid(CjeChannelCalc);
}

bool CjeChannelReal::PrepareRecalculateBlock(int, int) {
    return CanRecalculateBlock();
}

void CjeChannelReal::RecalculateBlock(int first, int end) {
    if (const double* values = GetValueColumn(first, end)) {
        StoreBlock(first, end, values);
        return;
    }
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(std::max(end - first, 0)));
    for (int i = first; i < end; ++i)
        values.push_back(GetValue(i));
    StoreBlock(first, end, values.data());
}

double* CjeChannelReal::SensedColumn(int first, int end) {
    const std::size_t count = static_cast<std::size_t>(std::max(end - first, 0));
    if (first >= 0 && count > 0 && static_cast<std::size_t>(first) == m_values.size()) {
        m_extremes.Invalidate(static_cast<std::size_t>(first));
        return m_values.GrowForOverwrite(count);
    }
    thread_local std::vector<double> column;
    column.resize(count);
    return column.data();
}

void CjeChannelReal::StoreSensedColumn(int first, int end, const double* values) {
    if (end <= first)
        return;
    // A block that overwrites items, or lies beyond the store's end, is stored in place.
    if (values != m_values.data() + first && m_values.size() < static_cast<std::size_t>(end))
        m_values.Resize(end, CjeChDataReal::Missing());
    StoreBlock(first, end, values);
    if (m_values.size() == static_cast<std::size_t>(end))
        m_sensedTo = end;
}

void CjeChannelReal::StoreSensedValue(int item, double value) {
    if (item >= 0 && static_cast<std::size_t>(item) == m_values.size() &&
        m_values.size() < m_values.capacity()) {
        m_extremes.Invalidate(static_cast<std::size_t>(item));
        m_values.push_back(value);
        StoreBlock(item, item + 1, &value);
        m_sensedTo = item + 1;
        return;
    }
    double* column = SensedColumn(item, item + 1);
    *column = value;
    StoreSensedColumn(item, item + 1, column);
}

void CjeChannelReal::StoreQuietValues(int first, int end, const double* values) {
    const std::size_t stored = m_values.size();
    const int inStore = static_cast<int>(std::min<std::size_t>(stored, static_cast<std::size_t>(end)));
    if (inStore > first && values != m_values.data() + first) {
        std::copy(values, values + (inStore - first), m_values.data() + first);
        m_extremes.Invalidate(static_cast<std::size_t>(std::max(first, 0)));
    }
}

double CjeChannelReal::GetStoredValue(int index) {
    return m_replay.Get(index);
}

int CjeChannelReal::GetCapacity() {
    return static_cast<int>(m_values.capacity());
}
