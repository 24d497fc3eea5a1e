// A real-valued channel filled from a list, with the axis range the fits and curves read.
#pragma once

#include "engine/document/channels/CjeChannelReal.h"

#include <vector>

class RealChannel : public CjeChannelReal {
public:
    RealChannel() = default;
    explicit RealChannel(const std::vector<double>& values) { Fill(values); }

    void Fill(const std::vector<double>& values) {
        const int n = static_cast<int>(values.size());
        GetValues().Resize(n, kMissingValue);
        for (int i = 0; i < n; ++i)
            SetValue(i, values[static_cast<std::size_t>(i)]);
        SetFirstItem(0);
        SetItemCount(n);
        GetOrder().Invalidate();
        for (int i = 0; i < 3; ++i)
            GetLine(i).Invalidate();
    }
    void Show(double lo, double hi) { GetScale().SetRange(CjeMinMaxReal(lo, hi)); }
};
