// A Chart window over a real engine document with the real chart part: the Table tests'
// program document double, a main window, and the view in it over the time channel and two
// typed-entry columns, the first of them charted.
#pragma once

#include "engine/analysis/CjeChart.h"
#include "tests/views/window/ColumnViewFixture.h"
#include "views/window/CtChart.h"
#include "views/window/CvChart.h"

class ChartViewFixture : public ColumnViewFixture<CvChart> {
protected:
    explicit ChartViewFixture(int items = 10) : ColumnViewFixture(items, u"chart view tests") {
        for (int i = 0; i < items; ++i) {
            a->SetValue(i, 1.0 + i);
            b->SetValue(i, 50.0 - i);
        }
        a->m_colour = 0x020000FF;
        b->m_colour = 0x02008000;
        Chart().SetFirstChannel(a);
        Open();
    }
    ~ChartViewFixture() override { CtChart::SetPointerSource(nullptr); }

    CjeChart& Chart() { return static_cast<CjeChart&>(engine().GetChart()); }
    CjeChartParam& Params() { return Chart().GetParams(); }
    CjeItemData& Rows() {
        return dynamic_cast<CjeItemDataOwner*>(engine().GetSys()->GetItemChannel())->GetItemData();
    }

    // Every layout and drawing from scratch, then the paint.
    void Reset() {
        view->ResetAll();
        Repaint();
    }
    std::unique_ptr<Surface> Shown() {
        Reset();
        return Screen();
    }
    void DoubleClick(POINT p) { view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void RightClick(POINT p) {
        view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void SetVertical(bool vertical) {
        Params().vertical = vertical;
        view->ResetAll();
        Repaint();
    }
    // The centre of a position's bar or row, in client coordinates.
    POINT CentreOf(int position) {
        view->EnsureLayout();
        const RECT r = view->Chart().GetPositionRect(position);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};
