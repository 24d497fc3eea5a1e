// Views: the windows that show a document. A view is the first stop of the command route;
// what it does not handle goes on to its document.
#pragma once

#include "platform/windows/CWnd.h"

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;
class CPreviewView;

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Joins the document's views (leaving the previous document's).
    void SetDocument(CDocument* pDocument);
    CFrameWnd* GetParentFrame() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The frame calls these when the view becomes or stops being the active one.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnInitialUpdate() {}
    // A document change; the hint says what changed (0 and no object: everything).
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);

    // Drawing: the same OnDraw paints the window, prints the pages and draws the preview.
    virtual void OnDraw(CDC* pDC);
    // Sets up the context's mapping before drawing; with print information, also says
    // whether the page asked for is still part of the document.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

    // Printing: prepare (the page count and the print dialog), begin, each page, end.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Shows the print dialog (unless the job is a preview, or direct with a printer or file
    // to go to); false when cancelled.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // Runs a whole print job on the job's printer; false when it was cancelled or failed,
    // with the reason of a failure in the job's m_failure.
    BOOL PrintJob(CPrintInfo& info);
    // Tells the user why the job failed (nothing for a cancelled one).
    static void ReportPrintFailure(const CPrintInfo& info);
    // The print commands: a failure is reported in a message box.
    void OnFilePrint();
    void OnFilePrintDirect();
    // The preview command shows the pages in a preview frame (platform/docview/CPreviewView.cpp);
    // views with their own preview class pass it to DoPrintPreview, which owns it after.
    virtual void OnFilePrintPreview();
    BOOL DoPrintPreview(CPreviewView* pPreview);
    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    void OnPaint() override;
    // A click in an inactive view makes it the active view of its frame.
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void OnDestroy() override;
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;
    friend class CDocument; // keeps the pointer in step with its list of views
};
