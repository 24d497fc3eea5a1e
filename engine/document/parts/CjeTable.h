// The document part behind the Table window: the columns it shows, the current cell, the
// redraw throttle while data arrive, and the cells the range dialog highlights. The rows
// themselves (marks, hidden rows, sort order) are the item channel's CjeItemData.
#pragma once

#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "engine/document/parts/CjeUpdate.h"

#include <cstdint>
#include <utility>
#include <vector>

class CjeItemData;

class CjeTable : public CjeTablePart {
public:
    CjeTable() = default;
    ~CjeTable() override;

    void SetDoc(CjeDoc* doc) override;
    // Columns in place, then the current cell; marks and the throttle are not stored.
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    bool InitNewDocument() override { return InitNew(); }
    void Reset() override;
    // A channel just made gets its column at once; it is filed in the lists afterwards.
    void AddColumn(CjeSOB* object) override;

    // The item channel's rows; null without an item channel.
    CjeItemData* GetItemData();
    void RebuildColumns();
    // Keeps the current cell inside the columns and visible rows; column 0 is never current.
    bool ClampCursor();
    void ResetCursor();
    void SetCompact(bool compact) override;
    bool IsCompact() const override { return m_columns.m_compact; }
    bool InitNew();
    void RemoveColumn(CjeSOB* object);
    void AddPair(CjeChannel* channel, std::int32_t item);
    bool HasPair(const CjeChannel* channel, std::int32_t item) const;

    CjeTableColumns& GetColumns() { return m_columns; }
    CjeUpdate& GetUpdate() { return m_update; }
    static CxxDynamic& Creator();

    std::int32_t m_currentColumn = 1;
    std::int32_t m_currentRow = 0;
    // Cells the range dialog paints highlighted; it empties the list itself.
    std::vector<std::pair<CjeChannel*, std::int32_t>> m_markedCells;

private:
    CjeTableColumns m_columns;
    CjeUpdate m_update;
};

// What the item channel adds to a channel: the Table's rows. The item channel derives from
// it as well, so that the Table part finds the rows without knowing the channel's class.
class CjeItemDataOwner {
public:
    virtual ~CjeItemDataOwner() = default;
    virtual CjeItemData& GetItemData() = 0;
};
