#include "platform/gdi/ImageCodec.h"
#include "platform/qt/ImageFormats.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace image_codec_test {

namespace {

using Bytes = std::vector<unsigned char>;

DibPixels Checker(int width, int height) {
    DibPixels p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back((x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
    return p;
}

// The bytes of a file the toolkit writes in the given format.
Bytes Written(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return Bytes(bytes.begin(), bytes.end());
}

// The smallest GIF: one pixel of a two-colour table (no writer makes GIF files).
const Bytes kOnePixelGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                            0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                            0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                            0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

} // namespace

// The format is named as the guessing reader named it, whether the file's signature picks
// the reader (PNG, JPEG, GIF, BMP, ICO) or the reader is found by asking them all (PPM), and the
// image decodes at its size either way.
TEST(ImageCodecTest, NamesTheFormatAndSizeOfEachKindOfFile) {
    Bytes png, jpeg;
    ASSERT_TRUE(ImageCodecEncodePng(Checker(5, 3), png));
    ASSERT_TRUE(ImageCodecEncodeJpeg(Checker(6, 4), 90, jpeg));
    struct Case {
        const char* name;
        Bytes bytes;
        int width, height;
    } cases[] = {
        {"png", png, 5, 3},
        {"jpeg", jpeg, 6, 4},
        {"gif", kOnePixelGif, 1, 1},
        {"bmp", Written(7, 2, "BMP"), 7, 2},
        {"ico", Written(16, 16, "ICO"), 16, 16},
        {"ppm", Written(3, 8, "PPM"), 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageCodecInfo info;
        ASSERT_TRUE(ImageCodecProbe(c.bytes.data(), c.bytes.size(), info));
        EXPECT_EQ(info.format, c.name);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        DibPixels pixels;
        ASSERT_TRUE(ImageCodecDecode(c.bytes.data(), c.bytes.size(), pixels));
        EXPECT_EQ(pixels.width, c.width);
        EXPECT_EQ(pixels.height, c.height);
    }
}

// Bytes that only begin like a known file are refused, not handed on as a picture.
TEST(ImageCodecTest, RefusesBytesThatOnlyBeginLikeAnImage) {
    Bytes png;
    ASSERT_TRUE(ImageCodecEncodePng(Checker(4, 4), png));
    const Bytes cases[] = {
        Bytes(png.begin(), png.begin() + 12),
        {'B', 'M', 0x10, 0x00, 0x00, 0x00, 'x', 'y'},
        Bytes(kOnePixelGif.begin(), kOnePixelGif.begin() + 10),
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
    };
    for (const Bytes& bytes : cases) {
        ImageCodecInfo info;
        EXPECT_FALSE(ImageCodecProbe(bytes.data(), bytes.size(), info)) << bytes.size() << " bytes";
        DibPixels pixels;
        EXPECT_FALSE(ImageCodecDecode(bytes.data(), bytes.size(), pixels)) << bytes.size() << " bytes";
    }
}

// A picture read as a named format goes to that format's reader alone, which does not guess:
// other bytes are refused rather than handed to whichever reader takes them (asking them all
// loads every image plugin, for good).
TEST(ImageCodecTest, ReadingAsANamedFormatAsksThatReaderAlone) {
    const Bytes icon = Written(16, 16, "ICO");
    const QImage read = ReadImageAs(icon.data(), icon.size(), "ico");
    EXPECT_EQ(read.size(), QSize(16, 16));
    EXPECT_EQ(read.pixel(3, 3) & 0xFFFFFFu, 0xFFFFFFu);
    Bytes png;
    ASSERT_TRUE(ImageCodecEncodePng(Checker(4, 4), png));
    EXPECT_TRUE(ReadImageAs(png.data(), png.size(), "ico").isNull());
    EXPECT_TRUE(ReadImageAs(kOnePixelGif.data(), kOnePixelGif.size(), "ico").isNull());
    EXPECT_TRUE(ReadImageAs(nullptr, 0, "ico").isNull());
}

} // namespace image_codec_test
