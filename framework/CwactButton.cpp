/*
 * Draws a family of push buttons that show text, a bitmap, image-list pictures or a drop-down
 * arrow, with a themed or a classic frame. Painting arrives either as an owner-draw item or as a
 * custom-draw notification; both paths first load the button's state into the shared m_draw, then
 * call Draw, which picks the frame style and ends in DrawContent. The variants differ mainly in
 * their DrawContent, which lays its parts out inside m_draw.m_content. The m_draw state is
 * therefore valid only after one of its Begin calls, and the setters just store values and ask for
 * a repaint.
 */
#include "framework/CwactButton.h"

#include "platform/gdi/SysColors.h"

#include <algorithm>

namespace {

// DT_NOPREFIX keeps an ampersand in a caption as a plain character, so "R&D" is drawn whole and no
// letter is underlined.
constexpr UINT kCentredWrapped = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX;
constexpr UINT kCentredSingleLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kLeftWrapped = DT_LEFT | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX;
constexpr UINT kLeftSingleLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Measures image 0 whatever index is drawn later, which is enough because an image list holds
// images of one size. A null or empty list yields 0 by 0, so the layouts that use this fall back
// to their minimum margins.
SIZE FirstImageSize(HIMAGELIST list) {
    IMAGEINFO info;
    if (list && ImageList_GetImageInfo(list, 0, &info))
        return SIZE{Width(info.rcImage), Height(info.rcImage)};
    return SIZE{0, 0};
}

// Loads a button picture as the picture buttons do; false leaves everything as it was.
bool LoadButtonBitmap(CwactButton& button, CxxBitmap& owned, CBitmap*& shown, COLORREF& mask,
                      BITMAP& description, UINT resourceId, bool mapColours) {
    // The new picture goes into a local first, so a failed load returns before the button's
    // current bitmap, mask or description is touched.
    CxxBitmap loaded;
    if (mapColours) {
        if (!loaded.LoadResource(resourceId))
            return false;
    } else {
        HBITMAP plain = LoadBitmapW(nullptr, MAKEINTRESOURCE(resourceId));
        if (!plain)
            return false;
        loaded.Attach(plain);
    }
    // Only a colour-mapped picture sets the mask, to the button face colour at load time; a plain
    // load leaves the caller's mask as it is.
    if (mapColours)
        mask = GetSysColor(COLOR_BTNFACE);
    owned.DeleteObject();
    // Detach hands the handle over, so the local's destructor has nothing left to delete and the
    // button becomes the sole owner.
    owned.Attach(loaded.Detach());
    shown = &owned;
    owned.GetBitmap(&description);
    if (button.GetSafeHwnd())
        button.Invalidate();
    return true;
}

} // namespace

// --- CwactButton -------------------------------------------------------------------------------

CwactButton::~CwactButton() {
    m_draw.CloseTheme();
}

int CwactButton::OnCreate(LPCREATESTRUCT create) {
    // Buttons made by the program are attached as dialog controls are.
    m_draw.OpenTheme(this);
    m_draw.AdjustButtonStyle(this);
    return CaaOwnerDrawButton::OnCreate(create);
}

BOOL CwactButton::SubclassDlgItem(UINT id, CWnd* parent) {
    return CaaOwnerDrawButton::SubclassDlgItem(id, parent) ? 1 : 0;
}

// The focus flag is cleared after BeginDrawItem, not before, so that a focus state taken from the
// item cannot reach Draw when the focus is not to be shown.
void CwactButton::DrawItem(LPDRAWITEMSTRUCT item) {
    m_draw.BeginDrawItem(item);
    if (!m_showFocus)
        m_draw.m_focus = false;
    Draw();
}

BOOL CwactButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY; the later
    // tests read through that pointer.
    if (message != WM_NOTIFY || !header || header->code != NM_CUSTOMDRAW || header->hwndFrom != m_hWnd)
        return CaaOwnerDrawButton::OnChildNotify(message, wParam, lParam, result);
    auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
    LRESULT answer = CDRF_DODEFAULT;
    m_draw.BeginCustomDraw(draw);
    if (!m_showFocus)
        m_draw.m_focus = false;
    // The whole button is drawn at these two stages, and CDRF_SKIPDEFAULT stops the control from
    // painting its own look over it. Any other stage gets CDRF_DODEFAULT, yet still counts as
    // handled.
    if (draw->dwDrawStage == CDDS_PREPAINT || draw->dwDrawStage == CDDS_PREERASE) {
        Draw();
        answer = CDRF_SKIPDEFAULT;
    }
    if (result)
        *result = answer;
    return TRUE;
}

// Theme handles go stale when the user switches themes, so the old one is closed and a new one
// opened before the base class sees the message.
LRESULT CwactButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_THEMECHANGED) {
        m_draw.CloseTheme();
        m_draw.OpenTheme(this);
    }
    return CaaOwnerDrawButton::WindowProc(message, wParam, lParam);
}

void CwactButton::Draw() {
    m_draw.GetTextMetrics(this);
    if (m_draw.IsThemed())
        DrawThemed();
    else
        DrawClassic();
}

// The frame is painted first so the content lies on top of it. With m_drawFrame off,
// m_frameWhenHot still gives a flat button its frame while it is hot.
void CwactButton::DrawThemed() {
    if (m_drawFrame || (m_frameWhenHot && m_draw.m_hot))
        m_draw.DrawThemedFrame();
    DrawContent();
}

void CwactButton::DrawClassic() {
    if (m_drawFrame || (m_frameWhenHot && m_draw.m_hot))
        m_draw.DrawClassicFrame();
    DrawContent();
}

void CwactButton::DrawContent() {
    const std::u16string text = GetWindowText();
    const SIZE extent = m_draw.GetTextExtent(text);
    // The extent is that of the unwrapped caption: a 90-pixel text in a 70-pixel content wraps,
    // while one of exactly 70 stays on a single line.
    const UINT format = Width(m_draw.m_content) < extent.cx ? kCentredWrapped : kCentredSingleLine;
    m_draw.DrawText(m_draw.m_content, text, format, m_draw.m_partState, m_draw.m_disabled);
}

// --- CwactButtonBMP ------------------------------------------------------------------------------

bool CwactButtonBMP::LoadBitmap(UINT resourceId, bool mapColours, int) {
    return LoadButtonBitmap(*this, m_bitmap, m_shown, m_mask, m_description, resourceId, mapColours);
}

// Centres the bitmap at its natural size. In a content 100 wide, a 32-pixel bitmap starts 34 in;
// in one 20 wide it starts at -6 and overhangs both sides equally. Without a bitmap the result is
// an empty rectangle at the centre.
void CwactButtonBMP::GetImageRect(const RECT& content, RECT* out) const {
    const int w = m_shown ? m_description.bmWidth : 0;
    const int h = m_shown ? m_description.bmHeight : 0;
    out->left = content.left + (Width(content) - w) / 2;
    out->top = content.top + (Height(content) - h) / 2;
    out->right = out->left + w;
    out->bottom = out->top + h;
}

void CwactButtonBMP::DrawContent() {
    if (!m_shown)
        return;
    RECT place;
    GetImageRect(m_draw.m_content, &place);
    m_draw.DrawBitmap(POINT{place.left, place.top}, static_cast<HBITMAP>(m_shown->GetSafeHandle()),
                      SIZE{m_description.bmWidth, m_description.bmHeight}, m_mask);
}

// --- CwactButtonIMG ------------------------------------------------------------------------------

void CwactButtonIMG::SetImageList(HIMAGELIST list, int index) {
    // Only the handle is kept, so the list must outlive its use by the button.
    m_list = list;
    m_index = index;
    // The size is reset first, so a null list or a bad index leaves 0 by 0 and not the previous
    // image's size.
    m_imageWidth = m_imageHeight = 0;
    if (list && ImageList_GetImageInfo(list, index, &m_info)) {
        m_imageWidth = Width(m_info.rcImage);
        m_imageHeight = Height(m_info.rcImage);
    }
    if (m_hWnd)
        Invalidate();
}

// Keeps the top-left corner and changes only the size. Call it after SetImageList, since the image
// size comes from there: a 16 by 16 image gives a 22 by 22 button with a frame, 16 by 16 without.
void CwactButtonIMG::SizeToImage() {
    if (!m_hWnd)
        return;
    RECT place;
    GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
    // parent's client area.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&place);
    const int frame = (m_drawFrame || m_frameWhenHot) ? 6 : 0;
    MoveWindow(place.left, place.top, m_imageWidth + frame, m_imageHeight + frame, TRUE);
}

// The content rectangle is shifted, not shrunk to the image: with content 0 to 40 and a 16-pixel
// image, dx is 12 and the rectangle runs from 12 to 52, its left edge being where a centred image
// starts.
void CwactButtonIMG::DrawContent() {
    const RECT& c = m_draw.m_content;
    RECT place = c;
    const int dx = (Width(c) - m_imageWidth) / 2;
    const int dy = (Height(c) - m_imageHeight) / 2;
    place.left += dx;
    place.right += dx;
    place.top += dy;
    place.bottom += dy;
    m_draw.DrawImage(place, m_list, m_index);
}

// --- CwactButtonIMGText --------------------------------------------------------------------------

void CwactButtonIMGText::SetImage(HIMAGELIST list, int index) {
    m_list = list;
    m_index = index;
    if (m_hWnd)
        Invalidate();
}

void CwactButtonIMGText::DrawContent() {
    const RECT& c = m_draw.m_content;
    const SIZE image = FirstImageSize(m_list);
    RECT imageRect = c;
    RECT textRect = c;
    UINT format;
    const std::u16string text = GetWindowText();
    if (m_vertical) {
        // d is the margin at the outer edge and e the gap between image and text, both growing
        // with the image but at least 2. For a 32-high image in a content 60 high, d is 2 and e is
        // 4: the image takes 2 to 34 and the text 38 to 58, or, with the image after the text, 26
        // to 58 and 2 to 22.
        const int d = std::max<int>(image.cy / 16, 2);
        const int e = std::max<int>(image.cy / 8, 2);
        imageRect.left = c.left + (Width(c) - image.cx) / 2;
        imageRect.right = imageRect.left + image.cx;
        if (m_imageAfterText) {
            imageRect.bottom = c.bottom - d;
            imageRect.top = imageRect.bottom - image.cy;
            textRect.top = c.top + d;
            textRect.bottom = imageRect.top - e;
        } else {
            imageRect.top = c.top + d;
            imageRect.bottom = imageRect.top + image.cy;
            textRect.bottom = c.bottom - d;
            textRect.top = imageRect.bottom + e;
        }
        // Wrapping is decided only now because it depends on the width left for the text once the
        // image is placed.
        format = Width(textRect) < m_draw.GetTextExtent(text).cx ? kCentredWrapped : kCentredSingleLine;
    } else {
        // The same scheme sideways with wider spacing: a 32-wide image in a content 120 wide gives
        // d 4 and e 8, so the image takes 4 to 36 and the text 44 to 116.
        const int d = std::max<int>(image.cx / 8, 2);
        const int e = std::max<int>(image.cx / 4, 2);
        imageRect.top = c.top + (Height(c) - image.cy) / 2;
        imageRect.bottom = imageRect.top + image.cy;
        if (m_imageAfterText) {
            imageRect.right = c.right - d;
            imageRect.left = imageRect.right - image.cx;
            textRect.left = c.left + d;
            textRect.right = imageRect.left - e;
        } else {
            imageRect.left = c.left + d;
            imageRect.right = imageRect.left + image.cx;
            textRect.right = c.right - d;
            textRect.left = imageRect.right + e;
        }
        format = Width(textRect) < m_draw.GetTextExtent(text).cx ? kLeftWrapped : kLeftSingleLine;
    }
    m_draw.DrawImage(imageRect, m_list, m_index);
    m_draw.DrawText(textRect, text, format, m_draw.m_partState, m_draw.m_disabled);
}

// --- CwactButtonIMGIMG ---------------------------------------------------------------------------

void CwactButtonIMGIMG::SetImages(HIMAGELIST first, HIMAGELIST second, int firstIndex, int secondIndex) {
    m_first = first;
    m_second = second;
    m_firstIndex = firstIndex;
    m_secondIndex = secondIndex;
    if (m_hWnd)
        Invalidate();
}

void CwactButtonIMGIMG::DrawContent() {
    const RECT& c = m_draw.m_content;
    const SIZE one = FirstImageSize(m_first);
    const SIZE two = FirstImageSize(m_second);
    // The second image's width sets the margin for both sides. With two 16-pixel images in a
    // content 100 wide, d is 2, the first takes 2 to 18 and the second 82 to 98.
    const int d = std::max<int>(two.cx / 8, 2);
    RECT second{c.right - d - two.cx, c.top + (Height(c) - two.cy) / 2, 0, 0};
    second.right = second.left + two.cx;
    second.bottom = second.top + two.cy;
    m_draw.DrawImage(second, m_second, m_secondIndex);
    // Drawn last, so in a button too narrow for both, the first image covers the second where they
    // overlap.
    RECT first{c.left + d, c.top + (Height(c) - one.cy) / 2, 0, 0};
    first.right = first.left + one.cx;
    first.bottom = first.top + one.cy;
    m_draw.DrawImage(first, m_first, m_firstIndex);
}

// --- CwactButtonPopup ----------------------------------------------------------------------------

void CwactButtonPopup::DrawContent() {
    const RECT& c = m_draw.m_content;
    const int a = m_showArrow ? kCwactArrowWidth : 0;
    RECT arrow{c.right - a, c.top, c.right, c.bottom};
    RECT textRect{c.left, c.top, c.right - a, c.bottom};
    const std::u16string text = GetWindowText();
    if (text.empty()) {
        // Without a caption the arrow moves to the middle: if its strip were 88 to 100 in a
        // content of 0 to 100, the centres 50 and 94 give a shift of -44, hence 44 to 56.
        const int shift = (c.left + c.right) / 2 - (arrow.left + arrow.right) / 2;
        arrow.left += shift;
        arrow.right += shift;
    } else {
        const SIZE extent = m_draw.GetTextExtent(text);
        UINT format = DT_VCENTER | DT_NOPREFIX;
        // A caption that is too wide wraps only if two lines fit in height. An 80 by 13 text in a
        // 60 by 20 area stays on one line, as 13 exceeds 10; in a 60 by 30 area it wraps.
        if (extent.cx <= Width(textRect) || extent.cy > Height(textRect) / 2)
            format |= DT_SINGLELINE;
        else
            format |= DT_WORDBREAK;
        if (!m_leftAligned)
            format |= DT_CENTER;
        m_draw.DrawText(textRect, text, format, m_draw.m_partState, m_draw.m_disabled);
    }
    if (!m_showArrow)
        return;
    if (m_draw.m_disabled)
        DrawDropArrowDisabled(m_draw.m_hdc, arrow);
    else
        DrawDropArrow(m_draw.m_hdc, arrow, false);
}

// --- CwactButtonPopupBMP -------------------------------------------------------------------------

bool CwactButtonPopupBMP::LoadBitmap(UINT resourceId, bool mapColours, int) {
    return LoadButtonBitmap(*this, m_bitmap, m_shown, m_mask, m_description, resourceId, mapColours);
}

// The picture is centred in what the arrow strip leaves free, or in the whole content when no
// arrow is shown. The arrow keeps its place at the right edge even when there is no picture.
void CwactButtonPopupBMP::DrawContent() {
    const RECT& c = m_draw.m_content;
    const int a = m_showArrow ? kCwactArrowWidth : 0;
    const RECT arrow{c.right - a, c.top, c.right, c.bottom};
    const RECT rest{c.left, c.top, c.right - a, c.bottom};
    if (m_shown) {
        POINT at{rest.left + (Width(rest) - m_description.bmWidth) / 2,
                 rest.top + (Height(rest) - m_description.bmHeight) / 2};
        m_draw.DrawBitmap(at, static_cast<HBITMAP>(m_shown->GetSafeHandle()),
                          SIZE{m_description.bmWidth, m_description.bmHeight}, m_mask);
    }
    if (!m_showArrow)
        return;
    if (m_draw.m_disabled)
        DrawDropArrowDisabled(m_draw.m_hdc, arrow);
    else
        DrawDropArrow(m_draw.m_hdc, arrow, false);
}
