// The tab pages of the channel editor (links, description, formula) and its page of texts
// for rules. Each tab page is a modal dialog of its own with the same frame: tabs, the
// sentence, the list of model objects, names or symbols, and the buttons along the bottom.
// Choosing another tab ends the page with 23006 and the editor opens the chosen one where
// this one stood, so the user sees one dialog with tabs.
#pragma once

#include "app/dialogs/CdgKeypadPage.h"
#include "core/CxxTString.h"
#include "framework/CaaDialog.h"
#include "framework/CwacBitmapButton.h"
#include "platform/controls/Controls.h"
#include "platform/windows/Accelerators.h"
#include "views/common/CclHotListCtrl.h"
#include "views/common/FormulaStyle.h"

#include <vector>

class CdgMapWizard;
class CjeChannel;
class CjeSOB;

class CdgMapBase : public CaaDialog {
public:
    CdgMapBase(UINT templateId, CdgMapWizard* editor);

    // The page's end code: 2 when it could not begin (nothing is shown), else how it ended.
    int RunPage();
    // The rows of the object list: the item and time channels when shown, a blank row, the
    // value channels, a blank row, the constants; blank rows only between groups.
    std::vector<CdgMapRow> ObjectRows() const;
    // The object a row gives, when the page lets it be picked; null for a blank row.
    CjeSOB* ObjectOfRow(int row) const;

    virtual bool BeginPage() { return true; }
    virtual bool EndPage() { return true; }
    virtual bool ValidatePage() { return true; }
    virtual void PickObject(CjeSOB*) {}
    virtual void ClearPage();
    virtual void InsertDigits(const CxxTString&) {}
    virtual bool CanPickConstant() const { return true; }
    virtual bool CanPickChannel() const { return true; }
    virtual bool CanPickTime() const;
    virtual bool CanPickItem() const;
    virtual bool CanDelete() const;
    virtual bool CanClear() const;
    // A command of the calculator keys (table 163) or a button; true when handled.
    virtual bool OnKeyCommand(int id);

    // The user's actions, as the page's controls and keys call them.
    void ChooseTab(int tab);
    void ClickRow(int row);
    void PressDigit(const CxxTString& digit);

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;

    CdgMapWizard* Editor() const { return m_editor; }

protected:
    // Loading only: the frame's controls from the editor.
    virtual void Refresh();
    void RefreshFrame(bool sentence);
    void FillObjects();
    bool SaveAndValidate();

    CdgMapWizard* m_editor;
    CTabCtrl m_tabs;
    CclHotListCtrl m_objects;
    HACCEL m_keys = nullptr;
    bool m_tabsAdded = false;
};

// The formula, built on a calculator keypad.
class CdgMapDefine : public CdgMapBase {
public:
    explicit CdgMapDefine(CdgMapWizard* editor);

    bool BeginPage() override;
    bool ValidatePage() override;
    void PickObject(CjeSOB* object) override;
    void ClearPage() override;
    void InsertDigits(const CxxTString& digits) override;
    bool CanPickConstant() const override;
    bool CanPickChannel() const override;
    bool CanPickTime() const override;
    bool CanPickItem() const override;
    bool CanDelete() const override;
    bool CanClear() const override;
    bool OnKeyCommand(int id) override;

    // A button of the keypad, pressed: its evaluator call. False for no key of the pad.
    bool PressKey(int id);
    // A character typed on the page (not into a box), as CdgTypedName takes it. True when the
    // page took the character.
    bool TypeCharacter(char16_t c);
    // What has been typed of a symbol or name and is not in the formula yet.
    const CxxTString& TypedName() const { return m_typed.Text(); }
    // The text of a key label with "-1" in its raised form, as far as the font can show it.
    static CxxTString InverseLabel(const CxxTString& label, bool (*hasGlyphs)(const CxxTString&));

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnPaint() override;

protected:
    void Refresh() override;

private:
    // The "#" keys of the keypad and beside the display, drawn as pictures.
    CwacBitmapButton m_hashKeys[2];
    CdgTypedName m_typed;
};

// The links: the objects the variable depends upon, clicked together.
class CdgMapIdentify : public CdgMapBase {
public:
    explicit CdgMapIdentify(CdgMapWizard* editor);
    bool BeginPage() override;
    void PickObject(CjeSOB* object) override;
    void ClearPage() override;
    bool OnKeyCommand(int id) override;
};

class CdgMapDescribe;

// The sentence of the description page: a click on it moves the sentence's cursor.
class CdgMapDescribeEdit : public CdgSentenceEdit {
public:
    CdgMapDescribe* m_page = nullptr;

protected:
    void CharClicked(int line, int character) override;
};

// The describing sentence, built word by word.
class CdgMapDescribe : public CdgMapBase {
public:
    explicit CdgMapDescribe(CdgMapWizard* editor);
    bool BeginPage() override;
    bool ValidatePage() override;
    void PickObject(CjeSOB* object) override;
    void ClearPage() override;
    void InsertDigits(const CxxTString& digits) override;
    bool CanPickConstant() const override;
    bool CanPickChannel() const override;
    bool CanPickTime() const override;
    bool CanPickItem() const override;
    bool OnKeyCommand(int id) override;

    // The kinds of words the word list offers at the cursor, in its order.
    std::vector<int> WordKinds() const;
    void ClickWord(int row);
    // A click on the character of the shown sentence: the cursor goes to its token.
    void ClickSentence(int character);
    // The shown sentence and the highlighted characters.
    CxxTString ShownSentence() const;
    void HighlightRange(int& first, int& last) const;

    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void Refresh() override;

private:
    bool m_startChanged = false;
    CclHotListCtrl m_words;
    CdgMapDescribeEdit m_sentence;
};
