// The Model window's view over a real engine document with the layout part: its mapping
// and zoom, the connecting lines' geometry, the print tiling, hit testing, its commands and
// the mouse tools, with the pointer moves and the window under a point recorded.
#include "tests/views/window/ModelViewFixture.h"

#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeRule.h"
#include "views/model/CvModelKinds.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/system/Clock.h"
#include "views/window/CvModelPreview.h"

#include <cmath>

namespace {

// Checks the model view from its pure geometry functions up to whole user actions. The mapping and
// line tests call free functions with plain rectangles and numbers; the others place boxes through
// the fixture, drive the current tool or send commands, keys and mouse moves, and then read back
// rectangles, selection, hints, tips or pixels. Commands that create an object leave the
// drag-create tool current, so those tests end with a release that finishes the drag. State
// outside the fixture, such as the millisecond clock, is put back by the test that changed it.
class ModelViewTest : public ModelViewFixture {};

int CountDarkPixels(const std::vector<std::uint32_t>& bits) {
    // A pixel counts when its three colour bytes add up to less than 384, an average below 128;
    // the top byte is left out. Mid grey, 128 three times, gives exactly 384 and does not count,
    // while pure red with 255 does.
    int n = 0;
    for (std::uint32_t p : bits)
        n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
    return n;
}

// The pixels of a page image.
std::vector<std::uint32_t> PagePixels(const CBitmap* page, int& width) {
    BITMAP bm{};
    // Zeroed before the checks, so a missing page gives width 0 together with an empty vector.
    width = 0;
    if (!page || !page->GetBitmap(&bm))
        return {};
    width = bm.bmWidth;
    // The surface has the bitmap's own size, so pixel i of the result lies at column i % width and
    // row i / width.
    GraphSurface s(bm.bmWidth, bm.bmHeight);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap* old = source.SelectObject(const_cast<CBitmap*>(page));
    s.dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &source, 0, 0, SRCCOPY);
    // The page goes back out of the context before the context is destroyed; a bitmap can be
    // selected into one memory context at a time, and its owner may need it next.
    source.SelectObject(old);
    return s.Bits();
}

// Kept at namespace level because the clock is installed as a plain function address, which cannot
// carry a captured variable.
DWORD g_tipClock = 0;
DWORD TipClock() {
    return g_tipClock;
}

} // namespace

TEST(ModelMapping, ExtentsAndOutwardRounding) {
    struct Case {
        double zoom;
        int window, viewport;
    } cases[] = {
        {1.0, 4096, 4096}, {0.5, 4096, 2048}, {2.0, 2048, 4096}, {0.125, 4096, 512}, {4.0, 1024, 4096}};
    for (const Case& c : cases) {
        // At 96 pixels an inch, viewport divided by window is the zoom, and the larger of the two
        // stays at 4096: zoom 0.5 shrinks the viewport to 2048, and zoom 2 shrinks the window to
        // 2048 instead.
        const CvModelAxis axis = CvModelAxisOf(96, c.zoom);
        EXPECT_EQ(axis.window, c.window) << c.zoom;
        EXPECT_EQ(axis.viewport, c.viewport) << c.zoom;
    }
    const CvModelAxis half = CvModelAxisOf(96, 0.5);
    // The near edges round down and the far edges up, so a repaint covers each pixel touched: 1
    // becomes 0.5 and then 0, and 3 becomes 1.5 and then 2.
    const RECT device = CvModelToDevice(RECT{1, 1, 3, 3}, half, half);
    EXPECT_TRUE(RectIs(device, 0, 0, 2, 2));
    // Rounding must go outward below zero too: -3 becomes -1.5 and then -2, where cutting off the
    // fraction would give -1 and lose a row.
    const RECT negative = CvModelToDevice(RECT{-3, -3, -1, -1}, half, half);
    EXPECT_TRUE(RectIs(negative, -2, -2, 0, 0));
    // Zooms the mapping would divide by are mended before they reach it.
    EXPECT_EQ(CvModelClampZoom(5), 4.0);
    // Zero, negative and not-a-number zooms fall back to 1, whereas a small positive one is raised
    // to the lower limit of 0.125.
    EXPECT_EQ(CvModelClampZoom(0), 1.0);
    EXPECT_EQ(CvModelClampZoom(-2), 1.0);
    EXPECT_EQ(CvModelClampZoom(std::nan("")), 1.0);
    EXPECT_EQ(CvModelClampZoom(0.01), 0.125);
}

TEST(ModelMapping, FitZoomAndPrintTiling) {
    // The fit leaves 12 units beside the model: 800 / 1012 is 0.7905 across. Down it would be 800
    // / 512, about 1.56, so the width decides.
    EXPECT_NEAR(CvModelFitZoom(SIZE{800, 800}, 96, 96, SIZE{1000, 500}), 0.7905, 0.00005);
    EXPECT_EQ(CvModelFitZoom(SIZE{800, 800}, 96, 96, SIZE{0, 0}), 0) << "an empty model is not fitted";

    // A page of 1000 by 1400 pixels at 96 an inch holds as many units at zoom 1: 3000 / 1000 gives
    // three pages across, and 1000 / 1400 rounds up to one down. At zoom 2 the page holds 500 by
    // 700 units, which makes 6 across and 2 down.
    const CvModelTiling pages = CvModelTile(SIZE{1000, 1400}, 96, 96, 1.0, SIZE{3000, 1000}, false);
    EXPECT_EQ(pages.pageWidth, 1000);
    EXPECT_EQ(pages.pageHeight, 1400);
    EXPECT_EQ(pages.across, 3);
    EXPECT_EQ(pages.down, 1);
    EXPECT_EQ(pages.count, 3);
    // With the last argument true the same model goes on one page, whatever its extent.
    EXPECT_EQ(CvModelTile(SIZE{1000, 1400}, 96, 96, 1.0, SIZE{3000, 1000}, true).count, 1);
    // At zoom 2 a page holds half as many units each way.
    EXPECT_EQ(CvModelTile(SIZE{1000, 1400}, 96, 96, 2.0, SIZE{3000, 1000}, false).count, 12);
}

TEST(ModelLines, EndsAndArrowheads) {
    POINT from{}, to{};
    // Side by side: the middles of the facing edges.
    CvModelLineEnds(RECT{0, 0, 40, 20}, RECT{100, 10, 140, 30}, from, to);
    // The first box ends at x 40 and has its middle at (0 + 20) / 2 = 10; the second begins at 100
    // with its middle at (10 + 30) / 2 = 20.
    EXPECT_EQ(from.x, 40);
    EXPECT_EQ(from.y, 10);
    EXPECT_EQ(to.x, 100);
    EXPECT_EQ(to.y, 20);
    // The second box on the left: from the first's left edge to the second's right edge.
    CvModelLineEnds(RECT{100, 10, 140, 30}, RECT{0, 0, 40, 20}, from, to);
    EXPECT_EQ(from.x, 100);
    EXPECT_EQ(to.x, 40);
    // One above the other: the centres of the facing edges.
    CvModelLineEnds(RECT{0, 0, 40, 20}, RECT{10, 100, 50, 120}, from, to);
    // The first box's centre is x 20 and its lower edge y 20; the second's centre is (10 + 50) / 2
    // = 30 and its upper edge y 100.
    EXPECT_EQ(from.x, 20);
    EXPECT_EQ(from.y, 20);
    EXPECT_EQ(to.x, 30);
    EXPECT_EQ(to.y, 100);

    struct Case {
        // The back of the head lies a quarter of the way along the line, 25 of 100 and 5 of 20.
        // The tip is h times 0.866 further on, and each back corner is half of h to the side, so h
        // = 5 gives 2.5, rounded to 3.
        LONG length;
        LONG tip, back, side;
    } cases[] = {
        {100, 35, 25, 6}, // h = 12: tip at 25 + 10.39
        {20, 9, 5, 3},    // h = 5: tip at 5 + 4.33
    };
    for (const Case& c : cases) {
        // Element 0 is the tip; the other two are the back corners, mirrored across the line.
        POINT head[3];
        CvModelArrowHead(POINT{0, 0}, POINT{c.length, 0}, head);
        EXPECT_EQ(head[0].x, c.tip) << c.length;
        EXPECT_EQ(head[0].y, 0);
        EXPECT_EQ(head[1].x, c.back) << c.length;
        // Compared without its sign, since which back corner comes first is left open; the last
        // check below needs just the mirror image.
        EXPECT_EQ(std::abs(head[1].y), c.side) << c.length;
        EXPECT_EQ(head[2].x, c.back);
        EXPECT_EQ(head[2].y, -head[1].y);
    }
    // A line without length has no direction to divide by, so the head shrinks to the point
    // itself.
    POINT degenerate[3];
    CvModelArrowHead(POINT{7, 7}, POINT{7, 7}, degenerate);
    EXPECT_EQ(degenerate[0].x, 7);
    EXPECT_EQ(degenerate[2].y, 7);
}

TEST_F(ModelViewTest, ZoomCommandsMoveTheCheckMarkAndClamp) {
    Command(35080); // 400 %
    // The check mark is read by asking the view for the command's state, as a menu does before it
    // opens.
    EXPECT_EQ(Update(35080).checked, 1);
    Command(35079); // 200 %
    EXPECT_EQ(Update(35080).checked, 0);
    EXPECT_EQ(Update(35079).checked, 1);
    // Zooms set from code pass the same limits: 5 is cut to 4, and 0 becomes 1.
    view->SetViewZoom(5);
    EXPECT_EQ(Data().GetZoom(), 4.0);
    view->SetViewZoom(0);
    EXPECT_EQ(Data().GetZoom(), 1.0);

    // Fitting an empty model keeps the zoom; a model is fitted into the window.
    view->SetViewZoom(2.0);
    // The fit zoom of an empty model is 0, which means that there is nothing to fit and must not
    // become the zoom.
    view->ZoomToFit();
    EXPECT_EQ(Data().GetZoom(), 2.0);
    Box(CjeSOBKind::Variable, RECT{1000, 600, 1100, 700});
    Command(CvModel::kZoomToFitCommand);
    EXPECT_TRUE(Data().GetZoomToFit());
    EXPECT_EQ(Update(CvModel::kZoomToFitCommand).checked, 1);
    // The box reaches x 1100 and y 700, and 12 units are added each way. 500 / 1112 is about 0.450
    // and 400 / 712 about 0.562, so the smaller, the width's, is taken.
    EXPECT_NEAR(Data().GetZoom(), std::min(500.0 / 1112, 400.0 / 712), 0.001);
    // The same command switches fitting off again, and the zoom then returns to 1, not to the 2
    // that was set before the fit.
    Command(CvModel::kZoomToFitCommand);
    EXPECT_FALSE(Data().GetZoomToFit());
    EXPECT_EQ(Data().GetZoom(), 1.0);
}

TEST_F(ModelViewTest, HitBoxPrefersHandlesThenPaintThenTheNearestCentre) {
    // The two boxes share the area from x 150 to 200 and y 140 to 180, and the first probe, at
    // (170, 160), lies inside it.
    CvModelVOB* first = Box(CjeSOBKind::Constant, RECT{100, 100, 200, 180});
    CvModelVOB* second = Box(CjeSOBKind::Constant, RECT{150, 140, 250, 220});
    ASSERT_TRUE(first && second);
    int handle = -1;
    // Both painted where they overlap: the later box, drawn on top, wins.
    EXPECT_EQ(view->HitBox(At(170, 160), nullptr, &handle), second);
    // Handle 0 means that the body of the box was hit and none of its handles.
    EXPECT_EQ(handle, 0);
    // A handle of a selected box wins over the box drawn above it.
    view->SelectBox(first, false);
    // Handle 5 belongs to the right edge, x about 200, which falls within the second box's span of
    // 150 to 250. Without the rule for handles the box on top could take the hit.
    const POINT corner = first->GetHandlePoint(5);
    EXPECT_EQ(view->HitBox(view->LogicalToDevice(corner), nullptr, &handle), first);
    EXPECT_EQ(handle, 5);
    // On empty ground the result is null, so callers have to test it.
    EXPECT_EQ(view->HitBox(At(400, 400), nullptr, &handle), nullptr);
}

TEST_F(ModelViewTest, DeletingSendsItsHintsAroundTheDeletion) {
    CvModelVOB* box = Box(CjeSOBKind::Constant, RECT{100, 100, 160, 150});
    ASSERT_TRUE(box);
    // Remembered before the deletion; afterwards the pointer serves as an address to search for
    // and is not followed.
    CjeSOB* constant = box->GetObject();
    for (UINT key : {UINT{VK_DELETE}, UINT{VK_BACK}}) {
        doc->hints.clear();
        // The first pass has deleted the box from above, so the second needs a new one and a new
        // object pointer.
        if (key == VK_BACK) {
            box = Box(CjeSOBKind::Constant, RECT{100, 100, 160, 150});
            constant = box->GetObject();
        }
        view->SelectBox(box, false);
        // Sent, not posted, so the deletion and its hints are complete when the call returns.
        view->SendMessage(WM_KEYDOWN, key, 1);
        const auto begin = std::find(doc->hints.begin(), doc->hints.end(), CjeHint::DeleteSelectionBegin);
        const auto end = std::find(doc->hints.begin(), doc->hints.end(), CjeHint::DeleteSelectionEnd);
        ASSERT_NE(begin, doc->hints.end()) << key;
        // The log keeps the order of arrival, so comparing positions in it shows that the begin
        // hint came first.
        EXPECT_LT(begin, end);
        const auto& all = engine().GetSys()->GetAll();
        // The object itself has left the document's list, not just its box on the plane.
        EXPECT_EQ(std::find(all.begin(), all.end(), constant), all.end()) << key;
        EXPECT_TRUE(Data().IsSelectionEmpty());
    }
}

TEST_F(ModelViewTest, CreatingFromTheCreateBar) {
    engine().SelectLogger();
    CjeLoggerPart* logger = engine().GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    // The state is written straight into the part, so the command's enabling can be tested without
    // a logger at work.
    logger->m_state = CjeLoggerState::Running;
    EXPECT_FALSE(Update(35051).enabled) << "no new objects while a logger runs";
    logger->m_state = CjeLoggerState::Idle;
    EXPECT_TRUE(Update(35051).enabled);

    Box(CjeSOBKind::Constant, RECT{10, 10, 60, 50});
    // An older box is selected beforehand, so the single selection found after the command shows
    // that the new box replaced it.
    view->SelectBox(Data().GetVOB(0), false);
    doc->hints.clear();
    pointer = POINT{-100, -100}; // outside the window: the new box stays where it was placed
    Command(35051);
    EXPECT_EQ(doc->Count(CjeHint::ChannelCreated), 1);
    ASSERT_EQ(Selected().size(), 1u);
    CvModelVOB* created = Selected().front();
    EXPECT_EQ(created->GetObject()->GetKind(), CjeSOBKind::Variable);
    // The command leaves the drag-create tool current: the new box follows the pointer until a
    // release settles whether it stays.
    EXPECT_EQ(Tool().GetKind(), CvModelTool::kDragCreate);
    // Released over the view, the new variable stays.
    const POINT release{200, 150};
    Tool().OnMove(view.get(), MK_LBUTTON, release);
    Tool().OnLeftUp(view.get(), 0, release);
    EXPECT_EQ(Tool().GetKind(), CvModelTool::kSelect);
    const auto& all = engine().GetSys()->GetAll();
    EXPECT_NE(std::find(all.begin(), all.end(), created->GetObject()), all.end());
    const RECT& r = created->Rect();
    // While it is dragged the box is centred on the pointer, so its middle ends at the release
    // point (200, 150).
    EXPECT_EQ((r.left + r.right) / 2, 200);
    EXPECT_EQ((r.top + r.bottom) / 2, 150);

    // Released anywhere else, the new object goes again.
    Command(35052);
    ASSERT_EQ(Selected().size(), 1u);
    CjeSOB* constant = Selected().front()->GetObject();
    EXPECT_EQ(constant->GetKind(), CjeSOBKind::Constant);
    // With no window under the pointer the release counts as outside the view, even though its
    // point lies within the client area.
    under = nullptr;
    Tool().OnLeftUp(view.get(), 0, POINT{250, 100});
    const auto& after = engine().GetSys()->GetAll();
    // The object is gone by now, so just its address is looked up in the list.
    EXPECT_EQ(std::find(after.begin(), after.end(), constant), after.end());
}

TEST_F(ModelViewTest, ADraggedNewBoxStaysInTheClientArea) {
    Command(35051);
    ASSERT_EQ(Selected().size(), 1u);
    CvModelVOB* created = Selected().front();
    // The point (800, 700) lies 300 beyond the client area of 500 by 400 both ways; the box has to
    // stop at the far edges and may not follow it.
    Tool().OnMove(view.get(), MK_LBUTTON, POINT{kWidth + 300, kHeight + 300});
    const RECT& r = created->Rect();
    EXPECT_LE(r.right, kWidth);
    EXPECT_LE(r.bottom, kHeight);
    // The same limit holds at the near edges, where the box's left and top may not fall below 0.
    Tool().OnMove(view.get(), MK_LBUTTON, POINT{-300, -300});
    EXPECT_GE(created->Rect().left, 0);
    EXPECT_GE(created->Rect().top, 0);
    // Finishes the drag inside the view, so the drag-create tool is not left in the middle of its
    // work.
    Tool().OnLeftUp(view.get(), 0, POINT{100, 100});
}

TEST_F(ModelViewTest, SelectToolClicksBandsAndHandles) {
    CvModelVOB* a = Box(CjeSOBKind::Constant, RECT{50, 50, 110, 100});
    CvModelVOB* b = Box(CjeSOBKind::Constant, RECT{200, 60, 260, 110});
    CvModelVOB* c = Box(CjeSOBKind::Constant, RECT{50, 250, 110, 300});
    ASSERT_TRUE(a && b && c);
    Click(At(80, 70));
    // A plain click replaces the selection with the box that was hit; with Shift the next box is
    // added behind it, so the order of the clicks shows in the list.
    EXPECT_EQ(Selected(), std::vector<CvModelVOB*>{a});
    Click(At(230, 80), MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<CvModelVOB*>{a, b}));
    Click(At(400, 350));
    EXPECT_TRUE(Selected().empty()) << "a click on empty space clears the selection";

    // A band either way round selects the same boxes.
    Drag(At(20, 20), At(300, 150));
    const std::vector<CvModelVOB*> forwards = Selected();
    // The band from (20, 20) to (300, 150) takes in the first two boxes; the third begins at y
    // 250.
    EXPECT_EQ(forwards.size(), 2u);
    // Clears the first band's result, so the second band has to find the boxes itself.
    Click(At(400, 350));
    Drag(At(300, 150), At(20, 20));
    EXPECT_EQ(Selected(), forwards);

    // Handle 2 moves the top edge of every selected box.
    const POINT top = a->GetHandlePoint(2);
    Drag(view->LogicalToDevice(top), view->LogicalToDevice(POINT{top.x, top.y - 10}));
    // The edges move by the distance dragged, not to a common line: 50 becomes 40 here and 60
    // becomes 50 in the next box, with the other three edges left alone.
    EXPECT_TRUE(RectIs(a->Rect(), 50, 40, 110, 100));
    EXPECT_TRUE(RectIs(b->Rect(), 200, 50, 260, 110));
    EXPECT_TRUE(RectIs(c->Rect(), 50, 250, 110, 300)) << "not selected";
}

TEST_F(ModelViewTest, ArrowKeysOverAHandleGrowTheSelectionAndKeepThePointer) {
    CvModelVOB* a = Box(CjeSOBKind::Constant, RECT{50, 50, 110, 100});
    CvModelVOB* b = Box(CjeSOBKind::Constant, RECT{200, 60, 260, 110});
    view->SelectBox(a, false);
    view->SelectBox(b, true);
    const POINT handle = view->LogicalToDevice(a->GetHandlePoint(5));
    pointer = handle;
    // The tools ask for the pointer in screen coordinates, so the handle's client point is
    // converted before the key is sent.
    view->ClientToScreen(&pointer);
    view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    // One key press is one pixel, which at zoom 1 is one unit: the right edges go from 110 to 111
    // and from 260 to 261.
    EXPECT_TRUE(RectIs(a->Rect(), 50, 50, 111, 100));
    EXPECT_TRUE(RectIs(b->Rect(), 200, 60, 261, 110));
    ASSERT_FALSE(moves.empty());
    POINT now = moves.back();
    view->ScreenToClient(&now);
    // The pointer has followed the handle by the same pixel, so a further press would still find
    // it over the handle.
    EXPECT_EQ(now.x, handle.x + 1);
    EXPECT_EQ(now.y, handle.y);

    // Without a selection the arrow moves the pointer alone.
    view->SendMessage(WM_KEYUP, VK_RIGHT, 1);
    view->SelectBox(nullptr, false);
    moves.clear();
    const POINT before = pointer;
    view->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    // Exactly one move, one pixel down, in the screen coordinates in which the pointer is kept.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, before.x);
    EXPECT_EQ(moves[0].y, before.y + 1);
}

TEST_F(ModelViewTest, RightClicksEditInTheSelectToolAndSetValuesInTheRunTool) {
    CvModelVOB* variable = Box(CjeSOBKind::Variable, RECT{50, 50, 110, 100});
    CvModelVOB* group = Box(CjeSOBKind::Group, RECT{200, 50, 300, 150});
    ASSERT_TRUE(variable && group);
    std::vector<std::pair<CjeSOB*, int>> setters;
    // Stands in for the value setter: it notes the object and the mode number and returns no
    // window, so nothing opens.
    doc->seams.dialogs.valueSetter = [&](CjeDialog&, CjeSOB* object, bool, void*, int extra, double) {
        setters.push_back({object, extra});
        return std::unique_ptr<CjeValueWindow>();
    };
    std::vector<CjeSOB*> groups;
    // The group editor is replaced in the same way, so the call itself can be checked.
    doc->seams.dialogs.groupEditor = [&](CjeDialog&, CjeSys&, CjeSOB* g) {
        groups.push_back(g);
        return std::unique_ptr<CjeGroupWindow>();
    };
    // The select tool: the box's editor.
    Tool().OnRightDown(view.get(), MK_RBUTTON, At(250, 100));
    Tool().OnRightUp(view.get(), 0, At(250, 100));
    EXPECT_EQ(groups, std::vector<CjeSOB*>{group->GetObject()});

    // The run tool: the value setter in mode 1, and a click opens or closes a group.
    CvModelTool::MakeCurrent(CvModelTool::kRun);
    Tool().OnRightDown(view.get(), MK_RBUTTON, At(80, 70));
    Tool().OnRightUp(view.get(), 0, At(80, 70));
    ASSERT_EQ(setters.size(), 1u);
    // The setter is given the object behind the box, not the box, and the tool's mode comes
    // through as its extra argument.
    EXPECT_EQ(setters[0].first, variable->GetObject());
    EXPECT_EQ(setters[0].second, 1);
    auto* g = dynamic_cast<CjeGroup*>(group->GetObject());
    // Remembered as a value before the click, since the click is expected to flip it whichever way
    // it stood.
    const bool open = g->m_open;
    Click(At(250, 100));
    EXPECT_NE(g->m_open, open);
}

TEST_F(ModelViewTest, ABoxHandedOverAppearsAndAModelPrintsInTiles) {
    // Lies far outside the client area of 500 by 400, so it can be reached just by scrolling.
    CvModelVOB* box = Box(CjeSOBKind::Constant, RECT{2900, 900, 3000, 1000});
    ASSERT_TRUE(box);
    view->ReceiveVisual(box);
    EXPECT_GE(view->GetTotalSize().cx, 3000) << "the scroll sizes reach the new box";

    CDC printer;
    ASSERT_TRUE(printer.CreateCompatibleDC(nullptr));
    // The extent that the tiling uses is brought up to date first, so that it takes in the box
    // just placed.
    view->UpdateScrollSizesForced();
    const CvModelTiling t = CvModelTile(SIZE{1000, 1400}, 96, 96, 1.0, view->GetModelExtent(true), false);
    // Three pages across hold while the printed extent stays within 3000 units; 12 units of margin
    // would make 3012 and call for a fourth. Down, 1000 of a page's 1400 units are used.
    EXPECT_EQ(t.across, 3);
    EXPECT_EQ(t.down, 1);
}

TEST_F(ModelViewTest, APictureLeavesTheZoomAndFitAlone) {
    view->SetViewZoom(2.0);
    HENHMETAFILE empty = view->CreatePicture();
    // An empty model still gives a metafile, so the caller need not treat it as a failure.
    ASSERT_NE(empty, nullptr);
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(empty, sizeof header, &header);
    // A metafile without drawing records has bounds whose right edge is not beyond the left, so
    // the width shows that it is empty.
    EXPECT_LE(header.rclBounds.right - header.rclBounds.left, 0) << "nothing drawn";
    // The handle belongs to the caller, who has to delete each picture.
    DeleteEnhMetaFile(empty);
    EXPECT_EQ(Data().GetZoom(), 2.0);
    EXPECT_FALSE(Data().GetZoomToFit());

    Box(CjeSOBKind::Constant, RECT{20, 20, 120, 90});
    HENHMETAFILE picture = view->CreatePicture();
    ASSERT_NE(picture, nullptr);
    GetEnhMetaFileHeader(picture, sizeof header, &header);
    // At zoom 1, whatever the view's zoom: the box's 100 units are 100 pixels.
    EXPECT_NEAR(header.rclBounds.right - header.rclBounds.left, 100, 3);
    DeleteEnhMetaFile(picture);
    EXPECT_EQ(Data().GetZoom(), 2.0);
}

TEST_F(ModelViewTest, TheTooltipFollowsTheBoxUnderThePointer) {
    CvModelVOB* variable = Box(CjeSOBKind::Variable, RECT{50, 50, 110, 100});
    // Two units of free ground lie between this box and the one before it, which ends at x 110.
    CvModelVOB* constant = Box(CjeSOBKind::Constant, RECT{112, 50, 170, 100});
    ASSERT_TRUE(variable && constant);
    auto* speed = dynamic_cast<CjeChannel*>(variable->GetObject());
    ASSERT_TRUE(speed);
    speed->SetName(u"Speed");
    speed->SetUnits(u"m/s");
    speed->SetSymbol(u"v");
    ASSERT_NE(view->Tooltip().m_hWnd, nullptr);
    // The point is packed in client pixels, x in the low word and y in the high one, as Windows
    // sends it.
    auto move = [&](LONG x, LONG y) { view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };

    move(80, 70);
    EXPECT_EQ(view->Tooltip().GetTipBox(), variable);
    EXPECT_TRUE(view->Tooltip().IsTipActive());
    CxxTString first, second, value;
    CvModelTT::TipLines(variable->GetObject(), first, second);
    // The expected line is built from the object's own value text, so the check does not depend on
    // how the number is written.
    variable->GetObject()->GetValueText(value);
    EXPECT_EQ(first, u"Speed = " + value + u" m/s");
    EXPECT_TRUE(second.empty()) << "no defining formula: one line";

    // Onto the box beside it: the tip starts again for that box.
    move(140, 70);
    EXPECT_EQ(view->Tooltip().GetTipBox(), constant);
    move(300, 300);
    EXPECT_FALSE(view->Tooltip().IsTipActive());
    // Leaving the boxes clears the remembered box as well as the tip, so coming back to the same
    // box counts as entering it anew.
    EXPECT_EQ(view->Tooltip().GetTipBox(), nullptr);

    // No tip while a new box is dragged in.
    pointer = POINT{-100, -100};
    Command(35051);
    ASSERT_EQ(Tool().GetKind(), CvModelTool::kDragCreate);
    CvModelVOB* created = Selected().front();
    const RECT& r = created->Rect();
    // The pointer is put on the middle of the new box, where a tip would be due in the select
    // tool.
    move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_FALSE(view->Tooltip().IsTipActive());
    Tool().OnLeftUp(view.get(), 0, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

TEST_F(ModelViewTest, TipsWaitTheirDelayOnTheClockAndRestartOnTheNextBox) {
    // The test moves this clock itself, so the delays can be checked to the millisecond without
    // waiting.
    g_tipClock = 5000;
    const MillisecondClock previous = SetMillisecondClock(&TipClock);
    CvModelVOB* variable = Box(CjeSOBKind::Variable, RECT{50, 50, 110, 100});
    // Begins at x 110, where the first box ends, so the pointer can go from one to the other
    // without crossing free ground.
    CvModelVOB* constant = Box(CjeSOBKind::Constant, RECT{110, 50, 170, 100});
    ASSERT_TRUE(variable && constant);
    CvModelTT& tip = view->Tooltip();
    // A move as the message loop hands it over: relayed to the tip first, then handled.
    auto move = [&](LONG x, LONG y) {
        MSG msg{};
        msg.hwnd = view->m_hWnd;
        msg.message = WM_MOUSEMOVE;
        msg.lParam = MAKELPARAM(x, y);
        view->PreTranslateMessage(&msg);
        view->SendMessage(WM_MOUSEMOVE, 0, msg.lParam);
    };
    auto after = [&](DWORD ms) {
        // The clock moves first and the timer message follows, so the tip compares the new time
        // with the moment the pointer came onto the box.
        g_tipClock += ms;
        tip.SendMessage(WM_TIMER, 0, 0);
    };
    auto shownText = [&] {
        std::u16string text;
        tip.GetText(text, view.get(), 1);
        return text;
    };
    auto tipText = [](CvModelVOB* box) {
        CxxTString first, second;
        CvModelTT::TipLines(box->GetObject(), first, second);
        // A tip with one line has no line break; the break is added just when there is a second
        // line to show.
        return second.empty() ? first : first + u"\n" + second;
    };

    // Starts on free ground, so the next move is an entry to the box and begins the delay there.
    move(300, 300);
    move(80, 70);
    // The pointer came onto the box at 5000, so the clock now stands at 5199, one short of the 200
    // needed. The single millisecond after the next move completes it; had that move restarted the
    // delay, the tip would still be hidden.
    after(199);
    EXPECT_FALSE(tip.IsWindowVisible());
    move(81, 71); // resting on the box does not restart the delay
    after(1);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(shownText(), tipText(variable));

    // Onto the box beside it: the first tip goes at once, the second comes 200 ms later.
    move(111, 70);
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_EQ(tip.GetTipBox(), constant);
    // The delay counts from the entry to the second box at 5200: at 5399 the tip is hidden and at
    // 5400 it shows.
    after(199);
    EXPECT_FALSE(tip.IsWindowVisible());
    after(1);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(shownText(), tipText(constant));

    // No tip while a new box is dragged in, however long it rests on a box.
    move(300, 300);
    EXPECT_FALSE(tip.IsWindowVisible());
    pointer = POINT{-100, -100};
    Command(35051);
    ASSERT_EQ(Tool().GetKind(), CvModelTool::kDragCreate);
    // Copied, because the moves below may shift the box while its starting centre is still needed.
    const RECT r = Selected().front()->Rect();
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    move(centre.x, centre.y);
    move(centre.x + 1, centre.y);
    // Five times the delay has passed, and the tip still has to stay away.
    after(1000);
    EXPECT_FALSE(tip.IsWindowVisible());
    Tool().OnLeftUp(view.get(), 0, POINT{centre.x + 1, centre.y});
    // The clock is shared by the whole program, so the previous one goes back before the test
    // ends.
    SetMillisecondClock(previous);
}

TEST_F(ModelViewTest, APreviewRedrawsOnlyTheBoxThatChanged) {
    CvModelVOB* changed = Box(CjeSOBKind::Constant, RECT{20, 20, 160, 90});
    CvModelVOB* still = Box(CjeSOBKind::Constant, RECT{240, 300, 380, 370});
    ASSERT_TRUE(changed && still);
    view->UpdateScrollSizesForced();

    // Made with new and handed to DoPrintPreview, so this test does not delete it.
    auto* preview = new CvModelRootPreview;
    preview->SetModelView(view.get());
    ASSERT_TRUE(view->DoPrintPreview(preview));
    EXPECT_EQ(view->GetPreview(), preview);
    CFrameWnd* frame = preview->GetPreviewFrame();
    // A fixed frame size makes the page's place on screen the same in each run.
    frame->MoveWindow(0, 0, 600, 800);
    frame->RecalcLayout();
    AfxPumpWaitingMessages();
    // Paints everything now, so the page image exists and the update area is empty; what is
    // invalid later comes from the change alone.
    preview->UpdateWindow();
    int width = 0;
    const auto before = PagePixels(preview->GetPageBitmap(0), width);
    // A width of 0 would mean that there is no page image, and the loop below divides by the
    // width.
    ASSERT_GT(width, 0);

    // The box's own repaint (what a value setter sends). Where the two boxes stand on the
    // page image: the page is printed at zoom 1 at the preview's 96 pixels an inch, so a
    // unit is a pixel.
    changed->GetObject()->SetTexts(u"Gravity", u"m/s²", u"g");
    changed->Invalidate(&engine());
    // Read without a paint in between: the box's repaint request alone has to bring the page image
    // up to date.
    const auto after = PagePixels(preview->GetPageBitmap(0), width);
    ASSERT_EQ(after.size(), before.size());
    int inside = 0, outside = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const LONG x = static_cast<LONG>(i % width), y = static_cast<LONG>(i / width);
        // The box covers 20 to 160 by 20 to 90; two pixels are allowed on each side, so columns 18
        // to 161 and rows 18 to 91 count as inside.
        const bool inBox = x >= 18 && x < 162 && y >= 18 && y < 92;
        // The top byte is masked out, since GDI drawing does not keep it meaningful.
        if ((after[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF))
            ++(inBox ? inside : outside);
    }
    EXPECT_GT(inside, 0) << "the new text is on the page";
    EXPECT_EQ(outside, 0) << "nothing else of the page was drawn again";

    // On screen only the box's place on the page is repainted, not the other box's.
    CRect dirty;
    // Asking for the update area leaves it in place. The result is zero if nothing is invalid,
    // which would mean that the screen was not told of the change.
    ASSERT_TRUE(preview->GetUpdateRect(&dirty));
    const CRect boxOnScreen = preview->PageToClient(0, RECT{18, 18, 162, 92});
    CRect within;
    EXPECT_TRUE(within.IntersectRect(dirty, boxOnScreen));
    // The right and bottom edges of a rectangle lie outside it, so the last pixel is one less each
    // way. With both corners inside, the whole repainted area lies within the box's place.
    EXPECT_TRUE(boxOnScreen.PtInRect(dirty.TopLeft()) &&
                boxOnScreen.PtInRect(CPoint(dirty.right - 1, dirty.bottom - 1)))
        << "repainted " << dirty.left << "," << dirty.top << " - " << dirty.right << "," << dirty.bottom;
    const CRect otherOnScreen = preview->PageToClient(0, RECT{240, 300, 380, 370});
    EXPECT_FALSE(within.IntersectRect(dirty, otherOnScreen));

    // Another change draws the pages again as a whole.
    preview->UpdateWindow();
    // This hint carries no object, so the preview cannot tell which box it concerns and has to
    // redraw everything.
    engine().UpdateAllViews(nullptr, CjeHint::ModelWindow1, nullptr);
    ASSERT_TRUE(preview->GetUpdateRect(&dirty));
    EXPECT_TRUE(dirty.PtInRect(otherOnScreen.CenterPoint()));

    // Closing the preview leaves the view without one.
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    // Closing goes on through posted messages, so the queue is run several times before the view
    // is asked again.
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
    EXPECT_EQ(view->GetPreview(), nullptr);
}

TEST_F(ModelViewTest, AVariablesTipShowsItsFormulaOrItsSentenceByTheModelTextSetting) {
    auto* variable = dynamic_cast<CjeChannelVariable*>(engine().GetSys()->CreateSOB(CjeSOBKind::Variable));
    auto* formula = dynamic_cast<CjeFormula*>(engine().GetSys()->CreateSOB(CjeSOBKind::Formula));
    // An ordinary variable with the symbol t serves as the time here; the formula below refers to
    // it by that symbol.
    auto* time = dynamic_cast<CjeChannel*>(engine().GetSys()->CreateSOB(CjeSOBKind::Variable));
    ASSERT_TRUE(variable && formula && time);
    time->SetName(u"Time");
    time->SetSymbol(u"t");
    variable->SetName(u"Height");
    variable->SetSymbol(u"h");
    // The link is made from both ends: the formula learns which variable it sets, and the variable
    // learns which formula defines it.
    formula->SetOutput(variable);
    variable->AttachDefinition(formula);
    formula->GetEvaluator()->SetText(u"2*t");
    // The text is parsed after t exists, because the parser has to find a channel for that symbol.
    ASSERT_TRUE(formula->GetEvaluator()->ParseText());
    formula->CheckValid();
    CvModelVOB* box = Data().VOBOf(variable);
    ASSERT_TRUE(box);
    box->SetRectNormalized(RECT{50, 50, 150, 110});
    auto move = [&](LONG x, LONG y) { view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
    // Puts the tip on this box; the texts asked for below are those of the box the tip holds.
    move(90, 80);
    ASSERT_EQ(view->Tooltip().GetTipBox(), box);

    // The formula page last chosen in the variable editor: the formula painter draws the
    // second line.
    engine().m_variableWizardPage = 2;
    CwactTipTexts texts;
    ASSERT_TRUE(view->Tooltip().GetTipTexts(texts));
    ASSERT_TRUE(texts.extraPainter) << "the formula is painted, not written";
    GraphSurface surface(300, 60);
    RECT measured{0, 0, 300, 60};
    // With the last argument false the painter just fits the rectangle to the formula; the second
    // call, with true, draws into it.
    texts.extraPainter(&surface.dc, measured, false);
    EXPECT_GT(measured.right - measured.left, 0);
    EXPECT_EQ(CountDarkPixels(surface.Bits()), 0) << "measuring draws nothing";
    // Works on a copy, so the measured size remains for the comparison with the whole tip.
    RECT drawn = measured;
    texts.extraPainter(&surface.dc, drawn, true);
    EXPECT_GT(CountDarkPixels(surface.Bits()), 10);
    RECT tip{};
    ASSERT_TRUE(view->Tooltip().MeasureTip(tip));
    // The tip has to be at least as wide as its painted formula, or the formula would be cut off.
    EXPECT_GE(tip.right - tip.left, measured.right - measured.left);

    // A text page: the "depends upon" sentence, written as text.
    engine().m_variableWizardPage = 0;
    // A fresh structure, so no painter from the formula page can linger in it.
    CwactTipTexts sentence;
    ASSERT_TRUE(view->Tooltip().GetTipTexts(sentence));
    EXPECT_FALSE(sentence.extraPainter);
    CxxTString expected;
    // The sentence expected comes from the variable itself, so the test checks that the tip passes
    // it on and not how it is worded.
    variable->DependsUponText(expected, nullptr, true);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(sentence.extra, expected);
}

TEST_F(ModelViewTest, RulesShowAsTheRuleEditorWasLastLeft) {
    CvModelVOB* rule = Box(CjeSOBKind::Rule, RECT{40, 40, 260, 140});
    ASSERT_TRUE(rule);
    int page = 0;
    // Stands in for the rule editor: it leaves the editor on the page the test has chosen and
    // reports it as accepted. The page is captured by reference, so each call below can set
    // another.
    doc->seams.dialogs.rule = [&](CjeRuleEditRequest& request) {
        request.page = page;
        return true;
    };
    auto shown = [&](int chosen) {
        page = chosen;
        // Goes through the object's own edit call, so the display changes just as it does after a
        // user closes the editor.
        dynamic_cast<CjeRule*>(rule->GetObject())->Edit();
        return Screen();
    };
    const auto sentence = shown(0);
    // The choice is a setting shared by the rule boxes and not a field of this rule, so it can be
    // read without naming one.
    EXPECT_FALSE(CvModelFormulaDisplay());
    const auto formulas = shown(1);
    EXPECT_TRUE(CvModelFormulaDisplay());
    EXPECT_NE(sentence, formulas) << "the rule's box shows another text";
    // Besides showing that the way back works, this leaves the shared setting on the sentence for
    // the tests that follow.
    EXPECT_EQ(shown(0), sentence) << "and back again";
}

TEST_F(ModelViewTest, TheTimeButtonPutsADeletedTimeVariableBack) {
    pointer = POINT{-100, -100};
    Command(35053);
    auto* time = dynamic_cast<CjeChannelTime*>(engine().GetSys()->GetTimeChannel());
    ASSERT_NE(time, nullptr);
    // The flag marks the channel as part of the model. It is what removal clears, while the
    // channel itself stays.
    EXPECT_TRUE(time->m_isTimeVariable);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected().front()->GetObject(), time);
    EXPECT_EQ(Tool().GetKind(), CvModelTool::kDragCreate);
    // Released over the view, so the time variable stays and the select tool returns before the
    // next command.
    Tool().OnLeftUp(view.get(), 0, POINT{200, 150});

    // Taken out of the model, as deleting its box does: the channel stays in the document.
    time->Remove();
    ASSERT_FALSE(time->m_isTimeVariable);
    // Cleared after the removal, so the count below covers the second command alone.
    doc->hints.clear();
    Command(35053);
    // Compared by address: a new channel with the same name would not pass.
    EXPECT_EQ(engine().GetSys()->GetTimeChannel(), time) << "the same channel comes back";
    EXPECT_TRUE(time->m_isTimeVariable);
    EXPECT_EQ(doc->Count(CjeHint::ChannelCreated), 0) << "nothing new is made";
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected().front()->GetObject(), time);
    Tool().OnLeftUp(view.get(), 0, POINT{200, 150});
}
