// The handle-based interface of device contexts: each call checks the handle and forwards
// to the DeviceContext it stands for.
#include "platform/gdi/DeviceContext.h"

// --- by handle -------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
    // The handle is the DeviceContext pointer itself, and the caller owns it until DeleteDC. `dc`
    // goes to the constructor untested, so a null one is dealt with there and not here.
    return new DeviceContext(DeviceContext::Kind::Memory, dc);
}

HDC CreateICW(LPCWSTR, LPCWSTR, LPCWSTR, const void*) {
    // The four arguments are ignored, so the same kind of context results whatever device is
    // named. It too has to be released with DeleteDC.
    return new DeviceContext(DeviceContext::Kind::Information);
}

// Frees the object behind the handle. Copies of the handle dangle afterwards, and the null tests
// in these functions cannot detect that, so a handle must not be used or deleted again.
BOOL DeleteDC(HDC dc) {
    if (!dc)
        return FALSE;
    delete dc;
    return TRUE;
}

// The pattern for the calls below: a null handle returns the failure value of that call's own
// result type, and otherwise the member's result passes through unchanged. Calling through `dc->`
// picks the member, so the equal names do not recurse.
int GetDeviceCaps(HDC dc, int index) {
    return dc ? dc->GetDeviceCaps(index) : 0;
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    return dc ? dc->SelectObject(object) : nullptr;
}
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    return dc ? dc->GetCurrentObject(type) : nullptr;
}
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
    return dc ? dc->SelectPalette(palette, forceBackground) : nullptr;
}
UINT RealizePalette(HDC dc) {
    return dc ? dc->RealizePalette() : GDI_ERROR;
}
// Zero means failure here, so a saved level handed to RestoreDC should be checked against it
// first.
int SaveDC(HDC dc) {
    return dc ? dc->SaveDC() : 0;
}
BOOL RestoreDC(HDC dc, int saved) {
    return dc ? dc->RestoreDC(saved) : FALSE;
}
// Black is the colour value zero, so a failure needs CLR_INVALID to be told apart from a real
// previous colour.
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return dc ? dc->SetTextColor(color) : CLR_INVALID;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return dc ? dc->SetBkColor(color) : CLR_INVALID;
}
int SetBkMode(HDC dc, int mode) {
    return dc ? dc->SetBkMode(mode) : 0;
}
int SetROP2(HDC dc, int mode) {
    return dc ? dc->SetROP2(mode) : 0;
}
UINT SetTextAlign(HDC dc, UINT align) {
    return dc ? dc->SetTextAlign(align) : GDI_ERROR;
}
int SetMapMode(HDC dc, int mode) {
    return dc ? dc->SetMapMode(mode) : 0;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
    return dc ? dc->SetWindowOrgEx(x, y, old) : FALSE;
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) {
    return dc ? dc->SetWindowExtEx(x, y, old) : FALSE;
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
    return dc ? dc->SetViewportOrgEx(x, y, old) : FALSE;
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) {
    return dc ? dc->SetViewportExtEx(x, y, old) : FALSE;
}
// The points are converted in place; with a null handle they keep their old values and FALSE is
// the only sign of it.
BOOL LPtoDP(HDC dc, POINT* points, int count) {
    return dc ? dc->LPtoDP(points, count) : FALSE;
}
BOOL DPtoLP(HDC dc, POINT* points, int count) {
    return dc ? dc->DPtoLP(points, count) : FALSE;
}
// The same member serves both clip calls. This one fixes the mode to RGN_COPY, which replaces the
// clip region, while ExtSelectClipRgn lets the caller choose how the regions combine.
int SelectClipRgn(HDC dc, HRGN region) {
    return dc ? dc->SelectClipRgn(region, RGN_COPY) : RGN_ERROR;
}
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    return dc ? dc->SelectClipRgn(region, mode) : RGN_ERROR;
}
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->IntersectClipRect(left, top, right, bottom) : RGN_ERROR;
}
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->ExcludeClipRect(left, top, right, bottom) : RGN_ERROR;
}
// With a null handle the rectangle is not written, so the result must be tested before it is read.
int GetClipBox(HDC dc, RECT* rect) {
    return dc ? dc->GetClipBox(rect) : RGN_ERROR;
}
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
    return dc ? dc->MoveToEx(x, y, old) : FALSE;
}
BOOL LineTo(HDC dc, int x, int y) {
    return dc ? dc->LineTo(x, y) : FALSE;
}
BOOL Polyline(HDC dc, const POINT* points, int count) {
    return dc ? dc->Polyline(points, count) : FALSE;
}
BOOL Polygon(HDC dc, const POINT* points, int count) {
    return dc ? dc->Polygon(points, count) : FALSE;
}
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->Rectangle(left, top, right, bottom) : FALSE;
}
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->Ellipse(left, top, right, bottom) : FALSE;
}
// The member answers with a BOOL, which becomes the int result: zero is failure, and a nonzero
// value says no more than success.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    return dc ? dc->FillRect(rect, brush) : 0;
}
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    return dc ? dc->FrameRect(rect, brush) : 0;
}
BOOL InvertRect(HDC dc, const RECT* rect) {
    return dc ? dc->InvertRect(rect) : FALSE;
}
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    return dc ? dc->PatBlt(x, y, width, height, rop) : FALSE;
}
// The null test covers the destination alone; `source` is passed on as it came, here and in the
// three calls below that take one.
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
    return dc ? dc->BitBlt(x, y, width, height, source, xSrc, ySrc, rop) : FALSE;
}
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop) {
    return dc ? dc->StretchBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, rop) : FALSE;
}
BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, UINT transparent) {
    return dc ? dc->TransparentBlt(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, transparent)
              : FALSE;
}
BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                int heightSrc, BLENDFUNCTION blend) {
    return dc ? dc->AlphaBlend(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc, blend) : FALSE;
}
// The pixels come from memory described by `info`, so no source context is involved. Failure is
// zero, as the result is a count and not a BOOL.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
                  int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    return dc ? dc->StretchDIBits(x, y, width, height, xSrc, ySrc, widthSrc, heightSrc, bits, info, usage,
                                  rop)
              : 0;
}
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    return dc ? dc->SetPixel(x, y, color) : CLR_INVALID;
}
// CLR_INVALID also lies outside the range of real colours, so a caller can tell a failed read from
// a black pixel.
COLORREF GetPixel(HDC dc, int x, int y) {
    return dc ? dc->GetPixel(x, y) : CLR_INVALID;
}
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                 const INT* dx) {
    return dc ? dc->ExtTextOutW(x, y, options, rect, text, count, dx) : FALSE;
}
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
    return dc ? dc->TextOutW(x, y, text, count) : FALSE;
}
// On a null handle `size` stays as it was; a caller that ignores the result would measure with old
// or unset values. GetTextMetricsW treats `metrics` the same way.
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
    return dc ? dc->GetTextExtentPoint32W(text, count, size) : FALSE;
}
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    return dc ? dc->GetTextMetricsW(metrics) : FALSE;
}
