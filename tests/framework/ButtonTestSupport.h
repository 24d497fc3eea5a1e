// Fixtures of the button tests: a memory canvas to draw on and read back, a resource module
// of small generated pictures, and a switch that takes the visual styles away.
#pragma once

#include "framework/ThemeApi.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/system/Resources.h"

#include <cstring>
#include <functional>
#include <map>
#include <vector>

// A colour bitmap in a memory DC, filled with one colour.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    int width;
    int height;

    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        Fill(fill);
    }
    ~Canvas() { dc.SelectObject(old); }
    void Fill(COLORREF colour) {
        RECT all{0, 0, width, height};
        dc.FillSolidRect(&all, colour);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    int Count(const RECT& r, const std::function<bool(COLORREF)>& test) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += test(At(x, y));
        return n;
    }
    int CountColour(const RECT& r, COLORREF colour) const {
        return Count(r, [&](COLORREF c) { return c == colour; });
    }
    int CountOther(const RECT& r, COLORREF colour) const {
        return Count(r, [&](COLORREF c) { return c != colour; });
    }
};

// The bytes of a BMP file (32 bits) whose pixels come from a function of x and y.
inline std::vector<unsigned char> MakeBmp(int w, int h, const std::function<COLORREF(int, int)>& pixel) {
    DibPixels image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = pixel(x, y);
            image.pixels[static_cast<std::size_t>(y) * w + x] =
                0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    std::vector<BYTE> packed = EncodePackedDib32(image);
    BITMAPFILEHEADER header;
    header.bfType = kBitmapFileType;
    header.bfSize = static_cast<DWORD>(sizeof header + packed.size());
    header.bfOffBits = static_cast<DWORD>(sizeof header + 40);
    std::vector<unsigned char> file(sizeof header + packed.size());
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + sizeof header, packed.data(), packed.size());
    return file;
}

// A resource module of bitmaps, current while the object lives.
class TestBitmaps {
public:
    void Add(UINT id, std::vector<unsigned char> bytes) { m_files[id] = std::move(bytes); }
    void Install() {
        m_entries.clear();
        for (auto& [id, bytes] : m_files)
            m_entries.push_back(ResFileEntry{2, id, bytes.data(), bytes.size()});
        m_module.name = "button tests";
        m_module.files = m_entries.data();
        m_module.fileCount = m_entries.size();
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(&m_module);
        m_installed = true;
    }
    ~TestBitmaps() {
        if (m_installed)
            AfxSetResourceHandle(m_previous);
    }

private:
    std::map<UINT, std::vector<unsigned char>> m_files;
    std::vector<ResFileEntry> m_entries;
    ResourceModule m_module;
    HINSTANCE m_previous = nullptr;
    bool m_installed = false;
};

// Takes the visual-styles library away for the life of the object: the program's binding
// is released and cannot be made again.
class NoVisualStyles {
public:
    NoVisualStyles() {
        SetThemeLibraryAvailable(false);
        ThemeApiLoad(*CaaThemeApi());
    }
    ~NoVisualStyles() {
        SetThemeLibraryAvailable(true);
        ThemeApiLoad(*CaaThemeApi());
    }
};
