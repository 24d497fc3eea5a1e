/*
 * Keeps the table's columns and current cell in step with the document. Change hints arrive in
 * OnUpdate, which refreshes the columns from the channel list, moves the cursor, or starts and
 * stops the redraw throttle. Row counts are asked of the item channel whenever they are needed, so
 * no copy of them is held here. Columns are rebuilt before the cursor is clamped, because the
 * clamp measures against the column count.
 */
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

// The throttle holds its own document setting, so a change of document has to be passed on to it
// as well.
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
    // This order is the stored layout: changing it would misread documents already saved.
    ar.Exchange(m_columns, m_currentColumn, m_currentRow);
}

CjeItemData* CjeTable::GetItemData() {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    // Casting a null pointer gives null, so a missing document, system or item channel all end in
    // the null return.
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
    // Upper limits come first and lower limits last, so the lower ones win. With 3 columns and 10
    // rows, cell (5, 12) becomes (2, 9); with no columns and no rows, both values drop to -1 and
    // are then raised to (1, 0).
    if (m_currentColumn >= columns)
        m_currentColumn = columns - 1;
    if (m_currentRow >= rows)
        m_currentRow = rows - 1;
    if (m_currentColumn < 1)
        m_currentColumn = 1;
    if (m_currentRow < 0)
        m_currentRow = 0;
    // True only when the cell really moved.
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
    // An object that is not a channel has no column and is ignored.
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
    // Compares the channel by address only and stops at the first match, so a cell added twice
    // does no harm here.
    for (const auto& [c, i] : m_markedCells)
        if (c == channel && i == item)
            return true;
    return false;
}

void CjeTable::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    if (IsObjectGoneHint(hint)) {
        // Taken out after the rebuild as well, in case the channel is still filed.
        RebuildColumns();
        RemoveColumn(note.Object());
        return;
    }
    switch (hint) {
    case CjeHint::None:
    case CjeHint::NewDocument:
    case CjeHint::PathChanged:
    case CjeHint::ClearedForInterface:
    case CjeHint::ClearedForSensors:
    case CjeHint::ClearedForCalibration:
    case CjeHint::TimespanChanged:
    case CjeHint::StartEdited:
    case CjeHint::ControlEdited:
    case CjeHint::TimingUnits:
    case CjeHint::TimingParameters:
    case CjeHint::TimingSetting:
    case CjeHint::TimingSetupType:
    case CjeHint::Reserved20:
    case CjeHint::ObjectHidden:
    case CjeHint::ObjectShown:
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
    case CjeHint::VariableEdited:
    case CjeHint::DisplayChanged:
    case CjeHint::ChannelsChanged:
    case CjeHint::AllDataDeleted:
    case CjeHint::CalculatedDeleted:
    case CjeHint::CursorEmptied:
    case CjeHint::CursorCleared:
    case CjeHint::ChannelCreated:
    case CjeHint::ZoomReset:
    case CjeHint::NewVariableDrawn:
    case CjeHint::AxisChannelsSet:
        RebuildColumns();
        ClampCursor();
        break;
    case CjeHint::LastLoggerItemDeleted:
    case CjeHint::LastItemDeleted:
    case CjeHint::RowsDeleted:
        // Only rows went away, so the columns stay as they are.
        ClampCursor();
        break;
    case CjeHint::LoggerStarted: {
        m_update.Init(100, 4, m_doc ? m_doc->GetMonitor().GetDisplayFlag() : true);
        CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
        // Counting starts from the items already done at this moment, or from 0 without an active
        // logger.
        m_update.m_ownerValue = logger ? logger->GetItemsDone() : 0;
        break;
    }
    case CjeHint::LoggerStoppedMonitor:
        m_update.ClearActive();
        break;
    case CjeHint::TableRows:
        RebuildColumns();
        // Goes back to the first cell instead of keeping the old position.
        ResetCursor();
        break;
    case CjeHint::TableCompacted:
        // Flips the setting, unlike SetCompact, so handling this hint twice restores the earlier
        // state.
        m_columns.m_compact = !m_columns.m_compact;
        RebuildColumns();
        ClampCursor();
        break;
    default:
        break;
    }
}
