/*
 * Draws a channel as rows of value text with a horizontal bar, either scrolled from the chart's
 * current row or split into pages. Measure finds the widest text and the largest value, Arrange
 * turns them into columns and page counts, and DrawRows paints from the result. Draw and DrawItems
 * begin the context before they ask for a layout, while DrawPage measures first. A value above the
 * measured largest clears m_laidOut during painting; Draw and DrawItems then blank their area and
 * return false, and the next pass measures again.
 */
#include "views/chart/CdwChartH.h"

#include "core/CxxRuntime.h"
#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfileFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

CxxFontSpec ChartFontH() {
    if (CjeGlobal* global = CjeGlobal::Get())
        return global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kChartHeading);
    return CxxFontSpec{};
}

constexpr int kAllKeys = 2147483647;

} // namespace

CdwChartH::CdwChartH() = default;
CdwChartH::~CdwChartH() = default;

// The row drawn at m_top, on which the conversions between rows and pixels rest. An empty order
// gives 0.
int CdwChartH::FirstShown() const {
    if (m_whole)
        return m_pageFirst;
    return m_chart ? std::clamp<int>(m_chart->GetRow(), 0, std::max(GetItemCount() - 1, 0)) : 0;
}

bool CdwChartH::Layout(CDC* dc, const RECT& rect) {
    if (!m_chart || !m_cursor || !dc)
        return false;
    // Text widths and the largest value do not depend on the right or bottom edge, so a resize or
    // a scroll only needs Arrange and reads no values again.
    if (m_laidOut && (dc->IsPrinting() != FALSE) == m_whole && rect.left == m_left &&
        rect.top == m_rect.top) {
        m_rect = rect;
        Arrange(rect);
        return true;
    }
    return Measure(dc, rect, false);
}

bool CdwChartH::Measure(CDC* dc, const RECT& rect, bool whole) {
    if (!m_chart || !m_cursor || !dc)
        return false;
    m_dc.Prepare(dc, ChartFontH());
    // The font has to be selected before anything is measured, because digit sizes and text
    // extents come from the device's current font.
    CFont* previous = m_dc.font.m_hObject ? dc->SelectObject(&m_dc.font) : nullptr;
    // Inside a drawing pass the context stays bound to its device afterwards.
    CDC* bound = m_dc.GetDC();
    m_dc.Bind(dc);
    m_rect = rect;
    m_whole = whole;
    m_left = rect.left;
    m_top = rect.top;
    m_digitHeight = m_dc.GetDigitHeight();
    m_digitWidth = m_dc.GetDigitWidth();
    m_gap = std::max(2, m_digitWidth / 4);
    m_barGap = std::max(m_gap, m_digitWidth / 2);
    m_textOffset = std::max(0, m_digitHeight / 8);
    // MeasureRows only ever raises these two, so a full measurement starts them from zero.
    m_largest = 0;
    m_labelWidth = 0;
    MeasureRows(0, GetItemCount());
    Arrange(rect);
    if (previous)
        dc->SelectObject(previous);
    m_dc.Bind(bound);
    m_laidOut = true;
    return true;
}

// Widens the label column and raises the largest value for positions first up to, but not
// including, end; true when either grew. The caller must have bound the context and selected the
// font.
bool CdwChartH::MeasureRows(int first, int end) {
    CjeChannel* channel = GetChannel();
    if (!channel || !m_dc.GetDC())
        return false;
    bool grew = false;
    CxxTString text;
    for (int p = std::max(first, 0); p < std::min(end, GetItemCount()); ++p) {
        CallTimerHook();
        const int k = ItemAt(p);
        channel->GetValueTextOrEmpty(k, text);
        const int width = text.empty() ? 0 : static_cast<int>(m_dc.GetTextExtent(text).cx);
        if (width > m_labelWidth) {
            m_labelWidth = width;
            grew = true;
        }
        const double v = channel->GetValue(k);
        // Negative values never count here, although their bars are drawn by magnitude; BarLength
        // cuts those that come out too long.
        if (IsChartValue(v) && v > m_largest) {
            m_largest = v;
            grew = true;
        }
    }
    return grew;
}

void CdwChartH::Arrange(const RECT& rect) {
    m_right = rect.right;
    m_bottomLimit = rect.bottom;
    // At least 1, since row lookups and the page count divide by it.
    m_rowHeight = std::max(1, m_digitHeight + 2 * m_textOffset);
    const int items = GetItemCount();
    const int x0 = m_whole ? rect.left + m_gap : rect.left;
    const long long rows = m_whole ? items : items - FirstShown();
    // Computed as double and clamped, because a long order times the row height can exceed an int.
    m_rowsBottom = ChartPixel(static_cast<double>(m_top) + static_cast<double>(m_rowHeight) * rows);
    // On screen, with left 0, right 200, gap 2, label width 40 and bar gap 4, the labels end at
    // 42, bars start at 46 and the longest bar is 198 - 46 = 152.
    m_labelRight = x0 + m_gap + m_labelWidth;
    m_barLeft = m_labelRight + m_barGap;
    m_barLimit = rect.right - m_gap;
    m_longestBar = std::max(0, m_barLimit - m_barLeft);
    m_rowsRect = RECT{rect.left, rect.top, rect.right, m_rowsBottom};
    if (!m_whole)
        return;
    CjeChannel* channel = GetChannel();
    m_rowCount = 0;
    if (channel) {
        CxxTString text;
        // Searching from the end leaves out trailing rows with neither value nor text, so they
        // make no blank pages. Empty rows between filled ones still count.
        for (int p = items - 1; p >= 0; --p) {
            const int k = ItemAt(p);
            if (IsChartValue(channel->GetValue(k)) || !channel->GetValueTextOrEmpty(k, text).empty()) {
                m_rowCount = p + 1;
                break;
            }
        }
    }
    m_available = rect.bottom - m_top;
    m_rowsPerPage = m_available / m_rowHeight;
    // Rounds up: 45 rows at 20 per page give 44 / 20 + 1 = 3. No rows at one per page give 0,
    // which the next test raises to 1.
    m_pageCount = m_rowsPerPage > 0 ? (m_rowCount - 1) / m_rowsPerPage + 1 : 1;
    if (m_pageCount <= 0)
        m_pageCount = 1;
    m_extent = RECT{rect.left, rect.top, rect.right,
                    ChartPixel(static_cast<double>(m_top) + static_cast<double>(m_rowCount) * m_rowHeight)};
}

bool CdwChartH::MeasureWhole(CDC* dc, const RECT& rect) {
    m_pageFirst = 0;
    return Measure(dc, rect, true);
}

// With a largest value of 50 and a longest bar of 152, both 25 and -25 give 76. 60 gives 152 and
// asks for a new measurement; -60 gives 152 without asking, as measuring again would not raise
// m_largest for it.
int CdwChartH::BarLength(double v, bool& remeasure) const {
    remeasure = false;
    const double magnitude = std::abs(v);
    if (m_largest != 0) {
        if (v > m_largest)
            remeasure = true;
        if (magnitude > m_largest)
            return m_longestBar;
        return ChartPixel(magnitude * m_longestBar / m_largest);
    }
    if (v != 0) {
        remeasure = v > 0;
        return m_longestBar;
    }
    return 0;
}

// Ends the context itself on failure. After true, the caller has to call End on every path.
bool CdwChartH::BeginDrawing(CDC* dc) {
    m_dc.Prepare(dc, ChartFontH());
    if (!m_dc.Begin(dc)) {
        m_dc.End();
        return false;
    }
    return true;
}

void CdwChartH::DrawRows(int firstShown, int from, int to, int firstKey, int lastKey) {
    CjeChannel* channel = GetChannel();
    if (!channel || GetItemCount() <= 0)
        return;
    CDC* dc = m_dc.GetDC();
    const UINT align = dc->SetTextAlign(TA_RIGHT | TA_TOP);
    dc->SetTextColor(m_dc.textColour);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF background = dc->GetBkColor();
    const CursorSpan span = ReadCursorSpan();
    const COLORREF own = static_cast<COLORREF>(channel->m_colour);
    CxxTString text;
    for (int p = std::max(from, 0); p < std::min(to, GetItemCount()); ++p) {
        CallTimerHook();
        const int k = ItemAt(p);
        // The keys are item indices, not positions, so in a sorted order the matching rows can lie
        // anywhere in the range.
        if (k < firstKey || k > lastKey)
            continue;
        const double v = channel->GetValue(k);
        if (!IsChartValue(v))
            continue;
        channel->GetValueTextOrEmpty(k, text);
        const int top =
            ChartPixel(static_cast<double>(m_top) + static_cast<double>(p - firstShown) * m_rowHeight);
        COLORREF colour = ItemColour(m_dc, span, k, own);
        // A selection colour wins over the negative colour.
        if (colour == own && v < 0)
            colour = m_dc.negativeColour;
        bool remeasure = false;
        const int length = BarLength(v, remeasure);
        // The pass still runs to its end with this bar cut to full length; the callers look at the
        // flag afterwards.
        if (remeasure)
            m_laidOut = false;
        // The bar takes the middle half of the row: at height 20 it runs from top + 5 to top + 15.
        if (length > 0)
            FillBar(dc,
                    RECT{m_barLeft, top + m_rowHeight / 4, m_barLeft + length,
                         top + m_rowHeight / 4 + m_rowHeight / 2},
                    colour);
        // A solid fill changes the device's background colour, so it is put back after each bar.
        dc->SetBkColor(background);
        if (!text.empty())
            m_dc.DrawTString(m_labelRight, top + m_textOffset, text);
    }
    dc->SetBkMode(mode);
    dc->SetTextAlign(align);
}

bool CdwChartH::Draw(CDC* dc, const RECT& client, const RECT& update) {
    if (!dc)
        return false;
    if (!BeginDrawing(dc))
        return false;
    if (!Layout(dc, client)) {
        m_dc.End();
        dc->FillSolidRect(&client, kBackground);
        return false;
    }
    const int f = FirstShown();
    const int items = GetItemCount();
    // Turns a y coordinate into a row. With height 20, top 10 and first row 5, base is 90; y = 50
    // gives 140 / 20 = 7, and row 7 does start at 10 + 2 * 20 = 50.
    const long long base = static_cast<long long>(m_rowHeight) * f - m_top;
    const int first = static_cast<int>(std::clamp<long long>((base + update.top) / m_rowHeight, f, items));
    const int last =
        static_cast<int>(std::clamp<long long>((base + update.bottom) / m_rowHeight + 1, f, items));
    DrawRows(f, first, last, 0, kAllKeys);
    m_dc.End();
    if (!m_laidOut) {
        dc->FillSolidRect(&client, kBackground);
        return false;
    }
    return true;
}

bool CdwChartH::DrawItems(CDC* dc, int firstKey, int lastKey) {
    if (!dc || !BeginDrawing(dc))
        return false;
    // No client rectangle is passed in, so the last one laid out is used again.
    if (!Layout(dc, m_rect)) {
        m_dc.End();
        return false;
    }
    const int f = FirstShown();
    DrawRows(f, f, GetItemCount(), firstKey, lastKey);
    m_dc.End();
    if (!m_laidOut) {
        dc->FillSolidRect(&m_rect, kBackground);
        return false;
    }
    return true;
}

// A negative page stands for all rows. With 45 rows at 20 per page, page 2 is 40 to 60, clamped to
// 40 to 45; a page past the end comes out empty.
void CdwChartH::PageRows(int page, int& first, int& end) const {
    if (page < 0) {
        first = 0;
        end = m_rowCount;
    } else {
        first = FirstRowOfPage(page);
        end = FirstRowOfPage(page + 1);
    }
    first = std::clamp(first, 0, m_rowCount);
    end = std::clamp(end, 0, m_rowCount);
}

bool CdwChartH::DrawPage(CDC* dc, const RECT& rect, int page) {
    // Measuring comes first because the page's limits need m_rowsPerPage and m_rowCount.
    if (!MeasureWhole(dc, rect) || !BeginDrawing(dc))
        return false;
    int first = 0, end = 0;
    PageRows(page, first, end);
    // FirstShown returns this in whole mode, so row and pixel conversions afterwards refer to the
    // page just drawn.
    m_pageFirst = first;
    DrawRows(first, first, end, 0, kAllKeys);
    m_dc.End();
    // DrawRows may have cleared the flag; unlike in Draw, that does not fail the page.
    m_laidOut = true;
    return true;
}

// Measures only the given rows against the existing maxima. True means the label column or the bar
// scale moved, so rows drawn earlier no longer match the layout.
bool CdwChartH::CheckNewItems(CDC* dc, int first, int end) {
    if (!dc || !m_laidOut)
        return false;
    m_dc.Prepare(dc, ChartFontH());
    CFont* previous = m_dc.font.m_hObject ? dc->SelectObject(&m_dc.font) : nullptr;
    CDC* bound = m_dc.GetDC();
    m_dc.Bind(dc);
    const bool grew = MeasureRows(first, end);
    if (previous)
        dc->SelectObject(previous);
    m_dc.Bind(bound);
    if (grew)
        Arrange(m_rect);
    return grew;
}

int CdwChartH::FirstRowOfPage(int page) const {
    if (page < 0 || m_rowsPerPage <= 0)
        return 0;
    return static_cast<int>(std::min<long long>(static_cast<long long>(page) * m_rowsPerPage, kAllKeys));
}

int CdwChartH::PageOfRow(int row) const {
    if (row < 0 || m_rowsPerPage <= 0)
        return 0;
    return row / m_rowsPerPage;
}

int CdwChartH::RowAtPixel(int y) const {
    const long long at = static_cast<long long>(FirstShown()) * m_rowHeight + y - m_top;
    // Rounded down also above the first row, so that a point over the top is no row.
    const long long row = at >= 0 ? at / m_rowHeight : (at - m_rowHeight + 1) / m_rowHeight;
    return static_cast<int>(std::clamp<long long>(row, -1, kAllKeys));
}

int CdwChartH::PixelOfRow(int row) const {
    return ChartPixel(static_cast<double>(row - FirstShown()) * m_rowHeight + m_top);
}

int CdwChartH::ClampRow(int row) const {
    return std::clamp(row, 0, std::max(GetItemCount() - 1, 0));
}

// With c = 10 rows fitting and target r = 25, d = 16 is the first row that puts the target at the
// bottom. From first = 12, mode 0 gives 25, mode 1 gives 20, mode 2 gives 16 and mode 3 gives 17,
// which leaves one row below the target; from 30, mode 3 gives 24. The result is filled in even
// when shown is true, and shown judges the old first row.
CdwChartScroll CdwChartH::ScrollTarget(int first, int row, int mode) const {
    const int c = m_rowHeight > 0 ? std::max(0, (m_bottomLimit - m_top) / m_rowHeight) : 0;
    const int r = ClampRow(row);
    const int d = std::min(r, r - c + 1);
    CdwChartScroll out;
    out.shown = mode == 3 ? (first > d && first < r) : (first >= d && first <= r);
    switch (mode) {
    case 0:
        out.first = r;
        break;
    case 1:
        out.first = r - c / 2;
        break;
    case 2:
        out.first = d;
        break;
    default:
        out.first = first < r ? d + 1 : r - 1;
        break;
    }
    out.first = ClampRow(out.first);
    return out;
}

RECT CdwChartH::GetItemRect(int item) {
    return GetPositionRect(PositionOf(item));
}

RECT CdwChartH::GetPositionRect(int position) {
    // PositionOf gives -1 for an item without a row, which ends here as an empty rectangle.
    if (position < 0 || !m_laidOut)
        return RECT{};
    const int top = PixelOfRow(position);
    return RECT{m_rect.left, top, m_rect.right, ChartPixel(static_cast<double>(top) + m_rowHeight)};
}

void CdwChartH::HitTest(POINT point, CdwChartHit& hit) {
    hit = CdwChartHit{};
    hit.chart = this;
    // RowAtPixel divides by the row height, which comes from a layout.
    if (!m_laidOut)
        return;
    const int row = RowAtPixel(point.y);
    if (row >= 0 && row < GetItemCount()) {
        hit.itemPosition = row;
        hit.itemIndex = ItemAt(row);
    }
}

bool CdwChartH::PositionFromRow(CjeCursorPosition& at, const CdwChartHit& hit) const {
    if (!m_cursor)
        return false;
    const int item = hit.itemIndex;
    CjeChannel* axis = m_cursor->GetAxisChannel();
    CjeOrder* order = axis ? m_cursor->GetAxisChannelOrder() : nullptr;
    if (item < 0 || !order || order->VisiblePositionOf(item) < 0)
        return false;
    // Written only after the checks, so a false return leaves the caller's position untouched.
    // Fields not set below keep the cursor's values.
    at = m_cursor->position;
    CjeChannel* reference = m_cursor->GetReferenceChannel();
    at.item = item;
    at.x = axis->GetValue(item);
    at.xChannel = axis;
    at.readChannel = reference;
    CjeChannel* channel = GetChannel();
    const int mode = m_cursor->toolMode;
    if (m_cursor->shown && (mode == 3 || mode == 7)) {
        if (reference) {
            const CjeMinMaxReal& range = reference->GetScale().GetAscendingShown();
            // The first corner takes the top of the reference's shown range, and once the
            // rectangle is started the other takes the bottom.
            at.y = at.rectStarted ? range.min : range.max;
        }
    } else if (channel && reference && channel != axis && channel != reference &&
               !IsItemOrTimeKind(channel->GetKind())) {
        const double value = channel->GetValue(item);
        // Carries the value from the drawn channel's shown range over to the reference's, on which
        // y is read. A value that cannot be drawn is passed on unmapped.
        at.y = IsChartValue(value)
                   ? reference->GetScale().GetShownRange().MapFrom(value, channel->GetScale().GetShownRange())
                   : value;
    }
    return true;
}

// Paints nothing itself: beginning and ending the context only tests the device, and the flag is
// set if that worked.
bool CdwChartH::ShowMarker(CDC* dc) {
    if (!m_laidOut || !dc || !BeginDrawing(dc))
        return false;
    m_dc.End();
    m_marker = true;
    return true;
}

bool CdwChartH::HideMarker(CDC* dc) {
    // Nothing to hide counts as success, even without a layout or device.
    if (!m_marker)
        return true;
    if (!m_laidOut || !dc || !BeginDrawing(dc))
        return false;
    m_dc.End();
    m_marker = false;
    return true;
}
