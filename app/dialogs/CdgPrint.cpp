#include "app/dialogs/CdgPrint.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "resources/resource.h"

namespace {

struct Choice {
    int id;
    WindowKind kind;
    bool PrintViewChoice::*open;
};

const Choice kChoices[] = {
    {IDC_PRINT_GRAPH, WindowKind::Graph, &PrintViewChoice::graph},
    {IDC_PRINT_TABLE, WindowKind::Table, &PrintViewChoice::table},
    {IDC_PRINT_CHART, WindowKind::Chart, &PrintViewChoice::chart},
    {IDC_PRINT_MODEL, WindowKind::Model, &PrintViewChoice::model},
};

} // namespace

CdgPrint::CdgPrint(CWnd* parent) : CaaDialog(IDD_PRINT, parent) {}

bool CdgPrint::Run(PrintViewChoice& choice) {
    CdgPrint dialog;
    dialog.m_choice = choice;
    if (dialog.DoModal() != IDOK)
        return false;
    choice = dialog.m_choice;
    return true;
}

BOOL CdgPrint::OnInitDialog() {
    CaaDialog::OnInitDialog();
    CxxMsg& texts = CxxMessages();
    SetWindowText(texts.GetText(m_choice.preview ? IDS_PRINT_PREVIEW_CAPTION : IDS_PRINT_CAPTION).c_str());
    SetDlgItemText(this, IDOK, texts.GetText(m_choice.preview ? IDS_PRINT_OK_PREVIEW : IDS_PRINT_OK_PRINT));
    return TRUE;
}

void CdgPrint::ExchangeData(DialogExchange& dx) {
    if (dx.Saving())
        return;
    for (const Choice& c : kChoices) {
        CheckDlgButton(c.id, m_choice.kind == c.kind ? BST_CHECKED : BST_UNCHECKED);
        // The Model choice is not offered: its button stays hidden as the template has it.
        if (c.kind != WindowKind::Model)
            CdgEnableControl(this, c.id, m_choice.*c.open);
    }
}

BOOL CdgPrint::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED)
        for (const Choice& c : kChoices)
            if (c.id == id) {
                m_choice.kind = c.kind;
                UpdateData(FALSE);
                return TRUE;
            }
    return CaaDialog::OnCommand(wParam, lParam);
}
