// The cursor's figures over the Graph window, drawn by the picture for the engine's real
// cursor: XOR on screen, so that showing and hiding a figure gives back every pixel.
#include "tests/views/window/GraphViewFixture.h"

#include <set>

namespace {

class GraphOverlayTest : public GraphViewFixture {
protected:
    // The picture of the view's graph in a memory surface.
    struct Picture {
        GraphSurface surface{kWidth, kHeight};
        CdwGraph graph;
    };
    std::unique_ptr<Picture> Draw() {
        auto p = std::make_unique<Picture>();
        CvGraphSource* source = view->Source();
        p->graph.Attach(&source->Refresh(), source);
        const RECT rect{1, 1, kWidth - 1, kHeight - 1};
        EXPECT_TRUE(p->graph.Paint(&p->surface.dc, rect, rect));
        return p;
    }
    // The cursor in a mode with its first end on `item` and its second on `anchor`.
    void Place(int mode, int item, int anchor, bool secondCorner = false) {
        CjeCursor& c = Cursor();
        c.toolMode = mode;
        c.shown = true;
        c.lock = false;
        CjeCursorPosition& p = c.position;
        p.pane = 0;
        p.xChannel = time;
        p.readChannel = chA;
        p.secondChannel = chA;
        p.item = item;
        p.anchorItem = anchor;
        p.x = time->GetValue(item);
        p.y = 42.0;
        p.value = chA->GetValue(item);
        p.anchorValue = chA->GetValue(anchor);
        p.rectStarted = secondCorner ? 1 : 0;
        p.drawCount = 1;
        p.ctrlKey = false;
        p.points = {0.3, 0.7, 0.4, 0.8, 0.7, 0.6, 0, 0};
    }
    // Pixels of a column or a row that changed between two pictures.
    static int ChangedInColumn(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                               int x, int top, int bottom) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            n += a[static_cast<std::size_t>(y) * kWidth + x] != b[static_cast<std::size_t>(y) * kWidth + x];
        return n;
    }
    static int ChangedInRow(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int y,
                            int left, int right) {
        int n = 0;
        for (int x = left; x <= right; ++x)
            n += a[static_cast<std::size_t>(y) * kWidth + x] != b[static_cast<std::size_t>(y) * kWidth + x];
        return n;
    }
    static std::set<int> ChangedColumns(const std::vector<std::uint32_t>& a,
                                        const std::vector<std::uint32_t>& b) {
        std::set<int> out;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                out.insert(static_cast<int>(i % kWidth));
        return out;
    }
};

TEST_F(GraphOverlayTest, ShowingAndHidingEveryFigureGivesBackEveryPixel) {
    // The caption being placed, for mode 6.
    auto* caption = static_cast<CjeCaption*>(engine().GetSys()->CreateSOB(CjeSOBKind::GraphCaption));
    ASSERT_NE(caption, nullptr);
    caption->m_text = u"Placed here";
    caption->m_option = true;
    Cursor().caption = caption;
    Cursor().variable = chA;
    struct Case {
        int mode;
        bool secondCorner;
    } cases[] = {{1, false},    {1, true},     {2, false},    {2, true},     {3, false},    {3, true},
                 {7, false},    {7, true},     {5, false},    {6, false},    {9, false},    {10, false},
                 {16, false},   {32, false},   {48, false},   {64, false},   {80, false},   {128, false},
                 {144, false},  {256, false},  {272, false},  {512, false},  {528, false},  {1024, false},
                 {1040, false}, {2048, false}, {2064, false}, {4096, false}, {4112, false}, {4, false}};
    // Ends in the middle, then ends on the axis lines: item 0 stands on the y axis, and
    // the zero of B's values lies on the x axis.
    const std::pair<int, int> ends[] = {{14, 6}, {0, 20}};
    for (auto [item, anchor] : ends)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.secondCorner ? " with corner" : "")
                                            << " items " << item << ", " << anchor);
            Place(c.mode, item, anchor, c.secondCorner);
            auto p = Draw();
            const auto before = p->surface.Bits();
            p->graph.ShowOverlay(&p->surface.dc);
            const auto shown = p->surface.Bits();
            // On the axis lines a figure may be all axis: only the middle ends must show.
            if (item == 14) {
                EXPECT_NE(CountDifferences(before, shown), 0) << "a figure is drawn";
            }
            // No pixel of an axis line changes while the figure is up.
            const CdwGraphPane& pane = p->graph.Pane(0);
            const int yTop = std::min(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
            const int yBottom = std::max(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
            const int xLeft = std::min(pane.XAxis().GetStart(), pane.XAxis().GetEnd());
            const int xRight = std::max(pane.XAxis().GetStart(), pane.XAxis().GetEnd());
            EXPECT_EQ(ChangedInColumn(before, shown, pane.LeftAxis().GetPosition(), yTop, yBottom), 0);
            EXPECT_EQ(ChangedInColumn(before, shown, pane.RightAxis().GetPosition(), yTop, yBottom), 0);
            EXPECT_EQ(ChangedInRow(before, shown, pane.XAxis().GetPosition(), xLeft, xRight), 0);
            p->graph.HideOverlay(&p->surface.dc);
            EXPECT_EQ(CountDifferences(before, p->surface.Bits()), 0) << "hidden again";
        }
}

TEST_F(GraphOverlayTest, BothEndsOnOneItemDrawOneLineAndAHeadOnly) {
    Place(16, 10, 10);
    auto p = Draw();
    const auto before = p->surface.Bits();
    p->graph.ShowOverlay(&p->surface.dc);
    const auto shown = p->surface.Bits();
    const CdwGraphPane& pane = p->graph.Pane(0);
    const int yTop = std::min(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
    const int yBottom = std::max(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
    int fullColumns = 0;
    for (int x : ChangedColumns(before, shown))
        fullColumns += ChangedInColumn(before, shown, x, yTop, yBottom) > (yBottom - yTop) / 2;
    EXPECT_EQ(fullColumns, 1);
    // The head stays next to the line: a zero-length arrow has no shaft.
    const std::set<int> columns = ChangedColumns(before, shown);
    EXPECT_LE(*columns.rbegin() - *columns.begin(), 12);
}

TEST_F(GraphOverlayTest, AnEndWhoseXIsMissingDrawsNothing) {
    time->m_values.erase(14);
    time->ResetOrder();
    Place(16, 14, 6);
    auto p = Draw();
    const auto before = p->surface.Bits();
    p->graph.ShowOverlay(&p->surface.dc);
    const auto shown = p->surface.Bits();
    const CdwGraphPane& pane = p->graph.Pane(0);
    const CdwScale& xs = pane.XAxis().GetChannel()->GetScale();
    const int a = pane.XAxis().ValueToPixelIn(6, xs.shownMin, xs.shownMax);
    const std::set<int> columns = ChangedColumns(before, shown);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(*columns.begin(), a) << "only the other end's line";
    EXPECT_EQ(*columns.rbegin(), a);
}

// After a zoom an end of the tool may lie outside the shown x range: its line would stand
// over the axis numbers, where nothing redraws it away.
TEST_F(GraphOverlayTest, AnEndOutsideTheShownRangeDrawsNothingBesideThePlot) {
    time->GetScale().SetRange(CjeMinMaxReal(5, 15));
    time->GetScale().Recompute();
    struct Case {
        int mode, item, anchor;
    } cases[] = {{1024, 2, 2}, {16, 10, 2}, {64, 10, 2}, {128, 18, 10}, {4096, 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        Place(c.mode, c.item, c.anchor);
        auto p = Draw();
        const auto before = p->surface.Bits();
        p->graph.ShowOverlay(&p->surface.dc);
        const auto shown = p->surface.Bits();
        const CdwGraphPane& pane = p->graph.Pane(0);
        const int yTop = std::min(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
        const int yBottom = std::max(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
        const int xLeft = std::min(pane.XAxis().GetStart(), pane.XAxis().GetEnd());
        const int xRight = std::max(pane.XAxis().GetStart(), pane.XAxis().GetEnd());
        int inside = 0, outside = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == shown[i])
                continue;
            const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
            (x >= xLeft && x <= xRight && y >= yTop && y <= yBottom ? inside : outside)++;
        }
        EXPECT_EQ(outside, 0);
        if (c.mode != 1024) {
            EXPECT_GT(inside, 0) << "the end inside the range is drawn";
        }
        p->graph.HideOverlay(&p->surface.dc);
        EXPECT_EQ(CountDifferences(before, p->surface.Bits()), 0);
    }
}

TEST_F(GraphOverlayTest, InThreePanesOnlyThePanesWithChannelsDraw) {
    Params().paneLayout = 2;
    Params().left = {nullptr, nullptr, chA};
    Params().right = {nullptr, nullptr, nullptr};
    Place(1, 10, 10);
    Cursor().position.pane = 2;
    auto p = Draw();
    const auto before = p->surface.Bits();
    p->graph.ShowOverlay(&p->surface.dc);
    const auto shown = p->surface.Bits();
    const RECT lower = p->graph.Pane(2).PaneRect();
    int inLower = 0, elsewhere = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != shown[i])
            (CRect(lower).PtInRect(POINT{static_cast<int>(i % kWidth), static_cast<int>(i / kWidth)})
                 ? inLower
                 : elsewhere)++;
    EXPECT_GT(inLower, 0);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(GraphOverlayTest, TheViewKeepsItsFigureThroughHintsAndRepaints) {
    Place(1, 10, 10);
    Hint({CjeHint::CursorShown});
    EXPECT_TRUE(view->Graph().IsOverlayShown());
    const auto shown = Screen();
    // A repaint puts the figure back over the fresh picture.
    view->Invalidate(FALSE);
    Repaint();
    EXPECT_EQ(CountDifferences(shown, Screen()), 0);
    // A move erases the old figure and draws the new one: the screen then is what a
    // fresh paint with the figure shows.
    const CjeCursorPosition from = Cursor().position;
    Place(1, 15, 15);
    const CjeCursorPosition to = Cursor().position;
    CjeCursorMove move{&from, &to};
    Hint({CjeHint::CursorMoved, nullptr, &move});
    const auto moved = Screen();
    view->Invalidate(FALSE);
    Repaint();
    EXPECT_EQ(CountDifferences(moved, Screen()), 0);
    Hint({CjeHint::CursorHidden});
    EXPECT_FALSE(view->Graph().IsOverlayShown());
    const auto hidden = Screen();
    view->Invalidate(FALSE);
    Repaint();
    EXPECT_EQ(CountDifferences(hidden, Screen()), 0);
}

TEST_F(GraphOverlayTest, TheGradientTangentHasOneLengthForAnySlope) {
    // The tangent's long side: the changed pixels off the cursor's line and off the span
    // marks at the ends of the left axis.
    auto measure = [&](double slope) {
        std::vector<double> values;
        for (int i = 0; i < kItems; ++i)
            values.push_back(slope * i);
        Fill(chA, values);
        chA->GetScale().SetRange(CjeMinMaxReal(slope * 10 - 50, slope * 10 + 50));
        Place(2, 10, 10);
        auto p = Draw();
        const auto before = p->surface.Bits();
        p->graph.ShowOverlay(&p->surface.dc);
        const auto shown = p->surface.Bits();
        const CdwGraphPane& pane = p->graph.Pane(0);
        const CdwScale& xs = pane.XAxis().GetChannel()->GetScale();
        const int b = pane.XAxis().ValueToPixelIn(10, xs.shownMin, xs.shownMax);
        const int yTop = std::min(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
        const int yBottom = std::max(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                if (before[i] == shown[i] || x == b || y == yTop || y == yBottom)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        const int w = right - left + 1, h = bottom - top + 1;
        return std::max(w, h) - std::min(w, h);
    };
    const int flat = measure(0.0);
    const int steep = measure(1000.0);
    EXPECT_GT(flat, 40);
    EXPECT_NEAR(steep, flat, 2);
}

TEST_F(GraphOverlayTest, MovingOneEndOfTheHatchOrTheStairsDrawsOnlyWhatChanged) {
    for (int mode : {80, 4112}) {
        SCOPED_TRACE(mode);
        Place(mode, 15, 4);
        auto p = Draw();
        p->graph.ShowOverlay(&p->surface.dc);
        const CdwCursorPos from = view->Source()->GetPosition();
        Place(mode, 17, 4);
        const CdwCursorPos to = view->Source()->GetPosition();
        p->graph.MoveOverlay(&p->surface.dc, from, to);
        const int strokes = p->graph.Pane(0).GetLastMoveStrokes();
        EXPECT_GE(strokes, 1);
        EXPECT_LE(strokes, 6) << "a few strokes near the moved end, not both figures";
        // The same picture as a fresh one with the new figure.
        auto fresh = Draw();
        fresh->graph.ShowOverlay(&fresh->surface.dc);
        EXPECT_EQ(CountDifferences(p->surface.Bits(), fresh->surface.Bits()), 0);
    }
}

} // namespace
