/*
 * Keeps current readings in slots that belong to the channels, and holds two slots of its own for
 * a y and an x reading. SetAnalysis picks the source, then CollectSlots builds the slot list and
 * points ySlot and xSlot at channel slots or at the own ones. For a cursor tool, SetCursorRanges
 * chooses the ranges and CalculateCursor fills the slots from the anchor and the current item. The
 * text methods then name and unit the readings by the same tool mode. OnUpdate takes out the slots
 * of deleted channels and collects again when the channels change.
 */
#include "engine/analysis/CjeMonitor.h"

#include "framework/graph/CaaToolMode.h"
#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "resources/resource.h"

#include <algorithm>
#include <new>

namespace {

const CxxTString& MonitorText(unsigned id) {
    return CxxMessages().GetText(id);
}

bool IsModeOneOf(int mode, std::initializer_list<int> modes) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

CjeChannel* ChannelOfSlot(const CjeMonitorSlot* slot) {
    return slot ? slot->GetChannel() : nullptr;
}

// The last position whose x value is real, plus one: sentinels sort after every value.
int MonitorEndOfValid(CjeOrder* order) {
    // With 10 visible positions of which the last 3 have no x value, the result is 7. Missing
    // values are looked for from the end backwards only, so this needs an order sorted on its x
    // channel. Without a channel the full visible count is returned.
    if (!order)
        return 0;
    int end = order->GetVisibleCount();
    CjeChannel* x = order->GetChannel();
    while (end > 0 && x && IsMissing(order->ValueAt(end - 1, x)))
        --end;
    return end;
}

} // namespace

// Both pointers start at the own slots and fall back to them later, so the value and range methods
// can use them without a null check.
CjeMonitor::CjeMonitor() : ySlot(&m_ownY), xSlot(&m_ownX) {}

CjeMonitor::~CjeMonitor() = default;

CxxDynamic& CjeMonitor::Creator() {
    return CxxDynamicCreator<CjeMonitor>::Instance("CjeMonitor");
}

// The mode is asked of the document's cursor at every call and not stored here, so texts and units
// follow a change of tool at once. Without a document, or with a cursor part of another type, the
// tool counts as off.
int CjeMonitor::CursorMode() {
    auto* cursor = m_doc ? dynamic_cast<CjeCursor*>(&m_doc->GetCursor()) : nullptr;
    return cursor ? cursor->toolMode : kToolOff;
}

// --- set-up ---

bool CjeMonitor::ResetRate() {
    // SetAnalysis leaves the headings alone when collecting fails, so they are set here once more
    // to have valid texts in either case.
    const bool collected = SetAnalysis(0, true, 99000);
    SetDefaultHeadings();
    return collected;
}

void CjeMonitor::Restart() {
    ResetRate();
    twoEnded = false;
}

// The source is stored before CollectSlots runs, because that method reads it to choose the y and
// x slots. On failure the new source, flag and period stay stored, while the ranges and headings
// are not renewed.
bool CjeMonitor::SetAnalysis(int newSource, int newDisplayFlag, int newPeriod) {
    displayFlag = newDisplayFlag != 0;
    period = newPeriod;
    source = newSource;
    twoEnded = false;
    if (!CollectSlots())
        return false;
    SetShownRanges();
    // The y and x slots may be the own ones, which are not in the list, so the loop over the list
    // would miss them.
    ySlot->SetShownRange();
    xSlot->SetShownRange();
    SetDefaultHeadings();
    return true;
}

// Rebuilds the list from the system's channels. The list holds pointers into the channels and owns
// nothing. An exception, such as a failed allocation, becomes false and can leave the list empty
// or partly filled; having no document is no failure and gives an empty list.
bool CjeMonitor::CollectSlots() {
    try {
        CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
        slots.clear();
        if (sys) {
            CjeChannelList& list = sys->GetChannels();
            slots.reserve(static_cast<std::size_t>(list.Count()));
            m_capacity = list.Count();
            for (int i = 0; i < list.Count(); ++i) {
                CjeChannel* channel = list.ChannelAt(i);
                if (!channel || (onlyListed && !channel->m_displayed))
                    continue;
                // The channel's own flag is the lasting one; the slot gets a fresh copy at every
                // collection.
                channel->GetMonitorSlot().shown = channel->m_shown;
                slots.push_back(&channel->GetMonitorSlot());
            }
        }
        auto* cursor = m_doc ? dynamic_cast<CjeCursor*>(&m_doc->GetCursor()) : nullptr;
        // With the cursor as source, the y and x readings get slots apart from the channels'
        // slots. A gradient tool can then show the plain y value in ySlot while the same channel's
        // slot holds its gradient. With another source, ySlot and xSlot are the channels' own
        // slots, so a value written to the channel is also the y or x reading.
        if (source == 2 && cursor) {
            m_ownY.SetChannel(cursor->GetReferenceChannel());
            m_ownX.SetChannel(cursor->GetAxisChannel());
            ySlot = &m_ownY;
            xSlot = &m_ownX;
        } else {
            CjeChannel* y = cursor ? cursor->GetYChannel() : nullptr;
            CjeChannel* x = cursor ? cursor->GetAxisChannel() : nullptr;
            ySlot = y ? &y->GetMonitorSlot() : &m_ownY;
            xSlot = x ? &x->GetMonitorSlot() : &m_ownX;
        }
        // This has to follow the loop above: when ySlot or xSlot is a channel's slot, it overrides
        // the copied flag, and a hidden channel then counts as shown in the list too.
        ySlot->shown = true;
        xSlot->shown = true;
        return true;
    } catch (...) {
        return false;
    }
}

// The x heading depends on the channel behind xSlot, so this belongs after CollectSlots. Anything
// that is neither time nor item gets the general x heading.
void CjeMonitor::SetDefaultHeadings() {
    title = MonitorText(IDS_CURSOR_READINGS);
    yHeading = MonitorText(IDS_CURSOR_Y_READING);
    xHeading = IsXTime()   ? MonitorText(IDS_CURSOR_TIME)
               : IsXItem() ? MonitorText(IDS_CURSOR_ITEM)
                           : MonitorText(IDS_CURSOR_X_READING);
}

// --- values ---

void CjeMonitor::SetY(double value) {
    // Writes to whichever slot ySlot points at, which is either the own slot or a channel's.
    ySlot->SetValue(value);
}

void CjeMonitor::SetX(double value) {
    xSlot->SetValue(value);
}

void CjeMonitor::SetXAtItem(CjeOrder* order, int item) {
    CjeChannel* x = order ? order->GetChannel() : nullptr;
    // Without an order or its channel the reading becomes missing, so no value from an earlier
    // position stays on show.
    xSlot->SetValue(x ? x->GetValueAt(item) : kMissingValue);
}

void CjeMonitor::SetXInterval(CjeOrder* order, int firstItem, int secondItem) {
    CjeChannel* x = order ? order->GetChannel() : nullptr;
    xSlot->SetValue(x ? x->ValueDifference(firstItem, secondItem) : kMissingValue);
}

void CjeMonitor::SetFirstSlot(double value) {
    if (!slots.empty())
        slots.front()->SetValue(value);
}

// Puts one analysis result into every listed slot; a slot without a channel gets the missing
// value. The raw form is what CalculateCursor uses for ratios, the readings that IsScaledReading
// reports as unscaled.
void CjeMonitor::ComputeAllWith(const CjeAnalysisRecord& record, bool raw) {
    for (CjeMonitorSlot* slot : slots) {
        CjeChannel* channel = slot->GetChannel();
        const double value = channel ? channel->ComputeAnalysis(record) : kMissingValue;
        if (raw)
            slot->SetValueRaw(value);
        else
            slot->SetValue(value);
    }
}

void CjeMonitor::ComputeAll(const CjeAnalysisRecord& record) {
    ComputeAllWith(record, false);
}

void CjeMonitor::ComputeAllRaw(const CjeAnalysisRecord& record) {
    ComputeAllWith(record, true);
}

void CjeMonitor::ResetValues() {
    for (CjeMonitorSlot* slot : slots)
        slot->ResetValue();
}

void CjeMonitor::ResetAll() {
    // The own slots are not in the list, so they are reset separately from ResetValues.
    ySlot->ResetValue();
    xSlot->ResetValue();
    ResetValues();
}

// --- ranges ---

void CjeMonitor::ClearRanges() {
    for (CjeMonitorSlot* slot : slots)
        slot->ClearRange();
}

void CjeMonitor::SetShownRanges() {
    for (CjeMonitorSlot* slot : slots)
        slot->SetShownRange();
}

void CjeMonitor::SetSymmetricRanges() {
    for (CjeMonitorSlot* slot : slots)
        slot->SetSymmetricRange();
}

// Finds the smallest range that holds the ranges of all slots with a channel: -2 to 5 and 0 to 9
// give -2 to 9. The record supplies the analysis settings and takes the answer in result and
// result2. If no slot has a channel, both become 0.
void CjeMonitor::GetCommonRange(CjeAnalysisRecord& record) {
    bool any = false;
    double low = 0;
    double high = 0;
    for (CjeMonitorSlot* slot : slots) {
        if (!slot->GetChannel())
            continue;
        // Each slot works on a fresh copy, so the results of one do not reach the next.
        CjeAnalysisRecord one = record;
        slot->GetAnalysisRange(one);
        // The first range is taken over as it is. Starting from the zeros instead would turn 3 to
        // 5 and 4 to 8 into 0 to 8 rather than 3 to 8.
        if (!any) {
            low = one.result;
            high = one.result2;
            any = true;
            continue;
        }
        low = std::min(low, one.result);
        high = std::max(high, one.result2);
    }
    record.result = low;
    record.result2 = high;
}

void CjeMonitor::SetCommonRange(CjeAnalysisRecord& record) {
    // The record is overwritten with the common range, and every slot gets that range, so readings
    // of different channels can be compared on one scale.
    GetCommonRange(record);
    for (CjeMonitorSlot* slot : slots)
        slot->SetRange(record.result, record.result2, false);
}

// Chooses the channel ranges by what the tool shows: the shown ranges for plain values and
// averages, one common range for gradients, ratios, areas and rates, symmetric ranges for changes,
// and none for the other tools. The y and x slots are set last, so their ranges win when they are
// channel slots.
void CjeMonitor::SetCursorRanges(int mode, CjeOrder* order, int anchorItem, int anchorPosition) {
    CjeAnalysisRecord record;
    record.order = order;
    record.anchorItem = anchorItem;
    record.anchorPosition = anchorPosition;
    record.firstValid = 0;
    record.endValid = MonitorEndOfValid(order);
    // In these modes x holds a difference between two items. The same list stands in
    // CalculateCursor and FormatSlotTexts; a new tool with two ends must be added to all three, or
    // its x value, x range and prefix will disagree.
    const bool xSymmetric =
        IsModeOneOf(mode, {kToolInterval, kToolRatio2, kToolArea2, kToolChange2, kToolRate2, kToolAverage2,
                           kToolReadings2, kToolDifference2, kToolSteps2});
    if (IsModeOneOf(mode, {kToolCursor, kToolZoom, kToolFree, kToolZone, kToolEnd, kToolVariable,
                           kToolChartCaption, kToolAverage, kToolReadings, kToolAverage2, kToolReadings2})) {
        SetShownRanges();
    } else if (IsModeOneOf(mode, {kToolGradient, kToolRatio, kToolRatio2, kToolArea, kToolArea2, kToolRate,
                                  kToolRate2})) {
        // The kinds are those CalculateCursor passes for the same tools: 4 gradient, 5 ratio, 6
        // area and 7 rate. The bit tests depend on the two-ended ratio and area modes sharing a
        // bit with their one-ended forms; anything left over counts as a rate.
        record.kind = mode == kToolGradient ? 4 : (mode & kToolRatio) ? 5 : (mode & kToolArea) ? 6 : 7;
        SetCommonRange(record);
    } else if (IsModeOneOf(mode, {kToolChange, kToolDifference, kToolSteps, kToolChange2, kToolDifference2,
                                  kToolSteps2})) {
        SetSymmetricRanges();
    } else {
        // The interval tool comes here as well: CalculateCursor gives it y and x readings but
        // computes no channel values.
        ClearRanges();
    }
    ySlot->SetShownRange();
    if (xSymmetric)
        xSlot->SetSymmetricRange();
    else
        xSlot->SetShownRange();
}

// --- slots ---

int CjeMonitor::CountShownSlots() const {
    // Counts the x channel's slot too when it is listed and shown; CountDisplayedSlots is the
    // count that can leave it out.
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](auto* s) { return s->shown; }));
}

bool CjeMonitor::ShowsInDisplays(const CjeMonitorSlot& slot) const {
    if (!slot.shown)
        return false;
    // With four shown slots, one of them the x channel's, four minus one is three readouts while
    // xTailShown is set, and four when it is not.
    const CjeChannel* x = xTailShown && xSlot ? xSlot->GetChannel() : nullptr;
    return !x || slot.GetChannel() != x;
}

int CjeMonitor::CountDisplayedSlots() const {
    return static_cast<int>(
        std::count_if(slots.begin(), slots.end(), [this](auto* s) { return ShowsInDisplays(*s); }));
}

void CjeMonitor::ToggleSlotShown(CjeMonitorSlot* slot) {
    CjeChannel* channel = ChannelOfSlot(slot);
    if (!channel)
        return;
    // The channel's flag changes first and the slot copies it. Changing the slot alone would not
    // last, as CollectSlots copies the channel's flag again.
    channel->m_shown = !channel->m_shown;
    slot->shown = channel->m_shown;
    if (!m_doc)
        return;
    m_doc->m_modified = true;
    // The views are told after both flags have changed, so a view that reads them during the
    // update finds the new state.
    m_doc->UpdateAllViews(this, channel->m_shown ? CjeHint::ObjectShown : CjeHint::ObjectHidden, channel);
}

bool CjeMonitor::IsXTime() const {
    CjeChannel* x = ChannelOfSlot(xSlot);
    return x && x->IsTimeChannel();
}

bool CjeMonitor::IsXItem() const {
    CjeChannel* x = ChannelOfSlot(xSlot);
    return x && x->IsItemChannel();
}

bool CjeMonitor::IsScaledReading() {
    // False just for the two ratio tools with the cursor as source, which matches the raw values
    // CalculateCursor stores for them.
    return !(source == 2 && IsModeOneOf(CursorMode(), {kToolRatio, kToolRatio2}));
}

// Removes every pointer to the channel and to the slot inside it. It must run while the channel
// still exists, because its slot is asked for at the end.
void CjeMonitor::DropChannel(CjeChannel* channel) {
    if (!channel)
        return;
    // The own slots let go of the channel first. After that, ySlot or xSlot can match the channel
    // only by pointing at the channel's own slot, which is about to disappear, so they return to
    // the own slots.
    for (CjeMonitorSlot* own : {&m_ownY, &m_ownX})
        if (own->GetChannel() == channel)
            own->SetChannel(nullptr);
    if (ChannelOfSlot(ySlot) == channel)
        ySlot = &m_ownY;
    if (ChannelOfSlot(xSlot) == channel)
        xSlot = &m_ownX;
    CjeMonitorSlot* gone = &channel->GetMonitorSlot();
    slots.erase(std::remove(slots.begin(), slots.end(), gone), slots.end());
}

void CjeMonitor::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    // Deletions are handled whatever the source is, since the list would otherwise keep pointers
    // into a deleted channel.
    if (IsObjectGoneHint(hint)) {
        CjeSOB* sob = note.Object();
        if (sob && CjeSys::IsChannelKind(sob->GetKind()))
            DropChannel(static_cast<CjeChannel*>(sob));
        return;
    }
    switch (hint) {
    case CjeHint::ClearedForInterface:
    case CjeHint::ClearedForSensors:
    case CjeHint::ClearedForCalibration:
    case CjeHint::ModeChanging:
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
    case CjeHint::ChannelsChanged:
    case CjeHint::AxisChannelChanged:
    case CjeHint::ChannelCreated:
    case CjeHint::ZoomView:
    case CjeHint::ZoomReset:
    case CjeHint::NewVariableDrawn:
    case CjeHint::AxisChannelsSet:
        // Source 0 collects again with its present settings, which also renews ranges and headings
        // and clears twoEnded. With another source these hints leave the slots as they are.
        if (source == 0)
            SetAnalysis(0, displayFlag, period);
        break;
    default:
        break;
    }
}

// --- read-outs ---

void CjeMonitor::CalculateCursor(int mode, CjeOrder* order, const CjeCursorPosition& at,
                                 bool laterOverEarlier) {
    auto* cursor = m_doc ? dynamic_cast<CjeCursor*>(&m_doc->GetCursor()) : nullptr;
    // The anchor is the first end and the current item the second, each given as an item and as
    // its visible position. Without an order both positions are -1 and the valid end is 0.
    CjeAnalysisRecord record;
    record.order = order;
    record.anchorItem = at.anchorItem;
    record.anchorPosition = order ? order->VisiblePositionOf(at.anchorItem) : -1;
    record.firstValid = 0;
    record.endValid = MonitorEndOfValid(order);
    record.firstItem = at.anchorItem;
    record.secondItem = at.item;
    record.firstPosition = record.anchorPosition;
    record.secondPosition = order ? order->VisiblePositionOf(at.item) : -1;

    const bool interval = IsModeOneOf(mode, {kToolInterval, kToolRatio2, kToolArea2, kToolChange2, kToolRate2,
                                             kToolAverage2, kToolReadings2, kToolDifference2, kToolSteps2});
    // Reads the items from the position passed in and not from the record, so swapping the
    // record's ends for a ratio does not touch the x reading.
    auto setX = [&] {
        if (interval)
            SetXInterval(order, at.anchorItem, at.item);
        else
            SetXAtItem(order, at.item);
    };
    auto channels = [&](int kind, bool raw = false) {
        record.kind = kind;
        ComputeAllWith(record, raw);
    };

    // The y and x readings are written before the channel values. If ySlot or xSlot is a listed
    // channel's slot, the computed value replaces the reading there.
    switch (mode) {
    case kToolCursor:
    case kToolEnd:
    case kToolVariable:
    case kToolReadings:
        SetY(at.value);
        setX();
        channels(2);
        return;
    case kToolGradient:
        SetY(at.value);
        setX();
        channels(4);
        return;
    case kToolZoom:
    case kToolZone:
        SetY(at.y);
        setX();
        channels(2);
        return;
    case kToolXReading:
        // This reading goes to the first listed slot and leaves xSlot unchanged.
        SetFirstSlot(at.x);
        return;
    case kToolXYReading:
        SetY(at.y);
        SetX(at.x);
        return;
    case kToolFree:
    case kToolChartCaption:
        SetY(at.anchorY);
        SetX(at.x);
        return;
    // The channel slots are not computed here and keep what they held.
    case kToolInterval:
        SetY(at.value);
        setX();
        return;
    case kToolRatio:
    case kToolRatio2:
        SetY(mode == kToolRatio2 ? at.y : at.value);
        setX();
        // The analysis gets the two ends in the order asked for: an anchor at item 4 and a current
        // item 9 go in as 9 and 4 when the flag is off. Items and positions are swapped together,
        // or the record would describe two different pairs of points.
        if (!laterOverEarlier) {
            std::swap(record.firstItem, record.secondItem);
            std::swap(record.firstPosition, record.secondPosition);
        }
        channels(5, true);
        return;
    case kToolArea:
    case kToolArea2:
        SetY(at.value);
        setX();
        channels(6);
        return;
    case kToolChange:
    case kToolChange2:
        SetY(at.value);
        setX();
        channels(3);
        return;
    case kToolRate:
    case kToolRate2:
        SetY(mode == kToolRate2 ? at.y : at.value);
        setX();
        channels(7);
        return;
    case kToolAverage:
    case kToolAverage2:
        SetY(mode == kToolAverage2 ? at.y : at.value);
        setX();
        channels(8);
        return;
    case kToolReadings2:
        SetY(at.value);
        setX();
        channels(2);
        return;
    case kToolDifference:
    case kToolDifference2:
        SetY(at.value);
        setX();
        // Just one channel gets the difference; the other listed slots are not computed.
        SetDifference(at);
        return;
    case kToolSteps:
    case kToolSteps2:
        SetY(at.value);
        setX();
        // A locked cursor selects its own kind of analysis, 9; otherwise steps are computed with
        // kind 3, like a change.
        channels(cursor && cursor->lock ? 9 : 3);
        return;
    default:
        SetY(at.y);
        SetX(at.x);
        channels(0);
        return;
    }
}

void CjeMonitor::SetDifference(const CjeCursorPosition& at) {
    auto* cursor = m_doc ? dynamic_cast<CjeCursor*>(&m_doc->GetCursor()) : nullptr;
    // The cursor's locked channel takes the result if the cursor has a channel of its own,
    // otherwise the second channel at the position does. Without either, nothing is written.
    CjeChannel* target = cursor && cursor->HasOwnChannel() ? cursor->lockedChannel : at.secondChannel;
    if (!target)
        return;
    // A value of 7.5 with 2 at the anchor gives 5.5. Both ends are checked first because the
    // missing value is a marker, and subtracting it would give a number that looks real.
    const double difference =
        IsMissing(at.value) || IsMissing(at.anchorValue) ? kMissingValue : at.value - at.anchorValue;
    target->GetMonitorSlot().SetValue(difference);
}

// The prefix tells that the tool spans an interval and the label tells what is computed, so a
// two-ended rate has both, a plain rate just the label and the interval tool just the prefix. Both
// stay empty unless the cursor is the source.
void CjeMonitor::FormatSlotTexts(CxxTString& prefix, CxxTString& label) {
    prefix.clear();
    label.clear();
    if (source != 2)
        return;
    const int mode = CursorMode();
    if (IsModeOneOf(mode, {kToolInterval, kToolRatio2, kToolArea2, kToolChange2, kToolRate2, kToolAverage2,
                           kToolReadings2, kToolDifference2, kToolSteps2}))
        prefix = MonitorText(IDS_CURSOR_LABEL_INTERVAL);
    unsigned id = 0;
    if (mode == kToolGradient)
        id = IDS_CURSOR_LABEL_GRADIENT;
    else if (IsModeOneOf(mode, {kToolRatio, kToolRatio2}))
        id = IDS_CURSOR_LABEL_RATIO;
    else if (IsModeOneOf(mode, {kToolArea, kToolArea2}))
        id = IDS_CURSOR_LABEL_AREA;
    else if (IsModeOneOf(mode, {kToolChange, kToolChange2, kToolSteps, kToolSteps2}))
        id = IDS_CURSOR_LABEL_CHANGE;
    else if (IsModeOneOf(mode, {kToolRate, kToolRate2}))
        id = IDS_CURSOR_LABEL_RATE;
    else if (IsModeOneOf(mode, {kToolAverage, kToolAverage2}))
        id = IDS_CURSOR_LABEL_AVERAGE;
    else if (IsModeOneOf(mode, {kToolDifference, kToolDifference2}))
        id = IDS_CURSOR_LABEL_DIFFERENCE;
    if (id)
        label = MonitorText(id);
}

// Builds the units of what the tool computes. A channel in V against x in s, where neither has
// another singular, gives V/s for gradients and rates and V.s for areas. Ratios and differences
// get no units. The x channel keeps its plain units with every tool, as does every channel when
// the cursor is not the source.
void CjeMonitor::GetChannelUnits(CxxTString& text, CjeChannel* channel) {
    text.clear();
    if (!channel)
        return;
    text = channel->GetUnits();
    if (source != 2 || channel == ChannelOfSlot(xSlot))
        return;
    const int mode = CursorMode();
    CjeChannel* x = ChannelOfSlot(xSlot);
    const CxxTString xUnits = x ? CjeSingularUnits(x->GetUnits()) : CxxTString();
    if (IsModeOneOf(mode, {kToolGradient, kToolRate, kToolRate2}))
        text = CxxTString(CjeSingularUnits(channel->GetUnits()) + u"/" + xUnits);
    else if (IsModeOneOf(mode, {kToolArea, kToolArea2}))
        text = CxxTString(CjeSingularUnits(channel->GetUnits()) + u"." + xUnits);
    else if (IsModeOneOf(mode, {kToolRatio, kToolRatio2, kToolDifference, kToolDifference2}))
        text.clear();
}

void CjeMonitor::GetSlotText(CxxTString& text, CjeMonitorSlot* slot) {
    text.clear();
    CjeChannel* channel = ChannelOfSlot(slot);
    if (!channel)
        return;
    // The x slot is recognised by its address and shows plain units, whatever the tool.
    if (slot == xSlot) {
        text = channel->GetUnits();
        return;
    }
    GetChannelUnits(text, channel);
}

// --- archive ---

void CjeMonitor::Serialize(CxxArchive& ar) {
    // The order of the fields is the file format, so storing and reading must change together,
    // with a new version for anything added.
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Exchange(xTailShown, twoEnded, title, yHeading, xHeading, source, displayFlag, period);
        // The own slots go before the references, so that a reference to one of them finds a slot
        // already read.
        m_ownY.Serialize(ar);
        m_ownX.Serialize(ar);
        for (CjeMonitorSlot* slot : {ySlot, xSlot})
            ArchiveWriteObjectPtr(ar, slot);
        auto count = static_cast<std::int32_t>(slots.size());
        // A list can be longer than the recorded room, for example after reading a file, so the
        // larger number is stored.
        auto capacity = std::max(m_capacity, count);
        ar.Exchange(capacity, count);
        for (CjeMonitorSlot* slot : slots)
            ArchiveWriteObjectPtr(ar, slot);
        return;
    }
    // The old list and pointers are dropped before anything is read, so they do not outlast the
    // contents they belonged to.
    slots.clear();
    ySlot = &m_ownY;
    xSlot = &m_ownX;
    // Versions before 2 hold no period, own slots or slot list. The stored number in the source's
    // place is read to keep the position in the file but not used, and the list stays empty until
    // slots are collected.
    if (version < 2) {
        std::int32_t ignored = 0;
        ar.Exchange(xTailShown, twoEnded, title, yHeading, xHeading, ignored, displayFlag);
        source = 0;
        period = 99000;
        m_ownY = CjeMonitorSlot();
        m_ownX = CjeMonitorSlot();
        m_ownY.SetChannel(nullptr);
        m_ownX.SetChannel(nullptr);
        return;
    }
    ar.Exchange(xTailShown, twoEnded, title, yHeading, xHeading, source, displayFlag, period);
    m_ownY.Serialize(ar);
    m_ownX.Serialize(ar);
    // Every reference names a slot read before: a channel's or one of the two own slots.
    // A slot made by the reference itself would belong to nobody.
    auto readSlot = [&ar]() {
        CjeMonitorSlot* slot = nullptr;
        bool isNew = false;
        ArchiveReadObjectPtr(ar, slot, &isNew);
        if (slot && isNew) {
            delete slot;
            ar.Fail(CxxArchive::kErrorFormat);
        }
        return slot;
    };
    CjeMonitorSlot* y = readSlot();
    CjeMonitorSlot* x = readSlot();
    // A null reference becomes the own slot, which keeps both pointers usable without a check.
    ySlot = y ? y : &m_ownY;
    xSlot = x ? x : &m_ownX;
    std::int32_t capacity = 0;
    std::int32_t count = 0;
    ar.Exchange(capacity, count);
    // The sign is tested before the conversion below, where -1 would turn into a huge unsigned
    // count.
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    m_capacity = capacity;
    ar.CheckCount(static_cast<std::uint64_t>(count), 2);
    for (std::int32_t i = 0; i < count; ++i) {
        CjeMonitorSlot* slot = readSlot();
        // The loops over the list use its pointers unchecked, so a null entry is refused here.
        if (!slot)
            ar.Fail(CxxArchive::kErrorFormat);
        slots.push_back(slot);
    }
}

// --- units ---

CxxTString CjeSingularUnits(const CxxTString& units) {
    static constexpr unsigned kTimeUnits[][2] = {{IDS_DRV_MICROSECONDS, IDS_DRV_MICROSECOND},
                                                 {IDS_DRV_MILLISECONDS, IDS_DRV_MILLISECOND},
                                                 {IDS_DRV_SECONDS, IDS_DRV_SECOND},
                                                 {IDS_DRV_MINUTES, IDS_DRV_MINUTE},
                                                 {IDS_DRV_HOURS, IDS_DRV_HOUR},
                                                 {IDS_DRV_DAYS, IDS_DRV_DAY}};
    // Time units are compared with the program's own message texts, ignoring case, and come before
    // the word list.
    for (const auto& pair : kTimeUnits)
        if (units.EqualsNoCase(MonitorText(pair[0])))
            return MonitorText(pair[1]);
    const CxxTString& words = MonitorText(IDS_CURSOR_UNIT_WORDS);
    std::vector<CxxTString> list;
    std::size_t start = 0;
    // The word list is split at its commas. For a text of 3 characters such as a,b the starts are
    // 0, 2 and 4, and 4 ends the loop. Because the start may equal the length, a comma at the end
    // adds one empty word.
    while (start <= words.size()) {
        std::size_t comma = words.find(u',', start);
        if (comma == CxxTString::npos)
            comma = words.size();
        list.emplace_back(CxxTString(words.substr(start, comma - start)));
        start = comma + 1;
    }
    // Words stand in pairs, singular first: with cat,cats,dog,dogs the units Dogs match at i = 2
    // and give dog. A last word without a partner is passed over.
    for (std::size_t i = 0; i + 1 < list.size(); i += 2)
        if (units.EqualsNoCase(list[i + 1]))
            return list[i];
    return units;
}

CxxTString CjeMonitor::SlotText(int slot) {
    CxxTString prefix;
    CxxTString label;
    FormatSlotTexts(prefix, label);
    // Slot 1 is the prefix; any other number gives the label.
    return slot == 1 ? prefix : label;
}

CxxTString CjeMonitor::SlotUnits(CjeChannel* channel) {
    CxxTString text;
    GetChannelUnits(text, channel);
    return text;
}

CjeMonitor* CjeMonitorOf(CjeDoc* doc, const CjeMonitorPart*& part, CjeMonitor*& monitor) {
    if (!doc)
        return nullptr;
    CjeMonitorPart* now = &doc->GetMonitor();
    // The cast is repeated when the part's address changes. The result is kept even when it is
    // null, so a part of another type is not cast again at each call. The caller must keep both
    // variables together, as the monitor is valid just for the part stored with it.
    if (now != part) {
        part = now;
        monitor = dynamic_cast<CjeMonitor*>(now);
    }
    return monitor;
}
