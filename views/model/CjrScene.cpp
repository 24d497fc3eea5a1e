/*
 * Binds a scene to a value source, lets graph scales read through that binding, and stores both. A
 * variable asks its source for live answers and also keeps a cached copy, which Refresh compares
 * and renews. A scale holds a pointer to a variable it does not own and turns the variable's
 * bounds into its ranges when told to. The standard graph owns three such scales and hands their
 * addresses to its base class. Link notifications arrive at the variable, whose answer tells the
 * owner whether it has anything to redraw.
 */
#include "views/model/CjrScene.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjrSceneSource.h"

// ---- CjrSceneVariable ---------------------------------------------------------------------

CjrSceneVariable::~CjrSceneVariable() = default;

CxxDynamic& CjrSceneVariable::Creator() {
    return CxxDynamicCreator<CjrSceneVariable>::Instance("CjrSceneVariable");
}

// Both branches must keep the same field order. Loading fills the cache straight from the stream
// without asking the source, so the cache can differ from the live getters until Refresh runs.
void CjrSceneVariable::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        // Registered so that a graph scale's reference to this variable resolves.
        ArchiveRegisterObject(ar, this);
        ArchiveWriteObjectPtr(ar, m_source);
        ar.WriteDouble(m_upper);
        ar.WriteDouble(m_lower);
        ar.WriteDouble(m_value);
        ar.WriteInt32(m_colour);
        ar.WriteInt32(m_decimals);
        return;
    }
    // Registration comes before the source is read, the same place it has when storing, so that
    // the archive counts objects alike in both directions.
    if (version >= 2)
        ArchiveRegisterObject(ar, this);
    // The source is a channel's, read with its channel; one the stream makes here belongs
    // to nobody and is left to the archive, which refuses it.
    CjrSceneSource* source = nullptr;
    ArchiveReadReference(ar, source);
    m_source = source;
    m_upper = ar.ReadDouble();
    m_lower = ar.ReadDouble();
    m_value = ar.ReadDouble();
    m_colour = ar.ReadInt32();
    // A version 1 stream holds no decimals; reading them anyway would take bytes that belong to
    // the next object.
    m_decimals = version >= 2 ? ar.ReadInt32() : 1;
}

// This getter and the ones below ask the source at each call and never the cache. Without a source
// they give the values a new variable's cache starts with, 0 to 100 with one decimal, so an
// unbound variable that was never loaded refreshes without a change.
double CjrSceneVariable::GetUpper() const {
    return m_source ? m_source->GetUpper() : 100.0;
}

double CjrSceneVariable::GetLower() const {
    return m_source ? m_source->GetLower() : 0.0;
}

std::int32_t CjrSceneVariable::GetDecimals() const {
    return m_source ? m_source->GetDecimals() : 1;
}

std::int32_t CjrSceneVariable::GetColour() const {
    return m_source ? m_source->GetColour() : kNoColour;
}

CxxTString CjrSceneVariable::GetName() const {
    CxxTString text;
    if (m_source)
        m_source->GetName(text);
    return text;
}

CxxTString CjrSceneVariable::GetUnits() const {
    CxxTString text;
    if (m_source)
        m_source->GetUnits(text);
    return text;
}

// All five answers are fetched before the cache is touched, since the comparison needs the old
// values. Example: a cache of 0 to 50 whose source has been dropped becomes 0 to 100, and the
// result is true.
bool CjrSceneVariable::Refresh() {
    const double upper = GetUpper(), lower = GetLower();
    const double value = m_source ? m_source->GetValue() : kNoValue;
    const std::int32_t colour = GetColour(), decimals = GetDecimals();
    const bool changed = upper != m_upper || lower != m_lower || value != m_value || colour != m_colour ||
                         decimals != m_decimals;
    m_upper = upper;
    m_lower = lower;
    m_value = value;
    m_colour = colour;
    m_decimals = decimals;
    return changed;
}

// True means that the owner has something to react to. The object is compared as a bare address,
// so callers must pass the CjrSceneSource pointer itself, not a pointer to the channel that holds
// it.
bool CjrSceneVariable::OnLinkNotify(const void* object, int code, CjrSceneLinkRecord* record) {
    switch (code) {
    case 0:
        // The null test keeps an unbound variable from matching a null object.
        if (!object || object != m_source)
            return false;
        // The pointer is cleared first so that Refresh takes the unbound values and does not call
        // a source that is being dropped. The loss counts as a change whatever Refresh answers.
        m_source = nullptr;
        Refresh();
        return true;
    case 1:
        if (!object || object != m_source)
            return false;
        Refresh();
        return true;
    case 2:
        if (!record || !record->callback)
            return false;
        // The record is filled anew on each call, so a callback asked by several variables in turn
        // sees the one now asking; its context is left alone.
        record->variable = this;
        record->source = m_source;
        return record->callback(*record);
    case 3: {
        const bool had = m_source != nullptr;
        if (had) {
            m_source = nullptr;
            Refresh();
        }
        return had;
    }
    default:
        return false;
    }
}

// ---- CjrSceneGraphScale -------------------------------------------------------------------

CjrSceneGraphScale::~CjrSceneGraphScale() = default;

CxxDynamic& CjrSceneGraphScale::Creator() {
    return CxxDynamicCreator<CjrSceneGraphScale>::Instance("CjrSceneGraphScale");
}

void CjrSceneGraphScale::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_variable);
        return;
    }
    // The scale stays with the variable its owner gave it: a stored reference could name
    // any variable of the file, even one whose box is gone.
    CjrSceneVariable* stored = nullptr;
    // The reference is still read, though its result is dropped, because the stream has to move
    // past it.
    ArchiveReadReference(ar, stored);
}

bool CjrSceneGraphScale::IsAvailable() const {
    return m_variable && m_variable->GetSource();
}

int CjrSceneGraphScale::GetDecimals() const {
    return m_variable ? m_variable->GetDecimals() : 1;
}

COLORREF CjrSceneGraphScale::GetColour() const {
    return static_cast<COLORREF>(m_variable ? m_variable->GetColour() : CjrSceneVariable::kNoColour);
}

// An index outside the collected values gives the no-value mark, so callers need not check the
// range first.
double CjrSceneGraphScale::GetValue(int index) const {
    if (index < 0 || index >= static_cast<int>(m_values.size()))
        return CjrSceneVariable::kNoValue;
    return m_values[static_cast<std::size_t>(index)];
}

void CjrSceneGraphScale::GetName(CxxTString& text) const {
    text = m_variable ? m_variable->GetName() : CxxTString();
}

void CjrSceneGraphScale::GetUnits(CxxTString& text) const {
    text = m_variable ? m_variable->GetUnits() : CxxTString();
}

// Only the binding changes here; the ranges stay as they were until UpdateFromSource is called.
void CjrSceneGraphScale::SetSource(CjrSceneVariable* variable) {
    m_variable = variable;
    Recalc();
}

void CjrSceneGraphScale::UpdateFromSource() {
    const double lower = m_variable ? m_variable->GetLower() : 0.0;
    const double upper = m_variable ? m_variable->GetUpper() : 100.0;
    SetFullRangeValues(lower, upper);
    SetRange2Values(lower, upper);
    SetRange3Values(lower, upper);
    SetVisibleRangeValues(lower, upper);
    Recalc();
}

// ---- CjrSceneGraphStd ---------------------------------------------------------------------

CjrSceneGraphStd::CjrSceneGraphStd() {
    SetScales(&m_first, &m_second, &m_third);
}

CjrSceneGraphStd::~CjrSceneGraphStd() = default;

CxxDynamic& CjrSceneGraphStd::Creator() {
    return CxxDynamicCreator<CjrSceneGraphStd>::Instance("CjrSceneGraphStd");
}

void CjrSceneGraphStd::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    // Nested scales are stored in the order first, second, third; collected values and the item
    // list are not stored.
    m_first.Serialize(ar);
    // The first layout had no second scale: it keeps what it was made with.
    if (ar.IsStoring() || version >= 2)
        m_second.Serialize(ar);
    m_third.Serialize(ar);
    if (ar.IsLoading()) {
        SetScales(&m_first, &m_second, &m_third);
        m_index1 = m_index2 = -1;
    }
}

void CjrSceneGraphStd::ClearData() {
    m_first.m_values.clear();
    m_second.m_values.clear();
    m_third.m_values.clear();
    m_items.clear();
    m_index1 = m_index2 = -1;
}
