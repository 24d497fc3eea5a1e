// The model variable: a channel whose value at each model step is the user's (Variable),
// initial value plus step times item (SteppedVariable), or given by a defining formula,
// directly or as the change per step (FormulaVariable). The initial value and the step are the span's origin
// and step.
#pragma once

#include "engine/document/channels/CjeChannelReal.h"

#include <cstdint>
#include <memory>

// What a variable asks of its defining formula. The model language's formula objects answer
// it; a definition that is no formula holds no tokens, so it is never evaluated.
class CjeDefinition {
public:
    // The evaluator holds a token and the formula is enabled.
    virtual bool HasTokens() = 0;
    // Sets the evaluator to the item and gives the formula's value there.
    virtual double ValueAt(int item) = 0;
    // The value is the change per step (rate form).
    virtual bool IsRateForm() = 0;
    // At item 0 the variable starts from its initial value.
    virtual bool StartsFromInitial() = 0;
    virtual CxxTString DefinitionLabel() = 0;
    virtual CxxTString DefinitionText() = 0;
    // The running recalculation computes the formula's values as a column.
    virtual bool InColumns() = 0;
    // The formula's values for items first to end - 1 from that column, or null; valid until
    // the recalculation moves on to other items.
    virtual const double* ColumnValues(int first, int end) = 0;
    // The formula takes a rate of change ("d/dt") of something.
    virtual bool TakesRateOfChange() = 0;
    // The value a run steps to at an item is the one a recalculation of the finished run
    // gives there: no random numbers (a recalculation draws its own sequence) and only
    // references whose value at an item is fixed by the items up to it.
    virtual bool StepsAsRecalculated() { return false; }
    // The variable's value at the item given its live value, as its Evaluate answers: a
    // formula channel asks it once per item. A definition that knows its own answers to the
    // questions above computes it in one call (DefinedValue over itself).
    virtual double VariableValueAt(int item, double live);

protected:
    ~CjeDefinition() = default;
};

class CjeChannelVariable;

// The variable's own words for comparing it with, or setting it to, a number (its rule
// phrases). Their class belongs to the model language, which sits above the document: the
// document only owns the table, stores it in place and asks whether it holds any.
class CjeVariableTexts {
public:
    virtual ~CjeVariableTexts() = default;
    virtual void Serialize(CxxArchive& ar) = 0;
    virtual bool IsEmpty() const = 0;
};
// A variable's empty table comes from its document's services when it joins the document
// (or is read inside it). Without one a variable has no table, and storing or reading a
// layout that holds one fails with a format error rather than writing a file that cannot be
// read.

// What the channel editor is given and gives back. It edits any channel; a model variable
// (free, stepped or formula variable) also has its formula, sentence, links and texts for rules.
struct CjeVariableEditRequest {
    CjeChannel* channel = nullptr;
    // In: the kind to edit as; out, after OK: the kind the channel now has.
    CjeSOBKind kind = CjeSOBKind::Variable;
    // In and out: the tab page shown first and last (0 links, 1 description, 2 formula).
    int page = 0;
    // In: start on the formula pages (only for a formula variable); out: whether they were showing.
    bool option = false;
    // Out: the user chose to delete the channel (the caller deletes it).
    bool deleteVariable = false;
    // In: OK on the properties of a formula variable goes on to the formula pages.
    bool continueToFormula = false;
    // In: the properties open at the mouse cursor.
    bool placeAtCursor = false;
};
// The document's dialogs run the editor on it.

class CjeChannelVariable : public CjeChannelReal {
public:
    CjeChannelVariable();
    ~CjeChannelVariable() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void SetDoc(CjeDoc* doc) override;

    bool AcceptsKind(CjeSOBKind kind) const override { return IsVariableKind(kind); }
    int References(CjeSOB* target, int mode, int& flags) override;
    void MarkReferences() override;
    void UnmarkReferences() override;
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    CxxTString& GetValueLabel(CxxTString& text) override;
    bool HasValue() override { return false; }
    bool IsVariable() override { return true; }
    void Delete() override;
    bool CanEditInPlace() override { return CanSetValue(); }
    bool HasEditor() override { return HasEvalTokens() || m_kind == CjeSOBKind::SteppedVariable; }
    bool CanStepModel() override { return m_kind == CjeSOBKind::SteppedVariable; }
    bool CanSetValue() override { return !HasEvalTokens() && m_kind != CjeSOBKind::SteppedVariable; }
    bool CanSetValueGuarded() override { return CanSetValue(); }
    void CollectReferences(CjeSOBList& list, int mode) override;
    CxxTString& DependsUponText(CxxTString& text, CjeSOBNamer* namer, bool useName) override;

    void PrepareItem(int item) override;
    void RestoreMonitorValues() override;
    void RecomputeAll(int count) override;
    void RecalculateItem(int item) override;
    void StepItem(int item) override;
    void BeginModel(int item) override;
    void BeginReplay(int item) override;
    void ReplayItem(int item) override;

    bool CanRecalculateBlock() override;
    bool PrepareRecalculateBlock(int first, int end) override;
    void RecalculateBlock(int first, int end) override;

    // A model run's steps of items first to end - 1, taken at once: the variable is left as
    // stepping and storing each of the values would leave it (the live value through the
    // values, the items stored, the monitor's values of the last two).
    void StoreSteppedBlock(int first, int end, const double* values);
    // Where the steps may write the values of items first to end - 1 before storing them
    // with StoreSteppedBlock: the store itself, when its room is made and the block goes in
    // without an order to follow or items beyond the channel's reach; else nullptr, and the
    // steps keep a column of their own.
    double* SteppedColumn(int first, int end);

    void ClearItems() override;
    void Reserve(int count) override;
    void AddItem(int item) override;
    void DeleteItem(int item) override;
    void Truncate(int count) override;
    void Compact() override;
    void DeleteFirst(int count) override;
    bool EraseFrom(int item) override;

    bool CanBeSteppingChannel() override { return !HasEvalTokens(); }
    bool GetUsesStoredValues() override { return m_usesStoredValues; }
    void SetUsesStoredValues(bool on) override { m_usesStoredValues = on; }
    bool HasItems() override { return GetItemsState() != 0; }
    // 0 without items; 2 when the values follow from a formula or the step; else 1.
    int GetItemsState() override;

    void SetDefinition(CjeSOB* formula);
    void AttachDefinition(CjeSOB* formula);
    // Inline, as Evaluate: a formula channel asks both at every item it computes.
    bool HasEvalTokens() { return m_formula && m_formula->HasTokens(); }
    // Each item of a model run holds what a recalculation after the run would compute there:
    // the variable follows its formula (see CjeDefinition::StepsAsRecalculated) or its step.
    bool StepsAsRecalculated();
    double Evaluate(int item) {
        return m_formula ? m_formula->VariableValueAt(item, GetLiveValue()) : kMissingValue;
    }
    // A rate variable's next value: its live value changed by its formula's value. A missing
    // change, then a missing live value, stays missing; a sum past the range fails.
    static double AddRate(double live, double change);
    double SteppedValue(int item);
    bool RemoveWithHint();
    bool EditDefinition();
    bool EditInWizard(bool forceOff, bool forceOn);
    bool Edit() override { return EditInWizard(false, false); }
    bool EditAt(int item) override;
    // Forgets the constant once this variable no longer refers to it, and deletes it unless
    // another object does; true when the constant was kept.
    bool ReleaseConstant();

    // The rule phrases; null until the variable joined a document whose services make them.
    CjeVariableTexts* GetTexts() const { return m_texts.get(); }
    CjeSOB* GetDefinition() const { return m_definition; }
    CjeSOB* GetConstant() const { return m_constant; }
    void SetConstant(CjeSOB* constant) { m_constant = constant; }

    // The editor's step after every run on the variable, accepted or not: a variable that
    // the edit left without items stops claiming stored values. True when it has items.
    bool AfterEdit();

    bool m_usesStoredValues = false;
    // Set while the variable is to go back to the value the user gave it; every accepted
    // edit of its properties writes it (cleared).
    bool m_resetToUserValue = false;
    bool m_wizardOption = false;
    bool m_spareByte = false;
    double m_spareValue = -999999.0;
    bool m_transient = false;

private:
    bool IsValueSetterChannel();
    // The free variable's value at an item while a run steps or recalculates.
    double FreeValue(int item, bool guarded);
    double ValueAt(int item, bool guarded);
    void ForgetStoredValuesWhenEmpty();

    void SerializeTexts(CxxArchive& ar);
    // The empty table of rule phrases from the document's services, once there is one.
    void EnsureTexts(CjeDoc* doc);
    void SetDefinitionObject(CjeSOB* definition);

    std::unique_ptr<CjeVariableTexts> m_texts;
    CjeSOB* m_definition = nullptr;
    // The definition as a formula; null while it is none (or there is no definition).
    CjeDefinition* m_formula = nullptr;
    CjeSOB* m_constant = nullptr;
    // The block's values between its preparation and its recalculation.
    const double* m_blockValues = nullptr;
};

// The variable's value at an item from its definition: the formula's value; in rate form the
// live value changed by it (the live value itself up to the first item); the live value at
// item 0 when the variable starts from it.
template <class Definition>
double DefinedValue(Definition&& definition, int item, double live) {
    if (definition.IsRateForm())
        return item <= 0 ? live : CjeChannelVariable::AddRate(live, definition.ValueAt(item));
    if (item == 0 && definition.StartsFromInitial())
        return live;
    return definition.ValueAt(item);
}
