#include "platform/gdi/ImageCodec.h"
#include "platform/qt/ImageFormats.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

namespace {

// Images are limited like bitmaps from outside: beyond this the reader is not asked.
constexpr qint64 kMaxImagePixels = qint64(64) << 20;

QByteArray Wrap(const void* data, std::size_t size) {
    return QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The density of a JFIF header, which GDI-era readers report exactly (Qt rounds it
// through dots per metre).
bool JfifDensity(const unsigned char* p, std::size_t size, double& x, double& y) {
    if (size < 20 || p[0] != 0xFF || p[1] != 0xD8 || p[2] != 0xFF || p[3] != 0xE0)
        return false;
    if (std::memcmp(p + 6, "JFIF\0", 5) != 0)
        return false;
    const int units = p[13];
    const int dx = (p[14] << 8) | p[15];
    const int dy = (p[16] << 8) | p[17];
    if (units == 1) {
        x = dx;
        y = dy;
        return true;
    }
    if (units == 2) {
        x = dx * 2.54;
        y = dy * 2.54;
        return true;
    }
    x = y = 0;
    return true; // aspect ratio only: no resolution
}

bool ReadImage(const void* data, std::size_t size, QImage& image, std::string& format) {
    if (!data || size == 0)
        return false;
    QByteArray bytes = Wrap(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray named = ImageFormatOfSignature(data, size);
    QImageReader reader(&buffer, named);
    // A guessing reader still asks every plugin first, whatever format it was told.
    reader.setAutoDetectImageFormat(named.isEmpty());
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxImagePixels)
        return false;
    format = reader.format().toLower().toStdString();
    return reader.read(&image) && !image.isNull();
}

} // namespace

// A reader told the format, and not to guess, goes straight to its handler, where one left to
// guess asks every image plugin first (and so loads them all, with the libraries they need, to
// read a PNG the toolkit decodes itself).
QByteArray ImageFormatOfSignature(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p)
        return {};
    if (size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return "png";
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return "jpeg";
    if (size >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return "gif";
    if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        return "bmp";
    // An icon or cursor directory: reserved zero, then type 1 or 2, then a count of pictures.
    if (size >= 6 && p[0] == 0 && p[1] == 0 && (p[2] == 1 || p[2] == 2) && p[3] == 0 && (p[4] | p[5]) != 0)
        return p[2] == 1 ? "ico" : "cur";
    return {};
}

QImage ReadImageAs(const void* data, std::size_t size, const char* format) {
    if (!data || size == 0)
        return {};
    QByteArray bytes = Wrap(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

bool ImageCodecProbe(const void* data, std::size_t size, ImageCodecInfo& info) {
    info = ImageCodecInfo{};
    QImage image;
    if (!ReadImage(data, size, image, info.format))
        return false;
    info.width = image.width();
    info.height = image.height();
    const auto* p = static_cast<const unsigned char*>(data);
    if (!JfifDensity(p, size, info.dpiX, info.dpiY)) {
        // A reader that found no resolution leaves the default one in place.
        const QImage blank(1, 1, QImage::Format_RGB32);
        if (image.dotsPerMeterX() != blank.dotsPerMeterX() ||
            image.dotsPerMeterY() != blank.dotsPerMeterY()) {
            info.dpiX = image.dotsPerMeterX() * 0.0254;
            info.dpiY = image.dotsPerMeterY() * 0.0254;
        }
    }
    return true;
}

bool ImageCodecDecode(const void* data, std::size_t size, DibPixels& out) {
    QImage image;
    std::string format;
    if (!ReadImage(data, size, image, format))
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Transparent pixels stand on white, as the imaging library draws them onto a page.
        for (int x = 0; x < out.width; ++x) {
            const QRgb c = row[x];
            const int a = qAlpha(c);
            const int r = (qRed(c) * a + 255 * (255 - a)) / 255;
            const int g = (qGreen(c) * a + 255 * (255 - a)) / 255;
            const int b = (qBlue(c) * a + 255 * (255 - a)) / 255;
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

namespace {
bool Encode(const DibPixels& image, const char* format, int quality, std::vector<unsigned char>& out) {
    out.clear();
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
        return false;
    QImage q(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(q.scanLine(y), image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                    static_cast<std::size_t>(image.width) * 4);
    q.setDotsPerMeterX(3780);
    q.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(q))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return !out.empty();
}
} // namespace

bool ImageCodecEncodeJpeg(const DibPixels& image, int quality, std::vector<unsigned char>& out) {
    return Encode(image, "jpeg", quality, out);
}

bool ImageCodecEncodePng(const DibPixels& image, std::vector<unsigned char>& out) {
    return Encode(image, "png", -1, out);
}

std::string ImageCodecExtension(const std::string& format) {
    if (format == "jpeg")
        return "jpg";
    if (format == "tiff")
        return "tif";
    return format;
}
