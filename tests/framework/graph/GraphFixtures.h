// Test doubles of the graph library: series scales over plain vectors and orders with a
// direction, standing in for the channels and item orders of the document.
#pragma once

#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

class VectorScale : public CaaGraphScale {
public:
    VectorScale() = default;
    explicit VectorScale(std::vector<double> v) : values(std::move(v)) {}

    bool IsAvailable() const override { return shown; }
    double GetValue(int i) const override {
        return i >= 0 && i < static_cast<int>(values.size()) ? values[i] : kMissingValue;
    }
    int GetValueCount() const override { return static_cast<int>(values.size()); }
    COLORREF GetColour() const override { return colour; }
    void GetName(CxxTString& t) const override { t = name; }
    void GetUnits(CxxTString& t) const override { t = units; }
    bool HasItemOrder() const override { return order != nullptr; }
    CaaGraphOrder* GetItemOrder() const override { return order; }
    // With keepsExtremes, the extremes of each whole block of values, as a store keeps them.
    bool GetBlockExtremes(int block, double& low, double& high) const override {
        const std::size_t first = static_cast<std::size_t>(block) * kBlockItems;
        if (!keepsExtremes || block < 0 || first + kBlockItems > values.size())
            return false;
        low = high = values[first];
        for (std::size_t i = first; i < first + kBlockItems; ++i) {
            const double v = values[i];
            if (IsMissing(v) || std::isnan(v))
                return false;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return true;
    }

    // Tick values as a scale of this range would have them, for tests that need given ones.
    void SetTicks(std::initializer_list<double> ticks) {
        m_figs.m_count = 0;
        for (double t : ticks)
            m_figs.m_ticks[m_figs.m_count++] = t;
    }

    std::vector<double> values;
    bool shown = true;
    COLORREF colour = 0x020000FF;
    CxxTString name = u"Voltage";
    CxxTString units = u"V";
    CaaGraphOrder* order = nullptr;
    bool keepsExtremes = false;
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

// --- drawing fixtures ----------------------------------------------------------------------------

#include "core/CxxFontSpec.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphCursor.h"
#include "framework/graph/CaaGraphPanes.h"
#include "framework/graph/CaaGraphParam.h"
#include "platform/gdi/CDC.h"

#include <algorithm>

// A memory DC over a white colour bitmap, with pixel access.
struct GraphSurface {
    CDC dc;
    CBitmap bitmap;
    int width, height;
    GraphSurface(int w, int h) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        Clear();
    }
    void Clear() { dc.PatBlt(0, 0, width, height, WHITENESS); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    bool Ink(int x, int y) const { return At(x, y) != RGB(255, 255, 255); }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        out.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(At(x, y));
        return out;
    }
    int Count(COLORREF c) const {
        auto p = Pixels();
        return static_cast<int>(std::count(p.begin(), p.end(), c));
    }
};

inline CxxFontSpec GraphTestFont() {
    CxxFontSpec spec;
    spec.FromText(u"80,0,0,0,0,400,0,0,0,0,7,32,2,0,Arial");
    return spec;
}

// A pane as a window embeds it: three axes, a cursor with its data and an item order.
class TestPane : public CaaGraphPane {
public:
    CaaGraphAxis left, right, bottom;
    CaaGraphPanesCursor cursor;
    CaaGraphPanesCurData curData;
    CaaGraphItemOrder order;

    void AttachTo(CaaGraphParam* params, CaaGraphScale* l, CaaGraphScale* b, CaaGraphScale* r = nullptr) {
        Attach(params, &cursor, &curData, &order, &left, &right, &bottom);
        left.SetScale(l);
        bottom.SetScale(b);
        right.SetScale(r);
    }
};

// A pane set of up to three panes, as the scope builds its own.
class TestPanes : public CaaGraphPanes {
public:
    TestPane pane[kMaxPanes];

    explicit TestPanes(int count, CaaGraphParam* params) {
        m_paneCount = count;
        for (int i = 0; i < count; ++i)
            m_panes[i] = &pane[i];
        SetParams(params);
        BindPanes();
    }
};
