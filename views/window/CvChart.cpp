/*
 * Shows a document's chart in a window, as a vertical or a horizontal drawing, each with its own
 * mouse tools; the chart's parameters decide at every use which pair is in charge. Update hints
 * arrive in OnUpdate, which either throws the layout away or notes the changed items, and running
 * ticks later bring those to the scales and the screen when the chart's throttle is due. Geometry
 * can be read only after EnsureLayout has succeeded, so painting aside, the handlers that need it
 * call that first and give up when it fails. Printing and the metafile picture use drawings of
 * their own and leave the window's layout alone.
 */
#include "views/window/CvChart.h"

#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfileFonts.h"
#include "framework/CaaApp.h"
#include "framework/graph/CaaToolMode.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "views/window/CtChart.h"
#include "views/window/CvChartPreview.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvGraph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Counts a rectangle turned inside out as empty too, so ChartArea's result for a missing window,
// {1, 1, -1, -1}, is caught as well.
bool IsEmptyChartRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// An empty operand is left out instead of being merged: the starting value {0, 0, 0, 0} joined
// with {10, 20, 30, 40} must give the second rectangle, not one stretched to the origin.
RECT UnionChartRect(const RECT& a, const RECT& b) {
    if (IsEmptyChartRect(a))
        return b;
    if (IsEmptyChartRect(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Converts pixels to hundredths of a millimetre, 2540 to the inch: 48 pixels at 96 per inch give
// 1270. The product is taken in 64 bits so that large extents do not overflow, and a resolution of
// zero or less gives 0 instead of a division by zero.
int ChartHimetric(int pixels, int perInch) {
    return perInch > 0 ? static_cast<int>(static_cast<long long>(pixels) * 2540 / perInch) : 0;
}

// The hints after which everything is laid out and drawn again.
bool ResetsChart(CjeHint hint) {
    // OnUpdate asks this only for hints it has not already handled and returned from, so a hint
    // with a case of its own there is unaffected by what is listed here.
    switch (hint) {
    case CjeHint::NewDocument:
    case CjeHint::PathChanged:
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::ModellerChanged:
    case CjeHint::RowAdded:
    case CjeHint::DeleteSelectionEnd:
    case CjeHint::ZoomView:
    case CjeHint::TextChannelChanged:
    case CjeHint::CompactEnd:
    case CjeHint::AxisChannelsSet:
        return true;
    default:
        break;
    }
    // The ranges follow the order in which CjeHint declares its values. A hint inserted or moved
    // within one of them changes what resets the chart, without any edit here.
    return IsHintBetween(hint, CjeHint::ClearedForInterface, CjeHint::ObjectShown) ||
           IsHintBetween(hint, CjeHint::ModeChanged, CjeHint::LoggerStarted) ||
           IsHintBetween(hint, CjeHint::CursorReset, CjeHint::ConstantDeleted) ||
           IsHintBetween(hint, CjeHint::RuleChanged, CjeHint::GroupCreated) ||
           IsHintBetween(hint, CjeHint::SimpleJoins, CjeHint::OptionsChanged) ||
           IsHintBetween(hint, CjeHint::CaptionEdited, CjeHint::CursorTracking) ||
           IsHintBetween(hint, CjeHint::ZoomReset, CjeHint::Reserved126) || IsRedrawHint(hint);
}

} // namespace

// Both tool sets are made up front, so a change of orientation only changes which of them Tools()
// answers with.
CvChart::CvChart()
    : m_verticalTools(std::make_unique<CtChartV>(this)), m_horizontalTools(std::make_unique<CtChartH>(this)) {
}

// Defined here, where CtChart.h is included, because deleting the tools through their smart
// pointers needs the complete classes.
CvChart::~CvChart() = default;

CRuntimeClass* CvChart::RuntimeClass() {
    return AfxRuntimeClassOf<CvChart>("CvChart");
}

// The map is built on the first call and shared by every view of the class; it is chained to the
// map with the cursor-step commands.
const CCommandMap& CvChart::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CursorStepCommandMap());
        m.On(kCaptionCommand, &CvChart::OnCaptionCommand);
        m.OnUpdate(kCaptionCommand, &CvChart::OnUpdateCaption);
        // Only the state of the grid command is registered here; this map gives no handler for
        // carrying it out.
        m.OnUpdate(kGridCommand, &CvChart::OnUpdateGrid);
        return m;
    }();
    return map;
}

// --- sources ---------------------------------------------------------------------------------

CjeChart* CvChart::GetChartPart() {
    // Null without a document, and also when the document's chart is not a CjeChart, so callers
    // have to test the result.
    CjeDoc* doc = GetEngineDoc();
    return doc ? dynamic_cast<CjeChart*>(&doc->GetChart()) : nullptr;
}

CjeCursor* CvChart::GetCursor() {
    CjeDoc* doc = GetEngineDoc();
    return doc ? dynamic_cast<CjeCursor*>(&doc->GetCursor()) : nullptr;
}

// The order is reached through the document's item channel; a missing link anywhere on the way
// gives null, which is passed on to the drawings as it is.
CjeItemData* CvChart::GetItemOrder() {
    CjeDoc* doc = GetEngineDoc();
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    auto* owner = sys ? dynamic_cast<CjeItemDataOwner*>(sys->GetItemChannel()) : nullptr;
    return owner ? &owner->GetItemData() : nullptr;
}

// Without a chart the answer is vertical, so Chart() and Tools() have something to return even
// before a document is there.
bool CvChart::IsVertical() {
    CjeChart* chart = GetChartPart();
    return !chart || chart->GetParams().vertical;
}

// The choice is made afresh on each call. A reference kept across a change of the chart's
// orientation would still name the other drawing.
CdwChart& CvChart::Chart() {
    if (IsVertical())
        return m_vertical;
    return m_horizontal;
}

CtChart& CvChart::Tools() {
    if (IsVertical())
        return *m_verticalTools;
    return *m_horizontalTools;
}

// Both drawings are bound, not just the current one, so either can be used as soon as the
// orientation changes. Any of the three pointers may be null.
void CvChart::Bind() {
    CjeChart* chart = GetChartPart();
    CjeCursor* cursor = GetCursor();
    CjeItemData* order = GetItemOrder();
    m_vertical.Bind(chart, cursor, order);
    m_horizontal.Bind(chart, cursor, order);
}

// Leaves a border of one pixel on each side: a client area of 200 by 100 gives {1, 1, 199, 99}.
// Without a window the result is an inverted rectangle, which counts as empty.
RECT CvChart::ChartArea() const {
    RECT r{};
    if (m_hWnd)
        GetClientRect(&r);
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// A layout is kept until something clears it, so repeated calls cost little. Otherwise the
// drawings are bound again and the current one is measured on a window DC. False means there is no
// window or the layout failed, and the caller must not use any geometry.
bool CvChart::EnsureLayout() {
    CdwChart& chart = Chart();
    if (chart.IsLaidOut())
        return true;
    if (!m_hWnd)
        return false;
    Bind();
    CClientDC dc(this);
    return chart.Layout(&dc, ChartArea());
}

void CvChart::ResetAll() {
    // The pending repaints are dropped because the whole window is about to be painted. The
    // unscaled range is left alone: those items have still to be taken into the scales by
    // AutoScale.
    m_dirtyLow = m_dirtyHigh = -1;
    m_dirty = RECT{};
    for (CdwChart* chart : {static_cast<CdwChart*>(&m_vertical), static_cast<CdwChart*>(&m_horizontal)}) {
        chart->ClearLayout();
        chart->ReleaseGdi();
    }
    m_scrollBarStale = true;
    if (m_hWnd)
        Invalidate(FALSE);
}

// --- painting --------------------------------------------------------------------------------

BOOL CvChart::PreCreateWindow(CREATESTRUCT& cs) {
    // The window is created with the scroll bar style for both orientations; whether the bar is
    // seen depends on the range UpdateScrollBar sets.
    cs.style |= WS_VSCROLL;
    return CView::PreCreateWindow(cs);
}

void CvChart::OnDraw(CDC* pDC) {
    Paint paint(*this, pDC);
    if (!paint.Ready())
        return;
    Bind();
    CdwChart& chart = Chart();
    CDC* dc = paint.Begin(chart.background);
    // A drawing that fails asks for another paint. The scroll bar waits for a successful one,
    // since its page is computed from the laid-out row height.
    const bool painted = chart.Draw(dc, ChartArea(), paint.Clip());
    if (!painted)
        Invalidate(FALSE);
    else if (m_scrollBarStale) {
        RECT before{}, after{};
        GetClientRect(&before);
        UpdateScrollBar();
        GetClientRect(&after);
        // A scroll bar that came or went changed the client area: all of it is laid out and
        // painted again.
        if (before.right != after.right || before.bottom != after.bottom)
            ResetAll();
    }
}

void CvChart::OnSize(UINT nType, int cx, int cy) {
    // The layout was measured for the old client area, so none of it can be kept after a change of
    // size.
    CView::OnSize(nType, cx, cy);
    ResetAll();
}

// --- scrolling -------------------------------------------------------------------------------

void CvChart::UpdateScrollBar() {
    if (!m_hWnd)
        return;
    // These values stay as they are for a vertical chart: a range of 0 to 0 with a page of 1
    // leaves nothing to scroll, and Windows hides the bar.
    int low = 0, high = 0, page = 1, position = 0;
    if (!IsVertical()) {
        const int items = m_horizontal.GetItemCount();
        const int f = m_horizontal.FirstShown();
        if (m_horizontal.IsLaidOut()) {
            RECT client{};
            GetClientRect(&client);
            const int height = std::max(1, m_horizontal.GetRowHeight());
            // The number of rows reaching from row 0 to the bottom of the client area, if the
            // first shown row stands at the top. With rows of 20 pixels starting at pixel 30,
            // first row 10 and a client bottom of 230, it is (200 + 230 - 30) / 20 = 20, so the
            // page is 10 rows. With only 15 items it is held to 15 and the page is 5.
            const long long reach =
                (static_cast<long long>(height) * f + client.bottom - m_horizontal.GetTopOfRows()) / height;
            const int last = static_cast<int>(std::clamp<long long>(reach, 0, std::max(items, 0)));
            page = std::max(1, last - f);
            // The mark is cleared only once a layout has supplied the page size; until then each
            // later paint tries again.
            m_scrollBarStale = false;
        }
        high = std::max(items - 1, 0);
        position = f;
    } else {
        m_scrollBarStale = false;
    }
    SCROLLINFO shown{};
    shown.cbSize = sizeof shown;
    GetScrollInfo(SB_VERT, &shown, SIF_RANGE | SIF_PAGE | SIF_POS);
    // Setting the values can show or hide the bar, which changes the client area and comes back
    // through OnSize as a full reset. Values that already stand are therefore not set again.
    if (shown.nMin == low && shown.nMax == high && static_cast<int>(shown.nPage) == page &&
        shown.nPos == position)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = low;
    info.nMax = high;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CvChart::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // A non-null scroll bar is a separate control; the window's own bar sends null. A vertical
    // chart has no rows to scroll.
    if (pScrollBar || IsVertical() || !EnsureLayout())
        return;
    RECT client{};
    GetClientRect(&client);
    const int f = m_horizontal.FirstShown();
    int target = f;
    switch (nSBCode) {
    case SB_LINEUP:
        target = f - 1;
        break;
    case SB_LINEDOWN:
        target = f + 1;
        break;
    case SB_PAGEUP:
        // Goes back by the pixel distance between the first row and the row at the bottom edge.
        // With the first row at pixel 30 and the bottom one at 230, it looks up pixel 2 * 30 - 230
        // = -170, which is 200 pixels above the first row.
        target = m_horizontal.RowAtPixel(2 * m_horizontal.PixelOfRow(f) -
                                         m_horizontal.PixelOfRow(m_horizontal.RowAtPixel(client.bottom)));
        break;
    case SB_PAGEDOWN:
        // The row at the bottom edge, which may be cut off there, becomes the first row and is
        // then seen from its top.
        target = m_horizontal.RowAtPixel(client.bottom);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = static_cast<int>(nPos);
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        target = m_horizontal.GetItemCount() - 1;
        break;
    default:
        return;
    }
    // The targets may lie outside the items, such as -1 for a line up from row 0 or for the bottom
    // of an empty chart; ScrollToRow brings them into range.
    ScrollToRow(target);
}

void CvChart::ScrollToRow(int row) {
    CjeChart* chart = GetChartPart();
    if (!chart || IsVertical() || !EnsureLayout())
        return;
    row = m_horizontal.ClampRow(row);
    const int f = m_horizontal.FirstShown();
    if (row == f)
        return;
    // Whatever is still waiting to be painted is painted at the old row first. Otherwise stale
    // pixels would be moved along with the rest and stay on screen in the wrong place.
    if (m_hWnd)
        UpdateWindow();
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    // The rectangle is taken from the old layout, so it has to be read before the layout is
    // cleared below. It is cut to the client area, but its bottom is the client's, so the space
    // under the last row moves too.
    RECT rows = m_horizontal.GetRowsRect();
    rows = RECT{std::max(rows.left, client.left), std::max(rows.top, client.top),
                std::min(rows.right, client.right), client.bottom};
    // Positive moves the picture down. Going from row 10 to row 13 with rows of 20 pixels gives
    // -60, so the rows move up.
    const long long dy = static_cast<long long>(m_horizontal.GetRowHeight()) * (f - row);
    // The new row is stored before any pixels move, because the strip uncovered by the scroll is
    // painted from it.
    chart->SetRow(row);
    // Rows below the old last row change how tall the rows rectangle reaches.
    m_horizontal.ClearLayout();
    // Scrolling pays only while some of the old rows remain in view; a jump of the full height or
    // more repaints the rectangle instead.
    if (m_hWnd && !IsEmptyChartRect(rows)) {
        if (std::llabs(dy) < rows.bottom - rows.top)
            ScrollWindow(0, static_cast<int>(dy), &rows, &rows);
        else
            InvalidateRect(&rows, FALSE);
    }
    // The uncovered strip is painted at once, so that a quick series of scroll steps does not run
    // ahead of the picture.
    if (m_hWnd)
        UpdateWindow();
    UpdateScrollBar();
}

// --- update hints ----------------------------------------------------------------------------

void CvChart::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    const CjeHint hint = note.hint;
    switch (hint) {
    case CjeHint::None:
        // The general update: the part pointers may have changed, so the drawings are bound anew
        // before anything else.
        Bind();
        // A stored row outside the items is brought back inside.
        if (CjeChart* chart = GetChartPart())
            chart->ClampIndex();
        // The reset comes before EnsureLayout, which would otherwise find the old layout and
        // return without measuring.
        ResetAll();
        EnsureLayout();
        return;
    case CjeHint::IdleTick:
        if (EnsureLayout())
            Tools().OnIdle();
        return;
    case CjeHint::RunningTick:
        NewItems();
        return;
    case CjeHint::LoggerStopped:
        // Changes the throttle was still holding back are brought out now, and painted without
        // waiting for the next paint message.
        FlushChanges();
        if (m_hWnd)
            UpdateWindow();
        return;
    case CjeHint::CursorMoved:
        CursorMoved(note.CursorMove());
        return;
    case CjeHint::CursorShown:
    case CjeHint::CursorHidden:
        CursorShownOrHidden(hint == CjeHint::CursorShown);
        return;
    case CjeHint::CursorCleared:
        // Both drawings drop their bitmaps, whichever is shown, before the reset lays the chart
        // out again.
        m_vertical.Context().DeleteBitmap();
        m_horizontal.Context().DeleteBitmap();
        ResetAll();
        return;
    case CjeHint::PrinterDC: {
        const CjePrinterDC* printer = note.Printer();
        SetupPages(printer ? printer->dc : nullptr);
        ResetAll();
        return;
    }
    case CjeHint::TableRows:
        if (CjeChart* chart = GetChartPart())
            chart->SetFirstChannel(chart->GetParams().GetChannelA());
        return;
    case CjeHint::ValueEdited:
    case CjeHint::VariableAdjusted:
        if (CjeChart* chart = GetChartPart())
            chart->SetFirstChannel(chart->GetParams().GetChannelA());
        ResetAll();
        return;
    // Nothing is painted here; the items are noted and wait for a running tick or the logger's
    // stop. Both kinds count for the scales, but only recorded items widen the range that is later
    // drawn directly.
    case CjeHint::ItemOverwrite:
    case CjeHint::ItemRecorded:
        // A block of items recorded in one tick comes as one note.
        if (note.HasItem())
            for (int item = note.FirstItem(); item <= note.Item(); ++item)
                AddDirty(item, hint == CjeHint::ItemRecorded);
        return;
    // Nothing is redrawn while the compacting runs; the hint for its end is among those that reset
    // the chart.
    case CjeHint::CompactBegin:
        return;
    // The note names the view it is meant for, and any other view ignores it.
    case CjeHint::ViewActivated: {
        const CjeViewActivation* a = note.Activation();
        if (a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        return;
    }
    default:
        break;
    }
    if (ResetsChart(hint))
        ResetAll();
}

// Notes a changed item for later. A low bound of -1 means that the range is empty; items 7, 5 and
// 9 in turn give 7..7, 5..7 and 5..9. The unscaled range is used up by AutoScale, the dirty one by
// the painting, so each is cleared on its own.
void CvChart::AddDirty(int item, bool widenRange) {
    CjeChart* chart = GetChartPart();
    if (!chart)
        return;
    m_unscaledLow = m_unscaledLow < 0 ? item : std::min(m_unscaledLow, item);
    m_unscaledHigh = std::max(m_unscaledHigh, item);
    if (widenRange) {
        m_dirtyLow = m_dirtyLow < 0 ? item : std::min(m_dirtyLow, item);
        m_dirtyHigh = std::max(m_dirtyHigh, item);
    }
    // The rectangle is gathered only while the throttle is active, and needs a layout to know
    // where the item lies.
    if (chart->GetThrottle().m_active && Chart().IsLaidOut())
        m_dirty = UnionChartRect(m_dirty, Chart().GetItemRect(item));
}

// Widens the axes to hold the newest items and tells whether a scale was extended. The items noted
// by AddDirty since the last call are looked at, not just the newest one, because several may have
// come in one tick.
bool CvChart::AutoScale() {
    CjeDoc* doc = GetEngineDoc();
    CjeChart* chart = GetChartPart();
    if (!doc || !chart)
        return false;
    const int n = doc->GetItemCount();
    if (n <= 0)
        return false;
    const int k = n - 1;
    CdwChart& drawing = Chart();
    drawing.Bind(chart, GetCursor(), GetItemOrder());
    const int p = drawing.PositionOf(k);
    // The two edges of the stretch the newest item needs on the item axis: position 7 gives 6.75
    // and 8. An item without a position gives -1 for both and is kept off that axis below.
    const double e = p >= 0 ? p - 0.25 : -1;
    const double d = p >= 0 ? p + 1.0 : -1;
    CjeChartParam& params = chart->GetParams();
    CjeChannel* channel = params.GetChannelA();
    const double v = channel ? channel->GetValue(k) : kMissingValue;
    bool changed = false;
    // The recording's first item, whether it came alone or the first tick brought more with
    // it (a model run may step several items at once): the chart must not depend on that.
    const bool firstItems = n == 1 || (m_unscaledLow == 0 && m_unscaledHigh == k);
    if (firstItems && channel && channel->GetKind() != CjeSOBKind::TextChannel) {
        const int p0 = drawing.PositionOf(0);
        const double e0 = p0 >= 0 ? p0 - 0.25 : -1;
        const double d0 = p0 >= 0 ? p0 + 1.0 : -1;
        const double v0 = channel->GetValue(0);
        // The scales taken again from the channel, quietly: announcing it would mark the
        // document changed in the middle of the recording's first item.
        params.SetFirstChannel(channel);
        const CjeMinMaxReal shown = params.itemScale.GetAscendingShown();
        const CjeMinMaxReal values = params.scaleA.GetAscendingShown();
        const double width = shown.max - shown.min;
        // The first item is well placed if both its edges are shown on an axis at least 5 wide,
        // its right edge lies at least a tenth of the width in, and its value is in the upper half
        // of the value axis. At position 0 the edges are -0.25 and 1: an item axis of -1..9
        // passes, and on values of 0..10 a 7 passes while a 3 does not. A missing value skips the
        // value test.
        const bool comfortable =
            shown.Contains(e0) && shown.Contains(d0) && width >= 5 && d0 - shown.min >= width / 10 &&
            (!IsChartValue(v0) || (values.Contains(v0) && v0 >= (values.min + values.max) / 2));
        if (!comfortable)
            changed |= params.itemScale.ExtendToValue(5, 0, kMissingValue);
    }
    if (drawing.GetOrder() && p >= 0) {
        changed |= params.itemScale.ExtendItemAxis(e);
        changed |= params.itemScale.ExtendItemAxis(d);
    }
    if (channel) {
        // The least and the greatest of the values since the last call, the newest among
        // them: the axis grows in whole spans to each, as it does for a single value.
        double low = IsChartValue(v) ? v : kMissingValue;
        double high = low;
        // The noted range may reach past the items the document has now, so it is held to the last
        // one; an empty range skips the loop and leaves the newest value alone.
        const int last = std::min(m_unscaledHigh, k);
        for (int item = std::max(m_unscaledLow, 0); m_unscaledLow >= 0 && item <= last; ++item) {
            const double value = channel->GetValue(item);
            if (!IsChartValue(value))
                continue;
            low = IsChartValue(low) ? std::min(low, value) : value;
            high = IsChartValue(high) ? std::max(high, value) : value;
        }
        // Both ends grow by whole spans of the axis as it stood: the top is held to that, or
        // it would grow by the span the bottom's growth has just widened.
        const CjeMinMaxReal before = params.scaleA.GetAscendingShown();
        const double span = before.max - before.min;
        if (IsChartValue(low))
            changed |= params.scaleA.ExtendToValue(low, kMissingValue, kMissingValue);
        if (IsChartValue(high)) {
            double top = kMissingValue;
            if (span > 0 && std::isfinite(span) && high > before.max) {
                // On an axis of 0..10 a value of 23 is 13 above the top, which rounds up to two
                // spans and gives 30. The step below makes up for rounding that leaves the top
                // just under the value.
                top = before.max + std::ceil((high - before.max) / span) * span;
                if (top < high)
                    top += span;
            }
            changed |= params.scaleA.ExtendToValue(high, kMissingValue, top);
        }
    }
    // The noted items are used up only here; the early returns above keep them for the next call.
    m_unscaledLow = m_unscaledHigh = -1;
    return changed;
}

void CvChart::NewItems() {
    CjeChart* chart = GetChartPart();
    CjeDoc* doc = GetEngineDoc();
    if (!chart || !doc)
        return;
    Bind();
    CjeUpdate& throttle = chart->GetThrottle();
    // Until the throttle is due, new items only pile up in the noted ranges, and a later tick
    // takes them all together.
    if (!throttle.IsDue())
        return;
    const int count = doc->GetItemCount();
    // A vertical chart does its repainting through FlushChanges, and only if something is pending
    // or the document has more items than at the last update.
    if (IsVertical()) {
        if ((throttle.m_active && !IsEmptyChartRect(m_dirty)) || m_dirtyLow >= 0 || m_unscaledLow >= 0 ||
            count > throttle.m_ownerValue)
            FlushChanges();
    } else if (EnsureLayout()) {
        AutoScale();
        if (throttle.m_ownerValue < count && m_hWnd) {
            // The first item not yet shown, held within 0..count in case the remembered count no
            // longer fits the document.
            const int before = std::max(0, std::min(throttle.m_ownerValue, count));
            CClientDC dc(this);
            const bool grew = m_horizontal.CheckNewItems(&dc, before, count);
            const int lastPosition = m_horizontal.PositionOf(count - 1);
            const CdwChartScroll target =
                m_horizontal.ScrollTarget(m_horizontal.FirstShown(), std::max(lastPosition, 0), 0);
            // The newest item would fall outside the shown rows, so the chart moves to the row
            // that brings it in. The whole view is painted again here, without shifting pixels as
            // ScrollToRow does.
            if (lastPosition >= 0 && !target.shown) {
                chart->SetRow(target.first);
                m_horizontal.ClearLayout();
                m_scrollBarStale = true;
                Invalidate(FALSE);
            } else if (grew) {
                Invalidate(FALSE);
            } else {
                // Only the new items are repainted: a count that went from 40 to 43 covers items
                // 40, 41 and 42. Those sorted above the first shown row, or without a position,
                // are passed over.
                for (int item = before; item < count; ++item) {
                    const int position = m_horizontal.PositionOf(item);
                    if (position >= m_horizontal.FirstShown())
                        InvalidatePosition(position);
                }
                m_scrollBarStale = true;
            }
        }
        m_dirtyLow = m_dirtyHigh = -1;
        m_dirty = RECT{};
    }
    // The count handled now is where the next call's new items begin.
    throttle.m_ownerValue = count;
    throttle.Elapsed();
}

// Brings the noted changes to the screen by the cheapest way that is still right: a full reset if
// a scale changed, the gathered rectangle while throttled, or else drawing the new items directly
// into the window.
void CvChart::FlushChanges() {
    if (!EnsureLayout())
        return;
    CjeChart* chart = GetChartPart();
    // A changed scale moves what is already drawn, so repainting the changed items alone would not
    // be enough.
    if (AutoScale() || !Chart().IsLaidOut()) {
        ResetAll();
        return;
    }
    if (chart && chart->GetThrottle().m_active && !IsEmptyChartRect(m_dirty)) {
        if (m_hWnd)
            InvalidateRect(&m_dirty, FALSE);
        m_dirty = RECT{};
        m_dirtyLow = m_dirtyHigh = -1;
    } else if (m_dirtyLow >= 0) {
        bool drawn = false;
        if (m_hWnd) {
            CClientDC dc(this);
            drawn = Chart().DrawItems(&dc, m_dirtyLow, m_dirtyHigh);
        }
        // Direct drawing may be refused, and it is not tried without a window; the full reset then
        // stands in for it.
        if (!drawn)
            ResetAll();
        m_dirtyLow = m_dirtyHigh = -1;
    }
}

// --- the cursor ------------------------------------------------------------------------------

void CvChart::InvalidatePosition(int position) {
    // A negative position stands for an item that the current order does not show, so callers can
    // pass the result of PositionOf unchecked.
    if (!m_hWnd || position < 0 || !EnsureLayout())
        return;
    RECT r = Chart().GetPositionRect(position);
    if (IsVertical() && !IsEmptyChartRect(r)) {
        // A bar that shrank or grew leaves the rest of its column to repaint as well.
        const RECT& plot = m_vertical.PlotRect();
        r.top = std::min(r.top, plot.top);
        r.bottom = std::max(r.bottom, plot.bottom);
    }
    if (!IsEmptyChartRect(r))
        InvalidateRect(&r, FALSE);
}

void CvChart::InvalidateItem(int item) {
    if (item >= 0)
        InvalidatePosition(Chart().PositionOf(item));
}

// Gives the positions the cursor spans in its tool mode, lowest first: ends at 12 and 4 give
// 4..12. These count in the cursor's axis channel order. False, with the outputs untouched, if
// there is no order or either end is not visible in it.
bool CvChart::CursorRange(const CjeCursorPosition& at, int& low, int& high) {
    CjeCursor* cursor = GetCursor();
    CjeOrder* order = cursor ? cursor->GetAxisChannelOrder() : nullptr;
    if (!order)
        return false;
    int first = -1, second = -1;
    at.GetModeItems(cursor->toolMode, order, first, second);
    const int p1 = order->VisiblePositionOf(first), p2 = order->VisiblePositionOf(second);
    if (p1 < 0 || p2 < 0)
        return false;
    low = std::min(p1, p2);
    high = std::max(p1, p2);
    return true;
}

void CvChart::InvalidateAxisRange(int first, int last) {
    CjeCursor* cursor = GetCursor();
    CjeOrder* order = cursor ? cursor->GetAxisChannelOrder() : nullptr;
    // A range whose first is above its last is empty and ignored; CursorMoved relies on this when
    // two ranges share an end.
    if (!order || first > last)
        return;
    InvalidateItem(order->ItemAtPosition(first));
    InvalidateItem(order->ItemAtPosition(last));
    if (!EnsureLayout())
        return;
    // The ends are done above, so the loop covers only what lies strictly between them. Each axis
    // position is turned into an item first, because InvalidateItem looks it up again in the
    // drawing's own positions.
    for (int p = first + 1; p < last; ++p)
        InvalidateItem(order->ItemAtPosition(p));
}

void CvChart::InvalidateCaptionRects(const CjeCursorPosition& at) {
    RECT box{}, anchor{};
    if (!m_hWnd || !m_vertical.CaptionRectsAt(box, anchor, at))
        return;
    // The frame is drawn on the box's last pixels too.
    box = RECT{box.left - 1, box.top - 1, box.right + 2, box.bottom + 2};
    InvalidateRect(&box, FALSE);
    // The anchor is invalidated apart from the box, so the area between the two is not repainted
    // for nothing.
    if (!IsEmptyChartRect(anchor))
        InvalidateRect(&anchor, FALSE);
}

void CvChart::CursorMoved(const CjeCursorMove* move) {
    if (!move || !move->from || !move->to || !EnsureLayout())
        return;
    CjeCursor* cursor = GetCursor();
    const bool vertical = IsVertical();
    if (vertical && cursor && cursor->IsChartCaptionMode()) {
        // The caption has to be repainted where it was as well as where it goes, hence both
        // positions of the move.
        m_vertical.MoveMarker();
        InvalidateCaptionRects(*move->from);
        InvalidateCaptionRects(*move->to);
    }
    const int newPosition = Chart().PositionOf(move->to->item);
    if (!vertical && newPosition >= 0) {
        // Scrolling is done before the items are invalidated, so that their rectangles are
        // computed for the rows as they stand afterwards.
        const CdwChartScroll target = m_horizontal.ScrollTarget(m_horizontal.FirstShown(), newPosition, 3);
        if (!target.shown)
            ScrollToRow(target.first);
    }
    InvalidateItem(move->from->item);
    InvalidateItem(move->to->item);
    int a0 = 0, a1 = -1, b0 = 0, b1 = -1;
    const bool hasOld = CursorRange(*move->from, a0, a1);
    const bool hasNew = CursorRange(*move->to, b0, b1);
    // Without two overlapping ranges there is nothing in common to spare, so each range that
    // exists is repainted in full.
    if (!hasOld || !hasNew || a1 < b0 || b1 < a0) {
        if (hasOld)
            InvalidateAxisRange(a0, a1);
        if (hasNew)
            InvalidateAxisRange(b0, b1);
        return;
    }
    // Overlapping: only the positions that one range has and the other has not.
    InvalidateAxisRange(std::min(a0, b0), std::max(a0, b0) - 1);
    // With an old range of 5..10 and a new one of 3..14, the call above repaints 3..4 and this one
    // 11..14. A shared end gives an empty range, which is skipped.
    InvalidateAxisRange(std::min(a1, b1) + 1, std::max(a1, b1));
}

void CvChart::CursorShownOrHidden(bool shown) {
    CjeCursor* cursor = GetCursor();
    if (!cursor || !EnsureLayout())
        return;
    // Showing and hiding repaint the same places; the items at both ends of the cursor are done
    // even if the range between them cannot be found.
    InvalidateItem(cursor->position.item);
    InvalidateItem(cursor->position.anchorItem);
    int low = 0, high = -1;
    if (CursorRange(cursor->position, low, high))
        InvalidateAxisRange(low, high);
    if (!cursor->IsChartCaptionMode())
        return;
    if (IsVertical()) {
        InvalidateCaptionRects(cursor->position);
        if (shown)
            m_vertical.ShowMarker();
        else
            m_vertical.HideMarker();
        return;
    }
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    // The horizontal marker is drawn or removed directly on the window, and the whole view is
    // repainted if that does not succeed.
    const bool done = shown ? m_horizontal.ShowMarker(&dc) : m_horizontal.HideMarker(&dc);
    if (!done)
        Invalidate(FALSE);
}

// --- mouse -----------------------------------------------------------------------------------

void CvChart::OnLButtonDown(UINT nFlags, CPoint point) {
    // The tools work on the laid-out chart, so a mouse message that comes when no layout can be
    // made is dropped. The same holds for the other handlers below.
    if (EnsureLayout())
        Tools().OnLButtonDown(nFlags, point);
}

void CvChart::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        Tools().OnLButtonDblClk(nFlags, point);
}

void CvChart::OnLButtonUp(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        Tools().OnLButtonUp(nFlags, point);
}

void CvChart::OnRButtonDown(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        Tools().OnRButtonDown(nFlags, point);
}

void CvChart::OnRButtonDblClk(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        Tools().OnRButtonDblClk(nFlags, point);
}

void CvChart::OnRButtonUp(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        Tools().OnRButtonUp(nFlags, point);
}

void CvChart::OnMouseMove(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        Tools().OnMouseMove(nFlags, point);
}

// --- commands --------------------------------------------------------------------------------

void CvChart::OnUpdateCaption(CCmdUI* pCmdUI) {
    // A caption can be added only to a vertical chart, and not while the logger is running.
    pCmdUI->Enable(IsVertical() && !IsLoggerRunning());
}

void CvChart::OnUpdateGrid(CCmdUI* pCmdUI) {
    CjeChart* chart = GetChartPart();
    pCmdUI->SetCheck(chart && chart->GetParams().grid ? 1 : 0);
}

bool CvChart::OnToolMenuCommand(UINT id) {
    // False if there is no layout or the tools do not take the command.
    return EnsureLayout() && Tools().OnMenuCommand(id);
}

void CvChart::OnCaption() {
    CjeDoc* doc = GetEngineDoc();
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    CjeCursor* cursor = GetCursor();
    if (!sys || !cursor || !IsVertical() || !EnsureLayout())
        return;
    auto* caption = dynamic_cast<CjeCaption*>(sys->CreateSOB(CjeSOBKind::ChartCaption));
    if (!caption)
        return;
    doc->UpdateAllViews(nullptr, CjeHint::CursorTracking, static_cast<CjeSOB*>(caption));
    // If the edit is not completed, the cursor keeps its mode and gets no caption.
    if (!caption->EditNew())
        return;
    try {
        if (m_hWnd) {
            CClientDC dc(this);
            CxxFontSpec spec;
            if (CjeGlobal* global = CjeGlobal::Get())
                spec = global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kChart);
            CFont font;
            spec.CreateScaledFont(font, &dc, 1.0);
            // The font is selected only if it could be created; otherwise the text is measured in
            // the DC's own font.
            CFont* previous = font.m_hObject ? dc.SelectObject(&font) : nullptr;
            int width = 0;
            std::size_t start = 0;
            // Finds the widest of the first 50 lines. For a text of "ab", a line break and "cde"
            // the lines are 0..2 and 3..6, and then start is 7, past the size of 6, which ends the
            // loop. An empty text still counts as one line.
            for (int line = 0; line < 50 && start <= caption->m_text.size(); ++line) {
                const std::size_t end = std::min(caption->m_text.find(u'\n', start), caption->m_text.size());
                width = std::max(
                    width, static_cast<int>(dc.GetTextExtent(caption->m_text.substr(start, end - start)).cx));
                start = end + 1;
            }
            RECT measure{0, 0, width, 0};
            // With the width fixed, this call draws nothing and only works out the height the text
            // needs.
            dc.DrawText(caption->m_text, &measure, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            // The font must be out of the DC before it is destroyed at the end of this block.
            if (previous)
                dc.SelectObject(previous);
            // Axis lengths may be negative, depending on direction, or zero; the absolute value
            // held to at least 1 keeps the divisions below valid.
            const int itemLength = std::max(1, std::abs(m_vertical.ItemAxis().GetLength()));
            const int valueLength = std::max(1, std::abs(m_vertical.LeftAxis().GetLength()));
            CjeCaptionPoint anchor, box, size;
            caption->GetPosition(anchor, box, size, nullptr, nullptr);
            // The size is stored as a fraction of the axis lengths, not in pixels: a text 96 wide
            // plus 4 on an axis of 400 gives 0.25. Anchor and box are written back as they were
            // read.
            size.x = static_cast<double>(width + 4) / itemLength;
            size.y = static_cast<double>(measure.bottom - measure.top + 4) / valueLength;
            caption->SetPosition(anchor, box, size, nullptr, nullptr);
        }
    } catch (const std::exception&) {
        // A caption without a measured size is still placed at its stored size.
    }
    // The caption is handed to the cursor before the mode changes, so that the caption mode starts
    // with one to place.
    cursor->caption = caption;
    cursor->SetMode(kToolChartCaption, -1);
}

// --- printing and the picture ----------------------------------------------------------------

CPreviewView* CvChart::NewPreview() {
    return new CvChartPreview;
}

void CvChart::SetupPages(CDC* printerDC) {
    if (!printerDC)
        return;
    if (IsVertical()) {
        m_pageCount = 1;
        return;
    }
    // The pages are measured with a separate drawing on the printer's DC, so the window keeps its
    // own layout. If the measuring fails, the page count stays as it was.
    CdwChartH pages;
    pages.Bind(GetChartPart(), GetCursor(), GetItemOrder());
    const RECT page{0, 0, printerDC->GetDeviceCaps(HORZRES), printerDC->GetDeviceCaps(VERTRES)};
    if (pages.MeasureWhole(printerDC, page))
        m_pageCount = std::max(1, pages.GetPageCount());
}

void CvChart::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    if (!pDC)
        return;
    Paint paint(*this, pDC, Paint::Target::Page);
    if (!paint.Ready())
        return;
    const RECT area{0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES)};
    if (IsVertical()) {
        CdwChartV whole;
        whole.Bind(GetChartPart(), GetCursor(), GetItemOrder());
        whole.DrawWhole(pDC, area);
    } else {
        // Pages are numbered from 1 in the print info and from 0 in the drawing, so page 1 is
        // drawn as 0; without print info the first page is drawn.
        CdwChartH page;
        page.Bind(GetChartPart(), GetCursor(), GetItemOrder());
        page.DrawPage(pDC, area, static_cast<int>(pInfo ? pInfo->m_nCurPage : 1) - 1);
    }
}

HENHMETAFILE CvChart::CreatePicture() {
    if (!GetChartPart())
        return nullptr;
    const bool vertical = IsVertical();
    CDC printer;
    CDC* reference = nullptr;
    std::unique_ptr<CClientDC> client;
    // Only a vertical picture is measured against the default printer. The horizontal one goes by
    // the window's client area, which is why it depends on the fallback below and its check for a
    // window.
    if (vertical && CvGraph::s_defaultPrinterDC)
        if (HDC hdc = CvGraph::s_defaultPrinterDC(); hdc && printer.Attach(hdc))
            reference = &printer;
    if (!reference) {
        if (!m_hWnd)
            return nullptr;
        client = std::make_unique<CClientDC>(this);
        reference = client.get();
    }
    const int dpiX = reference->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = reference->GetDeviceCaps(LOGPIXELSY);
    RECT extent{};
    CdwChartH measure;
    if (vertical) {
        extent = RECT{0, 0, static_cast<int>(dpiX * kPictureWidthInches),
                      static_cast<int>(dpiY * kPictureHeightInches)};
    } else {
        measure.Bind(GetChartPart(), GetCursor(), GetItemOrder());
        RECT area{};
        GetClientRect(&area);
        if (measure.MeasureWhole(reference, area))
            extent = measure.GetPictureExtent();
    }
    HENHMETAFILE picture = nullptr;
    if (!IsEmptyChartRect(extent)) {
        // An enhanced metafile takes its frame in hundredths of a millimetre, so the pixel extent
        // is converted with the resolution of the same reference DC.
        const RECT frame{ChartHimetric(extent.left, dpiX), ChartHimetric(extent.top, dpiY),
                         ChartHimetric(extent.right, dpiX), ChartHimetric(extent.bottom, dpiY)};
        CMetaFileDC metafile;
        if (metafile.CreateEnhanced(reference, nullptr, &frame, nullptr)) {
            CaaApp* app = CaaGetApp();
            CPalette* previous = nullptr;
            const bool remapped = app && app->SelectPalette(&metafile, previous);
            if (vertical) {
                CdwChartV whole;
                whole.Bind(GetChartPart(), GetCursor(), GetItemOrder());
                whole.DrawWhole(&metafile, extent);
            } else {
                CdwChartH whole;
                whole.Bind(GetChartPart(), GetCursor(), GetItemOrder());
                RECT area{};
                GetClientRect(&area);
                // Page -1 asks for the whole chart rather than one page, and the area is at least
                // as tall as the window's client area.
                whole.DrawPage(
                    &metafile,
                    RECT{extent.left, extent.top, extent.right, std::max(area.bottom, extent.bottom)}, -1);
            }
            if (app && !remapped)
                app->RestorePalette(&metafile, previous);
            // Closing ends the recording and yields the handle, which belongs to the caller from
            // here on. It stays null if the extent was empty or the metafile could not be created.
            picture = metafile.CloseEnhanced();
        }
    }
    // The attached printer DC is deleted only now, because the metafile was made and measured
    // against it; a window DC is released by its own pointer.
    if (reference == &printer)
        printer.DeleteDC();
    return picture;
}
