/*
 * Measures, places, draws and archives a picture on top of two overridable steps, GetFrameRect for
 * placement and DrawInRect for output. The versions here return the target unchanged and draw
 * nothing, so a picture kind supplies its own. Draw, DrawFitted and DrawTransparent all end in
 * DrawInRect, the last two after asking GetFrameRect for a place. The scaled sizes need no
 * context, only a frame and its resolution.
 */
#include "media/CaaPic.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "platform/gdi/CDC.h"

#include <cmath>

namespace {

// Takes the edges in either order and rounds the smaller down and the larger up, so no partly
// covered pixel is lost. Edges 10 and 21 at 96 dpi with resolution 192 give ceil(10.5) - floor(5)
// = 6. A resolution of zero or less gives 0 instead of a division by zero.
int ScaledExtent(LONG a, LONG b, double dpi, double resolution) {
    if (resolution <= 0)
        return 0;
    const double f = dpi / resolution;
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;
    return static_cast<int>(std::ceil(f * hi) - std::floor(f * lo));
}

} // namespace

void ExtendRect(RECT& rect, const RECT& other) {
    if (other.left < rect.left)
        rect.left = other.left;
    if (other.top < rect.top)
        rect.top = other.top;
    if (other.right > rect.right)
        rect.right = other.right;
    if (other.bottom > rect.bottom)
        rect.bottom = other.bottom;
}

CxxDynamic& CaaPic::Creator() {
    return CxxDynamicCreator<CaaPic>::Instance("CaaPic");
}

void CaaPic::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaMedia::Serialize(ar);
}

void CaaPic::SerializeContentBytes(CxxArchive& ar, const std::vector<BYTE>& current,
                                   const std::function<bool(std::vector<BYTE>)>& take) {
    if (ar.IsStoring()) {
        // Not even an empty block is written here. The reading side must then find a storage other
        // than kStorageInDocument, or it would take the bytes that follow for a block.
        if (GetSaveKind() != kStorageInDocument)
            return;
        const std::vector<BYTE>& out = current.empty() ? m_keptBytes : current;
        CaaWriteByteBlock(ar, out.data(), static_cast<UINT>(out.size()));
        return;
    }
    if (m_storage != kStorageInDocument) {
        if (!Reload())
            Clear();
        return;
    }
    std::vector<BYTE> bytes;
    CaaReadByteBlock(ar, bytes);
    Clear();
    if (bytes.empty())
        return;
    // take consumes its argument, so it gets a copy and the original survives a refusal. Clear has
    // to come before this, because a kind's Clear may also empty m_keptBytes.
    std::vector<BYTE> copy = bytes;
    if (!take(std::move(copy)))
        m_keptBytes = std::move(bytes);
}

bool CaaPic::Draw(CDC* dc, const RECT& rect, bool useInkFrame) {
    return DrawInRect(dc, rect, useInkFrame, true);
}

bool CaaPic::GetDrawRect(CDC* dc, const RECT& rect, bool useInkFrame, RECT& out) {
    return GetFrameRect(out, dc, rect, useInkFrame, true);
}

bool CaaPic::DrawFitted(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) {
    RECT fitted;
    FitRect(fitted, dc, rect, useInkFrame, keepProportions);
    return DrawInRect(dc, fitted, useInkFrame, keepProportions);
}

bool CaaPic::FitRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) {
    GetFrameRect(out, dc, rect, useInkFrame, keepProportions);
    const double outW = double(out.right) - out.left;
    const double outH = double(out.bottom) - out.top;
    if (outW == 0 || outH == 0)
        return true; // no aspect to keep: the frame stands
    const double w = double(rect.right) - rect.left;
    const double h = double(rect.bottom) - rect.top;
    const double m = w < h ? w : h;
    const double c = outW / outH;
    // Solves e * e + (e / c) * (e / c) = m * m for the width e, where c is width over height. A 40
    // by 30 frame in a 100 by 50 rectangle has c = 4/3 and m = 50, which gives e = 40 and a height
    // of 30, centred in the rectangle.
    const double e = std::sqrt(m * m * c * c / (c * c + 1));
    out.left = rect.left + static_cast<LONG>(w - e) / 2;
    out.right = static_cast<LONG>(e + out.left);
    out.top = rect.top + static_cast<LONG>(h - e / c) / 2;
    out.bottom = static_cast<LONG>(e / c + out.top);
    return true;
}

void CaaPic::DrawPlaceholder(CDC* dc, const RECT& rect) {
    dc->PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.bottom);
    // The bottom edge is exclusive, so the second diagonal starts on the last row inside.
    dc->MoveTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.right, rect.top);
}

bool CaaPic::DrawInRect(CDC*, const RECT&, bool, bool) {
    return false;
}

bool CaaPic::GetFrameRect(RECT& out, CDC*, const RECT& rect, bool, bool) {
    out = rect;
    return true;
}

bool CaaPic::IsScalable() const {
    return false;
}

bool CaaPic::DrawTransparent(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions,
                             COLORREF background) {
    if (!dc)
        return false;
    RECT frame;
    GetFrameRect(frame, dc, rect, useInkFrame, keepProportions);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    if (w <= 0 || h <= 0)
        return false;
    CBitmap bitmap;
    CDC memory;
    if (!bitmap.CreateCompatibleBitmap(dc, w, h) || !memory.CreateCompatibleDC(dc))
        return false;
    CBitmap* previous = memory.SelectObject(&bitmap);
    const RECT local{0, 0, w, h};
    // The first pass over the caller's background serves only to sample the corners.
    memory.FillSolidRect(&local, background);
    DrawInRect(&memory, local, useInkFrame, keepProportions);
    const COLORREF topLeft = memory.GetPixel(0, 0);
    const COLORREF topRight = memory.GetPixel(w - 1, 0);
    const COLORREF bottomLeft = memory.GetPixel(0, h - 1);
    const COLORREF bottomRight = memory.GetPixel(w - 1, h - 1);
    // Opposite corners are compared first, then the two on each side; without a match the top left
    // corner decides. White top corners over red bottom ones match no test and give white.
    COLORREF transparent = topLeft;
    if (topLeft == bottomRight)
        transparent = topLeft;
    else if (topRight == bottomLeft)
        transparent = topRight;
    else if (topLeft == bottomLeft)
        transparent = topLeft;
    else if (topRight == bottomRight)
        transparent = topRight;
    // The second pass paints on the chosen colour, so that whatever the picture leaves uncovered
    // drops out in the blit. Pixels of that same colour inside the picture drop out too.
    memory.FillSolidRect(&local, transparent);
    DrawInRect(&memory, local, useInkFrame, keepProportions);
    dc->TransparentBlt(frame.left, frame.top, w, h, &memory, 0, 0, w, h, transparent);
    // GDI does not delete a bitmap that is still selected into a context.
    memory.SelectObject(previous);
    return true;
}

int CaaPic::GetScaledWidth(double dpi) const {
    return ScaledExtent(m_frame.left, m_frame.right, dpi, m_resX);
}

int CaaPic::GetScaledHeight(double dpi) const {
    return ScaledExtent(m_frame.top, m_frame.bottom, dpi, m_resY);
}

int CaaPic::GetInkScaledWidth(double dpi) const {
    return ScaledExtent(m_inkFrame.left, m_inkFrame.right, dpi, m_resX);
}

int CaaPic::GetInkScaledHeight(double dpi) const {
    return ScaledExtent(m_inkFrame.top, m_inkFrame.bottom, dpi, m_resY);
}
