#include "framework/graph/CaaGraphOrder.h"

#include "framework/graph/CaaGraphScale.h"

#include <cmath>

double CaaGraphOrder::ValueAt(int position, const CaaGraphScale& scale) const {
    int item = ItemAtPosition(position);
    return item == -1 ? kMissingValue : scale.GetValue(item);
}

// Missing values never answer: a cursor must not settle on a gap in the data. Among the
// present values the answer is the first at or beyond x in the direction of the order,
// or the present one just before it when that one lies at least as near.
int CaaGraphOrder::NearestPosition(double x, const CaaGraphScale& scale) const {
    int n = GetPositionCount();
    int fallback = n > 0 ? n - 1 : 0;
    bool ascending = IsAscending();
    bool descending = !ascending && IsDescending();
    int previous = -1;
    double previousValue = 0;
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < n; ++i) {
        double v = ValueAt(i, scale);
        if (IsMissing(v))
            continue;
        if (ascending || descending) {
            if (ascending ? v >= x : v <= x) {
                if (previous >= 0 && std::fabs(v - x) >= std::fabs(previousValue - x))
                    return previous;
                return i;
            }
            previous = i;
            previousValue = v;
        } else {
            double d = std::fabs(v - x);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
    }
    if (ascending || descending)
        return previous >= 0 ? previous : fallback;
    return best >= 0 ? best : fallback;
}
