/*
 * Moves pictures between Qt images and GDI bitmaps, decodes bitmap resources, and keeps image
 * lists on top of both. A list is in one of two states: it either points at a bitmap resource that
 * is not yet decoded, or holds its pictures in one strip whose alpha marks the clear pixels.
 * Adding to a list, drawing it or asking for its info bitmaps first turns the resource into the
 * strip, and that change is final. Fetching a single picture leaves the list as it is and decodes
 * just that picture's columns. Drawing ends in an alpha blend from a temporary memory context.
 */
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
    // The stored image is RGB32, so any transparency is lost here; DrawImageOnDC builds its own
    // bitmap for that reason. The caller owns the handle.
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
    // A DIB section's pixels may be newer than the image kept beside them, so they are brought
    // over first unless the image is marked dirty.
    if (bm->dibSection && !bm->imageDirty)
        bm->DibToImage();
    // A deep copy, so later drawing on the bitmap does not show in the caller's image.
    return bm->image.copy();
}

BOOL DrawImageOnDC(HDC dc, int x, int y, const QImage& image) {
    if (!dc || image.isNull())
        return FALSE;
    // The blend reads a 32-bit source's fourth byte as premultiplied alpha, so the pixels
    // go in as they are, with their alpha byte kept.
    const QImage premul = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The image is labelled RGB32 but filled by memcpy, because a conversion to RGB32 would set
    // every fourth byte to 0xFF and the blend would draw clear pixels as solid. A pure red pixel
    // at alpha 128 goes in with red 128 and alpha 128.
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
    // The old object goes back first, so that the temporary bitmap is no longer selected when it
    // is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(handle);
    return ok;
}

// --- bitmap resources ------------------------------------------------------------------------

namespace {

QImage DecodeResourcePicture(const ResFileEntry* entry) {
    // Two bytes are the least that the signature test below can read.
    if (!entry || !entry->data || entry->size < 2)
        return {};
    const unsigned char* data = entry->data;
    if (entry->size > sizeof(BITMAPFILEHEADER) && data[0] == 'B' && data[1] == 'M') {
        // The decoder reads the header and the bits byte by byte, so the resource's own
        // bytes are decoded where they lie, whatever their alignment.
        const std::size_t size = entry->size - sizeof(BITMAPFILEHEADER);
        DibPixels pixels;
        // The pixel count is checked against the dimensions because the image made below reads the
        // buffer directly, without bounds of its own.
        if (!DecodePackedDib(data + sizeof(BITMAPFILEHEADER), size, pixels) || pixels.width <= 0 ||
            pixels.height <= 0 ||
            pixels.pixels.size() < static_cast<std::size_t>(pixels.width) * pixels.height)
            return {};
        // The decoded rows are already 32-bit pixels one after the other, as the image lays
        // them out: the image takes the decoder's buffer instead of a copy of it.
        auto* owned = new std::vector<std::uint32_t>(std::move(pixels.pixels));
        // The image does not own the memory it is given; the clean-up function deletes the vector
        // when the last image sharing the buffer goes away.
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
        // There is no blending: alpha below 128 leaves the grey and anything else becomes fully
        // opaque. The grey equals RGB(192, 192, 192), so the default table of CreateMappedBitmap
        // turns these areas into the current button face colour.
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

// Loads a bitmap resource and replaces exact colours by table. A null or empty table selects the
// four standard button greys, mapped to the current system colours.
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
    // COLORREF and QRgb order their channels differently, so colours are rebuilt channel by
    // channel; qRgb also sets the top byte to 0xFF, which is why the pixel gets the same before
    // comparing.
    auto toRgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    for (int yy = 0; yy < image.height(); ++yy) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(yy));
        for (int xx = 0; xx < image.width(); ++xx) {
            const QRgb p = row[xx] | 0xFF000000u;
            for (const COLORMAP& e : entries) {
                if (p == toRgb(e.from)) {
                    row[xx] = toRgb(e.to);
                    // The first matching entry wins and its result is not looked up again, so a
                    // table can swap two colours.
                    break;
                }
            }
        }
    }
    return CreateBitmapFromImage(image);
}

// --- image lists -----------------------------------------------------------------------------

struct IMAGELIST {
    // Size of one picture in pixels. ImageList_Create refuses values of zero or less, so dividing
    // a width by cx is always defined.
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // The images side by side; alpha 0 marks transparent pixels. Empty while the images are
    // those of `source`, read from it one at a time.
    QImage strip;
    // Pictures in the strip or, while source is set, in the resource; it is known without decoding
    // any pixels.
    int count = 0;
    // Non-null means that the strip has not been made yet. RealiseStrip clears it, and nothing
    // sets it again.
    const ResFileEntry* source = nullptr; // a bitmap resource of the program's own module
    COLORREF sourceMask = CLR_NONE;
    // Made on request for IMAGEINFO and kept until the strip changes.
    HBITMAP image = nullptr;
    HBITMAP mask = nullptr;

    // Must run whenever the strip changes and before the list goes. Handles given out by
    // ImageList_GetImageInfo are dead afterwards.
    void DropInfoBitmaps() {
        if (image)
            DeleteObject(image);
        if (mask)
            DeleteObject(mask);
        image = mask = nullptr;
    }
};

// The initial and grow counts are ignored, since each addition allocates a strip of exactly the
// size needed.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    return list;
}

namespace {

// The pixels of a picture as the list holds them: the mask colour clear, the others opaque.
void MaskPixels(QRgb* pixels, std::size_t count, COLORREF mask, bool masked) {
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    for (std::size_t k = 0; k < count; ++k) {
        // The top byte is forced to 0xFF before comparing, so a decoded pixel 0x00FF00FF still
        // matches a magenta mask. The separate flag is needed because CLR_NONE would otherwise
        // read as white.
        const QRgb p = pixels[k] | 0xFF000000u;
        pixels[k] = masked && p == key ? 0u : p;
    }
}

// The list's pictures as one strip, decoded from its resource the first time it is wanted.
void RealiseStrip(IMAGELIST* list) {
    if (!list->source)
        return;
    const ResFileEntry* source = list->source;
    // Cleared before decoding, so a resource that fails is not tried again; the count then drops
    // to 0 and the index checks of the callers refuse every picture.
    list->source = nullptr;
    DibPixels pixels;
    if (!DecodePackedDib(source->data + sizeof(BITMAPFILEHEADER), source->size - sizeof(BITMAPFILEHEADER),
                         pixels)) {
        list->count = 0;
        return;
    }
    // Columns beyond the last whole picture are left out: a bitmap 100 wide with cx 16 gives 6
    // pictures and a strip of 96. The source offset therefore steps by the bitmap's width while
    // the copy takes the strip's.
    QImage strip(list->cx * list->count, list->cy, QImage::Format_ARGB32);
    for (int yy = 0; yy < list->cy; ++yy) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(yy));
        std::memcpy(row, pixels.pixels.data() + static_cast<std::size_t>(yy) * pixels.width,
                    static_cast<std::size_t>(strip.width()) * 4);
        MaskPixels(row, static_cast<std::size_t>(strip.width()), list->sourceMask,
                   list->sourceMask != CLR_NONE);
    }
    list->strip = strip;
}

} // namespace

HIMAGELIST ImageList_LoadBitmap(HINSTANCE module, const char16_t* name, int cx, int grow, COLORREF mask) {
    if (cx <= 0 || !name || !IS_INTRESOURCE(name))
        return nullptr;
    const ResFileEntry* entry = FindFileResource(module, RT_BITMAP_ID, RESOURCE_ID(name));
    // Only the program's own resources last as long as the list may: a language library's
    // can be unloaded, so its bitmaps are decoded into the list at once.
    const HINSTANCE own = AfxGetInstanceHandle();
    // An entry is the program's own when its address lies within that module's array of files.
    const bool lasting =
        entry && own && own->files && entry >= own->files && entry < own->files + own->fileCount;
    DibLayout layout;
    // Only the header is parsed here; the pixels wait until they are wanted. The width test
    // guarantees at least one picture.
    if (lasting && entry->size > sizeof(BITMAPFILEHEADER) && entry->data[0] == 'B' && entry->data[1] == 'M' &&
        ParseDibHeader(entry->data + sizeof(BITMAPFILEHEADER), entry->size - sizeof(BITMAPFILEHEADER),
                       layout) &&
        layout.width >= cx) {
        HIMAGELIST list =
            ImageList_Create(cx, layout.height, ILC_COLOR32 | (mask != CLR_NONE ? ILC_MASK : 0), 0, grow);
        list->source = entry;
        list->sourceMask = mask;
        list->count = layout.width / cx;
        return list;
    }
    // Pictures in other formats, and those from other modules, are decoded now and added to an
    // ordinary list.
    const QImage picture = LoadResourcePicture(module, name);
    if (picture.isNull() || picture.width() < cx)
        return nullptr;
    HIMAGELIST list =
        ImageList_Create(cx, picture.height(), ILC_COLOR32 | (mask != CLR_NONE ? ILC_MASK : 0), 0, grow);
    HBITMAP bitmap = CreateBitmapFromImage(picture);
    ImageList_AddMasked(list, bitmap, mask);
    // ImageList_AddMasked has copied the pixels into the strip, so the temporary bitmap can go.
    DeleteObject(bitmap);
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

// Appends as many pictures as fit across the bitmap and returns the index of the first, or -1 when
// there is none. A bitmap 40 wide added to a list with cx 16 gives 2 pictures, and its last 8
// columns are dropped.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
    if (!list)
        return -1;
    // The new strip is built from the old one, so pictures still waiting in a resource have to be
    // decoded first.
    RealiseStrip(list);
    // The bitmap's pixels are only read: a shared reference to them, not a copy.
    QImage source;
    if (auto bm = GdiLookupBitmap(bitmap)) {
        if (bm->dibSection && !bm->imageDirty)
            bm->DibToImage();
        source = bm->image;
    }
    // The loop below reads four bytes per pixel.
    if (source.depth() != 32)
        source = source.convertToFormat(QImage::Format_RGB32);
    const int added = source.isNull() ? 0 : source.width() / list->cx;
    if (added <= 0)
        return -1;
    QImage strip(list->cx * (list->count + added), list->cy, QImage::Format_ARGB32);
    // Starts fully clear, so that a bitmap shorter than the list leaves transparent rows below it;
    // a taller one is cut off at cy.
    strip.fill(0u);
    for (int yy = 0; yy < list->cy && !list->strip.isNull(); ++yy)
        std::memcpy(strip.scanLine(yy), list->strip.constScanLine(yy),
                    static_cast<std::size_t>(list->strip.width()) * 4);
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    // A mask colour counts only if the list was created with ILC_MASK.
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
    // Comes before the index check, because a failed decode sets the count to 0.
    if (list)
        RealiseStrip(list);
    if (!list || !info || index < 0 || index >= list->count)
        return FALSE;
    // Both bitmaps are made together, so testing one is enough. They cover the whole strip, serve
    // every index and stay the list's property.
    if (!list->image) {
        QImage colour(list->strip.size(), QImage::Format_RGB32);
        QImage mono(list->strip.size(), QImage::Format_RGB32);
        for (int yy = 0; yy < list->strip.height(); ++yy) {
            const QRgb* s = reinterpret_cast<const QRgb*>(list->strip.constScanLine(yy));
            QRgb* c = reinterpret_cast<QRgb*>(colour.scanLine(yy));
            QRgb* m = reinterpret_cast<QRgb*>(mono.scanLine(yy));
            for (int xx = 0; xx < list->strip.width(); ++xx) {
                const bool clear = qAlpha(s[xx]) == 0;
                // Clear pixels are black in the colour bitmap and white in the mask, so that
                // ANDing the mask and then ORing the colours leaves the background showing there.
                c[xx] = clear ? 0xFF000000u : s[xx];
                m[xx] = clear ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
        list->image = CreateBitmapFromImage(colour);
        auto bm = std::make_shared<GdiBitmapData>();
        bm->image = mono;
        // Marked as one bit deep although its pixels are stored in 32 bits.
        bm->mono = true;
        bm->bitsPixel = 1;
        list->mask = static_cast<HBITMAP>(GdiRegister(bm));
    }
    info->hbmImage = list->image;
    info->hbmMask = list->mask;
    // Picture 2 of a list with cx 16 spans x from 32 to 48, the right edge excluded.
    info->rcImage = RECT{index * list->cx, 0, (index + 1) * list->cx, list->cy};
    return TRUE;
}

namespace {

// One picture of cx x cy of a list read from a bitmap resource: only its columns are decoded.
QImage PictureOfSource(const ResFileEntry* source, int cx, int cy, COLORREF mask, int index) {
    DibPixels pixels;
    // For index 3 and cx 16 the decoder is asked for 16 columns starting at 48.
    if (!DecodePackedDibColumns(source->data + sizeof(BITMAPFILEHEADER),
                                source->size - sizeof(BITMAPFILEHEADER), index * cx, cx, pixels) ||
        pixels.width != cx)
        return {};
    // MaskPixels leaves only fully clear or fully opaque pixels, and for those premultiplied and
    // plain values are the same.
    QImage picture(cx, cy, QImage::Format_ARGB32_Premultiplied);
    for (int yy = 0; yy < cy; ++yy) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(yy));
        std::memcpy(row, pixels.pixels.data() + static_cast<std::size_t>(yy) * cx,
                    static_cast<std::size_t>(cx) * 4);
        MaskPixels(row, static_cast<std::size_t>(cx), mask, mask != CLR_NONE);
    }
    return picture;
}

} // namespace

std::function<QImage()> ImageListPictureLater(HIMAGELIST list, int index) {
    // The function captures the resource and sizes by value rather than the list, so it still
    // works after the list is destroyed or changed. Decoding happens at each call.
    if (list && list->source && index >= 0 && index < list->count)
        return [source = list->source, cx = list->cx, cy = list->cy, mask = list->sourceMask, index] {
            return PictureOfSource(source, cx, cy, mask, index);
        };
    // Otherwise the picture is taken now; a null list or bad index gives a function that returns a
    // null image.
    return [picture = ImageListPicture(list, index)] { return picture; };
}

QImage ImageListPicture(HIMAGELIST list, int index) {
    if (!list || index < 0 || index >= list->count)
        return {};
    // The list keeps its resource: fetching one picture does not decode the whole strip.
    if (list->source)
        return PictureOfSource(list->source, list->cx, list->cy, list->sourceMask, index);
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

// The two colours and the style are ignored. dx and dy crop from the top left corner and never
// stretch: with cx 16, a dx of 10 draws 10 columns, while 0 or 40 draws 16.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF, COLORREF,
                      UINT) {
    if (list)
        RealiseStrip(list);
    if (!list || !dc || index < 0 || index >= list->count)
        return FALSE;
    const int w = dx > 0 ? std::min(dx, list->cx) : list->cx;
    const int h = dy > 0 ? std::min(dy, list->cy) : list->cy;
    // The piece keeps its alpha, so DrawImageOnDC leaves the background untouched under clear
    // pixels.
    return DrawImageOnDC(dc, x, y, list->strip.copy(index * list->cx, 0, w, h));
}
