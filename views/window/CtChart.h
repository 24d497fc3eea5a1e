// The Chart window's mouse tools. A dispatcher per orientation (CtChartV for the vertical
// chart, CtChartH for the horizontal one) turns each mouse message of the view into a
// chart position through the drawing's hit test and offers it to the tool holding the
// mouse, or in a fixed order to its axis tool (dragging an axis shifts or stretches its
// scale; a right click opens the channel menu) and its cursor tool (the document's cursor
// and analysis tools, zoom and zone drags, chart captions). The tools change nothing
// themselves: they call the cursor, the chart part and the scales, whose hints redraw.
#pragma once

#include "platform/base/WinDef.h"
#include "views/chart/CdwChart.h"

class CjeChannel;
class CjeCursor;
class CjeCursorPosition;
class CjeDoc;
class CtChart;
class CtChannelMenu;
class CvChart;
class CWnd;

// One classified point of a mouse message.
struct CtChartPos {
    POINT point{};
    UINT keyFlags = 0;
    CvChart* view = nullptr;
    CdwChartHit hit;
};

class CtChartBase {
public:
    explicit CtChartBase(CtChart* owner) : m_owner(owner) {}
    virtual ~CtChartBase() = default;

    virtual bool OnLButtonDown() { return false; }
    virtual bool OnLButtonDblClk() { return false; }
    virtual bool OnLButtonUp() { return false; }
    virtual bool OnRButtonDown() { return false; }
    virtual bool OnRButtonDblClk() { return false; }
    virtual bool OnRButtonUp() { return false; }
    virtual bool OnMouseMove() { return false; }
    virtual void OnIdle() {}

    void SetPointer(const CtChartPos* at);

protected:
    void Capture();
    void Release();
    bool HoldsCapture() const;
    CvChart* View() const;
    CjeCursor* Cursor() const;
    CjeDoc* Doc() const;
    const CtChartPos& Current() const;

    CtChart* m_owner;
    CtChartPos m_down;
    CtChartPos m_last;
};

class CtChartAxis : public CtChartBase {
public:
    using CtChartBase::CtChartBase;
    bool OnLButtonDown() override;
    bool OnLButtonUp() override;
    bool OnRButtonUp() override;
    bool OnMouseMove() override;
    // A command of the channel menu; true whenever the menu was the one open.
    bool OnMenuCommand(UINT id);

private:
    bool m_menuOpen = false;
};

class CtChartCursor : public CtChartBase {
public:
    using CtChartBase::CtChartBase;
    bool OnLButtonDown() override;
    bool OnLButtonDblClk() override;
    bool OnLButtonUp() override;
    bool OnRButtonDown() override;
    bool OnMouseMove() override;
    void OnIdle() override;

private:
    bool InChart(const CtChartPos& at) const;
    // The position as the cursor takes it; false when there is none.
    bool ToCursor(const CtChartPos& at, CjeCursorPosition& out) const;
    void Show(const CtChartPos& at);
    void Step(const CtChartPos& at);
    // Vertical chart: the caption being placed moves to the point; flags finish it.
    void PlaceCaption(const CtChartPos& at, bool final, bool force);

    POINT m_placed{-100000, -100000};
};

class CtChart {
public:
    CtChart(CvChart* view, bool vertical);
    virtual ~CtChart();

    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnRButtonDblClk(UINT flags, POINT point);
    void OnRButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnIdle();
    bool OnMenuCommand(UINT id);

    // The position of the current message, hit-tested on first need.
    const CtChartPos& GetPosition();
    CvChart* View() const { return m_view; }
    bool IsVertical() const { return m_vertical; }
    CdwChart& Drawing() const;
    CtChartBase* GetCapture() const { return m_captured; }
    void SetCapture(CtChartBase* tool) { m_captured = tool; }
    bool IsDragging() const { return m_drag; }
    void SetDragging(bool drag) { m_drag = drag; }
    CtChartAxis& AxisTool() { return m_axis; }
    CtChartCursor& CursorTool() { return m_cursor; }

    // The channel menu; tests install their own (null puts the system's back).
    CtChannelMenu& Menu() { return *m_menu; }
    void SetMenu(CtChannelMenu* menu);
    // The pointer last set (0 for the arrow), for tests.
    UINT GetPointerId() const { return m_pointerId; }
    void SetPointerId(UINT id) { m_pointerId = id; }

    // The screen point and key state of the mouse while idle; tests give their own.
    struct PointerState {
        POINT screen{};
        bool control = false;
        bool shift = false;
    };
    using PointerSource = bool (*)(PointerState& state);
    static PointerSource SetPointerSource(PointerSource source);
    static bool ReadPointer(PointerState& state);

private:
    void Begin(UINT flags, POINT point);
    void Finish(bool handled);

    CvChart* m_view;
    bool m_vertical;
    CtChartAxis m_axis;
    CtChartCursor m_cursor;
    CtChartPos m_position;
    CtChartBase* m_captured = nullptr;
    bool m_ready = false;
    bool m_drag = false;
    UINT m_pointerId = 0;
    CtChannelMenu* m_systemMenu;
    CtChannelMenu* m_menu;
};

// The dispatcher of the vertical chart.
class CtChartV : public CtChart {
public:
    explicit CtChartV(CvChart* view) : CtChart(view, true) {}
};

// The dispatcher of the horizontal chart.
class CtChartH : public CtChart {
public:
    explicit CtChartH(CvChart* view) : CtChart(view, false) {}
};
