// Icons: the pictures of the resource script's ICON statements (icon files holding one or
// more sizes, or a single PNG picture) loaded at the size a caller asks for, drawn onto
// device contexts, and taken apart into their colour and mask bitmaps. Icons share the
// cursors' handles, so a static control or button shows them as it shows a cursor.
#pragma once

#include "platform/system/Resources.h"
#include "platform/base/WinCtrls.h"
#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

constexpr UINT IMAGE_CURSOR = 2;

constexpr UINT LR_DEFAULTCOLOR = 0x0;
constexpr UINT LR_DEFAULTSIZE = 0x40;
constexpr UINT LR_SHARED = 0x8000;

constexpr UINT DI_MASK = 0x1;
constexpr UINT DI_IMAGE = 0x2;
constexpr UINT DI_NORMAL = 0x3;
constexpr UINT DI_DEFAULTSIZE = 0x8;

struct ICONINFO {
    BOOL fIcon = TRUE;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = nullptr;
    HBITMAP hbmColor = nullptr;
};

// An icon resource at cx by cy pixels (0: the system's icon size with LR_DEFAULTSIZE, else
// the size of the resource's first picture). An icon file gives its picture of that size,
// or its nearest larger one scaled down (the largest scaled up when all are smaller).
// IMAGE_CURSOR and IMAGE_BITMAP load as LoadCursor and LoadBitmapW do. Loaded icons are
// kept for the program's life and shared by every caller, as shared loads are: destroying
// one does nothing. A null module searches as FindFileResource does.
HANDLE LoadImageW(HINSTANCE module, const char16_t* name, UINT type, int cx, int cy, UINT flags);
// The icon at the system's icon size.
HICON LoadIconW(HINSTANCE module, const char16_t* name);
BOOL DestroyIcon(HICON icon);

// The icon's colour bitmap (32 bits, alpha dropped) and its monochrome mask of the same
// size (set bits where the icon is transparent), which the caller deletes. Fails for a
// null handle and for the system's pointer shapes, which have no pictures of their own.
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// Draws the icon at x, y (logical units) stretched to cx by cy (0: its own size, or the
// system's icon size with DI_DEFAULTSIZE). DI_NORMAL blends it with its transparency,
// DI_IMAGE copies its colours alone, DI_MASK combines its mask with what is there (AND).
// Icons do not animate: the step and the flicker-free brush are not used.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
// DrawIconEx at the system's icon size.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
