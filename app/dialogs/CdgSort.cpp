/*
 * Lets the user choose by position in a list while the request holds a channel pointer; ChannelAt
 * translates between the two. Run works on a copy and overwrites the caller's request only after
 * OK. Columns without a channel still get an entry, with an empty name, because the list index
 * must equal the column position.
 */
#include "app/dialogs/CdgSort.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "resources/resource.h"

CdgSort::CdgSort(CWnd* parent) : CaaDialog(IDD_SORT, parent) {}

bool CdgSort::Run(SortRequest& request) {
    CdgSort dialog;
    dialog.Load(request);
    if (dialog.DoModal() != IDOK)
        return false;
    request = dialog.m_request;
    return true;
}

void CdgSort::Load(const SortRequest& request) {
    m_request = request;
    // Reduces the direction to 0 or 1, so a 5 becomes 1.
    m_request.ascending = request.ascending != 0 ? 1 : 0;
    if (!m_request.column)
        m_request.column = ChannelAt(0);
}

int CdgSort::ColumnCount() const {
    return m_request.columns ? m_request.columns->Count() : 0;
}

CjeChannel* CdgSort::ChannelAt(int position) const {
    if (position < 0 || position >= ColumnCount())
        return nullptr;
    const CjeTableColumn* column = m_request.columns->At(position);
    return column ? column->GetChannel() : nullptr;
}

void CdgSort::ExchangeData(DialogExchange& dx) {
    if (dx.Saving()) {
        // No selection gives a negative position and therefore null, which leaves the earlier
        // column in place.
        if (CjeChannel* chosen = ChannelAt(ComboGetCurSel(this, IDC_SORT_COLUMN)))
            m_request.column = chosen;
        m_request.ascending = IsDlgButtonChecked(IDC_SORT_DESCENDING) == BST_CHECKED ? 0 : 1;
        return;
    }
    ComboReset(this, IDC_SORT_COLUMN);
    int selected = -1;
    for (int k = 0; k < ColumnCount(); ++k) {
        CjeChannel* channel = ChannelAt(k);
        const CxxTString name = channel ? channel->GetName() : CxxTString();
        ComboAddItem(this, IDC_SORT_COLUMN, name.c_str(), static_cast<DWORD>(k));
        // When several columns show the same channel, the first of them is selected.
        if (channel && channel == m_request.column && selected < 0)
            selected = k;
    }
    ComboSetCurSel(this, IDC_SORT_COLUMN, selected);
    CheckRadioButton(IDC_SORT_ASCENDING, IDC_SORT_DESCENDING,
                     m_request.ascending ? IDC_SORT_ASCENDING : IDC_SORT_DESCENDING);
}

BOOL CdgSort::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_SORT_COLUMN && code == CBN_SELCHANGE) {
        // Takes the pick into m_request at once and shows the result, without waiting for OK.
        if (UpdateData(TRUE))
            UpdateData(FALSE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
