// A model variable's rule phrases: its own words for comparing it with a number or for
// setting it to one, so that a rule can read "the tank is full" in place of "Level is
// greater than 30". The variable owns one table; sentences look phrases up by kind and
// the number as written.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/channels/CjeChannelVariable.h"

#include <cstdint>
#include <memory>
#include <vector>

class CjeSOB;
class CxxArchive;
class CxxDynamic;

class CjeDescText {
public:
    CjeDescText() = default;
    CjeDescText(std::int32_t kind, double value, const CxxTString& text, const CxxTString& phrase)
        : m_kind(kind), m_value(value), m_text(text), m_phrase(phrase) {}
    CjeDescText(const CjeDescText&) = default;
    CjeDescText& operator=(const CjeDescText&) = default;
    virtual ~CjeDescText() = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // 31 for a verb, 32 to 37 for a comparison.
    std::int32_t m_kind = 31;
    double m_value = 0;
    CxxTString m_text{u"0"};
    CxxTString m_phrase;
};

class CjeDescTextV : public CjeVariableTexts, public std::vector<CjeDescText> {
public:
    CjeDescTextV() = default;
    CjeDescTextV(const CjeDescTextV&) = default;
    CjeDescTextV& operator=(const CjeDescTextV&) = default;
    ~CjeDescTextV() override = default;

    void Serialize(CxxArchive& ar) override;
    bool IsEmpty() const override { return empty(); }
    static CxxDynamic& Creator();
    static std::unique_ptr<CjeVariableTexts> Make();

    int Count() const { return static_cast<int>(size()); }
    // The first entry of the kind with exactly that value (or text); -1 when none.
    int FindByValue(int kind, double value) const;
    int FindByText(int kind, const CxxTString& text) const;
    // Replaces the entry of the kind and value, or appends one; false (nothing changed)
    // only when memory runs out.
    bool SetEntry(int kind, double value, const CxxTString& text, const CxxTString& phrase);
    bool EraseAt(int index);
};

// The rule phrases of a model variable (kinds 10, 21, 22); null for any other object.
CjeDescTextV* DescTextsOf(CjeSOB* object);
