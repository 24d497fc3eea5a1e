// The language's share of a document merge: the formulas and rules the merge made empty
// receive copies of the source's evaluators, bound to the copied variables and referring
// only to objects of the open document.
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocMerge.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeLanguage.h"
#include "engine/language/CjeRule.h"

#include <memory>

namespace {

// Every reference to a source object moves to its copy; one to an object that was not
// copied is dropped, as the source document is closed after the merge.
template <class Rebind, class Drop>
void MoveReferences(CjeDoc& source, const CjeSobSobMap& map, Rebind rebind, Drop drop) {
    for (CjeSOB* object : source.GetSys()->GetAll()) {
        if (CjeSOB* target = map.TargetOf(object))
            rebind(object, target);
        else
            drop(object);
    }
}

CjeDoc* SourceOf(CjeSOB* object) {
    CjeDoc* doc = object->GetDoc();
    return doc && doc->GetSys() ? doc : nullptr;
}

} // namespace

bool CjeFormula::CompleteMergedCopy(CjeDoc& doc, CjeSOB* target, const CjeSobSobMap& map) {
    CjeFormula* from = this;
    auto* to = dynamic_cast<CjeFormula*>(target);
    CjeDoc* sourceDoc = SourceOf(from);
    auto* variable = dynamic_cast<CjeChannelVariable*>(map.TargetOf(from->GetOutput()));
    // A formula whose variable stayed behind stays empty.
    if (!to || !sourceDoc || !variable)
        return true;
    auto copy =
        from->GetEvaluator() ? std::make_unique<CjeEval>(*from->GetEvaluator()) : std::make_unique<CjeEval>();
    CjeEval& eval = *copy;
    MoveReferences(
        *sourceDoc, map, [&eval](CjeSOB* a, CjeSOB* b) { eval.ReplaceObject(a, b); },
        [&eval](CjeSOB* a) { eval.DropObject(a); });
    to->SetEvaluator(std::move(copy));
    to->SetOutput(variable);
    variable->AttachDefinition(to);
    to->ApplyEvalMode(doc.GetSys()->m_useNames);
    to->ApplyAngleMode(doc.GetSys()->m_angleMode);
    return true;
}

bool CjeRule::CompleteMergedCopy(CjeDoc& doc, CjeSOB* target, const CjeSobSobMap& map) {
    CjeRule* from = this;
    auto* to = dynamic_cast<CjeRule*>(target);
    CjeDoc* sourceDoc = SourceOf(from);
    if (!to || !sourceDoc || !map.TargetOf(from->GetRuleTarget()))
        return true;
    if (!to->m_condition.CopyFrom(from->m_condition) || !to->m_action.CopyFrom(from->m_action))
        return false;
    // The action's target is the source's variable until its copy takes its place here.
    MoveReferences(
        *sourceDoc, map, [to](CjeSOB* a, CjeSOB* b) { to->ReplaceObject(a, b); },
        [to](CjeSOB* a) {
            to->m_condition.DropObject(a);
            to->m_action.DropObject(a);
        });
    to->m_becomes = from->m_becomes;
    to->m_state = from->m_state;
    to->m_showLinks = from->m_showLinks;
    to->SetDoc(&doc);
    to->ApplyEvalMode(doc.GetSys()->m_useNames);
    to->ApplyAngleMode(doc.GetSys()->m_angleMode);
    return true;
}
