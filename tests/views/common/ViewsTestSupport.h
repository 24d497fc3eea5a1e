// Drawing surfaces for the data windows' tests: a memory DC over a colour bitmap with
// pixel access, and fonts made the way the windows make them.
#pragma once

#include "core/CxxFontSpec.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <vector>

struct Surface {
    CDC dc;
    CBitmap bitmap;
    int width, height;
    Surface(int w, int h, COLORREF ground = RGB(255, 255, 255)) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        Fill(ground);
    }
    void Fill(COLORREF colour) { dc.FillSolidRect(0, 0, width, height, colour); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y) & 0xFFFFFF; }
    // The box of the pixels that differ from `ground`, within `area` (the whole surface by
    // default); empty when there are none.
    CRect InkBox(COLORREF ground = RGB(255, 255, 255), CRect area = CRect()) const {
        if (area.IsRectEmpty())
            area = CRect(0, 0, width, height);
        CRect box(width, height, -1, -1);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (At(x, y) != (ground & 0xFFFFFF)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right < 0 ? CRect() : box;
    }
    int Count(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) == (colour & 0xFFFFFF);
        return n;
    }
    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 4);
        bitmap.GetBitmapBits(static_cast<DWORD>(bytes.size()), bytes.data());
        return bytes;
    }
};

inline CxxFontSpec TestFontSpec(int tenths = 100) {
    CxxFontSpec spec;
    spec.FromText(CxxFormat(u"%d,0,0,0,0,400,0,0,0,0,7,32,2,0,Arial", tenths));
    return spec;
}

// A font of the given character height in a face the machine has.
inline void MakeFont(CFont& font, int height, const char16_t* face = u"Arial") {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = FW_NORMAL;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    std::copy(face, face + std::char_traits<char16_t>::length(face) + 1, lf.lfFaceName);
    font.CreateFontIndirect(&lf);
}
