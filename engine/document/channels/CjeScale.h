// A channel's axis scale: four stored ranges that follow one another (default, normal,
// zoom and shown), the display factor derived from the default range, the tick list of the
// shown range, and the value and item limits of the span between the analysis cursors.
// The channel owns it by value; graph and chart copy it.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/channels/CjeMinMax.h"
#include "engine/document/channels/CjeScaleFigs.h"

// The next round value above (up) or below x on an axis of the span: a step of 1, 2 or 5
// units of the decade below the span, at least a unit of the last decimal place.
double NextNiceValue(double x, double span, bool up, int decimals);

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

    // --- tools: false, with nothing changed, for degenerate input ---
    // Moves the shown range by a - b.
    bool Shift(double a, double b);
    // Scales the shown range about the centre a by (b - a) / (c - a): the value b comes to
    // stand where c stood, as a drag that grabbed b and holds it under the pointer at c.
    bool Zoom(double a, double b, double c);
    // The same with the points given on another scale's shown range.
    bool ShiftBetween(const CjeScale& other, double a, double b);
    bool ZoomBetween(const CjeScale& other, double a, double b, double c);
    // The zoom range between two analysis points, given as items of the item channel and
    // values of the value channel.
    void SetRangeFromItems(CjeChannel* itemChannel, CjeChannel* valueChannel, int itemA, double valueA,
                           int itemB, double valueB);
    void SetZoomFromItemsUnclamped(CjeChannel* itemChannel, CjeChannel* valueChannel, int itemA,
                                   double valueA, int itemB, double valueB);
    // The zoom range of the automatic zoom: the channel's own values at the two items when
    // it is the x channel (kept when either is missing), the bounds as given when it is the
    // reference, else the bounds carried over from the reference's shown range; an item or
    // time channel that is neither keeps its zoom range. Not clamped into the normal range,
    // so that the zoom can reach data outside it.
    void SetZoomFromItems(CjeChannel* xChannel, CjeChannel* reference, int firstItem, double minimum,
                          int lastItem, double maximum);
    // The value limits (and, on the item channel, the item range) of the same span.
    void SetLimitsFromItems(CjeChannel* itemChannel, CjeChannel* valueChannel, int itemA, double valueA,
                            int itemB, double valueB);

    // --- ranges from the channel's data; nothing without a channel ---
    // The data rounded outward to the channel's decimals with the minimum span; the
    // default range without a channel.
    void GetDataRange(CjeMinMaxReal& range);
    // Rounded outward to 6 decimal places, without the span check.
    void GetDataRange6(CjeMinMaxReal& range);
    void ShowDataRange();
    // Refits when the data left the shown range or fill less than half of it.
    bool FollowData();
    void ShowDataFromZero();
    void ShowDefaultRange();
    void GrowToData();
    void GrowToInclude(const CjeMinMaxReal& range, int decimals);
    // Grows the axis by whole shown spans until it takes the value in (data arriving while
    // logging); a given highest or lowest caps the growth.
    bool ExtendToValue(double value, double lowest, double highest);
    // The ascending shown range grown to take the value in, by nice steps or whole spans;
    // the caller stores it.
    bool ProposeExtension(CjeMinMaxReal& range, double value, double lowest, double highest, bool nice);
    // The range given on the channel's axis carried onto this one and shown, widening the
    // stored ranges as needed.
    void SetShownFromScale(CjeChannel* channel, const CjeMinMaxReal& range);
    // While data arrive: the ascending shown range widened by nice steps to take the value
    // in; false for a mark or a value already shown.
    bool ExtendToInclude(CjeMinMaxReal& range, double value) {
        return ProposeExtension(range, value, kMissingValue, kMissingValue, true);
    }
    void ApplyRangeFrom(CjeChannel* reference, const CjeMinMaxReal& range) {
        SetShownFromScale(reference, range);
    }
    // The smallest and largest value of the channel's items, marks skipped; its default
    // range, ascending, when it holds none.
    static CjeMinMaxReal ChannelDataRange(CjeChannel& channel);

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
    // Forgets the zone's limits: every item and value lies inside again.
    void ClearLimits();
    const CjeScaleFigs& GetTicks() const { return m_ticks; }

    static CxxDynamic& Creator();

protected:
    // The top (or bottom) of the shown range moved to the bound, the stored ranges following
    // as the view requires, each in its own direction; true when anything changed.
    bool StoreExtension(bool top, double bound);
    void ExtendTopNice(CjeMinMaxReal& range, double value, double highest, bool nice);
    void ExtendBottomNice(CjeMinMaxReal& range, double value, double lowest, bool nice);
    // The pair of values the span between two analysis points gives this axis; false when
    // no case applies or a value is missing.
    bool RangeFromItems(CjeMinMaxReal& range, CjeChannel* itemChannel, CjeChannel* valueChannel, int itemA,
                        double valueA, int itemB, double valueB, bool* onItemChannel);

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
