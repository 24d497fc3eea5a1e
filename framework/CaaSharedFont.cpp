/*
 * Makes and deletes one GDI font behind a reference count. Each public create method first drops
 * the font it holds, sets m_made, reads a LOGFONTW from the stock interface font or from a window,
 * and passes it to CreateFromLogFont, which sets m_valid. DeleteFont clears both flags, and
 * Release calls it once the count is down to zero.
 */
#include "framework/CaaSharedFont.h"

#include "platform/windows/CWnd.h"
#include "platform/gdi/GdiObjects.h"

CaaSharedFont::~CaaSharedFont() {
    DeleteFont();
}

int CaaSharedFont::Release() {
    --m_refs;
    if (m_refs <= 0)
        return DeleteFont();
    return 0;
}

int CaaSharedFont::DeleteFont() {
    if (!m_valid)
        return 0;
    int result = DeleteObject() ? 1 : 0;
    m_made = false;
    m_valid = false;
    return result;
}

// The description comes by value, so the bold weight changes only this copy.
bool CaaSharedFont::CreateFromLogFont(LOGFONTW lf, bool bold) {
    if (bold)
        lf.lfWeight = FW_BOLD;
    m_valid = CreateFontIndirect(&lf) != FALSE;
    return m_valid;
}

// The menu font of the platform is its interface font.
bool CaaSharedFont::CreateMenuFont() {
    DeleteFont();
    m_made = true;
    LOGFONTW lf{};
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    if (!gui || !::GetObjectW(gui, sizeof lf, &lf))
        return false;
    return CreateFromLogFont(lf, false);
}

bool CaaSharedFont::CreateBoldMenuFont() {
    DeleteFont();
    m_made = true;
    LOGFONTW lf{};
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    if (!gui || !::GetObjectW(gui, sizeof lf, &lf))
        return false;
    return CreateFromLogFont(lf, true);
}

namespace {
bool WindowFont(CWnd* pWnd, LOGFONTW& lf) {
    if (!pWnd || !pWnd->m_hWnd)
        return false;
    auto font = reinterpret_cast<HGDIOBJ>(pWnd->SendMessage(WM_GETFONT));
    // A window that uses the system font answers WM_GETFONT with null; the stock interface font
    // stands in for it.
    if (!font)
        font = GetStockObject(DEFAULT_GUI_FONT);
    return font && ::GetObjectW(font, sizeof lf, &lf) != 0;
}
} // namespace

bool CaaSharedFont::CreateFrom(CWnd* pWnd) {
    DeleteFont();
    m_made = true;
    LOGFONTW lf{};
    return WindowFont(pWnd, lf) && CreateFromLogFont(lf, false);
}

bool CaaSharedFont::CreateBoldFrom(CWnd* pWnd) {
    DeleteFont();
    m_made = true;
    LOGFONTW lf{};
    return WindowFont(pWnd, lf) && CreateFromLogFont(lf, true);
}
