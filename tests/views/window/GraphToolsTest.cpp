// The Graph window's mouse tools, driven by mouse messages sent to the view.
#include "tests/views/window/GraphViewFixture.h"

#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/objects/CjeCaption.h"

#include <algorithm>
#include <cmath>

namespace graph_tools_test {

namespace {

class GraphToolsTest : public GraphViewFixture {
protected:
    GraphToolsTest() { m_dragDistance = GetSystemMetrics(SM_CXDRAG); }
    ~GraphToolsTest() override {
        SystemParametersInfo(SPI_SETDRAGWIDTH, static_cast<UINT>(m_dragDistance), nullptr, 0);
    }

    void Send(UINT message, UINT flags, POINT p) {
        view->SendMessage(message, flags, MAKELPARAM(p.x, p.y));
        AfxPumpWaitingMessages();
    }
    void Click(POINT p, UINT flags = 0) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON | flags, p);
        Send(WM_LBUTTONUP, flags, p);
    }
    const CdwGraphPane& Pane() {
        view->EnsureLayout();
        return view->Graph().Pane(0);
    }
    // Points in the zones of the left and bottom axes.
    POINT LeftNumbers() {
        const CdwAxis& a = Pane().LeftAxis();
        return POINT{a.GetPosition() - 2 * a.GetTickLength() - 2, (a.GetStart() + a.GetEnd()) / 2};
    }
    POINT LeftTitle() {
        const CdwAxis& a = Pane().LeftAxis();
        return POINT{a.GetBand().left + 1, (a.GetStart() + a.GetEnd()) / 2};
    }
    POINT BottomNumbers() {
        const CdwAxis& a = Pane().XAxis();
        return POINT{(a.GetStart() + a.GetEnd()) / 2, a.GetPosition() + 2 * a.GetTickLength() + 2};
    }
    // The title zone lies between the numbers and the footer strip.
    POINT BottomTitle() {
        const CdwAxis& a = Pane().XAxis();
        CdwGraphHit hit;
        for (int y = a.GetBand().bottom - 1; y > a.GetPosition(); --y) {
            hit.point = POINT{(a.GetStart() + a.GetEnd()) / 2, y};
            view->HitTest(hit);
            if (hit.code == 8 && hit.subCode == CdwAxis::kZoneTitle)
                return hit.point;
        }
        ADD_FAILURE() << "no title zone";
        return hit.point;
    }
    static POINT Offset(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }
    static std::pair<double, double> Shown(CjeChannel* c) {
        const CjeMinMaxReal& r = c->GetScale().GetShownRange();
        return {r.min, r.max};
    }

private:
    int m_dragDistance = 10;
};

TEST_F(GraphToolsTest, ALeftClickOnTheFooterPostsTheSettingsCommandAndNothingElse) {
    const RECT footer = view->Graph().GetFooterRect();
    ASSERT_GT(footer.bottom, footer.top);
    // A point of the footer that no axis band covers.
    CdwGraphHit hit;
    for (int x = footer.left; x < footer.right && hit.code != 1; x += 4) {
        hit.point = POINT{x, footer.bottom - 2};
        view->HitTest(hit);
    }
    ASSERT_EQ(hit.code, 1);
    Click(hit.point);
    EXPECT_EQ(main.commands, std::vector<UINT>{33627});
    EXPECT_TRUE(doc->hints.empty());
}

TEST_F(GraphToolsTest, ADragBeyondSixTimesTheDragDistanceStartsAZoomOrAZone) {
    SystemParametersInfo(SPI_SETDRAGWIDTH, 4, nullptr, 0);
    for (bool zone : {false, true}) {
        SCOPED_TRACE(zone ? "zone" : "zoom");
        engine().GetSys()->m_zoneActive = zone;
        Cursor().SetToolMode(1024);
        ASSERT_TRUE(Cursor().shown);
        const POINT start = PointOf(0, 5, 50);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, start);
        Send(WM_MOUSEMOVE, MK_LBUTTON, Offset(start, 5, 0));
        EXPECT_EQ(Cursor().toolMode, 1024) << "5 pixels are a click";
        Send(WM_MOUSEMOVE, MK_LBUTTON, Offset(start, 25, 0));
        EXPECT_EQ(Cursor().toolMode, zone ? 7 : 3);
        EXPECT_TRUE(view->Tools().IsDragging());
        Send(WM_LBUTTONUP, 0, Offset(start, 25, 20));
        EXPECT_FALSE(view->Tools().IsDragging());
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        Cursor().Hide();
        Cursor().toolMode = 0;
    }
}

// A drag with a two-ended tool chooses the range the tool measures; it neither zooms nor
// leaves a line behind. A is 4 t, so its area from 5 s to 15 s is 400 V s.
TEST_F(GraphToolsTest, ADragWithTheAreaToolMeasuresTheDraggedRangeAndLeavesTheViewAsItWas) {
    SystemParametersInfo(SPI_SETDRAGWIDTH, 4, nullptr, 0);
    const auto bare = Screen();
    const auto x0 = Shown(time), a0 = Shown(chA), b0 = Shown(chB);
    for (bool placedFirst : {false, true}) {
        SCOPED_TRACE(placedFirst ? "the cursor placed before the press" : "the cursor following the mouse");
        Cursor().SetToolMode(64);
        ASSERT_EQ(Cursor().toolMode, 64);
        if (placedFirst)
            Click(PointOf(0, 18, 30));
        ASSERT_EQ(Cursor().dragging, !placedFirst);
        const POINT from = PointOf(0, 5, 50), to = PointOf(0, 15, 50);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
        for (int step = 1; step <= 10; ++step)
            Send(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + (to.x - from.x) * step / 10, from.y});
        Send(WM_LBUTTONUP, 0, to);
        EXPECT_EQ(Cursor().toolMode, 64) << "the tool stays";
        EXPECT_FALSE(Params().zoomView);
        EXPECT_TRUE(Shown(time) == x0 && Shown(chA) == a0 && Shown(chB) == b0) << "no scale changed";
        EXPECT_EQ(std::min(Cursor().position.anchorItem, Cursor().position.item), 5);
        EXPECT_EQ(std::max(Cursor().position.anchorItem, Cursor().position.item), 15);
        EXPECT_FALSE(Cursor().dragging) << "the release places the far end";
        EXPECT_DOUBLE_EQ(chA->GetMonitorSlot().reading.value, 400.0);
        EXPECT_FALSE(view->Tools().IsDragging());
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        // The screen is what a fresh paint with the figure shows: nothing stray stays.
        const auto shown = Screen();
        EXPECT_NE(CountDifferences(bare, shown), 0) << "the hatch is drawn";
        view->Invalidate(FALSE);
        Repaint();
        EXPECT_EQ(CountDifferences(shown, Screen()), 0);
        Cursor().Hide();
        Repaint();
        EXPECT_EQ(CountDifferences(bare, Screen()), 0) << "hiding the tool gives back the picture";
        Cursor().toolMode = 0;
    }
}

// The gradient tool's tangent touches the curve where the cursor stands, with the slope
// the tool reads, wherever the mouse is in height. A is 4 t: at 10 s the tangent is the
// line through (10 s, 40 V) of 4 V/s.
TEST_F(GraphToolsTest, TheGradientTangentTouchesTheCurveAtTheCursorWithItsSlope) {
    const auto bare = Screen();
    Cursor().SetToolMode(2);
    ASSERT_EQ(Cursor().toolMode, 2);
    // Placed with the mouse well below the curve.
    Click(PointOf(0, 10, 12));
    ASSERT_EQ(Cursor().position.item, 10);
    EXPECT_DOUBLE_EQ(chA->GetMonitorSlot().reading.value, 4.0);
    const auto shown = Screen();
    const CdwGraphPane& pane = Pane();
    const int b = PointOf(0, 10, 40).x;
    const int yTop = std::min(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
    const int yBottom = std::max(pane.LeftAxis().GetStart(), pane.LeftAxis().GetEnd());
    // The tangent's line in pixels, through two of its points.
    const POINT p = PointOf(0, 10, 40), q = PointOf(0, 15, 60);
    const double dx = q.x - p.x, dy = q.y - p.y, norm = std::hypot(dx, dy);
    int onTangent = 0, off = 0, left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
            // The cursor's line and the span marks at the ends of the left axis aside.
            if (bare[i] == shown[i] || x == b || y == yTop || y == yBottom)
                continue;
            const double distance = std::abs(dy * (x - p.x) - dx * (y - p.y)) / norm;
            // Half the thick line's width, and a pixel for the ends cut to whole pixels.
            (distance <= 4.5 ? onTangent : off)++;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_GT(onTangent, 40) << "a tangent is drawn";
    EXPECT_EQ(off, 0) << "every pixel of it lies on the line through the data point";
    EXPECT_LT(left, b - 10);
    EXPECT_GT(right, b + 10) << "it reaches both sides of the cursor";
    Cursor().Hide();
    Repaint();
    EXPECT_EQ(CountDifferences(bare, Screen()), 0);
    Cursor().toolMode = 0;
}

TEST_F(GraphToolsTest, DraggingTheLeftNumbersStretchesOneChannelWithCtrlAndEveryYChannelWithout) {
    struct Case {
        UINT keys;
        bool otherMoves;
    } cases[] = {{MK_CONTROL, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys ? "Ctrl" : "no keys");
        for (TestChannel* ch : {chA, chB})
            ch->GetScale().SetRange(CjeMinMaxReal(0, 100));
        Hint({CjeHint::AxisChannelChanged});
        const auto a0 = Shown(chA), b0 = Shown(chB), t0 = Shown(time);
        doc->hints.clear();
        const POINT at = LeftNumbers();
        Send(WM_LBUTTONDOWN, MK_LBUTTON | c.keys, at);
        EXPECT_EQ(view->Tools().GetPointerId(),
                  20000u + 2 * !Pane().LeftAxis().IsBeyondOrigin(Pane().LeftAxis().ValueAtPixel(at.x, at.y),
                                                                 Pane().LeftAxis().GetChannel()));
        Send(WM_MOUSEMOVE, MK_LBUTTON | c.keys, Offset(at, 0, -30));
        Send(WM_MOUSEMOVE, MK_LBUTTON | c.keys, Offset(at, 0, -40));
        Send(WM_LBUTTONUP, c.keys, Offset(at, 0, -40));
        EXPECT_FALSE(Shown(chA) == a0) << "the grabbed channel stretches";
        EXPECT_EQ(Shown(chB) == b0, !c.otherMoves);
        EXPECT_TRUE(Shown(time) == t0) << "x channels stay";
        EXPECT_GE(doc->Count(CjeHint::ScalesChanged), 1);
        EXPECT_EQ(doc->Count(CjeHint::AxisChannelChanged), 1) << "the release announces it once";
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
    }
}

// A stretch is read again at every move on the scale the last move left: the grabbed
// value has to stay under the pointer however many moves the drag is made of, and a channel
// that stretches with it keeps its own value there too.
TEST_F(GraphToolsTest, AStretchOfManySmallMovesKeepsTheGrabbedValueUnderThePointer) {
    struct Case {
        const char* name;
        UINT keys;
        int moves;
        int step;
    } cases[] = {{"Ctrl, 30 moves of 2 px down", MK_CONTROL, 30, 2},
                 {"Ctrl, one move of 60 px down", MK_CONTROL, 1, 60},
                 {"no keys, 20 moves of 3 px down", 0, 20, 3},
                 {"no keys, 25 moves of 2 px up", 0, 25, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chA->GetScale().SetRange(CjeMinMaxReal(-20, 110));
        chB->GetScale().SetRange(CjeMinMaxReal(0, 100));
        Hint({CjeHint::AxisChannelChanged});
        const CdwAxis& axis = Pane().LeftAxis();
        const POINT press{LeftNumbers().x, axis.ValueToPixelIn(50, -20, 110)};
        const double grabbed = axis.ValueAtPixel(press.x, press.y);
        ASSERT_NEAR(grabbed, 50, 1);
        const double origin = axis.GetStretchOrigin(axis.GetChannel());
        const int originPixel = axis.ValueToPixelIn(origin, -20, 110);
        // B's value level with the press, on its own range.
        const double grabbedB = 100 * (grabbed + 20) / 130;
        Send(WM_LBUTTONDOWN, MK_LBUTTON | c.keys, press);
        POINT at = press;
        for (int move = 1; move <= c.moves; ++move) {
            at.y += c.step;
            Send(WM_MOUSEMOVE, MK_LBUTTON | c.keys, at);
            const CjeMinMaxReal a = chA->GetScale().GetShownRange();
            ASSERT_LE(std::abs(Pane().LeftAxis().ValueToPixelIn(grabbed, a.min, a.max) - at.y), 1)
                << "move " << move << ": A shows " << a.min << " to " << a.max;
        }
        Send(WM_LBUTTONUP, c.keys, at);
        const CjeMinMaxReal a = chA->GetScale().GetShownRange();
        const CjeMinMaxReal b = chB->GetScale().GetShownRange();
        EXPECT_LE(std::abs(Pane().LeftAxis().ValueToPixelIn(origin, a.min, a.max) - originPixel), 1)
            << "the stretch origin keeps its place";
        EXPECT_EQ(a.max - a.min > 130, c.step > 0) << "a value pulled towards the origin spreads the axis";
        if (c.keys == MK_CONTROL) {
            EXPECT_EQ(b.min, 0);
            EXPECT_EQ(b.max, 100);
        } else {
            EXPECT_LE(std::abs(Pane().LeftAxis().ValueToPixelIn(grabbedB, b.min, b.max) - at.y), 1)
                << "B shows " << b.min << " to " << b.max;
        }
    }
}

// Analysis > Zone and a drag on the Graph: the rectangle drawn is the zone kept on the
// channels, the zone flag the menu ticks, and the band the Graph shows; a drag along the x
// axis marks the times alone. Two clicks still draw it, and a click after a zone is drawn
// leaves it as it is. A is 4 t; the times are the items.
TEST_F(GraphToolsTest, TheZoneDrawnIsTheZoneKeptTickedAndShown) {
    SystemParametersInfo(SPI_SETDRAGWIDTH, 4, nullptr, 0);
    struct Case {
        const char* name;
        bool clicks;
        double t1, a1, t2, a2;
        bool flat;
    } cases[] = {{"a diagonal drag", false, 5, 70, 15, 30, false},
                 {"a drag along x", false, 6, 50, 14, 50, true},
                 {"two clicks", true, 4, 20, 12, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().SetZone();
        ASSERT_EQ(Cursor().toolMode, 7);
        ASSERT_TRUE(Cursor().shown);
        const POINT from = PointOf(0, c.t1, c.a1), to = PointOf(0, c.t2, c.a2);
        if (c.clicks) {
            Click(from);
            Send(WM_MOUSEMOVE, 0, to);
            Click(to);
        } else {
            Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
            for (int step = 1; step <= 8; ++step)
                Send(WM_MOUSEMOVE, MK_LBUTTON,
                     POINT{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
            Send(WM_LBUTTONUP, 0, to);
        }
        EXPECT_TRUE(engine().GetSys()->m_zoneActive) << "Zone is ticked";
        EXPECT_NE(Cursor().toolMode, 7) << "the tool before the zone comes back";
        // The items nearest the two times, and the values of A at the two heights.
        const CjeScale& t = time->GetScale();
        ASSERT_TRUE(t.HasItemRange());
        EXPECT_EQ(t.GetValueLimits().min, std::min(c.t1, c.t2));
        EXPECT_EQ(t.GetValueLimits().max, std::max(c.t1, c.t2));
        const CjeScale& a = chA->GetScale();
        ASSERT_EQ(a.HasItemRange(), !c.flat);
        const double pixelOfA = 100.0 / (Pane().LeftAxis().GetStart() - Pane().LeftAxis().GetEnd());
        if (!c.flat) {
            EXPECT_NEAR(a.GetValueLimits().min, std::min(c.a1, c.a2), pixelOfA);
            EXPECT_NEAR(a.GetValueLimits().max, std::max(c.a1, c.a2), pixelOfA);
        }
        EXPECT_FALSE(chB->GetScale().HasItemRange()) << "B is on no axis of the pane";

        // The band: inside the times drawn, and inside the heights unless drawn along x.
        Repaint();
        const auto bits = Screen();
        const RECT plot = Pane().PlotRect();
        auto banded = [&](double tv, double av) {
            const POINT p = PointOf(0, tv, av);
            return bits[static_cast<std::size_t>(p.y) * kWidth + p.x] == 0xC0C0C0;
        };
        const double mid = (c.t1 + c.t2) / 2;
        EXPECT_TRUE(banded(mid, c.flat ? 90 : (c.a1 + c.a2) / 2 + 3));
        EXPECT_FALSE(banded(std::max(c.t1, c.t2) + 2, 55));
        EXPECT_FALSE(banded(std::min(c.t1, c.t2) - 2, 55));
        EXPECT_EQ(banded(mid, 95), c.flat) << "above the rectangle";
        EXPECT_EQ(bits[static_cast<std::size_t>(plot.top + 2) * kWidth + PointOf(0, mid, 0).x] == 0xC0C0C0,
                  c.flat);

        // A later click changes nothing of the zone.
        const CjeMinMaxReal kept = t.GetValueLimits();
        Click(PointOf(0, mid, 50));
        EXPECT_EQ(t.GetValueLimits().min, kept.min);
        EXPECT_EQ(t.GetValueLimits().max, kept.max);
        EXPECT_TRUE(engine().GetSys()->m_zoneActive);

        // Zone again gives the zone up: nothing is limited any more.
        engine().SetZone();
        EXPECT_FALSE(engine().GetSys()->m_zoneActive);
        EXPECT_FALSE(t.HasItemRange());
        EXPECT_FALSE(a.HasItemRange());
        Cursor().Hide();
        Cursor().toolMode = 0;
    }
}

TEST_F(GraphToolsTest, TheRightBandOpensTheRightSlotsMenuAndATextChannelIsRefused) {
    Params().format = ChartFormat::OneAxis;
    Hint({CjeHint::AxisChannelChanged});
    const RECT band = Pane().RightBand();
    ASSERT_GT(band.right, band.left);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, POINT{(band.left + band.right) / 2, (band.top + band.bottom) / 2});
    Send(WM_RBUTTONUP, 0, POINT{(band.left + band.right) / 2, (band.top + band.bottom) / 2});
    ASSERT_EQ(menu.opened, 1);
    auto* notes = static_cast<TestChannel*>(engine().GetSys()->CreateSOB(CjeSOBKind::TextChannel));
    auto* c = static_cast<TestChannel*>(engine().GetSys()->CreateSOB(CjeSOBKind::CalcChannel));
    // The menu was opened before these existed: open it again to list them.
    Send(WM_RBUTTONUP, 0, POINT{(band.left + band.right) / 2, (band.top + band.bottom) / 2});
    auto index = [&](CjeChannel* ch) {
        for (UINT id = 57000; id < 57100; ++id)
            if (menu.ChannelAt(id) == ch)
                return id;
        return 0u;
    };
    CjeChannel* before = Params().right[0];
    doc->hints.clear();
    view->OnCmdMsg(index(notes), CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Params().right[0], before);
    EXPECT_EQ(doc->Count(CjeHint::AxisChannelChanged), 0);
    EXPECT_TRUE(doc->popupCommands.empty()) << "the tool took the command";
    Send(WM_RBUTTONUP, 0, POINT{(band.left + band.right) / 2, (band.top + band.bottom) / 2});
    view->OnCmdMsg(index(c), CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Params().right[0], c);
    // A popup command the tool has no menu for goes to the document.
    view->OnCmdMsg(57321, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(doc->popupCommands, std::vector<unsigned>{57321});
}

// Voltage chosen for the x axis of a graph of two channels against time, beside an empty
// column: the other channel stands on the left axis, the empty column gets no axis, and the
// times, off the axes now, draw no line that would read as a channel of another axis.
TEST_F(GraphToolsTest, ChoosingAnXChannelPlotsTheOtherChannelAndNoEmptyColumnNorTheTimes) {
    TestChannel* empty =
        Make(CjeSOBKind::Variable, u"Data", u"", std::vector<double>(kItems, kMissingValue), 0, 100);
    time->m_colour = 0x02000000;
    Params().format = ChartFormat::TwoAxesFromZero;
    Hint({CjeHint::AxisChannelChanged});
    Repaint();
    ASSERT_EQ(Params().right[0], chB);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, BottomNumbers());
    Send(WM_RBUTTONUP, 0, BottomNumbers());
    ASSERT_EQ(menu.opened, 1);
    UINT voltage = 0;
    for (UINT id = 57000; id < 57100 && !voltage; ++id)
        if (menu.ChannelAt(id) == chA)
            voltage = id;
    ASSERT_NE(voltage, 0u);
    view->OnCmdMsg(voltage, CN_COMMAND, nullptr, nullptr);
    Repaint();
    EXPECT_EQ(Params().x[0], chA);
    EXPECT_EQ(Params().left[0], chB) << "the channel that stays stands on the left axis";
    EXPECT_FALSE(Params().IsStyle2Or4() && Params().right[0] == empty) << "no axis for the empty column";
    // The times draw nothing: the picture is the same with them hidden.
    const auto chosen = Screen();
    time->m_shown = false;
    view->Invalidate(FALSE);
    Repaint();
    EXPECT_EQ(CountDifferences(chosen, Screen()), 0) << "a line of the times is drawn";
    time->m_shown = true;
}

bool AcceptCaption(CjeCaptionEditRequest& request) {
    request.caption->m_text = u"Note";
    request.caption->m_option = true;
    return true;
}

TEST_F(GraphToolsTest, InCaptionModeAClickNearTheLastCaptionPointIsIgnored) {
    doc->seams.dialogs.caption = &AcceptCaption;
    view->OnCmdMsg(33606, CN_COMMAND, nullptr, nullptr);
    doc->seams.dialogs.caption = nullptr;
    ASSERT_EQ(Cursor().toolMode, 6);
    EXPECT_EQ(view->Tools().GetPointerId(), 0u);
    const POINT p = PointOf(0, 6, 60);
    Click(p);
    EXPECT_EQ(view->Tools().GetPointerId(), 21181u);
    const int afterFirst = Cursor().position.activePoint;
    const auto points = Cursor().position.points;
    Click(Offset(p, 1, 40));
    EXPECT_EQ(Cursor().position.activePoint, afterFirst) << "within 2 pixels in x";
    EXPECT_EQ(Cursor().position.points, points);
    Click(Offset(p, 40, 40));
    EXPECT_NE(Cursor().position.activePoint == afterFirst && Cursor().position.points == points, true);
}

bool CancelCaption(CjeCaptionEditRequest&) {
    return false;
}

bool DeleteCaption(CjeCaptionEditRequest& request) {
    request.deleted = true;
    return true;
}

TEST_F(GraphToolsTest, ADoubleClickedCaptionIsTakenIntoPlacementUnlessItsDialogDeletedIt) {
    const struct {
        const char* answer;
        bool (*dialog)(CjeCaptionEditRequest&);
        bool placed;
    } answers[] = {
        {"OK", &AcceptCaption, true}, {"Cancel", &CancelCaption, true}, {"Delete", &DeleteCaption, false}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        doc->seams.dialogs.caption = &AcceptCaption;
        view->OnCmdMsg(33606, CN_COMMAND, nullptr, nullptr);
        ASSERT_EQ(Cursor().toolMode, 6);
        Click(PointOf(0, 10, 20));
        auto* caption = dynamic_cast<CjeCaption*>(Cursor().caption);
        ASSERT_NE(caption, nullptr);
        Cursor().Clear();
        ASSERT_FALSE(Cursor().shown);
        Repaint();
        // Where the picture has the caption.
        POINT on{-1, -1};
        for (int y = 0; y < kHeight && on.x < 0; y += 3)
            for (int x = 0; x < kWidth && on.x < 0; x += 3) {
                CdwGraphHit hit;
                hit.point = POINT{x, y};
                if (view->HitTest(hit) && hit.caption)
                    on = hit.point;
            }
        ASSERT_GE(on.x, 0) << "the caption is drawn";

        doc->seams.dialogs.caption = a.dialog;
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, on);
        doc->seams.dialogs.caption = nullptr;
        const auto& all = engine().GetSys()->GetAll();
        const bool kept = std::find(all.begin(), all.end(), caption) != all.end();
        EXPECT_EQ(kept, a.placed);
        EXPECT_EQ(Cursor().toolMode == kToolFree && Cursor().caption == caption, a.placed);
        if (kept)
            Send(WM_LBUTTONUP, 0, on);
        Cursor().Clear();
        if (kept)
            caption->Remove();
    }
}

TEST_F(GraphToolsTest, ThePointerFollowsTheZone) {
    Cursor().SetToolMode(1024);
    struct Case {
        const char* where;
        POINT point;
        UINT id;
    } cases[] = {
        {"left title", LeftTitle(), 20005},
        {"bottom title", BottomTitle(), 20001},
        {"plot with a tool", PointOf(0, 10, 50), 21181},
    };
    for (const Case& c : cases) {
        Send(WM_MOUSEMOVE, 0, c.point);
        EXPECT_EQ(view->Tools().GetPointerId(), c.id) << c.where;
    }
    // Numbers: towards the far end or towards the origin, by the side of the stretch origin.
    const CdwAxis& x = Pane().XAxis();
    Send(WM_MOUSEMOVE, 0, BottomNumbers());
    const POINT n = BottomNumbers();
    const bool beyond = x.IsBeyondOrigin(x.ValueAtPixel(n.x, n.y), Pane().LeftAxis().GetChannel());
    EXPECT_EQ(view->Tools().GetPointerId(), beyond ? 20004u : 20003u);
    Cursor().Hide();
    Cursor().toolMode = 0;
    Send(WM_MOUSEMOVE, 0, PointOf(0, 10, 50));
    EXPECT_EQ(view->Tools().GetPointerId(), 0u) << "the arrow without a tool";
}

} // namespace

} // namespace graph_tools_test
