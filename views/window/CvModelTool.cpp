/*
 * Turns a view's mouse and arrow-key input into selecting, moving and resizing boxes, run-time
 * calls on boxes, and the placing of a new object. The tools share static event records: a press
 * is the anchor of a gesture, and s_previous is the point from which the next step is measured. In
 * the overrides, mouse capture marks a gesture in progress, so a press must take it before the
 * moves and the release that depend on it. Tools register themselves when constructed, and a
 * current and a default slot decide which one is in use and which one comes back afterwards.
 */
#include "views/window/CvModelTool.h"

#include "engine/document/objects/CjeSOB.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/windows/CWnd.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "views/model/CvModelData.h"
#include "views/window/CvModel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The arrow's number is also the dividing line in s_setCursor: the two shapes below are smaller,
// so they are loaded from the program's resources.
constexpr int kToolArrowCursor = 32512;
constexpr int kToolMoveCursor = 1074;
constexpr int kToolCreateCursor = 173;

// The first tool's constructor calls this, so the list is complete before that tool is and
// outlives it. Destructors running at program exit can therefore still erase themselves from it.
std::vector<CvModelTool*>& ToolList() {
    static std::vector<CvModelTool*> list;
    return list;
}

CvModelTool*& CurrentTool() {
    static CvModelTool* tool = nullptr;
    return tool;
}

CvModelTool*& DefaultTool() {
    static CvModelTool* tool = nullptr;
    return tool;
}

// One of each tool for the whole program, made on first use.
void EnsureTools() {
    // The initialiser runs once, however often this is called. The order matters: a constructor
    // fills the current and default slots when they are empty, so the select tool takes both
    // unless another tool registered earlier. The constructors must not call back into
    // EnsureTools, as that would re-enter this initialisation.
    static const bool made = [] {
        static CvModelToolSelect select;
        static CvModelToolRun run;
        static CvModelToolDragCreate create;
        return true;
    }();
    (void)made;
}

// A view without a window is ruled out first, so a true answer also means that m_hWnd is valid for
// the caller.
bool Holds(CvModelRoot* view) {
    return view && view->m_hWnd && CWnd::GetCapture() == view;
}

// The hook can be replaced or emptied, and calling an empty std::function throws, hence the test.
void SetToolCursor(int shape) {
    if (CvModelTool::s_setCursor)
        CvModelTool::s_setCursor(shape);
}

CjeDoc* DocOf(CvModelRoot* view) {
    return view ? view->GetEngineDoc() : nullptr;
}

void SendModelHint(CvModelRoot* view, CjeHint hint, bool withView) {
    if (CjeDoc* doc = DocOf(view))
        doc->UpdateAllViews(withView ? static_cast<const void*>(view) : nullptr, hint, nullptr);
}

// Without a window the result is all zeros, a rectangle in which InRect finds no point.
RECT ClientOf(CvModelRoot* view) {
    RECT client{};
    if (view && view->m_hWnd)
        view->GetClientRect(&client);
    return client;
}

// Right and bottom edges are excluded, as usual for a RECT: in a client area 100 wide, x = 99 is
// inside and x = 100 is not.
bool InRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// The view and box pointers in these records are plain, non-owning pointers, and they keep their
// values until the same record is filled again.
CvModelMouseEvent CvModelTool::s_leftDown, CvModelTool::s_leftDouble, CvModelTool::s_leftUp,
    CvModelTool::s_rightDown, CvModelTool::s_rightDouble, CvModelTool::s_rightUp, CvModelTool::s_move,
    CvModelTool::s_previous;

std::function<BOOL(int, int)> CvModelTool::s_setCursorPos = [](int x, int y) { return ::SetCursorPos(x, y); };
std::function<BOOL(POINT*)> CvModelTool::s_getCursorPos = [](POINT* p) { return ::GetCursorPos(p); };
std::function<HWND(POINT)> CvModelTool::s_windowFromPoint = [](POINT p) { return ::WindowFromPoint(p); };
std::function<void(int)> CvModelTool::s_setCursor = [](int shape) {
    // The program's own shapes come from its resources; the standard ones from the system.
    HCURSOR cursor = nullptr;
    if (shape < kToolArrowCursor)
        if (CWinApp* app = AfxGetApp())
            cursor = app->LoadCursor(static_cast<UINT>(shape));
    // Also the fallback when there is no application object or its resource fails to load: shape
    // 1074 then becomes the standard arrow instead of leaving a null cursor.
    if (!cursor)
        cursor = ::LoadCursor(nullptr, MAKEINTRESOURCE(static_cast<UINT>(
                                           shape >= kToolArrowCursor ? shape : kToolArrowCursor)));
    ::SetCursor(cursor);
};

CvModelTool::CvModelTool(int kind) : m_kind(kind) {
    ToolList().push_back(this);
    if (!CurrentTool())
        CurrentTool() = this;
    if (!DefaultTool())
        DefaultTool() = this;
}

// Clearing the slots keeps them from pointing at a destroyed tool; Current and Default can then
// return null.
CvModelTool::~CvModelTool() {
    auto& list = ToolList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (CurrentTool() == this)
        CurrentTool() = nullptr;
    if (DefaultTool() == this)
        DefaultTool() = nullptr;
}

CvModelTool* CvModelTool::FindTool(int kind) {
    EnsureTools();
    // A linear search in order of registration, so if two tools share a kind the earlier one is
    // found.
    for (CvModelTool* tool : ToolList())
        if (tool->GetKind() == kind)
            return tool;
    return nullptr;
}

CvModelTool* CvModelTool::Current() {
    EnsureTools();
    return CurrentTool();
}

CvModelTool* CvModelTool::Default() {
    EnsureTools();
    return DefaultTool();
}

void CvModelTool::MakeCurrent(int kind) {
    // An unknown kind leaves both slots as they were.
    if (CvModelTool* tool = FindTool(kind)) {
        CurrentTool() = tool;
        DefaultTool() = tool;
    }
}

void CvModelTool::RestoreDefault() {
    EnsureTools();
    // Undoes a temporary change such as the one in CvModelToolDragCreate::Begin, which replaces
    // the current tool but leaves the default alone.
    CurrentTool() = DefaultTool();
}

void CvModelTool::FillEvent(CvModelMouseEvent& e, int kind, CvModelRoot* view, UINT keys, POINT point,
                            bool hitTest) {
    e.kind = kind;
    e.device = point;
    e.keys = keys;
    e.view = view;
    // Box, handle and logical point are cleared first, so an event with no view or no hit test
    // can't carry over the box of an earlier one.
    e.box = nullptr;
    e.handle = 0;
    e.logical = POINT{};
    if (!view)
        return;
    // With a hit test, HitBox also delivers the logical point and the handle. Without one, box
    // stays null even when the pointer is over a box.
    if (hitTest)
        e.box = view->HitBox(point, &e.logical, &e.handle);
    else
        e.logical = view->DeviceToLogical(point);
}

void CvModelTool::OnLeftDown(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_leftDown, m_kind, view, keys, point, true);
    // The first move of a drag then measures its step from the press.
    s_previous = s_leftDown;
}

void CvModelTool::OnLeftDoubleClick(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_leftDouble, m_kind, view, keys, point, true);
}

void CvModelTool::OnLeftUp(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_leftUp, m_kind, view, keys, point, true);
}

void CvModelTool::OnRightDown(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_rightDown, m_kind, view, keys, point, true);
}

void CvModelTool::OnRightDoubleClick(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_rightDouble, m_kind, view, keys, point, true);
}

void CvModelTool::OnRightUp(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_rightUp, m_kind, view, keys, point, true);
}

void CvModelTool::OnMove(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_move, m_kind, view, keys, point, false);
}

void CvModelTool::ReleaseIfCaptured(CWnd* window) {
    // Another window's capture is left alone.
    if (window && window->m_hWnd && CWnd::GetCapture() == window)
        ReleaseCapture();
}

void CvModelTool::MovePointerTo(CvModelRoot* view, POINT client) {
    if (!view || !view->m_hWnd)
        return;
    const RECT area = ClientOf(view);
    POINT pointer{};
    if (!s_getCursorPos || !s_getCursorPos(&pointer))
        return;
    view->ScreenToClient(&pointer);
    // Both the pointer's present place and the target must be inside, so the keyboard neither
    // pulls the pointer in from elsewhere nor pushes it out.
    if (!InRect(area, pointer) || !InRect(area, client))
        return;
    POINT screen = client;
    view->ClientToScreen(&screen);
    // Where the window system refuses to move the pointer, the move is skipped.
    if (s_setCursorPos)
        s_setCursorPos(screen.x, screen.y);
}

void CvModelTool::OnArrowKey(CvModelRoot* view, int dx, int dy, bool) {
    if (!view || !view->m_hWnd || !s_getCursorPos)
        return;
    POINT pointer{};
    if (!s_getCursorPos(&pointer))
        return;
    view->ScreenToClient(&pointer);
    // The step is added in logical units and converted back, so its size on screen follows the
    // view's own mapping.
    POINT logical = view->DeviceToLogical(pointer);
    logical.x += dx;
    logical.y += dy;
    MovePointerTo(view, view->LogicalToDevice(logical));
}

// ---- select ----------------------------------------------------------------------------------

RECT CvModelToolSelect::Band(POINT a, POINT b) {
    // Sorts the corners so that a drag in any direction gives a proper rectangle: (10, 40) and
    // (30, 20) become left 10, top 20, right 30, bottom 40.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void CvModelToolSelect::ResetKeys(CvModelRoot* view) {
    if (!view)
        return;
    // A handle of -1 means that no arrow-key move is under way; 0 stands for the whole box and a
    // positive number for one of its handles.
    view->m_keyHandle = -1;
    view->m_keyBox = nullptr;
    SetToolCursor(kToolArrowCursor);
    // The pointer put back where it is, so that its shape is asked for again.
    POINT pointer{};
    if (view->m_hWnd && s_getCursorPos && s_getCursorPos(&pointer) && s_setCursorPos) {
        // Two copies are needed: the inside test works in client coordinates, while the pointer is
        // set in screen coordinates.
        POINT client = pointer;
        view->ScreenToClient(&client);
        if (InRect(ClientOf(view), client))
            s_setCursorPos(pointer.x, pointer.y);
    }
}

void CvModelToolSelect::MoveSelection(CvModelRoot* view, POINT delta, int handle) {
    CvModelData* data = view ? view->GetModelData() : nullptr;
    if (!data)
        return;
    CjeDoc* doc = DocOf(view);
    // Works on a copy, so a selection changed by the calls below can't invalidate the loop.
    const std::vector<CvModelVOB*> selected(data->GetSelection().begin(), data->GetSelection().end());
    view->BeginLineBatch();
    for (CvModelVOB* box : selected) {
        // A positive handle is applied to each selected box, not just the one that was grabbed.
        if (handle > 0)
            box->MoveHandleBy(handle, delta.x, delta.y, view, doc);
        else
            box->Offset(delta.x, delta.y, view, doc);
    }
    view->EndLineBatch();
}

void CvModelToolSelect::EndMoves(CvModelRoot* view) {
    CvModelData* data = view ? view->GetModelData() : nullptr;
    if (!data)
        return;
    CjeDoc* doc = DocOf(view);
    // Copied for the same reason as in MoveSelection.
    const std::vector<CvModelVOB*> selected(data->GetSelection().begin(), data->GetSelection().end());
    for (CvModelVOB* box : selected)
        box->EndMove(view, doc);
}

void CvModelToolSelect::OnLeftDown(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnLeftDown(view, keys, point);
    ResetKeys(view);
    if (!view)
        return;
    const bool shift = (keys & MK_SHIFT) != 0;
    if (!s_leftDown.box) {
        if (!shift)
            view->SelectBox(nullptr, false);
        if (view->m_hWnd) {
            CClientDC dc(view);
            // DrawFocusRect inverts, so drawing the same rectangle again removes it. This first,
            // empty band pairs with the erasing step of the first move or of the release.
            const RECT band = Band(point, point);
            dc.DrawFocusRect(&band);
        }
    } else if (s_leftDown.handle == 0) {
        // Pressing a box that is already selected keeps the whole selection, so that a group can
        // be dragged by one member. A press on a handle leaves the selection untouched.
        if (!s_leftDown.box->IsSelected())
            view->SelectBox(s_leftDown.box, shift);
    }
    // Moves and the release now reach this view even when the pointer leaves it.
    if (view->m_hWnd)
        view->SetCapture();
}

void CvModelToolSelect::OnMove(CvModelRoot* view, UINT keys, POINT point) {
    if (Holds(view)) {
        FillEvent(s_move, GetKind(), view, keys, point, false);
        if (!s_leftDown.box) {
            CClientDC dc(view);
            // s_previous still holds the last point here, so this is exactly the band on screen;
            // drawing it again erases it before the new one appears.
            const RECT before = Band(s_leftDown.device, s_previous.device);
            const RECT now = Band(s_leftDown.device, point);
            dc.DrawFocusRect(&before);
            dc.DrawFocusRect(&now);
            SetToolCursor(kToolArrowCursor);
        } else {
            // The step since the last event, not since the press: from logical x 100 to 103 the
            // boxes move by 3.
            const POINT delta{s_move.logical.x - s_previous.logical.x,
                              s_move.logical.y - s_previous.logical.y};
            if (delta.x || delta.y)
                MoveSelection(view, delta, s_leftDown.handle);
            view->UpdateWindow();
            SetToolCursor(s_leftDown.box->GetHandleCursor(s_leftDown.handle));
        }
    } else {
        FillEvent(s_move, GetKind(), view, keys, point, true);
        if (s_move.box)
            SetToolCursor(s_move.handle ? s_move.box->GetHandleCursor(s_move.handle) : kToolArrowCursor);
        else
            SetToolCursor(kToolArrowCursor);
    }
    // Must come last, since both the old band and the step above are computed from the earlier
    // value.
    s_previous = s_move;
}

void CvModelToolSelect::OnLeftUp(CvModelRoot* view, UINT keys, POINT point) {
    if (!Holds(view))
        return;
    CvModelTool::OnLeftUp(view, keys, point);
    if (s_leftDown.box) {
        EndMoves(view);
        SendModelHint(view, CjeHint::ModelWindow1, true);
    } else {
        CClientDC dc(view);
        // Uses the last move's point, not the release point, because that is the band still on
        // screen. The selection below covers the same area, converted to logical units.
        const RECT band = Band(s_leftDown.device, s_previous.device);
        dc.DrawFocusRect(&band);
        const POINT a = view->DeviceToLogical(s_leftDown.device);
        const POINT b = view->DeviceToLogical(s_previous.device);
        view->SelectInRect(Band(a, b), true);
    }
    ReleaseCapture();
    view->UpdateWindow();
}

void CvModelToolSelect::OnLeftDoubleClick(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnLeftDoubleClick(view, keys, point);
    if (!view || !s_leftDouble.box)
        return;
    if (keys & MK_SHIFT)
        view->DeselectBox(s_leftDouble.box);
    else
        s_leftDouble.box->Edit();
}

void CvModelToolSelect::OnRightUp(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnRightUp(view, keys, point);
    if (!view)
        return;
    // A box opens its editor; the background offers the window's own menu.
    if (s_rightUp.box)
        s_rightUp.box->Edit();
    else
        view->ShowViewMenu(point);
}

void CvModelToolSelect::OnArrowKey(CvModelRoot* view, int dx, int dy, bool first) {
    CvModelData* data = view ? view->GetModelData() : nullptr;
    // With nothing to move, during a mouse drag or while the logger runs, the keys move just the
    // pointer.
    if (!data || Holds(view) || data->IsSelectionEmpty() || view->IsLoggerRunning()) {
        CvModelTool::OnArrowKey(view, dx, dy, first);
        return;
    }
    POINT pointer{};
    bool pointerIn = false;
    if (view->m_hWnd && s_getCursorPos && s_getCursorPos(&pointer)) {
        view->ScreenToClient(&pointer);
        pointerIn = InRect(ClientOf(view), pointer);
    }
    // The target is chosen on the first key press and kept for repeats: the box and handle under
    // the pointer, or else the front of the selection as a whole. front() is valid because an
    // empty selection has already returned above.
    if (first) {
        int handle = 0;
        CvModelVOB* box = pointerIn ? view->HitBox(pointer, nullptr, &handle) : nullptr;
        if (!box) {
            box = data->GetSelection().front();
            handle = 0;
        }
        view->m_keyBox = box;
        view->m_keyHandle = handle;
    }
    if (view->m_keyHandle >= 0 && view->m_keyBox) {
        MoveSelection(view, POINT{dx, dy}, view->m_keyHandle);
        // Each key step is a finished move of its own, unlike a mouse drag, which ends its moves
        // once on release.
        EndMoves(view);
        SendModelHint(view, CjeHint::ModelWindow1, true);
        SetToolCursor(kToolMoveCursor);
    }
    // Takes the pointer along to the handle, or to the middle of the box: edges 10 and 30 give x =
    // 20.
    if (pointerIn && view->m_keyBox) {
        const RECT& r = view->m_keyBox->Rect();
        const POINT target = view->m_keyHandle > 0 ? view->m_keyBox->GetHandlePoint(view->m_keyHandle)
                                                   : POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        MovePointerTo(view, view->LogicalToDevice(target));
    }
}

void CvModelToolSelect::OnArrowKeyUp(CvModelRoot* view) {
    ResetKeys(view);
}

// ---- run -------------------------------------------------------------------------------------------

void CvModelToolRun::OnLeftDown(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnLeftDown(view, keys, point);
    if (!view)
        return;
    // A press on a box goes to that box and takes the capture, so that OnLeftUp can deliver the
    // matching release; a press on the background closes the value setter.
    if (s_leftDown.box) {
        s_leftDown.box->OnRunLeftDown(view);
        if (view->m_hWnd)
            view->SetCapture();
    } else {
        view->CloseValueSetterEx();
    }
}

void CvModelToolRun::OnLeftDoubleClick(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnLeftDoubleClick(view, keys, point);
    if (!view)
        return;
    if (s_leftDouble.box) {
        // The capture is taken only if the box answers true; otherwise the next release finds no
        // capture and is recorded without reaching a box.
        if (s_leftDouble.box->OnLeftDoubleClick(view) && view->m_hWnd)
            view->SetCapture();
    } else {
        view->CloseValueSetterEx();
    }
}

void CvModelToolRun::OnLeftUp(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnLeftUp(view, keys, point);
    if (!Holds(view))
        return;
    // The release goes to the box that was pressed, even if the pointer is over another one by
    // now.
    if (s_leftDown.box)
        s_leftDown.box->OnRunLeftUp(view);
    ReleaseCapture();
}

void CvModelToolRun::OnRightDown(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnRightDown(view, keys, point);
    if (!view)
        return;
    if (s_rightDown.box) {
        s_rightDown.box->OnRunRightDown(view);
        if (view->m_hWnd)
            view->SetCapture();
    } else {
        view->CloseValueSetterEx();
    }
}

void CvModelToolRun::OnRightUp(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnRightUp(view, keys, point);
    if (!Holds(view))
        return;
    // As with the left button, the box of the press gets the release.
    if (s_rightDown.box)
        s_rightDown.box->OnRunRightUp(view);
    ReleaseCapture();
}

void CvModelToolRun::OnMove(CvModelRoot* view, UINT keys, POINT point) {
    // Hit-tests on every move, even with the capture held, because the pointer shape depends on
    // the object under it.
    FillEvent(s_move, GetKind(), view, keys, point, true);
    CjeSOB* object = s_move.box ? s_move.box->GetObject() : nullptr;
    SetToolCursor(object && object->CanSetValue() ? kToolMoveCursor : kToolArrowCursor);
    s_previous = s_move;
}

// ---- drag-create -------------------------------------------------------------------------------

void CvModelToolDragCreate::Begin(CvModelRoot* view, CjeSOB* object, CjeSOBKind kind) {
    m_objectKind = kind;
    CvModelData* data = view ? view->GetModelData() : nullptr;
    if (!data) {
        RestoreDefault();
        return;
    }
    CvModelVOB* box = data->VOBOf(object);
    if (box)
        view->SelectBox(box, true);
    // The empty test must come first, as it guards front(). When the object has no box, the front
    // of the selection stands in for it.
    if (data->IsSelectionEmpty() || (!box && !(box = data->GetSelection().front()))) {
        RestoreDefault();
        return;
    }
    // Sets the current slot alone, so RestoreDefault can bring back the tool that was in use
    // before.
    CurrentTool() = this;
    // The drag may start without a press in this view, so a left press at the centre of the box is
    // made up for the moves to build on.
    s_leftDown = CvModelMouseEvent{};
    s_leftDown.kind = kDragCreate;
    s_leftDown.keys = MK_LBUTTON;
    s_leftDown.view = view;
    s_leftDown.box = box;
    const RECT& r = box->Requested();
    s_leftDown.logical = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    s_leftDown.device = view->LogicalToDevice(s_leftDown.logical);
    if (view->m_hWnd)
        view->SetCapture();
    SetToolCursor(kToolCreateCursor);
    // Starting from the box's centre makes the first step bring that centre to the pointer: centre
    // x 40 and pointer x 100 give a step of 60. The capture must already be held, or OnMove would
    // return early.
    s_previous = s_leftDown;
    POINT pointer{};
    if (view->m_hWnd && s_getCursorPos && s_getCursorPos(&pointer)) {
        view->ScreenToClient(&pointer);
        OnMove(view, MK_LBUTTON, pointer);
    }
}

void CvModelToolDragCreate::OnMove(CvModelRoot* view, UINT keys, POINT point) {
    FillEvent(s_move, GetKind(), view, keys, point, false);
    CvModelData* data = view ? view->GetModelData() : nullptr;
    if (!Holds(view) || !data) {
        SetToolCursor(kToolArrowCursor);
        return;
    }
    SendModelHint(view, CjeHint::ModelWindow2, false);
    // The selection, centred on the pointer, stays inside the visible client area.
    const RECT area = view->ClientLogical();
    const RECT extent = data->GetSelectionExtent(RECT{});
    const LONG halfW = (extent.right - extent.left) / 2, halfH = (extent.bottom - extent.top) / 2;
    POINT p = s_move.logical;
    // Half the extent is kept free at each side: in an area from 0 to 200 with a selection 60
    // wide, pointer x 190 becomes 170 and x 5 becomes 30.
    p.x = std::max(std::min(p.x, area.right - halfW), area.left + halfW);
    p.y = std::max(std::min(p.y, area.bottom - halfH), area.top + halfH);
    // Matters when the selection is larger than the area: with a half width of 250 in 0 to 200,
    // the line for x above gives 250 and this brings it back to 199. The inner max keeps the
    // bounds in order for an empty area, which std::clamp requires.
    p.x = std::clamp(p.x, area.left, std::max(area.left, area.right - 1));
    p.y = std::clamp(p.y, area.top, std::max(area.top, area.bottom - 1));
    // The limited point is stored, so the next step starts from where the selection was put and
    // not from a pointer that has run outside.
    s_move.logical = p;
    const POINT delta{p.x - s_previous.logical.x, p.y - s_previous.logical.y};
    if (delta.x || delta.y)
        CvModelToolSelect::MoveSelection(view, delta, 0);
    SendModelHint(view, CjeHint::ModelWindow2, true);
    view->UpdateWindow();
    SetToolCursor(kToolCreateCursor);
    s_previous = s_move;
}

void CvModelToolDragCreate::OnLeftUp(CvModelRoot* view, UINT keys, POINT point) {
    CvModelTool::OnLeftUp(view, keys, point);
    if (!Holds(view))
        return;
    CvModelToolSelect::EndMoves(view);
    SendModelHint(view, CjeHint::ModelWindow1, true);
    SendModelHint(view, CjeHint::ModelWindow2, false);
    SetToolCursor(kToolArrowCursor);
    // Capture and tool are given back before the possible deletion below, so the gesture is
    // already over when the selection goes.
    ReleaseCapture();
    RestoreDefault();
    // Released outside the Model window, the new object is not wanted.
    POINT screen = point;
    view->ClientToScreen(&screen);
    // Tests the raw release point, since the boxes themselves were held inside the view. No window
    // at that point, or an empty hook, gives null, which differs from the view's handle and so
    // counts as outside.
    const HWND under = s_windowFromPoint ? s_windowFromPoint(screen) : nullptr;
    if (under != view->m_hWnd)
        if (auto* base = dynamic_cast<CvModelBase*>(view))
            base->DeleteSelection();
    view->UpdateWindow();
}
