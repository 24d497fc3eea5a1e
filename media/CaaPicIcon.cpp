/*
 * Draws a picture from a cached bitmap and falls back to the source when the cache cannot serve.
 * DrawInRect and PrepareInRect compute a frame in device pixels and pass it to Update, which
 * rebuilds through SetUp and Render when m_dirty is set or, with m_recheck on, when size or flags
 * differ. m_valid tells whether the bitmaps hold a finished image, m_dirty whether a rebuild is
 * due. Acquire and Release count nested use of the two memory contexts, and a bitmap must be
 * selected out of them before it is deleted. The source picture is referenced, not owned.
 */
#include "media/CaaPicIcon.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "media/CaaPic.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace {

// Palette-relative white and black: the two backgrounds the source is drawn over.
constexpr COLORREF kFirstBackground = 0x02FFFFFF;
constexpr COLORREF kSecondBackground = 0x02000000;
// Destination OR pattern.
constexpr DWORD kDestOrPattern = 0x00FA0089;

} // namespace

CaaPicIcon::~CaaPicIcon() {
    ResetCache();
}

CxxDynamic& CaaPicIcon::Creator() {
    return CxxDynamicCreator<CaaPicIcon>::Instance("CaaPicIcon");
}

void CaaPicIcon::Assign(const CaaPicIcon& other, bool fresh) {
    if (!fresh)
        ResetCache();
    m_useInkFrame = other.m_useInkFrame;
    m_keepProportions = other.m_keepProportions;
    m_masked = other.m_masked;
    m_width = other.m_width;
    m_height = other.m_height;
    m_ghosted = other.m_ghosted;
    m_dirty = other.m_dirty;
    m_recheck = other.m_recheck;
    m_slack = other.m_slack;
    m_source = other.m_source;
    m_valid = false;
}

void CaaPicIcon::SetSource(CaaPic* source) {
    if (source == m_source)
        return;
    m_source = source;
    m_valid = false;
    m_dirty = true;
}

bool CaaPicIcon::GetFrame(RECT& out, CDC* dc, const RECT& target, bool flag1, bool flag2) {
    if (!m_source) {
        out = target;
        return true;
    }
    return m_source->GetFrameRect(out, dc, target, flag1, flag2);
}

bool CaaPicIcon::IsScreen(CDC* dc) const {
    return dc->m_hDC == dc->m_hAttribDC && !dc->IsPrinting();
}

bool CaaPicIcon::Matches(int w, int h, bool masked, bool flag1, bool flag2) const {
    if (masked != m_masked || flag1 != m_useInkFrame || flag2 != m_keepProportions)
        return false;
    // Slack accepts a frame one pixel larger, not smaller: a cache 32 wide serves 32 and 33, but
    // not 31.
    if (m_slack)
        return (w == m_width || w == m_width + 1) && (h == m_height || h == m_height + 1);
    return w == m_width && h == m_height;
}

bool CaaPicIcon::CacheFrame(CDC* dc, const RECT& device, bool flag1, bool flag2, RECT& frame) {
    m_source->GetFrameRect(frame, dc, device, flag1, flag2);
    // One pixel of margin, cut back to the target: a frame from 10 to 40 in a target from 0 to 40
    // becomes 9 to 40, 31 wide.
    frame.left -= 1;
    frame.top -= 1;
    frame.right += 1;
    frame.bottom += 1;
    frame.left = std::max(frame.left, device.left);
    frame.top = std::max(frame.top, device.top);
    frame.right = std::min(frame.right, device.right);
    frame.bottom = std::min(frame.bottom, device.bottom);
    return frame.right > frame.left && frame.bottom > frame.top;
}

void CaaPicIcon::PrepareInRect(CDC* dc, const RECT& target, bool masked, bool flag1, bool flag2) {
    // Fills the cache without showing anything. Failure needs no report, since DrawInRect runs
    // Update again and can still draw the source.
    if (!m_source || !dc || !(m_ghosted || IsScreen(dc)))
        return;
    RECT device = target;
    dc->LPtoDP(&device);
    RECT frame;
    if (CacheFrame(dc, device, flag1, flag2, frame))
        Update(dc, frame.right - frame.left, frame.bottom - frame.top, masked, flag1, flag2);
}

bool CaaPicIcon::DrawInRect(CDC* dc, const RECT& target, bool masked, bool flag1, bool flag2) {
    if (!m_source)
        return true;
    if (!dc)
        return false;
    if (m_ghosted || IsScreen(dc)) {
        RECT device = target;
        dc->LPtoDP(&device);
        const int saved = dc->SaveDC();
        dc->SetMapMode(MM_TEXT);
        dc->SetViewportOrg(0, 0);
        dc->SetWindowOrg(0, 0);
        bool blitted = false;
        RECT frame;
        if (CacheFrame(dc, device, flag1, flag2, frame)) {
            const int w = frame.right - frame.left;
            const int h = frame.bottom - frame.top;
            Update(dc, w, h, masked, flag1, flag2);
            // With m_recheck off, Update can leave a cache of another size or other flags; such a
            // cache is not shown.
            if (m_valid && Matches(w, h, masked, flag1, flag2))
                blitted = Blit(dc, frame.left, frame.top);
        }
        // The fallback below passes the target in logical units, so the original mapping must be
        // back first.
        dc->RestoreDC(saved);
        if (blitted)
            return true;
    }
    return m_source->DrawInRect(dc, target, flag1, flag2);
}

void CaaPicIcon::Update(CDC* dc, int w, int h, bool masked, bool flag1, bool flag2) {
    if (!m_source)
        return;
    if (!m_dirty) {
        if (m_recheck && !Matches(w, h, masked, flag1, flag2))
            m_dirty = true;
        if (!m_dirty)
            return;
    }
    m_valid = false;
    if (m_slack) {
        // A rebuild within the slack keeps the old size, so a frame changing between 32 and 33
        // does not resize the bitmap.
        if (w == m_width + 1)
            w = m_width;
        if (h == m_height + 1)
            h = m_height;
    }
    if (SetUp(dc, w, h, masked, flag1, flag2) && Render(dc))
        m_valid = true;
    // Cleared after a failure as well, so the same request is not rendered anew at every draw;
    // m_valid stays false and the source is drawn instead.
    m_dirty = false;
}

void CaaPicIcon::ResetCache() {
    if (m_selectCount > 0) {
        // Forces the last Release whatever the nesting, because the bitmaps cannot be deleted
        // while selected.
        m_selectCount = 1;
        Release();
    }
    m_colour.DeleteObject();
    m_mask.DeleteObject();
    m_bitmapsMade = false;
    m_selectCount = 0;
    m_valid = false;
}

bool CaaPicIcon::SetUp(CDC* dc, int w, int h, bool masked, bool flag1, bool flag2) {
    m_width = w;
    m_height = h;
    m_masked = masked;
    m_useInkFrame = flag1;
    m_keepProportions = flag2;
    ResetCache();
    if (w <= 0 || h <= 0)
        return false;
    // The cache is a bitmap in the screen's format, whatever device it is shown on.
    bool ok = m_colour.CreateBitmap(w, h, 1, 32, nullptr) != FALSE;
    (void)dc;
    if (ok && masked)
        ok = m_mask.CreateBitmap(w, h, 1, 1, nullptr) != FALSE;
    if (!ok) {
        m_colour.DeleteObject();
        m_mask.DeleteObject();
        return false;
    }
    m_bitmapsMade = true;
    return true;
}

bool CaaPicIcon::Acquire(CDC* dc) {
    // Nested calls just raise the count; the first one creates the contexts and selects the
    // bitmaps. Each true result needs one Release.
    if (m_selectCount > 0) {
        ++m_selectCount;
        return true;
    }
    if (!m_bitmapsMade)
        return false;
    bool ok = m_colourDC.CreateCompatibleDC(dc) != FALSE;
    if (ok && m_masked)
        ok = m_maskDC.CreateCompatibleDC(dc) != FALSE;
    if (!ok) {
        m_colourDC.DeleteDC();
        m_maskDC.DeleteDC();
        ResetCache();
        return false;
    }
    m_previousColour = m_colourDC.SelectObject(&m_colour);
    if (m_masked)
        m_previousMask = m_maskDC.SelectObject(&m_mask);
    m_selectCount = 1;
    return true;
}

void CaaPicIcon::Release() {
    if (m_selectCount <= 0)
        return;
    if (--m_selectCount > 0)
        return;
    if (m_colourDC.GetSafeHdc()) {
        m_colourDC.SelectObject(m_previousColour);
        m_colourDC.DeleteDC();
    }
    // Checks the handle rather than m_masked, because SetUp stores the new m_masked before its
    // ResetCache call arrives here.
    if (m_maskDC.GetSafeHdc()) {
        m_maskDC.SelectObject(m_previousMask);
        m_maskDC.DeleteDC();
    }
    m_previousColour = m_previousMask = nullptr;
}

bool CaaPicIcon::Render(CDC* dc) {
    if (!m_bitmapsMade)
        return false;
    if (!m_source)
        return true;
    if (!Acquire(dc))
        return false;
    CPalette* palette = m_source->GetPalette();
    CPalette* previousPalette = nullptr;
    if (palette) {
        previousPalette = m_colourDC.SelectPalette(palette, FALSE);
        m_colourDC.RealizePalette();
    }
    const RECT all{0, 0, m_width, m_height};
    m_colourDC.FillSolidRect(&all, kFirstBackground);
    m_source->DrawInRect(&m_colourDC, all, m_useInkFrame, m_keepProportions);
    if (m_masked) {
        // A colour to monochrome copy sets 1 where the pixel equals the source context's
        // background colour. After this pass the mask is 1 where white remains, and the SRCAND
        // pass keeps 1 where black remains over black. An unpainted pixel gives 1 and 1, so 1,
        // transparent; a painted white one gives 1 and 0, so 0, opaque.
        m_colourDC.SetBkColor(kFirstBackground);
        m_maskDC.BitBlt(0, 0, m_width, m_height, &m_colourDC, 0, 0, SRCCOPY);
        m_colourDC.FillSolidRect(&all, kSecondBackground);
        m_source->DrawInRect(&m_colourDC, all, m_useInkFrame, m_keepProportions);
        m_colourDC.SetBkColor(kSecondBackground);
        m_maskDC.BitBlt(0, 0, m_width, m_height, &m_colourDC, 0, 0, SRCAND);
        if (m_ghosted) {
            // ORs a checkerboard of ones into the mask, so every other pixel turns transparent.
            // The rows alternate 01010101 and 10101010.
            const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
            CBitmap pattern;
            if (pattern.CreateBitmap(8, 8, 1, 1, rows)) {
                CBrush brush;
                if (brush.CreatePatternBrush(&pattern)) {
                    CBrush* previous = m_maskDC.SelectObject(&brush);
                    m_maskDC.PatBlt(0, 0, m_width, m_height, kDestOrPattern);
                    m_maskDC.SelectObject(previous);
                }
            }
        }
        // Inverted, the mask is 1 where opaque. Copied to colour, 1 becomes white and 0 black, so
        // the SRCAND blackens the transparent pixels; the second inversion restores 1 for
        // transparent, as Blit expects.
        m_maskDC.PatBlt(0, 0, m_width, m_height, DSTINVERT);
        m_colourDC.SetBkColor(RGB(255, 255, 255));
        m_colourDC.SetTextColor(RGB(0, 0, 0));
        m_colourDC.BitBlt(0, 0, m_width, m_height, &m_maskDC, 0, 0, SRCAND);
        m_maskDC.PatBlt(0, 0, m_width, m_height, DSTINVERT);
    }
    if (palette)
        m_colourDC.SelectPalette(previousPalette, TRUE);
    Release();
    return true;
}

bool CaaPicIcon::Blit(CDC* dc, int x, int y) {
    const bool acquired = m_selectCount == 0;
    if (acquired && !Acquire(dc))
        return false;
    // Mask ones become white and zeros black in the target. Over blue, a transparent pixel stays
    // blue and is ORed with black; an opaque red one is first cleared to black and then becomes
    // red.
    dc->SetBkColor(kFirstBackground);
    dc->SetTextColor(kSecondBackground);
    bool ok;
    if (m_masked)
        ok = dc->BitBlt(x, y, m_width, m_height, &m_maskDC, 0, 0, SRCAND) &&
             dc->BitBlt(x, y, m_width, m_height, &m_colourDC, 0, 0, SRCPAINT);
    else
        ok = dc->BitBlt(x, y, m_width, m_height, &m_colourDC, 0, 0, SRCCOPY);
    if (acquired)
        Release();
    return ok;
}

void CaaPicIcon::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteBool(m_useInkFrame);
        ar.WriteBool(m_masked);
        ar.WriteInt32(m_width);
        ar.WriteInt32(m_height);
        ar.WriteBool(m_valid);
        ar.WriteBool(m_dirty);
        ar.WriteBool(m_recheck);
        ar.WriteBool(m_slack);
        ArchiveWriteObjectPtr(ar, m_source);
        ar.WriteBool(m_ghosted);
        ar.WriteBool(m_keepProportions);
        return;
    }
    ResetCache();
    m_useInkFrame = ar.ReadBool();
    m_masked = ar.ReadBool();
    m_width = ar.ReadInt32();
    m_height = ar.ReadInt32();
    ar.ReadBool(); // the cache is never stored, whatever this says
    m_dirty = ar.ReadBool();
    m_recheck = ar.ReadBool();
    m_slack = ar.ReadBool();
    ArchiveReadReference(ar, m_source);
    // Archives below version 2 end before these two fields, so they get fixed defaults.
    if (version >= 2) {
        m_ghosted = ar.ReadBool();
        m_keepProportions = ar.ReadBool();
    } else {
        m_ghosted = false;
        m_keepProportions = true;
    }
    m_valid = false;
    // A cache of another run's making is never trusted.
    m_dirty = true;
}

CaaPicIconArray::~CaaPicIconArray() = default;

CxxDynamic& CaaPicIconArray::Creator() {
    return CxxDynamicCreator<CaaPicIconArray>::Instance("CaaPicIconArray");
}

void CaaPicIconArray::DeleteAll() {
    clear();
}

// Icons hold a bare pointer, so this has to run before the picture is destroyed. Matching icons
// stay in the array with no source, and then draw nothing and report success.
void CaaPicIconArray::ForgetSource(const CaaPic* picture) {
    for (std::size_t i = size(); i-- > 0;)
        if ((*this)[i] && (*this)[i]->GetSource() == picture)
            (*this)[i]->SetSource(nullptr);
}

void CaaPicIconArray::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring())
        WriteTo(ar);
    else
        ReadFrom(ar);
}
