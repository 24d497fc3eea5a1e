// The pieces an expression is made of: tokens in written order, the postfix list that says
// in which order they are computed, and the keyword table that maps the operator and
// function words (string-table texts, so a language library can change them) to token
// kinds. The formula evaluator of the engine adds its own kinds from 1000 up.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <memory>
#include <vector>

class CxxArchive;
class CxxDynamic;

// Token kinds. The base evaluator owns 0 to 32; derived evaluators number theirs from
// kEvalFirstDerived.
enum EvalOpcode : std::int32_t {
    kEvalAdd = 0,
    kEvalSubtract = 1,
    kEvalMultiply = 2,
    kEvalDivide = 3,
    kEvalPower = 4,
    kEvalUnaryPlus = 5,
    kEvalNegate = 6,
    kEvalSquare = 7,
    kEvalSqrt = 8,
    kEvalSin = 9,
    kEvalCos = 10,
    kEvalExp = 11,
    kEvalLog = 12,
    kEvalOpenBracket = 13,
    kEvalCloseBracket = 14,
    kEvalNone = 15,
    kEvalNumber = 16,
    kEvalGreater = 17,
    kEvalLess = 18,
    kEvalGreaterEqual = 19,
    kEvalLessEqual = 20,
    kEvalEqual = 21,
    kEvalNotEqual = 22,
    kEvalAnd = 23,
    kEvalOr = 24,
    kEvalMod = 25,
    kEvalAbs = 26,
    kEvalRand = 27,
    kEvalTan = 28,
    kEvalAsin = 29,
    kEvalAcos = 30,
    kEvalAtan = 31,
    kEvalInt = 32,
    kEvalLastBase = 32,
    kEvalFirstDerived = 1000
};

// Functions take one argument; "mod" is written as a word but takes two operands.
constexpr bool EvalIsFunction(std::int32_t kind) {
    return (kind >= kEvalSqrt && kind <= kEvalLog) || (kind >= kEvalAbs && kind <= kEvalInt);
}
// What a primary refuses: a function word (or "mod") where an operand must stand.
constexpr bool EvalIsFunctionOrMod(std::int32_t kind) {
    return EvalIsFunction(kind) || kind == kEvalMod;
}
constexpr bool EvalIsComparison(std::int32_t kind) {
    return kind >= kEvalGreater && kind <= kEvalNotEqual;
}

// Data a derived evaluator hangs on its own tokens (the engine's references keep the
// objects they refer to). The base has none.
class CxxEvalTokenExtra {
public:
    CxxEvalTokenExtra() = default;
    virtual ~CxxEvalTokenExtra() = default;
    virtual void Serialize(CxxArchive& ar);
    // A new copy owned by the caller; the base has nothing to copy and returns null.
    virtual CxxEvalTokenExtra* Clone() const;
    static CxxDynamic& Creator();
};

class CxxEvalToken {
public:
    CxxEvalToken() = default;
    CxxEvalToken(const CxxEvalToken& other) { Assign(other); }
    CxxEvalToken(CxxEvalToken&& other) noexcept = default;
    CxxEvalToken& operator=(const CxxEvalToken& other) {
        if (this != &other)
            Assign(other);
        return *this;
    }
    CxxEvalToken& operator=(CxxEvalToken&& other) noexcept = default;
    virtual ~CxxEvalToken() = default;

    // Copies kind, value, text, operands and a clone of the extra; the classification
    // flags belong to one evaluator's last pass and stay as they are.
    void Assign(const CxxEvalToken& other);
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    std::int32_t kind = kEvalNone;
    // A number token's number; after each evaluation, what the token computed.
    double value = 0.0;
    // The display text; the texts of all tokens joined give the expression's display form.
    CxxTString text;
    // Indexes into the token list, -1 for none: the left operand or the argument, and the
    // right operand.
    std::int32_t first = -1;
    std::int32_t second = -1;
    std::unique_ptr<CxxEvalTokenExtra> extra;
    bool usedAsArithmeticOperand = false;
    bool usedAsLogicOperand = false;
};

class CxxEvalTokenV : public std::vector<CxxEvalToken> {
public:
    using std::vector<CxxEvalToken>::vector;
    virtual ~CxxEvalTokenV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// Token indexes in evaluation order; the last one is the root of the expression.
class CxxEvalPostfixV : public std::vector<std::int32_t> {
public:
    using std::vector<std::int32_t>::vector;
    virtual ~CxxEvalPostfixV() = default;
    // Loading appends to what the list holds.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CxxEvalKeyword {
public:
    CxxEvalKeyword() = default;
    CxxEvalKeyword(std::int32_t c, CxxTString t) : code(c), text(std::move(t)) {}
    virtual ~CxxEvalKeyword() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    std::int32_t code = kEvalNone;
    CxxTString text;
};

class CxxEvalKeywordV : public std::vector<CxxEvalKeyword> {
public:
    using std::vector<CxxEvalKeyword>::vector;
    virtual ~CxxEvalKeywordV() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Derived evaluators append their words after the base's (CxxEval::InitKeywords).
    void Add(std::int32_t code, const CxxTString& text) { emplace_back(code, text); }
    // The code of the first keyword whose whole text stands at the position, with the
    // length of that text; kEvalNone and 0 when none does. The first match wins, not the
    // longest, and no word boundary is required after it.
    std::int32_t Find(const CxxTString& text, int position, int& length) const;
};

// The process-wide keyword table.
CxxEvalKeywordV& CxxEvalKeywords();

// The symbol texts of expressions as loaded from the string table, the single characters
// the parser compares with, and the display text of each base kind that has a fixed one.
struct CxxEvalSymbols {
    CxxTString openBracket, closeBracket, plus, minus, times, divide, power;
    CxxTString digits[10];
    CxxTString decimal, square, sqrt, sin, cos, exp, log, listSeparator;
    CxxTString greater, less, equal, notEqual, andWord, orWord, mod, abs, greaterEqual, lessEqual;
    CxxTString rand, tan, asin, acos, atan, intWord;

    // First characters of the texts above; 0 when a text is empty.
    char16_t decimalChar = u'.';
    char16_t plusChar = 0, minusChar = 0, timesChar = 0, divideChar = 0, powerChar = 0;
    char16_t openChar = 0, closeChar = 0, listChar = 0, greaterChar = 0, lessChar = 0, equalChar = 0;

    // Display texts by kind; empty for kinds whose text is their source (5, 15, 16).
    CxxTString display[kEvalLastBase + 1];
};
const CxxEvalSymbols& CxxEvalSymbolTexts();
// Loads the symbols and fills the keyword table (CxxEval::InitKeywords calls it).
bool CxxEvalLoadSymbols();
void CxxEvalForgetSymbols();

// True when `word` stands in `text` at `position`, character for character (an empty
// word matches anywhere inside the text or at its end).
bool MatchTextAt(const CxxTString& text, int position, const CxxTString& word);
// A letter or "_" at the position: `end` becomes the position after the letters, digits
// and "_" that follow. On false `end` is the position itself.
bool IsIdentifierAt(const CxxTString& text, int position, int& end);
// The number at the position (at most 255 characters are looked at; the formula decimal
// character reads as the point). Fails on overflow (value plus or minus HUGE_VAL) and on
// underflow or no number (value 0).
bool ScanNumberAt(const CxxTString& text, int position, double& value, int& end);
