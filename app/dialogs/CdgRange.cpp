/*
 * Lets the user set the source channel and first item for a range's average or total, and marks
 * the cells concerned in the Table meanwhile. Load brings the request into a consistent state, and
 * the controls then change the dialog's copy of it. After each accepted change the preview is
 * drawn again from that copy. The caller receives the copy on OK or Remove, and the marks are
 * taken away however the dialog ends.
 */
#include "app/dialogs/CdgRange.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgSpin.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <limits>

CdgRange::CdgRange(CWnd* parent) : CaaDialog(IDD_RANGE, parent) {}

CdgRange::~CdgRange() {
    // However the dialog ends, the Table keeps no marks of it.
    ShowPreview(false);
}

bool CdgRange::Run(RangeRequest& request) {
    CdgRange dialog;
    dialog.Load(request);
    const INT_PTR result = dialog.DoModal();
    // The marks go before the caller acts on the result; the destructor's second call then finds
    // no preview and does nothing.
    dialog.ShowPreview(false);
    if (result != IDOK && result != IDC_RANGE_REMOVE)
        return false;
    // The flag changes its meaning on the way out: going in it says that removal is offered,
    // coming out that it was chosen. It is read here because the next line overwrites it.
    const std::uint8_t offered = request.remove;
    request = dialog.m_request;
    request.remove = result == IDC_RANGE_REMOVE && offered ? 1 : 0;
    return true;
}

void CdgRange::Load(const RangeRequest& request) {
    m_request = request;
    // The order matters: each limit relies on the one before, and clamp needs its lower bound not
    // to exceed the upper. A lowest item of -1, a last item of -5 and a first item of 3 all become
    // 0.
    m_request.lowestItem = std::max(0, request.lowestItem);
    m_request.lastItem = std::max(m_request.lowestItem, request.lastItem);
    m_request.fromItem = std::clamp(request.fromItem, m_request.lowestItem, m_request.lastItem);
    // A range cannot be its own source, so the first other channel stands in; with no other
    // channel the source is null.
    if (!m_request.source || m_request.source == m_request.range)
        m_request.source = SourceAt(0);
}

// Counts with the same filter as SourceAt, so each position below the count yields a channel.
// Filling the source box depends on this, as it uses the result without a null check.
int CdgRange::SourceCount() const {
    if (!m_request.channels)
        return 0;
    int count = 0;
    for (int k = 0; k < m_request.channels->Count(); ++k)
        if (CjeChannel* c = m_request.channels->ChannelAt(k); c && c != m_request.range)
            ++count;
    return count;
}

// Positions skip the range itself: in a list of A, the range and B, position 0 is A and position 1
// is B.
CjeChannel* CdgRange::SourceAt(int position) const {
    if (!m_request.channels || position < 0)
        return nullptr;
    for (int k = 0; k < m_request.channels->Count(); ++k) {
        CjeChannel* c = m_request.channels->ChannelAt(k);
        if (!c || c == m_request.range)
            continue;
        if (position-- == 0)
            return c;
    }
    return nullptr;
}

// Moves by one item whatever the size of the step, and stays put at either end.
void CdgRange::Step(int step) {
    if (step > 0) {
        if (m_request.fromItem < m_request.lastItem)
            ++m_request.fromItem;
    } else if (step < 0) {
        if (m_request.fromItem > m_request.lowestItem)
            --m_request.fromItem;
    }
}

void CdgRange::ShowPreview(bool show) {
    CjeDoc* doc = m_request.range ? m_request.range->GetDoc() : nullptr;
    auto* table = doc ? dynamic_cast<CjeTable*>(&doc->GetTable()) : nullptr;
    if (!table || (!show && !m_previewShown))
        return;
    // The views are notified while the old marks are still in the table and again once the new
    // ones are in, so a view that reads the marks on this hint sees both sets.
    doc->UpdateAllViews(nullptr, CjeHint::RangeSet, nullptr);
    table->m_markedCells.clear();
    m_previewShown = show;
    if (!show)
        return;
    // The result's cell is at the last item, the source cells run from the first item to the last.
    // From 3 to 5 this marks the range at 5 and the source at 3, 4 and 5.
    table->AddPair(m_request.range, m_request.lastItem);
    if (m_request.source)
        for (std::int32_t item = m_request.fromItem; item <= m_request.lastItem; ++item)
            table->AddPair(m_request.source, item);
    doc->UpdateAllViews(nullptr, CjeHint::RangeSet, nullptr);
}

BOOL CdgRange::OnInitDialog() {
    CaaDialog::OnInitDialog();
    const bool total = m_request.range && m_request.range->GetKind() == CjeSOBKind::RangeTotal;
    SetDlgItemText(this, IDC_RANGE_KIND,
                   CxxMessages().GetText(total ? IDS_RANGE_TOTAL_OF : IDS_RANGE_AVERAGE_OF));
    FitToChildren(this);
    PlaceAtCursor(nullptr);
    return TRUE;
}

bool CdgRange::ReadFromItem(std::int32_t& item, bool& above, bool& below) const {
    CxxTString text;
    GetDlgItemText(const_cast<CdgRange*>(this), IDC_RANGE_FROM, text);
    text.Trim();
    above = below = false;
    if (text.empty()) {
        // Cleared while typing, the box is on its way to a number; at OK it is none.
        item = m_request.lowestItem;
        return m_typing;
    }
    double value = 0;
    if (!ParseNumberChecked(text, value) || value != std::floor(value))
        return false;
    // Any whole number, however far out, comes back inside the range.
    above = value > m_request.lastItem;
    below = value < m_request.lowestItem;
    item = above ? m_request.lastItem : below ? m_request.lowestItem : static_cast<std::int32_t>(value);
    return true;
}

void CdgRange::ExchangeData(DialogExchange& dx) {
    if (dx.Saving()) {
        const int chosen = ComboGetCurSel(this, IDC_RANGE_SOURCE);
        // No selection gives position -1 and thus null, which keeps the present source.
        if (CjeChannel* source = SourceAt(chosen))
            m_request.source = source;
        dx.pDX->PrepareEditCtrl(IDC_RANGE_FROM);
        std::int32_t item = m_request.fromItem;
        bool above = false, below = false;
        if (!ReadFromItem(item, above, below)) {
            // During typing an unreadable text brings no message, and the last good item stays in
            // force.
            if (m_typing)
                return;
            AfxMessageBox(u"Please enter an integer.", MB_ICONEXCLAMATION);
            dx.pDX->Fail();
        }
        // With items 10 to 20, a typed 25 is replaced by 20 at once. A typed 1 is taken as 10
        // while the box still shows 1, so the user can go on to 12.
        m_request.fromItem = item;
        // While the user types only a number past the last item is put right at once: a
        // number below the lowest may be the start of a longer one.
        if (above || (below && !m_typing)) {
            CxxTString text;
            text.Format(u"%d", item);
            SetDlgItemText(this, IDC_RANGE_FROM, text);
        }
        return;
    }
    // Each load redraws the marks, so callers that change the request need just UpdateData(FALSE).
    ShowPreview(true);
    CdgEnableControl(this, IDC_RANGE_REMOVE, m_request.remove != 0);
    ComboReset(this, IDC_RANGE_SOURCE);
    int selected = -1;
    for (int k = 0; k < SourceCount(); ++k) {
        CjeChannel* c = SourceAt(k);
        ComboAddItem(this, IDC_RANGE_SOURCE, c->GetName().c_str(), static_cast<DWORD>(k));
        if (c == m_request.source)
            selected = k;
    }
    ComboSetCurSel(this, IDC_RANGE_SOURCE, selected);
    CxxTString text;
    text.Format(u"%d", m_request.fromItem);
    CdgSetTextIfChanged(this, IDC_RANGE_FROM, text);
}

BOOL CdgRange::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_RANGE_FROM && code == EN_CHANGE) {
        // The flag holds for this one save and tells the exchange to be lenient. The controls are
        // not loaded again here, as that would overwrite a half-typed number.
        m_typing = true;
        if (UpdateData(TRUE))
            ShowPreview(true);
        m_typing = false;
        return TRUE;
    }
    if (id == IDC_RANGE_SOURCE && code == CBN_SELCHANGE) {
        if (UpdateData(TRUE))
            UpdateData(FALSE);
        return TRUE;
    }
    if (id == IDC_RANGE_REMOVE && code == BN_CLICKED) {
        // The button's id serves as the end code that Run recognises. The other values must pass
        // the save first, as with OK.
        if (m_request.remove && UpdateData(TRUE))
            EndDialog(IDC_RANGE_REMOVE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgRange::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_RANGE_SPIN && header->code == UDN_DELTAPOS) {
        const int step = CdgSpinStep(header);
        // The typed number is saved before the step, so a 7 just entered goes to 8 and not to the
        // neighbour of an older value.
        if (step != 0 && UpdateData(TRUE)) {
            Step(step);
            UpdateData(FALSE);
        }
        // A nonzero result stops the spin control from changing its own position, since the item
        // is kept in the request.
        if (result)
            *result = 1;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}
