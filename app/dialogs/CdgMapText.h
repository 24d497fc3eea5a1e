// The channel editor's page of texts for rules: how a rule about the variable reads in
// words. Each entry couples a comparison or assignment with a number ("If Level > 20") with
// the variable's own phrase for it ("If Level is overflowing"). It edits the editor's working
// list; entries are told apart by kind and value.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaDialog.h"
#include "framework/CaaEdit.h"
#include "platform/controls/Controls.h"

class CdgMapWizard;

class CdgMapText : public CaaDialog {
public:
    explicit CdgMapText(CdgMapWizard* editor);

    // The kind stored for an entry of the kind list, and the entry a stored kind shows as
    // (a kind outside 31 to 37 shows as the first and is stored as 31).
    static int KindOfEntry(int entry);
    static int EntryOfKind(int kind);
    // Column 0 and 1 of an entry's row.
    CxxTString StandardRow(int index) const;
    CxxTString SpecialRow(int index) const;

    // The user's actions without the window.
    void PickEntry(int index);
    void AddCurrent();
    void DeleteAt(int index);

    int m_entry = 0;
    int m_kind = 31;
    double m_value = 0;
    CxxTString m_standard;
    CxxTString m_special;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FillList();
    int SelectedRow() const;

    CdgMapWizard* m_editor;
    CListCtrl m_list;
    CaaEdit m_valueEdit;
};
