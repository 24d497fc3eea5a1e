// Multiple-document frames: the main frame holds an MDI client area in which every
// document window is a child frame. Commands go to the active child first (its view, its
// document, the child frame), then to the main frame and the application. A child frame
// can bring its own menu bar, which the main frame shows while that child is active.
#pragma once

#include "platform/docview/CFrameWnd.h"

#include <memory>
#include <vector>

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd() = default;
    ~CMDIFrameWnd() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, void* pContext = nullptr) override;
    // Makes the MDI client area; called once the frame window exists.
    virtual BOOL CreateClient(CMenu* pWindowMenu = nullptr);

    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDINext();
    void MDIPrev();
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    void MDICascade();
    void MDITile();
    // The child frames, the active (topmost) first.
    std::vector<CMDIChildWnd*> GetMDIChildren() const;
    CWnd* GetMDIClient() { return &m_wndMDIClient; }

    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The client area, or during a preview the frame's own pane (AFX_IDW_PANE_FIRST) in its
    // place; the document windows wait hidden behind it.
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void OnSetPreviewMode(BOOL bPreview) override;

    // Shows a menu bar for the active child (null: the frame's own menu).
    void MDISetMenu(HMENU hMenu);
    HMENU GetDefaultMenu() const { return m_menu.m_hMenu; }

    HWND m_hWndMDIClient = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // Asks to save every modified document shown in the children (a cancel keeps all open),
    // closes the documents templates made, then the frame.
    void OnClose() override;

private:
    friend class CMDIChildWnd;
    void OnChildActivated(CMDIChildWnd* child);

    CWnd m_wndMDIClient;
    HMENU m_hMenuShown = nullptr;
    std::shared_ptr<void> m_previewDocks; // the docked bars' extents when a preview began
};

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd() = default;
    ~CMDIChildWnd() override;

    // Creates the child in the frame's MDI client area.
    virtual BOOL Create(const char16_t* lpszClassName, const char16_t* lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CMDIFrameWnd* pParentWnd = nullptr,
                        void* pContext = nullptr);

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();

    void RecalcLayout(BOOL bNotify = TRUE) override;
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE) override;
    void ActivateFrame(int nCmdShow = -1) override;

    // The menu the main frame shows while this child is active (null: the frame's own).
    HMENU m_hMenuShared = nullptr;

protected:
    void OnDestroy() override;

private:
    friend class CMDIFrameWnd;
    CMDIFrameWnd* m_pMDIFrame = nullptr;
};
