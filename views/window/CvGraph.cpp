/*
 * Draws the document's graph in a window, on paper and into a metafile, and answers the document's
 * hints with an overlay move, a partial redraw or a new layout. Work that needs geometry goes
 * through EnsureLayout, which attaches the graph and lays it out only when needed;
 * InvalidateLayout drops that layout and asks for a full repaint. During logging NoteItem collects
 * dirty rectangles and a pending item range, PeriodicUpdate waits until they are due, and
 * FlushLiveUpdate grows the scales and shows them. Printing and pictures use a graph of their own,
 * leaving the window's layout alone.
 */
#include "views/window/CvGraph.h"

#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/channels/CjeScale.h"
#include "core/CxxSentinel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "framework/CaaApp.h"
#include "platform/docview/CDocTemplate.h"
#include "framework/CaaPreview.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "views/window/CtGraph.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvGraphPreview.h"

#include <algorithm>
#include <cmath>

namespace {

// The high byte 2 marks a palette-relative RGB, here white, which GDI matches to the nearest entry
// of the selected palette.
constexpr COLORREF kBackground = 0x02FFFFFF;
constexpr UINT kCaptionCommand = 33606;

// Converts pixels to hundredths of a millimetre, 2540 to the inch: 528 pixels at 96 per inch give
// 13970. The product is taken in 64 bits because an int would overflow above about 845,000 pixels,
// and a resolution of zero gives 0 instead of a division by zero.
int ToHimetric(int pixels, int perInch) {
    return perInch > 0 ? static_cast<int>(static_cast<long long>(pixels) * 2540 / perInch) : 0;
}

// A zeroed RECT counts as empty, which is how m_dirtyRects marks a pane with nothing to repaint.
bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void Unite(RECT& into, const RECT& r) {
    if (IsEmptyRect(r))
        return;
    // An empty target is replaced, not merged, since its zero corner would stretch the union to
    // the window's origin.
    if (IsEmptyRect(into)) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// Tells whether a hint makes the present layout useless. OnUpdate asks only after its own switch,
// so a hint that returns there never gets here. The ranges depend on the order of the CjeHint
// enumerators: one inserted inside a range also rebuilds the layout.
bool RebuildsLayout(CjeHint hint) {
    switch (hint) {
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
    case CjeHint::LoggerStarted:
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::JoinDisplay:
    case CjeHint::PointStyle:
    case CjeHint::DeleteSelectionEnd:
    case CjeHint::ZoomView:
    case CjeHint::CompactEnd:
    case CjeHint::AxisChannelsSet:
        return true;
    default:
        return IsHintBetween(hint, CjeHint::CursorReset, CjeHint::TimeUnitChanged) ||
               IsHintBetween(hint, CjeHint::SimpleJoins, CjeHint::FitApplied) ||
               IsHintBetween(hint, CjeHint::CaptionEdited, CjeHint::CursorTracking) ||
               IsHintBetween(hint, CjeHint::ZoomReset, CjeHint::VariableAdjusted);
    }
}

// The caption's size on screen: the widest of its first 50 lines, then its height broken
// to that width.
SIZE MeasureCaption(CDC* dc, const CxxTString& text) {
    int width = 0;
    std::size_t start = 0;
    for (int line = 0; line < 50 && start <= text.size(); ++line) {
        std::size_t end = text.find(u'\n', start);
        if (end == CxxTString::npos)
            end = text.size();
        // The length leaves the newline out, so it adds nothing to the width. A text ending in a
        // newline gets one more, empty line and then stops.
        CSize extent =
            dc->GetTextExtent(text.substr(start, end - start).c_str(), static_cast<int>(end - start));
        width = std::max<int>(width, extent.cx);
        if (end == text.size())
            break;
        start = end + 1;
    }
    // DT_CALCRECT draws nothing; it sets the bottom to the height the text needs at this width.
    // Lines after the 50th were not measured and may wrap here, which makes the result taller, not
    // wider.
    RECT r{0, 0, width, 0};
    dc->DrawText(text.c_str(), static_cast<int>(text.size()), &r,
                 DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    return SIZE{width, r.bottom - r.top};
}

} // namespace

// The printer the picture takes its resolution from; none until the program installs the
// default printer's.
HDC (*CvGraph::s_defaultPrinterDC)() = nullptr;

CvGraph::CvGraph() : m_tools(std::make_unique<CtGraph>(this)) {}

// Defined here because deleting the tools through their unique_ptr needs the complete CtGraph
// class.
CvGraph::~CvGraph() = default;

CRuntimeClass* CvGraph::RuntimeClass() {
    return AfxRuntimeClassOf<CvGraph>("CvGraph");
}

const CCommandMap& CvGraph::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CursorStepCommandMap());
        m.On(kCaptionCommand, &CvGraph::OnCaption);
        m.OnUpdate(kCaptionCommand, &CvGraph::OnUpdateCaption);
        return m;
    }();
    return map;
}

// Ties the drawing to the view's current document. The source is kept between calls and made anew
// only when the document is another one, but it is refreshed each time so that the drawing gets
// the graph as it now stands.
bool CvGraph::AttachGraph() {
    CjeDoc* doc = GetEngineDoc();
    if (!doc)
        return false;
    if (!m_source || &m_source->GetDoc() != doc)
        m_source = std::make_unique<CvGraphSource>(*doc);
    m_graph.Attach(&m_source->Refresh(), m_source.get());
    return true;
}

// Leaves one pixel free on each side: a client area of 300 by 200 gives 1, 1, 299, 199.
RECT CvGraph::GraphRect() const {
    RECT r{};
    GetClientRect(&r);
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// Success means there is a window, an attached document and a valid layout, so callers may then
// open a client DC and use m_source without further checks. A layout that still fits the rectangle
// costs no device context.
bool CvGraph::EnsureLayout() {
    if (!m_hWnd || !AttachGraph())
        return false;
    const RECT rect = GraphRect();
    if (!m_graph.NeedsLayout(rect))
        return true;
    CClientDC dc(this);
    return m_graph.LayoutWithDC(&dc, rect);
}

bool CvGraph::HitTest(CdwGraphHit& hit) {
    if (!EnsureLayout())
        return false;
    m_graph.HitTest(hit);
    return true;
}

// --- painting --------------------------------------------------------------------------------

void CvGraph::OnDraw(CDC* pDC) {
    bool painted = false;
    {
        // The inner block ends the Paint, and with it the buffer copy and the palette, before a
        // failed drawing asks for another paint below.
        Paint paint(*this, pDC);
        if (!paint.Ready())
            return;
        CDC* dc = paint.Begin(kBackground);
        painted = AttachGraph() && m_graph.Paint(dc, GraphRect(), paint.Clip());
        // The overlay goes into the same buffer as the graph, so both reach the window in one
        // copy.
        if (painted)
            m_graph.RedrawOverlay(dc);
    }
    if (!painted)
        Invalidate(FALSE);
}

void CvGraph::InvalidateLayout() {
    // The pending items and dirty rectangles can be forgotten because the full repaint asked for
    // below covers them.
    m_pendingFirst = m_pendingLast = -1;
    for (RECT& r : m_dirtyRects)
        r = RECT{};
    m_graph.InvalidateLayout();
    m_graph.GraphDC().DeleteObjects();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Goes further than InvalidateLayout by dropping the drawing's bitmap as well.
void CvGraph::InvalidateAll() {
    m_graph.GraphDC().DeleteBitmap();
    InvalidateLayout();
}

void CvGraph::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    InvalidateLayout();
}

// --- update hints ----------------------------------------------------------------------------

void CvGraph::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    const CjeHint hint = note.hint;
    switch (hint) {
    case CjeHint::None: {
        AttachGraph();
        EnsureLayout();
        InvalidateLayout();
        CjeDoc* doc = GetEngineDoc();
        // The overlay is drawn at once only when the cursor stands on an item; a negative item
        // means it does not.
        if (doc && m_hWnd && doc->GetCursor().GetCursorItem() >= 0 && EnsureLayout()) {
            CClientDC dc(this);
            m_graph.ShowOverlay(&dc);
        }
        return;
    }
    case CjeHint::RunningTick:
        PeriodicUpdate();
        return;
    case CjeHint::LoggerStopped:
        // The flush does not ask the throttle, so the last items appear even when no refresh is
        // due, and UpdateWindow then paints the invalidated parts without waiting for the message
        // loop.
        FlushLiveUpdate();
        if (m_hWnd)
            UpdateWindow();
        return;
    case CjeHint::CursorMoved:
    case CjeHint::CursorShown:
    case CjeHint::CursorHidden: {
        // The overlay is drawn straight onto the window at positions taken from the layout;
        // without a layout only a full repaint can show the cursor.
        if (!EnsureLayout()) {
            InvalidateLayout();
            return;
        }
        CClientDC dc(this);
        if (hint == CjeHint::CursorMoved) {
            // Moving needs both the old and the new position, converted to the graph's own terms.
            // If either is missing, the overlay is just shown.
            const CjeCursorMove* move = note.CursorMove();
            if (move && move->from && move->to)
                m_graph.MoveOverlay(&dc, m_source->Convert(*move->from), m_source->Convert(*move->to));
            else
                m_graph.ShowOverlay(&dc);
        } else if (hint == CjeHint::CursorShown) {
            m_graph.ShowOverlay(&dc);
        } else {
            m_graph.HideOverlay(&dc);
        }
        return;
    }
    case CjeHint::CursorCleared:
        InvalidateAll();
        return;
    case CjeHint::PrinterDC:
        // A hint without a context leaves the page counts as they were.
        if (const CjePrinterDC* printer = note.Printer(); printer && printer->dc)
            SetupPages(printer->dc);
        return;
    case CjeHint::ItemOverwrite:
    case CjeHint::ItemRecorded:
        // A block of items recorded in one tick comes as one note.
        if (note.HasItem())
            for (int item = note.FirstItem(); item <= note.Item(); ++item)
                NoteItem(item, hint == CjeHint::ItemRecorded);
        return;
    // Nothing is repainted yet; CompactEnd, which RebuildsLayout lists, brings the new layout.
    case CjeHint::CompactBegin:
        return;
    case CjeHint::RecordingBegins:
        // Only the footer is repainted; the traces keep their place.
        if (EnsureLayout() && m_hWnd)
            InvalidateRect(&m_graph.GetFooterRect(), FALSE);
        return;
    case CjeHint::ViewActivated: {
        const CjeViewActivation* a = note.Activation();
        // The hint reaches every view, so each one acts only when it is the view named.
        if (a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        return;
    }
    default:
        break;
    }
    if (RebuildsLayout(hint) || IsRedrawHint(hint))
        InvalidateLayout();
}

// Keeps one item for the next flush in up to two forms: a rectangle for each pane when the graph
// is throttled, and a place in the pending range when the item is newly recorded.
void CvGraph::NoteItem(int item, bool pending) {
    if (!m_graph.IsThrottled() && !pending)
        return;
    if (m_graph.IsThrottled() && EnsureLayout()) {
        for (int pane = 0; pane < m_graph.GetPaneCount(); ++pane) {
            RECT r{};
            if (m_graph.GetItemRect(pane, r, item))
                Unite(m_dirtyRects[pane], r);
        }
    }
    if (pending) {
        // Here -1 stands for no pending item, so the first one must replace it, as a minimum would
        // keep -1. Items 12 and then 10 leave the range 10 to 12.
        m_pendingFirst = m_pendingFirst < 0 ? item : std::min(m_pendingFirst, item);
        m_pendingLast = std::max(m_pendingLast, item);
    }
}

// The time axis and the x channels grow with the data; true when a scale changed.
bool CvGraph::GrowScalesForItems(int count) {
    CjeDoc* doc = GetEngineDoc();
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    CjeGraph* graph = m_source ? m_source->GetGraph() : nullptr;
    if (!sys || !graph)
        return false;
    const CjeGraphParam& params = graph->GetParams();
    bool changed = false;
    for (CjeChannel* channel : {sys->GetItemChannel(), sys->GetTimeChannel()}) {
        if (!channel || !params.IsXChannel(channel))
            continue;
        // Only the last item is tried, which suffices as long as item numbers and times rise from
        // row to row. The index needs a count of at least 1, which FlushLiveUpdate checks.
        const double value = channel->GetValueAt(count - 1);
        if (value != kMissingValue && channel->GetScale().ExtendToValue(value, kMissingValue, kMissingValue))
            changed = true;
    }
    if (params.autoScaleWhileLogging) {
        // Items below m_scaledItems were taken in earlier: with 100 done and 130 present, items
        // 100 to 129 are tried. If the count has dropped to 80, the clamp gives 80 and the loop
        // tries none.
        const int first = std::clamp(m_scaledItems, 0, count);
        for (int pane = 0; pane < params.GetLayoutCount(); ++pane)
            for (CjeChannel* channel : {params.left[static_cast<std::size_t>(pane)],
                                        params.right[static_cast<std::size_t>(pane)]}) {
                if (!channel || params.IsXChannel(channel))
                    continue;
                for (int item = first; item < count; ++item) {
                    const double value = channel->GetValueAt(item);
                    // Missing, infinite and NaN values must not reach the scale, since one of them
                    // would spoil its limits.
                    if (value != kMissingValue && std::isfinite(value) &&
                        channel->GetScale().ExtendToValue(value, kMissingValue, kMissingValue))
                        changed = true;
                }
            }
    }
    // Recorded even when automatic scaling is off, so switching it on later takes in new items
    // only.
    m_scaledItems = count;
    return changed;
}

// Shows what NoteItem has collected, by the cheapest means that fits: a new layout if a scale
// grew, invalidated rectangles if the graph is throttled, or else the new items drawn straight
// onto the window.
void CvGraph::FlushLiveUpdate() {
    CjeDoc* doc = GetEngineDoc();
    if (!doc || !AttachGraph())
        return;
    const int count = doc->GetItemCount();
    if (count > 0 && GrowScalesForItems(count)) {
        // Other views may show the same channels, so they are told of the new scale. This view's
        // own InvalidateLayout also clears the pending range and the rectangles.
        Broadcast(CjeHint::AxisChannelChanged);
        InvalidateLayout();
        return;
    }
    if (!EnsureLayout()) {
        InvalidateLayout();
        return;
    }
    bool dirty = false;
    if (m_graph.IsThrottled())
        for (RECT& r : m_dirtyRects)
            if (!IsEmptyRect(r)) {
                dirty = true;
                if (m_hWnd)
                    InvalidateRect(&r, FALSE);
                r = RECT{};
            }
    // Skipped when rectangles were invalidated, because the coming paint draws the new items with
    // everything else in them.
    if (!dirty && m_pendingFirst >= 0 && m_hWnd) {
        CClientDC dc(this);
        // The overlay lies over the traces: lift it while new items go under it.
        m_graph.HideOverlayQuiet(&dc);
        const bool drawn = m_graph.DrawItems(&dc, m_pendingFirst, m_pendingLast);
        m_graph.RestoreOverlayQuiet(&dc);
        // If the items could not be added to the present picture, the whole graph is laid out and
        // painted again.
        if (!drawn)
            InvalidateLayout();
    }
    m_pendingFirst = m_pendingLast = -1;
}

// Runs on each tick but acts only when the throttle is due. Until then the rectangles and the
// range go on growing, so one flush can serve many ticks.
void CvGraph::PeriodicUpdate() {
    CjeDoc* doc = GetEngineDoc();
    CjeGraph* graph = m_source ? m_source->GetGraph() : nullptr;
    if (!doc || !graph)
        return;
    CjeUpdate& throttle = graph->GetThrottle();
    if (throttle.IsDue()) {
        bool dirty = false;
        for (const RECT& r : m_dirtyRects)
            dirty = dirty || !IsEmptyRect(r);
        if (m_pendingFirst >= 0 || (m_graph.IsThrottled() && dirty))
            FlushLiveUpdate();
        throttle.m_ownerValue = doc->GetItemCount();
        throttle.Elapsed();
    }
}

// --- mouse -----------------------------------------------------------------------------------

void CvGraph::OnLButtonDown(UINT nFlags, CPoint point) {
    // The tools work on the laid-out graph, so this and the other mouse handlers drop the event
    // when no layout can be made.
    if (EnsureLayout())
        m_tools->OnLButtonDown(nFlags, point);
}

void CvGraph::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        m_tools->OnLButtonDblClk(nFlags, point);
}

void CvGraph::OnLButtonUp(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        m_tools->OnLButtonUp(nFlags, point);
}

void CvGraph::OnRButtonDown(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        m_tools->OnRButtonDown(nFlags, point);
}

void CvGraph::OnRButtonDblClk(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        m_tools->OnRButtonDblClk(nFlags, point);
}

void CvGraph::OnRButtonUp(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        m_tools->OnRButtonUp(nFlags, point);
}

void CvGraph::OnMouseMove(UINT nFlags, CPoint point) {
    if (EnsureLayout())
        m_tools->OnMouseMove(nFlags, point);
}

// --- commands --------------------------------------------------------------------------------

void CvGraph::OnUpdateCaption(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetEngineDoc() && !IsLoggerRunning());
}

// False, whether for want of a layout or because no tool knows the id, lets OnPopupMenuCommand
// pass the command to the document.
bool CvGraph::OnToolMenuCommand(UINT id) {
    return EnsureLayout() && m_tools->OnMenuCommand(id);
}

// Makes a caption, has the user edit it, measures its text and hands it to the cursor for placing.
// The checks repeat those of OnUpdateCaption, since a command can arrive without its menu entry
// having been updated.
void CvGraph::OnCaption() {
    CjeDoc* doc = GetEngineDoc();
    if (!doc || IsLoggerRunning() || !EnsureLayout())
        return;
    CjeSys* sys = doc->GetSys();
    CjeCursor* cursor = m_source->GetCursor();
    if (!sys || !cursor)
        return;
    auto* caption = dynamic_cast<CjeCaption*>(sys->CreateSOB(CjeSOBKind::GraphCaption));
    if (!caption)
        return;
    if (CjeDocOwner* owner = doc->GetOwner())
        owner->UpdateAllViews(this, CjeHint::CursorTracking, caption);
    if (!caption->EditNew())
        return;
    try {
        CClientDC client(this);
        CdwGraphDC& gdc = m_graph.GraphDC();
        // The drawing's objects must exist before Begin, and the text is measured between Begin
        // and End, while the context is set up for the graph.
        gdc.CreateObjects(&client, m_source->GetGraphFont());
        if (gdc.Begin(&client)) {
            const SIZE size = MeasureCaption(&client, caption->m_text);
            gdc.End();
            const RECT rect = GraphRect();
            const int x0 = rect.left, y0 = rect.top;
            CjeCaptionPoint anchor, box, extent;
            // The anchor and the box are read only to be written back unchanged; just the extent
            // is replaced.
            caption->GetPosition(anchor, box, extent, nullptr, nullptr);
            // The extent is kept in relative units, so it is the distance between two converted
            // points. A text 80 pixels wide is measured from x0 to x0 + 84, the 4 being a margin.
            // The absolute value is needed because an axis may run against the pixels.
            extent.x = std::fabs(m_graph.RelativeX(x0 + size.cx + 4, y0) - m_graph.RelativeX(x0, y0));
            extent.y = std::fabs(m_graph.RelativeY(x0, y0 + size.cy + 4) - m_graph.RelativeY(x0, y0));
            caption->SetPosition(anchor, box, extent, nullptr, nullptr);
        }
    } catch (...) {
        // A caption without a measured size still gets placed; the drawing fits its text.
    }
    // The cursor holds the caption before its mode changes, so the new mode finds it there.
    cursor->caption = caption;
    cursor->SetMode(6, -1);
}

// --- printing and the picture ----------------------------------------------------------------

CPreviewView* CvGraph::NewPreview() {
    return new CvGraphPreview;
}

void CvGraph::SetupPages(CDC* printerDC) {
    if (!printerDC)
        return;
    m_printableWidth = printerDC->GetDeviceCaps(HORZRES);
    m_printableHeight = printerDC->GetDeviceCaps(VERTRES);
    m_pageWidth = std::max(1, printerDC->GetDeviceCaps(HORZRES));
    m_pageHeight = std::max(1, printerDC->GetDeviceCaps(VERTRES));
    // Rounds up to whole pages. A printer 4800 dots wide gives (4800 + 4800 - 1) / 4800 = 1; a
    // reported width of 0 makes the page width 1 and the quotient 0, which the maximum raises to
    // 1.
    m_pagesAcross = std::max(1, (m_printableWidth + m_pageWidth - 1) / m_pageWidth);
    m_pagesDown = std::max(1, (m_printableHeight + m_pageHeight - 1) / m_pageHeight);
    m_pageCount = m_pagesAcross * m_pagesDown;
    InvalidateLayout();
}

void CvGraph::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    const int page = static_cast<int>(pInfo ? pInfo->m_nCurPage : 1);
    const int across = std::max(1, m_pagesAcross);
    // Moves the origin to the page's part of the whole drawing, counting across and then down.
    // With two pages across, page 4 gives column 3 % 2 = 1 and row 3 / 2 = 1.
    pDC->SetWindowOrg(((page - 1) % across) * m_pageWidth, ((page - 1) / across) * m_pageHeight);
    Paint paint(*this, pDC, Paint::Target::Page);
    if (!paint.Ready())
        return;
    if (CjeDoc* doc = GetEngineDoc()) {
        // A separate source and graph are laid out for the page, so m_graph keeps its screen
        // layout while printing.
        CvGraphSource source(*doc);
        CdwGraph graph;
        graph.Attach(&source.Refresh(), &source);
        // Before SetupPages has stored a size, the context's own dimensions are used.
        const int width = m_printableWidth > 0 ? m_printableWidth : pDC->GetDeviceCaps(HORZRES);
        const int height = m_printableHeight > 0 ? m_printableHeight : pDC->GetDeviceCaps(VERTRES);
        graph.DrawAll(pDC, pInfo, RECT{0, 0, width, height});
    }
}

HENHMETAFILE CvGraph::CreatePicture() {
    CjeDoc* doc = GetEngineDoc();
    if (!doc)
        return nullptr;
    CDC printer;
    CDC* reference = nullptr;
    // Holds the window's context until the function returns, because reference points into it when
    // no printer is used.
    std::unique_ptr<CClientDC> client;
    if (s_defaultPrinterDC)
        if (HDC hdc = s_defaultPrinterDC(); hdc && printer.Attach(hdc))
            reference = &printer;
    // A missing hook, a null context or a failed attach all end here, with the window as the
    // reference; without a window there is no picture.
    if (!reference) {
        if (!m_hWnd)
            return nullptr;
        client = std::make_unique<CClientDC>(this);
        reference = client.get();
    }
    // The size is fixed in inches and turned into the reference's pixels: at 600 per inch it is
    // 3300 by 2100, which the frame below states as 13970 by 8890.
    const int width = static_cast<int>(reference->GetDeviceCaps(LOGPIXELSX) * 5.5);
    const int height = static_cast<int>(reference->GetDeviceCaps(LOGPIXELSY) * 3.5);
    // The frame in 0.01 mm, through the reference's resolution.
    const RECT frame{0, 0, ToHimetric(width, reference->GetDeviceCaps(LOGPIXELSX)),
                     ToHimetric(height, reference->GetDeviceCaps(LOGPIXELSY))};
    CMetaFileDC metafile;
    if (!metafile.CreateEnhanced(reference, nullptr, &frame, nullptr))
        return nullptr;
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    const bool remapped = app && app->SelectPalette(&metafile, previous);
    {
        // The inner block destroys this graph and its source before the metafile is closed, while
        // the context they drew on still exists.
        CvGraphSource source(*doc);
        CdwGraph graph;
        graph.Attach(&source.Refresh(), &source);
        graph.DrawAll(&metafile, nullptr, RECT{0, 0, width, height});
    }
    if (app && !remapped)
        app->RestorePalette(&metafile, previous);
    // Closing ends the recording and yields the handle, which the caller then owns and must
    // delete.
    HENHMETAFILE picture = metafile.CloseEnhanced();
    if (reference == &printer)
        printer.DeleteDC();
    return picture;
}
