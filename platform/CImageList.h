// Image lists: rows of equal-sized images cut from a bitmap strip, with a mask colour that
// becomes transparent. Tool bars draw their buttons from them.
#pragma once

#include "platform/CGdiObject.h"
#include "platform/Resources.h"

#include <memory>

struct ImageListData;
using HIMAGELIST = ImageListData*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList();

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Cuts the bitmap into images as wide as the list's; pixels of the mask colour become
    // transparent. Answers the index of the first image added, or -1.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int GetImageCount() const;
    SIZE GetImageSize() const;
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    // Takes over a list made elsewhere (the list is then this object's to delete).
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();

    HIMAGELIST m_hImageList = nullptr;
};

// Draws image `index` at (x, y) of the context.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// A bitmap resource of the module (BITMAP statements of the resource script); null when
// there is none.
HBITMAP LoadBitmap(HINSTANCE hInstance, const char16_t* lpBitmapName);
