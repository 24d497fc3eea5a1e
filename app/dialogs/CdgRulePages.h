// The rule editor's calculator pages: "Rule - condition" builds the "If" half with
// comparisons, "AND" and "OR"; "Rule - action" picks the variable the rule sets and builds
// the value it takes. Both show the rule's text with their own line marked, the objects that
// may be picked, and the arrows that lead to the other half.
#pragma once

#include "app/dialogs/CdgKeypadPage.h"
#include "core/CxxTString.h"
#include "framework/CaaDialog.h"
#include "platform/controls/Controls.h"
#include "platform/windows/Accelerators.h"

#include <functional>
#include <memory>
#include <vector>

class CdgRuleTrans;
class CdgRuleWizard;
class CjeEval;

// A page opens where the last one stood (centred when it is the first) with the cover behind
// it; the cover follows every move of the page and is raised before a page switch.
void CdgRulePlacePage(CWnd& page, CdgRuleTrans* cover);
void CdgRuleLeavePage(CWnd& page, CdgRuleTrans* cover);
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
    // Saves this half and goes to the sentence page.
    void ToSentence();

    // The objects the list offers, in its order, with blank rows between groups.
    std::vector<CdgMapRow> ObjectRows() const;
    // The object of a row when it may go into the formula now; none for any other.
    CjeSOB* ObjectOfRow(int row) const;
    // What has been typed of a symbol or name and is not in the formula yet.
    const CxxTString& TypedName() const { return m_typed.Text(); }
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
    void OnMove(int x, int y) override;
    void OnSize(UINT nType, int cx, int cy) override;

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
    CdgTypedName m_typed;
};

// The rule's sentence on the description page: a left click is told to the page, which
// moves the sentence's cursor there.
class CdgRuleBaseEdit : public CdgSentenceEdit {
public:
    std::function<void(int line, int character)> m_page;

protected:
    void CharClicked(int line, int character) override {
        if (m_page)
            m_page(line, character);
    }
};

// "Rule - description": the whole rule as one sentence, "If" a condition "make" an action,
// built word by word with a cursor that runs across both halves.
class CdgRuleDescribe : public CaaDialog {
public:
    explicit CdgRuleDescribe(CdgRuleWizard* editor);
    ~CdgRuleDescribe() override;

    int RunPage();
    bool BeginPage();
    // The sentences turned into formulas; false (with the message) when the condition does
    // not read as one.
    bool ValidatePage();

    // One row of the word list: a phrase of the variable's texts for rules (its index), a
    // word kind, or the blank row between them.
    struct WordRow {
        int entry = -1;
        int kind = 0;
    };
    std::vector<WordRow> WordRows() const;
    void ClickWord(int row);
    void ClickRow(int row);
    void PickObject(CjeSOB* object);
    void TypeText(const CxxTString& text);
    void CursorLeft();
    void CursorRight();
    // A click on the character of the shown rule: the cursor goes to its token, in whichever
    // half it stands; the page stays.
    void ClickSentence(int character);
    // The "Formula" or "Description" tab chosen.
    void ChooseTab(int tab);
    // The part the cursor stands in: 0 the condition, 1 the action.
    int Part() const;
    std::vector<CdgMapRow> ObjectRows() const;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnMove(int x, int y) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void Refresh();
    bool SaveAndValidate();
    bool NamesMode() const;

    struct Sentence;
    CdgRuleWizard* m_editor;
    std::unique_ptr<Sentence> m_sentence;
    CTabCtrl m_tabs;
    CListCtrl m_objects;
    CListCtrl m_words;
    CdgRuleBaseEdit m_text;
    HACCEL m_keys = nullptr;
    bool m_tabsAdded = false;
};

// The cover: a window of the pages' frame that lies directly behind the page shown, carrying
// its title, so that while one page closes and the next opens the user sees the cover and not
// what lies behind.
class CdgRuleTrans : public CaaDialog {
public:
    CdgRuleTrans();
    // Made and shown; false when the window cannot be made (the pages then run without it).
    bool Open();
    void Close();
    // Behind the page, at its rectangle, with its title.
    void FollowPage(CWnd& page);
    // On top of everything while the next page is on its way.
    void Raise();
    // Where the next page opens: the rectangle the last page left; false before any page.
    bool PageRect(RECT& rect) const;

private:
    bool m_placed = false;
};
