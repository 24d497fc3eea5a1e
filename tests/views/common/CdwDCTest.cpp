/*
 * Paints on a small surface, reads the pixels back and compares them with exact boxes, widths and
 * colours. Drawing carries the usual path: it creates the objects for a surface's device context,
 * begins the graph context on it and ends it on destruction. Expected text widths are measured on
 * that same device context while its font is selected, so they don't depend on which face the
 * machine supplies. GraphUnitFormatHook is global and outlives a test, so a test that sets it puts
 * it back to null at its end.
 */
#include "views/common/CdwDC.h"

#include "framework/CaaGraphDC.h"

#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/CMetaFileDC.h"
#include "tests/common/TestSupport.h"
#include "tests/views/common/ViewsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A graph context begun on a surface, ended and unbound at the end of the test.
struct Drawing {
    Surface s;
    // Declared after the surface because members are built in this order and destroyed in reverse,
    // so the surface outlives the context bound to it.
    CdwGraphDC gdc;
    explicit Drawing(int w = 200, int h = 80, int fontTenths = 120) : s(w, h) {
        gdc.CreateObjects(&s.dc, TestFontSpec(fontTenths));
        EXPECT_TRUE(gdc.Begin(&s.dc));
    }
    // Runs before either member is destroyed, so the device context still exists when the context
    // lets go of it.
    ~Drawing() { gdc.End(); }
};

// The three-quarter font the exponents are drawn in.
LONG SmallWidth(CDC& dc, const CxxTString& text) {
    LOGFONTW lf{};
    dc.GetCurrentFont()->GetLogFont(&lf);
    // Integer arithmetic drops the fraction towards zero: a height of -17 becomes -51 / 4 = -12.
    // Expected widths depend on this rounding, so the order of multiply and divide matters.
    lf.lfHeight = lf.lfHeight * 3 / 4;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    CFont small;
    small.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&small);
    const LONG w = dc.GetTextExtent(text).cx;
    // The small font must leave the device context before its CFont is destroyed at the end of the
    // function, since GDI objects must not be deleted while selected.
    dc.SelectObject(old);
    return w;
}

TEST(CdwDC, WidthTableFollowsTheResolution) {
    Drawing d;
    // On a 96 dpi surface one step is 96 x 15 / 1440 = 1 pixel, so index and pixel width coincide.
    for (int i = 0; i < CdwDC::kWidthSteps; ++i) {
        EXPECT_EQ(d.gdc.GetWidth(i).cx, i);
        EXPECT_EQ(d.gdc.GetWidth(i).cy, i);
    }
    // Index 0 has width 0 in the table, but a line still needs one pixel, so the result never
    // falls below 1 here.
    EXPECT_EQ(d.gdc.GetLineWidthMax(0), 1);
    EXPECT_EQ(d.gdc.GetLineWidthMax(3), 3);
    EXPECT_EQ(d.gdc.GetMarkMargin(0).cx, 0);
    EXPECT_EQ(d.gdc.GetMarkMargin(1).cx, 2); // one step more than the mark
    d.gdc.End();

    TempDir dir;
    PrinterSettings settings;
    // Widens the path one byte at a time, which keeps the characters intact as long as the path is
    // ASCII.
    for (char c : dir.file("widths.pdf"))
        settings.outputFile.push_back(static_cast<char16_t>(c));
    settings.resolution = 600;
    CDC printer;
    ASSERT_TRUE(printer.Attach(CreatePrinterDC(settings)));
    CdwGraphDC gdc;
    ASSERT_TRUE(gdc.Begin(&printer));
    EXPECT_EQ(gdc.GetWidth(1).cx, 6);  // 600 x 15 / 1440 = 6.25
    EXPECT_EQ(gdc.GetWidth(9).cy, 56); // 600 x 135 / 1440 = 56.25
    EXPECT_EQ(gdc.GetLineWidthMax(1), 6);
    gdc.End();
    // Drops the print job once the context has been ended, as only the width table was wanted from
    // the printer.
    printer.AbortDoc();
}

TEST(CdwDC, MarksDotsAndThickLines) {
    Drawing d(40, 40);
    // A background colour unlike both the paper and the black text shows which colour the mark is
    // filled with.
    d.s.dc.SetBkColor(RGB(255, 0, 0));
    d.gdc.DrawPointMark(POINT{10, 10}, 0);
    EXPECT_EQ(d.s.InkBox(), CRect(10, 10, 11, 11));
    EXPECT_EQ(d.s.At(10, 10), RGB(255, 0, 0u));

    // Point size 2 is mark index 3: half size 3, so 7 by 7.
    d.s.Fill(RGB(255, 255, 255));
    d.gdc.DrawPointMark(POINT{20, 20}, 3);
    // The box runs from 20 - 3 = 17 to 20 + 3 + 1 = 24, because the right and bottom edges of a
    // rectangle are exclusive.
    EXPECT_EQ(d.s.InkBox(), CRect(17, 17, 24, 24));

    d.s.Fill(RGB(255, 255, 255));
    // Start and end coincide, so there is no direction to thicken in and nothing may be drawn,
    // even at width index 3.
    d.gdc.DrawThickLine(15, 15, 15, 15, 3);
    EXPECT_TRUE(d.s.InkBox().IsRectEmpty());
    // A flat line thickened by one step on each side at 96 dpi: three rows.
    d.gdc.DrawThickLine(5, 20, 30, 22, 1);
    // The slanted line covers rows 20 to 22, and one step above and below makes rows 19 to 23,
    // five in all.
    EXPECT_EQ(d.s.InkBox().Height(), 5);
    d.s.Fill(RGB(255, 255, 255));
    d.gdc.DrawThickLine(5, 20, 30, 20, 1);
    // Rows 19, 20 and 21 carry ink, and the end column 30 itself stays blank.
    EXPECT_EQ(d.s.InkBox(), CRect(5, 19, 30, 22));
}

TEST(CdwDC, VerticalStrokesSpareTheAxisLine) {
    Drawing d(40, 60);
    // x on the left axis: the part between the axis top and bottom stays untouched.
    d.gdc.DrawVLineOutsideAxes(10, 5, 50, 10, 30, 20, 40);
    // The stroke runs from y 5 to 50 and the axis from 20 to 40. Both axis ends belong to the
    // spared part, so the rectangle's exclusive bottom is 41.
    EXPECT_TRUE(d.s.InkBox(RGB(255, 255, 255), CRect(10, 20, 11, 41)).IsRectEmpty());
    EXPECT_EQ(d.s.InkBox(RGB(255, 255, 255), CRect(10, 41, 11, 60)), CRect(10, 41, 11, 50));
    EXPECT_EQ(d.s.InkBox(RGB(255, 255, 255), CRect(10, 0, 11, 20)), CRect(10, 5, 11, 20));
}

TEST(CdwDC, UnitTextsRaiseTheirExponents) {
    Drawing d(300, 60);
    CDC& dc = d.s.dc;
    const LONG plain = dc.GetTextExtent(u"m s").cx;
    CSize size = d.gdc.MeasureUnitText(u"m s-2");
    // The two single pixels are the gap before the exponent and the one after it.
    EXPECT_EQ(size.cx, plain + 1 + SmallWidth(dc, u"-2") + 1);

    ASSERT_TRUE(d.gdc.DrawUnitTextAt(5, 5, u"m s-2"));
    const CRect body = d.s.InkBox(RGB(255, 255, 255), CRect(5, 0, 5 + plain, 60));
    // Starts past the full-size text and its one-pixel gap, so this box holds exponent ink alone
    // and can be compared with the body.
    const CRect exponent = d.s.InkBox(RGB(255, 255, 255), CRect(5 + plain + 1, 0, 300, 60));
    ASSERT_FALSE(exponent.IsRectEmpty());
    EXPECT_LT(exponent.bottom, body.bottom); // raised above the baseline
    EXPECT_LT(exponent.Height(), body.Height() + 1);

    // No exponent where the minus has no digit after it; nothing raised for a unit the
    // unit table does not know.
    EXPECT_EQ(d.gdc.MeasureUnitText(u"x-y").cx, dc.GetTextExtent(u"x-y").cx + 1);
    // A result of 0 marks the unit as unknown. Here that is s-1 alone, so s-2 keeps its raised
    // exponent and serves as the counterpart.
    GraphUnitFormatHook = [](const char16_t* unit, const char16_t*) {
        return CxxTString(unit) != u"s-1" ? 1 : 0;
    };
    // The refused unit is measured as one plain string, without the extra pixel that x-y gets
    // above.
    EXPECT_EQ(d.gdc.MeasureUnitText(u"s-1").cx, dc.GetTextExtent(u"s-1").cx);
    EXPECT_EQ(d.gdc.MeasureUnitText(u"s-2").cx, dc.GetTextExtent(u"s").cx + 1 + SmallWidth(dc, u"-2") + 1);
    GraphUnitFormatHook = nullptr;
}

TEST(CdwDC, UnitLabelsDrawAsTheGraphLibraryDrawsThem) {
    // One implementation and one unit-table test for both contexts: the same label in the
    // same font gives the same pixels.
    Drawing views(300, 40);
    Surface library(300, 40);
    CaaGraphDC graph;
    graph.CreateObjects(&library.dc, TestFontSpec(120), 1.0);
    ASSERT_TRUE(graph.Begin(&library.dc));
    // Both contexts now use the very same font object, so a pixel difference can't come from two
    // separately created fonts.
    library.dc.SelectObject(views.s.dc.GetCurrentFont());
    GraphUnitFormatHook = [](const char16_t* unit, const char16_t*) {
        return CxxTString(unit) != u"s-1" ? 1 : 0;
    };
    // The first unit takes the path with a raised exponent, the second the one where the hook
    // refuses it.
    for (const char16_t* unit : {u"m s-2", u"s-1"}) {
        views.s.Fill(RGB(255, 255, 255));
        library.Fill(RGB(255, 255, 255));
        ASSERT_TRUE(views.gdc.DrawAxisLabel(4, 4, u"speed", unit, 1));
        ASSERT_TRUE(graph.DrawAxisLabel(4, 4, u"speed", unit, 1));
        EXPECT_EQ(views.gdc.MeasureAxisLabel(u"speed", unit, 1), graph.MeasureAxisLabel(u"speed", unit, 1));
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 300; ++x)
                differing += views.s.At(x, y) != library.At(x, y);
        EXPECT_EQ(differing, 0) << CxxTString(unit).size();
    }
    GraphUnitFormatHook = nullptr;
    graph.End();
}

TEST(CdwDC, AxisLabelsInEachStyle) {
    Drawing d(300, 300);
    CDC& dc = d.s.dc;
    auto w = [&](const CxxTString& t) { return dc.GetTextExtent(t).cx; };
    // Already includes the raised exponent and its gaps, so the cases below add just the name and
    // the separators.
    const LONG unit = d.gdc.MeasureUnitText(u"m s-2").cx;
    struct Case {
        const char16_t* name;
        const char16_t* unit;
        int style;
        // The two directions differ in style 0 alone, where the vertical label puts two spaces
        // before the unit. With an empty name or unit the brackets disappear as well.
        LONG horizontal, vertical;
    } cases[] = {
        {u"a", u"m s-2", 0, w(u"a") + w(u" ") + unit, w(u"a") + w(u"  ") + unit},
        {u"a", u"m s-2", 1, w(u"a (") + unit + w(u")"), w(u"a (") + unit + w(u")")},
        {u"a", u"m s-2", 2, w(u"a / ") + unit, w(u"a / ") + unit},
        {u"", u"m s-2", 1, unit, unit},
        {u"a", u"", 1, w(u"a"), w(u"a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(d.gdc.MeasureAxisLabel(c.name, c.unit, c.style).cx, c.horizontal);
        // The rotated font measures like the upright one along the text.
        EXPECT_NEAR(d.gdc.MeasureAxisLabelVertical(c.name, c.unit, c.style).cx, c.vertical, 2);
    }
    ASSERT_TRUE(d.gdc.CanRotateText());

    // Drawn upwards from its start: the ink lies above y and keeps to a narrow band.
    ASSERT_TRUE(d.gdc.DrawAxisLabelVertical(20, 250, u"speed", u"m s-1", 1));
    const CRect ink = d.s.InkBox();
    EXPECT_LE(ink.bottom, 251);
    EXPECT_GT(ink.Height(), ink.Width() * 3);
    // The text runs upwards, so its measured length, returned in cx, has to match the height of
    // the ink.
    EXPECT_NEAR(ink.Height(), d.gdc.MeasureAxisLabelVertical(u"speed", u"m s-1", 1).cx, 3);
}

TEST(CdwDC, TextInRectChoosesAStableHeight) {
    Drawing d(400, 400);
    CDC& dc = d.s.dc;
    const CRect box(10, 10, 110, 40);
    int h1 = 0, h2 = 0;
    // The height is passed by reference: zero means no stored height, and the chosen one comes
    // back. Two texts with equally many characters must agree, or a changing reading would make
    // the digits jump in size.
    d.gdc.DrawTextInRect(&dc, u"12.5", box, DT_SINGLELINE | DT_LEFT, 4, h1, false);
    d.gdc.DrawTextInRect(&dc, u"99.9", box, DT_SINGLELINE | DT_LEFT, 4, h2, false);
    EXPECT_EQ(h1, h2);
    EXPECT_GT(h1, 10);
    EXPECT_LE(h1, box.Height());
    const CRect ink = d.s.InkBox();
    EXPECT_TRUE(CRect(box).PtInRect(ink.TopLeft()));

    // Starting from a stored height finds the same answer.
    int again = h1 + 7;
    d.gdc.DrawTextInRect(&dc, u"3.1", box, DT_SINGLELINE | DT_LEFT, 4, again, false);
    EXPECT_NEAR(again, h1, 1);

    int huge = 0, tiny = 0;
    // The extremes test the limits of the search: a vast box still stops at about 300 to 340, and
    // a box one pixel high gives at least 1.
    d.gdc.DrawTextInRect(&dc, u"8", CRect(0, 0, 4000, 4000), DT_SINGLELINE, 1, huge, false);
    d.gdc.DrawTextInRect(&dc, u"8888888888", CRect(0, 0, 3, 1), DT_SINGLELINE, 1, tiny, false);
    EXPECT_GE(huge, 300);
    EXPECT_LE(huge, 340);
    EXPECT_GE(tiny, 1);

    d.s.Fill(RGB(255, 255, 255));
    int kept = 17;
    // Left and right are both 10, so the box has no width. The stored height must survive this,
    // and an empty text too.
    d.gdc.DrawTextInRect(&dc, u"12", CRect(10, 10, 10, 40), DT_SINGLELINE, 1, kept, false);
    EXPECT_EQ(kept, 17);
    d.gdc.DrawTextInRect(&dc, u"", box, DT_SINGLELINE, 1, kept, true);
    EXPECT_EQ(kept, 17);
    EXPECT_TRUE(d.s.InkBox().IsRectEmpty());
}

TEST(CdwDC, InvertedTextUndoesItself) {
    Drawing d(120, 40);
    // Stripes of changing colour make the comparison strict, since the drawing has to restore many
    // different pixel values and not one flat ground.
    for (int x = 0; x < 120; x += 7)
        d.s.dc.FillSolidRect(x, 0, 3, 40, RGB(x * 2, 100, 200 - x));
    const std::vector<unsigned char> before = d.s.Bytes();
    const CRect box(5, 5, 100, 30);
    // XOR with the same picture twice gives back the original: 200 ^ 255 = 55, and 55 ^ 255 = 200.
    // The check in between proves that something was drawn.
    d.gdc.DrawInvertedText(&d.s.dc, u"Inverted", box, DT_SINGLELINE);
    EXPECT_NE(d.s.Bytes(), before);
    d.gdc.DrawInvertedText(&d.s.dc, u"Inverted", box, DT_SINGLELINE);
    EXPECT_EQ(d.s.Bytes(), before);
    // A different text makes a new rendering, and undoes itself all the same.
    d.gdc.DrawInvertedText(&d.s.dc, u"Other", box, DT_SINGLELINE);
    d.gdc.DrawInvertedText(&d.s.dc, u"Other", box, DT_SINGLELINE);
    EXPECT_EQ(d.s.Bytes(), before);
}

// Printing and metafile recordings get plain text: on a red ground, XOR would draw the
// white rendering as cyan; plain text draws in the text colour.
TEST(CdwDC, InvertedTextIsPlainWhenPrintingOrRecording) {
    const COLORREF red = RGB(255, 0, 0);
    {
        Drawing d(120, 40);
        d.s.Fill(red);
        d.s.dc.m_bPrinting = TRUE; // as the print preview draws
        d.gdc.DrawInvertedText(&d.s.dc, u"Print", CRect(5, 5, 100, 30), DT_SINGLELINE);
        // Cleared before the Drawing ends, so the flag is set for this one call only.
        d.s.dc.m_bPrinting = FALSE;
        EXPECT_GT(d.s.Count(RGB(0, 0, 0)), 10);
        EXPECT_EQ(d.s.Count(RGB(0, 255, 255)), 0);
    }
    CMetaFileDC meta;
    ASSERT_TRUE(meta.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
    // The recording doesn't count as printing, so the device technology is what tells it apart
    // from a screen.
    EXPECT_EQ(meta.GetDeviceCaps(TECHNOLOGY), DT_METAFILE);
    EXPECT_FALSE(meta.IsPrinting());
    // Never begun on a device: the inverted text works on the device context handed to it.
    CdwDC cdw;
    meta.SetTextColor(RGB(0, 0, 0));
    meta.SetBkMode(TRANSPARENT);
    cdw.DrawInvertedText(&meta, u"Picture", CRect(5, 5, 100, 30), DT_SINGLELINE);
    // Closing ends the recording and hands over a handle that the test owns and deletes after
    // playing it.
    HENHMETAFILE emf = meta.CloseEnhanced();
    ASSERT_NE(emf, nullptr);
    Surface s(120, 40, red);
    const RECT all{0, 0, 120, 40};
    s.dc.PlayMetaFile(emf, &all);
    DeleteEnhMetaFile(emf);
    EXPECT_GT(s.Count(RGB(0, 0, 0)), 10);
    EXPECT_EQ(s.Count(RGB(0, 255, 255)), 0);
}

TEST(CdwDC, BeginAndEndBracketThePass) {
    Surface s(10, 10);
    CPen* pen0 = s.dc.GetCurrentPen();
    // An unusual colour, so that finding it again after End proves it was restored and not merely
    // left at a default.
    s.dc.SetBkColor(RGB(1, 2, 3));
    CdwGraphDC gdc;
    gdc.CreateObjects(&s.dc, TestFontSpec());
    ASSERT_TRUE(gdc.Begin(&s.dc));
    // Begin selects the context's own pen and font, so these addresses stay in use by the device
    // context until End.
    EXPECT_EQ(s.dc.GetCurrentPen(), &gdc.axisPen);
    EXPECT_EQ(s.dc.GetCurrentFont(), &gdc.font);
    gdc.XorOn();
    EXPECT_EQ(s.dc.GetROP2(), R2_XORPEN);
    gdc.XorOff();
    EXPECT_EQ(s.dc.GetROP2(), R2_COPYPEN);
    EXPECT_GT(gdc.GetDigitHeight(), 0);
    EXPECT_GT(gdc.GetDigitWidth(), 0);
    gdc.End();
    EXPECT_EQ(s.dc.GetCurrentPen(), pen0);
    EXPECT_EQ(s.dc.GetBkColor(), RGB(1, 2, 3));
}

} // namespace
