/*
 * Keeps a metafile record and plays it into a rectangle, scaled by the frame and resolution found
 * in its header. Memory loads and archive reads both go through SetBits, which resets the picture
 * to a default 96 by 96 frame before it parses anything. Drawing and frame queries fit the same
 * box at the physical resolution of the device, so their results agree. Bytes from a document that
 * cannot be parsed wait in m_keptBytes and are written back while the record is empty.
 */
#include "media/CaaPicWMF.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxMemFile.h"
#include "media/CaaPicFit.h"
#include "platform/gdi/CDC.h"
#include "platform/base/Exceptions.h"

#include <new>

CaaPicWMF::CaaPicWMF() {
    m_type = kMediaTagWMF;
    m_frame = m_inkFrame = RECT{0, 0, 96, 96};
}

CaaPicWMF::~CaaPicWMF() {
    FreeMetafile(m_record);
}

CxxDynamic& CaaPicWMF::Creator() {
    return CxxDynamicCreator<CaaPicWMF>::Instance("CaaPicWMF");
}

void CaaPicWMF::Clear() {
    FreeMetafile(m_record);
    m_keptBytes.clear();
}

// The dynamic_cast gives null for a null pointer as well as for another class, so both compare as
// unequal.
bool CaaPicWMF::IsEqual(const CaaMedia* other) const {
    const auto* o = dynamic_cast<const CaaPicWMF*>(other);
    return o && other->m_type == kMediaTagWMF && MetafilesEqual(m_record, o->m_record);
}

void CaaPicWMF::GetImportFilter(CxxTString& out) const {
    out = u"Metafile (*.emf)|*.emf|All Files (*.*)|*.*||";
}

void CaaPicWMF::GetExportFilter(CxxTString& out) const {
    if (m_record.kind == kMetafilePlaceable)
        out = u"Metafile (*.wmf)|*.wmf||";
    else
        out = u"Enhanced Metafile (*.emf)|*.emf||";
}

// The data must not point into m_keptBytes, because Clear empties that vector before the data is
// read.
bool CaaPicWMF::SetBits(UINT count, const void* data) {
    Clear();
    m_resX = m_resY = 96;
    m_frame = m_inkFrame = RECT{0, 0, 96, 96};
    // Parsing goes into a local record, and m_record is replaced only after success; a failed
    // parse therefore leaves the default frame and resolution set above.
    MetafileRecord fresh;
    if (!data || !SetMetafileBits(fresh, count, data))
        return false;
    m_record = std::move(fresh);
    if (m_record.kind == kMetafilePlaceable) {
        const PlaceableMetafileHeader& p = m_record.placeable;
        m_frame = RECT{p.left, p.top, p.right, p.bottom};
        // The placeable header states its own units per inch, so a frame 2880 units wide at 1440
        // per inch measures 2 inches.
        m_resX = m_resY = p.unitsPerInch;
    } else if (m_record.enhHeader) {
        // The enhanced header gives its frame in hundredths of a millimetre, 2540 to the inch, so
        // a width of 5080 is also 2 inches.
        const RECTL& f = m_record.enhHeader->rclFrame;
        m_frame = RECT{f.left, f.top, f.right, f.bottom};
        m_resX = m_resY = kHimetricPerInch;
    }
    m_inkFrame = m_frame;
    return true;
}

bool CaaPicWMF::LoadFromMemory(CxxMemFile& memFile, UINT count) {
    try {
        Clear();
        const UINT available = memFile.GetSize() - memFile.GetPosition();
        // A count beyond the end is cut to what remains after the current position: with size 100,
        // position 40 and count 80, 60 bytes are read.
        if (count > available)
            count = available;
        return SetBits(count, memFile.GetData() ? memFile.GetData() + memFile.GetPosition() : nullptr);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CaaPicWMF::SaveToMemFile(CxxMemFile& memFile) {
    // Having nothing to write counts as success here, and the file is left untouched.
    if (IsEmpty())
        return true;
    try {
        UINT size = 0;
        HGLOBAL block = nullptr;
        if (!GetMetafileBits(m_record, size, block) || !block)
            return false;
        const void* bytes = GlobalLock(block);
        // A short write is reported as failure, though the bytes already written stay in the file.
        const bool ok = bytes && memFile.Write(bytes, size) == size;
        GlobalUnlock(block);
        GlobalFree(block);
        return ok;
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CaaPicWMF::DrawInRect(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) {
    if (!dc)
        return false;
    if (IsEmpty()) {
        DrawPlaceholder(dc, rect);
        return true;
    }
    RECT device;
    const int saved = CaaFit::EnterDevicePixels(dc, rect, device);
    const RECT& box = useInkFrame ? m_inkFrame : m_frame;
    RECT target = device;
    // Without proportions the picture fills the whole device rectangle, and neither the frame nor
    // the resolution matters.
    if (keepProportions) {
        double dpiX, dpiY;
        CaaFit::PhysicalDpi(dc, dpiX, dpiY);
        target = CaaFit::FitBoxInDevice(box, m_resX, m_resY, device, dpiX, dpiY, CaaFit::kFitInsideCentred);
    }
    // Metafile records can draw beyond their frame, so output is clipped to both rectangles.
    // RestoreDC below removes the clip together with the pixel mapping, and it must run whether or
    // not playing succeeded.
    dc->IntersectClipRect(&device);
    dc->IntersectClipRect(&target);
    // Where a device context takes its attributes from another handle than its output, the
    // attribute handle serves as the reference for playing.
    CDC* reference = dc->m_hAttribDC != dc->m_hDC ? CDC::FromHandle(dc->m_hAttribDC) : dc;
    const bool played = PlayMetafileRecord(m_record, dc, reference, target);
    dc->RestoreDC(saved);
    return played;
}

bool CaaPicWMF::GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) {
    out = rect;
    if (!keepProportions || IsEmpty() || !dc)
        return true;
    RECT device = rect;
    dc->LPtoDP(&device);
    CaaFit::NormalizeRect(device);
    double dpiX, dpiY;
    CaaFit::PhysicalDpi(dc, dpiX, dpiY);
    const RECT& box = useInkFrame ? m_inkFrame : m_frame;
    out = CaaFit::FitBoxInDevice(box, m_resX, m_resY, device, dpiX, dpiY, CaaFit::kFitInsideCentred);
    dc->DPtoLP(&out);
    return true;
}

void CaaPicWMF::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaPic::Serialize(ar);
    if (ar.IsStoring()) {
        // A picture not stored in the document writes no byte block at all. The loading branch
        // must keep to the same rule, or the archive would be read out of step.
        if (GetSaveKind() != kStorageInDocument)
            return;
        UINT size = 0;
        HGLOBAL block = nullptr;
        // An empty record writes the kept bytes, or an empty block if there are none, because the
        // reader expects a block in either case.
        if (IsEmpty() || !GetMetafileBits(m_record, size, block) || !block) {
            CaaWriteByteBlock(ar, m_keptBytes.data(), static_cast<UINT>(m_keptBytes.size()));
            return;
        }
        const void* bytes = GlobalLock(block);
        try {
            CaaWriteByteBlock(ar, bytes, size);
        } catch (...) {
            GlobalUnlock(block);
            GlobalFree(block);
            throw;
        }
        GlobalUnlock(block);
        GlobalFree(block);
        return;
    }
    if (m_storage == kStorageInDocument) {
        std::vector<BYTE> bytes;
        CaaReadByteBlock(ar, bytes);
        // Bytes that are no metafile are kept out but do not fail the document.
        if (bytes.empty())
            SetBits(0, nullptr);
        else if (!SetBits(static_cast<UINT>(bytes.size()), bytes.data()))
            m_keptBytes = std::move(bytes);
    } else if (!Reload()) {
        SetBits(0, nullptr);
    }
}
