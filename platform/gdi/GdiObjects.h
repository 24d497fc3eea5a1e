// GDI objects by handle: pens, brushes, fonts, bitmaps (device-dependent and DIB
// sections), regions and palettes, and the stock objects. Every object sits in one
// handle table; a handle that was deleted, or names an object of another kind, is
// refused (the call fails) instead of reaching freed memory.
//
// An object deleted while a device context still has it selected stays alive for that
// context until it is selected out; its handle is gone at once.
#pragma once

#include "platform/base/WinGdi.h"

// --- creation ----------------------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
// Geometric pens take their end cap and join from the style; userStyle is not supported
// (PS_USERSTYLE draws solid).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* userStyle);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The pattern is the bitmap's top-left 8 x 8 pixels (the whole bitmap when smaller); a
// monochrome pattern takes the text and background colours of the DC it is used in.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);

// Bitmaps: planes x bitsPerPixel of 1 makes a monochrome bitmap; anything else a colour
// bitmap of the screen's format (32 bits). `bits` holds rows of WORD-aligned bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A DIB section: pixel memory in the layout of the header (1, 4, 8, 16, 24 or 32 bits,
// BI_RGB or BI_BITFIELDS), handed out through `bits`. A DC that has the bitmap selected
// draws on its own copy; the memory is brought up to date by GdiFlush and when the bitmap
// is selected out, and is read again when the bitmap is selected into a DC.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A device-dependent bitmap initialised from DIB bits when init is CBM_INIT.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Copies lines of a bitmap out as DIB bits (bits null: fills the header's size fields only).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits);
BOOL GdiFlush();

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// The region as rectangles (top to bottom, left to right); the platform's region data.
int GetRegionRects(HRGN region, RECT* rects, int maxRects);

HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE palette, UINT count);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// --- common ------------------------------------------------------------------------------
HGDIOBJ GetStockObject(int id);
// Stock objects are never deleted (the answer is still TRUE).
BOOL DeleteObject(HGDIOBJ object);
// The object's description: LOGPEN or EXTLOGPEN, LOGBRUSH, LOGFONTW, BITMAP or DIBSECTION,
// a WORD entry count for palettes. With a null buffer, the size needed.
int GetObjectW(HGDIOBJ object, int size, void* buffer);
DWORD GetObjectType(HGDIOBJ object);
bool IsValidGdiObject(HGDIOBJ object);

// The colour a COLORREF stands for: plain, palette-relative (0x02BBGGRR) and palette
// index (0x01000000 | index, looked up in `palette` or the default palette) forms.
COLORREF ResolveColor(COLORREF color, HPALETTE palette = nullptr);
