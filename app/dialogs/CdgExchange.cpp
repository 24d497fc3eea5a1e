/*
 * Moves numbers between dialog boxes and variables, and touches a control only when its state has
 * to change. A strict read of a real that finds no number goes through CdgRefuseNumber, whose Fail
 * leaves by an exception, so the variable keeps its old value. The control helpers do nothing when
 * the dialog or the control is missing, and the input helpers that take a pointer have an answer
 * for null.
 */
#include "app/dialogs/CdgExchange.h"

#include "core/CxxNumberFormat.h"
#include "engine/driver/CjeInput.h"
#include "platform/windows/CWinApp.h"

void CdgRefuseNumber(DialogExchange& dx, int id) {
    // Names the box to the exchange first, because Fail puts the focus on the control prepared
    // last.
    dx.pDX->PrepareEditCtrl(id);
    AfxMessageBox(u"Please enter a number.", MB_ICONEXCLAMATION);
    dx.pDX->Fail();
}

void CdgExchangeReal(DialogExchange& dx, int id, double& value, int decimals, bool lenient) {
    if (!dx.pDX)
        return;
    if (!dx.Saving()) {
        CaaDialog::DDX_Real(dx, id, value, decimals);
        return;
    }
    dx.pDX->PrepareEditCtrl(id);
    CxxTString text;
    CaaDialog::GetDlgItemText(dx.Window(), id, text);
    text.Trim();
    double read = 0;
    if (text.empty() || !ParseNumberChecked(text, read)) {
        if (lenient)
            return;
        CdgRefuseNumber(dx, id);
    }
    // Reached only with a parsed number, since CdgRefuseNumber does not return.
    value = read;
}

void CdgExchangeInt(DialogExchange& dx, int id, int& value, bool lenient) {
    if (!dx.pDX)
        return;
    // Only a lenient read needs a path of its own; DDX_Text would report text that is no number
    // and abort the exchange.
    if (!lenient || !dx.Saving()) {
        DDX_Text(dx.pDX, id, value);
        return;
    }
    CxxTString text;
    CaaDialog::GetDlgItemText(dx.Window(), id, text);
    text.Trim();
    double read = 0;
    if (!text.empty() && ParseNumberChecked(text, read) && read == static_cast<int>(read))
        value = static_cast<int>(read);
}

void CdgSetTextIfChanged(CWnd* dialog, int id, const CxxTString& text) {
    CWnd* control = dialog ? dialog->GetDlgItem(id) : nullptr;
    if (control && control->GetWindowText() != text)
        control->SetWindowText(text.c_str());
}

void CdgShowControl(CWnd* dialog, int id, bool shown) {
    CWnd* control = dialog ? dialog->GetDlgItem(id) : nullptr;
    if (!control)
        return;
    // The style bit is the control's own; IsWindowVisible also counts the parent, and so would say
    // hidden while the dialog is not yet on screen.
    const bool visible = (control->GetStyle() & WS_VISIBLE) != 0;
    if (visible != shown)
        control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    CdgEnableControl(dialog, id, shown);
}

void CdgEnableControl(CWnd* dialog, int id, bool enabled) {
    CWnd* control = dialog ? dialog->GetDlgItem(id) : nullptr;
    if (control && (control->IsWindowEnabled() != FALSE) != enabled)
        control->EnableWindow(enabled ? TRUE : FALSE);
}

bool CdgInputUsable(const CjeInput& input) {
    return input.IsSelectedAndValid();
}

CxxTString CdgInputName(const CjeInput& input) {
    CxxTString text;
    input.FormatLabel(text);
    return text;
}

const CjeInput* CdgInputAt(const CjeInputs* inputs, int index) {
    if (!inputs || index < 0 || static_cast<std::size_t>(index) >= inputs->size())
        return nullptr;
    // Points into the caller's list, so it must not be kept past a change to that list.
    return &(*inputs)[static_cast<std::size_t>(index)];
}

int CdgInputDecimals(const CjeInput* input) {
    return input ? input->m_sensor.GetDecimals() : 2;
}

CxxTString CdgInputUnits(const CjeInput* input) {
    return input ? input->GetSensorUnit() : CxxTString();
}
