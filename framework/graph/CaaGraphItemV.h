// Value vectors of the scene graphs that keep the range of what they hold.
#pragma once

#include "framework/graph/CaaGraphScale.h"

#include <vector>

class CaaGraphItemV : public std::vector<int> {
public:
    CaaGraphItemV() : m_range(2147483647.0, -2147483647.0) {}
    virtual ~CaaGraphItemV() = default;
    CaaGraphItemV(const CaaGraphItemV&) = default;
    CaaGraphItemV& operator=(const CaaGraphItemV&) = default;

    // Smallest and largest value; an empty vector keeps the range as it was.
    void UpdateRange();

    CaaGraphScaleMinMax m_range;
};

class CaaGraphRealV : public std::vector<double> {
public:
    CaaGraphRealV();
    virtual ~CaaGraphRealV() = default;
    CaaGraphRealV(const CaaGraphRealV&) = default;
    CaaGraphRealV& operator=(const CaaGraphRealV&) = default;

    void UpdateRange();

    CaaGraphScaleMinMax m_range;
};
