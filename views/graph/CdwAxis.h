// One axis of a graph pane: places itself in its band beside the plot area, turns values of
// its channel into pixels and back, draws its line, ticks, numbers, factor text and title,
// draws grid lines across the plot area and tells the mouse tools which zone of it a point
// lies in. The arithmetic is in static functions of plain values, checked without a device.
#pragma once

#include "views/graph/CdwGraphSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

class CdwGraphDC;

// Pixels computed from values stay within what the device coordinates can hold.
inline constexpr int kdwPixelLimit = 32512;
// The pixel of a value that has none; every drawing routine skips it.
inline constexpr int kdwNoPixel = static_cast<int>(0x80000000u);

// A value range mapped onto the pixels of an axis, worked out once for many values.
struct CdwPixelMap {
    CdwPixelMap(double min, double max, int start, int length);
    int operator()(double value) const;
    // The pixel of a value known to be a graph value, for tight loops.
    inline int MapValid(double value) const;

    double min, scale;
    int start;
    bool flat;
};

class CdwAxis {
public:
    enum Kind { kLeft = 0, kRight = 2, kBottom = 3 };
    enum Zone { kZoneNone = 0, kZoneTitle = 9, kZoneNumbers = 10 };

    CdwAxis() = default;
    virtual ~CdwAxis() = default;
    CdwAxis(const CdwAxis&) = delete;
    CdwAxis& operator=(const CdwAxis&) = delete;

    // --- arithmetic of plain values ----------------------------------------------------------
    // A double pixel held to the device limits and truncated; NaN gives the no-pixel mark.
    static inline int ClampPixel(double pixel);
    // The pixel of `value` in [min, max] mapped onto start ... start + length: missing or
    // failed values give the no-pixel mark, values far outside are held to the values at
    // the device limits first, and a range of zero width puts everything at the start.
    static int MapToPixel(double value, double min, double max, int start, int length);
    static int TickPixel(double tick, double min, double max, double factor, int start, int length);
    static int LengthOf(int start, int end) { return end == start ? 1 : end - start; }

    // --- binding -----------------------------------------------------------------------------
    void SetChannel(CdwChannel* channel) { m_channel = channel; }
    CdwChannel* GetChannel() const { return m_channel; }
    void SetOwner(const CdwGraphParam* owner) { m_owner = owner; }
    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    bool IsVertical() const { return m_kind != kBottom; }
    void SetLabelStyle(int style) { m_labelStyle = style; }

    // --- geometry ----------------------------------------------------------------------------
    // Stores the geometry and places the ticks; the label band is measured with the DC
    // (begun) when one is given, else left as it was.
    void Layout(CdwGraphDC* dc, const RECT& band, int start, int end, int position, int tickLength);
    int ValueToPixel(double value, double min, double max) const;
    int ValueToPixelIn(double value, double min, double max) const;
    CdwPixelMap PixelMap(double min, double max) const { return CdwPixelMap(min, max, m_start, m_length); }
    double ValueAtPixel(int x, int y) const;
    int HitTest(int x, int y, double& value) const;
    int ZeroPosition() const;
    void MoveToZeroOf(const CdwAxis& other);
    double GetStretchOrigin(CdwChannel* leftChannel) const;
    bool IsBeyondOrigin(double value, CdwChannel* leftChannel) const;

    // --- measures (DC begun) -----------------------------------------------------------------
    int GetMaxLabelWidth(CdwGraphDC* dc) const;
    int GetMaxLabelHeight(CdwGraphDC* dc) const;
    int GetBandWidth(CdwGraphDC* dc, int tickLength) const;
    int GetBandHeight(CdwGraphDC* dc, int tickLength) const;
    int GetVerticalBand(CdwGraphDC* dc, int tickLength) const;
    int GetHorizontalBand(CdwGraphDC* dc, int tickLength) const;

    // --- drawing (DC begun, pen chosen by the caller) ----------------------------------------
    void DrawLine(CdwGraphDC* dc) const;
    // A vertical axis given the x axis it meets leaves out a number that would run into one
    // of the x axis's numbers, where two numbers would read as one ("10" and "40" as "1040");
    // the pane gives it to the right axis, whose numbers meet the x axis's end.
    void DrawLabels(CdwGraphDC* dc, const CdwAxis* xAxis = nullptr) const;
    // The boxes the shown tick numbers take, in drawing order; none while numbers are hidden.
    std::vector<RECT> NumberBoxes(CdwGraphDC* dc) const;
    void DrawMinorGrid(CdwGraphDC* dc, const RECT& plot, int skip1, int skip2) const;
    void DrawMajorGrid(CdwGraphDC* dc, const RECT& plot, int skip1, int skip2) const;

    const RECT& GetBand() const { return m_band; }
    int GetStart() const { return m_start; }
    int GetEnd() const { return m_end; }
    int GetPosition() const { return m_position; }
    int GetLength() const { return m_length; }
    int GetAbsLength() const { return m_absLength; }
    int GetTickLength() const { return m_tickLength; }
    int GetLabelBand() const { return m_labelBand; }
    void SetLabelBand(int band) { m_labelBand = band; }
    int GetTickPixel(int i) const { return m_tickPixels[i]; }
    bool IsMajorTick(int i) const;

private:
    const CdwScale* Scale() const;
    void PlaceTicks();
    void DrawGrid(CdwGraphDC* dc, const RECT& plot, int skip1, int skip2, bool major) const;
    void DrawVerticalLabels(CdwGraphDC* dc, bool right, const CdwAxis* xAxis) const;
    bool ShowsNumbers() const;
    RECT NumberBox(CdwGraphDC* dc, int tick, const CxxTString& text) const;
    int TitleStyle(CdwGraphDC* dc, bool vertical) const;
    CxxTString FactorText() const;

    CdwChannel* m_channel = nullptr;
    const CdwGraphParam* m_owner = nullptr;
    int m_kind = kLeft;
    int m_labelStyle = 0;
    RECT m_band{};
    int m_start = 0;
    int m_end = 0;
    int m_position = 0;
    int m_length = 1;
    int m_absLength = 1;
    int m_tickLength = 0;
    int m_labelBand = 0;
    int m_tickPixels[CdwScale::kMaxTicks] = {};
};

// Inline: the traces map every item of a long recording through it.
inline int CdwAxis::ClampPixel(double pixel) {
    if (std::isnan(pixel))
        return kdwNoPixel;
    return static_cast<int>(
        std::clamp(pixel, -static_cast<double>(kdwPixelLimit), static_cast<double>(kdwPixelLimit)));
}

inline int CdwPixelMap::MapValid(double value) const {
    if (flat)
        return start;
    // Held at the device limits, a value far off keeps the direction of a line towards it.
    return CdwAxis::ClampPixel((value - min) * scale + start);
}
