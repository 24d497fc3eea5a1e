/*
 * Shows the rule texts in a two-column list and lets the user add, replace or delete them. The
 * boxes and the kind list work on a one-entry buffer (entry, kind, value and two texts), while add
 * and delete act on the editor's list itself. A user action first saves the controls into the
 * buffer, then changes the buffer or the list, then shows everything again, which refills the
 * rows. Leaving for the properties page ends the dialog with a result that the editor's page loop
 * reads.
 */
#include "app/dialogs/CdgMapText.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgMapPages.h"
#include "app/dialogs/CdgMapWizard.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "resources/resource.h"

#include <exception>

namespace {

// The kind list's entries: the kind stored and the evaluator's operator shown.
struct TextKind {
    int kind;
    UINT op;
};
// The position in this table is the entry number of the kind list, so the order must match the
// consecutive list strings. 31 and 36 share the equal sign; the row prefix tells them apart, as
// only 31 is an assignment.
constexpr TextKind kTextKinds[7] = {
    {31, IDS_EVAL_EQUAL},         {36, IDS_EVAL_EQUAL},      {32, IDS_EVAL_GREATER},   {33, IDS_EVAL_LESS},
    {34, IDS_EVAL_GREATER_EQUAL}, {35, IDS_EVAL_LESS_EQUAL}, {37, IDS_EVAL_NOT_EQUAL},
};

CxxTString TextOf(UINT id) {
    return CxxMessages().GetText(id);
}

} // namespace

CdgMapText::CdgMapText(CdgMapWizard* editor) : CaaDialog(IDD_MAP_TEXT, nullptr), m_editor(editor) {
    // The first entry of the list is the one shown first.
    if (m_editor && !m_editor->m_ruleTexts.empty())
        PickEntry(0);
    else
        m_standard = u"0";
}

int CdgMapText::KindOfEntry(int entry) {
    return entry >= 0 && entry < 7 ? kTextKinds[entry].kind : 31;
}

int CdgMapText::EntryOfKind(int kind) {
    for (int k = 0; k < 7; ++k)
        if (kTextKinds[k].kind == kind)
            return k;
    return 0;
}

// The index is not checked here and must lie within the list. Kind 32 with text "20" gives the
// "if" word, the working symbol, the greater sign and 20; the number comes from the stored text,
// not from the value.
CxxTString CdgMapText::StandardRow(int index) const {
    const CjeDescText& e = m_editor->m_ruleTexts[static_cast<std::size_t>(index)];
    const CxxTString prefix = TextOf(e.m_kind == 31 ? IDS_FORMULA_MAKE : IDS_FORMULA_IF) + u" ";
    return prefix + m_editor->m_symbol + u" " + TextOf(kTextKinds[EntryOfKind(e.m_kind)].op) + u" " +
           e.m_text;
}

CxxTString CdgMapText::SpecialRow(int index) const {
    const CjeDescText& e = m_editor->m_ruleTexts[static_cast<std::size_t>(index)];
    const CxxTString prefix = TextOf(e.m_kind == 31 ? IDS_FORMULA_MAKE : IDS_FORMULA_IF) + u" ";
    return prefix + m_editor->m_name + u" " + e.m_phrase;
}

// Fills the buffer from an entry. A kind missing from the table, say 40, becomes entry 0 and so
// kind 31.
void CdgMapText::PickEntry(int index) {
    if (index < 0 || index >= m_editor->m_ruleTexts.Count())
        return;
    const CjeDescText& e = m_editor->m_ruleTexts[static_cast<std::size_t>(index)];
    m_entry = EntryOfKind(e.m_kind);
    m_kind = KindOfEntry(m_entry);
    m_value = e.m_value;
    m_standard = e.m_text;
    m_special = e.m_phrase;
}

// The kind is derived again from the entry, so a caller without the window needs to set only the
// entry.
void CdgMapText::AddCurrent() {
    m_kind = KindOfEntry(m_entry);
    try {
        m_editor->m_ruleTexts.SetEntry(m_kind, m_value, m_standard, m_special);
    } catch (const std::exception&) {
    }
}

void CdgMapText::DeleteAt(int index) {
    if (index >= 0 && index < m_editor->m_ruleTexts.Count())
        m_editor->m_ruleTexts.EraseAt(index);
}

BOOL CdgMapText::OnInitDialog() {
    m_valueEdit.SubclassDlgItem(IDC_MAP_TEXT_VALUE, this);
    m_valueEdit.SetSignedRealChars();
    m_list.SubclassDlgItem(IDC_MAP_TEXT_LIST, this);
    m_list.InsertColumn(0, TextOf(IDS_MAP_TEXT_STANDARD).c_str());
    m_list.InsertColumn(1, TextOf(IDS_MAP_TEXT_SPECIAL).c_str());
    // The list position doubles as the table index, so the seven string ids must be consecutive.
    for (int k = 0; k < 7; ++k)
        ComboAddItem(this, IDC_MAP_TEXT_KIND, TextOf(IDS_MAP_TEXT_KIND_FIRST + k).c_str(),
                     static_cast<DWORD>(k));
    CaaDialog::OnInitDialog();
    return TRUE;
}

// Gives -1 before the list is attached or with nothing selected, which DeleteAt ignores.
int CdgMapText::SelectedRow() const {
    return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Rows are added and removed only at the end, so the selection stays at its position. After
// deleting entry 1 of three, row 1 is still selected and shows the entry that followed.
void CdgMapText::FillList() {
    const int wanted = m_editor->m_ruleTexts.Count();
    while (m_list.GetItemCount() < wanted)
        m_list.InsertItem(m_list.GetItemCount(), u"");
    while (m_list.GetItemCount() > wanted)
        m_list.DeleteItem(m_list.GetItemCount() - 1);
    for (int k = 0; k < wanted; ++k) {
        m_list.SetItemText(k, 0, StandardRow(k).c_str());
        m_list.SetItemText(k, 1, SpecialRow(k).c_str());
    }
    CdgFitListColumn(m_list, 0, TextOf(IDS_MAP_TEXT_STANDARD));
    CdgFitListColumn(m_list, 1, TextOf(IDS_MAP_TEXT_SPECIAL));
    RECT client{};
    m_list.GetClientRect(&client);
    // The second column takes the width left over, but is never narrowed: 400 wide with a first
    // column of 150 and a scroll bar of 17 leaves 227.
    const int rest = client.right - m_list.GetColumnWidth(0) - GetSystemMetrics(SM_CXVSCROLL) - 6;
    if (rest > m_list.GetColumnWidth(1))
        m_list.SetColumnWidth(1, rest);
}

void CdgMapText::ExchangeData(DialogExchange& dx) {
    if (dx.Saving()) {
        GetDlgItemText(this, IDC_MAP_TEXT_VALUE, m_standard);
        // The typed text is kept beside the parsed number, because the row shows the text.
        m_value = ParseNumber(m_standard);
        GetDlgItemText(this, IDC_MAP_TEXT_SPECIAL, m_special);
        const int entry = ComboGetCurSel(this, IDC_MAP_TEXT_KIND);
        m_entry = entry >= 0 ? entry : 0;
        m_kind = KindOfEntry(m_entry);
        return;
    }
    FillList();
    CdgEnableControl(this, IDC_MAP_TEXT_ADD, true);
    // Must follow FillList, which may just have removed the selected row.
    CdgEnableControl(this, IDC_MAP_TEXT_DELETE, SelectedRow() >= 0);
    CdgSetTextIfChanged(this, IDC_MAP_TEXT_VALUE, m_standard);
    CdgSetTextIfChanged(this, IDC_MAP_TEXT_SPECIAL, m_special);
    ComboSetCurSel(this, IDC_MAP_TEXT_KIND, m_entry);
}

BOOL CdgMapText::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED && (id == IDC_MAP_TEXT_ADD || id == IDC_MAP_TEXT_DELETE)) {
        // Add stores what is in the buffer, so the controls are read first; if that fails, the
        // list stays untouched.
        if (UpdateData(TRUE)) {
            if (id == IDC_MAP_TEXT_ADD)
                AddCurrent();
            else
                DeleteAt(SelectedRow());
            UpdateData(FALSE);
        }
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_MAP_TO_PROPERTIES) {
        if (UpdateData(TRUE))
            EndDialog(kMapProperties);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgMapText::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_MAP_TEXT_LIST && header->code == NM_CLICK) {
        // A click below the last row gives -1 and picks nothing, yet still counts as handled.
        const int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        if (row >= 0 && UpdateData(TRUE)) {
            PickEntry(row);
            UpdateData(FALSE);
            m_list.SetFocus();
        }
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}
