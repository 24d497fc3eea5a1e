/*
 * Draws a borrowed icon unscaled by the context's mapping. SetIcon measures the icon and sets the
 * frame and resolution; DrawInRect and GetFrameRect both turn the cell into device pixels and take
 * their square from IconSquare, so the reported frame matches what is drawn.
 */
#include "media/CaaDirICO.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "media/CaaPicFit.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Icons.h"

#include <algorithm>

CaaDirICO::CaaDirICO() {
    m_type = kMediaTagICO;
}

CxxDynamic& CaaDirICO::Creator() {
    return CxxDynamicCreator<CaaDirICO>::Instance("CaaDirICO");
}

void CaaDirICO::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaPic::Serialize(ar);
}

bool CaaDirICO::SetIcon(HICON icon) {
    // The icon is borrowed: forgetting it never destroys it.
    m_icon = nullptr;
    // Reset before anything can return, so a null or unreadable icon leaves no frame from the
    // previous one.
    m_frame = m_inkFrame = RECT{0, 0, 0, 0};
    m_iconWidth = m_iconHeight = 0;
    m_resX = m_resY = 96;
    if (!icon)
        return true;
    m_icon = icon;
    m_iconWidth = m_iconHeight = 48;
    ICONINFO info;
    if (!GetIconInfo(icon, &info))
        return false;
    BITMAP bm{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
        m_iconWidth = bm.bmWidth;
        m_iconHeight = bm.bmHeight;
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bm, &bm)) {
        // A monochrome icon's mask holds the AND and XOR halves one above the other.
        m_iconWidth = bm.bmWidth;
        // A mask 32 wide and 64 high gives a 32 by 32 icon.
        m_iconHeight = bm.bmHeight / 2;
    }
    // GetIconInfo makes new bitmaps for the caller, so both are deleted here; the icon itself is
    // untouched.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    m_frame = m_inkFrame = RECT{0, 0, m_iconWidth, m_iconHeight};
    if (HDC screen = GetDC(nullptr)) {
        // A 144 dpi screen gives 144; a lower value than 96, or no screen context, gives 96.
        m_resX = std::max(96, GetDeviceCaps(screen, LOGPIXELSX));
        m_resY = std::max(96, GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
    }
    return true;
}

RECT CaaDirICO::IconSquare(const RECT& device) const {
    // A 48-pixel icon in a cell from 0 to 100 spans 26 to 74; in a cell 40 wide it starts at -4
    // and overhangs both sides.
    const int left = device.left + (device.right - device.left - m_iconWidth) / 2;
    const int top = device.top + (device.bottom - device.top - m_iconWidth) / 2;
    return RECT{left, top, left + m_iconWidth, top + m_iconWidth};
}

bool CaaDirICO::DrawInRect(CDC* dc, const RECT& rect, bool, bool) {
    if (!dc)
        return false;
    if (!m_icon)
        return dc->PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY) !=
               FALSE;
    RECT device;
    const int saved = CaaFit::EnterDevicePixels(dc, rect, device);
    const RECT square = IconSquare(device);
    DrawIconEx(dc->GetSafeHdc(), square.left, square.top, m_icon, m_iconWidth, m_iconWidth, 0, nullptr,
               DI_NORMAL);
    // Puts back the mapping that EnterDevicePixels changed.
    dc->RestoreDC(saved);
    return true;
}

bool CaaDirICO::GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool, bool) {
    out = rect;
    if (!dc)
        return true;
    RECT device = rect;
    dc->LPtoDP(&device);
    // A mapping whose y axis points up can leave top greater than bottom after LPtoDP.
    CaaFit::NormalizeRect(device);
    out = IconSquare(device);
    dc->DPtoLP(&out);
    return true;
}
