/*
 * Ties a window to a document and takes that document to the screen or to paper through one
 * drawing method. Commands are tried on the view first and then on its document, while activation
 * and destroy messages keep the frame's active view current. A print command fills a job record
 * and hands it to PrintJob, which calls the overridable hooks in a fixed order: prepare, begin,
 * then context setup and printing page by page, then end. The job record carries the state between
 * these steps, including the failure text the user sees.
 */
#include "platform/docview/CView.h"

#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CPaintDC.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/windows/CWinApp.h"

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// m_pDocument is not assigned here: the document's AddView and RemoveView keep it in step with the
// list of views. Null just leaves the old document, and setting the same document again does
// nothing.
void CView::SetDocument(CDocument* pDocument) {
    if (m_pDocument == pDocument)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (pDocument)
        pDocument->AddView(this);
}

CFrameWnd* CView::GetParentFrame() const {
    // The walk starts at the parent, so with nested frames the innermost one wins.
    for (CWnd* w = GetParent(); w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    }
    return nullptr;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (bActivate && pActivateView == this)
        SetFocus();
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A refused activation is respected: the frame keeps the active view it had.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    return result;
}

void CView::OnDestroy() {
    // The frame must let go of this view before the window is gone; if another view is active, the
    // frame is left alone.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// Empty, with no call to the base, so the end of the window does not free the C++ object here.
void CView::PostNcDestroy() {}

const CCommandMap& CView::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CWnd::ClassCommandMap());
        m.On(ID_FILE_PRINT, &CView::OnFilePrint);
        m.On(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect);
        // This handler is virtual, so the entry reaches a derived view's override; the two print
        // handlers above are not, and a view shapes them through the hooks of PrintJob.
        m.On(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview);
        return m;
    }();
    return map;
}

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
    // The sender is skipped, so a null sender repaints this view too. The hint is ignored here:
    // the whole window is redrawn.
    if (pSender != this)
        Invalidate(TRUE);
}

void CView::OnDraw(CDC*) {}

void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    // A view that never said how many pages it has prints one.
    if (pInfo && pDC && pDC->IsPrinting() && pInfo->GetMaxPage() == CPrintInfo::kUnknownMaxPage)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    // The page number is not used here, so a view of several pages must shift the origin in
    // OnPrepareDC or override this method; otherwise the pages all look alike.
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    // The job starts from the printer or file chosen before (Print Setup, the last print
    // dialog), else the system's default queue.
    bool haveTarget = !pInfo->m_printer.outputFile.empty() || !pInfo->m_printer.printerName.empty();
    if (!haveTarget) {
        // Loading defaults may replace the settings as a whole, so the name of the job is kept
        // aside and put back.
        const std::u16string documentName = pInfo->m_printer.documentName;
        if (pInfo->m_bPreview) {
            pInfo->m_printer = GetDefaultPrinterSettings();
        } else {
            haveTarget = GetPrinterDeviceDefaults(pInfo->m_printer);
        }
        if (!documentName.empty())
            pInfo->m_printer.documentName = documentName;
    }
    if (pInfo->m_printer.documentName.empty() && m_pDocument)
        pInfo->m_printer.documentName = m_pDocument->GetTitle();
    if (pInfo->m_bPreview)
        return TRUE;
    // A direct print with nowhere to go asks after all: the dialog offers a PDF file where
    // no printer is installed.
    if (pInfo->m_bDirect && haveTarget)
        return TRUE;
    return ToolkitPrintDialog(*pInfo) ? TRUE : FALSE;
}

namespace {

std::u16string Quoted(const std::u16string& text) {
    return u"\u201C" + text + u"\u201D";
}

// The printer or file of the job as a user names it.
std::u16string TargetWords(const PrinterSettings& printer) {
    if (!printer.outputFile.empty())
        return u"the file " + Quoted(printer.outputFile);
    if (!printer.printerName.empty())
        return u"the printer " + Quoted(printer.printerName);
    return u"the default printer";
}

std::u16string Number(UINT n) {
    std::u16string text;
    // Digits are taken from the right and put in front: 120 gives "0", "20", "120". The test comes
    // last so that 0 still yields "0".
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n);
    return text;
}

} // namespace

BOOL CView::PrintJob(CPrintInfo& info) {
    info.m_failure.clear();
    // FALSE here leaves m_failure empty, which is how ReportPrintFailure knows a cancelled job
    // from a failed one.
    if (!OnPreparePrinting(&info))
        return FALSE;
    const PrinterSettings& printer = info.m_printer;
    CDC dc;
    if (!dc.Attach(CreatePrinterDC(printer))) {
        if (printer.outputFile.empty() && printer.printerName.empty())
            info.m_failure = u"No printer is installed. Print to a PDF file instead: choose "
                             u"\u201CPrint to File (PDF)\u201D in the print dialog.";
        else
            info.m_failure = u"Printing failed: " + TargetWords(printer) + u" could not be opened.";
        return FALSE;
    }
    const std::u16string title = printer.documentName.empty() ? u"Document" : printer.documentName;
    OnBeginPrinting(&dc, &info);
    bool ok = dc.StartDoc(title.c_str()) > 0;
    if (!ok) {
        if (!printer.outputFile.empty()) {
            const std::u16string why = FileWriteProblem(printer.outputFile);
            info.m_failure = u"Printing failed: " + TargetWords(printer) + u" could not be written." +
                             (why.empty() ? u"" : u"\n" + why);
        } else {
            info.m_failure = u"Printing failed: " + TargetWords(printer) + u" did not accept the print job.";
        }
    }
    // Read after OnBeginPrinting, so a page range set by that hook still counts.
    const UINT from = info.GetFromPage(), to = info.GetToPage();
    // A device that cannot make copies itself (a PDF file) gets the pages once per copy.
    const int copies = ok ? PrinterCopiesToDraw(dc.GetSafeHdc()) : 0;
    // Copies come out as whole sets: pages 1 to 2 in 3 copies are drawn as 1 2 1 2 1 2.
    for (int copy = 0; ok && copy < copies; ++copy) {
        for (info.m_nCurPage = from; ok && info.m_nCurPage <= to; ++info.m_nCurPage) {
            info.m_bContinuePrinting = TRUE;
            // The mapping is reset for each page, so an origin moved by OnPrepareDC for one page
            // does not add up on the next.
            dc.SetMapMode(MM_TEXT);
            dc.SetViewportOrg(0, 0);
            dc.SetWindowOrg(0, 0);
            OnPrepareDC(&dc, &info);
            // Ends this copy without an error. With an unknown page count, page 1 prints and page
            // 2 stops here, before StartPage, so no blank page comes out.
            if (!info.m_bContinuePrinting)
                break;
            if (dc.StartPage() <= 0) {
                info.m_failure = u"Printing failed: page " + Number(info.m_nCurPage) +
                                 u" could not be started on " + TargetWords(printer) + u".";
                ok = false;
                break;
            }
            info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
            // Must follow OnPrepareDC: the full page area is turned into the logical units the
            // view has just chosen.
            dc.DPtoLP(&info.m_rectDraw);
            OnPrint(&dc, &info);
            if (dc.EndPage() <= 0) {
                info.m_failure = u"Printing failed: page " + Number(info.m_nCurPage) +
                                 u" could not be finished on " + TargetWords(printer) + u".";
                ok = false;
            }
        }
    }
    if (ok) {
        ok = dc.EndDoc() > 0;
        if (!ok)
            info.m_failure =
                u"Printing failed: the document could not be finished on " + TargetWords(printer) + u".";
    } else {
        dc.AbortDoc();
    }
    // Runs after a failed job too, so what OnBeginPrinting set up can be released; it is not
    // reached when the context could not be opened.
    OnEndPrinting(&dc, &info);
    return ok;
}

void CView::ReportPrintFailure(const CPrintInfo& info) {
    // Cancelled is no failure; anything else the user hears of, with where and why.
    if (!info.m_failure.empty())
        AfxMessageBox(info.m_failure.c_str(), MB_ICONERROR | MB_OK);
}

void CView::OnFilePrint() {
    CPrintInfo info;
    if (!PrintJob(info))
        ReportPrintFailure(info);
}

void CView::OnFilePrintDirect() {
    CPrintInfo info;
    info.m_bDirect = TRUE;
    if (!PrintJob(info))
        ReportPrintFailure(info);
}
