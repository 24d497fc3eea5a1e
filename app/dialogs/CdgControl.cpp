/*
 * Edits a switched output's record in a modal dialog, working on a copy from start to finish.
 * RunOn takes the copy, the buttons and boxes change it, and OK writes it back to the caller.
 * ExchangeData moves values between the copy and the controls; a click in OnCommand is a round
 * trip that reads the boxes, changes one field and shows everything again. OnOK reads the boxes
 * once more and has CheckRanges judge the copy before the dialog may close.
 */
#include "app/dialogs/CdgControl.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "platform/windows/CWinApp.h"
#include "engine/driver/CjeInput.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <functional>

CdgControl::CdgControl(CWnd* parent) : CaaDialog(IDD_CONTROL_SWITCH, parent) {}

bool CdgControl::Run(ControlSwitchRequest& request) {
    CdgControl dialog;
    return dialog.RunOn(request);
}

bool CdgControl::RunOn(ControlSwitchRequest& request) {
    if (!request.control)
        return false;
    m_control = *request.control;
    // The inputs stay the caller's and must outlive the dialog. A null list is allowed: CdgInputAt
    // then finds no input, so levels show two decimals and no units.
    m_inputs = request.inputs;
    if (DoModal() != IDOK)
        return false;
    *request.control = m_control;
    return true;
}

CxxTString CdgControl::TestText(int test) {
    // Indexed by the condition's type, so the order is fixed: LevelUsable treats 4 and 5, the last
    // two here, as amounts, and NextTest goes back to 0 after 5.
    static const UINT kTexts[] = {IDS_DRV_IS_ABOVE,   IDS_DRV_IS_BELOW, IDS_DRV_GOES_ABOVE,
                                  IDS_DRV_GOES_BELOW, IDS_DRV_RISES_BY, IDS_DRV_FALLS_BY};
    if (test < 0 || test > 5)
        return CxxTString();
    return CxxMessages().GetText(kTexts[test]);
}

CxxTString CdgControl::CombineText(int combine) {
    if (combine == 1)
        return CxxMessages().GetText(IDS_DRV_AND);
    if (combine == 2)
        return CxxMessages().GetText(IDS_DRV_OR);
    return CxxTString();
}

void CdgControl::ExchangeCondition(DialogExchange& dx, CjdCondition& condition, int testId, int levelId,
                                   int unitsId) {
    const CjeInput* input = CdgInputAt(m_inputs, condition.m_input);
    // Test and units are shown but not read back, because the test changes through its button in
    // OnCommand. Only the level travels both ways.
    if (!dx.Saving()) {
        CdgSetTextIfChanged(this, testId, TestText(condition.m_type));
        CdgSetTextIfChanged(this, unitsId, CdgInputUnits(input));
    }
    CdgExchangeReal(dx, levelId, condition.m_level, CdgInputDecimals(input));
}

void CdgControl::ExchangeData(DialogExchange& dx) {
    int enabled = m_control.m_enabled ? 1 : 0;
    DDX_Check(dx.pDX, IDC_CONTROL_ENABLE, enabled);
    m_control.m_enabled = enabled != 0;
    CdgExchangeReal(dx, IDC_CONTROL_SECONDS, m_control.m_seconds, 1);
    if (!dx.Saving()) {
        CdgSetTextIfChanged(this, IDC_CONTROL_STATE,
                            CxxMessages().GetText(m_control.m_outputOn ? IDS_DRV_ON : IDS_DRV_OFF));
        CdgSetTextIfChanged(this, IDC_CONTROL_COMBINE, CombineText(m_control.m_combine));
        // Without a combination the second condition's controls are disabled, but its level is
        // still exchanged below and stays in the record; CheckRanges then leaves it out.
        const bool second = m_control.m_combine != 0;
        for (int id : {IDC_CONTROL_TEST2, IDC_CONTROL_LEVEL2, IDC_CONTROL_UNITS2})
            CdgEnableControl(this, id, second);
    }
    ExchangeCondition(dx, m_control.m_condition1, IDC_CONTROL_TEST1, IDC_CONTROL_LEVEL1, IDC_CONTROL_UNITS1);
    ExchangeCondition(dx, m_control.m_condition2, IDC_CONTROL_TEST2, IDC_CONTROL_LEVEL2, IDC_CONTROL_UNITS2);
}

namespace {
// 4294967 s is 4294967000 ms, which fits in 32 bits (up to 4294967295); one second more would not.
constexpr double kLongestSeconds = 4294967;
// Beyond this a level or an amount has no digits left to compare with a reading.
constexpr double kLargestLevel = 1e15;

// Whether a condition's level suits its input: inside the input's range for a level,
// within the range's width for an amount; a condition without an input only keeps digits.
bool LevelUsable(const CjdCondition& condition, const CjeInput* input) {
    const double level = condition.m_level;
    if (!std::isfinite(level) || std::fabs(level) >= kLargestLevel)
        return false;
    if (!input)
        return true;
    double low = 0;
    double high = 0;
    input->GetValueRange(low, high);
    // An input range of -40 to 110 allows levels from -40 to 110 but amounts from 0 to 150, so -10
    // is usable for type 0 and refused for type 4.
    if (condition.m_type == 4 || condition.m_type == 5)
        return level >= 0 && level <= std::fabs(high - low);
    // The ends are accepted in either order, so a range given as 100 to 0 works like 0 to 100.
    return level >= std::min(low, high) && level <= std::max(low, high);
}
} // namespace

int CdgControl::CheckRanges(CxxTString& message) const {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(m_control.m_seconds >= 0 && m_control.m_seconds <= kLongestSeconds)) {
        message = CxxFormat(CxxMessages().GetText(IDS_NUMBER_BETWEEN).c_str(), u"0", u"4294967");
        return IDC_CONTROL_SECONDS;
    }
    // Set ahead for both level tests below and cleared again once they pass.
    message = CxxMessages().GetText(IDS_START_BAD_LEVEL);
    // The inputs' ranges count while the switch is on; a switch that is off keeps levels
    // that suit no input, as long as they are numbers a reading can be compared with.
    const CjeInputs* inputs = m_control.m_enabled ? m_inputs : nullptr;
    if (!LevelUsable(m_control.m_condition1, CdgInputAt(inputs, m_control.m_condition1.m_input)))
        return IDC_CONTROL_LEVEL1;
    if (m_control.m_combine != 0 &&
        !LevelUsable(m_control.m_condition2, CdgInputAt(inputs, m_control.m_condition2.m_input)))
        return IDC_CONTROL_LEVEL2;
    message.clear();
    return 0;
}

void CdgControl::OnOK() {
    if (!UpdateData(TRUE))
        return;
    CxxTString message;
    // CheckRanges returns 0 for a usable record, so the block runs only when a box needs
    // correcting; the dialog then stays open with that box's whole text selected.
    if (const int id = CheckRanges(message)) {
        AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
        if (CWnd* box = GetDlgItem(id)) {
            box->SetFocus();
            box->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
    }
    EndDialog(IDOK);
}

BOOL CdgControl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // The switch only picks the change; nothing is altered until the notification proves to be a
    // click. Other notifications from the same buttons go on to the base class.
    std::function<void()> change;
    switch (id) {
    case IDC_CONTROL_ENABLE:
        change = [this] { m_control.m_enabled = !m_control.m_enabled; };
        break;
    case IDC_CONTROL_STATE:
        change = [this] { m_control.m_outputOn = !m_control.m_outputOn; };
        break;
    case IDC_CONTROL_COMBINE:
        change = [this] { m_control.m_combine = NextCombine(m_control.m_combine); };
        break;
    case IDC_CONTROL_TEST1:
        change = [this] { m_control.m_condition1.m_type = NextTest(m_control.m_condition1.m_type); };
        break;
    case IDC_CONTROL_TEST2:
        change = [this] { m_control.m_condition2.m_type = NextTest(m_control.m_condition2.m_type); };
        break;
    default:
        break;
    }
    if (change && code == BN_CLICKED) {
        // Each button takes what the boxes hold first, so that a click loses nothing typed.
        if (UpdateData(TRUE)) {
            // Reached only if the boxes could be read; with a box that holds no number the click
            // changes nothing.
            change();
            UpdateData(FALSE);
        }
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
