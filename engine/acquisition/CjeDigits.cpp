/*
 * Shows the analysis monitor's readings as text in the frame's Digits bar. With a channel chosen
 * in m_channel the bar has a single readout; without one it shows the x reading, if the monitor
 * does, and then the displayed slots. Rebuild sets up the readouts with their labels, units and
 * limits, while Refresh replaces only the values, and only when m_update says a refresh is due.
 * The chosen channel and the three show flags are filed with the document and outlast Stop, which
 * just empties the bar. OnUpdate drives the refreshes and drops a chosen channel that has gone.
 */
#include "engine/acquisition/CjeDigits.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfile.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "resources/resource.h"

using namespace cjebars;

namespace {

CbarDigits& DigitsBar(CjeDoc* doc) {
    return CjeFrameBarsOf(doc).GetDigitsBar();
}

// Without engine globals there is no profile to ask, so a default font specification is returned.
CxxFontSpec DigitsFont() {
    CjeGlobal* global = CjeGlobal::Get();
    if (!global)
        return CxxFontSpec();
    return global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kDigits);
}

// The value a readout shows: the live text only while it holds a number.
const CxxTString& LiveText(const CjeMonitorSlot& slot) {
    // Static because the function returns a reference; a local empty text would be gone before the
    // caller read it.
    static const CxxTString kNone;
    return slot.reading.textValid ? slot.reading.Text() : kNone;
}

} // namespace

// Passes the symbol and a name part to ComposeLabel. A channel named "Speed" with the analysis
// "mean" gives the name part "Speed mean". With nameShownApart the name part stays empty, which
// leaves out the analysis too. Without a channel the label is empty.
CxxTString CjeReadingLabel(CjeChannel* channel, const CxxTString& analysis, bool nameShownApart) {
    CxxTString label;
    if (!channel)
        return label;
    CxxTString namePart;
    if (!nameShownApart) {
        namePart = channel->GetName();
        if (!analysis.empty())
            namePart = CxxTString(namePart + u" " + analysis);
    }
    CjeSOB::ComposeLabel(label, channel->GetSymbol(), namePart, CxxTString(), 1);
    return label;
}

CxxDynamic& CjeDigits::Creator() {
    return CxxDynamicCreator<CjeDigits>::Instance("CjeDigits");
}

void CjeDigits::SetDoc(CjeDoc* doc) {
    CjeReadoutRoot::SetDoc(doc);
    m_update.SetDoc(doc);
}

// --- filing --------------------------------------------------------------------------------

void CjeDigits::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        CjeDocRoot::Serialize(ar);
        // The order of storing is the order in which version 3 is loaded below: base part,
        // channel, then the flags for name, unit and label. A change on one side needs the same
        // change on the other, and a new version.
        ArchiveWriteObjectPtr(ar, m_channel);
        ar.Exchange(m_showName, m_showUnit, m_showLabel);
        return;
    }
    // Loading starts from no channel and all flags off, so a version below 2, for which nothing
    // more is read here, leaves the part in that state.
    m_channel = nullptr;
    m_showName = m_showUnit = m_showLabel = false;
    if (version < 2)
        return;
    // Version 2 comes in two layouts: in a document of the older version class no base part
    // precedes the channel. Reading one there would consume the bytes of the channel reference.
    if (version >= 3 || GetVersionClass() != kOlderVersionClass)
        CjeDocRoot::Serialize(ar);
    m_channel = CjeReadChannelReference(ar);
    if (version >= 3) {
        ar.Exchange(m_showName, m_showUnit, m_showLabel);
        return;
    }
    // The older layout showed a chosen channel with its name and unit apart, never a label.
    m_showName = m_showUnit = m_channel != nullptr;
}

// Reads a class version of its own, and goes on to the base part and the channel only when that is
// 1 or less. The flags then follow from the channel as for version 2 in Serialize.
void CjeDigits::LoadTrailer(CxxArchive& ar, int) {
    if (ar.SerializeClass(Creator()) > 1)
        return;
    CjeDocRoot::Serialize(ar);
    m_channel = CjeReadChannelReference(ar);
    m_showName = m_showUnit = m_channel != nullptr;
    m_showLabel = false;
}

// --- choices -------------------------------------------------------------------------------

void CjeDigits::SetChannel(CjeChannel* channel) {
    // A null channel is a valid choice: Rebuild then shows all displayed readings. While the
    // monitor's kind is 0 only the choice is kept, and the next Start builds from it.
    m_channel = channel;
    if (MonitorKind() != 0)
        Rebuild();
}

void CjeDigits::ToggleName() {
    m_showName = !m_showName;
    if (MonitorKind() != 0)
        Rebuild();
}

void CjeDigits::ToggleUnit() {
    m_showUnit = !m_showUnit;
    if (MonitorKind() != 0)
        Rebuild();
}

void CjeDigits::ToggleLabel() {
    m_showLabel = !m_showLabel;
    if (MonitorKind() != 0)
        Rebuild();
}

// Compares addresses as CjeSOB pointers, the type in which the hint delivers the object. An object
// other than the chosen channel changes nothing.
void CjeDigits::ForgetChannel(CjeSOB* object) {
    if (!object || object != static_cast<CjeSOB*>(m_channel))
        return;
    // Cleared before the rebuild, so that Rebuild takes the path for all readings and does not
    // look for the channel that has gone.
    m_channel = nullptr;
    if (MonitorKind() != 0)
        Rebuild();
}

// --- building ------------------------------------------------------------------------------

void CjeDigits::Rebuild() {
    if (m_channel)
        BuildForChannel();
    else
        BuildForAll();
}

void CjeDigits::Refresh() {
    if (m_channel)
        RefreshChannel();
    else
        RefreshAll();
}

void CjeDigits::Start() {
    m_update.Init(100, 4, m_doc && m_doc->GetMonitor().GetDisplayFlag());
    Rebuild();
}

// Leaves m_channel and the show flags alone, so the next Start brings back the same choice.
void CjeDigits::Stop() {
    m_update.ClearActive();
    CbarDigits& bar = DigitsBar(m_doc);
    bar.SetFontSpec(DigitsFont());
    bar.SetSlots(0, m_showName, m_showUnit, m_showLabel);
    bar.m_title = CxxMessages().GetText(IDS_DIGITS_TITLE);
    // The window shows what its records hold only when asked; an emptied bar must not go on
    // showing the readings of a run or a document that has gone.
    bar.Refresh();
}

// Does what both builds share, and gives back the analysis texts: first for the x reading, second
// for the other slots. False without a monitor, with the bar left as it was; the callers rely on
// this check and use the monitor unchecked afterwards.
bool CjeDigits::PrepareBar(CxxTString& first, CxxTString& second) {
    CjeMonitor* monitor = Monitor();
    if (!monitor)
        return false;
    monitor->FormatSlotTexts(first, second);
    CbarDigits& bar = DigitsBar(m_doc);
    // A third of the monitor's period, with the fraction dropped: a period of 100 gives 33.
    bar.m_rate = static_cast<std::uint32_t>(monitor->period) / 3;
    bar.m_title = monitor->title;
    bar.SetFontSpec(DigitsFont());
    return true;
}

// Needs a monitor, which PrepareBar has checked. A slot without a channel still yields a readout
// with its analysis, limits and value, but with no colour, name, symbol or media object.
void CjeDigits::FillReadout(CbarDigitsSlot& readout, CjeMonitorSlot& slot, const CxxTString& analysis,
                            bool xReading) {
    CjeMonitor* monitor = Monitor();
    CjeChannel* channel = slot.GetChannel();
    CbarDigitsSlot::Texts texts;
    if (channel)
        texts.name = channel->GetName();
    texts.analysis = analysis;
    if (xReading) {
        if (channel)
            texts.units = channel->GetUnits();
    } else {
        monitor->GetSlotText(texts.units, &slot);
    }
    // When the name has its own place in the readout, the label leaves it out so that it does not
    // appear twice.
    texts.label = CjeReadingLabel(channel, analysis, m_showName);
    // units is filled either way; unitText repeats it only while the unit is not shown apart.
    if (!m_showUnit)
        texts.unitText = texts.units;
    texts.lowText = slot.lowText;
    texts.highText = slot.highText;
    texts.value = LiveText(slot);
    readout.SetTexts(channel ? channel->m_colour : CbarCtrlSlot::kNoColour, texts);
    readout.SetChannel(channel ? channel->m_media : nullptr);

    CxxTString text;
    if (channel)
        text = channel->GetSymbol();
    readout.SetSymbol(text);
    text.clear();
    if (channel) {
        if (xReading)
            channel->GetMonitorLabel(text);
        else
            channel->GetMonitorLabel2(text);
    }
    readout.SetMonitorLabel(text);
    text.clear();
    // A ratio has no display factor.
    if (channel && (xReading || monitor->IsScaledReading()))
        channel->GetFactorText(text);
    readout.SetScaleText(text);
}

void CjeDigits::BuildForAll() {
    CxxTString first;
    CxxTString second;
    if (!PrepareBar(first, second))
        return;
    CjeMonitor* monitor = Monitor();
    CbarDigits& bar = DigitsBar(m_doc);
    const bool xReading = monitor->xTailShown;
    // One slot more when x is shown: two displayed slots and x make three, with x in slot 0.
    bar.SetSlots(monitor->CountDisplayedSlots() + (xReading ? 1 : 0), m_showName, m_showUnit, m_showLabel);
    int next = 0;
    if (xReading)
        FillReadout(bar.GetSlot(next++), *monitor->xSlot, first, true);
    for (CjeMonitorSlot* slot : monitor->GetSlots())
        if (monitor->ShowsInDisplays(*slot) && next < bar.GetSlotCount())
            FillReadout(bar.GetSlot(next++), *slot, second, false);
    bar.Refresh();
}

void CjeDigits::BuildForChannel() {
    CxxTString first;
    CxxTString second;
    if (!PrepareBar(first, second))
        return;
    CjeMonitor* monitor = Monitor();
    CbarDigits& bar = DigitsBar(m_doc);
    // The bar gets its one slot even when no monitor slot has the chosen channel; the readout is
    // then not filled.
    bar.SetSlots(1, m_showName, m_showUnit, m_showLabel);
    // Does not ask ShowsInDisplays, so a chosen channel appears even if the monitor leaves its
    // slot out of the displays. The first slot with that channel supplies the readout.
    for (CjeMonitorSlot* slot : monitor->GetSlots()) {
        if (slot->GetChannel() == m_channel) {
            FillReadout(bar.GetSlot(0), *slot, second, false);
            break;
        }
    }
    bar.Refresh();
}

void CjeDigits::RefreshAll() {
    CjeMonitor* monitor = Monitor();
    if (!monitor || !m_update.IsDue())
        return;
    CbarDigits& bar = DigitsBar(m_doc);
    // Must count as BuildForAll does, or values would land in the wrong readouts. The checks
    // against the slot count cover a monitor that has come to show more slots since the bar was
    // built.
    int next = 0;
    if (monitor->xTailShown && next < bar.GetSlotCount())
        bar.GetSlot(next++).SetValue(LiveText(*monitor->xSlot));
    for (CjeMonitorSlot* slot : monitor->GetSlots())
        if (monitor->ShowsInDisplays(*slot) && next < bar.GetSlotCount())
            bar.GetSlot(next++).SetValue(LiveText(*slot));
    bar.Refresh();
    m_update.Elapsed();
}

void CjeDigits::RefreshChannel() {
    CjeMonitor* monitor = Monitor();
    if (!monitor || !m_update.IsDue())
        return;
    CbarDigits& bar = DigitsBar(m_doc);
    // The bar has no slots after Stop, and slot 0 may then not be touched.
    if (bar.GetSlotCount() > 0)
        for (CjeMonitorSlot* slot : monitor->GetSlots())
            if (slot->GetChannel() == m_channel)
                bar.GetSlot(0).SetValue(LiveText(*slot));
    bar.Refresh();
    m_update.Elapsed();
}

// --- readouts ------------------------------------------------------------------------------

CjeChannel* CjeDigits::ReadoutChannel(int index) const {
    // Turns a readout's position into its channel by the order BuildForAll uses. Null for a
    // negative index, one past the last readout, or a slot without a channel.
    CjeMonitor* monitor = Monitor();
    if (!monitor || index < 0)
        return nullptr;
    if (monitor->xTailShown) {
        if (index == 0)
            return monitor->xSlot->GetChannel();
        --index;
    }
    // Slots that are not displayed do not use up the index. With x shown, index 2 is first lowered
    // to 1; the first displayed slot lowers it to 0 and the second one matches.
    for (CjeMonitorSlot* slot : monitor->GetSlots())
        if (monitor->ShowsInDisplays(*slot) && index-- == 0)
            return slot->GetChannel();
    return nullptr;
}

void CjeDigits::OnCtrlClick(int readout, bool up) {
    // Needs the Ctrl key held and a monitor kind other than 1; otherwise the click changes
    // nothing.
    if (!m_doc || !m_doc->Services().IsCtrlKeyDown() || MonitorKind() == 1)
        return;
    if (CjeChannel* channel = ReadoutChannel(readout))
        channel->StepDecimals(up);
}

// The bar is asked, not m_channel, because its readouts hold the media objects that FillReadout
// gave them, for any number of channels.
bool CjeDigits::UsesMedia(const CaaMedia* object) const {
    return DigitsBar(m_doc).HasChannel(object);
}

void CjeDigits::DropMedia(const CaaMedia* object) {
    DigitsBar(m_doc).ApplyToSlots(object);
}

// --- hints ---------------------------------------------------------------------------------

void CjeDigits::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    // Comes first: a hint for which this returns true gets no further handling here, not even the
    // font change or the refresh.
    if (FollowReadoutHint(hint))
        return;
    const bool analysing = MonitorKind() != 0;
    // Handled whether or not the monitor analyses, since m_channel must not go on pointing to an
    // object that has gone. ForgetChannel itself limits the rebuild to a monitor that analyses.
    if (IsObjectGoneHint(hint)) {
        ForgetChannel(note.Object());
        return;
    }
    switch (hint) {
    // The font may have changed with the options; it is set even while nothing is analysed, and
    // the values are left as they are.
    case CjeHint::OptionsChanged:
        DigitsBar(m_doc).SetFontSpec(DigitsFont());
        return;
    default:
        break;
    }
    // The hints after which the shown values may be out of date. A hint missing from this list
    // leaves the readouts unchanged until a later one refreshes them.
    const bool refreshes = hint == CjeHint::NewDocument || hint == CjeHint::PathChanged ||
                           IsHintBetween(hint, CjeHint::ClearedForInterface, CjeHint::TimingSetupType) ||
                           hint == CjeHint::Reserved20 ||
                           IsHintBetween(hint, CjeHint::ModeChanged, CjeHint::RowsDeleted) ||
                           hint == CjeHint::RunningTick ||
                           IsHintBetween(hint, CjeHint::CursorRecalculated, CjeHint::CursorShown) ||
                           IsHintBetween(hint, CjeHint::CursorCleared, CjeHint::CursorDragEnded) ||
                           IsHintBetween(hint, CjeHint::ZoneSet, CjeHint::Reserved80) ||
                           IsHintBetween(hint, CjeHint::ModellerChanged, CjeHint::RowAdded) ||
                           hint == CjeHint::DeleteSelectionEnd || hint == CjeHint::ZoomView ||
                           hint == CjeHint::ValueEdited || hint == CjeHint::TextChannelChanged ||
                           IsHintBetween(hint, CjeHint::SimpleJoins, CjeHint::AnalysisSettingsRates) ||
                           IsHintBetween(hint, CjeHint::CaptionEdited, CjeHint::CursorTracking) ||
                           IsHintBetween(hint, CjeHint::ZoomReset, CjeHint::VariableAdjusted) ||
                           hint == CjeHint::AxisChannelsSet;
    // Refresh is still subject to the throttle, so a hint that arrives before the next refresh is
    // due changes nothing.
    if (refreshes && analysing)
        Refresh();
}
