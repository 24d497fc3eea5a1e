// Feeds arbitrary bytes to every reader of bitmap data: BMP files and packed bitmaps (a
// bitmap that reads is drawn as the picture code draws it), and the metafile record
// decoders with a sink that decodes every bitmap a record carries.
// Seeds: bitmaps of every depth and metafiles the project wrote (fuzz_seeds).
#include "core/DibHelpers.h"
#include "core/MetafileRecord.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetafileSink.h"
#include "platform/system/GlobalMemory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

UINT ReadSource(void* user, void* buffer, UINT count) {
    auto* s = static_cast<Source*>(user);
    const std::size_t n = std::min<std::size_t>(count, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return static_cast<UINT>(n);
}

// Touches everything a record hands over, so out-of-range views show up at once.
class TouchingSink : public MetafileSink {
public:
    std::uint64_t sum = 0;
    void Touch(const MfDib& dib) {
        if (!dib.present())
            return;
        DibPixels pixels;
        if (DecodeDib(dib.info, dib.infoSize, dib.bits, dib.bitsSize, dib.usage, pixels))
            for (std::uint32_t p : pixels.pixels)
                sum += p;
    }
    void CreateBrush(UINT, const MfBrush& brush) override { Touch(brush.pattern); }
    void Blt(const MfBlt& blt) override { Touch(blt.source); }
    void ExtTextOut(const MfText& text) override {
        for (char16_t c : text.text)
            sum += c;
        for (INT d : text.dx)
            sum += static_cast<std::uint32_t>(d);
    }
    void PolyPolygon(const std::vector<POINT>& points, const std::vector<INT>& counts) override {
        sum += points.size() + counts.size();
    }
};

// Draws a packed bitmap the reader accepted onto a small memory context.
void DrawPacked(const BYTE* packed) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(packed);
    const BYTE* bits = packed + info->bmiHeader.biSize + DibColorTableSize(packed);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 48, 48);
    HGDIOBJ old = SelectObject(dc, bitmap);
    StretchDIBits(dc, 0, 0, 48, 48, 0, 0, info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight), bits,
                  info, DIB_RGB_COLORS, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    const UINT n = static_cast<UINT>(std::min<std::size_t>(size, 0xFFFFFFFFu));

    Source source{data, size};
    StreamCallbacks cb;
    cb.userData = &source;
    cb.read = ReadSource;
    if (HGLOBAL block = ReadDibThroughCallbacks(cb)) {
        BITMAPINFOHEADER info;
        GetDibInfo(block, info);
        DibPixels pixels;
        const auto* packed = static_cast<const BYTE*>(GlobalLock(block));
        DecodePackedDib(packed, GlobalSize(block), pixels);
        DrawPacked(packed);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    DibPixels pixels;
    DecodePackedDib(data, size, pixels);

    MetafileRecord record;
    if (SetMetafileBits(record, n, data)) {
        UINT bytes = 0;
        HGLOBAL block = nullptr;
        GetMetafileBits(record, bytes, block);
        GlobalFree(block);
    }

    TouchingSink sink;
    DecodeEnhMetaFile(data, size, sink);
    DecodeMetaFile(data, size, sink);
    if (size > 22)
        DecodeMetaFile(data + 22, size - 22, sink);
    return 0;
}
