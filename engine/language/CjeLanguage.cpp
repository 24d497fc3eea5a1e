/*
 * Start-up registration for the language library: calling each class's Creator() makes its
 * creation record exist, and factories for variables, rules and actions are registered by object
 * kind.
 */
#include "engine/language/CjeLanguage.h"

#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/language/CjeDesc.h"
#include "engine/language/CjeDescText.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeRule.h"
#include "engine/language/CjeRuleDesc.h"
#include "engine/language/CjeWorld.h"

void RegisterEngineLanguageClasses() {
    CjeDescToken::Creator();
    CjeDescTokenV::Creator();
    CjeDesc::Creator();
    CjeDescText::Creator();
    CjeDescTextV::Creator();
    // The factory makes a new variable on each call and hands its ownership to the caller.
    CjeRegisterSOBKind(CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); });
    CjeEvalTokenExtra::Creator();
    CjeEval::Creator();
    CjeFormula::Creator();
    InstallFormulaObjects();
    CjeEvalPtr::Creator();
    CjeRule::Creator();
    CjeAction::Creator();
    // Registers two kinds at once, rules and actions, so neither needs a factory line here.
    InstallRuleObjects();
    CjeRuleDesc::Creator();
    CjeActionDesc::Creator();
    CjeWUnit::Creator();
    CjeWUnitV::Creator();
    CjeWParam::Creator();
    CjeWParamV::Creator();
    CjeWRelation::Creator();
    CjeWRelationPV::Creator();
    CjeWorldData::Creator();
    CjeWorldDefault::Creator();
    CjeWorld::Creator();
}
