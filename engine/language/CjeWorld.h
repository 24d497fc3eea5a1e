// The world of units, parameters and relations: a stored table of physical relations
// ("left = right") whose parameters carry a name, a unit text and the unit entry they
// belong to. The formula pages' namer resolves names through a relation's parameters.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

class CjeWUnit {
public:
    virtual ~CjeWUnit() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    void Set(const CxxTString& first, const CxxTString& second, const CxxTString& third);
    bool Matches(const CxxTString& name, const CxxTString& unitText) const;

    CxxTString m_first, m_second, m_third;
};

class CjeWUnitV : public std::vector<CjeWUnit> {
public:
    virtual ~CjeWUnitV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CjeWorldData;

class CjeWParam {
public:
    virtual ~CjeWParam() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    void ResolveUnit(CjeWorldData& data);

    CxxTString m_firstText, m_name, m_unitText;
    std::int32_t m_unitIndex = -1;
    std::int32_t m_second = 0;
    // -1 is the output of the formula being defined; else an index into the sentence's objects.
    std::int32_t m_objectSlot = -1;
};

class CjeWParamV : public std::vector<CjeWParam> {
public:
    virtual ~CjeWParamV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CjeWRelation {
public:
    virtual ~CjeWRelation() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    CjeWParam* FindParam(const CxxTString& name);
    bool ComputeSelfReference();

    CjeWParam m_result;
    CjeWParamV m_inputs;
    CxxTString m_text;
    bool m_selfReference = false;
    std::int32_t m_value = 0;
};

class CjeWRelationPV : public std::vector<CjeWRelation*> {
public:
    CjeWRelationPV() = default;
    CjeWRelationPV(const CjeWRelationPV&) = delete;
    CjeWRelationPV& operator=(const CjeWRelationPV&) = delete;
    virtual ~CjeWRelationPV();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    void Clear();

    bool m_owning = false;
};

class CjeWorldData {
public:
    CjeWorldData();
    CjeWorldData(const CjeWorldData&) = delete;
    CjeWorldData& operator=(const CjeWorldData&) = delete;
    virtual ~CjeWorldData();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    int FindUnit(const CxxTString& name, const CxxTString& unitText) const;
    CjeWUnit& AddUnit(const CxxTString& first, const CxxTString& second, const CxxTString& third);
    CjeWRelation* AddRelation();
    void CopyFrom(const CjeWorldData& other);
    void ResolveUnits();
    void Clear();
    bool IsEmpty() const { return m_units.empty() && m_relations.empty(); }

    CjeWUnitV m_units;
    CjeWRelationPV m_relations;
};

class CjeWorldDefault {
public:
    virtual ~CjeWorldDefault() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    // The program-wide default, empty from start to exit.
    static CjeWorldDefault& Instance();

    CjeWorldData m_data;
};

class CjeWorld {
public:
    virtual ~CjeWorld() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    bool LoadDefaults();

    CjeWorldData m_data;
};
