// A loaded picture metafile: a placeable Windows metafile (22-byte placeable header in
// front of the Windows metafile bits) or an enhanced metafile, with its headers; and the
// functions that load, save, compare and play it.
#pragma once

#include "platform/system/GlobalMemory.h"
#include "platform/metafile/MetaFile.h"

#include <cstddef>
#include <cstdint>

class CDC;

#pragma pack(push, 2)
struct PlaceableMetafileHeader {
    DWORD key = 0x9AC6CDD7;
    WORD metafile = 0;
    SHORT left = 0;
    SHORT top = 0;
    SHORT right = 4320;
    SHORT bottom = 4320;
    WORD unitsPerInch = 1440;
    DWORD reserved = 0;
    WORD checksum = 0;
};
#pragma pack(pop)
static_assert(sizeof(PlaceableMetafileHeader) == 22);

constexpr DWORD kPlaceableMetafileKey = 0x9AC6CDD7;
// 3779 pixels per metre make exactly 96 dots per inch, so an inch is 96000/3779 mm.
constexpr double kHimetricPerInch = 9600000.0 / 3779.0;

enum MetafileKind : std::int32_t {
    kMetafileEmpty = 0,
    kMetafilePlain = 1, // only while parsing: a Windows metafile without placeable header
    kMetafilePlaceable = 3,
    kMetafileEnhanced = 4
};

// Owns its handles and header copy: moving hands them over, copying is not allowed.
struct MetafileRecord {
    HMETAFILE metafile = nullptr;
    std::int32_t kind = kMetafileEmpty;
    PlaceableMetafileHeader placeable;
    METAFILEPICT picture;
    METAHEADER header;
    HENHMETAFILE enhMetafile = nullptr;
    ENHMETAHEADER* enhHeader = nullptr; // at least 108 bytes, zero beyond the stored header

    MetafileRecord();
    ~MetafileRecord();
    MetafileRecord(const MetafileRecord&) = delete;
    MetafileRecord& operator=(const MetafileRecord&) = delete;
    MetafileRecord(MetafileRecord&& other) noexcept;
    MetafileRecord& operator=(MetafileRecord&& other) noexcept;
};

// Forgets (does not free) what the record held and sets the placeable defaults.
void InitMetafileRecord(MetafileRecord& record);
bool MetafileIsEmpty(const MetafileRecord& record);
void FreeMetafile(MetafileRecord& record);
// Recognises a placeable or enhanced metafile in size bytes at data.
bool ParseMetafileHeader(MetafileRecord& record, const void* data, std::size_t size);
// Loads the record from a placeable or enhanced metafile's bytes; false leaves it empty.
bool SetMetafileBits(MetafileRecord& record, UINT size, const void* data);
UINT GetMetafileBitsSize(const MetafileRecord& record);
// The bytes in a new block (a placeable metafile with its 22-byte header); nothing for an
// empty record. False when memory runs out.
bool GetMetafileBits(const MetafileRecord& record, UINT& size, HGLOBAL& block);
void ComputePictureExtent(MetafileRecord& record);
ENHMETAHEADER* CopyEnhMetafileHeader(HENHMETAFILE metafile);

// Kind 3: the placeable box mapped onto the device rectangle; kind 4: MM_TEXT.
void PrepareMetafileDC(const MetafileRecord& record, CDC* dc, const RECT& deviceRect, CDC* referenceDC);
// Plays the metafile into rect (logical units of dc); the context's state is kept. True
// when there is nothing to play.
bool PlayMetafileRecord(const MetafileRecord& record, CDC* dc, CDC* referenceDC, const RECT& rect);

bool EnhHeadersEqual(const MetafileRecord& a, const MetafileRecord& b);
bool PlaceableHeadersEqual(const MetafileRecord& a, const MetafileRecord& b);
bool MetaHeadersEqual(const MetafileRecord& a, const MetafileRecord& b);
bool MetafileBitsEqual(const MetafileRecord& a, const MetafileRecord& b);
bool MetafilesEqual(const MetafileRecord& a, const MetafileRecord& b);
