// Rules ("If" a condition holds "make" a variable take a value) and actions ("If" a
// condition holds, play a sound), with the holder that keeps each of their formulae. They
// look at their conditions at every new item of a run and, rules only, item by item when
// the document recalculates.
#pragma once

#include "engine/document/objects/CjeSOB.h"

#include <cstdint>
#include <memory>

class CaaSound;
class CaaSoundPlayer;
class CjeDesc;
class CjeEval;

class CjeEvalPtr {
public:
    CjeEvalPtr();
    CjeEvalPtr(const CjeEvalPtr&) = delete;
    CjeEvalPtr& operator=(const CjeEvalPtr&) = delete;
    virtual ~CjeEvalPtr();
    virtual void Serialize(CxxArchive& ar);
    virtual void SetTarget(CjeSOB* object);
    static CxxDynamic& Creator();

    CjeEval* Attach(CjeDoc* doc);
    void ReplaceEval(CjeEval* eval);
    CjeEval* DetachEval();
    void TakeFrom(CjeEvalPtr& other);
    bool CopyFrom(const CjeEvalPtr& other);
    bool Uses(CjeSOB* object);
    void DropObject(CjeSOB* object);
    void ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject);
    int References(CjeSOB* object, int flags, int& bits);
    void ScanHash();
    bool ClearFormula();
    bool DeleteLast();
    double Evaluate(int item);
    CxxTString GetTargetText(CjeSOBNamer* namer) const;
    void GetConditionText(CxxTString& out, bool words, bool becomes) const;
    void GetAssignmentText(CxxTString& out) const;

    CjeEval* GetEval() const { return m_eval.get(); }
    CjeSOB* GetTarget() const { return m_target; }

    bool m_edited = false;

private:
    std::unique_ptr<CjeEval> m_eval;
    CjeSOB* m_target = nullptr;
};

// A value holds as a condition unless it is 0 or one of the failure marks.
bool CjeConditionHolds(double value);

class CjeRule : public CjeSOB {
public:
    CjeRule();
    ~CjeRule() override;
    void Serialize(CxxArchive& ar) override;
    void SetDoc(CjeDoc* doc) override;
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::Rule; }
    int References(CjeSOB* object, int flags, int& bits) override;
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    bool IsRule() override { return true; }
    bool CompleteMergedCopy(CjeDoc& doc, CjeSOB* target, const CjeSobSobMap& map) override;
    bool IsAction() override { return false; }
    void InitNew() override;
    CjeSOB* GetRuleTarget() override { return m_action.GetTarget(); }
    void ApplyEvalMode(bool useNames) override;
    void ApplyAngleMode(bool angleMode) override;
    // Runs of every kind start by taking the condition's state and step by applying.
    void BeginRun(int item) override { EvaluateCondition(item); }
    void StepItem(int item) override { Apply(item); }
    static CxxDynamic& Creator();

    virtual bool EvaluateCondition(int item);
    virtual void Apply(int item);

    bool IsNamesMode() const;
    void ScanHash();
    void ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject);
    bool GetSentences(CjeDesc*& condition, CjeDesc*& action);
    void GetConditionWords(CxxTString& out) const;
    void GetActionText(CxxTString& out) const;
    void GetText(CxxTString& out, int separator) const;
    void GetDescription(CxxTString& out) const { GetText(out, 2); }
    bool Edit();
    void TakeFrom(CjeRule& other);
    bool CopyFrom(CjeRule& other);

    CjeEvalPtr m_condition;
    CjeEvalPtr m_action;
    bool m_becomes = false;
    bool m_state = false;
    bool m_showLinks = false;
};

class CjeAction : public CjeSOB {
public:
    CjeAction();
    ~CjeAction() override;
    void Serialize(CxxArchive& ar) override;
    void SetDoc(CjeDoc* doc) override;
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::Action; }
    int References(CjeSOB* object, int flags, int& bits) override;
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    bool IsRule() override { return false; }
    bool IsAction() override { return true; }
    void InitNew() override;
    bool UsesMedia(CaaMedia* media) override;
    void DropMedia(CaaMedia* media) override { MediaGone(media); }
    void ApplyEvalMode(bool useNames) override;
    void ApplyAngleMode(bool angleMode) override;
    void BeginRun(int item) override { EvaluateCondition(item); }
    void StepItem(int item) override { Apply(item); }
    // A recalculation never plays a sound.
    void BeginRecalculate(int) override {}
    void RecalculateItem(int) override {}
    static CxxDynamic& Creator();

    virtual bool EvaluateCondition(int item);
    virtual void Apply(int item);
    void MediaGone(CaaMedia* media);

    bool IsNamesMode() const;
    void GetConditionWords(CxxTString& out) const;
    void GetActionWords(CxxTString& out) const;
    void GetText(CxxTString& out, int separator) const;
    void GetDescription(CxxTString& out) const { GetText(out, 2); }
    void SetSound(CaaSound* sound) { m_sound = sound; }
    CaaSound* GetSound() const { return m_sound; }
    bool IsPlaying() const { return m_playing; }

    CjeEvalPtr m_condition;
    bool m_becomes = false;
    bool m_state = false;
    bool m_showLinks = false;
    std::int32_t m_actionType = 0;

private:
    void EnsurePlayer();
    void SetPlaying(bool on);

    CaaSound* m_sound = nullptr;
    std::unique_ptr<CaaSoundPlayer> m_player;
    CaaSound* m_playerSound = nullptr;
    bool m_playing = false;
};

// The rule editor, run on a rule by the document's dialogs; true when it ends with a change.
// The editor asks for the rule's removal through `deleted`.
struct CjeRuleEditRequest {
    CjeRule* rule = nullptr;
    int flags = 0;
    int page = 0;
    bool deleted = false;
};

// Makes rules and actions the system factory's kinds 23 and 26.
void InstallRuleObjects();
