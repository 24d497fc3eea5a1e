/*
 * Exercises the picture classes for metafiles, bitmaps, JPEG and other images, and draw files,
 * along with the renderer that turns a media item into a JPEG. Most tests build a file in memory,
 * load it through LoadBytes, then check the frame and resolution that loading derived, since
 * scaled sizes and fitted drawing both depend on them. Document tests set m_storage before
 * StoreObject, because it decides whether the picture's bytes go into the record. Bytes that
 * cannot be read as a picture are held in m_keptBytes where the tests look at it, and are written
 * back unchanged.
 */
#include "media/CaaMediaManager.h"
#include "media/CaaPicAFF.h"
#include "media/CaaPicDIB.h"
#include "media/CaaPicHelpers.h"
#include "media/CaaPicJPG.h"
#include "media/CaaPicWMF.h"
#include "platform/gdi/CDC.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaCanvas.h"
#include "tests/media/MediaFixtures.h"
#include "tests/platform/EmfBuilder.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace caa_pic_test {

namespace {

// A memory canvas filled white.
struct Canvas : MediaCanvas {
    Canvas(int w, int h) : MediaCanvas(w, h, RGB(255, 255, 255)) {}
};

// Paths from TempDir are narrow strings, while CxxFileSpec is built from a CxxTString, so the text
// is converted first.
CxxFileSpec Spec(const std::string& path) {
    CxxTString text;
    text.AssignNarrow(path);
    return CxxFileSpec(text);
}

// Reports a fixed 50 by 50 frame whatever target it is given, so the FitRect result depends on the
// fitting arithmetic alone.
class FramedPic : public CaaPic {
public:
    bool GetFrameRect(RECT& out, CDC*, const RECT&, bool, bool) override {
        out = shape;
        return true;
    }
    RECT shape{0, 0, 50, 50};
};

} // namespace

TEST(PictureBase, ScaledSizesTakeEdgesOutward) {
    CaaPic pic;
    // Without a frame both scaled sizes are 0, whatever the resolution asked for.
    EXPECT_EQ(pic.GetScaledWidth(96), 0);
    EXPECT_EQ(pic.GetScaledHeight(300), 0);
    struct Case {
        RECT frame;
        double res, dpi;
        int w, h;
    } cases[] = {
        {{0, 0, 100, 50}, 96, 96, 100, 50}, {{0, 0, 100, 50}, 96, 192, 200, 100},
        {{100, 50, 0, 0}, 96, 96, 100, 50}, {{0, 0, 100, 50}, 300.04, 96, 32, 16},
        {{-1, 0, 1, 1}, 96, 48, 2, 1},
    };
    // Each edge is scaled by dpi / res and then moved outward. At half size, -1 to 1 becomes -0.5
    // to 0.5 and widens to -1 to 1, so the width stays 2 instead of shrinking to 1. At 300.04 the
    // right edge 31.996 becomes 32. The frame with swapped corners must still give positive sizes.
    for (const Case& c : cases) {
        pic.m_frame = pic.m_inkFrame = c.frame;
        pic.m_resX = pic.m_resY = c.res;
        EXPECT_EQ(pic.GetScaledWidth(c.dpi), c.w);
        EXPECT_EQ(pic.GetScaledHeight(c.dpi), c.h);
        EXPECT_EQ(pic.GetInkScaledWidth(c.dpi), c.w);
    }
}

TEST(PictureBase, FitRectPutsTheDiagonalOnTheShorterSide) {
    FramedPic square;
    RECT out;
    // The target is 200 by 100. A square with a diagonal of 100 has sides of 100 / 1.414 = 70.7,
    // cut to 70. The margins agree with the uncut side: (200 - 70.7) / 2 = 64.6 gives 64, and (100
    // - 70.7) / 2 = 14.6 gives 14.
    ASSERT_TRUE(square.FitRect(out, nullptr, RECT{10, 20, 210, 120}, false, true));
    EXPECT_EQ(out.left, 10 + 64);
    EXPECT_EQ(out.top, 20 + 14);
    EXPECT_EQ(out.right - out.left, 70);
    EXPECT_EQ(out.bottom - out.top, 70);

    CaaPic plain;
    Canvas canvas(4, 4);
    // The base class has nothing to paint: it reports failure and must leave the canvas untouched.
    EXPECT_FALSE(plain.DrawInRect(&canvas.dc, RECT{0, 0, 4, 4}, false, true));
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
}

TEST(MetafilePicture, SizesComeFromTheMetafileHeaders) {
    CaaPicWMF placeable;
    // The last argument is the number of units per inch, so 2880 by 1440 units are 2 by 1 inches,
    // or 192 by 96 pixels at 96 dpi.
    ASSERT_TRUE(LoadBytes(placeable, PlaceableWmf(0, 0, 2880, 1440, 1440)));
    EXPECT_EQ(placeable.m_frame.right, 2880);
    EXPECT_EQ(placeable.m_frame.bottom, 1440);
    EXPECT_EQ(placeable.GetScaledWidth(96), 192);
    EXPECT_EQ(placeable.GetScaledHeight(96), 96);
    CxxTString filter;
    placeable.GetExportFilter(filter);
    EXPECT_EQ(filter, u"Metafile (*.wmf)|*.wmf||");

    // The frame is in hundredths of a millimetre: 2540 by 1270 is 1 by 0.5 inch, hence 96 by 48
    // pixels at 96 dpi.
    EmfBuilder emf(U_RECTL{0, 0, 95, 47}, U_RECTL{0, 0, 2540, 1270});
    CaaPicWMF enhanced;
    ASSERT_TRUE(LoadBytes(enhanced, emf.Finish()));
    EXPECT_EQ(enhanced.GetScaledWidth(96), 96);
    EXPECT_EQ(enhanced.GetScaledHeight(96), 48);
    enhanced.GetExportFilter(filter);
    EXPECT_EQ(filter, u"Enhanced Metafile (*.emf)|*.emf||");

    // A plain metafile without the placeable header is no picture.
    Bytes plain = PlaceableWmf(0, 0, 10, 10, 1440);
    // The placeable header is 22 bytes long; what remains starts with the ordinary metafile
    // header.
    plain.erase(plain.begin(), plain.begin() + 22);
    CaaPicWMF refused;
    EXPECT_FALSE(LoadBytes(refused, plain));
    EXPECT_TRUE(refused.IsEmpty());
    // Even a refused metafile has a frame 96 wide, unlike the base picture, so the placeholder has
    // a size to be drawn at.
    EXPECT_EQ(refused.m_frame.right, 96);
}

TEST(MetafilePicture, KeepingProportionsLeavesEqualBands) {
    CaaPicWMF wide;
    ASSERT_TRUE(LoadBytes(wide, PlaceableWmf(0, 0, 2000, 1000, 1000)));
    Canvas canvas(100, 100);
    RECT out;
    // A 2:1 picture across 100 columns is 50 rows high; the 50 rows left over are split into 25
    // above and 25 below.
    wide.GetFrameRect(out, &canvas.dc, RECT{0, 0, 100, 100}, false, true);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 100);
    EXPECT_EQ(out.top, 25);
    EXPECT_EQ(out.bottom, 75);
    wide.GetFrameRect(out, &canvas.dc, RECT{0, 0, 100, 100}, false, false);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.bottom, 100);
}

TEST(MetafilePicture, DocumentsCarryTheBytesOnlyForOutsideFiles) {
    const Bytes wmf = PlaceableWmf(0, 0, 100, 50, 1440);
    CaaPicWMF pic;
    ASSERT_TRUE(LoadBytes(pic, wmf));
    // The storage kind has to be set before storing, as it decides whether the count and the bytes
    // follow the media fields.
    pic.m_storage = kStorageInDocument;
    Bytes stored = StoreObject(pic);
    std::size_t at = AfterClassName(stored, "CaaMedia");
    ASSERT_NE(at, std::string::npos);
    // Media fields, then the count and the metafile bytes.
    const std::size_t count = stored.size() - wmf.size() - 4;
    EXPECT_EQ(Get32At(stored, count), static_cast<std::int32_t>(wmf.size()));
    EXPECT_TRUE(std::equal(wmf.begin(), wmf.end(), stored.begin() + static_cast<std::ptrdiff_t>(count) + 4));
    CaaPicWMF back;
    LoadObject(stored, back);
    EXPECT_TRUE(back.IsEqual(&pic));

    // Inline bytes that are no metafile do not fail the document and are written back.
    Bytes damaged = stored;
    // Flipping the first metafile byte spoils its signature but leaves the count right, so the
    // document can still be read to its end.
    damaged[count + 4] ^= 0xFF;
    CaaPicWMF kept;
    LoadObject(damaged, kept);
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_EQ(StoreObject(kept), damaged);

    // A stored count of 0 gives an empty picture that draws the crossed placeholder.
    Bytes empty = stored;
    // Cutting just after the count and then zeroing it gives a record that is complete in itself,
    // not a short one.
    empty.resize(count + 4);
    std::int32_t zero = 0;
    std::memcpy(empty.data() + count, &zero, 4);
    CaaPicWMF none;
    LoadObject(empty, none);
    EXPECT_TRUE(none.IsEmpty());
    Canvas canvas(40, 40);
    EXPECT_TRUE(none.Draw(&canvas.dc, RECT{0, 0, 40, 40}, false));
    // The two diagonals of the cross meet at the centre, while (30, 20) lies on neither of them.
    EXPECT_EQ(canvas.At(20, 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(30, 20), RGB(255, 255, 255));

    // A short block is a damaged document.
    Bytes cut(stored.begin(), stored.end() - 10);
    // The count still promises the full size, but 10 bytes are missing, so loading has to throw
    // instead of keeping a partial picture.
    CaaPicWMF shortRead;
    EXPECT_ANY_THROW(LoadObject(cut, shortRead));

    // Kind 2 stores only the media fields.
    pic.m_storage = kStorageDataFolder;
    EXPECT_EQ(StoreObject(pic).size(), count);
}

TEST(BitmapPicture, ResolutionFromPixelsPerMetre) {
    struct Case {
        std::int32_t ppm;
        int w, h;
    } cases[] = {{3779, 100, 50}, {11811, 32, 16}, {2835, 100, 50}, {0, 100, 50}};
    for (const Case& c : cases) {
        CaaPicDIB pic;
        ASSERT_TRUE(LoadBytes(pic, SolidBmp(100, 50, c.ppm)));
        EXPECT_EQ(pic.m_frame.right, 100);
        EXPECT_EQ(pic.m_frame.bottom, 50);
        EXPECT_EQ(pic.GetScaledWidth(96), c.w) << c.ppm;
        EXPECT_EQ(pic.GetScaledHeight(96), c.h) << c.ppm;
    }
}

TEST(BitmapPicture, StoresACompleteBmpFile) {
    CaaPicDIB pic;
    ASSERT_TRUE(LoadBytes(pic, SolidBmp(5, 3, 3779)));
    pic.m_storage = kStorageInDocument;
    const Bytes stored = StoreObject(pic);
    std::size_t at = AfterClassName(stored, "CaaMedia");
    ASSERT_NE(at, std::string::npos);
    // Bitmaps put a 4-byte flag before the file, 1 for present, where metafiles put a byte count.
    // The length therefore has to come from the BMP data itself.
    const std::size_t flag = stored.size() - SolidBmp(5, 3, 3779).size() - 4;
    EXPECT_EQ(Get32At(stored, flag), 1);
    EXPECT_EQ(stored[flag + 4], 'B');
    EXPECT_EQ(stored[flag + 5], 'M');
    CaaPicDIB back;
    LoadObject(stored, back);
    EXPECT_TRUE(back.IsEqual(&pic));
    EXPECT_FALSE(back.IsEqual(nullptr));

    CaaPicDIB empty;
    empty.m_storage = kStorageInDocument;
    const Bytes none = StoreObject(empty);
    // An empty bitmap still writes its flag, as 0, and nothing after it, so a reader knows that no
    // file follows.
    EXPECT_EQ(Get32At(none, none.size() - 4), 0);
}

TEST(BitmapPicture, DrawsStretchedOrWithBands) {
    CaaPicDIB pic;
    ASSERT_TRUE(LoadBytes(pic, SolidBmp(100, 50, 3779)));
    Canvas stretched(100, 100);
    ASSERT_TRUE(pic.DrawInRect(&stretched.dc, RECT{0, 0, 100, 100}, false, false));
    EXPECT_EQ(stretched.At(50, 2), RGB(255, 0, 0));
    EXPECT_EQ(stretched.At(50, 97), RGB(255, 0, 0));

    Canvas kept(100, 100);
    // The image keeps 50 rows, from 25 to 74. The four probes sit on either side of both borders,
    // so a shift by a single row is caught.
    ASSERT_TRUE(pic.DrawInRect(&kept.dc, RECT{0, 0, 100, 100}, false, true));
    EXPECT_EQ(kept.At(50, 24), RGB(255, 255, 255));
    EXPECT_EQ(kept.At(50, 25), RGB(255, 0, 0));
    EXPECT_EQ(kept.At(50, 74), RGB(255, 0, 0));
    EXPECT_EQ(kept.At(50, 75), RGB(255, 255, 255));
}

TEST(BitmapPicture, TransparentDrawingDropsTheCornerColour) {
    // White with a black diagonal: the corners say white is the background.
    Bytes bmp = SolidBmp(20, 20, 3779, 255, 255, 255);
    // Twenty pixels of 3 bytes make 60, already a multiple of 4, so the rows need no padding.
    const std::size_t stride = 60;
    // BMP rows run from the bottom up, so image row i lies at 19 - i after the 54 header bytes.
    // Stopping two pixels short of each end keeps the corners white; a black corner would spoil
    // the choice of background.
    for (int i = 2; i < 18; ++i)
        for (int k = 0; k < 3; ++k)
            bmp[54 + (19 - i) * stride + i * 3 + k] = 0;
    CaaPicDIB pic;
    ASSERT_TRUE(LoadBytes(pic, bmp));
    Canvas canvas(20, 20);
    canvas.dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 255));
    ASSERT_TRUE(pic.DrawTransparent(&canvas.dc, RECT{0, 0, 20, 20}, false, false, RGB(255, 255, 255)));
    // (15, 3) is off the diagonal, so its white is dropped and the blue ground shows; (10, 10) is
    // on it and stays black.
    EXPECT_EQ(canvas.At(15, 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(10, 10), RGB(0, 0, 0));
}

// --- image files -------------------------------------------------------------------------------

TEST(ImagePicture, JpegAndOtherImagesKeepTheirBytes) {
    // ImageMagick writes the image files that stand for other programs' pictures.
    UPEX_REQUIRE_PROGRAM(convert, "convert");
    TempDir dir;
    ASSERT_EQ(RunProgram({convert, "-size", "40x20", "xc:blue", "-units", "PixelsPerInch", "-density", "72",
                          dir.file("a72.jpg")}),
              0);
    ASSERT_EQ(RunProgram({convert, "-size", "40x20", "xc:blue", "-units", "PixelsPerInch", "-density", "300",
                          dir.file("a300.jpg")}),
              0);
    ASSERT_EQ(RunProgram({convert, "-size", "30x10", "xc:green", dir.file("b.png")}), 0);

    CaaMediaManager manager;
    CaaMedia* jpeg = manager.CreateAndAdd(Spec(dir.file("a72.jpg")), true, false);
    ASSERT_NE(jpeg, nullptr);
    ASSERT_EQ(typeid(*jpeg), typeid(CaaPicJPG));
    auto* jpg = static_cast<CaaPicJPG*>(jpeg);
    EXPECT_EQ(jpg->m_pixelWidth, 40);
    // The file says 72 dpi, yet the picture takes 96, the same treatment that bitmaps get.
    EXPECT_EQ(jpg->m_resX, 96);
    EXPECT_EQ(jpg->GetBytes(), ReadBytes(dir.file("a72.jpg")));

    CaaPicJPG sharp;
    ASSERT_TRUE(LoadBytes(sharp, ReadBytes(dir.file("a300.jpg"))));
    EXPECT_NEAR(sharp.m_resX, 300, 0.01);
    // 40 pixels at 300 dpi are 12.8 at 96 dpi, taken outward to 13.
    EXPECT_EQ(sharp.GetScaledWidth(96), 13);

    // A PNG is no JPEG, but any decodable image makes a picture through the image readers.
    const Bytes png = ReadBytes(dir.file("b.png"));
    CaaPicJPG notJpeg;
    EXPECT_FALSE(LoadBytes(notJpeg, png));
    // The two start bytes of a JPEG are not enough on their own; the image has to be decodable.
    EXPECT_FALSE(LoadBytes(notJpeg, Bytes{0xFF, 0xD8}));
    CaaMedia* image = manager.AddPictureFile(Spec(dir.file("b.png")));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(typeid(*image), typeid(CaaPicGDIP));
    auto* gdip = static_cast<CaaPicGDIP*>(image);
    EXPECT_EQ(gdip->GetBytes(), png);
    EXPECT_EQ(gdip->m_pixelWidth, 30);
    CxxTString filter;
    gdip->GetExportFilter(filter);
    EXPECT_EQ(filter, u"PNG file (*.png)|*.png||");
    // Saving must write the bytes that were read. Encoding the image again could change the file
    // even where the pixels stay the same.
    ASSERT_TRUE(gdip->SaveToFile(Spec(dir.file("out.png"))));
    EXPECT_EQ(ReadBytes(dir.file("out.png")), png);
    gdip->m_storage = kStorageInDocument;
    CaaPicGDIP back;
    LoadObject(StoreObject(*gdip), back);
    EXPECT_EQ(back.GetBytes(), png);

    // Two classes share the tag; the same bytes in the other class are no match.
    CaaPicGDIP twin;
    ASSERT_TRUE(LoadBytes(twin, jpg->GetBytes()));
    // The comparison is made both ways, so each class has to check the other's type before
    // comparing bytes.
    EXPECT_FALSE(twin.IsEqual(jpg));
    EXPECT_FALSE(jpg->IsEqual(&twin));
    CaaPicJPG same;
    ASSERT_TRUE(LoadBytes(same, jpg->GetBytes()));
    EXPECT_TRUE(same.IsEqual(jpg));

    // Drawn fitted into a square, the 2:1 image leaves equal bands.
    Canvas canvas(40, 40);
    ASSERT_TRUE(jpg->DrawInRect(&canvas.dc, RECT{0, 0, 40, 40}, false, true));
    // The 40 by 20 image fills rows 10 to 29, so rows 5 and 34 fall inside the bands.
    EXPECT_EQ(canvas.At(20, 5), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(20, 34), RGB(255, 255, 255));
    const COLORREF middle = canvas.At(20, 20);
    // A COLORREF holds red in its lowest byte and blue in the third. JPEG is lossy, so limits are
    // tested instead of exact values.
    EXPECT_LT(middle & 0xFF, 40u);          // red low
    EXPECT_GT((middle >> 16) & 0xFF, 200u); // blue high
    // This comes last because jpeg, jpg, image and gdip point at items held by the manager, which
    // may be gone after this call.
    manager.DeleteUnreferenced();
}

TEST(ImagePicture, UndecodableInlineBytesSurviveADocument) {
    CaaPicJPG pic;
    pic.m_storage = kStorageInDocument;
    // These bytes start like a JPEG but hold no image. They are put straight into m_keptBytes, the
    // state that loading the stored record must bring back.
    pic.m_keptBytes = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    const Bytes stored = StoreObject(pic);
    CaaPicJPG back;
    LoadObject(stored, back);
    EXPECT_TRUE(back.GetBytes().empty());
    EXPECT_EQ(back.m_keptBytes, pic.m_keptBytes);
    EXPECT_EQ(StoreObject(back), stored);
    Canvas canvas(20, 20);
    back.Draw(&canvas.dc, RECT{0, 0, 20, 20}, false);
    EXPECT_EQ(canvas.At(10, 10), RGB(0, 0, 0)); // the crossed placeholder

    CaaPicJPG empty;
    empty.m_storage = kStorageInDocument;
    const Bytes none = StoreObject(empty);
    EXPECT_EQ(Get32At(none, none.size() - 4), 0);
}

TEST(PictureRenderer, RendersAJpegOthersCanRead) {
    const std::string identify = FindProgram({"identify"});
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{0, -5, 285, 178}, {5000, 10, 4096, 10}, {64, 32, 64, 32}};
    for (const Case& c : cases) {
        PictureRenderer renderer;
        CaaPicJPG* out = nullptr;
        ASSERT_TRUE(renderer.Render(out, c.w, c.h, nullptr, nullptr, nullptr));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->m_pixelWidth, c.ew);
        EXPECT_EQ(out->m_pixelHeight, c.eh);
        const Bytes bytes = out->GetBytes();
        ASSERT_GT(bytes.size(), 4u);
        // Exactly the encoded bytes: the file ends with the end-of-image marker.
        EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
        EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
        if (HaveProgram(identify, "identify (ImageMagick)")) {
            TempDir dir;
            WriteBytes(dir.file("t.jpg"), bytes);
            std::string report;
            ASSERT_EQ(RunProgram({identify, "-format", "%m %w %h", dir.file("t.jpg")}, &report), 0);
            EXPECT_EQ(report, "JPEG " + std::to_string(c.ew) + " " + std::to_string(c.eh));
        }
        // Render hands a new picture to the caller, who has to delete it.
        delete out;
    }
    PictureRenderer renderer;
    CaaPicJPG* out = nullptr;
    // With no media item nothing may be created: the pointer stays null, so there is nothing to
    // delete.
    EXPECT_FALSE(renderer.RenderMedia(out, 10, 10, nullptr));
    EXPECT_EQ(out, nullptr);
    // The lookup is case-sensitive, and -1 means that no encoder was found.
    EXPECT_EQ(GetEncoderClsid("image/JPEG"), -1);
    EXPECT_GE(GetEncoderClsid("image/jpeg"), 0);
}

TEST(PictureRenderer, DrawsTheMediaItem) {
    CaaPicDIB red;
    ASSERT_TRUE(LoadBytes(red, SolidBmp(8, 8, 3779)));
    PictureRenderer renderer;
    CaaPicJPG* out = nullptr;
    ASSERT_TRUE(renderer.RenderMedia(out, 30, 30, &red));
    Canvas canvas(30, 30);
    out->DrawInRect(&canvas.dc, RECT{0, 0, 30, 30}, false, false);
    const COLORREF c = canvas.At(15, 15);
    // The picture has been through JPEG, so its red is only close to 255 and is tested with
    // limits.
    EXPECT_GT(c & 0xFF, 200u);
    EXPECT_LT((c >> 8) & 0xFF, 50u);
    delete out;
}

// --- draw files ---------------------------------------------------------------------------------

TEST(DrawPicture, BoxesAreRecomputed) {
    CaaPicAFF headerOnly;
    ASSERT_TRUE(LoadBytes(headerOnly, DrawHeader()));
    // With no objects the box stays inverted, lowest edges at the largest int and highest edges at
    // the smallest, so that the first object joined to it sets every edge.
    EXPECT_EQ(headerOnly.m_frame.left, 2147483647);
    EXPECT_EQ(headerOnly.m_frame.right, -2147483647 - 1);
    EXPECT_EQ(headerOnly.m_inkFrame.top, 2147483647);

    // The group holds a visible path and, with -1 for both of its last arguments, an invisible
    // one. The tagged object wraps a third path with a box far from the others, so any wrong
    // inclusion shows in the results.
    const Bytes file = Concat(
        {DrawHeader(), DrawGroup(Concat({DrawPath(10, 20, 30, 40, 0, -1), DrawPath(-5, 0, 5, 100, -1, -1)})),
         DrawTagged(DrawPath(200, 200, 300, 250, 5, 5))});
    CaaPicAFF pic;
    ASSERT_TRUE(LoadBytes(pic, file));
    const Bytes& b = pic.m_bytes;
    // The group's box is the union of its paths, the tagged object's that of its path.
    EXPECT_EQ(Get32At(b, 40 + 8), -5);
    EXPECT_EQ(Get32At(b, 40 + 20), 100);
    // The group has 36 bytes of its own and two paths of 40, so the tagged object starts at 156.
    const std::size_t tagged = 40 + 36 + 80;
    EXPECT_EQ(Get32At(b, tagged + 8), 200);
    EXPECT_EQ(Get32At(b, tagged + 20), 250);
    // The header's box and the frame cover everything; the ink frame leaves out the
    // invisible path and the tagged object's contents.
    EXPECT_EQ(Get32At(b, 24), -5);
    EXPECT_EQ(Get32At(b, 36), 250);
    EXPECT_EQ(pic.m_frame.left, -5);
    EXPECT_EQ(pic.m_frame.right, 300);
    EXPECT_EQ(pic.m_inkFrame.left, 10);
    EXPECT_EQ(pic.m_inkFrame.top, 20);
    EXPECT_EQ(pic.m_inkFrame.right, 30);
    EXPECT_EQ(pic.m_inkFrame.bottom, 40);

    CaaPicAFF same;
    ASSERT_TRUE(LoadBytes(same, file));
    EXPECT_TRUE(same.IsEqual(&pic));
    CaaPicWMF other;
    EXPECT_FALSE(pic.IsEqual(&other));
    // The header takes 40 bytes, so 39 can never make a draw file.
    EXPECT_FALSE(LoadBytes(same, Bytes(39, 'D')));
}

TEST(DrawPicture, DamagedObjectSizesStopTheWalk) {
    // A group claiming more than the file, a path claiming less than its header, a size of
    // zero and nesting far deeper than any drawing: each stops there, with what was found.
    Bytes overlong =
        Concat({DrawHeader(), DrawPath(0, 0, 10, 10, 0, 0), DrawGroup(DrawPath(0, 0, 99, 99, 0, 0))});
    std::int32_t big = 100000;
    // The first path fills bytes 40 to 79, so the second object starts at 80 and its size field is
    // at 84. The group's true size is 76, so 100000 runs far past the end of the file.
    std::memcpy(overlong.data() + 80 + 4, &big, 4);
    Bytes shortPath = Concat({DrawHeader(), DrawPath(0, 0, 10, 10, 0, 0), DrawPath(0, 0, 50, 50, 0, 0)});
    std::int32_t tiny = 12;
    std::memcpy(shortPath.data() + 80 + 4, &tiny, 4);
    // Eight zero bytes read as an object of size 0. Moving on by that size would stay on the same
    // spot for ever, so the walk has to stop before the path that reaches 70.
    Bytes zero =
        Concat({DrawHeader(), DrawPath(0, 0, 10, 10, 0, 0), Bytes(8, 0), DrawPath(0, 0, 70, 70, 0, 0)});
    Bytes deep = DrawPath(0, 0, 10, 10, 0, 0);
    // A thousand levels would take a recursive walk very deep, so nesting needs a limit. The
    // innermost path has the same box as the one before it: this case shows that the walk ends,
    // not where.
    for (int i = 0; i < 1000; ++i)
        deep = DrawGroup(deep);
    deep = Concat({DrawHeader(), DrawPath(0, 0, 10, 10, 0, 0), deep});
    for (const Bytes* file : {&overlong, &shortPath, &zero, &deep}) {
        CaaPicAFF pic;
        // Damage among the objects does not refuse the file. Loading succeeds with the box of the
        // intact first path, whose right edge is 10.
        ASSERT_TRUE(LoadBytes(pic, *file));
        EXPECT_EQ(pic.m_frame.right, 10);
        EXPECT_EQ(pic.m_inkFrame.right, 10);
    }
}

TEST(DrawPicture, DocumentsCarryTheBytesAndKeepThoseThatAreNoDrawFile) {
    CaaPicAFF pic;
    ASSERT_TRUE(LoadBytes(pic, Concat({DrawHeader(), DrawPath(0, 0, 2000, 1000, 0, 0)})));
    pic.m_storage = kStorageInDocument;
    const Bytes stored = StoreObject(pic);
    CaaPicAFF back;
    LoadObject(stored, back);
    EXPECT_EQ(back.m_bytes, pic.m_bytes);
    // The bytes live in one place or the other: a readable file fills m_bytes, an unreadable one
    // m_keptBytes.
    EXPECT_TRUE(back.m_keptBytes.empty());
    EXPECT_EQ(back.m_frame.right, 2000);
    EXPECT_EQ(StoreObject(back), stored);

    // Bytes that are no draw file come back untouched, and an earlier picture's content
    // does not outlive a load of them.
    CaaPicAFF odd;
    odd.m_storage = kStorageInDocument;
    odd.m_keptBytes = {'D', 'r', 'a', 'x', 1, 2, 3};
    const Bytes oddStored = StoreObject(odd);
    // The target deliberately still holds the picture loaded above, so a load that fails to clear
    // m_bytes would be noticed.
    LoadObject(oddStored, back);
    EXPECT_TRUE(back.m_bytes.empty());
    EXPECT_EQ(back.m_keptBytes, odd.m_keptBytes);
    EXPECT_EQ(StoreObject(back), oddStored);
}

TEST(DrawPicture, PlacesItsFrameInATarget) {
    CaaPicAFF pic;
    ASSERT_TRUE(LoadBytes(pic, Concat({DrawHeader(), DrawPath(0, 0, 2000, 1000, 0, 0)})));
    Canvas canvas(100, 100);
    RECT out;
    pic.GetFrameRect(out, &canvas.dc, RECT{0, 0, 100, 100}, false, true);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 100);
    // The 2000 by 1000 box is 2:1, so fitting leaves bands of about 25 rows; one pixel of rounding
    // is allowed.
    EXPECT_NEAR(out.top, 25, 1);
    EXPECT_NEAR(out.bottom, 75, 1);
    pic.GetFrameRect(out, &canvas.dc, RECT{0, 0, 100, 100}, false, false);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.right, 100);
    EXPECT_EQ(out.bottom, 100);
    EXPECT_TRUE(pic.DrawInRect(&canvas.dc, RECT{0, 0, 100, 100}, false, true));
    EXPECT_EQ(canvas.At(50, 50), RGB(255, 255, 255));
}

TEST(MetafilePicture, PlaysFittedIntoTheTarget) {
    // A 2:1 enhanced metafile whose whole frame is filled blue.
    EmfBuilder emf(U_RECTL{0, 0, 199, 99}, U_RECTL{0, 0, 5292, 2646});
    // The brush has to be created as object 1 before it can be selected. The high bit in the
    // second selection marks a stock object, here the null pen, so no outline is drawn. The
    // rectangle goes one unit past the bounds to cover their last row and column.
    emf.Add(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, colorref3_set(0, 0, 255), 0)));
    emf.Add(U_EMRSELECTOBJECT_set(1));
    emf.Add(U_EMRSELECTOBJECT_set(0x80000000u | U_NULL_PEN));
    emf.Add(U_EMRRECTANGLE_set(U_RECTL{0, 0, 201, 101}));
    CaaPicWMF pic;
    ASSERT_TRUE(LoadBytes(pic, emf.Finish()));
    Canvas canvas(100, 100);
    ASSERT_TRUE(pic.DrawInRect(&canvas.dc, RECT{0, 0, 100, 100}, false, true));
    // The fitted picture covers rows 25 to 74, so rows 10 and 90 stay white.
    EXPECT_EQ(canvas.At(50, 10), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(50, 50), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(50, 90), RGB(255, 255, 255));
    // The context's state is as it was.
    EXPECT_EQ(canvas.dc.GetMapMode(), MM_TEXT);
}

// Damaged copies of good files, made by a fixed sequence of byte changes: every reader must
// refuse or accept them without reading or writing outside the bytes (run under the
// sanitizers this shows any stray access).
TEST(PictureReaders, SurviveDamagedBytes) {
    const Bytes draw =
        Concat({DrawHeader(),
                DrawGroup(Concat({DrawPath(1, 2, 3, 4, 0, -1), DrawTagged(DrawPath(5, 6, 7, 8, -1, -1))})),
                DrawPath(0, 0, 9, 9, 1, 1)});
    const Bytes wmf = PlaceableWmf(0, 0, 100, 100, 1440);
    const Bytes bmp = SolidBmp(3, 2, 3779);
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // A fixed seed repeats the same damage on every run, so a failure can be reproduced. The
        // result is taken from the upper bits, as the low bits of such a generator repeat after
        // few steps, and lies between 0 and 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (const Bytes* original : {&draw, &wmf, &bmp}) {
        for (int round = 0; round < 150; ++round) {
            Bytes bytes = *original;
            const int changes = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < changes; ++i) {
                const std::size_t at = next() % bytes.size();
                // About a third of the changes write 0xFF, which turns size and count fields into
                // very large or negative numbers more often than random bytes would.
                bytes[at] = static_cast<std::uint8_t>(next() % 3 == 0 ? 0xFF : next());
            }
            if (next() % 5 == 0)
                bytes.resize(next() % bytes.size());
            // Every reader gets every buffer, so each also meets the other two formats. The
            // results are ignored because refusing and accepting are both valid; what counts is
            // that the call returns without a stray access.
            CaaPicAFF a;
            CaaPicWMF w;
            CaaPicDIB d;
            LoadBytes(a, bytes);
            LoadBytes(w, bytes);
            LoadBytes(d, bytes);
        }
    }
}

} // namespace caa_pic_test
