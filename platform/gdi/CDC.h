// CDC: the framework's device-context object over an HDC. Output goes to m_hDC; questions
// about the device (metrics, capabilities, text extents) go to m_hAttribDC, which is the
// same context except for recorders such as a metafile DC, whose attribute context is the
// reference device. Attributes set through a CDC are set on both.
//
// A CDC owns the HDC it created or was attached to and deletes it when destroyed (paint
// and client DCs of windows release theirs the window's way). FromHandle answers the CDC
// that owns an HDC, or a temporary one that lives as long as the HDC does.
//
// Drawing is done by the context behind the handle (platform/gdi/DeviceContext.h): a derived
// context intercepts drawing there, so a CDC needs no virtual drawing operations.
#pragma once

#include "platform/base/AfxTypes.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/metafile/MetaFile.h"

#include <string>

class CDC : public CObject {
public:
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    ~CDC() override;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);

    BOOL Attach(HDC dc);
    HDC Detach();
    void SetAttribDC(HDC dc) { m_hAttribDC = dc; }
    void SetOutputDC(HDC dc) { m_hDC = dc; }
    void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    void ReleaseOutputDC() { m_hDC = nullptr; }

    // A memory DC compatible with `dc` (the screen when null), holding a 1 x 1
    // monochrome bitmap until a bitmap is selected.
    BOOL CreateCompatibleDC(CDC* dc);
    // An information DC: measures and answers capabilities, draws nothing.
    BOOL CreateIC(LPCWSTR driver = nullptr, LPCWSTR device = nullptr, LPCWSTR output = nullptr,
                  const void* initData = nullptr);
    BOOL DeleteDC();

    BOOL IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const;

    // --- objects ---------------------------------------------------------------------------
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    // A region becomes the clip region; answers its type.
    int SelectObject(CRgn* region);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int index);
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette();
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPalette* GetCurrentPalette() const;

    // --- attributes ------------------------------------------------------------------------
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    int SetROP2(int mode);
    UINT SetTextAlign(UINT align);
    int SetStretchBltMode(int mode);
    int SetPolyFillMode(int mode);
    int SetTextCharacterExtra(int extra);
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;
    int GetBkMode() const;
    int GetROP2() const;
    UINT GetTextAlign() const;
    int GetStretchBltMode() const;
    int GetPolyFillMode() const;
    CPoint GetBrushOrg() const;

    // --- mapping ---------------------------------------------------------------------------
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CSize SetWindowExt(int x, int y);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CSize SetViewportExt(int x, int y);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    CPoint GetWindowOrg() const;
    CSize GetWindowExt() const;
    CPoint GetViewportOrg() const;
    CSize GetViewportExt() const;
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void LPtoDP(SIZE* size) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    void DPtoLP(SIZE* size) const;

    // --- saved states and clipping -----------------------------------------------------------
    int SaveDC();
    BOOL RestoreDC(int saved);
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect) {
        return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* rect) {
        return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int OffsetClipRgn(int dx, int dy);
    int GetClipBox(RECT* rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    BOOL RectVisible(const RECT* rect) const;

    // --- lines and shapes ------------------------------------------------------------------
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(const RECT* rect, POINT p) {
        return RoundRect(rect->left, rect->top, rect->right, rect->bottom, p.x, p.y);
    }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    BOOL Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    BOOL Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

    // --- fills -----------------------------------------------------------------------------
    void FillRect(const RECT* rect, CBrush* brush);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* region);
    BOOL PaintRgn(CRgn* region);
    // Fills with a colour through an opaque text output of no text: the background colour
    // stays set to `color` afterwards.
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    // Left and top edges in one colour, right and bottom in the other, one pixel wide.
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    // A dotted rectangle drawn by inversion, so drawing it again removes it.
    void DrawFocusRect(const RECT* rect);

    // --- bits ------------------------------------------------------------------------------
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, DWORD rop);
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                        int heightSrc, UINT transparent);
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, BLENDFUNCTION blend);
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc, int heightSrc,
                      const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    BOOL SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    // --- text ------------------------------------------------------------------------------
    BOOL TextOut(int x, int y, const char16_t* text, int count);
    BOOL TextOut(int x, int y, const std::u16string& text) {
        return TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
    }
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                    const INT* dx = nullptr);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const std::u16string& text,
                    const INT* dx = nullptr) {
        return ExtTextOut(x, y, options, rect, text.c_str(), static_cast<UINT>(text.size()), dx);
    }
    int DrawText(const char16_t* text, int count, RECT* rect, UINT format);
    int DrawText(const std::u16string& text, RECT* rect, UINT format) {
        return DrawText(text.c_str(), static_cast<int>(text.size()), rect, format);
    }
    CSize GetTextExtent(const char16_t* text, int count) const;
    CSize GetTextExtent(const std::u16string& text) const {
        return GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    }
    // The same measured on the output context.
    CSize GetOutputTextExtent(const char16_t* text, int count) const;
    CSize GetOutputTextExtent(const std::u16string& text) const {
        return GetOutputTextExtent(text.c_str(), static_cast<int>(text.size()));
    }
    BOOL GetTextExtentExPoint(const char16_t* text, int count, int maxExtent, int* fit, int* extents,
                              SIZE* size) const;
    BOOL GetTextMetrics(TEXTMETRICW* metrics) const;
    BOOL GetOutputTextMetrics(TEXTMETRICW* metrics) const;
    int GetTextFace(int count, char16_t* face) const;
    std::u16string GetTextFace() const;
    BOOL GetCharWidth(UINT first, UINT last, INT* widths) const;

    // --- metafiles (platform/metafile/MetaFileDC.h) ---------------------------------------------------
    // A Windows metafile in the current mapping; an enhanced one with its frame filling
    // `bounds` (logical units).
    BOOL PlayMetaFile(HMETAFILE metafile);
    BOOL PlayMetaFile(HENHMETAFILE metafile, const RECT* bounds);

    // --- documents -------------------------------------------------------------------------
    int StartDoc(const char16_t* documentName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

private:
    friend struct CDCMaps;
    bool m_temporary = false;
};
