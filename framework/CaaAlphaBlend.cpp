/*
 * Turns a grey picture into a premultiplied 32-bit image and blends it onto a device context,
 * beside helpers for unit conversion, solid fills and coordinate limits. Draw and DrawTinted run
 * the whole path: Load copies the bitmap and derives alpha, Tint optionally scales the colours,
 * Blend draws and Free releases. The steps can be called singly, but Blend works only after a Load
 * that kept its context. They share one section and one memory context, so a new Load discards the
 * previous picture.
 */
#include "framework/CaaAlphaBlend.h"

#include "platform/gdi/GdiObjects.h"

#include <cstdlib>

CaaCoordinateLimits g_caaCoordinateLimits;

// Describes a picture of one pixel. Load later overwrites only the width, height and image size,
// so the format fields set here hold for each section it creates.
CaaAlphaBlend::CaaAlphaBlend() {
    BITMAPINFOHEADER& h = m_info.bmiHeader;
    h.biSize = 40;
    h.biWidth = m_width;
    h.biHeight = m_height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = m_byteSize;
}

CaaAlphaBlend::~CaaAlphaBlend() {
    Free();
}

bool CaaAlphaBlend::Draw(CDC* dc, int x, int y, CBitmap* bitmap) {
    if (!Load(dc, bitmap, true))
        return false;
    const bool ok = Blend(dc, x, y);
    Free();
    return ok;
}

bool CaaAlphaBlend::DrawTinted(CDC* dc, int x, int y, CBitmap* bitmap, COLORREF colour) {
    if (!Load(dc, bitmap, true))
        return false;
    Tint(colour);
    const bool ok = Blend(dc, x, y);
    Free();
    return ok;
}

bool CaaAlphaBlend::Load(CDC* dc, CBitmap* bitmap, bool keepContext) {
    // Dropping the previous picture first means that a failed load leaves no pixels and no
    // context: Blend then returns false and Tint does nothing.
    Free();
    BITMAP bm{};
    if (!bitmap || !bitmap->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
    m_byteSize = static_cast<DWORD>(m_width) * 4 * static_cast<DWORD>(m_height);
    m_info.bmiHeader.biWidth = m_width;
    m_info.bmiHeader.biHeight = m_height; // bottom-up rows
    m_info.bmiHeader.biSizeImage = m_byteSize;
    void* bits = nullptr;
    const HDC reference = dc ? dc->GetSafeHdc() : nullptr;
    m_section = CreateDIBSection(reference, &m_info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_section || !bits) {
        m_section = nullptr;
        return false;
    }
    m_pixels = static_cast<BYTE*>(bits);
    m_memory = CreateCompatibleDC(reference);
    if (!m_memory) {
        DeleteObject(m_section);
        m_section = nullptr;
        m_pixels = nullptr;
        return false;
    }
    m_oldObject = SelectObject(m_memory, m_section);
    m_dc.Attach(m_memory);

    CDC source;
    if (source.CreateCompatibleDC(dc)) {
        CBitmap* previous = source.SelectObject(bitmap);
        m_dc.BitBlt(0, 0, m_width, m_height, &source, 0, 0, SRCCOPY);
        // A bitmap can be selected into only one context at a time, so the caller's bitmap is
        // released here for use elsewhere.
        source.SelectObject(previous);
    }
    if (!keepContext)
        CloseContext();
    // GDI may batch the copy, so it is flushed before the pixels are read directly. The blue byte
    // serves as the brightness, since the channels of a grey pixel are equal: 128, 128, 128 gets
    // alpha 128, which is already premultiplied white at half opacity.
    GdiFlush();
    for (DWORD i = 0; i < m_byteSize; i += 4)
        m_pixels[i + 3] = m_pixels[i];
    return true;
}

bool CaaAlphaBlend::Blend(CDC* dc, int x, int y) {
    if (!dc || !m_memory)
        return false;
    return dc->AlphaBlend(x, y, m_width, m_height, &m_dc, 0, 0, m_width, m_height, m_blend) != FALSE;
}

void CaaAlphaBlend::Tint(COLORREF colour) {
    if (!m_pixels)
        return;
    // The pixels are stored blue, green, red: each is scaled by the colour's own channel, so
    // a tint gives its colour and not its red and blue exchanged.
    const unsigned scale[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    // The section's own copy in the context goes stale otherwise.
    GdiFlush();
    // A blue byte of 200 with a blue tint of 128 becomes 200 * 128 / 255 = 100. No channel can
    // grow, so a grey pixel's colours never exceed its alpha.
    for (DWORD i = 0; i < m_byteSize; i += 4)
        for (int c = 0; c < 3; ++c)
            m_pixels[i + c] = static_cast<BYTE>(m_pixels[i + c] * scale[c] / 255);
    if (m_memory) {
        // Reselecting makes the context read the pixels again.
        SelectObject(m_memory, m_oldObject);
        SelectObject(m_memory, m_section);
    }
}

void CaaAlphaBlend::CloseContext() {
    if (!m_memory)
        return;
    // The section must leave the context before Free deletes it, and m_dc must let go of the
    // handle before DeleteDC, or it would be left holding a dead one.
    SelectObject(m_memory, m_oldObject);
    m_dc.Detach();
    DeleteDC(m_memory);
    m_memory = nullptr;
    m_oldObject = nullptr;
}

void CaaAlphaBlend::Free() {
    CloseContext();
    if (m_section)
        DeleteObject(m_section);
    m_section = nullptr;
    m_pixels = nullptr;
}

namespace {

// Rounded a * b / c, as the platform's MulDiv; -1 for a zero divisor.
int MulDivRounded(int a, int b, int c) {
    if (c == 0)
        return -1;
    // Half the divisor is added to the magnitude before dividing, so halves round away from zero:
    // 1 * 2540 / 96 gives (2540 + 48) / 96 = 26, and -1 gives -26.
    const long long p = static_cast<long long>(a) * b;
    const long long q =
        (std::llabs(p) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

} // namespace

void PixelsToHimetric(CDC* dc, RECT& rect, bool byLogicalInch) {
    if (byLogicalInch) {
        const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        rect.left = MulDivRounded(rect.left, 2540, dpiX);
        rect.right = MulDivRounded(rect.right, 2540, dpiX);
        rect.top = MulDivRounded(rect.top, 2540, dpiY);
        rect.bottom = MulDivRounded(rect.bottom, 2540, dpiY);
        return;
    }
    const int mmX = dc->GetDeviceCaps(HORZSIZE), resX = dc->GetDeviceCaps(HORZRES);
    const int mmY = dc->GetDeviceCaps(VERTSIZE), resY = dc->GetDeviceCaps(VERTRES);
    if (resX <= 0 || resY <= 0)
        return;
    // This way truncates towards zero instead of rounding: 5 pixels on a display of 300 mm and
    // 1200 pixels give 300 * 5 * 100 / 1200 = 125.
    auto x = [&](LONG v) { return static_cast<LONG>(static_cast<long long>(mmX) * v * 100 / resX); };
    auto y = [&](LONG v) { return static_cast<LONG>(static_cast<long long>(mmY) * v * 100 / resY); };
    rect.left = x(rect.left);
    rect.right = x(rect.right);
    rect.top = y(rect.top);
    rect.bottom = y(rect.bottom);
}

void FillSolid(CDC* dc, int left, int top, int right, int bottom, COLORREF colour) {
    dc->SetBkColor(colour);
    const RECT r{left, top, right, bottom};
    dc->ExtTextOut(left, top, ETO_OPAQUE, &r, u"", 0);
}

bool SetCoordinateLimits() {
    g_caaCoordinateLimits = CaaCoordinateLimits{};
    return true;
}
