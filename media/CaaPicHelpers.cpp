/*
 * Turns drawings and pictures into JPEG pictures and manages records that own a global memory
 * block. Render draws into a 32-bit bitmap section, copies it behind a header into a GlobalBlock,
 * hands that block to a CaaPicDIB and lets ConvertPictureToJpeg do the rest. The conversion saves
 * the picture to memory, decodes those bytes to pixels, encodes them and loads the result into a
 * new CaaPicJPG. The block functions keep handle and size together: allocating frees what the
 * record held, and freeing empties it.
 */
#include "media/CaaPicHelpers.h"

#include "core/CxxMemFile.h"
#include "core/DibHelpers.h"
#include "media/CaaPicDIB.h"
#include "media/CaaPicJPG.h"
#include "platform/gdi/CDC.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageCodec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// With fallback 285, a side of 0 gives 285 and one of 5000 gives 4096.
int ClampSide(int v, int fallback) {
    if (v <= 0)
        return fallback;
    return std::min(v, PictureRenderer::kMaxSide);
}

bool DrawMedia(CWnd*, CDC* dc, int width, int height, void* user) {
    const RECT r{0, 0, width, height};
    return static_cast<CaaMedia*>(user)->Draw(dc, r, false);
}

// The encoders of the imaging library in the order it lists them.
constexpr const char* kEncoders[] = {"image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png"};

} // namespace

bool PictureRenderer::Render(CaaPicJPG*& out, int width, int height, PictureDrawFunction draw, void* user,
                             CWnd* window) {
    out = nullptr;
    m_width = ClampSide(width, kDefaultWidth);
    m_height = ClampSide(height, kDefaultHeight);
    // Rows of 4-byte pixels need no padding, so this is the exact size. At 4096 by 4096 it is
    // 67108864 bytes, which fits the 32-bit fields below; 285 by 178 takes 202920.
    const std::uint64_t imageSize = std::uint64_t(m_width) * std::uint64_t(m_height) * 4;

    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(imageSize);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    GdiFlush();
    CDC dc;
    if (!section || !bits || !dc.CreateCompatibleDC(nullptr)) {
        if (section)
            DeleteObject(section);
        return false;
    }
    HGDIOBJ previous = dc.SelectObject(static_cast<HGDIOBJ>(section));
    dc.FillSolidRect(0, 0, m_width, m_height, RGB(255, 255, 255));
    if (draw)
        draw(window, &dc, m_width, m_height, user);
    // A bitmap still selected into a context cannot be deleted, so the old one goes back before
    // DeleteObject below.
    dc.SelectObject(previous);
    dc.DeleteDC();

    GlobalBlock block;
    BYTE* p = static_cast<BYTE*>(AllocAndLockGlobalBlock(block, static_cast<std::int32_t>(40 + imageSize)));
    if (p) {
        std::memcpy(p, &info.bmiHeader, 40);
        // 32-bit BI_RGB has no colour table, so the pixels follow the header directly.
        std::memcpy(p + 40, bits, imageSize);
        UnlockGlobalBlock(block);
    }
    DeleteObject(section);
    if (!p)
        return false;
    CaaPicDIB bitmap;
    const bool ok = bitmap.SetDib(block.block);
    block.block = nullptr; // the picture owns it now (or freed it)
    if (!ok)
        return false;
    out = ConvertPictureToJpeg(&bitmap, 90);
    return out != nullptr;
}

bool PictureRenderer::RenderMedia(CaaPicJPG*& out, int width, int height, CaaMedia* media) {
    out = nullptr;
    if (!media)
        return false;
    return Render(out, width, height, DrawMedia, media, nullptr);
}

int GetEncoderClsid(const char* mimeType, std::string* name) {
    if (!mimeType)
        return -1;
    // The match is case-sensitive; "image/jpeg" gives 1, and name is left alone when nothing
    // matches.
    for (int i = 0; i < static_cast<int>(std::size(kEncoders)); ++i)
        if (std::strcmp(kEncoders[i], mimeType) == 0) {
            if (name)
                *name = kEncoders[i];
            return i;
        }
    return -1;
}

bool EncodeImageAsJpeg(const DibPixels& image, int quality, std::vector<unsigned char>& out) {
    if (GetEncoderClsid("image/jpeg") < 0)
        return false;
    return ImageCodecEncodeJpeg(image, quality, out);
}

CaaPicJPG* ConvertPictureToJpeg(CaaPic* picture, int quality) {
    if (!picture)
        return nullptr;
    try {
        CxxMemFile content;
        if (!picture->SaveToMemFile(content) || content.GetSize() == 0)
            return nullptr;
        DibPixels pixels;
        const BYTE* data = content.GetData();
        const std::size_t size = content.GetSize();
        // Our own reader knows every bitmap form; the image readers do the rest.
        bool decoded = false;
        // A BMP file starts with a 14-byte file header, and the packed bitmap begins right after
        // it. If that cannot be decoded, the codec gets the full bytes.
        if (size > 14 && data[0] == 'B' && data[1] == 'M')
            decoded = DecodePackedDib(data + 14, size - 14, pixels);
        if (!decoded)
            decoded = ImageCodecDecode(data, size, pixels);
        std::vector<unsigned char> jpeg;
        if (!decoded || !EncodeImageAsJpeg(pixels, quality, jpeg))
            return nullptr;
        auto* result = new CaaPicJPG;
        CxxMemFile bytes;
        // Exactly the encoded bytes: nothing of a larger buffer trails the image.
        if (bytes.Write(jpeg.data(), static_cast<UINT>(jpeg.size())) == jpeg.size()) {
            bytes.Seek(0);
            result->LoadFromMemFile(bytes);
        }
        return result;
    } catch (const CException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Overwrites without freeing, so it suits a new record, not one that holds a block.
void InitGlobalBlock(GlobalBlock& record) {
    record.block = nullptr;
    record.size = 0;
}

bool AllocGlobalBlock(GlobalBlock& record, std::int32_t size) {
    // Lets a record be reused without a leak; its handle must be null or valid beforehand.
    FreeGlobalBlock(record);
    if (size < 0)
        return false;
    record.block = GlobalAlloc(GHND, static_cast<std::size_t>(size));
    if (!record.block)
        return false;
    record.size = size;
    return true;
}

void* AllocAndLockGlobalBlock(GlobalBlock& record, std::int32_t size) {
    if (!AllocGlobalBlock(record, size))
        return nullptr;
    void* p = GlobalLock(record.block);
    // After a failed lock the record is empty, so a null result leaves nothing to unlock or free.
    if (!p)
        FreeGlobalBlock(record);
    return p;
}

void* LockGlobalBlock(GlobalBlock& record) {
    return record.block ? GlobalLock(record.block) : nullptr;
}

void UnlockGlobalBlock(GlobalBlock& record) {
    if (record.block)
        GlobalUnlock(record.block);
}

void FreeGlobalBlock(GlobalBlock& record) {
    if (!record.block)
        return;
    // GlobalUnlock returns nonzero while locks remain, so the loop stops once the count reaches
    // zero.
    for (int i = 0; i < 1000 && GlobalUnlock(record.block); ++i) {
    }
    GlobalFree(record.block);
    record.block = nullptr;
    record.size = 0;
}
