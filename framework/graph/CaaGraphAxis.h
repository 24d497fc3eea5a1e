// One axis of a graph pane: turns its scale into pixels, draws line, ticks, figures and
// captions, draws the grid lines of the plot area and tells the mouse tools which zone of
// it a point is in. The arithmetic is in static functions of plain values so that it can
// be checked without a device.
#pragma once

#include "platform/base/WinDef.h"

class CaaGraphDC;
class CaaGraphParam;
class CaaGraphScale;
class CaaGraphScaleMinMax;

// Device coordinates stay inside the 16-bit range of the graphics interface.
inline constexpr int kGraphPixelLimit = 32512;
// The pixel of a missing value: callers skip it.
inline constexpr int kGraphNoPixel = static_cast<int>(0x80000000u);

// The mapping of one range onto an axis's pixels, worked out once for plotting many values;
// it gives the same pixels as CaaGraphAxis::MapToPixel.
struct CaaGraphPixelMap {
    CaaGraphPixelMap(double min, double max, int pixelStart, int signedLength);
    int operator()(double value) const;
    // The same for a value that is neither missing nor undefined; over those the map never
    // decreases, or never increases, as the value grows.
    int MapPlotted(double value) const;

    double min, width, lo, hi;
    int start, length;
};

class CaaGraphAxis {
public:
    enum Orientation { kLeft = 0, kHorizontal = 1, kRight = 2, kBottom = 3 };
    enum Zone { kZoneNone = 0, kZoneCaption = 9, kZoneFigures = 10 };
    static constexpr int kMaxTicks = 31;

    CaaGraphAxis() = default;
    virtual ~CaaGraphAxis() = default;
    CaaGraphAxis(const CaaGraphAxis&) = delete;
    CaaGraphAxis& operator=(const CaaGraphAxis&) = delete;

    // --- pure arithmetic -----------------------------------------------------------------
    // floor(x + 0.5) of a pixel, with the coordinate held to the device limits before the
    // conversion so that no value, however far off or undefined, overflows.
    static int RoundPixel(double pixel);
    // The pixel of a value within [min, max] along an axis from pixelStart over signedLength;
    // a zero-width range puts every value at the start.
    static int MapToPixel(double value, double min, double max, int pixelStart, int signedLength);
    static double MapToValue(int pixel, double min, double max, int pixelStart, int signedLength);
    // Tick i of a scale in factor units, as Layout places it.
    static int TickPixel(double tick, double min, double max, double factor, int pixelStart,
                         int signedLength);
    // Zone of a point at `distance` from the axis line inside the axis's area.
    static int ZoneAt(int distance, int tickLength, int extent);
    static int SignedLengthOf(int pixelStart, int pixelEnd) {
        return pixelEnd == pixelStart ? 1 : pixelEnd - pixelStart;
    }

    // --- binding -------------------------------------------------------------------------
    void SetScale(CaaGraphScale* scale) { m_scale = scale; }
    CaaGraphScale* GetScale() const { return m_scale; }
    void SetParams(CaaGraphParam* params) { m_params = params; }
    void SetOrientation(int orientation) { m_orientation = orientation; }
    int GetOrientation() const { return m_orientation; }
    bool IsVertical() const { return m_orientation == kLeft || m_orientation == kRight; }

    // Stores the geometry and places the ticks; the extent comes from the figure zone of the
    // drawing context when one is given.
    void Layout(CaaGraphDC* dc, const RECT& area, int pixelStart, int pixelEnd, int linePosition,
                int tickLength);
    // The same without a device: the figure zone is given.
    void LayoutWithExtent(const RECT& area, int pixelStart, int pixelEnd, int linePosition, int tickLength,
                          int extent);

    int ValueToPixel(double value, const CaaGraphScaleMinMax& range) const;
    CaaGraphPixelMap PixelMapOf(const CaaGraphScaleMinMax& range) const;
    double PixelToValue(int x, int y) const;
    int HitTest(int x, int y, double& value) const;
    int ZeroPixel() const;
    void MoveToCross(const CaaGraphAxis& other);
    double CrossValue(const CaaGraphAxis& other) const;
    bool IsTowardMaximum(double value, const CaaGraphAxis& other) const;

    // --- sizes for the pane layout (drawing context begun) --------------------------------
    int GetFigureZone(CaaGraphDC* dc, int tickLength) const;
    int GetMaxFigureWidth(CaaGraphDC* dc) const;
    int GetCaptionThickness(CaaGraphDC* dc) const;
    int GetTotalHeight(CaaGraphDC* dc, int tickLength) const;
    int GetTotalWidth(CaaGraphDC* dc, int tickLength) const;

    // --- drawing (drawing context begun, pen selected by the caller) ----------------------
    void DrawGridMinor(CaaGraphDC* dc, const RECT& box, int skip1, int skip2) const;
    void DrawGridMajor(CaaGraphDC* dc, const RECT& box, int skip1, int skip2) const;
    void DrawLine(CaaGraphDC* dc) const;
    void DrawLabels(CaaGraphDC* dc) const;

    CaaGraphParam* GetParams() const { return m_params; }
    const RECT& GetArea() const { return m_area; }
    int GetPixelStart() const { return m_pixelStart; }
    int GetPixelEnd() const { return m_pixelEnd; }
    int GetLinePosition() const { return m_linePosition; }
    int GetSignedLength() const { return m_signedLength; }
    int GetLength() const { return m_length; }
    int GetTickLength() const { return m_tickLength; }
    int GetExtent() const { return m_extent; }
    int GetTickPosition(int i) const { return m_ticks[i]; }

private:
    void PlaceTicks();
    void DrawGrid(CaaGraphDC* dc, const RECT& box, int skip1, int skip2, bool labelled) const;
    void DrawValueAxisLabels(CaaGraphDC* dc, bool right) const;
    // The caption style, with brackets given up where the label cannot be rotated.
    int VerticalCaptionStyle(CaaGraphDC* dc) const;

    CaaGraphScale* m_scale = nullptr;
    CaaGraphParam* m_params = nullptr;
    int m_orientation = kLeft;
    RECT m_area{};
    int m_pixelStart = 0;
    int m_pixelEnd = 0;
    int m_linePosition = 0;
    int m_signedLength = 1;
    int m_length = 1;
    int m_tickLength = 1;
    int m_extent = 0;
    int m_ticks[kMaxTicks] = {};
};
