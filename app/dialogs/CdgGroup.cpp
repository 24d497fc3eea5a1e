/*
 * Runs a modeless window that edits one group object in place. Load takes the group from the
 * request, ExchangeData shows its name, flag and members, and OnCommand turns an edit or a button
 * into a direct change of the group followed by Changed, which tells the document's views. Notices
 * from the document arrive through OnObjectGone and Refresh, which redraw the window or end it
 * once the group is gone. m_group may thus turn null while the window still exists, so the
 * handlers test it before they use it.
 */
#include "app/dialogs/CdgGroup.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxMsg.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/language/CjeRule.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// The member must not be null, since the last branch calls it directly; FillMembers skips null
// entries before asking.
CxxTString MemberText(CjeSOB* member) {
    CxxTString text;
    if (auto* rule = dynamic_cast<CjeRule*>(member))
        rule->GetDescription(text);
    else if (auto* action = dynamic_cast<CjeAction*>(member))
        action->GetDescription(text);
    else
        text = member->GetName();
    return text;
}

} // namespace

CdgGroup::CdgGroup(CjeDialog* owner) : CdgToolWindow(IDD_GROUP, owner) {}

CdgGroup::~CdgGroup() {
    Detach();
}

std::unique_ptr<CdgGroup> CdgGroup::Open(const ToolWindowRequest& request, CWnd* parent) {
    return OpenFrom<CdgGroup>(request, parent);
}

// A request object that is not a group gives a null m_group and an empty name, yet the result is
// still true; the next Refresh then ends the window.
bool CdgGroup::Load(const ToolWindowRequest& request) {
    m_system = request.system;
    m_group = dynamic_cast<CjeGroup*>(request.object);
    m_name = m_group ? m_group->GetName() : CxxTString();
    return true;
}

void CdgGroup::Changed(CjeHint hint) {
    CjeDoc* doc = m_system ? m_system->GetDoc() : nullptr;
    if (!doc)
        return;
    // The flag only: the hint of a modified document would reach this window too.
    doc->m_modified = true;
    doc->UpdateAllViews(this, hint, static_cast<CjeSOB*>(m_group));
}

void CdgGroup::Refresh() {
    if (!m_group) {
        EndSoon();
        return;
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

// The pointer is only compared, not followed. Refresh also runs when some other object goes,
// because that object may have been a member and its row must leave the list.
void CdgGroup::OnObjectGone(CjeSOB* gone) {
    if (m_group && gone == static_cast<CjeSOB*>(m_group))
        m_group = nullptr;
    Refresh();
}

BOOL CdgGroup::OnInitDialog() {
    // FillMembers does nothing until the list has its window, so the list is attached before the
    // base call, which may already exchange data.
    m_members.SubclassDlgItem(IDC_GROUP_MEMBERS, this);
    CaaDialog::OnInitDialog();
    FitToChildren(this);
    PlaceAtCursor(nullptr);
    return TRUE;
}

void CdgGroup::FillMembers() {
    if (!m_members.m_hWnd)
        return;
    CxxMsg& texts = CxxMessages();
    if (!m_columns) {
        m_members.InsertColumn(0, texts.GetText(IDS_GROUP_COLUMN_SYMBOL).c_str());
        m_members.InsertColumn(1, texts.GetText(IDS_GROUP_COLUMN_NAME).c_str());
        m_columns = true;
    }
    // Existing rows are rewritten rather than cleared and rebuilt. With five rows and three
    // members, rows 0 to 2 get new texts, then rows 4 and 3 are deleted from the end.
    int row = 0;
    for (CjeSOB* member : m_group->GetMembers()) {
        if (!member)
            continue;
        if (row >= m_members.GetItemCount())
            m_members.InsertItem(row, member->GetSymbol().c_str());
        else
            m_members.SetItemText(row, 0, member->GetSymbol().c_str());
        m_members.SetItemText(row, 1, MemberText(member).c_str());
        ++row;
    }
    while (m_members.GetItemCount() > row)
        m_members.DeleteItem(m_members.GetItemCount() - 1);
    // The symbols take a narrow column; the texts the rest of the list's width.
    CRect client;
    m_members.GetClientRect(&client);
    // A client width of 240 gives 60 and 174; a width of 120 gives 40, the minimum, and 74.
    const int symbols = std::max(40, client.Width() / 4);
    m_members.SetColumnWidth(0, symbols);
    m_members.SetColumnWidth(1, std::max(40, client.Width() - symbols - 6));
    m_members.EnableWindow(TRUE);
}

void CdgGroup::ExchangeData(DialogExchange& dx) {
    if (!m_group)
        return;
    if (dx.Saving()) {
        DDX_Text(dx, IDC_GROUP_NAME, m_name);
        return;
    }
    // Showing the name is no edit of it.
    m_loading = true;
    // Setting the box's text raises EN_CHANGE while this call runs; m_loading makes OnCommand
    // ignore it.
    DDX_Text(dx, IDC_GROUP_NAME, m_name);
    m_loading = false;
    CheckDlgButton(IDC_GROUP_SHOW, m_group->m_open ? BST_CHECKED : BST_UNCHECKED);
    FillMembers();
}

std::vector<std::pair<std::u16string, std::u16string>> CdgGroup::Rows() const {
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    for (int k = 0; m_members.m_hWnd && k < m_members.GetItemCount(); ++k)
        rows.emplace_back(m_members.GetItemText(k, 0), m_members.GetItemText(k, 1));
    return rows;
}

BOOL CdgGroup::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_GROUP_NAME && code == EN_CHANGE) {
        if (m_group && !m_loading && UpdateData(TRUE)) {
            m_group->SetName(m_name);
            Changed(CjeHint::GroupEdited);
        }
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CaaDialog::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_GROUP_ADD: {
        if (!m_group || !UpdateData(TRUE))
            return TRUE;
        CjeDoc* doc = m_system ? m_system->GetDoc() : nullptr;
        // AddMember stands on the left of the "or" so that it runs for each selected object; the
        // other way round, the first success would stop the adding.
        bool added = false;
        if (doc)
            for (CjeSOB* object : doc->GetModelData().GetSelectedObjects())
                added = m_group->AddMember(object) || added;
        // Nothing selected, nothing added: no word to the document.
        if (added)
            Changed(CjeHint::GroupEdited);
        UpdateData(FALSE);
        return TRUE;
    }
    case IDC_GROUP_CLEAR:
        if (m_group && UpdateData(TRUE)) {
            if (m_group->RemoveAll())
                Changed(CjeHint::GroupEdited);
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_GROUP_SHOW:
        if (m_group && UpdateData(TRUE)) {
            m_group->m_open = !m_group->m_open;
            Changed(CjeHint::GroupEdited);
        }
        return TRUE;
    case IDC_GROUP_DELETE:
        if (m_group) {
            // Sent before Delete, because Changed hands m_group to the views and it must still be
            // a live object then.
            Changed(CjeHint::GroupEdited2);
            // The deletion's own hint makes this window forget the group and end, later,
            // from its own message: nothing here touches it after.
            m_group->Delete();
        }
        return TRUE;
    case IDC_GROUP_CLOSE:
        EndSoon();
        return TRUE;
    default:
        return CaaDialog::OnCommand(wParam, lParam);
    }
}
