// The item channel: the document's item axis, whose value at an item is the item number.
// It holds the Table's rows (marks, hidden rows, sort orders), which follow every change
// of the items before the channel itself does.
#pragma once

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/parts/CjeTable.h"

class CjeChannelItem : public CjeChannel, public CjeItemDataOwner {
public:
    CjeChannelItem();
    ~CjeChannelItem() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool CanRemove() override { return false; }
    int GetBitmapId() override;
    int GetBitmapIdFor(int variant) override;
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    void InitNew() override;
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::ItemChannel; }

    bool CanRecalculateBlock() override;
    bool PrepareRecalculateBlock(int first, int end) override;
    void RecalculateBlock(int first, int end) override;
    // A block of a timed recording: each item's number, as the recalculation has it.
    bool PrepareSenseBlock(int first, int end) override;
    void SenseBlock(int first, int end, const CjeReadingsBlock& readings) override;

    void ClearItems() override;
    void Reserve(int count) override;
    void DeleteItem(int item) override;
    void Truncate(int count) override;
    void DeleteFirst(int count) override;
    bool EraseFrom(int item) override;

    void SetScaleFromTimespan(CjeChannel* source) override;
    void ApplyModellerScale() override;
    bool CanBeSteppingChannel() override { return true; }
    // GetValue stays the base's: an item's value is its number.
    bool ValuesAreItemNumbers() const override { return true; }
    bool FormatValueAs(CxxTString& text, double value, bool scaled, const CjeValueWording& wording) override;
    bool FormatValueOrEmpty(CxxTString& text, double value, bool scaled) override;
    bool FormatValueFull(CxxTString& text, double value) override;
    int GetMaxItems() override;
    bool HasItems() override { return GetItemsState() != 0; }
    // 0 without items, else 2 (every item sits on the item grid).
    int GetItemsState() override { return m_itemCount > 0 ? 2 : 0; }
    bool CheckRangeLimits(CjeMinMaxReal& range) override;
    void ApplyFiguresToScale(CjeScale& scale) override;
    bool IsRowHidden(int item) override { return m_itemData.IsHidden(item); }
    void UpdateModelPicture() override;

    CjeItemData& GetItemData() override { return m_itemData; }

protected:
    // Nothing to store: an item's value is its number, and SetValue stays the base's.
    void StoreQuietValues(int, int, const double*) override {}

private:
    CjeItemData m_itemData;
    // The state the model picture was last told, so that it hears only of changes.
    int m_pictureState = -1;
};

// The range checks of the item and time axes: a lower limit that is not negative and lies
// below the upper one; otherwise the message is shown and the range refused.
bool CjeCheckAxisRange(const CjeMinMaxReal& range, unsigned messageId);
