// Themed drawing of push buttons and the drawing pieces the owner-drawn controls share: the
// button's frame, text, images and pictures drawn with the visual styles when a theme is
// open and in the classic 3-D way otherwise; transparent and dithered pictures, embossed
// text, drop-down arrows, image lists from bitmap strips, and window changes made only when
// something changes.
#pragma once

#include "framework/ThemeApi.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/windows/CWnd.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/OwnerDraw.h"

#include <string>

class CwactDraw {
public:
    CwactDraw();
    virtual ~CwactDraw();
    CwactDraw(const CwactDraw&) = delete;
    CwactDraw& operator=(const CwactDraw&) = delete;

    void BeginDrawItem(const DRAWITEMSTRUCT* record);
    void BeginCustomDraw(const NMCUSTOMDRAW* record);

    void OpenTheme(CWnd* window);
    void CloseTheme();
    // A themed owner-drawn or default push button becomes a plain one, so that it paints
    // through custom drawing.
    void AdjustButtonStyle(CWnd* button);
    bool IsThemed() const { return m_theme != nullptr; }

    void GetTextMetrics(CWnd* window);
    bool DrawThemedFrame();
    void DrawClassicFrame();
    void DrawFrame();
    void DrawEdgeRect(RECT rect, UINT edge, UINT flags);
    void DrawEdgeAdjust(RECT* rect, UINT edge, UINT flags);
    SIZE GetTextExtent(const std::u16string& text);
    void DrawText(RECT rect, const std::u16string& text, UINT format, int state, bool disabled);
    void DrawImage(const RECT& rect, HIMAGELIST list, int index);
    void DrawBitmap(POINT point, HBITMAP bitmap, SIZE size, COLORREF mask);

    const DRAWITEMSTRUCT* m_drawItem = nullptr;
    const NMCUSTOMDRAW* m_customDraw = nullptr;
    HDC m_hdc = nullptr;
    bool m_focus = false;
    RECT m_item;
    RECT m_content;
    bool m_disabled = false;
    bool m_pressed = false;
    bool m_hot = false;
    bool m_default = false;
    bool m_preErase = false;
    int m_partState = PBS_NORMAL;
    UINT m_classicFlags = DFCS_BUTTONPUSH;
    CDC* m_dc = nullptr;
    ThemeApi* m_api = nullptr;
    HTHEME m_theme = nullptr;
    TEXTMETRICW m_textMetrics;

private:
    void FinishBegin(const RECT& rect);
};

// Draws w x h pixels of the bitmap from (sx, sy) at (x, y), leaving the target alone where
// the picture has the mask colour; disabled leaves every other pixel out as well, in a
// checkerboard. The palette counts only on palette devices.
void DrawTransparentBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int sx, int sy,
                           COLORREF mask, HPALETTE palette, bool disabled);
// Shadow-coloured text with a highlight-coloured copy one pixel right and down, on the
// button face.
void DrawDisabledText(HDC dc, const std::u16string& text, const RECT& rect, UINT format);
// Rows of a downward triangle: row r is width - 2r pixels from x + r on line y + r.
void DrawDropArrowTriangle(HDC dc, int x, int y, int width, COLORREF colour);
void DrawDropArrow(HDC dc, const RECT& rect, bool pressed);
void DrawDropArrowDisabled(HDC dc, const RECT& rect);
// A list of `count` equal images cut from the bitmap resource, the mask colour transparent.
// On failure both the list and the bitmap are gone and the answer is false.
bool LoadImageListFromBitmap(HIMAGELIST& list, CBitmap& bitmap, UINT resourceId, int count, COLORREF mask,
                             int scale);

void SetWindowTextIfChanged(CWnd* window, const std::u16string& text);
void SetDlgItemTextIfChanged(CWnd* dialog, int id, const std::u16string& text);
void EnableWindowIfChanged(CWnd* window, bool enable);
void EnableDlgItemIfChanged(CWnd* dialog, int id, bool enable);
