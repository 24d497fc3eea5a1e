/*
 * Works out a model variable's value item by item from one of three sources: its formula, origin
 * plus step times item, or the value the user gave. ValueAt picks the source for recalculation and
 * for model steps, ReplayItem picks it for a replay, and each result passes through StepLiveValue
 * before NotifyItem announces it. The definition is held twice, as an object and as a formula, and
 * SetDefinitionObject keeps both pointers in step. For a free variable m_usesStoredValues decides
 * between its stored items and its live value, so the item operations below maintain that flag
 * after the base class has done its work.
 */
#include "engine/document/channels/CjeChannelVariable.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"

#include <cfloat>
#include <cmath>

CjeChannelVariable::CjeChannelVariable() {
    m_kind = CjeSOBKind::Variable;
}

CjeChannelVariable::~CjeChannelVariable() = default;

CxxDynamic& CjeChannelVariable::Creator() {
    return CxxDynamicCreator<CjeChannelVariable>::Instance("CjeChannelVariable");
}

void CjeChannelVariable::SetDoc(CjeDoc* doc) {
    CjeChannelReal::SetDoc(doc);
    EnsureTexts(doc);
}

// Does nothing once a table exists, so joining a document after being read keeps the phrases that
// came from the file.
void CjeChannelVariable::EnsureTexts(CjeDoc* doc) {
    if (!m_texts && doc)
        m_texts = doc->Services().MakeVariableTexts();
}

// The cast gives null for a definition that is no formula as well as for no definition.
// HasEvalTokens is then false and m_formula is not dereferenced.
void CjeChannelVariable::SetDefinitionObject(CjeSOB* definition) {
    m_definition = definition;
    m_formula = dynamic_cast<CjeDefinition*>(definition);
}

// Storing writes the newest layout in one order, which loading must follow: base data, phrases
// (from version 5), definition, stored-values flag (from 2), constant (from 4), the wizard and
// spare fields (from 5). A version 3 file thus gives only base data, definition and flag.
void CjeChannelVariable::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    SerializeForSave(ar);
    if (ar.IsStoring()) {
        SerializeTexts(ar);
        ArchiveWriteObjectPtr(ar, m_definition);
        ar.WriteBool(m_usesStoredValues);
        ArchiveWriteObjectPtr(ar, m_constant);
        ar.Exchange(m_wizardOption, m_spareByte, m_spareValue);
        return;
    }
    if (version >= 5)
        SerializeTexts(ar);
    // The file holds the definition in place when the variable stands first in the master
    // list. Like every object of the document it is the master list's (the system deletes
    // it with the rest; the variable's Delete only asks it to go), so it is read as a
    // reference: met first here, it waits for the master list, and a read that fails
    // before leaves it to the document (CjeDoc::Serialize), never to the archive.
    CjeSOB* definition = nullptr;
    ArchiveReadReference(ar, definition);
    SetDefinitionObject(definition);
    if (m_definition)
        m_definition->SetDoc(m_doc);
    // A version 1 file has no flag, so its items count as stored values and a recalculation reads
    // them back instead of the live value.
    m_usesStoredValues = version >= 2 ? ar.ReadBool() : true;
    if (version >= 4) {
        CjeSOB* constant = nullptr;
        ArchiveReadReference(ar, constant);
        m_constant = constant;
    }
    if (version >= 5)
        ar.Exchange(m_wizardOption, m_spareByte, m_spareValue);
    // Up to version 3 the kind follows from the definition just read, replacing whatever kind was
    // set before. This must come after SetDefinitionObject.
    if (version <= 3)
        m_kind = m_definition ? CjeSOBKind::FormulaVariable : CjeSOBKind::Variable;
    m_transient = false;
}

void CjeChannelVariable::SerializeTexts(CxxArchive& ar) {
    // A variable read from a file meets its document only after its stored form.
    EnsureTexts(m_doc ? m_doc : CjeDoc::BeingRead());
    // The table lies in the middle of the layout. Skipping it would shift everything after it, so
    // a missing table ends the operation with an error.
    if (!m_texts)
        ar.Fail(CxxArchive::kErrorFormat);
    m_texts->Serialize(ar);
}

// --- definition and constant ---

void CjeChannelVariable::SetDefinition(CjeSOB* formula) {
    // The pointers are cleared before the old definition is asked to go, so a DropReference for it
    // arriving during Delete finds no match here. Passing the present formula again deletes
    // nothing.
    if (m_definition && m_definition != formula) {
        CjeSOB* old = m_definition;
        SetDefinitionObject(nullptr);
        old->Delete();
    }
    AttachDefinition(formula);
}

// Unlike SetDefinition, this leaves the former definition undeleted. A null formula makes the kind
// Variable even if it was SteppedVariable, so a caller that wants a stepped variable must set the
// kind afterwards.
void CjeChannelVariable::AttachDefinition(CjeSOB* formula) {
    SetDefinitionObject(formula);
    m_kind = formula ? CjeSOBKind::FormulaVariable : CjeSOBKind::Variable;
    if (formula)
        formula->SetDoc(m_doc);
}

bool CjeChannelVariable::StepsAsRecalculated() {
    if (m_kind == CjeSOBKind::SteppedVariable && !HasEvalTokens())
        return true;
    // A free variable's value is the user's, live while the run goes on.
    return HasEvalTokens() && m_formula->StepsAsRecalculated();
}

double CjeDefinition::VariableValueAt(int item, double live) {
    return DefinedValue(*this, item, live);
}

double CjeChannelVariable::AddRate(double live, double change) {
    if (IsMissing(change))
        return change;
    if (IsMissing(live))
        return live;
    // The room left is compared before adding, because the sum itself could overflow. With live
    // 1e308 and change 1e308 only about 0.8e308 is left, so the result is kFailedValue. Values of
    // opposite sign cannot overflow and pass both tests.
    if ((live >= 0 && change > DBL_MAX - live) || (live < 0 && change < -DBL_MAX - live))
        return kFailedValue;
    return live + change;
}

// Item 0 gives the origin; with origin 2 and step 0.5, item 4 gives 0.5 * 4 + 2 = 4.
double CjeChannelVariable::SteppedValue(int item) {
    const double a = m_span.step;
    const double o = m_span.origin;
    // The division is made only for a step larger than 1 in size. A smaller step cannot enlarge
    // the item number, and a step of 0 would divide by zero.
    if (std::fabs(a) > 1 && std::fabs(static_cast<double>(item)) > DBL_MAX / std::fabs(a))
        return kFailedValue;
    const double c = a * item;
    if ((o > 0 && c > DBL_MAX - o) || (o < 0 && c < -DBL_MAX - o))
        return kFailedValue;
    return c + o;
}

bool CjeChannelVariable::ReleaseConstant() {
    if (!m_constant)
        return false;
    int flags = 0;
    // While the variable's own definition still refers to the constant, m_constant stays set and
    // nothing is searched.
    if (References(m_constant, 1, flags) != 0)
        return true;
    CjeSOB* constant = m_constant;
    // Forgotten before the search, so when another object turns out to use the constant, it
    // survives but this variable no longer points to it.
    m_constant = nullptr;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (sys) {
        for (CjeSOB* object : sys->GetAll()) {
            int f = 0;
            if (object != constant && object != this &&
                (object->UsesObject(constant) || object->References(constant, 1, f) != 0))
                return true;
        }
    }
    constant->Delete();
    return false;
}

bool CjeChannelVariable::RemoveWithHint() {
    // The views get their hint while the variable is still in the document; after Remove the
    // caller should not touch it, and EditInWizard returns at once.
    if (m_doc) {
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, CjeHint::VariableEdited, nullptr);
    }
    Remove();
    return false;
}

bool CjeChannelVariable::EditDefinition() {
    CjeVariableEditRequest request;
    request.channel = this;
    request.kind = CjeSOBKind::FormulaVariable;
    request.option = true;
    request.page = m_doc ? m_doc->m_variableWizardPage : 0;
    if (!m_doc || !m_doc->Dialogs().VariableEditor(request))
        return false;
    if (m_doc) {
        // The request started with the option on, so only its being switched off is news to
        // remember.
        if (!request.option)
            m_doc->m_variableWizardOption = false;
        m_doc->m_variableWizardPage = request.page;
    }
    return true;
}

bool CjeChannelVariable::EditInWizard(bool forceOff, bool forceOn) {
    // Kept aside because the editor can change m_kind, and the steps after it compare old with
    // new.
    const CjeSOBKind kindBefore = m_kind;
    CjeVariableEditRequest request;
    request.channel = this;
    request.kind = kindBefore;
    request.page = m_doc ? m_doc->m_variableWizardPage : 0;
    request.option = kindBefore == CjeSOBKind::FormulaVariable && m_doc && m_doc->m_variableWizardOption;
    // forceOff wins when both are set. With neither, only a formula variable opens on the formula
    // pages, and only if the document remembers that choice.
    if (forceOff)
        request.option = false;
    else if (forceOn)
        request.option = true;
    if (!m_doc || !m_doc->Dialogs().VariableEditor(request))
        return false;
    if (request.deleteVariable) {
        RemoveWithHint();
        return false;
    }
    if (m_doc) {
        // For other kinds an option still off is merely how the request began, so it must not
        // overwrite the choice remembered for formula variables.
        if (kindBefore == CjeSOBKind::FormulaVariable || request.option)
            m_doc->m_variableWizardOption = request.option;
        m_doc->m_variableWizardPage = request.page;
        // Only the change to a stepped variable moves it to the x axis; editing one that was
        // already stepped leaves the graph's choice alone.
        if (kindBefore != CjeSOBKind::SteppedVariable && m_kind == CjeSOBKind::SteppedVariable)
            m_doc->GetGraph().UseSteppedVariableAsX(this);
    }
    return true;
}

// Answers true whether or not an editor opened or was accepted. A free variable opens none here.
bool CjeChannelVariable::EditAt(int) {
    if (m_kind == CjeSOBKind::SteppedVariable)
        EditInWizard(false, false);
    else if (HasEvalTokens())
        EditDefinition();
    return true;
}

// --- references ---

int CjeChannelVariable::References(CjeSOB* target, int mode, int& flags) {
    // m_busy stops endless recursion when definitions refer to each other in a ring: the second
    // entry into the same variable answers 0.
    if (!m_definition || m_busy)
        return 0;
    m_busy = true;
    const int r = m_definition->References(target, mode, flags);
    m_busy = false;
    return r;
}

void CjeChannelVariable::MarkReferences() {
    if (m_definition)
        m_definition->MarkReferences();
}

void CjeChannelVariable::UnmarkReferences() {
    if (m_definition)
        m_definition->UnmarkReferences();
}

bool CjeChannelVariable::UsesObject(CjeSOB* object) {
    if (object && (object == m_definition || object == m_constant))
        return true;
    if (m_definition && m_definition->UsesObject(object))
        return true;
    return CjeChannelReal::UsesObject(object);
}

// Nothing is deleted here. Losing the constant only clears the pointer, while losing the
// definition turns the variable into a free one through AttachDefinition.
void CjeChannelVariable::DropReference(CjeSOB* object) {
    if (object && object == m_constant)
        m_constant = nullptr;
    if (object && object == m_definition)
        AttachDefinition(nullptr);
    CjeChannelReal::DropReference(object);
}

void CjeChannelVariable::Delete() {
    SetDefinition(nullptr);
    CjeChannelReal::Delete();
}

void CjeChannelVariable::CollectReferences(CjeSOBList& list, int mode) {
    // Without a definition the list is emptied, so entries the caller had in it do not pass for
    // references of this variable.
    if (m_definition)
        m_definition->CollectReferences(list, mode);
    else
        list.RemoveAll();
}

CxxTString& CjeChannelVariable::DependsUponText(CxxTString& text, CjeSOBNamer* namer, bool useName) {
    if (m_definition)
        return m_definition->DependsUponText(text, namer, useName);
    return CjeChannelReal::DependsUponText(text, namer, useName);
}

// Shows the live value while the logger is busy, otherwise the initial value as its text stands.
// With a formula a second line follows the last wizard page: the dependency sentence for pages 0
// and 1, the definition for page 2. A rate-form formula labelled x with text a*t gives "#x = a*t".
CxxTString& CjeChannelVariable::GetValueLabel(CxxTString& text) {
    ComposeLabel(text, m_symbol, m_name, CxxTString(), GetLabelStyle());
    CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
    CxxTString value;
    if (logger && logger->GetState() != CjeLoggerState::Idle)
        FormatValue(value, GetLiveValue(), true);
    else
        value = m_span.originText;
    value.TrimLeft();
    value.TrimRight();
    text += u" = " + value + u" " + m_units;
    if (!HasEvalTokens())
        return text;
    const int page = m_doc ? m_doc->m_variableWizardPage : 2;
    if (page == 0 || page == 1) {
        CxxTString sentence;
        DependsUponText(sentence, nullptr, true);
        text += u"\n" + sentence;
    } else if (page == 2) {
        text += u"\n";
        if (m_formula->IsRateForm())
            text += u"#";
        text += m_formula->DefinitionLabel() + u" = " + m_formula->DefinitionText();
    }
    return text;
}

// --- run events ---

bool CjeChannelVariable::IsValueSetterChannel() {
    return m_doc && m_doc->GetDialog().IsValueSetterChannel(this);
}

// Sets the live value from the item before and the reference from the one before that, using the
// initial value where no such item exists. For item 1 with one item stored, live is item 0 and the
// reference is the origin.
void CjeChannelVariable::PrepareItem(int item) {
    const double initial = m_span.origin;
    const double live = item >= 1 && item - 1 < m_itemCount ? GetValue(item - 1) : initial;
    const double reference = item >= 2 && item - 2 < m_itemCount ? GetValue(item - 2) : initial;
    SetLiveAndReference(live, reference);
}

void CjeChannelVariable::RestoreMonitorValues() {
    if (HasEvalTokens() || m_kind == CjeSOBKind::SteppedVariable) {
        CjeChannelReal::RestoreMonitorValues();
        return;
    }
    // A free variable that is live or in the value setter keeps its current value; restoring would
    // overwrite what the user is setting.
    if (GetLiveFlag() || IsValueSetterChannel())
        return;
    CjeChannelReal::RestoreMonitorValues();
}

// Model steps ask guarded, recalculation unguarded. If the stored item is missing and the live
// value is 2.5, a guarded call gives 2.5 and an unguarded one gives missing. An item at or past
// the count is missing in both cases, even while the variable is live.
double CjeChannelVariable::FreeValue(int item, bool guarded) {
    if (item >= m_itemCount)
        return kMissingValue;
    if (!m_usesStoredValues)
        return GetLiveValue();
    if (!guarded)
        return GetValue(item);
    if (GetLiveFlag() || IsValueSetterChannel())
        return GetLiveValue();
    const double stored = GetValue(item);
    return IsMissing(stored) ? GetLiveValue() : stored;
}

double CjeChannelVariable::ValueAt(int item, bool guarded) {
    // Tokens are tested before the kind, so a formula variable whose formula has none falls
    // through to the free value.
    if (HasEvalTokens())
        return Evaluate(item);
    if (m_kind == CjeSOBKind::SteppedVariable)
        return SteppedValue(item);
    return FreeValue(item, guarded);
}

void CjeChannelVariable::RecomputeAll(int count) {
    // The order must ascend: a rate-form formula adds its change to the live value that the
    // preceding item left.
    for (int i = 0; i < count; ++i)
        RecalculateItem(i);
}

void CjeChannelVariable::RecalculateItem(int item) {
    StepLiveValue(ValueAt(item, false));
    NotifyItem(item);
}

bool CjeChannelVariable::CanRecalculateBlock() {
    // A rate-form formula adds to the value before: only the item loop has it.
    return HasEvalTokens() && !m_formula->IsRateForm() && m_formula->InColumns();
}

bool CjeChannelVariable::PrepareRecalculateBlock(int first, int end) {
    m_blockValues = nullptr;
    // A block starting at item 0 is refused when the variable starts from its initial value, since
    // the column would put the formula's value there instead.
    if (!CanRecalculateBlock() || (first == 0 && m_formula->StartsFromInitial()))
        return false;
    m_blockValues = m_formula->ColumnValues(first, end);
    return m_blockValues != nullptr;
}

void CjeChannelVariable::RecalculateBlock(int first, int end) {
    const double* values = m_blockValues;
    // Used once and cleared, because the column expires when the recalculation moves on. A call
    // without fresh values takes the base class's way.
    m_blockValues = nullptr;
    if (!values) {
        CjeSOB::RecalculateBlock(first, end);
        return;
    }
    StoreBlock(first, end, values);
    if (end > first && (GetLiveFlag() || IsValueSetterChannel()))
        m_usesStoredValues = true;
}

void CjeChannelVariable::StepItem(int item) {
    StepLiveValue(ValueAt(item, true));
    NotifyItem(item);
}

void CjeChannelVariable::StoreSteppedBlock(int first, int end, const double* values) {
    if (end <= first)
        return;
    StoreBlock(first, end, values);
    // What AddItem notes at every item; neither question changes within a run's block.
    if (GetLiveFlag() || IsValueSetterChannel())
        m_usesStoredValues = true;
}

double* CjeChannelVariable::SteppedColumn(int first, int end) {
    // The store must already hold the whole block: items 10 to 19 need a size of at least 20. The
    // pointer does not survive a reallocation of m_values.
    if (first < 0 || end <= first || m_values.size() < static_cast<std::size_t>(end) ||
        GetOrder().IsValid() || end > GetMaxItems())
        return nullptr;
    // What StoreQuietValues marks when it copies a block in.
    m_extremes.Invalidate(static_cast<std::size_t>(first));
    return m_values.data() + first;
}

void CjeChannelVariable::BeginModel(int item) {
    // A free variable with stored values keeps its items, as they are the input the run reads.
    // Other variables get theirs anew from the starting item.
    if (!(m_kind == CjeSOBKind::Variable && m_usesStoredValues))
        EraseFrom(item);
    CjeChannelReal::BeginRun(item);
}

void CjeChannelVariable::BeginReplay(int item) {
    // Erasing from item 0 empties the channel and would clear the flag, which ReplayItem still
    // needs to choose its source.
    const bool stored = m_usesStoredValues;
    EraseFrom(item);
    m_usesStoredValues = stored;
    CjeChannelReal::BeginRun(item);
}

void CjeChannelVariable::ReplayItem(int item) {
    double x;
    if (HasEvalTokens()) {
        x = Evaluate(item);
        SetLiveValue(x);
    } else if (m_kind == CjeSOBKind::SteppedVariable) {
        x = SteppedValue(item);
    } else if (GetLiveFlag()) {
        x = GetLiveValue();
    } else if (m_usesStoredValues) {
        const double atItem = GetValue(item);
        const double replayed = GetStoredValue(item);
        // The value at the item comes first, then the stored one, and the live value fills in when
        // both are missing.
        x = !IsMissing(atItem) ? atItem : !IsMissing(replayed) ? replayed : GetLiveValue();
    } else {
        x = GetLiveValue();
    }
    StepLiveValue(x);
    NotifyItem(item);
}

// --- item operations ---

int CjeChannelVariable::GetItemsState() {
    if (m_itemCount <= 0)
        return 0;
    return HasEvalTokens() || m_kind == CjeSOBKind::SteppedVariable ? 2 : 1;
}

void CjeChannelVariable::ForgetStoredValuesWhenEmpty() {
    if (m_itemCount <= 0)
        m_usesStoredValues = false;
}

bool CjeChannelVariable::AfterEdit() {
    ForgetStoredValuesWhenEmpty();
    return HasItems();
}

void CjeChannelVariable::ClearItems() {
    CjeChannelReal::ClearItems();
    ForgetStoredValuesWhenEmpty();
}

void CjeChannelVariable::Reserve(int count) {
    CjeChannelReal::Reserve(count);
    ForgetStoredValuesWhenEmpty();
}

void CjeChannelVariable::AddItem(int item) {
    CjeChannelReal::AddItem(item);
    // Values the user sets during a run differ from item to item, so from here on the items and
    // not the single live value must be read back.
    if (GetLiveFlag() || IsValueSetterChannel())
        m_usesStoredValues = true;
}

void CjeChannelVariable::DeleteItem(int item) {
    CjeChannelReal::DeleteItem(item);
    ForgetStoredValuesWhenEmpty();
}

void CjeChannelVariable::Truncate(int count) {
    CjeChannelReal::Truncate(count);
    ForgetStoredValuesWhenEmpty();
}

void CjeChannelVariable::Compact() {
    CjeChannelReal::Compact();
    ForgetStoredValuesWhenEmpty();
}

void CjeChannelVariable::DeleteFirst(int count) {
    CjeChannelReal::DeleteFirst(count);
    ForgetStoredValuesWhenEmpty();
}

bool CjeChannelVariable::EraseFrom(int item) {
    const bool r = CjeChannelReal::EraseFrom(item);
    ForgetStoredValuesWhenEmpty();
    return r;
}
