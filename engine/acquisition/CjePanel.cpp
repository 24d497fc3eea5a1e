/*
 * Fills the frame's control bar from the document and turns clicks on the bar into actions on
 * channels, monitor, cursor and timer. Hints drive the display: OnUpdate picks between a full fill
 * from the channel list, a full fill from the monitor, and a cheaper pass that rewrites only the
 * readings. MonitorKind decides the source, with 0 meaning the document's channels and other
 * values the monitor's slots. The bar shows a window of kSlots entries, held in m_firstSlot and
 * m_entryCount, which filling, scrolling, texts and clicks share. A fill must set the entry count
 * before it reads m_firstSlot, because setting the count can move the window.
 */
#include "engine/acquisition/CjePanel.h"

#include "framework/graph/CaaToolMode.h"
#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <algorithm>
#include <initializer_list>

using namespace cjebars;

namespace {

// The lamp blinks (code 2) no faster than this.
constexpr std::uint32_t kBlinkMs = 500;

const CxxTString& Text(unsigned id) {
    return CxxMessages().GetText(id);
}

// A string-table text is a prompt and a tooltip, split at its first line break.
void Split(const CxxTString& text, CxxTString& prompt, CxxTString& tip) {
    // Only the first break cuts: "A\nB\nC" gives the prompt "A" and the tip "B\nC". A text with no
    // break is all prompt, and the tip is cleared so that the caller's old tip does not stay.
    const auto cut = text.find(u'\n');
    if (cut == CxxTString::npos) {
        prompt = text;
        tip.clear();
        return;
    }
    prompt = CxxTString(text.substr(0, cut));
    tip = CxxTString(text.substr(cut + 1));
}

bool IsOneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The tools for which GetXReadingLabel words the x reading as an interval, fixed or not. A tool
// missing here gets the wording of a plain cursor position.
bool IsIntervalTool(int mode) {
    return IsOneOf(mode, {kToolInterval, kToolRatio2, kToolArea2, kToolChange2, kToolRate2, kToolAverage2,
                          kToolReadings2, kToolDifference2});
}

CbarCtrl& Bar(CjeDoc* doc) {
    return CjeFrameBarsOf(doc).GetCtrlBar();
}

const CxxTString& SymbolOf(CjeChannel* channel) {
    // The function returns a reference, so the empty symbol for a null channel must outlive the
    // call; a local string would leave the reference dangling.
    static const CxxTString kNone;
    return channel ? channel->GetSymbol() : kNone;
}

std::int32_t ColourOf(CjeChannel* channel) {
    return channel ? channel->m_colour : CbarCtrlSlot::kNoColour;
}

// A reading slot of the bar from a channel of the graph: no decimals or range texts.
void SetReadingFromChannel(CbarCtrlSlot& slot, CjeChannel* channel, const CxxTString& label) {
    // Without a channel the slot is hidden and emptied, so the channel of an earlier graph does
    // not stay on the bar.
    if (channel)
        slot.SetAppearance(channel->m_displayed, false, channel->m_colour, label, CxxTString());
    else
        slot.SetAppearance(false, false, CbarCtrlSlot::kNoColour, CxxTString(), CxxTString());
    slot.FlushUpdates();
}

// A bar slot from a monitor slot, with the given label in place of the symbol or not.
void SetFromMonitorSlot(CbarCtrlSlot& slot, CjeMonitorSlot& source, const CxxTString* label) {
    // A monitor slot may have no channel. It then shows with 0 decimals, no colour and an empty
    // symbol, while its range texts and reading still come from the slot itself.
    CjeChannel* channel = source.GetChannel();
    slot.SetHeading(channel ? channel->m_decimals : 0, source.lowText, source.highText);
    // The numbered slots pass a null label and show their channel's symbol; the x and y slots pass
    // the monitor's headings instead.
    slot.SetAppearance(source.shown, true, ColourOf(channel), label ? *label : SymbolOf(channel),
                       source.reading.Text());
    slot.FlushUpdates();
}

} // namespace

// The blink clock starts at construction, so a blinking code that comes within the first 500 ms is
// held back by SetLamp.
CjePanel::CjePanel() : m_statusTime(timeGetTime()) {}

CxxDynamic& CjePanel::Creator() {
    return CxxDynamicCreator<CjePanel>::Instance("CjePanel");
}

void CjePanel::SetDoc(CjeDoc* doc) {
    CjeDocRoot::SetDoc(doc);
    // Each cached part and its cast pointer belong to the old document and must be dropped
    // together. ActiveLogger compares only the part, so a part kept from before would let its
    // stale logger through.
    m_monitorPart = nullptr;
    m_monitor = nullptr;
    m_loggerPart = nullptr;
    m_logger = nullptr;
    m_update.SetDoc(doc);
}

void CjePanel::Serialize(CxxArchive& ar) {
    // Only the class goes to the archive here; the scroll position and the cached pointers do not.
    ar.SerializeClass(Creator());
}

CjeMonitor* CjePanel::Monitor() const {
    return CjeMonitorOf(m_doc, m_monitorPart, m_monitor);
}

CjeLogger* CjePanel::ActiveLogger() const {
    // The dynamic_cast runs only when the active part differs from the cached one, as the status
    // refreshes ask for the logger over and over. The result is null without a document, without
    // an active part, or when the part is not a CjeLogger, and callers test for that.
    CjeLoggerPart* part = m_doc ? m_doc->GetActiveLogger() : nullptr;
    if (part != m_loggerPart) {
        m_loggerPart = part;
        m_logger = dynamic_cast<CjeLogger*>(part);
    }
    return m_logger;
}

CjeCursor* CjePanel::Cursor() const {
    return m_doc ? dynamic_cast<CjeCursor*>(&m_doc->GetCursor()) : nullptr;
}

int CjePanel::MonitorKind() const {
    // No document also gives 0, the same as the channel display, so a result of 0 does not prove
    // that m_doc is set.
    return m_doc ? m_doc->GetMonitor().GetSource() : 0;
}

CjeChannel* CjePanel::SlotChannel(int slot) const {
    // Bar slots count from the window's start: with m_firstSlot at 3, slot 2 is entry 5. The entry
    // is then checked against the list in use, since that list may have shrunk since the last
    // fill. Null means no such slot or no channel behind it.
    const int entry = m_firstSlot + slot;
    if (!m_doc || slot < 0 || slot >= kSlots || entry < 0)
        return nullptr;
    if (MonitorKind() == 0) {
        CjeSys* sys = m_doc->GetSys();
        if (!sys || entry >= sys->GetColumns().Count())
            return nullptr;
        return sys->GetColumns().ChannelAt(entry);
    }
    CjeMonitor* monitor = Monitor();
    if (!monitor || entry >= static_cast<int>(monitor->GetSlots().size()))
        return nullptr;
    return monitor->GetSlots()[static_cast<std::size_t>(entry)]->GetChannel();
}

// --- filling and refreshing ----------------------------------------------------------------

int CjePanel::ClampFirstSlot(int n) const {
    // The order of min and max matters when there are fewer entries than slots. If kSlots were 8,
    // 11 entries would allow starts 0 to 3, while 5 entries give an upper bound of -3, which the
    // outer max lifts to 0. std::clamp would not do, as its bounds must not be reversed.
    return std::max(0, std::min(n, m_entryCount - kSlots));
}

void CjePanel::SetEntryCount(int count) {
    // The count must be stored before the clamp, which reads it. After entries vanish the window
    // slides back so that it still shows as many as it can.
    m_entryCount = std::max(count, 0);
    m_firstSlot = ClampFirstSlot(m_firstSlot);
    // Clears the slots past the last entry, which the fill loops never reach. With 5 entries and
    // the window at 0, clearing starts at slot 5; without it, removed channels would stay on the
    // bar.
    for (int slot = std::max(0, m_entryCount - m_firstSlot); slot < kSlots; ++slot)
        ClearSlot(slot);
}

void CjePanel::Scroll(int delta) {
    // At either end the clamp gives back the same start, and the scroll ends without refilling the
    // bar.
    const int next = ClampFirstSlot(m_firstSlot + delta);
    if (next == m_firstSlot)
        return;
    m_firstSlot = next;
    if (MonitorKind() == 0) {
        FillFromChannels();
        return;
    }
    FillFromMonitor();
    RefreshValues();
}

void CjePanel::ClearSlot(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    CbarCtrlSlot& record = Bar(m_doc).GetSlot(slot);
    record.SetShown(false);
    record.SetSymbol(CxxTString());
    record.SetValue(CxxTString());
    record.FlushUpdates();
}

void CjePanel::FillFromChannels() {
    if (!m_doc)
        return;
    CbarCtrl& bar = Bar(m_doc);
    CjeSys* sys = m_doc->GetSys();
    CjeChannelList* list = sys ? &sys->GetColumns() : nullptr;
    // Without a channel list the count is 0, which clears every slot. This comes before the loop
    // because it may change m_firstSlot.
    SetEntryCount(list ? list->Count() : 0);
    bar.SetHeadingText(Text(IDS_PANEL_CHANNELS));
    bar.FlushHeading();
    for (int slot = 0; slot < kSlots && list; ++slot) {
        const int entry = m_firstSlot + slot;
        if (entry >= m_entryCount)
            break;
        CjeChannel* channel = list->ChannelAt(entry);
        if (!channel)
            continue;
        CbarCtrlSlot& record = bar.GetSlot(slot);
        // There are no readings in this display, so the channel's name takes the place where the
        // monitor fill puts the reading text.
        record.SetAppearance(channel->m_displayed, false, channel->m_colour, channel->GetSymbol(),
                             channel->GetName());
        record.FlushUpdates();
    }

    CjeChannel* y = nullptr;
    CjeChannel* x = nullptr;
    if (auto* graph = dynamic_cast<CjeGraph*>(&m_doc->GetGraph())) {
        const CjeGraphParam& params = graph->GetParams();
        const int active = params.activePane;
        // An active pane outside the layout falls back to the first one: with two panes, an
        // activePane of 2 or -1 reads pane 0.
        const int pane = active >= 0 && active < params.GetLayoutCount() ? active : 0;
        y = params.left[static_cast<std::size_t>(pane)];
        x = params.x[static_cast<std::size_t>(pane)];
    }
    // The headings come from the monitor even though the channels are shown; without a monitor
    // they are empty.
    CjeMonitor* monitor = Monitor();
    SetReadingFromChannel(bar.GetYSlot(), y, monitor ? monitor->yHeading : CxxTString());
    SetReadingFromChannel(bar.GetXSlot(), x, monitor ? monitor->xHeading : CxxTString());

    CbarCtrlTimer& timer = bar.GetTimer();
    timer.SetDisplayFlags(false, false);
    if (CjeTimer* timing = CjeGetTimer(m_doc))
        timer.SetSettings(timing->m_setup.m_quantity, timing->m_setup.m_type);
    timer.FlushUpdates();

    RefreshStatus();
    RefreshStatusLine();
    CjeFrameBarsOf(m_doc).RefillKeyBar();
}

void CjePanel::FillFromMonitor() {
    CjeMonitor* monitor = Monitor();
    if (!monitor)
        return;
    CbarCtrl& bar = Bar(m_doc);
    bar.SetHeadingText(monitor->title);
    bar.FlushHeading();
    const auto& slots = monitor->GetSlots();
    // As in the channel fill, this may move the window, so the loop below must come after it.
    SetEntryCount(static_cast<int>(slots.size()));
    for (int slot = 0; slot < kSlots; ++slot) {
        const int entry = m_firstSlot + slot;
        if (entry >= m_entryCount)
            break;
        SetFromMonitorSlot(bar.GetSlot(slot), *slots[static_cast<std::size_t>(entry)], nullptr);
    }
    SetFromMonitorSlot(bar.GetYSlot(), *monitor->ySlot, &monitor->yHeading);
    SetFromMonitorSlot(bar.GetXSlot(), *monitor->xSlot, &monitor->xHeading);
    bar.UpdateLabelWidth();
    RefreshStatus();
    RefreshStatusLine();
    CjeFrameBarsOf(m_doc).RefillKeyBar();
}

void CjePanel::RefreshValues() {
    CjeMonitor* monitor = Monitor();
    // Calls that come before m_update says one is due are dropped whole, which keeps a fast run
    // from redrawing the bar at each tick. The pass renews only the shown flags and reading texts;
    // colours, labels, decimals and range texts stay as the last FillFromMonitor set them, so a
    // change in those needs that call.
    if (!monitor || !m_update.IsDue())
        return;
    CbarCtrl& bar = Bar(m_doc);
    const auto& slots = monitor->GetSlots();
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::size_t entry = static_cast<std::size_t>(m_firstSlot + slot);
        if (entry >= slots.size())
            break;
        CbarCtrlSlot& record = bar.GetSlot(slot);
        record.SetShown(slots[entry]->shown);
        record.SetValue(slots[entry]->reading.Text());
        record.FlushUpdates();
    }
    bar.GetXSlot().SetValue(monitor->xSlot->reading.Text());
    bar.GetXSlot().FlushUpdates();
    bar.GetYSlot().SetValue(monitor->ySlot->reading.Text());
    bar.GetYSlot().FlushUpdates();
    m_update.Elapsed();
    RefreshStatus();
    RefreshStatusLine();
}

void CjePanel::SetLamp(int lamp, int code) {
    // Code 2 passes at most once per kBlinkMs: after one at 10000, a call at 10300 is dropped and
    // one at 10500 goes through. Other codes pass at once and leave the time alone. The unsigned
    // difference also holds when the millisecond clock wraps: from 4294967200 to 300 it is 396,
    // still too soon.
    if (code == 2) {
        const std::uint32_t now = timeGetTime();
        if (now - m_statusTime < kBlinkMs)
            return;
        m_statusTime = now;
    }
    Bar(m_doc).SetLampState(lamp, code);
}

void CjePanel::RefreshStatus() {
    CxxTString text;
    int code = 0;
    // A logger whose control is active reports its control text in place of its state. The logger
    // fills the text and returns the lamp code; with no logger the item is emptied and the lamp
    // gets 0. This lamp is set directly, without the blink limit of SetLamp.
    if (CjeLogger* logger = ActiveLogger())
        code = logger->IsControlActive() ? logger->GetControlText(text) : logger->GetStateText(text);
    Bar(m_doc).SetItemText(CbarCtrl::kSetupItem, text);
    Bar(m_doc).SetLampState(CbarCtrl::kSetupLamp, code);
}

void CjePanel::RefreshStatusLine() {
    CxxTString text;
    int code = 0;
    if (CjeLogger* logger = ActiveLogger())
        code = logger->GetActivityText(text);
    Bar(m_doc).SetItemText(CbarCtrl::kStateItem, text);
    SetLamp(CbarCtrl::kStateLamp, code);
}

void CjePanel::RefreshStatusLamp() {
    // Renews the activity lamp alone, which lets it blink between ticks that change nothing else.
    // The text is fetched only because the code comes with it, and is then discarded.
    if (MonitorKind() != 2)
        return;
    CxxTString text;
    int code = 0;
    if (CjeLogger* logger = ActiveLogger())
        code = logger->GetActivityText(text);
    SetLamp(CbarCtrl::kStateLamp, code);
}

void CjePanel::RefreshAll() {
    // The channel display is refilled in full, but the monitor display only gets its values
    // renewed, and only when they are due. The layout is refreshed in both cases.
    if (MonitorKind() == 0)
        FillFromChannels();
    else
        RefreshValues();
    Bar(m_doc).RefreshLayout();
}

void CjePanel::GetButtonState(ButtonState& record) {
    // Zeroed first, so that no document means every entry is 0. Only entries 0 and 10 can become
    // 1.
    record.fill(0);
    if (!m_doc)
        return;
    record[0] = m_doc->GetMode() == CjeDocMode::Timing ? 1 : 0;
    if (CjeCursor* cursor = Cursor())
        record[10] = cursor->position.ctrlKey ? 1 : 0;
}

// --- button texts --------------------------------------------------------------------------

bool CjePanel::GetButtonTexts(int command, CxxTString& prompt, CxxTString& tip) {
    // Both texts start empty, so a command not handled here returns false and leaves nothing from
    // an earlier query.
    prompt.clear();
    tip.clear();
    // Without a document the sensing texts are used.
    const CjeDocMode mode = m_doc ? m_doc->GetMode() : CjeDocMode::Sensing;
    const bool modelling = IsModellingDocMode(mode);
    auto table = [&](unsigned id) {
        Split(Text(id), prompt, tip);
        return true;
    };
    switch (command) {
    case 32869:
    case 32870: {
        // The two commands share their conditions and differ only in the text chosen, so a new
        // case must supply both variants.
        const bool lamp = command == 32870;
        if (mode == CjeDocMode::Sensing) {
            auto* senser = m_doc ? dynamic_cast<CjeLogger*>(&m_doc->GetSenser()) : nullptr;
            // The output wording needs the senser both out of its idle state and with its control
            // active; otherwise the ready text shows.
            const bool output =
                senser && senser->GetState() != CjeLoggerState::Idle && senser->IsControlActive();
            if (output)
                return table(lamp ? IDS_PANEL_OUTPUT_LAMP : IDS_PANEL_OUTPUT);
            return table(lamp ? IDS_PANEL_READY_LOGGING_LAMP : IDS_PANEL_READY_LOGGING);
        }
        if (mode == CjeDocMode::Timing)
            return table(lamp ? IDS_PANEL_READY_TIMING_LAMP : IDS_PANEL_READY_TIMING);
        return table(lamp ? IDS_PANEL_READY_RUNNING_LAMP : IDS_PANEL_READY_RUNNING);
    }
    case 32771:
    case 32772: {
        const bool start = command == 32771;
        if (mode == CjeDocMode::Sensing) {
            const bool scope = m_doc && m_doc->GetScope().GetState() > 0;
            if (scope)
                return table(start ? IDS_PANEL_START_SCOPE : IDS_PANEL_CANCEL_SCOPE);
            return table(start ? IDS_PANEL_START_LOGGING : IDS_PANEL_STOP_LOGGING);
        }
        if (mode == CjeDocMode::Timing)
            return table(start ? IDS_PANEL_START_TIMING : IDS_PANEL_STOP_TIMING);
        return table(start ? IDS_PANEL_START_MODEL : IDS_PANEL_STOP_MODEL);
    }
    case 32818:
        if (modelling) {
            // Only the prompt is filled here; the tip stays empty.
            CjeFrameBarsOf(m_doc).GetOwnButtonText(command, prompt);
            return true;
        }
        return table(IDS_PANEL_TEST_SENSORS);
    case 21510:
        return table(IDS_PANEL_NUDGE_LEFT);
    case 21511:
        return table(MonitorKind() == 2 ? IDS_PANEL_NUDGE_RIGHT_KEY : IDS_PANEL_NUDGE_RIGHT);
    case 32777:
        return table(IDS_PANEL_HIDE_CURSORS);
    case 32799:
        GetXReadingLabel(prompt);
        return true;
    case 32800:
        GetXReadingTip(prompt);
        return true;
    default:
        break;
    }
    // The eight commands map in order to slots, so 32781 is slot 2. A slot without a channel still
    // gets the text, with an empty symbol.
    if (command >= 32779 && command <= 32786) {
        CjeChannel* channel = SlotChannel(command - 32779);
        const CxxTString& symbol = SymbolOf(channel);
        CxxTString text;
        text.Format(Text(IDS_PANEL_CHANNEL_SLOT).c_str(), symbol, symbol);
        Split(text, prompt, tip);
        if (channel) {
            // The slot's tip names the channel; the main tooltip draws that tip as the
            // channel's label over its comment.
            channel->GetNameUnitsLabel(tip);
            CjeFrameBarsOf(m_doc).SetMainTipTexts(tip, channel->GetName(), channel->GetUnits(),
                                                  channel->m_comment);
        }
        return true;
    }
    // The two ends of this range are swapped: 32794 is slot 0 and 32787 is slot 7, while 32788 to
    // 32793 are slots 1 to 6 in order. A plain subtraction would name the wrong channel at both
    // ends.
    if (command >= 32787 && command <= 32794) {
        // "MON0" is the last command of the range, "MON7" the first.
        const int slot = command == 32794 ? 0 : command == 32787 ? 7 : command - 32787;
        if (MonitorKind() == 1)
            return table(IDS_PANEL_DIGITS_TOGGLE);
        CxxTString text;
        text.Format(Text(IDS_PANEL_DIGITS_ONLY).c_str(), SymbolOf(SlotChannel(slot)));
        Split(text, prompt, tip);
        return true;
    }
    return false;
}

void CjePanel::GetChannelTexts(CjeChannel* channel, bool valueField, CxxTString& prompt, CxxTString& tip) {
    // Gives the same wording as the slot commands in GetButtonTexts, for a caller that holds the
    // channel itself. The value field takes the digits text and the rest the channel text, so a
    // change of wording belongs in both places.
    const CxxTString& symbol = SymbolOf(channel);
    CxxTString text;
    if (!valueField)
        text.Format(Text(IDS_PANEL_CHANNEL_SLOT).c_str(), symbol, symbol);
    else if (MonitorKind() == 1)
        text = Text(IDS_PANEL_DIGITS_TOGGLE);
    else
        text.Format(Text(IDS_PANEL_DIGITS_ONLY).c_str(), symbol);
    Split(text, prompt, tip);
}

void CjePanel::GetXReadingLabel(CxxTString& text) {
    text.clear();
    if (!m_doc)
        return;
    if (MonitorKind() != 2) {
        CjeChannel* x = nullptr;
        if (auto* graph = dynamic_cast<CjeGraph*>(&m_doc->GetGraph()))
            x = graph->GetParams().x[0];
        text = x && x->IsTimeChannel()   ? Text(IDS_PANEL_X_TIME)
               : x && x->IsItemChannel() ? Text(IDS_PANEL_X_ITEM)
                                         : Text(IDS_PANEL_X_READING);
        return;
    }
    CjeCursor* cursor = Cursor();
    // Without a cursor the tool counts as off, which is not an interval tool, so the branch that
    // reads the cursor's interval flag is reached only when there is a cursor.
    const int tool = cursor ? cursor->toolMode : kToolOff;
    // The text was cleared above, so this tool gets an empty label.
    if (tool == kToolXReading)
        return;
    if (IsIntervalTool(tool)) {
        text = Text(cursor->intervalFixed ? IDS_PANEL_X_FIXED_INTERVAL : IDS_PANEL_X_INTERVAL);
        return;
    }
    CjeMonitor* monitor = Monitor();
    text = monitor && monitor->IsXTime()   ? Text(IDS_PANEL_X_TIME_AT_CURSOR)
           : monitor && monitor->IsXItem() ? Text(IDS_PANEL_X_ITEM_AT_CURSOR)
                                           : Text(IDS_PANEL_X_CURSOR);
}

void CjePanel::GetXReadingTip(CxxTString& text) {
    text.clear();
    CjeCursor* cursor = Cursor();
    if (!cursor || !cursor->IsAnalysisTool())
        return;
    // The flag tested here is the one ToggleCursorFlag flips, so the tip changes with each toggle.
    text = Text(cursor->intervalFixed ? IDS_PANEL_TIP_ADJUST_INTERVAL : IDS_PANEL_TIP_FIX_INTERVAL);
}

// --- clicks --------------------------------------------------------------------------------

void CjePanel::OnSlotCommand(int slot) {
    if (!m_doc || slot < 0 || slot >= kSlots)
        return;
    const int entry = m_firstSlot + slot;
    // The monitor slot itself is toggled, so this works for a slot with no channel too. The entry
    // is checked because the monitor may hold fewer slots than the bar.
    if (MonitorKind() != 0) {
        CjeMonitor* monitor = Monitor();
        if (monitor && entry < static_cast<int>(monitor->GetSlots().size()))
            monitor->ToggleSlotShown(monitor->GetSlots()[static_cast<std::size_t>(entry)]);
        return;
    }
    // In this display a channel comes back only when the document has its CjeSys, so the call
    // below needs no test of its own.
    if (CjeChannel* channel = SlotChannel(slot))
        m_doc->GetSys()->ToggleShown(channel);
}

bool CjePanel::CtrlKeyDown() const {
    return m_doc && m_doc->Services().IsCtrlKeyDown();
}

void CjePanel::OnSlotButton(int slot) {
    // Without Ctrl every slot button does the same thing, showing or hiding the digits bar. With
    // Ctrl the button steps its own channel's decimals up, and OnSlotMenu steps them down.
    if (!CtrlKeyDown()) {
        CjeFrameBars& frame = CjeFrameBarsOf(m_doc);
        frame.ShowBar(CjeFrameBars::kDigitsBar, !frame.IsBarVisible(CjeFrameBars::kDigitsBar));
        return;
    }
    if (MonitorKind() == 1)
        return;
    if (CjeChannel* channel = SlotChannel(slot))
        channel->StepDecimals(true);
}

void CjePanel::OnSlotMenu(CaaPopupMenu* menu, int slot) {
    CjeChannel* channel = SlotChannel(slot);
    if (!channel)
        return;
    // In this kind the menu click opens the value setter, starting from the channel's current
    // reading, and Ctrl makes no difference. Decimals are not stepped in this kind from any of the
    // click handlers.
    if (MonitorKind() == 1) {
        if (auto* dialog = dynamic_cast<CjeDialog*>(&m_doc->GetDialog()))
            dialog->OpenValueSetter(channel, channel->GetMonitorSlot().reading.value, nullptr, 0);
        return;
    }
    if (!CtrlKeyDown())
        m_doc->ShowObjectMenu(menu, channel);
    else
        channel->StepDecimals(false);
}

void CjePanel::StepReadingDecimals(bool xReading, bool up) {
    CjeMonitor* monitor = Monitor();
    if (!monitor || MonitorKind() == 1)
        return;
    CjeMonitorSlot* slot = xReading ? monitor->xSlot : monitor->ySlot;
    if (CjeChannel* channel = slot ? slot->GetChannel() : nullptr)
        channel->StepDecimals(up);
}

void CjePanel::OnReadingClick(bool xReading, bool up) {
    // The four reading handlers below come here. The up flag counts only with Ctrl; a plain click
    // does the same for the button and its menu variant.
    if (CtrlKeyDown()) {
        StepReadingDecimals(xReading, up);
        return;
    }
    if (xReading) {
        CjeMonitor* monitor = Monitor();
        if (!monitor)
            return;
        // The flag lives in the monitor, so the views are told of the change through the hint.
        monitor->xTailShown = !monitor->xTailShown;
        m_doc->UpdateAllViews(this, CjeHint::PanelChanged, nullptr);
        return;
    }
    if (CjeCursor* cursor = Cursor())
        cursor->SelectChannel(false, nullptr);
}

void CjePanel::OnMonitorButton() {
    OnReadingClick(true, true);
}

void CjePanel::OnMonitorButtonMenu() {
    OnReadingClick(true, false);
}

void CjePanel::OnYReadingButton() {
    OnReadingClick(false, true);
}

void CjePanel::OnYReadingButtonMenu() {
    OnReadingClick(false, false);
}

void CjePanel::ClearCursor() {
    if (CjeCursor* cursor = Cursor())
        cursor->Clear();
}

void CjePanel::SelectReadings() {
    if (CjeCursor* cursor = Cursor())
        cursor->SetReadingsMode(-1);
}

void CjePanel::ShowCursorReadings() {
    if (CjeCursor* cursor = Cursor())
        cursor->NextTool();
}

void CjePanel::ToggleCursorFlag() {
    if (CjeCursor* cursor = Cursor())
        cursor->SetIntervalFixed(!cursor->intervalFixed);
}

void CjePanel::CursorReadingIndices() {
    if (CjeCursor* cursor = Cursor())
        cursor->SelectChannel(false, nullptr);
}

void CjePanel::OnTimingChoice(int choice) {
    CjeTimer* timer = CjeGetTimer(m_doc);
    if (!timer)
        return;
    // A choice is taken only while no logger is active or the active one is idle, so the timing
    // cannot change in the middle of a run.
    CjeLoggerPart* active = m_doc->GetActiveLogger();
    if (!active || active->GetState() == CjeLoggerState::Idle)
        timer->ChangeSetting(choice);
    // The control shows the setting that holds, whether it changed or not.
    CbarCtrlTimer& group = Bar(m_doc).GetTimer();
    group.SetSettings(timer->m_setup.m_quantity, timer->m_setup.m_type);
    group.FlushUpdates();
}

void CjePanel::OnTimingChoice2(int choice) {
    CjeTimer* timer = CjeGetTimer(m_doc);
    if (!timer)
        return;
    CjeLoggerPart* active = m_doc->GetActiveLogger();
    if (!active || active->GetState() == CjeLoggerState::Idle)
        timer->SetSetupType(choice);
    // A refused change, like one while a run goes, puts the control back.
    CbarCtrlTimer& group = Bar(m_doc).GetTimer();
    group.SetSettings(timer->m_setup.m_quantity, timer->m_setup.m_type);
    group.FlushUpdates();
}

// --- hints ---------------------------------------------------------------------------------

void CjePanel::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    // Read once on entry, so the cases below act on the monitor kind as it stood when the hint
    // arrived.
    const bool analysing = MonitorKind() != 0;
    auto start = [this] {
        // Sets up the pacing of RefreshValues afresh, then fills the whole bar, since colours,
        // labels and slot count may all differ from the last display.
        m_update.Init(100, 4, m_doc && m_doc->GetMonitor().GetDisplayFlag());
        FillFromMonitor();
        Bar(m_doc).RefreshLayout();
    };
    switch (hint) {
    // These hints can change what a slot shows besides its value, so the monitor display is filled
    // in full rather than only having its readings renewed.
    case CjeHint::ObjectHidden:
    case CjeHint::ObjectShown:
    case CjeHint::CursorReset:
    case CjeHint::CursorAnchorMoved:
    case CjeHint::CursorIntervalFixed:
        if (analysing)
            start();
        else
            RefreshAll();
        return;
    // Starts the monitor display without asking the kind; FillFromMonitor does nothing when there
    // is no monitor.
    case CjeHint::LoggerStarted:
    case CjeHint::CursorMonitorSet:
        start();
        return;
    case CjeHint::IdleTick:
        RefreshStatusLamp();
        return;
    // These come often, so the monitor display takes the paced pass.
    case CjeHint::RunningTick:
    case CjeHint::CursorRecalculated:
    case CjeHint::CursorMoved:
        if (analysing)
            RefreshValues();
        else
            FillFromChannels();
        return;
    // The bar goes back to the channels whatever the kind says, and the pacing is made inactive
    // first.
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::CursorEmptied:
        m_update.ClearActive();
        FillFromChannels();
        Bar(m_doc).RefreshLayout();
        return;
    default:
        break;
    }
    // Hints handled above have already returned, even where they fall inside one of these ranges.
    // The ranges rest on the order of the CjeHint values, so where a new hint is placed in the
    // enum decides whether it refreshes the bar. A hint matched by none of them is ignored.
    const bool refreshes = hint == CjeHint::NewDocument || hint == CjeHint::PathChanged ||
                           IsHintBetween(hint, CjeHint::ClearedForInterface, CjeHint::ObjectRemoved) ||
                           IsHintBetween(hint, CjeHint::ModeChanged, CjeHint::RowsDeleted) ||
                           hint == CjeHint::CursorShown ||
                           IsHintBetween(hint, CjeHint::CursorCleared, CjeHint::CursorDragEnded) ||
                           IsHintBetween(hint, CjeHint::ZoneSet, CjeHint::Reserved80) ||
                           IsHintBetween(hint, CjeHint::ModellerChanged, CjeHint::RowAdded) ||
                           hint == CjeHint::DeleteSelectionEnd || hint == CjeHint::ZoomView ||
                           hint == CjeHint::ValueEdited || hint == CjeHint::TextChannelChanged ||
                           IsHintBetween(hint, CjeHint::SimpleJoins, CjeHint::AnalysisSettingsRates) ||
                           hint == CjeHint::OptionsChanged ||
                           IsHintBetween(hint, CjeHint::CaptionEdited, CjeHint::CursorTracking) ||
                           IsHintBetween(hint, CjeHint::ZoomReset, CjeHint::VariableAdjusted) ||
                           hint == CjeHint::AxisChannelsSet;
    if (refreshes)
        RefreshAll();
}
