// Print preview: the pages a view prints, drawn into images at screen resolution and shown
// in a preview frame of their own, with a tool bar (print, next and previous page, one or
// two pages, zoom, close) and the page number on the status line. The view being previewed
// prints its pages exactly as it does on paper: the preview's context answers the printer's
// measurements and says it is printing.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/docview/CScrollView.h"

#include <memory>
#include <vector>

class CFrameWnd;

// The preview tool bar's commands.
constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;
constexpr UINT AFX_ID_PREVIEW_NUMPAGE = 0xE301;
constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;
constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;
constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;
constexpr UINT AFX_ID_PREVIEW_ZOOMIN = 0xE305;
constexpr UINT AFX_ID_PREVIEW_ZOOMOUT = 0xE306;

class CPreviewView : public CScrollView {
public:
    CPreviewView();
    ~CPreviewView() override;

    // Takes the view to preview and renders its first page; false when the view refuses to
    // print or no printer can be had.
    BOOL SetPrintView(CView* pPrintView);
    CView* GetPrintView() const { return m_pPrintView; }
    CFrameWnd* GetPreviewFrame() const { return m_pPreviewFrame; }

    // The first page shown; pages beyond the document's end are not shown.
    void SetCurrentPage(UINT nPage, BOOL bClearRatios = TRUE);
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPagesShown() const { return m_nPages; }
    // The last page the view has, or 0 while it is not known.
    UINT GetLastPage() const;
    int GetZoomState() const { return m_nZoomState; }
    // The image of the n-th page shown (0 or 1), null when none.
    const CBitmap* GetPageBitmap(int slot) const;
    // The page number shown in a slot (0 or 1), 0 when the slot shows none.
    UINT GetShownPage(int slot) const;
    // The printer's measurements the pages are drawn with.
    CDC& GetPrinterDC() { return m_printerDC; }
    // Where a rectangle of a shown page's image (in its pixels) stands in the client area,
    // rounded outward; empty when the slot shows no page.
    CRect PageToClient(int slot, const RECT& pagePixels) const;
    // Draws that part of a shown page again from the view being previewed and repaints only
    // it on screen, so a small change does not cost a whole page; false when the slot shows
    // no page or nothing of the rectangle lies on it.
    bool RedrawPageArea(int slot, const RECT& pagePixels);

    // Page texts go to the status line of the preview frame.
    virtual void OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed);
    // Closes the preview (the preview frame goes once the current message is done).
    void ClosePreview();

    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    void OnPreviewClose();
    void OnNextPage();
    void OnPrevPage();
    void OnNumPageChange();
    void OnZoomIn();
    void OnZoomOut();
    void OnPreviewPrint();
    void OnUpdateNextPage(CCmdUI* pCmdUI);
    void OnUpdatePrevPage(CCmdUI* pCmdUI);
    void OnUpdateNumPageChange(CCmdUI* pCmdUI);
    void OnUpdateZoomIn(CCmdUI* pCmdUI);
    void OnUpdateZoomOut(CCmdUI* pCmdUI);

    std::unique_ptr<CPrintInfo> m_pPreviewInfo;

protected:
    void PostNcDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    friend class CView;
    bool RenderPage(UINT page, CBitmap& out);
    void Refresh();
    // Where the pages shown stand (in the scrolled view's coordinates) and the whole size.
    int PageRects(CRect rects[2], CSize& total) const;

    CView* m_pPrintView = nullptr;
    CFrameWnd* m_pPreviewFrame = nullptr;
    CDC m_printerDC; // the printer's measurements for the pages
    std::u16string m_printerFile;
    UINT m_nCurrentPage = 1;
    UINT m_nPages = 1;
    UINT m_nKnownLastPage = 0;
    int m_nZoomState = 0;
    CSize m_fitSize; // the client size the whole pages fit at the first zoom
    std::unique_ptr<CBitmap> m_pages[2];
    bool m_begun = false;
};
