// Icons of the resource script: the picture of the asked size chosen from an icon file,
// drawn with its transparency, and taken apart into colour and mask bitmaps.
#include "platform/gdi/CDC.h"
#include "platform/windows/CWnd.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Icons.h"
#include "platform/qt/QtDrawing.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <vector>

namespace icons_test {

namespace {

// The ids only have to be distinct numbers; 999, asked for in the failure test, is deliberately
// none of them.
constexpr UINT kIcon = 301;    // 16 and 32 pixels
constexpr UINT kPngIcon = 302; // one PNG picture of 20 pixels
constexpr UINT kBroken = 303;  // not a picture
constexpr QRgb kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

void Put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
// The low half goes first, so together with Put16 the bytes come out little-endian: 0x12345678 is
// appended as 78 56 34 12.
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A square picture of one colour whose left half is clear.
std::vector<unsigned char> HalfClearImage(int size, QRgb colour) {
    std::vector<unsigned char> d;
    Put32(d, 40);
    Put32(d, static_cast<std::uint32_t>(size));
    // An icon's bitmap header counts the colour rows and the mask rows together, so a 16-pixel
    // picture states a height of 32.
    Put32(d, static_cast<std::uint32_t>(size * 2));
    Put16(d, 1);
    Put16(d, 32);
    // The six remaining header fields stay zero. With the 16 bytes written above they make up the
    // 40 bytes the header announces.
    for (int i = 0; i < 6; ++i)
        Put32(d, 0);
    // Rows of such a bitmap run from the bottom up, but all rows here are alike, so the order does
    // not matter.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool clear = x < size / 2;
            d.push_back(static_cast<unsigned char>(qBlue(colour)));
            d.push_back(static_cast<unsigned char>(qGreen(colour)));
            d.push_back(static_cast<unsigned char>(qRed(colour)));
            d.push_back(clear ? 0 : 255);
        }
    // The mask holds one bit a pixel, in rows padded to 32 bits: both size 16 and size 32 give 4
    // bytes.
    const int maskRow = (size + 31) / 32 * 4;
    for (int y = 0; y < size; ++y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(maskRow), 0);
        // The highest bit of a byte is the leftmost pixel, and a set bit marks a clear one. For
        // size 16, x from 0 to 7 turns row[0] into 0xFF and the other three bytes stay 0.
        for (int x = 0; x < size / 2; ++x)
            row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        d.insert(d.end(), row.begin(), row.end());
    }
    return d;
}

// Lays out a 6-byte header, one 16-byte entry for each picture, then the images. An entry keeps
// width and height in one byte each, so sizes must stay below 256.
std::vector<unsigned char> IconFile(const std::vector<std::pair<int, QRgb>>& pictures) {
    std::vector<std::vector<unsigned char>> images;
    for (auto [size, colour] : pictures)
        images.push_back(HalfClearImage(size, colour));
    std::vector<unsigned char> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(images.size()));
    // The first image follows the directory, with two pictures at 6 + 16 * 2 = 38. The offsets
    // hold only while the images are appended in the order of their entries.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.push_back(static_cast<unsigned char>(pictures[i].first));
        file.push_back(static_cast<unsigned char>(pictures[i].first));
        file.push_back(0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        file.insert(file.end(), image.begin(), image.end());
    return file;
}

std::vector<unsigned char> PngFile() {
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(kBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes straight into `bytes`, which ends up as bare PNG data without an icon
    // directory around it.
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Serves the icons from a resource module of its own. The entries point into the members `ico`,
// `png` and `junk`, so these must not be resized or replaced once SetUp has run.
class Icons : public testing::Test {
protected:
    void SetUp() override {
        files[0] = ResFileEntry{RT_ICON_ID, kIcon, ico.data(), ico.size()};
        files[1] = ResFileEntry{RT_ICON_ID, kPngIcon, png.data(), png.size()};
        files[2] = ResFileEntry{RT_ICON_ID, kBroken, junk, sizeof junk};
        module.name = "icon tests";
        module.files = files;
        module.fileCount = 3;
    }
    // The module's address stands in for the instance handle. `size` is both width and height, and
    // 0 asks for the picture's own size.
    HICON Load(UINT id, int size) {
        return static_cast<HICON>(LoadImageW(&module, MAKEINTRESOURCE(id), IMAGE_ICON, size, size, 0));
    }
    // The colour of a canvas pixel after drawing the icon on blue.
    static QImage Drawn(HICON icon, int x, int y, int cx, int cy, UINT flags) {
        // At 64 pixels the canvas leaves room beside the largest icon drawn, 48 pixels, so the
        // pixel just past its edge can be read.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(kBlue);
        CDC dc;
        dc.Attach(CreateImageDC(&image));
        // A width and height of 0 draw the icon at the size it was loaded with, as long as
        // DI_DEFAULTSIZE is not among the flags.
        EXPECT_TRUE(DrawIconEx(dc.GetSafeHdc(), x, y, icon, cx, cy, 0, nullptr, flags));
        dc.DeleteDC();
        return image;
    }

    std::vector<unsigned char> ico = IconFile({{16, kRed}, {32, kGreen}});
    std::vector<unsigned char> png = PngFile();
    unsigned char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ResFileEntry files[3];
    ResourceModule module;
};

// The size loaded and the colour of its opaque half tell which picture was chosen.
TEST_F(Icons, LoadChoosesTheExactSizeElseTheNearestLargerScaled) {
    // The file has only 16 and 32. So 24 is the 32 picture scaled down, 12 the 16 picture scaled
    // down, and 48, larger than both, the 32 picture scaled up.
    struct Case {
        int asked;
        int width;
        QRgb colour;
    } cases[] = {{16, 16, kRed}, {32, 32, kGreen}, {24, 24, kGreen}, {12, 12, kRed}, {48, 48, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        HICON icon = Load(kIcon, c.asked);
        ASSERT_NE(icon, nullptr);
        QImage image = Drawn(icon, 0, 0, 0, 0, DI_NORMAL);
        EXPECT_EQ(image.pixel(c.width - 1, c.width - 1), c.colour) << "right half opaque";
        EXPECT_EQ(image.pixel(0, 0), kBlue) << "left half clear";
        EXPECT_EQ(image.pixel(c.width, c.width - 1), kBlue) << "nothing beyond its size";
    }
    // Load passes no flags, so the sharing does not hang on LR_SHARED. A handle belongs to id and
    // size together, and no test here destroys one.
    EXPECT_EQ(Load(kIcon, 24), Load(kIcon, 24)) << "loaded icons are shared";
    EXPECT_NE(Load(kIcon, 24), Load(kIcon, 16));
}

TEST_F(Icons, LoadFailsWithoutAPicture) {
    EXPECT_EQ(Load(999, 32), nullptr) << "no such resource";
    EXPECT_EQ(Load(kBroken, 32), nullptr) << "bytes that are no picture";
    EXPECT_EQ(LoadImageW(&module, u"name", IMAGE_ICON, 32, 32, 0), nullptr) << "only numeric ids";
    HICON png = Load(kPngIcon, 0);
    ASSERT_NE(png, nullptr) << "a PNG picture is an icon of its own size";
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(png, &info));
    BITMAP bm{};
    ASSERT_NE(GetObjectW(info.hbmColor, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 20);
    // GetIconInfo makes both bitmaps for its caller, who has to delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(Icons, DrawScalesToTheAskedSizeAndHonoursTheFlags) {
    HICON icon = Load(kIcon, 16);
    ASSERT_NE(icon, nullptr);
    // Stretched to 32 at (4, 4): the clear half lets the blue through.
    QImage stretched = Drawn(icon, 4, 4, 32, 32, DI_NORMAL);
    // The icon covers 4 to 35 both ways and its clear half ends at 4 + 16 = 20. So column 35 is
    // the last red one, 6 is clear and 36 lies outside.
    EXPECT_EQ(stretched.pixel(35, 35), kRed);
    EXPECT_EQ(stretched.pixel(6, 20), kBlue);
    EXPECT_EQ(stretched.pixel(36, 20), kBlue);
    // The colours alone cover the clear half too; the mask keeps the background only
    // where the icon is clear and blackens the rest.
    QImage colours = Drawn(icon, 0, 0, 0, 0, DI_IMAGE);
    // In the 16-pixel icon column 1 belongs to the clear half and column 15 to the opaque one.
    EXPECT_NE(colours.pixel(1, 1), kBlue);
    EXPECT_EQ(colours.pixel(15, 1), kRed);
    QImage mask = Drawn(icon, 0, 0, 0, 0, DI_MASK);
    EXPECT_EQ(mask.pixel(1, 1), kBlue);
    EXPECT_EQ(mask.pixel(15, 1), 0xFF000000u);
    EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST_F(Icons, InfoGivesColourAndMaskBitmapsOfTheIconSize) {
    HICON icon = Load(kIcon, 32);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    // An icon's hotspot is its centre: 32 / 2 = 16.
    EXPECT_EQ(info.xHotspot, 16u);
    BITMAP colour{}, mask{};
    ASSERT_NE(GetObjectW(info.hbmColor, sizeof colour, &colour), 0);
    ASSERT_NE(GetObjectW(info.hbmMask, sizeof mask, &mask), 0);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, 32);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    // Set bits where the icon is clear: the left half.
    std::vector<unsigned char> bits(static_cast<std::size_t>(mask.bmWidthBytes) * 32);
    ASSERT_GT(GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data()), 0);
    // The first mask row is 32 bits in 4 bytes: pixels 0 to 15 fill bytes 0 and 1, pixels 16 to 31
    // bytes 2 and 3.
    EXPECT_EQ(bits[0], 0xFF);
    EXPECT_EQ(bits[1], 0xFF);
    EXPECT_EQ(bits[2], 0x00);
    EXPECT_EQ(bits[3], 0x00);
    EXPECT_TRUE(DeleteObject(info.hbmColor));
    EXPECT_TRUE(DeleteObject(info.hbmMask));

    // The system's pointer shapes have no pictures of their own.
    EXPECT_FALSE(GetIconInfo(LoadCursor(nullptr, IDC_ARROW), &info));
    EXPECT_FALSE(GetIconInfo(nullptr, &info));
}

} // namespace

} // namespace icons_test
