/*
 * Lets the user pick a timespan by stepping through the list a face offers, and optionally lift
 * its limit and choose a largest number of samples. Load copies the caller's block into m_working
 * and finds its place in the list; Step moves that place and copies the entry's block over. The
 * no-limit settings are therefore kept in the list entries as well as in m_working, or a step
 * would lose them. The exchange then shows the working block, which goes back to the caller only
 * on OK.
 */
#include "app/dialogs/CdgTimespan.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgSpin.h"
#include "engine/driver/CjeFace.h"
#include "resources/resource.h"

#include <limits>

CdgTimespan::CdgTimespan(CWnd* parent) : CaaDialog(IDD_TIMESPAN, parent) {}

// Without a face the list stays empty, Load then fails and Run returns false without showing a
// dialog.
void CdgTimespan::ReadOffered(CjeFace* face, CjdTimespanList& list) {
    list.clear();
    if (face)
        face->ReadTimespanList(list);
}

bool CdgTimespan::Run(TimespanRequest& request) {
    CjdTimespanList offered;
    ReadOffered(request.face, offered);
    return RunOn(request, offered);
}

bool CdgTimespan::RunOn(TimespanRequest& request, const CjdTimespanList& offered) {
    if (!request.timespan)
        return false;
    CdgTimespan dialog;
    if (!dialog.Load(request, offered))
        return false;
    if (dialog.DoModal() != IDOK)
        return false;
    // Only the block is copied back; a cancelled dialog leaves the caller's timespan untouched.
    request.timespan->m_block = dialog.m_working.m_block;
    return true;
}

bool CdgTimespan::Load(const TimespanRequest& request, const CjdTimespanList& offered) {
    if (request.timespan)
        m_working.m_block = request.timespan->m_block;
    m_list = offered;
    if (m_list.empty())
        return false;
    // The settings are spread over the list before the search, so any block later taken from it,
    // by the snap below or by Step, already carries them.
    m_list.SetNoLimitAll(m_working.m_block.noLimit);
    m_list.SetNoLimitItemsAll(m_working.m_block.noLimitItems);
    m_index = m_list.FindMatch(m_working.m_block);
    // A block that matches no entry is replaced by the first one only when the request asks for
    // it. Otherwise it is shown as it is until the spin moves.
    if (request.snapToList && (m_index < 0 || m_index >= static_cast<int>(m_list.size()))) {
        m_index = 0;
        m_working.m_block = m_list[0].m_block;
    }
    return true;
}

// Moves one entry whatever the size of the step, and wraps at both ends. With five entries, up
// from 4 gives 0 and down from 0 gives 4. From no match (-1), up starts at 0 and down at 4.
void CdgTimespan::Step(int step) {
    const int count = static_cast<int>(m_list.size());
    if (step == 0 || count == 0)
        return;
    if (step > 0)
        m_index = m_index < 0 || m_index >= count - 1 ? 0 : m_index + 1;
    else
        m_index = m_index <= 0 || m_index >= count ? count - 1 : m_index - 1;
    m_working.m_block = m_list[static_cast<std::size_t>(m_index)].m_block;
}

// Keeps the sample spacing pattern by multiplying intervals, not samples. For 51 items there are
// 50 intervals, giving 51, 101, 201, 251, 501, 1001 and 2001; factors 50 and 100 would give 2501
// and 5001, above the limit of 2401.
std::vector<std::int32_t> CdgTimespan::MaxSampleChoices(std::int32_t items, std::int32_t period) {
    static const std::int32_t kFactors[] = {1, 2, 4, 5, 10, 20, 40, 50, 100};
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    const long long intervals = static_cast<long long>(items) - 1;
    std::vector<std::int32_t> choices;
    for (std::int32_t k : kFactors) {
        // The products are formed in 64 bits, so they can be compared with the 32-bit range
        // without overflowing. The factors rise, so once one is too large the later ones are too,
        // and the loop can stop.
        if (intervals * k > kMax || intervals * k < -kMax || static_cast<long long>(period) * k > kMax ||
            static_cast<long long>(period) * k < -kMax)
            break;
        const long long value = intervals * k + 1;
        // A damaged timespan of no items offers nothing below one sample.
        if (value >= 1 && value <= 2401)
            choices.push_back(static_cast<std::int32_t>(value));
    }
    return choices;
}

BOOL CdgTimespan::OnInitDialog() {
    return CaaDialog::OnInitDialog();
}

void CdgTimespan::ExchangeData(DialogExchange& dx) {
    int noLimit = m_working.m_block.noLimit != 0 ? 1 : 0;
    DDX_Check(dx.pDX, IDC_SPAN_NO_LIMIT, noLimit);
    if (dx.Saving()) {
        m_working.m_block.noLimit = noLimit;
        const int chosen = ComboGetCurSel(this, IDC_SPAN_MAX_ITEMS);
        // The sample limit is taken only while the box is ticked and an entry is selected;
        // otherwise the earlier limit stays in the block.
        if (noLimit && chosen >= 0)
            m_working.m_block.noLimitItems =
                static_cast<std::int32_t>(SendDlgItemMessage(IDC_SPAN_MAX_ITEMS, CB_GETITEMDATA, chosen));
        return;
    }
    CdgShowControl(this, IDC_SPAN_MAX_ITEMS_LABEL, noLimit != 0);
    CdgShowControl(this, IDC_SPAN_MAX_ITEMS, noLimit != 0);
    CdgShowControl(this, IDC_SPAN_ITEMS_LABEL, noLimit == 0);
    CdgShowControl(this, IDC_SPAN_ITEMS, noLimit == 0);
    // The choices depend on the items and period, which a step can change, so the list is rebuilt
    // on each write.
    ComboReset(this, IDC_SPAN_MAX_ITEMS);
    if (noLimit) {
        int selected = -1;
        for (std::int32_t value : MaxSampleChoices(m_working.m_block.items, m_working.m_block.itemPeriod)) {
            CxxTString text;
            text.Format(u"%d", value);
            const int at = ComboAddItem(this, IDC_SPAN_MAX_ITEMS, text.c_str(), static_cast<DWORD>(value));
            // Equal choices can occur: with one item there are no intervals and each factor gives
            // 1. The first of them is selected.
            if (selected < 0 && value == m_working.m_block.noLimitItems)
                selected = at;
        }
        ComboSetCurSel(this, IDC_SPAN_MAX_ITEMS, selected);
    }
    ShowTexts();
}

void CdgTimespan::ShowTexts() {
    TimespanTexts texts;
    m_working.Describe(texts);
    const auto value = [](const CxxTString& t) { return t + u" "; };
    const auto unit = [](const CxxTString& t) { return CxxTString(u" ") + t; };
    CdgSetTextIfChanged(this, IDC_SPAN_LENGTH, value(texts.durationText));
    CdgSetTextIfChanged(this, IDC_SPAN_LENGTH_UNIT, unit(texts.durationUnit));
    CdgSetTextIfChanged(this, IDC_SPAN_PERIOD, value(texts.periodText));
    CdgSetTextIfChanged(this, IDC_SPAN_PERIOD_UNIT, unit(texts.periodUnit));
    CdgSetTextIfChanged(this, IDC_SPAN_RATE, value(texts.rateText));
    CdgSetTextIfChanged(this, IDC_SPAN_RATE_UNIT, unit(texts.rateUnit));
    CdgSetTextIfChanged(this, IDC_SPAN_ITEMS, value(texts.itemsText));
    FitToChildren(this);
}

BOOL CdgTimespan::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_SPAN_NO_LIMIT && code == BN_CLICKED) {
        if (UpdateData(TRUE)) {
            // The list gets the new flag too, so that the next step does not bring the old one
            // back.
            m_list.SetNoLimitAll(m_working.m_block.noLimit);
            UpdateData(FALSE);
        }
        return TRUE;
    }
    if (id == IDC_SPAN_MAX_ITEMS && code == CBN_SELCHANGE) {
        if (UpdateData(TRUE)) {
            m_list.SetNoLimitItemsAll(m_working.m_block.noLimitItems);
            UpdateData(FALSE);
        }
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgTimespan::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_SPAN_SPIN && header->code == UDN_DELTAPOS) {
        const int step = CdgSpinStep(header);
        // No UpdateData(TRUE) is needed before the step: the tick box and the sample list are read
        // in OnCommand as soon as they change.
        if (step != 0) {
            Step(step);
            UpdateData(FALSE);
        }
        // The dialog keeps the position itself: the control's own count is not used.
        if (result)
            *result = 1;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}
