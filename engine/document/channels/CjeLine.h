// A line a channel draws on the graph: its function and the points last computed for it
// (a curve, a smoothed copy of the data or a spline through them). The points are made on
// demand and never stored; a loaded line is not valid until it is prepared again.
#pragma once

#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/channels/CjeFunction.h"

#include <utility>
#include <vector>

class CjeOrder;

// The x values on which a channel's curves are computed when it is the graph's x axis.
constexpr int kCjeGridPoints = 500;

class CjeLine : public CjeChRoot {
public:
    CjeLine() = default;
    ~CjeLine() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    // The points must be computed again before they are drawn.
    void Invalidate() { valid = false; }

    // Computes the points the line kind asks for against the graph's x channel; the
    // line's validity. Failures inside (memory, containers) leave the line not valid.
    // A smoothing goes on from the memo's result where it can (CjeFunction::Smooth).
    bool Prepare(CjeChannel* graphX, bool splineAllowed, CjeSmoothingMemo* memo = nullptr);
    // Prepare, unless the line is valid for the kind it would be prepared as now.
    bool EnsurePrepared(CjeChannel* graphX, bool splineAllowed);
    // The kind Prepare builds: a curve or smoothing against another x channel is drawn as
    // a spline through the data, or as the data themselves.
    int KindToPrepare(CjeChannel* graphX, bool splineAllowed) const;
    // On a channel's grid line: evenly spaced x over the shown range, the last exactly its end.
    bool BuildGrid();
    bool BuildSmoothed(CjeSmoothingMemo* memo = nullptr);
    bool BuildFunctionCurve();
    // A natural cubic spline through the (x, y) pairs along the order, at the x channel's
    // grid points.
    bool BuildSpline(const CjeOrder& order, CjeChannel* xChannel, CjeChannel* yChannel);

    using Pair = std::pair<double, double>;
    static void CollectPairs(const CjeOrder& order, CjeChannel* xChannel, CjeChannel* yChannel,
                             std::vector<Pair>& pairs);
    // Second derivatives of the natural spline at the knots (0 at both ends).
    static void SplineSecondDerivatives(const std::vector<Pair>& knots, std::vector<double>& y2);
    // The spline at every grid x; missing outside the knots.
    static void EvaluateSpline(const std::vector<Pair>& knots, const std::vector<double>& y2,
                               const std::vector<double>& grid, std::vector<double>& out);

    CjeFunction function;
    // The line kind the points were last computed for (0 to 4).
    std::int32_t preparedKind = 0;
    std::vector<double> points;
    bool valid = false;
};
