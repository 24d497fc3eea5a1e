/*
 * Holds what the main window's bars show and works out what has to be redrawn. Each setter
 * compares the incoming value with the stored one and raises a mark on a difference. In the
 * control bar a flush then turns the marks into one call of a virtual hook, so setters can run in
 * any number before a flush. Control slots keep separate marks for layout and repaint; digits and
 * bars records have a single mark. CjeFrameBarsOf is the entry point and falls back to a shared
 * frame whose hooks do nothing.
 */
#include "engine/acquisition/CjeFrameBars.h"

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeMDigits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Writes only on a difference and answers whether it wrote, so the answer can be ORed into a mark.
// It relies on the type's own ==, under which a NaN differs from itself.
template <class T>
bool Store(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

namespace cjebars {

// --- control bar slot ---------------------------------------------------------------------

void CbarCtrlSlot::SetHeading(int decimals, const CxxTString& first, const CxxTString& second) {
    bool differs = Store(m_decimals, static_cast<std::int32_t>(decimals));
    // Joined with |= rather than ||, which would skip the remaining stores once one difference was
    // found.
    differs |= Store(m_heading1, first);
    differs |= Store(m_heading2, second);
    m_redraw |= differs;
}

void CbarCtrlSlot::SetSymbol(const CxxTString& text) {
    m_changed |= Store(m_symbol, text);
}

void CbarCtrlSlot::SetValue(const CxxTString& text) {
    m_redraw |= Store(m_value, text);
}

void CbarCtrlSlot::SetShown(bool shown) {
    if (Store(m_shown, shown))
        m_changed = m_redraw = true;
}

// Only the shown flag and the colour raise both marks here. A new enabled flag raises the repaint
// mark alone, and a new symbol the layout mark alone.
void CbarCtrlSlot::SetAppearance(bool shown, bool enabled, std::int32_t colour, const CxxTString& symbol,
                                 const CxxTString& value) {
    bool layout = Store(m_shown, shown);
    layout |= Store(m_colour, colour);
    if (layout)
        m_changed = m_redraw = true;
    m_redraw |= Store(m_enabled, enabled);
    SetSymbol(symbol);
    SetValue(value);
}

void CbarCtrlSlot::FlushUpdates() {
    if (!m_changed && !m_redraw)
        return;
    // The marks are copied and cleared before the hook runs, so a change made to the slot from
    // inside the hook marks it again and waits for the next flush instead of being wiped.
    const bool layout = m_changed;
    const bool repaint = m_redraw;
    m_changed = m_redraw = false;
    OnFlush(layout, repaint);
}

// --- timer group --------------------------------------------------------------------------

void CbarCtrlTimer::SetDisplayFlags(bool first, bool second) {
    m_changed |= Store(m_flag1, first);
    m_changed |= Store(m_flag2, second);
}

void CbarCtrlTimer::SetSettings(std::int32_t first, std::int32_t second) {
    m_changed |= Store(m_setting1, first);
    m_changed |= Store(m_setting2, second);
}

void CbarCtrlTimer::FlushUpdates() {
    if (!m_changed)
        return;
    m_changed = false;
    OnFlush();
}

// --- control bar ---------------------------------------------------------------------------

bool CbarCtrl::SetItemText(int item, const CxxTString& text) {
    // An item other than the two known ones yields a null field, so nothing is stored and the hook
    // is not called.
    CxxTString* field = item == kSetupItem ? &m_setupText : item == kStateItem ? &m_stateText : nullptr;
    if (!field || !Store(*field, text))
        return false;
    OnItemText(item);
    return true;
}

const CxxTString& CbarCtrl::GetItemText(int item) const {
    // Static because the method returns a reference, which must stay valid after the call for
    // unknown items too.
    static const CxxTString kNone;
    return item == kSetupItem ? m_setupText : item == kStateItem ? m_stateText : kNone;
}

bool CbarCtrl::SetLampState(int lamp, int request) {
    // The mask folds the index into the two-entry array: lamp 2 addresses lamp 0, lamp 3 lamp 1.
    bool& state = m_lamps[static_cast<std::size_t>(lamp & 1)];
    bool next = state;
    switch (request) {
    case 0:
        next = false;
        break;
    case 1:
        next = true;
        break;
    case 2:
        next = !state;
        break;
    default:
        break;
    }
    if (next != state) {
        // Stored before the hook, so a hook that asks GetLampState gets the new state. With the
        // lamp on, request 2 gives next = false, one OnLamp call with false, and the answer false.
        state = next;
        OnLamp(lamp & 1, next);
    }
    return state;
}

void CbarCtrl::SwapMainFrameBars(bool flag) {
    SetLampPair(flag, !flag);
}

void CbarCtrl::SetLampPair(bool first, bool second) {
    SetLampState(kSetupLamp, first ? 1 : 0);
    SetLampState(kStateLamp, second ? 1 : 0);
}

void CbarCtrl::SetMainFrameDisplayFlags(bool first, bool second) {
    CbarCtrlTimer& timer = GetTimer();
    timer.SetDisplayFlags(first, second);
    // Flushed at once, which also delivers settings that SetSettings had marked but nobody had
    // flushed yet.
    timer.FlushUpdates();
}

// --- Digits bar ----------------------------------------------------------------------------

void CbarDigitsSlot::SetTexts(std::int32_t colour, const Texts& texts) {
    m_changed |= Store(m_colour, colour);
    Texts& t = m_texts;
    m_changed |= Store(t.name, texts.name);
    m_changed |= Store(t.analysis, texts.analysis);
    m_changed |= Store(t.units, texts.units);
    m_changed |= Store(t.label, texts.label);
    m_changed |= Store(t.unitText, texts.unitText);
    m_changed |= Store(t.lowText, texts.lowText);
    m_changed |= Store(t.highText, texts.highText);
    m_changed |= Store(t.value, texts.value);
}

void CbarDigitsSlot::SetValue(const CxxTString& text) {
    m_changed |= Store(m_texts.value, text);
}

void CbarDigitsSlot::SetSymbol(const CxxTString& text) {
    m_changed |= Store(m_symbol, text);
}

void CbarDigitsSlot::SetMonitorLabel(const CxxTString& text) {
    m_changed |= Store(m_monitorLabel, text);
}

void CbarDigitsSlot::SetScaleText(const CxxTString& text) {
    m_changed |= Store(m_scaleText, text);
}

void CbarDigitsSlot::SetChannel(CaaMedia* media) {
    // The default is the whole readout, used for no media and for media that is not a digits skin.
    float area[4] = {0, 0, 1, 1};
    if (auto* digits = dynamic_cast<CjeMDigits*>(media)) {
        const CjrDigits& skin = digits->GetSkin();
        area[0] = skin.m_left;
        area[1] = skin.m_top;
        area[2] = skin.m_right;
        area[3] = skin.m_bottom;
    }
    // The pointer is only borrowed. HasChannel and ApplyToSlots dereference it, so a media object
    // has to be dropped through ApplyToSlots before it is destroyed.
    m_changed |= Store(m_media, media);
    // Compared apart from the pointer, because the same skin object may come back with an edited
    // area.
    if (!std::equal(std::begin(area), std::end(area), std::begin(m_area))) {
        std::copy(std::begin(area), std::end(area), std::begin(m_area));
        m_changed = true;
    }
}

void CbarDigits::SetSlots(int count, bool nameFlag, bool unitFlag, bool labelFlag) {
    // Clearing first makes every readout start from defaults; resize alone would keep old texts,
    // marks and skins. References obtained from GetSlot are invalid afterwards.
    m_slots.clear();
    m_slots.resize(static_cast<std::size_t>(std::max(count, 0)));
    m_nameFlag = nameFlag;
    m_unitFlag = unitFlag;
    m_labelFlag = labelFlag;
}

bool CbarDigits::HasChannel(const CaaMedia* object) const {
    return object && std::any_of(m_slots.begin(), m_slots.end(), [object](const CbarDigitsSlot& slot) {
               // Indirect use counts too, so a readout is found even when the object is only
               // something its skin draws on.
               return slot.m_media && (slot.m_media == object || slot.m_media->UsesMedia(object));
           });
}

void CbarDigits::ApplyToSlots(const CaaMedia* object) {
    if (!object)
        return;
    for (CbarDigitsSlot& slot : m_slots)
        if (slot.m_media && (slot.m_media == object || slot.m_media->UsesMedia(object)))
            slot.SetChannel(nullptr);
}

// --- Bars bar ------------------------------------------------------------------------------

void CbarBarsSlot::Set(std::int32_t colour, int flag, double minimum, double maximum, double value) {
    // Compared bit for bit, so that a NaN that stays a NaN is no change here.
    auto storeDouble = [this](double& field, double v) {
        // Bitwise comparison also treats 0.0 and -0.0 as different, unlike SetValue below.
        if (std::memcmp(&field, &v, sizeof v) == 0)
            return;
        field = v;
        m_changed = true;
    };
    m_changed |= Store(m_colour, colour);
    m_changed |= Store(m_flag, flag);
    storeDouble(m_minimum, minimum);
    storeDouble(m_maximum, maximum);
    storeDouble(m_value, value);
}

void CbarBarsSlot::SetValue(double value) {
    if (value == m_value)
        return;
    m_value = value;
    m_changed = true;
}

void CbarBarsSlot::SetText(int index, const CxxTString& text) {
    // Valid indexes are 0 to 3; others are ignored. The mark stays as it was, so a new text alone
    // does not announce itself.
    if (index >= 0 && index < static_cast<int>(m_texts.size()))
        m_texts[static_cast<std::size_t>(index)] = text;
}

void CbarBars::SetSlotCount(int count) {
    // Unlike SetSlots, this keeps the bars that remain: going from 3 to 5 leaves the first three
    // as they were and adds two default ones.
    m_slots.resize(static_cast<std::size_t>(std::max(count, 0)));
}

// --- frame ---------------------------------------------------------------------------------

} // namespace cjebars

bool CjeFrameBars::IsBarVisible(int id) {
    return std::find(m_visible.begin(), m_visible.end(), id) != m_visible.end();
}

void CjeFrameBars::ShowBar(int id, bool show) {
    // Removing the id first keeps it in the list at most once, so one hide is enough after
    // repeated shows.
    m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), id), m_visible.end());
    if (show)
        m_visible.push_back(id);
}

CjeFrameBars& CjeFrameBarsOf(CjeDoc* doc) {
    // One instance serves every caller without a frame, so what one document's parts store there
    // is seen by the others.
    static CjeFrameBars quiet;
    CjeFrameBars* frame = doc ? doc->Services().FrameBars() : nullptr;
    return frame ? *frame : quiet;
}
