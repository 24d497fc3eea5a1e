// The words of a model sentence: the token kinds with the groups the grammar asks about,
// the token itself, the vector of tokens a sentence is made of, and the program-wide
// word slots from which the text of each kind is taken.
#pragma once

#include "core/CxxTString.h"

#include <array>
#include <cstdint>
#include <vector>

class CjeSOB;
class CjeSOBNamer;
class CxxArchive;
class CxxDynamic;

// The kind number of a token; the grammar (CjeDesc) says where each may stand.
enum DescTokenKind : std::int32_t {
    kDescNone = 0,
    kDescComma = 1,
    kDescAnd = 2,
    kDescOr = 3,
    kDescThe = 4,
    kDescChangeIn = 5,
    kDescRateOfChange = 6,
    kDescDependsOn = 7,
    kDescSumOf = 8,
    kDescDifference = 9,
    kDescActionSumOf = 10,
    kDescActionDifference = 11,
    kDescObject = 12,
    kDescIncreases = 13,
    kDescDecreases = 14,
    kDescIncreasesAs = 15,
    kDescDecreasesAs = 16,
    kDescIncreasesRatio = 17,
    kDescDecreasesRatio = 18,
    kDescProportional = 19,
    kDescInversely = 20,
    kDescEqualTo = 21,
    kDescGreater = 22,
    kDescLess = 23,
    kDescGreaterEqual = 24,
    kDescLessEqual = 25,
    kDescEqual = 26,
    kDescNotEqual = 27,
    kDescJoinAnd = 28,
    kDescJoinOr = 29,
    kDescNumber = 30,
    kDescRuleVerb = 31,
    kDescRuleGreater = 32,
    kDescRuleNotEqual = 37,
};

inline bool IsDescObjectKind(int kind) {
    return kind == 5 || kind == 6 || kind == 12;
}
inline bool IsDescOperandKind(int kind) {
    return IsDescObjectKind(kind) || kind == 30;
}
inline bool IsDescSuffixKind(int kind) {
    return kind == 13 || kind == 14;
}
inline bool IsDescRelationKind(int kind) {
    return kind >= 15 && kind <= 20;
}
inline bool IsDescOrRelationKind(int kind) {
    return kind == 15 || kind == 16;
}
inline bool IsDescComparisonKind(int kind) {
    return kind >= 22 && kind <= 27;
}
// A variable's own phrase standing for a verb (31) or a comparison (32 to 37).
inline bool IsDescRuleTextKind(int kind) {
    return kind >= 31 && kind <= 37;
}

class CjeDescToken {
public:
    CjeDescToken() = default;
    CjeDescToken(std::int32_t kind, CjeSOB* object, const CxxTString& text = CxxTString())
        : m_kind(kind), m_object(object), m_text(text) {}
    virtual ~CjeDescToken() = default;
    CjeDescToken(const CjeDescToken&) = default;
    CjeDescToken& operator=(const CjeDescToken&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Assign(const CjeDescToken& token) { *this = token; }
    // The object's text in formulae and sentences: the namer's when there is one, else
    // its name or symbol; "?" without an object.
    void GetLabel(CxxTString& text, CjeSOBNamer* namer, bool useName) const;

    std::int32_t m_kind = 0;
    // Shared with the document's lists, never owned.
    CjeSOB* m_object = nullptr;
    CxxTString m_text;
    std::int32_t m_clauseKind = 0;
    // 0 first of its list (or in none), 1 continuing it, 2 last of two or more.
    std::int32_t m_joiner = 0;
};

class CjeDescTokenV : public std::vector<CjeDescToken> {
public:
    CjeDescTokenV() = default;
    CjeDescTokenV(const CjeDescTokenV&) = default;
    CjeDescTokenV& operator=(const CjeDescTokenV&) = default;
    virtual ~CjeDescTokenV() = default;

    virtual void Serialize(CxxArchive& ar);
    // Tokens holding the object hold none afterwards; nothing else changes.
    virtual void DropObject(CjeSOB* object);
    static CxxDynamic& Creator();

    int Count() const { return static_cast<int>(size()); }
};

// The word slot of a kind, in the statement form or in the form used inside an action.
int GetDescWord(int kind, bool actionForm);
inline constexpr int kDescWordSlots = 38;
// The phrases of the slots, loaded from the string table on first use.
const std::array<CxxTString, kDescWordSlots>& DescWords();
// The phrase of a kind's slot.
const CxxTString& DescWordOf(int kind, bool actionForm);
