/*
 * Holds an encoded image as its original bytes and draws it through a bitmap decoded on demand.
 * Loading from memory and reading an archive both go through SetBytes, which clears the picture,
 * asks AcceptsBytes of the concrete class, probes the header for size and resolution, and stores
 * the bytes last. DrawInRect and GetFrameRect share Fit, so the reported frame and the drawn image
 * follow the same rule. The decoded bitmap is a cache of m_bytes, so code that changes m_bytes
 * must empty it too, as Clear does.
 */
#include "media/CaaPicJPG.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxMemFile.h"
#include "media/CaaPicFit.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/ImageCodec.h"

#include <typeinfo>

bool IsJpegBytes(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const BYTE*>(bytes);
    // The null and size tests come first because they guard the three reads; a two-byte buffer FF
    // D8 is refused before p[2] is touched.
    return p && size > 2 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

void CaaPicImageBytes::Clear() {
    m_bytes.clear();
    m_decoded.clear();
    m_keptBytes.clear();
    m_pixelWidth = m_pixelHeight = 0;
    m_dpiX = m_dpiY = 0;
    m_format.clear();
}

// The vector is taken by value, so a caller may pass GetBytes() of this same picture although
// Clear empties m_bytes first. On false the picture stays empty and its former content is gone.
bool CaaPicImageBytes::SetBytes(std::vector<BYTE> bytes) {
    Clear();
    if (bytes.empty() || !AcceptsBytes(bytes))
        return false;
    ImageCodecInfo info;
    if (!ImageCodecProbe(bytes.data(), bytes.size(), info))
        return false;
    m_pixelWidth = info.width;
    m_pixelHeight = info.height;
    m_dpiX = static_cast<float>(info.dpiX);
    m_dpiY = static_cast<float>(info.dpiY);
    m_format = info.format;
    // Resolutions below 96, including a missing one given as 0, are raised to 96 for layout: 72
    // becomes 96 while 300 stays 300. The unraised values remain in m_dpiX and m_dpiY.
    m_resX = m_dpiX < 96 ? 96 : m_dpiX;
    m_resY = m_dpiY < 96 ? 96 : m_dpiY;
    m_frame = m_inkFrame = RECT{0, 0, m_pixelWidth, m_pixelHeight};
    m_bytes = std::move(bytes);
    return true;
}

bool CaaPicImageBytes::IsEqual(const CaaMedia* other) const {
    // The type tag alone cannot separate the two subclasses, which share it, so the dynamic type
    // must match before the cast below is valid.
    if (!other || other->m_type != m_type || typeid(*other) != typeid(*this))
        return false;
    const auto* o = static_cast<const CaaPicImageBytes*>(other);
    return m_bytes.size() == o->m_bytes.size() && m_pixelWidth == o->m_pixelWidth &&
           m_pixelHeight == o->m_pixelHeight && m_dpiX == o->m_dpiX && m_dpiY == o->m_dpiY &&
           m_bytes == o->m_bytes;
}

void CaaPicImageBytes::GetImportFilter(CxxTString& out) const {
    out = u"JPEG files (*.jpg)|*.jpg|All Files (*.*)|*.*||";
}

void CaaPicImageBytes::GetExportFilter(CxxTString& out) const {
    out = u"JPEG file (*.jpg)|*.jpg||";
}

bool CaaPicImageBytes::LoadFromMemory(CxxMemFile& memFile, UINT count) {
    // Clearing here, before the read, leaves the picture empty even if the read fails before
    // SetBytes is reached.
    Clear();
    return CaaLoadContentBytes(memFile, count,
                               [this](std::vector<BYTE> bytes) { return SetBytes(std::move(bytes)); });
}

bool CaaPicImageBytes::SaveToMemFile(CxxMemFile& memFile) {
    if (m_bytes.empty())
        return false;
    return memFile.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size())) == m_bytes.size();
}

// Expects a device rectangle in pixels and a non-empty picture. The pixel size and the raised
// resolution together give the natural size: 192 pixels at 96 per inch count as 2 inches.
bool CaaPicImageBytes::Fit(CDC* dc, const RECT& device, bool keepProportions, RECT& out) const {
    double dpiX, dpiY;
    CaaFit::LogicalDpi(dc, dpiX, dpiY);
    const RECT box{0, 0, m_pixelWidth, m_pixelHeight};
    out = CaaFit::FitBoxInDevice(box, static_cast<int>(m_resX), static_cast<int>(m_resY), device, dpiX, dpiY,
                                 keepProportions ? CaaFit::kFitInsideCentred : CaaFit::kStretch);
    return true;
}

bool CaaPicImageBytes::DrawInRect(CDC* dc, const RECT& rect, bool, bool keepProportions) {
    if (!dc)
        return true;
    // An empty picture draws nothing unless it holds undecodable bytes, which show as a
    // placeholder; both cases count as success.
    if (m_bytes.empty()) {
        if (!m_keptBytes.empty())
            DrawPlaceholder(dc, rect);
        return true;
    }
    // Decoding waits for the first draw and is reused afterwards. If it fails, m_decoded stays
    // empty, the image is skipped below, and the next draw tries again.
    if (m_decoded.empty()) {
        DibPixels pixels;
        if (ImageCodecDecode(m_bytes.data(), m_bytes.size(), pixels))
            m_decoded = EncodePackedDib32(pixels);
    }
    RECT device;
    const int saved = CaaFit::EnterDevicePixels(dc, rect, device);
    RECT target;
    Fit(dc, device, keepProportions, target);
    if (m_decoded.size() > sizeof(BITMAPINFOHEADER)) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(m_decoded.data());
        // The pixels follow the header directly, with no colour table between, so the source
        // pointer is the buffer start plus the header size.
        dc->StretchDIBits(target.left, target.top, target.right - target.left, target.bottom - target.top, 0,
                          0, m_pixelWidth, m_pixelHeight, m_decoded.data() + sizeof(BITMAPINFOHEADER), info,
                          DIB_RGB_COLORS, SRCCOPY);
    }
    dc->RestoreDC(saved);
    return true;
}

bool CaaPicImageBytes::GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool, bool keepProportions) {
    out = rect;
    if (m_bytes.empty() || !dc)
        return true;
    RECT device = rect;
    dc->LPtoDP(&device);
    // A mapping mode whose y axis points up can turn the converted rectangle upside down, so its
    // edges are put in order before fitting.
    CaaFit::NormalizeRect(device);
    Fit(dc, device, keepProportions, out);
    dc->DPtoLP(&out);
    return true;
}

void CaaPicImageBytes::SerializeBytes(CxxArchive& ar) {
    CaaPic::Serialize(ar);
    // Bytes that do not decode stay with the picture, so that saving writes them back.
    SerializeContentBytes(ar, m_bytes,
                          [this](std::vector<BYTE> bytes) { return SetBytes(std::move(bytes)); });
}

CxxDynamic& CaaPicJPG::Creator() {
    return CxxDynamicCreator<CaaPicJPG>::Instance("CaaPicJPG");
}

void CaaPicJPG::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeBytes(ar);
}

bool CaaPicJPG::AcceptsBytes(const std::vector<BYTE>& bytes) const {
    return IsJpegBytes(bytes.data(), bytes.size());
}

CxxDynamic& CaaPicGDIP::Creator() {
    return CxxDynamicCreator<CaaPicGDIP>::Instance("CaaPicGDIP");
}

void CaaPicGDIP::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeBytes(ar);
}

bool CaaPicGDIP::AcceptsBytes(const std::vector<BYTE>&) const {
    return true;
}

void CaaPicGDIP::GetExportFilter(CxxTString& out) const {
    if (m_format.empty() || m_format == "jpeg") {
        CaaPicImageBytes::GetExportFilter(out);
        return;
    }
    std::string upper = m_format;
    // Just the ASCII letters are raised, independent of the locale. With format "png" and
    // extension "png" the result is "PNG file (*.png)|*.png||".
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const std::string ext = ImageCodecExtension(m_format);
    const std::string text = upper + " file (*." + ext + ")|*." + ext + "||";
    out = CxxTString(text.c_str());
}
