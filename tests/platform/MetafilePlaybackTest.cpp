// Recording pictures through the metafile DC and playing metafiles back: against direct
// drawing, against an independent reader of the files we write, and with records of the
// kinds other programs write.
#include "platform/gdi/CDC.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/gdi/Dib.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/system/Utf.h"
#include "platform/qt/QtDrawing.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/EmfBuilder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstring>
#include <functional>
#include <ostream>

// Rectangles in failure messages, found by the test framework through the type's namespace.
static void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace metafile_playback_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A white picture with a DC that paints straight into it. The image is declared first, so it
// exists before the DC is attached and is destroyed after it.
struct Canvas {
    QImage image;
    CDC dc;
    Canvas(int w, int h) : image(w, h, QImage::Format_RGB32) {
        // A new QImage holds undefined pixels, and the ink tests below count on a white ground.
        image.fill(0xFFFFFFFF);
        dc.Attach(CreateImageDC(&image));
    }
};

// The box of the pixels inside `area` that pass a test; empty when none does.
CRect InkBox(const QImage& image, const std::function<bool(QRgb)>& ink,
             QRect area = QRect(0, 0, 1 << 20, 1 << 20)) {
    // Keeps pixel() inside the image. The default area is larger than the canvases, so with it the
    // whole picture is searched.
    area &= image.rect();
    // The box starts inside out, so the first hit sets all four sides, and a right side still at
    // -1 means there was no hit.
    CRect box(image.width(), image.height(), -1, -1);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(image.pixel(x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom lie one past the last hit, as in other rectangles: a single
                // pixel at (3, 5) gives (3, 5, 4, 6).
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.right < 0 ? CRect() : box;
}

// Colour tests lenient enough for the half-covered pixels of an anti-aliased renderer.
bool Reddish(QRgb p) {
    // A red pixel half covering white, about (255, 128, 128), still passes with a difference of
    // 127; white and black fail with a difference of 0.
    return qRed(p) > 150 && qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60;
}
bool Bluish(QRgb p) {
    // Stricter than the red test: blue over white passes only from about two thirds coverage,
    // where red and green fall below 90.
    return qBlue(p) > 160 && qRed(p) < 90 && qGreen(p) < 90;
}
bool Greenish(QRgb p) {
    // The limit of 100 lets the darker green of the test bitmap pass, whose green value is 0xC0 =
    // 192.
    return qGreen(p) > 100 && qRed(p) < 90 && qBlue(p) < 90;
}
bool Dark(QRgb p) {
    // All three channels must be low, so the pure colours of the scene do not count as dark, nor
    // do the palest edge pixels of text.
    return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
}

bool Near(const CRect& a, const CRect& b, int tolerance) {
    // Each side is compared by itself, so with a tolerance of 1 two boxes may differ in width by
    // 2.
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

Bytes EmfBytes(HENHMETAFILE emf) {
    // Asked with no buffer, the call returns the size needed; the second call then fills a buffer
    // of that size. The handle stays with the caller.
    Bytes bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
    return bytes;
}

// A 4 x 4 bitmap, red in its top half and green in its bottom half, rows from the bottom.
struct TwoColourBitmap {
    BITMAPINFO info{};
    std::uint32_t pixels[16];
    TwoColourBitmap() {
        info.bmiHeader.biWidth = 4;
        info.bmiHeader.biHeight = 4;
        info.bmiHeader.biBitCount = 32;
        // A positive height means the first row in memory is the bottom one, so rows 0 and 1, the
        // green ones, form the lower half. Pixels read as 0x00RRGGBB.
        for (int row = 0; row < 4; ++row)
            for (int x = 0; x < 4; ++x)
                pixels[row * 4 + x] = row < 2 ? 0x0000C000u : 0x00FF0000u;
    }
};

// The picture used by the recording tests: a thick red line, a blue rectangle without
// outline, a bitmap, a line of text and text turned by 90 degrees.
void DrawScene(CDC& dc) {
    CPen red(PS_SOLID, 3, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    CPen* oldPen = dc.SelectObject(&red);
    dc.MoveTo(10, 10);
    dc.LineTo(190, 10);
    dc.SelectStockObject(NULL_PEN);
    CBrush* oldBrush = dc.SelectObject(&blue);
    dc.Rectangle(20, 30, 81, 91);
    LOGFONTW lf{};
    // A negative height asks for the size of the characters themselves, without the font's
    // internal leading, which is why the SVG check further down finds a font size of 20.
    lf.lfHeight = -20;
    // Tenths of a degree, counter-clockwise: 900 makes the text run straight up.
    lf.lfEscapement = 900;
    lf.lfOrientation = 900;
    std::u16string face = u"Liberation Sans";
    // The structure was zeroed, so the copied name is followed by a null.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // With baseline alignment (150, 140) is the very point the text hangs on; the SVG check looks
    // for these two numbers.
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    dc.TextOut(150, 140, std::u16string(u"Tilt"));
    lf.lfHeight = -16;
    // Face and the other fields carry over from the turned font; only size and turn change.
    lf.lfEscapement = lf.lfOrientation = 0;
    CFont flat;
    flat.CreateFontIndirect(&lf);
    dc.SelectObject(&flat);
    dc.SetTextAlign(TA_TOP | TA_LEFT);
    dc.TextOut(10, 110, std::u16string(u"Flat"));
    TwoColourBitmap bitmap;
    ::StretchDIBits(dc.m_hDC, 100, 30, 40, 40, 0, 0, 4, 4, bitmap.pixels, &bitmap.info, DIB_RGB_COLORS,
                    SRCCOPY);
    // The fonts, the brush and the pen are locals that are destroyed on return, and a GDI object
    // should not be deleted while it is selected. So the old ones go back first.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// A recording of the scene for a 96-dpi screen, its frame the 200 x 150 pixels drawn on.
HENHMETAFILE RecordScene() {
    CDC reference;
    reference.CreateIC();
    // A frame is measured in 0.01 mm. If 1920 pixels were 508 mm wide, one pixel would be 100 *
    // 508 / 1920 = 26.46 units and 200 pixels 5292. The horizontal factor serves for the height
    // too, which takes pixels to be square.
    const double himetricPerPixel =
        100.0 * reference.GetDeviceCaps(HORZSIZE) / reference.GetDeviceCaps(HORZRES);
    const RECT frame{0, 0, static_cast<LONG>(std::lround(200 * himetricPerPixel)),
                     static_cast<LONG>(std::lround(150 * himetricPerPixel))};
    CMetaFileDC mf;
    // The description is two strings, each ended by a null; the literal's own end supplies the
    // closing one.
    EXPECT_TRUE(mf.CreateEnhanced(&reference, nullptr, &frame, u"uPEXa\0Scene\0"));
    DrawScene(mf);
    // Ownership of the metafile passes to the caller, who deletes it.
    return mf.CloseEnhanced();
}

} // namespace

TEST(MetafileRecording, PlaybackMatchesDirectDrawing) {
    Canvas direct(200, 150);
    DrawScene(direct.dc);
    HENHMETAFILE emf = RecordScene();
    ASSERT_NE(emf, nullptr);
    Canvas played(200, 150);
    // The target has the pixel size the frame was made for, so the picture is played back without
    // scaling.
    const RECT all{0, 0, 200, 150};
    EXPECT_TRUE(played.dc.PlayMetaFile(emf, &all));
    for (auto* test : {&Reddish, &Bluish, &Greenish, &Dark}) {
        // Only the box around each kind of ink is compared, with a pixel of leeway. The check that
        // `want` is not empty keeps two blank pictures from counting as a match.
        const CRect want = InkBox(direct.image, test), got = InkBox(played.image, test);
        EXPECT_FALSE(want.IsRectEmpty());
        EXPECT_TRUE(Near(want, got, 1))
            << ::testing::PrintToString(want) << " vs " << ::testing::PrintToString(got);
    }
    DeleteEnhMetaFile(emf);
}

TEST(MetafileRecording, FilesOpenInAnIndependentReader) {
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    UPEX_REQUIRE_PROGRAM(rsvg, "rsvg-convert");
    TempDir dir;
    HENHMETAFILE emf = RecordScene();
    ASSERT_NE(emf, nullptr);
    const std::string emfPath = dir.file("scene.emf"), svgPath = dir.file("scene.svg"),
                      pngPath = dir.file("scene.png");
    WriteBytes(emfPath, EmfBytes(emf));
    // One program turns the metafile into SVG and the other paints the SVG on white, so the same
    // ink tests can judge both pictures.
    ASSERT_EQ(RunProgram({emf2svg, "-i", emfPath, "-o", svgPath}), 0);
    ASSERT_EQ(RunProgram({rsvg, "-b", "white", "-o", pngPath, svgPath}), 0);
    QImage theirs(QString::fromStdString(pngPath));
    ASSERT_FALSE(theirs.isNull());
    theirs = theirs.convertToFormat(QImage::Format_RGB32);
    // That reader makes its picture of the header's device bounds (inclusive), one SVG
    // unit a pixel; so its pixel (0, 0) is the bounds' top-left corner of ours.
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(emf, sizeof header, &header);
    // The bounds include their last pixel, so this difference is one less than the pixels covered:
    // bounds from 10 to 49 span 40 pixels but give a width of 39.
    EXPECT_EQ(theirs.width(), header.rclBounds.right - header.rclBounds.left);
    EXPECT_EQ(theirs.height(), header.rclBounds.bottom - header.rclBounds.top);
    Canvas ours(200, 150);
    const RECT all{0, 0, 200, 150};
    EXPECT_TRUE(PlayEnhMetaFile(ours.dc.m_hDC, emf, &all));
    const QPoint origin(header.rclBounds.left, header.rclBounds.top);
    struct Part {
        const char* what;
        QRect area; // in our picture
        bool (*ink)(QRgb);
        int tolerance;
    };
    // The areas keep equal colours apart: the red line and the red half of the bitmap would
    // otherwise share one box. The turned text at x = 150 falls into none of the areas with a dark
    // test.
    const Part parts[] = {
        {"line", QRect(0, 0, 200, 20), &Reddish, 2},
        {"rectangle", QRect(0, 20, 95, 80), &Bluish, 2},
        {"bitmap, red half", QRect(95, 20, 50, 60), &Reddish, 2},
        {"bitmap, green half", QRect(95, 20, 50, 60), &Greenish, 2},
        // Text is set by another font engine: its box may be a few pixels off.
        {"text", QRect(0, 100, 95, 50), &Dark, 3},
    };
    for (const Part& part : parts) {
        CRect want = InkBox(ours.image, part.ink, part.area);
        // Moves our box into the other picture's coordinates. The search area below is moved by
        // the same amount, and InkBox cuts off what then falls outside the picture.
        want.OffsetRect(-origin.x(), -origin.y());
        const CRect got = InkBox(theirs, part.ink, part.area.translated(-origin));
        EXPECT_FALSE(want.IsRectEmpty()) << part.what;
        EXPECT_TRUE(Near(want, got, part.tolerance))
            << part.what << ": " << ::testing::PrintToString(want) << " vs " << ::testing::PrintToString(got);
    }
    // That reader places turned text by another rule than ours, so the turned text is
    // checked as it read it: the string, the face, the size, the turn and the reference
    // point of our record.
    const std::vector<unsigned char> svgBytes = ReadBytes(svgPath);
    const std::string svg(svgBytes.begin(), svgBytes.end());
    EXPECT_NE(svg.find("Tilt"), std::string::npos);
    // SVG counts angles clockwise, so our 90 degrees counter-clockwise appear as -90.
    EXPECT_NE(svg.find("rotate(-90"), std::string::npos);
    EXPECT_NE(svg.find("x=\"150.0000\" y=\"140.0000\" font-size=\"20.0000\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("font-family=\"Liberation Sans\""), std::string::npos);
    DeleteEnhMetaFile(emf);
}

namespace {

// QRgb keeps red in the high byte of the colour and COLORREF in the low one, so the raw values
// cannot be compared.
COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// What other programs' files use and our writer does not: a scaled mapping, 16-bit points,
// world transforms, paths, clip rectangles inside saved states, and a bitmap drawn from a
// part of it.
Bytes ForeignEmf() {
    EmfBuilder b;
    b.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    // A window of 1000 on a viewport of 100 makes ten logical units a pixel, so the coordinates
    // below are ten times the canvas pixels that the test looks at.
    b.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(1000, 1000)));
    b.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(100, 100)));
    // Object numbers in a metafile start at 1, as 0 stands for the metafile itself.
    b.Add(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, colorref3_set(0, 0, 255), 0)));
    b.Add(U_EMRSELECTOBJECT_set(1));
    // The high bit marks a stock object instead of an entry in the metafile's own table. Without a
    // pen the shapes have no outline.
    b.Add(U_EMRSELECTOBJECT_set(0x80000000u | U_NULL_PEN));
    // Lands on pixels 10 to 30 both ways.
    U_POINT16 square[4] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
    // Right and bottom below left and top: the empty bounds.
    const U_RECTL none{0, 0, -1, -1};
    b.Add(U_EMRPOLYGON16_set(none, 4, square));
    // Moves the next rectangle 500 units right, to pixels 60 to 80 across, while its own
    // coordinates are those of the polygon.
    b.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 500, 0)));
    b.Add(U_EMRRECTANGLE_set(U_RECTL{100, 100, 300, 300}));
    // The identity mode drops the shift, and the matrix passed with it has no effect. Otherwise
    // everything after it would be moved too.
    b.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0), U_MWT_IDENTITY));
    // The clip rectangle and the red brush are set within this saved state, so the restore has to
    // bring back both the blue brush and the unclipped canvas.
    b.Add(U_EMRSAVEDC_set());
    b.Add(U_EMRINTERSECTCLIPRECT_set(U_RECTL{0, 500, 500, 1000}));
    b.Add(U_EMRCREATEBRUSHINDIRECT_set(2, logbrush_set(U_BS_SOLID, colorref3_set(255, 0, 0), 0)));
    b.Add(U_EMRSELECTOBJECT_set(2));
    // Centre (500, 700), radii 500 and 300. The unit point (250, 450) is still inside, as 0.25 +
    // 0.69 = 0.94 is below 1, yet it must stay white because the clip begins at y = 500.
    b.Add(U_EMRELLIPSE_set(U_RECTL{0, 400, 1000, 1000}));
    b.Add(U_EMRRESTOREDC_set(-1));
    b.Add(U_EMRBEGINPATH_set());
    // A triangle holding the points whose x is greater than their y: (850, 650) is inside, (650,
    // 850) outside. It lies to the right of the clip, so it shows only if the restore lifted that.
    b.Add(U_EMRMOVETOEX_set(point32_set(600, 600)));
    b.Add(U_EMRLINETO_set(point32_set(900, 600)));
    b.Add(U_EMRLINETO_set(point32_set(900, 900)));
    b.Add(U_EMRCLOSEFIGURE_set());
    b.Add(U_EMRENDPATH_set());
    b.Add(U_EMRFILLPATH_set(none));
    // Rows from the bottom: red, then green; the first row in memory is the bottom one.
    U_BITMAPINFO info{};
    // Two 3-byte pixels make 6 bytes, padded to 8, so the two rows take 16 bytes.
    info.bmiHeader = bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 0, 0, 0, 0);
    char bits[16] = {0, 0, char(255), 0, 0, char(255), 0, 0, 0, char(255), 0, 0, char(255), 0, 0, 0};
    // Takes a source part 2 wide and 1 high from the origin, which for these bitmaps is the bottom
    // left. So only the red row is stretched over pixels 40 to 50; green there would mean rows
    // counted from the top.
    b.Add(U_EMRSTRETCHDIBITS_set(none, point32_set(400, 400), point32_set(100, 100), point32_set(0, 0),
                                 point32_set(2, 1), U_DIB_RGB_COLORS, U_SRCCOPY, &info, 16, bits));
    return b.Finish();
}

} // namespace

TEST(MetafilePlayback, RecordsOfOtherWriters) {
    const Bytes bytes = ForeignEmf();
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(emf, nullptr);
    Canvas canvas(100, 100);
    // The canvas' own state must come back unchanged.
    canvas.dc.SetMapMode(MM_ANISOTROPIC);
    // Two logical units a pixel, so the 200 x 200 target below fills the 100 x 100 canvas.
    // Playback must work through the caller's mapping and not just its pixels.
    canvas.dc.SetWindowExt(200, 200);
    canvas.dc.SetViewportExt(100, 100);
    canvas.dc.SetTextColor(RGB(1, 2, 3));
    const RECT all{0, 0, 200, 200};
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc.m_hDC, emf, &all));
    // The file sets a mapping of its own, so these values show that playback put the caller's
    // state back.
    EXPECT_EQ(canvas.dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(canvas.dc.GetWindowExt(), CSize(200, 200));
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(1, 2, 3));
    struct Expect {
        int x, y;
        COLORREF color;
        const char* what;
    };
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0), white = RGB(255, 255, 255);
    const Expect expected[] = {
        {20, 20, blue, "16-bit polygon in the scaled mapping"},
        {45, 20, white, "between the two squares"},
        {70, 20, blue, "rectangle moved by the world transform"},
        {25, 75, red, "ellipse inside the clip rectangle"},
        {25, 45, white, "ellipse outside the clip rectangle"},
        {85, 65, blue, "filled path, after the saved state was restored"},
        {65, 85, white, "outside the path"},
        {45, 45, red, "bottom row of the bitmap"},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(PixelAt(canvas.image, e.x, e.y), e.color) << e.what;
    DeleteEnhMetaFile(emf);
}

TEST(MetafilePlayback, DamagedRecordsDrawNothingBad) {
    // Counts and offsets that point outside their records; every one is skipped, and the
    // rectangle after them is still drawn.
    const U_RECTL none{0, 0, -1, -1};
    U_POINT16 pts[2] = {{0, 0}, {10, 10}};
    std::vector<Bytes> damaged;
    // Case 0 is a polyline with too many points, 1 a polygon list with too many, 2 selects an
    // object that does not exist, and 3 deletes the selected brush.
    for (int which = 0; which < 4; ++which) {
        EmfBuilder b;
        b.Add(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, colorref3_set(0, 0, 255), 0)));
        b.Add(U_EMRSELECTOBJECT_set(1));
        Bytes record;
        char* r = which == 0 ? U_EMRPOLYLINE16_set(none, 2, pts)
                  : which == 1
                      ? U_EMRPOLYPOLYGON16_set(none, 1, std::array<std::uint32_t, 1>{2}.data(), 2, pts)
                  : which == 2 ? U_EMRSELECTOBJECT_set(0x7FFFFFFF)
                               : U_EMRDELETEOBJECT_set(1);
        // Every record starts with its type and its size in bytes, 4 bytes each, so the size is
        // read at offset 4. The record comes from malloc, hence the copy and the free.
        std::uint32_t size;
        std::memcpy(&size, r + 4, 4);
        record.assign(r, r + size);
        std::free(r);
        if (which == 0) {
            // The point count follows the 8-byte record head and the 16 bytes of bounds, at 24. At
            // 4 bytes a point this count asks for 2^31 bytes, which no longer fits a signed 32-bit
            // number.
            const std::uint32_t huge = 0x20000000;
            std::memcpy(record.data() + 24, &huge, 4);
        } else if (which == 1) {
            // Here 24 holds the number of polygons and 28 the total of points. Four times this
            // total wraps in 32 bits to 0xFFFFFFC0, and it also disagrees with the single
            // polygon's count of 2.
            const std::uint32_t huge = 0xFFFFFFF0;
            std::memcpy(record.data() + 28, &huge, 4);
        }
        b.AddRaw(record);
        b.Add(U_EMRRECTANGLE_set(U_RECTL{20, 20, 80, 80}));
        damaged.push_back(b.Finish());
    }
    int i = 0;
    for (const Bytes& bytes : damaged) {
        HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
        ASSERT_NE(emf, nullptr);
        Canvas canvas(100, 100);
        const RECT all{0, 0, 100, 100};
        EXPECT_TRUE(PlayEnhMetaFile(canvas.dc.m_hDC, emf, &all));
        // A brush deleted while selected stays in use until something else is selected.
        EXPECT_EQ(PixelAt(canvas.image, 50, 50), RGB(0, 0, 255)) << "case " << i;
        // This pixel is outside the rectangle but on the way from (0, 0) to (10, 10), where a line
        // from the damaged point records would have passed.
        EXPECT_EQ(PixelAt(canvas.image, 5, 5), RGB(255, 255, 255)) << "case " << i;
        DeleteEnhMetaFile(emf);
        ++i;
    }
    Canvas canvas(10, 10);
    const RECT all{0, 0, 10, 10};
    EXPECT_FALSE(PlayEnhMetaFile(canvas.dc.m_hDC, nullptr, &all));
    EXPECT_FALSE(PlayEnhMetaFile(nullptr, nullptr, &all));
    EXPECT_FALSE(PlayMetaFile(canvas.dc.m_hDC, nullptr));
}

TEST(MetafileRecording, HeaderFromWhatWasDrawnAndFileCopy) {
    TempDir dir;
    const std::u16string path = Utf8ToUtf16(dir.file("drawn.emf"));
    CDC reference;
    reference.CreateIC();
    CMetaFileDC mf;
    // No frame is given, so it has to be worked out from what gets drawn.
    ASSERT_TRUE(mf.CreateEnhanced(&reference, path.c_str(), nullptr, u"uPEXa\0Model\0"));
    EXPECT_EQ(mf.GetDeviceCaps(TECHNOLOGY), DT_METAFILE);
    // The recording DC reports the resolution of its reference device, though its technology is
    // that of a metafile.
    EXPECT_EQ(mf.GetDeviceCaps(LOGPIXELSX), reference.GetDeviceCaps(LOGPIXELSX));
    mf.Rectangle(10, 10, 50, 30);
    CPen wide(PS_SOLID, 5, RGB(0, 0, 0));
    mf.SelectObject(&wide);
    mf.MoveTo(100, 40);
    mf.LineTo(120, 40);
    // `wide` is declared after `mf` and so destroyed before it; it must not be selected any more
    // by then.
    mf.SelectStockObject(BLACK_PEN);
    HENHMETAFILE emf = mf.CloseEnhanced();
    ASSERT_NE(emf, nullptr);
    // The first close handed the metafile over, so there is nothing left to return.
    EXPECT_EQ(mf.CloseEnhanced(), nullptr);

    ENHMETAHEADER h;
    // The header record holds the description after the header.
    ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), sizeof h);
    // The description is 5 + 1 + 5 + 1 = 12 UTF-16 units, 24 bytes.
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), sizeof h + 24);
    // Both edges included: the rectangle's pixels 10 to 49, the wide line two pixels about
    // its row and from 98 on.
    EXPECT_EQ(h.rclBounds.left, 10);
    EXPECT_EQ(h.rclBounds.top, 10);
    // A pen 5 wide reaches two pixels to each side of the line's row, and its round end two pixels
    // past x = 120.
    EXPECT_EQ(h.rclBounds.right, 120 + 2);
    EXPECT_EQ(h.rclBounds.bottom, 40 + 2);
    const int horzRes = reference.GetDeviceCaps(HORZRES), horzSize = reference.GetDeviceCaps(HORZSIZE);
    EXPECT_EQ(h.szlDevice.cx, horzRes);
    EXPECT_EQ(h.szlMillimeters.cx, horzSize);
    EXPECT_EQ(h.szlMicrometers.cx, horzSize * 1000);
    // The frame is the drawn part in 0.01 mm.
    EXPECT_NEAR(h.rclFrame.left, 10 * 100.0 * horzSize / horzRes, 1);
    // The last pixel drawn is 122, bounds included, so the frame's edge lies at 123.
    EXPECT_NEAR(h.rclFrame.right, 123 * 100.0 * horzSize / horzRes, 1);
    // The length is given because a string built from the pointer alone would stop at the first
    // null, after "uPEXa".
    EXPECT_EQ(GetEnhMetaFileDescription(emf), std::u16string(u"uPEXa\0Model\0", 12));

    // The file holds the same metafile.
    HENHMETAFILE fromFile = GetEnhMetaFileW(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(EmfBytes(fromFile), EmfBytes(emf));
    DeleteEnhMetaFile(fromFile);
    DeleteEnhMetaFile(emf);

    // Nothing drawn: the empty bounds, and a metafile all the same.
    CMetaFileDC empty;
    // Reference, file, frame and description may all be left out; the metafile is then kept in
    // memory for the default device.
    ASSERT_TRUE(empty.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
    HENHMETAFILE nothing = empty.CloseEnhanced();
    ASSERT_NE(nothing, nullptr);
    GetEnhMetaFileHeader(nothing, sizeof h, &h);
    // Left and top at 0 with right at -1 mean that no pixel was touched.
    EXPECT_EQ(h.rclBounds.right, -1);
    // Only the header and the end-of-file record.
    EXPECT_EQ(h.nRecords, 2u);
    Canvas canvas(10, 10);
    const RECT all{0, 0, 10, 10};
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc.m_hDC, nothing, &all));
    EXPECT_TRUE(InkBox(canvas.image, &Dark).IsRectEmpty());
    DeleteEnhMetaFile(nothing);

    // A recording left open is dropped with its context; a file that cannot be written
    // gives no metafile.
    {
        // The scope ends with the recording still open, so the destructor has to deal with it.
        CMetaFileDC abandoned;
        abandoned.CreateEnhanced(nullptr, nullptr, nullptr, nullptr);
        abandoned.LineTo(5, 5);
    }
    CMetaFileDC unwritable;
    const std::u16string bad = Utf8ToUtf16(dir.file("missing/x.emf"));
    // Creating succeeds although the folder does not exist; the failure shows only on closing.
    ASSERT_TRUE(unwritable.CreateEnhanced(nullptr, bad.c_str(), nullptr, nullptr));
    EXPECT_EQ(unwritable.CloseEnhanced(), nullptr);
}

namespace {

// The record types of a metafile between its header and its end-of-file record.
std::vector<std::uint32_t> RecordTypes(HENHMETAFILE emf) {
    const Bytes bytes = EmfBytes(emf);
    std::vector<std::uint32_t> types;
    std::uint32_t size = 0;
    // The header record is itself of variable length, as it carries the description, so its own
    // size field tells where the next record starts.
    std::memcpy(&size, bytes.data() + 4, 4);
    for (std::size_t at = size; at + 8 <= bytes.size(); at += size) {
        std::uint32_t type = 0;
        std::memcpy(&type, bytes.data() + at, 4);
        std::memcpy(&size, bytes.data() + at + 4, 4);
        // A record below 8 bytes cannot hold its own type and size, and a size of 0 would keep the
        // loop on the same spot forever.
        if (type == U_EMR_EOF || size < 8)
            break;
        types.push_back(type);
    }
    return types;
}

// A memory context holding a 16 x 16 bitmap: red left half, blue right half.
struct SourceBitmap {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    SourceBitmap() {
        CDC screen;
        screen.CreateIC();
        dc.CreateCompatibleDC(nullptr);
        // Created without initial pixels; the two fills below cover all 16 columns.
        bitmap.CreateBitmap(16, 16, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        const RECT left{0, 0, 8, 16}, right{8, 0, 16, 16};
        dc.FillSolidRect(&left, RGB(255, 0, 0));
        dc.FillSolidRect(&right, RGB(0, 0, 255));
    }
    // `bitmap` is destroyed before `dc`, being declared after it, so it has to be deselected here
    // first.
    ~SourceBitmap() { dc.SelectObject(old); }
};

} // namespace

TEST(MetafileRecording, EveryCallIsRecordedOnce) {
    SourceBitmap source;
    const POINT triangle[3] = {{10, 10}, {60, 15}, {30, 50}};
    struct Case {
        const char* what;
        std::function<void(CDC&)> draw;
        std::vector<std::uint32_t> records;
    };
    // The whole list of types must match, so a call recorded twice fails as surely as one left
    // out. Several calls are stored under another type: PatBlt as BITBLT, a blit from a DC as
    // STRETCHDIBITS, an origin offset as a record that sets the origin, and FillSolidRect as a
    // background colour with a text record.
    const Case cases[] = {
        {"Polygon", [&](CDC& dc) { dc.Polygon(triangle, 3); }, {U_EMR_POLYGON}},
        {"PolyPolygon",
         [&](CDC& dc) {
             const INT counts[1] = {3};
             dc.PolyPolygon(triangle, counts, 1);
         },
         {U_EMR_POLYPOLYGON}},
        {"Rectangle", [](CDC& dc) { dc.Rectangle(5, 5, 40, 30); }, {U_EMR_RECTANGLE}},
        {"RoundRect", [](CDC& dc) { dc.RoundRect(5, 5, 40, 30, 6, 6); }, {U_EMR_ROUNDRECT}},
        {"Ellipse", [](CDC& dc) { dc.Ellipse(5, 5, 40, 30); }, {U_EMR_ELLIPSE}},
        {"Arc", [](CDC& dc) { dc.Arc(5, 5, 40, 30, 40, 15, 5, 15); }, {U_EMR_ARC}},
        {"Pie", [](CDC& dc) { dc.Pie(5, 5, 40, 30, 40, 15, 5, 15); }, {U_EMR_PIE}},
        {"Chord", [](CDC& dc) { dc.Chord(5, 5, 40, 30, 40, 15, 5, 15); }, {U_EMR_CHORD}},
        {"LineTo", [](CDC& dc) { dc.LineTo(30, 30); }, {U_EMR_LINETO}},
        {"Polyline", [&](CDC& dc) { dc.Polyline(triangle, 3); }, {U_EMR_POLYLINE}},
        {"PatBlt", [](CDC& dc) { dc.PatBlt(5, 5, 20, 20, PATINVERT); }, {U_EMR_BITBLT}},
        {"BitBlt",
         [&](CDC& dc) { dc.BitBlt(5, 5, 16, 16, &source.dc, 0, 0, SRCINVERT); },
         {U_EMR_STRETCHDIBITS}},
        {"BitBlt without source",
         [](CDC& dc) { dc.BitBlt(5, 5, 16, 16, nullptr, 0, 0, DSTINVERT); },
         {U_EMR_BITBLT}},
        {"StretchBlt",
         [&](CDC& dc) { dc.StretchBlt(5, 5, 32, 32, &source.dc, 0, 0, 16, 16, SRCCOPY); },
         {U_EMR_STRETCHDIBITS}},
        {"StretchBlt without source",
         [&](CDC& dc) { dc.StretchBlt(5, 5, 32, 32, &source.dc, 0, 0, 16, 16, PATCOPY); },
         {U_EMR_STRETCHDIBITS}},
        {"InvertRect",
         [](CDC& dc) {
             const RECT r{5, 5, 20, 20};
             dc.InvertRect(&r);
         },
         {U_EMR_INVERTRGN}},
        {"TextOut", [](CDC& dc) { dc.TextOut(5, 5, std::u16string(u"Ab")); }, {U_EMR_EXTTEXTOUTW}},
        {"FillSolidRect",
         [](CDC& dc) { dc.FillSolidRect(5, 5, 10, 10, RGB(1, 2, 3)); },
         {U_EMR_SETBKCOLOR, U_EMR_EXTTEXTOUTW}},
        {"DrawText",
         [](CDC& dc) {
             RECT r{0, 0, 200, 40};
             dc.DrawText(std::u16string(u"One"), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
         },
         // The alignment it needs, the line, the alignment back.
         {U_EMR_SETTEXTALIGN, U_EMR_EXTTEXTOUTW, U_EMR_SETTEXTALIGN}},
        {"OffsetWindowOrg", [](CDC& dc) { dc.OffsetWindowOrg(3, 4); }, {U_EMR_SETWINDOWORGEX}},
        {"OffsetViewportOrg", [](CDC& dc) { dc.OffsetViewportOrg(3, 4); }, {U_EMR_SETVIEWPORTORGEX}},
        {"ScaleWindowExt",
         [](CDC& dc) {
             // Extents can be scaled only in the isotropic and anisotropic modes, so the mode is
             // set first and shows up in the expected list.
             dc.SetMapMode(MM_ANISOTROPIC);
             dc.ScaleWindowExt(2, 1, 2, 1);
         },
         {U_EMR_SETMAPMODE, U_EMR_SCALEWINDOWEXTEX}},
        {"ScaleViewportExt",
         [](CDC& dc) {
             dc.SetMapMode(MM_ANISOTROPIC);
             dc.ScaleViewportExt(2, 1, 2, 1);
         },
         {U_EMR_SETMAPMODE, U_EMR_SCALEVIEWPORTEXTEX}},
    };
    for (const Case& c : cases) {
        CMetaFileDC mf;
        ASSERT_TRUE(mf.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
        // The recorder is passed as a plain CDC, the way ordinary drawing code sees it.
        c.draw(mf);
        HENHMETAFILE emf = mf.CloseEnhanced();
        ASSERT_NE(emf, nullptr) << c.what;
        EXPECT_EQ(RecordTypes(emf), c.records) << c.what;
        ENHMETAHEADER h;
        GetEnhMetaFileHeader(emf, sizeof h, &h);
        // Two more than the listed types, for the header and the end-of-file record.
        EXPECT_EQ(h.nRecords, c.records.size() + 2) << c.what;
        DeleteEnhMetaFile(emf);
    }
}

TEST(MetafileRecording, InvertingDrawingPlaysBackAsDrawn) {
    SourceBitmap source;
    // Every call here inverts what is under it; recorded twice, a call would undo itself.
    auto draw = [&](CDC& dc) {
        // The pixel (50, 20) tested at the end lies in the star's top tip, whose edges at that
        // height are near x = 45 and 55, and no other shape reaches it.
        const POINT star[5] = {{50, 5}, {80, 90}, {5, 35}, {95, 35}, {20, 90}};
        // R2_NOT inverts the destination whatever the colour of pen or brush. The brush still must
        // not be hollow, or the inside would be left alone.
        dc.SetROP2(R2_NOT);
        dc.SelectStockObject(BLACK_BRUSH);
        dc.Polygon(star, 5);
        dc.Rectangle(10, 60, 45, 95);
        // Back to normal drawing; the blits below invert through their own raster operations
        // instead.
        dc.SetROP2(R2_COPYPEN);
        dc.BitBlt(60, 60, 16, 16, &source.dc, 0, 0, SRCINVERT);
        dc.StretchBlt(60, 10, 32, 16, &source.dc, 0, 0, 16, 16, SRCINVERT);
        dc.PatBlt(0, 0, 30, 30, DSTINVERT);
    };
    Canvas direct(100, 100);
    draw(direct.dc);
    CDC reference;
    reference.CreateIC();
    const double himetricPerPixel =
        100.0 * reference.GetDeviceCaps(HORZSIZE) / reference.GetDeviceCaps(HORZRES);
    const LONG side = static_cast<LONG>(std::lround(100 * himetricPerPixel));
    const RECT frame{0, 0, side, side};
    CMetaFileDC mf;
    ASSERT_TRUE(mf.CreateEnhanced(&reference, nullptr, &frame, nullptr));
    draw(mf);
    HENHMETAFILE emf = mf.CloseEnhanced();
    ASSERT_NE(emf, nullptr);
    Canvas played(100, 100);
    const RECT all{0, 0, 100, 100};
    EXPECT_TRUE(PlayEnhMetaFile(played.dc.m_hDC, emf, &all));
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            differing += direct.image.pixel(x, y) != played.image.pixel(x, y);
    // Stricter than the box comparison above: every pixel must agree, as frame, target and canvas
    // all have the same 100 pixels a side.
    EXPECT_EQ(differing, 0);
    // The drawing inverted something: white would mean every call cancelled itself.
    EXPECT_NE(direct.image.pixel(50, 20), 0xFFFFFFFFu);
    DeleteEnhMetaFile(emf);
}

namespace {

// Reads one kB value from Linux's status file, with `field` given including its colon, as in
// "VmRSS:". Returns -1 where the file or the field is missing.
long StatusKb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            value = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(f);
    return value;
}

// How far the resident memory rose above where it was while `run` ran, in kB; -1 where the
// system cannot tell (the peak is reset through clear_refs).
long PeakGrowthKb(const std::function<void()>& run) {
    const long before = StatusKb("VmRSS:");
    std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
    // Writing 5 to clear_refs sets the peak, VmHWM, back to the current resident size. Without
    // that an earlier, higher peak would be charged to `run`.
    const bool canReset = reset && std::fputs("5", reset) >= 0;
    if (reset)
        std::fclose(reset);
    // Runs even where nothing can be measured, since the drawing and its checks happen in here.
    run();
    return canReset && before >= 0 ? StatusKb("VmHWM:") - before : -1;
}

// A record with a 2 x 2 green bitmap (24 bits, rows from the bottom), its fields then set
// to what the case asks.
Bytes GreenBitmapRecord(std::uint32_t type, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                        std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc) {
    U_BITMAPINFO info{};
    info.bmiHeader = bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 0, 0, 0, 0);
    char bits[16] = {0, char(200), 0, 0, char(200), 0, 0, 0, 0, char(200), 0, 0, char(200), 0, 0, 0};
    const U_RECTL none{0, 0, -1, -1};
    char* r = nullptr;
    // The set-to-device record has no destination extent, so `cx` and `cy` are ignored for it; its
    // extra 0 and 2 are the first scan line and the number of lines.
    if (type == U_EMR_STRETCHDIBITS)
        r = U_EMRSTRETCHDIBITS_set(none, point32_set(x, y), point32_set(cx, cy), point32_set(xSrc, ySrc),
                                   point32_set(cxSrc, cySrc), U_DIB_RGB_COLORS, U_SRCCOPY, &info, 16, bits);
    else if (type == U_EMR_SETDIBITSTODEVICE)
        r = U_EMRSETDIBITSTODEVICE_set(none, point32_set(x, y), point32_set(xSrc, ySrc),
                                       point32_set(cxSrc, cySrc), U_DIB_RGB_COLORS, 0, 2, &info, 16, bits);
    else
        r = U_EMRSTRETCHBLT_set(none, point32_set(x, y), point32_set(cx, cy), point32_set(xSrc, ySrc),
                                point32_set(cxSrc, cySrc), xform_set(1, 0, 0, 1, 0, 0),
                                colorref3_set(0, 0, 0), U_DIB_RGB_COLORS, U_SRCCOPY, &info, 16, bits);
    std::uint32_t size;
    std::memcpy(&size, r + 4, 4);
    Bytes record(r, r + size);
    std::free(r);
    return record;
}

} // namespace

TEST(MetafilePlayback, HostileBitmapRecordsDrawOnlyWhatIsThere) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    constexpr std::int32_t kMax = 0x7FFFFFFF, kMin = -0x7FFFFFFF - 1;
    struct Case {
        const char* what;
        Bytes record;
        COLORREF at15; // the pixel (15, 15), inside the bitmap's destination in the sane case
    };
    const COLORREF green = RGB(0, 200, 0), white = RGB(255, 255, 255);
    Bytes damagedHeader = GreenBitmapRecord(U_EMR_STRETCHDIBITS, 10, 10, 10, 10, 0, 0, 2, 2);
    {
        // A bitmap that claims to be 30000 pixels square, with 16 bytes of bits.
        std::uint32_t offBmi;
        // The record states where its bitmap header starts, counted from the record's beginning.
        // Width and height follow that header's 4-byte size field, at 4 and 8.
        std::memcpy(&offBmi, damagedHeader.data() + offsetof(U_EMRSTRETCHDIBITS, offBmiSrc), 4);
        const std::int32_t side = 30000;
        std::memcpy(damagedHeader.data() + offBmi + 4, &side, 4);
        std::memcpy(damagedHeader.data() + offBmi + 8, &side, 4);
    }
    // White is expected where (15, 15) maps to no pixel of the bitmap: 40000 source pixels on 80
    // are 500 each, so that spot reads near column 2500 of a bitmap 2 wide. The huge destinations
    // run from -2^30 to about 2^30 and cover the whole canvas with green.
    const Case cases[] = {
        {"sane", GreenBitmapRecord(U_EMR_STRETCHDIBITS, 10, 10, 10, 10, 0, 0, 2, 2), green},
        // Copying the asked-for source whole would take 6.4 GB.
        {"source far beyond the bitmap",
         GreenBitmapRecord(U_EMR_STRETCHDIBITS, 10, 10, 80, 80, 0, 0, 40000, 40000), white},
        {"source offset plus extent past int",
         GreenBitmapRecord(U_EMR_STRETCHDIBITS, 10, 10, 80, 80, kMax - 4, kMax - 4, kMax, kMax), white},
        {"negative source extremes",
         GreenBitmapRecord(U_EMR_STRETCHDIBITS, 10, 10, 80, 80, kMin, kMin, kMin + 1, kMin + 1), white},
        // Scaled whole before clipping, the destination would be many gigabytes.
        {"destination far beyond the device",
         GreenBitmapRecord(U_EMR_STRETCHDIBITS, -(1 << 30), -(1 << 30), kMax, kMax, 0, 0, 2, 2), green},
        {"mirrored destination far beyond the device",
         GreenBitmapRecord(U_EMR_STRETCHDIBITS, 1 << 30, 1 << 30, kMin + 1, kMin + 1, 0, 0, 2, 2), green},
        {"bitmap header larger than its bits", damagedHeader, white},
        {"set to device past int",
         GreenBitmapRecord(U_EMR_SETDIBITSTODEVICE, 10, 10, 0, 0, kMax - 1, kMax - 1, kMax, kMax), white},
        {"stretch blit with huge source",
         GreenBitmapRecord(U_EMR_STRETCHBLT, 10, 10, 80, 80, -20000, -20000, 40000, 40000), white},
        {"stretch blit with huge destination",
         GreenBitmapRecord(U_EMR_STRETCHBLT, -(1 << 30), -(1 << 30), kMax, kMax, 0, 0, 2, 2), green},
    };
    for (const Case& c : cases) {
        EmfBuilder b;
        b.AddRaw(c.record);
        b.Add(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, colorref3_set(0, 0, 255), 0)));
        b.Add(U_EMRSELECTOBJECT_set(1));
        // Comes after the record under test, well clear of (15, 15).
        b.Add(U_EMRRECTANGLE_set(U_RECTL{40, 40, 80, 80}));
        const Bytes bytes = b.Finish();
        // The whole file is tiny, so any large growth in memory comes from the numbers in its
        // fields and not from data it carries.
        EXPECT_LT(bytes.size(), 400u) << c.what;
        HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
        ASSERT_NE(emf, nullptr) << c.what;
        Canvas canvas(100, 100);
        const RECT all{0, 0, 100, 100};
        const long growth = PeakGrowthKb([&] { EXPECT_TRUE(PlayEnhMetaFile(canvas.dc.m_hDC, emf, &all)); });
        // Where the growth is unknown only the limit of 64 MB is skipped; the pixels are checked
        // all the same.
        if (growth >= 0) {
            EXPECT_LT(growth, 64 * 1024) << c.what;
        }
        EXPECT_EQ(PixelAt(canvas.image, 15, 15), c.at15) << c.what;
        // The damaged record does not end the playback.
        EXPECT_EQ(PixelAt(canvas.image, 60, 60), RGB(0, 0, 255)) << c.what;
        DeleteEnhMetaFile(emf);
    }
}

TEST(HostileBlits, ExtremeAreasDrawOnlyTheVisiblePart) {
    SourceBitmap source; // 16 x 16: red left half, blue right half
    constexpr int kMax = 0x7FFFFFFF;
    // From -2^30 an extent of 2^31 - 1 ends just below 2^30. Canvas column 50 then maps to source
    // column (50 + 2^30) * 16 / (2^31 - 1), barely over 8, where the blue half begins.
    const int far = -(1 << 30);
    // A constant alpha of 255 without the source alpha flag makes the blend a plain copy, so the
    // same colours are expected as from StretchBlt.
    BLENDFUNCTION opaque{AC_SRC_OVER, 0, 255, 0};
    const COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 255);
    struct Case {
        const char* what;
        std::function<void(CDC&)> draw;
        // With 40000 source pixels on 100, this spot reads near column 20000, far beyond the 16
        // there are, and the canvas must stay white. In the transparent cases red is the colour
        // left out, so blue still arrives.
        COLORREF at50; // the pixel (50, 50)
    };
    // A destination of two thousand million pixels each way has its middle on the canvas,
    // which the source's right half feeds; a source of 40000 pixels from the corner feeds
    // no visible pixel from the bitmap.
    const Case cases[] = {
        {"stretch to a huge destination",
         [&](CDC& dc) { dc.StretchBlt(far, far, kMax, kMax, &source.dc, 0, 0, 16, 16, SRCCOPY); }, blue},
        {"stretch from a huge source",
         [&](CDC& dc) { dc.StretchBlt(0, 0, 100, 100, &source.dc, 0, 0, 40000, 40000, SRCCOPY); }, white},
        {"source offset past int",
         [&](CDC& dc) { dc.StretchBlt(0, 0, 100, 100, &source.dc, kMax - 4, kMax - 4, kMax, kMax, SRCCOPY); },
         white},
        {"blit from an offset past int",
         [&](CDC& dc) { dc.BitBlt(0, 0, 100, 100, &source.dc, kMax - 4, 0, SRCCOPY); }, white},
        {"transparent blit to a huge destination",
         [&](CDC& dc) { dc.TransparentBlt(far, far, kMax, kMax, &source.dc, 0, 0, 16, 16, RGB(255, 0, 0)); },
         blue},
        {"transparent blit from a huge source",
         [&](CDC& dc) { dc.TransparentBlt(0, 0, 100, 100, &source.dc, 0, 0, 40000, 40000, RGB(255, 0, 0)); },
         white},
        {"alpha blend to a huge destination",
         [&](CDC& dc) { dc.AlphaBlend(far, far, kMax, kMax, &source.dc, 0, 0, 16, 16, opaque); }, blue},
        {"alpha blend from a huge source",
         [&](CDC& dc) { dc.AlphaBlend(0, 0, 100, 100, &source.dc, 0, 0, 40000, 40000, opaque); }, white},
    };
    for (const Case& c : cases) {
        // A new canvas for each case, so white means this very call drew nothing there.
        Canvas canvas(100, 100);
        const long growth = PeakGrowthKb([&] { c.draw(canvas.dc); });
        if (growth >= 0) {
            EXPECT_LT(growth, 64 * 1024) << c.what;
        }
        EXPECT_EQ(PixelAt(canvas.image, 50, 50), c.at50) << c.what;
    }
}

} // namespace metafile_playback_test
