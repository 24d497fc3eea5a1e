// The rule editor's calculator pages: "Rule - condition" builds the "If" half with
// comparisons, "AND" and "OR"; "Rule - action" picks the variable the rule sets and builds
// the value it takes. Both show the rule's text with their own line marked, the objects that
// may be picked, and the arrows that lead to the other half.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaDialog.h"
#include "platform/controls/Controls.h"
#include "platform/windows/Accelerators.h"

#include <vector>

class CdgRuleWizard;
class CjeEval;
class CjeEvalPtr;
class CjeSOB;

class CdgRuleFormula : public CaaDialog {
public:
    enum class Side { Condition, Action };
    CdgRuleFormula(CdgRuleWizard* editor, Side side);

    // The page's end code: 2 when it could not begin (nothing is shown), else how it ended.
    int RunPage();
    bool BeginPage();
    bool ValidatePage();

    // The user's actions, as the page's controls and keys call them.
    // A key of the pad pressed: its evaluator call; false for no key of this pad.
    bool PressKey(int id);
    void PressDigit(const CxxTString& digit);
    // The object of the row picked (a blank row picks nothing).
    void ClickRow(int row);
    void PickObject(CjeSOB* object);
    // "<<" and ">>": the other half, when this one is sound.
    void SwitchSide();

    // The objects the list offers, in its order, null for a blank row between groups.
    std::vector<CjeSOB*> ObjectRows() const;
    CjeEval* Eval() const;
    CjeEvalPtr* Holder() const;
    // Where the rule text is marked: the page's own line.
    void Highlight(int& start, int& end) const;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnPaint() override;

private:
    void Refresh();
    void EnableKeys();
    void Changed(bool edited);
    bool SaveAndValidate();
    bool CanPickChannels() const;

    CdgRuleWizard* m_editor;
    Side m_side;
    CListCtrl m_objects;
    HACCEL m_keys = nullptr;
    bool m_columns = false;
};
