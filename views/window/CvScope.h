// The Scope window's view: every 100 ms its timer takes the scope part's newest sweep and
// redraws the signal pane, no faster than its own paints allow, drawing a sweep's later
// points at once without a repaint; it hands the mouse to the scope tools, offers the
// scope's menu, prints one page and makes a 5.5 x 3.5 inch picture. It stands in the main
// frame while the scope runs, or in its own child frame.
#pragma once

#include "framework/CaaWndTimer.h"
#include "platform/docview/CDocTemplate.h"
#include "platform/metafile/MetaFile.h"
#include "views/scope/CdwScope.h"
#include "views/scope/CtScope.h"
#include "views/window/CvDataView.h"

class CjeScope;

class CvScope : public CvDataView, public CtScopeHost {
public:
    static constexpr UINT kSweepPeriodMs = 100;
    // The picture's size in inches, whatever the window's.
    static constexpr double kPictureWidthInches = 5.5;
    static constexpr double kPictureHeightInches = 3.5;

    CvScope();
    ~CvScope() override;
    static CRuntimeClass* RuntimeClass();

    // The first update (hint 0), as for a document just opened.
    void OnInitialUpdate() override { OnUpdate(nullptr, 0, nullptr); }
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // --- what the document's scope commands call ---
    // Forgets the layout and repaints everything.
    void Relayout();
    // Binds the panes to the document's scope part again, then relayouts.
    void Rebind();
    void InvalidateSignalPane();
    void InvalidateSignalPlot();
    void InvalidateSpectrumPlot();
    // One page at the printer's size.
    void SetupPages(CDC* printerDC) override;
    // A new enhanced metafile of both panes, owned by the caller; null when none can be made.
    HENHMETAFILE CreatePicture();

    // One step of the sweep timer: the newest sweep, then a repaint when one is due.
    void TimerStep();
    // The panes measured for the client area (with a client DC when they were not); false
    // when they cannot be.
    bool EnsureMeasured();

    // --- CtScopeHost ---
    CWnd* GetScopeWindow() override { return m_hWnd ? this : nullptr; }
    void ShowCursorText(const CxxTString& text) override;

    CdwScope& Panes() { return m_panes; }
    CtScope& Tools() { return m_tools; }
    CaaWndTimer& Timer() { return m_timer; }
    CjeScope* GetScope();
    SIZE GetPrintableSize() const { return SIZE{m_printableWidth, m_printableHeight}; }

protected:
    CPreviewView* NewPreview() override;
    bool OnToolMenuCommand(UINT id) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    // The panes bound to the document's scope part; false without one.
    bool BindPanes();
    RECT PanesRect() const;
    // The panes drawn into a rectangle of another device, bound afresh to the scope part.
    bool DrawInto(CDC* dc, const RECT& rect);

    CdwScope m_panes;
    CtScope m_tools;
    CaaWndTimer m_timer;
    int m_printableWidth = 0;
    int m_printableHeight = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_pagesAcross = 1;
    int m_pagesDown = 1;
};
