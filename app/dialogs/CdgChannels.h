// "Data channels" and "Constants": the document's channels and constants in a list, with
// buttons that add, edit, delete and (channels only) reorder them. Every button acts on the
// document at once, so the lists have nothing to accept or cancel: "Close", the close box and
// Escape all just end them. "Edit constant" edits one constant on a copy of its texts.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "framework/CaaDialog.h"
#include "platform/controls/Controls.h"

#include <vector>

class CjeChannel;
class CjeConstant;
class CjeSOB;
class CjeSys;
struct CjeConstantEditRequest;

// The widths of a list's columns after its first fill: `widths` as measured (contents and
// headings), `headings` the headings' own. Spare room is shared out, `parts` to each column
// (integer division); columns too wide together give the excess back in proportion to how
// much each grew beyond its heading. Columns that did not grow at all keep their widths.
std::vector<int> CdgSpreadColumns(std::vector<int> widths, const std::vector<int>& headings, int clientWidth,
                                  int parts);

// The frame both lists share: the list, its first fill and the buttons that follow the
// selection.
class CdgObjectListDialog : public CaaDialog {
public:
    CdgObjectListDialog(UINT templateId, CjeSys* sys);

    // The shown rows' texts, column by column.
    std::vector<std::vector<std::u16string>> Rows() const;
    int Selected() const { return m_selected; }
    void Select(int row);
    // The column widths now shown.
    std::vector<int> ColumnWidths() const;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    virtual std::vector<UINT> Headings() const = 0;
    virtual int SpreadParts() const = 0;
    virtual std::vector<std::vector<CxxTString>> RowTexts() const = 0;
    virtual void EnableButtons() = 0;
    virtual void OnButton(int id) = 0;
    virtual void OnDoubleClick() = 0;
    // The document marked modified and told of the change.
    void Announce(CjeHint hint, CjeSOB* object);
    // Runs a button's work between a save and a reload, focus back on the list after.
    template <class Work>
    void AroundButton(Work work) {
        if (!UpdateData(TRUE))
            return;
        work();
        UpdateData(FALSE);
        if (m_list.m_hWnd)
            m_list.SetFocus();
    }

    CjeSys* m_sys;
    CListCtrl m_list;
    int m_selected = -1;
    bool m_filled = false;
};

class CdgChannels : public CdgObjectListDialog {
public:
    explicit CdgChannels(CjeSys* sys);
    // Always true: the dialog works on the document as it goes.
    static bool Run(CjeSys& sys);

    CjeChannel* SelectedChannel() const;
    // The selected channel's move one row up or down, as the buttons test it.
    bool CanMoveUp() const;
    bool CanMoveDown() const;

protected:
    std::vector<UINT> Headings() const override;
    int SpreadParts() const override { return 5; }
    std::vector<std::vector<CxxTString>> RowTexts() const override;
    void EnableButtons() override;
    void OnButton(int id) override;
    void OnDoubleClick() override;

private:
    void Move(bool up);
};

class CdgConstants : public CdgObjectListDialog {
public:
    explicit CdgConstants(CjeSys* sys);
    static bool Run(CjeSys& sys);

    CjeConstant* SelectedConstant() const;

protected:
    std::vector<UINT> Headings() const override;
    int SpreadParts() const override { return 4; }
    std::vector<std::vector<CxxTString>> RowTexts() const override;
    void EnableButtons() override;
    void OnButton(int id) override;
    void OnDoubleClick() override;
};

// "Edit constant": true after OK, and after "Delete" with the request's `deleted` set; the
// constant takes the dialog's texts in both cases.
class CdgConstant : public CaaDialog {
public:
    explicit CdgConstant(CjeConstant* constant);
    static bool Run(CjeConstantEditRequest& request);

    const CxxTString& ValueText() const { return m_valueText; }
    double Value() const { return m_value; }
    // The dialog's texts and value written into the constant; a changed value asks the
    // document to re-calculate.
    void Apply();

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CjeConstant* m_constant;
    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_symbol;
    CxxTString m_valueText;
    double m_value = 0.0;
};
