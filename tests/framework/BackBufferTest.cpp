/*
 * Checks that views drawn through a back buffer look the same as views drawn straight to their
 * target, and that tinted icons, unit conversion and solid fills give exact values. A view draws
 * into whatever context Begin returns: if that is the memory context, End must follow to copy the
 * area out, and if it is the target itself, nothing is left to copy. Results are read back pixel
 * by pixel from 32-bit bitmaps. PaintedPicture changes a static switch of CaaBackBuffer and puts
 * it back before it returns, so the order of the tests does not matter to it.
 */
#include "framework/CaaAlphaBlend.h"
#include "framework/CaaBackBuffer.h"

#include "platform/docview/CView.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/system/Utf.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/WindowCapture.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A target the size of a window's client area.
struct Target {
    // A new memory context holds only a one-pixel monochrome bitmap, so the 32-bit one must be
    // selected before the fill. Black then stands for "never painted" in the tests below.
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
    // Begin has to make this call itself, since neither Paint nor the test does; the counter
    // proves it. The origin is set outright, so an area that starts at (5, 5) must still land in
    // place after this reset.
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

    // Each paint gets a new memory context while the buffer lives on, so a bitmap can be reused
    // only if the buffer keeps it between paints. End must run before the context goes out of
    // scope.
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
    // The handle is kept, not just the object's address: the same CBitmap object could hold a new
    // GDI bitmap later.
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
    // This point lies right of both earlier areas, which end at x = 120 and x = 60, so blue here
    // can only come from the third paint.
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
    // The printer context itself comes back, and no bitmap or memory context is made on the way.
    // There is no End call because nothing waits to be copied.
    EXPECT_EQ(buffer.Begin(&view, 0, memory, &printer, area, area), &printer);
    EXPECT_EQ(buffer.GetBitmap(), nullptr);
    EXPECT_EQ(memory.GetSafeHdc(), nullptr);

    Target window(60, 60);
    // The same kind of target is buffered in the test above; here the switch alone sends the
    // drawing straight to it.
    buffer.m_enabled = false;
    EXPECT_EQ(buffer.Begin(&view, 0, memory, &window.dc, area, area), &window.dc);
}

// A window that paints through a back buffer as the data windows do: background, a hatched
// fill (whose pattern follows the brush origin), text and lines, over the area asked for.
class PatternView : public CView {
public:
    // Both paths must start from the same background: Begin is given the colour for the buffer,
    // and the straight path fills the clip box with it here. Everything after that draws through
    // dc without knowing which path was taken.
    void OnDraw(CDC* target) override {
        RECT clip{};
        target->GetClipBox(&clip);
        CDC memory;
        CDC* dc = buffer.Begin(this, RGB(250, 240, 200), memory, target, clip, clip);
        usedTarget = dc == target;
        if (usedTarget)
            target->FillSolidRect(&clip, RGB(250, 240, 200));
        CBrush hatch(HS_DIAGCROSS, RGB(0, 90, 0));
        CRect box(13, 9, 151, 77);
        dc->FillRect(&box, &hatch);
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(20, 30, u"Back buffer", 11);
        dc->MoveTo(0, 99);
        dc->LineTo(179, 3);
        dc->Ellipse(90, 40, 170, 95);
        if (dc != target)
            buffer.End(target, memory, clip);
    }
    CaaBackBuffer buffer;
    bool usedTarget = false;
};

// The picture of a window painted whole, and then again over a part of it when asked.
std::vector<COLORREF> PaintedPicture(bool straight, bool again, bool& usedTarget) {
    const bool saved = CaaBackBuffer::s_paintWindowPicturesStraight;
    CaaBackBuffer::s_paintWindowPicturesStraight = straight;
    CWnd parent;
    parent.CreateEx(0, nullptr, u"back buffer", WS_OVERLAPPEDWINDOW, CRect(0, 0, 220, 160), nullptr, 0);
    PatternView view;
    view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 180, 100), &parent, 1);
    // Sends the paint message at once, so OnDraw has run before the next line.
    view.UpdateWindow();
    // Hatch patterns repeat every 8 pixels, and 37 and 21 both leave a remainder of 5. A pattern
    // started at the corner of this part would be 5 pixels off in both directions and break at its
    // edges.
    const RECT part{37, 21, 101, 66};
    if (again) {
        view.InvalidateRect(&part, FALSE);
        view.UpdateWindow();
    }
    // Read before PrintWindow, which may have the view draw again into another context.
    usedTarget = view.usedTarget;
    Target shot(180, 100);
    PrintWindow(view.m_hWnd, shot.dc.GetSafeHdc(), PW_CLIENTONLY);
    std::vector<COLORREF> pixels;
    // Row by row, so a failing index i is the pixel (i % 180, i / 180): 3725 is (125, 20).
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 180; ++x)
            pixels.push_back(shot.dc.GetPixel(x, y));
    view.DestroyWindow();
    parent.DestroyWindow();
    CaaBackBuffer::s_paintWindowPicturesStraight = saved;
    return pixels;
}

// A window keeps a picture of its own that the screen shows once the paint is over: a view
// paints straight into it. Painted whole that way, the picture is the one the buffer gives;
// a part painted again continues the hatching across its edges, as one whole paint has it.
TEST(CaaBackBuffer, AWindowsOwnPictureIsPaintedStraightAndLooksTheSame) {
    // Each flag starts as the opposite of what is expected, so a paint that never ran would fail
    // the test.
    bool straightUsedTarget = false, bufferedUsedTarget = true;
    const std::vector<COLORREF> buffered = PaintedPicture(false, false, bufferedUsedTarget);
    EXPECT_FALSE(bufferedUsedTarget);
    for (bool again : {false, true}) {
        const std::vector<COLORREF> straight = PaintedPicture(true, again, straightUsedTarget);
        EXPECT_TRUE(straightUsedTarget);
        ASSERT_EQ(straight.size(), buffered.size());
        // The index of the first differing pixel, or 18000 when all agree. The sizes are asserted
        // first because this form of mismatch reads as many elements from the second range as the
        // first one has.
        EXPECT_EQ(std::mismatch(straight.begin(), straight.end(), buffered.begin()).first - straight.begin(),
                  static_cast<std::ptrdiff_t>(straight.size()))
            << (again ? "a part painted again" : "painted whole");
    }
    // Two empty pictures would also be equal, so the hatching and the background must really be
    // there.
    const std::vector<COLORREF> straight = PaintedPicture(true, true, straightUsedTarget);
    EXPECT_NE(std::count(straight.begin(), straight.end(), RGB(0, 90, 0)), 0) << "the hatching";
    EXPECT_NE(std::count(straight.begin(), straight.end(), RGB(250, 240, 200)), 0) << "the background";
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
    // A bitmap can be selected into only one memory context at a time, so it is released here for
    // the code under test.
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
        // Drawn at x = 1, the three columns land on 1, 2 and 3, and pixel 0 stays free to show
        // that nothing spills to the left.
        ASSERT_TRUE(blend.DrawTinted(&target.dc, 1, 0, &icon, c.tint));
        EXPECT_EQ(target.dc.GetPixel(1, 0), c.background) << "black: fully transparent";
        EXPECT_EQ(target.dc.GetPixel(3, 0), c.tint) << "white: the tint itself";
        const COLORREF mid = target.dc.GetPixel(2, 0);
        // Half-covered: about half of each.
        EXPECT_NEAR(GetRValue(mid), (GetRValue(c.tint) + GetRValue(c.background)) / 2, 3);
        // For green in the first case, grey 128 gives 200 * 127 / 255, about 99.6, against the
        // expected 100. The tolerance of 3 covers this and rounding.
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
    // Four bytes a pixel: the white column is the third pixel, at byte 8, and the grey one starts
    // at byte 4. Grey's green becomes 128 * 128 / 255 = 64 in whole numbers, while its alpha stays
    // 128.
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
    // At 96 dots an inch, 96 pixels are 25.4 mm, or 2540 hundredths of a millimetre, and 48 are
    // half of that.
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
    // The last two numbers are edges, not a size: pixels 2 to 4 are filled. With a size of 5, the
    // point (5, 5) would be coloured too.
    FillSolid(&target.dc, 2, 2, 5, 5, RGB(1, 2, 3));
    EXPECT_EQ(target.dc.GetPixel(2, 2), RGB(1, 2, 3));
    EXPECT_EQ(target.dc.GetPixel(5, 5), RGB(0, 0, 0)) << "right and bottom edges excluded";
    EXPECT_EQ(target.dc.GetBkColor(), RGB(1, 2, 3));

    // A wrong value is planted first, so the check shows that the call writes the limits and does
    // not just find them set.
    g_caaCoordinateLimits.drawHigh = 5;
    EXPECT_TRUE(SetCoordinateLimits());
    EXPECT_EQ(g_caaCoordinateLimits.drawHigh, 0x7F00);
    // The limits are symmetric: 0x7F00 is 32512, and the outer pair stops at -32767 rather than at
    // the lowest 16-bit value.
    EXPECT_EQ(g_caaCoordinateLimits.drawLow, -32512);
    EXPECT_EQ(g_caaCoordinateLimits.outerHigh, 32767);
    EXPECT_EQ(g_caaCoordinateLimits.outerLow, -32767);
}

} // namespace
