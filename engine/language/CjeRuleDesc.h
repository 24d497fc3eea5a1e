// The rule editor's view of a rule as a two-part sentence ("If" a condition, "make" the
// target take a value) and an action's one-line sentence. The sentences live inside the
// rule's evaluators, so every operation takes them again before it works.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>

class CjeAction;
class CjeDesc;
class CjeDescText;
class CjeEvalPtr;
class CjeRule;
class CjeSOB;
class CxxArchive;
class CxxDynamic;

class CjeRuleDesc {
public:
    CjeRuleDesc() = default;
    CjeRuleDesc(const CjeRuleDesc&) = delete;
    CjeRuleDesc& operator=(const CjeRuleDesc&) = delete;
    virtual ~CjeRuleDesc() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void SetRule(CjeRule* rule);
    bool BeginEdit();
    bool CanPlace(int kind);
    bool CanPlaceNumber();
    bool MayAddPoint();
    bool MayAddMinus();
    CjeSOB* RuleTextAvailable();
    bool CanClear();
    bool PlaceObject(CjeSOB* object);
    bool PlaceWord(int kind);
    bool PlaceRuleText(CjeSOB* variable, const CjeDescText& entry);
    bool TypeText(const CxxTString& characters);
    bool Truncate();
    void ClearPart();
    bool SelectPart(int part, int cursor);
    bool SetCursorEnd(int part);
    void CursorLeft();
    void CursorRight();
    bool CanRelationJoin();
    int GetActionWord(int kind);
    bool Apply(bool namesMode, bool& conditionChanged);
    void GetText(CxxTString& out, bool useName);
    void GetLineText(CxxTString& out, bool useName);
    void GetSelection(int& start, int& end, bool useName);
    void HitTest(int position, bool useName);

    int GetPart() const { return m_part; }
    CjeRule* GetRule() const { return m_rule; }
    CjeDesc* GetConditionSentence() const { return m_condition; }
    CjeDesc* GetActionSentence() const { return m_action; }

private:
    void Refresh();
    CjeDesc* PartSentence() const;
    CjeEvalPtr* PartHolder() const;
    void MarkEdited();
    // The pieces of the two-line text and the lengths after each.
    void Pieces(CxxTString& condition, CxxTString& target, CxxTString& formula, bool useName);
    void Lengths(int lengths[7], bool useName);

    std::uint8_t m_part = 0;
    CjeRule* m_rule = nullptr;
    CjeDesc* m_condition = nullptr;
    CjeDesc* m_action = nullptr;
};

class CjeActionDesc {
public:
    CjeActionDesc() = default;
    CjeActionDesc(const CjeActionDesc&) = delete;
    CjeActionDesc& operator=(const CjeActionDesc&) = delete;
    virtual ~CjeActionDesc() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void SetAction(CjeAction* action);
    void GetText(CxxTString& out, bool useName) const;

private:
    std::uint8_t m_part = 0;
    CjeAction* m_actionObject = nullptr;
    CjeDesc* m_condition = nullptr;
};
