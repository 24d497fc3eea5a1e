// The time channel: the document's time axis. Its values are the item times in the axis
// unit; it carries the recording's timespan and the time base that holds each item's
// time, and keeps the item channel's axis in step with the timespan.
#pragma once

#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeTimeBase.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>

class CjeChannelTime : public CjeChannelReal {
public:
    CjeChannelTime();
    ~CjeChannelTime() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool CanRemove() override;
    int GetBitmapId() override;
    int GetBitmapIdFor(int variant) override;
    // The channel stays; only its part in the model (the time variable) goes.
    void Remove() override;
    void InitNew() override;
    bool AcceptsKind(CjeSOBKind kind) const override { return IsTimeKind(kind); }

    void PrepareItem(int item) override;
    void RecalculateItem(int item) override;
    bool CanRecalculateBlock() override;
    bool PrepareRecalculateBlock(int first, int end) override;
    void RecalculateBlock(int first, int end) override;
    void TimingItem(int item) override;
    void BeginSensingTimed(int item) override;
    void BeginSensingSnapshot(int item) override;
    void SensingItemTimed(int item, const CjeReadings& readings) override;
    void SensingItemSnapshot(int item, const CjeReadings& readings) override;
    // A block of a timed recording: the grid's times of its items.
    bool PrepareSenseBlock(int first, int end) override;
    void SenseBlock(int first, int end, const CjeReadingsBlock& readings) override;
    void ModelItem(int item) override;
    void ReplayItem(int item) override;

    void ClearItems() override;
    void Reserve(int count) override;
    void AddItem(int item) override;
    void DeleteItem(int item) override;
    void ClearItemValue(int item) override;
    void Truncate(int count) override;
    void Compact() override;
    void DeleteFirst(int count) override;
    bool EraseFrom(int item) override;

    void SetSpan(const CjeSpan& span, bool notify) override;
    void SetScaleFromTimespan(CjeChannel* source) override;
    void ApplyModellerScale() override;
    bool CanBeSteppingChannel() override { return true; }
    bool FormatValueAs(CxxTString& text, double value, bool scaled, const CjeValueWording& wording) override;
    bool FormatValueOrEmpty(CxxTString& text, double value, bool scaled) override;
    bool FormatValueFull(CxxTString& text, double value) override;
    bool HasItems() override { return GetItemsState() != 0; }
    // 0 without items, 1 when every item has its own time, 2 on a regular grid.
    int GetItemsState() override;
    bool CheckRangeLimits(CjeMinMaxReal& range) override;
    CxxTString& GetExportUnits(CxxTString& text) override;
    CxxTString& GetExportMaximum(CxxTString& text) override;
    CxxTString& GetExportMinimum(CxxTString& text) override;
    CxxTString& GetExportValue(int item, CxxTString& text) override;
    void UpdateTimeFigures();
    // Empty for explicit times, else the item period in seconds.
    CxxTString& GetExportInterval(CxxTString& text);

    bool HasIrregularTimes() override { return m_timeBase.m_explicit; }
    int GetTimeUnit() override { return m_timespan.m_block.axisUnit; }
    void ApplyTimeUnit(int unit) override { SetAxisUnit(unit); }
    int GetTimespanItemCount() override;
    bool LoadDefaultTimespan() override;

    void ApplyTimespan(const CjdTimespan& timespan, bool notify);
    void SetAxisUnit(std::int32_t unit);
    void LiveFromTimeBase(int item);
    void RecomputeValues();
    // The smallest positive step between consecutive real times, in seconds; -999999
    // without one.
    double SmallestTimeStep();
    bool CanCompact();
    void NormaliseAfterLoad();

    const CjdTimespan& GetTimespan() const { return m_timespan; }
    // The options follow the profile's no-limit choice without touching the times.
    void SetNoLimit(std::int32_t flag) { m_timespan.m_block.noLimit = flag; }
    CjeTimeBase& GetTimeBase() { return m_timeBase; }

    std::int32_t m_liveTick = 0;
    double m_liveTime = 0;
    bool m_isTimeVariable = false;
    // Decimal places of the export's time texts; negative until UpdateTimeFigures ran.
    std::int32_t m_timeFigures = -1;

private:
    // A time of the time base in the axis unit; sentinels pass unchanged.
    double ToAxisUnit(double time) const;
    void SetStepText();

    CjdTimespan m_timespan;
    CjeTimeBase m_timeBase;
};
