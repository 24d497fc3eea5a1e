// The formula object (kind 15): gives a model variable its values from a formula. It owns
// the evaluator and points at its output variable, and answers the questions about
// dependencies, deletion and descriptions through the evaluator with the output as owner.
#pragma once

#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOB.h"

#include <memory>

class CjeChannelVariable;
class CjeEval;

class CjeFormula : public CjeSOB, public CjeDefinition {
public:
    CjeFormula();
    ~CjeFormula() override;

    void Serialize(CxxArchive& ar) override;
    void SetDoc(CjeDoc* doc) override;
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::Formula; }
    int References(CjeSOB* target, int mode, int& flags) override;
    // The cycle flags of the references that lead back to the output.
    void MarkReferences() override;
    void UnmarkReferences() override;
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    CxxTString& GetFullLabel(CxxTString& text) override;
    void InitNew() override;
    bool RefreshActive() override { return CheckValid(); }
    void CollectReferences(CjeSOBList& list, int mode) override;
    CxxTString& DependsUponText(CxxTString& text, CjeSOBNamer* namer, bool useSentence) override;
    // The system part's settings, passed on to the evaluator.
    void ApplyEvalMode(bool useNames) override;
    void ApplyAngleMode(bool angleMode) override;
    virtual void SetOutput(CjeChannelVariable* output);
    static CxxDynamic& Creator();
    bool CompleteMergedCopy(CjeDoc& doc, CjeSOB* target, const CjeSobSobMap& map) override;

    // --- the definition of the output variable ---
    bool HasTokens() override;
    double ValueAt(int item) override;
    bool IsRateForm() override;
    bool StartsFromInitial() override;
    CxxTString DefinitionLabel() override;
    CxxTString DefinitionText() override;
    bool InColumns() override;
    const double* ColumnValues(int first, int end) override;
    bool TakesRateOfChange() override;
    bool StepsAsRecalculated() override;
    // In one call, without a call for each question.
    double VariableValueAt(int item, double live) override;

    // Valid while every object the formula refers to is; the result is the new flag.
    bool CheckValid();
    CxxTString GetOutputText(CjeSOBNamer* namer) const;
    void SetEvaluator(std::unique_ptr<CjeEval> evaluator);
    std::unique_ptr<CjeEval> TakeEvaluator();
    // Binds the formula to a variable (a new one, the only free one, or the user's choice)
    // and runs the variable's wizard.
    void ChooseOutput();

    CjeChannelVariable* GetOutput() const { return m_output; }
    CjeEval* GetEvaluator() const { return m_eval.get(); }

private:
    void ApplySystemModes();
    // VariableValueAt away from a formula channel's usual item.
    [[gnu::noinline]] double ValueOffTheUsualItem(int item, double live);

    CjeChannelVariable* m_output = nullptr;
    std::unique_ptr<CjeEval> m_eval;
};

// Makes formula objects the model variables' definitions: the factory's kind 15.
void InstallFormulaObjects();
