// The Table's columns: each channel holds its own column by value, and the Table part
// keeps the list of the columns it shows (all channels, or in compact mode the shown ones).
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <vector>

class CjeChannel;
class CjeSOBList;
class CxxArchive;
class CxxDynamic;

class CjeTableColumn {
public:
    static constexpr std::uint8_t kSelected = 1;

    CjeTableColumn() = default;
    CjeTableColumn(const CjeTableColumn&) = delete;
    CjeTableColumn& operator=(const CjeTableColumn&) = delete;
    virtual ~CjeTableColumn();

    // From version 2 on the column stands in the archive's object table, so that the
    // column list can refer to it.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void SetChannel(CjeChannel* channel) { m_channel = channel; }
    CjeChannel* GetChannel() const { return m_channel; }
    bool IsSelected() const { return (m_flags & kSelected) != 0; }
    void SetSelected(bool on) { m_flags = on ? (m_flags | kSelected) : (m_flags & ~kSelected); }

    const CxxTString& GetReferencedName() const;
    const CxxTString& GetReferencedUnits() const;
    // The text the column shows at the item: empty for a missing or failed value.
    void GetReferencedValueText(int item, CxxTString& text) const;
    std::int32_t GetReferencedColour() const;
    bool IsTextColumn() const;

    std::uint8_t m_flags = 0;
    // Stored with the column; nothing in the document reads it.
    std::int32_t m_value = 0;

private:
    CjeChannel* m_channel = nullptr;
};

class CjeTableColumns {
public:
    CjeTableColumns() = default;
    CjeTableColumns(const CjeTableColumns&) = delete;
    CjeTableColumns& operator=(const CjeTableColumns&) = delete;
    virtual ~CjeTableColumns();

    // Columns that a file names are the channels' own; one the archive made for the list
    // alone is replaced by its channel's column and deleted.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // The columns of the channels of the list, in list order (in compact mode only those of
    // displayed channels).
    void Rebuild(CjeSOBList& channels);
    int CountSelected() const;
    int FindFirstFlagged() const;
    int IndexOfColumn(const CjeChannel* channel) const;
    // Whether the item's text in a selected column (any column when none is) contains the
    // text, case-sensitive.
    bool RowContainsText(int item, const CxxTString& text) const;
    // Takes out the column of the channel, when there is one.
    void Remove(const CjeChannel* channel);
    // Appends the channel's column unless it is there or compact leaves the channel out.
    void Add(CjeChannel* channel);

    int Count() const { return static_cast<int>(m_columns.size()); }
    CjeTableColumn* At(int i) const { return m_columns[static_cast<std::size_t>(i)]; }

    bool m_compact = false;

private:
    std::vector<CjeTableColumn*> m_columns;
    // The room for columns the file said it had; written back, never less than the count,
    // so that a document saved again unchanged writes it as it was read.
    std::int32_t m_roomHint = 0;
};
