/*
 * Shows a list of slots, each a pair of owner-drawn windows: a button with the head text and a
 * field with the value. Create makes the windows with empty rectangles and the fonts, and Layout
 * then measures the texts and gives the windows their places, so Layout has to follow Create. The
 * windows draw themselves from their slot's m_data with the list's fonts. HitTest and MenuPoint
 * lead from a window to its slot and from a slot to a place for its menu.
 */
#include "app/bars/CcbMonSlot.h"

#include "app/bars/CbarPanel.h"
#include "framework/CwacBitmapButton.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"

#include <algorithm>

namespace {

COLORREF GreyText() {
    // Windows gives 0 for this colour when the display has no solid grey; the button text colour
    // is used then.
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    return grey ? grey : GetSysColor(COLOR_BTNTEXT);
}

CFont* SelectIfMade(CDC* dc, CaaSharedFont& font) {
    // Null means that nothing was selected, and callers put a font back only when they got one.
    return font.m_valid ? dc->SelectObject(&font) : nullptr;
}

CSize MeasureIn(CDC& dc, CaaSharedFont& font, const CxxTString& text) {
    CFont* old = SelectIfMade(&dc, font);
    CSize extent = dc.GetTextExtent(text);
    // An empty text has no extent, so the font's height is used; the cell stays a full line high.
    if (text.empty()) {
        TEXTMETRICW tm{};
        dc.GetTextMetrics(&tm);
        extent = CSize(0, tm.tmHeight);
    }
    if (old)
        dc.SelectObject(old);
    return CcbMonSlotV::CellSize(extent);
}

void MoveSlotIfChanged(CWnd& wnd, const CRect& rect) {
    if (!wnd.m_hWnd)
        return;
    CRect now;
    // The window rectangle is in screen coordinates and the wanted one in the parent's, so it is
    // converted before comparing. Leaving an unmoved window alone avoids a needless repaint.
    wnd.GetWindowRect(&now);
    if (CWnd* parent = wnd.GetParent())
        parent->ScreenToClient(&now);
    if (now != rect)
        wnd.MoveWindow(rect, TRUE);
}

} // namespace

// --- drawing ------------------------------------------------------------------------------------

void CcbMonSlotButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item && m_pSlot && m_pSlot->m_pOwner ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CbarPaletteScope palette(this, dc);
    if (palette.Changed())
        return;
    const CcbMonHTData& data = m_pSlot->m_data;
    const RECT& r = item->rcItem;
    CFont* oldFont = SelectIfMade(dc, m_pSlot->m_pOwner->m_buttonFont);
    const COLORREF oldBack =
        dc->SetBkColor(data.active ? PlainColour(data.colour) : GetSysColor(COLOR_BTNFACE));
    const COLORREF oldText = dc->SetTextColor(data.active ? RGB(0, 0, 0) : GreyText());
    const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
    // ETO_OPAQUE fills the whole item with the background colour in the same call as the text, so
    // no separate erase is needed. With TA_CENTER the x given is the middle of the item: 20 for
    // one from 0 to 40.
    dc->ExtTextOut((r.left + r.right) / 2, r.top + 2, ETO_OPAQUE, &r, data.headText.c_str(),
                   static_cast<UINT>(data.headText.size()), nullptr);
    if (item->itemState & ODS_SELECTED)
        DrawSunkenBorder(dc, r);
    else
        DrawRaisedBorder(dc, r);
    // The DC belongs to whoever sent the draw message, so its alignment, colours and font are put
    // back.
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void CcbMonSlotText::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item && m_pSlot && m_pSlot->m_pOwner ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CbarPaletteScope palette(this, dc);
    if (palette.Changed())
        return;
    const CcbMonHTData& data = m_pSlot->m_data;
    CcbMonSlotV& list = *m_pSlot->m_pOwner;
    const RECT& r = item->rcItem;
    CFont* oldFont = SelectIfMade(dc, data.numeric ? list.m_valueFont : list.m_nameFont);
    const COLORREF oldBack = dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    // Here the slot's colour is that of the text, on a plain button face, whereas the button uses
    // it as background under black text.
    const COLORREF oldText = dc->SetTextColor(data.active ? PlainColour(data.colour) : GreyText());
    const UINT oldAlign = dc->SetTextAlign((data.numeric ? TA_RIGHT : TA_LEFT) | TA_TOP);
    // Numbers end one pixel inside the right edge so that they line up in a column; other texts
    // start one pixel inside the left edge.
    dc->ExtTextOut(data.numeric ? r.right - 1 : r.left + 1, r.top + 2, ETO_OPAQUE, &r, data.valueText.c_str(),
                   static_cast<UINT>(data.valueText.size()), nullptr);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// --- one slot ---------------------------------------------------------------------------------

CcbMonSlot::~CcbMonSlot() {
    DestroyWindows();
}

void CcbMonSlot::DestroyWindows() {
    if (m_button.m_hWnd)
        m_button.DestroyWindow();
    if (m_text.m_hWnd)
        m_text.DestroyWindow();
}

void CcbMonSlot::ApplyChanges() {
    CbarPanel::FlushSlot(m_data, m_button, m_text);
}

// --- the list ------------------------------------------------------------------------------------

CcbMonSlotV::~CcbMonSlotV() {
    DestroyAll();
}

// The margin is half the text height but at least 4, and a cell is not narrower than it is high.
// An extent of 40 by 16 gives 48 by 24; 5 by 16 gives 13 by 24, widened to 24 by 24.
CSize CcbMonSlotV::CellSize(CSize extent) {
    const int margin = extent.cy / 2 > 3 ? extent.cy / 2 : 4;
    CSize size(extent.cx + margin, extent.cy + margin);
    size.cx = std::max(size.cx, size.cy);
    return size;
}

void CcbMonSlotV::SetCount(int count) {
    count = std::max(count, 0);
    // Shrinking drops slots from the end; the remaining ones keep their windows and data.
    if (count < GetCount())
        m_slots.resize(static_cast<std::size_t>(count)); // their windows go with them
    // Slots are held by pointer, so their addresses stay the same when the vector grows; their
    // windows reach back to them through m_pSlot.
    while (GetCount() < count)
        m_slots.push_back(std::make_unique<CcbMonSlot>(this));
}

void CcbMonSlotV::DestroyAll() {
    m_slots.clear();
}

// May be called again with another count: slots that have both windows are kept and only the
// others get them. Ids run upwards from the two first ids, so these must lie at least count apart
// to stay distinct. If a window cannot be made, all slots go, including those from earlier calls.
bool CcbMonSlotV::Create(int count, CWnd* parent, UINT firstButtonId, UINT firstTextId) {
    m_pParent = parent;
    SetCount(count);
    const DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    const RECT none{0, 0, 0, 0};
    for (int i = 0; i < GetCount(); ++i) {
        CcbMonSlot& slot = GetSlot(i);
        if (slot.m_button.m_hWnd && slot.m_text.m_hWnd)
            continue;
        const UINT offset = static_cast<UINT>(i);
        if (!parent || !slot.m_button.Create(u"", style, none, parent, firstButtonId + offset) ||
            !slot.m_text.Create(u"", style, none, parent, firstTextId + offset)) {
            DestroyAll();
            return false;
        }
    }
    auto make = [](CaaSharedFont& font, bool bold) {
        // Fonts already made by an earlier call are kept.
        if (!font.m_made)
            bold ? font.CreateBoldMenuFont() : font.CreateMenuFont();
    };
    make(m_buttonFont, true);
    make(m_nameFont, false);
    make(m_valueFont, true);
    return true;
}

void CcbMonSlotV::Layout(CWnd* parent, int x, int y) {
    if (!parent || !parent->m_hWnd || m_slots.empty())
        return;
    CClientDC dc(parent);
    CSize button(0, 0);
    CSize text(0, 0);
    for (const auto& slot : m_slots) {
        const CSize b = MeasureIn(dc, m_buttonFont, slot->m_data.headText);
        const CSize t =
            MeasureIn(dc, slot->m_data.numeric ? m_valueFont : m_nameFont, slot->m_data.valueText);
        // The first pass finds the widest and highest cell of each column; one width per column
        // and one height for all rows keep the grid straight.
        button = CSize(std::max(button.cx, b.cx), std::max(button.cy, b.cy));
        text = CSize(std::max(text.cx, t.cx), std::max(text.cy, t.cy));
    }
    const int height = std::max(button.cy, text.cy);
    int top = y;
    for (const auto& slot : m_slots) {
        MoveSlotIfChanged(slot->m_button, CRect(x, top, x + button.cx, top + height));
        MoveSlotIfChanged(slot->m_text,
                          CRect(x + button.cx + kGap, top, x + button.cx + text.cx, top + height));
        top += height + kGap;
    }
}

bool CcbMonSlotV::HitTest(CWnd* wnd, int screenX, int screenY, UINT& id, int& index, bool& isButton) const {
    index = -1;
    // A point reported for the parent is narrowed down to the child window under it before the
    // slots are searched.
    if (wnd && wnd == m_pParent)
        wnd = ChildAtScreenPoint(m_pParent, POINT{screenX, screenY});
    if (!wnd || !wnd->m_hWnd)
        return false;
    // Written for any live window, even one that belongs to no slot; isButton is set only on a
    // hit, and index stays -1 otherwise.
    id = static_cast<UINT>(wnd->GetDlgCtrlID());
    for (int i = 0; i < GetCount(); ++i) {
        const CcbMonSlot& slot = *m_slots[static_cast<std::size_t>(i)];
        // Handles are compared, not object addresses, because another CWnd object may stand for
        // the same window.
        if (slot.m_button.m_hWnd == wnd->m_hWnd || slot.m_text.m_hWnd == wnd->m_hWnd) {
            index = i;
            isButton = slot.m_button.m_hWnd == wnd->m_hWnd;
            return true;
        }
    }
    return false;
}

bool CcbMonSlotV::MenuPoint(CWnd* wnd, int index, POINT& point) const {
    if (!wnd || index < 0 || index >= GetCount())
        return false;
    const CcbMonSlot& slot = *m_slots[static_cast<std::size_t>(index)];
    if (!slot.m_text.m_hWnd)
        return false;
    CRect rect;
    slot.m_text.GetWindowRect(&rect);
    // The top right corner of the value field, converted to client coordinates of wnd. When the
    // method returns false, point is left as it was.
    point = POINT{rect.right, rect.top};
    wnd->ScreenToClient(&point);
    return true;
}
