// Mouse handling over a pane set: a dispatcher that offers each mouse message to the tool
// holding the capture, else to tool A and then tool B, and sets the pointer shape from a
// hit test when none takes it; the tool base that hit-tests once per message and keeps a
// record of each message kind; the axis tool that scrolls and stretches scales by dragging
// an axis; and the base of cursor tools.
#pragma once

#include "platform/base/AfxTypes.h"

class CWnd;
class CaaGraphAxis;
class CaaGraphPane;
class CaaGraphPanes;
class CaaGraphPanesTool;

// Where a mouse point lies in a pane set.
class CaaGraphPanesHit {
public:
    enum Type {
        kNothing = 0,
        kOuter = 1,
        kPlot = 3,
        kRightArea = 4,
        kBottomArea = 5,
        kLeftAxis = 6,
        kRightAxis = 7,
        kBottomAxis = 8,
    };

    CaaGraphPanesHit() { Reset(); }
    CaaGraphPanesHit(const CaaGraphPanesHit&) = default;
    CaaGraphPanesHit& operator=(const CaaGraphPanesHit&) = default;
    virtual ~CaaGraphPanesHit() = default;

    // Before each hit test; the pane is left as it was.
    void Reset();
    void CopyFrom(const CaaGraphPanesHit& other);

    POINT m_point{};
    int m_keys = 0;
    CWnd* m_wnd = nullptr;
    int m_type = kNothing;
    int m_zone = 0;
    double m_value;
    double m_leftValue;
    double m_rightValue;
    double m_bottomValue;
    CaaGraphPanes* m_panes = nullptr;
    CaaGraphPane* m_pane = nullptr;
    CaaGraphAxis* m_axis = nullptr;
};

// True when the hit's window holds the mouse capture.
bool HasMouseCapture(const CaaGraphPanesHit& hit);

class CaaGraphPanesToolBase {
public:
    enum Record { kLDown, kLUp, kLDbl, kRDown, kRUp, kRDbl, kMove, kPrevMove, kRecords };

    CaaGraphPanesToolBase() = default;
    CaaGraphPanesToolBase(const CaaGraphPanesToolBase&) = delete;
    CaaGraphPanesToolBase& operator=(const CaaGraphPanesToolBase&) = delete;
    virtual ~CaaGraphPanesToolBase() = default;

    void SetDispatcher(CaaGraphPanesTool* tool) { m_tool = tool; }
    CaaGraphPanesTool* GetDispatcher() const { return m_tool; }

    virtual CaaGraphPanesHit& GetLDown() { return m_hits[kLDown]; }
    virtual CaaGraphPanesHit& GetLUp() { return m_hits[kLUp]; }
    virtual CaaGraphPanesHit& GetLDbl() { return m_hits[kLDbl]; }
    virtual CaaGraphPanesHit& GetRDown() { return m_hits[kRDown]; }
    virtual CaaGraphPanesHit& GetRUp() { return m_hits[kRUp]; }
    virtual CaaGraphPanesHit& GetRDbl() { return m_hits[kRDbl]; }
    virtual CaaGraphPanesHit& GetPrevMove() { return m_hits[kPrevMove]; }
    virtual CaaGraphPanesHit& GetMove() { return m_hits[kMove]; }
    virtual void RefreshPointer(const CaaGraphPanesHit* hit);

    virtual bool OnLButtonDown() { return false; }
    virtual bool OnLButtonDblClk() { return false; }
    virtual bool OnLButtonUp() { return false; }
    virtual bool OnRButtonDown() { return false; }
    virtual bool OnRButtonDblClk() { return false; }
    virtual bool OnRButtonUp() { return false; }
    virtual bool OnMouseMove() { return false; }
    virtual bool OnCancel() { return false; }

    virtual bool LButtonDown(CWnd* wnd, UINT keys, POINT point);
    virtual bool LButtonDownWithHit(const CaaGraphPanesHit& hit);
    virtual bool LButtonDblClk(CWnd* wnd, UINT keys, POINT point);
    virtual bool LButtonUp(CWnd* wnd, UINT keys, POINT point);
    virtual bool RButtonDown(CWnd* wnd, UINT keys, POINT point);
    virtual bool RButtonDblClk(CWnd* wnd, UINT keys, POINT point);
    virtual bool RButtonUp(CWnd* wnd, UINT keys, POINT point);
    virtual bool MouseMove(CWnd* wnd, UINT keys, POINT point);

    CaaGraphPanesHit& HitTest(CWnd* wnd, UINT keys, POINT point);
    CaaGraphPanesHit& GetCurrentHit();

protected:
    CaaGraphPanesHit m_hits[kRecords];
    CaaGraphPanesTool* m_tool = nullptr;

private:
    bool Take(Record record, CWnd* wnd, UINT keys, POINT point, bool (CaaGraphPanesToolBase::*handler)());
};

class CaaGraphPanesToolAxis : public CaaGraphPanesToolBase {
public:
    bool OnLButtonDown() override;
    bool OnLButtonDblClk() override { return AbsorbOnZone(); }
    bool OnLButtonUp() override;
    bool OnRButtonDown() override { return AbsorbOnZone(); }
    bool OnRButtonDblClk() override { return AbsorbOnZone(); }
    bool OnMouseMove() override;

private:
    bool AbsorbOnZone();
    void EndCapture(const CaaGraphPanesHit& hit);
};

class CaaGraphPanesToolCursor : public CaaGraphPanesToolBase {
public:
    // Moves the window's cursor to a hit; the window's own cursor tool does it.
    virtual void MoveCursorTo(const CaaGraphPanesHit&, bool) {}
    virtual void Hook1(int) {}
    virtual void Hook2(int) {}
    virtual void Hook3(int) {}
    virtual void Hook4(int) {}
    virtual void Hook5(int, int, int) {}
    virtual void Hook6(int, int, int, int) {}
    virtual void Hook7(int) {}
    virtual void Hook8(int) {}
    virtual void Hook9(int) {}

protected:
    CaaGraphPanesHit m_cursorHit;
};

class CaaGraphPanesTool {
public:
    // Pointer shapes, in the order SetPointerShapes takes them.
    enum Pointer {
        kPointerArrow = -1,
        kPointerBusy = 0,
        kPointerValueCaption,
        kPointerValueToMax,
        kPointerValueToMin,
        kPointerBottomCaption,
        kPointerBottomToMax,
        kPointerBottomToMin,
        kPointerCount
    };

    CaaGraphPanesTool() = default;
    CaaGraphPanesTool(const CaaGraphPanesTool&) = delete;
    CaaGraphPanesTool& operator=(const CaaGraphPanesTool&) = delete;
    virtual ~CaaGraphPanesTool() = default;

    virtual void OnLButtonDown(CWnd* wnd, UINT keys, POINT point);
    virtual void OnLButtonDblClk(CWnd* wnd, UINT keys, POINT point);
    virtual void OnLButtonUp(CWnd* wnd, UINT keys, POINT point);
    virtual void OnRButtonDown(CWnd* wnd, UINT keys, POINT point);
    virtual void OnRButtonDblClk(CWnd* wnd, UINT keys, POINT point);
    virtual void OnRButtonUp(CWnd* wnd, UINT keys, POINT point);
    virtual void OnMouseMove(CWnd* wnd, UINT keys, POINT point);
    virtual void Cancel();
    virtual void OnDragEnd();
    virtual void OnScaleChanged();

    bool OnPopupCommand(UINT id, CWnd* wnd);
    CaaGraphPanesHit& GetHit(CWnd* wnd, UINT keys, POINT point);
    CaaGraphPanesHit& GetCurrentHit() { return m_hit; }

    // The pointer shape a hit asks for, as a Pointer value.
    static int PointerFor(const CaaGraphPanesHit& hit, bool busy);
    // Sets the window's pointer to the shape; remembered for whoever asks.
    void ApplyPointer(int pointer);
    int GetLastPointer() const { return m_lastPointer; }
    // The resource ids of the shapes, set once at start.
    static void SetPointerShapes(const UINT ids[kPointerCount]);

    CaaGraphPanes* m_panes = nullptr;
    CaaGraphPanesToolBase* m_toolA = nullptr;
    CaaGraphPanesToolBase* m_toolB = nullptr;
    CaaGraphPanesToolBase* m_capturing = nullptr;
    CaaGraphPanesHit m_hit;
    bool m_hitValid = false;
    bool m_busy = false;

private:
    template <class A, class B>
    void Dispatch(CWnd* wnd, UINT keys, POINT point, A capturing, B other, bool toA, bool toB);
    void Refresh();

    int m_lastPointer = kPointerArrow;
    static UINT s_pointerIds[kPointerCount];
};
