// Views: the windows that show a document. A view is the first stop of the command route;
// what it does not handle goes on to its document.
#pragma once

#include "platform/CWnd.h"

class CDocument;
class CFrameWnd;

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

protected:
    // A click in an inactive view makes it the active view of its frame.
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void OnDestroy() override;
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;
    friend class CDocument; // keeps the pointer in step with its list of views
};
