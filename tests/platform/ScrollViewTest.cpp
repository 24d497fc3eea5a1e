/*
 * Checks how a scroll view turns scroll messages into a document position and how that position
 * reaches the drawing coordinates. Both tests build a shown frame holding one view, give it a
 * document size, then scroll by message and read the position back. The second uses a metric
 * mapping and also prepares a printing context.
 */
#include "platform/qt/WindowTestSupport.h"

#include "platform/gdi/CDC.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CPaintDC.h"
#include "platform/docview/CScrollView.h"

#include <gtest/gtest.h>

namespace {

struct Scrolled {
    Scrolled() {
        EXPECT_TRUE(frame.Create(nullptr, u"Scroll", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        EXPECT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                                AFX_IDW_PANE_FIRST));
        frame.SetActiveView(&view);
        frame.RecalcLayout();
        frame.ShowWindow(SW_SHOW);
        // The condition never holds, so this just runs the loop for 50 ms before a test measures
        // the client area.
        RunUntil([] { return false; }, 50);
    }
    ~Scrolled() {
        view.DestroyWindow();
        frame.DestroyWindow();
    }
    CFrameWnd frame;
    CScrollView view;
};

TEST(CScrollView, ScrollBarsMoveTheDocumentUnderTheWindow) {
    Scrolled s;
    // The last size is the line step, so one line down gives y = 20; the page size is left at
    // zero, and a page is expected to move by the client height.
    s.view.SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(0, 0), CSize(10, 20));
    CRect client;
    s.view.GetClientRect(&client);
    ASSERT_GT(client.Height(), 50);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    s.view.GetScrollInfo(SB_VERT, &info);
    // The range is inclusive from 0, so a height of 2000 ends at 1999.
    EXPECT_EQ(info.nMax, 1999);
    EXPECT_EQ(info.nPage, static_cast<UINT>(client.Height()));

    s.view.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(s.view.GetScrollPosition().y, 20);
    s.view.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(s.view.GetScrollPosition().y, 20 + client.Height());
    s.view.SendMessage(WM_VSCROLL, SB_BOTTOM);
    s.view.GetClientRect(&client);
    EXPECT_EQ(s.view.GetScrollPosition().y, 2000 - client.Height()) << "no further than the end";
    s.view.SendMessage(WM_VSCROLL, SB_LINEUP);
    s.view.SendMessage(WM_HSCROLL, MAKELONG(SB_THUMBTRACK, 0), 0);

    // Drawing code keeps document coordinates: a document point shows where it scrolled to.
    CClientDC dc(&s.view);
    // Applies the scroll offset to the context; without it the point below would not map to device
    // y 0.
    s.view.OnPrepareDC(&dc);
    POINT p{0, s.view.GetScrollPosition().y};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.y, 0);

    s.view.ScrollToPosition(CPoint(0, -5));
    EXPECT_EQ(s.view.GetScrollPosition().y, 5) << "positions are distances from the top";
    s.view.ScrollToPosition(CPoint(0, 0));
    EXPECT_EQ(s.view.GetScrollPosition().y, 0);
}

TEST(CScrollView, MetricMappingsAndPrintingStartAtTheOrigin) {
    Scrolled s;
    s.view.SetScrollSizes(MM_LOMETRIC, CSize(3000, 3000)); // 30 cm square
    const CSize dev = s.view.GetTotalDeviceSize();
    // Units are 0.1 mm, 254 to the inch: at 96 dpi, 3000 * 96 / 254 gives 1133 in integers, hence
    // the tolerance.
    EXPECT_NEAR(dev.cx, 3000 * 96 / 254, 2);
    s.view.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_LT(s.view.GetScrollPosition().y, 0) << "y grows upwards in metric mappings";

    CDC printer;
    printer.CreateCompatibleDC(nullptr);
    printer.m_bPrinting = TRUE;
    // The view is still scrolled a page down here, so a zero origin shows that printing ignores
    // the scroll position.
    s.view.OnPrepareDC(&printer);
    EXPECT_EQ(printer.GetViewportOrg().y, 0);
    EXPECT_EQ(printer.GetMapMode(), MM_LOMETRIC);
}

} // namespace
