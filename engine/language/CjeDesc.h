// One model sentence: its tokens with a cursor, the parser of each of its three grammars
// (statements about a subject, conditions of rules, actions of rules), which kinds may be
// placed at the cursor, its text, and the formula a condition turns into. Sentences are
// edited in overwrite fashion at the cursor, and every edit ends with its grammar's parse,
// so that the may-follow bytes always describe the current tokens.
#pragma once

#include "engine/language/CjeDescToken.h"

#include <cstdint>

class CjeDescText;
class CjeSOBList;
class CjeSOBNamer;

// Which grammar an edit follows.
enum class DescGrammar { kStatement, kCondition, kAction };

class CjeDesc : public CjeDescTokenV {
public:
    CjeDesc() = default;
    CjeDesc(const CjeDesc&) = default;
    CjeDesc& operator=(const CjeDesc&) = default;
    ~CjeDesc() override = default;

    void Serialize(CxxArchive& ar) override;
    // The objects are forgotten; a rule phrase left without its variable is split.
    void DropObject(CjeSOB* object) override;
    static CxxDynamic& Creator();

    // --- reading the tokens (0, null or -1 outside) ---
    int KindAt(int i) const;
    CjeSOB* ObjectAt(int i) const;
    void LabelAt(int i, CxxTString& text, bool useName, CjeSOBNamer* namer) const;
    int JoinerAt(int i) const;
    // The first object token (5, 6, 12) holding the object, which may be null; -1 when none.
    int IndexOfObject(const CjeSOB* object) const;
    // The objects of the object tokens from index 2 on, null ones included.
    void CollectObjects(CjeSOBList& list) const;

    // --- the cursor ---
    bool ClampCursor();
    void CursorRight();
    void CursorLeft();
    void CursorHome();
    void CursorEnd();
    // Tests the editors enable their buttons by.
    bool IsCursorBeyondSubject() const { return m_cursor > 1; }
    bool HasSeveralTokens() const { return Count() > 1; }
    bool IsCursorBeyondStartOfSeveral() const { return m_cursor > 0 && Count() != 1; }
    bool HasTokens() const { return Count() > 0; }
    bool IsCursorValidWithTokens() const { return m_cursor >= 0 && Count() > 0; }

    // --- grammar ---
    bool ParseStatement();
    bool ParseCondition();
    bool CanPlace(int kind) const;
    bool CanPlaceInCondition(int kind) const;
    bool CanPlaceInAction(int kind) const;
    bool CanPlaceIn(DescGrammar grammar, int kind) const;
    bool CanPlaceNumber() const { return CanPlace(kDescNumber); }
    bool CanPlaceNumberInCondition() const { return CanPlaceInCondition(kDescNumber); }
    bool CanPlaceNumberInAction() const { return CanPlaceInAction(kDescNumber); }
    // A point only once, after a digit; a minus only to begin a number.
    bool MayAddPoint(DescGrammar grammar) const;
    bool MayAddMinus(DescGrammar grammar) const;
    // The model variable named just before the cursor (or by the subject while the
    // cursor is 1) when it has rule phrases; else null.
    CjeSOB* RuleTextVariableBefore() const;
    CjeSOB* RuleTextSubject() const;

    // --- texts ---
    void GetTokenText(const CjeDescToken& token, CxxTString& text, bool useName, CjeSOBNamer* namer,
                      bool actionForm) const;
    // Tokens first up to end (exclusive, -1 for all); a range that starts beyond token 0
    // begins with its separator.
    void GetText(CxxTString& text, int first, int end, bool useName, CjeSOBNamer* namer,
                 bool actionForm) const;
    // The length of the text of tokens 0 to n - 1.
    int TextLength(int n, bool useName, CjeSOBNamer* namer, bool actionForm) const;
    void TokenToTextRange(int& a, int& b, bool useName, CjeSOBNamer* namer, bool actionForm) const;
    int TextToTokenIndex(int position, bool useName, CjeSOBNamer* namer, bool actionForm) const;
    // The formula text of a condition; false, with `position` at the token that could
    // not be read, when the condition is incomplete.
    bool GetConditionFormula(CxxTString& text, int& position, bool useName, CjeSOBNamer* namer) const;

    // --- basic changes of the tokens ---
    bool PutAt(const CjeDescToken& token, int index);
    bool InsertAt(const CjeDescToken& token, int index);
    bool Append(const CjeDescToken& token);
    void EraseAt(int index);
    void Clear();

    // --- starting and resetting ---
    bool Begin(CjeSOB* subject, bool withVerb);
    bool SetSubject(CjeSOB* subject, bool withVerb);
    bool SetSubjectToken(CjeSOB* subject, bool qualified);
    bool SetSubjectAndParse(CjeSOB* subject, bool qualified);
    bool FinishCondition();
    void ResetStatement();
    void ResetAction();

    // --- statements rebuilt from objects ---
    bool Restart(CjeSOB* subject);
    // The sentence a formula keeps about its owner: the subject depends on the list.
    bool RebuildDependsUpon(CjeSOB* subject, const CjeSOBList& list);
    bool AppendObject(CjeSOB* object);
    void DropObjects(CjeSOB* object);
    void DeleteLastObject();

    // --- changes at the cursor ---
    bool PlaceWord(int kind, DescGrammar grammar);
    bool PlaceObject(CjeSOB* object, DescGrammar grammar);
    bool PlaceRuleText(CjeSOB* variable, const CjeDescText& entry, DescGrammar grammar);
    bool TypeText(const CxxTString& characters, DescGrammar grammar);
    bool TruncateAtCursor(DescGrammar grammar);

    // --- rule phrases ---
    bool SplitRuleText(int index);
    void CheckRuleTexts();
    void ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject);

    std::int32_t m_cursor = 0;
    // Set by the edits that change the tokens; never stored.
    bool m_changed = false;
    std::int32_t m_clauseKind = 0;
    bool m_relationMayFollow = true;
    bool m_operandMayFollow = false;
    bool m_suffixMayFollow = false;
    std::int32_t m_lastOperand = -1;
    std::int32_t m_lastVerb = -1;
    // While set the statement parser removes tokens that cannot stand; never stored.
    bool m_tidy = true;
    bool m_completeResult = true;
    bool m_reachedEnd = true;

private:
    bool Parse(DescGrammar grammar);
    bool AcceptObject(int& p);
    bool AcceptOperand(int& p);
    bool AcceptSuffix(int& p);
    bool AtEnd(int p);
    void CloseList();
    void CloseClauses();
    void ClauseHead(int& p);
    void TidyVerbClause(int verb, bool withNumbers, int length);
    bool VerbClause(int& p);
    bool RelationClauses(int& p);
    void CutFrom(int index);
    bool ReadOperand(int& p, CxxTString& text, bool useName, CjeSOBNamer* namer) const;
    bool ReadComparison(int& p, CxxTString& text, bool useName, CjeSOBNamer* namer) const;
};
