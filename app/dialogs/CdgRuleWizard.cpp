/*
 * Edits a rule through a run of modal pages that work on a private copy. Load fills the copy and
 * takes over the document's name and angle modes. RunPages then opens page after page until one
 * ends with something other than the switch code. Only after OK does WriteBack carry the copy and
 * the modes into the rule and the document and refresh the views. The pages share their state
 * through the editor itself, so the next page and the change flags outlive each dialog.
 */
#include "app/dialogs/CdgRuleWizard.h"

#include "app/dialogs/CdgRulePages.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/language/CjeRule.h"

#include <exception>

namespace {

// The program's pages, one modal dialog after another.
class RulePageDialogs : public CdgRulePageRunner {
public:
    // Each call builds a fresh dialog, so what must survive a page switch has to be in the editor.
    // A page number other than description or action opens the condition.
    int RunPage(CdgRuleWizard& editor, int page) override {
        if (page == kRulePageDescription) {
            CdgRuleDescribe dialog(&editor);
            return dialog.RunPage();
        }
        CdgRuleFormula dialog(&editor, page == kRulePageAction ? CdgRuleFormula::Side::Action
                                                               : CdgRuleFormula::Side::Condition);
        return dialog.RunPage();
    }
    void BeginPages(CdgRuleWizard& editor) override {
        m_cover = std::make_unique<CdgRuleTrans>();
        editor.m_cover = m_cover->Open() ? m_cover.get() : nullptr;
    }
    // The editor's pointer is cleared before the cover is destroyed, so it never dangles.
    void EndPages(CdgRuleWizard& editor) override {
        editor.m_cover = nullptr;
        if (m_cover)
            m_cover->Close();
        m_cover.reset();
    }

private:
    std::unique_ptr<CdgRuleTrans> m_cover;
};

} // namespace

// A runner passed in is only borrowed and must outlive the editor; the default one is owned here.
CdgRuleWizard::CdgRuleWizard(CdgRulePageRunner* runner)
    : m_runner(runner), m_working(std::make_unique<CjeRule>()) {
    if (!m_runner) {
        m_ownRunner = std::make_unique<RulePageDialogs>();
        m_runner = m_ownRunner.get();
    }
}

CdgRuleWizard::~CdgRuleWizard() = default;

bool CdgRuleWizard::RunEditor(CjeRuleEditRequest& request) {
    CdgRuleWizard editor;
    return editor.Run(request);
}

CjeSys* CdgRuleWizard::Sys() const {
    CjeDoc* doc = m_rule ? m_rule->GetDoc() : nullptr;
    return doc ? doc->GetSys() : nullptr;
}

bool CdgRuleWizard::Load(const CjeRuleEditRequest& request) {
    m_rule = request.rule;
    if (!m_rule)
        return false;
    // The action page is never the first: 2 becomes 1, while 0 and 1 stay.
    m_page = request.page == kRulePageAction ? kRulePageCondition : request.page;
    try {
        if (!m_working->CopyFrom(*m_rule))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    if (CjeSys* sys = Sys()) {
        m_names = sys->m_useNames;
        m_radians = sys->m_angleMode;
    }
    m_working->ApplyEvalMode(m_names);
    m_working->ApplyAngleMode(m_radians);
    return true;
}

bool CdgRuleWizard::Run(CjeRuleEditRequest& request) {
    m_accepted = false;
    if (!Load(request))
        return false;
    request.deleted = false;
    RunPages();
    // The pages may have changed the mode, so the copy is put in the chosen one before WriteBack
    // copies it.
    m_working->ApplyEvalMode(m_names);
    if (!m_accepted)
        return false;
    WriteBack(request);
    return true;
}

// A switching page must store its successor in m_page first, since the loop reads it again for
// each run. A code that is neither switch nor OK counts as cancelled.
void CdgRuleWizard::RunPages() {
    m_runner->BeginPages(*this);
    int end = m_runner->RunPage(*this, m_page);
    while (end == kRuleSwitch)
        end = m_runner->RunPage(*this, m_page);
    m_runner->EndPages(*this);
    m_accepted = end == kRuleOk;
}

void CdgRuleWizard::WriteBack(CjeRuleEditRequest& request) {
    request.page = m_page;
    request.deleted = false;
    CjeSys* sys = Sys();
    CjeDoc* doc = m_rule->GetDoc();
    // These two settings are compared directly with the rule, beside the flags for the two halves.
    const bool ruleChanged = m_conditionChanged || m_actionChanged ||
                             m_working->m_becomes != m_rule->m_becomes ||
                             m_working->m_showLinks != m_rule->m_showLinks;
    if (ruleChanged) {
        m_rule->CopyFrom(*m_working);
        if (sys) {
            sys->SetEvalMode(m_names);
            sys->SetAngleMode(m_radians);
        }
    } else {
        // With the rule unchanged, a changed mode alone still counts as an edit. If neither
        // differs, the document is not marked modified and no view is updated.
        bool modes = false;
        if (sys && sys->m_useNames != m_names) {
            sys->SetEvalMode(m_names);
            modes = true;
        }
        if (sys && sys->m_angleMode != m_radians) {
            sys->SetAngleMode(m_radians);
            modes = true;
        }
        if (!modes)
            return;
    }
    if (doc) {
        doc->SetModified();
        doc->UpdateAllViews(nullptr, CjeHint::RuleChanged, static_cast<CjeSOB*>(m_rule));
    }
}

void CdgRuleWizard::SetDisplayMode(bool names) {
    m_names = names;
    m_working->ApplyEvalMode(names);
}

void CdgRuleWizard::SetAngleMode(bool radians) {
    m_radians = radians;
    m_working->ApplyAngleMode(radians);
}

CxxTString CdgRuleWizard::GetRuleText(int separator) const {
    CxxTString text;
    m_working->GetText(text, separator);
    return text;
}
