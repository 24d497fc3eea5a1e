#include "app/dialogs/CdgReplay.h"

#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

CdgReplay::CdgReplay(CWnd* parent) : CaaDialog(IDD_REPLAY, parent) {}

int CdgReplay::IndexOf(std::int32_t durationMs) {
    for (std::size_t k = 0; k < kSeconds.size(); ++k)
        if (static_cast<std::int64_t>(kSeconds[k]) * 1000 >= durationMs)
            return static_cast<int>(k);
    return 0;
}

std::int32_t CdgReplay::DurationAt(int index) {
    if (index < 0 || index >= static_cast<int>(kSeconds.size()))
        index = 0;
    return kSeconds[static_cast<std::size_t>(index)] * 1000;
}

BOOL CdgReplay::OnInitDialog() {
    m_started = 0;
    // OK is the control panel's Start picture: the replay starts with it.
    if (m_ok.SubclassAndBuild(this, IDOK, IDB_PANEL_START) && m_ok.HasPicture())
        m_ok.SizeToContent();
    FillComboFromText(this, IDC_REPLAY_DURATION, IDC_REPLAY_TEXTS);
    CaaDialog::OnInitDialog();
    // The texts the list is made from are no part of what the user sees.
    FitToChildren(this);
    if (m_placeAtCursor) {
        CWinApp* app = AfxGetApp();
        PlaceAtCursor(app ? app->GetMainWnd() : nullptr);
    }
    return TRUE;
}

void CdgReplay::ExchangeData(DialogExchange& dx) {
    int index = IndexOf(m_durationMs);
    DDX_ComboCurSel(dx, IDC_REPLAY_DURATION, index);
    if (dx.Saving())
        m_durationMs = DurationAt(index);
}
