/*
 * Cuts a bitmap strip into separate 32-bit images held in a heap-allocated list, and draws one of
 * them with an alpha blend. Create sets the image size and whether Add makes the mask colour
 * transparent, so it, or Attach, must come before Add. The object holding the handle deletes the
 * list, and Detach passes that duty to the caller. LoadBitmap stands apart and builds a bitmap
 * from a resource laid out as a BMP file.
 */
#include "platform/CImageList.h"

#include "platform/CDC.h"
#include "platform/Dib.h"
#include "platform/WinUser.h"
#include "platform/GdiObjects.h"
#include "platform/qt/GdiObjectData.h"
#include "platform/qt/ImageListData.h"

#include <QPainter>

#include <cstdint>
#include <cstring>

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int) {
    // The former list goes before the sizes are checked, so a failed Create leaves the object
    // empty.
    DeleteImageList();
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_hImageList = new ImageListData;
    m_hImageList->size = QSize(cx, cy);
    m_hImageList->masked = (nFlags & ILC_MASK) != 0;
    return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    if (!m_hImageList || !pbmImage)
        return -1;
    auto bitmap = GdiLookupBitmap(pbmImage->m_hObject);
    if (!bitmap)
        return -1;
    // Drawing into a section may still be pending; the flush comes before the pixels are read.
    if (bitmap->dibSection && bitmap->imageDirty)
        GdiFlush();
    const QImage strip = bitmap->image.convertToFormat(QImage::Format_ARGB32);
    const QSize size = m_hImageList->size;
    const int first = static_cast<int>(m_hImageList->images.size());
    const QRgb mask = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
    // Only whole images are cut: a strip 50 wide with images 16 wide gives them at x = 0, 16 and
    // 32, and the last two columns are dropped. A strip narrower than one image adds none, and the
    // answer is -1.
    for (int x = 0; x + size.width() <= strip.width(); x += size.width()) {
        QImage image = strip.copy(x, 0, size.width(), std::min(size.height(), strip.height()));
        if (m_hImageList->masked) {
            for (int yy = 0; yy < image.height(); ++yy) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(yy));
                // The alpha byte is left out of the comparison; a match becomes 0, which is fully
                // transparent.
                for (int xx = 0; xx < image.width(); ++xx)
                    if ((row[xx] & 0xFFFFFF) == (mask & 0xFFFFFF))
                        row[xx] = 0;
            }
        }
        m_hImageList->images.push_back(image);
    }
    return static_cast<int>(m_hImageList->images.size()) > first ? first : -1;
}

int CImageList::GetImageCount() const {
    return m_hImageList ? static_cast<int>(m_hImageList->images.size()) : 0;
}

SIZE CImageList::GetImageSize() const {
    return m_hImageList ? SIZE{m_hImageList->size.width(), m_hImageList->size.height()} : SIZE{};
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    delete m_hImageList;
    m_hImageList = nullptr;
    return TRUE;
}

// Refused while a list is held, since overwriting the handle would leak that list.
BOOL CImageList::Attach(HIMAGELIST hImageList) {
    if (m_hImageList)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()) || !dc)
        return FALSE;
    // Through a 32-bit section and an alpha blend, so transparent pixels leave the context.
    const QImage& image = list->images[static_cast<std::size_t>(index)];
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = image.width();
    // A negative height makes the section top-down, so its row 0 is the top row, as in a QImage.
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits)
        return FALSE;
    // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by their alpha.
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(static_cast<unsigned char*>(bits) + row * image.width() * 4,
                    premultiplied.constScanLine(row), static_cast<std::size_t>(image.width()) * 4);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, section);
    const BOOL ok = AlphaBlend(dc, x, y, image.width(), image.height(), memory, 0, 0, image.width(),
                               image.height(), BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    // The section must be out of the context before it is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    return ok;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, const char16_t* lpBitmapName) {
    // The name is taken as a number in pointer form, as MAKEINTRESOURCE makes it; a value above
    // 0xFFFF is refused.
    const UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(lpBitmapName));
    if (id > 0xFFFF)
        return nullptr;
    const ResFileEntry* file = FindFileResource(hInstance, RT_BITMAP_ID, id);
    if (!file || file->size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPFILEHEADER head;
    // Copied out, because the resource bytes need not be aligned for these structures.
    std::memcpy(&head, file->data, sizeof head);
    BITMAPINFOHEADER info;
    std::memcpy(&info, file->data + sizeof head, sizeof info);
    if (head.bfType != kBitmapFileType || head.bfOffBits >= file->size || info.biSize < sizeof info)
        return nullptr;
    // The pixels are found through bfOffBits, as a colour table may lie between the header and
    // them.
    return CreateDIBitmap(nullptr, &info, CBM_INIT, file->data + head.bfOffBits,
                          reinterpret_cast<const BITMAPINFO*>(file->data + sizeof head), DIB_RGB_COLORS);
}
