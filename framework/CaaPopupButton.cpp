/*
 * DrawItem does the painting: it selects the application palette, lays out the face and arrow
 * rectangles, picks one look from the item state and puts the palette back. What stands on the
 * face is left to the virtual DrawFace and DrawFaceDisabled, so the colour button swaps the text
 * for a swatch and inherits frame, arrow and state handling. A click on the colour button runs the
 * colour dialog first and then goes on to the parent, which finds the outcome in m_colour and
 * m_picked.
 */
#include "framework/CaaPopupButton.h"

#include "framework/CaaApp.h"
#include "framework/CaaPalette.h"
#include "framework/CwacBitmapButton.h"
#include "framework/CwactDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/controls/CDialog.h"
#include "platform/windows/CWinApp.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/gdi/SysColors.h"

namespace {

constexpr UINT kLeftLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// Nothing is clamped: a rectangle narrower than twice the amount comes out with its right side
// before its left.
RECT Inset(const RECT& r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

} // namespace

// --- CaaPopupButton --------------------------------------------------------------------------------

void CaaPopupButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    CPalette* previous = nullptr;
    // True means that realising changed the system palette, so nothing is drawn now and the button
    // is marked for a fresh paint under the new mapping.
    if (CaaSelectAppPalette(dc, previous)) {
        Invalidate();
        return;
    }
    const RECT& r = item->rcItem;
    const int a = m_arrow ? 10 : 0;
    const int b = m_thinBorder ? 1 : 2;
    // For a button 100 wide and 20 high with an arrow and a thin border, a is 10 and b is 1: the
    // arrow gets 89 to 99, the face 1 to 89, both from 1 to 19 in height. Without an arrow its
    // rectangle has no width and the face reaches the right border.
    RECT arrow{r.right - a - b, r.top + b, r.right - b, r.bottom - b};
    const RECT face{r.left + b, r.top + b, r.right - a - b, r.bottom - b};
    // With no text the arrow moves to the middle: in the example its centre is 94 and the button's
    // 50, so the shift is -44 and it lands on 45 to 55.
    if (GetWindowTextLength() == 0) {
        const int shift = (r.left + r.right) / 2 - (arrow.left + arrow.right) / 2;
        arrow.left += shift;
        arrow.right += shift;
    }
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    const UINT state = item->itemState;
    HDC hdc = item->hDC;
    // The order of the tests decides when several states are set: pressed wins over focused, and
    // focused over disabled.
    if (state & ODS_SELECTED) {
        DrawFace(dc, face, true);
        if (m_arrow)
            DrawDropArrow(hdc, arrow, true);
        m_thinBorder ? DrawSunkenBorder(dc, r) : DrawSunken3D(dc, r);
    } else if (state & ODS_FOCUS) {
        DrawFace(dc, face, false);
        if (m_arrow)
            DrawDropArrow(hdc, arrow, false);
        // With a thin border, focus shows only through m_focusMark; a thick one gets the default
        // frame in any case.
        if (m_thinBorder) {
            DrawRaisedBorder(dc, r);
            if (m_focusMark)
                DrawFocusInset2(dc, r);
        } else {
            DrawDefaultFrame(dc, r);
            if (m_focusMark)
                DrawFocusInset4(dc, r);
        }
    } else if (state & ODS_DISABLED) {
        DrawFaceDisabled(dc, face);
        if (m_arrow)
            DrawDropArrowDisabled(hdc, arrow);
        m_thinBorder ? DrawRaisedBorder(dc, r) : DrawRaised3D(dc, r);
    } else {
        DrawFace(dc, face, false);
        if (m_arrow)
            DrawDropArrow(hdc, arrow, false);
        m_thinBorder ? DrawRaisedBorder(dc, r) : DrawRaised3D(dc, r);
    }
    CaaRestoreAppPalette(dc, previous);
}

void CaaPopupButton::DrawFace(CDC* dc, const RECT& face, bool pressed) {
    const std::u16string text = GetWindowText();
    if (text.empty())
        return;
    RECT r = Inset(face, 1);
    // All four sides move by one, so the text shifts right and down with the press and keeps its
    // room.
    if (pressed) {
        ++r.left;
        ++r.right;
        ++r.top;
        ++r.bottom;
    }
    // The device context comes from the draw request, so its background mode and text colour are
    // saved here and put back after the text.
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF colour = dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->DrawText(text, &r, m_leftAligned ? kLeftLine : kCentredLine);
    dc->SetTextColor(colour);
    dc->SetBkMode(mode);
}

void CaaPopupButton::DrawFaceDisabled(CDC* dc, const RECT& face) {
    dc->FillSolidRect(&face, GetSysColor(COLOR_BTNFACE));
    const std::u16string text = GetWindowText();
    DrawDisabledText(dc->GetSafeHdc(), text, Inset(face, 1), m_leftAligned ? kLeftLine : kCentredLine);
}

void CaaPopupButton::OnPaletteChanged(CWnd* focus) {
    if (CaaApp* app = CaaGetApp())
        app->OnPaletteChanged(this, focus);
}

// --- CaaColorButton --------------------------------------------------------------------------------

void CaaColorButton::SetColour(COLORREF colour) {
    // The colour is kept even before the window exists; the first paint then shows it. No erase is
    // asked for, as DrawItem fills the whole rectangle itself.
    m_colour = colour;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CaaColorButton::DrawFace(CDC* dc, const RECT& face, bool pressed) {
    RECT outline = Inset(face, 1);
    if (pressed) {
        ++outline.left;
        ++outline.right;
        ++outline.top;
        ++outline.bottom;
    }
    // The swatch covers all but the outer pixel of this fill, which leaves a thin frame: a face
    // from 1 to 89 gives an outline from 2 to 88 and a swatch from 3 to 87.
    dc->FillSolidRect(&outline, 0x02000000);
    const RECT swatch = Inset(outline, 1);
    dc->FillSolidRect(&swatch, m_colour);
}

void CaaColorButton::DrawFaceDisabled(CDC* dc, const RECT& face) {
    const RECT outline = Inset(face, 1);
    dc->FillSolidRect(&outline, 0x02000000);
    const RECT swatch = Inset(outline, 1);
    dc->FillSolidRect(&swatch, m_colour);
}

BOOL CaaColorButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Only a click of this very button passes: the notification code sits in the high word of
    // wParam and the sender's handle in lParam.
    if (message != WM_COMMAND || HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED ||
        reinterpret_cast<HWND>(lParam) != m_hWnd)
        return CaaPopupButton::OnChildNotify(message, wParam, lParam, result);
    // The dialog's run is bracketed as every modal run is.
    CColorDialog dialog(m_colour, CC_ANYCOLOR, GetParent());
    // Set on every run, so a cancel after an earlier OK turns it false while m_colour keeps its
    // value.
    m_picked = dialog.DoModal() == IDOK;
    if (m_picked)
        SetColour(dialog.GetColor());
    // Not handled here: the parent reads the colour and the picked flag from its own handler.
    return FALSE;
}

void DDX_ColorButton(CDataExchange* dx, int id, COLORREF& colour) {
    if (!dx)
        return;
    // The cast succeeds only for a control already attached to a CaaColorButton object; for
    // another control the exchange is skipped and the colour stays untouched.
    auto* button = dynamic_cast<CaaColorButton*>(CWnd::FromHandle(dx->PrepareCtrl(id)));
    if (!button)
        return;
    if (dx->m_bSaveAndValidate)
        colour = button->GetColour();
    else
        button->SetColour(colour);
}
