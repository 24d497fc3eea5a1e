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

// Record functions of Windows metafiles, as the file format numbers them.
enum WmfRecordFunction : WORD {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_FLOODFILL = 0x0419,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_FRAMEREGION = 0x0429,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_EXTFLOODFILL = 0x0548,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
};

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
// header is valid and whose records stay inside mtSize and the bytes given. A size that
// counts more than the bytes given is cut to them (the handle's header says what it holds);
// a record cut short is refused.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
UINT GetMetaFileBitsEx(HMETAFILE mf, UINT size, void* buffer);
BOOL DeleteMetaFile(HMETAFILE mf);

// Read-only views for the players.
const BYTE* EnhMetaFileData(HENHMETAFILE emf, UINT* size);
const BYTE* MetaFileData(HMETAFILE mf, UINT* size);
