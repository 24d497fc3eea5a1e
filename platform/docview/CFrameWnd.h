// Frames: top-level windows with a menu bar from the resource script, an accelerator table
// and an active view. A frame routes commands: active view, its document, the frame itself,
// then the application. Menu items are enabled, checked and relabelled by the update handlers
// on that route just before their popup opens; an item whose command nobody handles is
// disabled (m_bAutoMenuEnable).
//
// A frame that is a child of another frame (a document window inside the main window) leaves
// the application to its parent frame, so that the whole route reads view, document, child
// frame, main frame, application.
#pragma once

#include "platform/windows/CCmdUI.h"
#include "platform/windows/CMenu.h"
#include "platform/windows/CWnd.h"

#include <memory>
#include <vector>

class CView;
class CDocument;
class CControlBar;
class CDockState;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // The platform's "default" frame rectangle.
    static const RECT rectDefault;

    // Creates the frame; lpszMenuName names a menu resource for its menu bar.
    virtual BOOL Create(const char16_t* lpszClassName, const char16_t* lpszWindowName,
                        DWORD dwStyle = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CWnd* pParentWnd = nullptr, const char16_t* lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, void* pContext = nullptr);
    // Creates the frame from one resource id: the title (string), the menu and the accelerator
    // table of that id.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, void* pContext = nullptr);
    BOOL LoadAccelTable(const char16_t* lpszResourceName);

    CView* GetActiveView() const { return m_pViewActive; }
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // Places the view (the child with id AFX_IDW_PANE_FIRST) in the frame's client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }
    BOOL IsChildFrame() const { return (GetStyle() & WS_CHILD) != 0; }
    // Shows the frame with the show state (-1: shown as it was, a minimised one restored)
    // and makes it the active one.
    virtual void ActivateFrame(int nCmdShow = -1);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The status-line prompt of a command, asked for when a menu item or a bar button is
    // hovered and for the idle prompt (AFX_IDS_IDLEMESSAGE): here the first line of the
    // command's string-table text. A frame that chooses its prompts itself overrides it.
    virtual void GetMessageString(UINT nID, std::u16string& rMessage) const;
    // Tooltips of the frame's bars are asked for when they show (TTN_NEEDTEXTW to the
    // frame): a handler in the frame's own command map decides; without one, the tip is the
    // second line of the command's string-table text.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Control bars and docking (platform/docview/CControlBar.cpp). Sides are enabled in order; the
    // order decides which side a bar docks on when none is named.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, const RECT* lpRect = nullptr);
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID);
    // The caption: the frame's own title, with the active document's when the frame has
    // FWS_ADDTOTITLE (for MDI frames "frame - document").
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    std::u16string m_strTitle; // the frame's own title; empty: taken from the caption first set
    // A print preview of one of the frame's views begins (TRUE) or ends (FALSE).
    virtual void OnSetPreviewMode(BOOL bPreview) { m_bPreviewMode = bPreview; }
    BOOL m_bPreviewMode = FALSE;
    void GetDockState(CDockState& state) const;
    void SetDockState(const CDockState& state);
    std::vector<CControlBar*> m_listControlBars;
    // Frames made by a document template delete themselves (and the views they own) when
    // their window goes.
    BOOL m_bAutoDelete = FALSE;
    std::vector<std::unique_ptr<CObject>> m_ownedObjects;

    HACCEL m_hAccelTable = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    DWORD m_dwPromptContext = 0; // the help context of the frame's message boxes
    UINT m_nIDHelp = 0;

protected:
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    // The status line's text: a text (lParam) or the prompt of a command (wParam, through
    // GetMessageString of the frame that has the status line).
    void SetMessageText(WPARAM wParam, LPARAM lParam);
    // WM_MENUSELECT: a hovered command item prompts its command; the menu's closing (flags
    // 0xFFFF, no menu) brings the idle prompt back.
    void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);

    CView* m_pViewActive = nullptr;
    CMenu m_menu;
    std::vector<UINT> m_dockBarOrder;
    std::shared_ptr<void> m_dockMemo; // the dock state last set, while the bars stand as it put them
};
