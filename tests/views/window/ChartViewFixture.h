// A Chart window over a real engine document with the real chart part: the Table tests'
// program document double, a main window, and the view in it over the time channel and two
// typed-entry columns, the first of them charted.
#pragma once

#include "engine/analysis/CjeChart.h"
#include "tests/views/window/TableViewFixture.h"
#include "views/window/CtChart.h"
#include "views/window/CvChart.h"

#include <memory>

class ChartViewFixture : public testing::Test {
protected:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;

    explicit ChartViewFixture(int items = 10) {
        RegisterEngineDocumentClasses();
        CjeRegisterSOBKind(
            10, [] { return new CjeChannelVariable; }, &m_previousVariable);
        doc = std::make_unique<TableTestDoc>();
        EXPECT_TRUE(engine().InitNewDocument());
        SetItems(items);
        a = AddColumn(u"A", u"V");
        b = AddColumn(u"B", u"V");
        for (int i = 0; i < items; ++i) {
            a->SetValue(i, 1.0 + i);
            b->SetValue(i, 50.0 - i);
        }
        a->m_colour = 0x020000FF;
        b->m_colour = 0x02008000;
        Chart().SetFirstChannel(a);
        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 60));
        app.m_pMainWnd = &main;
        view = std::make_unique<CvChart>();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &main,
                     AFX_IDW_PANE_FIRST);
        doc->AddView(view.get());
        view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
        Repaint();
        Forget();
    }
    ~ChartViewFixture() override {
        CtChart::SetPointerSource(nullptr);
        app.m_pMainWnd = nullptr;
        if (view->m_hWnd)
            view->DestroyWindow();
        view.reset();
        main.DestroyWindow();
        doc.reset();
        CjeRegisterSOBKind(10, m_previousVariable);
    }

    CjeDoc& engine() { return doc->engine; }
    CjeChart& Chart() { return static_cast<CjeChart&>(engine().GetChart()); }
    CjeChartParam& Params() { return Chart().GetParams(); }
    CjeCursor& Cursor() { return static_cast<CjeCursor&>(engine().GetCursor()); }
    CjeChannel* Time() { return engine().GetSys()->GetTimeChannel(); }
    CjeItemData& Rows() {
        return dynamic_cast<CjeItemDataOwner*>(engine().GetSys()->GetItemChannel())->GetItemData();
    }

    void SetItems(int n) {
        auto* time = static_cast<CjeChannelTime*>(Time());
        ASSERT_TRUE(engine().SetItemCount(n));
        time->RecomputeValues();
        time->SetItemCount(n);
        engine().GetSys()->GetItemChannel()->SetItemCount(n);
    }
    CjeChannelVariable* AddColumn(const char16_t* name, const char16_t* units) {
        auto* c = dynamic_cast<CjeChannelVariable*>(engine().AddColumn(10));
        EXPECT_NE(c, nullptr);
        c->SetName(name);
        c->SetUnits(units);
        c->m_decimals = 2;
        return c;
    }
    void Forget() {
        doc->hints.clear();
        engine().m_modified = false;
    }
    // Every layout and drawing from scratch, then the paint.
    void Reset() {
        view->ResetAll();
        Repaint();
    }
    void Repaint() {
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    std::unique_ptr<Surface> Screen() {
        auto s = std::make_unique<Surface>(kWidth, kHeight);
        PrintWindow(view->m_hWnd, s->dc.GetSafeHdc(), PW_CLIENTONLY);
        return s;
    }
    std::unique_ptr<Surface> Shown() {
        Reset();
        return Screen();
    }
    void Press(POINT p, UINT keys = 0) {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
    }
    void Drag(POINT p) { view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Release(POINT p) { view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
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

    CWinApp app{u"chart view tests"};
    CFrameWnd main;
    std::unique_ptr<TableTestDoc> doc;
    std::unique_ptr<CvChart> view;
    CjeChannelVariable* a = nullptr;
    CjeChannelVariable* b = nullptr;

private:
    CjeSOBCreator m_previousVariable;
};
