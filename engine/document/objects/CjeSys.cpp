/*
 * Makes the document's model objects, files them by kind, takes them out again, duplicates them
 * and stores them. The master list m_all owns the objects and the other lists point at them, so a
 * new object runs through MakeSOB, AddSOB and FileByKind, while a departing one runs through
 * RemoveSOB, which hands its owner to the caller. With a document, a deletion travels as a hint
 * that OnUpdate answers, and the object waits in m_leaving until the broadcast is over. The
 * evaluation order is derived: RebuildEvalLists works it out from the numeric channels, rules and
 * actions, and has to run again when these or their references change.
 */
#include "engine/document/objects/CjeSys.h"

#include "core/CxxArchive.h"
#include "core/CxxDateText.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeUpdateHint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <new>
#include <vector>

namespace {

// Packs red into the lowest byte, green into the next and blue into the third, under a fixed top
// byte: (230, 50, 0) gives 0x020032E6. The components are not masked, so a value above 255 would
// spill into its neighbour.
constexpr std::uint32_t PaletteRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0x02000000u | r | (g << 8) | (b << 16);
}

// The channel colours new channels choose from (least used first).
constexpr std::array<std::uint32_t, 8> kColours = {
    PaletteRgb(230, 50, 0),   PaletteRgb(66, 121, 217), PaletteRgb(66, 159, 81), PaletteRgb(207, 111, 199),
    PaletteRgb(167, 111, 61), PaletteRgb(28, 154, 149), PaletteRgb(0, 190, 109), PaletteRgb(240, 164, 0)};

// Text channels are columns as well, but they must stay out of the numeric and evaluation lists
// that FileByKind fills by this answer.
bool IsNumericKind(CjeSOBKind kind) {
    return IsColumnKind(kind) && kind != CjeSOBKind::TextChannel;
}

// Numeric channels other than the item and time channels.
bool IsValueKind(CjeSOBKind kind) {
    return IsNumericKind(kind) && !IsItemOrTimeKind(kind);
}

// The texts every duplicate takes from its source.
void CopyTexts(CjeSOB& source, CjeSOB& copy) {
    if (auto* to = dynamic_cast<CjeChannel*>(&copy)) {
        to->SetName(source.GetName());
        to->SetUnits(source.GetUnits());
        to->SetSymbol(source.GetSymbol());
    } else {
        copy.SetTexts(source.GetName(), source.GetUnits(), source.GetSymbol());
    }
}

// What a channel duplicate takes over besides its texts. The span is copied as it stands:
// applying it would replace the scale just copied.
void CopyLooks(CjeChannel& source, CjeChannel& copy, bool colour) {
    // The copy's decimals are brought into 0 to 4: a source with 6 gives a copy with 4, one with
    // -1 a copy with 0.
    copy.m_decimals = std::clamp(source.m_decimals, 0, 4);
    if (colour)
        copy.m_colour = source.m_colour;
    copy.GetScale() = source.GetScale();
    copy.SetSpan(source.GetSpan(), false);
}

template <class T>
void WriteRef(CxxArchive& ar, T* pointer) {
    ArchiveWriteObjectPtr(ar, pointer);
}

} // namespace

// No document is known yet, so SetStartDateNow falls back on the system clock; a part that joins
// no document still has a valid date.
CjeSys::CjeSys() {
    SetStartDateNow();
}

CjeSys::~CjeSys() = default;

CxxDynamic& CjeSys::Creator() {
    return CxxDynamicCreator<CjeSys>::Instance("CjeSys");
}

void CjeSys::SetDoc(CjeDoc* doc) {
    // Made before its document, the part takes the start date again from the document's
    // calendar once it joins one.
    const bool joining = doc && !m_doc;
    // Stands between the two uses of m_doc: `joining` needs the old value, and SetStartDateNow
    // asks the new document for its time. A move from one document straight to another keeps the
    // start date.
    CjeDocRoot::SetDoc(doc);
    if (joining)
        SetStartDateNow();
    // A list added to the class has to be named here too, or it keeps a null document.
    for (CjeSOBList* list : {static_cast<CjeSOBList*>(&m_all), static_cast<CjeSOBList*>(&m_channels),
                             &m_constants, &m_formulae, &m_groups, &m_rules, &m_actions,
                             static_cast<CjeSOBList*>(&m_columns), static_cast<CjeSOBList*>(&m_numeric),
                             static_cast<CjeSOBList*>(&m_values), static_cast<CjeSOBList*>(&m_variables),
                             static_cast<CjeSOBList*>(&m_analog), static_cast<CjeSOBList*>(&m_timing),
                             static_cast<CjeSOBList*>(&m_legacyList), &m_evaluation, &m_order})
        list->SetDoc(doc);
}

// Names the kinds that are no channels, so a new kind counts as a channel until it is added here.
// AddSOB casts to CjeChannel on the strength of this answer.
bool CjeSys::IsChannelKind(CjeSOBKind kind) {
    switch (kind) {
    case CjeSOBKind::None:
    case CjeSOBKind::Constant:
    case CjeSOBKind::Formula:
    case CjeSOBKind::ModelCaption:
    case CjeSOBKind::GraphCaption:
    case CjeSOBKind::Group:
    case CjeSOBKind::Rule:
    case CjeSOBKind::ModelGraph:
    case CjeSOBKind::ModelBar:
    case CjeSOBKind::Action:
    case CjeSOBKind::ChartCaption:
        return false;
    default:
        // Kind 1 was never a channel either.
        return StoredSOBKind(kind) != 1;
    }
}

// --- factory and filing ---

std::unique_ptr<CjeSOB> CjeSys::MakeSOB(CjeSOBKind kind) {
    std::unique_ptr<CjeSOB> object = CjeMakeSOB(kind);
    if (!object)
        return nullptr;
    // A channel kind made by something that is no channel would break every channel list.
    if (IsChannelKind(kind) && !dynamic_cast<CjeChannel*>(object.get()))
        return nullptr;
    // Kind and document are in place before InitNew runs, and the object is initialised before the
    // model data and the table hear of it.
    object->SetKind(kind);
    object->SetDoc(m_doc);
    object->InitNew();
    // From here on the model data and the table know an object that is in no list yet: the caller
    // has to pass it on to AddSOB, as CreateSOB does.
    if (m_doc) {
        m_doc->GetModelData().CreateVOB(object.get());
        m_doc->GetTable().AddColumn(object.get());
    }
    return object;
}

// The pointer returned is borrowed, since the master list owns the object. A null from MakeSOB
// passes through AddSOB as null.
CjeSOB* CjeSys::CreateSOB(CjeSOBKind kind) {
    return AddSOB(MakeSOB(kind));
}

CjeChannel* CjeSys::CreateItemChannel() {
    // The cast holds because MakeSOB answers null when a channel kind yields something that is no
    // CjeChannel.
    return static_cast<CjeChannel*>(CreateSOB(CjeSOBKind::ItemChannel));
}

CjeChannel* CjeSys::CreateTimeChannel() {
    return static_cast<CjeChannel*>(CreateSOB(CjeSOBKind::TimeChannel));
}

// Ownership moves to the master list first, so that the pointers the other lists take have an
// owner behind them. The object then joins m_order, for a channel kind m_channels, and the lists
// of its kind.
CjeSOB* CjeSys::AddSOB(std::unique_ptr<CjeSOB> owned) {
    if (!owned)
        return nullptr;
    // Filed already: the list keeps the one owner it has.
    if (m_all.Contains(owned.get()))
        return owned.release();
    CjeSOB* object = m_all.Adopt(std::move(owned));
    m_order.Append(object);
    if (IsChannelKind(object->GetKind()))
        m_channels.InsertSorted(static_cast<CjeChannel*>(object));
    FileSOB(object, false);
    return object;
}

// `refile` tells a first filing (false) from a repeat by Refile (true), where the object has been
// a member all along and merely goes back into the working lists.
void CjeSys::FileSOB(CjeSOB* object, bool refile) {
    if (m_doc)
        m_doc->GetModelData().ShowVOB(object, refile);
    FileByKind(object, refile);
}

// The lists add up for a column: a numeric one joins m_columns, m_numeric and m_evaluation, and
// its kind may add m_values or m_variables. AddUnique lets Refile run this on objects that are
// filed already. Kinds the switch does not name, such as captions, stay in the master list and
// m_order alone.
void CjeSys::FileByKind(CjeSOB* object, bool refile) {
    const CjeSOBKind kind = object->GetKind();
    auto* channel = dynamic_cast<CjeChannel*>(object);
    if (channel && IsColumnKind(kind)) {
        m_columns.AddUnique(channel);
        if (IsNumericKind(kind)) {
            m_numeric.AddUnique(channel);
            m_evaluation.AddUnique(channel);
        }
        if (IsValueKind(kind))
            m_values.AddUnique(channel);
        if (IsVariableKind(kind))
            m_variables.AddUnique(channel);
        if (kind == CjeSOBKind::ItemChannel)
            m_itemChannel = channel;
        if (IsTimeKind(kind))
            m_timeChannel = channel;
        // Membership of the analog and timing lists does not depend on the object being in use.
        // RemoveSOB leaves both alone on a refile, so they need no second filing either.
        if (!refile && kind == CjeSOBKind::AnalogChannel)
            m_analog.AddUnique(channel);
        if (!refile && IsTimingKind(kind))
            m_timing.AddUnique(channel);
        return;
    }
    switch (kind) {
    case CjeSOBKind::Constant:
        m_constants.AddUnique(object);
        break;
    case CjeSOBKind::Formula:
        m_formulae.AddUnique(object);
        break;
    case CjeSOBKind::Group:
        m_groups.AddUnique(object);
        break;
    case CjeSOBKind::Rule:
        m_rules.AddUnique(object);
        m_evaluation.AddUnique(object);
        break;
    case CjeSOBKind::Action:
        m_actions.AddUnique(object);
        m_evaluation.AddUnique(object);
        break;
    default:
        break;
    }
}

// With `refile` false the object leaves for good and its owner is returned: a caller that drops
// the result destroys the object. With `refile` true it leaves the working lists alone, stays
// owned and in m_channels, m_order, m_analog and m_timing, and the answer is null.
std::unique_ptr<CjeSOB> CjeSys::RemoveSOB(CjeSOB* object, bool refile) {
    if (!object)
        return nullptr;
    std::unique_ptr<CjeSOB> released;
    if (!refile) {
        released = m_all.Release(object);
        m_channels.Remove(object);
        m_order.Remove(object);
        m_analog.Remove(object);
        m_timing.Remove(object);
        m_legacyList.Remove(object);
    }
    for (CjeSOBList* list :
         {&m_constants, &m_formulae, static_cast<CjeSOBList*>(&m_columns),
          static_cast<CjeSOBList*>(&m_numeric), static_cast<CjeSOBList*>(&m_values),
          static_cast<CjeSOBList*>(&m_variables), &m_groups, &m_rules, &m_actions, &m_evaluation})
        list->Remove(object);
    // The object is still alive at this point, because its owner waits in `released` or is still
    // in the master list. The model data must hear of it before the caller can destroy it.
    if (m_doc)
        m_doc->GetModelData().HideVOB(object, refile);
    // On a refile the item, time and zone pointers stay, as the object still exists. A time
    // channel that is out of use is therefore still m_timeChannel, and HasItemAndTime makes no
    // second one.
    if (!refile)
        ForgetChannelPointers(object);
    return released;
}

// With a document, OnUpdate answers the hint with TakeOut, which parks the owner in m_leaving
// while the others are told; without one, TakeOut is called directly. An object owned here is
// destroyed when `gone` goes out of scope, so the caller must not use its pointer afterwards.
void CjeSys::DeleteSOB(CjeSOB* object) {
    if (!object)
        return;
    // Room for the object among the leaving before anyone hears of it: once out of the
    // master list it must have somewhere to wait.
    m_leaving.reserve(m_leaving.size() + 1);
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, CjeHint::ObjectDeleted, object);
    else
        TakeOut(object);
    std::unique_ptr<CjeSOB> gone = TakeLeaving(object);
    // If the broadcast did not lead to TakeOut, the master list still holds the object, and it is
    // removed here instead.
    if (!gone && m_all.Contains(object))
        gone = RemoveSOB(object, false);
}

// References are dropped while the object is alive and still a member, then it leaves the lists.
// Its owner goes to m_leaving instead of being destroyed, since receivers later in the broadcast
// still get the pointer. When the master list no longer holds the object, as in DeleteAllObjects,
// nothing is parked and the outside owner keeps it.
void CjeSys::TakeOut(CjeSOB* object) {
    OnSOBDeleted(object);
    if (std::unique_ptr<CjeSOB> leaving = RemoveSOB(object, false)) {
        try {
            // push_back makes its room before it moves from its argument, so after a failed
            // allocation `leaving` still holds the object and the handler can let go of it.
            m_leaving.push_back(std::move(leaving));
        } catch (...) {
            // Out of room with others still to hear of it: kept alive rather than freed
            // under their feet.
            (void)leaving.release();
        }
    }
    m_numeric.UnmarkAllReferences();
    UpdateItemChannel();
}

// Several objects can wait at once if one deletion sets off another, so the owner is looked up by
// address and not taken from the end. Null tells DeleteSOB to look in the master list.
std::unique_ptr<CjeSOB> CjeSys::TakeLeaving(const CjeSOB* object) {
    auto it = std::find_if(m_leaving.begin(), m_leaving.end(),
                           [object](const std::unique_ptr<CjeSOB>& held) { return held.get() == object; });
    if (it == m_leaving.end())
        return nullptr;
    std::unique_ptr<CjeSOB> taken = std::move(*it);
    m_leaving.erase(it);
    return taken;
}

// The tests are independent because one channel can stand in several places, for example as the
// time channel and as a zone channel. A pointer left behind would dangle once the object is
// destroyed.
void CjeSys::ForgetChannelPointers(const CjeSOB* object) {
    if (object == m_itemChannel)
        m_itemChannel = nullptr;
    if (object == m_timeChannel)
        m_timeChannel = nullptr;
    if (object == m_zoneChannelA)
        m_zoneChannelA = nullptr;
    if (object == m_zoneChannelB)
        m_zoneChannelB = nullptr;
}

// Lets go of the object without taking it out of a list. It answers ObjectRemoved by itself, and
// it is the first half of TakeOut, where RemoveSOB follows and also clears the zone pointers.
void CjeSys::OnSOBDeleted(CjeSOB* object) {
    m_all.DropReferenceAll(object);
    if (object == m_itemChannel)
        m_itemChannel = nullptr;
    if (object == m_timeChannel)
        m_timeChannel = nullptr;
}

void CjeSys::Refile() {
    // The passes run on a copy of the pointers, so they do not depend on the list standing still
    // while objects are refreshed and filed.
    std::vector<CjeSOB*> objects(m_all.begin(), m_all.end());
    // Formulae answer from what they refer to, so they come last.
    for (CjeSOB* object : objects)
        if (object->GetKind() != CjeSOBKind::Formula)
            object->RefreshActive();
    for (CjeSOB* object : objects)
        if (object->GetKind() == CjeSOBKind::Formula)
            object->RefreshActive();
    // m_inUse is read once both refresh passes are over. An object out of use leaves the working
    // lists but stays in the master list, so a later Refile can bring it back.
    for (CjeSOB* object : objects) {
        if (object->m_inUse)
            FileSOB(object, true);
        else
            RemoveSOB(object, true);
    }
    // The orders are drawn from the lists just refilled, so they come last.
    RebuildSortedLists();
    RebuildEvalLists();
}

// m_channels is left out: AddSOB places channels there with InsertSorted, and DuplicateChannels
// puts its copies where it wants them, which a sort here could undo.
void CjeSys::RebuildSortedLists() {
    for (CjeChannelList* list : {&m_columns, &m_numeric, &m_values, &m_variables, &m_analog, &m_timing})
        list->SortByDisplayList();
}

// Places an object behind the channels it refers to, depth first. m_order holds what still waits,
// and leaving it before looking at the references ends the recursion on a circle: if A and B refer
// to each other, placing A takes A out and visits B, B no longer finds A waiting and is appended,
// then A follows.
void CjeSys::PlaceInEvaluation(CjeSOB* object) {
    m_order.Remove(object);
    std::vector<CjeSOB*> numeric(m_numeric.begin(), m_numeric.end());
    for (CjeSOB* channel : numeric) {
        int flags = 0;
        // m_order is asked anew at each step, because placing one channel may have placed later
        // ones along with it. A channel that is not waiting is placed already or is being placed
        // further up the recursion.
        if (channel != object && m_order.Contains(channel) && object->References(channel, 4, flags) != 0)
            PlaceInEvaluation(channel);
    }
    m_evaluation.Append(object);
}

// Uses m_order as the waiting list for variable and range channels, and makes it a copy of the
// master list again at the end. The other numeric channels go in first in the order of m_numeric,
// which is why RebuildSortedLists runs before this where both are called.
void CjeSys::RebuildEvalLists() {
    m_order.RemoveAll();
    m_evaluation.RemoveAll();
    for (CjeSOB* channel : m_numeric) {
        const CjeSOBKind kind = channel->GetKind();
        if (IsVariableKind(kind) || IsRangeKind(kind))
            m_order.Append(channel);
        else
            m_evaluation.Append(channel);
    }
    // Each variable and range channel follows what it depends on.
    while (CjeSOB* first = m_order.First())
        PlaceInEvaluation(first);

    std::vector<CjeSOB*> rules(m_rules.begin(), m_rules.end());
    for (CjeSOB* rule : rules) {
        CjeSOB* target = rule->GetRuleTarget();
        if (!target)
            continue;
        // A target that is not evaluated gives no place to stand behind, so its rule goes to the
        // front instead of being left out.
        if (!m_evaluation.Contains(target)) {
            m_evaluation.Prepend(rule);
            continue;
        }
        // Behind the rules that already follow the target directly.
        CjeSOB* after = target;
        // Rules of one target keep their order in m_rules: with T, R1, C in the list and R2 also
        // aimed at T, `after` moves on to R1, the walk stops at C, and the result is T, R1, R2, C.
        for (int i = m_evaluation.IndexOf(target) + 1; i < m_evaluation.Count(); ++i) {
            CjeSOB* next = m_evaluation.GetAt(i);
            if (!next->IsRule() || next->GetRuleTarget() != target)
                break;
            after = next;
        }
        m_evaluation.InsertAfter(rule, after);
    }
    // Rules without a target end up in front of everything placed so far. Prepend turns them
    // round: R1 and R2 come out as R2, R1.
    for (CjeSOB* rule : rules)
        if (!rule->GetRuleTarget())
            m_evaluation.Prepend(rule);
    // Actions are appended last, so they stand behind the channels and rules in the evaluation
    // order.
    for (CjeSOB* action : m_actions)
        m_evaluation.Append(action);
    m_order.CopyFrom(m_all);
}

// Makes what is missing before it answers. The new channel reaches m_itemChannel or m_timeChannel
// through FileByKind, so the pointers tested at the end show whether the creation worked.
bool CjeSys::HasItemAndTime() {
    if (!m_itemChannel)
        CreateItemChannel();
    if (!m_timeChannel)
        CreateTimeChannel();
    return m_itemChannel && m_timeChannel;
}

// A negative input finds nothing, even if a channel answers with that same negative index. If two
// channels share an input, the first in the list is returned.
CjeChannel* CjeSys::FindAnalogByInput(int input) const {
    if (input < 0)
        return nullptr;
    for (CjeSOB* object : m_analog)
        if (object->GetInputIndex() == input)
            return static_cast<CjeChannel*>(object);
    return nullptr;
}

int CjeSys::FindReferenceTarget(CjeSOB* target, int mode, int& flags) {
    return m_all.FindReferenceDepth(target, mode, flags);
}

// --- edits ---

void CjeSys::EditConstants() {
    // When the dialog answers false, the document is not marked and no hint goes out.
    if (!m_doc || !m_doc->Dialogs().Constants(*this))
        return;
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::ConstantsEdited, nullptr);
}

void CjeSys::EditChannels() {
    if (!m_doc || !m_doc->Dialogs().Channels(*this))
        return;
    // The lists are put in order before the hint is sent, so that a view redrawing on it meets the
    // new order. OnUpdate does not rebuild them for ChannelsChanged.
    RebuildSortedLists();
    RebuildEvalLists();
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::ChannelsChanged, nullptr);
}

void CjeSys::ToggleShown(CjeSOB* object) {
    // Null and an object that is no channel both give null here and are left alone.
    auto* channel = dynamic_cast<CjeChannel*>(object);
    if (!channel)
        return;
    channel->m_shown = !channel->m_shown;
    channel->m_displayed = !channel->m_displayed;
    channel->GetMonitorSlot().shown = !channel->GetMonitorSlot().shown;
    RebuildSortedLists();
    RebuildEvalLists();
    if (!m_doc)
        return;
    m_doc->SetModified();
    // m_displayed has been flipped by now, so it tells the new state: a channel just switched on
    // sends ObjectShown.
    m_doc->UpdateAllViews(nullptr, channel->m_displayed ? CjeHint::ObjectShown : CjeHint::ObjectHidden,
                          object);
}

bool CjeSys::SetTimeUnit(int unit) {
    if (!m_timeChannel || m_timeChannel->GetTimeUnit() == unit)
        return false;
    // The old unit has to be read before ApplyTimeUnit replaces it, because the graph captions are
    // converted from the old unit to the new one. False means that nothing changed: there is no
    // time channel, or it has this unit already.
    const int previous = m_timeChannel->GetTimeUnit();
    m_timeChannel->ApplyTimeUnit(unit);
    for (CjeSOB* object : m_all)
        if (object->GetKind() == CjeSOBKind::GraphCaption)
            object->ConvertTimeUnit(previous, unit);
    return true;
}

// Works through the objects even when the mode stays the same: OnUpdate calls it with the present
// m_useNames after edits, so that new and edited formulae, rules and actions take the mode on.
void CjeSys::SetEvalMode(bool useNames) {
    m_useNames = useNames;
    for (CjeSOBList* list : {&m_formulae, &m_rules, &m_actions})
        for (CjeSOB* object : *list)
            object->ApplyEvalMode(useNames);
}

// Unlike the evaluation mode, this one is not passed to the actions.
void CjeSys::SetAngleMode(bool angleMode) {
    m_angleMode = angleMode;
    for (CjeSOBList* list : {&m_formulae, &m_rules})
        for (CjeSOB* object : *list)
            object->ApplyAngleMode(angleMode);
}

void CjeSys::SetZone(CjeChannel* first, CjeChannel* second, int itemA, double valueA, int itemB,
                     double valueB) {
    m_zoneActive = true;
    // The archive writes them in this order.
    m_zoneChannelA = second;
    m_zoneChannelB = first;
    // The limits take the channels in the order of the arguments, not in the swapped order in
    // which they were just stored.
    m_channels.SetLimitsFromItems(first, second, itemA, valueA, itemB, valueB);
}

void CjeSys::SetDrawnZone(CjeChannel* x, CjeChannel* left, CjeChannel* right, int itemA, double valueA,
                          int itemB, double valueB) {
    // A zone drawn before this one may have limited channels this one leaves out.
    GiveUpZone();
    // Must follow GiveUpZone, which switches the flag off and clears the limits; the other way
    // round the new zone would be lost at once.
    m_zoneActive = true;
    // Two channels are remembered, `left` and `x`. The third, `right`, gets its limits below but
    // has no place among the stored ones.
    m_zoneChannelA = left;
    m_zoneChannelB = x;
    m_channels.SetLimitsFromItems3(x, left, right, itemA, valueA, itemB, valueB);
}

// Ends the zone without calling ClearLimits on the scales, and both zone pointers stay as they
// are. GiveUpZone goes further and clears the limits too.
void CjeSys::ClearZone() {
    m_zoneActive = false;
    for (CjeSOB* channel : m_channels)
        channel->ClearZoneMark();
}

void CjeSys::GiveUpZone() {
    ClearZone();
    // A zone the user gave up limits nothing any more: a save of the zone area would
    // otherwise still keep only the old zone's items.
    for (CjeSOB* channel : m_channels)
        if (auto* scaled = dynamic_cast<CjeChannel*>(channel))
            scaled->GetScale().ClearLimits();
}

// m_startText is derived from m_startDate, so both functions that set the date format the text
// anew.
void CjeSys::SetStartDateNow() {
    const std::int64_t now =
        m_doc ? m_doc->Services().CalendarNow() : static_cast<std::int64_t>(std::time(nullptr));
    m_startDate = CjeLocalTime(now);
    FormatWeekdayTime(m_startDate, m_startText);
}

// The month counts from 1, as Serialize stores it: tm_mon 2 is written as 3 and comes back here as
// 3. The year is the full one, not the offset that tm_year holds.
void CjeSys::SetStartDate(int year, int month, int day, int hour, int minute, int second, int daylight) {
    MakeTimeValue(m_startDate, year, month, day, hour, minute, second, daylight);
    FormatWeekdayTime(m_startDate, m_startText);
}

void CjeSys::UpdateItemChannel() {
    if (m_itemChannel)
        m_itemChannel->UpdateModelPicture();
}

void CjeSys::DeleteAllObjects() {
    m_channels.ClearAllItems();
    // The first member is taken out, then deleted, until none is left. Taken out first, it
    // is this loop's to destroy whatever its Delete does.
    while (CjeSOB* first = m_all.First()) {
        std::unique_ptr<CjeSOB> object = m_all.Release(first);
        if (!object)
            continue;
        // The object is out of the master list already, so DeleteSOB drops the references to it
        // but finds no owner to destroy. `object` stays the one owner and frees it at the end of
        // the pass.
        if (m_doc)
            object->Delete();
        else
            DeleteSOB(object.get());
    }
}

void CjeSys::ResetChannelStates() {
    for (CjeSOB* object : m_columns)
        static_cast<CjeChannel*>(object)->m_state = 0;
}

void CjeSys::RemoveAllCaptions() {
    // The search starts over after each removal, because Remove changes m_all and an iterator kept
    // across it could be left pointing at an erased node.
    for (;;) {
        CjeSOB* caption = nullptr;
        for (CjeSOB* object : m_all)
            if (IsCaptionKind(object->GetKind())) {
                caption = object;
                break;
            }
        if (!caption)
            return;
        const int before = m_all.Count();
        caption->Remove();
        // A caption that outlives its removal would be found again for ever.
        if (m_all.Count() >= before)
            return;
    }
}

// --- duplication ---

void CjeSys::Discard(CjeSOB* copy) {
    // The copy is null when CreateSOB threw before it could return one.
    if (!copy)
        return;
    // The table part and the model-view data made their share of it already: they hear
    // of its deletion as of any other.
    if (m_doc)
        copy->Delete();
    else
        DeleteSOB(copy);
}

// Called once the copy is complete and outside the try blocks of the duplicators: the hint does
// not name a half-filled object, and an exception from a view is not taken for a failed copy.
void CjeSys::AnnounceCopy(CjeSOB* copy, CjeHint hint) {
    if (!m_doc)
        return;
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, hint, copy);
}

CjeSOB* CjeSys::DuplicateAsConstant(CjeSOB* source) {
    if (!source)
        return nullptr;
    // The four duplicators share this pattern: the pointer is declared ahead of the try so that
    // the handler can withdraw a half-made copy, and the caller sees null whatever went wrong.
    CjeSOB* copy = nullptr;
    try {
        copy = CreateSOB(CjeSOBKind::Constant);
        if (!copy)
            return nullptr;
        CopyTexts(*source, *copy);
        CxxTString text;
        source->GetValueText(text);
        copy->SetConstantValue(source->GetConstantValue(), text);
    } catch (...) {
        Discard(copy);
        return nullptr;
    }
    AnnounceCopy(copy, CjeHint::ConstantCreated);
    return copy;
}

CjeChannel* CjeSys::DuplicateAsRange(CjeChannel* source, CjeChannel* data) {
    // Only a range channel has the marks and the time base a range copy is made of.
    if (!source || !IsRangeKind(source->GetKind()))
        return nullptr;
    CjeChannel* copy = nullptr;
    try {
        copy = static_cast<CjeChannel*>(CreateSOB(source->GetKind()));
        if (!copy)
            return nullptr;
        CopyTexts(*source, *copy);
        CopyLooks(*source, *copy, true);
        copy->TakeRangeSetup(source, data);
        // The marks cover the document's items, whatever range of them holds values.
        const int items = std::max(m_doc ? m_doc->GetItemCount() : 0, source->GetItemCount());
        for (int item = 0; item < items; ++item)
            copy->SetRangeMark(item, source->GetRangeMark(item));
    } catch (...) {
        Discard(copy);
        return nullptr;
    }
    AnnounceCopy(copy, CjeHint::ChannelCreated);
    return copy;
}

CjeChannel* CjeSys::DuplicateAsText(CjeChannel* source) {
    if (!source)
        return nullptr;
    CjeChannel* copy = nullptr;
    try {
        copy = static_cast<CjeChannel*>(CreateSOB(CjeSOBKind::TextChannel));
        if (!copy)
            return nullptr;
        CopyTexts(*source, *copy);
        CopyLooks(*source, *copy, true);
        CxxTString text;
        // Items keep their numbers. GetItemCount is an end position and not a length: with a first
        // item of 5 and a count of 10, items 5 to 9 are copied and the copy gets nothing before
        // them. One buffer serves the whole loop.
        for (int item = source->GetFirstItem(); item < source->GetItemCount(); ++item) {
            copy->SetText(item, source->GetValueText(item, text));
            copy->AddItemAlways(item);
        }
    } catch (...) {
        Discard(copy);
        return nullptr;
    }
    AnnounceCopy(copy, CjeHint::ChannelCreated);
    return copy;
}

// `uniqueName` works on whatever name the copy has by then: the source's with `copyName`,
// otherwise the one it was created with. The number goes into the name alone; the symbol stays as
// copied.
CjeChannel* CjeSys::DuplicateAsVariable(CjeChannel* source, bool copyName, bool copyColour, bool uniqueName) {
    if (!source)
        return nullptr;
    CjeChannel* copy = nullptr;
    try {
        copy = static_cast<CjeChannel*>(CreateSOB(CjeSOBKind::Variable));
        if (!copy)
            return nullptr;
        if (copyName) {
            copy->SetName(source->GetName());
            copy->SetSymbol(source->GetSymbol());
        }
        copy->SetUnits(source->GetUnits());
        CopyLooks(*source, *copy, copyColour);
        if (uniqueName) {
            // The name without its trailing whole number, then the first free number from 2.
            CxxTString base = copy->GetName();
            // "Rate12" is cut to "Rate", and the first candidate is "Rate2". A name made up of
            // digits alone leaves an empty base, so its candidates are just "2", "3" and so on.
            std::size_t cut = base.size();
            while (cut > 0 && base[cut - 1] >= u'0' && base[cut - 1] <= u'9')
                --cut;
            base.resize(cut);
            for (int n = 2;; ++n) {
                CxxTString candidate;
                candidate.Format(u"%s%d", base, n);
                bool used = false;
                // The copy is a member of m_all already, so it is passed over: a copy now named
                // "Rate2" may keep that name if no other object has it. The count has no upper
                // bound, but a finite list uses finitely many names.
                for (CjeSOB* object : m_all)
                    if (object != copy && object->GetName() == candidate) {
                        used = true;
                        break;
                    }
                if (!used) {
                    copy->SetName(candidate);
                    break;
                }
            }
        }
        for (int item = source->GetFirstItem(); item < source->GetItemCount(); ++item) {
            copy->SetValue(item, source->GetValue(item));
            copy->AddItemAlways(item);
        }
        // A free variable recalculates from its live value unless it keeps its stored
        // items: the copied values are the copy's whole point.
        if (copy->HasItems())
            copy->SetUsesStoredValues(true);
    } catch (...) {
        Discard(copy);
        return nullptr;
    }
    AnnounceCopy(copy, CjeHint::ChannelCreated);
    return copy;
}

// The call is meant as a whole: when one copy fails, those made before it are discarded and the
// answer is false. Sources without items are passed over, and true also comes back when nothing
// was left to copy.
bool CjeSys::DuplicateChannels(const CjeChannelList& list, bool copyName, bool copyColour, bool uniqueName) {
    std::vector<CjeChannel*> made;
    try {
        CjeSOB* firstVariable = nullptr;
        // Looked up before the copies exist, since they are variables themselves. Inserting each
        // copy in front of this fixed mark keeps the order of the sources: A and B ahead of
        // variable V give copy of A, copy of B, V.
        for (CjeSOB* object : m_channels)
            if (IsVariableKind(object->GetKind())) {
                firstVariable = object;
                break;
            }
        // The sources are copied because `list` may be one of this part's own lists, which change
        // while the copies are filed.
        const std::vector<CjeSOB*> sources(list.begin(), list.end());
        for (CjeSOB* object : sources) {
            auto* source = static_cast<CjeChannel*>(object);
            if (!source->HasItems())
                continue;
            CjeChannel* copy = DuplicateAsVariable(source, copyName, copyColour, uniqueName);
            // The exception just leads to the handler below: DuplicateAsVariable has caught the
            // real cause and answered null.
            if (!copy)
                throw std::bad_alloc();
            made.push_back(copy);
            copy->m_automatic = true;
            // The copies stand together in front of the variables the user made.
            m_channels.Remove(copy);
            if (firstVariable)
                m_channels.InsertBefore(copy, firstVariable);
            else
                m_channels.Append(copy);
        }
    } catch (...) {
        for (CjeChannel* copy : made)
            Discard(copy);
        return false;
    }
    if (made.empty())
        return true;
    RebuildSortedLists();
    RebuildEvalLists();
    if (m_doc) {
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, CjeHint::ChannelsChanged, nullptr);
    }
    return true;
}

// --- colours ---

std::uint32_t CjeSys::GetColour(int index) {
    // In C++ the remainder takes the sign of the dividend, so negative indices need the extra
    // step: -1 gives -1, then 7, the last colour. An index of 9 gives 1.
    const int i = ((index % 8) + 8) % 8;
    return kColours[static_cast<std::size_t>(i)];
}

// Without a document there are no loggers to tell the channels apart, so the two count as sharing
// one. Otherwise a single logger that can use both is enough.
bool CjeSys::ShareLoggerList(const CjeChannel* a, const CjeChannel* b) const {
    if (!m_doc)
        return true;
    for (CjeLoggerPart* logger : m_doc->Loggers())
        if (logger->IsChannelUsable(a) && logger->IsChannelUsable(b))
            return true;
    return false;
}

// Counts how often the palette colours occur among the other channels that share a logger with
// this one, then takes the rarest. A null channel makes all of m_channels count. Colours outside
// the palette are not counted.
std::uint32_t CjeSys::LeastUsed(const CjeChannel* channel, bool skip, std::uint32_t skipped) const {
    std::array<int, 8> uses{};
    for (CjeSOB* object : m_channels) {
        auto* other = static_cast<const CjeChannel*>(object);
        if (other == channel || (channel && !ShareLoggerList(channel, other)))
            continue;
        for (std::size_t i = 0; i < kColours.size(); ++i)
            if (static_cast<std::uint32_t>(other->m_colour) == kColours[i])
                ++uses[i];
    }
    std::uint32_t best = 0x02000000u;
    // -1 means that no colour has been taken yet, so the first one considered is accepted whatever
    // its count.
    int fewest = -1;
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        if (skip && kColours[i] == skipped)
            continue;
        // The strict comparison keeps the earlier colour on a tie: counts of 2, 1, 0, 0, 1, 0, 0,
        // 0 choose the third colour.
        if (fewest < 0 || uses[i] < fewest) {
            fewest = uses[i];
            best = kColours[i];
        }
    }
    return best;
}

std::uint32_t CjeSys::LeastUsedColour(const CjeChannel* channel) const {
    return LeastUsed(channel, false, 0);
}

// A colour that is not in the palette excludes nothing, and the answer is then the same as from
// LeastUsedColour.
std::uint32_t CjeSys::LeastUsedColourExcept(const CjeChannel* channel, std::uint32_t colour) const {
    return LeastUsed(channel, true, colour);
}

// --- archive ---

void CjeSys::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    if (ar.IsStoring() || version >= 6) {
        // The order of this row is the stored layout, so a list moved here would make existing
        // files unreadable. The master list leads, so the objects are read in full there and the
        // later lists refer to them. Storing takes this branch whatever the version, and writes
        // neither m_order nor m_legacyList.
        for (CjeSOBList* list :
             {static_cast<CjeSOBList*>(&m_all), static_cast<CjeSOBList*>(&m_channels), &m_constants,
              &m_formulae, static_cast<CjeSOBList*>(&m_columns), static_cast<CjeSOBList*>(&m_numeric),
              static_cast<CjeSOBList*>(&m_values), static_cast<CjeSOBList*>(&m_variables),
              static_cast<CjeSOBList*>(&m_analog), static_cast<CjeSOBList*>(&m_timing), &m_groups, &m_rules,
              &m_actions, &m_evaluation})
            list->Serialize(ar);
    } else if (version == 5) {
        // Version 5 has the same row without the actions; the list the file cannot supply is
        // emptied afterwards.
        for (CjeSOBList* list : {static_cast<CjeSOBList*>(&m_all), static_cast<CjeSOBList*>(&m_channels),
                                 &m_constants, &m_formulae, static_cast<CjeSOBList*>(&m_columns),
                                 static_cast<CjeSOBList*>(&m_numeric), static_cast<CjeSOBList*>(&m_values),
                                 static_cast<CjeSOBList*>(&m_variables), static_cast<CjeSOBList*>(&m_analog),
                                 static_cast<CjeSOBList*>(&m_timing), &m_groups, &m_rules, &m_evaluation})
            list->Serialize(ar);
        m_actions.RemoveAll();
    } else {
        m_all.Serialize(ar);
        m_channels.Serialize(ar);
        m_constants.Serialize(ar);
        m_formulae.Serialize(ar);
        m_columns.Serialize(ar);
        // The older layouts differ in steps: the numeric list is there from version 3, groups and
        // rules in version 4, and m_legacyList in all of them. The evaluation list is not stored
        // in these versions and comes from RebuildEvalLists at the end.
        if (version >= 3)
            m_numeric.Serialize(ar);
        m_values.Serialize(ar);
        m_variables.Serialize(ar);
        m_analog.Serialize(ar);
        m_timing.Serialize(ar);
        m_legacyList.Serialize(ar);
        if (version == 4) {
            m_groups.Serialize(ar);
            m_rules.Serialize(ar);
        } else {
            m_groups.RemoveAll();
            m_rules.RemoveAll();
        }
        m_actions.RemoveAll();
        // The first layouts kept no numeric list: every column served.
        if (version <= 2)
            m_numeric.CopyFrom(m_columns);
    }
    if (ar.IsLoading()) {
        // Runs once the lists are in and before anything relies on the master list being complete:
        // m_order is copied from it next, and the channel references read below are tested against
        // it.
        DropOrphans(ar);
        m_order.CopyFrom(m_all);
    }

    if (ar.IsStoring()) {
        WriteRef(ar, m_itemChannel);
        WriteRef(ar, m_timeChannel);
        ar.WriteBool(m_zoneActive);
        WriteRef(ar, m_zoneChannelA);
        WriteRef(ar, m_zoneChannelB);
        ar.WriteInt32(m_storedValue);
        ar.WriteBool(m_useNames);
        ar.WriteBool(m_angleMode);
        ar.WriteInt32(m_startDate.tm_year + 1900);
        ar.WriteInt32(m_startDate.tm_mon + 1);
        ar.WriteInt32(m_startDate.tm_mday);
        ar.WriteInt32(m_startDate.tm_hour);
        ar.WriteInt32(m_startDate.tm_min);
        ar.WriteInt32(m_startDate.tm_sec);
        // tm_isdst can be negative when daylight time is unknown, and that is stored as 0.
        ar.WriteInt32(m_startDate.tm_isdst > 0 ? 1 : 0);
    } else {
        // The item, time and zone channels must be objects of this document.
        auto readChannel = [&]() {
            CjeChannel* channel = nullptr;
            ArchiveReadReference(ar, channel);
            // Null is accepted, since a document need not have these channels. A channel outside
            // the master list would have no owner here, and nothing would clear the pointer when
            // it goes.
            if (channel && !m_all.Contains(channel))
                ar.Fail(CxxArchive::kErrorFormat);
            return channel;
        };
        m_itemChannel = readChannel();
        m_timeChannel = readChannel();
        m_zoneActive = ar.ReadBool();
        m_zoneChannelA = readChannel();
        m_zoneChannelB = readChannel();
        m_storedValue = ar.ReadInt32();
        m_useNames = ar.ReadBool();
        m_angleMode = ar.ReadBool();
        // A loop fixes the order in which the fields are read. ReadInt32 calls written as the
        // arguments of SetStartDate could be evaluated in another order and mix the fields up.
        std::int32_t date[7];
        for (std::int32_t& field : date)
            field = ar.ReadInt32();
        SetStartDate(date[0], date[1], date[2], date[3], date[4], date[5], date[6]);
    }
    // Replaces the evaluation list just read with one derived from the loaded objects. It runs
    // after storing as well.
    RebuildEvalLists();
}

void CjeSys::DropOrphans(CxxArchive& ar) {
    // Only the master list owns objects: one that a damaged file mentions first (and only)
    // in another list is refused with the file. What read it still points at it, so the
    // master list takes it, and the refused document's reset deletes it with the rest.
    std::vector<CjeSOB*> orphans;
    // Collected first and handled afterwards, because RemoveSOB changes the very lists walked
    // here. The look-up in `orphans` keeps an object found in several lists from being adopted
    // twice.
    for (CjeSOBList* list :
         {static_cast<CjeSOBList*>(&m_channels), &m_constants, &m_formulae, &m_groups, &m_rules, &m_actions,
          static_cast<CjeSOBList*>(&m_columns), static_cast<CjeSOBList*>(&m_numeric),
          static_cast<CjeSOBList*>(&m_values), static_cast<CjeSOBList*>(&m_variables),
          static_cast<CjeSOBList*>(&m_analog), static_cast<CjeSOBList*>(&m_timing),
          static_cast<CjeSOBList*>(&m_legacyList), &m_evaluation})
        for (CjeSOB* object : *list)
            if (!m_all.Contains(object) && std::find(orphans.begin(), orphans.end(), object) == orphans.end())
                orphans.push_back(object);
    if (orphans.empty())
        return;
    for (CjeSOB* orphan : orphans) {
        // Met first at a reference, it was waiting for the master list to claim it. One
        // that was not is another's, and leaves these lists.
        if (ar.ClaimObject(CxxMostDerived(orphan))) {
            m_all.Adopt(std::unique_ptr<CjeSOB>(orphan));
        } else {
            // The master list does not hold this object, so Release finds no owner and the call
            // just clears the other lists of it. Nothing is destroyed.
            RemoveSOB(orphan, false);
        }
    }
    ar.Fail(CxxArchive::kErrorFormat);
}

void CjeSys::LoadTrailer(CxxArchive& ar, int kind) {
    // Called to take the class entry off the archive; the version it returns is not used, as
    // `kind` is what SerializeLegacy goes by.
    ar.SerializeClass(Creator());
    m_all.SerializeLegacy(ar, kind);
}

// --- hints ---

void CjeSys::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    CjeSOB* sob = note.Object();
    switch (hint) {
    case CjeHint::ClearedForInterface:
    case CjeHint::ClearedForSensors:
    case CjeHint::ZoomReset:
        RebuildSortedLists();
        RebuildEvalLists();
        break;
    case CjeHint::ObjectDeleted:
        if (sob)
            TakeOut(sob);
        break;
    case CjeHint::TimeChannelWithdrawn:
        if (!sob)
            break;
        m_all.DropReferenceAll(sob);
        // Withdrawn is less than deleted: with `refile` true the channel keeps its owner, its
        // place in m_channels and its role as m_timeChannel, so that a later Refile can file it
        // again.
        RemoveSOB(sob, true);
        m_numeric.UnmarkAllReferences();
        UpdateItemChannel();
        break;
    case CjeHint::ObjectRemoved:
        if (sob)
            OnSOBDeleted(sob);
        break;
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
        Refile();
        break;
    case CjeHint::DisplayChanged:
    case CjeHint::ChannelsChanged:
    case CjeHint::ConstantsEdited:
    case CjeHint::ConstantChanged:
    case CjeHint::GroupEdited:
    case CjeHint::RuleEditorEdited:
        SetEvalMode(m_useNames);
        if (m_doc && m_doc->m_recalcPending) {
            // Cleared before the recalculation starts, so that a hint arriving while it runs finds
            // nothing pending and does not start another.
            m_doc->m_recalcPending = false;
            m_doc->Recalculate(true);
        }
        break;
    case CjeHint::RuleChanged:
        // A changed rule may have another target or none, which moves its place in the evaluation
        // order; the order has to be right before the recalculation walks it.
        RebuildEvalLists();
        if (m_doc && m_doc->m_recalcPending) {
            m_doc->m_recalcPending = false;
            m_doc->Recalculate(true);
        }
        break;
    case CjeHint::ModellerChanged:
        if (m_timeChannel)
            m_timeChannel->ApplyModellerScale();
        if (m_itemChannel)
            m_itemChannel->ApplyModellerScale();
        UpdateItemChannel();
        RebuildEvalLists();
        if (m_doc)
            m_doc->Recalculate(true);
        break;
    case CjeHint::TimeUnitChanged:
    case CjeHint::AnalysisSettingsRates:
        if (m_doc)
            m_doc->Recalculate(true);
        break;
    case CjeHint::TableRows:
        m_all.ResetOrderAll();
        break;
    case CjeHint::TextChannelChanged:
        RebuildEvalLists();
        if (m_doc)
            m_doc->Recalculate(false);
        break;
    case CjeHint::LoggerStoppedMonitor:
        if (m_doc) {
            // A run that leaves no readings behind (a test, snapshots none of which was
            // stored) only brings the derived values back to what they were: closing the
            // document then has nothing to save. A run that recorded or erased readings
            // marked the document itself.
            const bool unchanged = !m_doc->IsModified() && !m_doc->HasData();
            // `unchanged` is worked out ahead of this call because the recalculation may mark the
            // document. The mark is taken back when the document was unmodified and held no data
            // before.
            m_doc->Recalculate(false);
            if (unchanged)
                m_doc->m_modified = false;
        }
        break;
    case CjeHint::LastLoggerItemDeleted:
    case CjeHint::LastItemDeleted:
    case CjeHint::RowsDeleted:
    case CjeHint::RowAdded:
    case CjeHint::ValueEdited:
    case CjeHint::VariableAdjusted:
        if (m_doc)
            m_doc->Recalculate(false);
        break;
    default:
        break;
    }
}
