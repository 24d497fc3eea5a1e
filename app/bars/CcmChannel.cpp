/*
 * Fills the picker popup menus and turns a chosen position back into the thing it stands for. A
 * build creates the menu, appends the listed entries with ids counted up from kPickerFirstId, adds
 * the fixed commands, and fails when an append fails or the menu stays empty. The lookups walk the
 * same source again, so the list, the filters and the interface record must stay unchanged between
 * showing a menu and resolving the choice. Owner-drawn channel entries carry the object's pointer
 * as item data, which the measure and draw handlers cast back, so the objects must outlive the
 * open menu.
 */
#include "app/bars/CcmChannel.h"
#include "views/common/CccChannel.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeScopeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdSensor.h"
#include "engine/records/CjdTimespan.h"
#include "framework/CaaSharedFont.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/OwnerDraw.h"
#include "platform/windows/CWnd.h"
#include "resources/resource.h"
#include "views/common/CdwDC.h"

#include <algorithm>
#include <string>

namespace {

const CxxTString& Text(UINT id) {
    return CxxMessages().GetText(id);
}

// The six time units of the unit entries, with their commands.
struct TimeUnitEntry {
    // A negative unit is a fraction and a positive one a multiple: EntryText below counts 1000 of
    // unit -1000000 as one of unit -1000, and 1000000 of them as one of unit 1.
    std::int32_t unit;
    UINT command;
};
constexpr TimeUnitEntry kTimeUnits[] = {{-1000000, 33534}, {-1000, 33535}, {1, 33536},
                                        {60, 33537},       {3600, 33538},  {86400, 33539}};

bool AppendTimeUnits(CaaPopupMenu& menu) {
    for (const TimeUnitEntry& entry : kTimeUnits) {
        CxxTString name;
        CjdTimespan::DescribeTimeUnit(name, entry.unit, true, false);
        if (!menu.AppendItem(entry.command, name.c_str()))
            return false;
    }
    return true;
}

// A section after the listed entries: a separator first when the menu already has items.
bool BeginSection(CaaPopupMenu& menu) {
    // An empty menu counts as success without an append, so the first section gets no separator
    // above it.
    return menu.GetMenuItemCount() == 0 || menu.AppendSeparator();
}

// Position 0 gets id 57000 and position 499 gets 57499, the last one; subtracting kPickerFirstId
// from a command gives the position that the lookups take.
UINT ListedId(int position) {
    return kPickerFirstId + static_cast<UINT>(position);
}

} // namespace

// --- channels ------------------------------------------------------------------------------------

void CcmChannel::ResetFilters() {
    // Goes back to a plain list of owner-drawn entries with no extra sections. Items already in
    // the menu stay as they are until the next Build, and the objects pointed to are forgotten,
    // not deleted.
    m_editChannels = false;
    m_objects = nullptr;
    m_labels = nullptr;
    m_timeUnits = m_axis = m_digits = false;
    m_visibleOnly = m_itemOrTimeOnly = false;
    m_noFormulaVariables = m_noBoundVariables = m_noOptionVariables = false;
    m_excluded = nullptr;
    m_checked = nullptr;
    m_none = false;
    m_textEntries = false;
}

bool CcmChannel::Passes(CjeSOB* object) const {
    // The braces fill the filter record by position. Most of its members are flags, so two of them
    // in the wrong order would still compile and filter by the wrong rule.
    return ChannelPassesFilter(object, {m_excluded, m_visibleOnly, m_itemOrTimeOnly, m_noFormulaVariables,
                                        m_noBoundVariables, m_noOptionVariables});
}

void CcmChannel::Parts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) const {
    // A label source replaces all three parts together. Text entries, measuring and drawing all
    // fetch their parts here, so an entry is measured for the same label that it shows.
    if (m_labels) {
        m_labels->GetLabelParts(object, symbol, name, units);
        return;
    }
    symbol = object->GetSymbol();
    name = object->GetName();
    units = object->GetUnits();
}

bool CcmChannel::GetChannelAt(CjeSOB*& object, int position) const {
    if (!m_objects || position < 0 || position >= kPickerMaxEntries)
        return false;
    // Counts the objects that pass, not the list's indexes: with A, B and C in the list and B
    // filtered out, position 1 yields C. When nothing matches, the caller's object is left as it
    // was.
    int listed = 0;
    for (int i = 0; i < m_objects->Count(); ++i) {
        CjeSOB* candidate = m_objects->GetAt(i);
        if (!Passes(candidate))
            continue;
        if (listed == position) {
            object = candidate;
            return true;
        }
        if (++listed >= kPickerMaxEntries)
            break;
    }
    return false;
}

bool CcmChannel::Build() {
    if (!Create())
        return false;
    int listed = 0;
    // A null list is allowed and gives a menu of the fixed commands alone. The limit applies to
    // entries listed, not objects looked at, just as in GetChannelAt.
    for (int i = 0; m_objects && i < m_objects->Count() && listed < kPickerMaxEntries; ++i) {
        CjeSOB* object = m_objects->GetAt(i);
        if (!Passes(object))
            continue;
        // The number advances after the filter has passed the object, so the ids have no gaps and
        // match the count in GetChannelAt.
        const UINT id = ListedId(listed++);
        bool added = false;
        if (m_textEntries) {
            CxxTString symbol, name, units, label;
            Parts(object, symbol, name, units);
            CjeSOB::ComposeLabel(label, symbol, name, units, object->GetLabelStyle());
            added = AppendItem(id, label.c_str());
        } else {
            // The item data is the bare pointer; the menu does not own the object. The fixed
            // commands further down are plain text items that bring no object.
            added = AppendOwnerDrawItem(id, reinterpret_cast<DWORD_PTR>(object));
        }
        if (!added)
            return false;
        // Owner-drawn entries get the mark as well: the state reaches OnDrawItem as ODS_CHECKED,
        // and the mark is painted there.
        if (object == m_checked)
            CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
    }
    if (m_none && !(BeginSection(*this) && AppendItem(35257, Text(IDS_PICK_NONE).c_str())))
        return false;
    if (m_editChannels && !(BeginSection(*this) && AppendItem(32840, Text(IDS_PICK_EDIT_CHANNELS).c_str())))
        return false;
    if (m_timeUnits && !(BeginSection(*this) && AppendTimeUnits(*this)))
        return false;
    if (m_axis) {
        if (!(BeginSection(*this) && AppendItem(33603, Text(IDS_PICK_LABEL).c_str()) &&
              AppendItem(33604, Text(IDS_PICK_SCALE).c_str()) &&
              AppendItem(33602, Text(IDS_PICK_GRID).c_str()) && AppendSeparator() &&
              AppendItem(33630, Text(IDS_PICK_VERTICAL).c_str()) &&
              AppendItem(33629, Text(IDS_PICK_HORIZONTAL).c_str())))
            return false;
    }
    if (m_digits) {
        if (!(BeginSection(*this) && AppendItem(33628, Text(IDS_PICK_MULTIPLE).c_str())))
            return false;
        // With no checked object this command takes the mark in its place, so one of the two
        // choices is shown as current.
        if (!m_checked)
            CheckMenuItem(33628, MF_BYCOMMAND | MF_CHECKED);
        if (!(AppendSeparator() && AppendItem(33645, Text(IDS_PICK_DIGITS_NAME).c_str()) &&
              AppendItem(33646, Text(IDS_PICK_DIGITS_UNIT).c_str()) &&
              AppendItem(33647, Text(IDS_PICK_DIGITS_LABEL).c_str())))
            return false;
    }
    // A build without errors still returns false when no object passed and no section was switched
    // on, so the caller does not pop up an empty menu.
    return GetMenuItemCount() > 0;
}

namespace {

// The label of a channel entry: "symbol : name" (or the name alone) with its units.
void EntryLabel(const CxxTString& symbol, const CxxTString& name, CxxTString& label) {
    label = symbol.empty() ? name : CxxTString(symbol + u" : " + name);
}

CaaSharedFont& MenuFont() {
    // One font serves all channel menus and is made on first use. m_made guards the creation,
    // while the callers test m_valid before selecting it and otherwise keep the font of their
    // device context.
    static CaaSharedFont font;
    if (!font.m_made)
        font.CreateMenuFont();
    return font;
}

} // namespace

void CcmChannel::OnMeasureItem(MEASUREITEMSTRUCT* item) {
    auto* object = item ? reinterpret_cast<CjeSOB*>(item->itemData) : nullptr;
    if (!object)
        return;
    CxxTString symbol, name, units, label;
    Parts(object, symbol, name, units);
    EntryLabel(symbol, name, label);
    // A measure request brings no device context, so a memory one compatible with the screen
    // stands in. It must use the same font as OnDrawItem, or the label would not fit the space
    // reserved for it.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = MenuFont().m_valid ? dc.SelectObject(&MenuFont()) : nullptr;
    CdwDC text;
    text.Bind(&dc);
    CSize size = text.MeasureAxisLabel(label, units, object->GetLabelStyle());
    text.Bind(nullptr);
    // The old font goes back before dc is destroyed, because a font still selected into a context
    // cannot be deleted and this one is shared.
    if (old)
        dc.SelectObject(old);
    size.cx = std::max<LONG>(size.cx, GetSystemMetrics(SM_CXMENUCHECK));
    size.cy = std::max<LONG>(size.cy, GetSystemMetrics(SM_CYMENUCHECK));
    // A check mark and a border are reserved on both sides of the label. With a label 80 wide, a
    // check mark of 15 and a border of 1, the item is 80 + 2 * 16 = 112 wide.
    item->itemWidth =
        static_cast<UINT>(size.cx + 2 * (GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXBORDER)));
    item->itemHeight = static_cast<UINT>(size.cy + 2 * GetSystemMetrics(SM_CYBORDER));
}

void CcmChannel::OnDrawItem(DRAWITEMSTRUCT* item) {
    auto* object = item ? reinterpret_cast<CjeSOB*>(item->itemData) : nullptr;
    CDC* dc = object ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CxxTString symbol, name, units, label;
    Parts(object, symbol, name, units);
    EntryLabel(symbol, name, label);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const RECT& r = item->rcItem;
    // The whole rectangle is painted first because the text is drawn transparently; otherwise the
    // highlight would remain when the selection moves on.
    dc->FillSolidRect(&r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const COLORREF oldText = dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CFont* old = MenuFont().m_valid ? dc->SelectObject(&MenuFont()) : nullptr;
    CdwDC text;
    text.Bind(dc);
    const int style = object->GetLabelStyle();
    const CSize size = text.MeasureAxisLabel(label, units, style);
    const int height = r.bottom - r.top;
    // Centres the label, or starts it at the top when it is higher than the item, so that its
    // upper part stays visible. A label of 16 in an item of 18 starts 1 pixel down.
    const int y = size.cy > height ? r.top : r.top + (height - size.cy) / 2;
    // The left inset equals the margin reserved on that side in OnMeasureItem and leaves the
    // column where the check mark goes; change the two together.
    text.DrawAxisLabel(r.left + GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXBORDER), y, label,
                       units, style);
    text.Bind(nullptr);
    if (item->itemState & ODS_CHECKED)
        DrawMenuCheckMark(dc, r);
    if (old)
        dc->SelectObject(old);
    // The context belongs to the system, which expects it back with the colours, mode and font it
    // came with.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
}

// --- constants -----------------------------------------------------------------------------------

bool CcmConstant::GetConstantAt(CjeSOB*& object, int position) const {
    // Constants are not filtered, so the position is the list index itself, limited to the entries
    // that Build appends.
    if (!m_objects || position < 0 || position >= std::min(m_objects->Count(), kPickerMaxEntries))
        return false;
    object = m_objects->GetAt(position);
    return true;
}

bool CcmConstant::Build() {
    if (!Create())
        return false;
    const int count = m_objects ? std::min(m_objects->Count(), kPickerMaxEntries) : 0;
    for (int i = 0; i < count; ++i) {
        CjeSOB* object = m_objects->GetAt(i);
        CxxTString label;
        // The empty symbol leaves the label to be composed from the name and units.
        CjeSOB::ComposeLabel(label, CxxTString(), object->GetName(), object->GetUnits(),
                             object->GetLabelStyle());
        if (!AppendItem(ListedId(i), label.c_str()))
            return false;
    }
    if (m_editConstants && !(BeginSection(*this) && AppendItem(33542, Text(IDS_PICK_EDIT_CONSTANTS).c_str())))
        return false;
    return GetMenuItemCount() > 0;
}

// --- sensors -------------------------------------------------------------------------------------

bool CcmSensor::Listed(int index) const {
    const CjdSensor& sensor = (*m_sensors)[static_cast<std::size_t>(index)];
    // Each switch hides one kind of sensor when it is off. Build and GetSensorAt both ask here,
    // which keeps the positions of the two in step.
    if (!m_includeFirst && sensor.AlwaysFalse())
        return false;
    if (!m_includeSecond && sensor.AlwaysTrue())
        return false;
    return true;
}

bool CcmSensor::GetSensorAt(CjdSensor& sensor, int position) const {
    if (!m_sensors || position < 0 || position >= kPickerMaxEntries)
        return false;
    // Positions count listed sensors: if index 0 is hidden, position 0 copies the sensor at index
    // 1. The record is not written when the position is past the end.
    int listed = 0;
    for (int i = 0; i < static_cast<int>(m_sensors->size()); ++i) {
        if (!Listed(i))
            continue;
        if (listed == position)
            return m_sensors->ApplySensor(sensor, i) || true;
        if (++listed >= kPickerMaxEntries)
            break;
    }
    return false;
}

bool CcmSensor::Build() {
    if (!Create())
        return false;
    int listed = 0;
    for (int i = 0; m_sensors && i < static_cast<int>(m_sensors->size()) && listed < kPickerMaxEntries; ++i) {
        if (!Listed(i))
            continue;
        CxxTString name;
        m_sensors->GetDisplayName(i, name, false);
        if (!AppendItem(ListedId(listed++), name.c_str()))
            return false;
    }
    if (m_more && !(BeginSection(*this) && AppendItem(35001, Text(IDS_PICK_MORE).c_str())))
        return false;
    return GetMenuItemCount() > 0;
}

// --- units and pictures ---------------------------------------------------------------------------

bool CcmUnit::Build() {
    return Create() && AppendTimeUnits(*this) && GetMenuItemCount() > 0;
}

template <int N>
bool CcmPictureMenu<N>::Build() {
    if (!this->Create())
        return false;
    for (int i = 0; i < N; ++i) {
        CxxBitmap& bitmap = m_bitmaps[static_cast<std::size_t>(i)];
        // A picture that already has a handle is not loaded again, so the menu can be rebuilt at
        // little cost. The bitmaps are members because the items are made from their addresses and
        // need them while the menu is in use.
        if (!bitmap.GetSafeHandle() && !bitmap.LoadDibResource(m_ids[static_cast<std::size_t>(i)]))
            return false;
        if (!this->AppendBitmapItem(ListedId(i), &bitmap))
            return false;
    }
    return this->GetMenuItemCount() > 0;
}

// The template's Build is defined in this source file, so the sizes used elsewhere are
// instantiated here; without these lines other files could fail to link.
template class CcmPictureMenu<4>;
template class CcmPictureMenu<5>;

CcmFormat::CcmFormat()
    : CcmPictureMenu<5>({IDB_FORMAT_0, IDB_FORMAT_1, IDB_FORMAT_2, IDB_FORMAT_3, IDB_FORMAT_4}) {}

CcmJoinStyle::CcmJoinStyle() : CcmPictureMenu<4>({IDB_JOIN_0, IDB_JOIN_1, IDB_JOIN_2, IDB_JOIN_3}) {}

CcmPanes::CcmPanes() : CcmPictureMenu<4>({IDB_PANES_0, IDB_PANES_1, IDB_PANES_2, IDB_PANES_3}) {}

// --- scope durations ------------------------------------------------------------------------------

CxxTString CcmScopeDuration::EntryText(std::int32_t duration) {
    // Picks the largest unit that the duration reaches and refuses one that is not a whole number
    // of it. 2000 becomes 2 of unit -1000, 2500 gives an empty text, and 1000000 becomes 1 of unit
    // 1.
    std::int32_t number = duration;
    std::int32_t unit = -1000000;
    if (duration >= 1000000) {
        if (duration % 1000000)
            return {};
        number = duration / 1000000;
        unit = 1;
    } else if (duration >= 1000) {
        if (duration % 1000)
            return {};
        number = duration / 1000;
        unit = -1000;
    }
    static constexpr std::int32_t kRound[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    // Whole numbers off the round series are refused too, so 30 or 3000 is not listed. Zero and
    // negative durations also end here.
    if (std::find(std::begin(kRound), std::end(kRound), number) == std::end(kRound))
        return {};
    std::u16string digits;
    for (char c : std::to_string(number))
        digits += static_cast<char16_t>(c);
    // Pads to three places to line up the units: 5 gets two spaces in front and 50 one, while 1000
    // keeps its four digits.
    while (digits.size() < 3)
        digits.insert(digits.begin(), u' ');
    CxxTString name;
    CjdTimespan::DescribeTimeUnit(name, unit, number > 1, false);
    return CxxTString(digits) + u" " + name;
}

// Every candidate from the shortest sweep to the longest. A step that does not lengthen the
// sweep (a zero fixed step, a shortest sweep the steps cannot leave) ends the walk, and so
// does a walk of 500 candidates: the menu must not hang the program on odd limits.
template <class Fn>
void CcmScopeDuration::Walk(Fn fn) const {
    if (!m_face)
        return;
    std::int32_t d = m_face->scopeMinDuration;
    for (int candidates = 0; candidates < kPickerMaxEntries; ++candidates) {
        // The callback runs before the limit is tested, so the longest sweep itself is offered,
        // and the shortest is offered even when the limits coincide. A callback ends the walk by
        // returning false.
        if (!fn(d) || d >= m_face->scopeMaxDuration)
            return;
        const std::int32_t next = RoundTimespanStep(d, *m_face);
        if (next <= d)
            return;
        d = next;
    }
}

bool CcmScopeDuration::Build() {
    if (!Create())
        return false;
    int listed = 0;
    bool ok = true;
    Walk([&](std::int32_t d) {
        const CxxTString text = EntryText(d);
        // Returning true skips the candidate without using up an id. Without an interface the
        // callback never runs, and the empty menu makes the build fail.
        if (text.empty())
            return true;
        ok = AppendItem(ListedId(listed++), text.c_str());
        return ok && listed < kPickerMaxEntries;
    });
    return ok && GetMenuItemCount() > 0;
}

bool CcmScopeDuration::DurationAt(std::int32_t& duration, int position) const {
    int listed = 0;
    bool found = false;
    Walk([&](std::int32_t d) {
        if (EntryText(d).empty())
            return true;
        // Skips what Build skips, so the positions agree: for candidates 100, 200, 250 and 500,
        // the 250 is not listed and position 2 yields 500. The duration is written on a match
        // alone.
        if (listed++ == position) {
            duration = d;
            found = true;
            return false;
        }
        return listed < kPickerMaxEntries;
    });
    return found;
}
