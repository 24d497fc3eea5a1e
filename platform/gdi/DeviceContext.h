// The device context behind every HDC: attributes, selected objects, mapping, clipping,
// saved states, and the drawing operations, with the graphics-interface rules the
// program's drawing code relies on:
// - a line leaves out its last pixel; rectangles and fills leave out their right and
//   bottom edges, so (0, 0, 10, 10) covers pixels 0 to 9;
// - ROP2 modes and ternary raster operations are exact bit operations on screen and
//   memory images, so an XOR line or an inverted rectangle drawn twice restores every
//   pixel;
// - text is placed by its cell top unless TA_BASELINE or TA_BOTTOM says otherwise, and
//   fonts with an escapement draw rotated;
// - blits between monochrome and colour surfaces use the text and background colours.
//
// Kinds: an image context draws into a QImage it does not own (windows' backing images,
// platform/qt/QtDrawing.h); a memory context draws into the bitmap selected into it; a
// printer context draws through Qt's printer (PDF files or print queues), where raster
// operations that need the destination's pixels are approximated; an information
// context only measures. None of this is thread-bound, but each context is used by one
// thread at a time.
//
// Intercepting: every operation that draws, selects or changes state is virtual. A
// derived context (the metafile recorder, a print-preview context) overrides the
// operations it needs to see, records or redirects them, and calls the base operation to
// keep the state bookkeeping (current position, selected objects, mapping, clipping,
// saved states) that later queries answer from. Operations that answer questions about
// the device (GetDeviceCaps, text measurement) are virtual too, so a recorder can answer
// them from its reference device. The CDC wrapper (platform/gdi/CDC.h) and the handle-level
// functions reach every context through these operations only.
//
// Coordinates are logical units unless a name says otherwise; regions given to
// SelectClipRgn and returned by GetClipRgn are in device units, as the interface has it.
#pragma once

#include "platform/base/WinGdi.h"

#include <memory>

struct DeviceContextPrivate;

class DeviceContext {
public:
    enum class Kind { Information, Memory, Image, Printer, Metafile };

    // An information context with the screen's capabilities (96 pixels per inch).
    DeviceContext();
    // A context of the given kind without a surface of its own: Memory starts with the
    // one-pixel monochrome bitmap; Metafile and Information take their capabilities from
    // `reference` (the screen when null).
    explicit DeviceContext(Kind kind, HDC reference = nullptr);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext();

    Kind GetKind() const;
    // OBJ_DC, OBJ_MEMDC or OBJ_ENHMETADC.
    virtual DWORD GetObjectType() const;
    bool IsPrinting() const;
    // True for a memory context holding a monochrome bitmap.
    bool HasMonochromeSurface() const;

    // --- objects ---------------------------------------------------------------------------
    // Pens, brushes, fonts and (memory contexts) bitmaps; answers the previous object of
    // that kind, or null when the handle is not a valid object of a selectable kind or a
    // bitmap selected into another context. A region is set as clip region instead
    // (answering its type cast to a handle, as the interface does).
    virtual HGDIOBJ SelectObject(HGDIOBJ object);
    virtual HGDIOBJ GetCurrentObject(UINT type) const;
    virtual HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground);
    // Colours are true colour everywhere: realising remaps nothing and answers 0.
    virtual UINT RealizePalette();
    virtual COLORREF SetDCBrushColor(COLORREF color);
    virtual COLORREF SetDCPenColor(COLORREF color);
    COLORREF GetDCBrushColor() const;
    COLORREF GetDCPenColor() const;

    // --- attributes ------------------------------------------------------------------------
    virtual COLORREF SetTextColor(COLORREF color);
    virtual COLORREF SetBkColor(COLORREF color);
    virtual int SetBkMode(int mode);
    virtual int SetROP2(int mode);
    virtual UINT SetTextAlign(UINT align);
    virtual int SetStretchBltMode(int mode);
    virtual int SetPolyFillMode(int mode);
    virtual int SetTextCharacterExtra(int extra);
    virtual BOOL SetBrushOrgEx(int x, int y, POINT* old);
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;
    int GetBkMode() const;
    int GetROP2() const;
    UINT GetTextAlign() const;
    int GetStretchBltMode() const;
    int GetPolyFillMode() const;
    int GetTextCharacterExtra() const;
    BOOL GetBrushOrgEx(POINT* org) const;

    // --- mapping ---------------------------------------------------------------------------
    virtual int SetMapMode(int mode);
    virtual BOOL SetWindowOrgEx(int x, int y, POINT* old);
    virtual BOOL SetWindowExtEx(int x, int y, SIZE* old);
    virtual BOOL SetViewportOrgEx(int x, int y, POINT* old);
    virtual BOOL SetViewportExtEx(int x, int y, SIZE* old);
    virtual BOOL OffsetWindowOrgEx(int dx, int dy, POINT* old);
    virtual BOOL OffsetViewportOrgEx(int dx, int dy, POINT* old);
    virtual BOOL ScaleViewportExtEx(int xNum, int xDenom, int yNum, int yDenom, SIZE* old);
    virtual BOOL ScaleWindowExtEx(int xNum, int xDenom, int yNum, int yDenom, SIZE* old);
    int GetMapMode() const;
    BOOL GetWindowOrgEx(POINT* p) const;
    BOOL GetWindowExtEx(SIZE* s) const;
    BOOL GetViewportOrgEx(POINT* p) const;
    BOOL GetViewportExtEx(SIZE* s) const;
    BOOL LPtoDP(POINT* points, int count) const;
    BOOL DPtoLP(POINT* points, int count) const;

    // --- saved states ----------------------------------------------------------------------
    // SaveDC answers the new state's number (1 for the first); RestoreDC takes a number
    // (that state, dropping the later ones) or a negative count back from the newest.
    virtual int SaveDC();
    virtual BOOL RestoreDC(int saved);

    // --- clipping --------------------------------------------------------------------------
    virtual int SelectClipRgn(HRGN region, int mode = RGN_COPY);
    virtual int IntersectClipRect(int left, int top, int right, int bottom);
    virtual int ExcludeClipRect(int left, int top, int right, int bottom);
    virtual int OffsetClipRgn(int dx, int dy);
    // 1 and the clip region (device units) copied into `region`; 0 without a clip region.
    int GetClipRgn(HRGN region) const;
    int GetClipBox(RECT* rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(const RECT* rect) const;

    // --- lines and shapes ------------------------------------------------------------------
    virtual BOOL MoveToEx(int x, int y, POINT* old);
    BOOL GetCurrentPositionEx(POINT* p) const;
    virtual BOOL LineTo(int x, int y);
    virtual BOOL Polyline(const POINT* points, int count);
    virtual BOOL PolylineTo(const POINT* points, DWORD count);
    virtual BOOL PolyPolyline(const POINT* points, const DWORD* counts, DWORD polylines);
    virtual BOOL Polygon(const POINT* points, int count);
    virtual BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
    virtual BOOL Rectangle(int left, int top, int right, int bottom);
    virtual BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    virtual BOOL Ellipse(int left, int top, int right, int bottom);
    virtual BOOL Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    virtual BOOL Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    virtual BOOL Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

    // --- fills -----------------------------------------------------------------------------
    virtual BOOL FillRect(const RECT* rect, HBRUSH brush);
    virtual BOOL FrameRect(const RECT* rect, HBRUSH brush);
    virtual BOOL InvertRect(const RECT* rect);
    virtual BOOL FillRgn(HRGN region, HBRUSH brush);
    virtual BOOL FrameRgn(HRGN region, HBRUSH brush, int width, int height);
    virtual BOOL InvertRgn(HRGN region);
    virtual BOOL PaintRgn(HRGN region);

    // --- bits ------------------------------------------------------------------------------
    virtual BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    virtual BOOL BitBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
    virtual BOOL StretchBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                            int heightSrc, DWORD rop);
    virtual BOOL TransparentBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                                int widthSrc, int heightSrc, UINT transparent);
    virtual BOOL AlphaBlend(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                            int heightSrc, BLENDFUNCTION blend);
    // Answers the number of scan lines drawn, 0 on failure (including layouts not read).
    virtual int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
                              int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
    virtual COLORREF SetPixel(int x, int y, COLORREF color);
    // CLR_INVALID outside the surface or the clip region, and on surfaces without pixels.
    COLORREF GetPixel(int x, int y) const;

    // --- text ------------------------------------------------------------------------------
    virtual BOOL ExtTextOutW(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                             const INT* dx);
    BOOL TextOutW(int x, int y, const char16_t* text, int count) {
        return ExtTextOutW(x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count), nullptr);
    }
    virtual BOOL GetTextExtentPoint32W(const char16_t* text, int count, SIZE* size) const;
    // How many characters fit into maxExtent, and the extent after each (either may be null).
    virtual BOOL GetTextExtentExPointW(const char16_t* text, int count, int maxExtent, int* fit, int* extents,
                                       SIZE* size) const;
    virtual BOOL GetTextMetricsW(TEXTMETRICW* metrics) const;
    virtual int GetTextFaceW(int count, char16_t* face) const;
    virtual BOOL GetCharWidth32W(UINT first, UINT last, INT* widths) const;

    // --- device ----------------------------------------------------------------------------
    virtual int GetDeviceCaps(int index) const;

    // --- documents (printer contexts; the others answer failure) -----------------------------
    virtual int StartDocW(const char16_t* documentName);
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();

    // Brings the pixel memory of every DIB section selected into a context up to date.
    static void FlushAllDibSections();
    // Called when a context is destroyed, so that wrappers made for its handle can go.
    static void SetDestroyListener(void (*listener)(HDC));

    DeviceContextPrivate* Private() const { return d.get(); }

protected:
    explicit DeviceContext(std::unique_ptr<DeviceContextPrivate> data);

private:
    std::unique_ptr<DeviceContextPrivate> d;
    friend struct DeviceContextPrivate;
};

// --- the same operations by handle, for code written against the plain interface --------
HDC CreateCompatibleDC(HDC dc);
// An information context: `driver` and `device` are not used, capabilities are the screen's.
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
int SetROP2(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
int SetMapMode(HDC dc, int mode);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* rect);
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop);
BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, UINT transparent);
BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                int heightSrc, BLENDFUNCTION blend);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc,
                  int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                 const INT* dx);
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Lays out and draws text in a rectangle with the DT_ flags; answers the text's height
// (with DT_CALCRECT, the rectangle is set to the text's extent instead of drawing).
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
// Font families the program can ask for: the installed ones and the names the platform
// maps onto them (Arial, Times New Roman, Tahoma, MS Sans Serif, ...). A non-empty face
// name in `filter` lists only that family.
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* filter, FONTENUMPROCW callback, LPARAM data, DWORD flags);
