#include "engine/document/parts/CjeTable.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSys.h"

CjeTable::~CjeTable() {
    m_markedCells.clear();
}

CxxDynamic& CjeTable::Creator() {
    return CxxDynamicCreator<CjeTable>::Instance("CjeTable");
}

void CjeTable::SetDoc(CjeDoc* doc) {
    CjeDocRoot::SetDoc(doc);
    m_update.SetDoc(doc);
}

void CjeTable::Serialize(CxxArchive& ar) {
    // Documents saved before the Table was built hold the stand-in's record here: their
    // table starts new, with a column for every channel read before it.
    if (ReadStandInRecord(ar, Creator())) {
        InitNew();
        return;
    }
    ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    ar.Exchange(m_columns, m_currentColumn, m_currentRow);
}

CjeItemData* CjeTable::GetItemData() {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    auto* owner = sys ? dynamic_cast<CjeItemDataOwner*>(sys->GetItemChannel()) : nullptr;
    return owner ? &owner->GetItemData() : nullptr;
}

void CjeTable::RebuildColumns() {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (sys)
        m_columns.Rebuild(sys->GetChannels());
}

bool CjeTable::ClampCursor() {
    std::int32_t column = m_currentColumn;
    std::int32_t row = m_currentRow;
    int columns = m_columns.Count();
    CjeItemData* data = GetItemData();
    int rows = data ? data->RowCount() : 0;
    if (m_currentColumn >= columns)
        m_currentColumn = columns - 1;
    if (m_currentRow >= rows)
        m_currentRow = rows - 1;
    if (m_currentColumn < 1)
        m_currentColumn = 1;
    if (m_currentRow < 0)
        m_currentRow = 0;
    return column != m_currentColumn || row != m_currentRow;
}

void CjeTable::ResetCursor() {
    m_currentColumn = 1;
    m_currentRow = 0;
}

void CjeTable::SetCompact(bool compact) {
    m_columns.m_compact = compact;
    RebuildColumns();
    ClampCursor();
}

bool CjeTable::InitNew() {
    m_columns.m_compact = false;
    RebuildColumns();
    ResetCursor();
    return true;
}

void CjeTable::Reset() {
    InitNew();
}

void CjeTable::AddColumn(CjeSOB* object) {
    m_columns.Add(dynamic_cast<CjeChannel*>(object));
}

void CjeTable::RemoveColumn(CjeSOB* object) {
    if (auto* channel = dynamic_cast<CjeChannel*>(object))
        m_columns.Remove(channel);
}

void CjeTable::AddPair(CjeChannel* channel, std::int32_t item) {
    try {
        m_markedCells.emplace_back(channel, item);
    } catch (const std::bad_alloc&) {
        // A highlight that cannot be kept is only not painted.
    }
}

bool CjeTable::HasPair(const CjeChannel* channel, std::int32_t item) const {
    for (const auto& [c, i] : m_markedCells)
        if (c == channel && i == item)
            return true;
    return false;
}

void CjeTable::OnUpdate(const void*, int hint, void* object) {
    switch (hint) {
    case 0:
    case 1:
    case 3:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 20:
    case 22:
    case 23:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 42:
    case 48:
    case 74:
    case 124:
    case 125:
    case 130:
        RebuildColumns();
        ClampCursor();
        break;
    case 34:
    case 35:
    case 36:
        ClampCursor();
        break;
    case kHintObjectDeleted:
    case kHintTimeChannelWithdrawn:
    case kHintObjectRemoved:
        // Taken out after the rebuild as well, in case the channel is still filed.
        RebuildColumns();
        RemoveColumn(static_cast<CjeSOB*>(object));
        break;
    case kHintLoggerStarted: {
        m_update.Init(100, 4, m_doc ? m_doc->GetMonitor().GetDisplayFlag() : true);
        CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
        m_update.m_ownerValue = logger ? logger->GetItemsDone() : 0;
        break;
    }
    case kHintLoggerStoppedMonitor:
        m_update.ClearActive();
        break;
    case kHintTableRows:
        RebuildColumns();
        ResetCursor();
        break;
    case kHintTableCompacted:
        m_columns.m_compact = !m_columns.m_compact;
        RebuildColumns();
        ClampCursor();
        break;
    default:
        break;
    }
}
