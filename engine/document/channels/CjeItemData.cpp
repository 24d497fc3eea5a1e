#include "engine/document/channels/CjeItemData.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChData.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/parts/CjeTableColumn.h"

#include <algorithm>
#include <vector>

namespace {

// The stored capacity and count of a vector; the capacity is read and ignored, the count
// must be one the bytes left can hold at `minBytes` an entry.
std::int32_t ExchangeCount(CxxArchive& ar, std::int32_t count, std::uint64_t minBytes) {
    std::int32_t capacity = count;
    ar.Exchange(capacity, count);
    if (ar.IsLoading()) {
        if (count < 0)
            ar.Fail(CxxArchive::kErrorFormat);
        ar.CheckCount(static_cast<std::uint64_t>(count), minBytes);
    }
    return count;
}

} // namespace

// --- CjeTableItem, CjeTableItems ----------------------------------------------------------

CxxDynamic& CjeTableItem::Creator() {
    return CxxDynamicCreator<CjeTableItem>::Instance("CjeTableItem");
}

void CjeTableItem::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(flags);
    if (ar.IsLoading())
        flags = 0;
}

CxxDynamic& CjeTableItems::Creator() {
    return CxxDynamicCreator<CjeTableItems>::Instance("CjeTableItems");
}

void CjeTableItems::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    std::int32_t count = ExchangeCount(ar, Count(), 1);
    if (ar.IsLoading())
        items.assign(static_cast<std::size_t>(count), CjeTableItem());
    if (items.empty())
        return;
    // Only the first item can carry its class header: every later one is its flag byte
    // alone, which moves as one block (and is not restored on reading).
    items[0].Serialize(ar);
    if (ar.IsStoring()) {
        std::vector<std::uint8_t> flags(items.size() - 1);
        for (std::size_t i = 1; i < items.size(); ++i)
            flags[i - 1] = items[i].flags;
        ar.WriteArray(flags.data(), flags.size());
        return;
    }
    // The flags are read and dropped through a small buffer that stays in the cache.
    std::uint8_t dropped[16384];
    for (std::size_t left = items.size() - 1; left > 0;) {
        const std::size_t n = std::min(left, sizeof dropped);
        ar.ReadArray(dropped, n);
        left -= n;
    }
}

void CjeTableItems::ShowAll() {
    for (CjeTableItem& item : items)
        item.Set(CjeTableItem::kHidden, false);
}

void CjeTableItems::HideUnmarked() {
    for (CjeTableItem& item : items)
        item.Set(CjeTableItem::kHidden, !item.Has(CjeTableItem::kMarked));
}

void CjeTableItems::HideMarked() {
    for (CjeTableItem& item : items)
        item.Set(CjeTableItem::kHidden, item.Has(CjeTableItem::kMarked));
}

void CjeTableItems::MarkFound() {
    for (CjeTableItem& item : items)
        item.Set(CjeTableItem::kMarked, item.Has(CjeTableItem::kFound));
}

void CjeTableItems::ClearFound() {
    for (CjeTableItem& item : items)
        item.Set(CjeTableItem::kFound, false);
}

void CjeTableItems::ClearMarks() {
    for (CjeTableItem& item : items)
        item.Set(CjeTableItem::kMarked, false);
}

int CjeTableItems::FindLastMarked() const {
    for (int i = Count() - 1; i >= 0; --i)
        if (items[static_cast<std::size_t>(i)].Has(CjeTableItem::kMarked))
            return i;
    return -1;
}

bool CjeTableItems::Search(const CjeTableColumns& columns, const CxxTString& text) {
    ClearFound();
    bool found = false;
    for (int i = 0; i < Count(); ++i) {
        if (columns.RowContainsText(i, text)) {
            items[static_cast<std::size_t>(i)].Set(CjeTableItem::kFound, true);
            found = true;
        }
    }
    return found;
}

void CjeTableItems::RemoveAt(int item) {
    if (item < 0 || item >= Count())
        return;
    items.erase(items.begin() + item);
}

void CjeTableItems::RemoveFirst(int n) {
    if (n < 0 || n > Count())
        return;
    items.erase(items.begin(), items.begin() + n);
}

// --- CjeTableOrder ------------------------------------------------------------------------

CxxDynamic& CjeTableOrder::Creator() {
    return CxxDynamicCreator<CjeTableOrder>::Instance("CjeTableOrder");
}

void CjeTableOrder::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    std::int32_t count = ExchangeCount(ar, Count(), 4);
    if (ar.IsStoring()) {
        ar.WriteArray(entries.data(), entries.size());
        return;
    }
    // Read straight into the vector: its memory is written once, by the read.
    Entries read;
    const auto n = static_cast<std::size_t>(count);
    read.reserve(n);
    if (n > 0)
        ar.ReadArray(read.GrowForOverwrite(n), n);
    entries.swap(read);
}

void CjeTableOrder::Identity() {
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = static_cast<std::int32_t>(i);
}

void CjeTableOrder::Identity(int count) {
    entries.resize(static_cast<std::size_t>(std::max(count, 0)));
    Identity();
}

void CjeTableOrder::Sort(CjeChannel* channel, bool ascending) {
    if (!channel || entries.size() < 2)
        return;
    // The comparison is total over distinct items (values, then the sentinels, then item
    // numbers), so any sort gives the one order; an item never meets itself here, as the
    // comparison would answer -1 for that.
    std::sort(entries.begin(), entries.end(), [&](std::int32_t a, std::int32_t b) {
        return a != b && channel->CompareItems(a, b, ascending) < 0;
    });
}

int CjeTableOrder::IntVectorIndexOf(int item) const {
    auto it = std::find(entries.begin(), entries.end(), item);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

void CjeTableOrder::RemoveItem(int item) {
    auto end = std::remove(entries.begin(), entries.end(), item);
    entries.erase(end, entries.end());
    for (std::int32_t& entry : entries)
        if (entry > item)
            --entry;
}

void CjeTableOrder::RemoveFirst(int n) {
    if (n <= 0)
        return;
    auto end = std::remove_if(entries.begin(), entries.end(), [n](std::int32_t e) { return e < n; });
    entries.erase(end, entries.end());
    for (std::int32_t& entry : entries)
        entry -= n;
}

bool CjeTableOrder::IsPermutation(int count) const {
    if (Count() != count)
        return false;
    // An order never sorted is the identity: told in one pass without the table of seen
    // items.
    bool identity = true;
    for (std::size_t i = 0; identity && i < entries.size(); ++i)
        identity = entries[i] == static_cast<std::int32_t>(i);
    if (identity)
        return true;
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (std::int32_t entry : entries) {
        if (entry < 0 || entry >= count || seen[static_cast<std::size_t>(entry)])
            return false;
        seen[static_cast<std::size_t>(entry)] = true;
    }
    return true;
}

// --- CjeItemData --------------------------------------------------------------------------

CxxDynamic& CjeItemData::Creator() {
    return CxxDynamicCreator<CjeItemData>::Instance("CjeItemData");
}

void CjeItemData::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(items, sortOrder, rowOrder, rowFilter, searchText);
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, sortChannel);
    } else {
        ArchiveReadReference(ar, sortChannel);
    }
    ar.Exchange(ascending);
    if (ar.IsLoading()) {
        if (!sortOrder.IsPermutation(items.Count()))
            sortOrder.Identity(items.Count());
        // The flags were not restored, so no row is hidden now: the rows are the sort
        // order as it stands.
        rowOrder.entries.assign(sortOrder.entries.begin(), sortOrder.entries.end());
    }
}

void CjeItemData::Reserve(int n) {
    if (n <= 0)
        return;
    auto size = static_cast<std::size_t>(n);
    CjeFitRoom(items.items, size);
    CjeFitRoom(sortOrder.entries, size);
    CjeFitRoom(rowOrder.entries, size);
}

void CjeItemData::Clear() {
    items.items.clear();
    sortOrder.entries.clear();
    rowOrder.entries.clear();
    rowFilter = 0;
}

void CjeItemData::SetItemCount(int n) {
    n = std::max(n, 0);
    int old = items.Count();
    if (n == old)
        return;
    if (n > old) {
        // New items are unflagged, so on show, and stand last in the order: the rows the
        // rebuild would give are the rows there are, then the new items.
        items.items.resize(static_cast<std::size_t>(n));
        // Written in place within the room a recording made: it grows them every tick.
        // Beyond the room, item by item, so that the room grows as it always did.
        for (CjeTableOrder::Entries* entries : {&sortOrder.entries, &rowOrder.entries}) {
            const std::size_t from = entries->size();
            const auto added = static_cast<std::size_t>(n - old);
            if (entries->capacity() - from >= added) {
                std::int32_t* to = entries->GrowForOverwrite(added);
                for (int i = old; i < n; ++i)
                    *to++ = i;
            } else {
                for (int i = old; i < n; ++i)
                    entries->push_back(i);
            }
        }
        return;
    }
    ClearFrom(n);
    items.items.resize(static_cast<std::size_t>(n));
    sortOrder.entries.resize(static_cast<std::size_t>(n));
    RebuildRows();
}

void CjeItemData::ClearFrom(int n) {
    n = std::max(n, 0);
    int count = items.Count();
    for (int i = n; i < count; ++i)
        items.items[static_cast<std::size_t>(i)].flags = 0;
    CjeTableOrder::Entries kept;
    kept.reserve(sortOrder.entries.size());
    for (std::int32_t entry : sortOrder.entries)
        if (entry < n)
            kept.push_back(entry);
    for (int i = static_cast<int>(kept.size()); i < sortOrder.Count(); ++i)
        kept.push_back(i);
    sortOrder.entries.swap(kept);
    RebuildRows();
}

void CjeItemData::RemoveItem(int item) {
    if (item < 0 || item >= items.Count())
        return;
    items.RemoveAt(item);
    sortOrder.RemoveItem(item);
    RebuildRows();
}

void CjeItemData::RemoveFirst(int n) {
    if (n < 0 || n > items.Count())
        return;
    items.RemoveFirst(n);
    sortOrder.RemoveFirst(n);
    RebuildRows();
}

void CjeItemData::Sort(CjeChannel* channel, bool ascendingOrder) {
    sortChannel = channel;
    ascending = ascendingOrder;
    sortOrder.Identity(items.Count());
    sortOrder.Sort(channel, ascendingOrder);
    RebuildRows();
}

void CjeItemData::SetRowFilter(int filter) {
    rowFilter = filter;
    if (filter == 0)
        items.ShowAll();
    else if (filter == 1)
        items.HideUnmarked();
    else if (filter == 2)
        items.HideMarked();
    RebuildRows();
}

bool CjeItemData::Find(const CjeTableColumns& columns, const CxxTString& text) {
    searchText = text;
    return items.Search(columns, text);
}

void CjeItemData::RebuildRows() {
    rowOrder.entries.clear();
    for (std::int32_t entry : sortOrder.entries)
        if (entry >= 0 && entry < items.Count() && !IsHidden(entry))
            rowOrder.entries.push_back(entry);
}

void CjeItemData::ForgetChannel(const CjeSOB* channel) {
    if (channel && sortChannel == channel)
        sortChannel = nullptr;
}

bool CjeItemData::UsesChannel(const CjeSOB* channel) const {
    return channel && sortChannel == channel;
}

int CjeItemData::StepFrom(int item, const CjeOrder& channelOrder, int low, int high, int direction) const {
    int row = rowOrder.IntVectorIndexOf(item);
    if (row <= 0)
        return item;
    // The first row walked whose item stands in the channel's visible order gives the item
    // at that position, kept within the bounds. Hidden rows are not in rowOrder, so the walk
    // passes over them.
    auto fromRow = [&](int r, int& result) {
        int position = channelOrder.VisiblePositionOf(rowOrder.entries[static_cast<std::size_t>(r)]);
        if (position == -1)
            return false;
        if (position > high)
            position = high;
        if (position < low)
            position = low;
        result = channelOrder.ItemAtPosition(position);
        return true;
    };
    const int step = direction > 0 ? 1 : -1;
    const int rows = rowOrder.Count();
    int result = item;
    for (int r = row; r >= 1 && r < rows; r += step)
        if (fromRow(r, result))
            return result;
    for (int r = row - step; r >= 1 && r < rows; r -= step)
        if (fromRow(r, result))
            return result;
    return item;
}
