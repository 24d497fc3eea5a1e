/*
 * Draws a row of vertical bars and keeps a tooltip tool over each. Values arrive in the Link's
 * records: its RedrawValues copies them into the slots, where Set marks those whose drawing
 * differs, and then only the marked slots are painted. A stale layout or a changed palette turns
 * that into a full paint, which draws the slots regardless of their marks and clears them. Slots
 * and tools are matched by position, so a new slot count rebuilds both.
 */
#include "app/bars/CbarBars.h"

#include "app/bars/CbarTooltipCtrlInfo.h"
#include "views/common/CctTooltipCtrl.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "framework/CaaApp.h"
#include "platform/windows/CPaintDC.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// A row from a double that may lie far outside the int range (a wild value on a narrow
// scale): clamp before converting rather than rely on an undefined conversion.
int ToRow(double row) {
    // Only NaN differs from itself; clamp would pass it through to the conversion.
    if (!(row == row))
        return 0;
    return static_cast<int>(std::clamp(row, -1e9, 1e9));
}

} // namespace

// --- slots ---------------------------------------------------------------------------------

void CbarBarsSlot::Set(double low, double high, double value, COLORREF barColour, bool fromZero) {
    if (low != m_low || high != m_high || value != m_value || barColour != m_barColour ||
        fromZero != m_fromZero)
        m_changed = true;
    m_low = low;
    m_high = high;
    m_value = value;
    m_barColour = barColour;
    m_fromZero = fromZero;
}

// --- the records the Bars part writes ------------------------------------------------------

class CbarBars::Link : public cjebars::CbarBars {
public:
    explicit Link(::CbarBars& bar) : m_bar(bar) {}
    // The records are taken over first, since that step sets the marks the redraw goes by.
    void RedrawValues() override {
        m_bar.TakeRecords();
        m_bar.RedrawValues();
    }

private:
    ::CbarBars& m_bar;
};

// --- the bar -------------------------------------------------------------------------------

CbarBars::CbarBars()
    : m_tip(std::make_unique<CctTooltipCtrl>()), m_tipInfo(std::make_unique<CbarTooltipCtrlInfo>(this)),
      m_link(std::make_unique<Link>(*this)) {}

// Members are destroyed in reverse order of declaration, so m_tipInfo is freed before m_tip; the
// tip's window has to be gone by then.
CbarBars::~CbarBars() {
    // The tip asks the provider for texts until its window is gone.
    if (m_tip->m_hWnd)
        m_tip->DestroyWindow();
}

BOOL CbarBars::Create(CWnd* pParentWnd) {
    if (!CreateDisplayBar(u"Bars", pParentWnd, kBarId))
        return FALSE;
    // The tip is optional: when it cannot be made, the bar still counts as created.
    if (CreateSlotTip(*m_tip, m_tipInfo.get()))
        RegisterTools();
    return TRUE;
}

cjebars::CbarBars& CbarBars::Records() {
    m_linked = true;
    return *m_link;
}

CbarBarsSlot* CbarBars::GetSlot(int index) {
    if (index < 0 || index >= GetSlotCount())
        return nullptr;
    return &m_slots[static_cast<std::size_t>(index)];
}

void CbarBars::TakeRecords() {
    cjebars::CbarBars& records = *m_link;
    // SetSlotCount throws the old slots away, so the count has to be settled before any value is
    // copied.
    if (records.GetSlotCount() != GetSlotCount())
        SetSlotCount(records.GetSlotCount());
    for (int i = 0; i < GetSlotCount(); ++i) {
        cjebars::CbarBarsSlot& from = records.GetSlot(i);
        CbarBarsSlot& to = m_slots[static_cast<std::size_t>(i)];
        to.Set(from.m_minimum, from.m_maximum, from.m_value, static_cast<COLORREF>(from.m_colour),
               from.m_flag != 0);
        // The texts play no part in DrawSlot, so a change in them alone does not mark the slot.
        to.m_toolText = from.m_texts[0];
        to.m_name = from.m_texts[1];
        to.m_units = from.m_texts[2];
        to.m_extra = from.m_texts[3];
        from.m_changed = false;
    }
    if (m_hWnd && !records.m_title.empty()) {
        if (GetWindowText() != records.m_title)
            SetWindowText(records.m_title.c_str());
    }
}

void CbarBars::RemoveTools() {
    if (!m_tip->m_hWnd)
        return;
    // Tool ids run from 1, slot i having id i + 1. The loop goes by the number registered last
    // time, which need not match the present slot count.
    for (int id = 1; id <= m_toolCount; ++id)
        m_tip->DelTool(this, static_cast<UINT_PTR>(id));
    m_toolCount = 0;
}

void CbarBars::RegisterTools() {
    // Dropping the old tools first makes it harmless to call this again after a resize or a new
    // count.
    RemoveTools();
    if (!m_tip->m_hWnd || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    CRect area = client;
    area.DeflateRect(2, 2);
    for (int i = 0; i < GetSlotCount(); ++i) {
        const CRect tool = SlotRect(area, GetSlotCount(), i);
        m_tip->AddTool(this, m_slots[static_cast<std::size_t>(i)].m_toolText.c_str(), &tool,
                       static_cast<UINT_PTR>(i + 1));
    }
    m_toolCount = GetSlotCount();
}

void CbarBars::SetSlotCount(int n) {
    // The tools go before the slots they describe; a negative n gives no slots.
    RemoveTools();
    m_slots.clear();
    m_slots.resize(static_cast<std::size_t>(std::max(n, 0)));
    RegisterTools();
    m_laidOut = false;
    if (m_hWnd)
        Invalidate();
}

void CbarBars::RedrawValues() {
    // A hidden bar keeps its marks, and the next full paint draws those slots anyway.
    if (!m_hWnd || !IsWindowVisible())
        return;
    if (LayoutStale()) {
        Invalidate();
        return;
    }
    CClientDC dc(this);
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    if (app && app->SelectPalette(&dc, previous)) {
        Invalidate();
        return;
    }
    DrawChanged(&dc);
    if (app)
        app->RestorePalette(&dc, previous);
}

CRect CbarBars::DrawArea() const {
    CRect area;
    GetClientRect(&area);
    area.DeflateRect(4, 4);
    return area;
}

CRect CbarBars::SlotRect(const CRect& area, int count, int index) {
    if (count <= 0)
        return CRect();
    // The division rounds down and the rest stays blank at the right: 8 slots in 100 pixels get a
    // pitch of 12 and a width of 10, the last ends at 94, and 6 pixels follow it.
    const int pitch = area.Width() / count;
    const int gap = pitch >= 7 ? 2 : pitch >= 2 ? 1 : 0;
    const int left = area.left + index * pitch;
    return CRect(left, area.top, left + pitch - gap, area.bottom);
}

// The scale may run either way. With top 4 and bottom 104, the value 2.5 on a scale from 0 to 10
// gives row 79; on a scale from 10 down to 0 it gives row 29. When low equals high, one of the two
// comparisons in the second half answers before the division, so nothing is divided by zero.
int CbarBars::ValueRow(double low, double high, double value, int top, int bottom) {
    if (high - low > 0) {
        if (value <= low)
            return bottom;
        if (value >= high)
            return top;
        return ToRow(bottom + (top - bottom) * (value - low) / (high - low));
    }
    if (value <= high)
        return top;
    if (value >= low)
        return bottom;
    return ToRow(top + (bottom - top) * (value - high) / (low - high));
}

void CbarBars::DrawSlot(CDC* dc, const CbarBarsSlot& slot, const CRect& rect) {
    if (rect.Height() <= 0)
        return;
    if (!slot.HasValue()) {
        dc->FillSolidRect(&rect, slot.m_backColour);
        return;
    }
    const int y1 = ValueRow(slot.m_low, slot.m_high, slot.m_value, rect.top, rect.bottom);
    int barTop = y1;
    int barBottom = rect.bottom;
    // A bar from zero spans the rows of zero and the value. On a scale from -10 to 10 in rows 0 to
    // 100, the value 5 fills rows 25 to 50 and -5 fills 50 to 75. If zero lies off the scale,
    // ValueRow pins it to an end.
    if (slot.m_fromZero) {
        const int y2 = ValueRow(slot.m_low, slot.m_high, 0.0, rect.top, rect.bottom);
        barTop = std::min(y1, y2);
        barBottom = std::max(y1, y2);
    }
    // Clamping barBottom against barTop keeps the three bands below from having a negative height.
    // Together they cover the slot without overlapping, so nothing needs erasing first.
    barTop = std::clamp(barTop, static_cast<int>(rect.top), static_cast<int>(rect.bottom));
    barBottom = std::clamp(barBottom, barTop, static_cast<int>(rect.bottom));
    if (barTop > rect.top)
        dc->FillSolidRect(rect.left, rect.top, rect.Width(), barTop - rect.top, slot.m_backColour);
    if (barBottom > barTop)
        dc->FillSolidRect(rect.left, barTop, rect.Width(), barBottom - barTop, slot.m_barColour);
    if (rect.bottom > barBottom)
        dc->FillSolidRect(rect.left, barBottom, rect.Width(), rect.bottom - barBottom, slot.m_backColour);
}

void CbarBars::DrawChanged(CDC* dc) {
    const CRect area = DrawArea();
    for (int i = 0; i < GetSlotCount(); ++i) {
        CbarBarsSlot& slot = m_slots[static_cast<std::size_t>(i)];
        if (!slot.m_changed)
            continue;
        // A slot marked again later is drawn again, so the mark is cleared once per drawing.
        slot.m_changed = false;
        DrawSlot(dc, slot, SlotRect(area, GetSlotCount(), i));
    }
}

void CbarBars::DrawAll(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kWhite);
    // Two one-pixel frames and a white margin of two pixels make up the 4 that DrawArea takes off.
    CRect border = client;
    dc->Draw3dRect(&border, kShadow, kWhite);
    border.DeflateRect(1, 1);
    dc->Draw3dRect(&border, kBlack, kLightGrey);
    const CRect area = DrawArea();
    for (int i = 0; i < GetSlotCount(); ++i) {
        CbarBarsSlot& slot = m_slots[static_cast<std::size_t>(i)];
        slot.m_changed = false;
        DrawSlot(dc, slot, SlotRect(area, GetSlotCount(), i));
    }
}

// --- messages ------------------------------------------------------------------------------

void CbarBars::LayOutSlots() {
    RegisterTools();
}

void CbarBars::OnPaint() {
    // Made before any early return: beginning the paint validates the window, which would
    // otherwise keep asking to be painted.
    CPaintDC dc(this);
    // The engine's Bars part may have emptied its records without asking for a redraw.
    if (!PrepareSlots())
        return;
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    if (app && app->SelectPalette(&dc, previous)) {
        Invalidate();
        return;
    }
    DrawAll(&dc);
    if (app)
        app->RestorePalette(&dc, previous);
}

BOOL CbarBars::PreTranslateMessage(MSG* pMsg) {
    // The tip sees the message before it is dispatched, as it needs the mouse moves to time its
    // showing.
    if (m_tip->m_hWnd)
        m_tip->RelayEvent(pMsg);
    return CbarSCBCF::PreTranslateMessage(pMsg);
}
