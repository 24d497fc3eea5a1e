/*
 * Keeps one packed bitmap in a global memory block and moves it between BMP streams, document
 * archives and the screen. Loading from a memory file, a resource or an archive ends in SetDib,
 * which checks the block, takes it over and derives the frame and resolution from its header;
 * drawing and fitting then rely on those values. Streaming goes through a CxxFileLink whose
 * callbacks hide whether a memory file or an archive lies behind it. A null m_block means an empty
 * picture, which draws as a plain filled rectangle, and the destructor frees the block through
 * SetDib.
 */
#include "media/CaaPicDIB.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxFileLink.h"
#include "core/CxxMemFile.h"
#include "core/DibHelpers.h"
#include "framework/CaaPalette.h"
#include "media/CaaPicFit.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "platform/base/WinUser.h"

#include <cstring>

namespace {

double ResolutionOf(LONG pixelsPerMetre) {
    // 3779 pixels per metre equal 96 dpi, so 11811 gives about 300. Zero, negative and low values
    // are raised to 96: 2835 would be about 72.
    const double dpi = pixelsPerMetre * 96.0 / 3779.0;
    return dpi < 96 ? 96 : dpi;
}

// The checked layout of a locked block; false for anything that is no bitmap.
bool LayoutOf(const void* bits, std::size_t size, DibLayout& layout) {
    return bits && ParseDibHeader(bits, size, layout);
}

} // namespace

CaaPicDIB::CaaPicDIB() {
    m_type = kMediaTagDIB;
}

CaaPicDIB::~CaaPicDIB() {
    SetDib(nullptr);
}

CxxDynamic& CaaPicDIB::Creator() {
    return CxxDynamicCreator<CaaPicDIB>::Instance("CaaPicDIB");
}

void CaaPicDIB::Clear() {
    SetDib(nullptr);
}

bool CaaPicDIB::SetDib(HGLOBAL block) {
    // The old block goes first, so a new one that turns out unusable leaves the picture empty.
    // Passing the block already held does not free it here.
    if (m_block && m_block != block)
        GlobalFree(m_block);
    m_block = nullptr;
    m_frame = m_inkFrame = RECT{0, 0, 0, 0};
    m_resX = m_resY = 96;
    if (!block)
        return false;
    const void* bits = GlobalLock(block);
    DibLayout layout;
    if (!LayoutOf(bits, GlobalSize(block), layout)) {
        if (bits)
            GlobalUnlock(block);
        GlobalFree(block);
        return false;
    }
    m_frame = m_inkFrame = RECT{0, 0, layout.width, layout.height};
    // A core header has no pixels-per-metre fields, so the 96 set above stays.
    if (!layout.core) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(bits);
        m_resX = ResolutionOf(header->biXPelsPerMeter);
        m_resY = ResolutionOf(header->biYPelsPerMeter);
    }
    GlobalUnlock(block);
    m_block = block;
    return true;
}

void CaaPicDIB::AddColours(CaaLogicalPalette& palette) {
    if (!m_block)
        return;
    HPALETTE handle = CreateDibPaletteFromBlock(m_block);
    if (!handle)
        return;
    CPalette colours;
    colours.Attach(handle);
    palette.AddPaletteEntries(&colours, 1);
    colours.DeleteObject();
}

bool CaaPicDIB::IsEqual(const CaaMedia* other) const {
    const auto* o = dynamic_cast<const CaaPicDIB*>(other);
    if (!o || other->m_type != kMediaTagDIB)
        return false;
    // Also covers two empty pictures, whose handles are both null.
    if (m_block == o->m_block)
        return true;
    if (!m_block || !o->m_block)
        return false;
    const std::size_t size = GlobalSize(m_block);
    if (size != GlobalSize(o->m_block))
        return false;
    const void* a = GlobalLock(m_block);
    const void* b = GlobalLock(o->m_block);
    const bool same = a && b && std::memcmp(a, b, size) == 0;
    if (a)
        GlobalUnlock(m_block);
    if (b)
        GlobalUnlock(o->m_block);
    return same;
}

void CaaPicDIB::GetImportFilter(CxxTString& out) const {
    out = u"Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||";
}

void CaaPicDIB::GetExportFilter(CxxTString& out) const {
    out = u"Bitmap (*.bmp)|*.bmp||";
}

bool CaaPicDIB::SaveToFile(const CxxFileSpec& spec) {
    return m_block && WriteDibFile(spec.GetPath(), m_block);
}

bool CaaPicDIB::LoadResourceData(HMODULE module, UINT id) {
    const ResFileEntry* entry = FindFileResource(module, RT_BITMAP_ID, id);
    if (!entry || !entry->data)
        return false;
    CxxMemFile memFile;
    if (memFile.Write(entry->data, static_cast<UINT>(entry->size)) != entry->size)
        return false;
    // Writing leaves the position at the end, and the reader starts at the current position.
    memFile.Seek(0);
    return LoadFromMemory(memFile, memFile.GetSize());
}

bool CaaPicDIB::LoadFromMemory(CxxMemFile& memFile, UINT) {
    Clear();
    CxxFileLink link;
    link.m_memFile = &memFile;
    StreamCallbacks callbacks;
    link.GetCallbacks(callbacks);
    // A null block from the reader makes SetDib return false, and the picture stays empty after
    // the Clear above.
    return SetDib(ReadDibThroughCallbacks(callbacks));
}

bool CaaPicDIB::SaveToMemFile(CxxMemFile& memFile) {
    if (!m_block)
        return false;
    CxxFileLink link;
    link.m_memFile = &memFile;
    StreamCallbacks callbacks;
    link.GetCallbacks(callbacks);
    return WriteDibThroughCallbacks(callbacks, m_block);
}

bool CaaPicDIB::TargetRect(CDC* dc, const RECT& device, bool keepProportions, RECT& target) const {
    target = device;
    if (!keepProportions)
        return true;
    double dpiX, dpiY;
    CaaFit::LogicalDpi(dc, dpiX, dpiY);
    target = CaaFit::FitBoxInDevice(m_frame, m_resX, m_resY, device, dpiX, dpiY, CaaFit::kFitInsideCentred);
    return true;
}

bool CaaPicDIB::DrawInRect(CDC* dc, const RECT& rect, bool, bool keepProportions) {
    if (!dc)
        return false;
    const BYTE* bits = m_block ? static_cast<const BYTE*>(GlobalLock(m_block)) : nullptr;
    DibLayout layout;
    if (!bits || !LayoutOf(bits, GlobalSize(m_block), layout)) {
        if (bits)
            GlobalUnlock(m_block);
        // Still in logical units here, as the context is not yet switched: without a usable bitmap
        // the rectangle is filled with the current brush.
        return dc->PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    }
    RECT device;
    const int saved = CaaFit::EnterDevicePixels(dc, rect, device);
    RECT target;
    TargetRect(dc, device, keepProportions, target);
    // A packed bitmap holds header, colour table and pixels in that order: a 40-byte header and a
    // 1024-byte table put the pixels at 1064.
    const std::size_t offset = layout.headerSize + layout.tableBytes;
    const int copied = dc->StretchDIBits(
        target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0, layout.width,
        layout.height, bits + offset, reinterpret_cast<const BITMAPINFO*>(bits), DIB_RGB_COLORS, SRCCOPY);
    GlobalUnlock(m_block);
    dc->RestoreDC(saved);
    return copied != 0;
}

bool CaaPicDIB::GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool, bool keepProportions) {
    out = rect;
    if (!m_block || !dc || !keepProportions)
        return true;
    RECT device = rect;
    dc->LPtoDP(&device);
    // A mapping mode with y pointing up can swap top and bottom in device units; the fit needs
    // them in order.
    CaaFit::NormalizeRect(device);
    TargetRect(dc, device, keepProportions, out);
    dc->DPtoLP(&out);
    return true;
}

void CaaPicDIB::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaPic::Serialize(ar);
    CxxFileLink link;
    link.m_archive = &ar;
    StreamCallbacks callbacks;
    link.GetCallbacks(callbacks);
    if (ar.IsStoring()) {
        // A picture kept outside the document writes neither flag nor bitmap, which is why loading
        // turns to Reload before reading a flag.
        if (GetSaveKind() != kStorageInDocument)
            return;
        ar.WriteInt32(m_block ? 1 : 0);
        if (m_block && !WriteDibThroughCallbacks(callbacks, m_block))
            ar.Fail(CxxArchive::kErrorFormat);
        return;
    }
    if (m_storage != kStorageInDocument) {
        if (!Reload())
            Clear();
        return;
    }
    // 0 stands for an empty picture and 1 for a bitmap that follows; other values fail the
    // archive.
    const std::int32_t flag = ar.ReadInt32();
    Clear();
    if (flag == 0)
        return;
    // The embedded file has no length of its own: a bitmap that cannot be read leaves the
    // stream at an unknown place, so it ends the load.
    if (flag != 1 || !SetDib(ReadDibThroughCallbacks(callbacks)))
        ar.Fail(CxxArchive::kErrorFormat);
}
