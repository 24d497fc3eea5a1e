/*
 * Shows a document's channels as columns of a scrolling table, and edits, prints and pictures
 * them. The first visible cell is kept in the table part and the layout in m_drawing, so methods
 * call BindDrawing or EnsureMetrics before they rely on a cell's position. OnUpdate turns hints
 * into the repaint of a few rows, the addition of new items in NewRows, or a fresh measurement
 * through InvalidateAll. ScrollTo moves the pixels already drawn and carries the cell editor
 * along. Pages and pictures use separate drawing objects on the same columns, after which the
 * window is measured again.
 */
#include "views/window/CvTable.h"

#include "core/CxxMsg.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfileFonts.h"
#include "framework/CaaAlphaBlend.h"
#include "framework/CaaApp.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "views/window/CtTable.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvTablePreview.h"

#include <algorithm>

namespace {

constexpr COLORREF kTableBackground = 0x02FFFFFF;
constexpr UINT kCut = 57635;
constexpr UINT kCopy = 57634;
constexpr UINT kPaste = 57637;
constexpr UINT kUndo = 57643;
// Taller or wider than this (in 0.01 mm) a picture is asked about first.
constexpr int kLargePicture = 80000;

// An inverted rectangle counts as empty too, which is what Intersect relies on.
bool IsEmptyTableRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that do not meet produce an inverted result, which is returned as all zeros: the
// spans 0 to 100 and 150 to 200 would give left 150 and right 100.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsEmptyTableRect(r))
        r = RECT{};
    return r;
}

// Hints after which every cell is drawn and measured again.
bool RebuildsAll(CjeHint hint) {
    // OnUpdate asks this only for hints its own switch has not handled, so a hint that has a case
    // there never gets here.
    switch (hint) {
    case CjeHint::ModeChangeRequested:
    case CjeHint::ModeChanging:
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
    case CjeHint::LoggerStarted:
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::CursorCleared:
    case CjeHint::TableRows:
    case CjeHint::TableCompacted:
    case CjeHint::RangeSet:
    case CjeHint::ZoomReset:
    case CjeHint::NewVariableDrawn:
    case CjeHint::VariableAdjusted:
    case CjeHint::AxisChannelsSet:
        return true;
    default:
        return IsRedrawHint(hint);
    }
}

} // namespace

CvTable::CvTable() : m_tools(std::make_unique<CtTable>(this)) {
    m_editor.SetHost(this);
}

CvTable::~CvTable() {
    // The editor is a member and outlives this body, so it lets go of the view before the view's
    // members are destroyed.
    m_editor.SetHost(nullptr);
}

CRuntimeClass* CvTable::RuntimeClass() {
    return AfxRuntimeClassOf<CvTable>("CvTable");
}

const CCommandMap& CvTable::ClassCommandMap() {
    // Built once, on the first call, and chained to the cursor step map, so commands not listed
    // here are looked up there.
    static const CCommandMap map = [] {
        CCommandMap m(&CursorStepCommandMap());
        for (UINT id : {kCut, kCopy, kPaste, kUndo}) {
            m.OnRange(id, id, &CvTable::OnEditCommand);
            m.OnUpdate(id, &CvTable::OnUpdateEditCommand);
        }
        return m;
    }();
    return map;
}

CjeTable* CvTable::GetTablePart() {
    CjeDoc* doc = GetEngineDoc();
    return doc ? dynamic_cast<CjeTable*>(&doc->GetTable()) : nullptr;
}

bool CvTable::BindDrawing() {
    CjeTable* table = GetTablePart();
    if (!table) {
        // When the table part is gone the drawing is unbound, so that it does not keep pointers to
        // objects that may no longer exist.
        if (m_drawing.IsBound())
            m_drawing.Bind(nullptr, nullptr, nullptr, nullptr);
        return false;
    }
    CjeItemData* rows = table->GetItemData();
    // The document cannot be null here, because GetTablePart has just returned a part through it.
    auto* cursor = dynamic_cast<CjeCursor*>(&GetEngineDoc()->GetCursor());
    // Binding again only when one of the four pointers has changed lets nearly any method call
    // this freely without disturbing a standing layout.
    if (m_drawing.GetTable() != table || m_drawing.GetRows() != rows ||
        m_drawing.GetColumns() != &table->GetColumns() || m_drawing.GetCursor() != cursor)
        m_drawing.Bind(table, rows, &table->GetColumns(), cursor);
    return m_drawing.IsBound();
}

RECT CvTable::TableArea() const {
    RECT r{};
    GetClientRect(&r);
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

bool CvTable::EnsureMetrics() {
    // On false the layout must not be used for positions: there is no window or no table to
    // measure.
    if (!m_hWnd || !BindDrawing())
        return false;
    // Every idle step of the document asks: a layout that stands is refreshed without a DC,
    // whose making would bring back the picture of a window hidden under a modal dialog
    // (the chooser over a new document) only to measure nothing.
    if (m_drawing.RefreshScreenLayout(TableArea()))
        return true;
    CClientDC dc(this);
    return m_drawing.MeasureOnScreen(&dc, TableArea());
}

// --- painting --------------------------------------------------------------------------------

BOOL CvTable::PreCreateWindow(CREATESTRUCT& cs) {
    // Both scroll bars belong to the window from its creation; SetScrollBars later decides through
    // range and page whether they show.
    cs.style |= WS_HSCROLL | WS_VSCROLL;
    return CView::PreCreateWindow(cs);
}

int CvTable::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 makes the window's creation fail, so the view does not exist without its edit
    // and spin controls.
    if (!m_editor.CreateControls(this, kEditId, kSpinId))
        return -1;
    m_editor.SetHost(this);
    return 0;
}

void CvTable::OnDraw(CDC* pDC) {
    bool painted = false;
    {
        Paint paint(*this, pDC);
        if (!paint.Ready())
            return;
        CDC* dc = paint.Begin(kTableBackground, m_drawing.colours.background);
        painted = BindDrawing() && m_drawing.Draw(dc, TableArea(), paint.Clip());
    }
    // Reached when OnPaint could not settle the bars beforehand; the drawing may have supplied the
    // metrics since. It stands after the block so that Paint has finished with the window first.
    if (m_scrollBarsStale)
        SettleScrollBars();
    if (!painted)
        Invalidate(TRUE);
}

void CvTable::OnPaint() {
    // The scroll bars settle before the picture is made and the table drawn: a bar that
    // comes or goes after the drawing changes the client area, and the whole table was drawn
    // a second time (on every open of a document whose columns fit the window).
    if (m_scrollBarsStale && m_hWnd && BindDrawing()) {
        // Measured on the screen's context: a client DC would make the window's picture at
        // the size the scroll bars are about to change.
        CClientDC screen(nullptr);
        // If the measuring fails, the stale flag stays set and OnDraw tries again after the table
        // has been drawn.
        if (m_drawing.MeasureOnScreen(&screen, TableArea()))
            SettleScrollBars();
    }
    CView::OnPaint();
}

void CvTable::SettleScrollBars() {
    // Windows shows or hides a bar as its range and page change, and that resizes the client area:
    // with a bar 17 pixels wide, 800 becomes 783. Comparing the size before and after is how such
    // a change is noticed.
    RECT before{}, after{};
    GetClientRect(&before);
    SetScrollBars();
    GetClientRect(&after);
    // A scroll bar that came or went changed the client area: what it uncovered is painted
    // too, or a later scroll would move unpainted pixels into sight.
    if (before.right != after.right || before.bottom != after.bottom) {
        m_drawing.InvalidateMetrics();
        Invalidate(FALSE);
    }
}

void CvTable::InvalidateAll() {
    // The measured column widths are not forgotten here. A caller whose change makes them wrong
    // calls ForgetMeasuredWidths first.
    m_drawing.InvalidateMetrics();
    m_drawing.ReleaseGdi();
    m_scrollBarsStale = true;
    if (m_hWnd)
        Invalidate(TRUE);
}

// Takes a row of the table, not an item index; a negative row, as for an item that is not shown,
// is ignored. Rows above the first visible one return early, and rows below the window drop out
// because their intersection with the client area is empty.
void CvTable::InvalidateRow(int row) {
    if (!m_hWnd || row < 0 || !EnsureMetrics())
        return;
    if (row < m_drawing.Layout().GetFirstRow())
        return;
    RECT r = m_drawing.RowRect(row);
    RECT client{};
    GetClientRect(&client);
    r = Intersect(r, client);
    if (!IsEmptyTableRect(r))
        InvalidateRect(&r, FALSE);
}

void CvTable::InvalidateItemRow(int item) {
    if (BindDrawing())
        InvalidateRow(m_drawing.RowOfItem(item));
}

void CvTable::InvalidateColumn(int column) {
    if (!m_hWnd || column < 0 || !EnsureMetrics())
        return;
    // Column 0 stays at the left while the others scroll, which is why the horizontal range starts
    // at 1; it is therefore never treated as scrolled out of sight.
    if (column > 0 && column < m_drawing.Layout().GetFirstColumn())
        return;
    RECT client{};
    GetClientRect(&client);
    RECT r = Intersect(m_drawing.ColumnRect(column), client);
    if (!IsEmptyTableRect(r))
        InvalidateRect(&r, FALSE);
}

void CvTable::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    InvalidateAll();
}

// --- scroll bars and scrolling ---------------------------------------------------------------

void CvTable::SetScrollBars() {
    if (!m_hWnd)
        return;
    // Until the metrics are valid a page of one cell stands in, and the stale flag stays set so
    // that a later paint writes the real sizes.
    int columnPage = 1, rowPage = 1;
    const CdwTableLayout& layout = m_drawing.Layout();
    if (m_drawing.IsBound() && m_drawing.HasValidMetrics()) {
        RECT client{};
        GetClientRect(&client);
        const CdwTablePageCells cells = m_drawing.VisibleCells(client);
        // Both ends are visible cells, hence the 1 added: columns 1 to 4 make a page of 4.
        columnPage = std::max(cells.lastColumn - cells.firstColumn + 1, 1);
        rowPage = std::max(cells.lastRow - cells.firstRow + 1, 1);
        m_scrollBarsStale = false;
    }
    auto write = [this](int bar, int low, int high, int page, int pos) {
        SCROLLINFO shown{};
        shown.cbSize = sizeof shown;
        GetScrollInfo(bar, &shown, SIF_RANGE | SIF_PAGE | SIF_POS);
        // A bar that already shows these values is left alone, which avoids redrawing it and
        // changing the client area for nothing.
        if (shown.nMin == low && shown.nMax == high && static_cast<int>(shown.nPage) == page &&
            shown.nPos == pos)
            return;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = low;
        info.nMax = high;
        info.nPage = static_cast<UINT>(page);
        info.nPos = pos;
        SetScrollInfo(bar, &info, TRUE);
    };
    const int columns = m_drawing.GetColumnCount();
    const int rows = m_drawing.GetRowCount();
    // Ten columns give the horizontal range 1 to 9, and 100 rows the vertical range 0 to 99.
    // Windows lets the thumb go no further than maximum - page + 1, so with 20 rows on show it
    // stops at 80.
    write(SB_HORZ, 1, std::max(columns - 1, 1), columnPage, layout.GetFirstColumn());
    write(SB_VERT, 0, std::max(rows - 1, 0), rowPage, layout.GetFirstRow());
}

// The result is not bounded: a line up from row 0 gives -1. ScrollTo brings it inside the table
// through ClampScroll. A code without a case, such as the end of scrolling, gives the current cell
// and so moves nothing.
int CvTable::ScrollTarget(int bar, UINT code, UINT thumb) const {
    const CdwTableLayout& layout = m_drawing.Layout();
    const bool horizontal = bar == SB_HORZ;
    const int current = horizontal ? layout.GetFirstColumn() : layout.GetFirstRow();
    RECT client{};
    GetClientRect(&client);
    switch (code) {
    case SB_LINEUP:
        return current - 1;
    case SB_LINEDOWN:
        return current + 1;
    case SB_PAGEDOWN:
        // The cell under the far edge becomes the first one, so a row that was cut off at the
        // bottom is seen whole after the page down.
        return horizontal ? layout.ColumnAtX(client.right) : layout.RowAtY(client.bottom);
    case SB_PAGEUP: {
        // One client width (height) of cells back: as far as the cell under the far edge lies
        // beyond the first one.
        if (horizontal) {
            const int span = layout.ColumnX(layout.ColumnAtX(client.right)) - layout.GetBodyLeft();
            return layout.ColumnAtX(layout.GetBodyLeft() - span);
        }
        // With the body starting at y 20 and the far row at y 340, the distance is 320, and the
        // new first row is the one that lies at 20 - 320 = -300.
        const int far = layout.RowAtY(client.bottom);
        return layout.RowAtY(layout.GetBodyTop() - (layout.RowY(far) - layout.GetBodyTop()));
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return static_cast<int>(thumb);
    case SB_TOP:
        return horizontal ? 1 : 0;
    case SB_BOTTOM:
        return horizontal ? layout.GetColumnCount() - 1 : layout.GetRowCount() - 1;
    default:
        return current;
    }
}

void CvTable::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // A scroll bar object is passed only for a separate control; the window's own bars come with
    // null.
    if (pScrollBar || !EnsureMetrics())
        return;
    ScrollTo(ScrollTarget(SB_HORZ, nSBCode, nPos), m_drawing.Layout().GetFirstRow());
}

int CvTable::LastTopRow() const {
    const CdwTableLayout& layout = m_drawing.Layout();
    RECT client{};
    GetClientRect(&client);
    // Only whole rows count, and at least one: a body 330 pixels high with rows of 16 holds 20, so
    // 100 rows give a last top row of 80. A table that fits gives 0.
    const int height = std::max(layout.GetRowHeight(), 1);
    const int whole = std::max((client.bottom - layout.GetBodyTop()) / height, 1);
    return std::max(m_drawing.GetRowCount() - whole, 0);
}

void CvTable::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (pScrollBar || !EnsureMetrics())
        return;
    // With the first row at 85 and LastTopRow at 80, a page down to 95 is held at 85 and nothing
    // moves. A target above the current row is passed on as it is.
    const int current = m_drawing.Layout().GetFirstRow();
    int row = ScrollTarget(SB_VERT, nSBCode, nPos);
    // Scrolling down stops with the last row at the bottom: below it there is only empty
    // space. A table scrolled further by a recording's new rows is not pulled back.
    if (row > current)
        row = std::min(row, std::max(current, LastTopRow()));
    ScrollTo(m_drawing.Layout().GetFirstColumn(), row);
}

void CvTable::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Control turns Home and End from the first and last column to the first and last row; a
    // negative key state means the key is down.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    UINT bar = WM_VSCROLL;
    UINT code = SB_ENDSCROLL;
    switch (nChar) {
    case VK_UP:
        code = SB_LINEUP;
        break;
    case VK_DOWN:
        code = SB_LINEDOWN;
        break;
    case VK_PRIOR:
        code = SB_PAGEUP;
        break;
    case VK_NEXT:
        code = SB_PAGEDOWN;
        break;
    case VK_HOME:
        code = SB_TOP;
        bar = control ? WM_VSCROLL : WM_HSCROLL;
        break;
    case VK_END:
        code = SB_BOTTOM;
        bar = control ? WM_VSCROLL : WM_HSCROLL;
        break;
    default:
        CvDataView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // Keys are sent to the window as scroll messages, so they follow the same path and limits as
    // the bars; the zero lParam marks the window's own bar.
    SendMessage(bar, MAKEWPARAM(static_cast<WORD>(code), 0), 0);
}

void CvTable::ScrollTo(int column, int row) {
    CjeTable* table = GetTablePart();
    if (!table || !EnsureMetrics())
        return;
    // Changes column and row in place, so targets outside the table are allowed, and the
    // comparison below sees where the table can really go.
    m_drawing.ClampScroll(column, row);
    const CdwTableLayout& layout = m_drawing.Layout();
    const int oldColumn = layout.GetFirstColumn();
    const int oldRow = layout.GetFirstRow();
    if (column == oldColumn && row == oldRow)
        return;
    // The editor's cell is measured before anything moves, because the distance to its new place
    // is taken from this rectangle at the end.
    const bool editing = m_editor.IsEditing();
    const int editColumn = editing ? m_drawing.GetColumns()->IndexOfColumn(m_editor.GetOwner()) : -1;
    const int editRow = editing ? m_drawing.RowOfItem(m_editor.GetItem()) : -1;
    const RECT editWas = editing ? m_drawing.CellRect(editColumn, editRow) : RECT{};
    // The controls are hidden so that their picture is not moved with the cells, and pending
    // paints are finished while the old first cell still holds; otherwise outdated pixels would be
    // shifted.
    m_editor.HideControls();
    UpdateWindow();

    RECT client{};
    GetClientRect(&client);
    const RECT& rowHeader = layout.GetRowHeaderRect();
    const RECT& headers = layout.GetColumnHeaderRect();
    const RECT& body = layout.GetBodyRect();
    // Three areas move separately: the row header only up and down, the column headers only
    // sideways, the body both ways. The corner where the headers meet stays put.
    const RECT rowStrip =
        Intersect(RECT{rowHeader.left, rowHeader.top, rowHeader.right, client.bottom}, client);
    const RECT headerStrip = Intersect(RECT{headers.left, headers.top, client.right, headers.bottom}, client);
    const RECT bodyArea = Intersect(RECT{body.left, body.top, client.right, client.bottom}, client);
    // Contents move against the scroll direction: going from row 10 to 13 with rows of 16 pixels
    // gives -48. The product is formed in 64 bits because a jump across a long table may exceed an
    // int.
    const long long dyLong = -static_cast<long long>(row - oldRow) * layout.GetRowHeight();
    const long long dxLong = column >= oldColumn ? -layout.WidthOfColumns(oldColumn, column)
                                                 : layout.WidthOfColumns(column, oldColumn);
    // A jump further than the window is a repaint of everything the strips hold.
    const int dy = static_cast<int>(std::clamp<long long>(dyLong, -65536, 65536));
    const int dx = static_cast<int>(std::clamp<long long>(dxLong, -65536, 65536));
    if (dy != 0 && !IsEmptyTableRect(rowStrip))
        ScrollWindow(0, dy, &rowStrip, &rowStrip);
    if (dx != 0 && !IsEmptyTableRect(headerStrip))
        ScrollWindow(dx, 0, &headerStrip, &headerStrip);
    if (!IsEmptyTableRect(bodyArea))
        ScrollWindow(dx, dy, &bodyArea, &bodyArea);

    // The new first cell is stored only after the pixels have moved. EnsureMetrics then brings the
    // layout into line with it, and UpdateWindow paints the uncovered strips in the new position.
    table->m_currentColumn = column;
    table->m_currentRow = row;
    EnsureMetrics();
    UpdateWindow();
    SetScrollBars();
    if (editing) {
        const RECT now = m_drawing.CellRect(editColumn, editRow);
        // An item or column that is no longer in the table has index -1 and fails this test, so
        // its edit is ended just like one scrolled out of sight.
        const bool inSight = editRow >= m_drawing.Layout().GetFirstRow() &&
                             editColumn >= m_drawing.Layout().GetFirstColumn() && now.top < client.bottom &&
                             now.left < client.right;
        if (inSight)
            m_editor.Shift(now.left - editWas.left, now.top - editWas.top);
        else
            m_editor.EndEdit();
    }
}

// --- update hints ----------------------------------------------------------------------------

void CvTable::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    const CjeHint hint = note.hint;
    switch (hint) {
    case CjeHint::None: {
        BindDrawing();
        // A file may name a first cell beyond the table: it is brought inside at once.
        if (CjeTable* table = GetTablePart())
            table->ClampCursor();
        m_drawing.ForgetMeasuredWidths();
        EnsureMetrics();
        InvalidateAll();
        // Notes how many items the full measurement has covered, so that NewRows adds only those
        // that come later.
        m_handledItems = m_drawing.GetRows() ? m_drawing.GetRows()->GetItemCount() : 0;
        return;
    }
    case CjeHint::IdleTick:
        if (EnsureMetrics())
            m_tools->OnTick(this);
        return;
    case CjeHint::RunningTick:
        NewRows();
        return;
    case CjeHint::CursorMoved:
        CursorRows(note.CursorMove());
        return;
    case CjeHint::CursorShown:
    case CjeHint::CursorHidden: {
        CjeCursor* cursor = m_drawing.GetCursor();
        if (!cursor || !BindDrawing())
            return;
        InvalidateItemRow(cursor->position.item);
        InvalidateItemRow(cursor->position.anchorItem);
        // The range starts out empty, so the loop does nothing without one. Its numbers are
        // positions in the axis channel's order and have to be turned into items before a row can
        // be found.
        int low = 0, high = -1;
        if (m_drawing.CursorPositionRange(cursor->position, low, high))
            if (CjeOrder* order = cursor->GetAxisChannelOrder())
                for (int p = low; p <= high; ++p)
                    InvalidateItemRow(order->ItemAtPosition(p));
        return;
    }
    case CjeHint::PrinterDC:
        if (const CjePrinterDC* printer = note.Printer(); printer && printer->dc)
            SetupPages(printer->dc);
        return;
    case CjeHint::TableEdit1:
        if (note.HasItem())
            InvalidateItemRow(note.Item());
        return;
    case CjeHint::TableEdit2:
        // Brings the item's row into view; a row that is already visible causes no scrolling.
        if (note.HasItem() && EnsureMetrics()) {
            const int row = m_drawing.RowOfItem(note.Item());
            const CdwTableLayout& layout = m_drawing.Layout();
            if (row >= 0) {
                const CdwTableScroll scroll = m_drawing.FirstRowToShow(layout.GetFirstRow(), row, 3);
                if (!scroll.visible)
                    ScrollTo(layout.GetFirstColumn(), scroll.top);
            }
        }
        return;
    case CjeHint::TableEdit3:
        if (note.HasItem() && BindDrawing()) {
            // For this hint the item number is a column index. While at most one column is
            // selected, each marked row is redrawn as well.
            InvalidateColumn(note.Item());
            if (m_drawing.GetColumns()->CountSelected() <= 1) {
                CjeItemData* rows = m_drawing.GetRows();
                for (int item = 0; rows && item < rows->items.Count(); ++item)
                    if (rows->items.items[static_cast<std::size_t>(item)].Has(CjeTableItem::kMarked))
                        InvalidateItemRow(item);
            }
        }
        return;
    case CjeHint::ViewActivated: {
        const CjeViewActivation* a = note.Activation();
        if (a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        return;
    }
    case CjeHint::ValueEdited:
        // One channel's values changed: only its column is measured again.
        if (const CjeVariableDrawn* drawn = note.VariableDrawn(); drawn && drawn->variable)
            m_drawing.ForgetMeasuredWidths(drawn->variable);
        else
            m_drawing.ForgetMeasuredWidths();
        InvalidateAll();
        return;
    case CjeHint::RowAdded:
        // A row appended at the end: the widths measured so far still hold.
        InvalidateAll();
        return;
    default:
        break;
    }
    // Everything is drawn afresh, so the item count is taken over again, or NewRows would add the
    // same items a second time.
    if (RebuildsAll(hint)) {
        m_drawing.ForgetMeasuredWidths();
        InvalidateAll();
        m_handledItems = m_drawing.GetRows() ? m_drawing.GetRows()->GetItemCount() : 0;
    }
}

void CvTable::NewRows() {
    CjeTable* table = GetTablePart();
    if (!table || !BindDrawing())
        return;
    const int count = m_drawing.GetRows() ? m_drawing.GetRows()->GetItemCount() : 0;
    CjeUpdate& throttle = table->GetUpdate();
    // Leaving before m_handledItems is changed lets items gather while the throttle holds back;
    // the next due step adds them all at once.
    if (!throttle.IsDue() || !EnsureMetrics())
        return;
    // Items may have been removed since the last step. The mark goes back to the present count, so
    // that none of those left is taken for new.
    if (count < m_handledItems)
        m_handledItems = count;
    if (count > m_handledItems) {
        CClientDC dc(this);
        int firstWidened = -1;
        // Measures only the new items: with 40 handled and a count of 43 these are items 40 to 42.
        // It reports whether a column grew, and the first that did.
        const bool widened = m_drawing.AddItems(&dc, m_handledItems, count, firstWidened);
        const CdwTableLayout& layout = m_drawing.Layout();
        const int lastRow = m_drawing.RowOfItem(count - 1);
        const CdwTableScroll scroll = m_drawing.FirstRowToShow(layout.GetFirstRow(), lastRow, 0);
        // The table stays where it is when the newest row is visible already, when an edit is
        // open, which scrolling would move or end, or when the newest item has no row.
        if (scroll.visible || m_editor.IsEditing() || lastRow < 0) {
            // A wider column pushes those to its right along, so all from the first widened one to
            // the last are repainted.
            if (widened)
                for (int c = firstWidened; c < m_drawing.GetColumnCount(); ++c)
                    InvalidateColumn(c);
            for (int item = m_handledItems; item < count; ++item) {
                const int row = m_drawing.RowOfItem(item);
                if (row >= layout.GetFirstRow())
                    InvalidateRow(row);
            }
        } else {
            // The newest row goes to the top, and the rows it brings are drawn afresh.
            table->m_currentRow = scroll.top;
            m_scrollBarsStale = true;
            EnsureMetrics();
            if (m_hWnd)
                Invalidate(FALSE);
        }
        // The flag ends up set either way, since the vertical range grows with the rows; the bars
        // are settled at the next paint.
        if (widened || !m_scrollBarsStale)
            m_scrollBarsStale = true;
    }
    m_handledItems = count;
    throttle.m_ownerValue = count;
    throttle.Elapsed();
}

// Takes positions in the axis channel's order, not items, with both ends included. A first beyond
// last does nothing, which CursorRows relies on.
void CvTable::InvalidateItemRange(int first, int last) {
    CjeCursor* cursor = m_drawing.GetCursor();
    CjeOrder* order = cursor ? cursor->GetAxisChannelOrder() : nullptr;
    if (!order)
        return;
    for (int p = first; p <= last; ++p)
        InvalidateItemRow(order->ItemAtPosition(p));
}

void CvTable::CursorRows(const CjeCursorMove* move) {
    if (!move || !move->from || !move->to || !EnsureMetrics())
        return;
    const CdwTableLayout& layout = m_drawing.Layout();
    const int newRow = m_drawing.RowOfItem(move->to->item);
    // The view follows the cursor only while no cell is edited, because scrolling could take the
    // editor's cell out of sight and end the edit.
    if (newRow >= 0 && !m_editor.IsEditing()) {
        const CdwTableScroll scroll = m_drawing.FirstRowToShow(layout.GetFirstRow(), newRow, 3);
        if (!scroll.visible)
            ScrollTo(layout.GetFirstColumn(), scroll.top);
    }
    InvalidateItemRow(move->from->item);
    InvalidateItemRow(move->to->item);
    int a0 = 0, a1 = -1, b0 = 0, b1 = -1;
    const bool hasOld = m_drawing.CursorPositionRange(*move->from, a0, a1);
    const bool hasNew = m_drawing.CursorPositionRange(*move->to, b0, b1);
    // Ranges that do not touch, or of which only one exists, are redrawn whole; the shortcut below
    // holds only for two that overlap.
    if (!hasOld || !hasNew || a1 < b0 || b1 < a0) {
        if (hasOld)
            InvalidateItemRange(a0, a1);
        if (hasNew)
            InvalidateItemRange(b0, b1);
        return;
    }
    // Overlapping: only the positions that one range has and the other has not.
    InvalidateItemRange(std::min(a0, b0), std::max(a0, b0) - 1);
    // Moving from positions 10 to 20 to positions 14 to 25 redraws 10 to 13 and 21 to 25. Ranges
    // with the same start or end give an empty span on that side.
    InvalidateItemRange(std::min(a1, b1) + 1, std::max(a1, b1));
}

// --- mouse -----------------------------------------------------------------------------------

void CvTable::HitTest(CtTablePos& position) {
    // The caller supplies only the point; the rest, including the view and its drawing, is filled
    // in from the current layout, which has to be up to date.
    const CdwTableHit hit = m_drawing.HitTest(position.point);
    position.area = hit.area;
    position.column = hit.column;
    position.row = hit.row;
    position.item = hit.item;
    position.view = this;
    position.drawing = &m_drawing;
}

void CvTable::OnLButtonDown(UINT nFlags, CPoint point) {
    // The layout is refreshed before the tools see the point, so that a hit test they make finds
    // the cells where they are now; the other mouse handlers that call this do so for the same
    // reason.
    EnsureMetrics();
    m_tools->OnLButtonDown(this, nFlags, point);
}

void CvTable::OnLButtonDblClk(UINT nFlags, CPoint point) {
    EnsureMetrics();
    m_tools->OnLButtonDblClk(this, nFlags, point);
}

void CvTable::OnLButtonUp(UINT nFlags, CPoint point) {
    EnsureMetrics();
    m_tools->OnLButtonUp(this, nFlags, point);
}

void CvTable::OnRButtonDown(UINT nFlags, CPoint point) {
    EnsureMetrics();
    m_tools->OnRButtonDown(this, nFlags, point);
}

void CvTable::OnRButtonDblClk(UINT nFlags, CPoint point) {
    EnsureMetrics();
    m_tools->OnRButtonDblClk(this, nFlags, point);
}

void CvTable::OnRButtonUp(UINT nFlags, CPoint point) {
    m_tools->OnRButtonUp(this, nFlags, point);
}

void CvTable::OnMouseMove(UINT nFlags, CPoint point) {
    EnsureMetrics();
    m_tools->OnMouseMove(this, nFlags, point);
}

// --- commands --------------------------------------------------------------------------------

void CvTable::OnEditCommand(UINT id) {
    // The commands concern only the open cell editor and are passed to its edit control as window
    // messages; OnUpdateEditCommand enables them under the same condition.
    if (!m_editor.IsEditing())
        return;
    CWnd& edit = m_editor.GetEdit();
    switch (id) {
    case kCut:
        edit.SendMessage(WM_CUT);
        break;
    case kCopy:
        edit.SendMessage(WM_COPY);
        break;
    case kPaste:
        edit.SendMessage(WM_PASTE);
        break;
    case kUndo:
        edit.SendMessage(EM_UNDO);
        break;
    default:
        break;
    }
}

void CvTable::OnUpdateEditCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_editor.IsEditing());
}

bool CvTable::OnToolMenuCommand(UINT id) {
    return EnsureMetrics() && m_tools->OnMenuCommand(id);
}

BOOL CvTable::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == kSpinId) {
        if (header->code == UDN_DELTAPOS) {
            // The editor carries out the step. A result of 0 lets the spin control accept the
            // change, where another value would refuse it.
            m_editor.OnSpin(reinterpret_cast<NMUPDOWN*>(lParam));
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        // The release of the mouse after spinning needs no action; it is answered here so that it
        // does not go on to the base class.
        if (header->code == NM_RELEASEDCAPTURE) {
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CView::OnNotify(wParam, lParam, pResult);
}

// --- editing ---------------------------------------------------------------------------------

bool CvTable::OnCellClick(CjeChannel* channel, int item) {
    if (!channel)
        return false;
    // Editing in place comes first and is open even while the logger runs; a channel's own editor
    // is used only when it does not. The result tells whether the click was used.
    if (channel->CanEditInPlace())
        return BeginEdit(channel, item);
    if (!IsLoggerRunning() && channel->HasEditor()) {
        channel->EditAt(item);
        return true;
    }
    return false;
}

bool CvTable::BeginEdit(CjeChannel* channel, int item) {
    if (!channel || !channel->CanEditInPlace() || !EnsureMetrics())
        return false;
    const int column = m_drawing.GetColumns()->IndexOfColumn(channel);
    const int row = m_drawing.RowOfItem(item);
    // A channel that is not among the columns, or an item without a row, cannot be edited, and an
    // edit already open elsewhere is ended too.
    if (column < 0 || row < 0) {
        EndEdit();
        return false;
    }
    // A row out of sight comes into it first: the editor stands over its cell.
    const CdwTableLayout& layout = m_drawing.Layout();
    // The running edit is ended before the scrolling, so that ScrollTo has no editor to carry
    // along.
    if (!m_drawing.FirstRowToShow(layout.GetFirstRow(), row, 0).visible) {
        EndEdit();
        ScrollTo(layout.GetFirstColumn(), m_drawing.FirstRowToShow(layout.GetFirstRow(), row, 3).top);
    }
    CxxFontSpec font;
    if (CjeGlobal* global = CjeGlobal::Get())
        font = global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kTable);
    m_editor.SetFontSpec(font);
    // The cell's rectangle is asked for only now, because the scrolling above may have moved it.
    m_editor.Start(m_drawing.CellRect(column, row), channel, item);
    // The editor's own state is returned, so a start that did not lead to an edit is reported as
    // false.
    return m_editor.IsEditing();
}

void CvTable::EndEdit() {
    if (m_editor.IsEditing())
        m_editor.EndEdit();
}

void CvTable::MoveEditorToRow(int row) {
    // The channel is read before the edit ends, since it is needed afterwards to open the next
    // cell. A row outside the table only ends the edit.
    CjeChannel* channel = m_editor.GetOwner();
    EndEdit();
    if (!channel || !BindDrawing())
        return;
    if (row >= 0 && row < m_drawing.GetRowCount())
        BeginEdit(channel, m_drawing.ItemIndexAtRow(row));
}

void CvTable::MoveEditorUp() {
    if (!m_editor.IsEditing() || !BindDrawing())
        return;
    const int row = m_drawing.RowOfItem(m_editor.GetItem());
    // Above the first row there is nowhere to go, so the edit simply ends.
    if (row <= 0) {
        EndEdit();
        return;
    }
    MoveEditorToRow(row - 1);
}

void CvTable::MoveEditorDown() {
    if (!m_editor.IsEditing() || !BindDrawing())
        return;
    CjeChannel* channel = m_editor.GetOwner();
    const int row = m_drawing.RowOfItem(m_editor.GetItem());
    if (row >= 0 && row + 1 < m_drawing.GetRowCount()) {
        MoveEditorToRow(row + 1);
        return;
    }
    // On the last row the table grows by one row, and the edit goes on in it.
    EndEdit();
    // With 12 rows and the edit on row 11, a successful AddRow gives 13 rows and the edit goes on
    // in row 12. If no row can be added, the edit stays ended.
    CjeDoc* doc = GetEngineDoc();
    if (!doc || !doc->AddRow() || !BindDrawing())
        return;
    const int rows = m_drawing.GetRowCount();
    if (rows > 0)
        BeginEdit(channel, m_drawing.ItemIndexAtRow(rows - 1));
}

void CvTable::MoveEditorNext() {
    // The next cell is the one below in the same channel, not the one to the right.
    MoveEditorDown();
}

// --- fitting the frame -----------------------------------------------------------------------

void CvTable::FitFrameToTable() {
    if (!EnsureMetrics())
        return;
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !frame->m_hWnd)
        return;
    RECT frameRect{}, client{};
    frame->GetWindowRect(&frameRect);
    GetClientRect(&client);
    // The difference between frame and client width is what borders and bars take up. A frame of
    // 500 around a client of 484, with the body ending at 300, gives 16 + 300 + 1 = 317; the extra
    // pixel is the margin that TableArea leaves.
    int width = (frameRect.right - frameRect.left) - (client.right - client.left) +
                m_drawing.Layout().GetBodyRect().right + 1;
    int low = 0, high = 0;
    GetScrollRange(SB_VERT, &low, &high);
    if (high <= low) {
        // The bar comes once the rows need it; room is kept for it now.
        width += GetSystemMetrics(SM_CXVSCROLL);
        if (GetStyle() & WS_BORDER)
            width -= 1;
    }
    int height = frameRect.bottom - frameRect.top;
    // Inside an MDI main window the frame takes the full height of the client area and at most
    // half its width; otherwise it keeps its height.
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd())) {
        RECT mdi{};
        main->GetMDIClient()->GetClientRect(&mdi);
        width = std::min(width, (mdi.right - mdi.left) / 2);
        height = mdi.bottom - mdi.top;
    }
    frame->SetWindowPos(nullptr, 0, 0, std::max(width, 1), std::max(height, 1),
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- printing --------------------------------------------------------------------------------

void CvTable::RefitAfterPrinting() {
    // The column widths were fitted for another device: the next paint fits them again.
    InvalidateAll();
}

CPreviewView* CvTable::NewPreview() {
    return new CvTablePreview;
}

void CvTable::SetupPages(CDC* printerDC) {
    CjeTable* table = GetTablePart();
    if (!printerDC || !table)
        return;
    // The pages are measured with a separate object, so m_drawing stays bound as it is. The
    // columns are shared, however, and so the window has to be fitted again at the end. If the
    // measuring fails, the earlier page count is kept.
    CdwTable pages;
    pages.Bind(table, table->GetItemData(), &table->GetColumns(), m_drawing.GetCursor());
    const RECT page{0, 0, printerDC->GetDeviceCaps(HORZRES), printerDC->GetDeviceCaps(VERTRES)};
    if (pages.MeasureForPrint(printerDC, page))
        m_pageCount = std::max(pages.Layout().GetPageCount(), 1);
    RefitAfterPrinting();
}

void CvTable::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    CjeTable* table = GetTablePart();
    if (!pDC || !table)
        return;
    {
        Paint paint(*this, pDC, Paint::Target::Page);
        if (!paint.Ready())
            return;
        // Print pages count from 1, the drawing's pages from 0; a missing pInfo means the first
        // page.
        const int index = static_cast<int>(pInfo ? pInfo->m_nCurPage : 1) - 1;
        CdwTable page;
        page.Bind(table, table->GetItemData(), &table->GetColumns(), m_drawing.GetCursor());
        const RECT area{0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES)};
        // The page object lives for one call, so each page is measured anew before it is drawn.
        if (page.MeasureForPrint(pDC, area))
            page.DrawPage(pDC, area, index);
    }
    RefitAfterPrinting();
}

HENHMETAFILE CvTable::CreatePicture(bool& declined) {
    // A null result can mean failure or the user's refusal, and declined tells the two apart; it
    // is cleared first so that each early return reports a failure.
    declined = false;
    CjeTable* table = GetTablePart();
    if (!table)
        return nullptr;
    // The printer's resolution when there is one, so that the picture prints sharply.
    CDC printer;
    CDC* reference = nullptr;
    std::unique_ptr<CClientDC> client;
    PrinterSettings settings;
    if (GetPrinterDeviceDefaults(settings))
        if (HDC hdc = CreatePrinterDC(settings); hdc && printer.Attach(hdc))
            reference = &printer;
    // Without a printer the window's own context serves as reference, so a window must exist; the
    // unique_ptr keeps that context alive until the function ends.
    if (!reference) {
        if (!m_hWnd)
            return nullptr;
        client = std::make_unique<CClientDC>(this);
        reference = client.get();
    }
    HENHMETAFILE picture = nullptr;
    {
        CdwTable measure;
        measure.Bind(table, table->GetItemData(), &table->GetColumns(), m_drawing.GetCursor());
        if (measure.MeasureForPicture(reference)) {
            RECT frame = measure.Layout().GetFullExtent();
            // Converts the extent in place from the reference's pixels to 0.01 mm, the unit that
            // both the size limit and the metafile's frame use. At 600 pixels per inch, 20000
            // pixels come to about 84667, which exceeds 80000 and brings up the question.
            PixelsToHimetric(reference, frame, false);
            bool go = true;
            if (frame.right - frame.left > kLargePicture || frame.bottom - frame.top > kLargePicture)
                if (AfxMessageBox(CxxMessages().GetText(IDS_PICTURE_TOO_BIG).c_str(),
                                  MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) {
                    declined = true;
                    go = false;
                }
            CMetaFileDC metafile;
            if (go && metafile.CreateEnhanced(reference, nullptr, &frame, nullptr)) {
                CaaApp* app = CaaGetApp();
                CPalette* previous = nullptr;
                const bool remapped = app && app->SelectPalette(&metafile, previous);
                {
                    // The drawing into the metafile has its own object, whose block ends before
                    // CloseEnhanced turns the context into a handle.
                    CdwTable whole;
                    whole.Bind(table, table->GetItemData(), &table->GetColumns(), m_drawing.GetCursor());
                    whole.DrawPicture(&metafile);
                }
                if (app && !remapped)
                    app->RestorePalette(&metafile, previous);
                picture = metafile.CloseEnhanced();
            }
        }
    }
    // Both drawing objects are gone by now, so nothing uses the printer context any more when it
    // is deleted.
    if (reference == &printer)
        printer.DeleteDC();
    RefitAfterPrinting();
    return picture;
}
