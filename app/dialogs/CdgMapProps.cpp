/*
 * Lets the user edit a channel's texts, scale, decimals, display form and type-specific values in
 * one of three dialogs that share a base. The values live in the CdgMapWizard the dialogs point
 * to, and the controls are only a view of them. ExchangeData moves the shared values and then
 * calls SaveOwn or ShowOwn for those of the particular dialog. A change in a box or list, or a
 * click on a spin, first saves all controls to the editor and then shows them again, so dependent
 * texts and visible rows follow at once. While values are being shown, m_showing keeps the
 * resulting change notices from starting another save. Requests to delete or to open the formula
 * or text go out as end codes of the dialog.
 */
#include "app/dialogs/CdgMapProps.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgMapWizard.h"
#include "app/dialogs/CdgSpin.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/records/CjdTimespan.h"
#include "resources/resource.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Must stay in ascending order: StepIncrementCount takes the first match from either end, and its
// fixed answers 10 and 1000 repeat the two ends of this table.
constexpr std::array<int, 19> kIncrementCounts = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100,
                                                  200, 300, 400, 500, 600, 700, 800, 900, 1000};
// Positive entries are seconds per unit, negative ones are parts of a second: 60 is a minute,
// -1000 a millisecond. The position in the array is also the position in the list box, so the
// order here is the order the user sees.
constexpr std::array<int, 6> kTimeUnits = {-1000000, -1000, 1, 60, 3600, 86400};
// The same coding as kTimeUnits with hundredths of a second (-100) added, so an entry number of
// one list does not fit the other.
constexpr std::array<int, 7> kStepUnits = {-1000000, -1000, -100, 1, 60, 3600, 86400};
// Kept out of both tables. The step list offers it only while the channel already has a unit finer
// than microseconds.
constexpr int kNanoseconds = -1000000000;

CxxTString UnitText(int unit) {
    CxxTString text;
    CjdTimespan::DescribeTimeUnit(text, unit, true, false);
    return text;
}

CxxTString Text(UINT id) {
    return CxxMessages().GetText(id);
}

// Shifts controls vertically by dy pixels, downward when positive. Ids for which no rectangle is
// found are passed over, so one list can serve dialogs that lack some of them.
void MoveRow(CWnd* dialog, std::initializer_list<int> ids, int dy) {
    for (int id : ids) {
        CRect r;
        if (!CaaDialog::GetDlgItemRect(dialog, id, &r))
            continue;
        r.OffsetRect(0, dy);
        CaaDialog::SetDlgItemRect(dialog, id, r);
    }
}

int TopOf(CWnd* dialog, int id) {
    RECT r{};
    CaaDialog::GetDlgItemRect(dialog, id, &r);
    return r.top;
}

// Refills a list only when it holds another number of entries, so that the user's open list
// is not rebuilt under the mouse on every keystroke.
template <std::size_t N>
void FillUnits(CWnd* dialog, int id, const std::array<int, N>& units, bool withNanoseconds) {
    // The number of entries is enough to tell the lists apart, because a given box is only ever
    // filled from one table: the step list has 7 entries, or 8 with nanoseconds.
    const int wanted = static_cast<int>(N) + (withNanoseconds ? 1 : 0);
    if (CaaDialog::ComboGetCount(dialog, id) == wanted)
        return;
    CaaDialog::ComboReset(dialog, id);
    // Nanoseconds go in first, which moves every table entry down by one. UnitEntry and
    // UnitOfEntry count on this place.
    if (withNanoseconds)
        CaaDialog::ComboAddItem(dialog, id, UnitText(kNanoseconds).c_str(), static_cast<DWORD>(kNanoseconds));
    for (int unit : units)
        CaaDialog::ComboAddItem(dialog, id, UnitText(unit).c_str(), static_cast<DWORD>(unit));
}

// Gives the list position of a unit, or -1 when the list does not hold it, which leaves the box
// without a selection. In kStepUnits the unit 60 is at 4, or at 5 when nanoseconds lead the list.
template <std::size_t N>
int UnitEntry(const std::array<int, N>& units, int unit, bool withNanoseconds) {
    const int offset = withNanoseconds ? 1 : 0;
    if (withNanoseconds && unit == kNanoseconds)
        return 0;
    for (std::size_t k = 0; k < N; ++k)
        if (units[k] == unit)
            return static_cast<int>(k) + offset;
    return -1;
}

// The reverse of UnitEntry: with nanoseconds leading, entry 5 becomes index 4 and gives 60. For no
// selection (-1) or an entry past the end it returns false and leaves unit untouched, so callers
// keep the old unit. The flag must match the one the list was filled with.
template <std::size_t N>
bool UnitOfEntry(const std::array<int, N>& units, int entry, bool withNanoseconds, int& unit) {
    if (withNanoseconds) {
        if (entry == 0) {
            unit = kNanoseconds;
            return true;
        }
        --entry;
    }
    if (entry < 0 || entry >= static_cast<int>(N))
        return false;
    unit = units[static_cast<std::size_t>(entry)];
    return true;
}

} // namespace

// --- shared ---

CdgMapPropsBase::CdgMapPropsBase(UINT templateId, CdgMapWizard* editor)
    : CaaDialog(templateId, nullptr), m_editor(editor) {}

// Only the sign of step counts. The next table value strictly beyond count is taken, so 100 goes
// up to 200 and down to 90, and a typed 95 goes to 100 or 90. At the ends it stays at 1000 or 10.
int CdgMapPropsBase::StepIncrementCount(int count, int step) {
    if (step > 0) {
        for (int c : kIncrementCounts)
            if (c > count)
                return c;
        return 1000;
    }
    if (step < 0) {
        for (auto it = kIncrementCounts.rbegin(); it != kIncrementCounts.rend(); ++it)
            if (*it < count)
                return *it;
        return 10;
    }
    return count;
}

// Forms 2 and 3 share the third entry. Without a formula that entry is absent, and both are shown
// as entry 0, like any unknown form.
int CdgMapPropsBase::DisplayFormEntry(int form, bool formula) {
    if (form == 1)
        return 1;
    if ((form == 2 || form == 3) && formula)
        return 2;
    return 0;
}

// Turns the chosen entry back into a form. The third entry gives 3, so a form 2 shown there is
// saved as 3. With no selection the old form is kept.
int CdgMapPropsBase::DisplayFormOfEntry(int entry, bool formula, int old) {
    switch (entry) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return formula ? 3 : old;
    default:
        return old;
    }
}

// The derived dialogs attach their own boxes before calling this, and call UpdateData(FALSE) again
// afterwards, once titles, moved rows or input masks are set.
BOOL CdgMapPropsBase::OnInitDialog() {
    m_maxEdit.SubclassDlgItem(IDC_MAP_MAX, this);
    m_maxEdit.SetSignedRealChars();
    CaaDialog::OnInitDialog();
    if (m_editor->m_placeAtCursor)
        PlaceAtCursor(nullptr);
    return TRUE;
}

void CdgMapPropsBase::FillDisplayForms() {
    const int wanted = OffersFormula() ? 3 : 2;
    // The list changes only when the channel becomes or stops being a formula variable. Refilling
    // drops the selection, which is why it is set again below in either case.
    if (ComboGetCount(this, IDC_MAP_DISPLAY) != wanted) {
        ComboReset(this, IDC_MAP_DISPLAY);
        ComboAddItem(this, IDC_MAP_DISPLAY, Text(IDS_MAP_FORM_SYMBOL).c_str(), 0);
        ComboAddItem(this, IDC_MAP_DISPLAY, Text(IDS_MAP_FORM_NAME).c_str(), 1);
        if (wanted == 3)
            ComboAddItem(this, IDC_MAP_DISPLAY, Text(IDS_MAP_FORM_FORMULA).c_str(), 3);
    }
    ComboSetCurSel(this, IDC_MAP_DISPLAY, DisplayFormEntry(m_editor->m_displayForm, wanted == 3));
}

void CdgMapPropsBase::ExchangeData(DialogExchange& dx) {
    CdgMapWizard& e = *m_editor;
    if (dx.Saving()) {
        GetDlgItemText(this, IDC_MAP_NAME, e.m_name);
        GetDlgItemText(this, IDC_MAP_SYMBOL, e.m_symbol);
        // In a dialog without a units box the editor keeps the units it has.
        if (GetDlgItem(IDC_MAP_UNITS))
            GetDlgItemText(this, IDC_MAP_UNITS, e.m_units);
        // The entry number is the number of decimals itself. Without a selection the result is
        // negative and the old number stays.
        const int decimals = ComboGetCurSel(this, IDC_MAP_DECIMALS);
        if (decimals >= 0)
            e.m_decimals = decimals;
        e.m_displayForm =
            DisplayFormOfEntry(ComboGetCurSel(this, IDC_MAP_DISPLAY), OffersFormula(), e.m_displayForm);
        // Both the typed text and its number are kept. The text is what gets shown again, so a
        // half-typed entry such as "1." is not reformatted under the user's hands.
        GetDlgItemText(this, IDC_MAP_MAX, e.m_scaleMaxText);
        e.m_scaleMax = ParseNumber(e.m_scaleMaxText);
        SaveOwn();
        return;
    }
    // Setting the text of an edit box sends EN_CHANGE before the call returns. Without this flag
    // OnCommand would save the dialog while half of its boxes still hold old values.
    m_showing = true;
    CdgSetTextIfChanged(this, IDC_MAP_NAME, e.m_name);
    CdgSetTextIfChanged(this, IDC_MAP_SYMBOL, e.m_symbol);
    CdgSetTextIfChanged(this, IDC_MAP_UNITS, e.m_units);
    if (ComboGetCount(this, IDC_MAP_DECIMALS) != 5) {
        ComboReset(this, IDC_MAP_DECIMALS);
        // The five string ids must be consecutive, since each text is found by adding k to the
        // first.
        for (int k = 0; k < 5; ++k)
            ComboAddItem(this, IDC_MAP_DECIMALS, Text(IDS_MAP_DECIMALS_0 + k).c_str(), static_cast<DWORD>(k));
    }
    // A stored number outside the list is shown as the nearest entry, 7 as 4, and the next save
    // writes that entry back.
    ComboSetCurSel(this, IDC_MAP_DECIMALS, std::clamp(e.m_decimals, 0, 4));
    FillDisplayForms();
    CdgSetTextIfChanged(this, IDC_MAP_MAX, e.m_scaleMaxText);
    CdgEnableControl(this, IDC_MAP_DELETE, e.Channel() && e.Channel()->CanRemove());
    // Has to run before the flag is cleared, because it sets texts as well.
    ShowOwn();
    m_showing = false;
}

void CdgMapPropsBase::SaveAndShow() {
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

// The dialog stays open when the controls cannot be saved.
void CdgMapPropsBase::OnOK() {
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

BOOL CdgMapPropsBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // Applies to every box and list whatever its id, so a control that needs more than save and
    // show must be handled in a derived OnCommand before this one is called. Notices that arrive
    // during showing are consumed without effect.
    if (code == CBN_SELCHANGE || code == EN_CHANGE) {
        if (!m_showing)
            SaveAndShow();
        return TRUE;
    }
    if (id == IDC_MAP_DELETE && code == BN_CLICKED) {
        // Nothing is removed here: the end code passes the request to the caller of the dialog.
        if (m_editor->Channel() && m_editor->Channel()->CanRemove())
            EndDialog(kMapDelete);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

// Steps a number and rewrites its text together, so the two agree when the box is shown again.
// Without a channel to do the rounding both stay as they are.
void CdgMapPropsBase::SpinScale(double& value, CxxTString& text, int step) {
    CjeChannel* channel = m_editor->Channel();
    if (!channel)
        return;
    // The engine steps toward the larger value with -1.
    value = channel->RoundValue(value, -step, std::clamp(m_editor->m_decimals, 0, 4), false);
    m_editor->FormatValue(text, value);
}

// The end of the chain: derived dialogs step their own boxes and pass other ids on to this. False
// means that nothing was stepped.
bool CdgMapPropsBase::OwnSpin(int id, int step) {
    if (id != IDC_MAP_MAX)
        return false;
    SpinScale(m_editor->m_scaleMax, m_editor->m_scaleMaxText, step);
    return true;
}

BOOL CdgMapPropsBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS) {
        const int step = CdgSpinStep(header);
        // Each spin names the box it steps.
        int box = 0;
        switch (header->idFrom) {
        case IDC_MAP_MAX_SPIN:
            box = IDC_MAP_MAX;
            break;
        case IDC_MAP_MIN_SPIN:
            box = IDC_MAP_MIN;
            break;
        case IDC_MAP_START_SPIN:
            box = IDC_MAP_START;
            break;
        case IDC_MAP_STEP_SPIN:
            box = IDC_MAP_STEP;
            break;
        case IDC_MAP_COUNT_SPIN:
            box = IDC_MAP_COUNT;
            break;
        default:
            break;
        }
        // Saving first makes the step start from what is typed in the box rather than from the
        // last shown value. Showing afterwards brings out the new text and whatever depends on it.
        if (box && step != 0 && UpdateData(TRUE)) {
            OwnSpin(box, step);
            UpdateData(FALSE);
        }
        // Zero lets the up-down control go on with its own position change.
        if (result)
            *result = 0;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

// --- any channel but the item and time channels ---

CdgMapVar::CdgMapVar(CdgMapWizard* editor) : CdgMapPropsBase(IDD_MAP_VAR, editor) {}

// The check boxes are two views of one type. With calculate set, Variable becomes FormulaVariable
// and a second click returns it to Variable; the increase box does the same with SteppedVariable.
CjeSOBKind CdgMapVar::ToggledType(CjeSOBKind type, bool calculate) {
    const CjeSOBKind toggled = calculate ? CjeSOBKind::FormulaVariable : CjeSOBKind::SteppedVariable;
    return type == toggled ? CjeSOBKind::Variable : toggled;
}

bool CdgMapVar::OffersFormula() const {
    return m_editor->m_type == CjeSOBKind::FormulaVariable;
}

BOOL CdgMapVar::OnInitDialog() {
    // The controls are attached before the first showing, since ShowOwn and SaveOwn ask m_colour
    // directly for its colour.
    m_startEdit.SubclassDlgItem(IDC_MAP_START, this);
    m_startEdit.SetSignedRealChars();
    m_minEdit.SubclassDlgItem(IDC_MAP_MIN, this);
    m_minEdit.SetSignedRealChars();
    m_stepEdit.SubclassDlgItem(IDC_MAP_STEP, this);
    m_stepEdit.SetUnsignedRealChars();
    m_colour.SubclassDlgItem(IDC_MAP_COLOUR, this);
    CdgMapPropsBase::OnInitDialog();
    SetWindowText(Text(m_editor->IsModelVariable() ? IDS_MAP_TITLE_VARIABLE : IDS_MAP_TITLE_CHANNEL).c_str());
    // A channel without a start value shows its scale where the start value would stand.
    if (!m_editor->IsModelVariable()) {
        // The distance from the maximum row to the start row moves both scale rows, so the gap
        // between them is kept. With tops at 80 for start and 120 for maximum, each moves by -40.
        const int dy = TopOf(this, IDC_MAP_START) - TopOf(this, IDC_MAP_MAX);
        MoveRow(this,
                {IDC_MAP_MAX_LABEL, IDC_MAP_MAX, IDC_MAP_MAX_SPIN, IDC_MAP_MIN_LABEL, IDC_MAP_MIN,
                 IDC_MAP_MIN_SPIN},
                dy);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CdgMapVar::SaveOwn() {
    CdgMapWizard& e = *m_editor;
    GetDlgItemText(this, IDC_MAP_MIN, e.m_scaleMinText);
    e.m_scaleMin = ParseNumber(e.m_scaleMinText);
    // For other channels ShowOwn puts a plain "0" in the start box. Reading it back would replace
    // the channel's real origin.
    if (e.IsModelVariable()) {
        GetDlgItemText(this, IDC_MAP_START, e.m_span.originText);
        e.m_span.origin = ParseNumber(e.m_span.originText);
    }
    GetDlgItemText(this, IDC_MAP_STEP, e.m_span.stepText);
    e.m_span.step = ParseNumber(e.m_span.stepText);
    // The type is not read from its check boxes here; it changes only in OnCommand through
    // ToggledType.
    e.m_colour = static_cast<std::int32_t>(m_colour.GetColour());
    e.m_reset = IsDlgButtonChecked(IDC_MAP_RESET) == BST_CHECKED;
}

void CdgMapVar::ShowOwn() {
    CdgMapWizard& e = *m_editor;
    const bool variable = e.IsModelVariable();
    const bool text = e.ChannelKind() == CjeSOBKind::TextChannel;
    CdgSetTextIfChanged(this, IDC_MAP_MIN, e.m_scaleMinText);
    CdgSetTextIfChanged(this, IDC_MAP_START, variable ? e.m_span.originText : CxxTString(u"0"));
    CdgSetTextIfChanged(this, IDC_MAP_STEP, e.m_span.stepText);
    if (m_colour.GetColour() != static_cast<COLORREF>(e.m_colour))
        m_colour.SetColour(static_cast<COLORREF>(e.m_colour));
    CheckDlgButton(IDC_MAP_CALCULATE, e.m_type == CjeSOBKind::FormulaVariable ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAP_INCREASE, e.m_type == CjeSOBKind::SteppedVariable ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAP_RESET, e.m_reset ? BST_CHECKED : BST_UNCHECKED);

    // A stepped channel that is no model variable still shows the start row, but disabled and
    // without its spin.
    const bool start = variable || e.m_type == CjeSOBKind::SteppedVariable;
    CdgShowControl(this, IDC_MAP_START_LABEL, start);
    CdgShowControl(this, IDC_MAP_START, start);
    CdgEnableControl(this, IDC_MAP_START, variable);
    CdgShowControl(this, IDC_MAP_START_SPIN, variable);
    CdgShowControl(this, IDC_MAP_RESET, false);

    const bool stepped = e.m_type == CjeSOBKind::SteppedVariable;
    CdgShowControl(this, IDC_MAP_STEP_LABEL, stepped);
    CdgShowControl(this, IDC_MAP_STEP, stepped);
    CdgShowControl(this, IDC_MAP_STEP_SPIN, stepped);
    // The step can be seen for any stepped channel and changed only for a model variable.
    CdgEnableControl(this, IDC_MAP_STEP, stepped && variable);
    CdgEnableControl(this, IDC_MAP_STEP_SPIN, stepped && variable);

    // A text channel has no scale, decimals or display form to set.
    for (int id :
         {IDC_MAP_MAX_LABEL, IDC_MAP_MAX, IDC_MAP_MAX_SPIN, IDC_MAP_MIN_LABEL, IDC_MAP_MIN, IDC_MAP_MIN_SPIN,
          IDC_MAP_DECIMALS_LABEL, IDC_MAP_DECIMALS, IDC_MAP_DISPLAY_LABEL, IDC_MAP_DISPLAY})
        CdgShowControl(this, id, !text);

    CdgShowControl(this, IDC_MAP_TO_TEXT, true);
    CdgEnableControl(this, IDC_MAP_TO_TEXT, variable);
    CdgShowControl(this, IDC_MAP_TO_FORMULA, variable && e.m_type == CjeSOBKind::FormulaVariable);
    // Calculate is hidden for a stepped variable, and increase is disabled for a formula variable.
    // The user therefore goes from one to the other by way of a plain variable.
    CdgShowControl(this, IDC_MAP_CALCULATE,
                   variable && (e.m_type == CjeSOBKind::Variable || e.m_type == CjeSOBKind::FormulaVariable));
    CdgShowControl(this, IDC_MAP_INCREASE,
                   variable && (e.m_type == CjeSOBKind::Variable || e.m_type == CjeSOBKind::SteppedVariable ||
                                e.m_type == CjeSOBKind::FormulaVariable));
    CdgEnableControl(this, IDC_MAP_INCREASE, variable && e.m_type != CjeSOBKind::FormulaVariable);
    CdgEnableControl(this, IDC_MAP_DELETE, e.Channel() && e.Channel()->CanRemove());
    FitToChildren(this);
}

BOOL CdgMapVar::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    CdgMapWizard& e = *m_editor;
    if (code == BN_CLICKED && (id == IDC_MAP_CALCULATE || id == IDC_MAP_INCREASE)) {
        // The boxes are saved under the old type first, so that nothing typed is lost. ShowOwn
        // then sets both check marks from the new type; if saving fails, the type does not change.
        if (UpdateData(TRUE)) {
            e.m_type = ToggledType(e.m_type, id == IDC_MAP_CALCULATE);
            UpdateData(FALSE);
        }
        return TRUE;
    }
    if (code == BN_CLICKED && (id == IDC_MAP_TO_FORMULA || id == IDC_MAP_TO_TEXT)) {
        // Values are saved before the dialog ends, so what was typed is already in the editor when
        // the caller acts on the end code.
        if (e.IsModelVariable() && UpdateData(TRUE))
            EndDialog(id == IDC_MAP_TO_FORMULA ? kMapFormula : kMapText);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_MAP_COLOUR) {
        // SaveOwn fetches the colour from the button, so no colour is passed here.
        SaveAndShow();
        return TRUE;
    }
    return CdgMapPropsBase::OnCommand(wParam, lParam);
}

bool CdgMapVar::OwnSpin(int id, int step) {
    CdgMapWizard& e = *m_editor;
    switch (id) {
    case IDC_MAP_MIN:
        SpinScale(e.m_scaleMin, e.m_scaleMinText, step);
        return true;
    case IDC_MAP_START:
        // The box of such a channel shows "0" and not its origin, so there is nothing to step.
        if (!e.IsModelVariable())
            return false;
        SpinScale(e.m_span.origin, e.m_span.originText, step);
        return true;
    case IDC_MAP_STEP:
        if (!e.Channel() || !e.IsModelVariable())
            return false;
        // The step width goes through RoundToFigures, not RoundValue as the scale does, but the
        // direction is turned round in the same way.
        e.m_span.step = e.Channel()->RoundToFigures(e.m_span.step, -step, std::clamp(e.m_decimals, 0, 4));
        e.FormatValue(e.m_span.stepText, e.m_span.step);
        return true;
    default:
        return CdgMapPropsBase::OwnSpin(id, step);
    }
}

// --- a time channel ---

CdgMapTime::CdgMapTime(CdgMapWizard* editor) : CdgMapPropsBase(IDD_MAP_TIME, editor) {}

// Governs more than the units: ShowOwn also locks the step and the count by it. Without a channel
// everything can be edited.
bool CdgMapTime::UnitsEditable() const {
    CjeChannel* channel = m_editor->Channel();
    return !channel || channel->m_state != 1;
}

// Decides whether the end value and count rows exist for the user. They do without a document and
// in sensing mode; in a modelling mode it depends on the run kind, and in other modes they are
// hidden.
bool CdgMapTime::ShowsCount() const {
    CjeChannel* channel = m_editor->Channel();
    CjeDoc* doc = channel ? channel->GetDoc() : nullptr;
    if (!doc || doc->GetMode() == CjeDocMode::Sensing)
        return true;
    // A model run that stores its items runs for the time channel's count of increments;
    // one shown live has no end for them to set.
    if (IsModellingDocMode(doc->GetMode())) {
        const auto* modeller = dynamic_cast<const CjeModeller*>(&doc->GetModeller());
        return modeller && modeller->m_runKind != 0;
    }
    return false;
}

// The step is in the unit of the numerator, the result and the origin in that of the denominator.
// With 100 increments of 50, numerator -1000 and denominator 1, the 5000 ms become 5 s, and the
// origin is added to that.
double CdgMapTime::EndValue(const CdgMapWizard& editor) {
    const CjeSpan& span = editor.m_span;
    return ScaleByRatio(editor.m_increments * span.step, span.numerator, span.denominator) + span.origin;
}

BOOL CdgMapTime::OnInitDialog() {
    m_stepEdit.SubclassDlgItem(IDC_MAP_STEP, this);
    // Only digits can be typed, so a fraction needs a smaller unit: 0.05 s is entered as 50 ms.
    m_stepEdit.m_mask = CaaEdit::kDigits;
    m_countEdit.SubclassDlgItem(IDC_MAP_COUNT, this);
    m_countEdit.m_mask = CaaEdit::kDigits;
    CdgMapPropsBase::OnInitDialog();
    SetWindowText(Text(IDS_MAP_TITLE_TIME).c_str());
    // Without the end value and the count, the scale row takes the place of the first of them.
    if (!ShowsCount()) {
        const int dy = TopOf(this, IDC_MAP_COUNT) - TopOf(this, IDC_MAP_MAX);
        MoveRow(this, {IDC_MAP_MAX_LABEL, IDC_MAP_MAX, IDC_MAP_MAX_SPIN, IDC_MAP_MAX_UNITS}, dy);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CdgMapTime::SaveOwn() {
    CdgMapWizard& e = *m_editor;
    int unit = 0;
    if (UnitOfEntry(kTimeUnits, ComboGetCurSel(this, IDC_MAP_TIME_UNITS), false, unit))
        e.m_span.denominator = unit;
    // Must be taken before the numerator is overwritten, because it tells how the list on the
    // screen was filled. Entry 1 means microseconds with nanoseconds in the list, and milliseconds
    // without them.
    const bool nano = e.m_span.numerator < -1000000;
    if (UnitOfEntry(kStepUnits, ComboGetCurSel(this, IDC_MAP_STEP_UNIT), nano, unit))
        e.m_span.numerator = unit;
    GetDlgItemText(this, IDC_MAP_COUNT, e.m_incrementsText);
    e.m_increments = std::max(0, static_cast<int>(ParseNumber(e.m_incrementsText)));
    // The start value is an item too: 100 increments make 101 items. OwnSpin keeps the same rule.
    e.m_span.itemCount = e.m_increments + 1;
    // For finer units the box is read-only and holds a text that ShowOwn has converted, so it is
    // not taken back as the step.
    if (e.m_span.numerator >= -1000000) {
        GetDlgItemText(this, IDC_MAP_STEP, e.m_span.stepText);
        e.m_span.step = ParseNumber(e.m_span.stepText);
    }
}

void CdgMapTime::ShowOwn() {
    CdgMapWizard& e = *m_editor;
    const bool editable = UnitsEditable();
    const bool count = ShowsCount();
    FillUnits(this, IDC_MAP_TIME_UNITS, kTimeUnits, false);
    ComboSetCurSel(this, IDC_MAP_TIME_UNITS, UnitEntry(kTimeUnits, e.m_span.denominator, false));
    CxxTString end;
    // The end value is not stored. It is worked out at each showing, and so follows changes of
    // step, unit and count.
    e.FormatValue(end, EndValue(e));
    CdgSetTextIfChanged(this, IDC_MAP_END, end);
    CdgSetTextIfChanged(this, IDC_MAP_END_UNITS, UnitText(e.m_span.denominator));
    CdgSetTextIfChanged(this, IDC_MAP_MAX_UNITS, UnitText(e.m_span.denominator));
    const bool nano = e.m_span.numerator < -1000000;
    FillUnits(this, IDC_MAP_STEP_UNIT, kStepUnits, nano);
    ComboSetCurSel(this, IDC_MAP_STEP_UNIT, UnitEntry(kStepUnits, e.m_span.numerator, nano));
    CdgSetTextIfChanged(this, IDC_MAP_STEP_UNIT_TEXT, UnitText(nano ? kNanoseconds : e.m_span.numerator));
    if (nano) {
        const double inNano = ScaleByRatio(e.m_span.step, e.m_span.numerator, kNanoseconds);
        // Nanoseconds already take up nine decimal places of a second, so only places beyond those
        // are shown: 10 leaves one, 7 leaves none.
        const int places = std::max(
            0, DecimalPlacesForScaled(static_cast<LONG>(e.m_span.step), e.m_span.numerator, false) - 9);
        CxxTString text;
        FormatNumberFixed(text, 20, inNano, places);
        text.Trim();
        CdgSetTextIfChanged(this, IDC_MAP_STEP, text);
    } else {
        CdgSetTextIfChanged(this, IDC_MAP_STEP, e.m_span.stepText);
    }
    if (CWnd* step = GetDlgItem(IDC_MAP_STEP))
        step->SendMessage(EM_SETREADONLY, nano ? TRUE : FALSE, 0);
    CdgSetTextIfChanged(this, IDC_MAP_COUNT, e.m_incrementsText);

    // The unit appears either as a list to choose from or as plain text, never both.
    CdgShowControl(this, IDC_MAP_STEP_UNIT, editable);
    CdgShowControl(this, IDC_MAP_STEP_UNIT_TEXT, !editable);
    CdgEnableControl(this, IDC_MAP_STEP, editable);
    CdgEnableControl(this, IDC_MAP_STEP_SPIN, editable);
    for (int id : {IDC_MAP_END_LABEL, IDC_MAP_END, IDC_MAP_END_UNITS, IDC_MAP_COUNT_LABEL, IDC_MAP_COUNT,
                   IDC_MAP_COUNT_SPIN})
        CdgShowControl(this, id, count);
    CdgEnableControl(this, IDC_MAP_COUNT, count && editable);
    CdgEnableControl(this, IDC_MAP_COUNT_SPIN, count && editable);
    CdgEnableControl(this, IDC_MAP_DELETE, e.Channel() && e.Channel()->CanRemove());
    FitToChildren(this);
}

BOOL CdgMapTime::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_MAP_TIME_UNITS && code == CBN_SELCHANGE) {
        // The new units text has to be set between saving and showing. Saving reads the old text
        // from the units box into m_units, and showing then replaces it in the box.
        if (!m_showing && UpdateData(TRUE)) {
            // The units text follows the unit chosen.
            m_editor->m_units = UnitText(m_editor->m_span.denominator);
            UpdateData(FALSE);
        }
        return TRUE;
    }
    return CdgMapPropsBase::OnCommand(wParam, lParam);
}

bool CdgMapTime::OwnSpin(int id, int step) {
    CdgMapWizard& e = *m_editor;
    switch (id) {
    case IDC_MAP_STEP:
        if (!e.Channel() || !UnitsEditable())
            return false;
        e.m_span.step = e.Channel()->RoundToFigures(e.m_span.step, -step, 0);
        // A negative number has no defined conversion to unsigned, so the text is held at 0.
        e.m_span.stepText.Format(u"%u", static_cast<unsigned>(std::max(0.0, e.m_span.step)));
        return true;
    case IDC_MAP_COUNT:
        // Ignores the decimals and follows the table: 100 steps up to 200, which makes 201 items.
        e.m_increments = StepIncrementCount(e.m_increments, step);
        e.m_span.itemCount = e.m_increments + 1;
        e.m_incrementsText.Format(u"%u", static_cast<unsigned>(e.m_increments));
        return true;
    default:
        return CdgMapPropsBase::OwnSpin(id, step);
    }
}

// --- the item channel ---

CdgMapItem::CdgMapItem(CdgMapWizard* editor) : CdgMapPropsBase(IDD_MAP_ITEM, editor) {}

BOOL CdgMapItem::OnInitDialog() {
    CdgMapPropsBase::OnInitDialog();
    // The base has just set this box up for signed reals, so the restriction to digits must come
    // after it. Clearing m_allowed drops the extra characters.
    m_maxEdit.m_mask = CaaEdit::kDigits;
    m_maxEdit.m_allowed.clear();
    UpdateData(FALSE);
    FitToChildren(this);
    return TRUE;
}
