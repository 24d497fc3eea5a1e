/*
 * Turns the bytes of a placeable or enhanced metafile into a GDI handle plus copies of its
 * headers, and writes such a record back as bytes, plays it or compares it with another. Loading
 * runs through SetMetafileBits, which empties the record, lets ParseMetafileHeader settle the kind
 * and then creates the matching handle. Saving, playing and comparing read that kind to choose
 * between the two handles. FreeMetafile releases without resetting the kind and InitMetafileRecord
 * resets without releasing, so a loaded record needs both, in that order.
 */
#include "core/MetafileRecord.h"

#include "platform/gdi/CDC.h"
#include "platform/metafile/MetaFileDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Puts the bytes together low byte first, so the source needs no alignment: D7 CD C6 9A reads as
// 0x9AC6CDD7, the placeable key.
DWORD LoadDword(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

constexpr int MM_ANISOTROPIC_MODE = 8;

bool RectsEqual(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool SizesEqual(const SIZE& a, const SIZE& b) {
    return a.cx == b.cx && a.cy == b.cy;
}

} // namespace

MetafileRecord::MetafileRecord() {
    InitMetafileRecord(*this);
}

MetafileRecord::~MetafileRecord() {
    FreeMetafile(*this);
}

MetafileRecord::MetafileRecord(MetafileRecord&& other) noexcept {
    InitMetafileRecord(*this);
    *this = std::move(other);
}

MetafileRecord& MetafileRecord::operator=(MetafileRecord&& other) noexcept {
    // Moving a record onto itself would otherwise free the very handles it is about to take over.
    if (this != &other) {
        FreeMetafile(*this);
        metafile = other.metafile;
        kind = other.kind;
        placeable = other.placeable;
        picture = other.picture;
        header = other.header;
        enhMetafile = other.enhMetafile;
        enhHeader = other.enhHeader;
        // The source must forget its handles without freeing them, or both destructors would
        // release the same ones.
        InitMetafileRecord(other);
    }
    return *this;
}

void InitMetafileRecord(MetafileRecord& record) {
    record.metafile = nullptr;
    record.kind = kMetafileEmpty;
    record.placeable = PlaceableMetafileHeader{};
    record.picture = METAFILEPICT{};
    record.header = METAHEADER{};
    record.enhMetafile = nullptr;
    record.enhHeader = nullptr;
    ComputePictureExtent(record);
}

// An enhanced record needs both its handle and its header copy to count as loaded. For the other
// kinds the Windows metafile handle alone decides, whatever the kind says.
bool MetafileIsEmpty(const MetafileRecord& record) {
    if (record.kind == kMetafileEnhanced)
        return !(record.enhMetafile && record.enhHeader);
    return record.metafile == nullptr;
}

// The pointers are nulled so that the destructor, running after an earlier call, does not release
// the same objects twice. Kind and headers keep their old values.
void FreeMetafile(MetafileRecord& record) {
    delete record.enhHeader;
    record.enhHeader = nullptr;
    DeleteMetaFile(record.metafile);
    record.metafile = nullptr;
    DeleteEnhMetaFile(record.enhMetafile);
    record.enhMetafile = nullptr;
}

void ComputePictureExtent(MetafileRecord& record) {
    const PlaceableMetafileHeader& h = record.placeable;
    record.picture.mm = MM_ANISOTROPIC_MODE;
    record.picture.hMF = nullptr;
    // A header without units per inch has no size; it is refused when parsed, and must not
    // divide by zero here.
    if (h.unitsPerInch == 0) {
        record.picture.xExt = record.picture.yExt = 0;
        return;
    }
    const double scale = kHimetricPerInch / h.unitsPerInch;
    // The absolute difference gives a mirrored box a positive extent too, and a started unit
    // counts as a whole one. The default box of 4320 units at 1440 per inch is 3 inches: 3 *
    // 2540.35 = 7621.06, stored as 7622.
    record.picture.xExt = static_cast<LONG>(std::ceil(std::abs(int(h.right) - int(h.left)) * scale));
    record.picture.yExt = static_cast<LONG>(std::ceil(std::abs(int(h.bottom) - int(h.top)) * scale));
}

// Settles the kind and, for a placeable metafile, fills both headers and the picture extent; it
// creates no handles. For an enhanced metafile only the kind is set, since its header is read
// later from the finished handle.
bool ParseMetafileHeader(MetafileRecord& record, const void* data, std::size_t size) {
    const auto* p = static_cast<const BYTE*>(data);
    if (!p || size < 4)
        return false;
    // The signature occupies bytes 40 to 43, so fewer than 44 bytes cannot be tested for it. Data
    // that fails this test is still tried as a Windows metafile.
    if (size >= 44 && LoadDword(p) == EMR_HEADER && LoadDword(p + 40) == ENHMETA_SIGNATURE) {
        record.kind = kMetafileEnhanced;
        return true;
    }
    std::size_t headerAt = 0;
    if (LoadDword(p) == kPlaceableMetafileKey) {
        // Both headers, 22 + 18 = 40 bytes, must be present before either is copied.
        // SetMetafileBits also relies on this when it subtracts 22 from the size.
        if (size < sizeof(PlaceableMetafileHeader) + sizeof(METAHEADER))
            return false;
        record.kind = kMetafilePlaceable;
        std::memcpy(&record.placeable, p, sizeof record.placeable);
        ComputePictureExtent(record);
        headerAt = sizeof(PlaceableMetafileHeader);
    } else {
        if (size < sizeof(METAHEADER))
            return false;
        record.kind = kMetafilePlain;
    }
    std::memcpy(&record.header, p + headerAt, sizeof record.header);
    // A Windows metafile without the placeable header has no box to scale by, so it is refused
    // here even when its own header is sound.
    if ((record.header.mtType != 1 && record.header.mtType != 2) || record.kind == kMetafilePlain ||
        record.placeable.unitsPerInch == 0)
        record.kind = kMetafileEmpty;
    return record.kind != kMetafileEmpty;
}

// The caller owns the result and releases it with delete. Null stands for a null handle, an
// unreadable header or lack of memory alike.
ENHMETAHEADER* CopyEnhMetafileHeader(HENHMETAFILE metafile) {
    if (!metafile)
        return nullptr;
    const UINT size = GetEnhMetaFileHeader(metafile, 0, nullptr);
    if (size == 0)
        return nullptr;
    auto* header = new (std::nothrow) ENHMETAHEADER{};
    if (!header)
        return nullptr;
    std::memset(static_cast<void*>(header), 0, sizeof *header);
    // Passing the structure's size cuts off anything stored beyond it. A shorter, older header
    // fills only the front, and its nSize tells EnhHeadersEqual which of the later fields count.
    if (GetEnhMetaFileHeader(metafile, sizeof *header, header) == 0) {
        delete header;
        return nullptr;
    }
    return header;
}

bool SetMetafileBits(MetafileRecord& record, UINT size, const void* data) {
    // Whatever the record held is released first, so loading over a loaded record never
    // leaks it.
    FreeMetafile(record);
    InitMetafileRecord(record);
    if (size == 0 || !data || !ParseMetafileHeader(record, data, size))
        return false;
    const auto* p = static_cast<const BYTE*>(data);
    bool ok = false;
    if (record.kind == kMetafileEnhanced) {
        record.enhMetafile = SetEnhMetaFileBits(size, p);
        // A null handle yields a null header, so testing enhHeader alone covers the failure of
        // either call.
        record.enhHeader = CopyEnhMetafileHeader(record.enhMetafile);
        ok = record.enhHeader != nullptr;
    } else if (record.kind == kMetafilePlaceable) {
        // The Windows metafile's own size decides its length, cut to the bytes given: a
        // common writer's mistake counts the placeable header in it too.
        const std::uint64_t bytes = std::min<std::uint64_t>(std::uint64_t(record.header.mtSize) * 2,
                                                            size - sizeof(PlaceableMetafileHeader));
        // mtSize counts 16-bit words, and the doubling is done in 64 bits so that it cannot wrap.
        // With 222 bytes given, an mtSize of 100 means 200 bytes; one of 111, which counts the
        // placeable header too, means 222 and is cut to 200.
        record.metafile = SetMetaFileBitsEx(static_cast<UINT>(bytes), p + sizeof(PlaceableMetafileHeader));
        ok = record.metafile != nullptr;
        // The header tells what the handle holds.
        if (ok)
            std::memcpy(&record.header, MetaFileData(record.metafile, nullptr), sizeof record.header);
    }
    // An enhanced handle may exist although its header copy failed, so it is freed before the
    // record is reset.
    if (!ok) {
        FreeMetafile(record);
        InitMetafileRecord(record);
    }
    return ok;
}

UINT GetMetafileBitsSize(const MetafileRecord& record) {
    if (record.kind == kMetafileEnhanced)
        return record.enhMetafile ? GetEnhMetaFileBits(record.enhMetafile, 0, nullptr) : 0;
    if (!record.metafile)
        return 0;
    const UINT size = GetMetaFileBitsEx(record.metafile, 0, nullptr);
    if (record.kind == kMetafilePlaceable)
        return size ? size + UINT(sizeof(PlaceableMetafileHeader)) : 0;
    return size;
}

// An empty record is a success with size 0 and a null block. Otherwise the caller owns the block
// and must free it; both outputs are set only at the end, so a failure leaves them zero and null.
bool GetMetafileBits(const MetafileRecord& record, UINT& size, HGLOBAL& block) {
    size = 0;
    block = nullptr;
    const bool enhanced = record.kind == kMetafileEnhanced;
    if (enhanced ? !record.enhMetafile : !record.metafile)
        return true;
    const UINT bits = enhanced ? GetEnhMetaFileBits(record.enhMetafile, 0, nullptr)
                               : GetMetaFileBitsEx(record.metafile, 0, nullptr);
    const UINT prefix = record.kind == kMetafilePlaceable ? UINT(sizeof(PlaceableMetafileHeader)) : 0;
    HGLOBAL b = bits ? GlobalAlloc(GMEM_MOVEABLE, std::size_t(bits) + prefix) : nullptr;
    if (!b)
        return false;
    auto* p = static_cast<BYTE*>(GlobalLock(b));
    // The metafile handle does not contain the placeable header, so it comes from the record: 200
    // bytes of metafile bits make a block of 222.
    if (prefix)
        std::memcpy(p, &record.placeable, prefix);
    const UINT copied = enhanced ? GetEnhMetaFileBits(record.enhMetafile, bits, p)
                                 : GetMetaFileBitsEx(record.metafile, bits, p + prefix);
    GlobalUnlock(b);
    if (copied != bits) {
        GlobalFree(b);
        return false;
    }
    size = bits + prefix;
    block = b;
    return true;
}

void PrepareMetafileDC(const MetafileRecord& record, CDC* dc, const RECT& deviceRect, CDC*) {
    if (record.kind == kMetafilePlaceable) {
        const PlaceableMetafileHeader& h = record.placeable;
        // The mapping mode comes first because the extents are ignored in the fixed modes. Window
        // and viewport then map the box corner to corner: 4320 units across 432 pixels put 10
        // units on each pixel.
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowOrg(h.left, h.top);
        dc->SetWindowExt(h.right - h.left, h.bottom - h.top);
        dc->SetViewportOrg(deviceRect.left, deviceRect.top);
        dc->SetViewportExt(deviceRect.right - deviceRect.left, deviceRect.bottom - deviceRect.top);
    } else if (record.kind == kMetafileEnhanced) {
        dc->SetMapMode(MM_TEXT);
    }
}

bool PlayMetafileRecord(const MetafileRecord& record, CDC* dc, CDC* referenceDC, const RECT& rect) {
    const bool enhanced = record.kind == kMetafileEnhanced;
    if (!dc || (enhanced ? !record.enhMetafile : !record.metafile))
        return true;
    const int saved = dc->SaveDC();
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // The corners are converted while the caller's mapping still applies; both branches below
    // replace it.
    dc->LPtoDP(corners, 2);
    const RECT deviceRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    BOOL played;
    if (enhanced) {
        dc->SetMapMode(MM_TEXT);
        played = PlayEnhMetaFile(dc->m_hDC, record.enhMetafile, &deviceRect);
    } else {
        PrepareMetafileDC(record, dc, deviceRect, referenceDC);
        played = PlayMetaFile(dc->m_hDC, record.metafile);
    }
    // Undoes the mapping set here as well as whatever state the played records left behind.
    dc->RestoreDC(saved);
    return played != FALSE;
}

bool EnhHeadersEqual(const MetafileRecord& ra, const MetafileRecord& rb) {
    // Two missing headers are equal, while one missing header differs from any present one.
    if (!ra.enhHeader || !rb.enhHeader)
        return ra.enhHeader == rb.enhHeader;
    const ENHMETAHEADER& a = *ra.enhHeader;
    const ENHMETAHEADER& b = *rb.enhHeader;
    if (a.iType != b.iType || a.nSize != b.nSize || !RectsEqual(a.rclBounds, b.rclBounds) ||
        !RectsEqual(a.rclFrame, b.rclFrame) || a.dSignature != b.dSignature || a.nVersion != b.nVersion ||
        a.nBytes != b.nBytes || a.nRecords != b.nRecords || a.nHandles != b.nHandles ||
        a.sReserved != b.sReserved || a.nDescription != b.nDescription ||
        a.offDescription != b.offDescription || a.nPalEntries != b.nPalEntries ||
        !SizesEqual(a.szlDevice, b.szlDevice) || !SizesEqual(a.szlMillimeters, b.szlMillimeters))
        return false;
    // The sizes were found equal above, so a's size speaks for both. The pixel format fields exist
    // from 100 bytes on and the micrometre size from 108.
    if (a.nSize >= 100 && (a.cbPixelFormat != b.cbPixelFormat || a.offPixelFormat != b.offPixelFormat ||
                           a.bOpenGL != b.bOpenGL))
        return false;
    if (a.nSize >= 108 && !SizesEqual(a.szlMicrometers, b.szlMicrometers))
        return false;
    return true;
}

// The metafile and reserved fields are left out here, but MetafileBitsEqual still sees them,
// because the saved block starts with the whole placeable header.
bool PlaceableHeadersEqual(const MetafileRecord& ra, const MetafileRecord& rb) {
    const PlaceableMetafileHeader &a = ra.placeable, &b = rb.placeable;
    return a.key == b.key && a.left == b.left && a.top == b.top && a.right == b.right &&
           a.bottom == b.bottom && a.unitsPerInch == b.unitsPerInch && a.checksum == b.checksum;
}

bool MetaHeadersEqual(const MetafileRecord& ra, const MetafileRecord& rb) {
    const METAHEADER &a = ra.header, &b = rb.header;
    return a.mtType == b.mtType && a.mtHeaderSize == b.mtHeaderSize && a.mtVersion == b.mtVersion &&
           a.mtSize == b.mtSize && a.mtNoObjects == b.mtNoObjects && a.mtMaxRecord == b.mtMaxRecord &&
           a.mtNoParameters == b.mtNoParameters;
}

// Comparing the sizes first avoids building two blocks for metafiles that cannot match. Blocks not
// obtained stay null, so one clean-up at the end serves every outcome.
bool MetafileBitsEqual(const MetafileRecord& a, const MetafileRecord& b) {
    if (GetMetafileBitsSize(a) != GetMetafileBitsSize(b))
        return false;
    UINT sizeA = 0, sizeB = 0;
    HGLOBAL blockA = nullptr, blockB = nullptr;
    bool equal = GetMetafileBits(a, sizeA, blockA) && GetMetafileBits(b, sizeB, blockB) && sizeA == sizeB;
    if (equal && sizeA > 0) {
        equal = std::memcmp(GlobalLock(blockA), GlobalLock(blockB), sizeA) == 0;
        GlobalUnlock(blockA);
        GlobalUnlock(blockB);
    }
    GlobalFree(blockA);
    GlobalFree(blockB);
    return equal;
}

// Two empty records are equal whatever their kinds. The headers are compared before the bits
// because that needs no allocation.
bool MetafilesEqual(const MetafileRecord& a, const MetafileRecord& b) {
    if (MetafileIsEmpty(a))
        return MetafileIsEmpty(b);
    if (MetafileIsEmpty(b) || a.kind != b.kind)
        return false;
    if (a.kind == kMetafileEnhanced)
        return EnhHeadersEqual(a, b) && MetafileBitsEqual(a, b);
    if (a.kind == kMetafilePlaceable)
        return PlaceableHeadersEqual(a, b) && MetaHeadersEqual(a, b) && MetafileBitsEqual(a, b);
    return false;
}
