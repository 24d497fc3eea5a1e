// The Graph window's view: it draws the document's graph part through the graph picture,
// follows the engine document's update hints down to single new items while a logger
// runs, hands the mouse to the graph tools, steps the cursor, creates captions, and
// prints, previews and exports the graph as a picture.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "platform/metafile/MetaFile.h"
#include "views/graph/CdwGraph.h"
#include "views/window/CvDataView.h"
#include "views/window/CvGraphSource.h"

#include <memory>

class CtGraph;

class CvGraph : public CvDataView {
public:
    CvGraph();
    ~CvGraph() override;
    static CRuntimeClass* RuntimeClass();

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    void InvalidateLayout();
    void InvalidateAll();
    void FlushLiveUpdate();
    // The graph laid out for the client area now (with a client DC); false when it cannot be.
    bool EnsureLayout();
    bool HitTest(CdwGraphHit& hit);

    // --- printing and the picture ---
    void SetupPages(CDC* printerDC) override;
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

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    CPreviewView* NewPreview() override;
    bool OnToolMenuCommand(UINT id) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    void OnUpdateCaption(CCmdUI* pCmdUI);

private:
    // The graph attached to the engine's current state; false without an engine document.
    bool AttachGraph();
    RECT GraphRect() const;
    void PeriodicUpdate();
    void NoteItem(int item, bool pending);
    bool GrowScalesForItems(int count);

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
    std::unique_ptr<CvGraphSource> m_source;
    // Items recorded when the scales last grew with the data (auto-scale while logging).
    int m_scaledItems = 0;
};
