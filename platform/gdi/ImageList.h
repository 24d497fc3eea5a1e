// Bitmap resources and image lists: pictures of the resource script (BMP or PNG files beside
// it) loaded as bitmaps, with or without the system-colour mapping of button pictures, and
// strips of equal pictures with a transparent colour, drawn by index.
#pragma once

#include "platform/system/Resources.h"
#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

// --- bitmap resources --------------------------------------------------------------------
// A colour bitmap (32 bits) of the BITMAP resource, searched as FindFileResource searches
// (a null module: the current resource module, then the program's own); null when there is
// none or its file cannot be read.
HBITMAP LoadBitmapW(HINSTANCE module, const char16_t* name);

struct COLORMAP {
    COLORREF from = 0;
    COLORREF to = 0;
};
// Loads the bitmap with colours exchanged: each pixel equal to a map entry's `from` colour
// takes its `to` colour. Without a map (null or count 0) the standard one of button
// pictures: black, dark grey (128), light grey (192) and white become the button text,
// shadow, face and highlight colours.
HBITMAP CreateMappedBitmap(HINSTANCE module, INT_PTR bitmapId, UINT flags, const COLORMAP* map, int mapCount);

// --- image lists ---------------------------------------------------------------------------
struct IMAGELIST;
using HIMAGELIST = IMAGELIST*;

constexpr UINT ILC_MASK = 0x1;
constexpr UINT ILC_COLOR = 0x0;
constexpr UINT ILC_COLOR4 = 0x4;
constexpr UINT ILC_COLOR8 = 0x8;
constexpr UINT ILC_COLOR16 = 0x10;
constexpr UINT ILC_COLOR24 = 0x18;
constexpr UINT ILC_COLOR32 = 0x20;

constexpr UINT ILD_NORMAL = 0x0;
constexpr UINT ILD_TRANSPARENT = 0x1;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct IMAGEINFO {
    HBITMAP hbmImage = nullptr; // the list's picture strip (owned by the list)
    HBITMAP hbmMask = nullptr;  // its monochrome mask: 1 where transparent
    int Unused1 = 0;
    int Unused2 = 0;
    RECT rcImage; // the image's place in the strip
};

// A list of cx x cy images; `initial` and `grow` only hint at capacity. Null for sizes
// that are not positive.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// A list of the pictures of a bitmap resource (searched as LoadBitmapW searches) cut into
// images cx wide, as high as the bitmap; pixels of the mask colour are transparent (none with
// CLR_NONE). A bitmap of the program's own module is read from the resource each time a
// picture of it is wanted instead of being held decoded beside it: a tool bar's strip holds
// dozens of pictures of which a few are shown. The list is decoded whole once something
// needs the strip itself (adding to it, drawing from it, its IMAGEINFO). Null when there is
// no such bitmap or it is narrower than one image.
HIMAGELIST ImageList_LoadBitmap(HINSTANCE module, const char16_t* name, int cx, int grow, COLORREF mask);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Cuts the bitmap into images of the list's width (a last partial image is dropped) and
// appends them; pixels of the mask colour are transparent. Answers the first new index, or
// -1 when nothing could be added.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
// Draws the image with its top-left corner at x, y; transparent pixels leave the target.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, UINT style);
