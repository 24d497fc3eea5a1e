/*
 * Lets a view paint off screen: Begin picks the context to paint into, and End copies the result
 * to the target. End belongs only to a Begin that returned the memory context, as otherwise the
 * view has painted on the target directly. The bitmap and the saved selections are shared by all
 * paints, so one paint must end before the next begins.
 */
#include "framework/CaaBackBuffer.h"

#include "framework/CaaPalette.h"
#include "platform/docview/CView.h"
#include "platform/windows/CPaintDC.h"

bool CaaBackBuffer::s_paintWindowPicturesStraight = true;

CaaBackBuffer::~CaaBackBuffer() = default;

CDC* CaaBackBuffer::Begin(CView* view, COLORREF background, CDC& memory, CDC* target, const RECT& clip,
                          const RECT& area) {
    if (!m_enabled || !target || target->IsPrinting() ||
        (s_paintWindowPicturesStraight && IsWindowPictureDC(target->GetSafeHdc())) ||
        !memory.CreateCompatibleDC(target))
        return target;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (m_bitmap) {
        BITMAP kept{};
        m_bitmap->GetBitmap(&kept);
        // A bitmap of one pixel is enough to learn the target's current colour format.
        BITMAP probe{};
        CBitmap now;
        bool depthChanged = false;
        if (now.CreateCompatibleBitmap(target, 1, 1) && now.GetBitmap(&probe))
            depthChanged = probe.bmPlanes != kept.bmPlanes || probe.bmBitsPixel != kept.bmBitsPixel;
        if (kept.bmWidth < width || kept.bmHeight < height || depthChanged)
            m_bitmap.reset();
    }
    if (!m_bitmap) {
        auto bitmap = std::make_unique<CBitmap>();
        if (!bitmap->CreateCompatibleBitmap(target, width, height)) {
            memory.DeleteDC();
            return target;
        }
        m_bitmap = std::move(bitmap);
    }
    m_oldBitmap = memory.SelectObject(static_cast<HGDIOBJ>(m_bitmap->m_hObject));
    m_oldPalette = nullptr;
    CaaSelectAppPalette(&memory, m_oldPalette);
    memory.SetMapMode(MM_TEXT);
    memory.SetViewportOrg(0, 0);
    memory.SetWindowOrg(0, 0);
    memory.FillSolidRect(0, 0, width, height, background);
    if (view)
        view->OnPrepareDC(&memory, nullptr);
    // With area.left at 100, what the view paints at x 100 lands at x 0 of the bitmap. The clip
    // follows the shift because it is given in the view's coordinates.
    memory.OffsetViewportOrg(-area.left, -area.top);
    // Patterns continue across the seams of areas painted one after another.
    memory.SetBrushOrg(area.left % 8, area.top % 8);
    memory.IntersectClipRect(&clip);
    return &memory;
}

void CaaBackBuffer::End(CDC* target, CDC& memory, const RECT& area) {
    // The view may have changed the mapping, and the blit must copy pixel for pixel.
    for (CDC* dc : {target, &memory}) {
        dc->SetViewportOrg(0, 0);
        dc->SetWindowOrg(0, 0);
        dc->SetMapMode(MM_TEXT);
    }
    target->BitBlt(area.left, area.top, area.right - area.left, area.bottom - area.top, &memory, 0, 0,
                   SRCCOPY);
    CaaRestoreAppPalette(&memory, m_oldPalette);
    // The bitmap must leave this context, or the next Begin could not select it into another one.
    if (m_oldBitmap)
        memory.SelectObject(m_oldBitmap);
    m_oldBitmap = nullptr;
}
