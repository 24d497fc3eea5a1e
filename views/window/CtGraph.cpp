/*
 * Turns the mouse messages of a graph view into changes of axis scales, axis channels, the cursor
 * and its captions. Dispatch stores each message, GetPosition hit-tests it once on first need, and
 * the tool holding the capture gets it alone; with no capture it is offered to the axis tool and
 * then to the cursor tool. A left press that a tool accepts is kept in m_down and takes the
 * capture, moves are judged against it, and the release ends the drag and gives the mouse back.
 * The channel menu works in two steps: OpenMenu remembers pane and axis, and OnMenuCommand applies
 * the choice later.
 */
#include "views/window/CtGraph.h"

#include "framework/graph/CaaToolMode.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/windows/CMenu.h"
#include "platform/windows/CWinApp.h"
#include "views/window/CvGraph.h"

#include <cstdlib>

namespace {

// Posted to the main window by Dispatch when a left press on hit code 1 is handled by neither
// tool.
constexpr UINT kFooterCommand = 33627;
// The channel at index i of the menu has the id kFirstMenuCommand + i, so 57003 stands for the
// fourth channel.
constexpr UINT kFirstMenuCommand = 57000;
constexpr UINT kLastMenuCommand = 57499;

// The pointer shapes of the graph.
constexpr UINT kPointerBusy = 21181;
// SetPointer picks the Value shapes for hit codes 6 and 7 and the Bottom shapes for hit code 8.
// The Caption shape is for the title zone; elsewhere IsBeyondOrigin decides between ToMax and
// ToMin.
constexpr UINT kPointerValueToMax = 20000;
constexpr UINT kPointerBottomCaption = 20001;
constexpr UINT kPointerValueToMin = 20002;
constexpr UINT kPointerBottomToMin = 20003;
constexpr UINT kPointerBottomToMax = 20004;
constexpr UINT kPointerValueCaption = 20005;

// A press turns into a drag only well beyond the toolkit's own distance: a cursor click
// with a shaky hand must not start a zoom rectangle.
constexpr int kDragFactor = 6;

} // namespace

// --- channel menu ----------------------------------------------------------------------------

void CtChannelMenu::Open(CWnd* view, POINT screenPoint, const std::vector<CjeChannel*>& channels, bool) {
    // Kept because the choice comes back as a bare command id, which ChannelAt turns into an index
    // of this list. The order must therefore be that of the menu entries.
    m_channels = channels;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // At most 57499 - 57000 + 1 = 500 channels are listed, so the last possible entry, index 499,
    // gets exactly kLastMenuCommand.
    const std::size_t count =
        std::min<std::size_t>(channels.size(), kLastMenuCommand - kFirstMenuCommand + 1);
    for (std::size_t i = 0; i < count; ++i)
        menu.AppendMenu(MF_STRING | (channels[i] == m_current ? MF_CHECKED : 0), kFirstMenuCommand + i,
                        channels[i]->GetName().c_str());
    if (!m_checks.empty())
        menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    for (const CheckItem& item : m_checks)
        menu.AppendMenu(MF_STRING | (item.checked ? MF_CHECKED : 0), item.id, item.text);
    // TPM_RETURNCMD is not passed, so the chosen id reaches the view as a command message and not
    // as a result of this call.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, view);
}

// With three channels, 57002 gives the last one and 57003 gives null. The lower bound is tested
// first because the subtraction is unsigned and would wrap for smaller ids.
CjeChannel* CtChannelMenu::ChannelAt(UINT command) const {
    if (command < kFirstMenuCommand || command - kFirstMenuCommand >= m_channels.size())
        return nullptr;
    return m_channels[command - kFirstMenuCommand];
}

// --- base ------------------------------------------------------------------------------------

CvGraph* CtGraphBase::View() const {
    return m_owner->View();
}

// Null when the view has no source. The mouse handlers test for this; PickPosition, MoveCaption,
// VariableStep, AnchorAt and StartDrag do not, and may only be called once the handler has found a
// cursor.
CjeCursor* CtGraphBase::Cursor() const {
    CvGraphSource* source = View()->Source();
    return source ? source->GetCursor() : nullptr;
}

// The reference points to the dispatcher's single position, which the next message overwrites. A
// point needed later has to be copied, as m_down and m_last are.
const CtGraphPos& CtGraphBase::Current() const {
    return m_owner->GetPosition();
}

// The cases are ranked: placing a caption or dragging shows the busy shape wherever the mouse is,
// then the axis zones count, then any other active tool except the chart caption one shows busy.
// Id 0 stands for the arrow. A null pos skips the axis zones.
void CtGraphBase::SetPointer(const CtGraphPos* pos) {
    CjeCursor* cursor = Cursor();
    const int mode = cursor ? cursor->toolMode : 0;
    UINT id = 0;
    if (mode == kToolFree || m_owner->IsDragging()) {
        id = kPointerBusy;
    } else if (pos && (pos->hitCode == 6 || pos->hitCode == 7) && pos->axis) {
        // A hit may carry a negative pane, which is no valid index, so pane 0 supplies the left
        // channel then.
        const CdwChannel* left = View()->Graph().Pane(std::max(pos->pane, 0)).LeftAxis().GetChannel();
        if (pos->subCode == CdwAxis::kZoneTitle)
            id = kPointerValueCaption;
        else
            id = pos->axis->IsBeyondOrigin(pos->value, const_cast<CdwChannel*>(left)) ? kPointerValueToMax
                                                                                      : kPointerValueToMin;
    } else if (pos && pos->hitCode == 8 && pos->axis) {
        const CdwChannel* left = View()->Graph().Pane(std::max(pos->pane, 0)).LeftAxis().GetChannel();
        if (pos->subCode == CdwAxis::kZoneTitle)
            id = kPointerBottomCaption;
        else
            id = pos->axis->IsBeyondOrigin(pos->value, const_cast<CdwChannel*>(left)) ? kPointerBottomToMax
                                                                                      : kPointerBottomToMin;
    } else if (mode != kToolOff && mode != kToolChartCaption) {
        id = kPointerBusy;
    }
    m_owner->SetPointerId(id);
    CWinApp* app = AfxGetApp();
    // Id 0, a missing application object and a shape that fails to load all end in the system
    // arrow.
    HCURSOR shape = id && app ? app->LoadCursor(id) : nullptr;
    ::SetCursor(shape ? shape : ::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW_ID)));
}

// Two captures are taken together. The window's keeps mouse messages coming while the pointer is
// outside the view, and the dispatcher's makes Dispatch send every message to this tool alone.
void CtGraphBase::TakeCapture() {
    CvGraph* view = View();
    view->SetCapture();
    view->UpdateWindow();
    m_owner->SetCapture(this);
    SetPointer(&Current());
}

// Each capture is given up only if it is still ours, so a window or tool that has taken the mouse
// in the meantime keeps it.
void CtGraphBase::ReleaseCapture() {
    if (CWnd::GetCapture() == View())
        ::ReleaseCapture();
    if (m_owner->GetCapture() == this)
        m_owner->SetCapture(nullptr);
}

bool CtGraphBase::HoldsCapture() const {
    return m_owner->GetCapture() == this;
}

// --- axis tool -------------------------------------------------------------------------------

bool CtGraphAxis::OnLButtonDown() {
    // Without an axis zone under the point the press is refused, and Dispatch offers it to the
    // cursor tool.
    const CtGraphPos& at = Current();
    if (!at.subCode || !at.axis)
        return false;
    // The whole drag works from this copy: the grabbed axis, the pane, the anchor value and the
    // keys held at the press.
    m_down = at;
    m_last = at;
    TakeCapture();
    return true;
}

bool CtGraphAxis::OnMouseMove() {
    if (!HoldsCapture())
        return false;
    // Another window has taken the mouse, so the drag ends here. The move still counts as handled,
    // but no scale is changed by it.
    if (CWnd::GetCapture() != View()) {
        ReleaseCapture();
        return true;
    }
    const CtGraphPos& at = Current();
    if (at.point.x == m_last.point.x && at.point.y == m_last.point.y)
        return true;
    Drag(at);
    SetPointer(&at);
    m_last = at;
    return true;
}

// Carries the value grabbed at the press to the pointer by shifting or stretching the grabbed
// scale, and takes other channels along depending on the keys. Returns whether any scale changed;
// nothing is touched when the document, source, graph, axis or pane is lacking.
bool CtGraphAxis::Drag(const CtGraphPos& at) {
    CvGraph* view = View();
    CjeDoc* doc = view->GetEngineDoc();
    CvGraphSource* source = view->Source();
    if (!doc || !source || !m_down.axis || m_down.pane < 0)
        return false;
    CdwGraphPane& pane = view->Graph().Pane(m_down.pane);
    CjeChannel* grabbed = CvGraphSource::Unwrap(m_down.axis->GetChannel());
    CjeGraph* graph = source->GetGraph();
    if (!grabbed || !graph)
        return false;
    const CjeGraphParam& params = graph->GetParams();
    const double anchor = m_down.value;
    const double value = m_down.axis->ValueAtPixel(at.point.x, at.point.y);
    // A point without a usable value on the axis leaves the scales alone, since a missing or
    // infinite value would spoil every scale computed from it.
    if (anchor == kMissingValue || value == kMissingValue || !std::isfinite(value))
        return false;
    // Only a press on the axis numbers stretches; a press on any other zone of the axis shifts.
    const bool stretch = m_down.subCode == CdwAxis::kZoneNumbers;
    const double origin = m_down.axis->GetStretchOrigin(pane.LeftAxis().GetChannel());
    // The keys are those of the press, so pressing or letting go of Ctrl or Shift during the drag
    // does not change which channels move.
    const bool ctrl = (m_down.keyFlags & MK_CONTROL) != 0;
    const bool shift = (m_down.keyFlags & MK_SHIFT) != 0;

    // The others move first, judged through the grabbed scale before it changes.
    std::vector<CjeChannel*> others;
    // Hit code 8, or Ctrl without Shift, moves the grabbed scale alone. Ctrl with Shift adds the
    // channel on the opposite axis of the same pane. No key, or Shift alone, adds all the
    // document's channels. A channel used as an X channel is not added in either case.
    if (m_down.hitCode != 8 && !(ctrl && !shift)) {
        if (ctrl && shift) {
            CjeChannel* left = CvGraphSource::Unwrap(pane.LeftAxis().GetChannel());
            CjeChannel* right =
                params.IsStyle2Or4() ? CvGraphSource::Unwrap(pane.RightAxis().GetChannel()) : nullptr;
            // Stays null when the left channel was grabbed and the style has no right axis; then
            // nothing but the grabbed scale moves.
            CjeChannel* other = grabbed == left ? right : left;
            if (other && other != grabbed && !params.IsXChannel(other))
                others.push_back(other);
        } else if (CjeSys* sys = doc->GetSys()) {
            for (CjeSOB* object : sys->GetChannels())
                if (auto* channel = dynamic_cast<CjeChannel*>(object))
                    if (channel != grabbed && !params.IsXChannel(channel))
                        others.push_back(channel);
        }
    }
    // The value under the pointer is read on the scale the last move left, so each move
    // carries the grabbed value from there to the pointer: the stretch takes the factor
    // (anchor - origin) / (value - origin), and the grabbed value stays under the pointer
    // however many moves the drag is made of.
    CjeScale& scale = grabbed->GetScale();
    // Collected with |=, which does not short-circuit: with || the first scale that changed would
    // keep the following ones from being moved.
    bool changed = false;
    for (CjeChannel* other : others)
        changed |= stretch ? other->GetScale().ZoomBetween(scale, origin, anchor, value)
                           : other->GetScale().ShiftBetween(scale, anchor, value);
    changed |= stretch ? scale.Zoom(origin, anchor, value) : scale.Shift(anchor, value);
    if (changed) {
        doc->UpdateAllViews(view, CjeHint::ScalesChanged, grabbed);
        // The next point is judged on the scales as they are now.
        view->EnsureLayout();
    }
    return changed;
}

// Ends an axis drag. The closing AxisChannelChanged hint goes out even if no move changed a scale,
// but not when the window capture was already lost; the tool then just lets go.
bool CtGraphAxis::OnLButtonUp() {
    if (!HoldsCapture())
        return false;
    if (CWnd::GetCapture() != View()) {
        ReleaseCapture();
        return false;
    }
    CvGraph* view = View();
    view->UpdateWindow();
    SetPointer(&Current());
    m_last = Current();
    ReleaseCapture();
    if (CjeDoc* doc = view->GetEngineDoc())
        doc->UpdateAllViews(view, CjeHint::AxisChannelChanged, nullptr);
    return true;
}

// Opens the channel menu for a zone of an axis, or for hit code 4 outside any zone. Code 4 is then
// treated like 7: OpenMenu reads the right axis and OnMenuCommand sets the right channel.
bool CtGraphAxis::OnRButtonUp() {
    const CtGraphPos& at = Current();
    if (at.subCode && (at.hitCode == 6 || at.hitCode == 7 || at.hitCode == 8)) {
        OpenMenu(at, at.hitCode);
        return true;
    }
    if (at.hitCode == 4 && !at.subCode) {
        OpenMenu(at, 4);
        return true;
    }
    return false;
}

// Without a document, its CjeSys or a pane no menu opens and the remembered slot stays as it was.
// The X axis (code 8) offers the list of GetNumeric, the others that of GetChannels.
void CtGraphAxis::OpenMenu(const CtGraphPos& at, int slotCode) {
    CvGraph* view = View();
    CjeDoc* doc = view->GetEngineDoc();
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!sys || at.pane < 0)
        return;
    std::vector<CjeChannel*> channels;
    for (CjeSOB* object : slotCode == 8 ? sys->GetNumeric() : sys->GetChannels())
        if (auto* channel = dynamic_cast<CjeChannel*>(object))
            channels.push_back(channel);
    CdwGraphPane& pane = view->Graph().Pane(at.pane);
    const CdwAxis& axis = slotCode == 8 ? pane.XAxis() : slotCode == 6 ? pane.LeftAxis() : pane.RightAxis();
    CjeChannel* current = CvGraphSource::Unwrap(axis.GetChannel());
    // Pane, code and flag are set before the menu opens, because OnMenuCommand reads all three and
    // refuses commands while m_menuOpen is false.
    m_menuPane = at.pane;
    m_menuCode = slotCode;
    m_menuOpen = true;
    POINT screen = at.point;
    view->ClientToScreen(&screen);
    m_owner->Menu().Open(view, screen, channels, current && IsTimeKind(current->GetKind()));
}

// Applies a choice to the pane and axis OpenMenu remembered. False means the id was no channel of
// the menu, and m_menuOpen is left set in that case; a channel id closes the menu and returns true
// whether or not an axis can be changed.
bool CtGraphAxis::OnMenuCommand(UINT id) {
    if (!m_menuOpen)
        return false;
    CjeChannel* channel = m_owner->Menu().ChannelAt(id);
    if (!channel)
        return false;
    m_menuOpen = false;
    // A text channel can be listed but is not put on an axis: the command is used up without
    // effect.
    if (channel->GetKind() == CjeSOBKind::TextChannel)
        return true;
    CvGraphSource* source = View()->Source();
    CjeGraph* graph = source ? source->GetGraph() : nullptr;
    if (!graph)
        return true;
    // The last branch serves both hit code 7 and hit code 4.
    if (m_menuCode == 8)
        graph->SetXChannel(m_menuPane, channel);
    else if (m_menuCode == 6)
        graph->SetLeftChannel(m_menuPane, channel);
    else
        graph->SetRightChannel(m_menuPane, channel);
    return true;
}

// --- cursor tool -----------------------------------------------------------------------------

bool CtGraphCursor::InPanes(const CtGraphPos& at) const {
    // PtInRect counts the left and top edges as inside and the right and bottom edges as outside.
    return CRect(View()->Graph().GetPanesRect()).PtInRect(at.point) != FALSE;
}

// Fills in only what the mouse point determines. Other fields keep the caller's values, which is
// why most callers pass a copy of cursor->position. Returns false, with position untouched, when
// the point is in no pane.
bool CtGraphCursor::BuildPosition(const CtGraphPos& at, CjeCursorPosition& position) {
    if (at.pane < 0)
        return false;
    CdwGraphPane& pane = View()->Graph().Pane(at.pane);
    CjeChannel* x = CvGraphSource::Unwrap(pane.XAxis().GetChannel());
    CjeChannel* y = CvGraphSource::Unwrap(pane.LeftAxis().GetChannel());
    position.pane = at.pane;
    position.xChannel = x;
    position.readChannel = y;
    position.x = at.xValue;
    position.y = at.leftValue;
    position.ctrlKey = (at.keyFlags & MK_CONTROL) != 0;
    // Stays -1 when the pane has no X channel or the point has no x value.
    position.item = -1;
    if (x && at.xValue != kMissingValue) {
        // The x value is first found as a place in the X channel's order, and that place is then
        // turned into the item standing there.
        CjeOrder& order = x->GetValidOrder();
        position.item = order.ItemAtPosition(order.FindPosition(at.xValue));
    }
    return true;
}

// Shows the cursor at the point, changing the active pane if needed. Returns false without moving
// anything when the point is in no pane.
bool CtGraphCursor::PickPosition(const CtGraphPos& at) {
    CjeCursor* cursor = Cursor();
    CjeCursorPosition position = cursor->position;
    if (!BuildPosition(at, position))
        return false;
    CvGraphSource* source = View()->Source();
    CjeGraph* graph = source ? source->GetGraph() : nullptr;
    const int panes = graph ? graph->GetParams().GetLayoutCount() : 1;
    // Switches only to another pane that the layout really has. With a layout count of 2 and pane
    // 0 active, a press in pane 1 switches; with a count of 1, or no graph, the cursor is just
    // shown at the position.
    if (position.pane != cursor->GetActivePane() && position.pane < panes)
        cursor->SwitchPane(position.pane, position);
    else
        cursor->Show(position);
    return true;
}

// Moves the caption being placed to the point. A press passes final as false; a double click or
// the end of a drag passes true.
void CtGraphCursor::MoveCaption(const CtGraphPos& at, bool final) {
    CjeCursor* cursor = Cursor();
    CjeCursorPosition position = cursor->position;
    if (!BuildPosition(at, position))
        return;
    CvGraph* view = View();
    RECT client{};
    view->GetClientRect(&client);
    CdwGraph& graph = view->Graph();
    CjeCaptionLimits limits;
    // The limits are the edges of the client area in the graph's relative coordinates, read along
    // the pointer's row and column. The y range runs from the bottom edge to the top one, as
    // window y grows downwards.
    limits.xFrom = graph.RelativeX(client.left, at.point.y);
    limits.xTo = graph.RelativeX(client.right, at.point.y);
    limits.yFrom = graph.RelativeY(at.point.x, client.bottom);
    limits.yTo = graph.RelativeY(at.point.x, client.top);
    cursor->MoveToPoint(true, &position);
    cursor->Track(limits, final, final);
}

void CtGraphCursor::VariableStep(const CtGraphPos& at, bool final) {
    CjeCursor* cursor = Cursor();
    CjeCursorPosition position = cursor->position;
    if (BuildPosition(at, position))
        cursor->SetPosition(position);
    // Drawn even when the point is in no pane; the cursor then still has its previous position.
    // Only a double click passes final as true.
    cursor->DrawVariable(final, false);
}

bool CtGraphCursor::OnLButtonDown() {
    const CtGraphPos& at = Current();
    CjeCursor* cursor = Cursor();
    if (!cursor || !InPanes(at))
        return false;
    // Stored and captured before the mode is looked at, since StartDrag may later turn any press
    // in the panes into a drag.
    m_down = at;
    TakeCapture();
    if (!cursor->shown) {
        // With the cursor hidden the press just activates the pane. The capture stays, so a drag
        // can still pick up a caption or open a zoom rectangle, and the false result lets Dispatch
        // carry on. Source is not null here, because the cursor came from it.
        if (CjeGraph* graph = View()->Source()->GetGraph())
            graph->SetActivePane(at.pane);
        return false;
    }
    const int mode = cursor->toolMode;
    if (CjeCursor::IsAnalysisMode(mode) || mode == kToolCursor || mode == kToolGradient ||
        mode == kToolXReading || mode == kToolXYReading || mode == kToolEnd) {
        PickPosition(at);
    } else if (mode == kToolZoom || mode == kToolZone) {
        CjeCursorPosition position = cursor->position;
        if (BuildPosition(at, position))
            cursor->MoveToPoint(true, &position);
        // The test below reads toolMode afresh and compares it with the mode at the press, so if
        // Release ends the tool the mouse is let go as well.
        cursor->Release();
        // A press that set the first corner keeps the mouse: a drag from it ends the
        // rectangle where the button comes up, the rectangle the user drew. A plain click
        // lets go at the release and the next click sets the second corner.
        if (!(cursor->toolMode == mode && cursor->position.rectStarted))
            ReleaseCapture();
    } else if (mode == kToolFree) {
        const bool near = m_captionPlaced && (std::abs(at.point.x - m_lastCaptionPoint.x) <= 2 ||
                                              std::abs(at.point.y - m_lastCaptionPoint.y) <= 2);
        if (!near) {
            MoveCaption(at, false);
            m_lastCaptionPoint = at.point;
            m_captionPlaced = true;
        }
    } else if (mode == kToolVariable) {
        VariableStep(at, false);
        m_lastCaptionPoint = at.point;
    }
    return true;
}

// Windows sends down, up, double click, up, so the first click has already run through
// OnLButtonDown and this message replaces the second press. No capture is taken here.
bool CtGraphCursor::OnLButtonDblClk() {
    const CtGraphPos& at = Current();
    CjeCursor* cursor = Cursor();
    if (!cursor)
        return false;
    // With the cursor hidden, a double click edits the caption under the pointer and then, if it
    // was kept, starts placing it.
    if (!cursor->shown) {
        CjeCaption* caption = CvGraphSource::UnwrapCaption(at.caption);
        if (!caption)
            return false;
        // Cancel leaves the caption as it was, still to be placed; only a deleted one is not.
        if (caption->EditKept()) {
            cursor->caption = caption;
            cursor->SetMode(kToolFree, -1);
        }
        return true;
    }
    if (!InPanes(at))
        return false;
    const int mode = cursor->toolMode;
    CjeCursorPosition position = cursor->position;
    const bool built = BuildPosition(at, position);
    if (mode == kToolCursor || mode == kToolGradient || mode == kToolXReading || mode == kToolXYReading ||
        mode == kToolEnd || mode == kToolReadings) {
        PickPosition(at);
    } else if (mode == kToolZoom || mode == kToolZone) {
        if (built)
            cursor->MoveToPoint(true, &position);
        cursor->Release();
    } else if (mode == kToolFree) {
        MoveCaption(at, true);
    } else if (mode == kToolVariable) {
        VariableStep(at, true);
    } else if (CjeCursor::IsAnalysisMode(mode)) {
        AnchorAt(at);
    }
    return true;
}

// Fixes one end of an analysis tool at the point, for a double click or for the start of a drag.
// The two difference modes go to the nearest item of a channel instead of the point itself, and
// stay put when none is found.
void CtGraphCursor::AnchorAt(const CtGraphPos& at) {
    CjeCursor* cursor = Cursor();
    const int mode = cursor->toolMode;
    CjeCursorPosition position = cursor->position;
    const bool built = BuildPosition(at, position);
    if (mode == kToolDifference || mode == kToolDifference2) {
        CjeDoc* doc = View()->GetEngineDoc();
        CjeSys* sys = doc ? doc->GetSys() : nullptr;
        // If the point was in no pane, xChannel is still the one copied from the cursor.
        if (sys && position.xChannel) {
            int item = -1;
            CjeChannel* nearest = sys->GetChannels().FindNearestChannel(
                position.xChannel->GetValidOrder(), View()->Graph().RelativeX(at.point.x, at.point.y),
                View()->Graph().RelativeY(at.point.x, at.point.y), &item, true);
            if (nearest && item >= 0)
                cursor->MoveTo(nearest, item);
        }
        return;
    }
    if (built)
        cursor->MoveToPoint(true, &position);
    cursor->ResetPosition();
}

// Selects the channel nearest to the point in the modes listed. The press counts as handled even
// when no channel is found.
bool CtGraphCursor::OnRButtonDown() {
    const CtGraphPos& at = Current();
    CjeCursor* cursor = Cursor();
    if (!cursor || !InPanes(at) || !cursor->shown)
        return false;
    const int mode = cursor->toolMode;
    if (!(mode == kToolCursor || mode == kToolGradient || mode == kToolEnd || mode == kToolVariable ||
          CjeCursor::IsAnalysisMode(mode)))
        return false;
    CjeDoc* doc = View()->GetEngineDoc();
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    // Starts empty and not from the cursor's position, so BuildPosition has to succeed before
    // xChannel is read.
    CjeCursorPosition position;
    if (sys && BuildPosition(at, position) && position.xChannel) {
        int item = -1;
        CjeChannel* nearest = sys->GetChannels().FindNearestChannel(
            position.xChannel->GetValidOrder(), View()->Graph().RelativeX(at.point.x, at.point.y),
            View()->Graph().RelativeY(at.point.x, at.point.y), &item, false);
        if (nearest)
            cursor->SelectChannel(true, nearest);
    }
    return true;
}

// Does nothing but claim a double click in the panes, so that Dispatch stops there.
bool CtGraphCursor::OnRButtonDblClk() {
    return InPanes(Current());
}

// Decides what a press that has moved far enough becomes, always working from m_down and not from
// the current point. A caption under the press comes first, then the variable tool, then a range
// for an analysis tool, and last a zoom or zone rectangle. In kToolFree the caption is already
// being placed, so only the flag is set.
void CtGraphCursor::StartDrag() {
    CjeCursor* cursor = Cursor();
    const int mode = cursor->toolMode;
    if (mode != kToolFree) {
        if (CjeCaption* caption = CvGraphSource::UnwrapCaption(m_down.caption)) {
            cursor->caption = caption;
            cursor->SetMode(kToolFree, -1);
        } else if (mode == kToolVariable) {
            VariableStep(m_down, false);
        } else if (CjeCursor::IsAnalysisMode(mode) && cursor->shown) {
            // A two-ended tool measures between the ends the user drags between: the press
            // holds one end and the other follows until the release. A zoom here would
            // change the view and leave the tool measuring a range nobody chose.
            AnchorAt(m_down);
            m_rangeDrag = true;
        } else if (mode != kToolZoom && mode != kToolZone && cursor->IsActive()) {
            CjeDoc* doc = View()->GetEngineDoc();
            const bool zone = doc && doc->GetSys() && doc->GetSys()->m_zoneActive;
            // Position is copied after the mode change, so it includes whatever SetToolMode does
            // to the cursor.
            cursor->SetToolMode(zone ? kToolZone : kToolZoom);
            // The rectangle starts where the button went down.
            CjeCursorPosition position = cursor->position;
            if (BuildPosition(m_down, position))
                cursor->MoveToPoint(true, &position);
            cursor->Release();
        }
    }
    // Set on every path, even if no branch applied: OnMouseMove calls StartDrag only while the
    // flag is clear, and OnLButtonUp finishes a drag only if it is set.
    m_owner->SetDragging(true);
}

bool CtGraphCursor::OnMouseMove() {
    CjeCursor* cursor = Cursor();
    if (!cursor)
        return false;
    const CtGraphPos& at = Current();
    if (HoldsCapture() && CWnd::GetCapture() != View())
        ReleaseCapture();
    if (HoldsCapture() && !m_owner->IsDragging()) {
        const int dx = std::abs(at.point.x - m_down.point.x);
        const int dy = std::abs(at.point.y - m_down.point.y);
        // With the usual SM_CXDRAG of 4 the pointer must be more than 6 * 4 = 24 pixels from the
        // press, in either direction. The variable tool does not wait for that and starts at the
        // first move.
        if (cursor->toolMode == kToolVariable || dx > kDragFactor * GetSystemMetrics(SM_CXDRAG) ||
            dy > kDragFactor * GetSystemMetrics(SM_CYDRAG))
            StartDrag();
    }
    // cursor->dragging is the cursor's own flag, separate from the dispatcher's IsDragging.
    // Without it only a caption being placed follows the mouse, and that needs no button held.
    if (!cursor->dragging && !(cursor->toolMode == kToolFree && cursor->shown))
        return false;
    if (cursor->toolMode == kToolVariable) {
        if (m_owner->IsDragging())
            VariableStep(at, false);
        return true;
    }
    CjeCursorPosition position = cursor->position;
    if (BuildPosition(at, position))
        cursor->MoveToPoint(false, &position);
    return true;
}

// Finishes a drag by the tool mode at the release, which StartDrag may have changed since the
// press. After a plain click only the pointer is reset and the mouse let go.
bool CtGraphCursor::OnLButtonUp() {
    if (!HoldsCapture())
        return false;
    CjeCursor* cursor = Cursor();
    const CtGraphPos& at = Current();
    if (m_owner->IsDragging() && cursor) {
        const int mode = cursor->toolMode;
        if ((mode == kToolZoom || mode == kToolZone) && cursor->position.rectStarted) {
            CjeCursorPosition position = cursor->position;
            if (BuildPosition(at, position))
                cursor->MoveToPoint(true, &position);
            cursor->Release();
        } else if (mode == kToolFree) {
            MoveCaption(at, true);
        } else if (m_rangeDrag && CjeCursor::IsAnalysisMode(mode) && cursor->dragging) {
            // The far end stays where the button came up.
            PickPosition(at);
        }
        m_rangeDrag = false;
        m_owner->SetDragging(false);
    }
    // Comes after the dragging flag is cleared, as SetPointer would otherwise still choose the
    // busy shape.
    SetPointer(&at);
    m_last = at;
    ReleaseCapture();
    return true;
}

// --- dispatcher ------------------------------------------------------------------------------

CtGraph::CtGraph(CvGraph* view) : m_view(view), m_axis(this), m_cursor(this) {}

CtGraph::~CtGraph() = default;

// Null brings back the dispatcher's own menu, so m_menu is never set to null here.
void CtGraph::SetMenu(CtChannelMenu* menu) {
    m_menu = menu ? menu : &m_systemMenu;
}

// The hit test runs at the first call after Dispatch has cleared m_positionValid; later calls for
// the same message return the stored result.
const CtGraphPos& CtGraph::GetPosition() {
    if (m_positionValid)
        return m_position;
    // Starting from a fresh position drops the previous message's values. If the hit test fails,
    // only the point and the keys are filled in.
    m_position = CtGraphPos{};
    m_position.point = m_point;
    m_position.keyFlags = m_flags;
    CdwGraphHit hit;
    hit.point = m_point;
    if (m_view->HitTest(hit)) {
        m_position.hitCode = hit.code;
        m_position.subCode = hit.subCode;
        m_position.value = hit.value;
        m_position.axis = hit.axis;
        m_position.caption = hit.caption;
        m_position.pane = hit.pane;
        // A hit can lie outside the panes; the three axis values then keep their defaults.
        if (hit.pane >= 0) {
            CdwGraphPane& pane = m_view->Graph().Pane(hit.pane);
            m_position.leftValue = pane.LeftAxis().ValueAtPixel(m_point.x, m_point.y);
            m_position.rightValue = pane.RightAxis().ValueAtPixel(m_point.x, m_point.y);
            m_position.xValue = pane.XAxis().ValueAtPixel(m_point.x, m_point.y);
        }
    }
    m_positionValid = true;
    return m_position;
}

bool CtGraph::Call(CtGraphBase& tool, Event event) {
    switch (event) {
    case Event::LDown:
        return tool.OnLButtonDown();
    case Event::LDbl:
        return tool.OnLButtonDblClk();
    case Event::LUp:
        return tool.OnLButtonUp();
    case Event::RDown:
        return tool.OnRButtonDown();
    case Event::RDbl:
        return tool.OnRButtonDblClk();
    case Event::RUp:
        return tool.OnRButtonUp();
    case Event::Move:
        return tool.OnMouseMove();
    }
    return false;
}

void CtGraph::Dispatch(Event event, UINT flags, POINT point) {
    m_positionValid = false;
    m_flags = flags;
    m_point = point;
    // The holder gets messages of every kind, right button included, and its result is ignored:
    // the other tool sees nothing until the capture is released.
    if (m_capture) {
        Call(*m_capture, event);
        return;
    }
    CvGraphSource* source = m_view->Source();
    // While IsGraphCaptionMode holds the axis tool is passed over, so a press on an axis goes
    // straight to the cursor tool.
    CjeCursor* cursor = source ? source->GetCursor() : nullptr;
    // A handled move still shows the pointer of the zone it is over.
    if (event != Event::LUp && !(cursor && cursor->IsGraphCaptionMode()) && Call(m_axis, event)) {
        if (event == Event::Move && !m_capture)
            m_axis.SetPointer(&GetPosition());
        return;
    }
    // A left release without a capture belongs to no press a tool has taken and is offered to
    // neither. A right release goes to the axis tool alone, for its menu.
    if (event != Event::LUp && event != Event::RUp && Call(m_cursor, event)) {
        if (event == Event::Move && !m_capture)
            m_axis.SetPointer(&GetPosition());
        return;
    }
    // Posted and not sent, so the command runs after this mouse message has been dealt with.
    if (event == Event::LDown && GetPosition().hitCode == 1)
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, kFooterCommand, 0);
    m_axis.SetPointer(&GetPosition());
}

// This and the following entry points must go through Dispatch, which stores the new point and
// clears the cached position; a tool called directly would work on the previous message.
void CtGraph::OnLButtonDown(UINT flags, POINT point) {
    Dispatch(Event::LDown, flags, point);
}

void CtGraph::OnLButtonDblClk(UINT flags, POINT point) {
    Dispatch(Event::LDbl, flags, point);
}

void CtGraph::OnLButtonUp(UINT flags, POINT point) {
    Dispatch(Event::LUp, flags, point);
}

void CtGraph::OnRButtonDown(UINT flags, POINT point) {
    Dispatch(Event::RDown, flags, point);
}

void CtGraph::OnRButtonDblClk(UINT flags, POINT point) {
    Dispatch(Event::RDbl, flags, point);
}

void CtGraph::OnRButtonUp(UINT flags, POINT point) {
    Dispatch(Event::RUp, flags, point);
}

void CtGraph::OnMouseMove(UINT flags, POINT point) {
    Dispatch(Event::Move, flags, point);
}
