/*
 * Serves the Table's columns: what each one shows, and which ones the list holds. A column keeps
 * no texts of its own but asks its channel, with a fixed fallback while it has none. The list
 * holds plain pointers to columns that live inside their channels, so it frees none of those it
 * keeps, and a channel's column must leave the list before the channel is destroyed.
 */
#include "engine/document/parts/CjeTableColumn.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/channels/CjeSceneSource.h"

#include <algorithm>

namespace {

// The getters return references, so their fallback has to outlive the call.
const CxxTString& Empty() {
    static const CxxTString empty;
    return empty;
}

} // namespace

// --- CjeTableColumn -----------------------------------------------------------------------

CjeTableColumn::~CjeTableColumn() = default;

CxxDynamic& CjeTableColumn::Creator() {
    return CxxDynamicCreator<CjeTableColumn>::Instance("CjeTableColumn");
}

void CjeTableColumn::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    // The archive's own error is passed on when it has one; a failed registration without one
    // counts as out of memory.
    if (version >= 2 && !ArchiveRegisterObject(ar, this))
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
    CjeExchangeOwnerChannel(ar, m_channel);
    ar.Exchange(m_value, m_flags);
}

const CxxTString& CjeTableColumn::GetReferencedName() const {
    return m_channel ? m_channel->GetName() : Empty();
}

const CxxTString& CjeTableColumn::GetReferencedUnits() const {
    return m_channel ? m_channel->GetUnits() : Empty();
}

void CjeTableColumn::GetReferencedValueText(int item, CxxTString& text) const {
    if (m_channel)
        m_channel->GetValueTextOrEmpty(item, text);
    else
        text.clear();
}

std::int32_t CjeTableColumn::GetReferencedColour() const {
    return m_channel ? m_channel->m_colour : 0x2000000;
}

bool CjeTableColumn::IsTextColumn() const {
    return m_channel && m_channel->GetKind() == CjeSOBKind::TextChannel;
}

// --- CjeTableColumns ----------------------------------------------------------------------

CjeTableColumns::~CjeTableColumns() = default;

CxxDynamic& CjeTableColumns::Creator() {
    return CxxDynamicCreator<CjeTableColumns>::Instance("CjeTableColumns");
}

void CjeTableColumns::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteBool(m_compact);
        // The list's room in memory follows how it was filled, not what it holds: written,
        // it would make the same document different bytes.
        ar.WriteInt32(std::max(m_roomHint, static_cast<std::int32_t>(Count())));
        ar.WriteInt32(Count());
        for (CjeTableColumn* column : m_columns)
            ArchiveWriteObjectPtr(ar, column);
        return;
    }
    // Version 1 carries no compact flag, so m_compact then keeps the value it had.
    if (version >= 2)
        m_compact = ar.ReadBool();
    // A negative room becomes 0. Storing writes the larger of room and count: with 4 columns, a
    // room of 10 goes out as 10 and a room of 0 as 4.
    m_roomHint = std::max(ar.ReadInt32(), 0); // a hint, never allocated
    std::int32_t count = ar.ReadInt32();
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    // Each column costs at least a two-byte tag.
    ar.CheckCount(static_cast<std::uint64_t>(count), 2);
    m_columns.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        CjeTableColumn* read = nullptr;
        bool isNew = false;
        ArchiveReadObjectPtr(ar, read, &isNew);
        // The list shows the channels' own columns: one made for the list alone is replaced
        // by its channel's and goes, so that nobody is left owning it.
        CjeTableColumn* own = read && read->GetChannel() ? &read->GetChannel()->GetTableColumn() : nullptr;
        // A column without a channel has a null own: if new it is deleted, and nothing is listed.
        // One that is not new belongs elsewhere and is left alone.
        if (isNew && read != own)
            delete read;
        // Repeated references to one channel's column give a single entry, so the list can end up
        // shorter than count.
        if (own && std::find(m_columns.begin(), m_columns.end(), own) == m_columns.end())
            m_columns.push_back(own);
    }
}

// Selection survives a rebuild because the flag lives in the column, not in the list. The cast
// passes over objects that are not channels.
void CjeTableColumns::Rebuild(CjeSOBList& channels) {
    m_columns.clear();
    for (int i = 0; i < channels.Count(); ++i) {
        auto* channel = dynamic_cast<CjeChannel*>(channels.GetAt(i));
        if (channel && (!m_compact || channel->m_displayed))
            m_columns.push_back(&channel->GetTableColumn());
    }
}

// The null test must come first, as the next one reads the channel. A new column goes to the end,
// whatever the channel's place in the document's list.
void CjeTableColumns::Add(CjeChannel* channel) {
    if (!channel || (m_compact && !channel->m_displayed) || IndexOfColumn(channel) >= 0)
        return;
    m_columns.push_back(&channel->GetTableColumn());
}

void CjeTableColumns::Remove(const CjeChannel* channel) {
    int i = IndexOfColumn(channel);
    if (i >= 0)
        m_columns.erase(m_columns.begin() + i);
}

int CjeTableColumns::CountSelected() const {
    return static_cast<int>(std::count_if(m_columns.begin(), m_columns.end(),
                                          [](const CjeTableColumn* c) { return c->IsSelected(); }));
}

int CjeTableColumns::FindFirstFlagged() const {
    for (int i = 0; i < Count(); ++i)
        if (At(i)->IsSelected())
            return i;
    return -1;
}

int CjeTableColumns::IndexOfColumn(const CjeChannel* channel) const {
    for (int i = 0; i < Count(); ++i)
        if (At(i)->GetChannel() == channel)
            return i;
    return -1;
}

bool CjeTableColumns::RowContainsText(int item, const CxxTString& text) const {
    bool anySelected = CountSelected() > 0;
    CxxTString cell;
    for (CjeTableColumn* column : m_columns) {
        if (anySelected && !column->IsSelected())
            continue;
        // The cell is reused between columns; a column without a channel clears it, so the
        // previous column's text is not searched again.
        column->GetReferencedValueText(item, cell);
        if (cell.Contains(text))
            return true;
    }
    return false;
}
