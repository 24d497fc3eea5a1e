// A channel's axis scale: four stored ranges that follow one another (default, normal,
// zoom and shown), the display factor derived from the default range, the tick list of the
// shown range, and the value and item limits of the span between the analysis cursors.
// The channel owns it by value; graph and chart copy it.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/CjeDocRoot.h"
#include "engine/document/CjeMinMax.h"
#include "engine/document/CjeScaleFigs.h"

class CjeScale : public CjeChRoot {
public:
    CjeScale();
    ~CjeScale() override;
    // Copies every field of the scale, not the channel it belongs to.
    CjeScale& operator=(const CjeScale& other);

    // Class header, the channel part, ticks, factor, the six ranges, item range and flag.
    // Loading recomputes nothing.
    void Serialize(CxxArchive& ar) override;
    // Ascending shown range, display factor and ticks, after every change of a range.
    virtual void Recompute();
    // The channel's minimum span for its decimals; nothing without a channel.
    virtual void EnsureMinimumSpan(CjeMinMaxReal& range);
    // The axis caption: the channel's name and units in the label style.
    virtual void GetLabel(CxxTString& text, int option);
    virtual void GetChannelText(CxxTString& text);
    virtual void GetChannelUnits(CxxTString& text);

    // --- range setters: each keeps the ranges below following, then recomputes ---
    void SetDefaultRange(const CjeMinMaxReal& range);
    void SetNormalRange(const CjeMinMaxReal& range);
    void SetZoomRange(const CjeMinMaxReal& range);
    void SetZoomRangeUnclamped(const CjeMinMaxReal& range);
    // What every tool that moves the visible stretch calls.
    void SetRange(const CjeMinMaxReal& range);
    void SetShownWidening(const CjeMinMaxReal& range);
    void CopyRanges(const CjeScale& other);
    // Switching between the normal and the zoom view: the shown range takes the zoom range
    // (true) or the normal range.
    void ApplyRanges(bool zoomView);
    void ScaleRanges(std::int32_t a, std::int32_t b);

    // --- figures ---
    void UpdateFactor();
    static void ComputeTicks(CjeScaleFigs& ticks, const CjeMinMaxReal& range, double factor);
    // "x1000", "x0.001", "x10^%d", or empty for a factor of 1.
    static void FormatFactorText(CxxTString& text, double factor);
    void GetFactorText(CxxTString& text) const { FormatFactorText(text, m_factor); }
    // An axis or read-out number: "%g" below 1 in magnitude, else 6 significant figures.
    static void FormatNumber(CxxTString& text, double x);

    // The channel's decimal places, 0 without a channel.
    int GetDecimals() const;
    double GetFactor() const { return m_factor; }
    const CjeMinMaxReal& GetDefaultRange() const { return m_default; }
    const CjeMinMaxReal& GetNormalRange() const { return m_normal; }
    const CjeMinMaxReal& GetZoomRange() const { return m_zoom; }
    const CjeMinMaxReal& GetShownRange() const { return m_shown; }
    const CjeMinMaxReal& GetAscendingShown() const { return m_ascendingShown; }
    const CjeMinMaxReal& GetValueLimits() const { return m_limits; }
    const CjeMinMaxNum& GetItemRange() const { return m_itemRange; }
    bool HasItemRange() const { return m_hasItemRange; }
    const CjeScaleFigs& GetTicks() const { return m_ticks; }

    static CxxDynamic& Creator();

protected:
    double m_factor = 1.0;
    CjeMinMaxReal m_default{0, 100};
    CjeMinMaxReal m_normal{0, 100};
    CjeMinMaxReal m_zoom{0, 100};
    CjeMinMaxReal m_shown{0, 100};
    CjeMinMaxReal m_ascendingShown{0, 100};
    CjeMinMaxReal m_limits{0, 0};
    CjeMinMaxNum m_itemRange{0, 0};
    bool m_hasItemRange = false;
    CjeScaleFigs m_ticks;
};
