/*
 * Runs the font dialog centred over the main window and carries a font description into it and
 * back, turning its size from tenths of a point into the logical height a LOGFONT needs.
 */
#include "framework/CaadFont.h"

#include "core/CxxFontSpec.h"
#include "framework/CaaDialog.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"

#include <cstdlib>

CaadFont::CaadFont(const LOGFONTW* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CFontDialog(lplfInitial, dwFlags, pdcPrinter, pParentWnd) {}

BOOL CaadFont::OnInitDialog() {
    CFontDialog::OnInitDialog();
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->GetMainWnd() : nullptr;
    CenterWindowOn(m_hWnd, main ? main->m_hWnd : nullptr);
    return TRUE;
}

bool ChooseFontSpec(CxxFontSpec& spec, CWnd* pWnd) {
    LOGFONTW lf = spec.m_logFont;
    {
        CWindowDC dc(pWnd && pWnd->m_hWnd ? pWnd : nullptr);
        // An inch has 720 tenths of a point, and 360 rounds to nearest: size 100 at 96 dpi gives
        // 9960 / 720 = 13 pixels.
        int dpi = dc.GetSafeHdc() ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
        // Device pixels of the size, then the context's logical units.
        POINT height[2] = {{0, 0},
                           {0, static_cast<LONG>((static_cast<long long>(spec.m_size) * dpi + 360) / 720)}};
        // Both ends are converted and then subtracted, so a shifted origin cancels out.
        if (dc.GetSafeHdc())
            dc.DPtoLP(height, 2);
        // A negative height asks for character height, not cell height.
        lf.lfHeight = -std::abs(height[1].y - height[0].y);
    }
    CaadFont dialog(&lf, CF_SCREENFONTS | CF_TTONLY, nullptr, pWnd);
    if (dialog.DoModal() != IDOK)
        return false;
    spec.m_logFont = dialog.m_lf;
    spec.m_size = dialog.GetSize();
    return true;
}
