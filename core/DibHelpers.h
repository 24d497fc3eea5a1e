// Device-independent bitmaps held as one moveable block in the packed form: a 40-byte
// information header, the colour table (4 bytes per entry; for BI_BITFIELDS preceded by
// the three colour masks) and the pixel bits. BMP files are read and written through
// stream callbacks.
#pragma once

#include "core/CxxStreamCallbacks.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/system/GlobalMemory.h"

#include <string>

class CFile;

// Callbacks over an open file. File errors come back as short counts, never as exceptions.
void InitFileCallbacks(StreamCallbacks& callbacks, CFile* file);

// Colour-table entries of a 12-byte core header or an information header (its colours-used
// field when set, else 2, 16 or 256 for 1, 4 and 8 bits, else 0). The header must hold as
// many bytes as its size field says.
WORD DibNumColors(const void* header);
// Bytes between the header and the bits: 3 or 4 per colour, plus the masks of a 40-byte
// BI_BITFIELDS header.
UINT DibColorTableSize(const void* header);
// The block's 40-byte header with a zero image size and colour count filled in. False for a
// null block or one too small for a header.
bool GetDibInfo(HGLOBAL block, BITMAPINFOHEADER& header);

// A palette of the bitmap's colour table, or for a 24-bit bitmap without one a 256-colour
// cube; null for other bitmaps and for headers other than the 40-byte one. `available` is
// the number of bytes at header (header, colour table and what follows); the table is never
// read past it.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, std::size_t available);
HPALETTE CreateDibPaletteFromBlock(HGLOBAL block);

// Reads a BMP file, or a bare bitmap header followed by its colour table and bits, into a
// new block; null for anything that is not a readable bitmap. Bits cut short are left zero.
HGLOBAL ReadDibThroughCallbacks(const StreamCallbacks& callbacks);
// Writes the block as a BMP file (file header, then the block). False when the block is
// not a bitmap or a write comes back short.
bool WriteDibThroughCallbacks(const StreamCallbacks& callbacks, HGLOBAL block);
// Writes the block as a BMP file, replacing the file only when it is complete.
bool WriteDibFile(const std::u16string& fileName, HGLOBAL block);
