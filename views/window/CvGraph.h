// The Graph window's view: it draws the document's graph part through the graph picture,
// follows the engine document's update hints down to single new items while a logger
// runs, hands the mouse to the graph tools, steps the cursor, creates captions, and
// prints, previews and exports the graph as a picture.
#pragma once

#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CView.h"
#include "platform/metafile/MetaFile.h"
#include "views/graph/CdwGraph.h"
#include "views/window/CvGraphSource.h"

#include <memory>

class CjeDoc;
class CtGraph;
class CvDocSite;

class CvGraph : public CView {
public:
    CvGraph();
    ~CvGraph() override;
    static CRuntimeClass* RuntimeClass();

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    void InvalidateLayout();
    void InvalidateAll();
    void FlushLiveUpdate();
    // The graph laid out for the client area now (with a client DC); false when it cannot be.
    bool EnsureLayout();
    bool HitTest(CdwGraphHit& hit);

    // --- printing and the picture ---
    void PrintOrPreview(bool preview);
    void StartPreview();
    void SetupPages(CDC* printerDC);
    // A new enhanced metafile of the graph, owned by the caller; null when none can be made.
    HENHMETAFILE CreatePicture();

    void OnCaption();

    // The default printer's context for the picture's resolution, null without a print
    // queue; the program installs it, tests give their own.
    static HDC (*s_defaultPrinterDC)();

    CdwGraph& Graph() { return m_graph; }
    CvGraphSource* Source() { return m_source.get(); }
    CtGraph& Tools() { return *m_tools; }
    int GetPendingFirst() const { return m_pendingFirst; }
    int GetPendingLast() const { return m_pendingLast; }
    const RECT& GetDirtyRect(int pane) const { return m_dirtyRects[pane]; }
    int GetPageCount() const { return m_pageCount; }
    CjeDoc* GetEngineDoc();
    CvDocSite* GetSite() const;

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnWindowPosChanging(WINDOWPOS* lpwndpos) override;
    void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    void OnCursorStep(UINT id);
    void OnUpdateCaption(CCmdUI* pCmdUI);
    BOOL OnPopupMenuCommand(UINT id);
    void OnPrintDirect();

private:
    // The graph attached to the engine's current state; false without an engine document.
    bool AttachGraph();
    RECT GraphRect() const;
    void PeriodicUpdate();
    void NoteItem(int item, bool pending);
    bool GrowScalesForItems(int count);
    void Broadcast(CjeHint hint, CjeHintPayload payload = {});
    bool IsLoggerIdle();

    CdwGraph m_graph;
    std::unique_ptr<CtGraph> m_tools;
    int m_pendingFirst = -1;
    int m_pendingLast = -1;
    RECT m_dirtyRects[3]{};
    int m_printableWidth = 0;
    int m_printableHeight = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_pagesAcross = 1;
    int m_pagesDown = 1;
    int m_pageCount = 1;
    std::unique_ptr<CvGraphSource> m_source;
    // Items recorded when the scales last grew with the data (auto-scale while logging).
    int m_scaledItems = 0;
};
