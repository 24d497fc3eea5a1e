// Pictures and embedded objects inside rich text: what the screen shows for them. Only
// pictures are ever decoded; an embedded object shows the picture its group carries and
// nothing in it is run.
#include "platform/qt/RichText.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <atomic>
#include <mutex>

namespace richtext {
namespace {

// Guards g_metafileRenderer, which may be replaced while another thread renders.
std::mutex g_rendererLock;
MetafileRenderer g_metafileRenderer;

// Little-endian read that gives 0 when fewer than four bytes remain, so DecodeDib can read fields
// of a truncated header without its own checks. The top byte is widened before the shift because a
// value of 128 or more would not fit a signed int.
std::uint32_t ReadLE32(const QByteArray& b, qsizetype at) {
    if (at + 4 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t ReadLE16(const QByteArray& b, qsizetype at) {
    if (at + 2 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutLE32(QByteArray& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A packed DIB with the file header in front, so the image reader takes it.
QImage DecodeDib(const QByteArray& dib) {
    const std::uint32_t headerSize = ReadLE32(dib, 0);
    if (headerSize < 12 || headerSize > static_cast<std::uint32_t>(dib.size()))
        return {};
    std::uint32_t bitCount = 0;
    std::uint32_t colours = 0;
    std::uint32_t masks = 0;
    // The 12-byte header has 3-byte palette entries and no field for their number, so the bit
    // depth alone gives the size. The longer headers use 4-byte entries and may state a count; at
    // 8 bits or less, a count of 0 or one too large means the full palette.
    if (headerSize == 12) {
        bitCount = ReadLE16(dib, 10);
        colours = bitCount <= 8 ? (1u << bitCount) * 3 : 0;
    } else {
        bitCount = ReadLE16(dib, 14);
        const std::uint32_t compression = ReadLE32(dib, 16);
        std::uint32_t used = ReadLE32(dib, 32);
        if (bitCount <= 8 && (used == 0 || used > (1u << bitCount)))
            used = 1u << bitCount;
        colours = used * 4;
        // Only the 40-byte header has its bit masks after it, three or four of 4 bytes each;
        // longer headers hold them inside.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            masks = compression == 3 ? 12 : 16;
    }
    // Where the pixels start in the finished file. With a 40-byte header, 8 bits and a count of 0,
    // the palette is 256 * 4 = 1024 bytes, so the offset is 14 + 40 + 1024 = 1078.
    const std::uint64_t offset = 14ull + headerSize + colours + masks;
    // The offset counts the 14-byte file header that dib lacks, hence the 14 added to its size.
    if (offset > static_cast<std::uint64_t>(dib.size()) + 14)
        return {};
    QByteArray file("BM");
    PutLE32(file, static_cast<std::uint32_t>(14 + dib.size()));
    PutLE32(file, 0);
    PutLE32(file, static_cast<std::uint32_t>(offset));
    file.append(dib);
    QImage image;
    image.loadFromData(file, "BMP");
    return image;
}

// Grey box with a cross, shown when nothing could be decoded. An empty size becomes 32 x 32, and
// each side is capped at 4096 so that a huge stated size does not force a huge image.
QImage Placeholder(QSize pixels) {
    QSize size = pixels.isEmpty() ? QSize(32, 32) : pixels.boundedTo(QSize(4096, 4096));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return image;
}

} // namespace

void SetMetafileRenderer(MetafileRenderer renderer) {
    std::lock_guard<std::mutex> lock(g_rendererLock);
    g_metafileRenderer = std::move(renderer);
}

// Size on screen, by precedence: the goal size in twips, then the picture's own size, then 32 x
// 32. A metafile's own size counts hundredths of a millimetre, 2540 to the inch, so 5080 wide
// gives 192 pixels at 96 per inch. Computed sizes are at least 1 pixel.
QSize ItemPixels(const Item& item) {
    if (!item.goalTwips.isEmpty())
        return QSize(std::max(1, qRound(TwipsToPixels(item.goalTwips.width()))),
                     std::max(1, qRound(TwipsToPixels(item.goalTwips.height()))));
    if (!item.source.isEmpty()) {
        if (item.type == PictureType::Emf || item.type == PictureType::Wmf)
            return QSize(std::max(1, qRound(item.source.width() * 96.0 / 2540.0)),
                         std::max(1, qRound(item.source.height() * 96.0 / 2540.0)));
        return item.source;
    }
    return QSize(32, 32);
}

QImage RenderItem(const Item& item, QSize pixels) {
    QImage image;
    switch (item.type) {
    case PictureType::Png:
    case PictureType::Jpeg: {
        QBuffer buffer;
        buffer.setData(item.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, item.type == PictureType::Png ? "PNG" : "JPEG");
        // A picture claiming a huge size is refused rather than allocated.
        QSize size = reader.size();
        // The product is taken in 64 bits, so large sides cannot overflow it. 8192 x 8192 is
        // exactly the limit and still passes; a size the reader cannot tell leaves the image null.
        if (size.isValid() && static_cast<qint64>(size.width()) * size.height() <= 64ll * 1024 * 1024)
            image = reader.read();
        break;
    }
    case PictureType::Dib:
        image = DecodeDib(item.data);
        break;
    case PictureType::Emf:
    case PictureType::Wmf: {
        MetafileRenderer renderer;
        {
            // The renderer is copied under the lock and called after its release, so a slow one
            // blocks nobody and may itself call SetMetafileRenderer.
            std::lock_guard<std::mutex> lock(g_rendererLock);
            renderer = g_metafileRenderer;
        }
        if (renderer)
            image = renderer(item.type, item.data, pixels);
        break;
    }
    default:
        break;
    }
    // Each failure above ends here as a null image. A decoded bitmap keeps its own size; pixels
    // matters only to the metafile renderer and the placeholder.
    return image.isNull() ? Placeholder(pixels) : image;
}

// Renders the item once, registers the image with the document under a name unique in this
// process, and stores the item's fields as properties, from which ItemFromFormat rebuilds it.
// Without a document the format is complete but has no image behind its name.
QTextImageFormat MakeItemFormat(QTextDocument* document, const Item& item) {
    static std::atomic<qulonglong> counter{0};
    QTextImageFormat f;
    const QSize pixels = ItemPixels(item);
    const QString name = QStringLiteral("upex-item:%1").arg(++counter);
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

// A missing property reads as 0, which tells ordinary images from items; a kind of 0 would
// therefore not be recognised.
bool IsItemFormat(const QTextFormat& format) {
    return format.isImageFormat() && format.intProperty(kItemKind) != 0;
}

bool ItemFromFormat(const QTextFormat& format, Item& item) {
    if (!IsItemFormat(format))
        return false;
    item.kind = static_cast<ItemKind>(format.intProperty(kItemKind));
    item.type = static_cast<PictureType>(format.intProperty(kPictureType));
    item.data = format.property(kPictureData).toByteArray();
    item.source = format.property(kPictureSource).toSize();
    item.goalTwips = format.property(kGoalTwips).toSize();
    // A missing map mode must be tested for, since intProperty would give 0 instead of the default
    // 8.
    item.mapMode = format.hasProperty(kMapMode) ? format.intProperty(kMapMode) : 8;
    item.raw = format.property(kItemRaw).toByteArray();
    item.objectClass = format.stringProperty(kObjectClass);
    return true;
}

} // namespace richtext
