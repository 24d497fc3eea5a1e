// Pictures and embedded objects inside rich text: what the screen shows for them. Only
// pictures are ever decoded (bitmaps by the bitmap reader, metafiles by their players); an
// embedded object shows the picture its group carries and nothing in it is run.
#include "platform/qt/RichText.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/qt/QtDrawing.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace richtext {
namespace {

// Unpacks a packed bitmap into an image of its own size. Bytes that cannot be decoded give a null
// image, which RenderItem turns into the placeholder.
QImage DecodeDibImage(const QByteArray& dib) {
    DibPixels pixels;
    if (!DecodePackedDib(dib.constData(), static_cast<std::size_t>(dib.size()), pixels))
        return {};
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    // Rows are copied in the order they were decoded, width pixels each. The row offset is
    // computed in size_t so that a large bitmap does not overflow int.
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.pixels.data() + static_cast<std::size_t>(y) * pixels.width, pixels.width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

// Plays the metafile into a white picture of the size it is shown at.
QImage RenderMetafile(const Item& item, QSize pixels) {
    // Each side is limited on its own, so 8192 x 2048 becomes 4096 x 2048. At four bytes a pixel
    // the image stays within 64 MiB whatever size the stream asks for.
    const QSize size = (pixels.isEmpty() ? QSize(32, 32) : pixels).boundedTo(QSize(4096, 4096));
    const auto* bytes = reinterpret_cast<const BYTE*>(item.data.constData());
    const UINT count = static_cast<UINT>(item.data.size());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    HDC dc = CreateImageDC(&image);
    if (!dc)
        return {};
    // Stays false when the bytes are refused as a metafile or playing fails; the caller then gets
    // a null image instead of a blank white one.
    bool played = false;
    if (item.type == PictureType::Emf) {
        if (HENHMETAFILE emf = SetEnhMetaFileBits(count, bytes)) {
            const RECT rect{0, 0, size.width(), size.height()};
            played = PlayEnhMetaFile(dc, emf, &rect);
            DeleteEnhMetaFile(emf);
        }
    } else if (HMETAFILE wmf = SetMetaFileBitsEx(count, bytes)) {
        // The stream's mapping mode; the picture's own records set its window.
        SetMapMode(dc, item.mapMode > 0 ? item.mapMode : MM_ANISOTROPIC);
        // In GDI the viewport extents count only in the isotropic and anisotropic modes, so the
        // mode is chosen first. The window set by the picture is then stretched over the whole
        // image.
        SetViewportExtEx(dc, size.width(), size.height(), nullptr);
        played = PlayMetaFile(dc, wmf);
        DeleteMetaFile(wmf);
    }
    // The context draws into the local image, so it is released before the image is handed out.
    DeleteDC(dc);
    return played ? image : QImage();
}

// Draws a grey box with crossed diagonals for an item that cannot be shown. Size limits match
// those of RenderMetafile.
QImage Placeholder(QSize pixels) {
    QSize size = pixels.isEmpty() ? QSize(32, 32) : pixels.boundedTo(QSize(4096, 4096));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setPen(QColor(160, 160, 160));
    // A one-pixel pen draws the outline on the far edge as well, hence the -1: a 32-pixel side
    // runs from 0 to 31.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return image;
}

} // namespace

// Picks the display size in order of preference: the goal size, the picture's own size, then 32 x
// 32. A size with either side zero or negative counts as empty, so half a goal size is ignored.
// Converted sides are at least 1, because a side rounded down to 0 would make the result empty.
QSize ItemPixels(const Item& item) {
    if (!item.goalTwips.isEmpty())
        return QSize(std::max(1, qRound(TwipsToPixels(item.goalTwips.width()))),
                     std::max(1, qRound(TwipsToPixels(item.goalTwips.height()))));
    if (!item.source.isEmpty()) {
        // Metafile sizes are in hundredths of a millimetre, 2540 to the inch, shown at 96 pixels
        // to the inch: 5080 x 1270 becomes 192 x 48.
        if (item.type == PictureType::Emf || item.type == PictureType::Wmf)
            return QSize(std::max(1, qRound(item.source.width() * 96.0 / 2540.0)),
                         std::max(1, qRound(item.source.height() * 96.0 / 2540.0)));
        return item.source;
    }
    return QSize(32, 32);
}

// Always returns something to draw, since a null image from any branch becomes the placeholder.
// The pixels argument matters to metafiles and the placeholder only; bitmaps come back at their
// own size and are scaled by the width and height in the image format.
QImage RenderItem(const Item& item, QSize pixels) {
    QImage image;
    switch (item.type) {
    case PictureType::Png:
    case PictureType::Jpeg: {
        // Bytes that are not the picture they claim to be are not handed to the decoder.
        if (!item.data.startsWith(item.type == PictureType::Png ? QByteArray("\x89PNG\r\n\x1a\n")
                                                                : QByteArray("\xFF\xD8")))
            break;
        QBuffer buffer;
        buffer.setData(item.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, item.type == PictureType::Png ? "PNG" : "JPEG");
        // A picture claiming a huge size is refused rather than allocated.
        QSize size = reader.size();
        // The limit is 64 Mi pixels, for example 8192 x 8192. The product is taken in 64 bits so
        // that it cannot wrap around and pass the test.
        if (size.isValid() && static_cast<qint64>(size.width()) * size.height() <= 64ll * 1024 * 1024)
            image = reader.read();
        break;
    }
    case PictureType::Dib:
        image = DecodeDibImage(item.data);
        break;
    case PictureType::Emf:
    case PictureType::Wmf:
        image = RenderMetafile(item, pixels);
        break;
    default:
        break;
    }
    return image.isNull() ? Placeholder(pixels) : image;
}

// Builds the image format that stands for an item in the text. The rendered picture becomes a
// document resource found by name, while the item's fields travel as properties from which
// ItemFromFormat rebuilds it; a new field has to be added in both places.
QTextImageFormat MakeItemFormat(QTextDocument* document, const Item& item) {
    // Shared by all documents and atomic, so names stay unique within the process even when items
    // are made on several threads.
    static std::atomic<qulonglong> counter{0};
    QTextImageFormat f;
    const QSize pixels = ItemPixels(item);
    const QString name = QStringLiteral("upex-item:%1").arg(++counter);
    // Without a document the format is still complete, but no picture is registered under its
    // name.
    if (document)
        document->addResource(QTextDocument::ImageResource, QUrl(name), RenderItem(item, pixels));
    f.setName(name);
    f.setWidth(pixels.width());
    f.setHeight(pixels.height());
    f.setProperty(kItemKind, static_cast<int>(item.kind));
    f.setProperty(kPictureType, static_cast<int>(item.type));
    f.setProperty(kPictureData, item.data);
    f.setProperty(kPictureSource, item.source);
    f.setProperty(kGoalTwips, item.goalTwips);
    f.setProperty(kMapMode, item.mapMode);
    if (!item.raw.isEmpty())
        f.setProperty(kItemRaw, item.raw);
    if (!item.objectClass.isEmpty())
        f.setProperty(kObjectClass, item.objectClass);
    return f;
}

// An absent property reads as 0, so an ordinary image is not mistaken for an item; this needs real
// item kinds to have nonzero values.
bool IsItemFormat(const QTextFormat& format) {
    return format.isImageFormat() && format.intProperty(kItemKind) != 0;
}

// The reverse of MakeItemFormat. When the format is not an item, the caller's item is left
// untouched.
bool ItemFromFormat(const QTextFormat& format, Item& item) {
    if (!IsItemFormat(format))
        return false;
    item.kind = static_cast<ItemKind>(format.intProperty(kItemKind));
    item.type = static_cast<PictureType>(format.intProperty(kPictureType));
    item.data = format.property(kPictureData).toByteArray();
    item.source = format.property(kPictureSource).toSize();
    item.goalTwips = format.property(kGoalTwips).toSize();
    // The fallback is the same 8 that the RTF reader uses for a metafile given without a mapping
    // mode.
    item.mapMode = format.hasProperty(kMapMode) ? format.intProperty(kMapMode) : 8;
    item.raw = format.property(kItemRaw).toByteArray();
    item.objectClass = format.stringProperty(kObjectClass);
    return true;
}

} // namespace richtext
