// The Chart window's settings and the document's chart part: up to two value channels as
// bars per item row, on copies of their scales, and the row the chart shows.
#pragma once

#include "engine/analysis/CjeChartFormat.h"
#include "engine/analysis/CjeChartScale.h"
#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeUpdate.h"

class CjeChartParam {
public:
    CjeChartParam();
    virtual ~CjeChartParam() = default;

    virtual void Serialize(CxxArchive& ar);
    // The orientation byte that the oldest layout keeps after the document's other parts.
    virtual void SerializeTail(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Each scale takes a copy of the channel's scale (or keeps its own without one) and
    // fits itself.
    void SetChannelA(CjeChannel* channel);
    void SetChannelB(CjeChannel* channel);
    void SetItemChannel(CjeChannel* channel);
    bool SetChannels(CjeChannel* a, CjeChannel* b, CjeChannel* item, ChartFormat newFormat);
    bool SetFirstChannel(CjeChannel* channel);
    bool AutoChoose(const CjeChannelVector& channels);
    bool ChooseDefaults(const CjeChannelVector& channels);
    bool ShowsSecond() const { return ShowsSecondChannel(format); }

    CjeChannel* GetChannelA() const { return scaleA.GetChannel(); }
    CjeChannel* GetChannelB() const { return scaleB.GetChannel(); }
    CjeChannel* GetItemChannel() const { return itemScale.GetChannel(); }

    CxxTString title;
    ChartFormat format = ChartFormat::OneAxisFromZero;
    bool optionA = true;
    bool labels = true;
    bool scales = true;
    bool grid = true;
    CjeChartScale scaleA;
    CjeChartScale scaleB;
    CjeChartScaleX itemScale;
    bool vertical = true;
    CjeUpdate update;

private:
    int m_loadedVersion = 2;
};

class CjeChart : public CjeChartPart {
public:
    CjeChart() = default;

    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    // The parameters' tail and the row, kept after the other parts by the oldest layout.
    void LoadTrailer(CxxArchive& ar, int kind) override;
    static CxxDynamic& Creator();

    void AutoChoose();
    void ChooseDefaults();
    void SetFirstChannel(CjeChannel* channel);
    // The item axis from the row of one item key to the row of the other.
    void SetItemRange(double keyA, double keyB);
    void SetHorizontal() { SetOrientation(false); }
    void SetVertical() { SetOrientation(true); }
    void ToggleScales();
    void ToggleGrid();
    // Keeps the current row among the item channel's rows; true when it moved.
    bool ClampIndex();

    CjeChartParam& GetParams() { return m_params; }
    std::int32_t GetRow() const { return m_row; }
    void SetRow(std::int32_t row) { m_row = row; }
    CjeUpdate& GetThrottle() { return m_update; }

private:
    void SetOrientation(bool vertical);
    // The automatic choice over the system's channels; announced when it changed anything.
    void Choose(bool defaults);
    void Announce();
    CjeChannelVector SystemChannels() const;
    // Every chart scale whose channel matches takes the system's item channel.
    void ReplaceChannels(CjeChannel* gone, bool unusable);

    CjeChartParam m_params;
    std::int32_t m_row = 0;
    CjeUpdate m_update;
    int m_loadedVersion = 2;
    // Marking the document modified comes back as a hint that chooses again; one round.
    bool m_revalidating = false;
};
