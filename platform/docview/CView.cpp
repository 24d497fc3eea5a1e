#include "platform/docview/CView.h"

#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/CPaintDC.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/windows/CWinApp.h"

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::SetDocument(CDocument* pDocument) {
    if (m_pDocument == pDocument)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (pDocument)
        pDocument->AddView(this);
}

CFrameWnd* CView::GetParentFrame() const {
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
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    return result;
}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {}

const CCommandMap& CView::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CWnd::ClassCommandMap());
        m.On(ID_FILE_PRINT, &CView::OnFilePrint);
        m.On(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect);
        m.On(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview);
        return m;
    }();
    return map;
}

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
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
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (pInfo->m_printer.outputFile.empty() && pInfo->m_printer.printerName.empty())
        pInfo->m_printer = GetDefaultPrinterSettings();
    if (pInfo->m_printer.documentName.empty() && m_pDocument)
        pInfo->m_printer.documentName = m_pDocument->GetTitle();
    if (pInfo->m_bDirect || pInfo->m_bPreview)
        return TRUE;
    PrintDialogHook dialog = GetPrintDialogHook();
    return !dialog || dialog(*pInfo);
}

BOOL CView::PrintJob(CPrintInfo& info) {
    if (!OnPreparePrinting(&info))
        return FALSE;
    CDC dc;
    if (!dc.Attach(CreatePrinterDC(info.m_printer)))
        return FALSE;
    const std::u16string title =
        info.m_printer.documentName.empty() ? u"Document" : info.m_printer.documentName;
    OnBeginPrinting(&dc, &info);
    bool ok = dc.StartDoc(title.c_str()) > 0;
    const UINT from = info.GetFromPage(), to = info.GetToPage();
    for (info.m_nCurPage = from; ok && info.m_nCurPage <= to; ++info.m_nCurPage) {
        info.m_bContinuePrinting = TRUE;
        dc.SetMapMode(MM_TEXT);
        dc.SetViewportOrg(0, 0);
        dc.SetWindowOrg(0, 0);
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        if (dc.StartPage() <= 0) {
            ok = false;
            break;
        }
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        dc.DPtoLP(&info.m_rectDraw);
        OnPrint(&dc, &info);
        if (dc.EndPage() <= 0)
            ok = false;
    }
    if (ok)
        ok = dc.EndDoc() > 0;
    else
        dc.AbortDoc();
    OnEndPrinting(&dc, &info);
    return ok;
}

void CView::OnFilePrint() {
    CPrintInfo info;
    PrintJob(info);
}

void CView::OnFilePrintDirect() {
    CPrintInfo info;
    info.m_bDirect = TRUE;
    PrintJob(info);
}
