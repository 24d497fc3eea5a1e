/*
 * Shows a view's print output on screen, in a frame window of its own with a toolbar and a status
 * line. DoPrintPreview builds the frame and hands the view to SetPrintView, which must succeed
 * first because it makes the CPrintInfo and the printer DC that rendering measures on.
 * SetCurrentPage then has the view print one or two pages into the bitmaps in m_pages; OnDraw
 * scales those stored images, so scrolling and zooming do not call the printed view again. The
 * page range, the bitmaps and the zoom state together decide which toolbar buttons are enabled.
 */
#include "platform/docview/CPreviewView.h"

#include "platform/docview/CControlBar.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CWinApp.h"
#include "platform/gdi/GdiObjects.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// Preview pages are drawn at a screen's resolution: sharp enough to read, small enough to
// keep two pages in memory.
constexpr int kPreviewDpi = 96;

// Runs parallel to kPreviewLabels: DoPrintPreview puts label i on button i, so both arrays need
// the same order and length.
const UINT kPreviewButtons[] = {AFX_ID_PREVIEW_PRINT,   AFX_ID_PREVIEW_NEXT,   AFX_ID_PREVIEW_PREV,
                                AFX_ID_PREVIEW_NUMPAGE, AFX_ID_PREVIEW_ZOOMIN, AFX_ID_PREVIEW_ZOOMOUT,
                                AFX_ID_PREVIEW_CLOSE};
const char16_t* const kPreviewLabels[] = {u"&Print...", u"&Next Page", u"Pr&ev Page", u"&Two Page",
                                          u"Zoom &In",  u"Zoom &Out",  u"&Close"};

// The frame the pages are shown in. It owns the preview view and deletes itself (and with
// it the view) when its window goes.
class PreviewFrame : public CFrameWnd {
public:
    std::unique_ptr<CPreviewView> m_view;
    CToolBar m_tool;
    CStatusBar m_status;
    // Set once that frame has been told a preview began. It is still null when DoPrintPreview
    // fails and destroys the window, so no unmatched end is announced.
    CFrameWnd* m_notified = nullptr;

protected:
    void OnDestroy() override {
        if (m_notified)
            m_notified->OnSetPreviewMode(FALSE);
        m_notified = nullptr;
        CFrameWnd::OnDestroy();
    }
    // DoPrintPreview makes the frame with new and gives up its pointer, so the frame has to free
    // itself when its window is gone.
    void PostNcDestroy() override { delete this; }
};

// The page texts hold %u (or %d) where the page numbers go.
std::u16string FormatPages(const std::u16string& format, UINT first, UINT second) {
    std::u16string out;
    // The first placeholder takes first, later ones second: "Pages %u-%u" with 3 and 4 gives
    // "Pages 3-4". A percent sign before another character is copied as it stands.
    int used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u'u' || format[i + 1] == u'd')) {
            const std::string n = std::to_string(used++ == 0 ? first : second);
            out.append(n.begin(), n.end());
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

} // namespace

CPreviewView::CPreviewView() = default;

CPreviewView::~CPreviewView() = default;

BOOL CView::DoPrintPreview(CPreviewView* pPreview) {
    // Takes ownership at once, so the early returns below free the preview view too.
    std::unique_ptr<CPreviewView> owned(pPreview);
    if (!owned)
        return FALSE;
    CWinApp* app = AfxGetApp();
    // The application's main window is preferred, if it is a frame; otherwise the frame around
    // this view is told of the preview and lends its rectangle.
    auto* notified = app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
    if (!notified)
        notified = GetParentFrame();
    CRect place(40, 40, 840, 680);
    if (notified)
        notified->GetWindowRect(&place);

    auto made = std::make_unique<PreviewFrame>();
    if (!made->Create(nullptr, u"Print Preview", WS_OVERLAPPEDWINDOW, place))
        return FALSE;
    // From here the frame's window owns it: it deletes itself when it goes.
    PreviewFrame* frame = made.release();
    // The plain pointer is kept because the next line moves ownership into the frame.
    CPreviewView* preview = owned.get();
    frame->m_view = std::move(owned);
    preview->m_pPreviewFrame = frame;
    frame->m_tool.Create(frame);
    frame->m_tool.SetButtons(kPreviewButtons, static_cast<int>(std::size(kPreviewButtons)));
    for (int i = 0; i < static_cast<int>(std::size(kPreviewLabels)); ++i)
        frame->m_tool.SetButtonText(i, kPreviewLabels[i]);
    frame->m_status.Create(frame);
    const UINT panes[] = {ID_SEPARATOR};
    frame->m_status.SetIndicators(panes, 1);
    // SetPrintView comes first, so a view that declines to prepare gets no preview window. The
    // pane id is the one the frame's layout looks for; the 100 by 100 rectangle only serves until
    // RecalcLayout places the view.
    if (!preview->SetPrintView(this) || !preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                                         CRect(0, 0, 100, 100), frame, AFX_IDW_PANE_FIRST)) {
        // Destroying the window deletes the frame and, through m_view, the preview, so neither
        // pointer may be used after this.
        frame->DestroyWindow();
        return FALSE;
    }
    frame->SetActiveView(preview);
    frame->RecalcLayout();
    if (notified) {
        notified->OnSetPreviewMode(TRUE);
        frame->m_notified = notified;
    }
    frame->ShowWindow(SW_SHOW);
    // The first page is set once the frame is laid out and shown, because Refresh takes the size
    // to fit pages into from the client area.
    preview->SetCurrentPage(preview->m_pPreviewInfo->GetMinPage());
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    return TRUE;
}

void CView::OnFilePrintPreview() {
    DoPrintPreview(new CPreviewView);
}

BOOL CPreviewView::SetPrintView(CView* pPrintView) {
    m_pPrintView = pPrintView;
    m_pPreviewInfo = std::make_unique<CPrintInfo>();
    // Set before OnPreparePrinting, so that the view can tell a preview from a real print run
    // while it prepares.
    m_pPreviewInfo->m_bPreview = TRUE;
    if (!pPrintView || !pPrintView->OnPreparePrinting(m_pPreviewInfo.get()))
        return FALSE;
    // The printer's page at the preview's resolution; its document is never started, so
    // nothing is written.
    PrinterSettings settings = m_pPreviewInfo->m_printer;
    // Changes a copy, so the settings in m_pPreviewInfo stay as they were prepared. The resolution
    // fixes the bitmap size: a printable width of 8 inches comes to 768 pixels.
    settings.resolution = kPreviewDpi;
    settings.printerName.clear();
    settings.outputFile = QDir::temp().filePath("upex-preview-unused.pdf").toStdU16String();
    if (!m_printerDC.Attach(CreatePrinterDC(settings)))
        return FALSE;
    pPrintView->OnBeginPrinting(&m_printerDC, m_pPreviewInfo.get());
    // Records that OnBeginPrinting has run, so that ClosePreview sends the matching OnEndPrinting.
    // The failing returns above leave it unset.
    m_begun = true;
    return TRUE;
}

// Zero means the end is not known yet, and callers test for that before comparing. A maximum
// stated in the print info wins over the one RenderPage finds by running past the end.
UINT CPreviewView::GetLastPage() const {
    if (m_pPreviewInfo && m_pPreviewInfo->GetMaxPage() != CPrintInfo::kUnknownMaxPage)
        return m_pPreviewInfo->GetMaxPage();
    return m_nKnownLastPage;
}

const CBitmap* CPreviewView::GetPageBitmap(int slot) const {
    return slot >= 0 && slot < 2 ? m_pages[slot].get() : nullptr;
}

UINT CPreviewView::GetShownPage(int slot) const {
    // Slot 0 holds the current page and slot 1 the one after it: with page 4 current, slot 1 gives
    // 5. Zero means the slot holds no image.
    return slot >= 0 && slot < 2 && m_pages[slot] ? m_nCurrentPage + static_cast<UINT>(slot) : 0;
}

// Scales a rectangle in bitmap pixels to the page's place on screen, then takes off the scroll
// position. A bitmap 800 wide shown 400 wide at left 12 turns 101..201 into 61..114 when
// unscrolled: 50.5 rounds down to 50 and 100.5 up to 101, each then moved a pixel outward.
CRect CPreviewView::PageToClient(int slot, const RECT& pagePixels) const {
    CRect rects[2];
    CSize total;
    const int shown = PageRects(rects, total);
    const CBitmap* page = GetPageBitmap(slot);
    BITMAP bm{};
    if (slot < 0 || slot >= shown || !page || !page->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return CRect(0, 0, 0, 0);
    const CRect& r = rects[slot];
    const double sx = static_cast<double>(r.Width()) / bm.bmWidth;
    const double sy = static_cast<double>(r.Height()) / bm.bmHeight;
    const CPoint at = GetScrollPosition();
    // Outward, and a pixel more: the page is scaled with smoothing, which spreads a changed
    // pixel into its neighbours.
    return CRect(r.left + static_cast<int>(std::floor(pagePixels.left * sx)) - 1 - at.x,
                 r.top + static_cast<int>(std::floor(pagePixels.top * sy)) - 1 - at.y,
                 r.left + static_cast<int>(std::ceil(pagePixels.right * sx)) + 1 - at.x,
                 r.top + static_cast<int>(std::ceil(pagePixels.bottom * sy)) + 1 - at.y);
}

// Has the view print again into part of a page image already held, which spares rendering the
// whole page. The rectangle is in bitmap pixels; an empty slot, or an area wholly outside the
// page, gives false.
bool CPreviewView::RedrawPageArea(int slot, const RECT& pagePixels) {
    CBitmap* page = slot >= 0 && slot < 2 ? m_pages[slot].get() : nullptr;
    BITMAP bm{};
    if (!page || !page->GetBitmap(&bm) || !m_pPrintView || !m_pPreviewInfo)
        return false;
    CRect area(std::max<LONG>(pagePixels.left, 0), std::max<LONG>(pagePixels.top, 0),
               std::min<LONG>(pagePixels.right, bm.bmWidth), std::min<LONG>(pagePixels.bottom, bm.bmHeight));
    if (area.IsRectEmpty())
        return false;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return false;
    CBitmap* old = dc.SelectObject(page);
    // Filled before OnPrepareDC, while one unit is still one pixel; the view may set another
    // mapping there, and the same numbers would cover a different area.
    dc.FillSolidRect(&area, RGB(255, 255, 255));
    // Only the area is drawn over; the rest of the image stays as it was.
    CRgn region;
    region.CreateRectRgnIndirect(&area);
    dc.SelectClipRgn(&region);
    dc.SetAttribDC(m_printerDC.GetSafeHdc());
    dc.m_bPrinting = TRUE;
    CPrintInfo& info = *m_pPreviewInfo;
    info.m_nCurPage = m_nCurrentPage + static_cast<UINT>(slot);
    info.m_bContinuePrinting = TRUE;
    m_pPrintView->OnPrepareDC(&dc, &info);
    // The whole page, not just the area, so that the view lays it out as in a full rendering.
    // DPtoLP must follow OnPrepareDC because it converts with the mapping set there.
    info.m_rectDraw.SetRect(0, 0, bm.bmWidth, bm.bmHeight);
    dc.DPtoLP(&info.m_rectDraw);
    m_pPrintView->OnPrint(&dc, &info);
    dc.SetAttribDC(dc.GetSafeHdc());
    dc.m_bPrinting = FALSE;
    // GDI lets a bitmap be selected into one DC at a time, so it has to be released here before
    // OnDraw can select it.
    dc.SelectObject(old);
    if (m_hWnd) {
        const CRect shown = PageToClient(slot, area);
        InvalidateRect(&shown, FALSE);
    }
    return true;
}

// Draws one page into out and returns false when there is no such page. It also finds the end of a
// document of unknown length, which SetCurrentPage relies on.
bool CPreviewView::RenderPage(UINT page, CBitmap& out) {
    CPrintInfo& info = *m_pPreviewInfo;
    if (page < info.GetMinPage() || (GetLastPage() && page > GetLastPage()))
        return false;
    const int width = m_printerDC.GetDeviceCaps(HORZRES), height = m_printerDC.GetDeviceCaps(VERTRES);
    if (width <= 0 || height <= 0 || !out.CreateBitmap(width, height, 1, 32, nullptr))
        return false;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return false;
    CBitmap* old = dc.SelectObject(&out);
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    // Drawn into the image, measured on the printer, and printing as far as the view knows.
    dc.SetAttribDC(m_printerDC.GetSafeHdc());
    dc.m_bPrinting = TRUE;
    info.m_nCurPage = page;
    info.m_bContinuePrinting = TRUE;
    m_pPrintView->OnPrepareDC(&dc, &info);
    // A view that does not know its page count in advance ends the job by clearing
    // m_bContinuePrinting in OnPrepareDC.
    bool drawn = info.m_bContinuePrinting != FALSE;
    if (drawn) {
        info.m_rectDraw.SetRect(0, 0, width, height);
        dc.DPtoLP(&info.m_rectDraw);
        m_pPrintView->OnPrint(&dc, &info);
    } else if (page > info.GetMinPage()) {
        // If the view stops at page 6, the last page is 5. A stop on the very first page records
        // nothing, as no page comes before it.
        m_nKnownLastPage = page - 1;
    }
    dc.SetAttribDC(dc.GetSafeHdc());
    dc.m_bPrinting = FALSE;
    dc.SelectObject(old);
    return drawn;
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL) {
    if (!m_pPreviewInfo)
        return;
    nPage = std::max(nPage, m_pPreviewInfo->GetMinPage());
    if (UINT last = GetLastPage(); last && nPage > last)
        nPage = last;
    // Rendered into a new bitmap, so the pages on display stay in place until the new one is
    // settled.
    auto first = std::make_unique<CBitmap>();
    // A failed page leads to a try with the one before, down to the first page. If that fails too,
    // slot 0 is left empty.
    if (!RenderPage(nPage, *first)) {
        // The document ended before this page: show its last one.
        if (nPage > m_pPreviewInfo->GetMinPage())
            return SetCurrentPage(nPage - 1);
        first.reset();
    }
    m_nCurrentPage = nPage;
    m_pages[0] = std::move(first);
    m_pages[1].reset();
    UINT shown = m_pages[0] ? 1 : 0;
    if (m_nPages == 2) {
        auto second = std::make_unique<CBitmap>();
        // When no second page can be drawn, one page is shown although m_nPages stays 2, so a
        // later move can show a pair again.
        if (RenderPage(nPage + 1, *second)) {
            m_pages[1] = std::move(second);
            shown = 2;
        }
    }
    if (!GetLastPage() && m_pages[0]) {
        // Whether a page follows the last one shown decides the Next button.
        CBitmap probe;
        // The image is thrown away; the call is made for its effect on m_nKnownLastPage. With page
        // 3 shown alone and the view stopping at page 4, the last page becomes 3 and Next is
        // disabled.
        RenderPage(nPage + shown, probe);
    }
    // At least 1 is passed, because the last page number is worked out as nPage + count - 1 and a
    // count of 0 would name the page before.
    OnDisplayPageNumber(m_nCurrentPage, std::max(shown, 1u));
    Refresh();
}

void CPreviewView::OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) {
    // The description holds the text for one page, a line break, then the text for two. "Page
    // %u\nPages %u-%u" with page 3 and two pages shown gives "Pages 3-4"; without a line break the
    // same text serves both cases.
    const std::u16string& desc = m_pPreviewInfo->m_strPageDesc;
    const std::size_t nl = desc.find(u'\n');
    std::u16string format =
        nPagesDisplayed == 1 ? desc.substr(0, nl) : (nl == std::u16string::npos ? desc : desc.substr(nl + 1));
    format = format.substr(0, format.find(u'\n'));
    const std::u16string text = FormatPages(format, nPage, nPage + nPagesDisplayed - 1);
    // SendMessage returns only after the message is handled, so the pointer into the local text
    // stays valid long enough.
    if (m_pPreviewFrame)
        m_pPreviewFrame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CPreviewView::Refresh() {
    if (m_hWnd) {
        if (m_nZoomState == 0) {
            // The scroll range is cleared before the client size is read, so that scroll bars left
            // from a zoomed state do not shrink the area the page is fitted to.
            SetScrollSizes(MM_TEXT, CSize(0, 0));
            CRect client;
            GetClientRect(&client);
            m_fitSize = client.Size();
        } else {
            CRect rects[2];
            CSize total;
            PageRects(rects, total);
            SetScrollSizes(MM_TEXT, total);
        }
        Invalidate(TRUE);
    }
    if (m_pPreviewFrame && m_pPreviewFrame->m_hWnd)
        m_pPreviewFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
}

// Lays out the pages in unscrolled view coordinates and returns one past the last slot that has a
// rectangle. Total starts at the fitted size and grows with zoomed pages, which gives Refresh its
// scroll range.
int CPreviewView::PageRects(CRect rects[2], CSize& total) const {
    const int pageSlots = m_pages[1] ? 2 : 1;
    const int margin = 12;
    // There is a margin on both sides of each page. A fitted size of 836 by 1024 gives two slots
    // of (836 - 36) / 2 = 400 by 1000.
    const int slotWidth = (m_fitSize.cx - margin * (pageSlots + 1)) / pageSlots;
    const int slotHeight = m_fitSize.cy - 2 * margin;
    total = m_fitSize;
    int shown = 0;
    for (int i = 0; i < pageSlots; ++i) {
        const CBitmap* page = m_pages[i].get();
        BITMAP bm{};
        if (!page || !page->GetBitmap(&bm) || bm.bmWidth <= 0 || slotWidth <= 0 || slotHeight <= 0)
            continue;
        // The whole page fits its slot at the first zoom; each zoom step doubles it, and the
        // pages then stand side by side in a view that scrolls.
        double scale = std::min(static_cast<double>(slotWidth) / bm.bmWidth,
                                static_cast<double>(slotHeight) / bm.bmHeight);
        // Doubles per step: 1, 2 or 4 times the fitted scale. Two 800 by 1000 pages in 400 by 1000
        // slots start at 0.5; one step in they are full size, the second at x = 12 + 812 = 824,
        // and total.cx is 1636.
        scale *= 1 << m_nZoomState;
        const int w = static_cast<int>(bm.bmWidth * scale), h = static_cast<int>(bm.bmHeight * scale);
        int x, y;
        if (m_nZoomState == 0) {
            x = margin + i * (slotWidth + margin) + std::max(0, (slotWidth - w) / 2);
            y = margin + std::max(0, (slotHeight - h) / 2);
        } else {
            x = margin + i * (w + margin);
            y = margin;
        }
        rects[i] = CRect(x, y, x + w, y + h);
        total.cx = std::max<LONG>(total.cx, x + w + margin);
        total.cy = std::max<LONG>(total.cy, y + h + margin);
        shown = i + 1;
    }
    return shown;
}

void CPreviewView::OnDraw(CDC* pDC) {
    CRect rects[2];
    CSize total;
    const int shown = PageRects(rects, total);
    CRect client;
    GetClientRect(&client);
    const CPoint at = GetScrollPosition();
    // Covers the larger of the pages' extent and the visible area, so no strip beside a small page
    // is left unpainted.
    pDC->FillSolidRect(at.x, at.y, std::max<LONG>(total.cx, client.Width() + at.x),
                       std::max<LONG>(total.cy, client.Height() + at.y), RGB(128, 128, 128));
    for (int i = 0; i < shown; ++i) {
        const CBitmap* page = m_pages[i].get();
        BITMAP bm{};
        if (!page || !page->GetBitmap(&bm))
            continue;
        const CRect& r = rects[i];
        // A shadow, drawn first so that the page covers all of it but a strip at the right and
        // bottom.
        pDC->FillSolidRect(r.left + 4, r.top + 4, r.Width(), r.Height(), RGB(64, 64, 64));
        CDC source;
        source.CreateCompatibleDC(pDC);
        CBitmap* old = source.SelectObject(const_cast<CBitmap*>(page));
        pDC->SetStretchBltMode(HALFTONE);
        pDC->StretchBlt(r.left, r.top, r.Width(), r.Height(), &source, 0, 0, bm.bmWidth, bm.bmHeight,
                        SRCCOPY);
        source.SelectObject(old);
        CBrush black(RGB(0, 0, 0));
        CRect frame(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
        pDC->FrameRect(&frame, &black);
    }
}

void CPreviewView::OnSize(UINT nType, int cx, int cy) {
    // While zoomed, the fitted size is kept, so resizing the window does not change the scale of
    // the pages. Refresh reads the size again on the return to the first zoom state.
    if (m_nZoomState == 0)
        m_fitSize = CSize(cx, cy);
    CScrollView::OnSize(nType, cx, cy);
}

void CPreviewView::OnUpdate(CView*, LPARAM, CObject*) {
    // The bitmaps do not follow changes in the document, so an update renders the shown pages
    // anew, whatever the hint.
    SetCurrentPage(m_nCurrentPage);
}

void CPreviewView::ClosePreview() {
    if (m_begun && m_pPrintView)
        m_pPrintView->OnEndPrinting(&m_printerDC, m_pPreviewInfo.get());
    // Cleared so that a second close does not send OnEndPrinting again.
    m_begun = false;
    if (m_pPreviewFrame && m_pPreviewFrame->m_hWnd) {
        m_pPreviewFrame->ShowWindow(SW_HIDE);
        // Posted rather than destroyed at once: this runs inside a command handler of the view
        // that the frame deletes. Hiding the frame first makes it vanish immediately.
        m_pPreviewFrame->PostMessage(WM_CLOSE);
    }
}

// Deliberately empty: the frame's m_view owns this object, and deleting it here as well would free
// it twice.
void CPreviewView::PostNcDestroy() {}

const CCommandMap& CPreviewView::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CView::ClassCommandMap());
        m.On(AFX_ID_PREVIEW_CLOSE, &CPreviewView::OnPreviewClose);
        m.On(AFX_ID_PREVIEW_NEXT, &CPreviewView::OnNextPage);
        m.On(AFX_ID_PREVIEW_PREV, &CPreviewView::OnPrevPage);
        m.On(AFX_ID_PREVIEW_NUMPAGE, &CPreviewView::OnNumPageChange);
        m.On(AFX_ID_PREVIEW_ZOOMIN, &CPreviewView::OnZoomIn);
        m.On(AFX_ID_PREVIEW_ZOOMOUT, &CPreviewView::OnZoomOut);
        m.On(AFX_ID_PREVIEW_PRINT, &CPreviewView::OnPreviewPrint);
        m.OnUpdate(AFX_ID_PREVIEW_NEXT, &CPreviewView::OnUpdateNextPage);
        m.OnUpdate(AFX_ID_PREVIEW_PREV, &CPreviewView::OnUpdatePrevPage);
        m.OnUpdate(AFX_ID_PREVIEW_NUMPAGE, &CPreviewView::OnUpdateNumPageChange);
        m.OnUpdate(AFX_ID_PREVIEW_ZOOMIN, &CPreviewView::OnUpdateZoomIn);
        m.OnUpdate(AFX_ID_PREVIEW_ZOOMOUT, &CPreviewView::OnUpdateZoomOut);
        return m;
    }();
    return map;
}

void CPreviewView::OnPreviewClose() {
    ClosePreview();
}

void CPreviewView::OnNextPage() {
    // Moves on by one page even when two are shown, so 3 and 4 become 4 and 5. A step past a known
    // end is brought back by SetCurrentPage.
    SetCurrentPage(m_nCurrentPage + 1);
}

void CPreviewView::OnPrevPage() {
    // The page number is unsigned, so the test also keeps 0 - 1 from wrapping round to a huge
    // page.
    if (m_nCurrentPage > 1)
        SetCurrentPage(m_nCurrentPage - 1);
}

void CPreviewView::OnNumPageChange() {
    m_nPages = m_nPages == 1 ? 2 : 1;
    SetCurrentPage(m_nCurrentPage);
}

void CPreviewView::OnZoomIn() {
    m_nZoomState = std::min(m_nZoomState + 1, 2);
    Refresh();
}

void CPreviewView::OnZoomOut() {
    m_nZoomState = std::max(m_nZoomState - 1, 0);
    Refresh();
}

void CPreviewView::OnPreviewPrint() {
    // The view is read before closing and nothing of this object is used afterwards. ClosePreview
    // comes first so that the preview's OnEndPrinting precedes the real print run.
    CView* view = m_pPrintView;
    ClosePreview();
    if (view && view->m_hWnd)
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
    // Compares the rightmost page shown: with 3 and 4 on display and 4 the last, Next is disabled.
    // While the end is unknown it stays enabled.
    const UINT lastShown = m_nCurrentPage + (m_pages[1] ? 1 : 0);
    pCmdUI->Enable(!GetLastPage() || lastShown < GetLastPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
    // The label names the layout a click switches to, not the current one.
    pCmdUI->SetText(m_nPages == 1 ? u"&Two Page" : u"&One Page");
    pCmdUI->Enable(GetLastPage() != 1);
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nZoomState < 2);
}

void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nZoomState > 0);
}
