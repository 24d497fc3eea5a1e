/*
 * Rescans the whole vector for its smallest and largest element on request; adding or changing
 * elements does not touch m_range until UpdateRange runs.
 */
#include "framework/graph/CaaGraphItemV.h"

#include <algorithm>
#include <cfloat>

void CaaGraphItemV::UpdateRange() {
    if (empty())
        return;
    auto [lo, hi] = std::minmax_element(begin(), end());
    m_range = CaaGraphScaleMinMax(*lo, *hi);
}

CaaGraphRealV::CaaGraphRealV() : m_range(DBL_MAX, -DBL_MAX) {}

void CaaGraphRealV::UpdateRange() {
    if (empty())
        return;
    auto [lo, hi] = std::minmax_element(begin(), end());
    m_range = CaaGraphScaleMinMax(*lo, *hi);
}
