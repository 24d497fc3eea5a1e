/*
 * Draws through CaaGraphDC into memory bitmaps and reads the pixels back, and compares its
 * measurements with text widths taken straight from the same DC. The tests make its fonts and pens
 * with CreateObjects, then work between Begin and End, since Begin selects them into the DC and
 * End puts back what was there. Width repeats the way the exponent font is derived, so expected
 * extents do not come from the class under test. Hooks are global to the process and are cleared
 * after use.
 */
#include "framework/CaaGraphDC.h"

#include "core/CxxFontSpec.h"
#include "framework/CaaPalette.h"
#include "platform/gdi/PrinterDC.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A memory DC over a white colour bitmap, with pixel access.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    int width, height;
    Surface(int w, int h) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        // A depth of 32 bits lets GetPixel return the exact colours the tests compare. No initial
        // bits are given, so the bitmap has to be painted white before any ink is looked for.
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.PatBlt(0, 0, w, h, WHITENESS);
    }
    // Anything but pure white counts, so the pale edge pixels of smoothed text are ink too.
    bool Ink(int x, int y) const { return dc.GetPixel(x, y) != RGB(255, 255, 255); }
    CRect InkBox() const {
        // The box starts inside out, so the first ink pixel sets all four sides. Right and bottom
        // are exclusive: a single pixel at (3, 4) gives (3, 4, 4, 5). If no pixel is found, right
        // is still -1 and an empty rectangle is returned.
        CRect box(width, height, -1, -1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Ink(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right < 0 ? CRect() : box;
    }
};

CxxFontSpec Font(int tenths = 100) {
    CxxFontSpec spec;
    spec.FromText(CxxFormat(u"%d,0,0,0,0,400,0,0,0,0,7,32,2,0,Arial", tenths));
    return spec;
}

// The width the DC gives a text in the font selected, or in its three-quarter copy.
LONG Width(CDC& dc, const CxxTString& s, bool small = false) {
    if (!small)
        return dc.GetTextExtent(s).cx;
    // Selecting a stock font returns the font that was current; it goes straight back, leaving the
    // DC as it was.
    CFont* current = static_cast<CFont*>(dc.SelectStockObject(DEVICE_DEFAULT_FONT));
    dc.SelectObject(current);
    LOGFONTW lf;
    current->GetLogFont(&lf);
    // Multiplying first matters in integer arithmetic: a height of -13 becomes -39 / 4 = -9, while
    // 3 / 4 on its own would be 0.
    lf.lfHeight = lf.lfHeight * 3 / 4;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    CFont f;
    f.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&f);
    LONG w = dc.GetTextExtent(s).cx;
    // The local font has to leave the DC before its destructor deletes it on return.
    dc.SelectObject(old);
    return w;
}

TEST(CaaGraphDC, TwipsTablesFollowTheDeviceResolution) {
    Surface s(10, 10);
    CaaGraphDC gdc;
    gdc.CreateObjects(&s.dc, Font(), 1.0);
    ASSERT_TRUE(gdc.Begin(&s.dc));
    for (int i = 0; i < 12; ++i) {
        // Entry i stands for (i + 1) x 15 twips, and at 96 dots per inch 15 twips are 96 x 15 /
        // 1440 = 1 pixel. Marker sizes use i x 15 twips, so they start at zero.
        EXPECT_EQ(gdc.GetLineWidth(i), i + 1);
        EXPECT_EQ(gdc.GetMarkerSize(i).cx, i);
        EXPECT_EQ(gdc.GetMarkerSize(i).cy, i);
    }
    gdc.End();

    // Declared before the printer DC, the folder object is destroyed after it.
    TempDir dir;
    PrinterSettings settings;
    settings.outputFile = u"";
    for (char c : dir.file("sizes.pdf"))
        settings.outputFile.push_back(static_cast<char16_t>(c));
    settings.resolution = 600;
    CDC printer;
    ASSERT_TRUE(printer.Attach(CreatePrinterDC(settings)));
    ASSERT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
    // CreateObjects is not called again: Begin alone has to bring the tables to the new device's
    // resolution.
    ASSERT_TRUE(gdc.Begin(&printer));
    EXPECT_EQ(gdc.GetLineWidth(0), 6);   // 600 x 15 / 1440 = 6.25
    EXPECT_EQ(gdc.GetLineWidth(11), 75); // 600 x 180 / 1440 = 75
    EXPECT_EQ(gdc.GetMarkerSize(0).cx, 0);
    EXPECT_EQ(gdc.GetMarkerSize(9).cy, 56); // 600 x 135 / 1440 = 56.25
    gdc.End();
    printer.AbortDoc();
}

TEST(CaaGraphDC, BeginSelectsAndEndRestores) {
    Surface s(10, 10);
    CPen* pen0 = s.dc.GetCurrentPen();
    CFont* font0 = s.dc.GetCurrentFont();
    // Unusual colours, so that End cannot pass by merely setting the defaults.
    s.dc.SetBkColor(RGB(1, 2, 3));
    s.dc.SetTextColor(RGB(4, 5, 6));
    CaaGraphDC gdc;
    gdc.CreateObjects(&s.dc, Font(), 1.0);
    ASSERT_TRUE(gdc.Begin(&s.dc));
    EXPECT_EQ(s.dc.GetCurrentPen(), &gdc.m_mainPen);
    EXPECT_EQ(s.dc.GetCurrentFont(), &gdc.m_font);
    EXPECT_EQ(s.dc.GetBkColor(), gdc.m_backgroundColour);
    EXPECT_GT(gdc.GetDigitExtent().cx, 0);
    EXPECT_GT(gdc.GetFigureHeight(), 0);
    EXPECT_LE(gdc.GetFigureHeight(), gdc.GetTextMetrics().tmAscent);
    gdc.End();
    EXPECT_EQ(s.dc.GetCurrentPen(), pen0);
    EXPECT_EQ(s.dc.GetCurrentFont(), font0);
    EXPECT_EQ(s.dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(s.dc.GetTextColor(), RGB(4, 5, 6));

    // When realising the application palette changed the system palette, nothing is drawn.
    CaaSetAppPaletteHooks(CaaAppPaletteHooks{[](CDC*, CPalette*&) { return true; }, nullptr});
    // A refused Begin must leave the DC untouched, so no End follows it.
    EXPECT_FALSE(gdc.Begin(&s.dc));
    EXPECT_EQ(s.dc.GetCurrentPen(), pen0);
    // Left in place, the hook would make Begin fail in later tests as well.
    CaaSetAppPaletteHooks(CaaAppPaletteHooks{});
}

TEST(CaaGraphDC, UnitTextRunsAndExtents) {
    Surface s(300, 60);
    CaaGraphDC gdc;
    gdc.CreateObjects(&s.dc, Font(120), 1.0);
    ASSERT_TRUE(gdc.Begin(&s.dc));
    // Digits form an exponent run together with a minus before them. A minus with no digit after
    // it stays in the normal text, and "10-3" remains one run because its minus stands between
    // digits.
    struct Case {
        const char16_t* text;
        std::vector<std::pair<const char16_t*, bool>> runs; // text, exponent
    } cases[] = {
        {u"m s-2", {{u"m s", false}, {u"-2", true}}},
        {u"x-y", {{u"x-y", false}}},
        {u"10-3", {{u"10-3", true}}},
        {u"kg m2 s-1", {{u"kg m", false}, {u"2", true}, {u" s", false}, {u"-1", true}}},
    };
    for (const Case& c : cases) {
        // Each run adds its own width and a gap of one pixel, the last run included: "kg m2 s-1"
        // has four runs and so four gaps.
        LONG want = 0;
        for (auto& [run, exponent] : c.runs)
            want += Width(s.dc, run, exponent) + 1;
        SIZE e{};
        EXPECT_TRUE(gdc.DrawUnitText(0, 0, c.text, &e, false));
        EXPECT_EQ(e.cx, want) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (!c.runs.front().second) // the tallest run is in the normal font
            EXPECT_EQ(e.cy, gdc.GetTextMetrics().tmHeight);
        else
            EXPECT_LT(e.cy, gdc.GetTextMetrics().tmHeight);
    }
    EXPECT_EQ(s.InkBox(), CRect()) << "measuring draws nothing";

    // The exponent is drawn raised: top aligned in a smaller font, its ink ends higher.
    s.dc.SetTextAlign(TA_TOP | TA_LEFT);
    SIZE e{};
    gdc.DrawUnitText(10, 10, u"m2", &e, true);
    const LONG mWidth = Width(s.dc, u"m");
    int mBottom = 0, twoBottom = 0;
    // Rows are scanned downwards, so the last assignment leaves the lowest inked row of each
    // character. Columns before 10 + mWidth belong to the m, the others to the 2.
    for (int y = 0; y < 60; ++y)
        for (int x = 10; x < 10 + e.cx; ++x)
            if (s.Ink(x, y))
                (x < 10 + mWidth ? mBottom : twoBottom) = y;
    EXPECT_LT(twoBottom, mBottom);

    // With the unit check saying "not a unit", the digits stay in the normal font.
    GraphUnitFormatHook = [](const char16_t*, const char16_t* second) { return second ? 1 : 0; };
    gdc.DrawUnitText(0, 0, u"m s-2", &e, false);
    // The text is now a single plain width, without the gap that split runs carry.
    EXPECT_EQ(e.cx, Width(s.dc, u"m s-2"));
    GraphUnitFormatHook = nullptr;
    gdc.End();
}

TEST(CaaGraphDC, AxisLabelsInTheThreeStyles) {
    Surface s(10, 10);
    CaaGraphDC gdc;
    gdc.CreateObjects(&s.dc, Font(), 1.0);
    ASSERT_TRUE(gdc.Begin(&s.dc));
    CDC& dc = s.dc;
    const LONG unit = Width(dc, u"s") + 1; // a unit text's run carries its one-pixel gap
    // Style 1 puts the units in brackets, 2 puts a slash before them and 0 a space. The pieces are
    // measured one by one and added, as the label's own width is.
    EXPECT_EQ(gdc.MeasureAxisLabel(u"Time", u"s", 1).cx, Width(dc, u"Time (") + unit + Width(dc, u")"));
    EXPECT_EQ(gdc.MeasureAxisLabel(u"Time", u"s", 2).cx, Width(dc, u"Time / ") + unit);
    EXPECT_EQ(gdc.MeasureAxisLabel(u"Time", u"s", 0).cx, Width(dc, u"Time") + Width(dc, u" ") + unit);
    EXPECT_EQ(gdc.MeasureAxisLabel(u"", u"s", 1).cx, unit) << "no name: the units alone";
    EXPECT_EQ(gdc.MeasureAxisLabel(u"Time", u"", 1).cx, Width(dc, u"Time")) << "no units: no brackets";
    CSize vertical = gdc.MeasureAxisLabelVertical(u"Time", u"s", 0);
    // For rotated text cx is the length along the text. The vertical label separates name and
    // units by two spaces, the horizontal one by a single space.
    EXPECT_EQ(vertical.cx, gdc.MeasureVerticalText(u"Time").cx + gdc.MeasureVerticalText(u"  ").cx +
                               gdc.MeasureVerticalText(u"s").cx + 1);
    EXPECT_EQ(gdc.MeasureAxisLabel(u"Time", u"s", 0).cy, gdc.GetTextMetrics().tmHeight);
    gdc.End();
}

// A device whose fonts cannot be rotated: raster fonts and no character rotation.
class RasterFontContext : public DeviceContext {
public:
    RasterFontContext() : DeviceContext(Kind::Memory) {}
    BOOL GetTextMetricsW(TEXTMETRICW* tm) const override {
        BOOL ok = DeviceContext::GetTextMetricsW(tm);
        // Only the two scalable-font bits are cleared; pitch and family stay as the real font
        // reports them.
        tm->tmPitchAndFamily &= static_cast<BYTE>(~(TMPF_TRUETYPE | TMPF_VECTOR));
        return ok;
    }
    int GetDeviceCaps(int index) const override {
        return index == TEXTCAPS ? 0 : DeviceContext::GetDeviceCaps(index);
    }
};

TEST(CaaGraphDC, VerticalTextRotatesOrStacks) {
    Surface s(120, 200);
    CaaGraphDC gdc;
    gdc.CreateObjects(&s.dc, Font(), 1.0);
    ASSERT_TRUE(gdc.Begin(&s.dc));
    EXPECT_TRUE(gdc.CanRotateText());
    gdc.DrawVerticalText(20, 150, u"Voltage");
    CRect rotated = s.InkBox();
    CSize along = gdc.MeasureVerticalText(u"Voltage");
    // The text starts at y = 150 and runs upwards, so the exclusive bottom of its ink is 151 at
    // most.
    EXPECT_LE(rotated.bottom, 151);
    EXPECT_GT(rotated.Height(), 2 * rotated.Width());
    // Ink is not exactly as long as the measured advance, because of the blank space beside the
    // letters; hence the tolerance of a sixth.
    EXPECT_NEAR(rotated.Height(), along.cx, along.cx / 6);
    gdc.End();

    CDC raster;
    raster.Attach(new RasterFontContext);
    CBitmap bm;
    bm.CreateBitmap(120, 200, 1, 32, nullptr);
    raster.SelectObject(&bm);
    raster.PatBlt(0, 0, 120, 200, WHITENESS);
    CaaGraphDC stackedDc;
    stackedDc.CreateObjects(&raster, Font(), 1.0);
    ASSERT_TRUE(stackedDc.Begin(&raster));
    EXPECT_FALSE(stackedDc.CanRotateText());
    const CSize column = stackedDc.MeasureVerticalText(u"ABC");
    EXPECT_EQ(column.cy, 3 * stackedDc.GetTextMetrics().tmHeight);
    EXPECT_EQ(column.cx, std::max({Width(raster, u"A"), Width(raster, u"B"), Width(raster, u"C")}));
    stackedDc.DrawVerticalText(10, 10, u"ABC");
    int lo = 200, hi = -1, right = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 120; ++x)
            if (raster.GetPixel(x, y) != RGB(255, 255, 255)) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
                right = std::max(right, x);
            }
    EXPECT_GE(lo, 10);
    // From the top of the A to the foot of the C there are two line heights plus a letter, which
    // text on one line could not reach.
    EXPECT_GT(hi - lo, 2 * stackedDc.GetTextMetrics().tmAscent) << "a column of characters";
    EXPECT_LE(right, 10 + column.cx);
    stackedDc.End();
}

TEST(CaaGraphDC, MarkersDotsAndXorCursorPen) {
    Surface s(20, 20);
    CaaGraphDC gdc;
    gdc.m_foregroundColour = RGB(0, 0, 0);
    gdc.CreateObjects(&s.dc, Font(), 1.0);
    ASSERT_TRUE(gdc.Begin(&s.dc));
    gdc.DrawMarker(POINT{10, 10}, 1);
    std::vector<POINT> ink;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (s.Ink(x, y))
                ink.push_back(POINT{x, y});
    ASSERT_EQ(ink.size(), 5u) << "an X of half-size one pixel";
    // On the diagonals through the centre both offsets are equal: (9, 11) gives 1 and 1. A plus
    // sign would fail, as (9, 10) gives 1 and 0.
    for (const POINT& p : ink)
        EXPECT_EQ(std::abs(p.x - 10), std::abs(p.y - 10));

    // Changed after Begin, directly on the DC: the dot must take the background colour current
    // when it is drawn.
    s.dc.SetBkColor(RGB(0, 200, 0));
    gdc.DrawMarker(POINT{3, 3}, 0);
    EXPECT_EQ(s.dc.GetPixel(3, 3), RGB(0, 200, 0)) << "index 0: a single pixel";
    EXPECT_FALSE(s.Ink(2, 3));
    EXPECT_FALSE(s.Ink(4, 3));
    EXPECT_FALSE(s.Ink(3, 4));

    // The cursor pen in exclusive-or mode: drawn twice, the picture is back.
    std::vector<COLORREF> before;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            before.push_back(s.dc.GetPixel(x, y));
    gdc.BeginXor();
    for (int pass = 0; pass < 2; ++pass) {
        // LineTo leaves out its end point, so 20 is needed to reach pixel 19. The crossing at (10,
        // 10) is inverted twice in each pass, the other line pixels once.
        s.dc.MoveTo(0, 10);
        s.dc.LineTo(20, 10);
        s.dc.MoveTo(10, 0);
        s.dc.LineTo(10, 20);
    }
    gdc.EndXor();
    EXPECT_EQ(s.dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(s.dc.GetCurrentPen(), &gdc.m_mainPen);
    std::size_t i = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(s.dc.GetPixel(x, y), before[i++]);

    const int saved = gdc.SaveClip(RECT{5, 5, 8, 8});
    s.dc.FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
    gdc.RestoreClip(saved);
    // The snapshot is stored row by row, so pixel (x, y) is at y x 20 + x. Pixel (4, 5) lies just
    // left of the clip and keeps its old colour.
    EXPECT_EQ(s.dc.GetPixel(4, 5), before[5 * 20 + 4]);
    EXPECT_EQ(s.dc.GetPixel(5, 5), RGB(255, 0, 0));
    RECT box;
    s.dc.GetClipBox(&box);
    EXPECT_EQ(CRect(box), CRect(0, 0, 20, 20));
    gdc.End();
}

} // namespace
