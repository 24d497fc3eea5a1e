/*
 * Puts the caller's texts on a modal question and turns the button that closed it into a result.
 * Save ends the dialog under its own control id, which Run tells apart from IDOK.
 */
#include "app/dialogs/CdgDelete.h"

#include "resources/resource.h"

CdgDelete::CdgDelete(CWnd* parent) : CaaDialog(IDD_DELETE, parent) {}

bool CdgDelete::Run(DeleteQuestion& question) {
    CdgDelete dialog;
    dialog.m_question = question;
    switch (dialog.DoModal()) {
    case IDOK:
        question.result = 1;
        return true;
    case IDC_DELETE_SAVE:
        question.result = 2;
        return true;
    // Cancel lands here, and so does a dialog that could not be shown, so neither is taken for
    // consent to delete.
    default:
        question.result = 0;
        return false;
    }
}

BOOL CdgDelete::OnInitDialog() {
    CaaDialog::OnInitDialog();
    SetDlgItemText(this, IDC_DELETE_MESSAGE, m_question.message);
    SetDlgItemText(this, IDC_DELETE_QUERY, m_question.query);
    SetDlgItemText(this, IDC_DELETE_SAVE, m_question.saveText);
    SetDlgItemText(this, IDOK, m_question.continueText);
    // The focus starts on the default button: Enter cancels.
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        GotoDlgCtrl(cancel);
        // FALSE keeps the dialog manager from moving the focus set above to a control of its own
        // choice.
        return FALSE;
    }
    return TRUE;
}

BOOL CdgDelete::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(static_cast<DWORD>(wParam)) == IDC_DELETE_SAVE &&
        HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) {
        EndDialog(IDC_DELETE_SAVE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
