/*
 * Runs the reading cursor of the graph: which tool is shown, where its moving and anchor ends
 * stand, and the read-outs that follow them. SetMode picks a reference channel and a starting
 * item, marks the cursor shown and forces a first move; later moves end in TakePosition, which
 * announces old and new position, stores the new one and recalculates. The tool mode and the lock
 * decide which channel is read, so the mode is set before a channel is asked for. Document changes
 * arrive in OnUpdate, which either ends the tool or saves, hides and restores it on the changed
 * data. The saving must come before the hiding, because hiding switches the mode off. The archive
 * part reads several layouts, some with fields kept in a separate tail.
 */
#include "engine/analysis/CjeCursor.h"

#include "framework/graph/CaaToolMode.h"
#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const CxxTString& Text(unsigned id) {
    return CxxMessages().GetText(id);
}

bool IsOneOf(int mode, std::initializer_list<int> modes) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// These tools stand on a single item: GetModeItems gives that item for both ends, and
// HasPositionChanged looks at the item and its value alone.
bool IsPointMode(int mode) {
    return IsOneOf(mode, {kToolCursor, kToolGradient, kToolEnd, kToolVariable, kToolReadings});
}

// Narrower than IsAnalysisMode: kToolRatio is an analysis mode but not an interval mode,
// kToolRatio2 is both. These modes have an interval state and head the x column with the interval
// text.
bool IsIntervalMode(int mode) {
    return IsOneOf(mode, {kToolInterval, kToolRatio2, kToolArea2, kToolChange2, kToolRate2, kToolAverage2,
                          kToolReadings2, kToolDifference2, kToolSteps2});
}

bool IsDifferenceMode(int mode) {
    return mode == kToolDifference || mode == kToolDifference2;
}

// Captions may stand outside the shown range of the reference channel, so ReadEnds, MoveToPoint
// and Restore leave out their clamping for them.
bool IsCaption(int mode) {
    return mode == kToolFree || mode == kToolChartCaption;
}

// The end of the positions whose x value is real: sentinels sort after every value.
int EndOfValid(CjeOrder& order) {
    // With 10 visible positions of which the last 3 have a missing x value, this gives 7. The
    // result is one past the last real position, so GetZoneBounds and NeighbourItem subtract 1 and
    // stop at 0 when there is none. Without a channel nothing is trimmed.
    int end = order.GetVisibleCount();
    CjeChannel* x = order.GetChannel();
    while (end > 0 && x && IsMissing(order.ValueAt(end - 1, x)))
        --end;
    return end;
}

// Without a channel there is no range to keep to, and the value passes unchanged.
double ShownClamp(CjeChannel* channel, double value) {
    return channel ? channel->GetScale().GetShownRange().Clamp(value) : value;
}

template <class T>
void WriteReference(CxxArchive& ar, T* object) {
    ArchiveWriteObjectPtr(ar, object);
}

CjeSOB* ReadObjectReference(CxxArchive& ar) {
    CjeSOB* object = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, object, &isNew);
    if (object && isNew) {
        delete object;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    return object;
}

// Null both without a document and when its graph part is of another class. The channel queries
// below turn that into a null channel or pane 0, so their callers must expect null.
CjeGraphParam* ParamsOf(CjeDoc* doc) {
    auto* graph = doc ? dynamic_cast<CjeGraph*>(&doc->GetGraph()) : nullptr;
    return graph ? &graph->GetParams() : nullptr;
}

} // namespace

// --- position -----------------------------------------------------------------------------

CxxDynamic& CjeCursorPosition::Creator() {
    return CxxDynamicCreator<CjeCursorPosition>::Instance("CjeCursorPosition");
}

// A value out of range falls back to its default and is not moved to the nearest bound: a pane of
// 7 becomes -1, not 2. Valid are 0 to 3 for the active point and -1 to 2 for both panes.
void CjeCursorPosition::Sanitise() {
    if (activePoint < 0 || activePoint > 3)
        activePoint = 0;
    if (pane < -1 || pane > 2)
        pane = -1;
    if (rectPane < -1 || rectPane > 2)
        rectPane = -1;
}

// The storing and the reading branch must keep the same field order, as the order is the layout.
// Reading depends on the version: the active point came with 3, the draw count and the two flags
// with 4.
void CjeCursorPosition::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.Exchange(item, reserved1, x, y, value, anchorY, anchorItem, reserved2, anchorValue);
        WriteReference(ar, secondChannel);
        ar.Exchange(rectStarted, activePoint, drawCount, ctrlKey, toolArmed);
        WriteReference(ar, xChannel);
        WriteReference(ar, readChannel);
        ar.Exchange(pane, rectPane);
        return;
    }
    ar.Exchange(item, reserved1, x, y, value, anchorY, anchorItem, reserved2, anchorValue);
    secondChannel = CjeReadChannelReference(ar);
    ar.Exchange(rectStarted);
    // Fields that a given version may lack get their defaults first, so that reading an older
    // layout into a used object leaves nothing of its former state.
    activePoint = 0;
    drawCount = 0;
    ctrlKey = toolArmed = false;
    xChannel = readChannel = nullptr;
    pane = rectPane = -1;
    if (version >= 3)
        ar.Exchange(activePoint);
    if (version >= 4) {
        ar.Exchange(drawCount, ctrlKey, toolArmed);
        // From version 5 on the channels and panes are part of the record. A version 4 record has
        // them only when the version class is not the older one; reading them wrongly would shift
        // the archive for what follows.
        if (version >= 5 || GetVersionClass() != kOlderVersionClass) {
            xChannel = CjeReadChannelReference(ar);
            readChannel = CjeReadChannelReference(ar);
            ar.Exchange(pane, rectPane);
        }
    }
    // Done last because the active point and the panes may just have come from the archive.
    Sanitise();
}

// For versions up to 3 the draw count and the two flags stand here; from version 4 on Serialize
// has read them in place, and nothing more is taken.
void CjeCursorPosition::ReadLegacyTail(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (version <= 3)
        ar.Exchange(drawCount, ctrlKey, toolArmed);
}

// The same channel can stand in more than one of the three slots, so the loop goes on after a
// match.
void CjeCursorPosition::DropReference(const CjeSOB* object) {
    for (CjeChannel** slot : {&xChannel, &readChannel, &secondChannel})
        if (*slot && static_cast<const CjeSOB*>(*slot) == object)
            *slot = nullptr;
}

// Fills the two ends in x order and returns the item the cursor stands on, which need not be the
// first of them. With the moving item 4 at position 5 and the anchor 9 at position 2, the ends
// come out as 9 and 4 and the result is 4.
int CjeCursorPosition::GetModeItems(int mode, CjeOrder* order, int& first, int& second) const {
    first = second = -1;
    if (IsPointMode(mode)) {
        first = second = item;
        return item;
    }
    if (mode == kToolZoom || mode == kToolZone) {
        first = item;
        // Until a rectangle is started there is no second corner, so both ends are the current
        // item.
        second = rectStarted ? anchorItem : item;
    } else if (mode >= kToolXReading && mode <= kToolFree) {
        // These modes follow a free x value and not an item, so the nearest item is looked up from
        // x. Without an order the result is -1.
        const int nearest = order && order->GetChannel() ? order->ItemAtPosition(order->FindPosition(x)) : -1;
        first = second = nearest;
        return nearest;
    } else if (CjeCursor::IsAnalysisMode(mode)) {
        first = item;
        second = anchorItem;
    } else {
        // The ends stay at -1 here, which tells the caller that the mode covers no items.
        return mode == kToolChartCaption ? -1 : 0;
    }
    // Items are sorted by their visible position, because item numbers need not rise with x.
    // Without an order the item numbers are the only measure left.
    if (order && order->VisiblePositionOf(first) > order->VisiblePositionOf(second))
        std::swap(first, second);
    else if (!order && first > second)
        std::swap(first, second);
    return item;
}

// Tells whether an item lies between the two ends in x order, ends included. With ends at
// positions 2 and 5 an item at position 4 is inside and one at position 6 is not; an item without
// a visible position is outside.
bool CjeCursorPosition::IsItemInRange(int mode, CjeOrder* order, int candidate) const {
    if (mode == kToolOff || !order || candidate == -1)
        return false;
    int first = -1;
    int second = -1;
    GetModeItems(mode, order, first, second);
    const int p1 = order->VisiblePositionOf(first);
    const int p2 = order->VisiblePositionOf(second);
    if (p1 >= 0 && p2 >= 0) {
        const int p = order->VisiblePositionOf(candidate);
        return p >= 0 && p >= std::min(p1, p2) && p <= std::max(p1, p2);
    }
    // When an end has no visible position the stretch between the ends cannot be measured, so just
    // the end items themselves count.
    return candidate == first || candidate == second;
}

// --- cursor: queries ------------------------------------------------------------------------

CjeCursor::CjeCursor() {
    savedPosition = position;
}

CjeCursor::~CjeCursor() = default;

CxxDynamic& CjeCursor::Creator() {
    return CxxDynamicCreator<CjeCursor>::Instance("CjeCursor");
}

// Null without a document or when the monitor part is of another class; callers skip the read-outs
// then.
CjeMonitor* CjeCursor::Monitor() {
    return m_doc ? dynamic_cast<CjeMonitor*>(&m_doc->GetMonitor()) : nullptr;
}

// While the monitor has source 1 the cursor leaves it alone: Hide does not restart it, and
// SetupMonitor, SetMonitorHeadings and Recalculate do not write to it.
bool CjeCursor::MonitorIsLive() {
    return m_doc && m_doc->GetMonitor().GetSource() == 1;
}

// Without a document the hint is dropped, so callers need no check of their own.
void CjeCursor::Send(CjeHint hint, CjeHintPayload payload) {
    if (m_doc)
        m_doc->UpdateAllViews(this, hint, payload);
}

// False as well while an active logger is not idle, which keeps SetToolMode and NextTool from
// changing the tool during a run. A document without a logger counts as idle.
bool CjeCursor::HasData() {
    if (!m_doc || m_doc->GetItemCount() <= 0)
        return false;
    CjeLoggerPart* logger = m_doc->GetActiveLogger();
    return !logger || logger->GetState() == CjeLoggerState::Idle;
}

// The tools with both a moving item and an anchor item. kToolReadings2 belongs here, while
// kToolReadings is a point mode.
bool CjeCursor::IsAnalysisMode(int mode) {
    return IsOneOf(mode, {kToolInterval, kToolRatio, kToolRatio2, kToolArea, kToolArea2, kToolChange,
                          kToolChange2, kToolRate, kToolRate2, kToolAverage, kToolAverage2, kToolReadings2,
                          kToolDifference, kToolDifference2, kToolSteps, kToolSteps2});
}

// Gives 0 for no interval, 1 for an interval of free width and 2 for one of fixed width. A live
// monitor gives 0 whatever the tool.
int CjeCursor::GetIntervalState() {
    if (MonitorIsLive() || !IsIntervalMode(toolMode))
        return 0;
    return intervalFixed ? 2 : 1;
}

// Tool 0 asks for the lock and not for a mode. The readings entry is also ticked for the plain
// cursor mode and for a mode that contains one of its bits.
bool CjeCursor::IsToolChecked(int tool) const {
    switch (tool) {
    case 0:
        return lock;
    case kToolReadings:
        return toolMode == kToolCursor || (toolMode & kToolReadings) != 0;
    case kToolGradient:
        return toolMode == kToolGradient;
    case kToolInterval:
    case kToolRatio:
    case kToolArea:
    case kToolChange:
    case kToolRate:
    case kToolAverage:
    case kToolDifference:
    case kToolSteps:
        // Analysis modes are sets of bits, so a shared bit ticks the tool. The lower bound keeps
        // out the modes up to kToolChartCaption, whose numbers could share a bit without being
        // that tool.
        return toolMode > kToolChartCaption && (toolMode & tool) != 0;
    default:
        return false;
    }
}

// The stored pane can lie beyond the present layout: pane 2 in a layout of 2 panes gives 0. The
// result is used to index the axis arrays without a further check.
int CjeCursor::GetActivePane() {
    CjeGraphParam* params = ParamsOf(m_doc);
    if (!params)
        return 0;
    const int pane = params->activePane;
    return pane >= 0 && pane < params->GetLayoutCount() ? pane : 0;
}

// The x channel of the active pane. It changes with the pane, so code that switches panes has to
// hide the cursor before and fetch the channel again after.
CjeChannel* CjeCursor::GetAxisChannel() {
    CjeGraphParam* params = ParamsOf(m_doc);
    return params ? params->x[static_cast<std::size_t>(GetActivePane())] : nullptr;
}

CjeChannel* CjeCursor::GetYChannel() {
    CjeGraphParam* params = ParamsOf(m_doc);
    return params ? params->left[static_cast<std::size_t>(GetActivePane())] : nullptr;
}

CjeOrder* CjeCursor::GetAxisChannelOrder() {
    CjeChannel* x = GetAxisChannel();
    return x ? &x->GetValidOrder() : nullptr;
}

// A hidden channel is never usable. The x axis channel of the active pane is refused too, except
// in pane layouts 1 to 3.
bool CjeCursor::IsUsableChannel(CjeChannel* channel) {
    if (!channel || !channel->m_shown)
        return false;
    CjeGraphParam* params = ParamsOf(m_doc);
    const int layout = params ? params->paneLayout : 0;
    return (layout >= 1 && layout <= 3) || channel != GetAxisChannel();
}

// When true, the value is read from the locked channel at the item; otherwise it is the y reading
// itself. The modes listed first ignore the lock even when it is on.
bool CjeCursor::HasOwnChannel() {
    if ((toolMode >= kToolZoom && toolMode <= kToolZone) || toolMode == kToolVariable ||
        toolMode == kToolChartCaption)
        return false;
    return lock && IsUsableChannel(lockedChannel);
}

// The channel whose scale the y reading belongs to; it can be null. The modes that ignore the lock
// in HasOwnChannel take the left axis here as well, so the two lists have to agree.
CjeChannel* CjeCursor::GetReferenceChannel() {
    if ((toolMode >= kToolZoom && toolMode <= kToolZone) || toolMode == kToolVariable ||
        toolMode == kToolChartCaption)
        return GetYChannel();
    const bool locked = lock && IsUsableChannel(lockedChannel);
    // Without a usable lock the difference tools read the second channel of the position, which
    // EnsureLockedChannel or FindSecondChannel has to have set before.
    if (IsDifferenceMode(toolMode))
        return locked ? lockedChannel : position.secondChannel;
    return locked ? lockedChannel : GetYChannel();
}

// The full width in units of the channel, from two settings. For an item channel or regular times
// it counts steps: a half-width of 4 and a scaled step of 0.5 give 2 * 4 * 0.5 = 4. Otherwise it
// is a share of the default range: 1 percent of a span of 200 gives 2.
double CjeCursor::GetGradientWindow(CjeChannel* channel) {
    if (!channel)
        return 0.0;
    if (channel->IsItemChannel() || (channel->IsTimeChannel() && !channel->HasIrregularTimes())) {
        const CjeSpan& span = channel->GetSpan();
        return 2.0 * gradientHalfWidth * std::fabs(ScaleByRatio(span.step, span.numerator, span.denominator));
    }
    return gradientPercent / 100.0 * std::fabs(channel->GetScale().GetDefaultRange().Span());
}

// The text is cleared before the mode is tested, so a false result comes with an empty text.
bool CjeCursor::GetCursorPaneText(CxxTString& text) {
    text.clear();
    if (toolMode != kToolVariable)
        return false;
    FormatVariableText(text);
    return true;
}

// Gives -1 for an empty document as well as for none, which is why the users of this bound raise
// it to 0 before clamping.
int CjeCursor::LastItem() {
    return m_doc ? m_doc->GetItemCount() - 1 : -1;
}

// Item -1 means not yet placed and can step, since Step takes it to item 0.
bool CjeCursor::CanStepForward() {
    return position.item == -1 || position.item < LastItem();
}

// --- channels -------------------------------------------------------------------------------

void CjeCursor::EnsureLockedChannel() {
    if (!IsUsableChannel(lockedChannel)) {
        // The order of this list is the order of preference: the left axis of the active pane,
        // then the axes of each pane, then the channels of the system. The right axes take part in
        // styles 2 and 4 only.
        std::vector<CjeChannel*> candidates{lockedChannel, GetYChannel()};
        if (CjeGraphParam* params = ParamsOf(m_doc)) {
            for (int pane = 0; pane < params->GetLayoutCount(); ++pane) {
                candidates.push_back(params->left[static_cast<std::size_t>(pane)]);
                if (params->IsStyle2Or4())
                    candidates.push_back(params->right[static_cast<std::size_t>(pane)]);
            }
        }
        if (CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr)
            for (int i = 0; i < sys->GetChannels().Count(); ++i)
                candidates.push_back(sys->GetChannels().ChannelAt(i));
        auto usable = std::find_if(candidates.begin(), candidates.end(),
                                   [this](CjeChannel* c) { return IsUsableChannel(c); });
        // If nothing is usable, a locked channel already set is kept, and an empty one takes the
        // left axis even though it is not usable. It stays null only when there is no left axis
        // channel either.
        if (usable != candidates.end())
            lockedChannel = *usable;
        else if (!lockedChannel)
            lockedChannel = GetYChannel();
    }
    // The second channel must be shown and differ from the x axis; otherwise it follows the lock.
    CjeChannel* second = position.secondChannel;
    if (!second || !second->m_shown || second == GetAxisChannel())
        position.secondChannel = lockedChannel;
}

// Without an own channel the value is left as the caller set it, so MoveToPoint can store the y
// reading first and let this replace it.
void CjeCursor::ReadOwnValue(CjeCursorPosition& at) {
    if (HasOwnChannel())
        at.value = lockedChannel->GetValueAt(at.item);
}

// The difference tool's data point: the nearest item at which the second channel has a
// value, searched from the anchor.
void CjeCursor::ReadSecondAnchor(CjeCursorPosition& at) {
    CjeOrder* order = GetAxisChannelOrder();
    if (!order || !at.secondChannel)
        return;
    // The search works on copies, so when it finds nothing the old anchor item and value stay.
    int item = at.anchorItem;
    double value = kMissingValue;
    if (order->FindNearestValid(at.secondChannel, item, value)) {
        at.anchorItem = item;
        at.anchorValue = value;
    }
}

// Takes the locked channel if it can be drawn against x, otherwise the channel nearest to the
// point of the position. The anchor is read afterwards because it depends on the channel chosen.
void CjeCursor::FindSecondChannel(CjeCursorPosition& at) {
    CjeChannel* x = GetAxisChannel();
    at.secondChannel = lockedChannel;
    if (!at.secondChannel || !at.secondChannel->m_shown || at.secondChannel == x) {
        CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
        CjeChannel* reference = GetYChannel();
        if (sys && x && reference) {
            const CjeMinMaxReal xRange = x->GetScale().GetShownRange();
            const CjeMinMaxReal yRange = reference->GetScale().GetShownRange();
            // The point is handed over as fractions of the shown ranges, so that axes of different
            // units compare: x = 15 on a range of 10 to 30 gives 0.25. A range without width gives
            // 0 and avoids a division by zero.
            const double xf = xRange.Span() != 0 ? (at.x - xRange.min) / xRange.Span() : 0.0;
            const double yf = yRange.Span() != 0 ? (at.y - yRange.min) / yRange.Span() : 0.0;
            // The item is passed by address; the copy keeps the item of the position from being
            // changed by the search.
            int item = at.item;
            at.secondChannel = sys->GetChannels().FindNearestChannel(x->GetValidOrder(), xf, yf, &item, true);
        }
    }
    ReadSecondAnchor(at);
}

// --- showing a tool -------------------------------------------------------------------------

bool CjeCursor::ReadEnds(int item, CjeChannel* reference, CjeChannel* xChannel, CjeOrder& order) {
    // A starting place inside the axis: the second tick of three or more, so ticks 0, 5 and 10
    // give 5. With one or two ticks it is the first, and without ticks the lower end of the shown
    // range.
    auto provisional = [](CjeChannel* channel) {
        const CjeScaleFigs& ticks = channel->GetScale().GetTicks();
        if (ticks.count >= 3)
            return ticks.values[1];
        if (ticks.count >= 1)
            return ticks.values[0];
        return channel->GetScale().GetShownRange().min;
    };
    const double provisionalX = provisional(xChannel);
    const double provisionalY = provisional(reference);
    // A negative item asks for an automatic start near the provisional x. The last valid position
    // is not taken: with 7 valid positions, position 5 is used as found, while 6 falls back to 0.
    if (item < 0) {
        const int end = EndOfValid(order);
        const int nearest = order.FindPosition(provisionalX);
        item = order.ItemAtPosition(nearest >= 0 && nearest < end - 1 ? nearest : 0);
    }
    const double x = xChannel->GetValueAt(item);
    double reading = reference->GetValueAt(item);
    // A reading that is missing or out of view is replaced, so that the cursor starts where it can
    // be seen. The range is put in ascending order first because an axis may run downwards.
    if (IsMissing(reading) || !reference->GetScale().GetShownRange().Ascending().Contains(reading))
        reading = provisionalY;
    if (!IsCaption(toolMode))
        reading = ShownClamp(reference, reading);
    // With a lock the value is read afresh from the channel, so it stays true even where the y
    // reading was moved into view.
    const double value = HasOwnChannel() ? lockedChannel->GetValueAt(item) : reading;

    CjeCursorPosition& at = position;
    at.x = x;
    // Both ends start on the same item, so a two-ended tool opens with an interval of no width.
    at.item = at.anchorItem = item;
    at.y = at.anchorY = reading;
    at.value = at.anchorValue = value;
    at.xChannel = xChannel;
    at.readChannel = at.secondChannel = reference;
    at.rectStarted = 0;
    at.rectPane = -1;
    at.activePoint = 0;
    at.drawCount = 0;
    at.ctrlKey = at.toolArmed = false;
    return true;
}

// Shows a tool from the given item, or from an automatic start for -1, and returns 1 when it is
// shown and 0 when not. The former tool is hidden first, while the mode still says what was drawn.
int CjeCursor::SetMode(int mode, int item) {
    Hide();
    EnsureLockedChannel();
    if (mode == kToolEnd || (mode == kToolVariable && !variable))
        return 0;
    if (mode == kToolOff) {
        // Nothing to show: the tool was switched off.
        Clear();
        return 0;
    }
    // Set before the channels are fetched: GetReferenceChannel and HasOwnChannel decide by the
    // mode.
    toolMode = mode;
    CjeChannel* reference = GetReferenceChannel();
    CjeChannel* xChannel = GetAxisChannel();
    // Without both channels and at least one visible position there is nothing to stand on.
    if (!reference || !xChannel || xChannel->GetValidOrder().GetVisibleCount() == 0) {
        Clear();
        return 0;
    }
    ReadEnds(item, reference, xChannel, xChannel->GetValidOrder());
    if (IsCaption(mode))
        FillCaptionPoints(position);
    if (IsDifferenceMode(mode))
        FindSecondChannel(position);
    // Set before the hint, so that a listener that asks the cursor finds it shown.
    shown = true;
    Send(CjeHint::CursorShown);
    SetupMonitor();
    BeginDrag();
    // The position has just been filled in, so a plain move would see no change; force makes the
    // first announcement and calculation happen.
    MoveToPoint(true, nullptr);
    ShowProgressAt(position.item);
    if (CjeCursorStatus* status = StatusBar())
        status->RecalcLayout();
    return 1;
}

void CjeCursor::SetReadingsMode(int item) {
    if (!shown)
        SetMode(kToolReadings, item);
}

void CjeCursor::SetToolMode(int requested) {
    if (!HasData())
        return;
    // Zoom and zone interrupt another tool, whose state was saved when they began. It is brought
    // back first, so that the request below combines with that tool and not with the zoom.
    if (toolMode == kToolZoom || toolMode == kToolZone) {
        Hide();
        Restore();
    }
    int current = toolMode;
    if (current == kToolCursor)
        current = kToolReadings;
    // These modes are not sets of analysis bits, so they count as off and leave nothing behind in
    // the combination below.
    if (current == kToolFree || current == kToolVariable || current == kToolChartCaption)
        current = kToolOff;
    int next = requested;
    // For these tools a request equal to the mode already shown switches the tool off.
    if (IsOneOf(requested, {kToolCursor, kToolGradient, kToolXYReading, kToolEnd, kToolVariable})) {
        if (shown && current == requested)
            next = kToolOff;
    } else if (requested == kToolZoom || requested == kToolZone) {
        // Saved here so that the interrupted tool can return once the zoom or zone ends.
        SaveState();
    } else if (requested == kToolInterval) {
        // The interval choice flips its own bit and keeps the other analysis bits, so it can be
        // added to a running tool or taken from it.
        next = (current ^ kToolInterval) & kToolAnalysisBits;
    } else if (IsOneOf(requested, {kToolRatio, kToolArea, kToolChange, kToolRate, kToolAverage, kToolReadings,
                                   kToolDifference, kToolSteps})) {
        // The requested bit is flipped, bit 16 is carried over and the bits of other tools fall
        // away. For a requested tool of value 64, a current mode of 48 gives 64 ^ 16 = 80; asking
        // again gives 64 ^ 80 = 16, which leaves just the carried bit.
        next = requested ^ (current & (requested | 16));
    }
    Hide();
    SetMode(next, -1);
}

// The round is readings, change, rate, gradient, average, ratio, area, difference, steps and back
// to readings. A mode without a case of its own, off included, starts it at readings.
void CjeCursor::NextTool() {
    if (!HasData())
        return;
    int next = kToolReadings;
    switch (toolMode) {
    case kToolCursor:
    case kToolXReading:
    case kToolXYReading:
    case kToolReadings:
        next = kToolChange2;
        break;
    case kToolGradient:
        next = kToolAverage2;
        break;
    case kToolRatio:
    case kToolRatio2:
        next = kToolArea2;
        break;
    case kToolArea:
    case kToolArea2:
        next = kToolDifference2;
        break;
    case kToolChange:
    case kToolChange2:
        next = kToolRate2;
        break;
    case kToolRate:
    case kToolRate2:
        next = kToolGradient;
        break;
    case kToolAverage:
    case kToolAverage2:
        next = kToolRatio2;
        break;
    case kToolDifference:
    case kToolDifference2:
        next = kToolSteps2;
        break;
    default:
        break;
    }
    Hide();
    SetMode(next, -1);
}

void CjeCursor::BeginDrag() {
    dragging = true;
    Send(CjeHint::CursorDragBegun);
}

// Works in pairs: the first call begins a drag and moves, the second moves and ends it. The
// closing move comes before the flag is cleared, so it still counts as part of the drag.
void CjeCursor::Show(const CjeCursorPosition& at) {
    if (dragging) {
        MoveToPoint(false, &at);
        dragging = false;
        Send(CjeHint::CursorDragEnded);
        return;
    }
    BeginDrag();
    MoveToPoint(false, &at);
}

// --- moving ---------------------------------------------------------------------------------

void CjeCursor::PlaceFixedAnchor(CjeCursorPosition& at) {
    // Puts the anchor one fixed width behind the moving item: with x = 12 and a width of 5 it goes
    // to the position found for 7. A missing x or width is passed on as the missing mark and not
    // used in the subtraction.
    CjeChannel* x = GetAxisChannel();
    if (!x)
        return;
    CjeOrder& order = x->GetValidOrder();
    const double here = x->GetValueAt(at.item);
    const double target = IsMissing(here) || IsMissing(fixedInterval) ? kMissingValue : here - fixedInterval;
    at.anchorItem = order.ItemAtPosition(order.FindPosition(target));
    if (IsDifferenceMode(toolMode))
        ReadSecondAnchor(at);
}

// Compares just the fields that matter to the current tool, so that a pointer moving within one
// item sends no hints and starts no calculation.
bool CjeCursor::HasPositionChanged(const CjeCursorPosition& a, const CjeCursorPosition& b) {
    const int mode = toolMode;
    if (IsPointMode(mode))
        return a.item != b.item || a.value != b.value;
    if (mode == kToolZoom || mode == kToolZone)
        return a.rectStarted != b.rectStarted || a.rectPane != b.rectPane || a.item != b.item || a.y != b.y;
    if (mode == kToolXReading)
        return a.x != b.x;
    if (mode == kToolXYReading || mode == kToolFree)
        return a.x != b.x || a.y != b.y;
    if (mode == kToolChartCaption)
        return a.points[6] != b.points[6] || a.points[7] != b.points[7];
    // Without an own channel the value already is the y reading, so y is compared only with a
    // lock, where the two can differ.
    if (IsOneOf(mode, {kToolRatio2, kToolRate2, kToolAverage2}))
        return a.item != b.item || a.value != b.value || a.anchorItem != b.anchorItem ||
               (HasOwnChannel() && a.y != b.y);
    if (IsDifferenceMode(mode))
        return a.item != b.item || a.value != b.value || a.secondChannel != b.secondChannel ||
               a.anchorValue != b.anchorValue;
    if (IsAnalysisMode(mode))
        return a.item != b.item || a.value != b.value || a.anchorItem != b.anchorItem;
    // The remaining modes never count as moved; their position is taken only by force.
    return false;
}

// The one place where a move takes effect. The hint goes out before the new position is stored, so
// listeners get both places and the cursor itself still reports the old one. The pointers in the
// hint refer to locals and are valid only during the call.
bool CjeCursor::TakePosition(bool force, CjeCursorPosition& next) {
    if (!force && !HasPositionChanged(position, next))
        return false;
    const CjeCursorPosition previous = position;
    CjeCursorMove move{&previous, &next};
    Send(CjeHint::CursorMoved, &move);
    position = next;
    Recalculate();
    return true;
}

// A null position moves the cursor to where it already stands, which together with force refreshes
// what is shown. Chart captions are tracked by a method of their own.
bool CjeCursor::MoveToPoint(bool force, const CjeCursorPosition* at) {
    if (toolMode == kToolChartCaption)
        return TrackChartCaption(force, at);
    CjeCursorPosition next = at ? *at : position;
    if (!IsCaption(toolMode))
        next.y = ShownClamp(next.readChannel ? next.readChannel : GetReferenceChannel(), next.y);
    // The order matters: the value starts as the clamped y, a lock then replaces it, and the
    // anchor y follows the result.
    next.value = next.y;
    ReadOwnValue(next);
    next.anchorY = next.value;
    // With a fixed interval the anchor is not free; it is worked out again from the moved item.
    if (IsAnalysisTool() && intervalFixed)
        PlaceFixedAnchor(next);
    FollowCaption(next);
    return TakePosition(force, next);
}

// Takes the position as it is, without clamping or reading values, so Nudge, Step and GoToItem
// fill in the item, anchor and value before they call it. An unchanged position is not announced.
bool CjeCursor::SetPosition(const CjeCursorPosition& at) {
    CjeCursorPosition next = at;
    return TakePosition(false, next);
}

// --- interval, lock and settings ------------------------------------------------------------

void CjeCursor::SetIntervalFixed(bool fixed) {
    // The width is measured between the present ends even when the interval is being released. It
    // is fixed only if it is a real number and the tool has two ends; the headings come last
    // because they depend on the outcome.
    CjeChannel* x = GetAxisChannel();
    const double width = x ? x->ValueDifference(position.anchorItem, position.item) : kMissingValue;
    fixedInterval = width;
    intervalFixed = fixed && !IsMissing(width) && IsAnalysisTool();
    SetMonitorHeadings();
    Send(CjeHint::CursorIntervalFixed);
}

// Gives the positions the moving end may take. Without a fixed interval these are all positions
// with a real x value; an order without one gives 0 and 0.
void CjeCursor::GetZoneBounds(CjeOrder& order, int& low, int& high, bool reverse) {
    low = 0;
    high = std::max(EndOfValid(order) - 1, 0);
    if (!IsAnalysisTool() || !intervalFixed || IsMissing(fixedInterval))
        return;
    CjeChannel* x = order.GetChannel();
    if (!x)
        return;
    // For x values 0 to 10 in steps of 1 and a width of 3, the lower bound rises to position 3, as
    // its anchor then stands at 0. In reverse the upper bound drops to position 7 instead. A
    // falling order swaps the two cases.
    const double h = reverse ? -fixedInterval : fixedInterval;
    const double x0 = order.ValueAt(low, x);
    const double x1 = order.ValueAt(high, x);
    const bool ascending = x1 >= x0;
    // The moving end must keep room for the anchor a fixed width behind it.
    if ((ascending && h > 0) || (!ascending && h <= 0)) {
        int p = low;
        while (p < high && std::fabs(order.ValueAt(p, x) - x0) < std::fabs(h))
            ++p;
        low = p;
    } else {
        int p = high;
        while (p > low && std::fabs(x1 - order.ValueAt(p, x)) < std::fabs(h))
            --p;
        high = p;
    }
}

// The min and max are there because std::clamp requires its bounds in order.
int CjeCursor::OrderRange(CjeOrder& order, int orderPosition, bool reverse, bool keep) {
    if (keep)
        return orderPosition;
    int low = 0;
    int high = 0;
    GetZoneBounds(order, low, high, reverse);
    return std::clamp(orderPosition, std::min(low, high), std::max(low, high));
}

void CjeCursor::SelectChannel(bool lockOn, CjeChannel* channel) {
    // Stays at -1 unless a steps tool is active, which leaves the spacing alone. The distance has
    // to be taken before SaveAndHide, since hiding switches the mode off.
    int distance = -1;
    if (toolMode == kToolSteps || toolMode == kToolSteps2) {
        CjeOrder* order = GetAxisChannelOrder();
        const int p = order ? order->VisiblePositionOf(position.item) : -1;
        const int q = order ? order->VisiblePositionOf(position.anchorItem) : -1;
        distance = std::abs(p - q);
    }
    SaveAndHide();
    // A spacing of 0 would never step: the channels take at least 1.
    if (distance >= 0)
        stepSpacing = std::max(distance, 1);
    lock = lockOn;
    // A channel that cannot be used is ignored and the former one kept; the search for a
    // substitute starts only if that one is unusable too.
    if (channel && IsUsableChannel(channel))
        lockedChannel = channel;
    if (!IsUsableChannel(lockedChannel))
        EnsureLockedChannel();
    Restore();
}

// Nothing changes when the dialog returns false. The cursor is hidden while the settings change
// and then restored, so its read-outs are calculated with the new values.
void CjeCursor::RunAnalysisSettings() {
    CjeAnalysisSettings settings;
    settings.timeChannel = m_doc && m_doc->GetSys() ? m_doc->GetSys()->GetTimeChannel() : nullptr;
    settings.gradientHalfWidth = gradientHalfWidth;
    settings.ratioLaterOverEarlier = ratioLaterOverEarlier;
    settings.gradientPercent = gradientPercent;
    if (!m_doc || !m_doc->Dialogs().AnalysisSettings(settings))
        return;
    SaveAndHide();
    const int halfWidth = std::clamp(settings.gradientHalfWidth, 1, 500);
    // The hint for rates is sent only when the half-width really changed and some channel uses a
    // rate of change. The comparison uses the clamped value: an entry of 600 on a setting of 500
    // is no change.
    const bool noted = halfWidth != gradientHalfWidth && m_doc && m_doc->GetSys() &&
                       m_doc->GetSys()->GetChannels().AnyUsesRateOfChange();
    gradientHalfWidth = halfWidth;
    ratioLaterOverEarlier = settings.ratioLaterOverEarlier;
    gradientPercent = settings.gradientPercent;
    Restore();
    if (m_doc)
        m_doc->m_modified = true;
    Send(noted ? CjeHint::AnalysisSettingsRates : CjeHint::AnalysisSettings);
}

// --- life cycle -----------------------------------------------------------------------------

void CjeCursor::SaveState() {
    // Must run before Hide, which clears the mode and the drag flag; saving afterwards would keep
    // a tool that is off.
    savedMode = toolMode;
    savedPosition = position;
    savedFixed = intervalFixed;
    savedInterval = fixedInterval;
    savedDragging = dragging;
}

// Copies the present position, so when a load resets everything the position itself has to be
// reset first.
void CjeCursor::ResetSavedState() {
    savedMode = kToolOff;
    savedPosition = position;
    savedFixed = false;
    savedInterval = 0;
    savedDragging = false;
}

// Does nothing for a cursor that is not shown. The first hint is sent while the mode and position
// still describe what is drawn; the mode is cleared at the end. The interval setting is left as it
// is.
void CjeCursor::Hide() {
    if (!shown)
        return;
    Send(CjeHint::CursorHidden);
    SetCursorText(CxxTString());
    if (!MonitorIsLive()) {
        if (CjeMonitor* monitor = Monitor())
            monitor->Restart();
        Send(CjeHint::CursorEmptied);
    }
    shown = false;
    dragging = false;
    toolMode = kToolOff;
}

void CjeCursor::SaveAndHide() {
    SaveState();
    Hide();
}

// Ends the tool. Hide stops early when nothing is shown, but the channel, hint and status bar
// steps below run in any case.
void CjeCursor::Clear() {
    Hide();
    if (CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr)
        sys->GetChannels().SaveOrRestoreShown(true);
    Send(CjeHint::CursorCleared);
    if (CjeCursorStatus* status = StatusBar()) {
        status->ShowProgress(false);
        status->RecalcLayout();
    }
}

void CjeCursor::Restore() {
    // The saved mode is used up here, so a second Restore without a new SaveState finds the tool
    // off and clears.
    const int mode = savedMode;
    savedMode = kToolOff;
    if (mode == kToolEnd || (mode == kToolVariable && !variable))
        return;
    toolMode = mode;
    EnsureLockedChannel();
    CjeChannel* reference = GetReferenceChannel();
    CjeChannel* xChannel = GetAxisChannel();
    if (mode == kToolOff || !reference || !xChannel || xChannel->GetValidOrder().GetVisibleCount() == 0) {
        Clear();
        return;
    }
    CjeOrder& order = xChannel->GetValidOrder();
    position = savedPosition;
    // Items saved before the data shrank are taken back into the data.
    position.item = std::clamp(position.item, 0, std::max(LastItem(), 0));
    position.anchorItem = std::clamp(position.anchorItem, 0, std::max(LastItem(), 0));
    // The width is measured again from the saved items, as their x values may have changed. The
    // moving end then goes to the anchor plus that width: an anchor at 2 and a width of 5 look for
    // 7.
    if (savedFixed) {
        SetIntervalFixed(true);
        const double target = xChannel->GetValueAt(position.anchorItem);
        int p = order.FindPosition(IsMissing(target) ? target : target + fixedInterval);
        p = OrderRange(order, p, false, false);
        position.item = order.ItemAtPosition(p);
        // The moving end may have landed on a neighbour or been held back by the bounds, so the
        // width is measured once more from the items really reached.
        SetIntervalFixed(true);
    } else {
        // With a free interval both ends are only taken back among the valid positions. An item
        // without a visible position stays where it is.
        intervalFixed = false;
        const int anchor = order.VisiblePositionOf(position.anchorItem);
        if (anchor >= 0)
            position.anchorItem = order.ItemAtPosition(OrderRange(order, anchor, false, false));
        const int moving = order.VisiblePositionOf(position.item);
        if (moving >= 0)
            position.item = order.ItemAtPosition(OrderRange(order, moving, false, false));
    }
    // The scales may have changed since the state was saved, so the position is fitted to the
    // present shown ranges.
    if (!IsCaption(mode)) {
        position.value = HasOwnChannel() ? lockedChannel->GetValueAt(position.item)
                                         : ShownClamp(reference, position.value);
        position.x = ShownClamp(xChannel, position.x);
        position.y = ShownClamp(reference, position.y);
        position.anchorY = ShownClamp(reference, position.anchorY);
    }
    // The saved second channel may meanwhile be gone, hidden or on the x axis, and then a new one
    // is looked for. If it still serves, just its anchor is read again.
    if (IsDifferenceMode(mode)) {
        CjeChannel* second = position.secondChannel;
        if (!second || !second->m_shown || second == xChannel)
            FindSecondChannel(position);
        else
            ReadSecondAnchor(position);
    }
    shown = true;
    Send(CjeHint::CursorShown);
    SetupMonitor();
    // A drag that was running goes on after the tool is shown again.
    if (savedDragging)
        BeginDrag();
    MoveToPoint(true, nullptr);
    ShowProgressAt(position.item);
}

void CjeCursor::Refresh() {
    if (toolMode == kToolOff)
        return;
    SaveAndHide();
    Restore();
}

// Lighter than Refresh: the cursor is hidden without restarting the monitor, clearing the cursor
// text or announcing empty read-outs, and then restored at once.
void CjeCursor::Suspend() {
    if (toolMode == kToolOff)
        return;
    SaveState();
    if (shown) {
        Send(CjeHint::CursorHidden);
        shown = false;
        dragging = false;
        toolMode = kToolOff;
    }
    Restore();
}

void CjeCursor::DropReference(const CjeSOB* object) {
    if (lockedChannel && static_cast<const CjeSOB*>(lockedChannel) == object)
        lockedChannel = nullptr;
    if (variable && static_cast<const CjeSOB*>(variable) == object)
        variable = nullptr;
    if (caption == object)
        caption = nullptr;
    // The saved position is treated like the current one, or a later Restore would bring back a
    // pointer to an object that is gone.
    position.DropReference(object);
    savedPosition.DropReference(object);
}

void CjeCursor::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    // The changes of data, channels, scales and display after which the same tool is shown
    // again from its saved state.
    if (IsHintBetween(hint, CjeHint::ClearedForInterface, CjeHint::TimespanChanged) ||
        IsHintBetween(hint, CjeHint::TimingUnits, CjeHint::TimingSetupType) || hint == CjeHint::Reserved20 ||
        hint == CjeHint::ObjectHidden || hint == CjeHint::ObjectShown ||
        IsHintBetween(hint, CjeHint::VariableEdited, CjeHint::ChannelsChanged) ||
        IsHintBetween(hint, CjeHint::LastLoggerItemDeleted, CjeHint::RowsDeleted) ||
        IsHintBetween(hint, CjeHint::ScalesChanged, CjeHint::TimeUnitChanged) ||
        IsHintBetween(hint, CjeHint::ConstantsEdited, CjeHint::RuleChanged) ||
        IsHintBetween(hint, CjeHint::ChannelCreated, CjeHint::Reserved80) ||
        IsHintBetween(hint, CjeHint::ModellerChanged, CjeHint::TableCompacted) || hint == CjeHint::ZoomView ||
        hint == CjeHint::ValueEdited || hint == CjeHint::AnalysisSettings ||
        hint == CjeHint::AnalysisSettingsRates ||
        IsHintBetween(hint, CjeHint::ZoomReset, CjeHint::Reserved126) || hint == CjeHint::AxisChannelsSet ||
        hint == CjeHint::MovieChanged) {
        Refresh();
        return;
    }
    // The tool is ended before the references are dropped, so hiding is announced while the
    // channels are still set. There is no Restore here: the user has to choose a tool again.
    if (IsObjectGoneHint(hint)) {
        Clear();
        DropReference(note.Object());
        return;
    }
    // The first group ends the tool for good, while an adjusted variable only redraws it.
    switch (hint) {
    case CjeHint::ModeChanging:
    case CjeHint::Modified:
    case CjeHint::AllDataDeleted:
    case CjeHint::CalculatedDeleted:
        Clear();
        break;
    case CjeHint::VariableAdjusted:
        Suspend();
        break;
    case CjeHint::DocumentLoaded:
        TakeUpLoadedTool();
        break;
    default:
        break;
    }
}

void CjeCursor::TakeUpLoadedTool() {
    // The file keeps the monitor as it was saved, fed by a run or a tool: neither is going in a
    // document just read, and a live source would keep the tool from feeding it.
    CjeMonitor* monitor = Monitor();
    // Remembered before the restart, since it decides at the end whether the windows must be told
    // that the read-outs are empty.
    const bool readOut = monitor && monitor->GetSource() != 0;
    if (readOut)
        monitor->Restart();
    if (toolMode != kToolOff) {
        // Nothing has drawn the cursor yet: the tool is shown again from where it was saved,
        // so that the read-outs, the panel and the windows, which draw a shown cursor as they
        // open, agree.
        SaveState();
        // Set directly and not through Hide, which would announce the hiding of a cursor that was
        // never drawn.
        shown = false;
        dragging = false;
        toolMode = kToolOff;
        Restore();
    }
    // If a tool came back, SetupMonitor has taken over the monitor again; this is for the case
    // where none did.
    if (readOut && !shown)
        Send(CjeHint::CursorEmptied);
}

// The state is saved and the cursor hidden while the old pane is active, because the axis channels
// follow the active pane. Restore then fetches those of the new one. A pane outside the layout is
// ignored.
void CjeCursor::SwitchPaneQuiet(int pane) {
    CjeGraphParam* params = ParamsOf(m_doc);
    if (!params || pane < 0 || pane >= params->GetLayoutCount())
        return;
    SaveAndHide();
    params->activePane = pane;
    if (m_doc)
        m_doc->m_modified = true;
    Restore();
}

void CjeCursor::SwitchPane(int pane, const CjeCursorPosition& at) {
    // Read first, because the switch hides the cursor and changes the drag flag. As in Show, a
    // running drag ends with this call and otherwise one begins.
    const bool wasDragging = dragging;
    SwitchPaneQuiet(pane);
    MoveToPoint(true, &at);
    if (wasDragging) {
        dragging = false;
        Send(CjeHint::CursorDragEnded);
    } else {
        BeginDrag();
    }
}

// --- read-outs ------------------------------------------------------------------------------

void CjeCursor::SetupMonitor() {
    if (MonitorIsLive())
        return;
    CjeMonitor* monitor = Monitor();
    if (!monitor)
        return;
    // The monitor can refuse; its headings and ranges are then left untouched.
    if (!monitor->SetAnalysis(2, true, 99000))
        return;
    monitor->ResetAll();
    // One-item tools need no second end in the read-outs; the other modes are set up with two.
    monitor->twoEnded = !IsOneOf(toolMode, {kToolCursor, kToolEnd, kToolVariable, kToolReadings});
    SetMonitorHeadings();
    CjeOrder* order = GetAxisChannelOrder();
    monitor->SetCursorRanges(toolMode, order, position.anchorItem,
                             order ? order->VisiblePositionOf(position.anchorItem) : -1);
    Send(CjeHint::CursorMonitorSet);
    // Comes last, as it calculates with the title, headings and ranges set just before.
    Recalculate();
}

// The text of the variable tool is updated even when the monitor is live, because it goes to the
// status bar; the rest would write to the monitor and is skipped.
void CjeCursor::Recalculate() {
    if (toolMode == kToolVariable) {
        CxxTString text;
        FormatVariableText(text);
        SetCursorText(text);
    }
    if (MonitorIsLive())
        return;
    if (CjeMonitor* monitor = Monitor())
        monitor->CalculateCursor(toolMode, GetAxisChannelOrder(), position, ratioLaterOverEarlier);
    Send(CjeHint::CursorRecalculated);
    ShowProgressAt(position.item);
}

void CjeCursor::SetMonitorHeadings() {
    if (MonitorIsLive())
        return;
    CjeMonitor* monitor = Monitor();
    if (!monitor)
        return;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    CjeChannel* x = GetAxisChannel();
    const bool fixed = IsAnalysisTool() && intervalFixed;
    // The x column is named after the time or item channel of the system if one of them is the x
    // axis, and otherwise gets the general x heading. A fixed interval replaces the name
    // altogether.
    CxxTString base = x && sys && x == sys->GetTimeChannel()   ? Text(IDS_CURSOR_TIME)
                      : x && sys && x == sys->GetItemChannel() ? Text(IDS_CURSOR_ITEM)
                                                               : Text(IDS_CURSOR_X_CURSOR);
    const CxxTString interval = fixed ? Text(IDS_CURSOR_FIXED_INTERVAL) : Text(IDS_CURSOR_INTERVAL);
    if (fixed)
        base = interval;
    const int mode = toolMode;
    unsigned titleId = 0;
    switch (HeadedToolOfMode(mode)) {
    case kToolReadings:
        titleId = IDS_CURSOR_READINGS;
        break;
    case kToolGradient:
        titleId = IDS_CURSOR_GRADIENT;
        break;
    case kToolXReading:
        titleId = IDS_CURSOR_X_READING;
        break;
    case kToolRatio:
        titleId = IDS_CURSOR_RATIO;
        break;
    case kToolArea:
        titleId = IDS_CURSOR_AREA;
        break;
    case kToolChange:
        titleId = IDS_CURSOR_CHANGE;
        break;
    case kToolRate:
        titleId = IDS_CURSOR_RATE;
        break;
    case kToolAverage:
        titleId = IDS_CURSOR_AVERAGE;
        break;
    case kToolDifference:
        titleId = IDS_CURSOR_DIFFERENCE;
        break;
    case kToolSteps:
        titleId = IDS_CURSOR_STEPS;
        break;
    default:
        break;
    }
    // A mode without a title of its own clears the title, so that the one of the former tool does
    // not stay.
    monitor->title = titleId ? Text(titleId) : CxxTString();
    monitor->yHeading = Text(IDS_CURSOR_Y_CURSOR);
    monitor->xHeading = IsIntervalMode(mode) ? interval : base;
    // The x reading needs no column headings, and the x-y reading takes the general x heading even
    // on a time or item axis.
    if (mode == kToolXReading) {
        monitor->yHeading.clear();
        monitor->xHeading.clear();
    } else if (mode == kToolXYReading) {
        monitor->xHeading = Text(IDS_CURSOR_X_CURSOR);
    }
}

// The text stays empty without an x channel or a variable.
void CjeCursor::FormatVariableText(CxxTString& text) {
    text.clear();
    CjeChannel* x = GetAxisChannel();
    if (!x || !variable)
        return;
    CxxTString xText;
    x->GetValueText(position.item, xText);
    CjeChannel* source = position.readChannel ? position.readChannel : GetReferenceChannel();
    // The reading belongs to the scale of the source channel, so it is carried over to the shown
    // range of the variable before the variable formats it. Without a source it is used as it
    // stands.
    const double mapped =
        source
            ? variable->GetScale().GetShownRange().MapFrom(position.value, source->GetScale().GetShownRange())
            : position.value;
    CxxTString valueText;
    variable->FormatValue(valueText, mapped, true);
    text = CxxTString(xText + u" , " + valueText);
}

CjeCursorStatus* CjeCursor::StatusBar() const {
    return m_doc ? m_doc->Services().CursorStatus() : nullptr;
}

void CjeCursor::ShowProgressAt(int item) {
    if (CjeCursorStatus* status = StatusBar()) {
        status->SetProgress(item, 0, std::max(LastItem(), 0));
        status->ShowProgress(true);
    }
}

void CjeCursor::SetCursorText(const CxxTString& text) {
    if (CjeCursorStatus* status = StatusBar())
        status->SetCursorText(text);
}

// --- navigation -----------------------------------------------------------------------------

int CjeCursor::NeighbourItem(int item, int direction, bool inZone) {
    // Steps by visible position along x and stops at the ends, so the last item returns itself.
    // With inZone the bounds also leave room for a fixed interval. Without an order the item comes
    // back unchanged.
    CjeOrder* order = GetAxisChannelOrder();
    if (!order || order->GetVisibleCount() == 0)
        return item;
    int p = order->VisiblePositionOf(item);
    if (p < 0) {
        // An item outside the order (a hidden row) steps from where its x value sorts.
        CjeChannel* x = order->GetChannel();
        p = order->FindPosition(x ? x->GetValueAt(item) : kMissingValue);
        // Going forward, the position found is already the next one, so one is taken off before
        // the direction is added: found at 5, the step leads to 5 forward and to 4 back.
        if (direction > 0)
            --p;
    }
    int low = 0;
    int high = std::max(EndOfValid(*order) - 1, 0);
    if (inZone)
        GetZoneBounds(*order, low, high, false);
    p = std::clamp(p + direction, std::min(low, high), std::max(low, high));
    return order->ItemAtPosition(p);
}

int CjeCursor::TableNeighbourItem(int item, int direction) {
    // The Table's rows are the item channel's.
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    auto* owner = sys ? dynamic_cast<CjeItemDataOwner*>(sys->GetItemChannel()) : nullptr;
    CjeItemData* data = owner ? &owner->GetItemData() : nullptr;
    const int last = LastItem();
    const CjeTableOrder::Entries* sorted = data ? &data->sortOrder.entries : nullptr;
    const int place = sorted ? data->sortOrder.IntVectorIndexOf(item) : -1;
    // Without rows to walk (no Table, or an item it does not know) the x order serves.
    if (place < 0 || data->RowCount() == 0)
        return NeighbourItem(item, direction, false);
    // The rows are the sorted items that are not hidden: a hidden item steps from its
    // place in the sort order to the next row there.
    const int step = direction > 0 ? 1 : -1;
    // With the sort order 5, 2, 8, 1 and item 8 hidden, a step forward from 2 passes over 8 and
    // gives 1.
    for (int s = place + step; s >= 0 && s < static_cast<int>(sorted->size()); s += step) {
        // An entry of the sort order may lie outside the document or the item data; the range is
        // tested before IsHidden is asked about it.
        const int candidate = (*sorted)[static_cast<std::size_t>(s)];
        if (candidate >= 0 && candidate <= last && candidate < data->GetItemCount() &&
            !data->IsHidden(candidate))
            return candidate;
    }
    // No row is left in this direction, so the cursor stays.
    return item;
}

// One step is 1/256 of the shown range: on 0 to 512 it moves x by 2. On an axis that runs
// downwards the difference is negative, so a positive direction still leads towards the end of the
// axis.
void CjeCursor::MoveXByStep(CjeCursorPosition& at, int direction) {
    CjeChannel* x = GetAxisChannel();
    if (!x)
        return;
    const CjeMinMaxReal& range = x->GetScale().GetShownRange();
    at.x = range.Clamp(at.x + direction * (range.max - range.min) / 256.0);
}

// On a hidden cursor the first call only shows the readings tool at an automatic start, without a
// step.
void CjeCursor::Nudge(int direction, bool other, bool inZone) {
    if (!shown) {
        SetReadingsMode(-1);
        return;
    }
    CjeCursorPosition next = position;
    const int mode = toolMode;
    // The Graph window steps along the x order, the Table and Chart windows along the rows.
    auto neighbour = [&](int item) {
        return inZone ? NeighbourItem(item, direction, true) : TableNeighbourItem(item, direction);
    };
    if (IsPointMode(mode)) {
        next.item = neighbour(next.item);
    } else if (mode == kToolXReading || mode == kToolXYReading) {
        MoveXByStep(next, direction);
    } else if (IsAnalysisMode(mode)) {
        // The anchor moves when the other end is asked for or a drag is running. With a fixed
        // interval the moving end always steps and the anchor follows it.
        if ((other || dragging) && !intervalFixed) {
            next.anchorItem = neighbour(next.anchorItem);
            if (IsDifferenceMode(mode))
                ReadSecondAnchor(next);
        } else {
            next.item = neighbour(next.item);
            if (intervalFixed)
                PlaceFixedAnchor(next);
        }
    } else {
        return;
    }
    ReadOwnValue(next);
    SetPosition(next);
}

// Steps by item number, unlike Nudge, which follows the x order or the rows; hidden items are
// therefore not passed over. A hidden cursor is only shown, at item 0.
void CjeCursor::Step(int direction) {
    if (!shown) {
        SetReadingsMode(0);
        return;
    }
    CjeCursorPosition next = position;
    const int mode = toolMode;
    auto stepItem = [&] {
        // An unplaced cursor goes to item 0 in either direction. The upper bound is raised to 0
        // for an empty document, so that the bounds stay in order.
        next.item = next.item == -1 ? 0 : std::clamp(next.item + direction, 0, std::max(LastItem(), 0));
    };
    if (IsPointMode(mode)) {
        stepItem();
    } else if (mode == kToolXReading || mode == kToolXYReading) {
        MoveXByStep(next, direction);
    } else if (IsAnalysisMode(mode)) {
        stepItem();
        if (!dragging || intervalFixed) {
            if (intervalFixed)
                PlaceFixedAnchor(next);
            ReadOwnValue(next);
        } else if (IsDifferenceMode(mode)) {
            ReadSecondAnchor(next);
        }
    } else {
        return;
    }
    ReadOwnValue(next);
    SetPosition(next);
}

// An item beyond the data is taken to the nearest end: 50 in a document of 20 items gives 19. A
// cursor that is not shown comes up at item 0 instead.
void CjeCursor::GoToItem(int item) {
    if (!shown) {
        SetReadingsMode(0);
        return;
    }
    CjeCursorPosition next = position;
    next.item = std::clamp(item, 0, std::max(LastItem(), 0));
    // The anchor depends on the moved item only with a fixed interval; a free one keeps its place,
    // and the difference tool reads its data point again.
    if (IsAnalysisTool()) {
        if (intervalFixed)
            PlaceFixedAnchor(next);
        else if (IsDifferenceMode(toolMode))
            ReadSecondAnchor(next);
    }
    ReadOwnValue(next);
    SetPosition(next);
}

void CjeCursor::GoToFraction(double fraction) {
    // A NaN would pass through the clamp and has no defined conversion to an integer, so it is
    // turned away here.
    if (!shown || !m_doc || std::isnan(fraction))
        return;
    // The progress bar reports drags beyond its ends.
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int count = m_doc->GetItemCount();
    // Rounds to the nearest item: with 11 items a fraction of 0.26 gives 2.6 and so item 3. An
    // empty document gives a number below 0 or 0, which GoToItem clamps.
    GoToItem(static_cast<int>(std::floor((count - 1) * fraction + 0.5)));
}

// --- archive --------------------------------------------------------------------------------

void CjeCursor::Serialize(CxxArchive& ar) {
    // Both branches follow the same field order. The position writes and reads its own version,
    // separate from this one.
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Exchange(lock);
        WriteReference(ar, lockedChannel);
        ar.Exchange(gradientHalfWidth, ratioLaterOverEarlier, gradientPercent, toolMode, intervalFixed,
                    fixedInterval);
        position.Serialize(ar);
        ar.Exchange(shown, dragging, savedMode, savedFixed, savedInterval, savedDragging);
        savedPosition.Serialize(ar);
        WriteReference(ar, caption);
        WriteReference(ar, variable);
        ar.Exchange(stepSpacing);
        return;
    }
    // Up to version 1 nothing is read beyond the base part; the cursor starts switched off with
    // its default settings.
    if (version <= 1) {
        lock = false;
        lockedChannel = nullptr;
        gradientHalfWidth = 4;
        ratioLaterOverEarlier = true;
        gradientPercent = 1.0;
        toolMode = kToolOff;
        intervalFixed = false;
        fixedInterval = 0;
        position = CjeCursorPosition();
        shown = dragging = false;
        caption = nullptr;
        variable = nullptr;
        // Called after the position was reset, because it copies that position into the saved one.
        ResetSavedState();
        stepSpacing = gradientHalfWidth;
        return;
    }
    ar.Exchange(lock);
    lockedChannel = CjeReadChannelReference(ar);
    ar.Exchange(gradientHalfWidth, ratioLaterOverEarlier, gradientPercent, toolMode, intervalFixed,
                fixedInterval);
    position.Serialize(ar);
    ar.Exchange(shown, dragging, savedMode, savedFixed, savedInterval, savedDragging);
    savedPosition.Serialize(ar);
    caption = ReadObjectReference(ar);
    // Version 2 has no variable at this place; ReadLegacyTail reads it later.
    variable = version >= 3 ? CjeReadChannelReference(ar) : nullptr;
    // The dialog keeps the half-width within 1 to 500; a file may not.
    gradientHalfWidth = std::clamp(gradientHalfWidth, 1, 500);
    // The half-width was brought into its range just above because versions before 4 take the step
    // spacing from it.
    if (version >= 4)
        ar.Exchange(stepSpacing);
    else
        stepSpacing = gradientHalfWidth;
}

// Completes what Serialize could not read from the older layout. The tails come in the same order
// as the positions themselves, current before saved, with the variable after them.
void CjeCursor::ReadLegacyTail(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (version <= 2) {
        position.ReadLegacyTail(ar);
        savedPosition.ReadLegacyTail(ar);
    }
    variable = CjeReadChannelReference(ar);
}
