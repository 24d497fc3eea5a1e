/*
 * Draws the analysis monitor's readings as bars in the frame's Bars bar. Build lays out the whole
 * bar: title, slot count, and each slot's colour, range and texts. RefreshValues replaces only the
 * values, and only when m_update says a refresh is due. Both walk the monitor's slots in the same
 * order, x reading first, so that a value lands in the bar built for it; a change in which slots
 * are shown needs a new Build first. Start sets up the throttle and builds, Stop empties the bar,
 * and OnUpdate decides which hints lead to a refresh.
 */
#include "engine/acquisition/CjeBars.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeDigits.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "resources/resource.h"

using namespace cjebars;

namespace {

CbarBars& BarsBar(CjeDoc* doc) {
    return CjeFrameBarsOf(doc).GetBarsBar();
}

} // namespace

CxxDynamic& CjeBars::Creator() {
    return CxxDynamicCreator<CjeBars>::Instance("CjeBars");
}

void CjeBars::SetDoc(CjeDoc* doc) {
    CjeReadoutRoot::SetDoc(doc);
    m_update.SetDoc(doc);
}

void CjeBars::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
}

// Needs a monitor, which Build has checked. A slot without a channel still gets its bar, with no
// colour and an empty label, so the slots after it keep their positions.
void CjeBars::FillBar(CbarBarsSlot& bar, CjeMonitorSlot& slot, const CxxTString& analysis, bool xReading) {
    CjeMonitor* monitor = Monitor();
    CjeChannel* channel = slot.GetChannel();
    bar.Set(channel ? channel->m_colour : CbarCtrlSlot::kNoColour, monitor->twoEnded ? 1 : 0, slot.rangeLow,
            slot.rangeHigh, slot.reading.value);
    CxxTString text;
    if (channel) {
        if (xReading)
            channel->GetMonitorLabel(text);
        else
            channel->GetMonitorLabel2(text);
    }
    bar.SetText(0, text);
    bar.SetText(1, CjeReadingLabel(channel, analysis, false));
    text.clear();
    // The x reading carries its channel's own units; for the others the monitor supplies the text.
    if (xReading) {
        if (channel)
            text = channel->GetUnits();
    } else {
        monitor->GetSlotText(text, &slot);
    }
    bar.SetText(2, text);
    bar.SetText(3, CxxTString());
}

void CjeBars::Build() {
    CjeMonitor* monitor = Monitor();
    if (!monitor)
        return;
    CxxTString first;
    CxxTString second;
    monitor->FormatSlotTexts(first, second);
    CbarBars& bars = BarsBar(m_doc);
    bars.m_title = monitor->title;
    const bool xReading = monitor->xTailShown;
    // The x reading takes a slot of its own: with three displayed slots and x shown the bar has
    // four, x in slot 0 and the others in 1 to 3.
    bars.SetSlotCount(monitor->CountDisplayedSlots() + (xReading ? 1 : 0));
    int next = 0;
    if (xReading)
        FillBar(bars.GetSlot(next++), *monitor->xSlot, first, true);
    for (CjeMonitorSlot* slot : monitor->GetSlots())
        if (monitor->ShowsInDisplays(*slot) && next < bars.GetSlotCount())
            FillBar(bars.GetSlot(next++), *slot, second, false);
    bars.RedrawValues();
}

void CjeBars::RefreshValues() {
    CjeMonitor* monitor = Monitor();
    if (!monitor || !m_update.IsDue())
        return;
    CbarBars& bars = BarsBar(m_doc);
    // Counts just as Build does. The checks against the slot count matter here, because the
    // monitor may show more slots now than when the bar was built.
    int next = 0;
    if (monitor->xTailShown && next < bars.GetSlotCount())
        bars.GetSlot(next++).SetValue(monitor->xSlot->reading.value);
    for (CjeMonitorSlot* slot : monitor->GetSlots())
        if (monitor->ShowsInDisplays(*slot) && next < bars.GetSlotCount())
            bars.GetSlot(next++).SetValue(slot->reading.value);
    bars.RedrawValues();
    m_update.Elapsed();
}

void CjeBars::Start() {
    m_update.Init(100, 4, m_doc && m_doc->GetMonitor().GetDisplayFlag());
    Build();
}

void CjeBars::Stop() {
    m_update.ClearActive();
    BarsBar(m_doc).SetSlotCount(0);
    // Build put the monitor's title here, so the bar's standard title has to be restored.
    BarsBar(m_doc).m_title = CxxMessages().GetText(IDS_BARS_TITLE);
    // As the Digits part: the emptied records reach the window now.
    BarsBar(m_doc).RedrawValues();
}

void CjeBars::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    // Hints outside this range are dropped before the sorting below.
    if (hint <= CjeHint::None || hint > CjeHint::AxisChannelsSet)
        return;
    switch (hint) {
    case CjeHint::Reserved4:
    case CjeHint::Reserved5:
    case CjeHint::ResetBegin:
    case CjeHint::ResetEnd:
    case CjeHint::IdleTick:
    case CjeHint::ModeChangeRequested:
    case CjeHint::ModeChanging:
    case CjeHint::LoggerStopped:
    case CjeHint::CursorHidden:
    case CjeHint::PrinterDC:
    case CjeHint::TableEdit3:
    case CjeHint::ChartParameters:
    case CjeHint::ChartPosition:
    case CjeHint::RecordingBegins:
    case CjeHint::ViewActivated:
        return;
    default:
        break;
    }
    // The table's, the model window's, the recording's and the notes' own changes leave the
    // bars as they are.
    if (IsHintBetween(hint, CjeHint::TableCompacted, CjeHint::DeleteSelectionBegin) ||
        IsHintBetween(hint, CjeHint::ModelData, CjeHint::TableEdit2) ||
        IsHintBetween(hint, CjeHint::RangeSet, CjeHint::CompactEnd) ||
        (hint > CjeHint::OptionsChanged && hint < CjeHint::CaptionEdited) ||
        IsHintBetween(hint, CjeHint::ModelData2, CjeHint::ModelDataFlag))
        return;
    // FollowReadoutHint sees only the hints that passed the filters above. When it returns true
    // the values are not refreshed as well.
    if (!FollowReadoutHint(hint) && MonitorKind() != 0)
        RefreshValues();
}
