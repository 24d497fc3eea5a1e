/*
 * Builds the main tool bar from the current document and keeps it in step with it. Create makes
 * the window, LoadImages sets the sizes and pictures, and BuildButtons turns the document's state
 * into a list of image numbers and separators and fills the buttons from it. On command updates
 * the key stored by the last build is compared with the present one, and a difference makes the
 * buttons again. Pictures and ticks that follow settings are then written over the built buttons.
 * m_holdsLists remembers which kind of pictures is loaded, because switching kinds needs a new
 * window.
 */
#include "app/bars/CbarTool.h"

#include "engine/analysis/CjeGraph.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/parts/CjeNotes.h"
#include "platform/docview/CDockState.h"
#include "platform/docview/CView.h"
#include "platform/gdi/ImageList.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

namespace {

// The command of each picture of the strip.
constexpr UINT kImageCommands[CbarTool::kImageCount] = {
    57600, 57601, 57603, 57607, 32852, 32850, 32853, 33520, 33633, 33627, 33541, 33503, 33505,
    33506, 33581, 33543, 33606, 33514, 33632, 33516, 33517, 33518, 33522, 33521, 35309, 33546,
    33547, 33548, 33555, 33556, 33557, 33558, 33559, 33560, 33561, 33566, 33567, 33577, 33578,
    33611, 33635, 33671, 57635, 57634, 57637, 35242, 35243, 35244, 35245, 35247, 35246, 35234,
    35235, 35250, 35251, 32841, 33514, 33562, 33564, 33607, 35003, 35004};

// The Model window's create pictures start a drag that places a new object.
constexpr int kFirstDragImage = 57;
// Entry i belongs to image kFirstDragImage + i, so the two must grow together: images 57 to 61 are
// the last five of the strip and use entries 0 to 4.
constexpr UINT kDragCommands[] = {35051, 35052, 35053, 35054, 35055};

constexpr UINT kPointsLine = 33503;
constexpr UINT kJoin = 33505;
constexpr UINT kBest = 33506;
constexpr UINT kZoom = 33541;
constexpr UINT kCompact = 33516;
constexpr UINT kAxes = 33627;

} // namespace

BOOL CbarTool::Create(CWnd* pParentWnd) {
    // The flat bar is the only kind there is.
    const DWORD style = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | WS_CHILD | WS_VISIBLE | CBRS_GRIPPER |
                        CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!CreateEx(pParentWnd, 0, style, CRect(0, 0, 0, 0), kBarId))
        return FALSE;
    // Pictures come first because LoadImages also sets the button size that the buttons are laid
    // out with.
    if (!LoadImages() || !BuildButtons())
        return FALSE;
    EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

void CbarTool::RelayoutMainWindowBars() {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!frame || !frame->m_hWnd)
        return;
    // The bar is brought to the new size before the frame's layout, so that the layout works with
    // its new height.
    if (auto* bar = dynamic_cast<CbarTool*>(frame->GetControlBar(kBarId)))
        bar->RecreateForImageMode();
    frame->RecalcLayout();
}

const UINT* CbarTool::GetImageCommands() const {
    return kImageCommands;
}

UINT CbarTool::GetDragCommand(UINT command) const {
    const int image = ImageOfCommand(command);
    // Command 33562 is image 57 and gives 35051; a command of an image below 57, or of none (-1),
    // gives 0, meaning no drag.
    return image >= kFirstDragImage ? kDragCommands[image - kFirstDragImage] : 0;
}

int CbarTool::CurrentSizeSetting() {
    CjeGlobal* global = CjeGlobal::Get();
    // Without the global object the setting counts as 0, the 23 by 20 pictures.
    return global ? global->GetProfile()->m_user.m_toolbarSize : 0;
}

// In every setting the button is 7 pixels larger than its picture both ways, for instance 24 by 24
// in 31 by 31. The tool bar needs that room for the button's edges, so keep it when adding a size.
// A nonzero plain strip, as in settings 6 and 7, selects the bitmap mode and leaves the image list
// strips 0.
ToolBarSizeSetting CbarTool::SizeOf(int setting) {
    switch (setting) {
    case 1:
        return {CSize(31, 31), CSize(24, 24), IDB_TOOLBAR_24, IDB_TOOLBAR_DISABLED_24, 0};
    case 2:
        return {CSize(39, 39), CSize(32, 32), IDB_TOOLBAR_32, IDB_TOOLBAR_DISABLED_32, 0};
    case 3:
        return {CSize(43, 43), CSize(36, 36), IDB_TOOLBAR_36, IDB_TOOLBAR_DISABLED_36, 0};
    case 4:
        return {CSize(53, 47), CSize(46, 40), IDB_TOOLBAR_46X40, IDB_TOOLBAR_DISABLED_46X40, 0};
    case 5:
        return {CSize(55, 55), CSize(48, 48), IDB_TOOLBAR_48, IDB_TOOLBAR_DISABLED_48, 0};
    case 6:
        return {CSize(30, 27), CSize(23, 20), 0, 0, IDR_MAINFRAME};
    case 7:
        return {CSize(53, 47), CSize(46, 40), 0, 0, IDB_TOOLBAR_PLAIN_46X40};
    default:
        return {CSize(30, 27), CSize(23, 20), IDB_TOOLBAR_23X20, IDB_TOOLBAR_DISABLED_23X20, 0};
    }
}

bool CbarTool::UsesImageLists() const {
    return SizeOf(CurrentSizeSetting()).plain == 0;
}

bool CbarTool::LoadImages() {
    DeleteImages();
    const ToolBarSizeSetting size = SizeOf(CurrentSizeSetting());
    // The sizes are set before either kind of strip is loaded, as the bar cuts a plain bitmap into
    // pictures by the image size.
    SetSizes(size.button, size.image);
    if (size.plain) {
        m_holdsLists = false;
        return LoadBitmap(size.plain) != FALSE;
    }
    if (!m_images.LoadBitmap(ToolbarImages::kNormal, size.image.cx, ILC_COLOR24, size.normal, kMaskColour) ||
        !m_images.LoadBitmap(ToolbarImages::kDisabled, size.image.cx, ILC_COLOR24, size.disabled,
                             kMaskColour))
        return false;
    m_images.Attach(ToolbarImages::kNormal, this);
    m_images.Attach(ToolbarImages::kDisabled, this);
    m_holdsLists = true;
    return true;
}

// Going from setting 0 to 5 stays with image lists and only reloads; going from 5 to 6 changes to
// a plain bitmap and makes the window again. A bar without a dock site is left as it is in the
// second case, since there is no frame to create it in.
void CbarTool::RecreateForImageMode() {
    if (!m_hWnd)
        return;
    if (m_holdsLists == UsesImageLists()) {
        if (CanLayout())
            Relayout();
        return;
    }
    // Copied now because the frame is still needed after the window is gone and the bar has been
    // reset.
    CFrameWnd* frame = m_pDockSite;
    if (!frame)
        return;
    CDockState state;
    // The dock state has to be read while the bar still exists; it is what puts the new window
    // back in the old place.
    frame->GetDockState(state);
    DestroyWindow();
    ResetToInitialState();
    // An empty key matches no document's key, so nothing of the old button set counts as current
    // until BuildButtons stores a new one.
    m_key = ToolButtonSetKey{};
    m_holdsLists = false;
    if (Create(frame))
        frame->SetDockState(state);
}

// Three runs of three pictures, one per point size: 25 to 27 unjoined, 28 to 30 for join style 0,
// 31 to 33 for other styles. Joined with style 1 and size 2 gives 31 + 2 = 33.
int CbarTool::PointsLineImage(bool joined, int joinStyle, int pointSize, int current) {
    if (pointSize < 0 || pointSize > 2)
        return current;
    if (!joined)
        return 25 + pointSize;
    return (joinStyle == 0 ? 28 : 31) + pointSize;
}

ToolBarDocState CbarTool::ReadDocState() const {
    ToolBarDocState state;
    // Asked before the document check, because these buttons are shown without a document as well.
    state.windowButtons = m_site.WindowButtonImages();
    CjeDoc* doc = m_site.CurrentDocument();
    if (!doc)
        return state;
    state.document = true;
    // Notes of another type leave the defaults: no text and 0 pages, hence no page buttons.
    if (auto* notes = dynamic_cast<CjeNotes*>(&doc->GetNotes())) {
        state.notesHaveText = notes->m_pages.m_hasText;
        state.notesPages = notes->m_pages.PageCount();
    }
    state.notesLocked = m_site.NotesLocked();
    state.notesActive = m_site.ActiveWindowKind() == WindowKind::Notes;
    state.graph = m_site.IsWindowKindVisible(WindowKind::Graph);
    state.table = m_site.IsWindowKindVisible(WindowKind::Table);
    state.chart = m_site.IsWindowKindVisible(WindowKind::Chart);
    state.model = m_site.IsWindowKindVisible(WindowKind::Model);
    state.notes = m_site.IsWindowKindVisible(WindowKind::Notes);
    return state;
}

ToolButtonSetKey CbarTool::ReadButtonSetKey() const {
    ToolButtonSetKey key;
    CjeDoc* doc = m_site.CurrentDocument();
    // The key stays invalid without a document, so it differs from the key of any document.
    if (!doc)
        return key;
    key.valid = true;
    key.activeKind = m_site.ActiveWindowKind();
    const CjeLoggerPart* logger = doc->GetActiveLogger();
    key.loggerBusy = logger && logger->GetState() != CjeLoggerState::Idle;
    key.open = m_site.OpenWindowKinds();
    return key;
}

// Separators are negative numbers in the same list. With only the graph visible, no notes and
// window button 17, the result is 0 1 2 3 -12 17 -12 55 41 16 -12 9 10 11.
std::vector<int> CbarTool::MakeButtonImages(const ToolBarDocState& state) {
    constexpr int kGap = -kSeparatorWidth;
    std::vector<int> list = {0, 1, 2, 3, kGap};
    for (int image : state.windowButtons)
        list.push_back(image == kNotesImage && state.document && state.notesHaveText ? kNotesWithTextImage
                                                                                     : image);
    list.push_back(kGap);
    if (!state.document)
        return list;
    // Counts only pictures, not gaps, to decide whether the notes group is large enough to be
    // closed by a separator. Locked, active notes with one page add just image 49 and get none;
    // with two pages they add 51, 52 and 49 and get one.
    int notesButtons = 0;
    auto notes = [&](std::initializer_list<int> images) {
        for (int image : images) {
            list.push_back(image);
            notesButtons += image >= 0;
        }
    };
    if (state.notes) {
        if (state.notesPages > 1)
            notes({51, 52});
        if (state.notesActive) {
            if (state.notesLocked) {
                notes({49});
            } else {
                notes({50, 53});
                if (state.notesPages > 1)
                    notes({54});
                notes({kGap, 42, 43, 44, kGap, 48, 45, 46, 47});
            }
        }
        if (notesButtons >= 2)
            list.push_back(kGap);
    }
    list.insert(list.end(), {55, 41});
    if (state.graph || state.chart || state.model)
        list.push_back(16);
    if (state.graph)
        list.insert(list.end(), {kGap, 9, 10, 11});
    // Image 24 belongs to both the table's and the chart's tools; the else keeps it from appearing
    // twice when both are visible.
    if (state.table) {
        list.insert(list.end(), {kGap, 20, 21, 22, 23, 24});
    } else if (state.chart) {
        if (state.graph)
            list.push_back(kGap);
        list.push_back(24);
    }
    return list;
}

bool CbarTool::BuildButtons() {
    const ToolBarDocState state = ReadDocState();
    // Storing the key here ends the rebuilding: OnUpdateCmdUI finds no difference until the
    // document's windows or logger state change again.
    if (state.document)
        m_key = ReadButtonSetKey();
    const std::vector<int> images = MakeButtonImages(state);
    HoldButtonLayout(true);
    // This makes empty buttons in the right number; the loop below then gives each its command and
    // picture, or its width.
    if (!SetButtons(nullptr, static_cast<int>(images.size()))) {
        HoldButtonLayout(false);
        return false;
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i] >= 0)
            SetImageButton(static_cast<int>(i), images[i]);
        else
            SetSeparator(static_cast<int>(i), -images[i]);
    }
    HoldButtonLayout(false);
    // The loop above set plain buttons with their strip pictures, so ticks and changed pictures
    // have to be applied again after every build.
    UpdateButtonPictures();
    Invalidate();
    return true;
}

// A value of -1 leaves that aspect alone. The command id is kept whatever picture is shown, so the
// zoom button with picture 35 or 36 still sends kZoom. Commands with no button in the present set
// are skipped, which lets callers name them regardless of the set.
void CbarTool::SetPicture(UINT command, int image, int check, int enable) {
    const int index = CommandToIndex(command);
    if (index < 0)
        return;
    UINT id = 0;
    UINT style = 0;
    int current = -1;
    GetButtonInfo(index, id, style, current);
    UINT wanted = style;
    // The checkbox style comes with the first tick state, set or not, so that the button can show
    // one; check 0 removes only TBBS_CHECKED.
    if (check >= 0)
        wanted = (wanted & ~TBBS_CHECKED) | TBBS_CHECKBOX | (check ? TBBS_CHECKED : 0);
    if (enable >= 0)
        wanted = (wanted & ~TBBS_DISABLED) | (enable ? 0 : TBBS_DISABLED);
    if (image < 0)
        image = current;
    // This runs on every command update, so an unchanged button is not written, which spares it a
    // repaint.
    if (wanted != style || image != current)
        SetButtonInfo(index, id, wanted, image);
}

void CbarTool::UpdateButtonPictures() {
    CjeDoc* doc = m_site.CurrentDocument();
    if (!doc) {
        for (UINT command : {kPointsLine, kJoin, kBest, kZoom, kCompact})
            SetPicture(command, -1, -1, 0);
        return;
    }
    CjeGraphPart& graph = doc->GetGraph();
    // A graph part of another type has no parameters to read and counts as join style 0.
    const auto* params = dynamic_cast<CjeGraph*>(&graph);
    const bool joined = graph.GetJoinDisplay();
    const bool smooth = graph.GetSmoothFlag();
    const int joinStyle = params ? params->GetParams().joinStyle : 0;
    const int pointsIndex = CommandToIndex(kPointsLine);
    if (pointsIndex >= 0) {
        UINT id = 0;
        UINT style = 0;
        int current = -1;
        // The present picture is fetched first because PointsLineImage hands it back for a point
        // size outside its range.
        GetButtonInfo(pointsIndex, id, style, current);
        SetPicture(kPointsLine, PointsLineImage(joined, joinStyle, graph.GetPointStyle(), current), -1, -1);
    }
    // The smooth flag chooses which of the two buttons is ticked while the points are joined, so
    // they are not ticked together; unjoined clears both.
    SetPicture(kJoin, -1, joined && !smooth, -1);
    SetPicture(kBest, -1, joined && smooth, -1);
    const bool zoom = graph.GetZoomFlag();
    SetPicture(kZoom, zoom ? 36 : 35, zoom, -1);
    const bool compact = doc->GetTable().IsCompact();
    SetPicture(kCompact, compact ? 37 : 38, compact, 1);
}

void CbarTool::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    // New buttons first, so that they show their states from this pass on.
    if (m_site.CurrentDocument() && ReadButtonSetKey() != m_key) {
        // The frame's layout pass makes the buttons again; a bar in a frame that leaves
        // its bars alone makes them itself.
        if (m_pDockSite)
            m_pDockSite->RecalcLayout();
        // Read again because the layout pass may already have built the new set and stored its
        // key; a second build would be wasted.
        if (ReadButtonSetKey() != m_key && CanLayout())
            Relayout();
    }
    CbarToolBase::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    // After the base's pass, so that the ticks and pictures set here are the ones that remain.
    UpdateButtonPictures();
}

// A right click on three of the buttons sends a related second command, the axes button only in
// Sensing mode. The base handler runs afterwards in every case.
void CbarTool::OnContextMenu(CWnd* pWnd, CPoint pos) {
    CPoint client = pos;
    ScreenToClient(&client);
    UINT second = 0;
    switch (CommandAt(client)) {
    case kPointsLine:
        second = 33561;
        break;
    case kZoom:
        second = 33504;
        break;
    case kAxes:
        if (CjeDoc* engine = m_site.CurrentDocument(); engine && engine->GetMode() == CjeDocMode::Sensing)
            second = 32823;
        break;
    default:
        break;
    }
    if (second) {
        m_dragStart = client;
        CancelModesAndSend(second);
    }
    CbarToolBase::OnContextMenu(pWnd, pos);
}
