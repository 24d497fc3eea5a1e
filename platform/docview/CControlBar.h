// Control bars: the tool bar, the status bar and the docking bars around a frame's client
// area. Dockable bars live in the toolkit's dock areas and float in their own small windows;
// the frame turns where they are into a dock state (CDockState) and back, so a layout saved
// with a document puts the bars back where they were.
//
// Every bar is a child window of its frame: it gets the idle command-state updates
// (WM_IDLEUPDATECMDUI) and shows its buttons or panes enabled and checked as the command
// route says.
#pragma once

#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/CImageList.h"

#include <string>
#include <vector>

class CDockState;

// Bar ids and the dock bars of the four sides.
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

// Bar styles.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;

// Tool-bar button styles and image-list messages.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_DROPDOWN = 0x0080;
constexpr UINT TBBS_DISABLED = 0x04000000;
constexpr UINT TBBS_CHECKED = 0x01000000;
constexpr UINT ID_SEPARATOR = 0;
constexpr DWORD TBSTYLE_FLAT = 0x0800; // the toolkit's buttons are always flat
constexpr UINT TB_SETIMAGELIST = 1072;
constexpr UINT TB_GETIMAGELIST = 1073;
constexpr UINT TB_SETHOTIMAGELIST = 1076;
constexpr UINT TB_SETDISABLEDIMAGELIST = 1078;
constexpr UINT TB_GETDISABLEDIMAGELIST = 1079;

// Status-bar pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // The sides the bar may dock on (CBRS_ALIGN_*); 0 makes it a fixed bar.
    void EnableDocking(DWORD dwDockStyle);
    BOOL IsFloating() const;
    // The bar's window takes this size and the dock holding it follows, floating or docked,
    // as a small frame fits itself to a bar that changed its size.
    void FitDockTo(CSize size);
    // The width the toolkit gives the bar's caption where the bar stands, and the width the
    // whole caption takes, in pixels; both 0 while the bar shows no caption of its own.
    void GetCaptionWidths(int& room, int& text) const;
    // Shown (docked or floating), whether or not the frame is on screen.
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // The dock bar the bar sits in (AFX_IDW_DOCKBAR_*), AFX_IDW_DOCKBAR_FLOAT, or 0.
    UINT GetDockBarID() const;
    // The window rectangle of the small frame a floating bar floats in.
    BOOL GetFloatingRect(RECT* rect) const;

    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Where the bar was last docked and last floated (kept while it moves between them).
    struct DockContext {
        UINT m_uMRUDockID = 0;
        CRect m_rectMRUDockPos;
        DWORD m_dwMRUFloatStyle = 0;
        CPoint m_ptMRUFloatPos;
    };
    DockContext* m_pDockContext = nullptr; // null until EnableDocking

    CFrameWnd* m_pDockSite = nullptr;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;

protected:
    // Makes the bar's window in the frame: kind says which toolkit widget shows it.
    enum class Kind { Docking, Tool, Status };
    BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, Kind kind, const char16_t* title = nullptr);
    void OnDestroy() override;

private:
    DockContext m_dockContext;
};

class CToolBar : public CControlBar {
public:
    ~CToolBar() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);

    // The buttons by command id (ID_SEPARATOR for a gap); images are taken in order.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    // One strip of images, each as wide as the image size; the caller keeps the bitmap.
    BOOL SetBitmap(HBITMAP hbmImageWell);
    BOOL LoadBitmap(UINT nIDResource);
    // The buttons and image size of a TOOLBAR resource; the buttons are 7 pixels wider and
    // higher than their images. FALSE when the resource is missing.
    BOOL LoadToolBar(UINT nIDResource);

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    void GetItemRect(int nIndex, RECT* lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    // A label shown on the button (buttons of a bar without images show only their labels).
    void SetButtonText(int nIndex, const char16_t* lpszText);
    CSize GetButtonSize() const { return m_sizeButton; }
    CSize GetImageSize() const { return m_sizeImage; }
    // The index of the button (or separator) under a point of the bar's client area, -1 for
    // none.
    int HitTest(CPoint point) const;
    // The size the bar takes with all its buttons in one row.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // While held, button changes collect and the bar's widgets are made once when released:
    // a bar filled button by button would otherwise be rebuilt at every button.
    void HoldButtonLayout(bool hold);
    // Back to a new bar's state: no buttons, no bitmap, no lists, the default sizes.
    void ResetToInitialState();
    // How often the toolkit's bar has been made again from the buttons, each time with every
    // button and its tip new: what a burst of layouts costs shows in it.
    int RebuildCount() const { return m_rebuildCount; }

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Button {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
        std::u16string text;
    };
    void Rebuild();
    void RefreshIcons();
    void RefreshButton(int index);

    std::vector<Button> m_buttons;
    bool m_holdLayout = false;
    bool m_layoutPending = false;
    int m_rebuildCount = 0;
    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    CImageList m_ownImages;     // made from SetBitmap
    HIMAGELIST m_lists[3] = {}; // normal, disabled, hot
};

class CStatusBar : public CControlBar {
public:
    ~CStatusBar() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // The panes by id: 0 (ID_SEPARATOR) the message pane; others start as wide as the
    // string-table text of their id.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, RECT* lpRect) const;
    BOOL SetPaneText(int nIndex, const char16_t* lpszNewText, BOOL bUpdate = TRUE);
    std::u16string GetPaneText(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        std::u16string text;
    };
    void Rebuild();
    void Show(int index);

    std::vector<Pane> m_panes;
};

// The resizable docking bar: it keeps a size for each way it can stand (docked along a
// horizontal side, along a vertical side, floating) and takes the one that fits.
class CSizingControlBar : public CControlBar {
public:
    ~CSizingControlBar() override;
    BOOL Create(const char16_t* lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper,
                UINT nID, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    BOOL Create(const char16_t* lpszWindowName, CWnd* pParentWnd, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP) {
        return Create(lpszWindowName, pParentWnd, CSize(200, 100), TRUE, nID, dwStyle);
    }

    // Keeps the three sizes in the profile under "<name>-SCBar-<bar id>".
    virtual BOOL LoadState(const char16_t* lpszProfileName);
    virtual BOOL SaveState(const char16_t* lpszProfileName);
    // Gives the bar its sizes again where it stands now.
    void ApplySizes();

    CSize m_szHorz{200, 100};
    CSize m_szVert{200, 100};
    CSize m_szFloat{200, 100};
};

// With a gripper, and with a flat caption: the same bar, drawn differently by the kit.
class CSizingControlBarG : public CSizingControlBar {};
class CSizingControlBarCF : public CSizingControlBarG {};
