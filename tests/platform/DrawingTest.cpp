// The graphics-interface rules the program's drawing relies on, checked pixel by pixel on
// screen images and memory bitmaps.
#include "platform/gdi/CDC.h"
#include "platform/qt/QtDrawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// These are COLORREF values, for use with At() and GetPixel(). Raw image pixels are QRgb, which
// holds red and blue the other way round.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A screen image of the given size, white, with a CDC drawing into it.
struct Canvas {
    // Declared before dc so that it is destroyed after it: the context draws into this very image.
    QImage image;
    CDC dc;
    // The context is given the image's address, so a Canvas has to stay where it was built.
    Canvas(int w, int h, QRgb fill = 0xFFFFFFFF) : image(w, h, QImage::Format_RGB32) {
        image.fill(fill);
        dc.Attach(CreateImageDC(&image));
    }
    // Rebuilds the colour channel by channel because the two formats differ in order: pure red is
    // 0xFFFF0000 as QRgb but 0x000000FF as COLORREF.
    COLORREF At(int x, int y) const {
        QRgb p = image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    // The alpha byte is masked off. The answer makes sense on a white ground alone, and white
    // drawn on white does not count as ink.
    bool Ink(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
    // The box of every non-white pixel; empty when there is none.
    CRect InkBox() const {
        // Starts inside out so that the first ink pixel sets all four sides. Right and bottom are
        // exclusive: a single pixel at (3, 4) gives the box (3, 4, 4, 5).
        CRect box(image.width(), image.height(), -1, -1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Ink(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right < 0 ? CRect() : box;
    }
};

// A picture with every pixel different, so that a changed pixel cannot hide.
void FillPicture(QImage& image) {
    // The factors 37 and 59 are odd, so red does not repeat within 256 columns nor green within
    // 256 rows; after that the pattern starts again. The pixel at (1, 1) is (37, 59, 20).
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 59) & 0xFF, (x * y * 13 + 7) & 0xFF));
}

// One drawing and the pixels it must leave. The outline and ellipse cases set solid to false,
// since their boxes also contain untouched pixels.
struct PixelCase {
    const char* name;
    // Called with a black pen one pixel wide and a red brush already selected.
    std::function<void(CDC&)> draw;
    CRect expectedInk; // the box of the pixels drawn
    bool solid = true; // every pixel of the box is drawn
};

// googletest finds this by argument-dependent lookup, so a failing case is shown by its name
// instead of as raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class PixelRules : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelRules, InkCoversExactlyTheExpectedPixels) {
    Canvas c(40, 40);
    CPen pen(PS_SOLID, 1, kBlack);
    CBrush brush(RGB(200, 0, 0));
    c.dc.SelectObject(&pen);
    c.dc.SelectObject(&brush);
    GetParam().draw(c.dc);
    // The box alone would miss a hole in a filled shape, so solid cases are also checked pixel by
    // pixel below.
    const CRect want = GetParam().expectedInk;
    EXPECT_EQ(c.InkBox(), want) << GetParam().name;
    if (!GetParam().solid)
        return;
    for (int y = want.top; y < want.bottom; ++y)
        for (int x = want.left; x < want.right; ++x)
            ASSERT_TRUE(c.Ink(x, y)) << GetParam().name << " at " << x << "," << y;
}

// Tests are numbered by index because googletest allows no spaces in a parameter's name; the
// readable name appears in the failure messages.
INSTANTIATE_TEST_SUITE_P(
    Gdi, PixelRules,
    testing::Values(PixelCase{"horizontal line leaves out its last pixel",
                              [](CDC& dc) {
                                  // Pixels 0 to 9 are drawn and (10, 0) is not, which makes the
                                  // exclusive right side 10.
                                  dc.MoveTo(0, 0);
                                  dc.LineTo(10, 0);
                              },
                              CRect(0, 0, 10, 1)},
                    PixelCase{"vertical line upwards leaves out its last pixel",
                              [](CDC& dc) {
                                  // Drawn from 20 up to 11. The end at 10 is left out, so the gap
                                  // is at the top here and the box runs from 11 to 21.
                                  dc.MoveTo(5, 20);
                                  dc.LineTo(5, 10);
                              },
                              CRect(5, 11, 6, 21)},
                    PixelCase{"polyline draws its corners once and leaves out the end",
                              [](CDC& dc) {
                                  // The corner (12, 2) ends the first segment but is drawn as the
                                  // start of the second. The final point (12, 12) is left out, so
                                  // the bottom side is 12 while the right side is 13.
                                  POINT pts[] = {{2, 2}, {12, 2}, {12, 12}};
                                  dc.Polyline(pts, 3);
                              },
                              CRect(2, 2, 13, 12), false},
                    PixelCase{"filled rectangle leaves out right and bottom edges",
                              [](CDC& dc) { dc.Rectangle(0, 0, 10, 10); }, CRect(0, 0, 10, 10)},
                    PixelCase{"FillRect covers left..right-1",
                              [](CDC& dc) {
                                  // A colour of its own, since FillRect takes its brush as an
                                  // argument and uses neither the selected brush nor the pen.
                                  CBrush b(RGB(0, 0, 255));
                                  CRect r(3, 4, 13, 9);
                                  dc.FillRect(&r, &b);
                              },
                              CRect(3, 4, 13, 9)},
                    PixelCase{"FillSolidRect as an opaque empty text",
                              [](CDC& dc) { dc.FillSolidRect(5, 6, 7, 3, RGB(0, 128, 0)); },
                              CRect(5, 6, 12, 9)},
                    PixelCase{"ellipse stays inside its box", [](CDC& dc) { dc.Ellipse(10, 10, 30, 20); },
                              CRect(10, 10, 30, 20), false},
                    PixelCase{"PatBlt with the selected brush",
                              [](CDC& dc) { dc.PatBlt(1, 1, 4, 4, PATCOPY); }, CRect(1, 1, 5, 5)}),
    [](const testing::TestParamInfo<PixelCase>& info) { return std::to_string(info.index); });

TEST(PixelRules, NullPenRectangleIsOnePixelSmaller) {
    Canvas c(20, 20);
    CBrush brush(kBlack);
    c.dc.SelectObject(&brush);
    // Without a border, the inside ends one pixel before the place where the right and bottom
    // border would be: pixels 0 to 8 instead of 0 to 9.
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(c.InkBox(), CRect(0, 0, 9, 9));
}

TEST(RasterModes, XorAndNotDrawnTwiceRestoreEveryPixel) {
    Canvas c(64, 48);
    FillPicture(c.image);
    // A deep copy, so drawing into the canvas cannot change the reference too.
    const QImage before = c.image.copy();

    // XOR with white inverts all colour bits, so a single pass over a pixel is sure to change it.
    CPen white(PS_SOLID, 1, kWhite);
    CPen wide(PS_SOLID, 5, RGB(30, 200, 90));
    c.dc.SelectObject(&white);
    c.dc.SetROP2(R2_XORPEN);
    POINT zigzag[] = {{0, 0}, {63, 10}, {5, 40}, {60, 47}, {30, 2}};
    c.dc.Polyline(zigzag, 5);
    // Without this check, a polyline that draws nothing would pass the restore test.
    EXPECT_NE(c.image, before);
    c.dc.Polyline(zigzag, 5);
    EXPECT_EQ(c.image, before) << "thin XOR polyline";

    c.dc.SelectObject(&wide);
    c.dc.MoveTo(3, 3);
    c.dc.LineTo(50, 40);
    // LineTo moved the current position to (50, 40), so the start has to be set again to repeat
    // the same line.
    c.dc.MoveTo(3, 3);
    c.dc.LineTo(50, 40);
    EXPECT_EQ(c.image, before) << "wide XOR line";

    // R2_NOT inverts the picture and ignores the pen's colour. The ellipse's inside goes through
    // the same mode as its outline.
    c.dc.SetROP2(R2_NOT);
    c.dc.SelectObject(&white);
    c.dc.Ellipse(5, 5, 40, 30);
    // Outline and inside are each inverted once: across the middle row the changed pixels
    // run without a gap from edge to edge.
    int first = -1, last = -1, changed = 0;
    // A pixel inverted by both outline and inside would look untouched and leave a gap. The box
    // spans x from 5 to 39, so a clean row has 39 - 5 + 1 = 35 changed pixels.
    for (int x = 0; x < 64; ++x)
        if (c.image.pixel(x, 17) != before.pixel(x, 17)) {
            first = first < 0 ? x : first;
            last = x;
            ++changed;
        }
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 39);
    EXPECT_EQ(changed, last - first + 1);
    c.dc.Ellipse(5, 5, 40, 30);
    EXPECT_EQ(c.image, before) << "R2_NOT ellipse";

    // Back to plain copying, so the inversion below has to come from InvertRect itself and not
    // from the raster mode.
    c.dc.SetROP2(R2_COPYPEN);
    CRect r(7, 9, 33, 21);
    c.dc.InvertRect(&r);
    EXPECT_NE(c.image, before);
    c.dc.InvertRect(&r);
    EXPECT_EQ(c.image, before) << "InvertRect";

    // The focus rectangle is drawn by XOR, which is why a second call at the same place removes
    // it.
    c.dc.DrawFocusRect(&r);
    c.dc.DrawFocusRect(&r);
    EXPECT_EQ(c.image, before) << "focus rectangle";
}

TEST(RasterModes, XorPixelsAreTheExclusiveOrOfPenAndPicture) {
    Canvas c(16, 4);
    FillPicture(c.image);
    const QImage before = c.image.copy();
    CPen pen(PS_SOLID, 1, RGB(0x12, 0x34, 0x56));
    c.dc.SelectObject(&pen);
    c.dc.SetROP2(R2_XORPEN);
    c.dc.MoveTo(0, 1);
    // Ends at 16, one past the image, because the last pixel is left out and column 15 has to be
    // covered.
    c.dc.LineTo(16, 1);
    // The pen is written 0x123456 here, in the order of QRgb. At x = 0 the picture holds 0x003B07,
    // and XOR with the pen gives 0x120F51.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(c.image.pixel(x, 1) & 0xFFFFFF, (before.pixel(x, 1) ^ 0x123456) & 0xFFFFFF);
}

// A wide round pen's segments, stroked apart, cover exactly the pixels the painter's own
// stroke of each segment covers, vertical ones included (they are filled as rectangles):
// every width, length and direction, at the picture's edges and under a clip. Segments keep
// apart so that one's wrong pixel cannot hide under another.
TEST(WideLines, SegmentsCoverThePaintersStrokePixelForPixel) {
    // Wide and tall enough for coordinates of several binary magnitudes: the painter rounds
    // caps differently across them.
    constexpr int kW = 1100, kH = 1100;
    // Builds a clip with straight sides, an open hole and a curved edge. The disc starts at y =
    // 350, below the hole's bottom at 300, so adding it does not fill the hole.
    CRgn ring, hole, disc;
    ring.CreateRectRgn(10, 40, 800, 600);
    hole.CreateRectRgn(60, 100, 550, 300);
    ring.CombineRgn(&ring, &hole, RGN_DIFF);
    disc.CreateEllipticRgn(500, 350, 1090, 1090);
    ring.CombineRgn(&ring, &disc, RGN_OR);
    // The clip's pixels, filled through it.
    Canvas mask(kW, kH);
    mask.dc.SelectClipRgn(&ring);
    // Turns the region into a picture: black where the clip lets drawing through, white elsewhere.
    // The comparison loop reads it back row by row.
    mask.dc.FillSolidRect(0, 0, kW, kH, kBlack);
    const QRgb ink = qRgb(0x12, 0x34, 0xC0);
    for (int width : {2, 3, 4, 5, 7, 10, 17}) {
        std::vector<POINT> points;
        // Numbers the segments and picks the length, slant and direction of each. It runs on from
        // column to column, so neighbouring columns differ.
        int k = 0;
        // Columns lie width + 5 apart. For width 17 a slanted stroke reaches at most x + 3 + 8.5,
        // and the next column's ink begins at x + 22 - 8.5, so two pixels stay free. Starting at
        // -2 and ending past kW puts strokes across both side edges.
        for (int x = -2; x <= kW + 1; x += width + 5)
            for (int y = -3 + x % 7; y < kH + 3; ++k) {
                // Every ninth segment has length 0 and is just the round dot of its caps. The
                // others get 1 to 190: k = 1 gives 1 + 37 = 38.
                const int length = k % 9 == 8 ? 0 : 1 + (k * 37) % 190;
                const int dx = k % 13 == 12 ? 3 : 0; // now and then a slanted one
                // Odd segments run downwards and even ones upwards, so both directions are tried.
                if (k % 2)
                    points.insert(points.end(), {POINT{x, y}, POINT{x + dx, y + length}});
                else
                    points.insert(points.end(), {POINT{x + dx, y + length}, POINT{x, y}});
                // Adding the width leaves room for the round caps of both neighbours, with five
                // pixels between them.
                y += length + width + 5;
            }
        // A count of 2 for each pair makes every segment a polyline of its own, with no join to
        // the next.
        const std::vector<DWORD> counts(points.size() / 2, 2);
        QImage before(kW, kH, QImage::Format_RGB32);
        FillPicture(before);
        QImage painted = before.copy();
        {
            // Lives in its own block so that painting has ended before the image is read.
            QPainter p(&painted);
            // Without this, edge pixels could be blended and would not compare as simply inked or
            // not.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(QColor(ink), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The added 0.5 moves each whole-number point to the centre of its pixel, the place
            // the context's pen is expected to follow.
            for (std::size_t i = 0; i < points.size(); i += 2)
                p.drawLine(QLineF(points[i].x + 0.5, points[i].y + 0.5, points[i + 1].x + 0.5,
                                  points[i + 1].y + 0.5));
        }
        for (bool clipped : {false, true}) {
            Canvas drawn(kW, kH);
            FillPicture(drawn.image);
            // The same ink, rebuilt in COLORREF order. A geometric pen has round caps and joins
            // unless told otherwise, which matches the painter's pen above.
            LOGBRUSH brush{BS_SOLID, RGB(qRed(ink), qGreen(ink), qBlue(ink)), 0};
            CPen pen(PS_GEOMETRIC | PS_SOLID, width, &brush);
            drawn.dc.SelectObject(&pen);
            if (clipped)
                drawn.dc.SelectClipRgn(&ring);
            drawn.dc.PolyPolyline(points.data(), counts.data(), static_cast<int>(counts.size()));
            int wrong = 0, inked = 0;
            for (int y = 0; y < kH; ++y) {
                // Rows are read directly because over a million pixels are compared for each width
                // and clip setting.
                const auto* got = reinterpret_cast<const QRgb*>(drawn.image.constScanLine(y));
                const auto* want = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
                const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                const auto* shown = reinterpret_cast<const QRgb*>(mask.image.constScanLine(y));
                for (int x = 0; x < kW; ++x) {
                    // Inside the clip the painter's result is wanted, outside it the untouched
                    // picture. Without a clip every pixel counts as inside.
                    const bool inside = !clipped || (shown[x] & 0xFFFFFFu) == 0;
                    wrong += got[x] != (inside ? want[x] : was[x]);
                    inked += got[x] == (ink | 0xFF000000u);
                }
            }
            EXPECT_EQ(wrong, 0) << "width " << width << (clipped ? " clipped" : "");
            // Guards against a test that passes because little was drawn: at least a twentieth of
            // the image, 60,500 pixels, has to be exceeded.
            EXPECT_GT(inked, kW * kH / 20) << "width " << width;
        }
    }
}

// Clipping a thin line must change exactly what masking the unclipped line would: the walk
// skips the steps outside the clip, and must neither lose the style phase nor touch a pixel
// in a hole of the region, whatever the raster operation.
TEST(Clipping, ThinLineUnderARegionEqualsTheUnclippedLineMasked) {
    // End points may lie far outside the 80 x 60 canvas, which makes the walk skip many steps
    // before it reaches the region.
    struct Line {
        POINT from, to;
    };
    const Line lines[] = {
        {{-3000, 5}, {4000, 60}}, {{70, -900}, {10, 900}}, {{79, 59}, {0, 0}},
        {{2, 50}, {77, 50}},      {{40, 2}, {40, 58}},     {{5, 58}, {75, 3}},
    };
    // For styled pens the background mode decides whether the gaps are painted in the background
    // colour or left alone.
    struct Pen {
        int style, bkMode, rop;
    };
    // With XOR and NOT a pixel drawn twice would return to its old value, an error that plain
    // copying hides. The dotted and dashed styles show a lost phase.
    const Pen pens[] = {
        {PS_SOLID, OPAQUE, R2_COPYPEN},   {PS_SOLID, TRANSPARENT, R2_XORPEN},
        {PS_DOT, TRANSPARENT, R2_XORPEN}, {PS_DASHDOT, OPAQUE, R2_COPYPEN},
        {PS_DASH, OPAQUE, R2_NOT},        {PS_SOLID, OPAQUE, R2_MASKPEN},
    };
    CRgn ellipse, box, hole, ring;
    ellipse.CreateEllipticRgn(8, 6, 72, 54);
    box.CreateRectRgn(20, 15, 60, 45);
    hole.CreateRectRgn(25, 20, 55, 40);
    ring.CreateRectRgn(10, 10, 70, 50);
    // The region is both source and destination here. What remains is a frame that a line can
    // enter, leave and enter again.
    ring.CombineRgn(&ring, &hole, RGN_DIFF);
    CRgn* regions[] = {&ellipse, &box, &ring};

    for (CRgn* region : regions)
        for (const Pen& p : pens)
            for (const Line& line : lines) {
                // Fresh canvases for each of the 3 * 6 * 6 = 108 combinations, so no earlier line
                // can affect a later comparison.
                Canvas clipped(80, 60), plain(80, 60);
                FillPicture(clipped.image);
                FillPicture(plain.image);
                const QImage before = plain.image.copy();
                CPen pen(p.style, 1, RGB(0x12, 0xA4, 0x56));
                // The clip is the one difference between the two canvases; the loop below gives
                // both the same settings and the same line.
                clipped.dc.SelectClipRgn(region);
                for (Canvas* c : {&clipped, &plain}) {
                    c->dc.SelectObject(&pen);
                    c->dc.SetBkMode(p.bkMode);
                    c->dc.SetBkColor(RGB(200, 10, 90));
                    c->dc.SetROP2(p.rop);
                    c->dc.MoveTo(line.from.x, line.from.y);
                    c->dc.LineTo(line.to.x, line.to.y);
                }
                int wrong = 0;
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 80; ++x) {
                        // Inside the region the pixel has to match the unclipped line, outside it
                        // the picture before drawing. No mapping is set, so region and image
                        // coordinates agree.
                        const QRgb want =
                            region->PtInRegion(x, y) ? plain.image.pixel(x, y) : before.pixel(x, y);
                        wrong += clipped.image.pixel(x, y) != want;
                    }
                EXPECT_EQ(wrong, 0) << "style " << p.style << " rop " << p.rop << " line (" << line.from.x
                                    << "," << line.from.y << ")-(" << line.to.x << "," << line.to.y << ")";
            }
}

TEST(Text, TopAlignedTextHasNoInkAboveItsPointAndBaselineTextSitsAbove) {
    Canvas c(200, 80);
    CFont font;
    LOGFONTW lf;
    lf.lfHeight = -20;
    std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    c.dc.SelectObject(&font);
    // Makes sure that glyphs alone leave ink, whatever the background colour.
    c.dc.SetBkMode(TRANSPARENT);
    TEXTMETRICW tm;
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // A negative lfHeight asks for a character height of 20 without the internal leading, so the
    // rest of the cell height is that leading.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);

    // The letters include a tall one and some with descenders, so the ink is tested against both
    // the top and the bottom of the cell.
    c.dc.TextOut(10, 30, u"Hgjy", 4);
    CRect box = c.InkBox();
    ASSERT_FALSE(box.IsRectEmpty());
    EXPECT_GE(box.top, 30);
    EXPECT_LE(box.bottom, 30 + tm.tmHeight);
    EXPECT_GE(box.left, 10);

    Canvas base(200, 80);
    base.dc.SelectObject(&font);
    base.dc.SetBkMode(TRANSPARENT);
    // The point given is now the right end of the baseline, so the ink has to end near x = 150 and
    // y = 50.
    base.dc.SetTextAlign(TA_BASELINE | TA_RIGHT);
    base.dc.TextOut(150, 50, u"HH", 2);
    CRect b = base.InkBox();
    EXPECT_LE(b.bottom, 51); // 'H' has no descender: its ink ends at the baseline
    EXPECT_GT(b.bottom, 45);
    EXPECT_LE(b.right, 150);
    EXPECT_GE(b.right, 140);
}

TEST(Text, OpaqueBackgroundFillsTheCellAndEscapementRotates) {
    Canvas c(200, 200);
    LOGFONTW lf;
    lf.lfHeight = -16;
    // In tenths of a degree, counter-clockwise: 900 is a quarter turn, which makes the text run
    // upwards.
    lf.lfEscapement = 900;
    std::u16string face = u"Times New Roman";
    face.copy(lf.lfFaceName, face.size());
    CFont rotated;
    ASSERT_TRUE(rotated.CreateFontIndirect(&lf));
    c.dc.SelectObject(&rotated);
    c.dc.SetBkMode(TRANSPARENT);
    const std::u16string text = u"Wide text runs upward";
    // The extent is measured along the text and ignores the rotation, so cx is compared with the
    // height of the ink and cy with its width.
    const CSize extent = c.dc.GetTextExtent(text);
    c.dc.TextOut(100, 180, text);
    CRect box = c.InkBox();
    // Read bottom to top: tall and narrow, above the starting point, right of it by at most
    // the cell height.
    EXPECT_GT(box.Height(), 3 * box.Width());
    EXPECT_LE(box.bottom, 181);
    // The ink falls a little short of the extent because of the space beside the outer letters,
    // hence the tolerance of an eighth.
    EXPECT_NEAR(box.Height(), extent.cx, extent.cx / 8);
    EXPECT_GE(box.left, 100);
    EXPECT_LE(box.right, 100 + extent.cy + 1);

    // The first character is at the bottom: a W followed by spaces has its ink just above
    // the starting point, not at the far end.
    Canvas first(200, 200);
    first.dc.SelectObject(&rotated);
    first.dc.SetBkMode(TRANSPARENT);
    const CSize w = first.dc.GetTextExtent(u"W", 1);
    // The spaces lengthen the run without adding ink. Were the run drawn from the wrong end, the W
    // would appear far above the limit checked next.
    first.dc.TextOut(100, 180, u"W            ", 13);
    CRect wbox = first.InkBox();
    EXPECT_GE(wbox.top, 180 - w.cx - 1);
    EXPECT_LE(wbox.bottom, 181);

    Canvas o(100, 40);
    LOGFONTW plain;
    plain.lfHeight = -12;
    CFont f;
    f.CreateFontIndirect(&plain);
    o.dc.SelectObject(&f);
    o.dc.SetBkMode(OPAQUE);
    o.dc.SetBkColor(RGB(0, 0, 255));
    o.dc.TextOut(5, 5, u"ab", 2);
    CSize e = o.dc.GetTextExtent(u"ab", 2);
    // Corners are tested because the letters do not reach them: the first and last pixels of the
    // cell are blue, and the next ones to the right and below stay white.
    EXPECT_EQ(o.At(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(o.At(5 + e.cx - 1, 5 + e.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(o.At(5 + e.cx, 5), kWhite);
    EXPECT_EQ(o.At(5, 5 + e.cy), kWhite);
}

} // namespace

namespace {

TEST(State, SaveDCRestoresClipObjectsAndMappingByNumberAndRelative) {
    Canvas c(40, 40);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    // SelectObject returns the pen selected before. It is kept so that the state can be changed
    // again after the second save.
    CPen* original = c.dc.SelectObject(&red);
    ASSERT_NE(original, nullptr);
    // SaveDC returns the number of the saved state, which RestoreDC accepts later. The second save
    // is one level deeper.
    const int first = c.dc.SaveDC();
    c.dc.IntersectClipRect(10, 10, 20, 20);
    c.dc.SetViewportOrg(5, 5);
    const int second = c.dc.SaveDC();
    EXPECT_EQ(second, first + 1);
    c.dc.SelectObject(original);
    // The viewport is moved by 5, so this logical square covers device pixels 5 to 44. That
    // includes the whole clip of 10 to 19, and nothing is left.
    c.dc.ExcludeClipRect(0, 0, 40, 40);
    CRect box;
    EXPECT_EQ(c.dc.GetClipBox(&box), NULLREGION);

    // A negative number counts back from the newest save, so this returns to the state of the
    // second one.
    ASSERT_TRUE(c.dc.RestoreDC(-1));
    EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(5, 5, 15, 15)); // logical: the viewport moved by (5, 5)
    EXPECT_EQ(c.dc.GetCurrentPen(), &red);

    // Drawing outside the clip leaves no ink; inside it does.
    c.dc.MoveTo(0, 7);
    // Logical y = 7 is device y = 12, and the clip cuts the line to device x = 10 to 19. InkBox
    // works in device pixels.
    c.dc.LineTo(40, 7);
    EXPECT_EQ(c.InkBox(), CRect(10, 12, 20, 13));

    // A positive number names a saved state directly. Restoring it also removes it from the stack,
    // so the same number fails the second time.
    ASSERT_TRUE(c.dc.RestoreDC(first));
    EXPECT_EQ(c.dc.GetViewportOrg(), CPoint(0, 0));
    EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 40, 40));
    EXPECT_FALSE(c.dc.RestoreDC(first)) << "that state is gone";
}

TEST(State, AnisotropicMappingScalesAndConvertsBothWays) {
    Canvas c(100, 100);
    // Has to come before the extents, which the default text mapping ignores.
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowOrg(-100, 100);
    c.dc.SetWindowExt(200, -200); // y up, logical -100..100 both ways
    c.dc.SetViewportExt(100, 100);
    POINT p{0, 0};
    // Worked out: x = (0 + 100) * 100 / 200 = 50 and y = (0 - 100) * 100 / -200 = 50.
    c.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 50);
    c.dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    CBrush black(kBlack);
    // With y pointing up, top is greater than bottom. The corners map to device (0, 0) and (50,
    // 50).
    CRect r(-100, 100, 0, 0); // the top-left quarter
    c.dc.FillRect(&r, &black);
    EXPECT_EQ(c.InkBox(), CRect(0, 0, 50, 50));
}

TEST(Blits, MonochromeAndColourConvertThroughTextAndBackgroundColours) {
    Canvas c(20, 10);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&c.dc));
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(4, 1, 1, 1, nullptr));
    CBitmap* old = mem.SelectObject(&mono);
    // The bitmap was made without initial bits, so its contents are set before use.
    mem.PatBlt(0, 0, 4, 1, WHITENESS);
    mem.SetPixel(1, 0, kBlack);

    // When a monochrome source is copied to a colour context, the destination's text and
    // background colours apply, so they are set on c.dc.
    c.dc.SetTextColor(RGB(200, 0, 0));
    c.dc.SetBkColor(RGB(0, 0, 200));
    c.dc.BitBlt(0, 0, 4, 1, &mem, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 200)) << "white takes the background colour";
    EXPECT_EQ(c.At(1, 0), RGB(200, 0, 0)) << "black takes the text colour";

    // Colour to monochrome: the source's background colour becomes white.
    c.dc.SetPixel(5, 5, RGB(1, 2, 3));
    c.dc.SetPixel(6, 5, RGB(9, 9, 9));
    // In this direction the source context's background colour decides. The pixel that equals it
    // becomes white and the other becomes black.
    c.dc.SetBkColor(RGB(1, 2, 3));
    mem.BitBlt(0, 0, 2, 1, &c.dc, 5, 5, SRCCOPY);
    EXPECT_EQ(mem.GetPixel(0, 0), kWhite);
    EXPECT_EQ(mem.GetPixel(1, 0), kBlack);
    // mono is destroyed before mem, so it is taken out of the context first.
    mem.SelectObject(old);
}

TEST(Blits, EmbossAndCheckerboardTernaryCodes) {
    // A mask black where the "ink" is: 0xB8074A paints the brush there and keeps the rest.
    Canvas c(8, 8);
    FillPicture(c.image);
    const QImage before = c.image.copy();
    CDC mem;
    mem.CreateCompatibleDC(&c.dc);
    CBitmap mask;
    mask.CreateBitmap(8, 8, 1, 1, nullptr);
    mem.SelectObject(&mask);
    mem.PatBlt(0, 0, 8, 8, WHITENESS);
    // The ink is the 3 x 3 square from (2, 2) to (4, 4).
    mem.PatBlt(2, 2, 3, 3, BLACKNESS);
    CBrush highlight(RGB(10, 200, 30));
    c.dc.SelectObject(&highlight);
    // Keeps the mask unchanged on its way into the colour context: white bits arrive as white and
    // black ones as black.
    c.dc.SetBkColor(kWhite);
    c.dc.SetTextColor(kBlack);
    // The high byte 0xB8 is the truth table over brush, source and destination: where the source
    // bit is 0 the result is the brush, where it is 1 the destination.
    c.dc.BitBlt(0, 0, 8, 8, &mem, 0, 0, 0x00B8074A);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool ink = x >= 2 && x < 5 && y >= 2 && y < 5;
            EXPECT_EQ(c.image.pixel(x, y), ink ? qRgb(10, 200, 30) : before.pixel(x, y)) << x << "," << y;
        }

    // 0xFA0089 ORs a 0x55/0xAA pattern into the mask: every other pixel becomes white.
    static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    CBitmap patternBits;
    // One WORD for each row, because the rows of such a bitmap are aligned to 16 bits.
    patternBits.CreateBitmap(8, 8, 1, 1, rows);
    CBrush checker(&patternBits);
    mem.SelectObject(&checker);
    // Clears the square drawn before, so that ORing leaves the pattern alone.
    mem.PatBlt(0, 0, 8, 8, BLACKNESS);
    mem.PatBlt(0, 0, 8, 8, 0x00FA0089);
    int white = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool w = mem.GetPixel(x, y) == kWhite;
            white += w;
            // The last column has no right neighbour, so it is left out of the comparison.
            if (x + 1 < 8) {
                EXPECT_NE(w, mem.GetPixel(x + 1, y) == kWhite);
            }
        }
    // Half of the 64 pixels, as follows when the colours alternate along each row.
    EXPECT_EQ(white, 32);
}

TEST(Blits, TransparentAndAlphaBlends) {
    // A black ground, so that a skipped pixel stays black and a copied transparent colour would
    // show as magenta.
    Canvas c(10, 2, 0xFF000000);
    CDC mem;
    mem.CreateCompatibleDC(&c.dc);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&c.dc, 3, 1);
    mem.SelectObject(&bm);
    mem.SetPixel(0, 0, RGB(255, 0, 255));
    mem.SetPixel(1, 0, RGB(0, 255, 0));
    mem.SetPixel(2, 0, RGB(255, 0, 255));
    c.dc.TransparentBlt(0, 0, 3, 1, &mem, 0, 0, 3, 1, RGB(255, 0, 255));
    EXPECT_EQ(c.At(0, 0), kBlack);
    EXPECT_EQ(c.At(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(c.At(2, 0), kBlack);
    // Stretched to twice the size, every source pixel covers two.
    c.dc.TransparentBlt(4, 1, 6, 1, &mem, 0, 0, 3, 1, RGB(255, 0, 255));
    EXPECT_EQ(c.At(6, 1), RGB(0, 255, 0));
    EXPECT_EQ(c.At(7, 1), RGB(0, 255, 0));
    EXPECT_EQ(c.At(8, 1), kBlack);

    // A constant alpha of 128 with no alpha of the source's own: white over black gives 255 * 128
    // / 255 = 128 in each channel.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    mem.SetPixel(0, 0, kWhite);
    c.dc.AlphaBlend(0, 1, 1, 1, &mem, 0, 0, 1, 1, half);
    EXPECT_EQ(c.At(0, 1), RGB(128, 128, 128));
}

TEST(Blits, DibSectionMemoryFollowsDrawingAfterFlush) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    // A positive height means that the first row in memory is the bottom one.
    info.bmiHeader.biHeight = 2; // bottom-up
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* px = static_cast<DWORD*>(bits);
    // A 32-bit pixel in memory has red in its third byte, unlike a COLORREF, where red is the
    // lowest.
    px[0] = 0x00FF0000; // bottom-left pixel, red
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = mem.SelectObject(dib);
    EXPECT_EQ(mem.GetPixel(0, 1), RGB(255, 0, 0)) << "the DC sees what was written";
    mem.SetPixel(3, 0, RGB(0, 0, 255)); // top-right
    // Drawing may still be waiting to be carried out, so the memory must not be read before this
    // call.
    GdiFlush();
    // With four pixels to a row, index 4 + 3 is the last pixel of the second row in memory, which
    // is the top row of the picture.
    EXPECT_EQ(px[4 + 3] & 0xFFFFFF, 0x0000FFu) << "the memory sees what was drawn";
    // The bitmap is taken out of the context first, since one that is still selected cannot be
    // deleted.
    mem.SelectObject(old);
    DeleteObject(dib);
}

} // namespace

namespace {

TEST(Brushes, HatchGapsFollowTheBackgroundModeAndPatternsTheBrushOrigin) {
    Canvas c(16, 16);
    CBrush hatch(HS_CROSS, kBlack);
    c.dc.SelectObject(&hatch);
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.SetBkColor(RGB(0, 0, 255));
    c.dc.SetBkMode(TRANSPARENT);
    // With the null pen this fills pixels 0 to 7 both ways, exactly one hatch cell.
    c.dc.Rectangle(0, 0, 9, 9);
    int black = 0, white = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            (c.At(x, y) == kBlack ? black : white) += 1;
    // The two lines share one pixel where they cross, so 8 + 8 - 1 = 15 are black and 64 - 15 = 49
    // are gaps.
    EXPECT_EQ(black, 15) << "one row and one column of an 8 x 8 cell";
    EXPECT_EQ(white, 49) << "gaps left alone";
    c.dc.SetBkMode(OPAQUE);
    c.dc.Rectangle(0, 0, 9, 9);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255)) << "gaps in the background colour";

    // A monochrome pattern takes the text and background colours, shifted by the origin.
    static const WORD rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0}; // the top-left bit set
    CBitmap bits;
    bits.CreateBitmap(8, 8, 1, 1, rows);
    CBrush pattern(&bits);
    Canvas p(16, 16);
    p.dc.SelectObject(&pattern);
    p.dc.SetTextColor(RGB(255, 0, 0));
    p.dc.SetBkColor(RGB(0, 255, 0));
    p.dc.PatBlt(0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(p.At(0, 0), RGB(0, 255, 0)) << "set bits take the background colour";
    EXPECT_EQ(p.At(1, 0), RGB(255, 0, 0)) << "clear bits the text colour";
    EXPECT_EQ(p.At(8, 8), RGB(0, 255, 0)) << "tiled every 8 pixels";
    // The pattern's corner moves to (3, 2), so (0, 0) now falls on pattern pixel (5, 6), a clear
    // bit. The brush stays selected throughout.
    p.dc.SetBrushOrg(3, 2);
    p.dc.PatBlt(0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(p.At(3, 2), RGB(0, 255, 0));
    EXPECT_EQ(p.At(0, 0), RGB(255, 0, 0));
}

TEST(Text, ExtTextOutOpaqueAndClippedRectangles) {
    Canvas c(120, 40);
    LOGFONTW lf;
    lf.lfHeight = -24;
    CFont font;
    font.CreateFontIndirect(&lf);
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetBkColor(RGB(255, 255, 0));
    CRect box(10, 5, 30, 30);
    // The text starts inside the box and is much wider than it, so without clipping it would run
    // out on the right.
    c.dc.ExtTextOut(12, 5, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWWWW");
    EXPECT_EQ(c.At(10, 5), RGB(255, 255, 0)) << "the rectangle is filled";
    EXPECT_EQ(c.At(29, 29), RGB(255, 255, 0));
    // Yellow counts as ink too, so an equal box proves both that the fill reaches every side and
    // that no letter passes it.
    CRect ink = c.InkBox();
    EXPECT_EQ(ink, box) << "nothing outside the clipping rectangle";
}

TEST(Blits, StretchMirrorsWithNegativeExtents) {
    Canvas c(8, 2);
    CDC mem;
    mem.CreateCompatibleDC(&c.dc);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&c.dc, 4, 1);
    mem.SelectObject(&bm);
    // Four different reds, 0, 60, 120 and 180, show which source pixel landed where.
    for (int x = 0; x < 4; ++x)
        mem.SetPixel(x, 0, RGB(x * 60, 0, 0));
    c.dc.StretchBlt(0, 0, 8, 1, &mem, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.At(7, 0), RGB(180, 0, 0));
    // A negative width counts leftwards from x = 3: source pixel 0 lands at 3 and source pixel 3
    // at 0.
    c.dc.StretchBlt(3, 1, -4, 1, &mem, 0, 0, 4, 1, SRCCOPY); // right to left
    EXPECT_EQ(c.At(3, 1), RGB(0, 0, 0));
    EXPECT_EQ(c.At(0, 1), RGB(180, 0, 0));
}

} // namespace

namespace {

TEST(Blits, StretchDIBitsReadsBottomUpRowsAndItsColourTable) {
    Canvas c(4, 4);
    // 8 bits per pixel, two colours, bottom-up: the first row in memory is the bottom one.
    struct {
        // The colour table follows the header directly, as in BITMAPINFO, which is why the cast
        // below works.
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } info;
    info.h.biWidth = 2;
    info.h.biHeight = 2;
    info.h.biBitCount = 8;
    info.h.biClrUsed = 2;
    // RGBQUAD lists blue, green and red in that order, the reverse of RGB().
    info.colours[0] = RGBQUAD{0, 0, 255, 0}; // red
    info.colours[1] = RGBQUAD{255, 0, 0, 0}; // blue
    // Each row is padded to four bytes, so the upper row begins at index 4 although only two
    // pixels are used.
    const unsigned char bits[8] = {0, 1, 0, 0, 1, 1, 0, 0};
    // The result is the number of rows copied.
    EXPECT_EQ(c.dc.m_hDC->StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(&info),
                                        DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0)) << "bottom row: red, blue";
    EXPECT_EQ(c.At(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255)) << "top row: blue, blue";

    // A deep bitmap's stored colour count is no table to read.
    BITMAPINFO deep{};
    deep.bmiHeader.biWidth = 1;
    deep.bmiHeader.biHeight = 1;
    deep.bmiHeader.biBitCount = 24;
    // Taken as a table size, this count would reach far past the structure. At 24 bits the pixels
    // hold their colours directly, so the call still has to succeed.
    deep.bmiHeader.biClrUsed = 0xFFFFFFF0;
    const unsigned char pixel[4] = {0x10, 0x20, 0x30, 0};
    EXPECT_EQ(c.dc.m_hDC->StretchDIBits(3, 3, 1, 1, 0, 0, 1, 1, pixel, &deep, DIB_RGB_COLORS, SRCCOPY), 1);
    // The bytes in memory are blue, green and red, so the third one is the red value.
    EXPECT_EQ(c.At(3, 3), RGB(0x30, 0x20, 0x10));
}

TEST(Blits, RunLengthEncodedBitmapsDraw) {
    // 4 x 3, rows from the bottom: a run of six red pixels that is cut at the line's end (the
    // next line starts fresh), an absolute run green, blue, green, and a move far past the
    // image's top that ends it. Colour 0 (white) where nothing was set.
    const std::vector<BYTE> rle8 = {6, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 1, 200, 4, 1, 0, 1};
    const std::vector<BYTE> rle4 = {6, 0x11, 0, 0, 0, 3, 0x23, 0x20, 0, 0, 0, 2, 1, 200, 4, 0x11, 0, 1};
    const COLORREF w = RGB(255, 255, 255), r = RGB(255, 0, 0), g = RGB(0, 255, 0), b = RGB(0, 0, 255);
    // Indexed from the top row down, while the encoded data starts with the bottom row.
    const COLORREF expected[3][4] = {{w, w, w, w}, {g, b, g, w}, {r, r, r, r}};
    struct Case {
        const char* what;
        DWORD compression;
        WORD bits;
        const std::vector<BYTE>* data;
        bool throughBitmap; // made into a bitmap first, then copied
    };
    const Case cases[] = {
        {"RLE8 drawn", BI_RLE8, 8, &rle8, false},
        {"RLE4 drawn", BI_RLE4, 4, &rle4, false},
        {"RLE8 made into a bitmap", BI_RLE8, 8, &rle8, true},
    };
    for (const Case& k : cases) {
        // Room for four colours right behind the header, so that it can be passed as a BITMAPINFO.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colours[4];
        } info;
        info.h.biWidth = 4;
        info.h.biHeight = 3;
        info.h.biBitCount = k.bits;
        info.h.biCompression = k.compression;
        // Compressed data has no fixed row length, so its size in bytes has to be stated.
        info.h.biSizeImage = static_cast<DWORD>(k.data->size());
        info.h.biClrUsed = 4;
        info.colours[0] = RGBQUAD{255, 255, 255, 0};
        info.colours[1] = RGBQUAD{0, 0, 255, 0};
        info.colours[2] = RGBQUAD{0, 255, 0, 0};
        info.colours[3] = RGBQUAD{255, 0, 0, 0};
        const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
        // Larger than the bitmap and black, so that output past its edge shows and the white of
        // colour 0 differs from a pixel never drawn.
        Canvas c(6, 5, 0xFF000000);
        if (k.throughBitmap) {
            // CBM_INIT fills the new bitmap from the encoded data at once, so decoding is tested
            // apart from drawing.
            HBITMAP bitmap =
                CreateDIBitmap(c.dc.m_hDC, &info.h, CBM_INIT, k.data->data(), bmi, DIB_RGB_COLORS);
            ASSERT_NE(bitmap, nullptr) << k.what;
            CDC memory;
            memory.CreateCompatibleDC(&c.dc);
            HGDIOBJ old = memory.SelectObject(bitmap);
            c.dc.BitBlt(0, 0, 4, 3, &memory, 0, 0, SRCCOPY);
            // Deselected before it is deleted, as a selected bitmap cannot be.
            memory.SelectObject(old);
            DeleteObject(bitmap);
        } else {
            EXPECT_EQ(
                c.dc.StretchDIBits(0, 0, 4, 3, 0, 0, 4, 3, k.data->data(), bmi, DIB_RGB_COLORS, SRCCOPY), 3)
                << k.what;
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(c.At(x, y), expected[y][x]) << k.what << " at " << x << ", " << y;
        // Nothing outside the bitmap's place.
        EXPECT_EQ(c.At(4, 0), kBlack) << k.what;
        EXPECT_EQ(c.At(0, 3), kBlack) << k.what;
    }
}

} // namespace
