// The data behind GDI handles, for the platform's own sources. Device contexts hold
// objects by shared pointer, so an object deleted while selected stays valid for them.
#pragma once

#include "platform/base/WinGdi.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <vector>

struct GdiObjectData {
    explicit GdiObjectData(DWORD t) : type(t) {}
    virtual ~GdiObjectData() = default;
    const DWORD type;
    bool stock = false;
    HGDIOBJ handle = nullptr;
};

struct GdiPenData : GdiObjectData {
    GdiPenData() : GdiObjectData(OBJ_PEN) {}
    DWORD style = PS_SOLID; // the whole style word, type, cap and join included
    int width = 1;          // logical units; 0 is one device pixel
    COLORREF color = 0;
    bool extended = false; // made by ExtCreatePen
    UINT brushStyle = BS_SOLID;
    ULONG_PTR hatch = 0;
    bool dcPen = false; // the stock DC pen: its colour is the DC's pen colour

    UINT LineStyle() const { return style & PS_STYLE_MASK; }
    bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct GdiBrushData : GdiObjectData {
    GdiBrushData() : GdiObjectData(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern;           // BS_PATTERN: RGB32 copy of the pattern bitmap
    bool monoPattern = false; // pattern from a monochrome bitmap: black/white only
    HBITMAP patternBitmap = nullptr;
    bool dcBrush = false; // the stock DC brush: its colour is the DC's brush colour
};

struct GdiFontData : GdiObjectData {
    GdiFontData() : GdiObjectData(OBJ_FONT) {}
    LOGFONTW font;
    bool stockDevice = false; // a stock font: its face is resolved at use
};

class DeviceContext;

struct GdiBitmapData : GdiObjectData {
    GdiBitmapData() : GdiObjectData(OBJ_BITMAP) {}
    // Drawing surface: always RGB32; a monochrome bitmap holds only black and white.
    QImage image;
    bool mono = false;
    WORD bitsPixel = 32;
    DeviceContext* selectedIn = nullptr;
    // A DIB section's copy has been drawn on since its memory was last brought up to date.
    bool imageDirty = false;

    // DIB sections: the caller-visible pixel memory and its layout.
    bool dibSection = false;
    std::vector<unsigned char> dibBits;
    BITMAPINFOHEADER dibHeader;
    std::vector<RGBQUAD> dibColors;
    DWORD dibMasks[3] = {0, 0, 0};

    int Width() const { return image.width(); }
    int Height() const { return image.height(); }
    int DibStride() const;
    void DibToImage();
    void ImageToDib();
};

struct GdiRegionData : GdiObjectData {
    GdiRegionData() : GdiObjectData(OBJ_REGION) {}
    QRegion region;
};

struct GdiPaletteData : GdiObjectData {
    GdiPaletteData() : GdiObjectData(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

// Look-ups by handle: null for a stale handle or one of another kind.
std::shared_ptr<GdiObjectData> GdiLookup(HGDIOBJ handle);
std::shared_ptr<GdiPenData> GdiLookupPen(HGDIOBJ handle);
std::shared_ptr<GdiBrushData> GdiLookupBrush(HGDIOBJ handle);
std::shared_ptr<GdiFontData> GdiLookupFont(HGDIOBJ handle);
std::shared_ptr<GdiBitmapData> GdiLookupBitmap(HGDIOBJ handle);
std::shared_ptr<GdiRegionData> GdiLookupRegion(HGDIOBJ handle);
std::shared_ptr<GdiPaletteData> GdiLookupPalette(HGDIOBJ handle);
// Enters an object into the handle table and returns its handle.
HGDIOBJ GdiRegister(std::shared_ptr<GdiObjectData> object);
// The stock objects' data (made on first use).
std::shared_ptr<GdiObjectData> GdiStock(int id);
// The one-pixel monochrome bitmap every memory DC starts with.
std::shared_ptr<GdiBitmapData> GdiDefaultBitmap();
// Called when a handle leaves the table, so that wrappers made for it can go too.
void GdiSetDeleteListener(void (*listener)(HGDIOBJ));

// Colour helpers shared by the drawing code.
QRgb ColorToRgb(COLORREF color, const GdiPaletteData* palette);
inline COLORREF RgbToColor(QRgb rgb) {
    return RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
}
// Black or white for a monochrome surface, by brightness.
inline QRgb MonoOf(QRgb rgb) {
    return (qRed(rgb) + qGreen(rgb) + qBlue(rgb)) >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
}
// The 20 static colours of the default palette.
const std::vector<PALETTEENTRY>& DefaultPaletteEntries();

// Bitmap pixels from packed DIB data (header, colour table, bits) into RGB32; false for
// a layout the platform does not read (compressed or a bad header).
// keepAlpha keeps the fourth byte of 32-bit pixels in the image's alpha (DIB sections
// whose pixels carry alpha for AlphaBlend); otherwise pixels are opaque.
bool DecodeDib(const BITMAPINFO* info, UINT usage, const void* bits, std::size_t bitsBytes, QImage& out,
               const GdiPaletteData* palette, bool keepAlpha = false);
// Bytes per DIB row of the given width and depth (rows are DWORD aligned).
int DibRowBytes(int width, int bitCount);
