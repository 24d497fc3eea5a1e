// The program's main window as an MDI frame: the client area that holds the data windows,
// the tiling of those windows, and the forwarding of its own moves to the document so the
// layout record follows the screen. The bars, the poll timer and the command texts join
// it later; until then the bar part of a layout is left as it is.
#pragma once

#include "platform/docview/CMDIFrameWnd.h"
#include "platform/windows/CMenu.h"

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Arranges the data windows over the client area; a held window that spans a full side
    // keeps its size at the top-left and the others share the rest. Nothing moves without
    // a data window.
    void TileViewWindows(CWnd* held);
    // The re-tiling after a window opened: nothing while the active window is maximised.
    void TileUnlessZoomed();
    // The client rectangle of the MDI client window.
    void GetMDIClientRect(RECT* rect);
    // The menu that takes the list of child windows; it is never shown.
    CMenu* GetWindowMenuPopup();
    void OnTile();
    void OnFillScreen();
    // The bar layout joins the layout record with the bars; until then both leave it alone.
    void SaveBarLayout(class CaaWins& layout);
    void RestoreBarLayout(const class CaaWins& layout);
    bool IsBarVisible(UINT) const { return false; }
    void ShowBar(UINT, bool) {}

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnWindowPosChanging(WINDOWPOS* lpwndpos) override;
    void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;

private:
    CMenu m_windowMenu;
};

// The full-screen placement of the main frame: (0, 0), the full-screen width, and the
// full-screen height plus a caption.
RECT MainFrameScreenRect();
