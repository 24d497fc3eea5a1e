// The Table's rows: one flag byte per item (marked, hidden, found by the last search), the
// order of the last sort and the rows on show in that order. The item channel holds it and
// keeps it in step with the document's item count.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/channels/CjeChVector.h"

#include <cstdint>

class CjeChannel;
class CjeOrder;
class CjeSOB;
class CjeTableColumns;
class CxxArchive;
class CxxDynamic;

// One per item and nothing but its flag byte: no virtual members, so that a million rows
// take a megabyte and move as plain bytes when the document's room grows.
class CjeTableItem {
public:
    static constexpr std::uint8_t kMarked = 1;
    static constexpr std::uint8_t kHidden = 2;
    static constexpr std::uint8_t kFound = 4;

    // Marks, hidden rows and search hits are stored but never restored from a file.
    void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool Has(std::uint8_t bit) const { return (flags & bit) != 0; }
    void Set(std::uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

    std::uint8_t flags = 0;
};

class CjeTableItems {
public:
    virtual ~CjeTableItems() = default;
    // A stored capacity is a hint: it is reserved only when it leaves a sane spare room,
    // so that the document's room set after loading finds it made.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void ShowAll();
    void HideUnmarked();
    void HideMarked();
    // The marks become the search hits.
    void MarkFound();
    void ClearFound();
    void ClearMarks();
    int FindLastMarked() const;
    bool Search(const CjeTableColumns& columns, const CxxTString& text);
    void RemoveAt(int item);
    void RemoveFirst(int n);

    int Count() const { return static_cast<int>(items.size()); }

    // Grown by moving its pages, as the channels' stores are: a document's room set for a
    // long recording or after a load never copies the rows.
    CjeChVector<CjeTableItem> items;
};

class CjeTableOrder {
public:
    using Entries = CjeChVector<std::int32_t>;

    virtual ~CjeTableOrder() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Entry i = i.
    void Identity();
    void Identity(int count);
    // Values in the direction asked, missing and failed values last, ties by item number.
    void Sort(CjeChannel* channel, bool ascending);
    int IntVectorIndexOf(int item) const;
    // Takes the item out and closes the gap in the numbering; the others keep their order.
    void RemoveItem(int item);
    void RemoveFirst(int n);
    // Every item from 0 to count - 1 exactly once.
    bool IsPermutation(int count) const;

    int Count() const { return static_cast<int>(entries.size()); }

    Entries entries;
};

class CjeItemData {
public:
    CjeItemData() = default;
    CjeItemData(const CjeItemData&) = delete;
    CjeItemData& operator=(const CjeItemData&) = delete;
    virtual ~CjeItemData() = default;

    // A stored sort order that does not hold each item exactly once becomes the identity,
    // and the rows are rebuilt from it: the rows index the items by it.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Reserve(int n);
    void Clear();
    void SetItemCount(int n);
    // Every item from n on loses its flags and goes back to the end of the sort order.
    void ClearFrom(int n);
    void RemoveItem(int item);
    void RemoveFirst(int n);
    void Sort(CjeChannel* channel, bool ascending);
    // 0 every row, 1 only the marked rows, 2 the marked rows hidden.
    void SetRowFilter(int filter);
    bool Find(const CjeTableColumns& columns, const CxxTString& text);
    void RebuildRows();
    // An item near the given one whose row is on show and whose position in the channel's
    // order lies within low..high; the item itself when nothing else applies, -1 when the
    // bounds leave nothing.
    int StepFrom(int item, const CjeOrder& channelOrder, int low, int high, int direction) const;
    bool UsesChannel(const CjeSOB* channel) const;
    void ForgetChannel(const CjeSOB* channel);

    int GetItemCount() const { return items.Count(); }
    bool IsHidden(int item) const {
        return item >= 0 && item < items.Count() &&
               items.items[static_cast<std::size_t>(item)].Has(CjeTableItem::kHidden);
    }
    int RowCount() const { return rowOrder.Count(); }

    CjeTableItems items;
    CjeTableOrder sortOrder;
    CjeTableOrder rowOrder;
    std::int32_t rowFilter = 0;
    CxxTString searchText;
    CjeChannel* sortChannel = nullptr;
    bool ascending = true;
};
