/*
 * Moves a placed cursor with keys, playback steps and mouse releases, and checks where its two
 * ends land and what the move does to the axes or to a drawn variable. Arrow keys follow the
 * table's row order when there is one, while the zone variants follow the x order. Rectangles take
 * two releases, one for each corner, and the second applies the result and brings back the earlier
 * tool. Drawing alternates between MoveToPoint, which sets the target, and DrawVariable, which
 * writes values up to it.
 */
#include "tests/engine/analysis/CursorFixture.h"

#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/objects/CjeSOBFactory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CursorToolsTest : public CursorFixture {
protected:
    // The tool placed (not following the mouse) with its ends on two items.
    void Place(int mode, int anchor, int item) {
        // SetMode starts the tool with its anchor, and Show then puts both ends in place and stops
        // it following the mouse. The order matters, as the arrow tests need a tool at rest. A
        // failed assertion here leaves only this helper, not the test that called it.
        Cursor().SetMode(mode, anchor);
        Cursor().Show(At(item, anchor));
        ASSERT_FALSE(Cursor().dragging);
    }
};

TEST_F(CursorToolsTest, CtrlArrowsMoveTheAnchorUnlessTheIntervalIsFixed) {
    Place(128, 2, 6);
    Cursor().NudgeRightInZone(false);
    EXPECT_EQ(Cursor().position.item, 7);
    EXPECT_EQ(Cursor().position.anchorItem, 2);
    Cursor().NudgeRightInZone(true);
    EXPECT_EQ(Cursor().position.item, 7);
    EXPECT_EQ(Cursor().position.anchorItem, 3);
    // Fixing freezes the present width, 7 - 3 = 4. From then on Ctrl no longer singles out the
    // anchor: one step left takes both ends along, to 6 and 2.
    Cursor().SetIntervalFixed(true);
    Cursor().NudgeLeftInZone(true);
    EXPECT_EQ(Cursor().position.item, 6);
    EXPECT_EQ(Cursor().position.anchorItem, 2);

    // Readings have one end: Ctrl changes nothing.
    Place(1024, 4, 4);
    Cursor().NudgeLeft(true);
    EXPECT_EQ(Cursor().position.item, 3);
    Cursor().NudgeLeft(false);
    EXPECT_EQ(Cursor().position.item, 2);
}

TEST_F(CursorToolsTest, TableArrowsFollowTheRowOrder) {
    CjeSOBCreator previous;
    // The factory for this kind is swapped so that the document creates a real item channel, which
    // is what makes the cast below valid. The earlier creator is put back straight after the
    // single creation, so that other tests do not inherit the swap.
    CjeRegisterSOBKind(
        CjeSOBKind::ItemChannel, [] { return std::make_unique<CjeChannelItem>(); }, &previous);
    auto* items = static_cast<CjeChannelItem*>(doc.GetSys()->CreateItemChannel());
    CjeRegisterSOBKind(CjeSOBKind::ItemChannel, previous);
    ASSERT_EQ(doc.GetSys()->GetItemChannel(), items);
    CjeItemData& rows = items->GetItemData();
    rows.SetItemCount(kItems);
    // Sorted by B, which falls with the item: the rows run from item 10 down to 0.
    rows.Sort(chB, true);
    // Item 5 is hidden by its item number, not by its row. The rows are rebuilt afterwards and
    // then read 10, 9, 8, 7, 6, 4, 3, 2, 1, 0.
    rows.items.items[5].Set(CjeTableItem::kHidden, true);
    rows.RebuildRows();

    enum Key { kLeft, kRight, kGraphRight };
    // Right means the next row, which here is a lower item: from 6 it skips the hidden 5 and lands
    // on 4. A hidden item can still be the start, and the step then goes to the nearest visible
    // row on that side. The ends of the table stop the move without wrapping.
    struct Case {
        const char* what;
        int mode, anchor, item;
        Key key;
        bool ctrl;
        int expectedItem, expectedAnchor;
    } cases[] = {
        {"next row", 1024, 7, 7, kRight, false, 6, 6},
        {"over a hidden row", 1024, 6, 6, kRight, false, 4, 6},
        {"back over it", 1024, 4, 4, kLeft, false, 6, 4},
        {"from a hidden item back", 1024, 5, 5, kLeft, false, 6, 5},
        {"from a hidden item on", 1024, 5, 5, kRight, false, 4, 5},
        {"first row", 1024, 10, 10, kLeft, false, 10, 10},
        {"last row", 1024, 0, 0, kRight, false, 0, 0},
        {"the Graph keeps the x order", 1024, 6, 6, kGraphRight, false, 7, 6},
        {"Ctrl takes the anchor", 128, 2, 6, kLeft, true, 6, 3},
        {"the moving end", 128, 2, 6, kRight, false, 4, 2},
    };
    for (const Case& c : cases) {
        Place(c.mode, c.anchor, c.item);
        if (c.key == kLeft)
            Cursor().NudgeLeft(c.ctrl);
        else if (c.key == kRight)
            Cursor().NudgeRight(c.ctrl);
        else
            Cursor().NudgeRightInZone(c.ctrl);
        EXPECT_EQ(Cursor().position.item, c.expectedItem) << c.what;
        // A reading has one end, so the expected anchor is compared only for the tool with two.
        if (c.mode != 1024) {
            EXPECT_EQ(Cursor().position.anchorItem, c.expectedAnchor) << c.what;
        }
    }
}

TEST_F(CursorToolsTest, FreeXMovesBy256thsOfTheShownSpanAndStaysInside) {
    for (int mode : {4, 5}) {
        Cursor().SetMode(mode, 0);
        Cursor().position.x = 5;
        Cursor().NudgeRight(false);
        // The shown x span is 10, so one step is 10 / 256 = 0.0390625. Two steps back from 5 plus
        // one step therefore end one step below 5.
        EXPECT_DOUBLE_EQ(Cursor().position.x, 5 + 10.0 / 256) << mode;
        Cursor().StepBack();
        Cursor().StepBack();
        EXPECT_DOUBLE_EQ(Cursor().position.x, 5 - 10.0 / 256) << mode;
        // Only 1 / 256 is left before the end, less than a step of 10 / 256, so the move has to
        // stop at 10 instead of passing it.
        Cursor().position.x = 10 - 1.0 / 256;
        Cursor().StepForward();
        EXPECT_DOUBLE_EQ(Cursor().position.x, 10) << mode;
        Cursor().position.x = 0;
        Cursor().NudgeLeft(false);
        EXPECT_DOUBLE_EQ(Cursor().position.x, 0) << mode;
    }
}

TEST_F(CursorToolsTest, PlaybackStaysInsideTheItems) {
    Place(1024, 0, 0);
    EXPECT_TRUE(Cursor().CanStepBack() == false);
    Cursor().StepBack();
    EXPECT_EQ(Cursor().position.item, 0);
    // An item of -1 stands for no valid place; stepping back from it must give item 0 and not a
    // lower number.
    Cursor().position.item = -1;
    Cursor().StepBack();
    EXPECT_EQ(Cursor().position.item, 0);
    Cursor().GoToItem(50);
    EXPECT_EQ(Cursor().position.item, kItems - 1);
    EXPECT_FALSE(Cursor().CanStepForward());

    struct Case {
        double fraction;
        int item;
    } cases[] = {{0.5, 5}, {-0.2, 0}, {1.3, 10}, {0.04, 0}, {0.05, 1}};
    // The fraction is scaled by the last item, 10, rounded and kept within 0 to 10: 0.04 gives 0.4
    // and item 0, 0.05 gives 0.5 and item 1, and 1.3 is held at 10.
    for (const Case& c : cases) {
        Cursor().GoToFraction(c.fraction);
        EXPECT_EQ(Cursor().position.item, c.item) << c.fraction;
    }
    EXPECT_EQ(status.value, 1);

    // Keys on a hidden cursor bring up Readings.
    Cursor().Hide();
    Cursor().StepForward();
    EXPECT_EQ(Cursor().toolMode, 1024);
    // The tool starts afresh at item 0 instead of going on from item 1, where it stood when it was
    // hidden.
    EXPECT_EQ(Cursor().position.item, 0);
}

TEST_F(CursorToolsTest, ZoomRectangleUsesThePaneItWasStartedIn) {
    Params().paneLayout = 1;
    Params().x[1] = time;
    Params().left[1] = chB;
    // A tool has to be active before the rectangle is chosen, because finishing the rectangle
    // returns to it.
    Cursor().SetMode(1024, 3);
    Cursor().SetToolMode(3);
    ASSERT_EQ(Cursor().toolMode, 3);
    CjeCursorPosition corner = At(2, 2);
    corner.pane = 1;
    corner.y = 80;
    Cursor().SetPosition(corner);
    // The first release fixes the starting corner and remembers its pane; nothing is zoomed yet.
    Cursor().Release();
    EXPECT_EQ(Cursor().position.rectStarted, 1);
    EXPECT_EQ(Cursor().position.rectPane, 1);

    // The active pane moves to 0 before the release.
    Params().activePane = 0;
    CjeCursorPosition other = Cursor().position;
    other.item = 6;
    other.y = 60;
    Cursor().SetPosition(other);
    Forget();
    Cursor().Release();
    EXPECT_TRUE(Sent(CjeHint::ZoomSet));
    EXPECT_TRUE(Params().zoomView);
    // The corners were given as 80 and then 60, so the range is read in ascending order. Pane 1
    // shows chB, which is why chB gets 60 to 80 while chA keeps its upper end of 100.
    const CjeMinMaxReal zoomB = chB->GetScale().GetShownRange().Ascending();
    EXPECT_DOUBLE_EQ(zoomB.min, 60);
    EXPECT_DOUBLE_EQ(zoomB.max, 80);
    EXPECT_EQ(chA->GetScale().GetShownRange().Ascending().max, 100);
    // The tool before the zoom comes back.
    EXPECT_EQ(Cursor().toolMode, 1024);
}

TEST_F(CursorToolsTest, RectangleOnOneItemChangesNothing) {
    Cursor().SetMode(128, 3);
    Cursor().SetToolMode(7);
    // Both releases happen at the same position, so the rectangle has no extent and must leave the
    // axes alone while still ending the tool.
    Cursor().SetPosition(At(4, 4));
    Cursor().Release();
    Forget();
    Cursor().Release();
    EXPECT_FALSE(Sent(CjeHint::ZoneSet));
    EXPECT_EQ(chA->GetScale().GetShownRange().Ascending().max, 100);
    EXPECT_EQ(Cursor().toolMode, 128);
}

TEST_F(CursorToolsTest, DrawingAVariableFillsGapsUnlessCtrlIsHeld) {
    TestChannel* v = Make(CjeSOBKind::Variable, u"V", u"", std::vector<double>(kItems, 0.0), 0, 100);
    for (bool ctrl : {false, true}) {
        Fill(v, std::vector<double>(kItems, 0.0));
        Cursor().variable = v;
        ASSERT_EQ(Cursor().SetMode(10, 2), 1);
        CjeCursorPosition at = At(2, 2);
        at.ctrlKey = ctrl;
        at.y = 30;
        Cursor().MoveToPoint(false, &at);
        Forget();
        Cursor().DrawVariable(false, false);
        EXPECT_TRUE(Sent(CjeHint::ValueEdited));
        // Going on from the cursor's own position carries over what the first stroke left there,
        // the Ctrl state included; only the item and the height change.
        at = Cursor().position;
        at.item = 6;
        at.y = 60;
        Cursor().MoveToPoint(false, &at);
        Cursor().DrawVariable(true, true);
        EXPECT_TRUE(Sent(CjeHint::VariableAdjusted));
        EXPECT_DOUBLE_EQ(v->GetValue(2), 30);
        EXPECT_DOUBLE_EQ(v->GetValue(6), 60);
        // The gap is filled along a straight line: item 4 lies halfway between item 2 at 30 and
        // item 6 at 60, which gives 45. With Ctrl held only the two touched items are written and
        // item 4 keeps its 0.
        EXPECT_DOUBLE_EQ(v->GetValue(4), ctrl ? 0 : 45) << ctrl;
        EXPECT_DOUBLE_EQ(v->GetValue(7), 0);
        EXPECT_FALSE(Cursor().shown);
        EXPECT_TRUE(doc.m_modified);
    }
}

TEST_F(CursorToolsTest, DrawingRecalculatesTheModelOnceAndReordersTheVariable) {
    TestChannel* v = Make(CjeSOBKind::Variable, u"V", u"", std::vector<double>(kItems, 0.0), 0, 100);
    Cursor().variable = v;
    chA->m_log = true;
    for (bool hint127 : {false, true}) {
        ASSERT_EQ(Cursor().SetMode(10, 2), 1);
        CjeCursorPosition at = At(2, 2);
        at.y = 30 + (hint127 ? 10 : 0);
        Cursor().MoveToPoint(false, &at);
        // The order is ascending, so its last entry is the largest value. On the first pass the
        // values are equal and item 10 stands last; on the second, item 2 already holds 30. Asking
        // before the stroke also means that an order already built has to be brought up to date by
        // it.
        ASSERT_EQ(v->GetValidOrder().GetVisibleItems().back(), hint127 ? 2 : 10);
        // Entries made while the tool was being set up are dropped, so the count covers the stroke
        // alone.
        EventLog().clear();
        Cursor().DrawVariable(false, hint127);
        const auto starts = std::count_if(EventLog().begin(), EventLog().end(),
                                          [](const std::string& e) { return e.rfind("start ", 0) == 0; });
        EXPECT_EQ(starts, 1) << hint127;
        // The largest value now stands at item 2.
        EXPECT_EQ(v->GetValidOrder().GetVisibleItems().back(), 2) << hint127;
    }
    chA->m_log = false;
}

TEST_F(CursorToolsTest, DrawingAnnouncesTheItemsWritten) {
    TestChannel* v = Make(CjeSOBKind::Variable, u"V", u"", std::vector<double>(kItems, 0.0), 0, 100);
    Cursor().variable = v;
    Cursor().SetMode(10, 3);
    // Stands in for the fixture's owner to catch what the hint carries. The payload is copied
    // during the call, so the checks do not depend on it outliving the notification.
    struct Recorder : CjeDocOwner {
        void UpdateAllViews(const CjeHintNote&) override {}
        void UpdateViews(const CjeHintNote& note) override {
            if (note.hint == CjeHint::ValueEdited)
                drawn = *note.VariableDrawn();
        }
        bool SaveCopyAs() override { return false; }
        bool SaveAs() override { return false; }
        bool SaveSelectionAs() override { return false; }
        CjeVariableDrawn drawn;
    } recorder;
    doc.SetOwner(&recorder);
    CjeCursorPosition at = Cursor().position;
    at.anchorItem = 1;
    at.item = 5;
    Cursor().SetPosition(at);
    Cursor().DrawVariable(false, false);
    EXPECT_EQ(recorder.drawn.variable, v);
    EXPECT_EQ(recorder.drawn.anchorItem, 1);
    EXPECT_EQ(recorder.drawn.item, 5);
    // The next step starts from the item just written.
    EXPECT_EQ(Cursor().position.anchorItem, 5);
    EXPECT_EQ(Cursor().position.drawCount, 1);
    CxxTString text;
    EXPECT_TRUE(Cursor().GetCursorPaneText(text));
    EXPECT_NE(text.find(u" , "), CxxTString::npos);
    // The recorder is a local object, so the document must be given its usual owner again before
    // the test returns.
    doc.SetOwner(&owner);
}

TEST_F(CursorToolsTest, AnchorOnADataPoint) {
    Place(2048, 2, 6);
    // Item 4 loses its value in chB, so the anchor cannot settle there and has to take another
    // item that has one.
    chB->m_values.erase(4);
    Forget();
    Cursor().MoveTo(chB, 4);
    EXPECT_EQ(Cursor().position.secondChannel, chB);
    EXPECT_NE(Cursor().position.anchorItem, 4);
    EXPECT_DOUBLE_EQ(Cursor().position.anchorValue, chB->GetValue(Cursor().position.anchorItem));
    EXPECT_TRUE(Sent(CjeHint::CursorAnchorMoved));
    EXPECT_TRUE(Cursor().dragging);

    Forget();
    Cursor().ResetPosition();
    // Resetting brings the anchor onto the moving end, which leaves an interval of no width.
    EXPECT_EQ(Cursor().position.anchorItem, Cursor().position.item);
    EXPECT_TRUE(Sent(CjeHint::CursorReset));
}

} // namespace
