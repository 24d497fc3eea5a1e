#include "app/dialogs/CdgControl.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "engine/driver/CjeInput.h"
#include "resources/resource.h"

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
    m_inputs = request.inputs;
    if (DoModal() != IDOK)
        return false;
    *request.control = m_control;
    return true;
}

CxxTString CdgControl::TestText(int test) {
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
        const bool second = m_control.m_combine != 0;
        for (int id : {IDC_CONTROL_TEST2, IDC_CONTROL_LEVEL2, IDC_CONTROL_UNITS2})
            CdgEnableControl(this, id, second);
    }
    ExchangeCondition(dx, m_control.m_condition1, IDC_CONTROL_TEST1, IDC_CONTROL_LEVEL1, IDC_CONTROL_UNITS1);
    ExchangeCondition(dx, m_control.m_condition2, IDC_CONTROL_TEST2, IDC_CONTROL_LEVEL2, IDC_CONTROL_UNITS2);
}

BOOL CdgControl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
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
            change();
            UpdateData(FALSE);
        }
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
