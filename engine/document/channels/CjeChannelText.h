// The text channel: a column of notes the user types against the readings, one text per
// item. It has no numeric value; its items sort by their texts.
#pragma once

#include "engine/document/channels/CjeChData.h"
#include "engine/document/channels/CjeChannel.h"

class CjeChannelText : public CjeChannel {
public:
    CjeChannelText();
    ~CjeChannelText() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool CanEditInPlace() override { return true; }
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::TextChannel; }
    void PrepareItem(int item) override;
    void StepItem(int item) override;

    void ClearItems() override;
    void Reserve(int count) override;
    void AddItem(int item) override;
    void DeleteItem(int item) override;
    void Truncate(int count) override;
    void Compact() override;
    void DeleteFirst(int count) override;
    bool EraseFrom(int item) override;

    double GetValue(int) override { return kMissingValue; }
    CxxTString& GetValueText(int item, CxxTString& text) override;
    CxxTString& GetValueTextOrEmpty(int item, CxxTString& text) override;
    // Notes, not numbers.
    bool WordsValuesByMagnitude() override { return false; }
    CxxTString& GetExportValue(int item, CxxTString& text) override;
    int CompareItems(int a, int b, bool ascending) override;
    bool OrdersByValue() override { return false; }
    // A typed note counts as much as a typed number.
    bool HoldsReadings() override;
    void SetText(int item, const CxxTString& text) override;

    CxxTString GetText(int item) const;
    int GetCapacity() const { return static_cast<int>(m_texts.capacity()); }
    void SetLiveText(const CxxTString& text);
    void SetReferenceText(const CxxTString& text);
    const CxxTString& GetLiveText() const { return m_monitor.reading.Text(); }
    CjeChDataString& GetTexts() { return m_texts; }

private:
    CjeChDataString m_texts;
};
