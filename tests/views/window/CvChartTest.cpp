// The Chart view: orientation, scrolling, logging, the cursor keys and the Caption
// command, and the mouse tools driven through the view's messages.
#include "tests/views/window/ChartViewFixture.h"

#include "engine/analysis/CjeGraph.h"
#include "engine/document/objects/CjeCaption.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CPaintDC.h"
#include "views/window/CtGraph.h"

#include <cmath>

namespace {

struct ChartUpdateRecorder : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    BOOL enabled = -1;
    int checked = -1;
};

// The channel menu as a test sees it: what it would show, and no popup.
class RecordingChannelMenu : public CtChannelMenu {
public:
    void Open(CWnd*, POINT, const std::vector<CjeChannel*>& channels, bool) override {
        m_channels = channels;
        ++opened;
    }
    int opened = 0;
    UINT CommandOf(CjeChannel* channel) const {
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            if (m_channels[i] == channel)
                return static_cast<UINT>(57000 + i);
        return 0;
    }
};

bool AcceptChartCaption(CjeCaptionEditRequest& request) {
    request.caption->m_text = u"Highest reading";
    return true;
}

bool CancelChartCaption(CjeCaptionEditRequest&) {
    return false;
}

class CvChartTest : public ChartViewFixture {
protected:
    CvChartTest() : ChartViewFixture(30) {}
    SCROLLINFO ScrollInfo() {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        view->GetScrollInfo(SB_VERT, &info, info.fMask);
        return info;
    }
    int Count(CjeHint hint) const { return doc->Count(hint); }
    ChartUpdateRecorder Update(UINT id) {
        ChartUpdateRecorder ui;
        ui.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    }
};

} // namespace

TEST_F(CvChartTest, SwitchingToVerticalWhileScrolledLeavesTheBarsAloneAndTheScrollRangeEmpty) {
    SetVertical(false);
    view->ScrollToRow(12);
    Repaint();
    EXPECT_EQ(Chart().GetRow(), 12);
    EXPECT_EQ(ScrollInfo().nPos, 12);
    EXPECT_EQ(ScrollInfo().nMax, 29);

    SetVertical(true);
    Repaint();
    const auto before = Screen();
    const RECT first = view->Vertical().GetPositionRect(0);
    EXPECT_LT(first.left, first.right) << "the vertical chart starts at its first item whatever the row";
    const SCROLLINFO info = ScrollInfo();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 0);
    Chart().SetRow(3);
    Reset();
    const auto after = Screen();
    EXPECT_EQ(after->Count(RGB(255, 0, 0)), before->Count(RGB(255, 0, 0)));
}

TEST_F(CvChartTest, ScrollBarPagesAndLinesMoveTheFirstRow) {
    SetVertical(false);
    const int f = Chart().GetRow();
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Chart().GetRow(), f + 1);
    view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Chart().GetRow(), 29);
    view->SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_LT(Chart().GetRow(), 29);
    view->SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Chart().GetRow(), 0);
}

TEST_F(CvChartTest, CaptionCommandIsOnlyForTheVerticalChartOutsideLogging) {
    engine().SelectLogger();
    CjeLoggerPart* logger = engine().GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    EXPECT_TRUE(Update(CvChart::kCaptionCommand).enabled);
    logger->m_state = CjeLoggerState::Running;
    EXPECT_FALSE(Update(CvChart::kCaptionCommand).enabled);
    logger->m_state = CjeLoggerState::Idle;
    SetVertical(false);
    EXPECT_FALSE(Update(CvChart::kCaptionCommand).enabled);
    SetVertical(true);

    Params().grid = true;
    EXPECT_EQ(Update(CvChart::kGridCommand).checked, 1);
    Params().grid = false;
    EXPECT_EQ(Update(CvChart::kGridCommand).checked, 0);

    doc->seams.dialogs.caption = &AcceptChartCaption;
    view->OnCmdMsg(CvChart::kCaptionCommand, CN_COMMAND, nullptr, nullptr);
    doc->seams.dialogs.caption = nullptr;
    auto* caption = dynamic_cast<CjeCaption*>(Cursor().caption);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetKind(), CjeSOBKind::ChartCaption);
    EXPECT_EQ(Cursor().toolMode, kToolChartCaption);
    CjeCaptionPoint anchor, box, size;
    caption->GetPosition(anchor, box, size, nullptr, nullptr);
    EXPECT_GT(size.x, size.y * 0.8) << "sized by its one line of text";
    EXPECT_LT(size.x, 0.9);
}

TEST_F(CvChartTest, MenuCursorCommandsMoveRightAndLeft) {
    Cursor().SetToolMode(1024);
    ASSERT_TRUE(Cursor().shown);
    Cursor().GoToItem(5);
    const int start = Cursor().position.item;
    view->OnCmdMsg(33625, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Cursor().position.item, start + 1);
    view->OnCmdMsg(33626, CN_COMMAND, nullptr, nullptr);
    view->OnCmdMsg(33626, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Cursor().position.item, start - 1);
}

TEST_F(CvChartTest, BarsOfTheCursorsItemsAreRepaintedWhenItMoves) {
    Cursor().SetToolMode(1024);
    Cursor().GoToItem(5);
    Repaint();
    auto s = Screen();
    const POINT five = CentreOf(5), six = CentreOf(6);
    EXPECT_EQ(s->At(five.x, five.y), RGB(255, 255, 0));
    view->OnCmdMsg(33625, CN_COMMAND, nullptr, nullptr);
    Repaint();
    s = Screen();
    EXPECT_EQ(s->At(five.x, five.y), RGB(255, 0, 0));
    EXPECT_EQ(s->At(six.x, six.y), RGB(255, 255, 0));
}

TEST_F(CvChartTest, DraggingTheLeftAxisNumbersStretchesAboutTheOriginOfTheFormat) {
    for (ChartFormat format : {ChartFormat::OneAxisFromZero, ChartFormat::OneAxis}) {
        SCOPED_TRACE(StoredChartFormat(format));
        Params().format = format;
        Params().scaleA.SetRange(CjeMinMaxReal(-10, 30));
        Reset();
        ASSERT_TRUE(view->EnsureLayout());
        const CdwChartAxis& left = view->Vertical().LeftAxis();
        const int x = left.GetLine() - 2;
        const int y = left.ValueToPixel(20);
        const double pressed = left.PixelToValue(y);
        Forget();
        Press(POINT{x, y});
        Drag(POINT{x, y});
        EXPECT_EQ(Count(CjeHint::ChartPosition), 0) << "an unchanged point sends nothing";
        // Each move is read on the scale the last one left: the pressed value follows the
        // pointer, move after move.
        for (int move = 1; move <= 15; ++move) {
            Drag(POINT{x, y - 2 * move});
            ASSERT_LE(std::abs(left.ValueToPixel(pressed) - (y - 2 * move)), 1) << "move " << move;
        }
        Release(POINT{x, y - 30});
        EXPECT_GE(Count(CjeHint::ChartPosition), 1);
        const CjeMinMaxReal& shown = Params().scaleA.GetShownRange();
        const double origin = format == ChartFormat::OneAxisFromZero ? 0.0 : -10.0;
        // The origin keeps its place on the axis; the value pulled away from it packs the
        // scale towards it.
        EXPECT_NEAR((origin - shown.min) / (shown.max - shown.min), (origin + 10) / 40.0, 1e-6);
        EXPECT_LT(shown.max - shown.min, 40.0);
    }
}

TEST_F(CvChartTest, DraggingTheAxisTitleShiftsTheScale) {
    Params().format = ChartFormat::OneAxis;
    Params().scaleA.SetRange(CjeMinMaxReal(0, 40));
    Reset();
    ASSERT_TRUE(view->EnsureLayout());
    const CdwChartAxis& left = view->Vertical().LeftAxis();
    const int x = view->Vertical().LeftColumn().left + 1;
    const int y = left.ValueToPixel(20);
    CdwChartHit hit;
    view->Vertical().HitTest(POINT{x, y}, hit);
    ASSERT_EQ(hit.axisAnswer, 9);
    Press(POINT{x, y});
    Drag(POINT{x, y - 40});
    Release(POINT{x, y - 40});
    const CjeMinMaxReal& shown = Params().scaleA.GetShownRange();
    EXPECT_NEAR(shown.max - shown.min, 40, 1e-6);
    EXPECT_LT(shown.min, 0);
}

TEST_F(CvChartTest, DragOverTheBarsZoomsOrZonesAndAFinishedZoomSetsTheItemRange) {
    for (bool zone : {true, false}) {
        Cursor().SetToolMode(kToolOff);
        engine().GetSys()->m_zoneActive = zone;
        Params().itemScale.SetRange(CjeMinMaxReal(-0.25, 29.75));
        Reset();
        Forget();
        const POINT from = CentreOf(3), to = CentreOf(8);
        Press(from);
        Drag(POINT{(from.x + to.x) / 2, from.y});
        Drag(to);
        EXPECT_EQ(Cursor().toolMode, zone ? kToolZone : kToolZoom) << zone;
        Release(to);
        if (!zone) {
            EXPECT_GE(Count(CjeHint::ChartParameters) + static_cast<int>(engine().m_modified), 1);
            const CjeMinMaxReal& items = Params().itemScale.GetShownRange();
            EXPECT_LT(items.max - items.min, 20) << "narrowed to the items between the ends";
            EXPECT_LE(items.min, 3.0);
            EXPECT_GE(items.max, 8.0);
        }
    }
    engine().GetSys()->m_zoneActive = false;
}

TEST_F(CvChartTest, PlacingACaptionIgnoresPressesCloseToTheLastPlacedPoint) {
    doc->seams.dialogs.caption = &AcceptChartCaption;
    view->OnCmdMsg(CvChart::kCaptionCommand, CN_COMMAND, nullptr, nullptr);
    doc->seams.dialogs.caption = nullptr;
    ASSERT_EQ(Cursor().toolMode, kToolChartCaption);
    const RECT plot = view->Vertical().PlotRect();
    const POINT first{plot.left + 60, plot.top + 60};
    Press(first);
    Release(first);
    const CjeCursorPosition placed = Cursor().position;
    if (placed.activePoint == 0)
        GTEST_SKIP() << "a caption without a pointer is placed in one step";
    Press(POINT{first.x + 1, first.y + 50});
    Release(POINT{first.x + 1, first.y + 50});
    EXPECT_EQ(Cursor().position.activePoint, placed.activePoint) << "1 pixel away in x: ignored";
}

TEST_F(CvChartTest, DoubleClickOnACaptionWithTheCursorHiddenOpensItsDialog) {
    auto* caption = dynamic_cast<CjeCaption*>(engine().GetSys()->CreateSOB(CjeSOBKind::ChartCaption));
    ASSERT_NE(caption, nullptr);
    caption->m_text = u"Note";
    caption->m_box = {0.4, 0.8};
    caption->m_size = {0.2, 0.2};
    Reset();
    ASSERT_FALSE(Cursor().shown);
    RECT box{};
    POINT anchor{};
    ASSERT_TRUE(view->Vertical().CaptionBox(*caption, box, anchor));
    const POINT inside{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    const int mode = Cursor().toolMode;
    doc->seams.dialogs.caption = &CancelChartCaption;
    DoubleClick(inside);
    EXPECT_EQ(Cursor().toolMode, mode) << "Cancel leaves the tool as it was";
    doc->seams.dialogs.caption = &AcceptChartCaption;
    DoubleClick(inside);
    doc->seams.dialogs.caption = nullptr;
    EXPECT_EQ(Cursor().toolMode, kToolChartCaption);
    EXPECT_EQ(Cursor().caption, caption);
}

TEST_F(CvChartTest, ChannelMenuCarriesTheChartsChecksAndIgnoresTextChannels) {
    RecordingChannelMenu menu;
    view->VerticalTools().SetMenu(&menu);
    Params().labels = true;
    Params().scales = false;
    Params().grid = true;
    const RECT plot = view->Vertical().PlotRect();
    RightClick(POINT{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2});
    ASSERT_EQ(menu.opened, 1);
    EXPECT_EQ(menu.GetCurrent(), a);
    struct Check {
        UINT id;
        bool checked;
    };
    const Check expected[] = {{33603, true}, {33604, false}, {33602, true}, {33630, true}, {33629, false}};
    ASSERT_EQ(menu.GetCheckItems().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(menu.GetCheckItems()[i].id, expected[i].id);
        EXPECT_EQ(menu.GetCheckItems()[i].checked, expected[i].checked) << expected[i].id;
    }
    view->OnCmdMsg(menu.CommandOf(b), CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Params().GetChannelA(), b);
    EXPECT_TRUE(doc->popupCommands.empty());

    auto* text = dynamic_cast<CjeChannel*>(engine().GetSys()->CreateSOB(CjeSOBKind::TextChannel));
    if (text) {
        RightClick(POINT{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2});
        view->OnCmdMsg(menu.CommandOf(text), CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(Params().GetChannelA(), b) << "a text channel is not charted";
    }
    view->VerticalTools().SetMenu(nullptr);
}

TEST_F(CvChartTest, LoggingMoreRowsThanFitKeepsTheNewestRowShown) {
    SetVertical(false);
    ASSERT_TRUE(view->EnsureLayout());
    CjeUpdate& throttle = Chart().GetThrottle();
    throttle.Init(100, 1, true);
    for (int n = 31; n <= 80; ++n) {
        SetItems(n);
        a->SetValue(n - 1, n);
        view->OnUpdate(nullptr, HintNumber(CjeHint::RunningTick), nullptr);
        Repaint();
    }
    // Each time the newest row fell off the bottom it became the first row shown.
    EXPECT_GT(Chart().GetRow(), 40);
    EXPECT_LE(Chart().GetRow(), 79);
    RECT client{};
    view->GetClientRect(&client);
    const RECT newest = view->Horizontal().GetPositionRect(79);
    EXPECT_GE(newest.top, 0);
    EXPECT_LT(newest.bottom, client.bottom);
}

// A cursor move repaints the bars whose highlight changes and leaves the others alone: both
// ends of a zoom rectangle that grows or shrinks on one side repaint only that side.
TEST_F(CvChartTest, ACursorMoveRepaintsOnlyTheBarsWhoseHighlightChanges) {
    // The cursor reads along time, as the Graph shows it.
    auto& graph = static_cast<CjeGraph&>(engine().GetGraph());
    graph.GetParams().x = {Time(), Time(), Time()};
    graph.GetParams().left = {a, b, nullptr};
    graph.GetParams().activePane = 0;
    Time()->ResetOrder();
    Params().itemScale.SetRange(CjeMinMaxReal(-0.25, 29.75));
    Reset();
    CjeCursor& cursor = Cursor();
    cursor.SetToolMode(kToolCursor);
    ASSERT_TRUE(cursor.shown);
    cursor.GoToItem(3);
    struct Case {
        int mode, fromAnchor, fromItem, toAnchor, toItem;
        std::vector<int> repainted;
    };
    const Case cases[] = {
        {kToolCursor, 3, 3, 8, 8, {3, 8}},
        {kToolCursor, 3, 3, 4, 4, {3, 4}},
        // The rectangle from 2 grows from 5 to 7: 2 ... 4 keep their colour.
        {kToolZoom, 2, 5, 2, 7, {5, 6, 7}},
        {kToolZoom, 2, 5, 2, 3, {3, 4, 5}},
        // Apart: both rectangles are repainted whole.
        {kToolZoom, 2, 4, 10, 12, {2, 3, 4, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromAnchor << "-" << c.fromItem << " -> " << c.toAnchor << "-" << c.toItem);
        cursor.toolMode = c.mode;
        CjeCursorPosition from = cursor.position;
        from.anchorItem = c.fromAnchor;
        from.item = c.fromItem;
        from.rectStarted = c.mode == kToolZoom;
        from.x = Time()->GetValue(c.fromItem);
        cursor.position = from;
        view->Invalidate(FALSE);
        Repaint();
        CRect waiting;
        ASSERT_FALSE(view->GetUpdateRect(&waiting));
        CjeCursorPosition to = from;
        to.anchorItem = c.toAnchor;
        to.item = c.toItem;
        to.x = Time()->GetValue(c.toItem);
        cursor.position = to;
        const CjeCursorMove move{&from, &to};
        engine().UpdateAllViews(nullptr, CjeHint::CursorMoved, static_cast<const CjeCursorMove*>(&move));
        CRgn region;
        region.CreateRectRgn(0, 0, 0, 0);
        view->GetUpdateRgn(&region);
        std::vector<int> repainted;
        for (int item = 0; item < 16; ++item)
            if (region.PtInRegion(CentreOf(item)))
                repainted.push_back(item);
        EXPECT_EQ(repainted, c.repainted);
    }
}

// Hint 48 (the cursor cleared) drops the text the vertical and horizontal drawings keep
// inverted, so that none is restored over a picture that changed under it.
TEST_F(CvChartTest, ClearingTheCursorDropsTheInvertedTextCaches) {
    CClientDC dc(view.get());
    const RECT box{10, 10, 80, 30};
    view->Vertical().Context().DrawInvertedText(&dc, u"12.5", box, DT_LEFT | DT_TOP);
    view->Horizontal().Context().DrawInvertedText(&dc, u"12.5", box, DT_LEFT | DT_TOP);
    ASSERT_TRUE(view->Vertical().Context().HasInvertedTextCache());
    ASSERT_TRUE(view->Horizontal().Context().HasInvertedTextCache());
    view->OnUpdate(nullptr, HintNumber(CjeHint::CursorCleared), nullptr);
    EXPECT_FALSE(view->Vertical().Context().HasInvertedTextCache());
    EXPECT_FALSE(view->Horizontal().Context().HasInvertedTextCache());
}

// While a zoom is dragged and the mouse rests, the idle ticks follow the pointer: the cursor
// moves to the bar under it, and not while the pointer is outside the window.
POINT g_chartPointer{};
bool ChartPointerForTest(CtChart::PointerState& state) {
    state.screen = g_chartPointer;
    return true;
}

TEST_F(CvChartTest, IdleTicksFollowThePointerWhileDragging) {
    Params().itemScale.SetRange(CjeMinMaxReal(-0.25, 29.75));
    Reset();
    CtChart::SetPointerSource(&ChartPointerForTest);
    const POINT from = CentreOf(3), to = CentreOf(6);
    Press(from);
    Drag(to);
    ASSERT_EQ(Cursor().toolMode, kToolZoom);
    ASSERT_TRUE(Cursor().dragging);
    const int before = Cursor().position.item;

    // Outside the window nothing moves.
    g_chartPointer = POINT{-500, -500};
    view->OnUpdate(nullptr, HintNumber(CjeHint::IdleTick), nullptr);
    EXPECT_EQ(Cursor().position.item, before);

    POINT rest = CentreOf(11);
    view->ClientToScreen(&rest);
    g_chartPointer = rest;
    view->OnUpdate(nullptr, HintNumber(CjeHint::IdleTick), nullptr);
    EXPECT_EQ(Cursor().position.item, 11);
    EXPECT_TRUE(Cursor().dragging) << "the drag goes on";
    Release(CentreOf(11));
    EXPECT_FALSE(Cursor().dragging);
}

// The first item of a recording fits the item scale again from the recorded items (so a
// chart left zoomed elsewhere shows it); later items only widen the scales, never narrow them.
TEST_F(CvChartTest, TheFirstRecordedItemRefitsTheItemScaleAndLaterItemsOnlyWiden) {
    CjeUpdate& throttle = Chart().GetThrottle();
    auto record = [&](int count, double value) {
        SetItems(count);
        a->SetValue(count - 1, value);
        throttle.Init(100, 1, true);
        view->OnUpdate(nullptr, HintNumber(CjeHint::RunningTick), nullptr);
    };
    auto shownItems = [&] { return Params().itemScale.GetAscendingShown(); };
    SetItems(0);
    throttle.m_ownerValue = 0;
    Params().itemScale.SetRange(CjeMinMaxReal(40, 60));
    Reset();

    record(1, 3.0);
    CjeMinMaxReal items = shownItems();
    EXPECT_LE(items.min, -0.25) << "the first item is in sight";
    EXPECT_GE(items.max, 1.0);
    EXPECT_GE(items.max - items.min, 5.0) << "and room is left for the next ones";

    // A wide range the user set stays as it is while items fall inside it.
    Params().itemScale.SetRange(CjeMinMaxReal(-0.25, 50));
    record(2, 4.0);
    items = shownItems();
    EXPECT_DOUBLE_EQ(items.min, -0.25);
    EXPECT_DOUBLE_EQ(items.max, 50);

    // A narrow one widens to the new item and keeps its start.
    Params().itemScale.SetRange(CjeMinMaxReal(-0.25, 2.75));
    record(3, 5.0);
    record(4, 6.0);
    items = shownItems();
    EXPECT_DOUBLE_EQ(items.min, -0.25);
    EXPECT_GE(items.max, 4.0) << "item 3's bar, to its end";

    // The value scale grows to a value above it and keeps its lower end.
    Params().scaleA.SetRange(CjeMinMaxReal(0, 10));
    record(5, 25.0);
    const CjeMinMaxReal values = Params().scaleA.GetAscendingShown();
    EXPECT_DOUBLE_EQ(values.min, 0);
    EXPECT_GE(values.max, 25.0);
}

// A model run's first tick may bring several items at once: the first of them brings a chart
// left zoomed elsewhere back to the start, as it does coming alone. (The far end is fitted to
// the items there, so it may lie a part of an item further than after single items.)
TEST_F(CvChartTest, AFirstTickOfSeveralItemsRefitsTheItemScaleAsTheFirstItemAlone) {
    CjeUpdate& throttle = Chart().GetThrottle();
    const double values[] = {3.0, 4.0, 5.0};
    auto run = [&](const std::vector<int>& batches) {
        SetItems(0);
        throttle.m_ownerValue = 0;
        Params().itemScale.SetRange(CjeMinMaxReal(40, 60));
        Params().scaleA.SetRange(CjeMinMaxReal(0, 10));
        Reset();
        int count = 0;
        for (int batch : batches) {
            SetItems(count + batch);
            for (int i = count; i < count + batch; ++i) {
                a->SetValue(i, values[i]);
                const CjeHintNote note{CjeHint::ItemRecorded, nullptr, CjeHintItem{i}};
                CjeViewHint wrapped(note);
                view->OnUpdate(nullptr, HintNumber(note.hint), &wrapped);
            }
            count += batch;
            throttle.Init(100, 1, true);
            view->OnUpdate(nullptr, HintNumber(CjeHint::RunningTick), nullptr);
        }
        return Params().itemScale.GetAscendingShown();
    };
    const CjeMinMaxReal alone = run({1, 1, 1});
    const CjeMinMaxReal together = run({3});
    EXPECT_LE(together.min, -0.25) << "the first item is in sight";
    EXPECT_GE(together.max, 3.0) << "and the third item's bar, to its end";
    EXPECT_GE(together.max - together.min, 5.0) << "room is left for the next ones";
    EXPECT_LT(together.max, 40.0) << "the zoom elsewhere is left";
    EXPECT_DOUBLE_EQ(together.min, alone.min);
    EXPECT_NEAR(together.max, alone.max, 1.0);
}

// A run's value axis takes in every item that came or changed since the last refresh, not only
// the newest: a run may bring many items between two refreshes, and a second run over the rows
// of the first overwrites them in place, its newest row still empty until the run ends.
TEST_F(CvChartTest, TheValueAxisTakesInEveryItemSinceTheLastRefresh) {
    struct Case {
        const char* what;
        bool vertical;
        bool overwrite;
    };
    const Case cases[] = {
        {"bars, items added", true, false},
        {"bars, rows overwritten", true, true},
        {"rows, items added", false, false},
        {"rows, rows overwritten", false, true},
    };
    CjeUpdate& throttle = Chart().GetThrottle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetItems(20);
        for (int i = 0; i < 20; ++i)
            a->SetValue(i, 0.5);
        SetVertical(c.vertical);
        Params().scaleA.SetRange(CjeMinMaxReal(-1, 1));
        throttle.Init(100, 1, true);
        throttle.m_ownerValue = 20;
        Reset();

        // Twenty items between two refreshes: their extremes lie in the middle, and the
        // newest of them (the one shown last) lies inside the axis.
        const int first = c.overwrite ? 0 : 20;
        if (!c.overwrite)
            SetItems(40);
        for (int i = first; i < 40; ++i)
            a->SetValue(i, 0.5);
        a->SetValue(first + 5, 8.0);
        a->SetValue(first + 12, -7.0);
        for (int i = first; i < 40; ++i) {
            const CjeHintNote note{c.overwrite ? CjeHint::ItemOverwrite : CjeHint::ItemRecorded, nullptr,
                                   CjeHintItem{i}};
            CjeViewHint wrapped(note);
            view->OnUpdate(nullptr, HintNumber(note.hint), &wrapped);
        }
        view->OnUpdate(nullptr, HintNumber(CjeHint::RunningTick), nullptr);
        view->OnUpdate(nullptr, HintNumber(CjeHint::LoggerStopped), nullptr);
        // Each end grows by whole spans of the axis as it stood (2): -1 - 3 x 2 and 1 + 4 x 2.
        const CjeMinMaxReal axis = Params().scaleA.GetAscendingShown();
        EXPECT_DOUBLE_EQ(axis.min, -7.0);
        EXPECT_DOUBLE_EQ(axis.max, 9.0);
    }
}
