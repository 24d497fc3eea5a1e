// The scene classes: a scene's binding to one value source (CjrSceneVariable, with a cache
// of the source's range, value, colour and decimals), a graph scale that follows such a
// binding (CjrSceneGraphScale) and the standard graph with three of those scales
// (CjrSceneGraphStd). The Model window's bar and graph boxes hold them by value and store
// them with the document.
#pragma once

#include "core/CxxTString.h"
#include "framework/graph/CaaGraph.h"
#include "framework/graph/CaaGraphItemV.h"
#include "framework/graph/CaaGraphScale.h"

#include <cstdint>

class CjrSceneSource;
class CjrSceneVariable;
class CxxArchive;
class CxxDynamic;

// What an owner's callback is given for a link query (notification code 2).
struct CjrSceneLinkRecord {
    bool (*callback)(CjrSceneLinkRecord& record) = nullptr;
    CjrSceneVariable* variable = nullptr;
    CjrSceneSource* source = nullptr;
    void* context = nullptr;
};

class CjrSceneVariable {
public:
    static constexpr double kNoValue = -999999.0;
    static constexpr std::int32_t kNoColour = 0x02000000;

    CjrSceneVariable() = default;
    CjrSceneVariable(const CjrSceneVariable&) = delete;
    CjrSceneVariable& operator=(const CjrSceneVariable&) = delete;
    virtual ~CjrSceneVariable();

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Reads the five cached values from the source (the unbound answers without one);
    // true when any of them changed.
    bool Refresh();
    // Codes: 0 drop the source when it is `object`, 1 refresh when it is `object`, 2 ask the
    // record's callback, 3 drop whatever source there is.
    bool OnLinkNotify(const void* object, int code, CjrSceneLinkRecord* record);

    void SetSource(CjrSceneSource* source) { m_source = source; }
    CjrSceneSource* GetSource() const { return m_source; }
    double GetUpper() const;
    double GetLower() const;
    std::int32_t GetDecimals() const;
    std::int32_t GetColour() const;
    CxxTString GetName() const;
    CxxTString GetUnits() const;

    double CachedUpper() const { return m_upper; }
    double CachedLower() const { return m_lower; }
    double CachedValue() const { return m_value; }
    std::int32_t CachedColour() const { return m_colour; }
    std::int32_t CachedDecimals() const { return m_decimals; }

    CxxTString m_text1;
    CxxTString m_text2;

private:
    CjrSceneSource* m_source = nullptr;
    double m_upper = 100.0;
    double m_lower = 0.0;
    double m_value = kNoValue;
    std::int32_t m_colour = kNoColour;
    std::int32_t m_decimals = 1;
};

class CjrSceneGraphScale : public CaaGraphScale {
public:
    CjrSceneGraphScale() = default;
    ~CjrSceneGraphScale() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool IsAvailable() const override;
    int GetDecimals() const override;
    COLORREF GetColour() const override;
    double GetValue(int index) const override;
    int GetValueCount() const override { return static_cast<int>(m_values.size()); }
    void GetName(CxxTString& text) const override;
    void GetUnits(CxxTString& text) const override;

    void SetSource(CjrSceneVariable* variable);
    CjrSceneVariable* GetSource() const { return m_variable; }
    // The four ranges follow the source's lower and upper bounds (0 to 100 without one).
    void UpdateFromSource();

    CaaGraphRealV m_values;

private:
    CjrSceneVariable* m_variable = nullptr;
};

class CjrSceneGraphStd : public CaaGraphStd {
public:
    CjrSceneGraphStd();
    ~CjrSceneGraphStd() override;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Empties the values of the three scales and the item list; no current positions.
    void ClearData();

    CjrSceneGraphScale m_first;
    CjrSceneGraphScale m_second;
    CjrSceneGraphScale m_third;
    CaaGraphItemV m_items;
    std::int32_t m_index1 = -1;
    std::int32_t m_index2 = -1;
    std::int32_t m_flag = 0;
};
