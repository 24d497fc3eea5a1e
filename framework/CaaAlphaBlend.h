// Grey-level pictures (the sensor icons) drawn as shapes whose opacity follows their
// brightness: black is fully transparent, white fully opaque. A tint colours the shape.
#pragma once

#include "platform/gdi/CDC.h"

class CaaAlphaBlend {
public:
    CaaAlphaBlend();
    CaaAlphaBlend(const CaaAlphaBlend&) = delete;
    CaaAlphaBlend& operator=(const CaaAlphaBlend&) = delete;
    virtual ~CaaAlphaBlend();

    bool Draw(CDC* dc, int x, int y, CBitmap* bitmap);
    bool DrawTinted(CDC* dc, int x, int y, CBitmap* bitmap, COLORREF colour);
    // Copies the bitmap (still the caller's) into a 32-bit section and turns its brightness
    // into alpha; with keepContext the section stays selected for Blend.
    bool Load(CDC* dc, CBitmap* bitmap, bool keepContext);
    bool Blend(CDC* dc, int x, int y);
    // Scales each colour channel by the same channel of the colour; alpha stays, so the pixels stay
    // premultiplied.
    void Tint(COLORREF colour);
    void Free();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Rows bottom-up, four bytes a pixel (blue, green, red, alpha).
    const BYTE* GetPixels() const { return m_pixels; }

private:
    void CloseContext();

    int m_width = 1;
    int m_height = 1;
    DWORD m_byteSize = 4;
    HBITMAP m_section = nullptr;
    BYTE* m_pixels = nullptr;
    BITMAPINFO m_info{};
    HDC m_memory = nullptr;
    HGDIOBJ m_oldObject = nullptr;
    CDC m_dc;
    BLENDFUNCTION m_blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
};

// Pixels to hundredths of a millimetre: by the context's logical inch, or by its physical
// size and resolution.
void PixelsToHimetric(CDC* dc, RECT& rect, bool byLogicalInch);
// Fills with a colour by an opaque empty text output; the context's background colour
// stays set to the colour.
void FillSolid(CDC* dc, int left, int top, int right, int bottom, COLORREF colour);

// Device coordinates the framework lets through: the outer limits of what a context takes,
// and the tighter limits within which drawing code keeps what it computes from data.
struct CaaCoordinateLimits {
    int outerHigh = 32767;
    int outerLow = -32767;
    int drawHigh = 32512;
    int drawLow = -32512;
};
extern CaaCoordinateLimits g_caaCoordinateLimits;
bool SetCoordinateLimits();
