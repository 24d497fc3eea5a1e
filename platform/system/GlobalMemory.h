// Global memory blocks: the unit in which the clipboard, packed bitmaps and picture bytes
// are handed around. A block has a fixed size until it is reallocated; locking gives its
// address. Blocks never move while locked.
#pragma once

#include "platform/base/WinDef.h"

using HGLOBAL = HANDLE;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A new block of `bytes` bytes (cleared with GMEM_ZEROINIT), or null when memory fails.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Resizes the block (its contents kept up to the smaller size); null when memory fails,
// and the block is then unchanged. A locked block cannot be resized.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);
void* GlobalLock(HGLOBAL block);
// True while the block is still locked by someone else.
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Frees the block and returns null; a handle that is no block comes back unchanged.
HGLOBAL GlobalFree(HGLOBAL block);
