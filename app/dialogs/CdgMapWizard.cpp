/*
 * Runs the channel editor as a loop over modal pages that share one set of working copies. Load
 * fills these from the channel, its rule texts and its formula evaluator; each step opens one page
 * through the runner and turns its result into flags that choose the next page or end the loop.
 * Only an accepted edit that is not a deletion is written back, properties first, then rule texts,
 * then the formula. The namer turns objects into texts and back, using the working name, units and
 * symbol for the edited channel so that formulas show changes not yet stored.
 */
#include "app/dialogs/CdgMapWizard.h"

#include "app/dialogs/CdgMapPages.h"
#include "app/dialogs/CdgMapProps.h"
#include "app/dialogs/CdgMapText.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "resources/resource.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// The program's pages, opened one at a time as modal dialogs.
class DialogPageRunner : public CdgMapPageRunner {
public:
    int RunProperties(CdgMapWizard& editor, CdgMapProps page) override {
        switch (page) {
        case CdgMapProps::Item: {
            CdgMapItem dialog(&editor);
            return static_cast<int>(dialog.DoModal());
        }
        case CdgMapProps::Time: {
            CdgMapTime dialog(&editor);
            return static_cast<int>(dialog.DoModal());
        }
        default: {
            CdgMapVar dialog(&editor);
            return static_cast<int>(dialog.DoModal());
        }
        }
    }
    // A tab number other than links or description opens the definition page.
    int RunTab(CdgMapWizard& editor, int tab) override {
        switch (tab) {
        case kMapTabLinks: {
            CdgMapIdentify page(&editor);
            return page.RunPage();
        }
        case kMapTabDescription: {
            CdgMapDescribe page(&editor);
            return page.RunPage();
        }
        default: {
            CdgMapDefine page(&editor);
            return page.RunPage();
        }
        }
    }
    int RunText(CdgMapWizard& editor) override {
        CdgMapText dialog(&editor);
        return static_cast<int>(dialog.DoModal());
    }
};

} // namespace

// --- the namer ---

CjeSys* CdgMapNamer::Sys() const {
    return m_editor ? m_editor->Sys() : nullptr;
}

// The test for a null object matters: without it, null would count as edited while no channel is
// loaded.
bool CdgMapNamer::IsEdited(CjeSOB* object) const {
    return m_editor && object && object == m_editor->Channel();
}

// Writes an object as its position among all objects, so position 12 reads "_12_". Without a
// system the text is "_-1_".
CxxTString CdgMapNamer::IndexText(CjeSOB* object) const {
    CjeSys* sys = Sys();
    CxxTString text;
    text.Format(u"_%d_", sys ? sys->GetAll().IndexOf(object) : -1);
    return text;
}

int CdgMapNamer::ReadIndexText(const CxxTString& text) {
    return CjeReadPlaceholderPosition(text);
}

CjeSOB* CdgMapNamer::FromIndexText(const CxxTString& text) const {
    CjeSys* sys = Sys();
    const int position = ReadIndexText(text);
    if (!sys || position < 0 || position >= sys->GetAll().Count())
        return nullptr;
    return sys->GetAll().GetAt(position);
}

// Index mode takes precedence, even for the edited channel. Outside it the object must not be
// null, since its own name is read.
CxxTString CdgMapNamer::GetName(CjeSOB* object) {
    if (m_indexMode)
        return IndexText(object);
    return IsEdited(object) ? m_editor->m_name : CxxTString(object->GetName());
}

CxxTString CdgMapNamer::GetUnits(CjeSOB* object) {
    if (m_indexMode)
        return IndexText(object);
    return IsEdited(object) ? m_editor->m_units : CxxTString(object->GetUnits());
}

CxxTString CdgMapNamer::GetSymbol(CjeSOB* object) {
    if (m_indexMode)
        return IndexText(object);
    return IsEdited(object) ? m_editor->m_symbol : CxxTString(object->GetSymbol());
}

CxxTString CdgMapNamer::GetNameOrSymbol(CjeSOB* object, bool useName) {
    if (m_indexMode)
        return IndexText(object);
    if (IsEdited(object))
        return useName ? m_editor->m_name : m_editor->m_symbol;
    return object->GetNameOrSymbol(useName);
}

CxxTString CdgMapNamer::GetLabel(CjeSOB* object) {
    return GetNameOrSymbol(object, m_editor && m_editor->m_names);
}

// Finds a channel by the kind of text that `sort` names. The first match in list order wins when
// two channels share a text, and the edited channel matches its working text: renamed from "a" to
// "b", it is found as "b" before anything is stored. In index mode `sort` plays no part, and the
// position may point to any object, so the kind is checked.
CjeChannel* CdgMapNamer::FindChannel(const CxxTString& text, int sort) {
    CjeSys* sys = Sys();
    if (!sys)
        return nullptr;
    if (m_indexMode) {
        CjeSOB* object = FromIndexText(text);
        if (!object || !CjeSys::IsChannelKind(object->GetKind()))
            return nullptr;
        return dynamic_cast<CjeChannel*>(object);
    }
    for (CjeSOB* object : sys->GetChannels()) {
        CxxTString own;
        switch (sort) {
        case kByName:
            own = GetName(object);
            break;
        case kByUnits:
            own = GetUnits(object);
            break;
        case kBySymbol:
            own = GetSymbol(object);
            break;
        default:
            own = GetLabel(object);
            break;
        }
        if (own == text)
            return static_cast<CjeChannel*>(object);
    }
    return nullptr;
}

// Works as FindChannel does, over the constants; in index mode a position holding another kind of
// object gives null.
CjeSOB* CdgMapNamer::FindConstant(const CxxTString& text, int sort) {
    CjeSys* sys = Sys();
    if (!sys)
        return nullptr;
    if (m_indexMode) {
        CjeSOB* object = FromIndexText(text);
        return object && object->GetKind() == CjeSOBKind::Constant ? object : nullptr;
    }
    for (CjeSOB* object : sys->GetConstants()) {
        const CxxTString own = sort == kByName     ? GetName(object)
                               : sort == kByUnits  ? GetUnits(object)
                               : sort == kBySymbol ? GetSymbol(object)
                                                   : GetLabel(object);
        if (own == text)
            return object;
    }
    return nullptr;
}

// --- the editor ---

CdgMapWizard::CdgMapWizard(CdgMapPageRunner* runner) : m_runner(runner) {
    // A runner passed in stays the caller's and must outlive the editor; the default one is owned
    // here.
    if (!m_runner) {
        m_ownRunner = std::make_unique<DialogPageRunner>();
        m_runner = m_ownRunner.get();
    }
}

CdgMapWizard::~CdgMapWizard() = default;

bool CdgMapWizard::RunEditor(CjeVariableEditRequest& request) {
    CdgMapWizard editor;
    return editor.Run(request);
}

CjeDesc* CdgMapWizard::Sentence() const {
    return m_eval ? &m_eval->GetSentence() : nullptr;
}

CjeSys* CdgMapWizard::Sys() const {
    CjeDoc* doc = m_channel ? m_channel->GetDoc() : nullptr;
    return doc ? doc->GetSys() : nullptr;
}

CjeSOBKind CdgMapWizard::ChannelKind() const {
    return m_channel ? m_channel->GetKind() : CjeSOBKind::None;
}

// Checks both the kind and the real class; the static casts to CjeChannelVariable in this file
// rely on it.
bool CdgMapWizard::IsModelVariable() const {
    return IsVariableKind(ChannelKind()) && dynamic_cast<CjeChannelVariable*>(m_channel);
}

// The mode is kept even without an evaluator. The namer is a local object that passes the working
// names in for this call.
void CdgMapWizard::SetDisplayMode(bool names) {
    m_names = names;
    if (m_eval) {
        CdgMapNamer namer(this);
        m_eval->SetMode(names, &namer);
    }
}

void CdgMapWizard::SetAngleMode(bool radians) {
    m_radians = radians;
    if (m_eval)
        m_eval->SetRadians(radians);
}

// Returns false when the value is one of two exact markers, and the text is then a message instead
// of a number. Otherwise the decimals are held to 0 to 4, so a setting of 7 prints four.
bool CdgMapWizard::FormatValue(CxxTString& text, double value) const {
    if (value == -999999.0) {
        text = CxxMessages().GetText(IDS_VALUE_NO_DATA);
        return false;
    }
    if (value == -999999.9) {
        text = CxxMessages().GetText(IDS_VALUE_INVALID);
        return false;
    }
    FormatNumberFixed(text, 20, value, std::clamp(m_decimals, 0, 4));
    text.Trim();
    return true;
}

CxxTString CdgMapWizard::GetFormulaText(bool sentence) {
    CxxTString text;
    if (!m_eval)
        return text;
    CdgMapNamer namer(this);
    if (sentence) {
        m_eval->GetSentence().GetText(text, 0, -1, m_names, &namer, false);
        return text;
    }
    // The mode is set again first, so that the token texts follow the current working names.
    m_eval->SetMode(m_names, &namer);
    for (const CxxEvalToken& token : m_eval->GetTokens())
        text += token.text;
    return text;
}

// Tells only whether the sentence parses; what the parse does to the copy is dropped. False as
// well without an evaluator.
bool CdgMapWizard::AcceptSentence() {
    CjeDesc* sentence = Sentence();
    if (!sentence)
        return false;
    // The parse walks the tokens with the cursor; the user's place is kept.
    CjeDesc copy = *sentence;
    return copy.ParseStatement();
}

// The formula pages open first only if the request asks for them and the kind is a formula
// variable. The tab is held to 0 to 2, so a request for page 5 opens tab 2.
bool CdgMapWizard::Load(const CjeVariableEditRequest& request) {
    m_type = request.kind;
    m_formulaPages = request.option && request.kind == CjeSOBKind::FormulaVariable;
    m_tab = std::clamp(request.page, 0, 2);
    m_channel = request.channel;
    m_continueToFormula = request.continueToFormula;
    m_placeAtCursor = request.placeAtCursor;
    if (!m_channel)
        return false;
    return LoadProperties() && LoadFormula();
}

bool CdgMapWizard::LoadProperties() {
    CjeChannel& c = *m_channel;
    m_name = c.GetName();
    m_units = c.GetUnits();
    m_symbol = c.GetSymbol();
    m_decimals = c.m_decimals;
    m_span = c.GetSpan();
    // Increments are the gaps between items: 101 items give 100, and an empty span gives 0 instead
    // of -1.
    m_increments = std::max(0, m_span.itemCount - 1);
    m_incrementsText.Format(u"%u", static_cast<unsigned>(m_increments));
    m_displayForm = c.m_style;
    m_colour = c.m_colour;
    m_reset = false;
    const CjeMinMaxReal& automatic = c.GetScale().GetDefaultRange();
    m_scaleMax = automatic.max;
    m_scaleMin = automatic.min;
    // Needs m_decimals, loaded above. The texts as first shown are kept so that ApplyProperties
    // can tell whether the user changed them.
    FormatValue(m_scaleMaxText, m_scaleMax);
    FormatValue(m_scaleMinText, m_scaleMin);
    m_scaleMaxLoaded = m_scaleMaxText;
    m_scaleMinLoaded = m_scaleMinText;
    return true;
}

// Works on copies of the texts and the evaluator, so a cancelled edit leaves the originals alone.
// A channel without a formula gets an empty evaluator tied to its document. A failure here makes
// Run return false before a page opens.
bool CdgMapWizard::LoadFormula() {
    try {
        auto* variable = IsModelVariable() ? static_cast<CjeChannelVariable*>(m_channel) : nullptr;
        if (variable)
            if (CjeDescTextV* texts = DescTextsOf(variable))
                m_ruleTexts = *texts;
        auto* formula = variable ? dynamic_cast<CjeFormula*>(variable->GetDefinition()) : nullptr;
        if (formula && formula->GetEvaluator()) {
            m_eval = std::make_unique<CjeEval>(*formula->GetEvaluator());
        } else {
            m_eval = std::make_unique<CjeEval>();
            m_eval->SetDoc(m_channel->GetDoc());
        }
        m_eval->m_owner = m_channel;
        CjeSys* sys = Sys();
        // Without a system the editor starts with symbols and radians.
        SetDisplayMode(sys ? sys->m_useNames : false);
        SetAngleMode(sys ? sys->m_angleMode : true);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns true to open another page and false to end the editor. Delete ends it without accepting,
// and an unlisted result counts as a cancel.
bool CdgMapWizard::StepProperties() {
    const CjeSOBKind kind = ChannelKind();
    const CdgMapProps page = kind == CjeSOBKind::ItemChannel ? CdgMapProps::Item
                             : IsTimeKind(kind)              ? CdgMapProps::Time
                                                             : CdgMapProps::Variable;
    switch (m_runner->RunProperties(*this, page)) {
    case kMapText:
        m_textPage = true;
        return true;
    case kMapFormula:
        m_formulaPages = true;
        return true;
    case kMapOk:
        // When the request wants the formula next, OK moves on to the formula pages instead of
        // closing; the edit is accepted there.
        if (m_continueToFormula && m_type == CjeSOBKind::FormulaVariable) {
            m_formulaPages = true;
            return true;
        }
        m_accepted = true;
        return false;
    case kMapDelete:
        m_deleteRequested = true;
        return false;
    default:
        return false;
    }
}

bool CdgMapWizard::StepTabs() {
    int result = m_runner->RunTab(*this, m_tab);
    // m_tab is read again on each pass, so a page that changes it before asking for a tab change
    // gets the new tab opened.
    while (result == kMapTabChange)
        result = m_runner->RunTab(*this, m_tab);
    if (result == kMapOk) {
        m_accepted = true;
        return false;
    }
    if (result == kMapProperties) {
        m_formulaPages = false;
        return true;
    }
    return false;
}

// Ends the editor unaccepted if the channel is not a variable.
bool CdgMapWizard::StepText() {
    if (!IsVariableKind(ChannelKind()))
        return false;
    const int result = m_runner->RunText(*this);
    if (result == kMapOk) {
        m_accepted = true;
        return false;
    }
    if (result == kMapProperties) {
        // Both flags must be cleared, as Run goes back to the properties page only when neither is
        // set.
        m_formulaPages = false;
        m_textPage = false;
        return true;
    }
    return false;
}

// Returns false only if loading fails; a cancelled edit also returns true. The formula pages take
// precedence over the text page when both flags are set.
bool CdgMapWizard::Run(CjeVariableEditRequest& request) {
    m_deleteRequested = false;
    m_accepted = false;
    request.deleteVariable = false;
    if (!Load(request))
        return false;
    for (;;) {
        const bool more = m_formulaPages ? StepTabs() : m_textPage ? StepText() : StepProperties();
        // A page may have changed the name, symbol or display mode, so the evaluator's texts are
        // renewed before the next page or the write-back.
        SetDisplayMode(m_names);
        if (!more)
            break;
    }
    // The page state goes back to the caller even after a cancel, while the kind is returned only
    // with an accepted edit.
    request.option = m_formulaPages;
    request.page = m_tab;
    request.deleteVariable = m_deleteRequested;
    if (m_accepted && !m_deleteRequested) {
        request.kind = m_type;
        ApplyProperties();
        ApplyRuleTexts();
        ApplyFormula();
    }
    // Runs for a model variable after a cancel or a delete request too.
    if (IsModelVariable())
        static_cast<CjeChannelVariable*>(m_channel)->AfterEdit();
    return true;
}

void CdgMapWizard::ApplyProperties() {
    CjeChannel& c = *m_channel;
    CjeDoc* doc = c.GetDoc();
    c.SetName(m_name);
    c.SetUnits(m_units);
    c.SetSymbol(m_symbol);
    c.m_decimals = std::clamp(m_decimals, 0, 4);
    c.m_style = m_displayForm;
    c.m_colour = m_colour;
    // An unchanged span is not set again, which avoids a needless recalculation.
    if (!c.SpanEquals(m_span)) {
        c.SetSpan(m_span, true);
        if (doc)
            doc->m_recalcPending = true;
    }
    auto* variable = IsModelVariable() ? static_cast<CjeChannelVariable*>(m_channel) : nullptr;
    // Withdraws the recalculation requested above when the formula is to follow. ApplyFormula must
    // therefore run later, as it requests one again once it has stored a formula.
    if (m_continueToFormula && doc)
        doc->m_recalcPending = false;
    // Compares texts, not numbers: 9.876 shown as "9.88" and left alone does not touch the scale,
    // so rounding for display never gets stored.
    if (m_scaleMaxText != m_scaleMaxLoaded || m_scaleMinText != m_scaleMinLoaded) {
        CjeScale& scale = c.GetScale();
        scale.SetDefaultRange(CjeMinMaxReal(m_scaleMin, m_scaleMax));
        c.ApplyFiguresToScale(scale);
        // The normal and current ranges are copied after ApplyFiguresToScale, so they take the
        // default range as that call leaves it.
        scale.SetNormalRange(scale.GetDefaultRange());
        scale.SetRange(scale.GetDefaultRange());
    }
    if (variable)
        variable->m_resetToUserValue = m_reset;
    // These two kinds carry no definition, so an earlier one is dropped before the kind is set. A
    // formula variable is left out, as ApplyFormula still needs its definition.
    if (variable && (m_type == CjeSOBKind::Variable || m_type == CjeSOBKind::SteppedVariable)) {
        variable->SetDefinition(nullptr);
        variable->SetKind(m_type);
    }
    if (doc) {
        doc->SetModified();
        doc->UpdateAllViews(nullptr, CjeHint::DisplayChanged, m_channel);
    }
}

void CdgMapWizard::ApplyRuleTexts() {
    if (!IsModelVariable())
        return;
    try {
        // Replaces the whole stored list, so entries deleted on the text page disappear as well.
        if (CjeDescTextV* texts = DescTextsOf(m_channel))
            *texts = m_ruleTexts;
    } catch (const std::exception&) {
    }
}

void CdgMapWizard::ApplyFormula() {
    auto* variable = IsModelVariable() ? static_cast<CjeChannelVariable*>(m_channel) : nullptr;
    CjeSys* sys = Sys();
    if (!variable || !sys || !m_eval)
        return;
    // An untouched formula with unchanged modes is left alone, which also spares the
    // recalculation. A change of mode alone is enough to go on, because the evaluator holds these
    // settings too.
    const bool changed = m_formulaChanged || m_eval->GetSentence().m_changed || m_names != sys->m_useNames ||
                         m_radians != sys->m_angleMode;
    if (!changed)
        return;
    auto* formula = dynamic_cast<CjeFormula*>(variable->GetDefinition());
    // A variable made to be calculated by a formula gets its formula object here, so that
    // what was typed on the formula page is kept.
    if (!formula && m_type == CjeSOBKind::FormulaVariable && m_eval->HasTokens()) {
        // The cast gives null if no formula object comes back, and the step that stores the
        // evaluator is then skipped.
        formula = dynamic_cast<CjeFormula*>(sys->CreateSOB(CjeSOBKind::Formula));
        if (formula) {
            formula->SetOutput(variable);
            variable->AttachDefinition(formula);
        }
    }
    if (formula) {
        // The formula receives its own copy with the change mark cleared; the editor keeps its
        // evaluator.
        auto edited = std::make_unique<CjeEval>(*m_eval);
        edited->GetSentence().m_changed = false;
        formula->SetEvaluator(std::move(edited));
        formula->CheckValid();
        if (CjeDoc* doc = variable->GetDoc()) {
            doc->SetModified();
            // The column holds the new formula's values as soon as the editor closes: the
            // system part recalculates on this hint once the evaluation order is rebuilt.
            doc->m_recalcPending = true;
            doc->UpdateAllViews(nullptr, CjeHint::RuleChanged, variable);
        }
    }
    // Set even when there is no formula to store. They come last because the test for changes
    // compares the working modes with the system's old ones.
    sys->SetEvalMode(m_names);
    sys->SetAngleMode(m_radians);
}
