#include "platform/gdi/ImageList.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/AlphaImage.h"
#include "platform/qt/GdiObjectData.h"

#include <QImage>

#include <cstdint>
#include <cstring>
#include <vector>

// --- Qt images on device contexts ------------------------------------------------------------

HBITMAP CreateBitmapFromImage(const QImage& image) {
    if (image.isNull())
        return nullptr;
    auto bm = std::make_shared<GdiBitmapData>();
    bm->image = image.convertToFormat(QImage::Format_RGB32);
    return static_cast<HBITMAP>(GdiRegister(bm));
}

QImage ImageOfBitmap(HBITMAP bitmap) {
    auto bm = GdiLookupBitmap(bitmap);
    if (!bm)
        return {};
    if (bm->dibSection && !bm->imageDirty)
        bm->DibToImage();
    return bm->image.copy();
}

BOOL DrawImageOnDC(HDC dc, int x, int y, const QImage& image) {
    if (!dc || image.isNull())
        return FALSE;
    // The blend reads a 32-bit source's fourth byte as premultiplied alpha, so the pixels
    // go in as they are, with their alpha byte kept.
    const QImage premul = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto bm = std::make_shared<GdiBitmapData>();
    bm->image = QImage(premul.width(), premul.height(), QImage::Format_RGB32);
    for (int row = 0; row < premul.height(); ++row)
        std::memcpy(bm->image.scanLine(row), premul.constScanLine(row),
                    static_cast<std::size_t>(premul.width()) * 4);
    HBITMAP handle = static_cast<HBITMAP>(GdiRegister(bm));
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, handle);
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    BOOL ok = AlphaBlend(dc, x, y, premul.width(), premul.height(), memory, 0, 0, premul.width(),
                         premul.height(), blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(handle);
    return ok;
}

// --- bitmap resources ------------------------------------------------------------------------

namespace {

QImage DecodeResourcePicture(const ResFileEntry* entry) {
    if (!entry || !entry->data || entry->size < 2)
        return {};
    const unsigned char* data = entry->data;
    if (entry->size > sizeof(BITMAPFILEHEADER) && data[0] == 'B' && data[1] == 'M') {
        // The decoder reads the header and the bits byte by byte, so the resource's own
        // bytes are decoded where they lie, whatever their alignment.
        const std::size_t size = entry->size - sizeof(BITMAPFILEHEADER);
        DibPixels pixels;
        if (!DecodePackedDib(data + sizeof(BITMAPFILEHEADER), size, pixels) || pixels.width <= 0 ||
            pixels.height <= 0 ||
            pixels.pixels.size() < static_cast<std::size_t>(pixels.width) * pixels.height)
            return {};
        // The decoded rows are already 32-bit pixels one after the other, as the image lays
        // them out: the image takes the decoder's buffer instead of a copy of it.
        auto* owned = new std::vector<std::uint32_t>(std::move(pixels.pixels));
        return QImage(
            reinterpret_cast<uchar*>(owned->data()), pixels.width, pixels.height,
            static_cast<qsizetype>(pixels.width) * 4, QImage::Format_RGB32,
            [](void* buffer) { delete static_cast<std::vector<std::uint32_t>*>(buffer); }, owned);
    }
    QImage image;
    if (!image.loadFromData(data, static_cast<int>(entry->size)))
        return {};
    // Pictures with transparency sit on the button face, as a bitmap resource would.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(0xFFC0C0C0u);
        QImage src = image.convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < src.height(); ++yy) {
            const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(yy));
            QRgb* d = reinterpret_cast<QRgb*>(flat.scanLine(yy));
            for (int xx = 0; xx < src.width(); ++xx)
                d[xx] = qAlpha(s[xx]) < 128 ? d[xx] : (s[xx] | 0xFF000000u);
        }
        return flat;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage LoadResourcePicture(HINSTANCE module, const char16_t* name) {
    if (!name || !IS_INTRESOURCE(name))
        return {};
    return DecodeResourcePicture(FindFileResource(module, RT_BITMAP_ID, RESOURCE_ID(name)));
}

} // namespace

HBITMAP LoadBitmapW(HINSTANCE module, const char16_t* name) {
    return CreateBitmapFromImage(LoadResourcePicture(module, name));
}

HBITMAP CreateMappedBitmap(HINSTANCE module, INT_PTR bitmapId, UINT, const COLORMAP* map, int mapCount) {
    QImage image = LoadResourcePicture(module, MAKEINTRESOURCE(static_cast<UINT>(bitmapId)));
    if (image.isNull())
        return nullptr;
    std::vector<COLORMAP> entries;
    if (map && mapCount > 0) {
        entries.assign(map, map + mapCount);
    } else {
        entries = {{RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
                   {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
                   {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
                   {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)}};
    }
    auto toRgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    for (int yy = 0; yy < image.height(); ++yy) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(yy));
        for (int xx = 0; xx < image.width(); ++xx) {
            const QRgb p = row[xx] | 0xFF000000u;
            for (const COLORMAP& e : entries) {
                if (p == toRgb(e.from)) {
                    row[xx] = toRgb(e.to);
                    break;
                }
            }
        }
    }
    return CreateBitmapFromImage(image);
}

// --- image lists -----------------------------------------------------------------------------

struct IMAGELIST {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // The images side by side; alpha 0 marks transparent pixels.
    QImage strip;
    int count = 0;
    // Made on request for IMAGEINFO and kept until the strip changes.
    HBITMAP image = nullptr;
    HBITMAP mask = nullptr;

    void DropInfoBitmaps() {
        if (image)
            DeleteObject(image);
        if (mask)
            DeleteObject(mask);
        image = mask = nullptr;
    }
};

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!list)
        return FALSE;
    list->DropInfoBitmaps();
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    return list ? list->count : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!list)
        return FALSE;
    if (cx)
        *cx = list->cx;
    if (cy)
        *cy = list->cy;
    return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
    if (!list)
        return -1;
    // The bitmap's pixels are only read: a shared reference to them, not a copy.
    QImage source;
    if (auto bm = GdiLookupBitmap(bitmap)) {
        if (bm->dibSection && !bm->imageDirty)
            bm->DibToImage();
        source = bm->image;
    }
    if (source.depth() != 32)
        source = source.convertToFormat(QImage::Format_RGB32);
    const int added = source.isNull() ? 0 : source.width() / list->cx;
    if (added <= 0)
        return -1;
    QImage strip(list->cx * (list->count + added), list->cy, QImage::Format_ARGB32);
    strip.fill(0u);
    for (int yy = 0; yy < list->cy && !list->strip.isNull(); ++yy)
        std::memcpy(strip.scanLine(yy), list->strip.constScanLine(yy),
                    static_cast<std::size_t>(list->strip.width()) * 4);
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    const bool masked = (list->flags & ILC_MASK) && mask != CLR_NONE;
    const int rows = std::min(list->cy, source.height());
    for (int yy = 0; yy < rows; ++yy) {
        const QRgb* s = reinterpret_cast<const QRgb*>(source.constScanLine(yy));
        QRgb* d = reinterpret_cast<QRgb*>(strip.scanLine(yy)) + list->cx * list->count;
        for (int xx = 0; xx < list->cx * added; ++xx) {
            const QRgb p = s[xx] | 0xFF000000u;
            d[xx] = masked && p == key ? 0u : p;
        }
    }
    const int first = list->count;
    list->strip = strip;
    list->count += added;
    list->DropInfoBitmaps();
    return first;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
    if (!list || !info || index < 0 || index >= list->count)
        return FALSE;
    if (!list->image) {
        QImage colour(list->strip.size(), QImage::Format_RGB32);
        QImage mono(list->strip.size(), QImage::Format_RGB32);
        for (int yy = 0; yy < list->strip.height(); ++yy) {
            const QRgb* s = reinterpret_cast<const QRgb*>(list->strip.constScanLine(yy));
            QRgb* c = reinterpret_cast<QRgb*>(colour.scanLine(yy));
            QRgb* m = reinterpret_cast<QRgb*>(mono.scanLine(yy));
            for (int xx = 0; xx < list->strip.width(); ++xx) {
                const bool clear = qAlpha(s[xx]) == 0;
                c[xx] = clear ? 0xFF000000u : s[xx];
                m[xx] = clear ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
        list->image = CreateBitmapFromImage(colour);
        auto bm = std::make_shared<GdiBitmapData>();
        bm->image = mono;
        bm->mono = true;
        bm->bitsPixel = 1;
        list->mask = static_cast<HBITMAP>(GdiRegister(bm));
    }
    info->hbmImage = list->image;
    info->hbmMask = list->mask;
    info->rcImage = RECT{index * list->cx, 0, (index + 1) * list->cx, list->cy};
    return TRUE;
}

QImage ImageListPicture(HIMAGELIST list, int index) {
    if (!list || index < 0 || index >= list->count)
        return {};
    // Only this one square is made: the strip already marks the clear pixels (alpha 0),
    // so neither the strip's colour bitmap nor its mask is needed for it.
    QImage picture(list->cx, list->cy, QImage::Format_ARGB32_Premultiplied);
    for (int yy = 0; yy < list->cy; ++yy) {
        const QRgb* s = reinterpret_cast<const QRgb*>(list->strip.constScanLine(yy)) + index * list->cx;
        QRgb* d = reinterpret_cast<QRgb*>(picture.scanLine(yy));
        for (int xx = 0; xx < list->cx; ++xx)
            d[xx] = qAlpha(s[xx]) == 0 ? 0u : (s[xx] | 0xFF000000u);
    }
    return picture;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF, COLORREF,
                      UINT) {
    if (!list || !dc || index < 0 || index >= list->count)
        return FALSE;
    const int w = dx > 0 ? std::min(dx, list->cx) : list->cx;
    const int h = dy > 0 ? std::min(dy, list->cy) : list->cy;
    return DrawImageOnDC(dc, x, y, list->strip.copy(index * list->cx, 0, w, h));
}
