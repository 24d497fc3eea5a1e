/*
 * Lets the user pick one channel from a selection, starting from a proposal. Run goes through
 * Load, which refuses what CanRun refuses and settles the proposal on a copy of the request, so
 * the caller sees a new channel only after OK. Each new choice in the list is read into that copy,
 * and the list is then filled again from it.
 */
#include "app/dialogs/CdgDuplicate.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOBList.h"
#include "resources/resource.h"

namespace {

CjeChannel* FirstSelectedChannel(const DuplicateRequest& request) {
    if (!request.selection || request.selection->Count() == 0)
        return nullptr;
    // Only the first object counts: a selection that begins with something else gives null even if
    // channels follow.
    return dynamic_cast<CjeChannel*>(request.selection->GetAt(0));
}

} // namespace

CdgDuplicate::CdgDuplicate(CWnd* parent) : CaaDialog(IDD_DUPLICATE, parent) {}

bool CdgDuplicate::CanRun(const DuplicateRequest& request) {
    if (!request.selection || request.selection->Count() == 0)
        return false;
    return request.channel || FirstSelectedChannel(request);
}

bool CdgDuplicate::Load(const DuplicateRequest& request) {
    if (!CanRun(request))
        return false;
    m_request = request;
    if (!m_request.channel)
        m_request.channel = FirstSelectedChannel(request);
    return true;
}

bool CdgDuplicate::Run(DuplicateRequest& request) {
    CdgDuplicate dialog;
    if (!dialog.Load(request) || dialog.DoModal() != IDOK)
        return false;
    request.channel = dialog.m_request.channel;
    return true;
}

BOOL CdgDuplicate::OnInitDialog() {
    // The combo is bound and given its list before the base's OnInitDialog, so that FillChannels
    // has both when an exchange runs.
    m_channels.SubclassDlgItem(IDC_DUPLICATE_CHANNEL, this);
    m_channels.m_objects = m_request.selection;
    return CaaDialog::OnInitDialog();
}

void CdgDuplicate::ExchangeData(DialogExchange& dx) {
    CjeSOB* selected = m_request.channel;
    m_channels.FillChannels(dx.pDX, selected);
    // If no channel is picked the cast gives null and the earlier one stays, so the request never
    // loses its channel.
    if (auto* channel = dynamic_cast<CjeChannel*>(selected))
        m_request.channel = channel;
}

BOOL CdgDuplicate::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(static_cast<DWORD>(wParam)) == IDC_DUPLICATE_CHANNEL &&
        HIWORD(static_cast<DWORD>(wParam)) == CBN_SELCHANGE) {
        if (UpdateData(TRUE))
            UpdateData(FALSE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
