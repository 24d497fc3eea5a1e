// The rule editor: "If" a condition "make" a variable take a value, built on two calculator
// pages, one for each half. Like the channel editor it is a run of modal pages that end with
// a code saying which page comes next; the pages edit a working copy of the rule, and only OK
// carries it into the rule.
#pragma once

#include "core/CxxTString.h"

#include <memory>

class CjeRule;
class CjeSys;
class CdgRuleTrans;
class CdgRuleWizard;
struct CjeRuleEditRequest;

// The pages by index; 0, the description, is remembered as the document's choice.
enum CdgRulePage : int { kRulePageDescription = 0, kRulePageCondition = 1, kRulePageAction = 2 };
// The end codes of the pages.
enum CdgRuleEnd : int { kRuleOk = 1, kRuleCancel = 2, kRuleSwitch = 23006 };

// Runs one page modally and gives its end code; on 23006 the page has stored the next page
// in the editor. The program's runner opens the dialogs; tests script the codes.
class CdgRulePageRunner {
public:
    virtual ~CdgRulePageRunner() = default;
    virtual int RunPage(CdgRuleWizard& editor, int page) = 0;
    // Around the run of the pages: the cover window comes and goes.
    virtual void BeginPages(CdgRuleWizard&) {}
    virtual void EndPages(CdgRuleWizard&) {}
};

class CdgRuleWizard {
public:
    // Without a runner the program's pages are run.
    explicit CdgRuleWizard(CdgRulePageRunner* runner = nullptr);
    ~CdgRuleWizard();
    CdgRuleWizard(const CdgRuleWizard&) = delete;
    CdgRuleWizard& operator=(const CdgRuleWizard&) = delete;

    // The editor the document's dialogs run.
    static bool RunEditor(CjeRuleEditRequest& request);

    // True when the editor ended with OK; false after Cancel and when the rule could not be
    // copied (nothing was shown), so that the caller then leaves the document alone.
    bool Run(CjeRuleEditRequest& request);
    // The loading step of Run alone, for the pages' tests.
    bool Load(const CjeRuleEditRequest& request);

    void SetDisplayMode(bool names);
    void SetAngleMode(bool radians);
    // "If " and the condition, then "make " and the action, the two joined by "\r\n" (1),
    // "\n" (2) or a space.
    CxxTString GetRuleText(int separator) const;

    CjeRule* Working() const { return m_working.get(); }
    CjeRule* Rule() const { return m_rule; }
    CjeSys* Sys() const;

    // --- the pages' state ---
    int m_page = kRulePageDescription;
    // Which formula page the arrows lead to: the condition (true) or the action.
    bool m_conditionSide = true;
    bool m_accepted = false;
    bool m_conditionChanged = false;
    bool m_actionChanged = false;
    bool m_names = false;
    bool m_radians = false;
    // The cover behind the pages while they run; null without one.
    CdgRuleTrans* m_cover = nullptr;

private:
    void RunPages();
    void WriteBack(CjeRuleEditRequest& request);

    std::unique_ptr<CdgRulePageRunner> m_ownRunner;
    CdgRulePageRunner* m_runner;
    CjeRule* m_rule = nullptr;
    std::unique_ptr<CjeRule> m_working;
};
