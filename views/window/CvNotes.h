// The Notes window's view: the document's notes one rich-text page at a time, in an editor
// that fills the window. The user writes and formats the page, turns, adds and deletes
// pages and locks them against editing; the page moves from the document into the editor
// when it is shown and back when it was changed and is left. A second, hidden editor only
// tells whether any page holds text, which the tool bar's notes button shows.
#pragma once

#include "core/CxxTString.h"
#include "media/CaaRichEditCtrl.h"
#include "platform/docview/CDocTemplate.h"
#include "views/window/CvDataView.h"

class CjeNotes;

class CvNotes : public CvDataViewOf<CView> {
public:
    static constexpr UINT kEditId = 35236;
    static constexpr UINT kTestEditId = 35255;
    // The text keeps this far from the window's edges, at 96 pixels per inch.
    static constexpr int kTextInset = 2;

    CvNotes();
    ~CvNotes() override;
    static CRuntimeClass* RuntimeClass();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The first update (hint 0), as for a document just opened.
    void OnInitialUpdate() override { OnUpdate(nullptr, 0, nullptr); }
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC*) override {}

    // Fits the frame to a client width of a pixels at b pixels per inch (a at or below 0: the
    // program's own width), within a share of the main window's client area, full height,
    // at its top left.
    void FitFrameWidth(int a, int b);
    // The frame's width limits for a client area of that width: 20 to 30 percent for the
    // program's own width, 10 to 40 percent for a width the user chose.
    static void FrameWidthLimits(int clientWidth, bool ownWidth, int& minimum, int& maximum);
    // The text inset in pixels at a resolution: 2 pixels at 96 pixels per inch.
    static int InsetForDpi(int dpi);

    void ShowPage();
    void StorePage();
    void StorePageIfModified();
    void SetCaption();
    // The caption a page count and current page give: "Notes" for one page or none.
    static CxxTString CaptionFor(int current, int count);

    bool IsLocked();
    bool IsPageLoaded() const { return m_pageLoaded; }
    bool IsPageModified() const { return m_pageModified; }
    POINT GetTextInset() const { return POINT{m_insetLeft, m_insetTop}; }
    CaaRichEditCtrl& Editor() { return m_edit; }
    CaaRichEditCtrl& TestEditor() { return m_test; }
    CjeNotes* GetNotes();

    // --- commands ---
    void OnPagePrevious();
    void OnPageNext();
    void OnPageAdd();
    void OnPageDelete();
    void OnLockToggle();
    void OnFont();
    void OnAlign(UINT id);
    void OnEditCommand(UINT id);

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;
    void OnSetFocus(CWnd* pOldWnd) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnEditChange();
    void OnUpdateCut(CCmdUI* pCmdUI);
    void OnUpdateCopy(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnUpdateUndo(CCmdUI* pCmdUI);
    void OnUpdateRedo(CCmdUI* pCmdUI);
    void OnUpdateUnlocked(CCmdUI* pCmdUI);
    void OnUpdateAlign(CCmdUI* pCmdUI);
    void OnUpdatePagePrevious(CCmdUI* pCmdUI);
    void OnUpdatePageNext(CCmdUI* pCmdUI);
    void OnUpdatePageAdd(CCmdUI* pCmdUI);
    void OnUpdatePageDelete(CCmdUI* pCmdUI);

private:
    void LayOut();
    void ApplyLock();
    // Every embedded object can be resized while the notes are unlocked, none while locked.
    void RefreshObjects();
    // After a page operation: the page shown, the editor focused, the caption set and the
    // main window's bars following the page count.
    void AfterPageChange(bool focus);
    int ScreenDpi(bool horizontal) const;

    CaaRichEditCtrl m_edit;
    CaaRichEditCtrl m_test;
    RECT m_clientRect{};
    RECT m_editRect{};
    int m_insetLeft = -1;
    int m_insetTop = -1;
    bool m_pageLoaded = false;
    bool m_pageModified = false;
};
