#include "tests/engine/analysis/CursorFixture.h"

#include "engine/document/objects/CjeCaption.h"

#include <gtest/gtest.h>

namespace {

class CursorCaptionTest : public CursorFixture {
protected:
    CursorCaptionTest() {
        caption.SetKind(CjeSOBKind::GraphCaption);
        caption.SetDoc(&doc);
    }

    // A mouse point given on the time axis (0 to 10 s) and on A's axis (0 to 100 V).
    CjeCursorPosition Mouse(double seconds, double volts) {
        CjeCursorPosition p = Cursor().position;
        p.x = seconds;
        p.y = volts;
        return p;
    }
    void ExpectPoint(int index, double x, double y) {
        const auto i = static_cast<std::size_t>(2 * index);
        EXPECT_NEAR(Cursor().position.points[i], x, 1e-9) << "point " << index;
        EXPECT_NEAR(Cursor().position.points[i + 1], y, 1e-9) << "point " << index;
    }

    CjeCaption caption;
};

TEST_F(CursorCaptionTest, ClicksFixTheAnchorThenSizeTheBox) {
    caption.SetPosition({0.8, 0.8}, {0.5, 0.6}, {0.2, 0.1}, nullptr, nullptr);
    Cursor().caption = &caption;
    ASSERT_EQ(Cursor().SetMode(6, 2), 1);
    // Without a pointer the whole caption follows the mouse, which starts at item 2.
    EXPECT_EQ(Cursor().position.activePoint, 0);
    ExpectPoint(0, 0.2, 0.2);
    ExpectPoint(1, -0.1, 0.0);
    ExpectPoint(2, 0.1, -0.1);

    Forget();
    CjeCursorPosition at = Mouse(5, 50);
    at.pane = 0;
    Cursor().MoveToPoint(false, &at);
    EXPECT_TRUE(Sent(CjeHint::CursorMoved));
    ExpectPoint(0, 0.5, 0.5);
    ExpectPoint(2, 0.4, 0.2);

    // First click: the anchor stays, the box follows.
    Cursor().Track({}, false, false);
    EXPECT_EQ(Cursor().position.activePoint, 1);
    EXPECT_EQ(Cursor().position.rectPane, 0);
    at = Mouse(7, 70);
    Cursor().MoveToPoint(false, &at);
    ExpectPoint(0, 0.5, 0.5);
    ExpectPoint(1, 0.7, 0.7);
    ExpectPoint(2, 0.9, 0.6);

    // Second click: the first corner stays, the opposite one sizes the box.
    Cursor().Track({}, false, false);
    at = Mouse(9, 40);
    Cursor().MoveToPoint(false, &at);
    ExpectPoint(1, 0.7, 0.7);
    ExpectPoint(2, 0.9, 0.4);

    // Third click: the caption takes its place and the cursor goes.
    Forget();
    Cursor().Track({}, false, false);
    CjeCaptionPoint anchor, box, size;
    caption.GetPosition(anchor, box, size, nullptr, nullptr);
    EXPECT_NEAR(anchor.x, 0.5, 1e-9);
    EXPECT_NEAR(anchor.y, 0.5, 1e-9);
    EXPECT_NEAR(box.x, 0.7, 1e-9);
    EXPECT_NEAR(box.y, 0.7, 1e-9);
    EXPECT_NEAR(size.x, 0.2, 1e-9);
    EXPECT_NEAR(size.y, 0.3, 1e-9);
    EXPECT_EQ(caption.m_pane, 0);
    EXPECT_TRUE(Sent(CjeHint::CursorTracking));
    EXPECT_TRUE(Sent(CjeHint::CursorCleared));
    EXPECT_FALSE(Cursor().shown);
    EXPECT_TRUE(doc.m_modified);
}

TEST_F(CursorCaptionTest, FinalClickKeepsTheCaptionSizeInsideTheArea) {
    // A caption with a pointer, tied to a channel on each axis.
    TestChannel* c = Make(CjeSOBKind::CalcChannel, u"C", u"volts", std::vector<double>(kItems, 1.0), 0, 10);
    caption.m_option = true;
    caption.SetXChannel(chB);
    caption.SetYChannel(c);
    caption.SetPosition({0.3, 0.3}, {0.4, 0.9}, {0.3, 0.2}, nullptr, nullptr);
    Cursor().caption = &caption;
    ASSERT_EQ(Cursor().SetMode(6, 2), 1);
    // The pointer's anchor stays where it was; the box comes to the mouse.
    EXPECT_EQ(Cursor().position.activePoint, 1);
    ExpectPoint(0, 0.3, 0.3);

    CjeCursorPosition at = Mouse(9, 95);
    Cursor().MoveToPoint(false, &at);
    ExpectPoint(1, 0.9, 0.95);
    // The read-out follows the caption's own y scale.
    EXPECT_NEAR(Cursor().position.anchorY, 9.5, 1e-9);

    Forget();
    Cursor().Track({0, 0, 1, 1}, true, false);
    EXPECT_TRUE(Sent(CjeHint::CursorTracking));
    // Bound to the x axis now, with the box pushed back inside the area.
    EXPECT_EQ(caption.GetXChannel(), time);
    EXPECT_EQ(caption.GetYChannel(), c);
    CjeCaptionPoint anchor, box, size;
    caption.GetPosition(anchor, box, size, nullptr, nullptr);
    EXPECT_NEAR(anchor.x, 0.3, 1e-9);
    EXPECT_NEAR(anchor.y, 0.3, 1e-9);
    EXPECT_NEAR(box.x, 0.7, 1e-9);
    EXPECT_NEAR(box.y, 0.95, 1e-9);
    EXPECT_NEAR(size.x, 0.3, 1e-9);
    EXPECT_NEAR(size.y, 0.2, 1e-9);
    EXPECT_NEAR(caption.m_anchor.x, 3, 1e-9) << "seconds on the time axis";
    EXPECT_NEAR(caption.m_anchor.y, 3, 1e-9) << "volts on C";
}

TEST_F(CursorCaptionTest, FinalIsIgnoredWhileTheWholeCaptionMoves) {
    caption.SetPosition({0.8, 0.8}, {0.5, 0.6}, {0.2, 0.1}, nullptr, nullptr);
    Cursor().caption = &caption;
    Cursor().SetMode(6, 2);
    Cursor().Track({}, true, false);
    EXPECT_TRUE(Cursor().shown);
    EXPECT_EQ(Cursor().position.activePoint, 1);
    CjeCaptionPoint anchor, box, size;
    caption.GetPosition(anchor, box, size, nullptr, nullptr);
    EXPECT_NEAR(anchor.x, 0.8, 1e-9) << "nothing stored yet";

    // Forced, it finishes at once.
    Cursor().SetMode(6, 2);
    Cursor().Track({}, true, true);
    EXPECT_FALSE(Cursor().shown);
    caption.GetPosition(anchor, box, size, nullptr, nullptr);
    EXPECT_NEAR(anchor.x, 0.2, 1e-9);
    EXPECT_NEAR(size.x, 0.2, 1e-9);
}

TEST_F(CursorCaptionTest, ChartCaptionFollowsThroughItsActivePoint) {
    caption.SetKind(CjeSOBKind::ChartCaption);
    caption.SetPosition({0.8, 0.8}, {0.5, 0.6}, {0.2, 0.1}, nullptr, nullptr);
    Cursor().caption = &caption;
    ASSERT_EQ(Cursor().SetMode(11, 2), 1);
    ExpectPoint(3, 0.2, 0.2);
    ExpectPoint(0, 0.2, 0.2);

    Forget();
    CjeCursorPosition at = Mouse(6, 30);
    EXPECT_TRUE(Cursor().MoveToPoint(false, &at));
    EXPECT_TRUE(Sent(CjeHint::CursorMoved));
    ExpectPoint(3, 0.6, 0.3);
    ExpectPoint(1, 0.3, 0.1);
    // The same point again is no move.
    Forget();
    EXPECT_FALSE(Cursor().TrackChartCaption(false, &at));
    EXPECT_FALSE(Sent(CjeHint::CursorMoved));

    // A data change re-shows the tool where it stood.
    doc.UpdateAllViews(nullptr, CjeHint::DisplayChanged, nullptr);
    EXPECT_EQ(Cursor().toolMode, 11);
    ExpectPoint(3, 0.6, 0.3);
    ExpectPoint(1, 0.3, 0.1);
}

} // namespace
