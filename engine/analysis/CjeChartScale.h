// The Chart window's own copies of channel scales, so that the chart can be ranged without
// changing the graph: value scales fitted from zero, and the item axis of item rows.
#pragma once

#include "engine/document/channels/CjeScale.h"

class CjeChartScale : public CjeScale {
public:
    CjeChartScale& operator=(const CjeScale& other) {
        CjeScale::operator=(other);
        return *this;
    }
    void Serialize(CxxArchive& ar) override;
    // As the channel's scale, but a copy does not disturb the channel it shows.
    void Recompute() override;
    // The channel's data range widened to take zero in.
    virtual void FitData();

    // Where x stands on the shown range, 0 at its min and 1 at its max.
    double ValueToFraction(double x) const;
    // On the item axis: the rows where either channel holds a value, with a quarter row of
    // margin in front.
    void FitItemsWithData(CjeChannel* first, CjeChannel* second);
    // Grows the item axis while logging to take in item position x.
    bool ExtendItemAxis(double x);

    static CxxDynamic& Creator();
};

class CjeChartScaleX : public CjeChartScale {
public:
    void Serialize(CxxArchive& ar) override;
    // The item axis keeps at least one row and starts no further left than half a row.
    void EnsureMinimumSpan(CjeMinMaxReal& range) override { range.NormaliseItemAxis(); }
    void GetLabel(CxxTString& text, int option) override;
    void FitData() override { FitItems(); }
    void FitItems();

    static CxxDynamic& Creator();
};
