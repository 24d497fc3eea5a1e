/*
 * Implements the conditional objects of the language. CjeEvalPtr owns an evaluator and points to a
 * target it does not own; CjeRule joins two such holders, one for the condition and one for the
 * assignment, and CjeAction joins a condition with a sound. Apply evaluates the condition at an
 * item and compares it with m_state, the result of the evaluation before, so items must be applied
 * in order for the "becomes" form to see a change. Mode switches, dropped objects and replaced
 * objects are passed on to each holder, which keeps its target and evaluator in agreement.
 */
#include "engine/language/CjeRule.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/language/CjeEval.h"
#include "media/CaaSound.h"
#include "resources/resource.h"

#include <limits>
#include <utility>

namespace {

// Text that cannot be loaded comes back empty, even if the failed call left something in the
// string.
CxxTString LoadText(UINT id) {
    CxxTString text;
    if (!CxxMessages().LoadText(id, text))
        text.clear();
    return text;
}

// Without a document or its system the evaluator keeps the modes it has.
void ApplySystemModes(CjeEval* eval, CjeDoc* doc) {
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!eval || !sys)
        return;
    eval->SetMode(sys->m_useNames, nullptr);
    eval->SetRadians(sys->m_angleMode);
}

const char16_t* Separator(int separator) {
    if (separator == 1)
        return u"\r\n";
    if (separator == 2)
        return u"\n";
    return u" ";
}

// The action sentences' phrases, filled on first use.
struct ActionWords {
    CxxTString lead, loop, once, types[6];
};

const ActionWords& Words() {
    static ActionWords words;
    // The lead phrase stands for the whole set: once it is loaded the words are kept for the rest
    // of the run, and while it is empty each call tries again.
    if (words.lead.empty()) {
        words.lead = LoadText(IDS_ACTION_PLAY_SOUND);
        words.loop = LoadText(IDS_ACTION_REPEATEDLY);
        words.once = LoadText(IDS_ACTION_ONCE);
        const UINT ids[6] = {IDS_ACTION_START, IDS_ACTION_STEP, IDS_ACTION_PAUSE,
                             IDS_ACTION_STOP,  IDS_ACTION_EXIT, IDS_ACTION_RESET};
        for (int i = 0; i < 6; ++i)
            words.types[i] = LoadText(ids[i]);
    }
    return words;
}

} // namespace

// Any non-zero value that is not missing holds, so -0.5 does, while 0 and a missing value do not.
bool CjeConditionHolds(double value) {
    return value != 0.0 && !IsMissing(value);
}

// --- the formula holder ---

CjeEvalPtr::CjeEvalPtr() = default;
CjeEvalPtr::~CjeEvalPtr() = default;

CxxDynamic& CjeEvalPtr::Creator() {
    return CxxDynamicCreator<CjeEvalPtr>::Instance("CjeEvalPtr");
}

// Makes sure that an evaluator exists and ties it to the document, the target and the system's
// modes. A null doc means "keep the present one": first the evaluator's document is tried, then
// the target's. The holder keeps ownership of the result.
CjeEval* CjeEvalPtr::Attach(CjeDoc* doc) {
    if (!doc)
        doc = m_eval && m_eval->GetDoc() ? m_eval->GetDoc() : m_target ? m_target->GetDoc() : nullptr;
    if (!m_eval)
        m_eval = std::make_unique<CjeEval>();
    m_eval->SetDoc(doc);
    m_eval->m_owner = m_target;
    ApplySystemModes(m_eval.get(), doc);
    return m_eval.get();
}

void CjeEvalPtr::SetTarget(CjeSOB* object) {
    m_target = object;
    Attach(nullptr);
}

// Takes ownership of eval; null stands for a new, empty evaluator.
void CjeEvalPtr::ReplaceEval(CjeEval* eval) {
    // Read before the reset, which destroys the old evaluator. If it is null, Attach can still
    // find the document through the target.
    CjeDoc* doc = m_eval ? m_eval->GetDoc() : nullptr;
    m_eval.reset(eval ? eval : new CjeEval);
    m_eval->SetDoc(doc);
    Attach(nullptr);
}

// The caller owns the returned evaluator. The holder goes on with an empty one in the same
// document, so it can be used straight away; null comes back only if there was none.
CjeEval* CjeEvalPtr::DetachEval() {
    if (!m_eval)
        return nullptr;
    CjeDoc* doc = m_eval->GetDoc();
    CjeEval* out = m_eval.release();
    m_eval = std::make_unique<CjeEval>();
    Attach(doc);
    return out;
}

// The other holder loses its formula but keeps its target and its edited flag.
void CjeEvalPtr::TakeFrom(CjeEvalPtr& other) {
    ReplaceEval(other.DetachEval());
    SetTarget(other.m_target);
    m_edited = other.m_edited;
}

bool CjeEvalPtr::CopyFrom(const CjeEvalPtr& other) {
    m_edited = other.m_edited;
    // Set before the evaluator is exchanged, so that ReplaceEval ties the copy to the new target.
    SetTarget(other.m_target);
    CjeEval* copy = nullptr;
    try {
        copy = other.m_eval ? new CjeEval(*other.m_eval) : new CjeEval;
        ReplaceEval(copy);
    } catch (...) {
        // The exception may come before or after the holder took the copy over. Only a copy it
        // does not own is deleted here, otherwise it would be freed twice. The target and the
        // edited flag stay changed on failure.
        if (m_eval.get() != copy)
            delete copy;
        return false;
    }
    return true;
}

bool CjeEvalPtr::Uses(CjeSOB* object) {
    return (object && object == m_target) || (m_eval && m_eval->Uses(object));
}

void CjeEvalPtr::DropObject(CjeSOB* object) {
    if (object && object == m_target) {
        m_target = nullptr;
        // The evaluator's owner pointer is cleared along with the target, or it would go on
        // pointing to the object being removed.
        if (m_eval)
            m_eval->m_owner = nullptr;
    }
    if (m_eval)
        m_eval->DropObject(object);
}

void CjeEvalPtr::ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject) {
    if (m_target == oldObject) {
        m_target = newObject;
        if (m_eval)
            m_eval->m_owner = newObject;
    }
    if (m_eval)
        m_eval->ReplaceObject(oldObject, newObject);
}

// Without an evaluator the answer is 0 and bits is not written, so callers set it beforehand.
int CjeEvalPtr::References(CjeSOB* object, int flags, int& bits) {
    return m_eval ? m_eval->DependsOn(object, flags, bits) : 0;
}

void CjeEvalPtr::ScanHash() {
    if (m_eval)
        m_eval->ScanHashTokens();
}

bool CjeEvalPtr::ClearFormula() {
    if (m_eval)
        m_eval->ClearTokens();
    SetTarget(nullptr);
    return true;
}

// Tokens go first. Once none are left, the next call clears the target.
bool CjeEvalPtr::DeleteLast() {
    if (m_eval && m_eval->HasTokens())
        return m_eval->DeleteLastToken();
    SetTarget(nullptr);
    return true;
}

// Gives the value the target should take at the item. Without an evaluator, or at item 0 of a
// formula that builds on an earlier value, this is the target's current value, which is missing
// when the target is not a channel.
double CjeEvalPtr::Evaluate(int item) {
    auto* channel = dynamic_cast<CjeChannel*>(m_target);
    const double current = channel ? channel->GetLiveValue() : kMissingValue;
    if (!m_eval)
        return current;
    m_eval->m_item = item;
    // In change mode the formula gives an increment: a current value of 5 and a result of 2 make
    // 7. Item 0 has nothing before it and keeps its value.
    if (m_eval->m_changeMode) {
        if (item == 0)
            return current;
        const double v = m_eval->GetValue();
        if (IsMissing(v))
            return v;
        if (IsMissing(current))
            return current;
        constexpr double kMax = std::numeric_limits<double>::max();
        // Tests the room left without forming the sum. With current at kMax the room is 0, so an
        // increment of 1 fails and one of -1 is added normally; the second half mirrors this for
        // negative values.
        if ((current >= 0 && v > kMax - current) || (current < 0 && v < -kMax - current))
            return kFailedValue;
        return v + current;
    }
    if (m_eval->m_needsStart && item == 0)
        return current;
    return m_eval->GetValue();
}

CxxTString CjeEvalPtr::GetTargetText(CjeSOBNamer* namer) const {
    if (!m_target)
        return CxxTString(u"?");
    if (m_eval)
        return m_eval->GetObjectText(m_target, namer);
    CjeDoc* doc = m_target->GetDoc();
    const bool useNames = doc && doc->GetSys() && doc->GetSys()->m_useNames;
    return m_target->GetLabel(namer, useNames);
}

void CjeEvalPtr::GetConditionText(CxxTString& out, bool words, bool becomes) const {
    out.clear();
    if (m_eval) {
        if (words)
            m_eval->GetConditionText(out, becomes);
        else
            m_eval->JoinTokenTexts(out);
    }
    // A question mark stands for a condition that is still empty.
    if (out.empty())
        out = u"?";
}

void CjeEvalPtr::GetAssignmentText(CxxTString& out) const {
    out.clear();
    if (!m_eval) {
        out = GetTargetText(nullptr) + u" = ?";
        return;
    }
    // Change mode puts the hash word before the target's name. With no tokens yet, a target named
    // v reads "v = ?" after that prefix.
    if (m_eval->m_changeMode)
        out = CjeEvalWordTexts().hash;
    out += GetTargetText(nullptr);
    out += u" = ";
    CxxTString tokens;
    m_eval->JoinTokenTexts(tokens);
    out += tokens.empty() ? CxxTString(u"?") : tokens;
}

// Evaluator, target and flag must be read in the order they are written. The document is not
// stored here; Attach supplies it later.
void CjeEvalPtr::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        // Only a variable is saved as target. A target of another type is written as null.
        auto* variable = dynamic_cast<CjeChannelVariable*>(m_target);
        ArchiveWriteObjectPtr(ar, m_eval.get());
        ArchiveWriteObjectPtr(ar, variable);
        ar.WriteBool(m_edited);
        return;
    }
    // The holder is the evaluator's only owner: a reference to one read before is damage.
    m_eval = ArchiveReadOwnedPtr<CjeEval>(ar);
    CjeChannelVariable* variable = nullptr;
    ArchiveReadReference(ar, variable);
    m_target = variable;
    m_edited = version >= 2 ? ar.ReadBool() : false;
    // The target follows the evaluator in the archive, so the link back can be made only now.
    if (m_eval)
        m_eval->m_owner = m_target;
}

// --- rules ---

CjeRule::CjeRule() {
    m_kind = CjeSOBKind::Rule;
}

CjeRule::~CjeRule() = default;

CxxDynamic& CjeRule::Creator() {
    return CxxDynamicCreator<CjeRule>::Instance("CjeRule");
}

void CjeRule::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        CjeSOB::Serialize(ar);
        m_condition.Serialize(ar);
        m_action.Serialize(ar);
        ar.WriteBool(m_becomes);
        ar.WriteBool(m_state);
        ar.WriteBool(m_showLinks);
        return;
    }
    // No third layout was ever released that this reader could trust.
    if (version == 3)
        ar.Fail(CxxArchive::kErrorFormat);
    CjeSOB::Serialize(ar);
    m_condition.Serialize(ar);
    m_action.Serialize(ar);
    m_becomes = ar.ReadBool();
    m_state = ar.ReadBool();
    // Archives before version 2 hold no such flag, and reading one would shift everything after
    // it.
    m_showLinks = version >= 2 ? ar.ReadBool() : false;
    if (version == 2) {
        m_condition.Attach(m_doc);
        m_action.Attach(m_doc);
    }
}

void CjeRule::SetDoc(CjeDoc* doc) {
    CjeSOB::SetDoc(doc);
    m_condition.Attach(doc);
    m_action.Attach(doc);
}

void CjeRule::InitNew() {
    CjeSOB::InitNew();
    m_condition.Attach(m_doc);
    m_action.Attach(m_doc);
}

int CjeRule::References(CjeSOB* object, int flags, int& bits) {
    int actionBits = 0;
    int conditionBits = 0;
    const int a = m_action.References(object, flags, actionBits);
    const int c = m_condition.References(object, flags, conditionBits);
    bits = actionBits | conditionBits;
    // The smaller non-zero result wins, and 0 means no reference: 2 and 3 give 2, 0 and 3 give 3,
    // and only two zeros give 0.
    return a != 0 && (c == 0 || a < c) ? a : c;
}

bool CjeRule::UsesObject(CjeSOB* object) {
    return m_condition.Uses(object) || m_action.Uses(object) || CjeSOB::UsesObject(object);
}

void CjeRule::DropReference(CjeSOB* object) {
    CjeSOB::DropReference(object);
    m_condition.DropObject(object);
    m_action.DropObject(object);
}

// The condition's evaluator speaks for both holders, as ApplyEvalMode sets them alike. The
// system's setting counts only when neither holder has an evaluator.
bool CjeRule::IsNamesMode() const {
    if (CjeEval* eval = m_condition.GetEval())
        return eval->m_namesMode;
    if (CjeEval* eval = m_action.GetEval())
        return eval->m_namesMode;
    return m_doc && m_doc->GetSys() && m_doc->GetSys()->m_useNames;
}

void CjeRule::ApplyEvalMode(bool useNames) {
    for (CjeEvalPtr* holder : {&m_condition, &m_action})
        if (CjeEval* eval = holder->GetEval())
            eval->SetMode(useNames, nullptr);
}

void CjeRule::ApplyAngleMode(bool angleMode) {
    for (CjeEvalPtr* holder : {&m_condition, &m_action})
        if (CjeEval* eval = holder->GetEval())
            eval->SetRadians(angleMode);
}

void CjeRule::ScanHash() {
    m_condition.ScanHash();
    m_action.ScanHash();
}

void CjeRule::ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject) {
    m_condition.ReplaceObject(oldObject, newObject);
    m_action.ReplaceObject(oldObject, newObject);
}

// The pointers lead into the evaluators and are good only as long as those are not replaced. The
// result is true only when both sentences exist.
bool CjeRule::GetSentences(CjeDesc*& condition, CjeDesc*& action) {
    condition = m_condition.GetEval() ? &m_condition.GetEval()->GetSentence() : nullptr;
    action = m_action.GetEval() ? &m_action.GetEval()->GetSentence() : nullptr;
    return condition && action;
}

bool CjeRule::EvaluateCondition(int item) {
    m_state = CjeConditionHolds(m_condition.Evaluate(item));
    return m_state;
}

void CjeRule::Apply(int item) {
    auto* target = dynamic_cast<CjeChannel*>(m_action.GetTarget());
    // Without a channel to set, the condition is not evaluated either, and m_state stays as it
    // was.
    if (!target)
        return;
    // Must be read before EvaluateCondition, which overwrites m_state.
    const bool old = m_state;
    const bool holds = EvaluateCondition(item);
    // If the condition is false, true, true, false, true over items 0 to 4, the "becomes" form
    // fires at items 1 and 4 and the plain form at 1, 2 and 4, given that m_state was false at the
    // start.
    const bool fires = m_becomes ? holds && !old : holds;
    // The assignment is evaluated only when the rule fires. In change mode it adds to the live
    // value, so a second call at the same item would add again.
    if (fires)
        target->SetLiveValue(m_action.Evaluate(item));
}

void CjeRule::GetConditionWords(CxxTString& out) const {
    m_condition.GetConditionText(out, true, m_becomes);
}

void CjeRule::GetActionText(CxxTString& out) const {
    m_action.GetAssignmentText(out);
}

void CjeRule::GetText(CxxTString& out, int separator) const {
    CxxTString condition;
    CxxTString action;
    GetConditionWords(condition);
    GetActionText(action);
    out = CjeEvalWordTexts().ifWord + condition + Separator(separator) + CjeEvalWordTexts().make + action;
}

// False means that the rule was deleted and the caller must not use it again. A cancelled dialog
// returns true and leaves the document unmarked.
bool CjeRule::Edit() {
    CjeRuleEditRequest request;
    request.rule = this;
    request.page = m_doc ? m_doc->m_ruleEditorChoice : 0;
    if (!m_doc || !m_doc->Dialogs().Rule(request))
        return true;
    CjeDoc* doc = m_doc;
    if (request.deleted) {
        if (doc) {
            doc->SetModified();
            // The views are told while the rule still exists, and no pointer to it is passed
            // along.
            doc->UpdateAllViews(nullptr, CjeHint::RuleEditorDeleted, nullptr);
        }
        // The rule may be gone after this: nothing of it is touched again.
        Delete();
        return false;
    }
    if (doc) {
        doc->m_ruleEditorChoice = request.page;
        doc->SetModified();
        doc->UpdateAllViews(nullptr, CjeHint::RuleEditorEdited, this);
    }
    return true;
}

// Moves both formulas out of the other rule, which is left with empty evaluators. The last
// condition result, m_state, does not come along.
void CjeRule::TakeFrom(CjeRule& other) {
    m_becomes = other.m_becomes;
    m_showLinks = other.m_showLinks;
    m_condition.TakeFrom(other.m_condition);
    m_action.TakeFrom(other.m_action);
}

bool CjeRule::CopyFrom(CjeRule& other) {
    SetDoc(other.m_doc);
    m_becomes = other.m_becomes;
    m_showLinks = other.m_showLinks;
    // Both copies are attempted before the results are joined, so a failed condition does not keep
    // the assignment from being copied.
    const bool condition = m_condition.CopyFrom(other.m_condition);
    const bool action = m_action.CopyFrom(other.m_action);
    return condition && action;
}

// --- actions ---

CjeAction::CjeAction() {
    m_kind = CjeSOBKind::Action;
}

CjeAction::~CjeAction() {
    // A sound still marked as playing is stopped before its player is released with the action.
    if (m_player && m_playing)
        m_player->Stop();
}

CxxDynamic& CjeAction::Creator() {
    return CxxDynamicCreator<CjeAction>::Instance("CjeAction");
}

void CjeAction::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeSOB::Serialize(ar);
    // Stands before the branch because the holder itself distinguishes storing from loading.
    m_condition.Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteBool(m_becomes);
        ar.WriteBool(m_state);
        ar.WriteBool(m_showLinks);
        ar.WriteInt32(m_actionType);
        ArchiveWriteObjectPtr(ar, m_sound);
        return;
    }
    m_becomes = ar.ReadBool();
    m_state = ar.ReadBool();
    m_showLinks = ar.ReadBool();
    m_actionType = ar.ReadInt32();
    CaaSound* sound = nullptr;
    ArchiveReadReference(ar, sound);
    m_sound = sound;
}

void CjeAction::SetDoc(CjeDoc* doc) {
    CjeSOB::SetDoc(doc);
    m_condition.Attach(doc);
}

void CjeAction::InitNew() {
    CjeSOB::InitNew();
    m_condition.Attach(m_doc);
}

int CjeAction::References(CjeSOB* object, int flags, int& bits) {
    return m_condition.References(object, flags, bits);
}

bool CjeAction::UsesObject(CjeSOB* object) {
    return m_condition.Uses(object) || CjeSOB::UsesObject(object);
}

void CjeAction::DropReference(CjeSOB* object) {
    CjeSOB::DropReference(object);
    m_condition.DropObject(object);
}

bool CjeAction::IsNamesMode() const {
    if (CjeEval* eval = m_condition.GetEval())
        return eval->m_namesMode;
    return m_doc && m_doc->GetSys() && m_doc->GetSys()->m_useNames;
}

void CjeAction::ApplyEvalMode(bool useNames) {
    if (CjeEval* eval = m_condition.GetEval())
        eval->SetMode(useNames, nullptr);
}

void CjeAction::ApplyAngleMode(bool angleMode) {
    if (CjeEval* eval = m_condition.GetEval())
        eval->SetRadians(angleMode);
}

bool CjeAction::UsesMedia(CaaMedia* media) {
    // Null is never a match, even when the action has no sound.
    return media && media == m_sound;
}

void CjeAction::MediaGone(CaaMedia* media) {
    if (!media || media != m_sound)
        return;
    // The player was created from the sound, so it is stopped and released before the pointer to
    // the sound is forgotten.
    if (m_player) {
        m_player->Stop();
        m_player.reset();
    }
    // The sound goes with the media item, so neither the words nor the next run read it.
    m_sound = nullptr;
    m_playerSound = nullptr;
    m_playing = false;
}

void CjeAction::EnsurePlayer() {
    if (!m_sound)
        return;
    // A looping sound left from an earlier run stops here, so the condition governs it again.
    if (m_player && m_playing)
        m_player->Stop();
    m_playing = false;
    // A player serves only the sound it was created from; after a change of sound a new one is
    // needed.
    if (m_player && m_playerSound != m_sound)
        m_player.reset();
    if (!m_player) {
        m_player.reset(m_sound->CreateAttachedPlayer(false));
        // If no player could be created, SetPlaying does nothing and the condition is still
        // evaluated as usual.
        m_playerSound = m_player ? m_sound : nullptr;
    }
}

// Acts only on a change of state, so a condition that holds over many items starts the sound once
// and does not restart it at each item.
void CjeAction::SetPlaying(bool on) {
    if (!m_sound || !m_player)
        return;
    if (on) {
        if (m_playing)
            return;
        m_playing = true;
        // The plain form repeats the sound for as long as the condition holds; the "becomes" form
        // plays it once.
        m_player->Play(!m_becomes);
        return;
    }
    if (!m_playing)
        return;
    m_playing = false;
    // A sound played once runs to its end.
    if (!m_becomes)
        m_player->Stop();
}

// Prepares the player as well as the state, and should run before Apply, which creates no player.
// In the "becomes" form nothing starts here: the result is only recorded, so a condition already
// true does not count as a change at the next Apply.
bool CjeAction::EvaluateCondition(int item) {
    m_state = CjeConditionHolds(m_condition.Evaluate(item));
    EnsurePlayer();
    SetPlaying(!m_becomes && m_state);
    return m_state;
}

void CjeAction::Apply(int item) {
    const bool old = m_state;
    m_state = CjeConditionHolds(m_condition.Evaluate(item));
    // In the "becomes" form with false, true, true, the sound starts at the second item. At the
    // third, fires is false, which clears m_playing but lets the sound finish, so a later change
    // can start it again.
    const bool fires = m_becomes ? m_state && !old : m_state;
    // Other action types update m_state here and leave the player alone.
    if (m_actionType == 0)
        SetPlaying(fires);
}

void CjeAction::GetConditionWords(CxxTString& out) const {
    m_condition.GetConditionText(out, true, m_becomes);
}

void CjeAction::GetActionWords(CxxTString& out) const {
    out.clear();
    const ActionWords& words = Words();
    if (m_actionType == 0) {
        CxxTString name(u"?");
        if (m_sound)
            m_sound->GetName(name);
        out = words.lead + u" " + name + u" " + (m_becomes ? words.once : words.loop);
    } else if (m_actionType >= 1 && m_actionType <= 6) {
        // Types 1 to 6 map to phrases 0 to 5, so type 1 gives the start phrase and type 6 the
        // reset phrase. A type outside 0 to 6 leaves the text empty.
        out = words.types[m_actionType - 1];
    }
}

void CjeAction::GetText(CxxTString& out, int separator) const {
    CxxTString condition;
    CxxTString action;
    GetConditionWords(condition);
    GetActionWords(action);
    out = CjeEvalWordTexts().ifWord + condition + Separator(separator) + action;
}

void InstallRuleObjects() {
    CjeRegisterSOBKind(CjeSOBKind::Rule, [] { return std::make_unique<CjeRule>(); });
    CjeRegisterSOBKind(CjeSOBKind::Action, [] { return std::make_unique<CjeAction>(); });
}
