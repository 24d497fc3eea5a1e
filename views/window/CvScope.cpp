/*
 * Keeps two scope panes painted from a document part that a timer polls for new data. A lazily
 * measured layout ties the methods together: Relayout drops it, EnsureMeasured brings it back, and
 * mouse input reaches the tools only while it stands. TimerStep asks the part for a range of new
 * points, lets the part's throttle decide when to redraw, and chooses between a repaint through
 * OnDraw and drawing the points directly. Printing and the metafile picture go through DrawInto,
 * which binds panes of its own.
 */
#include "views/window/CvScope.h"

#include "engine/acquisition/CjeScope.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "framework/CaaApp.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvGraph.h"
#include "views/window/CvScopePreview.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kScopeBackground = 0x02FFFFFF;

// Converts pixels to 0.01 mm, 2540 to the inch, rounding down; the product is formed in 64 bits so
// that a large pixel count cannot overflow. 528 pixels at 96 per inch give 13970, and a resolution
// of 0 or less gives 0.
int ScopeHimetric(int pixels, int perInch) {
    return perInch > 0 ? static_cast<int>(static_cast<long long>(pixels) * 2540 / perInch) : 0;
}

// The hints after which the panes are measured again: whatever may change an axis, a
// channel, the mode or the display.
bool RelayoutsScope(CjeHint named) {
    const int hint = static_cast<int>(named);
    // Compares the enumerators' numeric values with both ends included, so the order in which
    // CjeHint declares them matters: a hint inserted between two bounds joins that range without
    // being named here.
    auto within = [hint](CjeHint first, CjeHint last) {
        return hint >= static_cast<int>(first) && hint <= static_cast<int>(last);
    };
    return named == CjeHint::NewDocument || named == CjeHint::PathChanged ||
           within(CjeHint::ClearedForInterface, CjeHint::ObjectShown) ||
           within(CjeHint::ModeChanged, CjeHint::RowsDeleted) ||
           within(CjeHint::CursorReset, CjeHint::ConstantDeleted) ||
           within(CjeHint::RuleChanged, CjeHint::GroupCreated) ||
           within(CjeHint::ModellerChanged, CjeHint::RowAdded) || named == CjeHint::DeleteSelectionEnd ||
           named == CjeHint::ZoomView || named == CjeHint::ValueEdited ||
           named == CjeHint::TextChannelChanged ||
           within(CjeHint::SimpleJoins, CjeHint::AnalysisSettingsRates) || named == CjeHint::OptionsChanged ||
           within(CjeHint::CaptionEdited, CjeHint::CursorTracking) ||
           within(CjeHint::ZoomReset, CjeHint::VariableAdjusted) || named == CjeHint::AxisChannelsSet;
}

} // namespace

CvScope::CvScope() : m_tools(&m_panes) {
    m_tools.CursorTool().SetHost(this);
    // OnTimer compares against this id, so it has to be set before the first update starts the
    // timer.
    m_timer.m_nTimerId = 1;
}

CvScope::~CvScope() = default;

CRuntimeClass* CvScope::RuntimeClass() {
    return AfxRuntimeClassOf<CvScope>("CvScope");
}

CjeScope* CvScope::GetScope() {
    CjeDoc* doc = GetEngineDoc();
    return doc ? dynamic_cast<CjeScope*>(&doc->GetScope()) : nullptr;
}

// Without a scope part this returns before m_panes is touched, so an earlier binding stays as it
// was.
bool CvScope::BindPanes() {
    CjeScope* scope = GetScope();
    if (!scope)
        return false;
    m_panes.Bind(scope);
    return true;
}

RECT CvScope::PanesRect() const {
    RECT r{};
    GetClientRect(&r);
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// A standing layout returns at once, without making a device context. Otherwise a window is
// needed, and the panes are bound first if no scope part is bound yet.
bool CvScope::EnsureMeasured() {
    if (m_panes.IsLaidOut())
        return true;
    if (!m_hWnd || (!m_panes.GetScope() && !BindPanes()))
        return false;
    CClientDC dc(this);
    return m_panes.Prepare(&dc, PanesRect());
}

void CvScope::ShowCursorText(const CxxTString& text) {
    if (CvDocSite* site = GetSite())
        site->ShowCursorPaneText(text);
}

// --- painting --------------------------------------------------------------------------------

void CvScope::OnDraw(CDC* pDC) {
    CjeScope* scope = m_panes.GetScope();
    // The start and end marks enclose the inner block, so the end is noted only after Paint's
    // destructor has run.
    if (scope)
        scope->m_update.MarkDrawStart();
    bool drawn = false;
    {
        Paint paint(*this, pDC);
        if (!paint.Ready())
            return;
        CDC* dc = paint.Begin(kScopeBackground);
        drawn = scope && m_panes.DrawPart(dc, PanesRect(), paint.Clip());
    }
    // A drawing that failed asks for another paint. Without a scope part none is requested, since
    // each empty paint would then bring on the next.
    if (!drawn && scope)
        Invalidate(FALSE);
    if (scope)
        scope->m_update.MarkDrawEnd();
}

void CvScope::Relayout() {
    // Only marks the layout as gone; the measuring waits for whoever needs it next, so several
    // hints in a row do not each cost a measurement. It also works before the window exists, when
    // only the repaint is left out.
    m_panes.SetLaidOut(false);
    m_panes.GetGraphDC().DeleteGdiObjects();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CvScope::Rebind() {
    BindPanes();
    Relayout();
}

void CvScope::InvalidateSignalPane() {
    // Without a layout the pane rectangles mean nothing, so the whole window is laid out and
    // repainted instead. The two plot methods below do the same.
    if (!m_panes.IsLaidOut()) {
        Relayout();
        return;
    }
    if (m_hWnd)
        InvalidateRect(&m_panes.SignalPane().GetPaneRect(), TRUE);
}

void CvScope::InvalidateSignalPlot() {
    if (!m_panes.IsLaidOut()) {
        Relayout();
        return;
    }
    const RECT& plot = m_panes.SignalPane().GetPlotRect();
    // A rectangle's right and bottom edges are outside the area that InvalidateRect repaints. One
    // pixel more takes them in: a plot ending at 300 also has its column 300 repainted.
    const RECT wider{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
    if (m_hWnd)
        InvalidateRect(&wider, TRUE);
}

void CvScope::InvalidateSpectrumPlot() {
    if (!m_panes.IsLaidOut()) {
        Relayout();
        return;
    }
    const RECT& plot = m_panes.SpectrumPane().GetPlotRect();
    const RECT wider{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
    if (m_hWnd)
        InvalidateRect(&wider, TRUE);
}

// --- the sweep timer ---------------------------------------------------------------------------

void CvScope::TimerStep() {
    CjeScope* scope = m_panes.GetScope();
    if (!scope)
        return;
    CjeScopeUpdate& throttle = scope->m_update;
    std::int32_t first = 0;
    std::int32_t last = 0;
    // The part reports through first and last which points are new; the throttle records them,
    // together with whether the panes still lack a layout.
    if (scope->OnTimer(first, last))
        throttle.NoteFrame(!m_panes.IsLaidOut(), first, last);
    // Leaving here skips MarkRedrawn, so what was noted stays with the throttle for a later timer
    // step.
    if (!throttle.IsRedrawDue())
        return;
    // A range starting at point 0 begins the curve anew, so the old one must be erased by a
    // repaint of the plot. Later points only extend what is on the screen: a range of 50 to 99 is
    // drawn straight onto the client area, and if that fails the pane is repainted.
    if (throttle.m_fullRedraw) {
        InvalidateSignalPane();
    } else if (throttle.m_rangeFirst == 0) {
        InvalidateSignalPlot();
    } else {
        bool drawn = false;
        if (m_hWnd && EnsureMeasured()) {
            CClientDC dc(this);
            drawn = m_panes.DrawRange(&dc, throttle.m_rangeFirst, throttle.m_rangeLast);
        }
        if (!drawn)
            InvalidateSignalPane();
    }
    // The bars' buttons follow the scope's state without waiting for the next idle time.
    if (CvDocSite* site = GetSite())
        site->UpdateScopeBars();
    throttle.MarkRedrawn();
}

void CvScope::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == m_timer.m_nTimerId)
        TimerStep();
    // The base class gets the message in either case, so timers with other ids still reach it.
    CView::OnTimer(nIDEvent);
}

// --- window messages ---------------------------------------------------------------------------

void CvScope::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    Relayout();
}

void CvScope::OnDestroy() {
    // The timer stops first, so that no sweep step comes while the view is being taken down, and
    // the base class is called last, while the cursor's removal can still use the window.
    m_timer.Stop(this);
    // The readings cursor goes with the view, and with it the readout.
    if (m_tools.CursorTool().IsShown() ||
        (m_panes.GetScope() && !m_panes.GetScope()->m_spectrum.cursorText.empty()))
        m_tools.CursorTool().Remove(nullptr);
    CView::OnDestroy();
}

// The tools work on the measured panes, so a mouse message is dropped when no layout can be made;
// the handlers below keep the same rule.
void CvScope::OnLButtonDown(UINT nFlags, CPoint point) {
    if (EnsureMeasured())
        m_tools.OnLButtonDown(this, nFlags, point);
}

void CvScope::OnLButtonUp(UINT nFlags, CPoint point) {
    if (EnsureMeasured())
        m_tools.OnLButtonUp(this, nFlags, point);
}

void CvScope::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (EnsureMeasured())
        m_tools.OnLButtonDblClk(this, nFlags, point);
}

void CvScope::OnRButtonDown(UINT nFlags, CPoint point) {
    if (EnsureMeasured())
        m_tools.OnRButtonDown(this, nFlags, point);
}

// The site is asked for the menu outside the layout check, so a right click reaches it even when
// the panes cannot be measured.
void CvScope::OnRButtonUp(UINT nFlags, CPoint point) {
    if (EnsureMeasured())
        m_tools.OnRButtonUp(this, nFlags, point);
    // The document offers the menu only while the scope is ready or capturing.
    if (CvDocSite* site = GetSite())
        site->ShowScopeMenu(POINT{point.x, point.y});
}

void CvScope::OnRButtonDblClk(UINT nFlags, CPoint point) {
    if (EnsureMeasured())
        m_tools.OnRButtonDblClk(this, nFlags, point);
}

void CvScope::OnMouseMove(UINT nFlags, CPoint point) {
    if (EnsureMeasured())
        m_tools.OnMouseMove(this, nFlags, point);
}

bool CvScope::OnToolMenuCommand(UINT id) {
    return EnsureMeasured() && m_tools.OnPopupCommand(id, this);
}

// --- update hints ------------------------------------------------------------------------------

void CvScope::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    switch (note.hint) {
    case CjeHint::None:
        BindPanes();
        EnsureMeasured();
        Relayout();
        if (m_hWnd)
            m_timer.Start(this, kSweepPeriodMs);
        return;
    case CjeHint::PrinterDC:
        if (const CjePrinterDC* printer = note.Printer(); printer && printer->dc)
            SetupPages(printer->dc);
        Relayout();
        return;
    case CjeHint::ViewActivated: {
        const CjeViewActivation* a = note.Activation();
        // The hint goes to the document's views alike, so each one answers only when it is the
        // view named.
        if (a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        return;
    }
    default:
        if (RelayoutsScope(note.hint))
            Relayout();
        return;
    }
}

// --- printing and the picture ------------------------------------------------------------------

bool CvScope::DrawInto(CDC* dc, const RECT& rect) {
    CjeScope* scope = GetScope();
    if (!scope)
        return false;
    // These panes are local and measured for the target device, so m_panes keeps its screen layout
    // while a page or picture is made.
    CdwScope panes;
    panes.Bind(scope);
    return panes.Draw(dc, nullptr, rect);
}

CPreviewView* CvScope::NewPreview() {
    return new CvScopePreview;
}

void CvScope::SetupPages(CDC* printerDC) {
    if (!printerDC)
        return;
    m_printableWidth = printerDC->GetDeviceCaps(HORZRES);
    m_printableHeight = printerDC->GetDeviceCaps(VERTRES);
    // The page is as large as the printable area, so both counts come to 1: a width of 4800 gives
    // (4800 + 4799) / 4800 = 1. The lower bounds prevent a division by zero when a device reports
    // no size.
    m_pageWidth = std::max(1, m_printableWidth);
    m_pageHeight = std::max(1, m_printableHeight);
    m_pagesAcross = std::max(1, (m_printableWidth + m_pageWidth - 1) / m_pageWidth);
    m_pagesDown = std::max(1, (m_printableHeight + m_pageHeight - 1) / m_pageHeight);
    m_pageCount = m_pagesAcross * m_pagesDown;
}

void CvScope::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    // Pages count from 1, and a missing pInfo means the first. With one page across, page 1 has
    // its origin at 0, 0 and page 2 would start one page height further down.
    const int page = static_cast<int>(pInfo ? pInfo->m_nCurPage : 1);
    const int across = std::max(1, m_pagesAcross);
    pDC->SetWindowOrg(((page - 1) % across) * m_pageWidth, ((page - 1) / across) * m_pageHeight);
    Paint paint(*this, pDC, Paint::Target::Page);
    if (!paint.Ready())
        return;
    // The device is asked directly when SetupPages has not stored a size.
    const int width = m_printableWidth > 0 ? m_printableWidth : pDC->GetDeviceCaps(HORZRES);
    const int height = m_printableHeight > 0 ? m_printableHeight : pDC->GetDeviceCaps(VERTRES);
    DrawInto(pDC, RECT{0, 0, width, height});
}

HENHMETAFILE CvScope::CreatePicture() {
    if (!GetScope())
        return nullptr;
    CDC printer;
    CDC* reference = nullptr;
    std::unique_ptr<CClientDC> client;
    if (CvGraph::s_defaultPrinterDC)
        if (HDC hdc = CvGraph::s_defaultPrinterDC(); hdc && printer.Attach(hdc))
            reference = &printer;
    if (!reference) {
        if (!m_hWnd)
            return nullptr;
        client = std::make_unique<CClientDC>(this);
        reference = client.get();
    }
    // At 96 pixels per inch the picture measures 528 by 336 pixels, and its frame 13970 by 8890
    // units of 0.01 mm, which is the same physical size at other resolutions.
    const int dpiX = reference->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = reference->GetDeviceCaps(LOGPIXELSY);
    const int width = static_cast<int>(dpiX * kPictureWidthInches);
    const int height = static_cast<int>(dpiY * kPictureHeightInches);
    // The frame in 0.01 mm, through the reference's resolution.
    const RECT frame{0, 0, ScopeHimetric(width, dpiX), ScopeHimetric(height, dpiY)};
    CMetaFileDC metafile;
    HENHMETAFILE picture = nullptr;
    if (metafile.CreateEnhanced(reference, nullptr, &frame, nullptr)) {
        CaaApp* app = CaaGetApp();
        CPalette* previous = nullptr;
        const bool remapped = app && app->SelectPalette(&metafile, previous);
        DrawInto(&metafile, RECT{0, 0, width, height});
        if (app && !remapped)
            app->RestorePalette(&metafile, previous);
        picture = metafile.CloseEnhanced();
    }
    // The attached printer context is deleted here, after the metafile made with it is closed; a
    // window context is released by its unique_ptr.
    if (reference == &printer)
        printer.DeleteDC();
    return picture;
}
