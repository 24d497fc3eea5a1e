// Test doubles of the graph library: series scales over plain vectors and orders with a
// direction, standing in for the channels and item orders of the document.
#pragma once

#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphScale.h"

#include <vector>

class VectorScale : public CaaGraphScale {
public:
    VectorScale() = default;
    explicit VectorScale(std::vector<double> v) : values(std::move(v)) {}

    bool IsAvailable() const override { return shown; }
    double GetValue(int i) const override {
        return i >= 0 && i < static_cast<int>(values.size()) ? values[i] : kGraphMissing;
    }
    int GetValueCount() const override { return static_cast<int>(values.size()); }
    COLORREF GetColour() const override { return colour; }
    void GetName(CxxTString& t) const override { t = name; }
    void GetUnits(CxxTString& t) const override { t = units; }
    bool HasItemOrder() const override { return order != nullptr; }
    CaaGraphOrder* GetItemOrder() const override { return order; }

    std::vector<double> values;
    bool shown = true;
    COLORREF colour = 0x020000FF;
    CxxTString name = u"Voltage";
    CxxTString units = u"V";
    CaaGraphOrder* order = nullptr;
};

// The identity order of `count` items, declared ascending or descending by the test.
class DirectedOrder : public CaaGraphItemOrder {
public:
    DirectedOrder(int count, int direction) : m_direction(direction) { m_count = count; }
    bool IsAscending() const override { return m_direction > 0; }
    bool IsDescending() const override { return m_direction < 0; }

private:
    int m_direction;
};
