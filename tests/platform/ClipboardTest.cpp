// The clipboard: what the program gives reaches the desktop's clipboard in the types other
// programs read, and what other programs give comes back in the program's formats.
#include "platform/qt/WindowTestSupport.h"

#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/Clipboard.h"
#include "platform/metafile/MetaFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <string>

namespace {

// The caller owns the returned block until SetClipboardData accepts it; after that it belongs to
// the clipboard and must not be freed here.
HGLOBAL Block(const void* bytes, std::size_t n) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(block), bytes, n);
    GlobalUnlock(block);
    return block;
}

// Copies by the block's size and not up to a null, so UTF-16 text and PNG data, which contain zero
// bytes, come through whole. Terminators are therefore part of the result.
std::string Bytes(HANDLE block) {
    const std::size_t n = GlobalSize(block);
    std::string out(static_cast<const char*>(GlobalLock(block)), n);
    GlobalUnlock(block);
    return out;
}

QByteArray PngOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

TEST(Clipboard, TextGoesOutAsUnicodeAndComesBackIn8BitToo) {
    EnsureTestApplication();
    // A tab-separated table, as "Copy data" gives it, with a character outside ASCII.
    const std::u16string table = u"Time (s)\tTemperature (\u00B0C)\r\n0\t21.5\r\n";
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
    // and the C would be read as one.
    std::string ansi = "Time (s)\tTemperature (\xB0"
                       "C)\r\n0\t21.5\r\n";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // one opener at a time
    ASSERT_TRUE(EmptyClipboard());
    // The size is in bytes: two for each UTF-16 unit, with the terminator counted.
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, Block(table.c_str(), (table.size() + 1) * 2)), nullptr);
    EXPECT_NE(SetClipboardData(CF_TEXT, Block(ansi.c_str(), ansi.size() + 1)), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), table);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    // These handles stay the clipboard's, so they are read before CloseClipboard and never freed.
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(wide && narrow);
    EXPECT_EQ(Bytes(wide), std::string(reinterpret_cast<const char*>(table.c_str()), (table.size() + 1) * 2));
    EXPECT_EQ(Bytes(narrow), ansi + '\0');
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), nullptr);
    CloseClipboard();

    // Only 8-bit text given: other programs still read the right characters.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const char caf[] = "caf\xE9";
    // sizeof counts the terminator, so five bytes go in. Byte 0xE9 must reach Qt as U+00E9, which
    // is C3 A9 in the UTF-8 text expected below.
    SetClipboardData(CF_TEXT, Block(caf, sizeof caf));
    CloseClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("caf\xC3\xA9"));

    // A closed clipboard takes nothing, and the data stays the caller's.
    HGLOBAL mine = Block("x", 2);
    // Refused because the clipboard is not open. The block was not handed over, so it is still
    // readable and has to be freed here.
    EXPECT_EQ(SetClipboardData(CF_TEXT, mine), nullptr);
    EXPECT_EQ(Bytes(mine), std::string("x\0", 2));
    GlobalFree(mine);
}

TEST(Clipboard, PicturesAsPngAndEnhancedMetafiles) {
    EnsureTestApplication();
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    const QByteArray png = PngOf(image);

    CMetaFileDC recorder;
    ASSERT_TRUE(recorder.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
    // One drawn shape gives the metafile a record of its own to carry through the round trip.
    recorder.Rectangle(10, 10, 60, 40);
    HENHMETAFILE emf = recorder.CloseEnhanced();
    ASSERT_NE(emf, nullptr);
    // With no buffer the call returns the size needed; the second call then fills the string. The
    // bytes are copied now because the handle passes to the clipboard below.
    const UINT emfSize = GetEnhMetaFileBits(emf, 0, nullptr);
    std::string emfBytes(emfSize, '\0');
    GetEnhMetaFileBits(emf, emfSize, reinterpret_cast<BYTE*>(emfBytes.data()));

    // PNG has no predefined format number, so it is registered by name; the same number is used
    // again to read the picture back.
    const UINT pngFormat = RegisterClipboardFormatW(u"PNG");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(pngFormat, Block(png.constData(), static_cast<std::size_t>(png.size()))),
              nullptr);
    EXPECT_NE(SetClipboardData(CF_ENHMETAFILE, emf), nullptr); // the clipboard owns it now
    CloseClipboard();

    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->data("image/png"), png);
    EXPECT_EQ(mime->data("image/x-emf").toStdString(), emfBytes);

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE back = GetClipboardData(CF_ENHMETAFILE);
    ASSERT_NE(back, nullptr);
    // Sized from the original metafile, so the ASSERT on the returned count also shows that the
    // length is unchanged.
    std::string again(emfSize, '\0');
    ASSERT_EQ(
        GetEnhMetaFileBits(static_cast<HENHMETAFILE>(back), emfSize, reinterpret_cast<BYTE*>(again.data())),
        emfSize);
    EXPECT_EQ(again, emfBytes);
    CloseClipboard();

    // A picture another program gave as an image comes in as PNG.
    auto* other = new QMimeData;
    other->setImageData(image);
    // Qt's clipboard takes ownership of `other` and replaces what was there before.
    QApplication::clipboard()->setMimeData(other);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    HANDLE picture = GetClipboardData(pngFormat);
    ASSERT_NE(picture, nullptr);
    const std::string bytes = Bytes(picture);
    // The picture is encoded anew, so its bytes need not equal `png`. The decoded size and a pixel
    // are compared instead, and the colour must match exactly because PNG is lossless.
    QImage read = QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG");
    EXPECT_EQ(read.size(), image.size());
    EXPECT_EQ(read.pixelColor(1, 1), QColor(10, 200, 30));
    CloseClipboard();
}
