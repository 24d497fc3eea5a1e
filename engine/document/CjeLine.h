// A line a channel draws on the graph: its function and the points last computed for it
// (a curve, a smoothed copy of the data or a spline through them). The points are made on
// demand and never stored; a loaded line is not valid until it is prepared again.
#pragma once

#include "engine/document/CjeDocRoot.h"
#include "engine/document/CjeFunction.h"

#include <vector>

class CjeLine : public CjeChRoot {
public:
    CjeLine() = default;
    ~CjeLine() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    // The points must be computed again before they are drawn.
    void Invalidate() { valid = false; }

    CjeFunction function;
    // The line kind the points were last computed for (0 to 4).
    std::int32_t preparedKind = 0;
    std::vector<double> points;
    bool valid = false;
};
