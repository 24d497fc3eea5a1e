// A 32-bit memory canvas with a known font, for the chooser's drawing and measuring tests.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/base/WinGdi.h"

#include <gtest/gtest.h>

// Keeps the bitmap, font and context alive together; tests draw through `dc`, which has the font
// selected and a white background.
class ChooserCanvas {
public:
    ChooserCanvas(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // Negative, so that row 0 is the top row.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc.CreateCompatibleDC(nullptr);
        m_oldBitmap = dc.SelectObject(m_bitmap);
        LOGFONTW lf{};
        // A negative height asks for a character height of 12 pixels, not a cell height.
        lf.lfHeight = -12;
        std::u16string face = u"DejaVu Sans";
        // copy() adds no terminator; the zeroed structure supplies it after the 11 characters.
        face.copy(lf.lfFaceName, face.size());
        font.CreateFontIndirect(&lf);
        m_oldFont = dc.SelectObject(&font);
        RECT all{0, 0, width, height};
        dc.FillSolidRect(&all, RGB(255, 255, 255));
    }
    ~ChooserCanvas() {
        // The old font and bitmap go back first, so that neither object is still selected when it
        // is deleted.
        dc.SelectObject(m_oldFont);
        dc.SelectObject(m_oldBitmap);
        dc.DeleteDC();
        DeleteObject(m_bitmap);
    }

    CDC dc;
    CFont font;

private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    CFont* m_oldFont = nullptr;
};
