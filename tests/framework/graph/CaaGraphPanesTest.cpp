#include "framework/graph/CaaGraphPanes.h"

#include "framework/graph/CaaGraphPanesTool.h"
#include "tests/core/VectorArchive.h"
#include "tests/framework/graph/GraphFixtures.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/CWnd.h"
#include "platform/metafile/MetaFile.h"

#include <cmath>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A pane set over a drawing surface, with series 0 to 10 against items 0 to 10.
struct PaneSet : testing::Test {
    GraphSurface surface{420, 320};
    CaaGraphParam params;
    VectorScale x, y[3];
    std::unique_ptr<TestPanes> panes;
    RECT outer{0, 0, 405, 300};

    void Make(int count, bool sideBySide) {
        params.m_font = GraphTestFont();
        params.m_paneCount = count;
        params.m_sideBySide = sideBySide;
        x.values.clear();
        for (int i = 0; i <= 10; ++i)
            x.values.push_back(i);
        x.SetVisibleRangeValues(0, 10);
        panes = std::make_unique<TestPanes>(count, &params);
        for (int i = 0; i < count; ++i) {
            if (y[i].values.empty())
                y[i].values = x.values;
            if (y[i].GetVisibleRange() == CaaGraphScaleMinMax(0, 100))
                y[i].SetVisibleRangeValues(0, 10);
            panes->pane[i].AttachTo(&params, &y[i], &x);
            panes->pane[i].order.m_count = 11;
        }
    }
};

TEST_F(PaneSet, SideBySidePanesShareTheWidthWithSeparators) {
    Make(2, true);
    ASSERT_TRUE(panes->Draw(&surface.dc, nullptr, outer));
    const RECT& a = panes->pane[0].GetPaneRect();
    const RECT& b = panes->pane[1].GetPaneRect();
    EXPECT_EQ(a.right - a.left, 200);
    EXPECT_EQ(b.right - b.left, 200);
    EXPECT_EQ(b.left - a.left, 205);
    // The plot areas line up: same title row and bottom axis height in both.
    EXPECT_EQ(panes->pane[0].GetPlotRect().top, panes->pane[1].GetPlotRect().top);
    EXPECT_EQ(panes->pane[0].GetPlotRect().bottom, panes->pane[1].GetPlotRect().bottom);
    // The separator: three lines just after the first pane's right edge, across the area.
    const int e = a.right;
    for (int yy : {5, 150, 295}) {
        EXPECT_EQ(surface.At(e + 1, yy), RGB(0xE0, 0xE0, 0xE0)) << yy;
        EXPECT_EQ(surface.At(e + 2, yy), RGB(0x80, 0x80, 0x80)) << yy;
        EXPECT_EQ(surface.At(e + 3, yy), RGB(0xE0, 0xE0, 0xE0)) << yy;
        EXPECT_EQ(surface.At(e + 4, yy), RGB(255, 255, 255)) << yy;
    }
    EXPECT_EQ(panes->PaneAt(e + 10, 5), 1);
    EXPECT_EQ(panes->PaneAt(e - 10, 5), 0);
}

TEST_F(PaneSet, StackedPanesTakeTheWidestLeftAxis) {
    // Figures of different widths give the three left axes different needs.
    y[0].SetVisibleRangeValues(0, 1);
    y[1].SetVisibleRangeValues(-123456, 499999);
    y[2].SetVisibleRangeValues(0, 100);
    Make(3, false);
    params.m_paneCount = 3;
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    ASSERT_TRUE(panes->m_dc.Begin(&surface.dc));
    int needs[3], widest = 0;
    for (int i = 0; i < 3; ++i) {
        needs[i] = panes->pane[i].left.GetTotalWidth(&panes->m_dc, panes->pane[i].m_tickLength);
        widest = std::max(widest, needs[i]);
    }
    panes->m_dc.End();
    EXPECT_NE(needs[0], needs[1]);
    EXPECT_NE(needs[1], needs[2]);
    int h = (300 - 5 * 3 + 5) / 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panes->pane[i].GetPlotRect().left, widest) << i;
        EXPECT_EQ(panes->pane[i].GetPaneRect().top, i * (h + 5)) << i;
    }
}

TEST_F(PaneSet, BottomAxisCrossingAtZeroStretchesThePlotDown) {
    y[0].SetVisibleRangeValues(-0.5, 10);
    Make(1, false);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    TestPane& p = panes->pane[0];
    const int unstretched = p.GetPlotRect().bottom;
    params.SetPlotType(1);
    panes->SetLaidOut(false);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    // Zero sits where the plot bottom was, and the bottom axis on it.
    EXPECT_GT(p.GetPlotRect().bottom, unstretched);
    EXPECT_NEAR(p.left.ZeroPixel(), unstretched, 1);
    EXPECT_EQ(p.bottom.GetLinePosition(), p.left.ZeroPixel());

    // Not lower than half a figure height above the pane bottom.
    y[0].SetVisibleRangeValues(-10, 10);
    panes->SetLaidOut(false);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    EXPECT_EQ(p.GetPlotRect().bottom, 300 - panes->m_dc.GetFigureHeight() / 2);

    // A range with nothing above zero has no such place and is left as it is.
    y[0].SetVisibleRangeValues(-10, 0);
    panes->SetLaidOut(false);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    EXPECT_EQ(p.GetPlotRect().bottom, unstretched);
}

TEST_F(PaneSet, AxisLinesTicksAndGrid) {
    Make(1, false);
    ASSERT_TRUE(panes->Draw(&surface.dc, nullptr, outer));
    TestPane& p = panes->pane[0];
    const int L = p.left.GetLinePosition(), t = p.left.GetTickLength();
    const CaaGraphScaleFigs& figs = y[0].GetFigs();
    ASSERT_EQ(figs.GetCount(), 21);
    for (int i = 0; i < figs.GetCount(); ++i) {
        const int tp = p.left.GetTickPosition(i);
        EXPECT_EQ(tp, p.left.ValueToPixel(figs.GetTick(i), y[0].GetVisibleRange()));
        // Labelled ticks are twice as long; a line leaves its last pixel out.
        const int len = figs.IsLabelled(i) ? 2 * t : t;
        EXPECT_EQ(surface.At(L - len + 1, tp), RGB(0, 0, 0)) << i;
        if (!figs.IsLabelled(i)) {
            EXPECT_EQ(surface.At(L - len, tp), RGB(255, 255, 255)) << i;
        }
    }
    // The axis line, and grid lines across the plot at labelled (E0) and other (F0) ticks.
    const int mid = (p.GetPlotRect().top + p.GetPlotRect().bottom) / 2;
    EXPECT_EQ(surface.At(L, mid), RGB(0, 0, 0));
    const int gx = (p.GetPlotRect().left + p.GetPlotRect().right) / 2 + 7;
    EXPECT_EQ(surface.At(gx, p.left.GetTickPosition(4)), RGB(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(surface.At(gx, p.left.GetTickPosition(3)), RGB(0xF0, 0xF0, 0xF0));
    // Figures stand left of the labelled ticks and the caption further out.
    bool figureInk = false;
    for (int xx = L - 2 * t - 20; xx < L - 2 * t; ++xx)
        for (int yy = p.left.GetTickPosition(20) - 6; yy < p.left.GetTickPosition(20) + 6; ++yy)
            figureInk |= surface.Ink(xx, yy);
    EXPECT_TRUE(figureInk);
}

TEST_F(PaneSet, BottomCaptionCentredUnlessTooLong) {
    Make(1, false);
    struct {
        const char16_t* name;
        bool centred;
    } cases[] = {
        {u"Time", true},
        {u"A caption that is far longer than the whole axis it stands under, so it cannot be centred",
         false}};
    for (const auto& c : cases) {
        x.name = c.name;
        x.units = u"s";
        surface.Clear();
        panes->SetLaidOut(false);
        ASSERT_TRUE(panes->Draw(&surface.dc, nullptr, outer));
        const CaaGraphAxis& b = panes->pane[0].bottom;
        ASSERT_TRUE(panes->m_dc.Begin(&surface.dc));
        const int cy = panes->m_dc.MeasureAxisLabel(x.name, x.units, params.m_captionStyle).cy;
        panes->m_dc.End();
        // The caption row: the axis area's last rows, below the figures.
        int left = surface.width, right = -1;
        for (int yy = b.GetArea().bottom - cy + 1; yy < b.GetArea().bottom; ++yy)
            for (int xx = 0; xx < surface.width; ++xx)
                if (surface.Ink(xx, yy)) {
                    left = std::min(left, xx);
                    right = std::max(right, xx);
                }
        ASSERT_GE(right, 0) << "no caption drawn";
        if (c.centred) {
            EXPECT_NEAR((left + right) / 2, (b.GetPixelStart() + b.GetPixelEnd()) / 2, 3);
        } else {
            // Placed toward the end, one caption height short of it.
            EXPECT_NEAR(right, b.GetPixelEnd() - cy, 4);
        }
    }
}

TEST_F(PaneSet, KeyBoxAndSecondAxis) {
    VectorScale right;
    right.values.assign(11, 50.0);
    right.SetVisibleRangeValues(0, 100);
    right.colour = 0x02FF0000; // blue
    Make(1, false);
    TestPane& p = panes->pane[0];
    p.right.SetScale(&right);
    auto countIn = [&](const RECT& r, COLORREF c) {
        int n = 0;
        for (int yy = r.top; yy < r.bottom; ++yy)
            for (int xx = r.left; xx < r.right; ++xx)
                n += surface.At(xx, yy) == c;
        return n;
    };
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    for (bool key : {true, false}) {
        params.m_showKey = key;
        params.SetPlotType(2); // the second value axis
        surface.Clear();
        ASSERT_TRUE(panes->Draw(&surface.dc, nullptr, outer));
        // The key boxes: the series colour inside a grey frame, beside each caption.
        const RECT leftOuter{p.m_leftArea.left, p.m_leftArea.top, p.m_leftArea.left + 16,
                             p.m_leftArea.bottom};
        EXPECT_EQ(countIn(leftOuter, red) > 0, key);
        const RECT rightOuter{p.m_rightArea.right - 16, p.m_rightArea.top, p.m_rightArea.right,
                              p.m_rightArea.bottom};
        EXPECT_EQ(countIn(rightOuter, blue) > 0, key);
        if (key) {
            EXPECT_GT(countIn(leftOuter, RGB(0x80, 0x80, 0x80)), 0);
        }
    }
    // The right axis takes its figures' room; without the switch only half a bottom figure.
    const int withAxis = p.GetPaneRect().right - p.GetPlotRect().right;
    params.SetPlotType(0);
    panes->SetLaidOut(false);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    EXPECT_LT(p.GetPaneRect().right - p.GetPlotRect().right, withAxis);
}

TEST_F(PaneSet, PartialRepaintWithoutParametersPaintsWhite) {
    Make(1, false);
    surface.dc.PatBlt(0, 0, 420, 320, BLACKNESS);
    panes->SetParams(nullptr);
    EXPECT_FALSE(panes->DrawPart(&surface.dc, outer, outer));
    EXPECT_EQ(surface.At(10, 10), RGB(255, 255, 255));
    EXPECT_FALSE(panes->IsLaidOut());
}

// --- cursor ----------------------------------------------------------------------------------

struct Cursor : PaneSet {
    TestPane* p = nullptr;
    CaaGraphPanesCurData* data = nullptr;
    void SetUp() override {
        Make(1, false);
        p = &panes->pane[0];
        data = &p->curData;
    }
};

TEST_F(Cursor, ReadingsStartNearTheSecondTick) {
    x.values = {0, 0.4, 0.9, 1.3, 1.8, 2.2, 2.7, 3.1, 3.6, 4, 4.5};
    x.SetVisibleRangeValues(0, 4.5);
    x.SetTicks({0, 1, 2, 3});
    data->SetMode(kToolReadings, -1);
    EXPECT_TRUE(data->m_active);
    EXPECT_EQ(data->m_position.m_item, 2); // 0.9 lies nearest to 1
    EXPECT_DOUBLE_EQ(data->m_position.m_read, 0.9 * 0 + y[0].values[2]);

    // Nothing beyond the start tick: the nearest is the last position, so start at 0.
    x.SetTicks({0, 10, 20});
    data->SetMode(kToolReadings, -1);
    EXPECT_EQ(data->m_position.m_item, 0);

    // Without a bottom scale the mode does not start.
    p->bottom.SetScale(nullptr);
    data->SetMode(kToolReadings, -1);
    EXPECT_FALSE(data->m_active);
    EXPECT_EQ(data->m_mode, kToolOff);
}

TEST_F(Cursor, WhatCountsAsAMoveDependsOnTheMode) {
    data->SetMode(kToolReadings, 3);
    data->SelectSeries(true, &y[0]); // readings read the series clicked on
    CaaGraphPanesCurDataPosition c = data->m_position;
    c.m_pointer += 0.1; // within one item: the same reading
    c.m_x += 0.1;
    EXPECT_FALSE(data->SetPosition(false, &c));
    c.m_item = 4;
    EXPECT_TRUE(data->SetPosition(false, &c));

    data->SetMode(4, 3);
    c = data->m_position;
    c.m_pointer += 1;
    EXPECT_FALSE(data->SetPosition(false, &c));
    c.m_x += 1;
    EXPECT_TRUE(data->SetPosition(false, &c));

    data->SetMode(5, 3);
    c = data->m_position;
    c.m_pointer += 1;
    EXPECT_TRUE(data->SetPosition(false, &c));

    // Pointer values are held to the series' range, except in the free mode.
    c.m_pointer = 50;
    data->SetPosition(true, &c);
    EXPECT_EQ(data->m_position.m_pointer, 10);
    data->SetMode(kToolFree, 3);
    c = data->m_position;
    c.m_pointer = 50;
    c.m_item = 40;
    data->SetPosition(true, &c);
    EXPECT_EQ(data->m_position.m_pointer, 50);
    EXPECT_EQ(data->ClampPosition(40, data->IsFreeMode()), 40);
    EXPECT_EQ(data->ClampPosition(40, false), 10);
}

TEST_F(Cursor, SavedModeComesBackAfterASeriesChange) {
    VectorScale other;
    other.values.assign(11, 3.0);
    other.SetVisibleRangeValues(0, 10);
    p->right.SetScale(&other);
    data->SetMode(kToolReadings, 6);
    data->SelectSeries(true, &other);
    EXPECT_TRUE(data->m_active);
    EXPECT_EQ(data->m_mode, kToolReadings);
    EXPECT_EQ(data->m_position.m_item, 6);
    EXPECT_EQ(data->m_position.m_read, 3.0); // the selected series' value
    // The bottom scale is never the series read.
    data->SelectSeries(true, &x);
    EXPECT_EQ(data->m_selected, &other);
    data->SelectSeries(false, nullptr);
    EXPECT_FALSE(data->ReadsSelectedSeries());
    EXPECT_EQ(data->m_position.m_read, data->m_position.m_pointer);
}

TEST_F(Cursor, ClickSelectsTheNearerSeries) {
    VectorScale other;
    other.values.assign(11, 90.0);
    other.SetVisibleRangeValues(0, 100);
    p->right.SetScale(&other);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    data->SetMode(kToolReadings, 5);
    const int px = p->bottom.ValueToPixel(5, x.GetVisibleRange());
    // Item 5: the left series at 5 of 10 (half way), the right at 90 of 100.
    p->cursor.SelectSeriesAt(POINT{px, p->left.ValueToPixel(8.5, y[0].GetVisibleRange())});
    EXPECT_EQ(data->m_selected, &other);
    p->cursor.SelectSeriesAt(POINT{px, p->left.ValueToPixel(6, y[0].GetVisibleRange())});
    EXPECT_EQ(data->m_selected, &y[0]);
    // A right series of no width reads as standing at its start.
    other.SetVisibleRangeValues(90, 90);
    p->cursor.SelectSeriesAt(POINT{px, p->left.ValueToPixel(0.5, y[0].GetVisibleRange())});
    EXPECT_EQ(data->m_selected, &other);
    EXPECT_TRUE(data->m_active);
}

TEST_F(Cursor, ArchiveRoundTrip) {
    CaaGraphScale shared;
    for (CaaGraphScale* selected : {static_cast<CaaGraphScale*>(nullptr), &shared}) {
        CaaGraphPanesCurData a;
        a.m_selected = selected;
        a.m_seriesSelected = selected != nullptr;
        a.m_mode = kToolReadings;
        a.m_position.m_item = 7;
        a.m_position.m_read = 2.5;
        a.m_position.m_scale = selected;
        a.m_savedPosition.m_item2 = 3;
        a.m_stepCount = 9;
        VectorArchive out(true);
        if (selected)
            ArchiveWriteObjectPtr(out, selected); // the document stores its scales first
        a.Serialize(out);

        VectorArchive in(out.bytes);
        CaaGraphScale* readScale = nullptr;
        bool isNew = false;
        if (selected)
            ArchiveReadObjectPtr(in, readScale, &isNew);
        std::unique_ptr<CaaGraphScale> owned(isNew ? readScale : nullptr);
        CaaGraphPanesCurData b;
        b.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(b.m_selected, readScale);
        EXPECT_EQ(b.m_position.m_scale, readScale);
        EXPECT_EQ(b.m_position.m_item, 7);
        EXPECT_EQ(b.m_savedPosition.m_item2, 3);
        EXPECT_EQ(b.m_stepCount, 9);

        VectorArchive again(true);
        if (selected)
            ArchiveWriteObjectPtr(again, readScale);
        b.Serialize(again);
        EXPECT_EQ(again.bytes, out.bytes);
    }
}

TEST_F(Cursor, CrossHairOnTheAxisLineLeavesTheAxisAlone) {
    y[0].values[0] = 5;
    ASSERT_TRUE(panes->Draw(&surface.dc, nullptr, outer));
    const std::vector<COLORREF> before = surface.Pixels();
    data->SetMode(kToolReadings, 0); // item 0 lies on the left axis line
    ASSERT_TRUE(p->cursor.Show(&surface.dc));
    const int L = p->left.GetLinePosition();
    for (int yy = p->left.GetPixelEnd(); yy <= p->left.GetPixelStart(); ++yy)
        EXPECT_EQ(surface.At(L, yy), before[yy * surface.width + L]) << yy;
    for (int xx = p->bottom.GetPixelStart(); xx <= p->bottom.GetPixelEnd(); ++xx)
        EXPECT_EQ(surface.At(xx, p->bottom.GetLinePosition()),
                  before[p->bottom.GetLinePosition() * surface.width + xx]);
    EXPECT_NE(surface.Pixels(), before); // the horizontal line is there
    ASSERT_TRUE(p->cursor.Hide(&surface.dc));
    EXPECT_EQ(surface.Pixels(), before);

    // Moving away and back in a mode that erases leaves no trace either.
    ASSERT_TRUE(p->cursor.Show(&surface.dc));
    CaaGraphPanesCurDataPosition from = data->m_position, to = from;
    to.m_item = 5;
    to.m_read = 5;
    ASSERT_TRUE(p->cursor.Move(&surface.dc, from, to));
    ASSERT_TRUE(p->cursor.Move(&surface.dc, to, from));
    ASSERT_TRUE(p->cursor.Hide(&surface.dc));
    EXPECT_EQ(surface.Pixels(), before);
}

TEST_F(Cursor, PrintedCrossHairIsASolidLine) {
    // A printer DC has no screen to combine with: the cross-hair is an ordinary line in the
    // colour it shows over the background on screen.
    ASSERT_TRUE(panes->Draw(&surface.dc, nullptr, outer));
    data->SetMode(kToolReadings, 5);
    panes->m_dc.m_cursorColour = 0x02808080;
    surface.dc.m_bPrinting = TRUE;
    ASSERT_TRUE(panes->Draw(&surface.dc, nullptr, outer));
    const int px = p->bottom.ValueToPixel(5, x.GetVisibleRange());
    // Over a grid line, exclusive-or would give 0x60; the solid line stays 0x7F.
    const int gy = p->left.GetTickPosition(4);
    EXPECT_EQ(surface.At(px, gy), RGB(0x7F, 0x7F, 0x7F));
    surface.dc.m_bPrinting = FALSE;

    // A metafile likewise: played back, the line shows in its screen colour and nowhere
    // combined with what lies under it.
    CDC reference;
    reference.CreateIC();
    const double himetric = 100.0 * reference.GetDeviceCaps(HORZSIZE) / reference.GetDeviceCaps(HORZRES);
    const RECT frame{0, 0, static_cast<LONG>(std::lround(420 * himetric)),
                     static_cast<LONG>(std::lround(320 * himetric))};
    CMetaFileDC mf;
    ASSERT_TRUE(mf.CreateEnhanced(&reference, nullptr, &frame, nullptr));
    panes->m_dc.DeleteGdiObjects();
    ASSERT_TRUE(panes->Draw(&mf, nullptr, outer));
    HENHMETAFILE emf = mf.CloseEnhanced();
    ASSERT_NE(emf, nullptr);
    surface.Clear();
    const RECT all{0, 0, 420, 320};
    EXPECT_TRUE(surface.dc.PlayMetaFile(emf, &all));
    DeleteEnhMetaFile(emf);
    panes->m_dc.DeleteGdiObjects();
    int solid = 0;
    for (int yy = p->GetPlotRect().top + 1; yy < p->GetPlotRect().bottom - 1; ++yy) {
        EXPECT_NE(surface.At(px, yy), RGB(0x60, 0x60, 0x60)) << yy;
        solid += surface.At(px, yy) == RGB(0x7F, 0x7F, 0x7F);
    }
    EXPECT_GT(solid, (p->GetPlotRect().bottom - p->GetPlotRect().top) / 2);
}

// --- mouse tools -------------------------------------------------------------------------------

// A tool that records what reached it and takes what it is told to.
struct RecordingTool : CaaGraphPanesToolBase {
    std::string name;
    std::string* log;
    bool take = false;
    RecordingTool(std::string n, std::string* l) : name(std::move(n)), log(l) {}
    bool Note(const char* what) {
        *log += name + ":" + what + " ";
        return take;
    }
    bool OnLButtonDown() override { return Note("ld"); }
    bool OnLButtonUp() override { return Note("lu"); }
    bool OnLButtonDblClk() override { return Note("ldbl"); }
    bool OnRButtonDown() override { return Note("rd"); }
    bool OnRButtonUp() override { return Note("ru"); }
    bool OnRButtonDblClk() override { return Note("rdbl"); }
    bool OnMouseMove() override { return Note("mv"); }
};

TEST(CaaGraphPanesTool, DispatchOrder) {
    std::string log;
    RecordingTool a("A", &log), b("B", &log), c("C", &log);
    CaaGraphPanesTool tool;
    tool.m_toolA = &a;
    tool.m_toolB = &b;
    for (RecordingTool* t : {&a, &b, &c})
        t->SetDispatcher(&tool);
    using Op = void (CaaGraphPanesTool::*)(CWnd*, UINT, POINT);
    struct {
        Op op;
        bool aTakes;
        const char* expect;
    } cases[] = {
        {&CaaGraphPanesTool::OnLButtonDown, false, "A:ld B:ld "},
        {&CaaGraphPanesTool::OnLButtonDown, true, "A:ld "},
        {&CaaGraphPanesTool::OnLButtonUp, false, ""},      // without capture, no tool
        {&CaaGraphPanesTool::OnRButtonUp, false, "A:ru "}, // never offered to B
        {&CaaGraphPanesTool::OnRButtonDown, false, "A:rd B:rd "},
        {&CaaGraphPanesTool::OnMouseMove, false, "A:mv B:mv "},
        {&CaaGraphPanesTool::OnLButtonDblClk, true, "A:ldbl "},
    };
    for (const auto& k : cases) {
        log.clear();
        a.take = k.aTakes;
        (tool.*k.op)(nullptr, 0, POINT{1, 1});
        EXPECT_EQ(log, k.expect);
    }
    // A capturing tool gets everything, up included, and nobody else does.
    tool.m_capturing = &c;
    log.clear();
    tool.OnMouseMove(nullptr, 0, POINT{1, 1});
    tool.OnLButtonUp(nullptr, 0, POINT{1, 1});
    EXPECT_EQ(log, "C:mv C:lu ");
}

struct AxisDrag : PaneSet {
    CWnd wnd;
    CaaGraphPanesTool tool;
    CaaGraphPanesToolAxis axisTool;
    std::string log;
    RecordingTool cursorTool{"B", &log};
    TestPane* p = nullptr;

    void SetUp() override {
        y[0].SetVisibleRangeValues(-10, 10);
        Make(1, false);
        p = &panes->pane[0];
        ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
        ASSERT_TRUE(
            wnd.CreateEx(0, nullptr, u"graph", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 420, 320, nullptr, 0));
        tool.m_panes = panes.get();
        tool.m_toolA = &axisTool;
        tool.m_toolB = &cursorTool;
        axisTool.SetDispatcher(&tool);
        cursorTool.SetDispatcher(&tool);
    }
    void TearDown() override {
        ReleaseCapture();
        wnd.DestroyWindow();
    }
    // Pixel of a value on the left axis.
    int At(double v) { return p->left.ValueToPixel(v, y[0].GetVisibleRange()); }
    POINT Caption(double v) { return POINT{p->left.GetArea().left + 1, At(v)}; }
    POINT Figures(double v) {
        return POINT{p->left.GetLinePosition() - 2 * p->left.GetTickLength() - 2, At(v)};
    }
};

TEST_F(AxisDrag, CaptionDragScrollsKeepingTheGrabbedValue) {
    const POINT down = Caption(2);
    const double grabbed = p->left.PixelToValue(down.x, down.y);
    tool.OnLButtonDown(&wnd, MK_LBUTTON, down);
    EXPECT_EQ(log, ""); // the cursor tool never sees it
    EXPECT_EQ(CWnd::GetCapture(), &wnd);
    EXPECT_EQ(tool.m_capturing, &axisTool);

    // Out of the zone and into the plot: still a scroll, by the zone it started in.
    POINT moved{p->GetPlotRect().left + 30, down.y - 40};
    tool.OnMouseMove(&wnd, MK_LBUTTON, moved);
    const CaaGraphScaleMinMax after = y[0].GetVisibleRange();
    EXPECT_NEAR(after.m_max - after.m_min, 20, 1e-9);
    EXPECT_NEAR(p->left.PixelToValue(moved.x, moved.y), grabbed, 1e-9);
    EXPECT_FALSE(panes->IsLaidOut());

    // The same point again changes nothing.
    panes->SetLaidOut(true);
    tool.OnMouseMove(&wnd, MK_LBUTTON, moved);
    EXPECT_EQ(y[0].GetVisibleRange(), after);
    EXPECT_TRUE(panes->IsLaidOut());

    tool.OnLButtonUp(&wnd, 0, moved);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(tool.m_capturing, nullptr);
    EXPECT_FALSE(panes->IsLaidOut());
    EXPECT_EQ(log, "");
}

TEST_F(AxisDrag, FigureDragStretchesAboutTheCrossing) {
    params.SetPlotType(1); // crossing at zero
    panes->SetLaidOut(false);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    const POINT down = Figures(5);
    const double grabbed = p->left.PixelToValue(down.x, down.y);
    tool.OnLButtonDown(&wnd, MK_LBUTTON, down);
    ASSERT_EQ(tool.m_capturing, &axisTool);
    const POINT moved{down.x, At(2.5)};
    const double under = p->left.PixelToValue(moved.x, moved.y);
    tool.OnMouseMove(&wnd, MK_LBUTTON, moved);
    // The value grabbed is now where 2.5 was, and zero has not moved.
    const double factor = grabbed / under;
    EXPECT_NEAR(p->left.PixelToValue(moved.x, moved.y), grabbed, 1e-9);
    EXPECT_NEAR(y[0].GetVisibleRange().m_min, -10 * factor, 1e-9);
    EXPECT_NEAR(y[0].GetVisibleRange().m_max, 10 * factor, 1e-9);
    EXPECT_NEAR(factor, 2, 0.1);
    tool.OnLButtonUp(&wnd, 0, moved);
}

TEST_F(AxisDrag, ClicksOnTheAxisLineReachTheCursorTool) {
    const POINT onLine{p->left.GetLinePosition(), At(3)};
    tool.OnLButtonDown(&wnd, MK_LBUTTON, onLine);
    EXPECT_EQ(log, "B:ld ");
    EXPECT_EQ(tool.m_capturing, nullptr);
    log.clear();
    tool.OnLButtonDblClk(&wnd, MK_LBUTTON, Figures(3)); // absorbed on a zone
    EXPECT_EQ(log, "");
}

TEST_F(AxisDrag, PointerShapesFollowTheZones) {
    params.SetPlotType(1);
    panes->SetLaidOut(false);
    ASSERT_TRUE(panes->Prepare(&surface.dc, outer));
    struct {
        POINT point;
        int pointer;
    } cases[] = {
        {Figures(5), CaaGraphPanesTool::kPointerValueToMax},
        {Figures(-5), CaaGraphPanesTool::kPointerValueToMin},
        {Caption(3), CaaGraphPanesTool::kPointerValueCaption},
        {POINT{p->GetPlotRect().left + 20, At(3)}, CaaGraphPanesTool::kPointerArrow},
        {POINT{(p->GetPlotRect().left + p->GetPlotRect().right) / 2, p->bottom.GetArea().bottom - 1},
         CaaGraphPanesTool::kPointerBottomCaption},
    };
    for (const auto& c : cases) {
        tool.OnMouseMove(&wnd, 0, c.point);
        EXPECT_EQ(tool.GetLastPointer(), c.pointer) << c.point.x << "," << c.point.y;
    }
    tool.m_busy = true;
    tool.OnMouseMove(&wnd, 0, Figures(5));
    EXPECT_EQ(tool.GetLastPointer(), CaaGraphPanesTool::kPointerBusy);
}

} // namespace

namespace {

// The scope's way with panes: a main pane plotting its sweep arrays and a spectrum pane
// plotting bars, each clipped to its plot rectangle.
class SweepPane : public TestPane {
public:
    std::vector<double> t, v;
    void PlotSeries(CaaGraphOrder*, const RECT&, int, int) override {
        int saved = m_dc->SaveClip(m_plot);
        PlotArrays(static_cast<int>(t.size()), t.data(), v.data(), 0, 10, left.GetScale(), m_plot,
                   0x02008000);
        m_dc->RestoreClip(saved);
    }
};

class SpectrumPane : public TestPane {
public:
    std::vector<double> f, a;
    void PlotSeries(CaaGraphOrder*, const RECT&, int first, int last) override {
        int saved = m_dc->SaveClip(m_plot);
        PlotSpectrumBars(static_cast<int>(f.size()), f.data(), a.data(), left.GetScale(), &order, m_plot,
                         0x02C00000, first, last);
        m_dc->RestoreClip(saved);
    }
};

class ScopeLike : public CaaGraphPanes {
public:
    SweepPane main;
    SpectrumPane spectrum;
    ScopeLike(CaaGraphParam* params) {
        m_paneCount = 2;
        m_panes[0] = &main;
        m_panes[1] = &spectrum;
        SetParams(params);
        BindPanes();
    }
};

TEST(ScopePanes, SweepAndSpectrumInStackedPanes) {
    GraphSurface surface(420, 320);
    CaaGraphParam params;
    params.m_font = GraphTestFont();
    params.m_paneCount = 2;
    params.m_lineWidth = 1;
    VectorScale time, volts, freq, amp;
    time.SetVisibleRangeValues(0, 10);
    volts.SetVisibleRangeValues(-5, 5);
    freq.SetVisibleRangeValues(0, 100);
    amp.SetVisibleRangeValues(0, 1);
    ScopeLike scope(&params);
    scope.main.AttachTo(&params, &volts, &time);
    scope.spectrum.AttachTo(&params, &amp, &freq);
    for (int i = 0; i <= 100; ++i) {
        scope.main.t.push_back(i * 0.1);
        scope.main.v.push_back(i == 50 ? kMissingValue : 2.0);
    }
    for (int i = 0; i < 1000; ++i) {
        scope.spectrum.f.push_back(i * 0.1);
        scope.spectrum.a.push_back(i == 500 ? 0.8 : 0.1);
    }
    scope.spectrum.order.m_count = 1000;
    const RECT outer{0, 0, 405, 300};
    ASSERT_TRUE(scope.Draw(&surface.dc, nullptr, outer));

    // The sweep: a green line at 2 V, broken at the missing sample, its run ends dotted.
    SweepPane& m = scope.main;
    const int y2 = m.left.ValueToPixel(2, volts.GetVisibleRange());
    const int at49 = m.bottom.ValueToPixel(4.9, time.GetVisibleRange());
    const int at51 = m.bottom.ValueToPixel(5.1, time.GetVisibleRange());
    const COLORREF green = RGB(0, 0x80, 0);
    EXPECT_EQ(surface.At(at49, y2), green); // the dot ending the first run
    EXPECT_EQ(surface.At(at51, y2), green); // the dot starting the second
    EXPECT_NE(surface.At((at49 + at51) / 2, y2), green);

    // The spectrum: one bar per column; the tall one at 50 reaches 0.8.
    SpectrumPane& s = scope.spectrum;
    const int x50 = s.bottom.ValueToPixel(50, freq.GetVisibleRange());
    const int top = s.left.ValueToPixel(0.8, amp.GetVisibleRange());
    EXPECT_EQ(surface.At(x50, top), RGB(0, 0, 0xC0));
    EXPECT_NE(surface.At(x50, top - 1), RGB(0, 0, 0xC0));

    // New samples: only the series are drawn, not the axes.
    surface.Clear();
    ASSERT_TRUE(scope.DrawRange(&surface.dc, 0, kGraphAllItems));
    EXPECT_EQ(surface.At(at49, y2), green);
    const int mid = (m.GetPlotRect().top + m.GetPlotRect().bottom) / 2;
    EXPECT_EQ(surface.At(m.left.GetLinePosition(), mid), RGB(255, 255, 255));
}

} // namespace
