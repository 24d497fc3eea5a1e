/*
 * Holds what the chart drawings share: conversion between values and pixels, lookup between row
 * positions and item indices, and a bar's colour and fill. Bind stores the sources and drops the
 * layout when one of them changes; the lookups read these pointers at each call and give an empty
 * answer without them. A drawing pass reads the cursor span once and hands it to ItemColour for
 * each bar. The base Layout and Draw methods only return false, so a derived chart has to override
 * them.
 */
#include "views/chart/CdwChart.h"

#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/channels/CjeOrder.h"

#include <algorithm>
#include <cmath>

int ChartPixel(double x) {
    // NaN has to be caught first: std::clamp would pass it through, and casting it to int is
    // undefined. Infinities need no such test, as they clamp to the limit.
    if (std::isnan(x))
        return 0;
    return static_cast<int>(
        std::clamp(x, static_cast<double>(-kChartPixelLimit), static_cast<double>(kChartPixelLimit)));
}

int ChartValueToPixel(double value, double minimum, double maximum, int start, int length) {
    const double span = maximum - minimum;
    if (span == 0 || !std::isfinite(span) || std::isnan(value))
        return ChartPixel(start);
    // Value 5 in 0..10 with start 100 and length 200 gives 5 * 200 / 10 + 100 = 200.
    return ChartPixel((value - minimum) * length / span + start);
}

double ChartPixelToValue(int pixel, double minimum, double maximum, int start, int length) {
    if (length == 0)
        return minimum;
    return minimum + static_cast<double>(pixel - start) * (maximum - minimum) / length;
}

CdwChart::~CdwChart() = default;

bool CdwChart::Layout(CDC*, const RECT&) {
    return false;
}

void CdwChart::HitTest(POINT, CdwChartHit& hit) {
    hit = CdwChartHit{};
    hit.chart = this;
}

bool CdwChart::Draw(CDC*, const RECT&, const RECT&) {
    return false;
}

bool CdwChart::DrawItems(CDC*, int, int) {
    return false;
}

RECT CdwChart::GetItemRect(int) {
    return RECT{};
}

RECT CdwChart::GetPositionRect(int) {
    return RECT{};
}

void CdwChart::Bind(CjeChart* chart, CjeCursor* cursor, CjeItemData* order) {
    const bool changed = chart != m_chart || cursor != m_cursor || order != m_order;
    m_chart = chart;
    m_cursor = cursor;
    m_order = order;
    // Only the pointers are compared, so new content behind the same pointer keeps the layout.
    // BindAxes comes after the stores so that an override finds the new sources.
    if (changed) {
        m_laidOut = false;
        BindAxes();
    }
}

CjeChartParam* CdwChart::GetParams() const {
    return m_chart ? &m_chart->GetParams() : nullptr;
}

CjeChannel* CdwChart::GetChannel() const {
    return m_chart ? m_chart->GetParams().GetChannelA() : nullptr;
}

int CdwChart::GetItemCount() const {
    return m_order ? m_order->rowOrder.Count() : 0;
}

int CdwChart::ItemAt(int position) const {
    if (!m_order || position < 0 || position >= m_order->rowOrder.Count())
        return -1;
    return m_order->rowOrder.entries[static_cast<std::size_t>(position)];
}

int CdwChart::PositionOf(int item) const {
    if (!m_order || item < 0)
        return -1;
    const auto& entries = m_order->rowOrder.entries;
    const int count = static_cast<int>(entries.size());
    // Unsorted, unfiltered rows (the usual case) stand at their own index.
    if (item < count && entries[static_cast<std::size_t>(item)] == item)
        return item;
    // Sorted or filtered rows need the search. With entries {4, 0, 2}, item 2 is found at once
    // above, item 4 here at position 0, and item 1, which has no row, gives -1.
    for (int p = 0; p < count; ++p)
        if (entries[static_cast<std::size_t>(p)] == item)
            return p;
    return -1;
}

bool CdwChart::IsTableSelected(int item) const {
    return m_order && item >= 0 && item < m_order->items.Count() &&
           m_order->items.items[static_cast<std::size_t>(item)].Has(CjeTableItem::kMarked);
}

bool CdwChart::CursorSpan::Contains(int item) const {
    if (!order || item < 0)
        return false;
    const int at = order->VisiblePositionOf(item);
    return at >= 0 && at >= low && at <= high;
}

CdwChart::CursorSpan CdwChart::ReadCursorSpan() const {
    CursorSpan span;
    // Placing a chart caption shows no selection: the bars stay as they are under it.
    if (!m_cursor || !m_cursor->shown || m_cursor->toolMode == 0 || m_cursor->IsChartCaptionMode())
        return span;
    CjeOrder* order = m_cursor->GetAxisChannelOrder();
    if (!order)
        return span;
    int first = -1, second = -1;
    m_cursor->position.GetModeItems(m_cursor->toolMode, order, first, second);
    const int p1 = order->VisiblePositionOf(first);
    const int p2 = order->VisiblePositionOf(second);
    if (p1 < 0 && p2 < 0)
        return span;
    span.order = order;
    // A hidden end is replaced by the visible one: -1 and 7 give 7..7, while 9 and 4 give 4..9.
    span.low = std::min(p1 < 0 ? p2 : p1, p2 < 0 ? p1 : p2);
    span.high = std::max(p1, p2);
    return span;
}

void CdwChart::FillBar(CDC* dc, const RECT& r, COLORREF colour) {
    if (dc->GetDeviceCaps(TECHNOLOGY) == DT_METAFILE) {
        // A rectangle without outline: one pixel short on the right and at the bottom, so
        // it is drawn one larger.
        CBrush brush(colour & 0x00FFFFFF);
        CBrush* previousBrush = dc->SelectObject(&brush);
        CGdiObject* previousPen = dc->SelectStockObject(NULL_PEN);
        dc->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
        // Both old objects go back before the local brush is destroyed, since GDI must not delete
        // a selected object.
        if (previousPen)
            dc->SelectObject(previousPen);
        dc->SelectObject(previousBrush);
        return;
    }
    dc->FillSolidRect(&r, colour);
}

COLORREF CdwChart::ItemColour(const CdwChartDC& dc, const CursorSpan& span, int item, COLORREF own) const {
    if (span.Contains(item))
        return dc.cursorSelectedColour;
    if (IsTableSelected(item))
        return dc.tableSelectedColour;
    return own;
}
