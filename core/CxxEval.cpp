/*
 * Turns a formula into tokens and computes it. ParseText() reads characters and ParseTokens()
 * re-reads an existing token list, both by recursive descent through the same levels of
 * precedence; each fills m_postfix, the token indexes in computing order, and links operators to
 * their operands. Both end in FinishParse(), which classifies the formula and compiles the postfix
 * into steps that point straight into m_tokens. Evaluation stores a result in the operator's own
 * token, where later steps read it, and the last postfix entry gives the answer. Methods that
 * alter the lists call Changed(), because a compiled program holds pointers into them.
 */
#include "core/CxxEval.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxEvalAngles.h"
#include "core/CxxEvalCompute.h"
#include "core/CxxSentinel.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// The keyword table is built by the first parse on any thread and read without a lock
// afterwards; the flag publishes it. A new language rebuilds it, so a once-only flag would
// not do.
std::atomic<bool> g_keywordsDone{false};

// A local static, so the lock exists even if the first parse runs during static initialisation.
std::mutex& KeywordsLock() {
    static std::mutex lock;
    return lock;
}

// The generator formulas have always used: a 32-bit linear congruence whose top bits give
// 0 to 32767, so rand/32767 stays within 0 to 1 whatever the C library's range. Each
// thread draws its own sequence from the same start: formulas computed on several threads
// neither race on the state nor take numbers out of each other's sequence, and a thread's
// results do not depend on what the others computed.
thread_local std::uint32_t t_randState = 1;

using namespace upex_eval_angles;
using namespace upex_eval_compute;

} // namespace

// The state wraps modulo 2 to the 32nd, which unsigned arithmetic defines. From the starting state
// 1 the next state is 214013 + 2531011 = 2745024, and its bits from 16 up give the first result,
// 41.
int CxxRand() {
    t_randState = t_randState * 214013u + 2531011u;
    return static_cast<int>((t_randState >> 16) & 0x7FFF);
}

// Affects the calling thread only. Seed 1 restarts the sequence a new thread begins with.
void CxxSRand(unsigned seed) {
    t_randState = seed;
}

// The first call registers the creator under "CxxEval" with the class table's bounds, current 2
// and lowest 1.
CxxDynamic& CxxEval::Creator() {
    return CxxDynamicCreator<CxxEval>::Instance("CxxEval");
}

// The acquire load pairs with the release store below, so a thread that sees the flag set also
// sees the finished tables. False means that loading failed or memory ran out; the flag is then
// still clear and the next parse tries again.
bool CxxEval::InitKeywords() {
    if (g_keywordsDone.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> guard(KeywordsLock());
    // Another thread may have built the tables while this one waited for the lock.
    if (g_keywordsDone.load(std::memory_order_relaxed))
        return true;
    try {
        // The load runs before the store, so an exception leaves the flag clear.
        g_keywordsDone.store(CxxEvalLoadSymbols(), std::memory_order_release);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return g_keywordsDone.load(std::memory_order_relaxed);
}

// Takes the same lock as the building, so the two cannot overlap. Parses read the tables without
// that lock, so none may be running on another thread during this call.
void CxxEval::ResetKeywords() {
    std::lock_guard<std::mutex> guard(KeywordsLock());
    g_keywordsDone.store(false, std::memory_order_relaxed);
    CxxEvalForgetSymbols();
}

// --- small parts of both parses -------------------------------------------------------------

char16_t CxxEval::CharAt(std::int32_t position) const {
    // Any position outside the text reads as 0, which lets the scanning loops stop at the end
    // without checking lengths. This is why callers test the character for 0 before comparing it:
    // a symbol character that is itself 0 would otherwise match the end of the text.
    if (position < 0 || static_cast<std::size_t>(position) >= m_text.size())
        return 0;
    return m_text[static_cast<std::size_t>(position)];
}

// An empty symbol is refused before the comparison, so an operator without a spelling is never
// taken from the text.
bool CxxEval::MatchSymbol(const CxxTString& symbol) const {
    return !symbol.empty() && MatchTextAt(m_text, m_textPos, symbol);
}

// Bounds the recursion, so that a long run of brackets or functions ends in an error and not in a
// stack overflow. On failure the count is taken back here, so callers must call Leave() only after
// a successful Enter().
bool CxxEval::Enter() {
    if (++m_depth > kMaxNesting) {
        --m_depth;
        m_error = kEvalErrorMemory;
        return false;
    }
    return true;
}

void CxxEval::SkipSpaces() {
    while (CharAt(m_textPos) == u' ')
        ++m_textPos;
}

// push_back() leaves the list as it was when it throws, so a failure only sets the error.
bool CxxEval::AppendToken(const CxxEvalToken& token) {
    Changed();
    try {
        m_tokens.push_back(token);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    m_error = kEvalErrorMemory;
    return false;
}

// m_postfix and the operand links are left as they are and may still name the removed token. Parse
// the tokens again before computing.
void CxxEval::RemoveLastToken() {
    Changed();
    if (!m_tokens.empty())
        m_tokens.pop_back();
}

// Takes a token of the given length and the spaces after it, and moves m_textPos behind both. A
// base kind with a display text is shown with that text; other tokens keep what was typed, so "5
// " becomes one number token of three characters.
bool CxxEval::AddTextToken(std::int32_t kind, int length) {
    Changed();
    const std::int32_t start = m_textPos;
    // The length is cut to what is left of the text: 4 characters asked for with 2 remaining moves
    // on by 2, and at the end by none.
    const std::int32_t room = static_cast<std::int32_t>(m_text.size()) - start;
    m_textPos += std::clamp(length, 0, std::max(room, 0));
    SkipSpaces();
    try {
        CxxEvalToken token;
        token.kind = kind;
        const CxxEvalSymbols& symbols = CxxEvalSymbolTexts();
        // The range test must come first, as kinds of derived evaluators may lie outside the
        // display array.
        const bool fixedText = kind >= 0 && kind <= kEvalLastBase && !symbols.display[kind].empty();
        if (fixedText)
            token.text = symbols.display[kind];
        else
            token.text.assign(m_text, static_cast<std::size_t>(start),
                              static_cast<std::size_t>(m_textPos - start));
        // Read before the token is moved into the list, since its text can no longer be relied on
        // afterwards.
        const bool leadingSpace = fixedText && !token.text.empty() && token.text[0] == u' ';
        m_tokens.push_back(std::move(token));
        // A token shown as typed keeps the spaces after it; where the next token's fixed
        // text brings a space of its own, those spaces would show twice ("5  AND").
        if (leadingSpace && m_tokens.size() >= 2) {
            CxxEvalToken& previous = m_tokens[m_tokens.size() - 2];
            const std::int32_t pk = previous.kind;
            const bool previousTyped = !(pk >= 0 && pk <= kEvalLastBase && !symbols.display[pk].empty());
            if (previousTyped) {
                // For "5  AND" with the display text " AND", the number's text shrinks from three
                // characters to one and the joined text reads "5 AND".
                std::size_t keep = previous.text.size();
                while (keep > 0 && previous.text[keep - 1] == u' ')
                    --keep;
                // A token made of spaces alone keeps them: it would show nothing otherwise.
                if (keep > 0)
                    previous.text.resize(keep);
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    m_error = kEvalErrorMemory;
    return false;
}

// Records a token's operands and appends it to the postfix. Callers link the operands first, so
// each entry finds its operands' results ready. A negative index stands for the token taken last:
// the one before the cursor in a token parse, the end of the list in a text parse. A negative
// operand means that there is none.
bool CxxEval::LinkToken(std::int32_t index, std::int32_t first, std::int32_t second) {
    if (index < 0)
        index = m_tokenMode ? m_tokenCursor - 1 : static_cast<std::int32_t>(m_tokens.size()) - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= m_tokens.size()) {
        m_error = kEvalErrorOperand;
        return false;
    }
    Changed();
    CxxEvalToken& token = m_tokens[static_cast<std::size_t>(index)];
    token.first = first;
    token.second = second;
    try {
        m_postfix.push_back(index);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    m_error = kEvalErrorMemory;
    return false;
}

// Past the last token this gives kEvalNone, which no operator loop accepts, so the loops end there
// without a check of their own.
std::int32_t CxxEval::GetCompileTokenKind() const {
    if (m_tokenCursor < 0 || static_cast<std::size_t>(m_tokenCursor) >= m_tokens.size())
        return kEvalNone;
    return m_tokens[static_cast<std::size_t>(m_tokenCursor)].kind;
}

// Pairs of minus signs cancel, so only an odd count links a negation, and only the last minus
// carries it. In "---5" token 2 is linked to the number; the other two stay in the list for
// display but never enter the postfix.
bool CxxEval::ApplySigns(std::int32_t lastMinus, int minusCount) {
    if (minusCount % 2 == 0)
        return true;
    return LinkToken(lastMinus, LastPostfix(), -1);
}

// The classification step resets the error; the parse's own error must survive it.
bool CxxEval::FinishParse() {
    const std::int32_t parseError = m_error;
    Classify();
    if (m_error == 0)
        m_error = parseError;
    // Compiled now, so that evaluating allocates nothing.
    if (m_error == 0 && !m_postfix.empty())
        CompileProgram();
    // A failed compilation is no parse error: the program stays invalid and evaluation walks the
    // tokens instead.
    return m_error == 0;
}

// --- text parse -----------------------------------------------------------------------------

bool CxxEval::ParseText() {
    InitKeywords();
    Changed();
    m_tokens.clear();
    m_postfix.clear();
    m_textPos = 0;
    m_error = 0;
    m_depth = 0;
    m_tokenMode = false;
    // Empty text parses successfully into empty lists; EvaluateByTokens() then reports
    // kEvalErrorNothing.
    if (m_text.empty())
        return true;
    // The result can be dropped because each failing path sets m_error, which FinishParse() turns
    // into the answer.
    TextExpression();
    return FinishParse();
}

// The left operand and the operator's index are saved before the right side is parsed, since that
// adds to both lists. In "1+2*3" the tokens 0 to 4 are 1, +, 2, * and 3; the right side extends
// the postfix to 0, 2, 4, 3, then token 1 is linked to 0 and 3 and goes last.
bool CxxEval::TextOperator(std::int32_t kind, int length, bool (CxxEval::*operand)()) {
    const std::int32_t left = LastPostfix();
    if (!AddTextToken(kind, length))
        return false;
    const std::int32_t op = static_cast<std::int32_t>(m_tokens.size()) - 1;
    if (!(this->*operand)())
        return false;
    return LinkToken(op, left, LastPostfix());
}

// The lowest level. AND and OR share it and group from the left, so "a OR b AND c" means "(a OR b)
// AND c".
bool CxxEval::TextExpression() {
    if (!TextComparison())
        return false;
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    for (;;) {
        if (MatchSymbol(s.andWord)) {
            if (!TextOperator(kEvalAnd, s.andWord.GetLength(), &CxxEval::TextComparison))
                return false;
        } else if (MatchSymbol(s.orWord)) {
            if (!TextOperator(kEvalOr, s.orWord.GetLength(), &CxxEval::TextComparison))
                return false;
        } else {
            return true;
        }
    }
}

// Comparisons also group from the left. Only a greater, less or equal character starts one, so the
// longer spellings must begin with one of these to be found.
bool CxxEval::TextComparison() {
    if (!TextSum())
        return false;
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    for (;;) {
        const char16_t c = CharAt(m_textPos);
        if (!c || (c != s.greaterChar && c != s.lessChar && c != s.equalChar))
            return true;
        std::int32_t kind;
        int length = 1;
        // The longer spellings are tried first; otherwise their first character would be taken as
        // an operator of its own and the rest would fail as an operand.
        if (MatchSymbol(s.notEqual)) {
            kind = kEvalNotEqual;
            length = s.notEqual.GetLength();
        } else if (MatchSymbol(s.greaterEqual)) {
            kind = kEvalGreaterEqual;
            length = s.greaterEqual.GetLength();
        } else if (MatchSymbol(s.lessEqual)) {
            kind = kEvalLessEqual;
            length = s.lessEqual.GetLength();
        } else if (c == s.lessChar) {
            kind = kEvalLess;
        } else if (c == s.greaterChar) {
            kind = kEvalGreater;
        } else {
            kind = kEvalEqual;
        }
        if (!TextOperator(kind, length, &CxxEval::TextSum))
            return false;
    }
}

// Looping here, rather than recursing on the right, groups from the left: "10-4-3" is (10-4)-3 =
// 3.
bool CxxEval::TextSum() {
    if (!TextTerm())
        return false;
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    for (;;) {
        const char16_t c = CharAt(m_textPos);
        std::int32_t kind;
        if (c && c == s.plusChar)
            kind = kEvalAdd;
        else if (c && c == s.minusChar)
            kind = kEvalSubtract;
        else
            return true;
        if (!TextOperator(kind, 1, &CxxEval::TextTerm))
            return false;
    }
}

// MOD is matched as a symbol of any length and binds as tightly as multiplication and division.
bool CxxEval::TextTerm() {
    if (!TextUnary())
        return false;
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    for (;;) {
        const char16_t c = CharAt(m_textPos);
        std::int32_t kind;
        int length = 1;
        if (c && c == s.timesChar) {
            kind = kEvalMultiply;
        } else if (c && c == s.divideChar) {
            kind = kEvalDivide;
        } else if (MatchSymbol(s.mod)) {
            kind = kEvalMod;
            length = s.mod.GetLength();
        } else {
            return true;
        }
        if (!TextOperator(kind, length, &CxxEval::TextUnary))
            return false;
    }
}

// Takes a whole run of signs, each as its own token so that the formula still shows them. Plus
// signs leave no trace in the result; the index of the last minus and the number of minuses go to
// ApplySigns().
bool CxxEval::TextSigns(std::int32_t& lastMinus, int& minusCount) {
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    for (;;) {
        const char16_t c = CharAt(m_textPos);
        if (c && c == s.plusChar) {
            if (!AddTextToken(kEvalUnaryPlus, 1))
                return false;
        } else if (c && c == s.minusChar) {
            if (!AddTextToken(kEvalNegate, 1))
                return false;
            lastMinus = static_cast<std::int32_t>(m_tokens.size()) - 1;
            ++minusCount;
        } else {
            return true;
        }
    }
}

// Signs here apply to the whole power that follows, so "-2^2" is -(2^2) = -4. A function takes the
// next unary expression as its argument: "sin 2^2" covers the power, while "sin 2+1" adds 1 to the
// sine.
bool CxxEval::TextUnary() {
    std::int32_t lastMinus = -1;
    int minusCount = 0;
    if (!TextSigns(lastMinus, minusCount))
        return false;
    int length = 0;
    const std::int32_t kind = CxxEvalKeywords().Find(m_text, m_textPos, length);
    if (EvalIsFunction(kind)) {
        if (!Enter())
            return false;
        bool ok = AddTextToken(kind, length);
        const std::int32_t function = static_cast<std::int32_t>(m_tokens.size()) - 1;
        ok = ok && TextUnary();
        // Runs whether or not the argument parsed, so the nesting count stays balanced.
        Leave();
        if (!ok || !LinkToken(function, LastPostfix(), -1))
            return false;
    } else if (!TextPower()) {
        return false;
    }
    return ApplySigns(lastMinus, minusCount);
}

// Powers group from the left: "2^3^2" is (2^3)^2 = 64. A power character of 0 turns the operator
// off.
bool CxxEval::TextPower() {
    if (!TextPrimary())
        return false;
    const char16_t power = CxxEvalSymbolTexts().powerChar;
    while (power && CharAt(m_textPos) == power) {
        if (!TextOperator(kEvalPower, 1, &CxxEval::TextPrimary))
            return false;
    }
    return true;
}

// Signs are read again at this level for the right side of a power, as in "2^-1"; those before the
// base were already taken by TextUnary().
bool CxxEval::TextPrimary() {
    std::int32_t lastMinus = -1;
    int minusCount = 0;
    if (!TextSigns(lastMinus, minusCount))
        return false;
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    const char16_t c = CharAt(m_textPos);
    if (c && c == s.openChar) {
        if (!Enter())
            return false;
        bool ok = AddTextToken(kEvalOpenBracket, 1) && TextExpression();
        Leave();
        // A failed inside keeps its error; the closing bracket is still taken when there.
        if (s.closeChar && CharAt(m_textPos) == s.closeChar) {
            if (!AddTextToken(kEvalCloseBracket, 1))
                return false;
        } else if (ok) {
            // Set only when the inside parsed well, so that an earlier error is not replaced by a
            // missing bracket.
            m_error = kEvalErrorBracket;
            return false;
        }
        if (!ok)
            return false;
    } else if (c >= u'0' && c <= u'9') {
        double value = 0.0;
        int end = m_textPos;
        if (!ScanNumberAt(m_text, m_textPos, value, end)) {
            // A failed scan leaves 0 for a number too small to hold and another value for one too
            // large.
            m_error = value == 0.0 ? kEvalErrorUnderflow : kEvalErrorOverflow;
            return false;
        }
        if (!AddTextToken(kEvalNumber, end - m_textPos))
            return false;
        // AddTextToken() has just put the number at the end of the list. Its value is fixed here,
        // which is why evaluation passes over number tokens.
        m_tokens.back().value = value;
        if (!PushLeaf())
            return false;
    } else {
        int length = 0;
        // Checked before the derived hook, so a keyword is never taken for an operand name. A
        // function after a power sign needs brackets: "2^(sin 3)" parses, "2^sin 3" does not.
        if (EvalIsFunctionOrMod(CxxEvalKeywords().Find(m_text, m_textPos, length))) {
            m_error = kEvalErrorOperand;
            return false;
        }
        if (!ParseOperandText()) {
            // An error set by the hook is kept; the general one only fills in when the hook gave
            // none.
            if (m_error == 0)
                m_error = kEvalErrorOperand;
            return false;
        }
    }
    return ApplySigns(lastMinus, minusCount);
}

// --- token parse ----------------------------------------------------------------------------

bool CxxEval::ParseTokens() {
    // Keeps the tokens and rebuilds only the operand links, the number values and the postfix, so
    // an edited token list can be computed without going back to its text.
    InitKeywords();
    Changed();
    m_tokenCursor = 0;
    m_error = 0;
    m_depth = 0;
    m_postfix.clear();
    m_tokenMode = true;
    if (!m_tokens.empty())
        TokenExpression();
    // Must be cleared on success and failure alike: LinkToken() uses it to decide which token a
    // negative index means.
    m_tokenMode = false;
    return FinishParse();
}

// The operator is already in the list, so its index is the cursor's position before moving on. The
// linking order is that of TextOperator().
bool CxxEval::TokenOperator(bool (CxxEval::*operand)()) {
    const std::int32_t left = LastPostfix();
    const std::int32_t op = m_tokenCursor++;
    if (!(this->*operand)())
        return false;
    return LinkToken(op, left, LastPostfix());
}

bool CxxEval::TokenExpression() {
    if (!TokenComparison())
        return false;
    for (;;) {
        const std::int32_t kind = GetCompileTokenKind();
        if (kind != kEvalAnd && kind != kEvalOr)
            return true;
        if (!TokenOperator(&CxxEval::TokenComparison))
            return false;
    }
}

bool CxxEval::TokenComparison() {
    if (!TokenSum())
        return false;
    while (EvalIsComparison(GetCompileTokenKind())) {
        if (!TokenOperator(&CxxEval::TokenSum))
            return false;
    }
    return true;
}

bool CxxEval::TokenSum() {
    if (!TokenTerm())
        return false;
    for (;;) {
        const std::int32_t kind = GetCompileTokenKind();
        if (kind != kEvalAdd && kind != kEvalSubtract)
            return true;
        if (!TokenOperator(&CxxEval::TokenTerm))
            return false;
    }
}

bool CxxEval::TokenTerm() {
    if (!TokenUnary())
        return false;
    for (;;) {
        const std::int32_t kind = GetCompileTokenKind();
        if (kind != kEvalMultiply && kind != kEvalDivide && kind != kEvalMod)
            return true;
        if (!TokenOperator(&CxxEval::TokenUnary))
            return false;
    }
}

// Cannot fail, unlike TextSigns(), because it only moves the cursor over tokens that already
// exist.
void CxxEval::TokenSigns(std::int32_t& lastMinus, int& minusCount) {
    for (;;) {
        const std::int32_t kind = GetCompileTokenKind();
        if (kind == kEvalNegate) {
            lastMinus = m_tokenCursor;
            ++minusCount;
        } else if (kind != kEvalUnaryPlus) {
            return;
        }
        ++m_tokenCursor;
    }
}

bool CxxEval::TokenUnary() {
    std::int32_t lastMinus = -1;
    int minusCount = 0;
    TokenSigns(lastMinus, minusCount);
    if (EvalIsFunction(GetCompileTokenKind())) {
        if (!Enter())
            return false;
        // The index is kept while the argument moves the cursor on; the function must enter the
        // postfix after that argument.
        const std::int32_t function = m_tokenCursor++;
        const bool ok = TokenUnary();
        Leave();
        if (!ok || !LinkToken(function, LastPostfix(), -1))
            return false;
    } else if (!TokenPower()) {
        return false;
    }
    return ApplySigns(lastMinus, minusCount);
}

// A square token follows its operand and needs no right side, so both of its links name the same
// token. With two squares in a row, the second takes the first one's result, because LastPostfix()
// has moved on.
bool CxxEval::TokenPower() {
    if (!TokenPrimary())
        return false;
    for (;;) {
        const std::int32_t kind = GetCompileTokenKind();
        if (kind == kEvalPower) {
            if (!TokenOperator(&CxxEval::TokenPrimary))
                return false;
        } else if (kind == kEvalSquare) {
            const std::int32_t base = LastPostfix();
            if (!LinkToken(m_tokenCursor++, base, base))
                return false;
        } else {
            return true;
        }
    }
}

// Reads one operand with its signs, as TextPrimary() does, but reports a failure without adding or
// removing tokens itself.
bool CxxEval::TokenPrimary() {
    std::int32_t lastMinus = -1;
    int minusCount = 0;
    TokenSigns(lastMinus, minusCount);
    const std::int32_t kind = GetCompileTokenKind();
    if (kind == kEvalOpenBracket) {
        if (!Enter())
            return false;
        ++m_tokenCursor;
        const bool ok = TokenExpression();
        Leave();
        if (GetCompileTokenKind() == kEvalCloseBracket) {
            ++m_tokenCursor;
        } else if (ok) {
            m_error = kEvalErrorBracket;
            return false;
        }
        if (!ok)
            return false;
    } else if (kind == kEvalNumber) {
        CxxEvalToken& token = m_tokens[static_cast<std::size_t>(m_tokenCursor)];
        double value = 0.0;
        int end = 0;
        // The value is read again from the token's text, so a number whose text was edited gets
        // its new value at the next parse.
        if (!ScanNumberAt(token.text, 0, value, end)) {
            m_error = value == 0.0 ? kEvalErrorUnderflow : kEvalErrorOverflow;
            return false;
        }
        token.value = value;
        ++m_tokenCursor;
        if (!PushLeaf())
            return false;
    } else if (EvalIsFunctionOrMod(kind)) {
        m_error = kEvalErrorOperand;
        return false;
    } else if (!ParseOperandToken()) {
        if (m_error == 0)
            m_error = kEvalErrorOperand;
        return false;
    }
    return ApplySigns(lastMinus, minusCount);
}

// --- hooks of derived evaluators -------------------------------------------------------------

bool CxxEval::ParseOperandText() {
    // The base evaluator knows only numbers, so any other operand is an error. An override must
    // take the operand from the text and link it, because the caller continues with LastPostfix().
    m_error = kEvalErrorOperand;
    return false;
}

bool CxxEval::ParseOperandToken() {
    // The same hook for a token parse: an override must also move the cursor past what it used, or
    // the parse meets the same token again.
    m_error = kEvalErrorOperand;
    return false;
}

bool CxxEval::EvaluateOther() {
    // Called with m_evalStep set to the entry's position in m_postfix. Callers ignore the return
    // value and look at m_error, so an override must report failure there.
    m_error = kEvalErrorOperand;
    return false;
}

// --- classification ---------------------------------------------------------------------------

void CxxEval::Classify() {
    // Decides whether the formula is a condition, in two passes: the first marks tokens by how an
    // operator uses their result, the second checks comparisons and AND or OR against those marks.
    // Brackets play no part, as operand links lead past them.
    m_error = 0;
    for (auto& t : m_tokens) {
        t.usedAsArithmeticOperand = false;
        t.usedAsLogicOperand = false;
    }
    const std::int32_t n = static_cast<std::int32_t>(m_tokens.size());
    auto mark = [&](std::int32_t index, bool logic) {
        // Loaded lists are classified even when they are damaged, so an index outside the tokens
        // is skipped here. This also covers -1, an absent operand.
        if (index < 0 || index >= n)
            return;
        CxxEvalToken& t = m_tokens[static_cast<std::size_t>(index)];
        (logic ? t.usedAsLogicOperand : t.usedAsArithmeticOperand) = true;
    };
    for (const auto& t : m_tokens) {
        const std::int32_t k = t.kind;
        // These tests rely on the order of the kind constants; a kind inserted within a range
        // joins its group.
        if ((k >= kEvalAdd && k <= kEvalPower) || EvalIsComparison(k) || k == kEvalMod) {
            mark(t.first, false);
            mark(t.second, false);
        } else if ((k >= kEvalUnaryPlus && k <= kEvalLog) || (k >= kEvalAbs && k <= kEvalInt)) {
            mark(t.first, false);
        } else if (k == kEvalAnd || k == kEvalOr) {
            mark(t.first, true);
            mark(t.second, true);
        }
    }
    m_hasComparison = false;
    m_hasLogic = false;
    m_misuse = false;
    for (const auto& t : m_tokens) {
        if (EvalIsComparison(t.kind)) {
            m_hasComparison = true;
            // "(1<2)+3" is misuse, since a comparison feeds an addition.
            m_misuse = m_misuse || t.usedAsArithmeticOperand;
        } else if (t.kind == kEvalAnd || t.kind == kEvalOr) {
            m_hasLogic = true;
            // The result of AND or OR may feed nothing at all. In "1<2 AND 3<4 AND 5<6" the second
            // AND takes the first as its operand, so the formula does not count as a condition.
            m_misuse = m_misuse || t.usedAsArithmeticOperand || t.usedAsLogicOperand;
        }
    }
    // Exactly one of these three ends up true; a formula without tokens counts as a joined
    // condition, as it does after Clear().
    m_joinedCondition = false;
    m_comparisonOnly = false;
    m_notCondition = false;
    if (m_tokens.empty())
        m_joinedCondition = true;
    else if (m_misuse || !m_hasComparison)
        m_notCondition = true;
    else if (!m_hasLogic)
        m_comparisonOnly = true;
    else
        m_joinedCondition = true;
}

// --- evaluation -------------------------------------------------------------------------------

namespace {

// Step kinds of the compiled program beside the operations, which keep their token kinds.
constexpr std::int32_t kStepFail = -1;  // a damaged entry or operand: the walk stops there
constexpr std::int32_t kStepOther = -2; // a derived operand computed through EvaluateOther
constexpr std::int32_t kStepRead = -3;  // a derived operand resolved when compiled
constexpr std::int32_t kStepLoad = -4;  // a derived operand read in place from its slot

// What an operand index below 0 reads.
const double kNoOperand = HUGE_VAL;
// Kinds the evaluator does not compute itself: a derived evaluator's operands, and brackets or
// empty tokens a damaged list may put in the postfix.
inline bool IsOtherKind(std::int32_t kind) {
    // Seen as unsigned, a negative kind becomes very large, so one comparison catches kinds on
    // both sides of the base range.
    return static_cast<std::uint32_t>(kind) > kEvalLastBase || kind == kEvalOpenBracket ||
           kind == kEvalCloseBracket || kind == kEvalNone;
}

} // namespace

// By default neither a slot nor a reader is given, so the operand is computed through
// EvaluateOther() at each evaluation. An override that returns a slot must keep that address valid
// for as long as the program is used.
CxxEval::ResolvedOperand CxxEval::ResolveOperand(const CxxEvalToken&) {
    return {};
}

// Translates the postfix into steps holding direct addresses of operands and results, which saves
// index checks at evaluation. The program is marked invalid first and valid only at the end, so an
// exception in between cannot leave half a program in use.
void CxxEval::CompileProgram() {
    Program& p = m_program;
    p.valid = false;
    p.registersValid = false;
    p.registersReady = false;
    p.steps.clear();
    p.readers.clear();
    p.registers.clear();
    const std::size_t count = m_tokens.size();
    bool walkOnly = false;
    bool registers = false;
    try {
        p.steps.reserve(m_postfix.size());
        std::vector<const double*> slotOf(count, nullptr);
        std::vector<std::int32_t> readerOf(count, -1);
        for (std::size_t i = 0; i < m_postfix.size(); ++i) {
            const std::int32_t entry = m_postfix[i];
            Step step;
            // A damaged list stops the walk where it is met; nothing after it is computed.
            if (static_cast<std::uint32_t>(entry) >= count) {
                step.op = kStepFail;
                p.steps.push_back(step);
                walkOnly = true;
                break;
            }
            CxxEvalToken& t = m_tokens[static_cast<std::size_t>(entry)];
            const std::int32_t kind = t.kind;
            // A number's value was stored by the parse, so it needs no step.
            if (kind == kEvalNumber)
                continue;
            step.target = &t.value;
            if (IsOtherKind(kind)) {
                const ResolvedOperand resolved = ResolveOperand(t);
                if (resolved.slot) {
                    step.op = kStepLoad;
                    step.a = resolved.slot;
                    slotOf[static_cast<std::size_t>(entry)] = resolved.slot;
                } else if (resolved.read) {
                    step.op = kStepRead;
                    step.index = static_cast<std::int32_t>(p.readers.size());
                    readerOf[static_cast<std::size_t>(entry)] = step.index;
                    p.readers.push_back(resolved);
                } else {
                    step.op = kStepOther;
                    // This is the position in m_postfix, not in the steps: numbers produce no
                    // step, so the two differ. RunProgram() passes it on to the hook and resumes
                    // the walk after it.
                    step.index = static_cast<std::int32_t>(i);
                    walkOnly = true;
                }
                p.steps.push_back(step);
                continue;
            }
            bool damaged = false;
            auto operand = [&](std::int32_t index) -> const double* {
                // An operand loaded from its slot earlier in the steps is read there: the
                // same value, without waiting for the copy in the token.
                if (static_cast<std::uint32_t>(index) < count)
                    return slotOf[static_cast<std::size_t>(index)]
                               ? slotOf[static_cast<std::size_t>(index)]
                               : &m_tokens[static_cast<std::size_t>(index)].value;
                // Only an index at or beyond the token count is damage; a negative one means no
                // operand and reads HUGE_VAL.
                damaged = damaged || index >= 0;
                return &kNoOperand;
            };
            step.a = operand(t.first);
            step.b = operand(t.second);
            step.op = damaged ? kStepFail : kind;
            p.steps.push_back(step);
            if (damaged) {
                walkOnly = true;
                break;
            }
        }
        // A hook computed at each evaluation may change the lists while they run, and a
        // damaged list stops part way: both keep to the steps.
        if (!walkOnly)
            registers = CompileRegisters(slotOf, readerOf);
    } catch (const std::bad_alloc&) {
        // The program is still marked invalid here, so running out of memory costs speed but not
        // the result.
        return;
    } catch (const std::length_error&) {
        return;
    }
    // The revision and the bounds of both lists are recorded with the program, as its addresses
    // hold only while those lists stay where they are.
    p.revision = m_revision;
    p.tokens = m_tokens.data();
    p.tokensEnd = m_tokens.data() + count;
    p.postfix = m_postfix.data();
    p.postfixEnd = m_postfix.data() + m_postfix.size();
    // A register program is only compiled over a postfix whose entries all name tokens.
    p.root = registers ? static_cast<std::size_t>(m_postfix.back()) : 0;
    p.valid = true;
    p.registersValid = registers;
    p.registersReady = registers;
}

bool CxxEval::Evaluate(double& out) {
    return EvaluateNow(out);
}

// Picks the way to compute: a stale program is compiled again, an empty or uncompiled formula is
// walked token by token, and otherwise the register program goes before the plain steps.
CxxEval::Outcome CxxEval::EvaluateCompiling() {
    Outcome outcome{0.0, false};
    if (!m_postfix.empty() && !ProgramIsCurrent())
        CompileProgram();
    if (m_postfix.empty() || !m_program.valid)
        outcome.ok = EvaluateByTokens(outcome.value);
    else if (m_program.registersValid)
        outcome = RunRegisters();
    else
        outcome.ok = RunProgram(outcome.value);
    return outcome;
}

// Needs a valid, current program and a postfix that is not empty. Even on failure the output
// receives whatever the root token holds, so callers must check the result first.
bool CxxEval::RunProgram(double& out) {
    m_error = 0;
    const Step* step = m_program.steps.data();
    const Step* const end = step + m_program.steps.size();
    const bool radians = m_radians;
    std::int32_t error = 0;
    for (; step != end; ++step) {
        const std::int32_t op = step->op;
        if (op >= 0) {
            *step->target = Compute(op, *step->a, *step->b, radians, *step->target, error);
            if (error)
                break;
        } else if (op == kStepLoad) {
            const double v = *step->a;
            *step->target = v;
            // The value is already in the token at this point, so a missing reading ends the
            // evaluation but is still visible there.
            if (IsMissing(v)) {
                error = kEvalErrorOperand;
                break;
            }
        } else if (op == kStepRead) {
            const ResolvedOperand& r = m_program.readers[static_cast<std::size_t>(step->index)];
            if (!r.read(*this, r.source, *step->target)) {
                error = kEvalErrorOperand;
                break;
            }
        } else if (op == kStepOther) {
            // m_error is still 0 when the hook starts, because the other steps report through the
            // local variable until the loop ends.
            m_evalStep = step->index;
            EvaluateOther();
            error = m_error;
            if (error)
                break;
            // A hook that changed the lists leaves the rest to the walk, over the new lists.
            if (!ProgramIsCurrent())
                return WalkTokens(static_cast<std::size_t>(step->index) + 1, 0, out);
        } else {
            error = kEvalErrorOperand;
            break;
        }
    }
    m_error = error;
    const std::int32_t root = m_postfix.back();
    out = static_cast<std::uint32_t>(root) < m_tokens.size() ? m_tokens[static_cast<std::size_t>(root)].value
                                                             : HUGE_VAL;
    return error == 0;
}

// The way that needs no compiled program. An empty postfix gives HUGE_VAL and kEvalErrorNothing.
bool CxxEval::EvaluateByTokens(double& out) {
    m_error = 0;
    if (m_postfix.empty()) {
        out = HUGE_VAL;
        m_error = kEvalErrorNothing;
        return false;
    }
    return WalkTokens(0, 0, out);
}

// Starts at any postfix position, so RunProgram() can hand over part way: results computed before
// that position are already in their tokens.
bool CxxEval::WalkTokens(std::size_t from, std::int32_t error, double& out) {
    const std::size_t steps = m_postfix.size();
    // Local copies stay in registers across the calls into the maths library; only the
    // derived evaluator's hook can change the lists.
    CxxEvalToken* tokens = m_tokens.data();
    std::size_t count = m_tokens.size();
    const std::int32_t* postfix = m_postfix.data();
    const bool radians = m_radians;

    for (std::size_t i = from; i < steps && !error; ++i) {
        const std::int32_t entry = postfix[i];
        // A damaged list must never make us read outside the tokens.
        if (static_cast<std::uint32_t>(entry) >= count) {
            error = kEvalErrorOperand;
            break;
        }
        CxxEvalToken& t = tokens[entry];
        const std::int32_t kind = t.kind;
        if (kind == kEvalNumber)
            continue;
        if (IsOtherKind(kind)) {
            m_evalStep = static_cast<std::int32_t>(i);
            EvaluateOther();
            // The hook may have made the lists grow and move, so the local addresses and the count
            // are fetched again before anything else is read.
            tokens = m_tokens.data();
            count = m_tokens.size();
            postfix = m_postfix.data();
            error = m_error;
            if (error)
                break;
            continue;
        }
        // An operand index below 0 reads as HUGE_VAL.
        double l = HUGE_VAL, r = HUGE_VAL;
        // With 5 tokens, operand -1 becomes 4294967295 as unsigned, fails the first test and keeps
        // HUGE_VAL, while operand 9 fails it too but is not negative and stops the walk.
        const std::int32_t first = t.first, second = t.second;
        if (static_cast<std::uint32_t>(first) < count)
            l = tokens[first].value;
        else if (first >= 0)
            error = kEvalErrorOperand;
        if (static_cast<std::uint32_t>(second) < count)
            r = tokens[second].value;
        else if (second >= 0)
            error = kEvalErrorOperand;
        if (error)
            break;
        t.value = Compute(kind, l, r, radians, t.value, error);
    }
    m_error = error;
    // Read from the members again, because a hook may have changed the postfix since the walk
    // began.
    const std::size_t left = m_postfix.size();
    const std::int32_t root = left ? m_postfix[left - 1] : -1;
    out = static_cast<std::uint32_t>(root) < m_tokens.size() ? m_tokens[static_cast<std::size_t>(root)].value
                                                             : HUGE_VAL;
    return error == 0;
}

// --- the rest -----------------------------------------------------------------------------

void CxxEval::Clear() {
    // Leaves m_radians alone, so the angle unit survives. The condition flags get the values
    // Classify() gives a formula without tokens.
    Changed();
    m_textPos = 0;
    m_tokenCursor = 0;
    m_evalStep = 0;
    m_error = 0;
    m_tokens.clear();
    m_postfix.clear();
    m_text.clear();
    m_hasComparison = false;
    m_hasLogic = false;
    m_misuse = false;
    m_joinedCondition = true;
    m_comparisonOnly = false;
    m_notCondition = false;
}

// Needs no separators: typed tokens carry their own trailing spaces and fixed texts bring theirs.
// The lengths are added up first so that the string grows only once.
void CxxEval::JoinTokenTexts(CxxTString& out) const {
    out.clear();
    std::size_t total = 0;
    for (const auto& t : m_tokens)
        total += t.text.size();
    out.reserve(total);
    for (const auto& t : m_tokens)
        out += t.text;
}

// Checks that every entry names a token and that its operands were computed by earlier entries.
// With token 1 linked to 0 and 2, the postfix 0, 2, 1 passes, but 1, 0, 2 fails at its first
// entry. An empty postfix passes.
bool CxxEval::PostfixIsValid() const {
    const std::size_t n = m_tokens.size();
    std::vector<bool> computed(n, false);
    auto ready = [&](std::int32_t index) {
        return index < 0 ||
               (static_cast<std::size_t>(index) < n && computed[static_cast<std::size_t>(index)]);
    };
    for (std::int32_t entry : m_postfix) {
        if (entry < 0 || static_cast<std::size_t>(entry) >= n)
            return false;
        const CxxEvalToken& t = m_tokens[static_cast<std::size_t>(entry)];
        if (!ready(t.first) || !ready(t.second))
            return false;
        computed[static_cast<std::size_t>(entry)] = true;
    }
    return true;
}

// The class record comes first and the order of the exchanged fields is the stored format, so
// neither can change without affecting existing documents. Nothing is compiled on loading;
// EvaluateCompiling() does that when a value is wanted.
void CxxEval::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_tokens, m_postfix, m_radians, m_text);
    if (ar.IsLoading()) {
        Changed();
        const bool valid = PostfixIsValid();
        // Must run before the error is set below, because it resets m_error to 0.
        Classify();
        // A damaged list loads as a formula that cannot be computed (the document still
        // opens, and the tokens still show what was written).
        if (!valid) {
            m_postfix.clear();
            m_error = kEvalErrorNothing;
        }
    }
}
