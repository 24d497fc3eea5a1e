/*
 * Runs two modal dialogs, one for a new Table column and one for the variable a formula writes to.
 * The first edits the caller's request directly: a kind button saves the controls, gives the
 * request defaults for that kind and shows them again. The second works on a private choice and
 * hands it to the caller when the dialog ends with OK and a variable is chosen. Its list rows
 * carry no pointer of their own: a row number is an index into Offered(), which is built anew for
 * each refresh and each click.
 */
#include "app/dialogs/CdgNewChannel.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgMapPages.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDialog.h"
#include "resources/resource.h"

#include <algorithm>
#include <iterator>

namespace {

// Ties a button to its kind and default name. Loading, saving and the click handler all walk this
// table, so a kind needs one row here to be shown, read and clicked.
struct NewColumnKind {
    int button;
    CjeSOBKind kind;
    UINT defaultName;
};

// Formula, averages and totals stay hidden: this dialog makes value and text columns.
constexpr NewColumnKind kNewColumnKinds[] = {
    {IDC_NEWCH_TEXT, CjeSOBKind::TextChannel, IDS_DEFAULT_TEXT_NAME},
    {IDC_NEWCH_VALUE, CjeSOBKind::Variable, IDS_NEW_CHANNEL_NAME},
    {IDC_NEWCH_FORMULA, CjeSOBKind::Formula, IDS_DEFAULT_FORMULA_NAME},
    {IDC_NEWCH_AVERAGES, CjeSOBKind::RangeMean, IDS_DEFAULT_AVERAGES_NAME},
    {IDC_NEWCH_TOTALS, CjeSOBKind::RangeTotal, IDS_DEFAULT_TOTALS_NAME},
};

} // namespace

CdgNewChannel::CdgNewChannel(CjeNewChannelRequest& request)
    : CaaDialog(IDD_NEW_CHANNEL, nullptr), m_request(request) {}

bool CdgNewChannel::Run(CjeNewChannelRequest& request) {
    CdgNewChannel dialog(request);
    return dialog.DoModal() == IDOK;
}

BOOL CdgNewChannel::OnInitDialog() {
    CaaDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void CdgNewChannel::ChooseKind(CjeSOBKind kind) {
    // Saving first keeps the decimal places the user has picked, which are not reset below;
    // without it the refresh at the end would put the older ones back. If the save fails, no
    // defaults are set. Without a window both exchanges are skipped, so the method also works on a
    // bare request.
    if (m_hWnd && !UpdateData(TRUE))
        return;
    m_request.kind = kind;
    // A kind with no row in the table keeps this general name.
    UINT nameId = IDS_NEW_CHANNEL_NAME;
    for (const NewColumnKind& k : kNewColumnKinds)
        if (k.kind == kind)
            nameId = k.defaultName;
    CxxMsg& texts = CxxMessages();
    CxxTString name = texts.GetText(nameId);
    CxxTString symbol;
    if (m_request.sys) {
        // Without a system there is nothing to check against: the name stays the plain default and
        // the symbol stays empty.
        m_request.sys->GetAll().PickFreeSymbol(symbol, texts.GetText(IDS_CHANNEL_SYMBOLS));
        m_request.sys->GetAll().MakeUniqueName(name);
    }
    m_request.name = name;
    m_request.symbol = symbol;
    m_request.units = CxxTString();
    if (m_hWnd)
        UpdateData(FALSE);
}

void CdgNewChannel::ExchangeData(DialogExchange& dx) {
    if (dx.Saving()) {
        // The position in the box is the number of places itself; -1, for no selection, leaves the
        // request as it was.
        const int selected = ComboGetCurSel(this, IDC_NEWCH_DECIMALS);
        if (selected >= 0)
            m_request.decimals = selected;
        for (const NewColumnKind& k : kNewColumnKinds)
            if (IsDlgButtonChecked(k.button) == BST_CHECKED)
                m_request.kind = k.kind;
    } else {
        // Filled while empty, so later refreshes do not add the items again. The five text ids
        // must be consecutive, since each is reached by adding k to the first.
        if (ComboGetCount(this, IDC_NEWCH_DECIMALS) == 0)
            for (int k = 0; k <= 4; ++k)
                ComboAddItem(this, IDC_NEWCH_DECIMALS,
                             CxxMessages().GetText(IDS_TUNITS_DECIMALS_0 + k).c_str(), static_cast<DWORD>(k));
        // The clamp acts on the display: with 7 places in the request the box shows 4, and the
        // next save writes 4 back.
        ComboSetCurSel(this, IDC_NEWCH_DECIMALS, std::clamp(m_request.decimals, 0, 4));
        for (int id : {IDC_NEWCH_START_LABEL, IDC_NEWCH_START, IDC_NEWCH_START_SPIN})
            CdgShowControl(this, id, false);
        const bool text = m_request.kind == CjeSOBKind::TextChannel;
        CdgShowControl(this, IDC_NEWCH_DECIMALS_LABEL, !text);
        CdgShowControl(this, IDC_NEWCH_DECIMALS, !text);
        for (const NewColumnKind& k : kNewColumnKinds)
            CheckDlgButton(k.button, m_request.kind == k.kind ? BST_CHECKED : BST_UNCHECKED);
        // Fitted last, because the kind decides which controls are visible.
        FitToChildren(this);
    }
    DDX_Text(dx, IDC_NEWCH_NAME, m_request.name);
    DDX_Text(dx, IDC_NEWCH_UNITS, m_request.units);
    DDX_Text(dx, IDC_NEWCH_SYMBOL, m_request.symbol);
    DDX_Text(dx, IDC_NEWCH_START, m_request.spanOrigin);
    // Done in both directions, so the number matches the text after a load as well as after a
    // save.
    m_request.spanOriginValue = ParseNumber(m_request.spanOrigin);
}

BOOL CdgNewChannel::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED)
        for (const NewColumnKind& k : kNewColumnKinds)
            if (k.button == id) {
                ChooseKind(k.kind);
                return TRUE;
            }
    return CaaDialog::OnCommand(wParam, lParam);
}

// --- the formula's output ---

CdgGetCh::CdgGetCh(const CdgOutputChoice& choice)
    : CaaDialog(IDD_GET_CHANNEL, nullptr), m_system(choice.system), m_choice(choice.channel) {}

bool CdgGetCh::Run(CdgOutputChoice& choice) {
    CdgGetCh dialog(choice);
    // OK without a choice counts like Cancel: the caller's choice keeps its old value.
    if (dialog.DoModal() != IDOK || !dialog.m_choice)
        return false;
    choice.channel = dialog.m_choice;
    return true;
}

std::vector<CjeChannelVariable*> CdgGetCh::Offered() const {
    std::vector<CjeChannelVariable*> offered;
    if (!m_system)
        return offered;
    for (CjeSOB* object : m_system->GetVariables()) {
        auto* variable = dynamic_cast<CjeChannelVariable*>(object);
        if (variable && !variable->GetDefinition())
            offered.push_back(variable);
    }
    return offered;
}

BOOL CdgGetCh::OnInitDialog() {
    // The list is attached before the base class runs, so an exchange made there already finds it;
    // ExchangeData returns at once while the list has no window.
    m_list.SubclassDlgItem(IDC_GETCH_LIST, this);
    CaaDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void CdgGetCh::ExchangeData(DialogExchange& dx) {
    if (dx.Saving() || !m_list.m_hWnd)
        return;
    CxxMsg& texts = CxxMessages();
    if (!m_columns) {
        m_list.InsertColumn(0, texts.GetText(IDS_GROUP_COLUMN_SYMBOL).c_str());
        m_list.InsertColumn(1, texts.GetText(IDS_GROUP_COLUMN_NAME).c_str());
        m_columns = true;
    }
    const std::vector<CjeChannelVariable*> offered = Offered();
    const int count = static_cast<int>(offered.size());
    // A choice that is no longer free is no choice.
    if (std::find(offered.begin(), offered.end(), m_choice) == offered.end())
        m_choice = nullptr;
    // Existing rows are rewritten, missing ones inserted and surplus ones deleted from the end.
    // With three rows and two variables left, rows 0 and 1 get new texts and row 2 goes.
    for (int r = 0; r < count; ++r) {
        if (r >= m_list.GetItemCount())
            m_list.InsertItem(r, offered[r]->GetSymbol().c_str());
        else
            m_list.SetItemText(r, 0, offered[r]->GetSymbol().c_str());
        m_list.SetItemText(r, 1, offered[r]->GetName().c_str());
        m_list.SetItemState(r, offered[r] == m_choice ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    while (m_list.GetItemCount() > count)
        m_list.DeleteItem(m_list.GetItemCount() - 1);
    CdgFitListColumn(m_list, 0, texts.GetText(IDS_GROUP_COLUMN_SYMBOL));
    CdgFitListColumn(m_list, 1, texts.GetText(IDS_GROUP_COLUMN_NAME));
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_choice != nullptr);
}

void CdgGetCh::ClickRow(int row, bool twice) {
    const std::vector<CjeChannelVariable*> offered = Offered();
    // The row is looked up in a fresh list, which matches the screen as long as the system's
    // variables have not changed since the last refresh. Row -1 gives no choice, and the refresh
    // then disables OK.
    m_choice = row >= 0 && row < static_cast<int>(offered.size()) ? offered[row] : nullptr;
    UpdateData(FALSE);
    // Posted rather than called, so the dialog ends after the list's notification has returned.
    if (twice && m_choice)
        PostMessage(WM_COMMAND, IDOK, 0);
}

BOOL CdgGetCh::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_GETCH_LIST &&
        (header->code == NM_CLICK || header->code == NM_DBLCLK)) {
        // A list view sends this larger structure with both click codes, so the cast belongs after
        // the code check.
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        ClickRow(click->iItem, header->code == NM_DBLCLK);
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}
