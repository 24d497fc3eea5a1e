// Windows metafiles and enhanced metafiles as handles over their bytes. The bytes are
// checked when a handle is made (header, and every record's size against the data), so a
// handle always holds a well-formed run of records; playback checks each record's fields
// again. Playing into a device context is declared in platform/metafile/MetaFileDC.h.
#pragma once

#include "platform/base/WinDef.h"

#include <string>

using RECTL = RECT;
using SIZEL = SIZE;
using POINTL = POINT;

constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520; // " EMF"
constexpr DWORD EMR_HEADER = 1;
constexpr DWORD EMR_EOF = 14;

// The header record of an enhanced metafile, with the fields added by later versions; the
// oldest files stop after szlMillimeters (88 bytes).
struct ENHMETAHEADER {
    DWORD iType = EMR_HEADER;
    DWORD nSize = 0;
    RECTL rclBounds;
    RECTL rclFrame;
    DWORD dSignature = ENHMETA_SIGNATURE;
    DWORD nVersion = 0x10000;
    DWORD nBytes = 0;
    DWORD nRecords = 0;
    WORD nHandles = 0;
    WORD sReserved = 0;
    DWORD nDescription = 0;
    DWORD offDescription = 0;
    DWORD nPalEntries = 0;
    SIZEL szlDevice;
    SIZEL szlMillimeters;
    DWORD cbPixelFormat = 0;
    DWORD offPixelFormat = 0;
    DWORD bOpenGL = 0;
    SIZEL szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);
constexpr DWORD kEnhMetaHeaderMinSize = 88;

// The header of a Windows metafile (the bits after a placeable header).
#pragma pack(push, 2)
struct METAHEADER {
    WORD mtType = 0;
    WORD mtHeaderSize = 0;
    WORD mtVersion = 0;
    DWORD mtSize = 0; // in 16-bit words, header included
    WORD mtNoObjects = 0;
    DWORD mtMaxRecord = 0;
    WORD mtNoParameters = 0;
};
#pragma pack(pop)
static_assert(sizeof(METAHEADER) == 18);

struct MetaFileObject;
struct EnhMetaFileObject;
using HMETAFILE = MetaFileObject*;
using HENHMETAFILE = EnhMetaFileObject*;

struct METAFILEPICT {
    LONG mm = 0;
    LONG xExt = 0;
    LONG yExt = 0;
    HMETAFILE hMF = nullptr;
};

// Enhanced metafiles. A handle is made only from bytes whose header is valid, whose record
// sizes are multiples of four and stay inside nBytes, and whose nBytes does not exceed the
// bytes given.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// With a null buffer the size in bytes; otherwise the bytes copied (0 when the buffer is
// smaller than the metafile).
UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* buffer);
// With a null header the header record's size; otherwise copies at most size bytes of it.
UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header);
// The description text stored in the header (application name, zero, picture name), or empty.
std::u16string GetEnhMetaFileDescription(HENHMETAFILE emf);
BOOL DeleteEnhMetaFile(HENHMETAFILE emf);
// With a null file name a copy in memory; otherwise writes the file and returns a handle
// to it (null when it cannot be written).
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE emf, LPCWSTR fileName);
// Reads an enhanced metafile file; null when it is missing or not a valid metafile.
HENHMETAFILE GetEnhMetaFileW(LPCWSTR fileName);

// Windows metafiles without the placeable header: a handle is made only from bytes whose
// header is valid, whose mtSize fits in the bytes given and whose records stay inside it.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
UINT GetMetaFileBitsEx(HMETAFILE mf, UINT size, void* buffer);
BOOL DeleteMetaFile(HMETAFILE mf);

// Read-only views for the players.
const BYTE* EnhMetaFileData(HENHMETAFILE emf, UINT* size);
const BYTE* MetaFileData(HMETAFILE mf, UINT* size);
