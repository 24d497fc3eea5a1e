// The range channel: values computed from another channel (its source) over runs of items
// the user marks in the Table. Kind 16 holds the mean of the source over each whole range,
// kind 17 the running total from the range's first item.
#pragma once

#include "engine/document/channels/CjeChannelReal.h"

#include <cstdint>

class CjeChannelList;

// What the "Set range" dialog is given and gives back. The dialog falls back to the list's
// first channel for a source that is none or the channel itself, and keeps the start
// between the lowest start and the item.
struct CjeRangeRequest {
    CjeChannelList* channels = nullptr;
    CjeChannel* source = nullptr;
    CjeChannel* channel = nullptr;
    int item = 0;
    int start = 0;
    int lowestStart = 0;
    // In: whether the Remove button is offered. Out: Remove (true) or OK (false).
    bool remove = false;
};

class CjeChannelRange : public CjeChannelReal {
public:
    static constexpr std::uint8_t kInRange = 1;
    static constexpr std::uint8_t kRangeEnd = 2;

    CjeChannelRange();
    ~CjeChannelRange() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool AcceptsKind(CjeSOBKind kind) const override { return IsRangeKind(kind); }
    int References(CjeSOB* target, int mode, int& flags) override;
    void MarkReferences() override;
    void UnmarkReferences() override;
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    // Made from other channels, which hold the readings if there are any.
    bool HoldsReadings() override { return false; }
    bool HasEditor() override { return true; }
    bool EditAt(int item) override;
    bool RefreshActive() override;

    void PrepareItem(int item) override;
    void EndLogging(int count) override;
    void RecomputeAll(int count) override;
    void BeginRecalculate(int count) override;
    void RecalculateItem(int item) override;
    void BeginRun(int item) override;
    void StepItem(int item) override;

    void ClearItems() override;
    void Reserve(int count) override;
    void DeleteItem(int item) override;
    void Truncate(int count) override;
    void Compact() override;

    CxxTString& GetValueTextOrEmpty(int item, CxxTString& text) override;
    // Items inside a range show a word, not their value.
    bool WordsValuesByMagnitude() override { return false; }
    int GetRangeMark(int item) override { return MarksAt(item); }
    void SetRangeMark(int item, int mark) override;
    void TakeRangeSetup(CjeSOB* from, CjeSOB* data) override;

    std::uint8_t MarksAt(int item) const;
    int SegmentStart(int item) const;
    int RangeStart(int item) const;
    int RangeEnd(int item) const;
    // The mean (kind 16) or running total (kind 17) at the item; the live item takes the
    // source's live value. -999999 outside a range, without source, or when any value of
    // the range is missing.
    double RangeValue(int item, int liveItem);

    CjeChannel* GetSource() const { return m_source; }
    void SetSource(CjeChannel* source) { m_source = source; }
    CjeChDataByte& GetMarks() { return m_marks; }
    bool m_circular = false;

private:
    bool IsTotal() const { return m_kind == CjeSOBKind::RangeTotal; }
    // The value the run events step to at an item.
    double StepValueAt(int item);

    CjeChDataByte m_marks;
    CjeChannel* m_source = nullptr;
};
