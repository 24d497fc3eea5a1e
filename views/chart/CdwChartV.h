// The vertical chart: one bar per item rising from the value 0 (or from the bottom of the
// value range) over an item axis, a value axis on the left and, in the two-channel formats,
// one on the right, a zone band, grid lines and the document's chart captions.
#pragma once

#include "engine/analysis/CjeChartFormat.h"
#include "views/chart/CdwChart.h"

#include <array>

class CjeChartScale;
class CjeCursorPosition;

// One axis of the vertical chart: its rectangle (labels and title included), the pixels
// of the scale's shown minimum and maximum, its line and the pixels of the scale's ticks.
class CdwChartAxis {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 2;
    static constexpr int kItem = 3;
    static constexpr int kMaxTicks = 31;

    void Bind(CjeChartScale* scale, CjeChartParam* params, int side);
    // Widest tick label, title thickness and the whole column width of a value axis.
    int WidestLabel(CdwDC& dc) const;
    int TitleThickness(CdwDC& dc) const;
    int ColumnWidth(CdwDC& dc, int tick) const;
    void Layout(CdwDC& dc, const RECT& rect, int start, int end, int line, int tick);
    // Moves the item axis line (and its rectangle) by dy.
    void Shift(int dy);
    void DrawLine(CDC* dc) const;
    void DrawLabels(CdwDC& dc) const;
    // The value the axis tool stretches the scale about.
    double Origin() const;
    // 0 outside the rectangle, 9 in the title zone, 10 near the line; the value at the
    // point along the axis is always given.
    int HitTest(int x, int y, double& value) const;

    int ValueToPixel(double value) const;
    double PixelToValue(int pixel) const;
    double ShownMin() const;
    double ShownMax() const;

    CjeChartScale* GetScale() const { return m_scale; }
    int GetSide() const { return m_side; }
    const RECT& GetRect() const { return m_rect; }
    int GetStart() const { return m_start; }
    int GetEnd() const { return m_end; }
    int GetLine() const { return m_line; }
    int GetLength() const { return m_length; }
    int GetNearZone() const { return m_nearZone; }
    bool IsLabelled(int i) const;
    int TickCount() const;
    int TickPixel(int i) const { return m_tickPixels[static_cast<std::size_t>(i)]; }

private:
    CxxTString FactorText() const;
    int LabelStyle(CdwDC& dc) const;

    CjeChartScale* m_scale = nullptr;
    CjeChartParam* m_params = nullptr;
    int m_side = kLeft;
    RECT m_rect{};
    int m_start = 0;
    int m_end = 0;
    int m_line = 0;
    int m_length = 1;
    int m_absLength = 1;
    int m_tick = 1;
    int m_nearZone = 0;
    std::array<int, kMaxTicks> m_tickPixels{};
};

class CdwChartV : public CdwChart {
public:
    CdwChartV();
    ~CdwChartV() override;

    bool Layout(CDC* dc, const RECT& rect) override;
    void HitTest(POINT point, CdwChartHit& hit) override;
    bool Draw(CDC* dc, const RECT& client, const RECT& update) override;
    bool DrawItems(CDC* dc, int firstKey, int lastKey) override;
    RECT GetItemRect(int item) override;
    RECT GetPositionRect(int position) override;
    void BindAxes() override;
    void ReleaseGdi() override { m_dc.ReleaseObjects(); }

    // Lays the chart out in a rectangle and draws all of it (printing, pictures).
    bool DrawWhole(CDC* dc, const RECT& rect);
    // A hit turned into a position for the cursor; false when there is none.
    bool PositionFromPoint(CjeCursorPosition& at, const CdwChartHit& hit, POINT point, UINT keys) const;
    void ShowMarker() { m_placing = true; }
    void HideMarker() { m_placing = false; }
    void MoveMarker() { m_placing = true; }
    bool IsPlacing() const { return m_placing; }
    // What the caption being placed covers at a cursor position: its box and the box around
    // its pointer; false unless the cursor places a chart caption.
    bool CaptionRectsAt(RECT& box, RECT& anchorBox, const CjeCursorPosition& at) const;
    // The first caption whose box holds the point, else the one whose centre lies within 3
    // pixels of it.
    CjeCaption* CaptionAt(POINT point) const;
    // The caption's box and anchor in pixels.
    bool CaptionBox(const CjeCaption& caption, RECT& box, POINT& anchor) const;
    // A caption's box made smaller for its text: 2 pixels a side from 8 pixels up, 1 from 5.
    static RECT CaptionTextRect(const RECT& box);

    CdwChartDC& Context() { return m_dc; }
    const CdwChartAxis& LeftAxis() const { return m_left; }
    const CdwChartAxis& RightAxis() const { return m_right; }
    const CdwChartAxis& ItemAxis() const { return m_item; }
    CdwChartAxis& LeftAxis() { return m_left; }
    CdwChartAxis& RightAxis() { return m_right; }
    CdwChartAxis& ItemAxis() { return m_item; }
    const RECT& PlotRect() const { return m_plot; }
    const RECT& TopStrip() const { return m_top; }
    const RECT& LeftColumn() const { return m_leftColumn; }
    const RECT& RightColumn() const { return m_rightColumn; }
    const RECT& BottomBand() const { return m_bottom; }
    int BarWidth() const;
    // The pixel every bar rises from: the left axis's pixel of the value 0.
    int BaseLine() const;
    bool ShowsRight() const;
    ChartFormat Format() const;

private:
    bool LayoutWith(CDC* dc, const RECT& rect, bool force);
    void DrawZone(const RECT& update);
    void DrawGrid(const RECT& update);
    void DrawBars(const RECT& update, int firstKey, int lastKey);
    void DrawCaptions();
    void DrawCaption(CjeCaption& caption, const RECT& box, POINT anchor);
    bool IsCaptionDrawn(const CjeCaption& caption) const;

    CdwChartDC m_dc;
    CdwChartAxis m_left;
    CdwChartAxis m_right;
    CdwChartAxis m_item;
    int m_tick = 2;
    bool m_placing = false;
    RECT m_top{};
    RECT m_plot{};
    RECT m_leftColumn{};
    RECT m_bottom{};
    RECT m_rightColumn{};
};
