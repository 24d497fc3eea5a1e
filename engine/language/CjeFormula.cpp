#include "engine/language/CjeFormula.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeRecalcColumns.h"

void InstallFormulaObjects() {
    CjeRegisterSOBKind(CjeSOBKind::Formula, [] { return std::make_unique<CjeFormula>(); });
}

// --- the definition of the output variable ---

bool CjeFormula::HasTokens() {
    return m_eval && !m_eval->GetTokens().empty() && m_inUse;
}

namespace {

// The formula's answers to its variable, inline: the members that give them may be replaced
// at load time, so calls to them stay calls, and a formula channel asks them every item.
struct FormulaAnswers {
    CjeFormula& formula;
    CjeEval* eval;

    double ValueAt(int item) const {
        if (!eval)
            return kMissingValue;
        // A recalculation computes qualifying formulas a block of items ahead.
        if (CjeRecalcColumns::PassesOpen()) [[unlikely]]
            return ValueInPass(formula, eval, item);
        return eval->ValueAtItem(item);
    }
    // Out of line, so that the usual item keeps nothing of it in memory.
    [[gnu::noinline]] static double ValueInPass(CjeFormula& formula, CjeEval* eval, int item) {
        double value = kMissingValue;
        if (CjeRecalcColumns::TakeValue(&formula, item, value))
            return value;
        return eval->ValueAtItem(item);
    }
    bool IsRateForm() const { return eval && eval->m_changeMode; }
    // A formula of the variable's own earlier value (v = v + g*dt) is a step from the item
    // before: the run starts it from its start value, as it does a change ("#") formula.
    bool StartsFromInitial() const { return eval && (eval->m_needsStart || eval->ReadsOwnValue()); }
};

} // namespace

double CjeFormula::ValueAt(int item) {
    return FormulaAnswers{*this, m_eval.get()}.ValueAt(item);
}

double CjeFormula::VariableValueAt(int item, double live) {
    // A formula channel's usual item, tested in one go: past the first, no recalculation
    // running, a formula in plain form whose register program stands. Everything else is
    // out of line, so that this path is a few instructions on the way to the program.
    CjeEval* eval = m_eval.get();
    if (eval && (!eval->m_changeMode & (item != 0) & !CjeRecalcColumns::PassesOpen() &
                 eval->RegistersReady())) [[likely]]
        return eval->ValueAtItemReady(item);
    return ValueOffTheUsualItem(item, live);
}

double CjeFormula::ValueOffTheUsualItem(int item, double live) {
    return DefinedValue(FormulaAnswers{*this, m_eval.get()}, item, live);
}

bool CjeFormula::IsRateForm() {
    return FormulaAnswers{*this, m_eval.get()}.IsRateForm();
}

bool CjeFormula::StartsFromInitial() {
    return FormulaAnswers{*this, m_eval.get()}.StartsFromInitial();
}

CxxTString CjeFormula::DefinitionLabel() {
    return GetOutputText(nullptr);
}

CxxTString CjeFormula::DefinitionText() {
    CxxTString text;
    if (m_eval)
        m_eval->JoinTokenTexts(text);
    return text;
}

bool CjeFormula::InColumns() {
    return CjeRecalcColumns::ComputesColumn(this);
}

const double* CjeFormula::ColumnValues(int first, int end) {
    return CjeRecalcColumns::TakeBlock(this, first, end);
}

bool CjeFormula::TakesRateOfChange() {
    if (!m_eval)
        return false;
    for (const CxxEvalToken& token : m_eval->GetTokens())
        if (token.kind == kEvalRate)
            return true;
    return false;
}

bool CjeFormula::StepsAsRecalculated() {
    if (!m_eval)
        return false;
    // An area, a rate, or a change against the base value looks at more than the item's own
    // live values, and a run and a recalculation may see different neighbours there.
    for (const CxxEvalToken& token : m_eval->GetTokens()) {
        const std::int32_t kind = token.kind;
        if (kind == kEvalRand || kind == kEvalArea || kind == kEvalRate || kind == kEvalChange)
            return false;
        if (kind >= kEvalFirstDerived && kind != kEvalChannel && kind != kEvalConstant)
            return false;
    }
    return true;
}

CjeFormula::CjeFormula() {
    m_kind = CjeSOBKind::Formula;
}

CjeFormula::~CjeFormula() = default;

CxxDynamic& CjeFormula::Creator() {
    return CxxDynamicCreator<CjeFormula>::Instance("CjeFormula");
}

void CjeFormula::ApplySystemModes() {
    if (!m_eval)
        return;
    m_eval->SetDoc(m_doc);
    m_eval->m_owner = m_output;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (sys) {
        m_eval->SetMode(sys->m_useNames, nullptr);
        m_eval->SetRadians(sys->m_angleMode);
    }
}

void CjeFormula::SetDoc(CjeDoc* doc) {
    CjeSOB::SetDoc(doc);
    if (!m_eval)
        m_eval = std::make_unique<CjeEval>();
    ApplySystemModes();
}

void CjeFormula::InitNew() {
    if (!m_eval)
        m_eval = std::make_unique<CjeEval>();
    ApplySystemModes();
}

void CjeFormula::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeSOB::Serialize(ar);
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_output);
        ArchiveWriteObjectPtr(ar, m_eval.get());
        return;
    }
    CjeChannelVariable* output = nullptr;
    ArchiveReadReference(ar, output);
    m_output = output;
    // The formula is the evaluator's only owner: a reference to one read before is damage.
    m_eval = ArchiveReadOwnedPtr<CjeEval>(ar);
    if (!m_eval || version >= 3)
        return;
    if (version == 1) {
        m_eval->m_owner = m_output;
        m_eval->RebuildSentence();
    }
    m_eval->SetDoc(m_doc);
}

int CjeFormula::References(CjeSOB* target, int mode, int& flags) {
    return m_eval ? m_eval->DependsOn(target, mode, flags) : 0;
}

void CjeFormula::MarkReferences() {
    if (m_eval)
        m_eval->MarkCycles(m_output);
}

void CjeFormula::UnmarkReferences() {
    if (m_eval)
        m_eval->UnmarkCycles(m_output);
}

bool CjeFormula::UsesObject(CjeSOB* object) {
    if (object && object == m_output)
        return true;
    return m_eval && m_eval->Uses(object);
}

void CjeFormula::DropReference(CjeSOB* object) {
    if (object && object == m_output)
        m_output = nullptr;
    if (m_eval)
        m_eval->DropObject(object);
}

CxxTString& CjeFormula::GetFullLabel(CxxTString& text) {
    text.clear();
    return text;
}

bool CjeFormula::CheckValid() {
    m_inUse = !m_eval || m_eval->AllReferencesValid();
    return m_inUse;
}

void CjeFormula::CollectReferences(CjeSOBList& list, int mode) {
    if (m_eval)
        m_eval->CollectObjects(list, mode, false);
}

CxxTString& CjeFormula::DependsUponText(CxxTString& text, CjeSOBNamer* namer, bool useSentence) {
    if (!m_eval) {
        text.clear();
        return text;
    }
    return m_eval->GetDependsUponText(text, m_output, namer, false, useSentence);
}

void CjeFormula::ApplyEvalMode(bool useNames) {
    if (m_eval)
        m_eval->SetMode(useNames, nullptr);
}

void CjeFormula::ApplyAngleMode(bool angleMode) {
    if (m_eval)
        m_eval->SetRadians(angleMode);
}

void CjeFormula::SetOutput(CjeChannelVariable* output) {
    m_output = output;
    if (m_eval)
        m_eval->m_owner = output;
}

CxxTString CjeFormula::GetOutputText(CjeSOBNamer* namer) const {
    if (m_eval)
        return m_eval->GetObjectText(m_output, namer);
    return m_output ? CxxTString(m_output->GetNameOrSymbol(false)) : CxxTString(u"?");
}

void CjeFormula::SetEvaluator(std::unique_ptr<CjeEval> evaluator) {
    m_eval = evaluator ? std::move(evaluator) : std::make_unique<CjeEval>();
    m_eval->SetDoc(m_doc);
    m_eval->m_owner = m_output;
}

std::unique_ptr<CjeEval> CjeFormula::TakeEvaluator() {
    if (!m_eval)
        return nullptr;
    std::unique_ptr<CjeEval> taken = std::move(m_eval);
    m_eval = std::make_unique<CjeEval>();
    return taken;
}

void CjeFormula::ChooseOutput() {
    if (m_output) {
        m_output->EditInWizard(false, false);
        return;
    }
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    CjeChannelVariable* only = nullptr;
    int free = 0;
    for (CjeSOB* object : sys->GetVariables()) {
        auto* v = dynamic_cast<CjeChannelVariable*>(object);
        if (v && !v->GetDefinition() && v->GetKind() == CjeSOBKind::Variable) {
            ++free;
            only = v;
        }
    }
    if (free == 0) {
        auto* made = dynamic_cast<CjeChannelVariable*>(sys->CreateSOB(CjeSOBKind::Variable));
        if (made) {
            m_doc->SetModified();
            m_doc->UpdateAllViews(nullptr, CjeHint::ChannelCreated, made);
            SetOutput(made);
            made->AttachDefinition(this);
            m_doc->SetModified();
            m_doc->UpdateAllViews(nullptr, CjeHint::RuleChanged, made);
            if (!made->EditInWizard(false, false)) {
                // The variable was made for this formula only; it goes, and the formula is
                // left as it was, unbound.
                made->AttachDefinition(nullptr);
                SetOutput(nullptr);
                made->Delete();
            }
            return;
        }
    }
    CjeChannelVariable* chosen = free == 1 ? only : m_doc->Dialogs().ChooseOutput(*this);
    if (!chosen)
        return;
    SetOutput(chosen);
    chosen->AttachDefinition(this);
    m_doc->SetModified();
    m_doc->UpdateAllViews(nullptr, CjeHint::RuleChanged, chosen);
    chosen->EditInWizard(false, false);
}
