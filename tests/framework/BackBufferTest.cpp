#include "framework/CaaAlphaBlend.h"
#include "framework/CaaBackBuffer.h"

#include "platform/docview/CView.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A target the size of a window's client area.
struct Target {
    Target(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
    }
    CDC dc;
    CBitmap bitmap;
};

// Paints a red square at view position (10, 10), after moving its origin by a prepared offset.
class SquareView : public CView {
public:
    void OnPrepareDC(CDC* dc, CPrintInfo*) override {
        ++m_prepared;
        dc->SetWindowOrg(0, 0);
    }
    void Paint(CDC* dc) {
        CBrush red(RGB(255, 0, 0));
        CRect r(10, 10, 20, 20);
        dc->FillRect(&r, &red);
    }
    int m_prepared = 0;
};

TEST(CaaBackBuffer, KeepsItsBitmapUntilAnAreaOutgrowsItAndPaintsInViewCoordinates) {
    Target window(200, 100);
    SquareView view;
    CaaBackBuffer buffer;

    auto paint = [&](CRect area) {
        CDC memory;
        CDC* dc = buffer.Begin(&view, RGB(0, 0, 255), memory, &window.dc, area, area);
        EXPECT_EQ(dc, &memory);
        view.Paint(dc);
        buffer.End(&window.dc, memory, area);
    };
    paint(CRect(0, 0, 120, 80));
    const CBitmap* first = buffer.GetBitmap();
    ASSERT_NE(first, nullptr);
    const HGDIOBJ firstHandle = first->m_hObject;
    EXPECT_EQ(view.m_prepared, 1);
    EXPECT_EQ(window.dc.GetPixel(15, 15), RGB(255, 0, 0)) << "the view's own coordinates";
    EXPECT_EQ(window.dc.GetPixel(100, 70), RGB(0, 0, 255)) << "the background";
    EXPECT_EQ(window.dc.GetPixel(150, 50), RGB(0, 0, 0)) << "outside the area";

    paint(CRect(5, 5, 60, 40)); // smaller: the same bitmap
    EXPECT_EQ(buffer.GetBitmap()->m_hObject, firstHandle);
    EXPECT_EQ(window.dc.GetPixel(15, 15), RGB(255, 0, 0)) << "an offset area still lands in place";

    paint(CRect(0, 0, 200, 50)); // wider than the bitmap: a new one
    BITMAP bm{};
    buffer.GetBitmap()->GetBitmap(&bm);
    EXPECT_GE(bm.bmWidth, 200);
    EXPECT_EQ(window.dc.GetPixel(150, 20), RGB(0, 0, 255));
}

TEST(CaaBackBuffer, PrintingAndDisabledBuffersDrawStraightToTheTarget) {
    TempDir dir;
    PrinterSettings settings;
    settings.outputFile = Utf8ToUtf16(dir.file("p.pdf"));
    CDC printer;
    ASSERT_TRUE(printer.Attach(CreatePrinterDC(settings)));
    SquareView view;
    CaaBackBuffer buffer;
    CDC memory;
    const CRect area(0, 0, 50, 50);
    EXPECT_EQ(buffer.Begin(&view, 0, memory, &printer, area, area), &printer);
    EXPECT_EQ(buffer.GetBitmap(), nullptr);
    EXPECT_EQ(memory.GetSafeHdc(), nullptr);

    Target window(60, 60);
    buffer.m_enabled = false;
    EXPECT_EQ(buffer.Begin(&view, 0, memory, &window.dc, area, area), &window.dc);
}

// A grey-level icon: black left column, mid-grey middle, white right column.
void MakeIcon(CBitmap& icon) {
    icon.CreateBitmap(3, 1, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&icon);
    dc.SetPixel(0, 0, RGB(0, 0, 0));
    dc.SetPixel(1, 0, RGB(128, 128, 128));
    dc.SetPixel(2, 0, RGB(255, 255, 255));
    dc.SelectObject(old);
}

TEST(CaaAlphaBlend, GreyIconBecomesAShapeThatKeepsTheBackgroundWhereItIsBlack) {
    CBitmap icon;
    MakeIcon(icon);
    struct Case {
        COLORREF background;
        COLORREF tint;
    } cases[] = {{RGB(0, 200, 0), RGB(255, 0, 0)}, {RGB(40, 50, 60), RGB(128, 128, 128)}};
    for (const Case& c : cases) {
        Target target(5, 1);
        target.dc.FillSolidRect(0, 0, 5, 1, c.background);
        CaaAlphaBlend blend;
        ASSERT_TRUE(blend.DrawTinted(&target.dc, 1, 0, &icon, c.tint));
        EXPECT_EQ(target.dc.GetPixel(1, 0), c.background) << "black: fully transparent";
        EXPECT_EQ(target.dc.GetPixel(3, 0), c.tint) << "white: the tint itself";
        const COLORREF mid = target.dc.GetPixel(2, 0);
        // Half-covered: about half of each.
        EXPECT_NEAR(GetRValue(mid), (GetRValue(c.tint) + GetRValue(c.background)) / 2, 3);
        EXPECT_NEAR(GetGValue(mid), (GetGValue(c.tint) + GetGValue(c.background)) / 2, 3);
        EXPECT_EQ(target.dc.GetPixel(0, 0), c.background);
    }

    CaaAlphaBlend plain;
    Target target(3, 1);
    ASSERT_TRUE(plain.Draw(&target.dc, 0, 0, &icon));
    EXPECT_EQ(target.dc.GetPixel(2, 0), RGB(255, 255, 255)) << "untinted: a white shape";
    EXPECT_FALSE(plain.Draw(&target.dc, 0, 0, nullptr));
}

TEST(CaaAlphaBlend, TintScalesEachChannelAndKeepsAlpha) {
    CBitmap icon;
    MakeIcon(icon);
    CaaAlphaBlend blend;
    Target target(1, 1);
    ASSERT_TRUE(blend.Load(&target.dc, &icon, false));
    ASSERT_EQ(blend.GetWidth(), 3);
    blend.Tint(RGB(255, 128, 0));
    const BYTE* white = blend.GetPixels() + 8; // blue, green, red, alpha
    EXPECT_EQ(white[0], 0);
    EXPECT_EQ(white[1], 128);
    EXPECT_EQ(white[2], 255);
    EXPECT_EQ(white[3], 255);
    const BYTE* grey = blend.GetPixels() + 4;
    EXPECT_EQ(grey[1], 128 * 128 / 255);
    EXPECT_EQ(grey[3], 128);
}

TEST(DrawHelpers, HimetricFromLogicalInchAndFromPhysicalSize) {
    TempDir dir;
    PrinterSettings settings;
    settings.outputFile = Utf8ToUtf16(dir.file("p.pdf"));
    settings.resolution = 96;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePrinterDC(settings)));
    RECT r{0, 0, 96, 48};
    PixelsToHimetric(&dc, r, true);
    EXPECT_EQ(r.right, 2540);
    EXPECT_EQ(r.bottom, 1270);

    RECT whole{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
    PixelsToHimetric(&dc, whole, false);
    EXPECT_EQ(whole.right, dc.GetDeviceCaps(HORZSIZE) * 100);
    EXPECT_EQ(whole.bottom, dc.GetDeviceCaps(VERTSIZE) * 100);
}

TEST(DrawHelpers, FillSolidLeavesTheBackgroundColourAndLimitsAreSet) {
    Target target(10, 10);
    FillSolid(&target.dc, 2, 2, 5, 5, RGB(1, 2, 3));
    EXPECT_EQ(target.dc.GetPixel(2, 2), RGB(1, 2, 3));
    EXPECT_EQ(target.dc.GetPixel(5, 5), RGB(0, 0, 0)) << "right and bottom edges excluded";
    EXPECT_EQ(target.dc.GetBkColor(), RGB(1, 2, 3));

    g_caaCoordinateLimits.drawHigh = 5;
    EXPECT_TRUE(SetCoordinateLimits());
    EXPECT_EQ(g_caaCoordinateLimits.drawHigh, 0x7F00);
    EXPECT_EQ(g_caaCoordinateLimits.drawLow, -32512);
    EXPECT_EQ(g_caaCoordinateLimits.outerHigh, 32767);
    EXPECT_EQ(g_caaCoordinateLimits.outerLow, -32767);
}

} // namespace
