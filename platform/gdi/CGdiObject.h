// The framework's wrappers of GDI objects. A wrapper owns the handle it created or was
// attached to and deletes it when destroyed. FromHandle answers the wrapper that owns a
// handle, or a temporary one that lives as long as the handle does (so the object a
// SelectObject call hands back can be selected again later).
#pragma once

#include "platform/base/AfxTypes.h"
#include "platform/base/CObject.h"
#include "platform/gdi/GdiObjects.h"

// CDC.h includes this header, so the class is only declared here; the .cpp includes CDC.h to reach
// its members.
class CDC;

// Base of the typed wrappers. Copying is deleted because two wrappers of one handle would both
// delete it. The destructor has to be virtual, since temporary wrappers are destroyed through a
// CGdiObject pointer.
class CGdiObject : public CObject {
public:
    // Null while nothing is held. Attach and Detach change it together with the permanent map;
    // assigning it directly leaves the map out of step.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    ~CGdiObject() override;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, void* buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    // Changes nothing; answers only whether an object is held.
    BOOL UnrealizeObject() { return m_hObject != nullptr; }

private:
    friend struct CGdiObjectMaps;
    // Set by FromHandle, through CGdiObjectMaps, on wrappers that don't own their handle; the
    // destructor then skips the deletion.
    bool m_temporary = false;

public:
    static CGdiObject* FromHandle(HGDIOBJ object);

protected:
    // Takes a freshly created handle; fails (and deletes nothing) on a null one.
    BOOL Take(HGDIOBJ object);
};

// The creating constructors can't report failure; the handle is still null afterwards, so test
// that, or default-construct and check what CreatePen answers.
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr) {
        CreatePen(style, width, brush, styleCount, styles);
    }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
                   const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* pen);
    int GetLogPen(LOGPEN* pen) const;
    int GetExtLogPen(EXTLOGPEN* pen) const;
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // The cast is unchecked. It holds for temporary wrappers because their class was chosen by
    // object type; a handle attached by hand must sit in a wrapper of the matching class. The same
    // goes for the other typed FromHandle methods.
    static CPen* FromHandle(HPEN pen) { return static_cast<CPen*>(CGdiObject::FromHandle(pen)); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, so a plain colour number doesn't become a brush by implicit conversion.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    // CBitmap is defined further down, so the parameter type is declared in place with its class
    // keyword.
    explicit CBrush(class CBitmap* bitmap);
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    int GetLogBrush(LOGBRUSH* brush) const;
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush) { return static_cast<CBrush*>(CGdiObject::FromHandle(brush)); }
};

// Has no creating constructors: a font is empty until a Create method succeeds or a handle is
// attached.
class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTW* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCWSTR faceName);
    // Sizes in tenths of a point, turned into a character height for the DC's resolution
    // and mapping (the screen's without a DC).
    BOOL CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc = nullptr);
    // Reads lfHeight as tenths of a point, so 120 means 12 points; the other fields are passed on
    // unchanged. Answers FALSE for a null font.
    BOOL CreatePointFontIndirect(const LOGFONTW* font, CDC* dc = nullptr);
    int GetLogFont(LOGFONTW* font) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font) { return static_cast<CFont*>(CGdiObject::FromHandle(font)); }
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(const BITMAP* bitmap);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Makes an ordinary compatible bitmap; nothing marks it as discardable.
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height) {
        return CreateCompatibleBitmap(dc, width, height);
    }
    int GetBitmap(BITMAP* bitmap) const;
    DWORD GetBitmapBits(DWORD bytes, void* bits) const;
    DWORD SetBitmapBits(DWORD bytes, const void* bits);
    CSize GetBitmapDimension() const { return m_dimension; }
    CSize SetBitmapDimension(int width, int height) {
        CSize old = m_dimension;
        m_dimension = CSize(width, height);
        return old;
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap) {
        return static_cast<CBitmap*>(CGdiObject::FromHandle(bitmap));
    }

private:
    // A size set by the caller, independent of the pixel size that GetBitmap reports. It belongs
    // to the wrapper and not to the GDI object, so another wrapper of the same bitmap doesn't see
    // it, and attaching or deleting a bitmap doesn't reset it.
    CSize m_dimension;
};

// The Create methods replace the held handle, while CombineRgn, CopyRgn, OffsetRgn and SetRectRgn
// work on the region already held, so one has to be created or attached first.
class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(const RECT* rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source);
    BOOL EqualRgn(const CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(RECT* rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(const RECT* rect) const;
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(const RECT* rect) { SetRectRgn(rect->left, rect->top, rect->right, rect->bottom); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region) { return static_cast<CRgn*>(CGdiObject::FromHandle(region)); }
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* palette);
    // The colour cube and greys a true-colour device dithers to (256 entries).
    BOOL CreateHalftonePalette(CDC* dc);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
    UINT GetNearestPaletteIndex(COLORREF color) const;
    BOOL ResizePalette(UINT count);
    // Writes the entries into the palette object and drops the count that SetPaletteEntries
    // answers.
    void AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries) {
        SetPaletteEntries(start, count, entries);
    }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE palette) {
        return static_cast<CPalette*>(CGdiObject::FromHandle(palette));
    }
};
