#include "framework/graph/CaaGraph.h"

#include "tests/core/VectorArchive.h"
#include "tests/framework/graph/GraphFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(CaaGraphStd, MembersAreBoundToEachOther) {
    CaaGraphStd g;
    EXPECT_EQ(g.m_left, &g.m_leftAxis);
    EXPECT_EQ(g.m_leftAxis.GetOrientation(), CaaGraphAxis::kLeft);
    EXPECT_EQ(g.m_rightAxis.GetOrientation(), CaaGraphAxis::kRight);
    EXPECT_EQ(g.m_bottomAxis.GetOrientation(), CaaGraphAxis::kBottom);
    EXPECT_EQ(g.m_bottomAxis.GetParams(), &g.m_param);
    EXPECT_EQ(g.m_curData.m_graph, &g);
    EXPECT_EQ(g.m_stdCursor.m_graph, &g);
    EXPECT_EQ(g.m_stdCursor.m_data, &g.m_curData);
    EXPECT_EQ(g.m_order, &g.m_itemOrder);
}

// A scene graph as the model window makes one: its own scales handed to the axes, axes
// laid out by the derived graph, series plotted into the first rectangle.
struct SceneGraph : testing::Test {
    GraphSurface surface{120, 100};
    CaaGraphStd g;
    VectorScale x, y;

    void SetUp() override {
        for (int i = 0; i <= 10; ++i) {
            x.values.push_back(i);
            y.values.push_back(i % 2 ? 8 : 2);
        }
        x.SetVisibleRangeValues(0, 10);
        y.SetVisibleRangeValues(0, 10);
        g.m_itemOrder.m_count = 11;
        g.SetScales(&y, nullptr, &x);
        g.m_param.m_font = GraphTestFont();
        g.m_param.m_lineWidth = 1;
        g.m_leftAxis.LayoutWithExtent(RECT{0, 0, 10, 100}, 90, 10, 9, 2, 10);
        g.m_bottomAxis.LayoutWithExtent(RECT{0, 90, 120, 100}, 10, 110, 90, 2, 10);
        g.m_rects[0] = RECT{10, 10, 110, 90};
    }
};

TEST_F(SceneGraph, DrawPlotsTheSeriesOnly) {
    ASSERT_TRUE(g.Draw(&surface.dc, 0, kGraphAllItems));
    EXPECT_TRUE(surface.Ink(10, 74));  // item 0 at value 2
    EXPECT_TRUE(surface.Ink(110, 74)); // item 10, its end dot
    EXPECT_FALSE(surface.Ink(9, 50));  // no axes: the derived graph draws them
    EXPECT_FALSE(surface.Ink(60, 90));

    // Without parameters there is nothing to draw with.
    CaaGraph bare;
    EXPECT_FALSE(bare.Draw(&surface.dc, 0, kGraphAllItems));
}

TEST_F(SceneGraph, PartialDrawJoinsTheFirstNewItemToThePrevious) {
    ASSERT_TRUE(g.Draw(&surface.dc, 5, kGraphAllItems));
    EXPECT_FALSE(surface.Ink(25, 50)); // 1 to 2: neither is new
    EXPECT_TRUE(surface.Ink(55, 50));  // 4 to 5
}

TEST_F(SceneGraph, FontFollowsTheSizeFactorButLinesDoNot) {
    ASSERT_TRUE(g.Draw(&surface.dc, 0, kGraphAllItems));
    LOGFONTW normal;
    g.m_dc.m_font.GetLogFont(&normal);
    const int lineWidth = g.m_dc.GetLineWidth(3);
    g.m_dc.DeleteGdiObjects();
    g.m_param.m_fontSizeFactor = 2.0;
    ASSERT_TRUE(g.Draw(&surface.dc, 0, kGraphAllItems));
    LOGFONTW large;
    g.m_dc.m_font.GetLogFont(&large);
    EXPECT_NEAR(std::abs(large.lfHeight), 2 * std::abs(normal.lfHeight), 1);
    EXPECT_EQ(g.m_dc.GetLineWidth(3), lineWidth);
}

TEST(CaaGraphParam, ArchiveKeepsTheFontAndReadsOldSchemas) {
    CaaGraphParam p;
    p.SetPlotType(3);
    p.m_title = u"Sweep";
    p.m_font.FromText(u"120,0,0,0,0,700,1,0,0,0,7,32,2,0,Courier New");
    p.m_paneCount = 2;
    VectorArchive out(true);
    p.Serialize(out);
    VectorArchive in(out.bytes);
    CaaGraphParam q;
    q.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    CxxTString a, b;
    p.m_font.ToText(a);
    q.m_font.ToText(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(q.m_title, u"Sweep");
    EXPECT_EQ(q.m_paneCount, 2);
    EXPECT_TRUE(q.m_yAxisAtZero);
    VectorArchive again(true);
    q.Serialize(again);
    EXPECT_EQ(again.bytes, out.bytes);

    // The same record as schema 1 wrote it: no colour key, no plot type, nothing after the
    // font size factor.
    p.m_showKey = false;
    p.m_captionStyle = 2;
    p.m_sideBySide = true;
    VectorArchive five(true);
    p.Serialize(five);
    std::vector<unsigned char> bytes = five.bytes;
    const std::string name = "CaaGraphParam";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) - bytes.begin();
    ASSERT_LT(static_cast<std::size_t>(at), bytes.size());
    bytes[at - 4] = 1; // the stored version
    bytes[at - 3] = 0;
    const auto body = bytes.begin() + at + static_cast<long>(name.size());
    bytes.erase(body + 5, body + 9); // plot type
    bytes.erase(body + 2);           // colour key
    bytes.resize(bytes.size() - 9);  // caption style, pane count, side by side
    VectorArchive in1(bytes);
    CaaGraphParam r;
    r.Serialize(in1);
    EXPECT_EQ(in1.pos, in1.bytes.size());
    EXPECT_EQ(r.m_plotType, 0);
    EXPECT_TRUE(r.m_showKey);
    EXPECT_EQ(r.m_captionStyle, 1);
    EXPECT_EQ(r.m_paneCount, 1);
    EXPECT_FALSE(r.m_sideBySide);
    EXPECT_TRUE(r.m_xAxisAtZero); // switches as stored, not derived from the plot type
    EXPECT_TRUE(r.m_yAxisAtZero);
    EXPECT_EQ(r.m_title, u"Sweep");
    r.m_font.ToText(b);
    EXPECT_EQ(a, b);
}

} // namespace
