/*
 * Edits a copy of the start record: RunOn copies the block in, ExchangeData moves it to and from
 * the controls, and it is copied back once OnOK has accepted it. Check judges the record from its
 * arguments alone, so it needs no window. The record names an input by its position in the full
 * list, while the combo box counts only usable ones; OfferedInputs links the two.
 */
#include "app/dialogs/CdgStart.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "engine/driver/CjeInput.h"
#include "resources/resource.h"

#include <cstring>

namespace {

// The position in this table is the mode number stored in the record, so a new order would change
// what existing records mean.
constexpr int kModeButtons[] = {IDC_START_BELOW, IDC_START_ABOVE, IDC_START_FALLS,
                                IDC_START_RISES, IDC_START_AFTER, IDC_START_AT};

std::tm LocalNow() {
    std::tm now{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
    return now;
}

bool Triggered(const StartBlock& block) {
    return TimerModeBelow4(block);
}

} // namespace

// An empty clock is replaced by LocalNow, because calling an empty std::function in OnOK would
// throw.
CdgStart::CdgStart(LocalTime now, CWnd* parent)
    : CaaDialog(IDD_START_CONDITION, parent), m_now(now ? std::move(now) : LocalTime(&LocalNow)) {}

bool CdgStart::Run(StartConditionRequest& request) {
    CdgStart dialog;
    return dialog.RunOn(request);
}

bool CdgStart::RunOn(StartConditionRequest& request) {
    if (!request.start)
        return false;
    std::memcpy(&m_block, &request.start->m_block, sizeof m_block);
    m_inputs = request.inputs;
    if (DoModal() != IDOK)
        return false;
    std::memcpy(&request.start->m_block, &m_block, sizeof m_block);
    return true;
}

// With inputs 0 and 2 usable out of three the result is {0, 2}, so row 1 of the combo box means
// input 2.
std::vector<int> CdgStart::OfferedInputs(const CjeInputs* inputs) {
    std::vector<int> offered;
    if (!inputs)
        return offered;
    for (std::size_t i = 0; i < inputs->size(); ++i)
        if (CdgInputUsable((*inputs)[i]))
            offered.push_back(static_cast<int>(i));
    return offered;
}

UINT CdgStart::Check(const StartBlock& block, const CjeInputs* inputs, const std::tm& now) {
    if (block.enabled == 0)
        return 0;
    if (Triggered(block)) {
        // The record may name an input that is absent or no longer usable, so it is looked up and
        // tested here again.
        const CjeInput* input = CdgInputAt(inputs, block.input);
        if (!input || !CdgInputUsable(*input))
            return IDS_START_BAD_SENSOR;
        double low = 0, high = 0;
        input->GetValueRange(low, high);
        // Both ends of the range are accepted. The negated form also refuses a NaN, for which
        // either comparison is false.
        if (!(block.threshold >= low && block.threshold <= high))
            return IDS_START_BAD_LEVEL;
        return 0;
    }
    if (CjdStart::IsDelayed(block)) {
        // A time of day names a real hour and minute, and no part of a delay runs backwards.
        if (block.mode == kStartClock && (block.clockHours < 0 || block.clockHours > 23 ||
                                          block.clockMinutes < 0 || block.clockMinutes > 59))
            return IDS_START_BAD_DELAY;
        // Hours of a delay have no upper limit in this test: 30 passes here, while a clock hour of
        // 30 is refused above.
        if (block.mode == kStartDelay && (block.delayHours < 0 || block.delayMinutes < 0))
            return IDS_START_BAD_DELAY;
        if (StartDelaySeconds(block, &now, nullptr) <= 0)
            return IDS_START_BAD_DELAY;
    }
    return 0;
}

BOOL CdgStart::OnInitDialog() {
    return CaaDialog::OnInitDialog();
}

void CdgStart::ExchangeData(DialogExchange& dx) {
    const bool saving = dx.Saving();
    // The fields are numbers whether or not the condition is in force: a text that is none is
    // refused aloud, not put back silently to what the record held before.
    int enabled = m_block.enabled != 0 ? 1 : 0;
    if (saving)
        DDX_Check(dx.pDX, IDC_START_ENABLE, enabled);
    // 1. The mode's radio buttons.
    for (int mode = 0; mode < 6; ++mode) {
        CWnd* button = GetDlgItem(kModeButtons[mode]);
        if (!button)
            continue;
        if (saving) {
            // If no button is checked, the mode stays as the record had it.
            if (button->SendMessage(BM_GETCHECK) == BST_CHECKED)
                m_block.mode = mode;
        } else {
            button->SendMessage(BM_SETCHECK, m_block.mode == mode ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    const bool triggered = Triggered(m_block);
    // 2. The inputs offered, by their place among the usable ones.
    const std::vector<int> offered = OfferedInputs(m_inputs);
    if (saving) {
        const int chosen = ComboGetCurSel(this, IDC_START_INPUT);
        // Without a selection the index is negative and the record keeps its input.
        if (chosen >= 0 && chosen < static_cast<int>(offered.size()))
            m_block.input = offered[static_cast<std::size_t>(chosen)];
    } else {
        ComboReset(this, IDC_START_INPUT);
        int selected = -1;
        for (std::size_t k = 0; k < offered.size(); ++k) {
            // The list is empty when m_inputs is null, so this dereference is not reached then.
            const CjeInput& input = (*m_inputs)[static_cast<std::size_t>(offered[k])];
            ComboAddItem(this, IDC_START_INPUT, CdgInputName(input).c_str(), static_cast<DWORD>(offered[k]));
            if (offered[k] == m_block.input)
                selected = static_cast<int>(k);
        }
        // An input that is not offered leaves the box without a selection; the record keeps it
        // until the user picks another.
        ComboSetCurSel(this, IDC_START_INPUT, selected);
        CdgEnableControl(this, IDC_START_INPUT, triggered);
    }
    // 3. The threshold in the watched input's units.
    const CjeInput* watched = CdgInputAt(m_inputs, m_block.input);
    // The input was looked up after the combo box was read, so the number of decimals belongs to
    // the input just chosen.
    CdgExchangeReal(dx, IDC_START_THRESHOLD, m_block.threshold, CdgInputDecimals(watched));
    if (!saving) {
        CdgSetTextIfChanged(this, IDC_START_UNITS, CdgInputUnits(watched));
        CdgEnableControl(this, IDC_START_THRESHOLD, triggered);
        CdgEnableControl(this, IDC_START_UNITS, triggered);
    }
    // 4. The delay and the time of day.
    CdgExchangeInt(dx, IDC_START_AFTER_HOURS, m_block.delayHours);
    CdgExchangeInt(dx, IDC_START_AFTER_MINUTES, m_block.delayMinutes);
    CdgExchangeInt(dx, IDC_START_AT_HOURS, m_block.clockHours);
    CdgExchangeInt(dx, IDC_START_AT_MINUTES, m_block.clockMinutes);
    if (!saving) {
        // Only the fields of the current mode can be edited, yet all four are exchanged above, so
        // the values of the other mode survive a switch.
        CdgEnableControl(this, IDC_START_AFTER_HOURS, m_block.mode == kStartDelay);
        CdgEnableControl(this, IDC_START_AFTER_MINUTES, m_block.mode == kStartDelay);
        CdgEnableControl(this, IDC_START_AT_HOURS, m_block.mode == kStartClock);
        CdgEnableControl(this, IDC_START_AT_MINUTES, m_block.mode == kStartClock);
    }
    // 5. Whether a condition is in force.
    if (!saving)
        DDX_Check(dx.pDX, IDC_START_ENABLE, enabled);
    // Stores 0 or 1 in both directions, so a record holding 5 has 1 after it is first shown.
    m_block.enabled = enabled != 0 ? 1 : 0;
}

void CdgStart::OnOK() {
    // A field that cannot be read, or a record that Check refuses, keeps the dialog open and the
    // caller's record unchanged.
    if (!UpdateData(TRUE))
        return;
    if (const UINT message = Check(m_block, m_inputs, m_now())) {
        CxxGlobal::ErrorBoxById(message);
        return;
    }
    EndDialog(IDOK);
}

BOOL CdgStart::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    for (int mode = 0; mode < 6; ++mode)
        if (id == kModeButtons[mode] && code == BN_CLICKED) {
            // The fields are read first, since the refresh below would otherwise overwrite what
            // was typed. If reading fails, the clicked mode is not set here and nothing is
            // refreshed.
            if (UpdateData(TRUE)) {
                m_block.mode = mode;
                UpdateData(FALSE);
            }
            return TRUE;
        }
    return CaaDialog::OnCommand(wParam, lParam);
}
