/*
 * Lets the user pick which window to print or preview. Run works on a copy of the caller's choice,
 * each button click updates the copy, and OK hands it back.
 */
#include "app/dialogs/CdgPrint.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "resources/resource.h"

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
    // There is nothing to read on saving, because OnCommand has already stored the kind of the
    // clicked button.
    if (dx.Saving())
        return;
    for (const PrintViewChoice::Window& w : m_choice.windows) {
        CheckDlgButton(w.button, m_choice.kind == w.kind ? BST_CHECKED : BST_UNCHECKED);
        // A button that is not offered keeps its enabled state from the template.
        if (w.offered)
            CdgEnableControl(this, w.button, w.open);
    }
}

BOOL CdgPrint::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED)
        for (const PrintViewChoice::Window& w : m_choice.windows)
            if (w.button == id) {
                // The refresh then ticks the button of this kind and clears the others.
                m_choice.kind = w.kind;
                UpdateData(FALSE);
                return TRUE;
            }
    return CaaDialog::OnCommand(wParam, lParam);
}
