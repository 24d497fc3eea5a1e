/*
 * Draws picture buttons whose pictures for normal, selected, focused and disabled are either
 * loaded one by one or built from a single source with borders, arrow and focus mark.
 * SubclassAndBuild only records the layout and keeps the source; MakeStateBitmaps draws the
 * pictures at the first DrawItem or visible PaintNormal, while BuildStateBitmaps draws them at
 * once. PictureFor then chooses by the item's state. The repeater starts and stops a timer from
 * its drawing and capture changes and sends its command while held. CwacBitmapStatic shows one of
 * two pictures it owns.
 */
#include "framework/CwacBitmapButton.h"

#include "core/CxxRuntime.h"
#include "framework/CaaApp.h"
#include "framework/CaaPalette.h"
#include "framework/CwactDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/system/Clock.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"

#include <algorithm>

namespace {

constexpr DWORD kMaskOntoTarget = 0xB8074A;

void Line(CDC* dc, int left, int top, int right, int bottom, COLORREF colour) {
    // Right and bottom are exclusive. An empty or reversed strip paints nothing, which happens
    // when a frame is drawn on a very small rectangle.
    if (right > left && bottom > top)
        dc->FillSolidRect(left, top, right - left, bottom - top, colour);
}

// One-pixel frame: bottom and right in one colour, top and left in the other.
void Border(CDC* dc, const RECT& r, COLORREF bottomRight, COLORREF topLeft) {
    // The four strips do not overlap: for 10 by 6 pixels they cover 10 + 5 + 9 + 4 = 28, the whole
    // outline. The bottom-right colour takes three corners, and the top-left colour only its own.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    Line(dc, r.left, r.bottom - 1, r.left + w, r.bottom, bottomRight);
    Line(dc, r.right - 1, r.top, r.right, r.top + h - 1, bottomRight);
    Line(dc, r.left, r.top, r.left + w - 1, r.top + 1, topLeft);
    Line(dc, r.left, r.top + 1, r.left + 1, r.top + 1 + h - 2, topLeft);
}

RECT Deflated(const RECT& r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Where a picture goes in a rectangle: the target origin, the copied size and the source
// origin, on one axis.
void Place(int start, int room, int size, bool pressed, int& at, int& copied, int& from) {
    // A picture that fits is centred whole: size 16 in a room of 20 lands at start + 2, or start +
    // 3 when pressed.
    if (size <= room) {
        at = start + (room - size) / 2;
        copied = size;
        from = 0;
        if (pressed)
            ++at;
    } else {
        at = start;
        copied = room;
        // A picture too large is cropped evenly: size 24 in a room of 20 copies 20 pixels from
        // source offset 2. Pressed, it copies from offset 1, which shifts the visible part by one
        // pixel without moving the target.
        from = (size - room) / 2;
        if (pressed) {
            if (from > 0)
                --from;
            else
                ++at;
        }
    }
}

struct Placement {
    int x, y, width, height, sx, sy;
};

Placement PlaceBitmap(const RECT& rect, const BITMAP& bm, bool pressed) {
    Placement p{};
    Place(rect.left, rect.right - rect.left, bm.bmWidth, pressed, p.x, p.width, p.sx);
    Place(rect.top, rect.bottom - rect.top, bm.bmHeight, pressed, p.y, p.height, p.sy);
    return p;
}

COLORREF BackgroundOf(CDC& memory, bool faceBackground) {
    // Otherwise the picture's top-left pixel counts as its background, so the picture must already
    // be selected into the memory context. PALETTERGB makes a palette display match the colour
    // against the selected palette.
    if (faceBackground)
        return GetSysColor(COLOR_BTNFACE);
    return PALETTERGB(GetRValue(memory.GetPixel(0, 0)), GetGValue(memory.GetPixel(0, 0)),
                      GetBValue(memory.GetPixel(0, 0)));
}

bool DrawingWithPalette(CWnd* window, CDC* dc, CPalette*& previous) {
    // True tells the caller to go on and draw; false means this drawing is given up.
    if (CaaSelectAppPalette(dc, previous)) {
        // Realising changed the system palette: the broadcast repaints everything.
        if (window)
            window->Invalidate();
        return false;
    }
    return true;
}

UINT_PTR NextRepeatTimerId() {
    // Each repeater gets an id of its own, counting up from 0xE100, and ids are not handed out
    // again.
    static UINT_PTR next = 0xE100;
    return next++;
}

} // namespace

// --- shared drawing -------------------------------------------------------------------------------

void DrawRaisedBorder(CDC* dc, const RECT& rect) {
    Border(dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

void DrawSunkenBorder(CDC* dc, const RECT& rect) {
    Border(dc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void Draw3DFrame(CDC* dc, const RECT& rect, COLORREF outerBottomRight, COLORREF innerBottomRight,
                 COLORREF outerTopLeft, COLORREF innerTopLeft) {
    // The inner frame lies one pixel inside the outer one, so the whole edge is two pixels deep.
    Border(dc, rect, outerBottomRight, outerTopLeft);
    Border(dc, Deflated(rect, 1), innerBottomRight, innerTopLeft);
}

void DrawRaised3D(CDC* dc, const RECT& rect) {
    Draw3DFrame(dc, rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNSHADOW),
                GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
}

void DrawSunken3D(CDC* dc, const RECT& rect) {
    Draw3DFrame(dc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DLIGHT),
                GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
}

void DrawDefaultFrame(CDC* dc, const RECT& rect) {
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    // One dark line and then the two-pixel raised frame make an edge three pixels deep.
    Border(dc, rect, dark, dark);
    DrawRaised3D(dc, Deflated(rect, 1));
}

void DrawFocusInset2(CDC* dc, const RECT& rect) {
    RECT r = Deflated(rect, 2);
    dc->DrawFocusRect(&r);
}

void DrawFocusInset4(CDC* dc, const RECT& rect) {
    RECT r = Deflated(rect, 4);
    dc->DrawFocusRect(&r);
}

void DrawBitmapCentred(CDC* dc, const RECT& rect, CBitmap* bitmap, bool pressed, bool faceBackground) {
    BITMAP bm;
    if (!dc || !bitmap || !bitmap->GetSafeHandle() || !bitmap->GetBitmap(&bm))
        return;
    const Placement p = PlaceBitmap(rect, bm, pressed);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    // The background can be read only once the bitmap is selected, and the whole rectangle is
    // filled with it so that the margins around a small picture match the picture.
    const COLORREF background = BackgroundOf(memory, faceBackground);
    dc->FillSolidRect(&rect, background);
    memory.SetBkColor(background);
    dc->BitBlt(p.x, p.y, p.width, p.height, &memory, p.sx, p.sy, SRCCOPY);
    memory.SelectObject(old);
}

void DrawBitmapDisabled(CDC* dc, const RECT& rect, CBitmap* bitmap, bool faceBackground) {
    BITMAP bm;
    if (!dc || !bitmap || !bitmap->GetSafeHandle() || !bitmap->GetBitmap(&bm))
        return;
    const Placement p = PlaceBitmap(rect, bm, false);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    CDC maskDc;
    maskDc.CreateCompatibleDC(dc);
    CBitmap mask;
    // One plane of one bit per pixel: copying a colour picture into it makes GDI compare each
    // pixel with the source context's background colour.
    mask.CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    CBitmap* oldMask = maskDc.SelectObject(&mask);
    // The background colour becomes white in the mask, everything else black.
    memory.SetBkColor(BackgroundOf(memory, faceBackground));
    maskDc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);

    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    // A one-bit source takes the target's background colour for its set bits and the text colour
    // for the others, so these are set to white and black to bring the mask over as it is.
    const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    // The highlight goes first, one pixel down and right, and the shadow then goes over it at the
    // true place. The other order would let the highlight cover parts of the shadow and spoil the
    // engraved look.
    CBrush* oldBrush = dc->SelectObject(CBrush::FromHandle(GetSysColorBrush(COLOR_BTNHIGHLIGHT)));
    dc->BitBlt(p.x + 1, p.y + 1, p.width, p.height, &maskDc, p.sx, p.sy, kMaskOntoTarget);
    dc->SelectObject(CBrush::FromHandle(GetSysColorBrush(COLOR_BTNSHADOW)));
    dc->BitBlt(p.x, p.y, p.width, p.height, &maskDc, p.sx, p.sy, kMaskOntoTarget);
    // The context belongs to the caller, so its brush and colours are put back.
    dc->SelectObject(oldBrush);
    dc->SetBkColor(oldBk);
    dc->SetTextColor(oldText);
    maskDc.SelectObject(oldMask);
    memory.SelectObject(old);
}

void DrawStateBitmap(CDC* dc, const RECT& rect, CBitmap* bitmap) {
    if (!dc || !bitmap || !bitmap->GetSafeHandle())
        return;
    CPalette* previous = nullptr;
    if (!DrawingWithPalette(nullptr, dc, previous))
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    // Copied from the picture's origin without scaling, since the built pictures are made as large
    // as the button.
    dc->BitBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    CaaRestoreAppPalette(dc, previous);
}

// --- CaaBitmapButtonBase ---------------------------------------------------------------------------

BOOL CaaBitmapButtonBase::LoadBitmaps(UINT normal, UINT selected, UINT focused, UINT disabled) {
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!m_bitmap.Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(normal))))
        return FALSE;
    // From here on a failed picture only turns the answer to FALSE. The others stay loaded, and
    // PictureFor falls back for the empty one. An id of 0 means that the picture is not wanted and
    // is no failure.
    BOOL all = TRUE;
    const std::pair<CBitmap*, UINT> others[] = {
        {&m_bitmapSel, selected}, {&m_bitmapFocus, focused}, {&m_bitmapDisabled, disabled}};
    for (const auto& [bitmap, id] : others)
        if (id && !bitmap->Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(id))))
            all = FALSE;
    return all;
}

void CaaBitmapButtonBase::SizeToContent() {
    BITMAP bm;
    if (m_hWnd && m_bitmap.GetSafeHandle() && m_bitmap.GetBitmap(&bm))
        SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CBitmap* CaaBitmapButtonBase::PictureFor(UINT state) {
    if (!m_bitmap.GetSafeHandle())
        return nullptr;
    // The tests run in order of weight, and a state without its own picture falls through to the
    // next. A button both selected and focused shows the selected picture, or the focused one if
    // no selected picture exists.
    if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        return &m_bitmapSel;
    if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        return &m_bitmapFocus;
    if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        return &m_bitmapDisabled;
    return &m_bitmap;
}

void CaaBitmapButtonBase::DrawItem(LPDRAWITEMSTRUCT item) {
    CBitmap* picture = PictureFor(item->itemState);
    BITMAP bm;
    if (!picture || !picture->GetBitmap(&bm))
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(picture);
    dc->BitBlt(item->rcItem.left, item->rcItem.top, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

// --- CwacBitmapButton ------------------------------------------------------------------------------

bool CwacBitmapButton::AutoLoadOnce(UINT id, CWnd* parent) {
    // A button already attached to a window is left alone, so calling again does no harm.
    if (m_hWnd)
        return true;
    return SubclassDlgItem(id, parent) != FALSE;
}

bool CwacBitmapButton::SubclassAndBuild(CWnd* parent, UINT id, UINT bitmapId) {
    if (m_hWnd)
        return true;
    if (!SubclassDlgItem(id, parent))
        return false;
    CBitmap source;
    if (!LoadStateBitmap(source, bitmapId))
        return false;
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    // The layout is taken now, from the window as it is, so that the pictures drawn later
    // are the ones an immediate build would have drawn.
    m_owedLayout = LayoutFor(source);
    m_owedSource.DeleteObject();
    // Ownership of the bitmap passes from the local object to the member, so the local's
    // destructor has nothing left to delete.
    m_owedSource.Attach(source.Detach());
    // From here the four state pictures are empty but owed, which is why HasPicture and
    // SizeToContent look at this flag first.
    m_statesOwed = true;
    Invalidate();
    return true;
}

void CwacBitmapButton::DropOwedStates() {
    // Called before other pictures are put in place; otherwise the next DrawItem would build the
    // owed ones over them.
    m_statesOwed = false;
    m_owedSource.DeleteObject();
}

void CwacBitmapButton::MakeStateBitmaps() {
    // Cheap to call before each drawing: the pictures are built once, and then the source is
    // released.
    if (!m_statesOwed)
        return;
    m_statesOwed = false;
    DrawStates(m_owedSource, m_owedLayout);
    m_owedSource.DeleteObject();
}

bool CwacBitmapButton::HasPicture() const {
    // An owed picture counts as present, so the answer is the same before and after the states are
    // drawn.
    return m_statesOwed || m_bitmap.GetSafeHandle() != nullptr;
}

void CwacBitmapButton::SizeToContent() {
    if (!m_statesOwed) {
        CaaBitmapButtonBase::SizeToContent();
        return;
    }
    // The normal picture does not exist yet, so the size comes from the recorded layout, which is
    // the size it will be drawn at.
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, m_owedLayout.whole.right - m_owedLayout.whole.left,
                     m_owedLayout.whole.bottom - m_owedLayout.whole.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CwacBitmapButton::SubclassAndLoad(CWnd* parent, UINT id, UINT normal, UINT selected, UINT focused,
                                       UINT disabled) {
    if (m_hWnd)
        return true;
    if (!SubclassDlgItem(id, parent))
        return false;
    return LoadBitmaps(normal, selected, focused, disabled);
}

bool CwacBitmapButton::LoadStateBitmap(CBitmap& bitmap, UINT id) {
    CxxBitmap loaded;
    // The flag chooses the loader: LoadResource for mapped colours, LoadDibResource otherwise.
    const bool ok = m_mappedColours ? loaded.LoadResource(id) : loaded.LoadDibResource(id, nullptr);
    if (!ok)
        return false;
    // The old bitmap is given up only once the new one has loaded, so a failure leaves it in
    // place.
    bitmap.DeleteObject();
    bitmap.Attach(loaded.Detach());
    return true;
}

bool CwacBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focused, UINT disabled) {
    DropOwedStates();
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    // Without a normal picture there is nothing to fall back on, so loading ends here with all
    // four slots empty.
    if (!LoadStateBitmap(m_bitmap, normal))
        return false;
    bool all = true;
    if (selected && !LoadStateBitmap(m_bitmapSel, selected))
        all = false;
    if (focused && !LoadStateBitmap(m_bitmapFocus, focused))
        all = false;
    if (disabled && !LoadStateBitmap(m_bitmapDisabled, disabled))
        all = false;
    return all;
}

bool CwacBitmapButton::LoadAndBuild(UINT bitmapId, bool redraw) {
    CBitmap source;
    if (!LoadStateBitmap(source, bitmapId))
        return false;
    return BuildStateBitmaps(source, redraw);
}

bool CwacBitmapButton::BuildStateBitmaps(CBitmap& source, bool redraw) {
    DropOwedStates();
    // The source is only read and stays the caller's. The layout is taken and used at once, unlike
    // in SubclassAndBuild.
    DrawStates(source, LayoutFor(source));
    if (redraw && m_hWnd)
        Invalidate();
    return true;
}

CwacBitmapButton::StateLayout CwacBitmapButton::LayoutFor(CBitmap& source) {
    StateLayout layout;
    // The style flags are copied along with the rectangles, so changing a member before the
    // pictures are drawn does not alter them.
    layout.latched = m_latched;
    layout.thinBorder = m_thinBorder;
    layout.focusMark = m_focusMark;
    layout.arrowShown = m_arrow;
    layout.faceBackground = m_faceBackground;
    // The border margin is 1 or 2 pixels, and the drop arrow takes a strip 10 wide.
    const int b = m_thinBorder ? 1 : 2;
    const int a = m_arrow ? 10 : 0;
    BITMAP bm{};
    source.GetBitmap(&bm);
    const int w = bm.bmWidth;
    const int h = bm.bmHeight;
    if (m_sizeToPicture || !m_hWnd) {
        // The button takes its size from the picture: 16 by 16 with a thick border and an arrow
        // gives 30 by 20, the picture from x 2 to 18 and the arrow from 18 to 28.
        layout.whole = RECT{0, 0, w + 2 * b + a, h + 2 * b};
        layout.picture = RECT{b, b, b + w, b + h};
        layout.arrow = RECT{b + w, b, b + w + a, b + h};
    } else {
        RECT& whole = layout.whole;
        GetClientRect(&whole);
        // Here the window sets the size and the picture gets what is left. In a client 80 wide
        // with a thick border, the arrow runs from 68 to 78 and the picture area from 2 to 68.
        layout.arrow = RECT{whole.right - b - a, whole.top + b, whole.right - b, whole.bottom - b};
        layout.picture = RECT{whole.left + b, whole.top + b, whole.right - b - a, whole.bottom - b};
    }
    return layout;
}

void CwacBitmapButton::DrawStates(CBitmap& source, const StateLayout& layout) {
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    const RECT& whole = layout.whole;
    const RECT& picture = layout.picture;
    const RECT& arrow = layout.arrow;
    const bool thin = layout.thinBorder;
    const bool latched = layout.latched;
    const bool face = layout.faceBackground;
    HDC screen = ::GetDC(nullptr);
    CDC* screenDc = CDC::FromHandle(screen);
    CBitmap* targets[4] = {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
    for (int state = 0; state < 4; ++state) {
        CBitmap& target = *targets[state];
        // A bitmap that cannot be made leaves its slot empty, and the remaining states are still
        // drawn.
        if (!target.CreateCompatibleBitmap(screenDc, whole.right - whole.left, whole.bottom - whole.top))
            continue;
        CDC memory;
        memory.CreateCompatibleDC(screenDc);
        CBitmap* old = memory.SelectObject(&target);
        CPalette* previous = nullptr;
        CaaSelectAppPalette(&memory, previous);
        memory.FillSolidRect(&whole, GetSysColor(COLOR_BTNFACE));
        switch (state) {
        case 0: // normal
        case 3: // disabled
            if (state == 0)
                DrawBitmapCentred(&memory, picture, &source, false, face);
            else
                DrawBitmapDisabled(&memory, picture, &source, face);
            if (layout.arrowShown) {
                if (state == 0)
                    DrawDropArrow(memory.GetSafeHdc(), arrow, false);
                else
                    DrawDropArrowDisabled(memory.GetSafeHdc(), arrow);
            }
            // A latched button looks pushed in even at rest, in both the normal and the disabled
            // picture.
            if (latched)
                thin ? DrawSunkenBorder(&memory, whole) : DrawSunken3D(&memory, whole);
            else
                thin ? DrawRaisedBorder(&memory, whole) : DrawRaised3D(&memory, whole);
            break;
        case 1: // selected
            // The frame has to come after the picture: a pressed picture that exactly fills its
            // area lands one pixel further right and down, and the frame paints over what reaches
            // the border.
            DrawBitmapCentred(&memory, picture, &source, true, face);
            if (layout.arrowShown)
                DrawDropArrow(memory.GetSafeHdc(), arrow, true);
            // A thin latched button already has the thin sunken border at rest, so pressing it
            // gives the deeper one; otherwise only the shifted picture would show the press.
            thin && !latched ? DrawSunkenBorder(&memory, whole) : DrawSunken3D(&memory, whole);
            break;
        case 2: // focused
            DrawBitmapCentred(&memory, picture, &source, false, face);
            if (layout.arrowShown)
                DrawDropArrow(memory.GetSafeHdc(), arrow, false);
            // With a thin border the focused picture keeps its resting frame, so only the focus
            // mark can tell it apart. With a thick one the dark default frame shows the focus,
            // latched or not.
            if (thin)
                latched ? DrawSunkenBorder(&memory, whole) : DrawRaisedBorder(&memory, whole);
            else
                DrawDefaultFrame(&memory, whole);
            if (layout.focusMark)
                thin ? DrawFocusInset2(&memory, whole) : DrawFocusInset4(&memory, whole);
            break;
        }
        CaaRestoreAppPalette(&memory, previous);
        // Each finished picture is released from its context here, since a bitmap can be selected
        // into only one context at a time and DrawStateBitmap will select it again.
        memory.SelectObject(old);
    }
    ::ReleaseDC(nullptr, screen);
}

void CwacBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
    // This has to come before PictureFor, which chooses by the bitmaps that exist.
    MakeStateBitmaps();
    CBitmap* picture = PictureFor(item->itemState);
    if (!picture)
        return;
    DrawStateBitmap(CDC::FromHandle(item->hDC), item->rcItem, picture);
}

void CwacBitmapButton::PaintNormal() {
    // A hidden button does not build its owed pictures; they wait until it is seen.
    if (m_hWnd && IsWindowVisible())
        MakeStateBitmaps();
    if (!m_hWnd || !IsWindowVisible() || !m_bitmap.GetSafeHandle())
        return;
    RECT client;
    GetClientRect(&client);
    {
        CClientDC dc(this);
        DrawStateBitmap(&dc, client, &m_bitmap);
    }
    // The normal picture was drawn whatever the button's state, so a regular paint is queued to
    // bring back the right one, without erasing first.
    Invalidate(FALSE);
}

void CwacBitmapButton::OnPaletteChanged(CWnd* focus) {
    if (CaaApp* app = CaaGetApp())
        app->OnPaletteChanged(this, focus);
}

// --- CwacBitmapButtonRepeater --------------------------------------------------------------------

CwacBitmapButtonRepeater::CwacBitmapButtonRepeater() {
    m_timer.m_nTimerId = NextRepeatTimerId();
}

UINT CwacBitmapButtonRepeater::RepeatInterval() {
    // An interval set beforehand wins, and a derived one is kept, so the keyboard setting is read
    // until it first yields a usable value.
    if (m_interval != 0)
        return m_interval;
    // The faster the keyboard repeat, the shorter the interval: a speed of 0 gives 400 ms, and 31
    // gives 400 - 366.667, cut to 33 ms.
    const double derived = 400.0 - GetKeyboardRepeatSpeed() * 366.667 / 31.0;
    if (derived > 1.0 && derived < 500.0) {
        m_interval = static_cast<UINT>(derived);
        return m_interval;
    }
    // Used when the derived interval is out of range; it is not stored, so the next call tries
    // again.
    return 15;
}

void CwacBitmapButtonRepeater::StartRepeat() {
    // A count of zero is what makes the Fire below send at once.
    m_count = 0;
    m_pressTime = GetTickCount();
    // The timer is set before the first command is sent: SendMessage returns only after the
    // command is handled, and a redraw during that time must find the timer running or it would
    // start a second repeat.
    m_timer.Start(this, RepeatInterval());
    Fire();
}

void CwacBitmapButtonRepeater::StopRepeat() {
    // Without a window there is no timer left to kill, so only the running mark is cleared.
    if (m_hWnd)
        m_timer.Stop(this);
    else
        m_timer.m_nRunning = 0;
}

void CwacBitmapButtonRepeater::Fire() {
    // The press sends at once; repeats wait half a second after it.
    if (m_count == 0 || TickDifference(m_pressTime, GetTickCount()) >= 500) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_commandId), 0), 0);
    }
    // Ticks inside the first half second are counted but send nothing. At 33 ms, the first repeat
    // comes at about the sixteenth tick, near 528 ms.
    ++m_count;
}

void CwacBitmapButtonRepeater::DrawItem(LPDRAWITEMSTRUCT item) {
    CwacBitmapButton::DrawItem(item);
    if (item->itemState & ODS_SELECTED) {
        // A held button may be drawn many times, and restarting on each drawing would reset the
        // half-second wait and send the command again.
        if (!m_timer.IsRunning())
            StartRepeat();
    } else {
        StopRepeat();
    }
}

void CwacBitmapButtonRepeater::OnCaptureChanged(CWnd* wnd) {
    CwacBitmapButton::OnCaptureChanged(wnd);
    // The window passed in is the one gaining the capture: this button itself starts the repeat,
    // and any other or none ends it.
    if (wnd == this) {
        if (!m_timer.IsRunning())
            StartRepeat();
    } else {
        StopRepeat();
    }
}

void CwacBitmapButtonRepeater::OnTimer(UINT_PTR id) {
    if (id != m_timer.m_nTimerId) {
        CwacBitmapButton::OnTimer(id);
        return;
    }
    // The capture is tested at each tick, so the repeat ends even if no drawing or capture message
    // stopped it.
    if (GetCapture() == this)
        Fire();
    else
        StopRepeat();
}

void CwacBitmapButtonRepeater::OnDestroy() {
    // Stopped before the base class handles the message, while the window still exists to kill the
    // timer on.
    StopRepeat();
    CwacBitmapButton::OnDestroy();
}

// --- CwacBitmapStatic ------------------------------------------------------------------------------

bool CwacBitmapStatic::LoadBitmap(UINT bitmapId, int index) {
    // An index other than 0 or 1 falls back to the first picture.
    if (index < 0 || index > 1)
        index = 0;
    CxxBitmap& bitmap = m_bitmaps[index];
    // The shown handle is borrowed from one of the two bitmaps, so it is cleared before that
    // bitmap is deleted; otherwise OnPaint would use a dead handle.
    if (m_shown == bitmap.GetSafeHandle())
        m_shown = nullptr;
    bitmap.DeleteObject();
    const bool ok = m_mappedColours ? bitmap.LoadResource(bitmapId)
                                    : bitmap.Attach(LoadBitmapW(nullptr, MAKEINTRESOURCE(bitmapId))) != FALSE;
    if (!ok)
        return false;
    // Loading a picture also makes it the shown one, whichever slot it went into.
    m_shown = static_cast<HBITMAP>(bitmap.GetSafeHandle());
    if (m_hWnd)
        Invalidate();
    return true;
}

void CwacBitmapStatic::ShowBitmap(int index) {
    if (index < 0 || index > 1)
        index = 0;
    HBITMAP wanted = static_cast<HBITMAP>(m_bitmaps[index].GetSafeHandle());
    if (wanted == m_shown)
        return;
    // An empty slot gives a null handle here, and OnPaint then shows the bare background.
    m_shown = wanted;
    if (m_hWnd)
        Invalidate();
}

bool CwacBitmapStatic::SubclassWithBitmaps(CWnd* parent, UINT id, UINT firstId, UINT secondId) {
    if (m_hWnd)
        return true;
    if (!ReplaceDlgItem(*this, id, parent))
        return false;
    // The second slot is loaded first because each load shows its own picture, so the first one
    // ends up on screen. A missing id is replaced by the other, and the answer depends on the
    // first slot alone.
    LoadBitmap(secondId ? secondId : firstId, 1);
    return LoadBitmap(firstId ? firstId : secondId, 0);
}

void CwacBitmapStatic::OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    // Filled before the picture test, so the control is clean even without a picture or where the
    // picture is smaller than the client area.
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    BITMAP bm;
    if (!m_shown || !GetObjectW(m_shown, sizeof bm, &bm))
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_shown));
    dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}
