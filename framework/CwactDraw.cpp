/*
 * Paints push buttons and shared control pieces, with visual styles while m_theme is non-null and
 * with classic GDI otherwise. OpenTheme makes that choice; then, for each paint, BeginDrawItem or
 * BeginCustomDraw fills the state that the later frame, text and image calls read. The frame calls
 * set m_content to the interior, so anything placed by it comes after them. The free functions
 * keep no state between calls: they mask pictures, emboss text, fill arrows, cut image lists and
 * change windows only when the new value differs.
 */
#include "framework/CwactDraw.h"

#include "core/CxxBitmap.h"
#include "framework/CaaApp.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"

#include <climits>

namespace {

// The brush must already be selected in the target. For a one-bit source the target also needs a
// white background colour and black text colour, since those are what 1 and 0 turn into.
constexpr DWORD kMaskOntoDrawTarget = 0xB8074A; // source 1: keep the target; 0: the brush
constexpr DWORD kOrPattern = 0xFA0089;          // target OR brush
constexpr UINT kMeasureFormat = DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX;

// An odd width lets a triangle that loses two pixels per row end in a single one: 10 becomes 9,
// giving rows of 9, 7, 5, 3 and 1.
int MakeOdd(int v) {
    return v % 2 == 0 ? v - 1 : v;
}

// Where the arrow of a rectangle goes and how wide it is.
void ArrowPlace(const RECT& rect, bool disabled, int& x, int& y, int& n) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // Chooses whether height or width limits the arrow. For w = 30, h = 8 the left side is 14,
    // more than 8, so n = 11 (six rows), x = left + 10 and y = top. For w = 10, h = 20 it is 4, so
    // n = 7 (four rows), x = left + 1 and y = top + 8. The disabled case adds 2 and so changes to
    // the height rule at smaller widths.
    if ((w - 2) / 2 + (disabled ? 2 : 0) > h) {
        n = MakeOdd(2 * h - 5);
        x = rect.left + 1 + (w - 1 - n) / 2;
        y = rect.top;
    } else {
        n = MakeOdd(w - 3);
        x = rect.left + 1;
        y = rect.top + (h - (n + 1) / 2) / 2;
    }
}

} // namespace

// m_api is borrowed and not freed here; it may be null, which the Theme wrappers accept.
CwactDraw::CwactDraw() : m_api(CaaGlobal::Instance ? CaaGlobal::Instance->m_pThemeApi : CaaThemeApi()) {}

CwactDraw::~CwactDraw() {
    CloseTheme();
}

// The record is kept by pointer, not copied, so m_drawItem is good only while the caller's record
// lives. FinishBegin must run last because it derives the part state from the flags set here.
void CwactDraw::BeginDrawItem(const DRAWITEMSTRUCT* record) {
    m_drawItem = record;
    m_customDraw = nullptr;
    m_hdc = record->hDC;
    m_focus = record->itemState & ODS_FOCUS;
    m_disabled = record->itemState & ODS_DISABLED;
    m_pressed = record->itemState & ODS_SELECTED;
    m_hot = record->itemState & ODS_HOTLIGHT;
    CWnd* window = CWnd::FromHandle(record->hwndItem);
    m_default = window && (window->GetStyle() & BS_DEFPUSHBUTTON) != 0;
    m_preErase = false;
    FinishBegin(record->rcItem);
}

// Unlike BeginDrawItem, this takes the disabled state from the window, by style or
// IsWindowEnabled, and not from the record.
void CwactDraw::BeginCustomDraw(const NMCUSTOMDRAW* record) {
    m_customDraw = record;
    m_drawItem = nullptr;
    m_hdc = record->hdc;
    m_focus = record->uItemState & CDIS_FOCUS;
    CWnd* window = CWnd::FromHandle(record->hdr.hwndFrom);
    m_disabled = window && ((window->GetStyle() & WS_DISABLED) || !window->IsWindowEnabled());
    m_pressed = record->uItemState & CDIS_SELECTED;
    m_hot = record->uItemState & CDIS_HOT;
    m_default = window && (window->GetStyle() & BS_DEFPUSHBUTTON) != 0;
    m_preErase = record->dwDrawStage == CDDS_PREERASE;
    FinishBegin(record->rc);
}

void CwactDraw::FinishBegin(const RECT& rect) {
    m_item = rect;
    m_content = rect;
    // The first match wins: a button both disabled and pressed gets PBS_DISABLED, and a hot
    // default button gets PBS_HOT. The classic flags ignore hot and default.
    m_partState = m_disabled  ? PBS_DISABLED
                  : m_pressed ? PBS_PRESSED
                  : m_hot     ? PBS_HOT
                  : m_default ? PBS_DEFAULTED
                              : PBS_NORMAL;
    m_classicFlags = m_disabled  ? (DFCS_BUTTONPUSH | DFCS_INACTIVE)
                     : m_pressed ? (DFCS_BUTTONPUSH | DFCS_PUSHED)
                                 : DFCS_BUTTONPUSH;
    m_dc = CDC::FromHandle(m_hdc);
    m_textMetrics = TEXTMETRICW{};
    // A fallback height for when the metrics are read without GetTextMetrics having filled them.
    m_textMetrics.tmHeight = 10;
}

// Closes an earlier handle first so that it does not leak. m_theme stays null unless the
// application is themed, a theme is active and opening succeeds; null selects the classic path.
void CwactDraw::OpenTheme(CWnd* window) {
    CloseTheme();
    if (ThemeIsAppThemed(m_api) && ThemeIsThemeActive(m_api))
        m_theme = ThemeOpenThemeData(m_api, window ? window->GetSafeHwnd() : nullptr, u"BUTTON");
}

void CwactDraw::CloseTheme() {
    if (m_theme)
        ThemeCloseThemeData(m_api, m_theme);
    m_theme = nullptr;
}

void CwactDraw::AdjustButtonStyle(CWnd* button) {
    // BS_OWNERDRAW is 0x0B, several bits, so the test also matches BS_DEFPUSHBUTTON, 0x01.
    // Clearing those bits leaves zero, BS_PUSHBUTTON, in both cases.
    if (m_theme && button && (button->GetStyle() & BS_OWNERDRAW))
        button->ModifyStyle(BS_OWNERDRAW, 0);
}

// Does more than measure: when the themed part is partly transparent, it first paints the parent's
// background over the whole item. Call it after a Begin call and before the frame, which it would
// otherwise cover.
void CwactDraw::GetTextMetrics(CWnd* window) {
    if (m_theme) {
        if (ThemeIsBackgroundPartiallyTransparent(m_api, m_theme, BP_PUSHBUTTON, m_partState))
            ThemeDrawParentBackground(m_api, window ? window->GetSafeHwnd() : nullptr, m_hdc, &m_item);
        ThemeGetTextMetrics(m_api, m_theme, m_hdc, BP_PUSHBUTTON, m_partState, &m_textMetrics);
    } else if (m_dc) {
        m_dc->GetTextMetrics(&m_textMetrics);
    }
}

bool CwactDraw::DrawThemedFrame() {
    ThemeDrawBackground(m_api, m_theme, m_hdc, BP_PUSHBUTTON, m_partState, &m_item, nullptr);
    ThemeGetBackgroundContentRect(m_api, m_theme, m_hdc, BP_PUSHBUTTON, m_partState, &m_item, &m_content);
    if (m_focus)
        m_dc->DrawFocusRect(&m_content);
    return true;
}

void CwactDraw::DrawClassicFrame() {
    // DFCS_ADJUSTRECT shrinks the rectangle passed in, so each call restarts from the full item;
    // otherwise a second call would draw a smaller frame.
    m_content = m_item;
    DrawFrameControl(m_hdc, &m_content, DFC_BUTTON, m_classicFlags | DFCS_ADJUSTRECT);
    if (m_focus)
        m_dc->DrawFocusRect(&m_content);
}

void CwactDraw::DrawFrame() {
    if (m_theme)
        DrawThemedFrame();
    else
        DrawClassicFrame();
}

void CwactDraw::DrawEdgeRect(RECT rect, UINT edge, UINT flags) {
    flags &= ~BF_ADJUST;
    if (m_theme)
        ThemeDrawEdge(m_api, m_theme, m_hdc, BP_PUSHBUTTON, m_partState, &rect, edge, flags, nullptr);
    else
        DrawEdge(m_hdc, &rect, edge, flags);
}

void CwactDraw::DrawEdgeAdjust(RECT* rect, UINT edge, UINT flags) {
    // The caller's rectangle is both input and result: it comes back reduced to the space inside
    // the edge.
    flags |= BF_ADJUST;
    if (m_theme)
        ThemeDrawEdge(m_api, m_theme, m_hdc, BP_PUSHBUTTON, m_partState, rect, edge, flags, rect);
    else
        DrawEdge(m_hdc, rect, edge, flags);
}

SIZE CwactDraw::GetTextExtent(const std::u16string& text) {
    RECT bounds{0, 0, INT_MAX, 0};
    RECT extent = bounds;
    if (m_theme) {
        ThemeGetTextExtent(m_api, m_theme, m_hdc, BP_PUSHBUTTON, m_partState, text.c_str(),
                           static_cast<int>(text.size()), kMeasureFormat, &bounds, &extent);
    } else {
        DrawTextW(m_hdc, text.c_str(), static_cast<int>(text.size()), &extent, kMeasureFormat);
    }
    return SIZE{extent.right - extent.left, extent.bottom - extent.top};
}

// state selects the themed look independently of m_partState, while disabled counts only on the
// classic path. rect is a copy, so moving it does not reach the caller.
void CwactDraw::DrawText(RECT rect, const std::u16string& text, UINT format, int state, bool disabled) {
    if (text.empty())
        return;
    const int count = static_cast<int>(text.size());
    // Word-broken text cannot be centred vertically by the text drawing itself: measure the
    // block and move the rectangle down instead.
    if ((format & (DT_VCENTER | DT_SINGLELINE)) == DT_VCENTER) {
        format &= ~DT_VCENTER;
        int textHeight;
        if (m_theme) {
            RECT bounds{0, 0, rect.right - rect.left, 0};
            RECT extent = bounds;
            ThemeGetTextExtent(m_api, m_theme, m_hdc, BP_PUSHBUTTON, state, text.c_str(), count, format,
                               &bounds, &extent);
            textHeight = extent.bottom - extent.top;
        } else {
            RECT measured = rect;
            DrawTextW(m_hdc, text.c_str(), count, &measured, format | DT_CALCRECT);
            textHeight = measured.bottom - measured.top;
        }
        const int height = rect.bottom - rect.top;
        // A block 26 high in a rectangle 40 high moves down (40 - 26) / 2 = 7. A block that is too
        // tall stays at the top, so its beginning is not pushed out.
        if (textHeight < height) {
            const int down = (height - textHeight) / 2;
            rect.top += down;
            rect.bottom += down;
        }
    }
    if (m_theme) {
        ThemeDrawText(m_api, m_theme, m_hdc, BP_PUSHBUTTON, state, text.c_str(), count, format, 0, &rect);
    } else if (disabled) {
        DrawDisabledText(m_hdc, text, rect, format);
    } else {
        const int mode = SetBkMode(m_hdc, TRANSPARENT);
        DrawTextW(m_hdc, text.c_str(), count, &rect, format);
        SetBkMode(m_hdc, mode);
    }
}

void CwactDraw::DrawImage(const RECT& rect, HIMAGELIST list, int index) {
    // Only the top left corner of rect counts, because zero width and height make ImageList_DrawEx
    // use the full image size.
    if (list)
        ImageList_DrawEx(list, index, m_hdc, rect.left, rect.top, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
}

void CwactDraw::DrawBitmap(POINT point, HBITMAP bitmap, SIZE size, COLORREF mask) {
    DrawTransparentBitmap(m_hdc, point.x, point.y, size.cx, size.cy, bitmap, 0, 0, mask, nullptr, m_disabled);
}

// --- free drawing functions ------------------------------------------------------------------

void DrawTransparentBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int sx, int sy,
                           COLORREF mask, HPALETTE palette, bool disabled) {
    if (!dc || !bitmap || width <= 0 || height <= 0)
        return;
    const bool usePalette = palette && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    // Each context is created only if the previous one was, so a null monoDc stands for a failure
    // of any of the three.
    HDC source = CreateCompatibleDC(dc);
    HDC colour = source ? CreateCompatibleDC(dc) : nullptr;
    HDC monoDc = colour ? CreateCompatibleDC(dc) : nullptr;
    if (!monoDc) {
        if (colour)
            DeleteDC(colour);
        if (source)
            DeleteDC(source);
        return;
    }
    HBITMAP colourBits = CreateCompatibleBitmap(dc, width, height);
    HBITMAP maskBits = CreateBitmap(width, height, 1, 1, nullptr);
    if (!colourBits || !maskBits) {
        if (colourBits)
            DeleteObject(colourBits);
        if (maskBits)
            DeleteObject(maskBits);
        DeleteDC(monoDc);
        DeleteDC(colour);
        DeleteDC(source);
        return;
    }
    HPALETTE oldTargetPalette = nullptr;
    HPALETTE oldColourPalette = nullptr;
    if (usePalette) {
        oldTargetPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        oldColourPalette = SelectPalette(colour, palette, FALSE);
    }
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldColour = SelectObject(colour, colourBits);
    HGDIOBJ oldMask = SelectObject(monoDc, maskBits);

    BitBlt(colour, 0, 0, width, height, source, sx, sy, SRCCOPY);
    // Copying colour into monochrome gives 1 where the pixel is the background colour.
    SetBkColor(colour, mask);
    // The result is the mask: 1 for transparent pixels, 0 for the picture. It must be taken before
    // the colour copy is blackened below.
    BitBlt(monoDc, 0, 0, width, height, colour, 0, 0, SRCCOPY);
    if (disabled) {
        const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH brush = CreatePatternBrush(pattern);
        HGDIOBJ oldBrush = SelectObject(monoDc, brush);
        // ORing can only turn zeros into ones, so some picture pixels join the transparent ones.
        // It has to precede the blits below, because picture and target must be masked alike.
        PatBlt(monoDc, 0, 0, width, height, kOrPattern);
        SelectObject(monoDc, oldBrush);
        DeleteObject(brush);
        DeleteObject(pattern);
    }
    // Transparent pixels of the picture become black, so that ORing leaves the target.
    SetBkColor(colour, RGB(0, 0, 0));
    // One-bit data copied to a colour context turns 0 into the text colour and 1 into the
    // background colour, so white text preserves picture pixels in the AND.
    SetTextColor(colour, RGB(255, 255, 255));
    BitBlt(colour, 0, 0, width, height, monoDc, 0, 0, SRCAND);

    // With the colours swapped, the AND blackens the target under the picture and keeps the rest;
    // the OR then adds the picture. A red picture pixel gives (target AND black) OR red = red, a
    // transparent one (target AND white) OR black = target.
    const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    BitBlt(dc, x, y, width, height, monoDc, 0, 0, SRCAND);
    BitBlt(dc, x, y, width, height, colour, 0, 0, SRCPAINT);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);

    if (usePalette) {
        SelectPalette(colour, oldColourPalette, FALSE);
        SelectPalette(dc, oldTargetPalette, TRUE);
    }
    // A bitmap cannot be deleted while selected into a context, so the old objects go back first.
    SelectObject(monoDc, oldMask);
    SelectObject(colour, oldColour);
    SelectObject(source, oldSource);
    DeleteObject(maskBits);
    DeleteObject(colourBits);
    DeleteDC(monoDc);
    DeleteDC(colour);
    DeleteDC(source);
}

void DrawDisabledText(HDC dc, const std::u16string& text, const RECT& rect, UINT format) {
    if (!dc || text.empty())
        return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP mono = CreateBitmap(width, height, 1, 1, nullptr);
    if (!memory || !mono) {
        if (mono)
            DeleteObject(mono);
        if (memory)
            DeleteDC(memory);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, mono);
    PatBlt(memory, 0, 0, width, height, WHITENESS);
    // The target's current font, found by swapping it out for a moment.
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, font);
    HGDIOBJ oldFont = SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0, 0, 0));
    RECT local{0, 0, width, height};
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &local, format);
    SelectObject(memory, oldFont);

    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    // Text is 0 in the one-bit copy and takes the brush. The highlight goes first so that the
    // shadow covers it where they overlap. System colour brushes belong to Windows and are not
    // deleted.
    BitBlt(dc, rect.left + 1, rect.top + 1, width, height, memory, 0, 0, kMaskOntoDrawTarget);
    SelectObject(dc, GetSysColorBrush(COLOR_BTNSHADOW));
    BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, kMaskOntoDrawTarget);
    SelectObject(dc, oldBrush);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);

    SelectObject(memory, oldBitmap);
    DeleteObject(mono);
    DeleteDC(memory);
}

void DrawDropArrowTriangle(HDC dc, int x, int y, int width, COLORREF colour) {
    if (!dc)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    // A width of 7 gives rows of 7, 5, 3 and 1 and stops at r = 4. Zero or negative widths, which
    // ArrowPlace can yield for tiny rectangles, draw nothing.
    for (int r = 0; width - 2 * r > 0; ++r) {
        RECT row{x + r, y + r, x + width - r, y + r + 1};
        FillRect(dc, &row, brush);
    }
    DeleteObject(brush);
}

void DrawDropArrow(HDC dc, const RECT& rect, bool pressed) {
    int x;
    int y;
    int n;
    ArrowPlace(rect, false, x, y, n);
    if (pressed) {
        ++x;
        ++y;
    }
    DrawDropArrowTriangle(dc, x, y, n, GetSysColor(COLOR_BTNTEXT));
}

void DrawDropArrowDisabled(HDC dc, const RECT& rect) {
    int x;
    int y;
    int n;
    ArrowPlace(rect, true, x, y, n);
    // The shadow arrow, drawn second, leaves only the highlight's right edge visible. With n = 7
    // the highlight's top row spans x + 2 to x + 8 and the shadow's x to x + 6, so x + 7 and x + 8
    // stay light.
    DrawDropArrowTriangle(dc, x + 2, y, n, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawDropArrowTriangle(dc, x, y, n, GetSysColor(COLOR_BTNSHADOW));
}

// The old list handle is overwritten, not destroyed, so a caller that owns one must release it
// first. On success the caller owns both the list and the attached bitmap.
bool LoadImageListFromBitmap(HIMAGELIST& list, CBitmap& bitmap, UINT resourceId, int count, COLORREF mask,
                             int) {
    // A non-zero scale asks for the picture to be converted for the screen; it is taken over
    // as loaded.
    bitmap.DeleteObject();
    list = nullptr;
    HBITMAP loaded = LoadBitmapW(nullptr, MAKEINTRESOURCE(resourceId));
    if (!loaded || count <= 0) {
        if (loaded)
            DeleteObject(loaded);
        return false;
    }
    bitmap.Attach(loaded);
    BITMAP info;
    bitmap.GetBitmap(&info);
    // Whole-number division: a strip 64 wide with count 4 gives images 16 wide.
    list = ImageList_Create(info.bmWidth / count, info.bmHeight, ILC_COLOR32 | ILC_MASK, 0, count);
    if (!list || ImageList_AddMasked(list, loaded, mask) < 0) {
        if (list)
            ImageList_Destroy(list);
        list = nullptr;
        // Since Attach the handle belongs to bitmap, so it is deleted through that object.
        bitmap.DeleteObject();
        return false;
    }
    return true;
}

void SetWindowTextIfChanged(CWnd* window, const std::u16string& text) {
    if (!window || !window->GetSafeHwnd() || window->GetWindowText() == text)
        return;
    // Remembered so that a window that was hidden before the change is not shown by it.
    const bool visible = window->IsWindowVisible();
    if (visible)
        window->ShowWindow(SW_HIDE);
    window->SetWindowText(text);
    if (visible)
        window->ShowWindow(SW_SHOW);
}

void SetDlgItemTextIfChanged(CWnd* dialog, int id, const std::u16string& text) {
    if (dialog)
        SetWindowTextIfChanged(dialog->GetDlgItem(id), text);
}

void EnableWindowIfChanged(CWnd* window, bool enable) {
    // A BOOL may hold any non-zero value, so it is reduced to true or false before the comparison.
    if (!window || !window->GetSafeHwnd() || (window->IsWindowEnabled() != FALSE) == enable)
        return;
    const bool visible = window->IsWindowVisible();
    if (visible)
        window->ShowWindow(SW_HIDE);
    window->EnableWindow(enable);
    if (visible)
        window->ShowWindow(SW_SHOW);
}

void EnableDlgItemIfChanged(CWnd* dialog, int id, bool enable) {
    if (dialog)
        EnableWindowIfChanged(dialog->GetDlgItem(id), enable);
}
