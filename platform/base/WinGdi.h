// Drawing types and numbers of the graphics interface the program's code is written
// against: object handles, logical pens, brushes, fonts and palettes, text metrics,
// bitmap headers, and the codes of raster operations, alignments and device
// capabilities. The numbers are those that stored metafiles and bitmaps carry, so they
// must not change.
#pragma once

#include "platform/base/WinDef.h"

using ULONG_PTR = std::uintptr_t;

// --- handles -----------------------------------------------------------------------------
// GDI objects live in one handle table (platform/gdi/GdiObjects.h); a handle is a checked
// index into it, typed so that a pen cannot be passed where a font is expected.
using HGDIOBJ = void*;
// These tag structs are declared without a body, and the handles are pointers to them. HPEN and
// HFONT are therefore unrelated pointer types that don't convert into each other, while each
// converts implicitly to the void* HGDIOBJ. The way back from HGDIOBJ needs a cast, and there the
// compiler no longer checks the kind.
struct HPEN__;
struct HBRUSH__;
struct HFONT__;
struct HBITMAP__;
struct HRGN__;
struct HPALETTE__;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HPALETTE = HPALETTE__*;

// A device-context handle points straight at the context object (platform/gdi/DeviceContext.h).
class DeviceContext;
using HDC = DeviceContext*;

// --- object types and stock objects ------------------------------------------------------
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
// Contexts have four codes, not one: a test for "is this a device context" has to accept OBJ_DC,
// OBJ_METADC, OBJ_MEMDC and OBJ_ENHMETADC. Pens are split in the same way, into OBJ_PEN and
// OBJ_EXTPEN.
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_METADC = 4;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_METAFILE = 9;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_EXTPEN = 11;
constexpr DWORD OBJ_ENHMETADC = 12;
constexpr DWORD OBJ_ENHMETAFILE = 13;

// Stock brushes, pens, fonts and the palette share one run of numbers, so the index alone tells
// the kind of object. The number 9 has no name here, so a loop or table over the run has to allow
// for the gap.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// --- colours -----------------------------------------------------------------------------
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// This has the same type and bits as CLR_INVALID, so the compiler can't tell them apart. Neither
// equals a result of RGB(), whose high byte is 0.
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
// An index into the selected palette (high byte 0x01).
constexpr COLORREF PALETTEINDEX(WORD index) {
    // The index is a WORD and fills only the low 16 bits, so it can't disturb the marker: index 5
    // gives 0x01000005. GetRValue on that would answer 5, which is part of the index and not a red
    // level, so the high byte has to be looked at first.
    return 0x01000000u | index;
}

// --- pens --------------------------------------------------------------------------------
constexpr UINT PS_SOLID = 0;
// The styles are numbers, not flags: PS_DASH | PS_DOT is 3, which is PS_DASHDOT. Mask with
// PS_STYLE_MASK and compare for equality.
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_USERSTYLE = 7;
constexpr UINT PS_ALTERNATE = 8;
// A pen style packs four fields: line style in bits 0-3, end cap in bits 8-11, join in bits 12-15
// and type in bits 16-19. For example PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is
// 0x00012201, and masking it with PS_JOIN_MASK gives back 0x2000.
constexpr UINT PS_STYLE_MASK = 0x0000000F;
// The round cap, round join and cosmetic type are all zero, so a plain & can't detect them. Apply
// the field's mask and compare the result with zero.
constexpr UINT PS_ENDCAP_ROUND = 0x00000000;
constexpr UINT PS_ENDCAP_SQUARE = 0x00000100;
constexpr UINT PS_ENDCAP_FLAT = 0x00000200;
constexpr UINT PS_ENDCAP_MASK = 0x00000F00;
constexpr UINT PS_JOIN_ROUND = 0x00000000;
constexpr UINT PS_JOIN_BEVEL = 0x00001000;
constexpr UINT PS_JOIN_MITER = 0x00002000;
constexpr UINT PS_JOIN_MASK = 0x0000F000;
constexpr UINT PS_COSMETIC = 0x00000000;
constexpr UINT PS_GEOMETRIC = 0x00010000;
constexpr UINT PS_TYPE_MASK = 0x000F0000;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    // A POINT although a width is one number: Windows takes the width from x and ignores y.
    POINT lopnWidth{};
    COLORREF lopnColor = 0;
};

// --- brushes -----------------------------------------------------------------------------
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr UINT BS_DIBPATTERNPT = 6;

// Zero is a real hatch style and also the default of lbHatch, so a LOGBRUSH whose style is set to
// BS_HATCHED and nothing else asks for horizontal lines.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    ULONG_PTR lbHatch = 0; // hatch style, or the pattern bitmap handle
};

// The extended pen as GetObject reports it (no user style entries are kept).
struct EXTLOGPEN {
    // Holds the whole combined style word, so the PS_ masks apply before any comparison with a
    // single style.
    DWORD elpPenStyle = PS_SOLID;
    DWORD elpWidth = 0;
    UINT elpBrushStyle = BS_SOLID;
    COLORREF elpColor = 0;
    ULONG_PTR elpHatch = 0;
    DWORD elpNumEntries = 0;
    // One element is declared because the array has to have a size; elpNumEntries at 0 says that
    // it holds nothing.
    DWORD elpStyleEntry[1] = {0};
};

// --- fonts -------------------------------------------------------------------------------
constexpr int LF_FACESIZE = 32;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
// The default is 1, not 0. A LOGFONTW left at its initial zeros therefore asks for ANSI_CHARSET,
// and a caller who wants the default set has to store this value.
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;

constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
// The low four bits hold one precision number, and the values above them are independent flags.
// 0x12 is CLIP_STROKE_PRECIS with CLIP_LH_ANGLES; mask before comparing the number.
constexpr BYTE CLIP_MASK = 0x0F;
constexpr BYTE CLIP_LH_ANGLES = 0x10;
constexpr BYTE CLIP_TT_ALWAYS = 0x20;

constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;

// The pitch takes the low bits of lfPitchAndFamily and the family the high four, so FIXED_PITCH |
// FF_MODERN is 0x31. In tmPitchAndFamily the low bits are the TMPF_ flags instead, and there bit 0
// has the opposite sense, so the low bits can't be copied from one byte to the other.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means a variable-pitch font.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

struct LOGFONTW {
    // The sign chooses the measure: a positive height is the cell height, a negative one the
    // character height without internal leading, and 0 asks for a default size.
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    // Angles are in tenths of a degree, so 900 is a quarter turn counter-clockwise.
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    // The 32 units include the terminating zero, which leaves 31 for the name itself.
    WCHAR lfFaceName[LF_FACESIZE] = {0};
};
using LOGFONT = LOGFONTW;

struct TEXTMETRICW {
    // The height is ascent plus descent. Internal leading is already inside it and external
    // leading is not: with ascent 13, descent 3 and external leading 1, the height is 16 and lines
    // are set 17 apart.
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    WCHAR tmFirstChar = 0;
    WCHAR tmLastChar = 0;
    WCHAR tmDefaultChar = 0;
    WCHAR tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICW;

// Font-family enumeration: one call per family; a zero answer ends the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);

// --- palettes ----------------------------------------------------------------------------
constexpr BYTE PC_RESERVED = 0x01;
// With this flag the first two bytes of the entry are no colour: they form a 16-bit index into the
// hardware palette.
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

// A palette description: the header and palNumEntries entries that follow it in memory
// (the array is declared with one entry, as the stored form has it).
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    // Since one entry is part of the struct, n entries need sizeof(LOGPALETTE) + (n - 1) *
    // sizeof(PALETTEENTRY) bytes. For 256 entries that is 8 + 255 * 4 = 1028. The block has to be
    // allocated at that size before entries past the first are written.
    PALETTEENTRY palPalEntry[1];
};

// --- bitmaps -----------------------------------------------------------------------------
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit indexes into the selected palette instead of RGBQUADs, so 256
// entries take 512 bytes and not 1024. Code that steps over the table has to know which form it
// has.
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    // Bytes from one row to the next, including padding, so rows are stepped by this and not by a
    // size computed from the width. DIB rows are padded to 4 bytes: 5 pixels at 24 bits are 15
    // bytes and occupy 16.
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// The 40-byte information header of a device-independent bitmap.
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    // A positive height means that the bottom row is stored first, a negative one that the top row
    // is. Sizes have to be computed from the absolute value.
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    // May be 0 for BI_RGB, where the size follows from the row length and the height; compressed
    // data needs the real number.
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    // Zero means the full table for depths up to 8 bits, such as 256 entries at 8 bits, and not an
    // empty table.
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
// The header is stored byte for byte, so a member of another width has to break the build here
// instead of shifting the fields of saved bitmaps.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first here, while PALETTEENTRY and COLORREF have red in their lowest byte. Copying
// between them as raw bytes would swap red and blue.
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

// A header followed by its colour table (declared with one entry, as stored).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3] = {0, 0, 0};
    // Null when the pixels don't come from a file mapping; dsOffset has a meaning only together
    // with a mapping.
    HANDLE dshSection = nullptr;
    DWORD dsOffset = 0;
};

// --- regions -----------------------------------------------------------------------------
constexpr int RGN_AND = 1;
// The modes are numbers to compare, not bits: RGN_AND | RGN_OR would be RGN_XOR.
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0; // the ERROR answer of the region functions
// An empty region is a successful result, distinct from the zero of RGN_ERROR, so a test for
// nonzero lets it through.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// The two modes differ where an outline crosses itself: for a five-pointed star drawn in one
// stroke, ALTERNATE leaves the centre empty and WINDING fills it.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// --- raster operations -------------------------------------------------------------------
constexpr int R2_BLACK = 1;
// Each code less one is a 4-bit truth table, indexed by pen * 2 + destination. R2_COPYPEN is 13,
// so 12 or binary 1100: the result is 1 exactly where the pen bit is 1.
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary codes: bits 16-23 are the truth table over pattern, source and destination.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
// The table's index is pattern * 4 + source * 2 + destination. 0x88 has bits 3 and 7 set, so the
// result is 1 where source and destination both are. When the two hex digits of the table are
// equal, as here, the pattern has no influence.
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
// The truth table is zero but the code is not, because the low word is part of it. Compare whole
// codes.
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

constexpr BYTE AC_SRC_OVER = 0x00;
// Turns on the source's own alpha, for which Windows expects colours already multiplied by it:
// half-transparent pure red is stored as red 128, alpha 128. SourceConstantAlpha at 255 adds no
// further fading.
constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

// --- text --------------------------------------------------------------------------------
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the bit of TA_RIGHT, as TA_BASELINE contains that of TA_BOTTOM. A test for right
// alignment therefore has to be (align & TA_CENTER) == TA_RIGHT, or centred text would pass it
// too.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
constexpr UINT TA_MASK = TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING;

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_PDY = 0x2000;

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
// With this flag Windows reads bits 8-15 as the tab width, where other flags live. A width of 8 is
// 0x0800, the same bit as DT_NOPREFIX, so the flags in that byte can't be combined with it.
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
// Lets the ellipsis styles write the shortened text back into the caller's buffer, which therefore
// has to be writable and have room for added characters.
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// --- mapping modes -----------------------------------------------------------------------
constexpr int MM_TEXT = 1;
// From here to MM_TWIPS, y grows upwards and units are physical lengths, while in MM_TEXT y grows
// downwards in pixels. Code that assumes top < bottom breaks when the mode changes.
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// --- device capabilities -----------------------------------------------------------------
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
// Bits for one plane; the colour depth is this value times PLANES.
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMMARKERS = 20;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int PDEVICESIZE = 26;
constexpr int CURVECAPS = 28;
constexpr int LINECAPS = 30;
constexpr int POLYGONALCAPS = 32;
constexpr int TEXTCAPS = 34;
constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
// Pixels per logical inch, the base for font sizes: 12 points at 96 are 12 * 96 / 72 = 16 pixels.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int SCALINGFACTORX = 114;
constexpr int SCALINGFACTORY = 115;

constexpr int DT_PLOTTER = 0;
// The DT_ prefix is shared with the text flags, and values coincide: DT_RASPRINTER and DT_RIGHT
// are both 2. These belong only to the TECHNOLOGY answer.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BANDING = 0x0002;
constexpr int RC_SCALING = 0x0004;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_GDI20_OUTPUT = 0x0010;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_BIGFONT = 0x0400;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_FLOODFILL = 0x1000;
constexpr int RC_STRETCHDIB = 0x2000;

constexpr int TC_OP_CHARACTER = 0x0001;
constexpr int TC_OP_STROKE = 0x0002;
constexpr int TC_CP_STROKE = 0x0004;
constexpr int TC_CR_90 = 0x0008;
constexpr int TC_CR_ANY = 0x0010;
constexpr int TC_SF_X_YINDEP = 0x0020;
constexpr int TC_SA_DOUBLE = 0x0040;
constexpr int TC_SA_INTEGER = 0x0080;
constexpr int TC_SA_CONTIN = 0x0100;
constexpr int TC_EA_DOUBLE = 0x0200;
constexpr int TC_IA_ABLE = 0x0400;
constexpr int TC_UA_ABLE = 0x0800;
constexpr int TC_SO_ABLE = 0x1000;
constexpr int TC_RA_ABLE = 0x2000;
constexpr int TC_VA_ABLE = 0x4000;
constexpr int TC_SCROLLBLT = 0x00010000;

constexpr int CC_CIRCLES = 1;
constexpr int CC_PIE = 2;
constexpr int CC_CHORD = 4;
constexpr int CC_ELLIPSES = 8;
constexpr int CC_WIDE = 16;
constexpr int CC_STYLED = 32;
constexpr int CC_WIDESTYLED = 64;
constexpr int CC_INTERIORS = 128;
constexpr int CC_ROUNDRECT = 256;
constexpr int LC_POLYLINE = 2;
constexpr int LC_WIDE = 16;
constexpr int LC_STYLED = 32;
constexpr int LC_WIDESTYLED = 64;
constexpr int LC_INTERIORS = 128;
// PC_ also names palette entry flags: PC_POLYGON and PC_RESERVED are both 1. These bits belong to
// the POLYGONALCAPS answer.
constexpr int PC_POLYGON = 1;
constexpr int PC_RECTANGLE = 2;
constexpr int PC_WINDPOLYGON = 4;
constexpr int PC_SCANLINE = 8;
constexpr int PC_WIDE = 16;
constexpr int PC_STYLED = 32;
constexpr int PC_WIDESTYLED = 64;
constexpr int PC_INTERIORS = 128;
constexpr int CP_RECTANGLE = 1;
constexpr int CP_REGION = 2;
