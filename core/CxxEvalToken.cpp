/*
 * Two jobs share this code: saving and loading expression tokens and their evaluation order, and
 * turning characters at a position into words, identifiers and numbers. CxxEvalLoadSymbols has to
 * run before keywords can be found, because it fills both the shared symbol set and the keyword
 * table. CxxEvalKeywordV::Find then walks that table through MatchTextAt, while ScanNumberAt takes
 * its decimal character from the symbol set. Both are process-wide and changed without a lock
 * here. The serializers read back exactly the sequence they wrote, so the two branches of each
 * must stay in step.
 */
#include "core/CxxEvalToken.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "resources/resource.h"

#include <cmath>
#include <locale.h>
#include <new>
#include <stdexcept>
#include <wctype.h>

namespace {

// Until symbols are loaded this holds the defaults: the decimal character is a point, so
// ScanNumberAt already works, while the operator characters are 0 and the texts empty.
CxxEvalSymbols g_symbols;

// A symbol from the message table; a text a language library lacks stays empty and so
// matches nothing.
CxxTString LoadSymbol(UINT id) {
    CxxTString s;
    if (!CxxMessages().LoadText(id, s))
        s.clear();
    return s;
}

char16_t FirstChar(const CxxTString& s) {
    return s.empty() ? char16_t(0) : s[0];
}

} // namespace

// --- CxxEvalTokenExtra ------------------------------------------------------------------------

CxxDynamic& CxxEvalTokenExtra::Creator() {
    return CxxDynamicCreator<CxxEvalTokenExtra>::Instance("CxxEvalTokenExtra");
}

// Only the class record is exchanged; a derived extra that carries data has to override this, and
// Clone as well, or its data is lost on save and on copy.
void CxxEvalTokenExtra::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
}

CxxEvalTokenExtra* CxxEvalTokenExtra::Clone() const {
    return nullptr;
}

// --- CxxEvalToken ---------------------------------------------------------------------------

CxxDynamic& CxxEvalToken::Creator() {
    return CxxDynamicCreator<CxxEvalToken>::Instance("CxxEvalToken");
}

void CxxEvalToken::Assign(const CxxEvalToken& other) {
    kind = other.kind;
    value = other.value;
    text = other.text;
    first = other.first;
    second = other.second;
    // The clone gives each token its own extra, as unique_ptr demands. An extra whose class leaves
    // Clone at the base version arrives as null in the copy.
    extra.reset(other.extra ? other.extra->Clone() : nullptr);
}

void CxxEvalToken::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // The order of these five fields is the stored layout; changing it makes existing archives
    // unreadable.
    ar.Exchange(kind, value, text, first, second);
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, extra.get());
    } else {
        extra = ArchiveReadOwnedPtr<CxxEvalTokenExtra>(ar);
        // The flags are not archived, so a token loaded over a used one would otherwise keep the
        // classification of its earlier expression.
        usedAsArithmeticOperand = false;
        usedAsLogicOperand = false;
    }
}

// --- lists ----------------------------------------------------------------------------------

CxxDynamic& CxxEvalTokenV::Creator() {
    return CxxDynamicCreator<CxxEvalTokenV>::Instance("CxxEvalTokenV");
}

void CxxEvalTokenV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        for (auto& t : *this)
            t.Serialize(ar);
    } else {
        std::uint32_t count = ar.ReadUInt32();
        // Kind, value, operands, the shortest text and a null extra tag.
        ar.CheckCount(count, 23);
        clear();
        // After the clear, resize builds default tokens, so nothing of the old list survives into
        // the loaded one.
        resize(count);
        for (auto& t : *this)
            t.Serialize(ar);
    }
}

CxxDynamic& CxxEvalPostfixV::Creator() {
    return CxxDynamicCreator<CxxEvalPostfixV>::Instance("CxxEvalPostfixV");
}

void CxxEvalPostfixV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteUInt32(static_cast<std::uint32_t>(size()));
        for (std::int32_t i : *this)
            ar.WriteInt32(i);
    } else {
        std::uint32_t count = ar.ReadUInt32();
        ar.CheckCount(count, 4);
        // Loaded indexes go behind those already held, hence size() + count. A caller that wants
        // only the stored list must clear this one first.
        reserve(size() + count);
        for (std::uint32_t i = 0; i < count; ++i)
            push_back(ar.ReadInt32());
    }
}

CxxDynamic& CxxEvalKeyword::Creator() {
    return CxxDynamicCreator<CxxEvalKeyword>::Instance("CxxEvalKeyword");
}

// Code and text do not pass through the archive; they come from the string table when the symbols
// are loaded.
void CxxEvalKeyword::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
}

CxxDynamic& CxxEvalKeywordV::Creator() {
    return CxxDynamicCreator<CxxEvalKeywordV>::Instance("CxxEvalKeywordV");
}

void CxxEvalKeywordV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
}

// Table order decides between words that begin alike. With "sin" in the table, "single" at
// position 0 gives the sine code and length 3, so a caller that wants whole words must check what
// follows.
std::int32_t CxxEvalKeywordV::Find(const CxxTString& text, int position, int& length) const {
    for (const auto& k : *this) {
        // An empty keyword (a text missing from a language library) would match everywhere.
        if (!k.text.empty() && MatchTextAt(text, position, k.text)) {
            length = k.text.GetLength();
            return k.code;
        }
    }
    length = 0;
    return kEvalNone;
}

// Callers get the table itself, not a copy, and may append to it. The reference stays good across
// a reload, but pointers to its entries do not.
CxxEvalKeywordV& CxxEvalKeywords() {
    static CxxEvalKeywordV table;
    return table;
}

// --- symbols --------------------------------------------------------------------------------

const CxxEvalSymbols& CxxEvalSymbolTexts() {
    return g_symbols;
}

// Everything is built in locals and installed at the end, so an exception during loading leaves
// the previous symbols and keywords in force.
bool CxxEvalLoadSymbols() {
    CxxEvalSymbols s;
    s.openBracket = LoadSymbol(IDS_EVAL_OPEN_BRACKET);
    s.closeBracket = LoadSymbol(IDS_EVAL_CLOSE_BRACKET);
    s.plus = LoadSymbol(IDS_EVAL_PLUS);
    s.minus = LoadSymbol(IDS_EVAL_MINUS);
    s.times = LoadSymbol(IDS_EVAL_TIMES);
    s.divide = LoadSymbol(IDS_EVAL_DIVIDE);
    s.power = LoadSymbol(IDS_EVAL_POWER);
    // The ten digit ids must be consecutive in the resource header, because each is computed from
    // the id of digit 0.
    for (int i = 0; i < 10; ++i)
        s.digits[i] = LoadSymbol(IDS_EVAL_DIGIT_0 + static_cast<UINT>(i));
    s.decimal = LoadSymbol(IDS_FORMULA_DECIMAL);
    s.square = LoadSymbol(IDS_EVAL_SQUARE);
    s.sqrt = LoadSymbol(IDS_EVAL_SQRT);
    s.sin = LoadSymbol(IDS_EVAL_SIN);
    s.cos = LoadSymbol(IDS_EVAL_COS);
    s.exp = LoadSymbol(IDS_EVAL_EXP);
    s.log = LoadSymbol(IDS_EVAL_LOG);
    s.listSeparator = LoadSymbol(IDS_EVAL_LIST_SEPARATOR);
    s.greater = LoadSymbol(IDS_EVAL_GREATER);
    s.less = LoadSymbol(IDS_EVAL_LESS);
    s.equal = LoadSymbol(IDS_EVAL_EQUAL);
    s.notEqual = LoadSymbol(IDS_EVAL_NOT_EQUAL);
    s.andWord = LoadSymbol(IDS_EVAL_AND);
    s.orWord = LoadSymbol(IDS_EVAL_OR);
    s.mod = LoadSymbol(IDS_EVAL_MOD);
    s.abs = LoadSymbol(IDS_EVAL_ABS);
    s.greaterEqual = LoadSymbol(IDS_EVAL_GREATER_EQUAL);
    s.lessEqual = LoadSymbol(IDS_EVAL_LESS_EQUAL);
    s.rand = LoadSymbol(IDS_EVAL_RAND);
    s.tan = LoadSymbol(IDS_EVAL_TAN);
    s.asin = LoadSymbol(IDS_EVAL_ASIN);
    s.acos = LoadSymbol(IDS_EVAL_ACOS);
    s.atan = LoadSymbol(IDS_EVAL_ATAN);
    s.intWord = LoadSymbol(IDS_EVAL_INT);

    // The inverse functions read sin⁻¹, cos⁻¹ and tan⁻¹.
    for (CxxTString* t : {&s.asin, &s.acos, &s.atan})
        t->Replace(u"-1", u"\u207B\u00B9");

    // A missing decimal text falls back to the point instead of 0, so numbers can still be
    // scanned.
    s.decimalChar = s.decimal.empty() ? u'.' : s.decimal[0];
    s.plusChar = FirstChar(s.plus);
    s.minusChar = FirstChar(s.minus);
    s.timesChar = FirstChar(s.times);
    s.divideChar = FirstChar(s.divide);
    s.powerChar = FirstChar(s.power);
    s.openChar = FirstChar(s.openBracket);
    s.closeChar = FirstChar(s.closeBracket);
    s.listChar = FirstChar(s.listSeparator);
    s.greaterChar = FirstChar(s.greater);
    s.lessChar = FirstChar(s.less);
    s.equalChar = FirstChar(s.equal);

    // Binary operators get a space on both sides: "+" is displayed as " + ". A missing text
    // therefore becomes two spaces, not an empty string.
    auto spaced = [](const CxxTString& t) { return CxxTString(u" " + t + u" "); };
    s.display[kEvalAdd] = spaced(s.plus);
    s.display[kEvalSubtract] = spaced(s.minus);
    s.display[kEvalMultiply] = spaced(s.times);
    s.display[kEvalDivide] = spaced(s.divide);
    s.display[kEvalPower] = s.power;
    // Negation has a space only in front, which sets it apart from subtraction and keeps the sign
    // next to its operand.
    s.display[kEvalNegate] = CxxTString(u" " + s.minus);
    s.display[kEvalSquare] = s.square;
    s.display[kEvalSqrt] = s.sqrt;
    s.display[kEvalSin] = s.sin;
    s.display[kEvalCos] = s.cos;
    s.display[kEvalExp] = s.exp;
    s.display[kEvalLog] = s.log;
    s.display[kEvalOpenBracket] = s.openBracket;
    s.display[kEvalCloseBracket] = s.closeBracket;
    s.display[kEvalGreater] = spaced(s.greater);
    s.display[kEvalLess] = spaced(s.less);
    s.display[kEvalGreaterEqual] = spaced(s.greaterEqual);
    s.display[kEvalLessEqual] = spaced(s.lessEqual);
    s.display[kEvalEqual] = spaced(s.equal);
    s.display[kEvalNotEqual] = spaced(s.notEqual);
    s.display[kEvalAnd] = spaced(s.andWord);
    s.display[kEvalOr] = spaced(s.orWord);
    s.display[kEvalMod] = spaced(s.mod);
    s.display[kEvalAbs] = s.abs;
    s.display[kEvalRand] = s.rand;
    s.display[kEvalTan] = s.tan;
    // The superscript replacement has to come before these copies and the table entries below, so
    // that display and recognition use the same spelling.
    s.display[kEvalAsin] = s.asin;
    s.display[kEvalAcos] = s.acos;
    s.display[kEvalAtan] = s.atan;
    s.display[kEvalInt] = s.intWord;

    // "sin" before its inverse: the first match wins, so sin⁻¹ is read as "sin".
    CxxEvalKeywordV table;
    table.Add(kEvalSqrt, s.sqrt);
    table.Add(kEvalSin, s.sin);
    table.Add(kEvalCos, s.cos);
    table.Add(kEvalTan, s.tan);
    table.Add(kEvalAsin, s.asin);
    table.Add(kEvalAcos, s.acos);
    table.Add(kEvalAtan, s.atan);
    table.Add(kEvalExp, s.exp);
    table.Add(kEvalLog, s.log);
    table.Add(kEvalInt, s.intWord);
    table.Add(kEvalAbs, s.abs);
    table.Add(kEvalRand, s.rand);
    table.Add(kEvalMod, s.mod);

    // The table is filled before this move, since the move takes the texts out of s.
    g_symbols = std::move(s);
    // The swap discards the whole old table, including words derived evaluators had appended;
    // those must be added again after each load.
    CxxEvalKeywords().swap(table);
    return true;
}

// Afterwards Find returns kEvalNone for any text, and the decimal character is the point again.
void CxxEvalForgetSymbols() {
    g_symbols = CxxEvalSymbols();
    CxxEvalKeywords().clear();
}

// --- scanners -------------------------------------------------------------------------------

bool MatchTextAt(const CxxTString& text, int position, const CxxTString& word) {
    // A position equal to the size is allowed, as compare accepts it and an empty word matches
    // there; one beyond it would make compare throw.
    if (position < 0 || static_cast<std::size_t>(position) > text.size())
        return false;
    return text.compare(static_cast<std::size_t>(position), word.size(), word) == 0;
}

namespace {

// Letters of every script, independent of the process locale.
bool IsLetter(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    // The locale object is created once and kept for the life of the process. Each UTF-16 unit is
    // classified alone, so a character outside the basic plane is seen as two separate surrogates.
    static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (unicode)
        return iswalpha_l(static_cast<wint_t>(c), unicode) != 0;
    // Without a Unicode classification, at least the Latin-1 letters.
    return (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
}

bool IsDigitChar(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// Digits may follow but not lead: "a_1+b" at 0 gives end 3, while "1a" at 0 fails.
bool IsIdentifierAt(const CxxTString& text, int position, int& end) {
    end = position;
    if (position < 0 || static_cast<std::size_t>(position) >= text.size())
        return false;
    char16_t c = text[static_cast<std::size_t>(position)];
    if (!IsLetter(c) && c != u'_')
        return false;
    std::size_t k = static_cast<std::size_t>(position) + 1;
    while (k < text.size() && (IsLetter(text[k]) || IsDigitChar(text[k]) || text[k] == u'_'))
        ++k;
    end = static_cast<int>(k);
    return true;
}

// For "2,5*x" with a comma as decimal character, the buffer becomes "2.5*x", three characters are
// consumed, and the result is 2.5 with end 3.
bool ScanNumberAt(const CxxTString& text, int position, double& value, int& end) {
    end = position;
    value = 0.0;
    if (position < 0 || static_cast<std::size_t>(position) > text.size())
        return false;
    char16_t buffer[256];
    // The copy lets the decimal character be changed without touching the caller's text; its
    // length travels in the string view, so no terminator is needed.
    std::size_t n = std::min<std::size_t>(255, text.size() - static_cast<std::size_t>(position));
    text.copy(buffer, n, static_cast<std::size_t>(position));
    const char16_t decimal = g_symbols.decimalChar;
    if (decimal != u'.') {
        for (std::size_t i = 0; i < n; ++i) {
            if (buffer[i] == decimal) {
                buffer[i] = u'.';
                break;
            }
        }
    }
    std::size_t consumed = 0;
    bool rangeError = false;
    ScanDecimalText(std::u16string_view(buffer, n), value, consumed, rangeError);
    // The decimal replacement is one character for one, so the consumed count is valid in the
    // original text. The end is set even when the checks below reject the value.
    end = position + static_cast<int>(consumed);
    if (value == HUGE_VAL || value == -HUGE_VAL)
        return false;
    // A written "0" consumes a character without a range error and passes; only a zero from
    // underflow or from no digits is refused.
    if (value == 0.0 && (consumed == 0 || rangeError))
        return false;
    return true;
}
