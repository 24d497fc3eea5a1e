/*
 * Keeps a collection of units and of relations between named parameters, stores it through the
 * archive, and links each parameter to a unit by its position in the unit list. A world that is
 * empty after Serialize copies the shared default data, then resolves the units of all its
 * relations, adding a unit where none matches. The relation list inside the world data owns its
 * relations; a list without the owning flag merely points at them, so the owning list has to be
 * read from an archive first.
 */
#include "engine/language/CjeWorld.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"

#include <memory>

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Every character above 0x7f counts as a letter, so accented and Greek names work as identifiers,
// and so do signs such as the degree sign.
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c > 0x7f && !IsSpace(c));
}

bool IsIdentStart(char16_t c) {
    return IsLetter(c) || c == u'_';
}

bool IsIdentPart(char16_t c) {
    return IsIdentStart(c) || (c >= u'0' && c <= u'9');
}

CxxTString Trim(const CxxTString& text) {
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && IsSpace(text[a]))
        ++a;
    while (b > a && IsSpace(text[b - 1]))
        --b;
    return text.substr(a, b - a);
}

// Whether the ";"-separated list holds the text as one of its trimmed entries.
bool ListHolds(const CxxTString& list, const CxxTString& text) {
    // For the list "m; cm ;km" and the text "cm" the second entry matches after trimming. The text
    // itself is not trimmed and case matters. An empty list has one empty entry, so it holds the
    // empty text.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = list.find(u';', start);
        if (Trim(list.substr(start, end == CxxTString::npos ? CxxTString::npos : end - start)) == text)
            return true;
        if (end == CxxTString::npos)
            return false;
        // After a closing ";" this equals the list's length, which substr still accepts; the last
        // entry is then empty.
        start = end + 1;
    }
}

// A count read from the file cannot exceed the bytes that are left: each element takes at
// least one, so a damaged count fails before anything is allocated for it.
std::uint32_t ReadCount(CxxArchive& ar) {
    const std::uint32_t count = ar.ReadUInt32();
    if (count > ar.BytesLeft())
        ar.Fail(CxxArchive::kErrorFormat);
    return count;
}

} // namespace

// --- units ---

CxxDynamic& CjeWUnit::Creator() {
    return CxxDynamicCreator<CjeWUnit>::Instance("CjeWUnit");
}

void CjeWUnit::Set(const CxxTString& first, const CxxTString& second, const CxxTString& third) {
    m_first = first;
    m_second = second;
    m_third = third;
}

// The name has to be in the first list, while the unit text may be in either of the other two. An
// empty unit text matches where one of those two lists has an empty entry.
bool CjeWUnit::Matches(const CxxTString& name, const CxxTString& unitText) const {
    if (!ListHolds(m_first, name))
        return false;
    return ListHolds(m_second, unitText) || ListHolds(m_third, unitText);
}

void CjeWUnit::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_first);
    ar.Exchange(m_second);
    ar.Exchange(m_third);
}

CxxDynamic& CjeWUnitV::Creator() {
    return CxxDynamicCreator<CjeWUnitV>::Instance("CjeWUnitV");
}

void CjeWUnitV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        for (CjeWUnit& unit : *this)
            unit.Serialize(ar);
        return;
    }
    resize(ReadCount(ar));
    for (CjeWUnit& unit : *this)
        unit.Serialize(ar);
}

// --- parameters ---

CxxDynamic& CjeWParam::Creator() {
    return CxxDynamicCreator<CjeWParam>::Instance("CjeWParam");
}

void CjeWParam::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_firstText);
    ar.Exchange(m_name);
    ar.Exchange(m_unitText);
    if (ar.IsStoring()) {
        ar.WriteInt32(m_unitIndex);
        ar.WriteInt32(m_second);
        ar.WriteInt32(m_objectSlot);
        return;
    }
    // The index is stored as it is and not looked up again on reading, so it holds only while the
    // unit list keeps its order.
    m_unitIndex = ar.ReadInt32();
    m_second = ar.ReadInt32();
    m_objectSlot = ar.ReadInt32();
}

// Looks for a matching unit and, if there is none, adds one with the name in the first two lists
// and the unit text in the third, then searches again. A parameter with neither name nor unit text
// adds nothing and keeps -1. Two parameters "d" in "m" share one unit: the first adds it, the
// second finds it.
void CjeWParam::ResolveUnit(CjeWorldData& data) {
    m_unitIndex = data.FindUnit(m_name, m_unitText);
    if (m_unitIndex >= 0 || (m_name.empty() && m_unitText.empty()))
        return;
    data.AddUnit(m_name, m_name, m_unitText);
    m_unitIndex = data.FindUnit(m_name, m_unitText);
}

CxxDynamic& CjeWParamV::Creator() {
    return CxxDynamicCreator<CjeWParamV>::Instance("CjeWParamV");
}

void CjeWParamV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        for (CjeWParam& param : *this)
            param.Serialize(ar);
        return;
    }
    resize(ReadCount(ar));
    for (CjeWParam& param : *this)
        param.Serialize(ar);
}

// --- relations ---

CxxDynamic& CjeWRelation::Creator() {
    return CxxDynamicCreator<CjeWRelation>::Instance("CjeWRelation");
}

void CjeWRelation::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_result.Serialize(ar);
    m_inputs.Serialize(ar);
    ar.Exchange(m_text);
    if (ar.IsStoring()) {
        ar.WriteInt32(m_value);
        return;
    }
    m_value = ar.ReadInt32();
    // The flag is not stored but worked out from the text and the result's name, so both must have
    // been read by now.
    ComputeSelfReference();
}

// The result is tried before the inputs, so it wins when an input has the same name.
CjeWParam* CjeWRelation::FindParam(const CxxTString& name) {
    if (m_result.m_name == name)
        return &m_result;
    for (CjeWParam& param : m_inputs)
        if (param.m_name == name)
            return &param;
    return nullptr;
}

// Looks for the result's name as a whole identifier to the right of the first "=". In "x = x0 + x"
// the first hit widens to "x0" and is passed over, while the last is exactly "x" and sets the
// flag. Without an "=" or a name the flag is false.
bool CjeWRelation::ComputeSelfReference() {
    m_selfReference = false;
    const std::size_t equals = m_text.find(u'=');
    const CxxTString& name = m_result.m_name;
    if (equals == CxxTString::npos || name.empty())
        return false;
    const CxxTString right = Trim(m_text.substr(equals + 1));
    for (std::size_t at = right.find(name); at != CxxTString::npos; at = right.find(name, at + 1)) {
        // A letter or underscore before the hit means it lies inside a longer name. A digit does
        // not rule it out, so the x in "2x" counts.
        if (at > 0 && (IsLetter(right[at - 1]) || right[at - 1] == u'_'))
            continue;
        if (!IsIdentStart(right[at]))
            continue;
        std::size_t end = at + 1;
        while (end < right.size() && IsIdentPart(right[end]))
            ++end;
        if (right.compare(at, end - at, name) == 0 && end - at == name.size()) {
            m_selfReference = true;
            return true;
        }
    }
    return false;
}

CjeWRelationPV::~CjeWRelationPV() {
    Clear();
}

CxxDynamic& CjeWRelationPV::Creator() {
    return CxxDynamicCreator<CjeWRelationPV>::Instance("CjeWRelationPV");
}

// Deletes the relations only in an owning list; otherwise just the pointers are dropped.
void CjeWRelationPV::Clear() {
    if (m_owning)
        while (!empty()) {
            delete back();
            pop_back();
        }
    clear();
}

void CjeWRelationPV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        for (CjeWRelation* relation : *this)
            ArchiveWriteObjectPtr(ar, relation);
        return;
    }
    Clear();
    const std::uint32_t count = ReadCount(ar);
    // The null fill lets Clear run on a list whose reading stopped halfway, as deleting a null
    // pointer does nothing.
    resize(count, nullptr);
    for (CjeWRelation*& relation : *this) {
        if (m_owning) {
            // An owned relation read before would end up with two owners.
            relation = ArchiveReadOwnedPtr<CjeWRelation>(ar).release();
        } else {
            // The owning list reads its relations whole and refuses one read before: a
            // relation met first here could never be claimed.
            ArchiveReadEarlier(ar, relation);
        }
    }
}

// --- world data ---

CjeWorldData::CjeWorldData() {
    // Must be set before the first relation is added or read, since it decides both how relations
    // are read and whether Clear deletes them.
    m_relations.m_owning = true;
}

CjeWorldData::~CjeWorldData() {
    Clear();
}

CxxDynamic& CjeWorldData::Creator() {
    return CxxDynamicCreator<CjeWorldData>::Instance("CjeWorldData");
}

void CjeWorldData::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_units.Serialize(ar);
    m_relations.Serialize(ar);
}

int CjeWorldData::FindUnit(const CxxTString& name, const CxxTString& unitText) const {
    for (std::size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i].Matches(name, unitText))
            return static_cast<int>(i);
    return -1;
}

CjeWUnit& CjeWorldData::AddUnit(const CxxTString& first, const CxxTString& second, const CxxTString& third) {
    m_units.emplace_back();
    m_units.back().Set(first, second, third);
    return m_units.back();
}

// The unique_ptr holds the relation until the list has taken it, so nothing leaks if push_back
// throws. The list is the owner afterwards; the caller's pointer is borrowed.
CjeWRelation* CjeWorldData::AddRelation() {
    auto relation = std::make_unique<CjeWRelation>();
    m_relations.push_back(relation.get());
    return relation.release();
}

// Makes new relations instead of sharing pointers, because each world data deletes its own. Units
// are replaced, while relations are added after those already present. Copying onto itself has to
// be refused: the loop would grow the list it is walking.
void CjeWorldData::CopyFrom(const CjeWorldData& other) {
    if (&other == this)
        return;
    m_units = other.m_units;
    for (const CjeWRelation* from : other.m_relations) {
        if (!from)
            continue;
        CjeWRelation* to = AddRelation();
        to->m_text = from->m_text;
        to->m_result = from->m_result;
        to->m_inputs = from->m_inputs;
        to->m_value = from->m_value;
        to->m_selfReference = from->m_selfReference;
    }
}

void CjeWorldData::ResolveUnits() {
    for (CjeWRelation* relation : m_relations) {
        if (!relation)
            continue;
        relation->m_result.ResolveUnit(*this);
        for (CjeWParam& param : relation->m_inputs)
            param.ResolveUnit(*this);
    }
}

void CjeWorldData::Clear() {
    m_relations.Clear();
    m_units.clear();
}

// --- worlds ---

CxxDynamic& CjeWorldDefault::Creator() {
    return CxxDynamicCreator<CjeWorldDefault>::Instance("CjeWorldDefault");
}

// Created on the first call and shared by all worlds; it has no content until its data is filled,
// for instance by Serialize.
CjeWorldDefault& CjeWorldDefault::Instance() {
    static CjeWorldDefault world;
    return world;
}

void CjeWorldDefault::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_data.Serialize(ar);
}

CxxDynamic& CjeWorld::Creator() {
    return CxxDynamicCreator<CjeWorld>::Instance("CjeWorld");
}

bool CjeWorld::LoadDefaults() {
    m_data.CopyFrom(CjeWorldDefault::Instance().m_data);
    // Comes after the copy because it needs the copied relations, and it may add units to this
    // world's list while leaving the shared defaults untouched.
    m_data.ResolveUnits();
    return true;
}

void CjeWorld::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_data.Serialize(ar);
    if (m_data.IsEmpty())
        LoadDefaults();
}
