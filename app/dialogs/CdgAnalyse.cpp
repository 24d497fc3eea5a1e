/*
 * Edits a private copy of the analysis settings through buttons and spins, with nothing typed. Run
 * loads the caller's record into the copy, shows the dialog modally and copies the result back
 * only on OK. Each click or spin step arrives in OnCommand or OnNotify, changes m_settings between
 * UpdateData(TRUE) and UpdateData(FALSE), and the second call redraws the fields through
 * ExchangeData. The stepping and text rules work on m_settings alone, so they need no window.
 */
#include "app/dialogs/CdgAnalyse.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgSpin.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxSentinel.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

// The spin's step is the single-precision tenth, so that repeated steps move as they
// always have; the display rounds them back to tenths.
const double kPercentStep = static_cast<double>(0.1f);
constexpr double kLeastPercent = 0.1;
constexpr double kMostPercent = 100.0;

// Trims the formatted number so that a unit text can be appended straight after the digits.
CxxTString TrimmedFixed(double value, int decimals) {
    CxxTString text;
    FormatNumberFixed(text, 24, value, decimals);
    text.Trim();
    return text;
}

// The time one item stands for, as a whole number of the time base's unit; false when the
// times are irregular or the base has no period.
bool ItemInterval(CjeChannel* channel, LONG& value, LONG& factor) {
    // The cast gives null for a null channel as well as for one of another type, so callers need
    // no check of their own.
    auto* time = dynamic_cast<CjeChannelTime*>(channel);
    if (!time)
        return false;
    CjeTimeBase& base = time->GetTimeBase();
    if (base.m_explicit || base.m_period <= 0)
        return false;
    value = base.m_period;
    // A unit of 0 counts as a factor of 1.
    factor = base.m_unit == 0 ? 1 : base.m_unit;
    return true;
}

} // namespace

CdgAnalyse::CdgAnalyse(CWnd* parent) : CaaDialog(IDD_ANALYSE, parent) {}

// On any result but IDOK the caller's record is left untouched.
bool CdgAnalyse::Run(AnalysisSettings& settings) {
    CdgAnalyse dialog;
    dialog.Load(settings);
    if (dialog.DoModal() != IDOK)
        return false;
    settings = dialog.m_settings;
    return true;
}

void CdgAnalyse::Load(const AnalysisSettings& settings) {
    // The whole record is copied first so that the time channel comes along; the lines below then
    // correct the numbers.
    m_settings = settings;
    // A damaged document may carry any numbers: the dialog shows and steps sane ones.
    m_settings.gradientItems = std::clamp(settings.gradientItems, 1, kMostItems);
    // This must come before the clamp: a NaN compares false with both limits and would pass
    // through it unchanged. An infinite value also becomes 1.0 here instead of one of the limits.
    if (!std::isfinite(settings.gradientPercent))
        m_settings.gradientPercent = 1.0;
    m_settings.gradientPercent = std::clamp(m_settings.gradientPercent, kLeastPercent, kMostPercent);
    m_settings.ratioY2OverY1 = settings.ratioY2OverY1 ? 1 : 0;
}

void CdgAnalyse::StepItems(int step) {
    if (step > 0) {
        // Both sides of the test are doubled, as the gradient spans the items on each side. From
        // 499 the test is 1000 <= 1000 and the step is taken; from 500 it is 1002 <= 1000 and the
        // value stays.
        if ((m_settings.gradientItems + 1) * 2 <= kMostItems * 2)
            ++m_settings.gradientItems;
    } else if (step < 0 && m_settings.gradientItems > 1) {
        --m_settings.gradientItems;
    }
}

// The two ends behave differently. A step up that would pass 100 is dropped, so 99.95 stays 99.95,
// while a step down that would pass 0.1 is cut to exactly 0.1.
void CdgAnalyse::StepPercent(int step) {
    if (step > 0) {
        const double raised = m_settings.gradientPercent + kPercentStep;
        if (raised <= kMostPercent)
            m_settings.gradientPercent = raised;
    } else if (step < 0) {
        const double lowered = m_settings.gradientPercent - kPercentStep;
        m_settings.gradientPercent = lowered < kLeastPercent ? kLeastPercent : lowered;
    }
}

// The time channel is kept, since it belongs to the document and is no setting of the user's.
void CdgAnalyse::Defaults() {
    m_settings.gradientItems = 4;
    m_settings.gradientPercent = 1.0;
    m_settings.ratioY2OverY1 = 1;
}

// The text covers both sides of the point, hence the factor 2: with a smallest step of 0.5 and 4
// items it stands for 0.5 * 4 * 2 = 4 seconds. The decimals follow the single step, not the
// product, so they stay the same while the items change.
CxxTString CdgAnalyse::TimeText() const {
    LONG value = 0, factor = 1;
    if (!ItemInterval(m_settings.timeChannel, value, factor)) {
        // Irregular times: the smallest step between two of them stands for an item.
        auto* time = dynamic_cast<CjeChannelTime*>(m_settings.timeChannel);
        // A channel that is no time channel gives the missing value, which ends in an empty text
        // below.
        const double step = time ? time->SmallestTimeStep() : kMissingValue;
        if (IsMissing(step) || !std::isfinite(step))
            return CxxTString();
        const double dt = step * m_settings.gradientItems * 2;
        return TrimmedFixed(dt, DecimalPlacesForValue(step, true)) +
               CxxMessages().GetText(IDS_ANALYSE_SECONDS);
    }
    const double dt = MultiplyByFactor(static_cast<double>(value), factor) * m_settings.gradientItems * 2;
    const int decimals = DecimalPlacesForScaled(value, factor, true);
    return TrimmedFixed(dt, decimals) + CxxMessages().GetText(IDS_ANALYSE_SECONDS);
}

CxxTString CdgAnalyse::PercentText() const {
    return TrimmedFixed(m_settings.gradientPercent, 1) + CxxMessages().GetText(IDS_ANALYSE_PERCENT);
}

BOOL CdgAnalyse::OnInitDialog() {
    CaaDialog::OnInitDialog();
    return TRUE;
}

void CdgAnalyse::ExchangeData(DialogExchange& dx) {
    // Every value is set by the buttons and spins, which keep the record up to date: there
    // is nothing typed to read back.
    if (dx.Saving())
        return;
    // CheckRadioButton clears every button in the id range before it sets one, so the two ids must
    // stay in this order with no unrelated button between them.
    CheckRadioButton(IDC_ANALYSE_Y2_Y1, IDC_ANALYSE_Y1_Y2,
                     m_settings.ratioY2OverY1 ? IDC_ANALYSE_Y2_Y1 : IDC_ANALYSE_Y1_Y2);
    // Without a time channel the items cannot be shown as a time, so both the field and its spin
    // are disabled; the item count itself is kept.
    const bool timed = m_settings.timeChannel != nullptr;
    CdgSetTextIfChanged(this, IDC_ANALYSE_DT, timed ? TimeText() : CxxTString());
    CdgEnableControl(this, IDC_ANALYSE_DT, timed);
    CdgEnableControl(this, IDC_ANALYSE_DT_SPIN, timed);
    CdgSetTextIfChanged(this, IDC_ANALYSE_DX, PercentText());
}

BOOL CdgAnalyse::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED &&
        (id == IDC_ANALYSE_Y2_Y1 || id == IDC_ANALYSE_Y1_Y2 || id == IDC_ANALYSE_DEFAULTS)) {
        if (!UpdateData(TRUE))
            return TRUE;
        if (id == IDC_ANALYSE_DEFAULTS)
            Defaults();
        else
            m_settings.ratioY2OverY1 = id == IDC_ANALYSE_Y2_Y1 ? 1 : 0;
        UpdateData(FALSE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgAnalyse::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only the two spins of this dialog are handled here; any other notification goes to the base
    // class.
    if (header && header->code == UDN_DELTAPOS &&
        (header->idFrom == IDC_ANALYSE_DT_SPIN || header->idFrom == IDC_ANALYSE_DX_SPIN)) {
        const int step = CdgSpinStep(header);
        if (step != 0 && UpdateData(TRUE)) {
            if (header->idFrom == IDC_ANALYSE_DT_SPIN)
                StepItems(step);
            else
                StepPercent(step);
            UpdateData(FALSE);
        }
        // A nonzero result to UDN_DELTAPOS stops the up-down control from changing its own
        // position. The value lives in m_settings, so the control's range never limits the steps.
        if (result)
            *result = 1;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}
