// What every window of the program's document does the same way, written once.
//
// CvDataViewOf<TView> holds the steps any of them takes through the document's site,
// whatever framework view it is built on (the Notes window on the plain view, the Movie
// window on the player, the Model window on the scroll view): the site and the engine
// document, the hints it sends, the layout record fed by both ends of a move, and the
// print and preview routing around the window's own page count and preview class, with
// the printer context broadcast to every view before and after.
//
// CvDataView is the plain view of the Graph, Chart, Table and Scope windows. It adds the
// paint preamble (clip box, palette, back buffer) and the commands they share: the
// popup-menu entries the tools may take, the direct print, and the cursor steps.
#pragma once

#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/docview/CPreviewView.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/docview/CView.h"
#include "platform/gdi/CDC.h"
#include "views/window/CvDocSite.h"

class CPalette;
class CaaApp;
class CjeDoc;

// The engine document of a site, null without one.
CjeDoc* CvEngineDocOf(CvDocSite* site);
// Whether the engine document's logger is recording now.
bool CvIsLoggerRunning(CjeDoc* doc);
// Sends a hint with its payload to every view of the engine document, as from `sender`.
void CvBroadcast(CjeDoc* doc, CView* sender, CjeHint hint, CjeHintPayload payload);
// Opens the print preview (which owns `preview` after); a failure is told to the user.
void CvOpenPreview(CView& view, CPreviewView* preview);

template <class TView>
class CvDataViewOf : public TView {
public:
    CvDocSite* GetSite() const { return DocSiteOf(this->GetDocument()); }
    CjeDoc* GetEngineDoc() { return CvEngineDocOf(GetSite()); }
    bool IsLoggerRunning() { return CvIsLoggerRunning(GetEngineDoc()); }

    // The print dialog, or the preview; the views are told of the default printer after.
    void PrintOrPreview(bool preview) {
        if (preview) {
            StartPreview();
            return;
        }
        this->OnFilePrint();
        BroadcastPrinterDC();
    }
    void StartPreview() {
        CvOpenPreview(*this, NewPreview());
        BroadcastPrinterDC();
    }
    // The pages of the printer the PrinterDC hint brought last.
    virtual int GetPageCount() const { return 1; }
    // Counts the pages for a printer's context (the PrinterDC hint brings it).
    virtual void SetupPages(CDC*) {}

    // The dialog starts on the default printer's page count.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
        BroadcastPrinterDC();
        pInfo->SetMaxPage(static_cast<UINT>(GetPageCount()));
        return this->DoPreparePrinting(pInfo);
    }
    // The chosen printer's context goes to every view, which count their pages for it.
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override {
        if (GetSite())
            BroadcastPrinterDC(pDC, pInfo);
        else
            SetupPages(pDC);
        LimitPrintPages(pInfo, GetPageCount());
        TView::OnBeginPrinting(pDC, pInfo);
    }

protected:
    // The view's own preview class (the framework's by default), owned by the preview after.
    virtual CPreviewView* NewPreview() { return new CPreviewView; }
    void OnPrintDirect() {
        this->OnFilePrintDirect();
        BroadcastPrinterDC();
    }
    void Broadcast(CjeHint hint, CjeHintPayload payload = {}) {
        CvBroadcast(GetEngineDoc(), this, hint, payload);
    }
    // Every view gets the printer context with the PrinterDC hint; without one, the site
    // makes it from the printer defaults.
    void BroadcastPrinterDC(CDC* dc = nullptr, CPrintInfo* info = nullptr) {
        if (CvDocSite* site = GetSite())
            site->BroadcastPrinterDC(dc, info);
    }
    // The layout record hears of a move, size, show or hide before it and after it.
    void OnWindowPosChanging(WINDOWPOS* lpwndpos) override {
        if (CvDocSite* site = GetSite())
            site->OnWindowPosChange(this, lpwndpos);
        TView::OnWindowPosChanging(lpwndpos);
    }
    void OnWindowPosChanged(WINDOWPOS* lpwndpos) override {
        TView::OnWindowPosChanged(lpwndpos);
        if (CvDocSite* site = GetSite())
            site->OnWindowPosChange(this, lpwndpos);
    }
    // The job's last page once the printer is known: its page count, or the last page asked
    // for when that comes first (a range past the end still prints the last page). The
    // count is set first: "all pages" asked for before it was known means all of them,
    // however many there were when the dialog showed.
    static void LimitPrintPages(CPrintInfo* pInfo, int pageCount) {
        const UINT count = static_cast<UINT>(pageCount > 1 ? pageCount : 1);
        pInfo->SetMaxPage(count);
        const UINT from = pInfo->GetFromPage(), to = pInfo->GetToPage();
        const UINT asked = from > to ? from : to;
        pInfo->SetMaxPage(asked == 0 ? 1 : (asked < count ? asked : count));
    }
};

class CvDataView : public CvDataViewOf<CView> {
public:
    // The popup-menu commands and the direct print.
    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    // The shared commands and the cursor steps, for the windows that step the cursor.
    static const CCommandMap& CursorStepCommandMap();

    int GetPageCount() const override { return m_pageCount; }
    void SetupPages(CDC* printerDC) override = 0;

protected:
    // One paint or printed page of the window. Nothing is to be drawn when the clip box is
    // empty, or when selecting the program's palette changed the system's: every view then
    // repaints, and drawing now would loop. On leaving, the back buffer goes to the target
    // and the palette is given back.
    class Paint {
    public:
        enum class Target { Window, Page };
        Paint(CvDataView& view, CDC* target, Target kind = Target::Window);
        ~Paint();
        Paint(const Paint&) = delete;
        Paint& operator=(const Paint&) = delete;
        bool Ready() const { return m_ready; }
        const RECT& Clip() const { return m_clip; }
        // Where to draw the window: the program's back buffer, cleared to `buffer`, or the
        // target itself (printing, or no back buffer) filled with `direct`.
        CDC* Begin(COLORREF buffer, COLORREF direct);
        CDC* Begin(COLORREF background) { return Begin(background, background); }

    private:
        CvDataView& m_view;
        CDC* m_target;
        CaaApp* m_app;
        CPalette* m_previous = nullptr;
        RECT m_clip{};
        CDC m_memory;
        CDC* m_buffered = nullptr;
        bool m_selected = false;
        bool m_ready = false;
    };

    // A popup-menu command the window's tools take; false passes it to the document.
    virtual bool OnToolMenuCommand(UINT) { return false; }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; } // the painting fills its own background

    BOOL OnPopupMenuCommand(UINT id);
    void OnCursorStep(UINT id);

    int m_pageCount = 1;
};
