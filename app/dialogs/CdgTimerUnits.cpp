/*
 * Lets the user choose the unit and decimals for each timing quantity, and one count of
 * significant figures, writing straight into the caller's block. The table kRows ties a quantity
 * to its two lists, and the timing catalogue supplies the units on offer. ExchangeData fills lists
 * that are empty, selects the present values and, when saving, turns list positions back into
 * units and numbers. The defaults button relies on that: it resets the block, empties the lists
 * and lets the exchange fill them again.
 */
#include "app/dialogs/CdgTimerUnits.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeTimerSetup.h"
#include "engine/acquisition/TimingCatalogue.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <string>

namespace {

// The figures are written as a single character counted up from '0', so this cannot go above 9.
constexpr int kMostFigures = 8;
// The list texts are fetched by adding 0 to 4 to one resource id, so a larger limit needs further
// ids in sequence.
constexpr int kMostDecimals = 4;

const TimingCatalogue::Quantity* ChoicesOf(int quantity) {
    return TimingCatalogue::Get().Find(quantity);
}

int ChoiceCount(int quantity) {
    const TimingCatalogue::Quantity* choices = ChoicesOf(quantity);
    return choices ? static_cast<int>(choices->units.size()) : 0;
}

} // namespace

// The quantity is also the index into the block's m_bases, so the rows may be reordered freely as
// long as each keeps its own quantity.
const std::array<CdgTimerUnits::Row, 6> CdgTimerUnits::kRows = {{
    {kTimingTime, IDC_TUNITS_TIME, IDC_TUNITS_TIME_DECIMALS},
    {kTimingSpeed, IDC_TUNITS_SPEED, IDC_TUNITS_SPEED_DECIMALS},
    {kTimingVelocity, IDC_TUNITS_VELOCITY, IDC_TUNITS_VELOCITY_DECIMALS},
    {kTimingAcceleration, IDC_TUNITS_ACCELERATION, IDC_TUNITS_ACCELERATION_DECIMALS},
    {kTimingMomentum, IDC_TUNITS_MOMENTUM, IDC_TUNITS_MOMENTUM_DECIMALS},
    {kTimingKineticEnergy, IDC_TUNITS_ENERGY, IDC_TUNITS_ENERGY_DECIMALS},
}};

CdgTimerUnits::CdgTimerUnits(CWnd* parent) : CaaDialog(IDD_TIMER_UNITS, parent) {}

bool CdgTimerUnits::Run(TimerUnitsRequest& request) {
    CdgTimerUnits dialog;
    return dialog.RunOn(request);
}

bool CdgTimerUnits::RunOn(TimerUnitsRequest& request) {
    if (!request.bases)
        return false;
    m_request = request;
    return DoModal() == IDOK;
}

bool CdgRunTimerUnits(CjeTimerBases& bases) {
    TimerUnitsRequest request{&bases};
    return CdgTimerUnits::Run(request);
}

// The search for an identical unit runs to the end before factors alone are compared. If choice 1
// has the same factors and choice 3 is identical, the result is 3; a single combined pass would
// stop at 1.
int CdgTimerUnits::ChoiceIndex(const CjeTimerBase& entry, int quantity) {
    const TimingCatalogue::Quantity* choices = ChoicesOf(quantity);
    if (!choices)
        return -1;
    const CjeTimerUnit& unit = entry.m_unit;
    for (std::size_t k = 0; k < choices->units.size(); ++k)
        if (choices->units[k].SameAs(unit))
            return static_cast<int>(k);
    for (std::size_t k = 0; k < choices->units.size(); ++k) {
        const CjeTimerUnit& choice = choices->units[k];
        if (choice.m_factorNum == unit.m_factorNum && choice.m_factorDen == unit.m_factorDen &&
            choice.m_timeScale == unit.m_timeScale)
            return static_cast<int>(k);
    }
    return -1;
}

void CdgTimerUnits::ExchangeData(DialogExchange& dx) {
    CjeTimerBases* bases = m_request.bases;
    if (!bases)
        return;
    if (dx.Saving()) {
        for (const Row& row : kRows) {
            CjeTimerBase& entry = bases->m_bases[static_cast<std::size_t>(row.quantity)];
            const int unit = ComboGetCurSel(this, row.unitList);
            // The extra last entry is the entry's own unit: it stays as it is.
            const TimingCatalogue::Quantity* choices = ChoicesOf(row.quantity);
            // With three choices the positions 0 to 2 are taken from the catalogue, while position
            // 3, the added entry, fails this test.
            if (choices && unit >= 0 && unit < static_cast<int>(choices->units.size()))
                entry.m_unit = choices->units[static_cast<std::size_t>(unit)];
            const int decimals = ComboGetCurSel(this, row.decimalsList);
            if (decimals >= 0)
                entry.m_decimals = decimals;
        }
        // Position 0 stands for one figure, hence the 1 added here and taken off again when the
        // list is written.
        const int figures = ComboGetCurSel(this, IDC_TUNITS_FIGURES);
        if (figures >= 0)
            bases->m_significantFigures = figures + 1;
        return;
    }
    CxxMsg& texts = CxxMessages();
    for (const Row& row : kRows) {
        const CjeTimerBase& entry = bases->m_bases[static_cast<std::size_t>(row.quantity)];
        // The unit is selected only while its list is being filled. Writing to a filled list
        // leaves the selection alone, so a changed block shows its units only after ClearLists.
        if (ComboGetCount(this, row.unitList) == 0) {
            if (const TimingCatalogue::Quantity* choices = ChoicesOf(row.quantity))
                for (const CjeTimerUnit& choice : choices->units)
                    ComboAddItem(this, row.unitList, choice.m_text.c_str(), 0);
            int selected = ChoiceIndex(entry, row.quantity);
            // The entry's own unit is appended behind the catalogue's choices, so its position
            // equals their count. For a quantity the catalogue does not know, that is position 0.
            if (selected < 0) {
                ComboAddItem(this, row.unitList, entry.m_unit.m_text.c_str(), 0);
                selected = ChoiceCount(row.quantity);
            }
            ComboSetCurSel(this, row.unitList, selected);
        }
        if (ComboGetCount(this, row.decimalsList) == 0)
            for (int d = 0; d <= kMostDecimals; ++d)
                ComboAddItem(this, row.decimalsList, texts.GetText(IDS_TUNITS_DECIMALS_0 + d).c_str(), 0);
        ComboSetCurSel(this, row.decimalsList, entry.m_decimals);
    }
    if (ComboGetCount(this, IDC_TUNITS_FIGURES) == 0)
        for (int f = 1; f <= kMostFigures; ++f)
            ComboAddItem(this, IDC_TUNITS_FIGURES, std::u16string(1, static_cast<char16_t>(u'0' + f)).c_str(),
                         0);
    ComboSetCurSel(this, IDC_TUNITS_FIGURES, bases->m_significantFigures - 1);
}

void CdgTimerUnits::ClearLists() {
    for (const Row& row : kRows) {
        ComboReset(this, row.unitList);
        ComboReset(this, row.decimalsList);
    }
}

BOOL CdgTimerUnits::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED && id == IDC_TUNITS_DEFAULTS) {
        if (m_request.bases) {
            // The order matters: the lists must be empty when UpdateData writes, or the old unit
            // selections would stay on show and be saved over the defaults.
            m_request.bases->ResetDefaults();
            ClearLists();
            UpdateData(FALSE);
        }
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
