/*
 * Edits the two-point calibration of the interface's linear sensors on working copies in m_rows,
 * which are written to the inputs only on OK. The list picks the row m_current, and ExchangeData
 * moves the fields to and from that row; the buttons change it through Edit. Meanwhile a timer
 * calls ReadSignal, which reads the live signal and updates its text and the bar. Live values run
 * from OnInitDialog to OnDestroy.
 */
#include "app/dialogs/CdgCalibration.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/driver/CjeInput.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The bar's two colours: the signal reached in red, the rest in yellow.
constexpr COLORREF kReached = 0x020000FF;
// The high byte 2 marks a palette-relative RGB value; below it come blue, green and red, so 00 FF
// FF is yellow.
constexpr COLORREF kRest = 0x0200FFFF;
} // namespace

// A null interface leaves the rows empty, which the methods using them check for. The request's
// mode serves as the number of decimals for signals, held within 0 to 6.
CdgCalibration::CdgCalibration(const CalibrationRequest& request, CWnd* parent)
    : CaaDialog(IDD_CALIBRATION, parent), m_face(request.face),
      m_signalDecimals(std::clamp(request.mode, 0, 6)) {
    if (m_face)
        m_rows = RowsOf(m_face->m_inputs);
}

bool CdgCalibration::Run(CalibrationRequest& request) {
    if (!request.face)
        return false;
    CdgCalibration dialog(request);
    if (dialog.m_rows.empty()) {
        CxxGlobal::ErrorBoxById(IDS_CAL_NONE);
        return false;
    }
    if (dialog.DoModal() != IDOK)
        return false;
    // Every row is written back, including those the user never opened.
    for (const CalibrationRow& row : dialog.m_rows)
        if (CjeInput* input = dialog.InputOf(row))
            input->SetSensorCalibration(row.scale);
    return true;
}

// Two equal signals define no line, and SignalRange would have to divide by their difference, so
// such an input is not offered.
bool CdgCalibration::Qualifies(const CjeInput& input) {
    if (!input.IsSelected() || !input.IsSensorLinear())
        return false;
    SensorCalibration scale;
    input.GetSensorCalibration(scale);
    return scale.sig1 != scale.sig0;
}

std::vector<CalibrationRow> CdgCalibration::RowsOf(const CjeInputs& inputs) {
    std::vector<CalibrationRow> rows;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (Qualifies(inputs[i])) {
            CalibrationRow row;
            inputs[i].GetSensorCalibration(row.scale);
            // The input's index is kept because skipped inputs make it differ from the row number:
            // if inputs 0 and 2 qualify, row 1 holds input 2.
            row.input = static_cast<int>(i);
            rows.push_back(row);
        }
    return rows;
}

double CdgCalibration::SignalPercent(double fraction) {
    const double percent = fraction * 100;
    // Written as a negated test so that a NaN gives 0 too. A fraction of 0.375 gives 37.5, and 1.2
    // gives 100.
    if (!(percent > 0))
        return 0;
    return percent > 100 ? 100 : percent;
}

// Extends the line through the two calibration points to signals of 0 and 100 percent. With 20%
// standing for 0 and 60% for 100, the range becomes 0 + 100 * (0 - 20) / 40 = -50 up to 100 * (100
// - 20) / 40 = 200. On false the record is unchanged.
bool CdgCalibration::SignalRange(SensorCalibration& scale) {
    if (scale.sig1 == scale.sig0 || scale.axis1 == scale.axis0)
        return false;
    const auto value = [&](double signal) {
        return scale.axis0 + (scale.axis1 - scale.axis0) * (signal - scale.sig0) / (scale.sig1 - scale.sig0);
    };
    scale.rangeMin = value(0);
    scale.rangeMax = value(100);
    return true;
}

// Returns the id of the message to show, or 0 when the row is acceptable. Only equal limits are
// refused; an upper limit below the lower one passes.
UINT CdgCalibration::Check(const SensorCalibration& scale) {
    if (scale.sig1 == scale.sig0 || scale.axis1 == scale.axis0)
        return IDS_CAL_DIFFERENT;
    if (scale.rangeMax == scale.rangeMin)
        return IDS_CAL_LIMITS;
    return 0;
}

// The pointer leads into the interface's own list of inputs; a row whose index no longer fits
// gives null.
CjeInput* CdgCalibration::InputOf(const CalibrationRow& row) const {
    if (!m_face || row.input < 0 || static_cast<std::size_t>(row.input) >= m_face->m_inputs.size())
        return nullptr;
    return &m_face->m_inputs[static_cast<std::size_t>(row.input)];
}

CRect CdgCalibration::BarRect() const {
    CRect rect;
    GetDlgItemRect(const_cast<CdgCalibration*>(this), IDC_CAL_BAR, &rect);
    return rect;
}

// List entry k stands for m_rows[k], and the selection index is used directly as a row index, so
// the list must keep the order in which it is filled.
BOOL CdgCalibration::OnInitDialog() {
    ComboReset(this, IDC_CAL_SENSOR);
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const CjeInput* input = InputOf(m_rows[k]);
        ComboAddItem(this, IDC_CAL_SENSOR, input ? input->GetSensorName().c_str() : u"",
                     static_cast<DWORD>(k));
    }
    if (m_face) {
        LoggingRegimeRecord regime;
        std::memset(&regime, 0, sizeof regime);
        InitLoggingRegime(&regime);
        m_face->StartLiveValues(regime);
    }
    CaaDialog::OnInitDialog();
    m_timer = SetTimer(kTimerId, 200, nullptr);
    // Shows a first reading at once instead of after the first 200 ms tick.
    ReadSignal();
    return TRUE;
}

void CdgCalibration::OnDestroy() {
    // The timer is stopped before the live values, so that no later tick reads from a stopped
    // interface.
    if (m_timer)
        KillTimer(m_timer);
    m_timer = 0;
    if (m_face)
        m_face->StopLiveValues();
    CaaDialog::OnDestroy();
}

void CdgCalibration::ExchangeData(DialogExchange& dx) {
    if (m_rows.empty())
        return;
    // The reference is bound before m_current can change below, so the fields are stored in the
    // row they were shown for.
    CalibrationRow& row =
        m_rows[static_cast<std::size_t>(std::clamp(m_current, 0, static_cast<int>(m_rows.size()) - 1))];
    const CjeInput* input = InputOf(row);
    const int decimals = CdgInputDecimals(input);
    CdgExchangeReal(dx, IDC_CAL_HIGH_SIGNAL, row.scale.sig1, m_signalDecimals);
    CdgExchangeReal(dx, IDC_CAL_HIGH_VALUE, row.scale.axis1, decimals);
    CdgExchangeReal(dx, IDC_CAL_LOW_SIGNAL, row.scale.sig0, m_signalDecimals);
    CdgExchangeReal(dx, IDC_CAL_LOW_VALUE, row.scale.axis0, decimals);
    CdgExchangeReal(dx, IDC_CAL_UPPER, row.scale.rangeMax, decimals);
    CdgExchangeReal(dx, IDC_CAL_LOWER, row.scale.rangeMin, decimals);
    if (dx.Saving()) {
        // The fields belong to the row shown until now; the list may already name another.
        const int chosen = ComboGetCurSel(this, IDC_CAL_SENSOR);
        // With nothing selected the index is -1 and the current row stays.
        if (chosen >= 0 && chosen < static_cast<int>(m_rows.size()))
            m_current = chosen;
        return;
    }
    ComboSetCurSel(this, IDC_CAL_SENSOR, m_current);
    const CxxTString units = CdgInputUnits(input);
    for (int id : {IDC_CAL_HIGH_UNIT, IDC_CAL_LOW_UNIT, IDC_CAL_UPPER_UNIT, IDC_CAL_LOWER_UNIT})
        CdgSetTextIfChanged(this, id, units);
    // No rounded percentage can equal -1, so the ReadSignal that follows is sure to renew the text
    // and the bar.
    m_shown = -1.0;
    ReadSignal();
}

// Runs on each tick, after every refresh of the fields and when a signal is taken. m_live keeps
// the full reading for the take buttons, while m_shown holds it rounded to tenths: 37.46 shows as
// 37.5, and nothing is redrawn until the tenth changes.
void CdgCalibration::ReadSignal() {
    if (m_rows.empty() || !m_hWnd)
        return;
    if (m_face)
        m_face->ReadLiveValues();
    const CjeInput* input = InputOf(m_rows[static_cast<std::size_t>(m_current)]);
    m_live = SignalPercent(input ? input->GetFraction() : 0.0);
    const double rounded = std::round(m_live * 10) / 10;
    if (rounded == m_shown)
        return;
    m_shown = rounded;
    const CRect bar = BarRect();
    // The background need not be erased, as OnPaint fills the whole bar with its two colours.
    InvalidateRect(&bar, FALSE);
    CxxTString text;
    FormatNumberFixed(text, 20, m_shown, m_signalDecimals);
    CdgSetTextIfChanged(this, IDC_CAL_LIVE, text + CxxMessages().GetText(IDS_CAL_PERCENT));
}

void CdgCalibration::OnPaint() {
    // Made before the early return because its constructor validates the window; otherwise Windows
    // would keep sending paint messages.
    CPaintDC dc(this);
    const CRect bar = BarRect();
    if (bar.IsRectEmpty())
        return;
    const double f = std::clamp(m_shown / 100, 0.0, 1.0);
    // The bar fills from the bottom, and top - bottom is negative. With top 20, bottom 120 and
    // 25%, the level is 120 - 25 = 95: yellow from 20 to 95, red from 95 to 120.
    const int level = bar.bottom + static_cast<int>(std::lround(f * (bar.top - bar.bottom)));
    CRect rest(bar.left, bar.top, bar.right, level);
    CRect reached(bar.left, level, bar.right, bar.bottom);
    if (!rest.IsRectEmpty())
        dc.FillSolidRect(&rest, kRest);
    if (!reached.IsRectEmpty())
        dc.FillSolidRect(&reached, kReached);
}

void CdgCalibration::OnTimer(UINT_PTR id) {
    if (id == kTimerId)
        ReadSignal();
    else
        CaaDialog::OnTimer(id);
}

// Stores the typed fields first, so that the change works on what the user sees and the refresh
// does not overwrite unsaved input. If a field cannot be read, the change is not made. m_current
// is looked up only after the reading, which may have moved it to the list's selection.
template <class Change>
void CdgCalibration::Edit(Change change) {
    if (m_rows.empty() || !UpdateData(TRUE))
        return;
    change(m_rows[static_cast<std::size_t>(m_current)].scale);
    UpdateData(FALSE);
}

void CdgCalibration::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // All rows are checked, not only the one shown, and the first that fails keeps the dialog
    // open.
    for (std::size_t k = 0; k < m_rows.size(); ++k)
        if (const UINT message = Check(m_rows[k].scale)) {
            // The row at fault is the one the user sees with the message.
            m_current = static_cast<int>(k);
            UpdateData(FALSE);
            CxxGlobal::ErrorBoxById(message);
            return;
        }
    EndDialog(IDOK);
}

BOOL CdgCalibration::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    switch (id) {
    case IDC_CAL_SENSOR:
        if (code == CBN_SELCHANGE) {
            const int previous = m_current;
            const int chosen = ComboGetCurSel(this, IDC_CAL_SENSOR);
            // The fields are the previous row's: they are kept before the new row shows.
            ComboSetCurSel(this, IDC_CAL_SENSOR, previous);
            // If a field cannot be read, the list already stands on the previous row again and
            // that row stays current.
            if (UpdateData(TRUE)) {
                m_current = chosen >= 0 ? chosen : previous;
                UpdateData(FALSE);
            }
        }
        return TRUE;
    case IDC_CAL_HIGH_TAKE:
    case IDC_CAL_LOW_TAKE:
        if (code == BN_CLICKED)
            Edit([&](SensorCalibration& scale) {
                // Takes a fresh reading instead of the last tick's, and stores it unrounded.
                ReadSignal();
                (id == IDC_CAL_HIGH_TAKE ? scale.sig1 : scale.sig0) = m_live;
            });
        return TRUE;
    case IDC_CAL_PHYSICAL_RANGE:
        if (code == BN_CLICKED)
            Edit([](SensorCalibration& scale) {
                // The range limits become the values of the two calibration points.
                scale.rangeMax = scale.axis1;
                scale.rangeMin = scale.axis0;
            });
        return TRUE;
    case IDC_CAL_SIGNAL_RANGE:
        if (code == BN_CLICKED)
            Edit([](SensorCalibration& scale) {
                if (!SignalRange(scale))
                    CxxGlobal::ErrorBoxById(IDS_CAL_DIFFERENT);
            });
        return TRUE;
    case IDC_CAL_DEFAULTS:
        if (code == BN_CLICKED)
            Edit([this](SensorCalibration&) {
                // Resets every row, not just the one shown, which is why the lambda ignores its
                // argument. Only the working copies change, so Cancel still drops it.
                for (CalibrationRow& row : m_rows) {
                    SensorBlock block;
                    std::memset(&block, 0, sizeof block);
                    InitScaleRecord(&block);
                    // The general defaults go in first and remain if the interface supplies none
                    // for this input. The values must follow the order high signal, high value,
                    // low signal, low value, upper limit, lower limit.
                    row.scale = SensorCalibration{block.sig1,  block.axis1,    block.sig0,
                                                  block.axis0, block.rangeMax, block.rangeMin};
                    double numbers[6];
                    // A non-null input implies a non-null m_face, as InputOf checks it. The
                    // numbers are used only when the read succeeds, since they are not initialised
                    // before it.
                    if (const CjeInput* input = InputOf(row);
                        input && m_face->ReadDefaultCalibration(*input, numbers))
                        row.scale = SensorCalibration{numbers[0], numbers[1], numbers[2],
                                                      numbers[3], numbers[4], numbers[5]};
                }
            });
        return TRUE;
    default:
        return CaaDialog::OnCommand(wParam, lParam);
    }
}
