/*
 * Shows a list of cells that another object owns, scrolling it by whole rows. Three helpers
 * translate between units: RowFirstIndex takes a row to a cell index, RowOffset a row to a pixel
 * offset, and RowsAbove a pixel height to a row. Relayout places the measured cells, sets the
 * scroll bar and restores the top cell; painting and hit testing then add the offset of the
 * current scroll position. Clicks move the selection before the parent hears of them, and a timer
 * toggles the focus ring.
 */
#include "media/CaaDirCtrl.h"

#include "media/CaaDirObj.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/windows/CPaintDC.h"

#include <algorithm>
#include <vector>

namespace {

// The button notifications a grid sends, as a push button would.
constexpr WORD kNotifyClicked = 0;
constexpr WORD kNotifyDoubleClicked = 5;

// The distinct cell tops in increasing order: row n starts at tops[n].
std::vector<LONG> RowTops(const CaaDirObjV& entries) {
    // std::unique drops only neighbouring duplicates, so the tops are sorted first: 60, 2, 2, 60
    // becomes 2, 60, which is two rows.
    std::vector<LONG> tops;
    for (const CaaDirObj* entry : entries)
        tops.push_back(entry->m_cell.top);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    return tops;
}

int RowOfTop(const std::vector<LONG>& tops, LONG top) {
    return static_cast<int>(std::lower_bound(tops.begin(), tops.end(), top) - tops.begin());
}

// Selects the window's font (the dialog's) into a DC for as long as it lives.
class FontSelection {
public:
    // Must be declared after its DC, so that the old font goes back before the DC is released.
    FontSelection(CDC& dc, CWnd& wnd) : m_dc(dc) {
        if (CFont* font = wnd.GetFont())
            m_old = m_dc.SelectObject(font);
        else
            m_oldObject = m_dc.SelectStockObject(DEFAULT_GUI_FONT);
    }
    ~FontSelection() {
        if (m_old)
            m_dc.SelectObject(m_old);
        else if (m_oldObject)
            m_dc.SelectObject(m_oldObject);
    }

private:
    CDC& m_dc;
    CFont* m_old = nullptr;
    CGdiObject* m_oldObject = nullptr;
};

} // namespace

CaaDirCtrl::~CaaDirCtrl() {
    StopFocusTimer();
}

// A row past the end counts as the last row; an empty list gives index 0.
int CaaDirCtrl::RowFirstIndex(int row) const {
    if (!m_entries || m_entries->empty() || row <= 0)
        return 0;
    std::vector<LONG> tops = RowTops(*m_entries);
    LONG top = tops[static_cast<std::size_t>(std::min<int>(row, static_cast<int>(tops.size()) - 1))];
    for (std::size_t i = 0; i < m_entries->size(); ++i)
        if ((*m_entries)[i]->m_cell.top == top)
            return static_cast<int>(i);
    return 0;
}

// Two pixels stay visible above the row: with tops 2 and 60, row 1 scrolls to 58, while row 0
// gives 0.
int CaaDirCtrl::RowOffset(int row) const {
    if (!m_entries || m_entries->empty() || row <= 0)
        return 0;
    std::vector<LONG> tops = RowTops(*m_entries);
    return tops[static_cast<std::size_t>(std::min<int>(row, static_cast<int>(tops.size()) - 1))] - 2;
}

// Gives the row of the first cell that reaches more than two pixels below y. With cells at 2-50
// and 60-108, y = 60 gives row 1, because 50 is not beyond 62. When no cell reaches that far the
// answer is the last row, not the row count.
int CaaDirCtrl::RowsAbove(int y) const {
    if (!m_entries || m_entries->empty())
        return 0;
    std::vector<LONG> tops = RowTops(*m_entries);
    for (const CaaDirObj* entry : *m_entries)
        if (entry->m_cell.bottom > y + 2)
            return RowOfTop(tops, entry->m_cell.top);
    return static_cast<int>(tops.size()) - 1;
}

bool CaaDirCtrl::MeasureEntries() {
    if (!m_entries || !m_hWnd)
        return false;
    CClientDC dc(this);
    FontSelection font(dc, *this);
    return m_entries->MeasureAll(&dc);
}

void CaaDirCtrl::EnsureScrollBar() {
    if (m_hWnd && !(GetStyle() & WS_VSCROLL))
        ModifyStyle(0, WS_VSCROLL);
}

bool CaaDirCtrl::Relayout(int& firstMoved) {
    firstMoved = -1;
    if (!m_entries || !m_hWnd)
        return false;
    CRect client;
    GetClientRect(&client);
    int lowestBottom = 0;
    firstMoved = m_entries->Layout(client, lowestBottom);
    // The bar's range needs the new cell places, and scrolling needs the new range. ScrollToEntry
    // stands before the || so that it runs even when the bar has already changed.
    bool changed = UpdateScrollBar();
    changed = ScrollToEntry(m_topEntry) || changed;
    return changed || firstMoved >= 0;
}

bool CaaDirCtrl::UpdateScrollBar() {
    if (!m_hWnd)
        return false;
    SCROLLINFO before;
    before.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &before);
    const int topBefore = m_topEntry;

    SCROLLINFO info;
    // SIF_DISABLENOSCROLL greys the bar instead of removing it, so the client width the cells were
    // laid out for stays the same.
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    if (m_entries && !m_entries->empty()) {
        const int count = static_cast<int>(m_entries->size());
        info.nMax = RowsAbove((*m_entries)[static_cast<std::size_t>(count - 1)]->m_cell.top);
        m_topEntry = std::clamp(m_topEntry, 0, count - 1);
        info.nPos = RowsAbove((*m_entries)[static_cast<std::size_t>(m_topEntry)]->m_cell.top);
        CRect client;
        GetClientRect(&client);
        // When every row fits, the page covers them all, so the bar has nothing to scroll.
        const CaaDirObj* last = (*m_entries)[static_cast<std::size_t>(count - 1)];
        // Ten rows (nMax 9) all in view give a page of 10. Otherwise the page is the number of
        // rows that fit, raised to 1 when not even the first one does.
        info.nPage = last->m_cell.bottom <= client.Height() + 2
                         ? static_cast<UINT>(info.nMax + 1)
                         : static_cast<UINT>(RowsAbove(client.Height()));
        info.nPage = std::max<UINT>(info.nPage, 1);
    } else {
        info.nMax = 0;
        info.nPage = 1;
        info.nPos = 0;
    }
    info.nTrackPos = info.nPos;
    SetScrollInfo(SB_VERT, &info, TRUE);
    // Windows holds the position at nMax - nPage + 1 or less, so the top cell is read back from
    // the bar: with nMax 9 and a page of 4, row 8 becomes row 6.
    m_topEntry = RowFirstIndex(GetScrollPos(SB_VERT));

    SCROLLINFO after;
    after.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &after);
    return after.nMin != before.nMin || after.nMax != before.nMax || after.nPage != before.nPage ||
           after.nPos != before.nPos || after.nTrackPos != before.nTrackPos || m_topEntry != topBefore;
}

bool CaaDirCtrl::ScrollToEntry(int index) {
    if (!m_hWnd)
        return false;
    if (!m_entries || m_entries->empty()) {
        SetScrollPos(SB_VERT, 0, TRUE);
        m_topEntry = 0;
        return true;
    }
    const int posBefore = GetScrollPos(SB_VERT);
    const int topBefore = m_topEntry;
    index = std::clamp(index, 0, static_cast<int>(m_entries->size()) - 1);
    SetScrollPos(SB_VERT, RowsAbove((*m_entries)[static_cast<std::size_t>(index)]->m_cell.top), TRUE);
    m_topEntry = RowFirstIndex(GetScrollPos(SB_VERT));
    return GetScrollPos(SB_VERT) != posBefore || m_topEntry != topBefore;
}

void CaaDirCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar || !m_entries) {
        // A separate scroll-bar control handles its own requests.
        CWnd::OnVScroll(code, pos, bar);
        return;
    }
    CRect client;
    GetClientRect(&client);
    const int current = GetScrollPos(SB_VERT);
    int row = current;
    switch (code) {
    case SB_LINEUP:
        row = current - 1;
        break;
    case SB_LINEDOWN:
        row = current + 1;
        break;
    case SB_PAGEUP:
        row = current - RowsAbove(client.Height());
        break;
    case SB_PAGEDOWN:
        row = current + RowsAbove(client.Height());
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        row = static_cast<int>(pos);
        break;
    case SB_TOP:
        row = 0;
        break;
    case SB_BOTTOM: {
        int minimum = 0, maximum = 0;
        GetScrollRange(SB_VERT, &minimum, &maximum);
        row = maximum;
        break;
    }
    default:
        return;
    }
    // Taken before the position changes, because the difference of the two offsets is how far the
    // picture moves. Going from row 0 to a row at offset 58 shifts the contents by -58, which is
    // upwards.
    const int oldOffset = RowOffset(current);
    SetScrollPos(SB_VERT, std::max(row, 0), TRUE);
    const int now = GetScrollPos(SB_VERT);
    m_topEntry = RowFirstIndex(now);
    ScrollWindow(0, oldOffset - RowOffset(now));
}

void CaaDirCtrl::PrepareDC(CDC& dc) {
    dc.SetWindowOrg(0, RowOffset(GetScrollPos(SB_VERT)));
}

void CaaDirCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.IntersectClipRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    if (!m_entries)
        return;
    FontSelection font(dc, *this);
    const int offset = RowOffset(GetScrollPos(SB_VERT));
    dc.SetWindowOrg(0, offset);
    // Cell places are in list coordinates, so the clip moves down by the same offset as the
    // origin.
    CRect clip = client;
    clip.OffsetRect(0, offset);
    m_entries->DrawAll(&dc, clip);
    m_entries->DrawSelection(&dc, true);
}

// Draws straight to the window without waiting for a paint message, using the clip, font and
// origin that OnPaint would use.
void CaaDirCtrl::RedrawSelection(bool focusOnly, bool after) {
    if (!m_entries || !m_hWnd)
        return;
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.IntersectClipRect(&client);
    FontSelection font(dc, *this);
    PrepareDC(dc);
    if (focusOnly)
        m_entries->DrawFocus(&dc);
    else
        m_entries->DrawSelection(&dc, after);
}

void CaaDirCtrl::SelectAt(CPoint point) {
    if (!m_entries)
        return;
    point.y += RowOffset(GetScrollPos(SB_VERT));
    const int hit = m_entries->HitTest(point);
    if (hit < 0 || hit == m_entries->GetSelection())
        return;
    // The old mark is redrawn while the list still knows which cell carries it; after that the
    // selection may move.
    RedrawSelection(false, false);
    m_entries->SetSelection(hit);
    RedrawSelection(false, true);
    ResumeBlinking();
}

// The pointer is kept, not the cells, so the list must outlive its use here. The scroll bar stays
// as it was until the caller calls Relayout.
void CaaDirCtrl::SetEntries(CaaDirObjV* entries) {
    m_entries = entries;
    ResumeBlinking();
}

void CaaDirCtrl::Notify(WORD code) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

// The parent is told after the selection has moved, so its handler sees the new cell. It is told
// even when the click hit no cell.
void CaaDirCtrl::OnLButtonDown(UINT, CPoint point) {
    SelectAt(point);
    Notify(kNotifyClicked);
}

void CaaDirCtrl::OnLButtonDblClk(UINT, CPoint point) {
    SelectAt(point);
    Notify(kNotifyDoubleClicked);
}

// Swallowed: the grid shows no pressed state and sends nothing of its own on release.
void CaaDirCtrl::OnLButtonUp(UINT, CPoint) {}
void CaaDirCtrl::OnMouseMove(UINT, CPoint) {}

void CaaDirCtrl::StartFocusTimer() {
    StopFocusTimer();
    // The timer ticks twice per blink time: 530 ms gives a period of 265 ms.
    const UINT blink = GetCaretBlinkTime();
    // Outside this range the user has switched blinking off: the ring stays as it is.
    m_blinkPeriod = blink >= 2 && blink <= 5000 ? blink / 2 : 0;
    ResumeBlinking();
}

void CaaDirCtrl::ResumeBlinking() {
    // An empty list, or one with no cell chosen, has no ring: a timer would wake the program
    // for nothing to show.
    if (m_blinkPeriod && !m_focusTimer && m_hWnd && m_entries && m_entries->GetSelection() >= 0)
        m_focusTimer = SetTimer(kFocusTimer, m_blinkPeriod);
}

void CaaDirCtrl::StopFocusTimer() {
    if (m_focusTimer && m_hWnd)
        KillTimer(m_focusTimer);
    m_focusTimer = 0;
}

void CaaDirCtrl::OnTimer(UINT_PTR id) {
    if (id != kFocusTimer) {
        CWnd::OnTimer(id);
        return;
    }
    if (!m_entries || m_entries->GetSelection() < 0) {
        StopFocusTimer();
        return;
    }
    // Counts the ticks since the ring last changed. With a period of 265 ms it shows for 265 ms
    // and hides for 1060 ms.
    ++m_focusTicks;
    // On for one period, off for four.
    if (m_entries->m_focusShown) {
        m_entries->m_focusShown = false;
        RedrawSelection(true, true);
        m_focusTicks = 0;
    } else if (m_focusTicks >= 4) {
        m_entries->m_focusShown = true;
        RedrawSelection(true, true);
        m_focusTicks = 0;
    }
}

// The timer is killed while the window handle still exists, and the zero period keeps
// ResumeBlinking from starting another.
void CaaDirCtrl::OnDestroy() {
    StopFocusTimer();
    m_blinkPeriod = 0;
    CWnd::OnDestroy();
}
