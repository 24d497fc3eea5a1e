// The main window's full-frame displays. A modal display takes the main frame over through
// the frame's preview switch: the document windows give way to one view of its own with its
// bars, and leaving brings back the windows and the view that was active. The scope's
// display is one: the Scope view with the scope acquisition bar and the generator and
// spectrum bar, from the scope's start to its stop. Closing the main window while a display
// is up asks the display to close instead; the scope's close stops the scope. While a print
// preview holds the main window the scope shows in its own Scope child frame instead.
#pragma once

#include "app/bars/CbarScope.h"
#include "app/bars/CbarScope2.h"
#include "engine/acquisition/CjeScopeLink.h"

#include <memory>

class CControlBar;
class CDocument;
class CFrameWnd;
class CMainFrame;
class CView;
class CVexloraDoc;
class CvScope;

class CMainFrameModal {
public:
    // Becomes the current modal display of the process.
    CMainFrameModal();
    virtual ~CMainFrameModal();
    CMainFrameModal(const CMainFrameModal&) = delete;
    CMainFrameModal& operator=(const CMainFrameModal&) = delete;

    // The display the main frame's close asks; null when there is none.
    static CMainFrameModal* Current();

    virtual CView* GetView() const { return nullptr; }
    virtual CControlBar* GetFirstBar() { return nullptr; }
    virtual CControlBar* GetSecondBar() { return nullptr; }
    virtual CDocument* GetDocument() const { return nullptr; }

    virtual void SetView(CView*) {}
    virtual bool CreateBars(CFrameWnd*) { return false; }
    virtual bool BarsExist() const { return false; }
    virtual void DestroyBars() {}
    virtual void DeleteView() {}
    virtual void ActivateView(CView*, BOOL, CView*, CView*) {}
    // The frame's preview switch; the default is the framework's own.
    virtual void SetPreviewMode(CFrameWnd* frame, bool on);

    // Takes the main frame over; false (with the frame as it was) when the display cannot
    // be made.
    virtual bool Enter();
    // Gives the main frame back and shows the idle prompt.
    virtual void Leave();
    virtual void Close();
    virtual void CloseRequest() { Close(); }

    // The frame taken over: the application's main frame unless a test gives its own.
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    CMainFrame* GetFrame() const;
    CView* GetPreviousView() const { return m_previousView; }

protected:
    CMainFrame* m_frame = nullptr;
    CView* m_previousView = nullptr;
};

class CMainFrameScope : public CMainFrameModal, public CjeScopeScreen {
public:
    // The site passes the scope panel's input choice to the document; it outlives this.
    explicit CMainFrameScope(CbarScopeSite& site);
    ~CMainFrameScope() override;

    CView* GetView() const override;
    CControlBar* GetFirstBar() override { return &m_bar; }
    CControlBar* GetSecondBar() override { return &m_bar2; }
    CDocument* GetDocument() const override;

    void SetView(CView* view) override;
    bool CreateBars(CFrameWnd* frame) override;
    bool BarsExist() const override;
    void DestroyBars() override;
    void DeleteView() override;
    // Broadcasts the activation hint through the document.
    void ActivateView(CView* view, BOOL activate, CView* activated, CView* deactivated) override;
    // The main frame's own switch, which also takes the Scope window's keys.
    void SetPreviewMode(CFrameWnd* frame, bool on) override;
    // Stops the scope, whose stop closes the display.
    void CloseRequest() override;

    // Hint 129 with the four values while a document is attached.
    void PostToDocument(CView* view, BOOL activate, CView* activated, CView* deactivated);
    // Both bars bring their buttons in line with the scope at once.
    void UpdateBars();

    // --- the scope's screen ---
    bool CreateScopeView(CjeDoc* doc) override;
    void CloseScopeView(CjeDoc* doc) override;
    void RecalcLayout() override;
    void RedrawScopeView(CjeDoc* doc, bool whole) override;
    void ClearSensorCombos() override;
    CWnd* GetMainFrame() override;

    CvScope* GetScopeView() const { return m_view.get(); }
    CbarScope& ScopeBar() { return m_bar; }
    CbarScope2& WaveBar() { return m_bar2; }

private:
    CVexloraDoc* m_doc = nullptr;
    std::unique_ptr<CvScope> m_view;
    // A view whose window went while one of its own handlers may still be running; it is
    // deleted when the next display opens or this object goes.
    std::unique_ptr<CvScope> m_retired;
    CbarScope m_bar;
    CbarScope2 m_bar2;
};
