/*
 * Places and paints a heading and a value field as owner-drawn buttons, with frames that the panel
 * draws around them. Bind puts the buttons in place of dialog items, PlaceBelow and SetHeadInset
 * move them, and PaintFrames follows wherever they are. No separate position is stored: the outer
 * rectangles are worked out from the windows, the frame width and the head's inset. Both buttons
 * draw from the group's m_data, and FlushUpdates turns its dirty marks into repaints.
 */
#include "app/bars/CbarPlinth.h"

#include "framework/CaaSharedFont.h"
#include "platform/gdi/CDC.h"

namespace {

// ETO_OPAQUE fills the rectangle with the background colour in the same call that draws the text,
// so no separate erase can flicker. The caller has to set the colours and the alignment
// beforehand.
void DrawText(CDC* dc, int x, int y, const RECT& rect, const CxxTString& text) {
    dc->ExtTextOut(x, y, ETO_OPAQUE, &rect, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

} // namespace

// --- head and tail ----------------------------------------------------------------------------

void CbarPlinthHead::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item && m_pPlinth ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    // Comes before any change to the DC: when the palette has changed, the early return leaves no
    // colour or alignment to put back.
    CbarPaletteScope palette(this, dc);
    if (palette.Changed())
        return;
    const RECT& r = item->rcItem;
    const COLORREF oldBack = dc->SetBkColor(kPanelDarkFace);
    const COLORREF oldText = dc->SetTextColor(kPanelBlack);
    const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
    DrawText(dc, (r.left + r.right) / 2, r.top + 1, r, m_pPlinth->m_data.headText);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}

CbarPlinthTail::CbarPlinthTail(CbarPlinth* plinth) : m_pPlinth(plinth) {
    // Each tail holds one reference to the shared bold font for its lifetime, matched by the
    // Release in the destructor.
    BoldFont().AddRef();
}

CbarPlinthTail::~CbarPlinthTail() {
    BoldFont().Release();
}

CaaSharedFont& CbarPlinthTail::BoldFont() {
    // One font serves all tails. It is constructed on first use, so a tail can ask for it at any
    // point of program start.
    static CaaSharedFont font;
    return font;
}

void CbarPlinthTail::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item && m_pPlinth ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CbarPaletteScope palette(this, dc);
    if (palette.Changed())
        return;
    const CbarHTData& data = m_pPlinth->m_data;
    const RECT& r = item->rcItem;
    CFont* oldFont = BoldFont().m_valid ? dc->SelectObject(&BoldFont()) : nullptr;
    const COLORREF oldBack = dc->SetBkColor(kPanelLightFace);
    const COLORREF oldText = dc->SetTextColor(PlainColour(data.colour));
    const UINT oldAlign = dc->SetTextAlign((data.numeric ? TA_RIGHT : TA_LEFT) | TA_TOP);
    // The x position has to suit the alignment set above: numbers end one pixel inside the right
    // edge, other text starts one pixel inside the left.
    DrawText(dc, data.numeric ? r.right - 1 : r.left + 1, r.top + 2, r, data.valueText);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// --- the group ----------------------------------------------------------------------------------

CbarPlinth::CbarPlinth() : m_head(this), m_tail(this) {}

CRect CbarPlinth::ControlRect(const CWnd& control) const {
    CRect rect(0, 0, 0, 0);
    if (!control.m_hWnd || !m_pOwner)
        return rect;
    control.GetWindowRect(&rect);
    m_pOwner->ScreenToClient(&rect);
    return rect;
}

CRect CbarPlinth::HeadOuter() const {
    CRect rect = ControlRect(m_head);
    if (!m_hasHead || rect.IsRectNull())
        return CRect(0, 0, 0, 0);
    // Undoes the shrinking done in Bind. A head 80 wide with an inset of 20 and a frame of 2 has
    // an outer width of 80 + 20 + 4 = 104. The inset is added first, since it lies inside the
    // frame at the right.
    rect.right += m_headInset;
    rect.InflateRect(kFrame, kFrame);
    return rect;
}

CRect CbarPlinth::TailOuter() const {
    CRect rect = ControlRect(m_tail);
    if (!m_hasTail || rect.IsRectNull())
        return CRect(0, 0, 0, 0);
    rect.InflateRect(kFrame, kFrame);
    return rect;
}

void CbarPlinth::Bind(CbarPanel* panel, int headId, int tailId) {
    // The owner has to be set before the controls are bound, because ControlRect converts through
    // it and gives an empty rectangle without one. An id of -1 means that the group lacks that
    // part.
    SetOwner(panel);
    m_hasHead = headId != -1;
    m_hasTail = tailId != -1;
    if (!panel)
        return;
    if (m_hasTail && !CbarPlinthTail::BoldFont().m_made)
        CbarPlinthTail::BoldFont().CreateBoldFrom(panel);
    auto bind = [&](CaaOwnerDrawButton& control, int id, int inset) {
        if (control.m_hWnd)
            return; // bound before: the control keeps its place
        if (!ReplaceDlgItem(control, static_cast<UINT>(id), panel, BS_OWNERDRAW))
            return;
        CRect rect = ControlRect(control);
        // The dialog item's rectangle is taken as the outer one, frame included; the control
        // shrinks to leave room for the frame that the panel paints.
        rect.DeflateRect(kFrame, kFrame);
        rect.right -= inset;
        control.MoveWindow(rect, TRUE);
    };
    if (m_hasHead)
        bind(m_head, headId, m_headInset);
    if (m_hasTail)
        bind(m_tail, tailId, 0);
}

void CbarPlinth::PlaceBelow(RECT& band) {
    auto place = [&](CWnd& control, CRect outer, int inset) {
        const int height = outer.Height();
        outer = CRect(band.left, band.bottom, band.right, band.bottom + height);
        CRect inner = outer;
        inner.DeflateRect(kFrame, kFrame);
        inner.right -= inset;
        if (ControlRect(control) != inner)
            control.MoveWindow(inner, TRUE);
        // The band grows downwards as parts are stacked. With its bottom at 100 and a head 20
        // high, the head takes 100 to 120 and the tail starts at 120. The caller gets the new
        // bottom back and can place the next group there.
        band.bottom = outer.bottom;
    };
    if (m_hasHead && m_head.m_hWnd)
        place(m_head, HeadOuter(), m_headInset);
    if (m_hasTail && m_tail.m_hWnd)
        place(m_tail, TailOuter(), 0);
}

void CbarPlinth::SetHeadInset(int width) {
    // Must be read before m_headInset changes: HeadOuter adds the inset in force, and with the new
    // one the frame itself would shift instead of the button inside it.
    const CRect outer = HeadOuter();
    m_headInset = width;
    if (!m_hasHead || !m_head.m_hWnd || outer.IsRectNull())
        return;
    CRect inner = outer;
    inner.DeflateRect(kFrame, kFrame);
    inner.right -= width;
    if (ControlRect(m_head) != inner)
        m_head.MoveWindow(inner, TRUE);
}

void CbarPlinth::ApplyShown() {
    CRect area(0, 0, 0, 0);
    if (m_hasHead) {
        CbarPanel::ShowEnable(&m_head, m_data.shown, m_data.shown);
        area = HeadOuter();
    }
    if (m_hasTail) {
        CbarPanel::ShowEnable(&m_tail, m_data.shown, m_data.shown);
        CRect tail = TailOuter();
        // Leaving out the missing top edge keeps the repainted area to what the tail's frame
        // really covers.
        tail.top += kFrame; // the tail's frame has no top edge
        if (area.IsRectNull())
            area = tail;
        else if (!tail.IsRectNull())
            area.UnionRect(area, tail);
    }
    // The frames are painted on the panel and not by the buttons, so hiding the buttons alone
    // would leave them standing. TRUE has the background erased as well.
    if (m_pOwner && m_pOwner->m_hWnd && !area.IsRectNull())
        m_pOwner->InvalidateRect(&area, TRUE);
}

void CbarPlinth::FlushUpdates() {
    // Visibility is settled before the two content marks are looked at, and the marks are cleared
    // only after all three have been handled.
    if (m_data.shownDirty)
        ApplyShown();
    if (m_hasHead && m_data.headDirty && m_head.m_hWnd)
        m_head.Invalidate(FALSE);
    if (m_hasTail && m_data.valueDirty && m_tail.m_hWnd)
        m_tail.Invalidate(FALSE);
    m_data.ClearDirty();
}

void CbarPlinth::PaintFrames(CDC* dc) {
    // A hidden group's windows keep their rectangles, so without this test the frames would be
    // drawn around nothing.
    if (!m_data.shown || !dc)
        return;
    if (m_hasHead)
        DrawRaisedFrame(dc, HeadOuter());
    if (m_hasTail)
        DrawTailFrame(dc, TailOuter());
}
