// The main tool bar at the top of the frame: the file and window commands and the tools of
// the visible windows. Its buttons follow which windows the document has open, a few change
// their picture with the document's settings, and the user picks one of eight button sizes.
#pragma once

#include "app/bars/CbarToolBase.h"
#include "app/bars/CbarToolSite.h"

#include <array>
#include <vector>

// What the button set was built for: when the document's windows, its active window or its
// logger's state differ from it, the buttons are made again.
struct ToolButtonSetKey {
    bool valid = false;
    WindowKind activeKind = WindowKind::None;
    bool loggerBusy = false;
    std::vector<WindowKind> open; // the data windows the document has

    bool operator==(const ToolButtonSetKey&) const = default;
};

// The parts of the document's state that decide the buttons.
struct ToolBarDocState {
    // The data windows' own buttons (CbarToolSite::WindowButtonImages), shown with or
    // without a document.
    std::vector<int> windowButtons;
    bool document = false;
    bool notesHaveText = false;
    int notesPages = 0;
    bool notesLocked = true;
    bool notesActive = false;
    bool graph = false;
    bool table = false;
    bool chart = false;
    bool model = false;
    bool notes = false;
};

// One of the eight button sizes: the button and picture sizes and either the normal and
// disabled strips of the image lists or the one strip loaded into the bar itself.
struct ToolBarSizeSetting {
    CSize button;
    CSize image;
    UINT normal = 0;
    UINT disabled = 0;
    UINT plain = 0;
};

class CbarTool : public CbarToolBase {
public:
    static constexpr UINT kBarId = AFX_IDW_TOOLBAR;
    static constexpr int kImageCount = 62;
    static constexpr int kSeparatorWidth = 12;
    // The Notes window's button, and its picture while the notes hold text.
    static constexpr int kNotesImage = 17;
    static constexpr int kNotesWithTextImage = 56;

    // The bar shows the buttons of the site's current document.
    explicit CbarTool(CbarToolSite& site) : m_site(site) {}

    // The flat bar with its buttons; false when the window, its pictures or its buttons
    // cannot be made.
    BOOL Create(CWnd* pParentWnd) override;

    const UINT* GetImageCommands() const override;
    int GetImageCount() const override { return kImageCount; }
    bool BuildButtons() override;
    bool LoadImages() override;
    bool UsesImageLists() const override;
    UINT GetDragCommand(UINT command) const override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    // After the size setting changed: a bar that must change between image lists and a
    // plain bitmap is made again where it stood; otherwise its pictures are reloaded.
    void RecreateForImageMode();
    // What the options command asks for once the user chose another size: the main
    // window's tool bar follows the setting and the main window lays out its bars again.
    // Installed for the engine when a tool bar is first made.
    static void RelayoutMainWindowBars();

    // The buttons for a document state in order: images, separators as minus their width.
    static std::vector<int> MakeButtonImages(const ToolBarDocState& state);
    ToolBarDocState ReadDocState() const;
    ToolButtonSetKey ReadButtonSetKey() const;
    // Settings outside 0 to 7 act as 0.
    static ToolBarSizeSetting SizeOf(int setting);
    static int CurrentSizeSetting();
    // The Points/Line picture for the graph's points; point sizes outside 0 to 2 keep the
    // current picture.
    static int PointsLineImage(bool joined, int joinStyle, int pointSize, int current);

    const ToolButtonSetKey& GetButtonSetKey() const { return m_key; }
    bool HoldsImageLists() const { return m_holdsLists; }

protected:
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;

    ToolButtonSetKey m_key;

private:
    // The pictures, ticks and enabled states that follow the document's settings.
    void UpdateButtonPictures();
    void SetPicture(UINT command, int image, int check, int enable);

    CbarToolSite& m_site;
    bool m_holdsLists = false;
};
