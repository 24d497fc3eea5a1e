/*
 * Works out how a sentence hangs together, what may be placed at its cursor and how it reads as
 * text or formula. A parse walks an index p over the tokens; the accept steps and ClauseHead
 * advance it, stamp clause kind and joiner into the tokens they pass and set the may-follow flags.
 * The placement tests read those flags and GetText turns the joiners into separators, so both
 * reflect the last parse. With m_tidy set the statement parser also erases tokens, so an index
 * held across a parse may no longer fit. Condition formulae are read from the tokens alone and
 * need no joiners.
 */
#include "engine/language/CjeDesc.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxEval.h"
#include "core/CxxEvalToken.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/language/CjeDescText.h"

#include <algorithm>

namespace {

// The formula evaluator writes a change reference as this mark before the object.
constexpr char16_t kChangeMark[] = u"#";

// Both bounds count as inside. Callers pass bare kind numbers, so their ranges hold only while the
// kinds keep their numbering.
bool IsIn(int kind, int low, int high) {
    return kind >= low && kind <= high;
}

// Initialises the keywords on each call, so that no caller depends on another having used the
// evaluator first.
const CxxEvalSymbols& Symbols() {
    CxxEval::InitKeywords();
    return CxxEvalSymbolTexts();
}

} // namespace

CxxDynamic& CjeDesc::Creator() {
    return CxxDynamicCreator<CjeDesc>::Instance("CjeDesc");
}

void CjeDesc::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeDescTokenV::Serialize(ar);
    // The parse state is stored beside the tokens because loading runs no parse; the argument
    // order is the stored order.
    ar.Exchange(m_cursor, m_clauseKind, m_relationMayFollow, m_operandMayFollow, m_suffixMayFollow);
    ar.Exchange(m_lastOperand, m_lastVerb, m_completeResult, m_reachedEnd);
    // A damaged cursor would place tokens far from the sentence.
    if (ar.IsLoading())
        ClampCursor();
}

void CjeDesc::DropObject(CjeSOB* object) {
    // The base call goes first, so that the rule phrases are checked against the variables that
    // remain.
    CjeDescTokenV::DropObject(object);
    CheckRuleTexts();
}

// --- reading the tokens ---

int CjeDesc::KindAt(int i) const {
    // The 0 given outside the sentence doubles as the end mark: the parser and the placement tests
    // look at p or at the token before the cursor without checking bounds.
    return i >= 0 && i < Count() ? (*this)[static_cast<std::size_t>(i)].m_kind : 0;
}

CjeSOB* CjeDesc::ObjectAt(int i) const {
    return i >= 0 && i < Count() ? (*this)[static_cast<std::size_t>(i)].m_object : nullptr;
}

void CjeDesc::LabelAt(int i, CxxTString& text, bool useName, CjeSOBNamer* namer) const {
    if (i >= 0 && i < Count())
        (*this)[static_cast<std::size_t>(i)].GetLabel(text, namer, useName);
}

int CjeDesc::JoinerAt(int i) const {
    // Outside is -1 here, since 0 is a real joiner, that of a token with a plain space before it.
    return i >= 0 && i < Count() ? (*this)[static_cast<std::size_t>(i)].m_joiner : -1;
}

int CjeDesc::IndexOfObject(const CjeSOB* object) const {
    for (int i = 0; i < Count(); ++i) {
        const CjeDescToken& token = (*this)[static_cast<std::size_t>(i)];
        if (IsDescObjectKind(token.m_kind) && token.m_object == object)
            return i;
    }
    return -1;
}

void CjeDesc::CollectObjects(CjeSOBList& list) const {
    // Index 0 is the subject and 1 the verb, so the objects a statement names about its subject
    // begin at 2.
    for (int i = 2; i < Count(); ++i) {
        const CjeDescToken& token = (*this)[static_cast<std::size_t>(i)];
        if (IsDescObjectKind(token.m_kind))
            list.Append(token.m_object);
    }
}

// --- the cursor ---

bool CjeDesc::ClampCursor() {
    if (m_cursor < 0) {
        m_cursor = 0;
        return true;
    }
    // A cursor equal to Count() is valid: it stands behind the last token, where placing appends.
    if (m_cursor > Count()) {
        m_cursor = Count();
        return true;
    }
    return false;
}

void CjeDesc::CursorRight() {
    if (m_cursor < Count())
        ++m_cursor;
    ClampCursor();
}

void CjeDesc::CursorLeft() {
    if (m_cursor > 0)
        --m_cursor;
    ClampCursor();
}

void CjeDesc::CursorHome() {
    m_cursor = 0;
}

void CjeDesc::CursorEnd() {
    m_cursor = Count();
}

// --- parse steps ---

bool CjeDesc::AcceptObject(int& p) {
    if (!IsDescObjectKind(KindAt(p)))
        return false;
    CjeDescToken& token = (*this)[static_cast<std::size_t>(p)];
    token.m_clauseKind = m_clauseKind;
    // The first operand after a clause head finds m_lastOperand at -1 and gets 0; later ones get
    // 1, a comma. CloseList turns the last 1 into 2, so three operands end up as 0, 1, 2 and read
    // "A, B and C".
    token.m_joiner = m_lastOperand > 0 ? 1 : 0;
    m_lastOperand = p++;
    return true;
}

bool CjeDesc::AcceptOperand(int& p) {
    if (!IsDescOperandKind(KindAt(p)))
        return false;
    CjeDescToken& token = (*this)[static_cast<std::size_t>(p)];
    token.m_clauseKind = m_clauseKind;
    token.m_joiner = m_lastOperand > 0 ? 1 : 0;
    m_lastOperand = p++;
    return true;
}

bool CjeDesc::AcceptSuffix(int& p) {
    if (!IsDescSuffixKind(KindAt(p)))
        return false;
    CjeDescToken& token = (*this)[static_cast<std::size_t>(p)];
    token.m_clauseKind = m_clauseKind;
    // A suffix belongs to the whole list before it, so it takes no list joiner and leaves
    // m_lastOperand alone.
    token.m_joiner = 0;
    ++p;
    return true;
}

// Decides what an unfinished clause is worth. Tokens left over at p are a failure; running out of
// tokens records m_reachedEnd and answers m_completeResult, which thus sets whether a sentence
// still being typed passes.
bool CjeDesc::AtEnd(int p) {
    if (KindAt(p) != 0)
        return false;
    m_reachedEnd = true;
    return m_completeResult;
}

void CjeDesc::CloseList() {
    // The index is -1 when the clause took no operand. A single operand has joiner 0 and keeps it,
    // as it needs no closing word.
    if (m_lastOperand >= 0 && m_lastOperand < Count()) {
        CjeDescToken& token = (*this)[static_cast<std::size_t>(m_lastOperand)];
        if (token.m_joiner > 0)
            token.m_joiner = 2;
    }
}

void CjeDesc::CloseClauses() {
    // Does for clauses what CloseList does for operands: the last of several heads changes from ";
    // " to " and ", while a lone head stays at 0.
    if (m_lastVerb >= 0 && m_lastVerb < Count()) {
        CjeDescToken& token = (*this)[static_cast<std::size_t>(m_lastVerb)];
        if (token.m_joiner > 0)
            token.m_joiner = 2;
    }
}

// Opens a clause at the verb or relation p stands on. The flags begin as they are right behind a
// head, where only an operand may follow, and the parser loosens them as it accepts more.
void CjeDesc::ClauseHead(int& p) {
    CjeDescToken& token = (*this)[static_cast<std::size_t>(p)];
    m_clauseKind = token.m_kind;
    m_relationMayFollow = false;
    m_operandMayFollow = true;
    m_suffixMayFollow = false;
    // Starts a new operand list, so that the next operand is not joined to the previous clause's.
    m_lastOperand = -1;
    token.m_clauseKind = token.m_kind;
    token.m_joiner = m_lastVerb > 0 ? 1 : 0;
    m_lastVerb = p++;
}

void CjeDesc::CutFrom(int index) {
    if (index < Count()) {
        erase(begin() + index, end());
        m_changed = true;
    }
}

// Erases what cannot stand behind the verb, then cuts the sentence to `length` tokens, counting
// subject and verb; 0 sets no limit. Only tokens behind the verb go, so the caller's p stays
// valid.
void CjeDesc::TidyVerbClause(int verb, bool withNumbers, int length) {
    if (!m_tidy)
        return;
    const bool takesOperands = KindAt(verb) != kDescRuleVerb;
    // Runs backwards because each erase shifts the tokens behind it: those have been tested
    // already, and the ones still to test keep their indices.
    for (int i = Count() - 1; i > verb; --i) {
        const int kind = KindAt(i);
        const bool operand =
            takesOperands && (withNumbers ? IsDescOperandKind(kind) : IsDescObjectKind(kind));
        if (!operand) {
            erase(begin() + i);
            m_changed = true;
        }
    }
    if (length > 0)
        CutFrom(length);
    ClampCursor();
}

bool CjeDesc::VerbClause(int& p) {
    const int verb = p;
    switch (KindAt(p)) {
    case kDescDependsOn: {
        TidyVerbClause(verb, false, 0);
        ClauseHead(p);
        int accepted = 0;
        while (AcceptObject(p))
            ++accepted;
        CloseList();
        // One object is enough here. With none, or with something else behind the list, AtEnd
        // settles the result.
        if (accepted == 0 || KindAt(p) != 0)
            return AtEnd(p);
        return true;
    }
    case kDescSumOf: {
        TidyVerbClause(verb, true, 0);
        ClauseHead(p);
        // A sum needs two operands. With fewer, m_operandMayFollow stays true, so the missing one
        // can still be placed.
        if (AcceptOperand(p) && AcceptOperand(p)) {
            while (AcceptOperand(p)) {
            }
            CloseList();
            return KindAt(p) == 0 ? true : AtEnd(p);
        }
        CloseList();
        return AtEnd(p);
    }
    case kDescDifference: {
        // Four tokens are subject, verb and two operands, so in a sentence of subject, verb, A, 5,
        // B the B is cut.
        TidyVerbClause(verb, true, 4);
        ClauseHead(p);
        bool ok;
        if (AcceptOperand(p) && AcceptOperand(p)) {
            // Both places are taken, so nothing may be appended any more; either operand can still
            // be overwritten.
            m_operandMayFollow = false;
            CloseList();
            ok = KindAt(p) == 0 ? true : AtEnd(p);
        } else {
            CloseList();
            ok = AtEnd(p);
        }
        return ok && KindAt(p) == 0;
    }
    case kDescEqualTo: {
        TidyVerbClause(verb, true, 3);
        ClauseHead(p);
        if (AcceptOperand(p)) {
            m_operandMayFollow = false;
            CloseList();
            return KindAt(p) == 0 ? true : AtEnd(p);
        }
        CloseList();
        return AtEnd(p);
    }
    case kDescRuleVerb: {
        TidyVerbClause(verb, false, 2);
        ClauseHead(p);
        // ClauseHead has just allowed an operand, but this verb takes none, so the permission is
        // withdrawn.
        m_operandMayFollow = false;
        CloseList();
        return KindAt(p) == 0 ? true : AtEnd(p);
    }
    default:
        return RelationClauses(p);
    }
}

// Reads relation clauses until the tokens run out or one appears that begins no clause. Each
// `continue` returns to the end test at the top, so a clause broken off at the end of the sentence
// still leaves through the successful exit.
bool CjeDesc::RelationClauses(int& p) {
    for (;;) {
        const int kind = KindAt(p);
        if (kind == 0) {
            CloseClauses();
            return true;
        }
        if (IsDescOrRelationKind(kind)) {
            ClauseHead(p);
            bool complete = false;
            if (AcceptOperand(p)) {
                m_suffixMayFollow = true;
                while (AcceptOperand(p)) {
                }
                CloseList();
                // This kind of clause is complete only with a suffix behind its operands; until
                // then no further relation may follow.
                if (AcceptSuffix(p)) {
                    m_relationMayFollow = true;
                    m_suffixMayFollow = false;
                    m_operandMayFollow = false;
                    complete = true;
                }
            }
            if (complete)
                continue;
            if (!m_tidy) {
                if (!AtEnd(p))
                    break;
                continue;
            }
            if (AtEnd(p))
                continue;
            // Everything from the first token that does not fit is dropped. KindAt(p) is then 0,
            // so the next pass ends the loop.
            CutFrom(p);
            m_cursor = Count();
            CloseList();
            continue;
        }
        if (IsDescRelationKind(kind)) {
            ClauseHead(p);
            if (AcceptOperand(p)) {
                m_relationMayFollow = true;
                while (AcceptOperand(p)) {
                }
                // The operand list must run up to the end or to the next relation; any other token
                // makes the clause faulty.
                if (KindAt(p) == 0 || IsDescRelationKind(KindAt(p))) {
                    CloseList();
                    continue;
                }
            }
            if (!m_tidy) {
                if (!AtEnd(p))
                    break;
                continue;
            }
            if (AtEnd(p))
                continue;
            // Removes only up to the next relation, so that later clauses survive. p stays put
            // because each erase moves the next token into its place.
            while (KindAt(p) != 0 && !IsDescRelationKind(KindAt(p))) {
                erase(begin() + p);
                m_changed = true;
            }
            // The erased tokens may have lain before the cursor, so it is moved to the end.
            m_cursor = Count();
            CloseList();
            continue;
        }
        break;
    }
    CloseClauses();
    return false;
}

// Leaves the may-follow flags as the last clause set them, whether the parse succeeds or not. An
// empty sentence fails, while a lone subject passes, because RelationClauses meets the end at
// once.
bool CjeDesc::ParseStatement() {
    m_clauseKind = 0;
    m_relationMayFollow = true;
    m_operandMayFollow = false;
    m_suffixMayFollow = false;
    m_lastOperand = -1;
    m_lastVerb = -1;
    m_reachedEnd = false;
    int p = 0;
    if (AcceptObject(p)) {
        m_lastOperand = -1;
        m_lastVerb = -1;
        if (VerbClause(p))
            return true;
    }
    CloseClauses();
    return false;
}

// Checks only that the condition begins with an operand. What may come after it is judged by
// CanPlaceInCondition from the neighbouring tokens, and completeness shows in GetConditionFormula.
bool CjeDesc::ParseCondition() {
    m_clauseKind = 0;
    m_relationMayFollow = true;
    m_operandMayFollow = true;
    m_suffixMayFollow = false;
    m_lastOperand = -1;
    m_lastVerb = -1;
    m_reachedEnd = false;
    int p = 0;
    if (!AcceptOperand(p))
        return false;
    m_lastOperand = -1;
    m_lastVerb = -1;
    m_operandMayFollow = false;
    return true;
}

bool CjeDesc::Parse(DescGrammar grammar) {
    // Actions share the statement parser and differ from statements only in what CanPlaceInAction
    // allows.
    return grammar == DescGrammar::kCondition ? ParseCondition() : ParseStatement();
}

// --- what may be placed ---

bool CjeDesc::CanPlace(int kind) const {
    // Placing overwrites, so the token under the cursor counts. Kind 0 means the cursor is at the
    // end, where the parser's flags decide; elsewhere the new token must be of a sort that may
    // replace the old one.
    const int at = KindAt(m_cursor);
    switch (kind) {
    case 5:
    case 6:
        return IsDescObjectKind(at);
    case 7:
    case 8:
    case 9:
    case 21:
        // These verbs govern the whole rest of the sentence and so fit only directly behind the
        // subject.
        return m_cursor == 1;
    case 12:
    case 30:
        return (at == 0 && m_operandMayFollow) || IsDescOperandKind(at);
    case 13:
    case 14:
        return (at == 0 && m_suffixMayFollow) || IsDescSuffixKind(at);
    default:
        break;
    }
    if (IsDescRelationKind(kind))
        return (at == 0 && m_relationMayFollow) || IsIn(at, 7, 9) || IsIn(at, 15, 21);
    return false;
}

bool CjeDesc::CanPlaceInAction(int kind) const {
    switch (kind) {
    case 5:
    case 6:
        // The object must be set as well, not just the token's kind.
        return IsDescObjectKind(KindAt(m_cursor)) && ObjectAt(m_cursor) != nullptr;
    case 7:
        return false;
    case 31:
        return RuleTextSubject() != nullptr;
    default:
        return CanPlace(kind);
    }
}

bool CjeDesc::CanPlaceInCondition(int kind) const {
    const int at = KindAt(m_cursor);
    // Gives 0 when the cursor is at 0, which is how the first operand of an empty condition gets
    // through below.
    const int before = KindAt(m_cursor - 1);
    if (IsDescOperandKind(kind))
        return (at == 0 && (before == 0 || IsIn(before, 22, 29))) || IsDescOperandKind(at);
    if (IsDescComparisonKind(kind))
        return (at == 0 && IsDescOperandKind(before)) || IsIn(at, 22, 27) || IsIn(at, 32, 37);
    // A single operand may be joined without any comparison, which ReadComparison accepts as well.
    if (kind == kDescJoinAnd || kind == kDescJoinOr)
        return (at == 0 && (IsDescOperandKind(before) || IsIn(before, 32, 37))) || at == 28 || at == 29;
    // A rule phrase holds comparison and value in one token, so it goes where a comparison would,
    // and only behind a variable that has such phrases.
    if (IsIn(kind, 32, 37))
        return RuleTextVariableBefore() && (at == 0 || IsIn(at, 22, 27) || IsIn(at, 32, 37));
    return false;
}

bool CjeDesc::CanPlaceIn(DescGrammar grammar, int kind) const {
    switch (grammar) {
    case DescGrammar::kCondition:
        return CanPlaceInCondition(kind);
    case DescGrammar::kAction:
        return CanPlaceInAction(kind);
    default:
        return CanPlace(kind);
    }
}

bool CjeDesc::MayAddPoint(DescGrammar grammar) const {
    // A number could also be placed over another operand, but a point can only extend a number
    // already there: "12" may take one, "12.5" may not when the point is the decimal character.
    if (!CanPlaceIn(grammar, kDescNumber) || KindAt(m_cursor) != kDescNumber)
        return false;
    const CxxTString& text = (*this)[static_cast<std::size_t>(m_cursor)].m_text;
    return !text.empty() && text.find(Symbols().decimalChar) == CxxTString::npos;
}

bool CjeDesc::MayAddMinus(DescGrammar grammar) const {
    if (!CanPlaceIn(grammar, kDescNumber))
        return false;
    // Refused only on a number that already has characters. On an empty number, another operand or
    // the end, the minus begins a new one.
    return !(KindAt(m_cursor) == kDescNumber && !(*this)[static_cast<std::size_t>(m_cursor)].m_text.empty());
}

namespace {

CjeSOB* VariableWithRuleTexts(CjeSOB* object) {
    const CjeDescTextV* texts = DescTextsOf(object);
    return texts && !texts->empty() ? object : nullptr;
}

} // namespace

CjeSOB* CjeDesc::RuleTextVariableBefore() const {
    // A change reference does not qualify, only the plain object token.
    if (m_cursor <= 0 || KindAt(m_cursor - 1) != kDescObject)
        return nullptr;
    return VariableWithRuleTexts(ObjectAt(m_cursor - 1));
}

CjeSOB* CjeDesc::RuleTextSubject() const {
    if (m_cursor != 1 || KindAt(0) != kDescObject)
        return nullptr;
    return VariableWithRuleTexts(ObjectAt(0));
}

// --- texts ---

void CjeDesc::GetTokenText(const CjeDescToken& token, CxxTString& text, bool useName, CjeSOBNamer* namer,
                           bool actionForm) const {
    const int kind = token.m_kind;
    if (kind == kDescChangeIn || kind == kDescRateOfChange) {
        CxxTString label;
        token.GetLabel(label, namer, useName);
        text = DescWordOf(kind, actionForm) + u" " + label;
        return;
    }
    if (kind == kDescObject) {
        token.GetLabel(text, namer, useName);
        return;
    }
    if (kind == kDescNumber) {
        text = token.m_text;
        return;
    }
    if (IsDescRuleTextKind(kind)) {
        if (const CjeDescTextV* texts = DescTextsOf(token.m_object)) {
            // The variable's own wording is preferred. When no phrase matches this kind and value,
            // the general word followed by the value stands in, so the token still has a text.
            const int found = texts->FindByText(kind, token.m_text);
            if (found >= 0) {
                text = (*texts)[static_cast<std::size_t>(found)].m_phrase;
                return;
            }
        }
        text = DescWordOf(kind, actionForm) + u" " + token.m_text;
        return;
    }
    text = DescWordOf(kind, actionForm);
}

void CjeDesc::GetText(CxxTString& text, int first, int end, bool useName, CjeSOBNamer* namer,
                      bool actionForm) const {
    text.clear();
    if (end < 0 || end > Count())
        end = Count();
    CxxTString word;
    for (int i = std::max(first, 0); i < end; ++i) {
        const CjeDescToken& token = (*this)[static_cast<std::size_t>(i)];
        const int kind = token.m_kind;
        const int joiner = token.m_joiner;
        // The separator belongs to the token behind it, so a text of the first n tokens is always
        // the beginning of the full text. TextLength and the index conversions depend on this.
        const char16_t* separator = i == 0 ? u"" : u" ";
        if (IsDescOperandKind(kind)) {
            if (joiner == 1)
                separator = u", ";
            else if (joiner == 2)
                separator = IsDescOrRelationKind(token.m_clauseKind) ? u" or " : u" and ";
        } else if (IsDescRelationKind(kind)) {
            if (joiner == 1)
                separator = u"; ";
            else if (joiner == 2)
                separator = u" and ";
        }
        GetTokenText(token, word, useName, namer, actionForm);
        text += separator;
        text += word;
    }
}

int CjeDesc::TextLength(int n, bool useName, CjeSOBNamer* namer, bool actionForm) const {
    if (n <= 0)
        return 0;
    CxxTString text;
    // Measures by building the text, so the options must be those of the text on display or the
    // positions will not match.
    GetText(text, 0, std::min(n, Count()), useName, namer, actionForm);
    return static_cast<int>(text.size());
}

void CjeDesc::TokenToTextRange(int& a, int& b, bool useName, CjeSOBNamer* namer, bool actionForm) const {
    a = TextLength(a, useName, namer, actionForm);
    b = TextLength(b, useName, namer, actionForm);
}

// Finds the largest token count whose text fits within `position`. With lengths 0, 5 and 13 for 0,
// 1 and 2 tokens, position 7 gives 1 and position 13 gives 2; a negative position gives 0.
int CjeDesc::TextToTokenIndex(int position, bool useName, CjeSOBNamer* namer, bool actionForm) const {
    int found = 0;
    for (int n = 0; n <= Count(); ++n)
        if (TextLength(n, useName, namer, actionForm) <= position)
            found = n;
    return found;
}

// --- condition formulae ---

bool CjeDesc::ReadOperand(int& p, CxxTString& text, bool useName, CjeSOBNamer* namer) const {
    // On failure p and the text stay unchanged, so the position passed up still points at the
    // token that did not fit.
    const int kind = KindAt(p);
    if (!IsDescOperandKind(kind))
        return false;
    const CjeDescToken& token = (*this)[static_cast<std::size_t>(p)];
    if (kind == kDescNumber) {
        text = token.m_text;
    } else {
        CxxTString label;
        token.GetLabel(label, namer, useName);
        text = kind == kDescObject ? label : CxxTString(kChangeMark) + label;
    }
    ++p;
    return true;
}

bool CjeDesc::ReadComparison(int& p, CxxTString& text, bool useName, CjeSOBNamer* namer) const {
    if (!ReadOperand(p, text, useName, namer))
        return false;
    const int kind = KindAt(p);
    // An operand standing alone is a full comparison, with its value taken as the truth value.
    if (kind == 0 || kind == kDescJoinAnd || kind == kDescJoinOr)
        return true;
    const CxxEvalSymbols& s = Symbols();
    // Indexed by the distance from kDescGreater or kDescRuleGreater, so the order must match both
    // runs of kinds; a distance of 2 picks greaterEqual.
    const CxxTString* operators[] = {&s.greater,   &s.less,  &s.greaterEqual,
                                     &s.lessEqual, &s.equal, &s.notEqual};
    CxxTString second;
    const CxxTString* op;
    if (IsDescComparisonKind(kind)) {
        op = operators[kind - kDescGreater];
        ++p;
        if (!ReadOperand(p, second, useName, namer))
            return false;
    } else if (IsIn(kind, kDescRuleGreater, kDescRuleNotEqual)) {
        op = operators[kind - kDescRuleGreater];
        // The formula takes the value behind the phrase, not the phrase that GetTokenText shows.
        second = (*this)[static_cast<std::size_t>(p)].m_text;
        ++p;
    } else {
        return false;
    }
    text += u" " + *op + u" " + second;
    return true;
}

// An empty condition succeeds with an empty formula. On failure the text keeps what was read so
// far: for A, greater, 5, and, the result is false with position 4, where the next operand is due.
bool CjeDesc::GetConditionFormula(CxxTString& text, int& position, bool useName, CjeSOBNamer* namer) const {
    text.clear();
    position = 0;
    if (empty())
        return true;
    CxxTString comparison;
    if (!ReadComparison(position, comparison, useName, namer))
        return false;
    text += comparison;
    const CxxEvalSymbols& s = Symbols();
    while (KindAt(position) != 0) {
        const int kind = KindAt(position);
        if (kind != kDescJoinAnd && kind != kDescJoinOr)
            return false;
        ++position;
        text += u" " + (kind == kDescJoinAnd ? s.andWord : s.orWord) + u" ";
        if (!ReadComparison(position, comparison, useName, namer))
            return false;
        text += comparison;
    }
    return true;
}
