// Icons on the cursors' handles: pictures decoded by the toolkit's image readers, drawn
// through the device context's alpha blend so that they honour its mapping and clipping.
#include "platform/gdi/Icons.h"

#include "platform/windows/CWnd.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageList.h"
#include "platform/qt/AlphaImage.h"
#include "platform/qt/ImageFormats.h"
#include "platform/qt/QtWindow.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>

#include <map>
#include <tuple>
#include <vector>

namespace {

using IconKey = std::tuple<const void*, UINT, int, int>;

std::map<IconKey, HICON>& LoadedIcons() {
    // The map is allocated once and never deleted, so it stays usable even while static
    // destructors run at exit.
    static auto* loaded = new std::map<IconKey, HICON>;
    return *loaded;
}

// Every picture of the resource: the sizes of an icon file, or the one picture of a PNG.
std::vector<QImage> DecodeIconPictures(const ResFileEntry* entry) {
    std::vector<QImage> pictures;
    if (!entry || !entry->data || entry->size == 0)
        return pictures;
    // The bytes are wrapped, not copied, so they must outlive the reader; the pictures handed back
    // are converted images that no longer refer to them.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(entry->data),
                                               static_cast<qsizetype>(entry->size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray named = ImageFormatOfSignature(entry->data, entry->size);
    QImageReader reader(&buffer, named);
    // With a recognised signature the reader goes straight to that format's handler; only
    // unrecognised bytes make it guess from the content.
    reader.setAutoDetectImageFormat(named.isEmpty());
    reader.setDecideFormatFromContent(named.isEmpty());
    // A handler that cannot count its pictures may report zero or less, so at least one read is
    // tried. A picture that decodes to nothing is left out while the rest are still read.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (!image.isNull())
            pictures.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    return pictures;
}

// The picture of exactly that size, else the smallest larger one, else the largest.
QImage PictureForSize(const std::vector<QImage>& pictures, int cx, int cy) {
    const QImage* best = nullptr;
    for (const QImage& p : pictures) {
        if (p.width() == cx && p.height() == cy)
            return p;
    }
    // With no exact match, the smallest area among those covering both sides wins: from pictures
    // of 16, 32 and 48 pixels a request for 24 takes 32, and one for 64 falls through to the 48.
    for (const QImage& p : pictures) {
        if (p.width() >= cx && p.height() >= cy &&
            (!best || p.width() * p.height() < best->width() * best->height()))
            best = &p;
    }
    if (!best) {
        for (const QImage& p : pictures) {
            if (!best || p.width() * p.height() > best->width() * best->height())
                best = &p;
        }
    }
    // Only an empty list gets here without a choice.
    if (!best)
        return {};
    if (best->width() == cx && best->height() == cy)
        return *best;
    return best->scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

HICON LoadIconResource(HINSTANCE module, UINT id, int cx, int cy, UINT flags) {
    winqt::EnsureApplication();
    const ResFileEntry* entry = FindFileResource(module, RT_ICON_ID, id);
    if (!entry)
        return nullptr;
    // The pictures are decoded before the map is searched, because a size of 0 without
    // LR_DEFAULTSIZE is settled by the first of them and the key needs the final size.
    std::vector<QImage> pictures = DecodeIconPictures(entry);
    if (pictures.empty())
        return nullptr;
    if (cx <= 0)
        cx = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : pictures.front().width();
    if (cy <= 0)
        cy = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : pictures.front().height();
    // Keyed by the entry found, so that a language module's icon and the program's own
    // stay apart.
    auto& loaded = LoadedIcons();
    const IconKey key{entry, id, cx, cy};
    auto it = loaded.find(key);
    if (it != loaded.end())
        return it->second;
    HICON icon = winqt::IconFromImage(PictureForSize(pictures, cx, cy));
    // A failed conversion is not stored, so the next call tries again.
    if (icon)
        loaded[key] = icon;
    return icon;
}

QImage IconImage(HICON icon) {
    // A handle without a pixmap gives a null image, which GetIconInfo and DrawIconEx treat as
    // failure.
    QPixmap pixmap = winqt::CursorPixmap(icon);
    return pixmap.isNull() ? QImage() : pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// White where the icon lets the background through, black where it covers it.
QImage MaskImage(const QImage& image) {
    // Alpha is cut at half: 127 gives white and 128 gives black, with nothing in between.
    QImage mask(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            dst[x] = qAlpha(src[x]) < 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return mask;
}

BOOL BlitImage(HDC dc, int x, int y, const QImage& image, DWORD rop) {
    // The conversion to a bitmap drops the alpha, so the raster operation works on plain colours.
    HBITMAP bitmap = CreateBitmapFromImage(image);
    if (!bitmap)
        return FALSE;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BOOL ok = BitBlt(dc, x, y, image.width(), image.height(), memory, 0, 0, rop);
    // The bitmap is taken out of the memory context before either is deleted, since GDI does not
    // delete a bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ok;
}

} // namespace

HANDLE LoadImageW(HINSTANCE module, const char16_t* name, UINT type, int cx, int cy, UINT flags) {
    // Only integer identifiers are handled; a string name fails for every type.
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    switch (type) {
    case IMAGE_ICON:
        return LoadIconResource(module, RESOURCE_ID(name), cx, cy, flags);
    case IMAGE_CURSOR:
        return LoadCursor(module, name);
    case IMAGE_BITMAP:
        return LoadBitmapW(module, name);
    default:
        return nullptr;
    }
}

// Zero sizes with LR_DEFAULTSIZE make LoadIconResource use the system metrics. LR_SHARED is not
// tested there, as loaded icons are kept in any case.
HICON LoadIconW(HINSTANCE module, const char16_t* name) {
    return static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Nothing is released, because LoadedIcons may hand the same handle to other callers; the result
// only tells whether the handle was null.
BOOL DestroyIcon(HICON icon) {
    return icon ? TRUE : FALSE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    if (!icon || !info)
        return FALSE;
    const QImage image = IconImage(icon);
    if (image.isNull())
        return FALSE;
    POINT hotSpot{};
    SIZE size{};
    GetCursorHotSpot(icon, &hotSpot, &size);
    const QImage mask = MaskImage(image);
    // Rows are padded to 16 bits, as CreateBitmap expects: 16 pixels take 2 bytes, 17 take 4.
    const int rowBytes = (image.width() + 15) / 16 * 2;
    std::vector<unsigned char> bits(static_cast<std::size_t>(rowBytes) * image.height(), 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
            if (row[x] == 0xFFFFFFFFu)
                bits[static_cast<std::size_t>(y) * rowBytes + x / 8] |=
                    static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    info->fIcon = winqt::IsIconHandle(icon) ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(hotSpot.x);
    info->yHotspot = static_cast<DWORD>(hotSpot.y);
    info->hbmColor = CreateBitmapFromImage(image);
    info->hbmMask = CreateBitmap(image.width(), image.height(), 1, 1, bits.data());
    // The caller gets both bitmaps or neither: if one could not be made the other is deleted, and
    // both fields are cleared so that no dead handle is left in them.
    if (!info->hbmColor || !info->hbmMask) {
        if (info->hbmColor)
            DeleteObject(info->hbmColor);
        if (info->hbmMask)
            DeleteObject(info->hbmMask);
        info->hbmColor = info->hbmMask = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
    if (!dc || !icon)
        return FALSE;
    QImage image = IconImage(icon);
    if (image.isNull())
        return FALSE;
    if (cx <= 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : image.width();
    if (cy <= 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : image.height();
    // Scaling comes before the choice of mode, so that DI_MASK derives its mask from the scaled
    // alpha and matches the size DI_IMAGE draws.
    if (cx != image.width() || cy != image.height())
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // DI_NORMAL is both bits together, so it matches only when image and mask are both asked for;
    // with neither bit set nothing is drawn and the call fails.
    switch (flags & DI_NORMAL) {
    case DI_NORMAL:
        return DrawImageOnDC(dc, x, y, image);
    case DI_IMAGE:
        return BlitImage(dc, x, y, image, SRCCOPY);
    // Under SRCAND the white mask pixels leave the destination unchanged and the black ones turn
    // it black.
    case DI_MASK:
        return BlitImage(dc, x, y, MaskImage(image), SRCAND);
    default:
        return FALSE;
    }
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
