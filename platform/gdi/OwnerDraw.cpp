/*
 * Draws the classic 3-D edges and push-button frames as filled one-pixel strips in system colours,
 * and converts the desktop's key repeat rate to a setting. DrawFrameControl turns a button state
 * into edge flags for DrawEdge, except for the two-line pushed frame, which calls the line helpers
 * directly. Both work from the outside in on a copy of the rectangle: draw a line, shrink past it,
 * draw the next, fill what is left. The caller's rectangle changes only when the adjust flag asks
 * for it.
 */
#include "platform/gdi/OwnerDraw.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"

#include <QApplication>
#include <QStyleHints>

#include <algorithm>

namespace {

// Paints nothing for an empty or inverted rectangle, which the strips of a very small frame can
// become.
void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    if (right <= left || bottom <= top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// One line of an edge: the top and left sides in one colour, the right and bottom in the
// other. The corners belong to the bottom-right colour at the bottom-left and top-right, as
// the classic frames draw them.
void EdgeLines(HDC dc, const RECT& r, UINT flags, COLORREF topLeft, COLORREF bottomRight) {
    if (flags & BF_TOP)
        FillSolid(dc, r.left, r.top, r.right - 1, r.top + 1, topLeft);
    if (flags & BF_LEFT)
        FillSolid(dc, r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
    if (flags & BF_BOTTOM)
        FillSolid(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    if (flags & BF_RIGHT)
        FillSolid(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

// Moves in only the sides named in the flags, so the next line sits directly inside the last one
// and an undrawn side stays where it was.
void Shrink(RECT& r, UINT flags) {
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_RIGHT)
        --r.right;
    if (flags & BF_BOTTOM)
        --r.bottom;
}

} // namespace

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    const bool mono = flags & BF_MONO;
    const bool flat = flags & BF_FLAT;
    const COLORREF light = GetSysColor(COLOR_3DLIGHT);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    const UINT sides = flags & BF_RECT;

    // Mono wins over flat, and flat over raised or sunken. With BF_RECT, a rectangle 0,0,10,10 is
    // 1,1,9,9 after the outer line and 2,2,8,8 after the inner one.
    const UINT outer = edge & BDR_OUTER;
    if (outer) {
        COLORREF tl;
        COLORREF br;
        if (mono) {
            tl = br = GetSysColor(COLOR_WINDOWFRAME);
        } else if (flat) {
            tl = br = shadow;
        } else if (outer & BDR_RAISEDOUTER) {
            // BF_SOFT swaps the two light colours of a raised edge: highlight outside and light
            // inside instead of the reverse.
            tl = (flags & BF_SOFT) ? highlight : light;
            br = dark;
        } else {
            tl = shadow;
            br = highlight;
        }
        EdgeLines(dc, r, sides, tl, br);
        Shrink(r, sides);
    }
    const UINT inner = edge & BDR_INNER;
    if (inner) {
        COLORREF tl;
        COLORREF br;
        if (mono || flat) {
            tl = br = GetSysColor(COLOR_BTNFACE);
        } else if (inner & BDR_RAISEDINNER) {
            tl = (flags & BF_SOFT) ? light : highlight;
            br = shadow;
        } else {
            tl = dark;
            br = light;
        }
        EdgeLines(dc, r, sides, tl, br);
        Shrink(r, sides);
    }
    if (flags & BF_MIDDLE)
        FillSolid(dc, r.left, r.top, r.right, r.bottom, GetSysColor(mono ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
    if (!dc || !rect || type != DFC_BUTTON || !(state & DFCS_BUTTONPUSH))
        return FALSE;
    RECT r = *rect;
    if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
        // One shadow line only, as BDR_SUNKENOUTER has no inner part: the content starts 1 pixel
        // in, not 2.
        if (state & DFCS_FLAT) {
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_ADJUST | BF_FLAT);
        } else {
            EdgeLines(dc, r, BF_RECT, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
            Shrink(r, BF_RECT);
            EdgeLines(dc, r, BF_RECT, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
            Shrink(r, BF_RECT);
            FillSolid(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
        }
    } else {
        UINT flags = BF_RECT | BF_MIDDLE | BF_ADJUST | BF_SOFT;
        if (state & DFCS_FLAT)
            flags |= BF_FLAT;
        if (state & DFCS_MONO)
            flags |= BF_MONO;
        DrawEdge(dc, &r, EDGE_RAISED, flags);
    }
    if (state & DFCS_ADJUSTRECT)
        *rect = r;
    return TRUE;
}

int GetKeyboardRepeatSpeed() {
    // The desktop gives a rate in characters a second; the setting's scale runs from about
    // 2.5 (0) to about 30 (31) a second.
    int rate = 0;
    if (qApp)
        rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
    // Without an application object or a usable rate, 30 is taken, which maps to the fastest
    // setting.
    if (rate <= 0)
        rate = 30;
    // Rate 10 gives 7.5 * 31 / 27.5 = 8.45, rounded to 8; the clamp catches rates outside 2.5 to
    // 30.
    const double speed = (rate - 2.5) * 31.0 / 27.5;
    return std::clamp(static_cast<int>(speed + 0.5), 0, 31);
}
