/*
 * Lets the user set a new time origin, its unit and what becomes of the earlier data, working on a
 * copy of the caller's request. Run copies the request in, shows the dialog and copies three
 * fields back on OK. ExchangeData moves values between m_request and the controls in both
 * directions and refuses an origin that is no number or is too large. The spin reads the box
 * through that exchange, changes the origin with Step and writes it back, so the box and m_request
 * agree.
 */
#include "app/dialogs/CdgTimeOrigin.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgSpin.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxSentinel.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/records/CjdTimespan.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <cmath>

namespace {
// Wide enough for any origin a recording reaches with its decimals.
constexpr int kOriginWidth = 21;
constexpr double kLargestOrigin = 1e15;
} // namespace

CdgTimeOrigin::CdgTimeOrigin(CWnd* parent) : CaaDialog(IDD_TIME_ORIGIN, parent) {}

// Cancel leaves the request as it was, since the dialog edits its own copy. The decimals are input
// only and are not copied back.
bool CdgTimeOrigin::Run(TimeOriginRequest& request) {
    CdgTimeOrigin dialog;
    dialog.m_request = request;
    if (dialog.DoModal() != IDOK)
        return false;
    request.mode = dialog.m_request.mode;
    request.origin = dialog.m_request.origin;
    request.unit = dialog.m_request.unit;
    return true;
}

CxxTString CdgTimeOrigin::OriginText(double origin, int decimals) {
    CxxTString text;
    if (IsMissingOrNonFinite(origin))
        return text;
    FormatNumberFixed(text, kOriginWidth, origin, decimals);
    text.Trim();
    return text;
}

// A missing or non-finite origin counts as 0 here, so that a step starts from a number.
double CdgTimeOrigin::Step(double origin, int step, int decimals) {
    // The engine's rounding takes -1 for the larger value.
    return RoundForDisplay(IsMissingOrNonFinite(origin) ? 0.0 : origin, -step, decimals);
}

void CdgTimeOrigin::ExchangeData(DialogExchange& dx) {
    if (dx.Saving()) {
        dx.pDX->PrepareEditCtrl(IDC_ORIGIN_VALUE);
        CxxTString text;
        GetDlgItemText(this, IDC_ORIGIN_VALUE, text);
        text.Trim();
        double value = 0;
        // An empty box is no origin: nobody typed 0.
        if (text.empty() || !ParseNumberChecked(text, value))
            CdgRefuseNumber(dx, IDC_ORIGIN_VALUE);
        // Past this the times shifted by the origin keep no digits of their own.
        if (std::fabs(value) >= kLargestOrigin) {
            AfxMessageBox(CxxMessages().GetText(IDS_TIME_OUT_OF_RANGE).c_str(), MB_ICONEXCLAMATION);
            dx.pDX->Fail();
        }
        m_request.origin = value;
        // With no unit selected the old one is kept. The item data holds the unit as 32 bits, so a
        // negative unit survives the trip: -1000 is stored as 4294966296 and the cast brings -1000
        // back.
        const int chosen = ComboGetCurSel(this, IDC_ORIGIN_UNIT);
        if (chosen >= 0)
            m_request.unit =
                static_cast<std::int32_t>(SendDlgItemMessage(IDC_ORIGIN_UNIT, CB_GETITEMDATA, chosen));
        m_request.mode = IsDlgButtonChecked(IDC_ORIGIN_DELETE) == BST_CHECKED ? 0 : 1;
        return;
    }
    SetDlgItemText(this, IDC_ORIGIN_VALUE, OriginText(m_request.origin, m_request.decimals));
    if (ComboGetCount(this, IDC_ORIGIN_UNIT) == 0)
        for (std::int32_t unit : kUnits) {
            CxxTString name;
            CjdTimespan::DescribeTimeUnit(name, unit, true, false);
            ComboAddItem(this, IDC_ORIGIN_UNIT, name.c_str(), static_cast<DWORD>(unit));
        }
    // A unit that is not in kUnits leaves the list without a selection, and a later save then
    // keeps that unit.
    int selected = -1;
    for (std::size_t k = 0; k < kUnits.size(); ++k)
        if (kUnits[k] == m_request.unit)
            selected = static_cast<int>(k);
    ComboSetCurSel(this, IDC_ORIGIN_UNIT, selected);
    CheckRadioButton(IDC_ORIGIN_DELETE, IDC_ORIGIN_NEW_CHANNEL,
                     m_request.mode == 0 ? IDC_ORIGIN_DELETE : IDC_ORIGIN_NEW_CHANNEL);
}

BOOL CdgTimeOrigin::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED &&
        (id == IDC_ORIGIN_DELETE || id == IDC_ORIGIN_NEW_CHANNEL)) {
        m_request.mode = id == IDC_ORIGIN_DELETE ? 0 : 1;
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgTimeOrigin::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_ORIGIN_SPIN && header->code == UDN_DELTAPOS) {
        const int step = CdgSpinStep(header);
        // The spin goes on from what the box shows; a text that is no number stays to be
        // corrected.
        if (step != 0 && UpdateData(TRUE)) {
            m_request.origin = Step(m_request.origin, step, m_request.decimals);
            UpdateData(FALSE);
        }
        // A nonzero result for UDN_DELTAPOS stops the control from moving its own position; the
        // origin is kept in m_request alone.
        if (result)
            *result = 1;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}
