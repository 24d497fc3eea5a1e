// The enhanced and Windows metafile players drawing onto a real device context (a memory
// context with a 32-bit bitmap), as a picture from a file or the clipboard is shown.
// Seeds: metafiles the recording context wrote, and Windows metafiles (fuzz_seeds).
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetaFileDC.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

namespace {

constexpr int kSide = 96;

// A fresh context per input, so no state of one picture leaks into the next.
class Canvas {
public:
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kSide;
        info.bmiHeader.biHeight = -kSide;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    const UINT n = static_cast<UINT>(std::min<std::size_t>(size, 0x7FFFFFFF));
    if (HENHMETAFILE emf = SetEnhMetaFileBits(n, data)) {
        Canvas canvas;
        const RECT frame{0, 0, kSide, kSide};
        PlayEnhMetaFile(canvas.dc(), emf, &frame);
        DeleteEnhMetaFile(emf);
    }
    if (HMETAFILE wmf = SetMetaFileBitsEx(n, data)) {
        Canvas canvas;
        PlayMetaFile(canvas.dc(), wmf);
        DeleteMetaFile(wmf);
    }
    return 0;
}
