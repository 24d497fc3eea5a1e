// The analysis cursor of a graph pane: the cursor data (tool mode, the series read, the
// current and the saved position), stored in documents, and the cross-hair drawn over the
// pane. On screen the cross-hair is drawn in exclusive-or mode, so drawing it again removes
// it; printers and metafiles get an ordinary solid line in the colour it shows on screen.
#pragma once

#include "framework/graph/CaaToolMode.h"
#include "platform/base/AfxTypes.h"

class CxxArchive;
class CxxDynamic;
class CaaGraphAxis;
class CaaGraphOrder;
class CaaGraphPane;
class CaaGraphPanesHit;
class CaaGraphScale;
class CaaGraph;
class CDC;

class CaaGraphPanesCurDataPosition {
public:
    CaaGraphPanesCurDataPosition() = default;
    CaaGraphPanesCurDataPosition(const CaaGraphPanesCurDataPosition&) = default;
    CaaGraphPanesCurDataPosition& operator=(const CaaGraphPanesCurDataPosition&) = default;
    virtual ~CaaGraphPanesCurDataPosition() = default;

    virtual void Serialize(CxxArchive& ar);
    virtual int GetArchiveVersion(CxxArchive& ar);
    static CxxDynamic& Creator();
    // The fields under the class header of `creator`.
    void SerializeAs(CxxArchive& ar, CxxDynamic& creator);

    int m_item = 0;
    int m_ref2 = 0;
    double m_x = 0;
    double m_pointer = 0;
    double m_read = 0;
    double m_pointer2 = 0;
    int m_item2 = 0;
    int m_ref3 = 0;
    double m_read2 = 0;
    CaaGraphScale* m_scale = nullptr;
    int m_refs[3] = {};
    bool m_fine = false;
    bool m_busy = false;
};

class CaaGraphPanesCurData {
public:
    CaaGraphPanesCurData();
    CaaGraphPanesCurData(const CaaGraphPanesCurData&) = delete;
    CaaGraphPanesCurData& operator=(const CaaGraphPanesCurData&) = delete;
    virtual ~CaaGraphPanesCurData() = default;

    virtual void Serialize(CxxArchive& ar);
    virtual int GetArchiveVersion(CxxArchive& ar);
    virtual void Hook(int, int, int) {}
    static CxxDynamic& Creator();

    void SetPane(CaaGraphPane* pane) { m_pane = pane; }
    CaaGraphPane* GetPane() const { return m_pane; }

    void SetMode(int mode, int item);
    void Deactivate();
    void Show();
    bool SetPosition(bool force, const CaaGraphPanesCurDataPosition* candidate);
    void SelectSeries(bool selected, CaaGraphScale* scale);
    void SaveState();
    void SaveAndDeactivate();
    void RestoreState();
    void ValidateSeries();
    int ClampPosition(int position, bool free) const;
    bool IsFreeMode() const { return m_mode == kToolFree; }

    CaaGraphScale* GetLeftScale() const;
    CaaGraphScale* GetRightScale() const;
    CaaGraphScale* GetBottomScale() const;
    CaaGraphScale* GetModeScale(int mode) const;
    CaaGraphOrder* GetOrder() const;
    bool ReadsSelectedSeries() const;
    // Whether two positions differ for the current mode, which decides a redraw.
    bool Differs(const CaaGraphPanesCurDataPosition& a, const CaaGraphPanesCurDataPosition& b) const;

    CaaGraphPane* m_pane = nullptr;
    bool m_seriesSelected = false;
    CaaGraphScale* m_selected = nullptr;
    int m_countSetting = 4;
    bool m_switchSetting = true;
    double m_factorSetting = 1.0;
    int m_stepCount = 4;
    int m_mode = kToolOff;
    bool m_extraSwitch = false;
    double m_extraValue = 0;
    CaaGraphPanesCurDataPosition m_position;
    bool m_active = false;
    bool m_shown = false;
    int m_savedMode = kToolOff;
    CaaGraphPanesCurDataPosition m_savedPosition;
    bool m_savedExtraSwitch = false;
    double m_savedExtraValue = 0;
    bool m_savedShown = false;

protected:
    void SerializeAs(CxxArchive& ar, CxxDynamic& creator, CxxDynamic& positionCreator);

private:
    // Clamping into a scale's visible range, except in the free mode.
    double ClampValue(double v, const CaaGraphScale* scale) const;
    double ReadValue(const CaaGraphPanesCurDataPosition& p, double pointer) const;
};

class CaaGraphPanesCursor {
public:
    CaaGraphPanesCursor() = default;
    CaaGraphPanesCursor(const CaaGraphPanesCursor&) = delete;
    CaaGraphPanesCursor& operator=(const CaaGraphPanesCursor&) = delete;
    virtual ~CaaGraphPanesCursor() = default;

    void Bind(CaaGraphPane* pane, CaaGraphPanesCurData* data) {
        m_pane = pane;
        m_data = data;
    }
    CaaGraphPanesCurData* GetData() const { return m_data; }
    bool IsShown() const { return m_shown; }

    bool Show(CDC* dc);
    bool Hide(CDC* dc);
    bool Move(CDC* dc, const CaaGraphPanesCurDataPosition& from, const CaaGraphPanesCurDataPosition& to);
    // During a pane's drawing (drawing context begun): the cross-hair of the current
    // position, whether or not it is shown, respectively only when it is.
    void Redraw();
    void RedrawIfShown();
    void PositionFromHit(CaaGraphPanesCurDataPosition& position, const CaaGraphPanesHit& hit) const;
    void SelectSeriesAt(POINT point);

    // The cross-hair of a position, drawn with the drawing context already begun.
    void DrawCross(const CaaGraphPanesCurDataPosition& position);

    CaaGraphPane* m_pane = nullptr;
    CaaGraphPanesCurData* m_data = nullptr;
    bool m_shown = false;

private:
    // Begins the drawing context, draws `draw` clipped to the pane, ends it.
    template <class F>
    bool WithXor(CDC* dc, F draw);
};

// The standard graph's cursor data and positions: the same state under their own names.
class CaaGraphCurDataPosition : public CaaGraphPanesCurDataPosition {
public:
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
};

class CaaGraphCurData : public CaaGraphPanesCurData {
public:
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    CaaGraph* m_graph = nullptr;
};

// The standard graph's cursor: only its bindings.
class CaaGraphCursor {
public:
    CaaGraphCursor() = default;
    CaaGraphCursor(const CaaGraphCursor&) = delete;
    CaaGraphCursor& operator=(const CaaGraphCursor&) = delete;
    virtual ~CaaGraphCursor() = default;

    CaaGraph* m_graph = nullptr;
    CaaGraphCurData* m_data = nullptr;
    bool m_shown = false;
};
