/*
 * Shows the document's channels or constants in a list and carries out each button on the document
 * at once. The shared frame fills the list from the derived class's RowTexts, tracks the selected
 * row through list notifications and hands button clicks to OnButton. There the work runs inside
 * AroundButton, which reloads the list, and a final Select puts the highlight back on m_selected.
 * That index is also the position in the document's own list, so rows and objects must stay in
 * step. The dialog for a single constant works differently: it edits copies and writes them back
 * in Apply.
 */
#include "app/dialogs/CdgChannels.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeConstant.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"

#include <algorithm>
#include <numeric>

namespace {

// The margin a list column needs beside its widest text.
constexpr int kListColumnMargin = 12;

// The item channel stands first for good: nothing moves onto its row or over it.
bool IsItemChannel(const CjeChannel* channel) {
    return channel && channel->GetKind() == CjeSOBKind::ItemChannel;
}

int MeasureText(CClientDC& dc, const CxxTString& text) {
    return static_cast<int>(dc.GetTextExtent(text).cx) + kListColumnMargin;
}

} // namespace

// Works on the spare width, which is the client width less the sum of the columns. With room left,
// each column gains spare / parts: 12 spare pixels and 5 parts give 2 to each, and the remainder
// stays unused. With too little room, each column loses a share in proportion to its growth over
// its heading.
std::vector<int> CdgSpreadColumns(std::vector<int> widths, const std::vector<int>& headings, int clientWidth,
                                  int parts) {
    const int used = std::accumulate(widths.begin(), widths.end(), 0);
    const int spare = clientWidth - used;
    if (spare >= 1 && parts > 0) {
        for (int& w : widths)
            w += spare / parts;
        return widths;
    }
    // Reached with no spare room at all, or with a parts count that is not positive; in both cases
    // there is nothing to hand out or take back.
    if (spare >= 0)
        return widths;
    // The total growth is summed before any width changes, because it is the divisor for every
    // column's share. A column without a heading entry counts its whole width as growth.
    int growth = 0;
    for (std::size_t k = 0; k < widths.size(); ++k)
        growth += std::max(0, widths[k] - (k < headings.size() ? headings[k] : 0));
    // Headings alone wider than the list: no column grew, so none has anything to give back.
    if (growth <= 0)
        return widths;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        const int grown = std::max(0, widths[k] - (k < headings.size() ? headings[k] : 0));
        // The spare width is negative here, so this shrinks the column. Widths 100 and 60 with
        // headings of 40 each in a client width of 120 give spare -40 and growth 80: the columns
        // lose 30 and 10 and end at 70 and 50. The cast cuts fractions toward zero, so a few
        // pixels of excess can remain.
        widths[k] += static_cast<int>(static_cast<double>(spare) * grown / growth);
    }
    return widths;
}

// --- the lists' frame ---

CdgObjectListDialog::CdgObjectListDialog(UINT templateId, CjeSys* sys)
    : CaaDialog(templateId, nullptr), m_sys(sys) {}

BOOL CdgObjectListDialog::OnInitDialog() {
    // The list is attached before the base class initializes, because ExchangeData skips the
    // filling as long as m_list has no window.
    m_list.SubclassDlgItem(IDC_LIST_ITEMS, this);
    CaaDialog::OnInitDialog();
    return TRUE;
}

void CdgObjectListDialog::Announce(CjeHint hint, CjeSOB* object) {
    CjeDoc* doc = m_sys ? m_sys->GetDoc() : nullptr;
    if (!doc)
        return;
    doc->SetModified();
    // The null sender means that no view is left out of the update.
    doc->UpdateAllViews(nullptr, hint, object);
}

void CdgObjectListDialog::Select(int row) {
    // Set before the rows change, because each state change can come back through OnNotify. There
    // a row that loses its highlight is compared with m_selected, and the old row must no longer
    // match.
    m_selected = row;
    if (!m_list.m_hWnd)
        return;
    // A row outside the list, such as -1, matches no item and so clears the highlight everywhere.
    for (int k = 0; k < m_list.GetItemCount(); ++k)
        m_list.SetItemState(k, k == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0 && row < m_list.GetItemCount())
        m_list.EnsureVisible(row, FALSE);
    EnableButtons();
}

std::vector<std::vector<std::u16string>> CdgObjectListDialog::Rows() const {
    std::vector<std::vector<std::u16string>> rows;
    const int columns = static_cast<int>(Headings().size());
    for (int r = 0; m_list.m_hWnd && r < m_list.GetItemCount(); ++r) {
        std::vector<std::u16string> row;
        for (int c = 0; c < columns; ++c)
            row.push_back(m_list.GetItemText(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<int> CdgObjectListDialog::ColumnWidths() const {
    std::vector<int> widths;
    const int columns = static_cast<int>(Headings().size());
    for (int c = 0; m_list.m_hWnd && c < columns; ++c)
        widths.push_back(m_list.GetColumnWidth(c));
    return widths;
}

void CdgObjectListDialog::ExchangeData(DialogExchange& dx) {
    // Nothing in the list is edited in place, so a save has nothing to collect; only a load does
    // work.
    if (dx.Saving() || !m_list.m_hWnd)
        return;
    CxxMsg& texts = CxxMessages();
    const std::vector<UINT> headings = Headings();
    // Columns are inserted on the first load only; m_filled is set at the end of that load, after
    // the widths are measured.
    if (!m_filled)
        for (std::size_t c = 0; c < headings.size(); ++c)
            m_list.InsertColumn(static_cast<int>(c), texts.GetText(headings[c]).c_str());
    const std::vector<std::vector<CxxTString>> rows = RowTexts();
    const int count = static_cast<int>(rows.size());
    // Existing rows are overwritten, missing ones are added and surplus ones are removed from the
    // end. The list is not emptied, so a reload does not by itself clear the highlight.
    for (int r = 0; r < count; ++r) {
        if (r >= m_list.GetItemCount())
            m_list.InsertItem(r, rows[r].empty() ? u"" : rows[r][0].c_str());
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            m_list.SetItemText(r, static_cast<int>(c), rows[r][c].c_str());
    }
    while (m_list.GetItemCount() > count)
        m_list.DeleteItem(m_list.GetItemCount() - 1);
    if (m_selected >= count)
        m_selected = -1;
    if (!m_filled) {
        // The first fill sizes the columns to their texts and shares out the room left;
        // later fills keep what the user sees.
        CClientDC dc(&m_list);
        // A fresh device context does not carry the list's font, so it is selected for measuring;
        // the old font goes back before the context is released.
        CFont* old = dc.SelectObject(m_list.GetFont());
        std::vector<int> widths;
        std::vector<int> headingWidths;
        for (std::size_t c = 0; c < headings.size(); ++c) {
            const int heading = MeasureText(dc, texts.GetText(headings[c]));
            int widest = heading;
            for (const auto& row : rows)
                if (c < row.size())
                    widest = std::max(widest, MeasureText(dc, row[c]));
            headingWidths.push_back(heading);
            widths.push_back(widest);
        }
        dc.SelectObject(old);
        CRect client;
        m_list.GetClientRect(&client);
        widths = CdgSpreadColumns(widths, headingWidths, client.Width(), SpreadParts());
        for (std::size_t c = 0; c < widths.size(); ++c)
            m_list.SetColumnWidth(static_cast<int>(c), widths[c]);
        m_filled = true;
    }
    EnableButtons();
}

BOOL CdgObjectListDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_LIST_NEW:
        case IDC_LIST_EDIT:
        case IDC_LIST_DELETE:
        case IDC_LIST_UP:
        case IDC_LIST_DOWN:
            OnButton(id);
            return TRUE;
        default:
            break;
        }
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgObjectListDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_LIST_ITEMS) {
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (change->uChanged & LVIF_STATE) {
                // Moving the highlight from row 2 to row 4 can arrive as two changes: the loss of
                // row 2 sets m_selected to -1 if nothing else is selected, then the gain of row 4
                // sets it to 4. A loss on some other row leaves m_selected alone.
                if (change->uNewState & LVIS_SELECTED)
                    m_selected = change->iItem;
                else if (change->iItem == m_selected)
                    m_selected = m_list.GetNextItem(-1, LVNI_SELECTED);
                EnableButtons();
            }
            return TRUE;
        }
        if (header->code == NM_DBLCLK) {
            const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            // A double click on the empty part of the list reports item -1 and is ignored.
            if (click->iItem >= 0) {
                m_selected = click->iItem;
                OnDoubleClick();
            }
            return TRUE;
        }
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

// --- the channels ---

CdgChannels::CdgChannels(CjeSys* sys) : CdgObjectListDialog(IDD_CHANNELS, sys) {}

bool CdgChannels::Run(CjeSys& sys) {
    CdgChannels dialog(&sys);
    dialog.DoModal();
    return true;
}

std::vector<UINT> CdgChannels::Headings() const {
    return {IDS_GROUP_COLUMN_SYMBOL, IDS_GROUP_COLUMN_NAME, IDS_CHANNELS_COLUMN_UNITS,
            IDS_CHANNELS_COLUMN_DECIMALS, IDS_CHANNELS_COLUMN_START};
}

std::vector<std::vector<CxxTString>> CdgChannels::RowTexts() const {
    std::vector<std::vector<CxxTString>> rows;
    if (!m_sys)
        return rows;
    CxxMsg& texts = CxxMessages();
    CjeChannelList& channels = m_sys->GetChannels();
    for (int k = 0; k < channels.Count(); ++k) {
        CjeChannel* channel = channels.ChannelAt(k);
        if (!channel) {
            // An empty slot still gets a row, so that row numbers keep matching the positions
            // SelectedChannel looks up.
            rows.push_back({CxxTString(), CxxTString(), CxxTString(), CxxTString(), CxxTString()});
            continue;
        }
        const int decimals = channel->m_decimals;
        // The text ids for 0 to 4 decimals must be consecutive: 3 decimals takes the first id plus
        // 3. Any other count shows an empty cell.
        const CxxTString places =
            decimals >= 0 && decimals <= 4 ? texts.GetText(IDS_TUNITS_DECIMALS_0 + decimals) : CxxTString();
        const CxxTString start =
            IsVariableKind(channel->GetKind()) ? channel->GetSpan().originText : CxxTString();
        rows.push_back({channel->GetSymbol(), channel->GetName(), channel->GetUnits(), places, start});
    }
    return rows;
}

CjeChannel* CdgChannels::SelectedChannel() const {
    return m_sys && m_selected >= 0 ? m_sys->GetChannels().ChannelAt(m_selected) : nullptr;
}

// Both the channel and its neighbour are tested. With the item channel in row 0, row 1 cannot move
// up, though row 2 can.
bool CdgChannels::CanMoveUp() const {
    CjeChannel* channel = SelectedChannel();
    return channel && m_selected > 0 && !IsItemChannel(channel) &&
           !IsItemChannel(m_sys->GetChannels().ChannelAt(m_selected - 1));
}

bool CdgChannels::CanMoveDown() const {
    CjeChannel* channel = SelectedChannel();
    return channel && m_selected + 1 < m_sys->GetChannels().Count() && !IsItemChannel(channel) &&
           !IsItemChannel(m_sys->GetChannels().ChannelAt(m_selected + 1));
}

void CdgChannels::EnableButtons() {
    CjeChannel* channel = SelectedChannel();
    if (CWnd* w = GetDlgItem(IDC_LIST_EDIT))
        w->EnableWindow(channel != nullptr);
    if (CWnd* w = GetDlgItem(IDC_LIST_DELETE))
        w->EnableWindow(channel && channel->CanRemove());
    if (CWnd* w = GetDlgItem(IDC_LIST_UP))
        w->EnableWindow(CanMoveUp());
    if (CWnd* w = GetDlgItem(IDC_LIST_DOWN))
        w->EnableWindow(CanMoveDown());
}

void CdgChannels::Move(bool up) {
    if (up ? !CanMoveUp() : !CanMoveDown())
        return;
    CjeChannelList& channels = m_sys->GetChannels();
    // Fetched before the reordering, since afterwards m_selected may point at the neighbour
    // instead.
    CjeChannel* moved = SelectedChannel();
    // Both directions use MoveBefore. To move B down in A, B, C, the channel below is put before
    // it, which gives A, C, B.
    if (up)
        channels.MoveBefore(moved, channels.ChannelAt(m_selected - 1));
    else
        channels.MoveBefore(channels.ChannelAt(m_selected + 1), moved);
    // The derived lists are rebuilt before the views are told, so that a view that reacts at once
    // finds them in the new order.
    m_sys->RebuildSortedLists();
    m_sys->RebuildEvalLists();
    Announce(CjeHint::ChannelsChanged, nullptr);
    // The selection follows the channel by its pointer, so the same channel can be moved several
    // times in a row.
    for (int k = 0; k < channels.Count(); ++k)
        if (channels.ChannelAt(k) == moved)
            m_selected = k;
}

void CdgChannels::OnButton(int id) {
    AroundButton([&] {
        switch (id) {
        case IDC_LIST_NEW:
            if (CjeDoc* doc = m_sys ? m_sys->GetDoc() : nullptr)
                if (auto* dialogs = dynamic_cast<CjeDialog*>(&doc->GetDialog()))
                    dialogs->NewDataColumn();
            break;
        case IDC_LIST_EDIT:
            if (CjeChannel* channel = SelectedChannel())
                channel->Edit();
            break;
        case IDC_LIST_DELETE:
            if (CjeChannel* channel = SelectedChannel(); channel && channel->CanRemove()) {
                // Announced before the removal, while the channel that is passed along is still in
                // the document.
                Announce(CjeHint::VariableEdited, channel);
                channel->Remove();
                m_selected = -1;
            }
            break;
        case IDC_LIST_UP:
        case IDC_LIST_DOWN:
            Move(id == IDC_LIST_UP);
            break;
        default:
            break;
        }
    });
    // The reload only rewrites texts, so the highlight may still be on the old row; this moves it
    // to m_selected and refreshes the buttons.
    Select(m_selected);
}

void CdgChannels::OnDoubleClick() {
    OnButton(IDC_LIST_EDIT);
}

// --- the constants ---

CdgConstants::CdgConstants(CjeSys* sys) : CdgObjectListDialog(IDD_CONSTANTS, sys) {}

bool CdgConstants::Run(CjeSys& sys) {
    CdgConstants dialog(&sys);
    dialog.DoModal();
    return true;
}

std::vector<UINT> CdgConstants::Headings() const {
    return {IDS_CONSTANTS_COLUMN_SYMBOL, IDS_CONSTANTS_COLUMN_NAME, IDS_CONSTANTS_COLUMN_UNITS,
            IDS_CONSTANTS_COLUMN_VALUE};
}

std::vector<std::vector<CxxTString>> CdgConstants::RowTexts() const {
    std::vector<std::vector<CxxTString>> rows;
    if (!m_sys)
        return rows;
    CjeSOBList& constants = m_sys->GetConstants();
    for (int k = 0; k < constants.Count(); ++k) {
        CjeSOB* constant = constants.GetAt(k);
        CxxTString value;
        if (constant)
            constant->GetValueText(value);
        // An empty slot gives a row of empty texts, which keeps row numbers equal to positions in
        // the constants list.
        rows.push_back({constant ? constant->GetSymbol() : CxxTString(),
                        constant ? constant->GetName() : CxxTString(),
                        constant ? constant->GetUnits() : CxxTString(), value});
    }
    return rows;
}

CjeConstant* CdgConstants::SelectedConstant() const {
    return m_sys && m_selected >= 0 ? dynamic_cast<CjeConstant*>(m_sys->GetConstants().GetAt(m_selected))
                                    : nullptr;
}

void CdgConstants::EnableButtons() {
    CjeConstant* constant = SelectedConstant();
    if (CWnd* w = GetDlgItem(IDC_LIST_EDIT))
        w->EnableWindow(constant != nullptr);
    if (CWnd* w = GetDlgItem(IDC_LIST_DELETE))
        w->EnableWindow(constant && constant->CanRemove());
}

void CdgConstants::OnButton(int id) {
    AroundButton([&] {
        switch (id) {
        case IDC_LIST_NEW:
            if (auto* constant =
                    dynamic_cast<CjeConstant*>(m_sys ? m_sys->CreateSOB(CjeSOBKind::Constant) : nullptr)) {
                // A confirmed new constant is expected at the end of the list, so the last row is
                // selected. If EditNew returns false, the selection stays as it was.
                if (constant->EditNew())
                    m_selected = m_sys->GetConstants().Count() - 1;
            }
            break;
        case IDC_LIST_EDIT:
            if (CjeConstant* constant = SelectedConstant())
                if (!constant->Edit())
                    m_selected = -1;
            break;
        case IDC_LIST_DELETE:
            if (CjeConstant* constant = SelectedConstant(); constant && constant->CanRemove()) {
                // The views hear of the deletion first, while the constant still exists.
                Announce(CjeHint::ConstantDeleted, constant);
                constant->Remove();
                m_selected = -1;
            }
            break;
        default:
            break;
        }
    });
    Select(m_selected);
}

void CdgConstants::OnDoubleClick() {
    OnButton(IDC_LIST_EDIT);
}

// --- one constant ---

CdgConstant::CdgConstant(CjeConstant* constant) : CaaDialog(IDD_CONSTANT, nullptr), m_constant(constant) {
    if (!m_constant)
        return;
    m_name = m_constant->GetName();
    m_units = m_constant->GetUnits();
    m_symbol = m_constant->GetSymbol();
    m_constant->GetValueText(m_valueText);
    m_value = m_constant->GetConstantValue();
}

bool CdgConstant::Run(CjeConstantEditRequest& request) {
    if (!request.constant)
        return false;
    CdgConstant dialog(request.constant);
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        dialog.Apply();
        return true;
    }
    // Delete is an accepted result too: the edits are applied and the request is marked, while the
    // removal itself is left to the caller.
    if (result == IDC_CONST_DELETE) {
        dialog.Apply();
        request.deleted = true;
        return true;
    }
    return false;
}

BOOL CdgConstant::OnInitDialog() {
    CaaDialog::OnInitDialog();
    PlaceAtCursor(nullptr);
    return TRUE;
}

void CdgConstant::ExchangeData(DialogExchange& dx) {
    DDX_Text(dx, IDC_CONST_NAME, m_name);
    DDX_Text(dx, IDC_CONST_UNITS, m_units);
    DDX_Text(dx, IDC_CONST_SYMBOL, m_symbol);
    DDX_Text(dx, IDC_CONST_VALUE, m_valueText);
    // The text stays as typed; what formulae compute with is the parser's reading of it.
    // A text that is no number is refused before anything is taken from the dialog.
    if (dx.Saving()) {
        // Trimming works on a copy, so m_valueText keeps any blanks as typed. A text of blanks
        // alone becomes empty and is refused.
        CxxTString trimmed = m_valueText;
        trimmed.Trim();
        double read = 0;
        if (trimmed.empty() || !ParseNumberChecked(trimmed, read))
            CdgRefuseNumber(dx, IDC_CONST_VALUE);
    }
    // Runs on loading as well, where the text's reading replaces the value that the constructor
    // took from the constant.
    m_value = ParseNumber(m_valueText);
    if (CWnd* w = GetDlgItem(IDC_CONST_DELETE))
        w->EnableWindow(m_constant && m_constant->CanRemove());
}

void CdgConstant::Apply() {
    if (!m_constant)
        return;
    m_constant->SetTexts(m_name, m_units, m_symbol);
    CxxTString oldText;
    m_constant->GetValueText(oldText);
    // Either difference is enough: changing "2.5" to "2.50" leaves the number alone but still
    // stores the new text and requests a recalculation. The flag only asks for it; nothing is
    // computed here.
    if (oldText != m_valueText || m_constant->GetConstantValue() != m_value) {
        m_constant->SetConstantValue(m_value, m_valueText);
        if (CjeDoc* doc = m_constant->GetDoc())
            doc->m_recalcPending = true;
    }
}

BOOL CdgConstant::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_CONST_DELETE && code == BN_CLICKED) {
        // Run applies the members after a delete as well, so the boxes must pass the exchange
        // first; otherwise the dialog stays open.
        if (UpdateData(TRUE))
            EndDialog(IDC_CONST_DELETE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
