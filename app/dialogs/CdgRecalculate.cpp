/*
 * Puts the question in a loop with a fresh dialog each round, until one ends with IDOK and a
 * choice made. The clicks change the fields directly and the controls are only painted from them,
 * so the fields hold the answer and nothing is read back from the window.
 */
#include "app/dialogs/CdgRecalculate.h"

#include "app/dialogs/CdgExchange.h"
#include "resources/resource.h"

CdgRecalculate::CdgRecalculate(CWnd* parent) : CaaDialog(IDD_RECALCULATE, parent) {}

bool CdgRecalculate::Run(RecalculateChoice& choice) {
    for (;;) {
        CdgRecalculate dialog;
        dialog.Load();
        const INT_PTR result = dialog.DoModal();
        if (!dialog.m_made) {
            // Without a window nobody can answer: asking again would never end. Keeping the
            // calculated data is the answer that loses nothing.
            choice.recalculate = 1;
            return false;
        }
        // Any other ending starts over with a new dialog, so a ticked "don't ask again" is dropped
        // along with the choice.
        if (result == IDOK && dialog.Chosen()) {
            choice.recalculate = dialog.m_recalculate;
            choice.dontAskAgain = dialog.m_dontAskAgain;
            return true;
        }
    }
}

void CdgRecalculate::Load() {
    m_chosen = 0;
    m_recalculate = 1;
    m_dontAskAgain = 0;
}

BOOL CdgRecalculate::OnInitDialog() {
    // Set only once a window exists, which lets Run tell a dialog that could not be made from one
    // that was closed.
    m_made = true;
    return CaaDialog::OnInitDialog();
}

void CdgRecalculate::ExchangeData(DialogExchange& dx) {
    if (dx.Saving())
        return;
    // Until the first click neither button is checked, although m_recalculate already stands at 1.
    CheckDlgButton(IDC_RECALC_RECALCULATE, m_chosen && m_recalculate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RECALC_CLEAR, m_chosen && !m_recalculate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RECALC_DONT_ASK, m_dontAskAgain ? BST_CHECKED : BST_UNCHECKED);
    CdgEnableControl(this, IDOK, m_chosen != 0);
}

BOOL CdgRecalculate::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED &&
        (id == IDC_RECALC_CLEAR || id == IDC_RECALC_RECALCULATE || id == IDC_RECALC_DONT_ASK)) {
        if (id == IDC_RECALC_DONT_ASK) {
            m_dontAskAgain = m_dontAskAgain ? 0 : 1;
        } else {
            m_chosen = 1;
            m_recalculate = id == IDC_RECALC_RECALCULATE ? 1 : 0;
        }
        UpdateData(FALSE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

void CdgRecalculate::OnOK() {
    // Enter reaches here even while the button is greyed: only a choice ends the question.
    if (m_chosen)
        CaaDialog::OnOK();
}
