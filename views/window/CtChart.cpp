/*
 * Turns mouse, idle and menu messages on a chart view into work on its axes and its cursor.
 * CtChart keeps the position of the current mouse message, hit-tests it on first request and
 * passes the message to the tool that holds the capture, or else to the axis tool, the cursor tool
 * or one after the other. A tool that takes a press captures the mouse, so the moves and the
 * release come back to it until it lets go. The tools remember the press in m_down and share the
 * dragging flag, which the dispatcher holds.
 */
#include "views/window/CtChart.h"

#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "framework/graph/CaaToolMode.h"
#include "platform/windows/CWinApp.h"
#include "views/window/CtGraph.h"
#include "views/window/CvChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr UINT kChartPointerBusy = 21181;
constexpr UINT kChartPointerValueToMax = 20000;
constexpr UINT kChartPointerItemCaption = 20001;
constexpr UINT kChartPointerValueToMin = 20002;
constexpr UINT kChartPointerItemToMin = 20003;
constexpr UINT kChartPointerItemToMax = 20004;
constexpr UINT kChartPointerValueCaption = 20005;
// A caption under the press is dragged once the mouse went this many drag widths away.
constexpr int kChartDragFactor = 3;
// The check items the channel menu carries for the chart's options.
constexpr UINT kLabelItem = 33603;
constexpr UINT kScaleItem = 33604;
constexpr UINT kGridItem = 33602;
constexpr UINT kVerticalItem = 33630;
constexpr UINT kHorizontalItem = 33629;

// Shared by all charts; null means that the system's own pointer and keys are read.
CtChart::PointerSource g_chartPointerSource = nullptr;

bool SystemChartPointer(CtChart::PointerState& state) {
    if (!GetCursorPos(&state.screen))
        return false;
    state.control = GetKeyState(VK_CONTROL) < 0;
    state.shift = GetKeyState(VK_SHIFT) < 0;
    return true;
}

// The modes in which a press shows the cursor at the point.
bool ShowsOnPress(int mode) {
    switch (mode) {
    case kToolCursor:
    case kToolGradient:
    case kToolXReading:
    case kToolXYReading:
    case kToolEnd:
    case kToolVariable:
        return true;
    default:
        return IsAnalysisToolMode(mode);
    }
}

// Every analysis tool but the readings and the difference starts its interval again.
bool ResetsOnDoubleClick(int mode) {
    return IsAnalysisToolMode(mode) && mode != kToolReadings && mode != kToolDifference &&
           mode != kToolDifference2;
}

bool SelectsChannelOnRightPress(int mode) {
    return ShowsOnPress(mode) && mode != kToolXReading && mode != kToolXYReading;
}

} // namespace

// --- base ------------------------------------------------------------------------------------

CvChart* CtChartBase::View() const {
    return m_owner->View();
}

CjeCursor* CtChartBase::Cursor() const {
    return View()->GetCursor();
}

CjeDoc* CtChartBase::Doc() const {
    return View()->GetEngineDoc();
}

const CtChartPos& CtChartBase::Current() const {
    return m_owner->GetPosition();
}

// Two captures work together: the system's brings mouse messages to the view even from outside it,
// and the owner's directs them to this tool. Without a window only the second is set, and the tool
// still gets its moves and its release.
void CtChartBase::Capture() {
    CvChart* view = View();
    if (view->m_hWnd) {
        view->SetCapture();
        view->UpdateWindow();
    }
    m_owner->SetCapture(this);
    SetPointer(&Current());
}

// The system capture is given back only if the view has it, so a capture that another window took
// meanwhile is left alone. The owner's capture is likewise cleared only when it is this tool's,
// which makes a call without any capture harmless to another tool.
void CtChartBase::Release() {
    if (View()->m_hWnd && CWnd::GetCapture() == View())
        ::ReleaseCapture();
    SetPointer(&Current());
    if (m_owner->GetCapture() == this)
        m_owner->SetCapture(nullptr);
}

bool CtChartBase::HoldsCapture() const {
    return m_owner->GetCapture() == this;
}

// The cases are tried in order: a caption or a drag in the vertical chart comes before the axis
// under the pointer, and the axis before the tool mode. If none applies, or the shape cannot be
// loaded, the plain arrow is shown.
void CtChartBase::SetPointer(const CtChartPos* at) {
    CjeCursor* cursor = Cursor();
    const int mode = cursor ? cursor->toolMode : 0;
    UINT id = 0;
    const CdwChartHit* hit = at ? &at->hit : nullptr;
    const auto* axis = hit ? hit->axis : nullptr;
    if (m_owner->IsVertical() && ((cursor && cursor->IsChartCaptionMode()) || m_owner->IsDragging())) {
        id = kChartPointerBusy;
    } else if (hit && axis && (hit->region == 6 || hit->region == 7 || hit->region == 8)) {
        const bool item = hit->region == 8;
        const double origin = axis->Origin(), maximum = axis->ShownMax();
        // True when the value lies nearer the shown maximum than the origin does. With origin 0
        // and maximum 100, a value of 30 gives 100 > 70 and the pointer towards the maximum; a
        // value of -20 gives 100 > 120, which is false, and the pointer towards the minimum.
        const bool towardsMax = std::abs(origin - maximum) > std::abs(hit->value - maximum);
        if (hit->axisAnswer == 9)
            id = item ? kChartPointerItemCaption : kChartPointerValueCaption;
        else if (item)
            id = towardsMax ? kChartPointerItemToMax : kChartPointerItemToMin;
        else
            id = towardsMax ? kChartPointerValueToMax : kChartPointerValueToMin;
    } else if (mode != kToolOff) {
        id = kChartPointerBusy;
    }
    m_owner->SetPointerId(id);
    CWinApp* app = AfxGetApp();
    HCURSOR shape = id && app ? app->LoadCursor(id) : nullptr;
    ::SetCursor(shape ? shape : ::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW_ID)));
}

// --- axis tool -------------------------------------------------------------------------------

bool CtChartAxis::OnLButtonDown() {
    const CtChartPos& at = Current();
    // Only answers 9 and 10 start an axis drag: OnMouseMove shifts the scale for 9 and zooms it
    // about the axis origin for 10. Returning false lets the dispatcher offer the press to the
    // cursor tool.
    if (at.hit.axisAnswer != 9 && at.hit.axisAnswer != 10)
        return false;
    if (!at.hit.axis || !at.hit.axis->GetScale())
        return false;
    m_down = at;
    m_last = at;
    Capture();
    return true;
}

bool CtChartAxis::OnMouseMove() {
    if (!HoldsCapture())
        return false;
    // Another window may have taken the system capture without a release arriving here. The drag
    // then ends at once, before the scale is changed again.
    if (View()->m_hWnd && CWnd::GetCapture() != View()) {
        Release();
        return true;
    }
    const CtChartPos& at = Current();
    // A move message without movement is dropped, which saves an update of all the views.
    if (at.point.x == m_last.point.x && at.point.y == m_last.point.y)
        return true;
    // The axis is the one that was pressed, not the one now under the pointer, so a drag goes on
    // after the mouse has left the axis. An item axis reads the x coordinate, the others read y.
    const CdwChartAxis* axis = m_down.hit.axis;
    CjeChartScale* scale = axis ? axis->GetScale() : nullptr;
    const double pressed = m_down.hit.value;
    const double value =
        axis ? axis->PixelToValue(axis->GetSide() == CdwChartAxis::kItem ? at.point.x : at.point.y)
             : kMissingValue;
    if (scale && IsChartValue(pressed) && IsChartValue(value)) {
        // The value under the pointer is read on the scale as the last move left it: the
        // pressed value is carried to the pointer from there, so it stays under the pointer
        // whatever the number of moves.
        const bool changed = m_down.hit.axisAnswer == 9 ? scale->Shift(pressed, value)
                                                        : scale->Zoom(axis->Origin(), pressed, value);
        if (changed)
            if (CjeDoc* doc = Doc())
                doc->UpdateAllViews(nullptr, CjeHint::ChartPosition);
    }
    SetPointer(&at);
    m_last = at;
    return true;
}

bool CtChartAxis::OnLButtonUp() {
    if (!HoldsCapture())
        return false;
    if (View()->m_hWnd)
        View()->UpdateWindow();
    m_last = Current();
    Release();
    return true;
}

// Opens the channel menu wherever in the view the button was released, as the hit is not looked
// at. The check items mirror the chart's present options, Vertical and Horizontal being the two
// states of one flag. Without a chart or a sys object no menu opens.
bool CtChartAxis::OnRButtonUp() {
    CjeDoc* doc = Doc();
    CjeChart* chart = View()->GetChartPart();
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!chart || !sys)
        return false;
    CjeChartParam& params = chart->GetParams();
    std::vector<CjeChannel*> channels;
    for (CjeSOB* object : sys->GetChannels())
        if (auto* channel = dynamic_cast<CjeChannel*>(object))
            channels.push_back(channel);
    CtChannelMenu& menu = m_owner->Menu();
    menu.SetCheckItems({{kLabelItem, u"Label", params.labels},
                        {kScaleItem, u"Scale", params.scales},
                        {kGridItem, u"Grid", params.grid},
                        {kVerticalItem, u"Vertical", params.vertical},
                        {kHorizontalItem, u"Horizontal", !params.vertical}});
    menu.SetCurrent(params.GetChannelA());
    POINT screen = Current().point;
    if (View()->m_hWnd)
        View()->ClientToScreen(&screen);
    // Set before the menu opens, because OnMenuCommand refuses commands while the flag is clear.
    m_menuOpen = true;
    menu.Open(View(), screen, channels, false);
    return true;
}

bool CtChartAxis::OnMenuCommand(UINT id) {
    if (!m_menuOpen)
        return false;
    CjeChannel* channel = m_owner->Menu().ChannelAt(id);
    // An id that yields no channel counts as handled only if it lies in 57000 to 57499 and the
    // menu knows it as a channel command. Others, such as the check items, return false and are
    // left to the caller; the menu flag stays set in both cases.
    if (!channel)
        return id >= 57000 && id <= 57499 && m_owner->Menu().IsChannelCommand(id);
    m_menuOpen = false;
    // A text channel is accepted as a command but leaves the chart's first channel as it was.
    if (channel->GetKind() == CjeSOBKind::TextChannel)
        return true;
    if (CjeChart* chart = View()->GetChartPart())
        chart->SetFirstChannel(channel);
    return true;
}

// --- cursor tool -----------------------------------------------------------------------------

bool CtChartCursor::InChart(const CtChartPos& at) const {
    const RECT& r = m_owner->Drawing().GetRect();
    // The right and bottom edges are outside: a rectangle from 10 to 110 takes x from 10 to 109.
    return at.point.x >= r.left && at.point.x < r.right && at.point.y >= r.top && at.point.y < r.bottom;
}

// Converts a chart position to a cursor position; false means there is none and out must not be
// used. The vertical chart needs the point and the keys as well as the hit, the horizontal one
// only the hit. In the vertical chart the armed flag copies the dragging flag, so callers set or
// clear dragging before they convert.
bool CtChartCursor::ToCursor(const CtChartPos& at, CjeCursorPosition& out) const {
    bool made = false;
    if (m_owner->IsVertical())
        made = View()->Vertical().PositionFromPoint(out, at.hit, at.point, at.keyFlags);
    else
        made = View()->Horizontal().PositionFromRow(out, at.hit);
    if (made && m_owner->IsVertical())
        out.toolArmed = m_owner->IsDragging();
    return made;
}

void CtChartCursor::Show(const CtChartPos& at) {
    CjeCursorPosition position;
    if (ToCursor(at, position))
        Cursor()->Show(position);
}

// Moves the cursor to the point, then releases it there, which is how one end of a zoom or zone is
// given. The caller must have checked that a cursor exists.
void CtChartCursor::Step(const CtChartPos& at) {
    CjeCursor* cursor = Cursor();
    CjeCursorPosition position;
    if (ToCursor(at, position))
        cursor->MoveToPoint(true, &position);
    // Mode and position are copied before Release, because the end of a zoom is recognised by the
    // mode changing during that call, and the range is then built from the ends as they stood.
    const int before = cursor->toolMode;
    const CjeCursorPosition ends = cursor->position;
    cursor->Release();
    // A finished zoom narrows the chart to the items between its two ends.
    if (before == kToolZoom && cursor->toolMode != kToolZoom)
        if (CjeChart* chart = View()->GetChartPart())
            if (CjeChannel* items = chart->GetParams().GetItemChannel())
                chart->SetItemRange(items->GetValue(ends.anchorItem), items->GetValue(ends.item));
}

// Works on the vertical chart's axes, so it is called only when the chart is vertical. The point
// is passed to the cursor first and the caption is then tracked within the limits.
void CtChartCursor::PlaceCaption(const CtChartPos& at, bool final, bool force) {
    CjeCursor* cursor = Cursor();
    CjeCursorPosition position;
    if (!ToCursor(at, position))
        return;
    CdwChartV& chart = View()->Vertical();
    RECT client{};
    if (View()->m_hWnd)
        View()->GetClientRect(&client);
    else
        client = chart.GetRect();
    const CdwChartAxis& item = chart.ItemAxis();
    const CdwChartAxis& left = chart.LeftAxis();
    CjeCaptionLimits limits;
    // The limits are the client area's edges as fractions of the axis length, so the caption may
    // lie outside the axes but not outside the window. With an item axis starting at 50 and 400
    // long in a client area from 0 to 500, xFrom is -0.125 and xTo is 1.125.
    limits.xFrom = static_cast<double>(client.left - item.GetStart()) / item.GetLength();
    limits.xTo = static_cast<double>(client.right - item.GetStart()) / item.GetLength();
    limits.yFrom = static_cast<double>(client.bottom - left.GetStart()) / left.GetLength();
    limits.yTo = static_cast<double>(client.top - left.GetStart()) / left.GetLength();
    cursor->MoveToPoint(true, &position);
    cursor->Track(limits, final, force);
}

bool CtChartCursor::OnLButtonDown() {
    const CtChartPos& at = Current();
    CjeCursor* cursor = Cursor();
    if (!cursor || !InChart(at))
        return false;
    m_down = at;
    Capture();
    // The press is captured and counts as handled even when the cursor is hidden or a graph
    // caption is being placed; OnMouseMove and OnLButtonUp then see the rest of the gesture.
    if (cursor->IsGraphCaptionMode() || !cursor->shown)
        return true;
    const int mode = cursor->toolMode;
    if (ShowsOnPress(mode)) {
        Show(at);
    } else if (mode == kToolZoom || mode == kToolZone) {
        Step(at);
    } else if (mode == kToolChartCaption && m_owner->IsVertical()) {
        const bool near = cursor->position.activePoint > 0 &&
                          (std::abs(at.point.x - m_placed.x) < 2 || std::abs(at.point.y - m_placed.y) < 2);
        if (!near) {
            PlaceCaption(at, false, false);
            m_placed = at.point;
        }
    }
    return true;
}

// Windows sends this message in place of the second press, so tools that act on a press act here
// too. With the cursor hidden, only a caption in the vertical chart responds: it is edited, and if
// Edit succeeds it becomes the cursor's caption in caption mode.
bool CtChartCursor::OnLButtonDblClk() {
    const CtChartPos& at = Current();
    CjeCursor* cursor = Cursor();
    if (!cursor || cursor->IsGraphCaptionMode())
        return false;
    if (!cursor->shown) {
        auto* caption = m_owner->IsVertical() ? at.hit.caption : nullptr;
        if (!caption)
            return false;
        if (caption->Edit()) {
            cursor->caption = caption;
            cursor->SetMode(kToolChartCaption, -1);
        }
        return true;
    }
    if (!InChart(at))
        return false;
    const int mode = cursor->toolMode;
    if (mode == kToolCursor || mode == kToolGradient || mode == kToolXReading || mode == kToolXYReading ||
        mode == kToolEnd || mode == kToolVariable || mode == kToolReadings) {
        Show(at);
    } else if (mode == kToolZoom || mode == kToolZone) {
        Step(at);
    } else if (ResetsOnDoubleClick(mode)) {
        // The cursor is taken to the point first and its position reset afterwards, so the
        // interval starts again from the place of the double click.
        CjeCursorPosition position;
        if (ToCursor(at, position))
            cursor->MoveToPoint(true, &position);
        cursor->ResetPosition();
    } else if (mode == kToolDifference || mode == kToolDifference2) {
        CjeChart* chart = View()->GetChartPart();
        if (chart && at.hit.itemIndex >= 0)
            cursor->MoveTo(chart->GetParams().GetChannelA(), at.hit.itemIndex);
    } else if (mode == kToolChartCaption && m_owner->IsVertical()) {
        PlaceCaption(at, true, false);
    }
    return true;
}

bool CtChartCursor::OnLButtonUp() {
    if (!HoldsCapture())
        return false;
    CjeCursor* cursor = Cursor();
    const CtChartPos& at = Current();
    if (cursor && !cursor->IsGraphCaptionMode()) {
        const int mode = cursor->toolMode;
        if (!m_owner->IsVertical()) {
            // In the horizontal chart each release gives an end of the zoom or zone. The vertical
            // chart does so only after a drag that has started its rectangle.
            if (mode == kToolZoom || mode == kToolZone)
                Step(at);
        } else if (m_owner->IsDragging()) {
            // Cleared before Step or PlaceCaption, since both convert the point through ToCursor
            // and the final position must not be marked as armed.
            m_owner->SetDragging(false);
            if ((mode == kToolZoom || mode == kToolZone) && cursor->position.rectStarted == 1)
                Step(at);
            else if (mode == kToolChartCaption) {
                PlaceCaption(at, true, true);
                m_placed = at.point;
            }
        }
    }
    m_last = at;
    Release();
    return true;
}

bool CtChartCursor::OnRButtonDown() {
    const CtChartPos& at = Current();
    CjeCursor* cursor = Cursor();
    if (!cursor || !InChart(at) || !cursor->shown || cursor->IsGraphCaptionMode())
        return false;
    if (!SelectsChannelOnRightPress(cursor->toolMode))
        return false;
    if (CjeChart* chart = View()->GetChartPart())
        cursor->SelectChannel(true, chart->GetParams().GetChannelA());
    return true;
}

// Without the capture, a move only tidies up the capture and the pointer; a cursor that follows
// the mouse with no button down is moved from OnIdle instead. With it, the first move that leaves
// the pressed place decides whether a caption drag, a zoom or a zone begins.
bool CtChartCursor::OnMouseMove() {
    CjeCursor* cursor = Cursor();
    if (!cursor)
        return false;
    if (!HoldsCapture()) {
        Release();
        return false;
    }
    if (cursor->IsGraphCaptionMode())
        return true;
    const CtChartPos& at = Current();
    const bool vertical = m_owner->IsVertical();
    if (!(vertical && m_owner->IsDragging())) {
        // Normally a change of item is enough to start a drag. If a caption was pressed, the mouse
        // must go further than three drag widths instead: with a system width of 4, a move of 12
        // pixels is still a click and 13 is a drag.
        bool leaves = at.hit.itemPosition != m_down.hit.itemPosition;
        if (vertical && m_down.hit.caption)
            leaves = std::abs(at.point.x - m_down.point.x) > kChartDragFactor * GetSystemMetrics(SM_CXDRAG) ||
                     std::abs(at.point.y - m_down.point.y) > kChartDragFactor * GetSystemMetrics(SM_CYDRAG);
        const int mode = cursor->toolMode;
        if (leaves && vertical && m_down.hit.caption && mode != kToolChartCaption) {
            cursor->caption = m_down.hit.caption;
            cursor->SetMode(kToolChartCaption, -1);
            m_owner->SetDragging(true);
        } else if (leaves && mode != kToolZoom && mode != kToolZone && mode != kToolChartCaption &&
                   cursor->IsActive()) {
            CjeDoc* doc = Doc();
            const bool zone = doc && doc->GetSys() && doc->GetSys()->m_zoneActive;
            cursor->SetToolMode(zone ? kToolZone : kToolZoom);
            // Dragging is set before Step so that the position it makes is armed. The step uses
            // m_down, not the present point, so the first end of the zoom or zone lies where the
            // button was pressed.
            if (vertical)
                m_owner->SetDragging(true);
            Step(m_down);
        }
    }
    if (cursor->dragging) {
        CjeCursorPosition position;
        if (ToCursor(at, position))
            cursor->MoveToPoint(false, &position);
    }
    return true;
}

// Lets a dragging cursor follow the mouse between messages. The pointer is read afresh and
// hit-tested into a local position, so the dispatcher's record of the last mouse message is left
// untouched.
void CtChartCursor::OnIdle() {
    CjeCursor* cursor = Cursor();
    CvChart* view = View();
    if (!cursor || !cursor->dragging || !view->m_hWnd)
        return;
    CtChart::PointerState state;
    if (!CtChart::ReadPointer(state))
        return;
    POINT client = state.screen;
    view->ScreenToClient(&client);
    RECT area{};
    view->GetClientRect(&area);
    if (client.x < area.left || client.x >= area.right || client.y < area.top || client.y >= area.bottom)
        return;
    // Over another window lying on the chart is not over the chart; where the system cannot
    // say which window is under the pointer, the client area decides.
    const HWND under = WindowFromPoint(state.screen);
    if (under && under != view->m_hWnd)
        return;
    CtChartPos at;
    at.point = client;
    at.view = view;
    // The key states are put into the form of mouse message flags, so ToCursor treats this
    // position like one from a message.
    at.keyFlags = (state.control ? MK_CONTROL : 0) | (state.shift ? MK_SHIFT : 0);
    m_owner->Drawing().HitTest(client, at.hit);
    CjeCursorPosition position;
    if (ToCursor(at, position))
        cursor->MoveToPoint(false, &position);
}

// --- dispatcher ------------------------------------------------------------------------------

CtChart::CtChart(CvChart* view, bool vertical)
    : m_view(view), m_vertical(vertical), m_axis(this), m_cursor(this), m_systemMenu(new CtChannelMenu),
      m_menu(m_systemMenu) {}

// Only the chart's own menu is deleted; one given through SetMenu stays with its giver.
CtChart::~CtChart() {
    delete m_systemMenu;
}

void CtChart::SetMenu(CtChannelMenu* menu) {
    m_menu = menu ? menu : m_systemMenu;
}

// Returns the previous source so that the caller can put it back; null restores the system
// pointer.
CtChart::PointerSource CtChart::SetPointerSource(PointerSource source) {
    const PointerSource previous = g_chartPointerSource;
    g_chartPointerSource = source;
    return previous;
}

bool CtChart::ReadPointer(PointerState& state) {
    return g_chartPointerSource ? g_chartPointerSource(state) : SystemChartPointer(state);
}

CdwChart& CtChart::Drawing() const {
    if (m_vertical)
        return m_view->Vertical();
    return m_view->Horizontal();
}

// Starts each mouse message with a cleared hit, so nothing found for the last message can be taken
// for this one. The hit test itself waits for GetPosition.
void CtChart::Begin(UINT flags, POINT point) {
    m_position = CtChartPos{};
    m_position.point = point;
    m_position.keyFlags = flags;
    m_position.view = m_view;
    m_ready = false;
}

// The hit test runs at most once per message, however many tools ask. Begin must have come first.
const CtChartPos& CtChart::GetPosition() {
    if (!m_ready) {
        m_ready = true;
        Drawing().HitTest(m_position.point, m_position.hit);
    }
    return m_position;
}

// A tool that handled the press has already set the pointer in Capture; otherwise it is set here
// from the hit.
void CtChart::Finish(bool handled) {
    if (!handled)
        m_cursor.SetPointer(&GetPosition());
}

void CtChart::OnLButtonDown(UINT flags, POINT point) {
    Begin(flags, point);
    if (m_captured) {
        m_captured->OnLButtonDown();
        return;
    }
    CjeCursor* cursor = m_view->GetCursor();
    bool handled = false;
    // While a chart caption is being placed in the vertical chart, the axis tool is passed over,
    // so that a press on an axis goes to the cursor tool rather than starting an axis drag.
    if (!(m_vertical && cursor && cursor->IsChartCaptionMode()))
        handled = m_axis.OnLButtonDown();
    if (!handled)
        handled = m_cursor.OnLButtonDown();
    Finish(handled);
}

void CtChart::OnLButtonDblClk(UINT flags, POINT point) {
    Begin(flags, point);
    if (m_captured) {
        m_captured->OnLButtonDblClk();
        return;
    }
    m_cursor.OnLButtonDblClk();
    Finish(false);
}

void CtChart::OnLButtonUp(UINT flags, POINT point) {
    Begin(flags, point);
    // The tool that took the press gets the release alone, and sets the pointer itself when it
    // lets go. Without a capture, only the pointer is refreshed.
    if (m_captured) {
        m_captured->OnLButtonUp();
        return;
    }
    Finish(false);
}

void CtChart::OnRButtonDown(UINT flags, POINT point) {
    Begin(flags, point);
    if (m_captured) {
        m_captured->OnRButtonDown();
        return;
    }
    m_cursor.OnRButtonDown();
    Finish(false);
}

void CtChart::OnRButtonDblClk(UINT flags, POINT point) {
    Begin(flags, point);
    if (m_captured) {
        m_captured->OnRButtonDblClk();
        return;
    }
    Finish(false);
}

void CtChart::OnRButtonUp(UINT flags, POINT point) {
    Begin(flags, point);
    if (m_captured) {
        m_captured->OnRButtonUp();
        return;
    }
    // The channel menu belongs to the axis tool, so a right release goes there and not to the
    // cursor tool. The pointer is set again afterwards.
    m_axis.OnRButtonUp();
    Finish(false);
}

void CtChart::OnMouseMove(UINT flags, POINT point) {
    Begin(flags, point);
    if (m_captured) {
        m_captured->OnMouseMove();
        return;
    }
    m_cursor.OnMouseMove();
    Finish(false);
}

void CtChart::OnIdle() {
    // A capturing tool gets the idle time alone, so the cursor is not moved by CtChartCursor while
    // an axis is being dragged.
    if (m_captured)
        m_captured->OnIdle();
    else
        m_cursor.OnIdle();
}

bool CtChart::OnMenuCommand(UINT id) {
    // Goes to the axis tool whatever the capture, since that tool opened the menu and knows
    // whether it awaits a choice.
    return m_axis.OnMenuCommand(id);
}
