// The Chart window's drawings: one channel of the document item by item, as vertical bars
// over an item axis (CdwChartV) or as a scrolling list of rows with the value's text and a
// horizontal bar (CdwChartH). This base holds what both share: the document's chart part,
// cursor and item order they are bound to, the chart context with its font, pens and
// colours, the conversions between values and pixels, and the record a hit test fills.
// The drawings own no document data; they read it at every layout and drawing.
#pragma once

#include "core/CxxFontSpec.h"
#include "core/CxxSentinel.h"
#include "platform/gdi/CDC.h"
#include "views/common/CdwDC.h"

#include <cstdint>

class CdwChart;
class CdwChartAxis;
class CjeCaption;
class CjeChannel;
class CjeChart;
class CjeChartParam;
class CjeCursor;
class CjeItemData;
class CjeOrder;

// No coordinate leaves this range, so that every device takes it.
inline constexpr int kChartPixelLimit = 32512;

// A double made a pixel coordinate: clamped into the safe range first, NaN to 0.
int ChartPixel(double x);
// value -> pixel, linear between the range's ends and the start pixel plus length. A range
// without width maps every value to the start pixel instead of dividing by zero.
int ChartValueToPixel(double value, double minimum, double maximum, int start, int length);
// pixel -> value; a zero length gives the minimum.
double ChartPixelToValue(int pixel, double minimum, double maximum, int start, int length);
// Neither mark nor NaN nor infinity: a value that can be drawn.
inline bool IsChartValue(double v) {
    return !IsMissingOrNonFinite(v);
}

// What lies under a point of a chart; -1 and the missing value until set.
struct CdwChartHit {
    // 0 elsewhere, 1 top strip, 3 left column, 4 right column, 5 bottom band, 6 on the left
    // axis, 7 on the right axis, 8 on the item axis (the horizontal chart leaves 0).
    int region = 0;
    // 0 none, 9 in the axis's title zone, 10 in its numbers near the line.
    int axisAnswer = 0;
    double value = kMissingValue;
    double leftValue = kMissingValue;
    double rightValue = kMissingValue;
    double itemValue = kMissingValue;
    int itemPosition = -1;
    int itemIndex = -1;
    CdwChart* chart = nullptr;
    CdwChartAxis* axis = nullptr;
    CjeCaption* caption = nullptr;
};

// The chart's context: the graph's font, pens and colours and its Begin / End steps, with
// the colours only the chart uses.
class CdwChartDC : public CdwGraphDC {
public:
    // Prepare: the font and pens made for the device when they do not exist yet.
    void Prepare(CDC* dc, const CxxFontSpec& fontSpec) { CreateObjects(dc, fontSpec); }
    void ReleaseObjects() { DeleteObjects(); }

    COLORREF tableSelectedColour = 0x02808080;
    COLORREF cursorSelectedColour = 0x0200FFFF;
    COLORREF negativeColour = 0x02E0E0E0;
};

class CdwChart {
public:
    static constexpr COLORREF kBackground = 0x02FFFFFF;

    CdwChart() = default;
    CdwChart(const CdwChart&) = delete;
    CdwChart& operator=(const CdwChart&) = delete;
    virtual ~CdwChart();

    // Lays the chart out in a rectangle; false when it cannot be (no chart part or cursor).
    virtual bool Layout(CDC* dc, const RECT& rect);
    virtual void HitTest(POINT point, CdwChartHit& hit);
    // Draws what meets the update rectangle; false when no layout is possible.
    virtual bool Draw(CDC* dc, const RECT& client, const RECT& update);
    // The bars or rows of the items whose indices lie between the two.
    virtual bool DrawItems(CDC* dc, int firstKey, int lastKey);
    virtual RECT GetItemRect(int item);
    virtual RECT GetPositionRect(int position);
    virtual void BindAxes() {}
    // Fonts and pens are made again for the next device.
    virtual void ReleaseGdi() {}

    // Stores the sources; the axes are bound again only when one of them changed.
    void Bind(CjeChart* chart, CjeCursor* cursor, CjeItemData* order);

    // --- what the view and the tools read ---
    bool IsLaidOut() const { return m_laidOut; }
    void ClearLayout() { m_laidOut = false; }
    const RECT& GetRect() const { return m_rect; }
    CjeChart* GetChart() const { return m_chart; }
    CjeCursor* GetCursor() const { return m_cursor; }
    CjeItemData* GetOrder() const { return m_order; }
    CjeChartParam* GetParams() const;
    // The channel drawn: the first value scale's.
    CjeChannel* GetChannel() const;
    // The item order's length and its entries, -1 outside.
    int GetItemCount() const;
    int ItemAt(int position) const;
    int PositionOf(int item) const;
    bool IsTableSelected(int item) const;

    COLORREF background = kBackground;

protected:
    // The cursor's selected span in its axis channel's order, read once per drawing pass.
    struct CursorSpan {
        CjeOrder* order = nullptr;
        int low = 0;
        int high = -1;
        bool Contains(int item) const;
    };
    CursorSpan ReadCursorSpan() const;
    // A bar's fill. A picture gets a brush fill: readers of pictures take a filled rectangle
    // where some of them drop the opaque text box that a solid fill records.
    static void FillBar(CDC* dc, const RECT& r, COLORREF colour);
    // Bar colour of an item: cursor, then Table selection, then the given colour.
    COLORREF ItemColour(const CdwChartDC& dc, const CursorSpan& span, int item, COLORREF own) const;

    CjeChart* m_chart = nullptr;
    CjeCursor* m_cursor = nullptr;
    CjeItemData* m_order = nullptr;
    bool m_laidOut = false;
    RECT m_rect{};
};
