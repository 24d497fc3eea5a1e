/*
 * Moves the text through m_text, which the exchange ties to the edit control, and copies it out
 * only after IDOK.
 */
#include "app/dialogs/CdgSearch.h"

#include "resources/resource.h"

CdgSearch::CdgSearch(CWnd* parent) : CaaDialog(IDD_SEARCH, parent) {}

bool CdgSearch::Run(CxxTString& text) {
    CdgSearch dialog;
    dialog.m_text = text;
    if (dialog.DoModal() != IDOK)
        return false;
    text = dialog.m_text;
    return true;
}

void CdgSearch::ExchangeData(DialogExchange& dx) {
    DDX_Text(dx, IDC_SEARCH_TEXT, m_text);
}
