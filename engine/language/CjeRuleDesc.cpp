/*
 * Presents a rule to its editor as one sentence in two parts, the condition (part 0) and the
 * action (part 1), and passes edits, cursor moves and clicks on to the part in use. The sentences
 * belong to the rule's evaluators and are only borrowed here, so they are fetched again by Refresh
 * before they are worked on. A successful edit ends in MarkEdited, whose flag decides whether
 * text, selection and hit testing follow the sentence's tokens or the rule's stored words. Apply
 * parses a changed condition back into its evaluator. A smaller class builds an action's one-line
 * text.
 */
#include "engine/language/CjeRuleDesc.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "engine/language/CjeDesc.h"
#include "engine/language/CjeDescToken.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeRule.h"

#include <algorithm>

namespace {

constexpr const char16_t* kFourSpaces = u"    ";

// The sentences are read for the layout's sake only: the editor takes them from the rule.
void SkipSentence(CxxArchive& ar) {
    CjeDesc* sentence = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, sentence, &isNew);
    // Only a sentence made by this very read is deleted; one the archive had already met belongs
    // to whatever read it first.
    if (isNew)
        delete sentence;
}

// A negative upper bound is raised to 0 first, because std::clamp needs a low bound that does not
// exceed the high one.
int Clamp(int value, int high) {
    return std::clamp(value, 0, std::max(high, 0));
}

} // namespace

CxxDynamic& CjeRuleDesc::Creator() {
    return CxxDynamicCreator<CjeRuleDesc>::Instance("CjeRuleDesc");
}

void CjeRuleDesc::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_rule);
        ArchiveWriteObjectPtr(ar, m_condition);
        ArchiveWriteObjectPtr(ar, m_action);
        ar.WriteByte(m_part);
        return;
    }
    CjeRule* rule = nullptr;
    ArchiveReadReference(ar, rule);
    m_rule = rule;
    // Both sentences have to be consumed, or the part byte would be read from the wrong place. The
    // pointers themselves come from the rule, in Refresh.
    SkipSentence(ar);
    SkipSentence(ar);
    m_part = ar.ReadByte();
    m_condition = nullptr;
    m_action = nullptr;
    Refresh();
}

// Clears both pointers first, so that without a rule they stay null, which callers test for before
// using them.
void CjeRuleDesc::Refresh() {
    m_condition = nullptr;
    m_action = nullptr;
    if (m_rule)
        m_rule->GetSentences(m_condition, m_action);
}

CjeDesc* CjeRuleDesc::PartSentence() const {
    return m_part == 1 ? m_action : m_condition;
}

CjeEvalPtr* CjeRuleDesc::PartHolder() const {
    if (!m_rule)
        return nullptr;
    return m_part == 1 ? &m_rule->m_action : &m_rule->m_condition;
}

// Sets the flag that switches the part from the rule's stored words to its sentence. An edit of
// the condition also drops the rule's m_becomes; an edit of the action leaves it alone.
void CjeRuleDesc::MarkEdited() {
    if (!m_rule)
        return;
    if (m_part == 1) {
        m_rule->m_action.m_edited = true;
        return;
    }
    m_rule->m_condition.m_edited = true;
    m_rule->m_becomes = false;
}

void CjeRuleDesc::SetRule(CjeRule* rule) {
    m_rule = rule;
    Refresh();
}

// Finishes both sentences as they stand, resets each one whose holder is not marked edited, then
// finishes both again so that the reset ones are parsed too. Editing starts in the condition.
// False means no rule, a missing sentence or a failure in either pass.
bool CjeRuleDesc::BeginEdit() {
    Refresh();
    if (!m_rule || !m_condition || !m_action)
        return false;
    m_part = 0;
    CjeSOB* target = m_rule->m_action.GetTarget();
    const bool qualified = m_rule->m_action.GetEval()->m_changeMode;
    bool ok = m_condition->FinishCondition();
    // The call stands before `&& ok` so that it runs even when an earlier step failed; with the
    // operands swapped it would be skipped.
    ok = m_action->SetSubjectAndParse(target, qualified) && ok;
    if (!m_rule->m_action.m_edited)
        m_action->ResetAction();
    if (!m_rule->m_condition.m_edited)
        m_condition->Clear();
    ok = m_condition->FinishCondition() && ok;
    ok = m_action->SetSubjectAndParse(target, qualified) && ok;
    return ok;
}

bool CjeRuleDesc::CanPlace(int kind) {
    Refresh();
    if (m_part == 1)
        return m_action && m_action->CanPlaceInAction(kind);
    return m_condition && m_condition->CanPlaceInCondition(kind);
}

bool CjeRuleDesc::CanPlaceNumber() {
    return CanPlace(kDescNumber);
}

bool CjeRuleDesc::MayAddPoint() {
    Refresh();
    CjeDesc* s = PartSentence();
    return s && s->MayAddPoint(m_part == 1 ? DescGrammar::kAction : DescGrammar::kCondition);
}

bool CjeRuleDesc::MayAddMinus() {
    Refresh();
    CjeDesc* s = PartSentence();
    return s && s->MayAddMinus(m_part == 1 ? DescGrammar::kAction : DescGrammar::kCondition);
}

CjeSOB* CjeRuleDesc::RuleTextAvailable() {
    Refresh();
    if (m_part == 1)
        return m_action ? m_action->RuleTextSubject() : nullptr;
    return m_condition ? m_condition->RuleTextVariableBefore() : nullptr;
}

// An unedited part can be cleared even when its sentence has no tokens, since what it shows are
// the rule's stored words. An edited part needs at least one token. Without a rule the answer is
// true as well, and ClearPart then stops at the missing sentence.
bool CjeRuleDesc::CanClear() {
    Refresh();
    CjeEvalPtr* holder = PartHolder();
    if (!holder || !holder->m_edited)
        return true;
    CjeDesc* s = PartSentence();
    return s && s->Count() > 0;
}

// Shared body of the edits below. The argument is evaluated after Refresh with `s` and `grammar`
// in scope, so it acts on the current sentence of the part in use. A refused call returns before
// MarkEdited, which leaves the edited flag and m_becomes as they were. The last statement has no
// semicolon because the place of use supplies it.
#define CJE_PART_EDIT(call)                                                                                  \
    Refresh();                                                                                               \
    CjeDesc* s = PartSentence();                                                                             \
    const DescGrammar grammar = m_part == 1 ? DescGrammar::kAction : DescGrammar::kCondition;                \
    if (!s || !(call))                                                                                       \
        return false;                                                                                        \
    MarkEdited();                                                                                            \
    return true

bool CjeRuleDesc::PlaceObject(CjeSOB* object) {
    CJE_PART_EDIT(s->PlaceObject(object, grammar));
}

bool CjeRuleDesc::PlaceWord(int kind) {
    CJE_PART_EDIT(s->PlaceWord(kind, grammar));
}

bool CjeRuleDesc::PlaceRuleText(CjeSOB* variable, const CjeDescText& entry) {
    CJE_PART_EDIT(s->PlaceRuleText(variable, entry, grammar));
}

bool CjeRuleDesc::TypeText(const CxxTString& characters) {
    CJE_PART_EDIT(s->TypeText(characters, grammar));
}

bool CjeRuleDesc::Truncate() {
    CJE_PART_EDIT(s->TruncateAtCursor(grammar));
}

#undef CJE_PART_EDIT

void CjeRuleDesc::ClearPart() {
    if (!CanClear())
        return;
    CjeDesc* s = PartSentence();
    if (!s)
        return;
    if (m_part == 1)
        s->ResetAction();
    else
        s->Clear();
    // From here on the part counts as edited, so the emptied sentence is shown instead of the
    // rule's stored words.
    MarkEdited();
}

// Tells whether the part or its cursor changed. The other part's cursor is put where the arrow
// keys cross over: at the condition's end when the action is chosen, at the action's start when
// the condition is. The requested cursor is clamped to the token count, so 9 in a sentence of 4
// tokens becomes 4.
bool CjeRuleDesc::SelectPart(int part, int cursor) {
    Refresh();
    if (!m_condition || !m_action)
        return false;
    const int oldPart = m_part;
    const int oldCursor = PartSentence()->m_cursor;
    m_part = part == 1 ? 1 : 0;
    if (m_part == 1) {
        m_condition->m_cursor = m_condition->Count();
        m_action->m_cursor = Clamp(cursor, m_action->Count());
    } else {
        m_condition->m_cursor = Clamp(cursor, m_condition->Count());
        m_action->m_cursor = 0;
    }
    m_condition->ClampCursor();
    m_action->ClampCursor();
    return oldPart != m_part || oldCursor != PartSentence()->m_cursor;
}

bool CjeRuleDesc::SetCursorEnd(int part) {
    Refresh();
    if (!m_condition || !m_action)
        return false;
    const int oldPart = m_part;
    const int oldCursor = PartSentence()->m_cursor;
    m_part = part == 1 ? 1 : 0;
    m_condition->m_cursor = m_condition->Count();
    m_action->m_cursor = m_part == 1 ? m_action->Count() : 0;
    m_condition->ClampCursor();
    m_action->ClampCursor();
    return oldPart != m_part || oldCursor != PartSentence()->m_cursor;
}

// Left of the action's first token the cursor crosses to the condition's end; CursorRight makes
// the same crossing the other way.
void CjeRuleDesc::CursorLeft() {
    Refresh();
    if (!m_condition || !m_action)
        return;
    if (m_part == 0) {
        m_condition->CursorLeft();
    } else if (m_action->m_cursor > 0) {
        m_action->CursorLeft();
    } else {
        m_part = 0;
        m_condition->m_cursor = m_condition->Count();
    }
}

void CjeRuleDesc::CursorRight() {
    Refresh();
    if (!m_condition || !m_action)
        return;
    if (m_part == 1) {
        m_action->CursorRight();
    } else if (m_condition->m_cursor < m_condition->Count()) {
        m_condition->CursorRight();
    } else {
        m_part = 1;
        m_action->m_cursor = 0;
    }
}

// Token 0 of the action is its target, as Pieces splits it, so the cursor must have passed the
// target and at least one token more.
bool CjeRuleDesc::CanRelationJoin() {
    Refresh();
    return m_part == 1 && m_action && m_action->m_cursor > 1;
}

int CjeRuleDesc::GetActionWord(int kind) {
    Refresh();
    return GetDescWord(kind, m_part == 1);
}

// Relies on the caller having run Refresh. An edited part is read from its sentence, where the
// action's token 0 gives the target and the tokens from 1 on give the formula; an unedited part is
// put together from the rule's own texts. Without a rule all three pieces stay empty.
void CjeRuleDesc::Pieces(CxxTString& condition, CxxTString& target, CxxTString& formula, bool useName) {
    condition.clear();
    target.clear();
    formula.clear();
    if (!m_rule)
        return;
    if (m_rule->m_condition.m_edited && m_condition)
        m_condition->GetText(condition, 0, -1, useName, nullptr, false);
    else
        m_rule->GetConditionWords(condition);

    CjeEval* action = m_rule->m_action.GetEval();
    if (m_action && m_action->Count() > 0)
        m_action->GetText(target, 0, 1, useName, nullptr, true);
    // When an unedited action's sentence yields no target, or just a question mark, the holder's
    // target text stands in, with the hash word before it in change mode.
    if (!m_rule->m_action.m_edited && (target.empty() || target == u"?")) {
        target.clear();
        if (action && action->m_changeMode)
            target = CjeEvalWordTexts().hash;
        target += m_rule->m_action.GetTargetText(nullptr);
    }

    if (m_rule->m_action.m_edited && m_action) {
        m_action->GetText(formula, 1, -1, useName, nullptr, true);
        return;
    }
    CxxTString tokens;
    if (action)
        action->JoinTokenTexts(tokens);
    formula = u" = ";
    formula += tokens.empty() ? CxxTString(u"?") : tokens;
}

void CjeRuleDesc::GetText(CxxTString& out, bool useName) {
    Refresh();
    CxxTString condition, target, formula;
    Pieces(condition, target, formula, useName);
    out = CjeEvalWordTexts().ifWord + condition + kFourSpaces + u"\r\n" + CjeEvalWordTexts().make + target +
          formula + kFourSpaces;
}

// Has neither padding nor line break, so the offsets from Lengths do not fit this text.
void CjeRuleDesc::GetLineText(CxxTString& out, bool useName) {
    Refresh();
    CxxTString condition, target, formula;
    Pieces(condition, target, formula, useName);
    out = CjeEvalWordTexts().ifWord + condition + u", " + CjeEvalWordTexts().make + target + formula;
}

// Gives the offset after each stretch of GetText's result; the 4s and the 2 stand for its padding
// and its line break and must change along with them. With an If word of 3 characters, a condition
// of 5, a make word of 5, a target of 1 and a formula of 4, the offsets are 3, 8, 12, 19, 20, 24
// and 28.
void CjeRuleDesc::Lengths(int lengths[7], bool useName) {
    CxxTString condition, target, formula;
    Pieces(condition, target, formula, useName);
    const auto size = [](const CxxTString& text) { return static_cast<int>(text.size()); };
    lengths[0] = size(CjeEvalWordTexts().ifWord);
    lengths[1] = lengths[0] + size(condition);
    lengths[2] = lengths[1] + 4;
    lengths[3] = lengths[2] + 2 + size(CjeEvalWordTexts().make);
    lengths[4] = lengths[3] + size(target);
    lengths[5] = lengths[4] + size(formula);
    lengths[6] = lengths[5] + 4;
}

// In an edited part the selection covers the token at the cursor, or the four padding spaces when
// the cursor is at the end, so it stays visible there. An unedited condition is selected whole
// with its padding; an unedited action gives either its target (cursor 0) or its formula with the
// padding.
void CjeRuleDesc::GetSelection(int& start, int& end, bool useName) {
    Refresh();
    int L[7];
    Lengths(L, useName);
    if (m_part == 0) {
        start = L[0];
        end = L[2];
        if (m_rule && m_rule->m_condition.m_edited && m_condition) {
            const int c = m_condition->m_cursor;
            start = L[0] + m_condition->TextLength(c, useName, nullptr, false);
            // Past the last token `end` keeps L[2]: with the offsets 3, 8, 12 the selection runs
            // from 8 to 12.
            if (start != L[1])
                end = L[0] + m_condition->TextLength(c + 1, useName, nullptr, false);
        }
        return;
    }
    start = L[3];
    end = L[6];
    if (!m_action || !m_rule)
        return;
    const int c = m_action->m_cursor;
    if (m_rule->m_action.m_edited) {
        start = L[3] + m_action->TextLength(c, useName, nullptr, true);
        end = start == L[5] ? L[6] : L[3] + m_action->TextLength(c + 1, useName, nullptr, true);
    } else if (c > 0) {
        start = L[4];
    } else {
        end = L[4];
    }
}

// Every position before the target counts as the condition, including the padding, the line break
// and the make word. An unedited condition takes the cursor at its end; an unedited action has
// just two stops, 0 for the target and 1 for the formula, matching GetSelection.
void CjeRuleDesc::HitTest(int position, bool useName) {
    Refresh();
    if (!m_rule || !m_condition || !m_action)
        return;
    int L[7];
    Lengths(L, useName);
    if (position < L[3]) {
        const int cursor = m_rule->m_condition.m_edited
                               ? m_condition->TextToTokenIndex(position - L[0], useName, nullptr, false)
                               : m_condition->Count();
        SelectPart(0, cursor);
        return;
    }
    const int cursor = m_rule->m_action.m_edited
                           ? m_action->TextToTokenIndex(position - L[3], useName, nullptr, true)
                           : (position >= L[4] ? 1 : 0);
    SelectPart(1, cursor);
}

// Handles the condition alone, and succeeds at once if its sentence has not changed.
// `conditionChanged` is set before the parse, so it is true on a failed one too; the cursor then
// goes to the condition's end.
bool CjeRuleDesc::Apply(bool namesMode, bool& conditionChanged) {
    Refresh();
    conditionChanged = false;
    if (!m_rule || !m_condition)
        return false;
    CjeDoc* doc = m_rule->GetDoc();
    CjeSysNamer namer(doc ? doc->GetSys() : nullptr);
    namer.SetPlaceholderMode(true);
    if (!m_condition->m_changed)
        return true;
    conditionChanged = true;
    CjeEval* eval = m_rule->m_condition.GetEval();
    const bool parsed = eval->ParseSentence(namesMode, &namer);
    eval->SetMode(eval->m_namesMode, nullptr);
    if (!parsed) {
        SetCursorEnd(0);
        return false;
    }
    return true;
}

// --- actions ---

CxxDynamic& CjeActionDesc::Creator() {
    return CxxDynamicCreator<CjeActionDesc>::Instance("CjeActionDesc");
}

void CjeActionDesc::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_actionObject);
        ArchiveWriteObjectPtr(ar, m_condition);
        ar.WriteByte(m_part);
        return;
    }
    CjeAction* action = nullptr;
    ArchiveReadReference(ar, action);
    SkipSentence(ar);
    m_part = ar.ReadByte();
    SetAction(action);
}

// Borrows the sentence inside the action's evaluator, so this has to be called again once that
// evaluator is replaced.
void CjeActionDesc::SetAction(CjeAction* action) {
    m_actionObject = action;
    CjeEval* eval = action ? action->m_condition.GetEval() : nullptr;
    m_condition = eval ? &eval->GetSentence() : nullptr;
}

void CjeActionDesc::GetText(CxxTString& out, bool useName) const {
    out.clear();
    if (!m_actionObject)
        return;
    CxxTString condition;
    CxxTString prefix = CjeEvalWordTexts().ifWord;
    if (m_actionObject->m_condition.m_edited && m_condition) {
        m_condition->GetText(condition, 0, -1, useName, nullptr, false);
        if (m_actionObject->m_becomes)
            prefix += CjeEvalWordTexts().itBecomesTrue;
    } else {
        m_actionObject->GetConditionWords(condition);
    }
    CxxTString words;
    m_actionObject->GetActionWords(words);
    out = prefix + condition + u", " + words;
}
